// The default lineup cards zlc_vrhp.dat, made from the generated player file and the
// default rosters: who fields where, the batting order and the starting rotation of each
// of the 35 teams.
#pragma once

#include "league.h"

#include <array>
#include <filesystem>

using QVDATA_LineupCards = std::array<LEAGUE_LineupCard, LEAGUE_CARDTEAMS>;

// Checks that the loaded player file and the default rosters compiled into the program
// agree: every file player on exactly one club or extra team, where his record says he
// plays, at the position and in the pitching role his roster slot has; every all-star a
// club's player of the right kind. False after a message naming the player.
bool QVDATA_CheckDefaultRosters();

// The cards of the loaded player file. Fielders by their lineup scores, among the players of
// the position while any is left, else among all; the batting order on-base and speed
// first, the best hitter third, power fourth; the four best starters as the rotation.
// League 0's cards and squad 30's carry a designated hitter, whose place in the order holds
// 1; the others let the pitcher bat ninth. False after a message when a team cannot fill
// every position.
bool QVDATA_MakeLineupCards(QVDATA_LineupCards &cards);

// Loads datadir/zplayers.att, checks it against the default rosters, writes
// datadir/zlc_vrhp.dat and reads it back through the game's loader.
bool QVDATA_BuildLineupCards(const std::filesystem::path &datadir);
