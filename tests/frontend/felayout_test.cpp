// The layout parser: the language's rules as a table of layout texts and the nodes they give,
// the cell blocks of data grids, and texts that break the rules (cut values, unknown lines,
// runaway nesting, text without an end) parsed without reading or writing out of bounds.
#include "fatal.h"
#include "felayout.h"
#include "mem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The fixture keeps one parsed tree at a time. A parse frees the last tree first, so node pointers
// from an earlier parse must not be read after the next one. The bytes handed to the parser stay
// in a member until then.
class Layout : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The nodes and cell blocks lie in the program's own heap, as the block names and sizes
        // asked for below show, so it has to exist before the first parse. Another suite may
        // already have made it.
        if (!ramheapexists()) initram();
    }
    void SetUp() override { fatalreports.store(0); }
    // FE_FreeLayout has to accept having nothing to free: NodeBlockAndFreeing has already freed
    // its tree when this runs, and a test's first parse calls it with no tree loaded.
    void TearDown() override { FE_FreeLayout(); }

    // Lines joined with CR LF; the whole text is handed over without a terminator.
    FELAYOUTSTRUCT *parse(const std::vector<std::string> &lines) {
        text.clear();
        for (const std::string &l : lines) text += l + "\r\n";
        return parseraw(text);
    }
    FELAYOUTSTRUCT *parseraw(const std::string &t) {
        FE_FreeLayout();
        // An exact-size heap copy: a read past the entry's end is an overflow under ASan.
        held.assign(t.begin(), t.end());
        // A non-null start value makes the parser show that it writes root. The empty text and the
        // lone comment further down expect nullptr, which an untouched variable starting as
        // nullptr would give as well.
        FELAYOUTSTRUCT *root = reinterpret_cast<FELAYOUTSTRUCT *>(1);
        // The result is 1 for damaged and empty texts too; a text without elements shows in a null
        // root.
        EXPECT_EQ(FE_ParseLayout(held.data(), int32_t(held.size()), &root, "test.fel"), 1);
        // The parser hands the tree back through root, so FE_root is set here by hand; the grid
        // tests look up their cells through it.
        FE_root = root;
        return root;
    }
    std::string text;
    std::vector<char> held;
};

// The nodes of a tree in pre-order with their depths, as "depth:name".
std::vector<std::string> shape(const FELAYOUTSTRUCT *n, int depth = 0) {
    std::vector<std::string> out;
    for (; n; n = n->sibling) {
        out.push_back(std::to_string(depth) + ":" + n->name);
        // Children come before the next sibling, one level deeper. A null child gives an empty
        // list, which ends the recursion.
        for (auto &s : shape(n->child, depth + 1)) out.push_back(s);
    }
    return out;
}

} // namespace

TEST_F(Layout, EdgeCasesOfTheLanguage) {
    using Check = std::function<void(const FELAYOUTSTRUCT *)>;
    const struct {
        const char *what;
        std::vector<std::string> lines;
        std::vector<std::string> tree;
        Check check;
    } cases[] = {
        {"a screen and END",
         {"Screen:MAIN,0,0,0,640,480,0", "END"},
         {"0:MAIN"},
         [](const FELAYOUTSTRUCT *n) {
             EXPECT_EQ(n->kind, FE_SCREEN);
             EXPECT_EQ(n->x, 0);
             EXPECT_EQ(n->w, 640);
             EXPECT_EQ(n->h, 480);
             EXPECT_EQ(n->focusable, 0);
             EXPECT_EQ(n->navFlags, 0u);
             EXPECT_EQ(n->bank, -1);
             EXPECT_EQ(n->font, -1);
             EXPECT_EQ(n->bodyFont, -1);
             EXPECT_EQ(n->headerFont, -1);
             EXPECT_EQ(n->redrawMark, 1);
             EXPECT_EQ(n->text, n->textBuf);
             EXPECT_EQ(n->repeatClicks, 0);
             EXPECT_EQ(n->grid, nullptr);
         }},
        {"navigation flags from names",
         {"Screen:S,0,0,0,640,480,0", " Button:BACK,0,0,0,10,10,1", " Button:FORWARD,0,0,0,10,10,1",
          " Button:OK,0,0,0,10,10,1", " Button:SB_UP,0,0,0,10,10,0", " Button:IDLE,0,0,0,10,10,0",
          "END"},
         {"0:S", "1:BACK", "1:FORWARD", "1:OK", "1:SB_UP", "1:IDLE"},
         [](const FELAYOUTSTRUCT *n) {
             // The values follow the children's order. SB_UP gets 0x10 although its last field is
             // 0, while IDLE, also with 0, gets no flag.
             const uint32_t want[] = {0x2000, 0x1000, 0x4000, 0x10, 0};
             const FELAYOUTSTRUCT *c = n->child;
             for (uint32_t w : want) {
                 ASSERT_NE(c, nullptr);
                 EXPECT_EQ(c->navFlags, w) << c->name;
                 c = c->sibling;
             }
         }},
        {"a short Rect line",
         {"Rect:R,0,1,2,3,4,1,10,20,30", "END"},
         {"0:R"},
         [](const FELAYOUTSTRUCT *n) {
             EXPECT_EQ(n->filled, 1);
             // The colour fields 10, 20, 30 are 0x0A, 0x14, 0x1E under an opaque alpha byte of
             // 0xFF. The line stops there, and the outline fields it lacks come out as zeros, with
             // opaque black as the outline's colour.
             EXPECT_EQ(n->colour, 0xFF0A141Eu);
             EXPECT_EQ(n->outlined, 0);
             EXPECT_EQ(n->outlineRows, 0);
             EXPECT_EQ(n->outlineCols, 0);
             EXPECT_EQ(n->outlineColour, 0xFF000000u);
             EXPECT_EQ(n->translucency, 0);
         }},
        {"a colour cut to 8 bits",
         {"Rect:R,0,0,0,5,5,1,300,0,0", "END"},
         {"0:R"},
         [](const FELAYOUTSTRUCT *n) { EXPECT_EQ(n->colour, 0xFF2C0000u); }},
        {"an escaped comma, then justify",
         {"Text:T,0,0,0,100,20,0,0,0,A\\, B,1", "END"},
         {"0:T"},
         [](const FELAYOUTSTRUCT *n) {
             EXPECT_STREQ(n->textBuf, "A, B");
             EXPECT_EQ(n->justify, 1);
             EXPECT_EQ(n->font, 0);
         }},
        {"escapes: backslash, colon in a text, continuation",
         {"Text:T,0,0,0,100,20,0,0,0,a\\\\\\\\n: b\\", "   c,2", "END"},
         {"0:T"},
         [](const FELAYOUTSTRUCT *n) {
             // Four backslashes in the layout text give two. The one at the line's end joins the
             // next line on without its leading spaces, so "b" and "c" meet, and the 2 after them
             // is still this element's justify.
             EXPECT_STREQ(n->textBuf, "a\\\\n: bc");
             EXPECT_EQ(n->justify, 2);
         }},
        {"a space after a comma empties a number and shifts the rest",
         {"Button:B,0, 5,6,7,8,1", "END"},
         {"0:B"},
         [](const FELAYOUTSTRUCT *n) {
             // The fields read 0, nothing, 5, 6, 7, 8, 1: the space ends an empty value and the 5
             // counts as the next field. So x is 0, y takes the 5 and focusable the 8, with the
             // final 1 left over.
             EXPECT_EQ(n->x, 0);
             EXPECT_EQ(n->y, 5);
             EXPECT_EQ(n->w, 6);
             EXPECT_EQ(n->h, 7);
             EXPECT_EQ(n->focusable, 8);
         }},
        {"a space in a text or a shape name belongs to the value",
         {"Text:T,0,0,0,1,1,0,0,0, x,1", "Shape:S,0,0,0,1,1,0, ab,1", "END"},
         {"0:T", "0:S"},
         [](const FELAYOUTSTRUCT *n) {
             EXPECT_STREQ(n->textBuf, " x");
             EXPECT_EQ(n->justify, 1);
             EXPECT_STREQ(n->sibling->shapeName, " ab");
             EXPECT_EQ(n->sibling->transparent, 1);
             EXPECT_EQ(n->sibling->bank, 0);
         }},
        {"indentation 0, 2, 2, 4, 0",
         {"Group:A,0,0,0,1,1", "  Group:B,0,0,0,1,1", "  Group:C,0,0,0,1,1",
          "    Group:D,0,0,0,1,1", "Group:E,0,0,0,1,1", "END"},
         {"0:A", "1:B", "1:C", "2:D", "0:E"},
         nullptr},
        {"indentation 0, 4, 2 ends before the line indented 2",
         {"Group:A,0,0,0,1,1", "    Group:B,0,0,0,1,1", "  Group:C,0,0,0,1,1", "Group:D,0,0,0,1,1",
          "END"},
         {"0:A", "1:B"},
         nullptr},
        {"comments after an element, at any indentation",
         {"Group:A,0,0,0,1,1", "        # deep", "# flat", "  Group:B,0,0,0,1,1", "  #", "END"},
         {"0:A", "1:B"},
         nullptr},
        {"a comment where an element would stand is replaced by the next line",
         {"# first", "      Group:A,0,0,0,1,1", "      Group:B,0,0,0,1,1", "END"},
         {"0:A", "0:B"},
         nullptr},
        {"a comment indented less, directly after an element, ends no run",
         {"Group:A,0,0,0,1,1", "  Group:B,0,0,0,1,1", "# back at the top", "    Group:C,0,0,0,1,1",
          "    Group:D,0,0,0,1,1", "END"},
         {"0:A", "1:B", "2:C", "2:D"},
         nullptr},
        {"END stops the parse",
         {"Group:A,0,0,0,1,1", "END", "Group:B,0,0,0,1,1"},
         {"0:A"},
         nullptr},
        {"repeat clicks and cell blocks only where due",
         {"Screen:S,0,0,0,640,480,0", " HorzSB:H,0,0,0,1,1,5,1,LIST", " VertSB:V,0,0,0,1,1,5",
          " DataGrid:G,0,0,0,100,100,0,1,1,0,0,0,0,1,10,3", " ShapeList:LIST,0,0,0,1,1,0,4",
          " Button:X,0,0,0,1,1,1", "END"},
         {"0:S", "1:H", "1:V", "1:G", "1:LIST", "1:X"},
         [](const FELAYOUTSTRUCT *n) {
             for (const FELAYOUTSTRUCT *c = n; c; c = c == n ? n->child : c->sibling) {
                 const bool bar = c->kind == FE_HORZSB || c->kind == FE_VERTSB;
                 EXPECT_EQ(c->repeatClicks, bar ? 1 : 0) << c->name;
                 EXPECT_EQ(c->grid != nullptr, c->kind == FE_DATAGRID) << c->name;
             }
             EXPECT_STREQ(n->child->link, "LIST");
             EXPECT_EQ(n->child->count, 5);
         }},
        {"resource lines",
         {"Screen:S,0,0,0,640,480,0", " LoadShape:common", " LoadFont:fe14.ffn,1", "END"},
         {"0:S", "1:", "1:"},
         [](const FELAYOUTSTRUCT *n) {
             EXPECT_EQ(n->child->kind, FE_LOADSHAPE);
             EXPECT_STREQ(n->child->file, "common");
             EXPECT_EQ(n->child->sibling->kind, FE_LOADFONT);
             EXPECT_STREQ(n->child->sibling->file, "fe14.ffn");
             EXPECT_EQ(n->child->sibling->fontArgb, 1);
         }},
        {"fields beyond the list are ignored, a continued one too",
         {"Screen:S,0,0,0,640,480,1,99,x\\", "  y,z", "Group:G,0,0,0,1,1", "END"},
         {"0:S", "0:G"},
         [](const FELAYOUTSTRUCT *n) {
             // The continued line belongs to the surplus fields: the next node is G at the top
             // level, not something made from "y,z".
             EXPECT_EQ(n->focusable, 1);
             EXPECT_EQ(n->navFlags, 0x4000u);
         }},
        {"negative numbers, and digits up to the first other character",
         {"Group:G,-1,-20,7x,300000,-", "END"},
         {"0:G"},
         [](const FELAYOUTSTRUCT *n) {
             EXPECT_EQ(n->value, -1);
             EXPECT_EQ(n->x, -20);
             EXPECT_EQ(n->y, 7);
             // The number is cut to 16 bits, not clamped: 300000 - 4 * 65536 = 37856, which reads
             // as -27680 in an int16_t.
             EXPECT_EQ(n->w, int16_t(300000));
             EXPECT_EQ(n->h, 0);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const FELAYOUTSTRUCT *root = parse(c.lines);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(shape(root), c.tree);
        if (c.check) c.check(root);
    }
}

TEST_F(Layout, DataGridCellBlock) {
    const FELAYOUTSTRUCT *g = parse(
        {"DataGrid:G,0,10,20,300,200,0,1,1,1,0,0,0,1,10,3,1,0,0,0,0,0,0,0,1,0,0,0,255,255,255",
         "END"});
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g->grid, nullptr);
    EXPECT_EQ(g->headerFont, 0);
    EXPECT_EQ(g->bodyFont, 1);
    EXPECT_EQ(g->gridRows, 10);
    EXPECT_EQ(g->gridCols, 3);
    EXPECT_EQ(g->highlightColour, 0xFFFFFFFFu);
    const FE_DataGridBlock *b = g->grid;
    // The block's counts include the headers, 10 + 1 rows and 3 + 1 columns, while gridRows and
    // gridCols keep the numbers of the line. The first body cell is therefore row 1, column 1, and
    // the cursor starts on it.
    EXPECT_EQ(b->rows, 11);
    EXPECT_EQ(b->columns, 4);
    EXPECT_EQ(b->firstRow, 1);
    EXPECT_EQ(b->firstColumn, 1);
    EXPECT_EQ(b->cursorRow, 1);
    EXPECT_EQ(b->cursorColumn, 1);
    EXPECT_STREQ(memblockname(b), "FE DATAGRID");
    // Every cell of the grid is its own record inside the block, and the block holds no
    // more than them.
    const auto *lo = reinterpret_cast<const char *>(b);
    const char *hi = lo + memblocksize(b);
    std::vector<const FE_GridCell *> seen;
    for (int r = 0; r < 11; r++)
        for (int c = 0; c < 4; c++) {
            const FE_GridCell *cell = FE_GridCellAt(FE_root, r, c);
            ASSERT_NE(cell, nullptr);
            EXPECT_GE(reinterpret_cast<const char *>(cell), lo);
            EXPECT_LE(reinterpret_cast<const char *>(cell + 1), hi);
            // Comparing with the cells already seen catches two positions that share one record,
            // which the bounds checks above would let through.
            for (const FE_GridCell *s : seen) EXPECT_NE(s, cell);
            seen.push_back(cell);
        }
    // Valid rows are 0 to 10 and valid columns 0 to 3. One past either end, or a negative row,
    // must give nullptr and not an address outside the cells.
    EXPECT_EQ(FE_GridCellAt(FE_root, 11, 0), nullptr);
    EXPECT_EQ(FE_GridCellAt(FE_root, 0, 4), nullptr);
    EXPECT_EQ(FE_GridCellAt(FE_root, -1, 0), nullptr);
    // One block header, 4 column records and 11 * 4 = 44 cells, with nothing left over.
    EXPECT_EQ(size_t(memblocksize(b)),
              sizeof(FE_DataGridBlock) + 4 * sizeof(FE_GridColumn) + 44 * sizeof(FE_GridCell));
}

TEST_F(Layout, OversizedGridsAreClampedToTheLimits) {
    const struct {
        const char *counts; // header rows and columns, fill, colour, body font, rows, columns
        // The expected totals include the headers and lie in 0..100, so 2 + 200 rows give 100. In
        // the second case -5 + 4 columns is -1 and gives 0, where raising each count to 0 first
        // would give 4. In the third the 150 header rows are cut to 100, so firstRow equals rows
        // and no body row is left.
        int rows, columns, firstRow, firstColumn;
    } cases[] = {
        {"2,1,0,0,0,0,0,200,500", 100, 100, 2, 1},
        {"-5,-5,0,0,0,0,0,-3,4", 0, 0, 0, 0},
        {"150,3,0,0,0,0,0,1,1", 100, 4, 100, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.counts);
        const FELAYOUTSTRUCT *g = parse({std::string("DataGrid:G,0,0,0,9,9,0,") + c.counts, "END"});
        ASSERT_NE(g, nullptr);
        ASSERT_NE(g->grid, nullptr);
        EXPECT_EQ(g->grid->rows, c.rows);
        EXPECT_EQ(g->grid->columns, c.columns);
        EXPECT_EQ(g->grid->firstRow, c.firstRow);
        EXPECT_EQ(g->grid->firstColumn, c.firstColumn);
        EXPECT_EQ(FE_GridCellAt(FE_root, c.rows, 0), nullptr);
        if (c.rows && c.columns) {
            FE_GridCell *last = FE_GridCellAt(FE_root, c.rows - 1, c.columns - 1);
            ASSERT_NE(last, nullptr);
            std::memset(last, 0x5A, sizeof *last); // inside the block: ASan stays quiet
        }
    }
}

TEST_F(Layout, DamagedTextsAreReadSafely) {
    // Over-long values are cut to their fields.
    const std::string longname(40, 'N'), longtext(200, 't');
    const FELAYOUTSTRUCT *n =
        parse({"Text:" + longname + ",0,0,0,9,9,0,0,0," + longtext + ",2",
               "Shape:S,0,0,0,1,1,0,ABCDEFG,1", "HorzSB:H,0,0,0,1,1,1,1," + longname, "END"});
    ASSERT_NE(n, nullptr);
    // The name keeps 15 characters and the text 79. The rest of an over-long value is skipped up
    // to its comma, so justify still gets its 2 and not leftover letters.
    EXPECT_EQ(std::string(n->name), longname.substr(0, 15));
    EXPECT_EQ(std::string(n->textBuf), longtext.substr(0, 79));
    EXPECT_EQ(n->justify, 2);
    EXPECT_STREQ(n->sibling->shapeName, "ABCD");
    EXPECT_EQ(n->sibling->transparent, 1);
    EXPECT_EQ(std::string(n->sibling->sibling->link), longname.substr(0, 15));

    // Unknown keywords and blank lines are skipped.
    n = parse({"Group:A,0,0,0,1,1", "", "  Sprite:X,1", "  Group:B,0,0,0,1,1", "   ", "END"});
    // The unknown Sprite line makes no node and does not end the run at its indentation: B still
    // hangs under A.
    EXPECT_EQ(shape(n), (std::vector<std::string>{"0:A", "1:B"}));

    // Runaway indentation stops at the depth limit.
    std::vector<std::string> deep;
    // Line i is indented by i spaces, so each line asks to be a child of the one before it.
    for (int i = 0; i < 200; i++) deep.push_back(std::string(size_t(i), ' ') + "Group:G,0,0,0,1,1");
    n = parse(deep);
    int depth = 0;
    for (const FELAYOUTSTRUCT *c = n; c; c = c->child) depth++;
    EXPECT_EQ(depth, FE_MAXDEPTH);

    // No END, no final line end, a text stopping inside a value or after a backslash, a zero
    // byte: the parse stops at the end of what it was given.
    n = parseraw("Group:A,0,1,2,3,4\r\n Text:T,0,0,0,1,1,0,0,0,abc");
    EXPECT_EQ(shape(n), (std::vector<std::string>{"0:A", "1:T"}));
    EXPECT_STREQ(n->child->textBuf, "abc");
    n = parseraw("Text:T,0,0,0,1,1,0,0,0,ab\\");
    EXPECT_STREQ(n->textBuf, "ab");
    // The length is given because the string would otherwise end at the zero byte. The first two
    // lines take 33 bytes, so 42 also brings in "Group:C,0"; that C is not in the tree shows the
    // parse ended at the zero byte. B, cut off before its numbers, stays with zeros.
    n = parseraw(std::string("Group:A,0,1,2,3,4\r\nGroup:B\0,7,7\r\nGroup:C,0,0,0,1,1\r\n", 42));
    EXPECT_EQ(shape(n), (std::vector<std::string>{"0:A", "0:B"}));
    EXPECT_EQ(n->sibling->x, 0);
    n = parseraw("");
    EXPECT_EQ(n, nullptr);
    // A text without elements has no root, yet its node block exists and has room for at least one
    // node.
    EXPECT_GE(FE_LayoutCapacity(FE_layoutNodes), 1);
    n = parseraw("# only a comment");
    EXPECT_EQ(n, nullptr);
}

TEST_F(Layout, NodeBlockAndFreeing) {
    const FELAYOUTSTRUCT *n =
        parse({"# head", "Screen:S,0,0,0,640,480,0", " DataGrid:G,0,0,0,1,1,0,0,0,0,0,0,0,0,2,2",
               " # note", " DataGrid:H,0,0,0,1,1,0,0,0,0,0,0,0,0,3,3", "END"});
    ASSERT_NE(n, nullptr);
    EXPECT_STREQ(memblockname(FE_layoutNodes), "FELAYOUTSTRUCT");
    // The lines not starting with '#' and one more.
    EXPECT_EQ(FE_LayoutCapacity(FE_layoutNodes), 6);
    // The leading comment uses up no record: the root is the first node of the block.
    EXPECT_EQ(n, FE_layoutNodes);
    EXPECT_EQ(FE_inputRoot, n);
    EXPECT_EQ(FE_textEntryLimit, 39);
    // Taken while the nodes and both grids are still allocated, so that freeing them has to raise
    // it.
    const int32_t before = maxfreemem();
    FE_FreeLayout();
    EXPECT_EQ(FE_layoutNodes, nullptr);
    EXPECT_EQ(FE_root, nullptr);
    EXPECT_GT(maxfreemem(), before) << "nodes and both cell blocks went back";
    EXPECT_EQ(validatemem(0), 1);
}
