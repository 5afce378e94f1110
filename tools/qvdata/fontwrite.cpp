// The font writer and the fonts step.
#include "fontwrite.h"

#include "buttonglyphs.h"

#include "crcwrite.h"
#include "font.h"
#include "loadfile.h"
#include "mem.h"
#include "shape.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Rasterises TrueType faces into bitmap font files and proves each file by loading it back through
// the library. A list line becomes one call of QVDATA_WriteFont, which fills a QVDATA_Font in
// memory, adjusts it, packs it into one block, writes that and compares the loaded file with the
// same QVDATA_Font. Every change to the glyphs must therefore come before packing, or the
// comparison fails. The check works through the library's global text state, so initfontdraw runs
// before the first font and the system font is put back after each check.
const char *const QVDATA_DEJAVUFOLDER = "/usr/share/fonts/truetype/dejavu";

namespace {

constexpr int FIRSTCODE = 32, LASTCODE = 126;
constexpr int SHEETWIDTH = 256;
constexpr uint32_t RECORDS = 36; // the header, padded to 4 bytes

// FreeType's library and face, released on every path.
struct Face {
    // Both start null, so the destructor can run after a failure at either opening step.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face goes first: FT_Done_FreeType destroys the faces its library still owns, and a later
    // FT_Done_Face would touch freed memory.
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// The range of the int8_t fields in the font header and the glyph records.
bool fitsint8(int v) { return v >= -128 && v <= 127; }

// Where each glyph sits in the sheet: shelves of glyphs in code order, every glyph on an
// even column so that its first pixel is a high nibble.
struct Placement {
    std::vector<int> x, y;
    int height = 0;
};

// A glyph that would pass the right edge opens a new shelf below the tallest glyph of the current
// one. At x = 248 a glyph 8 wide still fits, ending at 256, while one 10 wide moves down. The
// positions are stored by glyph index, in step with font.glyphs.
Placement place(const QVDATA_Font &font) {
    Placement p;
    int x = 0, y = 0, shelf = 0;
    for (const QVDATA_Glyph &g : font.glyphs) {
        if (x + g.width > SHEETWIDTH) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        p.x.push_back(x);
        p.y.push_back(y);
        // Rounds the width up to even, so 7 and 8 both advance by 8.
        x += (g.width + 1) & ~1;
        shelf = std::max(shelf, g.height);
    }
    // A font without any pixels still gets a sheet one row high.
    p.height = std::max(1, y + shelf);
    return p;
}

// Two pixels share a byte: column 5 is the low nibble of byte 2, column 4 its high nibble.
int sheetlevel(const uint8_t *pixels, int rowbytes, int x, int y) {
    const uint8_t b = pixels[size_t(y) * size_t(rowbytes) + size_t(x / 2)];
    return x & 1 ? b & 15 : b >> 4;
}

} // namespace

std::vector<uint16_t> QVDATA_AsciiCodes() {
    std::vector<uint16_t> codes;
    for (int c = FIRSTCODE; c <= LASTCODE; c++) codes.push_back(uint16_t(c));
    return codes;
}

std::vector<uint16_t> QVDATA_SpanishCodes() {
    std::vector<uint16_t> codes = QVDATA_AsciiCodes();
    // These must stay ascending and above 126, because the rasteriser refuses a list that is not
    // sorted and free of duplicates.
    for (uint16_t c : {0xA1, 0xAA, 0xBA, 0xBF, 0xC1, 0xC9, 0xCD, 0xD1, 0xD3, 0xDA, 0xDC, 0xE1, 0xE9,
                       0xED, 0xF1, 0xF3, 0xFA, 0xFC})
        codes.push_back(c);
    return codes;
}

bool QVDATA_RasteriseFont(const fs::path &file, int pixels, QVDATA_Font &font,
                          const std::vector<uint16_t> &codes) {
    font = QVDATA_Font{};
    Face f;
    if (FT_Init_FreeType(&f.library) != 0) return QVDATA_Fail(file, "FreeType does not start");
    if (FT_New_Face(f.library, file.c_str(), 0, &f.face) != 0)
        return QVDATA_Fail(file, "is not a face FreeType reads");
    // A width of 0 tells FreeType to use the height for both. The size must be set before the
    // metrics below are read, as they are scaled to it.
    if (pixels < 4 || pixels > 96 || FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(pixels)) != 0)
        return QVDATA_Fail(file, "cannot be set to %d pixels", pixels);
    // FreeType measures in 1/64 pixel, and adding 63 rounds up so that no part of a line is cut:
    // 14.5 pixels is 928, and (928 + 63) >> 6 gives 15. The descender is negative below the
    // baseline, hence the sign change.
    font.ascent = int((f.face->size->metrics.ascender + 63) >> 6);
    font.descent = int((-f.face->size->metrics.descender + 63) >> 6);
    if (!fitsint8(font.ascent) || !fitsint8(font.descent) || !fitsint8(font.ascent + font.descent))
        return QVDATA_Fail(file, "at %d pixels has lines of %d + %d pixels", pixels, font.ascent,
                           font.descent);
    // The empty test comes first because back() needs an element. Looking at the last code alone
    // is enough for the limit, since the same condition demands ascending order.
    if (codes.empty() || codes.back() > 255 || !std::is_sorted(codes.begin(), codes.end()) ||
        std::adjacent_find(codes.begin(), codes.end()) != codes.end())
        return QVDATA_Fail(file, "the codes asked for are not ascending one-byte codes");
    for (const int code : codes) {
        if (FT_Load_Char(f.face, FT_ULong(code), FT_LOAD_RENDER) != 0)
            return QVDATA_Fail(file, "has no glyph for code %d", code);
        const FT_GlyphSlot slot = f.face->glyph;
        const FT_Bitmap &bm = slot->bitmap;
        // A glyph without rows has no pixels to convert, so its pixel mode does not matter.
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.rows != 0)
            return QVDATA_Fail(file, "renders code %d in pixel mode %d, not in grey levels", code,
                               bm.pixel_mode);
        QVDATA_Glyph g;
        g.code = uint16_t(code);
        // Rounded to the nearest pixel, unlike the line metrics: 7.4 pixels becomes 7, 7.5 becomes
        // 8.
        g.advance = int((slot->advance.x + 32) >> 6);
        // The space keeps only its advance; its size and offsets stay 0.
        if (code != ' ') {
            g.width = int(bm.width);
            g.height = int(bm.rows);
            g.xoffset = slot->bitmap_left;
            // FreeType counts bitmap_top upwards from the baseline and the record counts
            // downwards, so a glyph rising 10 pixels gets -10.
            g.yoffset = -slot->bitmap_top;
        }
        if (g.width > 255 || g.height > 255 || !fitsint8(g.advance) || !fitsint8(g.xoffset) ||
            !fitsint8(g.yoffset))
            return QVDATA_Fail(file, "code %d at %d pixels does not fit a glyph record", code,
                               pixels);
        g.levels.resize(size_t(g.width) * size_t(g.height));
        for (int y = 0; y < g.height; y++)
            for (int x = 0; x < g.width; x++) {
                // Rows are stepped by pitch, not width, since FreeType may pad them.
                const int grey = bm.buffer[y * bm.pitch + x];
                // Scales 0..255 to 0..15 with rounding: 128 gives 2047 / 255 = 8, and 255 gives
                // 15.
                g.levels[size_t(y * g.width + x)] = uint8_t((grey * 15 + 127) / 255);
            }
        font.glyphs.push_back(std::move(g));
    }
    return true;
}

bool QVDATA_MakeFontBlock(const QVDATA_Font &font, std::string &block) {
    const Placement p = place(font);
    // The height and each glyph's sheet row are stored in 16 bits.
    if (p.height > 0xFFFF) return false;
    const int rowbytes = (4 * SHEETWIDTH + 7) / 8;
    // The sheet follows the last record, moved up to the next multiple of 4.
    const uint32_t sheet = uint32_t(RECORDS + font.glyphs.size() * sizeof(FONTGLYPH) + 3) & ~3u;
    // The zero fill also gives level 0 to the sheet's gaps between glyphs.
    block.assign(sheet + sizeof(SHAPEHEADER) + size_t(rowbytes) * size_t(p.height), '\0');
    auto *bytes = reinterpret_cast<uint8_t *>(block.data());

    FONTHEADER h{};
    std::memcpy(h.signature, "FNT", 3);
    h.version = 'Q';
    h.count = uint16_t(font.glyphs.size());
    h.yorigin = int8_t(font.ascent);
    h.linea = int8_t(font.ascent);
    h.lineb = int8_t(font.descent);
    h.glyphs = RECORDS;
    h.sheet = sheet;
    // The last glyph has the highest code only while the glyphs are kept in code order.
    h.highest = font.glyphs.empty() ? 0 : font.glyphs.back().code;
    std::memcpy(bytes, &h, sizeof(h));

    SHAPEHEADER s{};
    s.type = SHAPE_4BIT;
    s.width = SHEETWIDTH;
    s.height = uint16_t(p.height);
    std::memcpy(bytes + sheet, &s, sizeof(s));
    uint8_t *pixels = bytes + sheet + sizeof(SHAPEHEADER);

    for (size_t i = 0; i < font.glyphs.size(); i++) {
        const QVDATA_Glyph &g = font.glyphs[i];
        FONTGLYPH r{};
        r.code = g.code;
        r.width = uint8_t(g.width);
        r.height = uint8_t(g.height);
        r.sheetx = uint16_t(p.x[i]);
        r.sheety = uint16_t(p.y[i]);
        r.advance = int8_t(g.advance);
        r.xoffset = int8_t(g.xoffset);
        r.yoffset = int8_t(g.yoffset);
        std::memcpy(bytes + RECORDS + i * sizeof(r), &r, sizeof(r));
        for (int y = 0; y < g.height; y++)
            for (int x = 0; x < g.width; x++) {
                const int px = p.x[i] + x;
                uint8_t &b = pixels[size_t(p.y[i] + y) * size_t(rowbytes) + size_t(px / 2)];
                const uint8_t level = g.levels[size_t(y * g.width + x)];
                // Replaces one nibble and keeps its neighbour: level 9 at an odd column turns 0xA0
                // into 0xA9.
                b = uint8_t(px & 1 ? (b & 0xF0) | level : (b & 0x0F) | level << 4);
            }
    }
    return true;
}

bool QVDATA_CheckFontFile(const fs::path &file, const QVDATA_Font &font) {
    void *block = loadfilequiet(file.c_str(), 0);
    if (!block) return QVDATA_Fail(file, "does not load back");
    // The first fault is kept and stops the later tests, so a refused font's text state is not
    // walked.
    std::string fault;
    if (setfont(block) != 1)
        fault = "setfont refuses it";
    else if (textstate.count != int(font.glyphs.size()) || textstate.glyphdepth != 4)
        fault = "setfont sees another glyph count or depth";
    else if (getfontheight() != font.ascent + font.descent)
        fault = "its line height differs";
    int width = 0;
    std::string sample;
    for (size_t i = 0; fault.empty() && i < font.glyphs.size(); i++) {
        const QVDATA_Glyph &g = font.glyphs[i];
        const FONTGLYPH *r = lookupglyph(g.code);
        width += g.advance;
        sample += char(g.code);
        // The lookup must return record i itself, not merely an equal one. This comparison comes
        // first, so a null result fails before it is dereferenced.
        if (r != textstate.glyphs + i || r->width != g.width || r->height != g.height ||
            r->advance != g.advance || r->xoffset != g.xoffset || r->yoffset != g.yoffset) {
            fault = "the record of code " + std::to_string(g.code) + " differs";
            break;
        }
        for (int y = 0; fault.empty() && y < g.height; y++)
            for (int x = 0; x < g.width; x++)
                if (sheetlevel(textstate.sheetpixels, textstate.sheetrowbytes, r->sheetx + x,
                               r->sheety + y) != g.levels[size_t(y * g.width + x)]) {
                    fault = "the pixels of code " + std::to_string(g.code) + " differ";
                    break;
                }
    }
    if (fault.empty() && textpixels(sample.c_str()) != width)
        fault = "the width of its printable codes differs";
    // The block is still the current font here, so another must be set before its memory is
    // released.
    setfont(systemfont());
    releasememadr(block);
    if (!fault.empty()) return QVDATA_Fail(file, "read back: %s", fault.c_str());
    return true;
}

void QVDATA_RampLevels(QVDATA_Font &font) {
    // Level 0 stays 0, 1 becomes 8, 8 becomes 12 and 15 stays 15. Apply this once only, as a
    // second pass would raise the middle levels again.
    for (QVDATA_Glyph &g : font.glyphs)
        for (uint8_t &level : g.levels)
            if (level) level = uint8_t(8 + (level * 7 + 7) / 15);
}

bool QVDATA_WriteFont(const fs::path &file, const fs::path &face, int pixels,
                      const std::vector<uint16_t> &codes, bool hud, bool ramp) {
    QVDATA_Font font;
    std::string block;
    if (!QVDATA_RasteriseFont(face, pixels, font, codes)) return false;
    // Runs before the button glyphs are added, so those keep their own levels.
    if (ramp) QVDATA_RampLevels(font);
    // The HUD's fonts carry the button glyphs and must fit the HUD's line boxes.
    const bool hudfont = hud && file.filename().string().rfind("font", 0) == 0 &&
                         std::isdigit(static_cast<unsigned char>(file.filename().string()[4]));
    // "font8.ffn" qualifies, "fontbig.ffn" does not. The buttons must be in the font before the
    // line box check and the packing, so that both see them.
    if (hudfont) {
        QVDATA_AddButtonGlyphs(font);
        const std::string fault = QVDATA_CheckHudFont(file.filename().string(), font);
        if (!fault.empty()) return QVDATA_Fail(file, "%s", fault.c_str());
    }
    if (!QVDATA_MakeFontBlock(font, block))
        return QVDATA_Fail(file, "its glyphs do not fit one sheet");
    return CRCWRITE_Write(file, block) && QVDATA_CheckFontFile(file, font);
}

bool QVDATA_BuildFonts(const QVDATA_Context &ctx) {
    const fs::path list = ctx.source / "fonts.txt";
    std::ifstream f(list);
    if (!f) return QVDATA_FailLine(list, 0, "cannot read the file");
    initfontdraw();
    std::string text;
    for (int number = 1; std::getline(f, text); number++) {
        const size_t hash = text.find('#');
        if (hash != std::string::npos) text.resize(hash);
        std::istringstream line(text);
        std::string name, face, extra;
        int pixels = 0;
        // Blank lines and lines holding only a comment end here.
        if (!(line >> name)) continue;
        if (!(line >> face >> pixels) || (line >> extra))
            return QVDATA_FailLine(list, number, "a font line is: file face pixels");
        // A slash could lead out of the two folders, and joining an absolute path would replace
        // the folder altogether.
        if (name.find('/') != std::string::npos || face.find('/') != std::string::npos)
            return QVDATA_FailLine(list, number, "names are plain file names");
        const fs::path out = ctx.folder[INSTALL_DATA] / name;
        // The ramp argument keeps its default, so these fonts hold plain coverage levels.
        if (!QVDATA_WriteFont(out, fs::path(QVDATA_DEJAVUFOLDER) / face, pixels,
                              QVDATA_AsciiCodes(), true))
            return false;
        QVDATA_Made(ctx, out);
    }
    return true;
}
