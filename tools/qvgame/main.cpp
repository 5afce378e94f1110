// Plays headless games between two league teams and prints each game's seed words, line
// score and box score. Run it in an install tree (the folder holding install.dat).
//
//   qvgame HOME VISITORS --seed N [--innings K] [--games G] [--dh 0|1] [--log DIR]
//          [--frame-ticks K] [--no-checks] [--ticks T] [--teams FILE] [--shot TICK]...
//          [--out DIR] [--transcript] [--wav FILE] [--save-at INNING KIND SLOT]
//          [--replay-at TICK] [--play TEAM] [--keys FILE] [--overlay help|stats]
//          [--no-captions] [--preset 0..3] [--software] [--frame-stats]
//   qvgame --load KIND SLOT [--ticks T] [--log DIR] [--no-checks]
//   qvgame --load replay SLOT [--ticks T]
//   qvgame --menus [--script FILE] [--shot DIR] [--ticks T] [--rate HZ] [--bot SEED]
//                  [--menus-link SPEC] [--quit-at INNING]
//   qvgame --layout ARCHIVE:LAYOUT [--lang 1] --out PNG
//   qvgame --setup HOME VISITORS [--seed N] [--dh 0|1] [--teams FILE]
//   qvgame --pads [--seconds S]
//   qvgame --carry PARK|all [--night] [--plans DIR]
//   qvgame --atbat HOME VISITORS [--pitches N] [--seed S] [--teams FILE] [--preset 0..3]
//                  [--person DEPTH]
//   qvgame --cave
//   qvgame --stats [--games N] [--first G] [--seed S] [--preset 0..3] [--innings K] [--dh 0|1] [--jobs J]
//   qvgame --derby TEAM:SLOT,... [--pitches|--outs] [--length N] [--seed S] [--teams FILE]
//          [--swing] [--transcript] [--view V] [--shot STATE]... [--out DIR]
//
// --carry prints a park's carry table: for exit speeds and launch angles to left, centre
// and right, how far the ball carries, how long it hangs and what the wall makes of it.
// With --plans, every park's plan with its line and centre distances is written as a PNG.
//
// --menus runs the program's own start-up and mode loop, fed by a harness script when one
// is given (feharness.h). With a script the clock is the manual one and each game the
// menus start is played headless, the computer (or the script's pads) on both sides, and
// stopped after T game ticks (default 432000) when it has not ended (a game set up in
// manager mode is managed by the test manager, seeded by --bot, default 1): a stopped game is
// left as finished and the menus go on as after any game; a demo game ends as a key ends
// it. --rate HZ (or QV_TIMER_RATE) keeps the real clock at HZ ticks a second instead: the
// road to a link game needs it, since the link's waits count real time. A link game the
// menus start is played headless in lockstep with the other machine, the computer playing
// this machine's controllers on a team (its controller screen's set-up says so, and the other
// machine plays them alike) while they press keys drawn from a seed of this machine's role,
// and the other machine's in the modes its set-up gave; a managed one is managed on each
// machine by its test manager, the pads pressing nothing.
// --quit-at INNING quits each game the menus start (a resumed one apart), the computer
// playing every controller, when it reaches the inning, as the pause menu's Quit leaves it:
// kept as the suspended game, which the main menu then offers to save. Both ends print where
// the game stands ("qvgame: quit: ..." and "qvgame: resumed: ...", the same line).
// Outside link games each controller a user plays on a team is reported after the game with
// every button the game read from its device ("qvgame: controller N (device D) played side
// S, buttons 0xWORD held"). QV_FAKE_PADS=N gives the program N fake pads beside any real
// joystick, which the script presses with its joy steps (feharness.h).
// QV_EVENTLOG_DIR writes each game's event log (main.h). --layout draws a built layout through the front end's passes, without any screen's
// code, into a PNG file. --league-out FILE writes the league database's bytes to FILE when
// the script has run to its end.
// --setup sets the match up as the front end does and prints both fielded sides, the
// batting orders, the starters' energy and every condition in force.
//
// A team is its number 0..35, or its abbreviation, code or nickname from the league's team
// list (letters in either case). Game g of a run takes its six seed words from N and g, so
// the same command prints the same games. Every play is checked (wholegame.h, playcheck.h):
// a game that fails a check is stopped, the failure printed, and the run ends with status
// 1; --no-checks plays without them. --log writes each game's event log into DIR, decoded
// one record a line (game<G>-log.txt) and as its 4,096 bytes (game<G>-log.bin).
// --frame-ticks plays the displayed loop, K (1..10) game ticks a frame, instead of headless
// four a turn: in the game's window where a display answers, else on the null presenter.
// --software draws the games through the 8-bit software renderer instead of the 3D driver.
// --frame-stats prints a drawn game's frame timing (framestats.h) every five seconds and at
// the game's end: frames, frame rate, frame times and where the time went. The loop draws a
// frame once a game tick has come, so the frame rate is the game's pace: 60 a second at the
// Normal game speed (--preset 2); BEGINNER's Very Slow speed, a --play game's without
// --preset, runs the pitches and the plays at 53 a second (ROOKIE's Slow at 57).
// A game that has not ended after T game ticks (default 432000, two hours of play) is
// stopped and reported as unfinished. With --shot the games are drawn, through the 3D
// driver of the install tree as the program draws them, and the frame shown when the game
// clock reaches each TICK is written to DIR (default .) as game<G>-tick<TICK>.png.
// --transcript prints what the booth says, sentence by sentence, as it is handed to the
// speech stream. --wav FILE plays the games drawn (on the null presenter, four ticks a
// frame on the manual clock; --frame-ticks 4 says the same, other lengths are refused) with
// the sound started as the program's game mode starts it, and the sound driver's null output
// writes everything heard to FILE. With --frame-ticks,
// --shot draws K game ticks a frame.
// --replay-at starts an instant replay of the recorded play when the game clock reaches
// TICK (or at the first frame after it with a play recorded), as the pause menu's Instant
// Replay starts it, and plays it forward to its newest image; then play goes on.
// --save-at quits the (headless) game when it reaches the inning, as the pause menu quits
// it, which leaves it as the suspended game, and saves it with the league to the slot
// (1..40, as the file names count: EXHI01.SAV ...) of the kind (0 exhibition, 1 season,
// 2 series, 3 playoffs) in the install tree's save folder. --load reads such a slot and resumes its game, headless, to its end. Both
// print where the game stands ("Quit: ..." and "Resumed: ..."), the same line at both ends.
// --load replay SLOT plays back the replay saved in the slot (1..40, REPL01.SRP ...; the
// pause menu's Save Replay writes them) as the program plays a replay file, drawn on the
// null presenter four game ticks a frame: from its oldest image to its newest, each at its
// own tick, then it is left as Quit leaves it.
// --preset selects the play options as the front end's difficulty presets do (0 BEGINNER,
// 1 ROOKIE, 2 PRO, 3 ALL-STAR) for the games and at-bat runs. Without it they run under PRO,
// the preset the front end puts a game in that the computer manages: a game from the menus
// always runs under one of the four (an options word of 0 is none of them, and leaves the
// computer pitcher with no ball zones and no steering). A person's side (--play) plays
// under the preset given; without --preset, under BEGINNER (fielding Automatic).
//
// --atbat pitches the home team's starter to the visitors' lineup, N pitches (default 100),
// through the pitch choice, the delivery, the flight and the swing to the batted ball's
// first landing, and prints the pitch mix and speeds, the strike, swing and contact shares
// and the batted balls' kinds, exit speeds, angles and carries. With --person the visitors
// bat from controller 0, a person pressing the contact swing at every pitch as it comes
// within DEPTH units (1/16 ft) of the plate, the home team's computer pitching to him under
// the preset's grades.
//
// --derby plays a Home Run Derby without a display between up to eight hitters (a team and
// a roster slot each), every one worked out by the computer, turns of N outs (default) or
// pitches (N 1..10, default 3), and prints each hitter's home runs, longest, best streak and
// total distance. With --swing every hitter stands at the controls instead and swings at
// each pitch as it comes to the plate, so that his balls fly and are measured; with
// --transcript the booth's sentences are printed as they are spoken (the computer's
// worked-out turns have no pitch to call: for them the booth only gives its welcome).
// With --shot STATE (one or more of the derby's play states 38..52) the derby is drawn
// instead, a game tick a frame, from the batter's view choice --view V (5: the batter
// cameras), and the last frame of each state's first visit is written to
// DIR/derby-state<STATE>.png (--out DIR, default here); the run ends with the last picture.
//
// --cave opens the game's window and the 3D driver and runs the hidden cave game, as a
// button code of a game starts it; it ends when the player quits the hunt.
//
// --play TEAM plays TEAM's side from the keyboard and every pad present, the user playing
// them, the overlays as its preset has them (BEGINNER, the default there, in Help mode)
// unless --overlay says: in the game's window on the real clock, 60 game ticks a second, or
// with --frame-ticks K game ticks a frame, where --keys FILE (on the null presenter) presses
// the keys of a key script (keyscript.h) at their game ticks through the window layer's
// events, so that a person's play is played again exactly. Without --play the keys drive
// only the pause menu of a computer-vs-computer game (the keyboard is on no side).
//
// --manage TEAM plays TEAM in manager mode, as the controller screen sets it up: in the
// game's window on the real clock, the user clicking the overlay's calls and START; or
// headless with --bot SEED (a test manager) or --script FILE (a harness script, feharness.h,
// whose nodes are found in the overlay while its menu is open; once the script has run to
// its end the computer manages the rest of the game).
// --journal-out FILE writes every change manager mode made to the managed game between ticks
// (the clicks' and the mode's own) with its game tick; --journal FILE replays such a journal
// in place of a manager (managejournal.h). --turn-ticks K plays headless K game ticks a turn
// (default 4): a journal written at one length of turn replays at another to the same game.
//
// A drawn game prints how many stat captions it showed; --no-captions plays without them.
//
// --pads opens the game's window and shows the eight controllers' held words live, from
// the keyboard and the joysticks, so that a person can check a pad's mapping; it runs for
// S seconds, or until Ctrl+C.
#include "atbatrun.h"
#include "cavegame.h"
#include "derby.h"
#include "drv3d.h"
#include "font.h"
#include "text.h"
#include "festatsrating.h"
#include "matchsetup.h"
#include "ball.h"
#include "control.h"
#include "controller.h"
#include "ddx.h"
#include "display.h"
#include "fedraw.h"
#include "fecontrol.h"
#include "feharness.h"
#include "feflow.h"
#include "feres.h"
#include "caption.h"
#include "humanplay.h"
#include "managebot.h"
#include "managejournal.h"
#include "femenu.h"
#include "hud.h"
#include "hudpanels.h"
#include "fescreen.h"
#include "lang.h"
#include "main.h"
#include "platpng.h"
#include "linkmenus.h"
#include "shots.h"
#include "windisplay.h"
#include "eventlog.h"
#include "fe.h"
#include "fielddraw.h"
#include "framestats.h"
#include "fileio.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamereset.h"
#include "lineupscore.h"
#include "linkgame.h"
#include "lockstep.h"
#include "install.h"
#include "condition.h"
#include "joystick.h"
#include "keyboard.h"
#include "league.h"
#include "matchsetup.h"
#include "audio.h"
#include "crowd.h"
#include "mem.h"
#include "pbp.h"
#include "save.h"
#include "snapshot.h"
#include "snd.h"
#include "mouse.h"
#include "window.h"
#include "ddlayer.h"
#include "plathost.h"
#include "playerdb.h"
#include "playstate.h"
#include "stadinfo.h"
#include "stadium.h"
#include "strategy.h"
#include "thread.h"
#include "wholegame.h"
#include "realism.h"
#include "timer.h"
#include "../toolusage.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The league's team list: teams.txt in the data folder of the install tree here (the data
// builder puts it there), unless --teams names another.
std::string teamlist() {
    if (!INSTALL_ReadPaths("install.dat")) return "teams.txt";
    char path[FILE_NAMESIZE];
    hostfilename(INSTALL_DataPath("teams.txt"), path, sizeof path, 0);
    return path;
}

constexpr int QVGAME_DEFAULTPRESET = 2; // PRO: see --preset
constexpr int QVGAME_FRAMESTATSSECONDS = 5; // --frame-stats: between interim lines

struct Team {
    int id = -1;
    std::string city, nickname, abbreviation, code;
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
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        std::fprintf(
            stderr,
            "qvgame: the team list %s is not a file here; run qvgame in an install tree or "
            "give --teams FILE\n",
            path.c_str());
        return teams;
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
        if (f.size() < 5 || f[0] != "club") continue;
        Team t;
        t.id = std::atoi(f[1].c_str());
        t.city = f[2];
        t.nickname = f[3];
        t.abbreviation = f[4];
        if (f.size() > 5) t.code = f[5];
        teams.push_back(t);
    }
    return teams;
}

// A team by its number, abbreviation, code or nickname (letters in either case).
int findteam(const std::vector<Team> &teams, const std::string &name) {
    auto same = [](const std::string &a, const std::string &b) {
        return !a.empty() && a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (const Team &t : teams)
        if (same(t.abbreviation, name) || same(t.code, name) || same(t.nickname, name))
            return t.id;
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

// The seed n of game 1 whose words the settings hold (as seedwords(n, 1) makes them): each
// step of the making undone. False when the words were not made that way.
bool seedofwords(uint32_t *n) {
    const uint32_t w0 = FE_settings.word(FE_SEEDWORDS);
    // v ^= v << 13; v ^= v >> 17; v ^= v << 5, undone in reverse order.
    uint32_t v = w0;
    for (uint32_t x = v, i = 0; i < 7; i++) v = x ^ (v << 5);
    for (uint32_t x = v, i = 0; i < 2; i++) v = x ^ (v >> 17);
    for (uint32_t x = v, i = 0; i < 3; i++) v = x ^ (v << 13);
    // 2654435761 is odd: its inverse modulo 2^32 by Newton's steps.
    uint32_t inverse = 2654435761u;
    for (int i = 0; i < 5; i++) inverse *= 2u - 2654435761u * inverse;
    const uint32_t seed = (v - 40503u - 0x9e3779b9u) * inverse;
    uint32_t words[6];
    for (int i = 0; i < 6; i++) words[i] = FE_settings.word(FE_SEEDWORDS + 4 * i);
    seedwords(seed, 1);
    bool same = true;
    for (int i = 0; i < 6; i++) same = same && FE_settings.word(FE_SEEDWORDS + 4 * i) == words[i];
    for (int i = 0; i < 6; i++) FE_settings.setword(FE_SEEDWORDS + 4 * i, words[i]);
    if (same) *n = seed;
    return same;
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

// The computer manager's calls of one game: what its journal counted since before.
void printmanager(const STRATEGY_Journal &before) {
    const STRATEGY_Journal &j = STRATEGY_journal;
    std::printf("Computer manager: %d swings called, %d takes, %d power, %d contact, %d bunts, "
                "%d hit-and-runs, %d sacrifice flies, %d steals, %d walks, %d pitch-outs, "
                "%d hooks, %d pinch hitters, %d replacements\n",
                j.swings - before.swings, j.takes - before.takes,
                j.powerSwings - before.powerSwings, j.contactSwings - before.contactSwings,
                j.bunts - before.bunts, j.hitAndRuns - before.hitAndRuns,
                j.sacFlies - before.sacFlies, j.steals - before.steals, j.walks - before.walks,
                j.pitchOuts - before.pitchOuts, j.hooks - before.hooks,
                j.pinchHitters - before.pinchHitters, j.substitutions - before.substitutions);
}

// The save a loaded game came from ("kind 0 slot 4"), "" for a game started here.
std::string resumedfrom;

void printgame(const std::vector<Team> &teams, int game, uint32_t seed, int innings, int ticks,
               int limit) {
    const int home = GAME_state[GAME_HOMETEAM], visitors = GAME_state[GAME_HOMETEAM + 1];
    const std::string origin =
        resumedfrom.empty() ? "seed " + std::to_string(seed) : "resumed from " + resumedfrom;
    std::printf("Game %d: %s at %s, %s, %d innings, park %s\n", game,
                teamname(teams, visitors).c_str(), teamname(teams, home).c_str(), origin.c_str(),
                innings, R3D_StadiumCodes[GAME_block.stadium % R3D_STADIUMCOUNT]);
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
    if (ticks >= limit || GAME_state[GAME_RUNSTATE] != GAME_RUN_FINISHED)
        std::printf("Unfinished: stopped after %d game ticks in play state %d.\n",
                    ticks, GAME_playState);
    else
        std::printf("Final after %d game ticks.\n", ticks);
    WHOLEGAME_PrintSeeds();
    const std::string sides[2] = {teamshort(teams, home), teamshort(teams, visitors)};
    WHOLEGAME_PrintBox(playername, sides);
    std::printf("\n");
}

// What a team on the command line may be, with the league's teams.
std::string teamchoices(const std::vector<Team> &teams) {
    std::string s = "a team is its number, abbreviation, code or nickname:";
    for (const Team &t : teams)
        s += "\n  " + std::to_string(t.id) + " " + t.abbreviation + " " + t.code + " " + t.nickname;
    return s;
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
    LEAGUE_seasonRating = FESTATS_SeasonRating;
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
    std::string teamfile = teamlist();
    for (int i = 2; i < argc; i++) {
        const std::string a = argv[i];
        const bool hasvalue = i + 1 < argc;
        if (a == "--seed" && hasvalue) {
            seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--dh" && hasvalue) {
            const std::string v = argv[++i];
            if (v != "0" && v != "1") {
                TOOL_SayRefused("qvgame", argc, argv, i - 1, true);
                return setupusage();
            }
            dh = v == "1";
        } else if (a == "--teams" && hasvalue) {
            teamfile = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            TOOL_SayRefused("qvgame", argc, argv, i,
                            a == "--seed" || a == "--dh" || a == "--teams");
            return setupusage();
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "qvgame: --setup takes two teams, HOME VISITORS\n");
        return setupusage();
    }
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

std::string leagueOut; // --league-out: the league database written at the script's end

// A link game the menus start is played headless, the computer playing this machine's
// controllers on a team: on the controller screen their modes say so, and the screen's
// set-up messages carry them, so that the other machine plays them in the same mode.
void linkcontrollers() {
    if (!FE_linkOption || FE_GetRunningScreen() != 6) return;
    for (int n = 0; n < 2; n++)
        if (FERES_GetControllerSide(n) != CONTROLLER_SIDENONE)
            FECONTROL_controllerModes[n] = CONTROLLER_COMPUTER;
}

// The harness's frame, ending the program when the script fails or is through.
void scriptFrame() {
    linkcontrollers();
    FEHARNESS_Frame();
    if (FEHARNESS_state.failed) {
        std::fprintf(stderr, "qvgame: %s\n", FEHARNESS_state.error.c_str());
        std::exit(1);
    }
    if (FEHARNESS_state.done) {
        if (!leagueOut.empty() && LEAGUE_db) {
            std::ofstream out(leagueOut, std::ios::binary);
            out.write(reinterpret_cast<const char *>(LEAGUE_db), sizeof *LEAGUE_db);
            if (!out) std::fprintf(stderr, "qvgame: %s could not be written\n", leagueOut.c_str());
        }
        std::printf("qvgame: the script ran to its end\n");
        std::fflush(stdout);
        std::exit(0);
    }
}

int menuGameTicks = 432000;
uint32_t menuBotSeed = 1; // the test manager of a managed game the menus start (--bot)
int menuQuitInning = 0;   // --quit-at: the inning a game the menus start is quit in

// A game the menus started, played headless and bounded.
void headlessGame(int derby) {
    GAME_state[GAME_HEADLESS] = 1;
    // In a game to be quit at an inning the computer plays every controller on a team, so
    // that the game gets there. A link game's modes are those its controller set-up agreed
    // with the other machine (this machine's own the computer's, linkcontrollers below): a
    // mode changed here alone would play another game than the other machine's.
    if (!FE_linkOption && menuQuitInning > 0)
        for (int slot = 0; slot < 4; slot++)
            if (GAME_state[GAME_CONTROLLERSIDES + slot] != CONTROLLER_SIDENONE)
                CONTROLLER_slots[slot].mode = CONTROLLER_COMPUTER;
    const bool resuming = !derby && SAVE_HasSuspendedGame();
    if (!GAME_SetUpGame(derby)) {
        // As in the program: the game never begins, and the menus come back and say which
        // file kept it from starting.
        std::printf("qvgame: the game cannot start: %s\n", GAME_startFailure.why);
        std::fflush(stdout);
        GAME_TearDownGame();
        GAME_state[GAME_HEADLESS] = 0;
        return;
    }
    if (resuming) std::printf("qvgame: resumed: %s\n", WHOLEGAME_Position().c_str());
    // Each side's batting order by roster slot and its starting pitcher, as the box score
    // will show them.
    for (int side = 0; side < 2 && !derby; side++) {
        std::printf("qvgame: side %d lineup", side);
        for (int k = 0; k < 9; k++) std::printf(" %d", GAME_block.orderBySlot[side][k]);
        std::printf(", starter %d\n", ROSTER_ActorSlot(side * 10 + 1));
    }
    // The game may wait on the other machine for long: what is printed so far shows.
    std::fflush(stdout);
    int ticks = 0;
    uint16_t heldInGame[8] = {};
    // A game the controller screen set up in manager mode: the test manager makes the calls
    // (in a link game each machine's for its own team, the other's arriving by the link).
    const bool managed = EMANAGER_IsOn() != 0;
    if (GAME_linkGame && managed) {
        // A manager plays through the overlay alone: the pads press nothing.
        const QVGAME_PairReader devices = CONTROLLER_lockstep.readPair;
        CONTROLLER_lockstep.readPair = [](void *, int) { return 0; };
        QVGAME_BotStart(menuBotSeed);
        ticks = QVGAME_RunLinkFrames(menuGameTicks, nullptr, QVGAME_BotFrame);
        CONTROLLER_lockstep.readPair = devices;
    } else if (GAME_linkGame) {
        // Each machine's own controllers press keys drawn from a seed of its role, while the
        // computer plays for them; the lockstep carries the presses to the other machine.
        const QVGAME_PairReader devices =
            QVGAME_UseSeededPresses(CONTROLLER_GetLinkRole() == 1 ? 1 : 2);
        ticks = QVGAME_RunLinkFrames(menuGameTicks, nullptr);
        CONTROLLER_lockstep.readPair = devices;
    } else {
        if (managed) QVGAME_BotStart(menuBotSeed);
        while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && ticks < menuGameTicks) {
            for (int n = 0; n < 8; n++) heldInGame[n] |= uint16_t(CONTROLLER_GetHeldButtons(n));
            if (managed) {
                std::string error;
                if (!QVGAME_BotFrame(ticks, &error)) {
                    std::printf("qvgame: the test manager stopped: %s\n", error.c_str());
                    break;
                }
            }
            ticks += GAME_RunFrame();
            if (menuQuitInning > 0 && !resuming && !derby && GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING &&
                GAME_state[GAME_INNING] >= menuQuitInning) {
                GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
                std::printf("qvgame: quit: %s\n", WHOLEGAME_Position().c_str());
            }
        }
    }
    if (managed) {
        const QVGAME_BotCounts b = QVGAME_BotStop();
        std::printf("qvgame: manager mode, %d menus opened, %d closed; the test manager pressed "
                    "START %d times\n",
                    EMANAGER_journal.menusOpened, EMANAGER_journal.menusClosed, b.starts);
    }
    // What each controller a user played on a team held during the game, as the game read
    // it from its device (outside link games, whose words come by the lockstep).
    for (int n = 0; n < 8 && !GAME_linkGame; n++)
        if (GAME_state[GAME_CONTROLLERSIDES + n] != CONTROLLER_SIDENONE &&
            CONTROLLER_slots[n].mode != CONTROLLER_COMPUTER)
            std::printf("qvgame: controller %d (device %d) played side %d, buttons 0x%04x held\n",
                        n, CONTROLLER_GetDevice(n), GAME_state[GAME_CONTROLLERSIDES + n],
                        heldInGame[n]);
    const bool stopped = GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING;
    if (stopped) GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    // A demo game ends as a key ends it: the attract sequence gives way to the menus.
    const bool demo = GAME_state[GAME_DEMO] != 0;
    if (demo) GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
    std::printf("qvgame: the %s %s after %d game ticks (team %d at team %d, %d innings)\n",
                demo ? "demo game" : "game", stopped ? "was stopped" : "ended", ticks,
                GAME_state[GAME_HOMETEAM + 1], GAME_state[GAME_HOMETEAM],
                2 * FE_settings.byte(FE_INNINGS) + 1);
    std::fflush(stdout);
    GAME_TearDownGame();
    GAME_state[GAME_HEADLESS] = 0;
    FEHARNESS_state.games++;
}

// Without a display the window thread would take the script's events in its own time while
// the manual clock runs the frames: the input goes straight into the library's mouse and
// keyboard state, so that each step lands on the frame it was meant for.
void directMouse(int x, int y, int buttons) { updatemouse(x, y, buttons, 1); }
void directKey(int scan, int down) {
    keystate[size_t(scan)].store(uint8_t(down));
    if (down) queuekey(scan == 0x1C ? 13 : scan == 0x01 ? 27 : 0, scan, 0);
}
void directCharacter(int c) { queuekey(c, 0, 0); }
const FEHARNESS_Sink directSink = {directMouse, directKey, directCharacter};

// A managed game's script: each game frame runs a step of it, its nodes found in the manager
// overlay while the menu is open. Once it has run to its end the computer manages the rest of
// the game; a failed step ends the game with the script's message.
bool scriptManagerFrame(int, std::string *error) {
    FEHARNESS_State &s = FEHARNESS_state;
    if (s.failed) {
        *error = s.error;
        return false;
    }
    if (s.done) {
        if (EMANAGER_IsOn()) {
            std::printf("qvgame: the script ran to its end; the computer manages the rest of "
                        "the game\n");
            EMANAGER_TurnOff();
        }
        return true;
    }
    FEHARNESS_Frame();
    if (s.failed) {
        *error = s.error;
        return false;
    }
    return true;
}

// --menus-link: the menus of a link game against a scripted peer (linkmenus.h).
std::string menusLink;

int runMenus(const std::string &script, const std::string &shots, char *program) {
    if (!script.empty()) {
        std::ifstream in(script, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "qvgame: the script %s cannot be read\n", script.c_str());
            return 2;
        }
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        std::vector<FEHARNESS_Step> steps;
        std::string error;
        if (!FEHARNESS_Parse(text, steps, error)) {
            std::fprintf(stderr, "qvgame: %s: %s\n", script.c_str(), error.c_str());
            return 2;
        }
        FEHARNESS_Start(steps, plat_hasdisplay() ? nullptr : &directSink, shots);
        FE_frameHook = scriptFrame;
        // A timer rate asked for keeps the real clock (a link's waits need it).
        if (!std::getenv("QV_TIMER_RATE")) timermanual(1);
        MAIN_hooks.runGame = headlessGame;
    }
    if (!menusLink.empty() && !LINKMENUS_Start(menusLink)) return 2;
    char *args[] = {program, nullptr};
    return MAIN_Main(1, args);
}

int drawLayout(const std::string &which, int language, const std::string &out) {
    const size_t colon = which.find(':');
    if (colon == std::string::npos || out.empty()) {
        std::fprintf(stderr, "qvgame: --layout ARCHIVE:LAYOUT --out PNG\n");
        return 2;
    }
    if (!INSTALL_ReadPaths("install.dat")) {
        std::fprintf(stderr, "qvgame: no install.dat here; run qvgame in an install tree\n");
        return 1;
    }
    if (!ramheapexists()) initram();
    ddx_reset();
    ddx_setpresenter(&ddxnullpresenter);
    displaysetup.store(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN | DISPLAYSETUP_SOFTWARE);
    displaypages = 2;
    if (!initgraphics(640, 480, 16)) {
        std::fprintf(stderr, "qvgame: the display could not be set up\n");
        return 1;
    }
    LANG_Load(language);
    const std::string archive = which.substr(0, colon), layout = which.substr(colon + 1);
    if (!FE_LoadLayout(archive.c_str(), layout.c_str())) {
        std::fprintf(stderr, "qvgame: the layout %s of %s could not be loaded\n", layout.c_str(),
                     archive.c_str());
        return 1;
    }
    FE_BeginScreen();
    FE_Frame();
    FE_Frame();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!ddx_lastframe(pixels, &w, &h) || !plat_writepng(out.c_str(), pixels.data(), w, h, w * 4)) {
        std::fprintf(stderr, "qvgame: %s could not be written\n", out.c_str());
        return 1;
    }
    FE_EndScreen();
    FE_UnloadLayout();
    restoregraphics();
    std::printf("qvgame: %s drawn to %s\n", which.c_str(), out.c_str());
    return 0;
}

// The front-end options: true when the command line asked for one, with its status.
bool frontEndOptions(int argc, char **argv, int *status) {
    bool menus = false;
    std::string layout, script, shots, out;
    int language = 0;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const char *v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--menus")
            menus = true;
        else if (a == "--layout")
            layout = v, i++;
        else if (a == "--script")
            script = v, i++;
        else if (a == "--shot")
            shots = v, i++;
        else if (a == "--out")
            out = v, i++;
        else if (a == "--lang")
            language = std::atoi(v), i++;
        else if (a == "--menus-link")
            menusLink = v, i++;
        else if (a == "--league-out")
            leagueOut = v, i++;
        else if (a == "--ticks" && menus)
            menuGameTicks = std::max(1, std::atoi(v)), i++;
        else if (a == "--rate" && menus)
            setenv("QV_TIMER_RATE", v, 1), i++;
        else if (a == "--bot" && menus)
            menuBotSeed = uint32_t(std::strtoul(v, nullptr, 10)), i++;
        else if (a == "--quit-at" && menus)
            menuQuitInning = std::max(1, std::atoi(v)), i++;
    }
    if (menus)
        *status = runMenus(script, shots, argv[0]);
    else if (!layout.empty())
        *status = drawLayout(layout, language, out);
    else
        return false;
    return true;
}

// ---- Carry tables and park plans ------------------------------------------------------------

// A batted ball from the plate at mph, spray and elevation in degrees (spray 0 along the
// first-base line, 90 along the third-base line), flown until it lands, leaves the park or
// 20 seconds pass.
struct Flight {
    double feet = 0, seconds = 0;
    const char *verdict = "";
};
Flight flyball(double mph, double spray, double elevation) {
    const int32_t contact[3] = {0, 48, 0};
    BALL_PlaceAt(contact, 0);
    BALL_state.spin = 2500; // a batted ball's spin, about no axis: it lifts but does not curve
    BALL_LaunchHit(contact, int32_t(std::lround(mph * 5280.0 * 16.0 / 3600.0 / 60.0)),
                   int32_t(std::lround(spray * 65536.0 / 360.0)),
                   int32_t(std::lround(elevation * 65536.0 / 360.0)));
    GAME_ticksPending = 1;
    Flight f;
    int t = 0;
    for (; t < 1200 && BALL_state.live && !BALL_state.bounces && !BALL_state.offWall; t++)
        BALL_BattedTick();
    f.seconds = t / 60.0;
    const int32_t *p =
        BALL_state.overWall || BALL_state.offWall ? BALL_state.position : BALL_state.targetPoint;
    f.feet = std::hypot(p[0], p[2]) / 16.0;
    const bool fair = p[0] <= 0 && p[2] >= 0;
    if (BALL_state.overWall)
        f.verdict = BALL_state.foulDecided ? "over, foul" : "HOME RUN";
    else if (BALL_state.offWall)
        f.verdict = "off the wall";
    else
        f.verdict = fair ? "in play" : "foul";
    return f;
}

// Distance in feet from home plate to the wall along a spray angle; 0 when none is met.
double walldistance(double spray) {
    const double a = spray * M_PI / 180.0;
    const int32_t home[3] = {0, 0, 0};
    const int32_t far[3] = {int32_t(-std::sin(a) * 9600), 0, int32_t(std::cos(a) * 9600)};
    int32_t crossing[3];
    if (!FIELDDRAW_SegmentWallCrossing(home, far, crossing, nullptr)) return 0;
    return std::hypot(crossing[0], crossing[2]) / 16.0;
}

// A 3x5 pixel figure font for the plan's numbers and letters.
const char *glyph(char c) {
    static const char *digits[] = {"111101101101111", "010110010010111", "111001111100111",
                                   "111001111001111", "101101111001001", "111100111001111",
                                   "111100111101111", "111001001001001", "111101111101111",
                                   "111101111001111"};
    if (c >= '0' && c <= '9') return digits[c - '0'];
    return nullptr;
}
void text(std::vector<uint32_t> &px, int w, int h, int x, int y, const std::string &s,
          uint32_t colour) {
    for (char c : s) {
        const char *g = glyph(c);
        for (int i = 0; g && i < 15; i++)
            if (g[i] == '1')
                for (int dy = 0; dy < 2; dy++)
                    for (int dx = 0; dx < 2; dx++) {
                        const int X = x + (i % 3) * 2 + dx, Y = y + (i / 3) * 2 + dy;
                        if (X >= 0 && X < w && Y >= 0 && Y < h) px[size_t(Y * w + X)] = colour;
                    }
        x += 8;
    }
}

// The park's plan from above: the wall, the foul lines and the bases, with the line and
// centre distances in feet.
bool writeplan(const std::string &path) {
    constexpr int W = 512, H = 512;
    std::vector<uint32_t> px(size_t(W * H), 0x1f5f2f);
    // World (x, z) to the picture: home plate at the bottom centre, centre field up.
    auto put = [&](double x, double z, uint32_t colour) {
        const double across = (z + x) * 0.70710678, up = (z - x) * 0.70710678;
        const int X = int(W / 2 + across / 20), Y = int(H - 16 - up / 20);
        if (X >= 0 && X < W && Y >= 0 && Y < H) px[size_t(Y * W + X)] = colour;
    };
    auto line = [&](double x0, double z0, double x1, double z1, uint32_t colour) {
        const int n = int(std::hypot(x1 - x0, z1 - z0) / 4) + 1;
        for (int i = 0; i <= n; i++) put(x0 + (x1 - x0) * i / n, z0 + (z1 - z0) * i / n, colour);
    };
    const FIELDDRAW_Outline &o = FIELDDRAW_wallOutline;
    for (int i = 0; i < o.count; i++)
        line(o.point[2 * i].x, o.point[2 * i].z, o.point[2 * i + 1].x, o.point[2 * i + 1].z,
             0xffffff);
    line(0, 0, 0, walldistance(0) * 16, 0xffff00);
    line(0, 0, -walldistance(90) * 16, 0, 0xffff00);
    line(0, 1440, -1440, 1440, 0xc08040);
    line(-1440, 1440, -1440, 0, 0xc08040);
    text(px, W, H, 8, H - 24, std::to_string(int(std::lround(walldistance(90)))), 0xffffff);
    text(px, W, H, W / 2 - 12, 8, std::to_string(int(std::lround(walldistance(45)))), 0xffffff);
    text(px, W, H, W - 40, H - 24, std::to_string(int(std::lround(walldistance(0)))), 0xffffff);
    return plat_writepng(path.c_str(), px.data(), W, H, W * 4) == 1;
}

int carrymain(int argc, char **argv) {
    std::string park, plans;
    bool night = false;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--carry" && i + 1 < argc)
            park = argv[++i];
        else if (a == "--plans" && i + 1 < argc)
            plans = argv[++i];
        else if (a == "--night")
            night = true;
        else {
            std::fprintf(stderr, "usage: qvgame --carry PARK|all [--night] [--plans DIR]\n");
            return 2;
        }
    }
    if (!INSTALL_ReadPaths("install.dat")) {
        std::fprintf(stderr, "qvgame: no install.dat here; run qvgame in an install tree\n");
        return 1;
    }
    if (!ramheapexists()) initram();
    std::vector<int> parks;
    for (int n = 0; n < R3D_STADIUMCOUNT; n++)
        if (park == "all" || park == R3D_StadiumCodes[R3D_StadiumInfo[n].code]) parks.push_back(n);
    if (parks.empty()) {
        std::fprintf(stderr, "qvgame: no park %s\n", park.c_str());
        return 2;
    }
    int failed = 0;
    for (int n : parks) {
        const char *code = R3D_StadiumCodes[R3D_StadiumInfo[n].code];
        if (!R3D_LoadStadiumWalls(n)) {
            std::fprintf(stderr, "qvgame: park %s: %s\n", code, R3D_stadiumError);
            failed++;
            continue;
        }
        std::memset(static_cast<void *>(&GAME_block), 0, sizeof GAME_block);
        GAME_block.ballHolder = GAME_block.batter = GAME_NONE;
        for (int32_t &r : GAME_block.runners) r = GAME_NONE;
        GAME_block.stadium = uint8_t(n);
        FE_settings.byte(FE_SKY) = night ? 0 : 2;
        BALL_LoadSurface();
        std::printf("park %d (%s), %s, no wind: left %.0f ft, centre %.0f ft, right %.0f ft\n", n,
                    code, night ? "night" : "day", walldistance(90), walldistance(45),
                    walldistance(0));
        if (!plans.empty()) {
            const std::string file = plans + "/" + code + ".png";
            if (!writeplan(file)) {
                std::fprintf(stderr, "qvgame: %s could not be written\n", file.c_str());
                failed++;
            }
        }
        if (park == "all" && !plans.empty()) continue;
        std::printf("  %-6s %-5s %-7s %8s %7s  %s\n", "field", "mph", "degrees", "carry ft",
                    "hang s", "verdict");
        for (const auto &[name, spray] : std::initializer_list<std::pair<const char *, double>>{
                 {"left", 88}, {"centre", 45}, {"right", 2}})
            for (double mph : {80.0, 90.0, 100.0, 110.0})
                for (double degrees : {10.0, 20.0, 28.0, 35.0, 45.0, 60.0}) {
                    const Flight f = flyball(mph, spray, degrees);
                    std::printf("  %-6s %-5.0f %-7.0f %8.0f %7.2f  %s\n", name, mph, degrees,
                                f.feet, f.seconds, f.verdict);
                }
    }
    std::fflush(stdout);
    return failed ? 1 : 0;
}

// A --preset value: one of the four difficulty presets.
bool presetvalue(const char *v, int *preset) {
    if (std::strlen(v) != 1 || v[0] < '0' || v[0] > '3') return false;
    *preset = v[0] - '0';
    return true;
}

// qvgame --stats [--games N] [--first G] [--seed S] [--preset 0..3] [--innings K] [--dh 0|1]
//                [--jobs J]
// Plays N seeded computer-vs-computer games (default 500, from game G of the run, default 1)
// over the league's 30 clubs, every club at home against each other in turn, shared among J
// processes (default one for each processor this process may run on), and prints the realism
// report (realism.h).
int statsmain(int argc, char **argv) {
    int games = 500, preset = QVGAME_DEFAULTPRESET, innings = 9, dh = 0, jobs = 0, first = 1;
    uint32_t seed = 1;
    bool checks = false;
    const char *use = "usage: qvgame --stats [--games N] [--first G] [--seed S] [--preset 0..3] "
                      "[--innings 1|3|5|7|9] [--dh 0|1] [--jobs J] [--checks]\n";
    for (int i = 2; i < argc; i++) {
        const std::string a = argv[i];
        const int at = i;
        const bool hasvalue = i + 1 < argc;
        auto count = [&](int lo, int hi, int *to) {
            char *end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (*end || v < lo || v > hi) return false;
            *to = int(v);
            return true;
        };
        int v = 0;
        if (a == "--games" && hasvalue && count(1, 1000000, &games)) continue;
        if (a == "--first" && hasvalue && count(1, 1000000, &first)) continue;
        if (a == "--seed" && hasvalue && count(0, 0x7FFFFFFF, &v)) {
            seed = uint32_t(v);
            continue;
        }
        if (a == "--preset" && hasvalue && presetvalue(argv[++i], &preset)) continue;
        if (a == "--innings" && hasvalue && count(1, 9, &innings) && innings % 2) continue;
        if (a == "--dh" && hasvalue && count(0, 1, &dh)) continue;
        if (a == "--jobs" && hasvalue && count(1, 256, &jobs)) continue;
        if (a == "--checks") {
            checks = true;
            continue;
        }
        TOOL_SayRefused("qvgame", argc, argv, at,
                        a == "--games" || a == "--first" || a == "--seed" || a == "--preset" ||
                            a == "--innings" || a == "--dh" || a == "--jobs" || a == "--checks");
        std::fputs(use, stderr);
        return 2;
    }
    if (!jobs) {
        cpu_set_t set;
        jobs = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    }
    jobs = std::clamp(jobs, 1, games);
    if (!INSTALL_ReadPaths("install.dat")) {
        std::fprintf(stderr, "qvgame: no install.dat here; run qvgame in an install tree\n");
        return 1;
    }
    std::fflush(stdout);
    std::vector<int> pipes;
    std::vector<pid_t> children;
    for (int j = 0; j < jobs; j++) {
        int fd[2];
        if (pipe(fd) != 0) {
            std::perror("qvgame: pipe");
            return 1;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("qvgame: fork");
            return 1;
        }
        if (pid == 0) {
            close(fd[0]);
            // Each process plays games j, j + J, j + 2J, ...: game g is club g mod 30 at home
            // to the club (g / 30) mod 29 + 1 places on, seeded with the run's seed and g.
            if (std::freopen("/dev/null", "w", stdout) == nullptr || loadinstall()) _exit(1);
            REALISM_Counts counts;
            REALISM_Watch(&counts);
            int played = 0;
            for (int g = first - 1 + j; g < first - 1 + games; g += jobs) {
                const int home = g % 30, visitors = (home + 1 + (g / 30) % 29) % 30;
                seedwords(seed, uint32_t(g + 1));
                WHOLEGAME_SeedGenerators();
                CONTROL_SelectConfig(preset);
                FE_StartGame(home, visitors, -1, dh, innings, -1, -1);
                for (int slot = 0; slot < 8; slot++) GAME_state[GAME_CONTROLLERSIDES + slot] = 2;
                FERES_LoadCommonResources();
                FERES_FreeCommonResources();
                GAME_state[GAME_HEADLESS] = 1;
                const int limit = 432000;
                const WHOLEGAME_Result r = WHOLEGAME_Play(
                    limit, 0, checks, "stats game " + std::to_string(g + 1));
                if (!r.failure.empty()) {
                    std::fprintf(stderr, "qvgame: game %d: %s\n", g + 1, r.failure.c_str());
                    counts.failedChecks++;
                }
                const bool finished =
                    r.ticks < limit && GAME_state[GAME_RUNSTATE] == GAME_RUN_FINISHED;
                if (!finished)
                    std::fprintf(stderr,
                                 "qvgame: game %d unfinished after %d ticks, inning %d, play "
                                 "state %d (--first %d --games 1 plays it again)\n",
                                 g + 1, int(r.ticks), int(GAME_state[GAME_INNING]),
                                 int(GAME_playState), g + 1);
                REALISM_AddGame(finished);
                if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING)
                    GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
                GAME_TearDownGame();
                if (++played % 25 == 0 && j == 0)
                    std::fprintf(stderr, "qvgame: about %d of %d games played\n", played * jobs,
                                 games);
            }
            REALISM_Watch(nullptr);
            const char *p = reinterpret_cast<const char *>(&counts);
            for (size_t left = sizeof counts; left;) {
                const ssize_t n = write(fd[1], p, left);
                if (n <= 0) _exit(1);
                p += n;
                left -= size_t(n);
            }
            _exit(0);
        }
        close(fd[1]);
        pipes.push_back(fd[0]);
        children.push_back(pid);
    }
    REALISM_Counts total{};
    int failed = 0;
    for (size_t j = 0; j < pipes.size(); j++) {
        REALISM_Counts c{};
        char *p = reinterpret_cast<char *>(&c);
        size_t got = 0;
        while (got < sizeof c) {
            const ssize_t n = read(pipes[j], p + got, sizeof c - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        close(pipes[j]);
        int status = 0;
        waitpid(children[j], &status, 0);
        if (got != sizeof c || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "qvgame: process %zu of %d did not finish its games\n", j + 1,
                         jobs);
            failed++;
            continue;
        }
        REALISM_Merge(total, c);
    }
    // How far a 100 mph drive at 28 degrees carries to centre, in the first park by day.
    double carry = 0;
    if (!ramheapexists()) initram();
    if (R3D_LoadStadiumWalls(0)) {
        std::memset(static_cast<void *>(&GAME_block), 0, sizeof GAME_block);
        GAME_block.ballHolder = GAME_block.batter = GAME_NONE;
        for (int32_t &r : GAME_block.runners) r = GAME_NONE;
        FE_settings.byte(FE_SKY) = 2;
        BALL_LoadSurface();
        const int32_t contact[3] = {0, 48, 0};
        BALL_PlaceAt(contact, 0);
        BALL_state.spin = 2500; // a batted ball's spin, about no axis: it lifts but does not curve
        BALL_LaunchHit(contact, int32_t(std::lround(100.0 * 5280.0 * 16.0 / 3600.0 / 60.0)),
                       8192, int32_t(std::lround(28.0 * 65536.0 / 360.0)));
        carry = std::hypot(BALL_state.targetPoint[0], BALL_state.targetPoint[2]) / 16.0;
    }
    REALISM_Print(total, carry, preset);
    if (total.failedChecks)
        std::printf("%lld of %d games failed a check.\n", (long long)total.failedChecks, games);
    std::fflush(stdout);
    return failed || total.failedChecks ? 1 : 0;
}

// qvgame --atbat HOME VISITORS [--pitches N] [--seed S] [--teams FILE] [--preset 0..3]
//                [--person DEPTH]
int atbatmain(int argc, char **argv) {
    std::vector<std::string> positional;
    uint32_t seed = 0;
    int pitches = 100, preset = QVGAME_DEFAULTPRESET, person = 0;
    std::string teamfile = teamlist();
    const char *use = "usage: qvgame --atbat HOME VISITORS [--pitches N] [--seed S] [--teams FILE] "
                      "[--preset 0..3] [--person DEPTH]\n";
    for (int i = 2; i < argc; i++) {
        const std::string a = argv[i];
        const int at = i;
        const bool hasvalue = i + 1 < argc;
        if (a == "--pitches" && hasvalue)
            pitches = std::atoi(argv[++i]);
        else if (a == "--person" && hasvalue && (person = std::atoi(argv[++i])) > 0 && person < 1000)
            continue;
        else if (a == "--seed" && hasvalue)
            seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--teams" && hasvalue)
            teamfile = argv[++i];
        else if (a == "--preset" && hasvalue && presetvalue(argv[++i], &preset))
            continue;
        else if (!a.empty() && a[0] != '-')
            positional.push_back(a);
        else
            return TOOL_SayRefused("qvgame", argc, argv, at,
                                   a == "--pitches" || a == "--person" || a == "--seed" ||
                                       a == "--teams" || a == "--preset"),
                   std::fprintf(stderr, "%s", use), 2;
    }
    if (positional.size() != 2)
        return std::fprintf(stderr, "qvgame: --atbat takes two teams, HOME VISITORS\n%s", use), 2;
    if (pitches < 1 || pitches > 1000000)
        return std::fprintf(stderr, "qvgame: --pitches is 1..1000000\n%s", use), 2;
    const std::vector<Team> teams = readteams(teamfile);
    const int home = findteam(teams, positional[0]);
    const int visitors = findteam(teams, positional[1]);
    if (home < 0 || visitors < 0) {
        std::fprintf(stderr, "qvgame: unknown team %s (the team list is %s)\n",
                     (home < 0 ? positional[0] : positional[1]).c_str(), teamfile.c_str());
        return 2;
    }
    if (loadinstall()) return 1;
    seedwords(seed, 1);
    CONTROL_SelectConfig(preset);
    FE_StartGame(home, visitors, -1, 0, 9, -1, -1);
    for (int slot = 0; slot < 8; slot++) GAME_state[GAME_CONTROLLERSIDES + slot] = 2;
    GAME_state[GAME_HEADLESS] = 1;
    std::printf("At bats: %s batting against %s, seed %u\n", teamname(teams, visitors).c_str(),
                teamname(teams, home).c_str(), seed);
    const int status = ATBATRUN_Run(pitches, person);
    if (status) std::fprintf(stderr, "qvgame: the game could not be set up\n");
    std::fflush(stdout);
    return status;
}

// The derby played tick by tick as the headless game loop plays it, controller 0 (the
// keyboard, its first layout) holding the contact swing with the pad up, an uppercut, from
// when the pitch comes within 200 units of the plate until it is 40 from it: each hitter at
// the controls swings at every pitch and lifts what he meets. The game ticks run.
int swingderby(int limit) {
    constexpr uint16_t UPPERCUT = 0x800 | 0x0001; // contact swing, pad up
    CONTROLLER_slots[0].deviceClass = 0;
    int ticks = 0;
    for (; ticks < limit && GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING; ticks++) {
        const int32_t depth = BALL_PlateDepth(BALL_state.position[0], BALL_state.position[2]);
        const bool near =
            BALL_state.inFlight && BALL_state.flightKind == BALL_PITCHED && depth < 200 && depth > 40;
        CONTROLLER_slots[0].heldButtons = near ? UPPERCUT : 0;
        GAME_ticksPending = 1;
        GAME_tickClock.fetch_add(1);
        GAME_BallTick();
        GAME_MoveActors();
        GAME_CallStateHandler();
        HUD_UpdateOverlays();
        if (PBP_GetTranscript()) PBP_Update(1);
    }
    CONTROLLER_slots[0].heldButtons = 0;
    return ticks;
}

// The derby drawn, a game tick a frame, the hitters at the controls swinging as in
// swingderby (through the keyboard's keys, which the frame reads). For each play state of
// states, the last frame drawn in it the first time the derby passes through it is written
// to out/derby-state<S>.png; the run ends once every one is written. The ticks run, or -1
// when a picture cannot be written.
int drawnderby(int limit, bool swing, std::vector<int> states, const std::string &out) {
    constexpr uint8_t K_UP = 0x48, K_CTRL = 0x1D; // pad up and the contact swing
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    std::vector<uint32_t> held; // the last frame of the state being watched
    int w = 0, h = 0, watched = -1, ticks = 0;
    auto write = [&](int state) {
        const std::string file =
            (std::filesystem::path(out) / ("derby-state" + std::to_string(state) + ".png")).string();
        if (!plat_writepng(file.c_str(), held.data(), w, h, w * 4)) {
            std::fprintf(stderr, "qvgame: %s could not be written\n", file.c_str());
            return false;
        }
        std::printf("qvgame: play state %d drawn to %s\n", state, file.c_str());
        states.erase(std::find(states.begin(), states.end(), state));
        return true;
    };
    while (ticks < limit && GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && !states.empty()) {
        const int32_t depth = BALL_PlateDepth(BALL_state.position[0], BALL_state.position[2]);
        const bool near = swing && BALL_state.inFlight && BALL_state.flightKind == BALL_PITCHED &&
                          depth < 200 && depth > 40;
        keystate[K_UP].store(near ? 1 : 0);
        keystate[K_CTRL].store(near ? 1 : 0);
        if (!WHOLEGAME_BeatFrame(1)) break;
        ticks += GAME_RunFrame();
        const int state = GAME_playState;
        if (watched >= 0 && state != watched && !write(watched)) return -1;
        watched = std::find(states.begin(), states.end(), state) != states.end() ? state : -1;
        if (watched >= 0 && !ddx_lastframe(held, &w, &h)) return -1;
    }
    keystate[K_UP].store(0);
    keystate[K_CTRL].store(0);
    if (watched >= 0 && !write(watched)) return -1;
    for (int state : states) std::printf("qvgame: the derby never drew play state %d\n", state);
    return ticks;
}

// qvgame --derby TEAM:SLOT,... [--pitches|--outs] [--length N] [--seed S] [--teams FILE]
//                [--swing] [--transcript] [--view V] [--shot STATE]... [--out DIR]
int derbymain(int argc, char **argv) {
    const char *use = "usage: qvgame --derby TEAM:SLOT,... [--pitches|--outs] [--length N] "
                      "[--seed S] [--teams FILE] [--swing] [--transcript] [--view V] "
                      "[--shot STATE]... [--out DIR]\n";
    std::string list, teamfile = teamlist(), out = ".";
    int kind = 0, length = 3, view = -1;
    uint32_t seed = 0;
    bool swing = false, transcript = false;
    std::vector<int> shots;
    for (int i = 2; i < argc; i++) {
        const std::string a = argv[i];
        const bool hasvalue = i + 1 < argc;
        if (a == "--shot" && hasvalue) {
            const int state = std::atoi(argv[++i]);
            if (state < 38 || state > 52) return std::fprintf(stderr, "qvgame: --shot takes a derby play state, 38..52\n"), 2;
            shots.push_back(state);
        } else if (a == "--out" && hasvalue)
            out = argv[++i];
        else if (a == "--view" && hasvalue) {
            view = std::atoi(argv[++i]);
            if (view < 0 || view > 7) return std::fprintf(stderr, "qvgame: --view takes 0..7\n"), 2;
        } else if (a == "--swing")
            swing = true;
        else if (a == "--transcript")
            transcript = true;
        else if (a == "--pitches")
            kind = 1;
        else if (a == "--outs")
            kind = 0;
        else if (a == "--length" && hasvalue)
            length = std::atoi(argv[++i]);
        else if (a == "--seed" && hasvalue)
            seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--teams" && hasvalue)
            teamfile = argv[++i];
        else if (!a.empty() && a[0] != '-' && list.empty())
            list = a;
        else
            return TOOL_SayRefused("qvgame", argc, argv, i,
                                   a == "--shot" || a == "--out" || a == "--view" ||
                                       a == "--length" || a == "--seed" || a == "--teams"),
                   std::fprintf(stderr, "%s", use), 2;
    }
    if (list.empty())
        return std::fprintf(stderr, "qvgame: --derby takes its batters, TEAM:SLOT,...\n%s", use), 2;
    if (length < 1 || length > 10)
        return std::fprintf(stderr, "qvgame: --length is 1..10\n%s", use), 2;
    const std::vector<Team> teams = readteams(teamfile);
    DERBY_Record record{};
    record.limitKind = uint8_t(kind);
    record.turnLength = uint8_t(length);
    record.format = 1;
    std::istringstream entries(list);
    std::string entry;
    while (std::getline(entries, entry, ',')) {
        const size_t colon = entry.find(':');
        const int team = colon == std::string::npos ? -1 : findteam(teams, entry.substr(0, colon));
        char *end = nullptr;
        const long slot =
            colon == std::string::npos ? -1 : std::strtol(entry.c_str() + colon + 1, &end, 10);
        if (team < 0 || team > 29 || slot < 0 || slot >= GAME_ROSTERSLOTS || !end || *end) {
            std::fprintf(stderr,
                         "qvgame: %s is not a hitter (TEAM:SLOT, a club and a roster slot)\n",
                         entry.c_str());
            return 2;
        }
        if (record.count == DERBY_HITTERS) {
            std::fprintf(stderr, "qvgame: a derby has at most %d hitters\n", DERBY_HITTERS);
            return 2;
        }
        record.team[record.count] = uint8_t(team);
        record.slot[record.count] = uint8_t(slot);
        record.controller[record.count] = int8_t(swing ? 0 : -1);
        record.bracket[record.count] = uint8_t(record.count << 4 | 1);
        record.count++;
    }
    if (loadinstall()) return 1;
    seedwords(seed, 1);
    std::memset(&GAME_block, 0, GAME_CLEARBYTES);
    FE_DefaultControllers();
    FE_settings.byte(FE_GAMEMODE) = 5;
    uint32_t seeds[6];
    for (int i = 0; i < 6; i++) seeds[i] = FE_settings.word(FE_SEEDWORDS + 4 * i);
    GAME_SeedRandom(seeds);
    ROSTER_SetupDerbyMatch(&record, 0);
    GAME_block.stadium = 5;
    if (view >= 0) FE_settings.byte(FE_VIEWSIDE0) = uint8_t(view);
    const bool drawn = !shots.empty();
    if (drawn && !QVGAME_OpenDrawn()) return 1;
    GAME_state[GAME_HEADLESS] = drawn ? 0 : 1;
    if (transcript) PBP_SetTranscript(stdout);
    QVGAME_SetUpGame(1);
    int ticks = 0;
    const int limit = 432000;
    if (drawn)
        ticks = drawnderby(limit, swing, shots, out);
    else if (swing)
        ticks = swingderby(limit);
    else
        while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && ticks < limit) ticks += GAME_RunFrame();
    const bool finished = GAME_state[GAME_RUNSTATE] == GAME_RUN_FINISHED;
    std::printf("Home Run Derby, seed %u: turns of %d %s\n", seed, length,
                kind ? "pitches" : "outs");
    std::printf("  %-30s %9s %8s %7s %7s\n", "hitter", "home runs", "longest", "streak", "total");
    for (int h = 0; h < ROSTER_derbyRecord.count; h++) {
        const DERBY_Record &r = ROSTER_derbyRecord;
        const std::string who = playername(0, h) + " (" + teamshort(teams, r.team[h]) + ")";
        std::printf("  %-30s %9d %8d %7d %7u\n", who.c_str(), DERBY_state.homeRuns[h],
                    DERBY_state.longest[h], DERBY_state.bestStreak[h], DERBY_state.total[h]);
    }
    if (drawn)
        std::printf("Drawn: stopped after %d game ticks, in play state %d\n", ticks,
                    GAME_playState);
    else if (!finished)
        std::printf("Unfinished: stopped after %d game ticks in play state %d\n", ticks,
                    GAME_playState);
    else
        std::printf("Finished after %d game ticks.\n", ticks);
    GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();
    PBP_SetTranscript(nullptr);
    if (drawn) QVGAME_CloseDrawn();
    std::fflush(stdout);
    if (drawn) return ticks < 0 ? 1 : 0; // a drawn derby ends once its pictures are written
    return finished ? 0 : 1;
}

// qvgame --cave: the hidden cave game in a window, from the install tree's data.
int cavemain() {
    if (!INSTALL_ReadPaths("install.dat")) {
        std::fprintf(stderr, "qvgame: no install.dat here; run qvgame in an install tree\n");
        return 1;
    }
    setdirectory(INSTALL_paths.path[INSTALL_DATA]);
    initthreads();
    if (!ramheapexists()) initram();
    if (!initgraphics(640, 480, 16)) {
        std::fprintf(stderr, "qvgame: the window could not be opened\n");
        return 1;
    }
    inittimer(100);
    initkey();
    setkeyfunc(keyhotfunc);
    // As in a game, where its button code starts it: the game's font set, on the 3D card
    // when the driver opens.
    initfontdraw();
    setfont(systemfont());
    const int card = DRV3D_OpenDriver();
    DRV3D_InitDisplay();
    std::printf("qvgame: the cave game on the %s\n", card ? "3D card" : "software display");
    std::fflush(stdout);
    CAVEGAME_Play();
    DRV3D_CloseDriver();
    restoregraphics();
    return 0;
}

// --load replay SLOT.
int playreplay(int slot, int limit) {
    if (!QVGAME_OpenDrawn()) return 1;
    WHOLEGAME_ReplayShow show;
    std::string error;
    const int rc = WHOLEGAME_PlayReplay(slot - 1, limit, 4, &show, &error);
    QVGAME_CloseDrawn();
    if (rc != SAVE_OK) {
        std::fprintf(stderr, "qvgame: replay slot %d could not be played: %s\n", slot,
                     error.c_str());
        return 1;
    }
    if (!error.empty()) std::fprintf(stderr, "qvgame: %s\n", error.c_str());
    std::printf("Replay \"%s\" in slot %d: %d images, %d shown (ticks %d to %d) in %d game ticks\n",
                show.name.c_str(), slot, show.images, show.shown, show.first, show.last, show.ticks);
    if (!show.played) {
        std::printf("qvgame: the replay did not reach its newest image in %d ticks\n", limit);
        return 1;
    }
    std::printf("Played back to its newest image.\n");
    return 0;
}

int usage(std::FILE *to = stderr) {
    std::fprintf(to, "usage: qvgame HOME VISITORS --seed N [--innings 1|3|5|7|9] [--games G] "
                     "[--dh 0|1] [--log DIR] [--frame-ticks 1..10] [--no-checks] "
                     "[--ticks T] [--teams FILE] [--shot TICK]... [--out DIR] "
                     "[--play TEAM] [--manage TEAM [--bot SEED | --script FILE | --journal FILE] "
                     "[--journal-out FILE]] [--turn-ticks 1..10] [--keys FILE] "
                     "[--overlay help|stats] [--preset 0..3] [--software] [--frame-stats]\n"
                     "       qvgame --pads [--seconds S]\n"
                     "       qvgame --link tcp-host PORT | tcp-join ADDRESS PORT --team T ...\n"
                     "       qvgame --setup | --atbat | --derby | --carry | --stats | --menus | --layout | --cave\n");
    return TOOL_UsageStatus(to);
}

// The controllers' held words in game mode, controller 0 (the keyboard) playing, so that
// every device reads its own buttons. Each device is described first.
int pads(int argc, char **argv) {
    double seconds = 0;
    for (int i = 2; i < argc; i++) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else
            return TOOL_SayRefused("qvgame", argc, argv, i, !std::strcmp(argv[i], "--seconds")),
                   usage();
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

static int run(int argc, char **argv) {
    if (TOOL_HelpAsked(argc, argv)) return usage(stdout);
    if (argc > 1 && std::string(argv[1]) == "--setup") return runsetup(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--pads") == 0) return pads(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--link") == 0) {
        static std::vector<Team> linkteams;
        linkteams = readteams(teamlist());
        const QVGAME_LinkHooks hooks = {
            loadinstall, [](const std::string &name) { return findteam(linkteams, name); },
            [](uint32_t seed) { seedwords(seed, 1); }, seedofwords,
            [](uint32_t seed, int innings, int ticks, int limit) {
                printgame(linkteams, 1, seed, innings, ticks, limit);
            }};
        return QVGAME_LinkMain(argc, argv, hooks);
    }
    if (argc >= 2 && std::strcmp(argv[1], "--atbat") == 0) return atbatmain(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--derby") == 0) return derbymain(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--cave") == 0) return cavemain();
    if (argc >= 2 && std::strcmp(argv[1], "--stats") == 0) return statsmain(argc, argv);
    if (int status = 0; frontEndOptions(argc, argv, &status)) return status;
    for (int i = 1; i < argc; i++)
        if (std::strcmp(argv[i], "--carry") == 0) return carrymain(argc, argv);
    std::vector<std::string> positional;
    uint32_t seed = 0;
    bool seeded = false;
    int innings = 9, games = 1, limit = 432000;
    std::string teamfile = teamlist();
    std::vector<int> shots; // drawn games: the ticks whose frames are written
    std::string shotdir = ".";
    int dh = 0, frameticks = 0; // frame ticks 0: headless, four ticks a turn
    bool software = false;      // --software: drawn games go through the software renderer
    int preset = QVGAME_DEFAULTPRESET; // the options preset
    bool presetgiven = false;          // --preset: a person's side plays with it too
    bool checks = true;
    std::string logdir; // where each game's event log is written, "" nowhere
    bool transcript = false; // the commentary's sentences, printed as they are spoken
    std::string wav;         // a drawn game's sound, written to this WAV file
    int saveat = 0, savekind = -1, saveslot = -1; // --save-at: quit in this inning and save
    int loadkind = -1, loadslot = -1;              // --load: resume this save
    bool loading = false, loadreplay = false;
    int replayat = -1; // --replay-at: the game tick an instant replay starts
    std::string play, keys, overlay; // the person's team, key script and overlay mode
    std::string manage;               // the team managed in manager mode, "" none
    bool botted = false;              // --bot: the test manager makes the calls
    std::string managerscript;        // --script: a harness script clicks in the overlay
    uint32_t botseed = 0;
    std::string journalout, journalin; // --journal-out, --journal (managejournal.h)
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        auto value = [&](const char *what) -> const char * {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "qvgame: %s needs a value\n", what);
                std::exit(2);
            }
            return argv[++i];
        };
        // A number given to an option is digits only: "7x", "-1" or "" is refused, where the
        // C readers would quietly take 7, 4294967295 or 0. Too large reads as -1 as well.
        auto number = [&](const char *what, uint64_t most) -> int64_t {
            const char *v = value(what);
            if (!*v || std::strspn(v, "0123456789") != std::strlen(v) || std::strlen(v) > 10)
                return -1;
            const uint64_t n = std::strtoull(v, nullptr, 10);
            return n > most ? -1 : int64_t(n);
        };
        auto seedvalue = [&](const char *what, uint32_t *to) {
            const int64_t n = number(what, 0xFFFFFFFFu);
            if (n < 0) {
                std::fprintf(stderr, "qvgame: %s is a number 0..4294967295\n", what);
                std::exit(2);
            }
            *to = uint32_t(n);
        };
        if (a == "--seed") {
            seedvalue("--seed", &seed);
            seeded = true;
        } else if (a == "--innings") {
            innings = int(number("--innings", 99));
        } else if (a == "--games") {
            games = int(number("--games", 0x7FFFFFFF));
            if (games < 1) {
                std::fprintf(stderr, "qvgame: --games is a number of games, 1 or more\n");
                return 2;
            }
        } else if (a == "--ticks") {
            limit = int(number("--ticks", 0x7FFFFFFF));
            if (limit < 1) {
                std::fprintf(stderr, "qvgame: --ticks is a number of game ticks, 1 or more\n");
                return 2;
            }
        } else if (a == "--teams") {
            teamfile = value("--teams");
        } else if (a == "--shot") {
            const int64_t tick = number("--shot", 0x7FFFFFFF);
            if (tick < 0) {
                std::fprintf(stderr, "qvgame: --shot is a game tick, 0 or more\n");
                return 2;
            }
            shots.push_back(int(tick));
        } else if (a == "--out") {
            shotdir = value("--out");
        } else if (a == "--preset") {
            if (!presetvalue(value("--preset"), &preset)) {
                std::fprintf(stderr, "qvgame: --preset is 0..3 (BEGINNER, ROOKIE, PRO, ALL-STAR)\n");
                return 2;
            }
            presetgiven = true;
        } else if (a == "--dh") {
            const std::string v = value("--dh");
            if (v != "0" && v != "1") {
                std::fprintf(stderr, "qvgame: --dh is 0 (pitchers bat) or 1 (designated hitters)\n");
                return 2;
            }
            dh = v == "1";
        } else if (a == "--log") {
            logdir = value("--log");
        } else if (a == "--frame-ticks") {
            frameticks = int(number("--frame-ticks", 10));
            if (frameticks < 1 || frameticks > 10) {
                std::fprintf(stderr, "qvgame: --frame-ticks is 1..10 game ticks a frame\n");
                return 2;
            }
        } else if (a == "--no-checks") {
            checks = false;
        } else if (a == "--software") {
            software = true;
        } else if (a == "--frame-stats") {
            GAME_FrameStatsStart(stdout, QVGAME_FRAMESTATSSECONDS);
        } else if (a == "--transcript") {
            transcript = true;
        } else if (a == "--wav") {
            wav = value("--wav");
        } else if (a == "--no-captions") {
            CAPTION_disabled = 1;
        } else if (a == "--play") {
            play = value("--play");
        } else if (a == "--keys") {
            keys = value("--keys");
        } else if (a == "--manage") {
            manage = value("--manage");
        } else if (a == "--bot") {
            seedvalue("--bot", &botseed);
            botted = true;
        } else if (a == "--script") {
            managerscript = value("--script");
        } else if (a == "--journal-out") {
            journalout = value("--journal-out");
        } else if (a == "--journal") {
            journalin = value("--journal");
        } else if (a == "--turn-ticks") {
            GAME_headlessFrameTicks = int(number("--turn-ticks", 10));
            if (GAME_headlessFrameTicks < 1 || GAME_headlessFrameTicks > 10) {
                std::fprintf(stderr, "qvgame: --turn-ticks is 1..10 game ticks a headless turn\n");
                return 2;
            }
        } else if (a == "--overlay") {
            overlay = value("--overlay");
            if (overlay != "help" && overlay != "stats") {
                std::fprintf(stderr, "qvgame: --overlay is help or stats\n");
                return 2;
            }
        } else if (a == "--save-at") {
            saveat = int(number("--save-at", 255));
            savekind = int(number("--save-at", 3));
            saveslot = int(number("--save-at", 0x7FFFFFFF));
            if (saveat < 1) {
                std::fprintf(stderr, "qvgame: --save-at INNING KIND SLOT: the inning is 1 or more\n");
                return 2;
            }
        } else if (a == "--replay-at") {
            replayat = int(number("--replay-at", 0x7FFFFFFF));
            if (replayat < 0) {
                std::fprintf(stderr, "qvgame: --replay-at is a game tick, 0 or more\n");
                return 2;
            }
        } else if (a == "--load") {
            const std::string kind = value("--load");
            loadreplay = kind == "replay";
            loadkind = loadreplay                                    ? SAVE_REPLAY
                       : kind.size() == 1 && kind[0] >= '0' && kind[0] <= '3' ? kind[0] - '0'
                                                                             : -1;
            loadslot = int(number("--load", 0x7FFFFFFF));
            loading = true;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "qvgame: unknown option %s\n", a.c_str());
            return usage();
        } else {
            positional.push_back(a);
        }
    }
    if (loading && (!positional.empty() || saveat)) {
        std::fprintf(stderr, "qvgame: --load resumes a saved game: leave out the teams and "
                             "--save-at\n");
        return usage();
    }
    if (!loading && positional.size() != 2) {
        std::fprintf(stderr, "qvgame: a game takes two teams, HOME VISITORS\n");
        return usage();
    }
    if (!loading && !seeded) {
        std::fprintf(stderr, "qvgame: a game needs --seed N\n");
        return usage();
    }
    if ((saveat && (savekind < 0 || savekind > 3)) ||
        (loading && !loadreplay && (loadkind < 0 || loadkind > 3))) {
        std::fprintf(stderr, "qvgame: a saved game's kind is 0 exhibition, 1 season, 2 series or "
                             "3 playoffs (or replay, a saved replay)\n");
        return 2;
    }
    // A slot out of 1..40 is the save layer's to refuse; one that is no number is ours.
    if ((saveat && saveslot < 0) || (loading && loadslot < 0)) {
        std::fprintf(stderr, "qvgame: a save slot is a number, 1..40\n");
        return 2;
    }
    if ((saveat || loading) && (games != 1 || frameticks || !shots.empty() || !wav.empty())) {
        std::fprintf(stderr, "qvgame: --save-at and --load play one headless game; leave out "
                             "--games, --frame-ticks, --shot and --wav\n");
        return 2;
    }
    if (innings != 1 && innings != 3 && innings != 5 && innings != 7 && innings != 9) {
        std::fprintf(stderr, "qvgame: innings must be 1, 3, 5, 7 or 9\n");
        return 2;
    }
    if (games < 1 || limit < 1) {
        std::fprintf(stderr, "qvgame: %s is 1 or more\n", games < 1 ? "--games" : "--ticks");
        return usage();
    }
    if (!wav.empty() && frameticks == 4) frameticks = 0; // the sound's own four beats a frame
    if (!wav.empty() && frameticks) {
        std::fprintf(stderr, "qvgame: --wav draws four timer beats a frame; leave out --frame-ticks\n");
        return 2;
    }

    const std::vector<Team> teams = readteams(teamfile);
    int home = loading ? 0 : findteam(teams, positional[0]);
    int visitors = loading ? 0 : findteam(teams, positional[1]);
    if (home < 0 || visitors < 0) {
        std::fprintf(stderr, "qvgame: unknown team %s (the team list is %s); %s\n",
                     (home < 0 ? positional[0] : positional[1]).c_str(), teamfile.c_str(),
                     teamchoices(teams).c_str());
        return 2;
    }

    int userside = -1; // the side a person plays, -1 none
    if (!play.empty()) {
        const int team = findteam(teams, play);
        userside = team == home ? 0 : team == visitors ? 1 : -1;
        if (userside < 0) {
            std::fprintf(stderr, "qvgame: --play %s is neither team of the game\n", play.c_str());
            return 2;
        }
        if ((!shots.empty() && !frameticks) || !wav.empty() || saveat || loading) {
            std::fprintf(stderr, "qvgame: --play takes no --wav, --save-at or --load, and --shot "
                                 "only with --frame-ticks\n");
            return 2;
        }
    }
    int managedside = -1; // the side managed in manager mode, -1 none
    if (!manage.empty()) {
        const int team = findteam(teams, manage);
        managedside = team == home ? 0 : team == visitors ? 1 : -1;
        if (managedside < 0) {
            std::fprintf(stderr, "qvgame: --manage %s is neither team of the game\n",
                         manage.c_str());
            return 2;
        }
        if (userside >= 0 || !shots.empty() || !wav.empty()) {
            std::fprintf(stderr, "qvgame: --manage takes no --play, --shot or --wav\n");
            return 2;
        }
        // Nobody clicks in a game without a window unless the test manager or a script does.
        if (!botted && managerscript.empty() && journalin.empty() &&
            (frameticks || std::getenv("QV_HEADLESS"))) {
            std::fprintf(stderr, "qvgame: --manage without a window needs --bot SEED or "
                                 "--script FILE to make the calls\n");
            return 2;
        }
        if (int(botted) + int(!managerscript.empty()) + int(!journalin.empty()) > 1) {
            std::fprintf(stderr, "qvgame: --bot, --script and --journal each make the manager's "
                                 "calls; give one\n");
            return 2;
        }
    } else if ((botted || !managerscript.empty()) && !loading) {
        std::fprintf(stderr, "qvgame: --bot and --script manage the team of --manage TEAM (or "
                             "of a managed game --load resumes)\n");
        return 2;
    }
    std::vector<FEHARNESS_Step> managersteps;
    if (!managerscript.empty()) {
        std::ifstream in(managerscript, std::ios::binary);
        std::string error;
        if (!in) {
            std::fprintf(stderr, "qvgame: the script %s cannot be read\n", managerscript.c_str());
            return 2;
        }
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        if (!FEHARNESS_Parse(text, managersteps, error)) {
            std::fprintf(stderr, "qvgame: %s: %s\n", managerscript.c_str(), error.c_str());
            return 2;
        }
    }
    std::vector<KEYSCRIPT_Event> keyevents;
    if (!keys.empty()) {
        if (!frameticks) {
            std::fprintf(stderr, "qvgame: --keys plays a game on the null presenter: give "
                                 "--frame-ticks K (and --play TEAM to play a side)\n");
            return 2;
        }
        if (std::string error; !KEYSCRIPT_Read(keys, keyevents, error)) {
            std::fprintf(stderr, "qvgame: %s\n", error.c_str());
            return 2;
        }
        QVGAME_ScriptedKeyboard();
    }
    if ((!journalout.empty() || !journalin.empty()) && (managedside < 0 || games != 1)) {
        std::fprintf(stderr, "qvgame: --journal-out and --journal go with --manage TEAM, one game\n");
        return 2;
    }
    const bool window = (userside >= 0 || (managedside >= 0 && !botted && managerscript.empty() &&
                                           journalin.empty())) &&
                        !frameticks;

    if (loadinstall()) return 1;
    if (software) FE_settings.byte(FE_USE3DCARD) = 0;
    if (loadreplay) return playreplay(loadslot, limit);
    if (loading) {
        if (std::string error; WHOLEGAME_LoadGame(loadkind, loadslot - 1, &error) != 1) {
            std::fprintf(stderr, "qvgame: slot %d of kind %d could not be loaded: %s\n", loadslot,
                         loadkind, error.c_str());
            return 1;
        }
        home = GAME_state[GAME_HOMETEAM];
        visitors = GAME_state[GAME_HOMETEAM + 1];
        resumedfrom = "kind " + std::to_string(loadkind) + " slot " + std::to_string(loadslot);
        // A game saved in manager mode resumes managed, by the side its settings name.
        const uint8_t *snapshot = SAVE_GetSuspendedGame();
        FE_Settings saved{};
        if (snapshot) std::memcpy(&saved, snapshot + REPLAY_SNAPSETTINGS, sizeof saved);
        if (snapshot && saved.byte(FE_MANAGERMODE)) {
            managedside = saved.byte(FE_MANAGERSIDE) == 2 ? 1 : 0;
            manage = teamshort(teams, managedside ? visitors : home);
            if (!botted && managerscript.empty()) {
                std::fprintf(stderr, "qvgame: the saved game is managed: give --bot SEED or "
                                     "--script FILE to make the calls\n");
                return 2;
            }
        } else if (botted || !managerscript.empty()) {
            std::fprintf(stderr, "qvgame: the saved game is not managed: --bot and --script "
                                 "have no team to manage\n");
            return 2;
        }
    }
    const bool drawn = !shots.empty() || !wav.empty();
    if (window && !QVGAME_OpenWindow()) return 1;
    if (!wav.empty()) {
        // The sound driver's null back end writes what it mixes to the file.
        setenv("QV_SOUND_WAV", wav.c_str(), 1);
        AUDIO_soundDriver = SND_DRIVER_WAVEOUT;
    }
    if ((drawn || frameticks) && !QVGAME_OpenDrawn(frameticks > 0)) return 1;
    // Typed keys reach the pages that take them (replay names, chat lines) as the program
    // hands them over.
    if (userside >= 0 || !keyevents.empty()) setkeyfunc(keyhotfunc);
    if (!wav.empty()) {
        // Sound started as the program's game mode starts it.
        AUDIO_Command(AUDIO_START, 200000);
        AUDIO_Command(AUDIO_LOADSFX, 0);
        CROWD_Init();
    }
    if (transcript) PBP_SetTranscript(stdout);
    // A managed game's overlay reads the mouse as the menus do: set up as the program's
    // start-up sets it up.
    if (managedside >= 0 && !botted) {
        // A script's pointer reaches the library's mouse without a window thread.
        if (!window) makewindowlock();
        if (!nomouse) initmouse();
        setmouselimits(0, 0, (screenwidth > 0 ? screenwidth : 640) - 1,
                       (screenheight > 0 ? screenheight : 480) - 1);
        FE_InitMenuInput(&FE_menuInput);
    }

    int failed = 0;
    bool unsaved = false; // --save-at: the game ended before the inning
    WHOLEGAME_Tally tally;
    for (int g = 1; g <= games; g++) {
        if (!loading) {
            seedwords(seed, uint32_t(g));
            WHOLEGAME_SeedGenerators();
            CONTROL_SelectConfig(preset);
            FE_StartGame(home, visitors, -1, dh, innings, -1, -1);
            for (int slot = 0; slot < 8; slot++) GAME_state[GAME_CONTROLLERSIDES + slot] = 2;
        }
        // The menus' resources come up and go before every game, as the mode loop has them;
        // they fill the captions' leader marks.
        FERES_LoadCommonResources();
        FERES_FreeCommonResources();
        if (userside >= 0) QVGAME_UserSide(userside, presetgiven ? preset : -1);
        // --overlay sets the options' overlay mode (bit 9, Help) that the game starts with;
        // without it the preset's own holds (BEGINNER's is Help).
        if (!overlay.empty()) {
            const uint32_t word = FE_settings.word(FE_OPTIONSWORD) & ~uint32_t(0x200);
            FE_settings.setword(FE_OPTIONSWORD, word | (overlay != "stats" ? 0x200u : 0u));
        }
        if (managedside >= 0) QVGAME_ManageSide(managedside);
        if (std::string error; !QVGAME_JournalStart(journalout, journalin, &error)) {
            std::fprintf(stderr, "qvgame: %s\n", error.c_str());
            return 2;
        }
        // While the game runs, front-end drawing (the manager overlay) goes to the game's
        // zones, as the program's game mode sets it: a software frame of a still camera
        // shows only what those zones hold.
        struct InGame {
            InGame() { FE_settings.byte(FE_INGAME) = 1; }
            ~InGame() { FE_settings.byte(FE_INGAME) = 0; }
        } ingame;
        GAME_state[GAME_HEADLESS] = 1;
        const STRATEGY_Journal manager = STRATEGY_journal;
        const int captions = CAPTION_shownCount;
        WHOLEGAME_Replay replay;
        replay.at = replayat;
        int ticks = 0;
        std::string failure;
        std::vector<double> frametimes;
        if (!keyevents.empty()) {
            QVGAME_KeysStart(keyevents);
            WHOLEGAME_beforeFrame = QVGAME_KeysFrame;
        }
        if (botted) {
            QVGAME_BotStart(botseed + uint32_t(g));
            WHOLEGAME_beforeFrame = QVGAME_BotFrame;
        }
        if (!managersteps.empty()) {
            FEHARNESS_Start(managersteps, &directSink, "");
            WHOLEGAME_beforeFrame = scriptManagerFrame;
        }
        if (window) {
            ticks = QVGAME_PlayWindow(limit);
        } else if (drawn) {
            ticks = QVGAME_PlayDrawn(g, limit, shots, shotdir, frameticks, &replay);
            if (ticks < 0) return 1;
        } else {
            const std::string name = teamshort(teams, visitors) + " at " + teamshort(teams, home) +
                                     ", seed " + std::to_string(seed) + ", game " + std::to_string(g);
            const WHOLEGAME_Result r =
                WHOLEGAME_Play(limit, frameticks, checks, name, saveat, &replay);
            ticks = r.ticks;
            failure = r.failure;
            frametimes = r.frameMs;
            if (loading) innings = GAME_state[GAME_REGULATION];
            if (!r.resumedAt.empty()) std::printf("Resumed: %s\n", r.resumedAt.c_str());
        }
        if (!managersteps.empty()) {
            WHOLEGAME_beforeFrame = nullptr;
            FEHARNESS_Stop();
            std::printf("Manager mode: %s managed by the script, %d menus opened, %d closed\n",
                        manage.c_str(), EMANAGER_journal.menusOpened, EMANAGER_journal.menusClosed);
        }
        if (botted) {
            WHOLEGAME_beforeFrame = nullptr;
            const QVGAME_BotCounts b = QVGAME_BotStop();
            std::printf("Manager mode: %s managed, %d menus opened, %d closed; the test manager "
                        "clicked %d calls and %d panels and pressed START %d times\n",
                        manage.c_str(), EMANAGER_journal.menusOpened,
                        EMANAGER_journal.menusClosed, b.clicks, b.panels, b.starts);
            std::printf("Test manager's field moves: %d custom alignments, %d fielders dragged\n",
                        b.customAlignments, b.drags);
            std::printf("Manager moves: %d pinch hitters (%d for the pitcher, %d refused with "
                        "nobody warming), %d relievers warmed, %d brought in, %d next-half "
                        "pitchers, %d swaps\n",
                        b.pinchHitters, b.pinchForPitcher, b.pinchRefused, b.warmups, b.relievers,
                        b.nextPitchers, b.swaps);
            if (frameticks)
                std::printf("Manager overlay: %d pages drawn, %d boxes marked in the game's "
                            "zones\n",
                            EMANAGER_pointerDraws, FE_gameZoneRects);
            EMANAGER_journal = {};
        }
        if (WHOLEGAME_beforeFrame) {
            WHOLEGAME_beforeFrame = nullptr;
            if (const int left = QVGAME_KeysStop())
                std::printf("qvgame: the game ended before %d events of the key script\n", left);
        }
        if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && failure.empty())
            ticks = std::max(ticks, limit);
        printgame(teams, g, seed, innings, ticks, limit);
        if (std::string error; !QVGAME_JournalEnd(&error)) {
            std::printf("Journal failed: %s\n", error.c_str());
            std::fprintf(stderr, "qvgame: %s\n", error.c_str());
            failed++;
        }
        printmanager(manager);
        WHOLEGAME_AddToTally(tally, ticks < limit && GAME_state[GAME_RUNSTATE] == GAME_RUN_FINISHED);
        if (drawn || frameticks || window)
            std::printf("Stat captions: %d shown\n", CAPTION_shownCount - captions);
        if (frameticks && !drawn && !window)
            std::printf("%s\n", WHOLEGAME_FrameTimes(frametimes, frameticks).c_str());
        if (!failure.empty()) {
            std::printf("Check failed: %s\n", failure.c_str());
            std::fprintf(stderr, "qvgame: check failed: %s\n", failure.c_str());
            failed++;
        }
        if (std::string error; !logdir.empty() && !WHOLEGAME_WriteLog(logdir, g, playername, &error)) {
            std::fprintf(stderr, "qvgame: %s\n", error.c_str());
            return 1;
        }
        if (saveat && GAME_state[GAME_RUNSTATE] != GAME_RUN_ABANDONED) {
            std::fprintf(stderr, "qvgame: the game did not reach inning %d; nothing was saved\n",
                         saveat);
            unsaved = true;
        }
        if (GAME_state[GAME_RUNSTATE] == GAME_RUN_ABANDONED && saveat) {
            std::printf("Quit: %s\n", WHOLEGAME_Position().c_str());
            const std::string name =
                teamshort(teams, visitors) + " at " + teamshort(teams, home) + ", inning " +
                std::to_string(GAME_state[GAME_INNING]);
            if (std::string error; WHOLEGAME_SaveQuitGame(savekind, saveslot - 1, name, &error) != 1) {
                std::fprintf(stderr, "qvgame: the game could not be saved to slot %d of kind %d: %s\n",
                             saveslot, savekind, error.c_str());
                return 1;
            }
            std::printf("Saved as \"%s\" in slot %d of kind %d.\n", name.c_str(), saveslot,
                        savekind);
            continue;
        }
        // A game quit from the pause menu ends there (its suspended game is not written).
        if (GAME_state[GAME_RUNSTATE] == GAME_RUN_ABANDONED)
            std::printf("Quit: %s\n", WHOLEGAME_Position().c_str());
        // An unfinished game is left, not quit: nothing is kept for later.
        if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING)
            GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
        GAME_TearDownGame();
    }
    if (!wav.empty()) {
        AUDIO_Command(AUDIO_STOPALL, 0);
        AUDIO_Command(AUDIO_STOP, 0); // closes the file with its lengths written
        std::printf("qvgame: the game's sound is in %s\n", wav.c_str());
    }
    if (drawn || frameticks) QVGAME_CloseDrawn();
    if (window) QVGAME_CloseWindow();
    PBP_SetTranscript(nullptr);
    if (games > 1) WHOLEGAME_PrintTally(tally);
    if (failed) std::printf("%d of %d games failed a check.\n", failed, games);
    std::fflush(stdout);
    return failed || unsaved ? 1 : 0;
}

int main(int argc, char **argv) {
    // A write past the file-size limit (ulimit -f) fails as a full disk does, with its
    // message, rather than killing the run.
    std::signal(SIGXFSZ, SIG_IGN);
    // The system may refuse a thread or another resource on a loaded machine: a clear error
    // and a failed status, not an abort.
    try {
        return run(argc, argv);
    } catch (const std::system_error &e) {
        std::fflush(stdout);
        std::fprintf(stderr, "qvgame: the system refused what the run needs: %s\n", e.what());
        return 1;
    }
}
