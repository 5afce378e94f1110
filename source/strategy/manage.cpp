// In-game management: moving players, the alignment presets and the computer's lineup
// moves (alignments, bullpen, pinch hitter, replacements).
#include "strategy.h"

#include "anim.h"
#include "batter.h"
#include "emanager.h"
#include "bullpen.h"
#include "fe.h"
#include "fielddraw.h"
#include "fielder.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gameloop.h"
#include "hud.h"
#include "hudscale.h"
#include "playerdb.h"
#include "runner.h"
#include "stats.h"
#include "statslive.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace {

// Twenty infield layouts, each holding x and z for positions 2 to 5 in the order of
// infieldposition. MANAGE_BuildAlignmentSpots copies them to presets 0 to 19, and row 0 also seeds
// both custom presets. The row numbers are the ones MANAGE_infieldNext steps between, in four
// groups of five, so reordering rows means reordering that table too.
constexpr MANAGE_Spot fixedinfield[20][4] = {
    {{-215, 1718}, {-983, 1964}, {-2016, 1013}, {-1678, 242}},
    {{-576, 1840}, {-1536, 1813}, {-1984, 840}, {-1792, 186}},
    {{-297, 1990}, {-1031, 2097}, {-2100, 1028}, {-2075, 301}},
    {{-241, 1884}, {-944, 2000}, {-1820, 1457}, {-1904, 586}},
    {{-327, 1540}, {-944, 1480}, {-1480, 853}, {-1507, 286}},
    {{-400, 1720}, {-1312, 1786}, {-1895, 995}, {-1696, 349}},
    {{-576, 1720}, {-1408, 1626}, {-1824, 906}, {-1744, 240}},
    {{-480, 1946}, {-1408, 2005}, {-1891, 1350}, {-1905, 473}},
    {{-241, 1907}, {-967, 1955}, {-1777, 1469}, {-1744, 746}},
    {{-341, 1552}, {-981, 1659}, {-1536, 1185}, {-1550, 343}},
    {{-161, 2026}, {-1038, 1872}, {-1863, 853}, {-1934, 156}},
    {{-352, 1720}, {-1440, 1746}, {-1996, 660}, {-2112, 133}},
    {{-190, 2215}, {-1184, 2266}, {-2288, 1146}, {-2204, 204}},
    {{-128, 1920}, {-928, 1920}, {-1616, 1346}, {-1744, 333}},
    {{-134, 1564}, {-839, 1670}, {-1621, 947}, {-1564, 132}},
    {{-252, 965}, {-725, 1635}, {-1664, 640}, {-962, 251}},
    {{-332, 1066}, {-896, 1560}, {-1561, 575}, {-746, 221}},
    {{-320, 1250}, {-736, 1760}, {-1792, 893}, {-1248, 386}},
    {{-224, 742}, {-464, 1586}, {-1568, 1026}, {-1120, 440}},
    {{-224, 597}, {-704, 1346}, {-1328, 733}, {-608, 253}},
};

// The cells of the built outfield presets: (depth factor in 16.16, angle row).
struct Cell {
    int preset, factor, row;
};
// Tenths as a 16.16 fraction, rounded down: F(6) is 39321.
constexpr int F(int tenths) { return tenths * 65536 / 10; }
constexpr Cell cells[16] = {
    {0, F(6), 2},  {1, F(6), 1},  {2, F(7), 2},  {3, F(6), 3}, {4, F(5), 2},  {5, F(5), 1},
    {6, F(6), 0},  {7, F(7), 1},  {8, F(8), 2},  {9, F(7), 3}, {10, F(6), 4}, {11, F(5), 3},
    {12, F(4), 2}, {13, F(4), 1}, {14, F(4), 3}, {15, 0, 2},
};
// Degrees for positions 6, 7 and 8, measured from the +z axis towards -x, so 45 is the middle of
// the field. Each row turns the whole outfield five degrees from the row before; row 2 is the
// symmetrical one.
constexpr int angles[5][3] = {{85, 55, 25}, {80, 50, 20}, {75, 45, 15}, {70, 40, 10}, {65, 35, 5}};

// Infield positions 2..5 in preset order (first, second, short, third) and outfield 6..8.
constexpr int infieldposition[4] = {2, 3, 4, 5};

// An outfielder's repositioning bits, set while an alignment sends him to his new spot.
constexpr uint32_t REPOSITIONING = 0x18;

// A position's spot is its standard field point: where the fielders take the field and
// where they go back to between plays.
void setspot(int position, const MANAGE_Spot &spot) {
    // Writes only the live field point. The saved copy in GAME_block goes stale until keepfield
    // runs, so every caller that changes a spot ends with it, except MANAGE_RestoreField, which
    // reads its spots from that copy.
    int32_t *p = FIELDER_fieldPoints[FIELDER_PT_STANDARD + position];
    p[0] = spot.x;
    p[1] = 0;
    p[2] = spot.z;
}

int battingside() { return GAME_state[GAME_BATTINGSIDE] & 1; }
int fieldingside() { return battingside() ^ 1; }

// The block's copies of the custom presets (halves 0 and 1: infield presets 20, 21, outfield
// 17, 18) and of the spots of positions 2..8, refreshed whenever either changes.
void keepfield() {
    // Half h is preset 20 + h in the infield and 17 + h in the outfield. The fielder spots are
    // stored from index 0 for position 2, as x and z without the height, which setspot always
    // makes 0.
    for (int h = 0; h < 2; h++) {
        for (int i = 0; i < 4; i++) {
            GAME_block.customInfield[h][i][0] = MANAGE_infieldPresets[20 + h][i].x;
            GAME_block.customInfield[h][i][1] = MANAGE_infieldPresets[20 + h][i].z;
        }
        for (int i = 0; i < 3; i++) {
            GAME_block.customOutfield[h][i][0] = MANAGE_outfieldPresets[17 + h][i].x;
            GAME_block.customOutfield[h][i][1] = MANAGE_outfieldPresets[17 + h][i].z;
        }
    }
    for (int position = 2; position <= 8; position++) {
        const int32_t *p = FIELDER_fieldPoints[FIELDER_PT_STANDARD + position];
        GAME_block.fielderSpots[position - 2][0] = p[0];
        GAME_block.fielderSpots[position - 2][1] = p[2];
    }
}

// Capped at GAME_ROSTERSLOTS so that loops over the roster stay inside gamePlayers whatever count
// the state holds.
int rostercount(int side) {
    return std::min<int>(GAME_state[STATS_GS_ROSTERCOUNT + (side & 1)], GAME_ROSTERSLOTS);
}
const PLAYERDB_PlayerRatings &ratingsat(int side, int slot) {
    return GAME_block.gamePlayers[size_t(side & 1)][size_t(slot)];
}
// Goes from roster slot to pitcher record through the state's index table, 25 entries a side. An
// index of GAME_PITCHERSLOTS or more means the man has no pitcher record; the answer is then null,
// and condition and role read as 0.
const PLAYERDB_PitcherRatings *pitcherat(int side, int slot) {
    const int index = GAME_state[STATS_GS_PITCHERINDEX + 25 * (side & 1) + slot];
    return index < GAME_PITCHERSLOTS ? &GAME_block.gamePitchers[size_t(side & 1)][size_t(index)]
                                     : nullptr;
}
int attr(int side, int slot, int id) { return PLAYERDB_GetAttribute(&ratingsat(side, slot), id); }
int e8(int side, int slot, int id) { return CPUMGR_Eighth(attr(side, slot, id)); }
// Attribute 9 is the man's own position, compared with a position number in
// MANAGE_PositionFitness; 1 is pitcher.
int ispitcher(int side, int slot) { return attr(side, slot, 9) == 1; }
// The choosers in this file treat a type of 11 or more as too hurt to play; lower types do not bar
// a man.
int injurytype(int side, int slot) { return attr(side, slot, 25); }
int injurydays(int side, int slot) { return attr(side, slot, 24); }
int condition(int side, int slot) {
    const PLAYERDB_PitcherRatings *p = pitcherat(side, slot);
    return p ? PLAYERDB_GetPitcherAttribute(p, 46) : 0;
}
int role(int side, int slot) {
    const PLAYERDB_PitcherRatings *p = pitcherat(side, slot);
    return p ? PLAYERDB_GetPitcherAttribute(p, 63) : 0;
}
int appeared(int side, int slot) { return STATS_HasAppeared(side, slot); }

// Each side owns ten consecutive actors, indexed by position 0 to 9, so side 1's pitcher is actor
// 11.
GAME_Actor &actorat(int side, int position) {
    return GAME_block.actors[10 * (side & 1) + position];
}
int slotat(int side, int position) { return int(actorat(side, position).teamBits & GAME_TB_SLOT); }

} // namespace

// The angle is a fraction of a turn with 65536 as the full circle, so 45 degrees is 8192. A ray is
// cast from the origin 9600 units along it, and the distance to the point of impact is the answer.
// When the ray meets no wall, 4800 stands in.
int32_t MANAGE_WallDistance(int32_t a) {
    const int32_t from[3] = {0, 0, 0};
    const int32_t to[3] = {int32_t(-int64_t(fixsin(a)) * 9600 >> 16), 0,
                           int32_t(int64_t(fixcos(a)) * 9600 >> 16)};
    int32_t normal[3], hit[3];
    if (!FIELDDRAW_WallHitTest(from, to, normal, hit)) return 4800;
    return fixhypot(hit[0], hit[2]);
}

// Presets 0 to 19 are the fixed layouts; 20 and 21 are the two halves of the custom one. Half 21
// serves while side 0 bats, half 20 while side 1 bats, so each fielding side keeps its own.
MANAGE_Spot MANAGE_infieldPresets[22][4];
// Presets 0 to 15 are computed from the park's walls, 16 is a fixed set of spots, and 17 and 18
// are the custom halves, split by batting side like the infield's.
MANAGE_Spot MANAGE_outfieldPresets[19][3];

MANAGE_Spot MANAGE_FielderSpot(int position) {
    if (position < 0 || position > 8) return {0, 0};
    const int32_t *p = FIELDER_fieldPoints[FIELDER_PT_STANDARD + position];
    return {p[0], p[2]};
}

// For each computed preset, where a step leads: entry 0 to the next lower angle row, 1 deeper, 2
// to the next higher row, 3 shallower. A preset that names itself has no neighbour that way. From
// preset 0 (depth 0.6, row 2), entry 1 gives 2 at depth 0.7 and entry 3 gives 4 at 0.5.
const int8_t MANAGE_outfieldNext[16][4] = {
    {1, 2, 3, 4},    {6, 7, 0, 5},    {7, 8, 9, 0},     {0, 9, 10, 11},
    {5, 0, 11, 12},  {5, 1, 4, 13},   {6, 6, 1, 6},     {7, 7, 2, 1},
    {8, 8, 8, 2},    {2, 9, 9, 3},    {3, 10, 10, 10},  {4, 3, 11, 14},
    {13, 4, 14, 15}, {13, 5, 12, 15}, {12, 11, 14, 15}, {15, 12, 15, 15},
};
// Each group of five is a centre (0, 5, 10, 15) with four variants around it, and no step leaves
// its group. Entries 0 and 2 are opposites, as are 1 and 3: from variant 1, entry 2 returns to 0.
// Any other step jumps straight to another variant, so steps replace each other rather than add
// up.
const int8_t MANAGE_infieldNext[20][4] = {
    {1, 2, 3, 4},     {1, 2, 0, 4},     {1, 2, 3, 0},     {0, 2, 3, 4},     {1, 0, 3, 4},
    {6, 7, 8, 9},     {6, 7, 5, 9},     {6, 7, 8, 5},     {5, 7, 8, 9},     {6, 5, 8, 9},
    {11, 12, 13, 14}, {11, 12, 10, 14}, {11, 12, 13, 10}, {10, 12, 13, 14}, {11, 10, 13, 14},
    {16, 17, 18, 19}, {16, 17, 15, 19}, {16, 17, 18, 15}, {15, 17, 18, 19}, {16, 15, 18, 19},
};

// A custom preset, or a bad entry, has no row here and comes back unchanged.
int MANAGE_InfieldNeighbour(int preset, int entry) {
    if (preset < 0 || preset >= 20 || entry < 0 || entry > 3) return preset;
    return MANAGE_infieldNext[preset][entry];
}
int MANAGE_OutfieldNeighbour(int preset, int entry) {
    if (preset < 0 || preset >= 16 || entry < 0 || entry > 3) return preset;
    return MANAGE_outfieldNext[preset][entry];
}

// Must run after the park's walls are in place, because the outfield depths are measured against
// them. It also resets both custom presets to preset 0, so a saved field has to be restored after
// this, not before.
void MANAGE_BuildAlignmentSpots() {
    for (int p = 0; p < 20; p++)
        for (int i = 0; i < 4; i++) MANAGE_infieldPresets[p][i] = fixedinfield[p][i];
    for (const Cell &c : cells) {
        for (int i = 0; i < 3; i++) {
            const int angle = angles[c.row][i];
            const int32_t a = int32_t((int64_t(angle) << 16) / 360);
            const int64_t w = MANAGE_WallDistance(a);
            // The factor runs from 2720 units out (0) to the wall (1). With the wall at 4800 and a
            // factor of 0.8, r is 2720 + 1663 = 4383. Preset 15 has factor 0 and stands at 2720
            // whatever the park.
            const int64_t r = 2720 + (((w - 2720) * c.factor) >> 16);
            MANAGE_outfieldPresets[c.preset][i] = {int32_t(-int64_t(fixsin(a)) * r >> 16),
                                                   int32_t(int64_t(fixcos(a)) * r >> 16)};
        }
    }
    // These spots do not follow the depth and angle scheme, and MANAGE_outfieldNext has no row for
    // 16, so a step from it stays on 16.
    MANAGE_outfieldPresets[16][0] = {-1962, -284};
    MANAGE_outfieldPresets[16][1] = {-1749, 1920};
    MANAGE_outfieldPresets[16][2] = {341, 1813};
    for (int i = 0; i < 4; i++)
        MANAGE_infieldPresets[20][i] = MANAGE_infieldPresets[21][i] = fixedinfield[0][i];
    for (int i = 0; i < 3; i++)
        MANAGE_outfieldPresets[17][i] = MANAGE_outfieldPresets[18][i] =
            MANAGE_outfieldPresets[0][i];
    keepfield();
    STRATEGY_journal.spotsBuilt++;
}

// Carries the saved block back into the live presets and field points. An impossible bullpen place
// is emptied (255) and the rest still goes on, but the answer becomes 0. Any coordinate out of
// reach rejects all the spots together.
int MANAGE_RestoreField() {
    int taken = 1;
    for (auto &side : GAME_block.bullpen)
        for (uint8_t &place : side)
            if (place != 255 && place >= GAME_ROSTERSLOTS) place = 255, taken = 0;
    const auto inreach = [](std::span<const int32_t> words) {
        return std::all_of(words.begin(), words.end(), [](int32_t w) {
            return w >= -MANAGE_SPOTREACH && w <= MANAGE_SPOTREACH;
        });
    };
    // All three arrays are checked before anything is copied, so a bad block cannot leave the
    // field half restored. The counts are 2 x 4 x 2, 2 x 3 x 2 and 7 x 2 words and must follow the
    // arrays' sizes.
    if (!inreach({&GAME_block.customInfield[0][0][0], 16}) ||
        !inreach({&GAME_block.customOutfield[0][0][0], 12}) ||
        !inreach({&GAME_block.fielderSpots[0][0], 14})) {
        keepfield(); // the block keeps what the reset built
        return 0;
    }
    for (int h = 0; h < 2; h++) {
        for (int i = 0; i < 4; i++)
            MANAGE_infieldPresets[20 + h][i] = {GAME_block.customInfield[h][i][0],
                                                GAME_block.customInfield[h][i][1]};
        for (int i = 0; i < 3; i++)
            MANAGE_outfieldPresets[17 + h][i] = {GAME_block.customOutfield[h][i][0],
                                                 GAME_block.customOutfield[h][i][1]};
    }
    for (int position = 2; position <= 8; position++)
        setspot(position, {GAME_block.fielderSpots[position - 2][0],
                           GAME_block.fielderSpots[position - 2][1]});
    return taken;
}

// With -1 the current preset is laid out again, which also swaps in the right custom half after
// the sides change. Numbers outside -1 to 21 are ignored.
void MANAGE_SetInfieldAlignment(int n) {
    if (n == -1) n = GAME_state[STRATEGY_GS_INFIELDPRESET];
    if (n < 0 || n > 21) return;
    if (n == 21) n = 20; // the current index names the custom preset; the half picks its spots
    GAME_state[STRATEGY_GS_INFIELDPRESET] = uint8_t(n);
    if (n == 20 && battingside() == 0) n = 21;
    for (int i = 0; i < 4; i++) setspot(infieldposition[i], MANAGE_infieldPresets[n][i]);
    keepfield();
    FIELDER_HoldRunnerPositions(1);
}

// Like the infield, -1 repeats the current preset and 18 is stored as 17. The spots always change;
// fielders already on the field are also sent to them. With store 0 the new spots apply but the
// state keeps naming the old preset.
void MANAGE_SetOutfieldAlignment(int n, int send, int store) {
    if (n == -1) n = GAME_state[STRATEGY_GS_OUTFIELDPRESET];
    if (n < 0 || n > 18) return;
    if (n == 18) n = 17;
    if (store) GAME_state[STRATEGY_GS_OUTFIELDPRESET] = uint8_t(n);
    if (n == 17 && battingside() == 0) n = 18;
    const int32_t team = GAME_block.fieldingTeam;
    for (int i = 0; i < 3; i++) {
        const int position = 6 + i;
        setspot(position, MANAGE_outfieldPresets[n][i]);
        // fieldingTeam is used as the index of the side's first actor, so only 0 and 10 are
        // usable. With any other value the spots are set but nobody is sent.
        if (team != 0 && team != 10) continue;
        GAME_Actor &f = GAME_actors[team + position];
        if (!(f.teamBits & GAME_TB_ONFIELD)) continue;
        const uint32_t flags = f.playFlags;
        if (send) f.playFlags |= REPOSITIONING;
        RUNNER_SendFielderTo(&f, f.position, FIELDER_fieldPoints[FIELDER_PT_STANDARD + position],
                             RUNNER_OFFFIELD);
        // Puts back just the two repositioning bits as they were before the call, so other flag
        // changes made by RUNNER_SendFielderTo survive.
        if (send) f.playFlags = (f.playFlags & ~REPOSITIONING) | (flags & REPOSITIONING);
    }
    keepfield();
}

// Stores x and z of a three-word point in the custom half of the side now fielding, then makes the
// custom preset current. The other men of that infield or outfield therefore go to their custom
// spots too, not to the ones they had.
void MANAGE_SetCustomSpot(int position, const int32_t *point) {
    if (!point || position < 2 || position > 8) return;
    const MANAGE_Spot spot{point[0], point[2]};
    if (position <= 5) {
        const int preset = battingside() == 0 ? 21 : 20;
        const int i =
            int(std::find(infieldposition, infieldposition + 4, position) - infieldposition);
        MANAGE_infieldPresets[preset][i] = spot;
        MANAGE_SetInfieldAlignment(20);
    } else {
        const int preset = battingside() == 0 ? 18 : 17;
        MANAGE_outfieldPresets[preset][position - 6] = spot;
        MANAGE_SetOutfieldAlignment(17, 1, 1);
    }
}

namespace {
// Answers 1 for a batter whose attribute 7 is 1, and for a switch hitter (2) unless the pitcher's
// attribute 11 is 1. With no batter the answer is 0; with no pitcher a switch hitter gets 1.
int batterbox() {
    const int side = battingside();
    const GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    if (!b) return 0;
    const int bats = attr(side, int(b->teamBits & GAME_TB_SLOT), 7);
    const GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher);
    const int left = p ? attr(fieldingside(), int(p->teamBits & GAME_TB_SLOT), 11) == 1 : 0;
    return bats == 1 || (bats == 2 && !left) ? 1 : 0;
}
int batterslot() {
    const GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    return b ? int(b->teamBits & GAME_TB_SLOT) : 0;
}
} // namespace

// Starts from the angle row for the batter's box, then steps deeper or shallower by attribute 17
// scaled from 0..99 to 0..255. With box 1, a rating of 30 gives 77 and one step in, 3 to 11; a
// rating of 15 gives 38 and a second step, to 14.
int MANAGE_CpuOutfieldChoice() {
    int preset = batterbox() == 1 ? 3 : 1;
    const int p = attr(battingside(), batterslot(), 17) * 255 / 99;
    if (p > 150) preset = MANAGE_OutfieldNeighbour(preset, 1);
    if (p > 220) preset = MANAGE_OutfieldNeighbour(preset, 1);
    if (p < 80) preset = MANAGE_OutfieldNeighbour(preset, 3);
    if (p < 40) preset = MANAGE_OutfieldNeighbour(preset, 3);
    return preset;
}

// Picks group 5 to 9 with a man on first and fewer than two out, else group 0 to 4, and then steps
// within it. A later step can replace an earlier one: from 5, p of 6 leads to 7, and t of 1 with
// box 1 then leads to 8.
int MANAGE_CpuInfieldChoice() {
    const int side = battingside(), slot = batterslot();
    const GAME_Actor *first = GAME_ActorAt(GAME_block.runners[1]);
    const int outs = GAME_state[GAME_OUTS];
    int preset = first && outs <= 1 ? 5 : 0;
    const int p = e8(side, slot, 17), k = e8(side, slot, 16), t = e8(side, slot, 15);
    if (p >= 6) preset = MANAGE_InfieldNeighbour(preset, 1);
    if (p <= 2) preset = MANAGE_InfieldNeighbour(preset, 3);
    const int box = batterbox();
    const int a18 = attr(side, slot, 18);
    int fast = 0;
    // An actor's ratings index is side * GAME_ROSTERSLOTS + slot; the division and remainder take
    // it apart again. The range check keeps an unset index from reaching the player tables.
    if (first && first->ratings >= 0 && first->ratings < 2 * GAME_ROSTERSLOTS)
        fast = CPUMGR_Eighth(attr(first->ratings / GAME_ROSTERSLOTS,
                                  first->ratings % GAME_ROSTERSLOTS, 22)) >= 2;
    if (fast && p <= 4 && k >= 4 && outs <= 1) {
        if (!(a18 && box == 0 && t <= 3)) preset = MANAGE_InfieldNeighbour(preset, 2);
    } else if (t <= 1 || (t <= 3 && a18)) {
        preset = MANAGE_InfieldNeighbour(preset, box == 1 ? 2 : 0);
    }
    return preset;
}

// With apply 0 the choice is dropped and the current preset is laid out again, which still sends
// the fielders to their spots.
void MANAGE_CpuOutfieldAlignment(int apply) {
    const int preset = MANAGE_CpuOutfieldChoice();
    if (apply)
        MANAGE_SetOutfieldAlignment(preset, 1, 1);
    else
        MANAGE_SetOutfieldAlignment(-1, 1, 1);
}

void MANAGE_CpuInfieldAlignment(int apply) {
    const int preset = MANAGE_CpuInfieldChoice();
    MANAGE_SetInfieldAlignment(apply ? preset : -1);
}

// ---------------------------------------------------------------------------------------
// Moving players.

int MANAGE_SideIsHuman(int side) {
    // A controller in mode 3 does not make its side human, even when it is assigned to that side.
    for (int c = 0; c < GAME_CONTROLLERS; c++)
        if (GAME_state[GAME_CONTROLLERSIDES + c] == (side & 1) && CONTROLLER_slots[c].mode != 3)
            return 1;
    return 0;
}

// Puts a roster slot into one of the side's ten places and answers 1, or 0 when an argument is out
// of range or he is already there. Whether he is allowed to enter is for the caller to decide.
int MANAGE_MovePlayer(int side, int position, int slot) {
    if (side < 0 || side > 1 || position < 0 || position > 9 || slot < 0 ||
        slot >= GAME_ROSTERSLOTS)
        return 0;
    GAME_Actor &a = actorat(side, position);
    if (slotat(side, position) == slot && a.ratings == side * GAME_ROSTERSLOTS + slot) return 0;
    // The slot is held twice, in teamBits and in ratings. Both must change together, since slotat
    // reads the first and the runner's speed test in MANAGE_CpuInfieldChoice the second.
    a.teamBits = (a.teamBits & ~(GAME_TB_SLOT | GAME_TB_SIDE)) | uint32_t(slot) |
                 (side ? uint32_t(GAME_TB_SIDE) : 0u);
    a.ratings = side * GAME_ROSTERSLOTS + slot;
    RUNNER_SetSpeedClass(&a); // he runs at his own pace, not the last man's
    // He comes in with his own hand in the role of his place: nothing has changed for him.
    ANIM_UpdateHandedness(&a.anim);
    a.flagWord &= ~GAME_FW_ROLECHANGED;
    // A pinch hitter can stand at position 1 as well, so only a real pitcher is treated as taking
    // the mound.
    if (position == 1 && ispitcher(side, slot)) {
        // He takes the mound: during a game his entry settles the pitcher who leaves and
        // opens his own (the last pitcher to enter, his game, his counters, a save
        // situation); before one he is only the last pitcher to enter. Bits 5 and 6 of
        // byte 14 of his pitcher record are cleared.
        if (FE_gameInProgress)
            ATBAT_PitcherEnters(&a);
        else
            GAME_state[STATS_GS_CURRENTPITCHER + side] = uint8_t(slot);
        const int index = GAME_state[STATS_GS_PITCHERINDEX + 25 * side + slot];
        if (index < GAME_PITCHERSLOTS)
            GAME_block.gamePitchers[size_t(side)][size_t(index)].v[3] &= ~(0x60u << 16);
    }
    // The computer's choosers skip men who have appeared, so this keeps a player who has been used
    // from being picked again.
    if (FE_gameInProgress) STATS_MarkAppeared(GAME_ActorBits(&a));
    // The current batter's line of this game in his caption text.
    if (GAME_ActorIndex(&a) == GAME_block.batter) {
        char *line = GAME_state.text(GAME_GAMELINE);
        std::memset(line, 0, GAME_GAMELINEBYTES);
        // 260 units at the HUD's 16.16 scale, rounded, less 50: at scale 1.0 the width is 210. If
        // the first format answers more than 12, the line is written again in the other form.
        const int width = int((int64_t{260} * HUD_scaleX + 32768) / 65536) - 50;
        const std::span<char> text(line, GAME_GAMELINEBYTES);
        if (STATS_FormatGameLine(side, slot, text, GAME_GAMELINEBYTES, width, 0) > 12)
            STATS_FormatGameLine(side, slot, text, GAME_GAMELINEBYTES, width, 1);
        line[GAME_GAMELINEBYTES - 1] = 0;
    }
    return 1;
}

int MANAGE_MovePlayerWithNotice(int side, int position, int slot) {
    if (side < 0 || side > 1 || position < 0 || position > 9) return 0;
    // The outgoing man must be read before the move overwrites him, as the notice names both. Only
    // a computer side's changes are announced.
    const int old = slotat(side, position);
    if (!MANAGE_SideIsHuman(side) && old != slot) HUD_QueueSubstitution(side, slot, old, position);
    const int moved = MANAGE_MovePlayer(side, position, slot);
    if (!moved) return 0;
    // The batter takes his box again when he is the new man, or when the fielding side has a
    // new pitcher (a switch hitter may change boxes); not once he is walking off or out.
    GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    const int own = b && b == &actorat(side, position);
    const int newpitcher = position == 1 && side == fieldingside();
    if (b && (own || newpitcher) && !(b->teamBits & RUNNER_TB_DUGOUTWALK) &&
        !(b->playFlags & RUNNER_PF_OUT)) {
        // While the manager overlay holds box entries, the need is only noted. Several moves in
        // one visit then lead to a single entry, made by MANAGE_TakeHeldBoxEntry.
        if (EMANAGER_HoldsBoxEntry())
            MANAGE_boxEntryHeld = 1;
        else
            BATTER_EnterBox();
    }
    return moved;
}

int32_t MANAGE_boxEntryHeld = 0;

void MANAGE_TakeHeldBoxEntry() {
    if (!MANAGE_boxEntryHeld) return;
    // Cleared before the batter is checked again: he may have started walking off or been put out
    // since the entry was held, and then it lapses.
    MANAGE_boxEntryHeld = 0;
    GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    if (b && !(b->teamBits & RUNNER_TB_DUGOUTWALK) && !(b->playFlags & RUNNER_PF_OUT))
        BATTER_EnterBox();
}

// Answers 0 while a pinch hitter still occupies the pitcher's place.
int MANAGE_PitcherIsPitcher(int side) { return ispitcher(side, slotat(side, 1)); }

// Scores how well slot c suits position p; higher is better, and -1 means a pitcher was asked to
// field or a fielder to pitch. Batting, own position, two attribute bonuses and weighted fielding
// add up, with pitching ratings on top for position 1.
int MANAGE_PositionFitness(int side, int c, int p) {
    if (ispitcher(side, c) != (p == 1)) return -1;
    const int dh = FE_settings.byte(FE_DHRULE) == 1;
    int score = 0;
    // Under the designated hitter rule a pitcher's batting is left out; otherwise it counts a
    // third. Fives in all four ratings make 50 for a fielder and 16 for a pitcher.
    if (p != 1 || !dh) {
        const int batting =
            4 * e8(side, c, 15) + 2 * e8(side, c, 16) + 2 * e8(side, c, 17) + 2 * e8(side, c, 22);
        score += p == 1 ? batting / 3 : batting;
    }
    if (attr(side, c, 9) == p) score += 50;
    if (attr(side, c, 10) == 2) score += 20;
    if (attr(side, c, 8) == 0) score += 20;
    // One row per position, one column per attribute in fieldattr. Row 9, the designated hitter,
    // is all zero, so his fielding adds nothing.
    static constexpr int8_t weights[10][5] = {
        {6, 5, 3, 0, 3}, {2, 2, 2, 0, 1}, {2, 2, 5, 3, 5}, {5, 4, 3, 2, 3}, {3, 1, 5, 3, 5},
        {5, 3, 2, 1, 6}, {3, 3, 2, 2, 1}, {3, 3, 2, 2, 1}, {3, 3, 2, 2, 1}, {0, 0, 0, 0, 0},
    };
    static constexpr int fieldattr[5] = {19, 20, 21, 22, 23};
    for (int i = 0; i < 5; i++) score += weights[p][i] * e8(side, c, fieldattr[i]);
    if (p == 1) {
        const PLAYERDB_PitcherRatings *pr = pitcherat(side, c);
        auto e = [&](int id) {
            return pr ? CPUMGR_Eighth(PLAYERDB_GetPitcherAttribute(pr, id)) : 0;
        };
        score += condition(side, c) / 2 + 4 * e(54) + 4 * e(55) + (3 * e(56) * e(54)) / 2 +
                 3 * e(57) + 3 * e(58) + 3 * e(59) + 3 * e(60) + 7 * e(61);
    }
    return score;
}

// Finds the unused pitcher of the wanted role (-1 for any) in the best condition; the lower slot
// wins a tie. Failing that it falls back on the hurt pitcher with the fewest days left, whatever
// his role, and sets *injured. The answer is -1 when there is neither.
int MANAGE_FindReliever(int side, int wanted, int *injured) {
    int best = -1, bestcondition = -1, hurt = -1, hurtdays = 1 << 30;
    for (int slot = 0; slot < rostercount(side); slot++) {
        if (!ispitcher(side, slot) || appeared(side, slot)) continue;
        if (injurytype(side, slot) < 11) {
            if (wanted != -1 && role(side, slot) != wanted) continue;
            if (condition(side, slot) > bestcondition)
                best = slot, bestcondition = condition(side, slot);
        } else if (injurydays(side, slot) < hurtdays) {
            hurt = slot, hurtdays = injurydays(side, slot);
        }
    }
    if (injured) *injured = best < 0 && hurt >= 0;
    return best >= 0 ? best : hurt;
}

void MANAGE_CpuReliefChoice() {
    const int side = fieldingside();
    if (MANAGE_SideIsHuman(side)) return;
    int fresh = 0;
    for (int slot = 0; slot < rostercount(side); slot++)
        fresh |= ispitcher(side, slot) && !appeared(side, slot);
    if (!fresh) return;
    const int current = slotat(side, 1);
    const int notpitcher = !ispitcher(side, current);
    int due = notpitcher || injurytype(side, current) >= 11;
    if (!due) {
        const PLAYERDB_PitcherRatings *p = pitcherat(side, current);
        const int stamina = p ? PLAYERDB_GetPitcherAttribute(p, 53) : 0;
        // Stamina is scaled to 0..255 and halved: a rating of 80 gives 206, so he is due once his
        // condition falls below 103.
        due = condition(side, current) < (stamina * 255 / 99) / 2;
    }
    if (!due) due = CPUMGR_DecidePitcherHook();
    if (!due) return;
    // With a regulation of 9 this holds from inning 8 on. Role 3 is then tried before role 2, and
    // earlier in the game the other way round.
    const int late = GAME_state[GAME_REGULATION] - GAME_state[GAME_INNING] <= 1;
    int hurt1 = 0, hurt2 = 0;
    const int first = late ? 3 : 2;
    int pick = MANAGE_FindReliever(side, first, &hurt1);
    if (pick < 0 || hurt1) {
        const int other = MANAGE_FindReliever(side, late ? 2 : 3, &hurt2);
        // The second role's man replaces the first pick only when there was none, or when he is
        // healthy himself.
        if (pick < 0 || (other >= 0 && !hurt2)) pick = other, hurt1 = hurt2;
    }
    if (pick < 0) pick = MANAGE_FindReliever(side, -1, &hurt1);
    if (pick < 0) return;
    // A hurt reliever is not worth bringing in if he has longer to recover than the man on the
    // mound, unless that man is no pitcher and has to be replaced anyway.
    if (hurt1 && !notpitcher && injurydays(side, pick) > injurydays(side, current)) return;
    MANAGE_MovePlayerWithNotice(side, 1, pick);
    ATBAT_MarkPitcherReady(side, pick);
}

void MANAGE_CpuPinchHitter() {
    const int side = battingside();
    if (MANAGE_SideIsHuman(side)) return;
    const GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    // Only the man batting in the pitcher's place is ever hit for here.
    if (!b || b->fieldingSlot != 1 || GAME_ActorIndex(b) % 10 != 1) return;
    int freshpitcher = 0;
    // Someone must be left to pitch afterwards, so an unused pitcher with no injury days is
    // required. MANAGE_CpuReliefChoice brings a reliever in later, because a non-pitcher at
    // position 1 counts as due.
    for (int slot = 0; slot < rostercount(side); slot++)
        freshpitcher |=
            ispitcher(side, slot) && !appeared(side, slot) && injurydays(side, slot) == 0;
    if (!freshpitcher) return;
    const int batter = int(b->teamBits & GAME_TB_SLOT);
    // The search starts from the batter himself, so a substitute needs a strictly higher score.
    int best = batter, bestscore = CPUMGR_HitterScore(side, batter);
    for (int slot = 0; slot < rostercount(side); slot++) {
        if (appeared(side, slot) || injurytype(side, slot) >= 11) continue;
        const int score = CPUMGR_HitterScore(side, slot);
        if (score > bestscore) best = slot, bestscore = score;
    }
    if (best != batter && CPUMGR_DecidePinchHitter(best)) {
        MANAGE_MovePlayerWithNotice(side, 1, best);
        STRATEGY_journal.pinchHitters++;
    }
}

void MANAGE_CpuSubstitutions() {
    const int dh = FE_settings.byte(FE_DHRULE) == 1;
    for (int side = 0; side < 2; side++) {
        if (MANAGE_SideIsHuman(side)) continue;
        for (int position = 0; position <= (dh ? 9 : 8); position++) {
            // The pitcher's place is left to MANAGE_CpuReliefChoice.
            if (position == 1) continue;
            int fresh = 0;
            for (int slot = 0; slot < rostercount(side); slot++)
                fresh |= !ispitcher(side, slot) && !appeared(side, slot);
            // Checked again for each position because every change uses up a man. Once the bench
            // has no unused fielder, the side's remaining positions cannot be filled either.
            if (!fresh) break;
            const int current = slotat(side, position);
            int marked = 0;
            if (GAME_state[GAME_INNING] > 5) {
                const int errors =
                    STATS_GetPlayerStat(side, current, STATS_THISGAME, STATS_ERRORS, 0);
                // Three or more errors make a change five times as likely as one or two, and only
                // after inning 5. An injury of type 11 or more forces the search in any inning.
                if (errors >= 3)
                    marked = CPUMGR_draw() < 3276;
                else if (errors >= 1)
                    marked = CPUMGR_draw() < 655;
            }
            if (!marked && injurytype(side, current) < 11) continue;
            int best = -1, bestfit = -2;
            for (int slot = 0; slot < rostercount(side); slot++) {
                if (ispitcher(side, slot) || appeared(side, slot)) continue;
                const int fit = MANAGE_PositionFitness(side, slot, position);
                if (fit > bestfit) best = slot, bestfit = fit;
            }
            if (best >= 0) {
                MANAGE_MovePlayerWithNotice(side, position, best);
                STRATEGY_journal.substitutions++;
            }
        }
    }
}
