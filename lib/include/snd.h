// The sound system: 16 voices played from bank patches, the 100 Hz voice service run by
// the sound server on the timer-hook thread, and the platform layer that binds the sound
// driver library (vodaro) and turns voice requests into mixer calls.
//
// All voice, bank and server state is guarded by the sound lock (iSNDlock/iSNDunlock). A
// server call that arrives while the lock is held is deferred and run by the outermost
// unlock. The driver library mixes only from its serve entries, which the voice service
// calls inside the lock.
#pragma once

#include <cstddef>
#include <cstdint>

using SNDHANDLE = int32_t;

// A play request (file independent). SNDplaysetdef fills the defaults; -1 in a byte field
// means that field's default.
struct SNDPLAY {
    int32_t patch;    // patch number in the bank
    int8_t bank;      // bank slot 0..9
    int8_t key;       // 0..127 (-1: 60)
    int8_t velocity;  // 0..127 (-1: 127)
    int8_t pan;       // 0..127 (-1: 64)
    int8_t volume;    // 0..127 (-1: 127)
    int8_t bend;      // 0..127, 64 none (-1: the patch's default)
    int8_t fxlevel;   // 0..127 (-1: 127), tagged patches only
    int8_t placement; // nonzero: place by angle instead of pan (tagged patches only)
    uint16_t angle;   // 65536 a turn, 0 ahead
    int16_t reserved;
};
static_assert(sizeof(SNDPLAY) == 16);
static_assert(offsetof(SNDPLAY, angle) == 12);

// Result codes.
constexpr int32_t SND_OK = 0;
constexpr int32_t SND_ENONE = -1;     // nothing suitable, driver start failed
constexpr int32_t SND_ETAG = -7;      // wrong tag, or a bank refused by its checks
constexpr int32_t SND_EHANDLE = -8;   // bad handle or argument
constexpr int32_t SND_EFULL = -9;     // no voice, no free slot
constexpr int32_t SND_ESTOPPED = -10; // not started
constexpr int32_t SND_EVERSION = -11;

constexpr int32_t SND_DRIVER_ANY = -1;
constexpr int32_t SND_DRIVER_DIRECTSOUND = 128; // the device (SDL queued audio)
constexpr int32_t SND_DRIVER_WAVEOUT = 129;     // the null back end (optionally a WAV file)
constexpr int32_t SND_AUTO_STOP = -1;

constexpr int32_t SNDFMT_ANSWERED = 0x10000; // caps came from a driver
constexpr int32_t SNDFMT_OPTION = 0x20000;   // the optional driver capability

constexpr int SND_VOICES = 16;
constexpr int SND_BANKS = 10;
constexpr uint32_t SND_WINMSG = 0x8200; // the window message that starts and stops the driver

// ---- Public API (cmn) ---------------------------------------------------------------

int32_t SNDinit(int32_t format, int32_t driver);
int32_t SNDrestore();
int32_t SNDreinit(int32_t format, int32_t driver);
int32_t SNDplaysetdef(SNDPLAY *play);
SNDHANDLE SNDplay(const SNDPLAY *play);
int32_t SNDstop(SNDHANDLE handle);
int32_t SNDstopall();
int32_t SNDvol(SNDHANDLE handle, int32_t volume);
int32_t SNDgetvol(SNDHANDLE handle);
int32_t SNDautovol(SNDHANDLE handle, int32_t ticks, int32_t volume);
int32_t SNDpitchbend(SNDHANDLE handle, int32_t bend);
int32_t SNDmastervol(int32_t volume);
int32_t SNDfinished(SNDHANDLE handle);

// Banks. A block is checked whole when it is added: a bank that fails any check is
// refused with -7 and a log line naming the patch and the field. The block keeps its
// offsets; adding marks each patch resolved, and writes into each sample description's
// tag 138 slot the sample's offset in the sample block.
int32_t SNDbankadd(int32_t *slot, void *bank);
int32_t SNDbankadd2files(int32_t *slot, void *bank, const void *samples);
// As SNDbankadd2files with the sizes given (blocks not taken from the library's heaps).
int32_t SNDbankaddsized(int32_t *slot, void *bank, int32_t bankbytes, const void *samples,
                        int32_t samplebytes);
int32_t SNDbankremove(int32_t slot);
int32_t SNDbankheadersize(int32_t slot);
int32_t SNDbankheadercopy(void *memory, int32_t slot);
int32_t SNDpatheadersize(int32_t slot, int32_t patch);
int32_t SNDpatheadercopy(void *memory, int32_t slot, int32_t patch);
// Banks built in memory: an empty version 2 bank for n patches (1..65535) takes
// SNDbankmemsize(n) bytes; SNDbankcreate registers one in the first empty slot (answers
// the slot); SNDbankpatchadd checks a patch of the given size against its sample block
// and puts it into the first empty entry.
int32_t SNDbankmemsize(int32_t patches);
int32_t SNDbankcreate(void *memory, int32_t patches);
int32_t SNDbankpatchadd(int32_t slot, void *patch, int32_t patchbytes, const void *samples,
                        int32_t samplebytes, int32_t *entry);

// ---- Internals the server, the streamer and tests share --------------------------------

struct SNDVOICE {
    SNDHANDLE handle;
    uint8_t others[SND_VOICES]; // head voice: the other voices of the sound
    uint8_t othercount;
    uint16_t patch;
    int8_t bank;
    uint8_t streamrate;
    uint8_t state; // 0 free, 1 playing, 2 ended but held
    uint8_t playtype;
    uint8_t priority;
    uint8_t pan;
    int16_t basepitch, pitch;
    int32_t start;
    int32_t rampstep, ramptarget, volume; // 16.16
    int32_t envstep, envlevel, envleft;
    uint8_t velvol, effvol, patchpan, bend, envcount, envindex, fxsend, fxlevel;
    uint8_t lead, group;
    uint8_t volmodperiod, pitchmodperiod, volmodpos, pitchmodpos;
    int16_t pitchmoddepth, bendrange;
    uint8_t head;
    const int32_t *envelope; // segments of {duration, level}, little-endian in the bank
    const int8_t *volcurve, *pancurve, *bendcurve, *volmod, *pitchmod;
};
extern SNDVOICE SND_voices[SND_VOICES];
extern int32_t SND_globalfx; // scales every patch's effects send; 0

int32_t iSNDvoiceindex(SNDHANDLE handle);
int32_t iSNDallocvoices(uint32_t mask, int32_t count, int32_t priority, SNDHANDLE *handle);
void iSNDvoiceend(int32_t voice);
void iSNDcalcvol(SNDVOICE *v);
void iSNDcalcpitch(SNDVOICE *v);
int32_t iSNDnewgroup();
int32_t iSNDrandspread(int32_t amount);
// The sound library's own 15-bit generator (under the sound lock).
int32_t iSNDrandom();
// Test seam: the seed SNDinit sets (and sets it now).
void iSNDsetseed(uint32_t seed);
void iSNDtick();
int32_t iSNDplaypatch(const uint8_t *patch, int32_t patchbytes, const SNDPLAY *play);
// Plays a tagged patch that lies in no bank (an audio stream's header): checked against
// its own bytes and resolved in place, its sample descriptions without sample data (length
// 0, offset 0). The answer of SNDplay; -7 for a patch that fails its checks.
int32_t iSNDplayheaderpatch(uint8_t *patch, int32_t bytes, const SNDPLAY *play);
int32_t iSNDstartup();            // 1 while started
void iSNDservicevoices();         // the voices' part of a service tick
void iSNDruntickhooks(int which); // a per-tick hook, when set
void iSNDenvsegment(SNDVOICE *v); // loads the envelope segment v->envindex
void iSNDbankclear();             // empties every slot (start-up)
// The patch of a request's bank slot and number, with the bytes readable from it; -8 for
// a bad or empty slot, a number out of range or an empty entry.
int32_t iSNDbankpatch(int32_t slot, int32_t patch, const uint8_t **address, int32_t *bytes);

// Hooks the voice service and SNDrestore call.
using SNDHOOK = void (*)();
constexpr int SNDHOOK_TICK1 = 0, SNDHOOK_TICK2 = 1, SNDHOOK_CROWD = 2, SNDHOOK_THIRD = 3;
constexpr int SNDSHUT_CROWD = 1, SNDSHUT_BANKS = 3, SNDSHUT_STREAM = 5;
void iSNDsethook(int which, SNDHOOK hook);
void iSNDsetshutdown(int which, SNDHOOK hook);

// ---- Server and platform (host) ------------------------------------------------------

void iSNDlockmake(); // creates the sound lock (SNDinit)
void iSNDlockfree();
void iSNDlock();
void iSNDunlock();
void iSNDserver();
int32_t iSNDlocknesting();
int32_t iSNDdeferredcount(); // server calls waiting for the outermost unlock
uint64_t iSNDtickcount();    // voice-service ticks run since the timer rate was last seen

int32_t iSNDplatformstart(int32_t format, int32_t driver);
int32_t iSNDplatformstop();
int32_t iSNDplatformcaps(int32_t driver);
int32_t iSNDplatformsuspend();
int32_t iSNDplatformresume();
int32_t iSNDplatformreverb(int32_t type);
void iSNDsetqualityadd(int32_t value);
int32_t iSNDchosendriver(); // 0 none, 128, 129
int32_t iSNDoutputrate();
int32_t iSNDformat();

// A sample to start on a voice: where its data is and what it is.
struct SNDSAMPLE {
    const uint8_t *data;
    int32_t bytes; // readable bytes from data
    int32_t bits, channels, compression, rate, length, loopstart, loopend;
    int32_t quality;  // 0..100
    int32_t surround; // 0 stereo, 1 matrix surround
};
int32_t iSNDplaytimbre(const SNDSAMPLE *sample, int32_t playtype, int32_t voice, int32_t pan,
                       int32_t volume, int32_t pitch, int32_t fxlevel);
int32_t iSNDplatformplay(const SNDSAMPLE *sample, int32_t playtype, int32_t voice, int32_t pan,
                         int32_t volume, int32_t pitch, int32_t fxlevel, int32_t angle,
                         int32_t bypan);
int32_t iSNDpan(int32_t voice, int32_t pan);
int32_t iSNDplatform3dpos(int32_t voice, int32_t angle);
int32_t iSNDvol(int32_t voice, int32_t volume);
int32_t iSNDstop(int32_t voice);
int32_t iSNDpitchbend(int32_t voice, int32_t cents);
int32_t iSNDsetvoicefx(int32_t voice, int32_t level);
int32_t iSNDtimeremaining(int32_t voice);
int32_t iSNDframe(int32_t voice);
void iSNDclearchunk(void *buffer, int32_t frames, int32_t voice);

// ---- The driver library's entry points ------------------------------------------------

constexpr int32_t SNDDLL_VERSION = 0x30000;
using SNDMIXBUF = void (*)(void *buffer, int32_t frames);
using SNDFATAL = void (*)(const char *fmt, ...);
using SNDPRINT = void (*)(const char *fmt, ...);
using SNDDLLVERSION = int32_t (*)();
using SNDSETFUNCTIONS = void (*)(SNDMIXBUF mixbuf, SNDFATAL fatal, SNDPRINT print);
using SNDCAPS = int32_t (*)(uintptr_t window);
using SNDSTART = int32_t (*)(int32_t format, uintptr_t window);
using SNDSTOP = void (*)();
using SNDSERVE = void (*)();

struct SNDDRIVER {
    SNDCAPS waveoutcaps;
    SNDSTART waveoutstart;
    SNDSTOP waveoutstop;
    SNDSERVE waveoutserve;
    SNDCAPS directcaps;
    SNDSTART directstart;
    SNDSTOP directstop;
    SNDSERVE directserve;
};

// Test seam: how the driver library is found. Null functions restore the module loader.
struct SNDLOADER {
    void *(*load)(const char *name);
    void *(*symbol)(void *module, const char *name);
    void (*release)(void *module);
};
void iSNDsetloader(const SNDLOADER *loader);
