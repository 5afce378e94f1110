// "modem.bin" as the modem screen loads it: any bytes, any port count. A file that is taken
// must hold only choices the screen can show, with both texts terminated.
#include "fenetrules.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const int comMax = size > 0 ? data[0] % 8 : 1;
    const uint8_t *bytes = size > 0 ? data + 1 : data;
    const size_t n = size > 0 ? size - 1 : 0;
    FEMODEM_File f;
    std::memset(&f, 0x5A, sizeof f);
    const FEMODEM_File before = f;
    if (!FEMODEM_DecodeFile(bytes, n, comMax, &f)) {
        if (std::memcmp(&f, &before, sizeof f) != 0) __builtin_trap();
        return 0;
    }
    if (n != FEMODEM_FILESIZE || f.listTop < 0 || f.listTop > 21 || f.selectedModem < 0 ||
        f.selectedModem > 21 || f.port < 0 || f.port > comMax || f.baud < 0 || f.baud > 2 ||
        f.call < 0 || f.call > 2 || f.phone < 0 || f.phone > 1)
        __builtin_trap();
    if (std::strlen(f.number) >= sizeof f.number || std::strlen(f.init) >= sizeof f.init)
        __builtin_trap();
    FEMODEM_BaudIndex(f.baud);
    FEMODEM_CallPrefix(f.call);
    return 0;
}
