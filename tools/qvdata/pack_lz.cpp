// Window copy: literals and copies from up to 128 KB back, matches found through chains
// of earlier positions with the same 3-byte hash (greedy, the longest match on the chain,
// the nearest among equals).
#include "pack.h"

#include "unpack.h"

#include <algorithm>

namespace {

constexpr int32_t WINDOW = 0x20000;  // the farthest distance a command can state
constexpr int32_t RING = 2 * WINDOW; // chain links kept, a power of two above the window
constexpr int HASHBITS = 16;
constexpr int MAXCHAIN = 64;       // earlier positions tried per match
constexpr int32_t MAXCOUNT = 1028; // the longest copy of one command
constexpr int32_t MAXRUN = 112;    // the most literals of one literal command

// The shortest copy each command form takes, and how far back it reaches.
bool encodable(int32_t count, int32_t distance) {
    return (count >= 3 && distance <= 1024) || (count >= 4 && distance <= 16384) ||
           (count >= 5 && distance <= WINDOW);
}

uint32_t hash3(const uint8_t *p) {
    const uint32_t v = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    return (v * 2654435761u) >> (32 - HASHBITS);
}

struct RefWriter {
    std::vector<uint8_t> &out;
    const uint8_t *in;

    // Literal commands of 4..112 bytes until fewer than 4 are left; those the next command
    // carries. Returns the number left.
    int32_t literalruns(int32_t from, int32_t count) {
        while (count >= 4) {
            const int32_t run = std::min(MAXRUN, count & ~3);
            out.push_back(static_cast<uint8_t>(0xE0 + run / 4 - 1));
            out.insert(out.end(), in + from, in + from + run);
            from += run;
            count -= run;
        }
        return count;
    }

    // A copy command, after the literals that come before it.
    void copy(int32_t literalstart, int32_t literals, int32_t count, int32_t distance) {
        const int32_t carried = literalruns(literalstart, literals);
        const uint8_t *carry = in + literalstart + literals - carried;
        const auto lit = static_cast<uint32_t>(carried);
        const auto d = static_cast<uint32_t>(distance - 1);
        if (count <= 10 && distance <= 1024) {
            out.push_back(static_cast<uint8_t>(((d >> 8) << 5) | ((count - 3) << 2) | lit));
            out.push_back(static_cast<uint8_t>(d));
        } else if (count <= 67 && distance <= 16384) {
            out.push_back(static_cast<uint8_t>(0x80 | (count - 4)));
            out.push_back(static_cast<uint8_t>((lit << 6) | (d >> 8)));
            out.push_back(static_cast<uint8_t>(d));
        } else {
            const auto c = static_cast<uint32_t>(count - 5);
            out.push_back(static_cast<uint8_t>(0xC0 | ((d >> 16) << 4) | ((c >> 8) << 2) | lit));
            out.push_back(static_cast<uint8_t>(d >> 8));
            out.push_back(static_cast<uint8_t>(d));
            out.push_back(static_cast<uint8_t>(c));
        }
        out.insert(out.end(), carry, carry + carried);
    }

    // The end command with the last literals.
    void end(int32_t literalstart, int32_t literals) {
        const int32_t carried = literalruns(literalstart, literals);
        out.push_back(static_cast<uint8_t>(0xFC | carried));
        out.insert(out.end(), in + literalstart + literals - carried, in + literalstart + literals);
    }
};

} // namespace

int packref(const uint8_t *in, int32_t n, std::vector<uint8_t> &out) {
    if (n < 0 || n > PACK_MAXSIZE || (n && !in)) return 0;
    putpackheader(out, PACK_REF, n);
    out.reserve(out.size() + static_cast<size_t>(n) + static_cast<size_t>(n) / 28 + 8);
    std::vector<int32_t> head(size_t{1} << HASHBITS, -1);
    std::vector<int32_t> prev(RING, -1);
    auto insert = [&](int32_t pos) {
        if (pos + 3 > n) return;
        const uint32_t h = hash3(in + pos);
        prev[pos & (RING - 1)] = head[h];
        head[h] = pos;
    };

    RefWriter w{out, in};
    int32_t literalstart = 0;
    int32_t pos = 0;
    while (pos < n) {
        int32_t best = 0, bestdistance = 0;
        if (pos + 3 <= n) {
            const int32_t limit = std::min(MAXCOUNT, n - pos);
            int32_t cand = head[hash3(in + pos)];
            for (int tries = MAXCHAIN; cand >= 0 && tries > 0; tries--) {
                const int32_t distance = pos - cand;
                if (distance > WINDOW) break;
                if (best < limit && in[cand + best] == in[pos + best]) {
                    int32_t len = 0;
                    while (len < limit && in[cand + len] == in[pos + len]) len++;
                    if (len > best && encodable(len, distance)) {
                        best = len;
                        bestdistance = distance;
                        if (len == limit) break;
                    }
                }
                const int32_t next = prev[cand & (RING - 1)];
                if (next >= cand) break; // a link overwritten by a newer position
                cand = next;
            }
        }
        if (best >= 3) {
            w.copy(literalstart, pos - literalstart, best, bestdistance);
            for (int32_t k = 0; k < best; k++) insert(pos + k);
            pos += best;
            literalstart = pos;
        } else {
            insert(pos);
            pos++;
        }
    }
    w.end(literalstart, pos - literalstart);
    return 1;
}
