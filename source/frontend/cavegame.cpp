// The hidden cave game: its console (lines of text over a black screen, in its own font
// through the library's text, or on the 3D card in the driver's font through the driver;
// keys read one at a time) and the hunt for the Morlug.
#include "cavegame.h"

#include "display.h"
#include "draw.h"
#include "drawwindow.h"
#include "drv3d.h"
#include "font.h"
#include "keyboard.h"
#include "loadfile.h"
#include "mem.h"
#include "palette.h"
#include "r3dgame.h"
#include "random.h"
#include "text.h"
#include "vortik.h"
#include "zone.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// Every tunnel is listed from both ends: room 0 names 1, 4 and 7, and each of those names 0. The
// warnings and the arrow's flight rely on this symmetry, so an edit to one row needs the matching
// edit in the other. Rooms count from 0 here and from 1 in all that the player sees or types.
const uint8_t CAVEGAME_cave[CAVEGAME_ROOMS][3] = {
    {1, 4, 7},   {0, 2, 9},    {1, 3, 11},  {2, 4, 13},  {0, 3, 5},    {4, 6, 14},   {5, 7, 16},
    {0, 6, 8},   {7, 9, 17},   {1, 8, 10},  {9, 11, 18}, {2, 10, 12},  {11, 13, 19}, {3, 12, 14},
    {5, 13, 15}, {14, 16, 19}, {6, 15, 17}, {8, 16, 18}, {10, 17, 19}, {12, 15, 18},
};

CAVEGAME_Console CAVEGAME_console{};
CAVEGAME_Hunt CAVEGAME_hunt{};
void (*CAVEGAME_echo)(const char *text) = nullptr;
int32_t CAVEGAME_plays = 0;

namespace {

// Indices into hunt.rooms and hunt.saved. The six values there are room numbers from 0 to 19.
enum : int { PLAYER, MORLUG, PIT1, PIT2, BATS1, BATS2 };
// The order has to match the letters "QSM" and the words in play(), because ask() returns the
// position of the letter.
enum : int { QUIT, SHOOT, MOVE };

CAVEGAME_Console &con = CAVEGAME_console;
CAVEGAME_Hunt &hunt = CAVEGAME_hunt;

// The font in use before the console, and the console's own.
const void *savedfont = nullptr;
int32_t savedfontsize = 0;
uint32_t savedforeground = 0, savedbackground = 0;
void *consolefont = nullptr;

const char *const instructions[36] = {
    "Welcome to the hunt for the Morlug.\n",
    "\n",
    "The Morlug lives in a cave of 20 rooms. Each room has three tunnels\n",
    "leading to three other rooms, the way the corners of a dodecahedron\n",
    "join its edges. Room numbers run from 1 to 20.\n",
    "\n",
    "Hazards:\n",
    "  Bottomless pits - two rooms have one. Walk into a pit and you fall\n",
    "    forever: the hunt is lost.\n",
    "  Super bats - two other rooms hold them. Walk in and a bat carries\n",
    "    you off to a room chosen at random, which may hold trouble too.\n",
    "\n",
    "The Morlug:\n",
    "  It cares nothing for pits or bats. It is usually asleep; an arrow\n",
    "  shot anywhere, or you walking into its room, wakes it. Awake, it\n",
    "  moves one room on three times in four and stays put otherwise.\n",
    "  If it ends up in your room, it eats you.\n",
    "\n",
    "Each turn you move or shoot:\n",
    "  Move: go through one tunnel to a neighbouring room.\n",
    "  Shoot: you carry 5 crooked arrows; lose them all and you lose.\n",
    "    An arrow flies through 1 to 5 rooms; name each room by number.\n",
    "    Where no tunnel leads to the room you named, the arrow bounces\n",
    "    off through a tunnel of its own choosing. An arrow cannot turn\n",
    "    straight back to the room it just left.\n",
    "    Hit the Morlug and you win; hit yourself and you lose.\n",
    "\n",
    "Warnings, given when a neighbouring room holds something:\n",
    "  Morlug:  I SMELL A MORLUG\n",
    "  Pit:     I FEEL A DRAFT\n",
    "  Bats:    BATS NEARBY\n",
    "\n",
    "Keys: the letter in brackets picks an answer; room numbers are\n",
    "typed as one or two digits and Enter. Backspace starts a number\n",
    "again.\n",
    "\n",
};

// On the 3D card the console writes with the driver's font (the game's own) and keeps a gap
// of this many pixels above and below each line.
constexpr int CARDLINEGAP = 1;

// Opening and closing the console both ask this, so the renderer has to stay the same in between.
// Otherwise the font and colours changed on opening would not be put back.
bool card() { return R3D_renderer != 0; }

// Falls back to 16 when no usable font height is reported, so callers can divide by the result. A
// font 16 high gives 16 without the card and 18 on it.
int lineheight() {
    const int h = getfontheight() > 0 ? getfontheight() : 16;
    return card() ? h + 2 * CARDLINEGAP : h;
}

int random20() { return int(randnext() % CAVEGAME_ROOMS); }

// A room number outside the cave is answered with false before the table is indexed. The other
// number needs no check, as it is only compared.
bool neighbour(int room, int other) {
    if (room < 0 || room >= CAVEGAME_ROOMS) return false;
    for (uint8_t t : CAVEGAME_cave[room])
        if (t == other) return true;
    return false;
}

// The mask keeps the code within 0..255, the range toupper accepts, so small and capital letters
// answer alike.
int key() { return std::toupper(CAVEGAME_WaitKey() & 0xFF); }

// The first answer among the letters, echoing its word.
int ask(const char *letters, const char *const *words) {
    // Keys that match no letter are ignored without a message.
    for (;;) {
        const char *at = std::strchr(letters, key());
        // strchr also finds the closing zero when the key code is 0. The test of *at rejects that,
        // as it would index one past the words.
        if (at && *at) {
            CAVEGAME_Print(words[at - letters]);
            return int(at - letters);
        }
    }
}

// Draws all six rooms again until no two are equal. With even draws about 44 in 100 sets pass, so
// two or three rounds are usual.
void setup() {
    for (;;) {
        for (int &r : hunt.rooms) r = random20();
        bool distinct = true;
        for (int i = 0; i < 6; i++)
            for (int j = i + 1; j < 6; j++)
                if (hunt.rooms[i] == hunt.rooms[j]) distinct = false;
        if (distinct) break;
    }
    // Kept so that the same set-up can be played again: bats, moves and the waking Morlug change
    // hunt.rooms only.
    std::memcpy(hunt.saved, hunt.rooms, sizeof hunt.saved);
}

void describe() {
    char line[96];
    CAVEGAME_Print("\n");
    const int here = hunt.rooms[PLAYER];
    // One warning at most for each tunnel, and the Morlug comes first: a pit or bats sharing its
    // room go unmentioned while it is there. Two pits behind two tunnels print the draft line
    // twice.
    for (uint8_t t : CAVEGAME_cave[here]) {
        if (t == hunt.rooms[MORLUG])
            CAVEGAME_Print("I SMELL A MORLUG.\n");
        else if (t == hunt.rooms[PIT1] || t == hunt.rooms[PIT2])
            CAVEGAME_Print("I FEEL A DRAFT.\n");
        else if (t == hunt.rooms[BATS1] || t == hunt.rooms[BATS2])
            CAVEGAME_Print("BATS NEARBY.\n");
    }
    std::snprintf(line, sizeof line, "You are in Room %d\n", here + 1);
    CAVEGAME_Print(line);
    std::snprintf(line, sizeof line, "Tunnels lead to Rooms %d, %d, %d.\n",
                  CAVEGAME_cave[here][0] + 1, CAVEGAME_cave[here][1] + 1,
                  CAVEGAME_cave[here][2] + 1);
    CAVEGAME_Print(line);
}

// Values 0 to 2 pick a tunnel and 3 leaves the Morlug where it is. From room 0, a draw of 1 takes
// it to room 4. The player is caught whether the Morlug walks in or stays put in the same room.
void wakes() {
    const int r = int(randnext() & 3);
    if (r < 3) hunt.rooms[MORLUG] = CAVEGAME_cave[hunt.rooms[MORLUG]][r];
    if (hunt.rooms[MORLUG] == hunt.rooms[PLAYER]) {
        CAVEGAME_Print("Chomp!  The Morlug got you!\n");
        hunt.state = -1;
    }
}

// A number read until it lies in low..high.
int number(const char *prompt, int low, int high) {
    for (;;) {
        CAVEGAME_Print(prompt);
        const int n = CAVEGAME_ReadNumber();
        if (n >= low && n <= high) return n;
    }
}

// Leaves hunt.state at 0 when the player survives, so the loop in play() goes on.
void move() {
    hunt.state = 0;
    int room;
    for (;;) {
        room = number("To Room #? ", 1, CAVEGAME_ROOMS) - 1;
        // The player's own room is accepted too, and the checks below then run on it again.
        if (room == hunt.rooms[PLAYER] || neighbour(hunt.rooms[PLAYER], room)) break;
        CAVEGAME_Print("Not possible - Move ");
    }
    // Each pass puts the player in a room and settles what is there. Only bats lead to another
    // pass, with a random room that may hold the Morlug, a pit or bats again.
    for (;;) {
        hunt.rooms[PLAYER] = room;
        if (room == hunt.rooms[MORLUG]) {
            CAVEGAME_Print("...OOPS!  You bumped into a Morlug!\n");
            // The Morlug is tested before pits and bats. If it moves off, the player stays in the
            // room and the turn ends here.
            wakes();
            return;
        }
        if (room == hunt.rooms[PIT1] || room == hunt.rooms[PIT2]) {
            CAVEGAME_Print("YYYYIIIIEEEE...  You fell in a pit!\n");
            hunt.state = -1;
            return;
        }
        if (room != hunt.rooms[BATS1] && room != hunt.rooms[BATS2]) return;
        CAVEGAME_Print("ZAP!  A super bat snatch!  Elsewhereville for you!\n");
        room = random20();
    }
}

// The arrow has moved: 1 when it ended the hunt.
bool arrowhits() {
    // Called after each step of the flight, never before the first, so the arrow does not hit the
    // player merely by starting in the player's room.
    if (hunt.arrow == hunt.rooms[MORLUG]) {
        CAVEGAME_Print("Aha!  You got the Morlug!\n");
        hunt.state = 1;
        return true;
    }
    if (hunt.arrow == hunt.rooms[PLAYER]) {
        CAVEGAME_Print("Ouch!  The arrow got you!\n");
        hunt.state = -1;
        return true;
    }
    return false;
}

// The whole path is read first, then flown. A miss wakes the Morlug, and after that the arrow is
// counted off.
void shoot() {
    static const char *const suffix[5] = {"st", "nd", "rd", "th", "th"};
    hunt.state = 0;
    const int n = number("Number of rooms (1-5)? ", 1, 5);
    for (int k = 0; k < n; k++) {
        char prompt[64];
        std::snprintf(prompt, sizeof prompt, "%d%s room # on arrow's path? ", k + 1, suffix[k]);
        for (;;) {
            // A number outside the cave is no room: the arrow bounces from it.
            hunt.path[k] = number(prompt, 0, 99) - 1;
            // Compares with the entry two back, so a path such as 5, 6, 5 is refused at its third
            // room. The first two entries have none to compare with.
            if (k < 2 || hunt.path[k] != hunt.path[k - 2]) break;
            CAVEGAME_Print("Arrows aren't that crooked; try another room.\n");
        }
    }
    hunt.arrow = hunt.rooms[PLAYER];
    for (int k = 0; k < n; k++) {
        // Each named room is tested against where the arrow really is. After a bounce the rest of
        // the path may no longer fit and can bounce as well, even into the player's room.
        if (neighbour(hunt.arrow, hunt.path[k])) {
            hunt.arrow = hunt.path[k];
        } else {
            CAVEGAME_Print("The arrow bounced.\n");
            hunt.arrow = CAVEGAME_cave[hunt.arrow][randnext() % 3];
        }
        if (arrowhits()) return;
    }
    CAVEGAME_Print("Missed.\n");
    wakes();
    // Losing the last arrow ends the hunt even when the Morlug did not catch the player.
    if (--hunt.arrows <= 0) hunt.state = -1;
}

// One hunt on the rooms as they stand: false when the player quit.
bool play() {
    static const char *const actions[3] = {"Quit\n", "Shoot\n", "Move\n"};
    // Resets arrows and state but not the rooms, which the caller must have set up or restored.
    hunt.arrows = 5;
    hunt.state = 0;
    CAVEGAME_Print("\nMORLUG HUNT - find the Morlug and shoot it before it finds you.\n");
    while (hunt.state == 0) {
        describe();
        CAVEGAME_Print("[Q]uit / [S]hoot / [M]ove? ");
        switch (ask("QSM", actions)) {
            case QUIT: return false;
            case SHOOT: shoot(); break;
            default: move(); break;
        }
    }
    CAVEGAME_Print(hunt.state < 0 ? "You lose!\n" : "The Morlug'll get you NEXT TIME!\n");
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The console.

void CAVEGAME_OpenConsole() {
    // Saved before anything is changed, for CAVEGAME_CloseConsole to put back.
    savedfont = textstate.font;
    savedfontsize = textstate.fontsize;
    savedforeground = textcolours.foreground;
    savedbackground = textcolours.background;
    consolefont = nullptr;
    if (card()) {
        // The card writes with the driver's font texture, made from the game's font.
        if (!DRV3D_FontTexture()) DRV3D_BuildFont();
    } else {
        consolefont = loadfilequiet("fontmorl.ffn", defaultheapflags);
        // If the file does not load, the console writes in the font already current.
        if (consolefont) setfont(consolefont);
        textcolour(argbtocolour(0xFFFFFFFFu), argbtocolour(0xFF000000u));
    }
    con.row = con.column = 0;
    // Has to follow the font change, since the line height depends on the current font. A screen
    // 480 high with lines of 16 shows 30. The limits keep the count within the lines array and at
    // least 1.
    con.count = screenheight > 0 ? screenheight / lineheight() : 1;
    if (con.count > CAVEGAME_LINES) con.count = CAVEGAME_LINES;
    if (con.count < 1) con.count = 1;
    con.cursor = 0;
    std::memset(con.lines, 0, sizeof con.lines);
}

void CAVEGAME_CloseConsole() {
    // Set on both paths, before the early return for the card.
    R3D_refreshScene = 1;
    if (card()) return; // the game's font and colours were never changed
    // The console's font is freed below: another one must be current first.
    if (!savedfont || !setfontin(savedfont, savedfontsize)) setfont(systemfont());
    textcolour(savedforeground, savedbackground);
    if (consolefont) releasememadr(consolefont);
    consolefont = nullptr;
}

void CAVEGAME_Print(const char *text) {
    // Gets the text whole, before unprintable characters are dropped and long lines are cut.
    if (CAVEGAME_echo) CAVEGAME_echo(text);
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
        if (*p == '\n') {
            con.column = 0;
            // On the last line the text scrolls: the lines move up by one, the top one is lost and
            // the freed one is cleared. The row stays put.
            if (con.row + 1 >= con.count) {
                std::memmove(con.lines[0], con.lines[1],
                             sizeof con.lines[0] * size_t(con.count - 1));
                std::memset(con.lines[con.count - 1], 0, sizeof con.lines[0]);
            } else {
                con.row++;
            }
            continue;
        }
        if (*p < 32 || *p > 127 || con.column >= CAVEGAME_COLUMNS) continue; // cut at column 96
        con.lines[con.row][con.column++] = char(*p);
        // Keeps the line ended after each character. Each line has 97 bytes, so the zero still
        // fits after column 96.
        con.lines[con.row][con.column] = 0;
    }
    // Each call redraws the whole console, so text shows at once.
    CAVEGAME_DrawConsole();
}

namespace {

// The console through the 3D driver: black page, the lines in the driver's text, the cursor
// as two filled boxes, then the driver's page flip.
void drawoncard() {
    // Must agree with the height used for con.count, or the last lines would leave the screen.
    const int line = lineheight();
    if (vortikdriver.window) vortikdriver.window(VORTIK_BACK);
    DRV3D_FillRect(0, 0, screenwidth, screenheight, 0xFF000000u);
    DRV3D_SetTextColour(0xFFFFFFFFu);
    for (int r = 0; r < con.count; r++)
        if (con.lines[r][0]) DRV3D_DrawText(0, r * line + CARDLINEGAP, con.lines[r]);
    if (con.cursor) {
        const int x = textnpixels(con.lines[con.row], CAVEGAME_COLUMNS);
        const int w = textnpixels("M", 1) > 0 ? textnpixels("M", 1) : 8;
        const int y = con.row * line;
        DRV3D_FillRect(x, y, w, line, 0xFF4E4E4Eu);
        // One pixel smaller on each side, which leaves the darker box as a frame.
        DRV3D_FillRect(x + 1, y + 1, w - 2, line - 2, 0xFFA6A6A6u);
    }
    if (vortikdriver.pageflip) vortikdriver.pageflip();
}

} // namespace

void CAVEGAME_DrawConsole() {
    if (card()) {
        drawoncard();
        return;
    }
    // Without a back window nothing is drawn, but the lines stay stored for the next call.
    if (!backwindow()) return;
    fillwindow(argbtocolour(0xFF000000u));
    const int line = lineheight();
    textcolour(argbtocolour(0xFFFFFFFFu), argbtocolour(0xFF000000u));
    for (int r = 0; r < con.count; r++)
        if (con.lines[r][0]) fortextat(con.lines[r], 0, r * line);
    if (con.cursor) {
        const int x = textnpixels(con.lines[con.row], CAVEGAME_COLUMNS);
        const int w = textnpixels("M", 1) > 0 ? textnpixels("M", 1) : 8;
        const int y = con.row * line;
        fillrect(x, y, w, line, argbtocolour(0xFF4E4E4Eu));
        fillrect(x + 1, y + 1, w - 2, line - 2, argbtocolour(0xFFA6A6A6u));
    }
    pageflip();
}

// The block cursor shows only during the wait; the second draw takes it off the screen.
int CAVEGAME_WaitKey() {
    con.cursor = 1;
    CAVEGAME_DrawConsole();
    const int k = inkey();
    con.cursor = 0;
    CAVEGAME_DrawConsole();
    return k;
}

// Returns 0 for Enter with no digits, one digit as it is, and 1 then 7 as 17. Range checks are
// left to number(), which asks again.
int CAVEGAME_ReadNumber() {
    int digits[2], count = 0;
    con.cursor = 1;
    for (;;) {
        CAVEGAME_DrawConsole();
        const int k = inkey() & 0xFF;
        if (k >= '0' && k <= '9') {
            // A third digit is ignored until Backspace or Enter.
            if (count == 2) continue;
            digits[count++] = k - '0';
            const char echo[2] = {char(k), 0};
            CAVEGAME_Print(echo);
        } else if (k == 8) {
            // Both digits are forgotten and taken off the line.
            for (; count > 0; count--)
                if (con.column > 0) con.lines[con.row][--con.column] = 0;
        } else if (k == 13) {
            con.cursor = 0;
            CAVEGAME_Print("\n");
            return count == 0 ? 0 : count == 1 ? digits[0] : digits[0] * 10 + digits[1];
        }
    }
}

// ---------------------------------------------------------------------------------------
// The game.

void CAVEGAME_Play() {
    CAVEGAME_plays++;
    // The call is counted even when the screen is too small and no game starts.
    if (screenwidth < 640 || screenheight < 480) return; // the console needs the room
    CAVEGAME_OpenConsole();
    // Empties the waiting keys, so that one pressed earlier does not answer the first question.
    while (getkey()) {
    }
    CAVEGAME_Print("Instructions (Y/N)? ");
    static const char *const yesno[2] = {"Yes\n\n", "No\n"};
    if (ask("YN", yesno) == 0)
        for (const char *line : instructions) CAVEGAME_Print(line);
    setup();
    for (;;) {
        if (!play()) break;
        // Puts the rooms back as setup() drew them; answering N then replaces them with a new
        // draw.
        std::memcpy(hunt.rooms, hunt.saved, sizeof hunt.rooms);
        CAVEGAME_Print("\nSame setup (Y/N/Q)? ");
        const int k = key();
        if (k == 'N') {
            CAVEGAME_Print("No\n");
            setup();
        } else if (k == 'Y') {
            CAVEGAME_Print("Yes\n");
        } else {
            // Any key other than Y or N ends the game, not just Q.
            break;
        }
    }
    CAVEGAME_CloseConsole();
}
