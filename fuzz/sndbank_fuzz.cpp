// Sound banks: a bank is refused whole by its checks, or every patch in it plays and is
// mixed for a few ticks; nothing is read outside the block. The sound system runs on the
// manual clock with an in-process driver whose serve entry mixes.
#include "platclock.h"
#include "platwindow.h"
#include "snd.h"
#include "sndmix.h"
#include "thread.h"
#include "timer.h"
#include "window.h"

#include <cstring>
#include <vector>

namespace {

int32_t version() { return SNDDLL_VERSION; }
SNDMIXBUF mix = nullptr;
void setfunctions(SNDMIXBUF m, SNDFATAL, SNDPRINT) { mix = m; }
int32_t caps(uintptr_t) { return 0x3F0F; }
int32_t nocaps(uintptr_t) { return 0; }
int32_t start(int32_t, uintptr_t) { return 0; }
void stop() {}
void serve() {
    static int16_t block[2 * 224];
    if (mix) mix(block, 224);
}
int module;
void *load(const char *) { return &module; }
void *symbol(void *, const char *name) {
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
    return nullptr;
}
void release(void *) {}

bool startup() {
    static const SNDLOADER loader{load, symbol, release};
    plat_windowchoose(PLATBACK_NULL);
    initthreads();
    timermanual(1);
    inittimer(100);
    if (!openmainwindow(640, 480, 0)) return false;
    iSNDsetloader(&loader);
    return SNDinit(-1, SND_DRIVER_WAVEOUT) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = startup();
    if (!ready || size > (1 << 20)) return 0;
    std::vector<uint8_t> bank(data, data + size); // exactly the bytes: ASan sees any overread
    int32_t slot = -1;
    if (SNDbankaddsized(&slot, bank.data(), static_cast<int32_t>(size), nullptr, 0) < 0) return 0;
    for (int32_t patch = 0; patch < 8; patch++) {
        for (int key : {-1, 30, 90}) {
            SNDPLAY p;
            SNDplaysetdef(&p);
            p.bank = static_cast<int8_t>(slot);
            p.patch = patch;
            p.key = static_cast<int8_t>(key);
            p.velocity = static_cast<int8_t>(key < 0 ? -1 : key);
            const SNDHANDLE h = SNDplay(&p);
            if (h >= 0) SNDpitchbend(h, 100);
        }
        plat_clockadvance(3);
    }
    SNDstopall();
    SNDbankremove(slot);
    return 0;
}
