// The default motion data: the data builder's banks read back through the game's loader,
// the contract checker over them (and over a broken copy), the contact sheet, and the
// builder's refusal of broken sources.
#include "anim.h"
#include "mem.h"
#include "r3dpictures.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using qvtest::runprogram;

namespace {

class MotionData : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        out = new qvtest::TempDir();
        // Only the steps the motion banks stand on.
        built = runprogram({(qvtest::bindir() / "qvdata").string(), "--source",
                            std::string(QV_SOURCE_DIR) + "/data", "--out", out->path().string(),
                            "--step", "install paths", "--step", "player file", "--step",
                            "motion banks"},
                           out->path());
    }
    static void TearDownTestSuite() {
        delete out;
        out = nullptr;
    }
    void SetUp() override {
        if (!ramheapexists()) initram();
    }
    void TearDown() override { ANIM_FreeMotionBank(); }
    static fs::path data() { return out->path() / "data"; }
    static qvtest::TempDir *out;
    static qvtest::RunResult built;
};
qvtest::TempDir *MotionData::out = nullptr;
qvtest::RunResult MotionData::built;

std::vector<std::pair<int, int>> pitcherpairs() {
    std::ifstream f(std::string(QV_SOURCE_DIR) + "/data/pitcherbanks.txt");
    std::vector<std::pair<int, int>> pairs;
    for (std::string line; std::getline(f, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream w(line);
        int a, b;
        if (w >> a >> b) pairs.emplace_back(a, b);
    }
    return pairs;
}

int tags(int id) {
    const ANIM_SequenceHeader *h = ANIM_GetSequenceHeader(id);
    int n = 0;
    for (int k = 0; h && k < h->keyframes; k++) {
        int32_t avail;
        const uint8_t *p = ANIM_KeyframeBytes(id, k, &avail);
        int16_t v[64];
        if (ANIM_DecodeKeyframe(v, 3 * h->joints + 4, p, avail) < 0) return -1;
        n += (v[3 * h->joints + 3] >> 8) != 0;
    }
    return n;
}

TEST_F(MotionData, TheBuilderWritesBanksTheGameLoads) {
    ASSERT_EQ(built.status, 0) << built.output;
    EXPECT_NE(built.output.find("keep their contracts"), std::string::npos) << built.output;
    // The 3D card's bank: the same sequences, skeletons and vertices; its texture bytes
    // address the card's sheets (a skinned body's from its picture's corner in sheet units,
    // the ball's absolutely on its sheet).
    const std::string soft = qvtest::readfile(data() / "bb99mot.mot");
    const std::string card = qvtest::readfile(data() / "bb99motx.mot");
    ASSERT_EQ(soft.size(), card.size());
    EXPECT_EQ(soft.substr(0, ANIM_BODYAREA5), card.substr(0, ANIM_BODYAREA5));
    auto word = [&](int m, int w) {
        int32_t v;
        std::memcpy(&v, soft.data() + ANIM_BODYRECORDS + 40 * m + 4 * w, 4);
        return v;
    };
    for (int m : {0, 11, 19}) {
        ASSERT_GT(word(m, 8), 0) << m;
        const size_t at = size_t(ANIM_BODYAREA6 + word(m, 9));
        const int slot = uint8_t(soft[at + 16]) | (uint8_t(soft[at + 17]) << 8);
        const bool rigid = m == 0;
        const int picture = rigid ? 86 : R3D_SlotPicture(slot);
        for (int k = 0; k < 8; k++)
            EXPECT_EQ(uint8_t(card[at + 8 + size_t(k)]),
                      R3D_CardTextureByte(uint8_t(soft[at + 8 + size_t(k)]), picture, k & 1, rigid))
                << "model " << m << " byte " << k;
    }
    ASSERT_EQ(ANIM_LoadMotionBankFile((data() / "bb99mot.mot").c_str()), 1) << ANIM_bankError;
    for (int id = 0; id < ANIM_MAINSEQUENCES; id++) {
        EXPECT_GT(ANIM_GetSequenceLength(id), 1) << id;
        EXPECT_GT(ANIM_GetSequenceRate(id), 0) << id;
    }
    const std::vector<std::pair<int, int>> pairs = pitcherpairs();
    ASSERT_FALSE(pairs.empty());
    for (const auto &[a, b] : pairs) {
        char name[32];
        std::snprintf(name, sizeof name, "yp%02d%02d.mot", a, b);
        ASSERT_EQ(ANIM_LoadPitcherBankFile((data() / name).c_str(), a * 100 + b), 1) << name;
        EXPECT_EQ(tags(ANIM_PITCHERBIT), 1) << name;
        EXPECT_EQ(tags(ANIM_PITCHERBIT + 1), 1) << name;
    }
}

TEST_F(MotionData, TheCheckerPassesTheBanksAndCatchesABrokenOne) {
    ASSERT_EQ(built.status, 0) << built.output;
    const std::string checker = (qvtest::bindir() / "motioncheck").string();
    const qvtest::RunResult good = runprogram({checker, data().string()}, out->path());
    EXPECT_EQ(good.status, 0) << good.output;

    // A copy whose run (108) no longer loops, whose step-out of stance 49 (52) is a byte
    // copy of stance 79's (84), and whose bank for the motion numbers 2 and 1 holds the
    // deliveries of the bank for 1 and 1.
    qvtest::TempDir broken;
    for (const auto &e : fs::directory_iterator(data()))
        fs::copy_file(e.path(), broken / e.path().filename().string());
    std::string bank = qvtest::readfile(broken / "bb99mot.mot");
    bank[ANIM_HEADERS + 16 * 108 + 4] = static_cast<char>(bank[ANIM_HEADERS + 16 * 108 + 4] & ~1);
    bank.replace(ANIM_HEADERS + 16 * 52, 16, bank.substr(ANIM_HEADERS + 16 * 84, 16));
    qvtest::writefile(broken / "bb99mot.mot", bank);
    qvtest::writefile(broken / "bb99motx.mot", bank);
    qvtest::writefile(broken / "yp0201.mot", qvtest::readfile(broken / "yp0101.mot"));
    const qvtest::RunResult bad = runprogram({checker, broken.path().string()}, out->path());
    EXPECT_EQ(bad.status, 1);
    for (const char *message :
         {"sequence 108 must carry flags 0x1", "step-out 84 and 52 are byte copies",
          "the windup of motion number 2 is a byte copy of number 1's",
          // the software bank's texture bytes span whole pictures, not the card's rectangles
          "texture byte at"})
        EXPECT_NE(bad.output.find(message), std::string::npos) << message << "\n" << bad.output;
}

TEST_F(MotionData, TheContactSheetDrawsPages) {
    ASSERT_EQ(built.status, 0) << built.output;
    qvtest::TempDir sheet;
    const qvtest::RunResult r =
        runprogram({(qvtest::bindir() / "motionsheet").string(), data().string(),
                    sheet.path().string(), "--only", "0", "123", "163", "0x8000"},
                   out->path());
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string png = qvtest::readfile(sheet / "only.png");
    ASSERT_GT(png.size(), 1000u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The whole sheet, with the pages that set side by side what must differ.
    qvtest::TempDir all;
    const qvtest::RunResult whole = runprogram(
        {(qvtest::bindir() / "motionsheet").string(), data().string(), all.path().string()},
        out->path());
    ASSERT_EQ(whole.status, 0) << whole.output;
    for (const char *page : {"batting", "pitching", "stances", "fidgets", "deliveries"}) {
        const std::string bytes = qvtest::readfile(all / (std::string(page) + ".png"));
        EXPECT_GT(bytes.size(), 1000u) << page;
        EXPECT_EQ(bytes.substr(1, 3), "PNG") << page;
    }
}

// Broken sources stop the build (its motion step, and what that stands on) with the file and
// line that are wrong.
TEST_F(MotionData, BrokenSourcesStopTheBuild) {
    struct Case {
        const char *what;
        const char *append;
        const char *message;
    };
    const Case cases[] = {
        {"an unknown pose", "sequence 12 spare\n  key 0 nosuchpose\n  key 9 stand\n",
         "sequence spare: unknown pose nosuchpose"},
        {"a sequence defined twice", "sequence 0 again\n  key 0 stand\n", "defined twice"},
        {"a bad pose line", "pose broken\n  elbow 1 2 3\n", "unknown joint or pose line elbow"},
        {"a tag outside its keyframes",
         "sequence 12 spare\n  key 0 stand\n  key 9 stand\n  tag 40\n", "tag 40"},
    };
    for (const Case &c : cases) {
        qvtest::TempDir src;
        fs::copy(std::string(QV_SOURCE_DIR) + "/data", src.path(), fs::copy_options::recursive);
        // Later files replace nothing: the bad lines go in a file of their own, read last.
        std::string spares = qvtest::readfile(src / "motion" / "10spares.txt");
        if (std::string(c.append).find("sequence 12") != std::string::npos) {
            const size_t at = spares.find("sequence 12 spare12\n  same 10\n");
            ASSERT_NE(at, std::string::npos);
            spares.erase(at, std::string("sequence 12 spare12\n  same 10\n").size());
            qvtest::writefile(src / "motion" / "10spares.txt", spares);
        }
        qvtest::writefile(src / "motion" / "99broken.txt", c.append);
        qvtest::TempDir dest;
        const qvtest::RunResult r =
            runprogram({(qvtest::bindir() / "qvdata").string(), "--source", src.path().string(),
                        "--out", dest.path().string(), "--step", "install paths", "--step",
                        "player file", "--step", "motion banks"},
                       dest.path());
        EXPECT_NE(r.status, 0) << c.what;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.what << ": " << r.output;
    }
}

} // namespace
