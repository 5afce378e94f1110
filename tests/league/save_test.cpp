// Saved games, lineup files, replays and their directories: every kind round-trips byte for
// byte; a file with any checked field out of range, a wrong sum, kind or version is refused
// with the live league, settings, game block, suspended game and loaded replay untouched; a
// write cut off at any step (or a writer killed there) leaves the old file loadable.
#include "leaguefixture.h"

#include "fe.h"
#include "gameblock.h"
#include "heldfile.h"
#include "btree.h"
#include "loadfile.h"
#include "playstate.h"
#include "replay.h"
#include "save.h"
#include "season.h"
#include "snapshot.h"
#include "strategy.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Copies an object's raw bytes, padding included, so two results are equal only when the whole
// storage matches. It suits plain data such as the league, the settings and the game block; in a
// type that holds pointers it would compare addresses and not what they point at.
template <typename T> Bytes bytesof(const T &v) {
    const auto *p = reinterpret_cast<const uint8_t *>(&v);
    return Bytes(p, p + sizeof v);
}

Bytes readbytes(const std::filesystem::path &p) {
    const std::string s = qvtest::readfile(p);
    return Bytes(s.begin(), s.end());
}
void writebytes(const std::filesystem::path &p, const Bytes &b) {
    qvtest::writefile(p, std::string(b.begin(), b.end()));
}

// Overwrites sizeof v bytes at offset at, in the machine's own byte order. The template argument
// sets the width: put<int16_t> touches two bytes and leaves the next ones alone. memcpy allows an
// unaligned offset, but nothing checks the range, so at + sizeof v must not pass b.size().
template <typename T> void put(Bytes &b, size_t at, T v) { std::memcpy(&b[at], &v, sizeof v); }
// The image's byte sum; a suspended game's poses after it keep their own.
void fixsum(Bytes &b) {
    // The sum word is the last four bytes of the image, not of the file. A game file with poses
    // appended is longer than SAVE_GAMEFILEBYTES, so min picks the image's end; a lineup file of
    // 1844 bytes is shorter, so its own end counts and the word lies at 1840. With fewer than four
    // bytes the subtraction would wrap.
    const size_t end = std::min(b.size(), size_t(SAVE_GAMEFILEBYTES)) - 4;
    put<uint32_t>(b, end, SAVE_ByteSum(b.data(), end));
}

// One byte under the minimum, the closest value that must still give SAVE_DISKFULL.
uint64_t nospace(const char *) { return SAVE_MINFREEBYTES - 1; }
// One tebibyte whatever the path, so that results do not depend on how full the test machine's
// disk is.
uint64_t plenty(const char *) { return uint64_t(1) << 40; }

// Gives each test its own save and replay folders by writing their paths into the global
// INSTALL_paths, and starts it with no suspended game, no loaded replay, no fault hook and a
// zeroed game block. All of these are process-wide, so a value left over from one test would
// otherwise reach the next.
class Saves : public leaguetest::League {
  protected:
    // League::SetUp comes first because the paths below are built on dir. Only the user folder is
    // made by hand, so both paths must be in INSTALL_paths before SAVE_CreateFolders is called.
    void SetUp() override {
        League::SetUp();
        std::filesystem::create_directories(dir / "user");
        std::snprintf(INSTALL_paths.path[INSTALL_SAVE], INSTALL_PATHSIZE, "%s",
                      (dir / "user" / "save").c_str());
        std::snprintf(INSTALL_paths.path[INSTALL_REPLAY], INSTALL_PATHSIZE, "%s",
                      (dir / "user" / "replay").c_str());
        // Set again for each test because SlotsKindsAndMissingFiles leaves nospace installed and
        // the TearDown below does not put it back.
        SAVE_freeSpace = plenty;
        savefilefault.store(nullptr);
        build();
        SAVE_CreateFolders();
        SAVE_FreeSuspendedGame();
        SAVE_FreeLoadedReplay();
        std::memset(&GAME_block, 0, sizeof GAME_block);
    }
    // Google Test runs this after a failed ASSERT as well, so a test that stops early does not
    // hand its snapshot, replay or fault hook on to the next. REPLAY_Destroy is called here even
    // when the test made no replay or has destroyed it already.
    void TearDown() override {
        SAVE_FreeSuspendedGame();
        SAVE_FreeLoadedReplay();
        REPLAY_Destroy();
        savefilefault.store(nullptr);
        League::TearDown();
    }
    std::filesystem::path save(const std::string &name) { return dir / "user" / "save" / name; }

    // A league and a game that differ from a fresh one in places the checks look at.
    void livestate() {
        LEAGUE_db->card(3).rotationSize = 3;
        // -1 is a value the roster check lets through: files written from this state load again,
        // while 900 in a roster is refused further down.
        LEAGUE_db->roster(2).ids[24] = -1;
        std::snprintf(LEAGUE_GetManagerName(4), LEAGUE_NAMESIZE, "Skip Four");
        FE_settings.byte(FE_LEAGUEMODE) = 1;
        FE_settings.byte(FE_GAMEMODE) = 1;
        FE_settings.byte(FE_INNINGS) = 4;
        GAME_block.stateHandler = 7;
        GAME_playState = 7;
        GAME_block.pitcher = 11;
        GAME_block.battingTeam = 10;
        // Two different teams, so that swapped sides or a single restored side would show. The
        // score set below works the other way round: after loading any kind but a derby it must
        // read 0, not 3.
        GAME_state[GAME_HOMETEAM] = 5;
        GAME_state[GAME_HOMETEAM + 1] = 9;
        GAME_score[0] = 3;
    }
    // Takes a snapshot of the present game and hands it to the save module, which owns it from
    // then on; tests drop it with SAVE_FreeSuspendedGame and do not release the pointer
    // themselves. A failed ASSERT in here leaves only this helper, so the calling test would carry
    // on without a suspended game.
    void suspend() {
        uint8_t *s = REPLAY_SnapshotGame("etk");
        ASSERT_NE(s, nullptr);
        SAVE_SetSuspendedGame(s);
    }

    // Everything a failed load must leave as it was.
    struct Live {
        Bytes db, settings, block, suspended;
        // Compared by address: a failed load has to keep the very same replay buffer, not an equal
        // copy of it.
        const uint8_t *replay;
        bool operator==(const Live &) const = default;
    };
    // With no suspended game the last byte list stays empty, so a comparison notices a snapshot
    // that appeared or vanished as well as one whose bytes changed. Take it right before the call
    // under test, since any change to the league in between counts as a difference.
    Live live() {
        Live l{bytesof(*LEAGUE_db), bytesof(FE_settings), bytesof(GAME_block), {}, SAVE_GetLoadedReplay()};
        if (const uint8_t *s = SAVE_GetSuspendedGame())
            l.suspended.assign(s, s + REPLAY_SNAPSHOTBYTES);
        return l;
    }
};

// ---------------------------------------------------------------------------------------
// Saved games

TEST_F(Saves, EveryKindRoundTripsByteForByteWithAndWithoutASuspendedGame) {
    // Indexed by the kind's number, so the order must follow the kind constants, with the derby
    // last.
    static const char *const files[] = {"EXHI", "SEAS", "SERI", "PLAY", "HRDB"};
    for (int kind = 0; kind <= SAVE_DERBY; kind++)
        for (bool withgame : {false, true}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << (withgame ? " suspended" : ""));
            livestate();
            if (withgame) suspend();
            // Slots count from 0 and file names from 1, so slot 6 is the file numbered 07.
            ASSERT_EQ(SAVE_WriteGame(kind, 6, "Round trip"), SAVE_OK);
            const Live before = live(); // the settings are now in the league too
            const auto path = save(std::string(files[kind]) + "07.SAV");
            const Bytes file = readbytes(path);
            // The poses are appended only when a game is suspended; without one the file is
            // exactly the image.
            ASSERT_EQ(file.size(),
                      size_t(SAVE_GAMEFILEBYTES + (withgame ? SAVE_POSEEXTRABYTES : 0)));
            EXPECT_EQ(SAVE_IsSlotValid(kind, 6), 1);

            // Everything changed, then read back.
            LEAGUE_db->card(3).rotationSize = 1;
            // The settings travel inside the league's data, so a load must copy them back out to
            // FE_settings. The innings were 4 when saved, and this 0 shows whether that happened.
            FE_settings.byte(FE_INNINGS) = 0;
            std::memset(&GAME_block, 0, sizeof GAME_block);
            SAVE_FreeSuspendedGame();
            ASSERT_EQ(SAVE_ReadGame(kind, 6), SAVE_OK) << SAVE_LastRefusal();
            EXPECT_TRUE(bytesof(*LEAGUE_db) == before.db);
            EXPECT_TRUE(bytesof(FE_settings) == before.settings);
            EXPECT_EQ(SAVE_HasSuspendedGame(), withgame);
            if (withgame) {
                EXPECT_TRUE(live().suspended == before.suspended);
            }
            // A derby brings the live region back whole; the others only the two teams.
            if (kind == SAVE_DERBY) {
                EXPECT_TRUE(bytesof(GAME_block) == before.block);
            } else {
                EXPECT_EQ(GAME_state[GAME_HOMETEAM], 5);
                EXPECT_EQ(GAME_state[GAME_HOMETEAM + 1], 9);
                EXPECT_EQ(GAME_score[0], 0);
            }
            // A derby load has put the whole block back already. For the other kinds it is copied
            // back by hand, so that the second write starts from the same live state as the first
            // and any differing byte comes from the load.
            if (kind != SAVE_DERBY) std::memcpy(&GAME_block, before.block.data(), sizeof GAME_block);
            // Saved again from what was loaded: the same bytes.
            ASSERT_EQ(SAVE_WriteGame(kind, 6, "Round trip"), SAVE_OK);
            EXPECT_TRUE(readbytes(path) == file);
            // The next kind begins without a suspended game, and a snapshot left standing here
            // would add poses to its file and break the size check.
            SAVE_FreeSuspendedGame();
        }
}

TEST_F(Saves, SlotsKindsAndMissingFiles) {
    // 39 is the last of the 40 slots and gives the file numbered 40; the two calls after it step
    // just outside the range on either side.
    EXPECT_EQ(SAVE_WriteGame(SAVE_SEASON, 39, "last"), SAVE_OK);
    EXPECT_TRUE(std::filesystem::exists(save("SEAS40.SAV")));
    EXPECT_EQ(SAVE_WriteGame(SAVE_SEASON, 40, "x"), SAVE_BADSLOT);
    EXPECT_EQ(SAVE_WriteGame(SAVE_SEASON, -1, "x"), SAVE_BADSLOT);
    EXPECT_EQ(SAVE_ReadGame(SAVE_SEASON, 40), SAVE_BADSLOT);
    EXPECT_EQ(SAVE_WriteGame(5, 0, "x"), SAVE_BADKIND);
    EXPECT_EQ(SAVE_ReadGame(7, 0), SAVE_BADKIND);
    EXPECT_EQ(SAVE_ReadGame(SAVE_SEASON, 0), SAVE_MISSING);
    EXPECT_EQ(SAVE_ReadReplay(0), SAVE_MISSING);
    EXPECT_EQ(SAVE_IsSlotValid(SAVE_SEASON, 39), 1);
    EXPECT_EQ(SAVE_IsSlotValid(SAVE_SEASON, 0), 0);

    // Saved as a season, asked for as a series: another kind.
    std::filesystem::copy_file(save("SEAS40.SAV"), save("SERI01.SAV"));
    const Live before = live();
    // The file is whole and its sum is right, so only the kind stored inside it can give it away.
    // A kind mismatch counts as SAVE_BADFILE, not as SAVE_BADKIND, which is for a kind number that
    // does not exist.
    EXPECT_EQ(SAVE_ReadGame(SAVE_SERIES, 0), SAVE_BADFILE);
    EXPECT_TRUE(live() == before);

    // Low disk: nothing written.
    SAVE_freeSpace = nospace;
    EXPECT_EQ(SAVE_WriteGame(SAVE_SEASON, 2, "full"), SAVE_DISKFULL);
    EXPECT_EQ(SAVE_WriteLineup(2, 0, "full"), SAVE_DISKFULL);
    EXPECT_FALSE(std::filesystem::exists(save("SEAS03.SAV")));
}

// The files' paths, and the refusals that name them, read as this system writes paths.
TEST_F(Saves, PathsReadAsThisSystemWritesThem) {
    const std::string save = (dir / "user" / "save").string();
    const std::string replay = (dir / "user" / "replay").string();
    // The extra 32 bytes leave room for the separator and the file name after a folder path of
    // full length.
    char path[INSTALL_PATHSIZE + 32];
    const struct {
        std::function<int()> build;
        std::string want;
    } cases[] = {
        {[&] { return SAVE_SlotPath(SAVE_EXHIBITION, 4, path, sizeof path); }, save + "/EXHI05.SAV"},
        {[&] { return SAVE_SlotPath(SAVE_REPLAY, 0, path, sizeof path); }, replay + "/REPL01.SRP"},
        {[&] { return SAVE_DirectoryPath(SAVE_SEASON, path, sizeof path); }, save + "/SEASON.DIR"},
        {[&] { return SAVE_LineupSlotPath(39, path, sizeof path); }, save + "/LINE40.SAV"},
        {[&] { return SAVE_LineupDirectoryPath(path, sizeof path); }, save + "/LINEUP.DIR"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(c.build(), 1) << c.want;
        EXPECT_EQ(std::string(path), c.want);
    }
    // Five bytes cannot hold a game file, so the read must be refused and leave a message that
    // starts with the full path.
    qvtest::writefile(save + "/EXHI05.SAV", "short");
    EXPECT_EQ(SAVE_ReadGame(SAVE_EXHIBITION, 4), SAVE_BADFILE);
    // rfind with a start of 0 can match only at the very beginning, so a result of 0 means the
    // message has this prefix.
    EXPECT_EQ(std::string(SAVE_LastRefusal()).rfind(save + "/EXHI05.SAV: ", 0), 0u)
        << SAVE_LastRefusal();
}

// A pipe or a folder where a slot's file goes is not taken for a missing file: the read
// says the file cannot be read, names it, waits on nothing, and leaves it and everything
// live alone.
TEST_F(Saves, WhatIsNotAFileInASlotCannotBeReadAndIsKept) {
    ASSERT_EQ(SAVE_WriteGame(SAVE_SEASON, 7, "kept"), SAVE_OK);
    // Each row pairs a read with the matching validity query. A directory file has no such query,
    // so its row returns 0 to satisfy the shared check. The replay's row steps out of the save
    // folder with a relative path, because save() joins names onto that folder.
    const struct {
        const char *file;
        std::function<int()> read;
        std::function<int()> valid;
    } cases[] = {
        {"EXHI05.SAV", [] { return SAVE_ReadGame(SAVE_EXHIBITION, 4); },
         [] { return SAVE_IsSlotValid(SAVE_EXHIBITION, 4); }},
        {"SEAS03.SAV", [] { return SAVE_ReadGame(SAVE_SEASON, 2); },
         [] { return SAVE_IsSlotValid(SAVE_SEASON, 2); }},
        {"LINE01.SAV", [] { return SAVE_ReadLineup(0, 3); },
         [] { return SAVE_IsLineupSlotValid(0); }},
        {"SEASON.DIR", [] { return SAVE_LoadDirectory(SAVE_SEASON, nullptr); }, [] { return 0; }},
        {"../replay/REPL02.SRP", [] { return SAVE_ReadReplay(1); },
         [] { return SAVE_IsSlotValid(SAVE_REPLAY, 1); }},
    };
    for (const auto &c : cases)
        for (const auto kind : {qvtest::NotAFile::Pipe, qvtest::NotAFile::Folder}) {
            SCOPED_TRACE(std::string(c.file) + " is " + qvtest::NotAFile::name(kind));
            // Clears the name first: the save above has already written a real SEASON.DIR. For a
            // name that does not exist, remove just returns false.
            std::filesystem::remove(save(c.file));
            const qvtest::NotAFile thing(save(c.file), kind);
            ASSERT_TRUE(thing.made());
            const Live before = live();
            EXPECT_EQ(c.read(), SAVE_READFAILED);
            const std::string refusal = SAVE_LastRefusal();
            // filename() drops the relative folder part of the replay's row, since the message
            // holds the full path and not this spelling.
            EXPECT_NE(refusal.find(std::filesystem::path(c.file).filename().string()),
                      std::string::npos)
                << refusal;
            EXPECT_NE(refusal.find("cannot be read"), std::string::npos) << refusal;
            EXPECT_EQ(c.valid(), 0);
            EXPECT_TRUE(live() == before);
            EXPECT_FALSE(thing.hung()) << "the read waited on the pipe";
            EXPECT_TRUE(thing.intact());
        }
    // The other slots read as before.
    EXPECT_EQ(SAVE_ReadGame(SAVE_SEASON, 7), SAVE_OK);
    EXPECT_EQ(SAVE_ReadGame(SAVE_SEASON, 8), SAVE_MISSING);
}

TEST_F(Saves, DirectoriesHoldFortyNamesCutAtThirty) {
    char out[SAVE_DIRECTORYBYTES];
    EXPECT_EQ(SAVE_LoadDirectory(SAVE_EXHIBITION, out), SAVE_OK) << "no file yet: empty";
    EXPECT_EQ(out[0], 0);
    ASSERT_EQ(SAVE_WriteGame(SAVE_EXHIBITION, 3, "A name far longer than thirty characters"), SAVE_OK);
    ASSERT_EQ(SAVE_NameSlot(SAVE_EXHIBITION, 5, "five"), SAVE_OK);
    const Bytes file = readbytes(save("EXHIB.DIR"));
    // 40 names of 31 bytes each, 30 characters and a terminator: 40 * 31 = 1240. The name of slot
    // n therefore starts at n * 31, which is 93 for slot 3 and 155 for slot 5.
    ASSERT_EQ(file.size(), 1240u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&file[3 * 31])), "A name far longer than thirty ");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&file[5 * 31])), "five");

    // Loading another kind first does not lose these names when one is added later.
    EXPECT_EQ(SAVE_LoadDirectory(SAVE_SEASON, out), SAVE_OK);
    ASSERT_EQ(SAVE_NameSlot(SAVE_EXHIBITION, 6, "six"), SAVE_OK);
    ASSERT_EQ(SAVE_LoadDirectory(SAVE_EXHIBITION, out), SAVE_OK);
    EXPECT_STREQ(out + 5 * 31, "five");
    EXPECT_STREQ(out + 6 * 31, "six");
    EXPECT_STREQ(out + 3 * 31, "A name far longer than thirty ");

    // A name without its terminator is cut when loaded.
    Bytes bad = file;
    // Fills all 31 bytes of slot 0, terminator included. Without the cut the string would run on
    // into slot 1 and come out longer than the 30 characters expected below.
    std::memset(&bad[0], 'x', 31);
    writebytes(save("EXHIB.DIR"), bad);
    ASSERT_EQ(SAVE_LoadDirectory(SAVE_EXHIBITION, out), SAVE_OK);
    EXPECT_EQ(std::string(out), std::string(30, 'x'));
    // A directory of another size.
    bad.pop_back();
    writebytes(save("EXHIB.DIR"), bad);
    // One byte short, 1239 in place of 1240, and the whole directory is refused.
    EXPECT_EQ(SAVE_LoadDirectory(SAVE_EXHIBITION, out), SAVE_READFAILED);
    // The buffer still held "five" from the load before, so this checks that a failed load hands
    // back empty names and not stale ones.
    EXPECT_EQ(out[5 * 31], 0);

    // Deleting: the name goes, the file becomes one zero byte and the slot invalid.
    ASSERT_EQ(SAVE_WriteGame(SAVE_PLAYOFFS, 8, "gone soon"), SAVE_OK);
    EXPECT_EQ(SAVE_DeleteSlot(SAVE_PLAYOFFS, 8), SAVE_OK);
    EXPECT_TRUE(readbytes(save("PLAY09.SAV")) == Bytes{0});
    EXPECT_EQ(SAVE_IsSlotValid(SAVE_PLAYOFFS, 8), 0);
    ASSERT_EQ(SAVE_LoadDirectory(SAVE_PLAYOFFS, out), SAVE_OK);
    EXPECT_EQ(out[8 * 31], 0);
    // A deleted slot leaves a one-byte file behind, so reading it gives SAVE_BADFILE and not
    // SAVE_MISSING.
    EXPECT_EQ(SAVE_ReadGame(SAVE_PLAYOFFS, 8), SAVE_BADFILE);
}

TEST_F(Saves, VersionsBefore260) {
    livestate();
    suspend();
    ASSERT_EQ(SAVE_WriteGame(SAVE_EXHIBITION, 0, "e"), SAVE_OK);
    ASSERT_EQ(SAVE_WriteGame(SAVE_SEASON, 0, "s"), SAVE_OK);
    SAVE_FreeSuspendedGame();
    for (const char *name : {"EXHI01.SAV", "SEAS01.SAV"}) {
        Bytes b = readbytes(save(name));
        // The version is the four-byte word at offset 16, in saved games and lineup files alike.
        // The sum has to be made right after the change, or the file would be refused for its sum
        // before the version could decide.
        put<uint32_t>(b, 16, 259);
        fixsum(b);
        writebytes(save(name), b);
    }
    // A suspended game has to stand before the season is loaded, or its absence afterwards would
    // prove nothing about the load.
    suspend();
    const Live before = live();
    // The same old version is refused for an exhibition but accepted for a season, which then
    // loads without its suspended game although the file still has the snapshot's bytes.
    EXPECT_EQ(SAVE_ReadGame(SAVE_EXHIBITION, 0), SAVE_BADVERSION);
    EXPECT_TRUE(live() == before) << "a refused file changes nothing";
    EXPECT_EQ(SAVE_ReadGame(SAVE_SEASON, 0), SAVE_OK);
    EXPECT_FALSE(SAVE_HasSuspendedGame()) << "a version-259 season carries no suspended game";

    Bytes b = readbytes(save("SEAS01.SAV"));
    // One past 260: a newer version is refused even for a season.
    put<uint32_t>(b, 16, 261);
    fixsum(b);
    writebytes(save("SEAS01.SAV"), b);
    EXPECT_EQ(SAVE_ReadGame(SAVE_SEASON, 0), SAVE_BADVERSION);
}

// One checked field of a saved game set out of range (the sum made right again, so that
// the field's own check is what refuses it).
TEST_F(Saves, AFieldOutOfRangeIsRefusedAndNothingLiveChanges) {
    livestate();
    suspend();
    ASSERT_EQ(SAVE_WriteGame(SAVE_SEASON, 1, "with game"), SAVE_OK);
    // Dropped so that the derby is written without a suspended game. The area of the season's file
    // holds the snapshot, that of the derby's file the live region.
    SAVE_FreeSuspendedGame();
    ASSERT_EQ(SAVE_WriteGame(SAVE_DERBY, 1, "derby"), SAVE_OK);
    const Bytes season = readbytes(save("SEAS02.SAV"));
    const Bytes derby = readbytes(save("HRDB02.SAV"));

    constexpr size_t db = offsetof(SAVE_GameFile, database);
    constexpr size_t area = offsetof(SAVE_GameFile, area);
    constexpr size_t rec = db + size_t(LEAGUE_Offset(LEAGUE_SEASON));
    // Game block fields sit at the same offset in both files, so one constant serves the snapshot
    // cases and the derby cases.
    constexpr size_t block = area + REPLAY_SNAPBLOCK;
    struct Case {
        const char *what;
        bool isderby;
        size_t at;
        // A negative size means a fill: -32 sets 32 bytes to the value, which leaves a name field
        // with no terminator anywhere in it.
        int size; // 1, 2 or 4 bytes
        int64_t value;
        // Text that the refusal must contain, so that a file turned down by some other check does
        // not pass for this case.
        const char *field;
    };
    // Several values sit just past a limit, such as GAME_STATES or MANAGE_SPOTREACH + 1 and its
    // negative counterpart. The schedule word packs several numbers: 40 | (3 << 7) is 424, with
    // the bad team 40 in the low seven bits and 3 in the bits above. A new row needs an offset, a
    // width that matches the field and a piece of the message it should cause.
    const Case cases[] = {
        {"roster id", false, db + size_t(LEAGUE_Offset(LEAGUE_ROSTERS, 7)) + 22 + 2 * 4, 2, 900, "roster team 7"},
        {"roster id of an absent created player", false, db + size_t(LEAGUE_Offset(LEAGUE_ROSTERS, 35)) + 22, 2, 830, "roster team 35 slot 0"},
        {"card fielder id", false, db + size_t(LEAGUE_Offset(LEAGUE_CARDS, 2)) + 4, 2, -2, "lineup card of team 2"},
        {"card order", false, db + size_t(LEAGUE_Offset(LEAGUE_CARDS, 3)) + 20 + 2, 2, 10, "batting order"},
        {"rotation size", false, db + size_t(LEAGUE_Offset(LEAGUE_CARDS, 4)) + 48, 2, 5, "rotation size"},
        {"next starter", false, db + size_t(LEAGUE_Offset(LEAGUE_DEFAULTCARDS, 4)) + 50, 2, 4, "default card"},
        {"created id", false, db + size_t(LEAGUE_Offset(LEAGUE_CREATEDIDS, 2)), 4, 5, "created player 2"},
        {"created name end", false, db + size_t(LEAGUE_Offset(LEAGUE_CREATEDNAMES, 1)), -32, 'a', "created player 1 name"},
        {"manager name end", false, db + size_t(LEAGUE_ManagerNameOffset(20)), -32, 'b', "manager name of team 20"},
        {"season days", false, rec + offsetof(SEASON_Record, dayCount), 1, 211, "season day word"},
        {"season slot", false, rec + offsetof(SEASON_Record, flags), 4, 15, "season slot"},
        {"season user team", false, rec + offsetof(SEASON_Record, userTeams) + 3, 1, 40, "season user team 3"},
        {"season schedule team", false, rec, 4, 40 | (3 << 7), "season day 0 slot 0"},
        {"bracket position", false, rec + offsetof(SEASON_Record, bracket) + offsetof(SEASON_Bracket, position), 4, 29, "season bracket"},
        {"league mode", false, db + size_t(LEAGUE_Offset(LEAGUE_SETTINGS)) + FE_LEAGUEMODE, 1, 4, "league mode"},
        {"game mode", false, db + size_t(LEAGUE_Offset(LEAGUE_SETTINGS)) + FE_GAMEMODE, 1, 6, "game mode"},
        {"snapshot marker", false, offsetof(SAVE_GameFile, marker), 4, 1, "marker"},
        {"snapshot magic", false, area, 4, 0, "snapshot"},
        {"snapshot layout", false, area + REPLAY_SNAPLAYOUT, 4, 1, "snapshot"},
        {"snapshot play state", false, block, 4, GAME_STATES, "play state"},
        {"snapshot actor reference", false, block + offsetof(GAME_Block, batter), 4, 20, "actor reference"},
        {"snapshot controller actor", false, block + offsetof(GAME_Block, controllers), 4, -2, "controller 0"},
        {"snapshot event log", false, block + offsetof(GAME_Block, eventLog) + offsetof(GAME_EventLog, length), 2, 4097, "event log"},
        {"snapshot warm-up place", false, block + offsetof(GAME_Block, bullpen) + 3, 1, GAME_ROSTERSLOTS, "side 1 warm-up place 1"},
        {"snapshot custom spot", false, block + offsetof(GAME_Block, customOutfield) + 4, 4, MANAGE_SPOTREACH + 1, "alignment spot"},
        {"snapshot fielder spot", false, block + offsetof(GAME_Block, fielderSpots) + 52, 4, -MANAGE_SPOTREACH - 1, "alignment spot"},
        {"derby play state", true, block, 4, -1, "live region"},
        {"derby stadium", true, block + offsetof(GAME_Block, stadium), 1, 40, "stadium"},
        {"derby team", true, block + offsetof(GAME_Block, state) + 1, 1, 36, "team of side 1"},
    };
    // The live side needs a suspended game of its own while the bad files are read, or a load that
    // dropped it before refusing the file would go unnoticed.
    livestate();
    suspend();
    for (const Case &c : cases) {
        // A fresh copy for each case, so that exactly one field is wrong. The spoilt bytes go to
        // slot 2, and the two good files in slot 1 stay as they are for the last checks.
        Bytes b = c.isderby ? derby : season;
        if (c.size == 1) b[c.at] = uint8_t(c.value);
        if (c.size == 2) put<int16_t>(b, c.at, int16_t(c.value));
        if (c.size == 4) put<int32_t>(b, c.at, int32_t(c.value));
        if (c.size < 0) std::memset(&b[c.at], int(c.value), size_t(-c.size));
        fixsum(b);
        const char *name = c.isderby ? "HRDB03.SAV" : "SEAS03.SAV";
        writebytes(save(name), b);
        const Live before = live();
        EXPECT_EQ(SAVE_ReadGame(c.isderby ? SAVE_DERBY : SAVE_SEASON, 2), SAVE_BADFILE) << c.what;
        EXPECT_TRUE(live() == before) << c.what;
        EXPECT_NE(std::string(SAVE_LastRefusal()).find(name), std::string::npos) << c.what;
        EXPECT_NE(std::string(SAVE_LastRefusal()).find(c.field), std::string::npos)
            << c.what << ": " << SAVE_LastRefusal();
    }
    // One byte changed anywhere, the sum left alone.
    for (size_t at : {size_t(0), size_t(30), size_t(300000), size_t(500000), season.size() - 1}) {
        Bytes b = season;
        // Flipping a bit changes the byte whatever it held, which storing a constant would not
        // guarantee.
        b[at] ^= 0x20;
        writebytes(save("SEAS03.SAV"), b);
        const Live before = live();
        EXPECT_EQ(SAVE_ReadGame(SAVE_SEASON, 2), SAVE_BADFILE) << at;
        EXPECT_TRUE(live() == before) << at;
    }
    // A short file.
    writebytes(save("SEAS03.SAV"), Bytes(season.begin(), season.end() - 1));
    EXPECT_EQ(SAVE_ReadGame(SAVE_SEASON, 2), SAVE_BADFILE);
    // And the untouched files still load.
    EXPECT_EQ(SAVE_ReadGame(SAVE_SEASON, 1), SAVE_OK) << SAVE_LastRefusal();
    EXPECT_EQ(SAVE_ReadGame(SAVE_DERBY, 1), SAVE_OK) << SAVE_LastRefusal();
}

TEST_F(Saves, RunningOutOfMemoryKeepsTheSuspendedGame) {
    livestate();
    ASSERT_EQ(SAVE_WriteGame(SAVE_SEASON, 0, "there"), SAVE_OK);
    suspend();
    const Live before = live();
    std::vector<void *> held; // the heap filled until an image no longer fits
    while (void *p = reservememadr("fill", 500000, defaultheapflags)) held.push_back(p);
    // The write must give up before it touches the disk; the last check of this test looks for the
    // file it would have made.
    EXPECT_EQ(SAVE_WriteGame(SAVE_SEASON, 1, "no room"), SAVE_NOMEMORY);
    EXPECT_EQ(SAVE_ReadGame(SAVE_SEASON, 0), SAVE_NOMEMORY);
    EXPECT_TRUE(live() == before) << "the suspended game is kept";
    // Given back before the test ends, since later tests in the same process take memory from the
    // same heap.
    for (void *p : held) releasememadr(p);
    EXPECT_FALSE(std::filesystem::exists(save("SEAS02.SAV")));
}

// ---------------------------------------------------------------------------------------
// Atomic writes

int failat = 0;
// A plain function that captures nothing, because the hook is a function pointer; the step to fail
// at comes through failat. A result other than 0 makes the writer fail at that step, and 0 lets it
// go on.
int failstep(const char *, int step) { return step == failat; }
// SIGKILL cannot be caught, so the writer gets no chance to tidy up and its temporary file stays
// behind, as in a real crash. Meant for a forked child only: in the test process itself it would
// end the whole run.
int killat(const char *, int step) {
    if (step == failat) raise(SIGKILL);
    return 0;
}

TEST_F(Saves, AWriteCutOffAtAnyStepLeavesTheOldFile) {
    livestate();
    ASSERT_EQ(SAVE_WriteGame(SAVE_SEASON, 4, "old"), SAVE_OK);
    ASSERT_EQ(SAVE_WriteLineup(4, 0, "old"), SAVE_OK);
    const Bytes oldgame = readbytes(save("SEAS05.SAV"));
    const Bytes oldlineup = readbytes(save("LINE05.SAV"));
    const Bytes olddir = readbytes(save("SEASON.DIR"));
    // The live league must differ from what was saved, or a write that did go through would leave
    // the same bytes and the comparisons below could not tell.
    LEAGUE_db->card(3).rotationSize = 2;
    LEAGUE_db->card(0).order[0] = 5;

    for (int step : {SAVEFILE_OPENED, SAVEFILE_WRITTEN, SAVEFILE_DURABLE}) {
        SCOPED_TRACE(step);
        failat = step;
        savefilefault.store(failstep);
        EXPECT_EQ(SAVE_WriteGame(SAVE_SEASON, 4, "new"), SAVE_WRITEFAILED);
        EXPECT_EQ(SAVE_WriteLineup(4, 0, "new"), SAVE_WRITEFAILED);
        EXPECT_EQ(SAVE_DeleteSlot(SAVE_SEASON, 4), SAVE_WRITEFAILED);
        // Taken off before the fork, so the child starts clean and installs its own hook; what it
        // stores is invisible to the parent.
        savefilefault.store(nullptr);
        EXPECT_TRUE(readbytes(save("SEAS05.SAV")) == oldgame);
        EXPECT_TRUE(readbytes(save("LINE05.SAV")) == oldlineup);
        EXPECT_TRUE(readbytes(save("SEASON.DIR")) == olddir);

        // A writer process killed at the step.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            savefilefault.store(killat);
            SAVE_WriteGame(SAVE_SEASON, 4, "new");
            // Reached only if the step did not come up, and then the signal check below fails.
            // _exit skips exit handlers and destructors, so the child cannot flush the parent's
            // test output twice or remove the folders the parent still uses.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_TRUE(readbytes(save("SEAS05.SAV")) == oldgame);
        // The old file must load as well as match byte for byte.
        EXPECT_EQ(SAVE_ReadGame(SAVE_SEASON, 4), SAVE_OK) << SAVE_LastRefusal();
        // The load just brought back the saved 3, so the change is made again for the next step to
        // have something new to write.
        LEAGUE_db->card(3).rotationSize = 2;
    }
    // Lists the names in the save folder whose last extension is .tmp. Directory order is
    // unspecified, so comparing the list with a fixed one works only while a single name is
    // expected, as at the end of this test.
    auto temporaries = [&] {
        std::vector<std::string> found;
        for (const auto &e : std::filesystem::directory_iterator(dir / "user" / "save"))
            if (e.path().extension() == ".tmp") found.push_back(e.path().filename().string());
        return found;
    };
    ASSERT_FALSE(temporaries().empty()) << "the killed writers left their temporary files";
    // Without a fault the new file replaces the old one whole, and the killed writers'
    // temporary files are cleared; a file that only looks like one is left alone.
    qvtest::writefile(save("NOTES.tmp"), "kept");
    ASSERT_EQ(SAVE_WriteGame(SAVE_SEASON, 4, "new"), SAVE_OK);
    EXPECT_FALSE(readbytes(save("SEAS05.SAV")) == oldgame);
    EXPECT_EQ(temporaries(), std::vector<std::string>{"NOTES.tmp"});
}

// At start-up the program clears the temporary files of writers killed mid-save from every
// folder it writes to (the screenshots' beside the data folder among them), whatever it goes
// on to do.
TEST_F(Saves, StartUpClearsTheTemporariesOfKilledWriters) {
    const std::string folders[] = {"user/save", "user/replay", "user", "data", "shots"};
    // SetUp does not set these two paths, so their former values are kept here and put back at the
    // end.
    char saveduser[INSTALL_PATHSIZE], saveddata[INSTALL_PATHSIZE];
    std::memcpy(saveduser, INSTALL_paths.path[INSTALL_USER], sizeof saveduser);
    std::memcpy(saveddata, INSTALL_paths.path[INSTALL_DATA], sizeof saveddata);
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_directories(dir / "shots");
    std::snprintf(INSTALL_paths.path[INSTALL_USER], INSTALL_PATHSIZE, "%s", (dir / "user").c_str());
    std::snprintf(INSTALL_paths.path[INSTALL_DATA], INSTALL_PATHSIZE, "%s", (dir / "data").c_str());
    for (const std::string &f : folders) {
        // A killed writer's file carries the target's full name, a number and .tmp. NOTES.tmp has
        // no number and must survive, so the extension alone is not enough to delete a file.
        qvtest::writefile(dir / f / "SEAS05.SAV.3.tmp", "cut off");
        qvtest::writefile(dir / f / "OPTIONS.DAT.17.tmp", "cut off");
        qvtest::writefile(dir / f / "NOTES.tmp", "kept");
    }
    // Two leftovers in each of five folders. The exact count also shows that nothing was counted
    // twice, although user contains two of the others.
    EXPECT_EQ(SAVE_ClearTemporaries(), 10);
    for (const std::string &f : folders) {
        EXPECT_FALSE(std::filesystem::exists(dir / f / "SEAS05.SAV.3.tmp")) << f;
        EXPECT_FALSE(std::filesystem::exists(dir / f / "OPTIONS.DAT.17.tmp")) << f;
        EXPECT_TRUE(std::filesystem::exists(dir / f / "NOTES.tmp")) << f;
    }
    // The checks above are EXPECTs, which do not end the test, so this restore is reached even
    // when one fails. An ASSERT added before it would leave the changed paths to later tests.
    std::memcpy(INSTALL_paths.path[INSTALL_USER], saveduser, sizeof saveduser);
    std::memcpy(INSTALL_paths.path[INSTALL_DATA], saveddata, sizeof saveddata);
}

// ---------------------------------------------------------------------------------------
// Lineup files

TEST_F(Saves, LineupFilesStoreAllCardsThenOneTeamsCard) {
    LEAGUE_db->card(7).order[0] = 8;
    ASSERT_EQ(SAVE_WriteLineup(0, 7, "mine"), SAVE_OK);
    Bytes file = readbytes(save("LINE01.SAV"));
    // 20 bytes of header, 35 cards of 52 bytes and a four-byte sum: 20 + 1820 + 4 = 1844. The
    // offsets in the refusal cases below rest on this layout.
    ASSERT_EQ(file.size(), 1844u);
    SAVE_LineupFile f;
    std::memcpy(&f, file.data(), sizeof f);
    EXPECT_STREQ(f.signature, "QVRNPC LINEUP");
    EXPECT_EQ(f.version, 770u);
    for (int t = 0; t < LEAGUE_CARDTEAMS; t++)
        EXPECT_TRUE(bytesof(f.cards[t]) == bytesof(LEAGUE_db->card(t))) << "absent file: all 35, team " << t;
    EXPECT_EQ(SAVE_IsLineupSlotValid(0), 1);

    // Into the existing file only the one team's card changes.
    LEAGUE_db->card(7).order[0] = 2;
    // Changed together with team 7's card, but the write below names team 7 only, so this 3 must
    // not reach the file.
    LEAGUE_db->card(8).order[0] = 3;
    ASSERT_EQ(SAVE_WriteLineup(0, 7, "mine"), SAVE_OK);
    std::memcpy(&f, readbytes(save("LINE01.SAV")).data(), sizeof f);
    EXPECT_EQ(f.cards[7].order[0], 2);
    EXPECT_NE(f.cards[8].order[0], 3);

    // Read back: the team's card, with the rotation in the team's present order.
    LEAGUE_LineupCard &c = LEAGUE_db->card(7);
    const LEAGUE_LineupCard saved = f.cards[7];
    c.order[0] = 6;
    // Turns the order a, b, c, d into c, d, a, b. The file holds the same four in the old order,
    // so after the load the swapped order must stand while the batting order comes from the file.
    std::swap(c.rotation[0], c.rotation[2]);
    std::swap(c.rotation[1], c.rotation[3]);
    const LEAGUE_LineupCard present = c;
    // In the live league team 8's card still has the 3 that is not in the file, so a load that
    // copied more than the asked card would change these bytes.
    const Bytes others = bytesof(LEAGUE_db->card(8));
    ASSERT_EQ(SAVE_ReadLineup(0, 7), SAVE_OK) << SAVE_LastRefusal();
    EXPECT_EQ(c.order[0], saved.order[0]);
    for (int i = 0; i < 4; i++) EXPECT_EQ(c.rotation[i], present.rotation[i]) << i;
    EXPECT_TRUE(bytesof(LEAGUE_db->card(8)) == others);

    char out[SAVE_DIRECTORYBYTES];
    ASSERT_EQ(SAVE_LoadLineupDirectory(out), SAVE_OK);
    EXPECT_STREQ(out, "mine");

    // Refusals: a card id, a version, a sum, a size; the card stays as it is.
    struct Case {
        const char *what;
        size_t at;
        int16_t value;
        int expect;
        bool fix;
    };
    // An offset is 20 + 52 * team + the place in the card: the fielder id of team 7 is at 20 + 364
    // + 6 = 390. Two rows spoil the cards of teams 12 and 34 although team 7 is asked for, so the
    // whole file has to be checked and not just the wanted card. The sum row leaves the sum wrong
    // on purpose.
    const Case cases[] = {
        {"fielder id", 20 + 52 * 7 + 2 * 3, 1000, SAVE_BADFILE, true},
        {"order", 20 + 52 * 12 + 20, -1, SAVE_BADFILE, true},
        {"rotation size", 20 + 52 * 34 + 48, 9, SAVE_BADFILE, true},
        {"version", 16, 771, SAVE_BADVERSION, true},
        {"sum", 100, 77, SAVE_BADFILE, false},
    };
    for (const Case &k : cases) {
        Bytes b = file;
        put<int16_t>(b, k.at, k.value);
        if (k.fix) fixsum(b);
        writebytes(save("LINE02.SAV"), b);
        const Bytes db = bytesof(*LEAGUE_db);
        EXPECT_EQ(SAVE_ReadLineup(1, 7), k.expect) << k.what;
        // A write into an existing file keeps the other teams' cards, so it has to read that file
        // first and must fail with the same code as a load.
        EXPECT_EQ(SAVE_WriteLineup(1, 7, "over a bad file"), k.expect) << k.what;
        EXPECT_TRUE(bytesof(*LEAGUE_db) == db) << k.what;
    }
    writebytes(save("LINE02.SAV"), Bytes(10, 0));
    EXPECT_EQ(SAVE_ReadLineup(1, 7), SAVE_BADFILE);
    EXPECT_EQ(SAVE_ReadLineup(2, 7), SAVE_MISSING);
    EXPECT_EQ(SAVE_ReadLineup(40, 7), SAVE_BADSLOT);
    // Deleting clears both the file's validity and its name in the lineup directory, which the
    // checks below look at in turn.
    EXPECT_EQ(SAVE_DeleteLineupSlot(0), SAVE_OK);
    EXPECT_EQ(SAVE_IsLineupSlotValid(0), 0);
    ASSERT_EQ(SAVE_LoadLineupDirectory(out), SAVE_OK);
    EXPECT_EQ(out[0], 0);
}

// A slot's lineup file that is there but cannot be read is not taken for a missing one: the
// save is refused, naming the file as this system writes paths, and the file and the slot's
// name are left as they were (no 35 fresh cards written over the other teams' cards).
TEST_F(Saves, ALineupFileThatCannotBeReadIsNotWrittenOver) {
    ASSERT_EQ(SAVE_WriteLineup(2, 7, "kept"), SAVE_OK);
    const Bytes before = readbytes(save("LINE03.SAV"));
    // A change in another team's card, so that a write of all the live cards over the file would
    // show in its bytes.
    LEAGUE_db->card(8).order[0] = 3;
    {
        // The file is unreadable only inside this block; the comparison after it needs the hold
        // gone to read the file itself.
        const qvtest::HeldFile held(save("LINE03.SAV"));
        ASSERT_TRUE(held.held());
        // The read is what fails, yet the caller asked for a save and gets SAVE_WRITEFAILED; the
        // refusal text tells why.
        EXPECT_EQ(SAVE_WriteLineup(2, 7, "over"), SAVE_WRITEFAILED);
    }
    EXPECT_TRUE(readbytes(save("LINE03.SAV")) == before);
    const std::string refusal = SAVE_LastRefusal();
    EXPECT_NE(refusal.find(save("LINE03.SAV").string() + ": it cannot be read"), std::string::npos)
        << refusal;
    char out[SAVE_DIRECTORYBYTES];
    ASSERT_EQ(SAVE_LoadLineupDirectory(out), SAVE_OK);
    EXPECT_STREQ(out + 2 * SAVE_NAMEBYTES, "kept");
}

// Past the file-size limit (its signal ignored, as the program has it) a write falls short.
// The limit lies inside a write's chunk: the write stops there before the system says why.
template <typename Fn> auto underfilelimit(Fn fn) {
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default this signal ends the process. Ignored, it lets the write fail with EFBIG instead,
    // which the save can report.
    auto *oldhandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. A process may raise its soft limit again up to the hard one
    // without special rights, which the restore below depends on.
    small.rlim_cur = 100000;
    setrlimit(RLIMIT_FSIZE, &small);
    const auto result = fn();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldhandler);
    return result;
}

// A failed save or load keeps, for the player's box, the file it concerns and what went wrong
// with it: the system's reason for a write, the check that refused a file read.
TEST_F(Saves, AFailureNamesItsFileAndWhatWentWrong) {
    livestate();
    ASSERT_EQ(SAVE_WriteGame(SAVE_SEASON, 4, "old"), SAVE_OK);
    EXPECT_EQ(SAVE_LastFailure().why, SAVE_WHYNONE);
    const Bytes old = readbytes(save("SEAS05.SAV"));
    EXPECT_EQ(underfilelimit([] { return SAVE_WriteGame(SAVE_SEASON, 4, "new"); }),
              SAVE_WRITEFAILED);
    EXPECT_EQ(SAVE_LastFailure().why, SAVE_WHYWRITE);
    EXPECT_EQ(SAVE_LastFailure().error, EFBIG);
    // The failure names the slot's own file, the one a player would know, and not the temporary
    // one being written.
    EXPECT_EQ(std::string(SAVE_LastFailure().file), save("SEAS05.SAV").string());
    EXPECT_TRUE(readbytes(save("SEAS05.SAV")) == old);

    // Each row breaks one thing only. The flipped bytes keep the size and leave the sum stale, the
    // cut changes the size, and the unknown version gets a right sum so that the version itself is
    // what is refused.
    const struct {
        const char *what;
        std::function<void(Bytes &)> spoil;
        int rc, why;
    } cases[] = {
        {"64 bytes flipped in the middle",
         [](Bytes &b) {
             for (size_t i = b.size() / 2; i < b.size() / 2 + 64; i++) b[i] ^= 0xff;
         },
         SAVE_BADFILE, SAVE_WHYDAMAGED},
        {"cut to half", [](Bytes &b) { b.resize(b.size() / 2); }, SAVE_BADFILE, SAVE_WHYSIZE},
        {"of an unknown version",
         [](Bytes &b) {
             put<uint32_t>(b, 16, 999);
             fixsum(b);
         },
         SAVE_BADVERSION, SAVE_WHYVERSION},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes spoilt = old;
        c.spoil(spoilt);
        writebytes(save("SEAS06.SAV"), spoilt);
        EXPECT_EQ(SAVE_ReadGame(SAVE_SEASON, 5), c.rc);
        EXPECT_EQ(SAVE_LastFailure().why, c.why);
        // A refusal by a check has no system error behind it, so the number must be 0 and not the
        // EFBIG from the failed write above.
        EXPECT_EQ(SAVE_LastFailure().error, 0);
        EXPECT_EQ(std::string(SAVE_LastFailure().file), save("SEAS06.SAV").string());
    }
    EXPECT_EQ(SAVE_ReadGame(SAVE_SEASON, 7), SAVE_MISSING);
    EXPECT_EQ(SAVE_LastFailure().why, SAVE_WHYMISSING);
    EXPECT_EQ(std::string(SAVE_LastFailure().file), save("SEAS08.SAV").string());
    // The next operation that works leaves no failure standing.
    EXPECT_EQ(SAVE_ReadGame(SAVE_SEASON, 4), SAVE_OK);
    EXPECT_EQ(SAVE_LastFailure().why, SAVE_WHYNONE);
}

// While the player file's last load failed, the league holds what was made of blank players:
// no saved game of any kind and no lineup file is written from it, and the slots saved before
// keep their bytes. Once the file loads again, saves go on.
TEST_F(Saves, NoLeagueIsWrittenWhileThePlayerFileIsRefused) {
    ASSERT_EQ(SAVE_WriteGame(SAVE_SEASON, 4, "kept"), SAVE_OK);
    ASSERT_EQ(SAVE_WriteLineup(4, 0, "kept"), SAVE_OK);
    // Maps each file name in the save folder to its bytes, directory files included. Comparing two
    // of these maps shows a new file, a leftover temporary, a changed slot name and an altered
    // save all at once.
    auto files = [&] {
        std::map<std::string, Bytes> found;
        for (const auto &e : std::filesystem::directory_iterator(dir / "user" / "save"))
            found[e.path().filename().string()] = readbytes(e.path());
        return found;
    };
    const auto before = files();
    const std::string whole = qvtest::readfile(dir / PLAYERDB_FILENAME);
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut to half" : "64 bytes flipped in the middle");
        std::string damaged = whole;
        if (cut)
            damaged.resize(damaged.size() / 2);
        else
            for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 64; i++)
                damaged[i] = char(damaged[i] ^ 0xff);
        qvtest::writefile(dir / PLAYERDB_FILENAME, damaged);
        ASSERT_EQ(PLAYERDB_Load(), 0);
        for (int kind : {SAVE_EXHIBITION, SAVE_SEASON, SAVE_SERIES, SAVE_PLAYOFFS, SAVE_DERBY}) {
            SCOPED_TRACE(kind);
            // For a season, slot 4 exists and slot 5 does not, so both writing over a file and
            // making a new one are tried.
            for (int slot : {4, 5}) EXPECT_EQ(SAVE_WriteGame(kind, slot, "new"), SAVE_WRITEFAILED);
            EXPECT_EQ(SAVE_LastFailure().why, SAVE_WHYPLAYERFILE);
            // The failure names the player file, which is the one at fault, and not the slot that
            // was to be written.
            EXPECT_STREQ(SAVE_LastFailure().file, PLAYERDB_FILENAME);
        }
        EXPECT_EQ(SAVE_WriteLineup(4, 0, "new"), SAVE_WRITEFAILED);
        EXPECT_EQ(SAVE_WriteLineup(5, 0, "new"), SAVE_WRITEFAILED);
        EXPECT_EQ(SAVE_LastFailure().why, SAVE_WHYPLAYERFILE);
        EXPECT_TRUE(files() == before);
        // The good file is put back and loaded before the next pass, so each kind of damage starts
        // from a working league and the saves after the loop have one too.
        qvtest::writefile(dir / PLAYERDB_FILENAME, whole);
        ASSERT_EQ(PLAYERDB_Load(), 1);
    }
    EXPECT_EQ(SAVE_WriteGame(SAVE_SEASON, 5, "new"), SAVE_OK);
    EXPECT_EQ(SAVE_WriteLineup(5, 0, "new"), SAVE_OK);
}

// Players in both rotations go back to the places they had, and a newcomer takes a place left
// free: 40 is not in the loaded card, so its place 3 goes to 50.
TEST(SaveRotation, PutBackInThePreviousOrder) {
    LEAGUE_LineupCard previous{}, card{};
    const int16_t before[4] = {10, 20, 30, 40};
    const int16_t loaded[4] = {30, 50, 10, 20};
    std::copy(before, before + 4, previous.rotation);
    std::copy(loaded, loaded + 4, card.rotation);
    SAVE_RestoreRotationOrder(&card, previous);
    const int16_t expect[4] = {10, 20, 30, 50}; // 10 and 20 go back to places 0 and 1, 30 stays
    for (int i = 0; i < 4; i++) EXPECT_EQ(card.rotation[i], expect[i]) << i;
}

// ---------------------------------------------------------------------------------------
// Replays

class Replays : public Saves {
  protected:
    // Builds on the saved-game fixture, then records 201 ticks of made-up movement, so each test
    // starts with a replay in memory. Saves::SetUp has to run first, because it zeroes the game
    // block that the actors and controllers are set up against.
    void SetUp() override {
        Saves::SetUp();
        for (int i = 0; i < GAME_ACTORS; i++) {
            // The low bits hold the place within a side, 0 to 9, and actors from 10 on also get
            // the side bit: actor 13 has place 3 and the side bit.
            GAME_actors[i].teamBits = uint32_t(i % 10) | (i >= 10 ? uint32_t(GAME_TB_SIDE) : 0u) | GAME_TB_ONFIELD;
            GAME_actors[i].fieldingSlot = uint8_t(i % 10);
            GAME_actors[i].controller = GAME_NONE;
        }
        for (CONTROLLER_Slot &c : CONTROLLER_slots) c.actor = GAME_NONE;
        REPLAY_Create();
        for (int t = 0; t < 201; t++) {
            for (int i = 0; i < GAME_ACTORS; i++) {
                // Gives actors different paths, so that mixed-up actors or ticks show: actor 7 at
                // tick 10 has 700 + 10 * 2 = 720 here and 350 - 10 = 340 on the other axis. Actors
                // whose number divides by 5 keep this coordinate.
                GAME_actors[i].position[0] = 100 * i + t * (i % 5);
                GAME_actors[i].position[2] = 50 * i - t;
                GAME_actors[i].anim.frame = t;
            }
            REPLAY_RecordTick(1);
        }
    }
    // Plays the recorded replay from its start and copies out the image of each frame. The body
    // runs before the first step, so the opening frame is included, and the loop ends when there
    // is no further one. It needs a replay to be present, and it stops playback so that it can be
    // called again.
    static std::vector<Bytes> frames() {
        std::vector<Bytes> out;
        REPLAY_StartPlayback();
        do {
            REPLAY_PlaybackFrame();
            const auto *p = reinterpret_cast<const uint8_t *>(&REPLAY_current->current);
            out.emplace_back(p, p + REPLAY_IMAGEBYTES);
        } while (REPLAY_StepForward());
        REPLAY_StopPlayback();
        return out;
    }
    std::filesystem::path replay(const std::string &name) { return dir / "user" / "replay" / name; }
};

TEST_F(Replays, AReplayWrittenAndReadBackPlaysTheSame) {
    const auto original = frames();
    // Guards the comparison below, which would hold trivially if both recordings were empty.
    ASSERT_GT(original.size(), 50u);
    ASSERT_EQ(SAVE_WriteReplay(11, "clip"), SAVE_OK);
    EXPECT_EQ(SAVE_IsSlotValid(SAVE_REPLAY, 11), 1);
    ASSERT_TRUE(std::filesystem::exists(replay("REPL12.SRP")));
    char out[SAVE_DIRECTORYBYTES];
    ASSERT_EQ(SAVE_LoadDirectory(SAVE_REPLAY, out), SAVE_OK);
    EXPECT_STREQ(out + 11 * 31, "clip");

    // The recorder and the live game are wiped first, so what plays afterwards can only come from
    // the file.
    REPLAY_Destroy();
    std::memset(&GAME_block, 0, sizeof GAME_block);
    ASSERT_EQ(SAVE_ReadReplay(11), SAVE_OK) << SAVE_LastRefusal();
    // The buffer stays with the save module; TearDown frees it, and the test must not release it.
    uint8_t *loaded = SAVE_GetLoadedReplay();
    ASSERT_NE(loaded, nullptr);
    uint32_t version;
    std::memcpy(&version, loaded, 4);
    EXPECT_EQ(version, 516u);
    ASSERT_EQ(REPLAY_LoadReplayImage(loaded), 1);
    EXPECT_EQ(frames(), original);
    REPLAY_Destroy();
}

TEST_F(Replays, BadReplayFilesAreRefusedBeforeAnythingIsKept) {
    ASSERT_EQ(SAVE_WriteReplay(0, "good"), SAVE_OK);
    const Bytes good = readbytes(replay("REPL01.SRP"));
    ASSERT_EQ(SAVE_ReadReplay(0), SAVE_OK);
    // A good replay is in place before the bad files are read, and each refusal must leave this
    // same pointer.
    const uint8_t *kept = SAVE_GetLoadedReplay();
    ASSERT_NE(kept, nullptr);

    int32_t size = 0;
    // Unlike the loaded replay, this buffer belongs to the test, which releases it below.
    uint8_t *image = REPLAY_BuildReplayImage("bad", &size);
    ASSERT_NE(image, nullptr);
    // Makes a replay file from a copy of the good image: sets the version in its first four bytes,
    // applies the edit, then packs the first length bytes. The output starts at the largest size
    // packing can need and is cut to what was used. With a length below size the stream is well
    // formed but unpacks to an image 1000 bytes short.
    auto packed = [&](uint32_t version, int32_t length, auto &&edit) {
        Bytes copy(image, image + size);
        std::memcpy(copy.data(), &version, 4);
        edit(copy);
        Bytes out(size_t(BTREE_PackBound(length)));
        const int32_t n = BTREE_Pack(copy.data(), length, out.data(), int32_t(out.size()), 0);
        out.resize(size_t(n));
        return out;
    };
    auto none = [](Bytes &) {};
    struct Case {
        const char *what;
        Bytes file;
        int expect;
    };
    // The edits are made before packing, so the stream itself is sound and the check on the
    // unpacked image has to find them. Replay buffer fields start after the four-byte version,
    // hence the 4 + in their offsets. The empty file is the one case that gives SAVE_READFAILED.
    const Case cases[] = {
        {"image version 513", packed(513, size, none), SAVE_BADVERSION},
        {"image version 517", packed(517, size, none), SAVE_BADVERSION},
        {"a stated size that is not the image's", packed(516, size - 1000, none), SAVE_BADFILE},
        {"ring size", packed(516, size, [](Bytes &b) { put<int32_t>(b, 4 + offsetof(REPLAY_Buffer, ringSize), 1000); }), SAVE_BADFILE},
        {"bytes in use", packed(516, size, [](Bytes &b) { put<int32_t>(b, 4 + offsetof(REPLAY_Buffer, bytesInUse), -5); }), SAVE_BADFILE},
        {"snapshot magic", packed(516, size, [](Bytes &b) { put<int32_t>(b, REPLAY_IMAGESNAPSHOT, 0); }), SAVE_BADFILE},
        {"snapshot actor", packed(516, size, [](Bytes &b) { put<int32_t>(b, REPLAY_IMAGESNAPSHOT + 20 + offsetof(GAME_Block, catcher), 99); }), SAVE_BADFILE},
        {"not a stream", Bytes(200, 7), SAVE_BADFILE},
        {"empty", Bytes{}, SAVE_READFAILED},
        {"cut short", Bytes(good.begin(), good.begin() + ptrdiff_t(good.size() / 2)), SAVE_BADFILE},
    };
    // The packed files were all built along with the array above, so the image is no longer needed
    // in the loop.
    releasememadr(image);
    for (const Case &c : cases) {
        writebytes(replay("REPL02.SRP"), c.file);
        const Live before = live();
        EXPECT_EQ(SAVE_ReadReplay(1), c.expect) << c.what;
        EXPECT_TRUE(live() == before) << c.what;
        EXPECT_EQ(SAVE_GetLoadedReplay(), kept) << c.what;
    }
}

} // namespace
