// Two threads sending on one reliable connection while the pump runs on the main thread.
#include "nettest.h"
#include "packet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace nettest;
using memnet::Line;

namespace {

// Sends 3000 numbered packets from each of two threads over one connection, while the main thread
// advances the manual clock until the receiver has them all. A packet's whole content follows from
// its sender and index, so the receiver can rebuild the one it expects next and notice loss,
// repeats, reordering or damage. The run is made over a stream and over a datagram line.
constexpr uint32_t PERTHREAD = 3000;

struct Seen {
    uint32_t next[2] = {0, 0};
    bool wrong = false;
} seen;

// A packet: the sender's number, its index, then filler of a length drawn from both.
std::string packet(uint8_t sender, uint32_t i) {
    // Lengths run from 5 to 104, within the 128 asked for at opening: sender 1 with index 2 gives
    // 5 + 85 = 90.
    std::string s(static_cast<size_t>(5 + (i * 37 + sender * 11) % 100), static_cast<char>(i));
    s[0] = static_cast<char>(sender);
    std::memcpy(&s[1], &i, 4);
    return s;
}

int takepacket(PKTCONN *, const void *data, int length) {
    const uint8_t *p = static_cast<const uint8_t *>(data);
    // Checked first, because the sender's number indexes an array of two.
    if (length < 5 || p[0] > 1) {
        seen.wrong = true;
        return 1;
    }
    uint32_t i;
    std::memcpy(&i, p + 1, 4);
    const std::string want = packet(p[0], seen.next[p[0]]);
    if (i != seen.next[p[0]] || static_cast<size_t>(length) != want.size() ||
        std::memcmp(data, want.data(), want.size()))
        seen.wrong = true;
    seen.next[p[0]]++;
    return 1;
}

class ReliableThreads : public NetTest {};

TEST_F(ReliableThreads, TwoSendersKeepTheirOrderAndFreeEverySlot) {
    for (memnet::Kind kind : {memnet::STREAM, memnet::DATAGRAM}) {
        seen = {};
        Line line(kind, kind == memnet::DATAGRAM ? 258 : 0);
        Peer a, b;
        arm(a);
        arm(b);
        b.conn.receive = takepacket;
        line.bind(&a.conn, 0);
        line.bind(&b.conn, 1);
        ASSERT_EQ(memnet::openpair(&a.conn, &b.conn, &reliablelayer, line, 128, 7), 1);
        // Set after opening, so the faults strike the packets and not the handshake.
        line.faults(0).biterror = 300;
        line.faults(0).room = 4000;

        std::atomic<int> done{0};
        auto sender = [&](uint8_t who) {
            for (uint32_t i = 0; i < PERTHREAD; i++) {
                const std::string p = packet(who, i);
                // Zero means the packet was not taken, so the same one is retried.
                while (!connectionsend(&a.conn, p.data(), static_cast<int>(p.size())))
                    std::this_thread::yield();
            }
            done.fetch_add(1);
        };
        std::thread t0(sender, 0), t1(sender, 1);
        uint32_t ticks = 0;
        while ((done.load() < 2 || seen.next[0] < PERTHREAD || seen.next[1] < PERTHREAD) &&
               ticks < 2000000) {
            plat_clockadvance(1);
            ticks++;
            if (ticks % 4 == 0) std::this_thread::yield();
        }
        t0.join();
        t1.join();
        plat_clockadvance(40); // the last acknowledgements
        EXPECT_EQ(seen.next[0], PERTHREAD) << kind;
        EXPECT_EQ(seen.next[1], PERTHREAD) << kind;
        EXPECT_FALSE(seen.wrong) << kind;
        EXPECT_EQ(b.disconnects, 0);
        PKTCOUNTERS k{};
        ASSERT_EQ(packetcounters(&a.conn, &k), 1);
        EXPECT_EQ(k.numfree, 63u) << kind;
        EXPECT_EQ(k.numsent, 0u) << kind;
        // 6000 packets and one more: a refused send must not use up a number.
        EXPECT_EQ(k.nextsend, 2 * PERTHREAD + 1) << kind;
    }
}

} // namespace
