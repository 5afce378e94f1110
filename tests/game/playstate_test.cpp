// The rules of the end of a game, the plate-crossing cell of a pitch and the zone of a ball
// dropping in front of the plate, on prepared game states.
#include "ball.h"
#include "batter.h"
#include "fielddraw.h"
#include "gameblock.h"
#include "playstate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Situation {
    int inning, batting, outs, home, visitors, limit, over;
};

TEST(PlayState, GameOverFollowsTheRules) {
    const Situation cases[] = {
        {5, 1, 3, 4, 0, 255, 0},  // early innings never end the game
        {9, 1, 3, 3, 1, 255, 1},  // the home side leads after the top of the ninth
        {9, 1, 3, 1, 3, 255, 0},  // the visitors lead: the home half is played
        {9, 1, 2, 3, 1, 255, 0},  // the top half is not over yet
        {9, 0, 0, 4, 3, 255, 1},  // the walk-off run ends it at once
        {9, 0, 3, 2, 2, 255, 0},  // a tie goes on into extra innings
        {9, 0, 3, 2, 2, 9, 1},    // unless the tie limit is reached
        {10, 0, 3, 2, 5, 255, 1}, // the visitors win in extra innings
        {12, 0, 1, 2, 2, 255, 0}, // a tied home half with outs to go
    };
    for (const Situation &c : cases) {
        GAME_state[GAME_INNING] = uint8_t(c.inning);
        GAME_state[GAME_REGULATION] = 9;
        GAME_state[GAME_TIEDLIMIT] = uint8_t(c.limit);
        GAME_state[GAME_BATTINGSIDE] = uint8_t(c.batting);
        GAME_state[GAME_OUTS] = uint8_t(c.outs);
        GAME_score[0] = uint8_t(c.home);
        GAME_score[4] = uint8_t(c.visitors);
        EXPECT_EQ(GAME_IsGameOver(), c.over)
            << "inning " << c.inning << " side " << c.batting << " outs " << c.outs;
    }
    GAME_score[0] = GAME_score[4] = 3;
    EXPECT_EQ(GAME_WinningSide(), 1); // a tie answers 1
    GAME_score[0] = 4;
    EXPECT_EQ(GAME_WinningSide(), 0);
}

TEST(PlayState, PitchLocationCell) {
    GAME_state[GAME_ZONE + 1] = 69;            // top
    GAME_state[GAME_ZONE + 2] = 32;            // bottom
    GAME_state[GAME_ZONE + 3] = uint8_t(-16);  // left
    GAME_state[GAME_ZONE + 4] = 16;            // right
    const struct {
        int32_t x, y, z;
        int cell;
    } cases[] = {
        {-12, 32, -11, 0},      // on the bottom left corner
        {100, 200, 100, 255},   // far outside: the last column and row
        {0, 50, 0, 8 * 16 + 7}, // the middle
    };
    for (const auto &c : cases) {
        BALL_state.plateCrossing[0] = c.x;
        BALL_state.plateCrossing[1] = c.y;
        BALL_state.plateCrossing[2] = c.z;
        EXPECT_EQ(GAME_PitchLocationCell(), c.cell) << c.x << "," << c.y << "," << c.z;
    }
    GAME_state[GAME_ZONE + 4] = uint8_t(-16); // an empty range across: column 0
    BALL_state.plateCrossing[0] = BALL_state.plateCrossing[2] = 100;
    EXPECT_EQ(GAME_PitchLocationCell() >> 4, 0);
}

TEST(PlayState, BallDroppingInFrontOfThePlate) {
    GAME_state[GAME_HITKIND] = BATTER_FLY;
    EXPECT_EQ(GAME_BattedBallZone(-100, 200, 0), 9);
    EXPECT_EQ(GAME_BattedBallZone(-3000, 3000, 1), 9); // the cached zone
}

// The zones of balls in play around a park whose wall runs straight across the field,
// 6000 units out along each foul line and on into foul ground.
TEST(PlayState, BattedBallZones) {
    const FIELDDRAW_Outline kept = FIELDDRAW_wallOutline;
    FIELDDRAW_wallOutline = {};
    FIELDDRAW_wallOutline.count = 1;
    FIELDDRAW_wallOutline.point[0] = {1000, 7000, 200, 0};
    FIELDDRAW_wallOutline.point[1] = {-7000, -1000, 200, 0};
    const struct {
        const char *what;
        int kind;
        int32_t x, z;
        int zone;
    } cases[] = {
        {"a fly dropping in front of the plate", BATTER_FLY, -100, 200, 9},
        {"a grounder in front of the plate", BATTER_GROUNDER, -200, 200, 9},
        {"deep centre", BATTER_FLY, -2000, 2000, 0},
        {"deep towards the z line", BATTER_FLY, -488, 2452, 1},
        {"deep towards the x line", BATTER_FLY, -2445, 520, 2},
        {"along the z line", BATTER_LINER, -30, 2500, 7},
        {"short of the wall but over it 160 on", BATTER_FLY, -2950, 2950, 10},
        {"short centre", BATTER_FLY, -400, 400, 8},
        {"straight up the middle", BATTER_GROUNDER, -1061, 1061, 8},
        {"short, 56 off the middle", BATTER_LINER, -299, 633, 8},
        {"farther, 56 off the middle", BATTER_LINER, -427, 904, 4},
        {"between the z line and the middle", BATTER_GROUNDER, -383, 1450, 3},
        {"just short of the middle on the z side", BATTER_GROUNDER, -879, 1215, 4},
        {"just past the middle on the x side", BATTER_GROUNDER, -1258, 817, 6},
        {"between the middle and the x line", BATTER_GROUNDER, -1467, 312, 5},
        {"foul beside the z line", BATTER_FLY, 500, 2500, -3},
        {"foul over the wall", BATTER_FLY, 800, 7000, -4},
        {"foul on the far side of the z line", BATTER_FLY, 2000, 1150, -1},
        {"foul on the far side of the x line", BATTER_FLY, -1150, -2000, -2},
        {"foul beside the x line", BATTER_FLY, -2500, -500, -3},
    };
    for (const auto &c : cases) {
        GAME_state[GAME_HITKIND] = uint8_t(c.kind);
        EXPECT_EQ(GAME_BattedBallZone(c.x, c.z, 0), c.zone) << c.what;
        EXPECT_EQ(GAME_BattedBallZone(0, 0, 1), c.zone) << c.what << " (cached)";
    }
    FIELDDRAW_wallOutline = kept;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The record of a play (state 27) on prepared plays: the batter's line, the line of the
// batters the pitcher faced, the log records and whether the at bat is over.

#include "atbat.h"
#include "audio.h"
#include "eventlog.h"
#include "pbp.h"
#include "playstate_int.h"
#include "runfixture.h"
#include "stats.h"

#include "../commentary/blankbooth.h"
#include "phrases.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

using runtest::RunField;

class RecordPlay : public RunField {};

// The figures of the table, read from the batter's line (side 1, slot 0) and from the line
// of the batters his pitcher (side 0, slot 1) faced.
constexpr int FIGURES[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 17};
std::map<int, int> battedfigures() {
    std::map<int, int> m;
    for (int id : FIGURES) m[id] = STATS_GetPlayerStat(1, 0, STATS_THISGAME, id, 0);
    return m;
}
std::map<int, int> facedfigures() {
    std::map<int, int> m;
    for (int id : FIGURES)
        m[id] = STATS_GetPlayerStat(0, 1, STATS_THISGAME, id, STATS_FIRSTOPPONENTS);
    return m;
}

struct Play {
    const char *what;
    // the pitch: foul, strike, strike three, ball, hit batter; count before the record
    int foul, strike, three, ball, hit, balls, strikes;
    // a ball in play: its kind (0 none), a bunt, the batter out and his base, force-out,
    // error, caught in the air, a runner reached a base; outs made and runners scored
    int kind, bunt, out, base, force, error, caught, advanced, playouts, scored;
    // expected: the log records, the figures both lines gain, the at bat over, a hit
    std::vector<int> log;
    std::vector<int> figures;
    int over, counted;
};

TEST_F(RecordPlay, EveryRowOfTheResultTable) {
    const Play plays[] = {
        {"a foul", 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {130}, {}, 0, 0},
        {"a foul bunt strikeout", 1, 0, 0, 0, 0, 0, 3, BATTER_BUNTED, 1, 1, 0, 0, 0, 0, 0, 1, 0,
         {130, 10}, {1, 17}, 1, 0},
        {"strike three", 0, 0, 1, 0, 0, 0, 3, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, {9}, {1, 17}, 1, 0},
        {"strike three bunting", 0, 0, 1, 0, 0, 0, 3, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, {10}, {1, 17},
         1, 0},
        {"a strike", 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {129}, {}, 0, 0},
        {"ball three", 0, 0, 0, 1, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {128}, {}, 0, 0},
        {"four straight balls", 0, 0, 0, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {128, 5},
         {6, 7}, 1, 0},
        {"a walk after a strike", 0, 0, 0, 1, 0, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {128, 5},
         {6}, 1, 0},
        {"hit by the pitch", 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {6}, {8}, 1, 0},
        {"a single", 0, 0, 0, 0, 0, 0, 1, BATTER_GROUNDER, 0, 0, 1, 0, 0, 0, 0, 0, 0, {1},
         {1, 2}, 1, 1},
        {"a double", 0, 0, 0, 0, 0, 0, 1, BATTER_LINER, 0, 0, 2, 0, 0, 0, 0, 0, 0, {2}, {1, 3},
         1, 1},
        {"a triple", 0, 0, 0, 0, 0, 0, 1, BATTER_FLY, 0, 0, 3, 0, 0, 0, 0, 0, 0, {3}, {1, 4}, 1,
         1},
        {"a home run", 0, 0, 0, 0, 0, 0, 1, BATTER_FLY, 0, 0, 4, 0, 0, 0, 0, 0, 0, {4}, {1, 5},
         1, 1},
        {"safe on a force-out, with an error", 0, 0, 0, 0, 0, 0, 1, BATTER_GROUNDER, 0, 0, 1, 1,
         1, 0, 0, 1, 0, {8}, {1}, 1, 0},
        {"safe on an error", 0, 0, 0, 0, 0, 0, 1, BATTER_GROUNDER, 0, 0, 1, 0, 1, 0, 0, 0, 0,
         {7}, {1}, 1, 0},
        {"a sacrifice fly", 0, 0, 0, 0, 0, 0, 1, BATTER_FLY, 0, 1, 0, 0, 0, 1, 1, 1, 1, {11},
         {10, 11}, 1, 0},
        {"caught, nobody moved", 0, 0, 0, 0, 0, 0, 1, BATTER_LINER, 0, 1, 0, 0, 0, 1, 0, 1, 0,
         {14}, {1}, 1, 0},
        {"a bunt out on a force with a runner moved", 0, 0, 0, 0, 0, 0, 1, BATTER_BUNTED, 1, 1,
         0, 1, 0, 0, 1, 1, 0, {13}, {9}, 1, 0},
        {"out stretching a single", 0, 0, 0, 0, 0, 0, 1, BATTER_LINER, 0, 1, 1, 0, 0, 0, 0, 1, 0,
         {1}, {1, 2}, 1, 1},
        {"a ground out", 0, 0, 0, 0, 0, 0, 1, BATTER_GROUNDER, 0, 1, 0, 0, 0, 0, 0, 1, 0, {13},
         {1}, 1, 0},
        {"a pop-up out", 0, 0, 0, 0, 0, 0, 1, BATTER_POPUP, 0, 1, 0, 0, 0, 0, 0, 1, 0, {11}, {1},
         1, 0},
        {"a sacrifice bunt", 0, 0, 0, 0, 0, 0, 1, BATTER_BUNTED, 1, 1, 0, 0, 0, 0, 1, 1, 0,
         {13}, {9}, 1, 0},
        {"a double play with a run in", 0, 0, 0, 0, 0, 0, 1, BATTER_GROUNDER, 0, 1, 0, 0, 0, 0,
         1, 2, 1, {13}, {1}, 1, 0},
        {"a one-out play with two runs in", 0, 0, 0, 0, 0, 0, 1, BATTER_GROUNDER, 0, 1, 0, 0, 0,
         0, 1, 1, 2, {13}, {1, 11, 11}, 1, 0},
    };
    for (const Play &p : plays) {
        SetUp();
        setbases(0);
        GAME_Actor *b = batter();
        GAME_state[212] = uint8_t(p.foul);
        GAME_state[209] = uint8_t(p.strike);
        GAME_state[GAME_STRIKETHREE] = uint8_t(p.three);
        GAME_state[210] = uint8_t(p.ball);
        GAME_state[BATTER_WASHIT] = uint8_t(p.hit);
        GAME_state[GAME_BALLS] = uint8_t(p.balls);
        GAME_state[GAME_STRIKES] = uint8_t(p.strikes);
        GAME_state[GAME_HITKIND] = uint8_t(p.kind);
        GAME_state[BATTER_KINDBYTE] = uint8_t(p.bunt ? BATTER_BUNT : BATTER_CONTACT);
        if (p.out) b->playFlags |= RUNNER_PF_OUT;
        b->base = uint8_t(p.base);
        b->targetBase = uint8_t(p.base);
        GAME_state[202] = uint8_t(p.force);
        GAME_state[277] = uint8_t(p.error);
        GAME_state[280] = 6; // the shortstop, charged with the error
        GAME_state[203] = uint8_t(p.caught);
        GAME_state[276] = uint8_t(p.advanced);
        GAME_state[263] = uint8_t(p.playouts);
        GAME_state[264] = uint8_t(p.scored);
        const auto batted = battedfigures(), faced = facedfigures();
        const int hits = GAME_score[5], errors = GAME_score[2], homers = GAME_score[7];
        const int fieldererrors = STATS_GetPlayerStat(0, 6, STATS_THISGAME, 24, 0);
        const int from = GAME_block.eventLog.length;

        GAME_StateRecordPlay();

        std::vector<int> log;
        for (int at = from; at < GAME_block.eventLog.length; at++)
            log.push_back(GAME_block.eventLog.bytes[at]);
        EXPECT_EQ(log, p.log) << p.what;
        std::map<int, int> gained;
        for (int id : p.figures) gained[id]++;
        const auto nowbatted = battedfigures(), nowfaced = facedfigures();
        for (int id : FIGURES) {
            EXPECT_EQ(nowbatted.at(id) - batted.at(id), gained[id]) << p.what << ": stat " << id;
            // The pitcher's opponents' line gets what the batter's gets, runs batted in aside;
            // a called third strike was charged to the pitcher at the call.
            const int charged = gained[id] - (id == 17 && p.three ? 1 : 0);
            if (id != 11) {
                EXPECT_EQ(nowfaced.at(id) - faced.at(id), charged) << p.what << ": faced " << id;
            }
        }
        EXPECT_EQ(GAME_state[252], p.over) << p.what;
        EXPECT_EQ(GAME_score[5] - hits, p.counted) << p.what;
        EXPECT_EQ(GAME_state[GAME_HITSALLOWED], p.counted) << p.what;
        EXPECT_EQ(GAME_score[7] - homers, p.base == 4 && !p.out ? 1 : 0) << p.what;
        const int charged = p.error && p.base != 0 ? 1 : 0;
        EXPECT_EQ(GAME_score[2] - errors, charged) << p.what;
        EXPECT_EQ(STATS_GetPlayerStat(0, 6, STATS_THISGAME, 24, 0) - fieldererrors, charged)
            << p.what;
    }
}

// A strikeout is charged to the pitcher at the call; the record adds no second one.
TEST_F(RecordPlay, TheCalledThirdStrikeChargesThePitcherOnce) {
    setbases(0);
    GAME_state[GAME_STRIKES] = 2;
    GAME_state[GAME_PITCHKIND] = 0;
    const auto faced = facedfigures();
    GAME_StateStrike();
    GAME_StateRecordPlay();
    EXPECT_EQ(facedfigures().at(17) - faced.at(17), 1);
    EXPECT_EQ(battedfigures().at(17), 1);
}

// Runners awarded a base when the ball went dead walk on to it, even when the game is put
// aside after the awards were made and another play is run before it is taken up again (a
// saved game resumed, a link game's snapshot).
TEST_F(RecordPlay, AwardedBasesLiveInTheGameBlock) {
    setbases(1);
    RUNNER_Advance(runner(1), 1, 2, 0); // running for second: awarded third
    RUNNER_Advance(batter(), 0, 1, 0);  // running for first: awarded second
    GAME_state[201] = 1;
    GAME_playState = 21;
    GAME_StateAdvance();
    const auto kept = std::make_unique<GAME_Block>(GAME_block);
    // Another ball dead on its first flight, with nobody running.
    SetUp();
    setbases(0);
    GAME_state[201] = 1;
    GAME_playState = 21;
    GAME_StateAdvance();
    EXPECT_EQ(GAME_playState, 25);
    // The first play taken up again.
    GAME_block = *kept;
    for (int t = 0; t < 3000 && GAME_playState == 21; t++) {
        GAME_StateAdvance();
        ticks(1);
    }
    EXPECT_EQ(GAME_playState, 25);
    EXPECT_EQ(GAME_actors[11].base, 3);
    EXPECT_EQ(batter()->base, 2);
}

// The opening (state 0): how many ticks it lasts, and how many sentences the booth gives
// (the full opening, then the short one after a skip).
TEST_F(RecordPlay, TheOpeningEndsOnItsOwnOrWhenSkipped) {
    const struct {
        const char *what;
        int derby, demo, streams, commentary, press; // press: the tick of a skip press, 0 none
        int ticks, sentences;
    } cases[] = {
        {"a derby", 1, 0, 1, 1, 0, 1, 0},
        {"a demo", 0, 1, 1, 1, 0, 1, 0},
        {"no speech streams", 0, 0, 0, 1, 0, 801, 1},
        {"the commentary said and done", 0, 0, 1, 1, 0, 801, 1},
        {"the commentary off: faded at 1200", 0, 0, 1, 0, 0, 1219, 2},
        {"skipped at tick 61", 0, 0, 1, 0, 61, 80, 2},
        {"a press before tick 61 is no skip", 0, 0, 1, 0, 40, 1219, 2},
    };
    const uint8_t streams = AUDIO_streamsEnabled;
    for (const auto &c : cases) {
        SetUp();
        GAME_state[GAME_DERBY] = uint8_t(c.derby);
        GAME_state[GAME_DEMO] = uint8_t(c.demo);
        AUDIO_streamsEnabled = uint8_t(c.streams);
        FE_settings.setword(FE_COMMENTARYWORD, uint32_t(c.commentary));
        GAME_state[GAME_CONTROLLERSIDES] = 0; // controller 0 plays the home side
        GAME_playState = 0;
        GAME_stateTicks = 0;
        GAME_skipCountdown = 0;
        const int spoken = PBP_journal.spoken;
        int ticks = 0;
        while (GAME_playState == 0 && ticks < 2000) {
            ticks++;
            CONTROLLER_slots[0].newButtons = uint16_t(ticks == c.press ? 0x10 : 0);
            GAME_StateStart();
        }
        CONTROLLER_slots[0].newButtons = 0;
        EXPECT_EQ(ticks, c.ticks) << c.what;
        EXPECT_EQ(GAME_playState, 1) << c.what;
        EXPECT_EQ(PBP_journal.spoken - spoken, c.sentences) << c.what;
    }
    AUDIO_streamsEnabled = streams;
    GAME_state[GAME_CONTROLLERSIDES] = 2;
}

// The opening's generic remark on a starting pitcher the booth has nothing particular on goes
// by his throwing arm: over a few seeded openings a right-hander hears each of the four
// remarks of his kind and never one of the left-hander's four, and the other way round.
TEST_F(RecordPlay, TheOpeningsStarterRemarkGoesByThePitchersArm) {
    qvtest::TempDir booth;
    const uint8_t streams = AUDIO_streamsEnabled;
    pbptest::startblankbooth(booth.path());
    ASSERT_NE(PBP_queue.offsets, nullptr);
    auto remarkOf = [](int32_t clip) {
        for (int k = 0; k < 8; k++) {
            const PBP_KeyId key = PBP_KeyId(PBP_K_STARTER0 + k);
            if (clip >= PBP_KeyFirst(key) && clip < PBP_KeyFirst(key) + PBP_phraseKeys[key].count)
                return k;
        }
        return -1;
    };
    for (const int left : {0, 1}) {
        std::set<int> heard;
        for (uint32_t seed = 1; seed <= 200; seed++) {
            SetUp();
            FE_settings.byte(FE_GAMEMODE) = 1;
            GAME_SetFieldPointers();
            const GAME_Actor *pitcher = GAME_ActorAt(GAME_block.pitcher);
            ASSERT_NE(pitcher, nullptr);
            for (int a = 0; a < 20; a++) // the players of both sides
                setrating(a, 11, &GAME_actors[a] == pitcher ? left : 1 - left);
            GAME_block.rosterIds[(pitcher->teamBits & GAME_TB_SIDE) ? 1 : 0]
                                [pitcher->teamBits & GAME_TB_SLOT] = 70;
            PBP_Reset();
            const uint32_t words[6] = {seed, 7 * seed, 3, 4, 5, 6};
            PBP_SeedRandom(words);
            GAME_playState = 0;
            GAME_stateTicks = 0;
            GAME_skipCountdown = 0;
            while (GAME_stateTicks < 30) GAME_StateStart();
            const PBP_ClipQueue &q = PBP_queue;
            for (int32_t i = q.readIndex; i != q.writeIndex; i = (i + 1) % PBP_QUEUESLOTS)
                if (q.value[i] != PBP_SENTENCEEND && remarkOf(q.clip[i]) >= 0)
                    heard.insert(remarkOf(q.clip[i]));
        }
        const std::set<int> expected = left ? std::set<int>{4, 5, 6, 7} : std::set<int>{0, 1, 2, 3};
        EXPECT_EQ(heard, expected) << (left ? "a left-hander" : "a right-hander");
    }
    PBP_Shutdown();
    AUDIO_streamsEnabled = streams;
    FE_settings.byte(FE_GAMEMODE) = 0;
}

// A double play is credited to the two fielders who made its outs whatever commentary
// the choice drawn before the pitch allows (byte 283).
TEST_F(RecordPlay, DoublePlaysAreCreditedWhateverTheCommentaryChose) {
    for (const int choice : {0, 1, 2, 3}) {
        SetUp();
        setbases(1);
        batter()->playFlags |= RUNNER_PF_OUT;
        runner(1)->playFlags |= RUNNER_PF_OUT;
        GAME_state[GAME_HITKIND] = BATTER_GROUNDER;
        GAME_state[GAME_OUTS] = 2;
        GAME_state[283] = uint8_t(choice);
        // The shortstop's out at second, then the first baseman's at first.
        GAME_state.setu16(RUNNER_PLAYLIST, uint16_t(1 << 8 | 5));
        GAME_state.setu16(RUNNER_PLAYLIST + 2, uint16_t(0x10 << 8 | 7)); // no out: passed over
        GAME_state.setu16(RUNNER_PLAYLIST + 4, uint16_t(2 << 8 | 3));
        GAME_state.setu16(RUNNER_PLAYLIST + 6, 0xFFFF);
        auto credited = [](int slot) {
            return STATS_GetPlayerStat(0, slot, STATS_THISGAME, 29, 0);
        };
        const int shortstop = credited(5), first = credited(3), other = credited(7);
        GAME_playState = 25;
        GAME_StatePlayComment();
        EXPECT_EQ(GAME_playState, 26) << "choice " << choice;
        EXPECT_EQ(credited(5) - shortstop, 1) << "choice " << choice;
        EXPECT_EQ(credited(3) - first, 1) << "choice " << choice;
        EXPECT_EQ(credited(7) - other, 0) << "choice " << choice;
    }
}

// The home-run count of a side stops at 255.
TEST_F(RecordPlay, HomeRunCountStopsAt255) {
    setbases(0);
    GAME_state[GAME_HITKIND] = BATTER_FLY;
    batter()->base = batter()->targetBase = 4;
    GAME_score[7] = 255;
    GAME_StateRecordPlay();
    EXPECT_EQ(GAME_score[7], 255);
}

} // namespace

// A pickoff leaves the pitcher's hand at the release frame of a standing throw: from the set
// he throws with the motion of the base's side (first and third are mirror sides), from the
// windup he squares up to the base first and throws straight ahead.
TEST_F(RecordPlay, APickoffIsThrownInTheMotionOfTheBasesSide) {
    struct Case {
        int base, fromTheSet;
    };
    int sidemotion[4] = {};
    for (const Case c : {Case{1, 1}, Case{3, 1}, Case{1, 0}}) {
        SCOPED_TRACE(testing::Message() << "base " << c.base << " from the set " << c.fromTheSet);
        SetUp();
        setbases(1 << (c.base - 1));
        GAME_Actor *p = &GAME_actors[1];
        p->anim.facing = FIELDER_AngleTo(p->position, RUNNER_BasePoint(0)) & 1023;
        give(1);
        ATBAT_clockShort = ATBAT_clockLong = -1; // he may act
        GAME_state[204] = uint8_t(c.base);
        GAME_state[205] = 0;
        GAME_state[GAME_FROMTHESET] = uint8_t(c.fromTheSet);
        GAME_Pickoff();
        const int32_t baseman = c.base == 1 ? 2 : 5;
        EXPECT_EQ(GAME_state[205], 1);
        EXPECT_EQ(GAME_state[GAME_FROMTHESET], 0);
        EXPECT_EQ(GAME_block.ballReceiver, baseman);
        EXPECT_EQ(GAME_block.ballHolder, 1) << "the ball stays in his hand until the release";
        EXPECT_FALSE(BALL_state.inFlight);
        if (c.fromTheSet) {
            EXPECT_TRUE(p->anim.sequence == 131 || p->anim.sequence == 133) << p->anim.sequence;
            sidemotion[c.base] = p->anim.sequence;
        } else {
            EXPECT_EQ(p->anim.sequence, 129);
            EXPECT_EQ(p->anim.facing, FIELDER_AngleTo(p->position, RUNNER_BasePoint(1)) & 1023);
        }
        for (int t = 0; t < 200 && !BALL_state.inFlight; t++) ticks(1);
        ASSERT_TRUE(BALL_state.inFlight);
        EXPECT_EQ(GAME_block.ballHolder, GAME_NONE);
        const GAME_Actor &b = GAME_actors[baseman];
        EXPECT_LT(BALL_Planar(int64_t(BALL_state.targetPoint[0]) - b.position[0],
                              int64_t(BALL_state.targetPoint[2]) - b.position[2]),
                  16);
    }
    EXPECT_NE(sidemotion[1], sidemotion[3]);
}

// The computer throws over to a runner leading off past the safe distance, but not a fourth
// time to his base in one half inning: a runner who always leads too far would otherwise keep
// the pitch from ever coming.
TEST_F(RecordPlay, TheComputerThrowsOverThreeTimesAtMost) {
    for (const int tries : {0, 2, 3}) {
        SetUp();
        setbases(1);
        GAME_Actor &r = GAME_actors[11];
        r.teamBits |= 2u << RUNNER_TB_LEADSHIFT; // two lead steps
        const int32_t *first = RUNNER_BasePoint(1), *second = RUNNER_BasePoint(2);
        for (int i : {0, 2}) r.position[i] = first[i] + (second[i] - first[i]) * 200 / 1440;
        GAME_state[206] = uint8_t(tries);
        GAME_CpuPickoffChoice();
        EXPECT_EQ(GAME_state[204], tries < 3 ? 1 : 15) << tries << " throws before";
    }
}
