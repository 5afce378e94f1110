// The language setting and the string table of the program's own messages.
#pragma once

#include <cstdint>

constexpr int LANG_ENGLISH = 0;
constexpr int LANG_SPANISH = 1;
// Bytes reserved beyond the larger of the two string files.
constexpr int32_t LANG_BLOCKSLACK = 300;

// The language number 0 or 1 stored in "zlang.dat", made current; 0 when the file is
// missing, short or holds another number.
int LANG_ReadSetting();
// Writes the language to "zlang.dat" through a temporary file; 1 when the 4 bytes were
// written, else 0 (the old file then stays as it was).
int LANG_SaveSetting(int language);
// Makes language 0 or 1 current and loads its string file into the "lang" block, which is
// reserved once for the larger file; other values are ignored. A damaged table leaves every
// string empty and is reported.
void LANG_Load(int language);
int LANG_GetLanguage();
// String n of the current table; an empty string when n is outside the table.
const char *LANG_GetString(int n);
// A start-up box's string: the table's, or the English text built in when the table has
// none (no table could be read).
const char *LANG_GetStartupString(int n);
// Frees the table block; the next LANG_Load reserves a new one.
void LANG_Free();
// The number of strings of the table loaded (0 when none or refused).
int LANG_StringCount();
// The table block, for tests: null when none is reserved.
const void *LANG_Block();

// Checks a string table of size bytes: every offset inside it, none going backwards, the
// last string terminated. The number of strings, or -1 when the table is refused.
int LANG_CheckTable(const uint8_t *table, int32_t size);
// The language a zlang.dat of size bytes names: its one little-endian word when the file is
// exactly 4 bytes and the word is LANG_ENGLISH or LANG_SPANISH, else LANG_ENGLISH.
int LANG_DecodeSetting(const uint8_t *bytes, int32_t size);

// Clears the lines of the cave game's console.
void FE_ClearConsoleLines();
