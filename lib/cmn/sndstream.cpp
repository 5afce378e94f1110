// Stand-in for the audio streamer until it is built: queue mode is accepted and files are
// counted, but nothing is read or played, so the stream is idle at once.
#include "sndstream.h"

namespace {
bool setup = false;
int32_t volume = 127;
uint8_t state = SNDSTREAM_IDLE;
} // namespace

int32_t SNDstreaminit(CDSTREAM *, int32_t, int32_t, int32_t, int32_t) { return 0; }
int32_t SNDstreamstart(int32_t, int32_t) { return SND_ESTOPPED; }
int32_t SNDstreamsetup(CDSTREAM *, const SNDPLAY *play) {
    if (!iSNDstartup()) return SND_ESTOPPED;
    setup = true;
    volume = play && play->volume >= 0 ? play->volume : 127;
    return 0;
}
int32_t SNDstreamplay(const char *, int32_t) { return iSNDstartup() ? 0 : SND_ESTOPPED; }
int32_t SNDstreamstop() {
    state = SNDSTREAM_IDLE;
    return iSNDstartup() ? 0 : SND_ESTOPPED;
}
int32_t SNDstreamrestore() {
    if (!iSNDstartup()) return SND_ESTOPPED;
    if (!setup) return SND_ENOSTREAM;
    setup = false;
    return SNDstreamstop();
}
int32_t SNDstreamtime() { return iSNDstartup() ? SND_ENOSTREAM : SND_ESTOPPED; }
int32_t SNDstreambuftime() { return SNDstreamtime(); }
void SNDstreamsetbuftime(int32_t) {}
int32_t SNDstreamvol(int32_t v) {
    volume = v;
    return 0;
}
int32_t SNDstreamautovol(int32_t, int32_t v) {
    volume = v;
    return 0;
}
int32_t SNDstreamgetvol() { return volume; }
int32_t SNDstreamendcount() { return 0; }
int iSNDstreamservice(int, int32_t) { return 0; }
int iSNDstreamfetch(const void **, int32_t *, int32_t *) { return 0; }
uint8_t iSNDstreamstate() { return state; }
void SNDcrowdvol(int32_t) {}
void SNDcrowdfadeout(int) {}
