// The game's sounds in the built install tree: every patch the game and its crowd play is
// in the game bank (the held and the long cheer loop), the crowd definition sets with its
// bank, and every club has its fanfare stream.
#include "lib/sndfixture.h"
#include "sndcrowd.h"

#include <fstream>
#include <sstream>

namespace {

using namespace sndtest;

std::filesystem::path installed() {
    const char *root = std::getenv("QV_INSTALL");
    return root ? std::filesystem::path(root) : std::filesystem::path();
}

std::vector<uint8_t> bytes(const std::filesystem::path &file) {
    const std::string s = qvtest::readfile(file);
    return std::vector<uint8_t>(s.begin(), s.end());
}

class GameSound : public SoundTest {
  protected:
    void SetUp() override {
        if (installed().empty() || !std::filesystem::exists(installed() / "sfx" / "zcrowd.orc"))
            GTEST_SKIP() << "no built install tree";
        SoundTest::SetUp();
    }
};

TEST_F(GameSound, TheGameBankHoldsEveryPatchPlayed) {
    blocks.push_back(bytes(installed() / "sfx" / "ZSNDBANK.GEN")); // kept until the teardown
    const int32_t slot = addblock(blocks.back());
    ASSERT_GE(slot, 0);
    std::vector<int> played = {23, 37, 44, 64, 65};
    for (auto [lo, hi] : {std::pair{5, 20}, {25, 35}, {40, 42}, {46, 49}, {51, 55}, {57, 59}})
        for (int p = lo; p <= hi; p++) played.push_back(p);
    for (int patch : played) {
        SCOPED_TRACE(patch);
        const SNDHANDLE h = play(slot, patch, 60, 100);
        ASSERT_GE(h, 0);
        ticks(600);
        // The held cheer and the long cheer play until they are faded out.
        EXPECT_EQ(SNDfinished(h), patch == 14 || patch == 25 ? 0 : 1);
        SNDstopall();
    }
}

TEST_F(GameSound, TheCrowdDefinitionSetsWithItsBank) {
    blocks.push_back(bytes(installed() / "sfx" / "zsndcrwd.gen"));
    const int32_t slot = addblock(blocks.back());
    blocks.push_back(bytes(installed() / "sfx" / "zcrowd.orc"));
    std::vector<uint8_t> &def = blocks.back();
    ASSERT_GE(slot, 0);
    ASSERT_EQ(SNDcrowdsetsized(slot, reinterpret_cast<SNDCROWD *>(def.data()),
                               static_cast<int32_t>(def.size())),
              0);
    const SNDCROWD &d = *reinterpret_cast<const SNDCROWD *>(def.data());
    EXPECT_LT(d.low + d.lowspread, d.high - d.highspread);
    for (int cue = 0; cue <= 8; cue++) EXPECT_EQ(d.cues[cue].present, 1) << cue;
    ASSERT_EQ(SNDcrowdstart(100), 0);
    for (int cue = 0; cue <= 8; cue++) EXPECT_EQ(SNDcrowdcue(cue), 0) << cue;
    // From murmur to roar: the level climbs with the mix.
    SNDcrowdmix(511);
    ticks(400);
    const SNDCROWDINFO i = iSNDcrowdinfo();
    EXPECT_GT(i.level, 300);
    for (int l = 0; l < SNDCROWD_LAYERS; l++) EXPECT_EQ(SNDfinished(i.layers[l]), 0) << l;
    SNDcrowdstop();
}

TEST_F(GameSound, EveryClubHasItsFanfare) {
    std::ifstream teams(std::string(QV_SOURCE_DIR) + "/data/teams.txt");
    std::string line;
    int clubs = 0;
    while (std::getline(teams, line)) {
        if (line.rfind("club", 0) != 0) continue;
        std::vector<std::string> f;
        std::istringstream in(line);
        for (std::string part; std::getline(in, part, '|');) {
            part.erase(0, part.find_first_not_of(' '));
            part.erase(part.find_last_not_of(' ') + 1);
            f.push_back(part);
        }
        ASSERT_GE(f.size(), 6u);
        const std::string s = qvtest::readfile(installed() / "music" / ("ZSTF" + f[5] + ".ASF"));
        ASSERT_GE(s.size(), 8u) << f[5];
        EXPECT_EQ(s.substr(0, 4), "SCHl") << f[5];
        clubs++;
    }
    EXPECT_EQ(clubs, 30);
    for (const char *name : {"zodds.asf", "zmenu06.asf", "zmenu07.asf", "zmenu01.asf"})
        EXPECT_EQ(qvtest::readfile(installed() / "music" / name).substr(0, 4), "SCHl") << name;
}

} // namespace
