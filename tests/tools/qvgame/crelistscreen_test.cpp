// The created-player list: CREATE's slot and the full list's warning, deleting only players
// still on the created team, and the list saved to players.bin, a player deleted and the file
// loaded back with the same bytes in the league.
#include "screenfixture.h"

#include "heldfile.h"

namespace {

using savescreens::SaveScreens;

TEST_F(SaveScreens, CreateTakesTheCursorsSlotOrTheNextFreeOneWrapping) {
    playerList();
    const struct {
        std::vector<int> used;
        int cursor, slot;
    } cases[] = {
        {{}, 0, 0}, {{0, 1}, 0, 2}, {{3}, 3, 4}, {{20, 21, 22, 23, 24}, 22, 0}, {{0, 24}, 24, 1},
    };
    for (const auto &c : cases) {
        for (int k = 0; k < FECREATE_PLAYERS; k++) setPlayer(k, nullptr);
        for (int k : c.used) setPlayer(k, "Used");
        EXPECT_EQ(FECREATE_SlotForNewPlayer(c.cursor), c.slot) << "cursor " << c.cursor;
    }
    for (int k = 0; k < FECREATE_PLAYERS; k++) setPlayer(k, "Full");
    EXPECT_EQ(FECREATE_SlotForNewPlayer(5), -1);
    // Through the screen: the cursor moved to slot 2 with the bar, slots 2 and 3 used.
    for (int k = 0; k < FECREATE_PLAYERS; k++) setPlayer(k, k == 2 || k == 3 ? "Used" : nullptr);
    EXPECT_EQ(run(58, "wait node PLAYERSGROUP\n"
                      "click VERTSB1/SB_DOWN\nidle 1\nclick VERTSB1/SB_DOWN\nidle 1\n"
                      "expect value PLAYERRECT3 0\n"
                      "click CREATEOPTION\n"),
              49);
    EXPECT_EQ(FECREATE_editMode, 0);
    EXPECT_EQ(FECREATE_editSlot, 4);
}

TEST_F(SaveScreens, AFullListWarnsAndStays) {
    playerList();
    for (int k = 0; k < FECREATE_PLAYERS; k++) setPlayer(k, "Full");
    EXPECT_EQ(run(58, "wait node PLAYERSGROUP\n"
                      "click CREATEOPTION\n"
                      "wait node NOROOMWARNING\n"
                      "click NOROOMBUT\n"
                      "idle 2\n"
                      "expect screen 58\n"
                      "click FORWARD\n"),
              3)
        << "FORWARD goes back to the team pick that opened the list";
}

TEST_F(SaveScreens, DeletingLeavesAPlayerWhoPlaysForAClub) {
    playerList();
    setPlayer(0, "Stays Home");
    setPlayer(1, "Traded Away");
    LEAGUE_GetCreatedPlayersTeam()->ids[1] = -1;
    LEAGUE_db->roster(7).ids[24] = int16_t(FECREATE_FIRSTID + 1);
    run(58, "wait node PLAYERSGROUP\n"
            "expect text PLAYERTEXT2 Traded Away\n"
            "click DELETEOPTION\n"
            "idle 2\n"
            "click VERTSB1/SB_DOWN\n"
            "idle 25\n"
            "click DELETEOPTION\n"
            "idle 2\n"
            "expect text PLAYERTEXT2 Traded Away\n"
            "click FORWARD\n");
    EXPECT_STREQ(LEAGUE_db->createdName(0), "");
    EXPECT_EQ(LEAGUE_db->get<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, 0)), -1);
    EXPECT_EQ(LEAGUE_GetCreatedPlayersTeam()->ids[0], -1);
    EXPECT_STREQ(LEAGUE_db->createdName(1), "Traded Away");
    EXPECT_EQ(LEAGUE_db->get<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, 1)), FECREATE_FIRSTID + 1);
}

TEST_F(SaveScreens, TheListSavedThenAPlayerDeletedAndTheFileLoadedBack) {
    playerList();
    setPlayer(0, "Ace Ridley");
    setPlayer(3, "Sam Duro");
    const std::string before(reinterpret_cast<const char *>(LEAGUE_db->at(LEAGUE_Offset(LEAGUE_CREATEDRATINGS, 0))), 2600);
    run(58, "wait node PLAYERSGROUP\n" + saveDeleteAndLoad("Ace Ridley"));
    EXPECT_EQ(std::filesystem::file_size(dir / "data" / "players.bin"), 3000u);
    const std::string after(reinterpret_cast<const char *>(LEAGUE_db->at(LEAGUE_Offset(LEAGUE_CREATEDRATINGS, 0))), 2600);
    EXPECT_EQ(after, before);
}

// A players.bin that is there but cannot be read is not taken for a missing one: SAVELIST
// asks first; VSNO leaves it byte for byte, and only VSYES writes over it.
TEST_F(SaveScreens, APlayersFileThatCannotBeReadIsWrittenOverOnlyOnYes) {
    playerList();
    setPlayer(0, "Kept Player");
    ASSERT_EQ(FECREATE_SavePlayers(), 1);
    const std::filesystem::path file = dir / "data" / "players.bin";
    const std::string kept = qvtest::readfile(file);
    setPlayer(1, "New Player");
    qvtest::HeldFile held(file);
    ASSERT_TRUE(held.held());
    run(58, "wait node PLAYERSGROUP\n"
            "click SAVELIST\n"
            "wait node VERIFYSAVE\n"
            "click VSNO\n"
            "idle 3\n"
            "click FORWARD\n");
    EXPECT_EQ(qvtest::readfile(file), kept);
    run(58, "wait node PLAYERSGROUP\n"
            "click SAVELIST\n"
            "wait node VERIFYSAVE\n"
            "click VSYES\n"
            "idle 3\n"
            "click FORWARD\n");
    held.release();
    EXPECT_NE(qvtest::readfile(file).find("New Player"), std::string::npos);
}

// A layout loaded after another holds its fonts elsewhere, in the same slots: its texts are
// drawn with its own fonts (the address sanitizer catches the other screen's freed font).
TEST_F(SaveScreens, AfterAnotherScreenTheListDrawsWithItsOwnFonts) {
    playerList();
    setPlayer(0, "First Drawn");
    run(8, "wait node LOADSAVEDG\nidle 2\nclick SETUP\n");
    EXPECT_EQ(run(58, "wait node PLAYERSGROUP\n"
                      "idle 3\n"
                      "expect text PLAYERTEXT1 First Drawn\n"
                      "click FORWARD\n"),
              3);
}

} // namespace
