// Layout sources: the compiler's language (named fields, relative boxes, colours, text keys
// in two languages, escapes, loops, templates, includes), the round trip through the game's
// parser, the checker's faults, and every shipped layout built into its archive.
#include "big.h"
#include "fatal.h"
#include "femanifest.h"
#include "laycheck.h"
#include "laycompile.h"
#include "layouts.h"
#include "artdraw.h"
#include "mem.h"
#include "shapewrite.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using qvtest::TempDir;
using qvtest::writefile;

namespace {

// A small shared set: a palette, two text tables and a kit with a button and a dialog.
class LayoutSource : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The heap belongs to the whole process and other tests make it too, so it is created just
        // when it does not exist yet. The plain TESTs further down repeat this guard because they
        // do not use this fixture.
        if (!ramheapexists()) initram();
    }
    // Writes a complete shared set into a fresh temporary folder and loads it.
    // SharedSourcesAreChecked also calls this by hand to repair the files a case has broken, so it
    // must stay callable more than once in one test.
    void SetUp() override {
        fatalreports.store(0);
        fs::create_directories(dir / "text");
        fs::create_directories(dir / "layouts");
        writefile(dir / "palette.txt", "# colours\nwhite 255 255 255\nnavy 16 32 80\n");
        writefile(dir / "text/eng.txt", "OK OK\nHELLO Hello, world\\nagain\nYES Yes\nNO No\n");
        // The C++ escapes are undone before the file is written: the English line holds a
        // backslash and an n, the Spanish one two backslashes. The table is UTF-8, so the compiler
        // has to turn the accented letters into the single Latin-1 bytes the later tests look for.
        writefile(dir / "text/spa.txt",
                  "OK Vale\nHELLO Hola, \xC3\xB1u \\\\ \xC2\xBFs\xC3\xAD?\nYES S\xC3\xAD\nNO No\n");
        // The button has six parameters, of which w and h have defaults. Its four faces stand in
        // the order the checker wants, the last three hidden with value=-1. In panel, the children
        // line marks where the lines nested under a use of the template are put.
        writefile(dir / "kit.lay", "template button name x y label w=100 h=30\n"
                                   "  Button $name box=$x,$y,$w,$h focusable=1\n"
                                   "    Shape BTN_NORMAL box=0,0,$w,$h shape=BTNN transparent=1\n"
                                   "      Text LABEL box=0,0,$w,$h text=\"$label\" justify=1\n"
                                   "    Shape BTN_PRESSED value=-1 box=0,0,$w,$h shape=BTNP\n"
                                   "    Shape BTN_HIGHLIGHT value=-1 box=0,0,$w,$h shape=BTNH\n"
                                   "    Shape BTN_DISABLE value=-1 box=0,0,$w,$h shape=BTND\n"
                                   "template panel name x y\n"
                                   "  Group $name box=$x,$y,100,100\n"
                                   "    children\n");
        std::string error;
        ASSERT_TRUE(LAY_LoadShared(dir.path(), shared, error)) << error;
    }
    // The source comes from the string and t.lay is never written. The path still matters: it
    // gives the layout its name t, starts the error messages with t.lay, and lets an include line
    // find files put in the layouts folder.
    bool compile(const std::string &text, LAY_Layout &layout, std::string &error) {
        return LAY_CompileText(shared, (dir / "layouts/t.lay").string(), text, layout, error);
    }
    TempDir dir;
    LAY_Shared shared;
};

// Whether the message holds the pattern: alternatives split by '|', each a series of pieces
// split by ".*" found in order.
bool matches(const std::string &message, const std::string &pattern) {
    // Going on while start equals the size lets a pattern that ends in '|' try a last, empty
    // alternative, which matches any message. For "a|b" the first bar is 1, then start is 2 and
    // bar is the size 3, and start 4 ends the loop.
    size_t start = 0;
    while (start <= pattern.size()) {
        const size_t bar = std::min(pattern.find('|', start), pattern.size());
        const std::string alt = pattern.substr(start, bar - start);
        size_t at = 0, piece = 0;
        bool ok = true;
        while (ok && piece <= alt.size()) {
            const size_t star = std::min(alt.find(".*", piece), alt.size());
            const size_t found = message.find(alt.substr(piece, star - piece), at);
            ok = found != std::string::npos;
            // The next search starts behind this piece, which keeps the pieces in order and apart.
            // After a failed search the sum is meaningless, but ok is false then and the loop
            // stops before at is used again.
            at = found + (star - piece);
            piece = star + 2;
        }
        if (ok) return true;
        start = bar + 1;
    }
    return false;
}

// Searches depth first in source order, so of several nodes with one name the first is returned,
// and null when there is none. The pointer leads into the layout's own vectors and holds only
// while that layout lives unchanged.
const LAY_Node *find(const std::vector<LAY_Node> &run, const std::string &name) {
    for (const LAY_Node &n : run) {
        if (n.name == name) return &n;
        if (const LAY_Node *f = find(n.children, name)) return f;
    }
    return nullptr;
}

} // namespace

namespace {

// A font whose every printable Latin-1 character is 6 pixels wide and 14 high, lacking 'Z'.
LAYCHECK_Font fakefont() {
    // The fixed sizes make the expected messages easy to work out: "twelve chars" has 12
    // characters, so it is 72 pixels wide, and one line needs a box at least 14 high. Changing
    // either number changes the texts in CheckerFaults.
    LAYCHECK_Font f;
    f.height = 14;
    for (int c = 32; c < 256; c++)
        if (c < 127 || c >= 160) {
            f.present[size_t(c)] = true;
            f.advance[size_t(c)] = 6;
        }
    // 'Z' keeps its width of 6 and is only marked absent, so a text such as "Zed" fails for the
    // missing character, code 90, and not for its size.
    f.present['Z'] = false;
    return f;
}

} // namespace

TEST_F(LayoutSource, CompilesToTheLayoutText) {
    // The file goes beside the imagined t.lay, where the include line looks for it. It gives a
    // translucency because the checker, run on this layout below, refuses a filled Rect whose
    // translucency is 0.
    writefile(dir / "layouts/part.lay",
              "Rect INCLUDED box=1,2,3,4 filled=1 colour=white translucency=256\n");
    LAY_Layout l;
    std::string error;
    ASSERT_TRUE(compile("archive zt.big\n"
                        "set N = 3\n"
                        "Screen MAIN box=0,0,640,480\n"
                        "  LoadShape common\n"
                        "  LoadFont f.ffn\n"
                        "  Group BOX box=100,50,200,200 slidein=2\n"
                        "    # boxes are counted from the parent's corner\n"
                        "    for I = 1 .. $N\n"
                        "      Rect RECT$I box={$I*10},5,8,8 colour=10,20,44 outlinecolour=navy\n"
                        "    button OKBUTTON 20 150 \"@OK\"\n"
                        "    Text MSG box=0,0,200,60 text=@HELLO justify=2\n"
                        "    Text LIT box=0,0,100,20 text=\"A, b: c\"\n"
                        "    if 0\n"
                        "      Rect NEVER\n"
                        "    unless 0\n"
                        "      Rect SHOWN box=1,1,1,1\n"
                        "  panel P 10 10\n"
                        "    include part.lay\n",
                        l, error))
        << error;
    EXPECT_EQ(l.name, "t");
    EXPECT_EQ(l.archive, "zt.big");
    ASSERT_EQ(l.roots.size(), 1u);
    const LAY_Node *r2 = find(l.roots, "RECT2");
    ASSERT_NE(r2, nullptr);
    // Boxes add up from the root: BOX stands at 100,50 and the loop gives RECT2 the offset 2*10,5,
    // which makes 120,55. The tree therefore already holds screen positions, not offsets from the
    // parent.
    EXPECT_EQ(r2->number[FE_F_X], 120);
    EXPECT_EQ(r2->number[FE_F_Y], 55);
    // navy is 16 32 80 in the palette, or 10 20 50 in hex, below an alpha byte of FF. The cast is
    // needed because the fields are signed and this value has its top bit set.
    EXPECT_EQ(uint32_t(r2->number[FE_F_OUTLINECOLOUR]), 0xFF102050u);
    // The bounds of a for line are both included, so 1 .. 3 makes RECT1 to RECT3 and no RECT4.
    EXPECT_EQ(find(l.roots, "RECT4"), nullptr);
    EXPECT_EQ(find(l.roots, "NEVER"), nullptr);
    EXPECT_NE(find(l.roots, "SHOWN"), nullptr);
    const LAY_Node *ok = find(l.roots, "OKBUTTON");
    ASSERT_NE(ok, nullptr);
    ASSERT_EQ(ok->children.size(), 4u);
    EXPECT_EQ(ok->children[0].children[0].text[0], "OK");
    EXPECT_EQ(ok->children[0].children[0].text[1], "Vale");
    // The button is placed at 20 inside BOX, whose x is 100; the face and its label both add 0,
    // which leaves 120. The text index is the language: 0 for eng.txt, 1 for spa.txt.
    EXPECT_EQ(ok->children[0].children[0].number[FE_F_X], 120);
    const LAY_Node *inc = find(l.roots, "INCLUDED");
    ASSERT_NE(inc, nullptr);
    // The included line replaces the template's children line inside panel P at 10,10, so its x of
    // 1 becomes 11. The node still remembers the file and line it was written in, which lets
    // faults point into the include.
    EXPECT_EQ(inc->number[FE_F_X], 11);
    EXPECT_NE(inc->where.find("part.lay:1"), std::string::npos) << inc->where;

    // The text of each language: fields in order, CR LF, escapes, Latin-1, END.
    const std::string fel = LAY_Emit(l, 0), fsl = LAY_Emit(l, 1);
    // The thirty characters are the Screen line with its CR LF and one space more. That space is
    // the indentation of the first child: the emitted text indents by one space a level, whatever
    // the source used.
    EXPECT_EQ(fel.substr(0, 30), "Screen:MAIN,0,0,0,640,480,0\r\n ");
    // RECT3 stands two levels deep, hence two spaces. Its x is 100 + 3*10 = 130 and its y is 50 +
    // 5 = 55, and each colour is written as three separate numbers without its alpha.
    EXPECT_NE(fel.find("  Rect:RECT3,0,130,55,8,8,0,10,20,44,0,0,0,16,32,80,0,0,0\r\n"),
              std::string::npos)
        << fel;
    // A comma separates fields, so one inside a text gets a backslash, and each backslash of the
    // source is doubled. The two backslashes of the Spanish line thus become four here, and the
    // parser brings them back to two.
    EXPECT_NE(fel.find(",Hello\\, world\\\\nagain,2,"), std::string::npos);
    EXPECT_NE(fsl.find(",Hola\\, \xF1u \\\\\\\\ \xBFs\xED?,2,"), std::string::npos) << fsl;
    EXPECT_NE(fel.find(",A\\, b: c,"), std::string::npos);
    EXPECT_EQ(fel.substr(fel.size() - 5), "END\r\n");

    // Both texts parse back to the source's tree, field by field.
    LAYCHECK_Resources res;
    // The checker looks up pictures by name, so the shared bank has to hold the four face pictures
    // the button template draws, or the layout would fail for a missing picture.
    res.sharedBanks["common"].names = {"BTNN", "BTNP", "BTNH", "BTND"};
    res.sharedFonts["f.ffn"] = fakefont();
    LAYCHECK_Report report;
    const std::string texts[2] = {fel, fsl};
    ASSERT_TRUE(LAYCHECK_Check(l, texts, {}, res, report, error)) << error;
    // The source expands to the screen, two resource lines, BOX, three loop Rects, the button with
    // four faces and a label, MSG, LIT, SHOWN, P and INCLUDED: 18 nodes. Without LoadShape and
    // LoadFont 16 are drawn, and hidden faces count as drawn.
    EXPECT_EQ(report.nodes, 18);
    EXPECT_EQ(report.drawn, 16);
    FELAYOUTSTRUCT *root = nullptr;
    // This parses the Spanish text, where the Latin-1 letters are. The node m found below points
    // into the parsed tree, so it must be read before FE_FreeLayout.
    ASSERT_EQ(FE_ParseLayout(fsl.data(), int32_t(fsl.size()), &root, "t.fsl"), 1);
    const FE_ManifestEntry msg{"MSG", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr};
    const FELAYOUTSTRUCT *m = FE_FindManifestNode(root, msg);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->textBuf, "Hola, \xF1u \\\\ \xBFs\xED?");
    EXPECT_EQ(m->x, 100);
    EXPECT_EQ(m->justify, 2);
    EXPECT_EQ(m->font, 0);
    FE_FreeLayout();
}

TEST_F(LayoutSource, BrokenSourcesNameTheirFault) {
    // The values lie just past or well over a limit: 80 characters against 79, a picture name of 5
    // against 4, 5000 rounds against 2000, 256 for filled. The button case passes seven arguments
    // to six parameters, and the last text holds a character above the Latin-1 range.
    const struct {
        std::string source;
        const char *message; // what the message holds (see matches)
    } cases[] = {
        {"Screen S\n  Rect R bogus=1\n", "t.lay:2: Rect R: Rect has no field 'bogus'"},
        {"Screen S\n  Widget W\n", "t.lay:2: 'Widget' is neither a keyword nor a template"},
        {"Screen S\n    Rect A\n  Rect B\n", "t.lay:3: indentation matches no enclosing line"},
        {"Screen S\n\tRect A\n", "t.lay:2: indent with spaces"},
        {"Screen NAMEOFSIXTEENCHARS\n", "longer than 15 characters"},
        {"Screen S\n  Shape P shape=ABCDE\n", "a picture name has 1 to 4 characters"},
        {"Screen S\n  Rect R colour=mauve\n",
         "'mauve' is neither a colour of palette.txt nor r,g,b"},
        {"Screen S\n  Rect R x=40000\n", "x = 40000 does not fit its field"},
        {"Screen S\n  Rect R filled=256\n", "filled = 256 does not fit"},
        {"Screen S\n  Text T text=@NOPE\n", "no text NOPE in text/eng.txt"},
        {"Screen S\n  Text T text=\"" + std::string(80, 'x') + "\"\n", "longer than 79 characters"},
        {"Screen S\n  Rect R$Q\n", "no variable or parameter $Q"},
        {"Screen S\n  Rect R box={1/0},0,1,1\n", "division by zero"},
        {"Screen S\n  button B 1 2\n", "button needs its parameter label"},
        {"Screen S\n  button B 1 2 x y z w\n", "button takes 6 parameters"},
        {"Screen S\n  button B 1 2 L size=3\n", "button has no parameter size"},
        {"Screen S\n  include nothere.lay\n", "cannot read nothere.lay"},
        {"Screen S\n  children\n", "children stands only in a template"},
        {"Screen S\n  for I = 1 .. 5000\n    Rect R\n", "more than 2000 rounds"},
        {"LoadShape\n", "LoadShape names no file"},
        {"Screen S\n  Rect R\n    LoadFont f.ffn\n  LoadShape a\n    Rect X\n",
         "a resource line has no children"},
        {"Screen S\n  Text T text=\"\xE2\x82\xAC\"\n", "not Latin-1 in UTF-8"},
        {"# nothing\n", "holds no node"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        LAY_Layout l;
        std::string error;
        EXPECT_FALSE(compile(c.source, l, error));
        EXPECT_TRUE(matches(error, c.message)) << error;
    }
}

TEST_F(LayoutSource, SharedSourcesAreChecked) {
    const struct {
        const char *file, *text, *message;
    } cases[] = {
        {"palette.txt", "white 255 255\n", "palette.txt:1: a colour line is"},
        {"palette.txt", "white 1 2 3\nwhite 1 2 3\n", "palette.txt:2: colour white is named twice"},
        {"text/spa.txt", "OK Vale\n",
         "eng.txt: text HELLO is missing|spa.txt: text HELLO is missing"},
        {"kit.lay", "Rect R\n", "kit.lay:1: kit.lay holds template lines only"},
        {"kit.lay", "template t a\n", "template t has no body"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // Restores all the shared files before this case overwrites one. Without it the broken
        // palette of the first case would still be there and hide the faults expected from the
        // texts and the kit.
        SetUp();
        writefile(dir / c.file, c.text);
        // The load goes into a set of its own, so nothing the fixture has already loaded can stand
        // in for the broken file.
        LAY_Shared s;
        std::string error;
        EXPECT_FALSE(LAY_LoadShared(dir.path(), s, error));
        EXPECT_TRUE(matches(error, c.message)) << error;
    }
}

TEST_F(LayoutSource, CheckerFaults) {
    LAYCHECK_Resources res;
    res.sharedBanks["common"].names = {"BTNN", "BTNP", "BTNH", "BTND", "SLD"};
    res.archiveBanks["pics"].names = {"P0", "P1", "P2"};
    res.sharedFonts["f.ffn"] = fakefont();
    // "R%d" with 1 and 3 stands for R1 to R3. BAR expects the count 3 and a link to LIST, ASK
    // expects the button ASKYES, and NAME gives the longest text the code will put there, which is
    // measured against the box instead of the layout's own text.
    static constexpr FE_ManifestEntry entries[] = {
        {"OKBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
        {"LIST", FE_SHAPELIST, 0, 0, 3, FE_PLAIN, {}, 3, nullptr},
        {"BAR", FE_HORZSB, 0, 0, 3, FE_SCROLLBAR, {"LIST"}, 0, nullptr},
        {"R%d", FE_RECT, 1, 3, -1, FE_PLAIN, {}, 0, nullptr},
        {"ASK", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"ASKYES", nullptr, nullptr}, 0, nullptr},
        {"NAME", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "twelve chars"},
    };
    const FE_Manifest manifest = FE_MakeManifest("test", entries);
    // A layout that passes; each case below changes one line of it.
    const std::vector<std::string> good = {
        "Screen S box=0,0,640,480",
        "  LoadShape common",
        "  LoadShape pics",
        "  LoadFont f.ffn",
        "  button OKBUTTON 10 10 \"@OK\"",
        "  ShapeList LIST box=200,0,100,100 bank=1 count=3",
        "  HorzSB BAR box=200,100,100,20 count=3 link=LIST",
        "    Rect SB_BAR box=20,0,60,20",
        "    Shape SB_SLIDER box=20,0,10,20 shape=SLD",
        "    button SB_LEFT 0 0 \"@YES\" w=20 h=20",
        "    button SB_RIGHT 80 0 \"@YES\" w=20 h=20",
        "  for I = 1 .. 3",
        "    Rect R$I box={$I*10},300,5,5",
        "  Text NAME box=0,400,80,20 text=@YES",
        "  Overlay ASK value=-1 box=100,100,200,100",
        "    LoadShape common",
        "    LoadFont f.ffn",
        "    button ASKYES 10 10 \"@YES\"",
    };
    // Sends the lines the whole way: compile, emit both languages, check against the manifest. It
    // returns false for a compile fault as well as for a checker fault, so a case is only proven
    // by its message.
    auto check = [&](const std::vector<std::string> &lines, std::string &error) {
        std::string text;
        for (const std::string &l : lines) text += l + "\n";
        LAY_Layout l;
        if (!compile(text, l, error)) return false;
        const std::string texts[2] = {LAY_Emit(l, 0), LAY_Emit(l, 1)};
        LAYCHECK_Report report;
        return LAYCHECK_Check(l, texts, {&manifest}, res, report, error);
    };
    std::string error;
    ASSERT_TRUE(check(good, error)) << error;

    // The line numbers count from 0, so 13 is NAME and 17 is ASKYES. Each replacement breaks one
    // rule by its numbers: LIST at 600 with a width of 100 ends at 700, past 640; the slider of 70
    // exceeds its track of 60; bank 2 needs a third LoadShape line where there are two, numbered 0
    // and 1.
    const struct {
        int line; // the line of `good` replaced, or -1 to append
        const char *replacement;
        const char *message;
    } cases[] = {
        {13, "  Text NAME box=0,400,60,20 text=@YES",
         "the code's longest text 'twelve chars' is 72 pixels wide, its box 60"},
        {13, "  Text NAME box=0,400,80,10 text=@YES",
         "in 1 lines of 14 pixels does not fit its box's 10"},
        {13, "  Text NAME box=0,400,80,20 text=\"Zed\"",
         "has a character (code 90) its font lacks"},
        {13, "  Text NAME box=0,400,80,20 text=@YES font=1",
         "font 1 is not below its screen's or overlay's 1 LoadFont lines"},
        {13, "  Rect NAME box=0,400,80,20", "manifest test wants a Text"},
        {4, "  button OKAY 10 10 \"@OK\"", "manifest test names OKBUTTON, which the layout lacks"},
        {5, "  ShapeList LIST box=200,0,100,100 bank=1 count=4", "4 frames, and pics.fsh holds 3"},
        {5, "  ShapeList LIST box=200,0,100,100 bank=2 count=3",
         "bank 2 is not below its screen's or overlay's 2 LoadShape lines"},
        {5, "  ShapeList LIST box=600,0,100,100 bank=1 count=3", "leaves the 640 x 480 screen"},
        {6, "  HorzSB BAR box=200,100,100,20 count=3 link=R1", "links 'R1', the code expects LIST"},
        {6, "  HorzSB BAR box=200,100,100,20 count=2 link=LIST", "count 2, the code expects 3"},
        {8, "    Shape SB_SLIDE box=20,0,10,20 shape=SLD", "has no child SB_SLIDER"},
        {8, "    Shape SB_SLIDER box=20,0,10,20 shape=XXX", "picture XXX is not in common.fsh"},
        {8, "    Shape SB_SLIDER box=20,0,70,20 shape=SLD", "its slider is longer than its track"},
        {12, "    Rect Q$I box={$I*10},300,5,5", "names R1, which the layout lacks"},
        {14, "  Overlay ASK box=100,100,200,100", "a dialog is hidden until it is asked"},
        {17, "    button ASKNO 10 10 \"@YES\"", "has no button ASKYES"},
        {17, "    button ASKNO 10 10 \"@NO\" w=80\n    button ASKYES 100 10 \"@YES\" w=80",
         "Button ASKYES: stands right of ASKNO: every question shows Yes on the left"},
        {15, "    LoadShape other", "other.fsh is neither in the archive nor a shared bank"},
        {1, "  Shape EARLY shape=BTNN", "bank 0 stands before its LoadShape line"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.replacement);
        std::vector<std::string> lines = good;
        if (c.line == 1)
            lines.insert(lines.begin() + 1, c.replacement);
        else
            lines[size_t(c.line)] = c.replacement;
        EXPECT_FALSE(check(lines, error));
        EXPECT_TRUE(matches(error, c.message)) << error;
    }

    // Faces out of order.
    writefile(dir / "kit.lay", "template button name x y label w=100 h=30\n"
                               "  Button $name box=$x,$y,$w,$h focusable=1\n"
                               "    Shape BTN_PRESSED value=-1 box=0,0,$w,$h shape=BTNP\n"
                               "    Shape BTN_NORMAL box=0,0,$w,$h shape=BTNN\n"
                               "    Shape BTN_HIGHLIGHT value=-1 box=0,0,$w,$h shape=BTNH\n"
                               "    Shape BTN_DISABLE value=-1 box=0,0,$w,$h shape=BTND\n");
    // compile() takes its templates from shared, so the rewritten kit has no effect until it is
    // loaded again. The lines of good stay as they were, which leaves the order of the button's
    // faces as the cause of the failure.
    ASSERT_TRUE(LAY_LoadShared(dir.path(), shared, error)) << error;
    EXPECT_FALSE(check(good, error));
    EXPECT_TRUE(matches(error, "Button OKBUTTON: face 1 is not BTN_NORMAL")) << error;
}

TEST_F(LayoutSource, CheckerLimitsAndTwins) {
    LAYCHECK_Resources res;
    res.sharedBanks["common"].names = {"A"};
    res.sharedFonts["f.ffn"] = fakefont();
    // tamper changes the emitted texts after the source tree is fixed and before the check. That
    // is how a text that disagrees with its source is made; a null tamper tests the source alone.
    auto check = [&](const std::string &source, std::string &error,
                     const std::function<void(std::string *)> &tamper = nullptr) {
        LAY_Layout l;
        if (!compile(source, l, error)) return false;
        std::string texts[2] = {LAY_Emit(l, 0), LAY_Emit(l, 1)};
        if (tamper) tamper(texts);
        LAYCHECK_Report report;
        return LAYCHECK_Check(l, texts, {}, res, report, error);
    };
    std::string error;
    const std::string base = "Screen S box=0,0,640,480\n  LoadShape common\n  LoadFont f.ffn\n"
                             "  Text T box=0,0,100,20 text=@OK\n";
    ASSERT_TRUE(check(base, error)) << error;
    // The sums sit one past each limit: 1499 Rects with the Screen and T make 1501 drawn nodes, 50
    // more LoadShape lines make 51, and 99 rows with 2 header rows make 101. The tampered texts
    // keep their replaced length, and cutting 5 characters removes END with its CR LF.
    const struct {
        std::string source;
        std::function<void(std::string *)> tamper;
        const char *message;
    } cases[] = {
        {base + "  for I = 1 .. 1499\n    Rect R box=0,0,1,1\n", nullptr,
         "1501 drawn nodes, more than 1500"},
        {base + "  for I = 1 .. 50\n    LoadShape common\n", nullptr,
         "more than 50 LoadShape or 50 LoadFont lines"},
        {base + "  DataGrid G box=0,0,10,10 rows=99 headerrows=2 cols=1 headerfont=0 bodyfont=0\n",
         nullptr, "a grid holds 0 to 100 rows and columns"},
        {base + "  DataGrid G box=0,0,10,10 rows=9 cols=1 headerrows=1 bodyfont=0 headerfont=-1\n",
         nullptr, "a data grid needs its headerfont"},
        {base + "  DataGrid G box=0,0,10,10 rows=9 cols=1 bodyfont=-1 headerfont=-1\n", nullptr,
         "a data grid needs its bodyfont"},
        {base + "  Rect R box=0,0,10,10 filled=1\n", nullptr,
         "with translucency 0 it draws no fill"},
        {base + "  Text J box=0,0,100,20 text=@OK justify=3\n", nullptr, "justify is 0, 1 or 2"},
        {"Rect R\n", nullptr, "a layout's top nodes are Screens and Overlays"},
        {base, [](std::string *t) { t[1].replace(t[1].find(",Vale,"), 6, ",Valo,"); },
         "t.fsl line 4 .*field text reads back differently"},
        {base, [](std::string *t) { t[1].replace(t[1].find(",100,20,"), 8, ",100,21,"); },
         "t.fsl line 4 .*field h reads back differently"},
        {base, [](std::string *t) { t[0].insert(t[0].find("END"), "  \r\n"); },
         "t.fel line 5: a blank line"},
        {base, [](std::string *t) { t[0].erase(t[0].find('\r'), 1); },
         "t.fel line 1: a line does not end in CR LF"},
        {base, [](std::string *t) { t[0].resize(t[0].size() - 5); },
         "t.fel: the layout does not end with END"},
        {base, [](std::string *t) { t[0].insert(t[0].find(" Text"), "    Rect:X\r\n"); },
         "t.fel line 4: a node the source does not have"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_FALSE(check(c.source, error, c.tamper));
        EXPECT_TRUE(matches(error, c.message)) << error;
    }
}

// The shipped sources, built by the data builder into their archives: each archive holds
// both languages, and the code's lookups find the manifest's nodes in each. The build runs
// the layouts step and the steps whose files it packs: the front end's fonts and pictures
// (and the player file, which the pictures' recipes read).
TEST(ShippedLayouts, BuildIntoTheirArchives) {
    if (!ramheapexists()) initram();
    TempDir dir;
    // canonical needs an existing path, so it resolves the temporary folder first and the install
    // folder, which the builder has yet to make, is appended after.
    const fs::path out = fs::canonical(dir.path()) / "install";
    std::vector<std::string> argv = {(qvtest::bindir() / "qvdata").string(), "--source",
                                     QV_SOURCE_DIR "/data", "--out", out.string()};
    for (const char *step : {"player file", "front-end fonts", "front-end pictures", "layouts"}) {
        argv.push_back("--step");
        argv.push_back(step);
    }
    const auto run = qvtest::runprogram(argv, QV_SOURCE_DIR);
    ASSERT_EQ(run.status, 0) << run.output;
    int layouts = 0;
    // Walks the source folder instead of a fixed list, so a layout added later must also appear in
    // the builder's output. The count checked below keeps an empty folder from passing.
    for (const auto &e : fs::directory_iterator(QV_SOURCE_DIR "/data/frontend/layouts")) {
        if (e.path().extension() != ".lay") continue;
        layouts++;
        const std::string line = "qvdata: frontend/layouts/" + e.path().filename().string() + ": ";
        EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
    }
    EXPECT_GE(layouts, 1);
    const std::string archive = qvtest::readfile(out / "frontend" / "zkittest.big");
    ASSERT_FALSE(archive.empty());
    for (const char *entry : {"kittest.fel", "kittest.fsl"}) {
        SCOPED_TRACE(entry);
        // The pointer leads into the string archive, which must outlive it. bigentrysize is a
        // global that goes with this lookup, so no other lookup may come before the parser has
        // read it.
        const auto *text = static_cast<const char *>(bigentryadr(archive.data(), entry));
        ASSERT_NE(text, nullptr);
        FELAYOUTSTRUCT *root = nullptr;
        ASSERT_EQ(FE_ParseLayout(text, bigentrysize, &root, entry), 1);
        for (const FE_ManifestEntry &m : FE_dialogManifestQuitMode)
            EXPECT_NE(FE_FindManifestNode(root, m), nullptr);
        const FE_ManifestEntry rect{"RECT%d", FE_RECT, 1, 14, -1, FE_PLAIN, {}, 0, nullptr};
        for (int i = 1; i <= 14; i++) EXPECT_NE(FE_FindManifestNode(root, rect, i), nullptr) << i;
        // The entry covers 1 to 14, so asking for 15 has to give null; otherwise the fourteen hits
        // above would prove little about the lookup.
        EXPECT_EQ(FE_FindManifestNode(root, rect, 15), nullptr);
        FE_FreeLayout();
    }
    EXPECT_NE(bigentryadr(archive.data(), "kitpics.fsh"), nullptr) << "the screen's own pictures";
    EXPECT_EQ(bigentryadr(archive.data(), "common.fsh"), nullptr) << "a shared bank";
    EXPECT_TRUE(fs::exists(out / "frontend" / "common.fsh"));
}

// The layouts step's rules over a small source folder: one archive a layout, pictures of
// single screens only, a recipe for every bank, a manifest for every layout.
TEST(LayoutsStep, RulesOfTheScreensAndTheirFiles) {
    if (!ramheapexists()) initram();
    fatalreports.store(0);
    TempDir dir;
    const fs::path src = dir / "data";
    fs::create_directories(src / "frontend/layouts");
    fs::create_directories(src / "frontend/art");
    fs::create_directories(src / "frontend/text");
    fs::copy_file(QV_SOURCE_DIR "/data/teams.txt", src / "teams.txt");
    for (const char *f : {"palette.txt", "kit.lay", "text/eng.txt", "text/spa.txt"})
        fs::copy_file(fs::path(QV_SOURCE_DIR "/data/frontend") / f, src / "frontend" / f);
    // Only f.ffn and the bank own.fsh are made beside the shared banks. The cases below that ask
    // for g.ffn and gone.fsh depend on neither being defined here.
    writefile(src / "frontend/fonts.txt", "f.ffn DejaVuSans.ttf 12\n");
    writefile(src / "frontend/art/own.art", "bank own.fsh\npicture A 4 4\n  fill red\n");
    // The shared banks, the two sets of name pictures with every team's frames.
    const std::string names = "for I = 0 .. 33\n  picture N$I 4 4\n    fill red\n"
                              "for I = 0 .. 31\n  picture H$I 4 4\n    fill red\n";
    // Recipes are written for the builder's own list of shared banks, so a bank added there is
    // covered too. The two name banks get N0 to N33 and then H0 to H31, 66 frames in all, which
    // puts H0 at frame 34.
    for (const char *bank : QVDATA_SHAREDBANKS) {
        const std::string name = bank;
        writefile(src / "frontend/art" / (name + ".art"),
                  "bank " + name + ".fsh\n" +
                      (name == "teamnamn" || name == "teamnm#2" ? names
                                                                : "picture A 4 4\n  fill red\n"));
    }
    QVDATA_Context ctx;
    ctx.source = src;
    ctx.out = dir / "install";
    // The steps run in the order they depend on: folders first, then the fonts and pictures that
    // QVDATA_BuildLayouts looks up. The layouts step is then called on this one context for each
    // case.
    ASSERT_TRUE(QVDATA_MakeFolders(ctx));
    ASSERT_TRUE(QVDATA_BuildFrontEndFonts(ctx));
    ASSERT_TRUE(QVDATA_BuildArt(ctx));
    EXPECT_TRUE(fs::exists(QVDATA_FrontEndWork(ctx) / "own.fsh")) << "no shared bank";
    // A bank used by a single screen stays in the work folder, from where it is packed into that
    // screen's archive; only shared banks are installed as files of their own.
    EXPECT_FALSE(fs::exists(ctx.folder[INSTALL_FRONTEND] / "own.fsh"));

    const std::string screen = "Screen S box=0,0,640,480\n  LoadShape own\n  LoadFont f.ffn\n";
    const struct {
        std::string a, b; // two layouts; b empty for one
        const char *message;
    } cases[] = {
        {"archive za.big\n" + screen, "archive za.big\n" + screen,
         "its archive za.big holds a.lay already"},
        {"archive za.big\n" + screen, "archive zb.big\n" + screen,
         "own.fsh: is used by 2 layouts (a and b)"},
        {"archive za.big\nScreen S box=0,0,640,480\n  LoadShape gone\n", "",
         "loads gone.fsh, which no picture recipe makes"},
        {"archive za.big\nScreen S box=0,0,640,480\n  LoadFont g.ffn\n", "",
         "loads the font g.ffn, which fonts.txt does not make"},
        {"Screen S\n", "", "names no archive"},
        {"archive za.zip\nScreen S\n", "", "its archive za.zip is no .big file"},
        {"archive za.big\n" + screen, "", "a.lay: has no manifest"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        // The b.lay of an earlier case would otherwise be built along with this one. Removing a
        // file that is not there is no error, so the first round passes here as well.
        fs::remove(src / "frontend/layouts/b.lay");
        writefile(src / "frontend/layouts/a.lay", c.a);
        if (!c.b.empty()) writefile(src / "frontend/layouts/b.lay", c.b);
        // The step returns only true or false and prints its reason to stderr. Each capture has to
        // be ended by GetCapturedStderr before the next begins, so nothing between the two may
        // leave the loop.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(QVDATA_BuildLayouts(ctx));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }

    // Every shared bank must be there, and a set of name pictures must hold each team's frame.
    fs::remove(src / "frontend/layouts/b.lay");
    // This layout still has no manifest, so the step would return false even with perfect banks.
    // In the cases below it is the message that proves the bank fault was found.
    writefile(src / "frontend/layouts/a.lay", "archive za.big\n" + screen);
    const fs::path second = ctx.folder[INSTALL_FRONTEND] / "teamnm#2.fsh";
    const struct {
        const char *recipe; // the second set's; null for none
        const char *message;
    } banks[] = {
        {nullptr, "teamnm#2.fsh: is one of the menus' shared banks, and no picture recipe makes it"},
        {"bank teamnm#2.fsh\nfor I = 0 .. 33\n  picture N$I 4 4\n    fill red\n",
         "teamnm#2.fsh: frame 34 is missing, where the name picture H0 belongs"},
        {"bank teamnm#2.fsh\nfor I = 1 .. 33\n  picture N$I 4 4\n    fill red\n",
         "teamnm#2.fsh: frame 0 is N1, where the name picture N0 belongs"},
    };
    for (const auto &c : banks) {
        SCOPED_TRACE(c.message);
        // Each round starts without the bank, so a null recipe leaves it missing. The other two
        // draw it anew: N0 to N33 fill frames 0 to 33 and leave frame 34 empty, while starting at
        // 1 puts N1 in frame 0.
        fs::remove(second);
        if (c.recipe) {
            ART_Recipe r;
            std::string error;
            ASSERT_TRUE(ART_Draw(src, "teamnm#2.art", c.recipe, {}, r, error)) << error;
            // Writes the bank straight to the installed file instead of running the pictures step
            // again, so only this bank changes and the others stay as built above.
            ASSERT_TRUE(QVDATA_WriteShapeBank(second, r.pictures));
        }
        testing::internal::CaptureStderr();
        EXPECT_FALSE(QVDATA_BuildLayouts(ctx));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}
