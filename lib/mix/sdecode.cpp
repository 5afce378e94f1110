// Sample decoders for uncompressed, XA-style ADPCM and IMA ADPCM data, each mono and
// stereo, one-shot, looped and streamed, delivering native samples (the integer kernel set)
// or floats in 16-bit units (the float set). Every read is checked against the bytes the
// decoder was handed: data beyond them decodes as silence.
#include "sndmix.h"

#include <atomic>
#include <cstring>
#include <type_traits>

// Valid indices are 0 to 88; imastream clamps the index from a chunk header to that range.
const int16_t SNDIMA_steps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the three magnitude bits of a code: small magnitudes lower the step index by one,
// large ones raise it by up to eight.
const int8_t SNDIMA_indexstep[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// Weights of the two previous samples, in 1/256 units: 240 is 0.9375 and 460 is 1.796875, the
// values in the float table below. The two tables must stay in step. Rows 4 to 15 are zero, so all
// 16 values of the header's four-bit filter field index a valid row and those rows predict
// nothing.
const int16_t SNDXA_filters[16][2] = {{0, 0}, {240, 0}, {460, -208}, {392, -220}};
const float SNDXA_ffilters[16][2] = {
    {0.0f, 0.0f}, {0.9375f, 0.0f}, {1.796875f, -0.8125f}, {1.53125f, -0.859375f}};

namespace {

// Installed by the streamer on its thread, called on the mixer's.
std::atomic<SNDFETCH> fetchhook{nullptr};

// Native output keeps the stored width; the float form writes floats in 16-bit units.
template <bool NATIVE, typename NT> using OUT = std::conditional_t<NATIVE, NT, float>;

// Scaling 8-bit samples by 256 puts both widths on one scale: an 8-bit 64 and a 16-bit 16384 both
// give 16384.0.
template <typename NT> inline float tofloat(NT v) {
    return sizeof(NT) == 1 ? static_cast<float>(v) * 256.0f : static_cast<float>(v);
}

// Drops a trailing partial frame: 10 bytes of 4-byte frames give 2. A negative byte count gives 0.
int32_t readablefrom(int32_t bytes, int32_t framesize) { return bytes > 0 ? bytes / framesize : 0; }

// ---- uncompressed -------------------------------------------------------------------------

struct PCMSTATE {
    // Borrowed, never freed here; the memory must outlive the voice, since the native paths also
    // hand out pointers into it.
    const uint8_t *data;
    // length is what the caller declared, readable what the bytes really hold, and the two may
    // differ. loopend is the last frame played, not one past it.
    int32_t position, length, loopstart, loopend, readable, framesize;
    int32_t end; // stream: frames in the chunk
};
// Every decoder state is held to 512 bytes; the setup functions return how much of that they use.
static_assert(sizeof(PCMSTATE) <= 512);

// Copies or converts frames [from, from + count) of data, silence beyond readable.
template <bool NATIVE, typename NT, int C>
void pcmcopy(const PCMSTATE *s, int32_t from, int32_t count, OUT<NATIVE, NT> *out) {
    const auto *src = reinterpret_cast<const NT *>(s->data);
    // Clamps to 0 through count. With readable 100, from 90 and count 20, ten frames are copied
    // and ten are silence; with from past readable the count is 0 and no source is touched.
    int32_t have = s->readable - from;
    have = have < 0 ? 0 : have > count ? count : have;
    if constexpr (NATIVE) {
        if (have > 0)
            std::memcpy(out, src + static_cast<size_t>(from) * C,
                        static_cast<size_t>(have) * C * sizeof(NT));
    } else {
        for (int32_t i = 0; i < have * C; i++)
            out[i] = tofloat(src[static_cast<size_t>(from) * C + i]);
    }
    // Zero bytes are silence for the integer types and for float alike.
    std::memset(out + have * C, 0, static_cast<size_t>(count - have) * C * sizeof(OUT<NATIVE, NT>));
}

// Returns -1 only when asked again after the end. The call that reaches the end still returns 0,
// with its block padded by silence.
template <bool NATIVE, typename NT, int C>
int32_t pcmoneshot(void *state, int32_t n, void **samples) {
    auto *s = static_cast<PCMSTATE *>(state);
    if (s->position >= s->length) return -1;
    const int32_t from = s->position;
    // Advances by the full n, so position may pass length on the last block; that is what makes
    // the next call return -1.
    s->position += n;
    // When the whole request is backed by data and ends before the last frame, *samples is
    // redirected into the source and nothing is copied. Callers must therefore read through
    // *samples afterwards, not through the buffer they passed, and must not write there.
    if (NATIVE && s->position < s->length && s->position <= s->readable) {
        *samples = const_cast<uint8_t *>(s->data) + static_cast<size_t>(from) * s->framesize;
        return 0;
    }
    auto *out = static_cast<OUT<NATIVE, NT> *>(*samples);
    // With length 100, from 90 and n 32, ten frames are taken and the memset below fills the other
    // 22.
    int32_t take = s->length - from;
    take = take > n ? n : take;
    pcmcopy<NATIVE, NT, C>(s, from, take, out);
    std::memset(out + take * C, 0, static_cast<size_t>(n - take) * C * sizeof(OUT<NATIVE, NT>));
    return 0;
}

template <bool NATIVE, typename NT, int C> int32_t pcmloop(void *state, int32_t n, void **samples) {
    auto *s = static_cast<PCMSTATE *>(state);
    // position + n - 1 is the last frame of the request, and it may be loopend itself since that
    // frame is played. Requests that cross the loop end have to be assembled in the caller's
    // buffer.
    if (NATIVE && s->position + n - 1 <= s->loopend && s->position + n <= s->readable) {
        *samples = const_cast<uint8_t *>(s->data) + static_cast<size_t>(s->position) * s->framesize;
        s->position += n;
        return 0;
    }
    auto *out = static_cast<OUT<NATIVE, NT> *>(*samples);
    while (n > 0) {
        // The direct path can leave position at loopend + 1. Then take is 0, nothing is copied,
        // and the test at the bottom wraps to loopstart. A request longer than the loop goes round
        // as many times as it needs.
        int32_t take = s->loopend - s->position + 1;
        take = take > n ? n : take;
        pcmcopy<NATIVE, NT, C>(s, s->position, take, out);
        out += take * C;
        n -= take;
        s->position += take;
        if (s->position > s->loopend) s->position = s->loopstart;
    }
    return 0;
}

template <bool NATIVE, typename NT, int C>
int32_t pcmstream(void *state, int32_t n, void **samples) {
    auto *s = static_cast<PCMSTATE *>(state);
    // A null data pointer marks the end of the stream. It is set by a fetch that delivers nothing,
    // so the call that meets the end still returns a padded block and the next one returns -1.
    if (!s->data) return -1;
    auto *out = static_cast<OUT<NATIVE, NT> *>(*samples);
    int empty = 0;
    while (n > 0) {
        if (s->position >= s->end) {
            const void *data = nullptr;
            int32_t frames = 0, bytes = 0;
            const int r = iSNDmixfetch(&data, &frames, &bytes);
            // Stored before the test, because a null pointer here is what ends the stream on the
            // next call. If the fetch fails but still gives a pointer, only this block is silenced
            // and the next call fetches again.
            s->data = static_cast<const uint8_t *>(data);
            if (r != 0 || !data) {
                std::memset(out, 0, static_cast<size_t>(n) * C * sizeof(OUT<NATIVE, NT>));
                s->position = s->end = 0;
                return 0;
            }
            // Bounds the number of empty chunks accepted in one call, so a source that keeps
            // sending them cannot hold the mixer in this loop. data stays non-null, so the next
            // call tries again.
            if (frames <= 0 && ++empty >= SNDMIX_EMPTYCHUNKS) {
                std::memset(out, 0, static_cast<size_t>(n) * C * sizeof(OUT<NATIVE, NT>));
                s->position = s->end = 0;
                return 0;
            }
            s->position = 0;
            s->end = frames > 0 ? frames : 0;
            // The chunk's frame count sets its duration and the byte count limits what is read;
            // frames without bytes play as silence.
            s->readable = readablefrom(bytes, s->framesize);
            // Goes back to the test, as the new chunk may itself hold no frames.
            continue;
        }
        int32_t take = s->end - s->position;
        take = take > n ? n : take;
        pcmcopy<NATIVE, NT, C>(s, s->position, take, out);
        s->position += take;
        out += take * C;
        n -= take;
    }
    return 0;
}

// Counts frames handed out, including the padding of the last block, so it can exceed length.
int32_t pcmposition(void *state) { return static_cast<PCMSTATE *>(state)->position; }

// Pulls loopstart to the last frame of the loop if it lies beyond it. For loopstart 50 and loopend
// 40 it becomes 40 when loopend is inclusive and 39 when exclusive. loopend itself is left alone.
void clamploop(int32_t &loopstart, int32_t &loopend, int exclusive) {
    if (loopstart < 0) loopstart = 0;
    const int32_t last = exclusive ? loopend - 1 : loopend;
    if (loopstart > last) loopstart = last < 0 ? 0 : last;
}

// VARIANT 0 is one-shot, 1 looped and 2 streamed. The state memory is cleared whole, and playback
// begins at frame 0, so a looped sample plays its lead-in once before the loop.
template <bool NATIVE, typename NT, int C, int VARIANT>
int32_t pcmsetup(void *state, const void *data, int32_t bytes, int32_t length, int32_t loopstart,
                 int32_t loopend, SNDDECODE *decode, SNDPOSITION *position) {
    auto *s = static_cast<PCMSTATE *>(state);
    std::memset(s, 0, sizeof *s);
    s->data = static_cast<const uint8_t *>(data);
    s->framesize = static_cast<int32_t>(sizeof(NT)) * C;
    s->readable = data ? readablefrom(bytes, s->framesize) : 0;
    s->length = length;
    clamploop(loopstart, loopend, 0);
    s->loopstart = loopstart;
    s->loopend = loopend;
    *position = nullptr;
    // Only one-shot voices report a position; for the others the slot stays null and callers must
    // test for that.
    if (VARIANT == 0) {
        *decode = pcmoneshot<NATIVE, NT, C>;
        *position = pcmposition;
    } else if (VARIANT == 1) {
        *decode = pcmloop<NATIVE, NT, C>;
    } else {
        // A non-null placeholder, since pcmstream takes null as the end. It is never read:
        // position and end are both 0, so the first call fetches a chunk before it copies
        // anything.
        static const uint8_t mark = 0;
        s->data = &mark;
        s->readable = 0;
        *decode = pcmstream<NATIVE, NT, C>;
    }
    return static_cast<int32_t>(sizeof *s);
}

// ---- XA-style ADPCM ----------------------------------------------------------------------

template <bool NATIVE> using XAHIST = std::conditional_t<NATIVE, int16_t, float>;

// position and bufpos advance together, so outside a loop wrap an empty buf means position stands
// on a multiple of 28. The sample history runs from block to block, so blocks have to be decoded
// in order.
template <bool NATIVE, int C> struct XASTATE {
    const uint8_t *data; // memory: the sample; stream: the chunk's first block
    int32_t bytes;       // of data
    int32_t position;    // frames delivered (memory: the next frame's index)
    int32_t length;      // memory: frames; stream: the chunk's frames
    int32_t loopstart, loopend;
    int32_t bufpos; // the next frame of buf; 28 when empty
    // saved is set once the history for the loop start has been captured; ended makes xastream
    // return -1.
    int32_t saved, ended;
    // The caller's decode slot, kept so that the loop decoder can replace itself; it must stay
    // valid while the voice plays.
    SNDDECODE *slot;
    // s1 and s2 are the running history of each channel; saved1 and saved2 hold it as it was just
    // before the block containing loopstart.
    XAHIST<NATIVE> s1[C], s2[C], saved1[C], saved2[C];
    OUT<NATIVE, int16_t> buf[28 * C];
};
static_assert(sizeof(XASTATE<false, 2>) <= 512);

// Decodes block b of s->data into out; a block beyond the bytes held is silence.
template <bool NATIVE, int C>
void xablock(XASTATE<NATIVE, C> *s, int32_t b, OUT<NATIVE, int16_t> *out) {
    // A mono block is 1 header byte and 14 bytes of codes, a stereo block 2 and 28. Either way it
    // holds 28 frames.
    constexpr int32_t size = 15 * C;
    const int64_t at = static_cast<int64_t>(b) * size;
    // A block must be present in full; a cut-off one is silent as a whole. The history is left as
    // it was.
    if (b < 0 || at + size > s->bytes) {
        std::memset(out, 0, sizeof(OUT<NATIVE, int16_t>) * 28 * C);
        return;
    }
    const uint8_t *p = s->data + at;
    for (int c = 0; c < C; c++) {
        int filter, shift;
        if (C == 1) {
            filter = p[0] >> 4;
            shift = p[0] & 15;
        } else {
            // In stereo the first byte holds both filters and the second both shifts, left in the
            // high nibble. A first byte of 0x12 means filter 1 for left and 2 for right.
            filter = c == 0 ? p[0] >> 4 : p[0] & 15;
            shift = c == 0 ? p[1] >> 4 : p[1] & 15;
        }
        // Mono packs two codes to a byte, the earlier one in the high nibble. Stereo spends one
        // byte per frame, left in the high nibble.
        for (int i = 0; i < 28; i++) {
            int code;
            if (C == 1)
                code = (i & 1) ? p[1 + i / 2] & 15 : p[1 + i / 2] >> 4;
            else
                code = c == 0 ? p[2 + i] >> 4 : p[2 + i] & 15;
            if constexpr (NATIVE)
                out[i * C + c] = iSNDxastep(code, shift, filter, s->s1[c], s->s2[c]);
            else
                out[i * C + c] = iSNDxastepf(code, shift, filter, s->s1[c], s->s2[c]);
        }
    }
}

template <bool NATIVE, int C> int32_t xaoneshot(void *state, int32_t n, void **samples) {
    auto *s = static_cast<XASTATE<NATIVE, C> *>(state);
    if (s->position >= s->length) return -1;
    auto *out = static_cast<OUT<NATIVE, int16_t> *>(*samples);
    for (int32_t k = 0; k < n; k++) {
        if (s->position >= s->length) {
            // Pads the rest and still counts it, so position ends at or past length and the next
            // call returns -1.
            std::memset(out + k * C, 0, sizeof(*out) * C * (n - k));
            s->position += n - k;
            break;
        }
        if (s->bufpos == 28) {
            const int32_t b = s->position / 28;
            // Skips buf when the request and the sample both have room for 28 more frames. Adding
            // 27 to k leaves the last step to the loop, and bufpos stays 28. For n = 100 from the
            // start, three blocks go straight out and 16 frames come from buf, leaving 12 for the
            // next call.
            if (n - k >= 28 && s->position + 28 <= s->length) { // a whole block straight out
                xablock<NATIVE, C>(s, b, out + k * C);
                k += 27;
                s->position += 28;
                continue;
            }
            xablock<NATIVE, C>(s, b, s->buf);
            s->bufpos = 0;
        }
        for (int c = 0; c < C; c++) out[k * C + c] = s->buf[s->bufpos * C + c];
        s->bufpos++;
        s->position++;
    }
    return 0;
}

template <bool NATIVE, int C> int32_t xaloop(void *state, int32_t n, void **samples);

// Installed by xasetup and gives the same output as xaloop, which replaces it in the slot once the
// loop history is saved.
template <bool NATIVE, int C> int32_t xaloopfirst(void *state, int32_t n, void **samples) {
    return xaloop<NATIVE, C>(state, n, samples);
}

template <bool NATIVE, int C> int32_t xaloop(void *state, int32_t n, void **samples) {
    auto *s = static_cast<XASTATE<NATIVE, C> *>(state);
    auto *out = static_cast<OUT<NATIVE, int16_t> *>(*samples);
    for (int32_t k = 0; k < n; k++) {
        // loopend is still played, so the wrap comes one frame after it. The block containing
        // loopstart is decoded again from the saved history, then entered part way: loopstart 100
        // lies in block 3, which begins at frame 84, so bufpos becomes 16.
        if (s->position > s->loopend) {
            s->position = s->loopstart;
            std::memcpy(s->s1, s->saved1, sizeof s->s1);
            std::memcpy(s->s2, s->saved2, sizeof s->s2);
            xablock<NATIVE, C>(s, s->position / 28, s->buf);
            s->bufpos = s->position % 28;
        } else if (s->bufpos == 28) {
            const int32_t b = s->position / 28;
            // On the first pass the history is captured when the block containing loopstart is
            // reached. This has to precede xablock, which changes the history.
            if (!s->saved && b == s->loopstart / 28) {
                std::memcpy(s->saved1, s->s1, sizeof s->s1);
                std::memcpy(s->saved2, s->s2, sizeof s->s2);
                s->saved = 1;
                *s->slot = xaloop<NATIVE, C>;
            }
            xablock<NATIVE, C>(s, b, s->buf);
            s->bufpos = 0;
        }
        for (int c = 0; c < C; c++) out[k * C + c] = s->buf[s->bufpos * C + c];
        s->bufpos++;
        s->position++;
    }
    return 0;
}

// Reads a little-endian signed value from any alignment: bytes FE FF give -2.
inline int16_t le16(const uint8_t *p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

template <bool NATIVE, int C> int32_t xastream(void *state, int32_t n, void **samples) {
    auto *s = static_cast<XASTATE<NATIVE, C> *>(state);
    if (s->ended) return -1;
    auto *out = static_cast<OUT<NATIVE, int16_t> *>(*samples);
    int empty = 0;
    for (int32_t k = 0; k < n; k++) {
        // A loop rather than a single test, because a fetched chunk may hold no frames.
        while (s->position >= s->length) {
            const void *data = nullptr;
            int32_t frames = 0, bytes = 0;
            iSNDmixfetch(&data, &frames, &bytes); // an underrun's chunk is silence: decode it
            // The end of the stream: this block is padded and returned as good, and ended makes
            // the next call return -1.
            if (!data) {
                std::memset(out + k * C, 0, sizeof(*out) * C * (n - k));
                s->ended = 1;
                return 0;
            }
            // Returns with position still at or past length, so the next call fetches again
            // instead of ending.
            if (frames <= 0 && ++empty >= SNDMIX_EMPTYCHUNKS) {
                std::memset(out + k * C, 0, sizeof(*out) * C * (n - k));
                return 0;
            }
            const auto *p = static_cast<const uint8_t *>(data);
            for (int c = 0; c < C; c++) {
                // Each chunk restarts the history from its 8-byte header, two 16-bit values per
                // channel. Mono uses only the first four bytes. A chunk too short for the header
                // starts from zero.
                s->s1[c] = bytes >= 8 ? le16(p + 4 * c) : 0;
                s->s2[c] = bytes >= 8 ? le16(p + 4 * c + 2) : 0;
            }
            s->data = p + 8;
            // Goes negative for a chunk shorter than its header; xablock then finds no block
            // inside the data and writes silence.
            s->bytes = bytes - 8;
            s->length = frames > 0 ? frames : 0;
            s->position = 0;
            // Drops what is left of the previous chunk's last block, since each chunk begins on a
            // block of its own.
            s->bufpos = 28;
        }
        if (s->bufpos == 28) {
            xablock<NATIVE, C>(s, s->position / 28, s->buf);
            s->bufpos = 0;
        }
        for (int c = 0; c < C; c++) out[k * C + c] = s->buf[s->bufpos * C + c];
        s->bufpos++;
        s->position++;
    }
    return 0;
}

template <bool NATIVE, int C> int32_t xaposition(void *state) {
    return static_cast<XASTATE<NATIVE, C> *>(state)->position;
}

template <bool NATIVE, int C, int VARIANT>
int32_t xasetup(void *state, const void *data, int32_t bytes, int32_t length, int32_t loopstart,
                int32_t loopend, SNDDECODE *decode, SNDPOSITION *position) {
    auto *s = static_cast<XASTATE<NATIVE, C> *>(state);
    std::memset(s, 0, sizeof *s);
    s->data = static_cast<const uint8_t *>(data);
    s->bytes = data ? bytes : 0;
    // A stream starts with length 0, so its first call fetches a chunk before decoding.
    s->length = VARIANT == 2 ? 0 : length;
    clamploop(loopstart, loopend, 0);
    s->loopstart = loopstart;
    s->loopend = loopend;
    s->bufpos = 28;
    s->slot = decode;
    *position = nullptr;
    if (VARIANT == 0) {
        *decode = xaoneshot<NATIVE, C>;
        *position = xaposition<NATIVE, C>;
    } else if (VARIANT == 1) {
        *decode = xaloopfirst<NATIVE, C>;
    } else {
        // No sample memory belongs to a stream; data is set from the first chunk. Here ended, not
        // a null pointer, marks the end.
        s->data = nullptr;
        *decode = xastream<NATIVE, C>;
    }
    return static_cast<int32_t>(sizeof *s);
}

// ---- IMA ADPCM ------------------------------------------------------------------------------

template <int C> struct IMASTATE {
    const uint8_t *data;
    int32_t bytes, position, length, loopstart, loopend, ended;
    SNDDECODE *slot;
    int32_t predictor[C], index[C];
    // The saved copies are narrower than the running values: a predictor fits 16 bits, and an
    // index of 0 to 88 fits 8.
    int16_t savedpredictor[C];
    int8_t savedindex[C];
};
static_assert(sizeof(IMASTATE<2>) <= 512);

// Decodes frame i of s->data; a code beyond the bytes held leaves silence.
template <bool NATIVE, int C>
inline void imaframe(IMASTATE<C> *s, int32_t i, OUT<NATIVE, int16_t> *out) {
    // Mono holds two frames per byte, the earlier in the high nibble, so frames 6 and 7 both come
    // from byte 3. Stereo holds one frame per byte, left in the high nibble.
    const int64_t at = C == 1 ? i / 2 : i;
    if (i < 0 || at >= s->bytes) {
        for (int c = 0; c < C; c++) out[c] = 0;
        return;
    }
    const uint8_t b = s->data[at];
    for (int c = 0; c < C; c++) {
        const int code = C == 1 ? ((i & 1) ? b & 15 : b >> 4) : (c == 0 ? b >> 4 : b & 15);
        // Updates predictor and index in place, so frames must be decoded in order and none
        // skipped.
        const int32_t v = iSNDimastep(s->predictor[c], s->index[c], code);
        out[c] = static_cast<OUT<NATIVE, int16_t>>(v);
    }
}

// Frames past length are zeros, but position goes on counting them, which makes the following call
// return -1.
template <bool NATIVE, int C> int32_t imaoneshot(void *state, int32_t n, void **samples) {
    auto *s = static_cast<IMASTATE<C> *>(state);
    if (s->position >= s->length) return -1;
    auto *out = static_cast<OUT<NATIVE, int16_t> *>(*samples);
    for (int32_t k = 0; k < n; k++, s->position++) {
        if (s->position < s->length)
            imaframe<NATIVE, C>(s, s->position, out + k * C);
        else
            for (int c = 0; c < C; c++) out[k * C + c] = 0;
    }
    return 0;
}

// Takes over from imaloopfirst and relies on the state saved there. Every wrap restores that same
// state, so all later laps are identical.
template <bool NATIVE, int C> int32_t imaloop(void *state, int32_t n, void **samples) {
    auto *s = static_cast<IMASTATE<C> *>(state);
    auto *out = static_cast<OUT<NATIVE, int16_t> *>(*samples);
    for (int32_t k = 0; k < n; k++) {
        if (s->position >= s->loopend) {
            s->position = s->loopstart;
            for (int c = 0; c < C; c++) {
                s->predictor[c] = s->savedpredictor[c];
                s->index[c] = s->savedindex[c];
            }
        }
        imaframe<NATIVE, C>(s, s->position++, out + k * C);
    }
    return 0;
}

// Plays from the start up to loopend, then saves the predictor and index reached there and puts
// imaloop in the slot. The first wrap thus carries the decoder state straight on.
template <bool NATIVE, int C> int32_t imaloopfirst(void *state, int32_t n, void **samples) {
    auto *s = static_cast<IMASTATE<C> *>(state);
    auto *out = static_cast<OUT<NATIVE, int16_t> *>(*samples);
    for (int32_t k = 0; k < n; k++) {
        if (s->position >= s->loopend) {
            for (int c = 0; c < C; c++) {
                s->savedpredictor[c] = static_cast<int16_t>(s->predictor[c]);
                s->savedindex[c] = static_cast<int8_t>(s->index[c]);
            }
            *s->slot = imaloop<NATIVE, C>;
            // imaloop takes a pointer to a buffer pointer, so a local one is passed and the
            // caller's *samples still names the start of the block. position is already at
            // loopend, so imaloop wraps at once.
            void *rest = out + k * C;
            return imaloop<NATIVE, C>(state, n - k, &rest);
        }
        imaframe<NATIVE, C>(s, s->position++, out + k * C);
    }
    return 0;
}

// Follows the same fetch, padding and end rules as xastream, but decodes frame by frame without a
// block buffer.
template <bool NATIVE, int C> int32_t imastream(void *state, int32_t n, void **samples) {
    auto *s = static_cast<IMASTATE<C> *>(state);
    if (s->ended) return -1;
    auto *out = static_cast<OUT<NATIVE, int16_t> *>(*samples);
    int empty = 0;
    for (int32_t k = 0; k < n; k++) {
        while (s->position >= s->length) {
            const void *data = nullptr;
            int32_t frames = 0, bytes = 0;
            iSNDmixfetch(&data, &frames, &bytes);
            // Pads this block and leaves the -1 to the next call.
            if (!data) {
                std::memset(out + k * C, 0, sizeof(*out) * C * (n - k));
                s->ended = 1;
                return 0;
            }
            // empty counts over the whole call, not just successive chunks.
            if (frames <= 0 && ++empty >= SNDMIX_EMPTYCHUNKS) {
                std::memset(out + k * C, 0, sizeof(*out) * C * (n - k));
                return 0;
            }
            const auto *p = static_cast<const uint8_t *>(data);
            for (int c = 0; c < C; c++) {
                // The header holds a 16-bit predictor and a 16-bit index per channel. The index
                // comes from the data, so it is clamped before it can select a step.
                const int32_t index = bytes >= 8 ? le16(p + 4 * c + 2) : 0;
                s->predictor[c] = bytes >= 8 ? le16(p + 4 * c) : 0;
                s->index[c] = index < 0 ? 0 : index > 88 ? 88 : index;
            }
            s->data = p + 8;
            s->bytes = bytes - 8;
            s->length = frames > 0 ? frames : 0;
            s->position = 0;
        }
        imaframe<NATIVE, C>(s, s->position++, out + k * C);
    }
    return 0;
}

template <int C> int32_t imaposition(void *state) {
    return static_cast<IMASTATE<C> *>(state)->position;
}

template <bool NATIVE, int C, int VARIANT>
int32_t imasetup(void *state, const void *data, int32_t bytes, int32_t length, int32_t loopstart,
                 int32_t loopend, SNDDECODE *decode, SNDPOSITION *position) {
    auto *s = static_cast<IMASTATE<C> *>(state);
    std::memset(s, 0, sizeof *s);
    s->data = static_cast<const uint8_t *>(data);
    s->bytes = data ? bytes : 0;
    s->length = VARIANT == 2 ? 0 : length;
    // The last argument marks loopend as exclusive, unlike the calls for the other two formats.
    clamploop(loopstart, loopend, 1);
    s->loopstart = loopstart;
    s->loopend = loopend;
    // imaloopfirst writes its successor here, so the slot must outlive the setup call.
    s->slot = decode;
    *position = nullptr;
    if (VARIANT == 0) {
        *decode = imaoneshot<NATIVE, C>;
        *position = imaposition<C>;
    } else if (VARIANT == 1) {
        *decode = imaloopfirst<NATIVE, C>;
    } else {
        s->data = nullptr;
        *decode = imastream<NATIVE, C>;
    }
    return static_cast<int32_t>(sizeof *s);
}

// Slots go in threes, one-shot, looped, streamed, with mono before stereo. 16-bit stereo looped is
// 3 * 3 + 1 = 10, XA stereo streamed is 12 + 3 + 2 = 17 and IMA mono one-shot is 18. The order of
// these lists is the table's numbering, so entries must not be moved.
template <bool NATIVE> void fill(SNDCODECSETUP t[SNDCODEC_SLOTS]) {
    const SNDCODECSETUP pcm[12] = {
        pcmsetup<NATIVE, int8_t, 1, 0>,  pcmsetup<NATIVE, int8_t, 1, 1>,
        pcmsetup<NATIVE, int8_t, 1, 2>,  pcmsetup<NATIVE, int8_t, 2, 0>,
        pcmsetup<NATIVE, int8_t, 2, 1>,  pcmsetup<NATIVE, int8_t, 2, 2>,
        pcmsetup<NATIVE, int16_t, 1, 0>, pcmsetup<NATIVE, int16_t, 1, 1>,
        pcmsetup<NATIVE, int16_t, 1, 2>, pcmsetup<NATIVE, int16_t, 2, 0>,
        pcmsetup<NATIVE, int16_t, 2, 1>, pcmsetup<NATIVE, int16_t, 2, 2>,
    };
    const SNDCODECSETUP adpcm[12] = {
        xasetup<NATIVE, 1, 0>,  xasetup<NATIVE, 1, 1>,  xasetup<NATIVE, 1, 2>,
        xasetup<NATIVE, 2, 0>,  xasetup<NATIVE, 2, 1>,  xasetup<NATIVE, 2, 2>,
        imasetup<NATIVE, 1, 0>, imasetup<NATIVE, 1, 1>, imasetup<NATIVE, 1, 2>,
        imasetup<NATIVE, 2, 0>, imasetup<NATIVE, 2, 1>, imasetup<NATIVE, 2, 2>,
    };
    for (int i = 0; i < 12; i++) t[i] = pcm[i], t[12 + i] = adpcm[i];
}

} // namespace

// A null hook is allowed: iSNDmixfetch then delivers no data and playing streams come to their
// end.
void iSNDmixsetfetch(SNDFETCH fetch) { fetchhook.store(fetch); }

int iSNDmixfetch(const void **data, int32_t *frames, int32_t *bytes) {
    *data = nullptr;
    *frames = 0;
    *bytes = 0;
    // Loaded once into a local, so a hook removed between the test and the call cannot turn into a
    // null call. The outputs are cleared beforehand, so a hook that writes nothing reads as no
    // data.
    const SNDFETCH hook = fetchhook.load();
    return hook ? hook(data, frames, bytes) : 0;
}

void iSNDcodecinit(SNDCODECSETUP table[SNDCODEC_SLOTS], int native) {
    // Slots that no later step fills stay null, so the table can be tested for missing codecs.
    for (int i = 0; i < SNDCODEC_SLOTS; i++) table[i] = nullptr;
    if (native)
        fill<true>(table);
    else
        fill<false>(table);
    // Runs last, since the clearing above would otherwise wipe its entries.
    iSNDspeechcodecs(table, native);
}
