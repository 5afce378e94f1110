// The pause menu of a managed link game: opened from the manager's menu, which holds the
// game on both machines, on the manual clock, with a display and without one, against a
// scripted other machine on the loopback that answers the start, the barriers and the
// manager's handshake and says a chat line.
#include "gamefixture.h"

#include "emanager.h"
#include "emanagerctl.h"
#include "fewidget.h"
#include "gameloop.h"
#include "keyboard.h"
#include "link.h"
#include "loopback.h"
#include "pause.h"
#include "pausemenu.h"
#include "pausepage.h"
#include "timer.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using gametest::GameFixture;

constexpr int ESCSCAN = 0x01, DOWNSCAN = 0x50;
constexpr int MENUAT = 40;     // the live tick that asks for the manager's menu
constexpr int AFTERMENU = 120; // live ticks after it closed, to the final

LINK_Loopback *gamepair = nullptr;
LINK_Endpoint *other = nullptr;

// The other machine: answers the start's message and both barriers, keeps the chat lines
// this machine sends, and sends its ready word and a chat line when the script says so.
struct Other {
    std::vector<std::string> heard;
    int readyAt = -1, chatAt = -1; // the menu frame it says them at (-1 never)
    bool readySent = false, chatSent = false;
} peer;

void sendmessage(int kind) {
    uint8_t m[EMANAGER_MSGBYTES];
    EMANAGER_BuildMessage(m, kind, GAME_tickClock.load(), -1, 0, 0, 0);
    LINK_EndSendData(other, m, sizeof m);
}

void otherbeat() {
    uint8_t p[LINK_MAXDATA];
    for (int n; (n = LINK_EndPeekData(other, p, sizeof p)) > 0;) {
        LINK_EndDiscardData(other);
        if (n == 2 && p[0] == 0x22) {
            LINK_EndSendData(other, p, 2);
        } else if (n == GAME_STARTMESSAGEBYTES && p[0] == GAME_MSG_START) {
            GAME_StartMessage m{};
            m.sideSlots[0] = m.sideSlots[1] = -1;
            uint8_t bytes[GAME_STARTMESSAGEBYTES];
            GAME_PackStartMessage(m, bytes);
            LINK_EndSendData(other, bytes, GAME_STARTMESSAGEBYTES);
        } else if (n == GAME_CHATBYTES && p[0] == EMANAGER_MSG_CHAT && p[1] == 0) {
            p[GAME_CHATBYTES - 1] = 0;
            peer.heard.emplace_back(reinterpret_cast<const char *>(p + 2));
        } else if (n == EMANAGER_MSGBYTES && p[0] == EMANAGER_MSG_ASK && p[1] == 0) {
            sendmessage(EMANAGER_MSG_NOTINMENU);
        }
    }
}

// The live ticks: the manager's menu asked for at MENUAT, the play waits for it, and the
// game ends AFTERMENU ticks after it closed. The clock of each live tick is kept.
int liveticks = 0, after = -1;
std::vector<int32_t> liveclocks;
void managedstate() {
    liveclocks.push_back(GAME_tickClock.load());
    if (++liveticks == MENUAT) {
        EMANAGER_OpenMenu();
        return;
    }
    if (liveticks < MENUAT || !EMANAGER_MenuDone()) return;
    if (++after >= AFTERMENU) GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
}

FELAYOUTSTRUCT *pagebutton(int offence, int defence) {
    return EMANAGER_Node(EMANAGER_state.managedBats ? offence : defence);
}

void press(FELAYOUTSTRUCT *n) {
    ASSERT_NE(n, nullptr);
    ASSERT_GE(n->value, 0) << "a hidden button";
    ASSERT_NE(n->onPress, nullptr);
    n->onPress(n);
}

class ManagedLinkPause : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        // A game's start loads the park, the motion bank and the manager's overlay.
        if (!useinstall()) GTEST_SKIP() << "no test install tree";
        initkey();
    }
    void TearDown() override {
        keyreleased(ESCSCAN);
        flushkeys();
        EMANAGER_Reset();
        GameFixture::TearDown();
    }
};

// This machine's person presses Esc in the manager's menu (or the other machine's person
// holds its own menu, which this machine sees as a long wait), then types a chat line in
// the menu and presses START; the other machine says its line and is ready. The pause menu
// opens within a few frames with the items a managed link game offers, neither it nor the
// other's wait moves the game clock, and the game resumes at the tick the menu held.
TEST_F(ManagedLinkPause, TheManagersMenuOpensThePauseMenuWithOrWithoutADisplay) {
    for (int headless : {0, 1})
        for (int pauser : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << (headless ? "without" : "with")
                                              << " a display, paused by "
                                              << (pauser ? "the other machine" : "this one"));
            startgame(5, 6, 2, 9, headless);
            GAME_stateHandlers[0] = managedstate;
            liveticks = 0, after = -1;
            liveclocks.clear();
            peer = Other{};
            // This machine paused: Esc at menu frame 10, again at 150; the chat line at 180,
            // START at 230, the other's line and ready word at 200. The other paused: START
            // here at 10, the other's line at 60 and its ready word at 300.
            peer.chatAt = pauser ? 60 : 200;
            peer.readyAt = pauser ? 300 : 200;
            const int startAt = pauser ? 10 : 230;
            gamepair = LINK_LoopbackCreate(0); // the managed game sends nothing between its meetings
            other = LINK_LoopbackEnd(gamepair, 1);
            LINK_Attach(LINK_LoopbackEnd(gamepair, 0));
            CONTROLLER_ResetLockstep();
            CONTROLLER_SetLinkRole(1);
            CONTROLLER_linkSlots[0] = 0;
            FE_linkOption = 1;
            // As the controller screen leaves a managed game: the computer plays every
            // controller, this machine's slot 0 on the home team.
            for (int slot = 0; slot < 4; slot++) CONTROLLER_slots[slot].mode = CONTROLLER_COMPUTER;
            GAME_state[GAME_CONTROLLERSIDES + 0] = 0;
            FE_settings.byte(FE_MANAGERSIDE) = 1;
            EMANAGER_TurnOn();
            addtimer(otherbeat);
            PAUSE_SetRepeatClock(PAUSE_RealSixtieths); // as the program's start sets it
            GAME_SetUpGame(0);

            int menuframe = -1; // frames since the manager's menu opened
            int pauseopened = -1, pauseclosed = -1;
            int32_t menuclock = -1;
            bool clockstood = true, chattyped = false;
            std::string heardhere; // the other's line as the menu showed it
            std::vector<std::string> mainitems;
            int row = -1, moves = 0; // the main page's highlight and its moves
            uint32_t downat = 0;
            for (int frame = 0; frame < 20000 && GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING;
                 frame++) {
                if (menuframe >= 0 || EMANAGER_IsMenuOpen()) menuframe++;
                if (menuframe == 1) menuclock = GAME_tickClock.load();
                if (menuframe >= 1 && EMANAGER_state.subState != EMANAGER_SUB_CLOSED &&
                    GAME_tickClock.load() != menuclock)
                    clockstood = false;
                if (!pauser && (menuframe == 10 || menuframe == 150)) keypressed(ESCSCAN);
                if (!pauser && (menuframe == 13 || menuframe == 153)) keyreleased(ESCSCAN);
                // Down held 1.1 s of the clock in the pause menu: a press and its repeats.
                if (!pauser && menuframe == 40) {
                    keypressed(DOWNSCAN);
                    downat = readticks();
                }
                if (downat && ticksince(downat) >= 110) {
                    keyreleased(DOWNSCAN);
                    downat = 0;
                }
                if (!pauser && menuframe == 180) {
                    press(pagebutton(EMANAGER_WIDGET("OFFCHATBUTTON"), EMANAGER_WIDGET("DEFCHATBUTTON")));
                    for (const char c : std::string("Hi, 2 outs & a 3-1 count!"))
                        queuekey(uint8_t(c), 0, 0);
                    queuekey(13, 0, 0);
                    chattyped = true;
                }
                if (menuframe == startAt) press(pagebutton(EMANAGER_WIDGET("OFFSTART"), EMANAGER_WIDGET("DEFSTART")));
                if (menuframe == peer.chatAt && !peer.chatSent) {
                    uint8_t line[GAME_CHATBYTES] = {EMANAGER_MSG_CHAT, 0};
                    std::memcpy(line + 2, "from there", 10);
                    LINK_EndSendData(other, line, GAME_CHATBYTES);
                    peer.chatSent = true;
                }
                if (menuframe == peer.readyAt && !peer.readySent) {
                    sendmessage(EMANAGER_MSG_READY);
                    peer.readySent = true;
                }
                const bool open = PAUSE_IsMenuOpen();
                GAME_RunFrame();
                if (!open && PAUSE_IsMenuOpen()) {
                    pauseopened = menuframe;
                    const PAUSE_MenuPage *page = &PAUSE_mainPage;
                    for (int i = 0; i < page->itemCount; i++)
                        if (!(page->items[i].kind & PAUSE_ITEMHIDDEN))
                            mainitems.emplace_back(page->items[i].text);
                }
                if (open && !PAUSE_IsMenuOpen()) pauseclosed = menuframe;
                if (PAUSE_IsMenuOpen() && PAUSE_mainPage.currentItem != row) {
                    if (row >= 0) moves++;
                    row = PAUSE_mainPage.currentItem;
                }
                tickpause(); // a beat of the timer: the other machine's turn
                if (EMANAGER_peerChat[0]) heardhere = EMANAGER_peerChat;
            }
            GAME_TearDownGame();
            removetimer(otherbeat);
            PAUSE_SetRepeatClock(nullptr);

            EXPECT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_FINISHED);
            EXPECT_EQ(after, AFTERMENU);
            if (!pauser) {
                // Esc at frame 10 opens the menu within a few frames; Esc at 150 closes it.
                EXPECT_GE(pauseopened, 10);
                EXPECT_LE(pauseopened, 13);
                EXPECT_GE(pauseclosed, 150);
                EXPECT_LE(pauseclosed, 153);
                EXPECT_EQ(mainitems, (std::vector<std::string>{"Fielding View", "Batting View",
                                                               "Options", "Render Options",
                                                               "Quit"}));
                // Held Down moved the highlight on the press and then by the clock: again
                // 16 sixtieths later and every 9 after (at 0, 16, 25, 34, 43, 52 and 61 of
                // the 66), however many frames the held game drew meanwhile.
                EXPECT_EQ(moves, 7);
                EXPECT_TRUE(chattyped);
                EXPECT_EQ(peer.heard, std::vector<std::string>{"Hi, 2 outs & a 3-1 count!"});
            } else {
                EXPECT_EQ(pauseopened, -1) << "the other's wait opened a menu here";
                EXPECT_TRUE(peer.heard.empty());
            }
            EXPECT_EQ(heardhere, "from there");
            EXPECT_EQ(PAUSE_IsMenuOpen(), 0);
            EXPECT_TRUE(clockstood) << "the game clock moved while the manager's menu held it";
            // The live ticks ran without a gap in the clock: none went by in the menu.
            for (size_t i = 1; i < liveclocks.size(); i++)
                ASSERT_EQ(liveclocks[i], liveclocks[i - 1] + 1) << "live tick " << i;
            LINK_Attach(nullptr);
            LINK_LoopbackDestroy(gamepair);
            gamepair = nullptr;
            CONTROLLER_ResetLockstep();
            EMANAGER_Reset();
            keyreleased(ESCSCAN);
            flushkeys();
        }
}

} // namespace
