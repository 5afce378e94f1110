// The preview figure's textures: the body pictures of zfemdl.big at the display depth, the
// head and jersey-back textures built from the player's looks, the outfits' texture slots,
// and the look setters that change them.
#include "femdl.h"

#include "big.h"
#include "convshp.h"
#include "display.h"
#include "draw.h"
#include "drawwindow.h"
#include "fatal.h"
#include "feres.h"
#include "fmt.h"
#include "font.h"
#include "looks.h"
#include "mem.h"
#include "r3dtext.h"
#include "shape.h"
#include "shapedepth.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

FEMDL_Def *&D = FEMDL_def;

void release(void *block) {
    if (block) releasememadr(block);
}

// The depth the textures are kept at: the display's, or 16 bits before one is open.
int displayDepth() {
    switch (screendepth) {
        case 15:
        case 16:
        case 24:
        case 32: return screendepth;
        default: return 16;
    }
}

const SHAPEHEADER *body(int picture) { return D->bodies[picture]; }

// An archive entry and its length (0 and null when missing).
const void *entry(const void *archive, const char *name, int32_t *size) {
    *size = 0;
    if (!archive) return nullptr;
    const void *at = FERES_FindArchiveEntry(archive, name);
    if (at) *size = bigentrysize;
    return at;
}

const SHAPEHEADER *picture(const void *bank, int32_t size, const char *name) {
    if (!bank) return nullptr;
    FATALREPORTS quiet(0);
    return getshapenamein(bank, size, name);
}

const SHAPEHEADER *headPicture(const void *, const char *name) {
    return D ? picture(D->headBank, D->headBankSize, name) : nullptr;
}

// A standalone copy of a picture at the display depth: its own heap block, its chain cut.
SHAPEHEADER *displayCopy(const SHAPEHEADER *shape) {
    if (!shape) return nullptr;
    FATALREPORTS quiet(0);
    SHAPEHEADER *copy = convertshapetodepth(shape, displayDepth());
    if (copy) setshapenext(copy, 0);
    return copy;
}

// Draws into a window of the size at the display depth and keeps what was drawn as a
// texture; the drawing window in force before is put back.
template <typename Draw> SHAPEHEADER *drawTexture(int width, int height, Draw draw) {
    alignas(WINDOW) uint8_t state[WINDOWSTATE_BYTES];
    savewindowstate(state);
    SHAPEHEADER *texture = nullptr;
    if (WINDOW *w = createwindow(width, height, displayDepth(), 0)) {
        if (setwindow(w)) {
            std::memset(w->bitmap + WINDOW_SHAPEHEADER, 0, size_t(w->rowbytes) * size_t(height));
            draw();
            texture = displayCopy(reinterpret_cast<const SHAPEHEADER *>(w->bitmap));
        }
        nullwindow();
        deletewindow(w);
    }
    restorewindowstate(state);
    return texture;
}

const SHAPEHEADER *armsBySkin() { return body(FEMDL_ARMW + std::clamp(int(D->skin), 0, 2)); }
const SHAPEHEADER *handBySkin() { return body(FEMDL_HANW + std::clamp(int(D->skin), 0, 2)); }
const SHAPEHEADER *battingGlove() {
    static constexpr int byColour[3] = {FEMDL_2BGL, FEMDL_1BGL, FEMDL_3BGL}; // grey, black, white
    return body(byColour[std::clamp(int(D->batGlove), 0, 2)]);
}
const SHAPEHEADER *fieldingGlove() {
    // Black, the hat's colour, light brown, dark brown.
    static constexpr int byColour[4] = {FEMDL_2CGL, FEMDL_1CGL, FEMDL_3CGL, FEMDL_4CGL};
    return body(byColour[std::clamp(int(D->fieldGlove), 0, 3)]);
}

// Pixels between the back's letters.
constexpr int LETTERSPACING = 1;

// The width the back's lettering takes: the letters' widths and the spaces between them.
int letteredWidth(const char *name) {
    int letters = 0;
    for (const char *c = name; *c; c++) letters += *c >= 'A' && *c <= 'Z';
    // Letters the name font gives no width have no place on the back at all.
    const int width = FEMDL_NameWidth(name);
    return width > 0 ? width + std::max(0, letters - 1) * LETTERSPACING : 0;
}

} // namespace

int FEMDL_NameWidth(const char *name) {
    if (!D || !name) return 0;
    const uint8_t *font = D->nameFont;
    const FONTHEADER *h = reinterpret_cast<const FONTHEADER *>(font);
    // The glyph records must lie inside the font's entry; else no letter has a width.
    const bool usable = font && D->nameFontSize >= int32_t(sizeof(FONTHEADER)) && h->glyphs <= uint32_t(D->nameFontSize) &&
                        uint64_t(h->count) * sizeof(FONTGLYPH) <= uint64_t(D->nameFontSize) - h->glyphs;
    int width = 0;
    for (; *name; name++) {
        if (*name == ' ') {
            width += 4;
        } else if (*name >= 'A' && *name <= 'Z' && usable) {
            const auto *g = static_cast<const FONTGLYPH *>(
                findkeyrecord(uint32_t(uint8_t(*name)), font + h->glyphs, h->count, int(sizeof(FONTGLYPH))));
            if (g) width += std::max<int>(0, g->advance);
        }
    }
    return width;
}

void FEMDL_BuildHeadTexture(int kind) {
    if (!D) return;
    SHAPEHEADER *made = drawTexture(FEMDL_HEADWIDTH, FEMDL_HEADHEIGHT, [kind] {
        LOOKS_DrawFace(D->headBank, headPicture, std::clamp(int(D->skin), 0, 2), std::clamp(int(D->hair), 0, 5),
                       std::clamp(int(D->facialHair), 0, 4), 0, 0);
        const SHAPEHEADER *gear = kind == 2 ? picture(D->femdlBank, D->femdlBankSize, "hedc")
                                            : headPicture(nullptr, "hhat");
        if (gear) putshapepos(gear);
    });
    release(D->headTexture);
    D->headTexture = made;
    D->slots[11] = made;
}

void FEMDL_BuildJerseyTexture() {
    if (!D) return;
    const SHAPEHEADER *back = picture(D->femdlBank, D->femdlBankSize, "back");
    release(D->jerseyTexture);
    D->jerseyTexture = nullptr;
    D->slots[9] = nullptr;
    if (!back) return;
    const int width = back->width;
    // A name wider than the back is fitted as the game fits a jersey's name ("A. RIDLEY",
    // then the surname, then cut from its end), so the preview shows the back the game
    // will, and no letter runs off its edge: on a mirrored back the first name would.
    char upper[sizeof D->jerseyName], fitted[sizeof D->jerseyName + 2];
    std::snprintf(upper, sizeof upper, "%s", D->jerseyName);
    LOOKS_StrUpper(upper);
    R3D_FitName(fitted, upper, letteredWidth, width, 0);
    FMT_CopyField(D->jerseyLetters, sizeof D->jerseyLetters, fitted);
    if (D->mirrored) LOOKS_StrReverse(D->jerseyLetters);
    D->jerseyTexture = drawTexture(width, back->height, [back, width] {
        copyshape(back, 0, 0);
        LOOKS_Lettering lettering{};
        std::memcpy(lettering.letters, D->letters, sizeof lettering.letters);
        std::memcpy(lettering.digits, D->digits, sizeof lettering.digits);
        lettering.spacing = LETTERSPACING;
        lettering.nameTop = 1;
        lettering.numberTop = 16;
        const float half = std::min(0.5f * float(letteredWidth(D->jerseyLetters)), float(width / 2));
        LOOKS_LetterBack(lettering, D->jerseyLetters, half, D->jerseyNumber, D->mirrored, 0, 0, width);
    });
    D->slots[9] = D->jerseyTexture;
}

void FEMDL_DressOutfit(int pose) {
    if (!D) return;
    D->pose = pose;
    if (!D->texturesMade) return;
    FEMDL_BuildJerseyTexture();
    const SHAPEHEADER **s = D->slots;
    const bool batting = pose == FEMDL_POSEBATTING, catcher = pose == FEMDL_POSECATCHER;
    FEMDL_BuildHeadTexture(batting ? 1 : catcher ? 2 : 0);
    s[0] = body(FEMDL_2BAT);
    if (!catcher) s[1] = s[10] = body(batting ? FEMDL_2CAP : FEMDL_1CAP);
    s[2] = s[4] = armsBySkin();
    s[3] = body(FEMDL_SHOE);
    s[5] = s[8] = body(catcher ? FEMDL_CLEG : FEMDL_NLEG);
    s[6] = body(FEMDL_SLVR);
    s[7] = body(FEMDL_SJER);
    s[12] = body(FEMDL_SLVL);
    s[13] = batting ? battingGlove() : fieldingGlove();
    s[14] = batting ? battingGlove() : handBySkin();
}

void FEMDL_InitTextures(const void *archive, const FERES_ShapeRecord *records, int found) {
    if (!D) return;
    D->femdlBank = entry(archive, "femdl.fsh", &D->femdlBankSize);
    D->headBank = entry(archive, "head.fsh", &D->headBankSize);
    D->nameFont = static_cast<const uint8_t *>(entry(archive, "yname.ffn", &D->nameFontSize));
    for (int l = 0; l < 26; l++) {
        const char c = char('A' + l);
        char plain[8], mirrored[8];
        std::snprintf(plain, sizeof plain, "%c%c%c ", c, c, c);
        std::snprintf(mirrored, sizeof mirrored, "f%c%c%c ", c, c, c);
        D->letters[l][0] = picture(D->femdlBank, D->femdlBankSize, plain);
        D->letters[l][1] = picture(D->femdlBank, D->femdlBankSize, mirrored);
    }
    for (int d = 0; d < 10; d++) {
        char plain[16], mirrored[16];
        std::snprintf(plain, sizeof plain, "N%02i ", d);
        std::snprintf(mirrored, sizeof mirrored, "fN%02i ", d);
        D->digits[d][0] = picture(D->femdlBank, D->femdlBankSize, plain);
        D->digits[d][1] = picture(D->femdlBank, D->femdlBankSize, mirrored);
    }
    for (int p = 0; p < FEMDL_BODYPICTURES; p++) {
        release(D->bodies[p]);
        D->bodies[p] = records && p < found ? displayCopy(records[p].shape) : nullptr;
    }
    // The slots of a first outfit: the catcher's shin guards and mask wait for an outfit.
    std::fill(D->slots, D->slots + FEMDL_TEXTURESLOTS, nullptr);
    D->texturesMade = 1;
    const SHAPEHEADER **s = D->slots;
    s[0] = body(FEMDL_2BAT);
    s[2] = s[4] = body(FEMDL_ARMW);
    s[3] = body(FEMDL_SHOE);
    s[5] = s[8] = body(FEMDL_NLEG);
    s[6] = body(FEMDL_SLVR);
    s[7] = body(FEMDL_SJER);
    s[10] = body(FEMDL_1CAP);
    s[12] = body(FEMDL_SLVL);
    s[13] = body(FEMDL_4CGL);
    s[14] = body(FEMDL_HANW);
    FEMDL_BuildHeadTexture(1);
    FEMDL_BuildJerseyTexture();
}

void FEMDL_FreeTextures() {
    if (!D) return;
    for (SHAPEHEADER *&b : D->bodies) {
        release(b);
        b = nullptr;
    }
    release(D->headTexture);
    release(D->jerseyTexture);
    D->headTexture = D->jerseyTexture = nullptr;
    std::fill(D->slots, D->slots + FEMDL_TEXTURESLOTS, nullptr);
    D->texturesMade = 0;
}

// ---- Looks that show on the textures ----

void FEMDL_SetBatGlove(int colour) {
    if (D && D->batGlove != colour) D->batGlove = colour;
}

void FEMDL_SetFieldGlove(int colour) {
    if (D && D->fieldGlove != colour) D->fieldGlove = colour;
}

void FEMDL_SetSkin(int skin) {
    if (!D || D->skin == skin) return;
    D->skin = skin;
    if (D->texturesMade) D->slots[2] = D->slots[4] = armsBySkin();
}

void FEMDL_SetHair(int hair) {
    if (D && D->hair != hair) D->hair = hair;
}

void FEMDL_SetFacialHair(int facialHair) {
    if (D && D->facialHair != facialHair) D->facialHair = facialHair;
}

void FEMDL_SetJerseyNumber(int number) {
    if (!D || D->jerseyNumber == number) return;
    D->jerseyNumber = number;
    if (D->texturesMade) FEMDL_BuildJerseyTexture();
}

void FEMDL_SetJerseyName(const char *name) {
    if (!D || !name || std::strncmp(D->jerseyName, name, sizeof D->jerseyName - 1) == 0) return;
    std::snprintf(D->jerseyName, sizeof D->jerseyName, "%s", name);
    if (D->texturesMade) FEMDL_BuildJerseyTexture();
}
