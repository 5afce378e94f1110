// qvgame's managed games: the user's team managed in manager mode, as the controller screen
// sets it up, and a test manager that makes the calls before each pitch as a person would,
// through the overlay's widgets only.
#pragma once

#include <cstdint>
#include <string>

// Every controller slot on no side and the computer's, slot 0 on `side` (0 home, 1
// visitors), the second options preset, and manager mode on.
void QVGAME_ManageSide(int side);

// The test manager: seeded by `seed`, its own generator. Before each frame in which the
// menu is open it reads the page shown, the scoreboard, the rows of the roster grids and the
// buttons a person could click (shown, enabled and on the screen), clicks a few calls, now
// and then makes a move by clicking grid rows (a pinch hitter, also for the pitcher; a
// reliever warmed up and brought in; the next half-inning's pitcher; two fielders swapped),
// on the defence page now and then clicks a custom alignment on and drags a fielder's marker
// (START then waits for the next frame, after the overlay has dropped it), and then START.
// It presses nothing else and never reads the game block.
// With `second`, in a link game the bot makes its calls only once the other machine's
// manager is ready: its calls then follow all of the other's on both machines.
void QVGAME_BotStart(uint32_t seed, bool second = false);
bool QVGAME_BotFrame(int ticks, std::string *error);
struct QVGAME_BotCounts {
    int menus = 0;   // menus it found open
    int clicks = 0;  // calls clicked
    int panels = 0;  // panels it slid into view
    int starts = 0;  // START pressed
    int customAlignments = 0; // custom alignments clicked on
    int drags = 0;            // fielders' markers dragged
    // Moves made by clicking grid rows.
    int pinchHitters = 0, pinchForPitcher = 0, pinchRefused = 0, warmups = 0, relievers = 0,
        nextPitchers = 0, swaps = 0;
};
QVGAME_BotCounts QVGAME_BotStop();
