// The modem command engine's response matcher against arbitrary byte streams from a
// modem: the first byte says whether numeric result codes were seen before; the rest is
// fed one character at a time, starting a fresh line after every response, as the engine
// reads them.
#include "modem.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    modemresetnumeric();
    if (data[0] & 1) {
        MODEMMATCH m;
        modemmatchstart(&m);
        for (char c : {'\r', '0', '\r'}) modemmatchchar(&m, c);
        if (!modemnumeric()) __builtin_trap();
    }
    MODEMMATCH m;
    modemmatchstart(&m);
    for (size_t i = 1; i < size; i++) {
        const int code = modemmatchchar(&m, char(data[i]));
        if (m.held > MODEM_LINECHARS || std::strlen(m.line) != size_t(m.held)) __builtin_trap();
        if (code == -1) continue;
        if (code != -4) {
            // A code of the table, or a bare digit run below 10.
            bool known = code < 10;
            for (const MODEMRESPONSE &r : modemresponses) known = known || r.code == code;
            if (!known) __builtin_trap();
        }
        modemmatchstart(&m);
    }
    return 0;
}
