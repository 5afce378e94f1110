/*
 * Keeps a display in ordinary memory: objects own surfaces, palettes and clippers, and the visible
 * primary is turned into 32-bit frames for a presenter. Locks, blits and overlay updates alter
 * surfaces and raise a changed flag through touched; show then converts the primary, lays overlays
 * over it and hands the frame on, while a flip shows at once. One recursive mutex guards the
 * shared state, since public calls use one another. A mode change marks the surfaces lost, and
 * they refuse locks and blits until restored. An object copies its modes, capabilities and video
 * memory size when created, so these are configured first.
 */
#include "ddx.h"

#include "platpng.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

// Surfaces hold a plain pointer to a palette, so changed entries reach them at once, and
// ddx_releasepalette must clear those pointers before the palette is deleted.
struct DDXPALETTE {
    DDXOBJECT *owner;
    std::array<DDXCOLOUR, 256> entries;
};

struct DDXCLIPPER {
    DDXOBJECT *owner;
    // While this is 0 the clipper cuts nothing, and blits treat the surface as if it had none.
    PLATWINDOW window;
};

// One page of pixels. A flipping chain is a singly linked list through back, starting at the front
// surface; its back buffers point to that front through front, which is null for a chain front or
// a single surface. A flip exchanges the memory of the pages and leaves the structures, caps and
// palettes where they are.
struct DDXSURFACE {
    DDXOBJECT *owner;
    uint32_t caps;
    int width, height, pitch;
    DDXPIXELFORMAT format;
    bool displayformat; // made in the display's format: it must match it to be restored
    std::vector<uint8_t> memory;
    bool lost, locked, videomemory;
    DDXSURFACE *back;  // the next surface of a flipping chain
    DDXSURFACE *front; // a back buffer's chain front
    bool haskey;
    // A raw pixel value in the surface's own format, compared whole with the source pixel during a
    // keyed blit.
    uint32_t colourkey;
    DDXPALETTE *palette;
    DDXCLIPPER *clipper;
    uint32_t fourcc; // 0 for RGB and indexed surfaces
    // An overlay: where it is shown, and on which primary.
    DDXSURFACE *target;
    // The source is in the overlay's pixels and the destination in the primary's.
    // ddx_updateoverlay stores them after validrect has refused empty ones, which matters because
    // compositeoverlays divides by the destination's width and height.
    DDXRECT overlaysource, overlaydest;
    bool keydest;
    // A primary: the destination colour key overlays are keyed to.
    bool hasdestkey;
    uint32_t destkey;
};

// Owns what its three lists hold; ddx_release deletes it all. Back buffers are reached through
// their front and do not appear in the surface list themselves.
struct DDXOBJECT {
    bool emulation;
    uint32_t coop;
    PLATWINDOW window;
    std::vector<DDXSURFACE *> surfaces; // chain fronts and single surfaces
    std::vector<DDXPALETTE *> palettes;
    std::vector<DDXCLIPPER *> clippers;
    DDXSURFACE *primary;
    // Bytes charged for surfaces in video memory, back buffers included. Creation adds pitch times
    // height for the pages, and freesurface takes off the size of a page's memory, so the two must
    // stay equal.
    uint32_t videoused;
    // Copied from the configuration at creation; a later ddx_configure leaves the modes, caps and
    // memory size of a living object alone.
    std::vector<DDXMODESPEC> modes;
    uint32_t caps, videomemory;
};

namespace {

constexpr DDXPIXELFORMAT FORMAT8{8, 0, 0, 0};
constexpr DDXPIXELFORMAT FORMAT565{16, 0xF800, 0x07E0, 0x001F};
constexpr DDXPIXELFORMAT FORMAT32{32, 0xFF0000, 0x00FF00, 0x0000FF};
// Bounds both sides of a surface. A row of 16384 pixels at 4 bytes is 65536 bytes, so offsets
// within a row fit easily in an int.
constexpr int MAXSIZE = 16384;

// The zeros after the bit depth leave the masks and the real size unset: formatofspec then picks
// the usual masks for the depth, and ddx_setdisplaymode uses the size asked for.
constexpr DDXMODESPEC DEFAULTMODES[] = {
    {320, 200, 8, 0, 0, 0, 0, 0},   {320, 240, 8, 0, 0, 0, 0, 0},  {400, 300, 8, 0, 0, 0, 0, 0},
    {512, 384, 8, 0, 0, 0, 0, 0},   {640, 400, 8, 0, 0, 0, 0, 0},  {640, 480, 8, 0, 0, 0, 0, 0},
    {800, 600, 8, 0, 0, 0, 0, 0},   {1024, 768, 8, 0, 0, 0, 0, 0}, {320, 200, 16, 0, 0, 0, 0, 0},
    {320, 240, 16, 0, 0, 0, 0, 0},  {400, 300, 16, 0, 0, 0, 0, 0}, {512, 384, 16, 0, 0, 0, 0, 0},
    {640, 400, 16, 0, 0, 0, 0, 0},  {640, 480, 16, 0, 0, 0, 0, 0}, {800, 600, 16, 0, 0, 0, 0, 0},
    {1024, 768, 16, 0, 0, 0, 0, 0},
};
constexpr uint32_t DEFAULTHARDWARE =
    DDXCAPS_BLT | DDXCAPS_BLTFILL | DDXCAPS_BLTSTRETCH | DDXCAPS_COLORKEY | DDXCAPS_BLTFROMSYSTEM |
    DDXCAPS_FLIP | DDXCAPS_VBLANK | DDXCAPS_OVERLAY | DDXCAPS_OVERLAYFOURCC |
    DDXCAPS_OVERLAYSTRETCH | DDXCAPS_BLTFOURCC;
// Has no FourCC or overlay bits, so by default an emulation object refuses to create FourCC
// surfaces.
constexpr uint32_t DEFAULTEMULATION =
    DDXCAPS_BLT | DDXCAPS_BLTFILL | DDXCAPS_BLTSTRETCH | DDXCAPS_COLORKEY | DDXCAPS_FLIP;

std::recursive_mutex lock;

// What the display is set to: the exclusive object's mode, else the desktop's.
struct SCREEN {
    // One object at most holds the exclusive level. The size, refresh and format below count only
    // while modeset is true, and modeof hides them from the other objects.
    DDXOBJECT *exclusive = nullptr;
    bool modeset = false;
    int width = 0, height = 0, refresh = 0;
    DDXPIXELFORMAT format{};
};
SCREEN screen;
// Every living object. loseall walks it to reach all surfaces, and so do the searches for
// overlays, because an overlay and its primary may belong to different objects.
std::vector<DDXOBJECT *> objects;

std::vector<DDXMODESPEC> configmodes(std::begin(DEFAULTMODES), std::end(DEFAULTMODES));
uint32_t confighardware = DEFAULTHARDWARE, configemulation = DEFAULTEMULATION;
uint32_t configvideomemory = 8u << 20;
// Unlike the values copied into an object, the pad is read whenever pitchof runs, so a change
// reaches new surfaces of existing objects too. Surfaces already made keep their stored pitch.
int configdesktopbits = 32, configpitchpad = 0;

struct REFUSED {
    int width, height, bits;
};
std::vector<REFUSED> refused;
bool failhardware = false;
std::atomic<uint32_t> creations{0};
int32_t fourccerror = DDX_OK; // ddx_failfourcc
int fourccfailures = 0;

// The seam's answer for a call involving a FourCC surface, DDX_OK when none is due.
int32_t fourccfault() {
    // Each due failure is used up by the call that reports it: with a count of 2, the next two
    // calls that ask get fourccerror and the third goes on as usual.
    if (fourccfailures <= 0) return DDX_OK;
    fourccfailures--;
    return fourccerror;
}

// Null until one is set or ddx_presenter chooses one on first use.
const DDXPRESENTER *presenter = nullptr;
// Chosen at creation: the first primary takes it, and later one made at the exclusive level
// replaces it. Releasing the surface leaves it null until another primary is created.
DDXSURFACE *visible = nullptr; // the primary whose picture is shown
bool changed = false;          // the visible primary changed since it was last shown
std::vector<uint32_t> frame;   // the last frame shown
int framew = 0, frameh = 0;
std::atomic<uint32_t> frames{0};

int bytesof(const DDXPIXELFORMAT &f) { return f.bits / 8; }

bool sameformat(const DDXPIXELFORMAT &a, const DDXPIXELFORMAT &b) {
    return a.bits == b.bits && a.rmask == b.rmask && a.gmask == b.gmask && a.bmask == b.bmask;
}

// Rounds the row up to a multiple of 8 bytes, then adds the configured pad: 321 pixels of 16 bits
// are 642 bytes and get a pitch of 648 with no pad. Callers must step rows by the stored pitch,
// not by the width.
int pitchof(int width, const DDXPIXELFORMAT &f) {
    return ((width * bytesof(f) + 7) & ~7) + configpitchpad;
}

DDXPIXELFORMAT formatofspec(const DDXMODESPEC &m) {
    // Depth 8 is settled first, so masks given for an indexed mode are ignored. For other depths
    // one non-zero mask is enough to have all three taken as given.
    if (m.bits == 8) return FORMAT8;
    if (m.rmask | m.gmask | m.bmask) return {m.bits, m.rmask, m.gmask, m.bmask};
    if (m.bits == 16) return FORMAT565;
    if (m.bits == 24) return {24, 0xFF0000, 0x00FF00, 0x0000FF};
    return FORMAT32;
}

void desktopsize(int *width, int *height) {
    // The clamp after this call keeps both sides at 1 or more, so a primary made for the desktop
    // has at least one pixel, and at most MAXSIZE.
    plat_screensize(width, height);
    *width = std::clamp(*width, 1, MAXSIZE);
    *height = std::clamp(*height, 1, MAXSIZE);
}

DDXPIXELFORMAT desktopformat() { return configdesktopbits == 16 ? FORMAT565 : FORMAT32; }

// The mode an object sees: the one it set while it holds the exclusive level, else the
// desktop's.
void modeof(const DDXOBJECT *o, int *width, int *height, DDXPIXELFORMAT *format) {
    if (screen.modeset && screen.exclusive == o) {
        *width = screen.width;
        *height = screen.height;
        *format = screen.format;
    } else {
        desktopsize(width, height);
        *format = desktopformat();
    }
}

// Reaches every page of every object, those in system memory included. It leaves the locked flag
// alone, so a surface lost while locked must still be unlocked.
void loseall() {
    for (DDXOBJECT *o : objects)
        for (DDXSURFACE *s : o->surfaces)
            for (DDXSURFACE *c = s; c; c = c->back) c->lost = true;
}

// Right and bottom are exclusive, so {0, 0, width, height} is the whole surface. Empty and
// reversed rectangles fail, so a caller may divide by the width and height of one that passed.
bool validrect(const DDXRECT &r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height &&
           r.left < r.right && r.top < r.bottom;
}

DDXSURFACE *chainfront(DDXSURFACE *s) { return s->front ? s->front : s; }

// Starts from the chain's front whichever page is given, so the answer covers the whole chain. The
// flag is a pointer to member, which lets one loop serve both lost and locked.
bool chainany(DDXSURFACE *s, bool DDXSURFACE::*flag) {
    for (DDXSURFACE *c = chainfront(s); c; c = c->back)
        if (c->*flag) return true;
    return false;
}

// Makes one zeroed page. It neither enters the page in the owner's list nor charges videoused; the
// creating function does both once nothing can be refused any more.
DDXSURFACE *newsurface(DDXOBJECT *o, uint32_t caps, int width, int height, const DDXPIXELFORMAT &f,
                       bool displayformat, bool video) {
    auto *s = new DDXSURFACE{};
    s->owner = o;
    s->caps = caps | (video ? DDXSURF_VIDEOMEMORY : DDXSURF_SYSTEMMEMORY);
    s->width = width;
    s->height = height;
    s->format = f;
    s->displayformat = displayformat;
    s->pitch = pitchof(width, f);
    s->memory.assign(static_cast<size_t>(s->pitch) * static_cast<size_t>(height), 0);
    s->videomemory = video;
    return s;
}

// Frees a single page, not its chain, and expects the caller to have taken the surface out of the
// owner's list already.
void freesurface(DDXSURFACE *s) {
    DDXOBJECT *o = s->owner;
    if (s->videomemory) o->videoused -= static_cast<uint32_t>(s->memory.size());
    if (s == visible) visible = nullptr;
    // An overlay of any object may be shown on this surface. Its target is cleared here, as
    // otherwise later tests would use a pointer to deleted memory.
    for (DDXOBJECT *other : objects)
        for (DDXSURFACE *c : other->surfaces)
            if (c->target == s) c->target = nullptr;
    // Removing an overlay uncovers part of the visible primary, so the frame has to be made again.
    if (s->target == visible && visible) changed = true;
    delete s;
}

// ---- pixels

uint32_t expand(uint32_t value, uint32_t mask) {
    // A missing mask means the channel does not exist and reads as 0; it also keeps __builtin_ctz
    // from a zero argument, for which its result is undefined.
    if (!mask) return 0;
    const int shift = __builtin_ctz(mask);
    const int width = __builtin_popcount(mask);
    uint32_t v = (value & mask) >> shift;
    // Replicate the top bits down to fill eight.
    uint32_t out = 0;
    // Five bits holding 22 give 22 << 3 = 176, then 176 >> 5 = 5 fills the low bits, making 181.
    // The full value 31 becomes 255, which a plain shift would leave at 248. Channels of eight
    // bits or more take one pass and keep their top eight.
    for (int have = 0; have < 8; have += width)
        out |= width >= 8 ? v >> (width - 8) : (v << (8 - width)) >> have;
    return out & 0xFF;
}

uint32_t rgbof(uint32_t pixel, const DDXPIXELFORMAT &f, const DDXPALETTE *palette) {
    if (f.bits == 8) {
        // With no palette an index shows as a grey of that level: 128 becomes 0x808080.
        if (!palette) return pixel * 0x010101u;
        const DDXCOLOUR &c = palette->entries[pixel & 0xFF];
        return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
    }
    return (expand(pixel, f.rmask) << 16) | (expand(pixel, f.gmask) << 8) | expand(pixel, f.bmask);
}

// Builds the value from bytes, lowest first, so it needs no alignment and does not depend on the
// machine's byte order. The fourth byte is widened to unsigned before its shift, since a byte of
// 128 or more shifted by 24 would not fit a signed int.
[[gnu::always_inline]] inline uint32_t readpixel(const uint8_t *p, int bytes) {
    switch (bytes) {
        case 1: return *p;
        case 2: return static_cast<uint32_t>(p[0] | (p[1] << 8));
        case 3: return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
        default:
            return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) |
                   (uint32_t{p[3]} << 24);
    }
}

// The counterpart of readpixel: lowest byte first, and bits of v beyond the pixel's size are
// dropped.
void writepixel(uint8_t *p, int bytes, uint32_t v) {
    for (int i = 0; i < bytes; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The reverse of expand, keeping the top bits of each channel: red 181 in a five-bit channel
// becomes 181 >> 3 = 22, the value expand turns back into 181. Nothing is rounded or dithered.
uint32_t packrgb(uint32_t rgb, const DDXPIXELFORMAT &f) {
    auto channel = [](uint32_t c8, uint32_t mask) -> uint32_t {
        if (!mask) return 0;
        const int shift = __builtin_ctz(mask), width = __builtin_popcount(mask);
        const uint32_t v = width >= 8 ? c8 << (width - 8) : c8 >> (8 - width);
        return (v << shift) & mask;
    };
    return channel((rgb >> 16) & 0xFF, f.rmask) | channel((rgb >> 8) & 0xFF, f.gmask) |
           channel(rgb & 0xFF, f.bmask);
}

// YUV to RGB, BT.601 studio range in 16.16: 255/219 for luma, the chroma weights on 255/224.
// The sums are made in Wide: 32 bits hold them for byte samples (every one under 2^26), any
// int needs 64.
template <class Wide> uint32_t yuvmath(int y, int u, int v) {
    // Luma 16 is black and gives 0 here; luma 235 gives 219 * 76309, which comes to 255 after
    // rounding. With U and V at 128 both d and e are 0, so the three channels are equal and the
    // pixel is grey.
    const Wide c = static_cast<Wide>(y - 16) * 76309;
    const Wide d = u - 128, e = v - 128;
    auto clamp8 = [](Wide x) {
        // Adding 32768, half of 65536, rounds to the nearest whole number. The clamp is needed
        // because samples may lie outside the studio range: luma 255 would come to 278.
        return static_cast<uint32_t>(std::clamp<Wide>((x + 32768) >> 16, 0, 255));
    };
    const uint32_t r = clamp8(c + Wide{104597} * e);
    const uint32_t g = clamp8(c - Wide{25675} * d - Wide{53279} * e);
    const uint32_t b = clamp8(c + Wide{132201} * d);
    return r << 16 | g << 8 | b;
}

// ddx_yuvtorgb for bytes, in 32 bits.
inline uint32_t yuvrgb(int y, int u, int v) { return yuvmath<int32_t>(y, u, v); }

// The colour of pixel (x, y) of a YUY2 surface.
[[gnu::always_inline]] inline uint32_t yuy2pixel(const DDXSURFACE *s, int x, int y) {
    // Two neighbouring pixels share four bytes, a luma each and one U and V between them. Pixel 5
    // belongs to the pair that starts at byte 8 of the row: its luma is byte 10, its U byte 9 and
    // its V byte 11. The even width that ddx_createfourccsurface demands means the last pair is
    // complete.
    const uint8_t *pair = s->memory.data() + static_cast<size_t>(y) * static_cast<size_t>(s->pitch) +
                          static_cast<size_t>(x & ~1) * 2;
    return yuvrgb(pair[(x & 1) ? 2 : 0], pair[1], pair[3]);
}

// Puts every shown overlay keyed onto primary s over the frame just made of its part r, and
// marks the rows of the frame it wrote into in `overlaid` (h entries).
void compositeoverlays(const DDXSURFACE *s, const DDXRECT &r, uint32_t *out, uint8_t *overlaid) {
    const int w = r.right - r.left;
    const int bytes = bytesof(s->format);
    std::vector<int> columns; // the overlay's source column of each frame column
    std::vector<uint32_t> line; // one source row of the overlay, stretched to the frame's columns
    for (DDXOBJECT *o : objects)
        for (DDXSURFACE *ov : o->surfaces) {
            // A lost overlay has no valid contents and a locked one may be half written, so the
            // frame is made without them. Unlocking marks the picture changed, which brings the
            // overlay back in the next frame.
            if (ov->target != s || ov->lost || ov->locked) continue;
            const DDXRECT &dr = ov->overlaydest, &sr = ov->overlaysource;
            const int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
            const int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
            // The destination is cut to the part of the primary being shown. Rows need no test of
            // their own, as an empty range leaves the loop below without a pass.
            const int x0 = std::max(dr.left, r.left), x1 = std::min(dr.right, r.right);
            const int y0 = std::max(dr.top, r.top), y1 = std::min(dr.bottom, r.bottom);
            if (x0 >= x1) continue;
            columns.resize(static_cast<size_t>(x1 - x0));
            line.resize(columns.size());
            // Maps from the uncut destination, so cutting does not shift the picture: with 320
            // source columns shown over 640, the column 101 from the destination's left edge reads
            // source column 50.
            for (int x = x0; x < x1; x++)
                columns[static_cast<size_t>(x - x0)] =
                    sr.left + static_cast<int>(static_cast<int64_t>(x - dr.left) * sw / dw);
            int linerow = -1;
            for (int y = y0; y < y1; y++) {
                const int sy = sr.top + static_cast<int>(static_cast<int64_t>(y - dr.top) * sh / dh);
                if (sy != linerow) { // rows stretched from one source row are alike
                    int last = -1;
                    uint32_t colour = 0;
                    for (size_t i = 0; i < columns.size(); i++) {
                        // When stretched, neighbouring frame columns often share a source column,
                        // so the colour is converted again only when the column changes. The start
                        // value of -1 matches no column.
                        if (columns[i] != last) colour = yuy2pixel(ov, last = columns[i], sy);
                        line[i] = colour;
                    }
                    linerow = sy;
                }
                const uint8_t *prow =
                    s->memory.data() + static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
                uint32_t *orow = out + static_cast<size_t>(y - r.top) * static_cast<size_t>(w);
                // Set even if no pixel of the row turns out to match the key. show will then
                // convert the row again next time, which a row holding overlay pixels needs, as
                // those pixels are not in the primary.
                overlaid[y - r.top] = 1;
                if (!ov->keydest) {
                    std::copy(line.begin(), line.end(), orow + (x0 - r.left));
                    continue;
                }
                // A keyed overlay on a primary that was never given a key shows nothing.
                if (!s->hasdestkey) continue;
                for (int x = x0; x < x1; x++)
                    if (readpixel(prow + x * bytes, bytes) == s->destkey)
                        orow[x - r.left] = line[static_cast<size_t>(x - x0)];
            }
        }
}

// The window a visible primary is shown in, and the part of it that is shown.
PLATWINDOW shownwindow(DDXSURFACE *s, DDXRECT *rect) {
    DDXOBJECT *o = s->owner;
    *rect = {0, 0, s->width, s->height};
    // At the exclusive level the whole surface is shown in the object's window, whatever the
    // clipper says.
    if (o->coop & DDXCOOP_EXCLUSIVE) return o->window;
    const PLATWINDOW window = s->clipper && s->clipper->window ? s->clipper->window : o->window;
    // On failure rect still holds the whole surface, as set above, so show goes on to make the
    // frame for ddx_lastframe but has no window to present it in.
    if (ddx_windowrect(s, window, rect) != DDX_OK) return 0;
    return window;
}

// What the last frame was made from, for a 16-bit primary: its pixels row by row, and the
// rows an overlay was put over. A row whose pixels are the same again and that no overlay
// covered is in the frame as it must be, and is not converted again.
struct FRAMESOURCE {
    std::vector<uint8_t> pixels;
    // One entry per frame row, cleared when the row is converted and set by compositeoverlays, so
    // it describes the last frame made.
    std::vector<uint8_t> overlaid;
    int width = 0, height = 0;
    DDXPIXELFORMAT format{};
};
FRAMESOURCE framesource;

void show(bool force) {
    DDXSURFACE *s = visible;
    // Returning here leaves changed as it is, so a picture put off because the surface is locked
    // or lost is still made later. The force argument overrides the changed test and none of the
    // others.
    if (!s || s->lost || s->locked || (!changed && !force)) return;
    DDXRECT r;
    const PLATWINDOW window = shownwindow(s, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w < 1 || h < 1) return;
    const size_t area = static_cast<size_t>(w) * static_cast<size_t>(h);
    const int bytes = bytesof(s->format);
    FRAMESOURCE &fs = framesource;
    // Old rows can stand in only if size and format are as before and the last frame was 16-bit
    // too. The rectangle's position is not compared: the rows are compared by content, so a moved
    // window is handled by the comparison itself.
    const bool reuse = bytes == 2 && frame.size() == area && framew == w && frameh == h &&
                       fs.width == w && fs.height == h && sameformat(fs.format, s->format);
    frame.resize(area);
    // 16-bit pixels go through a table of all 65536 values, made again when the format
    // changes.
    static std::vector<uint32_t> table16;
    static DDXPIXELFORMAT tableformat{};
    if (bytes == 2 && (table16.empty() || !sameformat(tableformat, s->format))) {
        table16.resize(65536);
        for (uint32_t v = 0; v < 65536; v++) table16[v] = rgbof(v, s->format, nullptr);
        tableformat = s->format;
    }
    const size_t rowbytes = static_cast<size_t>(w) * 2;
    if (bytes == 2) {
        fs.pixels.resize(area * 2);
        fs.overlaid.resize(static_cast<size_t>(h));
        fs.width = w;
        fs.height = h;
        fs.format = s->format;
    } else {
        // Frames of other depths overwrite the picture without keeping their source rows. Clearing
        // this stops a later 16-bit frame from matching rows that no longer belong to what is in
        // frame.
        fs = FRAMESOURCE{};
    }
    for (int y = 0; y < h; y++) {
        const uint8_t *row = s->memory.data() +
                             static_cast<size_t>(r.top + y) * static_cast<size_t>(s->pitch) +
                             static_cast<size_t>(r.left) * static_cast<size_t>(bytes);
        uint32_t *out = frame.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        if (bytes == 2) {
            uint8_t *kept = fs.pixels.data() + static_cast<size_t>(y) * rowbytes;
            // A row an overlay covered must be converted even if its pixels are the same, since
            // the frame holds overlay colours there and the overlay may have moved or gone.
            if (reuse && !fs.overlaid[static_cast<size_t>(y)] &&
                std::memcmp(kept, row, rowbytes) == 0)
                continue;
            std::memcpy(kept, row, rowbytes);
            fs.overlaid[static_cast<size_t>(y)] = 0;
            for (int x = 0; x < w; x++) out[x] = table16[row[2 * x] | row[2 * x + 1] << 8];
            continue;
        }
        for (int x = 0; x < w; x++)
            out[x] = rgbof(readpixel(row + x * bytes, bytes), s->format, s->palette);
    }
    std::vector<uint8_t> scratch;
    // compositeoverlays needs somewhere to write its marks; for depths that convert every row each
    // time they are dropped afterwards.
    if (bytes != 2) scratch.resize(static_cast<size_t>(h));
    compositeoverlays(s, r, frame.data(), bytes == 2 ? fs.overlaid.data() : scratch.data());
    framew = w;
    frameh = h;
    changed = false;
    // Counts frames made, including those for which there is no window to present.
    frames.fetch_add(1);
    if (window) ddx_presenter()->show(window, frame.data(), w, h, w * 4);
}

void touched(const DDXSURFACE *s) {
    // Drawing into a back buffer or an off-screen surface does not alter the picture and is passed
    // over; an overlay counts when it is shown on the visible primary.
    if (s == visible || (s->target && s->target == visible)) changed = true;
}

} // namespace

// ---- the display object

DDXOBJECT *ddx_create(int emulation) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Counted before the failure below, so ddx_createcount tells attempts, not living objects.
    creations.fetch_add(1);
    if (!emulation && failhardware) return nullptr;
    auto *o = new DDXOBJECT{};
    o->emulation = emulation != 0;
    o->modes = configmodes;
    o->caps = emulation ? configemulation : confighardware;
    // An emulation object has no video memory: its plain surfaces fall back to system memory, and
    // a demand for video memory is refused.
    o->videomemory = emulation ? 0 : configvideomemory;
    objects.push_back(o);
    return o;
}

void ddx_release(DDXOBJECT *o) {
    if (!o) return;
    std::lock_guard<std::recursive_mutex> hold(lock);
    // The mode must go back before exclusive is cleared, because ddx_restoredisplaymode refuses an
    // object that does not hold the exclusive level.
    if (screen.exclusive == o) {
        ddx_restoredisplaymode(o);
        screen.exclusive = nullptr;
    }
    while (!o->surfaces.empty()) ddx_releasesurface(o->surfaces.back());
    // Deleted directly: the search for users in ddx_releasepalette and ddx_releaseclipper goes
    // over this object's surfaces, and none are left.
    for (DDXPALETTE *p : o->palettes) delete p;
    for (DDXCLIPPER *c : o->clippers) delete c;
    objects.erase(std::remove(objects.begin(), objects.end(), o), objects.end());
    delete o;
}

uint32_t ddx_createcount() { return creations.load(); }

int32_t ddx_getcaps(DDXOBJECT *o, DDXCAPS *hardware, DDXCAPS *emulation) {
    if (!o) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    // An emulation object reports no hardware capabilities. The third value is the video memory
    // still free.
    if (hardware)
        *hardware = {o->emulation ? 0 : o->caps, o->videomemory, o->videomemory - o->videoused};
    if (emulation) *emulation = {configemulation, 0, 0};
    return DDX_OK;
}

int32_t ddx_setcooperativelevel(DDXOBJECT *o, PLATWINDOW window, uint32_t flags) {
    if (!o) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    const bool exclusive = (flags & DDXCOOP_EXCLUSIVE) != 0;
    // Exclusive and full screen must come together, and exactly one of exclusive and normal must
    // be given. So exclusive with full screen passes, normal alone passes, and neither or both
    // fail.
    if (exclusive != ((flags & DDXCOOP_FULLSCREEN) != 0) ||
        exclusive == ((flags & DDXCOOP_NORMAL) != 0))
        return DDXERR_INVALIDPARAMS;
    if (exclusive) {
        if (!window) return DDXERR_INVALIDPARAMS;
        // Asking again by the holder is allowed and just replaces its window and flags.
        if (screen.exclusive && screen.exclusive != o) return DDXERR_EXCLUSIVEMODEALREADYSET;
        screen.exclusive = o;
    } else if (screen.exclusive == o) {
        // Dropping to the normal level brings the desktop mode back first, which loses the
        // surfaces if a mode had been set.
        ddx_restoredisplaymode(o);
        screen.exclusive = nullptr;
    }
    o->coop = flags;
    o->window = window;
    return DDX_OK;
}

int32_t ddx_enummodes(DDXOBJECT *o, DDXMODEFUNC callback, void *context) {
    if (!o || !callback) return DDXERR_INVALIDPARAMS;
    // The list is filled under the lock and the callback is called after it is released, so a slow
    // callback does not hold up other threads. A callback that returns 0 ends the listing, and the
    // result is still DDX_OK.
    std::vector<DDXMODE> list;
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        for (const DDXMODESPEC &m : o->modes) {
            DDXMODE mode{};
            mode.width = m.width;
            mode.height = m.height;
            mode.format = formatofspec(m);
            mode.pitch = pitchof(m.width, mode.format);
            mode.refresh = 60;
            list.push_back(mode);
        }
    }
    for (const DDXMODE &mode : list)
        if (!callback(&mode, context)) break;
    return DDX_OK;
}

int32_t ddx_setdisplaymode(DDXOBJECT *o, int width, int height, int bits, int refresh) {
    if (!o) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (screen.exclusive != o) return DDXERR_NOEXCLUSIVEMODE;
    const auto spec = std::find_if(o->modes.begin(), o->modes.end(), [&](const DDXMODESPEC &m) {
        return m.width == width && m.height == height && m.bits == bits;
    });
    if (spec == o->modes.end()) return DDXERR_UNSUPPORTEDMODE;
    // Refusal is looked up at the time of the call, and ddx_enummodes does not consult it, so a
    // mode can be listed and still fail here.
    for (const REFUSED &r : refused)
        if (r.width == width && r.height == height && r.bits == bits) return DDXERR_UNSUPPORTEDMODE;
    screen.modeset = true;
    // A mode may be found under one size and set another: if the entry has a real width or height,
    // that is what the screen, later primaries and ddx_getdisplaymode get.
    screen.width = spec->realwidth > 0 ? spec->realwidth : width;
    screen.height = spec->realheight > 0 ? spec->realheight : height;
    screen.refresh = refresh;
    screen.format = formatofspec(*spec);
    // Happens on every successful call, even when the mode set is the one already in force, so
    // callers must restore their surfaces each time.
    loseall();
    plat_setscreenmode(screen.width, screen.height);
    return DDX_OK;
}

int32_t ddx_getdisplaymode(DDXOBJECT *o, DDXMODE *mode) {
    if (!o || !mode) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    *mode = {};
    modeof(o, &mode->width, &mode->height, &mode->format);
    // For the desktop's mode the refresh rate stays 0.
    if (screen.modeset && screen.exclusive == o) mode->refresh = screen.refresh;
    mode->pitch = pitchof(mode->width, mode->format);
    return DDX_OK;
}

int32_t ddx_restoredisplaymode(DDXOBJECT *o) {
    if (!o) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (screen.exclusive != o) return DDXERR_NOEXCLUSIVEMODE;
    // With no mode set there is nothing to undo, so the call succeeds without losing surfaces.
    if (screen.modeset) {
        screen.modeset = false;
        loseall();
        plat_setscreenmode(0, 0);
    }
    return DDX_OK;
}

namespace {

// A frame of 60 Hz with 45 lines of vertical blank below the picture.
constexpr int64_t FRAMENS = 1000000000 / 60;

// The beam's line now, the lines of a frame (the picture's and the blank's), the length of
// a line and the picture's height.
void beamof(DDXOBJECT *o, int *line, int *lines, int64_t *nsperline, int *height) {
    int w = 0;
    DDXPIXELFORMAT f{};
    modeof(o, &w, height, &f);
    *lines = *height + 45;
    *nsperline = FRAMENS / *lines;
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    *line = static_cast<int>((now % FRAMENS) / *nsperline) % *lines;
}

} // namespace

int32_t ddx_getscanline(DDXOBJECT *o, int *line) {
    if (!o || !line) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    int l = 0, lines = 0, h = 0;
    int64_t ns = 0;
    beamof(o, &l, &lines, &ns, &h);
    // Lines at or past the picture's height are the blank. ddx_isvblank relies on this result
    // code, and line is left unwritten in that case.
    if (l >= h) return DDXERR_VERTICALBLANKINPROGRESS;
    *line = l;
    return DDX_OK;
}

int ddx_isvblank(DDXOBJECT *o) {
    int line = 0;
    return o && ddx_getscanline(o, &line) == DDXERR_VERTICALBLANKINPROGRESS ? 1 : 0;
}

int32_t ddx_waitvblank(DDXOBJECT *o, int end) {
    if (!o) return DDXERR_INVALIDPARAMS;
    // The beam is read under the lock, but the sleep comes after it is released; otherwise other
    // threads could not draw for up to a frame.
    int l = 0, lines = 0, h = 0;
    int64_t ns = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        beamof(o, &l, &lines, &ns, &h);
    }
    const int target = end ? lines : h; // the line the wait ends on (lines: the next frame's first)
    int wait = target - l;
    if (wait <= 0) wait += lines;
    std::this_thread::sleep_for(std::chrono::nanoseconds(static_cast<int64_t>(wait) * ns));
    return DDX_OK;
}

// ---- surfaces

int32_t ddx_createsurface(DDXOBJECT *o, const DDXSURFACEDESC *desc, DDXSURFACE **out) {
    if (!o || !desc || !out) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    *out = nullptr;
    const uint32_t caps = desc->caps;
    const bool primary = (caps & DDXSURF_PRIMARY) != 0;
    // Exactly one of primary and off-screen must be asked for.
    if (primary == ((caps & DDXSURF_OFFSCREEN) != 0)) return DDXERR_INVALIDPARAMS;
    if ((caps & DDXSURF_VIDEOMEMORY) && (caps & DDXSURF_SYSTEMMEMORY)) return DDXERR_INVALIDPARAMS;
    const bool chain = (caps & DDXSURF_FLIP) != 0;
    // The flip flag, the complex flag and a count of back buffers go together, and a chain has one
    // to three back buffers.
    if (chain != ((caps & DDXSURF_COMPLEX) != 0) || chain != (desc->backbuffers > 0) ||
        desc->backbuffers > 3)
        return DDXERR_INVALIDPARAMS;

    int width = desc->width, height = desc->height;
    DDXPIXELFORMAT format{};
    bool displayformat = true;
    if (primary) {
        if (!o->coop) return DDXERR_NOCOOPERATIVELEVELSET;
        if (o->primary) return DDXERR_PRIMARYSURFACEALREADYEXISTS;
        // A primary takes its size and format from the mode the object sees; the width, height and
        // format in the description are not used.
        modeof(o, &width, &height, &format);
        if (chain) {
            if (screen.exclusive != o) return DDXERR_NOEXCLUSIVEMODE;
            if (!(o->caps & DDXCAPS_FLIP)) return DDXERR_NOFLIPHW;
        }
    } else {
        if (chain) return DDXERR_INVALIDPARAMS; // off-screen surfaces do not flip
        if (width < 1 || height < 1 || width > MAXSIZE || height > MAXSIZE)
            return DDXERR_INVALIDPARAMS;
        if (desc->hasformat) {
            format = desc->format;
            const int b = format.bits;
            if (b != 8 && b != 16 && b != 24 && b != 32) return DDXERR_INVALIDPARAMS;
            // Every depth but 8 needs all three masks, because pixels could not be turned into
            // colours without them.
            if (b != 8 && !(format.rmask && format.gmask && format.bmask))
                return DDXERR_INVALIDPARAMS;
            // With its own format the surface need not match the display's, so ddx_restore will
            // not compare it after a mode change.
            displayformat = false;
        } else {
            int w = 0, h = 0;
            modeof(o, &w, &h, &format);
        }
    }
    const int pages = 1 + desc->backbuffers;
    const uint64_t bytes =
        static_cast<uint64_t>(pitchof(width, format)) * static_cast<uint64_t>(height) * pages;
    // The room is reckoned for the whole chain at once, so a chain is never split between the two
    // kinds of memory.
    const bool fits = !o->emulation && o->videoused + bytes <= o->videomemory;
    bool video;
    if (caps & DDXSURF_VIDEOMEMORY) {
        if (!fits) return DDXERR_OUTOFVIDEOMEMORY;
        video = true;
    } else {
        // With neither kind asked for, video memory is preferred and system memory is the
        // fallback. A demand for video memory, above, fails instead of falling back.
        video = !(caps & DDXSURF_SYSTEMMEMORY) && fits;
    }
    const uint32_t kept = caps & ~(DDXSURF_VIDEOMEMORY | DDXSURF_SYSTEMMEMORY);
    DDXSURFACE *front = newsurface(o, kept | (chain ? uint32_t{DDXSURF_FRONTBUFFER} : 0u), width,
                                   height, format, displayformat, video);
    DDXSURFACE *last = front;
    for (int i = 0; i < desc->backbuffers; i++) {
        // Back buffers lose the primary flag, so functions that demand a primary refuse them, but
        // they keep the flip flag.
        const uint32_t backcaps =
            (kept & ~(DDXSURF_PRIMARY | DDXSURF_COMPLEX)) | DDXSURF_BACKBUFFER;
        DDXSURFACE *b = newsurface(o, backcaps, width, height, format, displayformat, video);
        b->front = front;
        last->back = b;
        last = b;
    }
    // Charged once for all pages; freesurface gives it back page by page.
    if (video) o->videoused += static_cast<uint32_t>(bytes);
    o->surfaces.push_back(front);
    if (primary) {
        o->primary = front;
        // A windowed primary does not push aside one already shown, while one made at the
        // exclusive level does.
        if (!visible || (o->coop & DDXCOOP_EXCLUSIVE)) visible = front;
        changed = true;
    }
    *out = front;
    return DDX_OK;
}

void ddx_releasesurface(DDXSURFACE *s) {
    // Null is accepted, and a back buffer is left alone because freeing it by itself would break
    // the links of its chain.
    if (!s || s->front) return; // a back buffer goes with its chain
    std::lock_guard<std::recursive_mutex> hold(lock);
    DDXOBJECT *o = s->owner;
    auto &list = o->surfaces;
    list.erase(std::remove(list.begin(), list.end(), s), list.end());
    if (o->primary == s) o->primary = nullptr;
    for (DDXSURFACE *c = s; c;) {
        // Read before the page is deleted, as the link goes with it.
        DDXSURFACE *next = c->back;
        freesurface(c);
        c = next;
    }
}

int32_t ddx_getattachedsurface(DDXSURFACE *s, uint32_t caps, DDXSURFACE **attached) {
    if (!s || !attached) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    *attached = nullptr;
    // Returns just the next page, so a caller walks the chain by asking the surface it was given.
    // The last back buffer gives DDXERR_NOTFOUND; the chain does not lead round to the front.
    if ((caps & DDXSURF_BACKBUFFER) && s->back) {
        *attached = s->back;
        return DDX_OK;
    }
    return DDXERR_NOTFOUND;
}

int32_t ddx_getsurfacedesc(DDXSURFACE *s, DDXSURFACEDESC *desc) {
    if (!s || !desc) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    *desc = {};
    desc->caps = s->caps;
    desc->width = s->width;
    desc->height = s->height;
    // Counts from this surface on: in a chain with two back buffers the front reports 2, the first
    // back buffer 1 and the last 0.
    for (DDXSURFACE *c = s->back; c; c = c->back) desc->backbuffers++;
    desc->hasformat = 1;
    desc->format = s->format;
    desc->pitch = s->pitch;
    return DDX_OK;
}

int32_t ddx_lock(DDXSURFACE *s, const DDXRECT *rect, void **address, int *pitch) {
    if (!s || !address || !pitch) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (s->fourcc)
        if (const int32_t fault = fourccfault(); fault != DDX_OK) return fault;
    if (s->lost) return DDXERR_SURFACELOST;
    if (s->locked) return DDXERR_SURFACEBUSY;
    DDXRECT r{0, 0, s->width, s->height};
    if (rect) {
        if (!validrect(*rect, s->width, s->height)) return DDXERR_INVALIDRECT;
        r = *rect;
    }
    // A lock on part of a surface holds all of it, and a second lock gets DDXERR_SURFACEBUSY.
    // Blits and flips refuse the surface too, so the address handed out keeps pointing at this
    // surface's pixels until the unlock. The pitch returned is the whole surface's, also for a
    // partial rectangle.
    s->locked = true;
    *address = s->memory.data() + static_cast<size_t>(r.top) * static_cast<size_t>(s->pitch) +
               static_cast<size_t>(r.left) * static_cast<size_t>(bytesof(s->format));
    *pitch = s->pitch;
    return DDX_OK;
}

int32_t ddx_unlock(DDXSURFACE *s) {
    if (!s) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (!s->locked) return DDXERR_NOTLOCKED;
    s->locked = false;
    // Nothing records whether pixels were written, so an unlock counts as a change even after mere
    // reading.
    touched(s);
    return DDX_OK;
}

int ddx_islocked(DDXSURFACE *s) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return s && s->locked ? 1 : 0;
}

int32_t ddx_islost(DDXSURFACE *s) {
    if (!s) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    return s->lost ? DDXERR_SURFACELOST : DDX_OK;
}

int32_t ddx_restore(DDXSURFACE *s) {
    if (!s) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Any page may be given; the whole chain is restored.
    DDXSURFACE *front = chainfront(s);
    if (!chainany(front, &DDXSURFACE::lost)) return DDX_OK;
    int w = 0, h = 0;
    DDXPIXELFORMAT f{};
    modeof(front->owner, &w, &h, &f);
    // Surfaces made in the display's format come back only under the same format, and a primary,
    // below, only at the same size. After a change to another mode they have to be released and
    // created anew.
    if (front->displayformat && !sameformat(f, front->format)) return DDXERR_WRONGMODE;
    if ((front->caps & DDXSURF_PRIMARY) && (w != front->width || h != front->height))
        return DDXERR_WRONGMODE;
    if ((front->caps & DDXSURF_FLIP) && screen.exclusive != front->owner)
        return DDXERR_NOEXCLUSIVEMODE;
    for (DDXSURFACE *c = front; c; c = c->back) {
        // Pages that were not lost keep their contents.
        if (!c->lost) continue;
        std::fill(c->memory.begin(), c->memory.end(), uint8_t{0}); // the old contents are gone
        c->lost = false;
    }
    touched(front);
    return DDX_OK;
}

int32_t ddx_setcolourkey(DDXSURFACE *s, uint32_t key) {
    if (!s) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    s->haskey = true;
    s->colourkey = key;
    return DDX_OK;
}

namespace {

// A blit from a YUY2 surface onto an RGB one, converting and stretching.
int32_t yuvblt(DDXSURFACE *d, const DDXRECT *destrect, DDXSURFACE *s, const DDXRECT *sourcerect) {
    // Whether the conversion and stretching are allowed depends on the source's owner, not the
    // destination's.
    const uint32_t caps = s->owner->emulation ? configemulation : s->owner->caps;
    // The destination must have real colour channels: indexed surfaces are refused by their depth,
    // and a 16-bit format without masks by the second test.
    if (!(caps & DDXCAPS_BLTFOURCC) || d->format.bits < 16 || !d->format.rmask)
        return DDXERR_UNSUPPORTED;
    const DDXRECT dr = destrect ? *destrect : DDXRECT{0, 0, d->width, d->height};
    const DDXRECT sr = sourcerect ? *sourcerect : DDXRECT{0, 0, s->width, s->height};
    if (!validrect(sr, s->width, s->height)) return DDXERR_INVALIDRECT;
    if (dr.left >= dr.right || dr.top >= dr.bottom) return DDXERR_INVALIDRECT;
    const int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    const int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    if ((dw != sw || dh != sh) && !(caps & DDXCAPS_BLTSTRETCH)) return DDXERR_UNSUPPORTED;
    DDXRECT clip{0, 0, d->width, d->height};
    if (d->clipper && d->clipper->window) {
        // If the clipper's window cannot be found nothing is visible, which counts as success and
        // not as an error.
        if (ddx_windowrect(d, d->clipper->window, &clip) != DDX_OK) return DDX_OK;
    } else if (!validrect(dr, d->width, d->height)) {
        return DDXERR_INVALIDRECT;
    }
    const int x0 = std::max(dr.left, clip.left), x1 = std::min(dr.right, clip.right);
    const int y0 = std::max(dr.top, clip.top), y1 = std::min(dr.bottom, clip.bottom);
    const int bytes = bytesof(d->format);
    for (int y = y0; y < y1; y++) {
        // Takes the nearest source row at or above the exact place, without blending. It starts
        // from the uncut destination, so clipping does not shift the picture.
        const int sy = sr.top + static_cast<int>(static_cast<int64_t>(y - dr.top) * sh / dh);
        uint8_t *drow = d->memory.data() + static_cast<size_t>(y) * static_cast<size_t>(d->pitch);
        for (int x = x0; x < x1; x++) {
            const int sx = sr.left + static_cast<int>(static_cast<int64_t>(x - dr.left) * sw / dw);
            writepixel(drow + x * bytes, bytes, packrgb(yuy2pixel(s, sx, sy), d->format));
        }
    }
    touched(d);
    return DDX_OK;
}

} // namespace

// Refusals come before any drawing, so a failed blit leaves the destination as it was. Bad
// arguments and quarter turns are turned down first, then a fault due for a FourCC surface is
// reported, then lost and locked surfaces.
int32_t ddx_blt(DDXSURFACE *d, const DDXRECT *destrect, DDXSURFACE *s, const DDXRECT *sourcerect,
                uint32_t flags, const DDXBLTFX *fx) {
    if (!d) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    const bool fill = (flags & DDXBLT_COLORFILL) != 0;
    // A fill needs the effects structure for its colour and ignores the source; a copy needs the
    // source.
    if (fill ? !fx : !s) return DDXERR_INVALIDPARAMS;
    if (flags & (DDXBLT_ROTATE90 | DDXBLT_ROTATE270)) return DDXERR_UNSUPPORTED;
    if (d->fourcc || (!fill && s->fourcc))
        if (const int32_t fault = fourccfault(); fault != DDX_OK) return fault;
    if (d->lost || (!fill && s->lost)) return DDXERR_SURFACELOST;
    if (d->locked || (!fill && s->locked)) return DDXERR_SURFACEBUSY;
    if (d->fourcc) return DDXERR_UNSUPPORTED; // nothing draws into a FourCC surface but a lock
    if (!fill && s->fourcc) return yuvblt(d, destrect, s, sourcerect);

    DDXRECT dr = destrect ? *destrect : DDXRECT{0, 0, d->width, d->height};
    DDXRECT sr{};
    if (!fill) {
        sr = sourcerect ? *sourcerect : DDXRECT{0, 0, s->width, s->height};
        if (!validrect(sr, s->width, s->height)) return DDXERR_INVALIDRECT;
        // Only the depths are compared, because pixels are copied as raw values: two 16-bit
        // surfaces with different masks would be accepted and their colours not converted.
        if (s->format.bits != d->format.bits) return DDXERR_UNSUPPORTED;
        if ((flags & DDXBLT_KEYSRC) && !s->haskey) return DDXERR_INVALIDPARAMS;
    }
    if (dr.left >= dr.right || dr.top >= dr.bottom) return DDXERR_INVALIDRECT;
    // The visible part: a clipper cuts the destination to its window; without one the
    // rectangle must lie inside the surface.
    DDXRECT clip{0, 0, d->width, d->height};
    if (d->clipper && d->clipper->window) {
        if (ddx_windowrect(d, d->clipper->window, &clip) != DDX_OK) return DDX_OK;
    } else if (!validrect(dr, d->width, d->height)) {
        return DDXERR_INVALIDRECT;
    }
    const int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    const int x0 = std::max(dr.left, clip.left), x1 = std::min(dr.right, clip.right);
    const int y0 = std::max(dr.top, clip.top), y1 = std::min(dr.bottom, clip.bottom);
    // A destination wholly outside the clipping window is a success that draws nothing and does
    // not mark the picture changed.
    if (x0 >= x1 || y0 >= y1) return DDX_OK;

    const int bytes = bytesof(d->format);
    if (fill) {
        for (int y = y0; y < y1; y++) {
            uint8_t *row =
                d->memory.data() + static_cast<size_t>(y) * static_cast<size_t>(d->pitch);
            // The fill colour is a raw pixel value in the destination's format, an index for an
            // 8-bit surface.
            for (int x = x0; x < x1; x++) writepixel(row + x * bytes, bytes, fx->fillcolour);
        }
        touched(d);
        return DDX_OK;
    }

    const int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    // A half turn is both mirrors.
    const bool half = (flags & DDXBLT_ROTATE180) != 0;
    // A half turn flips whatever the mirror flag says: left-right mirroring with a half turn
    // leaves mirrorx false and mirrory true, the same picture with one mirror instead of three.
    const bool mirrorx = ((flags & DDXBLT_MIRRORLR) != 0) != half;
    const bool mirrory = ((flags & DDXBLT_MIRRORUD) != 0) != half;
    const bool keyed = (flags & DDXBLT_KEYSRC) != 0;
    // A blit within one surface reads its source rectangle from a copy, so that the two may
    // overlap; from another surface it reads the source in place (a frame's blits to the
    // screen are whole surfaces, and a fresh copy of each was most of their cost). The copy's
    // buffer is kept from blit to blit (under the lock).
    const uint8_t *from = s->memory.data() +
                          static_cast<size_t>(sr.top) * static_cast<size_t>(s->pitch) +
                          static_cast<size_t>(sr.left * bytes);
    size_t stride = static_cast<size_t>(s->pitch);
    if (s == d) {
        static std::vector<uint8_t> copy;
        // The copy packs its rows with no padding, so stride changes from the surface's pitch to
        // the bytes of a source row, and the loop below serves both cases.
        stride = static_cast<size_t>(sw * bytes);
        const size_t size = stride * static_cast<size_t>(sh);
        // The buffer grows when needed and never shrinks here; its old contents do not matter,
        // since the rows used are written next.
        if (copy.size() < size) copy.resize(size);
        for (int y = 0; y < sh; y++)
            std::memcpy(copy.data() + static_cast<size_t>(y) * stride,
                        from + static_cast<size_t>(y) * static_cast<size_t>(s->pitch), stride);
        from = copy.data();
    }
    for (int y = y0; y < y1; y++) {
        int sy = static_cast<int>(static_cast<int64_t>(y - dr.top) * sh / dh);
        // Counts from the far end: of 100 source rows, row 0 becomes row 99.
        if (mirrory) sy = sh - 1 - sy;
        const uint8_t *srow = from + static_cast<size_t>(sy) * stride;
        uint8_t *drow = d->memory.data() + static_cast<size_t>(y) * static_cast<size_t>(d->pitch);
        // A row can be copied whole if its pixels are neither tested, reversed nor stretched
        // sideways. Vertical stretching and mirroring are still allowed, as they just choose srow.
        if (!keyed && !mirrorx && sw == dw) {
            std::memcpy(drow + x0 * bytes, srow + (x0 - dr.left) * bytes,
                        static_cast<size_t>((x1 - x0) * bytes));
            continue;
        }
        for (int x = x0; x < x1; x++) {
            int sx = static_cast<int>(static_cast<int64_t>(x - dr.left) * sw / dw);
            if (mirrorx) sx = sw - 1 - sx;
            const uint32_t v = readpixel(srow + sx * bytes, bytes);
            // The comparison is with the whole raw value, unused bits included. A matching pixel
            // leaves the destination's pixel as it was.
            if (keyed && v == s->colourkey) continue;
            writepixel(drow + x * bytes, bytes, v);
        }
    }
    touched(d);
    return DDX_OK;
}

// ---- FourCC surfaces and overlays

int32_t ddx_createfourccsurface(DDXOBJECT *o, uint32_t caps, int width, int height,
                                uint32_t fourcc, DDXSURFACE **out) {
    if (!o || !out) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    *out = nullptr;
    // Exactly one of overlay and off-screen must be asked for, and such a surface is neither a
    // primary nor part of a chain.
    const bool overlay = (caps & DDXSURF_OVERLAY) != 0;
    if (overlay == ((caps & DDXSURF_OFFSCREEN) != 0) || (caps & DDXSURF_PRIMARY) ||
        (caps & DDXSURF_FLIP))
        return DDXERR_INVALIDPARAMS;
    // The width must be even because two pixels share their colour samples.
    if (width < 2 || height < 1 || width > MAXSIZE || height > MAXSIZE || (width & 1))
        return DDXERR_INVALIDPARAMS;
    if (fourcc != DDXFOURCC_YUY2) return DDXERR_UNSUPPORTED;
    const uint32_t have = o->emulation ? configemulation : o->caps;
    if (!(have & (overlay ? DDXCAPS_OVERLAYFOURCC : DDXCAPS_BLTFOURCC))) return DDXERR_UNSUPPORTED;
    if (caps & DDXSURF_SYSTEMMEMORY) return DDXERR_INVALIDPARAMS; // the hardware reads it
    // Sixteen bits with no masks gives the right pitch of 2 bytes a pixel without claiming to hold
    // RGB.
    const DDXPIXELFORMAT format{16, 0, 0, 0};
    const uint64_t bytes = static_cast<uint64_t>(pitchof(width, format)) * height;
    // There is no fallback to system memory here, unlike for plain surfaces, so an emulation
    // object fails at this point even if its capabilities allow the surface.
    if (o->emulation || o->videoused + bytes > o->videomemory) return DDXERR_OUTOFVIDEOMEMORY;
    DDXSURFACE *s = newsurface(o, caps & ~uint32_t{DDXSURF_VIDEOMEMORY}, width, height, format,
                               false, true);
    s->fourcc = fourcc;
    // Black: Y 16, U and V 128.
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x += 2) {
            uint8_t *p = s->memory.data() + static_cast<size_t>(y) * s->pitch + x * 2;
            // Zeroed memory would not be black in this format, so every pair of pixels is set.
            p[0] = p[2] = 16;
            p[1] = p[3] = 128;
        }
    o->videoused += static_cast<uint32_t>(bytes);
    o->surfaces.push_back(s);
    *out = s;
    return DDX_OK;
}

uint32_t ddx_surfacefourcc(DDXSURFACE *s) {
    if (!s) return 0;
    std::lock_guard<std::recursive_mutex> hold(lock);
    return s->fourcc;
}

int32_t ddx_setdestkey(DDXSURFACE *s, uint32_t key) {
    if (!s) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (!(s->caps & DDXSURF_PRIMARY)) return DDXERR_INVALIDPARAMS;
    s->hasdestkey = true;
    s->destkey = key;
    touched(s);
    return DDX_OK;
}

int32_t ddx_updateoverlay(DDXSURFACE *ov, const DDXRECT *sourcerect, DDXSURFACE *primary,
                          const DDXRECT *destrect, uint32_t flags) {
    if (!ov || !(ov->caps & DDXSURF_OVERLAY)) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (const int32_t fault = fourccfault(); fault != DDX_OK) return fault;
    if (flags & DDXOVER_HIDE) {
        // The picture changes only if the overlay was on the visible primary. Hiding comes before
        // the lost and locked tests, so it works in those states too.
        if (ov->target == visible && visible) changed = true;
        ov->target = nullptr;
        return DDX_OK;
    }
    if (!(flags & DDXOVER_SHOW) || !primary || !(primary->caps & DDXSURF_PRIMARY))
        return DDXERR_INVALIDPARAMS;
    if (ov->lost || primary->lost) return DDXERR_SURFACELOST;
    if (ov->locked) return DDXERR_SURFACEBUSY;
    const DDXRECT sr = sourcerect ? *sourcerect : DDXRECT{0, 0, ov->width, ov->height};
    const DDXRECT dr = destrect ? *destrect : DDXRECT{0, 0, primary->width, primary->height};
    if (!validrect(sr, ov->width, ov->height) || !validrect(dr, primary->width, primary->height))
        return DDXERR_INVALIDRECT;
    const uint32_t caps = ov->owner->caps;
    // Any difference in width or height counts as stretching, which needs its own capability bit.
    if ((sr.right - sr.left != dr.right - dr.left || sr.bottom - sr.top != dr.bottom - dr.top) &&
        !(caps & DDXCAPS_OVERLAYSTRETCH))
        return DDXERR_UNSUPPORTED;
    // Moving the overlay away from the visible primary must uncover what it hid, so this is
    // checked before target is replaced; touched, below, sees the new target.
    if (ov->target && ov->target == visible) changed = true;
    ov->target = primary;
    ov->overlaysource = sr;
    ov->overlaydest = dr;
    ov->keydest = (flags & DDXOVER_KEYDEST) != 0;
    touched(ov);
    return DDX_OK;
}

int ddx_overlayshown(DDXSURFACE *ov) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return ov && ov->target ? 1 : 0;
}

uint32_t ddx_yuvtorgb(int y, int u, int v) { return yuvmath<int64_t>(y, u, v); }

// Shows the next page by passing the memory along the chain: with two back buffers, contents A, B,
// C become B, C, A. The surfaces keep their identity, so a caller goes on drawing into the same
// back buffer, but an address from an earlier lock now belongs to another page. The second
// argument is ignored.
int32_t ddx_flip(DDXSURFACE *front, int) {
    if (!front) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (!front->back || front->front) return DDXERR_NOTFLIPPABLE;
    if (screen.exclusive != front->owner) return DDXERR_NOEXCLUSIVEMODE;
    // One lost or locked page anywhere stops the flip, as each page's memory takes part in the
    // exchange.
    if (chainany(front, &DDXSURFACE::lost)) return DDXERR_SURFACELOST;
    if (chainany(front, &DDXSURFACE::locked)) return DDXERR_SURFACEBUSY;
    // The front takes the first back buffer's memory, each back buffer the next one's,
    // and the last back buffer the old front's.
    for (DDXSURFACE *c = front; c->back; c = c->back) std::swap(c->memory, c->back->memory);
    // Shown here and now, without waiting for ddx_present or the vertical blank.
    if (front == visible) show(true);
    return DDX_OK;
}

// The flip has finished by the time ddx_flip returns, and the same holds for blits, so both
// questions are answered with yes.
int ddx_isflipdone(DDXSURFACE *) { return 1; }

int ddx_isblitdone(DDXSURFACE *) { return 1; }

// Only the pointer is checked; nothing is pinned and no state is kept, so calls need not be
// paired.
int32_t ddx_pagelock(DDXSURFACE *s) { return s ? DDX_OK : DDXERR_INVALIDPARAMS; }

int32_t ddx_pageunlock(DDXSURFACE *s) { return s ? DDX_OK : DDXERR_INVALIDPARAMS; }

// ---- palettes and clippers

int32_t ddx_createpalette(DDXOBJECT *o, const DDXCOLOUR entries[256], DDXPALETTE **palette) {
    if (!o || !entries || !palette) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    auto *p = new DDXPALETTE{};
    p->owner = o;
    // The entries are copied, so the caller's array may go afterwards; later changes go through
    // ddx_setentries.
    std::copy(entries, entries + 256, p->entries.begin());
    o->palettes.push_back(p);
    *palette = p;
    return DDX_OK;
}

void ddx_releasepalette(DDXPALETTE *p) {
    if (!p) return;
    std::lock_guard<std::recursive_mutex> hold(lock);
    DDXOBJECT *o = p->owner;
    // Walks whole chains, because ddx_setpalette gives the palette to back buffers as well.
    for (DDXSURFACE *s : o->surfaces)
        for (DDXSURFACE *c = s; c; c = c->back)
            if (c->palette == p) c->palette = nullptr;
    o->palettes.erase(std::remove(o->palettes.begin(), o->palettes.end(), p), o->palettes.end());
    delete p;
}

int32_t ddx_setentries(DDXPALETTE *p, int first, int count, const DDXCOLOUR *entries) {
    if (!p || !entries || first < 0 || count < 0 || first + count > 256)
        return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    std::copy(entries, entries + count, p->entries.begin() + first);
    // New entries change the picture without touching a pixel, so the frame is forced instead of
    // waiting for the changed flag.
    if (visible && visible->palette == p) show(true);
    return DDX_OK;
}

int32_t ddx_getentries(DDXPALETTE *p, int first, int count, DDXCOLOUR *entries) {
    if (!p || !entries || first < 0 || count < 0 || first + count > 256)
        return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    std::copy(p->entries.begin() + first, p->entries.begin() + first + count, entries);
    return DDX_OK;
}

int32_t ddx_setpalette(DDXSURFACE *s, DDXPALETTE *p) {
    if (!s) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (s->format.bits != 8) return DDXERR_NOTPALETTIZED;
    if (s->lost) return DDXERR_SURFACELOST;
    // The whole chain shares the palette: a flip moves only memory, and the page that is shown
    // must keep its colours. A null palette takes the old one away, after which the pixels show as
    // greys.
    for (DDXSURFACE *c = chainfront(s); c; c = c->back) c->palette = p;
    if (chainfront(s) == visible) show(true);
    return DDX_OK;
}

int32_t ddx_createclipper(DDXOBJECT *o, DDXCLIPPER **clipper) {
    if (!o || !clipper) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Starts without a window, so it cuts nothing until ddx_clipperwindow gives it one.
    auto *c = new DDXCLIPPER{o, 0};
    o->clippers.push_back(c);
    *clipper = c;
    return DDX_OK;
}

void ddx_releaseclipper(DDXCLIPPER *c) {
    if (!c) return;
    std::lock_guard<std::recursive_mutex> hold(lock);
    DDXOBJECT *o = c->owner;
    for (DDXSURFACE *s : o->surfaces)
        if (s->clipper == c) s->clipper = nullptr;
    o->clippers.erase(std::remove(o->clippers.begin(), o->clippers.end(), c), o->clippers.end());
    delete c;
}

int32_t ddx_clipperwindow(DDXCLIPPER *c, PLATWINDOW window) {
    if (!c) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Only the window is kept; its place and size are asked for at each blit or frame, so moving
    // it needs no call here.
    c->window = window;
    return DDX_OK;
}

int32_t ddx_setclipper(DDXSURFACE *s, DDXCLIPPER *c) {
    if (!s) return DDXERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> hold(lock);
    s->clipper = c;
    return DDX_OK;
}

// ---- presenting

void ddx_setpresenter(const DDXPRESENTER *p) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Null is allowed and makes ddx_presenter choose again at its next call.
    presenter = p;
    // Pictures shown nowhere need no window: the window layer, unless it has started already,
    // starts without a screen, so a display named that does not answer stops nothing.
    if (p == &ddxnullpresenter) plat_windowchoose(PLATBACK_NULL);
}

const DDXPRESENTER *ddx_presenter() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Chosen at first use and kept, so the window layer is started here and not before a presenter
    // is needed.
    if (!presenter)
        presenter = plat_windowstart() == PLATBACK_SDL ? &ddxsdlpresenter : &ddxnullpresenter;
    return presenter;
}

void ddx_present(int force) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    show(force != 0);
}

int32_t ddx_windowrect(DDXSURFACE *s, PLATWINDOW window, DDXRECT *rect) {
    if (!s || !rect) return DDXERR_INVALIDPARAMS;
    int x = 0, y = 0, w = 0, h = 0;
    if (!plat_getclientorigin(window, &x, &y) || !plat_getclientsize(window, &w, &h))
        return DDXERR_NOTFOUND;
    // The size is cut first and the place after, so the rectangle is pushed back inside rather
    // than cropped: a window 300 wide at x 500 over a 640 wide surface gives 340 to 640. It can
    // come out empty for a window of no size, which show and the blits then draw nothing for.
    w = std::clamp(w, 0, s->width);
    h = std::clamp(h, 0, s->height);
    x = std::clamp(x, 0, s->width - w);
    y = std::clamp(y, 0, s->height - h);
    *rect = {x, y, x + w, y + h};
    return DDX_OK;
}

int ddx_lastframe(std::vector<uint32_t> &pixels, int *width, int *height) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Returns 0 before the first frame and leaves the arguments untouched. Later the caller gets a
    // copy, which the next frame does not alter.
    if (frame.empty()) return 0;
    pixels = frame;
    if (width) *width = framew;
    if (height) *height = frameh;
    return 1;
}

uint32_t ddx_framecount() { return frames.load(); }

int ddx_capturepng(const char *path) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    // The frame is copied under the lock and written after its release, so slow file output does
    // not hold up drawing. Fails if no frame has been made yet.
    if (!ddx_lastframe(pixels, &w, &h)) return 0;
    return plat_writepng(path, pixels.data(), w, h, w * 4);
}

// ---- configuration and test seams

void ddx_configure(const DDXCONFIG *config) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Null brings back the built-in settings, the same values the variables start with; keep the
    // two in step.
    if (!config) {
        configmodes.assign(std::begin(DEFAULTMODES), std::end(DEFAULTMODES));
        confighardware = DEFAULTHARDWARE;
        configemulation = DEFAULTEMULATION;
        configvideomemory = 8u << 20;
        configdesktopbits = 32;
        configpitchpad = 0;
        return;
    }
    // A negative count is taken as no modes, which leaves new objects unable to set any.
    configmodes.assign(config->modes, config->modes + std::max(config->modecount, 0));
    confighardware = config->hardwarecaps;
    configemulation = config->emulationcaps;
    configvideomemory = config->videomemory;
    configdesktopbits = config->desktopbits == 16 ? 16 : 32;
    // Held between 0 and 4096 and rounded down to a multiple of 4: a pad of 10 becomes 8.
    configpitchpad = std::clamp(config->pitchpad, 0, 4096) & ~3;
}

void ddx_loseall() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    loseall();
}

void ddx_refusemode(int width, int height, int bits, int refuse) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // All three zero is a request to forget every refusal, whatever refuse says.
    if (!width && !height && !bits) {
        refused.clear();
        return;
    }
    // An earlier entry for the mode is removed first, so refusing twice leaves a single entry and
    // a refuse of 0 simply lifts it.
    refused.erase(std::remove_if(refused.begin(), refused.end(),
                                 [&](const REFUSED &r) {
                                     return r.width == width && r.height == height &&
                                            r.bits == bits;
                                 }),
                  refused.end());
    if (refuse) refused.push_back({width, height, bits});
}

void ddx_failhardware(int fail) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    failhardware = fail != 0;
}

void ddx_failfourcc(int32_t error, int count) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    fourccerror = error;
    // A negative count means no failures, and a new call replaces what was left of the old count.
    fourccfailures = std::max(count, 0);
}

// Puts back the configuration, the refusals, the forced failures and the presenter. Living
// objects, the visible primary, the last frame and both counters stay as they are.
void ddx_reset() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    ddx_configure(nullptr);
    fourccfailures = 0;
    refused.clear();
    failhardware = false;
    presenter = nullptr;
}
