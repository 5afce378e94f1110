/*
 * Writes rows of 32-bit pixels to a PNG as 24-bit RGB and decodes a PNG back into 32-bit words,
 * both through libpng's simplified png_image interface. The top byte of a pixel is dropped on
 * writing and cleared after a successful read. Both directions return 1 on success and 0 on
 * failure.
 */
#include "platpng.h"

#include <png.h>

#include <cstring>

int plat_writepng(const char *path, const uint32_t *pixels, int width, int height, int pitchbytes) {
    if (!path || !pixels || width < 1 || height < 1 || pitchbytes < width * 4) return 0;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; y++) {
        // The pitch counts bytes, so the row start is found on a byte pointer; padding after width
        // * 4 bytes is skipped.
        const auto *row = reinterpret_cast<const uint32_t *>(
            reinterpret_cast<const uint8_t *>(pixels) + static_cast<ptrdiff_t>(y) * pitchbytes);
        uint8_t *out = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
        for (int x = 0; x < width; x++) {
            // 0x00123456 is stored as the bytes 12, 34, 56.
            out[x * 3] = static_cast<uint8_t>(row[x] >> 16);
            out[x * 3 + 1] = static_cast<uint8_t>(row[x] >> 8);
            out[x * 3 + 2] = static_cast<uint8_t>(row[x]);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    const int ok = png_image_write_to_file(&image, path, 0, rgb.data(), width * 3, nullptr);
    png_image_free(&image);
    return ok ? 1 : 0;
}

int plat_readpng(const char *path, std::vector<uint32_t> &pixels, int *width, int *height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!path || !png_image_begin_read_from_file(&image, path)) return 0;
    image.format = PNG_FORMAT_BGRA; // little-endian 0xAARRGGBB words
    // Checked before allocating: the largest accepted image, 16384 by 16384, already needs 1 GiB.
    if (image.width < 1 || image.height < 1 || image.width > 16384 || image.height > 16384) {
        png_image_free(&image);
        return 0;
    }
    pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    if (!png_image_finish_read(&image, nullptr, pixels.data(),
                               static_cast<png_int_32>(image.width * 4), nullptr)) {
        png_image_free(&image);
        return 0;
    }
    for (uint32_t &p : pixels) p &= 0x00FFFFFF;
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return 1;
}
