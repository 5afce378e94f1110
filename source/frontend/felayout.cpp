// The layout parser: layout text into one block of nodes, linked by indentation.
//
// The text comes straight from an archive entry, which has no terminator, so every read
// stops at the entry's end. A keyword outside the table and a blank line are skipped, a
// value too long for its field is cut, and runs of children nest at most FE_MAXDEPTH deep;
// each of these leaves a debug line naming the layout and the line.
#include "felayout.h"

#include "debugprint.h"
#include "mem.h"
#include "memfill.h"

#include <cstdint>
#include <cstring>

// Turns front-end layout text into a tree of FELAYOUTSTRUCT nodes and takes it down again.
// FE_ParseLayout sizes one zeroed node block from the line count, then Parser::parserun takes each
// line's indentation and keyword, looks up the field list in FE_keywords and has readfield store
// the values in that order. A DataGrid node also owns a separately reserved cell block, read
// through FE_GridCellAt, so a tree must be released through FE_FreeLayoutNodes. The globals here
// name the current block and the input state: a successful parse resets all of them but FE_root,
// and freeing the current block nulls the pointers.
FELAYOUTSTRUCT *FE_root = nullptr;
FELAYOUTSTRUCT *FE_layoutNodes = nullptr;
int32_t FE_textEntryLimit = 39;
FELAYOUTSTRUCT *FE_inputRoot = nullptr;
FELAYOUTSTRUCT *FE_editNode = nullptr;
FELAYOUTSTRUCT *FE_pressedNode = nullptr;

static debugchannel layoutchannel{0};

namespace {

using T = FE_FieldType;

constexpr FE_FieldDef F(FE_FieldId id, FE_FieldType type, const char *word) {
    return {id, type, word};
}

// The six fields every element line but the resource lines begins with.
#define FE_BOXFIELDS                                                                               \
    F(FE_F_NAME, T::FE_FIELD_TOKEN, "name"), F(FE_F_VALUE, T::FE_FIELD_INT16, "value"),            \
        F(FE_F_X, T::FE_FIELD_INT16, "x"), F(FE_F_Y, T::FE_FIELD_INT16, "y"),                      \
        F(FE_F_W, T::FE_FIELD_INT16, "w"), F(FE_F_H, T::FE_FIELD_INT16, "h")

constexpr FE_FieldDef focusable = F(FE_F_FOCUSABLE, T::FE_FIELD_BYTE, "focusable");
constexpr FE_FieldDef slidein = F(FE_F_SLIDEIN, T::FE_FIELD_BYTE, "slidein");
constexpr FE_FieldDef translucency = F(FE_F_TRANSLUCENCY, T::FE_FIELD_INT16, "translucency");

// The order of entries in these lists is the text format itself: values on a line carry no names,
// so moving, adding or dropping an entry shifts the meaning of every value after it.
constexpr FE_FieldDef screenFields[] = {FE_BOXFIELDS, focusable};
constexpr FE_FieldDef groupFields[] = {FE_BOXFIELDS, focusable, slidein};
constexpr FE_FieldDef shapeFields[] = {FE_BOXFIELDS,
                                       F(FE_F_BANK, T::FE_FIELD_INT16, "bank"),
                                       F(FE_F_SHAPENAME, T::FE_FIELD_NAME, "shape"),
                                       F(FE_F_TRANSPARENT, T::FE_FIELD_BYTE, "transparent"),
                                       focusable,
                                       slidein,
                                       translucency};
// Shared entries such as focusable do not stand at a fixed place. Here it comes between count and
// link, so each list has to be checked on its own.
constexpr FE_FieldDef barFields[] = {FE_BOXFIELDS, F(FE_F_COUNT, T::FE_FIELD_INT16, "count"),
                                     focusable, F(FE_F_LINK, T::FE_FIELD_TOKEN, "link"), slidein};
// A colour is one entry here but three numbers on the line. This list has 15 entries, two of them
// colours, so a full Rect line carries 19 values.
constexpr FE_FieldDef rectFields[] = {FE_BOXFIELDS,
                                      F(FE_F_FILLED, T::FE_FIELD_BYTE, "filled"),
                                      F(FE_F_COLOUR, T::FE_FIELD_COLOUR, "colour"),
                                      F(FE_F_OUTLINED, T::FE_FIELD_BYTE, "outlined"),
                                      F(FE_F_OUTLINEROWS, T::FE_FIELD_BYTE, "outlinerows"),
                                      F(FE_F_OUTLINECOLS, T::FE_FIELD_BYTE, "outlinecols"),
                                      F(FE_F_OUTLINECOLOUR, T::FE_FIELD_COLOUR, "outlinecolour"),
                                      focusable,
                                      slidein,
                                      translucency};
constexpr FE_FieldDef shapeListFields[] = {FE_BOXFIELDS,
                                           F(FE_F_BANK, T::FE_FIELD_INT16, "bank"),
                                           F(FE_F_COUNT, T::FE_FIELD_INT16, "count"),
                                           F(FE_F_TRANSPARENT, T::FE_FIELD_BYTE, "transparent"),
                                           focusable,
                                           slidein,
                                           translucency};
constexpr FE_FieldDef dataGridFields[] = {
    FE_BOXFIELDS,
    F(FE_F_HEADERFONT, T::FE_FIELD_INT32, "headerfont"),
    F(FE_F_GRIDHEADERROWS, T::FE_FIELD_INT16, "headerrows"),
    F(FE_F_GRIDHEADERCOLS, T::FE_FIELD_INT16, "headercols"),
    F(FE_F_HEADERFILL, T::FE_FIELD_BYTE, "headerfill"),
    F(FE_F_HEADERCOLOUR, T::FE_FIELD_COLOUR, "headercolour"),
    F(FE_F_BODYFONT, T::FE_FIELD_INT32, "bodyfont"),
    F(FE_F_GRIDROWS, T::FE_FIELD_INT16, "rows"),
    F(FE_F_GRIDCOLS, T::FE_FIELD_INT16, "cols"),
    F(FE_F_EVENROWFILL, T::FE_FIELD_BYTE, "evenfill"),
    F(FE_F_EVENROWCOLOUR, T::FE_FIELD_COLOUR, "evencolour"),
    F(FE_F_ODDROWFILL, T::FE_FIELD_BYTE, "oddfill"),
    F(FE_F_ODDROWCOLOUR, T::FE_FIELD_COLOUR, "oddcolour"),
    F(FE_F_OUTLINED, T::FE_FIELD_BYTE, "outlined"),
    F(FE_F_OUTLINECOLOUR, T::FE_FIELD_COLOUR, "outlinecolour"),
    F(FE_F_HIGHLIGHTCOLOUR, T::FE_FIELD_COLOUR, "highlight"),
    F(FE_F_HIGHLIGHTCOLOUR2, T::FE_FIELD_COLOUR, "highlight2"),
    focusable,
    slidein,
    translucency};
// The body counts come before the header counts here, the reverse of dataGridFields.
constexpr FE_FieldDef fixedGridFields[] = {
    FE_BOXFIELDS,
    F(FE_F_GRIDROWS, T::FE_FIELD_INT16, "rows"),
    F(FE_F_GRIDCOLS, T::FE_FIELD_INT16, "cols"),
    F(FE_F_GRIDHEADERROWS, T::FE_FIELD_INT16, "headerrows"),
    F(FE_F_GRIDHEADERCOLS, T::FE_FIELD_INT16, "headercols"),
    F(FE_F_COLOUR, T::FE_FIELD_COLOUR, "colour"),
    F(FE_F_OUTLINED, T::FE_FIELD_BYTE, "outlined"),
    F(FE_F_OUTLINECOLOUR, T::FE_FIELD_COLOUR, "outlinecolour"),
    focusable,
    slidein};
// With no focusable entry, a Row's focusable stays 0 from the cleared block, so it gets a
// navigation flag only through its name.
constexpr FE_FieldDef rowFields[] = {FE_BOXFIELDS, F(FE_F_COLOUR, T::FE_FIELD_COLOUR, "colour"),
                                     F(FE_F_OUTLINED, T::FE_FIELD_BYTE, "outlined"),
                                     F(FE_F_OUTLINECOLOUR, T::FE_FIELD_COLOUR, "outlinecolour")};
constexpr FE_FieldDef textFields[] = {FE_BOXFIELDS,
                                      F(FE_F_TEXTDX, T::FE_FIELD_INT16, "textdx"),
                                      F(FE_F_TEXTDY, T::FE_FIELD_INT16, "textdy"),
                                      F(FE_F_FONT, T::FE_FIELD_BYTE, "font"),
                                      F(FE_F_TEXT, T::FE_FIELD_TEXT, "text"),
                                      F(FE_F_JUSTIFY, T::FE_FIELD_BYTE, "justify"),
                                      F(FE_F_COLOUR, T::FE_FIELD_COLOUR, "colour"),
                                      F(FE_F_OUTLINED, T::FE_FIELD_BYTE, "outlined"),
                                      F(FE_F_OUTLINECOLOUR, T::FE_FIELD_COLOUR, "outlinecolour"),
                                      focusable,
                                      slidein,
                                      F(FE_F_EDITABLE, T::FE_FIELD_BYTE, "editable")};
// Resource lines have no box fields, so the node's name stays empty and its navFlags come out as
// 0.
constexpr FE_FieldDef loadShapeFields[] = {F(FE_F_FILE, T::FE_FIELD_TOKEN, "file")};
constexpr FE_FieldDef loadFontFields[] = {F(FE_F_FILE, T::FE_FIELD_TOKEN, "file"),
                                          F(FE_F_FONTARGB, T::FE_FIELD_BYTE, "argb")};

#undef FE_BOXFIELDS

// The field count is deduced from the array, so it cannot drift from the list. It is stored in a
// byte, which limits a list to 255 entries.
template <size_t N> constexpr FE_KeywordDef K(const char *keyword, const FE_FieldDef (&f)[N]) {
    return {keyword, uint8_t(N), f};
}

} // namespace

// The index in this table is the node kind, so the rows must stay in the order of FE_NodeKind. The
// last two take no fields: parserun handles them before any node is made.
const FE_KeywordDef FE_keywords[FE_KINDCOUNT] = {
    K("Screen", screenFields),
    K("Overlay", groupFields),
    K("Group", groupFields),
    K("Shape", shapeFields),
    K("HorzSB", barFields),
    K("VertSB", barFields),
    K("Button", groupFields),
    K("Rect", rectFields),
    K("ShapeList", shapeListFields),
    K("Text", textFields),
    K("DataGrid", dataGridFields),
    K("FixedGrid", fixedGridFields),
    K("Row", rowFields),
    K("LoadShape", loadShapeFields),
    K("LoadFont", loadFontFields),
    {"#", 0, nullptr},
    {"END", 0, nullptr},
};

// The match is exact in length and case, so "Shape" does not match "ShapeList" and an empty word
// gives -1. The word need not be terminated, since only length bytes are compared.
int FE_KeywordKind(const char *keyword, size_t length) {
    for (int k = FE_KINDCOUNT - 1; k >= 0; k--) {
        const char *word = FE_keywords[k].keyword;
        if (std::strlen(word) == length && std::memcmp(word, keyword, length) == 0) return k;
    }
    return -1;
}

// The name is tested before the focus: a node called SB_UP gets 0x10 even when focusable is 0, and
// never FE_NAV_PRESS as well. Names are compared with case.
uint32_t FE_NavFlagsFor(const char *name, int focusable) {
    static constexpr struct {
        const char *name;
        uint32_t flag;
    } named[] = {{"SB_UP", FE_NAV_SBUP},      {"SB_DOWN", FE_NAV_SBDOWN},
                 {"SB_LEFT", FE_NAV_SBLEFT},  {"SB_RIGHT", FE_NAV_SBRIGHT},
                 {"FORWARD", FE_NAV_FORWARD}, {"BACK", FE_NAV_BACK}};
    for (const auto &n : named)
        if (std::strcmp(name, n.name) == 0) return n.flag;
    return focusable ? uint32_t(FE_NAV_PRESS) : 0u;
}

namespace {

// The parse of one text: a cursor over [p, end) and the node block being filled.
struct Parser {
    const char *start;
    const char *p;
    const char *end;
    const char *name;
    FELAYOUTSTRUCT *nodes;
    int capacity;
    int used = 0;
    // Ends the whole parse, not just one run: set at END, at the end of the text, when the block
    // is full or when nesting is too deep. Each level of parserun tests it, so the recursion
    // unwinds without reading on.
    bool stopped = false;

    // Line numbers for the debug lines, counted on from the last one asked for, so that a
    // text full of faults is still read in one pass.
    const char *counted = nullptr;
    int countedLine = 1;
    // countedLine is the line number of the position in counted. A later position counts on from
    // there; an earlier one starts over from the first line.
    int lineat(const char *at) {
        if (!counted || at < counted) {
            counted = start;
            countedLine = 1;
        }
        for (; counted < at; counted++) countedLine += *counted == '\n';
        return countedLine;
    }
    void note(const char *at, const char *what) {
        debugprintf(&layoutchannel, 0, "[FE] %s line %d: %s\n", name, lineat(at), what);
    }

    bool atend() const { return p >= end; }
    static bool lineend(char c) { return c == '\r' || c == '\n'; }

    // Reads one value up to a stop character (not consumed), resolving backslashes, into
    // out (size bytes with its terminator; the rest is cut).
    void readvalue(const char *stops, char *out, size_t size, bool &cut) {
        size_t n = 0;
        cut = false;
        auto put = [&](char c) {
            // One byte is held back for the terminator, so a 16-byte field takes 15 characters.
            if (n + 1 < size)
                out[n++] = c;
            else
                cut = true;
        };
        while (!atend()) {
            const char c = *p;
            if (c == '\\') {
                // A backslash as the very last character has nothing to escape and is dropped.
                if (p + 1 >= end) {
                    p++;
                    break;
                }
                const char next = p[1];
                if (lineend(next)) {
                    // A continuation: the line break and the next line's leading spaces go.
                    p += 1;
                    // No end test is needed here, because p + 1 was found to be inside the text
                    // above. The '\n' after a '\r' may lie past the end, so the next line does
                    // test.
                    if (*p == '\r') p++;
                    if (!atend() && *p == '\n') p++;
                    while (!atend() && *p == ' ') p++;
                    continue;
                }
                put(next);
                p += 2;
                continue;
            }
            if (lineend(c) || std::strchr(stops, c)) break;
            put(c);
            p++;
        }
        if (size) out[n] = '\0';
    }

    // Consumes the stop character of a field unless it ends the line.
    void consumestop() {
        // Leaving the line end in place is what makes short lines work: each field still to be
        // read finds the line end at once and comes out empty, or 0 for a number. "Group:a,1"
        // gives name "a", value 1 and zeros for the rest. Two stops in a row also make an empty
        // field, so "1, 2" read as numbers is 1, 0, 2.
        if (!atend() && !lineend(*p)) p++;
    }

    void readstring(const char *stops, char *out, size_t size) {
        // Taken before the read, so a value continued over several lines is reported on the line
        // it starts on.
        const char *at = p;
        bool cut = false;
        readvalue(stops, out, size, cut);
        if (cut) note(at, "a value longer than its field was cut");
        consumestop();
    }

    // A decimal number: an optional '-' and the digits up to the first other character, in
    // 32-bit arithmetic that wraps as the stored width would.
    int32_t readnumber() {
        char buf[64];
        bool cut = false;
        readvalue(":, ", buf, sizeof buf, cut);
        consumestop();
        const char *q = buf;
        const bool negative = *q == '-';
        if (negative) q++;
        uint32_t v = 0;
        for (; *q >= '0' && *q <= '9'; q++) v = v * 10u + uint32_t(*q - '0');
        // Negating in unsigned arithmetic keeps the wrap defined: "-12" becomes 0u - 12 =
        // 0xFFFFFFF4, which is -12 as an int32_t.
        return int32_t(negative ? 0u - v : v);
    }

    uint32_t readcolour() {
        // Three separate statements fix the order red, green, blue; calls inside one expression
        // could run in any order. Each part keeps its low byte, so 256 becomes 0. The top byte is
        // always 0xFF: 255,128,0 gives 0xFFFF8000.
        const uint32_t r = uint32_t(readnumber()) & 0xFF;
        const uint32_t g = uint32_t(readnumber()) & 0xFF;
        const uint32_t b = uint32_t(readnumber()) & 0xFF;
        return 0xFF000000u + (r << 16) + (g << 8) + b;
    }

    // Every field in the keyword's list is stored, even when the line ends early, so an absent
    // value overwrites what newnode set. A Text line cut short before its font gets font 0, not
    // -1.
    void readfield(FELAYOUTSTRUCT &n, const FE_FieldDef &f) {
        switch (f.type) {
            case T::FE_FIELD_TOKEN: {
                // Any token that is neither the name nor the link goes to file, so a new token
                // field needs its own branch here.
                char *dest = f.id == FE_F_NAME ? n.name : f.id == FE_F_LINK ? n.link : n.file;
                readstring(":, ", dest, FE_TOKENSIZE);
                return;
            }
            // Spaces are not a stop here, nor are spaces and colons in the text below; a comma
            // inside either value has to be written with a backslash.
            case T::FE_FIELD_NAME: readstring(":,", n.shapeName, FE_SHAPENAMESIZE); return;
            case T::FE_FIELD_TEXT: readstring(",", n.textBuf, FE_TEXTSIZE); return;
            case T::FE_FIELD_COLOUR: {
                const uint32_t c = readcolour();
                switch (f.id) {
                    case FE_F_COLOUR: n.colour = c; break;
                    case FE_F_OUTLINECOLOUR: n.outlineColour = c; break;
                    case FE_F_HEADERCOLOUR: n.headerColour = c; break;
                    case FE_F_EVENROWCOLOUR: n.evenRowColour = c; break;
                    case FE_F_ODDROWCOLOUR: n.oddRowColour = c; break;
                    case FE_F_HIGHLIGHTCOLOUR: n.highlightColour = c; break;
                    case FE_F_HIGHLIGHTCOLOUR2: n.highlightColour2 = c; break;
                    default: break;
                }
                return;
            }
            default: break;
        }
        // The remaining types are all single numbers. The stored width comes from the case below,
        // not from f.type, and larger values wrap: 70000 in a 16-bit member becomes 4464.
        const int32_t v = readnumber();
        const auto s = int16_t(v);
        const auto b = uint8_t(v);
        switch (f.id) {
            case FE_F_VALUE: n.value = s; break;
            case FE_F_X: n.x = s; break;
            case FE_F_Y: n.y = s; break;
            case FE_F_W: n.w = s; break;
            case FE_F_H: n.h = s; break;
            case FE_F_FOCUSABLE: n.focusable = b; break;
            case FE_F_SLIDEIN: n.slideIn = b; break;
            case FE_F_BANK: n.bank = s; break;
            case FE_F_TRANSPARENT: n.transparent = b; break;
            case FE_F_TRANSLUCENCY: n.translucency = s; break;
            case FE_F_COUNT: n.count = s; break;
            case FE_F_FILLED: n.filled = b; break;
            case FE_F_OUTLINED: n.outlined = b; break;
            case FE_F_OUTLINEROWS: n.outlineRows = b; break;
            case FE_F_OUTLINECOLS: n.outlineCols = b; break;
            case FE_F_HEADERFONT: n.headerFont = v; break;
            case FE_F_GRIDHEADERROWS: n.gridHeaderRows = s; break;
            case FE_F_GRIDHEADERCOLS: n.gridHeaderCols = s; break;
            case FE_F_HEADERFILL: n.headerFill = b; break;
            case FE_F_BODYFONT: n.bodyFont = v; break;
            case FE_F_GRIDROWS: n.gridRows = s; break;
            case FE_F_GRIDCOLS: n.gridCols = s; break;
            case FE_F_EVENROWFILL: n.evenRowFill = b; break;
            case FE_F_ODDROWFILL: n.oddRowFill = b; break;
            case FE_F_TEXTDX: n.textDx = s; break;
            case FE_F_TEXTDY: n.textDy = s; break;
            // Goes through the byte and back to signed, so -1 in the text becomes 255 and then -1
            // again, the mark for no font.
            case FE_F_FONT: n.font = int8_t(b); break;
            case FE_F_JUSTIFY: n.justify = b; break;
            case FE_F_EDITABLE: n.editable = b; break;
            case FE_F_FONTARGB: n.fontArgb = b; break;
            default: break;
        }
    }

    // Past the rest of the line and its line end; a backslash before the line end carries
    // the line on.
    void skipline() {
        while (!atend()) {
            const char c = *p++;
            if (c == '\\' && !atend()) {
                if (*p == '\r') p++;
                if (!atend()) p++;
                continue;
            }
            if (c == '\n') return;
        }
    }

    static bool blankat(const char *q, const char *end) {
        while (q < end && *q == ' ') q++;
        return q >= end || *q == '\r' || *q == '\n';
    }

    // Blank lines are passed over wherever a line is read.
    void skipblank() {
        while (!atend() && blankat(p, end)) {
            // A line of nothing at the very end of the text is the text's end.
            const char *q = p;
            while (q < end && *q == ' ') q++;
            if (q >= end) {
                // Trailing spaces with no line end are dropped without a debug line, and moving p
                // to the end lets indent report -1.
                p = end;
                return;
            }
            note(p, "a blank line was skipped");
            skipline();
        }
    }

    // The indentation of the line at the cursor after blank lines; -1 at the end.
    int indent() {
        skipblank();
        if (atend()) return -1;
        int n = 0;
        for (const char *q = p; q < end && *q == ' '; q++) n++;
        return n;
    }

    // Looks without moving the cursor. It tests only the first character after the spaces, while
    // FE_KeywordKind needs '#' to be the whole word.
    bool commentline() {
        const char *q = p;
        while (q < end && *q == ' ') q++;
        return q < end && *q == '#';
    }

    FELAYOUTSTRUCT *newnode(int kind) {
        if (used >= capacity) return nullptr; // cannot happen: the block counts the lines
        // Nodes are handed out in text order, so the first element of the text is nodes[0].
        // FE_ParseLayout has cleared the block, so only members with a non-zero start are set
        // here.
        FELAYOUTSTRUCT &n = nodes[used++];
        n.bank = -1;
        n.font = -1;
        n.bodyFont = -1;
        n.headerFont = -1;
        n.redrawMark = 1;
        n.kind = uint8_t(kind);
        // Points into the node itself, so a node copied or moved elsewhere would still show the
        // text of the old one.
        n.text = n.textBuf;
        return &n;
    }

    // Parses the element at the cursor into *slot, then its run of siblings, each with its
    // children one level deeper.
    void parserun(FELAYOUTSTRUCT **slot, int depth);
};

// The cell block of a DataGrid, laid out as header, column records and cells, holding the
// node's rows and columns cut to the grid limits.
FE_DataGridBlock *makegrid(const FELAYOUTSTRUCT &n) {
    auto clampcount = [](int v) { return v < 0 ? 0 : v > FE_GRIDMAX ? FE_GRIDMAX : v; };
    // Header and body are added as int, so two large 16-bit counts cannot overflow before the
    // clamp. 2 header and 5 body columns make 7.
    const int columns = clampcount(int(n.gridHeaderCols) + int(n.gridCols));
    const int rows = clampcount(int(n.gridHeaderRows) + int(n.gridRows));
    const size_t size = sizeof(FE_DataGridBlock) + size_t(columns) * sizeof(FE_GridColumn) +
                        size_t(columns) * size_t(rows) * sizeof(FE_GridCell);
    auto *g = static_cast<FE_DataGridBlock *>(reservememadr("FE DATAGRID", int32_t(size), 0));
    if (!g) return nullptr;
    clearmem(g, size);
    auto *cols = reinterpret_cast<FE_GridColumn *>(g + 1);
    auto *cells = reinterpret_cast<FE_GridCell *>(cols + columns);
    for (int c = 0; c < columns; c++) {
        g->columnRefs[c] = &cols[c];
        // Cells lie column by column: with 3 rows, column 2 row 1 is cell 2 * 3 + 1 = 7. Pointers
        // beyond the used rows and columns stay null from clearmem.
        for (int r = 0; r < rows; r++) cols[c].cells[r] = &cells[size_t(c) * size_t(rows) + r];
    }
    g->columns = uint8_t(columns);
    g->rows = uint8_t(rows);
    const int headercols = n.gridHeaderCols < 0         ? 0
                           : n.gridHeaderCols > columns ? columns
                                                        : n.gridHeaderCols;
    const int headerrows = n.gridHeaderRows < 0      ? 0
                           : n.gridHeaderRows > rows ? rows
                                                     : n.gridHeaderRows;
    // The first body column follows the headers, so 2 header columns give index 2. With no body
    // columns it equals columns, which is outside the grid.
    g->firstColumn = g->cursorColumn = uint8_t(headercols);
    g->firstRow = g->cursorRow = uint8_t(headerrows);
    return g;
}

// Each turn of the outer loop fills *slot with one element, reads any deeper lines as its
// children, then moves slot to its sibling link. For indents 0, 2, 2 the first node's child is the
// second, whose sibling is the third. Slots may point into nodes because the block never moves
// during the parse.
void Parser::parserun(FELAYOUTSTRUCT **slot, int depth) {
    while (!stopped) {
        // One element into *slot. Comment lines, unknown keywords and blank lines stand for
        // nothing: the line after them is read into the same place.
        FELAYOUTSTRUCT *node = nullptr;
        int own = 0;
        while (!stopped) {
            own = indent();
            // *slot is left as it was, which is null, so a run that meets the end of the text or
            // END is already closed.
            if (own < 0) {
                stopped = true;
                return;
            }
            const char *linestart = p;
            p += own;
            const char *kw = p;
            while (!atend() && *p != ':' && *p != ',' && *p != ' ' && !lineend(*p)) p++;
            const int kind = FE_KeywordKind(kw, size_t(p - kw));
            consumestop();
            if (kind == FE_END) {
                stopped = true;
                return;
            }
            if (kind < 0) note(linestart, "a line with no keyword the layout knows was skipped");
            if (kind < 0 || kind == FE_COMMENT) {
                skipline();
                continue;
            }
            node = newnode(kind);
            if (!node) {
                stopped = true;
                return;
            }
            *slot = node;
            const FE_KeywordDef &def = FE_keywords[kind];
            for (int f = 0; f < def.fieldCount; f++) readfield(*node, def.fields[f]);
            // Has to follow the field loop, since it needs the name and focusable just read;
            // makegrid below needs the row and column counts in the same way.
            node->navFlags = FE_NavFlagsFor(node->name, node->focusable);
            if (kind == FE_HORZSB || kind == FE_VERTSB) node->repeatClicks = 1;
            if (kind == FE_DATAGRID) node->grid = makegrid(*node);
            // Drops any values beyond the keyword's field list, along with the line end.
            skipline();
            break;
        }
        if (stopped || !node) return;

        // Comment lines directly after an element line change nothing.
        while (!atend() && indent() >= 0 && commentline()) skipline();
        int next = indent();
        if (next > own) {
            // The top run is depth 0, so the deepest one allowed is 31, which makes 32 runs. This
            // also bounds the recursion. Nodes made so far are kept, and FE_ParseLayout still
            // returns 1.
            if (depth + 1 >= FE_MAXDEPTH) {
                note(p, "children nest deeper than the layout allows; the parse ends here");
                stopped = true;
                return;
            }
            parserun(&node->child, depth + 1);
            if (stopped) return;
            // The child run stopped at a line it did not take, so the indentation is read again to
            // see whether that line belongs to this run.
            next = indent();
        }
        // A sibling needs exactly the indentation of the element before it.
        if (next != own) return; // the run has ended
        slot = &node->sibling;
    }
}

} // namespace

// Counts the nodes there is room for, not those in use; the rest are still all zero after a parse.
int FE_LayoutCapacity(const FELAYOUTSTRUCT *nodes) {
    return nodes ? int(size_t(memblocksize(nodes)) / sizeof(FELAYOUTSTRUCT)) : 0;
}

int FE_ParseLayout(const char *text, int32_t length, FELAYOUTSTRUCT **root, const char *name) {
    if (root) *root = nullptr;
    // A null text or negative length is parsed as an empty text: the call succeeds with one spare
    // node and a null *root.
    if (!text || length < 0) length = 0;
    const char *end = text ? text + length : text;
    if (text) {
        const void *zero = std::memchr(text, 0, size_t(length));
        if (zero) end = static_cast<const char *>(zero);
    }
    // One node for every line whose first character is not '#', and one more.
    int count = 1;
    for (const char *q = text; q && q < end; q++)
        if ((q == text || q[-1] == '\n') && *q != '#') count++;
    const size_t size = size_t(count) * sizeof(FELAYOUTSTRUCT);
    // reservememadr takes its size as an int32_t. Failing here or below leaves the globals alone,
    // so the earlier layout stays current.
    if (size > size_t(INT32_MAX)) return 0;
    auto *nodes = static_cast<FELAYOUTSTRUCT *>(reservememadr("FELAYOUTSTRUCT", int32_t(size), 0));
    if (!nodes) return 0;
    clearmem(nodes, size);

    Parser parser{text ? text : "",
                  text ? text : "",
                  text ? end : nullptr,
                  name ? name : "layout",
                  nodes,
                  count};
    // With no text both pointers meet on the empty string, so atend() holds from the start.
    if (!text) parser.end = parser.p;
    FELAYOUTSTRUCT *first = nullptr;
    parser.parserun(&first, 0);
    if (root) *root = first;

    // These change whichever root was passed, while FE_root changes only when its address is the
    // one passed. The block named here before is not released, so a caller that still has to free
    // it must keep its own pointer.
    FE_layoutNodes = nodes;
    FE_textEntryLimit = 39;
    FE_inputRoot = first;
    FE_editNode = nullptr;
    FE_pressedNode = nullptr;
    return 1;
}

void FE_FreeLayoutNodes(FELAYOUTSTRUCT *nodes) {
    if (!nodes) return;
    // Measured before the release, and covering the whole block: unused nodes have a null grid and
    // are passed over.
    const int capacity = FE_LayoutCapacity(nodes);
    for (int i = 0; i < capacity; i++)
        if (nodes[i].grid) {
            // The cell blocks go first, as their only links here are in the nodes about to be
            // released.
            releasememadr(nodes[i].grid);
            nodes[i].grid = nullptr;
        }
    releasememadr(nodes);
    // Freeing a block that is not the current one leaves the current layout and its input state
    // untouched.
    if (nodes == FE_layoutNodes) {
        FE_layoutNodes = nullptr;
        FE_root = nullptr;
        FE_inputRoot = nullptr;
        FE_editNode = nullptr;
        FE_pressedNode = nullptr;
    }
}

void FE_FreeLayout() { FE_FreeLayoutNodes(FE_layoutNodes); }

// Indices include the headers: with 1 header row and 2 header columns, the first body cell is (1,
// 2). The column is found through columnRefs, so it follows the reference, not its place in
// memory.
FE_GridCell *FE_GridCellAt(FELAYOUTSTRUCT *grid, int row, int column) {
    if (!grid || !grid->grid) return nullptr;
    FE_DataGridBlock *g = grid->grid;
    if (row < 0 || column < 0 || row >= g->rows || column >= g->columns) return nullptr;
    return g->columnRefs[column]->cells[row];
}
