// Drives one packet-layer connection with arbitrary bytes from its peer, over the test
// suite's in-memory line, on the manual clock. The input:
//   byte 0      bit 0: datagram line; bit 1: the receive callback refuses every other packet
//   bytes 1..4  where the window starts (little-endian; the reliable layer)
//   byte 5      packets to send before the peer's bytes (low 4 bits)
//   then        chunks of [length][bytes]: one datagram, or a piece of the stream, a tick each
#pragma once

#include "connect.h"
#include "crc.h"
#include "fatal.h"
#include "mem.h"
#include "memtransport.h"
#include "packet.h"
#include "platclock.h"
#include "thread.h"
#include "timer.h"

#include <cstring>
#include <vector>

namespace fuzznet {

inline int refuseodd = 0;
inline int received = 0;

inline int take(PKTCONN *, const void *, int) {
    received++;
    return !refuseodd || (received & 1);
}

inline void start() {
    static bool started = false;
    if (started) return;
    started = true;
    initthreads();
    initram();
    fatalreports.store(0);
    timermanual(1);
    inittimer(100);
}

// The frame that opens the connection at once: the layer's keep-alive.
inline std::vector<uint8_t> keepalive(bool reliable, uint8_t ack) {
    std::vector<uint8_t> f = reliable ? std::vector<uint8_t>{0xFE, 0, 0xFB, ack, 0, 0}
                                      : std::vector<uint8_t>{0xFE, 0, 0, 0};
    const uint16_t crc = crc16(f.data(), f.size());
    f[reliable ? 4 : 2] = static_cast<uint8_t>(crc >> 8);
    f[reliable ? 5 : 3] = static_cast<uint8_t>(crc);
    return f;
}

inline void run(const PKTLAYER *layer, const uint8_t *data, size_t size) {
    start();
    FATALREPORTS quiet(0);
    if (size < 6 || size > 1 << 16) return;
    const bool datagram = data[0] & 1;
    const bool reliable = layer == &reliablelayer;
    refuseodd = (data[0] >> 1) & 1;
    received = 0;
    uint32_t base;
    std::memcpy(&base, data + 1, 4);
    const int sends = data[5] & 15;

    memnet::Line line(datagram ? memnet::DATAGRAM : memnet::STREAM, datagram ? 258 : 0);
    PKTCONN conn{};
    conn.receive = take;
    conn.timeout1 = 3;
    conn.timeout2 = 5;
    conn.timeout3 = 5;
    line.bind(&conn, 1);
    line.inject(1, keepalive(reliable, 0));
    if (!openconnection(&conn, layer, line.transport(), 64, reliable ? 7 : -1)) return;
    if (reliable && base) packetseekwindow(&conn, base);
    static const uint8_t payload[16] = {0xFE, 0xFE, 0xFB, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (int i = 0; i < sends; i++) connectionsend(&conn, payload, 1 + i);

    size_t at = 6;
    while (at < size && conn.activity.load() != 0) {
        const size_t n = data[at++];
        const size_t take = n < size - at ? n : size - at;
        line.inject(1, std::vector<uint8_t>(data + at, data + at + take));
        at += take;
        plat_clockadvance(1);
    }
    closeconnection(&conn);
    restorepacketlayer();
}

} // namespace fuzznet
