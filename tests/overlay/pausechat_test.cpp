// The chat page of a link game with the built fonts, over the game's link to a peer in
// the test that plays the other machine: lines typed and sent, lines received, the ten-line
// history, the typed line's limits, and what reaches the screen.
#include "hudfixture.h"

#include "controller.h"
#include "font.h"
#include "golden.h"
#include "gameloop.h"
#include "keyboard.h"
#include "link.h"
#include "mouse.h"
#include "pause.h"
#include "pausechat.h"
#include "pausemenu.h"
#include "pausepage.h"
#include "r3dframe.h"
#include "typist.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

std::deque<int> typed;
int typedkey() {
    if (typed.empty()) return 0;
    const int k = typed.front();
    typed.pop_front();
    return k;
}

// The other machine: the lines it was sent, and the lines it sends (one a poll).
std::vector<std::string> heard;
std::deque<std::vector<uint8_t>> says;
void peersent(const uint8_t *data, int length) {
    if (length >= 2 && data[0] == 2) heard.emplace_back(reinterpret_cast<const char *>(data + 2));
}
void peerpoll() {
    if (says.empty()) return;
    LINK_Deliver(says.front().data(), int(says.front().size()));
    says.pop_front();
}
const LINK_Peer peer = {peersent, peerpoll};

std::vector<uint8_t> chatmessage(const std::string &text) {
    std::vector<uint8_t> m(GAME_CHATBYTES, 0);
    m[0] = 2;
    std::copy(text.begin(), text.begin() + std::min<size_t>(text.size(), GAME_CHATBYTES - 2), m.begin() + 2);
    return m;
}

class Chat : public hudtest::HudDrawFixture {
  protected:
    void SetUp() override {
        HudDrawFixture::SetUp();
        if (HasFatalFailure()) return;
        heard.clear();
        says.clear();
        LINK_Connect(&peer);
        GAME_linkGame = 1;
        for (int s = 0; s < 8; s++) {
            GAME_state[GAME_CONTROLLERSIDES + s] = CONTROLLER_SIDENONE;
            CONTROLLER_slots[s].heldButtons = 0;
        }
        GAME_state[GAME_CONTROLLERSIDES] = 0;
        GAME_state[GAME_RUNPHASE] = 4;
        initkey();
        initmouse();
        setkeyfunc(typedkey);
        typed.clear();
        PAUSE_InitMenu();
    }
    void TearDown() override {
        PAUSE_ClearPages();
        PAUSE_menu = PAUSE_MenuState{};
        GAME_state[GAME_REPLAYVIEWER] = 0;
        GAME_linkGame = 0;
        setkeyfunc(keyhotfunc);
        LINK_Close();
        HudDrawFixture::TearDown();
    }
    // One tick of the game loop's link step and of the menu.
    static void tick(int held = 0) {
        GAME_LinkFrameExchange();
        CONTROLLER_slots[0].heldButtons = uint16_t(held);
        PAUSE_MenuFrame();
    }
    static void openchat() {
        PAUSE_OpenMenu(0);
        tick();
        ASSERT_EQ(PAUSE_IsItemShown(PAUSE_MAINCHAT), 1) << "a link game shows Chat";
        PAUSE_mainPage.currentItem = PAUSE_MAINCHAT;
        tick(PAUSE_SELECT);
        ASSERT_EQ(PAUSE_CurrentPage(), &PAUSE_chatPage);
    }
    static void type(const std::string &keys) {
        for (char c : keys) {
            typed.push_back(uint8_t(c));
            tick();
        }
    }
    static std::vector<std::string> history() {
        std::vector<std::string> out;
        char line[96];
        for (int k = 0; PAUSE_ChatLine(k, line, sizeof line); k++) out.push_back(line);
        return out;
    }
};

TEST_F(Chat, ElevenLinesLeaveTheLastTenOldestFirst) {
    openchat();
    for (int n = 1; n <= 11; n++) type("line " + std::to_string(n) + "\r");
    std::vector<std::string> expected;
    for (int n = 2; n <= 11; n++) expected.push_back("LOCAL: line " + std::to_string(n));
    EXPECT_EQ(history(), expected);
    ASSERT_EQ(heard.size(), 11u);
    EXPECT_EQ(heard[10], "line 11");
    EXPECT_STREQ(PAUSE_chat.typed, "");
}

TEST_F(Chat, EnterOnAnEmptyLineSendsAndAddsNothing) {
    openchat();
    type("\r\b\r");
    EXPECT_TRUE(history().empty());
    EXPECT_TRUE(heard.empty());
    type("a\b\r");
    EXPECT_TRUE(heard.empty());
}

TEST_F(Chat, TypedLineKeepsToItsWidthAndLengthAndBackspaceStillWorks) {
    openchat();
    type(std::string(80, 'W'));
    const std::string wide = PAUSE_chat.typed;
    EXPECT_LT(wide.size(), 63u);
    EXPECT_GE(textpixels(wide.c_str()), 400) << "dropped once the line is 400 pixels wide";
    EXPECT_LT(textpixels(wide.substr(1).c_str()), 400);
    type("\b");
    EXPECT_EQ(std::string(PAUSE_chat.typed), wide.substr(1));
    type("\r");
    type(std::string(80, '.'));
    const std::string narrow = PAUSE_chat.typed;
    EXPECT_LE(narrow.size(), 63u);
    EXPECT_TRUE(narrow.size() == 63 || textpixels(narrow.c_str()) >= 400) << narrow;
    // Tab and control codes are no part of a line; the backspace made room for one more.
    type("\b\t\x07\x1b\x7f\x80z");
    EXPECT_EQ(std::string(PAUSE_chat.typed), narrow.substr(1) + "z");
}

TEST_F(Chat, BothMachinesTalkAndALinePendingBeforeOpeningShowsAtOnce) {
    // The other machine spoke while the page was closed.
    says.push_back(chatmessage("are you there"));
    GAME_LinkFrameExchange();
    openchat();
    EXPECT_TRUE(history().empty()) << "the opening tick clears the history";
    tick();
    EXPECT_EQ(history(), std::vector<std::string>{"REMOTE: are you there"});

    type("yes\r");
    ASSERT_EQ(heard, std::vector<std::string>{"yes"});
    says.push_back(chatmessage("good"));
    tick();
    tick();
    EXPECT_EQ(history(), (std::vector<std::string>{"REMOTE: are you there", "LOCAL: yes", "REMOTE: good"}));

    // A long line keeps its first 63 characters; control codes from the peer are dropped.
    says.push_back(chatmessage(std::string(20, 'a') + "\x1b[2J\x07" + std::string(90, 'b')));
    tick();
    tick();
    const std::string last = history().back();
    EXPECT_EQ(last, "REMOTE: " + std::string(20, 'a') + "[2J" + std::string(40, 'b'));

    // The lines reach the screen; Start (Escape) leaves the page for the pause page.
    log.clear();
    PAUSE_DrawMenu();
    EXPECT_TRUE(logged("LOCAL: yes"));
    EXPECT_TRUE(logged("REMOTE: good"));
    tick(PAUSE_START);
    EXPECT_EQ(PAUSE_IsMenuOpen(), 1);
    EXPECT_EQ(PAUSE_CurrentPage(), &PAUSE_mainPage);
    EXPECT_EQ(PAUSE_IsTextEntryActive(), 0);
}

TEST_F(Chat, PageMatchesItsGoldenAt800x600) {
    resize(800, 600);
    openchat();
    type("hello there\r");
    says.push_back(chatmessage("hi, ready when you are"));
    tick();
    tick();
    type("one more");
    clear();
    PAUSE_DrawMenu();
    EXPECT_TRUE(qvtest::matchesgolden("chat_page", rgb().data(), 800, 600, 800 * 4));
}

// Keys typed into the chat act as no game key once the page has gone: the screenshot key
// (P), the HUD's (O), the camera keys (1 to 6, F1 to F6), F9 and the game buttons of the full
// key table (A S D W, the digits, Shift...) are all up, whether each key went up before the
// page took it or while it was being read. Keys come as the window thread gives them: into the
// key table and the key queue, read by the page's key function.
TEST_F(Chat, KeysTypedIntoItActAsNoGameKeysAfterIt) {
    setkeyfunc(keyhotfunc);
    openchat();
    const auto down = [](int scan) {
        keypressed(scan);
        queuekey(0, scan, 0);
    };
    const auto up = [](int scan) { keyreleased(scan); };
    // Typed faster than the page reads: every key is up before it is taken.
    const std::string burst = "Pop Sad, WASD 1234 op!";
    ASSERT_TRUE(typist::type(burst.c_str(), down, up));
    for (size_t i = 0; i < burst.size() + 4; i++) tick();
    for (int scan : {0x3B, 0x3C, 0x3F, 0x40, 0x43}) { // F1 F2 F5 F6 F9: no part of a line
        down(scan);
        up(scan);
    }
    for (int i = 0; i < 8; i++) tick();
    // Typed slowly: each key taken while it is down.
    const std::string slow = " p5Ow";
    for (char c : slow) {
        const typist::STROKE k = typist::strokeof(c);
        if (k.shift) down(typist::SHIFT);
        down(k.scan);
        tick();
        up(k.scan);
        if (k.shift) up(typist::SHIFT);
    }
    ASSERT_EQ(std::string(PAUSE_chat.typed), burst + slow);
    tick(PAUSE_START); // back to the pause page, the game's keys given back
    ASSERT_EQ(PAUSE_CurrentPage(), &PAUSE_mainPage);
    ASSERT_EQ(PAUSE_IsTextEntryActive(), 0);
    tick();
    tick(PAUSE_START); // and on, into the game
    ASSERT_EQ(PAUSE_IsMenuOpen(), 0);

    EXPECT_EQ(R3D_KeyHeld(0x19), 0) << "the screenshot key";
    EXPECT_EQ(R3D_KeyHeld(0x18), 0) << "the HUD key";
    for (int scan = 0x02; scan <= 0x07; scan++)
        EXPECT_EQ(R3D_KeyHeld(scan), 0) << "camera key " << scan;
    for (int scan : {0x3B, 0x3C, 0x3F, 0x40, 0x43}) EXPECT_EQ(keyheld(scan), 0) << "F key " << scan;
    tick(); // the game's next frame: the full key table again
    EXPECT_EQ(CONTROLLER_ReadKeyboard(1, 0), 0) << "game buttons";
}

// Escape leaves the chat for the pause page once, whenever in the tick its key comes: before
// the keyboard is read into the owner's buttons, between that reading and the menu's tick (the
// page meets it in the queue first), or after the menu's tick; tapped or held.
TEST_F(Chat, EscapeLeavesOnceWhateverThePhaseOfTheTick) {
    setkeyfunc(keyhotfunc);
    constexpr int ESC = 0x01;
    enum Phase { BEFORE, BETWEEN, AFTER };
    // A tick: the keyboard read into the owner's buttons, then the menu's tick.
    const auto gametick = [](Phase phase, const std::function<void()> &keys) {
        if (phase == BEFORE) keys();
        GAME_LinkFrameExchange();
        CONTROLLER_slots[0].heldButtons = uint16_t(CONTROLLER_ReadKeyboard(1, 0));
        if (phase == BETWEEN) keys();
        PAUSE_MenuFrame();
        if (phase == AFTER) keys();
    };
    for (Phase phase : {BEFORE, BETWEEN, AFTER}) {
        for (int held : {0, 3}) {
            SCOPED_TRACE(testing::Message() << "phase " << phase << ", held " << held);
            PAUSE_ClearPages();
            openchat();
            gametick(phase, [&] {
                keypressed(ESC);
                queuekey(0, ESC, 0);
                if (!held) keyreleased(ESC);
            });
            for (int t = 0; t < 6; t++) gametick(BEFORE, [&] {
                if (held && t == held) keyreleased(ESC);
            });
            EXPECT_EQ(PAUSE_CurrentPage(), &PAUSE_mainPage);
            EXPECT_EQ(PAUSE_IsTextEntryActive(), 0);
        }
    }
}

} // namespace
