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
    // The help strip at the foot of the screen for a page whose keys are not the menu's Esc,
    // Enter and Tab: key and action texts in turn, ended by a null; null: the menu's strip.
    const char *const *strip = nullptr;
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

// The buttons of the menu word (a controller's button word, with the pad's names).
enum : int {
    PAUSE_UP = 0x01,
    PAUSE_DOWN = 0x02,
    PAUSE_RIGHT = 0x04,
    PAUSE_LEFT = 0x08,
    PAUSE_SELECT = 0x10,     // Red; Enter
    PAUSE_HELP = 0x20,       // Blue; Tab
    PAUSE_ALTERNATE = 0x40,  // Green
    PAUSE_START = 0x80,      // Start; Esc
    PAUSE_BACK = 0x100,      // Select; Delete
    PAUSE_FAST1 = 0x200,     // L1, and R1 below: the sliders' fast step while held
    PAUSE_FAST2 = 0x400,
    PAUSE_ALTSELECT = 0x800, // Yellow
};

// The engine's one state block, cleared as a whole when a game starts.
struct PAUSE_MenuState {
    PAUSE_MenuPage *currentPage; // top of the stack, null while the menu is closed
    uint8_t ownerController;     // the slot that owns the menu
    int32_t helpShown;           // the help view replaces the page's help line
    uint8_t textEntry;           // a page takes typed keys: no navigation, no pointer
    uint8_t firstFrame;          // a page was opened this tick
    int32_t repeatMask;          // the buttons that repeat while held
    int32_t reopenPending;       // the menu was asked for while it could not open
    int32_t instantReplay;       // an instant replay started from the menu is playing
    int32_t savedDirectorMode;   // the camera director's mode when it started
    int32_t held[8], pressed[8], last[8], armed[8], counter[8];
    int32_t pointerX, pointerY, lastX, lastY;
    // The pointer moved under the person's hand since the last tick: its reading changed,
    // and it was not the first reading after a page opened, the page below came back or the
    // display changed its mode (the pointer then rests where it is, wherever the game or the
    // display put it: a highlight follows it only once it moves).
    uint8_t pointerMoved;
    uint8_t pointerRests; // the next reading is the pointer's rest place
    uint8_t leftDown, middleDown, rightDown, anyDown;
    uint8_t leftClick, rightClick;
    int32_t clickX, clickY;            // where this tick's click was pressed
    int32_t leftPresses, rightPresses; // the mouse's press counts last read
    uint32_t repeatRead;  // the repeat clock at the last reading of the buttons
    uint8_t repeatReadSet; // repeatRead holds a reading
};
extern PAUSE_MenuState PAUSE_menu;

// Links the page over the current one, makes it current, puts its highlight on the first
// item that is neither a text line nor hidden, and synchronises its choice lists with
// their variables. A page whose items are all hidden keeps -1: nothing on it is current.
void PAUSE_PushPage(PAUSE_MenuPage *page);
// The page below becomes current; with none the menu closes (PAUSE_CloseMenu).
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
// Slider flags and display formats.
enum : int {
    PAUSE_SLIDERBAR = 0x10,   // drawn as a bar
    PAUSE_SLIDERHIGH = 0x20,  // the value is the variable's upper 16 bits
    PAUSE_SLIDERLOW = 0x40,   // the value is the variable's signed lower 16 bits
    PAUSE_FORMAT1616 = 1,     // 16.16 shown with five decimals
    PAUSE_FORMAT284 = 2,      // 28.4 shown with two decimals
    PAUSE_FORMATPERCENT = 3,  // 16.16 times 100 with a percent sign
};
// The slider's value as its flags read it, and the store that keeps the other half.
int32_t PAUSE_SliderValue(const PAUSE_Slider *slider);
void PAUSE_SliderStore(PAUSE_Slider *slider, int32_t value);
// Up and down by the step (normal 1) or the fast step (0), clamped to the range.
void PAUSE_SliderUp(PAUSE_Slider *slider, int normal);
void PAUSE_SliderDown(PAUSE_Slider *slider, int normal);
void PAUSE_SliderToMin(PAUSE_Slider *slider);
void PAUSE_SliderToMiddle(PAUSE_Slider *slider);
void PAUSE_SliderToMax(PAUSE_Slider *slider);
// The slider's value as text (at least 24 bytes).
void PAUSE_FormatSlider(const PAUSE_Slider *slider, char *out, int size);
// Empties the page stack without closing the menu's other state.
void PAUSE_ClearPages();
// The pointer's next reading is where it rests, not a move: called when the page shown
// changes and when the display changes its mode (which may put the pointer elsewhere).
void PAUSE_RestPointer();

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
