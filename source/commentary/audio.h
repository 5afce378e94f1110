// The game's audio front: every subsystem asks for sound through AUDIO_Command.
#pragma once

#include <cstdint>

enum AUDIO_CommandCode : int {
    AUDIO_START = 1,          // start the sound system (argument: 200000)
    AUDIO_STOP = 2,           // stop it, after the async loader has gone idle
    AUDIO_LOADSFX = 3,        // load the effects bank: 0 the game's, 1 the front end's
    AUDIO_STOPALL = 4,        // stop all sounds and remove the effects bank
    AUDIO_MENUMUSIC = 1014,   // start the menu music (argument 3)
    AUDIO_NEXTTRACK = 1015,   // stop the music and move to the next track
    AUDIO_GAMEVOLUMES = 1019, // apply the announcer volume at the start of a game
};

extern uint8_t AUDIO_streamsEnabled;

// Runs one numbered command; numbers it does not know do nothing.
void AUDIO_Command(int code, int argument);
void AUDIO_PlaySfx(int patch, int volume);
// Non-zero when streams are enabled and the audio stream has drained.
int AUDIO_StreamIdle();

// The last commands, for tests: a ring of the codes received, oldest first.
struct AUDIO_Journal {
    int32_t count;
    int32_t codes[16];
};
extern AUDIO_Journal AUDIO_journal;
