// The create and edit player screen with the created-player list: a pitcher named by
// typing, stepped and saved, listed, the list saved to players.bin, the player deleted and
// the file loaded back with the same bytes, and the screen as it looks; a name of spaces refused; edit mode's fixed
// number and position and its leaving without a question; the exit question in create mode.
#include "screenfixture.h"

#include "fecreate.h"
#include "golden.h"
#include "playerfields.h"

#include <fstream>
#include <iterator>

namespace {

using savescreens::SaveScreens;

class CreateScreen : public SaveScreens {
  protected:
    void SetUp() override {
        SaveScreens::SetUp();
        if (IsSkipped()) return;
        playerList();
        FE_screenTable[49] = FECREATE_CreatePlayerScreen;
        FECREATE_create = {};
    }
    // Runs the list and the create screen one after the other under one script, from
    // screen `first`, until a screen chooses one of neither; that screen.
    int chain(int first, const std::string &script, const std::string &shots = "") {
        std::vector<FEHARNESS_Step> steps;
        std::string error;
        EXPECT_TRUE(FEHARNESS_Parse(script, steps, error)) << error;
        FEHARNESS_Start(steps, &savescreens::testSink, shots);
        FE_frameHook = savescreens::frame;
        int index = first;
        while (index == 49 || index == 58) {
            FE_screenLoop.running = index;
            FE_screenLoop.chosen = 0;
            FE_screenTable[index](index);
            FE_screenLoop.returnScreen = index;
            index = FE_screenLoop.chosen;
        }
        FE_frameHook = nullptr;
        EXPECT_GE(FEHARNESS_state.at + 1, FEHARNESS_state.steps.size()) << "the screens ended before the script";
        FEHARNESS_Stop();
        return index;
    }
    static uint32_t bits(uint32_t word, int lo, int hi) { return PLAYERDB_GetBits(word, lo, hi - lo + 1); }
    std::string fileBytes() {
        std::ifstream f(dir / "data" / "players.bin", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

TEST_F(CreateScreen, APitcherTypedSavedListedAndLoadedBackFromPlayersBin) {
    std::string script = "wait node PLAYERSGROUP\n"
                         "click CREATEOPTION\n"
                         "wait screen 49\n"
                         "wait node EDITTEXT\n"
                         "type Ace Ridley\n"
                         "idle 2\n"
                         "expect text GROUP8/TYPE1 Position\n"
                         "expect text GROUP8/OPTIONTEXT1 CATCHER\n"
                         "click GROUP8/RBUT8\n"
                         "idle 2\n"
                         "expect text GROUP8/OPTIONTEXT1 PITCHER\n"
                         "expect text GROUP3/OPTIONTEXT1 6'0\n"
                         "click GROUP3/RBUT3\n"
                         "idle 2\n"
                         "expect text GROUP3/OPTIONTEXT1 6'1\n";
    // The cursor followed the last row pressed (Height); down the bar to Fastball (attribute
    // 20): the window scrolls once the cursor is on the last row.
    for (int i = 0; i < 19; i++) script += "click VERTSB1/SB_DOWN\nidle 1\n";
    script += "expect text GROUP11/TYPE1 Fastball\n"
              "expect text GROUP11/OPTIONTEXT1 50\n"
              "click GROUP11/LBUT11\nidle 25\n"
              "expect text GROUP11/OPTIONTEXT1 50\n"
              "click GROUP11/RBUT11\nidle 25\n"
              "click GROUP11/RBUT11\nidle 2\n"
              "expect text GROUP11/OPTIONTEXT1 52\n"
              "shot fe_create\n"
              "click SAVE\n"
              "wait screen 58\n"
              "wait node PLAYERSGROUP\n"
              "expect text PLAYERTEXT1 Ace Ridley\n" +
              saveDeleteAndLoad("Ace Ridley");
    const std::string shots = (dir / "shots").string();
    EXPECT_EQ(chain(58, script, shots), 3);
    qvtest::Picture p;
    ASSERT_TRUE(qvtest::readpng(shots + "/fe_create.png", p));
    EXPECT_TRUE(qvtest::matchesgolden("fe_create", p.pixels.data(), p.width, p.height, p.width * 4));

    EXPECT_STREQ(LEAGUE_db->createdName(0), "Ace Ridley");
    EXPECT_EQ(LEAGUE_db->get<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDSTATES, 0)), 0);
    EXPECT_EQ(LEAGUE_GetCreatedPlayersTeam()->ids[0], FECREATE_FIRSTID);
    const uint32_t *r = LEAGUE_GetCreatedPlayerRatings(0)->w, *q = LEAGUE_GetCreatedPitcherRatings(0)->v;
    EXPECT_EQ(bits(r[1], 13, 16), 1u) << "a pitcher";
    EXPECT_EQ(bits(r[0], 25, 31), 73u) << "6'1\"";
    EXPECT_EQ(bits(q[1], 7, 13), 52u) << "fastball";
    EXPECT_EQ(bits(q[3], 14, 20), 93u);
    // The league holds the bytes the file holds.
    const std::string file = fileBytes();
    ASSERT_EQ(file.size(), 3000u);
    FECREATE_PlayersFile league;
    FECREATE_GatherPlayers(&league);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&league), 2600), file.substr(0, 2600));
}

TEST_F(CreateScreen, ANameOfSpacesIsRefusedAndLeavingAsksFirst) {
    EXPECT_EQ(chain(49, "wait node EDITTEXT\n"
                        "type    \n"
                        "click SAVE\n"
                        "wait node NONAME\n"
                        "click OKOKOK\n"
                        "idle 2\n"
                        "expect screen 49\n"
                        "click FORWARD\n"
                        "wait node EXITWARNING\n"
                        "click EXITNO\n"
                        "idle 2\n"
                        "click FORWARD\n"
                        "wait node EXITWARNING\n"
                        "click EXITYES\n"
                        "wait screen 58\n"
                        "click FORWARD\n"),
              3);
    for (int k = 0; k < FECREATE_PLAYERS; k++) EXPECT_STREQ(LEAGUE_db->createdName(k), "") << k;
}

TEST_F(CreateScreen, EditModeKeepsNumberAndPositionAndLeavesUnchangedWithoutAsking) {
    FECREATE_editMode = 0;
    FECREATE_editSlot = 4;
    FECREATE_NewPlayerDefaults();
    FECREATE_attributes[FECREATE_JERSEY].value = 17;
    FECREATE_attributes[FECREATE_POSITION].value = 6;
    std::snprintf(FECREATE_editName, sizeof FECREATE_editName, "Lefty Vance");
    FECREATE_PackPlayer();
    std::snprintf(LEAGUE_db->createdName(4), FECREATE_NAMEBYTES, "Lefty Vance");
    LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDSTATES, 4), 0);
    const PLAYERDB_PlayerRatings before = *LEAGUE_GetCreatedPlayerRatings(4);
    FECREATE_editMode = 1;

    // Leaving at once: no question.
    EXPECT_EQ(chain(49, "wait node EDITTEXT\n"
                        "expect text EDITTEXT Lefty Vance\n"
                        "expect text GROUP2/OPTIONTEXT1 17\n"
                        "click FORWARD\n"
                        "wait screen 58\n"
                        "click FORWARD\n"),
              3);
    // Nothing but the age, which opening the player sets at once (20 for a rookie).
    PLAYERDB_PlayerRatings expected = before;
    expected.w[1] = PLAYERDB_SetBits(expected.w[1], 21, 6, 20);
    EXPECT_EQ(std::memcmp(&expected, LEAGUE_GetCreatedPlayerRatings(4), sizeof before), 0);

    // The number and position buttons change nothing; the weight does, and is saved.
    FECREATE_editMode = 1;
    EXPECT_EQ(chain(49, "wait node EDITTEXT\n"
                        "click GROUP2/RBUT2\nidle 25\n"
                        "click GROUP8/LBUT8\nidle 25\n"
                        "click GROUP4/RBUT4\nidle 2\n"
                        "expect text GROUP2/OPTIONTEXT1 17\n"
                        "expect text GROUP8/OPTIONTEXT1 LEFT FIELD\n"
                        "expect text GROUP4/OPTIONTEXT1 201\n"
                        "click SAVE\n"
                        "wait screen 58\n"
                        "expect text PLAYERTEXT5 Lefty Vance\n"
                        "click FORWARD\n"),
              3);
    const uint32_t *r = LEAGUE_GetCreatedPlayerRatings(4)->w;
    EXPECT_EQ(bits(r[1], 3, 9), 17u);
    EXPECT_EQ(bits(r[1], 13, 16), 6u);
    EXPECT_EQ(bits(r[0], 16, 24), 201u);
    EXPECT_EQ(bits(r[0], 0, 15), bits(before.w[0], 0, 15)) << "the birth date kept";
}

} // namespace
