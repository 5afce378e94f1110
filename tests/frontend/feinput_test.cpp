// Menu and pointer input: codes from keys and pads, latched clicks and their repeats,
// clicks on buttons, disabled and chosen radio buttons, scroll-bar tracks, hover faces,
// flow tables, text entry, and modal dialogs.
#include "fefixture.h"

#include "fedialog.h"
#include "feflow.h"
#include "femenu.h"
#include "fescreen.h"
#include "gameblock.h"
#include "keyboard.h"
#include "mouse.h"
#include "save.h"
#include "timer.h"
#include "typist.h"
#include "window.h"

#include <cstring>
#include <functional>

namespace {

int padBits[FE_MENUSLOTS];
int fakeDevice(int slot) { return padBits[slot]; }

class Input : public FeLayout {
  protected:
    static void SetUpTestSuite() {
        FeLayout::SetUpTestSuite();
        initkey();
        initmouse();
    }
    void SetUp() override {
        FeLayout::SetUp();
        std::memset(padBits, 0, sizeof padBits);
        FE_menuDevice = fakeDevice;
        setmouselimits(0, 0, 639, 479);
        updatemouse(600, 470, 0, 0);
        FE_InitMenuInput(&FE_menuInput);
        FE_menuInput.mousePresent = 1;
        tickcount.store(1000);
        flushkeys();
    }
    void TearDown() override {
        FE_frameHook = nullptr;
        FeLayout::TearDown();
    }
    // One frame of a screen loop: poll, dispatch; the code polled.
    int32_t frame() {
        FE_BuildDrawList(FE_root);
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        tickcount.fetch_add(2);
        return code;
    }
    void move(int x, int y) { updatemouse(x, y, 0, 0); }
    // Polls the menu input for a number of frames a tick apart; the clicks latched, each of
    // which, when a place is given, must be made there.
    int latchedOver(int frames, int x = -1, int y = -1) {
        int latched = 0;
        for (int f = 0; f < frames; f++) {
            tickcount.fetch_add(1);
            FE_PollMenuInput(&FE_menuInput);
            if (!FE_ClickLatched(&FE_menuInput)) continue;
            latched++;
            if (x < 0) continue;
            EXPECT_EQ(FE_menuInput.clickX, x);
            EXPECT_EQ(FE_menuInput.clickY, y);
        }
        return latched;
    }
    // Press and release over (x, y); the code of the frame the click was latched on.
    int32_t click(int x, int y) {
        updatemouse(x, y, 1, 1);
        int32_t code = frame();
        code |= frame();
        updatemouse(x, y, 0, 1);
        return code;
    }
};

TEST_F(Input, CodesFromKeysAndPads) {
    const struct {
        const char *what;
        int slot;
        std::vector<int> bits;  // per frame
        std::vector<int> codes; // per frame
    } cases[] = {
        {"a held Enter gives one code", 0, {0x80, 0x80, 0x80, 0}, {0x80, 0, 0, 0}},
        {"Up with Right gives none", 0, {0x5, 0x5}, {0, 0}},
        {"a held direction gives one code", 0, {0x1, 0x1, 0}, {0x1, 0, 0}},
        {"a pad button on slot 3", 3, {0x10, 0}, {0x10, 0}},
        {"Escape after Enter without release: no code", 0, {0x80, 0x100}, {0x80, 0}},
    };
    for (const auto &c : cases) {
        FE_InitMenuInput(&FE_menuInput);
        for (size_t f = 0; f < c.bits.size(); f++) {
            std::memset(padBits, 0, sizeof padBits);
            padBits[c.slot] = c.bits[f];
            FE_PollMenuInput(&FE_menuInput);
            EXPECT_EQ(FE_GetMenuInputCode(&FE_menuInput), c.codes[f]) << c.what << " frame " << f;
            if (c.codes[f]) {
                EXPECT_EQ(FE_GetInputController(), c.slot) << c.what;
            }
        }
    }
    FE_SetMenuInputCode(&FE_menuInput, 0x3);
    EXPECT_EQ(FE_GetMenuInputCode(&FE_menuInput), 0) << "two bits are no code";
}

TEST_F(Input, ClicksLatchOncePerPressAndRepeatWhenAsked) {
    updatemouse(100, 100, 1, 1);
    std::vector<int> clicks;
    for (int f = 0; f < 4; f++) {
        FE_PollMenuInput(&FE_menuInput);
        clicks.push_back(FE_ClickLatched(&FE_menuInput));
    }
    EXPECT_EQ(clicks, (std::vector<int>{0, 1, 0, 0})) << "one click, on the frame after the press";
    int x, y;
    FE_menuInput.click = 1;
    FE_menuInput.clickX = 100;
    FE_menuInput.clickY = 100;
    EXPECT_EQ(FE_TakeClick(&FE_menuInput, &x, &y), 1);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(FE_TakeClick(&FE_menuInput, &x, &y), 0);
    EXPECT_EQ(x, -1);

    // With the repeat switch a held button clicks again after 15 ticks and a little.
    FE_menuInput.repeat = 1;
    EXPECT_EQ(latchedOver(40), 2) << "40 ticks held: a click every 15 ticks and two frames";
    updatemouse(100, 100, 0, 1);

    // Point tests are strict.
    FE_PollMenuInput(&FE_menuInput);
    EXPECT_EQ(FE_MouseInRect(&FE_menuInput, 100, 90, 20, 20), 0) << "on the left edge: outside";
    EXPECT_EQ(FE_MouseInRect(&FE_menuInput, 99, 90, 20, 20), 1);
}

// A press that confirmed one screen and is still held when the next starts clicks nothing
// there, not even over a node that repeats clicks; released and pressed again, it clicks. So
// too a press the old screen never polled (made while it closed or the next one loaded).
TEST_F(Input, APressHeldOverAScreenChangeClicksNothingUntilReleased) {
    // The old screen's polls after the press: the click latched, not yet, or never seen.
    for (const int oldPolls : {2, 1, 0}) {
        FE_InitMenuInput(&FE_menuInput);
        FE_menuInput.mousePresent = 1;
        updatemouse(100, 100, 1, 1);
        EXPECT_EQ(latchedOver(oldPolls), oldPolls == 2 ? 1 : 0);
        FE_ResetMenuTiming(&FE_menuInput);
        FE_menuInput.repeat = 1;
        EXPECT_EQ(latchedOver(40), 0) << "old screen's polls after the press: " << oldPolls;
        updatemouse(100, 100, 0, 1);
        EXPECT_EQ(latchedOver(1), 0);
        updatemouse(100, 100, 1, 1);
        EXPECT_EQ(latchedOver(2), 1) << "a new press clicks";
        updatemouse(100, 100, 0, 1);
        latchedOver(1);
    }
}

// A busy frame may poll after a quick click's release: the press still clicks, once, where it
// was made; and a press held over a screen change whose release and a new press both fell
// between two polls is a new press that clicks. Clicks made while no screen polled (a game,
// a screen loading) click nothing on the screen that starts after them.
TEST_F(Input, PressesBetweenTwoPollsAreNotLost) {
    const auto polls = [this](int frames) { return latchedOver(frames, 100, 120); };
    FE_PollMenuInput(&FE_menuInput);
    updatemouse(100, 120, 1, 1);
    updatemouse(130, 150, 0, 1);
    EXPECT_EQ(polls(5), 1) << "a press and release between two polls";
    EXPECT_EQ(polls(5), 0);

    updatemouse(100, 120, 1, 1);
    EXPECT_EQ(polls(2), 1);
    FE_ResetMenuTiming(&FE_menuInput); // the press confirmed the screen before
    updatemouse(100, 120, 0, 1);
    updatemouse(100, 120, 1, 1);
    EXPECT_EQ(polls(3), 1) << "released and pressed again unseen";
    updatemouse(100, 120, 0, 1);
    EXPECT_EQ(polls(3), 0);

    updatemouse(100, 120, 1, 1);
    updatemouse(100, 120, 0, 1);
    FE_ResetMenuTiming(&FE_menuInput);
    EXPECT_EQ(polls(3), 0) << "clicked before the screen began";
}

class Pointer : public Input {
  protected:
    void SetUp() override {
        Input::SetUp();
        parse(std::vector<std::string>{"Screen:S,0,0,0,640,480,0"} +
              buttonLines("OK", 100, 100, 120, 30) + buttonLines("FORWARD", 300, 100, 120, 30) +
              buttonLines("GONE", 100, 200, 50, 30) + buttonLines("CHOSEN", 200, 200, 50, 30) +
              std::vector<std::string>{
                  " HorzSB:HBAR,0,100,300,148,24,10,1",
                  "  Rect:SB_BAR,0,124,306,100,12,1,90,90,90,0,0,0,0,0,0,1,0,256",
                  "  Shape:SB_SLIDER,0,124,304,20,16,-1,SL,1"} +
              buttonLines("SB_LEFT", 100, 300, 24, 24, "  ") +
              buttonLines("SB_RIGHT", 224, 300, 24, 24, "  ") +
              std::vector<std::string>{
                  " Text:NAME,0,100,400,200,20,0,0,-1,Ann,0,0,0,0,0,0,0,0,1,0,1", "END"});
        FE_SetButtonState(node("GONE"), 3);
        node("CHOSEN")->radio = 1;
        FE_SetButtonState(node("CHOSEN"), 1);
    }
};

int presses = 0;
void countPress(FELAYOUTSTRUCT *) { presses++; }

TEST_F(Pointer, ClicksOnButtons) {
    presses = 0;
    node("OK")->onPress = countPress;
    node("GONE")->onPress = countPress;
    node("CHOSEN")->onPress = countPress;
    EXPECT_EQ(click(150, 110), 0x4000);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(FE_focus, node("OK"));
    EXPECT_EQ(FE_GetButtonState(node("OK")), 1) << "the pressed face";
    // The pressed face lasts 20 ticks, then the button is normal again.
    for (int i = 0; i < 12; i++) frame();
    EXPECT_EQ(FE_GetButtonState(node("OK")), 2) << "highlighted under the pointer";

    const struct {
        const char *name;
        int x, y, state;
    } dead[] = {{"GONE", 120, 210, 3}, {"CHOSEN", 220, 210, 1}};
    for (const auto &d : dead) {
        EXPECT_EQ(click(d.x, d.y), 0) << d.name;
        EXPECT_EQ(presses, 1) << d.name;
        EXPECT_EQ(node(d.name)->pressed, 0) << d.name;
        EXPECT_EQ(FE_GetButtonState(node(d.name)), d.state) << d.name;
    }
}

// While the manager overlay's chat line is open in a link game, the pointer reaches only
// the chat group and the nodes the overlay names; otherwise every node as before.
const char *const chatNodes[] = {"OFFCHATBUTTON"};
bool chatLineOpen = false;
const char *const *managerChat(int *count) {
    *count = 1;
    return chatLineOpen ? chatNodes : nullptr;
}

TEST_F(Input, AnOpenManagerChatLineLimitsThePointerToItsNodes) {
    parse(std::vector<std::string>{"Screen:S,0,0,0,640,480,0", " Group:LOCALCHATGRP,0,0,0,640,100,0"} +
          buttonLines("SENDLOCAL", 100, 40, 100, 30, "  ") + buttonLines("OFFCHATBUTTON", 100, 200, 100, 30) +
          buttonLines("OTHER", 300, 200, 100, 30) + std::vector<std::string>{"END"});
    FE_managerChatNodes = managerChat;
    const struct {
        bool link, open;
        int x, y;
        const char *hit; // null: nothing
    } cases[] = {
        {true, true, 350, 210, nullptr},          {true, true, 150, 210, "OFFCHATBUTTON"},
        {true, true, 150, 50, "SENDLOCAL"},       {true, false, 350, 210, "OTHER"},
        {false, true, 350, 210, "OTHER"},
    };
    for (const auto &c : cases) {
        FE_linkOption = c.link ? 1 : 0;
        chatLineOpen = c.open;
        FE_SetFocus(nullptr);
        const int32_t code = click(c.x, c.y);
        EXPECT_EQ(code, c.hit ? 0x4000 : 0) << c.x << "," << c.y << " open " << c.open;
        EXPECT_EQ(FE_focus, c.hit ? node(c.hit) : nullptr) << c.x << "," << c.y << " open " << c.open;
        for (int i = 0; i < 15; i++) frame();
    }
    FE_managerChatNodes = nullptr;
    FE_linkOption = 0;
}

TEST_F(Pointer, HoverLightsAndLeavesButtons) {
    move(150, 110);
    EXPECT_EQ(frame(), 0) << "hovering gives no code";
    EXPECT_EQ(FE_GetButtonState(node("OK")), 2);
    move(350, 110);
    frame();
    EXPECT_EQ(FE_GetButtonState(node("FORWARD")), 2);
    EXPECT_EQ(FE_GetButtonState(node("OK")), 0);
    move(600, 10);
    frame();
    EXPECT_EQ(FE_GetButtonState(node("FORWARD")), 0);
}

TEST_F(Pointer, BarTrackClickLandsUnderThePointer) {
    FELAYOUTSTRUCT *bar = node("HBAR");
    bar->count = 10;
    // The track starts at 124 and is 100 long: 50 pixels in is position 5.
    const int32_t code = click(174, 310);
    EXPECT_EQ(code, 0x80);
    EXPECT_EQ(bar->value, 5);
    EXPECT_EQ(bar->changed, 0) << "the change was dispatched";
    // On the slider itself nothing moves.
    FELAYOUTSTRUCT *slider = node("SB_SLIDER");
    EXPECT_EQ(click(slider->x + 2, 310), 0);
    EXPECT_EQ(bar->value, 5);
    // An arrow steps once.
    for (int i = 0; i < 12; i++) frame();
    EXPECT_EQ(click(110, 310), 0x40);
    EXPECT_EQ(bar->value, 4);
}

TEST_F(Pointer, FlowTableFiresOnThePressedButton) {
    static int chosen = 0;
    FE_screenTable[3] = [](int) { return 0; };
    FE_screenTable[60] = [](int) { return 0; };
    FE_SetFlow(1, 1);
    const FE_FlowEntry table[] = {{"OK", 0}, {"FORWARD", FE_FLOW_NEXT}, {nullptr, 0}};
    move(150, 110);
    frame();
    EXPECT_EQ(FE_CheckFlowTable(table), 0);
    click(350, 110);
    EXPECT_EQ(FE_CheckFlowTable(table), 1);
    EXPECT_EQ(FE_GetCurrentScreen(), 60);
    chosen = FE_GetCurrentScreen();
    EXPECT_EQ(chosen, 60);
    // A focus without a second child fires nothing.
    FE_SetFocus(node("NAME"));
    const FE_FlowEntry byName[] = {{"NAME", 3}, {nullptr, 0}};
    EXPECT_EQ(FE_CheckFlowTable(byName), 0);
    FE_screenTable[3] = nullptr;
    FE_screenTable[60] = nullptr;
}

// The button under a press made while the screen was changing (after the old screen's last
// poll, before this one began) is neither pressed nor followed by the flow table, however many
// frames run before the release; the next click on it is.
TEST_F(Pointer, APressFromBeforeTheScreenBeganPressesNothingOnIt) {
    static int opened = 0;
    opened = 0;
    presses = 0;
    node("OK")->onPress = countPress;
    FE_screenTable[3] = [](int) { return 0; };
    const FE_FlowEntry table[] = {{"OK", 3}, {nullptr, 0}};
    const auto frames = [&](int n) {
        bool pressedFace = false;
        for (int i = 0; i < n; i++) {
            frame();
            pressedFace = pressedFace || FE_GetButtonState(node("OK")) == FE_FACE_PRESSED;
            if (FE_CheckFlowTable(table)) opened++;
        }
        return pressedFace;
    };
    move(150, 110);
    frame();
    updatemouse(150, 110, 1, 1);
    FE_ResetMenuTiming(&FE_menuInput);
    EXPECT_FALSE(frames(30)) << "held";
    updatemouse(150, 110, 0, 1);
    EXPECT_FALSE(frames(3)) << "released";
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(opened, 0);
    click(150, 110);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(FE_CheckFlowTable(table), 1);
    FE_screenTable[3] = nullptr;
}

TEST_F(Pointer, TextEntry) {
    FELAYOUTSTRUCT *name = node("NAME");
    click(150, 410);
    ASSERT_EQ(FE_GetEditNode(), name);
    EXPECT_STREQ(name->text, "Ann_");
    const struct {
        std::vector<int> keys;
        const char *text;
        int32_t code;
    } steps[] = {
        {{'i', 'e'}, "Annie_", 0},
        {{8}, "Anni_", 0},
        {{27}, "Ann", FE_CODE_TEXTESCAPE}, // Escape restores the text before editing
    };
    for (const auto &s : steps) {
        int32_t code = 0;
        for (int k : s.keys) {
            queuekey(k, 0, 0);
            code = frame();
        }
        EXPECT_STREQ(name->text, s.text);
        EXPECT_EQ(code, s.code);
    }
    EXPECT_EQ(FE_GetEditNode(), nullptr);
    // The entry limit holds; Enter keeps the text.
    FE_SetTextEditMaxLen(4);
    FE_BeginTextEdit(name);
    for (int k : {'x', 'y', 'z'}) {
        queuekey(k, 0, 0);
        frame();
    }
    EXPECT_STREQ(name->text, "Annx_");
    queuekey(13, 0, 0);
    EXPECT_EQ(frame(), FE_CODE_TEXTENTER);
    EXPECT_STREQ(name->text, "Annx");
    // A full buffer is cut to make room for the cursor.
    std::memset(name->textBuf, 'a', FE_TEXTSIZE - 1);
    name->textBuf[FE_TEXTSIZE - 1] = 0;
    FE_BeginTextEdit(name);
    EXPECT_EQ(std::strlen(name->text), size_t(FE_TEXTSIZE - 1));
    EXPECT_EQ(name->text[FE_TEXTSIZE - 2], '_');
    FE_EndTextEdit(1);
    EXPECT_EQ(std::strlen(name->text), size_t(FE_TEXTSIZE - 2));
    FE_SetTextEditMaxLen(79);
    EXPECT_EQ(FE_textEntryLimit, 78);
}

// A typist puts several keys in one frame: every one of them reaches the field, in order,
// and an Enter typed with them ends the entry only after them.
TEST_F(Pointer, KeysTypedWithinOneFrameAllReachTheField) {
    FELAYOUTSTRUCT *name = node("NAME");
    click(150, 410);
    ASSERT_EQ(FE_GetEditNode(), name);
    for (char k : std::string("\b\b\babcdefghij\r")) queuekey(k, 0, 0);
    int32_t code = 0;
    for (int f = 0; f < 40 && !code; f++) code = frame();
    EXPECT_EQ(code, FE_CODE_TEXTENTER);
    EXPECT_STREQ(name->text, "abcdefghij");
    EXPECT_EQ(FE_GetEditNode(), nullptr);
}

// A burst a fast typist or a paste makes, capitals and shifted punctuation with their Shift
// keys, is taken a key a frame after the keys went up: the field gets the text as typed.
TEST_F(Pointer, ABurstTypedWithShiftReachesTheFieldAsTyped) {
    FELAYOUTSTRUCT *name = node("NAME");
    name->w = 4000; // room for the whole line
    click(150, 410);
    ASSERT_EQ(FE_GetEditNode(), name);
    FE_SetTextEditMaxLen(78);
    const std::string text = "Run Two: Big Hitters 42 & Jon-Paul O'Neil Jr. 3 (555) #7!";
    ASSERT_TRUE(typist::type(("\b\b\b" + text + "\n").c_str(),
                             [](int scan) {
                                 keypressed(scan); // as the window thread has it
                                 queuekey(0, scan, 0);
                             },
                             keyreleased));
    int32_t code = 0;
    for (int f = 0; f < 1000 && !code; f++) code = frame();
    EXPECT_EQ(code, FE_CODE_TEXTENTER);
    EXPECT_EQ(std::string(name->text), text);
}

class Dialogs : public Input {
  protected:
    void SetUp() override {
        Input::SetUp();
        parse(std::vector<std::string>{"Screen:S,0,0,0,640,480,0"} +
              buttonLines("OUTSIDE", 0, 0, 50, 50) +
              std::vector<std::string>{" Overlay:QUITMODE,-1,200,200,240,100,0"} +
              buttonLines("QUITMODENO", 210, 250, 100, 30, "  ") +
              buttonLines("QUITMODEYES", 330, 250, 100, 30, "  ") +
              std::vector<std::string>{" Overlay:EMPTY,-1,200,200,240,100,0", "END"});
        script.clear();
        frames = 0;
        FE_frameHook = [] {
            if (frames < int(script.size())) script[size_t(frames)]();
            frames++;
            tickcount.fetch_add(2);
            if (frames > 200) {
                ADD_FAILURE() << "the dialog never ended";
                std::abort();
            }
        };
    }
    static inline std::vector<std::function<void()>> script;
    static inline int frames = 0;
    static void at(int x, int y, int buttons) { updatemouse(x, y, buttons, 1); }
};

TEST_F(Dialogs, TwoButtonQuitModeAnsweredYes) {
    static int outsidePresses = 0;
    outsidePresses = 0;
    node("OUTSIDE")->onPress = [](FELAYOUTSTRUCT *) { outsidePresses++; };
    // A click outside the overlay first, then YES.
    script = {[] { at(20, 20, 1); },   [] {}, [] { at(20, 20, 0); },
              [] { at(350, 260, 1); }, [] {}, [] { at(350, 260, 0); }};
    EXPECT_EQ(FE_ModalDialog("QUITMODE", "QUITMODENO", "QUITMODEYES", nullptr), 2);
    EXPECT_EQ(outsidePresses, 0) << "clicks outside the overlay hit nothing";
    EXPECT_EQ(sounds().back(), FE_SND_CANCEL) << "button 2 of two: the cancel sound";
    EXPECT_EQ(node("QUITMODE")->value, -1) << "hidden again";
    EXPECT_EQ(FE_inputRoot, FE_root);
    EXPECT_EQ(FE_quitCheck, 1);

    // The button was still held when the first dialog ended: release it first.
    script = {[] { at(350, 260, 0); }, [] { at(350, 260, 1); }, [] {}, [] { at(350, 260, 0); }};
    frames = 0;
    EXPECT_EQ(FE_ConfirmQuitMode(), 1);
    script = {[] { at(250, 260, 0); }, [] { at(250, 260, 1); }, [] {}, [] { at(250, 260, 0); }};
    frames = 0;
    EXPECT_EQ(FE_ConfirmQuitMode(), 0);
}

TEST_F(Dialogs, NothingToAnswerWithReturnsAtOnce) {
    EXPECT_EQ(FE_ModalDialog("NOSUCH", "A", "B", nullptr), 0);
    EXPECT_EQ(FE_ModalDialog(nullptr, "A", "B", nullptr), 0);
    EXPECT_EQ(FE_ModalDialog("EMPTY", "A", "B", "C"), 0);
    EXPECT_EQ(node("EMPTY")->value, -1);
    EXPECT_EQ(frames, 0);
    parse({"Screen:S,0,0,0,640,480,0", "END"});
    EXPECT_EQ(FE_ConfirmQuitMode(), 1) << "no dialog in the layout";
    EXPECT_EQ(FE_QuitModeToMainMenu(), 0);
}

TEST_F(Dialogs, SuspendedGameKeptInALinkGame) {
    SAVE_SetSuspendedGame(static_cast<uint8_t *>(reservememadr("suspended", 16, 0)));
    GAME_linkGame = 1;
    EXPECT_EQ(FE_ConfirmClearSuspendedGame(), 1);
    EXPECT_NE(SAVE_GetSuspendedGame(), nullptr);
    EXPECT_EQ(frames, 0);
    GAME_linkGame = 0;
    SAVE_FreeSuspendedGame();
}

} // namespace
