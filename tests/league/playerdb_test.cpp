// The player file loader, record lookup by id, file attributes by split, refusal of bad
// files, and the default rosters the player ids must fit.
#include "mem.h"
#include "crc.h"
#include "fatal.h"
#include "install.h"
#include "playerdb.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>

using qvtest::TempDir;

namespace {

// Byte offset of a record in the file: the 4-byte pitcher count, then one long record per pitcher,
// then the short ones. With 344 pitchers, id 343 starts at 4 + 343 * 800 = 274404 and id 344 at
// 275204; from there on the step is 376.
size_t recordat(int pitchers, int id) {
    return id < pitchers ? 4 + size_t(id) * PLAYERDB_LONGRECORD
                         : 4 + size_t(pitchers) * PLAYERDB_LONGRECORD +
                               size_t(id - pitchers) * PLAYERDB_SHORTRECORD;
}

// A player file whose every record tells its id: names "F<id>" and "L<id>", picture id + 1,
// jersey id mod 99, stamina id mod 100 in the long records. The batting lines of the
// short records are all ones, so a read past a short record's end shows.
std::string makefile(int pitchers) {
    // With 344 pitchers the image is 4 + 344 * 800 + 481 * 376 = 456060 bytes, the size the
    // bad-file cases below miss by one byte in either direction.
    std::string image(
        size_t(4 + pitchers * PLAYERDB_LONGRECORD + (825 - pitchers) * PLAYERDB_SHORTRECORD), '\0');
    std::memcpy(&image[0], &pitchers, 4);
    for (int id = 0; id < 825; id++) {
        PLAYERDB_FileRecord r{};
        std::snprintf(r.firstName, sizeof r.firstName, "F%d", id);
        std::snprintf(r.lastName, sizeof r.lastName, "L%d", id);
        // Pitchers get position code 1 and the others 2 to 8, so the default image never holds
        // code 9, which the loader refuses.
        PLAYERDB_SetFileAttribute(&r, 2, 0, id < pitchers ? 1 : 2 + id % 7);
        // Offset by one so that no player has picture id 0; a search for 0 must then come back
        // empty.
        PLAYERDB_SetFileAttribute(&r, 21, 0, uint32_t(id + 1));
        PLAYERDB_SetFileAttribute(&r, 1, 0, uint32_t(id % 99));
        if (id < pitchers)
            PLAYERDB_SetFileAttribute(&r, 110, 0, uint32_t(id % 100));
        else
            std::memset(r.batting, 0xFF, sizeof r.batting);
        // Both kinds are built in the same long layout. A short record is just its first 376
        // bytes, so whatever is set beyond them is not written for those ids.
        std::memcpy(&image[recordat(pitchers, id)], &r, id < pitchers ? 800 : 376);
    }
    return image;
}

// Gives each test its own directory as the data path, so the loader finds the zplayers.att that
// the test wrote. The loaded file sits in the global PLAYERDB_file, which outlives a test, so
// TearDown has to release it.
class PlayerFile : public ::testing::Test {
  protected:
    void SetUp() override {
        initram(); // the main heap exists before anything allocates, as at start-up
        // With this at 0 a refused file makes PLAYERDB_Load return 0. At 1 the same refusal ends
        // the process, as the start-up test checks.
        fatalreports.store(0);
        std::snprintf(INSTALL_paths.path[INSTALL_DATA], INSTALL_PATHSIZE, "%s", dir.path().c_str());
    }
    void TearDown() override { PLAYERDB_Free(); }
    void write(const std::string &bytes) { qvtest::writefile(dir / "zplayers.att", bytes); }
    std::string fullname(int id) {
        // The buffer is left unset on purpose: GetFullName has to terminate it even for an id that
        // has no record, or the comparisons with an empty string would read garbage.
        char text[PLAYERDB_FULLNAMESIZE];
        PLAYERDB_GetFullName(id, text);
        return text;
    }
    TempDir dir;
};

// Uses the largest allowed pitcher count and checks ids 343 and 344, where the record length
// changes, and the ids just outside 0 to 824.
TEST_F(PlayerFile, RecordsByIdOnBothSidesOfThePitcherCount) {
    write(makefile(344));
    ASSERT_EQ(PLAYERDB_Load(), 1);
    EXPECT_EQ(PLAYERDB_file.pitcherCount, 344);
    // 344 pitchers is the most the loader accepts, and long records take more room, so this is
    // also the largest file it can hold.
    EXPECT_EQ(PLAYERDB_file.size, PLAYERDB_MAXFILESIZE);
    EXPECT_EQ(fullname(0), "F0 L0");
    EXPECT_EQ(fullname(343), "F343 L343");
    EXPECT_EQ(fullname(344), "F344 L344");
    EXPECT_EQ(fullname(824), "F824 L824");
    EXPECT_EQ(fullname(825), "");
    EXPECT_EQ(fullname(-1), "");

    // Id 343 is the last long record, id 344 the first short one.
    PLAYERDB_FileRecord copy{};
    // The return value is the number of bytes copied, 800 or 376, and 0 for an id without a
    // record.
    EXPECT_EQ(PLAYERDB_CopyFileRecord(343, &copy), 800);
    EXPECT_EQ(PLAYERDB_GetFileAttribute(&copy, 110, 0), 43);
    EXPECT_EQ(PLAYERDB_CopyFileRecord(344, &copy), 376);
    EXPECT_STREQ(copy.firstName, "F344");
    EXPECT_EQ(PLAYERDB_CopyFileRecord(825, &copy), 0);
    EXPECT_EQ(PLAYERDB_GetFileAttribute(PLAYERDB_GetRecord(343), 110, 0), 43);
    EXPECT_EQ(PLAYERDB_GetFileAttribute(PLAYERDB_GetRecord(344), 2, 0), 2 + 344 % 7);

    PLAYERDB_PitcherRatings p{};
    // Packed attribute 53 is the stamina as stored in the file: 343 mod 100 is 43.
    PLAYERDB_PackPitcherRatingsById(343, &p);
    EXPECT_EQ(PLAYERDB_GetPitcherAttribute(&p, 53), 43);
    PLAYERDB_PlayerRatings r{};
    PLAYERDB_PackRatingsById(700, &r);
    // Packed attribute 6 is the jersey id: 700 mod 99 is 7.
    EXPECT_EQ(PLAYERDB_GetAttribute(&r, 6), 700 % 99);

    EXPECT_EQ(PLAYERDB_GetPictureNumber(10), 11);
    EXPECT_EQ(PLAYERDB_GetPictureNumber(824), 825);
    // An id past the file has no record to read, so the id itself comes back as the picture
    // number.
    EXPECT_EQ(PLAYERDB_GetPictureNumber(830), 830);
    EXPECT_EQ(PLAYERDB_FindByPictureId(345), 344);
    EXPECT_EQ(PLAYERDB_FindByPictureId(0), -1);
}

// The split between long and short records must follow the count in the file, not a fixed 344. Id
// 99 is a short record with 0 pitchers and the last long one with 100. The second load happens
// without a Free in between, so it also replaces a loaded file.
TEST_F(PlayerFile, OtherPitcherCounts) {
    for (int pitchers : {0, 100}) {
        SCOPED_TRACE(pitchers);
        write(makefile(pitchers));
        ASSERT_EQ(PLAYERDB_Load(), 1);
        EXPECT_EQ(fullname(99), "F99 L99");
        EXPECT_EQ(fullname(100), "F100 L100");
        PLAYERDB_FileRecord copy{};
        EXPECT_EQ(PLAYERDB_CopyFileRecord(99, &copy), pitchers > 99 ? 800 : 376);
        // Only ids below the count are packed as pitchers.
        PLAYERDB_PitcherRatings untouched;
        // A pattern that packing would not leave behind, so the comparison of the whole struct
        // shows any write.
        std::memset(&untouched, 0xAB, sizeof untouched);
        PLAYERDB_PitcherRatings p = untouched;
        // The id equal to the count is the first short record, just past the last pitcher.
        PLAYERDB_PackPitcherRatingsById(pitchers, &p);
        EXPECT_EQ(std::memcmp(&p, &untouched, sizeof p), 0);
        // With no pitchers there is no last pitcher to pack; pitchers - 1 would be -1.
        if (pitchers > 0) {
            PLAYERDB_PackPitcherRatingsById(pitchers - 1, &p);
            EXPECT_EQ(PLAYERDB_GetPitcherAttribute(&p, 53), (pitchers - 1) % 100);
        }
    }
}

TEST_F(PlayerFile, FreeTwiceIsHarmlessAndLookupsStaySafeWithoutAFile) {
    write(makefile(344));
    ASSERT_EQ(PLAYERDB_Load(), 1);
    PLAYERDB_Free();
    // The second call finds nothing left to release, and the three pointers must still be null
    // after it.
    PLAYERDB_Free();
    EXPECT_EQ(PLAYERDB_file.block, nullptr);
    EXPECT_EQ(PLAYERDB_file.first800, nullptr);
    EXPECT_EQ(PLAYERDB_file.first376, nullptr);
    EXPECT_EQ(fullname(5), "");
    // Player 5 had picture id 6 in the freed file. Reading 0 shows that the chain of GetRecord and
    // GetFileAttribute no longer reaches the old block.
    EXPECT_EQ(PLAYERDB_GetFileAttribute(PLAYERDB_GetRecord(5), 21, 0), 0);
    PLAYERDB_PlayerRatings r;
    std::memset(&r, 0x5A, sizeof r);
    PLAYERDB_PackRatingsById(5, &r);
    // Without a file, packing must leave the caller's ratings as they were, so the fill pattern is
    // still in the first word.
    EXPECT_EQ(r.w[0], 0x5A5A5A5Au);
    PLAYERDB_FileRecord copy{};
    EXPECT_EQ(PLAYERDB_CopyFileRecord(5, &copy), 0);
    EXPECT_EQ(PLAYERDB_FindByPictureId(6), -1);
}

// Each case loads the good file, spoils a copy and loads again. The refusal must return 0, name
// the reason and the file on stderr, and leave the earlier block in use.
TEST_F(PlayerFile, BadFilesAreRefusedAndTheLoadedOneStays) {
    const std::string good = makefile(344);
    // Sets file attribute id of one player's record.
    auto attribute = [](int player, int id, uint32_t value) {
        // Captures by value, since the returned function runs long after the arguments are gone.
        // The first 376 bytes exist in both record kinds, so the same copy works for players on
        // either side of the count.
        return [=](std::string &f) {
            PLAYERDB_FileRecord r{};
            std::memcpy(&r, &f[recordat(344, player)], 376);
            PLAYERDB_SetFileAttribute(&r, id, 0, value);
            std::memcpy(&f[recordat(344, player)], &r, 376);
        };
    };
    // The field what labels the case in a failure, spoil edits a good image, and message is a
    // piece of the expected report. A null spoil stands for deleting the file.
    struct Case {
        const char *what;
        std::function<void(std::string &)> spoil;
        const char *message;
    };
    // Each case breaks one thing. The names fill all 16 bytes, leaving no terminator. The flipped
    // byte turns on three bits that makefile left at 0, so the hair colour reads 7. The trailer
    // case appends 12 bytes in the right form with a CRC that does not match the data.
    const Case cases[] = {
        {"missing", nullptr, "cannot open"},
        {"empty", [](std::string &f) { f.clear(); }, "is 0 bytes"},
        {"too short for the count", [](std::string &f) { f.resize(3); }, "too short"},
        {"count above 344",
         [](std::string &f) {
             // 345 is 0x159, so the low byte is 0x59 and the next 0x01; the two upper bytes are
             // already 0 in the good file.
             f[0] = char(345 & 0xFF);
             f[1] = char(345 >> 8);
         },
         "345 pitcher records"},
        {"negative count", [](std::string &f) { std::memset(&f[0], 0xFF, 4); },
         "-1 pitcher records"},
        {"one byte short", [](std::string &f) { f.pop_back(); }, "456059 bytes"},
        {"one byte long", [](std::string &f) { f.push_back('x'); }, "456061 bytes"},
        {"first name runs on", [](std::string &f) { std::memset(&f[recordat(344, 7)], 'A', 16); },
         "player 7: the first name"},
        {"last name runs on",
         [](std::string &f) { std::memset(&f[recordat(344, 500) + 16], 'B', 16); },
         "player 500: the last name"},
        {"position code 9", attribute(600, 2, 9), "player 600: position code 9"},
        {"skin tone 3", attribute(12, 12, 3), "player 12: skin tone 3; codes are 0 to 2"},
        {"batting side 3", attribute(824, 5, 3), "player 824: batting side 3"},
        {"hair colour 6", attribute(343, 9, 6), "player 343: hair colour 6"},
        {"facial hair 5", attribute(344, 10, 5), "player 344: facial hair 5"},
        // The hair colour's three bits, flipped on disk.
        {"a flipped byte", [](std::string &f) { f[recordat(344, 90) + 43] ^= 0x0E; },
         "player 90: hair colour 7"},
        {"wrong CRC trailer",
         [](std::string &f) { f += std::string("CRCF\0\0\0\0\x01\x02\0\0", 12); }, "CRC"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write(good);
        ASSERT_EQ(PLAYERDB_Load(), 1);
        // Remembered so that the check after the refusal can tell that the block was not swapped
        // for a new one.
        const uint8_t *loaded = PLAYERDB_file.block;
        if (c.spoil) {
            std::string bad = good;
            c.spoil(bad);
            write(bad);
        } else {
            std::filesystem::remove(dir / "zplayers.att");
        }
        // Capture starts after the good load, so the text holds only what the refused one reports.
        testing::internal::CaptureStderr();
        EXPECT_EQ(PLAYERDB_Load(), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_NE(said.find("zplayers.att"), std::string::npos) << said;
        EXPECT_EQ(PLAYERDB_file.block, loaded);
        EXPECT_EQ(fullname(343), "F343 L343");
        PLAYERDB_Free();
    }
}

// The first 1000 bytes still carry the valid count of 344, so it is the size check that refuses
// the file.
TEST_F(PlayerFile, RefusalDuringStartUpIsFatal) {
    write(makefile(344).substr(0, 1000));
    fatalreports.store(1);
    // The death test runs the load in a child process, so this process goes on and must set the
    // counter back itself.
    EXPECT_DEATH(PLAYERDB_Load(), "refused: the file is 1000 bytes");
    fatalreports.store(0);
}

TEST_F(PlayerFile, ARightCrcTrailerIsCutOff) {
    std::string file = makefile(344);
    // The CRC covers the player data alone, so it is taken before the trailer is appended. The
    // trailer is the tag CRCF, four bytes whose content does not matter here, and the CRC in four
    // bytes.
    uint32_t crc = crc16(file.data(), file.size());
    file += std::string("CRCFxxxx", 8) + std::string(reinterpret_cast<const char *>(&crc), 4);
    write(file);
    ASSERT_EQ(PLAYERDB_Load(), 1);
    // The file on disk is 12 bytes longer than this; the recorded size must not count the trailer.
    EXPECT_EQ(PLAYERDB_file.size, PLAYERDB_MAXFILESIZE);
    EXPECT_EQ(fullname(824), "F824 L824");
}

TEST_F(PlayerFile, AllStarTablesAreCopiedAtLoad) {
    // An earlier test may already have filled the table, so one entry is spoilt first. Only a copy
    // made by this load can bring back the 6 checked at the end.
    PLAYERDB_allStarWorking[1][5] = 0;
    write(makefile(344));
    ASSERT_EQ(PLAYERDB_Load(), 1);
    for (int squad = 0; squad < 2; squad++)
        for (int slot = 0; slot < 25; slot++)
            EXPECT_EQ(PLAYERDB_allStarWorking[squad][slot],
                      PLAYERDB_DefaultSlotShape(30 + squad, slot).position);
    EXPECT_EQ(PLAYERDB_allStarWorking[1][5], 6);
}

// Attribute 137 has a value for splits 0 to 13 and 20 to 33, attribute 161 for 14 to 19, and 164
// one value for all. The stored numbers carry their split, so reading the wrong line shows: split
// 20 must give 220, not 114.
TEST_F(PlayerFile, AttributesByLineAndSplit) {
    PLAYERDB_FileRecord r{};
    for (int s = 0; s <= 13; s++)
        ASSERT_EQ(PLAYERDB_SetFileAttribute(&r, 137, s, uint32_t(100 + s)), 1);
    for (int s = 20; s <= 33; s++)
        ASSERT_EQ(PLAYERDB_SetFileAttribute(&r, 137, s, uint32_t(200 + s)), 1);
    for (int s = 14; s <= 19; s++)
        ASSERT_EQ(PLAYERDB_SetFileAttribute(&r, 161, s, uint32_t(1000 + s)), 1);
    PLAYERDB_SetFileAttribute(&r, 164, 0, 77);
    struct Case {
        int id, split, value;
    };
    // clang-format off
    const Case cases[] = {
        {137, 0, 100},          {137, 13, 113},         {137, 20, 220},   {137, 33, 233},
        {137, int(0x80000003u), 103}, {137, int(0x80000014u), 220}, // bit 31 is ignored
        {137, 14, 0},           {137, 19, 0},           {137, 34, 0},     {137, -1, 0}, // no line
        {161, 14, 1014},        {161, 19, 1019},        {161, 13, 0},     {161, 20, 0},
        {164, 14, 77},          {164, 19, 77},          {164, 0, 77},     // one value for every split
        {170, 0, 0},            {-1, 0, 0},
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(PLAYERDB_GetFileAttribute(&r, c.id, c.split), c.value) << c.id << " " << c.split;
    EXPECT_EQ(PLAYERDB_GetFileAttribute(nullptr, 137, 0), 0);

    // Writing refuses what does not fit, and changes nothing then.
    const PLAYERDB_FileRecord before = r;
    // Attribute 6 is too narrow for the value 2, so the setter returns 0 instead of cutting it
    // down.
    EXPECT_EQ(PLAYERDB_SetFileAttribute(&r, 6, 0, 2), 0);
    EXPECT_EQ(PLAYERDB_SetFileAttribute(&r, 137, 14, 1), 0);
    EXPECT_EQ(PLAYERDB_SetFileAttribute(&r, 170, 0, 1), 0);
    EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0);
}

TEST_F(PlayerFile, LongRecordFieldsOfAShortRecordReadZero) {
    write(makefile(344));
    ASSERT_EQ(PLAYERDB_Load(), 1);
    // Record 500's C words would lie in record 501's batting lines, which are all ones.
    const PLAYERDB_FileRecord *r = PLAYERDB_GetRecord(500);
    EXPECT_EQ(PLAYERDB_GetFileAttribute(r, 110, 0), 0);
    EXPECT_EQ(PLAYERDB_GetFileAttribute(r, 161, 14), 0);
    EXPECT_EQ(PLAYERDB_GetFileAttribute(r, 137, 25), 0);
    // Splits 0 to 13 lie inside the short record, so this reads the 0xFF bytes from makefile: ten
    // bits of ones, 1023.
    EXPECT_EQ(PLAYERDB_GetFileAttribute(r, 137, 5), 0x3FF); // its own batting line
    PLAYERDB_PitcherRatings p{};
    PLAYERDB_PackPitcherRatings(&p, r);
    const PLAYERDB_PitcherRatings zero{};
    EXPECT_EQ(std::memcmp(&p, &zero, sizeof p), 0);
    // The last record of the file ends the block.
    EXPECT_EQ(PLAYERDB_GetFileAttribute(PLAYERDB_GetRecord(824), 169, 19), 0);
}

TEST(DefaultRosters, EveryFilePlayerOnceAndTheExtraTeamsHoldTheRest) {
    std::set<int> seen;
    for (int team = 0; team < 35; team++) {
        ASSERT_EQ(PLAYERDB_GetDefaultRosterCount(team), 25);
        // The two All-Star squads reuse players from the clubs, so counting them would break the
        // check that each id appears once.
        if (team == 30 || team == 31) continue;
        int pitchers = 0;
        for (int slot = 0; slot < 25; slot++) {
            const int id = PLAYERDB_GetDefaultSlotPlayer(team, slot);
            ASSERT_TRUE(id >= 0 && id < 825) << team << " " << slot;
            EXPECT_TRUE(seen.insert(id).second) << "id " << id << " twice";
            const PLAYERDB_SlotShape shape = PLAYERDB_DefaultSlotShape(team, slot);
            // Ids below 344 are the long records, so a pitcher slot with a higher id would have no
            // pitching data, and the reverse would waste a long record.
            EXPECT_EQ(id < 344, shape.position == 1) << team << " " << slot;
            pitchers += id < 344;
            // The three extra teams need 75 players: ids 316 to 343 give 28 and 778 to 824 give
            // 47. The other 750 fill the 30 clubs.
            if (team >= 32)
                EXPECT_TRUE((id >= 316 && id <= 343) || id >= 778) << id;
            else
                EXPECT_TRUE(id < 316 || (id >= 344 && id < 778)) << id;
        }
        EXPECT_TRUE(pitchers >= 9 && pitchers <= 11) << team;
    }
    // 33 teams of 25 make 825 different ids, all within range, so no record is left out.
    EXPECT_EQ(seen.size(), 825u);
    EXPECT_EQ(PLAYERDB_GetDefaultRosterCount(35), 0);
    EXPECT_EQ(PLAYERDB_GetDefaultSlotPlayer(0, 25), -1);
    EXPECT_EQ(PLAYERDB_GetDefaultSlotPlayer(35, 0), -1);
    EXPECT_EQ(PLAYERDB_GetDefaultSlotPlayer(-1, 0), -1);
}

TEST(DefaultRosters, ClubsFieldEveryPositionAndAFullStaff) {
    for (int team : {0, 15, 16, 29, 32, 33, 34}) {
        // Indexed by position code 0 to 8. Entry 1 stays 0 because pitchers are counted by role
        // instead.
        int regulars[9] = {}, starters = 0, closers = 0;
        for (int slot = 0; slot < 25; slot++) {
            const PLAYERDB_SlotShape s = PLAYERDB_DefaultSlotShape(team, slot);
            if (s.position != 1 && s.depth == 0) regulars[s.position]++;
            starters += s.role == PLAYERDB_STARTER;
            closers += s.role == PLAYERDB_CLOSER;
        }
        for (int position : {0, 2, 3, 4, 5, 6, 7, 8})
            EXPECT_EQ(regulars[position], 1) << team << " " << position;
        EXPECT_EQ(starters, 5) << team;
        EXPECT_EQ(closers, 1) << team;
    }
}

// The club and slot of a player id on the clubs' default rosters.
bool findclub(int id, int &club, int &slot) {
    // The caller's variables are the loop counters, so they hold the match on return. Without one
    // they end at 30 and 25, which is no valid slot, so the result must be checked first.
    for (club = 0; club < 30; club++)
        for (slot = 0; slot < 25; slot++)
            if (PLAYERDB_GetDefaultSlotPlayer(club, slot) == id) return true;
    return false;
}

TEST(DefaultRosters, AllStarSquadsComeFromTheirLeaguesAtTheirPositions) {
    for (int squad : {30, 31}) {
        std::set<int> ids, clubs;
        for (int slot = 0; slot < 25; slot++) {
            SCOPED_TRACE(slot);
            const int id = PLAYERDB_GetDefaultSlotPlayer(squad, slot);
            int club = -1, clubslot = -1;
            ASSERT_TRUE(findclub(id, club, clubslot));
            // Squad 30 draws on clubs 0 to 13 and squad 31 on clubs 14 to 29, which gives the 14
            // and 16 clubs counted below.
            EXPECT_EQ(club < 14, squad == 30);
            EXPECT_TRUE(ids.insert(id).second);
            clubs.insert(club);
            const PLAYERDB_SlotShape own = PLAYERDB_DefaultSlotShape(club, clubslot);
            EXPECT_EQ(own.position, PLAYERDB_DefaultSlotShape(squad, slot).position);
            // Slots 0 to 16 hold position players and 17 to 24 the eight pitchers.
            EXPECT_EQ(slot >= 17, id < 344);
            if (own.position != 1)
                EXPECT_EQ(own.depth, 0) << "a regular";
            else
                EXPECT_TRUE(own.role == PLAYERDB_CLOSER || own.depth == 0) << "an ace or a closer";
            EXPECT_EQ(PLAYERDB_IsDefaultAllStar(id), 1);
        }
        EXPECT_EQ(clubs.size(), squad == 30 ? 14u : 16u) << "every club sends a player";
    }
    EXPECT_EQ(PLAYERDB_IsDefaultAllStar(PLAYERDB_GetDefaultSlotPlayer(0, 10)), 0);
}

} // namespace
