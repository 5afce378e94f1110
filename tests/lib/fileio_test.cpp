// The file layer and the handle layer on disk: names, open flags, the handle table,
// reads, seeks, mapping and the path helpers.
#include "fatal.h"
#include "fileio.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using qvtest::readfile;
using qvtest::TempDir;
using qvtest::writefile;
namespace fs = std::filesystem;

namespace {

// Each test gets a new handle table, so slots count from 0 again, and reports are off, so a failed
// open returns 0 instead of ending the process.
class FileIo : public ::testing::Test {
  protected:
    void SetUp() override {
        fatalreports.store(0);
        initfiletable(0);
    }
    void TearDown() override { closefiletable(); }
    // On POSIX a backslash is an ordinary character to std::filesystem, so names with backslashes
    // pass through here unsplit and it is the file layer that has to take them apart.
    std::string p(const std::string &name) const { return (dir / name).string(); }
    TempDir dir;
};

// Reads from the current position and moves it. The string is cut to the count fileread returns,
// so the end of the file, like a refused read, gives an empty string.
std::string readall(int32_t h, int32_t count = 4096) {
    std::string s(static_cast<size_t>(count), '\0');
    s.resize(static_cast<size_t>(fileread(h, s.data(), count)));
    return s;
}

} // namespace

TEST_F(FileIo, BackslashesAndLetterCaseResolve) {
    fs::create_directories(dir / "Data" / "Sub");
    writefile(dir / "Data" / "Sub" / "File.TXT", "abc");
    writefile(dir / "Data" / "Sub" / "other", "xyz");
    // With forcreate set only the last part may be missing; its folder must exist, which is why
    // "nofolder\\file.txt" still fails. A new last part keeps the spelling it was given, while
    // parts that exist take the spelling on disk.
    const struct {
        std::string name;
        int forcreate;
        int ok;
        std::string want; // relative to the folder
    } cases[] = {
        {"Data/Sub/File.TXT", 0, 1, "Data/Sub/File.TXT"},
        {"data\\sub\\file.txt", 0, 1, "Data/Sub/File.TXT"},
        {"DATA\\SUB/FILE.txt", 0, 1, "Data/Sub/File.TXT"},
        {"data\\.\\sub\\..\\Sub\\OTHER", 0, 1, "Data/Sub/other"},
        {"data\\sub\\missing", 0, 0, ""},
        {"nofolder\\file.txt", 1, 0, ""},
        {"data\\sub\\FILE.TXT", 1, 1, "Data/Sub/File.TXT"}, // writing replaces the file there
        {"data\\sub\\New.Bin", 1, 1, "Data/Sub/New.Bin"},
    };
    for (const auto &c : cases) {
        char out[FILE_NAMESIZE];
        const std::string name = (dir.path().string() + "\\") + c.name;
        EXPECT_EQ(hostfilename(name.c_str(), out, sizeof out, c.forcreate), c.ok) << c.name;
        if (c.ok) {
            // The result may still hold "." and ".." parts, so both sides are normalised before
            // they are compared.
            EXPECT_EQ(fs::path(out).lexically_normal(), (dir / c.want).lexically_normal())
                << c.name;
        }
    }
    // Through the handle layer, read and write.
    int32_t h = 0, len = 0;
    ASSERT_EQ(openhandlea(p("DATA\\sub\\file.txt").c_str(), &h, nullptr, &len), 1);
    EXPECT_EQ(len, 3);
    EXPECT_EQ(readall(h), "abc");
    closehandle(h);
    ASSERT_EQ(openhandlew(p("data\\SUB\\file.txt").c_str(), &h, nullptr, nullptr), 1);
    EXPECT_EQ(writehandle(h, "new", 3), 3);
    closehandle(h);
    EXPECT_EQ(readfile(dir / "Data" / "Sub" / "File.TXT"), "new");
    // Had the open for writing not matched the existing name, the bytes would have gone to a
    // second file with this spelling.
    EXPECT_FALSE(fs::exists(dir / "Data" / "Sub" / "file.txt"));
    // A name too long for the layer is refused, not cut.
    char out[16];
    EXPECT_EQ(hostfilename(p("Data").c_str(), out, sizeof out, 0), 0);
    EXPECT_STREQ(out, "");
}

TEST_F(FileIo, CreationBits) {
    // Without FILE_CREATE a missing file is an error. FILE_CREATE alone insists on a new file and
    // leaves an existing one untouched, and together with FILE_TRUNCATE it accepts both, ending
    // with an empty file.
    const struct {
        int32_t flags;
        bool exists;
        int ok;
        std::string after; // the file's bytes afterwards; "-" when it does not exist
    } cases[] = {
        {FILE_WRITE, false, 0, "-"},
        {FILE_WRITE, true, 1, "old"},
        {FILE_WRITE | FILE_TRUNCATE, false, 0, "-"},
        {FILE_WRITE | FILE_TRUNCATE, true, 1, ""},
        {FILE_WRITE | FILE_CREATE, false, 1, ""},
        {FILE_WRITE | FILE_CREATE, true, 0, "old"},
        {FILE_WRITE | FILE_CREATE | FILE_TRUNCATE, false, 1, ""},
        {FILE_WRITE | FILE_CREATE | FILE_TRUNCATE, true, 1, ""},
    };
    for (const auto &c : cases) {
        const fs::path f = dir / "f";
        // The cases share one path, so what the case before left behind has to go first.
        fs::remove(f);
        if (c.exists) writefile(f, "old");
        int32_t h = 0;
        EXPECT_EQ(fileopen(f.c_str(), c.flags, 0, &h), c.ok)
            << std::hex << c.flags << " " << c.exists;
        // Open handles are negative, so a value still at 0 means there is nothing to close.
        if (h) fileclose(h);
        EXPECT_EQ(fs::exists(f) ? readfile(f) : "-", c.after)
            << std::hex << c.flags << " " << c.exists;
    }
}

TEST_F(FileIo, SharingIsCheckedBeforeTruncating) {
    writefile(dir / "f", "keep");
    int32_t reader = 0, other = 0;
    ASSERT_EQ(fileopen(p("f").c_str(), FILE_OPENREAD, 0, &reader), 1);
    // A writer is refused while the reader does not share writing, and the file stays whole.
    EXPECT_EQ(fileopen(p("f").c_str(), FILE_OPENWRITE, 0, &other), 0);
    // A refused open that had already truncated the file would leave it empty here.
    EXPECT_EQ(readfile(dir / "f"), "keep");
    // A second reader is welcome; so is a writer that shares reading once the reader shares writing.
    EXPECT_EQ(fileopen(p("f").c_str(), FILE_OPENREAD, 0, &other), 1);
    fileclose(other);
    fileclose(reader);
    // Each side must share what the other one does: the reader has to allow writing and the writer
    // has to allow reading. The earlier handles are closed first, since a reader without
    // FILE_SHAREWRITE would still block the writer.
    ASSERT_EQ(fileopen(p("f").c_str(), FILE_READ | FILE_SHAREREAD | FILE_SHAREWRITE, 0, &reader),
              1);
    EXPECT_EQ(fileopen(p("f").c_str(), FILE_WRITE | FILE_SHAREREAD | FILE_SHAREWRITE, 0, &other),
              1);
    fileclose(other);
    fileclose(reader);
}

TEST_F(FileIo, TableCapacity) {
    writefile(dir / "f", "x");
    std::vector<int32_t> open;
    for (int i = 0; i < FILE_DEFAULTRECS; i++) {
        int32_t h = 0;
        ASSERT_EQ(fileopen(p("f").c_str(), FILE_OPENREAD, 0, &h), 1) << i;
        EXPECT_LT(h, 0);
        // A handle is the complement of its slot number: slot 0 gives -1 and slot 10 gives -11.
        // Handles are therefore negative, which leaves 0 free to mean that no file is open.
        EXPECT_EQ(h, ~i);
        open.push_back(h);
    }
    int32_t h = 0;
    // With no slot free the result is the table's size, one past the last valid slot.
    EXPECT_EQ(allocfilerec(), FILE_DEFAULTRECS);
    EXPECT_EQ(fileopen(p("f").c_str(), FILE_OPENREAD, 0, &h), 0);
    EXPECT_EQ(openhandlea(p("f").c_str(), &h, nullptr, nullptr), 0);
    EXPECT_EQ(h, 0);
    // Slot 10 is now the only free one, so the next open has to reuse it and return the same
    // handle value.
    fileclose(open[10]);
    EXPECT_EQ(fileopen(p("f").c_str(), FILE_OPENREAD, 0, &h), 1);
    EXPECT_EQ(h, ~10);
    // A table of another size.
    initfiletable(2);
    EXPECT_EQ(fileopen(p("f").c_str(), FILE_OPENREAD, 0, &h), 1);
    EXPECT_EQ(fileopen(p("f").c_str(), FILE_OPENREAD, 0, &h), 1);
    EXPECT_EQ(fileopen(p("f").c_str(), FILE_OPENREAD, 0, &h), 0);
    // TearDown closes the table once more after this, so closing has to work when there is no
    // table.
    closefiletable();
    EXPECT_EQ(filetableready(), 0);
}

TEST_F(FileIo, ReadsAndSeeksStayInsideTheFile) {
    std::string bytes;
    // Since 7 is odd, the low byte repeats only after 256 steps, so data read from an offset that
    // is wrong by less than 256 does not match.
    for (int i = 0; i < 100000; i++) bytes += static_cast<char>(i * 7);
    writefile(dir / "f", bytes);
    // The same checks run on a plain and on a mapped handle, as both must give the same bytes,
    // positions and limits.
    for (int32_t flags : {FILE_OPENREAD, FILE_OPENMAP}) {
        int32_t h = 0, chunk = 0, length = 0, got = 0;
        ASSERT_EQ(fileopen(p("f").c_str(), flags, 1000, &h), 1);
        ASSERT_EQ(fileinfo(h, &got, &chunk, &length, nullptr), 1);
        EXPECT_EQ(got, flags);
        EXPECT_EQ(length, 100000);
        EXPECT_GE(chunk, 1000); // a whole number of sectors
        EXPECT_EQ(filemapaddress(h) != nullptr, (flags & FILE_MAP) != 0);
        EXPECT_EQ(readall(h, 100000), bytes); // many chunks
        // A seek is clamped to the file and returns the position it reached: 200000 becomes
        // 100000, and -5 below becomes 0.
        EXPECT_EQ(seekhandle(h, 200000), 100000);
        EXPECT_EQ(readall(h), "");
        EXPECT_EQ(seekhandle(h, -5), 0);
        EXPECT_EQ(filetell(h), 0);
        EXPECT_EQ(seekhandle(h, 99990), 99990);
        EXPECT_EQ(readall(h), bytes.substr(99990)); // only what remains
        // The arguments are a start and an end offset, not a length: 10 and 20 leave ten bytes to
        // read. Setting the window also moves the position to its start, as the read below needs
        // no seek.
        EXPECT_EQ(filewindow(h, 10, 20), 1);
        EXPECT_EQ(readall(h), bytes.substr(10, 10));
        // Seeks still count from the start of the file, but are now clamped to the window: 0
        // becomes 10 and 30 becomes 20.
        EXPECT_EQ(seekhandle(h, 0), 10);
        EXPECT_EQ(seekhandle(h, 30), 20);
        // The end may not pass the length of 100000, so a window one byte too long is refused
        // rather than shortened.
        EXPECT_EQ(filewindow(h, 10, 100001), 0);
        EXPECT_EQ(filewrite(h, "x", 1), 0); // no write access
        fileclose(h);
    }
}

TEST_F(FileIo, WritingMappingAndTruncating) {
    int32_t h = 0, length = 0;
    ASSERT_EQ(openhandlew(p("w").c_str(), &h, nullptr, &length), 1);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(writehandle(h, "0123456789", 10), 10);
    EXPECT_EQ(seekhandle(h, 4), 4);
    // The cut is made at the current position, 4, and not at the 100 passed in, so "0123" is what
    // remains. The position itself does not move.
    EXPECT_EQ(filetruncate(h, 100), 1);
    EXPECT_EQ(filetell(h), 4);
    EXPECT_EQ(fileflush(h), 1);
    closehandle(h);
    EXPECT_EQ(readfile(dir / "w"), "0123");

    // A mapped file open for writing changes the file but cannot grow it.
    ASSERT_EQ(fileopen(p("w").c_str(), FILE_READ | FILE_WRITE | FILE_MAP, 0, &h), 1);
    ASSERT_NE(filemapaddress(h), nullptr);
    EXPECT_EQ(fileseek(h, 2), 1);
    // The file has four bytes and the position is 2, so only "ab" fits; the count returned is the
    // bytes stored, not the six asked for.
    EXPECT_EQ(filewrite(h, "abcdef", 6), 2);
    EXPECT_EQ(filetruncate(h, 0), 0);
    EXPECT_EQ(fileflush(h), 1);
    fileclose(h);
    EXPECT_EQ(readfile(dir / "w"), "01ab");

    // An empty file opens but cannot be mapped: the map bit is cleared.
    writefile(dir / "empty", "");
    int32_t flags = 0;
    ASSERT_EQ(fileopen(p("empty").c_str(), FILE_OPENMAP, 0, &h), 1);
    fileinfo(h, &flags, nullptr, nullptr, nullptr);
    EXPECT_EQ(flags, FILE_OPENMAP & ~FILE_MAP);
    EXPECT_EQ(filemapaddress(h), nullptr);
    fileclose(h);
    // Unlike fileopen, which falls back to an unmapped handle, this call has an address to return
    // and so fails for an empty file. It also sets h to 0, which until here still held the closed
    // handle's value.
    EXPECT_EQ(openmaphandlea(p("empty").c_str(), &h, nullptr, &length), nullptr);
    EXPECT_EQ(h, 0);
    // A folder is not a file.
    EXPECT_EQ(openhandlea(dir.path().c_str(), &h, nullptr, nullptr), 0);
}

TEST_F(FileIo, MemoryFilesAndBadHandles) {
    const std::string bytes = "memory file bytes";
    int32_t h = 0, flags = 0;
    // A chunk size of 3 splits the 17 bytes into five full chunks and a last one of 2, so the read
    // below also covers a partial chunk.
    ASSERT_EQ(openmemfile(bytes.data(), 3, static_cast<int32_t>(bytes.size()), FILE_DRIVE, &h), 1);
    EXPECT_EQ(filedrive(h), FILE_DRIVE);
    fileinfo(h, &flags, nullptr, nullptr, nullptr);
    EXPECT_EQ(flags & FILE_READ, FILE_READ);
    EXPECT_EQ(readall(h), bytes);
    EXPECT_EQ(filewrite(h, "x", 1), 0);
    EXPECT_EQ(fileclose(h), 1);
    // The file reads straight from the caller's string, which must be unchanged after the refused
    // write and the close.
    EXPECT_EQ(bytes, "memory file bytes");

    char buf[8];
    uint64_t freebytes = 0;
    // 0 means no file and 5 has the wrong sign. ~63 and ~1000 look like handles but name slots
    // that this test never opened, and h names a slot that was in use until it was closed.
    for (int32_t bad : {0, 5, ~63, ~1000, h}) { // h is closed now
        EXPECT_EQ(fileread(bad, buf, 8), 0);
        EXPECT_EQ(filewrite(bad, buf, 8), 0);
        EXPECT_EQ(fileseek(bad, 1), 0);
        EXPECT_EQ(filetell(bad), 0);
        EXPECT_EQ(fileinfo(bad, nullptr, nullptr, nullptr, &freebytes), 0);
        EXPECT_EQ(filetruncate(bad, 0), 0);
        EXPECT_EQ(filecancelread(bad), 0);
        EXPECT_EQ(filelock(bad), 0);
        EXPECT_EQ(fileclose(bad), 0);
        EXPECT_EQ(seekhandle(bad, 3), 0);
    }
}

TEST_F(FileIo, PathRoots) {
    // The root of a network path takes in both server and share, with the separator after them
    // only if the path has one. A path without a root comes back whole.
    const struct {
        const char *path, *root;
    } cases[] = {
        {"C:\\games\\data\\x.big", "C:\\"},
        {"\\\\srv\\share\\dir\\x", "\\\\srv\\share\\"},
        {"//srv/share", "//srv/share"},
        {"/home/x", "/"},
        {"plain", "plain"},
    };
    for (const auto &c : cases) {
        char root[FILE_MAXPATH + 1];
        EXPECT_EQ(getpathroot(c.path, root, sizeof root), 1);
        EXPECT_STREQ(root, c.root) << c.path;
    }
    char small[3];
    // The root does not fit in three bytes, so the call fails and leaves an empty string instead
    // of a cut-off root.
    EXPECT_EQ(getpathroot("\\\\srv\\share\\x", small, sizeof small), 0);
    EXPECT_STREQ(small, "");

    char root[FILE_MAXPATH + 1];
    // Host paths, absolute or relative, count as drive C with "/" as the root of an absolute one,
    // while a network path has no drive letter and gives 0.
    EXPECT_EQ(pathdrive(p("x").c_str(), root, sizeof root), 'C');
    EXPECT_STREQ(root, "/");
    EXPECT_EQ(pathdrive("relative\\name", root, sizeof root), 'C');
    EXPECT_EQ(pathdrive("\\\\srv\\share\\x", root, sizeof root), 0);
    // One bit stands for each letter, with A as bit 0, so C alone is 1 << 2 = 4.
    EXPECT_EQ(logicaldrives(), 1u << ('C' - 'A'));
    EXPECT_GT(diskfreespace("C:\\"), 0u);
    EXPECT_GT(diskfreespace(dir.path().c_str()), 0u);
    EXPECT_EQ(diskfreespace(p("missing").c_str()), 0u);
    EXPECT_TRUE(ispathsep('\\') && ispathsep('/') && !ispathsep(':'));
    EXPECT_EQ(driveaccesstime(), 1000);

    // A file on the drive reports the free space of its file system.
    writefile(dir / "f", "x");
    int32_t h = 0;
    uint64_t freebytes = 0;
    ASSERT_EQ(fileopen(p("f").c_str(), FILE_OPENREAD, 0, &h), 1);
    EXPECT_EQ(filedrive(h), FILE_DRIVE);
    EXPECT_EQ(fileinfo(h, nullptr, nullptr, nullptr, &freebytes), 1);
    EXPECT_GT(freebytes, 0u);
    fileclose(h);
}

TEST_F(FileIo, FullPathsAndDirectories) {
    fs::create_directories(dir / "Sub");
    writefile(dir / "Sub" / "Name.Dat", "x");
    char full[FILE_NAMESIZE];
    // The temporary folder may be reached through a symbolic link, and the working directory is
    // reported with links resolved, so the expected paths are built from the resolved name.
    const std::string canon = fs::canonical(dir.path()).string();
    ASSERT_EQ(fullpathname((canon + "\\sub\\..\\SUB\\.\\name.dat").c_str(), full, sizeof full), 1);
    EXPECT_EQ(std::string(full), canon + "/Sub/Name.Dat");
    ASSERT_EQ(fullpathname((canon + "/sub/new.dat").c_str(), full, sizeof full), 1);
    // The folder on disk is "Sub", but as the last part is missing the whole name keeps the
    // spelling given, "sub" included.
    EXPECT_EQ(std::string(full), canon + "/sub/new.dat"); // what does not exist stays as given
    char small[8];
    EXPECT_EQ(fullpathname("ab", small, sizeof small), 0);
    // On failure the buffer gets the name as it was passed in, unlike getpathroot, which leaves an
    // empty string.
    EXPECT_STREQ(small, "ab");

    char before[FILE_DIRSIZE], now[FILE_DIRSIZE];
    getdirectory(before);
    setdirectory((canon + "\\SUB").c_str());
    EXPECT_EQ(std::string(getdirectory(now)), canon + "/Sub");
    ASSERT_EQ(fullpathname("NAME.DAT", full, sizeof full), 1);
    EXPECT_EQ(std::string(full), canon + "/Sub/Name.Dat");
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    setdirectory(before);

    // The statement runs in a child process, so its exit does not end the test run. The exit
    // happens although SetUp turned reports off, so fatalreports does not govern this failure.
    EXPECT_EXIT(setdirectory(p("missing").c_str()), ::testing::ExitedWithCode(1),
                "setdirectory - FAILED ON '");
}

TEST_F(FileIo, DeleteAndRename) {
    writefile(dir / "Old.Txt", "new bytes");
    writefile(dir / "Target.Txt", "old bytes");
    // The target is found whatever its case and replaced under the name it has on disk, so no
    // second file called "TARGET.TXT" appears.
    EXPECT_EQ(renamefile(p("old.txt").c_str(), p("TARGET.TXT").c_str()), 1);
    EXPECT_EQ(readfile(dir / "Target.Txt"), "new bytes");
    EXPECT_FALSE(fs::exists(dir / "TARGET.TXT"));
    EXPECT_EQ(renamefile(p("old.txt").c_str(), p("x").c_str()), 0);
    EXPECT_EQ(deletefile(p("target.txt").c_str()), 1);
    EXPECT_EQ(deletefile(p("target.txt").c_str()), 0);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Only the temporary files a save leaves ("NAME.<n>.tmp") are cleared, whatever the case
// of the folder's name; other files, look-alikes and folders stay.
TEST_F(FileIo, StaleTemporariesAreDeleted) {
    // To be cleared, a name needs something before the number, digits only between the dots, and a
    // lower-case ".tmp" at the very end. "x.y.tmp" fails on the digits, ".5.tmp" on the empty
    // start, and "a.7.tmp.bak" and "a.7.TMP" on the ending.
    const std::vector<std::pair<std::string, bool>> names = {
        {"SEAS05.SAV.0.tmp", true}, {"EXHIB.DIR.123.tmp", true}, {"a.7.tmp", true},
        {"NOTES.tmp", false},       {"x.y.tmp", false},          {".5.tmp", false},
        {"SEAS05.SAV", false},      {"a.7.tmp.bak", false},      {"a.7.TMP", false}};
    fs::create_directories(dir / "Saves");
    for (const auto &[name, stale] : names) writefile(dir / "Saves" / name, "x");
    fs::create_directories(dir / "Saves" / "old.3.tmp");
    // Only deleted files are counted: the three marked true, without the folder "old.3.tmp", whose
    // name fits the pattern.
    EXPECT_EQ(deletetemporaries(p("saves").c_str()), 3);
    for (const auto &[name, stale] : names)
        EXPECT_EQ(fs::exists(dir / "Saves" / name), !stale) << name;
    EXPECT_TRUE(fs::is_directory(dir / "Saves" / "old.3.tmp"));
    EXPECT_EQ(deletetemporaries(p("missing").c_str()), 0);
}

TEST_F(FileIo, MissingFileReportsOnlyWhileReportsAreOn) {
    int32_t h = 0;
    EXPECT_EQ(openhandlea(p("missing").c_str(), &h, nullptr, nullptr), 0);
    EXPECT_EQ(openhandlequiet(p("missing").c_str(), &h, nullptr, nullptr, 0), 0);
    EXPECT_EQ(openmaphandlea(p("missing").c_str(), &h, nullptr, nullptr), nullptr);
    EXPECT_EQ(fatalreports.load(), 0);
    fatalreports.store(1);
    // The exit takes place in a child process, so here in the parent reports are still on for the
    // checks that follow.
    EXPECT_EXIT(openhandlea(p("missing").c_str(), &h, nullptr, nullptr),
                ::testing::ExitedWithCode(1), "openhandlea - OPEN FAILED ON `.*missing`");
    EXPECT_EQ(openhandlequiet(p("missing").c_str(), &h, nullptr, nullptr, 0), 0);
    // The quiet open must leave the setting as it found it, or later failures of openhandlea would
    // go unreported.
    EXPECT_EQ(fatalreports.load(), 1);
    EXPECT_EQ(openhandlew(p("nofolder/x").c_str(), &h, nullptr, nullptr), 0); // never reports
    fatalreports.store(0);
}
