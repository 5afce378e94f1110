// Stand-in for the audio front until sound exists: every command is accepted and ignored.
#include "audio.h"

uint8_t AUDIO_streamsEnabled = 0;

void AUDIO_Command(int, int) {}
void AUDIO_PlaySfx(int, int) {}
