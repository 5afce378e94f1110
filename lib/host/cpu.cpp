// Processor detection and the clock measurement.
#include "cpu.h"

#include "cpuquery.h"
#include "fatal.h"
#include "systask.h"
#include "timer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

char cpuvendor[13] = {};
std::atomic<int32_t> cpufamily{0};
// Before detection the family-5 choices hold: a Pentium with a time-stamp counter.
std::atomic<int32_t> cpupentium{1};
std::atomic<int32_t> cpup6{0};
std::atomic<int32_t> cpummx{0};
std::atomic<int32_t> cputsc{1};
std::atomic<int32_t> cpucyrix{0};
std::atomic<int32_t> cpuspeed{0};

namespace {

uint64_t readtimestamp() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return 0;
#endif
}

const CPUQUERY ownquery = {hascpuid, cpuidquery, iscyrix, readtimestamp};
std::atomic<const CPUQUERY *> query{&ownquery};

constexpr int SAMPLES = 5;

// Keeps the smallest and second smallest of the samples after the first (a kept 0 counts
// as not yet set) and answers the second smallest, or the smallest when there is no other.
int64_t secondsmallest(const int64_t (&sample)[SAMPLES]) {
    int64_t least = 0, second = 0;
    for (int i = 1; i < SAMPLES; i++) {
        const int64_t v = sample[i];
        if (least == 0 || v < least) {
            second = least;
            least = v;
        } else if (second == 0 || v < second) {
            second = v;
        }
    }
    return second ? second : least;
}

// Cycles a second by the time-stamp counter: five samples of a fifth of a second, each
// starting on a tick boundary. The full 64-bit difference is kept.
int64_t timestampspeed() {
    const int rate = timerrate();
    if (rate == 0) FATALERROR("getcpuspeed - INITTIMER REQUIRED TO DETERMINE CLOCK RATE\n");
    uint64_t (*timestamp)() = query.load()->timestamp;
    int64_t sample[SAMPLES];
    for (int64_t &delta : sample) {
        waitticks(1);
        const uint64_t start = timestamp();
        waitticks(rate / 5);
        delta = static_cast<int64_t>(timestamp() - start);
    }
    return 5 * secondsmallest(sample);
}

// Cycles a second by a counting loop calibrated per processor class: five samples of a
// quarter second, each counting divisions until the tick counter has moved on. The loop
// neither waits nor pumps; the division is done in every pass.
int64_t countingspeed() {
    const int rate = timerrate();
    const uint32_t span = static_cast<uint32_t>(rate >> 2);
    volatile int32_t dividend = 0x5555AAAA, divisor = 33, quotient = 0;
    int64_t sample[SAMPLES];
    for (int64_t &passes : sample) {
        waitticks(1);
        volatile int64_t count = 0;
        const uint32_t start = tickcount.load();
        while (tickcount.load() - start < span) {
            quotient = dividend / divisor;
            count = count + 1;
        }
        passes = count;
    }
    (void)quotient;
    const double persecond = static_cast<double>(4 * secondsmallest(sample));
    double reference = 33, factor = 1.7696985141611276e-06;
    if (cpup6.load())
        reference = 233, factor = 1.7743360390183594e-07;
    else if (cpupentium.load())
        reference = 90, factor = 6.382602557253541e-07;
    else if (cpucyrix.load())
        reference = 166, factor = 3.451746652841271e-07;
    const float mhz = static_cast<float>(persecond * reference * factor);
    return std::llround(static_cast<double>(mhz) * 1000000.0);
}

// What choosing a candidate costs: a candidate below the measurement costs eight times
// as much as one the same distance above it.
float miss(int64_t candidate, int64_t mhz, float weight) {
    const float d = static_cast<float>(candidate - mhz) * weight;
    return d >= 0 ? d : -8 * d;
}

double nearest(double x) { return std::nearbyint(x); } // halves to even

// The marketed speed in MHz nearest the measurement: a multiple of 30, of 100/3 or of
// 37.5, weighed as above.
int64_t snapmhz(int64_t mhz) {
    const double m = static_cast<double>(mhz);
    const auto c30 = static_cast<int64_t>(30 * nearest(m * (1.0 / 30.0)));
    const auto c33 =
        static_cast<int64_t>(nearest(nearest(m * 0.03) * static_cast<double>(33.333332f)));
    const auto c37 = static_cast<int64_t>(nearest(nearest(m * 0.026666666666666667) * 37.5));
    int64_t chosen = c33;
    if (miss(c33, mhz, 1.0f) > miss(c30, mhz, 1.1f)) chosen = c30;
    if (miss(chosen, mhz, 1.0f) > miss(c37, mhz, 1.2f)) chosen = c37;
    return chosen;
}

int32_t ismmxvalue(const char *text) {
    const long v = std::strtol(text, nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

} // namespace

void setcpuquery(const CPUQUERY *q) { query.store(q ? q : &ownquery); }

void detectcpu() {
    const CPUQUERY *q = query.load();
    std::memset(cpuvendor, 0, sizeof cpuvendor);
    for (std::atomic<int32_t> *word :
         {&cpufamily, &cpupentium, &cpup6, &cpummx, &cputsc, &cpucyrix})
        word->store(0);
    if (!q->hascpuid()) {
        cpucyrix.store(q->iscyrix() ? 1 : 0);
        return;
    }
    uint32_t r[4];
    q->cpuidquery(r, 0);
    std::memcpy(cpuvendor, &r[1], 12);
    cpuvendor[12] = 0;
    if (r[0] < 1) return;
    q->cpuidquery(r, 1);
    const int32_t family = static_cast<int32_t>((r[0] >> 8) & 15);
    cpufamily.store(family);
    cpupentium.store(family >= 5 ? 1 : 0);
    cpup6.store(family >= 6 ? 1 : 0);
    // Of the vendor names ("GenuineIntel", "AuthenticAMD", "CyrixInstead") only Cyrix's
    // sets a flag.
    if (std::strcmp(cpuvendor, "CyrixInstead") == 0) cpucyrix.store(1);
    cpummx.store((r[2] >> 23) & 1);
    cputsc.store((r[2] >> 4) & 1);
    if (const char *mmx = std::getenv("ISMMX")) cpummx.store(ismmxvalue(mmx));
}

int32_t getcpuspeed() {
    if (!cputsc.load()) detectcpu();
    if (timerrate() == 0)
        FATALERROR("getcpuspeed - INITTIMER MUST BE INITIALIZED TO MEASURE CPU PERFORMANCE\n");
    const int64_t raw = cputsc.load() ? timestampspeed() : countingspeed();
    const int64_t hz = snapmhz(raw / 1000000) * 1000000;
    const auto speed = static_cast<int32_t>(std::clamp<int64_t>(hz, 0, INT32_MAX));
    cpuspeed.store(speed);
    return speed;
}
