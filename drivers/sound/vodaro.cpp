// The sound driver library. Two back ends behind the eleven entry points:
// - "direct": SDL2 queued audio on the default device. Its serve entry tops the device's
//   queue up to about 60 ms in 256-frame blocks; SDL's own thread only drains the queue.
// - "waveout": the null back end. Each serve entry (one a sound tick, 100 a second) mixes
//   what is due by then in whole 16-frame steps, so that k calls have mixed the multiple
//   of 16 at or below k hundredths of a second (220 or 221 frames a call on average at
//   22050 Hz, in 208 or 224), and writes them to the WAV file that QV_SOUND_WAV names, if
//   any.
// Both offer the four formats at the six rates. Mixing happens only inside the serve
// entries, which the sound library calls from its voice service inside the sound lock.
#include "snd.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#define VODARO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int32_t FORMATS = 0x0F;
constexpr int32_t RATES = 0x3F00;
constexpr int32_t BLOCK = 256;

SNDMIXBUF mixbuf = nullptr;
SNDFATAL fatal = nullptr;
SNDPRINT print = nullptr;

int32_t hzof(int32_t format) {
    static constexpr struct {
        int32_t bit, hz;
    } order[] = {{0x800, 22050},  {0x400, 16000}, {0x1000, 32000},
                 {0x2000, 44100}, {0x200, 11025}, {0x100, 8000}};
    for (auto o : order)
        if (format & o.bit) return o.hz;
    return 0;
}
bool stereo(int32_t format) { return (format & 0x0A) != 0; }
bool sixteen(int32_t format) { return (format & 0x0C) != 0; }
int32_t framebytes(int32_t format) { return (stereo(format) ? 2 : 1) * (sixteen(format) ? 2 : 1); }
bool validformat(int32_t format) {
    const int32_t f = format & FORMATS;
    return (f == 1 || f == 2 || f == 4 || f == 8) && hzof(format) != 0;
}

bool headless() {
    const char *h = std::getenv("QV_HEADLESS");
    return h && *h && std::strcmp(h, "0") != 0;
}

// ---- SDL queued audio ------------------------------------------------------------------

struct DIRECT {
    std::mutex lock;
    bool sdl = false;
    SDL_AudioDeviceID device = 0;
    int32_t framebytes = 0, rate = 0;
    std::vector<uint8_t> block;
};
// Built in place: see unload() below.
alignas(DIRECT) unsigned char directspace[sizeof(DIRECT)];
DIRECT &direct = *new (directspace) DIRECT;

SDL_AudioDeviceID opendevice(int32_t format) {
    if (!direct.sdl) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
        direct.sdl = true;
    }
    SDL_AudioSpec want{}, got{};
    want.freq = hzof(format);
    want.format = sixteen(format) ? AUDIO_S16SYS : AUDIO_U8;
    want.channels = static_cast<Uint8>(stereo(format) ? 2 : 1);
    want.samples = BLOCK;
    want.callback = nullptr; // queued: the serve entry feeds it
    return SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
}

// ---- The null back end -----------------------------------------------------------------

struct NULLOUT {
    std::mutex lock;
    bool running = false;
    int32_t format = 0, frames = 0; // frames: the most one call mixes
    int64_t calls = 0, mixed = 0;    // serve calls and frames mixed since the start
    std::vector<uint8_t> block;
    FILE *wav = nullptr;
    std::string path;
    int64_t bytes = 0;
    ~NULLOUT() { closewav(); }
    void header() {
        if (!wav) return;
        const int32_t rate = hzof(format), fb = framebytes(format);
        const auto data = static_cast<uint32_t>(bytes);
        uint8_t h[44];
        auto put32 = [&h](int at, uint32_t v) {
            for (int i = 0; i < 4; i++) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        auto put16 = [&h](int at, uint32_t v) {
            h[at] = static_cast<uint8_t>(v);
            h[at + 1] = static_cast<uint8_t>(v >> 8);
        };
        std::memcpy(h, "RIFF", 4);
        put32(4, 36 + data);
        std::memcpy(h + 8, "WAVEfmt ", 8);
        put32(16, 16);
        put16(20, 1);
        put16(22, stereo(format) ? 2 : 1);
        put32(24, static_cast<uint32_t>(rate));
        put32(28, static_cast<uint32_t>(rate * fb));
        put16(32, static_cast<uint32_t>(fb));
        put16(34, sixteen(format) ? 16 : 8);
        std::memcpy(h + 36, "data", 4);
        put32(40, data);
        std::fseek(wav, 0, SEEK_SET);
        std::fwrite(h, 1, sizeof h, wav);
        std::fseek(wav, 0, SEEK_END);
        std::fflush(wav);
    }
    void closewav() {
        if (!wav) return;
        header();
        std::fclose(wav);
        wav = nullptr;
    }
};

// The back ends' state (direct above, nullout here) lives from the library's load to its unload. It is built in place
// and taken down by the library's own finaliser (at dlclose, or at process end after every
// exit function), never by the run-time's exit list: a process that leaves with sound on
// runs that list while the sound system's hook thread still serves into these buffers, and
// the hook thread is stopped only by the sound system's own exit function, which may run
// after this library's entries in that list.
alignas(NULLOUT) unsigned char nullspace[sizeof(NULLOUT)];
NULLOUT &nullout = *new (nullspace) NULLOUT;

__attribute__((destructor)) void unload() {
    nullout.~NULLOUT();
    direct.~DIRECT();
}

} // namespace

VODARO_EXPORT int32_t iSNDdllversion_() { return SNDDLL_VERSION; }

VODARO_EXPORT void iSNDwaveoutsetfunctions_(SNDMIXBUF m, SNDFATAL f, SNDPRINT p) {
    mixbuf = m;
    fatal = f;
    print = p;
}

VODARO_EXPORT int32_t iSNDwaveoutcaps_(uintptr_t) { return FORMATS | RATES; }

VODARO_EXPORT int32_t iSNDwaveoutstart_(int32_t format, uintptr_t) {
    if (!validformat(format)) return -1;
    std::lock_guard<std::mutex> g(nullout.lock);
    if (nullout.running) return 0;
    nullout.format = format;
    nullout.frames = (hzof(format) / 100 / 16 + 2) * 16;
    nullout.calls = nullout.mixed = 0;
    nullout.block.assign(static_cast<size_t>(nullout.frames * framebytes(format)), 0);
    const char *path = std::getenv("QV_SOUND_WAV");
    if (path && *path && (!nullout.wav || nullout.path != path)) {
        nullout.closewav();
        nullout.wav = std::fopen(path, "wb");
        nullout.path = path;
        nullout.bytes = 0;
        if (!nullout.wav) {
            if (print) print("vodaro: cannot write %s\n", path);
        } else {
            nullout.header();
        }
    }
    nullout.running = true;
    return 0;
}

VODARO_EXPORT void iSNDwaveoutstop_() {
    std::lock_guard<std::mutex> g(nullout.lock);
    nullout.running = false;
    nullout.header();
}

VODARO_EXPORT void iSNDwaveoutserve_() {
    std::lock_guard<std::mutex> g(nullout.lock);
    if (!nullout.running || !mixbuf) return;
    nullout.calls++;
    const int64_t due = nullout.calls * hzof(nullout.format) / 100;
    const auto n = static_cast<int32_t>((due - nullout.mixed) / 16 * 16);
    if (n <= 0) return;
    nullout.mixed += n;
    mixbuf(nullout.block.data(), n);
    if (nullout.wav) {
        const auto size = static_cast<size_t>(n) * static_cast<size_t>(framebytes(nullout.format));
        std::fwrite(nullout.block.data(), 1, size, nullout.wav);
        nullout.bytes += static_cast<int64_t>(size);
    }
}

VODARO_EXPORT void iSNDdirectsetfunctions_(SNDMIXBUF m, SNDFATAL f, SNDPRINT p) {
    mixbuf = m;
    fatal = f;
    print = p;
}

VODARO_EXPORT int32_t iSNDdirectcaps_(uintptr_t) {
    if (headless()) return 0;
    std::lock_guard<std::mutex> g(direct.lock);
    if (direct.device) return FORMATS | RATES;
    const SDL_AudioDeviceID d = opendevice(0x08 | 0x800);
    if (!d) return 0;
    SDL_CloseAudioDevice(d);
    return FORMATS | RATES;
}

VODARO_EXPORT int32_t iSNDdirectstart_(int32_t format, uintptr_t) {
    if (!validformat(format) || headless()) return -1;
    std::lock_guard<std::mutex> g(direct.lock);
    if (direct.device) return 0;
    direct.device = opendevice(format);
    if (!direct.device) {
        if (print) print("vodaro: no audio device: %s\n", SDL_GetError());
        return -1;
    }
    direct.framebytes = framebytes(format);
    direct.rate = hzof(format);
    direct.block.assign(static_cast<size_t>(BLOCK * direct.framebytes), 0);
    SDL_PauseAudioDevice(direct.device, 0);
    return 0;
}

VODARO_EXPORT void iSNDdirectstop_() {
    std::lock_guard<std::mutex> g(direct.lock);
    if (direct.device) SDL_CloseAudioDevice(direct.device);
    direct.device = 0;
}

VODARO_EXPORT void iSNDdirectserve_() {
    std::lock_guard<std::mutex> g(direct.lock);
    if (!direct.device || !mixbuf) return;
    const auto target = static_cast<Uint32>(direct.rate * 60 / 1000 * direct.framebytes);
    while (SDL_GetQueuedAudioSize(direct.device) < target) {
        mixbuf(direct.block.data(), BLOCK);
        if (SDL_QueueAudio(direct.device, direct.block.data(),
                           static_cast<Uint32>(direct.block.size())) != 0)
            break;
    }
}
