// The byte-pair codec ("BTree") of replays and user records. The packer replaces the most
// frequent pairs of adjacent bytes by byte values the data does not need and writes the
// table of those pairs ahead of the data; unpacking expands every code back into its pair.
//
// Stream, numbers big-endian: 46 FB (or 47 FB and 3 skipped bytes), the unpacked size in
// 3 bytes, the clue byte E, the number of pairs P, P definitions (code, first, second),
// the data, then E 0. In the data E x stands for the byte x itself.
#pragma once

#include <cstdint>

constexpr int32_t BTREE_MAXINPUT = 0xFFFFFF; // the size field holds 24 bits

// The work buffers of the packer, and the output room that always suffices, for n bytes:
// escaping can double the data, and the table and framing take less than 1 KB.
constexpr int64_t BTREE_PackBound(int64_t n) { return 2 * n + 1024; }

// Packs size bytes into output (outsize bytes of room) and returns the packed size; 0 when
// the input is 16 MB or more, the work memory cannot be had, or the output has no room.
// options: non-zero keeps the byte values 0..31 out of the pairs and codes.
int32_t BTREE_Pack(const void *input, int32_t size, void *output, int32_t outsize, int32_t options);
// The unpacked size a stream states; 0 when the bytes are not a byte-pair stream.
int32_t BTREE_GetUnpackedSize(const void *packed, int32_t packedlen);
// Unpacks a whole stream into output, which must hold the stated size, and returns that
// size; 0 for a null or damaged stream (see unpackbtree).
int32_t BTREE_Unpack(const void *packed, int32_t packedlen, void *output);
// A big-endian number of count (1..4) bytes.
uint32_t BTREE_ReadBigEndian(const void *bytes, int count);
