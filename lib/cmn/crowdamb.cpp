// The crowd ambience: the layers of the crowd bank follow one crowd level, mixed from a
// wandering intensity and the game's mix level, on every tick of the sound server.
#include "sndcrowd.h"

#include "mem.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// The whole state of the single ambience. SNDcrowdset takes it from none to set, SNDcrowdstart to
// playing, a fade-out through fading to faded, and a fade-in back to playing; SNDcrowdstop returns
// it to none. Only playing and fading do work on a tick.
struct AMBIENCE {
    uint8_t state = SNDCROWD_NONE;
    // Points into the caller's block, as do the curves below, so the block must stay in memory
    // until SNDcrowdstop.
    const SNDCROWD *def = nullptr;
    int32_t slot = -1;
    const int8_t *volcurve[SNDCROWD_LAYERS] = {};
    const int8_t *bendcurve[SNDCROWD_LAYERS] = {};
    // Written by SNDcrowdvol without the lock.
    std::atomic<int32_t> master{0}, fadestep{0};
    // The volume a fade-in returns to, set by SNDcrowdvol and by the start of a fade-out.
    std::atomic<uint8_t> remembered{0};
    int32_t fadetarget = 0;
    int32_t intensity = 0, target = 0, step = 0;
    uint8_t phase = 0, cue = 0;
    // The weights add up to 512, so a shift by 9 brings the sum back to a level. With weights 128
    // and 384, a mix of 40 and an intensity of 80 give (40 * 128 + 80 * 384) >> 9 = 70.
    int16_t weighta = 0, weightb = 512;
    std::atomic<int16_t> mixtarget{0}; // written by SNDcrowdmix without the lock
    int16_t mix = 0;
    int16_t level = 0;
    SNDHANDLE layers[SNDCROWD_LAYERS] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // One past the last layer that started, not the number playing: layers 0 and 3 alone give 4.
    int32_t layercount = 0;
    uint8_t sentvol[SNDCROWD_LAYERS] = {};
    uint8_t sentbend[SNDCROWD_LAYERS] = {};
    int32_t sends = 0;
};
AMBIENCE A;

struct SOUNDLOCK {
    SOUNDLOCK() { iSNDlock(); }
    ~SOUNDLOCK() { iSNDunlock(); }
    SOUNDLOCK(const SOUNDLOCK &) = delete;
    SOUNDLOCK &operator=(const SOUNDLOCK &) = delete;
};

constexpr int32_t ONE = 65536;

int32_t clamplevel(int32_t v) { return std::clamp(v, 0, SNDCROWD_MAXLEVEL); }

// A band level with its random spread, in 16.16.
int32_t bandlevel(int16_t level, int16_t spread) {
    return clamplevel(level + iSNDrandspread(spread)) * ONE;
}

int32_t ticksof(int32_t time, int32_t spread) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(time) + iSNDrandspread(spread), 1, INT32_MAX));
}

// The intensity moved by a step, within the levels.
int32_t moved(int32_t intensity, int64_t step) {
    // Leaves room beyond both ends, so an overshoot still passes its target in wander, which
    // clamps to the real levels at the end.
    return static_cast<int32_t>(std::clamp<int64_t>(intensity + step,
                                                    -(SNDCROWD_MAXLEVEL + 1) * 65536LL,
                                                    2 * (SNDCROWD_MAXLEVEL + 1) * 65536LL));
}

// A step that moves: at least one unit toward its target.
int32_t movingstep(int64_t distance, int32_t ticks) {
    // A distance of zero or less still gives 1, so the phase reaches its target instead of
    // standing still. Ten levels in 20 ticks give 655360 / 20 = 32768, half a level a tick.
    const int64_t s = distance / ticks;
    return static_cast<int32_t>(std::clamp<int64_t>(s, 1, INT32_MAX));
}

void resetcaches() {
    // 255 lies outside the 0 to 127 that can be sent, so the next tick sends both values for each
    // running layer.
    std::memset(A.sentvol, 255, sizeof A.sentvol);
    std::memset(A.sentbend, 255, sizeof A.sentbend);
}

void startlayers() {
    A.layercount = 0;
    for (int i = 0; i < SNDCROWD_LAYERS; i++) {
        A.layers[i] = -1;
        if (A.def->layers[i] < 0) continue;
        SNDPLAY p;
        SNDplaysetdef(&p);
        p.bank = static_cast<int8_t>(A.slot);
        p.patch = A.def->layers[i];
        p.volume = 0;
        const SNDHANDLE h = SNDplay(&p);
        if (h >= 0) {
            A.layers[i] = h;
            A.layercount = i + 1;
        }
    }
    resetcaches();
}

void stoplayers() {
    for (SNDHANDLE &h : A.layers) {
        if (h >= 0) SNDstop(h);
        h = -1;
    }
}

// Moves the intensity one tick. A cue starts the swell, which leads to the decay to the low band;
// from there rising and falling alternate until another cue. On arrival each phase snaps to its
// target, draws the next one and works out the step for it.
void wander() {
    const SNDCROWD &d = *A.def;
    switch (A.phase) {
        case 0: // swell
            // The step of a cue comes straight from the definition, so it is raised to 1 if
            // needed; otherwise the swell might not end.
            A.intensity = moved(A.intensity, std::max(A.step, 1));
            if (A.intensity >= A.target) {
                A.intensity = A.target;
                const int32_t next = bandlevel(d.low, d.lowspread);
                // When the low level drawn is not below the intensity there is nothing to descend,
                // so a distance of one level stands in and the next tick snaps to the target.
                const int32_t dist = next < A.intensity ? A.intensity - next : ONE;
                const int32_t ticks = std::max(
                    static_cast<int32_t>((static_cast<int64_t>(d.cues[A.cue].decay) * 33) >> 16),
                    1);
                A.target = next;
                A.step = movingstep(dist, ticks);
                A.phase = 1;
            }
            break;
        case 1: // decay
            A.intensity = moved(A.intensity, -static_cast<int64_t>(A.step));
            if (A.intensity <= A.target) {
                A.intensity = A.target;
                A.target = bandlevel(d.high, d.highspread);
                A.step = movingstep(static_cast<int64_t>(A.target) - A.intensity,
                                    ticksof(d.rise, d.risespread));
                A.phase = 2;
            }
            break;
        case 2: // rising
            A.intensity = moved(A.intensity, A.step);
            if (A.intensity >= A.target) {
                A.intensity = A.target;
                A.target = bandlevel(d.low, d.lowspread);
                A.step = movingstep(static_cast<int64_t>(A.intensity) - A.target,
                                    ticksof(d.fall, d.fallspread));
                A.phase = 3;
            }
            break;
        default: // falling
            A.intensity = moved(A.intensity, -static_cast<int64_t>(A.step));
            if (A.intensity <= A.target) {
                A.intensity = A.target;
                A.target = bandlevel(d.high, d.highspread);
                A.step = movingstep(static_cast<int64_t>(A.target) - A.intensity,
                                    ticksof(d.rise, d.risespread));
                A.phase = 2;
            }
            break;
    }
    A.intensity = std::clamp(A.intensity, 0, SNDCROWD_MAXLEVEL * ONE);
}

// Checks the whole definition before touching any state, so a refused block leaves things as they
// were. A definition that is still set must first go through SNDcrowdstop.
int32_t setup(int32_t slot, SNDCROWD *def, int64_t bytes) {
    if (!iSNDstartup()) return SND_ESTOPPED;
    if (A.state != SNDCROWD_NONE) return SND_ENONE;
    if (!def || bytes < static_cast<int64_t>(sizeof(SNDCROWD)) ||
        std::memcmp(def->tag, "CRDl", 4) != 0) {
        std::fprintf(stderr, "[sound] crowd definition refused: no \"CRDl\" block\n");
        return SND_ETAG;
    }
    if (def->version != 2) return SND_EVERSION;
    const auto *base = reinterpret_cast<const uint8_t *>(def);
    const int8_t *vol[SNDCROWD_LAYERS], *bend[SNDCROWD_LAYERS];
    for (int i = 0; i < 2 * SNDCROWD_LAYERS; i++) {
        const int32_t *field =
            i < SNDCROWD_LAYERS ? &def->volcurves[i] : &def->bendcurves[i - SNDCROWD_LAYERS];
        // A curve offset counts from its own field, not from the block: a field at byte 40 holding
        // 100 points to byte 140. The whole curve must then fit inside the block.
        const int64_t at =
            (reinterpret_cast<const uint8_t *>(field) - base) + static_cast<int64_t>(*field);
        if (at < 0 || at > bytes - SNDCROWD_CURVE) {
            std::fprintf(stderr, "[sound] crowd definition refused: %s curve %d lies outside it\n",
                         i < SNDCROWD_LAYERS ? "volume" : "bend", i % SNDCROWD_LAYERS);
            return SND_ETAG;
        }
        (i < SNDCROWD_LAYERS ? vol[i] : bend[i - SNDCROWD_LAYERS]) =
            reinterpret_cast<const int8_t *>(base + at);
    }
    // More than 100 would make weightb negative.
    if (def->mix > 100) {
        std::fprintf(stderr, "[sound] crowd definition refused: mix percentage %d\n", def->mix);
        return SND_ETAG;
    }
    SOUNDLOCK hold;
    A.slot = slot;
    A.def = def;
    std::memcpy(A.volcurve, vol, sizeof vol);
    std::memcpy(A.bendcurve, bend, sizeof bend);
    A.weighta = static_cast<int16_t>(def->mix * 512 / 100);
    A.weightb = static_cast<int16_t>(512 - A.weighta);
    // The offsets stay as they are (they are resolved here on every set); the flag says
    // that the block has been set.
    def->fixedup = 1;
    A.state = SNDCROWD_SET;
    iSNDsethook(SNDHOOK_CROWD, iSNDcrowdtick);
    iSNDsetshutdown(SNDSHUT_CROWD, [] { SNDcrowdstop(); });
    return SND_OK;
}

} // namespace

int32_t SNDcrowdset(int32_t slot, SNDCROWD *definition) {
    if (!iSNDstartup()) return SND_ESTOPPED;
    return setup(slot, definition, definition ? memheldsize(definition) : 0);
}

int32_t SNDcrowdsetsized(int32_t slot, SNDCROWD *definition, int32_t bytes) {
    return setup(slot, definition, bytes);
}

int32_t SNDcrowdstart(int32_t volume) {
    if (!iSNDstartup()) return SND_ESTOPPED;
    {
        SOUNDLOCK hold;
        if (A.state != SNDCROWD_SET) return SND_ENONE;
        // Starts in the decay phase at level 0, so if the first cue below brings no swell, the
        // next tick goes on to rising.
        A.phase = 1;
        A.intensity = A.target = A.step = 0;
        A.fadestep.store(0);
        A.mix = 0;
        A.sends = 0;
        SNDcrowdvol(volume);
        startlayers();
        A.state = SNDCROWD_PLAYING;
    }
    // Comes after the lock is released because SNDcrowdcue takes it itself, and after the state is
    // playing because it refuses any other.
    SNDcrowdcue(A.def->firstcue);
    return SND_OK;
}

int32_t SNDcrowdcue(int32_t cue) {
    if (!iSNDstartup()) return SND_ESTOPPED;
    SOUNDLOCK hold;
    if (A.state != SNDCROWD_PLAYING) return SND_ENONE;
    if (cue < 0 || cue >= SNDCROWD_CUES || !A.def->cues[cue].present) return SND_EHANDLE;
    const SNDCROWDCUE &c = A.def->cues[cue];
    // A cue whose ceiling is not above the present intensity brings no swell, yet its patch still
    // plays. Otherwise the target is capped: intensity 30 plus amount 50 under a ceiling of 70
    // gives 70.
    if (static_cast<int32_t>(c.ceiling) * ONE > A.intensity) {
        A.target = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(A.intensity) +
                                                              static_cast<int64_t>(c.amount) * ONE,
                                                          static_cast<int64_t>(c.ceiling) * ONE));
        A.step = c.step;
        A.cue = static_cast<uint8_t>(cue);
        A.phase = 0;
    }
    if (c.patch >= 0) {
        SNDPLAY p;
        SNDplaysetdef(&p);
        p.bank = static_cast<int8_t>(A.slot);
        p.patch = c.patch;
        p.volume = static_cast<int8_t>(std::clamp(A.master.load() >> 16, 0, 127));
        SNDplay(&p);
    }
    return SND_OK;
}

// Sets only the target; the tick moves the mix toward it, so a change from 0 to 10 goes 4, 8, 10.
int32_t SNDcrowdmix(int32_t level) {
    if (!iSNDstartup()) return SND_ESTOPPED;
    if (level < 0 || level > SNDCROWD_MAXLEVEL) return SND_EHANDLE;
    A.mixtarget.store(static_cast<int16_t>(level));
    return SND_OK;
}

// Changes the master at once and cancels a running fade. It writes only atomics, so it takes no
// lock and SNDcrowdstart can call it while holding one.
int32_t SNDcrowdvol(int32_t volume) {
    if (volume < 0 || volume > 127) return SND_EHANDLE;
    A.master.store(volume << 16);
    A.remembered.store(static_cast<uint8_t>(volume));
    A.fadestep.store(0);
    return SND_OK;
}

int32_t SNDcrowdfadeout(int32_t ticks) {
    if (!iSNDstartup()) return SND_ESTOPPED;
    SOUNDLOCK hold;
    if (A.state != SNDCROWD_PLAYING) return SND_ENONE;
    ticks = std::max(ticks, 1);
    const int32_t master = A.master.load();
    // Taken before the fade so that a later fade-in knows where to return. A volume of 100 over 50
    // ticks then falls by 131072, or 2.0, a tick.
    A.remembered.store(static_cast<uint8_t>(master >> 16));
    A.fadetarget = 0;
    // A fade from silence still ends (and stops the layers) on the next tick.
    A.fadestep.store(std::min(-master / ticks, -1));
    A.state = SNDCROWD_FADING;
    return SND_OK;
}

int32_t SNDcrowdfadein(int32_t ticks) {
    if (!iSNDstartup()) return SND_ESTOPPED;
    SOUNDLOCK hold;
    if (A.state != SNDCROWD_FADED && A.state != SNDCROWD_FADING) return SND_ENONE;
    ticks = std::max(ticks, 1);
    // The step comes from the full volume, so a fade-in that interrupts a fade-out starts at the
    // present volume and arrives early.
    A.fadetarget = A.remembered.load() << 16;
    A.fadestep.store(A.fadetarget / ticks);
    // Only a finished fade has stopped its layers; during fading they still run, and starting them
    // again would lose their handles.
    if (A.state == SNDCROWD_FADED) startlayers();
    A.state = SNDCROWD_PLAYING;
    return SND_OK;
}

int32_t SNDcrowdstop() {
    if (!iSNDstartup()) return SND_ESTOPPED;
    {
        SOUNDLOCK hold;
        if (A.state == SNDCROWD_PLAYING || A.state == SNDCROWD_FADED ||
            A.state == SNDCROWD_FADING) {
            stoplayers();
            A.state = SNDCROWD_SET;
        }
        // The hook goes before the definition is cleared, since wander reads through it.
        iSNDsethook(SNDHOOK_CROWD, nullptr);
    }
    iSNDsetshutdown(SNDSHUT_CROWD, nullptr);
    A.state = SNDCROWD_NONE;
    A.def = nullptr;
    return SND_OK;
}

void iSNDcrowdtick() {
    if (A.state != SNDCROWD_PLAYING && A.state != SNDCROWD_FADING) return;
    // 1. Fade.
    if (const int32_t step = A.fadestep.load(); step != 0) {
        int32_t master = A.master.load() + step;
        if (step > 0 && master >= A.fadetarget) {
            master = A.fadetarget;
            A.fadestep.store(0);
        } else if (step < 0 && master <= A.fadetarget) {
            // The end of a fade-out stops the layers and returns, so nothing below is sent to a
            // stopped handle.
            A.master.store(A.fadetarget);
            A.fadestep.store(0);
            stoplayers();
            A.state = SNDCROWD_FADED;
            return;
        }
        A.master.store(master);
    }
    // 2. The mix level glides toward its target, 4 a tick.
    const int16_t want = A.mixtarget.load();
    if (A.mix > want)
        A.mix = static_cast<int16_t>(std::max(A.mix - 4, static_cast<int>(want)));
    else if (A.mix < want)
        A.mix = static_cast<int16_t>(std::min(A.mix + 4, static_cast<int>(want)));
    // 3. The intensity wanders.
    wander();
    // 4. The crowd level.
    A.level = static_cast<int16_t>(
        clamplevel(((A.intensity >> 16) * A.weightb + A.mix * A.weighta) >> 9));
    // 5. Layer volumes and bends, sent only when they change.
    const int32_t master = A.master.load();
    for (int i = 0; i < A.layercount; i++) {
        if (A.layers[i] < 0) continue;
        const auto bend = static_cast<uint8_t>(std::clamp<int>(A.bendcurve[i][A.level], 0, 127));
        // The shift of 23 removes the 16 fraction bits of master and divides by 128: curve 127 at
        // volume 127 gives 126.
        const auto vol = static_cast<uint8_t>(std::clamp<int64_t>(
            (static_cast<int64_t>(A.volcurve[i][A.level]) * master) >> 23, 0, 127));
        if (bend != A.sentbend[i]) {
            SNDpitchbend(A.layers[i], bend);
            A.sentbend[i] = bend;
            A.sends++;
        }
        if (vol != A.sentvol[i]) {
            SNDvol(A.layers[i], vol);
            A.sentvol[i] = vol;
            A.sends++;
        }
    }
}

SNDCROWDINFO iSNDcrowdinfo() {
    SNDCROWDINFO info{};
    // Without a running server the state is copied with no lock taken, so the call can report in
    // that case too.
    const bool locked = iSNDstartup();
    if (locked) iSNDlock();
    info.state = A.state;
    info.master = A.master.load();
    info.intensity = A.intensity;
    info.target = A.target;
    info.phase = A.phase;
    info.mix = A.mix;
    info.level = A.level;
    info.weighta = A.weighta;
    info.weightb = A.weightb;
    info.layercount = A.layercount;
    for (int i = 0; i < SNDCROWD_LAYERS; i++) {
        info.layers[i] = A.layers[i];
        info.sentvolume[i] = A.sentvol[i];
        info.sentbend[i] = A.sentbend[i];
    }
    info.sends = A.sends;
    if (locked) iSNDunlock();
    return info;
}
