/*
 * Delivers packets in order over a byte stream or a datagram transport that may lose or damage
 * them, using a sliding window with acknowledgements and resends. sendpacket moves a slot from the
 * free list to the sent list, where it stays until processack finds it acknowledged;
 * processpacketconnection is the tick that resends and keeps the line alive. receivepacketframes
 * reads the transport, findframe checks and sorts the frames, and deliver hands data over in
 * sequence while receive slots circulate between the wait and receive lists. Lists, counters and
 * buffers share one block, laid out by openpacketconnection and released by closepacketconnection,
 * even after the layer itself has shut the connection down.
 */
#include "packet.h"

#include "capture.h"
#include "crc.h"
#include "ddlayer.h"
#include "debugprint.h"
#include "fatal.h"
#include "mem.h"
#include "systask.h"
#include "thread.h"
#include "timer.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr const char *PKTFILE = "cmn\\packet";

// A send or receive slot; the frame is built in place and resent from there.
struct PKTSLOT {
    // Has to stay the first member: asslot and slotpriority cast a QNODE pointer straight to its
    // slot.
    QNODE link;
    uint32_t sequence;
    int32_t timer; // send: ticks to a resend (-1 never sent); receive: the NAK countdown
    uint8_t frame[PKT_HEADER]; // header, then packet size data bytes
};
constexpr size_t SLOT_HEAD = offsetof(PKTSLOT, frame);

// The connection's state at the front of its buffer. The sent list's lock guards the
// sequence counters and every frame written to the transport, so that frames of two
// sending threads and of the pump never interleave on the line.
struct PKTSTATE {
    PKTCONN *conn;
    const PKTTRANSPORT *transport;
    int32_t packetsize;
    uint8_t allocated;
    uint8_t number;
    // Set once a gap in the sequence has been reported and cleared by the next data frame, so one
    // gap does not raise a fresh NAK at each notification.
    uint8_t nakpending;
    // Counts frames that passed the CRC check; the open waits for it to leave zero as proof that a
    // peer is there.
    std::atomic<int32_t> framesreceived;
    MUTEX *lock; // allocated with the connection; its frames go under the sent lock
    PKTSLOT *scratch;
    uint8_t *recvbuffer;
    int32_t recvsize;
    int32_t recvfill;
    // Stretches of unusable input met in the current notification; receivepacketframes resets it
    // and asks for a resend when it is not zero.
    int32_t garbage;
    // Ticks until a keep-alive is due. Building an acknowledgement byte restarts it, so data
    // traffic postpones keep-alives.
    std::atomic<int32_t> ackcountdown;
    // Sequence of the next new packet. Zero means that the 32-bit counter has run out and
    // sendpacket refuses further packets.
    uint32_t nextsend;
    uint32_t lastack;
    QUEUE freelist;
    QUEUE sentlist;
    uint32_t nextexpected;
    // The number that the next recycled receive slot gets, one past the highest sequence the
    // receive window covers.
    uint32_t nextrecvslot;
    // Empty receive slots, numbered in advance for the packets they wait for. A sequence without a
    // slot here is a duplicate or lies outside the window, and its frame is dropped.
    QUEUE waitlist;
    QUEUE recvlist;
    PKTDISCFUNC disconnect; // the owner's, set aside while the open waits
    void *block;            // the buffer as given (the state may sit a few bytes in)
    int32_t slotsize;
    int32_t windowexp;
};

std::atomic<uint8_t> connectionnumber{0};

// Datagrams one receive notification reads at most, so that a flood cannot hold the pump.
constexpr int DATAGRAMREADS = 256;

size_t alignup(size_t n, size_t a) { return (n + a - 1) / a * a; }

// Rounded up so that slots carved one after another from the block stay aligned.
size_t slotbytes(int packetsize) {
    return alignup(SLOT_HEAD + PKT_HEADER + static_cast<size_t>(packetsize), alignof(PKTSLOT));
}

// The slot count is half - 1 for sending, half - 1 for receiving and one scratch slot, with half =
// 2^(windowexp - 1). A windowexp of 3 gives 3 + 3 + 1 = 7 = 2^3 - 1. The sum must match what
// openpacketconnection carves; the alignof(PKTSTATE) - 1 spare bytes cover the rounding in
// stateof.
size_t buffersize(int packetsize, int windowexp, bool datagram) {
    const size_t slots = (size_t{1} << windowexp) - 1;
    return alignof(PKTSTATE) - 1 + alignup(sizeof(PKTSTATE), alignof(PKTSLOT)) +
           slots * slotbytes(packetsize) + (datagram ? 256 : 512);
}

// Recomputes the aligned state address from the buffer on each call, so conn->buffer must keep its
// value for as long as the state is in use. Null when there is no connection or no buffer.
PKTSTATE *stateof(PKTCONN *conn) {
    if (!conn || !conn->buffer) return nullptr;
    const uintptr_t at = reinterpret_cast<uintptr_t>(conn->buffer);
    return reinterpret_cast<PKTSTATE *>(alignup(at, alignof(PKTSTATE)));
}

uint32_t slotpriority(QNODE *node, uintptr_t) {
    return reinterpret_cast<PKTSLOT *>(node)->sequence;
}

PKTSLOT *asslot(QNODE *node) { return reinterpret_cast<PKTSLOT *>(node); }

void capture(int level, const char *label, PKTSTATE *s, const uint32_t *value = nullptr,
             const void *data = nullptr, int length = 0, int attention = 0) {
    if (packetcapturelevel.load() >= level)
        capturepacket(label, value, data, length, attention, s ? s->number : 0);
}

// The acknowledgement byte: everything received in order. Called under the sent lock.
uint8_t ackbyte(PKTSTATE *s) {
    // The wait list's lowest sequence is the first packet still missing, so everything before it
    // has arrived, including packets not yet delivered. With 5, 7 and 8 waiting the answer is 4,
    // although 6 is here. An empty list comes back negative, which is why the value is 64 bits
    // wide; then nextrecvslot marks the end of what arrived.
    const int64_t low = qlowpriority(&s->waitlist);
    const uint32_t base = low >= 0 ? static_cast<uint32_t>(low) : s->nextrecvslot;
    s->ackcountdown.store(s->conn->timeout1);
    const uint32_t acked = (base - 1) & 0x7F;
    capture(3, "ACKt", s, &acked);
    return static_cast<uint8_t>(acked);
}

// The CRC is taken with its own two bytes set to zero and stored high byte first; findframe feeds
// two zero bytes in their place to get the same sum. Any change to the header must be finished
// before this call.
void setcrc(uint8_t *frame, int length) {
    frame[4] = frame[5] = 0;
    const uint16_t crc = crc16(frame, static_cast<size_t>(length));
    frame[4] = static_cast<uint8_t>(crc >> 8);
    frame[5] = static_cast<uint8_t>(crc & 0xFF);
}

// Sends a data slot; 1 when all of it went out. Called under the sent lock.
int transmit(PKTSTATE *s, PKTSLOT *slot, bool resend) {
    PKTCONN *conn = s->conn;
    const int length = slot->frame[1] + PKT_HEADER;
    // Without room for the whole frame nothing is written, so a stream is not left with half a
    // frame. A timer of 1 makes the slot due at the next tick.
    if (s->transport->room(conn) < length) {
        slot->timer = 1;
        capture(3, resend ? "hold" : "busy", s, &slot->sequence, nullptr, 0, 1);
        return 0;
    }
    // The acknowledgement is refreshed at each transmission, so a resent frame carries current
    // receive progress, and the CRC has to be computed again.
    slot->frame[3] = ackbyte(s);
    setcrc(slot->frame, length);
    const int written = s->transport->write(conn, slot->frame, length);
    if (written == length) {
        slot->timer = conn->timeout3;
        capture(3, resend ? "rsnd" : "sent", s, &slot->sequence, slot->frame + PKT_HEADER,
                slot->frame[1]);
        return 1;
    }
    slot->timer = 1;
    const uint32_t len = static_cast<uint32_t>(length);
    capture(1, "write failure", s, &len, slot->frame, length, 1);
    return 0;
}

// A control frame with the code; 1 when all 6 bytes went out.
int sendcontrol(PKTSTATE *s, uint8_t code) {
    qlock(&s->sentlist);
    int result = 0;
    if (s->transport->room(s->conn) >= PKT_HEADER) {
        uint8_t *frame = s->scratch->frame;
        frame[0] = PKT_MARKER;
        frame[1] = 0;
        frame[2] = code;
        frame[3] = ackbyte(s);
        setcrc(frame, PKT_HEADER);
        const int written = s->transport->write(s->conn, frame, PKT_HEADER);
        if (written == PKT_HEADER) {
            result = 1;
        } else {
            const uint32_t len = PKT_HEADER;
            capture(1, "write failure", s, &len, frame, PKT_HEADER, 1);
        }
    }
    qunlock(&s->sentlist);
    return result;
}

// A shutdown by the layer: the peer closed, the activity ran out or the line was lost.
void shutdownconnection(PKTSTATE *s) {
    PKTCONN *conn = s->conn;
    capture(2, "shutdownconn", s, nullptr, nullptr, 0, 1);
    // Taking the connection off the active list decides who performs the shutdown: a second caller
    // finds it gone and returns, so the transport is closed and the owner told once. The state is
    // not freed here, as callers up the stack still use it; the connection goes to the closed list
    // until closepacketconnection releases it.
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

void processack(PKTSTATE *s, uint8_t a) {
    qlock(&s->sentlist);
    // Only seven bits travel, so the value is widened upwards from lastack: with lastack 126, a
    // byte of 1 becomes 129. A repeated acknowledgement widens to lastack itself, and one for a
    // packet not yet sent reaches nextsend or beyond; neither moves lastack.
    const uint32_t widened = nearestsequence(s->lastack, a);
    if (widened > s->lastack && widened < s->nextsend) {
        s->lastack = widened;
        capture(3, "ackr", s, &widened);
    } else {
        capture(3, "ack?", s, &widened);
    }
    // Acknowledgements are cumulative, so one byte can free several slots. The loop stops at the
    // first newer sequence and relies on the list being in ascending order.
    while (s->sentlist.head && asslot(s->sentlist.head)->sequence <= s->lastack)
        qpush(&s->freelist, qpop(&s->sentlist));
    qunlock(&s->sentlist);
}

void processnak(PKTSTATE *s, uint8_t code) {
    qlock(&s->sentlist);
    // Nothing outstanding, or a sequence no sent slot holds: nothing to resend.
    const int64_t low = qlowpriority(&s->sentlist);
    if (low >= 0) {
        const uint32_t widened = nearestsequence(static_cast<uint32_t>(low), code);
        capture(3, "nakr", s, &widened, nullptr, 0, 1);
        // A timer of 0 marks the slot as due; the frame itself goes out at the next tick in
        // processpacketconnection.
        if (QNODE *node = qfindpriority(&s->sentlist, widened)) asslot(node)->timer = 0;
    }
    qunlock(&s->sentlist);
}

// Finds one frame in n bytes and acts on it; answers the bytes consumed and sets queued
// when a data frame was queued.
int findframe(PKTSTATE *s, const uint8_t *p, int n, bool &queued) {
    int skip = 0;
    if (s->transport->datagram) {
        if (n > 0 && p[0] != PKT_MARKER) {
            s->garbage++;
            return n;
        }
    } else {
        while (skip < n && p[skip] != PKT_MARKER) skip++;
        if (skip == n) {
            if (n) s->garbage++;
            return n;
        }
    }
    if (skip) s->garbage++;
    if (n - skip < PKT_HEADER) return skip;
    const uint8_t *f = p + skip;
    const int length = f[1];
    if (length > s->packetsize) {
        if (!skip) s->garbage++;
        // The length byte cannot be right, so the marker was probably stray data. If the length
        // byte equals the marker it may itself start a real frame, so just one byte is dropped.
        return skip + (length == PKT_MARKER ? 1 : 2);
    }
    if (n - skip < PKT_HEADER + length) return skip;
    const uint8_t zero[2] = {0, 0};
    uint16_t crc = crc16update(CRC16_START, f, 4);
    crc = crc16update(crc, zero, 2);
    crc = crc16update(crc, f + PKT_HEADER, static_cast<size_t>(length));
    if (crc != (f[4] << 8 | f[5])) {
        // When bytes were skipped, this stretch has been counted above already.
        if (!skip) s->garbage++;
        return skip + 3;
    }

    PKTCONN *conn = s->conn;
    // A valid frame renews the timeout, but an activity of 0 is left alone, or a late frame would
    // revive a connection that was shut down.
    if (conn->activity.load() != 0) conn->activity.store(packetlayer_timeout.load());
    s->framesreceived.fetch_add(1);
    if (f[3] <= 127) processack(s, f[3]);
    const uint8_t code = f[2];
    if (length != 0 && code <= 127) {
        // Widening from nextexpected turns an old packet into a future one: with 10 expected, a
        // repeated 9 becomes 137. The window reaches at most 63 sequences ahead, so no waiting
        // slot has that number and the duplicate is ignored. A packet already on the receive list
        // has left the wait list and is ignored too.
        const uint32_t sequence = nearestsequence(s->nextexpected, code);
        s->nakpending = 0;
        if (QNODE *node = qfetchpriority(&s->waitlist, sequence)) {
            PKTSLOT *slot = asslot(node);
            std::memcpy(slot->frame, f, static_cast<size_t>(PKT_HEADER + length));
            qinsert(&s->recvlist, node);
            queued = true;
        }
    } else if (code <= 127) {
        // A frame without data whose code is at most 127 is a negative acknowledgement naming the
        // missing sequence. Its acknowledgement byte has been handled before, so the sent list is
        // already trimmed.
        processnak(s, code);
    } else if (code == PKT_CLOSE) {
        capture(2, "closeconnmsg", s, nullptr, nullptr, 0, 1);
        shutdownconnection(s);
    }
    return skip + PKT_HEADER + length;
}

// One read from the transport and the frames in it; true when data frames were queued.
bool readandparse(PKTSTATE *s) {
    const bool datagram = s->transport->datagram != 0;
    // Datagrams are parsed one at a time from the start of the buffer; an incomplete one is not
    // continued by the next.
    if (datagram) s->recvfill = 0;
    if (s->recvfill < s->recvsize) {
        const int room = s->recvsize - s->recvfill;
        const int got = s->transport->read(s->conn, s->recvbuffer + s->recvfill, room);
        if (got > 0) s->recvfill += got < room ? got : room;
    }
    bool queued = false;
    if (datagram) {
        findframe(s, s->recvbuffer, s->recvfill, queued);
        s->recvfill = 0;
        return queued;
    }
    int at = 0;
    while (at < s->recvfill) {
        const int used = findframe(s, s->recvbuffer + at, s->recvfill - at, queued);
        at += used;
        // Zero bytes used means waiting for more input; an activity of 0 means that a close frame
        // was just handled and what follows is no longer parsed.
        if (used == 0 || s->conn->activity.load() == 0) break;
    }
    if (at > 0) {
        // Moves the unfinished frame to the front so that the next read can complete it.
        std::memmove(s->recvbuffer, s->recvbuffer + at, static_cast<size_t>(s->recvfill - at));
        s->recvfill -= at;
    }
    return queued;
}

// Hands the packets that are next in order to the receive callback.
void deliver(PKTSTATE *s) {
    PKTCONN *conn = s->conn;
    for (;;) {
        qlock(&s->recvlist);
        QNODE *head = s->recvlist.head;
        if (!head || asslot(head)->sequence != s->nextexpected) {
            qunlock(&s->recvlist);
            return;
        }
        qpop(&s->recvlist);
        qunlock(&s->recvlist);
        // The slot is on no list and the list lock is released while the callback runs. A refusal
        // puts the packet back unchanged, and it is offered again at the next notification; later
        // packets wait behind it, and its slot stays out of the receive window.
        PKTSLOT *slot = asslot(head);
        if (!conn->receive(conn, slot->frame + PKT_HEADER, slot->frame[1])) {
            capture(3, "deny", s, &slot->sequence, nullptr, 0, 1);
            qinsert(&s->recvlist, head);
            return;
        }
        capture(3, "recv", s, &slot->sequence, slot->frame + PKT_HEADER, slot->frame[1]);
        // The slot waits for a later sequence; re-armed under the sent lock so that an
        // acknowledgement byte built meanwhile never counts it as received.
        qlock(&s->sentlist);
        // Recycling keeps the window size constant: with three receive slots, delivering 1 turns
        // its slot into the one for 4.
        slot->sequence = s->nextrecvslot++;
        s->nextexpected++;
        slot->timer = 0;
        qinsert(&s->waitlist, head);
        qunlock(&s->sentlist);
    }
}

// Releases what the state holds; the buffer itself when the layer allocated it.
void releasestate(PKTCONN *conn, PKTSTATE *s) {
    qfree(&s->freelist);
    qfree(&s->sentlist);
    qfree(&s->waitlist);
    qfree(&s->recvlist);
    freemutex(s->lock);
    // Copied out first, since the state lies inside the block about to be released. A buffer
    // supplied by the caller is not released, and conn->buffer then keeps pointing to it.
    const bool allocated = s->allocated;
    void *block = s->block;
    s->~PKTSTATE();
    if (allocated) {
        releasememadr(block);
        conn->buffer = nullptr;
    }
}

} // namespace

const PKTLAYER reliablelayer = {PKTLAYER_RELIABLE, openpacketconnection, sendpacket,
                                processpacketconnection, closepacketconnection};

// Answers the smallest sequence not below base whose low seven bits equal b. With base 130, a byte
// of 5 gives 133, while a byte of 1 gives 129, which is below base and so becomes 257. Callers
// choose a base that is not above the true sequence.
uint32_t nearestsequence(uint32_t base, uint8_t b) {
    const uint32_t n = (base & ~uint32_t{0x7F}) | (b & 0x7Fu);
    return n < base ? n + 128 : n;
}

// Opens the connection and blocks until the peer's first valid frame, an abort, or a shutdown; 1
// on success, 0 on failure. With a null conn it opens nothing and returns the buffer size needed
// for the adjusted packet size and window.
int openpacketconnection(PKTCONN *conn, const PKTTRANSPORT *transport, int packetsize,
                         int windowexp) {
    packetsize = pktcheckopen(PKTFILE, conn, transport, packetsize, PKT_HEADER);
    if (!packetsize) return 0;
    if (windowexp < 2) windowexp = 2;
    // The limit of 7 gives 63 slots a side, less than half of the 128 sequences seven bits can
    // tell apart, so old and new packets cannot be confused when widened.
    if (windowexp > 7) windowexp = 7;
    if (packetsize < transport->minpacket) packetsize = transport->minpacket;
    if (packetsize > PKT_MAXPACKET) packetsize = PKT_MAXPACKET;
    const bool datagram = transport->datagram != 0;
    const size_t need = buffersize(packetsize, windowexp, datagram);
    if (!conn) return static_cast<int>(need);

    bool allocated;
    if (!pktclaimbuffer(PKTFILE, conn, need, &allocated)) return 0;

    PKTSTATE *s = new (stateof(conn)) PKTSTATE{};
    s->block = conn->buffer;
    s->conn = conn;
    s->transport = transport;
    s->packetsize = packetsize;
    s->allocated = allocated ? 1 : 0;
    s->number = static_cast<uint8_t>(connectionnumber.fetch_add(1) + 1);
    s->disconnect = conn->disconnect;
    // While the open waits, a shutdown by the layer must not call the owner's disconnect function;
    // the owner learns of the failure from the return value.
    conn->disconnect = returnzero;
    s->lock = allocmutex();
    s->windowexp = windowexp;
    s->slotsize = static_cast<int32_t>(slotbytes(packetsize));
    s->ackcountdown.store(conn->timeout1);
    s->nextsend = 1;
    s->lastack = 0;
    s->nextexpected = 1;
    qinit(&s->freelist, slotpriority, 0);
    qinit(&s->sentlist, slotpriority, 0);
    qinit(&s->waitlist, slotpriority, 0);
    qinit(&s->recvlist, slotpriority, 0);
    const int half = 1 << (windowexp - 1);
    // From here the block is divided in the order that buffersize adds up: state, send slots,
    // receive slots, scratch slot, receive buffer.
    uint8_t *at = reinterpret_cast<uint8_t *>(s) + alignup(sizeof(PKTSTATE), alignof(PKTSLOT));
    auto carve = [&]() {
        PKTSLOT *slot = reinterpret_cast<PKTSLOT *>(at);
        std::memset(at, 0, static_cast<size_t>(s->slotsize));
        at += s->slotsize;
        return slot;
    };
    for (int i = 1; i < half; i++) {
        PKTSLOT *slot = carve();
        slot->timer = -1;
        qbottom(&s->freelist, &slot->link);
    }
    for (int i = 1; i < half; i++) {
        PKTSLOT *slot = carve();
        slot->sequence = static_cast<uint32_t>(i);
        qbottom(&s->waitlist, &slot->link);
    }
    // The wait list holds 1 to half - 1, so the first slot to be recycled takes the number half.
    s->nextrecvslot = static_cast<uint32_t>(half);
    s->scratch = carve();
    s->recvbuffer = at;
    s->recvsize = datagram ? 256 : 512;
    s->recvfill = 0;

    capture(1, "OpenPktConn", s);
    const bool opened = transport->open(conn, receivepacketframes) != 0;
    bool aborted = false;
    if (opened) {
        // Set before the connection is listed, because processpacketconnection shuts down a
        // connection whose activity is 0.
        conn->activity.store(PKTCONN_OPENING);
        pktlistactive(conn);
        for (;;) {
            if (pktwaitsystemticks(1) < 0) {
                aborted = true;
                capture(2, "conn aborted", s);
                break;
            }
            if (conn->abortpoll(conn)) {
                aborted = true;
                capture(2, "conn aborted", s);
                break;
            }
            // Renewed at each pass so that waiting for a peer does not time out by itself; an
            // activity of 0 is kept, as it means the connection was shut down.
            if (conn->activity.load() != 0) conn->activity.store(PKTCONN_OPENING);
            if (s->framesreceived.load() != 0) break;
            if (conn->activity.load() == 0) {
                capture(2, "conn inactive", s);
                break;
            }
        }
    } else {
        capture(3, "connect failed", s);
    }
    conn->disconnect = s->disconnect;
    if (opened && !aborted && s->framesreceived.load() != 0 && conn->activity.load() != 0) {
        conn->activity.store(packetlayer_timeout.load());
        capture(1, "OpenPktConn Success", s);
        return 1;
    }
    capture(1, "OpenPktConn Failed", s);
    conn->activity.store(0);
    // A connection that the layer shut down meanwhile has its transport closed already.
    if (opened && pktunlistactive(conn)) transport->close(conn);
    pktunlistclosed(conn);
    releasestate(conn, s);
    return 0;
}

// Answers 1 once the packet is queued, even if the transport had no room, since the tick will try
// again. Answers 0 when nothing was queued, for instance when the window is full; the caller then
// has to offer the data again.
int sendpacket(PKTCONN *conn, const void *data, int length) {
    if (!conn || conn->activity.load() == 0) return 0;
    PKTSTATE *s = stateof(conn);
    if (!s) return 0;
    if (length > s->packetsize) {
        reporterror(PKTFILE, __LINE__, "sendpacket - TOO MUCH DATA TO FIT INTO ONE PACKET.\n");
        return 0;
    }
    // A frame without data would read as a negative acknowledgement at the peer.
    if (length <= 0 || !data) return 0;
    QNODE *node = qpop(&s->freelist);
    if (!node) {
        capture(2, "nobuffers", s, nullptr, data, length, 1);
        return 0;
    }
    PKTSLOT *slot = asslot(node);
    bool wrapped = false;
    qlock(&s->sentlist);
    if (s->nextsend == 0) {
        qunlock(&s->sentlist);
        qpush(&s->freelist, node);
        reporterror(PKTFILE, __LINE__,
                    "sendpacket - SORRY, TOO MANY PACKETS HAVE BEEN SENT DURING THIS CONNECTION. "
                    "(WOW)\n");
        return 0;
    }
    slot->sequence = s->nextsend++;
    slot->timer = -1;
    slot->frame[0] = PKT_MARKER;
    slot->frame[1] = static_cast<uint8_t>(length);
    slot->frame[2] = static_cast<uint8_t>(slot->sequence & 0x7F);
    std::memcpy(slot->frame + PKT_HEADER, data, static_cast<size_t>(length));
    capture(3, "qdat", s, &slot->sequence, slot->frame, PKT_HEADER + length);
    // Sent before it is put on the sent list, but under the same lock that processack takes, so an
    // acknowledgement cannot be processed before the slot is listed.
    transmit(s, slot, false);
    qinsert(&s->sentlist, node);
    wrapped = s->nextsend == 0;
    qunlock(&s->sentlist);
    if (wrapped)
        reporterror(PKTFILE, __LINE__,
                    "sendpacket - SORRY, TOO MANY PACKETS HAVE BEEN SENT DURING THIS CONNECTION. "
                    "(WOW)\n");
    return 1;
}

int processpacketconnection(PKTCONN *conn) {
    PKTSTATE *s = stateof(conn);
    if (!s) return 1;
    capture(5, "processconn", s);
    // When the count drops from 1 to 0 the owner's timeout function decides: a nonzero answer
    // becomes the new activity, while 0 leads to the shutdown below.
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
    // The line's notification may have run and found the peer's close.
    if (conn->activity.load() == 0) return 1;

    qlock(&s->sentlist);
    // Counts down from the oldest packet and stops at the first timer still running, so later
    // packets keep their count until those before them are due. With timers 1, 5 and 5, one tick
    // leaves 0, 4 and 5.
    for (QNODE *n = s->sentlist.head; n; n = n->next) {
        PKTSLOT *slot = asslot(n);
        if (slot->timer <= 0) continue;
        if (--slot->timer > 0) break;
    }
    for (QNODE *n = s->sentlist.head; n; n = n->next) {
        PKTSLOT *slot = asslot(n);
        // A failed write ends the pass: the line has no room now, and letting a later packet go
        // first would put it ahead of an older one.
        if (slot->timer <= 0 && !transmit(s, slot, true)) break;
    }
    qunlock(&s->sentlist);

    // With timeout1 at 3, the fourth tick without an acknowledgement sent finds 0 and sends a
    // keep-alive. If that finds no room the count stays at or below zero, so the next tick tries
    // again.
    if (s->ackcountdown.fetch_sub(1) <= 0) sendcontrol(s, PKT_KEEPALIVE);
    return 1;
}

// The transport's notification that input is waiting. It also offers refused packets again, even
// when nothing new has come in.
void receivepacketframes(PKTCONN *conn) {
    PKTSTATE *s = stateof(conn);
    if (!s) return;
    s->garbage = 0;
    if (conn->activity.load() == 0) return;
    capture(5, "recvnotify", s);
    // A stream read takes all the waiting input; datagrams come one a read, and a datagram
    // without new data (a keep-alive, a duplicate) is no reason to leave the rest for a
    // later tick, or a peer sending more than one a tick would never be caught up with.
    const bool datagram = s->transport->datagram != 0;
    bool more;
    int reads = 0;
    do {
        more = false;
        if (s->transport->available(conn) > 0) {
            more = readandparse(s);
            if (datagram && ++reads < DATAGRAMREADS) more = true;
        }
        // Packets that came in before the peer's close are still handed over.
        deliver(s);
    } while (more && conn->activity.load() != 0);
    if (conn->activity.load() == 0) return;

    bool nakdue = false;
    if (!s->nakpending) {
        const int64_t low = qlowpriority(&s->recvlist);
        // Something has arrived beyond the next expected packet, so at least one before it is
        // missing, or was refused by the callback and put back behind none.
        if (low >= 0 && static_cast<uint32_t>(low) != s->nextexpected) {
            s->nakpending = 1;
            nakdue = true;
            capture(4, "bad#", s, nullptr, nullptr, 0, 1);
        }
    }
    if (s->garbage) capture(4, "grbg", s, nullptr, nullptr, 0, 1);
    if (nakdue || s->garbage) {
        qlock(&s->waitlist);
        // The head of the wait list is the lowest missing sequence, and its low seven bits are the
        // code of the negative acknowledgement.
        PKTSLOT *first = s->waitlist.head ? asslot(s->waitlist.head) : nullptr;
        const bool send = first && first->timer-- <= 0;
        const uint32_t missing = first ? first->sequence : 0;
        qunlock(&s->waitlist);
        if (send) {
            capture(3, "NAKt", s, &missing, nullptr, 0, 1);
            sendcontrol(s, static_cast<uint8_t>(missing & 0x7F));
        }
    }
}

int closepacketconnection(PKTCONN *conn) {
    PKTSTATE *s = stateof(conn);
    if (!s) return 0;
    capture(1, "ClosePktConn", s);
    // Unlisted first, so that a shutdown by the layer that comes later finds nothing to do and
    // does not close the transport a second time.
    const bool wasactive = pktunlistactive(conn) != 0;
    if (wasactive) {
        if (conn->activity.exchange(0) != 0) {
            for (int i = 0; i < 4 && s->transport->alive(conn); i++) {
                // The peer is told up to four times, a tick apart, until one close frame is
                // written. Activity is already 0 by then, so input arriving meanwhile is not
                // processed.
                if (sendcontrol(s, PKT_CLOSE)) break;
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
    // On neither list means there is nothing here to release. A connection closed by the layer is
    // found on the closed list and gets its memory released now.
    if (!wasactive && !wasclosed) return 0;
    releasestate(conn, s);
    return 1;
}

// Appends to the string in text, which must be terminated and have room for 145 more bytes: eight
// lines of 18 characters and the terminator.
void dumppacketconnection(PKTCONN *conn, char *text) {
    PKTCOUNTERS c;
    if (!text || !conn || conn->activity.load() == 0 || conn->layer != &reliablelayer ||
        !packetcounters(conn, &c))
        return;
    text += std::strlen(text);
    std::sprintf(text,
                 "nextsend %08x\nlastack  %08x\nnumfree  %08x\nnumsent  %08x\nnextrecv %08x\n"
                 "nextwait %08x\nnumwait  %08x\nnumokay  %08x\n",
                 c.nextsend, c.lastack, c.numfree, c.numsent, c.nextrecv, c.nextwait, c.numwait,
                 c.numokay);
}

// Appends one line of 9 characters for each slot, so up to 63 slots need 568 bytes with the
// terminator. List 0 is the sent list, 1 the wait list and 2 the receive list.
void dumppacketqueue(PKTCONN *conn, int list, char *text) {
    PKTSTATE *s = stateof(conn);
    if (!s || !text || list < 0 || list > 2) return;
    QUEUE *q = list == 0 ? &s->sentlist : list == 1 ? &s->waitlist : &s->recvlist;
    text += std::strlen(text);
    qlock(q);
    for (QNODE *n = q->head; n; n = n->next)
        text += std::sprintf(text, "%08x\n", asslot(n)->sequence);
    qunlock(q);
}

// The sent lock keeps the sequence counters consistent with one another. The free list can still
// change meanwhile, since sendpacket takes its slot before locking, so numfree and numsent may add
// up to less than the window.
int packetcounters(PKTCONN *conn, PKTCOUNTERS *out) {
    PKTSTATE *s = stateof(conn);
    if (!s || !out || conn->layer != &reliablelayer) return 0;
    qlock(&s->sentlist);
    out->nextsend = s->nextsend;
    out->lastack = s->lastack;
    out->numfree = qlength(&s->freelist);
    out->numsent = qlength(&s->sentlist);
    out->nextrecv = s->nextexpected;
    out->nextwait = s->nextrecvslot;
    out->numwait = qlength(&s->waitlist);
    out->numokay = qlength(&s->recvlist);
    out->framesreceived = s->framesreceived.load();
    out->number = s->number;
    qunlock(&s->sentlist);
    return 1;
}

// Moves both directions to a new starting sequence, and refuses while packets are unacknowledged
// or undelivered. Base 0 is refused because nextsend uses it for an exhausted counter. The peer
// needs a base with the same low seven bits, or its widened sequences will miss the window.
int packetseekwindow(PKTCONN *conn, uint32_t base) {
    PKTSTATE *s = stateof(conn);
    if (!s || conn->layer != &reliablelayer || base == 0) return 0;
    qlock(&s->sentlist);
    const bool idle = !s->sentlist.head && !s->recvlist.head;
    if (idle) {
        s->nextsend = base;
        s->lastack = base - 1;
        s->nextexpected = base;
        qlock(&s->waitlist);
        uint32_t seq = base;
        // Renumbers in list order, which keeps it ascending: base 129 with three slots gives 129,
        // 130 and 131, and nextrecvslot becomes 132.
        for (QNODE *n = s->waitlist.head; n; n = n->next) asslot(n)->sequence = seq++;
        s->nextrecvslot = seq;
        qunlock(&s->waitlist);
    }
    qunlock(&s->sentlist);
    return idle ? 1 : 0;
}
