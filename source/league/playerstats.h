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
