// The pause menu's page records and the page stack: each page is a record in the program's
// data with its items (page links, actions, sliders, choice lists, text lines) and its
// optional handlers. The records live only in memory and keep real pointers.
#pragma once

#include <cstdint>

struct PAUSE_MenuPage;

// The kind word of an item: the kind in the low 24 bits, flags in the top 8. An item with
// any flag set behaves as none of the kinds.
enum : uint32_t {
    PAUSE_ITEMLINK = 0,   // opens the page in data; with no page, a text line
    PAUSE_ITEMACTION = 1, // runs the handler when chosen
    PAUSE_ITEMSLIDER = 2,
    PAUSE_ITEMCHOICE = 3,
    PAUSE_ITEMTEXT = 0x20000000u,   // a text line: never current, never chosen
    PAUSE_ITEMHIDDEN = 0x40000000u, // not drawn, takes no row, cannot be reached
};

struct PAUSE_MenuItem {
    const char *text;
    uint32_t kind;
    void *data; // PAUSE_MenuPage (links), PAUSE_Slider or PAUSE_Choice
    void (*handler)();
};

// A choice list: the variable holds the value list's entry of the current index, or the
// index itself when there is no value list.
struct PAUSE_Choice {
    int32_t count;
    int32_t current;
    int32_t *variable;
    const int32_t *values; // count values, or null
    const char *const *names;
};

struct PAUSE_Slider {
    int32_t minimum, maximum, step, fastStep;
    uint16_t format;
    uint8_t flags;
    int32_t *variable;
};

struct PAUSE_ButtonLegend {
    int32_t rows;
    const char *const (*text)[4]; // key glyph, second glyph, pad button, action
};

struct PAUSE_MenuPage {
    uint8_t itemCount;
    int8_t currentItem;
    uint8_t ownerOnly; // 1: only the owner's controller drives the page
    PAUSE_MenuPage *previous;
    // Result 0 pops the page, 1 runs the generic navigation, anything else consumes.
    int (*input)(int pressed);
    void (*frame)(int firstFrame); // once per tick after the input
    void (*draw)();
    const PAUSE_ButtonLegend *legend;
    PAUSE_MenuItem *items;
};

// Links the page over the current one, makes it current, puts its highlight on the first
// item that is neither a text line nor hidden, and synchronises its choice lists with
// their variables.
void PAUSE_PushPage(PAUSE_MenuPage *page);
// The page below becomes current; with none the menu closes.
void PAUSE_PopPage();
PAUSE_MenuPage *PAUSE_CurrentPage();
// Set or clear the hidden flag of one item, or of every item with index -1.
void PAUSE_DisableItem(PAUSE_MenuPage *page, int index);
void PAUSE_EnableItem(PAUSE_MenuPage *page, int index);
// On the current page: shown = not hidden; selectable = neither hidden nor a text line.
int PAUSE_IsItemShown(int index);
int PAUSE_IsItemSelectable(int index);
// Index + 1 (wrapping to 0) or - 1 (wrapping to the last), then the value is stored.
void PAUSE_ChoiceNext(PAUSE_Choice *choice);
void PAUSE_ChoicePrevious(PAUSE_Choice *choice);
// Closes the menu's page stack (the pages stay as they are).
void PAUSE_ClearPages();

// The render options' sub-pages. The resolution page: a text line, then one action per
// display mode (PAUSE_SetResolution) whose texts are the 15 mode names; its item count is
// set when it is opened. The check page: two text lines, "Continue" (the display mode
// check) and "Cancel".
constexpr int PAUSE_RESOLUTIONMODES = 15;
extern PAUSE_MenuPage PAUSE_resolutionPage;
extern PAUSE_MenuPage PAUSE_checkResolutionsPage;
extern char PAUSE_resolutionNames[PAUSE_RESOLUTIONMODES][24];
// The resolution page's action: the display takes the current item's mode (when the
// owner's controller is on this machine) and the page pops.
void PAUSE_SetResolution();
