// Starting a game from the front end: innings and injuries options, the controllers'
// default sides, the stadium, the designated-hitter flags and the sky.
#include "controller.h"
#include "fe.h"
#include "feflow.h"
#include "fixmath.h"
#include "gameblock.h"
#include "feseries.h"
#include "gamestate.h"
#include "league.h"
#include "leaguedb.h"
#include "playoff.h"
#include "season.h"

#include <cstring>

#include <gtest/gtest.h>

#include <set>

namespace {

// The devices besides number 0 that the tests plug in. It outlives each test, so SetUp empties it.
std::set<int> presentdevices;
// Replaces the real device check, so the results do not depend on what is connected to the
// machine. Device 0, the keyboard, is there even when the set is empty.
int present(int device) { return device == 0 || presentdevices.count(device) ? 1 : 0; }

class StartGame : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = FE_settings;
        FE_settings = {};
        presentdevices.clear();
        FE_devicePresent = present;
    }
    void TearDown() override {
        FE_settings = saved;
        FE_devicePresent = CONTROLLER_DeviceIsPresent;
    }
    // Sides 0 and 1 are the two teams; 2 means the controller plays for neither.
    static int sideof(int controller) { return GAME_state[GAME_CONTROLLERSIDES + controller]; }
    FE_Settings saved{};
};

TEST_F(StartGame, InningsAndInjuriesOptions) {
    FE_settings.byte(FE_INNINGS) = 2;
    FE_settings.byte(FE_INJURIES) = 3;
    // The innings count is stored as an index: 1, 7 and 9 innings give 0, 3 and 4. A -1 for
    // innings or injuries leaves the setting alone, so the cases depend on their order: the third
    // expects the 3 stored by the second.
    const int cases[][3] = {{9, 4, 1}, {7, 3, 0}, {-1, 3, -1}, {1, 0, 2}};
    int injuries = 3;
    for (auto [innings, index, option] : cases) {
        FE_StartGame(3, 20, -1, 0, innings, option, -1);
        // Carries the expected level over a case that passes -1; the four cases expect 1, 0, 0 and
        // 2.
        if (option >= 0) injuries = option;
        EXPECT_EQ(FE_settings.byte(FE_INNINGS), index) << innings;
        EXPECT_EQ(FE_settings.byte(FE_INJURIES), injuries) << option;
    }
}

TEST_F(StartGame, DefaultControllerSides) {
    FE_StartGame(3, 20, -1, 0, 9, -1, -1);
    EXPECT_EQ(sideof(0), 0) << "the keyboard alone plays side 0";
    for (int k = 1; k < 8; k++) EXPECT_EQ(sideof(k), 2);
    // With other devices present the lowest of them, 2, takes side 0, and the keyboard and device
    // 5 are left without a side.
    presentdevices = {2, 5};
    FE_StartGame(3, 20, -1, 0, 9, -1, -1);
    EXPECT_EQ(sideof(2), 0);
    EXPECT_EQ(sideof(0), 2);
    EXPECT_EQ(sideof(5), 2);
    for (int k = 0; k < 8; k++) EXPECT_EQ(FE_savedSides[k], sideof(k));
    // Starting a game also keeps a copy of the sides. Moving controller 2 to side 1 and restoring
    // must bring back the 0 from that copy.
    GAME_state[GAME_CONTROLLERSIDES + 2] = 1;
    FE_RestoreControllers();
    EXPECT_EQ(sideof(2), 0);
}

TEST_F(StartGame, StadiumAndWeekdayByGameMode) {
    // Teams 3, 12 and 29 play in the park of their own number, while the all-star squads 30 and 31
    // and game mode 5 get park 5. The weekday is 5 in mode 1 and 7 in the other modes tried here.
    struct Case {
        int mode, home, stadium, weekday;
    } cases[] = {{0, 3, 3, 7},   {0, 31, 5, 7}, {1, 12, 12, 5},
                 {3, 29, 29, 7}, {4, 30, 5, 7}, {5, 0, 5, 7}};
    for (const Case &c : cases) {
        FE_settings.byte(FE_GAMEMODE) = uint8_t(c.mode);
        FE_StartGame(c.home, 1, -1, 0, 9, -1, -1);
        EXPECT_EQ(GAME_block.stadium, c.stadium) << c.mode << " " << c.home;
        EXPECT_EQ(GAME_block.dayOfWeek, c.weekday) << c.mode;
        EXPECT_EQ(GAME_state[GAME_HOMETEAM], c.home);
    }
}

TEST_F(StartGame, DesignatedHitterFlags) {
    // Rule 0 is off, 1 is on for both leagues and 2 goes by league, where league 0 plays with the
    // hitter and league 1 without. A league of -1 means the home team's own: team 20 is in league
    // 1 and gets 0, but with league 0 passed the same team gets 1.
    struct Case {
        int home, league, rule, inforce, universal, thisgame;
    } cases[] = {{3, -1, 2, 1, 0, 1},  {20, -1, 2, 1, 0, 0}, {20, 0, 2, 1, 0, 1},
                 {30, -1, 2, 1, 0, 1}, {31, -1, 2, 1, 0, 0}, {3, -1, 0, 0, 0, 0},
                 {20, -1, 1, 1, 1, 1}};
    for (const Case &c : cases) {
        FE_StartGame(c.home, 1, c.league, c.rule, 9, -1, -1);
        EXPECT_EQ(FE_settings.byte(FE_DHINFORCE), c.inforce) << c.home << " rule " << c.rule;
        EXPECT_EQ(FE_settings.byte(FE_DHUNIVERSAL), c.universal) << c.home << " rule " << c.rule;
        EXPECT_EQ(FE_settings.byte(FE_DHRULE), c.thisgame) << c.home << " rule " << c.rule;
    }
}

// In a season, the playoffs and a series the rule kept with the league's record holds
// whatever the caller passes; exhibition, all-star and derby games take the caller's.
TEST_F(StartGame, SeasonModesTakeTheRecordsDHRule) {
    // Static storage starts as zeros, so the test works on an empty database. The pointer to the
    // former one goes back at the end, as other tests share it.
    static LEAGUE_Database db;
    LEAGUE_Database *before = LEAGUE_db;
    LEAGUE_db = &db;
    SEASON_Record *season = SEASON_GetRecord();
    ASSERT_NE(season, nullptr);
    // The season's rule is read from bit 17 of the date word, or from its bracket's settings when
    // SEASON_F_BRACKET is set. In bracket and playoff settings the rule starts at bit 27: 1 is
    // always and 2 is by league. The argument mostly disagrees with the record, so the result
    // tells which of the two was used.
    struct Case {
        int league, game;
        uint32_t date, flags, bracket, playoff; // the record's words that carry the rules
        int argument, inforce, universal, thisgame;
    } cases[] = {
        {1, 1, 1u << 17, 0, 0, 0, 0, 1, 1, 1},                            // season: always
        {1, 1, 0, 0, 0, 0, 1, 0, 0, 0},                                   // season: never
        {1, 1, 0, SEASON_F_BRACKET, 1u << 27, 0, 0, 1, 1, 1},             // its own bracket
        {1, 4, 1u << 17, 0, 0, 0, 0, 0, 0, 0},                            // the all-star game
        {1, 0, 1u << 17, 0, 0, 0, 0, 0, 0, 0},                            // an exhibition
        {2, 2, 0, 0, 0, 2u << 27, 0, 1, 0, 0},                            // playoffs: by league
        {3, 3, 0, 0, 1u << 27, 0, 0, 1, 1, 1},                            // a series: always
        {3, 5, 0, 0, 1u << 27, 0, 0, 0, 0, 0},                            // the derby
    };
    for (const Case &c : cases) {
        // Clearing must come before the fields are filled in; it also keeps the flags and bracket
        // of one case from deciding the next.
        std::memset(season, 0, sizeof *season);
        season->date = c.date;
        season->flags = c.flags;
        // The series screens read the record as a bracket; the season keeps its own.
        (c.league == 3 ? FESERIES_Bracket() : &season->bracket)->settings = c.bracket;
        PLAYOFF_GetRecord()->settings = c.playoff;
        // Both modes count: with league mode 1, game mode 1 follows the record, but game modes 4
        // and 0 in the same season take the argument.
        FE_settings.byte(FE_LEAGUEMODE) = uint8_t(c.league);
        FE_settings.byte(FE_GAMEMODE) = uint8_t(c.game);
        FE_SetDHRule(1, 20, c.argument); // the home team of the other league
        EXPECT_EQ(FE_settings.byte(FE_DHINFORCE), c.inforce) << c.league << " " << c.game;
        EXPECT_EQ(FE_settings.byte(FE_DHUNIVERSAL), c.universal) << c.league << " " << c.game;
        EXPECT_EQ(FE_settings.byte(FE_DHRULE), c.thisgame) << c.league << " " << c.game;
    }
    LEAGUE_db = before;
}

TEST_F(StartGame, SkyFromTimeAndOvercast) {
    // Time 0 gives sky 2 and time 1 gives sky 0; time 2 draws one of the two. An overcast of 1
    // adds 1, so time 2 then gives 1 or 3. An overcast of 7 counts as none, and a time of 5 leaves
    // the sky as it was.
    struct Case {
        int time, overcast;
        std::set<int> skies;
    } cases[] = {{0, 0, {2}},    {1, 0, {0}},    {0, 1, {3}}, {1, 1, {1}},
                 {2, 0, {0, 2}}, {2, 1, {1, 3}}, {0, 7, {2}}, {5, 0, {9}}};
    for (const Case &c : cases) {
        FE_settings.byte(FE_TIMEOPTION) = uint8_t(c.time);
        std::set<int> seen;
        // The fixed seed makes the draws repeatable, and 64 of them give both skies of time 2 the
        // chance to turn up.
        randseed(1);
        for (int n = 0; n < 64; n++) {
            // No pick yields 9, so a 9 seen afterwards means the sky was not written.
            FE_settings.byte(FE_SKY) = 9;
            FE_PickSkyCondition(c.overcast);
            seen.insert(FE_settings.byte(FE_SKY));
        }
        EXPECT_EQ(seen, c.skies) << c.time << " " << c.overcast;
    }
}

} // namespace

namespace {

TEST_F(StartGame, DemoGamesPairTwoTeamsForTheComputer) {
    FE_settings.byte(FE_INNINGS) = 1;
    FE_settings.byte(FE_INJURIES) = 1;
    FE_settings.byte(FE_SETUPTEAM0) = 12;
    FE_settings.byte(FE_SETUPTEAM1) = 13;
    // The teams are drawn at random, so many seeds are tried for rules that must hold for any
    // draw: the park is below 30, the home team is that park's own, and the visitors are another
    // team.
    for (uint32_t seed = 0; seed < 40; seed++) {
        randseed(seed);
        ASSERT_EQ(FE_StartDemoGame(), 2);
        EXPECT_EQ(GAME_state[GAME_DEMO], 1);
        for (int k = 0; k < 8; k++) EXPECT_EQ(sideof(k), 2) << k;
        // Index 4 is nine innings; the demo sets its own length and turns injuries off, whatever
        // the user had chosen.
        EXPECT_EQ(FE_settings.byte(FE_INNINGS), 4);
        EXPECT_EQ(FE_settings.byte(FE_INJURIES), 0);
        EXPECT_LT(GAME_block.stadium, 30);
        EXPECT_EQ(GAME_state[GAME_HOMETEAM], GAME_block.stadium);
        EXPECT_NE(GAME_state[GAME_HOMETEAM], GAME_state[GAME_HOMETEAM + 1]);
        // Only the first game starts from the settings made above. Later ones find what the demo
        // before them left, such as innings index 4 in place of 1.
        if (seed == 0) {
            EXPECT_EQ(FE_demoSave.innings, 1);
            EXPECT_EQ(FE_demoSave.injuries, 1);
            EXPECT_EQ(FE_demoSave.setupTeams[0], 12);
            EXPECT_EQ(FE_demoSave.setupTeams[1], 13);
        }
    }
}

} // namespace
