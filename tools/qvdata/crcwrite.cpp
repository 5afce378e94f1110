// The CRC-trailer writer.
#include "crcwrite.h"

#include "crc.h"
#include "loadfile.h"
#include "mem.h"
#include "qvdata.h"

#include <cstdint>
#include <cstring>

// Builds a data file's trailer and proves it on disk: the file is written, then read back through
// the game's own loader and compared, so a disagreement shows at build time.
std::string CRCWRITE_Append(std::string_view data) {
    std::string out(data);
    const uint16_t crc = crc16(data.data(), data.size());
    out.append(CRCTRAILER_TAG, sizeof CRCTRAILER_TAG);
    out.append(4, '\0');
    out += static_cast<char>(crc & 0xFF);
    out += static_cast<char>(crc >> 8);
    out.append(2, '\0');
    return out;
}

bool CRCWRITE_Write(const std::filesystem::path &file, std::string_view data) {
    if (!QVDATA_WriteFile(file, CRCWRITE_Append(data))) return false;
    // The CRC check is hooked in for this one load, and the earlier hook is put back before any
    // failure can return.
    const LOADFILEHOOK saved = loadfilehook.exchange(loadcallcrc);
    void *block = loadfilequiet(file.c_str(), 0);
    loadfilehook.store(saved);
    if (!block) return QVDATA_Fail(file, "does not load back through the CRC check");
    const bool same = memblocksize(block) == static_cast<int32_t>(data.size()) &&
                      std::memcmp(block, data.data(), data.size()) == 0;
    releasememadr(block);
    if (!same) return QVDATA_Fail(file, "loads back as other bytes than were written");
    return true;
}
