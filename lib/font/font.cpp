// The current font: setfont, glyph lookup, character decoding and string widths.
#include "font.h"

#include "exitlist.h"
#include "fatal.h"
#include "mem.h"
#include "shape.h"
#include "shapedepth.h"
#include "text.h"

#include <cstring>

// Checks a font block, makes it current in textstate and answers questions about its text. setfont
// finds the size of the block, setfontin checks it and fills textstate, and fontchanged then lets
// the drawing side pick its drawer. Measuring runs each character through textstate.decode and
// lookupglyph, the same two steps that drawing uses. The block is not copied, so it must stay in
// memory while its font is current.
TEXTSTATE textstate;

static bool fontstarted = false;

// Only the first call does anything; a later one would otherwise wipe the current font and
// register the exit function twice.
void initfontdraw() {
    if (fontstarted) return;
    fontstarted = true;
    textstate = TEXTSTATE{};
    textstate.decode = decodeonebyte;
    addexitfunc(closefontdraw);
}

void closefontdraw() { freefontdraw(); }

namespace {

// The reasons a font block is refused, checked in this order.
const char *fontfault(const uint8_t *font, int32_t size) {
    // The caller must already know that the block holds a whole header. The sums are made in 64
    // bits so that large offsets and counts cannot wrap past the comparison with size.
    FONTHEADER h;
    std::memcpy(&h, font, sizeof(h));
    const int64_t records = int64_t(h.glyphs) + int64_t(h.count) * int64_t(sizeof(FONTGLYPH));
    if (records > size) return "GLYPH RECORDS OUTSIDE THE BLOCK";
    if (int64_t(h.sheet) + int64_t(sizeof(SHAPEHEADER)) > size)
        return "GLYPH SHEET OUTSIDE THE BLOCK";
    // The sheet's own header may be read only now that it is known to end inside the block.
    const auto *sheet = reinterpret_cast<const SHAPEHEADER *>(font + h.sheet);
    const int depth = shapetypedepth(sheet->type);
    if ((sheet->type & SHAPE_PACKED) || (depth != 1 && depth != 4))
        return "GLYPH SHEET IS NOT A 1 OR 4 BIT SHAPE";
    // Rows are padded to whole bytes: 5 pixels of 4 bits are 20 bits and take 3 bytes.
    const int64_t rowbytes = (int64_t(depth) * sheet->width + 7) / 8;
    if (int64_t(h.sheet) + int64_t(sizeof(SHAPEHEADER)) + rowbytes * sheet->height > size)
        return "GLYPH SHEET PIXELS OUTSIDE THE BLOCK";
    // The glyph drawers index the sheet without bounds checks of their own, so each glyph's
    // rectangle has to be checked here.
    for (int i = 0; i < h.count; i++) {
        FONTGLYPH g;
        std::memcpy(&g, font + h.glyphs + size_t(i) * sizeof(g), sizeof(g));
        if (g.sheetx + g.width > sheet->width || g.sheety + g.height > sheet->height)
            return "GLYPH OUTSIDE THE GLYPH SHEET";
    }
    return nullptr;
}

} // namespace

// Returns 1 when the font is set and 0 when it is refused. Nothing in textstate changes before the
// last check has passed, so a refused block leaves the previous font current.
int setfontin(const void *font, int32_t size) {
    if (!font) {
        REPORTERROR("setfont - NULL FONT POINTER ILLEGAL\n");
        return 0;
    }
    const auto *f = static_cast<const uint8_t *>(font);
    if (size < 4 || std::memcmp(f, "FNT", 3) != 0) {
        // The buffer is zero-filled and one longer than the signature, so a block of under 4 bytes
        // still prints as a terminated string; a negative size copies nothing.
        char found[5] = {};
        std::memcpy(found, f, size_t(size < 4 ? (size > 0 ? size : 0) : 4));
        REPORTERROR(
            "setfont - UNRECOGNIZED FONT SIGNATURE.\nFOUND %4.4s. SIGNATURE SHOULD BE FNTx\n",
            found);
        return 0;
    }
    if (size < int32_t(sizeof(FONTHEADER))) {
        REPORTERROR("setfont - FONT BLOCK OF %d BYTES IS SHORTER THAN ITS HEADER\n", size);
        return 0;
    }
    if (const char *fault = fontfault(f, size)) {
        REPORTERROR("setfont - DAMAGED FONT: %s (%d BYTES)\n", fault, size);
        return 0;
    }
    FONTHEADER h;
    std::memcpy(&h, f, sizeof(h));
    const auto *sheet = reinterpret_cast<const SHAPEHEADER *>(f + h.sheet);
    TEXTSTATE &t = textstate;
    t.font = f;
    t.fontsize = size;
    t.glyphs = reinterpret_cast<const FONTGLYPH *>(f + h.glyphs);
    t.count = h.count;
    t.sheet = sheet;
    t.sheetpixels = shapepixels(sheet);
    t.glyphdepth = shapetypedepth(sheet->type);
    t.sheetrowbytes = (t.glyphdepth * sheet->width + 7) / 8;
    t.xorigin = h.xorigin;
    t.yorigin = h.yorigin;
    t.linea = h.linea;
    t.lineb = h.lineb;
    t.lineheight = h.linea + h.lineb;
    t.version = FONT_VERSIONMARK;
    // Every new font turns blending on again, so setfontblend has to be called after setfont to
    // last.
    t.blend = 1;
    // A count or highest code above 255 cannot be reached with single bytes, so it selects the
    // two-byte decoder even when the flags do not ask for it.
    const bool twobyte =
        (h.flags & FONT_ENCODINGMASK) == FONT_TWOBYTE || h.count > 255 || h.highest > 255;
    t.decode = twobyte ? decodetwobyte : decodeonebyte;
    // Has to come last: it chooses the drawer from the glyphdepth and blend set above.
    fontchanged();
    return 1;
}

int setfont(const void *font) {
    // The system font brings its own size; any other font must lie in a heap block, whose size
    // becomes the limit for the checks.
    if (font == systemfont()) return setfontin(font, systemfontsize());
    const int32_t held = memheldsize(font);
    if (font && held == 0) {
        REPORTERROR("setfont - FONT AT %p LIES IN NO HEAP BLOCK\n", font);
        return 0;
    }
    return setfontin(font, held);
}

int getfontheight() { return textstate.lineheight; }

void settextpos(int x, int y) {
    textstate.textx = x;
    textstate.texty = y;
}

void setfontblend(int mode) {
    textstate.blend = mode;
    // The drawer depends on the mode, so it is chosen again at once.
    choosefontdraw();
}

int getfontblend() { return textstate.blend; }

const FONTGLYPH *lookupglyph(uint32_t code) {
    const TEXTSTATE &t = textstate;
    if (t.version != FONT_VERSIONMARK) {
        REPORTERROR("fortext - font not set or font version incorrect\n");
        return nullptr;
    }
    if (code > 0xFFFF) return nullptr;
    // Fonts that hold their codes without gaps from 32 are answered by index: code 65 is tried at
    // record 33. If another code is there, the search by key decides.
    if (code >= 32 && code - 32 < uint32_t(t.count)) {
        const FONTGLYPH *g = t.glyphs + (code - 32);
        if (g->code == code) return g;
    }
    return static_cast<const FONTGLYPH *>(
        findkeyrecord(code, t.glyphs, t.count, sizeof(FONTGLYPH)));
}

int textnpixels(const char *text, int max) {
    if (!text) {
        REPORTERROR("textnpixels - STRING IS NULL\n");
        return 0;
    }
    if (textstate.version != FONT_VERSIONMARK) {
        REPORTERROR("fortext - font not set or font version incorrect\n");
        return 0;
    }
    const auto *p = reinterpret_cast<const uint8_t *>(text);
    int width = 0;
    // max counts characters, not bytes, so a two-byte character uses up one. A character without a
    // glyph adds no width, and a newline does not start a new count.
    for (int n = 0; n < max; n++) {
        const uint32_t code = textstate.decode(&p);
        if (code == 0) break;
        if (const FONTGLYPH *g = lookupglyph(code)) width += g->advance;
    }
    return width;
}

int textpixels(const char *text) { return textnpixels(text, 256); }

const char *findlastchar(const char *text, int c) {
    const char *last = nullptr;
    // The loop ends before the terminator, so searching for 0 gives null, as does a null text.
    for (; text && *text; text++)
        if (*text == char(c)) last = text;
    return last;
}

uint32_t decodeonebyte(const uint8_t **text) {
    const uint32_t c = **text;
    // The pointer stays on the terminator, so further calls keep returning 0.
    if (c) (*text)++;
    return c;
}

// Full-width Shift JIS codes of the single bytes 32..127.
static constexpr uint16_t fullwidth[96] = {
    0x8140, 0x8149, 0x8167, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B,
    0x8143, 0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262,
    0x8263, 0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D,
    0x815F, 0x816E, 0x81AA, 0x8151, 0x8165, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293,
    0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160, 0x81A6,
};

uint32_t decodetwobyte(const uint8_t **text) {
    const uint8_t *p = *text;
    const uint32_t c = p[0];
    if (c == 0) return 0;
    // Any byte with the top bit set is taken as a lead byte: 0x82 0x60 becomes 0x8260.
    if (c & 0x80) {
        // A lead byte with the string's end behind it is a character of its own.
        if (p[1] == 0) {
            *text = p + 1;
            // Stepping over two bytes here would pass the terminator and read on behind the
            // string.
            return c;
        }
        *text = p + 2;
        return c << 8 | p[1];
    }
    *text = p + 1;
    // Printable single bytes share the full-width glyphs: 'A' is 65, entry 33, which is 0x8260.
    // Control codes stay as they are, so fortext still sees a newline as 10.
    return c < 32 ? c : fullwidth[c - 32];
}
