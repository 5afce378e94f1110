// Plays headless games between two league teams and prints each game's line score and its
// decoded event log. Run it in an install tree (the folder holding install.dat).
//
//   qvgame HOME VISITORS --seed N [--innings K] [--games G] [--ticks T] [--teams FILE]
//   qvgame --setup HOME VISITORS [--seed N] [--dh 0|1] [--teams FILE]
//   qvgame --pads [--seconds S]
//
// --setup sets the match up as the front end does and prints both fielded sides, the
// batting orders, the starters' energy and every condition in force.
//
// A team is its abbreviation (from the league's team list) or its number 0..35. Game g of
// a run takes its six seed words from N and g, so the same command prints the same games.
// A game that has not ended after T game ticks (default 216000, an hour of play) is
// stopped and reported as unfinished.
//
// --pads opens the game's window and shows the eight controllers' held words live, from
// the keyboard and the joysticks, so that a person can check a pad's mapping; it runs for
// S seconds, or until Ctrl+C.
#include "controller.h"
#include "display.h"
#include "eventlog.h"
#include "fe.h"
#include "fileio.h"
#include "gameblock.h"
#include "gameloop.h"
#include "lineupscore.h"
#include "install.h"
#include "condition.h"
#include "joystick.h"
#include "keyboard.h"
#include "league.h"
#include "matchsetup.h"
#include "mem.h"
#include "playerdb.h"
#include "stadinfo.h"
#include "thread.h"
#include "timer.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef QV_DATA_SOURCE
#define QV_DATA_SOURCE "data"
#endif

namespace {

struct Team {
    int id = -1;
    std::string city, nickname, abbreviation;
};

std::string trim(const std::string &s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) a++;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) b--;
    return s.substr(a, b - a);
}

// The clubs of the league's team list ("club | id | city | nickname | abbreviation | ...").
std::vector<Team> readteams(const std::string &path) {
    std::vector<Team> teams;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string field;
        while (std::getline(ss, field, '|')) f.push_back(trim(field));
        if (f.size() < 5 || f[0] != "club") continue;
        Team t;
        t.id = std::atoi(f[1].c_str());
        t.city = f[2];
        t.nickname = f[3];
        t.abbreviation = f[4];
        teams.push_back(t);
    }
    return teams;
}

int findteam(const std::vector<Team> &teams, const std::string &name) {
    for (const Team &t : teams)
        if (t.abbreviation == name) return t.id;
    char *end = nullptr;
    const long n = std::strtol(name.c_str(), &end, 10);
    if (!name.empty() && end && *end == 0 && n >= 0 && n <= 35) return int(n);
    return -1;
}

std::string teamname(const std::vector<Team> &teams, int id) {
    for (const Team &t : teams)
        if (t.id == id) return t.city + " " + t.nickname + " (" + t.abbreviation + ")";
    return "team " + std::to_string(id);
}

std::string teamshort(const std::vector<Team> &teams, int id) {
    for (const Team &t : teams)
        if (t.id == id) return t.abbreviation;
    return "T" + std::to_string(id);
}

std::string playername(int side, int slot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= GAME_ROSTERSLOTS) return "?";
    char name[GAME_NAMEBYTES + 1] = {};
    std::memcpy(name, GAME_block.names[side][slot], GAME_NAMEBYTES);
    return name[0] ? name : "slot " + std::to_string(slot);
}

// Six seed words of game g of a run seeded with n.
void seedwords(uint32_t n, uint32_t g) {
    uint32_t v = n * 2654435761u + g * 40503u + 0x9e3779b9u;
    for (int i = 0; i < 6; i++) {
        v ^= v << 13;
        v ^= v >> 17;
        v ^= v << 5;
        FE_settings.setword(FE_SEEDWORDS + 4 * i, v);
    }
}

// Runs of each side in each inning, from the half-inning records of the log: the runs so
// far of side 1 and side 0 at the end of each half.
void linescore(std::vector<int> runs[2]) {
    const GAME_EventLog &log = GAME_block.eventLog;
    int before[2] = {0, 0};
    for (int at = 0; at < log.length && at < GAMELOG_SIZE;) {
        const int code = log.bytes[at];
        const int extra = GAMELOG_ExtraBytes(code);
        if (code == GAMELOG_HALFEND && at + 3 < log.length) {
            const int half = log.bytes[at + 1];
            const int side = (half & 1) ? 0 : 1; // the home half is odd
            const int total = side == 1 ? log.bytes[at + 2] : log.bytes[at + 3];
            const size_t inning = size_t(half / 2);
            if (runs[side].size() <= inning) runs[side].resize(inning + 1, 0);
            runs[side][inning] = total - before[side];
            before[side] = total;
        }
        at += 1 + extra;
    }
}

void printgame(const std::vector<Team> &teams, int game, uint32_t seed, int innings, int ticks,
               int limit) {
    const int home = GAME_state[GAME_HOMETEAM], visitors = GAME_state[GAME_HOMETEAM + 1];
    std::printf("Game %d: %s at %s, seed %u, %d innings, park %s\n", game,
                teamname(teams, visitors).c_str(), teamname(teams, home).c_str(), seed, innings,
                R3D_StadiumCodes[GAME_block.stadium % R3D_STADIUMCOUNT]);
    std::vector<int> runs[2];
    linescore(runs);
    const size_t columns =
        std::max<size_t>(size_t(innings), std::max(runs[0].size(), runs[1].size()));
    std::printf("%-6s", "");
    for (size_t i = 0; i < columns; i++) std::printf("%3zu", i + 1);
    std::printf("   R  H  E\n");
    for (int side : {1, 0}) {
        std::printf("%-6s", teamshort(teams, side ? visitors : home).c_str());
        for (size_t i = 0; i < columns; i++) {
            if (i < runs[side].size())
                std::printf("%3d", runs[side][i]);
            else
                std::printf("  -");
        }
        std::printf("%4d%3d%3d\n", GAME_score[4 * side], GAME_score[4 * side + 1],
                    GAME_score[4 * side + 2]);
    }
    if (ticks >= limit)
        std::printf("Unfinished: stopped after %d game ticks in play state %d (the play states "
                    "do not advance the game yet).\n",
                    ticks, GAME_playState);
    else
        std::printf("Final after %d game ticks.\n", ticks);
    std::printf("Event log (%d bytes):\n", GAME_block.eventLog.length);
    const std::string text = GAMELOG_DecodeText(GAME_block.eventLog, playername);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) std::printf("  %s\n", line.c_str());
    std::printf("\n");
}

// Loads the install tree in the current folder: 0 when it is there and loaded.
int loadinstall() {
    if (!INSTALL_ReadPaths("install.dat")) {
        std::fprintf(stderr, "qvgame: no install.dat here; run qvgame in an install tree\n");
        return 1;
    }
    setdirectory(INSTALL_paths.path[INSTALL_DATA]);
    initthreads();
    if (!ramheapexists()) initram();
    timermanual(1);
    inittimer(100);
    if (!PLAYERDB_Load()) {
        std::fprintf(stderr, "qvgame: the player file could not be loaded\n");
        return 1;
    }
    LEAGUE_Init();
    return 0;
}

void printside(const std::vector<Team> &teams, int side) {
    static const char *positions[10] = {"C", "P", "1B", "2B", "SS", "3B", "LF", "CF", "RF", "DH"};
    const int team = GAME_state[GAME_HOMETEAM + side];
    const bool dh = FE_settings.byte(FE_DHRULE) == 1;
    std::printf("%s %s (%d players)\n", side ? "Visitors:" : "Home:", teamname(teams, team).c_str(),
                ROSTER_RosterCount(side));
    for (int p = 0; p < 10; p++) {
        if (p == 9 && !dh) continue;
        const int slot = ROSTER_ActorSlot(side * 10 + p);
        std::printf("  %-2s slot %2d  %-28s score %d\n", positions[p], slot,
                    playername(side, slot).c_str(), ROSTER_ScoreForPosition(side, slot, p));
    }
    std::printf("  Batting order:");
    for (int k = 0; k < 9; k++) {
        const int p = std::min<int>(GAME_block.battingOrder[side][k], 9);
        std::printf(" %d.%s", k + 1, positions[dh && p == 1 ? 9 : p]);
    }
    std::printf("\n  Batting slots:");
    for (int k = 0; k < 9; k++) std::printf(" %d", GAME_block.orderBySlot[side][k]);
    const int starter = ROSTER_ActorSlot(side * 10 + 1);
    const PLAYERDB_PitcherRatings *p = ROSTER_SlotPitcher(side, starter);
    if (p)
        std::printf("\n  Starter energy: %d of %d\n", PLAYERDB_GetPitcherAttribute(p, 46),
                    PLAYERDB_GetPitcherAttribute(p, 53) * 255 / 99);
    else
        std::printf("\n  Starter energy: none\n");
    int conditions = 0;
    for (int slot = 0; slot < ROSTER_RosterCount(side); slot++) {
        const PLAYERDB_PlayerRatings *r = ROSTER_SlotRatings(side, slot);
        const int type = PLAYERDB_GetAttribute(r, 25);
        if (type == 0) continue;
        if (conditions++ == 0) std::printf("  Conditions:\n");
        std::printf("    slot %2d  %-28s type %d (severity %d) until day %d\n", slot,
                    playername(side, slot).c_str(), type, ROSTER_GetInjurySeverity(type),
                    PLAYERDB_GetAttribute(r, 24));
    }
    if (conditions == 0) std::printf("  Conditions: none\n");
}

int setupusage() {
    std::fprintf(stderr,
                 "usage: qvgame --setup HOME VISITORS [--seed N] [--dh 0|1] [--teams FILE]\n");
    return 2;
}

// qvgame --setup: one match set up and printed.
int runsetup(int argc, char **argv) {
    std::vector<std::string> positional;
    uint32_t seed = 0;
    int dh = 0;
    std::string teamfile = std::string(QV_DATA_SOURCE) + "/teams.txt";
    for (int i = 2; i < argc; i++) {
        const std::string a = argv[i];
        const bool hasvalue = i + 1 < argc;
        if (a == "--seed" && hasvalue) {
            seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--dh" && hasvalue) {
            const std::string v = argv[++i];
            if (v != "0" && v != "1") return setupusage();
            dh = v == "1";
        } else if (a == "--teams" && hasvalue) {
            teamfile = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            return setupusage();
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) return setupusage();
    const std::vector<Team> teams = readteams(teamfile);
    const int home = findteam(teams, positional[0]);
    const int visitors = findteam(teams, positional[1]);
    if (home < 0 || visitors < 0 || home > 31 || visitors > 31) {
        std::fprintf(stderr, "qvgame: unknown team %s (a club 0..29 or an all-star squad 30, 31)\n",
                     (home < 0 || home > 31 ? positional[0] : positional[1]).c_str());
        return 2;
    }
    if (loadinstall()) return 1;
    seedwords(seed, 1);
    FE_StartGame(home, visitors, -1, dh, 9, -1, -1);
    std::printf("Set-up: %s at %s, seed %u, designated hitter %s\n",
                teamname(teams, visitors).c_str(), teamname(teams, home).c_str(), seed,
                dh ? "on" : "off");
    printside(teams, 0);
    printside(teams, 1);
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: qvgame HOME VISITORS --seed N [--innings K] [--games G] "
                         "[--ticks T] [--teams FILE]\n       qvgame --pads [--seconds S]\n");
    return 2;
}

// The controllers' held words in game mode, controller 0 (the keyboard) playing, so that
// every device reads its own buttons. Each device is described first.
int pads(int argc, char **argv) {
    double seconds = 0;
    for (int i = 2; i < argc; i++) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else
            return usage();
    }
    initthreads();
    if (!ramheapexists()) initram();
    if (!initgraphics(640, 480, 16)) {
        std::fprintf(stderr, "qvgame: the window could not be opened\n");
        return 1;
    }
    inittimer(100);
    initkey();
    initjoysticks();
    CONTROLLER_EnumJoysticks();
    std::memset(&GAME_block, 0, sizeof GAME_block);
    for (int n = 0; n < 8; n++) GAME_state[GAME_CONTROLLERSIDES + n] = uint8_t(n == 0 ? 0 : 2);
    std::printf("controller 0: keyboard\n");
    for (int n = 1; n < 4; n++) {
        const CONTROLLER_Joystick *j = CONTROLLER_JoystickRecord(n - 1);
        if (!j)
            std::printf("controller %d: no joystick\n", n);
        else if (!(j->flags & 1))
            std::printf("controller %d: %s (not usable: it needs two axes and two buttons)\n", n,
                        j->name);
        else
            std::printf("controller %d: %s, %d buttons, class %d\n", n, j->name,
                        (j->flags >> 2) & 15, CONTROLLER_DeviceClass(n));
    }
    std::printf("controllers 4..7 read nothing\n");
    const uint32_t start = readticks();
    const uint32_t limit = uint32_t(seconds * 100);
    do {
        std::printf("\r");
        for (int n = 0; n < 8; n++) std::printf("%d:%04x ", n, CONTROLLER_ReadDevice(n, 1));
        std::printf(" menu %04x", CONTROLLER_ReadDevice(0, 0));
        std::fflush(stdout);
        waitticks(5);
    } while (seconds <= 0 || ticksince(start) < limit);
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::string(argv[1]) == "--setup") return runsetup(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--pads") == 0) return pads(argc, argv);
    std::vector<std::string> positional;
    uint32_t seed = 0;
    bool seeded = false;
    int innings = 9, games = 1, limit = 216000;
    std::string teamfile = std::string(QV_DATA_SOURCE) + "/teams.txt";
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        auto value = [&](const char *what) -> const char * {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "qvgame: %s needs a value\n", what);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--seed") {
            seed = uint32_t(std::strtoul(value("--seed"), nullptr, 10));
            seeded = true;
        } else if (a == "--innings") {
            innings = std::atoi(value("--innings"));
        } else if (a == "--games") {
            games = std::atoi(value("--games"));
        } else if (a == "--ticks") {
            limit = std::atoi(value("--ticks"));
        } else if (a == "--teams") {
            teamfile = value("--teams");
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2 || !seeded) return usage();
    if (innings != 1 && innings != 3 && innings != 5 && innings != 7 && innings != 9) {
        std::fprintf(stderr, "qvgame: innings must be 1, 3, 5, 7 or 9\n");
        return 2;
    }
    if (games < 1 || limit < 1) return usage();

    const std::vector<Team> teams = readteams(teamfile);
    const int home = findteam(teams, positional[0]);
    const int visitors = findteam(teams, positional[1]);
    if (home < 0 || visitors < 0) {
        std::fprintf(stderr, "qvgame: unknown team %s (the team list is %s)\n",
                     (home < 0 ? positional[0] : positional[1]).c_str(), teamfile.c_str());
        return 2;
    }

    if (!INSTALL_ReadPaths("install.dat")) {
        std::fprintf(stderr, "qvgame: no install.dat here; run qvgame in an install tree\n");
        return 1;
    }
    setdirectory(INSTALL_paths.path[INSTALL_DATA]);
    initthreads();
    if (!ramheapexists()) initram();
    timermanual(1);
    inittimer(100);
    if (!PLAYERDB_Load()) {
        std::fprintf(stderr, "qvgame: the player file could not be loaded\n");
        return 1;
    }
    LEAGUE_Init();

    for (int g = 1; g <= games; g++) {
        seedwords(seed, uint32_t(g));
        FE_StartGame(home, visitors, -1, 0, innings, -1, -1);
        for (int slot = 0; slot < 8; slot++) GAME_state[GAME_CONTROLLERSIDES + slot] = 2;
        GAME_state[GAME_HEADLESS] = 1;
        GAME_SetUpGame(0);
        int ticks = 0;
        while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && ticks < limit)
            ticks += GAME_RunFrame();
        if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING) ticks = std::max(ticks, limit);
        printgame(teams, g, seed, innings, ticks, limit);
        // An unfinished game is left, not quit: nothing is kept for later.
        if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING)
            GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
        GAME_TearDownGame();
    }
    std::fflush(stdout);
    return 0;
}
