// An in-process sound driver for the sound library's fuzz targets: its serve entry mixes
// 224 frames, and the sound system starts on the manual clock with the null window.
#pragma once

#include "platclock.h"
#include "platwindow.h"
#include "snd.h"
#include "thread.h"
#include "timer.h"
#include "window.h"

#include <cstring>

namespace fuzzdriver {

inline int32_t version() { return SNDDLL_VERSION; }
// Stays null until setfunctions runs, and is shared by the waveout and direct entries, so
// whichever registers last supplies the mixer.
inline SNDMIXBUF mix = nullptr;
// Keeps just the mixer callback; the fatal and print callbacks are dropped.
inline void setfunctions(SNDMIXBUF m, SNDFATAL, SNDPRINT) { mix = m; }
inline int32_t caps(uintptr_t) { return 0x3F0F; }
// Bound to the direct caps entry alone, so that driver reports no capabilities while waveout
// reports a nonzero set.
inline int32_t nocaps(uintptr_t) { return 0; }
inline int32_t start(int32_t, uintptr_t) { return 0; }
inline void stop() {}
inline void serve() {
    // Holds 448 samples, two for each of the 224 frames; each serve reuses the block and nothing
    // here reads the result.
    static int16_t block[2 * 224];
    if (mix) mix(block, 224);
}
// Its address is just a non-null handle for load to return; symbol and release ignore it.
inline int module;
inline void *load(const char *) { return &module; }
inline void *symbol(void *, const char *name) {
    static const struct {
        const char *name;
        void *f;
    } table[] = {{"iSNDdllversion_", reinterpret_cast<void *>(version)},
                 {"iSNDwaveoutsetfunctions_", reinterpret_cast<void *>(setfunctions)},
                 {"iSNDwaveoutcaps_", reinterpret_cast<void *>(caps)},
                 {"iSNDwaveoutstart_", reinterpret_cast<void *>(start)},
                 {"iSNDwaveoutstop_", reinterpret_cast<void *>(stop)},
                 {"iSNDwaveoutserve_", reinterpret_cast<void *>(serve)},
                 {"iSNDdirectsetfunctions_", reinterpret_cast<void *>(setfunctions)},
                 {"iSNDdirectcaps_", reinterpret_cast<void *>(nocaps)},
                 {"iSNDdirectstart_", reinterpret_cast<void *>(start)},
                 {"iSNDdirectstop_", reinterpret_cast<void *>(stop)},
                 {"iSNDdirectserve_", reinterpret_cast<void *>(serve)}};
    for (const auto &e : table)
        if (std::strcmp(e.name, name) == 0) return e.f;
    // A name outside the table yields null, as the match is exact, down to the trailing
    // underscore.
    return nullptr;
}
inline void release(void *) {}

inline bool startup() {
    static const SNDLOADER loader{load, symbol, release};
    plat_windowchoose(PLATBACK_NULL);
    initthreads();
    timermanual(1);
    inittimer(100);
    // Without a window, startup returns before the loader is set or SNDinit is called.
    if (!openmainwindow(640, 480, 0)) return false;
    iSNDsetloader(&loader);
    return SNDinit(-1, SND_DRIVER_WAVEOUT) == 0;
}

} // namespace fuzzdriver
