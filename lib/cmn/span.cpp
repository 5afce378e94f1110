// Textured and column-map spans, and the remap, shade and blend tables they read.
#include "span.h"

#include "blendop.h"
#include "convshp.h"
#include "palette.h"
#include "pixelio.h"

#include <algorithm>
#include <cstring>

namespace {

using u8 = uint8_t;

// The darkening of the default palette: each colour at 0.7 of its brightness, matched to
// the nearest default entry (red, green and blue differences weighted 2, 3 and 1).
std::array<uint8_t, 256> defaultshade() {
    // The multiplier 0xB333 is 0.7 in 16-bit fixed point: a channel of 255 becomes 255 * 45875 >>
    // 16 = 178. Each darkened colour is compared with all 256 entries, so the cost is 65536
    // comparisons for the whole table.
    std::array<uint8_t, 256> out{};
    const auto &p = defaultpalette;
    for (size_t i = 0; i < 256; i++) {
        int c[3];
        for (size_t k = 0; k < 3; k++) c[k] = int(uint32_t(p[3 * i + k]) * 0xB333u >> 16);
        int64_t best = INT64_MAX;
        for (size_t j = 0; j < 256; j++) {
            const int dr = c[0] - p[3 * j], dg = c[1] - p[3 * j + 1], db = c[2] - p[3 * j + 2];
            const int64_t d = 2 * dr * dr + 3 * dg * dg + db * db;
            // The strict comparison keeps the first of several equally near entries, so duplicate
            // palette colours resolve to the lowest index.
            if (d < best) {
                best = d;
                out[i] = u8(j);
            }
        }
    }
    return out;
}

std::array<uint8_t, 256> identity() {
    std::array<uint8_t, 256> out{};
    for (size_t i = 0; i < 256; i++) out[i] = u8(i);
    return out;
}

inline int32_t s32(uint32_t v) { return int32_t(v); }

// ---- Texel addressing ----

inline const int32_t *rowtable() { return rowoffsetspace + (spanstate.rowtablestart >> 16); }

// The texel at (u, v), held inside the texture.
template <int B> inline const u8 *texel(uint32_t u, uint32_t v) {
    // Clamping works on the whole parts, so u = -0.5 gives column 0, and with a width of 64 any u
    // from 64.0 up gives column 63. Both sizes must be at least 1, because std::clamp needs its
    // bounds in order.
    const SPANSTATE &s = spanstate;
    const int32_t tu = std::clamp(s32(u) >> 16, 0, s.texturewidth - 1);
    const int32_t tv = std::clamp(s32(v) >> 16, 0, s.textureheight - 1);
    return s.texture + rowtable()[tv] + tu * B;
}

// Whether every texel of the span lies inside the texture (u and v are linear, so the two
// ends decide).
bool spanfits(uint32_t u, uint32_t v, int count) {
    // The last texel is count - 1 steps from the first, and 64-bit arithmetic keeps that product
    // from wrapping. With a width of 64, u = 0 and a step of 1.0, a count of 64 ends at 63.0 and
    // fits, while 65 ends at 64.0 and does not. The count must be at least 1.
    const SPANSTATE &s = spanstate;
    auto inside = [count](int32_t a, int32_t step, int32_t size) {
        const int64_t first = a, last = a + int64_t(count - 1) * step;
        return std::min(first, last) >= 0 && std::max(first, last) < int64_t(size) << 16;
    };
    return inside(s32(u), s.du, s.texturewidth) && inside(s32(v), s.dv, s.textureheight);
}

// Walks the texels of a span that fits: the fractions ride in the top halves of two words,
// the source offset moves by a fixed step plus a texel or a row on each carry.
template <int B> struct Stepper {
    ptrdiff_t offset, step, pitch;
    uint32_t ufrac, vfrac, duf, dvf;
    // Nothing is clamped here, so spanfits must have accepted the span first. The pitch comes from
    // the first two row entries and is used for the whole texture, so the rows must be evenly
    // spaced, though the spacing may be negative.
    Stepper(uint32_t u, uint32_t v) {
        const SPANSTATE &s = spanstate;
        const int32_t *rows = rowtable();
        offset = rows[s32(v) >> 16] + ptrdiff_t(s32(u) >> 16) * B;
        pitch = rows[1] - rows[0];
        // The arithmetic shift rounds down, which makes negative steps work with the same upward
        // carry. A du of -0.5 has whole part -1 and fraction 0.5, so the offset goes back one
        // texel unless the fraction carries and adds it back.
        step = ptrdiff_t(s.dv >> 16) * pitch + ptrdiff_t(s.du >> 16) * B;
        ufrac = u << 16;
        vfrac = v << 16;
        duf = uint32_t(s.du) << 16;
        dvf = uint32_t(s.dv) << 16;
    }
    const u8 *current() const { return spanstate.texture + offset; }
    void next() {
        // The fractions fill whole 32-bit words, so a sum smaller than its old value means it
        // wrapped, which is a carry into the next texel or row.
        const uint32_t u = ufrac + duf, v = vfrac + dvf;
        offset += step + (u < ufrac ? B : 0) + (v < vfrac ? pitch : 0);
        ufrac = u;
        vfrac = v;
    }
};

// ---- 8-bit rules: apply the texel to the destination byte ----

struct Opaque8 {
    static bool ready() { return true; }
    static void apply(u8 t, u8 &d) { d = t; }
};
struct Trans8 {
    static bool ready() { return true; }
    static void apply(u8 t, u8 &d) {
        if (t != 255) d = t;
    }
};
// Texel 254 darkens whatever is already in the destination and texel 255 leaves it alone, so the
// result depends on what was drawn before.
struct Shadow8 {
    static bool ready() { return true; }
    static void apply(u8 t, u8 &d) {
        if (t == 254)
            d = shadetable[d];
        else if (t != 255)
            d = t;
    }
};
// The texel is remapped before the inner rule sees it. The special values 254 and 255 are
// therefore tested on the table's output: a source texel of 255 is skipped just when its remap
// entry is 255.
template <class R> struct Remapped {
    static bool ready() { return true; }
    static void apply(u8 t, u8 &d) { R::apply(remaptable[t], d); }
};
// The texel picks the row and the destination byte the column. A null table makes tex8 draw
// nothing, but the row pointers are not tested, so each row a texel can select must be valid and
// hold 256 bytes.
struct Blend8 {
    static bool ready() { return spanstate.blend != nullptr; }
    static void apply(u8 t, u8 &d) { d = spanstate.blend[t][d]; }
};

// 8-bit spans: long ones that fit the texture walk it with the stepper and store four
// pixels at a time once the destination is aligned; the others address every texel
// through the row table.
template <class R> void tex8(uint32_t u, uint32_t v, u8 *d, int n) {
    if (n <= 0 || !R::ready()) return;
    if (n >= 12 && spanfits(u, v, n)) {
        Stepper<1> st(u, v);
        // At most three pixels go singly here before the address is a multiple of four, so the
        // 12-pixel minimum leaves at least two full groups.
        for (; n > 0 && (reinterpret_cast<uintptr_t>(d) & 3); n--, d++, st.next())
            R::apply(*st.current(), *d);
        for (; n >= 4; n -= 4, d += 4) {
            u8 four[4];
            // The old destination bytes are loaded first because rules may skip or blend them; a
            // skipped pixel is then written back with its own value.
            std::memcpy(four, d, 4);
            for (u8 &b : four) {
                R::apply(*st.current(), b);
                st.next();
            }
            std::memcpy(d, four, 4);
        }
        for (; n > 0; n--, d++, st.next()) R::apply(*st.current(), *d);
        return;
    }
    // u and v advance as unsigned words, so running past the 32-bit range wraps instead of being
    // undefined.
    for (int i = 0; i < n; i++, u += uint32_t(spanstate.du), v += uint32_t(spanstate.dv))
        R::apply(*texel<1>(u, v), d[i]);
}

// ---- Wider pixels ----

template <int B> inline uint32_t loadpixel(const u8 *p) {
    if constexpr (B == 2)
        return load16(p);
    else if constexpr (B == 3)
        return load24(p);
    else
        return load32(p);
}
template <int B> inline void storepixel(u8 *p, uint32_t v) {
    if constexpr (B == 1)
        *p = u8(v);
    else if constexpr (B == 2)
        store16(p, uint16_t(v));
    else if constexpr (B == 3)
        store24(p, v);
    else
        store32(p, v);
}
// Transparent texels of the wide depths: 0, and for 32 bits any texel of alpha 0.
template <int B> inline bool transparent(uint32_t t) { return B == 4 ? t >> 24 == 0 : t == 0; }

// Both paths give the same pixels for a span that fits. The stepper saves the clamping and row
// lookup per pixel, and the second path repeats edge texels where the span leaves the texture.
template <int B, bool TRANS> void texwide(uint32_t u, uint32_t v, u8 *d, int n) {
    if (n <= 0) return;
    auto put = [d](int i, const u8 *t) {
        const uint32_t value = loadpixel<B>(t);
        if (!TRANS || !transparent<B>(value)) storepixel<B>(d + i * B, value);
    };
    if (spanfits(u, v, n)) {
        Stepper<B> st(u, v);
        for (int i = 0; i < n; i++, st.next()) put(i, st.current());
        return;
    }
    for (int i = 0; i < n; i++, u += uint32_t(spanstate.du), v += uint32_t(spanstate.dv))
        put(i, texel<B>(u, v));
}

// ---- Filtered alpha ----

// Texels as ARGB: 0 (alpha 0 for 32 bits) stays 0, others are opaque with their channels
// widened by shifting.
template <int B, bool SIX> inline uint32_t texargb(uint32_t t) {
    if constexpr (B == 4) {
        return t >> 24 ? t : 0;
    } else if constexpr (B == 3) {
        return t ? 0xFF000000u | t : 0;
    } else if constexpr (SIX) {
        return t ? 0xFF000000u | (t >> 11 & 31) << 19 | (t >> 5 & 63) << 10 | (t & 31) << 3 : 0;
    } else {
        return t ? 0xFF000000u | (t >> 10 & 31) << 19 | (t >> 5 & 31) << 11 | (t & 31) << 3 : 0;
    }
}

// The premultiplied colour over a 24- or 32-bit pixel by the 16-bit span's thresholds.
template <int B> inline void blendwide(u8 *d, uint32_t s) {
    const uint32_t a = s >> 24;
    if (a < 16) return;
    if (a >= 252) {
        storepixel<B>(d, B == 4 ? s : s & 0xFFFFFF);
        return;
    }
    const uint32_t p = loadpixel<B>(d);
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= blendchannel(s >> shift & 255, p >> shift & 255, a) << shift;
    // The new alpha is the complement of the two transparencies multiplied. A source alpha of 128
    // over a destination alpha of 0 gives 255 - 127 * 255 / 256 = 129, and over 255 it stays 255.
    if constexpr (B == 4) out |= (255 - (255 - a) * (255 - (p >> 24)) / 256) << 24;
    storepixel<B>(d, out);
}

// Each pixel is addressed by clamping, with no stepper, because the neighbours to the right and
// below need their own limits. At the last column or row the neighbour is the texel itself, so
// edges blend with themselves.
template <int B, bool SIX> void texalpha(uint32_t u, uint32_t v, u8 *d, int n) {
    const SPANSTATE &s = spanstate;
    const int32_t *rows = rowtable();
    for (int i = 0; i < n; i++, u += uint32_t(s.du), v += uint32_t(s.dv)) {
        // The 2 x 2 cell, its right column and bottom row held inside the texture.
        const int32_t tu = std::clamp(s32(u) >> 16, 0, s.texturewidth - 1);
        const int32_t tv = std::clamp(s32(v) >> 16, 0, s.textureheight - 1);
        const int32_t tu1 = std::min(tu + 1, s.texturewidth - 1);
        const int32_t tv1 = std::min(tv + 1, s.textureheight - 1);
        const u8 *r0 = s.texture + rows[tv], *r1 = s.texture + rows[tv1];
        uint32_t cell[4] = {texargb<B, SIX>(loadpixel<B>(r0 + tu * B)),
                            texargb<B, SIX>(loadpixel<B>(r0 + tu1 * B)),
                            texargb<B, SIX>(loadpixel<B>(r1 + tu * B)),
                            texargb<B, SIX>(loadpixel<B>(r1 + tu1 * B))};
        // The position of u and v picks one of the filter functions. The cell is handed over as a
        // tiny image of two rows, 8 bytes apart, since each row is two 4-byte texels.
        const uint32_t sample =
            blendops[size_t(blendopindex(u, v))](cell[0], reinterpret_cast<const u8 *>(cell), 8);
        if constexpr (B == 2)
            blend16pixel<SIX>(d + 2 * i, sample);
        else
            blendwide<B>(d + i * B, sample);
    }
}

// ---- Column-map spans ----

// The source pixel of map entry i, held inside the source.
template <int B> inline const u8 *mapsource(int32_t source, int i) {
    const SPANSTATE &s = spanstate;
    const int64_t at = int64_t(source) + int64_t(s.columnmap[i]) * B;
    return s.sourcebase + std::clamp<int64_t>(at, 0, s.sourcebytes - B);
}

template <int B, bool TRANS> void mapspan(int32_t destination, int32_t source, int n) {
    // setspansource stores 0 bytes for a null base, so this test also stops a span with no source.
    if (n <= 0 || spanstate.sourcebytes < B) return;
    u8 *d = currentwindow.bitmap + destination;
    for (int i = 0; i < n; i++) {
        const u8 *p = mapsource<B>(source, i);
        const uint32_t value = B == 1 ? *p : loadpixel<B>(p);
        // Here the whole value decides transparency: 255 for bytes and 0 for wider pixels. Unlike
        // in texwide, a 32-bit pixel with alpha 0 but some colour is drawn.
        if (TRANS && value == (B == 1 ? 255u : 0u)) continue;
        storepixel<B>(d + i * B, value);
    }
}

// Opaque, gathering GROUP bytes of pixels and storing them in one write once the
// destination is aligned to GROUP bytes.
template <int B, int GROUP> void mapgroups(int32_t destination, int32_t source, int n) {
    if (n <= 0 || spanstate.sourcebytes < B) return;
    u8 *d = currentwindow.bitmap + destination;
    int i = 0;
    // If the address is not a multiple of B, no pixel start reaches the boundary and this loop
    // copies the whole span singly.
    for (; i < n && (reinterpret_cast<uintptr_t>(d + i * B) & (GROUP - 1)); i++)
        std::memcpy(d + i * B, mapsource<B>(source, i), B);
    for (; i + GROUP / B <= n; i += GROUP / B) {
        u8 group[GROUP];
        for (int k = 0; k < GROUP / B; k++)
            std::memcpy(group + k * B, mapsource<B>(source, i + k), B);
        std::memcpy(d + i * B, group, GROUP);
    }
    for (; i < n; i++) std::memcpy(d + i * B, mapsource<B>(source, i), B);
}

// Runs the span of the window's pixel size.
template <template <int> class F> void bydepth(int32_t destination, int32_t source, int n) {
    switch (currentwindow.bpp) {
        case 8: F<1>::run(destination, source, n); return;
        case 15:
        case 16: F<2>::run(destination, source, n); return;
        case 24: F<3>::run(destination, source, n); return;
        case 32: F<4>::run(destination, source, n); return;
        default: return; // 1- and 4-bit windows have no spans
    }
}
template <int B> struct Opaque {
    static void run(int32_t d, int32_t s, int n) { mapspan<B, false>(d, s, n); }
};
template <int B> struct Trans {
    static void run(int32_t d, int32_t s, int n) { mapspan<B, true>(d, s, n); }
};
// Three-byte pixels do not divide evenly into 8-byte groups, so that depth falls back to mapspan.
template <int B> struct Wide {
    static void run(int32_t d, int32_t s, int n) {
        if constexpr (B == 3)
            mapspan<3, false>(d, s, n);
        else
            mapgroups<B, 8>(d, s, n);
    }
};
template <int B> struct Dword {
    static void run(int32_t d, int32_t s, int n) {
        if constexpr (B == 3)
            mapspan<3, false>(d, s, n);
        else
            mapgroups<B, 4>(d, s, n);
    }
};

// Transparency is judged on the 8-bit index before conversion, so an index whose 16-bit colour
// happens to be 0 is still drawn. The output is two bytes per pixel whatever the window's bpp
// says.
template <bool TRANS> void eightto16(int32_t destination, int32_t source, int n) {
    if (n <= 0 || spanstate.sourcebytes < 1) return;
    u8 *d = currentwindow.bitmap + destination;
    for (int i = 0; i < n; i++) {
        const u8 index = *mapsource<1>(source, i);
        if (!TRANS || index != 255) store16(d + 2 * i, convpalette16[index]);
    }
}

void settable(std::array<uint8_t, 256> &table, int first, int count, const uint8_t *bytes) {
    // Comparing count with 256 - first avoids adding two caller values that could overflow. A
    // range that does not fit is ignored as a whole, with no partial copy.
    if (!bytes || first < 0 || count < 0 || first > 256 || count > 256 - first) return;
    std::memcpy(table.data() + first, bytes, size_t(count));
}

} // namespace

SPANSTATE spanstate = {};
int32_t rowoffsetspace[ROWOFFSET_SPACE];
int32_t columnmap[COLUMNMAP_SIZE];
std::array<uint8_t, 256> remaptable = identity();
std::array<uint8_t, 256> shadetable = defaultshade();

void spantex8(uint32_t u, uint32_t v, uint8_t *d, int n) { tex8<Opaque8>(u, v, d, n); }
void spantex8trans(uint32_t u, uint32_t v, uint8_t *d, int n) { tex8<Trans8>(u, v, d, n); }
void spantex8shadow(uint32_t u, uint32_t v, uint8_t *d, int n) { tex8<Shadow8>(u, v, d, n); }
void spantex8remap(uint32_t u, uint32_t v, uint8_t *d, int n) {
    tex8<Remapped<Opaque8>>(u, v, d, n);
}
void spantex8remaptrans(uint32_t u, uint32_t v, uint8_t *d, int n) {
    tex8<Remapped<Trans8>>(u, v, d, n);
}
void spantex8remapshadow(uint32_t u, uint32_t v, uint8_t *d, int n) {
    tex8<Remapped<Shadow8>>(u, v, d, n);
}
void spantex8blend(uint32_t u, uint32_t v, uint8_t *d, int n) { tex8<Blend8>(u, v, d, n); }
void spantex16(uint32_t u, uint32_t v, uint8_t *d, int n) { texwide<2, false>(u, v, d, n); }
void spantex16trans(uint32_t u, uint32_t v, uint8_t *d, int n) { texwide<2, true>(u, v, d, n); }
void spantex16alpha(uint32_t u, uint32_t v, uint8_t *d, int n) { texalpha<2, true>(u, v, d, n); }
void spantex15alpha(uint32_t u, uint32_t v, uint8_t *d, int n) { texalpha<2, false>(u, v, d, n); }
void spantex24(uint32_t u, uint32_t v, uint8_t *d, int n) { texwide<3, false>(u, v, d, n); }
void spantex24trans(uint32_t u, uint32_t v, uint8_t *d, int n) { texwide<3, true>(u, v, d, n); }
// The second template argument has no effect for three- and four-byte pixels.
void spantex24alpha(uint32_t u, uint32_t v, uint8_t *d, int n) { texalpha<3, true>(u, v, d, n); }
void spantex32(uint32_t u, uint32_t v, uint8_t *d, int n) { texwide<4, false>(u, v, d, n); }
void spantex32trans(uint32_t u, uint32_t v, uint8_t *d, int n) { texwide<4, true>(u, v, d, n); }
void spantex32alpha(uint32_t u, uint32_t v, uint8_t *d, int n) { texalpha<4, true>(u, v, d, n); }

void spanopaque(int32_t d, int32_t s, int n) { bydepth<Opaque>(d, s, n); }
void spantrans(int32_t d, int32_t s, int n) { bydepth<Trans>(d, s, n); }
void spanwide(int32_t d, int32_t s, int n) { bydepth<Wide>(d, s, n); }
void spanwidedword(int32_t d, int32_t s, int n) { bydepth<Dword>(d, s, n); }
void span8to16(int32_t d, int32_t s, int n) { eightto16<false>(d, s, n); }
void span8to16trans(int32_t d, int32_t s, int n) { eightto16<true>(d, s, n); }

// Each entry is row * stride + column, with the stride in pixels. With u = 2.5, v = 3.0 and a
// stride of 320 the entry is 3 * 320 + 2 = 962. Entries may lie outside the source, since
// mapsource limits them when drawing.
void buildcolumnmap(int32_t *map, int32_t u, int32_t v, int32_t du, int32_t dv, int32_t stride,
                    int count) {
    // A power-of-two stride is a shift.
    const bool power = stride > 0 && (stride & (stride - 1)) == 0;
    const int shift = power ? __builtin_ctz(uint32_t(stride)) : 0;
    uint32_t uu = uint32_t(u), vv = uint32_t(v);
    auto entry = [&]() {
        const int32_t row = s32(vv) >> 16, column = s32(uu) >> 16;
        // Unsigned arithmetic lets negative rows work by wrapping: row -1 with a stride of 256
        // gives -256 by either the shift or the multiplication.
        const int32_t value = int32_t(
            (power ? uint32_t(row) << shift : uint32_t(row) * uint32_t(stride)) + uint32_t(column));
        uu += uint32_t(du);
        vv += uint32_t(dv);
        return value;
    };
    // Entries are written in pairs, so the map needs room for count rounded up to even: a count of
    // 5 fills six entries.
    for (int i = 0; i < count; i += 2) {
        map[i] = entry();
        map[i + 1] = entry();
    }
}

// The pointers are kept, not copied, so both buffers must outlive the spans drawn from them. The
// map needs an entry for each pixel of the longest span.
void setspansource(const uint8_t *base, const int32_t *map, int64_t bytes) {
    spanstate.sourcebase = base;
    spanstate.columnmap = map;
    spanstate.sourcebytes = base ? bytes : 0;
}

// The table is kept by pointer, unlike the remap and shade tables, which are copied. Null turns
// spantex8blend into a no-op.
void setblendtable(const uint8_t *const *table) { spanstate.blend = table; }

void setremaptable(const uint8_t *table) { settable(remaptable, 0, 256, table); }
void getremaptable(uint8_t *buffer) {
    if (buffer) std::memcpy(buffer, remaptable.data(), 256);
}
void setremapentries(int first, int count, const uint8_t *bytes) {
    settable(remaptable, first, count, bytes);
}
void setshadetable(const uint8_t *table) { settable(shadetable, 0, 256, table); }
void getshadetable(uint8_t *buffer) {
    if (buffer) std::memcpy(buffer, shadetable.data(), 256);
}
void setshadeentries(int first, int count, const uint8_t *bytes) {
    settable(shadetable, first, count, bytes);
}
