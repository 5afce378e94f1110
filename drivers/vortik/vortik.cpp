// The software 3D driver: every entry point of the driver interface, drawing triangles,
// quads, lines and points with perspective-correct textures, Gouraud colour, blending and a
// 32-bit depth buffer into pages of its own, and showing them through the display stand-in
// that the host hands over (state 19). It links no platform library: the one display of
// the process is reached through the host table alone.
//
// Rasterisation: vertices are snapped to 1/16 pixel, triangles are walked by integer edge
// functions at pixel centres with the top-left rule, so triangles that share an edge cover
// each pixel once. Attributes are planes in screen space: q, z x q, u x q and v x q, divided
// per pixel by q. Everything is integer or double arithmetic in a fixed order, so the same
// calls give the same pixels on every machine.
#include "vortik.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>
#include <string_view>
#include <tuple>
#include <vector>

#define VORTIK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int SUBPIXEL = 16;     // vertex positions snap to 1/16 pixel
constexpr double GUARD = 8192.0; // beyond this many pixels off the page, polygons are cut
constexpr uint64_t TEXTUREBUDGET = 64u << 20; // bytes of texels (4 per texel)

VORTIKABOUT aboutrecord = {
    sizeof(VORTIKABOUT),
    VORTIK_ABOUTTAG,
    VORTIK_VERSION,
    VORTIK_MAXTEXTURE,
    static_cast<uint32_t>(TEXTUREBUDGET),
    640,
    480,
    "Quorvane software rasteriser",
    0,
};

struct TEXTURE {
    int width = 0, height = 0;
    int32_t format = 0;           // 0: the slot is free
    std::vector<uint32_t> texels; // ARGB
    std::vector<uint16_t> rgb;    // the texels' colours in 5:6:5
    bool keyed = true;            // a texel's alpha is 0 where its colour is 0, and only there
    uint32_t palette[256] = {};
};

struct DRIVER {
    // Host and display.
    const VORTIKHOST *host = nullptr;
    PLATWINDOW window = 0;
    intptr_t openmode = 0;
    DDXOBJECT *object = nullptr;
    DDXSURFACE *front = nullptr, *back = nullptr;
    int width = 0, height = 0; // 0 while no video mode is set
    int videomode = 0;
    std::vector<uint16_t> pages[2];
    int frontpage = 0; // the page last shown; the other is the back page
    std::vector<uint32_t> depth;
    int target = VORTIK_BACK;

    // Drawing states.
    int cull = 0;
    uint32_t clearcolour = 0;
    int depthon = 0;
    int lessequal = 1;
    int wrap = 1;
    int nodepthwrite = 0;
    int blend = 0;
    int alpharef = 0;
    int32_t bias = 0;
    intptr_t dither = 0, fog = 0;
    int clipl = 0, clipt = 0, clipr = 0, clipb = 0;
    uint32_t texture = 0; // handle, 0 none

    std::vector<TEXTURE> textures;
    uint64_t texturebytes = 0;
};

DRIVER drv;
// The host's exit list closes the driver after the run-time has run this library's static
// destructors (they were registered later, so they run first): from then on a restore has
// no texture list left to walk. The mark is made before drv is destroyed.
bool drvgone = false;
struct DRVGONEMARK {
    ~DRVGONEMARK() { drvgone = true; }
} drvgonemark;

// ---- colours

inline uint16_t pack565(int r, int g, int b) {
    return static_cast<uint16_t>((((r * 31 + 127) / 255) << 11) | (((g * 63 + 127) / 255) << 5) |
                                 ((b * 31 + 127) / 255));
}
inline void unpack565(uint16_t p, int &r, int &g, int &b) {
    const int r5 = p >> 11, g6 = (p >> 5) & 63, b5 = p & 31;
    r = (r5 << 3) | (r5 >> 2);
    g = (g6 << 2) | (g6 >> 4);
    b = (b5 << 3) | (b5 >> 2);
}
inline uint32_t argbof565(uint16_t p) {
    int r, g, b;
    unpack565(p, r, g, b);
    return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}
constexpr bool roundtrip565() {
    for (int r5 = 0; r5 < 32; r5++)
        if ((((r5 << 3) | (r5 >> 2)) * 31 + 127) / 255 != r5) return false;
    for (int g6 = 0; g6 < 64; g6++)
        if ((((g6 << 2) | (g6 >> 4)) * 63 + 127) / 255 != g6) return false;
    return true;
}
static_assert(roundtrip565(), "a 5:6:5 colour widened to 8 bits a channel packs back to itself");

uint16_t *drawpage() {
    if (!drv.width) return nullptr;
    const int which = drv.target == VORTIK_BACK ? drv.frontpage ^ 1 : drv.frontpage;
    return drv.pages[which].data();
}

// ---- showing pages through the display stand-in

const VORTIKDISPLAY *display() { return drv.host ? drv.host->display : nullptr; }

void lockdisplay(int on) {
    if (drv.host && drv.host->hostdisplaylock) drv.host->hostdisplaylock(on);
}

void releasesurfaces() {
    const VORTIKDISPLAY *d = display();
    if (d && drv.front) d->releasesurface(drv.front); // the chain's back buffer goes with it
    drv.front = drv.back = nullptr;
}

// The display mode and the flip chain; 1 on success.
int buildchain() {
    const VORTIKDISPLAY *d = display();
    if (!d || !drv.object) return 0;
    if (d->setcooperativelevel(drv.object, drv.window, DDXCOOP_EXCLUSIVE | DDXCOOP_FULLSCREEN) !=
            DDX_OK ||
        d->setdisplaymode(drv.object, drv.width, drv.height, 16, 0) != DDX_OK)
        return 0;
    DDXSURFACEDESC desc{};
    desc.caps = DDXSURF_PRIMARY | DDXSURF_FLIP | DDXSURF_COMPLEX | DDXSURF_3DDEVICE;
    desc.backbuffers = 1;
    if (d->createsurface(drv.object, &desc, &drv.front) != DDX_OK) return 0;
    DDXSURFACEDESC got{};
    if (d->getattachedsurface(drv.front, DDXSURF_BACKBUFFER, &drv.back) != DDX_OK ||
        d->getsurfacedesc(drv.front, &got) != DDX_OK || got.format.bits != 16 ||
        got.format.rmask != 0xF800 || got.format.gmask != 0x07E0 || got.format.bmask != 0x001F ||
        got.width != drv.width || got.height != drv.height) {
        releasesurfaces();
        return 0;
    }
    return 1;
}

// Lost surfaces come back; when the display no longer fits them, the chain is made again.
int recover() {
    const VORTIKDISPLAY *d = display();
    if (!d || !drv.front) return 0;
    if (d->islost(drv.front) != DDXERR_SURFACELOST && d->islost(drv.back) != DDXERR_SURFACELOST)
        return 1;
    if (d->restore(drv.front) == DDX_OK) return 1;
    releasesurfaces();
    return buildchain();
}

// Copies a page into a surface; the display error.
int32_t copyto(DDXSURFACE *surface, const std::vector<uint16_t> &page) {
    const VORTIKDISPLAY *d = display();
    void *address = nullptr;
    int pitch = 0;
    const int32_t err = d->lock(surface, nullptr, &address, &pitch);
    if (err != DDX_OK) return err;
    for (int y = 0; y < drv.height; y++)
        std::memcpy(static_cast<uint8_t *>(address) + static_cast<size_t>(y) * pitch,
                    page.data() + static_cast<size_t>(y) * drv.width,
                    static_cast<size_t>(drv.width) * 2);
    d->unlock(surface);
    return DDX_OK;
}

// Shows a page: flip 1 puts it in the back buffer and flips, 0 writes it to the front.
void show(int page, int flip) {
    const VORTIKDISPLAY *d = display();
    if (!d || !drv.front) return;
    lockdisplay(1);
    for (int attempt = 0; attempt < 2; attempt++) {
        int32_t err = copyto(flip ? drv.back : drv.front, drv.pages[page]);
        if (err == DDX_OK && flip) err = d->flip(drv.front, 1);
        if (err != DDXERR_SURFACELOST || !recover()) break;
    }
    if (!flip && d->present) d->present(0);
    lockdisplay(0);
}

void teardown() {
    const VORTIKDISPLAY *d = display();
    if (drv.object && d) {
        lockdisplay(1);
        releasesurfaces();
        drv.host->hostdirectdraw(nullptr);
        d->release(drv.object);
        lockdisplay(0);
    }
    drv.object = nullptr;
    drv.front = drv.back = nullptr;
    drv.width = drv.height = 0;
    drv.videomode = 0;
    for (auto &p : drv.pages) p = {};
    drv.depth = {};
}

// ---- textures

TEXTURE *texture(uint32_t handle) {
    if (handle == 0 || handle > drv.textures.size()) return nullptr;
    TEXTURE &t = drv.textures[handle - 1];
    return t.format ? &t : nullptr;
}

void resettextures() {
    drv.textures.clear();
    drv.texturebytes = 0;
    drv.texture = 0;
}

// ---- primitives

// A vertex in the rasteriser's terms: attributes that are linear in screen space.
struct RV {
    double x, y;
    double q, zq, uq, vq;
    double r, g, b, a;
};

// The vertices of one primitive, checked: false when a coordinate is not a finite number.
// Vertices whose q is not positive take the primitive as flat (q = 1 at every vertex).
bool convert(const VORTIKVERTEX *const *in, int n, RV *out) {
    bool flat = false;
    for (int k = 0; k < n; k++) {
        const VORTIKVERTEX &v = *in[k];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) ||
            !std::isfinite(v.q) || !std::isfinite(v.u) || !std::isfinite(v.v))
            return false;
        if (!(v.q > 1e-30f)) flat = true;
    }
    for (int k = 0; k < n; k++) {
        const VORTIKVERTEX &v = *in[k];
        const double q = flat ? 1.0 : static_cast<double>(v.q);
        RV &o = out[k];
        o.x = v.x;
        o.y = v.y;
        o.q = q;
        o.zq = static_cast<double>(v.z) * q;
        o.uq = static_cast<double>(v.u) * q;
        o.vq = static_cast<double>(v.v) * q;
        o.a = (v.colour >> 24) & 0xFF;
        o.r = (v.colour >> 16) & 0xFF;
        o.g = (v.colour >> 8) & 0xFF;
        o.b = v.colour & 0xFF;
    }
    return true;
}

// What every pixel of one primitive shares.
struct SHADE {
    const TEXTURE *tex;
    int texmaskx, texmasky; // size - 1 for sides that are powers of two, else -1
    int blend, depthtest, depthwrite, lessequal, wrap, alpharef;
    int64_t bias; // in steps of the 32-bit depth
    uint16_t *colour;
    uint32_t *depth;
    int pitch;
};

SHADE shadestate() {
    SHADE s{};
    s.tex = texture(drv.texture);
    if (s.tex) {
        s.texmaskx = (s.tex->width & (s.tex->width - 1)) == 0 ? s.tex->width - 1 : -1;
        s.texmasky = (s.tex->height & (s.tex->height - 1)) == 0 ? s.tex->height - 1 : -1;
    }
    s.blend = drv.blend;
    s.depthtest = drv.depthon;
    s.depthwrite = drv.depthon && !drv.nodepthwrite;
    s.lessequal = drv.lessequal;
    s.wrap = drv.wrap;
    s.alpharef = drv.alpharef;
    s.bias = static_cast<int64_t>(drv.bias) * VORTIK_DEPTHBIASUNIT;
    s.colour = drawpage();
    s.depth = drv.depth.data();
    s.pitch = drv.width;
    return s;
}

// The texel index of coordinate t (0..1 across size texels), wrapped or clamped.
inline int texcoord(double t, int size, int mask, int wrap) {
    double f = t * size;
    if (!(f > -1073741824.0)) f = -1073741824.0; // also a NaN
    if (f > 1073741823.0) f = 1073741823.0;
    int i = static_cast<int>(f);
    if (static_cast<double>(i) > f) i--; // round towards minus infinity
    if (wrap) {
        if (mask >= 0) return i & mask;
        i %= size;
        return i < 0 ? i + size : i;
    }
    return i < 0 ? 0 : i >= size ? size - 1 : i;
}

inline int channel(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<int>(v + 0.5);
}

// The depth of a pixel in steps of the 32-bit depth, bias added.
inline uint32_t depthof(double z, int64_t bias) {
    if (!(z > 0.0)) z = 0.0; // also a NaN
    if (z > 1.0) z = 1.0;
    int64_t d = static_cast<int64_t>(z * 4294967295.0) + bias;
    return static_cast<uint32_t>(d < 0 ? 0 : d > 0xFFFFFFFFll ? 0xFFFFFFFFll : d);
}

// Colours a pixel that passed the depth test: false when it is dropped.
__attribute__((always_inline)) inline bool colourpixel(const SHADE &s, size_t at, uint32_t texel,
                                                       int r, int g, int b, int a) {
    const int ta = static_cast<int>(texel >> 24), tr = (texel >> 16) & 0xFF,
              tg = (texel >> 8) & 0xFF, tb = texel & 0xFF;
    int sr, sg, sb, sa;
    if (s.blend == 2) {
        sr = r;
        sg = g;
        sb = b;
        sa = (ta * a + 127) / 255;
    } else {
        if (s.blend == 1 && ta == 0 && s.tex) return false;
        sr = (tr * r + 127) / 255;
        sg = (tg * g + 127) / 255;
        sb = (tb * b + 127) / 255;
        sa = a;
    }
    if (sa < s.alpharef) return false;
    if (sa < 255) {
        int dr, dg, db;
        unpack565(s.colour[at], dr, dg, db);
        sr = (sr * sa + dr * (255 - sa) + 127) / 255;
        sg = (sg * sa + dg * (255 - sa) + 127) / 255;
        sb = (sb * sa + db * (255 - sa) + 127) / 255;
    }
    s.colour[at] = pack565(sr, sg, sb);
    return true;
}

// One pixel of a line or a point: the attributes as interpolated (q, z x q, u x q, v x q).
inline void pixel(const SHADE &s, int x, int y, double q, double zq, double uq, double vq, int r,
                  int g, int b, int a) {
    const size_t at = static_cast<size_t>(y) * s.pitch + x;
    const double w = q > 1e-300 ? 1.0 / q : 0.0;
    const uint32_t d = depthof(zq * w, s.bias);
    if (s.depthtest && (s.lessequal ? d > s.depth[at] : d >= s.depth[at])) return;
    uint32_t texel = 0xFFFFFFFFu;
    if (s.tex)
        texel =
            s.tex->texels[static_cast<size_t>(texcoord(vq * w, s.tex->height, s.texmasky, s.wrap)) *
                              s.tex->width +
                          texcoord(uq * w, s.tex->width, s.texmaskx, s.wrap)];
    if (colourpixel(s, at, texel, r, g, b, a) && s.depthwrite) s.depth[at] = d;
}

inline int64_t floordiv(int64_t a, int64_t b) { // b > 0
    int64_t q = a / b;
    if ((a % b) != 0 && a < 0) q--;
    return q;
}

// An attribute over a triangle: its value at the first pixel of a span and its step.
struct PLANE {
    double f0, dx, dy;
};

struct SPAN {
    double q, z, u, v, r, g, b, a;         // at the span's first pixel
    double dq, dz, du, dv, dr, dg, db, da; // per pixel to the right
    int fr, fg, fb, fa;                    // the colour of a flat primitive
    bool plain; // flat opaque white, not blend 2: the texel's own colour is written
};

// One span of a triangle, from x0 to x1 on row y. TEX: textured; GOURAUD: the colour is
// interpolated; PERSP: q differs over the triangle (else 1 / q is the same everywhere).
template <bool TEX, bool GOURAUD, bool PERSP>
void span(const SHADE &s, const SPAN &p, int y, int x0, int x1) {
    const size_t row = static_cast<size_t>(y) * s.pitch;
    const double flatw = PERSP ? 0.0 : (p.q > 1e-300 ? 1.0 / p.q : 0.0);
    const TEXTURE *t = s.tex;
    for (int x = x0; x <= x1; x++) {
        const double i = static_cast<double>(x - x0);
        const size_t at = row + static_cast<size_t>(x);
        double w = flatw;
        if (PERSP) {
            const double q = p.q + p.dq * i;
            w = q > 1e-300 ? 1.0 / q : 0.0;
        }
        const uint32_t d = depthof((p.z + p.dz * i) * w, s.bias);
        if (s.depthtest && (s.lessequal ? d > s.depth[at] : d >= s.depth[at])) continue;
        uint32_t texel = 0xFFFFFFFFu;
        if (TEX) {
            const int tu = texcoord((p.u + p.du * i) * w, t->width, s.texmaskx, s.wrap);
            const int tv = texcoord((p.v + p.dv * i) * w, t->height, s.texmasky, s.wrap);
            const size_t k = static_cast<size_t>(tv) * t->width + static_cast<size_t>(tu);
            texel = t->texels[k];
            if (!GOURAUD && p.plain) {
                if (s.blend == 1 && texel < 0x01000000u) continue;
                s.colour[at] = t->rgb[k];
                if (s.depthwrite) s.depth[at] = d;
                continue;
            }
        }
        bool drawn;
        if (GOURAUD)
            drawn = colourpixel(s, at, texel, channel(p.r + p.dr * i), channel(p.g + p.dg * i),
                                channel(p.b + p.db * i), channel(p.a + p.da * i));
        else
            drawn = colourpixel(s, at, texel, p.fr, p.fg, p.fb, p.fa);
        if (drawn && s.depthwrite) s.depth[at] = d;
    }
}

using SPANFN = void (*)(const SHADE &, const SPAN &, int, int, int);
constexpr SPANFN spans[8] = {
    span<false, false, false>, span<false, false, true>, span<false, true, false>,
    span<false, true, true>,   span<true, false, false>, span<true, false, true>,
    span<true, true, false>,   span<true, true, true>,
};

// What a vector span reads of the shade for row y, taken into locals: the compiler cannot
// tell that the pages written do not hold them. keyed: a texel of alpha 0 is one of colour 0.
struct SPANREAD {
    bool depthtest, lessequal, depthwrite;
    uint16_t *colours; // the row's
    uint32_t *depths;
    const uint16_t *rgb; // the texture's, when textured
    const uint32_t *argb;
    int width, height, maskx, masky; // masks -1 where a side clamps
    bool keyed;
};

SPANREAD spanread(const SHADE &s, int y, bool textured) {
    const size_t row = static_cast<size_t>(y) * s.pitch;
    SPANREAD r{};
    r.depthtest = s.depthtest, r.lessequal = s.lessequal, r.depthwrite = s.depthwrite;
    r.colours = s.colour + row, r.depths = s.depth + row;
    r.maskx = r.masky = -1;
    if (const TEXTURE *t = s.tex; textured) {
        r.rgb = t->rgb.data();
        r.argb = t->texels.data();
        r.width = t->width;
        r.height = t->height;
        r.maskx = s.wrap ? s.texmaskx : -1;
        r.masky = s.wrap ? s.texmasky : -1;
        r.keyed = t->keyed;
    }
    return r;
}

// The spans most of a frame is drawn with, four pixels at a time on a processor with AVX2:
// untextured spans of one opaque colour, and textured spans that write the texel's own
// colour (SPAN::plain) from a texture whose sides wrap as powers of two or clamp. Each lane
// takes the very operations of span's one pixel, in their order, so every depth, texel and
// colour comes out as span's; what they cannot draw is left to span.
namespace fast {

// The depth (depthof) of four pixels, as four words.
__attribute__((target("avx2"))) inline __m128i depthsof(__m256d z, __m256d bias) {
    z = _mm256_max_pd(z, _mm256_setzero_pd()); // a NaN becomes 0, as in depthof
    z = _mm256_min_pd(z, _mm256_set1_pd(1.0));
    __m256d d = _mm256_round_pd(_mm256_mul_pd(z, _mm256_set1_pd(4294967295.0)),
                                _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    d = _mm256_add_pd(d, bias); // exact: whole numbers below 2^53
    d = _mm256_min_pd(_mm256_max_pd(d, _mm256_setzero_pd()), _mm256_set1_pd(4294967295.0));
    // Below 2^52, a whole number plus 2^52 holds itself in the low bits of its mantissa.
    const __m256i bits = _mm256_castpd_si256(_mm256_add_pd(d, _mm256_set1_pd(4503599627370496.0)));
    return _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(bits, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
}

// The texel index (texcoord) of four coordinates along a side of size texels: mask for a
// side that wraps, -1 for one that clamps.
__attribute__((target("avx2"))) inline __m128i texels(__m256d t, int size, int mask) {
    __m256d f = _mm256_mul_pd(t, _mm256_set1_pd(static_cast<double>(size)));
    f = _mm256_max_pd(f, _mm256_set1_pd(-1073741824.0)); // a NaN becomes the low limit
    f = _mm256_min_pd(f, _mm256_set1_pd(1073741823.0));
    const __m128i i = _mm256_cvtpd_epi32(_mm256_floor_pd(f));
    if (mask >= 0) return _mm_and_si128(i, _mm_set1_epi32(mask));
    return _mm_min_epi32(_mm_max_epi32(i, _mm_setzero_si128()), _mm_set1_epi32(size - 1));
}

// TEX: a plain textured span; else one of a single opaque colour.
template <bool TEX, bool PERSP>
__attribute__((target("avx2"))) void span(const SHADE &s, const SPAN &p, int y, int x0, int x1) {
    // Everything a pixel reads of the shade and the span, held here: the compiler cannot
    // tell that the pages written do not hold them.
    const __m256d q0 = _mm256_set1_pd(p.q), dq = _mm256_set1_pd(p.dq);
    const __m256d z0 = _mm256_set1_pd(p.z), dz = _mm256_set1_pd(p.dz);
    const __m256d u0 = _mm256_set1_pd(p.u), du = _mm256_set1_pd(p.du);
    const __m256d v0 = _mm256_set1_pd(p.v), dv = _mm256_set1_pd(p.dv);
    const __m256d flatw = _mm256_set1_pd(PERSP ? 0.0 : (p.q > 1e-300 ? 1.0 / p.q : 0.0));
    const __m256d bias = _mm256_set1_pd(static_cast<double>(s.bias));
    const __m128i flip = _mm_set1_epi32(INT32_MIN); // unsigned order through signed compares
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    const auto [depthtest, lessequal, depthwrite, colours, depths, rgb, argb, width, height, maskx,
                masky, keyed] = spanread(s, y, TEX);
    const bool alphadrop = TEX && s.blend == 1;
    const __m128i colour = _mm_set1_epi32(TEX ? 0 : pack565(p.fr, p.fg, p.fb));
    __m256d i = _mm256_setr_pd(0, 1, 2, 3);
    for (int x = x0; x <= x1; x += 4, i = _mm256_add_pd(i, _mm256_set1_pd(4.0))) {
        const int n = std::min(4, x1 - x + 1);
        __m128i pass = _mm_cmplt_epi32(lanes, _mm_set1_epi32(n));
        __m256d w = flatw;
        if (PERSP) {
            const __m256d q = _mm256_add_pd(q0, _mm256_mul_pd(dq, i));
            w = _mm256_and_pd(_mm256_div_pd(_mm256_set1_pd(1.0), q),
                              _mm256_cmp_pd(q, _mm256_set1_pd(1e-300), _CMP_GT_OQ));
        }
        const __m128i d = depthsof(_mm256_mul_pd(_mm256_add_pd(z0, _mm256_mul_pd(dz, i)), w), bias);
        uint32_t *const depth = depths + x;
        __m128i old = _mm_setzero_si128();
        if (depthtest) {
            if (n == 4) {
                old = _mm_loadu_si128(reinterpret_cast<const __m128i *>(depth));
            } else {
                alignas(16) uint32_t was[4] = {};
                for (int l = 0; l < n; l++) was[l] = depth[l];
                old = _mm_load_si128(reinterpret_cast<const __m128i *>(was));
            }
            const __m128i fd = _mm_xor_si128(d, flip), fo = _mm_xor_si128(old, flip);
            pass = lessequal ? _mm_andnot_si128(_mm_cmpgt_epi32(fd, fo), pass)
                             : _mm_and_si128(_mm_cmpgt_epi32(fo, fd), pass);
            if (_mm_testz_si128(pass, pass)) continue;
        }
        __m128i c = colour;
        if (TEX) {
            const __m128i tu =
                texels(_mm256_mul_pd(_mm256_add_pd(u0, _mm256_mul_pd(du, i)), w), width, maskx);
            const __m128i tv =
                texels(_mm256_mul_pd(_mm256_add_pd(v0, _mm256_mul_pd(dv, i)), w), height, masky);
            alignas(16) uint32_t k[4]; // every lane's texel is inside the texture
            _mm_store_si128(reinterpret_cast<__m128i *>(k),
                            _mm_add_epi32(_mm_mullo_epi32(tv, _mm_set1_epi32(width)), tu));
            c = _mm_setr_epi32(rgb[k[0]], rgb[k[1]], rgb[k[2]], rgb[k[3]]);
            if (alphadrop) {
                // Texels of alpha 0 are dropped: in a keyed texture, those of colour 0.
                const __m128i a = keyed ? c
                                        : _mm_setr_epi32(argb[k[0]] >> 24, argb[k[1]] >> 24,
                                                         argb[k[2]] >> 24, argb[k[3]] >> 24);
                pass = _mm_andnot_si128(_mm_cmpeq_epi32(a, _mm_setzero_si128()), pass);
            }
        }
        uint16_t *const out = colours + x;
        if (n == 4) {
            const __m128i was = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(out));
            _mm_storel_epi64(
                reinterpret_cast<__m128i *>(out),
                _mm_blendv_epi8(was, _mm_packus_epi32(c, c), _mm_packs_epi32(pass, pass)));
            if (depthwrite)
                _mm_storeu_si128(reinterpret_cast<__m128i *>(depth), _mm_blendv_epi8(old, d, pass));
            continue;
        }
        // The end of the span, a pixel at a time.
        alignas(16) uint32_t cs[4], ds[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(cs), c);
        _mm_store_si128(reinterpret_cast<__m128i *>(ds), d);
        const int drawn = _mm_movemask_ps(_mm_castsi128_ps(pass));
        for (int l = 0; l < n; l++) {
            if (!(drawn >> l & 1)) continue;
            out[l] = static_cast<uint16_t>(cs[l]);
            if (depthwrite) depth[l] = ds[l];
        }
    }
}

const bool avx2 = [] {
    __builtin_cpu_init(); // this runs among the library's constructors
    return __builtin_cpu_supports("avx2") != 0;
}();

// The fast span for a span of these kinds in the shade's states, or null.
SPANFN choose(const SHADE &s, const SPAN &p, bool textured, bool gouraud, bool persp) {
    if (!avx2 || gouraud) return nullptr;
    if (textured) {
        if (!p.plain || (s.wrap && (s.texmaskx < 0 || s.texmasky < 0))) return nullptr;
        return persp ? span<true, true> : span<true, false>;
    }
    // One colour, drawn whole: untextured, not below the alpha test, opaque.
    if (p.fa != 255 || s.alpharef > 255) return nullptr;
    return persp ? span<false, true> : span<false, false>;
}

} // namespace fast

// Every kind of span, eight pixels at a time on a processor with AVX-512 (F, BW, DQ, VL):
// textured or not, Gouraud or flat, tinted, blended, alpha-tested. As in fast::span, each lane
// takes span's operations for its pixel in their order; the texture's and the depth's tests
// are chosen once a span, and a lane that fails them is masked off, not branched round.
// Textures whose sides wrap without being powers of two are left to span.
namespace wide {

// GCC's AVX-512 headers start some results from an undefined register, which it then warns of.
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define WIDE __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))

// x / 255 for 0 <= x < 66299, in every lane.
WIDE inline __m256i div255(__m256i x) {
    return _mm256_srli_epi32(_mm256_mullo_epi32(x, _mm256_set1_epi32(32897)), 23);
}

// (x * 31 + 127) / 255 << 11 | ... : pack565 in every lane.
WIDE inline __m256i pack(__m256i r, __m256i g, __m256i b) {
    const __m256i half = _mm256_set1_epi32(127);
    const __m256i r5 = div255(_mm256_add_epi32(_mm256_mullo_epi32(r, _mm256_set1_epi32(31)), half));
    const __m256i g6 = div255(_mm256_add_epi32(_mm256_mullo_epi32(g, _mm256_set1_epi32(63)), half));
    const __m256i b5 = div255(_mm256_add_epi32(_mm256_mullo_epi32(b, _mm256_set1_epi32(31)), half));
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(r5, 11), _mm256_slli_epi32(g6, 5)),
                           b5);
}

// The texels at eight indices, each inside the texture. Eight loads outrun a gather here.
template <typename T> WIDE inline __m256i fetch(const T *texels, __m256i k) {
    alignas(32) uint32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(at), k);
    return _mm256_setr_epi32(texels[at[0]], texels[at[1]], texels[at[2]], texels[at[3]],
                             texels[at[4]], texels[at[5]], texels[at[6]], texels[at[7]]);
}

// (src x sa + dst x na + 127) / 255 in every lane: a colour blended over the page's.
WIDE inline __m256i over(__m256i src, __m256i dst, __m256i sa, __m256i na) {
    return div255(
        _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(src, sa), _mm256_mullo_epi32(dst, na)),
                         _mm256_set1_epi32(127)));
}

// channel(v) in every lane.
WIDE inline __m256i channels(__m512d v) {
    const __m256i rounded = _mm512_cvttpd_epi32(_mm512_add_pd(v, _mm512_set1_pd(0.5)));
    const __mmask8 low = _mm512_cmp_pd_mask(v, _mm512_setzero_pd(), _CMP_NGT_UQ); // also a NaN
    const __mmask8 high = _mm512_cmp_pd_mask(v, _mm512_set1_pd(255.0), _CMP_GE_OQ);
    return _mm256_mask_mov_epi32(_mm256_maskz_mov_epi32(static_cast<__mmask8>(~low), rounded), high,
                                 _mm256_set1_epi32(255));
}

// depthof in every lane.
WIDE inline __m256i depthsof(__m512d z, __m512d bias) {
    z = _mm512_max_pd(z, _mm512_setzero_pd()); // a NaN becomes 0
    z = _mm512_min_pd(z, _mm512_set1_pd(1.0));
    __m512d d = _mm512_roundscale_pd(_mm512_mul_pd(z, _mm512_set1_pd(4294967295.0)),
                                     _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    d = _mm512_add_pd(d, bias); // exact: whole numbers below 2^53
    d = _mm512_min_pd(_mm512_max_pd(d, _mm512_setzero_pd()), _mm512_set1_pd(4294967295.0));
    return _mm512_cvttpd_epu32(d);
}

// texcoord in every lane: mask for a side that wraps, -1 for one that clamps.
WIDE inline __m256i texels(__m512d t, int size, int mask) {
    __m512d f = _mm512_mul_pd(t, _mm512_set1_pd(static_cast<double>(size)));
    f = _mm512_max_pd(f, _mm512_set1_pd(-1073741824.0)); // a NaN becomes the low limit
    f = _mm512_min_pd(f, _mm512_set1_pd(1073741823.0));
    const __m256i i =
        _mm512_cvtpd_epi32(_mm512_roundscale_pd(f, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
    if (mask >= 0) return _mm256_and_si256(i, _mm256_set1_epi32(mask));
    return _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()),
                            _mm256_set1_epi32(size - 1));
}

template <bool TEX, bool GOURAUD, bool PERSP>
WIDE void span(const SHADE &s, const SPAN &p, int y, int x0, int x1) {
    const __m512d q0 = _mm512_set1_pd(p.q), dq = _mm512_set1_pd(p.dq);
    const __m512d z0 = _mm512_set1_pd(p.z), dz = _mm512_set1_pd(p.dz);
    const __m512d u0 = _mm512_set1_pd(p.u), du = _mm512_set1_pd(p.du);
    const __m512d v0 = _mm512_set1_pd(p.v), dv = _mm512_set1_pd(p.dv);
    const __m512d r0 = _mm512_set1_pd(p.r), dr = _mm512_set1_pd(p.dr);
    const __m512d g0 = _mm512_set1_pd(p.g), dg = _mm512_set1_pd(p.dg);
    const __m512d b0 = _mm512_set1_pd(p.b), db = _mm512_set1_pd(p.db);
    const __m512d a0 = _mm512_set1_pd(p.a), da = _mm512_set1_pd(p.da);
    const __m512d flatw = _mm512_set1_pd(PERSP ? 0.0 : (p.q > 1e-300 ? 1.0 / p.q : 0.0));
    const __m512d bias = _mm512_set1_pd(static_cast<double>(s.bias));
    const auto [depthtest, lessequal, depthwrite, colours, depths, rgb, argb, width, height, maskx,
                masky, keyed] = spanread(s, y, TEX);
    const bool plain = TEX && !GOURAUD && p.plain; // the texel's own colour is written
    const int blend = s.blend;
    const bool alphadrop = TEX && blend == 1;
    const __m256i alpharef = _mm256_set1_epi32(s.alpharef);
    const __m256i white = _mm256_set1_epi32(255), half = _mm256_set1_epi32(127);
    const __m256i fr = _mm256_set1_epi32(p.fr), fg = _mm256_set1_epi32(p.fg);
    const __m256i fb = _mm256_set1_epi32(p.fb), fa = _mm256_set1_epi32(p.fa);
    __m512d i = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7);
    for (int x = x0; x <= x1; x += 8, i = _mm512_add_pd(i, _mm512_set1_pd(8.0))) {
        const int n = std::min(8, x1 - x + 1);
        __mmask8 pass = static_cast<__mmask8>((1u << n) - 1);
        __m512d w = flatw;
        if (PERSP) {
            const __m512d q = _mm512_add_pd(q0, _mm512_mul_pd(dq, i));
            w = _mm512_maskz_div_pd(_mm512_cmp_pd_mask(q, _mm512_set1_pd(1e-300), _CMP_GT_OQ),
                                    _mm512_set1_pd(1.0), q);
        }
        const __m256i d = depthsof(_mm512_mul_pd(_mm512_add_pd(z0, _mm512_mul_pd(dz, i)), w), bias);
        uint32_t *const depth = depths + x;
        if (depthtest) {
            const __m256i old = _mm256_maskz_loadu_epi32(pass, depth);
            pass = lessequal ? _mm256_mask_cmple_epu32_mask(pass, d, old)
                             : _mm256_mask_cmplt_epu32_mask(pass, d, old);
            if (!pass) continue;
        }
        uint16_t *const out = colours + x;
        __m256i texel = _mm256_set1_epi32(-1);
        __m256i c;
        if (TEX) {
            const __m256i tu =
                texels(_mm512_mul_pd(_mm512_add_pd(u0, _mm512_mul_pd(du, i)), w), width, maskx);
            const __m256i tv =
                texels(_mm512_mul_pd(_mm512_add_pd(v0, _mm512_mul_pd(dv, i)), w), height, masky);
            const __m256i k =
                _mm256_add_epi32(_mm256_mullo_epi32(tv, _mm256_set1_epi32(width)), tu);
            if (plain) {
                c = fetch(rgb, k);
                if (alphadrop) {
                    // Texels of alpha 0 are dropped: in a keyed texture, those of colour 0.
                    const __m256i a = keyed ? c : _mm256_srli_epi32(fetch(argb, k), 24);
                    pass = _mm256_mask_test_epi32_mask(pass, a, a);
                }
                _mm_mask_storeu_epi16(out, pass, _mm256_cvtepi32_epi16(c));
                if (depthwrite) _mm256_mask_storeu_epi32(depth, pass, d);
                continue;
            }
            texel = fetch(argb, k);
        }
        __m256i r = fr, g = fg, b = fb, a = fa;
        if (GOURAUD) {
            r = channels(_mm512_add_pd(r0, _mm512_mul_pd(dr, i)));
            g = channels(_mm512_add_pd(g0, _mm512_mul_pd(dg, i)));
            b = channels(_mm512_add_pd(b0, _mm512_mul_pd(db, i)));
            a = channels(_mm512_add_pd(a0, _mm512_mul_pd(da, i)));
        }
        // colourpixel, lane by lane.
        const __m256i ta = _mm256_srli_epi32(texel, 24);
        __m256i sr, sg, sb, sa;
        if (blend == 2) {
            sr = r, sg = g, sb = b;
            sa = div255(_mm256_add_epi32(_mm256_mullo_epi32(ta, a), half));
        } else {
            if (alphadrop) pass = _mm256_mask_test_epi32_mask(pass, ta, ta);
            const __m256i tr = _mm256_and_si256(_mm256_srli_epi32(texel, 16), white);
            const __m256i tg = _mm256_and_si256(_mm256_srli_epi32(texel, 8), white);
            const __m256i tb = _mm256_and_si256(texel, white);
            sr = div255(_mm256_add_epi32(_mm256_mullo_epi32(tr, r), half));
            sg = div255(_mm256_add_epi32(_mm256_mullo_epi32(tg, g), half));
            sb = div255(_mm256_add_epi32(_mm256_mullo_epi32(tb, b), half));
            sa = a;
        }
        pass = _mm256_mask_cmpge_epi32_mask(pass, sa, alpharef);
        const __mmask8 mix = _mm256_mask_cmplt_epi32_mask(pass, sa, white);
        if (mix) {
            // unpack565 of the page, blended by sa.
            const __m256i was = _mm256_cvtepu16_epi32(_mm_maskz_loadu_epi16(mix, out));
            const __m256i r5 = _mm256_srli_epi32(was, 11);
            const __m256i g6 = _mm256_and_si256(_mm256_srli_epi32(was, 5), _mm256_set1_epi32(63));
            const __m256i b5 = _mm256_and_si256(was, _mm256_set1_epi32(31));
            const __m256i pr = _mm256_or_si256(_mm256_slli_epi32(r5, 3), _mm256_srli_epi32(r5, 2));
            const __m256i pg = _mm256_or_si256(_mm256_slli_epi32(g6, 2), _mm256_srli_epi32(g6, 4));
            const __m256i pb = _mm256_or_si256(_mm256_slli_epi32(b5, 3), _mm256_srli_epi32(b5, 2));
            const __m256i na = _mm256_sub_epi32(white, sa);
            sr = _mm256_mask_mov_epi32(sr, mix, over(sr, pr, sa, na));
            sg = _mm256_mask_mov_epi32(sg, mix, over(sg, pg, sa, na));
            sb = _mm256_mask_mov_epi32(sb, mix, over(sb, pb, sa, na));
        }
        c = pack(sr, sg, sb);
        _mm_mask_storeu_epi16(out, pass, _mm256_cvtepi32_epi16(c));
        if (depthwrite) _mm256_mask_storeu_epi32(depth, pass, d);
    }
}

const bool avx512 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
}();

constexpr SPANFN spans[8] = {
    span<false, false, false>, span<false, false, true>, span<false, true, false>,
    span<false, true, true>,   span<true, false, false>, span<true, false, true>,
    span<true, true, false>,   span<true, true, true>,
};

// The wide span for a span of these kinds in the shade's states, or null.
SPANFN choose(const SHADE &s, bool textured, bool gouraud, bool persp) {
    if (!avx512 || (textured && s.wrap && (s.texmaskx < 0 || s.texmasky < 0))) return nullptr;
    return spans[(textured ? 4 : 0) + (gouraud ? 2 : 0) + (persp ? 1 : 0)];
}

#undef WIDE
#pragma GCC diagnostic pop

} // namespace wide

// ---- the span level

// The highest level the processor has.
int32_t topspanlevel() {
    return wide::avx512 ? VORTIK_SPANSAVX512 : fast::avx2 ? VORTIK_SPANSAVX2 : VORTIK_SPANSSCALAR;
}

// The level asked for, held to what the processor has (negative: the highest).
int32_t spanlevelfor(intptr_t asked) {
    const int32_t top = topspanlevel();
    return asked < 0 || asked > top ? top : static_cast<int32_t>(asked);
}

constexpr const char *spanlevelnames[3] = {"scalar", "avx2", "avx512"};

// The level VORTIK_SPANS names, -1 for none.
intptr_t askedspanlevel() {
    const char *e = std::getenv("VORTIK_SPANS");
    const std::string_view name = e ? e : "";
    for (intptr_t level = 0; level < 3; level++)
        if (name == spanlevelnames[level]) return level;
    return -1;
}

int32_t spanlevel = spanlevelfor(askedspanlevel());

// When VORTIK_SPANS is set, the host's log says which spans it chose.
void reportspanlevel() {
    const char *e = std::getenv("VORTIK_SPANS");
    if (!e || !drv.host || !drv.host->hostreport) return;
    char line[160];
    std::snprintf(line, sizeof line, "[VORTIK] VORTIK_SPANS=%s: %s spans%s\n", e,
                  spanlevelnames[spanlevel],
                  askedspanlevel() < 0 ? " (the name is not scalar, avx2 or avx512)"
                  : askedspanlevel() > spanlevel ? " (as far as the processor has them)"
                                                 : "");
    drv.host->hostreport(2, line);
}

// The span for a span of these kinds at the level in use.
SPANFN spanfor(const SHADE &s, const SPAN &p, bool textured, bool gouraud, bool persp) {
    SPANFN run = spanlevel >= VORTIK_SPANSAVX512 ? wide::choose(s, textured, gouraud, persp) : nullptr;
    if (!run && spanlevel >= VORTIK_SPANSAVX2) run = fast::choose(s, p, textured, gouraud, persp);
    return run ? run : spans[(textured ? 4 : 0) + (gouraud ? 2 : 0) + (persp ? 1 : 0)];
}

// A triangle whose vertices lie within the guard band.
void rastertri(const SHADE &s, const RV &a, const RV &b0, const RV &c0) {
    const RV *pa = &a, *pb = &b0, *pc = &c0;
    int64_t X[3], Y[3];
    constexpr int64_t LIMIT = int64_t{1} << 28;
    auto snap = [](double v) {
        v *= SUBPIXEL;
        return v > -LIMIT && v < LIMIT ? static_cast<int64_t>(std::llround(v)) : LIMIT + 1;
    };
    X[0] = snap(pa->x), Y[0] = snap(pa->y);
    X[1] = snap(pb->x), Y[1] = snap(pb->y);
    X[2] = snap(pc->x), Y[2] = snap(pc->y);
    for (int k = 0; k < 3; k++) // inside the guard band, so the edge products cannot overflow
        if (X[k] < -LIMIT || X[k] > LIMIT || Y[k] < -LIMIT || Y[k] > LIMIT) return;
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0) return;
    if (area < 0) {
        std::swap(pb, pc);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        area = -area;
    }
    const int64_t miny = std::min({Y[0], Y[1], Y[2]}), maxy = std::max({Y[0], Y[1], Y[2]});
    const int64_t minx = std::min({X[0], X[1], X[2]}), maxx = std::max({X[0], X[1], X[2]});
    const int y0 = static_cast<int>(std::max<int64_t>(drv.clipt, floordiv(miny, SUBPIXEL)));
    const int y1 = static_cast<int>(std::min<int64_t>(drv.clipb - 1, floordiv(maxy, SUBPIXEL)));
    const int bx0 = static_cast<int>(std::max<int64_t>(drv.clipl, floordiv(minx, SUBPIXEL)));
    const int bx1 = static_cast<int>(std::min<int64_t>(drv.clipr - 1, floordiv(maxx, SUBPIXEL)));
    if (y0 > y1 || bx0 > bx1) return;

    // Edge k runs from vertex k to vertex k + 1; E = A x + B y + C, inside where E >= 0.
    int64_t A[3], B[3], C[3];
    for (int k = 0; k < 3; k++) {
        const int j = (k + 1) % 3;
        const int64_t dx = X[j] - X[k], dy = Y[j] - Y[k];
        A[k] = -dy;
        B[k] = dx;
        C[k] = dy * X[k] - dx * Y[k];
        const bool top = dy == 0 && dx > 0, left = dy < 0;
        if (!top && !left) C[k] -= 1; // a centre on this edge belongs to the neighbour
    }

    // Attribute planes over the vertices' own positions: faces of one plane then give one
    // depth at a pixel, whatever their sizes, where planes over the snapped positions
    // differed by up to a sixteenth of a pixel's change in depth (near the horizon, more
    // than the bias that keeps the field's layers apart). A sliver whose own area vanishes
    // takes the snapped positions.
    double xa = pa->x, ya = pa->y, xb = pb->x, yb = pb->y, xc = pc->x, yc = pc->y;
    double twice = (xb - xa) * (yc - ya) - (xc - xa) * (yb - ya);
    if (!(twice > 0.25 / SUBPIXEL)) {
        xa = X[0] / double(SUBPIXEL), ya = Y[0] / double(SUBPIXEL);
        xb = X[1] / double(SUBPIXEL), yb = Y[1] / double(SUBPIXEL);
        xc = X[2] / double(SUBPIXEL), yc = Y[2] / double(SUBPIXEL);
        twice = (xb - xa) * (yc - ya) - (xc - xa) * (yb - ya);
    }
    const double inv = 1.0 / twice;
    const double e1x = (yc - ya) * inv, e1y = (xc - xa) * inv;
    const double e2x = (yb - ya) * inv, e2y = (xb - xa) * inv;
    auto plane = [&](double fa, double fb, double fc) {
        return PLANE{fa, (fb - fa) * e1x - (fc - fa) * e2x, (fc - fa) * e2y - (fb - fa) * e1y};
    };
    const bool textured = s.tex != nullptr;
    const bool gouraud = pa->r != pb->r || pa->r != pc->r || pa->g != pb->g || pa->g != pc->g ||
                         pa->b != pb->b || pa->b != pc->b || pa->a != pb->a || pa->a != pc->a;
    const bool persp = pa->q != pb->q || pa->q != pc->q;
    const PLANE zero{0, 0, 0};
    const PLANE pq = plane(pa->q, pb->q, pc->q), pz = plane(pa->zq, pb->zq, pc->zq);
    const PLANE pu = textured ? plane(pa->uq, pb->uq, pc->uq) : zero;
    const PLANE pv = textured ? plane(pa->vq, pb->vq, pc->vq) : zero;
    const PLANE pr = gouraud ? plane(pa->r, pb->r, pc->r) : zero;
    const PLANE pg = gouraud ? plane(pa->g, pb->g, pc->g) : zero;
    const PLANE pbl = gouraud ? plane(pa->b, pb->b, pc->b) : zero;
    const PLANE pal = gouraud ? plane(pa->a, pb->a, pc->a) : zero;
    SPAN sp{};
    sp.dq = pq.dx, sp.dz = pz.dx, sp.du = pu.dx, sp.dv = pv.dx;
    sp.dr = pr.dx, sp.dg = pg.dx, sp.db = pbl.dx, sp.da = pal.dx;
    sp.fr = channel(pa->r), sp.fg = channel(pa->g), sp.fb = channel(pa->b), sp.fa = channel(pa->a);
    sp.plain = sp.fr == 255 && sp.fg == 255 && sp.fb == 255 && sp.fa == 255 && s.blend != 2 &&
               s.alpharef <= 255;
    const SPANFN run = spanfor(s, sp, textured, gouraud, persp);

    // With row = E at sample x 0 of a row: where A > 0 the row's first pixel is
    // ceil((ceil(-row / A) - 8) / 16) = ceil((-row - 8A) / 16A); where A < 0 its last is
    // floor((floor(row / -A) - 8) / 16) = floor((row + 8A) / -16A). From row to row, row
    // grows by 16B: each quotient is kept with its remainder and stepped, not divided again.
    int64_t quot[3] = {}, rem[3] = {}, den[3] = {}, dquot[3] = {}, drem[3] = {};
    const int64_t sy0 = int64_t{y0} * SUBPIXEL + SUBPIXEL / 2;
    for (int k = 0; k < 3; k++) {
        if (A[k] == 0) continue;
        const int64_t row = B[k] * sy0 + C[k];
        const int64_t num = A[k] > 0 ? -row - SUBPIXEL / 2 * A[k] : row + SUBPIXEL / 2 * A[k];
        const int64_t step = (A[k] > 0 ? -SUBPIXEL : SUBPIXEL) * B[k];
        den[k] = SUBPIXEL * (A[k] > 0 ? A[k] : -A[k]);
        quot[k] = floordiv(num, den[k]);
        rem[k] = num - quot[k] * den[k];
        dquot[k] = floordiv(step, den[k]);
        drem[k] = step - dquot[k] * den[k];
    }
    for (int y = y0; y <= y1; y++) {
        int64_t lo = bx0, hi = bx1;
        bool empty = false;
        for (int k = 0; k < 3; k++) {
            if (A[k] > 0) {
                lo = std::max(lo, quot[k] + (rem[k] != 0));
            } else if (A[k] < 0) {
                hi = std::min(hi, quot[k]);
            } else if (B[k] * (int64_t{y} * SUBPIXEL + SUBPIXEL / 2) + C[k] < 0) {
                empty = true;
            }
            quot[k] += dquot[k];
            rem[k] += drem[k];
            if (rem[k] >= den[k] && A[k] != 0) {
                rem[k] -= den[k];
                quot[k]++;
            }
        }
        if (empty || lo > hi) continue;
        const double cy = y + 0.5 - ya, cx = static_cast<double>(lo) + 0.5 - xa;
        auto base = [&](const PLANE &p) { return p.f0 + p.dx * cx + p.dy * cy; };
        sp.q = base(pq), sp.z = base(pz), sp.u = base(pu), sp.v = base(pv);
        sp.r = base(pr), sp.g = base(pg), sp.b = base(pbl), sp.a = base(pal);
        run(s, sp, y, static_cast<int>(lo), static_cast<int>(hi));
    }
}

RV lerp(const RV &p, const RV &q, double t) {
    RV o;
    o.x = p.x + (q.x - p.x) * t;
    o.y = p.y + (q.y - p.y) * t;
    o.q = p.q + (q.q - p.q) * t;
    o.zq = p.zq + (q.zq - p.zq) * t;
    o.uq = p.uq + (q.uq - p.uq) * t;
    o.vq = p.vq + (q.vq - p.vq) * t;
    o.r = p.r + (q.r - p.r) * t;
    o.g = p.g + (q.g - p.g) * t;
    o.b = p.b + (q.b - p.b) * t;
    o.a = p.a + (q.a - p.a) * t;
    return o;
}

// A triangle: culled by its screen area, cut to the guard band when it reaches past it.
void triangle(const SHADE &s, const RV &a, const RV &b, const RV &c) {
    const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (drv.cull == 1 && !(area > 0.0)) return;
    if (drv.cull == 2 && !(area < 0.0)) return;
    const double lox = drv.clipl - GUARD, hix = drv.clipr + GUARD;
    const double loy = drv.clipt - GUARD, hiy = drv.clipb + GUARD;
    auto inside = [&](const RV &v) { return v.x >= lox && v.x <= hix && v.y >= loy && v.y <= hiy; };
    if (inside(a) && inside(b) && inside(c)) {
        rastertri(s, a, b, c);
        return;
    }
    // Cut the polygon one side at a time. An edge's crossing is computed from its end
    // points in a fixed order, so neighbours that share the edge agree on it.
    RV buf[2][12];
    int n = 3;
    buf[0][0] = a, buf[0][1] = b, buf[0][2] = c;
    int cur = 0;
    for (int side = 0; side < 4 && n >= 3; side++) {
        auto value = [&](const RV &v) {
            switch (side) {
                case 0: return v.x - lox;
                case 1: return hix - v.x;
                case 2: return v.y - loy;
                default: return hiy - v.y;
            }
        };
        int m = 0;
        for (int k = 0; k < n; k++) {
            const RV &p = buf[cur][k], &q = buf[cur][(k + 1) % n];
            const double dp = value(p), dq = value(q);
            if (dp >= 0) buf[cur ^ 1][m++] = p;
            if ((dp >= 0) != (dq >= 0)) {
                // From the end nearer the side, so that a far end (up to the largest
                // float) does not swamp the result with its rounding.
                const bool order = std::fabs(dp) != std::fabs(dq)
                                       ? std::fabs(dp) < std::fabs(dq)
                                       : std::tie(p.x, p.y) < std::tie(q.x, q.y);
                const RV &s0 = order ? p : q, &s1 = order ? q : p;
                const double d0 = order ? dp : dq, d1 = order ? dq : dp;
                RV cut = lerp(s0, s1, d0 / (d0 - d1));
                switch (side) { // exactly on the side
                    case 0: cut.x = lox; break;
                    case 1: cut.x = hix; break;
                    case 2: cut.y = loy; break;
                    default: cut.y = hiy; break;
                }
                buf[cur ^ 1][m++] = cut;
            }
        }
        n = m;
        cur ^= 1;
    }
    for (int k = 1; k + 1 < n; k++) rastertri(s, buf[cur][0], buf[cur][k], buf[cur][k + 1]);
}

bool ready() { return drv.width != 0; }

void drawtriangle(const VORTIKVERTEX *a, const VORTIKVERTEX *b, const VORTIKVERTEX *c) {
    if (!ready() || !a || !b || !c) return;
    const VORTIKVERTEX *in[3] = {a, b, c};
    RV v[3];
    if (!convert(in, 3, v)) return;
    triangle(shadestate(), v[0], v[1], v[2]);
}

void drawquadof(const VORTIKVERTEX *a, const VORTIKVERTEX *b, const VORTIKVERTEX *c,
                const VORTIKVERTEX *d) {
    if (!ready() || !a || !b || !c || !d) return;
    const VORTIKVERTEX *in[4] = {a, b, c, d};
    RV v[4];
    if (!convert(in, 4, v)) return;
    const SHADE s = shadestate();
    triangle(s, v[0], v[1], v[2]);
    triangle(s, v[0], v[2], v[3]);
}

void drawlineof(const VORTIKVERTEX *a, const VORTIKVERTEX *b) {
    if (!ready() || !a || !b) return;
    const VORTIKVERTEX *in[2] = {a, b};
    RV v[2];
    if (!convert(in, 2, v)) return;
    const double lim = 1 << 20;
    if (std::fabs(v[0].x) > lim || std::fabs(v[0].y) > lim || std::fabs(v[1].x) > lim ||
        std::fabs(v[1].y) > lim)
        return;
    const SHADE s = shadestate();
    const int x0 = static_cast<int>(std::floor(v[0].x)), y0 = static_cast<int>(std::floor(v[0].y));
    const int x1 = static_cast<int>(std::floor(v[1].x)), y1 = static_cast<int>(std::floor(v[1].y));
    // Bresenham's line in closed form: at step k along the longer axis the shorter one has
    // moved round(k x minor / major) (halves up), so the walk can start where the clip
    // rectangle begins.
    const int64_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const bool xmajor = dx > dy;
    const int64_t major = xmajor ? dx : dy, minor = xmajor ? dy : dx;
    const int64_t m0 = xmajor ? x0 : y0, n0 = xmajor ? y0 : x0;
    const int64_t sm = (xmajor ? x1 > x0 : y1 > y0) ? 1 : -1;
    const int64_t sn = (xmajor ? y1 > y0 : x1 > x0) ? 1 : -1;
    const int64_t lo = xmajor ? drv.clipl : drv.clipt, hi = (xmajor ? drv.clipr : drv.clipb) - 1;
    int64_t k0 = sm > 0 ? lo - m0 : m0 - hi, k1 = sm > 0 ? hi - m0 : m0 - lo;
    k0 = std::max<int64_t>(k0, 0);
    k1 = std::min<int64_t>(k1, major - 1);
    for (int64_t k = k0; k <= k1; k++) {
        const int64_t m = m0 + sm * k, n = n0 + sn * ((2 * k * minor + major) / (2 * major));
        const int64_t x = xmajor ? m : n, y = xmajor ? n : m;
        if (x < drv.clipl || x >= drv.clipr || y < drv.clipt || y >= drv.clipb) continue;
        const RV p = lerp(v[0], v[1], static_cast<double>(k) / static_cast<double>(major));
        pixel(s, static_cast<int>(x), static_cast<int>(y), p.q, p.zq, p.uq, p.vq, channel(p.r),
              channel(p.g), channel(p.b), channel(p.a));
    }
}

void drawpointof(const VORTIKVERTEX *a) {
    if (!ready() || !a) return;
    const VORTIKVERTEX *in[1] = {a};
    RV v;
    if (!convert(in, 1, &v)) return;
    const double fx = std::floor(v.x), fy = std::floor(v.y);
    if (fx < drv.clipl || fx >= drv.clipr || fy < drv.clipt || fy >= drv.clipb) return;
    pixel(shadestate(), static_cast<int>(fx), static_cast<int>(fy), v.q, v.zq, v.uq, v.vq,
          channel(v.r), channel(v.g), channel(v.b), channel(v.a));
}

bool countok(int count, const void *vertices) {
    return vertices && count > 0 && count <= VORTIK_MAXCOUNT;
}

// n indices of a mesh primitive, each within the largest mesh index.
bool indicesok(const uint32_t *indices, int n) {
    for (int k = 0; k < n; k++)
        if (indices[k] > VORTIK_MAXINDEX) return false;
    return true;
}

} // namespace

// ---- the entry points

VORTIK_EXPORT const VORTIKABOUT *VORTIK_about() { return &aboutrecord; }

VORTIK_EXPORT void VORTIK_clearwindow() {
    uint16_t *page = drawpage();
    if (!page) return;
    const uint32_t c = drv.clearcolour;
    const uint16_t p = pack565((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    for (int y = drv.clipt; y < drv.clipb; y++) {
        const size_t row = static_cast<size_t>(y) * drv.width;
        std::fill(page + row + drv.clipl, page + row + drv.clipr, p);
        std::fill(drv.depth.begin() + static_cast<std::ptrdiff_t>(row + drv.clipl),
                  drv.depth.begin() + static_cast<std::ptrdiff_t>(row + drv.clipr), 0xFFFFFFFFu);
    }
}

VORTIK_EXPORT void VORTIK_clip(int left, int top, int right, int bottom) {
    drv.clipl = std::clamp(left, 0, drv.width);
    drv.clipr = std::clamp(right, drv.clipl, drv.width);
    drv.clipt = std::clamp(top, 0, drv.height);
    drv.clipb = std::clamp(bottom, drv.clipt, drv.height);
}

VORTIK_EXPORT void VORTIK_drawline(const VORTIKVERTEX *a, const VORTIKVERTEX *b) {
    drawlineof(a, b);
}

VORTIK_EXPORT void VORTIK_drawlinemesh(int count, const VORTIKVERTEX *vertices,
                                       const uint32_t *indices) {
    if (!countok(count, vertices) || !indices) return;
    for (int k = 0; k < count; k++) {
        const uint32_t *i = indices + 2 * static_cast<size_t>(k);
        if (indicesok(i, 2)) drawlineof(vertices + i[0], vertices + i[1]);
    }
}

VORTIK_EXPORT void VORTIK_drawlinestrip(int count, const VORTIKVERTEX *vertices) {
    if (!countok(count, vertices)) return;
    for (int k = 0; k < count; k++) drawlineof(vertices + k, vertices + k + 1);
}

VORTIK_EXPORT void VORTIK_drawpoint(const VORTIKVERTEX *a) { drawpointof(a); }

VORTIK_EXPORT void VORTIK_drawpointstrip(int count, const VORTIKVERTEX *vertices) {
    if (!countok(count, vertices)) return;
    for (int k = 0; k < count; k++) drawpointof(vertices + k);
}

VORTIK_EXPORT void VORTIK_drawpointmesh(int count, const VORTIKVERTEX *vertices,
                                        const uint32_t *indices) {
    if (!countok(count, vertices) || !indices) return;
    for (int k = 0; k < count; k++)
        if (indicesok(indices + k, 1)) drawpointof(vertices + indices[k]);
}

VORTIK_EXPORT void VORTIK_drawquad(const VORTIKVERTEX *a, const VORTIKVERTEX *b,
                                   const VORTIKVERTEX *c, const VORTIKVERTEX *d) {
    drawquadof(a, b, c, d);
}

VORTIK_EXPORT void VORTIK_drawquadmesh(int count, const VORTIKVERTEX *vertices,
                                       const uint32_t *indices) {
    if (!countok(count, vertices) || !indices) return;
    for (int k = 0; k < count; k++) {
        const uint32_t *i = indices + 4 * static_cast<size_t>(k);
        if (indicesok(i, 4))
            drawquadof(vertices + i[0], vertices + i[1], vertices + i[2], vertices + i[3]);
    }
}

VORTIK_EXPORT void VORTIK_drawtri(const VORTIKVERTEX *a, const VORTIKVERTEX *b,
                                  const VORTIKVERTEX *c) {
    drawtriangle(a, b, c);
}

VORTIK_EXPORT void VORTIK_drawtrifan(int count, const VORTIKVERTEX *vertices) {
    if (!countok(count, vertices)) return;
    for (int k = 0; k < count; k++) drawtriangle(vertices, vertices + k + 1, vertices + k + 2);
}

VORTIK_EXPORT void VORTIK_drawtrimesh(int count, const VORTIKVERTEX *vertices,
                                      const uint32_t *indices) {
    if (!countok(count, vertices) || !indices) return;
    for (int k = 0; k < count; k++) {
        const uint32_t *i = indices + 3 * static_cast<size_t>(k);
        if (indicesok(i, 3)) drawtriangle(vertices + i[0], vertices + i[1], vertices + i[2]);
    }
}

VORTIK_EXPORT void VORTIK_drawtristrip(int count, const VORTIKVERTEX *vertices) {
    if (!countok(count, vertices)) return;
    for (int k = 0; k < count; k++) {
        // Every other triangle is turned round so that the strip keeps one winding.
        if (k & 1)
            drawtriangle(vertices + k + 1, vertices + k, vertices + k + 2);
        else
            drawtriangle(vertices + k, vertices + k + 1, vertices + k + 2);
    }
}

VORTIK_EXPORT void VORTIK_flushwindow() {
    if (ready() && drv.target != VORTIK_BACK) show(drv.frontpage, 0);
}

VORTIK_EXPORT void VORTIK_idle() {
    const VORTIKDISPLAY *d = display();
    if (!d || !drv.front) return;
    if (d->islost(drv.front) != DDXERR_SURFACELOST && d->islost(drv.back) != DDXERR_SURFACELOST)
        return;
    lockdisplay(1);
    const int ok = recover();
    lockdisplay(0);
    if (ok) show(drv.frontpage, 0); // the picture shown comes back with its surfaces
}

VORTIK_EXPORT int VORTIK_init() {
    drv.cull = 0;
    drv.clearcolour = 0;
    drv.depthon = 0;
    drv.lessequal = 1;
    drv.wrap = 1;
    drv.nodepthwrite = 0;
    drv.blend = 0;
    drv.alpharef = 0;
    drv.bias = 0;
    drv.texture = 0;
    drv.target = VORTIK_BACK;
    return 1;
}

VORTIK_EXPORT int VORTIK_is() { return 1; }

VORTIK_EXPORT void *VORTIK_lockwindow() { return drawpage(); }

VORTIK_EXPORT void VORTIK_pageflip() {
    if (!ready()) return;
    const int backpage = drv.frontpage ^ 1;
    show(backpage, 1);
    drv.frontpage = backpage;
}

VORTIK_EXPORT void VORTIK_readrect(int x, int y, int width, int height, uint16_t *pixels) {
    if (!pixels || width <= 0 || height <= 0) return;
    const uint16_t *page = ready() ? drv.pages[drv.frontpage].data() : nullptr;
    for (int row = 0; row < height; row++) {
        for (int col = 0; col < width; col++) {
            const int64_t sx = int64_t{x} + col, sy = int64_t{y} + row;
            uint16_t p = 0;
            if (page && sx >= 0 && sy >= 0 && sx < drv.width && sy < drv.height)
                p = page[static_cast<size_t>(sy) * drv.width + static_cast<size_t>(sx)];
            std::memcpy(pixels + static_cast<size_t>(row) * width + col, &p, 2);
        }
    }
}

VORTIK_EXPORT void VORTIK_restore() {
    if (drvgone) return;
    teardown();
    resettextures();
}

VORTIK_EXPORT int VORTIK_selectdisplay(int card) { return card == 0 ? 1 : 0; }

VORTIK_EXPORT void VORTIK_setstate(int32_t code, intptr_t value) {
    switch (code) {
        case VORTIK_STATE_CULL: drv.cull = value == 1 ? 1 : value == 2 ? 2 : 0; break;
        case VORTIK_STATE_CLEARCOLOUR: drv.clearcolour = static_cast<uint32_t>(value); break;
        case VORTIK_STATE_DEPTH: drv.depthon = value != 0; break;
        case VORTIK_STATE_DITHER: drv.dither = value; break;
        case VORTIK_STATE_DEPTHLESSEQUAL: drv.lessequal = value != 0; break;
        case VORTIK_STATE_WRAP: drv.wrap = value != 0; break;
        case VORTIK_STATE_NODEPTHWRITE: drv.nodepthwrite = value != 0; break;
        case VORTIK_STATE_BLEND:
            drv.blend = value >= 0 && value <= 2 ? static_cast<int>(value) : 0;
            break;
        case VORTIK_STATE_ALPHATEST:
            drv.alpharef = static_cast<int>(std::clamp<intptr_t>(value, 0, 256));
            break;
        case VORTIK_STATE_MODE: drv.openmode = value; break;
        case VORTIK_STATE_HOST:
            drv.host = reinterpret_cast<const VORTIKHOST *>(value);
            reportspanlevel();
            break;
        case VORTIK_STATE_FOG: drv.fog = value; break;
        case VORTIK_STATE_DEPTHBIAS:
            drv.bias = static_cast<int32_t>(std::clamp<intptr_t>(value, -(1 << 24), 1 << 24));
            break;
        case VORTIK_STATE_WINDOW: drv.window = static_cast<PLATWINDOW>(value); break;
        case VORTIK_STATE_SPANS: spanlevel = spanlevelfor(value); break;
        case VORTIK_STATE_SPANSINUSE:
            if (value) *reinterpret_cast<int32_t *>(value) = spanlevel;
            break;
        default: break; // unknown codes are ignored
    }
}

VORTIK_EXPORT void VORTIK_settexture(uint32_t handle) {
    drv.texture = texture(handle) ? handle : 0;
}

VORTIK_EXPORT int VORTIK_setvideomode(int mode, int page, int backbuffers) {
    (void)backbuffers; // one back buffer: the flip chain of two pages
    const VORTIKDISPLAY *d = display();
    if (!d || !drv.window || (mode != VORTIK_MODE640 && mode != VORTIK_MODE640STEREO)) return 0;
    teardown();
    DDXOBJECT *object = d->create(0);
    if (!object) return 0;
    if (drv.host->hostdirectdraw(object) != DDX_OK) {
        d->release(object);
        return 0;
    }
    drv.object = object;
    drv.width = 640;
    drv.height = mode == VORTIK_MODE640STEREO ? 502 : 480;
    lockdisplay(1);
    const int built = buildchain();
    lockdisplay(0);
    if (!built) {
        teardown();
        return 0;
    }
    drv.videomode = mode;
    const size_t n = static_cast<size_t>(drv.width) * drv.height;
    for (auto &p : drv.pages) p.assign(n, 0);
    drv.depth.assign(n, 0xFFFFFFFFu);
    drv.frontpage = 0;
    drv.target = page == VORTIK_FRONT ? VORTIK_FRONT : VORTIK_BACK;
    drv.clipl = drv.clipt = 0;
    drv.clipr = drv.width;
    drv.clipb = drv.height;
    if (drv.host->hostreporthook) drv.host->hostreporthook(2, 0);
    return 1;
}

VORTIK_EXPORT int VORTIK_sync(int) { return 1; }

VORTIK_EXPORT uint32_t VORTIK_talloc(int width, int height, int32_t format, int32_t, int32_t) {
    if (width < 1 || height < 1 || width > VORTIK_MAXTEXTURE || height > VORTIK_MAXTEXTURE)
        return 0;
    if (format != VORTIK_TEX_INDEXED && format != VORTIK_TEX_RGB565 && format != VORTIK_TEX_ALPHA8)
        return 0;
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
    if (drv.texturebytes + bytes > TEXTUREBUDGET) return 0;
    size_t slot = 0;
    while (slot < drv.textures.size() && drv.textures[slot].format) slot++;
    if (slot == drv.textures.size()) {
        if (slot >= static_cast<size_t>(VORTIK_MAXTEXTURES)) return 0;
        drv.textures.emplace_back();
    }
    TEXTURE &t = drv.textures[slot];
    t.width = width;
    t.height = height;
    t.format = format;
    t.texels.assign(static_cast<size_t>(width) * height, 0);
    t.rgb.assign(static_cast<size_t>(width) * height, 0);
    t.keyed = true;
    std::fill(std::begin(t.palette), std::end(t.palette), 0u);
    drv.texturebytes += bytes;
    return static_cast<uint32_t>(slot + 1);
}

VORTIK_EXPORT void VORTIK_treset() { resettextures(); }

VORTIK_EXPORT void VORTIK_tupdate(uint32_t handle, const void *pixels, const uint32_t *palette) {
    TEXTURE *t = texture(handle);
    if (!t || !pixels) return;
    const size_t n = t->texels.size();
    const auto *bytes = static_cast<const uint8_t *>(pixels);
    switch (t->format) {
        case VORTIK_TEX_RGB565:
            // The colours kept are the texels sent (their round trip is exact): a picture
            // sent again unchanged changes nothing.
            if (std::memcmp(t->rgb.data(), bytes, 2 * n) == 0) return;
            for (size_t k = 0; k < n; k++) {
                uint16_t p;
                std::memcpy(&p, bytes + 2 * k, 2);
                t->texels[k] = p ? argbof565(p) : 0u;
            }
            break;
        case VORTIK_TEX_ALPHA8:
            for (size_t k = 0; k < n; k++) t->texels[k] = (uint32_t{bytes[k]} << 24) | 0xFFFFFFu;
            break;
        case VORTIK_TEX_INDEXED:
            if (palette) std::memcpy(t->palette, palette, sizeof t->palette);
            for (size_t k = 0; k < n; k++) t->texels[k] = t->palette[bytes[k]];
            break;
        default: break;
    }
    t->keyed = true;
    for (size_t k = 0; k < n; k++) {
        const uint32_t c = t->texels[k];
        t->rgb[k] = pack565((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
        if ((c < 0x01000000u) != (t->rgb[k] == 0)) t->keyed = false;
    }
}

VORTIK_EXPORT void VORTIK_unlockwindow(void *) {
    if (ready() && drv.target != VORTIK_BACK) show(drv.frontpage, 0);
}

VORTIK_EXPORT void VORTIK_window(int page) {
    drv.target = page == VORTIK_FRONT ? VORTIK_FRONT : VORTIK_BACK;
}

VORTIK_EXPORT void VORTIK_writerect(int x, int y, int width, int height, const uint16_t *pixels) {
    uint16_t *page = drawpage();
    if (!page || !pixels || width <= 0 || height <= 0) return;
    for (int row = 0; row < height; row++) {
        const int64_t sy = int64_t{y} + row;
        if (sy < 0 || sy >= drv.height) continue;
        for (int col = 0; col < width; col++) {
            const int64_t sx = int64_t{x} + col;
            if (sx < 0 || sx >= drv.width) continue;
            std::memcpy(page + static_cast<size_t>(sy) * drv.width + static_cast<size_t>(sx),
                        pixels + static_cast<size_t>(row) * width + col, 2);
        }
    }
}
