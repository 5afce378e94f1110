// Whole-file loading, the CRC trailer and saving.
#include "crc.h"
#include "fatal.h"
#include "fileio.h"
#include "loadfile.h"
#include "mem.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/resource.h>

using qvtest::readfile;
using qvtest::TempDir;
using qvtest::writefile;
namespace fs = std::filesystem;

namespace {

std::string trailer(const std::string &data, uint16_t crc, const char *tag = "CRCF") {
    std::string t(tag, 4);
    t += std::string("\x11\x22\x33\x44", 4); // nobody reads these
    t += static_cast<char>(crc & 0xFF);
    t += static_cast<char>(crc >> 8);
    t += std::string(2, '\0');
    return data + t;
}

std::string blockbytes(const void *block) {
    return std::string(static_cast<const char *>(block), static_cast<size_t>(memblocksize(block)));
}

class LoadFile : public ::testing::Test {
  protected:
    void SetUp() override {
        initram(); // the main heap exists before anything allocates, as at start-up
        fatalreports.store(0);
        installcrchook();
    }
    void TearDown() override {
        loadfilehook.store(nullptr);
        crcrequired.store(0);
    }
    std::string p(const std::string &name) const { return (dir / name).string(); }
    TempDir dir;
};

} // namespace

TEST_F(LoadFile, TrailerCases) {
    const std::string data = "player records and more";
    const uint16_t crc = crc16(data.data(), data.size());
    const struct {
        const char *what;
        std::string file;
        bool loads;
        std::string block;
    } cases[] = {
        {"right trailer", trailer(data, crc), true, data},
        {"wrong crc", trailer(data, static_cast<uint16_t>(crc ^ 1)), false, ""},
        {"no tag", trailer(data, crc, "CRCX"), true, trailer(data, crc, "CRCX")},
        {"eleven bytes", "CRCF1234567", true, "CRCF1234567"},
        {"trailer only", trailer("", crc16("", 0)), true, ""},
    };
    for (const auto &c : cases) {
        writefile(dir / "f.dat", c.file);
        const int32_t before = maxfreemem();
        void *block = loadfile(p("f.dat").c_str(), 0);
        EXPECT_EQ(block != nullptr, c.loads) << c.what;
        if (block) {
            EXPECT_EQ(blockbytes(block), c.block) << c.what;
            EXPECT_EQ(checkcrctrailer(block), 1) << c.what;
            releasememadr(block);
        }
        EXPECT_EQ(maxfreemem(), before) << c.what; // a refused block went back to the heap too
        // loadfileadr keeps every byte, trailer included, and checks nothing.
        std::string buf(64, '\0');
        EXPECT_EQ(loadfileadr(p("f.dat").c_str(), buf.data(), 64), buf.data()) << c.what;
        EXPECT_EQ(buf.substr(0, c.file.size()), c.file) << c.what;
    }
}

TEST_F(LoadFile, HookAndCrcChecksOnBlocks) {
    const std::string data = "abc";
    void *block = reservememadr("t", 15, 0);
    std::memcpy(block, trailer(data, crc16("abc", 3)).data(), 15);
    EXPECT_EQ(hascrctrailer(block), 1);
    EXPECT_EQ(checkcrctrailer(block), 1);
    static_cast<char *>(block)[0] = 'x';
    EXPECT_EQ(checkcrctrailer(block), 0);
    // Inside a block, and outside every heap, there is no block size to find a trailer
    // by: no trailer (the bytes in front once read as a size).
    void *outer = reservememadr("outer", 64, 0);
    std::memset(outer, 0, 64);
    std::memcpy(static_cast<char *>(outer) + 32, trailer(data, crc16("abc", 3)).data(), 15);
    std::memcpy(static_cast<char *>(outer) + 20, "\x0F\0\0\0", 4); // would read as a size of 15
    EXPECT_EQ(hascrctrailer(static_cast<char *>(outer) + 32), 0);
    EXPECT_EQ(checkcrctrailer(static_cast<char *>(outer) + 32), 1);
    const std::string loose = trailer(data, crc16("abc", 3));
    EXPECT_EQ(hascrctrailer(loose.data()), 0);
    EXPECT_EQ(hascrctrailer(nullptr), 0);
    releasememadr(outer);
    releasememadr(block);

    // Without the hook nothing is checked; with the required switch a file without a
    // trailer is refused.
    writefile(dir / "plain", "plain");
    loadfilehook.store(nullptr);
    void *plain = loadfile(p("plain").c_str(), 0);
    ASSERT_NE(plain, nullptr);
    releasememadr(plain);
    installcrchook();
    crcrequired.store(1);
    EXPECT_EQ(loadfile(p("plain").c_str(), 0), nullptr);
    // The refused file is reported while reports are on.
    fatalreports.store(1);
    EXPECT_EXIT(loadfile(p("plain").c_str(), 0), ::testing::ExitedWithCode(1),
                "REQUIRED CRC NOT FOUND FOR FILE");
    fatalreports.store(0);
}

TEST_F(LoadFile, MissingEmptyAndOversizedFiles) {
    writefile(dir / "empty", "");
    writefile(dir / "ten", "0123456789");
    char buf[16] = {};
    EXPECT_EQ(loadfile(p("missing").c_str(), 0), nullptr);
    EXPECT_EQ(loadfile(p("empty").c_str(), 0), nullptr);
    EXPECT_EQ(loadfileadr(p("empty").c_str(), buf, sizeof buf), nullptr);
    EXPECT_EQ(loadfileadr(p("missing").c_str(), buf, sizeof buf), nullptr);
    // A buffer one byte short is refused whole and not written.
    EXPECT_EQ(loadfileadr(p("ten").c_str(), buf, 9), nullptr);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(loadfileadr(p("ten").c_str(), buf, 10), buf);
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    EXPECT_EQ(getfilesize(p("ten").c_str()), 10);
    EXPECT_EQ(getfilesize(p("missing").c_str()), 0);
    EXPECT_EQ(fileexists(p("ten").c_str()), 1);
    EXPECT_EQ(fileexists(p("missing").c_str()), 0);
    // No handle stays open: the whole table is free again.
    int32_t handles[FILE_DEFAULTRECS];
    for (int32_t &h : handles) ASSERT_EQ(fileopen(p("ten").c_str(), FILE_OPENREAD, 0, &h), 1);
    for (int32_t h : handles) fileclose(h);

    fatalreports.store(1);
    EXPECT_EQ(fileexists(p("missing").c_str()), 0); // never reports
    EXPECT_EQ(loadfilequiet(p("missing").c_str(), 0), nullptr);
    EXPECT_EQ(loadfileadrquiet(p("missing").c_str(), buf, sizeof buf), nullptr);
    EXPECT_EXIT(loadfile(p("missing").c_str(), 0), ::testing::ExitedWithCode(1),
                "openhandlea - OPEN FAILED ON");
    fatalreports.store(0);
}

TEST_F(LoadFile, WhatIsNotAFileIsRefusedAtOnceAndLeftAlone) {
    for (const auto kind : {qvtest::NotAFile::Pipe, qvtest::NotAFile::Folder}) {
        SCOPED_TRACE(qvtest::NotAFile::name(kind));
        const qvtest::NotAFile thing(dir / "Slot.Sav", kind);
        ASSERT_TRUE(thing.made());
        // Spelt as the game spells it, in another case: found, and still refused.
        const std::string name = p("SLOT.SAV");
        int32_t h = 0;
        EXPECT_EQ(fileopen(name.c_str(), FILE_OPENREAD, 0, &h), 0);
        EXPECT_EQ(fileopenfailure(), FILE_UNOPENABLE);
        EXPECT_EQ(fileopen(name.c_str(), FILE_OPENMAP, 0, &h), 0);
        EXPECT_EQ(fileopen(name.c_str(), FILE_READ | FILE_WRITE, 0, &h), 0);
        EXPECT_EQ(openhandlequiet(name.c_str(), &h, nullptr, nullptr, 0), 0);
        EXPECT_EQ(fileexists(name.c_str()), 0);
        EXPECT_EQ(filestatus(name.c_str()), FILE_UNREADABLE);
        EXPECT_EQ(getfilesize(name.c_str()), 0);
        EXPECT_EQ(loadfilequiet(name.c_str(), 0), nullptr);
        // A save would rename its file over the thing: refused, and nothing left beside it.
        EXPECT_EQ(savefileadrquiet(name.c_str(), "x", 1), 0);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
        EXPECT_FALSE(thing.hung()) << "the open waited on the pipe";
        EXPECT_TRUE(thing.intact());
    }
    EXPECT_EQ(filestatus(p("missing").c_str()), FILE_MISSING);
    int32_t h = 0;
    EXPECT_EQ(fileopen(p("missing").c_str(), FILE_OPENREAD, 0, &h), 0);
    EXPECT_EQ(fileopenfailure(), FILE_NOTFOUND);
    EXPECT_EQ(fileopen(p("nofolder/missing").c_str(), FILE_OPENREAD, 0, &h), 0);
    EXPECT_EQ(fileopenfailure(), FILE_NOTFOUND);
    writefile(dir / "ten", "0123456789");
    EXPECT_EQ(filestatus(p("ten").c_str()), FILE_READABLE);
    EXPECT_EQ(fileopenfailure(), FILE_OPENED);
    // A file that another open keeps to itself is there but cannot be read.
    ASSERT_EQ(fileopen(p("ten").c_str(), FILE_READ | FILE_WRITE, 0, &h), 1);
    EXPECT_EQ(filestatus(p("ten").c_str()), FILE_UNREADABLE);
    fileclose(h);
}

TEST_F(LoadFile, SaveReplacesThroughATemporaryFile) {
    writefile(dir / "Slot.Sav", "old contents");
    const std::string bytes(50000, 'n');
    EXPECT_EQ(savefileadr(p("SLOT.SAV").c_str(), bytes.data(), static_cast<int32_t>(bytes.size())),
              50000);
    EXPECT_EQ(readfile(dir / "Slot.Sav"), bytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
              1); // no temporary left
    // A save through a link replaces the file it leads to; the link stays.
    fs::create_symlink("Slot.Sav", dir / "Link.Sav");
    EXPECT_EQ(savefileadr(p("LINK.SAV").c_str(), "through the link", 16), 16);
    EXPECT_TRUE(fs::is_symlink(dir / "Link.Sav"));
    EXPECT_EQ(readfile(dir / "Slot.Sav"), "through the link");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
    // A folder that does not exist: nothing is written.
    EXPECT_EQ(savefileadr(p("nofolder\\x").c_str(), "x", 1), 0);
    EXPECT_EQ(savefileadrquiet(p("nofolder\\x").c_str(), "x", 1), 0);
}

TEST_F(LoadFile, SaveThatFailsHalfWayKeepsTheOldFile) {
    writefile(dir / "league.dat", "the old league");
    const std::string bytes(200000, 'z');
    // The file-size limit stands in for a full disk: writes past 64 KB fall short.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto *oldhandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 65536;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int32_t written =
        savefileadr(p("league.dat").c_str(), bytes.data(), static_cast<int32_t>(bytes.size()));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldhandler);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(savefileerror(), EFBIG) << "the reason a player is told";
    EXPECT_EQ(readfile(dir / "league.dat"), "the old league");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}
