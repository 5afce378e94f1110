// zplayers.att: a player file taken has the size its pitcher count gives, every name ends
// inside its field and every code of position, looks and batting side is one the game
// knows; every attribute of every record of a file taken then reads inside the file.
#include "playerdb.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// The loader's neighbours, which the check does not reach.
const char *INSTALL_DataPath(const char *name) { return name; }
void PLAYERDB_CopyAllStarPositions() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > size_t(PLAYERDB_MAXFILESIZE) + 64) return 0;
    char why[160];
    std::memset(why, 0x5A, sizeof why);
    if (!PLAYERDB_CheckFile(data, int32_t(size), why, sizeof why)) {
        if (!std::memchr(why, 0, sizeof why)) __builtin_trap();
        return 0;
    }
    // Laid out as the loader lays out a file it took, in a block of exactly its size.
    auto *block = static_cast<uint8_t *>(std::malloc(size));
    std::memcpy(block, data, size);
    int32_t pitchers;
    std::memcpy(&pitchers, block, 4);
    PLAYERDB_file = {block, block + 4, block + 4 + pitchers * PLAYERDB_LONGRECORD, pitchers,
                     int32_t(size)};
    static constexpr struct {
        int id, largest;
    } codes[] = {{2, 8}, {12, 2}, {5, 2}, {9, 5}, {10, 4}};
    int64_t sum = 0;
    for (int id = 0; id < PLAYERDB_FILEPLAYERS; id++) {
        const PLAYERDB_FileRecord *r = PLAYERDB_GetRecord(id);
        for (const auto &c : codes)
            if (PLAYERDB_GetFileAttribute(r, c.id, 0) > c.largest) __builtin_trap();
        // Every attribute, in splits of every kind (a short record's long fields read as
        // zero, never past its end).
        for (int a = 0; a < PLAYERDB_FILEATTRIBUTES; a++)
            sum += PLAYERDB_GetFileAttribute(r, a, (a * 7) % 34);
    }
    PLAYERDB_file = {nullptr, nullptr, nullptr, 0, 0};
    std::free(block);
    return sum == -1 ? 1 : 0;
}
