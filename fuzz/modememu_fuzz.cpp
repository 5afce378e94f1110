// Our modem emulator's command interpreter against arbitrary bytes from its DTE: two
// modems on one line, the input split between them as a script (each byte's top bit picks
// the modem); answers go nowhere. Nothing may crash, and every journal line stays short.
#include "modememu.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

struct Feed {
    std::string pending;
    int dtr = 1;
};

int feedread(void *c, void *buffer, int length) {
    Feed *f = static_cast<Feed *>(c);
    const int n = int(std::min(f->pending.size(), size_t(length)));
    f->pending.copy(static_cast<char *>(buffer), size_t(n));
    f->pending.erase(0, size_t(n));
    return n;
}
int feedwrite(void *, const void *, int length) { return length; }
int feeddtr(void *c) { return static_cast<Feed *>(c)->dtr; }
void feedcarrier(void *, int) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Feed feeds[2];
    EMULINE *line = emu_newline();
    EMUMODEM *modems[2];
    for (int i = 0; i < 2; i++) {
        EMUCONFIG cfg;
        cfg.number = i ? "2" : "1";
        cfg.connectms = 0;
        cfg.s0 = 1;
        modems[i] = emu_newmodem(line, cfg, EMUPORT{&feeds[i], feedread, feedwrite, feeddtr, feedcarrier});
    }
    for (size_t i = 0; i < size; i++) {
        const int which = data[i] >> 7;
        const char c = char(data[i] & 0x7F);
        if (c == 0x7F) feeds[which].dtr ^= 1; // DEL toggles the DTE's DTR
        else feeds[which].pending += c;
        if (c == '\r' || i + 1 == size) emu_service(modems[which]);
    }
    for (EMUMODEM *m : modems)
        for (const std::string &e : emu_journal(m))
            if (e.size() > 200) __builtin_trap();
    emu_freeline(line);
    return 0;
}
