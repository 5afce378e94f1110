// The in-process link. Both endpoints share one lock; packets wait in their direction's
// list until their beat has come and the receiving ring has room, and are delivered when
// either endpoint is next called.
#include "loopback.h"

#include "link.h"

#include "systask.h"
#include "timer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace {

enum : uint8_t { DATA = 1, FRAMES = 2 };
// The rings are counted in packets, and MAXLENGTH in message bytes without the check.
enum : int { DATARING = 64, FRAMERING = 16, REFUSALS = 400, MAXLENGTH = 126 };

// A packet: its message and the message's check.
struct Packet {
    uint8_t type;
    // Includes the check: a 10-byte message has length 10 + LINK_CHECKBYTES here.
    int length;
    std::array<uint8_t, int(MAXLENGTH) + int(LINK_CHECKBYTES)> bytes;
    uint32_t due;
    // Breaks ties between packets due on the same beat, so they come out in sending order.
    uint64_t order;
};

// What is on its way to one side. toward[s] feeds ends[s], so a sender works on the entry of its
// peer's side.
struct Direction {
    LINK_Faults faults;
    uint32_t random = 1;
    std::vector<Packet> transit;
    uint32_t lastDue = 0;
    LINK_LoopbackCounts counts{};
    int sent = 0; // packets sent this way

    // Xorshift: the same seed and the same calls give the same faults. A zero state would stay
    // zero for good, so random starts at 1 and LINK_LoopbackSetFaults replaces a zero seed.
    int roll(int n) { // 0..n-1
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        return n > 0 ? int(random % uint32_t(n)) : 0;
    }
    // A percentage of 0 draws no number, so a fault that is off leaves the random sequence alone.
    bool chance(int percent) { return percent > 0 && roll(100) < percent; }
    // Unsigned distances from silentFrom let the window cross the clock's wrap. With 100 to 150,
    // beat 120 gives 20 < 50 and is silent; beat 90 wraps to a huge number and is not.
    bool silent(uint32_t now) const {
        return faults.silentUntil != 0 &&
               now - faults.silentFrom < faults.silentUntil - faults.silentFrom;
    }
};

} // namespace

struct LINK_Endpoint {
    LINK_Loopback *pair;
    int side;
    bool connected = true;
    // 0 while the link works; 1 after a timeout or the peer's close, 2 from LINK_EndMarkFailed, or
    // a damage code from take.
    int failed = 0;
    std::deque<Packet> data, frames;
    uint32_t lastHeard = 0;
};

struct LINK_Loopback {
    std::mutex lock;
    int timeout;
    uint64_t order = 0;
    LINK_Endpoint ends[2];
    Direction toward[2];
};

namespace {

using Hold = std::lock_guard<std::mutex>;

// Moves every packet whose beat has come into its ring; breaks a link that heard nothing
// for too long. Called with the lock held.
void pump(LINK_Loopback &pair) {
    const uint32_t now = readticks();
    for (int to = 0; to < 2; to++) {
        Direction &d = pair.toward[to];
        LINK_Endpoint &e = pair.ends[to];
        // Silence keeps packets in transit, but the timeout below still runs, so a long silence
        // breaks the link.
        if (!d.silent(now)) {
            std::stable_sort(
                d.transit.begin(), d.transit.end(), [](const Packet &a, const Packet &b) {
                    // The signed difference keeps the order across the clock's wrap: due
                    // 0xFFFFFFFE against 1 gives -3 and sorts first.
                    return a.due != b.due ? int32_t(a.due - b.due) < 0 : a.order < b.order;
                });
            for (auto it = d.transit.begin(); it != d.transit.end();) {
                if (int32_t(it->due - now) > 0) break;
                std::deque<Packet> &ring = it->type == DATA ? e.data : e.frames;
                const size_t room = it->type == DATA ? DATARING : FRAMERING;
                // Sends stop at a full count, but a duplicate can go one past it. The loop goes on
                // because the other type has its own ring.
                if (ring.size() >= room) {
                    ++it; // waits for room
                    continue;
                }
                // Packets for a closed end leave the transit list but are dropped.
                if (e.connected) ring.push_back(*it);
                e.lastHeard = now;
                it = d.transit.erase(it);
            }
        }
        if (pair.timeout > 0 && e.connected && !e.failed &&
            int32_t(now - e.lastHeard) > pair.timeout)
            e.failed = 1;
    }
}

bool up(const LINK_Endpoint &e) { return e.connected && !e.failed; }

// Sends one packet towards the peer: the length, -1 when down, 0 when refused.
int send(LINK_Endpoint *end, uint8_t type, const void *data, int length) {
    if (!end) return -1;
    LINK_Loopback &pair = *end->pair;
    Hold hold(pair.lock);
    // Delivering first brings the ring sizes up to date and lets up see a timeout that has just
    // run out.
    pump(pair);
    if (!up(*end)) return -1;
    if (length < 0 || length > MAXLENGTH) return 0;
    const int to = 1 - end->side;
    Direction &d = pair.toward[to];
    LINK_Endpoint &peer = pair.ends[to];
    const size_t room = type == DATA ? DATARING : FRAMERING;
    // Ring and transit count together: with 60 data packets in the peer's ring and 4 on the way,
    // the next one is refused.
    size_t queued = (type == DATA ? peer.data : peer.frames).size();
    for (const Packet &p : d.transit) queued += p.type == type ? 1 : 0;
    if (d.faults.refuseSends > 0 || queued >= room) {
        if (d.faults.refuseSends > 0) d.faults.refuseSends--;
        d.counts.refused++;
        return 0;
    }
    const uint32_t now = readticks();
    Packet p{};
    p.type = type;
    p.length = length + LINK_CHECKBYTES;
    if (length) std::memcpy(p.bytes.data(), data, size_t(length));
    const uint16_t check = LINK_MessageCheck(type, data, length);
    p.bytes[size_t(length)] = uint8_t(check);
    p.bytes[size_t(length) + 1] = uint8_t(check >> 8);
    // With jitter 3 a packet sent on beat 10 is due on 11 to 14, never on the beat of sending.
    p.due = now + 1 + uint32_t(d.roll(d.faults.jitter + 1));
    // Without a reorder window, a packet due on 12 after one due on 14 is moved to 14, and order
    // then keeps it behind.
    if (d.faults.reorderWindow > 0)
        p.due += uint32_t(d.roll(d.faults.reorderWindow + 1));
    else if (int32_t(p.due - d.lastDue) < 0)
        p.due = d.lastDue; // in order: never before the one sent earlier
    d.lastDue = p.due;
    p.order = pair.order++;
    // Refused sends are not counted, so flipPacket numbers accepted packets only.
    if (++d.sent == d.faults.flipPacket) {
        const int at = d.faults.flipByte < p.length ? d.faults.flipByte : p.length - 1;
        p.bytes[size_t(at)] ^= 0x5A;
    }
    // With length 10 the roll gives 0..8 and kept is 1..9: at least one byte stays and at least
    // one goes.
    if (length > 1 && d.chance(d.faults.shortPercent)) {
        // Cut as the line cut it: what is left carries its own check again, so that the
        // tests of short messages see them as they were before checks.
        const int kept = 1 + d.roll(length - 1);
        const uint16_t check = LINK_MessageCheck(type, p.bytes.data(), kept);
        p.bytes[size_t(kept)] = uint8_t(check);
        p.bytes[size_t(kept) + 1] = uint8_t(check >> 8);
        p.length = kept + LINK_CHECKBYTES;
        d.counts.shortened++;
    }
    // The sender gets its full length back even for a lost packet, so the result does not reveal
    // the loss.
    if (d.chance(d.faults.lossPercent)) {
        if (d.faults.redeliverBeats <= 0) {
            d.counts.lost++;
            return length;
        }
        // lastDue keeps the earlier value, so packets sent later can overtake this one.
        p.due = now + 1 + uint32_t(d.faults.redeliverBeats);
        d.counts.redelivered++;
    }
    d.transit.push_back(p);
    if (d.chance(d.faults.duplicatePercent)) {
        Packet copy = p;
        copy.due += 1 + uint32_t(d.roll(3));
        copy.order = pair.order++;
        d.transit.push_back(copy);
        d.counts.duplicated++;
    }
    return length;
}

// Reads the oldest packet of one ring; down is the result for a null or broken end, which lets
// peek answer 0 where receive answers -1.
int take(LINK_Endpoint *end, uint8_t type, void *buffer, int maximum, bool remove, int down) {
    if (!end) return down;
    LINK_Loopback &pair = *end->pair;
    Hold hold(pair.lock);
    pump(pair);
    if (!up(*end)) return down;
    std::deque<Packet> &ring = type == DATA ? end->data : end->frames;
    if (ring.empty()) return 0;
    const Packet &p = ring.front();
    const int length = p.length - LINK_CHECKBYTES;
    const uint16_t check = uint16_t(p.bytes[size_t(length)] | p.bytes[size_t(length) + 1] << 8);
    if (length < 0 || check != LINK_MessageCheck(type, p.bytes.data(), length)) {
        // Damaged on the way: this end says so and both ends' links fail.
        LINK_SayDamage(type, type == DATA && length >= 2 ? p.bytes[0] | p.bytes[1] << 8 : -1,
                       p.length);
        end->failed = LINK_DAMAGEDHERE;
        LINK_Endpoint &peer = pair.ends[1 - end->side];
        if (peer.connected && !peer.failed) peer.failed = LINK_DAMAGEDTHERE;
        return down;
    }
    // A longer message is cut to maximum, and remove drops the rest with it: 50 bytes read with
    // maximum 20 return 20 and lose 30.
    const int n = std::max(0, std::min(maximum, length));
    if (n > 0 && buffer) std::memcpy(buffer, p.bytes.data(), size_t(n));
    if (remove) ring.pop_front();
    return n;
}

} // namespace

LINK_Loopback *LINK_LoopbackCreate(int timeoutBeats) {
    auto *pair = new LINK_Loopback;
    pair->timeout = timeoutBeats;
    for (int s = 0; s < 2; s++) {
        pair->ends[s].pair = pair;
        pair->ends[s].side = s;
        // The timeout runs from creation until a first packet arrives.
        pair->ends[s].lastHeard = readticks();
    }
    return pair;
}

// The endpoints live inside the pair, so pointers from LINK_LoopbackEnd end with it.
void LINK_LoopbackDestroy(LINK_Loopback *pair) { delete pair; }

LINK_Endpoint *LINK_LoopbackEnd(LINK_Loopback *pair, int side) {
    return pair && (side == 0 || side == 1) ? &pair->ends[side] : nullptr;
}

void LINK_LoopbackSetFaults(LINK_Loopback *pair, int toSide, const LINK_Faults &faults) {
    if (!pair || (toSide != 0 && toSide != 1)) return;
    Hold hold(pair->lock);
    Direction &d = pair->toward[toSide];
    // The packets in transit, the counts and sent stay, so flipPacket still counts from the first
    // packet sent this way.
    d.faults = faults;
    d.random = faults.seed ? faults.seed : 1;
}

LINK_LoopbackCounts LINK_LoopbackCountsTo(LINK_Loopback *pair, int toSide) {
    if (!pair || (toSide != 0 && toSide != 1)) return {};
    Hold hold(pair->lock);
    return pair->toward[toSide].counts;
}

int LINK_EndSendData(LINK_Endpoint *end, const void *data, int length) {
    systemtasks(0);
    for (int refusals = 0;;) {
        const int n = send(end, DATA, data, length);
        // An empty message returns 0 even when sent, so retrying it would send it again. For other
        // lengths 0 means refused; the lock is free during the wait, so the peer can empty its
        // ring.
        if (n != 0 || length == 0 || length > MAXLENGTH) return n;
        if (++refusals >= REFUSALS) return 0;
        waitticks(5);
    }
}

int LINK_EndReceiveData(LINK_Endpoint *end, void *buffer, int maximum) {
    systemtasks(0);
    return take(end, DATA, buffer, maximum, true, -1);
}

int LINK_EndPeekData(LINK_Endpoint *end, void *buffer, int maximum) {
    return take(end, DATA, buffer, maximum, false, 0);
}

// Drops the front packet without testing its check, so a damaged one does not fail the link here.
int LINK_EndDiscardData(LINK_Endpoint *end) {
    systemtasks(0);
    if (!end) return -1;
    Hold hold(end->pair->lock);
    pump(*end->pair);
    if (!up(*end)) return -1;
    if (end->data.empty()) return 0;
    end->data.pop_front();
    return 1;
}

int LINK_EndSendInputFrames(LINK_Endpoint *end, const void *data, int length) {
    return send(end, FRAMES, data, length);
}

int LINK_EndReceiveInputFrames(LINK_Endpoint *end, void *buffer, int maximum) {
    return take(end, FRAMES, buffer, maximum, true, -1);
}

// Sends pieces of at most 126 bytes: 300 go as 126, 126 and 48. There is no result; an incomplete
// send shows only as a failed link.
void LINK_EndSendBlock(LINK_Endpoint *end, const void *data, int length) {
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    for (int at = 0; at < length; at += MAXLENGTH) {
        const int n = std::min(int(MAXLENGTH), length - at);
        if (LINK_EndSendData(end, bytes + at, n) != n) {
            LINK_EndMarkFailed(end);
            return;
        }
    }
}

void LINK_EndReceiveBlock(LINK_Endpoint *end, void *buffer, int length) {
    uint8_t *bytes = static_cast<uint8_t *>(buffer);
    const int rate = timerrate() > 0 ? timerrate() : 100;
    uint32_t start = readticks();
    // The first piece may take 60 times the timer rate; after each piece the wait restarts with 10
    // times.
    int limit = 60 * rate, at = 0;
    while (at < length) {
        uint8_t piece[MAXLENGTH];
        const int n = LINK_EndReceiveData(end, piece, MAXLENGTH);
        if (n > 0) {
            // Bytes beyond the caller's buffer are dropped; at then passes length and ends the
            // loop.
            const int keep = std::min(n, length - at);
            std::memcpy(bytes + at, piece, size_t(keep));
            at += n;
            start = readticks();
            limit = 10 * rate;
        } else if (n < 0 || int(ticksince(start)) >= limit) {
            LINK_EndMarkFailed(end);
            return;
        } else {
            tickpause();
        }
    }
}

int LINK_EndIsBroken(LINK_Endpoint *end) {
    if (!end) return 0;
    Hold hold(end->pair->lock);
    pump(*end->pair);
    return end->failed ? 1 : 0;
}

void LINK_EndMarkFailed(LINK_Endpoint *end) {
    if (!end) return;
    Hold hold(end->pair->lock);
    end->failed = 2;
}

int LINK_EndFailure(LINK_Endpoint *end) {
    if (!end) return 0;
    Hold hold(end->pair->lock);
    pump(*end->pair);
    return end->failed;
}

// A closed end reports no failure, since failed is cleared and pump no longer sets it, but its
// sends and receives return -1.
void LINK_EndClose(LINK_Endpoint *end) {
    if (!end) return;
    LINK_Loopback &pair = *end->pair;
    Hold hold(pair.lock);
    end->connected = false;
    end->failed = 0;
    end->data.clear();
    end->frames.clear();
    LINK_Endpoint &peer = pair.ends[1 - end->side];
    if (peer.connected && !peer.failed) peer.failed = 1; // the peer hung up
}
