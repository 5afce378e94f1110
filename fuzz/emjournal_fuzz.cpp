// The manager journal's reader against arbitrary files: a journal it passes holds whole
// records of the kinds a journal holds, their ticks never decreasing, and an error names
// what it refused.
#include "emanagerjournal.h"

#include "emanager.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string error;
    const bool ok = EMANAGER_JournalParse(data, size, &error);
    if (!ok) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (size < EMANAGER_JOURNALHEAD || (size - EMANAGER_JOURNALHEAD) % EMANAGER_MSGBYTES)
        __builtin_trap();
    int32_t last = 0;
    for (size_t at = EMANAGER_JOURNALHEAD; at < size; at += EMANAGER_MSGBYTES) {
        int32_t tick;
        std::memcpy(&tick, data + at + 4, 4);
        if (!EMANAGER_JournalKind(data[at] | data[at + 1] << 8) || tick < last) __builtin_trap();
        last = tick;
    }
    return 0;
}
