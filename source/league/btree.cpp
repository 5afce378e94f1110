// The byte-pair codec. The decoder is the library's (unpackbtree); this module adds the
// packer and the codec's own entry points.
#include "btree.h"

#include "mem.h"
#include "unpack.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int MAXPASSES = 256;
constexpr int CODESPERPASS = 32;
constexpr int MAXCANDIDATES = 48;
constexpr uint32_t SORTLAST = 32000; // the count that puts a value at the end of the order

enum : uint8_t { KIND_PLAIN = 0, KIND_FIRST = 1, KIND_RESERVED = 2, KIND_ESCAPE = 3 };

// A work block of the packer from the library heap, released when it goes out of scope.
struct Galloc {
    uint8_t *p;
    explicit Galloc(int64_t size)
        : p(static_cast<uint8_t *>(
              reservememadr("galloc", static_cast<int32_t>(size), defaultheapflags))) {}
    ~Galloc() {
        if (p) releasememadr(p);
    }
    Galloc(const Galloc &) = delete;
    Galloc &operator=(const Galloc &) = delete;
};

struct Candidate {
    uint8_t first, second;
    uint32_t count;
};

struct PackState {
    uint32_t count[256];  // occurrences in the input, as used for ordering
    uint32_t occurs[256]; // occurrences in the input
    bool member[256];     // may be one byte of a counted pair
    bool codeusable[256]; // may still become a code
    uint8_t kind[256];    // KIND_*, for the rewrite of the current pass
    uint8_t second[256];  // per first byte of a pair being replaced: its second byte
    uint8_t code[256];    // and its code
    uint8_t order[256];   // values by ascending count, ties by value
    uint8_t clue;
    Candidate candidates[MAXCANDIDATES];
    int ncandidates;
    uint8_t defs[3 * 255]; // (code, first, second) in the order they were made
    int ndefs;
};

// Counts the pairs of adjacent bytes that are both members. An escaped byte (E x) is one
// token that never joins a pair.
void countpairs(const PackState &st, const uint8_t *data, int64_t len, uint32_t *pairs) {
    std::memset(pairs, 0, 65536 * sizeof *pairs);
    int prev = -1;
    for (int64_t i = 0; i < len;) {
        const uint8_t t = data[i];
        if (t == st.clue) {
            prev = -1;
            i += 2;
            continue;
        }
        if (st.member[t]) {
            if (prev >= 0) pairs[(prev << 8) | t]++;
            prev = t;
        } else {
            prev = -1;
        }
        i++;
    }
}

// The candidate list: pairs above a threshold that rises as better pairs are found, kept in
// descending order of count (a new pair after the pairs of equal count).
void findcandidates(PackState &st, const uint32_t *pairs) {
    uint32_t threshold = 3;
    st.ncandidates = 0;
    for (int a = 0; a < 256; a++) {
        if (!st.member[a]) continue;
        for (int b = 0; b < 256; b++) {
            if (!st.member[b]) continue;
            const uint32_t c = pairs[(a << 8) | b];
            if (c <= threshold) continue;
            int pos = st.ncandidates;
            while (pos > 0 && st.candidates[pos - 1].count < c) pos--;
            if (st.ncandidates == MAXCANDIDATES) st.ncandidates--; // the last one is pushed out
            for (int k = st.ncandidates; k > pos; k--) st.candidates[k] = st.candidates[k - 1];
            st.candidates[pos] = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), c};
            st.ncandidates++;
            const uint32_t best = st.candidates[0].count;
            while (st.ncandidates > 0 && st.candidates[st.ncandidates - 1].count < best / 2)
                st.ncandidates--;
            threshold =
                st.ncandidates < MAXCANDIDATES ? best / 2 : st.candidates[st.ncandidates - 1].count;
        }
    }
}

// Gives codes to candidates of this pass; the number of codes made.
int choosecodes(PackState &st) {
    int added = 0;
    for (int i = 0; i < st.ncandidates && added < CODESPERPASS; i++) {
        const Candidate &cand = st.candidates[i];
        if (!st.member[cand.first] || !st.member[cand.second]) continue;
        int v = -1;
        for (int k = 0; k < 256 && v < 0; k++) {
            if (st.codeusable[st.order[k]]) v = st.order[k];
        }
        if (v < 0) break;
        if (st.count[v] + 3 >= cand.count) continue;
        uint8_t *def = st.defs + 3 * st.ndefs++;
        def[0] = static_cast<uint8_t>(v);
        def[1] = cand.first;
        def[2] = cand.second;
        st.codeusable[v] = st.codeusable[cand.first] = st.codeusable[cand.second] = false;
        st.member[v] = st.member[cand.first] = st.member[cand.second] = false;
        st.kind[cand.first] = KIND_FIRST;
        st.second[cand.first] = cand.second;
        st.code[cand.first] = static_cast<uint8_t>(v);
        if (st.occurs[v]) st.kind[v] = KIND_ESCAPE;
        added++;
    }
    return added;
}

// Rewrites the data with this pass's codes: marked pairs become their codes, plain
// occurrences of the new code values are escaped. The new length, or -1 past room.
int64_t rewrite(const PackState &st, const uint8_t *data, int64_t len, uint8_t *out, int64_t room) {
    int64_t j = 0;
    for (int64_t i = 0; i < len;) {
        if (j + 2 > room) return -1;
        const uint8_t t = data[i];
        if (t == st.clue) {
            out[j++] = t;
            out[j++] = data[i + 1];
            i += 2;
        } else if (st.kind[t] == KIND_FIRST && i + 1 < len && data[i + 1] == st.second[t]) {
            out[j++] = st.code[t];
            i += 2;
        } else if (st.kind[t] == KIND_ESCAPE) {
            out[j++] = st.clue;
            out[j++] = t;
            i++;
        } else {
            out[j++] = t;
            i++;
        }
    }
    return j;
}

} // namespace

int32_t BTREE_Pack(const void *input, int32_t size, void *output, int32_t outsize,
                   int32_t options) {
    const auto *in = static_cast<const uint8_t *>(input);
    if (size < 0 || size > BTREE_MAXINPUT || (size && !in) || !output || outsize < 0) return 0;
    const int64_t room = BTREE_PackBound(size);
    Galloc bufa(room), bufb(room), paircounts(65536 * sizeof(uint32_t));
    if (!bufa.p || !bufb.p || !paircounts.p) return 0;
    auto *pairs = reinterpret_cast<uint32_t *>(paircounts.p);

    PackState st{};
    for (int32_t i = 0; i < size; i++) st.occurs[in[i]]++;
    for (int v = 0; v < 256; v++) {
        st.count[v] = st.occurs[v];
        st.member[v] = st.occurs[v] >= 4;
        st.codeusable[v] = true;
    }
    st.count[0] = SORTLAST;
    if (options) {
        for (int v = 0; v < 32; v++) {
            st.count[v] = SORTLAST;
            st.member[v] = st.codeusable[v] = false;
        }
    }
    // 0 never escapes anything and is never escaped: E 0 ends the data.
    if (st.occurs[0]) st.codeusable[0] = false;
    for (int v = 0; v < 256; v++) st.order[v] = static_cast<uint8_t>(v);
    std::stable_sort(st.order, st.order + 256,
                     [&st](uint8_t a, uint8_t b) { return st.count[a] < st.count[b]; });
    st.clue = st.order[0] ? st.order[0] : st.order[1];
    st.member[st.clue] = st.codeusable[st.clue] = false;

    uint8_t *data = bufa.p, *spare = bufb.p;
    int64_t len = 0;
    for (int32_t i = 0; i < size; i++) {
        data[len++] = in[i];
        if (in[i] == st.clue) data[len++] = in[i];
    }

    for (int pass = 0; pass < MAXPASSES; pass++) {
        countpairs(st, data, len, pairs);
        findcandidates(st, pairs);
        if (!st.ncandidates) break;
        const int first = st.ndefs;
        if (!choosecodes(st)) break;
        len = rewrite(st, data, len, spare, room);
        if (len < 0) return 0;
        std::swap(data, spare);
        // From the next pass on the bytes of the new pairs and the new codes are members.
        for (int d = first; d < st.ndefs; d++) {
            for (int k = 0; k < 3; k++) {
                st.kind[st.defs[3 * d + k]] = KIND_PLAIN;
                st.member[st.defs[3 * d + k]] = true;
            }
        }
    }

    const int64_t total = 5 + 2 + 3 * st.ndefs + len + 2;
    if (total > outsize) return 0;
    auto *o = static_cast<uint8_t *>(output);
    *o++ = PACK_BTREE;
    *o++ = PACK_MARKER;
    *o++ = static_cast<uint8_t>(size >> 16);
    *o++ = static_cast<uint8_t>(size >> 8);
    *o++ = static_cast<uint8_t>(size);
    *o++ = st.clue;
    *o++ = static_cast<uint8_t>(st.ndefs);
    if (st.ndefs) std::memcpy(o, st.defs, 3 * static_cast<size_t>(st.ndefs));
    o += 3 * st.ndefs;
    if (len) std::memcpy(o, data, static_cast<size_t>(len));
    o += len;
    *o++ = st.clue;
    *o++ = 0;
    return static_cast<int32_t>(total);
}

int32_t BTREE_GetUnpackedSize(const void *packed, int32_t packedlen) {
    const auto *p = static_cast<const uint8_t *>(packed);
    if (!p || packedlen < 2 || (p[0] & ~PACK_EXTRA) != PACK_BTREE || p[1] != PACK_MARKER) return 0;
    return unpacksize(p, packedlen);
}

int32_t BTREE_Unpack(const void *packed, int32_t packedlen, void *output) {
    const auto *p = static_cast<const uint8_t *>(packed);
    if (!p || packedlen < 2 || (p[0] & ~PACK_EXTRA) != PACK_BTREE || p[1] != PACK_MARKER) return 0;
    return unpackbtree(p, packedlen, output);
}

uint32_t BTREE_ReadBigEndian(const void *bytes, int count) {
    const auto *p = static_cast<const uint8_t *>(bytes);
    if (!p || count < 1 || count > 4) return 0;
    uint32_t v = 0;
    for (int k = 0; k < count; k++) v = (v << 8) | p[k];
    return v;
}
