// Real-life statistics blocks built from the player file: a player's batting by situation
// and a pitcher's pitching and opponents' batting, laid out as the statistics store keeps
// season figures, so that screens and the lineup scores read both the same way.
#pragma once

#include "playerdb.h"
#include "stats.h"

// Clears the block and fills split 0 (allSplits 0) or splits 0..13 from the file record.
void PLAYERDB_BuildBatterStats(STATS_BatterBlock *block, const PLAYERDB_FileRecord *record,
                               int allSplits);
// The same by player id 0..824; any other id (or no file loaded) gives a cleared block.
void PLAYERDB_BuildBatterStatsById(int id, STATS_BatterBlock *block, int allSplits);
// Clears the block and fills pitching split 14 and opponents' split 20 (allSplits 0), or
// splits 14..19 and 20..33.
void PLAYERDB_BuildPitcherStats(STATS_PitcherBlock *block, const PLAYERDB_FileRecord *record,
                                int allSplits);
// The same by pitcher id; ids from the file's pitcher count up do nothing.
void PLAYERDB_BuildPitcherStatsById(int id, STATS_PitcherBlock *block, int allSplits);

// The other way: a season's blocks written into a file record in the file's own fields, so
// that the builders above read them back. Batting: the lines of splits 0..13 and the
// fielding and hit-chart totals. Pitching (long records only): the pitching lines of splits
// 14..19 with their save chances, the games started, and the opponents' lines of splits
// 20..33. A figure wider than its field stores the field's maximum.
void PLAYERDB_StoreBatterStats(PLAYERDB_FileRecord *record, const STATS_BatterBlock &block);
void PLAYERDB_StorePitcherStats(PLAYERDB_FileRecord *record, const STATS_PitcherBlock &block);
// The value a figure reads back as once stored in file attribute id: at most its field's
// maximum, never below 0.
uint32_t PLAYERDB_FileFieldValue(int id, int32_t value);
