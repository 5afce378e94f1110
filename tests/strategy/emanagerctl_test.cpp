// The manager overlay's controls on a layout holding every widget of the table: binding,
// the button groups' rules, the choices that need runners, panels and anchoring, the
// control tabs, the suggestion buttons and the scoreboard.
#include "managerfixture.h"

#include "controller.h"
#include "emanagerctl.h"
#include "felayout.h"
#include "fewidget.h"
#include "gamestate.h"
#include "install.h"
#include "link.h"
#include "fepointer.h"
#include "mem.h"
#include "fe.h"
#include "femenu.h"
#include "keyboard.h"
#include "mouse.h"
#include "pause.h"
#include "timer.h"
#include "window.h"

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <set>
#include <string>
#include <string_view>
#include <vector>

using strategytest::ManagerFixture;

namespace {

std::vector<std::string> button(const std::string &name, int y) {
    const std::string box = "0," + std::to_string(y) + ",20,20";
    return {" Button:" + name + ",0," + box + ",1", "  Shape:BTN_NORMAL,0," + box + ",-1,BN,1",
            "  Shape:BTN_PRESSED,-1," + box + ",-1,BP,1",
            "  Shape:BTN_HIGHLIGHT,-1," + box + ",-1,BH,1",
            "  Shape:BTN_DISABLE,-1," + box + ",-1,BD,1"};
}

bool ispanel(int w) {
    for (const EMANAGER_PanelDef &p : EMANAGER_panelDefs)
        if (p.widget == w) return true;
    return false;
}

bool istext(std::string_view name) {
    return name.find("TEAM") != std::string_view::npos ||
           name.find("SCORE") != std::string_view::npos ||
           name.find("INNING") != std::string_view::npos ||
           name.find("COUNT") != std::string_view::npos || name.starts_with("DEFSPDPITCH");
}

// Every widget: the panels as groups 300 pixels down (the control panel with its RECT1),
// the scoreboard texts as texts, the rest as buttons with four faces. skip leaves one out.
std::string layout(int skip = -1) {
    std::vector<std::string> lines{"Screen:S,0,0,0,640,480,0"};
    for (int w = 0; w < EMANAGER_WIDGETS; w++) {
        if (w == skip) continue;
        const std::string name = EMANAGER_widgetNames[w];
        if (ispanel(w)) {
            lines.push_back(" Group:" + name + ",0,0,300,640,180,0");
            if (name == "OFFCONTROLGRP")
                lines.push_back("  Rect:RECT1,0,0,300,100,50,1,90,90,90,0,0,0,0,0,0,0,0,256");
        } else if (istext(name) && name.find("GRP") == std::string::npos) {
            lines.push_back(" Text:" + name + ",0,0,0,50,10,0,0,-1,,0");
        } else {
            for (const std::string &l : button(name, 10)) lines.push_back(l);
        }
    }
    lines.push_back("END");
    std::string text;
    for (const std::string &l : lines) text += l + "\r\n";
    return text;
}

class Controls : public ManagerFixture {
  protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        turnmanageron(1); // the managed side bats
        EMANAGER_state.managedBats = 1;
        ASSERT_EQ(bind(layout()), -1);
    }
    void TearDown() override {
        EMANAGER_UnbindControls();
        FE_FreeLayout();
        EMANAGER_Reset();
        ManagerFixture::TearDown();
    }
    int bind(const std::string &text) {
        FELAYOUTSTRUCT *root = nullptr;
        EXPECT_EQ(FE_ParseLayout(text.data(), int32_t(text.size()), &root, "emanager.fel"), 1);
        return EMANAGER_BindControls(root);
    }
    static FELAYOUTSTRUCT *at(std::string_view name) {
        return EMANAGER_Node(EMANAGER_W(name));
    }
    static void click(std::string_view name) {
        FELAYOUTSTRUCT *n = at(name);
        ASSERT_NE(n, nullptr) << name;
        ASSERT_NE(n->onPress, nullptr) << name;
        n->onPress(n);
    }
    static int face(std::string_view name) { return at(name)->value; }
    static FELAYOUTSTRUCT *rect1() { return FE_FindNode(EMANAGER_root, "RECT1"); }
    // A runner (the batting side's actor) on a base.
    static void puton(int base) {
        const int actor = 10 + base;
        GAME_block.runners[base] = actor;
        GAME_actors[actor].teamBits |= GAME_TB_ONFIELD;
    }
};

TEST_F(Controls, EveryWidgetIsBoundAndAMissingOneIsNamed) {
    for (int w = 0; w < EMANAGER_WIDGETS; w++) EXPECT_NE(EMANAGER_nodes[w], nullptr) << w;
    EXPECT_EQ(at("OFFSWINGPOWER")->onPress, EMANAGER_GroupClick);
    EXPECT_EQ(at("OFFCONTROLUP")->onPress, EMANAGER_PanelButton);
    EXPECT_EQ(at("OFFEXTENDED")->radio, 2) << "a toggle radio's chosen button can be clicked";
    EXPECT_EQ(at("OFFSWINGTAKE")->radio, 1);
    EMANAGER_UnbindControls();
    FE_FreeLayout();
    EXPECT_EQ(bind(layout(EMANAGER_W("DEFRUNNER2C"))), EMANAGER_W("DEFRUNNER2C"));
}

TEST_F(Controls, TheManifestNamesEveryWidgetAndTheButtonsFaces) {
    std::set<std::string> names;
    for (const FE_ManifestEntry &e : EMANAGER_manifestEntries) names.insert(e.name);
    EXPECT_EQ(names.size(), size_t(EMANAGER_WIDGETS));
    EXPECT_EQ(EMANAGER_manifestEntries[size_t(EMANAGER_W("OFFZONEUR"))].composite, FE_BUTTONFACES);
    EXPECT_EQ(EMANAGER_manifestEntries[size_t(EMANAGER_W("DEFSTOP"))].composite, FE_BUTTONFACES);
    EXPECT_EQ(EMANAGER_manifestEntries[size_t(EMANAGER_W("OFFSCOREGRP"))].composite, FE_PLAIN);
}

TEST_F(Controls, HittingZoneClicksKeepNeighbours) {
    struct Case {
        std::vector<std::string_view> clicks;
        int32_t zone;
    };
    const Case cases[] = {
        {{"OFFZONEUR", "OFFZONEUL"}, 774}, // the upper half
        {{"OFFZONEUR", "OFFZONELL"}, 776}, // the opposite quadrant alone
        {{"OFFZONEUR", "OFFZONEUL", "OFFZONEK"}, 769},
        {{"OFFZONELL", "OFFZONELL"}, 768}, // a second click releases
    };
    for (const Case &c : cases) {
        EMANAGER_state.zone = 768;
        EMANAGER_RefreshGroup(EMANAGER_G_ZONE);
        for (std::string_view name : c.clicks) click(name);
        EXPECT_EQ(EMANAGER_state.zone, c.zone);
        EXPECT_EQ(STRATEGY_ChosenCommand(768), c.zone) << "sent as a command";
        EXPECT_EQ(face("OFFZONEK"), (c.zone & 1) ? FE_FACE_PRESSED : FE_FACE_NORMAL) << c.zone;
        EXPECT_EQ(face("OFFZONEUR"), (c.zone & 2) ? FE_FACE_PRESSED : FE_FACE_NORMAL) << c.zone;
    }
}

TEST_F(Controls, ACycleButtonShowsOneFaceAtATime) {
    EMANAGER_RefreshGroup(EMANAGER_G_LEADOFF1);
    std::vector<int32_t> seen;
    for (int i = 0; i < 3; i++) {
        int shown = 0;
        for (std::string_view n : {"OFFLEADOFF1N", "OFFLEADOFF1C", "OFFLEADOFF1A"})
            if (face(n) >= 0) {
                shown++;
                click(n);
                break;
            }
        EXPECT_EQ(shown, 1);
        seen.push_back(EMANAGER_state.leadOff[0]);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{26, 24, 25}));
}

TEST_F(Controls, ChoicesThatNeedRunners) {
    struct Case {
        std::vector<int> bases;
        std::vector<std::string_view> enabled, disabled;
    };
    const Case cases[] = {
        {{},
         {"OFFBUNTFORHIT"},
         {"OFFSTEAL2ND", "OFFSTEAL3RD", "OFFSTEALHOME", "OFFSTRATSACFLY", "OFFSTRATHITRUN",
          "OFFSTRATMOVERUN", "OFFBUNTSAC", "OFFBUNTSQ", "OFFBUNTSS", "OFFLEADOFF1N", "OFFRUN3N"}},
        {{1, 3},
         {"OFFBUNTSQ", "OFFBUNTSS", "OFFSTEAL2ND", "OFFSTEALHOME", "OFFSTRATHITRUN",
          "OFFLEADOFF1N"},
         {"OFFBUNTSAC", "OFFSTEAL3RD", "OFFLEADOFF2N"}},
        {{2}, {"OFFBUNTSAC", "OFFSTRATMOVERUN", "OFFRUN2N"}, {"OFFBUNTSQ", "OFFSTRATSACFLY"}},
    };
    for (const Case &c : cases) {
        for (int b = 1; b <= 3; b++) GAME_block.runners[b] = GAME_NONE;
        for (int b : c.bases) puton(b);
        EMANAGER_EnableByBases();
        for (std::string_view n : c.enabled) EXPECT_NE(face(n), FE_FACE_DISABLED) << n;
        for (std::string_view n : c.disabled) EXPECT_EQ(face(n), FE_FACE_DISABLED) << n;
    }
    // A disabled choice in force falls back, and the fallback is sent.
    for (int b = 1; b <= 3; b++) GAME_block.runners[b] = GAME_NONE;
    STRATEGY_ApplyCommand(54);
    EMANAGER_state.strategy = 54;
    EMANAGER_EnableByBases();
    EXPECT_EQ(EMANAGER_state.strategy, 53);
    EXPECT_EQ(STRATEGY_ChosenCommand(52), 53);
    // The defence page: the hold groups follow the bases.
    EMANAGER_state.managedBats = 0;
    puton(2);
    EMANAGER_EnableByBases();
    EXPECT_EQ(face("DEFRUNNER1N"), FE_FACE_DISABLED);
    EXPECT_NE(face("DEFRUNNER2N"), FE_FACE_DISABLED);
}

TEST_F(Controls, RunnerChoicesFollowTheRunnersAhead) {
    puton(1), puton(2), puton(3);
    EMANAGER_EnableByBases();
    click("OFFSTEAL2ND");
    EXPECT_EQ((std::vector<int32_t>{EMANAGER_state.runner[0], EMANAGER_state.runner[1],
                                    EMANAGER_state.runner[2]}),
              (std::vector<int32_t>{15, 18, 21}));
    EXPECT_EQ(STRATEGY_ChosenCommand(16), 18);
    EXPECT_EQ(STRATEGY_ChosenCommand(19), 21);
    // Third held with first and second going: second, then first, back to hold.
    click("OFFSTEALHOME");
    EXPECT_EQ((std::vector<int32_t>{EMANAGER_state.runner[0], EMANAGER_state.runner[1],
                                    EMANAGER_state.runner[2]}),
              (std::vector<int32_t>{14, 17, 20}));
    EXPECT_EQ(STRATEGY_ChosenCommand(13), 14);
    EXPECT_EQ(face("OFFSTEAL2ND"), FE_FACE_NORMAL);
}

TEST_F(Controls, AnOffensiveCallResetsTheOtherKinds) {
    puton(1);
    EMANAGER_EnableByBases();
    click("OFFBUNTSAC");
    EXPECT_EQ(EMANAGER_state.bunt, 9);
    click("OFFSWINGPOWER");
    EXPECT_EQ(EMANAGER_state.swing, 5);
    EXPECT_EQ(EMANAGER_state.bunt, 8);
    EXPECT_EQ(EMANAGER_state.strategy, 53);
    EXPECT_EQ(face("OFFBUNTSAC"), FE_FACE_NORMAL);
    EXPECT_EQ(face("OFFSWINGPOWER"), FE_FACE_PRESSED);
    EXPECT_EQ(STRATEGY_ChosenCommand(1), 5);
    // A pitch-out resets the pitch.
    EMANAGER_state.pitch = 63;
    click("DEFZONEPO");
    EXPECT_EQ(EMANAGER_state.location, 69);
    EXPECT_EQ(EMANAGER_state.pitch, 60);
}

TEST_F(Controls, TheSuggestionButtonWorksOncePerMenu) {
    EMANAGER_state.subState = EMANAGER_SUB_OPEN;
    EMANAGER_Update(); // the menu opens: the auto buttons are released
    const int taken = strategytest::drawsTaken;
    click("OFFAUTOBUTTON");
    EXPECT_EQ(EMANAGER_state.autoUsed, 1);
    EXPECT_EQ(face("OFFAUTOBUTTON"), FE_FACE_DISABLED);
    const int after = strategytest::drawsTaken;
    EXPECT_GE(after, taken);
    const STRATEGY_State before = STRATEGY_state;
    click("OFFAUTOBUTTON");
    EXPECT_EQ(std::memcmp(&before, &STRATEGY_state, sizeof before), 0) << "a second click";
}

TEST_F(Controls, PanelsSlideAndFollowTheScreensBottom) {
    const int control = 1, pitchpanel = 4; // "OFFCONTROLGRP", "OFFDEFPITCHGRP"
    EMANAGER_RecordPanelHomes();
    EMANAGER_AnchorPanels(600);
    EXPECT_EQ(at("OFFCONTROLGRP")->y, 300 + 176 + 120) << "slid away, then 120 lower";
    EXPECT_EQ(rect1()->y, 300 + 176 + 120) << "children move with their panel";
    EXPECT_EQ(at("OFFDEFPITCHGRP")->y, 300 - 144) << "a top panel ignores the height";
    EXPECT_EQ(EMANAGER_PanelState(EMANAGER_W("OFFCONTROLGRP")), 0);
    click("OFFCONTROLREST");
    EXPECT_EQ(EMANAGER_panels[control].state, 2);
    EXPECT_EQ(at("OFFCONTROLGRP")->y, 300 + 120);
    click("OFFCONTROLDOWN");
    EXPECT_EQ(at("OFFCONTROLGRP")->y, 300 + 85 + 120);
    click("OFFCONTROLUP");
    click("OFFCONTROLUP"); // clamped at the highest state
    EXPECT_EQ(EMANAGER_panels[control].state, 2);
    click("OFFDEFPITCHREST");
    EXPECT_EQ(at("OFFDEFPITCHGRP")->y, 300);
    EXPECT_EQ(EMANAGER_panels[pitchpanel].state, 1);
    // Back to 480 high: the bottom panels move up by the difference.
    EMANAGER_AnchorPanels(480);
    EXPECT_EQ(at("OFFCONTROLGRP")->y, 300);
    EXPECT_EQ(at("OFFDEFPITCHGRP")->y, 300);
    click("OFFCONTROLMIN");
    EXPECT_EQ(at("OFFCONTROLGRP")->y, 300 + 176);
    EXPECT_EQ(EMANAGER_PanelState(EMANAGER_W("OFFSWING")), -1);
    // The roster panel carries its extended panel and switches scroll bars.
    click("OFFROSTREST");
    click("OFFROSTDOWN");
    EXPECT_LT(face("OFFSB"), 0);
    EXPECT_GE(face("OFFSBSMALL"), 0);
    EXPECT_EQ(at("OFFROSTEXTGRP")->y - at("OFFROSTGRP")->y, 0);
}

TEST_F(Controls, ThePageAndTheControlTabs) {
    EMANAGER_ShowPage();
    EXPECT_GE(face("OFFCONTROLGRP"), 0);
    EXPECT_LT(face("DEFCONTROLGRP"), 0);
    EXPECT_LT(face("OFFROSTEXTGRP"), 0) << "shown only with its flag";
    EXPECT_GE(face("OFFSTART"), 0);
    EXPECT_LT(face("OFFSTOP"), 0);
    struct Case {
        std::string_view tab;
        std::vector<std::string_view> shown;
        bool rect;
    };
    const Case cases[] = {
        {"OFFBUNT", {"OFFBUNTGRP"}, false},
        {"OFFRUNNERS", {"OFFRUNNERSGRP", "OFFLEADOFFGRP"}, true},
        {"OFFSTRATEGY", {"OFFSTRATEGYGRP", "OFFLOOKFORGRP", "OFFZONEGRP"}, true},
        {"OFFSWING", {"OFFSWINGGRP", "OFFLOOKFORGRP", "OFFZONEGRP"}, true},
    };
    for (const Case &c : cases) {
        click(c.tab);
        int shown = 0;
        for (std::string_view g : {"OFFSWINGGRP", "OFFBUNTGRP", "OFFRUNNERSGRP", "OFFSTRATEGYGRP",
                                   "OFFLOOKFORGRP", "OFFLEADOFFGRP", "OFFZONEGRP"})
            shown += face(g) >= 0;
        EXPECT_EQ(shown, int(c.shown.size())) << c.tab;
        for (std::string_view g : c.shown) EXPECT_GE(face(g), 0) << c.tab << " " << g;
        EXPECT_EQ(rect1()->value >= 0, c.rect) << c.tab;
    }
    EXPECT_EQ(EMANAGER_state.controlTab, 0);
    // The defence page.
    GAME_state[GAME_BATTINGSIDE] = 0;
    EMANAGER_ShowPage();
    EXPECT_EQ(EMANAGER_state.managedBats, 0);
    EXPECT_GE(face("DEFALIGNGRP"), 0);
    EXPECT_LT(face("OFFCONTROLGRP"), 0);
}

TEST_F(Controls, TheScoreboard) {
    struct Case {
        int inning, batting;
        const char *top, *bottom;
    };
    const Case cases[] = {
        {21, 1, "21st", ""}, {11, 1, "11th", ""}, {12, 0, "", "12th"},
        {3, 0, "", "3rd"},   {22, 1, "22nd", ""}, {1, 1, "1st", ""},
    };
    for (const Case &c : cases) {
        GAME_state[GAME_INNING] = uint8_t(c.inning);
        GAME_state[GAME_BATTINGSIDE] = uint8_t(c.batting);
        EMANAGER_state.managedBats = 1;
        EMANAGER_Scoreboard();
        EXPECT_STREQ(at("OFFINNINGTOP")->text, c.top) << c.inning;
        EXPECT_STREQ(at("OFFINNINGBOTTOM")->text, c.bottom) << c.inning;
    }
    GAME_state[GAME_BALLS] = 3, GAME_state[GAME_STRIKES] = 2, GAME_state[GAME_OUTS] = 1;
    GAME_score[4] = 7, GAME_score[0] = 4;
    EMANAGER_state.managedBats = 0;
    EMANAGER_Scoreboard();
    EXPECT_STREQ(at("DEFCOUNTTOP")->text, "3 - 2");
    EXPECT_STREQ(at("DEFCOUNTBOTTOM")->text, "1  OUT");
    EXPECT_STREQ(at("DEFSCORETOP")->text, "7");
    EXPECT_STREQ(at("DEFSCOREBOTTOM")->text, "4");
}

std::vector<std::vector<uint8_t>> chatsent;
void chatpeersent(const uint8_t *data, int length) { chatsent.emplace_back(data, data + length); }
void chatpeerpoll() {}
const LINK_Peer chatpeer = {chatpeersent, chatpeerpoll};

// Lines typed on the chat line of the open menu, each ended by the entry key: each is sent,
// shown to its sender as the other machine shows it, and the emptied entry takes the next;
// an empty line closes it, and so does the menu's closing.
TEST_F(Controls, TheChatLineSendsEachLineShowsItToItsSenderAndAnEmptyLineCloses) {
    initkey();
    FE_InitMenuInput(&FE_menuInput);
    LINK_Connect(&chatpeer);
    GAME_linkGame = 1;
    chatsent.clear();
    tickcount.store(7000);
    EMANAGER_state.subState = EMANAGER_SUB_MENU;
    FE_HideNode(at("LOCALCHATGRP")); // as the overlay's load leaves it
    FE_HideNode(at("REMOTECHATGRP"));
    click("OFFCHATBUTTON");
    EXPECT_GE(face("LOCALCHATGRP"), 0);
    EXPECT_EQ(EMANAGER_state.chatOpen, 1);
    EXPECT_EQ(FE_GetEditNode(), at("LOCALCHAT"));
    // Typed as a person types: a key a frame is taken, the entry key acts a frame later.
    const auto type = [](const std::string &line) {
        const size_t before = chatsent.size();
        for (const char c : line) queuekey(uint8_t(c), 0, 0);
        queuekey(13, 0, 0);
        for (int frame = 0;
             frame < int(line.size()) + 6 && chatsent.size() == before && EMANAGER_state.chatOpen;
             frame++)
            EMANAGER_Update();
        return chatsent.size() > before
                   ? std::string(reinterpret_cast<const char *>(chatsent.back().data() + 2))
                   : std::string();
    };
    for (const std::string line : {"hold the runner", "2 outs, 3-1!"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(type(line), line);
        ASSERT_EQ(chatsent.back().size(), size_t(EMANAGER_CHATBYTES));
        EXPECT_EQ(chatsent.back()[0], EMANAGER_MSG_CHAT);
        // The sender reads his line; the entry stays, emptied, taking keys.
        ASSERT_GE(face("REMOTECHATGRP"), 0);
        const std::string shown = at("REMOTECHAT")->text;
        EXPECT_EQ(shown, line);
        EXPECT_EQ(EMANAGER_peerChat[0], 0) << "his own line is not the other's";
        EXPECT_GE(face("LOCALCHATGRP"), 0);
        EXPECT_EQ(EMANAGER_state.chatOpen, 1);
        EXPECT_EQ(EMANAGER_textEntry, 1);
        EXPECT_EQ(FE_GetEditNode(), at("LOCALCHAT"));
        EXPECT_STREQ(at("LOCALCHAT")->text, "_");
        // The other machine shows the line the same way.
        FE_HideNode(at("REMOTECHATGRP"));
        at("REMOTECHAT")->textBuf[0] = 0;
        ASSERT_EQ(EMANAGER_ReceiveLinkMessage(chatsent.back().data(), EMANAGER_CHATBYTES), 1);
        EXPECT_GE(face("REMOTECHATGRP"), 0);
        EXPECT_EQ(std::string(at("REMOTECHAT")->text), shown);
        EMANAGER_peerChat[0] = 0;
    }
    // The line goes after its five seconds.
    tickcount.fetch_add(500);
    EMANAGER_Update();
    EXPECT_LT(face("REMOTECHATGRP"), 0);
    // An empty line closes the entry and sends nothing.
    const size_t lines = chatsent.size();
    EXPECT_EQ(type(""), "");
    EXPECT_EQ(chatsent.size(), lines);
    EXPECT_LT(face("LOCALCHATGRP"), 0);
    EXPECT_EQ(EMANAGER_state.chatOpen, 0);
    EXPECT_EQ(EMANAGER_textEntry, 0);
    EXPECT_EQ(FE_GetEditNode(), nullptr);
    click("OFFCHATBUTTON");
    EXPECT_GE(face("LOCALCHATGRP"), 0) << "the button opens it again";
    EXPECT_STREQ(at("LOCALCHAT")->text, "_");
    // A menu that closes with the line open closes the line too: the next menu's held frames
    // do not type into a hidden line.
    ASSERT_EQ(EMANAGER_state.chatOpen, 1);
    EMANAGER_state.subState = EMANAGER_SUB_CLOSING;
    EMANAGER_Update();
    EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_CLOSED);
    EXPECT_LT(face("LOCALCHATGRP"), 0);
    EXPECT_EQ(EMANAGER_state.chatOpen, 0);
    EXPECT_EQ(FE_GetEditNode(), nullptr);
    LINK_Close();
    GAME_linkGame = 0;
}

// In a link game the half's refresh runs between menus, when a command sent would reach the
// peer at no fixed point of its game: it sends none. The go order of the runner stranded on
// second is cleared here as on the peer, and the call the empty bases no longer allow stays
// until the menu, which takes its fallback and sends it.
TEST_F(Controls, ALinkGameTakesTheFallbacksInTheMenuOnly) {
    LINK_Connect(&chatpeer);
    GAME_linkGame = 1;
    puton(2);
    GAME_actors[12].playFlags &= ~STRATEGY_GOFLAG;
    STRATEGY_ApplyCommand(18); // the runner on second goes
    STRATEGY_ApplyCommand(54); // the sacrifice fly, which wants a runner on third
    ASSERT_EQ(STRATEGY_ChosenCommand(16), 18);
    EMANAGER_state.subState = EMANAGER_SUB_MENU;
    EMANAGER_RefreshOffenseChoices();
    ASSERT_EQ(EMANAGER_state.runner[1], 18);
    ASSERT_EQ(EMANAGER_state.strategy, 54);
    // The third out: the runner walks off, the menu has ended.
    GAME_actors[12].teamBits &= ~GAME_TB_ONFIELD;
    EMANAGER_state.subState = EMANAGER_SUB_ENDED;
    chatsent.clear();
    EMANAGER_RefreshStrategy();
    EXPECT_EQ(chatsent.size(), 0u);
    EXPECT_EQ(GAME_actors[12].playFlags & STRATEGY_GOFLAG, 0u);
    EXPECT_EQ(EMANAGER_state.runner[1], 17);
    EXPECT_EQ(EMANAGER_state.strategy, 54);
    EXPECT_EQ(STRATEGY_ChosenCommand(52), 54);
    // The next menu's refresh.
    EMANAGER_state.subState = EMANAGER_SUB_MENU;
    EMANAGER_EnableByBases();
    EXPECT_EQ(EMANAGER_state.strategy, 53);
    EXPECT_EQ(STRATEGY_ChosenCommand(52), 53);
    ASSERT_EQ(chatsent.size(), 1u);
    int32_t id = 0;
    std::memcpy(&id, chatsent[0].data() + 8, 4);
    EXPECT_EQ(chatsent[0][0], EMANAGER_MSG_COMMAND);
    EXPECT_EQ(id, 53);
    LINK_Close();
    GAME_linkGame = 0;
}

// In a link game with the chat line open the pointer reaches only the chat group and the
// list of the page shown (the offence's while the managed team bats), found in the overlay's
// own tree; with the line closed it reaches every widget again.
TEST_F(Controls, AnOpenChatLineLeavesThePointerThePagesListOnly) {
    initmouse();
    initkey();
    FE_InitMenuInput(&FE_menuInput);
    FE_menuInput.mousePresent = 1;
    LINK_Connect(&chatpeer);
    GAME_linkGame = 1;
    FE_linkOption = 1;
    FELAYOUTSTRUCT *const screen = FE_root;
    FE_root = nullptr; // the game's screen, not the overlay
    const struct {
        const char *name;
        int x, y;
    } places[] = {{"OFFSTART", 100, 100}, {"DEFSTART", 100, 150}, {"OFFSWINGPOWER", 200, 100},
                  {"LOCALCHATGRP", 300, 100}};
    for (const auto &p : places) {
        FELAYOUTSTRUCT *n = at(p.name);
        FE_ShowNode(n);
        FE_MoveNode(n, p.x - n->x, p.y - n->y);
    }
    const auto clickOn = [](int x, int y) {
        FE_inputRoot = EMANAGER_root;
        FE_SetFocus(nullptr);
        updatemouse(x, y, 1, 1);
        FE_PollInput();
        FE_PollInput();
        updatemouse(x, y, 0, 1);
        FE_PollInput();
        return FE_focus ? std::string(FE_focus->name) : std::string("nothing");
    };
    FE_HideNode(at("LOCALCHATGRP"));
    click("OFFCHATBUTTON");
    ASSERT_EQ(EMANAGER_state.chatOpen, 1);
    const struct {
        int bats;
        bool open;
        const char *name; // where the click is made
        const char *hit;
    } cases[] = {
        {1, true, "OFFSTART", "OFFSTART"},     {1, true, "OFFSWINGPOWER", "nothing"},
        {1, true, "DEFSTART", "nothing"},      {0, true, "DEFSTART", "DEFSTART"},
        {0, true, "OFFSTART", "nothing"},      {1, true, "LOCALCHATGRP", "LOCALCHATGRP"},
        {1, false, "OFFSWINGPOWER", "OFFSWINGPOWER"},
    };
    for (const auto &c : cases) {
        EMANAGER_state.managedBats = c.bats;
        if (!c.open && EMANAGER_state.chatOpen) click("OFFCHATBUTTON");
        const auto &p = *std::find_if(std::begin(places), std::end(places),
                                      [&](const auto &q) { return std::strcmp(q.name, c.name) == 0; });
        EXPECT_EQ(clickOn(p.x + 5, p.y + 5), c.hit) << c.name << (c.open ? " open" : " closed");
    }
    FE_root = screen;
    FE_linkOption = 0;
    LINK_Close();
    GAME_linkGame = 0;
}

// The peer's line shows five seconds of the clock, in the menu (which in a link game holds the
// game's ticks) and between pitches alike; once gone it does not come back with a menu.
TEST_F(Controls, ThePeersLineLastsItsSecondsInEveryStateAndStaysGone) {
    LINK_Connect(&chatpeer);
    GAME_linkGame = 1;
    struct Case {
        const char *what;
        int sub;
        int gameTicks; // game ticks run meanwhile
        uint8_t paused;
    } cases[] = {
        {"in the menu, the game held", EMANAGER_SUB_MENU, 0, 0},
        {"between pitches", EMANAGER_SUB_CLOSED, 500, 0},
        {"while the pause menu holds the game", EMANAGER_SUB_MENU, 0, 1},
    };
    tickcount.store(7000);
    GAME_tickClock.store(1000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EMANAGER_state.subState = c.sub;
        GAME_state[GAME_REPLAYVIEWER] = c.paused;
        std::snprintf(EMANAGER_peerChat, sizeof EMANAGER_peerChat, "%s", "nice pitch");
        EMANAGER_ShowPeerChat(EMANAGER_peerChat);
        ASSERT_GE(face("REMOTECHATGRP"), 0);
        tickcount.fetch_add(499);
        GAME_tickClock.fetch_add(c.gameTicks - 1);
        EMANAGER_Update();
        EXPECT_GE(face("REMOTECHATGRP"), 0) << "up for its five seconds";
        tickcount.fetch_add(1);
        GAME_tickClock.fetch_add(1);
        EMANAGER_Update();
        EXPECT_LT(face("REMOTECHATGRP"), 0);
        EXPECT_EQ(EMANAGER_peerChat[0], 0);
        EXPECT_EQ(EMANAGER_state.chatTimer, 0);
        // The next menu's frames leave it hidden.
        GAME_state[GAME_REPLAYVIEWER] = 0;
        EMANAGER_state.subState = EMANAGER_SUB_MENU;
        for (int frame = 0; frame < 3; frame++) EMANAGER_Update();
        EXPECT_LT(face("REMOTECHATGRP"), 0);
    }
    LINK_Close();
    GAME_linkGame = 0;
}

TEST_F(Controls, AHeldLinkGameStopsTheMenuAndTypingGoesOnAfter) {
    LINK_Connect(&chatpeer);
    GAME_linkGame = 1;
    EMANAGER_state.subState = EMANAGER_SUB_WAITPEER;
    EMANAGER_state.peerReady = 1; // the next normal frame closes the menu
    FE_HideNode(at("LOCALCHATGRP"));
    click("OFFCHATBUTTON");
    std::snprintf(at("LOCALCHAT")->textBuf, FE_TEXTSIZE, "%s", "steal_");
    // The pause menu (or the replay view) holds the game: the menu stands still and the
    // keys are not the chat line's.
    GAME_state[GAME_REPLAYVIEWER] = 1;
    EMANAGER_Update();
    EMANAGER_Update();
    EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_WAITPEER);
    EXPECT_EQ(EMANAGER_state.pauseServed, 1);
    EXPECT_EQ(EMANAGER_textEntry, 0);
    EXPECT_EQ(FE_GetEditNode(), nullptr);
    EXPECT_STREQ(at("LOCALCHAT")->text, "steal");
    // Released: the step goes on and typing resumes where it was.
    GAME_state[GAME_REPLAYVIEWER] = 0;
    EMANAGER_Update();
    EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_CLOSING);
    EXPECT_EQ(EMANAGER_state.pauseServed, 0);
    EXPECT_EQ(EMANAGER_textEntry, 1);
    EXPECT_EQ(FE_GetEditNode(), at("LOCALCHAT"));
    EXPECT_STREQ(at("LOCALCHAT")->text, "steal_");
    // Outside link games the replay view does not stop the menu's steps.
    LINK_Close();
    GAME_linkGame = 0;
    EMANAGER_state.subState = EMANAGER_SUB_WAITPEER;
    GAME_state[GAME_REPLAYVIEWER] = 1;
    EMANAGER_Update();
    EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_CLOSING);
    EXPECT_EQ(EMANAGER_state.pauseServed, 0);
    GAME_state[GAME_REPLAYVIEWER] = 0;
}

// A click made in the pause menu over the overlay is the pause menu's: when the menu closes,
// the overlay's first reading of the mouse does not take it (a quick click, its press and
// release between two frames, or one held over a frame) for a click of its own.
TEST_F(Controls, AClickMadeInThePauseMenuIsNoClickOfTheOverlayAfterIt) {
    initmouse();
    initkey();
    FE_InitMenuInput(&FE_menuInput);
    FE_menuInput.mousePresent = 1;
    FELAYOUTSTRUCT *const screen = FE_root;
    FE_root = nullptr; // the game's screen, not the overlay
    EMANAGER_state.subState = EMANAGER_SUB_MENU;
    // Frames of the overlay; whether it took a click in any of them.
    const auto frames = [](int n) {
        bool clicked = false;
        for (int i = 0; i < n; i++) {
            EMANAGER_Update();
            clicked = clicked || FE_frameClickX >= 0;
        }
        return clicked;
    };
    for (const bool quick : {true, false}) {
        SCOPED_TRACE(quick ? "a quick click" : "a click held over a frame");
        const auto click = [&](int x, int y) {
            updatemouse(x, y, 1, 1);
            const bool taken = !quick && frames(1);
            updatemouse(x, y, 0, 1);
            return taken;
        };
        // With no menu open the overlay takes the click: the case is one that could fail.
        const bool taken = click(205, 105);
        EXPECT_TRUE(frames(2) || taken);
        // The same click while the pause menu stands, and the frames after it closes.
        PAUSE_journal.menuOpen = 1;
        click(205, 105);
        frames(1);
        PAUSE_journal.menuOpen = 0;
        EXPECT_FALSE(frames(3)) << "the pause menu's click was taken by the overlay";
    }
    FE_root = screen;
}

} // namespace

namespace {

// The overlay as the data builder ships it: loaded from zemanage.big, every widget bound.
class ShippedOverlay : public ManagerFixture {
  protected:
    void TearDown() override {
        EMANAGER_Unload();
        EMANAGER_Reset();
        ManagerFixture::TearDown();
    }
};

TEST_F(ShippedOverlay, LoadsWithEveryWidgetOrTurnsTheModeOff) {
    const char *root = std::getenv("QV_INSTALL");
    if (!root || chdir(root) != 0 || !INSTALL_ReadPaths("install.dat"))
        GTEST_SKIP() << "no test install tree";
    EMANAGER_Reset();
    EXPECT_EQ(EMANAGER_Load(), 0) << "off: nothing to load";
    EMANAGER_TurnOn();
    ASSERT_EQ(EMANAGER_Load(), 1);
    EXPECT_EQ(EMANAGER_state.loaded, 1);
    for (int w = 0; w < EMANAGER_WIDGETS; w++)
        EXPECT_NE(EMANAGER_nodes[w], nullptr) << EMANAGER_widgetNames[w];
    // The panels start slid away once the homes are recorded.
    EMANAGER_Update();
    EXPECT_EQ(EMANAGER_PanelState(EMANAGER_W("OFFCONTROLGRP")), 0);
    EMANAGER_Unload();
    EXPECT_EQ(EMANAGER_state.loaded, 0);
    EXPECT_EQ(EMANAGER_root, nullptr);
    // Without the archive the mode is off for the game and the computer manages.
    char path[sizeof INSTALL_paths.path[0]];
    std::memcpy(path, INSTALL_paths.path[INSTALL_FRONTEND], sizeof path);
    std::snprintf(INSTALL_paths.path[INSTALL_FRONTEND], sizeof path, "%s", "/nonexistent/");
    EMANAGER_TurnOn();
    EXPECT_EQ(EMANAGER_Load(), 0);
    EXPECT_EQ(EMANAGER_IsOn(), 0);
    std::memcpy(INSTALL_paths.path[INSTALL_FRONTEND], path, sizeof path);
}

} // namespace
