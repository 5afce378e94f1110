// The pause menu's engine: repeat, navigation, the help view, owners, the pointer, opening
// while a ball moves, sliders and their formats; the pages: which main items a game shows,
// the items' actions, the options written back, and the game clock held while it is open.
#include "audio.h"
#include "camera.h"
#include "control.h"
#include "controller.h"
#include "display.h"
#include "fe.h"
#include "fesound.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamestate.h"
#include "hudpanels.h"
#include "hudstyle.h"
#include "install.h"
#include "keyboard.h"
#include "mouse.h"
#include "pbp.h"
#include "pause.h"
#include "pausemenu.h"
#include "pausepage.h"
#include "pausechat.h"
#include "r3dmodes.h"
#include "replay.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

int chosen = 0;
void choose() { chosen++; }

struct PauseTest : ::testing::Test {
    void SetUp() override {
        GAME_block = {};
        std::memset(&GAME_state, 0, sizeof GAME_state);
        GAME_state[GAME_RUNPHASE] = 4;
        GAME_state[GAME_RUNSTATE] = GAME_RUN_RUNNING;
        GAME_state[GAME_PITCHKIND] = 13;
        for (int s = 0; s < 8; s++) {
            CONTROLLER_slots[s].heldButtons = 0;
            GAME_state[GAME_CONTROLLERSIDES + s] = CONTROLLER_SIDENONE;
        }
        GAME_state[GAME_CONTROLLERSIDES] = 1;
        FE_settings.bytes.fill(0);
        REPLAY_current = nullptr;
        HUD_textHeight = 16;
        HUD_textPad = 5;
        initkey(); // the window lock the mouse state is kept under
        initmouse();
        setmouselimits(0, 0, 639, 479);
        updatemouse(639, 479, 0, 0);
        PAUSE_InitMenu();
        chosen = 0;
        PAUSE_exitProgram = [] {};
    }
    void TearDown() override {
        PAUSE_ClearPages();
        PAUSE_menu = PAUSE_MenuState{};
        REPLAY_current = nullptr;
        GAME_state[GAME_REPLAYVIEWER] = 0;
    }
    // One menu tick with the owner's (slot 0's) held word.
    static void tick(int held, int slot = 0) {
        CONTROLLER_slots[slot].heldButtons = uint16_t(held);
        PAUSE_MenuFrame();
    }
    // Whether the cue was among the audio commands since the journal count `since`.
    static bool cuedSince(int code, int since) {
        const AUDIO_Journal &j = AUDIO_journal;
        for (int k = std::max(since, j.count - 16); k < j.count; k++)
            if (j.codes[k % 16] == code) return true;
        return false;
    }
};

// A page of n actions that count choices, owner only, no legend.
struct TestPage {
    std::vector<std::string> names;
    std::vector<PAUSE_MenuItem> items;
    PAUSE_MenuPage page{};
    explicit TestPage(std::vector<uint32_t> kinds) {
        names.resize(kinds.size());
        for (size_t i = 0; i < kinds.size(); i++) {
            names[i] = "item " + std::to_string(i);
            items.push_back({names[i].c_str(), kinds[i], nullptr, choose});
        }
        page = {uint8_t(items.size()), 0, 1, nullptr, nullptr, nullptr, nullptr, nullptr, items.data()};
    }
};

// A fresh menu with page t on it, the four directions repeating when held.
void openrepeating(TestPage &t) {
    PAUSE_menu = PAUSE_MenuState{};
    PAUSE_SetRepeatMask(0x0F);
    PAUSE_PushPage(&t.page);
}

TEST_F(PauseTest, HeldDirectionRepeatsOnPressAfterSixteenTicksThenEveryNine) {
    struct Segment {
        int ticks, held;
    };
    struct Case {
        const char *what;
        std::vector<Segment> script;
        std::vector<int> moves; // ticks on which the highlight moved
    };
    const Case cases[] = {
        {"down held", {{45, PAUSE_DOWN}}, {0, 16, 25, 34, 43}},
        {"released and pressed again", {{10, PAUSE_DOWN}, {1, 0}, {20, PAUSE_DOWN}}, {0, 11, 27}},
        // Right joins on tick 10 (two held buttons: the repeat of both does nothing) and
        // leaves on tick 12: the delay starts again from there.
        {"another masked button restarts the delay",
         {{10, PAUSE_DOWN}, {2, PAUSE_DOWN | PAUSE_RIGHT}, {30, PAUSE_DOWN}},
         {0, 28, 37}},
        // A button outside the mask neither repeats nor restarts the delay.
        {"an unmasked button", {{10, PAUSE_DOWN}, {20, PAUSE_DOWN | PAUSE_FAST1}}, {0, 16, 25}},
    };
    for (const Case &c : cases) {
        TestPage t(std::vector<uint32_t>(40, PAUSE_ITEMACTION));
        openrepeating(t);
        std::vector<int> moves;
        int n = 0;
        for (const Segment &s : c.script)
            for (int k = 0; k < s.ticks; k++, n++) {
                const int before = t.page.currentItem;
                tick(s.held);
                if (t.page.currentItem != before) moves.push_back(n);
            }
        EXPECT_EQ(moves, c.moves) << c.what;
        EXPECT_EQ(chosen, 0) << c.what;
        PAUSE_ClearPages();
    }
}

// In the program the repeat runs on the real clock: game ticks that come faster than 60 a
// second (a raised pace) or several at once after a slow frame do not make a short press
// repeat, and a key held for the delay repeats however few ticks that time brought.
uint32_t fakeclock = 0;
uint32_t readfakeclock() { return fakeclock; }

TEST_F(PauseTest, RepeatOnTheRealClockCountsTimeNotTicks) {
    struct Case {
        const char *what;
        int ticks;        // ticks the press is held for
        int ticksASixtieth; // ticks that pass in one sixtieth of a second (0: none passes)
        int moves;
    };
    const Case cases[] = {
        {"a catch-up batch of ten ticks after a slow frame", 10, 0, 1},
        {"thirty ticks at once", 30, 0, 1},
        {"a 0.2 s press at four times the pace", 48, 4, 1},
        {"a 0.2 s press at the normal pace", 12, 1, 1},
        {"held 16 sixtieths at four times the pace", 65, 4, 2},
        {"held 40 sixtieths at the normal pace: after 16, 25 and 34", 41, 1, 4},
    };
    PAUSE_SetRepeatClock(readfakeclock);
    for (const Case &c : cases) {
        TestPage t(std::vector<uint32_t>(40, PAUSE_ITEMACTION));
        openrepeating(t);
        tick(0);
        int moves = 0;
        for (int k = 0; k < c.ticks; k++) {
            if (c.ticksASixtieth && k && k % c.ticksASixtieth == 0) fakeclock++;
            const int before = t.page.currentItem;
            tick(PAUSE_DOWN);
            if (t.page.currentItem != before) moves++;
        }
        tick(0);
        EXPECT_EQ(moves, c.moves) << c.what;
        PAUSE_ClearPages();
    }
    // Frames 0.3 s apart in a slow window, each reading the keys once.
    const struct {
        const char *what;
        int frames; // frames that see the key held
        int moves;
    } slow[] = {{"a tap seen by two frames", 2, 1}, {"held through three frames", 3, 2}};
    for (const auto &c : slow) {
        TestPage t(std::vector<uint32_t>(40, PAUSE_ITEMACTION));
        openrepeating(t);
        tick(0);
        for (int k = 0; k < c.frames; k++) {
            fakeclock += 18;
            tick(PAUSE_DOWN);
        }
        fakeclock += 18;
        tick(0);
        EXPECT_EQ(t.page.currentItem, c.moves) << c.what;
        PAUSE_ClearPages();
    }
    PAUSE_SetRepeatClock(nullptr);
}

TEST_F(PauseTest, NavigationSkipsTextAndHiddenWrapsAndIgnoresTwoButtons) {
    TestPage t({PAUSE_ITEMTEXT, PAUSE_ITEMACTION, PAUSE_ITEMACTION | PAUSE_ITEMHIDDEN,
                PAUSE_ITEMACTION, PAUSE_ITEMTEXT});
    PAUSE_PushPage(&t.page);
    EXPECT_EQ(t.page.currentItem, 1);
    const struct {
        int pressed, current;
    } steps[] = {
        {PAUSE_UP, 3},   // wraps from the first selectable past the text line at the end
        {PAUSE_DOWN, 1}, // and back past the text line at the start
        {PAUSE_DOWN, 3}, // skips the hidden item
        {PAUSE_UP | PAUSE_DOWN, 3},
        {PAUSE_SELECT | PAUSE_BACK, 3},
        {PAUSE_RIGHT, 3}, // nothing to change on an action
    };
    for (const auto &s : steps) {
        PAUSE_Navigate(s.pressed, s.pressed);
        EXPECT_EQ(t.page.currentItem, s.current) << s.pressed;
    }
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(PAUSE_CurrentPage(), &t.page);
    const int cues = AUDIO_journal.count;
    PAUSE_Navigate(PAUSE_ALTSELECT, 0);
    PAUSE_Navigate(PAUSE_SELECT, 0);
    EXPECT_EQ(chosen, 2);
    EXPECT_TRUE(cuedSince(102, cues));
}

TEST_F(PauseTest, PageWithEveryItemHiddenHasNoBoxAndNothingMovesOrIsChosen) {
    TestPage t({PAUSE_ITEMACTION | PAUSE_ITEMHIDDEN, PAUSE_ITEMTEXT | PAUSE_ITEMHIDDEN,
                PAUSE_ITEMACTION | PAUSE_ITEMHIDDEN});
    PAUSE_PushPage(&t.page);
    EXPECT_EQ(t.page.currentItem, -1);
    EXPECT_EQ(PAUSE_GetMenuBox().height, 0);
    const int cues = AUDIO_journal.count;
    for (int p : {PAUSE_UP, PAUSE_DOWN, PAUSE_SELECT, PAUSE_ALTERNATE, PAUSE_RIGHT}) PAUSE_Navigate(p, 0);
    EXPECT_EQ(t.page.currentItem, -1);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(AUDIO_journal.count, cues);
    PAUSE_EnableItem(&t.page, 2);
    PAUSE_Navigate(PAUSE_UP, 0);
    EXPECT_EQ(t.page.currentItem, 2);
    EXPECT_EQ(PAUSE_GetMenuBox().height, PAUSE_RowHeight());
}

// However many items the main page shows, at 640 x 480 with the software renderer's HUD
// font its rows and their frame stay above the help strip at the foot of the screen.
TEST_F(PauseTest, MainPageRowsStayAboveTheHelpStrip) {
    HUD_textHeight = 14;
    HUD_textPad = 6;
    PAUSE_OpenMenu(0);
    ASSERT_EQ(PAUSE_CurrentPage(), &PAUSE_mainPage);
    const int r = PAUSE_RowHeight(), strip = 480 - 5 - r;
    for (int shown = 1; shown <= PAUSE_MAINITEMS; shown++) {
        for (int i = 0; i < PAUSE_MAINITEMS; i++)
            i < shown ? PAUSE_EnableItem(&PAUSE_mainPage, i) : PAUSE_DisableItem(&PAUSE_mainPage, i);
        const PAUSE_Box box = PAUSE_GetMenuBox();
        EXPECT_EQ(box.height, shown * r);
        EXPECT_LE(box.y + box.height + 2, strip) << shown << " items";
        EXPECT_GE(box.y, 2) << shown << " items";
    }
}

// At every screen size, on the card and in software, and with every count of main items:
// the matchup panel drawn with the main page stays whole on the screen with its frame, its
// lines at least the text's height apart, and the page's rows and frame stand below it and
// above the help strip.
TEST_F(PauseTest, MainPageAndItsMatchupPanelShareTheScreenWithoutOverlap) {
    const int oldW = screenwidth, oldH = screenheight, oldX = HUD_scaleX, oldY = HUD_scaleY;
    const struct {
        int w, h;
    } modes[] = {{320, 200}, {320, 240}, {400, 300}, {512, 384},  {640, 400},
                 {640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 1024}};
    PAUSE_OpenMenu(0);
    ASSERT_EQ(PAUSE_CurrentPage(), &PAUSE_mainPage);
    for (const auto &m : modes)
        for (int card = 0; card < 2; card++) {
            screenwidth = m.w;
            screenheight = m.h;
            HUD_scaleX = int32_t(std::lround(m.w * 65536.0 / 640.0));
            HUD_scaleY = int32_t(std::lround(m.h * 65536.0 / 480.0));
            const HUD_FontChoice f = HUD_ChooseFont(m.w, m.h, card);
            HUD_textHeight = f.height;
            HUD_textPad = f.pad;
            const int r = PAUSE_RowHeight(), strip = m.h - 5 - r, t2 = int(2 * int64_t(HUD_scaleX) / 65536);
            for (int shown = 1; shown <= PAUSE_MAINITEMS; shown++) {
                for (int i = 0; i < PAUSE_MAINITEMS; i++)
                    i < shown ? PAUSE_EnableItem(&PAUSE_mainPage, i) : PAUSE_DisableItem(&PAUSE_mainPage, i);
                const std::string where = std::to_string(m.w) + "x" + std::to_string(m.h) +
                                          (card ? " card, " : " software, ") + std::to_string(shown) + " items";
                int line = 0;
                const PAUSE_Box panel = PAUSE_GetMatchupPanelBox(&line), box = PAUSE_GetMenuBox();
                EXPECT_GE(panel.y, 0) << where;
                EXPECT_GE(panel.x, 0) << where;
                EXPECT_LE(panel.x + panel.width, m.w) << where;
                EXPECT_GE(line, HUD_textHeight) << where;
                EXPECT_LE(line, HUD_LineBox()) << where;
                EXPECT_EQ(panel.height, HUD_MatchupPanelHeight(line) + 2 * HUD_PANELFRAME) << where;
                // The page's frame may lie over the panel's foot frame, not over its lines.
                EXPECT_LE(panel.y + panel.height - HUD_PANELFRAME, box.y - t2) << where << ": the page over the panel";
                EXPECT_LE(box.y + box.height + t2, strip) << where;
            }
        }
    screenwidth = oldW;
    screenheight = oldH;
    HUD_scaleX = oldX;
    HUD_scaleY = oldY;
}

TEST_F(PauseTest, HelpViewTakesTheFirstStartAndTheMenuTheSecond) {
    PAUSE_OpenMenu(0);
    ASSERT_EQ(PAUSE_CurrentPage(), &PAUSE_mainPage);
    EXPECT_EQ(GAME_state[GAME_REPLAYVIEWER], 1);
    tick(0);
    tick(PAUSE_HELP);
    EXPECT_EQ(PAUSE_IsHelpShown(), 1);
    tick(0);
    tick(PAUSE_START);
    EXPECT_EQ(PAUSE_IsHelpShown(), 0);
    EXPECT_EQ(PAUSE_IsMenuOpen(), 1);
    tick(0);
    const int cues = AUDIO_journal.count;
    tick(PAUSE_START);
    EXPECT_EQ(PAUSE_IsMenuOpen(), 0);
    EXPECT_EQ(GAME_state[GAME_REPLAYVIEWER], 0);
    EXPECT_TRUE(cuedSince(101, cues));
}

TEST_F(PauseTest, WhoseButtonsDriveTheMenu) {
    PAUSE_menu.ownerController = 1;
    CONTROLLER_slots[3].heldButtons = PAUSE_DOWN;
    CONTROLLER_slots[1].heldButtons = PAUSE_UP;
    PAUSE_ReadButtons();
    const struct {
        int replay, link, held;
    } cases[] = {{1, 0, PAUSE_UP | PAUSE_DOWN}, {1, 1, PAUSE_UP}, {0, 0, PAUSE_UP}};
    for (const auto &c : cases) {
        GAME_state[GAME_REPLAYPLAYING] = uint8_t(c.replay);
        GAME_linkGame = uint8_t(c.link);
        EXPECT_EQ(PAUSE_GetHeldButtons(), c.held) << c.replay << c.link;
        EXPECT_EQ(PAUSE_GetPressedButtons(), c.held) << c.replay << c.link;
    }
    GAME_linkGame = 0;
    GAME_state[GAME_REPLAYPLAYING] = 0;
    // A page open to any controller: the keyboard on a side wins over slots with none.
    CONTROLLER_slots[1].heldButtons = 0;
    CONTROLLER_slots[3].heldButtons = 0;
    CONTROLLER_slots[0].heldButtons = PAUSE_DOWN;
    PAUSE_ReadButtons();
    int held = 0, pressed = 0;
    PAUSE_ReadAnyController(&held, &pressed);
    EXPECT_EQ(held, PAUSE_DOWN);
    EXPECT_EQ(pressed, PAUSE_DOWN);
    EXPECT_EQ(PAUSE_GetOwnerController(), 0);
    CONTROLLER_slots[0].heldButtons = 0;
    PAUSE_ReadButtons();
    PAUSE_ReadAnyController(&held, &pressed);
    EXPECT_EQ(held | pressed, 0);
}

TEST_F(PauseTest, OpeningMidPlayStopsTheGameButALinkGameWaitsForTheBall) {
    // On one machine the menu opens with the ball in play, and the play stops where it is.
    GAME_state[GAME_RUNPHASE] = 3;
    PAUSE_OpenMenu(0);
    EXPECT_EQ(PAUSE_IsMenuOpen(), 1);
    EXPECT_EQ(GAME_state[GAME_REPLAYVIEWER], 1);
    PAUSE_CloseMenu();
    GAME_state[GAME_REPLAYVIEWER] = 0;

    GAME_linkGame = 1;
    PAUSE_OpenMenu(0);
    for (int i = 0; i < 5; i++) tick(0);
    EXPECT_EQ(PAUSE_IsMenuOpen(), 0);
    EXPECT_EQ(GAME_state[GAME_REPLAYVIEWER], 0);
    GAME_state[GAME_RUNPHASE] = 4;
    tick(0);
    EXPECT_EQ(PAUSE_IsMenuOpen(), 1);
    EXPECT_EQ(GAME_state[GAME_REPLAYVIEWER], 1);
    PAUSE_CloseMenu();
    GAME_linkGame = 0;
}

TEST_F(PauseTest, OpeningIgnoresBadSlotsHeadlessAndDemo) {

    for (int slot : {8, -2, 255}) {
        PAUSE_OpenMenu(slot);
        EXPECT_EQ(PAUSE_IsMenuOpen(), 0) << slot;
        EXPECT_EQ(PAUSE_menu.reopenPending, 0) << slot;
    }
    for (int flag : {GAME_HEADLESS, GAME_DEMO}) {
        GAME_state[flag] = 1;
        PAUSE_OpenMenu(0);
        EXPECT_EQ(PAUSE_IsMenuOpen(), 0) << flag;
        GAME_state[flag] = 0;
    }
}

// The after-inning talk still playing is cut off when the menu opens; what the commentary
// would say next (the current situation) does not count.
TEST_F(PauseTest, OpeningCutsOffALongAfterInningClipStillPlaying) {
    struct Case {
        int playing, current;
        int32_t clock; // game ticks of speech still to play
        bool reset;
    };
    const Case cases[] = {
        {21, 29, 600, true},  // after its sentence end
        {21, 21, 600, true},  // before it
        {21, 29, 400, false}, // 100 in the streamer's units: nearly done
        {20, 21, 600, false}, // another clip plays; the after-inning talk only waits
        {0, 21, 600, false},
    };
    const uint8_t streams = AUDIO_streamsEnabled;
    AUDIO_streamsEnabled = 1;
    for (const Case &c : cases) {
        PBP_queue.playingSituation = c.playing;
        PBP_queue.currentSituation = c.current;
        PBP_queue.clock = c.clock;
        PAUSE_OpenMenu(0);
        EXPECT_EQ(PBP_queue.clock == 0, c.reset) << c.playing << " " << c.current << " " << c.clock;
        PAUSE_CloseMenu();
        GAME_state[GAME_REPLAYVIEWER] = 0;
    }
    PBP_queue.clock = 0;
    PBP_queue.playingSituation = 0;
    AUDIO_streamsEnabled = streams;
}

TEST_F(PauseTest, SlidersClampAndKeepTheOtherHalfOfTheWord) {
    struct Case {
        uint8_t flags;
        int32_t start;
        int pressed, held;
        int32_t word;
    };
    const Case cases[] = {
        {0, 100, PAUSE_RIGHT, 0, 100},                         // at the maximum
        {0, 95, PAUSE_RIGHT, 0, 100},                          // clamped to it
        {0, 95, PAUSE_LEFT, 0, 90},                            // the step
        {0, 95, PAUSE_LEFT, PAUSE_FAST2, 75},                  // the fast step while R1 is held
        {0, -35, PAUSE_LEFT, PAUSE_FAST1, -40},                // clamped to the minimum
        {0, 7, PAUSE_SELECT, 0, -40},                          // to the minimum
        {0, 7, PAUSE_ALTERNATE, 0, 100},                       // to the maximum
        {0, 7, PAUSE_HELP, 0, 30},                             // to the middle
        {PAUSE_SLIDERHIGH, 0x00641234, PAUSE_RIGHT, 0, 0x00641234},
        {PAUSE_SLIDERHIGH, 0x00501234, PAUSE_RIGHT, 0, 0x00551234},
        {PAUSE_SLIDERHIGH, 0x00501234, PAUSE_SELECT, 0, int32_t(0xFFD81234u)},
        {PAUSE_SLIDERLOW, 0x1234FFF6, PAUSE_RIGHT, 0, 0x1234FFFB},   // -10 up to -5
        {PAUSE_SLIDERLOW, 0x12340000, PAUSE_ALTERNATE, 0, 0x12340064},
    };
    for (const Case &c : cases) {
        int32_t value = c.start;
        PAUSE_Slider slider = {-40, 100, 5, 20, 0, c.flags, &value};
        PAUSE_MenuItem item = {"slider", PAUSE_ITEMSLIDER, &slider, nullptr};
        PAUSE_MenuPage page = {1, 0, 1, nullptr, nullptr, nullptr, nullptr, nullptr, &item};
        PAUSE_PushPage(&page);
        const int cues = AUDIO_journal.count;
        PAUSE_Navigate(c.pressed, c.held | c.pressed);
        EXPECT_EQ(value, c.word) << std::hex << c.start << " " << c.pressed;
        EXPECT_TRUE(cuedSince(103, cues));
        PAUSE_ClearPages();
    }
    int32_t odd = 0;
    PAUSE_Slider negative = {-7, 0, 1, 1, 0, 0, &odd};
    PAUSE_SliderToMiddle(&negative);
    EXPECT_EQ(odd, -3); // rounded toward zero
}

TEST_F(PauseTest, SliderFormats) {
    const struct {
        uint16_t format;
        int32_t value;
        const char *text;
    } cases[] = {
        {1, 0x10000, " 1.00000"},   {1, 0x8000, " 0.50000"},   {1, 0x2000, " 0.12500"},
        {1, -0x18000, "-1.50000"},  {1, 0xFFFF, " 0.99998"},   {1, 1, " 0.00002"},
        {2, 0x28, " 2.50"},         {2, 0x0F, " 0.94"},        {2, -0x11, "-1.06"},
        {3, 0x8000, " 50.00000%"},  {3, 0x10000, " 100.00000%"}, {0, -42, "   -42"},
        {7, 123456, "123456"},
    };
    for (const auto &c : cases) {
        int32_t v = c.value;
        PAUSE_Slider s = {-0x7FFFFFFF, 0x7FFFFFFF, 1, 1, c.format, 0, &v};
        char out[32];
        PAUSE_FormatSlider(&s, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.format << " " << c.value;
    }
}

TEST_F(PauseTest, PointerHighlightsRowsAndClicksOutsideGoBackOrStart) {
    TestPage t({PAUSE_ITEMACTION, PAUSE_ITEMTEXT, PAUSE_ITEMACTION, PAUSE_ITEMACTION});
    PAUSE_OpenMenu(0);
    PAUSE_PushPage(&t.page);
    tick(0);
    const PAUSE_Box box = PAUSE_GetMenuBox();
    const int r = PAUSE_RowHeight();
    ASSERT_GT(box.height, 0);
    // Over the text line nothing changes; over the third row the item becomes current.
    updatemouse(box.x + 10, box.y + r + r / 2, 0, 0);
    tick(0);
    EXPECT_EQ(t.page.currentItem, 0);
    const int cues = AUDIO_journal.count;
    updatemouse(box.x + 10, box.y + 2 * r + r / 2, 0, 0);
    tick(0);
    EXPECT_EQ(t.page.currentItem, 2);
    EXPECT_TRUE(cuedSince(103, cues));
    // A left click (on release) chooses it.
    updatemouse(box.x + 10, box.y + 2 * r + r / 2, 1, 1);
    tick(0);
    updatemouse(box.x + 10, box.y + 2 * r + r / 2, 0, 1);
    tick(0);
    EXPECT_EQ(chosen, 1);
    // Outside: a left click goes back a page, a right click resumes the game.
    updatemouse(box.x - 5, box.y, 1, 1);
    tick(0);
    updatemouse(box.x - 5, box.y, 0, 1);
    tick(0);
    EXPECT_EQ(PAUSE_CurrentPage(), &PAUSE_mainPage);
    updatemouse(box.x - 5, box.y, 2, 1);
    tick(0);
    updatemouse(box.x - 5, box.y, 0, 1);
    tick(0);
    EXPECT_EQ(PAUSE_IsMenuOpen(), 0);
}

// A pointer resting over an item (it was there before the page opened, or the keys moved the
// highlight away from it) and clicked without moving: the click acts on the item under it, on
// every page that highlights an item; over a text line it does nothing.
TEST_F(PauseTest, AClickWithoutAMoveActsOnTheItemUnderThePointer) {
    TestPage t({PAUSE_ITEMACTION, PAUSE_ITEMACTION, PAUSE_ITEMTEXT, PAUSE_ITEMACTION});
    static int exits = 0;
    PAUSE_exitProgram = [] { exits++; };
    struct Case {
        const char *what;
        PAUSE_MenuPage *page;
        int pointed;           // the item the pointer rests over
        int highlighted;       // the item the keys then highlight
        int button;            // 1 left, 2 right
        int current;           // the page's current item after the click
        const void *pageAfter; // the page shown after it
        int chosen;            // the test page's actions run
    };
    const Case cases[] = {
        {"an action", &t.page, 3, 0, 1, 3, &t.page, 1},
        {"a right click", &t.page, 1, 3, 2, 1, &t.page, 1},
        {"over a text line: nothing", &t.page, 2, 0, 1, 0, &t.page, 0},
        {"main page: Options, not the highlighted first item", &PAUSE_mainPage, 6, 0, 1, 6,
         &PAUSE_optionsPage, 0},
        {"exit page: No under the pointer, Yes highlighted", &PAUSE_exitPage, 2, 3, 1, 2,
         &PAUSE_mainPage, 0},
    };
    for (const Case &c : cases)
    for (const bool quick : {false, true}) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(quick ? "pressed and released between two ticks" : "held across a tick");
        chosen = exits = 0;
        PAUSE_ClearPages();
        PAUSE_InitMenu();
        PAUSE_OpenMenu(0);
        if (c.page != &PAUSE_mainPage) {
            PAUSE_PushPage(c.page);
            PAUSE_menu.firstFrame = 1;
        }
        tick(0);
        ASSERT_EQ(PAUSE_GetCurrentPage(), c.page);
        PAUSE_MenuPage &page = *c.page;
        ASSERT_FALSE(page.items[c.pointed].kind & PAUSE_ITEMHIDDEN);
        const PAUSE_Box box = PAUSE_GetMenuBox();
        int row = 0;
        for (int i = 0; i < c.pointed; i++) row += page.items[i].kind & PAUSE_ITEMHIDDEN ? 0 : 1;
        const int x = box.x + 10, y = box.y + row * PAUSE_RowHeight() + PAUSE_RowHeight() / 2;
        // The pointer comes to rest over the item; then the keys move the highlight.
        updatemouse(x, y, 0, 0);
        tick(0);
        tick(0);
        page.currentItem = int8_t(c.highlighted);
        tick(0);
        updatemouse(x, y, c.button, 1);
        if (!quick) tick(0);
        updatemouse(x, y, 0, 1);
        tick(0);
        EXPECT_EQ(page.currentItem, c.current);
        EXPECT_EQ(PAUSE_GetCurrentPage(), c.pageAfter);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(exits, 0);
    }
    PAUSE_exitProgram = [] {};
}

// Every click acts once, however short, where it was pressed: held across ticks, or pressed
// and released between two ticks (a quick click the held state never shows), with the
// pointer left where it was pressed or moved on before the next tick. A press still held
// does nothing until it is released.
TEST_F(PauseTest, EveryClickActsOnceWhereItWasPressed) {
    TestPage t({PAUSE_ITEMACTION, PAUSE_ITEMTEXT, PAUSE_ITEMACTION, PAUSE_ITEMSLIDER});
    int32_t value = 50;
    PAUSE_Slider slider = {0, 100, 5, 20, 0, 0, &value};
    t.items[3].data = &slider;
    enum { OUTSIDE = -1, STAY = -2 };
    struct Case {
        const char *what;
        int pressedAt;  // the row pressed, OUTSIDE the menu's box
        int releasedAt; // where the pointer is at the next tick: a row, OUTSIDE or STAY
        int button;     // 1 left, 2 right
        int chosen;     // the test page's actions run
        int value;      // the slider's value after
        const void *pageAfter; // the page shown after
    };
    const Case cases[] = {
        {"left on an action", 2, STAY, 1, 1, 50, &t.page},
        {"right on an action", 0, STAY, 2, 1, 50, &t.page},
        {"left on a slider: down a step", 3, STAY, 1, 0, 45, &t.page},
        {"right on a slider: up a step", 3, STAY, 2, 0, 55, &t.page},
        {"on a text line: nothing", 1, STAY, 1, 0, 50, &t.page},
        {"left outside: back", OUTSIDE, STAY, 1, 0, 50, &PAUSE_mainPage},
        {"right outside: start, back to the pause page", OUTSIDE, STAY, 2, 0, 50, &PAUSE_mainPage},
        {"pressed on an action, the pointer then outside", 2, OUTSIDE, 1, 1, 50, &t.page},
        {"pressed on a slider, the pointer then on an action", 3, 0, 2, 0, 55, &t.page},
        {"pressed outside, the pointer then on an action", OUTSIDE, 2, 1, 0, 50, &PAUSE_mainPage},
    };
    for (const Case &c : cases)
    for (const bool quick : {false, true}) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(quick ? "pressed and released between two ticks" : "held across ticks");
        chosen = 0;
        value = 50;
        PAUSE_ClearPages();
        PAUSE_InitMenu();
        PAUSE_OpenMenu(0);
        PAUSE_PushPage(&t.page);
        PAUSE_menu.firstFrame = 1;
        tick(0);
        ASSERT_EQ(PAUSE_GetCurrentPage(), &t.page);
        const PAUSE_Box box = PAUSE_GetMenuBox();
        const int r = PAUSE_RowHeight();
        ASSERT_GT(r, 0);
        const auto at = [&](int row, int *x, int *y) {
            *x = row == OUTSIDE ? box.x - 5 : box.x + 10;
            *y = row == OUTSIDE ? box.y + 2 : box.y + row * r + r / 2;
        };
        int px, py, qx, qy;
        at(c.pressedAt, &px, &py);
        at(c.releasedAt == STAY ? c.pressedAt : c.releasedAt, &qx, &qy);
        updatemouse(px, py, 0, 0);
        tick(0);
        updatemouse(px, py, c.button, 1);
        if (!quick) {
            tick(0);
            updatemouse(qx, qy, c.button, 0);
            tick(0);
            tick(0);
            EXPECT_EQ(chosen, 0) << "a held press does nothing";
            EXPECT_EQ(value, 50) << "a held press does nothing";
            EXPECT_EQ(PAUSE_GetCurrentPage(), &t.page) << "a held press does nothing";
        }
        updatemouse(qx, qy, 0, 1);
        for (int k = 0; k < 4; k++) tick(0);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(PAUSE_GetCurrentPage(), c.pageAfter);
    }
}

// Presses made before the game's menu started (in the front end) click nothing in it.
TEST_F(PauseTest, PressesBeforeTheMenuStartsClickNothing) {
    for (const int button : {1, 2}) {
        SCOPED_TRACE(button);
        PAUSE_ClearPages();
        updatemouse(5, 5, button, 1);
        updatemouse(5, 5, 0, 1);
        PAUSE_InitMenu();
        PAUSE_OpenMenu(0);
        tick(0);
        tick(0);
        EXPECT_EQ(PAUSE_GetCurrentPage(), &PAUSE_mainPage);
    }
}

// ---------------------------------------------------------------------------------------
// The pages

std::string shownMainItems() {
    std::string s;
    for (int i = 0; i < PAUSE_MAINITEMS; i++)
        if (!(PAUSE_mainPage.items[i].kind & PAUSE_ITEMHIDDEN)) s += std::to_string(i) + " ";
    return s;
}

TEST_F(PauseTest, MainItemsShownForEachKindOfGame) {
    static REPLAY_Buffer ring{};
    struct Case {
        const char *what;
        int frames, runphase, pitchkind, derby, tv;
        const char *shown;
    };
    // 0 Instant Replay, 1 Save Replay, 3 Select Controllers, 4 Fielding View, 5 Batting
    // View, 6 Options, 7 Render Options, 8 Roster, 9 Quit, 10 Exit to Desktop (Chat shows
    // only in link games).
    const Case cases[] = {
        {"between plays", 5, 4, 13, 0, 0, "0 1 3 4 5 6 7 8 9 10 "},
        {"between plays, nothing recorded", 0, 0, 13, 0, 0, "3 4 5 6 7 8 9 10 "},
        {"between plays, a pitch chosen", 5, 4, 2, 0, 0, "0 1 3 4 5 6 7 9 10 "},
        {"TV camera on", 5, 4, 13, 0, 1, "0 1 3 6 7 8 9 10 "},
        {"derby", 5, 4, 13, 1, 0, "0 1 5 6 7 9 10 "},
    };
    for (const Case &c : cases) {
        ring.frameCount = uint16_t(c.frames);
        REPLAY_current = &ring;
        GAME_state[GAME_RUNPHASE] = uint8_t(c.runphase);
        GAME_state[GAME_PITCHKIND] = uint8_t(c.pitchkind);
        GAME_state[GAME_DERBY] = uint8_t(c.derby);
        FE_settings.byte(FE_TVCAMERA) = uint8_t(c.tv);
        PAUSE_OpenMenu(0);
        EXPECT_EQ(shownMainItems(), c.shown) << c.what;
        PAUSE_CloseMenu();
    }
    // During a play: no Quit and no replay of a play that has not ended.
    GAME_state[GAME_DERBY] = 0;
    FE_settings.byte(FE_TVCAMERA) = 0;
    PAUSE_ShowPageItems();
    GAME_state[GAME_RUNPHASE] = 1;
    PAUSE_HideItemsForGame();
    EXPECT_EQ(shownMainItems(), "3 4 5 6 7 10 ") << "during a play";
}

TEST_F(PauseTest, MainPageActions) {
    // Quit, Yes: the game ends as quit and the menu closes without resuming the crowd.
    PAUSE_OpenMenu(0);
    PAUSE_mainPage.currentItem = PAUSE_MAINQUIT;
    tick(0);
    tick(PAUSE_SELECT);
    ASSERT_EQ(PAUSE_CurrentPage(), &PAUSE_quitPage);
    tick(0);
    EXPECT_EQ(PAUSE_quitPage.currentItem, 1) << "No first";
    tick(PAUSE_DOWN);
    const int cues = AUDIO_journal.count;
    tick(PAUSE_SELECT);
    EXPECT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_ABANDONED);
    EXPECT_EQ(PAUSE_IsMenuOpen(), 0);
    EXPECT_FALSE(cuedSince(101, cues)) << "a quit game does not resume";
    GAME_state[GAME_RUNSTATE] = GAME_RUN_RUNNING;

    // Exit to Desktop, No goes back; Yes leaves through the exit seam.
    PAUSE_OpenMenu(0);
    PAUSE_mainPage.currentItem = PAUSE_MAINEXIT;
    tick(0);
    tick(PAUSE_SELECT);
    ASSERT_EQ(PAUSE_CurrentPage(), &PAUSE_exitPage);
    tick(0);
    EXPECT_EQ(PAUSE_exitPage.currentItem, 2);
    tick(PAUSE_SELECT);
    EXPECT_EQ(PAUSE_CurrentPage(), &PAUSE_mainPage);
    const int exits = PAUSE_journal.exits;
    tick(0);
    tick(PAUSE_SELECT);
    tick(PAUSE_DOWN);
    tick(PAUSE_SELECT);
    EXPECT_EQ(PAUSE_journal.exits, exits + 1);
    PAUSE_CloseMenu();

    // Fielding View: the camera follows the highlight at once; back keeps it.
    CAMERA_SetSideView(1, 4);
    PAUSE_OpenMenu(0);
    PAUSE_mainPage.currentItem = PAUSE_MAINFIELDINGVIEW;
    tick(0);
    tick(PAUSE_SELECT);
    ASSERT_EQ(PAUSE_CurrentPage(), &PAUSE_fieldingViewPage);
    EXPECT_EQ(PAUSE_fieldingViewPage.currentItem, 0) << "Aerial Cam is view 4";
    tick(0);
    tick(PAUSE_DOWN);
    EXPECT_EQ(CAMERA_GetSideViewRaw(1), 3);
    EXPECT_EQ(FE_settings.byte(FE_VIEWSIDE1), 3);
    tick(PAUSE_BACK);
    EXPECT_EQ(PAUSE_CurrentPage(), &PAUSE_mainPage);
    EXPECT_EQ(CAMERA_GetSideViewRaw(1), 3);

    // Resume.
    tick(PAUSE_START);
    EXPECT_EQ(PAUSE_IsMenuOpen(), 0);
}

TEST_F(PauseTest, DifficultyChangesReachTheControlWord) {
    FE_settings.byte(FE_CONTROLPRESET) = 4;
    FE_settings.setword(FE_OPTIONSWORD, 0x2u << 6);
    HUD_overlayModeHelp = 0;
    PAUSE_OpenMenu(0);
    PAUSE_mainPage.currentItem = PAUSE_MAINOPTIONS;
    tick(0);
    tick(PAUSE_SELECT);
    ASSERT_EQ(PAUSE_CurrentPage(), &PAUSE_optionsPage);
    tick(0);
    tick(PAUSE_SELECT); // Difficulty Settings
    ASSERT_EQ(PAUSE_CurrentPage(), &PAUSE_difficultyPage);
    for (int i = 0; i < PAUSE_DIFFOVERLAY; i++) {
        tick(0);
        tick(PAUSE_DOWN);
    }
    tick(0);
    tick(PAUSE_RIGHT);
    tick(0);
    EXPECT_EQ((FE_settings.word(FE_OPTIONSWORD) >> 9) & 1, 1u);
    EXPECT_EQ((FE_settings.word(FE_OPTIONSWORD) >> 6) & 7, 2u) << "the speed kept";
    EXPECT_EQ(HUD_overlayModeHelp, 1);
    // Escape goes back a page at a time, and resumes the game from the pause page.
    for (const PAUSE_MenuPage *below : {&PAUSE_optionsPage, &PAUSE_mainPage}) {
        tick(PAUSE_START);
        EXPECT_EQ(PAUSE_CurrentPage(), below);
        tick(0);
    }
    tick(PAUSE_START);
    EXPECT_EQ(PAUSE_IsMenuOpen(), 0);
    EXPECT_EQ((FE_settings.word(FE_OPTIONSWORD) >> 9) & 1, 1u);
}

// Escape (start) on a page opened from the pause page, or from one of its pages, returns to
// the page it was opened from; the strip at the foot says so. On the pause page it resumes.
TEST_F(PauseTest, EscapeOnASubPageReturnsToThePageBelow) {
    struct Case {
        const char *what;
        PAUSE_MenuPage *page, *below;
    };
    const Case cases[] = {
        {"Render Options", &R3D_renderOptionsPage, &PAUSE_mainPage},
        {"Graphics Resolution", &PAUSE_resolutionPage, &R3D_renderOptionsPage},
        {"Check Resolutions", &PAUSE_checkResolutionsPage, &R3D_renderOptionsPage},
        {"Options", &PAUSE_optionsPage, &PAUSE_mainPage},
        {"Difficulty Settings", &PAUSE_difficultyPage, &PAUSE_optionsPage},
        {"Fielding View", &PAUSE_fieldingViewPage, &PAUSE_mainPage},
        {"Batting View", &PAUSE_battingViewPage, &PAUSE_mainPage},
        {"Chat", &PAUSE_chatPage, &PAUSE_mainPage},
        {"Quit", &PAUSE_quitPage, &PAUSE_mainPage},
        {"Exit to Desktop", &PAUSE_exitPage, &PAUSE_mainPage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PAUSE_ClearPages();
        PAUSE_InitMenu();
        PAUSE_OpenMenu(0);
        if (c.below != &PAUSE_mainPage) PAUSE_PushPage(c.below);
        PAUSE_PushPage(c.page);
        PAUSE_menu.firstFrame = 1;
        tick(0);
        ASSERT_EQ(PAUSE_CurrentPage(), c.page);
        const char *strip[PAUSE_STRIPTEXTS];
        const int n = PAUSE_HelpStrip(c.page->legend, strip, PAUSE_STRIPTEXTS);
        ASSERT_GE(n, 2);
        EXPECT_STREQ(strip[1], " - Back");
        tick(PAUSE_START);
        EXPECT_EQ(PAUSE_IsMenuOpen(), 1);
        EXPECT_EQ(PAUSE_CurrentPage(), c.below);
        EXPECT_EQ(PAUSE_menu.textEntry, 0);
    }
    // The pause page itself resumes the game.
    tick(0);
    while (PAUSE_CurrentPage() != &PAUSE_mainPage && PAUSE_IsMenuOpen()) {
        tick(PAUSE_START);
        tick(0);
    }
    const char *strip[PAUSE_STRIPTEXTS];
    ASSERT_GE(PAUSE_HelpStrip(PAUSE_mainPage.legend, strip, PAUSE_STRIPTEXTS), 2);
    EXPECT_STREQ(strip[1], " - Resume Game");
    tick(PAUSE_START);
    EXPECT_EQ(PAUSE_IsMenuOpen(), 0);
}

TEST_F(PauseTest, HeldGameKeepsItsClock) {
    GAME_tickClock.store(500);
    GAME_state[GAME_REPLAYVIEWER] = 1;
    for (int i = 0; i < 600; i++) GAME_TickGate();
    EXPECT_EQ(GAME_tickClock.load(), 500);
    GAME_state[GAME_REPLAYVIEWER] = 0;
    GAME_TickGate();
    EXPECT_EQ(GAME_tickClock.load(), 501);
}

} // namespace

namespace {

TEST_F(PauseTest, CameraHotKeysSelectViewsForThePhase) {
    CAMERA_ResetView();
    GAME_state[GAME_BATTINGSIDE] = 1; // slot 0 bats
    const struct {
        int mode, before, key, after, side;
    } cases[] = {
        {0, 0, 0x3B, 0, 1},  // F1: view 0 for the batting side
        {0, 0, 0x3D, 2, 1},  // F3: view 2
        {0, 0, 0x40, 5, 1},  // F6: the head cam while batting
        {1, 3, 0x40, 3, 0},  // but not for the fielding side
        {1, 3, 0x3C, 1, 0},  // F2 while fielding
    };
    for (const auto &c : cases) {
        CAMERA_state.mode = c.mode;
        CAMERA_SetSideView(c.side, c.before);
        keystate[c.key] = 1;
        tick(0);
        keystate[c.key] = 0;
        EXPECT_EQ(CAMERA_GetSideViewRaw(c.side), c.after) << c.mode << " " << c.key;
    }
    // Ctrl held: the function keys are someone else's.
    CAMERA_state.mode = 0;
    CAMERA_SetSideView(1, 0);
    keystate[0x1D] = keystate[0x3C] = 1;
    tick(0);
    keystate[0x1D] = keystate[0x3C] = 0;
    EXPECT_EQ(CAMERA_GetSideViewRaw(1), 0);
    // The camera key cycles 0..5 while batting; nothing while a blend runs.
    CONTROLLER_Slot &keyboard = CONTROLLER_slots[0];
    const int key = CONTROL_RecordConfig(&keyboard)[3];
    CAMERA_SetSideView(1, 5);
    keyboard.newButtons = uint16_t(key);
    PAUSE_CameraHotKeys();
    EXPECT_EQ(CAMERA_GetSideViewRaw(1), 0) << "wraps after the head cam";
    PAUSE_CameraHotKeys();
    EXPECT_EQ(CAMERA_GetSideViewRaw(1), 1);
    CAMERA_View v{};
    v.x = 1000;
    CAMERA_BlendTo(&v);
    ASSERT_NE(CAMERA_GetBlendClock(), -1);
    PAUSE_CameraHotKeys();
    EXPECT_EQ(CAMERA_GetSideViewRaw(1), 1);
    keyboard.newButtons = 0;
    CAMERA_ResetView();
}

TEST_F(PauseTest, ControllerMovedBackToItsOwnSideReleasesNobody) {
    GAME_actors[3].controller = 0;
    CONTROLLER_slots[0].actor = 3;
    PAUSE_OpenMenu(0);
    PAUSE_PushPage(&PAUSE_controllersPage);
    PAUSE_menu.firstFrame = 1;
    tick(0);
    tick(PAUSE_RIGHT); // side 1 to none
    tick(PAUSE_LEFT);  // and back to side 1
    EXPECT_EQ(CONTROLLER_slots[0].actor, 3);
    tick(PAUSE_START);
    EXPECT_EQ(PAUSE_IsMenuOpen(), 0);
    EXPECT_EQ(CONTROLLER_Side(0), 1);
    EXPECT_EQ(CONTROLLER_slots[0].actor, 3) << "no team was touched";
    CONTROLLER_slots[0].actor = GAME_NONE;
}

// A volume lowered in the menu is written with the sound screen's options, so that the next
// run (and its sound screen) starts with it; a visit that changes nothing writes nothing.
TEST_F(PauseTest, AVolumeChangedInTheMenuIsKeptForTheNextRun) {
    qvtest::TempDir dir;
    std::snprintf(INSTALL_paths.path[INSTALL_DATA], INSTALL_PATHSIZE, "%s", dir.path().c_str());
    const int32_t sfx = AUDIO_sfxVolume;
    PAUSE_OpenMenu(0);
    PAUSE_PushPage(&PAUSE_optionsPage);
    PAUSE_menu.firstFrame = 1;
    tick(0);
    tick(0);
    EXPECT_EQ(FESOUND_LoadOptions(), 0) << "nothing changed: nothing written";
    PAUSE_optionsPage.currentItem = PAUSE_OPTSFXVOLUME;
    tick(PAUSE_LEFT);
    tick(0);
    const int32_t lowered = AUDIO_sfxVolume;
    EXPECT_LT(lowered, sfx);
    AUDIO_sfxVolume = sfx; // the next run, before it reads its options
    EXPECT_EQ(FESOUND_LoadOptions(), 1);
    EXPECT_EQ(AUDIO_sfxVolume, lowered);
    AUDIO_sfxVolume = sfx;
    INSTALL_paths.path[INSTALL_DATA][0] = 0;
}

TEST_F(PauseTest, OtherMachinesOwnerLeavesTheLocalVolumesAndOptionsAlone) {
    PAUSE_OpenMenu(0);
    PAUSE_PushPage(&PAUSE_optionsPage);
    PAUSE_menu.firstFrame = 1;
    tick(0);
    const int32_t sfx = AUDIO_sfxVolume;
    PAUSE_optionsPage.currentItem = PAUSE_OPTSFXVOLUME;
    FE_linkOption = 1;
    GAME_linkGame = 1;
    CONTROLLER_linkRole = 1;
    PAUSE_menu.ownerController = 2; // the guest's controller
    ASSERT_EQ(PAUSE_IsOwnerLocal(), 0);
    for (int p : {PAUSE_LEFT, PAUSE_RIGHT, PAUSE_SELECT, PAUSE_ALTERNATE}) PAUSE_Navigate(p, 0);
    EXPECT_EQ(AUDIO_sfxVolume, sfx);
    PAUSE_optionsPage.currentItem = PAUSE_OPTRADARGUN;
    FE_settings.byte(FE_RADARBYTE) = 0;
    PAUSE_OptionsLoad(0);
    PAUSE_Navigate(PAUSE_RIGHT, 0);
    EXPECT_EQ(PAUSE_options.radarGun, 1);
    PAUSE_OptionsFrame(0);
    EXPECT_EQ(FE_settings.byte(FE_RADARBYTE), 0) << "the radar gun is each machine's own";
    FE_linkOption = 0;
    GAME_linkGame = 0;
    CONTROLLER_linkRole = -1;
    PAUSE_menu.ownerController = 0;
    PAUSE_Navigate(PAUSE_LEFT, 0);
    PAUSE_optionsPage.currentItem = PAUSE_OPTSFXVOLUME;
    PAUSE_Navigate(PAUSE_LEFT, 0);
    EXPECT_EQ(AUDIO_sfxVolume, std::max(0, sfx - 0x800));
    AUDIO_sfxVolume = sfx;
}

} // namespace
