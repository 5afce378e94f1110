// The shape-bank writer: pictures read from PNG files or drawn by code, stored as 8-bit
// shapes with a colour table, 16-bit or 32-bit shapes, written as a bank (.fsh) or as a
// bank packed whole with the window-copy packer (.qfs), and read back through the
// library's bank readers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct QVDATA_Picture {
    std::string name;    // up to four characters: the directory name
    uint8_t type = 0x7D; // 0x7B (8-bit with colour table), 0x78 (16-bit) or 0x7D (32-bit)
    int width = 0, height = 0;
    std::vector<uint32_t> argb; // 16- and 32-bit pictures: width x height 0xAARRGGBB pixels
    std::vector<uint8_t> index; // 8-bit pictures: width x height palette indices (255 transparent)
    std::vector<uint32_t> palette; // 8-bit pictures: 1..256 colours 0xAARRGGBB
    int x = 0, y = 0; // the picture's own position, -2048..2047 each (the header's position word)
};

// Reads a PNG file as a picture of the type: an 8-bit picture from a palette PNG (its
// indices and palette kept, transparency from its tRNS entries), a 16- or 32-bit picture
// from any PNG. The name is left as it is.
bool QVDATA_ReadPng(const std::filesystem::path &file, uint8_t type, QVDATA_Picture &picture);

// The bank's bytes: header ("SHPI", length, count, "QVSB"), directory, then each shape on
// a 16-byte boundary; an 8-bit shape's colour table (0x24, or 0x2A when any colour is not
// opaque) chained behind its pixels. Centres are 0; the default position is the picture's own x and y. The 16-bit
// pixels are the library's 32 -> 16 rule that keeps transparency.
bool QVDATA_MakeShapeBank(const std::vector<QVDATA_Picture> &pictures, std::string &bank,
                          std::string &why);

// Loads a written bank back through loadpack and checks the count, each shape by index and
// by name, its header and pixels, and an 8-bit shape's colours through getclutptr.
bool QVDATA_CheckShapeBank(const std::filesystem::path &file,
                           const std::vector<QVDATA_Picture> &pictures);

// Writes the bank (packed whole when the file name ends in .qfs) and checks it.
bool QVDATA_WriteShapeBank(const std::filesystem::path &file,
                           const std::vector<QVDATA_Picture> &pictures);
