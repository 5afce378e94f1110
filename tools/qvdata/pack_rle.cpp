// Run length: runs of one byte, stretches of bytes that share their high half, and plain
// bytes, each command 63 bytes at most.
#include "pack.h"

#include "unpack.h"

#include <algorithm>

namespace {

constexpr int32_t MAXN = 63;
constexpr int32_t MINHALVES = 5; // a shared-half stretch pays from 5 bytes on

int32_t runat(const uint8_t *in, int32_t n, int32_t i) {
    int32_t r = 1;
    while (i + r < n && r < MAXN && in[i + r] == in[i]) r++;
    return r;
}

bool runof3(const uint8_t *in, int32_t n, int32_t i) {
    return i + 2 < n && in[i + 1] == in[i] && in[i + 2] == in[i];
}

} // namespace

int packrle(const uint8_t *in, int32_t n, std::vector<uint8_t> &out) {
    if (n < 0 || n > PACK_MAXSIZE || (n && !in)) return 0;
    putpackheader(out, PACK_RLE, n);
    out.reserve(out.size() + static_cast<size_t>(n) + static_cast<size_t>(n) / MAXN + 2);
    uint8_t fill = 0; // the decoder's fill byte starts at 0
    int32_t literalstart = 0, i = 0;
    auto flush = [&] {
        if (i == literalstart) return;
        out.push_back(static_cast<uint8_t>(i - literalstart));
        out.insert(out.end(), in + literalstart, in + i);
    };
    while (i < n) {
        const int32_t run = runat(in, n, i);
        if (run >= 3 || (run == 2 && in[i] == fill)) {
            flush();
            if (in[i] == fill) {
                out.push_back(static_cast<uint8_t>(0x80 | run));
            } else {
                out.push_back(static_cast<uint8_t>(0x40 | run));
                out.push_back(in[i]);
                fill = in[i];
            }
            i += run;
            literalstart = i;
            continue;
        }
        // A stretch sharing the high half, ended where a run of 3 or more begins.
        int32_t len = 1;
        while (i + len < n && len < MAXN && (in[i + len] >> 4) == (in[i] >> 4) &&
               !runof3(in, n, i + len))
            len++;
        if (len >= MINHALVES) {
            flush();
            out.push_back(static_cast<uint8_t>(0xC0 | len));
            out.push_back(in[i]);
            for (int32_t k = 1; k < len; k += 2) {
                const uint8_t high = in[i + k] & 0x0F;
                const uint8_t low = k + 1 < len ? in[i + k + 1] & 0x0F : 0;
                out.push_back(static_cast<uint8_t>((high << 4) | low));
            }
            i += len;
            literalstart = i;
            continue;
        }
        i++;
        if (i - literalstart == MAXN) {
            flush();
            literalstart = i;
        }
    }
    flush();
    return 1;
}
