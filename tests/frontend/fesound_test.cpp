// The sound options file and the sliders' scale.
#include "audio.h"
#include "fesound.h"
#include "install.h"
#include "loadfile.h"
#include "mem.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lays the values out as the options file holds them: four bytes each, least significant first,
// with nothing between. 65536 becomes 0, 0, 1, 0, and five values make the 20 bytes of a full
// file. The cast to unsigned lets -1 go through the shifts as four bytes of 0xFF.
std::string options(std::vector<int32_t> values) {
    std::string s;
    for (int32_t v : values)
        for (int b = 0; b < 4; b++) s += char(uint32_t(v) >> (8 * b));
    return s;
}

// The volumes, the acceleration settings and the journal are globals shared by the whole test
// program, so each test starts them from known values and writes its file in a directory of its
// own.
class SoundOptions : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!ramheapexists()) initram();
    }
    void SetUp() override {
        std::snprintf(INSTALL_paths.path[INSTALL_DATA], INSTALL_PATHSIZE, "%s", dir.path().c_str());
        // 0x10000 is 65536, full volume and the highest value the parser takes.
        AUDIO_musicVolume = AUDIO_sfxVolume = AUDIO_crowdVolume = AUDIO_announcerVolume = 0x10000;
        FE_accelOption = 0;
        // Starts opposite to the value a load with acceleration on must leave, so the change
        // shows.
        FE_accelFlag = 1;
        AUDIO_journal = {};
    }
    void TearDown() override {
        INSTALL_paths.path[INSTALL_DATA][0] = 0;
        AUDIO_musicVolume = AUDIO_sfxVolume = AUDIO_crowdVolume = AUDIO_announcerVolume = 0x10000;
        FE_accelOption = 0;
        // One test installs a failing save; left in place it would reach the saves of later tests.
        savefilefault.store(nullptr);
    }
    static std::vector<int> codes() {
        return std::vector<int>(AUDIO_journal.codes, AUDIO_journal.codes + AUDIO_journal.count);
    }
    qvtest::TempDir dir;
};

TEST_F(SoundOptions, WhichFilesAreTaken) {
    // A file is taken when it is exactly 20 bytes, its four volumes lie in 0 to 65536 and its
    // acceleration is 0 or 1. The refused cases break one of these rules each.
    struct Case {
        const char *what;
        std::string bytes;
        int taken;
    } cases[] = {
        {"all full, acceleration on", options({65536, 65536, 65536, 65536, 1}), 1},
        {"silent", options({0, 0, 0, 0, 0}), 1},
        {"24 bytes", options({1, 2, 3, 4, 0, 0}), 0},
        {"16 bytes", options({1, 2, 3, 4}), 0},
        {"a volume above one", options({65537, 0, 0, 0, 0}), 0},
        {"a negative volume", options({0, 0, -1, 0, 0}), 0},
        {"acceleration 2", options({0, 0, 0, 0, 2}), 0},
    };
    for (const Case &c : cases) {
        // -7 is outside every field's range, so finding it afterwards means the parser did not
        // write there.
        FESOUND_Options o{-7, -7, -7, -7, -7};
        EXPECT_EQ(FESOUND_ParseOptions(reinterpret_cast<const uint8_t *>(c.bytes.data()),
                                       int32_t(c.bytes.size()), &o),
                  c.taken)
            << c.what;
        if (!c.taken) {
            EXPECT_EQ(o.music, -7) << c.what << ": a refused file changes nothing";
        }
    }
}

TEST_F(SoundOptions, TheMenuAppliesAGoodFileAndKeepsTheDefaultsOtherwise) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(FESOUND_LoadOptions(), 0) << "no file";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a first start has no file to report";
    // A refused file is named with what is wrong with it.
    qvtest::writefile(dir / "options.bin", options({100, 200, 300, 400, 0, 0}));
    testing::internal::CaptureStdout();
    EXPECT_EQ(FESOUND_LoadOptions(), 0) << "24 bytes";
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("options.bin holds 24 bytes, not 20"), std::string::npos) << said;
    // The length is right this time, so the load gets past the size check and fails on 70000,
    // which is above 65536.
    qvtest::writefile(dir / "options.bin", options({100, 200, 70000, 400, 1}));
    testing::internal::CaptureStdout();
    EXPECT_EQ(FESOUND_LoadOptions(), 0) << "a volume out of range";
    said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("options.bin holds values out of range"), std::string::npos) << said;
    // Neither the 300 of the first refused file nor the 70000 of the second got through.
    EXPECT_EQ(AUDIO_crowdVolume, 0x10000);
    EXPECT_EQ(FE_accelOption, 0);
    EXPECT_TRUE(codes().empty());

    qvtest::writefile(dir / "options.bin", options({32768, 200, 300, 400, 1}));
    EXPECT_EQ(FESOUND_LoadOptions(), 1);
    EXPECT_EQ(AUDIO_musicVolume, 32768);
    EXPECT_EQ(AUDIO_sfxVolume, 200);
    EXPECT_EQ(AUDIO_crowdVolume, 300);
    EXPECT_EQ(AUDIO_announcerVolume, 400);
    EXPECT_EQ(FE_accelOption, 1);
    EXPECT_EQ(FE_accelFlag, 0);
    // Music and crowd are journaled, in that order; the effects and announcer volumes change
    // without an entry.
    EXPECT_EQ(codes(), (std::vector<int>{AUDIO_MUSICVOLUME, AUDIO_CROWDVOLUME}));
}

TEST_F(SoundOptions, SlidersOfSixteenStepsAndTheFileWritten) {
    // Position p is p x 4369; a volume shows at volume / 4369.
    const int32_t cases[][2] = {{0, 0}, {4368, 0}, {4369, 1}, {32768, 7}, {65535, 15}, {65536, 15}, {-5, 0}};
    for (auto [volume, position] : cases) EXPECT_EQ(FESOUND_Position(volume), position) << volume;
    // 32768 / 4369 rounds down to position 7, and 7 x 4369 is 30583, so a volume that passes
    // through the slider drops to its step.
    AUDIO_musicVolume = FESOUND_Position(32768) * FESOUND_STEP;
    AUDIO_crowdVolume = 0;
    FE_accelOption = 1;
    ASSERT_EQ(FESOUND_SaveOptions(), 1);
    EXPECT_EQ(qvtest::readfile(dir / "options.bin"), options({7 * 4369, 65536, 0, 65536, 1}));
    // Read back as the menu reads it.
    AUDIO_musicVolume = 1;
    EXPECT_EQ(FESOUND_LoadOptions(), 1);
    EXPECT_EQ(AUDIO_musicVolume, 30583);
    // A failing disk keeps the file as it was.
    savefilefault.store([](const char *, int step) { return step == SAVEFILE_OPENED ? 1 : 0; });
    // Differs from the 1 already in the file, so a save that got through would show in the bytes.
    FE_accelOption = 0;
    EXPECT_EQ(FESOUND_SaveOptions(), 0);
    EXPECT_EQ(qvtest::readfile(dir / "options.bin"), options({7 * 4369, 65536, 0, 65536, 1}));
}

} // namespace
