// A person pitching from the keyboard, at each preset: the keys pressed as the window thread
// hands them over, the game run tick by tick through the displayed loop on the null back
// ends. The pitch box comes back with its buttons after every pitch called off, a chosen
// pitch's delivery comes set in its own time, and the keys at the set do what the controls
// help's pitch-location lines say.
#include "gamefixture.h"

#include "atbat.h"
#include "control.h"
#include "hud.h"
#include "hudhelp.h"
#include "keyboard.h"
#include "platclock.h"

#include <functional>

using gametest::GameFixture;

namespace {

// PC set-1 scan codes of the keys the person uses.
constexpr uint8_t K_UP = 0x48, K_LEFT = 0x4B, K_RIGHT = 0x4D, K_NONE = 0;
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

} // namespace
