// Row space: one pool of 32-bit entries that holds the row and column tables of every
// window. The pool is cut into consecutive blocks of a capacity word, a user count (0 =
// free) and that many entries; windows of the same geometry share one table.
#pragma once

#include <cstdint>

constexpr int ROWSPACE_MINIMUM = 204;   // entries the pool needs at least
constexpr int ROWSPACE_DEFAULT = 14336; // entries initrow makes

// Entries initrow makes; set it before initrow to change it.
extern int rowspacesize;

// Makes the pool in the heap ("rowtbl"); 1 when it exists afterwards.
int initrow();
// Uses count entries of caller memory as the pool.
int initrowadr(int32_t *memory, int count);
// Frees the pool's heap block (caller memory is only forgotten).
void closerow();
int rowspaceready();

// A table whose entry i is (base + i x step) >> shift, count entries; null when no block
// fits. A block in use is shared when its entries are the same ones.
int32_t *getrowtable(int32_t base, int32_t step, int shift, int count);
// Gives a table back to the pool; a block whose last user leaves is merged with free
// neighbours.
void removewindow(int32_t *table);

// The pool as it stands, for checks: entries, and the pool itself.
int rowspaceentries();
const int32_t *rowspacebase();
