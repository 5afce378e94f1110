// lobby.txt (and QV_LOBBY): a setting taken gives a host terminated inside its buffer and a
// port of 1..65535; no lookup is made here.
#include "platmsclient.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char *>(data), size);
    char host[MSCLIENT_HOSTSIZE];
    std::memset(host, 0x5A, sizeof host);
    uint16_t port = 0;
    if (!msclientsplitaddress(text.c_str(), host, &port)) return 0;
    const size_t n = strnlen(host, sizeof host);
    if (n == sizeof host || port == 0) __builtin_trap();
    if (text.find(':') == std::string::npos) __builtin_trap();
    return 0;
}
