// The debug console's cell screen.
#include "mono.h"

#include "mutex.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The limit includes the terminating zero, so formatted output is cut after 255 characters.
constexpr int MONO_TEXTSIZE = 256; // bytes a formatted text may take
constexpr uint8_t MONO_SHIFTOUT = 0x0E;

// Each cell is two bytes, character then attribute, and cursor is a byte offset into cells, so it
// stays even. Except for base, which is atomic, the fields are changed under the lock.
struct MONOSTATE {
    uint8_t cells[MONO_BYTES] = {};
    int cursor = 12 * MONO_ROWBYTES;
    int top = 0;
    uint8_t attribute = 0x07;
    int tab = 8;
    std::atomic<uint32_t> base{MONO_BASE};
};
MONOSTATE mono;

// The mutex is created on first use, so output works even from another file's static initialisers.
MUTEX *monolock() {
    static MUTEX *const lock = allocmutex();
    return lock;
}

class Held {
  public:
    Held() { lockmutex(monolock()); }
    ~Held() { unlockmutex(monolock()); }
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
};

// Rows top+1..24 move up a row, the last row is cleared and the cursor goes to its start.
void scroll() {
    const int from = (mono.top + 1) * MONO_ROWBYTES;
    const int last = (MONO_ROWS - 1) * MONO_ROWBYTES;
    // With top on the last row there is nothing to move, and only the clear below runs.
    if (from <= last)
        std::memmove(mono.cells + from - MONO_ROWBYTES, mono.cells + from,
                     static_cast<size_t>(last - from + MONO_ROWBYTES));
    std::memset(mono.cells + last, 0, MONO_ROWBYTES);
    mono.cursor = last;
}

void putcell(uint8_t c) {
    if (c >= 0x20) {
        // Writing the last cell leaves the cursor at MONO_BYTES. The scroll waits for the next
        // character, so a full last row stays in place until then.
        if (mono.cursor >= MONO_BYTES) scroll();
        mono.cells[mono.cursor] = c;
        mono.cells[mono.cursor + 1] = mono.attribute;
        mono.cursor += 2;
        return;
    }
    switch (c) {
        case 8:
            // Backspace moves without erasing, and from column 0 it goes to the end of the
            // previous row.
            if (mono.cursor > 0) mono.cursor -= 2;
            break;
        case 9:
            if (mono.tab > 1) {
                const int row = mono.cursor / MONO_ROWBYTES;
                const int column = mono.cursor % MONO_ROWBYTES / 2;
                // Goes to the next stop even when already on one: with tab 8, column 10 gives 16
                // and column 16 gives 24. A stop beyond the row leaves the cursor alone.
                const int next = (column / mono.tab + 1) * mono.tab;
                if (next < MONO_COLUMNS) mono.cursor = row * MONO_ROWBYTES + 2 * next;
            }
            break;
        case 10:
            mono.cursor = (mono.cursor / MONO_ROWBYTES + 1) * MONO_ROWBYTES;
            if (mono.cursor >= MONO_BYTES) scroll();
            break;
        case 11: mono.cursor = mono.top * MONO_ROWBYTES; break;
        case 12:
            std::memset(mono.cells, 0, sizeof mono.cells);
            mono.cursor = mono.top * MONO_ROWBYTES;
            break;
        default: break;
    }
}

void vprintat(int column, int row, const char *fmt, va_list ap) {
    if (MONO_LEVEL < 2) return;
    char text[MONO_TEXTSIZE];
    std::vsnprintf(text, sizeof text, fmt, ap);
    // Held across both the cursor move and the text, so another thread cannot write in between.
    // monoputs locks again, which relies on the mutex letting its owner re-enter.
    Held held;
    if (column >= 0 && column < MONO_COLUMNS && row >= 0 && row < MONO_ROWS)
        mono.cursor = row * MONO_ROWBYTES + 2 * column;
    monoputs(text);
}

} // namespace

void monoputs(const char *text) {
    if (!text) return;
    Held held;
    // Local to the call, so a shift byte and its attribute must come in the same text. The
    // attribute itself persists into later calls.
    bool shifted = false;
    for (const char *p = text; *p; p++) {
        const auto c = static_cast<uint8_t>(*p);
        if (shifted) {
            mono.attribute = c;
            shifted = false;
        } else if (c == MONO_SHIFTOUT) {
            shifted = true;
        } else {
            putcell(c);
        }
    }
}

void monoprintf(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    // Row and column -1 fail the range check, so text continues at the cursor.
    vprintat(-1, -1, fmt, ap);
    va_end(ap);
}

void monoprintfat(int column, int row, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vprintat(column, row, fmt, ap);
    va_end(ap);
}

void monoclear() {
    if (MONO_LEVEL < 2) return;
    Held held;
    // Unlike a form feed (12), this leaves the cursor where it is.
    std::memset(mono.cells, 0, sizeof mono.cells);
}

void setmonotop(int row) {
    Held held;
    if (row >= 0 && row < MONO_ROWS) mono.top = row;
}

void setmonoattr(int attribute) {
    Held held;
    mono.attribute = static_cast<uint8_t>(attribute);
}

void setmonotab(int width) {
    Held held;
    if (width >= 1) mono.tab = width;
}

void setmonopage(int page) {
    mono.base.store(MONO_BASE + static_cast<uint32_t>(page) * MONO_PAGESTEP);
}

// Returns the live array, not a copy, so later output shows through the pointer.
const uint8_t *monocells() { return mono.cells; }

int monocursor() {
    Held held;
    return mono.cursor;
}

uint32_t monobase() { return mono.base.load(); }

void monoshow() {
    Held held;
    for (int row = 0; row < MONO_ROWS; row++) {
        char line[MONO_COLUMNS + 2];
        int length = 0;
        for (int column = 0; column < MONO_COLUMNS; column++) {
            const uint8_t c = mono.cells[row * MONO_ROWBYTES + 2 * column];
            line[column] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : c == 0 ? ' ' : '.';
            // Tracks the end of the last non-blank column, which trims trailing spaces.
            if (line[column] != ' ') length = column + 1;
        }
        line[length] = '\n';
        line[length + 1] = 0;
        std::fputs(line, stderr);
    }
    std::fflush(stderr);
}
