// Audio streams: the input is a stream file read by the real CD streamer; the audio
// streamer parses its chunks, plays its data through the mixer's stream decoders for a
// while and stops. A stream it cannot play stops with a log line; nothing reads outside the
// chunks the streamer was handed.
#include "cdstream.h"
#include "fatal.h"
#include "fuzzsnddriver.h"
#include "mem.h"
#include "sndstream.h"
#include "systask.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr int32_t RING = 0x10000;

struct STATE {
    CDSTREAM *cd = nullptr;
    std::string file;
};

STATE &state() {
    static STATE s = [] {
        STATE made;
        initram();
        fatalreports.store(0);
        if (!fuzzdriver::startup()) return made;
        // The primary without fatal reports, so that a bad chunk ends the stream instead.
        setstreamblocks(32);
        auto *record = static_cast<CDSTREAM *>(
            reservememadr("CDSTREAM", static_cast<int32_t>(cdstreamrecordsize()), 0));
        std::memset(static_cast<void *>(record), 0, cdstreamrecordsize());
        record->buffer = static_cast<uint8_t *>(reservememadr("CDBUFFER", RING, 0));
        record->blockcount = 32;
        if (initcdstream(record, RING, 2048, 0) != 1) __builtin_trap();
        made.cd = record;
        made.file = "/tmp/sndstream_fuzz." + std::to_string(getpid());
        return made;
    }();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    STATE &s = state();
    if (!s.cd || size > (1 << 18)) return 0;
    FILE *f = std::fopen(s.file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    SNDPLAY p;
    SNDplaysetdef(&p);
    if (SNDstreamsetup(s.cd, &p) != 0) return 0;
    SNDstreamplay(s.file.c_str(), 0);
    if (size > 16) SNDstreamplay(s.file.c_str(), data[0]); // queued behind, from an offset
    for (int t = 0; t < 16; t++) {
        systemtasks(0);
        plat_clockadvance(1);
        SNDstreamtime();
    }
    SNDstreamrestore();
    return 0;
}
