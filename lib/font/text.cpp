// Text drawing: fortext, the text colours and ramps, the drawing block and the glyph drawers.
#include "text.h"

#include "draw.h"
#include "drawwindow.h"
#include "fatal.h"
#include "font.h"
#include "mem.h"
#include "palette.h"
#include "pixelio.h"
#include "vidwin.h"

#include <algorithm>
#include <cstring>

// Draws strings in the current font into the current window. fortext decodes the text, moves the
// pen and hands each glyph to textcolours.drawer, which choosefontdraw picks from the glyph depth
// and blend mode. textcolour prepares a ramp of window colours for fortextramp, while
// refreshfontdraw fills the drawing block that fortextblend reads. Whatever changes the font, mode
// or colours must therefore run refreshfontdraw before the next glyph is drawn.
TEXTCOLOURS textcolours;
uint8_t *fontdrawblock = nullptr;
int32_t fontdrawsize = 0;

namespace {

using u8 = uint8_t;

// The block starts with 16 ARGB colours, one for each glyph level; the blend table follows at byte
// 64.
uint32_t *blockcolours() { return reinterpret_cast<uint32_t *>(fontdrawblock); }
u8 *blocktable() { return fontdrawblock + 16 * 4; }

bool palettewindow() { return currentwindow.bpp >= 1 && currentwindow.bpp <= 8; }

// The 16 x 256 table: colour k drawn over palette index i.
void buildblendtable() {
    // Reads the colours already in the block, so they must be stored first. The results also
    // depend on libpalette as it is now, so a changed palette needs a new table.
    const uint32_t *colours = blockcolours();
    u8 *table = blocktable();
    for (int k = 0; k < 16; k++) {
        const uint32_t c = colours[k], a = c >> 24;
        for (int i = 0; i < 256; i++) {
            if (a == 0) {
                // A fully transparent level maps each index to itself, which leaves the pixel
                // unchanged without a palette search.
                table[k * 256 + i] = u8(i);
                continue;
            }
            // The colour's channels count as already multiplied by its alpha, so only the palette
            // side is scaled. Level 8 of white has alpha 136 and channels of 136; over a channel
            // of 100 that gives 100 * 119 / 255 = 46, plus 136, so 182. The limit of 255 catches
            // ramps whose channels are larger than their alpha.
            const uint32_t p = libpalette[i];
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8)
                out |= std::min<uint32_t>(255,
                                          (p >> shift & 255) * (255 - a) / 255 + (c >> shift & 255))
                       << shift;
            table[k * 256 + i] = u8(argbtocolour(out));
        }
    }
}

bool makedrawblock() {
    // The block is made once and kept until freefontdraw, so callers may ask for it as often as
    // they like.
    if (fontdrawblock) return true;
    fontdrawblock =
        static_cast<u8 *>(reservememadr("fontdraw", FONTDRAW_SIZE, defaultheapflags.load()));
    if (!fontdrawblock) return false;
    fontdrawsize = FONTDRAW_SIZE;
    // refreshfontdraw leaves the block unfilled for 1-bit fonts and for unblended ones, so it must
    // not start with stray contents.
    std::memset(fontdrawblock, 0, size_t(FONTDRAW_SIZE));
    return true;
}

int level4(const u8 *sheet, int rowbytes, int x, int y) {
    // Two pixels share a byte, the left one in the high half: x 4 and 5 both read byte 2, first
    // its high and then its low four bits.
    const u8 b = sheet[size_t(y) * size_t(rowbytes) + size_t(x / 2)];
    return x & 1 ? b & 15 : b >> 4;
}

} // namespace

void freefontdraw() {
    if (fontdrawblock) releasememadr(fontdrawblock);
    fontdrawblock = nullptr;
    fontdrawsize = 0;
    // With no drawer set, the next fortext calls choosefontdraw, which makes and fills the block
    // again.
    textcolours.drawer = nullptr;
}

void refreshfontdraw() {
    if (!fontdrawblock) return;
    // A ramp given through setfontdrawramp takes precedence over the foreground colour.
    if (textcolours.direct) {
        std::memcpy(fontdrawblock, textcolours.directramp, sizeof textcolours.directramp);
        if (palettewindow()) buildblendtable();
    } else if (textstate.blend && textstate.glyphdepth == 4) {
        // Each level gets k/15 of full alpha and the foreground scaled by the same share, the
        // premultiplied form that the blending expects. Level 8 has alpha 255 * 8 / 15 = 136.
        const uint32_t fg = getargb(textcolours.foreground);
        uint32_t *colours = blockcolours();
        for (uint32_t k = 0; k < 16; k++)
            colours[k] = (255 * k / 15) << 24 | ((fg >> 16 & 255) * k / 15) << 16 |
                         ((fg >> 8 & 255) * k / 15) << 8 | (fg & 255) * k / 15;
        if (palettewindow()) buildblendtable();
    }
}

void choosefontdraw() {
    if (textstate.glyphdepth == 1)
        textcolours.drawer = fortext1;
    else if (textstate.blend)
        textcolours.drawer = fortextblend;
    else
        textcolours.drawer = fortextramp;
    if (makedrawblock()) refreshfontdraw();
}

void fontchanged() {
    // Clearing valid makes the next textcolour do its work even for the same pair of colours.
    // Until then the ramp is all 0, so unblended 4-bit text needs a textcolour after each setfont.
    textcolours.valid = 0;
    std::fill(std::begin(textcolours.ramp), std::end(textcolours.ramp), 0u);
    choosefontdraw();
}

void textcolour(uint32_t foreground, uint32_t background) {
    // In an 8-bit window the foreground is a palette index, so a larger value is refused and the
    // old colours stay.
    if (currentwindow.bpp == 8 && foreground > 255) {
        REPORTERROR(
            "textcolour - INVALID COLOUR INDEX.\nCURRENT WINDOW BPP %d. REQUESTED TEXTCOLOUR(0x%x,0x%x).\n",
            currentwindow.bpp, foreground, background);
        return;
    }
    TEXTCOLOURS &t = textcolours;
    if (t.valid && t.foreground == foreground && t.background == background) return;
    t.foreground = foreground;
    t.background = background;
    t.direct = 0;
    const uint32_t fg = getargb(foreground), bg = getargb(background);
    // Mixes k parts of foreground with 15 - k parts of background, divided by 16: with 255 over 0,
    // level 15 gives 239. The results are stored in the window's own colour format, ready for
    // writepixel.
    for (uint32_t k = 0; k < 16; k++) {
        uint32_t c = (k * 16) << 24;
        for (int shift = 0; shift < 24; shift += 8)
            c |= (((fg >> shift & 255) * k + (bg >> shift & 255) * (15 - k)) / 16) << shift;
        t.ramp[k] = argbtocolour(c);
    }
    t.valid = 1;
    refreshfontdraw();
}

void setfontdrawramp(const uint32_t *colours) {
    // Takes exactly 16 colours. The copy lives outside the drawing block, so it outlasts
    // freefontdraw and fills the next block.
    std::copy(colours, colours + 16, textcolours.directramp);
    textcolours.direct = 1;
    makedrawblock();
    refreshfontdraw();
}

void fortext(const char *text) {
    if (!text) {
        REPORTERROR("fortext - STRING IS NULL\n");
        return;
    }
    TEXTSTATE &t = textstate;
    if (t.version != FONT_VERSIONMARK) {
        REPORTERROR("fortext - font not set or font version incorrect\n");
        return;
    }
    // There is no drawer before the first font is chosen or after freefontdraw.
    if (!textcolours.drawer) choosefontdraw();
    // The space's advance also serves tabs and the other control codes below. A font without a
    // space glyph gives them no width.
    const FONTGLYPH *space = lookupglyph(32);
    const int spaceadvance = space ? space->advance : 0;
    int penx = t.textx + t.xorigin, peny = t.texty + t.yorigin;
    const auto *p = reinterpret_cast<const u8 *>(text);
    // The decoder returns 0 at the terminator, which ends the loop. A character without a glyph is
    // skipped and does not move the pen.
    while (const uint32_t code = t.decode(&p)) {
        if (code == '\n') {
            peny += t.lineheight;
            penx = t.textx;
        } else if (code < 33) {
            penx += spaceadvance;
        } else if (const FONTGLYPH *g = lookupglyph(code)) {
            textcolours.drawer(penx + g->xoffset, peny + g->yoffset, t.sheetpixels, g->sheetx,
                               g->sheety, g->width, g->height, t.sheetrowbytes);
            penx += g->advance;
        }
    }
    // The origin is taken off again so that the next call carries on where this one stopped: with
    // textx 10, xorigin 2 and an advance of 8, the pen goes from 12 to 20, 18 is stored, and the
    // next call starts at 20.
    t.textx = penx - t.xorigin;
    t.texty = peny - t.yorigin;
}

void fortextat(const char *text, int x, int y) {
    settextpos(x, y);
    fortext(text);
}

// Draws 1-bit glyphs in the plain foreground value, which must already be in the window's pixel
// format. Clear bits leave the pixel alone, so the background colour plays no part.
void fortext1(int x, int y, const uint8_t *sheet, int sx, int sy, int width, int height,
              int rowbytes) {
    const WINDOW &w = currentwindow;
    const int bpp = w.bpp;
    if (bpp != 8 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) {
        REPORTERROR("fortext1 - BLIT TO %d BPP NOT IMPLEMENTED.\n", bpp);
        return;
    }
    // The right and bottom limits are exclusive. A glyph wholly outside gives an empty range, and
    // the loops do not run.
    const int x0 = std::max(x, w.minx), x1 = std::min(x + width, w.maxx);
    const int y0 = std::max(y, w.miny), y1 = std::min(y + height, w.maxy);
    const uint32_t colour = textcolours.foreground;
    for (int py = y0; py < y1; py++) {
        const u8 *row = sheet + size_t(sy + py - y) * size_t(rowbytes);
        u8 *line = w.bitmap + w.rowtable[py];
        for (int px = x0; px < x1; px++) {
            // Converts the screen column back to a sheet column, which also skips what was clipped
            // on the left. The leftmost pixel is the top bit: column 10 is byte 1, mask 0x20.
            const int c = sx + px - x;
            if (!(row[c / 8] & (0x80 >> (c & 7)))) continue;
            u8 *d = line + w.coltable[px];
            switch (bpp) {
                case 8: *d = u8(colour); break;
                case 15:
                case 16: store16(d, uint16_t(colour)); break;
                case 24: store24(d, colour); break;
                default: store32(d, colour); break;
            }
        }
    }
}

// Level 0 is left out; every other level replaces its pixel with a ramp colour. The window is not
// read, so edges look right only over the background given to textcolour.
void fortextramp(int x, int y, const uint8_t *sheet, int sx, int sy, int width, int height,
                 int rowbytes) {
    for (int row = 0; row < height; row++)
        for (int col = 0; col < width; col++)
            if (const int n = level4(sheet, rowbytes, sx + col, sy + row))
                writepixel(x + col, y + row, textcolours.ramp[n]);
}

namespace {

// A glyph (or the part of it inside the clip rectangle) on a 15- or 16-bit memory window. A
// level whose colour's alpha is under the blend's threshold leaves its pixel as it is, as
// does level 0 when `zero` is false, so those levels are not visited, and a sheet byte of two
// such pixels (level 0 on both) is passed over at once.
template <bool SIX>
void blendglyph16(const WINDOW &w, const uint32_t *colours, bool zero, int x, int y,
                  const u8 *sheet, int sx, int sy, int width, int height, int rowbytes) {
    // One bit for each level. The colours made from textcolour have alpha 17 at level 1, just over
    // the limit of 0x10, so there only level 0 is kept; zero matters only for ramps whose level 0
    // is visible.
    uint32_t kept = zero ? 0 : 1; // the levels that leave the pixel as it is
    for (int k = 0; k < 16; k++)
        if (colours[k] >> 24 < 0x10) kept |= 1u << k;
    // A zero byte may be skipped only when level 0 is kept; otherwise both its pixels must be
    // blended.
    const bool pairs = kept & 1;
    const int32_t *cols = w.coltable + x;
    for (int row = 0; row < height; row++) {
        const u8 *src = sheet + size_t(sy + row) * size_t(rowbytes);
        u8 *line = w.bitmap + w.rowtable[y + row];
        int col = 0, c = sx;
        // After this pixel c is even, so the main loop can take both halves of each byte. With sx
        // 3 and width 4 it draws the low half of byte 1, all of byte 2 and the high half of byte
        // 3, where the width test drops the low half.
        if ((c & 1) && col < width) { // a glyph starting on the low half of a byte
            const int n = src[c >> 1] & 15;
            if (!(kept >> n & 1)) blend16pixel<SIX>(line + cols[col], colours[n]);
            col++, c++;
        }
        for (; col < width; col += 2, c += 2) {
            const u8 b = src[c >> 1];
            if (pairs && b == 0) continue;
            const int hi = b >> 4, lo = b & 15;
            if (!(kept >> hi & 1)) blend16pixel<SIX>(line + cols[col], colours[hi]);
            if (col + 1 < width && !(kept >> lo & 1))
                blend16pixel<SIX>(line + cols[col + 1], colours[lo]);
        }
    }
}

} // namespace

void fortextblend(int x, int y, const uint8_t *sheet, int sx, int sy, int width, int height,
                  int rowbytes) {
    // The colours live in the block, so without it nothing is drawn.
    if (!fontdrawblock && !makedrawblock()) return;
    const WINDOW &w = currentwindow;
    const uint32_t *colours = blockcolours();
    // The 15-bit and 8-bit paths below have no clipping of their own and may run only when the
    // whole glyph fits.
    const bool inside = x >= w.minx && y >= w.miny && x + width <= w.maxx && y + height <= w.maxy;
    if (inside && !w.video && w.bpp == 15) {
        blendglyph16<false>(w, colours, true, x, y, sheet, sx, sy, width, height, rowbytes);
        return;
    }
    if (inside && !w.video && w.bpp == 8) {
        // The table already holds every level over every index, so blending is one lookup on the
        // pixel's old value.
        const u8 *table = blocktable();
        for (int row = 0; row < height; row++) {
            u8 *line = w.bitmap + w.rowtable[y + row];
            for (int col = 0; col < width; col++) {
                const int n = level4(sheet, rowbytes, sx + col, sy + row);
                u8 *d = line + w.coltable[x + col];
                *d = table[n * 256 + *d];
            }
        }
        return;
    }
    // The part of the glyph inside the clip rectangle: blendpixel leaves the rest.
    const int x0 = std::max(x, w.minx), x1 = std::min(x + width, w.maxx);
    const int y0 = std::max(y, w.miny), y1 = std::min(y + height, w.maxy);
    // Nothing of the glyph is visible.
    if (x0 >= x1 || y0 >= y1) return;
    if (!w.video && w.bpp == 16) {
        // A glyph cut by the clip rectangle draws no level 0, as blendpixel's way does.
        blendglyph16<true>(w, colours, inside, x0, y0, sheet, sx + x0 - x, sy + y0 - y, x1 - x0,
                           y1 - y0, rowbytes);
        return;
    }
    // Takes what the faster paths left: video windows, other depths, and 8- or 15-bit glyphs cut
    // by the clip rectangle. Rows and columns count from the glyph's corner, so x -3 with minx 0
    // starts at column 3.
    for (int row = y0 - y; row < y1 - y; row++)
        for (int col = x0 - x; col < x1 - x; col++)
            if (const int n = level4(sheet, rowbytes, sx + col, sy + row))
                blendpixel(x + col, y + row, colours[n]);
}

void blendpixel(int x, int y, uint32_t colour) {
    const WINDOW &w = currentwindow;
    if (x < w.minx || x >= w.maxx || y < w.miny || y >= w.maxy) return;
    // 16-bit memory windows use the same pixel blend as fortextblend, so both give the same
    // shades.
    if (w.bpp == 16 && !w.video) {
        blend16pixel<true>(w.bitmap + w.rowtable[y] + w.coltable[x], colour);
        return;
    }
    const uint32_t a = colour >> 24;
    if (a == 0) return;
    // An opaque colour hides what was there, so the slower read of the old pixel is not needed.
    if (a == 255) {
        writepixel(x, y, argbtocolour(colour));
        return;
    }
    // The colour is premultiplied, so only the old pixel is scaled, here by 256 - a with rounding.
    // That can reach 256: alpha and channel 136 over 255 give 136 + 120, hence the limit of 255.
    const uint32_t d = getargb(readpixel(x, y)), da = d >> 24;
    uint32_t out = (255 - (255 - a) * (255 - da) / 255) << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= std::min<uint32_t>(255, (colour >> shift & 255) +
                                           ((256 - a) * (d >> shift & 255) + 128) / 256)
               << shift;
    writepixel(x, y, argbtocolour(out));
}
