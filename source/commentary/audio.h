// The game's audio front: every subsystem asks for sound through AUDIO_Command, which turns
// numbered commands into calls of the sound library. The front owns the main effects bank,
// the audio stream (music tracks and the speech bank), one cue bank loaded in the
// background, the menu-music rotation and the announcer slider's preview voice.
#pragma once

#include "cdstream.h"
#include "snd.h"

#include <cstdint>

enum AUDIO_CommandCode : int {
    AUDIO_START = 1,          // start the sound system (argument: the stream buffer size)
    AUDIO_STOP = 2,           // stop it, after the async loader has gone idle
    AUDIO_LOADSFX = 3,        // load the effects bank: 0 the game's, 1 the front end's
    AUDIO_STOPALL = 4,        // stop all sounds and remove the effects bank
    AUDIO_PLAYSTREAM = 5,     // play a stream of the table (argument: its number)
    AUDIO_SPEECHCLIP = 6,     // queue the speech bank from a byte offset
    AUDIO_STOPSTREAM = 7,     // fade and tear down the stream
    AUDIO_MENUMUSIC = 1014,   // menu music: the track (3: the current one)
    AUDIO_NEXTTRACK = 1015,   // stop the music and move to the next track
    AUDIO_MUSICVOLUME = 1018, // the music slider changed
    AUDIO_GAMEVOLUMES = 1019, // the announcer slider changed (also at the start of a game)
    AUDIO_CROWDVOLUME = 1021, // the crowd slider changed
};

constexpr int AUDIO_STREAMS = 44;
constexpr int AUDIO_SPEECHSTREAM = 7;
constexpr int32_t AUDIO_STREAMFULL = -13; // the streamer's answer when its queue is full
constexpr int AUDIO_CUENAMESIZE = 256;

// The front's record.
struct AUDIO_State {
    void *mainBank;     // the loaded effects bank, or its "bhdr" header copy; null when none
    int32_t mainSlot;   // its bank slot
    int32_t bufferSize; // of the audio stream (command 1's argument)
    CDSTREAM *stream;
    uint8_t streamActive;  // 1 from a stream's start until it is stopped
    uint8_t menuMusic;     // 1 while the menu-music rotation runs
    uint8_t streamNumber;  // the stream playing (the speech bank is 7)
    int32_t nextTrackTime; // tick at which the next menu track starts; 0: none timed
    int32_t cuePending;    // 1 while the cue bank's background load runs
    uint32_t cueRequest;
    void *cueImage;
    char cueName[AUDIO_CUENAMESIZE];
    int32_t cueAdd;
    int32_t cueSlot; // -1 when none
    SNDHANDLE previewVoice;
};
extern AUDIO_State AUDIO_state;

extern uint8_t AUDIO_streamsEnabled;
// The sound driver command 1 asks for (SND_DRIVER_ANY; tools pick the null back end).
extern int32_t AUDIO_soundDriver;
extern uint8_t AUDIO_menuTrack; // 0..2
// The four sliders, 16.16 fractions of full (0x10000); full until the options are read.
extern int32_t AUDIO_musicVolume, AUDIO_crowdVolume, AUDIO_sfxVolume, AUDIO_announcerVolume;
extern const char *const AUDIO_streamNames[AUDIO_STREAMS];
extern const char *const AUDIO_bankNames[2];

// A level from a slider for a full-scale level k, rounded.
int32_t AUDIO_Level(int32_t slider, int32_t k);

// Runs one numbered command; numbers it does not know do nothing.
void AUDIO_Command(int code, int argument);
void AUDIO_PlayStream(int n);
void AUDIO_StopStream();
void AUDIO_FlushStream();
// Queues the speech bank from the offset; the streamer's answer (-13 when its queue is
// full), 0 when ignored (-1, or streams off).
int32_t AUDIO_QueueSpeechClip(int32_t offset);
// 1 when the stream has drained. While the speech bank is open the answer is the speech
// clock's, and a game without presentation always hears silence.
int AUDIO_StreamIdle();
// The front's stream flag: 1 from a stream's start until it is stopped. The menus ask it
// before they set the stream's volume, so that a playing stream keeps its own.
int AUDIO_streamBusy();
void AUDIO_Service();

int32_t AUDIO_LoadCueBankAsync(const char *path, int32_t add);
void AUDIO_PollCueBank();
void *AUDIO_GetCueBank();
SNDHANDLE AUDIO_PlayCueBankPatch(int32_t patch, int32_t level);
SNDHANDLE AUDIO_PlayBankPatch(int32_t slot, int32_t patch, int32_t level);
SNDHANDLE AUDIO_PlaySfx(int32_t patch, int32_t level);
SNDHANDLE AUDIO_PlaySfxAtVolume(int32_t patch, int32_t level);

// The last commands, for tests: a ring of the codes received, oldest first.
struct AUDIO_Journal {
    int32_t count;
    int32_t codes[16];
};
extern AUDIO_Journal AUDIO_journal;

// The crowd lock: one recursive lock over the crowd's table and state and the front's
// cue-bank state, taken before the sound lock. The crowd's timed events take it on the
// secondary timer thread.
void CROWD_Lock();
void CROWD_Unlock();
