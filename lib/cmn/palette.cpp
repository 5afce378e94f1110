#include "palette.h"

#include "ddlayer.h"
#include "display.h"
#include "drawwindow.h"
#include "fatal.h"
#include "mem.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

uint8_t *inversetable = nullptr;

namespace {

constexpr std::array<uint8_t, 256> startusable() {
    std::array<uint8_t, 256> u{};
    for (int i = 0; i < 254; i++) u[static_cast<size_t>(i)] = 1;
    return u;
}

constexpr int CELLS = 32 * 32 * 32;

// Colours as 0xRRGGBB, eight to a row.
constexpr uint32_t DEFAULTCOLOURS[256] = {
    0x000000, 0x0000A8, 0x00A800, 0x00A8A8, 0xA80000, 0xA800A8, 0xA85400, 0xA8A8A8, // 0
    0x545454, 0x5454FC, 0x54FC54, 0x54FCFC, 0xFC5454, 0xFC54FC, 0xFCFC54, 0xFCFCFC, // 8
    0xFCFCFC, 0xDCDCDC, 0xCCCCCC, 0xC0C0C0, 0xB0B0B0, 0xA4A4A4, 0x989898, 0x888888, // 16
    0x7C7C7C, 0x707070, 0x606060, 0x545454, 0x484848, 0x383838, 0x2C2C2C, 0x202020, // 24
    0xFCD8D8, 0xFCB8B8, 0xFC9C9C, 0xFC7C7C, 0xFC5C5C, 0xFC4040, 0xFC2020, 0xFC0000, // 32
    0xE40000, 0xCC0000, 0xB40000, 0x9C0000, 0x840000, 0x700000, 0x580000, 0x400000, // 40
    0xFCE8D8, 0xFCDCC0, 0xFCD4AC, 0xFCC894, 0xFCC080, 0xFCB868, 0xFCAC54, 0xFCA43C, // 48
    0xFC9C28, 0xE08820, 0xC4781C, 0xA86414, 0x905410, 0x744008, 0x583004, 0x402000, // 56
    0xFCFCD8, 0xFCFCB8, 0xFCFC9C, 0xFCFC7C, 0xFCF85C, 0xFCF440, 0xFCF420, 0xFCF400, // 64
    0xE4D800, 0xCCC000, 0xB4A400, 0x9C8C00, 0x847400, 0x6C5800, 0x544000, 0x402800, // 72
    0xF8FCD8, 0xF4FCB8, 0xE8FC9C, 0xE0FC7C, 0xD0FC5C, 0xC4FC40, 0xB4FC20, 0xA0FC00, // 80
    0x90E400, 0x80CC00, 0x74B400, 0x609C00, 0x508400, 0x447000, 0x345800, 0x284000, // 88
    0xD8FCD8, 0x9CFC9C, 0x90EC90, 0x84E084, 0x78D078, 0x70C46C, 0x64B864, 0x58A858, // 96
    0x509C4C, 0x449040, 0x388034, 0x2C742C, 0x246820, 0x185814, 0x0C4C08, 0x044000, // 104
    0xD8FCFC, 0xB8FCFC, 0x9CFCFC, 0x7CFCF8, 0x5CFCFC, 0x40FCFC, 0x20FCFC, 0x00FCFC, // 112
    0x00E4E4, 0x00CCCC, 0x00B4B4, 0x009C9C, 0x008484, 0x007070, 0x005858, 0x004040, // 120
    0xD8ECFC, 0xB8E0FC, 0x9CD4FC, 0x7CC8FC, 0x5CBCFC, 0x40B0FC, 0x009CFC, 0x008CE4, // 128
    0x0080D0, 0x0074BC, 0x0064A8, 0x005890, 0x004C7C, 0x003C68, 0x003054, 0x002440, // 136
    0xD8D8FC, 0xB8BCFC, 0x9C9CFC, 0x7C80FC, 0x5C60FC, 0x4040FC, 0x0004FC, 0x0000E4, // 144
    0x0000D0, 0x0000BC, 0x0000A8, 0x000090, 0x00007C, 0x000068, 0x000054, 0x000040, // 152
    0xF0D8FC, 0xE4B8FC, 0xD89CFC, 0xD07CFC, 0xC85CFC, 0xBC40FC, 0xB420FC, 0xA800FC, // 160
    0x9800E4, 0x8000CC, 0x7400B4, 0x60009C, 0x500084, 0x440070, 0x340058, 0x280040, // 168
    0xFCD8FC, 0xFCB8FC, 0xFC9CFC, 0xFC7CFC, 0xFC5CFC, 0xFC40FC, 0xFC20FC, 0xE000E4, // 176
    0xCC00CC, 0xB800B8, 0xA400A4, 0x900090, 0x7C007C, 0x680068, 0x540054, 0x400040, // 184
    0xFCE8DC, 0xF0D4C4, 0xE4C4AC, 0xD8B498, 0xCCA080, 0xC0906C, 0xB48054, 0xAC7040, // 192
    0x9C6438, 0x8C5C34, 0x80542C, 0x704C28, 0x604020, 0x54381C, 0x443014, 0x382810, // 200
    0xFCD8CC, 0xF8CCB8, 0xF4C0A8, 0xF0B494, 0xECA884, 0xE89C74, 0xE49464, 0xE08C58, // 208
    0xD8804C, 0xD47840, 0xC86C34, 0xC0602C, 0xB45424, 0xA8481C, 0x9C3C14, 0x94300C, // 216
    0x000000, 0x080808, 0x101010, 0x181818, 0x202020, 0x282828, 0x303030, 0x383838, // 224
    0x404040, 0x484848, 0x505050, 0x585858, 0x606060, 0x686868, 0x707070, 0x787878, // 232
    0x808080, 0x888888, 0x909090, 0x989898, 0xA0A0A0, 0xA8A8A8, 0xB0B0B0, 0xB8B8B8, // 240
    0xC0C0C0, 0xC8C8C8, 0xD0D0D0, 0xD8D8D8, 0xE0E0E0, 0xE8E8E8, 0xF0F0F0, 0xFFFFFF, // 248
};

constexpr std::array<uint8_t, 768> defaultrgb() {
    std::array<uint8_t, 768> rgb{};
    for (size_t i = 0; i < 256; i++) {
        rgb[i * 3] = static_cast<uint8_t>(DEFAULTCOLOURS[i] >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(DEFAULTCOLOURS[i] >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(DEFAULTCOLOURS[i]);
    }
    return rgb;
}

int component(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

int index15(uint32_t argb) {
    return ((component(argb, 16) >> 3) << 10) | ((component(argb, 8) >> 3) << 5) |
           (component(argb, 0) >> 3);
}

bool validrange(int first, int count) { return first >= 0 && count >= 0 && first + count <= 256; }

// The display after a change of the palette copy.
void updatedisplay(int first, int count) {
    WINDISPLAY *d = &windisplay;
    if (graphicsstate.load() != GRAPHICS_UP || d->bitcount > 8 || count < 1) return;
    for (int i = first; i < first + count; i++) {
        const uint32_t c = libpalette[i];
        d->palentries[i] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                            static_cast<uint8_t>(c), 0};
    }
    if (d->dirtylast > 255) {
        d->dirtyfirst = static_cast<uint16_t>(first);
        d->dirtylast = static_cast<uint16_t>(first + count - 1);
    } else {
        d->dirtyfirst = static_cast<uint16_t>(std::min<int>(d->dirtyfirst, first));
        d->dirtylast = static_cast<uint16_t>(std::max<int>(d->dirtylast, first + count - 1));
    }
    if (issurfacelocked()) {
        // The palette may not be set while the surface is locked.
        alignas(16) unsigned char state[WINDOWSTATE_BYTES];
        savewindowstate(state);
        nullwindow();
        setwinpalette(d);
        restorewindowstate(state);
    } else {
        setwinpalette(d);
    }
    if (!d->fullscreen.load()) {
        for (int i = first; i < first + count; i++) {
            const DDXCOLOUR &e = d->palentries[i];
            libpalette[i] =
                0xFF000000u | (uint32_t{e.red} << 16) | (uint32_t{e.green} << 8) | e.blue;
        }
    }
}

// The inverse table is built one colour at a time: every cell nearer to the colour than
// to the colours before it takes it. Distances are kept incrementally (cells are 8 units
// apart, centres at 8k + 4): the squared distance and its first and second differences
// along blue. On a line of cells the cells a colour takes are contiguous (each earlier
// colour leaves it a half-line), so a blue scan outward from the colour's own cell goes on
// while cells are taken and stops at the first one that is not. Lines and layers are not
// contiguous in that way (a thin region can skip a line of cells and go on beyond it), so
// whether a line or a layer can hold a cell the colour takes is decided from the largest
// distance stored in it: a line whose nearest cell is no nearer than that is passed by.
struct INVERSEBUILD {
    uint8_t *table;
    uint32_t *dist;
    std::array<uint32_t, 1024> linemax; // per red/green line: its largest stored distance
    std::array<uint32_t, 32> layermax;  // per red layer
};

struct INVERSESCAN {
    INVERSEBUILD *build;
    int index;
    int cr, cg, cb; // the colour
    int sr, sg, sb; // its cell
};

// The first difference of the squared distance from cell k to cell k + 1 along an axis.
int32_t step(int k, int c) { return 16 * (8 * k + 4 - c) + 64; }
int32_t square(int k, int c) { return (8 * k + 4 - c) * (8 * k + 4 - c); }

// One direction of a blue line from cell b0 (dir +1 or -1); true when a cell was taken,
// *first when the first cell scanned was.
bool scanblue(const INVERSESCAN &s, int base, int32_t d0, int b0, int dir, bool *first) {
    bool taken = false;
    int32_t d = d0, inc = dir > 0 ? step(b0, s.cb) : -step(b0 - 1, s.cb);
    *first = false;
    for (int b = b0; b >= 0 && b < 32; b += dir) {
        uint32_t &cell = s.build->dist[base + b];
        if (static_cast<uint32_t>(d) < cell) {
            cell = static_cast<uint32_t>(d);
            s.build->table[base + b] = static_cast<uint8_t>(s.index);
            if (b == b0) *first = true;
            taken = true;
        } else if (taken) {
            break;
        }
        d += inc;
        inc += 128; // the second difference, 2 x 8 x 8, in either direction
    }
    return taken;
}

// A line at squared red-green distance drg; true when it changed.
bool scanline(const INVERSESCAN &s, int r, int g, int32_t drg) {
    const int line = (r << 5) | g;
    if (static_cast<uint32_t>(drg + square(s.sb, s.cb)) >=
        s.build->linemax[static_cast<size_t>(line)])
        return false;
    const int base = line << 5;
    bool first = false, ignored = false;
    bool taken = scanblue(s, base, drg + square(s.sb, s.cb), s.sb, 1, &first);
    // Taken cells only above the colour's own cell: there are none below it.
    if (s.sb > 0 && !(taken && !first))
        taken = scanblue(s, base, drg + square(s.sb - 1, s.cb), s.sb - 1, -1, &ignored) || taken;
    if (taken) {
        const uint32_t *cells = s.build->dist + base;
        s.build->linemax[static_cast<size_t>(line)] = *std::max_element(cells, cells + 32);
    }
    return taken;
}

void scanlayer(const INVERSESCAN &s, int r) {
    const int32_t dr = square(r, s.cr);
    if (static_cast<uint32_t>(dr + square(s.sg, s.cg) + square(s.sb, s.cb)) >=
        s.build->layermax[static_cast<size_t>(r)])
        return;
    bool changed = false;
    for (int g = 0; g < 32; g++) changed = scanline(s, r, g, dr + square(g, s.cg)) || changed;
    if (changed) {
        const auto first = s.build->linemax.begin() + (r << 5);
        s.build->layermax[static_cast<size_t>(r)] = *std::max_element(first, first + 32);
    }
}

uint8_t *buildtable(const uint32_t *colours, const uint8_t *usable) {
    auto *table =
        static_cast<uint8_t *>(reservememadr("inversetbl", CELLS, defaultheapflags.load()));
    if (!table) return nullptr;
    auto *dist =
        static_cast<uint32_t *>(reservememadr("inversetmp", CELLS * 4, defaultheapflags.load()));
    if (!dist) {
        releasememadr(table);
        return nullptr;
    }
    std::fill(dist, dist + CELLS, 0xFFFFFFFFu);
    std::memset(table, 0, CELLS);
    INVERSEBUILD build{table, dist, {}, {}};
    build.linemax.fill(0xFFFFFFFFu);
    build.layermax.fill(0xFFFFFFFFu);
    for (int i = 0; i < 256; i++) {
        if (!usable[i]) continue;
        const int r = component(colours[i], 16), g = component(colours[i], 8),
                  b = component(colours[i], 0);
        const INVERSESCAN scan{&build, i, r, g, b, r >> 3, g >> 3, b >> 3};
        for (int layer = 0; layer < 32; layer++) scanlayer(scan, layer);
    }
    releasememadr(dist);
    return table;
}

uint8_t *fromtable(const uint32_t *colours, int count) {
    std::array<uint8_t, 256> usable{};
    for (int i = 0; i < std::clamp(count, 0, 256); i++)
        usable[static_cast<size_t>(i)] = paletteusable[i];
    return buildtable(colours, usable.data());
}

uint32_t widen(uint32_t value, int bits) {
    return bits == 5 ? (value << 3) | (value >> 2) : (value << 2) | (value >> 4);
}

} // namespace

std::array<uint32_t, 256> libpalette{};
std::array<uint8_t, 256> paletteusable = startusable();
const std::array<uint8_t, 768> defaultpalette = defaultrgb();

void setpalette(int first, int count, const uint32_t *colours) {
    if (!colours || !validrange(first, count)) return;
    std::copy(colours, colours + count, libpalette.begin() + first);
    updatedisplay(first, count);
}

void setpalettergb(int first, int count, const uint8_t *rgb) {
    if (!rgb || !validrange(first, count)) return;
    for (int i = 0; i < count; i++, rgb += 3)
        libpalette[static_cast<size_t>(first + i)] =
            0xFF000000u | (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
    updatedisplay(first, count);
}

void vgapalette(int first, int count, const uint8_t *rgb6) {
    if (!rgb6 || !validrange(first, count)) return;
    for (int i = 0; i < count; i++, rgb6 += 3) {
        uint32_t c = 0xFF000000u;
        for (int k = 0; k < 3; k++) {
            const uint32_t v = rgb6[k] & 0x3F;
            c |= ((v << 2) | (v >> 4)) << (16 - 8 * k);
        }
        libpalette[static_cast<size_t>(first + i)] = c;
    }
    updatedisplay(first, count);
}

void getpalette(int first, int count, uint32_t *colours) {
    if (!colours || !validrange(first, count)) return;
    std::copy(libpalette.begin() + first, libpalette.begin() + first + count, colours);
}

void getpalettergb(int first, int count, uint8_t *rgb) {
    if (!rgb || !validrange(first, count)) return;
    for (int i = 0; i < count; i++, rgb += 3) {
        const uint32_t c = libpalette[static_cast<size_t>(first + i)];
        rgb[0] = static_cast<uint8_t>(c >> 16);
        rgb[1] = static_cast<uint8_t>(c >> 8);
        rgb[2] = static_cast<uint8_t>(c);
    }
}

void getvgapalette(int first, int count, uint8_t *rgb6) {
    if (!rgb6 || !validrange(first, count)) return;
    getpalettergb(first, count, rgb6);
    for (int i = 0; i < count * 3; i++) rgb6[i] = static_cast<uint8_t>(rgb6[i] >> 2);
}

int makeinversepalette() {
    freeinversepalette();
    inversetable = buildinversetable(libpalette.data());
    return inversetable ? 1 : 0;
}

uint8_t *buildinversetable(const uint32_t *colours) {
    return colours ? buildtable(colours, paletteusable.data()) : nullptr;
}

uint8_t *inversefromclut24(const uint8_t *rgb, int count) {
    if (!rgb) return nullptr;
    std::array<uint32_t, 256> colours{};
    for (int i = 0; i < std::clamp(count, 0, 256); i++, rgb += 3)
        colours[static_cast<size_t>(i)] =
            0xFF000000u | (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
    return fromtable(colours.data(), count);
}

uint8_t *inversefromclut16(const uint16_t *rgb565, int count) {
    if (!rgb565) return nullptr;
    std::array<uint32_t, 256> colours{};
    for (int i = 0; i < std::clamp(count, 0, 256); i++) {
        const uint32_t v = rgb565[i];
        colours[static_cast<size_t>(i)] = 0xFF000000u | (widen(v >> 11, 5) << 16) |
                                          (widen((v >> 5) & 0x3F, 6) << 8) | widen(v & 0x1F, 5);
    }
    return fromtable(colours.data(), count);
}

void freeinversepalette() {
    if (inversetable) releasememadr(inversetable);
    inversetable = nullptr;
}

int nearestcolour(uint32_t argb) {
    const int r = component(argb, 16), g = component(argb, 8), b = component(argb, 0);
    // Above any distance two colours can have (3 x 255 x 255).
    int best = INT_MAX, found = 0;
    for (int i = 0; i < 256; i++) {
        if (!paletteusable[static_cast<size_t>(i)]) continue;
        const uint32_t c = libpalette[static_cast<size_t>(i)];
        const int dr = component(c, 16) - r, dg = component(c, 8) - g, db = component(c, 0) - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

uint32_t argbtocolour(uint32_t argb) {
    const int bpp = currentwindow.bpp;
    if (bpp >= 1 && bpp <= 8)
        return inversetable ? inversetable[index15(argb)]
                            : static_cast<uint32_t>(nearestcolour(argb));
    if (bpp == 15) return argb == 0 ? 0 : 0x8000u | static_cast<uint32_t>(index15(argb));
    if (bpp == 16)
        return static_cast<uint32_t>(((component(argb, 16) >> 3) << 11) |
                                     ((component(argb, 8) >> 2) << 5) | (component(argb, 0) >> 3));
    if (bpp == 24 || bpp == 32) return argb;
    return 0;
}

uint32_t fadeargb(uint32_t argb, int alpha) {
    if (alpha < 0 || alpha > 255) {
        REPORTERROR("fadeargb - RANGE ERROR FOR ALPHA %d. SHOULD BE 0..255\n", alpha);
        return 0;
    }
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= static_cast<uint32_t>((alpha * component(argb, shift) + 128) / 255) << shift;
    return out;
}
