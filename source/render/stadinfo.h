// The stadium records: one 60-byte record per park, indexed by the game's stadium number,
// and the four-letter codes that name each park's files. The table is constant: the game
// reads it at every game set-up and the data builder reads it to make and check each
// park's archives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int R3D_STADIUMCOUNT = 33;

// The wind direction rule that lets the wind blow from any direction.
constexpr int32_t R3D_WINDANYDIRECTION = 9;

// One stadium record: fifteen 32-bit words. Word 0 is the index of the park's code in
// R3D_StadiumCodes (equal to the stadium number).
struct R3D_StadiumRecord {
    int32_t code;         // index into R3D_StadiumCodes
    uint32_t grassColour; // ARGB, set for every park at load time
    uint32_t dirtColour;  // ARGB, set for every park at load time
    int32_t windRule;     // 9: any direction; else the base direction is (6 - rule) eighths
    int32_t dayWindA;     // day wind range, values A and B
    int32_t dayWindB;     //
    int32_t nightWindA;   // night wind range, values A and B
    int32_t nightWindB;   //
    int32_t varyingLight; // 0, 1 or 2: how the day light may change
    int32_t infieldArc;   // 1: the infield arc shape is built
    int32_t fixedLight;   // non-zero: one fixed light whatever the sky
    int32_t weather;      // non-zero under a roof: no weather is spoken of
    int32_t reserved12;   // not read
    int32_t fieldSet;     // software field texture set 1..12 ("field0%x.qfs")
    int32_t reserved14;   // not read
};
static_assert(sizeof(R3D_StadiumRecord) == 60);
static_assert(offsetof(R3D_StadiumRecord, windRule) == 12);
static_assert(offsetof(R3D_StadiumRecord, nightWindA) == 24);
static_assert(offsetof(R3D_StadiumRecord, varyingLight) == 32);
static_assert(offsetof(R3D_StadiumRecord, fixedLight) == 40);
static_assert(offsetof(R3D_StadiumRecord, weather) == 44);
static_assert(offsetof(R3D_StadiumRecord, fieldSet) == 52);

// The code table: four lower-case letters and four zero bytes per park.
inline constexpr char R3D_StadiumCodes[R3D_STADIUMCOUNT][8] = {
    "cald", "vell", "oste", "dunm", "harf", "bris", "pell", "asht", "renn", "quar", "lark",
    "tess", "wick", "fenn", "sorr", "morr", "elsi", "copp", "halv", "grey", "tams", "bell",
    "kess", "adel", "mire", "salt", "oldm", "fnck", "iver", "card", "gala", "mesa", "brae",
};
static_assert(sizeof(R3D_StadiumCodes) == 33 * 8);

constexpr uint32_t R3D_GRASSCOLOUR = 0xff507048;
constexpr uint32_t R3D_DIRTCOLOUR = 0xffa87040;

namespace r3dstadinfo {
// A record in the table's column order. roof: the park is closed (no wind, one light).
constexpr R3D_StadiumRecord park(int32_t n, int32_t windRule, int32_t dayA, int32_t dayB,
                                 int32_t nightA, int32_t nightB, int32_t varyingLight,
                                 int32_t infieldArc, int32_t roof, int32_t fieldSet) {
    R3D_StadiumRecord r{};
    r.code = n;
    r.grassColour = R3D_GRASSCOLOUR;
    r.dirtColour = R3D_DIRTCOLOUR;
    r.windRule = windRule;
    r.dayWindA = dayA;
    r.dayWindB = dayB;
    r.nightWindA = nightA;
    r.nightWindB = nightB;
    r.varyingLight = varyingLight;
    r.infieldArc = infieldArc;
    r.fixedLight = roof;
    r.weather = roof;
    r.fieldSet = fieldSet;
    return r;
}
} // namespace r3dstadinfo

// clang-format off
inline constexpr std::array<R3D_StadiumRecord, R3D_STADIUMCOUNT> R3D_StadiumInfo = {{
    //                   n  rule day A,B  night A,B  vary arc roof set
    r3dstadinfo::park( 0,   5,  10,  6,    8,  4,    1,   1,  0,   1), // cald: sea breeze out to centre
    r3dstadinfo::park( 1,   9,   8,  5,    6,  4,    2,   1,  0,   2), // vell
    r3dstadinfo::park( 2,   3,   6,  4,    5,  3,    0,   0,  0,   9), // oste: turf, open
    r3dstadinfo::park( 3,   1,  11,  8,    9,  6,    2,   1,  0,   3), // dunm: lake wind blowing in
    r3dstadinfo::park( 4,   9,   7,  4,    5,  3,    1,   1,  0,   4), // harf
    r3dstadinfo::park( 5,   4,   9,  6,    7,  4,    1,   1,  0,   5), // bris
    r3dstadinfo::park( 6,   2,  10,  7,    8,  5,    2,   1,  0,   6), // pell: harbour gusts
    r3dstadinfo::park( 7,   9,   6,  4,    5,  3,    0,   1,  0,   7), // asht
    r3dstadinfo::park( 8,   9,   0,  0,    0,  0,    0,   0,  1,  10), // renn: domed, turf
    r3dstadinfo::park( 9,   6,   8,  5,    6,  4,    1,   1,  0,   8), // quar
    r3dstadinfo::park(10,   5,   7,  5,    6,  4,    1,   1,  0,   1), // lark
    r3dstadinfo::park(11,   9,   9,  6,    7,  5,    2,   1,  0,   2), // tess
    r3dstadinfo::park(12,   7,   6,  4,    4,  3,    0,   0,  0,  11), // wick: turf, open
    r3dstadinfo::park(13,   9,   0,  0,    0,  0,    0,   0,  1,  10), // fenn: domed, turf
    r3dstadinfo::park(14,   4,  12,  6,    9,  4,    1,   1,  0,   3), // sorr: desert afternoon wind
    r3dstadinfo::park(15,   5,   8,  6,    6,  4,    2,   1,  0,   4), // morr: high, thin air
    r3dstadinfo::park(16,   9,   7,  4,    5,  3,    1,   1,  0,   5), // elsi
    r3dstadinfo::park(17,   0,   8,  5,    6,  4,    1,   1,  0,   6), // copp
    r3dstadinfo::park(18,   1,   9,  7,    7,  5,    2,   1,  0,   7), // halv
    r3dstadinfo::park(19,   9,   6,  4,    5,  3,    0,   1,  0,   8), // grey
    r3dstadinfo::park(20,   3,   7,  5,    5,  4,    1,   0,  0,   9), // tams: turf, open
    r3dstadinfo::park(21,   9,   0,  0,    0,  0,    0,   0,  1,  10), // bell: domed, turf
    r3dstadinfo::park(22,   6,   8,  5,    6,  3,    1,   1,  0,   1), // kess
    r3dstadinfo::park(23,   2,   9,  6,    7,  5,    2,   0,  0,  11), // adel: turf, open, bay wind
    r3dstadinfo::park(24,   9,   7,  5,    5,  4,    1,   1,  0,   2), // mire
    r3dstadinfo::park(25,   1,  10,  8,    8,  6,    2,   1,  0,   3), // salt: ocean wind blowing in
    r3dstadinfo::park(26,   9,   6,  4,    5,  3,    0,   1,  0,   4), // oldm
    r3dstadinfo::park(27,   5,   7,  4,    5,  3,    1,   0,  0,  11), // fnck: turf, open
    r3dstadinfo::park(28,   9,   8,  6,    6,  4,    1,   1,  0,   5), // iver
    r3dstadinfo::park(29,   9,   0,  0,    0,  0,    0,   0,  1,   9), // card: domed, turf
    r3dstadinfo::park(30,   9,   7,  5,    5,  4,    1,   1,  0,   6), // gala: exhibition park
    r3dstadinfo::park(31,   9,   3,  2,    3,  2,    0,   1,  0,  12), // mesa: desert night yard, hard ground
    r3dstadinfo::park(32,   5,   8,  5,    6,  4,    2,   1,  0,   8), // brae: spring park
}};
// clang-format on

// What every record keeps: its own code, a code of four lower-case letters, a field set
// of 1..12, a light word of 0..2, a wind rule of 0..7 or 9, and no wind under a roof.
constexpr bool R3D_StadiumInfoHolds() {
    for (int n = 0; n < R3D_STADIUMCOUNT; n++) {
        const R3D_StadiumRecord &r = R3D_StadiumInfo[n];
        for (int k = 0; k < 8; k++) {
            const char c = R3D_StadiumCodes[n][k];
            if (k < 4 ? c < 'a' || c > 'z' : c != 0) return false;
        }
        if (r.code != n || r.fieldSet < 1 || r.fieldSet > 12) return false;
        if (r.varyingLight < 0 || r.varyingLight > 2) return false;
        if ((r.windRule < 0 || r.windRule > 7) && r.windRule != R3D_WINDANYDIRECTION) return false;
        if (r.weather && (r.dayWindA || r.dayWindB || r.nightWindA || r.nightWindB)) return false;
    }
    return true;
}
static_assert(R3D_StadiumInfoHolds());

// The rounded 16.16 product of the wind formula.
constexpr int32_t R3D_WindMul(int32_t a, int32_t b) {
    return static_cast<int32_t>((static_cast<int64_t>(a) * b + 0x8000) >> 16);
}

// The wind speed (16.16) that the range (A, B) gives for the 16.16 fraction s
// (0..65532, the sum of four 14-bit draws): fixmul((fixmul(2B - A, s) + 4A - B) * s,
// 0x28e8b), the middle product a plain 32-bit one.
constexpr int32_t R3D_WindSpeed(int32_t a, int32_t b, int32_t s) {
    return R3D_WindMul((R3D_WindMul(2 * b - a, s) + 4 * a - b) * s, 0x28e8b);
}

constexpr int32_t R3D_WINDFRACTIONMAX = 4 * 0x3fff; // the largest s
