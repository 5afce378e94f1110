// The end of a whole one-inning game over direct TCP/IP between two qvgame processes whose
// timers run at other rates, or that play in other batches: one machine reaches the final a
// few frames before the other, and the link stays up until both have. Each machine exits 0
// with the same box score, trace and event log.
//
// "--turn-ticks 2" plays as the program does at its timer's pace: each frame as soon as both
// machines hold it, so that at 100 ticks a second it has built no frame beyond those it
// played; the other machine's batch of four ticks may need one more at the final.
//
// Two games stop at a tick in the middle of the other machine's batch, which shows the
// fault within a minute every time; the whole games show it when their final falls so.
//
// The games play at the same time (a pair waits on the real clock for most of its wall
// time); at 100 ticks a second a one-inning game takes ten minutes or more.
#include "wholelinkgame.h"

#include <map>
#include <memory>

namespace {

using namespace wholelink;

constexpr int GAMESECONDS = 1800;

struct Rates {
    const char *name;
    std::vector<std::string> host, guest;
    bool finish = true;
};

// A game stopped at tick 3,002 ends in the middle of the other machine's batch of four
// ticks (3,000 to 3,003), whose second frame the machine that played in twos has not
// needed: at 100 ticks a second it has not built it yet when it stops.
const std::vector<std::string> PACED = {"--rate", "100", "--turn-ticks", "2"};
const std::vector<std::string> PACEDSTOP = {"--rate", "100", "--turn-ticks", "2", "--ticks", "3002"};
const std::vector<std::string> STOP = {"--ticks", "3002"};

const Rates CASES[] = {
    {"ProgramPacedHostAt100", PACED, {}},
    {"ProgramPacedJoinerAt100", {}, PACED},
    {"ProgramPacedHostAndJoinerBothAt100", PACED, {"--rate", "100"}},
    {"HostAt100JoinerAt1000", {"--rate", "100"}, {}},
    {"ProgramPacedHostStopsInTheJoinersBatch", PACEDSTOP, STOP, false},
    {"ProgramPacedJoinerStopsInTheHostsBatch", STOP, PACEDSTOP, false},
};

// The box score without its line of the ticks run: a machine that plays in twos stops two
// ticks before one that plays in fours, at the same final.
std::string scoreonly(const std::string &out) {
    std::string box = boxscore(out);
    for (const char *line : {"Final after ", "Unfinished: stopped after "}) {
        const size_t at = box.find(line);
        if (at != std::string::npos) box.erase(at, box.find('\n', at) + 1 - at);
    }
    return box;
}

// Both machines left with status 0 after the same game: box score, trace and event log.
void expectbothended(LinkPair &p, bool finish) {
    EXPECT_EQ(reap(p.host, GAMESECONDS), 0) << slurp(p.dir + "/host.out");
    EXPECT_EQ(reap(p.guest, GAMESECONDS), 0) << slurp(p.dir + "/guest.out");
    const std::string host = slurp(p.dir + "/host.out"), guest = slurp(p.dir + "/guest.out");
    for (const std::string *out : {&host, &guest}) {
        EXPECT_EQ(out->find("was lost"), std::string::npos) << *out;
        if (finish) {
            EXPECT_NE(out->find("\nFinal after "), std::string::npos) << *out;
        }
    }
    EXPECT_NE(scoreonly(host).find("\n"), std::string::npos) << host;
    EXPECT_EQ(scoreonly(host), scoreonly(guest));
    std::string a, b;
    const int line = firstdifference(slurp(p.dir + "/host.trace"), slurp(p.dir + "/guest.trace"), &a, &b);
    EXPECT_EQ(line, 0) << "first differing trace line " << line << ":\n  host:   " << a
                       << "\n  joiner: " << b;
    const std::string events = slurp(p.dir + "/host-events.txt");
    EXPECT_GT(events.size(), finish ? 100u : 10u);
    EXPECT_EQ(events, slurp(p.dir + "/guest-events.txt"));
}

class LinkGameEnds : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (install().empty() || access((install() + "/install.dat").c_str(), R_OK) != 0) return;
        const ::testing::TestSuite *suite =
            ::testing::UnitTest::GetInstance()->current_test_suite();
        for (int t = 0; suite && t < suite->total_test_count(); t++) {
            const ::testing::TestInfo &info = *suite->GetTestInfo(t);
            if (!info.should_run()) continue;
            for (const Rates &c : CASES) {
                if (info.name() != std::string(c.name)) continue;
                auto pair = std::make_unique<LinkPair>();
                if (pair->open()) {
                    const std::string port = std::to_string(freeport(false));
                    std::vector<std::string> host = {"--seed", "7"};
                    host.insert(host.end(), c.host.begin(), c.host.end());
                    pair->start({{"tcp-host", port}, host, {}},
                                {{"tcp-join", "127.0.0.1", port}, c.guest, {}}, 1);
                }
                games()[c.name] = std::move(pair);
            }
        }
    }
    static void TearDownTestSuite() { games().clear(); }
    void SetUp() override {
        if (install().empty() || access((install() + "/install.dat").c_str(), R_OK) != 0)
            GTEST_SKIP() << "no install tree (QV_INSTALL)";
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(games().count(name), 1u) << name;
        pair = games()[name].get();
        ASSERT_FALSE(pair->dir.empty());
    }
    void TearDown() override {
        if (pair) pair->close();
    }
    static std::map<std::string, std::unique_ptr<LinkPair>> &games() {
        static std::map<std::string, std::unique_ptr<LinkPair>> all;
        return all;
    }
    LinkPair *pair = nullptr;
};

TEST_F(LinkGameEnds, ProgramPacedHostAt100) { expectbothended(*pair, true); }
TEST_F(LinkGameEnds, ProgramPacedJoinerAt100) { expectbothended(*pair, true); }
TEST_F(LinkGameEnds, ProgramPacedHostAndJoinerBothAt100) { expectbothended(*pair, true); }
TEST_F(LinkGameEnds, HostAt100JoinerAt1000) { expectbothended(*pair, true); }
TEST_F(LinkGameEnds, ProgramPacedHostStopsInTheJoinersBatch) { expectbothended(*pair, false); }
TEST_F(LinkGameEnds, ProgramPacedJoinerStopsInTheHostsBatch) { expectbothended(*pair, false); }

} // namespace
