// The computer manager's tables: the source, its faults, the checks, the files as the game
// loads them, and the situation sheet run through the game's own decisions.
#include "aitables.h"

#include "strategy/strategyfixture.h"

#include "loadfile.h"
#include "mem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// An unreadable file comes back as an empty string with no failure here; it shows up later, when
// the text is searched or parsed.
std::string readsource(const char *name) {
    std::ifstream in(fs::path(QV_SOURCE_DIR) / "data" / "ai" / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Parses afresh on each call and returns by value, so a test may spoil its set and call again for
// a clean one. A parse failure is reported but does not stop the test.
AITABLES_Set builtset() {
    AITABLES_Set set;
    std::string error;
    EXPECT_TRUE(AITABLES_Parse(readsource("manager.txt"), set, error)) << error;
    return set;
}

TEST(AiTables, TheSourceBuildsTwelveTablesThatPassTheChecks) {
    const AITABLES_Set set = builtset();
    // Expected bytes per table, in the order of the CPUMGR_ table numbers. The bunt table's 1110,
    // for example, is 30 rows of 37.
    const int sizes[CPUMGR_TABLES] = {510,  1050, 1170, 1110, 1110, 1140,
                                      1110, 930,  450,  90,   108,  30};
    for (int t = 0; t < CPUMGR_TABLES; t++) EXPECT_EQ(int(set.bytes[size_t(t)].size()), sizes[t]);
    std::string error;
    EXPECT_TRUE(AITABLES_Check(set, error)) << error;
    // Each club's row is written where the game reads it: a club whose manager plays small
    // ball has its bunt entries raised by the dial.
    const std::string source = readsource("manager.txt");
    // The search text is 18 characters long, club number padded to two places, so at + 18 is the
    // first character of the dial's value. Changing the spacing in the source means changing both
    // the text and the 18.
    const size_t at = source.find("club  7 smallball=");
    ASSERT_NE(at, std::string::npos);
    const int notches = std::atoi(source.c_str() + at + 18);
    const int8_t *average = set.bytes[CPUMGR_BUNT].data() + CPUMGR_TeamRow(0) * 37;
    const int8_t *club = set.bytes[CPUMGR_BUNT].data() + CPUMGR_TeamRow(7) * 37;
    const size_t z = source.find("club  0 smallball=");
    const int notches0 = std::atoi(source.c_str() + z + 18);
    // Club 0 has a dial of its own, so only the difference in dials can be tested, at two points a
    // notch: dials of 3 and 1 would put the entries 4 apart. Entry 0 is the control, equal in both
    // rows.
    EXPECT_EQ(club[6 + 1] - average[6 + 1],
              2 * (notches - notches0)); // runner on first, nobody out
    EXPECT_EQ(club[0], average[0]);
}

TEST(AiTables, FaultsInTheSourceNameTheirLine) {
    const std::string good = readsource("manager.txt");
    struct Case {
        const char *from, *to, *message;
    };
    // Each case makes one edit to a good source: the text to find, its replacement, and a part of
    // the error expected. Only the first occurrence is replaced, so the text must first appear at
    // the place meant.
    const Case cases[] = {
        {"group count 4", "group count 5", "not 'count' of 5"},
        {"table ZIBB.AIT", "table ZIBX.AIT", "no table is called 'ZIBX.AIT'"},
        {"  0-0           0  first pitch: a pitch-out gives the batter the count",
         "  0-0           0", "needs its reason"},
        {"  0-0           0  first pitch: a pitch-out gives the batter the count", "",
         "ends 1 entries short"},
        {"  0-0           0  first pitch", "  0-0         300  first pitch",
         "a value is a signed byte"},
        {"walks=", "walkz=", "no dial is called 'walkz'"},
        {"gap200,gap130", "gap200,gap999", "has no entry 'gap999'"},
        {"table ZSTEAL.AIT", "tablex ZSTEAL.AIT", "an entry outside a group"},
    };
    for (const Case &c : cases) {
        std::string text = good;
        const size_t at = text.find(c.from);
        // Guards against a source that was reworded so that the case no longer applies. It ends
        // the whole test, leaving later cases untried.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::strlen(c.from), c.to);
        AITABLES_Set set;
        std::string error;
        EXPECT_FALSE(AITABLES_Parse(text, set, error)) << c.from;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // With a start position of 0, rfind can match only at the very front, so the message must
        // begin with "line ".
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
    }
}

TEST(AiTables, TheChecksRefuseOffScaleMomentumAndNearCertainDecisions) {
    std::string error;
    AITABLES_Set set = builtset();
    // Rows here are 18 bytes long, so index 71 is the last entry of row 3, the row the error has
    // to name.
    set.bytes[CPUMGR_MOMOFFENSE][3 * 18 + 17] = 40; // a home run worth far more
    EXPECT_FALSE(AITABLES_Check(set, error));
    EXPECT_NE(error.find("ZMOMOFF.AIT row 3"), std::string::npos) << error;

    set = builtset();
    for (int8_t &b : set.bytes[CPUMGR_HITANDRUN]) b = 20;
    EXPECT_FALSE(AITABLES_Check(set, error));
    EXPECT_NE(error.find("ZHITNRUN.AIT"), std::string::npos) << error;

    // The steal adds its club's part to the shared part: each half far from certain on
    // its own, together a runner who goes on nearly every pitch.
    set = builtset();
    // Fills all 30 rows of 15: the first twelve entries get 40 and the last three get 0.
    for (int r = 0; r < 30; r++)
        for (int i = 0; i < 15; i++)
            set.bytes[CPUMGR_STEALTEAM][size_t(r * 15 + i)] = i < 12 ? 40 : 0;
    for (int i = 0; i < 27; i++) set.bytes[CPUMGR_STEAL][size_t(i)] = 12;
    // Puts one altered table at a time into an otherwise good set. Both must pass alone, which
    // proves that the refusal below comes from their sum.
    for (int t : {int(CPUMGR_STEALTEAM), int(CPUMGR_STEAL)}) {
        AITABLES_Set half = builtset();
        half.bytes[size_t(t)] = set.bytes[size_t(t)];
        EXPECT_TRUE(AITABLES_Check(half, error)) << error;
    }
    EXPECT_FALSE(AITABLES_Check(set, error));
    EXPECT_NE(error.find("ZSTEALTT.AIT with ZSTEAL.AIT"), std::string::npos) << error;

    set = builtset();
    // One byte less than the table's 30, so the size itself must be refused.
    set.bytes[CPUMGR_STEAL].resize(29);
    EXPECT_FALSE(AITABLES_Check(set, error));
    EXPECT_NE(error.find("ZSTEAL.AIT holds 29 bytes"), std::string::npos) << error;
}

class AiTableFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!ramheapexists()) initram();
        // The process number keeps test runs going on at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("aitables_" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    // A failed ASSERT returns from this helper only; the calling test carries on.
    void write(int t, const std::vector<int8_t> &bytes) {
        const fs::path file = folder / CPUMGR_tableInfo[t].file;
        ASSERT_EQ(savefileadrquiet(file.c_str(), bytes.data(), int32_t(bytes.size())),
                  int32_t(bytes.size()));
    }
    fs::path folder;
};

TEST_F(AiTableFiles, BuiltTablesReadBackAndBadFilesKeepTheOldTable) {
    const AITABLES_Set set = builtset();
    for (int t = 0; t < CPUMGR_TABLES; t++) write(t, set.bytes[size_t(t)]);
    for (int t = 0; t < CPUMGR_TABLES; t++) {
        // Overwrites the table first, so a match afterwards can come only from the file and not
        // from what was already in memory.
        std::memset(CPUMGR_tables[t], 0x55, set.bytes[size_t(t)].size());
        EXPECT_EQ(CPUMGR_LoadTable(t, folder.c_str()), 1);
        EXPECT_EQ(
            std::memcmp(CPUMGR_tables[t], set.bytes[size_t(t)].data(), set.bytes[size_t(t)].size()),
            0);
    }
    // A short file would mix old and new bytes: refused, the table kept.
    std::vector<int8_t> shortfile(set.bytes[CPUMGR_BUNT].begin(), set.bytes[CPUMGR_BUNT].end() - 1);
    // Fills the 1109 bytes with a value of their own, so that even a partial copy would show in
    // the comparison.
    for (int8_t &b : shortfile) b = 9;
    write(CPUMGR_BUNT, shortfile);
    EXPECT_EQ(CPUMGR_LoadTable(CPUMGR_BUNT, folder.c_str()), 0);
    EXPECT_EQ(std::memcmp(CPUMGR_tables[CPUMGR_BUNT], set.bytes[CPUMGR_BUNT].data(), 1110), 0);
    // A longer file is read up to the table's size.
    std::vector<int8_t> longfile(1200, 7);
    write(CPUMGR_BUNT, longfile);
    EXPECT_EQ(CPUMGR_LoadTable(CPUMGR_BUNT, folder.c_str()), 1);
    // Index 1109 is the last byte of the table, so the load ran to its end.
    EXPECT_EQ(CPUMGR_tables[CPUMGR_BUNT][1109], 7);
    // A missing file keeps the table too.
    fs::remove(folder / "ZSTEAL.AIT");
    EXPECT_EQ(CPUMGR_LoadTable(CPUMGR_STEAL, folder.c_str()), 0);
    EXPECT_EQ(std::memcmp(CPUMGR_tables[CPUMGR_STEAL], set.bytes[CPUMGR_STEAL].data(), 30), 0);
}

// ---------------------------------------------------------------------------------------
// The situation sheet.

class SituationSheet : public strategytest::StrategyFixture {
  protected:
    // The chance of yes over every draw the decision could take.
    static double chance(const std::map<std::string, std::string> &s) {
        auto get = [&](const char *key, int fallback) {
            const auto it = s.find(key);
            return it == s.end() ? fallback : std::atoi(it->second.c_str());
        };
        GAME_state[GAME_INNING] = uint8_t(get("inning", 1));
        // Read by position, so balls and strikes must be one digit each: "3-1" gives 3 and 1.
        const std::string c = s.count("count") ? s.at("count") : "0-0";
        count(c[0] - '0', c[2] - '0', get("outs", 0));
        const std::string b = s.count("bases") ? s.at("bases") : "---";
        // Each base has its fixed place in the text and its own bit: "1-3" gives 1 + 4 = 5.
        bases((b[0] == '1' ? 1 : 0) | (b[1] == '2' ? 2 : 0) | (b[2] == '3' ? 4 : 0));
        const int margin = get("margin", 0);
        // A margin becomes a score with one side at zero: -2 gives 0 and 2.
        score(margin > 0 ? margin : 0, margin < 0 ? -margin : 0);
        GAME_state[GAME_ORDERINDEX + 1] = uint8_t(get("order", 0));
        GAME_state[GAME_HOMETEAM + 1] = uint8_t(get("team", 0));
        batter(15, get("contact", 50)), batter(16, get("control", 50)),
            batter(17, get("power", 50));
        setrating(1, 4, 15, get("deck", 50)), setrating(1, 4, 16, get("deck", 50));
        for (int slot = 5; slot <= 7; slot++) setrating(1, slot, 22, get("speed", 50));
        setrating(0, 0, 19, get("arm", 50));
        const std::string d = s.at("decision");
        int32_t lead = GAME_NONE;
        // Searches from third base down and stops at the first runner found, so lead is the one
        // furthest along, or GAME_NONE with the bases empty.
        for (int base = 3; base >= 1 && lead == GAME_NONE; base--) lead = GAME_block.runners[base];
        int yes = 0;
        for (int draw = 0; draw < 32768; draw++) {
            // Set again before every decision, so that each one starts from its own draw. The
            // decision's result is added to the count, so it has to be 0 or 1.
            strategytest::draws = {draw};
            if (d == "bunt")
                yes += CPUMGR_DecideBunt();
            else if (d == "hitandrun")
                yes += CPUMGR_DecideHitAndRun();
            else if (d == "steal")
                yes += CPUMGR_DecideSteal(lead);
            else if (d == "walk")
                yes += CPUMGR_DecideIntentionalWalk(14);
            else if (d == "pitchout")
                yes += CPUMGR_DecidePitchOut();
            else
                ADD_FAILURE() << "no decision " << d;
        }
        return yes / 32768.0;
    }
};

TEST_F(SituationSheet, ChancesKeepTheSheetsOrder) {
    const AITABLES_Set set = builtset();
    // Copies straight into the game's tables, without files; this must come before the first
    // chance is worked out.
    for (int t = 0; t < CPUMGR_TABLES; t++)
        std::memcpy(CPUMGR_tables[t], set.bytes[size_t(t)].data(), set.bytes[size_t(t)].size());
    std::istringstream in(readsource("situations.txt"));
    std::map<std::string, double> chances;
    std::string line;
    int orders = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word, name;
        if (!(words >> word) || word[0] == '#') continue;
        if (word == "situation") {
            std::map<std::string, std::string> s;
            words >> name >> s["decision"];
            // Splits each remaining word at its equals sign: "outs=1" stores "1" under "outs".
            while (words >> word)
                s[word.substr(0, word.find('='))] = word.substr(word.find('=') + 1);
            chances[name] = chance(s);
            EXPECT_LT(chances[name], 0.5) << name; // per pitch: far from certain
        } else if (word == "order") {
            std::string previous, sign;
            words >> previous;
            // Situations must stand above the lines that refer to them. Without this check, a
            // misspelt name would be added by the map's [] with a chance of 0.
            ASSERT_TRUE(chances.count(previous)) << previous;
            // The sign is read but not looked at: names always run from the greater chance to the
            // smaller, and equal chances fail. A chain of three names makes two comparisons.
            while (words >> sign >> name) {
                ASSERT_TRUE(chances.count(name)) << name;
                EXPECT_GT(chances[previous], chances[name]) << previous << " > " << name;
                previous = name;
                orders++;
            }
        } else if (word == "never") {
            words >> name;
            ASSERT_TRUE(chances.count(name)) << name;
            // Exact equality is sound here, since the chance is 0 only when not one draw said yes.
            EXPECT_EQ(chances[name], 0) << name;
        }
    }
    // An empty or unread sheet would otherwise pass without comparing anything.
    EXPECT_GE(orders, 8);
    for (const auto &[name, p] : chances) std::printf("%-28s %6.2f%%\n", name.c_str(), 100 * p);
}

} // namespace
