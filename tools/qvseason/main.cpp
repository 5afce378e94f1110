// qvseason: a whole season of the generated league played out by the quick simulation,
// with no user team, run in an install tree:
//
//   qvseason [--seed N] [--games 15|30|60|162] [--innings 1|3|5|7|9] [--dh 0|1|2]
//            [--injuries 0|1] [--teams FILE] [--save-after DAY SLOT] [--load SLOT]
//
// It prints a line per month while it plays, then the standings by division, each league's
// leaders, the award picks with their scores and the league's rates. Both random generators
// are reseeded every day from the seed and the day, so one seed gives one season.
//
// --save-after DAY SLOT saves the season in the install's save folder, slot 1..40 (file
// SEASnn.SAV), once day DAY (1 the first, as the progress lines count) has been played, and
// plays on. --load SLOT continues a saved season from its next day with its own settings;
// only --seed applies, and with the seed of the saving run it ends as the straight run.
#include "seasonrun.h"

#include "fe.h"
#include "festatsrating.h"
#include "fileio.h"
#include "gameblock.h"
#include "install.h"
#include "league.h"
#include "mem.h"
#include "playerdb.h"
#include "save.h"
#include "season.h"
#include "thread.h"
#include "timer.h"
#include "../toolusage.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The league's team list: teams.txt in the data folder of the install tree here (the data
// builder puts it there), unless --teams names another.
std::string teamlist() {
    if (!INSTALL_ReadPaths("install.dat")) return "teams.txt";
    char path[FILE_NAMESIZE];
    hostfilename(INSTALL_DataPath("teams.txt"), path, sizeof path, 0);
    return path;
}

std::string trim(const std::string &s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) a++;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) b--;
    return s.substr(a, b - a);
}

// "City Nickname" of each club of the team list ("club | id | city | nickname | ...").
std::vector<std::string> readteams(const std::string &path) {
    std::vector<std::string> names;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        std::fprintf(
            stderr,
            "qvseason: the team list %s is not a file here; run qvseason in an install tree or "
            "give --teams FILE\n",
            path.c_str());
        return names;
    }
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, '|')) f.push_back(trim(field));
        if (f.size() < 4 || f[0] != "club") continue;
        const int id = std::atoi(f[1].c_str());
        if (id < 0 || id > 34) continue;
        if (names.size() <= size_t(id)) names.resize(size_t(id) + 1);
        names[size_t(id)] = f[2] + " " + f[3];
    }
    return names;
}

int usage(const char *why, std::FILE *to = stderr) {
    if (why && *why) std::fprintf(to, "qvseason: %s\n", why);
    std::fprintf(to, "usage: qvseason [--seed N] [--games 15|30|60|162] [--innings 1|3|5|7|9] "
                     "[--dh 0|1|2] [--injuries 0|1] [--teams FILE]\n"
                     "                [--save-after DAY SLOT] [--load SLOT]   (slots 1..40)\n");
    return TOOL_UsageStatus(to);
}

bool number(const char *text, long &out) {
    char *end = nullptr;
    out = std::strtol(text, &end, 10);
    return *text && end && *end == 0;
}

int loadinstall() {
    if (!INSTALL_ReadPaths("install.dat")) {
        std::fprintf(stderr, "qvseason: no install.dat here; run qvseason in an install tree\n");
        return 1;
    }
    setdirectory(INSTALL_paths.path[INSTALL_DATA]);
    initthreads();
    if (!ramheapexists()) initram();
    timermanual(1);
    inittimer(100);
    if (!PLAYERDB_Load()) {
        std::fprintf(stderr, "qvseason: the player file could not be loaded\n");
        return 1;
    }
    LEAGUE_Init();
    LEAGUE_seasonRating = FESTATS_SeasonRating;
    GAME_InstallLinks();
    return 0;
}

// Saves the season in slot (0-based) after day; false, with a message, when it is not saved.
bool saveseason(int day, int slot, uint32_t seed) {
    SAVE_CreateFolders();
    if (SAVE_HasSuspendedGame()) SAVE_FreeSuspendedGame();
    char name[SAVE_NAMEBYTES];
    std::snprintf(name, sizeof name, "Season seed %u day %d", seed, day);
    const int rc = SAVE_WriteGame(SAVE_SEASON, slot, name);
    if (rc == SAVE_OK) {
        std::printf("Saved after day %d in slot %d\n", day, slot + 1);
        std::fflush(stdout);
        return true;
    }
    std::fprintf(stderr, "qvseason: the season could not be saved in slot %d of %s: %s\n",
                 slot + 1, INSTALL_paths.path[INSTALL_SAVE],
                 rc == SAVE_DISKFULL    ? "less than 20 MB free there"
                 : rc == SAVE_NOMEMORY ? "out of memory"
                                       : "the file could not be written");
    return false;
}

// Loads the season of slot (0-based); false, with a message, when it is refused.
bool loadseason(int slot) {
    const int rc = SAVE_ReadGame(SAVE_SEASON, slot);
    if (rc == SAVE_OK) return true;
    char path[INSTALL_PATHSIZE + 32] = "";
    SAVE_SlotPath(SAVE_SEASON, slot, path, sizeof path);
    if (rc == SAVE_MISSING)
        std::fprintf(stderr, "qvseason: no saved season in slot %d (%s)\n", slot + 1, path);
    else if (rc == SAVE_BADFILE || rc == SAVE_BADVERSION)
        std::fprintf(stderr, "qvseason: the saved season in slot %d was refused: %s\n", slot + 1,
                     SAVE_LastRefusal());
    else
        std::fprintf(stderr, "qvseason: the saved season in slot %d could not be read (%s)\n",
                     slot + 1, path);
    return false;
}

} // namespace

int main(int argc, char **argv) {
    if (TOOL_HelpAsked(argc, argv)) return usage(nullptr, stdout);
    if (!TOOL_CheckOptions("qvseason", argc, argv, 1,
                           {{"--teams", 1}, {"--seed", 1}, {"--games", 1}, {"--innings", 1},
                            {"--dh", 1}, {"--injuries", 1}, {"--save-after", 2}, {"--load", 1}}))
        return usage(nullptr);
    QVSEASON_Options options;
    std::string teamfile = teamlist();
    long saveday = -1, saveslot = -1, loadslot = -1;
    std::string settingoption; // a season setting given on the command line
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return usage(("missing value after " + a).c_str());
        long v = 0;
        const char *value = argv[++i];
        if (a == "--teams") {
            teamfile = value;
            continue;
        }
        if (!number(value, v)) return usage((a + " takes a number").c_str());
        if (a == "--seed") {
            options.seed = uint32_t(v);
        } else if (a == "--games" || a == "--innings" || a == "--dh" || a == "--injuries") {
            settingoption = a;
            (a == "--games"     ? options.games
             : a == "--innings" ? options.innings
             : a == "--dh"      ? options.dh
                                : options.injuries) = int(v);
        } else if (a == "--save-after") {
            if (i + 1 >= argc || !number(argv[i + 1], saveslot))
                return usage("--save-after takes a day and a slot");
            i++;
            saveday = v;
            if (saveday < 1 || saveday > SEASON_MAXDAYS)
                return usage("--save-after takes a day from 1 on");
            if (saveslot < 1 || saveslot > SAVE_SLOTS)
                return usage("save slots are 1 to 40");
        } else if (a == "--load") {
            loadslot = v;
            if (loadslot < 1 || loadslot > SAVE_SLOTS) return usage("save slots are 1 to 40");
        } else {
            return usage(("unknown option " + a).c_str());
        }
    }
    const bool loading = loadslot > 0;
    if (loading && !settingoption.empty())
        return usage((settingoption + " does not apply with --load: a loaded season keeps its "
                                      "own settings")
                         .c_str());
    const std::string bad = QVSEASON_CheckOptions(options);
    if (!bad.empty()) return usage(bad.c_str());
    if (loadinstall()) return 1;
    const std::vector<std::string> names = readteams(teamfile);
    if (loading) {
        if (!loadseason(int(loadslot - 1))) return 1;
        if (!QVSEASON_ReadOptions(options)) {
            std::fprintf(stderr, "qvseason: slot %ld holds no season\n", loadslot);
            return 1;
        }
    } else if (!QVSEASON_Setup(options)) {
        std::fprintf(stderr, "qvseason: the season could not be set up from the schedule files\n");
        return 1;
    }
    std::printf("Season of %d games, %d innings, designated hitter %s, injuries %s, seed %u\n",
                options.games, options.innings,
                options.dh == 0   ? "off"
                : options.dh == 1 ? "on"
                                  : "in league 0",
                options.injuries ? "on" : "off", options.seed);
    if (loading)
        std::printf("Loaded from slot %ld: on from day %d\n", loadslot, SEASON_GetToday() + 1);
    std::fflush(stdout);
    QVSEASON_Tally tally;
    const SEASON_Record *r = SEASON_GetRecord();
    bool over = r->flags & SEASON_F_PLAYOFFS;
    if (saveday > 0) {
        if (!over && SEASON_GetToday() < saveday) {
            QVSEASON_Options part = options;
            part.stopAfter = int(saveday - 1);
            over = QVSEASON_Run(part, tally, stdout) == 1;
        }
        if (over || SEASON_GetToday() != saveday) {
            std::fprintf(stderr, "qvseason: the season is not at the end of day %ld (%s); nothing "
                                 "saved\n",
                         saveday, over ? "its regular season is over" : "that day is past");
            return 1;
        }
        if (!saveseason(int(saveday), int(saveslot - 1), options.seed)) return 1;
    }
    if (!over && !QVSEASON_Run(options, tally, stdout)) {
        std::fprintf(stderr, "qvseason: the season did not reach its end\n");
        return 1;
    }
    QVSEASON_Report(stdout, names, tally);
    return 0;
}
