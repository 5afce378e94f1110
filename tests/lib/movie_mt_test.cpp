// The movie player on the real clock with its threads: the CD streamer's reader filling
// both rings, the sound server mixing and fetching the movie's sound, the window thread
// and the presenter, and a key arriving from another thread. The movie is written here:
// flat (DC-only) blocks and 16-bit PCM sound.
#include "displaytest.h"
#include "maddec.h"
#include "movie.h"
#include "snd.h"
#include "sndstream.h"
#include "testutil.h"
#include "thread.h"
#include "timer.h"
#include "window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

namespace {

constexpr int W = 32, H = 32, FPS = 15, FRAMESPERCHUNK = 22050 / FPS;

void le32(std::string &s, uint32_t v) {
    for (int i = 0; i < 4; i++) s += static_cast<char>(v >> (8 * i) & 0xFF);
}
void chunk(std::string &s, const char *tag, const std::string &data) {
    s += std::string(tag, 4);
    le32(s, static_cast<uint32_t>(8 + data.size()));
    s += data;
}

// A frame: key frames of flat blocks whose level follows the frame number, predicted
// frames moving nothing and adding one to every sample.
std::string frame(int n) {
    const char kind = n % 8 == 0 ? 'k' : (n & 1) ? 'e' : 'm';
    uint8_t bits[512] = {};
    MadBitWriter w;
    w.buf = bits;
    w.cap = sizeof bits;
    for (int mb = 0; mb < (W / 16) * (H / 16); mb++) {
        if (kind != 'k') {
            w.put(1, 1); // all six predicted
            w.putsmall(0);
            w.putsmall(0);
            for (int b = 0; b < 6; b++) w.putsmall(1);
            continue;
        }
        for (int b = 0; b < 6; b++) {
            w.put(static_cast<uint32_t>(b < 4 ? 2 * n - 40 : 10) & 0xFF, 8);
            w.puteob();
        }
    }
    const size_t used = w.finish();
    std::string d(MAD_HEADSIZE - 8, '\0');
    const uint32_t duration = 65536u * 1000 / FPS;
    for (int i = 0; i < 4; i++) d[4 + i] = static_cast<char>(duration >> (8 * i));
    d[8] = W;
    d[10] = H;
    d[13] = 4;
    d.append(reinterpret_cast<const char *>(bits), used);
    std::string s;
    chunk(s, (std::string("MAD") + kind).c_str(), d);
    return s;
}

// Stereo PCM at 22050 Hz, 15 chunks a second.
std::string header() {
    const unsigned char h[] = {'P', 'T', 0,   0,   0,    1,    2,   27, 1, FPS, 253, 129, 1,
                               16,  130, 1,   2,   131,  1,    0,   132, 2, 0x56, 0x22, 133, 1,
                               0,   136, 4,   0,   0,    0,    0,   138, 4, 0,    0,    0,   0,
                               255};
    return std::string(reinterpret_cast<const char *>(h), sizeof h);
}

std::string movie(int frames) {
    std::string s;
    chunk(s, "SCHl", header());
    std::string count;
    le32(count, static_cast<uint32_t>(frames));
    chunk(s, "SCCl", count);
    auto sound = [&](int c) {
        std::string d;
        le32(d, FRAMESPERCHUNK);
        for (int i = 0; i < 2 * FRAMESPERCHUNK; i++) {
            const auto v = static_cast<int16_t>((i * 37 + c * 11) % 4000 - 2000);
            d += static_cast<char>(v & 0xFF);
            d += static_cast<char>(static_cast<uint16_t>(v) >> 8);
        }
        chunk(s, "SCDl", d);
    };
    int next = 0;
    for (; next < 8; next++) sound(next);
    for (int f = 0; f < frames; f++) {
        s += frame(f);
        if (next < frames) sound(next++);
    }
    chunk(s, "SCEl", "");
    return s;
}

std::atomic<int> frameshown{0};
void count(const uint32_t *, int, int, int32_t) { frameshown.fetch_add(1); }

TEST(MovieThreads, AMoviePlaysOnTheRealClockWithItsSoundAndAKeyFromAnotherThread) {
    plat_windowchoose(PLATBACK_NULL);
    initthreads();
    timermanual(0);
    inittimer(100);
    displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
    ASSERT_TRUE(initgraphics(640, 480, 16));
    unsetenv("QV_SOUND_WAV");
    ASSERT_EQ(SNDinit(-1, SND_DRIVER_WAVEOUT), 0);
    qvtest::TempDir dir;
    const std::string path = (dir.path() / "m.mad").string();
    std::ofstream(path, std::ios::binary) << movie(12);
    MOVIE_SetFrameHook(count);

    // Through the overlay, then in software.
    for (int softwareonly : {0, 1}) {
        frameshown.store(0);
        int software = 0;
        EXPECT_EQ(MOVIE_Run(path.c_str(), &software, 0, softwareonly), 0);
        EXPECT_GT(frameshown.load(), 0);
        EXPECT_EQ(software, softwareonly);
        EXPECT_EQ(MOVIE_Stats().synced, 1);
    }
    // Escape from another thread ends a movie that would run for a while.
    const std::string longer = (dir.path() / "long.mad").string();
    std::ofstream(longer, std::ios::binary) << movie(150);
    // The count starts again before the key thread looks at it: a count left from the
    // movies above would send the key before the player's flush at its start.
    frameshown.store(0);
    std::thread key([] {
        while (frameshown.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        queuekey(27, 0x01, 0);
    });
    EXPECT_EQ(MOVIE_Play(longer.c_str(), 0), 1);
    key.join();
    EXPECT_LT(frameshown.load(), 150);
    MOVIE_SetFrameHook(nullptr);
    SNDrestore();
    displaytest::finish();
    killtimer();
}

} // namespace
