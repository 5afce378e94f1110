// Button glyphs of the HUD fonts and their check against the HUD's line boxes.
#include "buttonglyphs.h"

#include "canvas.h"
#include "hudstyle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

struct Button {
    uint16_t code;
    const char *label;
    int kind; // 0 a key cap, 1 an arrow, 2 a round pad button
};
// The arrow codes 0x86 to 0x89 are also tested one by one in drawbutton, so a change here must be
// made there as well. Arrow labels are not drawn.
constexpr Button buttons[] = {
    {0x80, "TAB", 0}, {0x81, "ENTER", 0}, {0x82, "D", 0}, {0x83, "S", 0}, {0x84, "ESC", 0},
    {0x85, "DEL", 0}, {0x86, "<", 1},     {0x87, ">", 1}, {0x88, "v", 1}, {0x89, "^", 1},
    {0x90, "A", 2},   {0x91, "B", 2},     {0x92, "2", 2}, {0x93, "3", 2}, {0x94, "5", 2},
    {0x95, "4", 2},   {0x96, "6", 2},     {0x97, "1", 2}, {0x98, "X", 2}, {0x99, "Y", 2},
};

// One glyph from a canvas drawn in white: its alpha as the 16 levels.
QVDATA_Glyph glyphof(const CANVAS &c, uint16_t code, int ascent) {
    QVDATA_Glyph g;
    g.code = code;
    g.width = c.width();
    g.height = c.height();
    g.advance = g.width + 1;
    g.xoffset = 0;
    // Puts the top row one ascent above the baseline, which in QVDATA_CheckHudFont comes out
    // exactly at the pad.
    g.yoffset = -ascent;
    g.levels.resize(size_t(g.width) * size_t(g.height));
    // The alpha is the top byte of a pixel, and adding 127 rounds to the nearest level: 255 gives
    // 15, 128 gives 8 and 0 stays 0.
    for (int y = 0; y < g.height; y++)
        for (int x = 0; x < g.width; x++)
            g.levels[size_t(y * g.width + x)] = uint8_t(((c.get(x, y) >> 24) * 15 + 127) / 255);
    return g;
}

// Sizes everything from the ascent, with a floor of 5 pixels so that tiny fonts still get a shape.
// An ascent of 20 gives h = 20 and a label size of 12.4.
QVDATA_Glyph drawbutton(const Button &b, int ascent) {
    const int h = std::max(5, ascent);
    const double label = std::max(3.0, h * 0.62);
    if (b.kind == 1) {
        CANVAS c(h, h);
        // The triangle keeps a 15 percent margin. For h = 20, lo is 3, hi is 17 and mid is 10, so
        // code 0x86 has its tip at (3, 10) and its other corners at (17, 3) and (17, 17).
        const double m = h * 0.15, lo = m, hi = h - m, mid = h / 2.0;
        std::vector<double> xy;
        if (b.code == 0x86) xy = {lo, mid, hi, lo, hi, hi};
        if (b.code == 0x87) xy = {hi, mid, lo, lo, lo, hi};
        if (b.code == 0x88) xy = {mid, hi, lo, lo, hi, lo};
        if (b.code == 0x89) xy = {mid, lo, lo, hi, hi, hi};
        c.polygon(xy, 0xffffffff);
        return glyphof(c, b.code, ascent);
    }
    if (b.kind == 2) {
        CANVAS c(h, h);
        // Since glyphof keeps only alpha, contrast has to come from it: the 0x60 white ends as
        // level 6, and the opaque label stands out at level 15.
        c.circle(h / 2.0, h / 2.0, h / 2.0 - 0.5, 0x60ffffff, 0xffffffff, std::max(1.0, h / 10.0));
        c.text(0, 0, h, h, b.label, label, 0xffffffff);
        return glyphof(c, b.code, ascent);
    }
    // A key cap as wide as its label.
    const int w = std::max(h, int(std::lround(std::string(b.label).size() * label * 0.62)) + 4);
    // For h = 20, "ENTER" gives 5 * 12.4 * 0.62, rounded to 38, plus 4, so 42 pixels; "D" would
    // need only 12 and is widened to a square cap of 20.
    CANVAS c(w, h);
    c.roundrect(0.5, 0.5, w - 1, h - 1, std::max(1.0, h / 5.0), 0x50ffffff, 0xffffffff,
                std::max(1.0, h / 12.0));
    // The label is drawn at 0.8 of the size its width was reckoned with, which leaves room inside
    // the outline.
    c.text(0, 0, w, h, b.label, label * 0.8, 0xffffffff);
    return glyphof(c, b.code, ascent);
}

} // namespace

std::vector<uint16_t> QVDATA_ButtonCodes() {
    std::vector<uint16_t> codes;
    for (const Button &b : buttons) codes.push_back(b.code);
    std::sort(codes.begin(), codes.end());
    return codes;
}

// font.ascent must be set before the call, as it sizes the glyphs. They are appended without a
// look for equal codes, so the font should not hold button codes yet; the sort then puts the whole
// list back in code order.
void QVDATA_AddButtonGlyphs(QVDATA_Font &font) {
    for (const Button &b : buttons) font.glyphs.push_back(drawbutton(b, font.ascent));
    std::sort(font.glyphs.begin(), font.glyphs.end(),
              [](const QVDATA_Glyph &a, const QVDATA_Glyph &b) { return a.code < b.code; });
}

// Returns an empty string when nothing is wrong, and also for names that do not start with "font"
// and a number. Otherwise it returns the first fault found. A font that no listed mode chooses is
// tested for missing codes only.
std::string QVDATA_CheckHudFont(const std::string &name, const QVDATA_Font &font) {
    int number = 0;
    if (std::sscanf(name.c_str(), "font%d.ffn", &number) != 1) return "";
    char fault[160];
    std::vector<uint16_t> needed = QVDATA_AsciiCodes();
    for (uint16_t c : QVDATA_ButtonCodes()) needed.push_back(c);
    for (uint16_t code : needed) {
        const bool found = std::any_of(font.glyphs.begin(), font.glyphs.end(),
                                       [&](const QVDATA_Glyph &g) { return g.code == code; });
        if (!found) {
            std::snprintf(fault, sizeof fault, "has no glyph for code 0x%02x", code);
            return fault;
        }
    }
    // Every mode the HUD may take that chooses this font: the text starts a pad below the
    // box's top, its pen one ascent lower.
    static constexpr int modes[][3] = {{320, 200, 0},  {320, 240, 0}, {512, 384, 0}, {640, 400, 0},
                                       {640, 480, 0},  {640, 480, 1}, {800, 600, 0}, {800, 600, 1},
                                       {1024, 768, 0}, {1152, 864, 0}, {1280, 1024, 0}};
    for (const auto &m : modes) {
        const HUD_FontChoice f = HUD_ChooseFont(m[0], m[1], m[2]);
        if (f.number != number) continue;
        const int box = 2 * f.pad + f.height;
        for (const QVDATA_Glyph &g : font.glyphs) {
            // A glyph without rows, as a blank may be, cannot leave the box.
            if (g.height == 0) continue;
            // With a pad of 2, a height of 14 and an ascent of 11, the box has 18 rows; a glyph at
            // yoffset -11 that is 11 high covers rows 2 to 12. Ending exactly at the box's height
            // still fits.
            const int top = f.pad + font.ascent + g.yoffset;
            if (top < 0 || top + g.height > box) {
                std::snprintf(fault, sizeof fault,
                              "code 0x%02x (rows %d..%d) leaves the %d-pixel line box of %dx%d",
                              g.code, top, top + g.height - 1, box, m[0], m[1]);
                return fault;
            }
        }
    }
    return "";
}
