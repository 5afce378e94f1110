// Overlap-safe moves, pattern fills and the GUID comparison.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies count bytes; safe for overlapping ranges in either direction.
void blockmove(const void *src, void *dst, size_t count);
void clearmem(void *dst, size_t count);
// Fill count bytes with a 1-, 2- or 4-byte pattern repeated in memory order from dst.
void fillmembyte(void *dst, size_t count, uint8_t pattern);
void fillmemword(void *dst, size_t count, uint16_t pattern);
void fillmemdword(void *dst, size_t count, uint32_t pattern);
// 1 when the two 16-byte GUIDs are equal.
int sameguid(const void *a, const void *b);
