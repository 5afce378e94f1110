// The data builder: the tree it makes, its install.dat, and the CRC-trailer writer.
#include "crc.h"
#include "crcwrite.h"
#include "fatal.h"
#include "install.h"
#include "loadfile.h"
#include "mem.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

using qvtest::readfile;
using qvtest::TempDir;
namespace fs = std::filesystem;

namespace {

// Every file of the tree with its bytes.
std::map<std::string, std::string> tree(const fs::path &root) {
    std::map<std::string, std::string> files;
    for (const auto &e : fs::recursive_directory_iterator(root))
        files[e.path().lexically_relative(root).string()] =
            e.is_regular_file() ? readfile(e.path()) : "<folder>";
    return files;
}

// A part of the build, made by the whole build's own steps, so that a part built twice shows
// what the whole would: install.dat with every folder of the tree, the player file and the
// lineup cards, and with `speech` the speech bank (which reads the player file) too. The test
// build's whole tree is built once, for every test that reads it.
qvtest::RunResult build(const fs::path &out, bool speech = false) {
    std::vector<std::string> argv = {(qvtest::bindir() / "qvdata").string(), "--source",
                                     QV_SOURCE_DIR "/data", "--out", out.string()};
    for (const char *step : {"install paths", "player file", "lineup cards", "speech bank"}) {
        if (!speech && std::string(step) == "speech bank") continue;
        argv.push_back("--step");
        argv.push_back(step);
    }
    return qvtest::runprogram(argv, QV_SOURCE_DIR);
}

// The lines of a build's output, but the speech step's summary, which counts what the cache
// held and the time taken, and the time each step took.
std::string steady(const std::string &output) {
    std::string kept;
    size_t at = 0;
    while (at < output.size()) {
        size_t end = output.find('\n', at);
        end = end == std::string::npos ? output.size() : end + 1;
        const std::string line = output.substr(at, end - at);
        if (line.rfind("qvdata: speech:", 0) != 0 &&
            (line.rfind("qvdata: the ", 0) != 0 || line.find(" step took ") == std::string::npos))
            kept += line;
        at = end;
    }
    return kept;
}

// The speech step's summary: the utterances of the bank and how many the cache held.
bool speechsummary(const std::string &output, int &utterances, int &cached) {
    const size_t at = output.find("qvdata: speech: ");
    return at != std::string::npos &&
           std::sscanf(output.c_str() + at, "qvdata: speech: %d utterances (%*d s of speech), %d cached",
                       &utterances, &cached) == 2;
}

} // namespace

TEST(DataBuilder, BuildsTheSameBytesEveryTime) {
    TempDir dir;
    const fs::path out = fs::canonical(dir.path()) / "install";
    const auto first = build(out);
    ASSERT_EQ(first.status, 0) << first.output;
    const auto files = tree(out);
    // A build over an untouched tree from the same sources has nothing to do.
    const auto idle = build(out);
    ASSERT_EQ(idle.status, 0) << idle.output;
    EXPECT_NE(idle.output.find("qvdata: nothing changed since the last build"), std::string::npos)
        << idle.output;
    EXPECT_EQ(tree(out), files);
    // Without its stamp (kept in qvdata-cache beside the tree) the build runs every step again.
    fs::remove_all(dir.path() / "qvdata-cache");
    const auto again = build(out);
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(tree(out), files);
    EXPECT_EQ(steady(first.output), steady(again.output));
    EXPECT_NE(first.output.find("qvdata: install.dat"), std::string::npos);

    // install.dat names every key, each a folder of the tree; the user's files have a
    // writable folder of their own, apart from the data.
    ASSERT_EQ(INSTALL_ReadPaths((out / "install.dat").c_str()), 1);
    for (int k = 0; k < INSTALL_KEYCOUNT; k++) {
        const fs::path folder = INSTALL_paths.path[k];
        EXPECT_TRUE(fs::is_directory(folder)) << INSTALL_keys[k];
        EXPECT_EQ(folder.string().rfind(out.string(), 0), 0u) << INSTALL_keys[k];
    }
    const fs::path user = INSTALL_paths.path[INSTALL_USER];
    EXPECT_EQ(access(user.c_str(), W_OK), 0);
    for (INSTALL_Key k : {INSTALL_SAVE, INSTALL_REPLAY})
        EXPECT_EQ(fs::path(INSTALL_paths.path[k]).parent_path(), user);
    EXPECT_NE(user, fs::path(INSTALL_paths.path[INSTALL_DATA]));
    EXPECT_EQ(user.parent_path(), out);
}

// The speech bank: every line a build synthesises is kept in the speech cache, and a build
// whose lines were all synthesised before finds each of them there and makes the same bytes.
// The test build's data set has filled the cache (the user's, as here) and holds the bank of
// the same sources, so one build shows both; over a cache that is still cold the part is
// built a second time instead.
TEST(DataBuilder, TheSpeechBankComesFromTheCacheWithTheSameBytes) {
    TempDir dir;
    const fs::path out = fs::canonical(dir.path()) / "install";
    auto speech = build(out, true);
    ASSERT_EQ(speech.status, 0) << speech.output;
    int utterances = 0, cached = 0;
    ASSERT_TRUE(speechsummary(speech.output, utterances, cached)) << speech.output;
    EXPECT_GT(utterances, 3000);
    if (cached != utterances - 1) {
        const auto files = tree(out);
        fs::remove_all(dir.path() / "qvdata-cache");
        const auto again = build(out, true);
        ASSERT_EQ(again.status, 0) << again.output;
        EXPECT_EQ(tree(out), files);
        EXPECT_EQ(steady(speech.output), steady(again.output));
        ASSERT_TRUE(speechsummary(again.output, utterances, cached)) << again.output;
    }
    EXPECT_EQ(cached, utterances - 1); // clip 0 is silence
    // The same bank as the whole build's, when the test build has its data set.
    const char *whole = std::getenv("QV_INSTALL");
    if (!whole || !fs::exists(fs::path(whole) / "speech" / "zpbypdat.big")) return;
    int compared = 0;
    for (const auto &e : fs::directory_iterator(out / "speech")) {
        const fs::path built = fs::path(whole) / "speech" / e.path().filename();
        EXPECT_TRUE(readfile(e.path()) == readfile(built))
            << e.path().filename() << " differs from the data set's (is " << whole << " out of date?)";
        compared++;
    }
    EXPECT_EQ(compared, 4); // the bank, its offsets, its text and the starters' table
}

TEST(DataBuilder, RefusesBadArguments) {
    TempDir dir;
    const auto r = qvtest::runprogram({(qvtest::bindir() / "qvdata").string(), "--source",
                                       (dir / "none").string(), "--out", (dir / "out").string()},
                                      dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("no source folder"), std::string::npos) << r.output;
    EXPECT_EQ(
        qvtest::runprogram({(qvtest::bindir() / "qvdata").string(), "--out"}, dir.path()).status,
        2);
}

TEST(CrcTrailerWriter, TrailerLoadsBackThroughTheGame) {
    fatalreports.store(0);
    initram();
    const std::string data = "some table bytes";
    const std::string file = CRCWRITE_Append(data);
    ASSERT_EQ(file.size(), data.size() + CRCTRAILER_SIZE);
    EXPECT_EQ(file.substr(data.size(), 8), std::string("CRCF\0\0\0\0", 8));
    const uint16_t crc = crc16(data.data(), data.size());
    const std::string stored = {static_cast<char>(crc & 0xFF), static_cast<char>(crc >> 8), 0, 0};
    EXPECT_EQ(file.substr(data.size() + 8), stored);

    TempDir dir;
    for (const std::string &bytes : {data, std::string(), std::string(70000, '\xA5')})
        EXPECT_TRUE(CRCWRITE_Write(dir / "t.dat", bytes)) << bytes.size();
    EXPECT_EQ(readfile(dir / "t.dat"), CRCWRITE_Append(std::string(70000, '\xA5')));
    EXPECT_FALSE(CRCWRITE_Write(dir / "nofolder" / "t.dat", data));
    EXPECT_EQ(loadfilehook.load(), nullptr); // the check leaves the hook as it found it
}
