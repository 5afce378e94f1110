// Huffman with an escape symbol, optionally over byte differences.
//
// The stream holds what the decoder expects: the escape byte, the count of codes of each
// length 1, 2, ... up to the longest (at most 16, the code complete so that the list of
// lengths ends there), the symbols by (length, value), then the codes of the data, and the
// escape with the end bit. Bits are written most significant first and padded with zeros
// to a whole byte pair.
//
// The choices the decoder leaves, made here once:
// - the escape is the lowest byte value the data does not use, or, when it uses all 256,
//   the least frequent one (lowest value first); data bytes equal to it are written as
//   escape, number 4, bit 0 and the 8 bits of the byte;
// - a run of more than 16 equal bytes is written as the byte and the escape with the
//   number of further copies (plus 4);
// - when the escape is the only symbol (empty data), the lowest other value gets the
//   second 1-bit code, so that the code is complete;
// - lengths longer than 16 bits are avoided by halving the counts and building the code
//   again; ties in the code construction go to the lower value.
#include "pack.h"

#include "unpack.h"

#include <algorithm>
#include <queue>

namespace {

constexpr int MAXLEN = 16;
constexpr int32_t MINREPEAT = 17; // runs of at least this many bytes use the repeat

struct BitOut {
    std::vector<uint8_t> &out;
    uint64_t acc = 0;
    int bits = 0; // fewer than 16 pending between calls

    void put(uint32_t v, int n) { // n 0..32
        if (!n) return;
        acc = (acc << n) | (v & (n == 32 ? 0xFFFFFFFFu : (1u << n) - 1));
        bits += n;
        while (bits >= 16) {
            bits -= 16;
            out.push_back(static_cast<uint8_t>(acc >> (bits + 8)));
            out.push_back(static_cast<uint8_t>(acc >> bits));
        }
        acc &= (uint64_t{1} << bits) - 1;
    }
    // A number of at least 4: (digits - 3) zeros, then its digits.
    void putnum(uint32_t v) {
        int digits = 0;
        while (digits < 32 && (v >> digits)) digits++;
        put(0, digits - 3);
        put(v, digits);
    }
    void finish() {
        if (bits) put(0, 16 - bits);
    }
};

// Calls byte(x) for each byte written on its own and repeat(r) for r further copies of
// the last byte.
template <typename Byte, typename Repeat>
void tokens(const std::vector<uint8_t> &data, Byte byte, Repeat repeat) {
    const size_t n = data.size();
    for (size_t i = 0; i < n;) {
        size_t run = 1;
        while (i + run < n && data[i + run] == data[i]) run++;
        if (run >= static_cast<size_t>(MINREPEAT)) {
            byte(data[i]);
            repeat(static_cast<uint32_t>(run - 1));
        } else {
            for (size_t k = 0; k < run; k++) byte(data[i]);
        }
        i += run;
    }
}

// Code lengths of at most MAXLEN bits for the symbols of non-zero count (at least two).
void codelengths(const uint64_t *count, uint8_t *len) {
    uint64_t weight[256];
    std::copy(count, count + 256, weight);
    for (;;) {
        using Node = std::pair<uint64_t, int>; // weight, node (ties: the lower node first)
        std::priority_queue<Node, std::vector<Node>, std::greater<Node>> heap;
        int parent[511];
        int nodes = 256;
        for (int s = 0; s < 256; s++) {
            parent[s] = -1;
            if (weight[s]) heap.push({weight[s], s});
        }
        while (heap.size() > 1) {
            const Node a = heap.top();
            heap.pop();
            const Node b = heap.top();
            heap.pop();
            parent[a.second] = parent[b.second] = nodes;
            parent[nodes] = -1;
            heap.push({a.first + b.first, nodes++});
        }
        int longest = 0;
        for (int s = 0; s < 256; s++) {
            int depth = 0;
            if (weight[s]) {
                for (int k = s; parent[k] >= 0; k = parent[k]) depth++;
            }
            len[s] = static_cast<uint8_t>(depth);
            longest = std::max(longest, depth);
        }
        if (longest <= MAXLEN) return;
        for (uint64_t &w : weight) {
            if (w) w = (w + 1) / 2;
        }
    }
}

} // namespace

int packhuff(const uint8_t *in, int32_t n, int sums, std::vector<uint8_t> &out) {
    if (n < 0 || n > PACK_MAXSIZE || (n && !in) || sums < 0 || sums > 2) return 0;
    static constexpr uint8_t codes[3] = {PACK_HUFF, PACK_HUFFSUM1, PACK_HUFFSUM2};
    std::vector<uint8_t> data(in, in + n);
    // The decoder replaces each byte by the running sum; undo that here, once per sum.
    for (int k = 0; k < sums; k++) {
        uint8_t before = 0;
        for (uint8_t &b : data) {
            const uint8_t value = b;
            b = static_cast<uint8_t>(value - before);
            before = value;
        }
    }

    uint64_t count[256] = {};
    uint64_t repeats = 0;
    tokens(
        data, [&](uint8_t x) { count[x]++; }, [&](uint32_t) { repeats++; });
    int escape = 0;
    for (int v = 1; v < 256; v++) {
        if (count[v] < count[escape]) escape = v;
    }
    count[escape] += repeats + 1; // its own bytes, the repeats and the end
    int used = 0;
    for (uint64_t c : count) used += c != 0;
    if (used == 1) count[escape == 0 ? 1 : 0] = 1;

    uint8_t len[256];
    codelengths(count, len);
    int longest = 0, perlength[MAXLEN + 1] = {};
    for (int v = 0; v < 256; v++) {
        perlength[len[v]]++;
        longest = std::max<int>(longest, len[v]);
    }
    // Canonical codes, by length and then by value within a length.
    uint32_t code[256] = {};
    uint32_t next[MAXLEN + 2] = {};
    for (int l = 1; l <= longest; l++)
        next[l + 1] = 2 * (next[l] + static_cast<uint32_t>(perlength[l]));
    for (int l = 1; l <= longest; l++) {
        for (int v = 0; v < 256; v++) {
            if (len[v] == l) code[v] = next[l]++;
        }
    }

    putpackheader(out, codes[sums], n);
    out.reserve(out.size() + static_cast<size_t>(n) + 1024);
    BitOut bits{out};
    bits.put(static_cast<uint32_t>(escape), 8);
    for (int l = 1; l <= longest; l++) bits.putnum(static_cast<uint32_t>(perlength[l]) + 4);
    bool listed[256] = {};
    int prev = -1;
    for (int l = 1; l <= longest; l++) {
        for (int v = 0; v < 256; v++) {
            if (len[v] != l) continue;
            uint32_t k = 0; // v is the k-th value not listed yet after the previous one
            for (int u = prev; u != v;) {
                u = (u + 1) & 0xFF;
                if (!listed[u]) k++;
            }
            bits.putnum(k + 3);
            listed[v] = true;
            prev = v;
        }
    }
    const auto putcode = [&](int v) { bits.put(code[v], len[v]); };
    tokens(
        data,
        [&](uint8_t x) {
            putcode(x);
            if (x == escape) {
                bits.putnum(4);
                bits.put(0, 1);
                bits.put(x, 8);
            }
        },
        [&](uint32_t r) {
            putcode(escape);
            bits.putnum(r + 4);
        });
    putcode(escape);
    bits.putnum(4);
    bits.put(1, 1);
    bits.finish();
    return 1;
}
