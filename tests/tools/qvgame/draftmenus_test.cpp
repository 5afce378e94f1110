// The player draft and the career off-season through the menus: a season set up with the
// draft on, its order, picks by hand with each kind of refusal, the computer finishing every
// board, and the hub's first game played with the drafted rosters; a series' draft with its
// cap question; a career season's off-season trade and the next season. Walked by a script
// through qvgame --menus on the null back ends, the league read back from its file.
#include "golden.h"
#include "leaguedb.h"
#include "menurun.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

using namespace menutest;

namespace {

// The roster ids of the clubs 0..29 in a league file; empty when it is too short.
std::vector<std::vector<int>> rosters(const std::string &db) {
    std::vector<std::vector<int>> out;
    for (int team = 0; team < 30; team++) {
        const size_t at = size_t(LEAGUE_Offset(LEAGUE_ROSTERS, team));
        LEAGUE_TeamRoster r;
        if (db.size() < at + sizeof r) return {};
        std::memcpy(&r, db.data() + at, sizeof r);
        out.emplace_back(r.ids, r.ids + LEAGUE_SLOTS);
    }
    return out;
}

// After the set-up opens: a 15-game season with the draft on and the club shown at the team pick the user's.
const std::string seasonWithDraft =
    "click LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\n"
    "click RGHTBUTDRAFT\n"
    "expect text TEXTDRAFT ON\n"
    "click FORWARD\n"
    "wait screen 35\n" +
    adasTeam +
    "click FORWARD\n"
    "wait screen 54\n";

// The finished draft's FORWARD to the hub, whose first game the computer plays for the user
// through the controller set-up to its box score.
const std::string toFirstGame =
    "click FORWARD\nwait screen 37\n" + toTheUsersGame + "wait games 1 10\nwait screen 64\n";

// n steps of the board list's scroll bar.
std::string step(const char *arrow, int n) {
    std::string steps;
    for (int i = 0; i < n; i++) steps += "click VERTSB1/" + std::string(arrow) + "\n";
    return steps + "idle 2\n";
}
std::string down(int n) { return step("SB_DOWN", n); }

// The main menu's SEASON, and with `career` the set-up's career mode.
const std::string season = "wait screen 2\nclick SEASON\nwait screen 34\n";
const std::string career = season + "click RGHTBUTMODE\nexpect text TEXTMODE CAREER\n";

std::string row(const char *grid, int r) {
    return "click " + std::string(grid) + " 100 " + std::to_string(13 * (r + 1) + 6) + "\n";
}

} // namespace

// A career season's draft in the 1997 order, which puts the user's club (15) 19th: 18
// computer picks run under the live list before its turn. By hand: slot 18 is refused
// before slot 0 holds a catcher, a filled slot is refused, slot 24 waits for slots 5 to 17,
// and a pick over the salary cap is refused; three picks are taken. The computer drafts the
// rest, FORWARD commits the boards, and the hub's first game is played by the computer with
// the drafted rosters: the clubs hold the same 750 players as before, the user's club other
// ones than its own.
TEST_F(Menus, ASeasonDraftsItsRostersBeforeItsFirstGame) {
    qvtest::instancetag("draft-season");
    char folder[] = "/tmp/qvdraftshots.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string shots = folder;
    const std::string before = leaguefile(), after = leaguefile();
    const MenuRun plain = menus("wait screen 2\n", {"--league-out", before}, 60);
    EXPECT_NE(plain.output.find("the script ran to its end"), std::string::npos) << plain.output;

    std::string script =
        career + seasonWithDraft +
        "expect frame SHAPELIST1 7\n"
        "click SOB1\n"
        "idle 40\n"
        "expect text SOBTEXT 1997 SEASON\n"
        "expect frame TEAMNAME10 59\n" // the last pick (25), highlighted
        "expect frame TEAMNAME1 21\n"
        "idle 20\n"
        "shot fe_draftorder\n"
        "click FORWARD\n"
        "wait screen 51\n"
        "wait node OVERLAY1\n"
        "click OVERLAY1/YESBUTTON\n"
        "wait node OVERLAY3\n"
        "idle 40\n"
        "expect value OVERLAY3 -1\n"
        "expect frame SHAPELIST2 15\n"
        "expect frame SHAPELIST4 0\n"
        "idle 20\n"
        "shot fe_draft\n" +
        // Slot 18, the second catcher, before the first: not yet.
        row("DATAGRID2", 14) + down(4) + "expect frame SHAPELIST4 0\n" + row("DATAGRID1", 0) +
        "wait node OVERLAY6\n"
        "click OKAYBUTT\n" +
        // The first pick by hand: the best third baseman into slot 4.
        row("DATAGRID2", 0) + "expect frame SHAPELIST4 5\n" + row("DATAGRID1", 0) +
        // Round 2, after the 29 other boards: slot 4 again is filled, and
        // slot 24 waits for slots 5 to 17.
        "idle 60\n"
        "expect value OVERLAY3 -1\n"
        "expect text ROUND 2\n" +
        row("DATAGRID2", 0) + row("DATAGRID1", 0) +
        "wait node OVERLAY4\n"
        "click OKAYBUTTON\n" +
        row("DATAGRID2", 14) + down(6) + "expect frame SHAPELIST4 15\n" + row("DATAGRID1", 0) +
        "wait node OVERLAY6\n"
        "click OKAYBUTT\n"
        // A look at a player's statistics keeps the draft as it stands.
        "click SOB1\n"
        "wait screen 56\n"
        "click FORWARD\n"
        "wait screen 51\n"
        "expect frame SHAPELIST2 15\n"
        "expect frame SHAPELIST4 15\n"
        "expect text ROUND 2\n" +
        // The second pick: the best starter into slot 10.
        row("DATAGRID2", 0) + "expect frame SHAPELIST4 1\n" + row("DATAGRID1", 0) +
        // Round 3: the best starter left costs more than the cap lets this
        // pick cost (85 of the 1690 points); the fifteenth catcher does not.
        "idle 60\n"
        "expect value OVERLAY3 -1\n" +
        row("DATAGRID1", 0) +
        "wait node OVERLAY7\n"
        "shot fe_draft_cap\n"
        "expect text POINTSTEXT 85\n"
        "click OKBUTT\n" +
        step("SB_UP", 11) + "expect frame SHAPELIST4 0\n" + row("DATAGRID1", 14) +
        row("DATAGRID1", 14) +
        "idle 60\n"
        "expect value OVERLAY7 -1\n"
        "expect value OVERLAY3 -1\n"
        "expect text ROUND 4\n"
        "click FORWARD\n"
        "wait node OVERLAY5\n"
        "click OVERLAY5/NOBUTTON\n"
        "click SOB2\n"
        "wait node OVERLAY8 20000\n"
        "click DONEBUTT\n"
        "idle 2\n" +
        toFirstGame;
    const MenuRun r =
        menus(script, {"--ticks", "200000", "--league-out", after, "--shot", shots}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    checkShots(shots, {"fe_draftorder", "fe_draft", "fe_draft_cap"});

    const auto old = rosters(qvtest::readfile(before)), drafted = rosters(qvtest::readfile(after));
    std::remove(before.c_str());
    std::remove(after.c_str());
    ASSERT_EQ(old.size(), 30u);
    ASSERT_EQ(drafted.size(), 30u);
    std::multiset<int> oldIds, newIds;
    for (int team = 0; team < 30; team++) {
        oldIds.insert(old[team].begin(), old[team].end());
        newIds.insert(drafted[team].begin(), drafted[team].end());
        for (int id : drafted[team]) EXPECT_GE(id, 0) << "club " << team;
    }
    EXPECT_EQ(oldIds, newIds) << "the draft deals out the same players, each once";
    const std::set<int> own(old[15].begin(), old[15].end());
    const int kept = int(std::count_if(drafted[15].begin(), drafted[15].end(),
                                       [&](int id) { return own.count(id) != 0; }));
    EXPECT_LT(kept, 25) << "the user's club plays with drafted players";
}

// Leaving the order screen with positions still empty commits no order, so the draft runs
// in team-number order (the user's club 15 picks 16th); its FORWARD before the end asks
// first and, answered YES, leaves every roster as it was. A season without a club of the
// user's is told so as the order screen opens.
TEST_F(Menus, AnUnfinishedDraftChangesNoRoster) {
    qvtest::instancetag("draft-unfinished");
    const std::string before = leaguefile(), after = leaguefile();
    const MenuRun plain = menus("wait screen 2\n", {"--league-out", before}, 60);
    EXPECT_NE(plain.output.find("the script ran to its end"), std::string::npos) << plain.output;
    const MenuRun r = menus(season + seasonWithDraft +
                                "idle 2\n"
                                "expect value OVERLAY2 -1\n"
                                "click SOB2\n"
                                "click BUTTON6\n"
                                "click BUTTON6\n"
                                "expect frame TEAMNAME1 1\n"
                                "expect frame TEAMNAME2 2\n"
                                "click FORWARD\n"
                                "wait screen 51\n"
                                "wait node OVERLAY1\n"
                                "click OVERLAY1/YESBUTTON\n"
                                "idle 40\n"
                                "expect value OVERLAY3 -1\n"
                                "expect frame SHAPELIST2 15\n"
                                "click FORWARD\n"
                                "wait node OVERLAY5\n"
                                "click OVERLAY5/YESBUTTON\n"
                                "wait screen 37\n",
                            {"--ticks", "200000", "--league-out", after}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    const auto old = rosters(qvtest::readfile(before)), now = rosters(qvtest::readfile(after));
    std::remove(before.c_str());
    std::remove(after.c_str());
    ASSERT_EQ(old.size(), 30u);
    EXPECT_EQ(old, now);

    const MenuRun alone = menus("wait screen 2\n"
                                "click SEASON\n"
                                "wait screen 34\n"
                                "click RGHTBUTDRAFT\n"
                                "click FORWARD\n"
                                "wait screen 35\n"
                                "click FORWARD\n"
                                "wait node NONAME\n"
                                "click NONAMENO\n"
                                "wait screen 54\n"
                                "wait node OVERLAY2\n"
                                "click YESBUTT\n"
                                "expect value OVERLAY2 -1\n",
                                {"--ticks", "200000"}, 120);
    EXPECT_NE(alone.output.find("the script ran to its end"), std::string::npos) << alone.output;
}

// A series of eight clubs, one of them the user's, with the draft on: the order screen
// drafts only the series' clubs, the draft asks for the salary cap first, "SOB2" drafts every
// board, and the user's first game is played by the computer through the controller set-up
// to its box score, the table and the next day. The eight clubs then hold 200 different
// players, the user's club other ones than its own.
TEST_F(Menus, ASeriesDraftsItsClubsOnly) {
    qvtest::instancetag("draft-series");
    const std::string before = leaguefile(), after = leaguefile();
    const MenuRun plain = menus("wait screen 2\n", {"--league-out", before}, 60);
    EXPECT_NE(plain.output.find("the script ran to its end"), std::string::npos) << plain.output;
    const MenuRun r = menus("wait screen 2\n"
                            "click SERIES\n"
                            "wait screen 57\n"
                            "click RGHTBUTDRAFT\n"
                            "expect text TEXTDRAFT ON\n"
                            "click FORWARD\n"
                            "wait screen 33\n"
                            "click INPUTGROUP\n"
                            "click NAMEBUTTON\n"
                            "wait node USERSTAMP\n"
                            "type Ada\n"
                            "key ENTER\n"
                            "click FORWARD\n"
                            "wait screen 54\n"
                            "expect frame SHAPELIST1 12\n"
                            "expect value OVERLAY2 -1\n"
                            "expect value RECT8 0\n"
                            "expect value RECT9 -1\n"
                            "click SOB1\n"
                            "idle 20\n"
                            "click FORWARD\n"
                            "wait screen 51\n"
                            "wait node OVERLAY2\n"
                            "expect value RECT4 -1\n"
                            "click OVERLAY2/YESBUTTON\n"
                            "wait node OVERLAY1\n"
                            "expect value RECT4 0\n"
                            "click OVERLAY1/YESBUTTON\n"
                            "idle 20\n"
                            "expect value OVERLAY3 -1\n"
                            "click SOB2\n"
                            "wait node OVERLAY8 20000\n"
                            "expect value OVERLAY9 -1\n"
                            "click DONEBUTT\n" +
                                toFirstGame +
                                "click FORWARD\n"
                                "wait screen 32\n"
                                "click FORWARD\n"
                                "wait screen 37\n",
                            {"--ticks", "200000", "--league-out", after}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    const std::string db = qvtest::readfile(after);
    const auto old = rosters(qvtest::readfile(before)), drafted = rosters(db);
    std::remove(before.c_str());
    std::remove(after.c_str());
    ASSERT_EQ(old.size(), 30u);
    ASSERT_EQ(drafted.size(), 30u);
    const size_t at = size_t(LEAGUE_SERIESTEAMLIST);
    ASSERT_GE(db.size(), at + 8);
    std::set<int> ids;
    for (int i = 0; i < 8; i++) {
        const int team = int8_t(db[at + size_t(i)]);
        ASSERT_TRUE(team >= 0 && team < 30) << i;
        ids.insert(drafted[team].begin(), drafted[team].end());
    }
    EXPECT_EQ(ids.size(), 200u) << "eight boards of 25 different players";
    const int user = int8_t(db[at]);
    const std::set<int> own(old[user].begin(), old[user].end());
    EXPECT_LT(std::count_if(drafted[user].begin(), drafted[user].end(),
                            [&](int id) { return own.count(id) != 0; }),
              25);
}

// A career season of 15 games played through its awards and playoffs reaches the off-season
// trade screen with its re-evaluation notice; the champion's catcher (60) for the free
// agents' first baseman (91) costs the champion, which gets the better player, 175 of its 200
// points, which go to the pool, and FORWARD starts the next season at its first day.
TEST_F(Menus, ACareerSeasonTradesInItsOffSeasonAndStartsTheNext) {
    qvtest::instancetag("draft-career");
    std::string script = seasonToAwards(7);
    const size_t at = script.find("wait screen 34\n");
    ASSERT_NE(at, std::string::npos);
    script.insert(at + 15, "click RGHTBUTMODE\nexpect text TEXTMODE CAREER\n");
    script += "click FORWARD\nwait screen 28\nclick FORWARD\nwait screen 37\n";
    for (int round = 0; round < 3; round++)
        script += "click FORWARD\nwait screen 28 5000\nclick FORWARD\nidle 5\n";
    script += "wait screen 52\n"
              "click FORWARD\n"
              "wait screen 48\n"
              "wait node OVERLAY5\n"
              "click REEVALBUTTON\n"
              "expect text BANKPOINTS1 200\n"
              "click DATAGRID1 100 34\n"
              "click DATAGRID1 100 34\n"
              "wait node OVERLAY2\n"
              "expect text POINTSTEXT 175\n"
              "expect text TEAMTEXT the DRIFTERS\n"
              "click YESBUTTON\n"
              "idle 2\n"
              "expect value OVERLAY4 -1\n"
              "expect text BANKPOINTS0 25\n"
              "expect text BANKPOINTS1 375\n"
              "click FORWARD\n"
              "wait screen 37\n"
              "expect text SEAMONTH April\n"
              "expect text SEADATE 1st\n";
    const MenuRun r = menus(script, {"--ticks", "400000"}, 600);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
}
