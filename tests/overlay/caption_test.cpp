// Stat captions on small fixture statistics: the weighted topic draw, the sentences by mode
// with their conditions and singulars, the projection, the situation phrases, the mention
// history, the league-leader test against the leader marks, and the qualification rules of
// the captions and of the league leaders.
#include "caption.h"

#include "fe.h"
#include "feleaders.h"
#include "gameblock.h"
#include "gamestate.h"
#include "hud.h"
#include "hudnotice.h"
#include "stats.h"
#include "statslive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

constexpr int BATTER = 13; // side 1, slot 4
constexpr int PITCHER = 1; // side 0, slot 2

class Caption : public ::testing::Test {
  protected:
    void SetUp() override {
        GAME_block = {};
        saved = FE_settings;
        FE_settings.byte(FE_GAMEMODE) = 1; // season
        FE_settings.byte(FE_INNINGS) = 4;  // nine innings
        FE_leaderMarks = {};
        FE_leaderMarks.seasonGames = 160;
        for (int i = 0; i < GAME_ACTORS; i++) {
            GAME_actors[i].teamBits = (i >= 10 ? uint32_t(GAME_TB_SIDE) : 0u);
            std::memset(GAME_actors[i].mentionHistory, 0xff, 4);
            std::memset(GAME_actors[i].leaderHistory, 0xff, 2);
        }
        GAME_actors[BATTER].teamBits |= 4;
        GAME_actors[BATTER].fieldingSlot = 7;
        GAME_actors[PITCHER].teamBits |= 2;
        GAME_actors[PITCHER].fieldingSlot = 1;
        std::strcpy(GAME_block.names[1][4], "Ivo Gaskdale");
        GAME_state[GAME_RUNSTATE] = 1;
        const uint32_t words[6] = {1, 2, 3, 4, 5, 6};
        CAPTION_Seed(words);
        HUD_Init();
    }
    void TearDown() override {
        FE_settings = saved;
        FE_leaderMarks = {};
        STATS_live = {};
        STATS_situationValid = 0;
        GAME_block = {};
    }
    static void bat(int id, int value, uint32_t split = 0) {
        STATS_SetBatterField(STATS_gameBatting[1][4].period[0], id, value, split);
    }
    static void pitch(int id, int value, uint32_t split = 14) {
        STATS_SetPitcherField(STATS_gamePitching[0][0].period[0], id, value, split);
    }
    // The sentence of a topic, "" when it makes no caption.
    static std::string sentence(int topic, int actor = BATTER) {
        if (!CAPTION_BuildCaption(topic, actor)) return "";
        std::string s;
        for (int l = 0; l < HUD_caption.lines; l++) {
            if (l) s += "\n";
            for (int c = 0; c < HUD_caption.cells[l]; c++) {
                if (c) s += "\t";
                s += HUD_CaptionCell(l, c);
            }
        }
        return s;
    }
    FE_Settings saved{};
};

TEST_F(Caption, TheWeightedDrawGivesTheListsShares) {
    const struct {
        std::span<const CAPTION_Topic> list;
        std::map<int, double> percent;
    } lists[] = {
        {CAPTION_playerTopics, {{22, 36}, {0, 15}, {2, 15}, {23, 34}}},
        {CAPTION_batterTopics,
         {{1, 26}, {0, 15}, {2, 10}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {10, 2},
          {11, 2}, {12, 2}, {13, 2}, {14, 2}, {15, 2}, {16, 2}, {17, 2}, {18, 2}, {19, 2},
          {20, 2}, {21, 2}, {22, 13}}},
        {CAPTION_pitcherTopics, {{27, 4}, {28, 3}, {29, 3}, {30, 3}, {32, 87}}},
    };
    for (const auto &l : lists) {
        std::map<int, int> got;
        constexpr int N = 100000;
        for (int i = 0; i < N; i++) got[CAPTION_PickTopic(l.list)]++;
        EXPECT_EQ(got.size(), l.percent.size());
        for (const auto &[topic, share] : l.percent)
            EXPECT_NEAR(100.0 * got[topic] / N, share, 1.0) << "topic " << topic;
    }
    // The same words give the same stream; other words another.
    const uint32_t a[6] = {7, 7, 7, 7, 7, 7}, b[6] = {7, 7, 7, 7, 7, 8};
    CAPTION_Seed(a);
    const uint32_t first = CAPTION_Random(), second = CAPTION_Random();
    CAPTION_Seed(a);
    EXPECT_EQ(CAPTION_Random(), first);
    EXPECT_EQ(CAPTION_Random(), second);
    CAPTION_Seed(b);
    EXPECT_NE(CAPTION_Random(), first);
}

TEST_F(Caption, SentencesByModeWithTheirConditions) {
    // Three at-bats: nothing to say about anything.
    const int before = CAPTION_shownCount;
    bat(1, 3);
    bat(0, 3);
    bat(5, 3);
    bat(21, 3);
    for (int topic = 0; topic <= 21; topic++) EXPECT_EQ(sentence(topic), "") << topic;
    EXPECT_EQ(CAPTION_shownCount, before);

    bat(1, 40);
    bat(0, 10);
    bat(5, 3);
    bat(11, 1);
    bat(13, 2);
    bat(18, 1);
    bat(3, 2);
    // Homeruns over at-bats or games, by one draw; no projection at 10 of 160 games.
    const std::string hr = sentence(11);
    EXPECT_TRUE(hr == "Has 3 homeruns in 40 at bats." || hr == "Has 3 homeruns in 10 games.") << hr;
    EXPECT_EQ(sentence(12), "") << "one RBI is not worth a word";
    EXPECT_EQ(sentence(14), "2 stolen bases in 2 attempts.");
    EXPECT_EQ(sentence(13), "") << "the average has no sentence";
    EXPECT_EQ(sentence(9), "");
    EXPECT_EQ(sentence(31), "");
    // Outside season mode the season is last season's.
    FE_settings.byte(FE_GAMEMODE) = 0;
    const std::string last = sentence(16);
    EXPECT_TRUE(last == "2 doubles last season in 40 at bats." ||
                last == "2 doubles last season in 10 games.")
        << last;
    EXPECT_EQ(sentence(14), "Stole 2 bases last season in 2 attempts.");
    // One game: "game" without its "s"; the projection in season mode at 40 of 160 games.
    FE_settings.byte(FE_GAMEMODE) = 1;
    bat(0, 1);
    bat(1, 1 + 3); // four at-bats
    std::string one;
    for (int tries = 0; tries < 20 && one.find("game") == std::string::npos; tries++) one = sentence(11);
    EXPECT_EQ(one, "Has 3 homeruns in 1 game.");
    bat(0, 40);
    bat(5, 8);
    std::string pace;
    for (int tries = 0; tries < 20 && pace.find("game") == std::string::npos; tries++)
        pace = sentence(11);
    EXPECT_EQ(pace, "Has 8 homeruns in 40 games.  On pace for 32 homeruns this season.");
    // The season line's table and its average text in the header.
    char average[16], slugging[16];
    STATS_FormatBattingAverage(1, 4, average, 0, 0);
    STATS_FormatSlugging(1, 4, slugging, 0, 0);
    EXPECT_EQ(sentence(2), std::string("\tAVG\tSLG\tHR\tRBI\n\t") + average + "\t" + slugging + "\t8\t1");
    EXPECT_STREQ(HUD_caption.headers[0], "CF");
    EXPECT_STREQ(HUD_caption.headers[1], "0");
    EXPECT_STREQ(HUD_caption.headers[2], "Ivo Gaskdale");
    EXPECT_STREQ(HUD_caption.headers[3], average);
    EXPECT_EQ(HUD_caption.player, BATTER);

    // The pitcher: one win in two games; a save chance short.
    pitch(0, 2, 20);
    pitch(47, 1);
    pitch(63, 1);
    GAME_state[82] = 2; // side 0's starter is roster slot 2, pitcher slot 0
    EXPECT_EQ(sentence(29, PITCHER), "Has 1 win in 2 games so far this season.");
    EXPECT_EQ(sentence(30, PITCHER), "");
    FE_settings.byte(FE_GAMEMODE) = 3;
    EXPECT_EQ(sentence(29, PITCHER), "Had 1 win in 2 games last season.");
}

TEST_F(Caption, ProjectionSituationsAndMentions) {
    const struct {
        int count, games, season, pace;
    } paces[] = {{8, 40, 160, 32}, {8, 20, 160, -1}, {8, 147, 160, -1}, {0, 80, 160, -1},
                 {8, 40, 0, -1},   {8, 139, 160, 9}, {8, 39, 160, -1},  {3, 0, 160, -1}};
    for (const auto &p : paces)
        EXPECT_EQ(CAPTION_OnPace(p.count, p.games, p.season), p.pace)
            << p.count << " " << p.games << " " << p.season;

    char out[96];
    EXPECT_EQ(CAPTION_AppendSituation(out, int32_t(CAPTION_NOT | 5), 1, "hitting .300 this season ", "."), 1);
    EXPECT_STREQ(out, "Hitting .300 this season with runners on.");
    EXPECT_EQ(CAPTION_AppendSituation(out, 13, 1, ".300 ", ""), 1);
    EXPECT_STREQ(out, ".300 pre-AllStar");
    EXPECT_EQ(CAPTION_AppendSituation(out, 14, 1, "x", "y"), 0) << "no phrase";
    // The walk gives the first situation that holds, before the coin flip: bases loaded.
    STATS_live.runnerOn = [](int) { return 1; };
    EXPECT_EQ(CAPTION_PickSituation(), 7);

    // The mention history keeps the last four topics.
    for (int t : {11, 12, 14, 15}) CAPTION_AddMention(BATTER, t);
    EXPECT_TRUE(CAPTION_WasMentioned(BATTER, 11));
    CAPTION_AddMention(BATTER, 16);
    EXPECT_FALSE(CAPTION_WasMentioned(BATTER, 11));
    for (int t : {12, 14, 15, 16}) EXPECT_TRUE(CAPTION_WasMentioned(BATTER, t)) << t;
    EXPECT_EQ(GAME_actors[BATTER].mentionHistory[0], 12);
    EXPECT_EQ(GAME_actors[BATTER].mentionHistory[3], 16);

    // Headless, the entry points return at once.
    GAME_state[GAME_HEADLESS] = 1;
    const int shown = CAPTION_shownCount;
    bat(1, 40);
    bat(21, 30);
    for (int i = 0; i < 50; i++) {
        CAPTION_BatterCaption(BATTER);
        CAPTION_PlayerCaption(BATTER);
        CAPTION_PitcherCaption(PITCHER);
    }
    EXPECT_EQ(CAPTION_shownCount, shown);
    EXPECT_EQ(HUD_IsCaptionPanelShown(), 0);
}

TEST_F(Caption, LeaderPlacesAgainstTheMarks) {
    FE_settings.byte(FE_GAMEMODE) = 0;
    GAME_state[GAME_HOMETEAM + 1] = 3; // the batter's team is in league 0
    // Home runs: league 0 marks 30, 20, 10; league 1 35, 25, 12.
    const int16_t marks[2][3] = {{30, 20, 10}, {35, 25, 12}};
    for (int l = 0; l < 2; l++)
        for (int k = 0; k < 3; k++) FE_leaderMarks.marks[l][0][k] = marks[l][k];
    const struct {
        int homeRuns, scope, place;
    } cases[] = {{35, 1, 1}, {30, 2, 1}, {29, 2, 2}, {20, 2, 2}, {12, 1, 3},
                 {11, 2, 3}, {10, 2, 3}, {9, 0, 0}};
    for (const auto &c : cases) {
        bat(5, c.homeRuns);
        std::memset(GAME_actors[BATTER].leaderHistory, 0xff, 2);
        int category = -1, scope = -1, place = -1, topic = -1;
        const int ok = CAPTION_LeaderTest(BATTER, &category, &scope, &place, &topic);
        EXPECT_EQ(ok, c.scope != 0) << c.homeRuns;
        if (ok) {
            EXPECT_EQ(category, 0);
            EXPECT_EQ(topic, 11);
            EXPECT_EQ(scope, c.scope) << c.homeRuns;
            EXPECT_EQ(place, c.place) << c.homeRuns;
        }
        // Examined, leading or not (with the hits his home runs make).
        const int8_t *h = GAME_actors[BATTER].leaderHistory;
        EXPECT_TRUE(h[0] == 0 || h[1] == 0) << c.homeRuns;
    }
    // Marks nobody reached (-1) or never filled (0) hold no place: one home run leads
    // nothing.
    bat(5, 1);
    for (int16_t none : {int16_t(-1), int16_t(0)}) {
        for (auto &league : FE_leaderMarks.marks)
            for (auto &category : league)
                for (int16_t &m : category) m = none;
        std::memset(GAME_actors[BATTER].leaderHistory, 0xff, 2);
        int c, s, p, t;
        EXPECT_EQ(CAPTION_LeaderTest(BATTER, &c, &s, &p, &t), 0) << none;
    }
    // Three categories with a value and none leading: two are examined, the third never is,
    // even once it would lead.
    bat(11, 5);
    bat(13, 4);
    std::memset(GAME_actors[BATTER].leaderHistory, 0xff, 2);
    int c, s, p, t;
    EXPECT_EQ(CAPTION_LeaderTest(BATTER, &c, &s, &p, &t), 0);
    const int8_t *h = GAME_actors[BATTER].leaderHistory;
    ASSERT_GE(h[0], 0);
    ASSERT_GE(h[1], 0);
    int third = -1;
    for (int cat : {0, 1, 3})
        if (cat != h[0] && cat != h[1]) third = cat;
    ASSERT_GE(third, 0);
    FE_leaderMarks.marks[0][third][0] = 1;
    EXPECT_EQ(CAPTION_LeaderTest(BATTER, &c, &s, &p, &t), 0);
    // No leader captions in a derby or the playoffs.
    std::memset(GAME_actors[BATTER].leaderHistory, 0xff, 2);
    for (int mode : {2, 5}) {
        FE_settings.byte(FE_GAMEMODE) = uint8_t(mode);
        EXPECT_EQ(CAPTION_LeaderTest(BATTER, &c, &s, &p, &t), 0) << mode;
    }
}

TEST_F(Caption, QualificationByAtBatsAndOuts) {
    // Captions: a rate category needs more than f x season games / 10 season at-bats.
    const struct {
        int inningsChoice, seasonGames, atBats, qualified;
    } cases[] = {{4, 160, 400, 0}, {4, 160, 401, 1}, {0, 160, 160, 0}, {1, 160, 161, 1},
                 {2, 100, 200, 0}, {3, 100, 201, 1}};
    for (const auto &c : cases) {
        FE_settings.byte(FE_INNINGS) = uint8_t(c.inningsChoice);
        FE_leaderMarks.seasonGames = uint8_t(c.seasonGames);
        bat(1, c.atBats);
        EXPECT_EQ(CAPTION_IsQualified(1, 4, 2), c.qualified) << c.inningsChoice << " " << c.atBats;
        EXPECT_EQ(CAPTION_IsQualified(1, 4, 9), c.qualified);
        EXPECT_EQ(CAPTION_IsQualified(1, 4, 0), 1) << "home runs always qualify";
    }
    // The league leaders from last year's figures: 388 at-bats and 441 outs.
    FE_settings.byte(FE_GAMEMODE) = 0;
    STATS_BatterBlock batter{};
    STATS_PitcherBlock pitcher{};
    const struct {
        int atBats, outs, id, qualified;
    } leaders[] = {{388, -1, 0, 0}, {389, -1, 0, 1}, {389, -1, 13, 1}, {388, -1, 12, 0},
                   {0, -1, 3, 1},   {0, 440, 34, 0}, {0, 441, 34, 1}, {0, 441, 33, 1},
                   {0, 0, 31, 1}};
    for (const auto &l : leaders) {
        STATS_SetBatterField(batter, 1, l.atBats, 0);
        STATS_SetPitcherField(pitcher, 54, l.outs < 0 ? 0 : l.outs, 14);
        EXPECT_EQ(FELEADERS_IsQualified(3, nullptr, &batter, l.outs < 0 ? nullptr : &pitcher, 1,
                                        l.id),
                  l.qualified)
            << l.atBats << " " << l.outs << " " << l.id;
    }
    FE_settings.byte(FE_GAMEMODE) = 2; // in the playoffs everyone
    STATS_SetBatterField(batter, 1, 0, 0);
    EXPECT_EQ(FELEADERS_IsQualified(3, nullptr, &batter, nullptr, 1, 0), 1);
}

} // namespace
