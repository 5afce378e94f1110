// Packed data: the header every packed block starts with, the decoders of the four
// packing methods, and the loading of packed files.
//
// Packed bytes come from disk and are never trusted: every decoder reads only the
// packedlen bytes it is given, writes at most the unpacked size its header states, and
// answers 0 for a stream that would break either bound or does not end where its header
// says. The output buffer must hold the stated size (unpacksize).
#pragma once

#include <cstdint>

// The first byte of a packed block names the method; bit 0 set means a 3-byte field
// that no decoder interprets follows the marker.
enum : uint8_t {
    PACK_REF = 0x10,         // window copy
    PACK_HUFF = 0x30,        // Huffman
    PACK_HUFFSUM1 = 0x32,    // Huffman, output summed once (only with the exact bytes 32 FB)
    PACK_HUFFSUM2 = 0x34,    // Huffman, output summed twice (only with the exact bytes 34 FB)
    PACK_BTREE = 0x46,       // byte pairs
    PACK_RLE = 0x4A,         // run length
    PACK_EXTRA = 0x01,       // the code bit announcing the extra field
    PACK_MARKER = 0xFB,      // second byte of a packed block
    PACK_MARKERALT = 0x32,   // also accepted as the second byte
    PACK_UNITARCHIVE = 0xC0, // first byte of a unit-file archive: never packed data
};

// The short form of the header (code without bit 0); the long form has 3 more bytes
// between the marker and the size.
struct PACKHEADER {
    uint8_t code;
    uint8_t marker;
    uint8_t size[3]; // unpacked size, big-endian
};
static_assert(sizeof(PACKHEADER) == 5);

constexpr int32_t PACK_MAXSIZE = 0xFFFFFF; // the largest size a header can state

// Header length (5 or 8) of a block beginning with a valid marker and a known code, and its
// stated size; 0 when the first len bytes are not such a header.
int packheader(const void *packed, int32_t len, int32_t *size);

// Decodes a packed block into out and returns the unpacked size; 0 when the block is not
// packed data or is damaged. strict: an unknown code or a damaged stream is reported.
int32_t unpack(const void *packed, int32_t packedlen, void *out, int strict);
int32_t unpackstrict(const void *packed, int32_t packedlen, void *out);
int32_t unpackquiet(const void *packed, int32_t packedlen, void *out);
// The unpacked size a header states; 0 when the bytes are not a packed header (a file
// whose first bytes merely look like one answers 0 as well).
int32_t unpacksize(const void *header, int32_t len);

// The decoders of the four methods, each over a whole block (header included).
int32_t unpackref(const void *packed, int32_t packedlen, void *out);
int32_t unpackhuff(const void *packed, int32_t packedlen, void *out);
int32_t unpackbtree(const void *packed, int32_t packedlen, void *out);
int32_t unpackrle(const void *packed, int32_t packedlen, void *out);

// Reads up to 256 bytes at position of an open file (the length less 8, at least 8) and
// answers the unpacked size, or length when the bytes are not packed; the file position is
// restored. The handle is one of the file layer's (fileio.h).
int32_t filepackedsize(int32_t handle, int32_t position, int32_t length);
// filepackedsize over the named file; 0 when it does not exist.
int32_t unpackedfilesize(const char *name);
// A new heap block (allocation flags as reservememadr) with the unpacked contents of the
// file, or the file as it is when it is not packed; null on failure.
void *loadpack(const char *name, uint32_t flags);
void *loadpackfile(const char *name, uint32_t flags);
// Loads the file into buffer (bufsize bytes): a packed file is unpacked, a plain file is
// copied as it is. Returns buffer, or null when the file is missing, empty, damaged or
// larger than the buffer. strict: a bad pack code or damaged data is reported.
void *loadunpackadr(const char *name, void *buffer, int32_t bufsize, int strict);
void *loadunpackfile(const char *name, void *buffer, int32_t bufsize);
void *loadunpackfilequiet(const char *name, void *buffer, int32_t bufsize);
