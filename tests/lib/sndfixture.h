// For the sound system's tests: the window thread on its null back end, the manual clock,
// the sound system started on the driver library's null back end (writing a WAV file),
// and banks made with the data builder's bank writer.
#pragma once

#include "packbank.h"
#include "platclock.h"
#include "platwindow.h"
#include "snd.h"
#include "sndcodec.h"
#include "sndmix.h"
#include "testutil.h"
#include "thread.h"
#include "timer.h"
#include "window.h"
#include "wintest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace sndtest {

inline BANKSAMPLE pcm16(const std::vector<int16_t> &v, int32_t loopstart = -1,
                        int32_t loopend = -1) {
    BANKSAMPLE s;
    s.length = static_cast<int32_t>(v.size());
    s.loopstart = loopstart;
    s.loopend = loopend;
    s.data.resize(v.size() * 2);
    for (size_t i = 0; i < v.size(); i++) {
        s.data[2 * i] = static_cast<uint8_t>(v[i]);
        s.data[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v[i]) >> 8);
    }
    return s;
}

// A constant looped sample: what the output's level shows at once.
inline BANKSAMPLE dc(int16_t value, int32_t frames = 256) {
    return pcm16(std::vector<int16_t>(static_cast<size_t>(frames), value), 0, frames);
}

inline BANKPATCH tagged(std::vector<BANKSECTION> sections) {
    BANKPATCH p;
    p.tagged = true;
    p.sections = std::move(sections);
    return p;
}

inline BANKSECTION section(std::vector<std::pair<int, int32_t>> params, int32_t sample = 0,
                           BANKTABLES tables = {}) {
    BANKSECTION s;
    s.params = std::move(params);
    s.sample = sample;
    s.tables = std::move(tables);
    return s;
}

class SoundTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        plat_windowchoose(PLATBACK_NULL);
        initthreads();
    }
    void SetUp() override {
        timermanual(1);
        inittimer(rate);
        window = openmainwindow(640, 480, 0);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(wintest::settled());
        wav = (dir / "out.wav").string();
        setenv("QV_SOUND_WAV", wav.c_str(), 1);
        iSNDmixforceset(0);
        iSNDsetseed(1234);
        ASSERT_EQ(SNDinit(-1, -1), 0);
        ASSERT_EQ(iSNDchosendriver(), SND_DRIVER_WAVEOUT);
    }
    void TearDown() override {
        SNDrestore();
        closemainwindow();
        killtimer();
        unsetenv("QV_SOUND_WAV");
    }
    // Adds a bank written from the spec; the slot, or the refusal.
    int32_t add(const BANKSPEC &spec) {
        std::string error;
        blocks.push_back(BANK_Write(spec, error));
        EXPECT_EQ(error, "");
        return addblock(blocks.back());
    }
    int32_t addblock(std::vector<uint8_t> &block) {
        int32_t slot = -1;
        const int32_t r =
            SNDbankaddsized(&slot, block.data(), static_cast<int32_t>(block.size()), nullptr, 0);
        return r < 0 ? r : slot;
    }
    static SNDHANDLE play(int32_t slot, int32_t patch, int key = -1, int velocity = -1) {
        SNDPLAY p;
        SNDplaysetdef(&p);
        p.bank = static_cast<int8_t>(slot);
        p.patch = patch;
        p.key = static_cast<int8_t>(key);
        p.velocity = static_cast<int8_t>(velocity);
        return SNDplay(&p);
    }
    static void ticks(int n) { plat_clockadvance(n); }
    // Stops the system and reads what the null back end wrote.
    WAVSOUND heard() {
        SNDrestore();
        WAVSOUND w;
        std::string error;
        EXPECT_TRUE(WAV_Load(wav, w, error)) << error;
        return w;
    }

    int rate = 100;
    PLATWINDOW window = 0;
    qvtest::TempDir dir;
    std::string wav;
    std::deque<std::vector<uint8_t>> blocks;
};

} // namespace sndtest
