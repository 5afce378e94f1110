// The league the data builder generates: run qvdata on the shipped sources, load its
// zplayers.att through the game's loader and check what the league must hold.
#include "mem.h"
#include "fatal.h"
#include "batter.h"
#include "install.h"
#include "playerdb.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using qvtest::TempDir;

namespace {

const fs::path sourcedir = fs::path(QV_SOURCE_DIR) / "data";

// A failed build does not stop here: status and output go back to the caller, which has to check
// them. SetUpTestSuite, the seed test and the refused sources share this one list of steps.
qvtest::RunResult runqvdata(const fs::path &source, const fs::path &out) {
    // Only the steps the player file stands on: its real-life figures are played on the
    // lineup cards and the schedule.
    return qvtest::runprogram({(qvtest::bindir() / "qvdata").string(), "--source", source.string(),
                               "--out", out.string(), "--step", "install paths", "--step",
                               "player file", "--step", "lineup cards", "--step",
                               "season schedules", "--step", "real-life figures"},
                              out.parent_path());
}

// A copy of the shipped sources with one file's text replaced.
void copysources(const fs::path &to, const std::string &file = "", const std::string &text = "") {
    // The directory has to exist before the loop, because fs::copy does not create a missing
    // parent for a single file.
    fs::create_directories(to);
    for (const auto &entry : fs::directory_iterator(sourcedir))
        fs::copy(entry.path(), to / entry.path().filename(), fs::copy_options::recursive);
    // Written after the copying: fs::copy with these options reports an error when the target file
    // already exists. The text replaces the whole file, not a part of it.
    if (!file.empty()) qvtest::writefile(to / file, text);
}

// Swaps the first line that begins with start and keeps its newline. In "a\nseed 7\nb" with start
// "seed ", at is 1 and end is 8, so the 6 characters from index 2 are replaced. A start that is
// not found gives the text back unchanged, and an empty line leaves a blank line behind.
std::string replaceline(std::string text, const std::string &start, const std::string &line) {
    // The leading newline ties the match to the beginning of a line, so a word inside a comment or
    // a value is passed over. It also means the very first line of a text cannot match.
    const size_t at = text.find("\n" + start);
    if (at == std::string::npos) return text;
    // On a last line without a newline end is npos; the count then becomes huge and replace cuts
    // it off at the end of the text.
    const size_t end = text.find('\n', at + 1);
    return text.replace(at + 1, end - at - 1, line);
}

// One roster slot with its player, both packed rating structs and the shape the default roster
// asks of that slot, so a test can compare what was generated with what was wanted.
struct Player {
    int id;
    PLAYERDB_PlayerRatings r{};
    PLAYERDB_PitcherRatings p{};
    int team, slot;
    PLAYERDB_SlotShape shape;
    // Joins the two packed structs under one numbering: ids below 46 are read from the player
    // ratings, 46 and up from the pitcher ratings. These packed ids differ from the file ids that
    // PLAYERDB_GetFileAttribute takes; 59, for instance, is a pitch rating here and contact in the
    // file.
    int a(int attribute) const {
        return attribute < 46 ? PLAYERDB_GetAttribute(&r, attribute)
                              : PLAYERDB_GetPitcherAttribute(&p, attribute);
    }
    // Ids 0..343 are the pitchers, 344..824 the others, in the same order as the records in
    // zplayers.att.
    bool pitcher() const { return id < 344; }
};

// Pitch types 0..8 with the packed ids of their rating and their speeds A and B.
struct PitchType {
    int rating, a, b;
};
// The index is the pitch type. Entry 0 is the fastball, whose speed B (79) is the ceiling for the
// other types; entry 1 is the type no pitcher may throw.
constexpr PitchType pitchtypes[9] = {{54, 80, 79}, {62, 96, 95}, {56, 86, 85},
                                     {58, 88, 87}, {61, 94, 93}, {57, 84, 83},
                                     {55, 82, 81}, {60, 90, 89}, {59, 92, 91}};

// Builds and loads the league once for the whole suite, since a build runs the full simulation.
// The tests read the shared members and the loaded database without changing them, so their order
// does not matter; a test that needs other sources builds them in a TempDir of its own.
class GeneratedLeague : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        out = new TempDir;
        // The status is kept instead of asserted, so that SetUp can fail each test with the
        // builder's output.
        build = runqvdata(sourcedir, out->path() / "install");
        fatalreports.store(0);
        initram(); // the main heap exists before anything allocates, as at start-up
        // The loader takes its directory from this global table, so the entry must point at the
        // temporary install before PLAYERDB_Load runs.
        std::snprintf(INSTALL_paths.path[INSTALL_DATA], INSTALL_PATHSIZE, "%s",
                      (out->path() / "install/data").c_str());
        loaded = PLAYERDB_Load();
        for (int team = 0; team < 35; team++) {
            // Leaves 33 teams of 25 slots, 825 players, as many as the file has records. Squads 30
            // and 31 draw on the same players and would list them a second time.
            if (team == 30 || team == 31) continue;
            for (int slot = 0; slot < 25; slot++) {
                Player pl;
                pl.id = PLAYERDB_GetDefaultSlotPlayer(team, slot);
                pl.team = team;
                pl.slot = slot;
                pl.shape = PLAYERDB_DefaultSlotShape(team, slot);
                PLAYERDB_PackRatingsById(pl.id, &pl.r);
                // Filled for batters too, but the tests read ids of 46 and up for pitchers only.
                PLAYERDB_PackPitcherRatingsById(pl.id, &pl.p);
                players.push_back(pl);
            }
        }
    }
    static void TearDownTestSuite() {
        PLAYERDB_Free();
        delete out;
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to read
    // records of a league that was not built or loaded.
    void SetUp() override {
        ASSERT_EQ(build.status, 0) << build.output;
        ASSERT_EQ(loaded, 1);
    }
    // Static because GoogleTest makes a new fixture object for each test, while SetUpTestSuite
    // runs once and without an object.
    static inline TempDir *out = nullptr;
    static inline qvtest::RunResult build;
    static inline int loaded = 0;
    static inline std::vector<Player> players;
};

TEST_F(GeneratedLeague, PlayersSitWhereTheDefaultRostersPutThem) {
    EXPECT_EQ(PLAYERDB_file.pitcherCount, 344);
    // A 4-byte head, 344 pitcher records of 800 bytes and 481 shorter records of 376: 456060 bytes
    // in all. The lift test computes its record offsets from the same layout.
    EXPECT_EQ(fs::file_size(out->path() / "install/data/zplayers.att"), 4u + 344 * 800 + 481 * 376);
    ASSERT_EQ(players.size(), 825u);
    std::set<int> pictures;
    for (const Player &pl : players) {
        SCOPED_TRACE(pl.id);
        EXPECT_EQ(pl.a(26), pl.team);
        EXPECT_EQ(pl.a(9), pl.shape.position);
        if (pl.pitcher()) {
            EXPECT_EQ(pl.a(63), pl.shape.role);
        }
        // 825 different numbers within 1..825 use each number exactly once. The match-up lists
        // name players by picture number, so a repeated one would make a lookup ambiguous.
        EXPECT_TRUE(pictures.insert(PLAYERDB_GetPictureNumber(pl.id)).second);
        EXPECT_TRUE(PLAYERDB_GetPictureNumber(pl.id) > 0 && PLAYERDB_GetPictureNumber(pl.id) < 826);
    }
    // The squads' players were already matched to their own team above, so here attribute 26 is
    // left out and just the position is compared with the slot.
    for (int squad : {30, 31})
        for (int slot = 0; slot < 25; slot++) {
            PLAYERDB_PlayerRatings r{};
            PLAYERDB_PackRatingsById(PLAYERDB_GetDefaultSlotPlayer(squad, slot), &r);
            EXPECT_EQ(PLAYERDB_GetAttribute(&r, 9), PLAYERDB_DefaultSlotShape(squad, slot).position)
                << squad << " " << slot;
        }
}

// The players the booth and the crowd single out (the packed ratings' two-bit mark): each
// club's two best regulars 2, its next three 1, everyone else 0, by hitting and half their
// running and fielding.
TEST_F(GeneratedLeague, EachClubMarksItsBestRegulars) {
    std::map<int, std::vector<std::pair<int, int>>> regulars; // team -> (worth, mark)
    for (const Player &pl : players) {
        const int mark = pl.a(14);
        // Reads bits 29 and 30 of the sixth word directly, which must agree with what the accessor
        // returns for attribute 14.
        EXPECT_EQ(int(pl.r.w[5] >> 29 & 3), mark) << pl.id; // what the opening's remark reads
        // A regular is a non-pitcher of clubs 0..29 at depth 0. Bench players, pitchers and the
        // teams outside the schedule must carry mark 0.
        const bool regular = pl.team < 30 && !pl.pitcher() && pl.shape.depth == 0;
        if (!regular) {
            EXPECT_EQ(mark, 0) << pl.id;
            continue;
        }
        const PLAYERDB_FileRecord *r = PLAYERDB_GetRecord(pl.id);
        ASSERT_NE(r, nullptr);
        // From here on the ids are file ids: 23 is the same mark as packed attribute 14.
        auto f = [&](int attribute) { return PLAYERDB_GetFileAttribute(r, attribute, 0); };
        EXPECT_EQ(f(23), mark) << pl.id;
        // The four hitting ratings count in full and the other four by half, in whole numbers: 280
        // for hitting and 301 for the rest give 280 + 150 = 430.
        regulars[pl.team].push_back(
            {f(59) + f(60) + f(61) + f(62) + (f(65) + f(66) + f(68) + f(69)) / 2, mark});
    }
    ASSERT_EQ(regulars.size(), 30u);
    for (auto &[team, list] : regulars) {
        ASSERT_EQ(list.size(), 8u) << team;
        std::stable_sort(list.begin(), list.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        for (size_t k = 0; k < list.size(); k++) {
            // an equal worth may order two players either way; the marks still step down
            const int want = k < 2 ? 2 : k < 5 ? 1 : 0;
            // After sorting, equal worths are neighbours, so looking one place up and one down
            // finds each tie. Such places are skipped, since the builder may have ordered the two
            // the other way round.
            const bool tie = (k + 1 < list.size() && list[k + 1].first == list[k].first) ||
                             (k > 0 && list[k - 1].first == list[k].first);
            if (!tie) {
                EXPECT_EQ(list[k].second, want) << "team " << team << " place " << k;
            }
        }
        // Counts the marks over the whole list, which still holds a club to two 2s and three 1s
        // when ties kept some places from being compared.
        int counts[3] = {0, 0, 0};
        for (const auto &e : list) counts[e.second]++;
        EXPECT_EQ(counts[2], 2) << team;
        EXPECT_EQ(counts[1], 3) << team;
    }
}

TEST_F(GeneratedLeague, DraftCategoriesFollowThePlayersInTheSlots) {
    // By the position and role the player file gives the slot's player: catcher 1, first
    // base to right field 2..8, starters 9, relievers 10, the closer 11.
    const int byposition[9] = {1, 0, 2, 3, 4, 5, 6, 7, 8};
    int seen[12] = {};
    for (const Player &pl : players) {
        if (pl.team >= 30) continue;
        // Roles 1, 2 and 3 give 9, 10 and 11.
        const int want = pl.pitcher() ? 8 + pl.a(63) : byposition[pl.a(9)];
        EXPECT_EQ(PLAYERDB_slotCodes[size_t(pl.team)][size_t(pl.slot)], want)
            << pl.team << " " << pl.slot;
        seen[want]++;
    }
    // Shows that each category occurs, so none of the comparisons above passes for lack of
    // players.
    for (int code = 1; code <= 11; code++) EXPECT_GT(seen[code], 0) << code;
    EXPECT_EQ(seen[11], 30) << "one closer a club";
    // Team 30 and slot 25 are the first values past the end, -1 lies before the start, and 34 is a
    // real team that has no draft categories. The accessor must answer 0 for these rather than
    // read outside the table.
    for (auto [team, slot] : {std::pair{30, 0}, {-1, 0}, {0, 25}, {0, -1}, {34, 3}})
        EXPECT_EQ(PLAYERDB_GetSlotCode(team, slot), 0) << team << " " << slot;
}

TEST_F(GeneratedLeague, NamesAreWholeWordsAndUnique) {
    std::set<std::string> names;
    for (int id = 0; id < 825; id++) {
        const PLAYERDB_FileRecord *r = PLAYERDB_GetRecord(id);
        for (const char *name : {r->firstName, r->lastName}) {
            const std::string s(name);
            ASSERT_GE(s.size(), 2u) << id;
            // The cast matters: isupper and islower are undefined for negative values, which a
            // plain char can hold.
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(s[0]))) << s;
            for (char c : s.substr(1))
                EXPECT_TRUE(std::islower(static_cast<unsigned char>(c))) << s;
        }
        char full[PLAYERDB_FULLNAMESIZE];
        PLAYERDB_GetFullName(id, full);
        // First and last names may repeat on their own; the pair may not.
        EXPECT_TRUE(names.insert(full).second) << full;
    }
}

TEST_F(GeneratedLeague, TheSluggerIsABatterKnownByHisName) {
    int found = 0;
    for (const Player &pl : players) {
        char full[PLAYERDB_FULLNAMESIZE];
        PLAYERDB_GetFullName(pl.id, full);
        // Compares the text, so the name in the game's code and the one on the slugger line of
        // playergen.txt have to be the same, letter for letter.
        if (std::string(full) != BATTER_slugger) continue;
        found++;
        EXPECT_FALSE(pl.pitcher());
        // Club and slot must match the slugger line in playergen.txt as well; moving him there
        // means changing these two numbers.
        EXPECT_EQ(pl.team, 3);
        EXPECT_EQ(pl.slot, 10);
    }
    EXPECT_EQ(found, 1);
}

TEST_F(GeneratedLeague, JerseysAreUniqueWithinATeam) {
    std::map<int, std::set<int>> worn;
    for (const Player &pl : players) {
        EXPECT_LE(pl.a(6), 98);
        // insert reports false when a team already wears the number. The same number on two teams
        // is fine, as the sets are kept by team.
        EXPECT_TRUE(worn[pl.team].insert(pl.a(6)).second)
            << "team " << pl.team << " number " << pl.a(6);
    }
}

TEST_F(GeneratedLeague, PitchListsAndSpeedRanges) {
    for (const Player &pl : players) {
        if (!pl.pitcher()) continue;
        SCOPED_TRACE(pl.id);
        int thrown = 0;
        const int fastB = pl.a(79);
        EXPECT_GT(pl.a(54), 0) << "every pitcher throws a fastball";
        for (int type = 0; type < 9; type++) {
            const PitchType &t = pitchtypes[type];
            const int rating = pl.a(t.rating), a = pl.a(t.a), b = pl.a(t.b);
            // A rating of 0 means the pitch is not thrown, and then both speeds must be 0 too.
            if (rating == 0) {
                EXPECT_EQ(a, 0) << type;
                EXPECT_EQ(b, 0) << type;
                continue;
            }
            thrown++;
            EXPECT_NE(type, 1) << "the nameless pitch type";
            EXPECT_GT(a, 40) << type;
            // A and B are the ends of a speed range, which must not be empty or reversed.
            EXPECT_LT(a, b) << type;
            EXPECT_LE(b, fastB) << type;
            // The game throws at 1.1 times the stored speed.
            EXPECT_GE(b * 11 / 10, 62) << type;
            // With whole-number division the stored speed B may run from 57 to 91: 56 gives 61 and
            // 92 gives 101.
            EXPECT_LE(b * 11 / 10, 100) << type;
        }
        EXPECT_GE(thrown, 2);
        EXPECT_LE(thrown, 4) << "the pitch buttons offer four";
    }
}

TEST_F(GeneratedLeague, RolesStaminaAndDelivery) {
    std::set<std::pair<int, int>> built;
    std::ifstream banks(sourcedir / "pitcherbanks.txt");
    for (std::string line; std::getline(banks, line);) {
        std::istringstream in(line);
        int a, b;
        // Skips comment lines; a blank line or one without two numbers fails the extraction and is
        // left out. The numbers are read as decimal, so "00 06" becomes the pair 0, 6.
        if (line[0] != '#' && in >> a >> b) built.insert({a, b});
    }
    std::map<int, int> starters, closers;
    for (const Player &pl : players) {
        if (!pl.pitcher()) continue;
        SCOPED_TRACE(pl.id);
        const int role = pl.a(63), stamina = pl.a(53);
        ASSERT_TRUE(role >= 1 && role <= 3);
        // The two ranges leave a gap from 61 to 84, so a starter cannot be mistaken for a reliever
        // by stamina.
        if (role == 1)
            EXPECT_TRUE(stamina >= 85 && stamina <= 99) << stamina;
        else
            EXPECT_TRUE(stamina >= 30 && stamina <= 60) << stamina;
        // Adding false still creates the team's entry, so a team without starters shows up below
        // with 0 instead of being passed over.
        starters[pl.team] += role == 1;
        closers[pl.team] += role == 3;
        int flags = 0;
        for (int id = 64; id <= 76; id++) flags += pl.a(id);
        // Ids 64..76 are thirteen separate flags, so a sum of 1 means one of them is set and the
        // rest are clear.
        EXPECT_EQ(flags, 1) << "one delivery style";
        const std::pair<int, int> bank = {pl.a(77), pl.a(78)};
        EXPECT_TRUE(built.count(bank)) << bank.first << " " << bank.second;
        EXPECT_NE(bank, std::make_pair(0, 6)) << "the derby pitcher's bank";
        // Stretches the 0..99 scale to 0..255, rounding down: 99 gives 255, 85 gives 218 and 30
        // gives 77.
        EXPECT_EQ(pl.a(46), stamina * 255 / 99);
    }
    for (const auto &[team, n] : starters) {
        EXPECT_GE(n, 4) << team;
        EXPECT_EQ(closers[team], 1) << team;
    }
}

TEST_F(GeneratedLeague, PitchersHaveControlAndCannotHit) {
    double pitcherbat = 0, hitterbat = 0;
    int pitchers = 0, hitters = 0, wild = 0;
    for (const Player &pl : players) {
        const int bat = pl.a(15) + pl.a(16) + pl.a(17);
        if (pl.pitcher()) {
            // Against control under 13 every deep count ends in a hit batter, under 50 in a
            // walk: the wild arms are a minority, and nobody hits every batter.
            EXPECT_GE(pl.a(20) * 255 / 3168, 1) << pl.id;
            // A control of 49 gives 12495 / 3168 = 3 and counts as wild, 50 gives 4 and does not.
            // At the lower limit 13 gives 1, while 12 would give 0 and fail the check above.
            wild += pl.a(20) * 255 / 3168 < 4;
            EXPECT_LE(pl.a(15), 30) << pl.id;
            EXPECT_LE(pl.a(17), 30) << pl.id;
            pitcherbat += bat;
            pitchers++;
        } else {
            hitterbat += bat;
            hitters++;
        }
    }
    // The means are compared, not the totals, because there are 481 hitters against 344 pitchers.
    EXPECT_GT(hitterbat / hitters, 2.5 * pitcherbat / pitchers);
    EXPECT_LT(wild, pitchers / 2);
}

TEST_F(GeneratedLeague, HandednessShares) {
    int bats[3] = {}, pitcherright = 0;
    for (const Player &pl : players) {
        bats[pl.a(7)]++;
        if (pl.pitcher()) pitcherright += pl.a(11) == 0;
        const int pos = pl.a(9);
        // Catcher, second base, shortstop and third base. First base (2) is left out, so
        // left-handed throwers are allowed there.
        if (pos == 0 || pos == 3 || pos == 4 || pos == 5) {
            EXPECT_EQ(pl.a(11), 0) << "infielders throw right";
        }
    }
    // The shares cover all 825 players, pitchers included, so a tolerance of 2 points is about 16
    // players. A changed bats line in playergen.txt needs new figures here.
    EXPECT_NEAR(bats[0] * 100.0 / 825, 70, 2);
    EXPECT_NEAR(bats[1] * 100.0 / 825, 25, 2);
    EXPECT_NEAR(bats[2] * 100.0 / 825, 5, 1);
    EXPECT_NEAR(pitcherright * 100.0 / 344, 72, 2);
}

TEST_F(GeneratedLeague, RatingsFollowThePositions) {
    std::map<int, double> sum[3];
    std::map<int, int> count;
    for (const Player &pl : players) {
        const int pos = pl.a(9);
        sum[0][pos] += pl.a(19); // arm
        sum[1][pos] += pl.a(22); // speed
        sum[2][pos] += pl.a(17); // power
        count[pos]++;
    }
    // Pools the players of the given positions, so a position with more players weighs more than
    // in a mean of the positions' means.
    auto mean = [&](int kind, std::initializer_list<int> positions) {
        double s = 0;
        int n = 0;
        for (int p : positions) {
            s += sum[kind][p];
            n += count[p];
        }
        return s / n;
    };
    EXPECT_GT(mean(0, {0}), mean(0, {2}) + 8) << "catchers' arms";
    EXPECT_GT(mean(1, {3, 4, 7}), mean(1, {0, 2}) + 8)
        << "middle infielders' and centre fielders' speed";
    EXPECT_GT(mean(2, {2, 5, 6, 8}), mean(2, {3, 4}) + 8) << "corner power";
}

TEST_F(GeneratedLeague, AgesBirthDatesAndBuild) {
    for (const Player &pl : players) {
        SCOPED_TRACE(pl.id);
        const int age = pl.a(12);
        EXPECT_TRUE(age >= 20 && age <= 40) << age;
        // Two-digit years counted from 98: a player of 20 was born in 78, one of 40 in 58.
        EXPECT_EQ(pl.a(2), 98 - age) << "birth year";
        EXPECT_TRUE(pl.a(0) >= 1 && pl.a(0) <= 12);
        // Stopping at 28 keeps the date valid in each month, February included.
        EXPECT_TRUE(pl.a(1) >= 1 && pl.a(1) <= 28);
        // Nobody starts before 18, so a player of 20 has at most 2 years behind him. The next
        // check ties the veteran flag to having at least one.
        EXPECT_LE(pl.a(27), age - 18) << "years in the league";
        EXPECT_EQ(pl.a(8), pl.a(27) > 0 ? 1 : 0) << "veteran flag";
        EXPECT_TRUE(pl.a(3) >= 150 && pl.a(3) <= 300) << pl.a(3);
        EXPECT_TRUE(pl.a(4) >= 66 && pl.a(4) <= 80) << pl.a(4);
        EXPECT_LE(pl.a(13), 6) << "walk-up genre";
        EXPECT_LE(pl.a(14), 2) << "crowd reaction class";
    }
}

TEST_F(GeneratedLeague, ClubsDifferInQuality) {
    std::map<int, double> sum;
    for (const Player &pl : players) {
        if (pl.team >= 30) continue;
        // Both kinds of player are brought to one average rating on the same scale, so a club's
        // pitchers and batters can be added together.
        sum[pl.team] += pl.pitcher() ? (pl.a(54) + pl.a(21) + pl.a(23)) / 3.0
                                     : (pl.a(15) + pl.a(16) + pl.a(17)) / 3.0;
    }
    double mean = 0, var = 0;
    for (auto &[team, s] : sum) mean += s / 25 / 30;
    // The spread of the 30 club means around the league mean: s / 25 is one club's mean over its
    // roster. The limits below want clubs that differ clearly, but not so far that one is out of
    // reach.
    for (auto &[team, s] : sum) var += (s / 25 - mean) * (s / 25 - mean) / 30;
    // Individual talent alone would leave about 1.5 points between club means.
    EXPECT_GT(std::sqrt(var), 2.5);
    EXPECT_LT(std::sqrt(var), 8.0);
}

// The real-life figures come from simulated seasons: every club and each of the three
// teams outside the schedule played a season (a start a game, four starters in turn, the
// regulars batting every day), the clubs' at-bats are the clubs' pitchers' at-bats against,
// and the match-up lists stay empty.
TEST_F(GeneratedLeague, RealLifeFiguresComeFromSimulatedSeasons) {
    int64_t batting = 0, against = 0;
    std::map<int, int> starts, rotation;
    std::vector<int> regulars;
    for (const Player &pl : players) {
        const PLAYERDB_FileRecord *r = PLAYERDB_GetRecord(pl.id);
        auto f = [r](int id, int split) { return PLAYERDB_GetFileAttribute(r, id, split); };
        SCOPED_TRACE(pl.id);
        if (pl.team < 30) {
            batting += f(137, 0);
            // Split 20 holds what batters did against the pitcher, split 0 what the player did at
            // bat. Clubs 0..29 play one another, so the two totals must be equal; the other teams
            // are kept out of both sums.
            if (pl.pitcher()) against += f(137, 20);
        }
        if (!pl.pitcher() && pl.shape.depth == 0) regulars.push_back(f(137, 0));
        if (pl.pitcher()) {
            starts[pl.team] += f(164, 0);
            // One pitcher starts each game, so a team's starts add up to its games. Four men
            // taking turns over 162 games get about 40 each, well over the 30 counted on the next
            // line.
            rotation[pl.team] += f(164, 0) >= 30;
            EXPECT_LE(f(156, 14), f(158, 14)) << "saves are save chances";
        }
        if (pl.pitcher() && pl.shape.role == PLAYERDB_CLOSER && pl.team < 30) {
            EXPECT_GT(f(158, 14), 0) << "a closer's save chances";
        }
        // Splits are parts of the overall line.
        for (int split = 1; split <= 13; split++) EXPECT_LE(f(137, split), f(137, 0));
    }
    EXPECT_EQ(batting, against) << "every club at-bat is one against a club pitcher";
    for (const auto &[team, n] : starts) {
        EXPECT_GE(n, 162) << "team " << team;
        EXPECT_LE(n, 166) << "team " << team;
        EXPECT_GE(rotation[team], 4) << "team " << team;
    }
    EXPECT_EQ(starts.size(), 33u);
    std::sort(regulars.begin(), regulars.end());
    ASSERT_FALSE(regulars.empty());
    // The element in the middle of the sorted list is the median, so a few regulars with little
    // playing time do not fail the test, while the 750 below holds for the highest.
    EXPECT_GE(regulars[regulars.size() / 2], 450) << "a regular's at-bats";
    EXPECT_LE(regulars.back(), 750);
}

// Played out by the quick simulation, the generated league looks like a major league of the
// late nineties: the clubs' lines of the second simulated season, the leaders among the
// players with a regular's playing time.
TEST_F(GeneratedLeague, SimulatedSeasonsLookLikeTheLateNineties) {
    double ab = 0, h = 0, tb = 0, hr = 0, k = 0, bb = 0, hbp = 0, sac = 0, runs = 0, sb = 0,
           teamgames = 0;
    double bestaverage = 0, besthr = 0, bestrbi = 0, bestera = 99, bestwins = 0, bestk = 0;
    for (const Player &pl : players) {
        if (pl.team >= 30) continue;
        const PLAYERDB_FileRecord *r = PLAYERDB_GetRecord(pl.id);
        auto f = [r](int id, int split) { return double(PLAYERDB_GetFileAttribute(r, id, split)); };
        // File ids 138 to 141 are singles, doubles, triples and home runs, as the weights 1 to 4
        // in the total bases show.
        const double hits = f(138, 0) + f(139, 0) + f(140, 0) + f(141, 0);
        ab += f(137, 0);
        h += hits;
        tb += f(138, 0) + 2 * f(139, 0) + 3 * f(140, 0) + 4 * f(141, 0);
        hr += f(141, 0);
        k += f(142, 0);
        bb += f(143, 0);
        hbp += f(145, 0);
        sac += f(146, 0) + f(147, 0);
        runs += f(149, 0);
        sb += f(150, 0);
        // 502 plate appearances are the usual qualifying mark for a 162-game season (3.1 a game).
        // Without it a bench player with a few lucky at-bats would lead the averages.
        if (f(137, 0) + f(143, 0) + f(145, 0) + f(146, 0) + f(147, 0) >= 502) {
            bestaverage = std::max(bestaverage, hits / f(137, 0));
            besthr = std::max(besthr, f(141, 0));
            bestrbi = std::max(bestrbi, f(148, 0));
        }
        // Placed after the batting sums, so pitchers' at-bats count in the league's batting line.
        if (!pl.pitcher()) continue;
        teamgames += f(164, 0);
        bestwins = std::max(bestwins, f(154, 14));
        bestk = std::max(bestk, f(142, 20));
        // Attribute 161 counts outs, so 486 outs are 162 innings, the usual qualifying mark, and
        // 27 outs make nine innings: 60 earned runs in 600 outs are an average of 2.70.
        if (f(161, 14) >= 162 * 3) bestera = std::min(bestera, 27 * f(162, 14) / f(161, 14));
    }
    // Stops before the divisions by ab, pa and teamgames below when the season is empty.
    ASSERT_GT(ab, 0);
    const double pa = ab + bb + hbp + sac;
    // Prints the whole line of figures with a failed range, so one run shows which way the
    // simulation has drifted.
    SCOPED_TRACE(::testing::Message()
                 << runs / teamgames << " runs a game, " << h / ab << " / " << (h + bb + hbp) / pa
                 << " / " << tb / ab << ", K " << k / pa << ", BB " << bb / pa << ", HR " << hr / pa
                 << ", steals " << sb / teamgames << "; leaders " << bestaverage << ", " << besthr
                 << " HR, " << bestrbi << " RBI, " << bestwins << " wins, " << bestera << " ERA, "
                 << bestk << " K");
    EXPECT_GE(teamgames, 30 * 162);
    EXPECT_TRUE(runs / teamgames > 4.2 && runs / teamgames < 5.4);
    EXPECT_TRUE(h / ab > 0.260 && h / ab < 0.295);
    EXPECT_TRUE((h + bb + hbp) / pa > 0.325 && (h + bb + hbp) / pa < 0.370);
    EXPECT_TRUE(tb / ab > 0.400 && tb / ab < 0.480);
    EXPECT_TRUE(k / pa > 0.15 && k / pa < 0.22);
    EXPECT_TRUE(bb / pa > 0.075 && bb / pa < 0.105);
    EXPECT_TRUE(hr / pa > 0.022 && hr / pa < 0.034);
    EXPECT_TRUE(sb / teamgames > 0.45 && sb / teamgames < 1.0);
    EXPECT_TRUE(bestaverage > 0.320 && bestaverage < 0.380);
    EXPECT_TRUE(besthr >= 40 && besthr <= 70);
    EXPECT_TRUE(bestrbi >= 115 && bestrbi <= 175);
    EXPECT_TRUE(bestwins >= 18 && bestwins <= 27);
    EXPECT_TRUE(bestera > 1.8 && bestera < 3.2);
    EXPECT_TRUE(bestk >= 200 && bestk <= 330);
}

// The batting lift moves every position player's contact, hit control, power, eye and
// speed by its points, and the pitch lift every pitcher's pitch ratings by its own; the same
// draws give the same players, and their fielding ratings and a pitcher's batting stay as
// they were.
TEST_F(GeneratedLeague, TheLiftsMoveOnlyTheBattingAndThePitches) {
    const std::string settings = qvtest::readfile(sourcedir / "playergen.txt");
    const size_t at = settings.find("\nbattinglift");
    ASSERT_NE(at, std::string::npos);
    // "\nbattinglift" is 12 characters long, so this cuts out the values up to the end of the
    // line; "\npitchlift" below is 10.
    std::istringstream line(settings.substr(at + 12, settings.find('\n', at + 1) - at - 12));
    int lift[5];
    for (int &l : lift) ASSERT_TRUE(line >> l);
    const size_t pat = settings.find("\npitchlift");
    ASSERT_NE(pat, std::string::npos);
    const int pitchlift = std::atoi(settings.c_str() + pat + 10);
    ASSERT_NE(pitchlift, 0) << "a lift of 0 would show nothing";

    TempDir flat;
    // Same sources and seed with both lifts at 0. The two leagues can then be compared player by
    // player.
    copysources(flat / "src", "playergen.txt",
                replaceline(replaceline(settings, "battinglift", "battinglift 0 0 0 0 0"),
                            "pitchlift", "pitchlift 0"));
    // Leaves out the season steps, which is enough because the comparison below touches names and
    // ratings but no figures.
    const qvtest::RunResult run = qvtest::runprogram(
        {(qvtest::bindir() / "qvdata").string(), "--source", (flat / "src").string(), "--out",
         (flat / "install").string(), "--step", "install paths", "--step", "player file"},
        flat.path());
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string bytes = qvtest::readfile(flat / "install/data/zplayers.att");
    ASSERT_EQ(bytes.size(), size_t(4 + 344 * 800 + 481 * 376));

    // File ids: contact, hit control, power, reaction (eye), speed; and arm, arm accuracy,
    // fielding, which the lift leaves alone.
    const int lifted[5] = {59, 60, 61, 69, 66};
    int compared = 0, pitchescompared = 0;
    for (int id = 0; id < 825; id++) {
        SCOPED_TRACE(id);
        PLAYERDB_FileRecord before{};
        const bool pitcher = id < 344;
        // Pitcher 1 starts at 804, the first batter, id 344, at 275204.
        const size_t offset =
            pitcher ? 4 + size_t(id) * 800 : 4 + 344 * 800 + size_t(id - 344) * 376;
        // Copies just the record's own length; the rest of the zeroed struct stays 0 for a batter.
        // This record is read straight from the file's bytes, so the loaded database keeps the
        // shipped league.
        std::memcpy(&before, bytes.data() + offset, pitcher ? 800 : 376);
        const PLAYERDB_FileRecord *now = PLAYERDB_GetRecord(id);
        // Equal names show that both runs drew the same players; otherwise the rating differences
        // would mean nothing.
        ASSERT_STREQ(before.lastName, now->lastName) << "the same draws";
        for (int f : {68, 64, 65})
            EXPECT_EQ(PLAYERDB_GetFileAttribute(&before, f, 0),
                      PLAYERDB_GetFileAttribute(now, f, 0))
                << f;
        for (int k = 0; k < 5; k++) {
            const int was = PLAYERDB_GetFileAttribute(&before, lifted[k], 0);
            const int is = PLAYERDB_GetFileAttribute(now, lifted[k], 0);
            // A rating of exactly 5 or 99 may have been cut off at that limit, so the value the
            // lift was added to is unknown and just the range can be checked. Pitchers must not
            // change at all.
            if (pitcher || was == 5 || was == 99) {
                EXPECT_TRUE(pitcher ? is == was : is >= 5 && is <= 99) << lifted[k];
                continue;
            }
            // The result is held to 5..99: 95 with a lift of 8 gives 99, not 103.
            EXPECT_EQ(is, std::clamp(was + lift[k], 5, 99)) << lifted[k];
            compared++;
        }
        // The fastball, the other pitches and the knuckleball, each with its lowest rating.
        constexpr int pitches[8][2] = {{111, 25}, {113, 20}, {114, 20}, {115, 20},
                                       {116, 20}, {117, 20}, {119, 20}, {120, 40}};
        for (const auto &[f, lowest] : pitches) {
            const int was = PLAYERDB_GetFileAttribute(&before, f, 0);
            const int is = PLAYERDB_GetFileAttribute(now, f, 0);
            // Batters have no pitches to lift, and a pitch rated 0 must stay 0, or the lift would
            // hand a pitcher a pitch he does not throw.
            if (!pitcher || was == 0) {
                EXPECT_EQ(is, was) << f;
            } else if (was > lowest && was < 99) {
                EXPECT_EQ(is, std::clamp(was + pitchlift, lowest, 99)) << f;
                pitchescompared++;
            }
        }
    }
    // 481 batters with 5 ratings allow at most 2405 comparisons. The floor makes sure the skipping
    // above did not empty the test.
    EXPECT_GT(compared, 2000);
    EXPECT_GT(pitchescompared, 800);
}

TEST_F(GeneratedLeague, TheSeedDecidesTheBytes) {
    const std::string first = qvtest::readfile(out->path() / "install/data/zplayers.att");
    // The same seed gives the same bytes: the test build's data set was built from the same
    // sources by another build of the builder, in a process of its own; without it the
    // suite's build is made once more.
    const char *whole = std::getenv("QV_INSTALL");
    if (whole && fs::exists(fs::path(whole) / "data/zplayers.att")) {
        // Comparing inside EXPECT_TRUE keeps the contents of two binary files out of the failure
        // report.
        EXPECT_TRUE(qvtest::readfile(fs::path(whole) / "data/zplayers.att") == first)
            << "same seed, same bytes (is " << whole << " out of date?)";
    } else {
        TempDir again;
        ASSERT_EQ(runqvdata(sourcedir, again / "install").status, 0);
        EXPECT_TRUE(qvtest::readfile(again / "install/data/zplayers.att") == first)
            << "same seed, same bytes";
    }

    TempDir other;
    const std::string settings = qvtest::readfile(sourcedir / "playergen.txt");
    copysources(other / "src", "playergen.txt", replaceline(settings, "seed ", "seed 4242"));
    const qvtest::RunResult run = runqvdata(other / "src", other / "install");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string changed = qvtest::readfile(other / "install/data/zplayers.att");
    // The seed changes what the records hold, not how many there are.
    EXPECT_EQ(changed.size(), first.size());
    EXPECT_FALSE(changed == first);
}

TEST_F(GeneratedLeague, BadSourcesAreRefusedByName) {
    const std::string teams = qvtest::readfile(sourcedir / "teams.txt");
    const std::string settings = qvtest::readfile(sourcedir / "playergen.txt");
    // One broken source: the file whose text is replaced, its new text, and a part of the message
    // the builder must give.
    struct Case {
        const char *file;
        std::string text;
        const char *message;
    };
    // Each case breaks one rule and keeps the other files as shipped, so the message can be traced
    // to it. Several sit just past a limit: control 12 where 13 is the lowest, lifts of 41 where
    // 40 is the highest, slot 25 where rosters end at 24. The last two replace the whole file
    // instead of a line.
    const Case cases[] = {
        {"teams.txt",
         replaceline(teams, "club | 1 ",
                     "club | 1 | Vellmar Bay | Kestrels | CPH | KEST | 7A2E1F E3B448 | vell"),
         "abbreviation 'CPH' is used twice"},
        {"teams.txt",
         replaceline(teams, "division   | 1 | 1", "division   | 1 | 1 | Central | 19 | 23"),
         "holds clubs 19 to 24"},
        {"teams.txt", replaceline(teams, "club | 29 ", ""), "clubs 0..29"},
        {"playergen.txt", replaceline(settings, "pitchercontrol", "pitchercontrol   12 96"),
         "from 13 to 99"},
        {"playergen.txt", replaceline(settings, "battinglift", "battinglift 8 9 13 11"),
         "battinglift takes 5 values"},
        {"playergen.txt", replaceline(settings, "pitchlift", "pitchlift 41"), "pitchlift: '41'"},
        {"playergen.txt", replaceline(settings, "pitchlift", ""), "'pitchlift' is missing"},
        {"playergen.txt", replaceline(settings, "battinglift", "battinglift 8 9 41 11 0"),
         "from -30 to 40"},
        {"playergen.txt", replaceline(settings, "bats", "bats 70 25 6"), "add up to 100"},
        {"playergen.txt", replaceline(settings, "seed", ""), "'seed' is missing"},
        {"playergen.txt", replaceline(settings, "slugger", "slugger 3 25 Dusty Quarrington"),
         "slugger takes a club"},
        {"playergen.txt", replaceline(settings, "slugger", "slugger 3 14 Dusty Quarrington"),
         "holds a pitcher"},
        {"pitcherbanks.txt", "00 06\n", "no bank besides"},
        {"names.txt", "first-start Al\n", "is empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // A fresh directory for each case, so the check that no zplayers.att exists cannot be
        // misled by an earlier run.
        TempDir dir;
        copysources(dir / "src", c.file, c.text);
        const qvtest::RunResult run = runqvdata(dir / "src", dir / "install");
        EXPECT_NE(run.status, 0);
        // The output must name both the file and the problem, so that whoever edits the sources
        // knows where to look.
        EXPECT_NE(run.output.find(c.file), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(dir / "install/data/zplayers.att"));
    }
}

} // namespace

namespace {

// Every player's two match-up lists: five players each of the other kind and of other
// clubs, found by picture number, no one twice in a list, and none of the best five among
// the worst five.
TEST_F(GeneratedLeague, MatchUpListsNameOpponentsOfOtherClubs) {
    for (const Player &pl : players) {
        const PLAYERDB_FileRecord *r = PLAYERDB_GetRecord(pl.id);
        // The lists are ten attributes in a row, 78..87 for pitchers and 24..33 for the others:
        // first the best five, then the worst five.
        const int first = pl.pitcher() ? 78 : 24;
        std::set<int> best, worst;
        for (int k = 0; k < 10; k++) {
            const int other = PLAYERDB_FindByPictureId(PLAYERDB_GetFileAttribute(r, first + k, 0));
            // Must stop the test here, because other is used to fetch a record on the next line.
            ASSERT_GE(other, 0) << pl.id << " attribute " << first + k;
            // File attribute 0 is the player's team, so a team-mate in the list fails.
            EXPECT_NE(PLAYERDB_GetFileAttribute(PLAYERDB_GetRecord(other), 0, 0), pl.team) << pl.id;
            EXPECT_NE(other < 344, pl.pitcher()) << pl.id;
            // Each half has its own set, so this finds a repeat within one list; a player in both
            // lists is found by the loop below.
            EXPECT_TRUE((k < 5 ? best : worst).insert(other).second) << pl.id << " twice";
        }
        for (int id : best) EXPECT_EQ(worst.count(id), 0u) << pl.id;
    }
}

} // namespace
