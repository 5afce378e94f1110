// The movie player end to end on the manual clock, the display stand-in and the sound
// system's null back end: movies made by the data builder's movie encoder, played through
// the overlay, the stretched blit and the software path, the falls between them, the clock
// against the sound, drops and skips, Escape, and the shell's intro and clips.
#include "../golden.h"
#include "../lib/displaytest.h"
#include "install.h"
#include "keyboard.h"
#include "maddec.h"
#include "mouse.h"
#include "movie.h"
#include "packmovie.h"
#include "packstream.h"
#include "platclock.h"
#include "platwindow.h"
#include "snd.h"
#include "sndcodec.h"
#include "sndmix.h"
#include "sndstream.h"
#include "testutil.h"
#include "thread.h"
#include "timer.h"
#include "window.h"
#include "zone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int W = 64, H = 48, FPS = 15, RATE = 22050;

// A picture per frame: a colour field with a bright square moving across it.
MOVIEENC_Picture picture(int frame) {
    MOVIEENC_Picture p(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const bool square = x >= 4 + frame * 2 && x < 20 + frame * 2 && y >= 16 && y < 32;
            p[static_cast<size_t>(y) * W + x] =
                square ? 0xF0E040u : (0x204080u + static_cast<uint32_t>(x * 2) * 0x10000u);
        }
    return p;
}

struct Movie {
    std::string bytes;
    std::vector<std::vector<uint32_t>> decoded; // as the player will show them
    std::vector<char> kinds;
};

// frames pictures; sound: a tone of one data chunk a frame leading by lead chunks (none
// when lead is negative).
Movie makemovie(int frames, int lead = 8, int keyevery = 15) {
    MOVIEENC_Options o;
    o.width = W;
    o.height = H;
    o.fps = FPS;
    o.keyevery = keyevery;
    o.keybudget = 3000;
    o.predictedbudget = 1200;
    MOVIEENC_Encoder enc(o);
    Movie m;
    std::vector<STREAMWRITE_Chunk> pics;
    for (int i = 0; i < frames; i++) {
        pics.push_back(enc.Encode(MOVIEENC_ToYuv(picture(i), W, H)));
        m.decoded.push_back(enc.decoded());
        m.kinds.push_back(pics.back().tag[3]);
    }
    std::vector<STREAMWRITE_Chunk> chunks;
    if (lead >= 0) {
        std::vector<int16_t> tone(static_cast<size_t>(frames) * RATE / FPS);
        for (size_t i = 0; i < tone.size(); i++)
            tone[i] = static_cast<int16_t>(6000 * std::sin(0.05 * static_cast<double>(i)) + 7000);
        std::string error;
        EXPECT_TRUE(MOVIEENC_Interleave(pics, tone, RATE, FPS, lead, chunks, error)) << error;
    } else {
        chunks = pics;
    }
    m.bytes = ASTREAM_Bytes(chunks);
    return m;
}

struct Shown {
    int32_t time;
    int32_t clock;
    uint32_t tick;
    std::vector<uint32_t> frame;
};
std::vector<Shown> shown;
displaytest::Frame lastscreen; // the screen as the last frame was presented
void (*onshow)(int index) = nullptr;
void record(const uint32_t *frame, int width, int height, int32_t time) {
    lastscreen = displaytest::lastframe();
    shown.push_back({time, MOVIE_Clock(), tickcount.load(),
                     std::vector<uint32_t>(frame, frame + width * height / 2)});
    if (onshow) onshow(static_cast<int>(shown.size()) - 1);
}

class MoviePlayer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        plat_windowchoose(PLATBACK_NULL);
        initthreads();
    }
    void SetUp() override { start(nullptr); }
    void start(const DDXCONFIG *config) {
        timermanual(1);
        inittimer(100);
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
        if (config) ddx_configure(config);
        ASSERT_TRUE(initgraphics(640, 480, 16));
        wav = (dir / "out.wav").string();
        setenv("QV_SOUND_WAV", wav.c_str(), 1);
        iSNDmixforceset(0);
        iSNDsetseed(1);
        ASSERT_EQ(SNDinit(-1, -1), 0);
        shown.clear();
        onshow = nullptr;
        MOVIE_SetFrameHook(record);
        flushkeys();
    }
    void stop() {
        MOVIE_SetFrameHook(nullptr);
        SNDrestore();
        displaytest::finish();
        killtimer();
    }
    void TearDown() override {
        stop();
        unsetenv("QV_SOUND_WAV");
    }
    std::string write(const std::string &name, const Movie &m) {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << m.bytes;
        return path;
    }
    // The picture rectangle of the last frame presented.
    std::vector<uint32_t> screenpicture(int scaling = 0) {
        const displaytest::Frame &f = lastscreen;
        const int k = scaling ? 2 : 1;
        const int x0 = scaling ? 320 - W : (640 - W) / 2, y0 = scaling ? 240 - H : (480 - H) / 2;
        std::vector<uint32_t> out;
        for (int y = 0; y < H * k; y++)
            for (int x = 0; x < W * k; x++) out.push_back(f.at(x0 + x, y0 + y) & 0xFFFFFF);
        return out;
    }
    qvtest::TempDir dir;
    std::string wav;
};

// The frame as 8-bit RGB through the decoder's own matrix (the software path's colours
// before packing).
uint32_t rgbat(const std::vector<uint32_t> &f, int x, int y) {
    const uint32_t w = f[static_cast<size_t>(y) * (W / 2) + x / 2];
    const int yy = int((x & 1) ? (w >> 16) & 0xff : w >> 24);
    int rgb[3];
    madrgb(yy, int((w >> 8) & 0xff), int(w & 0xff), rgb);
    return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]);
}

int channeldiff(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s = 0; s < 24; s += 8)
        d = std::max(d, std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)));
    return d;
}

TEST_F(MoviePlayer, PresentsEveryFrameInOrderAtItsTimeOnTheOverlayWithItsSound) {
    const Movie m = makemovie(30);
    const std::string path = write("a.mad", m);
    EXPECT_EQ(MOVIE_Play(path.c_str(), 0), 0);
    const MOVIESTATS st = MOVIE_Stats();
    EXPECT_EQ(st.synced, 1);
    EXPECT_EQ(st.dropped, 0);
    EXPECT_EQ(st.skipped, 0);
    ASSERT_EQ(shown.size(), m.decoded.size());
    for (size_t i = 0; i < shown.size(); i++) {
        EXPECT_EQ(shown[i].time, static_cast<int32_t>((static_cast<int64_t>(i) *
                                                       std::lround(65536000.0 / 15)) >> 16));
        EXPECT_EQ(shown[i].frame, m.decoded[i]) << "frame " << i;
        // Shown on the movie's clock at its time, within a tick.
        EXPECT_GE(shown[i].clock, shown[i].time) << i;
        EXPECT_LT(shown[i].clock, shown[i].time + 67) << i;
    }
    EXPECT_EQ(getmoviedisplaymode(), MOVIE_OVERLAY);
    // The screen shows the last frame through the overlay.
    const std::vector<uint32_t> pic = screenpicture(3);
    const std::vector<uint32_t> &last = m.decoded.back();
    int worst = 0;
    for (int y = 0; y < H * 2; y++)
        for (int x = 0; x < W * 2; x++)
            worst = std::max(worst, channeldiff(pic[y * W * 2 + x], rgbat(last, x / 2, y / 2)));
    EXPECT_LE(worst, 6);
    // From the first frame to the last took the movie's length.
    EXPECT_NEAR(shown.back().tick - shown.front().tick, 193, 8);
    // The null driver's output carries the tone for the movie's length.
    SNDrestore();
    WAVSOUND out;
    std::string error;
    ASSERT_TRUE(WAV_Load(wav, out, error)) << error;
    size_t loud = 0;
    for (size_t i = 0; i < out.samples.size(); i += static_cast<size_t>(out.channels))
        if (std::abs(out.samples[i]) > 500) loud++;
    EXPECT_NEAR(static_cast<double>(loud) / out.rate, 2.0, 0.1);
}

TEST_F(MoviePlayer, RunsTheSameEachTime) {
    const Movie m = makemovie(20);
    const std::string path = write("a.mad", m);
    std::vector<std::pair<int32_t, int32_t>> runs[3];
    for (auto &run : runs) {
        // Each run from the same start: the sound output's timing restarts with the system.
        stop();
        start(nullptr);
        MOVIE_Play(path.c_str(), 0);
        for (const Shown &s : shown) run.push_back({s.time, s.clock});
    }
    EXPECT_EQ(runs[0].size(), 20u);
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(runs[0], runs[2]);
}

TEST_F(MoviePlayer, AMissingOrFramelessMovieIsSkippedAtOnce) {
    Movie bad = makemovie(3);
    bad.bytes[bad.bytes.find("MADk") + 3] = 'm'; // the first frame is no longer a key frame
    const std::string badpath = write("bad.mad", bad);
    const std::string garbage = write("junk.mad", Movie{std::string(100, 'x'), {}, {}});
    for (const std::string &p : {(dir / "none.mad").string(), badpath, garbage}) {
        const uint32_t frames = ddx_framecount(), ticks = tickcount.load();
        EXPECT_EQ(MOVIE_Play(p.c_str(), 0), 0) << p;
        EXPECT_EQ(ddx_framecount(), frames) << p;
        EXPECT_EQ(tickcount.load(), ticks) << p;
        EXPECT_TRUE(shown.empty());
    }
}

// A movie cut off part way (a chunk broken at the cut, no end chunk): the frames it holds
// are shown, its sound stops where the file does, and the player returns as from a movie
// played to its end, within the movie's own length.
TEST_F(MoviePlayer, AMovieCutOffPartWayEndsItsSoundAndReturns) {
    const Movie m = makemovie(30);
    Movie cut = m;
    cut.bytes.resize(m.bytes.size() * 3 / 5 + 7);
    const std::string path = write("cut.mad", cut);
    const uint32_t start = tickcount.load();
    EXPECT_EQ(MOVIE_Play(path.c_str(), 0), 0);
    EXPECT_EQ(MOVIE_Stats().cutshort, 0);
    EXPECT_GT(shown.size(), 5u);
    EXPECT_LT(shown.size(), m.decoded.size());
    for (size_t i = 0; i < shown.size(); i++) EXPECT_EQ(shown[i].frame, m.decoded[i]) << i;
    EXPECT_LT(tickcount.load() - start, 200u) << "longer than the whole movie";
    // The sound stops with the file: the output is not padded with the stream's silence.
    SNDrestore();
    WAVSOUND out;
    std::string error;
    ASSERT_TRUE(WAV_Load(wav, out, error)) << error;
    EXPECT_LT(static_cast<double>(out.samples.size()) / out.channels / out.rate, 2.0);
}

TEST_F(MoviePlayer, WithoutEnoughSoundTheSystemClockRuns) {
    const Movie m = makemovie(12, -1); // no sound at all
    const std::string path = write("a.mad", m);
    MOVIE_Play(path.c_str(), 0);
    EXPECT_EQ(MOVIE_Stats().synced, 0);
    ASSERT_EQ(shown.size(), 12u);
    EXPECT_EQ(moviesoundclock(), SND_ENOSTREAM);
}

TEST_F(MoviePlayer, TheSoftwarePathDropsEveryDisposableFrame) {
    const Movie m = makemovie(30);
    const std::string path = write("a.mad", m);
    int software = 0;
    MOVIE_SetFrameHook(record);
    MOVIE_Run(path.c_str(), &software, 0, 1);
    EXPECT_EQ(software, 1);
    int disposable = 0, prerolled = 0;
    for (size_t i = 0; i < m.kinds.size(); i++)
        if (m.kinds[i] == 'e') (i < MOVIE_BUFFERS ? prerolled : disposable)++;
    EXPECT_EQ(MOVIE_Stats().dropped, disposable);
    EXPECT_EQ(static_cast<int>(shown.size()), 30 - disposable);
    for (const Shown &s : shown) {
        const size_t i = static_cast<size_t>(std::lround(s.time * 15 / 1000.0));
        EXPECT_TRUE(i < MOVIE_BUFFERS || m.kinds[i] != 'e') << i;
    }
}

// Falling behind: the clock is pushed on while a frame is shown.
void jump(int index) {
    if (index == 8) plat_clockadvance(100);
}

TEST_F(MoviePlayer, FallingBehindSkipsToTheNextKeyFrame) {
    const Movie m = makemovie(40, -1, 10);
    const std::string path = write("a.mad", m);
    onshow = jump;
    MOVIE_Play(path.c_str(), 0);
    const MOVIESTATS st = MOVIE_Stats();
    EXPECT_GT(st.skipped, 0) << st.shown << " shown, " << st.dropped << " dropped";
    // After the skip the decoding starts again at a key frame.
    bool sawgap = false;
    for (size_t i = 1; i < shown.size(); i++) {
        const int a = static_cast<int>(std::lround(shown[i - 1].time * 15 / 1000.0));
        const int b = static_cast<int>(std::lround(shown[i].time * 15 / 1000.0));
        if (b > a + 1 && !sawgap) {
            sawgap = true;
            bool keyfound = false;
            for (int j = a + 1; j <= b; j++) keyfound |= m.kinds[static_cast<size_t>(j)] == 'k';
            EXPECT_TRUE(keyfound) << a << " -> " << b;
        }
        EXPECT_EQ(shown[i].frame, m.decoded[static_cast<size_t>(b)]) << b;
    }
    EXPECT_TRUE(sawgap);
}

// Escape at the sixth frame (of a first movie of 15 frames and of the one after it).
void escape(int index) {
    if (index == 5 || index == 20) queuekey(27, 0x01, 0);
}

// What a player presses at the sixth frame: a key (its character and scan code), or with
// scan 0 the mouse buttons `character` (1 left, 2 right), let go at once (a click quicker
// than the player looks) unless `held`.
struct Press {
    int character, scan;
    const char *what;
    bool held = false;
};
Press pressing{27, 0x01, "Escape"};
void press(int index) {
    if (index != 5) return;
    if (pressing.scan) {
        queuekey(pressing.character, pressing.scan, 0);
    } else {
        updatemouse(100, 100, pressing.character, 1);
        if (!pressing.held) updatemouse(100, 100, 0, 1);
    }
}

// Any key or click cuts a movie short where that is allowed; where it is not, each is let
// pass and the movie plays to its end.
TEST_F(MoviePlayer, AnyKeyOrClickCutsShortUnlessIgnored) {
    const Movie m = makemovie(30);
    const std::string path = write("a.mad", m);
    ASSERT_EQ(initmouse(), 1);
    onshow = press;
    const Press presses[] = {{27, 0x01, "Escape"}, {' ', 0x39, "space"},     {'a', 0x1E, "a"},
                             {13, 0x1C, "Enter"},  {1, 0, "left click"},     {1, 0, "left button", true},
                             {2, 0, "right button", true}};
    for (const Press &p : presses) {
        pressing = p;
        shown.clear();
        EXPECT_EQ(MOVIE_Play(path.c_str(), 0), 1) << p.what;
        EXPECT_LT(shown.size(), 15u) << p.what;
        EXPECT_EQ(MOVIE_Stats().cutshort, 1) << p.what;
        shown.clear();
        EXPECT_EQ(MOVIE_Play(path.c_str(), 1), 0) << p.what;
        EXPECT_EQ(shown.size(), 30u) << p.what;
        updatemouse(100, 100, 0, 1);
    }
}

void loseall(int index) {
    if (index == 10) ddx_loseall();
}

TEST_F(MoviePlayer, ALostOverlayIsRestoredAndBusyFramesAreSkipped) {
    const Movie m = makemovie(30);
    const std::string path = write("a.mad", m);
    onshow = loseall;
    MOVIE_Play(path.c_str(), 0);
    EXPECT_EQ(getmoviedisplaymode(), MOVIE_OVERLAY);
    EXPECT_EQ(shown.size(), 30u);
    // The primary came back too: the screen shows the last frame.
    const std::vector<uint32_t> pic = screenpicture(3);
    EXPECT_LE(channeldiff(pic[(H / 2) * W * 2 + W], rgbat(m.decoded.back(), W / 2, H / 2)), 6);

    shown.clear();
    ddx_failfourcc(DDXERR_SURFACEBUSY, 3);
    MOVIE_Play(path.c_str(), 0);
    EXPECT_EQ(getmoviedisplaymode(), MOVIE_OVERLAY);
    EXPECT_EQ(shown.size(), 30u);
}

TEST_F(MoviePlayer, AnyOtherFailureFallsToSoftware) {
    const Movie m = makemovie(30);
    const std::string path = write("a.mad", m);
    ddx_failfourcc(DDXERR_GENERIC, 1);
    MOVIE_Play(path.c_str(), 0);
    EXPECT_EQ(getmoviedisplaymode(), MOVIE_SOFTWARE);
    EXPECT_GT(MOVIE_Stats().dropped, 0); // disposable frames from the fall on
    const std::vector<uint32_t> pic = screenpicture(3);
    EXPECT_LE(channeldiff(pic[(H / 2) * W * 2 + W], rgbat(shown.back().frame, W / 2, H / 2)), 12);
}

// Each display method and scaling type shows the same picture.
struct MethodCase {
    const char *name;
    uint32_t caps;
    int softwareonly, scaling, method;
};

TEST_F(MoviePlayer, EveryMethodShowsTheSameFrame) {
    const Movie m = makemovie(8, -1);
    constexpr uint32_t base = DDXCAPS_BLT | DDXCAPS_BLTFILL | DDXCAPS_BLTSTRETCH |
                              DDXCAPS_COLORKEY | DDXCAPS_FLIP;
    const MethodCase cases[] = {
        {"movie_overlay", base | DDXCAPS_OVERLAY | DDXCAPS_OVERLAYFOURCC | DDXCAPS_OVERLAYSTRETCH |
                              DDXCAPS_BLTFOURCC,
         0, 3, MOVIE_OVERLAY},
        {"movie_blit", base | DDXCAPS_BLTFOURCC, 0, 3, MOVIE_BLIT},
        {"movie_overlay_unstretched", base | DDXCAPS_OVERLAYFOURCC, 0, 3, MOVIE_SOFTWARE},
        {"movie_software0", base, 1, 0, MOVIE_SOFTWARE},
        {"movie_software1", base, 1, 1, MOVIE_SOFTWARE},
        {"movie_software2", base, 1, 2, MOVIE_SOFTWARE},
        {"movie_software3", base, 1, 3, MOVIE_SOFTWARE},
    };
    std::vector<uint32_t> reference;
    for (const MethodCase &c : cases) {
        SCOPED_TRACE(c.name);
        stop();
        DDXCONFIG config{nullptr, 0, c.caps, base, 8u << 20, 32, 0};
        static const DDXMODESPEC modes[] = {{640, 480, 16, 0, 0, 0, 0, 0}};
        config.modes = modes;
        config.modecount = 1;
        start(&config);
        const std::string path = write("m.mad", m);
        int software = 0;
        MOVIE_Run(path.c_str(), &software, c.scaling, c.softwareonly);
        EXPECT_EQ(getmoviedisplaymode(), c.method);
        const std::vector<uint32_t> pic = screenpicture(c.scaling);
        EXPECT_TRUE(qvtest::matchesgolden(c.name, pic.data(), W * (c.scaling ? 2 : 1),
                                          H * (c.scaling ? 2 : 1), W * (c.scaling ? 2 : 1) * 4,
                                          3, 0));
        if (c.scaling == 3 || c.scaling == 0) {
            // Against the frame through the decoder's matrix, pixel for pixel (the doubled
            // types compared at their source pixels).
            const int k = c.scaling ? 2 : 1;
            int worst = 0;
            for (int y = 0; y < H; y++)
                for (int x = 0; x < W; x++)
                    worst = std::max(worst, channeldiff(pic[static_cast<size_t>(y * k) * W * k + x * k],
                                                        rgbat(shown.back().frame, x, y)));
            EXPECT_LE(worst, 12);
        }
    }
}

TEST_F(MoviePlayer, ANewDisplayObjectMakesTheOverlayAgain) {
    const Movie m = makemovie(10, -1);
    const std::string path = write("a.mad", m);
    int software = 0;
    setupyuvdisplay(0, 0, W, H, 0, 0);
    ASSERT_EQ(getmoviedisplaymode(), MOVIE_OVERLAY);
    showmovieframe(m.decoded[0].data());
    DDXSURFACE *first = moviedisplay.surface;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ddx_overlayshown(first), 1);
    // The display is made again: a new display object.
    reinitgraphics();
    showmovieframe(m.decoded[1].data());
    EXPECT_EQ(getmoviedisplaymode(), MOVIE_OVERLAY);
    EXPECT_EQ(moviedisplay.surfaceddraw, getddrawcount());
    EXPECT_EQ(ddx_overlayshown(moviedisplay.surface), 1);
    freeyuvoverlay();
    (void)software;
    (void)path;
}

int32_t scriptedcount = 0;
int32_t scripted() { return scriptedcount; }

TEST_F(MoviePlayer, TheClockFollowsTheSoundsFetchCount) {
    MOVIE_SetSoundClock(scripted);
    const uint32_t d = static_cast<uint32_t>(std::lround(65536000.0 / 15)); // 66.67 ms
    // Small errors are only smoothed: the clock stays the system's.
    scriptedcount = 0;
    MOVIE_StartClock(1, d);
    plat_clockadvance(6);
    scriptedcount = 1; // audio 67 ms at 60: error 7
    EXPECT_EQ(MOVIE_Clock(), 60);
    plat_clockadvance(1);
    scriptedcount = 2; // audio 133 at 70: error 7 - 0 + 63 = 70
    EXPECT_EQ(MOVIE_Clock(), 70);
    plat_clockadvance(1);
    scriptedcount = 3; // audio 200 at 80: error 70 - 8 + 120 = 182
    EXPECT_EQ(MOVIE_Clock(), 80);
    plat_clockadvance(1);
    scriptedcount = 4; // audio 267 at 90: error 182 - 22 + 177 = 337: start moves 42 back
    EXPECT_EQ(MOVIE_Clock(), 132);
    // The count not growing changes nothing; falling behind the sound's pulls back.
    plat_clockadvance(1);
    EXPECT_EQ(MOVIE_Clock(), 142);
    MOVIE_StartClock(1, d);
    plat_clockadvance(60); // 600 ms with the sound at 2 chunks (133): error -467
    scriptedcount = 2;
    EXPECT_EQ(MOVIE_Clock(), 600 + (-467 / 8));
    // Without sync the count is not read.
    MOVIE_StartClock(0, d);
    scriptedcount = 100;
    plat_clockadvance(3);
    EXPECT_EQ(MOVIE_Clock(), 30);
    MOVIE_SetSoundClock(nullptr);
}

// ---- the shell

class ShellMovies : public MoviePlayer {};

TEST_F(ShellMovies, IntroPlaysBothMoviesAndOnlyTheSecondIsCutByEscape) {
    const Movie a = makemovie(15), b = makemovie(30);
    write("ZZVXS.MAD", a);
    write("ZZIV.MAD", b);
    std::snprintf(INSTALL_paths.path[INSTALL_INTRO], INSTALL_PATHSIZE, "%s", dir.path().c_str());
    MOVIE_PlayIntro();
    EXPECT_EQ(shown.size(), 45u);
    shown.clear();
    onshow = escape; // Escape at the sixth frame of each
    MOVIE_PlayIntro();
    EXPECT_GT(shown.size(), 15u);
    EXPECT_LT(shown.size(), 30u);
    EXPECT_EQ(MOVIE_Stats().cutshort, 1);

    // With no intro folder the intro returns at once.
    INSTALL_paths.path[INSTALL_INTRO][0] = 0;
    shown.clear();
    const uint32_t ticks = tickcount.load();
    MOVIE_PlayIntro();
    EXPECT_EQ(tickcount.load(), ticks);
    EXPECT_TRUE(shown.empty());
}

TEST_F(ShellMovies, ClipsPlayByNumberAndFourIsNone) {
    const uint32_t frames = ddx_framecount(), ticks = tickcount.load();
    EXPECT_EQ(MOVIE_PlayClip(4), 1);
    EXPECT_EQ(ddx_framecount(), frames);
    EXPECT_EQ(tickcount.load(), ticks);
    EXPECT_EQ(MOVIE_ReturnZero(), 0);
    write("ZZSND.MAD", makemovie(6));
    std::snprintf(INSTALL_paths.path[INSTALL_INTRO], INSTALL_PATHSIZE, "%s", dir.path().c_str());
    EXPECT_EQ(MOVIE_PlayClip(2), 0);
    EXPECT_EQ(shown.size(), 6u);
    onshow = escape;
    write("ZZLGB.MAD", makemovie(20));
    shown.clear();
    EXPECT_EQ(MOVIE_PlayClip(0), 1);
    INSTALL_paths.path[INSTALL_INTRO][0] = 0;
}

} // namespace

// ---- the built movies

std::vector<uint32_t> ticksshown;
void tickonly(const uint32_t *, int, int, int32_t) {
    ticksshown.push_back(tickcount.load());
    if (ticksshown.size() == 45) queuekey(27, 0x01, 0);
}

// Each movie of the data set: the whole file decoded through the library by the checker,
// then its first three seconds played through the player (Escape ends it).
TEST_F(MoviePlayer, EveryBuiltMoviePlaysThroughThePlayer) {
    const char *install = std::getenv("QV_INSTALL");
    if (!install || !std::filesystem::is_directory(std::filesystem::path(install) / "movies"))
        GTEST_SKIP() << "no install tree";
    MOVIE_SetFrameHook(tickonly);
    for (const char *name :
         {"ZZVXS.MAD", "ZZIV.MAD", "ZZLGB.MAD", "ZZMTN.MAD", "ZZSND.MAD", "ZZSTD.MAD"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path path = std::filesystem::path(install) / "movies" / name;
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        MOVIEENC_Check found;
        std::string error;
        ASSERT_TRUE(MOVIEENC_CheckFile(bytes, nullptr, 0, found, error)) << error;
        EXPECT_EQ(found.sound, found.frames);
        ASSERT_GE(found.frames, 45);
        ticksshown.clear();
        EXPECT_EQ(MOVIE_Play(path.c_str(), 0), 1);
        const MOVIESTATS st = MOVIE_Stats();
        EXPECT_GE(st.shown, 45);
        EXPECT_EQ(st.dropped + st.skipped + st.bad, 0);
        EXPECT_EQ(st.synced, 1);
        // 44 frame times; the null back end's output runs a little fast and the clock
        // follows it.
        ASSERT_GE(ticksshown.size(), 45u);
        EXPECT_NEAR(ticksshown[44] - ticksshown[0], 293, 12);
    }
    MOVIE_SetFrameHook(nullptr);
}
