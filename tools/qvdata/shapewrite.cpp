// The shape-bank writer.
#include "shapewrite.h"

#include "convshp.h"
#include "mem.h"
#include "pack.h"
#include "qvdata.h"
#include "shape.h"
#include "shapedepth.h"
#include "unpack.h"

#include <png.h>

#include <cstring>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Must stay a power of two, because the padding in QVDATA_MakeShapeBank rounds with a mask built
// from it.
constexpr size_t SHAPEALIGN = 16;

// Overwrites four bytes already in the string, in the machine's byte order. It does not grow the
// string, so the caller sizes it first.
void put32(std::string &b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// One colour with alpha below 0xFF is enough to make this false; an empty palette counts as
// opaque.
bool opaquepalette(const QVDATA_Picture &p) {
    for (uint32_t c : p.palette)
        if ((c >> 24) != 0xFF) return false;
    return true;
}

// The writer, clutbytes and the checker all take the table type from here, so the type in the
// header and the size of an entry (3 or 4 bytes) cannot disagree.
uint8_t cluttype(const QVDATA_Picture &p) { return opaquepalette(p) ? CLUT_RGB24 : CLUT_ARGB; }

// The picture's rows as the shape stores them.
std::string pixelbytes(const QVDATA_Picture &p) {
    // Widened before the multiplication, since two 16-bit sides can give a product beyond the
    // range of int.
    const size_t n = size_t(p.width) * size_t(p.height);
    std::string b;
    if (p.type == SHAPE_8BIT) {
        b.assign(p.index.begin(), p.index.end());
    } else if (p.type == SHAPE_16BIT) {
        b.resize(2 * n);
        for (size_t i = 0; i < n; i++) {
            // This loses colour precision, which is why the checker compares a read-back shape
            // with these bytes and not with the picture's argb.
            const uint16_t v = argbto16keep(p.argb[i]);
            std::memcpy(b.data() + 2 * i, &v, 2);
        }
    } else {
        b.resize(4 * n);
        std::memcpy(b.data(), p.argb.data(), 4 * n);
    }
    return b;
}

// An opaque palette drops its alpha and stores red, green, blue: 0xFF102030 becomes the bytes 10
// 20 30. Otherwise each colour is copied as a whole 32-bit word in memory order.
std::string clutbytes(const QVDATA_Picture &p) {
    std::string b;
    const bool rgb = cluttype(p) == CLUT_RGB24;
    for (uint32_t c : p.palette) {
        if (rgb) {
            b += char(c >> 16);
            b += char(c >> 8);
            b += char(c);
        } else {
            b.append(reinterpret_cast<const char *>(&c), 4);
        }
    }
    return b;
}

// Pixel shapes and colour tables share this header. next is the distance in bytes from this header
// to the chained one, 0 for none, and fields not set here stay zero through h{}.
std::string header(uint8_t type, int width, int height, int xcentre = 0, int32_t next = 0,
                   uint32_t position = 0) {
    SHAPEHEADER h{};
    h.position = position;
    h.type = type;
    setshapenext(&h, next);
    h.width = uint16_t(width);
    h.height = uint16_t(height);
    h.xcentre = int16_t(xcentre);
    return std::string(reinterpret_cast<const char *>(&h), sizeof h);
}

// Gives nullptr for a picture that can be stored, else the tail of a message the caller completes.
// It has to run before pixelbytes, which copies width x height pixels without looking at the
// vector's size.
const char *badpicture(const QVDATA_Picture &p) {
    if (p.name.empty() || p.name.size() > 4) return "a name has one to four characters";
    // The header keeps both sides in 16-bit fields, so a larger value would be cut off by the
    // casts in header().
    if (p.width < 1 || p.width > 0xFFFF || p.height < 1 || p.height > 0xFFFF)
        return "its size does not fit a shape";
    if (p.x < -2048 || p.x > 2047 || p.y < -2048 || p.y > 2047)
        return "its position does not fit 12 bits each way";
    const size_t n = size_t(p.width) * size_t(p.height);
    if (p.type == SHAPE_8BIT) {
        if (p.index.size() != n) return "it needs one index a pixel";
        if (p.palette.empty() || p.palette.size() > 256) return "it needs 1 to 256 colours";
    } else if (p.type == SHAPE_16BIT || p.type == SHAPE_32BIT) {
        if (p.argb.size() != n) return "it needs one colour a pixel";
    } else {
        return "the writer stores types 0x7B, 0x78 and 0x7D";
    }
    return nullptr;
}

// Ties libpng's read state to the scope, so each early return in QVDATA_ReadPng frees it. Freeing
// an image whose read has already finished does nothing more.
struct PngImage {
    png_image image{};
    ~PngImage() { png_image_free(&image); }
};

} // namespace

// Reads in two stages: the begin call fills in the size and the file's own format, then the format
// is replaced by the wanted one and the finish call converts the pixels to it. The picture is left
// untouched until the type and size are accepted.
bool QVDATA_ReadPng(const fs::path &file, uint8_t type, QVDATA_Picture &picture) {
    PngImage png;
    png.image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png.image, file.c_str()))
        return QVDATA_Fail(file, "is not a PNG file libpng reads (%s)", png.image.message);
    // Has to be taken now, while format still describes the file; the branches below overwrite it
    // with the output format.
    const bool mapped = (png.image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    if (type == SHAPE_8BIT && !mapped)
        return QVDATA_Fail(file, "an 8-bit picture comes from a palette PNG");
    if (type != SHAPE_8BIT && type != SHAPE_16BIT && type != SHAPE_32BIT)
        return QVDATA_Fail(file, "pictures are stored as types 0x7B, 0x78 or 0x7D, not 0x%02x",
                           type);
    if (png.image.width > 0xFFFF || png.image.height > 0xFFFF)
        return QVDATA_Fail(file, "%ux%u pixels do not fit a shape", png.image.width,
                           png.image.height);
    picture.type = type;
    picture.width = int(png.image.width);
    picture.height = int(png.image.height);
    picture.argb.clear();
    picture.index.clear();
    picture.palette.clear();
    const size_t n = size_t(picture.width) * size_t(picture.height);
    if (type == SHAPE_8BIT) {
        png.image.format = PNG_FORMAT_RGBA_COLORMAP;
        std::vector<uint8_t> colours(PNG_IMAGE_MAXIMUM_COLORMAP_COMPONENTS(png.image.format) * 256);
        picture.index.resize(n);
        // A row stride of 0 tells libpng the rows are packed without gaps, one byte an index,
        // which matches the n bytes reserved.
        if (!png_image_finish_read(&png.image, nullptr, picture.index.data(), 0, colours.data()))
            return QVDATA_Fail(file, "cannot be read (%s)", png.image.message);
        // The map comes back as bytes in R, G, B, A order and is repacked with alpha on top: 10 20
        // 30 FF becomes 0xFF102030.
        for (uint32_t i = 0; i < png.image.colormap_entries && i < 256; i++) {
            const uint8_t *c = &colours[4 * i];
            picture.palette.push_back(uint32_t(c[3]) << 24 | uint32_t(c[0]) << 16 |
                                      uint32_t(c[1]) << 8 | c[2]);
        }
    } else {
        png.image.format = PNG_FORMAT_BGRA; // 0xAARRGGBB in memory order
        picture.argb.resize(n);
        if (!png_image_finish_read(&png.image, nullptr, picture.argb.data(), 0, nullptr))
            return QVDATA_Fail(file, "cannot be read (%s)", png.image.message);
    }
    return true;
}

// Appends the shapes one after another and fills in the directory as each offset becomes known.
// When it returns false, bank holds a partly built image and why holds the reason, so bank is only
// for use after true.
bool QVDATA_MakeShapeBank(const std::vector<QVDATA_Picture> &pictures, std::string &bank,
                          std::string &why) {
    // Header and directory are reserved at full size first, so the shapes behind them do not move
    // when the entries are filled in.
    bank.assign(sizeof(SHAPEBANKHEADER) + sizeof(SHAPEBANKENTRY) * pictures.size(), '\0');
    std::memcpy(bank.data(), "SHPI", 4);
    std::memcpy(bank.data() + 12, "QVSB", 4);
    put32(bank, 8, uint32_t(pictures.size()));
    for (size_t i = 0; i < pictures.size(); i++) {
        const QVDATA_Picture &p = pictures[i];
        if (const char *bad = badpicture(p)) {
            why = "picture " + std::to_string(i) + " (" + p.name + "): " + bad;
            return false;
        }
        // Pads with zeros up to the next boundary: a bank of 24 bytes grows to 32, and one of 32
        // stays as it is.
        bank.resize((bank.size() + SHAPEALIGN - 1) & ~(SHAPEALIGN - 1), '\0');
        put32(bank, 16 + 8 * i, shapenameword(p.name.c_str()));
        // The offset counts from the start of the bank and is the current end of the string, so it
        // must be stored after the padding and before the shape is appended.
        put32(bank, 20 + 8 * i, uint32_t(bank.size()));
        const std::string pixels = pixelbytes(p);
        if (p.type == SHAPE_8BIT) {
            // The table sits behind header and pixels, rounded up to 4 bytes: 21 bytes in total
            // put it at 24.
            const int32_t next = int32_t((sizeof(SHAPEHEADER) + pixels.size() + 3) & ~size_t(3));
            if (next > 0x7FFFFF) {
                why = "picture " + p.name + " is too large to chain a colour table";
                return false;
            }
            bank += header(p.type, p.width, p.height, 0, next, makeshapeposition(p.x, p.y)) + pixels;
            // Rounding the whole bank lands exactly on next, because the shape itself began on a
            // multiple of 16.
            bank.resize((bank.size() + 3) & ~size_t(3), '\0');
            const int entries = int(p.palette.size());
            // The table is a shape one row high whose width and xcentre both give the number of
            // colours; the checker reads the count from xcentre.
            bank += header(cluttype(p), entries, 1, entries) + clutbytes(p);
        } else {
            bank += header(p.type, p.width, p.height, 0, 0, makeshapeposition(p.x, p.y)) + pixels;
        }
        // Tested after each picture, and for plain banks as well as packed ones, so an oversized
        // bank stops early.
        if (bank.size() > size_t(PACK_MAXSIZE)) {
            why = "the bank grows past the " + std::to_string(PACK_MAXSIZE) +
                  " bytes a packed file can state";
            return false;
        }
    }
    // The total length is known only now, so this field is filled in last.
    put32(bank, 4, uint32_t(bank.size()));
    return true;
}

// The pictures are encoded again and compared with what the library reads, so a fault in packing,
// layout or reading shows up here. The loaded block is released on each return path.
bool QVDATA_CheckShapeBank(const fs::path &file, const std::vector<QVDATA_Picture> &pictures) {
    std::unique_ptr<void, int (*)(void *)> block(loadpack(file.c_str(), 0), releasememadr);
    if (!block) return QVDATA_Fail(file, "does not load back");
    const void *bank = block.get();
    if (getshapecount(bank) != int(pictures.size()))
        return QVDATA_Fail(file, "reads back with %d shapes, not %zu", getshapecount(bank),
                           pictures.size());
    for (size_t i = 0; i < pictures.size(); i++) {
        const QVDATA_Picture &p = pictures[i];
        const SHAPEHEADER *s = getshapeindex(bank, uint32_t(i));
        if (!s) return QVDATA_Fail(file, "shape %zu does not read back", i);
        // With a repeated name the lookup must find the last picture that bears it: for A, B, A
        // the name A has to give shape 2, also while shape 0 is being checked.
        size_t last = i;
        for (size_t j = i + 1; j < pictures.size(); j++)
            if (shapenameword(pictures[j].name.c_str()) == shapenameword(p.name.c_str())) last = j;
        if (getshapename(bank, p.name.c_str()) != getshapeindex(bank, uint32_t(last)))
            return QVDATA_Fail(file, "the name %s does not find its shape", p.name.c_str());
        const std::string pixels = pixelbytes(p);
        // The stored size is compared before memcmp runs, so the comparison does not read past the
        // end of either side.
        if (s->type != p.type || s->width != p.width || s->height != p.height ||
            shapeposx(s) != p.x || shapeposy(s) != p.y || size_t(shaperowbytes(s)) * s->height != pixels.size() ||
            std::memcmp(shapepixels(s), pixels.data(), pixels.size()) != 0)
            return QVDATA_Fail(file, "shape %s reads back with another header or pixels",
                               p.name.c_str());
        if (p.type != SHAPE_8BIT) continue;
        const SHAPEHEADER *clut = getshapeclut(s);
        if (!clut || clut->type != cluttype(p) || clut->xcentre != int(p.palette.size()))
            return QVDATA_Fail(file, "shape %s reads back without its colour table",
                               p.name.c_str());
        uint32_t buffer[256];
        const uint32_t *colours = getclutptr(s, buffer);
        for (size_t c = 0; c < p.palette.size(); c++) {
            // An ARGB table must come back unchanged. From an RGB table, entry 255 is expected
            // with alpha 0, since that index is transparent: 0xFF102030 there reads back as
            // 0x00102030, while at any other index it stays opaque.
            const uint32_t want = cluttype(p) == CLUT_ARGB ? p.palette[c]
                                  : c == 255               ? p.palette[c] & 0xFFFFFF
                                                           : p.palette[c];
            if (colours[c] != want)
                return QVDATA_Fail(file, "colour %zu of shape %s reads back as %08x, not %08x", c,
                                   p.name.c_str(), colours[c], want);
        }
    }
    return true;
}

// The check runs only after a successful write, and a bank that fails it stays on disk, so the
// caller must heed the result. The .qfs comparison is case-sensitive.
bool QVDATA_WriteShapeBank(const fs::path &file, const std::vector<QVDATA_Picture> &pictures) {
    std::string bank, why;
    // Passed through "%s" because the reason can contain a picture's name, and a percent sign in
    // it would otherwise be taken as a format.
    if (!QVDATA_MakeShapeBank(pictures, bank, why)) return QVDATA_Fail(file, "%s", why.c_str());
    if (file.extension() == ".qfs") {
        std::vector<uint8_t> packed;
        if (!packref(reinterpret_cast<const uint8_t *>(bank.data()), int32_t(bank.size()), packed))
            return QVDATA_Fail(file, "the bank of %zu bytes cannot be packed", bank.size());
        bank.assign(packed.begin(), packed.end());
    }
    return QVDATA_WriteFile(file, bank) && QVDATA_CheckShapeBank(file, pictures);
}
