// What the packet-layer tests share: the manual clock, a recording peer and frame makers.
#pragma once

#include "connect.h"
#include "crc.h"
#include "fatal.h"
#include "mem.h"
#include "platclock.h"
#include "memtransport.h"
#include "thread.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace nettest {

// A connection with what its callbacks saw.
struct Peer {
    PKTCONN conn{};
    std::vector<std::string> got;
    int refuse = 0;      // the receive callback refuses while set
    int disconnects = 0; //
    int timeouts = 0;    //
    int32_t extend = 0;  // the time-out callback's answer the first time
    uint32_t disconnecttick = 0;
    // A connection still open when its test ends is closed while its line still exists
    // (declare the line first).
    ~Peer();
};

inline std::map<PKTCONN *, Peer *> &peers() {
    static std::map<PKTCONN *, Peer *> table;
    return table;
}

inline Peer::~Peer() {
    closeconnection(&conn);
    peers().erase(&conn);
}

inline int onreceive(PKTCONN *conn, const void *data, int length) {
    Peer *p = peers()[conn];
    if (p->refuse) return 0;
    p->got.emplace_back(static_cast<const char *>(data), static_cast<size_t>(length));
    return 1;
}
inline int ondisconnect(PKTCONN *conn, PKTCONN *) {
    Peer *p = peers()[conn];
    p->disconnects++;
    p->disconnecttick = tickcount.load();
    return 0;
}
inline int ontimeout(PKTCONN *conn) {
    Peer *p = peers()[conn];
    return p->timeouts++ == 0 ? p->extend : 0;
}

// Gives the peer the recording callbacks and the time-outs t1, t2, t3.
inline void arm(Peer &p, int t1 = 6, int t2 = 10, int t3 = 10) {
    peers()[&p.conn] = &p;
    p.conn.receive = onreceive;
    p.conn.disconnect = ondisconnect;
    p.conn.timeout = ontimeout;
    p.conn.timeout1 = t1;
    p.conn.timeout2 = t2;
    p.conn.timeout3 = t3;
}

// A reliable-layer frame with its CRC filled in: marker, length, code, ack, CRC, data.
inline std::vector<uint8_t> frame(uint8_t code, uint8_t ack, const std::string &data = "") {
    std::vector<uint8_t> f = {0xFE, static_cast<uint8_t>(data.size()), code, ack, 0, 0};
    f.insert(f.end(), data.begin(), data.end());
    const uint16_t crc = crc16(f.data(), f.size());
    f[4] = static_cast<uint8_t>(crc >> 8);
    f[5] = static_cast<uint8_t>(crc);
    return f;
}

// An unreliable-layer frame: marker, length or code, CRC, data.
inline std::vector<uint8_t> uframe(uint8_t length, const std::string &data = "") {
    std::vector<uint8_t> f = {0xFE, length, 0, 0};
    f.insert(f.end(), data.begin(), data.end());
    const uint16_t crc = crc16(f.data(), f.size());
    f[2] = static_cast<uint8_t>(crc >> 8);
    f[3] = static_cast<uint8_t>(crc);
    return f;
}

inline std::vector<uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> v;
    for (int b : list) v.push_back(static_cast<uint8_t>(b));
    return v;
}

inline std::vector<uint8_t> join(std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> v;
    for (auto &p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

// The manual clock at 100 Hz, the heap, reports logged rather than fatal.
class NetTest : public testing::Test {
  protected:
    void SetUp() override {
        initthreads();
        initram();
        fatalreports.store(0);
        timermanual(1);
        inittimer(100);
        packetlayer_timeout.store(400);
    }
    void TearDown() override {
        restorepacketlayer();
        killtimer();
        peers().clear();
        fatalreports.store(1);
    }
    static void ticks(int n) { plat_clockadvance(n); }
};

} // namespace nettest
