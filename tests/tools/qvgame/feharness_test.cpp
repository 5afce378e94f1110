// The scripted-input harness over two test screens run by the real screen loop: clicks,
// typing, keys and a pad walk them; the same script gives the same frames twice; a wait
// past its bound names its line and the screen running; bad scripts are refused.
#include "feharness.h"

#include "lib/displaytest.h"
#include "testutil.h"

#include "fe.h"
#include "fedraw.h"
#include "feflow.h"
#include "felayout.h"
#include "femenu.h"
#include "fepointer.h"
#include "fescreen.h"
#include "fewidget.h"
#include "keyboard.h"
#include "mouse.h"
#include "platclock.h"
#include "window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string big; // the test screens' archive

void put32be(std::string &s, uint32_t v) {
    for (int i = 3; i >= 0; i--) s += char((v >> (8 * i)) & 0xFF);
}

std::string archive(const std::vector<std::pair<std::string, std::string>> &entries) {
    size_t header = 16;
    for (const auto &e : entries) header += 8 + e.first.size() + 1;
    std::string dir, data;
    size_t at = header;
    for (const auto &e : entries) {
        put32be(dir, uint32_t(at));
        put32be(dir, uint32_t(e.second.size()));
        dir += e.first + '\0';
        data += e.second;
        at += e.second.size();
    }
    std::string out = "BIGF";
    put32be(out, uint32_t(header + data.size()));
    put32be(out, uint32_t(entries.size()));
    put32be(out, uint32_t(header));
    return out + dir + data;
}

std::string button(const std::string &name, int x, int y) {
    const std::string box = std::to_string(x) + "," + std::to_string(y) + ",100,30";
    std::string t = " Button:" + name + ",0," + box + ",1\r\n";
    const char *faces[] = {"BTN_NORMAL", "BTN_PRESSED", "BTN_HIGHLIGHT", "BTN_DISABLE"};
    const char *colours[] = {"0,0,160", "200,0,0", "0,160,0", "90,90,90"};
    for (int i = 0; i < 4; i++)
        t += std::string("  Rect:") + faces[i] + (i ? ",-1," : ",0,") + box + ",1," + colours[i] +
             ",0,0,0,0,0,0,0,0,256\r\n";
    return t;
}

// Screen 2 (a menu with a name field) and screen 3 (a second page).
void makeArchive() {
    const std::string menu =
        "Screen:MENU,0,0,0,640,480,0\r\n"
        " Rect:BACKDROP,0,0,0,640,480,1,20,20,20,0,0,0,0,0,0,0,0,256\r\n" +
        button("FORWARD", 400, 400) +
        " Text:NAME,0,100,100,200,20,0,0,-1,Ann,0,0,0,0,0,0,0,0,1,0,1\r\nEND\r\n";
    const std::string page = "Screen:PAGE,0,0,0,640,480,0\r\n"
                             " Rect:BACKDROP,0,0,0,640,480,1,60,20,20,0,0,0,0,0,0,0,0,256\r\n" +
                             button("BACK", 20, 400) + button("DONE", 400, 400) + "END\r\n";
    big = archive({{"menu.fel", menu}, {"page.fel", page}});
}

std::string typed; // the name field's text when screen 2 ended

// A screen's life cycle over the in-memory archive, with its flow table.
int runScreen(int index) {
    FE_LoadLayoutFrom(big.data(), int32_t(big.size()), index == 2 ? "menu.fel" : "page.fel");
    FE_BeginScreen();
    const FE_FlowEntry menuFlow[] = {{"FORWARD", FE_FLOW_NEXT}, {nullptr, 0}};
    const FE_FlowEntry pageFlow[] = {{"DONE", FE_FLOW_LEAVE}, {nullptr, 0}};
    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (FEHARNESS_state.failed) {
            FE_screenLoop.leave = 1;
            break;
        }
        if (index == 2) {
            if (FE_GetMenuInputCode(&FE_menuInput) == 0x80 && FE_GetInputController() == 3) {
                FE_NextScreenInFlow();
                break;
            }
            if (FE_CheckFlowTable(menuFlow)) break;
        } else {
            if (code == FE_NAV_BACK) {
                FE_PrevScreenInFlow();
                break;
            }
            if (FE_CheckFlowTable(pageFlow)) {
                FE_screenLoop.leave = 1;
                break;
            }
        }
        FE_Frame();
    }
    if (index == 2 && typed.empty()) typed = FE_FindNode(FE_root, "NAME")->text;
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}

void sinkMouse(int x, int y, int buttons) { updatemouse(x, y, buttons, 1); }
void sinkKey(int scan, int down) {
    keystate[size_t(scan)].store(uint8_t(down));
    if (down && scan == 0x1C) queuekey(13, scan, 0);
}
void sinkCharacter(int c) { queuekey(c, 0, 0); }
const FEHARNESS_Sink testSink = {sinkMouse, sinkKey, sinkCharacter};

class Harness : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN |
                             DISPLAYSETUP_SOFTWARE);
        ASSERT_TRUE(initgraphics(640, 480, 16));
        initkey();
        initmouse();
        setmouselimits(0, 0, 639, 479);
        makeArchive();
    }
    static void TearDownTestSuite() { displaytest::finish(); }
    void SetUp() override {
        FE_screenTable[2] = runScreen;
        FE_screenTable[3] = runScreen;
        FE_InitMenuInput(&FE_menuInput);
        FE_menuInput.mousePresent = 1;
        updatemouse(630, 5, 0, 1);
        typed.clear();
    }
    void TearDown() override {
        FEHARNESS_Stop();
        FE_screenTable[2] = FE_screenTable[3] = nullptr;
    }
    // Runs the script over the screens from screen 2.
    void run(const std::string &script, const std::string &shots) {
        std::vector<FEHARNESS_Step> steps;
        std::string error;
        ASSERT_TRUE(FEHARNESS_Parse(script, steps, error)) << error;
        FEHARNESS_Start(steps, &testSink, shots);
        FE_screenLoop = {};
        FE_SetFlow(1, 0);
        FE_GotoScreen(2);
        FE_RunScreens();
        FEHARNESS_Stop();
    }
};

const char *walk = "wait screen 2\n"
                   "click NAME\n"
                   "type Bo\n"
                   "key ENTER\n"
                   "expect text NAME AnnBo\n"
                   "shot menu\n"
                   "pad 3 0x80   # Enter on the fourth pad\n"
                   "wait screen 3\n"
                   "idle 2\n"
                   "shot page\n"
                   "click BACK\n"
                   "wait screen 2\n"
                   "click FORWARD\n"
                   "wait screen 3\n"
                   "expect screen 3\n"
                   "click DONE\n";

TEST_F(Harness, WalksTheScreensAndGivesTheSameFramesTwice) {
    qvtest::TempDir first, second;
    run(walk, first.path().string());
    ASSERT_FALSE(FEHARNESS_state.failed) << FEHARNESS_state.error;
    // The screens were left on the last click: the script stands at its last step.
    EXPECT_EQ(FEHARNESS_state.at + 1, FEHARNESS_state.steps.size());
    EXPECT_EQ(FEHARNESS_state.shots, 2);
    EXPECT_EQ(typed, "AnnBo");
    typed.clear();
    run(walk, second.path().string());
    ASSERT_FALSE(FEHARNESS_state.failed) << FEHARNESS_state.error;
    for (const char *shot : {"menu.png", "page.png"}) {
        const std::string a = qvtest::readfile(first / shot), b = qvtest::readfile(second / shot);
        EXPECT_GT(a.size(), 0u) << shot;
        EXPECT_EQ(a, b) << shot;
    }
    EXPECT_NE(qvtest::readfile(first / "menu.png"), qvtest::readfile(first / "page.png"));
}

TEST_F(Harness, AWaitPastItsBoundNamesItsLineAndTheScreen) {
    run("wait screen 2\n\n# nothing leads there\nwait screen 9 5\n", "");
    EXPECT_TRUE(FEHARNESS_state.failed);
    EXPECT_NE(FEHARNESS_state.error.find("script line 4"), std::string::npos)
        << FEHARNESS_state.error;
    EXPECT_NE(FEHARNESS_state.error.find("screen 2 running"), std::string::npos)
        << FEHARNESS_state.error;
}

// A script that ends while its screen still waits for input stops at once, saying what the
// screen waits for, rather than leaving the screen to wait for ever.
TEST_F(Harness, AScriptThatRunsOutWhileTheScreenWaitsSaysWhatItWaitsFor) {
    run("wait screen 2\nclick NAME\ntype Bo\n", "");
    ASSERT_TRUE(FEHARNESS_state.failed);
    EXPECT_EQ(FE_GetRunningScreen(), 2);
    for (const char *says : {"script line 3", "ran out of steps", "screen 2 running",
                             "text entry in NAME", "clickable: FORWARD"})
        EXPECT_NE(FEHARNESS_state.error.find(says), std::string::npos)
            << says << " in: " << FEHARNESS_state.error;
    EXPECT_EQ(typed, "AnnBo_") << "the typed keys were taken before the script stopped";
}

// A wait for a node's text takes a bound in frames before the node's name (the text is the
// rest of the line), or the default bound without one; past its bound it fails.
TEST_F(Harness, AWaitForTextTakesItsBoundBeforeTheNode) {
    std::vector<FEHARNESS_Step> steps;
    std::string error;
    ASSERT_TRUE(FEHARNESS_Parse("wait text 5000 NAME Ann Bo\nwait text NAME 12\n", steps, error))
        << error;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].b, 5000);
    EXPECT_EQ(steps[0].arg, "NAME\nAnn Bo");
    EXPECT_EQ(steps[1].arg, "NAME\n12");
    EXPECT_LT(steps[1].b, 5000);
    run("wait screen 2\nwait text 5 NAME Zed\n", "");
    ASSERT_TRUE(FEHARNESS_state.failed);
    EXPECT_NE(FEHARNESS_state.error.find("waited 5 frames for text \"Zed\" in NAME"),
              std::string::npos)
        << FEHARNESS_state.error;
}

// A sleep holds the script for its milliseconds of the clock, however many frames the screens
// run meanwhile: the next step comes no sooner.
TEST_F(Harness, ASleepHoldsTheScriptForItsTimeOnTheClock) {
    const uint64_t start = plat_clock()->now();
    run("wait screen 2\n"
        "sleep 300\n"
        "click FORWARD\n"
        "wait screen 3\n"
        "click DONE\n",
        "");
    ASSERT_FALSE(FEHARNESS_state.failed) << FEHARNESS_state.error;
    EXPECT_GE(plat_clock()->now() - start, 300 * PLAT_MS);
}

// A look at a node: when it reads the text at once, the steps given are passed over; when
// it reads something else for the time given on the clock, the next step follows. (The
// first look's minute tells a look that saw its text from one that waited its time out,
// whatever the machine's load.)
TEST_F(Harness, ALookPassesOverItsStepsOnlyWhenTheNodeReadsItsText) {
    const uint64_t start = plat_clock()->now();
    run("wait screen 2\n"
        "look 60000 1 NAME Ann\n"
        "click FORWARD\n"
        "click NAME\n"
        "type Bo\n"
        "key ENTER\n"
        "look 300 2 NAME Zed\n"
        "click FORWARD\n"
        "wait screen 3\n"
        "click DONE\n",
        "");
    ASSERT_FALSE(FEHARNESS_state.failed) << FEHARNESS_state.error;
    EXPECT_EQ(typed, "AnnBo");
    EXPECT_GE(plat_clock()->now() - start, 300 * PLAT_MS);
    EXPECT_LT(plat_clock()->now() - start, 30000 * PLAT_MS);
}

// A refresh clicks its button until the list reads the text, then the script goes on; one
// whose list never reads it stops the script once its milliseconds of the clock have passed,
// saying what the list reads. Its bound comes before the button's name.
TEST_F(Harness, ARefreshClicksUntilTheListReadsTheTextOrItsTimeIsUp) {
    std::vector<FEHARNESS_Step> steps;
    std::string error;
    ASSERT_TRUE(
        FEHARNESS_Parse("refresh 5000 POLL LIST Ann Bo\nrefresh POLL LIST 12\n", steps, error))
        << error;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].b, 5000);
    EXPECT_EQ(steps[0].arg, "POLL");
    EXPECT_EQ(steps[0].what, "LIST\nAnn Bo");
    EXPECT_EQ(steps[1].what, "LIST\n12");
    EXPECT_EQ(steps[1].b, 60000);
    // A click in the name field starts its text entry: it reads "Ann_" from then on.
    run("wait screen 2\n"
        "refresh NAME NAME Ann_\n"
        "key ENTER\n"
        "click FORWARD\n"
        "wait screen 3\n"
        "click DONE\n",
        "");
    ASSERT_FALSE(FEHARNESS_state.failed) << FEHARNESS_state.error;
    const uint64_t start = plat_clock()->now();
    run("wait screen 2\nrefresh 300 NAME NAME Zed\n", "");
    ASSERT_TRUE(FEHARNESS_state.failed);
    EXPECT_GE(plat_clock()->now() - start, 300 * PLAT_MS);
    EXPECT_NE(
        FEHARNESS_state.error.find("refreshed by NAME for 300 ms and NAME never read \"Zed\""),
        std::string::npos)
        << FEHARNESS_state.error;
    EXPECT_NE(FEHARNESS_state.error.find("script line 2"), std::string::npos)
        << FEHARNESS_state.error;
}

TEST_F(Harness, BadScriptsAreRefused) {
    const struct {
        const char *script;
        const char *says;
    } cases[] = {{"jump 3\n", "line 1: unknown step"},
                 {"wait screen two\n", "line 1"},
                 {"idle 1\nkey F13\n", "line 2: unknown key"},
                 {"pad 8 16\n", "slot 0..7"},
                 {"expect colour X 1\n", "expect value"},
                 {"drag A 10\n", "drag NODE X Y"},
                 {"joy 5 1\n", "fake pad 1..4"},
                 {"joy 1 11\n", "button 1..10"},
                 {"joyhold 1 SIDEWAYS\n", "UP, DOWN"},
                 {"joy 1 UP long\n", "hold"},
                 {"sleep soon\n", "milliseconds"},
                 {"look 100 NAME Ann\n", "look MS N NODE TEXT"},
                 {"refresh POLL LIST\n", "refresh [MS] BUTTON LIST TEXT"},
                 {"refresh 0 POLL LIST A\n", "refresh [MS] BUTTON LIST TEXT"}};
    for (const auto &c : cases) {
        std::vector<FEHARNESS_Step> steps;
        std::string error;
        EXPECT_FALSE(FEHARNESS_Parse(c.script, steps, error)) << c.script;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.script << " -> " << error;
    }
}

} // namespace
