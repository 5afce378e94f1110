// The movie player: the stream, the frame pool, the clock and the player loop.
#include "movie.h"

#include "cpu.h"
#include "debugprint.h"
#include "display.h"
#include "drawwindow.h"
#include "draw.h"
#include "fileio.h"
#include "keyboard.h"
#include "maddec.h"
#include "mem.h"
#include "mouse.h"
#include "platclock.h"
#include "snd.h"
#include "sndstream.h"
#include "systask.h"
#include "timer.h"
#include "zone.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

debugchannel moviechannel{0};
#define MOVIELOG(...) debugprintf(&moviechannel, 0, __VA_ARGS__)

constexpr int32_t CDBUFFER = 524288, CDREAD = 8192, SOUNDBUFFER = 262144;
constexpr uint32_t SOUNDTAG = 0x53430000u, SOUNDMASK = 0xFFFF0000u; // "SC"
constexpr int32_t SOUNDTICKS = 300;

struct POOLENTRY {
    int32_t time;
    uint32_t *buffer;
};

struct PLAYER {
    POOLENTRY pool[MOVIE_BUFFERS] = {};
    int count = 0;  // buffers in the pool
    int queued = 0; // the first queued entries hold frames waiting for their time
    int width = 0, height = 0;
    const uint32_t *reference = nullptr;
    bool cancelallowed = false;
    bool cutshort = false;
    int presses = 0, buttons = 0; // the mouse's left presses and buttons held as it began
    MOVIESTATS stats{};
    MOVIEFRAMEHOOK hook = nullptr;
};
PLAYER P;

struct CLOCK {
    int64_t start = 0; // system ms
    bool sync = false;
    uint32_t frameduration = 0; // ms 16.16
    int32_t lastaudio = 0;
    int32_t error = 0;
};
CLOCK C;
int32_t (*soundclock)() = moviesoundclock;

int64_t systemms() { return static_cast<int64_t>(plat_clock()->now() / PLAT_MS); }

bool manualclock() { return plat_clock()->manual != 0; }

// On the manual clock the reader is given time to do what it can before the clock moves,
// so each run sees the stream in the same state at the same moment.
void settle(CDSTREAM *stream) {
    if (!manualclock() || !stream) return;
    while (!streamidle() && !streamwaiting(stream)) std::this_thread::yield();
}

CDSTREAM *G_stream = nullptr; // the movie's primary stream while it plays

// One step of a wait for time: the system tasks and a tick pause.
void waitstep() {
    settle(G_stream);
    systemtasks(0);
    tickpause();
}

bool isframe(const STREAMCHUNK *c) {
    return c->tag[0] == 'M' && c->tag[1] == 'A' && c->tag[2] == 'D' &&
           (c->tag[3] == 'k' || c->tag[3] == 'm' || c->tag[3] == 'e');
}

const uint8_t *chunkbytes(const STREAMCHUNK *c) { return reinterpret_cast<const uint8_t *>(c); }

// When allowed, any key or mouse click cuts the movie short (its last picture asks for
// any key); keys are taken from the queue either way.
void checkcancel() {
    bool pressed = false;
    while (getkeycode() != 0) pressed = true;
    int buttons = 0;
    readmouse(&buttons, nullptr, nullptr);
    pressed = pressed || readmousepresses(nullptr, nullptr) != P.presses || (buttons & ~P.buttons);
    if (P.cancelallowed && pressed) P.cutshort = true;
}

// A buffer not queued and not the reference, moved to the first free entry; null when
// none is free.
uint32_t *freebuffer() {
    for (int i = P.queued; i < P.count; i++)
        if (P.pool[i].buffer != P.reference) {
            std::swap(P.pool[i], P.pool[P.queued]);
            return P.pool[P.queued].buffer;
        }
    return nullptr;
}

void queueframe(int32_t time) {
    P.pool[P.queued].time = time;
    P.queued++;
}

// Reads the file's chunk heads up to its first frame chunk and checks that chunk's head.
bool firstframevalid(const char *path, MadFrameHead &head) {
    int32_t file = 0;
    if (!fileopen(path, FILE_OPENREAD, 0, &file)) return false;
    bool ok = false;
    int32_t at = 0;
    for (int chunks = 0; chunks < 4096; chunks++) {
        uint8_t bytes[MAD_HEADSIZE];
        if (!fileseek(file, at) || fileread(file, bytes, 8) != 8) break;
        const uint32_t length = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 |
                                uint32_t(bytes[6]) << 16 | uint32_t(bytes[7]) << 24;
        if (length < 8 || length > uint32_t(CDBUFFER / 2)) break;
        if (bytes[0] == 'M' && bytes[1] == 'A' && bytes[2] == 'D') {
            ok = fileread(file, bytes + 8, MAD_HEADSIZE - 8) == MAD_HEADSIZE - 8 &&
                 madreadhead(bytes, length, head) && head.kind == 'k';
            break;
        }
        at += static_cast<int32_t>(length);
    }
    fileclose(file);
    return ok;
}

} // namespace

MOVIESTATS MOVIE_Stats() { return P.stats; }

void MOVIE_SetSoundClock(int32_t (*source)()) { soundclock = source ? source : moviesoundclock; }

void MOVIE_SetFrameHook(MOVIEFRAMEHOOK hook) { P.hook = hook; }

// ---- the clock

void MOVIE_StartClock(int sync, uint32_t frameduration) {
    C.start = systemms();
    C.sync = sync != 0;
    C.frameduration = frameduration;
    C.lastaudio = 0;
    C.error = 0;
}

int32_t MOVIE_Clock() {
    int32_t t = static_cast<int32_t>(systemms() - C.start);
    if (!C.sync) return t;
    const int32_t a = soundclock();
    if (a > C.lastaudio) {
        C.lastaudio = a;
        const int32_t audio =
            static_cast<int32_t>((static_cast<int64_t>(a) * C.frameduration + 0x8000) >> 16);
        C.error = C.error - C.error / 8 + (audio - t);
        if (C.error > 264 || C.error < -264) {
            C.start -= C.error / 8;
            C.error = 0;
            t = static_cast<int32_t>(systemms() - C.start);
        }
    }
    return t;
}

int32_t moviesoundclock() {
    if (!iSNDstartup()) return SND_ESTOPPED;
    const SNDSTREAMINFO info = iSNDstreaminfo();
    if (info.state == SNDSTREAM_IDLE) return SND_ENOSTREAM;
    return info.fetched;
}

// ---- the frame pool and the display

int MOVIE_OpenDisplay(int x, int y, int width, int height, int buffers, int scaling,
                      int softwareonly) {
    MOVIE_CloseDisplay();
    if (buffers < 2 || buffers > MOVIE_BUFFERS || width < 16 || height < 16) return 0;
    const int32_t bytes = width * height * 2;
    for (int i = 0; i < buffers; i++) {
        auto *b = static_cast<uint32_t *>(reservememadr("YUVBUF", bytes, 0));
        if (!b) {
            MOVIE_CloseDisplay();
            return 0;
        }
        std::memset(b, 0, static_cast<size_t>(bytes));
        P.pool[i] = {0, b};
        P.count = i + 1;
    }
    P.queued = 0;
    P.width = width;
    P.height = height;
    P.reference = nullptr;
    setupyuvdisplay(x, y, width, height, scaling, softwareonly);
    return 1;
}

void MOVIE_CloseDisplay() {
    for (int i = 0; i < P.count; i++)
        if (P.pool[i].buffer) releasememadr(P.pool[i].buffer);
    P.count = P.queued = 0;
    P.reference = nullptr;
    for (POOLENTRY &e : P.pool) e = {};
    freeyuvoverlay();
}

int MOVIE_ShowFrame(int32_t now) {
    if (P.queued == 0 || now < P.pool[0].time) return 0;
    int last = 0;
    while (last + 1 < P.queued && P.pool[last + 1].time <= now) last++;
    const POOLENTRY shown = P.pool[last];
    showmovieframe(shown.buffer);
    P.stats.shown++;
    P.stats.lasttime = shown.time;
    if (P.hook) P.hook(shown.buffer, P.width, P.height, shown.time);
    // The shown frame and every earlier one go back to the free buffers.
    POOLENTRY done[MOVIE_BUFFERS];
    const int n = last + 1;
    for (int i = 0; i < n; i++) done[i] = P.pool[i];
    for (int i = n; i < P.count; i++) P.pool[i - n] = P.pool[i];
    for (int i = 0; i < n; i++) P.pool[P.count - n + i] = done[i];
    P.queued -= n;
    return 1;
}

// ---- the stream

STREAMCHUNK *MOVIE_NextChunk(CDSTREAM *stream) {
    for (;;) {
        STREAMCHUNK *c = getstreamchunk(stream);
        if (c == STREAM_END) return STREAM_END;
        if (!c) {
            // Waiting for the reader moves no time, unless the reader itself waits for room
            // that only the sound playing on can make.
            if (streamwaiting(stream))
                waitstep();
            else
                std::this_thread::yield();
            continue;
        }
        if (isframe(c)) return c;
        releasestreamchunk(stream, c);
    }
}

// ---- the player

int MOVIE_Run(const char *path, int *softwaredisplay, int scaling, int softwareonly) {
    P.stats = MOVIESTATS{};
    P.cutshort = false;
    if (primarycdstream.load()) {
        MOVIELOG("[MOVIE] %s: the CD streamer is busy; skipped\n", path);
        return 0;
    }
    setstreamblocks(STREAM_DEFAULTBLOCKS);
    CDSTREAM *cd = newcdstream(CDBUFFER, CDREAD, 0);
    CDSTREAM *sound = newseccdstream(SOUNDTAG, SOUNDMASK, SOUNDBUFFER, 0);
    G_stream = cd;
    if (!streamfilequiet(cd, path)) {
        MOVIELOG("[MOVIE] %s: cannot be streamed; skipped\n", path);
        G_stream = nullptr;
        delstream(cd);
        return 0;
    }
    STREAMCHUNK *chunk = MOVIE_NextChunk(cd);
    MadFrameHead head;
    if (chunk == STREAM_END ||
        !madreadhead(chunkbytes(chunk), streamchunklength(chunk), head) || head.kind != 'k') {
        MOVIELOG("[MOVIE] %s: no valid first frame; skipped\n", path);
        G_stream = nullptr;
        delstream(cd);
        return 0;
    }
    const uint32_t duration = head.duration;
    const int width = head.width, height = head.height;
    int x, y;
    if (scaling == 0) {
        x = (screenwidth - width) / 2;
        y = (screenheight - height) / 2;
    } else {
        x = screenwidth / 2 - width;
        y = screenheight / 2 - height;
    }
    if (!MOVIE_OpenDisplay(x, y, width, height, MOVIE_BUFFERS, scaling, softwareonly)) {
        MOVIELOG("[MOVIE] %s: no memory for its frames; skipped\n", path);
        G_stream = nullptr;
        delstream(cd);
        return 0;
    }

    int64_t running = 0; // ms 16.16
    auto runms = [&] { return static_cast<int32_t>(running >> 16); };
    auto release = [&] {
        releasestreamchunk(cd, chunk);
        running += duration;
        chunk = MOVIE_NextChunk(cd);
    };
    auto decodewhole = [&](uint32_t *out) {
        const uint32_t len = streamchunklength(chunk);
        const int r = maddecodeframe(chunkbytes(chunk), len, P.reference, out, width, height);
        if (r != 0) {
            P.stats.bad++;
            return false;
        }
        P.stats.decoded++;
        return true;
    };

    // Pre-roll: fill the pool.
    while (chunk != STREAM_END) {
        uint32_t *out = freebuffer();
        if (!out) break;
        const char kind = chunk->tag[3];
        if (decodewhole(out)) {
            if (kind != 'e') P.reference = out;
            queueframe(runms());
        }
        release();
    }

    // The sound.
    settle(cd);
    const int32_t loaded = SNDstreaminit(sound, MOVIE_SOUNDPRELOAD, SOUNDTICKS, SOUNDBUFFER, 0);
    if (loaded >= 3) {
        SNDstreamstart(0, -1);
        MOVIE_StartClock(1, duration);
        P.stats.synced = 1;
    } else {
        MOVIE_StartClock(0, duration);
    }

    int software = 0;
    while (chunk != STREAM_END && !P.cutshort) {
        systemtasks(0);
        if (getmoviedisplaymode() == MOVIE_SOFTWARE) software = 1;
        const int32_t now = MOVIE_Clock();
        const char kind = chunk->tag[3];
        if (kind == 'e' && (software || runms() - now < MOVIE_DROPAHEAD)) {
            P.stats.dropped++;
            release();
            continue;
        }
        if (runms() - now < MOVIE_SKIPAHEAD) {
            // Behind: on to the next key frame.
            do {
                P.stats.skipped++;
                release();
            } while (chunk != STREAM_END && chunk->tag[3] != 'k');
            continue;
        }
        uint32_t *out;
        while (!(out = freebuffer()))
            if (!MOVIE_ShowFrame(MOVIE_Clock())) waitstep();
        const uint32_t len = streamchunklength(chunk);
        MadFrameHead h;
        bool ok = madreadhead(chunkbytes(chunk), len, h) && h.width == width &&
                  h.height == height && (h.kind == 'k' || P.reference);
        if (ok) {
            madstartframe(chunkbytes(chunk) + MAD_HEADSIZE, h.length - MAD_HEADSIZE,
                          h.kind != 'k', h.q);
            bool shownduring = false;
            for (int my = 0; my < height; my += 16) {
                for (int mx = 0; mx < width; mx += 16)
                    maddecodemacroblock(P.reference, out, mx, my, width, height);
                if (!shownduring) shownduring = MOVIE_ShowFrame(MOVIE_Clock()) != 0;
            }
            P.stats.decoded++;
            if (kind != 'e') P.reference = out;
            queueframe(runms());
        } else {
            P.stats.bad++;
        }
        release();
        checkcancel();
    }

    // Drain.
    while (!P.cutshort && MOVIE_Clock() < runms()) {
        MOVIE_ShowFrame(MOVIE_Clock());
        waitstep();
        checkcancel();
    }
    if (!P.cutshort) MOVIE_ShowFrame(MOVIE_Clock());
    // The sound plays out. The file has been read to its end: a stream that runs dry now
    // (a movie cut off before its end chunk) has nothing more to come, and ends here.
    for (;;) {
        if (P.cutshort) break;
        const SNDHANDLE h = iSNDstreamhandle();
        if (!iSNDstartup() || h < 0 || SNDfinished(h)) break;
        if (iSNDstreaminfo().underrun == 2) {
            MOVIELOG("[MOVIE] %s: the file ends before its sound does\n", path);
            break;
        }
        waitstep();
        checkcancel();
    }
    SNDstreamrestore();
    MOVIE_CloseDisplay();
    G_stream = nullptr;
    delstream(cd);
    if (software && softwaredisplay) *softwaredisplay = 1;
    P.stats.cutshort = P.cutshort ? 1 : 0;
    return P.cutshort ? 1 : 0;
}

int MOVIE_Play(const char *path, int escapeignored) {
    MadFrameHead head;
    if (!path || !firstframevalid(path, head)) {
        MOVIELOG("[MOVIE] %s: missing, or no valid first frame; skipped\n", path ? path : "(none)");
        P.stats = MOVIESTATS{};
        return 0;
    }
    const int32_t hz = cpuspeed.load();
    // An unmeasured processor is taken as a fast one.
    const int scaling = hz == 0 ? 3 : hz < 133000000 ? 1 : hz < 200000000 ? 2 : 3;
    if (backwindow()) {
        fillwindow(0);
        nullwindow();
        pageflip();
    }
    if (!iSNDstartup()) SNDinit(-1, -1);
    P.cancelallowed = !escapeignored;
    int software = 0;
    flushkeys();
    P.presses = readmousepresses(nullptr, nullptr);
    readmouse(&P.buttons, nullptr, nullptr);
    const int cut = MOVIE_Run(path, &software, scaling, 0);
    P.cancelallowed = false;
    return cut;
}
