// The bullpen and the pitchers of record.
#include "runfixture.h"

#include "atbat.h"
#include "ball.h"
#include "stats.h"
#include "strategy.h"

using namespace runtest;

namespace {

enum : int { ENERGY = 46, WARMTH = 50, WARMING = 49 };

class Bullpen : public RunField {
  protected:
    void SetUp() override {
        RunField::SetUp();
        // Roster slots 0..9 of each side are on the field; 10..17 are pitchers in the pen.
        for (int side = 0; side < 2; side++)
            for (int slot = 0; slot < GAME_ROSTERSLOTS; slot++) {
                auto &p = ROSTER_gamePlayers[size_t(side)][size_t(slot)];
                PLAYERDB_SetAttribute(&p, POSITION, slot == 1 || (slot >= 10 && slot < 18) ? 1 : 3);
                if (slot < 18) {
                    auto &r = ROSTER_gamePitchers[size_t(side)][size_t(slot)];
                    PLAYERDB_SetPitcherAttribute(&r, ENERGY, 200);
                    PLAYERDB_SetPitcherAttribute(&r, WARMTH, 0);
                    PLAYERDB_SetPitcherAttribute(&r, WARMING, 0);
                }
            }
        ATBAT_ResetPitchers();
    }
    static int warmth(int side, int slot) { return ATBAT_ArmWarmth(side, slot); }
    static int energy(int side, int slot) {
        return PLAYERDB_GetPitcherAttribute(&ROSTER_gamePitchers[size_t(side)][size_t(slot)],
                                            ENERGY);
    }
    static int stat(int side, int slot, int id) {
        return STATS_GetPlayerStat(side, slot, STATS_THISGAME, id,
                                   id < 47 ? STATS_FIRSTOPPONENTS : STATS_FIRSTPITCHING);
    }
    static void score(int home, int visitors) {
        GAME_score[0] = uint8_t(home);
        GAME_score[4] = uint8_t(visitors);
    }
};

} // namespace

TEST_F(Bullpen, AtMostTwoWarmAtOnceAndNeverTheMoundPitcher) {
    EXPECT_TRUE(ATBAT_SetPitcherWarmup(1, 0, 10));
    EXPECT_TRUE(ATBAT_SetPitcherWarmup(1, 0, 11));
    EXPECT_FALSE(ATBAT_SetPitcherWarmup(1, 0, 12));
    EXPECT_FALSE(ATBAT_IsWarming(0, 12));
    EXPECT_FALSE(ATBAT_SetPitcherWarmup(1, 0, 1)); // the pitcher on the mound
    EXPECT_EQ(ATBAT_bullpen[0][0], 10);
    EXPECT_EQ(ATBAT_bullpen[0][1], 11);
    // Stopping one (by toggling) makes room for the third.
    EXPECT_TRUE(ATBAT_SetPitcherWarmup(2, 0, 10));
    EXPECT_FALSE(ATBAT_IsWarming(0, 10));
    EXPECT_EQ(ATBAT_bullpen[0][0], 255);
    EXPECT_TRUE(ATBAT_SetPitcherWarmup(1, 0, 12));
    EXPECT_EQ(ATBAT_bullpen[0][0], 12);
}

TEST_F(Bullpen, WarmingCoolingAndTheCostOfOverWarming) {
    // Side 0 is in the field.
    ATBAT_SetPitcherWarmup(1, 0, 10);
    const int start = energy(0, 10);
    for (int pitch = 1; pitch <= 7; pitch++) ATBAT_BullpenTick();
    EXPECT_EQ(warmth(0, 10), 7);
    EXPECT_EQ(energy(0, 10), start); // warming up to 7 is free
    for (int pitch = 0; pitch < 5; pitch++)
        ATBAT_BullpenTick(); // 8..12: the last four cost 0.8 each
    EXPECT_EQ(warmth(0, 10), 12);
    EXPECT_EQ(energy(0, 10), start - 4); // 3.2 in all
    for (int pitch = 12; pitch < ATBAT_WARMTHMAX; pitch++) ATBAT_BullpenTick();
    EXPECT_EQ(warmth(0, 10), ATBAT_WARMTHMAX);
    EXPECT_TRUE(ATBAT_IsWarming(0, 10));
    ATBAT_BullpenTick(); // at 31 he stops
    EXPECT_EQ(warmth(0, 10), ATBAT_WARMTHMAX);
    EXPECT_FALSE(ATBAT_IsWarming(0, 10));
    EXPECT_LT(energy(0, 10), start - 15);
    // Stopped, he cools by one a pitch down to 0.
    ATBAT_BullpenTick();
    EXPECT_EQ(warmth(0, 10), ATBAT_WARMTHMAX - 1);
    for (int pitch = 0; pitch < 40; pitch++) ATBAT_BullpenTick();
    EXPECT_EQ(warmth(0, 10), 0);
    // The mound pitcher was set to 7 at the start and stays there.
    EXPECT_EQ(warmth(0, 1), 7);
    // A warming pitcher of the side at bat is ready at once.
    ATBAT_SetPitcherWarmup(1, 1, 10);
    ATBAT_BullpenTick();
    EXPECT_EQ(warmth(1, 10), 7);
}

TEST_F(Bullpen, TieClearsThePitchersOfRecord) {
    score(0, 1);
    ATBAT_LeadChange(1); // visitors (at bat) lead by one, charged to side 0's slot 1
    EXPECT_EQ(GAME_state[ATBAT_LOSER], 1);
    EXPECT_EQ(GAME_state[ATBAT_WINNER + 1], 1);
    ATBAT_pitcherFlags[0][12] = 1 | 4;
    score(1, 1);
    GAME_state[GAME_BATTINGSIDE] = 0;
    ATBAT_LeadChange(5);
    for (int at : {78, 79, 80, 81, 84}) EXPECT_EQ(GAME_state[at], ATBAT_NORECORD) << at;
    EXPECT_EQ(ATBAT_pitcherFlags[0][12], 0u);
    // A run charged to nobody (63) is treated like a tie and indexes nothing.
    score(3, 1);
    ATBAT_LeadChange(ATBAT_NORECORD);
    EXPECT_EQ(GAME_state[ATBAT_WINNER], ATBAT_NORECORD);
}

// A side that takes the lead at bat is credited through its pitcher of record, never
// through whoever bats from the pitcher's place (a pinch hitter stands in his actor then).
TEST_F(Bullpen, LeadTakenAtBatGoesToThePitcherNotHisPinchHitter) {
    GAME_state[GAME_BATTINGSIDE] = 0;
    GAME_actors[1].teamBits = (GAME_actors[1].teamBits & ~GAME_TB_SLOT) | 13u; // a batter
    score(1, 0);
    ATBAT_LeadChange(1);
    EXPECT_EQ(GAME_state[ATBAT_WINNER], GAME_state[ATBAT_LASTPITCHER]);
    EXPECT_EQ(GAME_state[ATBAT_LOSER + 1], 1);
    ATBAT_GameDecisions(0);
    EXPECT_EQ(stat(0, GAME_state[ATBAT_STARTER], 47), 1); // the win
    EXPECT_EQ(stat(0, 13, 47), 0);
}

TEST_F(Bullpen, SaveSituationOnEntry) {
    const struct {
        const char *what;
        int inning, lead, outs, runners;
        bool save;
    } cases[] = {
        {"four-run lead in the seventh of nine, nobody out", 7, 4, 0, 0, true},
        {"four-run lead in the seventh of nine, one out", 7, 4, 1, 0, false},
        {"four-run lead in the sixth, one out", 6, 4, 1, 0, true},
        {"four-run lead in the ninth, one out", 9, 4, 1, 0, false},
        {"four-run lead in the ninth, tying run on deck", 9, 4, 1, 2, true},
        {"three-run lead in the eighth", 8, 3, 2, 0, true},
        {"trailing", 7, -1, 0, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        GAME_state[GAME_INNING] = uint8_t(c.inning);
        GAME_state[GAME_OUTS] = uint8_t(c.outs);
        score(5 + c.lead, 5);
        setbases(c.runners == 2 ? 3 : 0);
        GAME_actors[1].teamBits = (GAME_actors[1].teamBits & ~GAME_TB_SLOT) | 12u;
        ATBAT_PitcherEnters(&GAME_actors[1]);
        EXPECT_EQ(ATBAT_saveState[0], c.save ? 1 : 0);
        EXPECT_EQ(GAME_state[ATBAT_LASTPITCHER], 12);
        EXPECT_EQ(stat(0, 12, 0), 1); // a game credited
    }
}

TEST_F(Bullpen, StarterWithTooFewOutsLosesTheWinToTheBestReliever) {
    // Side 0 wins; its starter (slot 1) holds the win with two outs in five innings.
    GAME_state[GAME_INNING] = 5;
    GAME_state[ATBAT_WINNER] = 1;
    GAME_state[ATBAT_LOSER + 1] = 1;
    for (int i = 0; i < 2; i++) STATS_AddPitcherStat(0 << 5 | 1, nullptr, 54);
    // Two relievers entered with the lead; the later one with a positive score wins.
    ATBAT_pitcherFlags[0][10] = 1;
    ATBAT_pitcherFlags[0][11] = 1;
    for (int i = 0; i < 6; i++) STATS_AddPitcherStat(0 << 5 | 10, nullptr, 54);
    for (int i = 0; i < 3; i++) STATS_AddPitcherStat(0 << 5 | 11, nullptr, 54);
    STATS_AddPitcherStat(0 << 5 | 11, nullptr, 55); // 3 outs - 4 earned: not positive
    score(4, 2);
    ATBAT_GameDecisions(0);
    EXPECT_EQ(GAME_state[273], 10);
    EXPECT_EQ(GAME_state[274], 0);
    EXPECT_EQ(GAME_state[275], 1);
    EXPECT_EQ(stat(0, 10, 47), 1);
    EXPECT_EQ(stat(0, 1, 47), 0);
    EXPECT_EQ(stat(1, 1, 48), 1);
    // Through the third inning the starter keeps it.
    SetUp();
    GAME_state[GAME_INNING] = 3;
    GAME_state[ATBAT_WINNER] = 1;
    ATBAT_pitcherFlags[0][10] = 1;
    for (int i = 0; i < 6; i++) STATS_AddPitcherStat(0 << 5 | 10, nullptr, 54);
    score(4, 2);
    ATBAT_GameDecisions(0);
    EXPECT_EQ(GAME_state[273], 1);
}

// A pitching change made through the manager's move during a game opens the reliever's entry
// (his game, his side's counters, the save situation) and his save is settled at the end:
// kept, or blown when his side lost the lead while he pitched, even if it then won for him.
TEST_F(Bullpen, AReliefPitcherTakingTheMoundIsCreditedHisSaveOrBlownSave) {
    for (const bool blown : {false, true}) {
        SCOPED_TRACE(blown ? "the lead lost and won back" : "the lead kept");
        SetUp();
        GAME_state[GAME_INNING] = 8;
        GAME_state[ATBAT_WINNER] = 1; // the starter holds the win
        GAME_state[ATBAT_LOSER + 1] = 1;
        for (int i = 0; i < 21; i++) STATS_AddPitcherStat(0 << 5 | 1, nullptr, 54);
        GAME_state.setu16(GAME_PITCHCOUNT, 97);
        score(5, 2);
        FE_gameInProgress = 1;
        ASSERT_EQ(MANAGE_MovePlayer(0, 1, 12), 1);
        FE_gameInProgress = 0;
        EXPECT_EQ(GAME_state[ATBAT_LASTPITCHER], 12);
        EXPECT_EQ(GAME_state[ATBAT_STARTER], 1);
        EXPECT_EQ(GAME_state.u16(GAME_PITCHCOUNT), 0);
        EXPECT_EQ(stat(0, 12, 0), 1); // his game
        EXPECT_EQ(ATBAT_saveState[0], 1);
        if (blown) {
            score(5, 5); // the visitors tie it against him
            ATBAT_LeadChange(12);
            EXPECT_EQ(ATBAT_saveState[0], 3);
            GAME_state[GAME_BATTINGSIDE] = 0; // and his side goes ahead again
            score(6, 5);
            ATBAT_LeadChange(1);
            EXPECT_EQ(GAME_state[ATBAT_WINNER], 12);
        }
        GAME_state[GAME_INNING] = 9;
        ATBAT_GameDecisions(0);
        EXPECT_EQ(stat(0, 12, 49), blown ? 0 : 1);  // save
        EXPECT_EQ(stat(0, 12, 50), blown ? 1 : 0);  // blown save
        EXPECT_EQ(stat(0, 12, 47), blown ? 1 : 0);  // the win he got back
        EXPECT_EQ(stat(0, 1, 47), blown ? 0 : 1);
    }
}

// A throw back to the mound that nobody catches (it comes down beside the pitcher) is handed
// to him once it is down, instead of the next pitch waiting on it for ever.
TEST_F(Bullpen, AThrowBackNobodyCatchesReachesThePitcher) {
    place(GAME_actors[1], FIELDER_fieldPoints[FIELDER_PT_STANDARD + 1]);
    const int32_t from[3] = {144, 60, -144}, to[3] = {-672, 72, 672};
    BALL_ThrowTo(from, to, 30, 0);
    ASSERT_GT(BALL_state.flightTicks, 0);
    GAME_thrower = GAME_block.catcher;
    GAME_block.ballReceiver = GAME_block.pitcher;
    int done = 0;
    for (int tick = 0; tick < 600 && !done; tick++) {
        done = ATBAT_ReturnBall();
        GAME_ticksPending = 1;
        BALL_BattedTick();
        ticks(1);
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(GAME_block.ballHolder, GAME_block.pitcher);
}

// A chosen pitch's delivery plays to its end and the pitcher comes set; the fidgets belong to
// the wait for the pitch to be chosen.
TEST_F(Bullpen, TheDeliveryIsNeverTakenOverByAFidget) {
    GAME_Actor &p = GAME_actors[1];
    place(p, FIELDER_fieldPoints[FIELDER_PT_STANDARD + 1]);
    for (int seed = 1; seed <= 8; seed++) {
        SCOPED_TRACE(seed);
        GAME_randomState[0] = uint32_t(seed * 7919);
        GAME_state[GAME_PITCHKIND] = 0;
        p.swingFlags = ATBAT_PHASE_DELIVERY;
        ATBAT_StartWindupDelivery();
        int tick = 0;
        bool fidget = false;
        for (; tick < 300 && p.swingFlags == ATBAT_PHASE_DELIVERY && !fidget; tick++) {
            ATBAT_IdleTick();
            for (int sequence : {194, 197, 200, 188, 191, 168, 171, 177, 179, 174})
                fidget |= p.anim.sequence == sequence;
            ticks(1);
        }
        EXPECT_FALSE(fidget) << "a fidget at tick " << tick;
        EXPECT_EQ(p.swingFlags, ATBAT_PHASE_SET) << "after " << tick << " ticks";
    }
    // Waiting for the choice, he fidgets now and then.
    GAME_state[GAME_PITCHKIND] = ATBAT_NOPITCH;
    p.swingFlags = ATBAT_PHASE_CHOOSE;
    ANIM_StartSequence(&p.anim, RUNNER_SEQ_STANCE, 1024, 0);
    bool fidgeted = false;
    for (int tick = 0; tick < 400 && !fidgeted; tick++) {
        ATBAT_IdleTick();
        fidgeted = p.anim.sequence != RUNNER_SEQ_STANCE;
    }
    EXPECT_TRUE(fidgeted);
    EXPECT_EQ(p.swingFlags, ATBAT_PHASE_CHOOSE);
}
