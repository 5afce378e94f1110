// The user records: the mode operations, the game's checks, the file and the records a game
// beat.
#include "userrec.h"

#include "btree.h"
#include "buttoncodes.h"
#include "controller.h"
#include "crc.h"
#include "debugprint.h"
#include "derby.h"
#include "fe.h"
#include "fedialog.h"
#include "fedraw.h"
#include "feflow.h"
#include "fegrid.h"
#include "fepointer.h"
#include "fescreen.h"
#include "fewidget.h"
#include "festadium.h"
#include "fileio.h"
#include "feusermode.h"
#include "fmt.h"
#include "gameblock.h"
#include "gamestate.h"
#include "install.h"
#include "league.h"
#include "leaguedb.h"
#include "loadfile.h"
#include "matchsetup.h"
#include "mem.h"
#include "random.h"
#include "season.h"
#include "stats.h"
#include "timer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

// Decides whether a game may set user records, keeps the record file and shows the records a game
// beat. The void flags in the settings carry the verdict: the mode functions raise or lift them,
// USERREC_CheckGame raises them when a test fails, and the collectors read them.
// USERREC_UserRecordsScreen loads USERREC_file, collects new records into it and into the rows of
// USERREC_newRecords, takes a typed name and saves. The rows point back into USERREC_file, so no
// load may come between collecting and naming. USERREC_FindUserController has to store the user's
// side before the checks compare against it.
USERREC_Journal USERREC_journal{};

int32_t FE_userRecordMode = 0;

int32_t USERREC_Field(int offset) { return int32_t(FE_settings.word(offset)); }
void USERREC_SetField(int offset, int32_t value) { FE_settings.setword(offset, uint32_t(value)); }

namespace {

void setMode(int32_t m) {
    FE_userRecordMode = m;
    USERREC_SetField(FE_USERRECMODE, m);
    // The start mode is replaced by the preset found at the first check of a game, while the set
    // mode stays and is what a season game is compared with.
    USERREC_SetField(FE_USERRECSTARTMODE, m);
    USERREC_SetField(FE_USERRECSETMODE, m);
}

} // namespace

// Takes the side of the first controller not parked at 2: with sides 2, 2, 1, 0 it stores and
// returns 1. With none found it stores -1 and voids both game and season.
int USERREC_FindUserController() {
    USERREC_journal.finds++;
    int side = -1;
    for (int c = 0; c < 8; c++)
        if (GAME_state[GAME_CONTROLLERSIDES + c] != 2) {
            side = GAME_state[GAME_CONTROLLERSIDES + c];
            break;
        }
    USERREC_SetField(FE_USERRECSIDE, side);
    if (side < 0) {
        USERREC_SetField(FE_USERRECGAMEVOID, 1);
        USERREC_SetField(FE_USERRECSEASONVOID, 1);
    }
    return side;
}

void USERREC_SetMode(int mode) {
    if (mode != 1 && mode != 2) {
        USERREC_ClearMode();
        return;
    }
    setMode(mode);
    USERREC_SetField(FE_USERRECGAMEVOID, 0);
    USERREC_SetField(FE_USERRECSEASONVOID, 0);
}

void USERREC_ClearMode() {
    setMode(0);
    USERREC_SetField(FE_USERRECGAMEVOID, 1);
    USERREC_SetField(FE_USERRECSEASONVOID, 1);
}

// Lifts both voids while a mode is set. In mode 0 it changes nothing, so the voids that
// USERREC_ClearMode raised stay.
void USERREC_Restore() {
    if (FE_userRecordMode == 0) return;
    USERREC_SetField(FE_USERRECGAMEVOID, 0);
    USERREC_SetField(FE_USERRECSEASONVOID, 0);
}

// The first check of the next game lifts the game void but not the season void, so one voided game
// costs the season its records until USERREC_Restore or USERREC_SetMode.
void USERREC_VoidGame() {
    USERREC_journal.voided++;
    USERREC_SetField(FE_USERRECGAMEVOID, 1);
    USERREC_SetField(FE_USERRECSEASONVOID, 1);
}

void USERREC_VoidSeason() { USERREC_SetField(FE_USERRECSEASONVOID, 1); }

int USERREC_IsGameCounted() { return USERREC_Field(FE_USERRECGAMEVOID) == 0; }

// USERREC_CheckGame counts a season game when the user's side plays this team.
void USERREC_NoteSeasonSetting() {
    USERREC_SetField(FE_USERRECSEASONTEAM, SEASON_GetUserTeam(0));
}

// ---- The game's checks ----

namespace {

int32_t field(int offset) { return USERREC_Field(offset); }

// The option byte is a code: 4 gives 2 x 4 + 1 = 9 innings.
int ninningGame() { return 2 * FE_settings.byte(FE_INNINGS) + 1 == 9; }

// The player id of a roster slot of the game.
int slotPlayerId(int side, int slot) {
    // Slots out of range give 0, which passes the id limit of 800 in the checks.
    if (side < 0 || side > 1 || slot < 0 || slot >= GAME_ROSTERSLOTS) return 0;
    return GAME_block.rosterIds[side][slot];
}

void voidGameAndSeason() {
    USERREC_SetField(FE_USERRECGAMEVOID, 1);
    USERREC_SetField(FE_USERRECSEASONVOID, 1);
}

// Uses the same numbers as the record mode; 0 means options that match neither preset, which makes
// the game void.
int presetNow() { return FEEXHIB_OptionsArePro() ? 1 : FEEXHIB_OptionsAreAllStar() ? 2 : 0; }

// The controller that plays, when exactly one does; -1 otherwise.
int loneController() {
    // Counts on past the first hit, so that a second player turns the answer into -1: sides 2, 0,
    // 2, 1 give -1, while 2, 0 and the rest 2 give controller 1.
    int found = -1, count = 0;
    for (int c = 0; c < 8; c++)
        if (GAME_state[GAME_CONTROLLERSIDES + c] != 2) {
            if (found < 0) found = c;
            count++;
        }
    return count == 1 ? found : -1;
}

void checkDerby(int first) {
    // Lifted at the first check alone; later checks can raise the void but not take it back, so
    // one failed test lasts for the whole derby.
    if (first) USERREC_SetField(FE_USERRECDERBYVOID, 0);
    // With no batter the id test is left out rather than run on slot 0.
    const GAME_Actor *batter = GAME_ActorAt(GAME_block.batter);
    const int side = batter && (batter->teamBits & GAME_TB_SIDE) ? 1 : 0;
    const int slot = batter ? batter->teamBits & GAME_TB_SLOT : 0;
    const uint8_t status = GAME_state[GAME_RUNSTATE];
    // No salary cap is kept in the settings: changed rosters always void the derby.
    if (FE_userRecordMode == 0 || FE_settings.byte(FE_ROSTERSCHANGED) ||
        GAME_codeUsed || (status != GAME_RUN_RUNNING && status != GAME_RUN_FINISHED) ||
        (batter && slotPlayerId(side, slot) > 800))
        USERREC_SetField(FE_USERRECDERBYVOID, 1);
    // A derby sets no game or season records.
    voidGameAndSeason();
}

} // namespace

void USERREC_CheckGame(int first) {
    USERREC_journal.checks++;
    USERREC_journal.lastFlag = first;
    if (FE_settings.byte(FE_GAMEMODE) == 5) {
        checkDerby(first);
        return;
    }
    // Outside a derby the derby void is held up, so that nothing from an old derby can be listed.
    USERREC_SetField(FE_USERRECDERBYVOID, 1);
    // A call with first set opens a new game: it lifts the game void and notes the preset. Calls
    // without it can raise voids but not lift them.
    if (first) {
        USERREC_SetField(FE_USERRECGAMEVOID, 0);
        USERREC_SetField(FE_USERRECSTARTMODE, presetNow());
    }
    if (FE_userRecordMode != 1 && FE_userRecordMode != 2) {
        voidGameAndSeason();
        return;
    }
    const int controller = loneController();
    const int startMode = field(FE_USERRECSTARTMODE);
    // Comparing the current preset with the one noted at the start catches options changed during
    // the game. A start mode of 0 fails at once.
    bool unfair = GAME_state[GAME_DEMO] || GAME_state[GAME_HEADLESS] || GAME_linkGame || GAME_codeUsed ||
                  !ninningGame() || controller < 0 || startMode == 0 || presetNow() != startMode;
    // Tested apart because the side and the controller record are looked up by the controller,
    // which may be -1.
    if (controller >= 0) {
        unfair = unfair || GAME_state[GAME_CONTROLLERSIDES + controller] != field(FE_USERRECSIDE) ||
                 CONTROLLER_GetMode(CONTROLLER_Record(controller)) != 0;
    }
    for (int side = 0; side < 2 && !unfair; side++)
        for (int slot = 0; slot < GAME_ROSTERSLOTS; slot++)
            if (slotPlayerId(side, slot) > 800) unfair = true;
    if (unfair) {
        voidGameAndSeason();
        return;
    }
    const int gameMode = FE_settings.byte(FE_GAMEMODE);
    const int side = GAME_state[GAME_CONTROLLERSIDES + controller];
    // A season game needs the noted team on the user's side and the preset that the mode was set
    // to. A game of another kind may still set game records, but it raises the season void, which
    // is not lifted here.
    const bool season = gameMode == 1 && startMode == field(FE_USERRECSETMODE) &&
                        GAME_state[GAME_HOMETEAM + side] == field(FE_USERRECSEASONTEAM);
    const bool allStar = gameMode == 4 && FE_settings.byte(FE_LEAGUEMODE) != 0;
    if (!season && !allStar) USERREC_SetField(FE_USERRECSEASONVOID, 1);
}

// ---- The file ----

USERREC_File USERREC_file{};
USERREC_NewRecords USERREC_newRecords{};
int32_t USERREC_lastSaveResult = 0;

namespace {

debugchannel recchannel = {0};

void userpath(char *out, size_t size) { std::snprintf(out, size, "%s", INSTALL_UserPath("userrec.bin")); }

void makeUserFolder() {
    if (INSTALL_paths.path[INSTALL_USER][0]) createfolder(INSTALL_paths.path[INSTALL_USER]);
}

// Blocks of the heap, released when the scope ends.
struct Block {
    // May be null, so callers test it before use. A Block must not be copied: the copy would
    // release the same memory a second time.
    void *p;
    Block(const char *name, int32_t size) : p(reservememadr(name, size, 0)) {}
    ~Block() {
        if (p) releasememadr(p);
    }
    uint8_t *bytes() const { return static_cast<uint8_t *>(p); }
};

} // namespace

int USERREC_Load() {
    makeUserFolder();
    char path[INSTALL_RESULTSIZE];
    userpath(path, sizeof path);
    const int status = filestatus(path);
    if (status == FILE_UNREADABLE) {
        // Kept as it is: a fresh record is never written over a file that cannot be read.
        debugprintf(&recchannel, 0,
                    "[FE] the user records %s cannot be read; they are left as they are\n", path);
        return USERREC_READFAILED;
    }
    if (status == FILE_MISSING) {
        // The three values made, random and ticks are drawn when the file is first made and stay
        // with it; the screen shows them joined as its GID text.
        USERREC_file = {};
        USERREC_file.made = uint32_t(std::time(nullptr));
        USERREC_file.random = uint32_t(randnext());
        USERREC_file.ticks = tickcount.load();
        const int saved = USERREC_Save();
        if (saved != USERREC_OK)
            debugprintf(&recchannel, 0, "[FE] the user records %s could not be made (%d)\n", path, saved);
        // OK even when the save failed: the fresh records in memory can be used, and the save in
        // showPass tells the user of a failing disk.
        return USERREC_OK;
    }
    const int32_t size = getfilesize(path);
    // Stands unless the size test passes, so an empty or oversized file is refused before memory
    // is reserved for it.
    int result = USERREC_BADSIZE;
    if (size > 0 && size <= USERREC_MAXFILE) {
        Block packed("packfile", size);
        if (!packed.p)
            result = USERREC_NOMEMORY;
        else if (!loadfileadrquiet(path, packed.p, size))
            result = USERREC_READFAILED;
        else
            result = USERREC_Decode(packed.bytes(), size, &USERREC_file);
    }
    if (result != USERREC_OK)
        debugprintf(&recchannel, 0, "[FE] the user records %s are refused (%d)\n", path, result);
    return result;
}

int USERREC_Save() {
    USERREC_file.version = USERREC_VERSION;
    // Scrambling works in place, so it is done on a copy and USERREC_file stays readable for the
    // rest of the code.
    USERREC_File copy = USERREC_file;
    USERREC_Scramble(&copy, sizeof copy);
    makeUserFolder();
    Block buffer("packdata", USERREC_PACKBUFFER);
    if (!buffer.p) return USERREC_NOMEMORY;
    // The first four bytes are left for the header, hence the offset and the smaller capacity.
    const int32_t n = BTREE_Pack(&copy, int32_t(sizeof copy), buffer.bytes() + 4, USERREC_PACKBUFFER - 4, 0);
    if (n <= 0) return USERREC_NOMEMORY;
    const uint16_t crc = USERREC_Crc16(buffer.bytes() + 4, size_t(n));
    // The check value covers the packed bytes and not the header, and goes low byte first: 0x1234
    // is stored as 34 12 00 00.
    const uint8_t head[4] = {uint8_t(crc), uint8_t(crc >> 8), 0, 0};
    std::memcpy(buffer.p, head, 4);
    char path[INSTALL_RESULTSIZE];
    userpath(path, sizeof path);
    if (savefileadrquiet(path, buffer.p, n + 4) != n + 4) return USERREC_WRITEFAILED;
    return USERREC_OK;
}

// ---- The records a game beat ----

namespace {

// In the order of the values array in collectDerby; the two are indexed together.
constexpr const char *derbyLabels[USERREC_DERBYSTATS] = {
    "Most Consecutive Home Runs:", "Longest Home Run (feet):", "Most Home Runs:"};
constexpr const char *gameLabels[USERREC_GAMESTATS] = {"HITS", "HRs", "RBI", "STOLEN BASES", "RUNS", "STRIKEOUTS"};
struct TeamStat {
    int id;
    uint32_t split;
};
// Pairs with gameLabels by index. Strikeouts are the one entry with a split, 20, the same as in
// USERREC_SeasonValue.
constexpr TeamStat gameStats[USERREC_GAMESTATS] = {{21, 0}, {5, 0}, {11, 0}, {13, 0}, {12, 0}, {17, 20}};
constexpr const char *seasonLabels[USERREC_SEASONSTATS] = {
    "Most WINS",         "Most HRs",           "Lowest ERA",       "Highest BATTING AVG.",
    "Most STRIKE OUTS",  "Most STOLEN BASES",  "Most RUNS SCORED", "Most CONSECUTIVE WINS"};
constexpr const char *lengthLabels[USERREC_SEASONLENGTHS] = {"15", "30", "60", "162"};
constexpr const char *modeLabels[2] = {"PRO", "ALLSTAR"};
// Index of the one statistic for which lower is better; it must stay in step with seasonLabels and
// with case 2 of USERREC_SeasonValue.
constexpr int ERASTAT = 2;

// The holder points into the record just beaten in USERREC_file; showPass writes the typed name
// through it. A full list gives null, which the collectors test.
USERREC_NewRow *addRow(char *holder) {
    USERREC_NewRecords &n = USERREC_newRecords;
    if (n.count >= USERREC_ROWS) return nullptr;
    USERREC_NewRow &r = n.rows[n.count++];
    r = {};
    r.set = 1;
    r.holder = holder;
    return &r;
}

void teamName(int team, char *out, size_t size) {
    std::snprintf(out, size, "%s", team >= 0 && team < 30 ? FESTADIUM_stadiumInfo[team].club : "");
}

void collectDerby(int b) {
    if (field(FE_USERRECDERBYVOID) || b < 0 || b >= DERBY_HITTERS || DERBY_state.homeRuns[b] == 0) return;
    const int32_t values[USERREC_DERBYSTATS] = {DERBY_state.bestStreak[b], DERBY_state.longest[b],
                                                DERBY_state.homeRuns[b]};
    for (int j = 0; j < USERREC_DERBYSTATS; j++) {
        USERREC_DerbyRecord &rec = USERREC_file.derby[j];
        // An unset record counts as 0, and a tie does not beat it. As records are overwritten at
        // once, the next hitter has to beat this one: after 12 home runs by the first, 12 by the
        // second do not list that record again.
        if (!USERREC_Beats(values[j], rec.set ? rec.value : 0, 0)) continue;
        rec.value = values[j];
        rec.set = 1;
        char name[LEAGUE_NAMESIZE] = "";
        LEAGUE_GetSlotPlayerName(ROSTER_derbyRecord.team[b], ROSTER_derbyRecord.slot[b], name);
        std::snprintf(rec.batter, sizeof rec.batter, "%s", name);
        FESTADIUM_GetStadiumFullName(GAME_block.stadium, rec.stadium, sizeof rec.stadium);
        rec.turnLength = ROSTER_derbyRecord.turnLength;
        if (USERREC_NewRow *row = addRow(rec.holder)) {
            std::snprintf(row->texts[0], sizeof row->texts[0], "%s", derbyLabels[j]);
            FMT_Int(row->value, values[j]);
        }
    }
}

void collectGame(int mode, int side) {
    const int team = GAME_state[GAME_HOMETEAM + side];
    for (int j = 0; j < USERREC_GAMESTATS; j++) {
        const int32_t value = STATS_GetTeamTotal(side, 1, gameStats[j].id, gameStats[j].split);
        // The two modes lie side by side for each statistic: strikeouts (j 5) in All-Star mode (1)
        // are entry 11.
        USERREC_GameRecord &rec = USERREC_file.game[j * 2 + mode];
        if (!USERREC_Beats(value, rec.set ? rec.value : 0, 0)) continue;
        rec.value = value;
        rec.set = 1;
        teamName(team, rec.team, sizeof rec.team);
        rec.gameMode = FE_settings.byte(FE_GAMEMODE);
        if (USERREC_NewRow *row = addRow(rec.holder)) {
            std::snprintf(row->texts[0], sizeof row->texts[0], "Most %s", gameLabels[j]);
            std::snprintf(row->texts[1], sizeof row->texts[1], "9 inning game");
            std::snprintf(row->texts[2], sizeof row->texts[2], "%s MODE", modeLabels[mode]);
            FMT_Int(row->value, value);
        }
    }
}

void collectSeason(int mode, int side) {
    const SEASON_Record *season = LEAGUE_GetSeasonRecord();
    // Season records wait for the last day: with 181 days nothing is taken before day 180.
    if (!season || SEASON_GetToday() < SEASON_GetDayCount() - 1) return;
    const int length = USERREC_SeasonLengthIndex(season->gamesPerTeam);
    const int team = season->userTeams[0];
    if (length < 0 || team >= 30) return;
    for (int i = 0; i < USERREC_SEASONSTATS; i++) {
        const int32_t value = USERREC_SeasonValue(i, side, team);
        // Ordered by length, then statistic, then mode. With eight statistics, the ERA (2) of a
        // 60-game season (length 2) in All-Star mode (1) is entry (2 x 8 + 2) x 2 + 1 = 37.
        USERREC_SeasonRecord &rec = USERREC_file.season[(length * USERREC_SEASONSTATS + i) * 2 + mode];
        const bool lower = i == ERASTAT;
        if (!USERREC_Beats(value, rec.set ? rec.value : (lower ? 2000000000 : 0), lower)) continue;
        rec.value = value;
        rec.set = 1;
        if (USERREC_NewRow *row = addRow(rec.holder)) {
            std::snprintf(row->texts[0], sizeof row->texts[0], "%s", seasonLabels[i]);
            std::snprintf(row->texts[1], sizeof row->texts[1], "%s game season", lengthLabels[length]);
            std::snprintf(row->texts[2], sizeof row->texts[2], "%s MODE", modeLabels[mode]);
            // The ERA is kept in hundredths: 305 is shown as 3.05.
            if (lower)
                std::snprintf(row->value, sizeof row->value, "%d.%02d", value / 100, value % 100);
            else
                FMT_Int(row->value, value);
        }
    }
}

} // namespace

int USERREC_Beats(int32_t value, int32_t record, int lowerIsBetter) {
    if (!lowerIsBetter) return value > record;
    // Zero does not count as a result here, since USERREC_SeasonValue gives 0 for an ERA without
    // outs; a record of 0 likewise means none yet.
    return value > 0 && value < (record == 0 ? 2000000000 : record);
}

int USERREC_SeasonLengthIndex(int gamesPerTeam) {
    switch (gamesPerTeam) {
        case 15: return 0;
        case 30: return 1;
        case 60: return 2;
        case 162: return 3;
        default: return -1;
    }
}

int32_t USERREC_SeasonValue(int statistic, int side, int team) {
    const SEASON_Record *season = LEAGUE_GetSeasonRecord();
    const SEASON_Standing *standing = season && team >= 0 && team < 30 ? &season->standings[team] : nullptr;
    switch (statistic) {
        case 0: return standing ? standing->wins : 0;
        case 1: return STATS_GetTeamTotal(side, 0, 5, 0);
        case 2: {
            // Hundredths of a run a nine-inning game: 2,700 x earned runs / outs.
            const int64_t outs = STATS_GetTeamTotal(side, 0, 54, 14);
            const int64_t earned = STATS_GetTeamTotal(side, 0, 55, 14);
            // 50 earned runs in 400 outs give 135,000 / 400 = 337, an ERA of 3.37; the fraction is
            // cut off, not rounded.
            return outs > 0 ? int32_t(2700 * earned / outs) : 0;
        }
        case 3: return STATS_FormatAverage(STATS_GetTeamTotal(side, 0, 21, 0), STATS_GetTeamTotal(side, 0, 1, 0), {});
        case 4: return STATS_GetTeamTotal(side, 0, 17, 20);
        case 5: return STATS_GetTeamTotal(side, 0, 13, 0);
        case 6: return STATS_GetTeamTotal(side, 0, 12, 0);
        case 7: return standing ? standing->streak : 0;
        default: return 0;
    }
}

// The pass is the hitter in a derby and has no effect otherwise. Besides listing, the call writes
// the beaten records into USERREC_file, so a second call on the same totals lists nothing.
int USERREC_CollectNewRecords(int pass) {
    USERREC_newRecords.count = 0;
    USERREC_newRecords.firstRow = 0;
    if (FE_settings.byte(FE_GAMEMODE) == 5) {
        collectDerby(pass);
        return USERREC_newRecords.count;
    }
    const int mode = field(FE_USERRECSTARTMODE) == 1 ? 0 : 1;
    const int side = field(FE_USERRECSIDE);
    if (side != 0 && side != 1) return 0;
    if (!field(FE_USERRECGAMEVOID)) collectGame(mode, side);
    if (!field(FE_USERRECSEASONVOID)) collectSeason(mode, side);
    return USERREC_newRecords.count;
}

// ---- The records screen ----

namespace {

const FE_FlowEntry recordsFlow[] = {{"SETUP", 2}, {nullptr, 0}};

bool derbyGame() { return FE_settings.byte(FE_GAMEMODE) == 5; }

int visibleRows(const FELAYOUTSTRUCT *grid) {
    return grid ? std::max(1, grid->gridRows - grid->gridHeaderRows) : 1;
}

void fillGrid(FELAYOUTSTRUCT *grid) {
    if (!grid) return;
    const USERREC_NewRecords &n = USERREC_newRecords;
    FE_GridClearAllText(grid);
    const int header = grid->gridHeaderRows;
    for (int r = 0; r < visibleRows(grid); r++) {
        const int at = n.firstRow + r;
        if (at < 0 || at >= n.count) continue;
        const USERREC_NewRow &row = n.rows[at];
        if (derbyGame()) {
            FE_GridSetCellText(grid, header + r, 0, row.texts[0]);
            FE_GridSetCellText(grid, header + r, 1, row.value);
        } else {
            for (int c = 0; c < 3; c++) FE_GridSetCellText(grid, header + r, c, row.texts[c]);
            FE_GridSetCellText(grid, header + r, 3, row.value);
        }
    }
    FE_InvalidateNode(grid);
}

void onListScroll(FELAYOUTSTRUCT *bar) {
    FELAYOUTSTRUCT *grid = FE_FindNode(FE_root, "RECORDLIST");
    const int p = bar->value, shown = visibleRows(grid);
    int &first = USERREC_newRecords.firstRow;
    const int was = first;
    // A position already in view leaves the window alone; otherwise the window moves so that the
    // position is its last row: 12 with five rows shown gives 8.
    first = p >= first && p < first + shown ? p : std::max(0, p + 1 - shown);
    if (first != was) fillGrid(grid);
}

// One pass's screen: the list, the name typed, and the name given to every record listed.
// 0 when SETUP was chosen.
int showPass(int pass) {
    if (!FE_OpenScreen("zuser", "user.fel")) return 1;
    FE_SetUpDataGrids();
    // One less than the record's name field, which leaves room for the ending zero.
    FE_SetTextEditMaxLen(USERREC_NAMESIZE - 1);
    FELAYOUTSTRUCT *grid = FE_FindNode(FE_root, "RECORDLIST");
    FELAYOUTSTRUCT *name = FE_FindNode(FE_root, "USERNAME");
    for (const char *node : {"MODE", "USERNAME", "RECORDLIST", "LISTSB", "PLAYERNUMBER", "GID"})
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, node)) n->userData = &USERREC_newRecords;
    if (FELAYOUTSTRUCT *bar = FE_FindNode(FE_root, "LISTSB")) bar->onChange = onListScroll;
    if (name) name->textBuf[0] = 0;
    FELAYOUTSTRUCT *number = FE_FindNode(FE_root, "PLAYERNUMBER");
    if (grid && derbyGame()) {
        FE_GridSetColumnWidth(grid, 0, 493);
        FE_GridSetColumnWidth(grid, 1, 50);
        FE_GridSetColumnJustify(grid, 1, 1);
        if (number) std::snprintf(number->textBuf, sizeof number->textBuf, "PLAYER %d", pass + 1);
    } else {
        if (grid) {
            const int widths[4] = {225, 140, 128, 50};
            for (int c = 0; c < 4; c++) FE_GridSetColumnWidth(grid, c, widths[c]);
            FE_GridSetColumnJustify(grid, 3, 1);
        }
        FE_HideNode(number);
    }
    if (FELAYOUTSTRUCT *gid = FE_FindNode(FE_root, "GID"))
        std::snprintf(gid->textBuf, sizeof gid->textBuf, "%08x-%08x-%08x", USERREC_file.made,
                      USERREC_file.random, USERREC_file.ticks);
    FE_HideNodeByName(FE_root, "SAVEFAILED");
    FE_SetScrollBar("LISTSB", std::max(0, USERREC_newRecords.count + 1 - visibleRows(grid)), 0);
    fillGrid(grid);
    FE_SelectFrameByName("MODE", field(FE_USERRECSTARTMODE) == 1 ? 0 : 1);
    if (name) FE_BeginTextEdit(name);

    int result = 1;
    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD || code == FE_NAV_BACK) break;
        if (FE_CheckFlowTable(recordsFlow)) {
            result = 0;
            break;
        }
        FE_Frame();
    }
    FE_EndTextEdit(0);
    const char *typed = name ? name->textBuf : "";
    for (int i = 0; i < USERREC_newRecords.count; i++)
        if (char *holder = USERREC_newRecords.rows[i].holder) {
            // strncpy leaves a name that fills the field without an ending zero, hence the line
            // below.
            std::strncpy(holder, typed, USERREC_NAMESIZE - 1);
            holder[USERREC_NAMESIZE - 1] = 0;
        }
    // Saved while the screen is up, so that a failing disk is told.
    USERREC_lastSaveResult = USERREC_Save();
    if (USERREC_lastSaveResult != USERREC_OK) {
        char path[INSTALL_RESULTSIZE];
        userpath(path, sizeof path);
        debugprintf(&recchannel, 0, "[FE] the user records could not be written to %s (%d)\n", path,
                    USERREC_lastSaveResult);
        FE_ModalDialog("SAVEFAILED", "SAVEFAILEDOK", nullptr, nullptr);
    }
    FE_EndScreen();
    FE_UnloadLayout();
    return result;
}

} // namespace

int USERREC_UserRecordsScreen(int) {
    int result = 1;
    const uint8_t status = GAME_state[GAME_RUNSTATE];
    const bool derby = derbyGame();
    if (FE_userRecordMode == 0 || (status != GAME_RUN_RUNNING && status != GAME_RUN_FINISHED) ||
        (!derby && (GAME_state[GAME_HOMETEAM] >= 30 || GAME_state[GAME_HOMETEAM + 1] >= 30)))
        return result;
    USERREC_lastSaveResult = USERREC_OK;
    // Collecting compares against the file's records, so they are loaded first. A failed load ends
    // here, before showPass could save over the file.
    if (USERREC_Load() != USERREC_OK) return result;
    const int passes = derby ? std::clamp(int(ROSTER_derbyRecord.count), 0, DERBY_HITTERS) : 1;
    for (int b = 0; b < passes; b++) {
        if (USERREC_CollectNewRecords(b) == 0) continue;
        // Choosing SETUP in one pass does not end the loop: the other hitters' records are still
        // shown, and the result stays 0.
        if (showPass(b) == 0) result = 0;
    }
    return result;
}
