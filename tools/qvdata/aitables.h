// The computer manager's decision tables: read from their source (a league-average
// manager, entry by entry with its reason, and each club's manager as a few dials),
// checked, and written as the twelve .AIT files of the data folder.
#pragma once

#include "strategy.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct AITABLES_Set {
    std::array<std::vector<int8_t>, CPUMGR_TABLES> bytes; // each exactly its file's size
};

// Reads the source text; false with a message naming the line on the first fault.
bool AITABLES_Parse(const std::string &text, AITABLES_Set &set, std::string &error);
// The checks every built set must pass: table sizes, momentum rows that fit a signed
// byte and stay on the momentum total's scale, and per-pitch decisions that stay far from
// certain outside extreme situations. false with a message on the first failure.
bool AITABLES_Check(const AITABLES_Set &set, std::string &error);
// The share of the situations (every combination of one entry per group, a group read
// only in some situations also adding nothing) in which the decision's per-pitch chance
// reaches percent, over every row of the table. Either steal table gives the steal's
// chance: the club's part and the shared part added.
double AITABLES_ShareAtLeast(const AITABLES_Set &set, int table, int percent);
