// The end of a whole one-inning game over direct TCP/IP between two qvgame processes whose
// timers run at other rates, or that play in other batches: one machine reaches the final a
// few frames before the other, and the link stays up until both have. Each machine exits 0
// with the same box score, trace and event log.
//
// "--turn-ticks 2" plays as the program does at its timer's pace: each frame as soon as both
// machines hold it, so that at 100 ticks a second it has built no frame beyond those it
// played; the other machine's batch of four ticks may need one more at the final.
//
// The games play at the same time (a pair waits on the real clock for most of its wall
// time); at 100 ticks a second a one-inning game takes some six minutes.
#include "wholelinkgame.h"

#include <map>
#include <memory>

namespace {

using namespace wholelink;

constexpr int GAMESECONDS = 1800;

struct Rates {
    const char *name;
    std::vector<std::string> host, guest;
};

const Rates CASES[] = {
    {"ProgramPacedHostAt100", {"--rate", "100", "--turn-ticks", "2"}, {}},
    {"ProgramPacedJoinerAt100", {}, {"--rate", "100", "--turn-ticks", "2"}},
    {"ProgramPacedHostAndJoinerBothAt100", {"--rate", "100", "--turn-ticks", "2"}, {"--rate", "100"}},
    {"HostAt100JoinerAt1000", {"--rate", "100"}, {}},
};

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

TEST_F(LinkGameEnds, ProgramPacedHostAt100) { pair->expectsamegame(GAMESECONDS); }
TEST_F(LinkGameEnds, ProgramPacedJoinerAt100) { pair->expectsamegame(GAMESECONDS); }
TEST_F(LinkGameEnds, ProgramPacedHostAndJoinerBothAt100) { pair->expectsamegame(GAMESECONDS); }
TEST_F(LinkGameEnds, HostAt100JoinerAt1000) { pair->expectsamegame(GAMESECONDS); }

} // namespace
