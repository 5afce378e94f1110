// The generated league: the player file zplayers.att, made from data/playergen.txt (seed
// and settings), data/names.txt (name syllables), data/teams.txt (the clubs, checked here)
// and data/pitcherbanks.txt (the pitcher motion banks the data set builds).
#pragma once

#include <filesystem>

// Writes datadir/zplayers.att and reads it back through the game's loader. False after a
// message that names the source file and what was wrong with it.
bool QVDATA_BuildPlayers(const std::filesystem::path &source, const std::filesystem::path &datadir);
