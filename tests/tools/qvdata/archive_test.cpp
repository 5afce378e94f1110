// Archives written by the builder's writer, read back through the library: lookups in
// memory, the current archive's fallback, mapping, scatterload and the writer's limits.
#include "big.h"
#include "bigwrite.h"
#include "fatal.h"
#include "fileio.h"
#include "loadfile.h"
#include "mem.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using qvtest::readfile;
using qvtest::TempDir;
using qvtest::writefile;
namespace fs = std::filesystem;

namespace {

const std::vector<BIGWRITE_Entry> sample = {
    {"title.fsh", "TITLE PICTURE"},
    {"Menu.fel", "layout text\n"},
    {"empty.bin", ""},
    {"font.ffn", std::string(300, 'F')},
};

std::string layout(int form, const std::vector<BIGWRITE_Entry> &entries = sample,
                   bool setbig = true) {
    std::string archive, error;
    EXPECT_TRUE(BIGWRITE_Layout(form, entries, setbig, archive, error)) << error;
    return archive;
}

// The game names entries as they stand in the archive, relative to the data folder it
// has made current: the tests work in their folder the same way.
class Archive : public ::testing::Test {
  protected:
    void SetUp() override {
        initram(); // the main heap exists before anything allocates, as at start-up
        fatalreports.store(0);
        getdirectory(before);
        setdirectory(dir.path().c_str());
    }
    void TearDown() override {
        setbig(nullptr);
        loadfilehook.store(nullptr);
        setdirectory(before);
    }
    // Writes the archive and names it as the current archive.
    void use(const std::string &file, const std::string &bytes) {
        writefile(dir / file, bytes);
        setbig(file.c_str());
    }
    TempDir dir;
    char before[FILE_DIRSIZE];
};

std::string readentry(const char *name, int32_t *offset = nullptr) {
    int32_t h = 0, length = 0;
    if (!openhandlea(name, &h, offset, &length)) return "<missing>";
    std::string s(static_cast<size_t>(length) + 100, '?');
    s.resize(static_cast<size_t>(readhandle(h, s.data(), length + 100)));
    closehandle(h);
    return s;
}

} // namespace

TEST_F(Archive, KnownBytesOfBothForms) {
    const std::vector<BIGWRITE_Entry> two = {{"a", "xy"}, {"bc", "z"}};
    EXPECT_EQ(layout(BIG_UNIT, two), std::string("\xC0\xFB\x00\x13\x00\x02"
                                                 "\x00\x00\x17\x00\x00\x02"
                                                 "a\0"
                                                 "\x00\x00\x19\x00\x00\x01"
                                                 "bc\0"
                                                 "xyz",
                                                 26));
    EXPECT_EQ(layout(BIG_BIGF, two),
              std::string("BIGF\x00\x00\x00\x28\x00\x00\x00\x02\x00\x00\x00\x25"
                          "\x00\x00\x00\x25\x00\x00\x00\x02"
                          "a\0"
                          "\x00\x00\x00\x27\x00\x00\x00\x01"
                          "bc\0"
                          "xyz",
                          40));
}

TEST_F(Archive, BothFormsGiveTheSameLookups) {
    const std::string unit = layout(BIG_UNIT), bigf = layout(BIG_BIGF);
    ASSERT_EQ(typeofbigfile(unit.data()), BIG_UNIT);
    ASSERT_EQ(typeofbigfile(bigf.data()), BIG_BIGF);
    for (const std::string *a : {&unit, &bigf}) {
        const char *base = a->data();
        EXPECT_EQ(bigentrycount(base), 4);
        std::string error;
        EXPECT_TRUE(BIGWRITE_Check(*a, typeofbigfile(base), sample, true, error)) << error;
        // Capitals find small letters; the count is one past the last number.
        const auto *menu = static_cast<const char *>(bigentryadr(base, "MENU.FEL"));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(std::string(menu, static_cast<size_t>(bigentrysize)), "layout text\n");
        EXPECT_EQ(bigentrynumadr(base, 0), bigentryadr(base, "title.fsh"));
        EXPECT_EQ(bigentrynumadr(base, 4), nullptr);
        EXPECT_EQ(bigentrynumadr(base, -1), nullptr);
        char name[16];
        EXPECT_EQ(bigentryname(base, 4, name, sizeof name), nullptr);
        EXPECT_STREQ(name, "");
        EXPECT_EQ(bigentryname(base, 1, name, 4), nullptr); // does not fit: refused, not cut
        EXPECT_EQ(bigentryoffset(base, "nothing"), 0);
        EXPECT_EQ(bigentrysize, 0);
        int32_t offset = -1, size = -1;
        EXPECT_EQ(searchbigentry(base, "nothing", 0, &offset, &size), nullptr);
        EXPECT_EQ(offset, 0);
        EXPECT_EQ(size, 0);
    }
    // Offsets, sizes and names agree entry by entry, though the directories differ.
    for (int32_t i = 0; i < 4; i++) {
        int32_t uo = 0, us = 0, bo = 0, bs = 0;
        const char *un = searchbigentry(unit.data(), nullptr, i, &uo, &us);
        const char *bn = searchbigentry(bigf.data(), nullptr, i, &bo, &bs);
        ASSERT_TRUE(un && bn);
        EXPECT_STREQ(un, bn);
        EXPECT_EQ(us, bs);
        EXPECT_EQ(uo - bigheadersize(unit.data()), bo - bigheadersize(bigf.data()));
    }
    const std::string junk = "NOPE and more bytes";
    EXPECT_EQ(typeofbigfile(junk.data()), 0);
    EXPECT_EQ(bigentryadr(junk.data(), "a"), nullptr);
    EXPECT_EQ(findbigentryadr(nullptr, "a"), nullptr);
    fatalreports.store(1);
    EXPECT_EQ(findbigentryadr(junk.data(), "a"), nullptr); // quiet
    EXPECT_EXIT(locatebigentry(bigf.data(), nullptr, 9, nullptr, nullptr),
                ::testing::ExitedWithCode(1), "locatebigentry: ENTRY #9 NOT FOUND");
    EXPECT_EXIT(typeofbigfile(nullptr), ::testing::ExitedWithCode(1), "NO BIG FILE SET");
    fatalreports.store(0);
}

TEST_F(Archive, LocatebigsLeavesTheListAsItWas) {
    const std::string a = layout(BIG_BIGF);
    const std::string list = "font.ffn,missing,TITLE.FSH";
    std::string copy = list;
    void *slots[3] = {};
    locatebigs(a.data(), copy.c_str(), slots, 3);
    EXPECT_EQ(copy, list);
    EXPECT_EQ(slots[0], bigentryadr(a.data(), "font.ffn"));
    EXPECT_EQ(slots[1], nullptr);
    EXPECT_EQ(slots[2], bigentryadr(a.data(), "title.fsh"));
    void *one[1] = {};
    locatebigs(a.data(), list.c_str(), one, 1); // more names than slots: no write past them
    EXPECT_EQ(one[0], slots[0]);
}

TEST_F(Archive, LookupsStayInsideTheDirectory) {
    // A directory whose last name runs past the header length, and a count larger than
    // the entries there: the walk ends at the header's end.
    std::string a = layout(BIG_BIGF, {{"abc", "1"}, {"defgh", "2"}});
    const uint8_t headlen = static_cast<uint8_t>(a[15]);
    a[15] = static_cast<char>(headlen - 3); // cuts into "defgh"
    a[11] = 50;
    EXPECT_NE(bigentryadr(a.data(), "abc"), nullptr);
    EXPECT_EQ(bigentryadr(a.data(), "defgh"), nullptr);
    EXPECT_EQ(bigentrynumadr(a.data(), 1), nullptr);
    // An entry whose size runs past 2 GB is not an entry.
    std::string b = layout(BIG_BIGF, {{"abc", "1"}});
    b[20] = '\x80';
    EXPECT_EQ(bigentryadr(b.data(), "abc"), nullptr);
}

// A heap block holding bytes; the library's lookups see no further than its end.
struct Held {
    explicit Held(const std::string &bytes, size_t room = 0) {
        p = static_cast<char *>(
            reservememadr("archive", static_cast<int32_t>(std::max(room, bytes.size())), 0));
        if (p) std::memcpy(p, bytes.data(), bytes.size());
    }
    ~Held() { releasememadr(p); }
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
    char *p = nullptr;
};

TEST_F(Archive, LookupsInAHeapBlockStopAtItsEnd) {
    // 24 bytes whose header claims 50 entries in a 1,000-byte directory: the walks read
    // only the bytes held (the heap's trailer behind them is poisoned for the sanitizer).
    for (int form : {BIG_UNIT, BIG_BIGF}) {
        SCOPED_TRACE(form);
        std::string lying = layout(form, {{"abc", "123456789012"}}).substr(0, 24);
        if (form == BIG_BIGF) {
            lying[11] = 50;
            lying[14] = 0x03, lying[15] = static_cast<char>(0xE8);
        } else {
            lying[2] = 0x03, lying[3] = static_cast<char>(0xE4);
            lying[5] = 50;
        }
        Held block(lying);
        ASSERT_NE(block.p, nullptr);
        EXPECT_EQ(bigheadersize(block.p), 1000);
        char name[64];
        int32_t offset = -1, size = -1;
        EXPECT_EQ(searchbigentry(block.p, nullptr, 1, &offset, &size), nullptr);
        EXPECT_EQ(searchbigentry(block.p, "zzz", 0, &offset, &size), nullptr);
        EXPECT_EQ(locatebigentry(block.p, "zzz", 0, &offset, &size), nullptr);
        EXPECT_EQ(bigentryoffset(block.p, "zzz"), 0);
        EXPECT_EQ(bigentryadr(block.p, "zzz"), nullptr);
        EXPECT_EQ(findbigentryadr(block.p, "zzz"), nullptr);
        EXPECT_EQ(bigentrynumadr(block.p, 2), nullptr);
        EXPECT_EQ(bigentryname(block.p, 2, name, sizeof name), nullptr);
        void *slots[2] = {reinterpret_cast<void *>(1), reinterpret_cast<void *>(1)};
        locatebigs(block.p, "zzz,abcd", slots, 2);
        EXPECT_EQ(slots[0], nullptr);
        EXPECT_EQ(slots[1], nullptr);
    }
    // Blocks shorter than an archive's fixed header are no archive at all.
    for (const std::string &stub :
         {std::string("\xC0\xFB\x00", 3), std::string("BIGF\0\0\0\0", 8)}) {
        Held block(stub);
        EXPECT_EQ(typeofbigfile(block.p), 0);
        EXPECT_EQ(bigentrycount(block.p), 0);
        EXPECT_EQ(bigentrynumadr(block.p, 0), nullptr);
    }
}

TEST_F(Archive, EntriesPastTheBlockAreRefused) {
    const std::vector<BIGWRITE_Entry> entries = {{"first", "11111"}, {"second", "22222"}};
    for (int form : {BIG_UNIT, BIG_BIGF}) {
        SCOPED_TRACE(form);
        const std::string whole = layout(form, entries);
        // Cut into the second entry's data: the first is still served, the second is not.
        Held cut(whole.substr(0, whole.size() - 2));
        ASSERT_NE(cut.p, nullptr);
        EXPECT_EQ(bigentryadr(cut.p, "first"), cut.p + bigentryoffset(whole.data(), "first"));
        EXPECT_EQ(bigentryadr(cut.p, "second"), nullptr);
        EXPECT_EQ(bigentrysize, 0);
        EXPECT_EQ(bigentrynumadr(cut.p, 1), nullptr);
        EXPECT_NE(bigentrynumadr(cut.p, 0), nullptr);
        // The directory itself is whole, so the offsets are still found.
        EXPECT_EQ(bigentryoffset(cut.p, "second"), bigentryoffset(whole.data(), "second"));
        // An archive nested in a larger block (an entry of another archive) reaches to the
        // outer block's end and no further.
        const std::string outer = std::string(40, 'x') + whole;
        Held nested(outer.substr(0, outer.size() - 1));
        const char *inner = nested.p + 40;
        const auto *first = static_cast<const char *>(bigentryadr(inner, "FIRST"));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(std::string(first, 5), "11111");
        EXPECT_EQ(bigentryadr(inner, "second"), nullptr);
        Held roomy(outer, outer.size() + 100);
        EXPECT_NE(bigentryadr(roomy.p + 40, "second"), nullptr);
    }
}

TEST_F(Archive, FallbackFromDiskToTheCurrentArchive) {
    for (int form : {BIG_UNIT, BIG_BIGF}) {
        SCOPED_TRACE(form);
        const std::string a = layout(form);
        use("front.big", a);
        writefile(dir / "title.fsh", "ON DISK");
        // The disk file wins over the entry of the same name, at offset 0.
        int32_t offset = -1;
        EXPECT_EQ(readentry("title.fsh", &offset), "ON DISK");
        EXPECT_EQ(offset, 0);
        fs::remove(dir / "title.fsh");
        // Entries only in the archive: their offset and length, and a read that asks for
        // more stops at the entry's end.
        EXPECT_EQ(readentry("title.fsh", &offset), "TITLE PICTURE");
        EXPECT_EQ(offset, bigentryoffset(a.data(), "title.fsh"));
        EXPECT_EQ(readentry("MENU.FEL"),
                  "layout text\n"); // the name is looked up without regard to case
        EXPECT_EQ(readentry("font.ffn"), std::string(300, 'F'));
        EXPECT_EQ(readentry("nothing"), "<missing>");
        // Seeks stay inside the entry.
        int32_t h = 0, length = 0;
        ASSERT_EQ(openhandlea("menu.fel", &h, &offset, &length), 1);
        EXPECT_EQ(seekhandle(h, 0), offset);
        EXPECT_EQ(seekhandle(h, offset + 1000), offset + length);
        closehandle(h);

        EXPECT_EQ(fileexists("font.ffn"), 1);
        EXPECT_EQ(getfilesize("font.ffn"), 300);
        EXPECT_EQ(fileexists("nothing"), 0);
        void *block = loadfile("menu.fel", 0);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::string(static_cast<char *>(block), static_cast<size_t>(memblocksize(block))),
                  "layout text\n");
        releasememadr(block);
        char buf[20] = {};
        EXPECT_EQ(loadfileadr("title.fsh", buf, 13), buf);
        EXPECT_EQ(loadfileadr("title.fsh", buf, 12), nullptr);
        EXPECT_EQ(loadfile("empty.bin", 0), nullptr); // an empty entry is an empty file

        // The mapped view of the entry.
        const auto *view =
            static_cast<const char *>(openmaphandlea("Menu.Fel", &h, &offset, &length));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(std::string(view, static_cast<size_t>(length)), "layout text\n");
        EXPECT_EQ(offset, bigentryoffset(a.data(), "menu.fel"));
        closehandle(h);
        EXPECT_EQ(openmaphandlea("nothing", &h, &offset, &length), nullptr);

        // No archive: no fallback.
        setbig(nullptr);
        EXPECT_STREQ(getbig(), "");
        EXPECT_EQ(fileexists("font.ffn"), 0);
    }
}

TEST_F(Archive, CrcHookRunsOnArchiveEntries) {
    const std::string good = "good data";
    std::string withcrc = good + "CRCF0000" + std::string(4, '\0');
    const std::vector<BIGWRITE_Entry> entries = {{"bad.dat", withcrc}};
    use("crc.big", layout(BIG_BIGF, entries));
    installcrchook();
    EXPECT_EQ(loadfile("bad.dat", 0), nullptr);
    // scatterload hands the entry to the same hook, which releases it once.
    const char *names[] = {"bad.dat"};
    void *blocks[1] = {};
    EXPECT_EQ(scatterload(1, names, blocks, 0), 0);
    EXPECT_EQ(blocks[0], nullptr);
}

TEST_F(Archive, ArchiveNames) {
    const struct {
        const char *given, *named;
    } cases[] = {
        {"zcontrol", "zcontrol.viv"},
        {"zpicts.big", "zpicts.big"},
        {"..\\art\\zpicts", "..\\art\\zpicts"}, // a dot anywhere counts
    };
    for (const auto &c : cases) EXPECT_STREQ(setbig(c.given), c.named);
    const std::string longest(BIG_NAMESIZE - 5, 'n');
    EXPECT_EQ(std::string(setbig(longest.c_str())), longest + ".viv");
    EXPECT_STREQ(setbig((longest + "x").c_str()), ""); // refused, not cut
    EXPECT_STREQ(getbig(), "");
}

TEST_F(Archive, BrokenArchivesAreRefused) {
    // An entry that runs past the archive's end is not served.
    std::string a = layout(BIG_BIGF, {{"cut.dat", std::string(100, 'c')}});
    a.resize(a.size() - 10);
    use("cut.big", a);
    EXPECT_EQ(fileexists("cut.dat"), 0);
    EXPECT_EQ(openmaphandlea("cut.dat", nullptr, nullptr, nullptr), nullptr);
    // An archive that is not one, and one that ends inside its directory.
    use("junk.big", "this is no archive at all");
    EXPECT_EQ(fileexists("x"), 0);
    EXPECT_EQ(loadbigfileheader("junk.big", 0), nullptr);
    std::string big =
        layout(BIG_BIGF, {{std::string(200, 'n'), "1"}, {std::string(200, 'm'), "2"}}, false);
    writefile(dir / "short.big", big.substr(0, 300));
    EXPECT_EQ(loadbigfileheader("short.big", 0), nullptr);
}

TEST_F(Archive, ScatterloadAndTheWholeDirectory) {
    // A directory longer than the first read of loadbigfileheader.
    std::vector<BIGWRITE_Entry> many;
    for (int i = 0; i < 200; i++)
        many.push_back({"entry" + std::to_string(i) + ".dat", std::to_string(i * i)});
    const std::string a = layout(BIG_UNIT, many);
    ASSERT_GT(bigheadersize(a.data()), BIG_FIRSTREAD);
    use("many.big", a);
    void *dir0 = loadbigfileheader("many.big", 0);
    ASSERT_NE(dir0, nullptr);
    EXPECT_EQ(memblocksize(dir0), bigheadersize(a.data()));
    EXPECT_EQ(std::memcmp(dir0, a.data(), static_cast<size_t>(memblocksize(dir0))), 0);
    EXPECT_EQ(bigentryoffset(dir0, "entry199.dat"), bigentryoffset(a.data(), "entry199.dat"));
    releasememadr(dir0);

    const char *names[] = {"entry3.dat", "missing.dat", "ENTRY199.DAT"};
    void *blocks[3] = {reinterpret_cast<void *>(1), reinterpret_cast<void *>(1),
                       reinterpret_cast<void *>(1)};
    EXPECT_EQ(scatterload(3, names, blocks, 0), 0);
    ASSERT_NE(blocks[0], nullptr);
    EXPECT_EQ(blocks[1], nullptr);
    ASSERT_NE(blocks[2], nullptr);
    EXPECT_EQ(
        std::string(static_cast<char *>(blocks[0]), static_cast<size_t>(memblocksize(blocks[0]))),
        "9");
    EXPECT_EQ(
        std::string(static_cast<char *>(blocks[2]), static_cast<size_t>(memblocksize(blocks[2]))),
        "39601");
    releasememadr(blocks[0]);
    releasememadr(blocks[2]);
    // The fallback reads through the directory that scatterload loaded.
    EXPECT_EQ(readentry("entry150.dat"), "22500");
    const char *all[] = {"entry0.dat", "entry1.dat"};
    EXPECT_EQ(scatterloadquiet(2, all, blocks, 0), 1);
    releasememadr(blocks[0]);
    releasememadr(blocks[1]);

    setbig(nullptr);
    EXPECT_EXIT(scatterload(1, names, blocks, 0), ::testing::ExitedWithCode(1),
                "Scatterload - must call setbig first");
}

TEST_F(Archive, WriterRefusesWhatTheReadersCannotUse) {
    std::string out, error;
    const struct {
        const char *what;
        int form;
        std::vector<BIGWRITE_Entry> entries;
        bool setbig;
    } cases[] = {
        {"same name but case", BIG_BIGF, {{"a.dat", "1"}, {"A.DAT", "2"}}, false},
        {"empty name", BIG_UNIT, {{"", "1"}}, false},
        {"zero in a name", BIG_UNIT, {{std::string("a\0b", 3), "1"}}, false},
        {"unknown form", 3, {{"a", "1"}}, false},
        {"unit file of 16 MB", BIG_UNIT, {{"big", std::string(BIGWRITE_UNITMAX, 'u')}}, false},
        {"setbig directory over 24000 bytes", BIG_BIGF, {}, true},
    };
    for (const auto &c : cases) {
        std::vector<BIGWRITE_Entry> entries = c.entries;
        if (entries.empty())
            for (int i = 0; i < 300; i++)
                entries.push_back({std::string(80, 'x') + std::to_string(i), "1"});
        EXPECT_FALSE(BIGWRITE_Layout(c.form, entries, c.setbig, out, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        error.clear();
    }
    // The same over-long directory is fine for an archive held whole in memory, and a
    // unit file just under 16 MB is fine.
    std::vector<BIGWRITE_Entry> wide;
    for (int i = 0; i < 300; i++) wide.push_back({std::string(80, 'x') + std::to_string(i), "1"});
    EXPECT_TRUE(BIGWRITE_Layout(BIG_BIGF, wide, false, out, error)) << error;
    EXPECT_TRUE(BIGWRITE_Check(out, BIG_BIGF, wide, false, error)) << error;
    EXPECT_TRUE(BIGWRITE_Layout(BIG_UNIT, {{"big", std::string(BIGWRITE_UNITMAX - 20, 'u')}}, false,
                                out, error));
    // The check notices an archive that does not hold what it should.
    const std::string a = layout(BIG_UNIT);
    std::string wrong = a;
    wrong.back() ^= 1;
    EXPECT_FALSE(BIGWRITE_Check(wrong, BIG_UNIT, sample, true, error));
    EXPECT_FALSE(BIGWRITE_Check(a, BIG_BIGF, sample, true, error));
}

TEST_F(Archive, WriteChecksTheFileOnDisk) {
    ASSERT_TRUE(BIGWRITE_Write(dir / "zcontrol.big", BIG_BIGF, sample, true));
    EXPECT_EQ(readfile(dir / "zcontrol.big"), layout(BIG_BIGF));
    EXPECT_FALSE(BIGWRITE_Write(dir / "nofolder" / "x.big", BIG_UNIT, sample, true));
}
