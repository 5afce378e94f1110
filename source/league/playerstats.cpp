// Real-life statistics blocks from the player file.
#include "playerstats.h"

#include <algorithm>

namespace {

// Stat id and the file attribute it takes.
struct Source {
    // Each table drives both a builder and the matching store function, so a pair edited here
    // changes reading and writing together and the round trip still holds.
    int stat, file;
};

// A batting line: games .. home runs, strikeouts, walks .. caught stealing.
constexpr Source battingline[] = {
    {0, 136}, {1, 137}, {2, 138}, {3, 139},  {4, 140},  {5, 141},  {17, 142}, {6, 143},
    {7, 144}, {8, 145}, {9, 146}, {10, 147}, {11, 148}, {12, 149}, {13, 150}, {14, 151},
};
// The fielding and hit-chart totals.
constexpr Source totals[] = {
    {23, 70}, {24, 71}, {25, 72}, {26, 73}, {27, 74}, {29, 75}, {30, 76}, {31, 77}, {32, 40},
    {33, 41}, {34, 42}, {35, 37}, {36, 38}, {37, 39}, {38, 34}, {39, 35}, {40, 36},
};
// A pitching line (blown saves are derived apart).
constexpr Source pitchingline[] = {
    {47, 154}, {48, 155}, {49, 156}, {56, 157}, {57, 163}, {60, 167}, {61, 168},
    {62, 169}, {51, 164}, {52, 159}, {53, 160}, {54, 161}, {55, 162},
};

} // namespace

void PLAYERDB_BuildBatterStats(STATS_BatterBlock *block, const PLAYERDB_FileRecord *record,
                               int allSplits) {
    *block = {};
    // The bound is inclusive: with allSplits 0 it is 0, so the loop runs once and the other splits
    // stay at the zeros set above.
    const uint32_t last = allSplits ? STATS_BATTERSPLITS - 1 : 0;
    for (uint32_t s = 0; s <= last; s++)
        for (const Source &f : battingline)
            STATS_SetBatterField(*block, f.stat, PLAYERDB_GetFileAttribute(record, f.file, int(s)),
                                 s);
    // These totals have no breakdown by situation, so they are read once, outside the loop, and
    // kept in split 0 whatever allSplits says.
    for (const Source &f : totals)
        STATS_SetBatterField(*block, f.stat, PLAYERDB_GetFileAttribute(record, f.file, 0), 0);
}

void PLAYERDB_BuildBatterStatsById(int id, STATS_BatterBlock *block, int allSplits) {
    // The block is cleared here so that a caller reusing it does not show the previous player's
    // figures.
    if (!PLAYERDB_file.block || id < 0 || id >= PLAYERDB_FILEPLAYERS) {
        *block = {};
        return;
    }
    PLAYERDB_BuildBatterStats(block, PLAYERDB_GetRecord(id), allSplits);
}

void PLAYERDB_BuildPitcherStats(STATS_PitcherBlock *block, const PLAYERDB_FileRecord *record,
                                int allSplits) {
    *block = {};
    const uint32_t lastpitching = allSplits ? STATS_FIRSTOPPONENTS - 1 : STATS_FIRSTPITCHING;
    for (uint32_t s = STATS_FIRSTPITCHING; s <= lastpitching; s++) {
        auto file = [&](int attribute) {
            return PLAYERDB_GetFileAttribute(record, attribute, int(s));
        };
        for (const Source &f : pitchingline) STATS_SetPitcherField(*block, f.stat, file(f.file), s);
        // Blown saves: save chances less saves; a file whose saves exceed its chances gives 0.
        STATS_SetPitcherField(*block, STATS_BLOWNSAVES, std::max(0, file(158) - file(156)), s);
    }
    // The opponents' lines reuse the batting table; only the split number, 20 and up, tells them
    // from a batter's own figures.
    const uint32_t lastopponents = allSplits ? STATS_SPLITS - 1 : STATS_FIRSTOPPONENTS;
    for (uint32_t s = STATS_FIRSTOPPONENTS; s <= lastopponents; s++)
        for (const Source &f : battingline)
            STATS_SetPitcherField(*block, f.stat, PLAYERDB_GetFileAttribute(record, f.file, int(s)),
                                  s);
}

void PLAYERDB_BuildPitcherStatsById(int id, STATS_PitcherBlock *block, int allSplits) {
    // Unlike the batter version, this leaves the block as it was, so a caller that may pass a
    // batter's id must clear it first.
    if (!PLAYERDB_file.block || id < 0 || id >= PLAYERDB_file.pitcherCount) return;
    PLAYERDB_BuildPitcherStats(block, PLAYERDB_GetRecord(id), allSplits);
}

uint32_t PLAYERDB_FileFieldValue(int id, int32_t value) {
    // Negative values must go before the unsigned cast below: -1 would become 4294967295 and be
    // stored as the field's maximum. The id test guards the table index.
    if (id < 0 || id >= PLAYERDB_FILEATTRIBUTES || value <= 0) return 0;
    // In a field 7 bits wide, for example, 130 gives 127 and 90 stays 90.
    return std::min(uint32_t(value), PLAYERDB_FieldMask(PLAYERDB_fileFields[size_t(id)].width));
}

namespace {

// Limits the figure with PLAYERDB_FileFieldValue before storing it, so a caller can use that
// function to learn beforehand what will read back.
void put(PLAYERDB_FileRecord *record, int id, uint32_t split, int32_t value) {
    PLAYERDB_SetFileAttribute(record, id, int(split), PLAYERDB_FileFieldValue(id, value));
}

} // namespace

void PLAYERDB_StoreBatterStats(PLAYERDB_FileRecord *record, const STATS_BatterBlock &block) {
    if (!record) return;
    for (uint32_t s = 0; s < STATS_BATTERSPLITS; s++)
        for (const Source &f : battingline)
            put(record, f.file, s, STATS_GetBatterStat(block, f.stat, s));
    for (const Source &f : totals) put(record, f.file, 0, STATS_GetBatterStat(block, f.stat, 0));
}

void PLAYERDB_StorePitcherStats(PLAYERDB_FileRecord *record, const STATS_PitcherBlock &block) {
    if (!record) return;
    for (uint32_t s = STATS_FIRSTPITCHING; s < STATS_FIRSTOPPONENTS; s++) {
        auto stat = [&](int id) { return STATS_GetPitcherStat(block, id, s); };
        for (const Source &f : pitchingline) {
            // Games started is one figure of the record: the overall line's.
            if (f.stat == STATS_STARTS && s != STATS_FIRSTPITCHING) continue;
            put(record, f.file, s, stat(f.stat));
        }
        // The reverse of the builder's subtraction: 30 saves and 5 blown are stored as 35 chances,
        // and 35 - 30 gives the 5 back. If the sum exceeds its field it is cut to the maximum, and
        // fewer blown saves can read back.
        put(record, 158, s, stat(STATS_SAVES) + stat(STATS_BLOWNSAVES));
    }
    for (uint32_t s = STATS_FIRSTOPPONENTS; s < STATS_SPLITS; s++)
        for (const Source &f : battingline)
            put(record, f.file, s, STATS_GetPitcherStat(block, f.stat, s));
}
