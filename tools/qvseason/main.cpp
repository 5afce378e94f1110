// qvseason: a whole season of the generated league played out by the quick simulation,
// with no user team, run in an install tree:
//
//   qvseason [--seed N] [--games 15|30|60|162] [--innings 1|3|5|7|9] [--dh 0|1|2]
//            [--injuries 0|1] [--teams FILE]
//
// It prints a line per month while it plays, then the standings by division, each league's
// leaders, the award picks with their scores and the league's rates. Both random generators
// are reseeded every day from the seed and the day, so one seed gives one season.
#include "seasonrun.h"

#include "fe.h"
#include "fileio.h"
#include "gameblock.h"
#include "install.h"
#include "league.h"
#include "mem.h"
#include "playerdb.h"
#include "thread.h"
#include "timer.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef QV_DATA_SOURCE
#define QV_DATA_SOURCE "data"
#endif

namespace {

std::string trim(const std::string &s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) a++;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) b--;
    return s.substr(a, b - a);
}

// "City Nickname" of each club of the team list ("club | id | city | nickname | ...").
std::vector<std::string> readteams(const std::string &path) {
    std::vector<std::string> names;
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

int usage(const char *why) {
    if (why && *why) std::fprintf(stderr, "qvseason: %s\n", why);
    std::fprintf(stderr, "usage: qvseason [--seed N] [--games 15|30|60|162] [--innings 1|3|5|7|9] "
                         "[--dh 0|1|2] [--injuries 0|1] [--teams FILE]\n");
    return 2;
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
    GAME_InstallLinks();
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QVSEASON_Options options;
    std::string teamfile = std::string(QV_DATA_SOURCE) + "/teams.txt";
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") return usage(nullptr);
        if (i + 1 >= argc) return usage(("missing value after " + a).c_str());
        long v = 0;
        const char *value = argv[++i];
        if (a == "--teams") {
            teamfile = value;
            continue;
        }
        if (!number(value, v)) return usage((a + " takes a number").c_str());
        if (a == "--seed")
            options.seed = uint32_t(v);
        else if (a == "--games")
            options.games = int(v);
        else if (a == "--innings")
            options.innings = int(v);
        else if (a == "--dh")
            options.dh = int(v);
        else if (a == "--injuries")
            options.injuries = int(v);
        else
            return usage(("unknown option " + a).c_str());
    }
    const std::string bad = QVSEASON_CheckOptions(options);
    if (!bad.empty()) return usage(bad.c_str());
    if (loadinstall()) return 1;
    const std::vector<std::string> names = readteams(teamfile);
    if (!QVSEASON_Setup(options)) {
        std::fprintf(stderr, "qvseason: the season could not be set up from the schedule files\n");
        return 1;
    }
    std::printf("Season of %d games, %d innings, designated hitter %s, injuries %s, seed %u\n",
                options.games, options.innings,
                options.dh == 0   ? "off"
                : options.dh == 1 ? "on"
                                  : "in league 0",
                options.injuries ? "on" : "off", options.seed);
    std::fflush(stdout);
    QVSEASON_Tally tally;
    if (!QVSEASON_Run(options, tally, stdout)) {
        std::fprintf(stderr, "qvseason: the season did not reach its end\n");
        return 1;
    }
    QVSEASON_Report(stdout, names, tally);
    return 0;
}
