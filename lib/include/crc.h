// The library's CRC-16: reflected, polynomial 0xA001 (the CRC-16/ARC table), start value
// 0xFBC3, no final XOR. File trailers, the heap dump and the reliable packet layer use it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint16_t CRC16_START = 0xFBC3;

// Continues a CRC-16 register over len bytes.
uint16_t crc16update(uint16_t crc, const void *data, size_t len);
// The CRC-16 of len bytes from the library's start value.
uint16_t crc16(const void *data, size_t len);
