// The sound bank writer (see packbank.h).
#include "packbank.h"

#include <cstring>

namespace {

// Lays a bank specification out as one byte image: a header with a table of patch offsets, then
// the patches with their tables, then the sample data. The patches are written before the samples
// have positions, so each reference to a sample is noted and filled in at the end. Positions are
// held as indexes, not pointers, because the vector moves as it grows. An invalid specification
// sets the error text and gives an empty vector.
void put32(std::vector<uint8_t> &b, size_t at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(u >> (8 * i));
}
// Like put32 this overwrites bytes that must already exist. Only the low 16 bits are kept, so -2
// is stored as FE FF.
void put16(std::vector<uint8_t> &b, size_t at, int32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// The source must not lie inside b, since the insert may move b's storage.
void append(std::vector<uint8_t> &b, const void *p, size_t n) {
    const auto *c = static_cast<const uint8_t *>(p);
    b.insert(b.end(), c, c + n);
}
void align4(std::vector<uint8_t> &b) {
    while (b.size() % 4) b.push_back(0);
}

// A tag with a 4-byte big-endian value; answers where its data starts.
size_t tag(std::vector<uint8_t> &s, int t, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    s.push_back(static_cast<uint8_t>(t));
    s.push_back(4);
    // Taken after the tag and length bytes, so setbe can later overwrite the value in place.
    const size_t at = s.size();
    for (int i = 3; i >= 0; i--) s.push_back(static_cast<uint8_t>(u >> (8 * i)));
    return at;
}
void setbe(std::vector<uint8_t> &s, size_t at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++) s[at + i] = static_cast<uint8_t>(u >> (8 * (3 - i)));
}

// Appends the envelope and curves of a table set; answers their offsets in b (0: none).
struct PLACED {
    // 0 can stand for "none" because both kinds of buffer begin with header bytes, so no table
    // starts there.
    size_t envelope = 0, volcurve = 0, pancurve = 0, bendcurve = 0, volmod = 0, pitchmod = 0;
};
PLACED place(std::vector<uint8_t> &b, const BANKTABLES &t) {
    PLACED p;
    // Only the start is aligned, for the envelope's 4-byte words; the curves are single bytes and
    // follow one another without padding.
    align4(b);
    if (!t.envelope.empty()) {
        p.envelope = b.size();
        for (int32_t w : t.envelope) {
            const size_t at = b.size();
            b.resize(at + 4);
            put32(b, at, w);
        }
    }
    auto bytes = [&b](const std::vector<int8_t> &v) -> size_t {
        if (v.empty()) return 0;
        const size_t at = b.size();
        append(b, v.data(), v.size());
        return at;
    };
    p.volcurve = bytes(t.volcurve);
    p.pancurve = bytes(t.pancurve);
    p.bendcurve = bytes(t.bendcurve);
    p.volmod = bytes(t.volmod);
    p.pitchmod = bytes(t.pitchmod);
    return p;
}

} // namespace

int32_t BANK_PCMBytes(const BANKSAMPLE &s) {
    // Uncompressed size follows from the format: length 1000 with 2 channels of 16 bits is 4000
    // bytes. Compressed data has no such rule, so its stored size is used.
    return s.compression == 0 ? s.length * s.channels * (s.bits / 8)
                              : static_cast<int32_t>(s.data.size());
}

std::vector<uint8_t> BANK_Write(const BANKSPEC &spec, std::string &error) {
    // Version 0 has a fixed table of 128 entries, however few patches are given; the other
    // versions have one entry per patch.
    const int32_t n = spec.version == 0 ? 128 : static_cast<int32_t>(spec.patches.size());
    if (spec.version < 0 || spec.version > 2) {
        error = "bank version must be 0, 1 or 2";
        return {};
    }
    // The count is stored in a 16-bit word, hence the upper limit. A version 0 bank may have no
    // patches at all.
    if (static_cast<int32_t>(spec.patches.size()) > n || n > 65535 ||
        (spec.version != 0 && n < 1)) {
        error = "patch count out of range";
        return {};
    }
    const size_t first = spec.version == 2 ? 12 : 8;
    std::vector<uint8_t> b(first + 4 * static_cast<size_t>(n), 0);
    std::memcpy(b.data(), "BNKl", 4);
    b[4] = static_cast<uint8_t>(spec.version);
    if (spec.version >= 1) put16(b, 6, n);
    // Must run before anything is appended, while the size is still header plus table: with 3
    // patches, 12 + 12 = 24.
    if (spec.version == 2) put32(b, 8, static_cast<int32_t>(b.size()));

    // Patches first, noting where their sample references go; samples at the end.
    struct FIX {
        size_t at; // where the offset goes
        int32_t sample;
        bool be; // big-endian (tag data), else little-endian
    };
    std::vector<FIX> fixes;
    for (size_t i = 0; i < spec.patches.size(); i++) {
        // A skipped patch keeps the 0 its table entry was created with. The empty list may be
        // shorter than the patches; those past its end are written.
        if (i < spec.empty.size() && spec.empty[i]) continue;
        const BANKPATCH &p = spec.patches[i];
        align4(b);
        const size_t start = b.size();
        // The offset counts from the table entry itself, not from the start of the bank. In
        // version 0 the table ends at 520, so entry 0, at 8, holds 512.
        put32(b, first + 4 * i, static_cast<int32_t>(start - (first + 4 * i)));
        if (!p.tagged) {
            b.resize(start + 16, 0);
            std::memcpy(&b[start], "PATl", 4);
            b[start + 4] = 1;
            b[start + 6] = static_cast<uint8_t>(p.playtype);
            b[start + 7] = static_cast<uint8_t>(p.timbres.size());
            put16(b, start + 8, p.tune);
            b[start + 10] = static_cast<uint8_t>(p.pan);
            b[start + 11] = static_cast<uint8_t>(p.volume);
            // Distance from this field to the timbre records: they start at 16 in the patch and
            // the field is at 12.
            put32(b, start + 12, 4);
            const size_t table = b.size();
            // Room for all the records is made before any table is placed, so they stay contiguous
            // and the tables follow them. Each is 40 bytes of settings and a 28-byte sample
            // header.
            b.resize(table + 68 * p.timbres.size(), 0);
            for (size_t k = 0; k < p.timbres.size(); k++) {
                const BANKTIMBRE &t = p.timbres[k];
                if (t.sample < 0 || t.sample >= static_cast<int32_t>(spec.samples.size())) {
                    error = "timbre names a missing sample";
                    return {};
                }
                if (t.tables.envelope.empty()) {
                    error = "a classic timbre needs an envelope";
                    return {};
                }
                // This can move b's storage, so the record is addressed by index and pointers into
                // it are taken only afterwards.
                const PLACED pl = place(b, t.tables);
                const size_t r = table + 68 * k;
                const uint8_t head[] = {
                    static_cast<uint8_t>(t.vello), static_cast<uint8_t>(t.velhi),
                    static_cast<uint8_t>(t.keylo), static_cast<uint8_t>(t.keyhi)};
                std::memcpy(&b[r], head, 4);
                put32(b, r + 4, static_cast<int32_t>(t.mask));
                b[r + 8] = static_cast<uint8_t>(t.priority);
                b[r + 9] = static_cast<uint8_t>(t.root);
                // The count is of pairs of words: an envelope of 6 words is stored as 3.
                b[r + 10] = static_cast<uint8_t>(t.tables.envelope.size() / 2);
                b[r + 12] = static_cast<uint8_t>(t.defbend);
                b[r + 13] = static_cast<uint8_t>(t.bendrange);
                b[r + 14] = static_cast<uint8_t>(t.fxsend);
                b[r + 15] = static_cast<uint8_t>(t.voices);
                b[r + 16] = static_cast<uint8_t>(t.pan);
                b[r + 17] = static_cast<uint8_t>(t.panspread);
                b[r + 18] = static_cast<uint8_t>(t.volume);
                b[r + 19] = static_cast<uint8_t>(t.volspread);
                put16(b, r + 20, t.tune);
                put16(b, r + 22, t.pitchspread);
                // Offsets count from the field that holds them, and 0 marks an absent table. With
                // one record at 600, the envelope lands at 668 and its field at 636 holds 32.
                auto rel = [&b](size_t field, size_t target) {
                    put32(b, field, target ? static_cast<int32_t>(target - field) : 0);
                };
                rel(r + 24, pl.volcurve);
                rel(r + 28, pl.pancurve);
                rel(r + 32, pl.bendcurve);
                rel(r + 36, pl.envelope);
                const BANKSAMPLE &s = spec.samples[static_cast<size_t>(t.sample)];
                const size_t h = r + 40;
                std::memcpy(&b[h], "TMpl", 4);
                b[h + 5] = static_cast<uint8_t>(s.bits);
                b[h + 6] = static_cast<uint8_t>(s.channels);
                b[h + 7] = static_cast<uint8_t>(s.compression);
                put16(b, h + 10, s.rate);
                put32(b, h + 12, s.length);
                put32(b, h + 16, s.loopstart);
                put32(b, h + 20, s.loopend);
                // The sample has no position yet, so the field stays 0 until the fixes are
                // applied.
                fixes.push_back({h + 24, t.sample, false});
            }
            continue;
        }
        // Tagged: the stream first (every value 4 bytes, so its size is known), then the
        // tables, then the offset tags are pointed at them.
        std::vector<uint8_t> s;
        s.push_back('P');
        s.push_back('T');
        s.push_back(0);
        s.push_back(p.headersize ? 2 : 0);
        // Reserves bytes 4 to 7 for the total size, which is known only once the tables are in.
        if (p.headersize) s.resize(8, 0);
        for (auto [t, v] : p.kept) tag(s, t, v);
        struct OFFS {
            size_t env = 0, vc = 0, pc = 0, bc = 0, vm = 0, pm = 0;
        };
        std::vector<OFFS> offs(p.sections.size());
        std::vector<std::pair<size_t, int32_t>> samplefix; // stream position of tag 136, sample
        int32_t current = -1;
        for (size_t k = 0; k < p.sections.size(); k++) {
            const BANKSECTION &sec = p.sections[k];
            if (sec.sample < 0 || sec.sample >= static_cast<int32_t>(spec.samples.size())) {
                error = "section names a missing sample";
                return {};
            }
            // Neighbouring sections with the same sample share one description; -1 matches no
            // valid index, so the first section writes one. Samples in the order 0, 1, 0 give
            // three descriptions, each with its own fix.
            if (sec.sample != current) {
                const BANKSAMPLE &sm = spec.samples[static_cast<size_t>(sec.sample)];
                s.push_back(253);
                tag(s, 129, sm.bits);
                tag(s, 130, sm.channels);
                tag(s, 131, sm.compression);
                tag(s, 132, sm.rate);
                tag(s, 133, sm.length);
                tag(s, 134, sm.loopstart);
                tag(s, 135, sm.loopend);
                samplefix.push_back({tag(s, 136, 0), sec.sample});
                tag(s, 138, 0);
                if (sm.quality) tag(s, 145, sm.quality);
                if (sm.surround) tag(s, 146, sm.surround);
                current = sec.sample;
            }
            for (auto [t, v] : sec.params) tag(s, t, v);
            const BANKTABLES &tb = sec.tables;
            if (!tb.envelope.empty()) {
                // The 0 is a placeholder of full width, so pointing it at the table later does not
                // shift the stream.
                offs[k].env = tag(s, 25, 0);
                tag(s, 9, static_cast<int32_t>(tb.envelope.size() / 2));
            }
            if (!tb.volcurve.empty()) offs[k].vc = tag(s, 18, 0);
            if (!tb.pancurve.empty()) offs[k].pc = tag(s, 21, 0);
            if (!tb.bendcurve.empty()) offs[k].bc = tag(s, 23, 0);
            if (!tb.volmod.empty()) {
                offs[k].vm = tag(s, 29, 0);
                tag(s, 30, static_cast<int32_t>(tb.volmod.size()));
            }
            if (!tb.pitchmod.empty()) {
                offs[k].pm = tag(s, 32, 0);
                tag(s, 33, static_cast<int32_t>(tb.pitchmod.size()));
            }
            // 254 separates sections and 255 ends the last one: three sections end in 254, 254,
            // 255.
            s.push_back(k + 1 < p.sections.size() ? 254 : 255);
        }
        // Without sections the loop above writes no end mark, so it is added here.
        if (p.sections.empty()) s.push_back(255);
        for (size_t k = 0; k < p.sections.size(); k++) {
            // Tables go after the end mark, so the loop that writes the tags must have finished
            // for all sections.
            const PLACED pl = place(s, p.sections[k].tables);
            auto point = [&s](size_t data, size_t target) {
                // Counted from the first value byte: a value at 20 and a table at 64 give 44. A
                // position of 0 means the tag was not written.
                if (data) setbe(s, data, static_cast<int32_t>(target - data));
            };
            point(offs[k].env, pl.envelope);
            point(offs[k].vc, pl.volcurve);
            point(offs[k].pc, pl.pancurve);
            point(offs[k].bc, pl.bendcurve);
            point(offs[k].vm, pl.volmod);
            point(offs[k].pm, pl.pitchmod);
        }
        // Set after the tables so that they are included; little-endian, unlike the tag values.
        if (p.headersize) put32(s, 4, static_cast<int32_t>(s.size()));
        append(b, s.data(), s.size());
        // Nothing was added to b between taking start and appending the stream, so start plus a
        // stream position is the position in the bank.
        for (auto [at, sample] : samplefix) fixes.push_back({start + at, sample, true});
    }
    // Sample data, each aligned to 4 bytes, at offsets from the start of the block.
    std::vector<size_t> at(spec.samples.size());
    // Each sample is stored once, however many timbres or sections refer to it.
    for (size_t i = 0; i < spec.samples.size(); i++) {
        align4(b);
        at[i] = b.size();
        append(b, spec.samples[i].data.data(), spec.samples[i].data.size());
    }
    for (const FIX &f : fixes) {
        // Unlike the patch and table offsets, this one counts from the start of the bank, so it is
        // the same for every reference to a sample.
        const auto off = static_cast<int32_t>(at[static_cast<size_t>(f.sample)]);
        if (f.be)
            setbe(b, f.at, off);
        else
            put32(b, f.at, off);
    }
    align4(b);
    return b;
}
