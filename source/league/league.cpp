// The league database: the one static instance, a fresh league, the season data reset, the
// settings copy and the derby top ten file.
#include "league.h"

#include "fatal.h"
#include "install.h"
#include "loadfile.h"

#include <cstdio>
#include <cstring>

static LEAGUE_Database database;
LEAGUE_Database *LEAGUE_db = nullptr;

// The front end's defaults, by byte offset of the settings block.
struct SettingByte {
    int16_t at;
    uint8_t value;
};
static constexpr SettingByte defaultbytes[] = {
    {0, 0},  {1, 4},   {2, 0},   {3, 0},   {4, 6},   {5, 1},   {7, 1},  {8, 1},  {9, 0},
    {28, 4}, {29, 26}, {30, 5},  {40, 1},  {41, 1},  {42, 0},  {44, 0}, {45, 1}, {46, 1},
    {47, 0}, {48, 0},  {49, 0},  {51, 0},  {52, 0},  {53, 0},  {55, 1}, {56, 2}, {57, 2},
    {58, 2}, {59, 0},  {64, 0},  {65, 0},  {66, 0},  {67, 0},  {68, 0}, {96, 0}, {97, 0},
    {98, 0}, {99, 10}, {100, 0}, {101, 0}, {108, 0}, {109, 0},
};
struct SettingWord {
    int16_t at;
    uint32_t value;
};
static constexpr SettingWord defaultwords[] = {
    {12, 0x9000}, {16, 0x9000}, {20, 0x9000}, {24, 0x9000}, {324, 0},
    {328, 0},     {332, 1},     {336, 1},     {340, 1},     {344, 1},
};

static void setdefaultsettings() {
    for (const SettingByte &b : defaultbytes) FE_settings.byte(b.at) = b.value;
    for (const SettingWord &w : defaultwords) FE_settings.setword(w.at, w.value);
    FE_settings.setword(36, FE_settings.word(32));
}

void LEAGUE_Init() {
    setdefaultsettings();
    LEAGUE_db = &database;
    LEAGUE_InitDatabase(LEAGUE_db);
}

static int topTenUnread = 0;

int LEAGUE_TopTenFileUnread() { return topTenUnread; }

// The top ten of topten.bin when the file holds exactly ten entries that pass their check;
// 0 leaves db as it was. A missing file or one of another size starts the top ten empty
// without a word; entries that fail their check are reported, and so is a file that is
// there but cannot be read, which is noted so that it is never written over.
static int loadtopten(LEAGUE_Database *db) {
    FATALREPORTS quiet(0);
    const char *path = INSTALL_DataPath(LEAGUE_TOPTENFILE);
    static_assert(LEAGUE_TOPTENFILESIZE == 100);
    topTenUnread = 0;
    const int status = filestatus(path);
    if (status == FILE_MISSING) return 0;
    uint8_t bytes[LEAGUE_TOPTENFILESIZE];
    if (status == FILE_READABLE && getfilesize(path) != LEAGUE_TOPTENFILESIZE) return 0;
    if (status == FILE_UNREADABLE || !loadfileadr(path, bytes, LEAGUE_TOPTENFILESIZE)) {
        topTenUnread = 1;
        std::fprintf(stderr,
                     "%s: it cannot be read; the top ten starts empty, and the file is left as "
                     "it is\n",
                     path);
        return 0;
    }
    char why[160];
    if (!LEAGUE_CheckTopTen(bytes, LEAGUE_TOPTENFILESIZE, why, sizeof why)) {
        std::fprintf(stderr, "%s: refused: %s; the top ten starts empty\n", path, why);
        return 0;
    }
    std::memcpy(db->at(LEAGUE_Offset(LEAGUE_TOPTEN)), bytes, sizeof bytes);
    return 1;
}

void LEAGUE_InitDatabase(LEAGUE_Database *db) {
    // The roster operations below work on LEAGUE_db; they build this database meanwhile.
    LEAGUE_Database *const previous = LEAGUE_db;
    LEAGUE_db = db;

    FE_settings.byte(50) = 1;
    // A fresh league has no last season whose ratings could carry over.
    FE_settings.byte(FE_CARRIEDRATINGS) = 0;
    std::memset(db->at(LEAGUE_Offset(LEAGUE_JERSEYS)), 0xFF, LEAGUE_PLAYERINDICES);
    for (int k = 0; k < LEAGUE_CREATED; k++)
        db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, k), -1);

    for (int team = 0; team < LEAGUE_TEAMS; team++) {
        LEAGUE_TeamRoster &r = db->roster(team);
        r.head = 0;
        for (int slot = 0; slot < LEAGUE_SLOTS; slot++)
            r.ids[slot] = int16_t(PLAYERDB_GetDefaultSlotPlayer(team, slot));
    }

    if (!loadtopten(db)) {
        for (int i = 0; i < LEAGUE_TOPTENSIZE; i++) {
            db->topTen(i).id = -1;
            db->topTen(i).first = 0;
        }
    }

    std::memset(db->at(LEAGUE_Offset(LEAGUE_MARKS)), 0xFF,
                size_t(LEAGUE_layout[LEAGUE_MARKS].size));
    const int32_t word = LEAGUE_Offset(LEAGUE_SEASON) + LEAGUE_SEASONSETTINGSWORD;
    const uint16_t old = db->get<uint16_t>(word);
    db->set<uint16_t>(word, uint16_t((old & ~0x3FF0u) | (LEAGUE_SEASONSETTINGSVALUE << 4)));

    LEAGUE_ResetSeasonData();
    LEAGUE_StoreSettings();
    LEAGUE_LoadDefaultLineupCards();

    LEAGUE_db = previous;
}

void LEAGUE_ResetSeasonData() {
    LEAGUE_Database *db = LEAGUE_db;
    if (!db) return;
    std::memset(db->at(LEAGUE_Offset(LEAGUE_BATTING)), 0,
                size_t(LEAGUE_Offset(LEAGUE_CREATEDRATINGS) - LEAGUE_Offset(LEAGUE_BATTING)));
    std::memset(db->at(LEAGUE_Offset(LEAGUE_INJURYDATES)), 0,
                size_t(LEAGUE_Offset(LEAGUE_TOPTEN) - LEAGUE_Offset(LEAGUE_INJURYDATES)));
    for (int team = 0; team < LEAGUE_TEAMS; team++) {
        for (int slot = 0; slot < LEAGUE_SLOTS; slot++) {
            const int id = LEAGUE_GetSlotPlayerId(team, slot);
            if (id < 0) break;
            if (LEAGUE_GetSlotPosition(team, slot) != 1) continue;
            const int index = LEAGUE_PitcherIndex(id);
            if (index < 0) continue;
            PLAYERDB_PitcherRatings p{};
            LEAGUE_GetPitcherRatings(team, slot, &p);
            db->set8(LEAGUE_Offset(LEAGUE_ENERGY, index),
                     uint8_t(PLAYERDB_GetPitcherAttribute(&p, 46)));
        }
    }
}

void LEAGUE_StoreSettings() {
    if (LEAGUE_db) LEAGUE_db->settings() = FE_settings;
}

SEASON_Record *LEAGUE_GetSeasonRecord() {
    if (!LEAGUE_db) return nullptr;
    return reinterpret_cast<SEASON_Record *>(LEAGUE_db->at(LEAGUE_Offset(LEAGUE_SEASON)));
}

char *LEAGUE_GetManagerName(int team) {
    const int32_t at = LEAGUE_ManagerNameOffset(team);
    if (!LEAGUE_db || at < 0) return nullptr;
    return reinterpret_cast<char *>(LEAGUE_db->at(at));
}

int8_t *LEAGUE_GetSeriesTeamList() {
    return LEAGUE_db ? reinterpret_cast<int8_t *>(LEAGUE_db->at(LEAGUE_SERIESTEAMLIST)) : nullptr;
}

int8_t *LEAGUE_GetPlayoffTeamList() {
    return LEAGUE_db ? reinterpret_cast<int8_t *>(LEAGUE_db->at(LEAGUE_PLAYOFFTEAMLIST)) : nullptr;
}
