// The quick simulation on a league made to order: the outcome recorders on prepared bases,
// the strength and home-run tables, whole games that keep the scorer's identities (plate
// appearances against runs, runners left and outs; runs against the line score; three outs
// a half but a walk-off), the last inning, the tied game, the designated hitter and the
// same game from the same random state.
#include "fe.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gameloop.h"
#include "leaguefixture.h"
#include "linescore.h"
#include "matchsetup.h"
#include "sim.h"

#include <cstring>
#include <vector>

namespace {

// Ratings spread over the scale by a seeded generator, so that games see every outcome.
void spread(int id, int, int, PLAYERDB_FileRecord &r) {
    uint32_t v = uint32_t(id) * 2654435761u + 12345u;
    auto next = [&v](int lo, int hi) {
        v ^= v << 13;
        v ^= v >> 17;
        v ^= v << 5;
        return lo + int(v % uint32_t(hi - lo + 1));
    };
    for (int a : {59, 60, 61, 62, 64, 65, 66, 68, 69})
        PLAYERDB_SetFileAttribute(&r, a, 0, uint32_t(next(25, 99)));
    PLAYERDB_SetFileAttribute(&r, 5, 0, uint32_t(next(0, 2))); // bats
    if (id < PLAYERDB_FILEPITCHERS)
        for (int a : {111, 113, 114, 115, 116, 117, 119})
            PLAYERDB_SetFileAttribute(&r, a, 0, uint32_t(next(0, 80)));
}

int32_t bits(int actor) { return GAME_ActorBits(GAME_ActorAt(actor)); }
int batstat(int actor, int id) { return STATS_GetActorStat(bits(actor), STATS_THISGAME, id, 0); }
int pitstat(int actor, int id) {
    return STATS_GetActorStat(bits(actor), STATS_THISGAME, id,
                              id >= STATS_WINS ? STATS_FIRSTPITCHING : STATS_FIRSTOPPONENTS);
}

// What the progress callback saw at the end of each half inning.
struct Half {
    int inning, side, outs, runs[2], leftOnBase, pitcher[2];
};
std::vector<Half> halves;
std::vector<int> codes;
void watch(int code) {
    codes.push_back(code);
    if (code != 1) return;
    Half h{GAME_state[GAME_INNING],
           GAME_state[GAME_BATTINGSIDE] & 1,
           GAME_state[GAME_OUTS],
           {GAME_score[0], GAME_score[4]},
           0,
           {ROSTER_ActorSlot(1), ROSTER_ActorSlot(11)}};
    for (int k = 0; k < 3; k++) h.leftOnBase += SIM_state.bases[k] >= 0;
    halves.push_back(h);
}

class Sim : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        GAME_InstallLinks();
        build(spread);
        halves.clear();
        codes.clear();
        SIM_progress = watch;
    }
    void TearDown() override {
        SIM_progress = nullptr;
        League::TearDown();
    }
    // A game set up as the simulation screens set it up, from the seed.
    void setup(int home, int visitors, uint32_t seed, int dh = 0, int innings = 9,
               int injuries = 0) {
        for (int i = 0; i < 6; i++)
            FE_settings.setword(FE_SEEDWORDS + 4 * i, seed * 7919u + uint32_t(i) * 104729u + 1u);
        FE_StartGame(home, visitors, -1, dh, innings, injuries, -1);
        GAME_state[GAME_HEADLESS] = 1;
        for (int k = 0; k < GAME_CONTROLLERS; k++) GAME_state[GAME_CONTROLLERSIDES + k] = 2;
    }
    // A side's batting total of this game.
    static int total(int side, int id) { return STATS_GetTeamTotal(side, STATS_THISGAME, id, 0); }
    static int pitchingtotal(int side, int id) {
        return STATS_GetTeamTotal(side, STATS_THISGAME, id,
                                  id >= STATS_WINS ? STATS_FIRSTPITCHING : STATS_FIRSTOPPONENTS);
    }
};

TEST(SimTables, StrengthsAndHomeRunChances) {
    EXPECT_EQ(SIM_Rating(99), 7);
    EXPECT_EQ(SIM_Rating(127), 10);
    EXPECT_EQ(SIM_Rating(12), 0);
    EXPECT_EQ(SIM_Rating(13), 1);
    struct Case {
        int h, w, chance;
    } cases[] = {{0, 0, 1},   {3, 0, 5},   {0, 1, 5},     {3, 1, 25},  {7, 0, 25},
                 {0, 4, 225}, {7, 6, 820}, {10, 10, 950}, {7, 7, 950}, {3, 8, 950}};
    for (const Case &c : cases)
        EXPECT_EQ(SIM_HomeRunChance(c.h, c.w), c.chance) << c.h << " " << c.w;
    // Sides by kind: ground balls 32..34, home runs 38..40, fly balls 35..37.
    EXPECT_EQ(SIM_DirectionStat(0, 0), 32);
    EXPECT_EQ(SIM_DirectionStat(1, 0), 38);
    EXPECT_EQ(SIM_DirectionStat(2, 0), 35);
    EXPECT_EQ(SIM_DirectionStat(2, 2), 37);
    EXPECT_EQ(SIM_DirectionStat(1, 2), 40);

    PLAYERDB_PlayerRatings b{};
    EXPECT_EQ(SIM_BatterScore(&b), 0);
    EXPECT_EQ(SIM_BatterScore(nullptr), 0);
    PLAYERDB_SetAttribute(&b, 17, 99);  // power 7
    PLAYERDB_SetAttribute(&b, 15, 50);  // contact 4
    PLAYERDB_SetAttribute(&b, 16, 13);  // control 1
    PLAYERDB_SetAttribute(&b, 23, 127); // reaction 10
    EXPECT_EQ(SIM_BatterScore(&b), 4 * 7 + 2 * 4 + 2 * 1 + 10);
    PLAYERDB_PlayerRatings p{};
    PLAYERDB_PitcherRatings pp{};
    EXPECT_EQ(SIM_PitcherScore(&p, &pp), 0) << "never below 0";
    PLAYERDB_SetAttribute(&p, 19, 99);         // arm strength 7
    PLAYERDB_SetAttribute(&p, 20, 62);         // arm accuracy 4
    PLAYERDB_SetAttribute(&p, 21, 127);        // fielding accuracy / 2: 5
    PLAYERDB_SetPitcherAttribute(&pp, 54, 99); // fastball 7
    PLAYERDB_SetPitcherAttribute(&pp, 55, 62); // curve 4
    PLAYERDB_SetPitcherAttribute(&pp, 61, 99); // knuckleball: 255 / 32 = 7
    EXPECT_EQ(SIM_PitcherScore(&p, &pp), 28 + 32 + 5 + 14 + 4 - 32 + 7);
}

TEST_F(Sim, ReliefStates) {
    setup(3, 20, 1);
    SIM_ResetGame();
    struct Case {
        int inning, own, other, state;
    } cases[] = {{1, 1, 0, 2},    {6, 9, 0, 2},  {7, 1, 0, 0},  {8, 5, 0, 0},  {8, 6, 0, -1},
                 {12, 10, 2, -1}, {1, 0, 0, -1}, {7, 0, 0, -1}, {9, 0, 4, -1}, {3, 2, 5, -1}};
    for (const Case &c : cases) {
        GAME_state[GAME_INNING] = uint8_t(c.inning);
        GAME_score[4] = uint8_t(c.own);
        GAME_score[0] = uint8_t(c.other);
        EXPECT_EQ(SIM_ReliefState(1), c.state) << c.inning << " " << c.own << "-" << c.other;
    }
}

TEST_F(Sim, RecordersMoveTheBasesAndScore) {
    setup(3, 20, 2);
    SIM_ResetGame();
    GAME_state[GAME_BATTINGSIDE] = 1; // the visitors (actors 10..19) bat
    const int pitcher = 1, batter = 10;
    auto bases = [](int a, int b, int c) {
        SIM_state.bases[0] = a, SIM_state.bases[1] = b, SIM_state.bases[2] = c;
        SIM_state.bases[3] = -1;
        SIM_state.earned = ~0u;
    };
    auto base = [](int k) { return SIM_state.bases[k]; };

    // A walk with the bases loaded forces a run in; with a runner on second alone nobody
    // moves but the batter.
    bases(11, 12, 13);
    SIM_ForceRunners(batter, pitcher);
    EXPECT_EQ(GAME_score[4], 1);
    EXPECT_EQ(batstat(13, STATS_RUNS), 1);
    EXPECT_EQ(batstat(batter, STATS_RBI), 1);
    EXPECT_EQ(pitstat(pitcher, STATS_EARNEDRUNS), 1);
    EXPECT_EQ(base(0), batter);
    EXPECT_EQ(base(1), 11);
    EXPECT_EQ(base(2), 12);
    bases(-1, 12, -1);
    SIM_ForceRunners(batter, pitcher);
    EXPECT_EQ(base(0), batter);
    EXPECT_EQ(base(1), 12);
    EXPECT_EQ(base(2), -1);

    // A home run with runners on first and third: three runs, three batted in, bases
    // empty, the inning's line score.
    bases(11, -1, 13);
    SIM_state.earned = 1u << 13 | 1u << batter; // the runner on first reached on an error
    SIM_HomeRun(batter, pitcher);
    EXPECT_EQ(GAME_score[4], 4);
    EXPECT_EQ(GAME_GetLineScore(1, 1), 4);
    EXPECT_EQ(batstat(batter, STATS_RBI), 4);
    EXPECT_EQ(batstat(batter, STATS_HOMERUNS), 1);
    EXPECT_EQ(batstat(batter, STATS_ATBATS), 1);
    EXPECT_EQ(pitstat(pitcher, STATS_HOMERUNS), 1);
    EXPECT_EQ(pitstat(pitcher, STATS_EARNEDRUNS), 3) << "the runner who reached on an error";
    EXPECT_EQ(GAME_score[5], 1) << "the side's hits";
    EXPECT_EQ(batstat(batter, 38) + batstat(batter, 39) + batstat(batter, 40), 1);
    for (int k = 0; k < 4; k++) EXPECT_EQ(base(k), -1);

    // A double moves a runner from first to third.
    bases(11, -1, -1);
    SIM_Double(batter, pitcher);
    EXPECT_EQ(base(1), batter);
    EXPECT_EQ(base(2), 11);

    // A steal of home scores the runner on third, no run batted in.
    const int rbi = batstat(batter, STATS_RBI);
    bases(-1, -1, 12);
    SIM_StealHome(batter, pitcher);
    EXPECT_EQ(base(2), -1);
    EXPECT_EQ(batstat(12, STATS_STOLENBASES), 1);
    EXPECT_EQ(batstat(batter, STATS_RBI), rbi);

    // A strikeout with two outs ends the half with exactly three outs recorded; a further
    // out is never recorded.
    GAME_state[GAME_OUTS] = 2;
    const int outs = pitstat(pitcher, STATS_OUTS);
    SIM_Strikeout(batter, pitcher);
    EXPECT_EQ(GAME_state[GAME_OUTS], 3);
    EXPECT_EQ(pitstat(pitcher, STATS_OUTS), outs + 1);
    SIM_Strikeout(batter, pitcher);
    EXPECT_EQ(GAME_state[GAME_OUTS], 3);
    EXPECT_EQ(pitstat(pitcher, STATS_OUTS), outs + 1);

    // A walk and a hit batter are no at-bats.
    const int atbats = batstat(11, STATS_ATBATS);
    bases(-1, -1, -1);
    SIM_Walk(11, pitcher);
    SIM_HitByPitch(11, pitcher);
    EXPECT_EQ(batstat(11, STATS_ATBATS), atbats);
    EXPECT_EQ(batstat(11, STATS_WALKS), 1);
    EXPECT_EQ(batstat(11, STATS_HITBYPITCH), 1);
    EXPECT_EQ(base(0), 11);
    EXPECT_EQ(base(1), 11) << "forced to second by himself";
}

// A seed whose first two draws of the simulation (15 bits mod 1000) are a result roll in
// lo..hi and the second draw d.
uint32_t drawsfor(int lo, int hi, int d) {
    for (uint32_t i = 1;; i++) {
        const uint32_t s = i * 2654435761u;
        randseed(s);
        const int b = int(randnext() & 0x7FFF) % 1000;
        const int second = int(randnext() & 0x7FFF) % 1000;
        if (b >= lo && b <= hi && second == d) return s;
    }
}

// A ball put in play on prepared draws, bases empty and nobody out: which hit the batter
// gets for the result roll, the second draw and his ratings. The hard grounder goes through
// up to 50 x contact + 550; the long drive that stays in the park is a double from power 6.
TEST_F(Sim, BallInPlayOnPreparedDraws) {
    enum { OUT, SINGLE, DOUBLE, HOMER };
    // Raw 7-bit ratings and their values on the simulation's 0..10 scale.
    constexpr int r0 = 0, r4 = 50, r5 = 63, r6 = 76, r7 = 99;
    static_assert(SIM_Rating(r4) == 4 && SIM_Rating(r5) == 5 && SIM_Rating(r6) == 6 &&
                  SIM_Rating(r7) == 7);
    struct Case {
        int lo, hi, d, contact, control, power, result;
    } cases[] = {
        // Hard grounders: contact 5 gets through up to 800, contact 0 up to 550, contact 7
        // up to 900.
        {631, 730, 800, r5, r0, r0, SINGLE},
        {631, 730, 801, r5, r0, r0, OUT},
        {631, 730, 550, r0, r0, r0, SINGLE},
        {631, 730, 551, r0, r0, r0, OUT},
        {631, 730, 900, r7, r0, r0, SINGLE},
        {631, 730, 901, r7, r0, r0, OUT},
        // Long drives: out of the park up to the home-run chance (225 for power 4, 350 for
        // power 5, 450 for power 6 with no control), else a double from power 6 and a single
        // below.
        {900, 999, 225, r0, r0, r4, HOMER},
        {900, 999, 226, r0, r0, r4, SINGLE},
        {900, 999, 350, r0, r0, r5, HOMER},
        {900, 999, 351, r0, r0, r5, SINGLE},
        {900, 999, 450, r0, r0, r6, HOMER},
        {900, 999, 451, r0, r0, r6, DOUBLE},
        {900, 999, 999, r0, r0, r7, DOUBLE},
        // A fly ball is caught beyond 8 x control + 10.
        {0, 275, 66, r0, r7, r0, SINGLE},
        {0, 275, 67, r0, r7, r0, OUT},
    };
    const int batter = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " d " << c.d);
        setup(3, 20, 2);
        SIM_ResetGame();
        GAME_state[GAME_BATTINGSIDE] = 1;
        SIM_state.batter = batter;
        for (int k = 0; k < 4; k++) SIM_state.bases[k] = -1;
        PLAYERDB_PlayerRatings *r = ROSTER_ActorRatings(batter);
        ASSERT_NE(r, nullptr);
        PLAYERDB_SetAttribute(r, 15, c.contact);
        PLAYERDB_SetAttribute(r, 16, c.control);
        PLAYERDB_SetAttribute(r, 17, c.power);
        PLAYERDB_SetAttribute(r, 22, r0); // speed
        PLAYERDB_SetAttribute(r, 23, r0); // reaction
        randseed(drawsfor(c.lo, c.hi, c.d));
        SIM_BallInPlay();
        const int got = batstat(batter, STATS_HOMERUNS)  ? HOMER
                        : batstat(batter, STATS_DOUBLES) ? DOUBLE
                        : batstat(batter, STATS_SINGLES) ? SINGLE
                                                         : OUT;
        EXPECT_EQ(got, c.result);
        EXPECT_EQ(batstat(batter, STATS_HITS), got == OUT ? 0 : 1);
        EXPECT_EQ(batstat(batter, STATS_ATBATS), 1);
    }
}

// Whole games keep the scorer's identities.
TEST_F(Sim, GamesKeepTheScorersIdentities) {
    int walkoffs = 0, skipped = 0, sacrifices = 0, errors = 0;
    for (uint32_t seed = 1; seed <= 60; seed++) {
        const int home = int(seed % 14), visitors = 14 + int(seed * 7 % 16);
        setup(home, visitors, seed, seed % 2 ? 1 : 0);
        halves.clear();
        codes.clear();
        SIM_PlayGame();
        SCOPED_TRACE(seed);
        const int innings = GAME_state[GAME_REGULATION];
        ASSERT_EQ(innings, 9);
        ASSERT_FALSE(halves.empty());
        ASSERT_EQ(codes.back(), 2);

        int leftonbase[2] = {}, halfouts[2] = {};
        for (size_t i = 0; i < halves.size(); i++) {
            const Half &h = halves[i];
            leftonbase[h.side] += h.leftOnBase;
            halfouts[h.side] += h.outs;
            const bool last = i + 1 == halves.size();
            if (h.outs != 3) {
                // Only the home side's last half stops short: as soon as it leads.
                EXPECT_TRUE(last && h.side == 0 && h.inning >= innings && h.runs[0] > h.runs[1]);
                EXPECT_LE(h.runs[0] - h.runs[1], 4);
                walkoffs++;
            }
            if (last && h.side == 1) {
                EXPECT_GT(h.runs[0], h.runs[1]) << "the home side bats unless it leads";
                skipped++;
            }
        }
        EXPECT_NE(GAME_score[0], GAME_score[4]);

        for (int side = 0; side < 2; side++) {
            const int other = side ^ 1, runs = GAME_score[4 * side];
            // Every plate appearance ends in a run, a runner left on base or an out.
            const int pa = total(side, STATS_PLATEAPPEARANCES);
            EXPECT_EQ(pa, runs + leftonbase[side] + halfouts[side]) << "side " << side;
            EXPECT_EQ(pa, total(side, STATS_ATBATS) + total(side, STATS_WALKS) +
                              total(side, STATS_HITBYPITCH) + total(side, STATS_SACRIFICES));
            // Outs made by a side are the other side's pitchers' outs.
            EXPECT_EQ(pitchingtotal(other, STATS_OUTS), halfouts[side]);
            int linescore = 0;
            for (int i = 1; i <= GAME_LINESCORE_INNINGS; i++)
                linescore += GAME_GetLineScore(side, i);
            EXPECT_EQ(linescore, runs);
            EXPECT_EQ(total(side, STATS_RUNS), runs);
            EXPECT_LE(total(side, STATS_RBI), runs);
            EXPECT_LE(pitchingtotal(other, STATS_EARNEDRUNS), runs);
            EXPECT_EQ(total(side, STATS_HITS), GAME_score[4 * side + 1]);
            EXPECT_EQ(pitchingtotal(other, STATS_HITS), GAME_score[4 * side + 1]);
            EXPECT_EQ(pitchingtotal(other, STATS_ATBATS), total(side, STATS_ATBATS));
            EXPECT_EQ(pitchingtotal(other, STATS_STRIKEOUTS), total(side, STATS_STRIKEOUTS));
            EXPECT_EQ(STATS_GetTeamTotal(other, STATS_THISGAME, STATS_ERRORS, 0),
                      GAME_score[4 * other + 2]);
            // Every put-out, assist and error is a chance.
            EXPECT_EQ(STATS_GetTeamTotal(other, STATS_THISGAME, STATS_CHANCES, 0),
                      STATS_GetTeamTotal(other, STATS_THISGAME, STATS_PUTOUTS, 0) +
                          STATS_GetTeamTotal(other, STATS_THISGAME, STATS_ASSISTS, 0) +
                          STATS_GetTeamTotal(other, STATS_THISGAME, STATS_ERRORS, 0));
            EXPECT_EQ(pitchingtotal(side, STATS_STARTS), 1);
            sacrifices += total(side, STATS_SACRIFICES);
            errors += GAME_score[4 * side + 2];
        }
        const int winner = GAME_score[0] > GAME_score[4] ? 0 : 1;
        EXPECT_EQ(pitchingtotal(winner, STATS_WINS), 1);
        EXPECT_EQ(pitchingtotal(winner ^ 1, STATS_LOSSES), 1);
        EXPECT_EQ(pitchingtotal(winner, STATS_LOSSES) + pitchingtotal(winner ^ 1, STATS_WINS), 0);
        EXPECT_LE(pitchingtotal(winner, STATS_SAVES), 1);
        EXPECT_EQ(pitchingtotal(winner ^ 1, STATS_SAVES), 0);
        EXPECT_NE(GAME_state[ROSTER_GS_RECORD + winner], ROSTER_NOSLOT);
        EXPECT_NE(GAME_state[ROSTER_GS_RECORD + 2 + (winner ^ 1)], ROSTER_NOSLOT);
        // Each inning after the first is announced, each half reported, the end once.
        int zeros = 0, twos = 0;
        for (int c : codes) zeros += c == 0, twos += c == 2;
        EXPECT_EQ(zeros, GAME_state[GAME_INNING] - 1);
        EXPECT_EQ(twos, 1);
    }
    EXPECT_GT(walkoffs + skipped, 0);
    EXPECT_GT(sacrifices, 0);
    EXPECT_GT(errors, 0);
}

TEST_F(Sim, SameRandomStateSameGame) {
    std::vector<uint8_t> first;
    for (int run = 0; run < 2; run++) {
        setup(5, 22, 77, 1);
        SIM_PlayGame();
        const uint8_t *block = reinterpret_cast<const uint8_t *>(&GAME_block);
        std::vector<uint8_t> image(block, block + GAME_CLEARBYTES);
        if (run == 0)
            first = image;
        else
            EXPECT_TRUE(image == first) << "the whole game block";
    }
    setup(5, 22, 78, 1);
    SIM_PlayGame();
    const uint8_t *block = reinterpret_cast<const uint8_t *>(&GAME_block);
    EXPECT_FALSE(std::equal(first.begin(), first.end(), block)) << "another seed, another game";
}

// A tied game ends after the home half of the last tied inning: the game state's, or the
// last inning the line score keeps.
TEST_F(Sim, TiedGameEndsAtItsLastInning) {
    for (int limit : {12, 0, 255}) {
        setup(4, 17, 9);
        GAME_state[GAME_TIEDLIMIT] = uint8_t(limit);
        SIM_progress = [](int code) {
            if (code == 1) GAME_score[0] = GAME_score[4] = 0; // nobody ever leads
        };
        SIM_PlayGame();
        EXPECT_EQ(GAME_state[GAME_INNING], limit == 12 ? 12 : SIM_LASTTIEDINNING) << limit;
        EXPECT_EQ(STATS_GetTeamTotal(0, STATS_THISGAME, STATS_WINS, STATS_FIRSTPITCHING) +
                      STATS_GetTeamTotal(1, STATS_THISGAME, STATS_WINS, STATS_FIRSTPITCHING),
                  0)
            << "no decision in a tie";
        EXPECT_EQ(GAME_state[ROSTER_GS_RECORD], ROSTER_NOSLOT);
    }
}

// Saves and blown saves follow the lead. A side is charged at most one blown save for each
// lead it loses (none when it never led), and a save goes to the winners' last pitcher only
// when his side led as the half inning he came into began.
TEST_F(Sim, SavesAndBlownSavesFollowTheLead) {
    int saves = 0, blown = 0;
    for (uint32_t seed = 1; seed <= 120; seed++) {
        setup(int(seed % 14), 14 + int(seed * 5 % 16), seed);
        halves.clear();
        SIM_PlayGame();
        SCOPED_TRACE(seed);
        ASSERT_FALSE(halves.empty());
        int leadslost[2] = {}, before[2] = {};
        for (const Half &h : halves) {
            for (int side = 0; side < 2; side++)
                if (before[side] > before[side ^ 1] && h.runs[side] <= h.runs[side ^ 1])
                    leadslost[side]++;
            before[0] = h.runs[0], before[1] = h.runs[1];
        }
        for (int side = 0; side < 2; side++) {
            EXPECT_LE(pitchingtotal(side, STATS_BLOWNSAVES), leadslost[side]) << "side " << side;
            blown += pitchingtotal(side, STATS_BLOWNSAVES);
        }
        const int w = GAME_score[0] > GAME_score[4] ? 0 : 1;
        EXPECT_EQ(pitchingtotal(w ^ 1, STATS_SAVES), 0);
        if (pitchingtotal(w, STATS_SAVES) == 0) continue;
        saves++;
        const int finisher = halves.back().pitcher[w];
        EXPECT_EQ(
            STATS_GetPlayerStat(w, finisher, STATS_THISGAME, STATS_SAVES, STATS_FIRSTPITCHING), 1);
        size_t entered = 0;
        while (halves[entered].pitcher[w] != finisher) entered++;
        ASSERT_GT(entered, 0u) << "the starter saves nothing";
        const Half &start = halves[entered - 1];
        EXPECT_GT(start.runs[w], start.runs[w ^ 1])
            << "came in at inning " << halves[entered].inning;
    }
    EXPECT_GT(saves, 0);
    EXPECT_GT(blown, 0);
}

// A fielder hurt in the middle of a game leaves it: a fresh position player takes his place
// in the field and in the batting order at the next plate appearance.
std::vector<int> shortstops;
TEST_F(Sim, HurtFielderLeavesTheGame) {
    setup(7, 21, 5);
    shortstops.clear();
    const int hurt = ROSTER_ActorSlot(4);
    SIM_progress = [](int code) {
        watch(code);
        if (code != 1) return;
        shortstops.push_back(ROSTER_ActorSlot(4));
        if (halves.size() == 1) PLAYERDB_SetAttribute(ROSTER_ActorRatings(4), 25, 20);
    };
    SIM_PlayGame();
    ASSERT_GE(shortstops.size(), 17u);
    EXPECT_EQ(shortstops[0], hurt);
    const int sub = shortstops[2];
    EXPECT_NE(sub, hurt) << "replaced by the end of the next half inning";
    EXPECT_EQ(ROSTER_SlotPitcher(0, sub), nullptr);
    for (size_t i = 2; i < shortstops.size(); i++) EXPECT_EQ(shortstops[i], sub) << i;
    EXPECT_TRUE(STATS_HasAppeared(0, sub));
    EXPECT_GE(STATS_GetPlayerStat(0, sub, STATS_THISGAME, STATS_PLATEAPPEARANCES, 0), 2);
    EXPECT_LE(STATS_GetPlayerStat(0, hurt, STATS_THISGAME, STATS_PLATEAPPEARANCES, 0), 1);
}

// After every plate appearance each fielder may be hurt in a collision: with injuries on,
// some fielders of a few hundred games leave hurt (and no batter who never fielded); with
// injuries off nobody does.
TEST_F(Sim, InjuryRollsHurtFieldersWhenInjuriesAreOn) {
    for (int option : {4, 0}) {
        int hurt = 0;
        for (uint32_t seed = 1; seed <= (option ? 200u : 40u); seed++) {
            setup(int(seed % 14), 14 + int(seed % 16), seed, 0, 9, option);
            int before[2][25];
            for (int side = 0; side < 2; side++)
                for (int slot = 0; slot < 25; slot++)
                    before[side][slot] = PLAYERDB_GetAttribute(ROSTER_SlotRatings(side, slot), 25);
            SIM_PlayGame();
            for (int side = 0; side < 2; side++)
                for (int slot = 0; slot < 25; slot++) {
                    if (PLAYERDB_GetAttribute(ROSTER_SlotRatings(side, slot), 25) ==
                        before[side][slot])
                        continue;
                    hurt++;
                    EXPECT_TRUE(STATS_HasAppeared(side, slot)) << "only players in the field";
                }
        }
        if (option)
            EXPECT_GT(hurt, 0);
        else
            EXPECT_EQ(hurt, 0);
    }
}

// The designated hitter is the bench player with the most home runs, pitchers excluded.
TEST_F(Sim, DesignatedHitterIsTheBenchSlugger) {
    setup(6, 24, 3, 1);
    ASSERT_EQ(FE_settings.byte(FE_DHRULE), 1);
    int chosen[2] = {-1, -1};
    for (int side = 0; side < 2; side++) {
        bool infield[25] = {};
        for (int p = 0; p < 9; p++) infield[ROSTER_ActorSlot(side * 10 + p)] = true;
        for (int slot = 0; slot < ROSTER_RosterCount(side); slot++)
            if (!infield[slot] && !ROSTER_SlotPitcher(side, slot)) chosen[side] = slot;
        ASSERT_GE(chosen[side], 0);
        STATS_SetBatterField(STATS_gameBatting[side][chosen[side]].period[STATS_SEASON],
                             STATS_HOMERUNS, 30, 0);
        // A pitcher with more home runs is passed over.
        for (int slot = 0; slot < ROSTER_RosterCount(side); slot++)
            if (ROSTER_SlotPitcher(side, slot) && !infield[slot])
                STATS_SetBatterField(STATS_gameBatting[side][slot].period[STATS_SEASON],
                                     STATS_HOMERUNS, 60, 0);
    }
    SIM_PlayGame();
    for (int side = 0; side < 2; side++) {
        EXPECT_EQ(ROSTER_ActorSlot(side * 10 + 9), chosen[side]);
        EXPECT_TRUE(STATS_HasAppeared(side, chosen[side]));
        EXPECT_GT(
            STATS_GetPlayerStat(side, chosen[side], STATS_THISGAME, STATS_PLATEAPPEARANCES, 0), 0);
    }
}

} // namespace
