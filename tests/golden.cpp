/*
 * Compares a picture from a test with a stored PNG, or writes that PNG when updating is asked for.
 * matchesgolden reads the golden, packs the caller's rows into a Picture, then counts the pixels
 * whose worst channel is beyond the tolerance. Only a failure reaches the output folder, where the
 * pictures are left for someone to look at. The environment is read on each call, so nothing is
 * kept between comparisons.
 */
#include "golden.h"

#include "platpng.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qvtest {

namespace {

// Takes the largest difference over the three low bytes, not their sum: 0x00102030 against
// 0x00122130 gives 2.
int channeldiff(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d =
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        worst = std::max(worst, d);
    }
    return worst;
}

// Shifting the whole word spills each channel's low two bits into the channel below; the mask
// clears them. 0x00FF8040 becomes 0x003F2010, a quarter of each channel.
uint32_t dimmed(uint32_t p) { return (p >> 2) & 0x003F3F3F; }

bool updating() {
    const char *u = std::getenv("QV_UPDATE_GOLDEN");
    return u && std::strcmp(u, "1") == 0;
}

} // namespace

bool writepng(const std::filesystem::path &file, const uint32_t *pixels, int width, int height,
              int pitchbytes) {
    return plat_writepng(file.c_str(), pixels, width, height, pitchbytes) != 0;
}

bool readpng(const std::filesystem::path &file, Picture &picture) {
    return plat_readpng(file.c_str(), picture.pixels, &picture.width, &picture.height) != 0;
}

std::filesystem::path goldendir() {
    const char *data = std::getenv("QV_TEST_DATA");
    return std::filesystem::path(data ? data : ".") / "golden";
}

// QV_GOLDEN_OUT wins; otherwise the folder sits beside QV_BIN, so a QV_BIN of build/bin gives
// build/golden-out. Without either it goes under the system's temporary folder.
std::filesystem::path goldenoutdir() {
    if (const char *out = std::getenv("QV_GOLDEN_OUT")) return out;
    const char *bin = std::getenv("QV_BIN");
    const std::filesystem::path build =
        bin ? std::filesystem::path(bin).parent_path() : std::filesystem::temp_directory_path();
    return build / "golden-out";
}

::testing::AssertionResult matchesgolden(const std::string &name, const uint32_t *pixels, int width,
                                         int height, int pitchbytes, int tolerance, int strays) {
    const std::filesystem::path golden = goldendir() / (name + ".png");
    Picture want;
    const bool have = readpng(golden, want);
    // Updating returns before any comparison, so tolerance and strays play no part in it.
    if (updating()) {
        std::filesystem::create_directories(golden.parent_path());
        if (!writepng(golden, pixels, width, height, pitchbytes))
            return ::testing::AssertionFailure() << "cannot write " << golden;
        return ::testing::AssertionSuccess();
    }

    Picture actual;
    actual.width = width;
    actual.height = height;
    actual.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // pitchbytes counts bytes, not pixels, hence the byte pointer. With width 3 and pitch 16, row
    // 1 is read from byte 16 and stored at pixel 3, dropping the padding.
    for (int y = 0; y < height; y++)
        std::memcpy(&actual.pixels[static_cast<size_t>(y) * static_cast<size_t>(width)],
                    reinterpret_cast<const uint8_t *>(pixels) +
                        static_cast<ptrdiff_t>(y) * pitchbytes,
                    static_cast<size_t>(width) * 4);

    std::string problem;
    int bad = 0, worst = 0;
    std::vector<uint32_t> diff;
    if (!have) {
        problem =
            "no golden image " + golden.string() + " (run with QV_UPDATE_GOLDEN=1 to make it)";
    } else if (want.width != width || want.height != height) {
        problem = "size " + std::to_string(width) + "x" + std::to_string(height) + ", golden " +
                  std::to_string(want.width) + "x" + std::to_string(want.height);
    } else {
        diff.resize(actual.pixels.size());
        for (size_t i = 0; i < actual.pixels.size(); i++) {
            const int d = channeldiff(actual.pixels[i], want.pixels[i]);
            worst = std::max(worst, d);
            // The tolerance is inclusive: at 2, a difference of 2 passes and 3 counts as bad.
            if (d > tolerance) bad++;
            diff[i] = d > tolerance ? 0x00FF0000u : dimmed(want.pixels[i]);
        }
        if (bad <= strays) return ::testing::AssertionSuccess();
        problem = std::to_string(bad) + " pixels beyond the tolerance " +
                  std::to_string(tolerance) + " (worst channel difference " +
                  std::to_string(worst) + ")";
    }

    const std::filesystem::path out = goldenoutdir();
    std::error_code ec;
    // The error_code form does not throw, so a folder that cannot be made still ends in the
    // failure message below.
    std::filesystem::create_directories(out, ec);
    writepng(out / (name + ".actual.png"), actual.pixels.data(), width, height, width * 4);
    // diff stays empty when the golden is missing or has another size, as there is nothing to
    // compare pixel by pixel.
    if (!diff.empty()) writepng(out / (name + ".diff.png"), diff.data(), width, height, width * 4);
    return ::testing::AssertionFailure()
           << name << ": " << problem << "; wrote the actual picture to " << out;
}

} // namespace qvtest
