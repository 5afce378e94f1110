// The user records: the game's checks, the file with its CRC, packing and scramble, the
// records a derby beat, and when the records screen shows at all.
#include "btree.h"
#include "control.h"
#include "controller.h"
#include "derby.h"
#include "fe.h"
#include "fileio.h"
#include "gameblock.h"
#include "heldfile.h"
#include "gamestate.h"
#include "install.h"
#include "loadfile.h"
#include "matchsetup.h"
#include "mem.h"
#include "testutil.h"
#include "userrec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The CRC bit by bit, apart from the library's table.
uint16_t crcBitwise(const std::string &bytes) {
    // The start value is not zero, so no bytes at all give 0xFBC3; the empty string in the
    // scramble test checks that.
    uint16_t crc = 0xFBC3;
    for (unsigned char c : bytes) {
        crc ^= c;
        // Works from the low bit: the CRC moves right by one, and 0xA001 is folded in when the bit
        // that fell out was set. The casts bring the result back to 16 bits, since the shift is
        // done in int.
        for (int k = 0; k < 8; k++) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

// Runs the records on cleared settings and game state, with the user folder inside a temporary
// directory. These are all globals, so the settings are saved first and put back afterwards.
class UserRecords : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The heap lasts for the whole process and another suite may have made it already, so it
        // is made only when absent.
        if (!ramheapexists()) initram();
    }
    void SetUp() override {
        saved = FE_settings;
        FE_settings = {};
        std::memset(&GAME_block, 0, GAME_CLEARBYTES);
        // The folder named here is not created, so the first save has to make it along with the
        // file.
        std::snprintf(INSTALL_paths.path[INSTALL_USER], INSTALL_PATHSIZE, "%s", (dir / "user").c_str());
        USERREC_file = {};
        savefilefault.store(nullptr);
    }
    void TearDown() override {
        USERREC_ClearMode();
        FE_settings = saved;
        INSTALL_paths.path[INSTALL_USER][0] = 0;
        // Cleared after the test as well as before, so that an injected save failure cannot reach
        // a later suite.
        savefilefault.store(nullptr);
    }
    std::filesystem::path file() const { return dir / "user" / "userrec.bin"; }
    // A fair exhibition: Pro, nine innings, the keyboard alone on the visitors.
    void fairGame() {
        // Sets again what the cases change in run state, teams, sides and innings, so a loop can
        // call it before each change. Mode 1 goes with preset 2, the Pro options; a mismatch
        // between the two would void the game.
        USERREC_SetMode(1);
        FE_settings.setword(FE_OPTIONSWORD, CONTROL_presets[2]);
        FE_settings.byte(FE_INNINGS) = 4;
        // 2 puts a controller on neither side. Controller 0 then takes 1, the visitors, whose team
        // is 12; the season cases depend on that number.
        for (int c = 0; c < 8; c++) GAME_state[GAME_CONTROLLERSIDES + c] = 2;
        GAME_state[GAME_CONTROLLERSIDES + 0] = 1;
        GAME_state[GAME_HOMETEAM] = 3;
        GAME_state[GAME_HOMETEAM + 1] = 12;
        GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
        for (int s = 0; s < 2; s++)
            for (int k = 0; k < GAME_ROSTERSLOTS; k++) GAME_block.rosterIds[s][k] = int16_t(100 + k);
        CONTROLLER_SetMode(CONTROLLER_Record(0), 0);
        // Comes last because it looks for the user among the sides and controller modes set above.
        USERREC_FindUserController();
    }
    static int gameVoid() { return USERREC_Field(FE_USERRECGAMEVOID); }
    static int seasonVoid() { return USERREC_Field(FE_USERRECSEASONVOID); }
    qvtest::TempDir dir;
    FE_Settings saved{};
};

TEST_F(UserRecords, ScrambleAndCrcAgainstValuesWorkedOutApart) {
    const uint8_t plain[] = {0x00, 0x6D, 0xFF, 0x12, 0xA5};
    const uint8_t scrambled[] = {0xD6, 0x00, 0x29, 0xF7, 0x8C}; // x ^ 0x6D, nibbles swapped
    uint8_t b[sizeof plain];
    std::memcpy(b, plain, sizeof b);
    // Taking 0x12: xor with 0x6D gives 0x7F, and swapping the nibbles gives 0xF7. The way back
    // goes from 0xF7 through 0x7F to 0x12.
    USERREC_Scramble(b, sizeof b);
    EXPECT_EQ(std::vector<uint8_t>(b, b + sizeof b), std::vector<uint8_t>(scrambled, scrambled + sizeof b));
    USERREC_Unscramble(b, sizeof b);
    EXPECT_EQ(std::vector<uint8_t>(b, b + sizeof b), std::vector<uint8_t>(plain, plain + sizeof b));
    for (const std::string &s : {std::string("123456789"), std::string(300, '\x6D'), std::string()})
        EXPECT_EQ(USERREC_Crc16(s.data(), s.size()), crcBitwise(s)) << s.size();
}

// A load that finds no file makes a fresh record, stamps it and saves it, and still reports
// success. The stamp and the random value must then come back from the file and not be drawn
// again.
TEST_F(UserRecords, AMissingFileIsMadeAtOnceAndReadBackTheSame) {
    ASSERT_FALSE(std::filesystem::exists(file()));
    EXPECT_EQ(USERREC_Load(), USERREC_OK);
    ASSERT_TRUE(std::filesystem::exists(file())) << "made with the user folder";
    const USERREC_File made = USERREC_file;
    EXPECT_NE(made.made, 0u);
    std::snprintf(USERREC_file.game[3].holder, USERREC_NAMESIZE, "Casey");
    USERREC_file.game[3].value = 4;
    USERREC_file.game[3].set = 1;
    // The last season entry: length 3, record 7, second mode, which is (3 * 8 + 7) * 2 + 1 = 63.
    // It shows that the record is kept to its end.
    USERREC_file.season[63].value = 271;
    ASSERT_EQ(USERREC_Save(), USERREC_OK);
    // Wiped, so that whatever the checks find can only have come from the file.
    USERREC_file = {};
    ASSERT_EQ(USERREC_Load(), USERREC_OK);
    EXPECT_EQ(USERREC_file.version, USERREC_VERSION);
    EXPECT_EQ(USERREC_file.made, made.made);
    EXPECT_EQ(USERREC_file.random, made.random);
    EXPECT_STREQ(USERREC_file.game[3].holder, "Casey");
    EXPECT_EQ(USERREC_file.season[63].value, 271);
    // The file: the CRC of the rest as a word, then a byte-pair stream of the scrambled record.
    const std::string bytes = qvtest::readfile(file());
    ASSERT_GT(bytes.size(), 4u);
    // The CRC covers the packed stream as it lies in the file, not the plain record. It is stored
    // low byte first, with two zero bytes to fill the word.
    const uint16_t crc = crcBitwise(bytes.substr(4));
    EXPECT_EQ(bytes.substr(0, 4), std::string({char(crc), char(crc >> 8), 0, 0}));
    EXPECT_EQ(BTREE_GetUnpackedSize(bytes.data() + 4, int32_t(bytes.size() - 4)), 7160);
}

// A refused load must leave the record in memory as it was, so the result is checked together with
// a compare of the whole record.
TEST_F(UserRecords, DamagedFilesAreRefusedAndChangeNothing) {
    ASSERT_EQ(USERREC_Load(), USERREC_OK);
    const std::string good = qvtest::readfile(file());
    // A record of another version, packed and framed as the save does.
    USERREC_File other{};
    other.version = 287;
    // The order of the save: scramble, pack, then take the CRC over the packed bytes. With a
    // correct CRC in front, the version is the one thing left to refuse.
    USERREC_Scramble(&other, sizeof other);
    std::vector<uint8_t> packed(USERREC_PACKBUFFER);
    const int32_t n = BTREE_Pack(&other, int32_t(sizeof other), packed.data(), int32_t(packed.size()), 0);
    ASSERT_GT(n, 0);
    const std::string stream(packed.begin(), packed.begin() + n);
    const uint16_t c = crcBitwise(stream);
    const std::string oldVersion = std::string({char(c), char(c >> 8), 0, 0}) + stream;
    std::string flipped = good;
    // One bit in the middle of the file, well past the CRC word, so the length stays right and the
    // CRC has to catch it.
    flipped[flipped.size() / 2] ^= 0x01;
    struct Case {
        const char *what;
        std::string bytes;
        int result;
    } cases[] = {
        {"one changed byte", flipped, USERREC_BADCRC},
        {"empty", "", USERREC_BADSIZE},
        {"larger than any save", good + std::string(USERREC_MAXFILE, 'x'), USERREC_BADSIZE},
        {"only the CRC", good.substr(0, 4), USERREC_BADSIZE},
        {"another version", oldVersion, USERREC_BADSIZE},
    };
    // Differs from what the good file holds, so even a load that brought back the old contents
    // would show.
    USERREC_file.game[0].value = 99;
    const USERREC_File before = USERREC_file;
    for (const Case &k : cases) {
        qvtest::writefile(file(), k.bytes);
        // Keeps what the load prints about a refused file out of the test's own output.
        testing::internal::CaptureStdout();
        EXPECT_EQ(USERREC_Load(), k.result) << k.what;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::memcmp(&USERREC_file, &before, sizeof before), 0) << k.what;
    }
}

// A records file that is there but cannot be read is not taken for a missing one: it is
// reported, kept byte for byte, and no fresh record is written over it.
TEST_F(UserRecords, AFileThatCannotBeReadIsKeptAsItIs) {
    ASSERT_EQ(USERREC_Load(), USERREC_OK);
    std::snprintf(USERREC_file.game[2].holder, USERREC_NAMESIZE, "Kept");
    ASSERT_EQ(USERREC_Save(), USERREC_OK);
    const std::string good = qvtest::readfile(file());
    USERREC_File other{};
    other.season[5].value = 77;
    qvtest::HeldFile held(file());
    ASSERT_TRUE(held.held());
    USERREC_file = other;
    EXPECT_EQ(USERREC_Load(), USERREC_READFAILED);
    // Let go before the compare, because the test has to read the file itself.
    held.release();
    EXPECT_EQ(qvtest::readfile(file()), good);
    EXPECT_EQ(USERREC_file.season[5].value, 77) << "the record is left as it was";
    // Clears the path so that a pipe, and then a folder, can stand under the same name.
    std::filesystem::remove(file());
    for (const auto kind : {qvtest::NotAFile::Pipe, qvtest::NotAFile::Folder}) {
        SCOPED_TRACE(qvtest::NotAFile::name(kind));
        const qvtest::NotAFile thing(file(), kind);
        ASSERT_TRUE(thing.made());
        EXPECT_EQ(USERREC_Load(), USERREC_READFAILED);
        EXPECT_EQ(USERREC_file.season[5].value, 77);
        EXPECT_FALSE(thing.hung()) << "the load waited on the pipe";
        EXPECT_TRUE(thing.intact()) << "nothing was written in its place";
    }
}

TEST_F(UserRecords, NamesAreCutAtTheirFieldAndAFailingSaveSaysSo) {
    // Fills the name to its last byte and leaves no terminator. After a save and a load it must be
    // 39 letters and a closing null, so that it can be read as a string.
    std::memset(USERREC_file.derby[1].batter, 'B', USERREC_NAMESIZE);
    std::memset(USERREC_file.game[0].holder, 'H', USERREC_NAMESIZE);
    ASSERT_EQ(USERREC_Save(), USERREC_OK);
    ASSERT_EQ(USERREC_Load(), USERREC_OK);
    EXPECT_EQ(std::string(USERREC_file.derby[1].batter), std::string(39, 'B'));
    EXPECT_EQ(std::string(USERREC_file.game[0].holder), std::string(39, 'H'));
    const std::string before = qvtest::readfile(file());
    // Fails the save at its durable step and lets the earlier ones pass. The save must report it,
    // and the file already there must not have been touched by then.
    savefilefault.store([](const char *, int step) { return step == SAVEFILE_DURABLE ? 1 : 0; });
    USERREC_file.game[0].value = 12;
    EXPECT_EQ(USERREC_Save(), USERREC_WRITEFAILED);
    EXPECT_EQ(qvtest::readfile(file()), before) << "the old file stays whole";
}

// Each case makes one change to a fair game and gives the void marks expected, where 1 means the
// game does not count. The fair exhibition is void for the season records simply because it is not
// a season game.
TEST_F(UserRecords, WhatAGameNeedsToCount) {
    struct Case {
        const char *what;
        void (*change)();
        int gameVoid, seasonVoid;
    } cases[] = {
        {"fair exhibition", [] {}, 0, 1},
        {"records off", [] { USERREC_ClearMode(); }, 1, 1},
        {"demo", [] { GAME_state[GAME_DEMO] = 1; }, 1, 1},
        {"simulated", [] { GAME_state[GAME_HEADLESS] = 1; }, 1, 1},
        {"link game", [] { GAME_linkGame = 1; }, 1, 1},
        {"button code", [] { GAME_block.codeUsed = 1; }, 1, 1},
        {"seven innings", [] { FE_settings.byte(FE_INNINGS) = 3; }, 1, 1},
        {"two controllers", [] { GAME_state[GAME_CONTROLLERSIDES + 2] = 0; }, 1, 1},
        {"controller moved sides", [] { GAME_state[GAME_CONTROLLERSIDES + 0] = 0; }, 1, 1},
        {"options changed from Pro",
         [] { FE_settings.setword(FE_OPTIONSWORD, CONTROL_presets[2] ^ 0x10); }, 1, 1},
        {"a created player", [] { GAME_block.rosterIds[1][24] = 801; }, 1, 1},
        {"season game of the noted team",
         [] {
             FE_settings.byte(FE_GAMEMODE) = 1;
             // 12 is the visitors' team, the side the user plays on, so both kinds of record
             // count.
             USERREC_SetField(FE_USERRECSEASONTEAM, 12);
         },
         0, 0},
        {"season game of another team",
         [] {
             FE_settings.byte(FE_GAMEMODE) = 1;
             // Team 3 is in this game too, but as the home side and not the user's. The game
             // records still count, the season records do not.
             USERREC_SetField(FE_USERRECSEASONTEAM, 3);
         },
         0, 1},
        {"season game after the mode was set again",
         [] {
             FE_settings.byte(FE_GAMEMODE) = 1;
             USERREC_SetField(FE_USERRECSEASONTEAM, 12);
             // Setting the mode again costs the season its records even with the right team noted;
             // the single game is still good.
             USERREC_SetField(FE_USERRECSETMODE, 2);
         },
         0, 1},
        {"all-star game of a league", [] {
             // In a league an all-star game leaves the season records open, although this case
             // notes no season team.
             FE_settings.byte(FE_GAMEMODE) = 4;
             FE_settings.byte(FE_LEAGUEMODE) = 1;
         }, 0, 0},
    };
    for (const Case &c : cases) {
        std::memset(&GAME_block, 0, GAME_CLEARBYTES);
        FE_settings = {};
        fairGame();
        c.change();
        // Called with 1 as the game starts and with 0 while it goes on. The change is already in
        // place for both calls, so these cases do not tell which of the two found it; the last
        // part of the test separates them.
        USERREC_CheckGame(1);
        USERREC_CheckGame(0);
        EXPECT_EQ(gameVoid(), c.gameVoid) << c.what;
        EXPECT_EQ(seasonVoid(), c.seasonVoid) << c.what;
        EXPECT_EQ(USERREC_Field(FE_USERRECDERBYVOID), 1) << c.what;
    }
    // The preset that started the game is noted, and a change during the game voids it.
    std::memset(&GAME_block, 0, GAME_CLEARBYTES);
    fairGame();
    USERREC_CheckGame(1);
    EXPECT_EQ(USERREC_Field(FE_USERRECSTARTMODE), 1);
    // Preset 3 is a valid preset as well. The game is void because the options no longer match the
    // ones noted at the start.
    FE_settings.setword(FE_OPTIONSWORD, CONTROL_presets[3]);
    USERREC_CheckGame(0);
    EXPECT_EQ(gameVoid(), 1);
}

TEST_F(UserRecords, DerbyPassesListWhatEachBatterBeat) {
    fairGame();
    FE_settings.byte(FE_GAMEMODE) = 5;
    USERREC_CheckGame(1);
    EXPECT_EQ(USERREC_Field(FE_USERRECDERBYVOID), 0);
    EXPECT_EQ(gameVoid(), 1) << "a derby sets no game records";
    DERBY_state = {};
    ROSTER_derbyRecord.count = 3;
    ROSTER_derbyRecord.turnLength = 7;
    // Batter 0 sets all three records on an empty file. Batter 2 ties him with 5 home runs and a
    // streak of 2 and beats him only in length, 430 to 420. The order of the calls matters, since
    // collecting also writes the new values into the file's record.
    const uint16_t hrs[3] = {5, 0, 5}, longest[3] = {420, 0, 430}, streak[3] = {2, 0, 2};
    for (int b = 0; b < 3; b++) {
        DERBY_state.homeRuns[b] = hrs[b];
        DERBY_state.longest[b] = longest[b];
        DERBY_state.bestStreak[b] = streak[b];
    }
    USERREC_file = {};
    EXPECT_EQ(USERREC_CollectNewRecords(0), 3);
    EXPECT_STREQ(USERREC_newRecords.rows[1].texts[0], "Longest Home Run (feet):");
    EXPECT_STREQ(USERREC_newRecords.rows[1].value, "420");
    // Compares addresses and not text: the row points at the name field inside the record itself,
    // so a name entered through the row goes straight into it.
    EXPECT_EQ(USERREC_newRecords.rows[2].holder, USERREC_file.derby[2].holder);
    EXPECT_EQ(USERREC_file.derby[0].turnLength, 7);
    EXPECT_EQ(USERREC_CollectNewRecords(1), 0) << "no home run, no record";
    // Equal values keep the record: only the longer home run is new.
    EXPECT_EQ(USERREC_CollectNewRecords(2), 1);
    EXPECT_STREQ(USERREC_newRecords.rows[0].value, "430");
    EXPECT_EQ(USERREC_file.derby[1].value, 430);
}

TEST_F(UserRecords, BetterValuesAndSeasonLengths) {
    // A value of 0 is no result and does not beat anything, even where lower is better. A record
    // of 0 is an empty place, so 900 takes it although 900 is not lower.
    const int32_t cases[][4] = {
        // value, record, lower is better, beats
        {5, 4, 0, 1}, {4, 4, 0, 0}, {3, 4, 0, 0}, {0, 0, 0, 0},
        {350, 400, 1, 1}, {400, 400, 1, 0}, {0, 400, 1, 0}, {900, 0, 1, 1},
    };
    for (const auto &c : cases) EXPECT_EQ(USERREC_Beats(c[0], c[1], c[2]), c[3]) << c[0] << " " << c[1];
    // The index picks the group of season records; -1 marks a length that has none.
    const int lengths[][2] = {{15, 0}, {30, 1}, {60, 2}, {162, 3}, {0, -1}, {100, -1}, {255, -1}};
    for (auto [games, index] : lengths) EXPECT_EQ(USERREC_SeasonLengthIndex(games), index) << games;
}

TEST_F(UserRecords, NoScreenAfterAQuitGameAnAllStarSquadGameOrWithRecordsOff) {
    struct Case {
        const char *what;
        void (*change)();
    } cases[] = {
        {"quit game", [] { GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED; }},
        {"all-star squads", [] {
             // Squads 30 and 31 stand in for clubs here, and no user records are shown for them.
             GAME_state[GAME_HOMETEAM] = 31;
             GAME_state[GAME_HOMETEAM + 1] = 30;
         }},
        {"records off", [] { USERREC_ClearMode(); }},
    };
    for (const Case &c : cases) {
        fairGame();
        c.change();
        EXPECT_EQ(USERREC_UserRecordsScreen(26), 1) << c.what;
        // Loading makes a missing file, so its absence proves that the screen turned back before
        // the load.
        EXPECT_FALSE(std::filesystem::exists(file())) << c.what << ": the file was not even read";
    }
}

} // namespace
