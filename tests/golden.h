// Golden images: a picture a test made, compared with tests/golden/<name>.png.
//
// Pixels are 32-bit 0x00RRGGBB (the top byte is ignored). A picture matches when it has
// the golden's size and every channel of every pixel is within the tolerance, apart from
// at most `strays` pixels. A mismatch writes <name>.actual.png and <name>.diff.png (pixels
// beyond the tolerance in red over a dimmed golden) into the output folder: env
// QV_GOLDEN_OUT, else golden-out/ in the build folder. With QV_UPDATE_GOLDEN=1 a missing
// or different golden is (re)written instead and the comparison passes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qvtest {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // rows packed
};

// Writes pixels (rows pitchbytes apart) as a PNG; true on success.
bool writepng(const std::filesystem::path &file, const uint32_t *pixels, int width, int height,
              int pitchbytes);
bool readpng(const std::filesystem::path &file, Picture &picture);

std::filesystem::path goldendir();
std::filesystem::path goldenoutdir();

::testing::AssertionResult matchesgolden(const std::string &name, const uint32_t *pixels, int width,
                                         int height, int pitchbytes, int tolerance = 2,
                                         int strays = 0);

} // namespace qvtest
