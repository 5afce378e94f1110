// The texture list writer (".3tx"): a 16-bit count N, N 16-bit kinds, then N shape names of
// four characters from the park's art bank. Checked by building the list back through the
// game's loader over the bank it names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TEXWRITE_Entry {
    int16_t kind = 1; // 0 none, 1 opaque, 2 transparent
    std::string name; // up to four characters, padded with spaces
};

// The file image; false with the reason in error when there are more than 32767 entries,
// a kind is not 0, 1 or 2, or a name is empty or longer than four characters.
bool TEXWRITE_Layout(const std::vector<TEXWRITE_Entry> &entries, std::string &image,
                     std::string &error);
// Builds the list from the image over the bank through the game's loader (software
// renderer: no driver textures) and compares its kinds and shapes with the entries; false
// with the reason in error, also when a name is not in the bank.
bool TEXWRITE_Check(const std::string &image, const std::string &bank,
                    const std::vector<TEXWRITE_Entry> &entries, std::string &error);
