// qvsound codec: every codec on both kernel sets writes what the mixer plays, at the length
// the pitch gives; bad input gets a clear message.
#include "sndcodec.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

// Runs the built qvsound program with a test's arguments in that test's temporary directory, so
// that bare names such as in.wav are files the test wrote there or reads back afterwards. The
// tests judge a run from outside, by its exit status, its printed output and the WAV file it
// leaves. Sound is checked by its length and its root-mean-square level, or by running the same
// command twice and comparing the files. The tests that need built game data find it through
// QV_INSTALL and skip themselves without it.
qvtest::RunResult qvsound(const std::vector<std::string> &args, const qvtest::TempDir &dir) {
    std::vector<std::string> argv = {(qvtest::bindir() / "qvsound").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return qvtest::runprogram(argv, dir.path());
}

TEST(QvSound, EveryCodecOnBothSets) {
    qvtest::TempDir dir;
    WAVSOUND w;
    w.rate = 11025;
    // 4410 frames are 0.4 seconds at 11025 Hz, which holds 120 whole cycles of the 300 Hz tone.
    for (int i = 0; i < 4410; i++)
        w.samples.push_back(
            static_cast<int16_t>(std::lround(10000 * std::sin(2 * M_PI * 300 * i / 11025.0))));
    std::string error;
    ASSERT_TRUE(WAV_Save(dir / "in.wav", w, error)) << error;
    for (const char *codec : {"pcm8", "pcm16", "ima", "xa", "speech"}) {
        for (const char *set : {"float", "int"}) {
            // 11025 Hz played at 22050 Hz one octave down: four times the frames.
            const auto r = qvsound({"codec", "--in", "in.wav", "--codec", codec, "--pitch", "-1200",
                                    "--quality", "10", "--set", set, "--out", "out.wav"},
                                   dir);
            ASSERT_EQ(r.status, 0) << r.output;
            WAVSOUND out;
            ASSERT_TRUE(WAV_Load(dir / "out.wav", out, error)) << error;
            EXPECT_EQ(out.rate, 22050);
            EXPECT_EQ(out.channels, 2);
            // The aim is 17640 frames; the 512 either way accepts 17128 to 18152.
            EXPECT_NEAR(out.frames(), 4 * 4410, 512) << codec << " " << set;
            double energy = 0;
            for (int16_t s : out.samples) energy += static_cast<double>(s) * s;
            // A sine of amplitude 10000 has a level of about 7071, so 3000 allows for loss on the
            // way but not for silence. An output without samples fails too: 0 / 0 is not a number,
            // and no comparison with it holds.
            EXPECT_GT(std::sqrt(energy / static_cast<double>(out.samples.size())), 3000)
                << codec << " " << set;
        }
    }
}

TEST(QvSound, BadInput) {
    qvtest::TempDir dir;
    // The length is given because the first zero byte would otherwise end the string after five
    // characters. The RIFF size of 4 covers only the word WAVE, so no chunk follows.
    qvtest::writefile(dir / "bad.wav", std::string("RIFF\x04\0\0\0WAVE", 12));
    // Status 2 goes with arguments the program refuses, status 1 with a file it cannot open or
    // use. The bad pitch and the unknown codec come with bad.wav, so status 2 there also shows
    // that the arguments are reported ahead of the file's contents.
    const struct {
        std::vector<std::string> args;
        int status;
        const char *message;
    } cases[] = {
        {{"codec", "--in", "missing.wav", "--codec", "ima", "--out", "o.wav"},
         1,
         "missing.wav: cannot be opened"},
        {{"codec", "--in", "bad.wav", "--codec", "ima", "--out", "o.wav"}, 1, "no data chunk"},
        {{"codec", "--in", "bad.wav", "--codec", "ima", "--pitch", "9000", "--out", "o.wav"},
         2,
         "--pitch"},
        {{"codec", "--in", "bad.wav", "--codec", "mp3", "--out", "o.wav"},
         2,
         "unknown codec \"mp3\""},
        {{"play"}, 2, "usage"},
        {{"stream"}, 2, "usage"},
        {{"stream", "missing.asf"}, 1, "no stream file missing.asf"},
        {{"stream", "bad.wav", "--seconds", "0"}, 2, "bad option --seconds 0"},
        {{"crowd", "--sweep", "--mix", "3"}, 2, "usage"},
        {{"crowd", "--every", "2"}, 2, "usage"},
        {{"crowd", "--mix", "512"}, 2, "bad option --mix 512"},
    };
    for (const auto &c : cases) {
        const auto r = qvsound(c.args, dir);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    // The cases share one directory, so a single look at the end shows that none of the failed
    // codec runs left an output file.
    EXPECT_FALSE(std::filesystem::exists(dir / "o.wav"));
}

// The built music and crowd, heard on the manual clock: the same bytes every run.
TEST(QvSound, StreamsAndTheCrowdSoundTheSameEveryRun) {
    const char *root = std::getenv("QV_INSTALL");
    if (!root || !std::filesystem::exists(std::filesystem::path(root) / "sfx" / "zcrowd.orc"))
        GTEST_SKIP() << "no built install tree";
    const std::filesystem::path music = std::filesystem::path(root) / "music";
    qvtest::TempDir dir;
    const std::vector<std::vector<std::string>> runs = {
        {"stream", (music / "zmenu01.asf").string(), (music / "zmenu07.asf").string(), "--seconds",
         "9"},
        {"crowd", "--sweep", "--cue", "2", "--every", "1", "--fade-out", "50", "--seconds", "4"},
    };
    for (const auto &run : runs) {
        std::string first;
        for (const char *out : {"a.wav", "b.wav"}) {
            // A copy, because each pass adds its own output name to the same base arguments.
            auto args = run;
            args.insert(args.end(), {"--wav", out});
            const auto r = qvsound(args, dir);
            ASSERT_EQ(r.status, 0) << r.output;
            if (run[0] == "crowd") {
                EXPECT_NE(r.output.find("4 cue(s)"), std::string::npos) << r.output;
                EXPECT_NE(r.output.find("faded out"), std::string::npos) << r.output;
            }
        }
        // Read as raw bytes, so the WAV headers must agree as well as the samples.
        const std::string a = qvtest::readfile(dir / "a.wav"), b = qvtest::readfile(dir / "b.wav");
        EXPECT_EQ(a, b) << run[0];
        WAVSOUND w;
        std::string error;
        ASSERT_TRUE(WAV_Parse(a, w, error)) << error;
        // The null back end keeps time: 22050 frames a second of the run.
        EXPECT_NEAR(w.frames(), (run[0] == "crowd" ? 4 : 9) * 22050, 2000) << run[0];
        double energy = 0;
        for (int16_t v : w.samples) energy += static_cast<double>(v) * v;
        EXPECT_GT(std::sqrt(energy / static_cast<double>(w.samples.size())), 500) << run[0];
    }
}

} // namespace

namespace {

// qvsound say: the clips as one sentence through the audio front and the clip queue, each
// clip's voice and text printed from the bank's list.
TEST(QvSound, SayPrintsTheSentencesClips) {
    const char *install = std::getenv("QV_INSTALL");
    if (!install ||
        !std::filesystem::exists(std::filesystem::path(install) / "speech" / "zpbypdat.off"))
        GTEST_SKIP() << "no install tree with a speech bank";
    qvtest::TempDir dir;
    const auto r =
        qvsound({"say", "3398", "0", "5118", "--install", install, "--wav", "s.wav"}, dir);
    ASSERT_EQ(r.status, 0) << r.output;
    // The same voice and text as the bank's list.
    const std::string list =
        "\n" + qvtest::readfile(std::filesystem::path(install) / "speech" / "zpbypdat.txt");
    for (const char *clip : {"3398 pbp ", "0 - ", "5118 pbp "}) {
        // The newline ties the match to the start of a line, so "0 - " cannot match inside a line
        // for clip 10. The newline put before the whole list lets its first line match as well.
        const size_t at = list.find(std::string("\n") + clip);
        ASSERT_NE(at, std::string::npos) << clip;
        // Steps over three fields that each end in one space, the number, the voice and one more,
        // to reach the text. The third field is left out of what the program is expected to print.
        const size_t text = list.find(' ', list.find(' ', list.find(' ', at + 1) + 1) + 1) + 1;
        // The clip string already ends in a space, so the text joins straight on. On a last line
        // without a newline the count is huge and substr stops at the end of the list.
        const std::string said =
            std::string(clip) + list.substr(text, list.find('\n', text) - text);
        EXPECT_NE(r.output.find(said), std::string::npos) << said << "\n" << r.output;
    }
    EXPECT_NE(r.output.find("situation 1 caption \"say\""), std::string::npos) << r.output;
    WAVSOUND w;
    std::string error;
    EXPECT_TRUE(WAV_Load(dir / "s.wav", w, error)) << error;
    // The manual clock waits for the stream's reader: the same sound every run.
    const auto again =
        qvsound({"say", "3398", "0", "5118", "--install", install, "--wav", "t.wav"}, dir);
    ASSERT_EQ(again.status, 0) << again.output;
    // Compared inside EXPECT_TRUE so that a failure does not print two whole sound files.
    EXPECT_TRUE(qvtest::readfile(dir / "s.wav") == qvtest::readfile(dir / "t.wav"));

    // One past the last clip number, so it tests the exact edge of the range.
    const auto bad = qvsound({"say", "13467", "--install", install}, dir);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("0 to 13466"), std::string::npos) << bad.output;
}

} // namespace
