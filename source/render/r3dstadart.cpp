// The park's art and the teams' art of a game on the 3D card.
#include "r3dstadart.h"

#include "big.h"
#include "draw.h"
#include "drawwindow.h"
#include "drv3d.h"
#include "fatal.h"
#include "fe.h"
#include "fieldset.h"
#include "palette.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gamestate.h"
#include "install.h"
#include "loadfile.h"
#include "looks.h"
#include "mem.h"
#include "r3dframe.h"
#include "r3dchalk.h"
#include "r3dgame.h"
#include "r3dlayers.h"
#include "r3dobject.h"
#include "r3dpictures.h"
#include "shape.h"
#include "shapedepth.h"
#include "stadinfo.h"
#include "stadium.h"
#include "strategy.h"
#include "unpack.h"
#include "vortik.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void *R3D_pictureBanks[5] = {};
int32_t R3D_uniformTeams[2] = {0, 0};
uint8_t R3D_uniformAlternate[2] = {0, 0};
WINDOW *R3D_jerseyDigits[2][10][2] = {};
WINDOW *R3D_jerseyLetters[2][26][2] = {};
uint32_t R3D_shadowTexture = 0;
uint32_t R3D_chalkFadeColour = R3D_DIRTCOLOUR & 0xffffff;
uint32_t R3D_lineColour = 0xf0f0f0;
float (*R3D_infieldArc)[12] = nullptr;
R3D_Picture R3D_cardPictureTable[R3D_PICTURES];

namespace {

int32_t bankSizes[5] = {};

bool card() { return R3D_renderer != 0; }

// A bank from the renderer's folder: loaded whole (fsh) or unpacked (qfs). Null when
// missing or not a bank.
void *loadbank(const char *path, bool packed, int32_t *size) {
    FATALREPORTS quiet(0);
    void *bank =
        packed ? loadpackfile(path, defaultheapflags) : loadfilequiet(path, defaultheapflags);
    *size = 0;
    if (!bank) return nullptr;
    *size = memblocksize(bank);
    if (getshapecountin(bank, *size) < 1) {
        releasememadr(bank);
        *size = 0;
        return nullptr;
    }
    return bank;
}

void freewindow(WINDOW *&w) {
    if (w) deletewindow(w);
    w = nullptr;
}

// A window holding a copy of the shape (its size and depth); null when none can be made
// (no display: the picture then keeps the bank's shape).
WINDOW *copyshape(const SHAPEHEADER *shape) {
    if (!shape) return nullptr;
    const int depth = shapetypedepth(shape->type);
    FATALREPORTS quiet(0);
    WINDOW *w = createwindow(shape->width, shape->height, depth == 8 ? 8 : 16, defaultheapflags);
    if (!w) return nullptr;
    // A clear window first: the shape's transparent pixels stay transparent (255 in 8
    // bits, 0 in 16).
    if (setwindow(w)) {
        fillwindow(depth == 8 ? 255 : 0);
        putshape(shape, 0, 0);
    }
    // The scene window, when there is one, is the current window again.
    if (R3D_sceneWindow)
        setwindow(R3D_sceneWindow);
    else
        nullwindow();
    return w;
}

} // namespace

void R3D_UniformFileName(char *out, int size, int team, char letter) {
    std::snprintf(out, size_t(size), "%cytm%02d%c.qfs", card() ? 'x' : 'z', team, letter);
}

int R3D_LoadStadiumArt(int stadium) {
    R3D_FreeParkArt();
    const int number = R3D_StadiumNumber(stadium);
    const char *code = R3D_StadiumCodes[R3D_StadiumInfo[size_t(number)].code];
    char name[32];
    std::snprintf(name, sizeof name, "%c%s.viv", card() ? 'x' : 'z', code);
    const char *path = card() ? INSTALL_HardwareStadPath(name) : INSTALL_SoftwareStadPath(name);
    auto *archive = static_cast<uint8_t *>(loadfilequiet(path, defaultheapflags));
    if (!archive) {
        R3D_ArtError("stadium %d: the archive %s cannot be read", number, path);
        return 0;
    }
    const int result = R3D_LoadStadiumArchive(archive, memblocksize(archive), number, path);
    releasememadr(archive);
    return result;
}

void R3D_SetStadiumColours() {
    // Every record carries the grass and dirt colours; the chalk fades toward the dirt.
    const R3D_StadiumRecord *r = R3D_stadiumRecord ? R3D_stadiumRecord : &R3D_StadiumInfo[0];
    R3D_chalkFadeColour = r->dirtColour & 0xffffff;
    R3D_lineColour = 0xf0f0f0;
    if (!card()) {
        R3D_chalkPixel = argbtocolour(0xFF000000u | R3D_CHALKCOLOUR);
        R3D_platePixel = argbtocolour(0xFF000000u | R3D_PLATECOLOUR);
    }
}

void R3D_BuildInfieldArc() {
    R3D_FreeInfieldArc();
    auto *block = static_cast<float(*)[12]>(
        reservememadr("circle", int32_t(26 * sizeof(float[12])), defaultheapflags));
    if (!block) return;
    // [r x sin a] and [r x cos a]: 16.16 products rounded, halves upward.
    auto product = [](int32_t r, int32_t f) { return int32_t((int64_t(r) * f + 32768) >> 16); };
    for (int k = 0; k < 26; k++) {
        const int32_t a0 = (25900 * k) / 26 - 4758, a1 = (25900 * (k + 1)) / 26 - 4758;
        const int32_t radius[4] = {6067, 6093, 6093, 6067};
        const int32_t angle[4] = {a0, a0, a1, a1};
        for (int c = 0; c < 4; c++) {
            const int32_t a = angle[c] & 0xffff;
            block[k][3 * c + 0] = float(-2688 - product(radius[c], fixsin(a)));
            block[k][3 * c + 1] = 0.0f;
            block[k][3 * c + 2] = float(2688 + product(radius[c], fixcos(a)));
        }
    }
    R3D_infieldArc = block;
}

void R3D_FreeInfieldArc() {
    if (R3D_infieldArc) releasememadr(R3D_infieldArc);
    R3D_infieldArc = nullptr;
}

void R3D_LoadTeamArt() {
    R3D_FreeTeamArt();
    const bool derby = GAME_state[GAME_DERBY] != 0;
    const int teams[2] = {derby ? 30 : GAME_state[GAME_HOMETEAM],
                          derby ? 31 : GAME_state[GAME_HOMETEAM + 1]};
    const char letter = card() ? 'x' : 'z';
    char name[32];

    // The sky backdrop of the sky condition.
    static constexpr const char *skies[4] = {"backstr", "backdrk", "backcld", "backgry"};
    std::snprintf(name, sizeof name, "%c%s.fsh", letter, skies[FE_settings.byte(FE_SKY) & 3]);
    const char *path = card() ? INSTALL_HardwareStadPath(name) : INSTALL_SoftwareStadPath(name);
    R3D_pictureBanks[0] = loadbank(path, false, &bankSizes[0]);
    if (!R3D_pictureBanks[0]) R3D_ArtError("the sky file %s cannot be read", path);

    // The uniform sets: the alternate when it is worn and exists, else the regular set.
    for (int side = 0; side < 2; side++) {
        const int team = teams[side];
        const char regular = side == 0 ? 'h' : 'a', alternate = side == 0 ? 'i' : 'b';
        const bool worn = !derby && (R3D_alternateUniforms & (1u << side)) != 0;
        void *bank = nullptr;
        int32_t bytes = 0;
        R3D_uniformAlternate[side] = 0;
        if (worn) {
            R3D_UniformFileName(name, sizeof name, team, alternate);
            bank =
                loadbank(card() ? INSTALL_HardwareTeamPath(name) : INSTALL_SoftwareTeamPath(name),
                         true, &bytes);
            R3D_uniformAlternate[side] = bank ? 1 : 0;
        }
        if (!bank) {
            R3D_UniformFileName(name, sizeof name, team, regular);
            path = card() ? INSTALL_HardwareTeamPath(name) : INSTALL_SoftwareTeamPath(name);
            bank = loadbank(path, true, &bytes);
            if (!bank) R3D_ArtError("the uniform set %s cannot be read", path);
        }
        R3D_uniformTeams[side] = team;
        R3D_pictureBanks[2 + side] = bank;
        bankSizes[2 + side] = bytes;
    }
    std::snprintf(name, sizeof name, "%cingame.qfs", letter);
    path = card() ? INSTALL_HardwareStadPath(name) : INSTALL_SoftwareStadPath(name);
    R3D_pictureBanks[4] = loadbank(path, true, &bankSizes[4]);
    if (!R3D_pictureBanks[4]) R3D_ArtError("the in-game pictures %s cannot be read", path);

    // The picture table. On the 3D card consecutive entries of one bank and sheet share the
    // first one's window, texture and bitmap; in software every entry is a shape of its own
    // (the heads and jersey backs of the ten lineup slots are composed apart) covering its
    // whole window.
    int missing = 0;
    for (int e = 0; e < R3D_PICTURES; e++) {
        const R3D_PictureSlot &s = R3D_pictureLayout[size_t(e)];
        R3D_Picture &p = R3D_cardPictureTable[e];
        p = R3D_Picture{};
        p.bank = s.bank;
        const char *shapeName = card() ? s.sheet : s.name;
        std::memcpy(p.name, shapeName, 4);
        const float side = float(s.sheetSize);
        const float u0 = float(s.x) / side, v0 = float(s.y) / side;
        const float u1 = float(s.x + s.w) / side, v1 = float(s.y + s.h) / side;
        const float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
        static constexpr float whole[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        std::memcpy(p.uv, card() ? uv : whole, sizeof uv);
        if (std::strncmp(shapeName, "TIL", 3) == 0) p.flags |= R3D_PICTUREORIGIN;
        if (e > 0 && card()) {
            const R3D_Picture &prev = R3D_cardPictureTable[e - 1];
            if (prev.bank == p.bank && std::memcmp(prev.name, p.name, 4) == 0) {
                p.window = prev.window;
                p.texture = prev.texture;
                p.bitmap = prev.bitmap;
                continue;
            }
        }
        const void *bank = R3D_pictureBanks[s.bank];
        const SHAPEHEADER *shape = nullptr;
        if (bank) {
            FATALREPORTS quiet(0);
            shape = getshapenamein(bank, bankSizes[s.bank], p.name);
        }
        if (!shape) {
            // Reported once per game and never drawn.
            if (bank && missing++ == 0)
                R3D_ArtError("picture %d (%.4s) is missing from picture bank %d; it is not drawn",
                             e, p.name, s.bank);
            continue;
        }
        WINDOW *w = copyshape(shape);
        p.window = w;
        p.flags |= R3D_PICTUREOWNS;
        p.bitmap = w ? static_cast<const void *>(w->bitmap) : static_cast<const void *>(shape);
        if (card() && std::strncmp(p.name, "TIL", 3) == 0)
            p.texture = R3D_ShapeTexture(static_cast<const SHAPEHEADER *>(p.bitmap));
    }
    R3D_pictureTable = R3D_cardPictureTable;

    // Jersey digits and letters, each with a mirrored copy.
    for (int side = 0; side < 2; side++) {
        const void *bank = R3D_pictureBanks[2 + side];
        if (!bank) continue;
        auto copypair = [&](const char *glyph, WINDOW *out[2]) {
            FATALREPORTS quiet(0);
            const SHAPEHEADER *shape = getshapenamein(bank, bankSizes[2 + side], glyph);
            if (!shape) {
                R3D_ArtError("the uniform set of team %d has no jersey shape \"%s\"",
                             R3D_uniformTeams[side], glyph);
                return;
            }
            out[0] = copyshape(shape);
            out[1] = copyshape(shape);
            if (out[1]) horizflip(reinterpret_cast<SHAPEHEADER *>(out[1]->bitmap));
        };
        for (int d = 0; d < 10; d++) {
            char glyph[16];
            std::snprintf(glyph, sizeof glyph, "N%02i ", d);
            copypair(glyph, R3D_jerseyDigits[side][d]);
        }
        for (int l = 0; l < 26; l++) {
            const char c = char('A' + l);
            const char glyph[8] = {c, c, c, ' ', 0};
            copypair(glyph, R3D_jerseyLetters[side][l]);
        }
    }

    if (card()) {
        if (R3D_workWindow)
            R3D_shadowTexture = DRV3D_TexAlloc(R3D_workWindow->width, R3D_workWindow->height,
                                               VORTIK_TEX_ALPHA8, 0, 0);
        if (EMANAGER_IsOn()) {
            R3D_managerPanelTexture = DRV3D_TexAlloc(256, 256, VORTIK_TEX_INDEXED, 4, 0);
            FATALREPORTS quiet(0);
            if (!R3D_managerPanelWindow)
                R3D_managerPanelWindow = createwindow(256, 256, 8, defaultheapflags);
        } else {
            R3D_managerPanelTexture = 0;
        }
    }
    LOOKS_InitGame();
    LOOKS_UpdatePlayerTextures();
    LOOKS_LendUniforms(0);
}

void R3D_FreeTeamArt() {
    LOOKS_FreeHeads();
    if (R3D_pictureTable == R3D_cardPictureTable) R3D_pictureTable = nullptr;
    for (R3D_Picture &p : R3D_cardPictureTable) {
        if ((p.flags & R3D_PICTUREOWNS) && p.window) deletewindow(static_cast<WINDOW *>(p.window));
        p = R3D_Picture{};
    }
    for (auto &side : R3D_jerseyDigits)
        for (auto &pair : side)
            for (WINDOW *&w : pair) freewindow(w);
    for (auto &side : R3D_jerseyLetters)
        for (auto &pair : side)
            for (WINDOW *&w : pair) freewindow(w);
    for (int b = 0; b < 5; b++) {
        if (R3D_pictureBanks[b]) releasememadr(R3D_pictureBanks[b]);
        R3D_pictureBanks[b] = nullptr;
        bankSizes[b] = 0;
    }
    R3D_shadowTexture = 0;
}

// The park's art, or park 0's when the park's cannot be used; 0 when neither can (the first
// failure stays in R3D_artError).
static int loadparkart(int stadium) {
    if (R3D_LoadStadiumArt(stadium)) return 1;
    char first[256];
    std::snprintf(first, sizeof first, "%s", R3D_artError);
    if (stadium == 0 || !R3D_LoadStadiumArt(0)) {
        std::snprintf(R3D_artError, sizeof R3D_artError, "%s", first);
        return 0;
    }
    R3D_ArtError("stadium %d cannot be drawn (%s); park 0 is drawn instead", stadium, first);
    return 1;
}

// The park's software field set, or when it cannot be used the first of the twelve that can
// (the park's failure stays in R3D_artError); 0 when none can, and the ground is backdrop.
static int loadfieldset(int set) {
    auto load = [](int n) {
        char name[32];
        std::snprintf(name, sizeof name, "field0%x.qfs", unsigned(n) & 0xf);
        return R3D_LoadFieldSet(INSTALL_SoftwareStadPath(name));
    };
    if (load(set)) return 1;
    char first[256];
    std::snprintf(first, sizeof first, "%s", R3D_artError);
    for (int n = 1; n <= 12; n++) {
        if (n == set || !load(n)) continue;
        std::snprintf(R3D_artError, sizeof R3D_artError, "%s", first);
        std::fprintf(stderr, "[R3D] field set %d is drawn in place of field set %d\n", n, set);
        return 1;
    }
    std::snprintf(R3D_artError, sizeof R3D_artError, "%s", first);
    std::fprintf(stderr, "[R3D] no field set can be drawn: the ground is backdrop\n");
    return 0;
}

int R3D_LoadStadium() {
    R3D_artError[0] = 0;
    const int stadium = R3D_StadiumNumber(GAME_block.stadium);
    // Without a park the rest is still loaded, so that the scene's release finds what it
    // always finds; the game is then not played.
    const int park = loadparkart(stadium);
    if (!park) std::fprintf(stderr, "[R3D] No park can be drawn: %s\n", R3D_artError);
    if (!card()) {
        // The park's 8-bit art and objects, its colours in the stadium range (from the
        // first texture); the software ground: the park's field set and its colours in the
        // field range; then the shade table made from the palette. The wall outline is the
        // game set-up's.
        if (R3D_stadiumTextures && R3D_stadiumTextures->count > 0) {
            FATALREPORTS quiet(0);
            R3D_SetPaletteRange(R3D_RANGE_STADIUM,
                                getshapeindexin(R3D_stadiumArt, memblocksize(R3D_stadiumArt),
                                                R3D_stadiumTextures->entries[0].texture));
        }
        if (loadfieldset(R3D_StadiumInfo[size_t(stadium)].fieldSet))
            R3D_SetPaletteRange(R3D_RANGE_FIELD, R3D_FieldTile());
        // The teams' 8-bit art, each bank's colours in its range (from its first shape).
        R3D_LoadTeamArt();
        static constexpr struct {
            int bank, range;
        } ranges[4] = {
            {0, R3D_RANGE_SKY}, {2, R3D_RANGE_HOME}, {3, R3D_RANGE_AWAY}, {4, R3D_RANGE_INGAME}};
        FATALREPORTS quiet(0);
        for (const auto &r : ranges)
            if (R3D_pictureBanks[r.bank])
                R3D_SetPaletteRange(
                    r.range, getshapeindexin(R3D_pictureBanks[r.bank], bankSizes[r.bank], 0));
        if (LOOKS_heads)
            R3D_SetPaletteRange(R3D_RANGE_HEADS,
                                getshapeindexin(LOOKS_heads, memblocksize(LOOKS_heads), 0));
        makeinversepalette();
        R3D_BuildShadeTable();
        R3D_SetStadiumColours();
        if (R3D_StadiumInfo[size_t(stadium)].infieldArc)
            R3D_BuildInfieldArc();
        else
            R3D_FreeInfieldArc();
        return park;
    }
    R3D_LoadTeamArt();
    R3D_SetStadiumColours();
    const R3D_StadiumRecord &r = R3D_StadiumInfo[size_t(stadium)];
    if (r.infieldArc)
        R3D_BuildInfieldArc();
    else
        R3D_FreeInfieldArc();
    return park;
}

void R3D_FreeStadium() {
    R3D_FreeParkArt();
    R3D_FreeFieldSet();
    R3D_FreeInfieldArc();
    R3D_FreeTeamArt();
}
