// Reliable-layer throughput in 128-byte packets over the in-memory line on the manual
// clock, clean and with 1 % of the bytes damaged, against the line carrying the same
// frames with no layer (the baseline).
#include "connect.h"
#include "fatal.h"
#include "mem.h"
#include "memtransport.h"
#include "packet.h"
#include "platclock.h"
#include "thread.h"
#include "timer.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Pushes 1000 packets per iteration from connection a to connection b, both living on one
// in-memory line. start() prepares threads, heap and timer once for the whole program, and the
// manual clock then moves only when the benchmark advances it. Received packets reach count(),
// whose total in delivered tells the sending loop when a round is complete.
constexpr int PACKETS = 1000;
constexpr int SIZE = 128;

void start() {
    static bool started = false;
    if (started) return;
    started = true;
    initthreads();
    initram();
    fatalreports.store(0);
    timermanual(1);
    inittimer(100);
}

int delivered = 0;
int count(PKTCONN *, const void *, int) {
    delivered++;
    return 1;
}

void BM_LineBaseline(benchmark::State &state) {
    start();
    memnet::Line line(memnet::STREAM);
    PKTCONN a{}, b{};
    line.bind(&a, 0);
    line.bind(&b, 1);
    // The 6 extra bytes bring the frame to the 134 bytes the layer puts on the line for a 128-byte
    // packet; the byte rate below still counts only the 128, so both benchmarks compare payload.
    const std::string frame(SIZE + 6, 'f');
    std::string in(SIZE + 6, 0);
    for (auto _ : state) {
        for (int i = 0; i < PACKETS; i++) {
            memnet::Line::twrite(&a, frame.data(), static_cast<int>(frame.size()));
            memnet::Line::tread(&b, in.data(), static_cast<int>(in.size()));
        }
        benchmark::DoNotOptimize(in.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * PACKETS);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PACKETS * SIZE);
}
BENCHMARK(BM_LineBaseline);

// Arg: byte errors per million bytes.
void BM_ReliableThroughput(benchmark::State &state) {
    start();
    memnet::Line line(memnet::STREAM);
    PKTCONN a{}, b{};
    a.timeout1 = b.timeout1 = 6;
    a.timeout2 = b.timeout2 = a.timeout3 = b.timeout3 = 10;
    // Only b needs a receiver, since data flows from a to b; it is set before the connection
    // opens.
    b.receive = count;
    line.bind(&a, 0);
    line.bind(&b, 1);
    if (!memnet::openpair(&a, &b, &reliablelayer, line, SIZE, 7)) {
        state.SkipWithError("the connection did not open");
        return;
    }
    // Damage starts only after the connection is open, so the opening is not disturbed. At 10000
    // per million, a 134-byte frame takes 1.34 errors on average.
    line.faults(0).biterror = static_cast<uint32_t>(state.range(0));
    const std::string packet(SIZE, 'p');
    int64_t ticks = 0;
    for (auto _ : state) {
        delivered = 0;
        int sent = 0;
        // Sends until the layer refuses a packet, then advances the clock one tick so that the
        // connections can move on. The round ends once all 1000 have arrived, so none is left over
        // to be counted in the next.
        while (delivered < PACKETS) {
            while (sent < PACKETS && sendpacket(&a, packet.data(), SIZE)) sent++;
            plat_clockadvance(1);
            ticks++;
        }
    }
    // This is simulated time: 500 ticks over 10 iterations would give 0.05. The item and byte
    // rates use real time instead.
    state.counters["ticks/packet"] =
        static_cast<double>(ticks) / static_cast<double>(state.iterations() * PACKETS);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * PACKETS);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * PACKETS * SIZE);
    // Both ends close while the line they are bound to still exists.
    closeconnection(&a);
    closeconnection(&b);
}
BENCHMARK(BM_ReliableThroughput)->Arg(0)->Arg(10000);

} // namespace
