// The front end's built-in table of texts by number: statistic labels, position
// abbreviations and a few messages. Entries no screen uses are empty texts.
#pragma once

#include <array>

constexpr int FE_TEXTTABLESIZE = 722;
extern const std::array<const char *, FE_TEXTTABLESIZE> FE_textTable;
// The entry's text; "" for a number outside the table.
const char *FE_Text(int index);
