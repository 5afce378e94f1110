// The data builder's drawing canvas.
#include "canvas.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>

// Draws shapes, text and noise into one array of premultiplied ARGB pixels that a cairo surface
// wraps, so cairo and direct pixel access share the same memory. Before pixels are touched
// directly, flush() lets cairo finish its pending drawing; after direct writes the surface must be
// marked dirty, which set() leaves to sync() ahead of the next drawing. Colours come in as
// straight ARGB, and picture() finally copies a box out with alpha cut to fully on or off.
extern const char *const QVDATA_DEJAVUFOLDER;

namespace {

// Each weight is tried once and the result cached, a failure included. On a null face text() draws
// nothing and fitsize() gives the size back unchanged.
cairo_font_face_t *dejavu(bool bold) {
    static std::map<bool, cairo_font_face_t *> faces;
    auto it = faces.find(bold);
    if (it != faces.end()) return it->second;
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    cairo_font_face_t *face = nullptr;
    FT_Face ft = nullptr;
    const std::string path = std::string(QVDATA_DEJAVUFOLDER) +
                             (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
    // The cairo face only borrows ft, so the FreeType face has to stay open as long as the cairo
    // face is in use.
    if (library && FT_New_Face(library, path.c_str(), 0, &ft) == 0)
        face = cairo_ft_font_face_create_for_ft_face(ft, 0);
    faces[bold] = face; // kept for the builder's life
    return face;
}

} // namespace

uint32_t CANVAS_Hash(uint32_t a, uint32_t b) {
    // Multiplication and addition bind before ^ here, and everything wraps at 32 bits. Equal
    // inputs give equal output on every run, so changing a constant changes all art drawn from it.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// Alpha is copied and each colour channel is rounded and clamped: 200 at f 1.5 would be 300 and
// becomes 255.
uint32_t CANVAS_Shade(uint32_t c, double f) {
    auto ch = [&](int s) {
        return uint32_t(std::clamp(std::lround(double((c >> s) & 255) * f), 0L, 255L)) << s;
    };
    return (c & 0xff000000u) | ch(16) | ch(8) | ch(0);
}

// Alpha is mixed like the other channels and does not weight them, so mixing toward 0 darkens as
// well as fades: 0xffffffff and 0 at t 0.5 give 0x80808080.
uint32_t CANVAS_Mix(uint32_t a, uint32_t b, double t) {
    auto ch = [&](int s) {
        const double x = double((a >> s) & 255) * (1 - t) + double((b >> s) & 255) * t;
        return uint32_t(std::clamp(std::lround(x), 0L, 255L)) << s;
    };
    return ch(24) | ch(16) | ch(8) | ch(0);
}

CANVAS::CANVAS(int width, int height, uint32_t fill)
    : w_(width), h_(height), px_(size_t(width) * size_t(height), 0) {
    // The surface points straight into px_, so px_ must not be resized while the surface lives.
    surface_ = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char *>(px_.data()),
                                                   CAIRO_FORMAT_ARGB32, w_, h_, w_ * 4);
    cr_ = cairo_create(static_cast<cairo_surface_t *>(surface_));
    if (fill) rect(0, 0, w_, h_, fill);
}

CANVAS::~CANVAS() {
    cairo_destroy(cr_);
    cairo_surface_destroy(static_cast<cairo_surface_t *>(surface_));
}

// The solid-colour drawing methods all pass through here, so this sync() is what tells cairo about
// earlier set() pixels before it paints over them.
void CANVAS::source(uint32_t c) {
    sync();
    cairo_set_source_rgba(cr_, double((c >> 16) & 255) / 255, double((c >> 8) & 255) / 255,
                          double(c & 255) / 255, double(c >> 24) / 255);
}

uint32_t CANVAS::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
    flush();
    return straight(x, y);
}

// Undoes the premultiplying with rounding: alpha 128 and stored 64 give (64 * 255 + 64) / 128 =
// 128. Alpha 0 gives 0. The caller checks the bounds and flushes first.
uint32_t CANVAS::straight(int x, int y) const {
    const uint32_t v = px_[size_t(y) * size_t(w_) + size_t(x)];
    const uint32_t a = v >> 24;
    auto un = [&](uint32_t c) { return a ? std::min(255u, (c * 255 + a / 2) / a) : 0u; };
    return a << 24 | un((v >> 16) & 255) << 16 | un((v >> 8) & 255) << 8 | un(v & 255);
}

void CANVAS::set(int x, int y, uint32_t c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    // Only the first set() of a run has to flush, since setting_ stays on until sync() runs before
    // the next cairo drawing.
    if (!setting_) {
        flush();
        setting_ = true;
    }
    const uint32_t a = c >> 24;
    auto pre = [&](int s) { return ((((c >> s) & 255) * a + 127) / 255) << s; };
    px_[size_t(y) * size_t(w_) + size_t(x)] = a << 24 | pre(16) | pre(8) | pre(0);
}

void CANVAS::flush() const {
    cairo_surface_flush(static_cast<cairo_surface_t *>(surface_));
}

void CANVAS::sync() {
    // Pixels set directly are handed back to cairo before it draws again.
    if (setting_) cairo_surface_mark_dirty(static_cast<cairo_surface_t *>(surface_));
    setting_ = false;
}

void CANVAS::rect(double x, double y, double w, double h, uint32_t c) {
    cairo_rectangle(cr_, x, y, w, h);
    source(c);
    // An opaque colour replaces what is under it and any other blends. The operator goes back to
    // OVER afterwards because the other shapes count on it.
    cairo_set_operator(cr_, (c >> 24) == 255 ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    cairo_fill(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
}

void CANVAS::vgradient(double x, double y, double w, double h, uint32_t top, uint32_t bottom) {
    // The gradient does not go through source(), so it has to sync for itself.
    sync();
    cairo_pattern_t *p = cairo_pattern_create_linear(0, y, 0, y + h);
    auto stop = [&](double at, uint32_t c) {
        cairo_pattern_add_color_stop_rgba(p, at, double((c >> 16) & 255) / 255,
                                          double((c >> 8) & 255) / 255, double(c & 255) / 255,
                                          double(c >> 24) / 255);
    };
    stop(0, top);
    stop(1, bottom);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_set_source(cr_, p);
    cairo_fill(cr_);
    cairo_pattern_destroy(p);
}

void CANVAS::roundrect(double x, double y, double w, double h, double r, uint32_t fill,
                       uint32_t lineColour, double width) {
    // The corners may not overlap: a 20 by 10 box asked for radius 8 gets 5, which makes its short
    // ends half circles.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr_);
    // With y running down, the angles turn clockwise from the top right corner, and cairo joins
    // each arc to the next with a straight side.
    cairo_arc(cr_, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr_, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr_, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
    paint(fill, lineColour, width);
}

void CANVAS::circle(double cx, double cy, double r, uint32_t fill, uint32_t lineColour,
                    double width) {
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, cx, cy, r, 0, 2 * M_PI);
    paint(fill, lineColour, width);
}

void CANVAS::polygon(const std::vector<double> &xy, uint32_t fill, uint32_t lineColour,
                     double width) {
    // The list holds x, y pairs; testing i + 1 copes with an empty list and drops an odd last
    // value.
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        i == 0 ? cairo_move_to(cr_, xy[i], xy[i + 1]) : cairo_line_to(cr_, xy[i], xy[i + 1]);
    cairo_close_path(cr_);
    paint(fill, lineColour, width);
}

void CANVAS::line(double x0, double y0, double x1, double y1, uint32_t c, double width) {
    cairo_move_to(cr_, x0, y0);
    cairo_line_to(cr_, x1, y1);
    source(c);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void CANVAS::text(double x, double y, double w, double h, const std::string &words, double size,
                  uint32_t c, bool bold, int align) {
    cairo_font_face_t *face = dejavu(bold);
    if (!face) return;
    cairo_set_font_face(cr_, face);
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t te;
    cairo_text_extents(cr_, words.c_str(), &te);
    double left = align < 0 ? x : align > 0 ? x + w - te.x_advance : x + (w - te.x_advance) / 2;
    // Upper-case text sits centred on its ink.
    const double top = y + (h - te.height) / 2 - te.y_bearing;
    // Centring goes by the ink, not the advance, so the value above is replaced; x_bearing is the
    // gap from the pen to the ink.
    if (align == 0) left = x + (w - te.width) / 2 - te.x_bearing;
    cairo_move_to(cr_, left, top);
    source(c);
    cairo_show_text(cr_, words.c_str());
    // cairo_show_text leaves a current point behind, which would otherwise join onto the next
    // path.
    cairo_new_path(cr_);
}

double CANVAS::fitsize(const std::string &words, double size, double width, bool bold) {
    cairo_font_face_t *face = dejavu(bold);
    if (!face || words.empty()) return size;
    cairo_set_font_face(cr_, face);
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t te;
    cairo_text_extents(cr_, words.c_str(), &te);
    // Scales once in proportion, without measuring again: ink 100 wide at size 20 fits a width of
    // 80 at size 16.
    return te.width > width && te.width > 0 ? size * width / te.width : size;
}

void CANVAS::noise(int x, int y, int w, int h, uint32_t seed, int amount) {
    sync();
    flush();
    for (int j = std::max(0, y); j < std::min(h_, y + h); j++)
        for (int i = std::max(0, x); i < std::min(w_, x + w); i++) {
            uint32_t &v = px_[size_t(j) * size_t(w_) + size_t(i)];
            // Only in an opaque pixel do the premultiplied channels equal the straight ones, so
            // only there can they be shifted directly.
            if ((v >> 24) != 255) continue;
            // With amount 3 the remainder is 0..6 and d is -3..3. The hash takes the canvas
            // position, so overlapping boxes with one seed get the same pattern.
            const int d = int(CANVAS_Hash(seed, uint32_t(j * 4099 + i)) % uint32_t(2 * amount + 1)) -
                          amount;
            auto ch = [&](int s) {
                return uint32_t(std::clamp(int((v >> s) & 255) + d, 0, 255)) << s;
            };
            v = 0xff000000u | ch(16) | ch(8) | ch(0);
        }
    cairo_surface_mark_dirty(static_cast<cairo_surface_t *>(surface_));
}

QVDATA_Picture CANVAS::picture(const std::string &name, int x, int y, int w, int h,
                               uint8_t type) const {
    QVDATA_Picture p;
    p.name = name;
    p.type = type;
    p.width = w;
    p.height = h;
    p.argb.resize(size_t(w) * size_t(h));
    flush();
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            const bool inside = x + i >= 0 && y + j >= 0 && x + i < w_ && y + j < h_;
            // The box may hang over the canvas edge; what lies outside comes out transparent.
            uint32_t c = inside ? straight(x + i, y + j) : 0;
            // An opaque black texel would read as transparent on the card.
            if ((c >> 24) == 255 && (c & 0xf8fcf8) == 0) c = 0xff080808u;
            if ((c >> 24) < 128) c = 0;
            else c |= 0xff000000u;
            p.argb[size_t(j) * size_t(w) + size_t(i)] = c;
        }
    return p;
}

// Fills the current path, then strokes it, each only when its colour is given; the path
// is cleared after.
void CANVAS::paint(uint32_t fill, uint32_t lineColour, double width) {
    // The fill keeps the path for the stroke, which then lies over the fill's edge. A colour of 0
    // counts as not given.
    if (fill) {
        source(fill);
        cairo_fill_preserve(cr_);
    }
    if (lineColour) {
        source(lineColour);
        cairo_set_line_width(cr_, width);
        cairo_stroke_preserve(cr_);
    }
    cairo_new_path(cr_);
}
