// The sound system's platform layer and server: binds the sound driver library (vodaro),
// starts and stops its back ends on the window thread, runs the 100 Hz voice service from
// the timer hook, owns the sound lock with its nesting count and the deferral of server
// calls that arrive while it is held, and turns voice requests into mixer calls.
#include "exitlist.h"
#include "fatal.h"
#include "mono.h"
#include "mutex.h"
#include "platmodule.h"
#include "snd.h"
#include "sndmix.h"
#include "thread.h"
#include "timer.h"
#include "window.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

// Connects callers, the window thread and the timer hook through a few shared atomics.
// iSNDplatformstart loads the library, sends a request and waits until handler has picked a back
// end and stored it in chosen, which the serve, suspend, resume and activate paths then read. The
// timer hook enters at iSNDserver, which turns hook calls into iSNDtick runs once iSNDlockmake has
// made the lock. Voice calls keep their settings in platvoices, work out gains and pitch steps
// from them and pass these to the mixer.
constexpr const char *FILE_DRIVER = "win\\sdriver";
constexpr const char *FILE_SERVER = "cmn\\sserver";

// ---- Lock and server state -------------------------------------------------------------

std::atomic<MUTEX *> soundlock{nullptr};
std::mutex gate; // guards nesting and deferred together
// Counts open iSNDlock calls. servecalls takes the mutex directly, so a server run does not show
// up here.
int32_t nesting = 0;
int32_t deferred = 0;
// Server calls accepted but not yet served; the thread that has set running drains it.
std::atomic<int64_t> pending{0};
std::atomic<bool> running{false};
int32_t lastrate = 0;
// Hook calls since the timer rate last changed, the base from which servecalls works out how many
// ticks are due.
uint64_t hookcalls = 0;
std::atomic<uint64_t> ticks{0};

// ---- Platform state --------------------------------------------------------------------

struct PLATVOICE {
    // Kept from the start of the sound so that later pan, volume and pitch calls can work out new
    // mixer values.
    int32_t rate = 0, bits = 0, channels = 0, compression = 0;
    // bypan says whether pan or angle places the sound; iSNDpan sets it and iSNDplatform3dpos
    // clears it.
    int32_t surround = 0, bypan = 1, angle = 0, length = 0;
    // The last surround gains, fed back into iSNDmixsurround on the next call.
    int32_t sleft = 0, sright = 0;
    int32_t pan = 64, volume = 0;
};
PLATVOICE platvoices[SND_VOICES];

// Carries the caller's wish to handler on the window thread; -1 leaves the choice to handler.
std::atomic<int32_t> requested{-1};
std::atomic<int32_t> chosen{0};
std::atomic<int32_t> format{0};
std::atomic<int32_t> outrate{0};
std::atomic<int> done{0};
std::atomic<int32_t> result{0};
std::atomic<bool> hookinstalled{false}, activateinstalled{false};
bool exitinstalled = false;
std::atomic<int32_t> qualityadd{0};

void *module = nullptr;
SNDDRIVER drv{};
bool bound = false;

void *defaultload(const char *name) { return plat_loadmodule(name); }
void *defaultsymbol(void *m, const char *name) { return plat_getsymbol(m, name); }
void defaultrelease(void *m) { plat_freemodule(m); }
SNDLOADER loader{defaultload, defaultsymbol, defaultrelease};

// The fatal-error hook the driver reports through.
void driverfatal(const char *fmt, ...) {
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    // The text is already formatted, so it goes on as an argument to "%s"; a percent sign in it is
    // not read as a format again. Text beyond 511 characters is cut.
    fatalerror(fatalfile.file ? fatalfile.file : FILE_DRIVER, fatalfile.line, "%s", text);
}

void driverprint(const char *fmt, ...) {
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    monoprintf("%s", text);
}

void *entry(const char *name) {
    void *f = loader.symbol(module, name);
    if (!f)
        fatalerror(FILE_DRIVER, __LINE__, "iSNDloaddll - VODARO.DLL LACKS THE ENTRY POINT %s.",
                   name);
    return f;
}

template <typename T> T bind(const char *name) { return reinterpret_cast<T>(entry(name)); }

void loaddll() {
    // Capability queries and starts both come through here, so a library already bound is left as
    // it is.
    if (bound) return;
    module = loader.load("vodaro.dll");
    if (!module)
        fatalerror(
            FILE_DRIVER, __LINE__,
            "iSNDloaddll - COULD NOT LOAD/FIND VODARO.DLL. THIS SHOULD BE IN THE SAME DIRECTORY "
            "AS THE GAME.");
    const auto version = bind<SNDDLLVERSION>("iSNDdllversion_")();
    // The version must match exactly. The major number sits in the upper 16 bits and the minor in
    // the lower: 0x30001 would be reported as 3.1.
    if (version != SNDDLL_VERSION)
        fatalerror(FILE_DRIVER, __LINE__,
                   "iSNDloaddll - VODARO.DLL VERSION MISMATCH. REQUIRED %i.%i, FOUND %i.%i.", 3, 0,
                   static_cast<int>(static_cast<uint32_t>(version) >> 16), version & 0xFFFF);
    const auto wavefuncs = bind<SNDSETFUNCTIONS>("iSNDwaveoutsetfunctions_");
    // Entry points are gathered in a local copy, and drv changes only after every one has been
    // found and both back ends have their hooks.
    SNDDRIVER d{};
    d.waveoutcaps = bind<SNDCAPS>("iSNDwaveoutcaps_");
    d.waveoutstart = bind<SNDSTART>("iSNDwaveoutstart_");
    d.waveoutstop = bind<SNDSTOP>("iSNDwaveoutstop_");
    d.waveoutserve = bind<SNDSERVE>("iSNDwaveoutserve_");
    const auto directfuncs = bind<SNDSETFUNCTIONS>("iSNDdirectsetfunctions_");
    d.directcaps = bind<SNDCAPS>("iSNDdirectcaps_");
    d.directstart = bind<SNDSTART>("iSNDdirectstart_");
    d.directstop = bind<SNDSTOP>("iSNDdirectstop_");
    d.directserve = bind<SNDSERVE>("iSNDdirectserve_");
    // driverfatal reports this place, so it is set again before each call that hands the hooks
    // over.
    fatalfile = {FILE_DRIVER, __LINE__};
    wavefuncs(iSNDmixbuf, driverfatal, driverprint);
    fatalfile = {FILE_DRIVER, __LINE__};
    directfuncs(iSNDmixbuf, driverfatal, driverprint);
    drv = d;
    bound = true;
}

void releasedll() {
    if (module) loader.release(module);
    module = nullptr;
    bound = false;
    // Clears the entry points along with the module. iSNDtick tests the serve pointers before
    // calling them.
    drv = SNDDRIVER{};
}

// Turns the rate flags into hertz. With several flags set the table order decides, not the highest
// rate: 0x2800 holds both 0x2000 and 0x800 and gives 22050. No known flag gives 0, which callers
// treat as fatal.
int32_t ratebit(int32_t flags) {
    static constexpr struct {
        int32_t bit, hz;
    } order[] = {{0x800, 22050},  {0x400, 16000}, {0x1000, 32000},
                 {0x2000, 44100}, {0x200, 11025}, {0x100, 8000}};
    for (auto o : order)
        if (flags & o.bit) return o.hz;
    return 0;
}

void restoreatexit() { SNDrestore(); }

// Stops the chosen back end when the window loses activity and starts it again with the stored
// format. For DirectSound this happens under the sound lock, so server calls arriving meanwhile
// are deferred until it is done.
void activate(int active) {
    const int32_t c = chosen.load();
    const uintptr_t win = getmainhwnd();
    if (c == SND_DRIVER_DIRECTSOUND) {
        iSNDlock();
        if (active)
            drv.directstart(format.load(), win);
        else
            drv.directstop();
        iSNDunlock();
    } else if (c == SND_DRIVER_WAVEOUT) {
        if (active)
            drv.waveoutstart(format.load(), win);
        else
            drv.waveoutstop();
    }
}

void removehooks() {
    // The exchange makes removal happen once, however often this is called.
    if (hookinstalled.exchange(false)) settimerhook(nullptr);
    if (activateinstalled.exchange(false)) setactivatefunc(nullptr);
}

void stopdriver() {
    if (chosen.load() == SND_DRIVER_DIRECTSOUND)
        drv.directstop();
    else if (chosen.load() == SND_DRIVER_WAVEOUT)
        drv.waveoutstop();
    chosen.store(0);
}

// The window thread's handler of the start (0) and stop (nonzero) request.
int handler(WINDISPLAY *, PLATWINDOW window, uint32_t, uintptr_t first, intptr_t,
            intptr_t *answer) {
    if (first != 0) {
        // The hooks go first, so that the timer and window activity are detached before the back
        // end stops.
        removehooks();
        stopdriver();
        // The result is stored before done, since the waiting thread reads it as soon as done is
        // set. The start path below keeps the same order.
        result.store(0);
        done.store(1);
        *answer = 1;
        return 1;
    }
    int32_t r = 0, ch = 0;
    const int32_t req = requested.load();
    // An explicit waveOut request never asks DirectSound; any other request tries it first.
    const int32_t caps = req != SND_DRIVER_WAVEOUT ? drv.directcaps(window) : 0;
    if (caps > 0) {
        ch = SND_DRIVER_DIRECTSOUND;
    } else {
        if (req == SND_DRIVER_DIRECTSOUND)
            fatalerror(FILE_DRIVER, __LINE__,
                       "SNDinit - SND_DRIVER_DIRECTSOUND IS NOT A VALID DRIVER.");
        // Reached with a request for waveOut or with no preference after DirectSound declined. A
        // negative answer is passed to the caller as the error, and 0 becomes SND_ESTOPPED.
        const int32_t w = drv.waveoutcaps(window);
        if (w < 0)
            r = w;
        else if (w == 0)
            r = SND_ESTOPPED;
        else
            ch = SND_DRIVER_WAVEOUT;
    }
    if (ch) {
        const int32_t hz = ratebit(format.load());
        if (!hz) fatalerror(FILE_DRIVER, __LINE__, "SNDinit - NO VALID RATE PASSED IN.");
        outrate.store(hz);
        // Registered a single time, however often sound is stopped and started again.
        if (!exitinstalled) {
            registerexit(restoreatexit);
            exitinstalled = true;
        }
        // The mixer is set up before the back end starts, because the library was given iSNDmixbuf
        // to call for its data.
        iSNDmixinit(format.load(), iSNDvoiceend);
        const int32_t s = ch == SND_DRIVER_DIRECTSOUND ? drv.directstart(format.load(), window)
                                                       : drv.waveoutstart(format.load(), window);
        if (s < 0) {
            r = SND_ENONE;
            ch = 0;
        } else {
            // Published before the timer hook goes in, so the first tick already finds its back
            // end. After a failed start chosen stays as it was and no hook is installed.
            chosen.store(ch);
            if (!hookinstalled.exchange(true)) settimerhook(iSNDserver);
            if (!activateinstalled.exchange(true)) setactivatefunc(activate);
        }
    }
    result.store(r);
    done.store(1);
    *answer = 1;
    return 1;
}

// Spins, yielding the processor, until handler sets done. The caller must clear done before
// sending the request, or an earlier completion would end the wait at once.
void waitdone() {
    while (!done.load()) std::this_thread::yield();
}

void servecalls(int64_t n) {
    const int32_t rate = timerrate();
    // Counts made at another rate can't be converted, so both start again from zero. lastrate is 0
    // after iSNDlockmake, which makes the first call come through here too.
    if (rate != lastrate) {
        lastrate = rate;
        hookcalls = 0;
        ticks.store(0);
    }
    if (rate == 0)
        fatalerror(FILE_SERVER, __LINE__,
                   "iSNDserver - TIMERHZ IS 0. KRV TIMER MUST BE PROPERLY INITED.");
    hookcalls += static_cast<uint64_t>(n);
    // Worked out from the running total, so rounding never adds up. At 1000 Hz the first call
    // gives target 0 and runs one tick; the next tick comes with call 10, when the target reaches
    // 1. A late call with a large n runs all the ticks it missed.
    const uint64_t target = hookcalls * 100 / static_cast<uint64_t>(rate);
    MUTEX *m = soundlock.load();
    lockmutex(m);
    while (target >= ticks.load()) iSNDtick();
    unlockmutex(m);
}

} // namespace

void iSNDsetloader(const SNDLOADER *l) {
    // A loader is taken only with all three functions present; null or an incomplete one brings
    // back the defaults.
    if (l && l->load && l->symbol && l->release)
        loader = *l;
    else
        loader = SNDLOADER{defaultload, defaultsymbol, defaultrelease};
}

// ---- Lock and server -------------------------------------------------------------------

void iSNDlockmake() {
    // An existing lock is kept, while the counters are reset every time.
    if (!soundlock.load()) soundlock.store(allocmutex());
    std::lock_guard<std::mutex> g(gate);
    nesting = 0;
    deferred = 0;
    pending.store(0);
    lastrate = 0;
    hookcalls = 0;
    ticks.store(0);
}

void iSNDlockfree() {
    // The pointer is cleared before the lock is freed, so iSNDserver calls that come later return
    // at once.
    MUTEX *m = soundlock.exchange(nullptr);
    if (m) freemutex(m);
}

void iSNDlock() {
    // The mutex comes first and the count second, so nesting rises only once the lock is really
    // held.
    lockmutex(soundlock.load());
    std::lock_guard<std::mutex> g(gate);
    nesting++;
}

void iSNDunlock() {
    int32_t now;
    {
        std::lock_guard<std::mutex> g(gate);
        now = --nesting;
    }
    unlockmutex(soundlock.load());
    // Only the outermost unlock runs the deferred server calls, and it does so after letting the
    // mutex go.
    if (now != 0) return;
    for (;;) {
        {
            std::lock_guard<std::mutex> g(gate);
            // Checked anew for each call, because another thread may have taken the lock in the
            // meantime. What is left then waits for that thread's own unlock.
            if (deferred == 0 || nesting != 0) return;
            deferred--;
        }
        iSNDserver();
    }
}

int32_t iSNDlocknesting() {
    std::lock_guard<std::mutex> g(gate);
    return nesting;
}

int32_t iSNDdeferredcount() {
    std::lock_guard<std::mutex> g(gate);
    return deferred;
}

uint64_t iSNDtickcount() { return ticks.load(); }

void iSNDserver() {
    if (!soundlock.load()) return;
    {
        std::lock_guard<std::mutex> g(gate);
        // While the lock is held by anyone, this thread included, the call is only counted, so the
        // timer hook does not wait for the holder here.
        if (nesting > 0) {
            deferred++;
            return;
        }
    }
    pending.fetch_add(1);
    // Whoever runs the server takes every call that arrived meanwhile.
    while (!running.exchange(true)) {
        int64_t n;
        while ((n = pending.exchange(0)) > 0) servecalls(n);
        running.store(false);
        // A call may arrive after the last drain but before running is cleared; its thread saw
        // running set and left. Looking at pending once more picks that call up.
        if (pending.load() == 0) break;
    }
}

void iSNDtick() {
    // Counted before anything else, so hooks see the number of the tick they run in, and the
    // SNDHOOK_THIRD hooks first run on tick 3. The back end is served before the hooks, and the
    // voices after the first three hook groups.
    ticks.fetch_add(1);
    const int32_t c = chosen.load();
    if (c == SND_DRIVER_DIRECTSOUND && drv.directserve)
        drv.directserve();
    else if (c == SND_DRIVER_WAVEOUT && drv.waveoutserve)
        drv.waveoutserve();
    iSNDruntickhooks(SNDHOOK_TICK1);
    iSNDruntickhooks(SNDHOOK_TICK2);
    iSNDruntickhooks(SNDHOOK_CROWD);
    iSNDservicevoices();
    if (ticks.load() % 3 == 0) iSNDruntickhooks(SNDHOOK_THIRD);
}

// ---- Platform start and stop -----------------------------------------------------------

int32_t iSNDplatformcaps(int32_t driver) {
    loaddll();
    const uintptr_t win = getmainhwnd();
    int32_t caps;
    if (driver == SND_DRIVER_WAVEOUT)
        caps = drv.waveoutcaps(win);
    else if (driver == SND_DRIVER_DIRECTSOUND)
        caps = drv.directcaps(win);
    else {
        caps = drv.directcaps(win);
        // With no driver named, waveOut is asked only when DirectSound answers exactly 0; a
        // negative answer is returned as it is.
        if (caps == 0) caps = drv.waveoutcaps(win);
    }
    // The extra bit is added to positive answers only, leaving 0 and error codes unchanged.
    return caps > 0 ? caps | SNDFMT_ANSWERED : caps;
}

int32_t iSNDplatformstart(int32_t fmt, int32_t driver) {
    // Both values must be in place before the request goes out, as handler reads them on the
    // window thread.
    format.store(fmt);
    requested.store(driver);
    loaddll();
    if (timerrate() == 0)
        fatalerror(FILE_DRIVER, __LINE__,
                   "SNDinit - KRV TIMER MUST BE INITIALIZED BEFORE SNDINIT.");
    if (!getmainhwnd())
        fatalerror(FILE_DRIVER, __LINE__,
                   "SNDinit - KRV GRAPHICS MUST BE INITIALIZED BEFORE SNDINIT.");
    setwinhandler(SND_WINMSG, handler);
    done.store(0);
    // When the request cannot be delivered nobody would set done, so this returns without waiting.
    if (!sendwinrequest(SND_WINMSG, 0, 0)) return SND_ESTOPPED;
    waitdone();
    return result.load();
}

int32_t iSNDplatformstop() {
    done.store(0);
    if (!chosen.load()) {
        // The library may be loaded with no back end running, for instance after a capability
        // query, and is released here as well.
        releasedll();
        return SND_ESTOPPED;
    }
    int32_t r = 0;
    if (sendwinrequest(SND_WINMSG, 1, 0)) {
        waitdone();
        r = result.load();
    } else {
        // The window is gone: stop here.
        removehooks();
        stopdriver();
    }
    // Comes last: stopdriver calls through drv, which this clears.
    releasedll();
    return r;
}

int32_t iSNDplatformsuspend() {
    // Stops the output but leaves chosen, format and the hooks alone; iSNDplatformresume starts
    // the same back end from them.
    if (!iSNDstartup()) return SND_ESTOPPED;
    if (chosen.load() == SND_DRIVER_DIRECTSOUND) {
        iSNDlock();
        drv.directstop();
        iSNDunlock();
    } else if (chosen.load() == SND_DRIVER_WAVEOUT) {
        drv.waveoutstop();
    }
    return SND_OK;
}

int32_t iSNDplatformresume() {
    if (!iSNDstartup()) return SND_ESTOPPED;
    if (chosen.load() == SND_DRIVER_DIRECTSOUND) {
        iSNDlock();
        drv.directstart(format.load(), getmainhwnd());
        iSNDunlock();
    } else if (chosen.load() == SND_DRIVER_WAVEOUT) {
        drv.waveoutstart(format.load(), getmainhwnd());
    }
    return SND_OK;
}

int32_t SNDreinit(int32_t fmt, int32_t driver) {
    if (!iSNDstartup()) return SND_ESTOPPED;
    iSNDplatformsuspend();
    const int32_t hz = ratebit(fmt);
    if (!hz) fatalerror(FILE_DRIVER, __LINE__, "SNDreinit - NO VALID RATE PASSED IN.");
    if (driver != -1 && driver != SND_DRIVER_DIRECTSOUND && driver != SND_DRIVER_WAVEOUT)
        fatalerror(FILE_DRIVER, __LINE__,
                   "iSNDplatformreinit - DRIVER TYPE IS INVALID FOR THIS PLATFORM.");
    // Holds server calls back while format, rate and back end change together.
    iSNDlock();
    format.store(fmt);
    outrate.store(hz);
    iSNDmixsetformat(fmt);
    // Pitch steps depend on the output rate, so playing voices need new ones. outrate has to be
    // stored before this, since iSNDpitchbend reads it.
    for (int32_t i = 0; i < SND_VOICES; i++)
        if (SND_voices[i].state == 1 && SND_voices[i].handle >= 0)
            iSNDpitchbend(i, SND_voices[i].pitch);
    // With -1 DirectSound is taken if it reports any ability, and waveOut otherwise without being
    // asked.
    if (driver == -1)
        chosen.store(drv.directcaps(getmainhwnd()) > 0 ? SND_DRIVER_DIRECTSOUND
                                                       : SND_DRIVER_WAVEOUT);
    else
        chosen.store(driver);
    iSNDunlock();
    return iSNDplatformresume();
}

int32_t iSNDplatformreverb(int32_t type) {
    static constexpr int32_t types[] = {10, 20, 30, 40, 50, 100, 110, 120};
    // The type only decides whether reverb is set up; its value goes no further. An unlisted type
    // is ignored and still gives SND_OK.
    if (iSNDstartup() && std::find(std::begin(types), std::end(types), type) != std::end(types))
        iSNDfxinitreverb(outrate.load());
    return SND_OK;
}

void iSNDsetqualityadd(int32_t value) { qualityadd.store(value); }
int32_t iSNDchosendriver() { return chosen.load(); }
int32_t iSNDoutputrate() { return outrate.load(); }
int32_t iSNDformat() { return format.load(); }

// ---- Voice operations ------------------------------------------------------------------

namespace {

int32_t formatflag(int32_t bits, int32_t channels) {
    // Sizes other than 16 bits count as 8, and channel counts other than 2 as mono.
    if (bits == 16) return channels == 2 ? SNDFMT_16STEREO : SNDFMT_16MONO;
    return channels == 2 ? SNDFMT_8STEREO : SNDFMT_8MONO;
}

void gains(int32_t voice, int32_t *left, int32_t *right) {
    PLATVOICE &p = platvoices[voice];
    if (p.surround == 1) {
        // Maps a pan onto the angle scale with 64 as the middle: 64 gives 0, 0 gives -16384 and
        // 127 gives 16128.
        const int32_t angle = p.bypan ? p.pan * 256 - 16384 : p.angle;
        iSNDmixsurround(angle, p.volume, left, right, p.sleft, p.sright);
        // Changes the voice's state, so in surround each call influences the next one.
        p.sleft = *left;
        p.sright = *right;
    } else if (p.bypan) {
        iSNDmixpan(p.pan, p.volume, left, right);
    } else {
        iSNDmixangleabs(p.angle, p.volume, left, right);
    }
}

int32_t startvoice(const SNDSAMPLE *s, int32_t playtype, int32_t voice, int32_t quality,
                   int32_t fx) {
    if (s->compression == SNDCOMP_SPEECH || s->compression == SNDCOMP_SPEECH2) {
        // The mixer has two speech decoders: a third speech sound does not start.
        int32_t busy = 0;
        for (int32_t i = 0; i < SND_VOICES; i++) {
            const SNDMIXVOICEINFO info = iSNDmixvoiceinfo(i);
            // The voice about to be started is left out, since its own old speech sound will be
            // replaced.
            if (i != voice && info.state == 1 && info.speech >= 0) busy++;
        }
        if (busy >= SNDMIX_SPEECHINSTANCES) return SND_EFULL;
    }
    PLATVOICE &p = platvoices[voice];
    p.rate = s->rate;
    p.bits = s->bits;
    p.channels = s->channels;
    p.compression = s->compression;
    int32_t length = s->length, ls = s->loopstart, le = s->loopend;
    if (playtype == SNDPLAY_STREAM) {
        // A stream has no length or loop of its own here, whatever the sample says.
        length = 0;
        ls = le = -1;
    }
    p.length = length;
    int32_t left, right;
    gains(voice, &left, &right);
    // Uses the pitch already stored in SND_voices, so that must be set before the voice starts.
    const int32_t step = iSNDmixpitchstep(p.rate, outrate.load(), SND_voices[voice].pitch);
    return iSNDmixstart(voice, formatflag(s->bits, s->channels), s->compression, playtype, s->data,
                        s->bytes, length, std::max(ls, -1), std::max(le, -1), left, right, step,
                        std::clamp(quality, 0, 100), fx);
}

} // namespace

int32_t iSNDplaytimbre(const SNDSAMPLE *sample, int32_t playtype, int32_t voice, int32_t pan,
                       int32_t volume, int32_t, int32_t fxlevel) {
    PLATVOICE &p = platvoices[voice];
    // A full reset, so nothing of the voice's previous sound remains; surround stays off and pan
    // places the sound.
    p = PLATVOICE{};
    p.pan = pan;
    p.volume = volume;
    return startvoice(sample, playtype, voice, qualityadd.load(), fxlevel);
}

int32_t iSNDplatformplay(const SNDSAMPLE *sample, int32_t playtype, int32_t voice, int32_t pan,
                         int32_t volume, int32_t, int32_t fxlevel, int32_t angle, int32_t bypan) {
    PLATVOICE &p = platvoices[voice];
    // Clears the old surround gains too, which would otherwise feed into the first gains of the
    // new sound.
    p = PLATVOICE{};
    p.surround = sample->surround;
    p.bypan = bypan;
    p.angle = angle;
    p.pan = pan;
    p.volume = volume;
    return startvoice(sample, playtype, voice, sample->quality + qualityadd.load(), fxlevel);
}

int32_t iSNDpan(int32_t voice, int32_t pan) {
    PLATVOICE &p = platvoices[voice];
    p.pan = pan;
    p.bypan = 1;
    int32_t l, r;
    gains(voice, &l, &r);
    return iSNDmixvol(voice, l, r);
}

int32_t iSNDplatform3dpos(int32_t voice, int32_t angle) {
    PLATVOICE &p = platvoices[voice];
    p.angle = angle;
    p.bypan = 0;
    int32_t l, r;
    gains(voice, &l, &r);
    return iSNDmixvol(voice, l, r);
}

int32_t iSNDvol(int32_t voice, int32_t volume) {
    // Placement is untouched, so the new volume applies to whichever of pan and angle was set
    // last.
    platvoices[voice].volume = volume;
    int32_t l, r;
    gains(voice, &l, &r);
    return iSNDmixvol(voice, l, r);
}

int32_t iSNDstop(int32_t voice) { return iSNDmixstop(voice); }

int32_t iSNDpitchbend(int32_t voice, int32_t cents) {
    // The step comes from the sample's own rate and the present output rate, so a call with
    // unchanged cents is enough after a rate change.
    return iSNDmixpitch(voice, iSNDmixpitchstep(platvoices[voice].rate, outrate.load(), cents));
}

int32_t iSNDsetvoicefx(int32_t voice, int32_t level) { return iSNDmixfxlevel(voice, level); }

int32_t iSNDtimeremaining(int32_t voice) {
    const int32_t frame = iSNDmixposition(voice);
    if (frame < 0) return frame;
    const PLATVOICE &p = platvoices[voice];
    if (p.rate <= 0) return 0;
    // Hundredths of a second at normal pitch: 22050 frames left at 22050 Hz give 100. The 64-bit
    // product avoids overflow on long sounds.
    int64_t t = static_cast<int64_t>(p.length - frame) * 100 / p.rate;
    const int32_t pitch = SND_voices[voice].pitch;
    // Scales by pitch along a straight line on each side of 0. From 100, a pitch of 1200 gives 50,
    // -1200 gives 200 and -600 gives 150.
    t = pitch < 0 ? t * (pitch - 1200) / -1200 : t * 1200 / (pitch + 1200);
    return static_cast<int32_t>(t);
}

int32_t iSNDframe(int32_t voice) { return iSNDmixposition(voice); }

void iSNDclearchunk(void *buffer, int32_t frames, int32_t voice) {
    const PLATVOICE &p = platvoices[voice];
    auto *b = static_cast<uint8_t *>(buffer);
    const int32_t ch = std::max(p.channels, 1);
    switch (p.compression) {
        // Blocks of 28 frames take 15 bytes per channel after 8 leading bytes, and a part block
        // counts as whole: 100 mono frames need 4 blocks, so 68 bytes are cleared.
        case 7: std::fill_n(b, 8 + (frames + 27) / 28 * 15 * ch, 0); break;
        // Mono packs two frames into a byte, rounded up, so 5 frames clear 8 + 3 bytes; stereo
        // takes one byte per frame.
        case 2: std::fill_n(b, 8 + (ch == 2 ? frames : (frames + 1) / 2), 0); break;
        case 8:
        // For these two types the buffer is left as it was.
        case 9: break;
        // Plain samples: 100 frames of 16-bit stereo clear 400 bytes. A size below 8 bits counts
        // as one byte.
        case 0: std::fill_n(b, frames * ch * std::max(p.bits / 8, 1), 0); break;
        default:
            fatalerror(FILE_DRIVER, __LINE__, "iSNDclearchunk - UNSUPPORTED COMPRESSION TYPE.");
    }
}
