// A person pitching from the keyboard, at each preset: the keys pressed as the window thread
// hands them over, the game run tick by tick through the displayed loop on the null back
// ends. The pitch box comes back with its buttons after every pitch called off, a chosen
// pitch's delivery comes set in its own time, the keys at the set do what the controls
// help's pitch-location lines say, a key kept down or a W pressed between pitches does
// what a person who did so would see, and a pitching change made while he chooses leaves
// the choice to him.
#include "gamefixture.h"

#include "atbat.h"
#include "control.h"
#include "hud.h"
#include "hudhelp.h"
#include "keyboard.h"
#include "matchsetup.h"
#include "pause.h"
#include "platclock.h"
#include "stats.h"
#include "strategy.h"

#include <functional>

using gametest::GameFixture;

namespace {

// PC set-1 scan codes of the keys the person uses.
constexpr uint8_t K_UP = 0x48, K_DOWN = 0x50, K_LEFT = 0x4B, K_RIGHT = 0x4D, K_ESCAPE = 0x01,
                  K_ENTER = 0x1C, K_NONE = 0;
uint8_t letterkey(char c) {
    switch (c) {
        case 'A': return 0x1E;
        case 'S': return 0x1F;
        case 'D': return 0x20;
        case 'W': return 0x11;
        default: return K_NONE;
    }
}

// The key of a keyboard controls line ("S+... - Strike"): its first letter.
uint8_t helpkey(const char *line) { return letterkey(line[0]); }

// The longest the game may keep the person waiting with a pitch chosen before the pitcher
// has come set (the delivery motion plays in about 30 ticks), and after a pitch called off
// before the box is back with the choice open (the set-up motion plays again first).
constexpr int SETWAIT = 90, CHOICEWAIT = 300;

class PitchChoice : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!useinstall()) GTEST_SKIP() << "no test install tree";
        clearkeystate();
    }
    void TearDown() override {
        clearkeystate();
        if (started) {
            if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING)
                GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
            GAME_TearDownGame();
        }
        GameFixture::TearDown();
    }

    // The home side (fielding first) on the keyboard under the preset, as the front end's
    // controller screen leaves it.
    void start(int preset) {
        gametest::seedgame(5, 1);
        FE_StartGame(0, 1, -1, 0, 9, -1, -1);
        CONTROL_SelectConfig(preset);
        for (int slot = 0; slot < 8; slot++) GAME_state[GAME_CONTROLLERSIDES + slot] = 2;
        GAME_state[GAME_CONTROLLERSIDES] = 0; // the home side
        CONTROLLER_SetMode(CONTROLLER_Record(0), 0);
        GAME_state[GAME_HEADLESS] = 0;
        GAME_SetUpGame(0);
        started = true;
    }

    // One game tick through the displayed loop.
    void tick() {
        for (int beats = 0; beats < 200 && GAME_ticksProduced.load() == GAME_ticksConsumed.load();
             beats++)
            plat_clockadvance(1);
        GAME_RunFrame();
    }
    // Runs the game until the condition holds, at most `limit` game ticks; the ticks run,
    // or -1.
    int until(const std::function<bool()> &holds, int limit) {
        const int32_t from = GAME_tickClock.load();
        while (!holds()) {
            if (GAME_state[GAME_RUNSTATE] != GAME_RUN_RUNNING || GAME_tickClock.load() - from >= limit)
                return -1;
            tick();
        }
        return GAME_tickClock.load() - from;
    }
    void keys(std::initializer_list<uint8_t> scans, bool down) {
        for (uint8_t k : scans)
            if (k != K_NONE) down ? keypressed(k) : keyreleased(k);
    }

    static GAME_Actor *pitcher() { return GAME_ActorAt(GAME_block.pitcher); }
    static uint32_t phase() { return pitcher() ? pitcher()->swingFlags : ~0u; }
    // The choice is open and the box offers it with the buttons of the person's keyboard
    // (drawn when the pitcher has a controller).
    static bool choosing() {
        const GAME_Actor *p = pitcher();
        return GAME_playState == 10 && HUD_IsShown(HUD_PITCHSELECT) && p && p->controller == 0 &&
               GAME_state[GAME_PITCHKIND] == ATBAT_NOPITCH && p->swingFlags == ATBAT_PHASE_CHOOSE;
    }

    // Chooses the box's first pitch with its key and waits for the pitcher to come set.
    void choose(int limit = CHOICEWAIT) {
        ASSERT_GE(until(choosing, limit), 0)
            << "the pitch box never offered the choice: play state " << int(GAME_playState)
            << ", box " << HUD_IsShown(HUD_PITCHSELECT) << ", phase " << phase() << ", pitch "
            << int(GAME_state[GAME_PITCHKIND]);
        int list[ATBAT_LISTLENGTH] = {};
        ASSERT_GT(ATBAT_ListPitchTypes(list), 0);
        const uint8_t first = letterkey(HUD_pitchLabels[0][0][0]);
        keys({first}, true);
        tick();
        keys({first}, false);
        EXPECT_EQ(GAME_state[GAME_PITCHKIND], list[0]);
        const int waited = until([] { return phase() == ATBAT_PHASE_SET; }, SETWAIT);
        EXPECT_GE(waited, 0) << "a chosen pitch still not set after " << SETWAIT
                             << " ticks (phase " << phase() << ", sequence "
                             << (pitcher() ? pitcher()->anim.sequence : -1) << ")";
    }

    // Throws the pitch of a pitcher come set into the zone's middle, with the help's strike key
    // (whatever the batter makes of it is then played out by the game).
    void strike() {
        char line[64];
        HUD_LocationLine(line, 0, 0);
        keys({helpkey(line)}, true);
        const int thrown = until([] { return GAME_playState != 10; }, 30);
        keys({helpkey(line)}, false);
        ASSERT_GE(thrown, 0) << "the pitch was not thrown";
    }
    void tapkey(uint8_t key) {
        keys({key}, true);
        tick();
        keys({key}, false);
        tick();
    }

    bool started = false;
};

// At the set: the help's ball key alone names no spot and calls the pitch off, and the choice
// comes back with its box; then the preset's pitch is thrown where its keys aim it.
TEST_F(PitchChoice, ACancelledPitchComesBackAndTheSetKeysAimAsTheHelpSays) {
    char line[64];
    HUD_LocationLine(line, 0, 0);
    const uint8_t strike = helpkey(line);
    HUD_LocationLine(line, 0, 1);
    const uint8_t ball = helpkey(line);
    ASSERT_NE(strike, K_NONE);
    ASSERT_NE(ball, K_NONE);
    const struct {
        int preset;
        uint8_t key, direction;
        int zone; // ATBAT_pitchZone: 0..7 an edge of the zone by compass, 8 its centre, 9.. a ball
    } cases[] = {
        {0, strike, K_RIGHT, 2},
        {1, ball, K_LEFT, 9 + 6},
        {2, strike, K_NONE, 8},
        {3, ball, K_UP, 9 + 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "preset " << c.preset);
        start(c.preset);
        for (int cancel = 0; cancel < 2; cancel++) {
            SCOPED_TRACE(testing::Message() << "cancel " << cancel);
            // The game's first pitch comes after the line-ups and the first batter's walk up.
            ASSERT_NO_FATAL_FAILURE(choose(cancel ? CHOICEWAIT : 4000));
            keys({ball}, true);
            const int off =
                until([] { return GAME_state[GAME_PITCHKIND] == ATBAT_NOPITCH; }, 30);
            keys({ball}, false);
            ASSERT_GE(off, 0) << "the pitch was not called off";
            EXPECT_EQ(GAME_playState, 10);
            // Back on the rubber the box is up again at once; the choice opens when his
            // set-up motion has played.
            tick();
            EXPECT_TRUE(HUD_IsShown(HUD_PITCHSELECT));
        }
        ASSERT_NO_FATAL_FAILURE(choose());
        keys({c.key, c.direction}, true);
        const int thrown = until([] { return GAME_playState != 10; }, 30);
        keys({c.key, c.direction}, false);
        ASSERT_GE(thrown, 0) << "the pitch was not thrown";
        EXPECT_EQ(phase(), ATBAT_PHASE_COMMITTED);
        EXPECT_EQ(ATBAT_pitchZone, c.zone);
        GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
        GAME_TearDownGame();
        started = false;
    }
}

// The key that chose the pitch, kept down through the delivery, throws it as the pitcher
// comes set, at the top of his speed range and over-thrown (the scatter that walks batter
// after batter); let go at once, the next tap at the set throws it at the slow end.
TEST_F(PitchChoice, TheChoosingKeyHeldThroughTheDeliveryThrowsAtTheSetOverthrown) {
    char line[64];
    HUD_LocationLine(line, 0, 0);
    const uint8_t strike = helpkey(line);
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "tapped");
        start(0);
        ASSERT_GE(until(choosing, 4000), 0);
        keys({strike}, true);
        if (!held) {
            tick();
            keys({strike}, false);
            ASSERT_GE(until([] { return phase() == ATBAT_PHASE_SET; }, SETWAIT), 0);
            EXPECT_EQ(GAME_playState, 10) << "a tap that chose the pitch threw it too";
            tapkey(strike);
        }
        ASSERT_GE(until([] { return GAME_state[GAME_BALLISPITCH] != 0; }, SETWAIT + 60), 0)
            << "the pitch did not go";
        keys({strike}, false);
        int slow = 0, fast = 0;
        ATBAT_PitchSpeedRange(&slow, &fast);
        ASSERT_LT(slow, fast);
        EXPECT_EQ(ATBAT_pitchMph, held ? fast : slow);
        GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
        GAME_TearDownGame();
        started = false;
    }
}

// W hands the keyboard to the fielder nearest the ball: on the mound, with the pitcher holding
// it, that is the pitcher himself; with the ball in play it is a fielder, and the mound comes
// back to the keyboard with the ball for the next pitch.
TEST_F(PitchChoice, WNeverCostsTheKeyboardTheMound) {
    const uint8_t w = letterkey('W');
    start(0);
    ASSERT_GE(until(choosing, 4000), 0);
    tapkey(w);
    EXPECT_TRUE(choosing()) << "W at the choice moved the keyboard to actor "
                            << int(CONTROLLER_slots[0].actor);
    ASSERT_NO_FATAL_FAILURE(choose());
    tapkey(w);
    EXPECT_EQ(CONTROLLER_slots[0].actor, GAME_block.pitcher) << "W at the set";
    EXPECT_EQ(phase(), ATBAT_PHASE_SET);
    // The pitch thrown from there, then strikes until a batter puts the ball in play, and a
    // fielder taken for it.
    ASSERT_NO_FATAL_FAILURE(strike());
    auto inplay = [] { return GAME_playState == 16 || GAME_playState == 17; };
    for (int pitch = 0; pitch < 40 && !inplay(); pitch++) {
        until([&] { return inplay() || GAME_playState == 10; }, 3000);
        if (inplay()) break;
        ASSERT_NO_FATAL_FAILURE(choose(4000));
        ASSERT_NO_FATAL_FAILURE(strike());
        until([&] { return inplay() || GAME_playState == 10; }, 300);
    }
    ASSERT_TRUE(inplay()) << "no ball in play in 40 pitches";
    tapkey(w);
    EXPECT_NE(CONTROLLER_slots[0].actor, GAME_block.pitcher) << "W took no fielder";
    ASSERT_NO_FATAL_FAILURE(choose(6000)) << "the keyboard did not get the mound back";
}

// A pitching change while the person chooses his pitch: made on the pause page's roster, his
// new pitcher has chosen nothing and the box offers the choice again; made by the side at bat
// for its own pitcher (a pitcher batting for him), it leaves the person's choice alone.
TEST_F(PitchChoice, APitchingChangeAtTheChoiceLeavesThePersonToChooseHisPitch) {
    constexpr int HOME = 0, VISITORS = 1, MOUND = 1;
    auto mound = [](int side) { return int(GAME_actors[side * 10 + MOUND].teamBits & GAME_TB_SLOT); };
    auto freshpitcher = [](int side) {
        for (int slot = 0; slot < ROSTER_RosterCount(side); slot++)
            if (PLAYERDB_GetAttribute(&ROSTER_gamePlayers[side][slot], 9) == 1 && !STATS_HasAppeared(side, slot))
                return slot;
        return -1;
    };
    start(0);
    ASSERT_GE(until(choosing, 4000), 0);
    const int starter = mound(HOME);
    // Esc, Up three times wraps to Roster, Enter; Down to the pitcher's row, S for the
    // bullpen, S on its first pitcher; Esc resumes.
    const uint8_t s = letterkey('S');
    for (const uint8_t key : {K_ESCAPE, K_UP, K_UP, K_UP, K_ENTER, K_DOWN, s, s, K_ESCAPE}) tapkey(key);
    ASSERT_FALSE(PAUSE_IsMenuOpen());
    ASSERT_NE(mound(HOME), starter) << "no pitching change made";
    EXPECT_EQ(GAME_state[GAME_PITCHKIND], ATBAT_NOPITCH) << "a pitch chosen for the person";
    ASSERT_NO_FATAL_FAILURE(choose());
    GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();
    started = false;

    start(0);
    ASSERT_GE(until(choosing, 4000), 0);
    const int batting = freshpitcher(VISITORS);
    ASSERT_GE(batting, 0);
    MANAGE_MovePlayerWithNotice(VISITORS, MOUND, batting);
    ASSERT_EQ(mound(VISITORS), batting);
    EXPECT_TRUE(choosing()) << "the side at bat's change chose pitch " << int(GAME_state[GAME_PITCHKIND]);
}

} // namespace
