/*
 * Keeps the latest packets in a fixed ring of records, each holding a tick, an optional value and
 * a text area shared by data and label. The ring exists only between initcapture and dumpcapture,
 * which writes it out as text and frees it; outside that span capturepacket stores nothing and
 * answers 0. One lock, made on first use, guards the ring's block, its capacity and its positions,
 * so every entry point makes the lock and takes it before looking at them.
 */
#include "capture.h"

#include "debugprint.h"
#include "loadfile.h"
#include "mem.h"
#include "mutex.h"
#include "timer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

std::atomic<int> packetcapturelevel{0};
std::atomic<int> netcapturelevel{0};
// When nonzero, capturepacket also prints each record it stores, with capturemark after the tick.
std::atomic<int> captureprint{0};
std::atomic<char> capturemark{0};

namespace {

// The ring: one block of a capacity word and the records.
struct CAPTURERING {
    uint32_t capacity;
    // Declared with one element, but the block is reserved for the full capacity and slot() steps
    // past the first.
    CAPTURERECORD records[1];
};
constexpr size_t RING_HEADER = offsetof(CAPTURERING, records);
static_assert(RING_HEADER == 4);

std::once_flag lockonce;
MUTEX *capturelock = nullptr;
uint8_t *ringblock = nullptr; // null: no log
int capacity = 0;
// Record i, counted from the oldest, lies at (oldest + i) % capacity; count never exceeds
// capacity.
int oldest = 0;
int count = 0;

CAPTURERECORD *slot(int index) {
    return reinterpret_cast<CAPTURERECORD *>(ringblock + RING_HEADER) + index;
}

void makelock() {
    std::call_once(lockonce, [] { capturelock = allocmutex(); });
}

// The label of a record: after its data, at most the rest of the text.
std::string labelof(const CAPTURERECORD &r) {
    // The length is bounded by the room left, since a label that fills the text has no zero byte
    // after it.
    if (!(r.flags & CAPTURE_LABEL)) return {};
    const size_t room = CAPTURE_TEXT - r.datalength;
    const char *at = r.text + r.datalength;
    return std::string(at, strnlen(at, room));
}

void appendf(std::string &out, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string &out, const char *fmt, ...) {
    char line[128];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    // vsnprintf answers the untruncated length, so a longer piece is cut to the 127 characters
    // that fit in line.
    if (n > 0) out.append(line, static_cast<size_t>(n) < sizeof line ? n : sizeof line - 1);
}

char shown(uint8_t byte) { return byte < 0x20 || byte > 0x7F ? '_' : static_cast<char>(byte); }

} // namespace

int initcapture(int entries, uint32_t heapflags) {
    makelock();
    lockmutex(capturelock);
    if (!ringblock && entries > 0) {
        // The 64 must match the record size that slot() steps by, and the 4 is RING_HEADER: 100
        // entries take 6404 bytes. The 64-bit product lets an oversized request be refused rather
        // than wrap.
        const int64_t bytes = static_cast<int64_t>(entries) * 64 + 4;
        if (bytes <= INT32_MAX) {
            ringblock = static_cast<uint8_t *>(
                reservememadr("capturebuf", static_cast<int32_t>(bytes), heapflags));
        }
        if (ringblock) {
            const uint32_t cap = static_cast<uint32_t>(entries);
            std::memcpy(ringblock, &cap, 4);
            capacity = entries;
            oldest = 0;
            count = 0;
        }
    }
    // An existing ring is kept with its contents and old capacity, and still answers 1.
    const int exists = ringblock ? 1 : 0;
    unlockmutex(capturelock);
    return exists;
}

int capturepacket(const char *label, const uint32_t *value, const void *data, int length,
                  int attention, int connection) {
    makelock();
    lockmutex(capturelock);
    if (!ringblock) {
        unlockmutex(capturelock);
        return 0;
    }
    // In a full ring this is the oldest record's slot, which is overwritten: with capacity 4,
    // oldest 1 and count 4 it is slot 1, and oldest moves on to 2.
    CAPTURERECORD *r = slot((oldest + count) % capacity);
    if (count == capacity)
        oldest = (oldest + 1) % capacity;
    else
        count++;

    const size_t labellen = label ? strnlen(label, CAPTURE_TEXT) : 0;
    size_t datalen = data && length > 0 ? static_cast<size_t>(length) : 0;
    // The label has priority and the data is cut to what remains; a label that fills the text
    // leaves no data, and CAPTURE_DATA stays clear.
    if (datalen > CAPTURE_TEXT - labellen) datalen = CAPTURE_TEXT - labellen;

    r->tick = tickcount.load();
    r->value = value ? *value : 0;
    r->datalength = static_cast<uint8_t>(datalen);
    r->connection = static_cast<uint8_t>(connection);
    r->flags =
        static_cast<uint8_t>((label ? CAPTURE_LABEL : 0) | (value ? CAPTURE_VALUE : 0) |
                             (datalen ? CAPTURE_DATA : 0) | (attention ? CAPTURE_ATTENTION : 0));
    // A reused slot still holds the text of the record it replaces.
    std::memset(r->text, 0, sizeof r->text);
    if (datalen) std::memcpy(r->text, data, datalen);
    if (labellen) std::memcpy(r->text + datalen, label, labellen);
    // The zero byte ends the label when there is room for it; a label that fills the text
    // is bounded by the record instead.

    if (captureprint.load()) {
        const char mark = capturemark.load();
        const char marktext[2] = {mark, 0};
        debugprintf(nullptr, 0, "%08x%s[%02x] %4.4s %08x %20s %4d bytes\n", r->tick, marktext,
                    r->connection, attention ? "ATTN" : "", r->value, labelof(*r).c_str(), length);
    }
    unlockmutex(capturelock);
    return 1;
}

int dumpcapture(const char *filename) {
    makelock();
    lockmutex(capturelock);
    if (!ringblock || !filename) {
        unlockmutex(capturelock);
        return 0;
    }
    std::string out;
    for (int i = 0; i < count; i++) {
        const CAPTURERECORD &r = *slot((oldest + i) % capacity);
        const char *attn = (r.flags & CAPTURE_ATTENTION) ? "ATTN" : "    ";
        if (r.connection)
            appendf(out, "%08x %4s %02x:", r.tick, attn, r.connection);
        else
            appendf(out, "%08x %4s   :", r.tick, attn);
        // Both branches fill 15 columns, which keeps the labels aligned.
        if (r.flags & CAPTURE_VALUE)
            appendf(out, " %08x %c%c%c%c ", r.value, shown(r.value >> 24 & 0xFF),
                    shown(r.value >> 16 & 0xFF), shown(r.value >> 8 & 0xFF), shown(r.value & 0xFF));
        else
            out.append(15, ' ');
        if (r.flags & CAPTURE_LABEL) {
            out += labelof(r);
            out += ' ';
        }
        if (r.flags & CAPTURE_DATA)
            for (int b = 0; b < r.datalength; b++)
                appendf(out, " %02x", static_cast<uint8_t>(r.text[b]));
        out += '\n';
    }
    int written;
    if (std::strcmp(filename, "con:") == 0) {
        written = std::fwrite(out.data(), 1, out.size(), stderr) == out.size() ? 1 : 0;
        std::fflush(stderr);
    } else {
        written = savefileadr(filename, out.data(), static_cast<int32_t>(out.size())) ==
                          static_cast<int32_t>(out.size())
                      ? 1
                      : 0;
    }
    // The ring goes even when writing failed, so capturing needs a new initcapture; a null
    // filename returned earlier and kept it.
    releasememadr(ringblock);
    ringblock = nullptr;
    capacity = oldest = count = 0;
    unlockmutex(capturelock);
    return written;
}

int capturecount() {
    makelock();
    lockmutex(capturelock);
    const int n = ringblock ? count : 0;
    unlockmutex(capturelock);
    return n;
}

int capturerecord(int index, CAPTURERECORD *out) {
    makelock();
    lockmutex(capturelock);
    const int ok = ringblock && out && index >= 0 && index < count;
    // Copied under the lock, so a later capture or dump can't change what the caller holds. Index
    // 0 is the oldest record.
    if (ok) *out = *slot((oldest + index) % capacity);
    unlockmutex(capturelock);
    return ok ? 1 : 0;
}
