// The manager journal's reader: the checks a journal's bytes must pass before any record is
// replayed. It needs nothing of the game, so that its fuzz target builds it alone.
#include "emanagerjournal.h"

#include "emanager.h"

#include <cstring>

namespace {

// Decides whether a run of bytes is a well-formed journal, reading nothing but the bytes and
// keeping no state. The head, the body's length and the record count are settled first, and the
// walk over the records relies on them: each 24-byte step then lies wholly inside the buffer. The
// first fault ends the check with its text in error.
int32_t get32(const uint8_t *p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}

} // namespace

// The recorder asks this too, so it cannot write a kind that the reader would refuse. Chat lines
// and the ask, choosing and not-in-menu messages fall to the default.
int EMANAGER_JournalKind(int kind) {
    switch (kind) {
        case EMANAGER_MSG_READY:
        case EMANAGER_MSG_COMMAND:
        case EMANAGER_MSG_SUBSTITUTE:
        case EMANAGER_MSG_WARMUP:
        case EMANAGER_MSG_DRAG:
        case EMANAGER_MSG_SWAP:
        case EMANAGER_MSG_PITCHCHANGE:
        case EMANAGER_MSG_NEXTPITCHER: return 1;
        default: return 0;
    }
}

bool EMANAGER_JournalParse(const uint8_t *data, size_t size, std::string *error) {
    if (!data || size < EMANAGER_JOURNALHEAD ||
        std::memcmp(data, EMANAGER_journalMagic, EMANAGER_JOURNALHEAD) != 0) {
        *error = "it is not a manager journal (no QVMJRNL1 head)";
        return false;
    }
    const size_t body = size - EMANAGER_JOURNALHEAD;
    // A body of 50 bytes is two whole records and two bytes over, so record 3 is named. A head
    // with no body passes as a journal of no records.
    if (body % EMANAGER_MSGBYTES) {
        *error = "record " + std::to_string(body / EMANAGER_MSGBYTES + 1) + " is cut short";
        return false;
    }
    if (body / EMANAGER_MSGBYTES > size_t(EMANAGER_JOURNALMAXRECORDS)) {
        *error = "it holds more than " + std::to_string(EMANAGER_JOURNALMAXRECORDS) + " records";
        return false;
    }
    // Starting from 0 refuses a first record with a negative tick. Equal ticks pass, since several
    // changes can fall on one tick.
    int32_t last = 0;
    for (size_t at = EMANAGER_JOURNALHEAD, n = 1; at < size; at += EMANAGER_MSGBYTES, n++) {
        const uint8_t *m = data + at;
        const int kind = m[0] | m[1] << 8;
        const int32_t tick = get32(m + 4);
        const std::string record = "record " + std::to_string(n);
        if (!EMANAGER_JournalKind(kind)) {
            *error = record + " is of kind " + std::to_string(kind) + ", which no journal holds";
            return false;
        }
        if (m[2] || m[3]) {
            *error = record + " has its unused bytes set";
            return false;
        }
        if (tick < last) {
            *error = record + " goes back to tick " + std::to_string(tick) + " after tick " +
                     std::to_string(last);
            return false;
        }
        last = tick;
    }
    return true;
}
