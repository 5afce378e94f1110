// The game's audio front (see audio.h). Diagnostics go to standard error.
#include "audio.h"

#include "async.h"
#include "ddlayer.h"
#include "drawwindow.h"
#include "install.h"
#include "loadfile.h"
#include "mem.h"
#include "pbp.h"
#include "sndstream.h"
#include "systask.h"
#include "timer.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <strings.h>

// Maps command codes to sound library calls through one dispatcher, with the shared state kept in
// this record. AUDIO_START has to come first, as it resets the record and starts the library and
// the background loader; AUDIO_STOP undoes this after waiting for a pending cue bank. A stream
// goes through AUDIO_PlayStream and AUDIO_StopStream, while AUDIO_Service, called regularly,
// collects finished cue banks and times the next menu track. The cue-bank functions take the crowd
// lock, because the crowd's timer thread uses the same fields.
AUDIO_State AUDIO_state{};
AUDIO_Journal AUDIO_journal{};
uint8_t AUDIO_streamsEnabled = 0;
int32_t AUDIO_soundDriver = SND_DRIVER_ANY;
// Doubles as a stream number: the three menu tracks are streams 0 to 2, so the value goes to
// AUDIO_PlayStream unchanged.
uint8_t AUDIO_menuTrack = 0;
int32_t AUDIO_musicVolume = 0x10000, AUDIO_crowdVolume = 0x10000, AUDIO_sfxVolume = 0x10000,
        AUDIO_announcerVolume = 0x10000;

// The middle of the effects bank's file name: index 0 gives ZSNDBANK.GEN, index 1 gives
// ZSNDFRNT.GEN.
const char *const AUDIO_bankNames[2] = {"BANK", "FRNT"};

// Streams 8..43: the clubs' fanfares in the alphabetical order of their four-letter codes,
// with the menu bed in the eight slots that hold no club.
const char *const AUDIO_streamNames[AUDIO_STREAMS] = {
    "zodds.asf",    "zodds.asf",    "zodds.asf",    "placeholder",  "zmenu06.asf",  "zmenu07.asf",
    "placeholder",  "zpbypdat.big", "ZSTFBADG.ASF", "zmenu01.asf",  "ZSTFCLAM.ASF", "ZSTFDRIF.ASF",
    "ZSTFDROV.ASF", "ZSTFFOXS.ASF", "ZSTFGRAN.ASF", "ZSTFGULL.ASF", "ZSTFHARR.ASF", "ZSTFHERN.ASF",
    "zmenu01.asf",  "zmenu01.asf",  "ZSTFIRON.ASF", "ZSTFKEST.ASF", "ZSTFLAMP.ASF", "ZSTFLOON.ASF",
    "ZSTFMILL.ASF", "ZSTFOSPR.ASF", "ZSTFOWLS.ASF", "ZSTFPROS.ASF", "ZSTFRING.ASF", "ZSTFROOK.ASF",
    "zmenu01.asf",  "zmenu01.asf",  "ZSTFSCHO.ASF", "ZSTFSENT.ASF", "ZSTFSKIM.ASF", "ZSTFSMEL.ASF",
    "ZSTFSMIT.ASF", "ZSTFSODB.ASF", "ZSTFSTAG.ASF", "zmenu01.asf",  "ZSTFSTON.ASF", "ZSTFTARP.ASF",
    "zmenu01.asf",  "zmenu01.asf",
};

namespace {

constexpr int32_t AUDIO_SHUTDOWNWAITS = 1000;
constexpr int32_t AUDIO_STOPFADETICKS = 75;
constexpr int32_t AUDIO_STOPWAITTICKS = 100; // the fade gets this long at most
constexpr int32_t AUDIO_PREVIEWPATCH = 20;

// Recursive because holders call functions that take it again: CROWD_LoadCueFile, for one, holds
// it while it calls AUDIO_LoadCueBankAsync.
std::recursive_mutex crowdlock;
SNDPLAY cueplay; // reused for every cue-bank patch

// Shared result buffer of streamfile: the next call overwrites it, so a path is used before
// another one is asked for.
char streampath[INSTALL_RESULTSIZE];
// The streams whose files were found damaged in this run (bit n for stream n): their reader
// has named them once, and they are not started again. The speech bank is read clip by
// clip and stays open to the clips that read well.
uint64_t damagedstreams = 0;
// Each stream needs its own bit in the 64-bit mask, and a shift by 64 or more would be undefined.
static_assert(AUDIO_STREAMS <= 64);

// Half a step rounds up: a slider of 0x8000 and a level of 127 give 4161536, which is 63.5 in
// 16.16; the shift gives 63 and bit 15 adds 1, so the result is 64.
int32_t round16(int64_t product) {
    // Bit 15 of the product rounds the 16.16 result.
    return static_cast<int32_t>((product >> 16) + ((product >> 15) & 1));
}

// The sound system's and the streamer's threads cannot be started while the main thread
// holds the display surface (a screen's window selected): no window is selected for the
// while, and the screen's own selection comes back after.
class UNLOCKEDDISPLAY {
  public:
    // The lock is sampled once and remembered, so the destructor restores exactly when the
    // constructor saved, whatever happens to the display in between.
    UNLOCKEDDISPLAY() : held(issurfacelocked() != 0) {
        if (held) {
            savewindowstate(saved);
            nullwindow();
        }
    }
    ~UNLOCKEDDISPLAY() {
        if (held) restorewindowstate(saved);
    }
    // A copy would restore the same window state a second time, so copying is ruled out.
    UNLOCKEDDISPLAY(const UNLOCKEDDISPLAY &) = delete;
    UNLOCKEDDISPLAY &operator=(const UNLOCKEDDISPLAY &) = delete;

  private:
    bool held;
    alignas(std::max_align_t) unsigned char saved[WINDOWSTATE_BYTES];
};

// The count keeps growing and its remainder picks the slot. After 18 commands the count is 18 and
// the oldest code still held is in slot 2.
void journal(int code) { AUDIO_journal.codes[AUDIO_journal.count++ % 16] = code; }

// The stream's file: the speech bank from PBYPPATH, every other stream from MUSICPATH.
const char *streamfile(int n) {
    if (n == AUDIO_SPEECHSTREAM)
        std::snprintf(streampath, sizeof streampath, "%s", INSTALL_PbypPath("zpbypdat.big"));
    else
        std::snprintf(streampath, sizeof streampath, "%s/%s", INSTALL_paths.path[INSTALL_MUSIC],
                      AUDIO_streamNames[n]);
    return streampath;
}

void start(int32_t buffersize) {
    AUDIO_state = AUDIO_State{};
    AUDIO_state.bufferSize = buffersize;
    // Zero could be a real slot or voice, so "none" has to be written as -1 after the record is
    // cleared.
    AUDIO_state.mainSlot = -1;
    AUDIO_state.previewVoice = -1;
    // The sound driver is bound to the main window by SNDinit itself.
    const UNLOCKEDDISPLAY unlocked;
    const int32_t r = SNDinit(-1, AUDIO_soundDriver);
    // A failed start is reported and the rest of the setup still runs, so the loader and the cue
    // fields are ready either way.
    if (r != 0) std::fprintf(stderr, "AUDIO_Command: the sound system did not start (%d)\n", r);
    // The tick count picks the first menu track: at tick 1000 the remainder by 3 is 1, so track 1
    // comes first.
    AUDIO_menuTrack = static_cast<uint8_t>(tickcount.load() % 3);
    initasync(20, 8192);
    CROWD_Lock();
    AUDIO_state.cuePending = 0;
    AUDIO_state.cueImage = nullptr;
    AUDIO_state.cueName[0] = 0;
    AUDIO_state.cueSlot = -1;
    CROWD_Unlock();
}

// The order matters: the stream ends first, then a pending cue load gets time to finish while the
// loader still exists, and only then do the loader and the sound library go.
void shutdown() {
    AUDIO_StopStream();
    AUDIO_state.menuMusic = 0;
    int32_t waits = 0;
    while (AUDIO_state.cuePending && waits < AUDIO_SHUTDOWNWAITS) {
        waitticks(1);
        // AUDIO_Service polls the cue bank, and that poll is what clears cuePending and ends this
        // loop; the wait count bounds it when no answer comes.
        AUDIO_Service();
        waits++;
    }
    if (AUDIO_state.cuePending) {
        std::printf("Couldn't shut down async loader!!\n");
        std::fflush(stdout);
        AUDIO_state.cuePending = 0;
    }
    delasync();
    SNDrestore();
}

// Any argument but 1 loads the game's bank. A bank already in has to be removed with AUDIO_STOPALL
// first, since its slot and block are overwritten here. On failure mainSlot keeps its value of -1
// and the game plays on.
void loadmainbank(int which) {
    char name[16];
    std::snprintf(name, sizeof name, "ZSND%s.GEN", AUDIO_bankNames[which == 1 ? 1 : 0]);
    char path[INSTALL_RESULTSIZE];
    std::snprintf(path, sizeof path, "%s", INSTALL_SfxPath(name));
    void *bank = loadfilequiet(path, 0);
    if (!bank) {
        std::fprintf(stderr, "AUDIO_Command: no effects bank %s; play goes on without effects\n",
                     path);
        return;
    }
    int32_t slot = -1;
    const int32_t r = SNDbankadd(&slot, bank);
    if (r < 0) {
        std::fprintf(stderr,
                     "AUDIO_Command: the effects bank %s was refused (%d); play goes on "
                     "without effects\n",
                     path, r);
        releasememadr(bank);
        return;
    }
    AUDIO_state.mainSlot = slot;
    if (r == 7) { // no patch: keep only the header
        // The header is copied out before the bank's block is released. If the size is not
        // positive or the reservation fails, mainBank ends up null while mainSlot stays set, which
        // freemainbank allows for by testing the two separately.
        const int32_t size = SNDbankheadersize(slot);
        void *header = size > 0 ? reservememadr("bhdr", size, 0) : nullptr;
        if (header) SNDbankheadercopy(header, slot);
        releasememadr(bank);
        AUDIO_state.mainBank = header;
    } else {
        AUDIO_state.mainBank = bank;
    }
}

// Voices stop before their bank leaves its slot, and the slot is emptied before the memory behind
// it is released. The -1 left in mainSlot tells the crowd's play function that no effects can
// sound.
void freemainbank() {
    SNDstopall();
    if (AUDIO_state.mainSlot >= 0) SNDbankremove(AUDIO_state.mainSlot);
    if (AUDIO_state.mainBank) releasememadr(AUDIO_state.mainBank);
    AUDIO_state.mainBank = nullptr;
    AUDIO_state.mainSlot = -1;
}

void menumusic(int argument) {
    AUDIO_PlayStream(argument == 3 ? AUDIO_menuTrack : argument);
    SNDstreamvol(AUDIO_Level(AUDIO_musicVolume, 127));
    AUDIO_state.menuMusic = 1;
}

void nexttrack() {
    AUDIO_StopStream();
    AUDIO_menuTrack = static_cast<uint8_t>((AUDIO_menuTrack + 1) % 3);
}

// In the menus the slider is heard through a sample patch of the effects bank; otherwise it sets
// the volume of the stream directly.
void announcerslider() {
    if (AUDIO_state.menuMusic) {
        // The previous preview is faded out over 5 ticks, so moving the slider does not pile up
        // samples.
        if (AUDIO_state.previewVoice >= 0) SNDautovol(AUDIO_state.previewVoice, 5, SND_AUTO_STOP);
        AUDIO_state.previewVoice = AUDIO_PlayBankPatch(AUDIO_state.mainSlot, AUDIO_PREVIEWPATCH,
                                                       AUDIO_Level(AUDIO_announcerVolume, 111));
    } else {
        SNDstreamvol(AUDIO_Level(AUDIO_announcerVolume, 111));
    }
}

} // namespace

void CROWD_Lock() { crowdlock.lock(); }
void CROWD_Unlock() { crowdlock.unlock(); }

int32_t AUDIO_Level(int32_t slider, int32_t k) { return round16(static_cast<int64_t>(slider) * k); }

void AUDIO_Command(int code, int argument) {
    // Logged before the switch, so codes that do nothing appear in the journal too.
    journal(code);
    switch (code) {
        case AUDIO_START: start(argument); break;
        case AUDIO_STOP: shutdown(); break;
        case AUDIO_LOADSFX: loadmainbank(argument); break;
        case AUDIO_STOPALL: freemainbank(); break;
        case AUDIO_PLAYSTREAM: AUDIO_PlayStream(argument); break;
        case AUDIO_SPEECHCLIP: AUDIO_QueueSpeechClip(argument); break;
        case AUDIO_STOPSTREAM: AUDIO_StopStream(); break;
        case 100:
        case 101:
        case 102: AUDIO_PlaySfx(64, 127); break;
        case 103:
            AUDIO_PlaySfx(65, 127);
            SNDcrowdvol(AUDIO_Level(AUDIO_crowdVolume, 56));
            break;
        case 1000: AUDIO_PlaySfx(5, 64); break;
        case 1001:
            AUDIO_PlaySfx(11, 127);
            AUDIO_PlaySfx(2, 127);
            break;
        case 1002:
        case 1007: AUDIO_PlaySfx(15, 127); break;
        case 1003: AUDIO_PlaySfx(2, 127); break;
        case 1004:
        case 1005: AUDIO_PlaySfx(12, 127); break;
        case 1006: AUDIO_PlaySfx(17, 127); break;
        case 1008: AUDIO_PlaySfx(16, 127); break;
        case AUDIO_MENUMUSIC: menumusic(argument); break;
        case AUDIO_NEXTTRACK: nexttrack(); break;
        case AUDIO_MUSICVOLUME:
            if (AUDIO_state.streamActive) SNDstreamvol(AUDIO_Level(AUDIO_musicVolume, 127));
            break;
        case AUDIO_GAMEVOLUMES: announcerslider(); break;
        case AUDIO_CROWDVOLUME: SNDcrowdvol(AUDIO_Level(AUDIO_crowdVolume, 56)); break;
        default: break;
    }
}

// The running stream is asked to stop before the number is checked, so a number out of range
// starts nothing in its place. The stream counts as active only once the whole start has gone
// through; every early return leaves the flag alone.
void AUDIO_PlayStream(int n) {
    AUDIO_StopStream();
    if (n < 0 || n >= AUDIO_STREAMS) return;
    const char *path = streamfile(n);
    if (!fileexists(path)) {
        if (n == AUDIO_SPEECHSTREAM) {
            std::fprintf(stderr, "AUDIO_PlayStream: no speech bank %s; commentary off\n", path);
            // Turning the flag off here also makes later speech clips return 0 without touching
            // the library.
            AUDIO_streamsEnabled = 0;
        } else {
            std::fprintf(stderr, "AUDIO_PlayStream: no stream file %s\n", path);
        }
        return;
    }
    if (n == AUDIO_SPEECHSTREAM && !AUDIO_streamsEnabled) return;
    if (damagedstreams >> n & 1) return;
    // Speech is scaled twice, by the slider and then by 0x9999 (about 0.6): a full slider gives
    // 127 and then 76. Music at full stays at 127.
    const int32_t level = n == AUDIO_SPEECHSTREAM
                              ? AUDIO_Level(AUDIO_Level(AUDIO_announcerVolume, 127), 0x9999)
                              : AUDIO_Level(AUDIO_musicVolume, 127);
    if (!iSNDstartup()) return;
    // Lives to the end of the function, so the stream is created and started with the display
    // released, and the window comes back on every return below.
    const UNLOCKEDDISPLAY unlocked;
    setstreamblocks(32);
    AUDIO_state.stream = newcdstream(AUDIO_state.bufferSize, 2048, 0);
    if (!AUDIO_state.stream) return;
    SNDPLAY play;
    SNDplaysetdef(&play);
    play.volume = static_cast<int8_t>(level);
    SNDstreamsetup(AUDIO_state.stream, &play);
    SNDstreamplay(path, 0);
    AUDIO_state.streamNumber = static_cast<uint8_t>(n);
    AUDIO_state.streamActive = 1;
}

void AUDIO_StopStream() {
    if (!AUDIO_streamsEnabled || !AUDIO_state.streamActive) return;
    SNDstreamautovol(AUDIO_STOPFADETICKS, 0);
    // The fade runs on the sound ticks; it gets a bounded time, so a stalled output never
    // holds the program here.
    const uint32_t until = tickcount.load() + AUDIO_STOPWAITTICKS;
    // The signed difference keeps the limit right when the tick counter wraps: with until at 5 and
    // the counter at 0xFFFFFFF0, 21 ticks are left.
    while (SNDstreamgetvol() > 0 && static_cast<int32_t>(until - tickcount.load()) > 0)
        waitticks(1);
    SNDstreamrestore();
    // The stream is asked about damage before delstream destroys it. The speech bank is left out
    // of the mask, so one bad clip does not silence the rest.
    if (streamfailed(AUDIO_state.stream) && AUDIO_state.streamNumber != AUDIO_SPEECHSTREAM)
        damagedstreams |= uint64_t{1} << AUDIO_state.streamNumber;
    delstream(AUDIO_state.stream);
    AUDIO_state.stream = nullptr;
    AUDIO_state.streamActive = 0;
}

void AUDIO_FlushStream() { SNDstreamstop(); }

// The path goes into a local buffer, which leaves the shared streampath untouched. An offset of -1
// stands for "no clip".
int32_t AUDIO_QueueSpeechClip(int32_t offset) {
    if (offset == -1 || !AUDIO_streamsEnabled) return 0;
    char path[INSTALL_RESULTSIZE];
    std::snprintf(path, sizeof path, "%s", INSTALL_PbypPath("zpbypdat.big"));
    return SNDstreamplay(path, offset);
}

int AUDIO_streamBusy() { return AUDIO_state.streamActive ? 1 : 0; }

int AUDIO_StreamIdle() {
    if (!AUDIO_streamsEnabled) return 0;
    if (AUDIO_state.streamActive && AUDIO_state.streamNumber == AUDIO_SPEECHSTREAM)
        return PBP_SpeechIdle();
    return streamidle() && SNDstreamtime() <= 1 ? 1 : 0;
}

// Once the menu track has drained, a due time is set timerrate() * 35 / 10 ticks ahead (350 at a
// rate of 100), and the call that reaches it starts the next track.
void AUDIO_Service() {
    systemtasks(0);
    AUDIO_PollCueBank();
    if (!AUDIO_streamsEnabled || !AUDIO_state.menuMusic || !AUDIO_state.streamActive) return;
    const int32_t now = static_cast<int32_t>(tickcount.load());
    if (AUDIO_state.nextTrackTime > 0) {
        if (now - AUDIO_state.nextTrackTime >= 0) {
            AUDIO_state.nextTrackTime = 0;
            // AUDIO_NEXTTRACK steps the track again, so each change moves on by two: from 0 to 1
            // here and to 2 there. The tracks therefore play in the order 0, 2, 1, 0.
            AUDIO_menuTrack = static_cast<uint8_t>((AUDIO_menuTrack + 1) % 3);
            AUDIO_Command(AUDIO_NEXTTRACK, 0);
            AUDIO_Command(AUDIO_MENUMUSIC, AUDIO_menuTrack);
        }
    } else if (AUDIO_StreamIdle()) {
        AUDIO_state.nextTrackTime = now + timerrate() * 35 / 10;
        // Zero means that nothing is timed, so a sum that happens to be 0 is moved to 1.
        if (AUDIO_state.nextTrackTime == 0) AUDIO_state.nextTrackTime = 1;
    }
}

// Gives 0 when the load is under way or the same bank is already in, and -1 when refused. Only one
// load runs at a time. The old bank goes as soon as a new one is accepted, so no cue can play
// until AUDIO_PollCueBank has taken the new one in.
int32_t AUDIO_LoadCueBankAsync(const char *path, int32_t add) {
    std::lock_guard<std::recursive_mutex> hold(crowdlock);
    AUDIO_State &s = AUDIO_state;
    if (s.cuePending) return -1;
    if (!path || std::strlen(path) >= sizeof s.cueName) {
        std::fprintf(stderr, "AUDIO_LoadCueBankAsync: the cue bank's path is too long\n");
        return -1;
    }
    s.cueAdd = add;
    if (s.cueImage && strcasecmp(s.cueName, path) == 0) return 0;
    if (add) {
        // The library lets go of the slot before the image behind it is released below.
        if (s.cueSlot >= 0) SNDbankremove(s.cueSlot);
        s.cueSlot = -1;
    }
    if (s.cueImage) releasememadr(s.cueImage);
    s.cueImage = nullptr;
    std::snprintf(s.cueName, sizeof s.cueName, "%s", path);
    s.cuePending = 1;
    s.cueRequest = asyncloadfilenocb(s.cueName, 16);
    if (!s.cueRequest) {
        std::fprintf(stderr, "AUDIO_LoadCueBankAsync: the loader refused %s\n", s.cueName);
        // A refused request must not stay pending, or each later load would be turned away.
        s.cuePending = 0;
        s.cueName[0] = 0;
        return -1;
    }
    return 0;
}

// Moves a finished load into the record: image first, then the bank slot if one was asked for.
// Without these calls a load stays pending for good.
void AUDIO_PollCueBank() {
    std::lock_guard<std::recursive_mutex> hold(crowdlock);
    AUDIO_State &s = AUDIO_state;
    if (!s.cuePending) return;
    void *block = nullptr;
    const int status = getasyncreadresult(s.cueRequest, &block);
    if (status == 0) return; // still loading
    s.cuePending = 0;
    if (status < 0) {
        // The load failed: nothing will answer this request, so give it up here, or every
        // later cue bank would be refused as pending.
        std::fprintf(stderr, "AUDIO_PollCueBank: the cue bank %s could not be loaded\n", s.cueName);
        s.cueName[0] = 0;
        return;
    }
    s.cueImage = block;
    if (s.cueAdd) {
        int32_t slot = -1;
        if (SNDbankadd(&slot, s.cueImage) < 0) {
            std::fprintf(stderr, "AUDIO_PollCueBank: the cue bank %s was refused\n", s.cueName);
            // The image is kept though the library refused it, and the slot of -1 makes the
            // crowd's cue player report that nothing can play.
            slot = -1;
        }
        s.cueSlot = slot;
    }
}

void *AUDIO_GetCueBank() {
    std::lock_guard<std::recursive_mutex> hold(crowdlock);
    return AUDIO_state.cuePending ? nullptr : AUDIO_state.cueImage;
}

// The crowd slider is applied here and goes into the velocity, not the volume. The shared play
// record is filled under the lock, so two callers cannot mix their settings.
SNDHANDLE AUDIO_PlayCueBankPatch(int32_t patch, int32_t level) {
    std::lock_guard<std::recursive_mutex> hold(crowdlock);
    if (AUDIO_state.cuePending) return 0;
    SNDplaysetdef(&cueplay);
    cueplay.bank = static_cast<int8_t>(AUDIO_state.cueSlot);
    cueplay.pan = 64;
    cueplay.patch = patch;
    cueplay.velocity = static_cast<int8_t>(AUDIO_Level(AUDIO_crowdVolume, level));
    return SNDplay(&cueplay);
}

// The level is used as given; callers apply the slider that fits the sound beforehand.
SNDHANDLE AUDIO_PlayBankPatch(int32_t slot, int32_t patch, int32_t level) {
    SNDPLAY p;
    SNDplaysetdef(&p);
    p.patch = patch;
    p.bank = static_cast<int8_t>(slot);
    p.volume = static_cast<int8_t>(level);
    p.fxlevel = 0;
    return SNDplay(&p);
}

SNDHANDLE AUDIO_PlaySfx(int32_t patch, int32_t level) {
    return AUDIO_PlayBankPatch(AUDIO_state.mainSlot, patch, AUDIO_Level(AUDIO_sfxVolume, level));
}

// Unlike AUDIO_PlaySfx, this leaves the effects slider out.
SNDHANDLE AUDIO_PlaySfxAtVolume(int32_t patch, int32_t level) {
    return AUDIO_PlayBankPatch(AUDIO_state.mainSlot, patch, level);
}
