// The readers of the front end's small files, apart from their screens so that each can be
// fuzzed alone: the string tables, the language setting, options.bin, the credits' lines and
// userrec.bin. Nothing they read is trusted: every offset, length and value is checked
// against the bytes held.
#include "fecredits.h"
#include "fesound.h"
#include "lang.h"
#include "userrec.h"

#include "btree.h"
#include "crc.h"
#include "mem.h"

#include <cstring>
#include <initializer_list>

namespace {

// Turns raw file bytes into checked values for the string tables, the settings, the credits and
// the user records. The fixed-layout readers go through le32, which joins four bytes lowest first
// and so depends on neither alignment nor the host's byte order. The readers with an out parameter
// for a whole file fill it only after their last check, so a refused file leaves the caller's
// values as they were. USERREC_Decode is the longest path: checksum, unpacking, unscrambling,
// version, then the names.
uint32_t le32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Puts a terminator in the last byte: a shorter name is unchanged, one that fills its field loses
// its last character.
template <size_t N> void cut(char (&name)[N]) { name[N - 1] = 0; }

} // namespace

// The first offset also gives the length of the offset table, since the strings follow it: a first
// offset of 12 means three entries. Returns that count, or -1 for a bad table.
int LANG_CheckTable(const uint8_t *table, int32_t size) {
    if (!table || size < 4) return -1;
    const uint32_t first = le32(table);
    if (first < 4 || first % 4 != 0 || first > uint32_t(size)) return -1;
    const int count = int(first / 4);
    uint32_t previous = first;
    for (int i = 0; i < count; i++) {
        const uint32_t at = le32(table + 4 * i);
        // Starting from the first string, offsets may repeat but not go back, so none can point
        // into the offset table itself.
        if (at < previous || at >= uint32_t(size)) return -1;
        previous = at;
    }
    // The last string must end inside the table; every earlier one then ends too.
    if (!std::memchr(table + previous, 0, size_t(uint32_t(size) - previous))) return -1;
    return count;
}

int LANG_DecodeSetting(const uint8_t *bytes, int32_t size) {
    if (!bytes || size != 4) return LANG_ENGLISH;
    const uint32_t language = le32(bytes);
    return language == uint32_t(LANG_SPANISH) ? LANG_SPANISH : LANG_ENGLISH;
}

int FESOUND_ParseOptions(const uint8_t *bytes, int32_t size, FESOUND_Options *out) {
    if (!bytes || size != FESOUND_FILESIZE) return 0;
    // The file has the layout of FESOUND_Options, so moving a member also changes where it is read
    // from.
    auto field = [&](size_t offset) { return int32_t(le32(bytes + offset)); };
    const FESOUND_Options o{field(offsetof(FESOUND_Options, music)),
                            field(offsetof(FESOUND_Options, sfx)),
                            field(offsetof(FESOUND_Options, crowd)),
                            field(offsetof(FESOUND_Options, announcer)),
                            field(offsetof(FESOUND_Options, accel))};
    for (int32_t v : {o.music, o.sfx, o.crowd, o.announcer})
        if (v < 0 || v > FESOUND_FULL) return 0;
    if (o.accel != 0 && o.accel != 1) return 0;
    *out = o;
    return 1;
}

// Takes one line per call and moves *pos past its newline, or to size when the last line has none;
// the next call then returns FECREDITS_END.
int FECREDITS_ReadLine(const char *data, int32_t size, int32_t *pos, FECREDITS_Line *line) {
    *line = {};
    int32_t at = *pos;
    if (!data || at < 0 || at >= size) return FECREDITS_END;
    int32_t end = at;
    while (end < size && data[end] != '\n') end++;
    *pos = end < size ? end + 1 : size;
    int32_t length = end - at;
    if (length > 0 && data[at + length - 1] == '\r') length--;
    const char *p = data + at;
    if (length >= 3 && std::memcmp(p, "END", 3) == 0) {
        *pos = at; // the credits stay at their end
        return FECREDITS_END;
    }
    if (length == 0 || p[0] == '#' || p[0] < '0' || p[0] > '9') return FECREDITS_EMPTY;
    // The group stands at character 0, the style at 2 and the text from 4 on: "3 1 Name" gives
    // group 3, style 1 and "Name".
    line->group = p[0] - '0';
    line->style = length > 2 && p[2] != '0' ? 1 : 0;
    if (length > 4) {
        const int32_t n = length - 4 < FE_TEXTSIZE - 1 ? length - 4 : FE_TEXTSIZE - 1;
        std::memcpy(line->text, p + 4, size_t(n));
        line->text[n] = 0;
    }
    return FECREDITS_CREDIT;
}

uint16_t USERREC_Crc16(const void *data, size_t size) { return crc16(data, size); }

// Flips bits first and swaps the halves second, so USERREC_Unscramble must swap first: 0x00
// becomes 0x6D, then 0xD6, and comes back the same way.
void USERREC_Scramble(void *data, size_t size) {
    auto *p = static_cast<uint8_t *>(data);
    for (size_t i = 0; i < size; i++) {
        const uint8_t x = p[i] ^ 0x6D;
        p[i] = uint8_t(x << 4 | x >> 4);
    }
}

void USERREC_Unscramble(void *data, size_t size) {
    auto *p = static_cast<uint8_t *>(data);
    for (size_t i = 0; i < size; i++) p[i] = uint8_t((p[i] << 4 | p[i] >> 4) ^ 0x6D);
}

int USERREC_Decode(const uint8_t *bytes, int32_t size, USERREC_File *out) {
    if (!bytes || size <= 4 || size > USERREC_MAXFILE) return USERREC_BADSIZE;
    // The first four bytes hold the checksum of the packed bytes after them. It is compared as a
    // 32-bit word, so the upper two bytes must be zero.
    if (le32(bytes) != USERREC_Crc16(bytes + 4, size_t(size - 4))) return USERREC_BADCRC;
    if (BTREE_GetUnpackedSize(bytes + 4, size - 4) != int32_t(sizeof(USERREC_File))) return USERREC_BADSIZE;
    // The block is exactly one USERREC_File long, which is why the declared unpacked size is
    // compared before anything is unpacked.
    void *unpacked = reservememadr("unpackfile", int32_t(sizeof(USERREC_File)), 0);
    if (!unpacked) return USERREC_NOMEMORY;
    const int32_t n = BTREE_Unpack(bytes + 4, size - 4, unpacked);
    USERREC_File f;
    std::memcpy(&f, unpacked, sizeof f);
    releasememadr(unpacked);
    if (n != int32_t(sizeof(USERREC_File))) return USERREC_BADSIZE;
    USERREC_Unscramble(&f, sizeof f);
    // The version can be read only after unscrambling; a different one is reported as
    // USERREC_BADSIZE.
    if (f.version != USERREC_VERSION) return USERREC_BADSIZE;
    for (USERREC_DerbyRecord &r : f.derby) {
        cut(r.holder);
        cut(r.batter);
        cut(r.stadium);
    }
    for (USERREC_SeasonRecord &r : f.season) cut(r.holder);
    for (USERREC_GameRecord &r : f.game) {
        cut(r.holder);
        cut(r.team);
    }
    *out = f;
    return USERREC_OK;
}
