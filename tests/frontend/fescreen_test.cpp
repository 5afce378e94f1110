// The screen life cycle: archive and layout names, loading from the front-end folder,
// shape banks shared between lines and overlays, shared banks loaded once, fonts, and a
// whole screen run headless from load to unload.
#include "fefixture.h"

#include "fescreen.h"
#include "gameblock.h"
#include "install.h"
#include "lang.h"
#include "loadfile.h"
#include "shape.h"
#include "systask.h"
#include "testutil.h"
#include "timer.h"

#include <cstring>

namespace {

void put32be(std::string &s, uint32_t v) {
    for (int i = 3; i >= 0; i--) s += char((v >> (8 * i)) & 0xFF);
}
void put32le(std::string &s, uint32_t v) {
    for (int i = 0; i < 4; i++) s += char((v >> (8 * i)) & 0xFF);
}

// A "BIGF" archive of the entries.
std::string archive(const std::vector<std::pair<std::string, std::string>> &entries) {
    size_t header = 16;
    for (const auto &e : entries) header += 8 + e.first.size() + 1;
    std::string dir, data;
    size_t at = header;
    for (const auto &e : entries) {
        put32be(dir, uint32_t(at));
        put32be(dir, uint32_t(e.second.size()));
        dir += e.first;
        dir += '\0';
        data += e.second;
        at += e.second.size();
    }
    std::string out = "BIGF";
    put32be(out, uint32_t(header + data.size()));
    put32be(out, uint32_t(entries.size()));
    put32be(out, uint32_t(header));
    return out + dir + data;
}

// A bank of 2 x 2 32-bit pictures with these names.
std::string bank(const std::vector<std::string> &names) {
    std::string out = "SHPI";
    const size_t dirEnd = 16 + 8 * names.size();
    const size_t shape = 16 + 16; // header and four pixels
    put32le(out, uint32_t(dirEnd + shape * names.size()));
    put32le(out, uint32_t(names.size()));
    out += "QVSB";
    for (size_t i = 0; i < names.size(); i++) {
        std::string n = names[i];
        n.resize(4, '\0');
        out += n;
        put32le(out, uint32_t(dirEnd + shape * i));
    }
    for (size_t i = 0; i < names.size(); i++) {
        std::string h(16, '\0');
        h[0] = char(0x7D);
        h[4] = 2;
        h[6] = 2;
        out += h;
        for (int p = 0; p < 4; p++) put32le(out, 0xFF000000u | uint32_t(i));
    }
    return out;
}

class Screens : public FeLayout {
  protected:
    void SetUp() override {
        FeLayout::SetUp();
        std::snprintf(INSTALL_paths.path[INSTALL_FRONTEND], INSTALL_PATHSIZE, "%s",
                      dir.path().c_str());
    }
    void TearDown() override {
        FE_UnloadLayout();
        FeLayout::TearDown();
    }
    qvtest::TempDir dir;
};

TEST_F(Screens, FileNames) {
    const struct {
        const char *archive, *layout;
        int language;
        const char *wantArchive, *wantLayout;
    } cases[] = {{"zsound", "sound.fel", 0, "zsound.big", "sound.fel"},
                 {"zsound", "sound.fel", 1, "zsound.big", "sound.fsl"},
                 {"ZBOXBAT.BIG", "boxbat.fel", 0, "ZBOXBAT.big", "boxbat.fel"},
                 {"a.b.c", "x", 0, "a.b.big", "x.fel"}};
    for (const auto &c : cases) {
        char a[32], l[32];
        FE_LayoutFileNames(c.archive, c.layout, c.language, a, l);
        EXPECT_STREQ(a, c.wantArchive);
        EXPECT_STREQ(l, c.wantLayout);
    }
}

TEST_F(Screens, SharedSlotsAcrossTheScreenAndItsOverlay) {
    const std::string layout = "Screen:S,0,0,0,640,480,0\r\n"
                               " LoadShape:X\r\n"
                               " LoadShape:Y\r\n"
                               " Shape:SX,0,0,0,10,10,0,PX,1\r\n"
                               " Shape:SY,0,0,0,10,10,1,PY,1\r\n"
                               " ShapeList:LIST,1,0,0,10,10,1,2,1\r\n"
                               " Overlay:OV,-1,0,0,100,100,0\r\n"
                               "  LoadShape:Z\r\n"
                               "  LoadShape:X\r\n"
                               "  Shape:OZ,0,0,0,10,10,0,PZ,1\r\n"
                               "  Shape:OX,0,0,0,10,10,1,PX,1\r\n"
                               "  LoadShape:common\r\n"
                               "  Shape:OC,0,0,0,10,10,2,CM,1\r\n"
                               "END\r\n";
    const std::string big = archive({{"kit.fel", layout},
                                     {"X.fsh", bank({"PX"})},
                                     {"Y.fsh", bank({"PY", "PY2"})},
                                     {"Z.fsh", bank({"PZ"})}});
    qvtest::writefile(dir / "zkit.big", big);
    qvtest::writefile(dir / "common.fsh", bank({"CM"}));
    ASSERT_EQ(FE_LoadLayout("zkit", "kit.fel"), 1);
    EXPECT_EQ(sounds(), (std::vector<int>{FE_SND_LOAD}));
    FE_BindNodeShapes(FE_root, 0);
    const struct {
        const char *node, *picture;
        int slot;
    } cases[] = {{"SX", "PX", 0}, {"SY", "PY", 1}, {"OZ", "PZ", 2},
                 {"OX", "PX", 0}, {"OC", "CM", 3}, {"LIST", nullptr, 1}};
    for (const auto &c : cases) {
        FELAYOUTSTRUCT *n = node(c.node);
        ASSERT_NE(n, nullptr) << c.node;
        EXPECT_EQ(n->bank, c.slot) << c.node;
        if (c.picture) {
            EXPECT_EQ(n->shape, FE_BankPictureNamed(c.slot, c.picture)) << c.node;
        }
    }
    EXPECT_EQ(node("LIST")->shape, FE_BankPicture(1, 1)) << "a list shows picture value";
    EXPECT_STREQ(FE_shapeBanks[3].name, "common");
    EXPECT_EQ(FE_sharedBanks[2].loads, 1);
    // Later lookups reuse the shared bank until the screen is unloaded.
    int32_t size = 0;
    EXPECT_EQ(FE_LookupPictureFile("common", ".fsh", &size), FE_sharedBanks[2].data);
    EXPECT_EQ(FE_sharedBanks[2].loads, 1);
    FE_UnloadLayout();
    EXPECT_EQ(FE_sharedBanks[2].data, nullptr);
    EXPECT_EQ(FE_root, nullptr);

    // Two lines naming one file share its slot.
    const std::string twice = archive({{"two.fel", "Screen:S,0,0,0,640,480,0\r\n"
                                                   " LoadShape:Y\r\n"
                                                   " LoadShape:Y\r\n"
                                                   " Shape:A,0,0,0,10,10,0,PY,1\r\n"
                                                   " Shape:B,0,0,0,10,10,1,PY2,1\r\nEND\r\n"},
                                       {"Y.fsh", bank({"PY", "PY2"})}});
    ASSERT_EQ(FE_LoadLayoutFrom(twice.data(), int32_t(twice.size()), "two.fel"), 1);
    FE_BindNodeShapes(FE_root, 0);
    EXPECT_EQ(node("A")->bank, 0);
    EXPECT_EQ(node("B")->bank, 0);
    EXPECT_EQ(node("B")->shape, FE_BankPictureNamed(0, "PY2"));
    EXPECT_EQ(FE_shapeBanks[1].name[0], 0) << "no second slot";
}

TEST_F(Screens, MissingFilesAreReportedAndLeaveNothingLoaded) {
    EXPECT_EQ(FE_LoadLayout("znone", "none.fel"), 0);
    EXPECT_EQ(FE_root, nullptr);
    qvtest::writefile(dir / "zkit.big", archive({{"other.fel", "Screen:S,0,0,0,1,1,0\r\n"}}));
    EXPECT_EQ(FE_LoadLayout("zkit", "kit.fel"), 0);
    EXPECT_EQ(FE_root, nullptr);
    // A picture file found nowhere leaves the reference empty.
    qvtest::writefile(dir / "zkit.big",
                      archive({{"kit.fel", "Screen:S,0,0,0,1,1,0\r\n LoadShape:Q\r\n"
                                           " Shape:SQ,0,0,0,10,10,0,PQ,1\r\nEND\r\n"}}));
    ASSERT_EQ(FE_LoadLayout("zkit", "kit.fel"), 1);
    FE_BindNodeShapes(FE_root, 0);
    EXPECT_EQ(node("SQ")->shape, nullptr);
}

using ScreensDeath = Screens;

// The main menu is the screen every other comes back to: when its own archive is damaged the
// program ends through its fatal-error routine (the message box), naming the archive's file.
TEST_F(ScreensDeath, AMainMenuThatCannotBeLoadedEndsThroughTheMessageBox) {
    std::string big = archive({{"gamsetup.fel", "Screen:S,0,0,0,1,1,0\r\nEND\r\n"}});
    for (size_t i = 20; i < big.size(); i++) big[i] = char(~big[i]);
    qvtest::writefile(dir / "zgsetup.big", big);
    FE_screenLoop.running = 2;
    EXPECT_EXIT(
        {
            setfatalhook([](const char *fmt, va_list ap) {
                std::fprintf(stderr, "the message box: ");
                std::vfprintf(stderr, fmt, ap);
                std::_Exit(1);
            });
            FE_OpenScreen("zgsetup", "gamsetup.fel");
        },
        ::testing::ExitedWithCode(1),
        "the message box: the main menu's layout gamsetup.fel cannot be loaded from the "
        "file\n.*/zgsetup.big:\nthe file is damaged or missing");
}

TEST_F(Screens, AWholeScreenHeadless) {
    qvtest::writefile(dir / "zkit.big",
                      archive({{"kit.fel", "Screen:S,0,0,0,640,480,0\r\n"
                                           " Group:SLIDE,0,50,10,100,20,0,1\r\n"
                                           " Group:PLAIN,0,0,0,10,10,1\r\nEND\r\n"}}));
    ASSERT_EQ(FE_LoadLayout("zkit", "kit.fel"), 1);
    FE_BeginScreen();
    EXPECT_EQ(FE_focus, node("PLAIN")) << "the first visible focusable node";
    EXPECT_EQ(FE_firstFrame, 1);
    EXPECT_EQ(node("SLIDE")->x, -100);
    FE_Frame();
    EXPECT_EQ(FE_firstFrame, 0);
    EXPECT_EQ(node("SLIDE")->x, 50) << "the slide ran on the first frame";
    FE_Frame();
    FE_EndScreen();
    FE_UnloadLayout();
    EXPECT_EQ(sounds(), (std::vector<int>{FE_SND_LOAD, FE_SND_UNLOAD}));
}

// A disk that takes a second and a half over every file, and a task standing for the link's
// service: it notes the tick at which it ran and takes a tick itself, so that every pump of
// the tasks shows.
constexpr uint32_t SLOWREAD = 150;
void *slowRead(void *block, const char *, uint32_t) {
    tickcount.fetch_add(SLOWREAD);
    taskclock.fetch_add(SLOWREAD);
    return block;
}
std::vector<uint32_t> served;
int serveTask(int, int32_t) {
    served.push_back(taskclock.load());
    tickcount.fetch_add(1);
    taskclock.fetch_add(1);
    return 0;
}

// While a link game is being set up or played, a screen's load keeps the link served: before
// and after the archive is read, and as each of the screen and its overlays is bound, for
// the pictures and again for the fonts. Outside a link game nothing is pumped.
TEST_F(Screens, ALoadDuringALinkGameKeepsTheLinkServed) {
    qvtest::writefile(dir / "zkit.big",
                      archive({{"kit.fel", "Screen:S,0,0,0,640,480,0\r\n"
                                           " LoadShape:common\r\n"
                                           " Shape:SC,0,0,0,10,10,0,CM,1\r\n"
                                           " Overlay:OV1,-1,0,0,100,100,0\r\n"
                                           "  LoadShape:bgtype\r\n"
                                           "  Shape:SB,0,0,0,10,10,0,BG,1\r\n"
                                           " Overlay:OV2,-1,0,0,100,100,0\r\n"
                                           "  LoadShape:common\r\n"
                                           "  LoadShape:questbox\r\n"
                                           "  Shape:SQ,0,0,0,10,10,1,QB,1\r\nEND\r\n"}}));
    qvtest::writefile(dir / "common.fsh", bank({"CM"}));
    qvtest::writefile(dir / "bgtype.fsh", bank({"BG"}));
    qvtest::writefile(dir / "questbox.fsh", bank({"QB"}));
    const LOADFILEHOOK keptHook = loadfilehook.exchange(slowRead);
    addsystemtask(serveTask, 0, 0);
    const struct {
        const char *what;
        uint8_t option, game;
        bool serves;
    } cases[] = {{"no link game", 0, 0, false},
                 {"a link game's set-up", 1, 0, true},
                 {"a link game under way", 0, 1, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FE_linkOption = c.option;
        GAME_linkGame = c.game;
        served.clear();
        tickcount.fetch_add(1);
        taskclock.fetch_add(1);
        const uint32_t t0 = taskclock.load();
        ASSERT_EQ(FE_LoadLayout("zkit", "kit.fel"), 1);
        FE_BeginScreen();
        EXPECT_EQ(node("SQ")->shape, FE_BankPictureNamed(node("SQ")->bank, "QB"));
        // Before the archive and after it; then the screen's binding, which reads the
        // overlays' banks too (they are nested in it), and each overlay's; then the same
        // three for the fonts.
        const uint32_t read = t0 + 1 + SLOWREAD, banks = read + 2 + 3 * SLOWREAD;
        const std::vector<uint32_t> want =
            c.serves ? std::vector<uint32_t>{t0,        read,      read + 1,  banks,
                                             banks + 1, banks + 2, banks + 3, banks + 4}
                     : std::vector<uint32_t>{};
        EXPECT_EQ(served, want);
        EXPECT_EQ(taskclock.load(), (c.serves ? banks + 5 : t0 + 4 * SLOWREAD))
            << "the archive and three banks read, once each";
        FE_EndScreen();
        FE_UnloadLayout();
    }
    removesystemtask(serveTask);
    loadfilehook.store(keptHook);
    FE_linkOption = 0;
    GAME_linkGame = 0;
}

// Nothing paces the menus but these waits where the flip does not wait (no display here): a
// second of frames is a second on the library clock at any timer rate, and a frame more
// than a second late starts the count afresh rather than running the missed frames unpaced.
TEST_F(Screens, MenuFramesArePacedToSixtyASecond) {
    qvtest::writefile(dir / "zkit.big",
                      archive({{"kit.fel", "Screen:S,0,0,0,640,480,0\r\n"
                                           " Group:PLAIN,0,0,0,10,10,1\r\nEND\r\n"}}));
    ASSERT_EQ(FE_LoadLayout("zkit", "kit.fel"), 1);
    timermanual(1);
    for (const int rate : {100, 1000, 60, 30}) {
        SCOPED_TRACE(rate);
        inittimer(rate);
        FE_BeginScreen();
        FE_Frame(); // the first frame sets the beat
        uint32_t t0 = readticks();
        for (int i = 0; i < FE_FRAMERATE; i++) FE_Frame();
        const int second = int(readticks() - t0);
        EXPECT_GE(second, rate - 1);
        EXPECT_LE(second, rate + 1);

        waitticks(2 * rate); // a frame two seconds late
        t0 = readticks();
        FE_Frame();
        EXPECT_LE(int(readticks() - t0), 1) << "the late frame waits for nothing";
        t0 = readticks();
        for (int i = 0; i < FE_FRAMERATE / 2; i++) FE_Frame();
        EXPECT_GE(int(readticks() - t0), rate / 2 - 1) << "and the frames after it are paced";
        killtimer();
    }
    timermanual(0);
    FE_EndScreen();
    FE_UnloadLayout();
}

} // namespace
