// The language setting and the string tables.
#include "cavegame.h"
#include "install.h"
#include "lang.h"
#include "loadfile.h"
#include "mem.h"
#include "pack.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Tests of the language setting and the string tables run against files written to a temporary
// install directory, with the helpers below building the exact bytes. The fixture points the
// game's data path at that directory and frees the string block around each test, since block,
// language, path and save fault hook are globals that outlive a test. The last test stands outside
// the fixture and checks the clearing of console lines.
std::string le32(uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// A table of the strings: the offsets, then the strings each with its zero.
std::string table(const std::vector<std::string> &strings) {
    std::string offsets, body;
    for (const std::string &s : strings) {
        // Offsets count from the start of the table, so the first is always 4 * the number of
        // strings and thereby also tells the count. The body's size is taken before the string is
        // appended: for "a", "bc" it gives 8, then 10.
        offsets += le32(uint32_t(4 * strings.size() + body.size()));
        body += s + '\0';
    }
    return offsets + body;
}

std::string packed(const std::string &plain) {
    std::vector<uint8_t> out;
    packblock(PACKMETHOD_DEFAULT, reinterpret_cast<const uint8_t *>(plain.data()), int32_t(plain.size()), out);
    return std::string(out.begin(), out.end());
}

class Lang : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The heap belongs to the whole process, so another suite may have made it already.
        if (!ramheapexists()) initram();
    }
    void SetUp() override {
        // The block is sized at the first load after a free; one left from an earlier test would
        // keep the size of that test's files.
        LANG_Free();
        std::snprintf(INSTALL_paths.path[INSTALL_DATA], INSTALL_PATHSIZE, "%s", dir.path().c_str());
    }
    void TearDown() override {
        LANG_Free();
        LANG_ReadSetting();
        INSTALL_paths.path[INSTALL_DATA][0] = 0;
        // The hook is global: left set, it would make later saves in the same process fail.
        savefilefault.store(nullptr);
    }
    void write(const char *name, const std::string &bytes) { qvtest::writefile(dir / name, bytes); }
    qvtest::TempDir dir;
};

// Just a file of exactly four bytes holding 0 or 1 is taken at its word; anything else reads as 0.
TEST_F(Lang, SettingFile) {
    struct Case {
        const char *what;
        std::string bytes; // empty: no file
        int language;
    } cases[] = {
        {"one", le32(1), 1}, {"zero", le32(0), 0},       {"two", le32(2), 0},
        {"minus one", le32(uint32_t(-1)), 0},            {"three bytes", std::string("\1\0\0", 3), 0},
        {"five bytes", le32(1) + "x", 0},                {"missing", "", 0},
    };
    for (const Case &c : cases) {
        // Without the removal the "missing" case would read the five bytes of the case before it.
        std::filesystem::remove(dir / "zlang.dat");
        if (!c.bytes.empty()) write("zlang.dat", c.bytes);
        LANG_Load(LANG_SPANISH); // a language left current from before
        EXPECT_EQ(LANG_ReadSetting(), c.language) << c.what;
        EXPECT_EQ(LANG_GetLanguage(), c.language) << c.what;
    }
}

TEST_F(Lang, SavingTheSettingReplacesTheFileWholeOrNotAtAll) {
    // The old file is longer than four bytes, so writing over its start would leave a tail and
    // fail the comparison.
    write("zlang.dat", le32(0) + "old bytes beyond the number");
    EXPECT_EQ(LANG_SaveSetting(1), 1);
    EXPECT_EQ(qvtest::readfile(dir / "zlang.dat"), le32(1)) << "no stale bytes left after the four";
    struct stat st {};
    ASSERT_EQ(stat((dir / "zlang.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, 0u) << "a setting file is not executable";
    EXPECT_EQ(LANG_ReadSetting(), 1);
    // A disk failing in the middle of the write leaves the old setting.
    savefilefault.store([](const char *, int step) { return step == SAVEFILE_WRITTEN ? 1 : 0; });
    // The hook reports a fault at one step and lets the others pass. The save must return 0, and
    // the file still holds the 1 saved above.
    EXPECT_EQ(LANG_SaveSetting(0), 0);
    EXPECT_EQ(qvtest::readfile(dir / "zlang.dat"), le32(1));
}

TEST_F(Lang, TablesPackedOrPlainAndTheBlockReservedOnce) {
    std::vector<std::string> ten;
    for (int i = 0; i < 10; i++) ten.push_back("string " + std::to_string(i));
    const std::string eng = table(ten);
    ASSERT_EQ(uint8_t(eng[0]), 40) << "ten strings begin at 40";
    write("zfetext.eng", eng);
    // The Spanish table is packed and the English one plain, so the two loads cover both forms.
    write("zfetext.spa", packed(table({"", "uno", "dos con una línea\nmás"})));
    LANG_Load(LANG_ENGLISH);
    ASSERT_EQ(LANG_StringCount(), 10);
    const void *block = LANG_Block();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(memblocksize(block), int32_t(eng.size()) + LANG_BLOCKSLACK) << "the larger file + 300";
    EXPECT_STREQ(LANG_GetString(9), "string 9");
    // An index outside the table gives an empty string, not null, at either end.
    EXPECT_STREQ(LANG_GetString(10), "");
    EXPECT_STREQ(LANG_GetString(-1), "");
    LANG_Load(LANG_SPANISH);
    EXPECT_EQ(LANG_GetLanguage(), LANG_SPANISH);
    EXPECT_EQ(LANG_StringCount(), 3);
    EXPECT_STREQ(LANG_GetString(2), "dos con una línea\nmás");
    LANG_Load(LANG_ENGLISH);
    EXPECT_EQ(LANG_Block(), block) << "switching twice reuses the block";
    EXPECT_STREQ(LANG_GetString(0), "string 0");
    LANG_Load(7);
    EXPECT_EQ(LANG_GetLanguage(), LANG_ENGLISH) << "other numbers are ignored";
    LANG_Free();
    EXPECT_EQ(LANG_Block(), nullptr);
    EXPECT_STREQ(LANG_GetString(0), "");
}

TEST_F(Lang, DamagedTablesAreRefused) {
    const std::string good = table({"a", "bc", "def"}); // offsets 12, 14, 17; 21 bytes
    struct Case {
        const char *what;
        std::string bytes;
        // The number of strings, or -1 for a table refused.
        int count;
    } cases[] = {
        {"good", good, 3},
        {"an empty last string", table({"a", ""}), 2},
        {"shorter than an offset", "\4\0\0", -1},
        {"first offset 0", le32(0) + good.substr(4), -1},
        {"first offset not a whole number of words", le32(13) + good.substr(4), -1},
        {"first offset beyond the end", le32(400) + good.substr(4), -1},
        {"an offset outside", good.substr(0, 8) + le32(21) + good.substr(12), -1},
        {"an offset going backwards", good.substr(0, 4) + le32(17) + le32(14) + good.substr(12), -1},
        {"the last string without its zero", good.substr(0, good.size() - 1), -1},
        {"offsets and no strings", le32(4), -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LANG_CheckTable(reinterpret_cast<const uint8_t *>(c.bytes.data()), int32_t(c.bytes.size())),
                  c.count)
            << c.what;
    }
    // Loaded, a damaged table gives empty strings and a message naming its file.
    write("zfetext.eng", good.substr(0, good.size() - 1));
    testing::internal::CaptureStdout();
    LANG_Load(LANG_ENGLISH);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("zfetext.eng"), std::string::npos);
    // A refused table counts 0 strings after a load, although the check itself returns -1.
    EXPECT_EQ(LANG_StringCount(), 0);
    EXPECT_STREQ(LANG_GetString(0), "");
}

TEST_F(Lang, ATableLargerThanTheBlockIsNeverCopiedIntoIt) {
    // This table has 10 bytes and is the sole file when the block is sized, so the block falls far
    // short of the 2005 bytes of the Spanish table written later.
    write("zfetext.eng", table({"short"}));
    LANG_Load(LANG_ENGLISH);
    ASSERT_EQ(LANG_StringCount(), 1);
    // The files changed after the block was sized.
    write("zfetext.spa", table({std::string(2000, 'x')}));
    testing::internal::CaptureStdout();
    LANG_Load(LANG_SPANISH);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("zfetext.spa"), std::string::npos);
    EXPECT_EQ(LANG_StringCount(), 0);
    EXPECT_STREQ(LANG_GetString(0), "");
}

TEST_F(Lang, StartUpBoxesSpeakEvenWithoutATable) {
    EXPECT_NE(std::string(LANG_GetStartupString(1)).find("disk space"), std::string::npos);
    // The table has entries 0 and 1 alone: string 1 now comes from it, 8 still falls back to the
    // built-in text, and 40 is in neither.
    write("zfetext.eng", table({"", "Poco disco."}));
    LANG_Load(LANG_ENGLISH);
    EXPECT_STREQ(LANG_GetStartupString(1), "Poco disco.");
    EXPECT_NE(std::string(LANG_GetStartupString(8)).find("256"), std::string::npos);
    EXPECT_STREQ(LANG_GetStartupString(40), "");
}

TEST(CaveConsole, ClearingTheLinesItShows) {
    for (auto &line : CAVEGAME_console.lines) std::memset(line, 'x', sizeof line);
    // The count 1000 comes last and must clear every row, so the check after the loop holds
    // whatever the smaller counts did.
    for (int count : {3, 0, -5, 1000}) {
        CAVEGAME_console.count = count;
        FE_ClearConsoleLines();
    }
    for (int r = 0; r < CAVEGAME_LINES; r++) EXPECT_EQ(CAVEGAME_console.lines[r][0], 0) << r;
    // The rows are filled again because the loop left them zero, which would hide a clear that
    // does too little or too much.
    for (auto &line : CAVEGAME_console.lines) std::memset(line, 'x', sizeof line);
    CAVEGAME_console.count = 3;
    FE_ClearConsoleLines();
    // A row is cleared up to index CAVEGAME_COLUMNS, not just at its first character, and with a
    // count of 3 row 3 keeps its text.
    EXPECT_EQ(CAVEGAME_console.lines[2][CAVEGAME_COLUMNS], 0);
    EXPECT_EQ(CAVEGAME_console.lines[3][0], 'x');
    // No fixture tears this test down, so it puts the global console back to empty itself.
    std::memset(CAVEGAME_console.lines, 0, sizeof CAVEGAME_console.lines);
    CAVEGAME_console.count = 0;
}

} // namespace
