// The 227 in-game pictures: which bank each comes from, the shape that holds it and, on the
// 3D card, where it lies on its bank's texture sheet. One constexpr layout serves the game
// (the picture table's texture coordinates) and the data builder (which draws each picture
// into that rectangle of its sheet), so the two can never disagree.
//
// Banks: 0 the sky backdrop, 2 the home uniform set, 3 the away uniform set, 4 the in-game
// set. The uniform sets are 256-texel sheets; the sky and in-game sets 512-texel sheets.
// A picture a body model's material slot may take has the same rectangle size in texture
// coordinates on every sheet it can come from (a model's texture bytes address the sheet
// as 0..255 from the picture's corner), so the in-game set draws those at twice the texels.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int R3D_PICTURECOUNT = 227;
constexpr int R3D_PICTUREBANKS = 5;
constexpr int R3D_BANKSKY = 0, R3D_BANKHOME = 2, R3D_BANKAWAY = 3, R3D_BANKINGAME = 4;

struct R3D_PictureSlot {
    int8_t bank;
    char sheet[5]; // the 3D card's shape: "TIL0", "TIL1", "TIL2" or the picture's own name
    char name[5];  // the picture's own name (the software renderer's shape)
    int16_t x, y, w, h; // texels on the sheet (a picture of its own: 0, 0 and its size)
    int16_t sheetSize;  // the sheet's side in texels; its own size for a picture of its own
};

namespace r3dpictures {

// The software names, in table order (names shorter than four characters end in spaces).
inline constexpr char names[R3D_PICTURECOUNT][5] = {
    "wbc1", "wbc2", "wbc3", "wbc4",
    // 4..44: a uniform set
    "hedc", "hedc", "hedc", "hedc", "hedc", "sleg", "jers", "leg ", "sjrs", "back", "back",
    "back", "back", "back", "hedc", "hedc", "hedc", "hedc", "hedc", "jerf", "back", "back",
    "back", "back", "back", "slvr", "slvl", "shoe", "LOGO", "slgc", "glvb", "glvc", "jerc",
    "legc", "sjrc", "cap ", "cap2", "hedc", "back", "hat ", "hel ",
    // 45..85: the same names (filled in below)
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
    // 86..226: the in-game set
    "ball", "bat0", "bat1", "bat2", "bat3", "bat4", "bgl0", "bgl1", "bgl2", "cgl0", "cgl1",
    "cgl2", "cgl3", "Uhed", "Umsk", "Ucap", "Usll", "Uslr", "Uleg", "Ujer", "Ubak", "Usho",
    "mngr", "crcx", "on00", "off0", "stmL", "stmG", "stmR", "blu1", "blu2", "blu3", "blu4",
    "red1", "red2", "red3", "red4", "yelo", "gren", "lck0", "lck1", "lck2", "lck3", "lck4",
    "hog0", "hog1", "hog2", "hog3", "hog4", "mous", "wndr", "arr0", "arr1", "arr2", "arr3",
    "arr4", "hol0", "hol1", "hol2", "hol3", "hol4", "hol5", "sol0", "sol1", "sol2", "sol3",
    "sol4", "sol5", "BUTT", "HELP", "CAMR", "DISK", "END ", "FFOR", "FORW", "FREV", "HOME",
    "REVE", "STOP", "CANC", "ov01", "ov02", "ov03", "ov04", "ov05", "ov06", "ov09", "Bwdw",
    "CANH", "base", "lcn0", "lcn1", "lcn2", "lcn3", "lcn4", "mos0", "mos1", "mos2", "mos3",
    "mos4", "joy0", "joy1", "joy2", "joy3", "joy4", "pad0", "pad1", "pad2", "pad3", "pad4",
    "pdd0", "pdd1", "pdd2", "pdd3", "pdd4", "armw", "armm", "armd", "hndw", "hndm", "hndd",
    "ov07", "ov08", "ov10", "ov14", "ov15", "ov16", "ov17", "ov18", "BUTH", "HELH", "CAMH",
    "DISH", "ENDH", "FFOH", "FORH", "FREH", "HOMH", "REVH", "STOH", "PSHD",
};

constexpr int uniformSheet = 256, wideSheet = 512;

// Texel size of a picture on a uniform sheet (the in-game set draws material pictures at
// twice this on its wider sheet).
struct Size {
    int16_t w, h;
};
constexpr Size uniformsize(int entry) {
    switch (entry) {
    case 4: case 5: case 6: case 7: case 8: case 18: case 19: case 20: case 21: case 22:
    case 41: // heads
        return {64, 64};
    case 9: case 10: case 11: case 12: case 23: case 33: case 36: case 37: case 38:
        return {64, 64}; // legs and jerseys
    case 13: case 14: case 15: case 16: case 17: case 24: case 25: case 26: case 27: case 28:
        return {64, 64}; // jersey backs
    case 29: case 30: case 31:
        return {32, 32}; // sleeves and shoes
    case 32:
        return {26, 26}; // the club's logo, one HUD text line high
    case 34: case 35:
        return {64, 24}; // glove and cap tints
    case 39: case 40:
        return {64, 32}; // caps
    case 42: case 43: case 44:
        return {64, 64}; // the jersey-back base, cap and helmet (own shapes)
    default:
        return {0, 0};
    }
}

// In-game pictures at their texel sizes on the 512 sheets.
constexpr Size ingamesize(int entry) {
    switch (entry) {
    case 86: return {32, 32};                                   // ball
    case 87: case 88: case 89: case 90: case 91: return {128, 16}; // bats
    case 92: case 95: return {64, 64};                          // plain gloves
    case 93: case 94: case 96: case 97: case 98: return {128, 48}; // as the team glove tints
    case 99: case 100: return {128, 128};                       // umpire head and mask
    case 101: return {128, 64};                                 // umpire cap, as a team cap
    case 102: case 103: case 107: return {64, 64};              // umpire sleeves, shoes
    case 104: case 105: case 106: return {128, 128};            // umpire legs, jersey, back
    case 175: return {32, 32};                                  // base
    case 201: case 202: case 203: return {64, 64};              // arms
    case 204: case 205: case 206: return {128, 48};             // hands, as the glove tints
    case 226: return {32, 32};                                  // round shadow (own shape)
    default: break;
    }
    // The HUD's pictures, one texel a pixel at 640 x 480.
    if (entry >= 176 && entry <= 200) return {48, 32};          // controllers
    if (entry >= 154 && entry <= 165) return {24, 24};          // replay buttons
    if (entry >= 215 && entry <= 225) return {24, 24};          // highlighted replay buttons
    if (entry == 174) return {24, 24};
    if (entry == 173) return {129, 129};                        // the field map
    if (entry == 171 || entry == 210) return {4, 26};           // text-line dividers
    if (entry == 168 || entry == 169 || entry == 170 || entry == 172)
        return {16, 26};                                        // stretched text-line bodies
    if ((entry >= 166 && entry <= 167) || (entry >= 207 && entry <= 214))
        return {10, 26};                                        // text-line caps
    if (entry >= 142 && entry <= 153) return {9, 9};            // runner markers
    if (entry >= 115 && entry <= 124) return {10, 10};          // status lights
    if (entry == 135) return {16, 16};                          // pointer
    if (entry == 136) return {32, 32};                          // wind arrow
    if (entry == 108) return {48, 48};                          // manager
    if (entry >= 137 && entry <= 141) return {32, 32};          // edge arrows
    return {24, 24};                                            // icons
}

constexpr int8_t bankof(int entry) {
    return entry < 4 ? R3D_BANKSKY : entry < 45 ? R3D_BANKHOME : entry < 86 ? R3D_BANKAWAY
                                                                            : R3D_BANKINGAME;
}

constexpr const char *sheetof(int entry) {
    const int e = entry >= 45 && entry < 86 ? entry - 41 : entry;
    if (e < 4) return "TIL0";
    if (e < 18) return "TIL0";
    if (e < 33) return "TIL1";
    if (e < 42) return "TIL2";
    if (e < 86) return nullptr; // back, hat, hel: own shapes
    if (e < 175) return "TIL0";
    if (e < 226) return "TIL1";
    return nullptr; // PSHD
}

constexpr std::array<R3D_PictureSlot, R3D_PICTURECOUNT> build() {
    std::array<R3D_PictureSlot, R3D_PICTURECOUNT> out{};
    for (int e = 0; e < R3D_PICTURECOUNT; e++) {
        R3D_PictureSlot &s = out[std::size_t(e)];
        const int src = e >= 45 && e < 86 ? e - 41 : e;
        s.bank = bankof(e);
        for (int k = 0; k < 5; k++) s.name[k] = names[src][k];
        const Size size = src < 4 ? Size{256, 256} : src < 86 ? uniformsize(src) : ingamesize(src);
        s.w = size.w;
        s.h = size.h;
        const char *sheet = sheetof(e);
        if (!sheet) {
            for (int k = 0; k < 5; k++) s.sheet[k] = s.name[k];
            s.sheetSize = s.w;
        } else {
            for (int k = 0; k < 5; k++) s.sheet[k] = sheet[k];
            s.sheetSize = int16_t(s.bank == R3D_BANKHOME || s.bank == R3D_BANKAWAY ? uniformSheet
                                                                                 : wideSheet);
        }
    }
    // Shelf packing per sheet: the tallest pictures first, each height in table order, left
    // to right, a new shelf when a row is full; a shelf is as tall as its first picture.
    struct Cursor {
        int x = 0, y = 0, shelf = 0;
    };
    Cursor cursor[R3D_PICTUREBANKS][3] = {};
    // The ball and the base come first, at their sheets' corners.
    // The in-game set's pictures lie a texel apart, so that filtering never reaches a
    // neighbour.
    constexpr int16_t heights[] = {0, 256, 129, 128, 64, 48, 32, 26, 24, 16, 10, 9};
    for (int16_t h : heights)
        for (int e = 0; e < R3D_PICTURECOUNT; e++) {
            R3D_PictureSlot &s = out[std::size_t(e)];
            const bool corner = e == 86 || e == 175;
            if (s.sheet[0] != 'T' || (h == 0 ? !corner : corner || s.h != h)) continue;
            Cursor &c = cursor[s.bank][s.sheet[3] - '0'];
            if (c.x + s.w > s.sheetSize) {
                c.x = 0;
                c.y += c.shelf;
                c.shelf = 0;
            }
            s.x = int16_t(c.x);
            s.y = int16_t(c.y);
            const int gutter = s.bank == R3D_BANKINGAME ? 1 : 0;
            c.x += s.w + gutter;
            if (s.h + gutter > c.shelf) c.shelf = s.h + gutter;
        }
    return out;
}

} // namespace r3dpictures

inline constexpr std::array<R3D_PictureSlot, R3D_PICTURECOUNT> R3D_pictureLayout =
    r3dpictures::build();

// Every rectangle lies inside its sheet and has a size.
constexpr bool R3D_PictureLayoutHolds() {
    for (const R3D_PictureSlot &s : R3D_pictureLayout)
        if (s.w <= 0 || s.h <= 0 || s.x < 0 || s.y < 0 || s.x + s.w > s.sheetSize ||
            s.y + s.h > s.sheetSize)
            return false;
    return true;
}
static_assert(R3D_PictureLayoutHolds());
// The ball and the base lie at the corners of their sheets: their models address the
// sheet from its corner.
static_assert(R3D_pictureLayout[86].x == 0 && R3D_pictureLayout[86].y == 0);
static_assert(R3D_pictureLayout[175].x == 0 && R3D_pictureLayout[175].y == 0);

// The sheet side of every shape named "TIL*" in a bank.
constexpr int R3D_SheetSide(int bank) {
    return bank == R3D_BANKHOME || bank == R3D_BANKAWAY ? r3dpictures::uniformSheet
                                                        : r3dpictures::wideSheet;
}

// The pictures each body-model material slot can take (the home team's; the away team's
// are the same plus 41), grouped where slots share pictures: every picture of a group has
// one rectangle size in texture coordinates.
inline constexpr int16_t R3D_materialPictureGroups[][12] = {
    {39, 40, 101, -1},                                       // slots 0-2, 15, 16
    {41, 4, 5, 6, 7, 8, 18, 19, 20, 21, 22, 100},            // slot 3 (and 99 below)
    {99, 41, -1},                                            //
    {96, 97, 98, 35, 93, 34, 94, 205, 204, 206, -1},         // slots 4 and 13
    {37, 33, 11, 9, 104, -1},                                // slots 5, 6
    {30, 102, -1},                                           // slot 7
    {29, 103, -1},                                           // slot 8
    {31, 107, -1},                                           // slot 9
    {38, 12, 36, 23, 10, 105, -1},                           // slot 10
    {13, 14, 15, 16, 17, 24, 25, 26, 27, 28, 106, -1},       // slot 11
    {201, 202, 203, -1},                                     // slots 12, 14
};

// w / sheet and h / sheet of every picture of a group agree (compared as cross products).
constexpr bool R3D_MaterialGroupsHold() {
    for (const auto &group : R3D_materialPictureGroups) {
        const R3D_PictureSlot &a = R3D_pictureLayout[std::size_t(group[0])];
        for (int k = 1; k < 12 && group[k] >= 0; k++) {
            const R3D_PictureSlot &b = R3D_pictureLayout[std::size_t(group[k])];
            if (a.w * b.sheetSize != b.w * a.sheetSize || a.h * b.sheetSize != b.h * a.sheetSize)
                return false;
            if (group[k] >= 4 && group[k] < 45) {
                const R3D_PictureSlot &away = R3D_pictureLayout[std::size_t(group[k] + 41)];
                if (away.w != b.w || away.h != b.h) return false;
            }
        }
    }
    return true;
}
static_assert(R3D_MaterialGroupsHold());

// The picture whose rectangle size a skinned body's material slot (0..16) takes: the first
// of the slot's group above.
constexpr int R3D_SlotPicture(int slot) {
    switch (slot) {
    case 3: return R3D_materialPictureGroups[1][0];
    case 4: case 13: return R3D_materialPictureGroups[3][0];
    case 5: case 6: return R3D_materialPictureGroups[4][0];
    case 7: return R3D_materialPictureGroups[5][0];
    case 8: return R3D_materialPictureGroups[6][0];
    case 9: return R3D_materialPictureGroups[7][0];
    case 10: return R3D_materialPictureGroups[8][0];
    case 11: return R3D_materialPictureGroups[9][0];
    case 12: case 14: return R3D_materialPictureGroups[10][0];
    default: return R3D_materialPictureGroups[0][0];
    }
}
// The picture of the in-game set that the one-joint models (the ball 0, the base 1 and the
// bat 2) address absolutely on the 3D card.
constexpr int R3D_RigidPicture(int model) { return model == 0 ? 86 : model == 1 ? 175 : 91; }

// A model texture byte (0..255 across the picture) as the 3D card's bank holds it: for a
// skinned body's slot, in sheet units from the picture's corner; for a one-joint model,
// absolute on the picture's sheet. Kept inside the rectangle: an edge that falls between
// two byte steps takes the step inside.
constexpr uint8_t R3D_CardTextureByte(int byte, int picture, bool vertical, bool absolute) {
    const R3D_PictureSlot &s = R3D_pictureLayout[std::size_t(picture)];
    const int size = vertical ? s.h : s.w;
    const int origin = absolute ? (vertical ? s.y : s.x) : 0;
    const int lo = (256 * origin + s.sheetSize - 1) / s.sheetSize;
    const int hi = (256 * (origin + size)) / s.sheetSize;
    const int b = (256 * origin + byte * size) / s.sheetSize;
    return uint8_t(std::min(255, b < lo ? lo : b > hi ? hi : b));
}
