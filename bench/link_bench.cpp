// Link-packet round trips on loopback: a game-data message sent through the session and
// the direct TCP/IP service, echoed by a plain socket peer on another thread (which opens
// with the hello and the keep-alive a host waits for), and taken from the session's ring;
// against the same bytes echoed over two plain sockets (the baseline). A link that does not
// open within ten seconds ends the program with an error.
#include "link.h"
#include "tcpnet.h"

#include "fatal.h"
#include "heldport.h"
#include "mem.h"
#include "platsock.h"
#include "thread.h"
#include "timer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

const uint8_t LOOPBACK[4] = {127, 0, 0, 1};

bool readall(int s, uint8_t *p, int n) {
    for (int at = 0; at < n;) {
        const int r = plat_sockrecv(s, p + at, n - at, 0);
        if (r <= 0) return false;
        at += r;
    }
    return true;
}

// The peer: every framed message (keep-alives too) goes back as it came.
void echo(int s) {
    uint8_t m[2 + 1024];
    while (readall(s, m, 2)) {
        const int n = m[0] << 8 | m[1];
        if (n > 1024 || !readall(s, m + 2, n)) break;
        if (plat_socksend(s, m, n + 2) != n + 2) break;
    }
    plat_sockclose(s);
}

void BM_SocketEchoBaseline(benchmark::State &state) {
    const int listener = plat_sockstream();
    plat_sockreuse(listener);
    plat_sockbind(listener, LOOPBACK, 0);
    plat_socklisten(listener, 1);
    uint16_t port = 0;
    plat_sockname(listener, nullptr, &port);
    std::thread peer([&] { echo(plat_sockaccept(listener, nullptr, nullptr)); });
    const int s = plat_sockstream();
    plat_sockconnect(s, LOOPBACK, port);
    uint8_t m[2 + 64] = {0, 64};
    for (auto _ : state) {
        plat_socksend(s, m, 66);
        readall(s, m, 66);
    }
    plat_sockclose(s);
    peer.join();
    plat_sockclose(listener);
}
BENCHMARK(BM_SocketEchoBaseline)->UseRealTime();

void BM_LinkRoundTrip(benchmark::State &state) {
    static bool started = false;
    if (!started) {
        initthreads();
        initram();
        fatalreports.store(0);
        inittimer(1000);
        started = true;
    }
    // The port stays held (heldport.h) from its choice on, so that no other program on a
    // busy machine is given it before the host listens.
    const int port = qvtest::heldport();
    if (port <= 0) {
        state.SkipWithError("no port could be had");
        return;
    }
    std::thread peer([port] {
        for (int tries = 0; tries < 200; tries++) {
            const int s = plat_sockstream();
            if (plat_sockconnect(s, LOOPBACK, uint16_t(port)) == 0) {
                // The hello and, right behind it, a keep-alive (an empty message), as the
                // game's own caller opens: a host takes a caller once its first message starts.
                uint8_t hello[TCP_HELLOBYTES + 2] = {};
                NETDRV_TcpMakeHello(&NETID_APPLICATION, TCP_LINKVERSION, hello);
                plat_socksend(s, hello, sizeof hello);
                return echo(s);
            }
            plat_sockclose(s);
            threadsleep(5);
        }
    });
    // The host waits for its caller without end: a link that has not opened in ten seconds
    // will not.
    std::mutex m;
    std::condition_variable opened;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> hold(m);
        if (!opened.wait_for(hold, std::chrono::seconds(10), [&] { return done; })) {
            std::fprintf(stderr, "link_bench: the link did not open within ten seconds\n");
            std::_Exit(1);
        }
    });
    const int linked = LINK_HostTcp(port);
    {
        std::lock_guard<std::mutex> hold(m);
        done = true;
    }
    opened.notify_one();
    watchdog.join();
    if (linked != 1) {
        state.SkipWithError("the link did not open");
        peer.join();
        return;
    }
    uint8_t data[64] = {'E'}, back[126];
    for (auto _ : state) {
        LINK_SendData(data, sizeof data);
        while (LINK_ReceiveData(back, sizeof back) == 0) {
        }
    }
    LINK_Close();
    peer.join();
}
BENCHMARK(BM_LinkRoundTrip)->UseRealTime();

} // namespace
