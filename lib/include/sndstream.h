// The audio stream.
#pragma once

// Ramps the stream's volume to the value (0..127) over the ticks; the stream goes on.
void SNDstreamautovol(int ticks, int volume);
// Fades the crowd ambience out over the ticks.
void SNDcrowdfadeout(int ticks);
