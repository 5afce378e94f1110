// The league database record: the whole state of a league in one flat block of bytes.
// A saved game carries it byte for byte, so it is a file format: every field sits at a
// fixed offset, little-endian, and the block is reached through one offset table and
// typed accessors, never through a compiler-laid-out structure.
#pragma once

#include "fe.h"
#include "playerdb.h"
#include "stats.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

static_assert(std::endian::native == std::endian::little, "the league database is little-endian");

constexpr int32_t LEAGUE_DATABASESIZE = 466712;
constexpr int LEAGUE_TEAMS = 36; // 0..35; 35 lists the created players
constexpr int LEAGUE_CREATEDTEAM = 35;
constexpr int LEAGUE_CARDTEAMS = 35; // teams 0..34 have a lineup card
constexpr int LEAGUE_SLOTS = 25;
constexpr int LEAGUE_CREATED = 25;         // created players k = 0..24
constexpr int LEAGUE_PLAYERINDICES = 850;  // file players 0..824, created player k at 825 + k
constexpr int LEAGUE_PITCHERINDICES = 369; // file pitchers 0..343, created player k at 344 + k
constexpr int LEAGUE_NAMESIZE = 32;
constexpr int LEAGUE_TOPTENSIZE = 10;
constexpr int LEAGUE_DERBYSTATESIZE = 84;
constexpr int LEAGUE_SEASONRECORDSIZE = 34308;
constexpr int LEAGUE_CACHEROWS = 33; // teams 0..29, then 33..35 at rows 30..32

// One region of the record: where it starts, how long one entry is, how many entries.
struct LEAGUE_Region {
    int32_t offset;
    int32_t size;
    int32_t count;
};

enum LEAGUE_RegionId : int {
    LEAGUE_HEAD,            // not used by the league
    LEAGUE_SETTINGS,        // copy of the front end's settings block
    LEAGUE_ROSTERS,         // LEAGUE_TeamRoster of teams 0..35
    LEAGUE_BATTING,         // season STATS_BatterBlock by player index
    LEAGUE_PITCHING,        // season STATS_PitcherBlock by pitcher index
    LEAGUE_CREATEDRATINGS,  // PLAYERDB_PlayerRatings of created player k
    LEAGUE_CREATEDPITCHERS, // PLAYERDB_PitcherRatings of created player k
    LEAGUE_CREATEDNAMES,    // NUL-terminated name of created player k
    LEAGUE_CREATEDSTATES,   // the created-player screens' slot states; the league never reads them
    LEAGUE_CREATEDIDS,      // signed 32-bit id of created player k, -1 free
    LEAGUE_CREATEDLOOKS,    // the creation screen's 16 setting bytes of created player k
    LEAGUE_MANAGERNAMES0,   // manager names of teams 0..14
    LEAGUE_SPARE0,
    LEAGUE_MARKS,         // eight bytes a fresh league sets to 0xFF
    LEAGUE_MANAGERNAMES1, // manager names of teams 15..33
    LEAGUE_SPARE1,
    LEAGUE_SEASON,  // the season record
    LEAGUE_ENERGY,  // pitcher energy between games by pitcher index
    LEAGUE_JERSEYS, // jersey override by player index: 0xFF none, else the number
    LEAGUE_PAD0,
    LEAGUE_INJURYDATES,  // unsigned 16-bit injury end date by player index (9 bits used)
    LEAGUE_INJURYTYPES,  // injury type by player index (6 bits used)
    LEAGUE_TOPTEN,       // LEAGUE_DerbyTopTenEntry 0..9, entry 9 the best
    LEAGUE_DERBY,        // the Home Run Derby record of the derby in progress
    LEAGUE_CARDS,        // working LEAGUE_LineupCard of teams 0..34
    LEAGUE_DEFAULTCARDS, // default lineup cards of teams 0..34
    LEAGUE_PAD1,
    LEAGUE_TRADEPOINTS,   // signed 32-bit trade points of teams 0..35
    LEAGUE_RATINGCACHE,   // one rating byte per slot of cache rows 0..32
    LEAGUE_MANAGERNAME34, // manager name of team 34
    LEAGUE_TAIL,          // not used by the league
    LEAGUE_REGIONS
};

// The offset table. The regions follow one another without a gap and fill the record.
inline constexpr std::array<LEAGUE_Region, LEAGUE_REGIONS> LEAGUE_layout = {{
    {0, 20, 1},
    {20, 7552, 1},
    {7572, 72, LEAGUE_TEAMS},
    {10164, 308, LEAGUE_PLAYERINDICES},
    {271964, 400, LEAGUE_PITCHERINDICES},
    {419564, 28, LEAGUE_CREATED},
    {420264, 36, LEAGUE_CREATED},
    {421164, LEAGUE_NAMESIZE, LEAGUE_CREATED},
    {421964, 4, LEAGUE_CREATED},
    {422064, 4, LEAGUE_CREATED},
    {422164, 16, LEAGUE_CREATED},
    {422564, LEAGUE_NAMESIZE, 15},
    {423044, 8, 1},
    {423052, 8, 1},
    {423060, LEAGUE_NAMESIZE, 19},
    {423668, 16, 1},
    {423684, LEAGUE_SEASONRECORDSIZE, 1},
    {457992, 1, LEAGUE_PITCHERINDICES},
    {458361, 1, LEAGUE_PLAYERINDICES},
    {459211, 1, 1},
    {459212, 2, LEAGUE_PLAYERINDICES},
    {460912, 1, LEAGUE_PLAYERINDICES},
    {461762, 10, LEAGUE_TOPTENSIZE},
    {461862, LEAGUE_DERBYSTATESIZE, 1},
    {461946, 52, LEAGUE_CARDTEAMS},
    {463766, 52, LEAGUE_CARDTEAMS},
    {465586, 2, 1},
    {465588, 4, LEAGUE_TEAMS},
    {465732, 1, 825}, // LEAGUE_CACHEROWS x LEAGUE_SLOTS
    {466557, LEAGUE_NAMESIZE, 1},
    {466589, 123, 1},
}};

constexpr bool LEAGUE_LayoutTiles() {
    int32_t at = 0;
    for (const LEAGUE_Region &r : LEAGUE_layout) {
        if (r.offset != at || r.size <= 0 || r.count <= 0) return false;
        at += r.size * r.count;
    }
    return at == LEAGUE_DATABASESIZE;
}
static_assert(LEAGUE_LayoutTiles(), "the regions must fill the record exactly, in order");

// Offset of entry index of a region.
constexpr int32_t LEAGUE_Offset(LEAGUE_RegionId r, int index = 0) {
    return LEAGUE_layout[r].offset + index * LEAGUE_layout[r].size;
}

// Fields inside the season record that the league itself writes or lays out.
constexpr int32_t LEAGUE_SEASONSETTINGSWORD = 3634; // 16-bit word; bits 4..13 set by a fresh league
constexpr int32_t LEAGUE_SEASONSETTINGSVALUE = 292;
// The series team list (up to 8 team bytes, -1 ends it): the eight bytes after the
// position word of the bracket that a series keeps at the start of the season record.
constexpr int32_t LEAGUE_SERIESTEAMLIST = LEAGUE_Offset(LEAGUE_SEASON) + 8560;
// The playoff team list (8 team bytes by seed, -1 none): the seed bytes of the playoff
// record at the start of the season record, after its 41 game slots and 8 team records.
constexpr int32_t LEAGUE_PLAYOFFTEAMLIST = LEAGUE_Offset(LEAGUE_SEASON) + 41 * 8 + 8 * 8;
constexpr int LEAGUE_TEAMLISTSIZE = 8;

// The manager name of team 0..34: teams 0..14 before the eight marker bytes, teams 15..33
// after them, team 34 at the start of the tail. -1 for any other team.
constexpr int32_t LEAGUE_ManagerNameOffset(int team) {
    if (team < 0 || team > 34) return -1;
    if (team < 15) return LEAGUE_Offset(LEAGUE_MANAGERNAMES0, team);
    if (team < 34) return LEAGUE_Offset(LEAGUE_MANAGERNAMES1, team - 15);
    return LEAGUE_Offset(LEAGUE_MANAGERNAME34);
}

// A team's roster record: a head byte, 21 bytes the league does not use, then 25 signed
// 16-bit player ids, -1 for an empty slot.
struct LEAGUE_TeamRoster {
    uint8_t head;
    uint8_t unused[21];
    int16_t ids[LEAGUE_SLOTS];
};
static_assert(sizeof(LEAGUE_TeamRoster) == 72 && offsetof(LEAGUE_TeamRoster, ids) == 22);

// One team's lineup card.
struct LEAGUE_LineupCard {
    int16_t
        fielders[10]; // by position index: codes 0 and 2..8, 9 the designated hitter; 1 always -1
    int16_t order[9]; // position index batting in each place; 1 where the pitcher (or the DH) bats
    int16_t unused;
    int16_t rotation[4];  // starting pitchers' player ids
    int16_t rotationSize; // entries in use
    int16_t nextStarter;  // index into the rotation, -1 while not chosen
};
static_assert(sizeof(LEAGUE_LineupCard) == 52 && offsetof(LEAGUE_LineupCard, order) == 20 &&
              offsetof(LEAGUE_LineupCard, rotation) == 40 &&
              offsetof(LEAGUE_LineupCard, rotationSize) == 48 &&
              offsetof(LEAGUE_LineupCard, nextStarter) == 50);
constexpr int32_t LEAGUE_CARDFILESIZE =
    LEAGUE_CARDTEAMS * int32_t(sizeof(LEAGUE_LineupCard)); // 1,820

// One entry of the Home Run Derby top ten.
struct LEAGUE_DerbyTopTenEntry {
    int16_t id;      // -1 empty
    uint16_t second; // tie-break: the longest home run
    uint16_t first;  // ranking key: home runs
    uint16_t third;  // the best streak
    uint16_t fourth; // total distance (low 16 bits)
};
static_assert(sizeof(LEAGUE_DerbyTopTenEntry) == 10);

class LEAGUE_Database {
  public:
    alignas(8) std::array<uint8_t, LEAGUE_DATABASESIZE> bytes;

    uint8_t *at(int32_t offset) { return bytes.data() + offset; }
    const uint8_t *at(int32_t offset) const { return bytes.data() + offset; }

    uint8_t get8(int32_t offset) const { return bytes[size_t(offset)]; }
    void set8(int32_t offset, uint8_t v) { bytes[size_t(offset)] = v; }
    template <typename T> T get(int32_t offset) const {
        static_assert(std::is_trivially_copyable_v<T>);
        T v;
        std::memcpy(&v, at(offset), sizeof v);
        return v;
    }
    template <typename T> void set(int32_t offset, T v) {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(at(offset), &v, sizeof v);
    }

    // Typed views of whole entries. The caller keeps the index inside the region.
    LEAGUE_TeamRoster &roster(int team) { return view<LEAGUE_TeamRoster, LEAGUE_ROSTERS>(team); }
    LEAGUE_LineupCard &card(int team) { return view<LEAGUE_LineupCard, LEAGUE_CARDS>(team); }
    LEAGUE_LineupCard &defaultCard(int team) {
        return view<LEAGUE_LineupCard, LEAGUE_DEFAULTCARDS>(team);
    }
    STATS_BatterBlock &batting(int index) { return view<STATS_BatterBlock, LEAGUE_BATTING>(index); }
    STATS_PitcherBlock &pitching(int index) {
        return view<STATS_PitcherBlock, LEAGUE_PITCHING>(index);
    }
    PLAYERDB_PlayerRatings &createdRatings(int k) {
        return view<PLAYERDB_PlayerRatings, LEAGUE_CREATEDRATINGS>(k);
    }
    PLAYERDB_PitcherRatings &createdPitcher(int k) {
        return view<PLAYERDB_PitcherRatings, LEAGUE_CREATEDPITCHERS>(k);
    }
    LEAGUE_DerbyTopTenEntry &topTen(int i) {
        return view<LEAGUE_DerbyTopTenEntry, LEAGUE_TOPTEN>(i);
    }
    FE_Settings &settings() { return view<FE_Settings, LEAGUE_SETTINGS>(0); }
    char *createdName(int k) {
        return reinterpret_cast<char *>(at(LEAGUE_Offset(LEAGUE_CREATEDNAMES, k)));
    }

  private:
    // The record's bytes provide the storage of these plain records, so a view is the
    // bytes at the entry's offset taken as the record.
    template <typename T, LEAGUE_RegionId R> T &view(int index) {
        static_assert(std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>);
        static_assert(sizeof(T) == size_t(LEAGUE_layout[R].size), "a view covers one whole entry");
        static_assert(LEAGUE_layout[R].offset % alignof(T) == 0 &&
                      LEAGUE_layout[R].size % alignof(T) == 0);
        return *reinterpret_cast<T *>(at(LEAGUE_Offset(R, index)));
    }
};
static_assert(sizeof(LEAGUE_Database) == LEAGUE_DATABASESIZE);
static_assert(alignof(LEAGUE_Database) >= 4);
