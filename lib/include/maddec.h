// The movie frame decoder: "MAD" frame chunks decoded into the packed 4:2:0 frame buffer,
// and the frame buffer converted to YUY2.
//
// Frame buffer: width x height x 2 bytes; each row holds width / 2 little-endian 32-bit
// words, one per horizontal pixel pair, whose bytes in memory order are V, U, Y of the
// right pixel, Y of the left pixel. Samples are 7-bit; a chroma row serves two picture rows.
#pragma once

#include <cstddef>
#include <cstdint>

// The frame chunk's head.
constexpr size_t MAD_HEADSIZE = 24;

struct MadFrameHead {
    char kind = 0;         // 'k' key, 'm' predicted reference, 'e' disposable predicted
    uint32_t length = 0;   // whole chunk, head included
    uint32_t duration = 0; // milliseconds, 16.16
    int width = 0;
    int height = 0;
    int q = 0;
};

// Reads a frame chunk's head; false when the tag, length or size is not a frame's.
bool madreadhead(const uint8_t *chunk, size_t len, MadFrameHead &head);

// Starts a frame: builds the tables on first use, loads the bit window from the bitstream
// (which is never read past its len bytes; past them it reads zeros) and computes the
// dequantisation table for the quantiser scale.
void madstartframe(const uint8_t *bits, size_t len, int predicted, int q);

// Decodes the macroblock at pixel (x, y) into out; ref is the reference frame (unused by a
// key frame). Motion that would leave the reference picture is clamped to its edge.
void maddecodemacroblock(const uint32_t *ref, uint32_t *out, int x, int y, int width, int height);

// Decodes a whole frame chunk of the given size into out, predicting from ref. Answers 0,
// -1 for a chunk that is not a frame, -2 for a frame of another size, -3 for a predicted
// frame without a reference.
int maddecodeframe(const uint8_t *chunk, size_t len, const uint32_t *ref, uint32_t *out, int width,
                   int height);

// Converts one frame row into YUY2: Y(left), U, Y(right), V per pixel pair.
void yuvtoyuy2row(const uint32_t *row, uint8_t *dst, int width);

// A 7-bit sample as a YUY2 byte (0 -> 16, 127 -> 239).
inline uint8_t madtoyuy2(int v) { return uint8_t(16 + (7 * v + 3) / 4); }

// --- coding tables, shared with the encoder ---

// Storage index (8u + v, u the horizontal frequency) of the k-th coefficient in scan order.
extern const uint8_t madscan[64];
// The default intra weights, storage order.
extern const uint8_t madweight[64];

// One run/level code, without its sign bit.
struct MadAcCode {
    uint16_t bits;
    uint8_t length;
    uint8_t run;
    uint8_t level;
};
extern const MadAcCode madaccodes[];
extern const int madaccodecount;

// The dequantisation table for a quantiser scale (entry 0 is one half in 16.16).
void madquanttable(int q, int32_t table[64]);

// The inverse DCT of one block of 16.16 values in storage order into out[y * 8 + x], 16.16.
void madidct(const int32_t in[64], int32_t out[64]);

// Bit writer matching the decoder's reader (16-bit little-endian words, most significant
// bit first).
struct MadBitWriter {
    uint8_t *buf = nullptr;
    size_t cap = 0;
    size_t used = 0; // bytes of whole words written
    uint32_t acc = 0;
    int count = 0;
    bool overflow = false;

    void put(uint32_t value, int bits);
    void putsmall(int value); // -16..16
    // A run/level pair (level non-zero), by table code or escape.
    void putac(int run, int level);
    void puteob() { put(2, 2); }
    // Pads to a whole word and answers the bytes written.
    size_t finish();
};

// Converts a frame into the current window in 15- or 16-bit RGB at (x, y): scaling type 0
// one picture row per output row; 1 each pixel doubled across on every second row (the
// rows between untouched); 2 as 1 with the rows between averaged from their neighbours; 3
// as 2 with the doubled pixels interpolated too. Answers 0, -1 for a scaling type above 3,
// -2 for a window depth other than 15 or 16.
int drawyuvframe(int x, int y, const uint32_t *frame, int width, int height, int scaling);

// One sample triple as 8-bit RGB (the BT.601 full-range matrix on 7-bit samples).
void madrgb(int y, int u, int v, int rgb[3]);
