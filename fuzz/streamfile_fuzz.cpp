// Stream files: the streamer's reader cuts the input into chunks on its own thread, into
// a small primary ring and a secondary one that takes the tags starting with 's'. Every
// chunk handed out must be whole and inside its ring, and the stream must come to an end.
#include "cdstream.h"
#include "fatal.h"
#include "mem.h"
#include "thread.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr int32_t RING = 0x4000;

struct Streams {
    CDSTREAM *primary = nullptr, *secondary = nullptr;
};

// The primary without fatal reports, so that a bad chunk ends the stream instead.
Streams &streams() {
    static Streams s = [] {
        Streams made;
        initram();
        fatalreports.store(0);
        auto *record = static_cast<CDSTREAM *>(
            reservememadr("CDSTREAM", static_cast<int32_t>(cdstreamrecordsize()), 0));
        std::memset(static_cast<void *>(record), 0, cdstreamrecordsize());
        record->buffer = static_cast<uint8_t *>(reservememadr("CDBUFFER", RING, 0));
        record->blockcount = STREAM_DEFAULTBLOCKS;
        if (initcdstream(record, RING, 4096, 0) != 1) __builtin_trap();
        made.primary = record;
        made.secondary = newseccdstream(uint32_t('s') << 24, 0xFF000000u, RING, 0);
        return made;
    }();
    return s;
}

// Takes every chunk of the stream up to its end, checking each against its ring.
void drain(CDSTREAM *s, bool &ended) {
    for (;;) {
        STREAMCHUNK *c = getstreamchunk(s);
        if (!c) return;
        if (c == STREAM_END) {
            ended = true;
            return;
        }
        const uint32_t length = streamchunklength(c);
        const auto *at = reinterpret_cast<const uint8_t *>(c);
        if (length < 8 || length > uint32_t(RING) / 2 || at < s->buffer ||
            at + length > s->buffer + s->size)
            __builtin_trap();
        volatile uint8_t sink = at[length - 1];
        (void)sink;
        releasestreamchunk(s, c);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string file = "/tmp/qvfuzz-stream-" + std::to_string(getpid()) + ".str";
    if (size > 1 << 18) return 0;
    Streams &s = streams();
    FILE *f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (streamfile(s.primary, file.c_str()) != 1) __builtin_trap();
    // The end: the end answer of a ring, or (after an ending chunk) an idle reader with
    // nothing left in the ring.
    bool primaryended = false, secondaryended = false;
    auto finished = [&] {
        return (primaryended || streamfinished(s.primary, nullptr)) &&
               (secondaryended || streamfinished(s.secondary, nullptr));
    };
    for (int idle = 0; idle < 20000 && !finished(); idle++) {
        if (!primaryended) drain(s.primary, primaryended);
        if (!secondaryended) drain(s.secondary, secondaryended);
        threadsleep(idle < 100 ? 0 : 1);
    }
    if (!finished()) __builtin_trap(); // the stream never ended
    unlink(file.c_str());
    return 0;
}
