// Sound banks and patches: the ten bank slots, the checks a bank passes when it is added,
// and what classic ("PATl") and tagged ("PT") patches make of a play request.
//
// A bank block keeps its offsets: adding checks every patch against the bytes the block
// holds, marks it resolved, and remembers where each patch lies in the slot's own table.
// Nothing read from a bank is trusted beyond what the checks proved.
#include "fatal.h"
#include "mem.h"
#include "snd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr const char *FILE_HDR = "cmn\\shdr";
constexpr const char *FILE_TAG = "cmn\\stagpat";

// One patch of a slot: where it is, the memory its offsets may reach, its samples.
struct PATCHREF {
    uint8_t *p = nullptr;
    // The checks keep curves and envelopes inside lo to hi. A header copy narrows the range to the
    // copy, while samples goes on pointing at the sample block given when the patch was added.
    const uint8_t *lo = nullptr, *hi = nullptr;
    const uint8_t *samples = nullptr;
    int32_t samplebytes = 0;
};

// One of the SND_BANKS places for a bank; it is free while block is null. The memory stays the
// caller's and nothing here frees it, so it must outlive the slot's use. patches has count
// entries, indexed by patch number, and a null p in one marks it empty.
struct BANKSLOT {
    uint8_t *block = nullptr;
    int32_t blockbytes = 0;
    const uint8_t *samples = nullptr;
    int32_t samplebytes = 0;
    int32_t version = 0;
    int32_t count = 0;
    bool memorybank = false;
    std::vector<PATCHREF> patches;
};
BANKSLOT slots[SND_BANKS];

// Copying lets a field lie at an odd address; the bytes are taken in the host's order.
int32_t le32(const uint8_t *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return static_cast<int32_t>(v);
}
int16_t le16(const uint8_t *p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return static_cast<int16_t>(v);
}

// Compares n with the room left instead of forming p + n, so a huge n cannot overflow the pointer.
// With 10 bytes from lo to hi and p at offset 8, n = 2 fits and 3 does not; n = 0 is allowed at hi
// itself.
bool inside(const uint8_t *p, int64_t n, const uint8_t *lo, const uint8_t *hi) {
    return n >= 0 && p >= lo && p <= hi && n <= hi - p;
}

// A log line for a refused bank.
void refuse(int32_t patch, const char *field) {
    std::fprintf(stderr, "[sound] bank refused: patch %d: %s\n", patch, field);
}

// ---- Samples ---------------------------------------------------------------------------

// Checks a sample's description against its sample block; fills data and bytes.
const char *checksample(SNDSAMPLE &s, const uint8_t *samples, int32_t samplebytes, int64_t offset) {
    // Each check returns the name of the field at fault, which ends up in the log when a patch is
    // added, and null means passed. Order matters: the arithmetic on length and channels below
    // relies on the ranges established here.
    if (s.bits != 8 && s.bits != 16) return "bits per sample";
    if (s.channels != 1 && s.channels != 2) return "channels";
    if (s.compression != 0 && s.compression != 2 && s.compression != 7 && s.compression != 8 &&
        s.compression != 9)
        return "compression";
    // The ADPCM decoders give 16-bit samples; the speech codec 16-bit mono.
    if ((s.compression == 2 || s.compression == 7) && s.bits != 16) return "bits per sample";
    if ((s.compression == 8 || s.compression == 9) && (s.bits != 16 || s.channels != 1))
        return "speech sample not 16-bit mono";
    if ((s.compression == 8 || s.compression == 9) && s.loopend > 0) return "speech sample looped";
    if (s.rate <= 0 || s.rate > 65535) return "sample rate";
    if (s.length < 0) return "length";
    // A loop end above 0 means a looped sample; 0 and -1 mean none. Lower values are brought to
    // -1, and a real loop needs 0 <= loopstart < loopend <= length.
    if (s.loopstart < -1) s.loopstart = -1;
    if (s.loopend < -1) s.loopend = -1;
    if (s.loopend > 0 && (s.loopstart < 0 || s.loopstart >= s.loopend || s.loopend > s.length))
        return "loop points";
    if (!samples || offset < 0 || offset > samplebytes) return "sample data offset";
    if (s.compression == 0) {
        // The mixer reads 16-bit samples in place: they must lie on even addresses.
        if (s.bits == 16 && (reinterpret_cast<uintptr_t>(samples + offset) & 1))
            return "sample data alignment";
        // Length counts sample frames: 1000 frames of 16-bit stereo need 1000 * 2 * 2 = 4000
        // bytes. The 64-bit product cannot overflow.
        const int64_t need = static_cast<int64_t>(s.length) * s.channels * (s.bits / 8);
        if (need > samplebytes - offset) return "sample data length";
    } else if (offset >= samplebytes && s.length > 0) {
        return "sample data offset";
    }
    if (s.surround < 0 || s.surround > 1) return "surround method";
    if (s.surround == 1 && s.channels != 1) return "surround sample not mono";
    s.data = samples + offset;
    // Counts everything from the offset to the end of the sample block, not the sample's own size,
    // and so bounds what may be read.
    s.bytes = static_cast<int32_t>(samplebytes - offset);
    return nullptr;
}

// An envelope of count segments at env: inside the memory, no segment of 0 ticks.
const char *checkenvelope(const uint8_t *env, int32_t count, const uint8_t *lo, const uint8_t *hi) {
    // A segment is 8 bytes: ticks, then level. A negative tick count passes, and playclassic turns
    // it into the longest possible wait.
    if (count < 1) return "envelope segment count";
    if (!inside(env, 8LL * count, lo, hi)) return "envelope";
    for (int32_t i = 0; i < count; i++)
        if (le32(env + 8 * i) == 0) return "envelope segment of 0 ticks";
    return nullptr;
}

// ---- Classic patches -------------------------------------------------------------------

constexpr int TIMBRE = 68;

// The pointer of an offset field (relative to the field); null for 0.
const uint8_t *relative(const uint8_t *field) {
    // An offset counts from the field that holds it, so the block can lie anywhere in memory; 0
    // stands for no target.
    const int32_t off = le32(field);
    return off ? field + off : nullptr;
}

const char *classicsample(const uint8_t *t, const PATCHREF &r, SNDSAMPLE &s) {
    const uint8_t *h = t + 40;
    if (std::memcmp(h, "TMpl", 4) != 0) return "sample header tag";
    if (h[4] != 0) return "sample header version";
    s = SNDSAMPLE{};
    s.bits = h[5];
    s.channels = h[6];
    s.compression = h[7];
    s.rate = static_cast<uint16_t>(le16(h + 10));
    s.length = le32(h + 12);
    s.loopstart = le32(h + 16);
    s.loopend = le32(h + 20);
    const int32_t off = le32(h + 24);
    // A loaded bank passes its own block as samples when none is given, so this branch is taken
    // for it. Null arises for a patch added through SNDbankpatchadd without samples.
    if (r.samples) return checksample(s, r.samples, r.samplebytes, off);
    // Without a sample block the offset counts from its own field.
    const uint8_t *at = h + 24;
    // Turns the offset into one from r.lo so that checksample can test it: a field at 300 from lo
    // holding 200 gives 500.
    return checksample(s, r.lo, static_cast<int32_t>(r.hi - r.lo), (at - r.lo) + off);
}

// Checks what playclassic later follows without testing again: the timbre table, the 128-byte
// curves indexed by 0 to 127, the envelope and the voice count. An empty timbre table passes;
// playing it then finds no match.
const char *checkclassic(const PATCHREF &r) {
    const uint8_t *p = r.p;
    if (!inside(p, 16, r.lo, r.hi)) return "patch header";
    if (p[4] != 1) return "patch version";
    // The byte is set to 1 by resolve, so a patch already added is refused instead of being taken
    // twice.
    if (p[5] != 0) return "already resolved";
    if (p[6] != 1 && p[6] != 2) return "play type";
    const uint8_t *table = relative(p + 12);
    const int32_t count = p[7];
    if (!table || !inside(table, static_cast<int64_t>(count) * TIMBRE, r.lo, r.hi))
        return "timbre table";
    for (int32_t i = 0; i < count; i++) {
        const uint8_t *t = table + TIMBRE * i;
        for (int f = 24; f <= 32; f += 4) {
            const uint8_t *c = relative(t + f);
            if (c && !inside(c, 128, r.lo, r.hi))
                return f == 24 ? "volume curve" : f == 28 ? "pan curve" : "bend curve";
        }
        const uint8_t *env = relative(t + 36);
        if (!env) return "envelope";
        if (const char *e = checkenvelope(env, t[10], r.lo, r.hi)) return e;
        if (t[15] < 1 || t[15] > SND_VOICES) return "voice count";
        SNDSAMPLE s;
        if (const char *e = classicsample(t, r, s)) return e;
    }
    return nullptr;
}

// ---- Tagged patches --------------------------------------------------------------------

enum { ITEM_TAG, ITEM_SAMPLE = 253, ITEM_SECTION = 254, ITEM_END = 255, ITEM_FILL = 252 };

// Steps through a tagged patch's byte stream. Bytes from 252 up stand alone; a lower byte is a tag
// followed by a length and that many data bytes. Being a small value, a copy can look ahead while
// the original keeps its place, which readdescription depends on.
struct TAGWALK {
    const uint8_t *at, *end;
    int kind = 0, tag = 0;
    int64_t len = 0;
    const uint8_t *data = nullptr;
    // The next item; false when the stream runs past its memory.
    bool next() {
        if (at >= end) return false;
        const uint8_t b = *at++;
        if (b >= 252) {
            kind = b;
            return true;
        }
        kind = ITEM_TAG;
        tag = b;
        if (at >= end) return false;
        len = *at++;
        if (len == 255) {
            if (end - at < 4) return false;
            len = static_cast<int64_t>(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3];
            at += 4;
        }
        if (len > end - at) return false;
        data = at;
        at += len;
        return true;
    }
    // Reads 1 to 4 bytes, high byte first, with sign: FF is -1, 00 FF is 255. An empty or longer
    // item gives 0.
    int32_t value() const {
        if (len == 0 || len > 4) return 0;
        uint32_t v = 0;
        for (int64_t i = 0; i < len; i++) v = v << 8 | data[i];
        if (len < 4 && (data[0] & 0x80)) v |= ~0u << (8 * len);
        return static_cast<int32_t>(v);
    }
};

constexpr int PARAMS = 38;
constexpr int32_t DEFAULTS[PARAMS] = {1, 0,   127, 0, 127, -1, 0, 60, -1, 1, 0, 1, 64,
                                      0, 127, 0,   0, 0,   0,  0, 0,  0,  0, 0, 0, 0,
                                      0, 15,  127, 0, 0,   0,  0, 0,  0,  0, 0, 1};
// True at tags 0, 27 and 36: these carry over from one section to the next, while the others
// return to their defaults.
constexpr bool KEPT[PARAMS] = {true,  false, false, false, false, false, false, false, false, false,
                               false, false, false, false, false, false, false, false, false, false,
                               false, false, false, false, false, false, false, true,  false, false,
                               false, false, false, false, false, false, true,  false};

// The parameters of the section being read. pos remembers where a tag's data lies, because the
// offsets stored in tags such as 18 or 25 count from there.
struct SECTION {
    int32_t value[PARAMS];
    const uint8_t *pos[PARAMS];
    void reset(bool all) {
        for (int i = 0; i < PARAMS; i++)
            if (all || !KEPT[i]) {
                value[i] = DEFAULTS[i];
                pos[i] = nullptr;
            }
    }
    const uint8_t *pointer(int tag) const {
        return value[tag] && pos[tag] ? pos[tag] + value[tag] : nullptr;
    }
};

const int32_t BUILTIN_ENVELOPE[2] = {-1, 127};

// The sample description after a 253, up to the next 254 or 255. slot138 gets the place of
// tag 138's data.
const char *readdescription(TAGWALK w, SNDSAMPLE &s, int32_t &offset, uint8_t *&slot138) {
    // Sets the defaults for tags the description omits: 16-bit mono at 22050. The offset starts at
    // -1, which checksample refuses, so tag 136 is required when a patch is added.
    s = SNDSAMPLE{};
    s.bits = 16;
    s.channels = 1;
    s.rate = 22050;
    s.loopstart = s.loopend = -1;
    offset = -1;
    slot138 = nullptr;
    while (w.next()) {
        if (w.kind == ITEM_SECTION || w.kind == ITEM_END) return nullptr;
        if (w.kind != ITEM_TAG || w.tag < 128) continue;
        const int32_t v = w.value();
        switch (w.tag) {
            case 129: s.bits = v; break;
            case 130: s.channels = v; break;
            case 131: s.compression = v; break;
            case 132: s.rate = v; break;
            case 133: s.length = v; break;
            case 134: s.loopstart = v; break;
            case 135: s.loopend = v; break;
            case 136: offset = v; break;
            case 138:
                // The slot must have room for the 4-byte offset that marktagged writes into the
                // patch.
                if (w.len != 4) return "sample address slot";
                slot138 = const_cast<uint8_t *>(w.data);
                break;
            case 145: s.quality = std::clamp(v, 0, 100); break;
            case 146: s.surround = v; break;
            default: break;
        }
    }
    return "tag stream";
}

// Walks a tagged patch. For each section that ends (254 or 255) calls f(section, sample)
// with the description in force; check mode validates every pointer and value.
template <typename F> const char *walktagged(const PATCHREF &r, bool check, bool &sawsample, F f) {
    // Reads the stream as a small state machine: 253 replaces the description in force, tags fill
    // the section, 254 closes it and starts the next, 255 closes the last. The same walk serves
    // checking and playing; returned text names a fault, null means done, also when f stopped the
    // play.
    const uint8_t *p = r.p;
    if (!inside(p, 4, r.lo, r.hi)) return "patch header";
    if (p[2] != 0) return "platform subtype";
    // Bit 1 of byte 3 says that a 4-byte header size precedes the stream.
    const uint8_t *stream = p + ((p[3] & 2) ? 8 : 4);
    if ((p[3] & 2) && !inside(p, 8, r.lo, r.hi)) return "header size";
    TAGWALK w{stream, r.hi};
    SECTION sec;
    sec.reset(true);
    SNDSAMPLE sample{};
    bool havesample = false;
    sawsample = false;
    for (;;) {
        if (!w.next()) return "tag stream";
        if (w.kind == ITEM_FILL) continue;
        if (w.kind == ITEM_SAMPLE) {
            int32_t offset;
            uint8_t *slot;
            // w goes in by value, so the walk then passes over the description's items again;
            // those tags from 128 up change nothing here, while lower ones still fill the section.
            if (const char *e = readdescription(w, sample, offset, slot)) return e;
            if (check) {
                if (!slot) return "sample address slot";
                if (const char *e = checksample(sample, r.samples, r.samplebytes, offset)) return e;
            } else {
                // While playing, the offset comes from the slot that marktagged filled, not from
                // tag 136; without a slot, -1 makes the check fail.
                const int32_t off =
                    slot ? static_cast<int32_t>(static_cast<uint32_t>(slot[0]) << 24 |
                                                slot[1] << 16 | slot[2] << 8 | slot[3])
                         : -1;
                if (checksample(sample, r.samples, r.samplebytes, off)) return "sample";
            }
            havesample = sawsample = true;
            continue;
        }
        if (w.kind == ITEM_TAG) {
            if (w.tag < PARAMS && w.len <= 4) {
                // Offsets and the voice mask keep their 32 bits; every other parameter is
                // held to 16 bits, so no arithmetic on it can overflow.
                const bool wide = w.tag == 5 || w.tag == 18 || w.tag == 21 || w.tag == 23 ||
                                  w.tag == 25 || w.tag == 29 || w.tag == 32;
                sec.value[w.tag] = wide ? w.value() : std::clamp(w.value(), -32768, 32767);
                sec.pos[w.tag] = w.data;
                // Called at once rather than at the section's end, so the play draws one random
                // spread per tag 36, and sections that follow share it until the next such tag.
                if (w.tag == 36) f(sec, sample, 36);
            }
            continue;
        }
        // 254 or 255: a section ends. Its pointers are checked on every walk, so that a
        // header copied out of the block is held to the bytes the copy has.
        {
            if (!havesample && check) return "section without a sample description";
            static constexpr struct {
                int tag;
                const char *name;
            } curves[] = {{18, "volume curve"}, {21, "pan curve"}, {23, "bend curve"}};
            for (auto c : curves) {
                const uint8_t *cp = sec.pointer(c.tag);
                if (cp && !inside(cp, 128, r.lo, r.hi)) return c.name;
            }
            const uint8_t *env = sec.pointer(25);
            if (env) {
                if (const char *e = checkenvelope(env, sec.value[9], r.lo, r.hi)) return e;
            } else if (sec.value[9] != 1) {
                return "envelope segment count";
            }
            for (int t : {29, 32}) {
                const int32_t period = sec.value[t + 1];
                if (period < 0 || period > 255)
                    return t == 29 ? "volume modulator period" : "pitch modulator period";
                const uint8_t *m = sec.pointer(t);
                if (m && period > 0 && !inside(m, period, r.lo, r.hi))
                    return t == 29 ? "volume modulator" : "pitch modulator";
            }
            if (sec.value[11] < 1 || sec.value[11] > SND_VOICES) return "voice count";
            if (sec.value[0] != 1 && sec.value[0] != 2) return "play type";
        }
        if (havesample) {
            const int32_t rc = f(sec, sample, w.kind);
            if (rc < 0 && !check) return nullptr; // the play's own failure, already recorded
        }
        if (w.kind == ITEM_END) return nullptr;
        sec.reset(false);
    }
}

const char *checktagged(const PATCHREF &r) {
    if (!inside(r.p, 4, r.lo, r.hi)) return "patch header"; // "PT" at the very end of a block
    if (r.p[3] & 1) return "already resolved";
    if ((r.p[3] & 2) && !inside(r.p, 8, r.lo, r.hi)) return "header size";
    // A stated header size must cover its own 8 bytes and end inside the patch's memory, because
    // SNDpatheadercopy copies that many bytes.
    if ((r.p[3] & 2) && (le32(r.p + 4) < 8 || !inside(r.p, le32(r.p + 4), r.lo, r.hi)))
        return "header size";
    bool saw = false;
    const char *e =
        walktagged(r, true, saw, [](const SECTION &, const SNDSAMPLE &, int) { return 0; });
    if (!e && !saw) return "no sample description";
    return e;
}

// Writes each description's sample offset into its tag 138 slot.
void marktagged(const PATCHREF &r) {
    TAGWALK w{r.p + ((r.p[3] & 2) ? 8 : 4), r.hi};
    // Checking has already passed, so the walk can ignore errors. Offsets are written high byte
    // first, the order in which walktagged reads the slot back: 0x1234 becomes 00 00 12 34.
    while (w.next() && w.kind != ITEM_END) {
        if (w.kind != ITEM_SAMPLE) continue;
        SNDSAMPLE s;
        int32_t offset;
        uint8_t *slot;
        if (!readdescription(w, s, offset, slot) && slot) {
            const auto u = static_cast<uint32_t>(offset);
            slot[0] = static_cast<uint8_t>(u >> 24);
            slot[1] = static_cast<uint8_t>(u >> 16);
            slot[2] = static_cast<uint8_t>(u >> 8);
            slot[3] = static_cast<uint8_t>(u);
        }
    }
    r.p[3] |= 1;
}

// Checks and marks one patch; 8, or -7 (refused) / -1 (already added).
int32_t resolve(int32_t index, const PATCHREF &r) {
    // The mark is set only after the whole check passed, so a refused patch is left unchanged.
    const char *e = nullptr;
    if (inside(r.p, 4, r.lo, r.hi) && std::memcmp(r.p, "PATl", 4) == 0) {
        e = checkclassic(r);
        if (!e) r.p[5] = 1;
    } else if (inside(r.p, 2, r.lo, r.hi) && r.p[0] == 'P' && r.p[1] == 'T') {
        e = checktagged(r);
        if (!e) marktagged(r);
    } else {
        e = "patch tag";
    }
    if (!e) return 8;
    refuse(index, e);
    // The text itself picks the code: rewording "already resolved" in one of the checkers would
    // change the result from SND_ENONE to SND_ETAG.
    return std::strcmp(e, "already resolved") == 0 ? SND_ENONE : SND_ETAG;
}

// Undoes the mark so that the block can be added again. It reads the patch, so the memory must
// still be there.
void unmark(const PATCHREF &r) {
    if (!r.p) return;
    if (std::memcmp(r.p, "PATl", 4) == 0)
        r.p[5] = 0;
    else if (r.p[0] == 'P' && r.p[1] == 'T')
        r.p[3] &= static_cast<uint8_t>(~1);
}

int32_t freeslot() {
    for (int32_t i = 0; i < SND_BANKS; i++)
        if (!slots[i].block) return i;
    return -1;
}

void removeall() { SNDbankremove(-1); }

// ---- Playing ---------------------------------------------------------------------------

int32_t playclassic(const PATCHREF &r, const SNDPLAY *play) {
    // Picks a timbre, works out pan and pitch, takes voices, fills voice idx and starts it. The
    // caller holds the sound lock. The checks of the request come before iSNDallocvoices, so those
    // returns leave no voice behind.
    const uint8_t *p = r.p;
    if (p[4] != 1) return SND_EVERSION;
    const int32_t velocity = play->velocity == -1 ? 127 : play->velocity;
    const int32_t key = play->key == -1 ? 60 : play->key;
    if (velocity < 0 || velocity > 127 || key < 0 || key > 127) return SND_EHANDLE;
    const uint8_t *table = relative(p + 12);
    const uint8_t *t = nullptr;
    for (int32_t i = 0; i < p[7] && !t; i++) {
        const uint8_t *c = table + TIMBRE * i;
        if (velocity >= c[0] && velocity <= c[1] && key >= c[2] && key <= c[3]) t = c;
    }
    if (!t) return SND_ENONE;
    const int32_t volume = play->volume == -1 ? 127 : play->volume;
    const int32_t reqpan = play->pan == -1 ? 64 : play->pan;
    if (volume < 0 || volume > 127 || reqpan < 0 || reqpan > 127) return SND_EHANDLE;
    const auto *pancurve = reinterpret_cast<const int8_t *>(relative(t + 28));
    // All pans are centred on 64: a patch pan of 64 and a timbre pan of 80 give 80, and a request
    // of 32 moves that to 80 + 32 - 64 = 48.
    int32_t patchpan = p[10] + t[16] - 64;
    if (t[17]) patchpan += iSNDrandspread(t[17]);
    patchpan = std::clamp(patchpan, 0, 127);
    int32_t pan = std::clamp(patchpan + reqpan - 64, 0, 127);
    if (pancurve) pan = std::clamp<int32_t>(pancurve[pan], 0, 127);
    const int32_t bend = play->bend == -1 ? t[12] : play->bend;
    // One key is 100 units: key 72 against a root t[9] of 60 adds 1200.
    int32_t pitch = le16(p + 8) + le16(t + 20) - (t[9] - key) * 100;
    if (le16(t + 22)) pitch += iSNDrandspread(le16(t + 22));
    SNDSAMPLE sample;
    if (classicsample(t, r, sample)) return SND_ETAG;
    SNDHANDLE handle;
    const int32_t idx = iSNDallocvoices(static_cast<uint32_t>(le32(t + 4)), t[15], t[8], &handle);
    if (idx < 0) return idx;
    SNDVOICE &v = SND_voices[idx];
    // The voice keeps pointers into the patch's memory, so that memory must last until the voice
    // ends.
    v.volcurve = reinterpret_cast<const int8_t *>(relative(t + 24));
    v.pancurve = pancurve;
    v.bendcurve = reinterpret_cast<const int8_t *>(relative(t + 32));
    v.playtype = p[6];
    v.rampstep = 0;
    v.volume = volume << 16;
    // Patch and timbre levels multiply on a scale of 127, then velocity scales the result: 127 and
    // 100 give 100, and velocity 64 makes it 50.
    int32_t vv = p[11] * t[18] / 127;
    if (t[19]) vv += iSNDrandspread(t[19]);
    v.velvol = static_cast<uint8_t>(std::clamp(vv, 0, 127) * velocity / 127);
    v.patchpan = static_cast<uint8_t>(patchpan);
    v.pan = static_cast<uint8_t>(pan);
    v.basepitch = static_cast<int16_t>(std::clamp(pitch, -32768, 32767));
    v.bendrange = static_cast<int16_t>(t[13] * 100);
    v.bend = static_cast<uint8_t>(std::clamp(bend, 0, 127));
    iSNDcalcpitch(&v);
    v.envelope = reinterpret_cast<const int32_t *>(relative(t + 36));
    v.envstep = 0;
    v.envindex = 0;
    v.envcount = t[10];
    int32_t first[2];
    std::memcpy(first, v.envelope, 8);
    v.envleft = first[0] < 0 ? 2147483647 : first[0];
    v.envlevel = std::clamp(first[1], 0, 127) << 16;
    v.bank = play->bank;
    v.patch = static_cast<uint16_t>(play->patch);
    v.streamrate = 15;
    v.fxsend = t[14];
    iSNDcalcvol(&v);
    const int32_t rc = iSNDplaytimbre(&sample, v.playtype, idx, v.pan, v.effvol, v.pitch,
                                      t[14] * SND_globalfx / 127);
    if (rc < 0) {
        iSNDvoiceend(idx);
        return rc;
    }
    return handle;
}

// Carries a play through the callback of walktagged. collected lists the handles started so far,
// so that a later failure can end them. result starts as SND_EFULL, which is what a patch with no
// section fitting velocity and key returns.
struct TAGPLAY {
    const SNDPLAY *play;
    int32_t velocity, key;
    int32_t spread = 0;
    int32_t result = SND_EFULL;
    int32_t collected[SND_VOICES];
    int32_t count = 0;
    int32_t failed = 0;
};

// Same order as the values array in startsection, whose index picks the name.
const char *FX_NAMES[4] = {"VOLUME", "PAN", "FXLEVEL0", "PITCH BEND"};

// Starts one section as its own voice and gives its handle, or a negative code. Once -1 has become
// its default, a request value outside 0 to 127 is fatal here, unlike in playclassic, which
// returns SND_EHANDLE or clamps.
int32_t startsection(TAGPLAY &tp, const SECTION &s, const SNDSAMPLE &sample) {
    const SNDPLAY *play = tp.play;
    const int32_t values[4] = {
        play->volume == -1 ? 127 : play->volume, play->pan == -1 ? 64 : play->pan,
        play->fxlevel == -1 ? 127 : play->fxlevel, play->bend == -1 ? 64 : play->bend};
    for (int i = 0; i < 4; i++)
        if (values[i] < 0 || values[i] > 127)
            fatalerror(FILE_TAG, __LINE__, "iSNDplaytaggedpatch - %s OF %i OUT OF RANGE.",
                       FX_NAMES[i], values[i]);
    const int32_t volume = values[0], fxlevel = values[2], bend = values[3];
    int32_t reqpan = values[1];
    const auto *pancurve = reinterpret_cast<const int8_t *>(s.pointer(21));
    int32_t secpan = s.value[12];
    if (s.value[13]) secpan += iSNDrandspread(s.value[13]);
    secpan = std::clamp(secpan, 0, 127);
    // Scales the request's distance from the centre: with 0 it has no effect, and with -1 a pan of
    // 96 becomes 32.
    if (s.value[37] != 1) reqpan = (reqpan - 64) * s.value[37] + 64;
    int32_t pan = std::clamp(secpan + reqpan - 64, 0, 127);
    if (pancurve) pan = std::clamp<int32_t>(pancurve[pan], 0, 127);
    SNDHANDLE handle;
    const int32_t idx =
        iSNDallocvoices(static_cast<uint32_t>(s.value[5]), s.value[11], s.value[6] & 255, &handle);
    if (idx < 0) return idx;
    SNDVOICE &v = SND_voices[idx];
    int32_t pitch = s.value[16] - (s.value[7] - tp.key) * 100;
    // tp.spread was drawn once when tag 36 was read, so sections detune together; tag 17 adds a
    // draw of its own for each section.
    if (s.value[36]) pitch += tp.spread;
    if (s.value[17]) pitch += iSNDrandspread(s.value[17]);
    v.basepitch = static_cast<int16_t>(std::clamp(pitch, -32768, 32767));
    v.volcurve = reinterpret_cast<const int8_t *>(s.pointer(18));
    v.pancurve = pancurve;
    v.bendcurve = reinterpret_cast<const int8_t *>(s.pointer(23));
    v.playtype = static_cast<uint8_t>(s.value[0]);
    v.rampstep = 0;
    v.volume = volume << 16;
    int32_t vv = s.value[14];
    if (s.value[15]) vv += iSNDrandspread(s.value[15]);
    v.velvol =
        static_cast<uint8_t>(std::clamp(std::clamp(vv, -128, 127) * tp.velocity / 127, 0, 127));
    v.patchpan = static_cast<uint8_t>(secpan);
    v.pan = static_cast<uint8_t>(pan);
    v.bendrange = static_cast<int16_t>(std::clamp(s.value[10] * 100, -32768, 32767));
    v.bend = static_cast<uint8_t>(bend);
    const uint8_t *env = s.pointer(25);
    v.envelope = env ? reinterpret_cast<const int32_t *>(env) : BUILTIN_ENVELOPE;
    v.envlevel = std::clamp(s.value[28], 0, 127) << 16;
    v.envindex = 0;
    v.envcount = static_cast<uint8_t>(env ? s.value[9] : 1);
    iSNDenvsegment(&v);
    for (int t : {29, 32}) {
        const auto *table = reinterpret_cast<const int8_t *>(s.pointer(t));
        const int32_t period = s.value[t + 1];
        if (!table || period <= 0) continue; // a modulator of period 0 is off
        const auto pos = static_cast<uint8_t>(s.value[t + 2] ? iSNDrandom() % period : 0);
        if (t == 29) {
            v.volmod = table;
            v.volmodperiod = static_cast<uint8_t>(period);
            v.volmodpos = pos;
        } else {
            v.pitchmod = table;
            v.pitchmodperiod = static_cast<uint8_t>(period);
            v.pitchmodpos = pos;
            v.pitchmoddepth = static_cast<int16_t>(std::clamp(s.value[34], -32768, 32767));
        }
    }
    iSNDcalcpitch(&v);
    v.streamrate = static_cast<uint8_t>(s.value[27]);
    v.fxsend = static_cast<uint8_t>(s.value[19]);
    v.fxlevel = static_cast<uint8_t>(fxlevel);
    v.bank = play->bank;
    v.patch = static_cast<uint16_t>(play->patch);
    iSNDcalcvol(&v);
    // Send and level each run on a scale of 127, hence the divisor 127 * 127: global 127, send 64
    // and level 127 give 64. The product is formed in 64 bits.
    const int32_t fx =
        static_cast<int32_t>(static_cast<int64_t>(SND_globalfx) * s.value[19] * fxlevel / 16129);
    const int32_t rc = play->placement ? iSNDplatformplay(&sample, v.playtype, idx, v.pan, v.effvol,
                                                          v.pitch, fx, play->angle, 0)
                                       : iSNDplatformplay(&sample, v.playtype, idx, v.pan, v.effvol,
                                                          v.pitch, fx, 0, 1);
    if (rc < 0) {
        iSNDvoiceend(idx);
        return SND_ENONE;
    }
    return handle;
}

int32_t playtagged(const PATCHREF &r, const SNDPLAY *play) {
    const uint8_t *p = r.p;
    if (p[0] != 'P' || p[1] != 'T')
        fatalerror(FILE_TAG, __LINE__, "iSNDplaytaggedpatch - PATCH ID INCORRECT.");
    if (play->velocity < -1) // the byte holds at most 127
        fatalerror(FILE_TAG, __LINE__, "iSNDplaytaggedpatch - VELOCITY OF %i OUT OF RANGE.",
                   play->velocity);
    if (play->key < -1)
        fatalerror(FILE_TAG, __LINE__, "iSNDplaytaggedpatch - KEYNUM OF %i OUT OF RANGE.",
                   play->key);
    TAGPLAY tp;
    tp.play = play;
    tp.velocity = play->velocity == -1 ? 127 : play->velocity;
    tp.key = play->key == -1 ? 60 : play->key;
    // Held over the whole walk, so the sections of a patch start together and a failure can be
    // undone before other holders of the lock touch the voices.
    iSNDlock();
    const int32_t group = iSNDnewgroup();
    bool saw = false;
    const char *e =
        walktagged(r, false, saw, [&tp](const SECTION &s, const SNDSAMPLE &sample, int kind) {
            if (kind == 36) {
                tp.spread = iSNDrandspread(s.value[36]);
                return 0;
            }
            if (tp.failed) return -1;
            if (tp.velocity < s.value[1] || tp.velocity > s.value[2] || tp.key < s.value[3] ||
                tp.key > s.value[4])
                return 0;
            if (tp.count == SND_VOICES) { // every voice already holds a section of this patch
                tp.result = SND_EFULL;
                tp.failed = 1;
                return -1;
            }
            const int32_t h = startsection(tp, s, sample);
            tp.result = h;
            if (h < 0) {
                tp.failed = 1;
                return -1;
            }
            tp.collected[tp.count++] = h;
            return 0;
        });
    // An error in the stream after some sections started also counts as failure, so those voices
    // are ended below.
    if (e && !tp.failed) {
        tp.failed = 1;
        tp.result = SND_ETAG;
    }
    if (tp.failed) {
        for (int32_t i = 0; i < tp.count; i++) {
            const int32_t idx = iSNDvoiceindex(tp.collected[i]);
            if (idx >= 0 && iSNDstop(idx) != 0 && SND_voices[idx].state) iSNDvoiceend(idx);
        }
        iSNDunlock();
        return tp.result;
    }
    // Several voices form a group with the last as lead, and its handle stands for the patch. A
    // single voice needs no group.
    if (tp.count > 1) {
        for (int32_t i = 0; i < tp.count; i++) {
            const int32_t idx = iSNDvoiceindex(tp.collected[i]);
            if (idx < 0) continue;
            SND_voices[idx].group = static_cast<uint8_t>(group);
            SND_voices[idx].lead = 0;
        }
        const int32_t last = iSNDvoiceindex(tp.collected[tp.count - 1]);
        if (last >= 0) SND_voices[last].lead = 1;
    }
    iSNDunlock();
    return tp.count ? tp.collected[tp.count - 1] : tp.result;
}

// iSNDplaypatch accepts only addresses held in a slot, so a play finds the bounds recorded for the
// patch. After a header copy that address is the copy's, not the loaded block's.
const PATCHREF *findpatch(const uint8_t *patch) {
    for (const auto &s : slots)
        for (const auto &r : s.patches)
            if (r.p == patch) return &r;
    return nullptr;
}

} // namespace

void iSNDbankclear() {
    for (auto &s : slots) s = BANKSLOT{};
}

// bytes is the distance to the end of the memory the patch may reach, for a loaded bank the rest
// of the bank, not the patch's own length.
int32_t iSNDbankpatch(int32_t slot, int32_t patch, const uint8_t **address, int32_t *bytes) {
    if (slot < 0 || slot >= SND_BANKS || !slots[slot].block) return SND_EHANDLE;
    const BANKSLOT &s = slots[slot];
    if (patch < 0 || patch >= s.count || !s.patches[static_cast<size_t>(patch)].p)
        return SND_EHANDLE;
    const PATCHREF &r = s.patches[static_cast<size_t>(patch)];
    *address = r.p;
    *bytes = static_cast<int32_t>(r.hi - r.p);
    return SND_OK;
}

int32_t iSNDplaypatch(const uint8_t *patch, int32_t, const SNDPLAY *play) {
    if (!patch) return SND_EHANDLE;
    const PATCHREF *r = findpatch(patch);
    if (!r) return SND_EHANDLE;
    if (std::memcmp(patch, "PATl", 4) == 0) {
        iSNDlock();
        const int32_t rc = playclassic(*r, play);
        iSNDunlock();
        return rc;
    }
    if (patch[0] == 'P' && patch[1] == 'T') return playtagged(*r, play);
    return SND_ETAG;
}

// Plays a tagged patch without putting it in a slot. With no sample bytes behind it, only
// descriptions of length 0 at offset 0 can pass checksample.
int32_t iSNDplayheaderpatch(uint8_t *patch, int32_t bytes, const SNDPLAY *play) {
    static const uint8_t nodata[1] = {0};
    if (!iSNDstartup()) return SND_ESTOPPED;
    if (!patch || bytes < 4 || patch[0] != 'P' || patch[1] != 'T') {
        refuse(-1, "patch tag");
        return SND_ETAG;
    }
    const PATCHREF r{patch, patch, patch + bytes, nodata, 0};
    // A previous play left its mark; clearing it lets the same header be checked and played again.
    patch[3] &= static_cast<uint8_t>(~1);
    if (const char *e = checktagged(r)) {
        refuse(-1, e);
        return SND_ETAG;
    }
    marktagged(r);
    return playtagged(r, play);
}

int32_t SNDbankaddsized(int32_t *slot, void *bank, int32_t bankbytes, const void *samples,
                        int32_t samplebytes) {
    if (!iSNDstartup()) return SND_ESTOPPED;
    auto *b = static_cast<uint8_t *>(bank);
    if (!b || bankbytes < 8 || std::memcmp(b, "BNKl", 4) != 0) {
        refuse(-1, "bank tag");
        return SND_ETAG;
    }
    iSNDlock();
    const int32_t n = freeslot();
    if (n < 0) {
        iSNDunlock();
        return SND_EFULL;
    }
    BANKSLOT s;
    s.block = b;
    s.blockbytes = bankbytes;
    // Without a separate sample block the sample offsets count from the start of the bank.
    s.samples = samples ? static_cast<const uint8_t *>(samples) : b;
    s.samplebytes = samples ? samplebytes : bankbytes;
    s.version = b[4];
    int32_t first = 8;
    // Version 0 has no count and means 128 patches; version 2 has the header size at byte 8, which
    // moves the table to 12.
    if (s.version == 0) {
        s.count = 128;
    } else if (s.version == 1 || s.version == 2) {
        s.count = static_cast<uint16_t>(le16(b + 6));
        if (s.version == 2) first = 12;
    } else {
        iSNDunlock();
        refuse(-1, "bank version");
        return SND_ETAG;
    }
    // The whole offset table must fit in the bank. Version 2 also states a header size, which must
    // not end before the table does or go past the bank, since SNDbankheadercopy copies that many
    // bytes.
    if (first + 4LL * s.count > bankbytes ||
        (s.version == 2 && (le32(b + 8) < first + 4 * s.count || le32(b + 8) > bankbytes))) {
        iSNDunlock();
        refuse(-1, "patch table");
        return SND_ETAG;
    }
    s.patches.resize(static_cast<size_t>(s.count));
    // 7 is returned for a bank whose entries are all empty; once a patch passes it is 8.
    int32_t rc = 7;
    for (int32_t i = 0; i < s.count; i++) {
        uint8_t *entry = b + first + 4 * i;
        const int32_t off = le32(entry);
        if (!off) continue;
        // An entry's offset counts from the entry: in version 2, entry 1 lies at 16, so an offset
        // of 500 leads to 516.
        const int64_t at = static_cast<int64_t>(first + 4 * i) + off;
        if (at < 0 || at >= bankbytes) {
            refuse(i, "patch offset");
            rc = SND_ETAG;
        } else {
            PATCHREF r{b + at, b, b + bankbytes, s.samples, s.samplebytes};
            rc = resolve(i, r);
            if (rc >= 0) s.patches[static_cast<size_t>(i)] = r;
        }
        if (rc < 0) {
            // Takes back the marks set so far, so a refused bank can be tried again. The entry
            // that failed is not in the table, so a mark its patch has from another slot stays.
            for (const auto &r : s.patches) unmark(r);
            iSNDunlock();
            return rc;
        }
    }
    // The slot is filled only after all patches passed, so a half-checked bank is not visible in
    // it.
    slots[n] = std::move(s);
    iSNDsetshutdown(SNDSHUT_BANKS, removeall);
    iSNDunlock();
    *slot = n;
    return rc;
}

int32_t SNDbankadd2files(int32_t *slot, void *bank, const void *samples) {
    if (!iSNDstartup()) return SND_ESTOPPED;
    const int32_t bytes = memheldsize(bank);
    const int32_t sbytes = samples ? memheldsize(samples) : 0;
    if (bytes <= 0 || (samples && sbytes <= 0)) {
        refuse(-1, "block not held by the library's memory");
        return SND_ETAG;
    }
    return SNDbankaddsized(slot, bank, bytes, samples, sbytes);
}

int32_t SNDbankadd(int32_t *slot, void *bank) { return SNDbankadd2files(slot, bank, nullptr); }

int32_t SNDbankremove(int32_t slot) {
    if (!iSNDstartup()) return SND_ESTOPPED;
    if (slot == -1) {
        for (int32_t i = 0; i < SND_BANKS; i++)
            if (slots[i].block) SNDbankremove(i);
        return SND_OK;
    }
    if (slot < 0 || slot >= SND_BANKS || !slots[slot].block) return SND_EHANDLE;
    iSNDlock();
    // Voices point into the bank's curves, envelopes and samples, so they are ended before the
    // slot is cleared and the caller may free the memory.
    for (int32_t i = 0; i < SND_VOICES; i++) {
        const SNDVOICE &v = SND_voices[i];
        if (v.state != 0 && v.bank == slot && v.handle >= 0) SNDstop(v.handle);
    }
    for (int32_t i = 0; i < SND_VOICES; i++) // held leads and reserved voices of the bank
        if (SND_voices[i].state != 0 && SND_voices[i].bank == slot && SND_voices[i].handle >= 0)
            iSNDvoiceend(i);
    // Clearing a mark writes to the patch's memory. A bank made by SNDbankcreate is dropped
    // without touching its patches, which keep their marks.
    if (!slots[slot].memorybank)
        for (const auto &r : slots[slot].patches) unmark(r);
    slots[slot] = BANKSLOT{};
    iSNDunlock();
    return SND_OK;
}

int32_t SNDbankheadersize(int32_t slot) {
    if (slot < 0 || slot >= SND_BANKS || !slots[slot].block)
        fatalerror(FILE_HDR, __LINE__, "SNDbankheadersize - INVALID BANK HANDLE PASSED IN.");
    const BANKSLOT &s = slots[slot];
    if (std::memcmp(s.block, "BNKl", 4) != 0) return SND_ETAG;
    if (s.version < 2)
        fatalerror(FILE_HDR, __LINE__,
                   "SNDbankheadersize - BANK VERSION %i NOT SUPPORTED FOR THIS FUNCTION.",
                   s.version);
    return le32(s.block + 8);
}

int32_t SNDbankheadercopy(void *memory, int32_t slot) {
    if (!memory) fatalerror(FILE_HDR, __LINE__, "SNDbankheadercopy - USER MEMORY WAS NULL.");
    const int32_t size = SNDbankheadersize(slot);
    if (size < 0) return size;
    iSNDlock();
    BANKSLOT &s = slots[slot];
    auto *copy = static_cast<uint8_t *>(memory);
    std::memcpy(copy, s.block, static_cast<size_t>(size));
    // Patches inside the copied part move to the copy and are bounded by it; the rest stay in the
    // loaded block with their old bounds. Sample pointers are not touched, so the sample data must
    // stay where it is.
    for (auto &r : s.patches) {
        if (!r.p) continue;
        if (r.p >= s.block && r.p < s.block + size) {
            r.p = copy + (r.p - s.block);
            r.lo = copy;
            r.hi = copy + size;
        }
    }
    if (s.samples == s.block) {
        // The samples stay in the loaded block; only patches moved.
    }
    s.block = copy;
    s.blockbytes = size;
    iSNDunlock();
    return SND_OK;
}

int32_t SNDpatheadersize(int32_t slot, int32_t patch) {
    if (slot < 0 || slot >= SND_BANKS || !slots[slot].block)
        fatalerror(FILE_HDR, __LINE__, "SNDpatheadersize - INVALID BANK HANDLE PASSED IN.");
    const BANKSLOT &s = slots[slot];
    if (s.version < 2)
        fatalerror(FILE_HDR, __LINE__,
                   "SNDpatheadersize - BANK VERSION %i NOT SUPPORTED FOR THIS FUNCTION.",
                   s.version);
    if (patch < 0 || patch >= s.count)
        fatalerror(FILE_HDR, __LINE__,
                   "SNDpatheadersize - INVALID PATNUM PASSED IN, PATNUM: %i, MAXPATCHES: %i.",
                   patch, s.count);
    const uint8_t *p = s.patches[static_cast<size_t>(patch)].p;
    if (!p || p[0] != 'P' || p[1] != 'T') return SND_ETAG;
    if (!(p[3] & 2))
        fatalerror(
            FILE_HDR, __LINE__,
            "SNDpatheadersize - PATCH HAS NO HEADER SIZE FIELD. PLEASE REGENERATE WITH LATEST TOOL.");
    return le32(p + 4);
}

// Moves one patch to the caller's memory, which must have SNDpatheadersize bytes and last as long
// as the slot uses it. The patch is afterwards found under the copy's address, and its samples
// stay put.
int32_t SNDpatheadercopy(void *memory, int32_t slot, int32_t patch) {
    if (!memory) fatalerror(FILE_HDR, __LINE__, "SNDpatheadercopy - USER MEMORY WAS NULL.");
    const int32_t size = SNDpatheadersize(slot, patch);
    if (size < 0) return size;
    iSNDlock();
    PATCHREF &r = slots[slot].patches[static_cast<size_t>(patch)];
    auto *copy = static_cast<uint8_t *>(memory);
    std::memcpy(copy, r.p, static_cast<size_t>(size));
    r.p = copy;
    r.lo = copy;
    r.hi = copy + size;
    iSNDunlock();
    return SND_OK;
}

int32_t SNDbankmemsize(int32_t patches) {
    // The count is stored in bytes 6 and 7 of the bank, hence the limit of 65535. 128 patches need
    // 4 * 128 + 12 = 524 bytes.
    if (patches < 1 || patches > 65535) return SND_EHANDLE;
    return 4 * patches + 12;
}

// Makes an empty bank in the caller's memory and returns its slot number. SNDbankpatchadd fills
// it; the offset table in the memory stays zero, as patches are recorded in the slot's own table.
int32_t SNDbankcreate(void *memory, int32_t patches) {
    const int32_t size = SNDbankmemsize(patches);
    if (size < 0 || !memory) return SND_EHANDLE;
    if (!iSNDstartup()) return SND_ESTOPPED;
    iSNDlock();
    const int32_t n = freeslot();
    if (n < 0) {
        iSNDunlock();
        return SND_EFULL;
    }
    auto *b = static_cast<uint8_t *>(memory);
    std::memset(b, 0, static_cast<size_t>(size));
    std::memcpy(b, "BNKl", 4);
    b[4] = 2;
    b[6] = static_cast<uint8_t>(patches);
    b[7] = static_cast<uint8_t>(patches >> 8);
    std::memcpy(b + 8, &size, 4);
    BANKSLOT &s = slots[n];
    s = BANKSLOT{};
    s.block = b;
    s.blockbytes = size;
    s.version = 2;
    s.count = patches;
    s.memorybank = true;
    s.patches.resize(static_cast<size_t>(patches));
    iSNDsetshutdown(SNDSHUT_BANKS, removeall);
    iSNDunlock();
    return n;
}

int32_t SNDbankpatchadd(int32_t slot, void *patch, int32_t patchbytes, const void *samples,
                        int32_t samplebytes, int32_t *entry) {
    if (!iSNDstartup()) return SND_ESTOPPED;
    if (slot < 0 || slot >= SND_BANKS || !slots[slot].block || !patch || patchbytes < 4)
        return SND_EHANDLE;
    iSNDlock();
    BANKSLOT &s = slots[slot];
    int32_t free = -1;
    for (int32_t i = 0; i < s.count && free < 0; i++)
        if (!s.patches[static_cast<size_t>(i)].p) free = i;
    if (free < 0) {
        iSNDunlock();
        return SND_EFULL;
    }
    auto *p = static_cast<uint8_t *>(patch);
    // Without samples a tagged patch is refused by checksample, while a classic one may carry its
    // data inside patchbytes.
    PATCHREF r{p, p, p + patchbytes, static_cast<const uint8_t *>(samples),
               samples ? samplebytes : 0};
    const int32_t rc = resolve(free, r);
    if (rc >= 0) {
        s.patches[static_cast<size_t>(free)] = r;
        if (entry) *entry = free;
    }
    iSNDunlock();
    return rc < 0 ? rc : SND_OK;
}
