// PNG files of 32-bit pictures (0x00RRGGBB pixels, alpha ignored), through libpng.
#pragma once

#include <cstdint>
#include <vector>

// Writes width x height pixels, rows pitchbytes apart, as an 8-bit RGB PNG. 1 on success.
int plat_writepng(const char *path, const uint32_t *pixels, int width, int height, int pitchbytes);
// Reads a PNG of any colour type into 0x00RRGGBB pixels, rows packed. 1 on success.
int plat_readpng(const char *path, std::vector<uint32_t> &pixels, int *width, int *height);
