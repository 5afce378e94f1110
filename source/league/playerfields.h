// Bit-field descriptors of the player file's records and of the packed rating records.
// One table per record kind, indexed by attribute id: the game's reader and packer and
// the data builder's writer all go through these tables, so the three always agree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Where a file attribute's 32-bit word lies.
enum PLAYERDB_FieldPlace : uint8_t {
    PLAYERDB_INRECORD,    // at a fixed byte offset of the record
    PLAYERDB_INBATLINE,   // in the 20-byte batting line that the split picks
    PLAYERDB_INPITCHLINE, // in the 16-byte pitching line that the split picks
};

struct PLAYERDB_FieldDesc {
    uint16_t offset; // byte offset of the 32-bit word in the record or in its line
    uint8_t bit;     // lowest bit of the field, bit 0 the least significant
    uint8_t width;   // field width in bits
    uint8_t place;   // PLAYERDB_FieldPlace
};

// How packing fills a packed attribute.
enum PLAYERDB_PackKind : uint8_t {
    PLAYERDB_PACKCOPY,   // the file attribute named by source, unchanged
    PLAYERDB_PACKWEIGHT, // the weight code of source, plus 256 when the code is below 100
    PLAYERDB_PACKTEAM,   // the 6-bit club of source in the low bits of the 8-bit field
    PLAYERDB_PACKENERGY, // stamina (source) x 255 / 99
    PLAYERDB_PACKZERO,   // packing writes 0
    PLAYERDB_PACKKEEP,   // game state: packing leaves the field as it was
};

struct PLAYERDB_PackedDesc {
    uint8_t word; // index of the 32-bit word in the packed record
    uint8_t bit;
    uint8_t width;
    uint8_t kind;   // PLAYERDB_PackKind
    int16_t source; // file attribute id read by packing, -1 for none
};

constexpr int PLAYERDB_FILEATTRIBUTES = 170;  // file attribute ids 0..169
constexpr int PLAYERDB_RATINGATTRIBUTES = 46; // packed ids 0..45 (player record)
constexpr int PLAYERDB_PACKEDATTRIBUTES = 97; // packed ids 0..96; 46..96 the pitcher record
constexpr int PLAYERDB_FIRSTPITCHERATTRIBUTE = 46;

namespace playerdb_detail {

struct FileEntry {
    int id;
    PLAYERDB_FieldDesc desc;
};
struct PackedEntry {
    int id;
    PLAYERDB_PackedDesc desc;
};

constexpr FileEntry R(int id, int offset, int bit, int width) {
    return {id, {uint16_t(offset), uint8_t(bit), uint8_t(width), PLAYERDB_INRECORD}};
}
constexpr FileEntry B(int id, int offset, int bit, int width) {
    return {id, {uint16_t(offset), uint8_t(bit), uint8_t(width), PLAYERDB_INBATLINE}};
}
constexpr FileEntry P(int id, int offset, int bit, int width) {
    return {id, {uint16_t(offset), uint8_t(bit), uint8_t(width), PLAYERDB_INPITCHLINE}};
}
constexpr PackedEntry K(int id, int word, int bit, int width, int source,
                        PLAYERDB_PackKind kind = PLAYERDB_PACKCOPY) {
    return {id, {uint8_t(word), uint8_t(bit), uint8_t(width), uint8_t(kind), int16_t(source)}};
}
constexpr PackedEntry Z(int id, int word, int bit, int width) {
    return K(id, word, bit, width, -1, PLAYERDB_PACKZERO);
}
constexpr PackedEntry G(int id, int word, int bit, int width) {
    return K(id, word, bit, width, -1, PLAYERDB_PACKKEEP);
}

// The player file record, word by word in file order.
// clang-format off
constexpr FileEntry fileentries[] = {
    // A0..A3: identity and looks
    R(0, 32, 0, 6), R(12, 32, 6, 2), R(1, 32, 8, 7), R(6, 32, 15, 1), R(2, 32, 16, 4), R(3, 32, 20, 4),
    R(13, 32, 24, 4), R(4, 32, 28, 4),
    R(16, 36, 0, 6), R(5, 36, 6, 2), R(7, 36, 8, 7), R(11, 36, 15, 1), R(8, 36, 16, 8), R(15, 36, 24, 7),
    R(18, 36, 31, 1),
    R(20, 40, 0, 10), R(21, 40, 10, 10), R(14, 40, 20, 5), R(9, 40, 25, 3), R(19, 40, 28, 1), R(22, 40, 29, 3),
    R(17, 44, 0, 5), R(10, 44, 5, 3), R(23, 44, 8, 2),
    // B0..B11: hit chart, fielding totals, batting and fielding ratings, looks
    R(24, 328, 0, 10), R(25, 328, 10, 10), R(26, 328, 20, 10),
    R(27, 332, 0, 10), R(28, 332, 10, 10), R(29, 332, 20, 10), R(48, 332, 30, 2),
    R(30, 336, 0, 10), R(31, 336, 10, 10), R(32, 336, 20, 10), R(56, 336, 30, 2),
    R(37, 340, 0, 8), R(38, 340, 8, 8), R(39, 340, 16, 8), R(40, 340, 24, 8),
    R(59, 344, 0, 7), R(60, 344, 7, 7), R(61, 344, 14, 7), R(62, 344, 21, 7), R(47, 344, 28, 4),
    R(33, 348, 0, 10), R(34, 348, 10, 7), R(35, 348, 17, 7), R(41, 348, 24, 8),
    R(36, 352, 0, 7), R(42, 352, 7, 8), R(43, 352, 15, 4), R(44, 352, 19, 1), R(45, 352, 20, 1),
    R(46, 352, 21, 1), R(49, 352, 22, 3), R(50, 352, 25, 1), R(51, 352, 26, 2), R(52, 352, 28, 1),
    R(53, 352, 29, 3),
    R(54, 356, 0, 3), R(55, 356, 3, 1), R(57, 356, 4, 2), R(58, 356, 6, 2),
    R(70, 360, 0, 9), R(73, 360, 9, 11), R(74, 360, 20, 9),
    R(71, 364, 0, 6), R(72, 364, 6, 6), R(75, 364, 12, 6), R(65, 364, 18, 7), R(63, 364, 25, 2),
    R(66, 368, 0, 7), R(67, 368, 7, 7), R(68, 368, 14, 7), R(69, 368, 21, 7),
    R(76, 372, 0, 8), R(77, 372, 8, 8), R(64, 372, 16, 7),
    // C0..C11 (long records only): pitching figures, ratings, speeds and delivery
    R(87, 472, 0, 10), R(88, 472, 10, 7), R(89, 472, 17, 7), R(90, 472, 24, 7), R(125, 472, 31, 1),
    R(84, 476, 0, 10), R(91, 476, 10, 7), R(92, 476, 17, 7), R(93, 476, 24, 7), R(124, 476, 31, 1),
    R(85, 480, 0, 10), R(94, 480, 10, 7), R(95, 480, 17, 7), R(96, 480, 24, 7), R(123, 480, 31, 1),
    R(86, 484, 0, 10), R(97, 484, 10, 7), R(98, 484, 17, 7), R(99, 484, 24, 7), R(126, 484, 31, 1),
    R(78, 488, 0, 10), R(100, 488, 10, 7), R(101, 488, 17, 7), R(102, 488, 24, 7), R(121, 488, 31, 1),
    R(82, 492, 0, 10), R(103, 492, 10, 7), R(104, 492, 17, 7), R(105, 492, 24, 7), R(122, 492, 31, 1),
    R(83, 496, 0, 10), R(106, 496, 10, 7), R(107, 496, 17, 7), R(110, 496, 24, 7), R(127, 496, 31, 1),
    R(79, 500, 0, 10), R(111, 500, 10, 7), R(112, 500, 17, 7), R(113, 500, 24, 7), R(128, 500, 31, 1),
    R(80, 504, 0, 10), R(114, 504, 10, 7), R(115, 504, 17, 7), R(116, 504, 24, 7), R(129, 504, 31, 1),
    R(81, 508, 0, 10), R(119, 508, 10, 7), R(117, 508, 17, 7), R(118, 508, 24, 7), R(130, 508, 31, 1),
    R(108, 512, 0, 2), R(109, 512, 2, 3), R(120, 512, 5, 7), R(131, 512, 12, 1), R(132, 512, 13, 1),
    R(133, 512, 14, 1), R(134, 512, 15, 6), R(135, 512, 21, 6),
    R(164, 516, 0, 8),
    // batting line L0..L4
    B(136, 0, 0, 8), B(148, 0, 8, 8), B(149, 0, 16, 8), B(140, 0, 24, 5),
    B(147, 4, 0, 7), B(150, 4, 7, 7), B(151, 4, 14, 7), B(142, 4, 21, 10),
    B(137, 8, 0, 10), B(138, 8, 10, 9), B(139, 8, 19, 7), B(145, 8, 26, 6),
    B(141, 12, 0, 7), B(143, 12, 7, 9), B(144, 12, 16, 5), B(146, 12, 21, 6),
    B(153, 16, 0, 6), B(152, 16, 6, 9),
    // pitching line P0..P3
    P(154, 0, 0, 6), P(155, 0, 6, 6), P(156, 0, 12, 7), P(157, 0, 19, 7), P(159, 0, 26, 6),
    P(158, 4, 0, 7), P(160, 4, 7, 5), P(161, 4, 12, 11), P(162, 4, 23, 9),
    P(163, 8, 0, 7), P(165, 8, 7, 9), P(166, 8, 16, 9), P(167, 8, 25, 7),
    P(168, 12, 0, 13), P(169, 12, 13, 13),
};
// clang-format on

// The packed records, word by word: ids 0..45 in the player record W0..W6, ids 46..96 in
// the pitcher record V0..V8.
// clang-format off
constexpr PackedEntry packedentries[] = {
    K(0, 0, 0, 4, 13), K(1, 0, 4, 5, 14), K(2, 0, 9, 7, 15), K(3, 0, 16, 9, 8, PLAYERDB_PACKWEIGHT),
    K(4, 0, 25, 7, 7),
    K(5, 1, 0, 3, 9), K(6, 1, 3, 7, 1), K(7, 1, 10, 2, 5), K(8, 1, 12, 1, 18), K(9, 1, 13, 4, 2),
    K(10, 1, 17, 3, 12), K(11, 1, 20, 1, 6), K(12, 1, 21, 6, 16), K(27, 1, 27, 5, 17),
    K(15, 2, 0, 7, 59), K(16, 2, 7, 7, 60), K(17, 2, 14, 7, 61), K(18, 2, 21, 7, 62), K(33, 2, 28, 4, 47),
    K(19, 3, 0, 7, 68), K(20, 3, 7, 7, 64), K(21, 3, 14, 7, 65), K(22, 3, 21, 7, 66), K(28, 3, 28, 3, 10),
    K(30, 3, 31, 1, 44),
    K(23, 4, 0, 7, 69), Z(24, 4, 7, 9), Z(25, 4, 16, 6), K(26, 4, 22, 8, 0, PLAYERDB_PACKTEAM),
    K(31, 4, 30, 1, 45), K(32, 4, 31, 1, 46),
    K(13, 5, 0, 3, 22), K(29, 5, 3, 4, 43), K(34, 5, 7, 2, 48), K(35, 5, 9, 3, 49), K(36, 5, 12, 1, 50),
    K(37, 5, 13, 2, 51), K(38, 5, 15, 1, 52), K(39, 5, 16, 3, 53), K(40, 5, 19, 3, 54), K(41, 5, 22, 1, 55),
    Z(42, 5, 23, 2), K(43, 5, 25, 2, 57), K(44, 5, 27, 2, 58), K(14, 5, 29, 2, 23),
    K(45, 6, 0, 7, 67),

    K(46, 0, 0, 8, 110, PLAYERDB_PACKENERGY),
    K(53, 1, 0, 7, 110), K(54, 1, 7, 7, 111), K(55, 1, 14, 7, 113), K(64, 1, 21, 1, 121),
    K(65, 1, 22, 1, 122), K(66, 1, 23, 1, 123), K(57, 1, 24, 7, 114),
    K(58, 2, 0, 7, 116), K(59, 2, 7, 7, 117), K(60, 2, 14, 7, 119), Z(51, 2, 21, 1), K(52, 2, 22, 3, 109),
    K(56, 2, 25, 7, 115),
    K(61, 3, 0, 7, 120), K(62, 3, 7, 7, 112), K(79, 3, 14, 7, 88), G(47, 3, 21, 1), G(48, 3, 22, 1),
    G(49, 3, 23, 1), K(67, 3, 24, 1, 124), K(80, 3, 25, 7, 89),
    K(81, 4, 0, 7, 92), K(82, 4, 7, 7, 93), G(50, 4, 14, 5), K(77, 4, 19, 6, 134), K(83, 4, 25, 7, 94),
    K(84, 5, 0, 7, 95), K(85, 5, 7, 7, 96), K(86, 5, 14, 7, 97), K(63, 5, 21, 2, 108),
    K(68, 5, 23, 1, 125), K(69, 5, 24, 1, 126), K(70, 5, 25, 1, 127), K(71, 5, 26, 1, 128),
    K(72, 5, 27, 1, 129), K(73, 5, 28, 1, 130), K(74, 5, 29, 1, 131), K(75, 5, 30, 1, 132),
    K(76, 5, 31, 1, 133),
    K(87, 6, 0, 7, 98), K(88, 6, 7, 7, 99), K(89, 6, 14, 7, 100), K(90, 6, 21, 7, 101),
    K(91, 7, 0, 7, 102), K(92, 7, 7, 7, 103), K(93, 7, 14, 7, 106), K(94, 7, 21, 7, 107),
    K(95, 8, 0, 7, 90), K(96, 8, 7, 7, 91), K(78, 8, 14, 6, 135),
};
// clang-format on

template <typename Desc, typename Entry, std::size_t N, std::size_t M>
constexpr std::array<Desc, N> byid(const Entry (&entries)[M]) {
    std::array<Desc, N> out{};
    for (const Entry &e : entries) out[static_cast<std::size_t>(e.id)] = e.desc;
    return out;
}

// Every id once, every field inside its word, and no two fields of a word overlap.
template <typename Entry, std::size_t M>
constexpr bool welllaid(const Entry (&entries)[M], int count, auto wordof) {
    std::array<int, 256> seen{};
    for (const Entry &e : entries) {
        if (e.id < 0 || e.id >= count || seen[static_cast<std::size_t>(e.id)]++) return false;
        if (e.desc.width == 0 || e.desc.bit + e.desc.width > 32) return false;
    }
    for (int i = 0; i < count; i++)
        if (seen[static_cast<std::size_t>(i)] != 1) return false;
    for (std::size_t i = 0; i < M; i++)
        for (std::size_t j = i + 1; j < M; j++) {
            const auto &a = entries[i].desc, &b = entries[j].desc;
            if (wordof(entries[i]) != wordof(entries[j])) continue;
            if (a.bit < b.bit + b.width && b.bit < a.bit + a.width) return false;
        }
    return true;
}

static_assert(welllaid(fileentries, PLAYERDB_FILEATTRIBUTES,
                       [](const FileEntry &e) { return e.desc.place * 1024 + e.desc.offset; }));
static_assert(welllaid(packedentries, PLAYERDB_PACKEDATTRIBUTES, [](const PackedEntry &e) {
    return (e.id >= PLAYERDB_FIRSTPITCHERATTRIBUTE ? 16 : 0) + e.desc.word;
}));

} // namespace playerdb_detail

// Indexed by file attribute id 0..169.
inline constexpr std::array<PLAYERDB_FieldDesc, PLAYERDB_FILEATTRIBUTES> PLAYERDB_fileFields =
    playerdb_detail::byid<PLAYERDB_FieldDesc, playerdb_detail::FileEntry, PLAYERDB_FILEATTRIBUTES>(
        playerdb_detail::fileentries);
// Indexed by packed attribute id 0..96: 0..45 words of the player record, 46..96 words of
// the pitcher record.
inline constexpr std::array<PLAYERDB_PackedDesc, PLAYERDB_PACKEDATTRIBUTES> PLAYERDB_packedFields =
    playerdb_detail::byid<PLAYERDB_PackedDesc, playerdb_detail::PackedEntry,
                          PLAYERDB_PACKEDATTRIBUTES>(playerdb_detail::packedentries);

constexpr uint32_t PLAYERDB_FieldMask(int width) {
    return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
}
constexpr uint32_t PLAYERDB_GetBits(uint32_t word, int bit, int width) {
    return (word >> bit) & PLAYERDB_FieldMask(width);
}
constexpr uint32_t PLAYERDB_SetBits(uint32_t word, int bit, int width, uint32_t value) {
    const uint32_t mask = PLAYERDB_FieldMask(width) << bit;
    return (word & ~mask) | ((value << bit) & mask);
}
