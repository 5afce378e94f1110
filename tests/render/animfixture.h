// Small motion banks assembled by hand for the animation tests: a chain skeleton, plain
// sequences by default, and keyframes packed in word runs (so that the tests do not lean
// on the data builder's packer).
#pragma once

#include "anim.h"
#include "mem.h"
#include "testutil.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace animtest {

// One keyframe: root x, y, z, then three angles per joint, then the duration word.
struct Key {
    std::vector<int16_t> values;
    static Key make(int joints, int exponent, bool tag = false) {
        Key k;
        k.values.assign(static_cast<size_t>(3 * joints + 4), 0);
        k.values.back() = static_cast<int16_t>(exponent | (tag ? 0x100 : 0));
        return k;
    }
    Key &root(int x, int y, int z) {
        values[0] = static_cast<int16_t>(x);
        values[1] = static_cast<int16_t>(y);
        values[2] = static_cast<int16_t>(z);
        return *this;
    }
    Key &angle(int joint, int axis, int value) {
        values[static_cast<size_t>(3 + 3 * joint + axis)] = static_cast<int16_t>(value);
        return *this;
    }
};

// Word runs of at most 64 values, high byte first.
inline std::vector<uint8_t> packwords(const std::vector<int16_t> &v) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < v.size();) {
        const size_t n = std::min<size_t>(64, v.size() - i);
        out.push_back(static_cast<uint8_t>(n - 1));
        for (size_t k = 0; k < n; k++) {
            out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v[i + k]) >> 8));
            out.push_back(static_cast<uint8_t>(v[i + k] & 0xFF));
        }
        i += n;
    }
    return out;
}

struct Seq {
    uint16_t joints = 20, rate = 600, flags = 0;
    int16_t travelx = 0, travelz = 0;
    std::vector<Key> keys;
    int sharetable = -1; // point the header at another sequence's pointer table
};

inline void put16(std::vector<uint8_t> &b, size_t at, int v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
inline void put32(std::vector<uint8_t> &b, size_t at, int32_t v) {
    for (int i = 0; i < 4; i++)
        b[at + static_cast<size_t>(i)] =
            static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

// The main bank: skeleton 0 one joint, 1 a chain of 20 joints 16 quarter units apart along
// each parent's x, 2 the same chain of 19; every body model an empty model of skeleton 0.
struct MainBank {
    std::array<Seq, ANIM_MAINSEQUENCES> seqs;
    MainBank() {
        for (Seq &s : seqs) s.keys = {Key::make(20, 0)};
    }
    Seq &seq(int id) { return seqs[static_cast<size_t>(id)]; }

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> b(ANIM_BODYAREA6, 0);
        const int joints[3] = {1, 20, 19};
        int32_t prel = 0, orel = 0;
        for (int e = 0; e < 3; e++) {
            put32(b, static_cast<size_t>(ANIM_SKELTABLE + 12 * e), joints[e]);
            put32(b, static_cast<size_t>(ANIM_SKELTABLE + 12 * e + 4), prel);
            put32(b, static_cast<size_t>(ANIM_SKELTABLE + 12 * e + 8), orel);
            for (int j = 0; j < joints[e]; j++) {
                put16(b, static_cast<size_t>(ANIM_AREAP + prel + 2 * j), j - 1);
                put16(b, static_cast<size_t>(ANIM_AREAO + orel + 6 * j), j ? 16 : 0);
            }
            prel += 2 * joints[e];
            orel += 6 * joints[e];
        }
        int32_t krel = 0, drel = 0;
        std::array<int32_t, ANIM_MAINSEQUENCES> table{};
        for (int id = 0; id < ANIM_MAINSEQUENCES; id++) {
            const Seq &s = seqs[static_cast<size_t>(id)];
            if (s.sharetable >= 0) continue;
            table[static_cast<size_t>(id)] = krel;
            for (const Key &k : s.keys) {
                const std::vector<uint8_t> p = packwords(k.values);
                put32(b, static_cast<size_t>(ANIM_AREAK + krel), drel);
                std::memcpy(b.data() + ANIM_AREAD + drel, p.data(), p.size());
                krel += 4;
                drel += static_cast<int32_t>(p.size());
            }
        }
        for (int id = 0; id < ANIM_MAINSEQUENCES; id++) {
            const Seq &s = seqs[static_cast<size_t>(id)];
            const size_t at = static_cast<size_t>(ANIM_HEADERS + 16 * id);
            put16(b, at, s.joints);
            put16(b, at + 2, s.rate);
            put16(b, at + 4, s.flags);
            put16(b, at + 6, static_cast<int>(s.keys.size()));
            put16(b, at + 8, s.travelx);
            put16(b, at + 10, s.travelz);
            put32(b, at + 12, table[static_cast<size_t>(s.sharetable >= 0 ? s.sharetable : id)]);
        }
        // Every body model: skeleton 0, no vertices; its one joint count is 0.
        for (int m = 0; m < ANIM_BODYMODELS; m++)
            put32(b, static_cast<size_t>(ANIM_BODYRECORDS + 40 * m), 0);
        return b;
    }
};

// A pitcher bank of the given sequences (player skeleton).
inline std::vector<uint8_t> pitcherbank(const std::vector<Seq> &seqs) {
    std::vector<uint8_t> b(16 + 16 * seqs.size(), 0);
    const int32_t tables = static_cast<int32_t>(b.size());
    size_t count = 0;
    for (const Seq &s : seqs) count += s.keys.size();
    const int32_t frames = tables + static_cast<int32_t>(4 * count);
    b.resize(static_cast<size_t>(frames), 0);
    put32(b, 0, static_cast<int32_t>(seqs.size()));
    put32(b, 4, 16);
    put32(b, 8, tables);
    put32(b, 12, frames);
    int32_t trel = 0, drel = 0;
    for (size_t i = 0; i < seqs.size(); i++) {
        const Seq &s = seqs[i];
        const size_t at = 16 + 16 * i;
        put16(b, at, s.joints);
        put16(b, at + 2, s.rate);
        put16(b, at + 4, s.flags);
        put16(b, at + 6, static_cast<int>(s.keys.size()));
        put32(b, at + 12, trel);
        for (const Key &k : s.keys) {
            const std::vector<uint8_t> p = packwords(k.values);
            put32(b, static_cast<size_t>(tables + trel), drel);
            b.insert(b.end(), p.begin(), p.end());
            trel += 4;
            drel += static_cast<int32_t>(p.size());
        }
    }
    return b;
}

inline std::string bytestring(const std::vector<uint8_t> &b) {
    return std::string(b.begin(), b.end());
}

// Writes a bank, loads it, and resets the parts; the stand-in actors' parts are the ones the
// tests drive.
// The main heap exists before anything allocates, as at start-up.
inline void heap() {
    if (!ramheapexists()) initram();
}

inline bool loadmain(const qvtest::TempDir &dir, const MainBank &bank,
                     const char *name = "bb99mot.mot") {
    heap();
    qvtest::writefile(dir / name, bytestring(bank.bytes()));
    if (!ANIM_LoadMotionBankFile((dir / name).c_str())) return false;
    ANIM_InitActors();
    return true;
}

inline ANIM_Part *player(int i = 0) { return &ANIM_standInActors[i].part; }
inline int32_t *where(int i = 0) { return ANIM_standInActors[i].position; }

} // namespace animtest
