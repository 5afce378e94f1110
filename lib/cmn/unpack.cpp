// Packed data: the header, the dispatcher and the decoders of the four packing methods.
//
// Every decoder checks each read against the packed length and each write against the
// size the header states, and fails (0) when the stream would cross either, when a copy
// reaches back before the start of the output, or when the stream ends anywhere but at the
// stated size. Inside this file the decoders answer -1 for a damaged stream so that the
// dispatcher can tell it from an empty one.
#include "unpack.h"

#include "fatal.h"

#include <cstring>

namespace {

int32_t be24(const uint8_t *p) { return (p[0] << 16) | (p[1] << 8) | p[2]; }

bool knowncode(uint8_t code) {
    switch (code & ~PACK_EXTRA) {
        case PACK_REF:
        case PACK_HUFF:
        case PACK_HUFFSUM1:
        case PACK_HUFFSUM2:
        case PACK_BTREE:
        case PACK_RLE: return true;
        default: return false;
    }
}

// The header of a block of the given method: its length and stated size, 0 when the bytes
// are not such a header.
int methodheader(const uint8_t *p, int32_t len, uint8_t method, int32_t *size) {
    const int hdr = packheader(p, len, size);
    return hdr && (p[0] & ~PACK_EXTRA) == method ? hdr : 0;
}

// ---- window copy -------------------------------------------------------------------

int32_t decoderef(const uint8_t *p, int32_t len, uint8_t *out) {
    int32_t size;
    const int hdr = methodheader(p, len, PACK_REF, &size);
    if (!hdr) return -1;
    const uint8_t *in = p + hdr;
    const uint8_t *const end = p + len;
    uint8_t *o = out;
    uint8_t *const oend = out + size;
    for (;;) {
        if (in >= end) return -1;
        const uint32_t b0 = in[0];
        size_t literals, count = 0, distance = 0;
        if (b0 < 0x80) {
            if (end - in < 2) return -1;
            literals = b0 & 3;
            count = ((b0 >> 2) & 7) + 3;
            distance = ((b0 >> 5) << 8) + in[1] + 1;
            in += 2;
        } else if (b0 < 0xC0) {
            if (end - in < 3) return -1;
            literals = in[1] >> 6;
            count = (b0 & 0x3F) + 4;
            distance = ((in[1] & 0x3Fu) << 8) + in[2] + 1;
            in += 3;
        } else if (b0 < 0xE0) {
            if (end - in < 4) return -1;
            literals = b0 & 3;
            count = (((b0 >> 2) & 3) << 8) + in[3] + 5;
            distance = ((b0 >> 4) & 1) * 0x10000 + (in[1] << 8) + in[2] + 1;
            in += 4;
        } else {
            literals = b0 < 0xFC ? ((b0 & 0x1F) + 1) * 4 : b0 & 3;
            in += 1;
        }
        if (literals > static_cast<size_t>(end - in) || literals > static_cast<size_t>(oend - o))
            return -1;
        if (literals <= 16 && end - in >= 16 && oend - o >= 16) {
            // A fixed-size copy; the bytes past the literals are written again later.
            std::memcpy(o, in, 16);
        } else if (literals) {
            std::memcpy(o, in, literals);
        }
        o += literals;
        in += literals;
        if (b0 >= 0xFC) return o == oend ? size : -1;
        if (!count) continue;
        if (distance > static_cast<size_t>(o - out) || count > static_cast<size_t>(oend - o))
            return -1;
        const uint8_t *src = o - distance;
        if (count <= 32 && distance >= 16 && oend - o >= 32) {
            // Two fixed 16-byte pieces, neither overlapping its own source; the second may
            // read what the first wrote, as a forward copy must.
            std::memcpy(o, src, 16);
            std::memcpy(o + 16, src + 16, 16);
        } else if (distance >= count) {
            std::memcpy(o, src, count);
        } else if (distance == 1) {
            std::memset(o, *src, count);
        } else {
            // The copy overlaps what it writes: repeat the pattern in pieces of one distance,
            // each of which is already in place when it is read.
            for (size_t done = 0; done < count;) {
                const size_t piece = count - done < distance ? count - done : distance;
                std::memcpy(o + done, src + done, piece);
                done += piece;
            }
        }
        o += count;
    }
}

// ---- run length ----------------------------------------------------------------------

int32_t decoderle(const uint8_t *p, int32_t len, uint8_t *out) {
    int32_t size;
    const int hdr = methodheader(p, len, PACK_RLE, &size);
    if (!hdr) return -1;
    const uint8_t *in = p + hdr;
    const uint8_t *const end = p + len;
    uint8_t *o = out;
    uint8_t *const oend = out + size;
    uint8_t fill = 0;
    while (o < oend) {
        if (in >= end) return -1;
        const uint8_t d = *in++;
        const size_t n = d & 0x3F;
        switch (d >> 6) {
            case 0:
                if (n > static_cast<size_t>(end - in) || n > static_cast<size_t>(oend - o))
                    return -1;
                if (n) std::memcpy(o, in, n);
                in += n;
                o += n;
                break;
            case 1:
                if (in >= end) return -1;
                fill = *in++;
                [[fallthrough]];
            case 2:
                if (n > static_cast<size_t>(oend - o)) return -1;
                if (n) std::memset(o, fill, n);
                o += n;
                break;
            default: {
                // A byte, then n - 1 bytes sharing its high half, their low halves packed two
                // to a stream byte. A count of 0 cannot be written by this form.
                if (n == 0 || in >= end || n > static_cast<size_t>(oend - o)) return -1;
                const uint8_t e = *in++;
                *o++ = e;
                const size_t halves = n - 1;
                if ((halves + 1) / 2 > static_cast<size_t>(end - in)) return -1;
                for (size_t k = 0; k < halves; k++) {
                    const uint8_t v = in[k / 2];
                    *o++ = static_cast<uint8_t>((e & 0xF0) | ((k & 1) ? v & 0x0F : v >> 4));
                }
                in += (halves + 1) / 2;
                break;
            }
        }
    }
    return size;
}

// ---- Huffman -------------------------------------------------------------------------

// Bits most significant first, refilled from big-endian byte pairs. Past the last whole
// pair the reader sees zero bits, so a look-ahead near the end is harmless, but taking a
// bit that is not in the stream marks it bad.
struct BitIn {
    const uint8_t *p;
    const uint8_t *end;
    uint64_t buf = 0;
    int bits = 0;
    int64_t remaining; // bits of whole pairs not yet taken
    bool bad = false;

    BitIn(const uint8_t *from, const uint8_t *to)
        : p(from), end(to), remaining(static_cast<int64_t>((to - from) / 2) * 16) {}

    uint32_t peek(int n) { // 1..16
        while (bits <= 48) {
            uint64_t w = 0;
            if (end - p >= 2) {
                w = static_cast<uint64_t>((p[0] << 8) | p[1]);
                p += 2;
            }
            buf |= w << (48 - bits);
            bits += 16;
        }
        return static_cast<uint32_t>(buf >> (64 - n));
    }
    void skip(int n) {
        if (n > remaining) bad = true;
        remaining = n > remaining ? 0 : remaining - n;
        buf <<= n;
        bits -= n;
    }
    uint32_t get(int n) {
        const uint32_t v = peek(n);
        skip(n);
        return v;
    }
    // A number of at least 4: its binary digits after (digits - 3) zero bits; -1 when the
    // stream is short or the number would not fit in 31 bits.
    int64_t getnum() {
        int zeros = 0;
        while (get(1) == 0) {
            if (bad || ++zeros > 28) return -1;
        }
        int64_t v = 1;
        for (int more = zeros + 2; more > 0;) {
            const int n = more < 16 ? more : 16;
            v = (v << n) | get(n);
            more -= n;
        }
        return bad ? -1 : v;
    }
};

struct HuffCode {
    int maxlen = 0;
    int total = 0;
    int32_t first[17] = {};
    int32_t count[17] = {};
    int32_t offset[17] = {}; // symbols of the shorter lengths
    uint32_t limit[17] = {}; // (first + count) << (16 - length); the longest is unbounded
    uint8_t symbol[256] = {};
    uint16_t fast[256] = {}; // next 8 bits -> length << 8 | symbol; 0 for longer codes
};

// Reads the code lengths and the symbol list; false for a code that is over-full, longer
// than 16 bits, lists more than 256 symbols or is cut short.
bool readcode(BitIn &bits, HuffCode &c) {
    for (int l = 1;; l++) {
        if (l > 16) return false;
        const int64_t num = bits.getnum();
        if (num < 4) return false;
        const int64_t n = num - 4;
        c.first[l] = 2 * (c.first[l - 1] + c.count[l - 1]);
        if (c.first[l] + n > (int64_t{1} << l) || c.total + n > 256) return false;
        c.count[l] = static_cast<int32_t>(n);
        c.offset[l] = c.total;
        c.total += static_cast<int>(n);
        c.limit[l] = static_cast<uint32_t>((c.first[l] + n) << (16 - l)) & 0xFFFF;
        if (n && c.limit[l] == 0) {
            c.maxlen = l;
            c.limit[l] = 0x10000;
            break;
        }
    }
    bool listed[256] = {};
    int prev = -1; // the list starts before 0
    for (int i = 0; i < c.total; i++) {
        const int64_t num = bits.getnum();
        if (num < 4) return false;
        // The k-th value not listed yet, counting forwards from the previous one; counting
        // goes round the 256 values as often as k asks.
        const int unlisted = 256 - i;
        int k = static_cast<int>((num - 4) % unlisted) + 1;
        int v = prev;
        while (k) {
            v = (v + 1) & 0xFF;
            if (!listed[v]) k--;
        }
        listed[v] = true;
        c.symbol[i] = static_cast<uint8_t>(v);
        prev = v;
    }
    for (int l = 1; l <= c.maxlen && l <= 8; l++) {
        for (int j = 0; j < c.count[l]; j++) {
            const int code = c.first[l] + j;
            const uint16_t entry = static_cast<uint16_t>((l << 8) | c.symbol[c.offset[l] + j]);
            for (int k = 0; k < (1 << (8 - l)); k++) c.fast[(code << (8 - l)) + k] = entry;
        }
    }
    return true;
}

// The next symbol; -1 when the stream is short.
int decodesymbol(BitIn &bits, const HuffCode &c) {
    const uint16_t entry = c.fast[bits.peek(8)];
    if (entry) {
        bits.skip(entry >> 8);
        return bits.bad ? -1 : entry & 0xFF;
    }
    const uint32_t next = bits.peek(16);
    for (int l = 9; l <= c.maxlen; l++) {
        if (next < c.limit[l]) {
            const int index = c.offset[l] + static_cast<int>(next >> (16 - l)) - c.first[l];
            bits.skip(l);
            return bits.bad || index < 0 || index >= c.total ? -1 : c.symbol[index];
        }
    }
    return -1;
}

int32_t decodehuff(const uint8_t *p, int32_t len, uint8_t *out) {
    int32_t size;
    const int hdr = packheader(p, len, &size);
    if (!hdr) return -1;
    const uint8_t method = p[0] & ~PACK_EXTRA;
    if (method != PACK_HUFF && method != PACK_HUFFSUM1 && method != PACK_HUFFSUM2) return -1;
    BitIn bits(p + hdr, p + len);
    const int escape = static_cast<int>(bits.get(8));
    HuffCode code;
    if (bits.bad || !readcode(bits, code)) return -1;

    uint8_t *o = out;
    uint8_t *const oend = out + size;
    int last = -1;
    for (;;) {
        const int s = decodesymbol(bits, code);
        if (s < 0) return -1;
        if (s != escape) {
            if (o == oend) return -1;
            *o++ = static_cast<uint8_t>(s);
            last = s;
            continue;
        }
        const int64_t num = bits.getnum();
        if (num < 4) return -1;
        if (const int64_t repeat = num - 4) {
            if (last < 0 || repeat > oend - o) return -1;
            std::memset(o, last, static_cast<size_t>(repeat));
            o += repeat;
        } else if (bits.get(1)) {
            if (bits.bad) return -1;
            break;
        } else {
            const uint32_t v = bits.get(8);
            if (bits.bad || o == oend) return -1;
            *o++ = static_cast<uint8_t>(v);
            last = static_cast<int>(v);
        }
    }
    if (o != oend) return -1;
    // The filters apply only with the exact first bytes 32 FB and 34 FB.
    const int sums = p[1] != PACK_MARKER     ? 0
                     : p[0] == PACK_HUFFSUM1 ? 1
                     : p[0] == PACK_HUFFSUM2 ? 2
                                             : 0;
    for (int k = 0; k < sums; k++) {
        uint8_t sum = 0;
        for (uint8_t *q = out; q < oend; q++) *q = sum = static_cast<uint8_t>(sum + *q);
    }
    return size;
}

// ---- byte pairs ----------------------------------------------------------------------

int32_t decodebtree(const uint8_t *p, int32_t len, uint8_t *out) {
    int32_t size;
    const int hdr = methodheader(p, len, PACK_BTREE, &size);
    if (!hdr) return -1;
    const uint8_t *in = p + hdr;
    const uint8_t *const end = p + len;
    if (end - in < 2) return -1;
    const uint8_t clue = in[0];
    const int pairs = in[1];
    in += 2;
    if (end - in < 3 * pairs) return -1;

    // order[x]: 1 + the place of x's definition, 0 for a byte that stands for itself.
    int order[256] = {};
    uint8_t left[256], right[256];
    for (int i = 0; i < pairs; i++, in += 3) {
        const uint8_t c = in[0];
        if (c == clue || order[c]) return -1;
        order[c] = i + 1;
        left[c] = in[1];
        right[c] = in[2];
    }
    // A definition may use only codes defined before it, so every expansion ends and its
    // nesting is at most the number of codes deep.
    for (int c = 0; c < 256; c++) {
        if (!order[c]) continue;
        if ((order[left[c]] && order[left[c]] >= order[c]) ||
            (order[right[c]] && order[right[c]] >= order[c]))
            return -1;
    }

    uint8_t *o = out;
    uint8_t *const oend = out + size;
    uint8_t pending[256];
    for (;;) {
        if (in >= end) return -1;
        uint8_t x = *in++;
        if (x == clue) {
            if (in >= end) return -1;
            x = *in++;
            if (x == 0) break;
            if (o == oend) return -1;
            *o++ = x;
            continue;
        }
        int depth = 0;
        for (;;) {
            while (order[x]) {
                pending[depth++] = right[x];
                x = left[x];
            }
            if (o == oend) return -1;
            *o++ = x;
            if (!depth) break;
            x = pending[--depth];
        }
    }
    return o == oend ? size : -1;
}

int32_t decoded(int32_t result) { return result < 0 ? 0 : result; }

} // namespace

int packheader(const void *packed, int32_t len, int32_t *size) {
    const auto *p = static_cast<const uint8_t *>(packed);
    if (!p || len < 2 || (p[1] != PACK_MARKER && p[1] != PACK_MARKERALT) || !knowncode(p[0]))
        return 0;
    const int hdr = (p[0] & PACK_EXTRA) ? 8 : 5;
    if (len < hdr) return 0;
    if (size) *size = be24(p + hdr - 3);
    return hdr;
}

int32_t unpacksize(const void *header, int32_t len) {
    int32_t size = 0;
    return packheader(header, len, &size) ? size : 0;
}

int32_t unpackref(const void *packed, int32_t packedlen, void *out) {
    return decoded(
        decoderef(static_cast<const uint8_t *>(packed), packedlen, static_cast<uint8_t *>(out)));
}

int32_t unpackhuff(const void *packed, int32_t packedlen, void *out) {
    return decoded(
        decodehuff(static_cast<const uint8_t *>(packed), packedlen, static_cast<uint8_t *>(out)));
}

int32_t unpackbtree(const void *packed, int32_t packedlen, void *out) {
    return decoded(
        decodebtree(static_cast<const uint8_t *>(packed), packedlen, static_cast<uint8_t *>(out)));
}

int32_t unpackrle(const void *packed, int32_t packedlen, void *out) {
    return decoded(
        decoderle(static_cast<const uint8_t *>(packed), packedlen, static_cast<uint8_t *>(out)));
}

int32_t unpack(const void *packed, int32_t packedlen, void *out, int strict) {
    const auto *p = static_cast<const uint8_t *>(packed);
    auto *o = static_cast<uint8_t *>(out);
    if (!p || packedlen < 2 || (p[1] != PACK_MARKER && p[1] != PACK_MARKERALT)) return 0;
    int32_t result;
    switch (p[0] & ~PACK_EXTRA) {
        case PACK_REF: result = decoderef(p, packedlen, o); break;
        case PACK_HUFF:
        case PACK_HUFFSUM1:
        case PACK_HUFFSUM2: result = decodehuff(p, packedlen, o); break;
        case PACK_BTREE: result = decodebtree(p, packedlen, o); break;
        case PACK_RLE: result = decoderle(p, packedlen, o); break;
        default:
            if (strict) REPORTERROR("unpack - INVALID PACK CODE (%x)\n", (p[0] << 8) | p[1]);
            return 0;
    }
    if (result < 0) {
        if (strict) REPORTERROR("unpack - DAMAGED PACKED DATA (%x)\n", (p[0] << 8) | p[1]);
        return 0;
    }
    return result;
}

int32_t unpackstrict(const void *packed, int32_t packedlen, void *out) {
    return unpack(packed, packedlen, out, 1);
}

int32_t unpackquiet(const void *packed, int32_t packedlen, void *out) {
    return unpack(packed, packedlen, out, 0);
}
