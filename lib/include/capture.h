// The packet event log: a ring of fixed-size records in which the packet layers, the
// serial and IPX transports and the net services note what happens on the wire. Nothing
// is recorded unless the log was made (initcapture) and the caller's level asks for it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Recording levels (0 off, 1..5 more detail): the packet layers and serial transports
// test packetcapturelevel, the net services, IPX and the gathering protocol
// netcapturelevel.
extern std::atomic<int> packetcapturelevel;
extern std::atomic<int> netcapturelevel;
// The print switch: each record is also printed to the debug console as it comes.
extern std::atomic<int> captureprint;
// A character printed after the tick of each printed record (0: none).
extern std::atomic<char> capturemark;

enum : uint8_t {
    CAPTURE_LABEL = 1,
    CAPTURE_VALUE = 2,
    CAPTURE_DATA = 4,
    CAPTURE_ATTENTION = 8,
};

constexpr int CAPTURE_TEXT = 53;

// One record of the ring.
struct CAPTURERECORD {
    uint32_t tick;           // tickcount when recorded
    uint32_t value;          // when CAPTURE_VALUE
    uint8_t datalength;      // data bytes stored
    uint8_t connection;      // the packet layer's connection number (0: none)
    uint8_t flags;           // CAPTURE_*
    char text[CAPTURE_TEXT]; // the data bytes, then the label and a zero byte
};
static_assert(sizeof(CAPTURERECORD) == 64);
static_assert(offsetof(CAPTURERECORD, datalength) == 8 && offsetof(CAPTURERECORD, text) == 11);

// Makes the log of entries records from the heap the flags pick; 1 when the log exists.
int initcapture(int entries, uint32_t heapflags);
// Records an event; 1 when recorded, 0 when there is no log. Callers test the level.
int capturepacket(const char *label, const uint32_t *value, const void *data, int length,
                  int attention, int connection);
// Writes the whole log oldest first to the file ("con:": standard error) and frees it;
// 1 when written.
int dumpcapture(const char *filename);

// For tests: the records held, oldest first (0 when there is no log), and one of them.
int capturecount();
int capturerecord(int index, CAPTURERECORD *out);
