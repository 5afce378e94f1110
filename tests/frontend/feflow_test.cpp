// The screen loop and flows: where each mode enters, moving along and off a flow, the
// after-game step, empty table entries and the failures that end the program.
#include "fe.h"
#include "fecontrol.h"
#include "feflow.h"
#include "felayout.h"
#include "gameblock.h"
#include "gamestate.h"
#include "hudother.h"
#include "league.h"
#include "leaguedb.h"
#include "league/leaguefixture.h"
#include "matchsetup.h"
#include "leaguerecord.h"
#include "mem.h"
#include "playoff.h"
#include "save.h"
#include "season.h"
#include "stats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<int> visited;

// A screen that moves on along the flow.
int advance(int index) {
    visited.push_back(index);
    FE_NextScreenInFlow();
    return 0;
}

class Flows : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!ramheapexists()) initram();
        FE_settings = {};
        visited.clear();
        LEAGUE_recordJournal = {};
        for (int i = 2; i <= FE_SCREENCOUNT; i++)
            FE_screenTable[i] = (i == 5 || i == 7) ? nullptr : advance;
        FE_screenLoop = {};
    }
    void TearDown() override {
        for (int i = 2; i <= FE_SCREENCOUNT; i++) FE_screenTable[i] = nullptr;
    }
};

TEST_F(Flows, WhereEachModeEntersAndWhatItWalks) {
    const struct {
        const char *what;
        int league, game, derbyPhase, entering;
        std::vector<int> walk;
    } cases[] = {
        {"exhibition from the menus", 0, 0, 0, 1, {2, 3, 60, 6}},
        {"after an exhibition game", 0, 0, 0, 0, {64}},
        {"after an all-star game", 0, 4, 0, 0, {64}},
        {"season from the menus", 1, 1, 0, 1, {37, 60, 6}},
        {"after a season game", 1, 1, 0, 0, {64, 37, 60, 6}},
        {"playoffs from the menus", 2, 2, 0, 1, {37, 60, 6}},
        {"after a playoff game", 2, 2, 0, 0, {64, 28, 60, 6}},
        {"series from the menus", 3, 3, 0, 1, {37, 60, 6}},
        {"after a series game", 3, 3, 0, 0, {64, 32, 37, 60, 6}},
        {"derby rounds, phase 1", 0, 5, 1, 0, {45, 46, 43, 44, 42}},
        {"derby rounds, other phase", 0, 5, 0, 0, {43, 44, 42}},
    };
    for (const auto &c : cases) {
        visited.clear();
        FE_settings.byte(FE_LEAGUEMODE) = uint8_t(c.league);
        FE_settings.byte(FE_GAMEMODE) = uint8_t(c.game);
        GAME_state[GAME_DERBY] = uint8_t(c.derbyPhase);
        FE_StartFlow(c.entering);
        EXPECT_EQ(FE_RunScreens(), 1) << c.what;
        EXPECT_EQ(visited, c.walk) << c.what;
    }
}

// The game marks every derby alike: a tournament's match goes on to its result and the
// bracket, not to the results of a regular derby.
TEST_F(Flows, AfterATournamentMatchTheMatchResultFollows) {
    FE_settings.byte(FE_GAMEMODE) = 5;
    GAME_state[GAME_DERBY] = 1;
    for (int format : {0, 1}) {
        visited.clear();
        ROSTER_derbyRecord = DERBY_Record{};
        ROSTER_derbyRecord.format = uint8_t(format);
        ROSTER_derbyRecord.count = 2;
        FE_StartFlow(0);
        EXPECT_EQ(FE_RunScreens(), 1);
        const std::vector<int> regular = {45, 46, 43, 44, 42}, match = {43, 44, 42};
        EXPECT_EQ(visited, format ? regular : match) << format;
    }
    ROSTER_derbyRecord = DERBY_Record{};
}

TEST_F(Flows, ReplayLoadedGoesToTheLoadScreen) {
    SAVE_SetLoadedReplay(static_cast<uint8_t *>(reservememadr("replay", 16, 0)));
    FE_settings.byte(FE_LEAGUEMODE) = 1;
    FE_StartFlow(0);
    EXPECT_EQ(FE_GetCurrentScreen(), 8);
    EXPECT_EQ(SAVE_GetLoadedReplay(), nullptr) << "the replay is freed";
    EXPECT_EQ(FE_screenLoop.flowList, 1);
}

TEST_F(Flows, MovingAlongAList) {
    FE_SetFlow(1, 0);
    EXPECT_EQ(FE_PrevScreenInFlow(), 0);
    EXPECT_EQ(FE_screenLoop.flowPos, 0);
    EXPECT_EQ(FE_GetCurrentScreen(), 0) << "nothing chosen";
    FE_SetFlow(1, 3);
    EXPECT_EQ(FE_NextScreenInFlow(), 0);
    EXPECT_EQ(FE_screenLoop.leave, 1);
    FE_screenLoop.leave = 0;
    EXPECT_EQ(FE_PrevScreenInFlow(), 1);
    EXPECT_EQ(FE_GetCurrentScreen(), 60);
}

TEST_F(Flows, EmptyEntriesAreRefused) {
    FE_screenTable[60] = nullptr;
    FE_SetFlow(1, 1);
    FE_screenLoop.chosen = 0;
    EXPECT_EQ(FE_ScreenAvailable(60), 0);
    EXPECT_EQ(FE_ScreenAvailable(5), 0);
    EXPECT_EQ(FE_GotoScreen(5), 0);
    EXPECT_EQ(FE_GotoScreen(60), 0);
    EXPECT_EQ(FE_NextScreenInFlow(), 0);
    EXPECT_EQ(FE_screenLoop.flowPos, 1) << "the flow stays";
    EXPECT_EQ(FE_GetCurrentScreen(), 0);
    EXPECT_EQ(FE_screenLoop.leave, 0);
}

int chooseBack(int index) {
    visited.push_back(index);
    if (index == 30) {
        FE_GotoScreen(1);
        return 0;
    }
    if (index == 3) {
        FE_GotoScreen(30);
        return 0;
    }
    FE_screenLoop.leave = 1;
    return 0;
}

TEST_F(Flows, ScreenOneReturnsToTheScreenBefore) {
    FE_screenTable[3] = chooseBack;
    FE_screenTable[30] = chooseBack;
    FE_SetFlow(1, 1);
    FE_GotoScreen(3);
    // 3 -> 30 -> back to 3 -> 30 -> 3 ... stop after a few by making 3 leave the second time.
    FE_screenTable[3] = [](int index) {
        visited.push_back(index);
        if (visited.size() > 2) {
            FE_screenLoop.leave = 1;
            return 0;
        }
        FE_GotoScreen(30);
        return 0;
    };
    FE_RunScreens();
    EXPECT_EQ(visited, (std::vector<int>{3, 30, 3}));
}

TEST_F(Flows, AfterGameStep) {
    // Without a league loaded the season has no record: nothing is recorded and the season
    // goes on.
    const struct {
        int league, game;
    } cases[] = {{1, 1}, {1, 4}, {2, 2}, {3, 3}, {0, 5}, {0, 0}};
    for (const auto &c : cases) {
        LEAGUE_recordJournal = {};
        FE_settings.byte(FE_LEAGUEMODE) = uint8_t(c.league);
        FE_settings.byte(FE_GAMEMODE) = uint8_t(c.game);
        FE_settings.byte(FE_SEASONPHASE) = 7;
        EXPECT_EQ(FE_AfterGameStep(), 0) << c.league << "/" << c.game;
        EXPECT_EQ(FE_settings.byte(FE_LEAGUEMODE), c.league);
        EXPECT_EQ(FE_settings.byte(FE_SEASONPHASE), 7);
        EXPECT_EQ(LEAGUE_recordJournal.series, c.league == 3 ? 1 : 0);
        EXPECT_EQ(LEAGUE_recordJournal.derby, c.game == 5 ? 1 : 0);
    }
}

TEST_F(Flows, MainAfterAGame) {
    FE_screenTable[26] = nullptr;
    FE_settings.byte(FE_LEAGUEMODE) = 1;
    FE_settings.byte(FE_GAMEMODE) = 1;
    // A recorded game without a stage reached runs the screens, and a game is asked for.
    EXPECT_EQ(FE_Main(1), 1);
    EXPECT_EQ(visited, (std::vector<int>{64, 37, 60, 6}));
    // The user-records screen answering 0 enters the menus afresh.
    visited.clear();
    FE_screenTable[26] = [](int index) {
        visited.push_back(index);
        return 0;
    };
    EXPECT_EQ(FE_Main(1), 1);
    EXPECT_EQ(visited, (std::vector<int>{26, 37, 60, 6}));
    // Start: modes cleared, the menus entered.
    visited.clear();
    EXPECT_EQ(FE_Main(0), 1);
    EXPECT_EQ(FE_settings.byte(FE_LEAGUEMODE), 0);
    EXPECT_EQ(visited, (std::vector<int>{2, 3, 60, 6}));
}

TEST_F(Flows, TeamsAndInningsKeptAcrossTheScreens) {
    FE_settings.byte(FE_SETUPTEAM0) = 4;
    FE_settings.byte(FE_SETUPTEAM1) = 9;
    FE_settings.byte(FE_INNINGSKEPT) = 2;
    FE_screenTable[2] = [](int) {
        EXPECT_EQ(GAME_state[GAME_HOMETEAM], 4);
        EXPECT_EQ(GAME_state[GAME_HOMETEAM + 1], 9);
        EXPECT_EQ(FE_settings.byte(FE_INNINGS), 2);
        GAME_state[GAME_HOMETEAM] = 11;
        FE_settings.byte(FE_INNINGS) = 4;
        FE_screenLoop.leave = 1;
        return 0;
    };
    FE_StartFlow(1);
    FE_RunScreens();
    EXPECT_EQ(FE_settings.byte(FE_SETUPTEAM0), 11);
    EXPECT_EQ(FE_settings.byte(FE_INNINGSKEPT), 4);
}

TEST_F(Flows, ModeTitleFrames) {
    // The title's frame by flow list (and game mode for list 17); -1 leaves it alone.
    const struct {
        int list, game, frame;
    } cases[] = {{1, 0, 0},  {2, 0, 0},  {20, 0, 1}, {23, 0, 12}, {24, 0, 12},
                 {13, 0, 6}, {14, 0, 6}, {17, 2, 6}, {15, 0, 7},  {16, 0, 7},
                 {17, 1, 7}, {18, 0, 2}, {19, 0, 2}, {3, 0, -1},  {17, 0, -1}};
    // A picture list stands in for the title: its frame is the node's value.
    static char text[] =
        "Screen:S,0,0,0,640,480,0\r\n ShapeList:TITLE,9,0,0,10,10,-1,20,0\r\nEND\r\n";
    FELAYOUTSTRUCT *root = nullptr;
    ASSERT_EQ(FE_ParseLayout(text, int32_t(sizeof text - 1), &root), 1);
    FE_root = root;
    FELAYOUTSTRUCT *title = root->child;
    for (const auto &c : cases) {
        title->value = 9;
        FE_SetFlow(c.list, 0);
        FE_settings.byte(FE_GAMEMODE) = uint8_t(c.game);
        FE_ShowModeTitle("TITLE");
        EXPECT_EQ(title->value, c.frame < 0 ? 9 : c.frame) << "list " << c.list;
    }
    FE_FreeLayout();
    FE_root = nullptr;
}

using FlowsDeath = Flows;

TEST_F(FlowsDeath, BadIndexOrNoChoiceEndsTheProgram) {
    FE_screenLoop.running = 37;
    EXPECT_EXIT(FE_GotoScreen(66), ::testing::ExitedWithCode(1), "screen 37 asked for screen 66");
    EXPECT_EXIT(FE_GotoScreen(0), ::testing::ExitedWithCode(1), "screen 37");
    FE_screenTable[2] = [](int) { return 0; };
    FE_SetFlow(1, 0);
    FE_GotoScreen(2);
    EXPECT_EXIT(FE_RunScreens(), ::testing::ExitedWithCode(1), "screen 2 chose no screen");
}

// A game of the user's season played on the field, then the after-game step on the league's
// real season record.
class SeasonAfterGame : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
        FE_settings.byte(FE_LEAGUEMODE) = 1;
        SEASON_ClearRecord();
        r = SEASON_GetRecord();
        r->dayCount = 2;
        r->gamesPerTeam = 15;
        std::memset(r->userTeams, 0xFF, sizeof r->userTeams);
        r->userTeams[0] = 2;
        r->bestRecord[0] = r->bestRecord[1] = 0xFF;
        for (auto &day : r->schedule)
            for (SEASON_Game &g : day) g = {SEASON_G_EMPTY, 0};
        // Day 0: the user's team 2 at home to 5, and 20 against 27 (league 1) as the
        // computer's game.
        r->schedule[0][0] = {2u | 5u << 7, 0};
        r->schedule[0][1] = {20u | 27u << 7 | SEASON_G_LEAGUE1 | SEASON_G_COMPUTER, 0};
    }
    void TearDown() override {
        for (int i = 2; i <= FE_SCREENCOUNT; i++) FE_screenTable[i] = nullptr;
        League::TearDown();
    }
    // Sets the slot up as the user's game and ends it with the score.
    void playSlot(int slot, int homeruns, int visitorruns) {
        SEASON_PlayScheduledGame(0, slot, 0);
        GAME_score[0] = uint8_t(homeruns);
        GAME_score[4] = uint8_t(visitorruns);
    }
    SEASON_Record *r = nullptr;
};

TEST_F(SeasonAfterGame, TheUsersGameCountsOnceInTheStandings) {
    r->standings[5].streak = 2;
    playSlot(0, 6, 3);
    EXPECT_EQ(FE_AfterGameStep(), 0);
    EXPECT_EQ(FE_settings.byte(FE_LEAGUEMODE), 1) << "the season goes on";
    const SEASON_Game &g = r->schedule[0][0];
    EXPECT_TRUE(g.word0 & SEASON_G_PLAYED);
    EXPECT_EQ(SEASON_GameHomeRuns(g), 6);
    EXPECT_EQ(SEASON_GameVisitorRuns(g), 3);
    const SEASON_Standing &h = r->standings[2], &v = r->standings[5];
    EXPECT_EQ(std::vector<int>({h.wins, h.losses, h.runsScored, h.runsAllowed, h.played}),
              std::vector<int>({1, 0, 6, 3, 1}));
    EXPECT_EQ(std::vector<int>({v.wins, v.losses, v.runsScored, v.runsAllowed, v.played, v.streak}),
              std::vector<int>({0, 1, 3, 6, 1, 0}));
    // The other game of the day is untouched: the day's simulation still has it to play.
    EXPECT_FALSE(r->schedule[0][1].word0 & SEASON_G_PLAYED);
    EXPECT_EQ(r->standings[20].played + r->standings[27].played, 0);
}

TEST_F(SeasonAfterGame, AGameThatSettlesALeaguesBestRecordIsAStage) {
    // Team 20 (league 1) one game from the end, out of everyone's reach with a win; league
    // 0's best record is already settled.
    for (int t = 0; t < 30; t++) {
        r->standings[t].wins = 4;
        r->standings[t].losses = 10;
        r->standings[t].played = 14;
    }
    r->standings[20] = {};
    r->standings[20].wins = 13;
    r->standings[20].losses = 1;
    r->standings[20].played = 14;
    r->bestRecord[0] = 0;
    r->bestRecord[1] = 0x80;
    r->schedule[0][1].word0 &= ~SEASON_G_COMPUTER;
    r->userTeams[0] = 20;
    playSlot(1, 5, 1);
    const LEAGUE_LineupCard cardBefore = LEAGUE_db->card(20);
    // The user's batter in slot 0 goes to bat four times in the game.
    STATS_BatterBlock &line = STATS_gameBatting[0][0].period[STATS_SEASON];
    const int atBatsBefore = STATS_GetBatterStat(line, STATS_ATBATS, 0);
    STATS_SetBatterField(line, STATS_ATBATS, atBatsBefore + 4, 0);
    FE_screenTable[26] = [](int) {
        visited.push_back(26);
        return 1;
    };
    // The mode loop has the stage at once: no screen but the user records runs.
    for (int i = 2; i <= FE_SCREENCOUNT; i++)
        if (i != 5 && i != 7 && i != 26) FE_screenTable[i] = advance;
    visited.clear();
    EXPECT_EQ(FE_Main(1), 4);
    EXPECT_EQ(visited, std::vector<int>{26});
    EXPECT_EQ(r->bestRecord[1], 20);
    // The mode loop goes round with the same mode state: the front end goes on to the box
    // score and the next game without recording this one again.
    visited.clear();
    EXPECT_EQ(FE_Main(1), 1);
    EXPECT_EQ(visited, (std::vector<int>{64, 37, 60, 6}));
    const SEASON_Standing &s = r->standings[20], &o = r->standings[27];
    EXPECT_EQ(std::vector<int>({s.wins, s.losses, s.played, s.streak, s.runsScored, s.runsAllowed}),
              std::vector<int>({14, 1, 15, 1, 5, 1}));
    EXPECT_EQ(std::vector<int>({o.wins, o.losses, o.played, o.runsScored, o.runsAllowed}),
              std::vector<int>({4, 11, 15, 1, 5}));
    STATS_BatterBlock season{};
    LEAGUE_GetBatterStats(20, 0, &season, 0);
    EXPECT_EQ(STATS_GetBatterStat(season, STATS_ATBATS, 0), atBatsBefore + 4);
    // The rotation moved on by one starter.
    const LEAGUE_LineupCard cardAfter = LEAGUE_db->card(20);
    LEAGUE_db->card(20) = cardBefore;
    LEAGUE_AdvanceRotation(20);
    EXPECT_EQ(std::memcmp(&cardAfter, &LEAGUE_db->card(20), sizeof cardAfter), 0);
    // A later game starts afresh: its stage is answered again.
    EXPECT_EQ(FE_resultRecorded, 0);
}

// Before a season game the controller screen copies today's finished games into the
// scoreboard's list: in schedule order, the unplayed ones left out, up to the first empty
// slot and at most ten.
TEST_F(SeasonAfterGame, TheDaysFinishedGamesGoToTheScoreboardsList) {
    const auto played = [](int home, int visitors, int hr, int vr) {
        return SEASON_Game{uint32_t(home) | uint32_t(visitors) << 7 | SEASON_G_PLAYED |
                               uint32_t(hr) << 18 | uint32_t(vr) << 25,
                           0};
    };
    const auto list = [] {
        return std::vector<int>(HUD_otherGames, HUD_otherGames + sizeof HUD_otherGames);
    };
    FE_settings.byte(FE_GAMEMODE) = 1;
    r->today = 0;
    r->schedule[0][1] = played(20, 27, 4, 2);
    r->schedule[0][2] = played(0, 7, 3, 11); // team 0 counts like any other
    r->schedule[0][4] = played(8, 9, 1, 0);  // beyond the empty slot 3
    std::memset(HUD_otherGames, 77, sizeof HUD_otherGames);
    FECONTROL_CopyDayResults();
    std::vector<int> want = {20, 27, 4, 2, 0, 7, 3, 11, 255};
    EXPECT_EQ(std::vector<int>(HUD_otherGames, HUD_otherGames + 9), want);
    // A full day: the first ten finished games.
    for (int slot = 0; slot < SEASON_SLOTS; slot++) r->schedule[0][slot] = played(slot, 29, slot, 1);
    FECONTROL_CopyDayResults();
    EXPECT_EQ(HUD_otherGames[36], 9);
    EXPECT_EQ(HUD_otherGames[40], 255);
    // Another mode leaves the list alone; the playoffs have no day of the season to show.
    const std::vector<int> before = list();
    FE_settings.byte(FE_GAMEMODE) = 2;
    FECONTROL_CopyDayResults();
    EXPECT_EQ(list(), before);
    FE_settings.byte(FE_GAMEMODE) = 1;
    r->flags |= SEASON_F_PLAYOFFS;
    FECONTROL_CopyDayResults();
    EXPECT_EQ(HUD_otherGames[0], 255);
}

TEST_F(SeasonAfterGame, AfterTheRegularSeasonTheGameGoesToThePlayoffs) {
    r->flags |= SEASON_F_PLAYOFFS;
    PLAYOFF_Record *p = PLAYOFF_GetRecord();
    PLAYOFF_ResetRecord(p);
    p->seeds[0] = 2;
    p->seeds[1] = 5;
    for (int g = 0; g < 5; g++) PLAYOFF_SetTeams(p->slots[g], 2, 5);
    ASSERT_EQ(PLAYOFF_StartGame(p, 0), 1);
    GAME_score[0] = 6;
    GAME_score[4] = 3;
    EXPECT_EQ(FE_AfterGameStep(), 0);
    EXPECT_TRUE(PLAYOFF_Played(p->slots[0])) << "the playoff record has the game";
    EXPECT_EQ(r->standings[2].played, 0) << "nothing reaches the regular season's standings";
}

} // namespace

TEST(Settings, NamedFieldsDoNotOverlap) {
    std::vector<int> owner(sizeof(FE_Settings), -1);
    std::vector<FE_SettingsField> fields(std::begin(FE_settingsFields),
                                         std::end(FE_settingsFields));
    fields.insert(fields.end(), std::begin(FE_displaySettingsFields),
                  std::end(FE_displaySettingsFields));
    int i = 0;
    for (const FE_SettingsField &f : fields) {
        ASSERT_GE(f.offset, 0);
        ASSERT_LE(f.offset + f.width, int(sizeof(FE_Settings)));
        for (int b = f.offset; b < f.offset + f.width; b++) {
            EXPECT_EQ(owner[size_t(b)], -1) << "byte " << b << " of field " << i;
            owner[size_t(b)] = i;
        }
        i++;
    }
}
