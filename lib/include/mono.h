// The debug console: an 80 x 25 text screen of cells for library diagnostics.
//
// The cells live in ordinary memory (two bytes a cell: the character, then its
// attribute), 160 bytes a row, 4000 in all. Text is written at a cursor that starts at
// row 12; below the top row of the scrolling window the screen scrolls up a row when the
// cursor runs off the end. monoshow prints the screen to standard error. Writers are
// serialised by the console's own lock.
#pragma once

#include <cstdint>

constexpr int MONO_COLUMNS = 80;
constexpr int MONO_ROWS = 25;
constexpr int MONO_ROWBYTES = 2 * MONO_COLUMNS;
constexpr int MONO_BYTES = MONO_ROWS * MONO_ROWBYTES;
constexpr int MONO_LEVEL = 2;           // output happens at level 2 or more; nothing changes it
constexpr uint32_t MONO_BASE = 0xB0000; // the base address of page 0
constexpr uint32_t MONO_PAGESTEP = 0x8000;

// Formats into 256 bytes and writes the text at the cursor.
void monoprintf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// As monoprintf, after moving the cursor to (column, row) when both lie on the screen.
void monoprintfat(int column, int row, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
// Writes the text: characters from 0x20 up are stored with the attribute; 8 backspace,
// 9 tab, 10 newline, 11 top of the window, 12 clear; the character after a 0x0E becomes
// the attribute; other control characters are ignored.
void monoputs(const char *text);
// Clears every cell to 0.
void monoclear();
void setmonotop(int row);        // top row of the scrolling window, 0..24
void setmonoattr(int attribute); // attribute of the characters written after it
void setmonotab(int width);      // tab width, 1 or more
void setmonopage(int page);      // base address = MONO_BASE + page x MONO_PAGESTEP

// The cells (MONO_BYTES), the cursor's byte offset into them and the base address.
const uint8_t *monocells();
int monocursor();
uint32_t monobase();
// Prints the 25 rows to standard error, trailing blanks cut.
void monoshow();
