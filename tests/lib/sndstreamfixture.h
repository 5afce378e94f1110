// For the audio streamer's tests: stream files made with the data builder's audio stream
// writer, read by the real CD streamer, played on the sound driver's null back end under
// the manual clock. Every tick waits until the reader is full or idle, so that each run
// gives the same samples.
#pragma once

#include "mem.h"
#include "packstream.h"
#include "sndfixture.h"
#include "sndstream.h"
#include "systask.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

namespace sndtest {

// A test tone that is never 0, so that where it begins in the output is plain.
inline std::vector<int16_t> tone(int32_t frames, int channels, int seed) {
    std::vector<int16_t> v;
    for (int32_t i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++)
            v.push_back(static_cast<int16_t>(
                3000 + seed * 100 + c * 50 +
                std::lround(2000 * std::sin(0.05 * (i + 1) * (seed + 1) + c))));
    return v;
}

class StreamTest : public SoundTest {
  protected:
    void SetUp() override {
        initram();
        SoundTest::SetUp();
        setstreamblocks(32);
        cd = newcdstream(200000, 2048, 0);
        ASSERT_NE(cd, nullptr);
    }
    void TearDown() override {
        SNDstreamrestore();
        if (cd) delstream(cd);
        setstreamblocks(STREAM_DEFAULTBLOCKS);
        SoundTest::TearDown();
    }
    std::string write(const std::string &name, const std::vector<STREAMWRITE_Chunk> &chunks) {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << ASTREAM_Bytes(chunks);
        return path;
    }
    std::string stream(const std::string &name, const ASTREAMFORMAT &f,
                       const std::vector<int16_t> &samples, bool loop = false) {
        std::vector<STREAMWRITE_Chunk> chunks;
        std::string error;
        EXPECT_TRUE(ASTREAM_Chunks(f, samples, loop, chunks, error)) << error;
        return write(name, chunks);
    }
    void setup() {
        SNDPLAY p;
        SNDplaysetdef(&p);
        ASSERT_EQ(SNDstreamsetup(cd, &p), 0);
    }
    // The streamer's first file waits for the reader to take it: off the clock's driving
    // thread, so that the wait moves no time on.
    static int32_t play(const std::string &name, int32_t offset = 0) {
        int32_t r = 0;
        std::thread([&] { r = SNDstreamplay(name.c_str(), offset); }).join();
        return r;
    }
    // Until the reader waits for room or has nothing left to do.
    void settle() const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!streamidle() && !streamwaiting(cd) && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    }
    // One tick: the service (unless held), then the sound server.
    void tick(int n = 1, bool service = true) {
        for (int i = 0; i < n; i++) {
            settle();
            if (service) systemtasks(0);
            settle();
            plat_clockadvance(1);
        }
    }
    // Ticks until the queue-mode stream has played everything out.
    void playout(int limit = 5000) {
        for (int i = 0; i < limit; i++) {
            tick();
            const int32_t t = SNDstreamtime();
            if (streamidle() && t <= 0 && iSNDstreamstate() == SNDSTREAM_PLAYING) return;
        }
        ADD_FAILURE() << "the stream did not play out";
    }
    CDSTREAM *cd = nullptr;
};

// The output from its first sound on, as interleaved samples.
inline std::vector<int16_t> fromsound(const WAVSOUND &w) {
    size_t at = 0;
    while (at < w.samples.size() && w.samples[at] == 0) at++;
    at -= at % static_cast<size_t>(w.channels);
    return std::vector<int16_t>(w.samples.begin() + static_cast<long>(at), w.samples.end());
}

inline std::vector<int16_t> joined(std::initializer_list<std::vector<int16_t>> parts) {
    std::vector<int16_t> v;
    for (const auto &p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

inline std::vector<int16_t> head(const std::vector<int16_t> &v, size_t n) {
    return std::vector<int16_t>(v.begin(), v.begin() + static_cast<long>(std::min(n, v.size())));
}

} // namespace sndtest
