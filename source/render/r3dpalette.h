// The software renderer's 256-colour palette, shared by all the art of a game in fixed
// ranges: each range's colours come from the same entries of one piece of art's colour
// table. Entry 255 is transparent.
#pragma once

#include <cstdint>

struct R3D_PaletteRange {
    const char *what;
    int first, count;
};

enum : int {
    R3D_RANGE_STADIUM,
    R3D_RANGE_FIELD,
    R3D_RANGE_HEADS,
    R3D_RANGE_HOME,
    R3D_RANGE_AWAY,
    R3D_RANGE_INGAME,
    R3D_RANGE_SKY,
    R3D_RANGES
};

inline constexpr R3D_PaletteRange R3D_paletteRanges[R3D_RANGES] = {
    {"stadium", 0, 70},        {"field", 70, 25},    {"heads", 95, 35}, {"home jerseys", 130, 44},
    {"away jerseys", 174, 44}, {"in-game", 218, 30}, {"sky", 248, 7},
};

// The colours the pause menu fills and writes with, which no picture need hold: its rows'
// dark blue, the help view's light-blue panel and grey text. The in-game range holds them
// first, so that the software renderer shows them as they are, not as the nearest colour
// of the pictures'.
constexpr uint32_t R3D_MENUROWCOLOUR = 0xFF0C1E7Eu, R3D_HELPPANELCOLOUR = 0xFF869DFFu,
                   R3D_HELPTEXTCOLOUR = 0xFF4E4E4Eu;
inline constexpr uint32_t R3D_inGameFixed[3] = {R3D_MENUROWCOLOUR, R3D_HELPPANELCOLOUR,
                                                R3D_HELPTEXTCOLOUR};

// The in-game entries a shading may pick besides the field and heads ranges.
inline constexpr uint8_t R3D_pickableInGame[9] = {224, 226, 228, 229, 231, 235, 238, 241, 242};
// The shadow's darkening: each channel times 0.9 (16.16).
constexpr int32_t R3D_SHADEFACTOR = 0xe666;

extern uint8_t R3D_shadeTable[256];
// The flag tables handed to the library's nearest-colour search: remap flags (entries a
// remap may change) and pick flags (entries it may choose).
extern uint8_t R3D_remapFlags[256];
extern uint8_t R3D_pickFlags[256];
