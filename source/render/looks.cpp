// The players' looks: materials and their words, team tints, texture freshness.
#include "looks.h"

#include "anim.h"
#include "drv3d.h"
#include "gameblock.h"
#include "gamestate.h"
#include "playerdb.h"
#include "r3dlayers.h"
#include "r3dobject.h"
#include "r3dpictures.h"
#include "draw.h"
#include "drawwindow.h"
#include "fatal.h"
#include "install.h"
#include "loadfile.h"
#include "mem.h"
#include "r3dstadart.h"
#include "r3dtext.h"
#include "shape.h"
#include "shapedepth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Decides what each player wears and keeps his own two pictures, head and jersey back, up to date.
// LOOKS_InitGame loads the heads, resets materials and cache and marks the players; after that
// LOOKS_UpdatePlayerTextures compares looks with the cache, composes marked players' pictures and
// sends the changed sheets to the card. LOOKS_AssignMaterials turns an actor into material numbers
// and fills in the shared material table. The uniform flag in the actor's flag word steers both,
// so it must be set before either runs.
R3D_Picture *R3D_pictureTable = nullptr;
LOOKS_Material LOOKS_materials[LOOKS_MATERIALS];
LOOKS_Look LOOKS_lookCache[2][10];
// Which uniform each actor was given at the start of the game, kept apart from the flag word so
// that LOOKS_LendUniforms can clear the flags and set them again.
uint8_t LOOKS_uniformWorn[GAME_ACTORS] = {};
void *LOOKS_heads = nullptr;
// LOOKS_TextWidth is handed to R3D_FitName as a callback and has no parameter for the letter set,
// so the set is passed through this global.
int LOOKS_letterSet = 0;

LOOKS_Colours LOOKS_materialColours = {
    {0xFFE0AA70u, 0xFFAA8050u, 0xFF8B6030u},
    0xFFAA8050u,
    {0xFF081624u, 0xFFD65110u, 0xFFB5610Au},
    {0xFFFFFFFFu, 0xFFFFFFFFu},
    {0xFF081624u, 0xFFFFFFFFu},
    {0xFFFFFFFFu, 0xFFFFFFFFu},
    1,
    16,
};

// Indexed by material number. Entries 37..73 repeat 0..36 with 41 added (39 becomes 80, 10 becomes
// 51), so the second team's step is 37 in material numbers but 41 in picture numbers.
const int16_t LOOKS_initialPictures[94] = {
    39,  40,  35,  34,  10,  23,  12,  30,  29,  11,  9,   31,  41,  36,  38,  37,
    33,  13,  14,  15,  16,  17,  24,  25,  26,  27,  28,  4,   5,   6,   7,   8,
    18,  19,  20,  21,  22,
    // 37..73: the second team's pictures
    80,  81,  76,  75,  51,  64,  53,  71,  70,  52,  50,  72,  82,  77,  79,  78,
    74,  54,  55,  56,  57,  58,  65,  66,  67,  68,  69,  45,  46,  47,  48,  49,
    59,  60,  61,  62,  63,
    // 74..93: shared
    206, 205, 204, 203, 202, 201, 96,  97,  98,  93,  94,  100, 99,  106, 101, 105,
    102, 103, 104, 107,
};

namespace {

// Also plain opaque white, so a material without a tint and one tinted white carry the same value.
constexpr uint32_t NOCOLOUR = 0xFFFFFFFFu;

bool derby() { return GAME_state[GAME_DERBY] != 0; }

// An actor without ratings reads as 0 for every attribute, which picks the first choice in the
// tables below.
int attribute(int actor, int id) {
    const PLAYERDB_PlayerRatings *r = LOOKS_Ratings(actor);
    return r ? PLAYERDB_GetAttribute(r, id) : 0;
}

// A non-negative remainder.
int mod(int v, int n) { return ((v % n) + n) % n; }

// One report a game for art the looks cannot find.
bool reported = false;
// The heads file and the single head shapes share one report: whichever is missed first is
// printed, and later misses stay silent until LOOKS_InitGame clears the flag.
void reportonce(const char *what, const char *name) {
    if (reported) return;
    reported = true;
    std::fprintf(stderr, "[LOOKS] %s %s is missing; the players' heads stay the uniform set's\n",
                 what, name);
}

const SHAPEHEADER *headshape(const void *heads, const char *name) {
    FATALREPORTS quiet(0);
    const SHAPEHEADER *s = getshapenamein(heads, memblocksize(heads), name);
    if (!s) reportonce("the head shape", name);
    return s;
}

// A window's bitmap is read as a shape, header first, which lets the letter and digit windows be
// drawn with the shape calls.
const SHAPEHEADER *windowshape(const WINDOW *w) {
    return w ? reinterpret_cast<const SHAPEHEADER *>(w->bitmap) : nullptr;
}

const SHAPEHEADER *pictureshape(int picture) {
    if (!R3D_pictureTable || picture < 0 || picture >= R3D_PICTURES) return nullptr;
    return static_cast<const SHAPEHEADER *>(R3D_pictureTable[picture].bitmap);
}

// The picture's rectangle in its window made the current window's clip; false when the
// picture has no window.
bool target(int picture, int &left, int &top, int &width, int &height) {
    if (!R3D_pictureTable || picture < 0 || picture >= R3D_PICTURES) return false;
    const R3D_Picture &p = R3D_pictureTable[picture];
    auto *w = static_cast<WINDOW *>(p.window);
    if (!w || !setwindow(w)) return false;
    // With a sheet 256 wide, uv[0] = 0.25 and uv[2] = 0.5 give left 64 and width 64; uv[1] and
    // uv[5] do the same for the rows.
    if (p.flags & R3D_PICTUREORIGIN) {
        // A rectangle of a sheet: its corner is the first texture coordinate pair.
        left = int(p.uv[0] * float(w->width));
        top = int(p.uv[1] * float(w->height));
        width = int((p.uv[2] - p.uv[0]) * float(w->width));
        height = int((p.uv[5] - p.uv[1]) * float(w->height));
    } else {
        left = top = 0;
        width = w->width;
        height = w->height;
    }
    setcliprect(left, top, left + width, top + height);
    return width > 0 && height > 0;
}

// A player's place among his side's ten (actor modulo 10): it keys his look in the cache
// and names his own head and jersey-back pictures. (The record's lineup slot byte is written
// by nothing in the game: read as the key it put a whole side on place 0, one head and one
// jersey for all ten, composed again for each player every frame.)
int lookslot(int actor) { return actor % 10; }

// The record that decides whether pictures are composed again. An attribute or animation flag that
// comes to affect the head or jersey back must be added here, or a change in it goes unnoticed.
// The name and the uniform flag are not part of it.
LOOKS_Look lookof(int actor) {
    const GAME_Actor &a = GAME_actors[actor];
    LOOKS_Look l{};
    l.skin = int8_t(attribute(actor, LOOKS_ATTRSKIN));
    l.facial = int8_t(attribute(actor, LOOKS_ATTRFACIAL));
    l.hair = int8_t(attribute(actor, LOOKS_ATTRHAIR));
    l.number = int8_t(attribute(actor, LOOKS_ATTRNUMBER));
    l.helmet = int8_t(attribute(actor, LOOKS_ATTRHELMET));
    l.cap = int8_t(attribute(actor, LOOKS_ATTRCAP));
    l.mirrored = (a.anim.flags & ANIM_MIRRORED) ? 1 : 0;
    l.bat = (a.anim.flags & ANIM_BAT) ? 1 : 0;
    l.fielding = (a.anim.flags & ANIM_FIELDING) ? 1 : 0;
    return l;
}

// The material and its colour of a batter's helmet.
void helmet(int actor, int u, int &material, uint32_t &colour) {
    const LOOKS_Colours &c = LOOKS_materialColours;
    // The remainder picks among two shared helmets and the team's: 4 gives 1, the team's own,
    // material 3 or 40. The colour must come from the same case as the material.
    switch (attribute(actor, LOOKS_ATTRHELMET) % 3) {
    case 0: material = 83; colour = c.helmets[0]; break;
    case 1: material = u + 3; colour = c.teamHelmet[u ? 1 : 0]; break;
    default: material = 84; colour = c.helmets[1]; break;
    }
}

} // namespace

// The reverse of the choices in LOOKS_AssignMaterials: skin 0 wears materials 76 and 79, skin 2
// wears 74 and 77, and cap 1 is material 82 while cap 2 is 81. Both places must be changed
// together.
uint32_t LOOKS_SharedMaterialColour(int material) {
    const LOOKS_Colours &c = LOOKS_materialColours;
    switch (material) {
    case 74: case 77: return c.skin[2];
    case 75: case 78: return c.skin[1];
    case 76: case 79: return c.skin[0];
    case 80: return c.caps[0];
    case 81: return c.caps[2];
    case 82: return c.caps[1];
    case 83: return c.helmets[0];
    case 84: return c.helmets[1];
    default: return NOCOLOUR;
    }
}

// The actor's index runs through both rosters in a row: quotient the side, remainder the slot. An
// index of GAME_ROSTERSLOTS + 3 is the second side's fourth player. Out of range answers null, as
// for an actor who has no player.
const PLAYERDB_PlayerRatings *LOOKS_Ratings(int actor) {
    if (actor < 0 || actor >= GAME_ACTORS) return nullptr;
    const int32_t r = GAME_actors[actor].ratings;
    if (r < 0 || r >= 2 * GAME_ROSTERSLOTS) return nullptr;
    return &GAME_block.gamePlayers[size_t(r / GAME_ROSTERSLOTS)][size_t(r % GAME_ROSTERSLOTS)];
}

int LOOKS_BatKind(int actor) { return attribute(actor, LOOKS_ATTRBAT) & 3; }

// Repeats each channel's high bits in its low ones so that full scale stays full: red 31 becomes
// 248 | 7 = 255, where a bare shift would stop at 248.
uint32_t LOOKS_Widen565(uint16_t a) {
    const uint32_t r = a >> 11, g = (a >> 5) & 63, b = a & 31;
    return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

void LOOKS_TeamTint(int team) {
    if (team < 0 || team > 1 || !R3D_renderer || !R3D_pictureTable) return;
    const int picture = team == 0 ? 34 : 75;
    const R3D_Picture &p = R3D_pictureTable[picture];
    const auto *shape = static_cast<const SHAPEHEADER *>(p.bitmap);
    // Only 16-bit pictures are sampled; with another depth the team's colours stay as they were.
    if (!shape || shapetypedepth(shape->type) != 16) return;
    const R3D_PictureSlot &s = R3D_pictureLayout[size_t(picture)];
    // The picture's own rectangle of its sheet, at most 24 rows and 132 columns.
    const int x0 = (p.flags & R3D_PICTUREORIGIN) ? s.x : 0;
    const int y0 = (p.flags & R3D_PICTUREORIGIN) ? s.y : 0;
    const int rows = std::min<int>(24, std::min<int>(s.h, shape->height - y0));
    const int cols = std::min<int>(132, std::min<int>(s.w, shape->width - x0));
    const int32_t row = shaperowbytes(shape);
    const uint8_t *pixels = shapepixels(shape);
    uint16_t best = 0;
    for (int y = 0; y < rows; y++)
        for (int x = 0; x < cols; x++) {
            const uint8_t *q = pixels + size_t(y0 + y) * size_t(row) + 2 * size_t(x0 + x);
            // Compares whole 565 words, not brightness. Red sits in the top bits, so 0x0800, the
            // faintest red, beats 0x07FF, full green and blue. With no pixels to read, the tint
            // ends as opaque black.
            best = std::max<uint16_t>(best, uint16_t(q[0] | (q[1] << 8)));
        }
    const uint32_t tint = LOOKS_Widen565(best);
    LOOKS_materialColours.teamCap[team] = tint;
    LOOKS_materialColours.teamHelmet[team] = tint;
}

int LOOKS_CheckLookChange(int actor) {
    GAME_Actor &a = GAME_actors[actor];
    const int side = (a.teamBits & GAME_TB_SIDE) ? 1 : 0;
    const int slot = lookslot(actor);
    const LOOKS_Look now = lookof(actor);
    LOOKS_Look &cached = LOOKS_lookCache[side][slot];
    const bool changed = std::memcmp(&now, &cached, sizeof now) != 0;
    // The cache is updated at once, so a change is returned a single time; the flag carries it on
    // to the composing. In the derby the flag is set at each check, though the answer still tells
    // only of a real change.
    cached = now;
    if (changed || derby()) a.flagWord |= LOOKS_OUTOFDATE;
    return changed ? 1 : 0;
}

void LOOKS_InitGame() {
    LOOKS_FreeHeads();
    reported = false;
    {
        const char *name = R3D_renderer ? "xhead.fsh" : "zhead.fsh";
        const char *path =
            R3D_renderer ? INSTALL_HardwareTeamPath(name) : INSTALL_SoftwareTeamPath(name);
        FATALREPORTS quiet(0);
        LOOKS_heads = loadfilequiet(path, defaultheapflags);
        // A file that loads but holds no shapes is released and treated like a missing one.
        if (LOOKS_heads && getshapecountin(LOOKS_heads, memblocksize(LOOKS_heads)) < 1) {
            releasememadr(LOOKS_heads);
            LOOKS_heads = nullptr;
        }
        if (!LOOKS_heads) reportonce("the heads file", path);
    }
    if (!R3D_renderer && R3D_pictureTable) {
        // Software: each team's jersey front (10, 51) with its patch (23, 64) pasted on,
        // in a window of its own that takes the patch's place.
        for (int team = 0; team < 2; team++) {
            R3D_Picture &front = R3D_pictureTable[team ? 51 : 10];
            R3D_Picture &patch = R3D_pictureTable[team ? 64 : 23];
            const auto *base = static_cast<const SHAPEHEADER *>(front.bitmap);
            const auto *piece = static_cast<const SHAPEHEADER *>(patch.bitmap);
            if (!base || !piece) continue;
            WINDOW *w = nullptr;
            {
                FATALREPORTS quiet(0);
                w = createwindow(base->width, base->height, shapetypedepth(base->type) == 8 ? 8 : 16,
                                 defaultheapflags);
            }
            if (!w) continue;
            auto *shape = reinterpret_cast<SHAPEHEADER *>(w->bitmap);
            LOOKS_CopyShapeInto(shape, base);
            LOOKS_PasteShape(shape, piece);
            // The old window goes only after the paste, since piece may point into it, and only if
            // the picture owns it. The new window is then marked as owned. When no window could be
            // made, the patch is left as it was.
            if ((patch.flags & R3D_PICTUREOWNS) && patch.window)
                deletewindow(static_cast<WINDOW *>(patch.window));
            patch.window = w;
            patch.bitmap = w->bitmap;
            patch.flags |= R3D_PICTUREOWNS;
        }
    }
    for (int m = 0; m < LOOKS_MATERIALS; m++) {
        LOOKS_materials[m] = LOOKS_Material{};
        LOOKS_materials[m].picture = LOOKS_initialPictures[m];
    }
    // Bytes of -1 cannot match a real look, whose mirrored, bat and fielding fields are 0 or 1, so
    // the first check of each place counts as a change.
    std::memset(LOOKS_lookCache, -1, sizeof LOOKS_lookCache);
    for (int i = 0; i < GAME_ACTORS; i++) {
        GAME_Actor &a = GAME_actors[i];
        const int side = i / 10;
        bool uniform = side != 0;
        // In the derby the uniform follows the player's attribute 26 instead of his side: 0..13
        // leaves the flag clear, any other value sets it. An actor without ratings reads 0 and
        // stays clear.
        if (derby()) {
            const int team = attribute(i, 26);
            uniform = team < 0 || team > 13;
        }
        LOOKS_uniformWorn[i] = uniform ? 1 : 0;
        a.flagWord = uniform ? a.flagWord | LOOKS_UNIFORM : a.flagWord & ~LOOKS_UNIFORM;
        LOOKS_CheckLookChange(i);
        a.flagWord |= LOOKS_OUTOFDATE;
    }
    LOOKS_TeamTint(0);
    LOOKS_TeamTint(1);
}

namespace {

// Copies rows of the source into the destination from (column, row) on, clipped to it; both
// shapes of one depth.
void copyrows(SHAPEHEADER *dest, const SHAPEHEADER *source, int column, int row) {
    if (!dest || !source || shapetypedepth(dest->type) != shapetypedepth(source->type)) return;
    const int bytes = std::max(1, shapetypedepth(dest->type) / 8);
    const int32_t dpitch = shaperowbytes(dest), spitch = shaperowbytes(source);
    uint8_t *d = shapepixels(dest);
    const uint8_t *s = shapepixels(source);
    // Clips on the right and bottom only, so column and row must not be negative. A source 132
    // wide pasted at column 28 of a picture 128 wide copies 100 columns; one that starts past the
    // edge copies no bytes.
    const int rows = std::min<int>(source->height, dest->height - row);
    const int cols = std::min<int>(source->width, dest->width - column);
    for (int y = 0; y < rows; y++)
        std::memcpy(d + size_t(row + y) * size_t(dpitch) + size_t(column) * size_t(bytes),
                    s + size_t(y) * size_t(spitch), size_t(std::max(0, cols)) * size_t(bytes));
}

} // namespace

void LOOKS_CopyShapeInto(SHAPEHEADER *dest, const SHAPEHEADER *source) { copyrows(dest, source, 0, 0); }

// The patch's fixed corner on the jersey front. Texels are copied as they are, with no see-through
// colour, so the patch covers its whole rectangle.
void LOOKS_PasteShape(SHAPEHEADER *dest, const SHAPEHEADER *source) { copyrows(dest, source, 28, 15); }

// Turning it off clears the flag for all actors; turning it on sets it again just for those
// recorded in LOOKS_uniformWorn. LOOKS_UpdatePlayerTextures turns it on and leaves it on.
void LOOKS_LendUniforms(int on) {
    for (int i = 0; i < GAME_ACTORS; i++) {
        uint32_t &w = GAME_actors[i].flagWord;
        w = on && LOOKS_uniformWorn[i] ? w | LOOKS_UNIFORM : w & ~LOOKS_UNIFORM;
    }
}

void LOOKS_FreeHeads() {
    if (LOOKS_heads) releasememadr(LOOKS_heads);
    LOOKS_heads = nullptr;
}

void LOOKS_StrUpper(char *text) {
    for (; *text; text++)
        if (*text >= 'a' && *text <= 'z') *text = char(*text - 'a' + 'A');
}

void LOOKS_StrReverse(char *text) { std::reverse(text, text + std::strlen(text)); }

// Must measure as LOOKS_LetterBack advances: 4 for a space, nothing for a character without a
// picture, otherwise the width of the unmirrored letter. It adds no spacing between letters, which
// agrees with the zero spacing LOOKS_ComposeJerseyBack passes.
int LOOKS_TextWidth(const char *text) {
    int width = 0;
    const int set = LOOKS_letterSet & 1;
    for (; *text; text++) {
        if (*text == ' ') width += 4;
        else if (*text >= 'A' && *text <= 'Z' && R3D_jerseyLetters[set][*text - 'A'][0])
            width += R3D_jerseyLetters[set][*text - 'A'][0]->width;
    }
    return width;
}

int LOOKS_DrawFace(const void *bank, LOOKS_FindPicture find, int skin, int hair, int facial, int left,
                   int top) {
    static const char *const skins[3] = {"Lskn", "Mskn", "Dskn"};
    static constexpr int skinCodes[3] = {3, 2, 5};
    static const char *const hairs[6] = {nullptr, "blnH", "dbrH", "lbrH", "redH", "drkH"};
    static const char *const facials[5] = {nullptr, "mus%i", "chn%i", "got%i", "ful%i"};
    if (!bank || skin < 0 || skin > 2 || hair < 0 || hair > 5 || facial < 0 || facial > 4) return 0;
    const SHAPEHEADER *base = find(bank, skins[skin]);
    if (!base) return 0;
    // The skin is copied first, as the layer that replaces the former face; hair and facial hair
    // are then put over it. Each shape carries its own offset from the corner. A missing skin
    // fails the call, while a missing overlay is just left out.
    copyshape(base, left + shapeposx(base), top + shapeposy(base));
    auto over = [&](const SHAPEHEADER *s) {
        if (s) putshape(s, left + shapeposx(s), top + shapeposy(s));
    };
    if (hair) over(find(bank, hairs[hair]));
    if (facial) {
        char name[8];
        // The name ends in the hair number, or in the skin's code when there is no hair: hair 4
        // with facial 1 asks for "mus4", and no hair on skin 2 for "mus5".
        std::snprintf(name, sizeof name, facials[facial], hair ? hair : skinCodes[skin]);
        over(find(bank, name));
    }
    return 1;
}

void LOOKS_LetterBack(const LOOKS_Lettering &l, const char *name, float half, int number, int mirrored, int left,
                      int top, int width) {
    // The radius at which an arc of length half spans 25 degrees, 78.5375 being 25 times pi. A
    // half width of 40 gives about 91.7, and the first letter then drops by 91.7 * (1 - cos 25°),
    // cut to 8 rows, while the middle drops by 0. A half width of 0 draws no letters.
    const float radius = 180.0f * half / 78.5375f;
    const int m = mirrored ? 1 : 0;
    int advance = 0;
    for (const char *p = name; radius > 0 && *p; p++) {
        if (*p == ' ') {
            advance += 4;
            continue;
        }
        if (*p < 'A' || *p > 'Z') continue;
        // The unmirrored picture decides whether a letter exists and how far to advance, so both
        // ways round get the same spacing.
        const SHAPEHEADER *const *letter = l.letters[*p - 'A'];
        if (!letter[0]) continue;
        const int drop = int(radius * (1.0f - std::cos((half - float(advance)) / radius)));
        if (letter[m]) putshape(letter[m], left + int(float(width / 2 + advance) - half), top + l.nameTop + drop);
        advance += letter[0]->width + l.spacing;
    }
    // Without a name the number moves to row 7. A name of nothing but undrawable characters still
    // counts as a name.
    const int row = top + (name[0] ? l.numberTop : 7);
    auto digit = [&](int d, int at) {
        if (const SHAPEHEADER *s = l.digits[d][m]) putshape(s, at, row);
    };
    number = ((number % 100) + 100) % 100;
    if (number < 10) {
        digit(number, left + 11);
    } else {
        // Mirroring swaps the digits' places as well as their pictures: 47 puts the 4 at column 1
        // and the 7 at 21, or mirrored the 4 at 21 and the 7 at 1.
        digit(number / 10, left + (m ? 21 : 1));
        digit(number % 10, left + (m ? 1 : 21));
    }
}

int LOOKS_ComposeHead(int actor, const void *heads, int left, int top) {
    // The attributes are wrapped into the ranges LOOKS_DrawFace accepts, since it refuses anything
    // outside them: hair 7 becomes 1.
    const int skin = mod(attribute(actor, LOOKS_ATTRSKIN), 3);
    const int hair = mod(attribute(actor, LOOKS_ATTRHAIR), 6);
    const int facial = mod(attribute(actor, LOOKS_ATTRFACIAL), 5);
    if (!LOOKS_DrawFace(heads, headshape, skin, hair, facial, left, top)) return 0;
    const GAME_Actor &a = GAME_actors[actor];
    // These are picture numbers, so the second uniform is 41 further on: headwear 43 or 44 becomes
    // 84 or 85.
    const int u = (a.flagWord & LOOKS_UNIFORM) ? 41 : 0;
    const int headwear = ((a.anim.flags & ANIM_FIELDING) ? 43 : 44) + u;
    if (const SHAPEHEADER *s = pictureshape(headwear)) putshape(s, left, top);
    return 1;
}

void LOOKS_ComposeJerseyBack(int actor, int left, int top, int width) {
    const GAME_Actor &a = GAME_actors[actor];
    const int u = (a.flagWord & LOOKS_UNIFORM) ? 1 : 0;
    const bool mirrored = (a.anim.flags & ANIM_MIRRORED) != 0;
    const LOOKS_Colours &c = LOOKS_materialColours;
    // The blank back replaces the former name and number; without it the new lettering would go
    // over the old.
    if (const SHAPEHEADER *base = pictureshape(42 + 41 * u)) copyshape(base, left, top);

    // The name: upper case, without a trailing " JR", fitted to the jersey's width.
    char name[GAME_NAMEBYTES + 1] = "";
    const int side = (a.teamBits & GAME_TB_SIDE) ? 1 : 0;
    const int roster = int(a.teamBits & GAME_TB_SLOT);
    if (roster < GAME_ROSTERSLOTS)
        std::memcpy(name, GAME_block.names[side][roster], GAME_NAMEBYTES);
    // The stored name may fill all its bytes without a terminator, so one is added before the
    // string calls. A roster slot out of range leaves the name empty.
    name[GAME_NAMEBYTES] = 0;
    LOOKS_StrUpper(name);
    size_t length = std::strlen(name);
    while (length > 0 && name[length - 1] == ' ') name[--length] = 0;
    if (length >= 3 && std::strcmp(name + length - 3, " JR") == 0) name[length - 3] = 0;
    // Must be set before R3D_FitName runs, which measures through LOOKS_TextWidth.
    LOOKS_letterSet = u;
    char fitted[GAME_NAMEBYTES + 8];
    R3D_FitName(fitted, name, LOOKS_TextWidth, width, 0);
    // Reversed only after fitting, so that the name is shortened as it reads. The mirrored letter
    // pictures in reverse order then make the mirror image of the whole word.
    if (mirrored) LOOKS_StrReverse(fitted);

    // Laid on an arc whose half width spans 25 degrees, no wider than the jersey; the
    // lettering has digits for 0..99, so 100..127 show their last two.
    LOOKS_Lettering lettering{};
    for (int k = 0; k < 26; k++)
        for (int f = 0; f < 2; f++) lettering.letters[k][f] = windowshape(R3D_jerseyLetters[u][k][f]);
    for (int d = 0; d < 10; d++)
        for (int f = 0; f < 2; f++) lettering.digits[d][f] = windowshape(R3D_jerseyDigits[u][d][f]);
    lettering.nameTop = c.nameTop;
    lettering.numberTop = c.numberTop;
    const int h = std::min(LOOKS_TextWidth(fitted) / 2, width / 2);
    LOOKS_LetterBack(lettering, fitted, float(h), attribute(actor, LOOKS_ATTRNUMBER) & 127, mirrored, left, top,
                     width);
}

void LOOKS_UpdatePlayerTextures() {
    R3D_NoteLayer("looks");
    LOOKS_LendUniforms(1);
    alignas(WINDOW) uint8_t state[WINDOWSTATE_BYTES];
    // target() changes the current window and its clip, so the caller's drawing state is put back
    // once the players are done.
    savewindowstate(state);
    // The sheets drawn into this frame, each sent to the card once.
    int changed[R3D_PICTURES];
    int changes = 0;
    // Pictures on one sheet share a window, and one upload covers them all. Each entry kept has a
    // different window, so the list cannot outgrow R3D_PICTURES.
    auto drawn = [&](int picture) {
        for (int k = 0; k < changes; k++)
            if (R3D_pictureTable[changed[k]].window == R3D_pictureTable[picture].window) return;
        changed[changes++] = picture;
    };
    for (int i = 0; i < GAME_ACTORS; i++) {
        GAME_Actor &a = GAME_actors[i];
        if (!(a.teamBits & GAME_TB_ONFIELD)) continue;
        LOOKS_CheckLookChange(i);
        if (!(a.flagWord & LOOKS_OUTOFDATE)) continue;
        // Cleared before composing, so a head or jersey that cannot be drawn is not tried again
        // each frame, but only when the player is next marked.
        a.flagWord &= ~LOOKS_OUTOFDATE;
        const int s = (a.teamBits & GAME_TB_SIDE) ? 37 : 0;
        const int slot = lookslot(i);
        int left = 0, top = 0, width = 0, height = 0;
        // Place 3 of the second side is material 27 + 3 + 37 = 67, which starts on picture 48; his
        // jersey back is material 57, on picture 57.
        const int head = LOOKS_materials[27 + slot + s].picture;
        if (target(head, left, top, width, height)) {
            if (LOOKS_ComposeHead(i, LOOKS_heads, left, top)) drawn(head);
            resetcliprect();
        }
        const int back = LOOKS_materials[17 + slot + s].picture;
        if (target(back, left, top, width, height)) {
            LOOKS_ComposeJerseyBack(i, left, top, width);
            drawn(back);
            resetcliprect();
        }
    }
    restorewindowstate(state);
    if (R3D_renderer)
        for (int k = 0; k < changes; k++) {
            const R3D_Picture &p = R3D_pictureTable[changed[k]];
            R3D_ReloadShapeTexture(p.texture, static_cast<const SHAPEHEADER *>(p.bitmap));
        }
    // A player off the field is checked against the cache when he comes on: nothing of
    // his is left marked, so drawn and undrawn games keep the same records.
    for (GAME_Actor &a : GAME_actors) a.flagWord &= ~LOOKS_OUTOFDATE;
}

// Writes one material number for each slot and refreshes the shared table entries behind them.
// Those entries hold only the latest call's colours: material 75 carries the umpire's colour after
// an umpire and a skin's after a player. The table must therefore be used before the next call.
void LOOKS_AssignMaterials(int32_t *out, int actor, int32_t lod, int umpire) {
    int material[R3D_MATERIALSLOTS];
    uint32_t colour[R3D_MATERIALSLOTS];
    for (uint32_t &c : colour) c = NOCOLOUR;
    const LOOKS_Colours &c = LOOKS_materialColours;
    if (umpire || actor < 0 || actor >= GAME_ACTORS) {
        static constexpr int table[R3D_MATERIALSLOTS] = {88, 88, 88, 86, 75, 92, 92, 90, 91,
                                                         93, 89, 87, 78, 75, 78, 88, 88};
        for (int s = 0; s < R3D_MATERIALSLOTS; s++) material[s] = table[s];
        if (umpire == 2) material[3] = 85;
        colour[4] = colour[13] = colour[12] = colour[14] = c.umpire;
    } else {
        const GAME_Actor &a = GAME_actors[actor];
        const uint32_t flags = a.anim.flags;
        const bool fielder = (flags & ANIM_FIELDING) != 0;
        const bool catcher = fielder && (flags & ANIM_CATCHER);
        const int far = lod >= 6400 ? 1 : 0;
        // Two separate offsets: u follows the uniform worn and picks the clothing, s follows the
        // side and picks the player's own head and jersey back. They can differ in the derby, so
        // they must not be merged.
        const int u = (a.flagWord & LOOKS_UNIFORM) ? 37 : 0;
        const int s = (a.teamBits & GAME_TB_SIDE) ? 37 : 0;
        const int lineup = lookslot(actor);
        const int skin = attribute(actor, LOOKS_ATTRSKIN) % 3;
        for (int k = 0; k < 3; k++) material[k] = 0;
        // The catcher gets one material for his uniform in place of his own head picture.
        material[3] = catcher ? u + 12 : s + lineup + 27;
        if (fielder) {
            switch (attribute(actor, LOOKS_ATTRCAP) & 3) {
            case 0: material[4] = 80; colour[4] = c.caps[0]; break;
            case 1: material[4] = 82; colour[4] = c.caps[1]; break;
            case 2: material[4] = 81; colour[4] = c.caps[2]; break;
            default: material[4] = u + 2; colour[4] = c.teamCap[u ? 1 : 0]; break;
            }
        } else {
            helmet(actor, u, material[4], colour[4]);
        }
        // Here far adds 1 to reach the distant variant: a far catcher in the second uniform gets
        // 37 + 1 + 15 = 53.
        material[5] = material[6] = catcher ? u + far + 15 : u + far + 9;
        material[7] = u + 7;
        material[8] = u + 8;
        material[9] = u + 11;
        if (far)
            material[10] = catcher ? u + 14 : u + 6;
        else
            material[10] = catcher ? u + 13 : (flags & ANIM_MIRRORED) ? u + 5 : u + 4;
        material[11] = s + lineup + 17;
        static constexpr int hands[3] = {79, 78, 77}, arms[3] = {76, 75, 74};
        // Every player's hands and arms in his own skin's tint, the catcher's as well.
        const uint32_t tint = c.skin[skin];
        material[12] = material[14] = hands[skin];
        colour[12] = colour[14] = tint;
        if (fielder) {
            material[13] = arms[skin];
            colour[13] = tint;
        } else {
            // Slot 13 is an arm on a fielder but takes the helmet again on anyone else, with the
            // same material and colour as slot 4.
            helmet(actor, u, material[13], colour[13]);
        }
        material[15] = material[16] = fielder ? u : u + 1;
    }
    for (int s = 0; s < R3D_MATERIALSLOTS; s++) {
        out[s] = material[s];
        LOOKS_Material &m = LOOKS_materials[material[s]];
        m.colour = colour[s];
        // The colour is already stored by now; an entry without a valid picture keeps its earlier
        // shape, texture and size.
        if (!R3D_pictureTable || m.picture < 0 || m.picture >= R3D_PICTURES) continue;
        const R3D_Picture &p = R3D_pictureTable[m.picture];
        const R3D_PictureSlot &slot = R3D_pictureLayout[size_t(m.picture)];
        m.shape = p.bitmap;
        m.texture = p.texture;
        // The size is the picture's share of its sheet: 0.25 of a sheet of 256 is 64. It is held
        // in a byte, so 256 is stored as 255.
        m.width = uint8_t(std::min(255.0f, float(slot.sheetSize) * (p.uv[2] - p.uv[0])));
        m.height = uint8_t(std::min(255.0f, float(slot.sheetSize) * (p.uv[5] - p.uv[1])));
        if (!R3D_renderer && p.bitmap) {
            // In software each picture is a shape of its own: its texels are the shape's.
            const auto *shape = static_cast<const SHAPEHEADER *>(p.bitmap);
            m.width = uint8_t(std::min<int>(255, shape->width));
            m.height = uint8_t(std::min<int>(255, shape->height));
        }
    }
}
