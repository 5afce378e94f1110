// The player file's real-life figures: two seeded 162-game seasons of the generated league
// played out by the quick simulation. The first season's figures go into the file, so that
// the second season's set-ups read real-life figures (the designated hitter's lineup score
// does) as a season with a shipped file would; the second season's figures are the ones the
// file keeps. Players of the three teams outside the schedule get a season's playing time
// from seeded games against the clubs. The file is read back through the game's builders
// of real-life blocks and compared with the simulated blocks.
#include "reallife.h"

#include "fatal.h"
#include "fe.h"
#include "gameblock.h"
#include "gameloop.h"
#include "install.h"
#include "league.h"
#include "matchsetup.h"
#include "playerdb.h"
#include "playerstats.h"
#include "season.h"
#include "seasonrun.h"
#include "sim.h"
#include "timer.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int extrateams[3] = {32, 33, 34};

// Byte offset of a player's record in the file image. A 4-byte head comes first, then the long
// records of ids below PLAYERDB_FILEPITCHERS, then the short ones, so id 0 starts at byte 4 and id
// PLAYERDB_FILEPITCHERS starts right behind the last long record.
size_t recordat(int id) {
    return id < PLAYERDB_FILEPITCHERS
               ? 4 + size_t(id) * PLAYERDB_LONGRECORD
               : 4 + size_t(PLAYERDB_FILEPITCHERS) * PLAYERDB_LONGRECORD +
                     size_t(id - PLAYERDB_FILEPITCHERS) * PLAYERDB_SHORTRECORD;
}
// Must agree with recordat: copying a long size for a short record would run into the next
// player's bytes.
size_t recordsize(int id) {
    return id < PLAYERDB_FILEPITCHERS ? PLAYERDB_LONGRECORD : PLAYERDB_SHORTRECORD;
}

// Every player of the file with his season blocks.
struct Figures {
    // Both vectors are indexed by player id, the pitching one only for ids below
    // PLAYERDB_FILEPITCHERS. A player whom collect finds on no roster keeps the initial block, and
    // withfigures writes that one too.
    std::vector<STATS_BatterBlock> batting = std::vector<STATS_BatterBlock>(PLAYERDB_FILEPLAYERS);
    std::vector<STATS_PitcherBlock> pitching =
        std::vector<STATS_PitcherBlock>(PLAYERDB_FILEPITCHERS);
};

// A season's playing time for the three teams outside the schedule: seeded games against
// the clubs, home and away in turn, each team's own figures kept.
int extragames(uint32_t seed) {
    int games = 0;
    for (int t = 0; t < 3; t++) {
        const int team = extrateams[t];
        for (int k = 0; k < QVDATA_REALLIFEGAMES; k++) {
            // The seed of each game depends on the season's seed, the team and the game number
            // alone, so a run can be repeated. With seed 1997, team 32 draws from 33997 and team
            // 33 from 34997. The settings get the same words with their bits flipped by a mask, so
            // the two sets differ.
            uint32_t words[6];
            QVSEASON_DayWords(seed + uint32_t(team) * 1000u, k, words);
            GAME_SeedRandom(words);
            for (int i = 0; i < 6; i++)
                FE_settings.setword(FE_SEEDWORDS + 4 * i, words[i] ^ 0x5A5A5A5Au);
            // Steps through the clubs by sevens, from a different start for each extra team: for t
            // = 1 the first three games are against clubs 11, 18 and 25.
            const int club = (k * 7 + t * 11) % SEASON_TEAMS;
            const int side = k % 2; // the extra team's side: home, then away
            FE_settings.byte(FE_GAMEMODE) = 1;
            // The cards are refreshed before each start because the rotation was advanced at the
            // end of the previous pass.
            LEAGUE_RefreshLineupCard(team);
            LEAGUE_RefreshLineupCard(club);
            if (side == 0)
                FE_StartGame(team, club, -1, 2, 9, 0, -1);
            else
                FE_StartGame(club, team, -1, 2, 9, 0, -1);
            // Set between the start of the game and the simulation. Every controller gets 2, which
            // is neither of the side indexes 0 and 1 used here.
            GAME_state[GAME_HEADLESS] = 1;
            for (int c = 0; c < GAME_CONTROLLERS; c++) GAME_state[GAME_CONTROLLERSIDES + c] = 2;
            SIM_PlayGame();
            // The league stores figures for LEAGUE_SLOTS slots a team, so a longer roster is cut
            // there.
            const int count = std::min<int>(ROSTER_RosterCount(side), LEAGUE_SLOTS);
            for (int slot = 0; slot < count; slot++) {
                // Only the extra team's side is stored by this loop. The club's figures from these
                // games are left out, so they do not add to the season it has already played.
                LEAGUE_StoreBatterStats(team, slot,
                                        &STATS_gameBatting[side][slot].period[STATS_SEASON]);
                // The map holds 25 entries a side and turns a roster slot into an index of the
                // pitching blocks: side 1, slot 3 is entry 28. Both tests below are needed, since
                // a slot may belong to no pitcher or its index may lie beyond the pitching blocks.
                const int index = GAME_state[ROSTER_GS_PITCHERMAP + 25 * side + slot];
                if (ROSTER_SlotPitcher(side, slot) && index < STATS_PITCHERSLOTS)
                    LEAGUE_StorePitcherStats(team, slot,
                                             &STATS_gamePitching[side][index].period[STATS_SEASON]);
            }
            LEAGUE_AdvanceRotation(team);
            games++;
        }
    }
    return games;
}

// The league's season blocks by player id.
void collect(Figures &f) {
    // Walks every roster and files each block under its player's id. Teams 30 and 31 are the
    // all-star squads of the schedule and are passed over; an id met twice would keep the block of
    // the later team.
    for (int team = 0; team < 35; team++) {
        if (team == 30 || team == 31) continue;
        for (int slot = 0; slot < LEAGUE_SLOTS; slot++) {
            const int id = LEAGUE_GetSlotPlayerId(team, slot);
            // The vectors have no element for an id outside the file's range.
            if (id < 0 || id >= PLAYERDB_FILEPLAYERS) continue;
            LEAGUE_GetBatterStats(team, slot, &f.batting[size_t(id)], 0);
            if (id < PLAYERDB_FILEPITCHERS)
                LEAGUE_GetPitcherStats(team, slot, &f.pitching[size_t(id)], 0);
        }
    }
}

// The figures written into a copy of the file image.
std::vector<uint8_t> withfigures(const std::vector<uint8_t> &image, const Figures &f) {
    // Works on a copy, so the caller can start again from the untouched image for the second
    // season.
    std::vector<uint8_t> out = image;
    for (int id = 0; id < PLAYERDB_FILEPLAYERS; id++) {
        // Cleared first because a short record fills only the front of the structure. The old
        // bytes are copied in before the store calls, so whatever those calls leave alone goes
        // back unchanged.
        PLAYERDB_FileRecord r{};
        std::memcpy(&r, &out[recordat(id)], recordsize(id));
        PLAYERDB_StoreBatterStats(&r, f.batting[size_t(id)]);
        if (id < PLAYERDB_FILEPITCHERS) PLAYERDB_StorePitcherStats(&r, f.pitching[size_t(id)]);
        std::memcpy(&out[recordat(id)], &r, recordsize(id));
    }
    return out;
}

// Resets the fatal report count before each load, so that reports from earlier work do not carry
// over. PLAYERDB_Load takes the file from the install paths; the argument serves only the message.
bool load(const fs::path &file) {
    fatalreports.store(0);
    if (PLAYERDB_Load()) return true;
    return QVDATA_Fail(file, "the game's loader refuses the file");
}

// One season and the extra teams' games on the loaded file; the figures of every player.
bool season(uint32_t seed, Figures &f, int &games, const fs::path &file) {
    // Expects the player file to be loaded already. The league is set up anew for each season, and
    // games is added to rather than set, so the caller gets the total of both.
    LEAGUE_Init();
    QVSEASON_Options o;
    o.seed = seed;
    if (!QVSEASON_Setup(o)) return QVDATA_Fail(file, "the season could not be set up");
    QVSEASON_Tally tally;
    if (!QVSEASON_Run(o, tally, nullptr)) return QVDATA_Fail(file, "the season did not end");
    // The extra teams play after the season proper, and collect must come after both or teams 32
    // to 34 would have no figures. They add 3 * 162 = 486 games to each season.
    games += int(tally.games) + tally.allStarGames + extragames(seed);
    collect(f);
    return true;
}

} // namespace

int QVDATA_CompareRealLife(const PLAYERDB_FileRecord *record, int id,
                           const STATS_BatterBlock &batting, const STATS_PitcherBlock *pitching,
                           std::string &why) {
    // The record is expanded into a fresh block and compared stat by stat. The wanted value is
    // first passed through PLAYERDB_FileFieldValue, because a file field may hold less than the
    // simulated count.
    STATS_BatterBlock b;
    PLAYERDB_BuildBatterStats(&b, record, 1);
    // The two tables run in parallel: entry i of one is the stat, entry i of the other its file
    // field. The order is not plain, as stat 5 goes with field 141, stat 6 with 143 and stat 17
    // with 142.
    static constexpr int battingids[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17};
    static constexpr int battingfile[] = {136, 137, 138, 139, 140, 141, 143, 144,
                                          145, 146, 147, 148, 149, 150, 151, 142};
    // These stats are compared in split 0 only. Stat 28 has no entry, and the last nine fields
    // come in threes: stats 32 to 34 use fields 40 to 42, 35 to 37 use 37 to 39, and 38 to 40 use
    // 34 to 36.
    static constexpr int totalids[] = {23, 24, 25, 26, 27, 29, 30, 31, 32,
                                       33, 34, 35, 36, 37, 38, 39, 40};
    static constexpr int totalfile[] = {70, 71, 72, 73, 74, 75, 76, 77, 40,
                                        41, 42, 37, 38, 39, 34, 35, 36};
    char text[160];
    // Fills why and returns 0, so each mismatch can leave the function in one statement with the
    // first difference reported.
    auto fail = [&](const char *what, int stat, uint32_t split, int got, int want) {
        std::snprintf(text, sizeof text, "player %d: %s %d of split %u reads %d, not %d", id, what,
                      stat, split, got, want);
        why = text;
        return 0;
    };
    for (uint32_t s = 0; s < STATS_BATTERSPLITS; s++)
        for (size_t i = 0; i < std::size(battingids); i++) {
            const int want = int(PLAYERDB_FileFieldValue(
                battingfile[i], STATS_GetBatterStat(batting, battingids[i], s)));
            const int got = STATS_GetBatterStat(b, battingids[i], s);
            if (got != want) return fail("batting figure", battingids[i], s, got, want);
        }
    for (size_t i = 0; i < std::size(totalids); i++) {
        const int want = int(
            PLAYERDB_FileFieldValue(totalfile[i], STATS_GetBatterStat(batting, totalids[i], 0)));
        const int got = STATS_GetBatterStat(b, totalids[i], 0);
        if (got != want) return fail("fielding figure", totalids[i], 0, got, want);
    }
    if (!pitching) return 1;
    STATS_PitcherBlock p;
    PLAYERDB_BuildPitcherStats(&p, record, 1);
    // Parallel tables again. Field 158 is absent because it holds save chances, which are checked
    // separately below.
    static constexpr int pitchids[] = {47, 48, 49, 56, 57, 60, 61, 62, 52, 53, 54, 55};
    static constexpr int pitchfile[] = {154, 155, 156, 157, 163, 167, 168, 169, 159, 160, 161, 162};
    for (uint32_t s = STATS_FIRSTPITCHING; s < STATS_FIRSTOPPONENTS; s++) {
        auto stat = [&](int stat) { return STATS_GetPitcherStat(*pitching, stat, s); };
        for (size_t i = 0; i < std::size(pitchids); i++) {
            const int want = int(PLAYERDB_FileFieldValue(pitchfile[i], stat(pitchids[i])));
            const int got = STATS_GetPitcherStat(p, pitchids[i], s);
            if (got != want) return fail("pitching figure", pitchids[i], s, got, want);
        }
        // The file keeps saves and chances, and blown saves come back as their difference: 30
        // saves and 5 blown give 35 chances, and 35 - 30 = 5. Each field is limited by itself, so
        // the difference is taken after the limits and held at zero or above.
        const int saves = int(PLAYERDB_FileFieldValue(156, stat(STATS_SAVES)));
        const int chances =
            int(PLAYERDB_FileFieldValue(158, stat(STATS_SAVES) + stat(STATS_BLOWNSAVES)));
        const int blown = STATS_GetPitcherStat(p, STATS_BLOWNSAVES, s);
        if (blown != std::max(0, chances - saves))
            return fail("blown saves", STATS_BLOWNSAVES, s, blown, chances - saves);
    }
    // Games started are compared in the first pitching split only, unlike the figures in the loop
    // above.
    const int starts = int(PLAYERDB_FileFieldValue(
        164, STATS_GetPitcherStat(*pitching, STATS_STARTS, STATS_FIRSTPITCHING)));
    if (STATS_GetPitcherStat(p, STATS_STARTS, STATS_FIRSTPITCHING) != starts)
        return fail("games started", STATS_STARTS, STATS_FIRSTPITCHING,
                    STATS_GetPitcherStat(p, STATS_STARTS, STATS_FIRSTPITCHING), starts);
    // From STATS_FIRSTOPPONENTS on, a pitcher's splits hold what batters did against him, so the
    // batting stat and field tables apply.
    for (uint32_t s = STATS_FIRSTOPPONENTS; s < STATS_SPLITS; s++)
        for (size_t i = 0; i < std::size(battingids); i++) {
            const int want = int(PLAYERDB_FileFieldValue(
                battingfile[i], STATS_GetPitcherStat(*pitching, battingids[i], s)));
            const int got = STATS_GetPitcherStat(p, battingids[i], s);
            if (got != want) return fail("opponents' figure", battingids[i], s, got, want);
        }
    return 1;
}

bool QVDATA_BuildRealLife(const QVDATA_Context &ctx) {
    const fs::path datadir = ctx.folder[INSTALL_DATA];
    const fs::path file = datadir / PLAYERDB_FILENAME;
    const std::string dir = datadir.string();
    // The copy into INSTALL_paths needs room for a terminating null; a longer path would be cut
    // short and lead to another folder.
    if (dir.size() >= INSTALL_PATHSIZE)
        return QVDATA_Fail(datadir, "the folder's path is too long to load from");
    std::string bytes;
    if (!QVDATA_ReadFile(file, bytes)) return QVDATA_Fail(file, "cannot be read back");
    const std::vector<uint8_t> image(bytes.begin(), bytes.end());
    // withfigures indexes the image without bounds checks and relies on this exact size.
    if (image.size() != size_t(PLAYERDB_MAXFILESIZE))
        return QVDATA_Fail(file, "holds %zu bytes, not %d", image.size(), PLAYERDB_MAXFILESIZE);

    // The extra teams' games overwrite the game mode and seed words in the settings, so the
    // caller's copy is put back at the end.
    const FE_Settings settings = FE_settings;
    std::snprintf(INSTALL_paths.path[INSTALL_DATA], INSTALL_PATHSIZE, "%s", dir.c_str());
    timermanual(1);
    if (!timerrate()) inittimer(100);
    GAME_InstallLinks();

    auto first = std::make_unique<Figures>(), second = std::make_unique<Figures>();
    int games = 0;
    bool ok = load(file) && season(QVDATA_REALLIFESEEDS[0], *first, games, file);
    std::vector<uint8_t> out;
    if (ok) {
        // The loader reads from disk, so the figures must be written before the second load. The
        // && chain stops at the first step that fails.
        out = withfigures(image, *first);
        ok = QVDATA_WriteFile(file, {reinterpret_cast<const char *>(out.data()), out.size()}) &&
             load(file) && season(QVDATA_REALLIFESEEDS[1], *second, games, file);
    }
    if (ok) {
        // Starts from the original image, not from the bytes written after the first season.
        out = withfigures(image, *second);
        ok = QVDATA_WriteFile(file, {reinterpret_cast<const char *>(out.data()), out.size()}) &&
             load(file);
    }
    // Every record read back through the game's builders gives the simulated figures.
    for (int id = 0; ok && id < PLAYERDB_FILEPLAYERS; id++) {
        std::string why;
        const bool pitcher = id < PLAYERDB_FILEPITCHERS;
        // Runs on the records of the last load, so it has to come before PLAYERDB_Free. The first
        // mismatch clears ok and ends the loop.
        if (!QVDATA_CompareRealLife(PLAYERDB_GetRecord(id), id, second->batting[size_t(id)],
                                    pitcher ? &second->pitching[size_t(id)] : nullptr, why))
            ok = QVDATA_Fail(file, "%s", why.c_str());
    }
    const QVSEASON_Rates rates = QVSEASON_LeagueRates(2);
    // Runs after success and failure alike, which is why ok is tested only afterwards.
    PLAYERDB_Free();
    FE_settings = settings;
    if (!ok) return false;
    // The average is printed as three digits after a point: 0.2674 becomes 267.9 after scaling and
    // adding a half, and is cut to .267. With no team games the runs figure is 0 instead of a
    // division by zero.
    std::printf("qvdata: %s: real-life figures of two simulated seasons (%d games): %.2f runs a "
                "game, .%03d average\n",
                PLAYERDB_FILENAME, games,
                rates.teamGames ? double(rates.runs) / double(rates.teamGames) : 0.0,
                int(rates.average() * 1000 + 0.5));
    return true;
}
