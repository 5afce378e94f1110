// The league database: every field lands at its byte offset, the state of a fresh league,
// and the derby top ten and lineup card files.
#include "leaguefixture.h"

#include <algorithm>
#include <functional>
#include <vector>

using leaguetest::League;

namespace {

// Counts from the first byte of the database and stops before offset + length, so {27, 1} means
// byte 27 alone.
struct Range {
    int32_t offset, length;
};

// One write through the league's own functions, paired with the bytes it is allowed to touch. The
// offsets are spelled out as numbers rather than taken from the code under test, so a shifted
// layout cannot agree with itself.
struct Probe {
    const char *what;
    std::function<void()> write;
    std::vector<Range> expected; // the byte ranges the write may change, by the record's layout
};

// Returns a copy, not a view, so it keeps the old bytes while later writes change the live
// database.
std::vector<uint8_t> snapshot() {
    return std::vector<uint8_t>(LEAGUE_db->bytes.begin(), LEAGUE_db->bytes.end());
}

// Reads the live roster, so the answer changes after a trade. Tests that need a player's original
// id must fetch it before trading.
int id(int team, int slot) { return LEAGUE_GetSlotPlayerId(team, slot); }

// A slot's pitcher: the first starter of a club.
int pitcherslot(int team) { return PLAYERDB_SLOTS - playerdb_layout::pitchercount(team); }

} // namespace

// Adds no SetUp of its own, so nothing is loaded until a test calls build(). That lets a test put
// settings or files in place before the league reads them.
class LeagueDatabase : public League {};

// Runs each write between two snapshots and checks both directions: every expected range must
// differ somewhere, and no byte outside the ranges may differ. The probes share one database and
// run in order, so a write must store something other than what an earlier probe left there.
TEST_F(LeagueDatabase, EveryFieldWrittenThroughItsAccessorLandsAtItsOffset) {
    build();
    // Id 828 is 826 + 2. The batting blocks keep created players after the 825 file players, so he
    // has block 827; the pitching blocks keep them after 344 file pitchers, so he has block 346
    // there.
    const int k2 = create(2, 6, 44, "Created Two"); // on team 35 slot 0
    ASSERT_EQ(k2, 828);
    const int p = pitcherslot(3), pid = id(3, p), cid = id(3, 0);
    STATS_BatterBlock batting;
    // A fresh league has zeroed statistics, so a nonzero filler is bound to show up as a change in
    // the blocks it is stored to.
    batting.totals.bytes.fill(0xAB);
    for (auto &line : batting.lines) line.bytes.fill(0xAB);
    STATS_PitcherBlock pitching;
    for (auto &line : pitching.pitching) line.bytes.fill(0xCD);
    for (auto &line : pitching.opponents) line.bytes.fill(0xCD);

    // Taken before the trade probe runs. Player a takes his 1 to team 2, where slot 0 already
    // wears 1, and b takes his 2 to team 1, where slot 1 wears 2. Neither can keep his number,
    // which is why both override bytes are expected to change.
    const int a = id(1, 0), b = id(2, 1); // both wear 1 and 2 on their own teams
    std::vector<Probe> probes = {
        {"settings copy",
         [] {
             // The settings are copied as one block to offset 20, so byte 7 lands at 27. This
             // probe must come before the trade: a trade sets settings byte 108, and a later store
             // would carry that byte into the copy as a second change.
             FE_settings.byte(7) = 0x5A;
             LEAGUE_StoreSettings();
         },
         {{20 + 7, 1}}},
        {"roster id",
         [] { LEAGUE_db->roster(35).ids[3] = 0x1234; },
         {{7572 + 35 * 72 + 22 + 6, 2}}},
        {"roster head", [] { LEAGUE_db->roster(2).head = 7; }, {{7572 + 2 * 72, 1}}},
        {"file player's batting",
         [&] { LEAGUE_StoreBatterStats(3, 0, &batting); },
         {{10164 + 308 * cid, 308}}},
        {"created player's batting",
         [&] { LEAGUE_StoreBatterStats(35, 0, &batting); },
         {{10164 + 308 * (825 + 2), 308}}},
        {"file pitcher's pitching",
         [&] { LEAGUE_StorePitcherStats(3, p, &pitching); },
         {{271964 + 400 * pid, 400}}},
        {"created player's pitching",
         [&] { LEAGUE_StorePitcherStats(35, 0, &pitching); },
         {{271964 + 400 * (344 + 2), 400}}},
        {"created ratings",
         [] { LEAGUE_GetCreatedPlayerRatings(3)->w[1] = 0xDEADBEEF; },
         {{419564 + 3 * 28 + 4, 4}}},
        {"created pitcher record",
         [] { LEAGUE_GetCreatedPitcherRatings(3)->v[8] = 0x01020304; },
         {{420264 + 3 * 36 + 32, 4}}},
        {"created name",
         [] { std::strcpy(LEAGUE_GetCreatedPlayerNameSlot(4), "Zed"); },
         {{421164 + 4 * 32, 3}}},
        {"creation setting",
         [] { LEAGUE_SetCreatedPlayerByte(5, 15, 0x77); },
         {{422164 + 5 * 16 + 15, 1}}},
        {"pitcher energy",
         [&] {
             PLAYERDB_PitcherRatings r{};
             // Attribute 46 is the energy. A rested pitcher in this fixture has at least 50 * 255
             // / 99 = 128, so 7 is sure to be a change.
             PLAYERDB_SetPitcherAttribute(&r, 46, 7);
             LEAGUE_StorePitcherCondition(3, p, &r);
         },
         {{457992 + pid, 1}}},
        {"jersey overrides of a trade",
         [] { LEAGUE_TradePlayers(1, 0, 2, 1); },
         {{7572 + 72 + 22, 2}, {7572 + 144 + 24, 2}, {458361 + a, 1}, {458361 + b, 1}}},
        {"injury",
         [] {
             PLAYERDB_PlayerRatings r{};
             // 0x1FF does not fit in one byte, so it exercises the two-byte entry at 459212 + 2 *
             // cid. Attribute 25 goes to a separate table with one byte per player.
             PLAYERDB_SetAttribute(&r, 24, 0x1FF);
             PLAYERDB_SetAttribute(&r, 25, 0x2A);
             LEAGUE_StoreSlotInjury(3, 0, &r);
         },
         {{459212 + 2 * cid, 2}, {460912 + cid, 1}}},
        {"derby top ten",
         [] {
             // Five home runs, the longest 420 feet, a best streak of 3 and 2000 feet in all. The
             // list is kept with the best at index 9, so the first hitter to enter an empty list
             // lands at 10 * 9 = 90.
             const LEAGUE_DerbyHitter h = {3, 0, 0, 5, 420, 3, 2000};
             LEAGUE_UpdateDerbyTopTen(&h, 1);
         },
         {{461762 + 90, 10}}},
        {"derby record",
         [] {
             uint8_t record[84];
             std::memset(record, 0x33, sizeof record);
             LEAGUE_StoreDerbyState(record);
         },
         {{461862, 84}}},
        {"working card rotation",
         [] {
             // A card is 52 bytes with its rotation at byte 40, so team 7's four two-byte ids
             // start 404 bytes into the working cards.
             const int16_t ids[4] = {1, 2, 3, 4};
             LEAGUE_SetRotationIds(ids, 7);
         },
         {{461946 + 7 * 52 + 40, 8}}},
        {"default cards",
         [] {
             // These ids must differ from the 1 to 4 of the probe before, or the working card
             // would show no change. Saving copies the working cards over the defaults, and as
             // both sets came from the same file, only this rotation differs between them.
             const int16_t ids[4] = {5, 6, 7, 8};
             LEAGUE_SetRotationIds(ids, 7);
             LEAGUE_SaveLineupCardsAsDefault();
         },
         {{461946 + 7 * 52 + 40, 8}, {463766 + 7 * 52 + 40, 8}}},
        {"trade points", [] { LEAGUE_SetTradePoints(20, 0x11223344); }, {{465588 + 80, 4}}},
        {"rating cache of a club", [] { LEAGUE_SetCachedRating(2, 0, 9); }, {{465732 + 50, 1}}},
        {"rating cache of team 34",
         [] { LEAGUE_SetCachedRating(34, 5, 9); },
         {{465732 + 31 * 25 + 5, 1}}},
        {"series team list",
         [] { std::fill_n(LEAGUE_GetSeriesTeamList(), 8, int8_t(3)); },
         {{423684 + 8560, 8}}},
        {"playoff team list",
         [] { std::fill_n(LEAGUE_GetPlayoffTeamList(), 8, int8_t(3)); },
         {{423684 + 392, 8}}},
    };
    // Manager names: teams 0..14 before the eight marker bytes, 15..33 after them, 34 in the tail.
    for (auto [team, offset] : {std::pair{0, 422564},
                                {14, 422564 + 14 * 32},
                                {15, 423060},
                                {33, 423060 + 18 * 32},
                                {34, 466557}})
        probes.push_back({"manager name",
                          [team = team] { std::strcpy(LEAGUE_GetManagerName(team), "Al"); },
                          {{offset, 2}}});
    // Names exist for teams 0 to 34 only; the created players' team has a roster but no manager
    // name.
    EXPECT_EQ(LEAGUE_GetManagerName(35), nullptr);
    for (const Probe &probe : probes) {
        SCOPED_TRACE(probe.what);
        // Taken anew for every probe, so what earlier probes wrote counts as the starting state.
        const std::vector<uint8_t> before = snapshot();
        probe.write();
        const std::vector<uint8_t> after = snapshot();
        for (const Range &r : probe.expected) {
            // One differing byte is enough to pass a range; it need not change throughout.
            EXPECT_FALSE(std::equal(before.begin() + r.offset, before.begin() + r.offset + r.length,
                                    after.begin() + r.offset))
                << "nothing changed at " << r.offset;
        }
        // Only changed values are seen, not writes. Copying "Zed" stores four bytes, but its range
        // is three long because the terminator falls on a byte that is already zero.
        for (size_t at = 0; at < after.size(); at++) {
            if (before[at] == after[at]) continue;
            const bool inside =
                std::any_of(probe.expected.begin(), probe.expected.end(), [&](const Range &r) {
                    return int32_t(at) >= r.offset && int32_t(at) < r.offset + r.length;
                });
            EXPECT_TRUE(inside) << "byte " << at << " changed";
            // Stops at the first stray byte, so a misplaced 400-byte block gives one failure
            // instead of hundreds.
            if (!inside) break;
        }
    }

    // Reading goes through the same places.
    EXPECT_EQ(reinterpret_cast<uint8_t *>(LEAGUE_GetSeasonRecord()),
              LEAGUE_db->bytes.data() + 423684);
    // Stored byte by byte, lowest first, to pin the offset and byte order without using an
    // accessor. A free entry holds -1, so the upper two bytes must be cleared too, or the id would
    // read as 0xFFFF0380.
    LEAGUE_db->bytes[422064 + 4 * 7] = 0x80; // created player 7: id 0x380
    LEAGUE_db->bytes[422064 + 4 * 7 + 1] = 0x03;
    LEAGUE_db->bytes[422064 + 4 * 7 + 2] = LEAGUE_db->bytes[422064 + 4 * 7 + 3] = 0;
    EXPECT_EQ(LEAGUE_FindCreatedIndex(0x380), 7);
    EXPECT_EQ(LEAGUE_GetSlotJerseyNumber(2, 1), 2); // the trade above moved him off number 1
}

TEST_F(LeagueDatabase, AFreshLeague) {
    // A database full of leftovers shows what the build itself sets.
    build();
    // 0x5A is neither 0 nor 0xFF, so fields that should be cleared and fields that should be
    // marked empty both stand out if the build skips them.
    std::memset(LEAGUE_db->bytes.data(), 0x5A, LEAGUE_db->bytes.size());
    FE_settings.byte(50) = 0;
    FE_settings.byte(FE_CARRIEDRATINGS) = 1; // last league's ratings must not carry into this one
    LEAGUE_InitDatabase(LEAGUE_db);
    const LEAGUE_Database &db = *LEAGUE_db;

    EXPECT_EQ(FE_settings.byte(50), 1);
    EXPECT_EQ(FE_settings.byte(FE_CARRIEDRATINGS), 0);
    // With the two checks above, this shows that the settings are copied into the database after
    // the build has changed them, not before.
    EXPECT_EQ(std::memcmp(db.at(20), FE_settings.bytes.data(), 7552), 0);
    for (int team = 0; team < 35; team++) {
        SCOPED_TRACE(team);
        EXPECT_EQ(db.get8(7572 + 72 * team), 0);
        for (int slot = 0; slot < 25; slot++)
            EXPECT_EQ(db.get<int16_t>(7572 + 72 * team + 22 + 2 * slot),
                      PLAYERDB_GetDefaultSlotPlayer(team, slot));
    }
    // Team 35 has no default players. It must start empty, since leftover ids of 0x5A5A would
    // count as players.
    EXPECT_EQ(db.get8(7572 + 72 * 35), 0);
    EXPECT_EQ(LEAGUE_GetRosterCount(35), 0);
    for (int k = 0; k < 25; k++) EXPECT_EQ(db.get<int32_t>(422064 + 4 * k), -1);
    // 0xFF means no override, so the player wears his own number. The table has 825 file players
    // and 25 created ones.
    for (int i = 0; i < 850; i++) EXPECT_EQ(db.get8(458361 + i), 0xFF) << i;
    for (int i = 0; i < 8; i++) EXPECT_EQ(db.get8(423052 + i), 0xFF);
    // The value occupies bits 4 to 13 of a 16-bit word. Setting it must leave the other six bits
    // alone: of the leftover 0x5A5A, the mask 0xC00F keeps 0x400A, and with 292 in place the whole
    // word is 0x524A.
    EXPECT_EQ((db.get<uint16_t>(423684 + 3634) >> 4) & 0x3FF, 292);
    EXPECT_EQ(db.get<uint16_t>(423684 + 3634) & 0xC00F, 0x5A5A & 0xC00F);
    // An entry counts as empty by its id of -1 and zero home runs; the other three figures are not
    // checked here.
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(db.get<int16_t>(461762 + 10 * i), -1);
        EXPECT_EQ(db.get<uint16_t>(461762 + 10 * i + 4), 0);
    }
    EXPECT_EQ(LEAGUE_HasDerbyTopTen(), 0);
    // Season statistics and injuries are cleared; every rostered pitcher starts rested.
    EXPECT_TRUE(std::all_of(db.at(10164), db.at(419564), [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(db.at(459212), db.at(461762), [](uint8_t b) { return b == 0; }));
    // Stamina on a scale of 99 becomes energy on a scale of 255, rounded down: pitcher 0 has
    // stamina 50 and gets 128, pitcher 49 has 99 and gets the full 255.
    for (int p = 0; p < 344; p++) EXPECT_EQ(db.get8(457992 + p), (50 + p % 50) * 255 / 99) << p;
    EXPECT_EQ(db.get8(457992 + 344), 0x5A); // no created pitcher
    // The working and the default cards are the file's.
    const std::string cards = leaguetest::cardfile();
    EXPECT_EQ(std::memcmp(db.at(461946), cards.data(), 1820), 0);
    EXPECT_EQ(std::memcmp(db.at(463766), cards.data(), 1820), 0);
}

TEST_F(LeagueDatabase, DefaultSettings) {
    // Must come before build(), which applies the defaults. Bytes 6 and 43 are expected to keep
    // the filler 0xEE, which shows that the defaults leave them alone.
    FE_settings.bytes.fill(0xEE);
    FE_settings.setword(32, 0x12345678);
    build();
    struct Byte {
        int at, value;
    };
    for (Byte b : {Byte{0, 0},
                   {1, 4},
                   {4, 6},
                   {5, 1},
                   {6, 0xEE},
                   {28, 4},
                   {29, 26},
                   {30, 5},
                   {43, 0xEE},
                   {49, 0},
                   {50, 1},
                   {55, 1},
                   {56, 2},
                   {57, 2},
                   {58, 2},
                   {99, 10},
                   {108, 0},
                   {109, 0}})
        EXPECT_EQ(FE_settings.byte(b.at), b.value) << "byte " << b.at;
    for (int at : {12, 16, 20, 24}) EXPECT_EQ(FE_settings.word(at), 0x9000u) << at;
    // Only word 32 was given this value, so finding it in word 36 shows that the build copies one
    // to the other.
    EXPECT_EQ(FE_settings.word(36), 0x12345678u);
    EXPECT_EQ(FE_settings.word(324), 0u);
    for (int at : {332, 336, 340, 344}) EXPECT_EQ(FE_settings.word(at), 1u) << at;
}

TEST_F(LeagueDatabase, TopTenFileOfExactlyHundredBytes) {
    // Entry i: player 400 + i with i + 1 home runs of 400 feet, a best streak of one.
    enum Field { ID = 0, LONGEST = 2, HOMERS = 4, STREAK = 6, TOTAL = 8 };
    std::string entries(100, '\0');
    auto put = [](std::string &b, int i, Field f, int v) {
        // Narrowing to 16 bits stores -1 as 0xFFFF, the id of an empty entry.
        const uint16_t u = uint16_t(v);
        std::memcpy(&b[size_t(10 * i + f)], &u, 2);
    };
    // Home runs rise with the index because the file, like the list in memory, runs from worst to
    // best: entry 9 leads with 10.
    for (int i = 0; i < 10; i++) {
        put(entries, i, ID, 400 + i);
        put(entries, i, LONGEST, 400);
        put(entries, i, HOMERS, i + 1);
        put(entries, i, STREAK, 1);
        put(entries, i, TOTAL, 400 * (i + 1));
    }
    // Entry i's fields replaced: the top ten is taken with every id a player can have and
    // every figure a derby can give, and refused whole, with a line naming the file, for any
    // other.
    struct Put {
        int i;
        Field f;
        int v;
    };
    // Takes several replacements because the figures of an entry must agree. Entry 6 has 7 home
    // runs, so raising its longest to 2047 also needs a total of 6 * 400 + 2047 = 4447; otherwise
    // a case could trip over a different rule from the one it names.
    auto with = [&](std::initializer_list<Put> puts) {
        std::string b = entries;
        for (const Put &p : puts) put(b, p.i, p.f, p.v);
        return b;
    };
    std::string flipped = entries;
    // Byte 61 is the high byte of that id, so 0x0196 becomes 0x4196.
    flipped[61] ^= 0x40; // entry 6's id, 406 -> 16790
    struct Case {
        const char *what;
        std::string bytes;
        bool loaded;
        const char *says; // what the refusal says, after the file's name
    };
    // A total must lie between the longest home run and the longest times the count: 8 of at most
    // 400 feet allow 3200, so 3201 is refused. The last case is the exception: 200 home runs of up
    // to 400 feet could reach 80000, more than 16 bits hold, so a total as low as 7 is accepted. A
    // missing file or one of the wrong size leaves the list empty without a message.
    for (const Case &c :
         {Case{"exact", entries, true, nullptr},
          Case{"99 bytes", entries.substr(0, 99), false, nullptr},
          Case{"101 bytes", entries + "x", false, nullptr}, Case{"missing", "", false, nullptr},
          Case{"empty entries", with({{0, ID, -1}, {1, ID, -1}, {1, HOMERS, 0}}), true, nullptr},
          Case{"a created player", with({{1, ID, 850}}), true, nullptr},
          Case{"a flipped bit", flipped, false, "entry 6 names player 16790"},
          Case{"id 825", with({{2, ID, 825}}), false, "entry 2 names player 825"},
          Case{"id 851", with({{2, ID, 851}}), false, "entry 2 names player 851"},
          Case{"id -2", with({{9, ID, -2}}), false, "entry 9 names player -2"},
          Case{"no home run", with({{3, HOMERS, 0}}), false,
               "entry 3 holds player 403 with no home run"},
          Case{"a streak past his home runs", with({{4, STREAK, 6}}), false,
               "entry 4: a best streak of 6 in 5 home runs"},
          Case{"no streak", with({{5, STREAK, 0}}), false, "entry 5: a best streak of 0 in 6"},
          Case{"every home run in a row", with({{5, STREAK, 6}}), true, nullptr},
          Case{"the farthest ball measured", with({{6, LONGEST, 2047}, {6, TOTAL, 4447}}), true,
               nullptr},
          Case{"a foot farther", with({{6, LONGEST, 2048}, {6, TOTAL, 4448}}), false,
               "entry 6: a longest home run of 2048 feet; a ball is measured to 2047"},
          Case{"a home run measured at nothing", with({{0, LONGEST, 0}, {0, TOTAL, 0}}), true,
               nullptr},
          Case{"a total past its home runs", with({{7, TOTAL, 3201}}), false,
               "entry 7: 3201 feet in all from 8 home runs of at most 400"},
          Case{"a total short of its longest", with({{1, TOTAL, 399}}), false,
               "entry 1: 399 feet in all from 2 home runs of at most 400"},
          Case{"a total past 16 bits", with({{9, HOMERS, 200}, {9, TOTAL, 7}}), true,
               nullptr}}) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // Clears the file of the case before, so that "missing", whose empty string writes
        // nothing, really finds none.
        std::filesystem::remove(dir / LEAGUE_TOPTENFILE, ec);
        if (!c.bytes.empty()) qvtest::writefile(dir / LEAGUE_TOPTENFILE, c.bytes);
        // The top ten is read while the league is built, so each case drops the loaded players and
        // builds again.
        PLAYERDB_Free();
        testing::internal::CaptureStderr();
        build();
        const std::string said = testing::internal::GetCapturedStderr();
        // Looks at both ends of the list, so a file taken only in part would be noticed. No
        // accepted case alters entry 9's id or entry 0's home runs, so 409 and 1 hold for them
        // all.
        EXPECT_EQ(LEAGUE_db->topTen(9).id, c.loaded ? 409 : -1);
        EXPECT_EQ(LEAGUE_db->topTen(0).first, c.loaded ? 1 : 0);
        EXPECT_EQ(LEAGUE_HasDerbyTopTen(), c.loaded ? 1 : 0);
        if (c.says) {
            EXPECT_NE(said.find(std::string("topten.bin: refused: ") + c.says), std::string::npos)
                << said;
        } else {
            EXPECT_EQ(said.find("topten.bin"), std::string::npos) << said;
        }
    }
    // A pipe or a folder in its place: refused at once, left there, the top ten empty.
    for (const auto kind : {qvtest::NotAFile::Pipe, qvtest::NotAFile::Folder}) {
        SCOPED_TRACE(qvtest::NotAFile::name(kind));
        std::error_code ec;
        std::filesystem::remove(dir / LEAGUE_TOPTENFILE, ec);
        const qvtest::NotAFile thing(dir / LEAGUE_TOPTENFILE, kind);
        PLAYERDB_Free();
        build();
        EXPECT_EQ(LEAGUE_HasDerbyTopTen(), 0);
        // Opening a named pipe for reading normally waits until someone opens it for writing,
        // which would stall the whole build.
        EXPECT_FALSE(thing.hung()) << "the league waited on the pipe";
        EXPECT_TRUE(thing.intact());
    }
}

TEST_F(LeagueDatabase, LineupCardFileOfAnotherSizeIsRefused) {
    build();
    const std::vector<uint8_t> before = snapshot();
    const std::string good = leaguetest::cardfile();
    // One byte short, one byte over, and exactly one 52-byte card where 35 are needed.
    for (const std::string &bad : {good.substr(0, 1819), good + "x", std::string(52, '\0')}) {
        SCOPED_TRACE(bad.size());
        qvtest::writefile(dir / LEAGUE_CARDFILE, bad);
        EXPECT_EQ(LEAGUE_LoadDefaultLineupCards(), 0);
        // Compares the entire database, so neither the working cards nor the defaults may have
        // been touched by a refused load.
        EXPECT_EQ(snapshot(), before);
    }
    std::filesystem::remove(dir / LEAGUE_CARDFILE);
    EXPECT_EQ(LEAGUE_LoadDefaultLineupCards(), 0);
    EXPECT_EQ(snapshot(), before);

    // A card holding what the league cannot use is refused whole, naming the file, the team
    // and the field.
    struct Bad {
        const char *says;
        // Spoils one field in an otherwise sound set of cards.
        std::function<void(std::array<LEAGUE_LineupCard, LEAGUE_CARDTEAMS> &)> edit;
    };
    // The values probe the limits: 825 lies between the file players and the first created id 826,
    // batting order places go up to fielder index 9, and a rotation has four ids, so size 5 and
    // next starter 4 are both one too many. A next starter of -1 is fine, as the sound cards use
    // it.
    const Bad bad[] = {
        {"team 7: fielder 3 id 825", [](auto &c) { c[7].fielders[3] = 825; }},
        {"team 0: fielder 0 id 826", [](auto &c) { c[0].fielders[0] = 826; }}, // no created players
        {"team 34: batting order place 8 is 10", [](auto &c) { c[34].order[8] = 10; }},
        {"team 12: rotation size 5", [](auto &c) { c[12].rotationSize = 5; }},
        {"team 3: rotation pitcher 2 id -300", [](auto &c) { c[3].rotation[2] = -300; }},
        {"team 20: next starter 4", [](auto &c) { c[20].nextStarter = 4; }},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.says);
        // Built afresh for each case, so an earlier edit cannot be the one that gets reported.
        auto cards = leaguetest::cards();
        b.edit(cards);
        qvtest::writefile(dir / LEAGUE_CARDFILE,
                          std::string(reinterpret_cast<const char *>(cards.data()), 1820));
        testing::internal::CaptureStderr();
        EXPECT_EQ(LEAGUE_LoadDefaultLineupCards(), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string("zlc_vrhp.dat: refused: the card of ") + b.says),
                  std::string::npos)
            << said;
        // Holds even for team 34, whose card is the last: the 34 sound cards before it must not
        // have been stored.
        EXPECT_EQ(snapshot(), before);
    }

    // A sound file replaces both sets of cards.
    auto cards = leaguetest::cards();
    cards[4].rotation[0] = 77;
    qvtest::writefile(dir / LEAGUE_CARDFILE,
                      std::string(reinterpret_cast<const char *>(cards.data()), 1820));
    EXPECT_EQ(LEAGUE_LoadDefaultLineupCards(), 1);
    EXPECT_EQ(LEAGUE_db->card(4).rotation[0], 77);
    // The load fills the default set itself; no call to LEAGUE_SaveLineupCardsAsDefault is needed.
    EXPECT_EQ(LEAGUE_db->defaultCard(4).rotation[0], 77);
}
