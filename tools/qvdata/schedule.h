// The season schedule files: a seeded calendar for each season length laid out from
// data/schedule.txt, written as the game's schedule files and checked, both as files and
// as the season record the game builds from them.
#pragma once

#include "season.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// One game of a calendar day.
struct QVDATA_SchedGame {
    int home = 0, visitors = 0;
    bool allstar = false;
    bool operator==(const QVDATA_SchedGame &) const = default;
};
using QVDATA_Calendar = std::vector<std::vector<QVDATA_SchedGame>>;

struct QVDATA_ScheduleSettings {
    uint32_t seed = 0;
    int days[4] = {}, allstar[4] = {};
    int shortest = 2, longest = 4;
    int meet[3] = {}; // division, league, other league
};

// Reads schedule.txt; false after a message naming the line.
bool QVDATA_ReadScheduleSettings(const std::filesystem::path &file, QVDATA_ScheduleSettings &s);
// Lays out the calendar of schedule index 0..3: league 0 and league 1 apart for 15, 30 and
// 60 games (each day league 0's games first), both leagues together for 162.
QVDATA_Calendar QVDATA_LayOutCalendar(const QVDATA_ScheduleSettings &s, int index);
// The file images of a calendar: league 0's and league 1's files, or the one file of the
// 162-game calendar (second left empty).
void QVDATA_ScheduleFiles(const QVDATA_Calendar &calendar, int index, std::string &league0,
                          std::string &league1);

// The checks of a calendar of games per team: every team 0..29 plays exactly that many,
// home and away differ by at most one, no team plays twice a day, at most 15 games a day,
// team numbers 0..29 except the all-star game (squads 30 and 31, alone on its day, exactly
// one). Empty when sound, else what is wrong, naming the day.
std::string QVDATA_CheckCalendar(const QVDATA_Calendar &calendar, int gamesPerTeam);
// The checks of the file images of schedule index 0..3 (sizes, record contracts, then the
// calendar they hold). Empty when sound, else what is wrong, naming file, day and slot.
std::string QVDATA_CheckScheduleFiles(const std::string &league0, const std::string &league1,
                                      int index, int days);
// The calendar a season record holds.
QVDATA_Calendar QVDATA_RecordCalendar(const SEASON_Record &record);

// The build step: writes zsn15al.bin .. zssn162.bin into the data folder, checks them,
// reads each back through the season engine with several seeds and checks the schedules.
struct QVDATA_Context;
bool QVDATA_BuildSchedules(const QVDATA_Context &ctx);
