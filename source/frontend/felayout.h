// Layouts: the text form every front-end screen is described in, and the tree of nodes the
// parser makes of it. The node kinds, the navigation flags and the field lists below are
// shared with the data builder, which writes and checks the layout files.
#pragma once

#include <cstddef>
#include <cstdint>

// Node kinds, fixed by the keyword of the line.
enum FE_NodeKind : uint8_t {
    FE_SCREEN = 0,
    FE_OVERLAY = 1,
    FE_GROUP = 2,
    FE_SHAPE = 3,
    FE_HORZSB = 4,
    FE_VERTSB = 5,
    FE_BUTTON = 6,
    FE_RECT = 7,
    FE_SHAPELIST = 8,
    FE_TEXT = 9,
    FE_DATAGRID = 10,
    FE_FIXEDGRID = 11,
    FE_ROW = 12,
    FE_LOADSHAPE = 13,
    FE_LOADFONT = 14,
    FE_COMMENT = 15,
    FE_END = 16,
    FE_KINDCOUNT = 17,
};

// Navigation flags, set from a node's name; they double as the input codes a click on the
// node sends its screen.
enum : uint32_t {
    FE_NAV_SBUP = 0x10,
    FE_NAV_SBDOWN = 0x20,
    FE_NAV_SBLEFT = 0x40,
    FE_NAV_SBRIGHT = 0x80,
    FE_NAV_FORWARD = 0x1000,
    FE_NAV_BACK = 0x2000,
    FE_NAV_PRESS = 0x4000, // any other focusable node
};

constexpr int FE_TOKENSIZE = 16;    // name, link, file: 15 characters and a terminator
constexpr int FE_SHAPENAMESIZE = 5; // four characters and a terminator
constexpr int FE_TEXTSIZE = 80;     // 79 characters and a terminator
constexpr int FE_MAXDEPTH = 32;     // runs of children nest at most this deep

// The grid limits: a DataGrid's cell block holds at most this many rows and columns.
constexpr int FE_GRIDMAX = 100;
constexpr int FE_CELLTEXTSIZE = 40;

struct FELAYOUTSTRUCT;
struct FE_DataGridBlock;
using FE_NodeHook = void (*)(FELAYOUTSTRUCT *node);

// One node of a parsed layout. In memory only: it holds the tree's links and the hooks
// screens bind.
struct FELAYOUTSTRUCT {
    int32_t repeatClicks; // 1 for scroll bars: a held button repeats clicks
    int32_t faceShownAt;  // tick a timed face was shown at
    int32_t faceDuration; // ticks a timed face stays; 0 untimed
    uint32_t navFlags;
    int16_t gridRows, gridCols;
    int16_t gridHeaderCols, gridHeaderRows;
    int16_t x, y, w, h;
    int16_t textDx, textDy;
    int16_t translucency; // 256 and more opaque, 1..255 blended, 0 on a fill: no fill
    int16_t count;        // bar positions, list frames, resource ordinal
    int16_t value;        // -1 hidden; else face, shown child, position or frame
    int16_t bank;         // shape-bank reference, -1 none; bit 14 marks a renumbered one
    uint8_t radio;
    uint8_t kind;
    uint8_t transparent;
    uint8_t justify; // 0 left, 1 centred, 2 right
    int8_t font;     // font slot, -1 none
    uint8_t fontArgb;
    uint8_t outlineRows;
    uint8_t changed;
    uint8_t editable;
    uint8_t outlineCols;
    uint8_t focusable;
    uint8_t filled;
    uint8_t outlined;
    uint8_t evenRowFill, oddRowFill, headerFill;
    uint8_t slideIn; // 0 none, 1 left, 2 right, 3 top, 4 bottom
    uint8_t wrap;
    uint8_t redrawMark;
    uint8_t pressed;
    int32_t bodyFont, headerFont;
    char *text; // what a Text node draws: textBuf unless a screen points it elsewhere
    char name[FE_TOKENSIZE];
    char link[FE_TOKENSIZE];
    char file[FE_TOKENSIZE];
    char shapeName[FE_SHAPENAMESIZE];
    char textBuf[FE_TEXTSIZE];
    FE_NodeHook drawHook;
    void *userData;
    FELAYOUTSTRUCT *sibling;
    FELAYOUTSTRUCT *child;
    FE_NodeHook onPress;
    FE_NodeHook onChange;
    FE_DataGridBlock *grid;
    uint32_t colour;
    uint32_t outlineColour;
    uint32_t evenRowColour, oddRowColour, headerColour;
    uint32_t bodyTextColour, headerTextColour, textColour2;
    uint32_t highlightColour, highlightColour2;
    const void *shape; // the picture bound to a Shape or ShapeList
};

// ---- A DataGrid's cell block ("FE DATAGRID"): header, column records, then the cells ----
struct FE_GridCell {
    uint32_t fill;
    uint32_t textColour;
    uint32_t textBackground;
    int16_t translucency;
    uint8_t justify;
    uint8_t outline;
    char text[FE_CELLTEXTSIZE];
};

struct FE_GridColumn {
    FE_GridCell *cells[FE_GRIDMAX]; // by row
    int16_t width;
    int16_t fittedWidth;
    uint8_t fixed;
};

struct FE_DataGridBlock {
    FE_GridColumn *columnRefs[FE_GRIDMAX]; // header columns first, then body columns
    int32_t rowData[FE_GRIDMAX];
    uint8_t bodyRowHeight;
    uint8_t headerRowHeight;
    uint8_t rowHeight;
    uint8_t columns, rows; // header and body together, at most FE_GRIDMAX each
    uint8_t firstColumn, firstRow;
    uint8_t cursorColumn, cursorRow;
    uint8_t shownColumns, shownRows;
};

// ---- The layout text: keywords and their field lists ----
enum FE_FieldType : uint8_t {
    FE_FIELD_TOKEN, // up to ':' ',' space or the line end; 15 characters
    FE_FIELD_NAME,  // spaces allowed; 4 characters
    FE_FIELD_TEXT,  // spaces and colons allowed; 79 characters
    FE_FIELD_INT32, // a decimal number stored in the field's width
    FE_FIELD_INT16,
    FE_FIELD_BYTE,
    FE_FIELD_COLOUR, // red, green, blue: three numbers
};

// Which node member a field fills.
enum FE_FieldId : uint8_t {
    FE_F_NAME,
    FE_F_VALUE,
    FE_F_X,
    FE_F_Y,
    FE_F_W,
    FE_F_H,
    FE_F_FOCUSABLE,
    FE_F_SLIDEIN,
    FE_F_BANK,
    FE_F_SHAPENAME,
    FE_F_TRANSPARENT,
    FE_F_TRANSLUCENCY,
    FE_F_COUNT,
    FE_F_LINK,
    FE_F_FILLED,
    FE_F_COLOUR,
    FE_F_OUTLINED,
    FE_F_OUTLINEROWS,
    FE_F_OUTLINECOLS,
    FE_F_OUTLINECOLOUR,
    FE_F_HEADERFONT,
    FE_F_GRIDHEADERROWS,
    FE_F_GRIDHEADERCOLS,
    FE_F_HEADERFILL,
    FE_F_HEADERCOLOUR,
    FE_F_BODYFONT,
    FE_F_GRIDROWS,
    FE_F_GRIDCOLS,
    FE_F_EVENROWFILL,
    FE_F_EVENROWCOLOUR,
    FE_F_ODDROWFILL,
    FE_F_ODDROWCOLOUR,
    FE_F_HIGHLIGHTCOLOUR,
    FE_F_HIGHLIGHTCOLOUR2,
    FE_F_TEXTDX,
    FE_F_TEXTDY,
    FE_F_FONT,
    FE_F_TEXT,
    FE_F_JUSTIFY,
    FE_F_EDITABLE,
    FE_F_FILE,
    FE_F_FONTARGB,
    FE_F_COUNTOF,
};

struct FE_FieldDef {
    FE_FieldId id;
    FE_FieldType type;
    const char *word; // the field's name in the readable layout sources
};

struct FE_KeywordDef {
    const char *keyword;
    uint8_t fieldCount;
    const FE_FieldDef *fields; // in the order they stand on the line
};

// The 17 keywords by kind, with their fields in line order.
extern const FE_KeywordDef FE_keywords[FE_KINDCOUNT];
// The kind of a keyword, -1 when it is none.
int FE_KeywordKind(const char *keyword, size_t length);
// The navigation flags a node of this name and focus gets.
uint32_t FE_NavFlagsFor(const char *name, int focusable);

// ---- The parser ----
// The current layout: its first node and the block holding all its nodes.
extern FELAYOUTSTRUCT *FE_root;
extern FELAYOUTSTRUCT *FE_layoutNodes;

// Input state the parser resets (the dispatcher reads it).
extern int32_t FE_textEntryLimit;
extern FELAYOUTSTRUCT *FE_inputRoot;
extern FELAYOUTSTRUCT *FE_editNode;
extern FELAYOUTSTRUCT *FE_pressedNode;

// Parses length bytes of layout text (it stops earlier at a zero byte) into a fresh node
// block and stores the first node in *root (null when the text holds no element). The block
// becomes the current layout's. name only labels the debug lines about skipped or cut
// input. 1 on success, 0 when the block cannot be had (then *root is null).
int FE_ParseLayout(const char *text, int32_t length, FELAYOUTSTRUCT **root,
                   const char *name = "layout");
// Frees every DataGrid cell block of the current layout, then its node block.
void FE_FreeLayout();
// The same for a node block parsed into another root (the manager overlay's).
void FE_FreeLayoutNodes(FELAYOUTSTRUCT *nodes);
// Nodes a node block holds room for.
int FE_LayoutCapacity(const FELAYOUTSTRUCT *nodes);

// The cell (row, column) of a DataGrid's block, whole-grid indices; null outside.
FE_GridCell *FE_GridCellAt(FELAYOUTSTRUCT *grid, int row, int column);
