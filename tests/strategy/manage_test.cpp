// In-game management: the alignment presets on a fixture wall, preset navigation, the
// computer's alignments, bullpen, pinch hitter and replacements, and moving players.
#include "strategyfixture.h"

#include "anim.h"
#include "atbat.h"
#include "batter.h"
#include "bullpen.h"
#include "fe.h"
#include "fielddraw.h"
#include "fixmath.h"
#include "hud.h"
#include "controller.h"
#include "runner.h"
#include "stats.h"

#include <cmath>
#include <set>

using strategytest::draws;
using strategytest::StrategyFixture;

namespace {

class Manage : public StrategyFixture {
  protected:
    void SetUp() override {
        StrategyFixture::SetUp();
        // A wall from the left-field line (x -5000) to straight-away centre-left
        // (-2500, 2500): rays from 45 to 90 degrees meet it, the rest meet nothing.
        std::memset(&FIELDDRAW_wallOutline, 0, sizeof FIELDDRAW_wallOutline);
        FIELDDRAW_wallOutline.count = 1;
        FIELDDRAW_wallOutline.point[0] = {-5000, 0, 200, 0};
        FIELDDRAW_wallOutline.point[1] = {-2500, 2500, 200, 0};
        HUD_substitutionQueue = {};
        // Everybody on the field has appeared; the bench and the bullpen have not.
        for (int side = 0; side < 2; side++)
            for (int slot = 0; slot < 10; slot++) STATS_MarkAppeared(STATS_ActorBits(side, slot));
    }
    static double distance(const MANAGE_Spot &s) { return std::hypot(double(s.x), double(s.z)); }
    static int queued(int side) { return HUD_substitutionQueue.count[side]; }
};

TEST_F(Manage, OutfieldPresetsStandBetweenTheInfieldAndTheWall) {
    MANAGE_BuildAlignmentSpots();
    // The wall along a ray at angle a lies where r (sin a + cos a) = 5000; no wall: 4800.
    auto wall = [](int degrees) {
        const double a = degrees * M_PI / 180;
        return degrees >= 45 ? 5000 / (std::sin(a) + std::cos(a)) : 4800.0;
    };
    struct Case {
        int preset;
        double factor;
        int left, centre, right;
    };
    for (const Case c : {Case{8, 0.8, 75, 45, 15}, Case{6, 0.6, 85, 55, 25},
                         Case{15, 0.0, 75, 45, 15}, Case{14, 0.4, 70, 40, 10}}) {
        const int angles[3] = {c.left, c.centre, c.right};
        for (int i = 0; i < 3; i++) {
            const MANAGE_Spot &s = MANAGE_outfieldPresets[c.preset][i];
            const double r = 2720 + (wall(angles[i]) - 2720) * c.factor;
            EXPECT_NEAR(distance(s), r, r * 0.01) << c.preset << " " << i;
            const double angle = std::atan2(-double(s.x), double(s.z)) * 180 / M_PI;
            EXPECT_NEAR(angle, angles[i], 0.5) << c.preset << " " << i;
        }
    }
    // The fixed preset and the custom presets.
    EXPECT_EQ(MANAGE_outfieldPresets[16][1].x, -1749);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(MANAGE_outfieldPresets[17][i].x, MANAGE_outfieldPresets[0][i].x);
        EXPECT_EQ(MANAGE_outfieldPresets[18][i].z, MANAGE_outfieldPresets[0][i].z);
    }
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(MANAGE_infieldPresets[21][i].x, MANAGE_infieldPresets[0][i].x);
}

TEST_F(Manage, AlignmentsMoveTheFieldersOnTheField) {
    MANAGE_BuildAlignmentSpots();
    GAME_state[GAME_BATTINGSIDE] = 0;
    GAME_block.fieldingTeam = 10;
    for (int position = 0; position < 9; position++) {
        GAME_Actor &f = GAME_actors[10 + position];
        f.teamBits |= GAME_TB_ONFIELD;
        f.position[0] = f.position[2] = 0;
        f.actionWord = 0;
    }
    // The outfielders run to the preset's spots, which become their standard points.
    MANAGE_SetOutfieldAlignment(16, 1, 0);
    for (int i = 0; i < 3; i++) {
        const GAME_Actor &f = GAME_actors[16 + i];
        EXPECT_NE(f.actionWord, 0) << i;
        EXPECT_EQ(f.runTarget[0], MANAGE_outfieldPresets[16][i].x) << i;
        EXPECT_EQ(f.runTarget[2], MANAGE_outfieldPresets[16][i].z) << i;
        EXPECT_EQ(MANAGE_FielderSpot(6 + i).z, MANAGE_outfieldPresets[16][i].z) << i;
        EXPECT_EQ(f.playFlags & 0x18u, 0u) << "the repositioning bits last only the call";
    }
    // The shortstop goes to his new spot.
    MANAGE_SetInfieldAlignment(12);
    const GAME_Actor &ss = GAME_actors[14];
    EXPECT_EQ(ss.runTarget[0], MANAGE_infieldPresets[12][2].x);
    EXPECT_EQ(ss.runTarget[2], MANAGE_infieldPresets[12][2].z);
    // A fielder off the field is not sent, though his spot moves.
    GAME_Actor &lf = GAME_actors[16];
    lf.teamBits &= ~GAME_TB_ONFIELD;
    lf.actionWord = 0;
    MANAGE_SetOutfieldAlignment(0, 1, 1);
    EXPECT_EQ(lf.actionWord, 0);
    EXPECT_EQ(MANAGE_FielderSpot(6).x, MANAGE_outfieldPresets[0][0].x);
}

TEST_F(Manage, CustomPresetsBelongToTheHalfThatBats) {
    MANAGE_BuildAlignmentSpots();
    const int32_t point[3] = {-3000, 0, 3100};
    GAME_state[GAME_BATTINGSIDE] = 0;
    MANAGE_SetCustomSpot(7, point);
    EXPECT_EQ(MANAGE_outfieldPresets[18][1].x, -3000);
    EXPECT_EQ(MANAGE_FielderSpot(7).z, 3100);
    EXPECT_EQ(GAME_state[STRATEGY_GS_OUTFIELDPRESET], 17);
    GAME_state[GAME_BATTINGSIDE] = 1;
    MANAGE_SetOutfieldAlignment(17, 1, 1);
    EXPECT_EQ(MANAGE_FielderSpot(7).x, MANAGE_outfieldPresets[0][1].x);
    GAME_state[GAME_BATTINGSIDE] = 0;
    MANAGE_SetOutfieldAlignment(-1, 1, 1);
    EXPECT_EQ(MANAGE_FielderSpot(7).x, -3000);
    // Store 0 applies the preset but keeps the current index.
    MANAGE_SetOutfieldAlignment(4, 1, 0);
    EXPECT_EQ(GAME_state[STRATEGY_GS_OUTFIELDPRESET], 17);
    MANAGE_SetCustomSpot(1, point); // the pitcher has no spot to drag
    EXPECT_EQ(GAME_state[STRATEGY_GS_INFIELDPRESET], 0);
    MANAGE_SetInfieldAlignment(12);
    EXPECT_EQ(MANAGE_FielderSpot(4).x, -2288);
    // The second custom presets are never made current: the index stays inside the tables.
    MANAGE_SetInfieldAlignment(21);
    MANAGE_SetOutfieldAlignment(18, 1, 1);
    EXPECT_EQ(GAME_state[STRATEGY_GS_INFIELDPRESET], 20);
    EXPECT_EQ(GAME_state[STRATEGY_GS_OUTFIELDPRESET], 17);
    EXPECT_EQ(MANAGE_FielderSpot(7).x, -3000); // side 0 bats: preset 18's spots
}

TEST_F(Manage, PresetNavigation) {
    struct Case {
        int outfield, preset, entry, next;
    };
    for (const Case c : {Case{1, 0, 0, 1}, Case{1, 3, 1, 9}, Case{1, 15, 3, 15}, Case{1, 16, 0, 16},
                         Case{1, 18, 2, 18}, Case{0, 7, 2, 8}, Case{0, 13, 1, 12},
                         Case{0, 20, 0, 20}, Case{0, 21, 3, 21}})
        EXPECT_EQ(c.outfield ? MANAGE_OutfieldNeighbour(c.preset, c.entry)
                             : MANAGE_InfieldNeighbour(c.preset, c.entry),
                  c.next)
            << c.outfield << " " << c.preset << " " << c.entry;
}

TEST_F(Manage, ComputerAlignmentsFollowTheBatter) {
    struct Out {
        int bats, power, preset;
    };
    for (const Out c :
         {Out{1, 99, 9}, Out{1, 0, 14}, Out{0, 70, 7}, Out{0, 50, 1}, Out{0, 25, 5}}) {
        batter(7, c.bats);
        batter(17, c.power);
        EXPECT_EQ(MANAGE_CpuOutfieldChoice(), c.preset) << c.bats << " " << c.power;
    }
    struct In {
        int runner, outs, power, contact, control, a18, bats, preset;
    };
    // Family 5 with a runner on first and at most one out; power picks deeper or shallower.
    setrating(1, 5, 22, 99); // the runner on first (actor 15) is fast
    const In cases[] = {
        {0, 0, 99, 50, 50, 0, 0, 2}, // strong bat: deeper
        {1, 1, 0, 50, 50, 0, 0, 8},  // runner on first: family 5, shallower, then toward second
        {1, 2, 50, 50, 50, 0, 0, 0}, // two outs: family 0
        {1, 0, 50, 50, 50, 1, 0, 8}, // a fast runner and bat control: cover second
        {1, 0, 50, 20, 50, 1, 0, 5}, // ... unless a weak right-handed pull hitter bats
        {0, 0, 50, 0, 50, 0, 1, 3},  // a weak left-handed bat: pull toward right
        {0, 0, 50, 0, 50, 0, 0, 1},  // a weak right-handed bat: pull toward left
    };
    for (const In &c : cases) {
        bases(c.runner);
        count(0, 0, c.outs);
        batter(17, c.power), batter(15, c.contact), batter(16, c.control), batter(18, c.a18),
            batter(7, c.bats);
        EXPECT_EQ(MANAGE_CpuInfieldChoice(), c.preset)
            << c.runner << " " << c.power << " " << c.contact;
    }
    MANAGE_BuildAlignmentSpots();
    GAME_state[STRATEGY_GS_OUTFIELDPRESET] = 2;
    MANAGE_CpuOutfieldAlignment(0); // with apply 0 the current preset stays
    EXPECT_EQ(GAME_state[STRATEGY_GS_OUTFIELDPRESET], 2);
    MANAGE_CpuOutfieldAlignment(1);
    EXPECT_EQ(GAME_state[STRATEGY_GS_OUTFIELDPRESET], 1);
}

TEST_F(Manage, MovingAPlayer) {
    EXPECT_EQ(MANAGE_MovePlayer(0, 4, 4), 0); // already there
    EXPECT_EQ(MANAGE_MovePlayer(0, 4, 12), 1);
    EXPECT_EQ(GAME_actors[4].teamBits & GAME_TB_SLOT, 12u);
    EXPECT_EQ(GAME_actors[4].ratings, 12);
    EXPECT_EQ(MANAGE_MovePlayer(1, 10, 3), 0); // out of range
    // Moving the batter rebuilds his line of this game in the caption text.
    std::memset(GAME_state.text(GAME_GAMELINE), 'x', GAME_GAMELINEBYTES);
    EXPECT_EQ(MANAGE_MovePlayer(1, 3, 12), 1);
    EXPECT_NE(GAME_state.text(GAME_GAMELINE)[0], 'x');
    EXPECT_EQ(GAME_state.text(GAME_GAMELINE)[GAME_GAMELINEBYTES - 1], 0);
    // A computer side shows a notice, a human side does not.
    EXPECT_EQ(MANAGE_MovePlayerWithNotice(0, 5, 13), 1);
    EXPECT_EQ(queued(0), 1);
    GAME_state[GAME_CONTROLLERSIDES + 2] = 1;
    CONTROLLER_slots[2].mode = 0;
    EXPECT_EQ(MANAGE_MovePlayerWithNotice(1, 5, 13), 1);
    EXPECT_EQ(queued(1), 0);
}

TEST_F(Manage, ANewManTakesOverHisPlace) {
    // A fast runner after a slow one runs at his own pace.
    setrating(0, 12, 22, 99), setrating(0, 13, 22, 0);
    const auto speedclass = [] { return (GAME_actors[4].teamBits & RUNNER_TB_SPEEDCLASS) >> 19; };
    MANAGE_MovePlayer(0, 4, 13);
    const uint32_t slow = speedclass();
    MANAGE_MovePlayer(0, 4, 12);
    EXPECT_LT(speedclass(), slow);

    // The bullpen's choice is the last pitcher to enter and comes in ready to pitch.
    setrating(0, 1, 25, 12); // the man on the mound is hurt
    for (int slot = 15; slot < 25; slot++) setpitcher(0, slot, 63, 1);
    setpitcher(0, 20, 63, 2), setpitcher(0, 20, 46, 180);
    GAME_state[GAME_INNING] = 4;
    MANAGE_CpuReliefChoice();
    ASSERT_EQ(GAME_actors[1].teamBits & GAME_TB_SLOT, 20u);
    EXPECT_EQ(GAME_state[ATBAT_LASTPITCHER], 20);
    EXPECT_EQ(ATBAT_ArmWarmth(0, 20), int(ATBAT_FULLWARM));

    // A switch hitter faces the new pitcher's hand from the other box, unless he is already
    // walking off.
    batter(7, 2);
    GAME_actors[1].anim.flags |= ANIM_MIRRORED; // a left-hander now on the mound
    struct Case {
        int slot;
        uint32_t walkingOff;
        int box;
    };
    for (const Case c : {Case{21, 0, 0}, Case{22, RUNNER_TB_DUGOUTWALK, 1}}) {
        GAME_state[BATTER_OTHERSIDE] = 1;
        GAME_actors[13].teamBits |= c.walkingOff;
        EXPECT_EQ(MANAGE_MovePlayerWithNotice(0, 1, c.slot), 1);
        EXPECT_EQ(GAME_state[BATTER_OTHERSIDE], c.box) << c.slot;
    }
}

TEST_F(Manage, PositionFitness) {
    setrating(0, 12, 9, 5);
    EXPECT_EQ(MANAGE_PositionFitness(0, 15, 5), -1); // a pitcher in the field
    EXPECT_EQ(MANAGE_PositionFitness(0, 12, 1), -1); // a fielder on the mound
    // Ratings all 0: the own position and no attribute 8.
    EXPECT_EQ(MANAGE_PositionFitness(0, 12, 5), 70);
    EXPECT_EQ(MANAGE_PositionFitness(0, 12, 4), 20);
    setrating(0, 12, 10, 2); // attribute 10 at 2 earns 20
    EXPECT_EQ(MANAGE_PositionFitness(0, 12, 5), 90);
    setrating(0, 12, 10, 1);
    EXPECT_EQ(MANAGE_PositionFitness(0, 12, 5), 70);
    setrating(0, 12, 10, 0);
    setrating(0, 12, 7, 2); // a switch hitter earns nothing for it here
    EXPECT_EQ(MANAGE_PositionFitness(0, 12, 5), 70);
    setrating(0, 12, 7, 0);
    setrating(0, 12, 19, 99); // arm: weight 5 at third
    EXPECT_EQ(MANAGE_PositionFitness(0, 12, 5), 70 + 5 * 7);
}

TEST_F(Manage, BullpenOrderByInnings) {
    // The fielding side (0): its man on the mound is hurt; two healthy relievers, a
    // closer in slot 18 and a middle man in slot 20, and a tired middle man in 16.
    setrating(0, 1, 25, 12);
    for (int slot = 15; slot < 25; slot++) setpitcher(0, slot, 63, 1);
    setpitcher(0, 18, 63, 3), setpitcher(0, 18, 46, 200);
    setpitcher(0, 20, 63, 2), setpitcher(0, 20, 46, 180);
    setpitcher(0, 16, 63, 2), setpitcher(0, 16, 46, 40);
    struct Case {
        int inning, slot;
    };
    for (const Case c : {Case{8, 18}, Case{9, 18}, Case{5, 20}}) {
        MANAGE_MovePlayer(0, 1, 1);
        GAME_state[GAME_INNING] = uint8_t(c.inning);
        MANAGE_CpuReliefChoice();
        EXPECT_EQ(GAME_actors[1].teamBits & GAME_TB_SLOT, uint32_t(c.slot)) << c.inning;
    }
    // No healthy middle man: the closer's result.
    setrating(0, 20, 25, 11), setrating(0, 16, 25, 11);
    MANAGE_MovePlayer(0, 1, 1);
    MANAGE_CpuReliefChoice();
    EXPECT_EQ(GAME_actors[1].teamBits & GAME_TB_SLOT, 18u);
    // A healthy man on the mound with energy left stays when the hook says no.
    setrating(0, 1, 25, 0);
    setpitcher(0, 1, 46, 250), setpitcher(0, 1, 53, 50);
    MANAGE_MovePlayer(0, 1, 1);
    MANAGE_CpuReliefChoice();
    EXPECT_EQ(GAME_actors[1].teamBits & GAME_TB_SLOT, 1u);
}

TEST_F(Manage, PinchHitterOnlyForThePitchersSpotWhileAFreshArmIsLeft) {
    std::memset(CPUMGR_tables[CPUMGR_PINCHHIT], 100, 1110);
    GAME_state[GAME_INNING] = 7;
    setrating(1, 12, 15, 99), setrating(1, 12, 16, 99);
    GAME_block.batter = 13; // a position player
    MANAGE_CpuPinchHitter();
    EXPECT_EQ(GAME_actors[13].teamBits & GAME_TB_SLOT, 3u);
    GAME_block.batter = 11;                                           // the pitcher
    for (int slot = 15; slot < 25; slot++) setrating(1, slot, 24, 3); // every arm has injury days
    MANAGE_CpuPinchHitter();
    EXPECT_EQ(GAME_actors[11].teamBits & GAME_TB_SLOT, 1u);
    setrating(1, 20, 24, 0);
    MANAGE_CpuPinchHitter();
    EXPECT_EQ(GAME_actors[11].teamBits & GAME_TB_SLOT, 12u);
    EXPECT_EQ(queued(1), 1);
}

TEST_F(Manage, AnInjuredFielderMakesWayForTheFittestBenchPlayer) {
    setrating(0, 5, 25, 11);
    setrating(0, 11, 9, 7), setrating(0, 12, 9, 5);
    MANAGE_CpuSubstitutions();
    EXPECT_EQ(GAME_actors[5].teamBits & GAME_TB_SLOT, 12u);
    // After the fifth a fielder with three errors goes 10% of the time.
    GAME_state[GAME_INNING] = 6;
    STATS_SetBatterField(STATS_gameBatting[0][2].period[STATS_THISGAME], 24, 3, 0);
    ASSERT_GE(STATS_GetPlayerStat(0, 2, STATS_THISGAME, STATS_ERRORS, 0), 3);
    draws = {3276};
    MANAGE_CpuSubstitutions();
    EXPECT_EQ(GAME_actors[2].teamBits & GAME_TB_SLOT, 2u);
    draws = {3275};
    MANAGE_CpuSubstitutions();
    EXPECT_NE(GAME_actors[2].teamBits & GAME_TB_SLOT, 2u);
}

} // namespace

namespace {

// The codes held on each controller slot, for the pad shortcuts.
std::set<std::pair<int, int>> heldcodes;
int scriptedtest(int controller, int code) { return heldcodes.count({controller, code}) ? 1 : 0; }

class PadShortcuts : public Manage {
  protected:
    void SetUp() override {
        Manage::SetUp();
        MANAGE_controlTest = scriptedtest;
        heldcodes.clear();
        GAME_state[GAME_CONTROLLERSIDES + 2] = 1; // slot 2 bats (side 1)
        GAME_state[GAME_CONTROLLERSIDES + 5] = 0; // slot 5 fields
        MANAGE_HideStrategyOverlays();
        MANAGE_BuildAlignmentSpots();
    }
    void TearDown() override { MANAGE_controlTest = MANAGE_SlotControlTest; }
    static void hold(int slot, std::initializer_list<int> codes) {
        heldcodes.clear();
        for (int c : codes) heldcodes.insert({slot, c});
    }
};

TEST_F(PadShortcuts, OffenceMenuOpensForTheBattingSideAndSetsCalls) {
    hold(5, {3, 4}); // a fielding slot cannot open it
    MANAGE_OffenseMenuInput();
    EXPECT_EQ(GAME_state[MANAGE_GS_OFFENSEMENU], 8);
    struct Case {
        int code, call;
    };
    for (const Case c : {Case{4, 1}, Case{5, 0}, Case{6, 2}, Case{7, 3}, Case{8, 9}, Case{9, 10},
                         Case{14, 4}, Case{15, 5}, Case{16, 7}, Case{18, 8}, Case{19, 8}}) {
        hold(2, {3, c.code});
        MANAGE_OffenseMenuInput();
        EXPECT_EQ(GAME_state[MANAGE_GS_OFFENSEMENU], 2);
        EXPECT_EQ(STRATEGY_state.STRATEGY_offense, c.call) << c.code;
    }
    // The sacrifice bunt only with a runner on.
    hold(2, {3, 17});
    MANAGE_OffenseMenuInput();
    EXPECT_EQ(STRATEGY_state.STRATEGY_offense, 8);
    bases(4);
    MANAGE_OffenseMenuInput();
    EXPECT_EQ(STRATEGY_state.STRATEGY_offense, 6);
    hold(2, {3, 21});
    MANAGE_OffenseMenuInput();
    EXPECT_EQ(STRATEGY_state.leadOff[2], 2);
    EXPECT_EQ(STRATEGY_state.baseRunning[3], 2);
    // Releasing code 3 closes the menu.
    hold(2, {});
    MANAGE_OffenseMenuInput();
    EXPECT_EQ(GAME_state[MANAGE_GS_OFFENSEMENU], 8);
}

TEST_F(PadShortcuts, DoubleStealOnlyWithExactlyTwoOn) {
    struct Case {
        int pattern;
        bool goes;
    };
    for (const Case c : {Case{3, true}, Case{5, true}, Case{7, false}, Case{1, false}}) {
        for (GAME_Actor &a : GAME_actors) a.playFlags = 0;
        bases(c.pattern);
        hold(2, {3, 13});
        MANAGE_OffenseMenuInput();
        int going = 0;
        for (int base = 1; base <= 3; base++)
            if (GAME_block.runners[base] >= 0)
                going += (GAME_actors[GAME_block.runners[base]].playFlags & STRATEGY_GOFLAG) != 0;
        EXPECT_EQ(going, c.goes ? 2 : 0) << c.pattern;
    }
}

TEST_F(PadShortcuts, DefenceMenuMovesPresetsAndSetsPitchModes) {
    GAME_state[STRATEGY_GS_OUTFIELDPRESET] = 0;
    hold(5, {22, 23}); // one step deeper
    MANAGE_DefenseMenuInput();
    EXPECT_EQ(GAME_state[MANAGE_GS_DEFENSEMENU], 5);
    EXPECT_EQ(GAME_state[STRATEGY_GS_OUTFIELDPRESET], 2);
    hold(5, {22, 35});
    MANAGE_DefenseMenuInput();
    EXPECT_EQ(GAME_state[STRATEGY_GS_INFIELDPRESET], 10);
    hold(5, {22, 28});
    MANAGE_DefenseMenuInput();
    EXPECT_EQ(GAME_state[STRATEGY_GS_INFIELDPRESET], 12);
    for (auto [code, mode] :
         {std::pair{36, 1}, std::pair{40, 6}, std::pair{42, 5}, std::pair{43, 8}}) {
        hold(5, {22, code});
        MANAGE_DefenseMenuInput();
        EXPECT_EQ(STRATEGY_state.pitchMode, mode) << code;
    }
    // Manager mode takes the pad shortcuts away.
    EMANAGER_TurnOn();
    hold(5, {22, 41});
    MANAGE_DefenseMenuInput();
    EXPECT_EQ(STRATEGY_state.pitchMode, 8);
    EMANAGER_Reset();
    MANAGE_HideStrategyOverlays();
    EXPECT_EQ(GAME_state[MANAGE_GS_DEFENSEMENU], 8);
}

TEST_F(Manage, SwappingFieldersKeepsIdentityAndSwapsTheBattingOrder) {
    for (int i = 0; i < 9; i++) GAME_block.battingOrder[0][i] = uint8_t((i + 3) % 9);
    GAME_actors[4].controller = 6;
    GAME_actors[4].position[0] = 111;
    MANAGE_SwapSlots(0, 4, 6);
    EXPECT_EQ(GAME_actors[4].teamBits & GAME_TB_SLOT, 6u);
    EXPECT_EQ(GAME_actors[6].teamBits & GAME_TB_SLOT, 4u);
    EXPECT_EQ(GAME_actors[4].fieldingSlot, 4);
    EXPECT_EQ(GAME_actors[4].controller, 6);
    EXPECT_EQ(GAME_actors[6].position[0], 111);
    EXPECT_EQ(GAME_actors[4].ratings, 6);
    EXPECT_EQ(GAME_block.battingOrder[0][1], 6); // was position 4
    EXPECT_EQ(GAME_block.battingOrder[0][3], 4); // was position 6
}

} // namespace
