// Hand-made shapes, colour tables, banks and fonts for the shape, font and drawing tests.
#pragma once

#include "font.h"
#include "mem.h"
#include "packbytes.h"
#include "shape.h"
#include "shapedepth.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace qvtest {

inline void put16(Bytes &b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void put32(Bytes &b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// Little-endian 16- and 32-bit pixels as bytes.
inline Bytes le16(std::initializer_list<uint16_t> v) {
    Bytes b;
    for (uint16_t x : v) b = b + bytes({x & 0xFF, x >> 8});
    return b;
}
inline Bytes le32(std::initializer_list<uint32_t> v) {
    Bytes b;
    for (uint32_t x : v)
        b = b + bytes({int(x & 0xFF), int(x >> 8 & 0xFF), int(x >> 16 & 0xFF), int(x >> 24)});
    return b;
}

// A shape of the type with the given pixel bytes (padded or cut to the type's row bytes).
inline Bytes makeshape(uint8_t type, int width, int height, const Bytes &pixels = {}) {
    Bytes b(16);
    b[0] = type;
    put16(b, 4, uint32_t(width));
    put16(b, 6, uint32_t(height));
    Bytes p = pixels;
    p.resize(size_t(shapetyperowbytes(type, width)) * size_t(height));
    return b + p;
}

// The shape with a colour table chained behind it.
inline Bytes withclut(Bytes shape, uint8_t type, int entries, const Bytes &data) {
    const size_t at = (shape.size() + 3) & ~size_t(3);
    shape.resize(at);
    auto *h = reinterpret_cast<SHAPEHEADER *>(shape.data());
    setshapenext(h, int32_t(at));
    Bytes clut(16);
    clut[0] = type;
    put16(clut, 4, uint32_t(entries));
    put16(clut, 6, 1);
    put16(clut, 8, uint32_t(entries));
    return shape + clut + data;
}

// A bank of named shapes, each on a 4-byte boundary.
inline Bytes makebank(const std::vector<std::pair<std::string, Bytes>> &shapes) {
    Bytes b(16 + 8 * shapes.size());
    std::memcpy(b.data(), "SHPI", 4);
    put32(b, 8, uint32_t(shapes.size()));
    for (size_t i = 0; i < shapes.size(); i++) {
        b.resize((b.size() + 3) & ~size_t(3));
        put32(b, 16 + 8 * i, shapenameword(shapes[i].first.c_str()));
        put32(b, 20 + 8 * i, uint32_t(b.size()));
        b = b + shapes[i].second;
    }
    put32(b, 4, uint32_t(b.size()));
    return b;
}

// A copy of the bytes in a heap block, released at the end of the scope.
class HeapBlock {
  public:
    explicit HeapBlock(const Bytes &b, const char *name = "fixture") {
        p_ = static_cast<uint8_t *>(reservememadr(name, int32_t(b.size()), 0));
        if (p_ && !b.empty()) std::memcpy(p_, b.data(), b.size());
    }
    ~HeapBlock() {
        if (p_) releasememadr(p_);
    }
    HeapBlock(const HeapBlock &) = delete;
    HeapBlock &operator=(const HeapBlock &) = delete;
    uint8_t *get() const { return p_; }
    template <typename T> T *as() const { return reinterpret_cast<T *>(p_); }

  private:
    uint8_t *p_ = nullptr;
};

// A glyph of a hand-made font: its code and record fields, its pixels as rows of
// characters ('.' = 0, '1'..'9' and 'a'..'f' the levels; for 1-bit sheets any level sets).
struct GlyphSpec {
    uint16_t code;
    int advance;
    std::vector<std::string> rows;
    int xoffset = 0, yoffset = 0;
};

// A font block with the glyphs side by side in one sheet of the given depth, records in
// the given order (sorted by the caller), line parts a and b.
inline Bytes makefont(const std::vector<GlyphSpec> &glyphs, int depth = 4, int linea = 8,
                      int lineb = 2, int flags = 0, int xorigin = 0, int yorigin = 0) {
    int sheetw = 0, sheeth = 1;
    std::vector<int> xs;
    for (const GlyphSpec &g : glyphs) {
        xs.push_back(sheetw);
        const int w = g.rows.empty() ? 0 : int(g.rows[0].size());
        sheetw += (w + 7) / 8 * 8; // every glyph starts on a byte boundary of either depth
        sheeth = std::max(sheeth, int(g.rows.size()));
    }
    sheetw = std::max(sheetw, 8);
    const int rowbytes = (depth * sheetw + 7) / 8;
    const size_t records = 36, sheet = (records + 11 * glyphs.size() + 3) & ~size_t(3);
    Bytes b(sheet + 16 + size_t(rowbytes) * size_t(sheeth));
    std::memcpy(b.data(), "FNTB", 4);
    put16(b, 10, uint32_t(glyphs.size()));
    b[14] = uint8_t(flags);
    b[16] = uint8_t(xorigin);
    b[17] = uint8_t(yorigin);
    b[18] = uint8_t(linea);
    b[19] = uint8_t(lineb);
    put32(b, 20, uint32_t(records));
    put32(b, 28, uint32_t(sheet));
    uint32_t highest = 0;
    b[sheet] = depth == 1 ? SHAPE_1BIT : SHAPE_4BIT;
    put16(b, sheet + 4, uint32_t(sheetw));
    put16(b, sheet + 6, uint32_t(sheeth));
    for (size_t i = 0; i < glyphs.size(); i++) {
        const GlyphSpec &g = glyphs[i];
        const size_t r = records + 11 * i;
        const int w = g.rows.empty() ? 0 : int(g.rows[0].size());
        put16(b, r, g.code);
        b[r + 2] = uint8_t(w);
        b[r + 3] = uint8_t(g.rows.size());
        put16(b, r + 4, uint32_t(xs[i]));
        b[r + 8] = uint8_t(g.advance);
        b[r + 9] = uint8_t(g.xoffset);
        b[r + 10] = uint8_t(g.yoffset);
        highest = std::max<uint32_t>(highest, g.code);
        for (size_t y = 0; y < g.rows.size(); y++) {
            for (int x = 0; x < w; x++) {
                const char c = g.rows[y][size_t(x)];
                const int level = c == '.' ? 0 : c <= '9' ? c - '0' : c - 'a' + 10;
                if (!level) continue;
                const int px = xs[i] + x;
                uint8_t &byte = b[sheet + 16 + y * size_t(rowbytes) + size_t(px * depth / 8)];
                if (depth == 1)
                    byte = uint8_t(byte | 0x80 >> (px % 8));
                else
                    byte = uint8_t(byte | (px & 1 ? level : level << 4));
            }
        }
    }
    put16(b, 32, highest);
    return b;
}

} // namespace qvtest
