// The build's stamp: a build is skipped only when the sources, the builder and every file the
// last build wrote are as they were.
#include "stamp.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

using qvtest::TempDir;
using qvtest::writefile;
namespace fs = std::filesystem;

namespace {

TEST(BuildStamp, MatchesOnlyWhatTheLastBuildLeft) {
    TempDir dir;
    const fs::path source = dir / "data", out = dir / "install", cache = dir / "cache";
    fs::create_directories(source / "sub");
    fs::create_directories(out / "user");
    writefile(source / "teams.txt", "club | 0 | A\n");
    writefile(source / "sub" / "x.txt", "x");
    writefile(out / "user" / "saved.bin", "kept by the game"); // there before the build
    std::set<std::string> before;
    ASSERT_TRUE(QVDATA_TreeFiles(out, before));
    writefile(out / "made.bin", "built");
    writefile(out / "user" / "table.dat", "built too");
    const std::string key = QVDATA_BuildKey(source, out);
    ASSERT_FALSE(key.empty());
    EXPECT_FALSE(QVDATA_StampMatches(cache, out, key)) << "no stamp yet";
    ASSERT_TRUE(QVDATA_WriteStamp(cache, out, key, before));
    EXPECT_TRUE(QVDATA_StampMatches(cache, out, key));
    EXPECT_EQ(QVDATA_BuildKey(source, out), key);

    // Files the build did not write come and go freely.
    writefile(out / "user" / "saved.bin", "another save");
    writefile(out / "VORTIK.so", "a driver");
    EXPECT_TRUE(QVDATA_StampMatches(cache, out, key));
    // Another tree, or a changed source byte or name, is another build.
    EXPECT_FALSE(QVDATA_StampMatches(cache, dir / "other", QVDATA_BuildKey(source, dir / "other")));
    writefile(source / "sub" / "x.txt", "y");
    EXPECT_NE(QVDATA_BuildKey(source, out), key);
    writefile(source / "sub" / "x.txt", "x");
    EXPECT_EQ(QVDATA_BuildKey(source, out), key);
    fs::rename(source / "sub" / "x.txt", source / "sub" / "y.txt");
    EXPECT_NE(QVDATA_BuildKey(source, out), key);
    fs::rename(source / "sub" / "y.txt", source / "sub" / "x.txt");

    // A file the build wrote, rewritten (even with the same bytes) or removed, is not what it left.
    const auto when = fs::last_write_time(out / "made.bin");
    writefile(out / "made.bin", "built");
    fs::last_write_time(out / "made.bin", when + std::chrono::seconds(1));
    EXPECT_FALSE(QVDATA_StampMatches(cache, out, key));
    fs::last_write_time(out / "made.bin", when);
    EXPECT_TRUE(QVDATA_StampMatches(cache, out, key));
    fs::remove(out / "user" / "table.dat");
    EXPECT_FALSE(QVDATA_StampMatches(cache, out, key));
}

} // namespace
