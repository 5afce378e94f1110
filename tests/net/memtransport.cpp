/*
 * Simulates a two-ended line in memory, so packet layers can run against delay, loss and damage
 * without hardware. The transport operations get only a connection record, so each looks up its
 * line and end in a shared registry first. A write passes through the faults of its direction and
 * is queued with a due tick; a read at the other end takes from that same queue what the tick
 * counter has made due. Directions are indexed by the writing end, so end e writes to dir_[e] and
 * reads from dir_[1 - e].
 */
#include "memtransport.h"

#include "timer.h"

#include <algorithm>
#include <map>

namespace memnet {

namespace {

// Guards the registry for all lines. twrite reaches find() through troom with its line's lock_
// held, so code holding this lock must not take a lock_, or two threads could deadlock.
std::mutex registrylock;
std::map<PKTCONN *, std::pair<Line *, int>> registry;

uint32_t now() { return tickcount.load(); }

} // namespace

// The table is filled by position, so the order here must follow the fields of PKTTRANSPORT.
Line::Line(Kind kind, uint16_t maxframe, uint8_t minpacket) : kind_(kind) {
    table_ = {topen, tclose, talive,   troom,     tavailable,
              tread, twrite, maxframe, minpacket, static_cast<uint8_t>(kind == DATAGRAM)};
}

// Removes both ends' entries, so that a record used after the line is gone finds nothing instead
// of a dangling pointer.
Line::~Line() {
    std::lock_guard<std::mutex> hold(registrylock);
    for (auto it = registry.begin(); it != registry.end();)
        it = it->second.first == this ? registry.erase(it) : std::next(it);
}

void Line::bind(PKTCONN *conn, int end) {
    std::lock_guard<std::mutex> hold(registrylock);
    registry[conn] = {this, end};
    end_[end].conn = conn;
}

// Leaves *end unset when it answers null, so callers test the line before they use the end.
Line *Line::find(PKTCONN *conn, int *end) {
    std::lock_guard<std::mutex> hold(registrylock);
    auto it = registry.find(conn);
    if (it == registry.end()) return nullptr;
    *end = it->second.second;
    return it->second.first;
}

std::vector<Written> Line::written(int from) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return dir_[from].raw;
}

size_t Line::pending(int to) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Direction &d = dir_[1 - to];
    return kind_ == STREAM ? d.bytes.size() : d.grams.size();
}

void Line::drain(int to) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Direction &d = dir_[1 - to];
    d.bytes.clear();
    d.grams.clear();
    d.pendingbytes = 0;
}

// Bypasses damage(), the statistics and the recording, but counts in pendingbytes and so uses up
// the sender's room.
void Line::inject(int to, const std::vector<uint8_t> &bytes) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    Direction &d = dir_[1 - to];
    if (kind_ == STREAM) {
        for (uint8_t b : bytes) d.bytes.push_back({now(), b});
        d.pendingbytes += bytes.size();
    } else {
        putgram(d, {now(), bytes});
    }
}

// Seeds on the first draw, not on construction; a seed changed after that has no effect. One
// generator serves all faults of a direction, so the order of draws is part of what a seed
// reproduces.
uint32_t Line::next(Direction &d) {
    if (!d.seeded) {
        d.rng = d.faults.seed * 0x9E3779B97F4A7C15ull + 1;
        d.seeded = true;
    }
    // splitmix64
    uint64_t z = (d.rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}

// A rate of 0 draws nothing, so a fault that is off does not shift the random sequence of the
// others. A rate of 1000000 hits every time, as the remainder is at most 999999.
bool Line::chance(Direction &d, uint32_t permillion) {
    return permillion && next(d) % 1000000u < permillion;
}

void Line::putgram(Direction &d, Unit unit, bool overtake) {
    d.pendingbytes += unit.bytes.size();
    // upper_bound places the datagram after those due on the same tick, which keeps them in the
    // order written.
    auto at = std::upper_bound(d.grams.begin(), d.grams.end(), unit.due,
                               [](uint32_t due, const Unit &u) { return due < u.due; });
    // Overtaking moves one place only, and only past a datagram due on the same tick: with 5, 5
    // queued, a new 5 lands between them.
    if (overtake && at != d.grams.begin() && std::prev(at)->due == unit.due) --at;
    d.grams.insert(at, std::move(unit));
}

// Applies the byte faults to one byte. The faults are drawn independently, so a byte can be lost
// and still have a garbage byte inserted in its place. burstleft lives in the direction, so a
// burst can run on into the next write.
uint8_t Line::damage(Direction &d, uint8_t byte, bool &lost, bool &insert, uint8_t &inserted) {
    const Faults &f = d.faults;
    const bool stream = kind_ == STREAM;
    lost = insert = false;
    if (d.burstleft == 0 && chance(d, f.burst))
        d.burstleft = 1 + next(d) % std::max(1, f.burstlength);
    if (d.burstleft > 0) {
        d.burstleft--;
        // The mask is 1 to 255, never 0, so this step always changes the byte.
        byte ^= static_cast<uint8_t>(1 + next(d) % 255);
        d.stats.damaged++;
    }
    // Datagram garbage is a whole extra datagram, which twrite makes itself.
    if (stream && chance(d, f.garbage)) {
        insert = true;
        inserted = static_cast<uint8_t>(next(d));
        d.stats.damaged++;
    }
    if (chance(d, f.byteloss)) {
        lost = true;
        d.stats.damaged++;
    }
    if (chance(d, f.biterror)) {
        byte ^= static_cast<uint8_t>(1u << (next(d) % 8));
        d.stats.damaged++;
    }
    return byte;
}

// For a stream, counts the bytes that are due; for datagrams, gives the size of the front one
// only. Callers hold lock_.
size_t Line::arrived(int to) {
    Direction &d = dir_[1 - to];
    const uint32_t t = now();
    if (kind_ == STREAM) {
        // Arrival times never fall along a stream.
        auto first = std::partition_point(d.bytes.begin(), d.bytes.end(), [t](const Byte &b) {
            // The signed difference survives a wrap of the tick counter: at tick 2, a byte due at
            // 0xFFFFFFFE gives 4 and has arrived.
            return static_cast<int32_t>(t - b.due) >= 0;
        });
        return static_cast<size_t>(first - d.bytes.begin());
    }
    if (d.grams.empty() || static_cast<int32_t>(t - d.grams.front().due) < 0) return 0;
    // A datagram that lost all its bytes still counts as 1, or it would never be read and would
    // block those behind it.
    return std::max<size_t>(d.grams.front().bytes.size(), 1);
}

int Line::topen(PKTCONN *conn, PKTNOTIFYFUNC notify) {
    int e;
    Line *l = find(conn, &e);
    if (!l) return 0;
    std::function<void()> hook;
    {
        std::lock_guard<std::recursive_mutex> hold(l->lock_);
        if (l->refuse_) return 0;
        l->end_[e].notify = notify;
        l->end_[e].open = true;
        l->end_[e].opens++;
        l->end_[e].opentick = now();
        hook = l->openhook_[e];
    }
    // Runs after the lock is released, so a hook that waits for another thread does not keep that
    // thread off the line.
    if (hook) hook();
    return 1;
}

int Line::tclose(PKTCONN *conn) {
    int e;
    Line *l = find(conn, &e);
    if (!l) return 1;
    std::lock_guard<std::recursive_mutex> hold(l->lock_);
    l->end_[e].open = false;
    l->end_[e].notify = nullptr;
    l->end_[e].closes++;
    return 1;
}

// Also delivers the notifications: each call notifies again while something that has arrived is
// unread. The callback runs outside the lock. A dead line answers 0 without notifying, even with
// data waiting.
int Line::talive(PKTCONN *conn) {
    int e;
    Line *l = find(conn, &e);
    if (!l) return 0;
    PKTNOTIFYFUNC notify;
    {
        std::lock_guard<std::recursive_mutex> hold(l->lock_);
        if (l->dead_) return 0;
        notify = l->arrived(e) ? l->end_[e].notify : nullptr;
    }
    if (notify) notify(conn);
    return 1;
}

int Line::troom(PKTCONN *conn) {
    int e;
    Line *l = find(conn, &e);
    if (!l) return 0;
    std::lock_guard<std::recursive_mutex> hold(l->lock_);
    const Direction &d = l->dir_[e];
    if (!d.faults.room) return 1 << 20;
    const size_t used = d.pendingbytes;
    // Inserted bytes and duplicates can push the total past the limit, hence the test before
    // subtracting. With room 100 and 70 bytes unread, 30 are left.
    return used >= static_cast<size_t>(d.faults.room) ? 0 : d.faults.room - static_cast<int>(used);
}

int Line::tavailable(PKTCONN *conn) {
    int e;
    Line *l = find(conn, &e);
    if (!l) return 0;
    std::lock_guard<std::recursive_mutex> hold(l->lock_);
    return static_cast<int>(l->arrived(e));
}

int Line::tread(PKTCONN *conn, void *buffer, int maximum) {
    int e;
    Line *l = find(conn, &e);
    if (!l || maximum <= 0) return 0;
    std::lock_guard<std::recursive_mutex> hold(l->lock_);
    Direction &d = l->dir_[1 - e];
    uint8_t *out = static_cast<uint8_t *>(buffer);
    const size_t n = l->arrived(e);
    if (l->kind_ == STREAM) {
        const size_t take = std::min(n, static_cast<size_t>(maximum));
        for (size_t i = 0; i < take; i++) {
            out[i] = d.bytes.front().value;
            d.bytes.pop_front();
        }
        d.pendingbytes -= take;
        return static_cast<int>(take);
    }
    if (!n) return 0;
    Unit unit = std::move(d.grams.front());
    d.grams.pop_front();
    d.pendingbytes -= unit.bytes.size();
    // What does not fit the buffer is dropped with the datagram: 300 bytes read into 128 lose the
    // last 172.
    const size_t take = std::min(unit.bytes.size(), static_cast<size_t>(maximum));
    std::copy_n(unit.bytes.begin(), take, out);
    return static_cast<int>(take);
}

int Line::twrite(PKTCONN *conn, const void *data, int length) {
    int e;
    Line *l = find(conn, &e);
    if (!l || length <= 0) return 0;
    std::lock_guard<std::recursive_mutex> hold(l->lock_);
    Direction &d = l->dir_[e];
    const uint8_t *in = static_cast<const uint8_t *>(data);
    int take = length;
    if (d.faults.room) {
        // troom locks the same line again, which works because lock_ is recursive.
        const int room = troom(conn);
        // A datagram goes whole or not at all, while a stream write is cut to the room left.
        if (l->kind_ == DATAGRAM && room < length) return 0;
        take = std::min(take, room);
    }
    d.stats.writes++;
    d.stats.written += static_cast<uint64_t>(take);
    if (!d.stats.firstwritetick) d.stats.firstwritetick = now();
    if (l->recording_) d.raw.push_back({now(), std::vector<uint8_t>(in, in + take)});
    // A dead line still reports the bytes as taken, so the writer learns of it through talive, not
    // here.
    if (l->dead_) return take;

    const uint32_t due = now() + static_cast<uint32_t>(std::max(0, d.faults.delay));
    if (l->kind_ == STREAM) {
        for (int i = 0; i < take; i++) {
            bool lost, insert;
            uint8_t inserted = 0;
            const uint8_t b = l->damage(d, in[i], lost, insert, inserted);
            if (insert) {
                d.bytes.push_back({due, inserted});
                d.pendingbytes++;
            }
            if (!lost) {
                d.bytes.push_back({due, b});
                d.pendingbytes++;
            }
        }
        return take;
    }
    // Decided before the byte faults, so a lost datagram makes no draws for its bytes.
    if (l->chance(d, d.faults.loss)) {
        d.stats.damaged++;
        return take;
    }
    Unit unit{due, {}};
    unit.bytes.reserve(static_cast<size_t>(take));
    for (int i = 0; i < take; i++) {
        bool lost, insert;
        uint8_t inserted = 0;
        const uint8_t b = l->damage(d, in[i], lost, insert, inserted);
        if (!lost) unit.bytes.push_back(b);
    }
    if (l->chance(d, d.faults.garbage)) {
        Unit junk{due, std::vector<uint8_t>(1 + l->next(d) % 32)};
        for (uint8_t &b : junk.bytes) b = static_cast<uint8_t>(l->next(d));
        // Queued before the real datagram, so on the same tick it arrives first unless the real
        // one overtakes it.
        l->putgram(d, std::move(junk));
        d.stats.damaged++;
    }
    bool overtake = false;
    if (l->chance(d, d.faults.reorder)) {
        if (d.faults.reorderticks > 0)
            unit.due += 1 + l->next(d) % static_cast<uint32_t>(d.faults.reorderticks);
        else
            overtake = true;
        d.stats.damaged++;
    }
    // Comes after the reorder step, so both copies share the same due tick and the same
    // overtaking.
    if (l->chance(d, d.faults.duplicate)) {
        l->putgram(d, unit, overtake);
        d.stats.damaged++;
    }
    l->putgram(d, std::move(unit), overtake);
    return take;
}

namespace {

struct PairOpen {
    PKTCONN *b;
    const PKTLAYER *layer;
    Line *line;
    int packetsize, windowexp;
    int bresult; // -1 not tried yet
    PKTPOLLFUNC userpoll;
};
// A poll function receives only the connection, so the state travels through this global; one
// openpair can run at a time.
PairOpen *pairing = nullptr;

int pairpoll(PKTCONN *a) {
    PairOpen *p = pairing;
    if (p->bresult < 0) {
        // Marked as tried before the call, so a poll of a that comes in while b is opening does
        // not open b again.
        p->bresult = 0;
        p->bresult =
            openconnection(p->b, p->layer, p->line->transport(), p->packetsize, p->windowexp);
        if (!p->bresult) return 1;
    }
    return p->userpoll ? p->userpoll(a) : 0;
}

} // namespace

int openpair(PKTCONN *a, PKTCONN *b, const PKTLAYER *layer, Line &line, int packetsize,
             int windowexp) {
    PairOpen p{b, layer, &line, packetsize, windowexp, -1, a->abortpoll};
    pairing = &p;
    a->abortpoll = pairpoll;
    const int ra = openconnection(a, layer, line.transport(), packetsize, windowexp);
    // pairpoll must not stay in the record, as it would follow the pointer cleared below.
    a->abortpoll = p.userpoll ? p.userpoll : static_cast<PKTPOLLFUNC>(returnzero);
    pairing = nullptr;
    // If a opens without ever polling, bresult is still -1 and the pair counts as failed.
    if (ra && p.bresult == 1) return 1;
    return 0;
}

} // namespace memnet
