// Reading the TGA pictures the game's screen grab writes, for the tools and the tests that
// compare them with frames: colour-mapped 8-bit pictures with a 24-bit map, and true
// colour at 16 (5:5:5), 24 and 32 bits, uncompressed, first row at the top or bottom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Decodes a picture held in memory into 0x00RRGGBB pixels, rows packed from the top. 1 on
// success; 0 with a reason in error for anything else (short, another kind, bad sizes).
int plat_decodetga(const uint8_t *bytes, size_t size, std::vector<uint32_t> &pixels, int *width,
                   int *height, std::string *error = nullptr);
// The same from a file.
int plat_readtga(const char *path, std::vector<uint32_t> &pixels, int *width, int *height,
                 std::string *error = nullptr);
