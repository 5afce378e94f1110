// The file layer and the current archive used from several threads at once.
#include "mem.h"
#include "big.h"
#include "fatal.h"
#include "fileio.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using qvtest::TempDir;
using qvtest::writefile;

namespace {

// Readers pick entries modulo this count, so every name they ask for is in both archives. The
// names take one digit, so the record size used in archive() holds only up to ten entries.
constexpr int ENTRIES = 8;

// A "BIGF" archive of entries e0..e7, each holding tag + the entry's number, 64 bytes long.
std::string archive(char tag) {
    std::string dir, data;
    size_t headlen = 16;
    // Each record is a 4-byte offset, a 4-byte size, a two-character name and its NUL, so the data
    // starts at 16 + 8 * 11 = 104.
    for (int i = 0; i < ENTRIES; i++) headlen += 8 + 3;
    auto be32 = [](std::string &s, size_t v) {
        for (int k = 3; k >= 0; k--) s += static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    for (int i = 0; i < ENTRIES; i++) {
        // Offsets count from the start of the archive and are taken before data grows: e0 is at
        // 104, e1 at 168.
        be32(dir, headlen + data.size());
        be32(dir, 64);
        dir += "e" + std::to_string(i) + '\0';
        // With 'A' the entries hold 'A' to 'H', with 'a' they hold 'a' to 'h'. The ranges do not
        // overlap, so one byte tells both the archive and the entry.
        data += std::string(64, static_cast<char>(tag + i));
    }
    std::string out = "BIGF";
    be32(out, headlen + data.size());
    be32(out, ENTRIES);
    be32(out, headlen);
    return out + dir + data;
}

class FileIoThreads : public ::testing::Test {
  protected:
    void SetUp() override {
        initram(); // the main heap exists before anything allocates, as at start-up
        // With reports off a failed open returns 0 and can be counted in bad, where otherwise it
        // would end the process.
        fatalreports.store(0);
        getdirectory(before);
        setdirectory(dir.path().c_str());
    }
    void TearDown() override {
        setbig(nullptr);
        setdirectory(before);
    }
    TempDir dir;
    char before[FILE_DIRSIZE];
};

} // namespace

// No e0..e7 is written to the folder itself, so each open has to be answered from whichever
// archive is current at that moment.
TEST_F(FileIoThreads, FallbackReadsWhileTheArchiveChanges) {
    writefile(dir / "a.big", archive('A'));
    writefile(dir / "b.big", archive('a'));
    setbig("a.big");
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0}, reads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; t++)
        readers.emplace_back([&, t] {
            // At least 50 rounds run even if the switching ends first, so four readers without a
            // failed open make the 200 reads expected below.
            for (int i = 0; !stop.load() || i < 50; i++) {
                const int e = (i + t) % ENTRIES;
                const std::string name = "e" + std::to_string(e);
                int32_t h = 0, length = 0;
                // Twice the entry's size, so a read running past the entry shows up as a count
                // above 64.
                char buf[128];
                if (!openhandlea(name.c_str(), &h, nullptr, &length)) {
                    bad++;
                    continue;
                }
                const int32_t got = readhandle(h, buf, sizeof buf);
                closehandle(h);
                // The whole entry of one archive or the other, never a mix or more.
                const char first = buf[0];
                if (got != 64 || length != 64 || (first != 'A' + e && first != 'a' + e) ||
                    std::string(buf, 64) != std::string(64, first))
                    bad++;
                reads++;
            }
        });
    for (int i = 0; i < 200; i++) setbig(i % 2 ? "a.big" : "b.big");
    stop.store(true);
    for (auto &t : readers) t.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GE(reads.load(), 200);
}

TEST_F(FileIoThreads, ThreadsShareTheHandleTable) {
    writefile(dir / "f", std::string(5000, 'f'));
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; i++) {
                int32_t h = 0;
                std::string buf(6000, '\0');
                // Asking for 6000 of 5000 bytes makes the read cross many chunks and stop at the
                // end of the file.
                if (!fileopen("F", FILE_OPENREAD, 512, &h) || fileread(h, buf.data(), 6000) != 5000)
                    bad++;
                fileclose(h);
            }
        });
    for (auto &t : threads) t.join();
    EXPECT_EQ(bad.load(), 0);
}

TEST_F(FileIoThreads, CancelStopsARunningReadBetweenChunks) {
    const std::string bytes(8 << 20, 'm');
    std::string buf(bytes.size(), '\0');
    int shortreads = 0;
    // Whether the cancel lands during the read depends on scheduling, so one short read in up to
    // 20 attempts is enough.
    for (int attempt = 0; attempt < 20 && shortreads == 0; attempt++) {
        int32_t h = 0;
        ASSERT_EQ(
            openmemfile(bytes.data(), 4096, static_cast<int32_t>(bytes.size()), FILE_NODRIVE, &h),
            1);
        std::atomic<bool> done{false};
        std::thread canceller([&] {
            while (!done.load() && !filecancelread(h)) std::this_thread::yield();
        });
        const int32_t got = fileread(h, buf.data(), static_cast<int32_t>(buf.size()));
        // Set before the join: if the read ended without being cancelled, this is what lets the
        // canceller leave its loop.
        done.store(true);
        // The canceller uses h, so it must be finished before the handle is closed.
        canceller.join();
        EXPECT_EQ(got % 4096, 0); // a read stops only between chunks
        if (got < static_cast<int32_t>(bytes.size())) shortreads++;
        fileclose(h);
    }
    EXPECT_GT(shortreads, 0);
}
