// In-game text over both renderers.
#include "r3dtext.h"

#include "drv3d.h"
#include "r3dgame.h"
#include "text.h"

#include <cctype>
#include <cstring>
#include <string>

// Draws text through whichever renderer is in use, tested anew on each call, and shortens names to
// a given width. The colour setters keep the current colours in one shared record and skip a
// request that repeats them. The aligned calls turn their x into a left edge by measuring the
// text, and all drawing ends in draw, twice when a shadow is wanted. Name fitting stands apart and
// measures with the caller's own function.
R3D_LayerFlags R3D_layerFlags{1, 1, 1, 1, 1, 1, 1, 0, 0, 1};

// The values follow the field order: postGameEffect and fieldingAid start at 0, and text starts at
// 1, which means no shadows.
void R3D_ResetLayerFlags() { R3D_layerFlags = {1, 1, 1, 1, 1, 1, 1, 0, 0, 1}; }

namespace {

struct Colours {
    // Without this, a first request for text 0 on background 0 would match the zeros below and
    // never reach the renderer.
    bool set = false;
    uint32_t text = 0, background = 0, shadow = 0;
};
Colours colours;

// The card's driver is given the text colour alone; the background matters in software only.
void apply(uint32_t text, uint32_t background) {
    if (R3D_renderer)
        DRV3D_SetTextColour(text);
    else
        textcolour(text, background);
}

void draw(const char *text, int x, int y) {
    if (!text) return;
    if (R3D_renderer)
        DRV3D_DrawText(x, y, text);
    else
        fortextat(text, x, y);
}

// The shadow first (only with the switch above 1), then the text.
void shadowed(const char *text, int x, int y, int sx, int sy) {
    if (R3D_layerFlags.text == 0) return;
    if (R3D_layerFlags.text > 1) {
        if (!R3D_renderer) textcolour(colours.shadow, colours.background);
        draw(text, sx, sy);
    }
    // Needed even when no shadow was drawn: R3D_StoreTextShadowColours changes the recorded
    // background without applying it.
    if (!R3D_renderer) textcolour(colours.text, colours.background);
    draw(text, x, y);
}

int halfwidth(const char *text) { return R3D_TextWidth(text) / 2; }

} // namespace

void R3D_SetTextColour(uint32_t text, uint32_t background) {
    if (colours.set && text == colours.text && background == colours.background) return;
    colours.set = true;
    colours.text = text;
    colours.background = background;
    apply(text, background);
}

void R3D_StoreTextShadowColours(uint32_t shadow, uint32_t background) {
    colours.shadow = shadow;
    colours.background = background;
}

void R3D_SetTextColours(uint32_t text, uint32_t shadow, uint32_t background) {
    if (colours.set && text == colours.text && background == colours.background) return;
    colours.set = true;
    colours.text = text;
    colours.shadow = shadow;
    colours.background = background;
    apply(text, background);
}

void R3D_ForgetTextColours() { colours = {}; }

void R3D_PutText(const char *text, int x, int y) { draw(text, x, y); }

void R3D_DrawText(const char *text, int x, int y) {
    if (R3D_layerFlags.text) draw(text, x, y);
}
void R3D_DrawTextCentred(const char *text, int x, int y) {
    if (R3D_layerFlags.text) draw(text, x - halfwidth(text), y);
}
void R3D_DrawTextCentredHigh(const char *text, int x, int y) {
    if (R3D_layerFlags.text) draw(text, x - halfwidth(text), y - 5);
}
void R3D_DrawTextRight(const char *text, int x, int y) {
    if (R3D_layerFlags.text) draw(text, x - R3D_TextWidth(text), y);
}
void R3D_DrawShadowText(const char *text, int x, int y) { shadowed(text, x, y, x + 2, y + 2); }
void R3D_DrawShadowTextCentred(const char *text, int x, int y) {
    // Tested here as well as in shadowed, so that hidden text is not measured.
    if (!R3D_layerFlags.text) return;
    const int left = x - halfwidth(text);
    shadowed(text, left, y, left + 2, y + 2);
}
void R3D_DrawShadowTextRight(const char *text, int x, int y) {
    if (!R3D_layerFlags.text) return;
    const int left = x - R3D_TextWidth(text);
    shadowed(text, left, y, left + 2, y + 2);
}
void R3D_DrawShadowTextCentredHigh(const char *text, int x, int y) {
    if (!R3D_layerFlags.text) return;
    const int left = x - halfwidth(text);
    // The raised text sits at y - 5, so its shadow, two pixels lower, is at y - 3.
    shadowed(text, left, y - 5, left + 2, y - 3);
}

// ---- name fitting

namespace {

// Only s is raised to capitals, so tail must be given in capitals. The cast matters because
// toupper is undefined for negative char values.
bool endswithnocase(const std::string &s, const char *tail) {
    const size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; i++)
        if (std::toupper(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    return true;
}

} // namespace

// Tries shorter and shorter candidates and stops at the first that fits. Both strings worked on
// are copies and out is written only at the end, so out may be the name's own buffer.
void R3D_FitName(char *out, const char *name, int (*width)(const char *), int maxWidth,
                 int noInitial) {
    std::string result;
    // The limit itself is too wide: with maxWidth 50, a width of 49 fits and 50 does not.
    auto fits = [&](const std::string &s) { return width(s.c_str()) < maxWidth; };
    auto finish = [&] { std::memcpy(out, result.c_str(), result.size() + 1); };
    const std::string whole = name ? name : "";
    if (!noInitial && fits(whole)) {
        result = whole;
        return finish();
    }

    // The surname starts after the last space (before any trailing spaces) that is not
    // followed by the suffix JR.
    long end = long(whole.size()) - 1;
    while (end >= 0 && whole[size_t(end)] == ' ') end--;
    long space = -1;
    // In "Bob Lee Jr" the space at 7 is passed over because J and R follow it, so the one at 3 is
    // taken and the surname is "Lee Jr".
    for (long i = end; i >= 0; i--) {
        if (whole[size_t(i)] != ' ') continue;
        const bool jr = size_t(i) + 2 < whole.size() &&
                        std::toupper(static_cast<unsigned char>(whole[size_t(i) + 1])) == 'J' &&
                        std::toupper(static_cast<unsigned char>(whole[size_t(i) + 2])) == 'R';
        if (!jr) {
            space = i;
            break;
        }
    }
    if (space >= 0) {
        size_t start = size_t(space);
        while (start < whole.size() && whole[start] == ' ') start++;
        const std::string surname = whole.substr(start);
        // This can be longer than the name: "A B" becomes "A. B", which takes five bytes with its
        // terminator.
        result = noInitial ? surname : whole.substr(0, 1) + ". " + surname;
        if (fits(result)) return finish();
        result = surname;
        if (fits(result)) return finish();
    } else {
        result = whole;
    }

    while (!result.empty() && result.back() == ' ') result.pop_back();
    if (fits(result)) return finish();
    if (endswithnocase(result, " JR")) {
        result.resize(result.size() - 3);
        if (fits(result)) return finish();
    }
    // The full stop hides this form from the test above; "Lee Jr." loses four characters and
    // leaves "Lee".
    if (endswithnocase(result, " JR.")) {
        result.resize(result.size() - 4);
        if (fits(result)) return finish();
    }
    while (!result.empty() && !fits(result)) result.pop_back();
    // When not even one character fits, the result is an empty string.
    finish();
}
