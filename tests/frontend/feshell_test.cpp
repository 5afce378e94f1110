// The shell screens' rules that need no screen: the team pick's place texts, the presets'
// match test, the pre-game options read from and written to the settings, the shared
// resources' team rules, photograph names and archive lookups, and the user records' modes.
#include "control.h"
#include "fe.h"
#include "fepreopt.h"
#include "feres.h"
#include "feusermode.h"
#include "fexteam.h"
#include "gameblock.h"
#include "gamestate.h"
#include "mem.h"
#include "userrec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Shell : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = FE_settings;
        FE_settings = {};
    }
    void TearDown() override { FE_settings = saved; }
    FE_Settings saved;
};

TEST(ShellTexts, PlaceTextsTakeEnglishOrdinals) {
    const struct {
        int place;
        const char *text;
    } cases[] = {{0, "RANK 1st"},   {1, "RANK 2nd"},   {2, "RANK 3rd"},   {3, "RANK 4th"},
                 {10, "RANK 11th"}, {11, "RANK 12th"}, {12, "RANK 13th"}, {19, "RANK 20th"},
                 {20, "RANK 21st"}, {21, "RANK 22nd"}, {22, "RANK 23rd"}, {30, "RANK 31st"},
                 {31, "RANK 32nd"}, {32, "RANK 33rd"}, {39, "RANK 40th"}, {-1, "N/A"},
                 {40, "N/A"}};
    for (const auto &c : cases) EXPECT_EQ(std::string(FEEXHIB_PlaceText(c.place)), c.text) << c.place;
}

TEST_F(Shell, ThePresetMatchFailsWhenAnyOneOptionDiffers) {
    CONTROL_SelectConfig(2);
    EXPECT_EQ(FEEXHIB_OptionsArePro(), 1);
    EXPECT_EQ(FEEXHIB_OptionsAreAllStar(), 0);
    CONTROL_SelectConfig(3);
    EXPECT_EQ(FEEXHIB_OptionsAreAllStar(), 1);
    // One field at a time away from Pro: fielding, throw, aftertouch, baserunning, speed
    // FAST, overlay HELP, player skill, CPU skill.
    const uint32_t changes[] = {0x1, 0x4, 0x10, 0x20, 0xC0, 0x200, 0xC00, 0x1000};
    for (uint32_t x : changes) {
        FE_settings.setword(FE_OPTIONSWORD, CONTROL_presets[2] ^ x);
        EXPECT_EQ(FEEXHIB_OptionsArePro(), 0) << std::hex << x;
    }
    EXPECT_EQ(std::string(FEEXHIB_OptionText(CONTROL_presets[0], 0)), "AUTOMATIC");
    EXPECT_EQ(std::string(FEEXHIB_OptionText(CONTROL_presets[0], 4)), "VERY SLOW");
    EXPECT_EQ(std::string(FEEXHIB_OptionText(CONTROL_presets[3], 7)), "LEGENDARY");
}

TEST_F(Shell, PreGameOptionsLoadAndStoreTheSettings) {
    int32_t v[FEPREOPT_COUNT];
    // A fielding view of 6 shows AUTO and stores 6 again; a stored 5 shows AERIAL.
    FE_settings.byte(FE_VIEWSIDE0) = 6;
    FEPREOPT_Load(v);
    EXPECT_EQ(v[FEPREOPT_FIELDVIEW], 5);
    FEPREOPT_Store(v);
    EXPECT_EQ(FE_settings.byte(FE_VIEWSIDE0), 6);
    FE_settings.byte(FE_VIEWSIDE0) = 5;
    FEPREOPT_Load(v);
    EXPECT_EQ(v[FEPREOPT_FIELDVIEW], 4);
    // Injuries load as ON for any level and store 4; out-of-range values come into range.
    FE_settings.byte(FE_INJURIES) = 2;
    FE_settings.byte(FE_INNINGS) = 9;
    FE_settings.byte(FE_OVERCAST) = 7;
    FEPREOPT_Load(v);
    EXPECT_EQ(v[FEPREOPT_BASERUN], 1);
    EXPECT_EQ(v[FEPREOPT_INNINGS], 4);
    EXPECT_EQ(v[FEPREOPT_WEATHER], 2);
    FEPREOPT_Store(v);
    EXPECT_EQ(FE_settings.byte(FE_INJURIES), 4);
    // The designated hitter: off, on, or the home team's league rules.
    const struct {
        uint8_t inforce, universal;
        int shown;
    } dh[] = {{0, 0, 0}, {1, 1, 1}, {1, 0, 2}, {0, 1, 2}};
    for (const auto &c : dh) {
        FE_settings.byte(FE_DHINFORCE) = c.inforce;
        FE_settings.byte(FE_DHUNIVERSAL) = c.universal;
        FEPREOPT_Load(v);
        EXPECT_EQ(v[FEPREOPT_DHRULE], c.shown);
    }
    for (const auto &[home, thisGame] : std::vector<std::pair<int, int>>{{3, 1}, {20, 0}, {30, 1}}) {
        GAME_state[GAME_HOMETEAM] = uint8_t(home);
        v[FEPREOPT_DHRULE] = 2;
        FEPREOPT_Store(v);
        EXPECT_EQ(FE_settings.byte(FE_DHINFORCE), 1);
        EXPECT_EQ(FE_settings.byte(FE_DHUNIVERSAL), 0);
        EXPECT_EQ(FE_settings.byte(FE_DHRULE), thisGame) << home;
    }
    EXPECT_EQ(FEPREOPT_TitleFrame(1), 0);
    EXPECT_EQ(FEPREOPT_TitleFrame(15), 7);
    EXPECT_EQ(FEPREOPT_TitleFrame(21), -1);
}

TEST_F(Shell, TeamsLeaguesParksAndSetupTeams) {
    const struct {
        int team, stadium, league;
    } cases[] = {{0, 0, 0}, {12, 12, 0}, {13, 13, 0}, {14, 14, 1}, {29, 29, 1}, {30, 15, 0}, {31, 15, 1}};
    for (const auto &c : cases) {
        EXPECT_EQ(FERES_StadiumOfTeam(c.team), c.stadium) << c.team;
        EXPECT_EQ(FERES_LeagueOfTeam(c.team), c.league) << c.team;
    }
    EXPECT_EQ(FERES_LeagueOfTeam(40), 1);
    FERES_SetSetupTeam(1, 17);
    FERES_SetSetupTeam(0, 4);
    EXPECT_EQ(FE_settings.byte(FE_SETUPTEAM1), 17);
    EXPECT_EQ(FE_settings.byte(FE_SETUPTEAM0), 4);
    EXPECT_EQ(FERES_GetSetupTeam(1), 17);
    EXPECT_EQ(FERES_GetSetupTeam(0), 4);
    // The nicknames come from the league's team list, the squads' after them.
    EXPECT_EQ(std::string(FERES_teamNicknames[0]), "HERONS");
    EXPECT_EQ(std::string(FERES_teamNicknames[30]), "ALL-STARS  A.L.");
    EXPECT_EQ(std::string(FERES_teamNicknames[34]), "FREE AGENT");
}

TEST(ShellPictures, PhotographNamesByPictureNumber) {
    const struct {
        int number;
        const char *name;
    } cases[] = {{0, "000a.fsh"},   {9, "009a.fsh"},   {10, "010a.fsh"}, {99, "099a.fsh"},
                 {100, "100a.fsh"}, {824, "824a.fsh"}, {825, "0825.fsh"}, {-1, ""}};
    for (const auto &c : cases) {
        char name[16] = "x";
        FERES_PictureFileName(name, c.number);
        EXPECT_EQ(std::string(name), c.name) << c.number;
    }
}

// A BIGF archive of the entries, as the data builder lays it out.
std::string archive(const std::vector<std::pair<std::string, std::string>> &entries) {
    auto be = [](std::string &s, uint32_t v) {
        for (int i = 3; i >= 0; i--) s += char((v >> (8 * i)) & 0xFF);
    };
    size_t header = 16;
    for (const auto &e : entries) header += 8 + e.first.size() + 1;
    std::string dir, data;
    size_t at = header;
    for (const auto &e : entries) {
        be(dir, uint32_t(at));
        be(dir, uint32_t(e.second.size()));
        dir += e.first + '\0';
        data += e.second;
        at += e.second.size();
    }
    std::string out = "BIGF";
    be(out, uint32_t(header + data.size()));
    be(out, uint32_t(entries.size()));
    be(out, uint32_t(header));
    return out + dir + data;
}

TEST(ShellPictures, ArchiveEntriesTakeTheBankAndFontExtensions) {
    if (!ramheapexists()) initram();
    const std::string big = archive({{"title.fsh", "TITLE"}, {"a.fsh", "AAAA"}, {"fe.ffn", "FONT"}});
    const auto at = [&](const char *name) -> std::string {
        const auto *p = static_cast<const char *>(FERES_FindArchiveEntry(big.data(), name));
        return p ? std::string(p, 4) : "none";
    };
    EXPECT_EQ(at("title.psh"), "TITL");
    EXPECT_EQ(at("a.b.psh"), "AAAA");
    EXPECT_EQ(at("fe.pfn"), "FONT");
    EXPECT_EQ(at("TITLE.FSH"), "TITL");
    EXPECT_EQ(at("missing.fsh"), "none");
}

TEST_F(Shell, UserRecordModesAndTheUsersSide) {
    USERREC_SetMode(2);
    EXPECT_EQ(FE_userRecordMode, 2);
    EXPECT_EQ(USERREC_Field(FE_USERRECMODE), 2);
    EXPECT_EQ(USERREC_IsGameCounted(), 1);
    USERREC_VoidGame();
    EXPECT_EQ(USERREC_IsGameCounted(), 0);
    USERREC_Restore();
    EXPECT_EQ(USERREC_IsGameCounted(), 1);
    // Any other mode clears the records, and nothing restores them then.
    USERREC_SetMode(7);
    EXPECT_EQ(FE_userRecordMode, 0);
    EXPECT_EQ(USERREC_Field(FE_USERRECSEASONVOID), 1);
    USERREC_Restore();
    EXPECT_EQ(USERREC_IsGameCounted(), 0);
    // The side of the first controller on a side; none voids game and season.
    USERREC_SetMode(1);
    for (int c = 0; c < 8; c++) GAME_state[GAME_CONTROLLERSIDES + c] = 2;
    GAME_state[GAME_CONTROLLERSIDES + 3] = 1;
    GAME_state[GAME_CONTROLLERSIDES + 5] = 0;
    EXPECT_EQ(USERREC_FindUserController(), 1);
    EXPECT_EQ(USERREC_IsGameCounted(), 1);
    GAME_state[GAME_CONTROLLERSIDES + 3] = GAME_state[GAME_CONTROLLERSIDES + 5] = 2;
    EXPECT_EQ(USERREC_FindUserController(), -1);
    EXPECT_EQ(USERREC_Field(FE_USERRECSIDE), -1);
    EXPECT_EQ(USERREC_IsGameCounted(), 0);
    USERREC_ClearMode();
}

} // namespace
