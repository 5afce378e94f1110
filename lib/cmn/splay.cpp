// The sound system's public face: start and stop, the 16 voices, play requests, handles,
// volume, ramps, bends, groups and the per-tick voice service.
#include "fatal.h"
#include "snd.h"

#include <algorithm>
#include <atomic>
#include <cstring>

// The index is the voice number used with the mixer. State 0 is free, 1 is in use, and 2 is a
// group lead that has ended but waits for its members. A handle of -1 marks a voice reserved by
// the one in head.
SNDVOICE SND_voices[SND_VOICES];
int32_t SND_globalfx = 0;

namespace {

// Public calls test this before locking, because the lock exists just between SNDinit and
// SNDrestore.
std::atomic<uint8_t> started{0};
uint8_t scanvoices = SND_VOICES;
uint8_t mastervol = 127;
// The part of a handle above its low five bits, which hold the voice number. It tells a voice's
// current sound from earlier ones in the same slot.
int32_t serial = 0;
uint8_t lastgroup = 0;
uint32_t randstate = 0x5EED;
// Kept apart from the running state so that SNDinit can restart the same random sequence.
uint32_t seedvalue = 0x5EED;
SNDHOOK tickhooks[4];
SNDHOOK shutdownhooks[6];

constexpr const char *FILE_PLAY = "cmn\\splay";
constexpr const char *FILE_BEND = "cmn\\sbend";
constexpr const char *FILE_VOL = "cmn\\svol";
constexpr const char *FILE_MASTER = "cmn\\smasterv";
constexpr const char *FILE_INIT = "cmn\\sinit";

// The 64-bit argument lets callers pass sums and products that would not fit in 32 bits before
// limiting.
int32_t clamp(int64_t v, int32_t lo, int32_t hi) {
    return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
}

void freevoice(int32_t i) {
    SNDVOICE &v = SND_voices[i];
    v.state = 0;
    // A head frees the voices it reserved: they hold no mixer voice of their own.
    for (int k = 0; k < v.othercount; k++) {
        // The handle and head tests spare a voice that has since been given to another sound.
        SNDVOICE &o = SND_voices[v.others[k]];
        if (o.handle < 0 && o.head == i && o.state != 0) o.state = 0;
    }
    v.othercount = 0;
}

// Stops one voice in the mixer; a voice without a running mixer voice ends here.
void stopvoice(int32_t i) {
    if (iSNDstop(i) != 0 && SND_voices[i].state != 0) iSNDvoiceend(i);
}

// The voices a handle acts on: every playing member of its group, or the voice itself.
template <typename F> void members(int32_t idx, F f) {
    const uint8_t group = SND_voices[idx].group;
    if (group == 0) {
        f(idx);
        return;
    }
    for (int32_t i = 0; i < SND_VOICES; i++) {
        const SNDVOICE &v = SND_voices[i];
        if (v.group == group && v.state == 1 && v.handle >= 0) f(i);
    }
}

// Takes no lock itself, so the public calls hold it around this. The handle stands for its whole
// group, so one call can end several sounds.
int32_t stophandle(SNDHANDLE handle) {
    const int32_t idx = iSNDvoiceindex(handle);
    if (idx < 0) return SND_EHANDLE;
    members(idx, [](int32_t i) { stopvoice(i); });
    return SND_OK;
}

// Chooses one format bit and one rate bit from the request and the driver's caps.
int32_t initformat(int32_t request, int32_t driver) {
    const int32_t caps = iSNDplatformcaps(driver);
    const int32_t flags = request == -1 ? caps : (request & caps);
    static constexpr int32_t formats[] = {8, 2, 4, 1};
    static constexpr int32_t rates[] = {0x800, 0x1000, 0x400, 0x2000, 0x200, 0x100};
    int32_t format = 0, rate = 0;
    for (int32_t f : formats)
        if (flags & f) {
            format = f;
            break;
        }
    if (!format)
        fatalerror(FILE_INIT, __LINE__,
                   "SNDinit - NO FORMAT FLAG WAS SET, OR FORMAT IS NOT SUPPORTED BY HARDWARE.");
    for (int32_t r : rates)
        if (flags & r) {
            rate = r;
            break;
        }
    if (!rate)
        fatalerror(FILE_INIT, __LINE__,
                   "SNDinit - NO RATE FLAG WAS SET, OR RATE IS NOT SUPPORTED BY HARDWARE.");
    int32_t chosen = format | rate;
    // The option bit must be asked for explicitly; a request of -1 leaves it off even when the
    // driver has it.
    if (request != -1 && (request & SNDFMT_OPTION) && (caps & SNDFMT_OPTION))
        chosen |= SNDFMT_OPTION;
    return chosen;
}

} // namespace

int32_t iSNDstartup() { return started.load(); }

// Setting both values makes the seed take effect now and again at the next SNDinit.
void iSNDsetseed(uint32_t seed) {
    seedvalue = seed;
    randstate = seed;
}

// A linear congruential generator that relies on unsigned wrapping. It returns bits 16 to 30, so
// results are 0..32767; a seed of 0 gives 38 first.
int32_t iSNDrandom() {
    randstate = randstate * 214013u + 2531011u;
    return static_cast<int32_t>((randstate >> 16) & 0x7FFF);
}

// Returns an offset from -amount up to just below amount: for 100 the range is -100..99, and 0
// gives 0. The limit of 65536 keeps the product within 32 bits, as 16384 * 65536 is 2^30.
int32_t iSNDrandspread(int32_t amount) {
    amount = clamp(amount, 0, 65536);
    return ((iSNDrandom() & 0x7FFF) - 16384) * amount >> 14;
}

// A null hook empties its slot. SNDinit does not reset the hooks, so they stay set across a stop
// and restart.
void iSNDsethook(int which, SNDHOOK hook) {
    if (which >= 0 && which < 4) tickhooks[which] = hook;
}
void iSNDsetshutdown(int which, SNDHOOK hook) {
    if (which >= 0 && which < 6) shutdownhooks[which] = hook;
}

// A second call while running returns SND_OK and ignores its arguments. The started flag is set
// last, so until the driver is running the public calls still return SND_ESTOPPED.
int32_t SNDinit(int32_t format, int32_t driver) {
    if (started.load()) return SND_OK;
    iSNDlockmake();
    for (auto &v : SND_voices) {
        v = SNDVOICE{};
        v.handle = -1;
    }
    iSNDbankclear();
    mastervol = 127;
    serial = 0;
    lastgroup = 0;
    randstate = seedvalue;
    const int32_t chosen = initformat(format, driver);
    const int32_t r = iSNDplatformstart(chosen, driver);
    if (r < 0) {
        // A failed start is undone in reverse order, leaving the state as if SNDinit had not been
        // called, so it can be tried again.
        iSNDplatformstop();
        iSNDlockfree();
        return r;
    }
    started.store(1);
    return SND_OK;
}

int32_t SNDrestore() {
    if (!started.load()) return SND_ESTOPPED;
    // This must come while started is still 1, since SNDstopall returns at once otherwise. It
    // takes and releases the lock itself, so the shutdown hooks run without it.
    SNDstopall();
    for (SNDHOOK h : shutdownhooks)
        if (h) h();
    const int32_t r = iSNDplatformstop();
    // The flag is cleared before the lock is freed, so a call that begins afterwards returns early
    // instead of taking a lock that is gone.
    started.store(0);
    iSNDlockfree();
    return r;
}

// Patch and bank are left at -1 for the caller to fill in. A bend of 64 is the neutral position:
// without a bend curve it adds nothing in iSNDcalcpitch.
int32_t SNDplaysetdef(SNDPLAY *play) {
    if (!play) fatalerror(FILE_PLAY, __LINE__, "SNDplaysetdef - POINTER PASSED WAS NULL.");
    play->patch = -1;
    play->bank = -1;
    play->key = 60;
    play->velocity = 127;
    play->pan = 64;
    play->volume = 127;
    play->bend = 64;
    play->fxlevel = 127;
    play->placement = 0;
    play->angle = 0;
    play->reserved = 0;
    return SND_OK;
}

// Returns the new handle or a negative error. The lock covers both the lookup and the start, so
// the patch pointer is used while the lock that guarded finding it is still held.
SNDHANDLE SNDplay(const SNDPLAY *play) {
    if (!play) fatalerror(FILE_PLAY, __LINE__, "SNDplaysetdef - POINTER PASSED WAS NULL.");
    if (!started.load()) return SND_ESTOPPED;
    iSNDlock();
    const uint8_t *patch = nullptr;
    int32_t bytes = 0;
    int32_t r = iSNDbankpatch(play->bank, play->patch, &patch, &bytes);
    if (r == SND_OK) r = iSNDplaypatch(patch, bytes, play);
    iSNDunlock();
    return r;
}

int32_t SNDstop(SNDHANDLE handle) {
    if (!started.load()) return SND_ESTOPPED;
    iSNDlock();
    const int32_t r = stophandle(handle);
    iSNDunlock();
    return r;
}

int32_t SNDstopall() {
    if (!started.load()) return SND_ESTOPPED;
    iSNDlock();
    // Stopping one handle may end later members of its group too. Their old handles remain in the
    // slots, but iSNDvoiceindex refuses them because the state is 0.
    for (int32_t i = 0; i < SND_VOICES; i++)
        if (SND_voices[i].handle >= 0) stophandle(SND_voices[i].handle);
    iSNDunlock();
    return SND_OK;
}

int32_t SNDvol(SNDHANDLE handle, int32_t volume) {
    if (volume < 0 || volume > 127)
        fatalerror(FILE_VOL, __LINE__, "SNDvol - VOL OF %i IS OUT OR RANGE. VALID RANGE IS 0..127.",
                   volume);
    if (!started.load()) return SND_ESTOPPED;
    iSNDlock();
    const int32_t idx = iSNDvoiceindex(handle);
    if (idx >= 0)
        members(idx, [volume](int32_t i) {
            SNDVOICE &v = SND_voices[i];
            // Volumes are 16.16 values. The mixer is left alone when nothing would change, but a
            // running ramp must still be cancelled even if it is passing through the requested
            // level.
            if (v.volume == (volume << 16) && v.rampstep == 0) return;
            v.volume = volume << 16;
            v.rampstep = 0;
            iSNDcalcvol(&v);
            iSNDvol(i, v.effvol);
        });
    iSNDunlock();
    return idx < 0 ? SND_EHANDLE : SND_OK;
}

int32_t SNDgetvol(SNDHANDLE handle) {
    if (!started.load()) return SND_ESTOPPED;
    iSNDlock();
    const int32_t idx = iSNDvoiceindex(handle);
    // This is the level after velocity, envelope, master volume and curve, so it can differ from
    // the value given to SNDvol.
    const int32_t r = idx < 0 ? SND_EHANDLE : SND_voices[idx].effvol;
    iSNDunlock();
    return r;
}

// A target of -1 means fade out and stop: once the ramp takes the volume below 0,
// iSNDservicevoices stops the sound. From 100 to 0 in 50 ticks the step is -131072, or 2 levels
// per tick.
int32_t SNDautovol(SNDHANDLE handle, int32_t ticks, int32_t volume) {
    if (!started.load()) return SND_ESTOPPED;
    if (volume < -1 || volume > 127) return SND_EHANDLE;
    ticks = std::max(ticks, 1);
    iSNDlock();
    const int32_t idx = iSNDvoiceindex(handle);
    if (idx >= 0)
        members(idx, [ticks, volume](int32_t i) {
            SNDVOICE &v = SND_voices[i];
            v.ramptarget = volume * 65536;
            int32_t step =
                static_cast<int32_t>((static_cast<int64_t>(v.ramptarget) - v.volume) / ticks);
            // A rampstep of 0 means no ramp, so a distance smaller than the tick count gets the
            // smallest step in its direction. Otherwise such a slow fade would not move at all.
            if (step == 0 && v.ramptarget != v.volume) step = v.ramptarget > v.volume ? 1 : -1;
            v.rampstep = step;
        });
    iSNDunlock();
    return idx < 0 ? SND_EHANDLE : SND_OK;
}

int32_t SNDpitchbend(SNDHANDLE handle, int32_t bend) {
    if (bend < 0 || bend > 127)
        fatalerror(FILE_BEND, __LINE__,
                   "SNDpitchbend - BEND OF %i OUT OR RANGE. VALID RANGE IS 0..127.", bend);
    if (!started.load()) return SND_ESTOPPED;
    iSNDlock();
    const int32_t idx = iSNDvoiceindex(handle);
    if (idx >= 0)
        members(idx, [bend](int32_t i) {
            SNDVOICE &v = SND_voices[i];
            // A voice with no bend range keeps its old bend value, as the pitch would not change
            // anyway.
            if (v.bend == bend || v.bendrange == 0) return;
            v.bend = static_cast<uint8_t>(bend);
            iSNDcalcpitch(&v);
            iSNDpitchbend(i, v.pitch);
        });
    iSNDunlock();
    return idx < 0 ? SND_EHANDLE : SND_OK;
}

int32_t SNDmastervol(int32_t volume) {
    if (volume < 0 || volume > 127)
        fatalerror(FILE_MASTER, __LINE__, "SNDmastervol - VOLUME OF %i OUT OR RANGE.", volume);
    if (!started.load()) return SND_ESTOPPED;
    iSNDlock();
    mastervol = static_cast<uint8_t>(volume);
    for (int32_t i = 0; i < SND_VOICES; i++) {
        SNDVOICE &v = SND_voices[i];
        // Reserved voices and leads in state 2 are passed over; the rest are recomputed because
        // their stored levels include the old master volume.
        if (v.state != 1 || v.handle < 0) continue;
        iSNDcalcvol(&v);
        iSNDvol(i, v.effvol);
    }
    iSNDunlock();
    return SND_OK;
}

// Returns 1 for any handle that no longer names a voice. A lead waiting in state 2 still counts as
// unfinished.
int32_t SNDfinished(SNDHANDLE handle) {
    if (!started.load()) return SND_ESTOPPED;
    iSNDlock();
    const int32_t r = iSNDvoiceindex(handle) < 0 ? 1 : 0;
    iSNDunlock();
    return r;
}

// Handle 69 is 64 + 5, so it names voice 5, and it is valid while that slot still holds 69. Five
// bits can name 0..31, so the index is checked before the array is read.
int32_t iSNDvoiceindex(SNDHANDLE handle) {
    if (handle < 0) return SND_EHANDLE;
    const int32_t idx = handle & 31;
    if (idx >= SND_VOICES) return SND_EHANDLE;
    const SNDVOICE &v = SND_voices[idx];
    if (v.state == 0 || v.handle != handle) return SND_EHANDLE;
    return idx;
}

// Free voices are taken first, then busy ones are chosen for stealing. Nothing is stopped until
// enough voices are found, so a request that falls short leaves the playing sounds alone. Bit i of
// the mask allows voice i.
int32_t iSNDallocvoices(uint32_t mask, int32_t count, int32_t priority, SNDHANDLE *handle) {
    serial += 32;
    if (serial < 0) serial = 0;
    bool taken[SND_VOICES] = {};
    int32_t order[SND_VOICES];
    int32_t got = 0;
    count = clamp(count, 1, SND_VOICES);
    for (int32_t i = 0; i < scanvoices && got < count; i++)
        if ((mask >> i & 1) && SND_voices[i].state == 0) {
            taken[i] = true;
            order[got++] = i;
        }
    while (got < count) {
        int32_t best = -1, bestprio = 102;
        for (int32_t i = 0; i < scanvoices; i++) {
            if (!(mask >> i & 1) || taken[i]) continue;
            const SNDVOICE &v = SND_voices[i];
            // The lowest priority goes first, and among equals the earliest start. With priorities
            // 40, 60, 40 and starts 900, 10, 500, the third voice is chosen. The starting bound of
            // 102 keeps voices of that priority or higher from being picked.
            if (v.priority < bestprio ||
                (best >= 0 && v.priority == bestprio && v.start < SND_voices[best].start)) {
                best = i;
                bestprio = v.priority;
            }
        }
        // An equal priority may be stolen; a higher one ends the search.
        if (best < 0 || bestprio > priority) break;
        taken[best] = true;
        order[got++] = best;
    }
    if (got < count) return SND_EFULL;
    const SNDHANDLE h = serial | order[0];
    for (int32_t k = 0; k < count; k++) {
        const int32_t i = order[k];
        SNDVOICE &v = SND_voices[i];
        if (v.state != 0) {
            // A reserved voice has no handle to stop, so its head's is used. That stop may also
            // free other chosen voices, which is why the state is tested for each one in turn.
            const SNDHANDLE owner = v.handle >= 0 ? v.handle : SND_voices[v.head].handle;
            stophandle(owner);
            if (v.state != 0) {
                // The stop did not free the voice at once, so the voices already claimed in this
                // loop are given back.
                for (int32_t j = 0; j < k; j++) SND_voices[order[j]].state = 0;
                return SND_EFULL;
            }
        }
        v = SNDVOICE{};
        v.state = 1;
        v.start = static_cast<int32_t>(iSNDtickcount());
        v.priority = static_cast<uint8_t>(priority);
        v.handle = -1;
        // Setting the new head now protects this voice from later stops in the loop: freevoice
        // releases a reserved voice just for the head it names.
        v.head = static_cast<uint8_t>(order[0]);
    }
    SNDVOICE &head = SND_voices[order[0]];
    head.handle = h;
    for (int32_t k = 1; k < count; k++)
        head.others[head.othercount++] = static_cast<uint8_t>(order[k]);
    *handle = h;
    return order[0];
}

// A lead that ends early is kept in state 2 until the rest are done. With lead 0 and members 1 and
// 2 ending in order, voice 0 goes to state 2, voice 1 is freed with three live, and voice 2 finds
// two live and frees both itself and the lead.
void iSNDvoiceend(int32_t voice) {
    if (voice < 0 || voice >= SND_VOICES) return;
    SNDVOICE &v = SND_voices[voice];
    if (v.state == 0) return;
    if (v.group == 0) {
        freevoice(voice);
        return;
    }
    int32_t live = 0, lead = -1;
    for (int32_t i = 0; i < SND_VOICES; i++) {
        const SNDVOICE &o = SND_voices[i];
        if (o.group != v.group || o.state == 0) continue;
        // Heads alone are counted, including a lead in state 2; reserved voices would inflate the
        // number.
        if (o.handle >= 0) live++;
        if (o.lead) lead = i;
    }
    if (live <= 1) {
        freevoice(voice);
    } else if (lead >= 0 && lead != voice && SND_voices[lead].state == 2 && live == 2) {
        freevoice(voice);
        freevoice(lead);
    } else if (lead == voice && v.state == 1) {
        v.state = 2;
    } else {
        freevoice(voice);
    }
}

void iSNDcalcvol(SNDVOICE *v) {
    // The divisor is 127 cubed, which brings four factors of 0..127 back to 0..127: a volume of 64
    // with the others full gives 64. The volume is limited first because a fade to -1 can take it
    // below 0.
    int64_t vol = static_cast<int64_t>(clamp(v->volume >> 16, 0, 127)) * v->velvol *
                  clamp(v->envlevel >> 16, 0, 127) * mastervol / 2048383;
    if (v->volmod) vol = v->volmod[v->volmodpos] * vol / 127;
    // This limit also keeps the curve's index in 0..127, so a curve needs 128 entries.
    vol = clamp(vol, 0, 127);
    if (v->volcurve) vol = clamp(v->volcurve[vol], 0, 127);
    v->effvol = static_cast<uint8_t>(vol);
}

// Bend and modulation are centred on 64. With a bend range of 200, a bend of 0 lowers the pitch by
// 200 and 127 raises it by 63 * 200 >> 6 = 196. The final limits fit the 16-bit field.
void iSNDcalcpitch(SNDVOICE *v) {
    int32_t p = v->basepitch;
    if (v->bendrange != 0) {
        const int32_t b = v->bendcurve ? v->bendcurve[v->bend & 127] : v->bend;
        p += ((b - 64) * v->bendrange) >> 6;
    }
    if (v->pitchmod) p += ((v->pitchmod[v->pitchmodpos] - 64) * v->pitchmoddepth) >> 6;
    v->pitch = static_cast<int16_t>(clamp(p, -8191, 8191));
}

// Numbers run 1..255, as 0 means no group. The search starts after the last one given, so
// consecutive calls differ even before a voice carries the number. It ends because there are fewer
// voices than numbers.
int32_t iSNDnewgroup() {
    int32_t id = lastgroup;
    for (;;) {
        id = id >= 255 ? 1 : id + 1;
        bool used = false;
        for (const auto &v : SND_voices)
            if (v.state != 0 && v.group == id) used = true;
        if (!used) break;
    }
    lastgroup = static_cast<uint8_t>(id);
    return id;
}

// Reads one envelope segment (little-endian in the bank).
static int32_t segword(const int32_t *env, int32_t index) {
    int32_t w;
    // Copying bytes lets the envelope lie at an address that is not a multiple of four.
    std::memcpy(&w, env + index, 4);
    return w;
}

// Loads segment v->envindex: ticks left and the step toward its level.
void iSNDenvsegment(SNDVOICE *v) {
    const int32_t d = segword(v->envelope, 2 * v->envindex);
    const int32_t level = clamp(segword(v->envelope, 2 * v->envindex + 1), 0, 127);
    v->envleft = d < 0 ? 2147483647 : d;
    if (v->envleft <= 0) v->envleft = 1; // refused when added; never divide by 0
    v->envstep =
        static_cast<int32_t>(((static_cast<int64_t>(level) << 16) - v->envlevel) / v->envleft);
}

// Advances each playing head by one tick: modulation, ramp, then envelope. The volume is computed
// once at the end from all of them.
void iSNDservicevoices() {
    for (int32_t i = 0; i < SND_VOICES; i++) {
        SNDVOICE &v = SND_voices[i];
        if (v.state != 1 || v.handle < 0) continue;
        bool changed = false;
        if (v.pitchmod && v.pitchmodperiod) {
            if (++v.pitchmodpos >= v.pitchmodperiod) v.pitchmodpos = 0;
            iSNDcalcpitch(&v);
            iSNDpitchbend(i, v.pitch);
        }
        if (v.volmod && v.volmodperiod) {
            if (++v.volmodpos >= v.volmodperiod) v.volmodpos = 0;
            changed = true;
        }
        if (v.rampstep != 0) {
            v.volume += v.rampstep;
            // Rounded steps may pass the target, so the volume is set to it exactly and the ramp
            // ends.
            if ((v.rampstep > 0 && v.volume >= v.ramptarget) ||
                (v.rampstep < 0 && v.volume <= v.ramptarget)) {
                v.volume = v.ramptarget;
                v.rampstep = 0;
            }
            changed = true;
            if (v.volume < 0) {
                stophandle(v.handle);
                continue;
            }
        }
        // A segment's steps stop when its ticks are used up, so the level rests on the
        // segment's target instead of passing it by one step.
        if (v.envstep != 0 && v.envleft > 0) {
            v.envlevel = clamp(static_cast<int64_t>(v.envlevel) + v.envstep, 0, 127 << 16);
            changed = true;
        }
        if (v.envleft == 0) {
            // The segment is over: its level is reached exactly, whatever the steps' rounding.
            v.envlevel = clamp(segword(v.envelope, 2 * v.envindex + 1), 0, 127) << 16;
            changed = true;
            if (++v.envindex >= v.envcount) {
                stophandle(v.handle);
                continue;
            }
            // The decrement below already counts this tick for the new segment. One of 3 ticks
            // therefore steps on the next two and lands on its level on the third.
            iSNDenvsegment(&v);
        }
        v.envleft--;
        if (changed) {
            iSNDcalcvol(&v);
            if (v.handle >= 0) iSNDvol(i, v.effvol);
        }
    }
}

void iSNDruntickhooks(int which) {
    if (which >= 0 && which < 4 && tickhooks[which]) tickhooks[which]();
}
