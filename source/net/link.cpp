// Stand-in for the link session until networking is built: without a session every call
// answers "not connected". A test or tool may open an in-process session with a peer of
// its own (LINK_Connect), which sees what is sent and delivers what comes back.
#include "link.h"

#include "loopback.h"

#include "systask.h"
#include "timer.h"

#include <array>
#include <atomic>
#include <cstring>

namespace {

// One queued message; length says how much of bytes counts, and the rest may be left over from an
// earlier packet.
struct Packet {
    int length;
    std::array<uint8_t, LINK_MAXDATA> bytes;
};

const LINK_Peer *peer = nullptr;
int failed = 0;
std::array<Packet, LINK_RINGPACKETS> ring{};
// The oldest packet sits at head and the next free slot is (head + count) % LINK_RINGPACKETS: with
// head on the last slot and count 2, that is slot 1.
int head = 0, count = 0;

bool up() { return peer && !failed; }

// While this is set, the calls below go to the endpoint and leave the in-process session alone.
// Each loads it once, so the pointer tested is the pointer used.
std::atomic<LINK_Endpoint *> attached{nullptr};

// The peer may call LINK_Deliver from its poll, so callers poll before they test the session or
// the ring.
void pollpeer() {
    systemtasks(0);
    if (peer && peer->poll) peer->poll();
}

} // namespace

// Packets still queued from an earlier session are dropped and its failure is cleared.
void LINK_Connect(const LINK_Peer *p) {
    peer = p;
    failed = 0;
    head = count = 0;
}

// Copies the data, so the caller may reuse its buffer. Returns 0, queueing nothing, when the ring
// is full or the length is out of range.
int LINK_Deliver(const void *data, int length) {
    if (count == LINK_RINGPACKETS || length < 0 || length > LINK_MAXDATA) return 0;
    Packet &p = ring[(head + count) % LINK_RINGPACKETS];
    p.length = length;
    std::memcpy(p.bytes.data(), data, size_t(length));
    count++;
    return 1;
}

int LINK_SendData(const void *data, int length) {
    if (LINK_Endpoint *e = attached.load()) return LINK_EndSendData(e, data, length);
    systemtasks(0);
    if (!up()) return -1;
    if (length < 0 || length > LINK_MAXDATA) return 0;
    if (peer->sent) peer->sent(static_cast<const uint8_t *>(data), length);
    return length;
}

// A packet longer than maximum is cut to fit, and when it is also removed its tail is lost. An
// empty ring and an empty packet both give 0.
static int take(void *buffer, int maximum, bool remove) {
    if (count == 0) return 0;
    const Packet &p = ring[head];
    const int n = maximum < p.length ? maximum : p.length;
    if (n > 0) std::memcpy(buffer, p.bytes.data(), size_t(n));
    if (remove) {
        head = (head + 1) % LINK_RINGPACKETS;
        count--;
    }
    return n;
}

int LINK_ReceiveData(void *buffer, int maximum) {
    if (LINK_Endpoint *e = attached.load()) return LINK_EndReceiveData(e, buffer, maximum);
    pollpeer();
    if (!up()) return -1;
    return take(buffer, maximum, true);
}

// Unlike LINK_ReceiveData, a session that is down gives 0 here, the same as nothing waiting.
int LINK_PeekData(void *buffer, int maximum) {
    if (LINK_Endpoint *e = attached.load()) return LINK_EndPeekData(e, buffer, maximum);
    pollpeer();
    if (!up()) return 0;
    return take(buffer, maximum, false);
}

int LINK_DiscardData() {
    if (LINK_Endpoint *e = attached.load()) return LINK_EndDiscardData(e);
    pollpeer();
    if (!up()) return -1;
    if (count == 0) return 0;
    head = (head + 1) % LINK_RINGPACKETS;
    count--;
    return 1;
}

// Splits the block into packets: 2 * LINK_MAXDATA + 1 bytes go as two full ones and one of a
// single byte. A piece not taken whole fails the session, since the receiver counts on every byte.
void LINK_SendBlock(const void *data, int length) {
    if (LINK_Endpoint *e = attached.load()) return LINK_EndSendBlock(e, data, length);
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    for (int at = 0; at < length; at += LINK_MAXDATA) {
        const int n = length - at < LINK_MAXDATA ? length - at : LINK_MAXDATA;
        if (LINK_SendData(bytes + at, n) != n) {
            LINK_MarkFailed();
            return;
        }
    }
}

// Blocks until length bytes have come or the session fails; it returns nothing, so failure shows
// through LINK_IsBroken.
void LINK_ReceiveBlock(void *buffer, int length) {
    if (LINK_Endpoint *e = attached.load()) return LINK_EndReceiveBlock(e, buffer, length);
    uint8_t *bytes = static_cast<uint8_t *>(buffer);
    const int rate = timerrate() > 0 ? timerrate() : 100;
    int at = 0;
    uint32_t start = readticks();
    // The first packet may take 60 seconds, each later one 10: at 100 ticks a second, 6000 and
    // then 1000.
    int limit = 60 * rate;
    while (at < length) {
        if (!up()) return;
        uint8_t piece[LINK_MAXDATA];
        const int n = LINK_ReceiveData(piece, LINK_MAXDATA);
        if (n > 0) {
            const int keep = n < length - at ? n : length - at;
            std::memcpy(bytes + at, piece, size_t(keep));
            at += n;
            start = readticks();
            limit = 10 * rate;
        } else if (n < 0 || int(ticksince(start)) >= limit) {
            LINK_MarkFailed();
            return;
        } else {
            tickpause();
        }
    }
}

int LINK_IsBroken() {
    if (LINK_Endpoint *e = attached.load()) return LINK_EndIsBroken(e);
    return failed ? 1 : 0;
}
void LINK_MarkFailed() {
    if (LINK_Endpoint *e = attached.load()) return LINK_EndMarkFailed(e);
    failed = 2;
}
// The exchange hands the endpoint to one caller only, so two closes at once cannot both end it.
void LINK_Close() {
    if (LINK_Endpoint *e = attached.exchange(nullptr)) return LINK_EndClose(e);
    peer = nullptr;
    head = count = 0;
}

// The stand-in session carries game data only: its input-frame calls take nothing.
int LINK_SendInputFrames(const void *data, int length) {
    if (LINK_Endpoint *e = attached.load()) return LINK_EndSendInputFrames(e, data, length);
    return up() ? 0 : -1;
}
int LINK_ReceiveInputFrames(void *buffer, int maximum) {
    if (LINK_Endpoint *e = attached.load()) return LINK_EndReceiveInputFrames(e, buffer, maximum);
    return up() ? 0 : -1;
}

void LINK_Attach(LINK_Endpoint *end) { attached.store(end); }
LINK_Endpoint *LINK_Attached() { return attached.load(); }
