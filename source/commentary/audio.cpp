// Stand-in for the audio front until sound exists: every command is accepted and only
// noted, for tests.
#include "audio.h"

uint8_t AUDIO_streamsEnabled = 0;
AUDIO_Journal AUDIO_journal{};

void AUDIO_Command(int code, int) { AUDIO_journal.codes[AUDIO_journal.count++ % 16] = code; }
void AUDIO_PlaySfx(int, int) {}
int AUDIO_StreamIdle() { return 0; }
