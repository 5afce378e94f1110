// Stand-in for the audio streamer until sound exists: there is no stream to ramp.
#include "sndstream.h"

void SNDstreamautovol(int, int) {}
void SNDcrowdfadeout(int) {}
