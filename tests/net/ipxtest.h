// What the IPX tests share: loopback as the IPX network, a port of the process's own for
// the advertising socket, and a plain UDP socket to play the other machine.
#pragma once

#include "ipx.h"
#include "nettest.h"
#include "platsock.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ipxtest {

inline const uint8_t LOOPBACK[4] = {127, 0, 0, 1};

// Loopback for every endpoint, and an advertising port no other test process uses.
inline void uselocalnet() {
    setenv("QV_IPXNET", "127.0.0.1", 1);
    ipxsetsapport(uint16_t(30000 + getpid() % 20000));
}

// A plain UDP socket on loopback: the other machine of a test.
struct Raw {
    int s = -1;
    uint16_t port = 0;
    explicit Raw(uint16_t bindport = 0, bool shared = false) {
        s = plat_sockdatagram();
        if (shared) plat_sockbroadcast(s);
        const uint8_t any[4] = {0, 0, 0, 0};
        plat_sockbind(s, any, bindport);
        plat_sockoptions(s);
        plat_sockname(s, nullptr, &port);
    }
    ~Raw() { plat_sockclose(s); }
    Raw(const Raw &) = delete;
    Raw &operator=(const Raw &) = delete;
    NETADDRESS address() const {
        NETADDRESS a;
        ipxmakeaddress(&a, LOOPBACK, port);
        return a;
    }
    void send(const std::vector<uint8_t> &d, uint16_t to) const {
        plat_socksendto(s, d.data(), int(d.size()), LOOPBACK, to);
    }
    void send(uint32_t tag, const void *body, int length, uint16_t to) const {
        std::vector<uint8_t> d = {uint8_t(tag >> 24), uint8_t(tag >> 16), uint8_t(tag >> 8),
                                  uint8_t(tag)};
        d.insert(d.end(), static_cast<const uint8_t *>(body),
                 static_cast<const uint8_t *>(body) + length);
        send(d, to);
    }
    // The next datagram within ms milliseconds of real time; empty when none came.
    std::vector<uint8_t> next(int ms = 300, uint16_t *from = nullptr) const {
        PLATSOCKPOLL p = {s, PLATSOCK_READ, 0};
        if (plat_sockpoll(&p, 1, ms) <= 0) return {};
        uint8_t buffer[2048];
        uint8_t ip[4];
        const int n = plat_sockrecvfrom(s, buffer, int(sizeof buffer), ip, from);
        return n < 0 ? std::vector<uint8_t>{} : std::vector<uint8_t>(buffer, buffer + n);
    }
    // Every datagram that comes within ms milliseconds.
    std::vector<std::vector<uint8_t>> all(int ms = 100) const {
        std::vector<std::vector<uint8_t>> got;
        for (auto d = next(ms); !d.empty(); d = next(ms)) got.push_back(d);
        return got;
    }
};

inline uint32_t tagof(const std::vector<uint8_t> &d) {
    return d.size() < 4 ? 0 : uint32_t(d[0]) << 24 | uint32_t(d[1]) << 16 | uint32_t(d[2]) << 8 | d[3];
}

inline void sleepms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace ipxtest
