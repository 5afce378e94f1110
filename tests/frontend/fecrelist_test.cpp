// players.bin: the created players written from the league and read back byte for byte,
// a file of any other size never read, a file with a bad slot state, id, position or pitch
// refused whole with the league unchanged, and a load putting the default rosters back
// first so that a created player moved to a club is on the created team again.
#include "../league/leaguefixture.h"

#include "fecrelist.h"
#include "loadfile.h"

#include <vector>

namespace {

using Bytes = std::string;

// Each test starts from a built league with all created slots free and no write fault set. Most
// tests put players in slots with use(), save or write a file, load it, and compare the bytes from
// created() before and after, so a change anywhere in that block shows.
class PlayersFile : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
        // The fault hook is global, so it is cleared on both sides of a test; one left set would
        // make the next test's saves fail.
        savefilefault.store(nullptr);
        // A free slot has -1 as both its state and its id.
        for (int k = 0; k < LEAGUE_CREATED; k++) {
            LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDSTATES, k), -1);
            LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, k), -1);
        }
        // Mode 0 here means that the mode 1 expected after a load can only come from the load.
        FECREATE_SetListMode(0);
    }
    void TearDown() override {
        savefilefault.store(nullptr);
        League::TearDown();
    }
    // Created slot k in use as a player of that position named name.
    void use(int k, int position, const char *name) {
        create(k, position, 10 + k, name);
        // State 0 marks the slot as used.
        LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDSTATES, k), 0);
    }
    std::filesystem::path file() const { return dir / FECREATE_FILENAME; }
    // Copies the 2600 bytes from the first created rating onward. The explicit length keeps zero
    // bytes, and the copy stays valid as a snapshot while the league changes.
    Bytes created() const {
        const auto *p = LEAGUE_db->at(LEAGUE_Offset(LEAGUE_CREATEDRATINGS, 0));
        return Bytes(reinterpret_cast<const char *>(p), 2600);
    }
};

TEST_F(PlayersFile, SavedThenLoadedBackTheSameAfterADelete) {
    use(0, 1, "Ace Ridley");
    use(4, 6, "Lefty Vance");
    // Two seven-bit values share the word: 85 in bits 0 to 6 and 99 in bits 7 to 13, giving 12672
    // + 85 = 12757.
    LEAGUE_db->createdPitcher(0).v[1] = 85 | 99u << 7;
    ASSERT_EQ(FECREATE_SavePlayers(), 1);
    const Bytes image = qvtest::readfile(file());
    // Must stop the test on failure, since substr(2600) throws on an image shorter than that.
    ASSERT_EQ(image.size(), 3000u);
    EXPECT_EQ(image.substr(0, 2600), created()) << "the file holds the league's five arrays";
    EXPECT_EQ(image.substr(2600), Bytes(400, '\0'));
    const Bytes before = created();

    // The player deleted, then the file loaded back.
    LEAGUE_db->createdName(4)[0] = 0;
    // Only name, state and id are cleared, so these are what the load has to bring back for slot
    // 4.
    LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDSTATES, 4), -1);
    LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, 4), -1);
    ASSERT_TRUE(FECREATE_PlayersFileReady());
    ASSERT_EQ(FECREATE_LoadPlayers(), 1);
    EXPECT_EQ(created(), before);
    EXPECT_EQ(LEAGUE_GetCreatedPlayersTeam()->ids[4], FECREATE_FIRSTID + 4);
    // Slot 1 was never used, and the load must not give it an id.
    EXPECT_EQ(LEAGUE_GetCreatedPlayersTeam()->ids[1], -1);
    EXPECT_EQ(FECREATE_listMode, 1) << "a loaded list offers deleting";
}

TEST_F(PlayersFile, ALoadPutsTheDefaultRostersBackFirst) {
    use(2, 4, "Sam Duro");
    ASSERT_EQ(FECREATE_SavePlayers(), 1);
    // Traded: off the created team, onto club 7.
    LEAGUE_GetCreatedPlayersTeam()->ids[2] = -1;
    // The save came before this trade, so the file knows nothing of it; the id has to leave club 7
    // through the roster reset.
    LEAGUE_db->roster(7).ids[24] = int16_t(FECREATE_FIRSTID + 2);
    ASSERT_EQ(FECREATE_LoadPlayers(), 1);
    EXPECT_EQ(LEAGUE_GetCreatedPlayersTeam()->ids[2], FECREATE_FIRSTID + 2);
    EXPECT_NE(LEAGUE_db->roster(7).ids[24], FECREATE_FIRSTID + 2);
}

TEST_F(PlayersFile, AFileOfAnotherSizeIsNeverRead) {
    use(0, 3, "Kept");
    const Bytes before = created();
    // One byte short, one byte over, and empty: the size must match exactly, and both the ready
    // check and the load have to refuse.
    for (size_t size : {2999u, 3001u, 0u}) {
        SCOPED_TRACE(size);
        qvtest::writefile(file(), Bytes(size, '\0'));
        EXPECT_FALSE(FECREATE_PlayersFileReady());
        EXPECT_EQ(FECREATE_LoadPlayers(), 0);
        EXPECT_EQ(created(), before);
    }
}

TEST_F(PlayersFile, ABadValueRefusesTheWholeFileNamingSlotAndField) {
    FECREATE_PlayersFile good{};
    // Zeroed memory would read as used slots, because state 0 means used, so every slot is freed
    // before slot 3 is filled.
    for (int k = 0; k < FECREATE_PLAYERS; k++) good.states[k] = good.ids[k] = -1;
    good.states[3] = 0;
    good.ids[3] = FECREATE_FIRSTID + 3;
    // The position sits from bit 13 up; 8 is accepted here and 9 is refused below.
    good.ratings[3].w[1] = 8u << 13;
    // The change-up fills the top seven bits, 25 to 31; 99 still passes and 100 does not.
    good.pitchers[3].v[2] = 99u << 25;
    std::snprintf(good.names[3], sizeof good.names[3], "Right");
    // Each case spoils one field and gives the exact message expected. The knuckleball case uses
    // slot 9, which is free, so pitches are checked in unused slots too.
    const struct {
        const char *what;
        void (*spoil)(FECREATE_PlayersFile &);
        const char *why;
    } cases[] = {
        {"state", [](FECREATE_PlayersFile &f) { f.states[5] = 1; }, "slot 5: state 1"},
        {"id of a used slot", [](FECREATE_PlayersFile &f) { f.ids[3] = 830; }, "slot 3: id 830"},
        {"id of a free slot", [](FECREATE_PlayersFile &f) { f.ids[6] = 832; }, "slot 6: id 832"},
        {"position 9", [](FECREATE_PlayersFile &f) { f.ratings[3].w[1] = 9u << 13; }, "slot 3: position 9"},
        {"change-up 100", [](FECREATE_PlayersFile &f) { f.pitchers[3].v[2] = 100u << 25; }, "slot 3: change-up 100"},
        {"knuckleball 127", [](FECREATE_PlayersFile &f) { f.pitchers[9].v[3] = 127; }, "slot 9: knuckleball 127"},
    };
    char why[96];
    FECREATE_PlayersFile out;
    // The unspoiled file has to decode first, or a refusal below could come from something other
    // than the spoiled field.
    ASSERT_EQ(FECREATE_DecodePlayers(reinterpret_cast<const uint8_t *>(&good), 3000, &out, why, sizeof why), 1) << why;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FECREATE_PlayersFile bad = good;
        c.spoil(bad);
        // A known pattern in the output shows whether a refused decode wrote to its start.
        std::memset(&out, 0x5A, sizeof out);
        EXPECT_EQ(FECREATE_DecodePlayers(reinterpret_cast<const uint8_t *>(&bad), 3000, &out, why, sizeof why), 0);
        EXPECT_STREQ(why, c.why);
        EXPECT_EQ(reinterpret_cast<const uint8_t *>(&out)[0], 0x5A) << "nothing is taken";
        // Through the disk: the league stays as it was.
        const Bytes before = created();
        qvtest::writefile(file(), Bytes(reinterpret_cast<const char *>(&bad), 3000));
        EXPECT_EQ(FECREATE_LoadPlayers(), 0);
        EXPECT_EQ(created(), before);
    }
}

TEST_F(PlayersFile, NamesAreCutAtTheirThirtyTwoBytes) {
    FECREATE_PlayersFile f{};
    for (int k = 0; k < FECREATE_PLAYERS; k++) f.states[k] = f.ids[k] = -1;
    f.states[0] = 0;
    f.ids[0] = FECREATE_FIRSTID;
    // Fills the whole field with no ending zero, so the load has to cut it to 31 characters and a
    // terminator.
    std::memset(f.names[0], 'A', sizeof f.names[0]);
    // Slot 1 stays free, yet its name must be cut as well.
    std::memset(f.names[1], 'B', sizeof f.names[1]);
    qvtest::writefile(file(), Bytes(reinterpret_cast<const char *>(&f), 3000));
    ASSERT_EQ(FECREATE_LoadPlayers(), 1);
    EXPECT_EQ(std::string(LEAGUE_db->createdName(0)), std::string(31, 'A'));
    EXPECT_EQ(std::string(LEAGUE_db->createdName(1)), std::string(31, 'B'));
}

TEST_F(PlayersFile, AFailingWriteKeepsTheOldFile) {
    use(0, 2, "First");
    ASSERT_EQ(FECREATE_SavePlayers(), 1);
    const Bytes old = qvtest::readfile(file());
    use(1, 2, "Second");
    // Returning 1 at the written step makes the save fail there; the other steps return 0 and go
    // on.
    savefilefault.store([](const char *, int step) { return step == SAVEFILE_WRITTEN ? 1 : 0; });
    EXPECT_EQ(FECREATE_SavePlayers(), 0);
    EXPECT_EQ(qvtest::readfile(file()), old);
}

TEST_F(PlayersFile, TheListIsFullOnlyWithNoFreeSlot) {
    EXPECT_EQ(FECREATE_IsListFull(), 0);
    for (int k = 0; k < LEAGUE_CREATED; k++) use(k, 3, "P");
    EXPECT_EQ(FECREATE_IsListFull(), 1);
    // Setting the state back is enough to make room; the id is not touched.
    LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDSTATES, 24), -1);
    EXPECT_EQ(FECREATE_IsListFull(), 0);
}

} // namespace
