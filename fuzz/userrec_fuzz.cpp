// userrec.bin: a file taken is a record of the right version with every name terminated;
// a refused one leaves the record alone.
#include "fatal.h"
#include "mem.h"
#include "userrec.h"

#include <cstring>

// Decodes the input over a record prefilled with 0x5A, so that after a refusal a changed byte
// traps; after a success the size, version and name endings are checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = [] {
        initram();
        fatalreports.store(0);
        return true;
    }();
    (void)ready;
    if (size > 1 << 16) return 0;
    FATALREPORTS quiet(0);
    static USERREC_File record;
    // The record is static and still holds the previous input's result, so the pattern is laid
    // anew before each decode.
    std::memset(&record, 0x5A, sizeof record);
    const int result = USERREC_Decode(data, int32_t(size), &record);
    if (result != USERREC_OK) {
        for (size_t i = 0; i < sizeof record; i++)
            if (reinterpret_cast<const uint8_t *>(&record)[i] != 0x5A) __builtin_trap();
        return 0;
    }
    if (size > size_t(USERREC_MAXFILE) || record.version != USERREC_VERSION) __builtin_trap();
    // A zero at index 39 bounds each string to 39 characters, whatever bytes come before it.
    for (const USERREC_DerbyRecord &r : record.derby)
        if (r.holder[39] || r.batter[39] || r.stadium[39]) __builtin_trap();
    for (const USERREC_GameRecord &r : record.game)
        if (r.holder[39] || r.team[39]) __builtin_trap();
    for (const USERREC_SeasonRecord &r : record.season)
        if (r.holder[39]) __builtin_trap();
    return 0;
}
