// The player file's real-life figures, from two seeded seasons of the quick simulation.
#pragma once

#include "qvdata.h"

#include "playerdb.h"
#include "stats.h"

#include <cstdint>
#include <string>

// The seeds of the two seasons, and the games each team outside the schedule plays.
inline constexpr uint32_t QVDATA_REALLIFESEEDS[2] = {1997, 1998};
constexpr int QVDATA_REALLIFEGAMES = 162;

// Plays the seasons on the player file of the tree's data folder (built by the player-file
// step, with the lineup cards and the schedule files beside it), writes the figures into
// it and reads every record back. False after a message naming the file.
bool QVDATA_BuildRealLife(const QVDATA_Context &ctx);

// 1 when a record read through the game's builders of real-life blocks gives the blocks'
// figures (each at most its field's maximum); else 0 with the first difference in why.
// Short records (no pitcher) pass null for the pitching block.
int QVDATA_CompareRealLife(const PLAYERDB_FileRecord *record, int id,
                           const STATS_BatterBlock &batting, const STATS_PitcherBlock *pitching,
                           std::string &why);
