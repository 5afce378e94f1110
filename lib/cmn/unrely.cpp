/*
 * Carries packets over a transport as small frames with a CRC, without acknowledging or resending
 * them, so a frame that is damaged or finds the line busy is lost. Opening sets up the state
 * inside the connection's buffer and waits until a first good frame arrives. After that, received
 * bytes go through findframe to the owner's receive function, while unrelyprocessconnection counts
 * down activity and sends keep-alives. A failure or the peer's close moves the connection from the
 * active list to the closed list, and its memory stays in place until unrelyclosepacketconnection
 * releases it.
 */
#include "unrely.h"

#include "capture.h"
#include "crc.h"
#include "ddlayer.h"
#include "debugprint.h"
#include "fatal.h"
#include "mem.h"
#include "systask.h"
#include "thread.h"
#include "timer.h"

#include <cstring>
#include <new>

namespace {

constexpr const char *UNRELYFILE = "cmn\\unrely";
constexpr uint8_t MARKER = 0xFE;
// Sits in the length byte, so 255 can never be a data length.
constexpr uint8_t CLOSECODE = 0xFF;
// Marker, length or close code, then the CRC with its high byte first.
constexpr int HEADER = 4;

// The connection's state at the front of its buffer. The lock keeps frames of the pump
// and of sending threads from interleaving on the line.
struct UNRELYSTATE {
    PKTCONN *conn;
    const PKTTRANSPORT *transport;
    int32_t packetsize;
    // 1 when pktclaimbuffer allocated the buffer, which releasestate must then free.
    uint8_t allocated;
    // Set by findframe on a good frame that is not a close, even an empty one; the open loop waits
    // for it.
    std::atomic<uint8_t> connected;
    uint16_t number;
    MUTEX *lock;
    uint8_t *recvbuffer;
    int32_t recvsize;
    // Bytes held in recvbuffer; on a stream, an unfinished frame stays here between reads.
    int32_t recvfill;
    // Ticks left before keep-alives begin, counted down from the connection's timeout1.
    int32_t keepalive;
    PKTDISCFUNC disconnect; // the owner's, set aside while the open waits
    // The buffer's address before alignment, the one that has to be freed.
    void *block;
};

std::atomic<uint16_t> connectionnumber{0};

// Rounds n up to a multiple of a: alignup(13, 8) is 20 / 8 * 8 = 16.
size_t alignup(size_t n, size_t a) { return (n + a - 1) / a * a; }

// The extra alignof - 1 bytes let the state be aligned wherever the buffer starts. The receive
// area follows the state directly, so 254 and 508 must match recvsize in the open.
size_t buffersize(bool datagram) {
    return alignof(UNRELYSTATE) - 1 + sizeof(UNRELYSTATE) + (datagram ? 254 : 508);
}

// The aligned address is worked out afresh on each call, so conn->buffer must not change while the
// state lives.
UNRELYSTATE *stateof(PKTCONN *conn) {
    if (!conn || !conn->buffer) return nullptr;
    const uintptr_t at = reinterpret_cast<uintptr_t>(conn->buffer);
    return reinterpret_cast<UNRELYSTATE *>(alignup(at, alignof(UNRELYSTATE)));
}

void capture(int level, const char *label, UNRELYSTATE *s, const uint32_t *value = nullptr,
             const void *data = nullptr, int length = 0, int attention = 0) {
    if (packetcapturelevel.load() >= level)
        capturepacket(label, value, data, length, attention, s ? (s->number & 0xFF) : 0);
}

// The CRC bytes count as zero, so the sender can fill them in afterwards and the receiver can
// check a frame without altering it.
uint16_t framecrc(const uint8_t *frame, int datalength) {
    const uint8_t head[HEADER] = {frame[0], frame[1], 0, 0};
    const uint16_t crc = crc16update(CRC16_START, head, HEADER);
    return crc16update(crc, frame + HEADER, static_cast<size_t>(datalength));
}

// Writes a whole frame under the connection's lock; 1 when all of it went out.
int writeframe(UNRELYSTATE *s, uint8_t *frame, int datalength) {
    const int length = HEADER + datalength;
    lockmutex(s->lock);
    int result = 0;
    // Room is checked under the lock, so no other sender using it can take the space before the
    // write. A frame that does not fit is dropped, not queued.
    if (s->transport->room(s->conn) >= length) {
        const uint16_t crc = framecrc(frame, datalength);
        frame[2] = static_cast<uint8_t>(crc >> 8);
        frame[3] = static_cast<uint8_t>(crc & 0xFF);
        const int written = s->transport->write(s->conn, frame, length);
        result = written == length ? 1 : 0;
        if (!result) {
            const uint32_t len = static_cast<uint32_t>(length);
            capture(1, "write failure", s, &len, frame, length, 1);
        }
    } else {
        capture(3, "busy", s, nullptr, nullptr, 0, 1);
    }
    unlockmutex(s->lock);
    return result;
}

int sendcontrol(UNRELYSTATE *s, uint8_t code) {
    uint8_t frame[HEADER] = {MARKER, code, 0, 0};
    return writeframe(s, frame, 0);
}

// Removal from the active list is the gate: the call that succeeds closes the transport and calls
// disconnect, and a repeated call stops there. The state is not freed, because callers up the
// stack still use it.
void shutdownconnection(UNRELYSTATE *s) {
    PKTCONN *conn = s->conn;
    capture(2, "shutdownconn", s, nullptr, nullptr, 0, 1);
    if (!pktunlistactive(conn)) {
        capture(1, "dup shutdown", s, nullptr, nullptr, 0, 1);
        return;
    }
    capture(1, "disconnect", s, nullptr, nullptr, 0, 1);
    conn->activity.store(0);
    s->transport->close(conn);
    conn->disconnect(conn, conn);
    capture(2, "connclosed", s, nullptr, nullptr, 0, 1);
    pktlistclosed(conn);
}

// Finds one frame in n bytes and acts on it; answers the bytes consumed.
int findframe(UNRELYSTATE *s, const uint8_t *p, int n) {
    int skip = 0;
    if (s->transport->datagram) {
        if (n > 0 && p[0] != MARKER) {
            capture(4, "grbg", s, nullptr, nullptr, 0, 1);
            return n;
        }
    } else {
        while (skip < n && p[skip] != MARKER) skip++;
        if (skip == n) {
            if (n) capture(4, "grbg", s, nullptr, nullptr, 0, 1);
            return n;
        }
    }
    if (n - skip < HEADER) return skip;
    const uint8_t *f = p + skip;
    const int length = f[1];
    if (length == CLOSECODE) {
        if (framecrc(f, 0) == (f[2] << 8 | f[3])) {
            capture(2, "closeconnmsg", s, nullptr, nullptr, 0, 1);
            shutdownconnection(s);
        }
        return skip + HEADER;
    }
    // If the impossible length is itself a marker, it may begin the real frame, so just one byte
    // is skipped: FE FE 05 is searched again from the second FE.
    if (length > s->packetsize) {
        capture(4, "grbg", s, nullptr, nullptr, 0, 1);
        return skip + (length == MARKER ? 1 : 2);
    }
    if (n - skip < HEADER + length) return skip;
    // Only the marker and length are skipped, since the supposed data may contain the start of a
    // genuine frame.
    if (framecrc(f, length) != (f[2] << 8 | f[3])) {
        capture(4, "grbg", s, nullptr, nullptr, 0, 1);
        return skip + 2;
    }
    PKTCONN *conn = s->conn;
    // Restarts the time-out, but does not revive a connection whose activity is already 0.
    if (conn->activity.load() != 0) conn->activity.store(packetlayer_timeout.load());
    s->connected.store(1);
    if (length) {
        capture(3, "recv", s, nullptr, f + HEADER, length);
        // The data lies in recvbuffer and is overwritten or moved by later receiving, so the
        // pointer is good only during this call.
        conn->receive(conn, f + HEADER, length);
    }
    return skip + HEADER + length;
}

void releasestate(PKTCONN *conn, UNRELYSTATE *s) {
    freemutex(s->lock);
    // Both values are copied out because the state that holds them is destroyed before the block
    // is released.
    const bool allocated = s->allocated;
    void *block = s->block;
    s->~UNRELYSTATE();
    if (allocated) {
        releasememadr(block);
        conn->buffer = nullptr;
    }
}

} // namespace

const PKTLAYER unreliablelayer = {PKTLAYER_UNRELIABLE, unrelyopenpacketconnection, unrelysendpacket,
                                  unrelyprocessconnection, unrelyclosepacketconnection};

// With a null conn it answers the buffer size needed instead of opening. Otherwise it blocks until
// the peer is heard, the wait is aborted or the connection goes inactive.
int unrelyopenpacketconnection(PKTCONN *conn, const PKTTRANSPORT *transport, int packetsize, int) {
    packetsize = pktcheckopen(UNRELYFILE, conn, transport, packetsize, HEADER);
    if (!packetsize) return 0;
    if (packetsize < transport->minpacket) packetsize = transport->minpacket;
    if (packetsize > PKT_MAXPACKET) packetsize = PKT_MAXPACKET;
    const bool datagram = transport->datagram != 0;
    const size_t need = buffersize(datagram);
    if (!conn) return static_cast<int>(need);

    bool allocated;
    if (!pktclaimbuffer(UNRELYFILE, conn, need, &allocated)) return 0;

    UNRELYSTATE *s = new (stateof(conn)) UNRELYSTATE{};
    s->block = conn->buffer;
    s->conn = conn;
    s->transport = transport;
    s->packetsize = packetsize;
    s->allocated = allocated ? 1 : 0;
    s->number = static_cast<uint16_t>(connectionnumber.fetch_add(1) + 1);
    s->lock = allocmutex();
    s->recvbuffer = reinterpret_cast<uint8_t *>(s + 1);
    s->recvsize = datagram ? 254 : 508;
    s->keepalive = conn->timeout1;
    s->disconnect = conn->disconnect;
    // During the wait a failure is reported by the return value alone; the owner's function is put
    // back before returning.
    conn->disconnect = returnzero;

    capture(1, "OpenPktConn", s);
    const bool opened = transport->open(conn, unrelyreceiveframes) != 0;
    bool aborted = false;
    if (opened) {
        conn->activity.store(PKTCONN_OPENING);
        pktlistactive(conn);
        for (;;) {
            if (pktwaitsystemticks(1) < 0 || conn->abortpoll(conn)) {
                aborted = true;
                capture(2, "conn aborted", s);
                break;
            }
            // Restarting the countdown on each pass keeps the wait from timing out; a shutdown's 0
            // is left as it is.
            if (conn->activity.load() != 0) conn->activity.store(PKTCONN_OPENING);
            if (s->connected.load()) break;
            if (conn->activity.load() == 0) {
                capture(2, "conn inactive", s);
                break;
            }
        }
    } else {
        capture(3, "connect failed", s);
    }
    conn->disconnect = s->disconnect;
    // Activity is tested as well because the peer may have connected and closed again within the
    // same wait.
    if (opened && !aborted && s->connected.load() && conn->activity.load() != 0) {
        conn->activity.store(packetlayer_timeout.load());
        capture(1, "OpenPktConn Success", s);
        return 1;
    }
    capture(1, "OpenPktConn Failed", s);
    conn->activity.store(0);
    // If shutdownconnection already ran, the connection is no longer active and its transport is
    // closed, so it is not closed twice.
    if (opened && pktunlistactive(conn)) transport->close(conn);
    pktunlistclosed(conn);
    releasestate(conn, s);
    return 0;
}

int unrelysendpacket(PKTCONN *conn, const void *data, int length) {
    if (!conn || conn->activity.load() == 0) return 0;
    UNRELYSTATE *s = stateof(conn);
    if (!s) return 0;
    if (length > s->packetsize) {
        reporterror(UNRELYFILE, __LINE__, "sendpacket - TOO MUCH DATA TO FIT INTO ONE PACKET.\n");
        return 0;
    }
    // A frame without data would read as a keep-alive at the peer.
    if (length <= 0 || !data) return 0;
    // Must hold HEADER plus the largest packet size the open allows.
    uint8_t frame[256];
    frame[0] = MARKER;
    frame[1] = static_cast<uint8_t>(length);
    std::memcpy(frame + HEADER, data, static_cast<size_t>(length));
    // A busy line or failed write still answers 1, so 1 does not mean the packet was sent.
    if (writeframe(s, frame, length)) capture(3, "sent", s, nullptr, data, length);
    return 1;
}

int unrelyprocessconnection(PKTCONN *conn) {
    UNRELYSTATE *s = stateof(conn);
    if (!s) return 1;
    capture(5, "processconn", s);
    // The step from 1 to 0 calls the owner's timeout function, whose answer becomes the new
    // activity: nonzero grants that many more ticks, 0 leads to the shutdown below.
    if (conn->activity.load() != 0 && conn->activity.fetch_sub(1) == 1) {
        capture(3, "conntimeout", s);
        conn->activity.store(conn->timeout(conn));
    }
    if (conn->activity.load() == 0 || !s->transport->alive(conn)) {
        const uint32_t activity = static_cast<uint32_t>(conn->activity.load());
        capture(2, "failedconn", s, &activity, nullptr, 0, 1);
        shutdownconnection(s);
        return 1;
    }
    if (conn->activity.load() == 0) return 1; // the peer's close came in meanwhile
    // Not re-armed: once time-out 1 has passed, a keep-alive goes out every tick.
    if (s->keepalive-- <= 0) sendcontrol(s, 0);
    return 1;
}

void unrelyreceiveframes(PKTCONN *conn) {
    UNRELYSTATE *s = stateof(conn);
    if (!s || conn->activity.load() == 0) return;
    capture(5, "recvnotify", s);
    if (s->transport->available(conn) <= 0) return;
    const bool datagram = s->transport->datagram != 0;
    // A datagram starts in an empty buffer, while stream bytes are appended to what was left over.
    if (datagram) s->recvfill = 0;
    if (s->recvfill < s->recvsize) {
        const int room = s->recvsize - s->recvfill;
        const int got = s->transport->read(conn, s->recvbuffer + s->recvfill, room);
        if (got > 0) s->recvfill += got < room ? got : room;
    }
    if (datagram) {
        findframe(s, s->recvbuffer, s->recvfill);
        s->recvfill = 0;
        return;
    }
    int at = 0;
    while (at < s->recvfill) {
        const int used = findframe(s, s->recvbuffer + at, s->recvfill - at);
        at += used;
        // Stops at an unfinished frame, or when a close frame has shut the connection down.
        if (used == 0 || conn->activity.load() == 0) break;
    }
    if (conn->activity.load() == 0) return;
    // Moves the unfinished frame to the front: with 20 bytes held and 14 used, 6 remain.
    std::memmove(s->recvbuffer, s->recvbuffer + at, static_cast<size_t>(s->recvfill - at));
    s->recvfill -= at;
}

int unrelyclosepacketconnection(PKTCONN *conn) {
    UNRELYSTATE *s = stateof(conn);
    if (!s) return 0;
    capture(1, "ClosePktConn", s);
    const bool wasactive = pktunlistactive(conn) != 0;
    if (wasactive) {
        // Clearing activity first makes new sends fail and incoming frames be ignored while the
        // close frame goes out.
        if (conn->activity.exchange(0) != 0) {
            // Up to four tries, a tick apart, ending with the first close frame written in full.
            for (int i = 0; i < 4 && s->transport->alive(conn); i++) {
                if (sendcontrol(s, CLOSECODE)) break;
                pktwaitticks(1);
            }
        }
        pktwaitticks(3);
        s->transport->close(conn);
    } else if (conn->activity.load() != 0) {
        debugprintf(nullptr, 0,
                    "closepacketconnection - DID NOT FIND ACTIVE PKTCONN IN CONN LIST.\n");
    }
    const bool wasclosed = pktunlistclosed(conn) != 0;
    // A connection on neither list is not released, so a second close does not free the state
    // again.
    if (!wasactive && !wasclosed) return 0;
    releasestate(conn, s);
    return 1;
}
