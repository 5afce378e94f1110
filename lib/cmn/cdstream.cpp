// The CD streamer: the reader thread, the rings and the consumer's side.
#include "cdstream.h"

#include "blockio.h"
#include "fatal.h"
#include "mem.h"
#include "mono.h"
#include "platclock.h"
#include "winmem.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

std::atomic<CDSTREAM *> primarycdstream{nullptr};

namespace {

std::atomic<int> streamblockcount{STREAM_DEFAULTBLOCKS};

constexpr int READ_RETRIES = 3; // a read that brings nothing is tried again every 1 ms

// ---- chunk heads

int32_t marker(const uint8_t *p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool ismarker(const uint8_t *p) {
    const int32_t v = marker(p);
    return v == STREAM_WRAP || v == STREAM_CONSUMED || v == STREAM_EOF;
}

uint32_t chunklength(const uint8_t *p) {
    return streamchunklength(reinterpret_cast<const STREAMCHUNK *>(p));
}

uint32_t bigtag(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

void putmarker(uint8_t *p, int32_t value) { std::memcpy(p, &value, 4); }

// The 8-byte end-of-file marker chunk.
void puteofchunk(uint8_t *p) {
    putmarker(p, STREAM_EOF);
    p[4] = STREAMCHUNK_HEAD;
    p[5] = p[6] = p[7] = 0;
}

bool rewinding(int32_t code) {
    return code == STREAM_REWIND || code == STREAM_RESTART || code == STREAM_LOAD;
}

bool opening(int32_t code) {
    return code == STREAM_OPEN || code == STREAM_RESTART || code == STREAM_APPEND ||
           code == STREAM_PREP || code == STREAM_QUEUE || code == STREAM_LOAD;
}

// Waits for the reader's answer on its done event. On the manual clock the wait moves no
// time on: the reader's work takes no game time, so a stream opened or rewound starts at
// the same beat in every run, whatever the threads' timing.
void waitreader(CDSTREAM *p) {
    if (!plat_clock()->manual) {
        waitevent(p->done);
        return;
    }
    while (!testevent(p->done)) std::this_thread::yield();
}

class Locked {
  public:
    explicit Locked(const CDSTREAM *p) : lock_(p->lock) { lockmutex(lock_); }
    ~Locked() { unlockmutex(lock_); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;

  private:
    MUTEX *lock_;
};

// ---- rings (under the primary's lock)

// A chunk cannot start at p: the data goes on at the start of the buffer.
bool atwrap(const CDSTREAM *r, const uint8_t *p) {
    return r->end - p < STREAMCHUNK_HEAD || marker(p) == STREAM_WRAP;
}

// Moves the reclaim pointer over released chunks and wrap markers, up to the oldest chunk
// not yet released.
void reclaimring(CDSTREAM *r) {
    while (r->reclaim != r->read) {
        if (atwrap(r, r->reclaim)) {
            r->reclaim = r->start;
            continue;
        }
        if (marker(r->reclaim) != STREAM_CONSUMED) break;
        const auto length = static_cast<int32_t>(chunklength(r->reclaim));
        r->taken -= length - STREAMCHUNK_HEAD;
        r->reclaim += length;
    }
}

// Drops the chunks not yet taken and the raw data.
void resetring(CDSTREAM *r) {
    r->parse = r->write = r->read;
    r->buffered = 0;
}

void emptyring(CDSTREAM *r) {
    r->write = r->parse = r->read = r->reclaim = r->start;
    r->buffered = r->taken = 0;
}

// Makes n contiguous free bytes at the write pointer, keeping the raw bytes from the parse
// pointer in front of them; false when the consumer has to free space first. When the
// end of the buffer is too near, the raw bytes move to the start and a wrap marker is
// left at the parse pointer; once the consumer has released everything, the ring starts
// again from the buffer's start instead. One byte always stays free, so that a reclaim
// pointer equal to the write pointer means an empty ring.
bool roomfor(CDSTREAM *r, int32_t n) {
    if (r->reclaim > r->write) return r->reclaim - r->write > n;
    if (r->end - r->write > n) return true;
    const auto carry = static_cast<int32_t>(r->write - r->parse);
    if (r->reclaim == r->read && r->read == r->parse) {
        if (carry + n >= r->size) return false;
        std::memmove(r->start, r->parse, static_cast<size_t>(carry));
        r->reclaim = r->read = r->parse = r->start;
        r->write = r->start + carry;
        return true;
    }
    if (r->reclaim - r->start <= carry + n) return false;
    std::memmove(r->start, r->parse, static_cast<size_t>(carry));
    if (r->end - r->parse >= 4) putmarker(r->parse, STREAM_WRAP);
    r->parse = r->start;
    r->write = r->start + carry;
    return true;
}

// ---- the reader

enum Room { ROOM_OK, ROOM_ABANDON, ROOM_GONE };
enum Read { READ_OK, READ_ABANDON, READ_END };

// Waits until the ring has room for n bytes at its write pointer. A pending command ends
// the wait; a secondary taken out of the chain has no room any more.
Room makeroom(CDSTREAM *p, CDSTREAM *r, int32_t n) {
    for (;;) {
        {
            Locked held(p);
            if (r->unlinked) return ROOM_GONE;
            reclaimring(r);
            if (roomfor(r, n)) {
                p->waiting.store(0);
                return ROOM_OK;
            }
            p->waiting.store(1);
        }
        if (p->pending.load()) {
            p->waiting.store(0);
            return ROOM_ABANDON;
        }
        waitevent(p->wake);
    }
}

void closefile(CDSTREAM *p) {
    if (p->file) closeblockhandle(p->file);
    p->file = 0;
    p->fileopen.store(0);
}

int queued(CDSTREAM *p) {
    Locked held(p);
    return p->queuehead != nullptr;
}

int32_t chunkoffset(const CDSTREAM *p) {
    return p->position - static_cast<int32_t>(p->write - p->parse);
}

// The file's data cannot be read on (damaged, cut short or unreadable): the stream is
// marked failed and the file named on standard error, once for each file of this stream,
// and on the debug console.
void damaged(CDSTREAM *p, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void damaged(CDSTREAM *p, const char *fmt, ...) {
    char why[160];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(why, sizeof why, fmt, ap);
    va_end(ap);
    p->failed.store(1);
    monoprintf("STREAMER: [%s] %s\n", p->filename, why);
    if (std::strcmp(p->reported, p->filename) == 0) return;
    std::memcpy(p->reported, p->filename, sizeof p->reported);
    std::fprintf(stderr, "[stream] %s: %s\n", p->filename, why);
    std::fflush(stderr);
}

// Reads one group of blocks at the primary's write pointer, dropping the bytes a seek
// asked to skip.
Read readgroup(CDSTREAM *p) {
    if (!p->file || p->position >= p->fileend) return READ_END;
    if (makeroom(p, p, p->readsize) != ROOM_OK) return READ_ABANDON;
    uint8_t *at = p->write;
    int32_t got;
    for (int tries = 0; (got = readblockhandlea(p->file, at, p->blocksperread)) <= 0; tries++) {
        if (tries == READ_RETRIES) {
            damaged(p, "reading at byte %d failed; the stream ends there", p->position);
            return READ_END;
        }
        if (p->pending.load()) return READ_ABANDON;
        threadsleep(1);
    }
    p->position += got;
    if (p->position > p->fileend) { // the block went on beyond the data
        got -= p->position - p->fileend;
        p->position = p->fileend;
    }
    const int32_t drop = std::min(p->skip, got);
    if (drop > 0) {
        std::memmove(at, at + drop, static_cast<size_t>(got - drop));
        got -= drop;
        p->skip -= drop;
    }
    Locked held(p);
    p->write += got;
    return READ_OK;
}

// Writes the end-of-file marker into every ring of the chain, waiting for room in each.
void markrings(CDSTREAM *p) {
    for (int i = 0;; i++) {
        CDSTREAM *r;
        {
            Locked held(p);
            r = p;
            for (int k = 0; r && k < i; k++) r = r->next;
            if (!r) return;
            p->copying = r == p ? nullptr : r;
        }
        const Room room = makeroom(p, r, STREAMCHUNK_HEAD);
        {
            Locked held(p);
            if (room == ROOM_OK) {
                puteofchunk(r->write);
                r->write += STREAMCHUNK_HEAD;
                r->parse = r->write;
            }
            p->copying = nullptr;
        }
        if (room == ROOM_ABANDON) return;
    }
}

// The data has ended (at the file's end, inside a chunk, at a damaged chunk, or because
// the file is missing or unreadable): whatever was not cut into chunks is dropped, and
// unless another command is queued every ring gets its end-of-file marker.
int32_t endofdata(CDSTREAM *p) {
    int32_t unparsed;
    {
        Locked held(p);
        unparsed = static_cast<int32_t>(p->write - p->parse);
        p->write = p->parse;
    }
    if (unparsed > 0)
        damaged(p,
                "the file ends inside a chunk (%d bytes of it at byte %d); the stream ends there",
                unparsed, p->position - unparsed);
    if (!queued(p)) markrings(p);
    return STREAM_IDLE;
}

// A chunk for the primary stays where it is read: read on until all of it is there.
Read takeprimary(CDSTREAM *p, int32_t length) {
    while (p->write - p->parse < length) {
        const Read rd = readgroup(p);
        if (rd != READ_OK) return rd;
    }
    Locked held(p);
    p->parse += length;
    p->buffered += length - STREAMCHUNK_HEAD;
    return READ_OK;
}

// A chunk for a secondary moves out of the primary group by group into room reserved in
// the secondary; bytes read beyond it stay at the primary's parse pointer. A secondary
// deleted meanwhile loses the chunk.
Read copysecondary(CDSTREAM *p, CDSTREAM *ring, int32_t length) {
    const Room room = makeroom(p, ring, length);
    Read result = room == ROOM_ABANDON ? READ_ABANDON : READ_OK;
    uint8_t *to = room == ROOM_OK ? ring->write : nullptr;
    int32_t done = 0;
    while (result == READ_OK && done < length) {
        const int32_t avail = std::min(static_cast<int32_t>(p->write - p->parse), length - done);
        if (avail == 0) {
            result = readgroup(p);
            continue;
        }
        if (to) std::memcpy(to + done, p->parse, static_cast<size_t>(avail));
        done += avail;
        Locked held(p);
        std::memmove(p->parse, p->parse + avail, static_cast<size_t>(p->write - p->parse - avail));
        p->write -= avail;
    }
    Locked held(p);
    if (result == READ_OK && to && !ring->unlinked) {
        ring->write += length;
        ring->parse = ring->write;
        ring->buffered += length - STREAMCHUNK_HEAD;
    }
    p->copying = nullptr;
    return result;
}

// Cuts the next chunk out of the file and makes it visible; answers the next state.
int32_t parsechunk(CDSTREAM *p) {
    while (p->write - p->parse < STREAMCHUNK_HEAD) {
        const Read rd = readgroup(p);
        if (rd == READ_ABANDON) return STREAM_PARSE;
        if (rd == READ_END) return endofdata(p);
    }
    const uint8_t *head = p->parse;
    const bool ending = std::memcmp(head, STREAM_ENDTAG, 4) == 0;
    if (ending && queued(p)) return STREAM_IDLE;
    const uint32_t tag = bigtag(head);
    const uint32_t length = chunklength(head);
    CDSTREAM *ring = p;
    int32_t ringsize;
    {
        Locked held(p);
        for (CDSTREAM *s = p->next; s; s = s->next) {
            if ((tag & s->tagmask) == s->tagvalue) {
                ring = s;
                break;
            }
        }
        ringsize = ring->size;
        p->copying = ring == p ? nullptr : ring;
    }
    // A tag that reads as one of the ring's markers cannot be told from them: refused too.
    // A damaged file is no fault of the program's, whoever reads it: the stream ends at the
    // chunk as at the end of its file, and its consumer goes on without the rest.
    if (length < STREAMCHUNK_HEAD || length > static_cast<uint32_t>(ringsize) / 2 ||
        ismarker(head)) {
        if (ismarker(head))
            damaged(p,
                    "the chunk at byte %d has a tag the reader cannot take; the stream ends there",
                    chunkoffset(p));
        else
            damaged(p,
                    "the chunk at byte %d gives a length of %d (a chunk takes 8 to %d bytes "
                    "here); the stream ends there",
                    chunkoffset(p), static_cast<int32_t>(length), ringsize / 2);
        {
            Locked held(p);
            p->copying = nullptr;
            p->write = p->parse;
        }
        return endofdata(p);
    }
    const auto size = static_cast<int32_t>(length);
    const Read rd = ring == p ? takeprimary(p, size) : copysecondary(p, ring, size);
    if (rd == READ_ABANDON) return STREAM_PARSE;
    if (rd == READ_END) return endofdata(p);
    if (ending && ring == p) return STREAM_IDLE;
    if (chunkoffset(p) >= p->fileend) return endofdata(p);
    return STREAM_PARSE;
}

// Takes the next queued command; answers false when there is none.
bool takecommand(CDSTREAM *p) {
    Locked held(p);
    for (CDSTREAM *r = p; r; r = r->next) reclaimring(r);
    STREAMBLOCK *b = p->queuehead;
    if (!b) return false;
    p->queuehead = b->next;
    if (!p->queuehead) p->queuetail = nullptr;
    b->next = nullptr;
    p->command = b->code;
    p->argument = b->argument;
    p->seektarget = p->datastart + b->argument;
    if (opening(b->code)) {
        p->current = b;
    } else {
        b->next = p->freeblocks;
        p->freeblocks = b;
    }
    p->state.store(b->code);
    // An interrupt asked for the queue to be served: it is.
    int32_t interrupting = STREAM_INTERRUPT;
    p->pending.compare_exchange_strong(interrupting, 0);
    return true;
}

// An interrupted opening command gives its block back.
void dropcurrent(CDSTREAM *p) {
    Locked held(p);
    if (STREAMBLOCK *b = p->current) {
        b->next = p->freeblocks;
        p->freeblocks = b;
        p->current = nullptr;
    }
}

// Fits the reads to the file's block size: whole blocks, at least one, and at most half
// the ring, so that a chunk being assembled and the next read always fit the ring.
bool fitblocks(CDSTREAM *p, int32_t blocksize) {
    if (blocksize <= 0) return false;
    if (blocksize > p->size) {
        if (p->report)
            FATALERROR("Stream buffer too small (%d) for a disk block (%d)", p->size, blocksize);
        monoprintf("STREAMER: BUFFER OF %d TOO SMALL FOR A DISK BLOCK OF %d\n", p->size, blocksize);
        return false;
    }
    if (2 * blocksize > p->size) {
        monoprintf("STREAM BUFFER IS TOO SMALL TO FIT TWO BLOCKS!!!\n");
        return false;
    }
    const int32_t most = p->size / (2 * blocksize);
    p->blocksperread = std::clamp(p->readrequest / blocksize, 1, most);
    p->readsize = p->blocksperread * blocksize;
    p->blocksize = blocksize;
    return true;
}

void openstep(CDSTREAM *p) {
    const int32_t code = p->command;
    closefile(p);
    {
        Locked held(p);
        STREAMBLOCK *b = p->current;
        if (!b) {
            p->state.store(STREAM_IDLE);
            return;
        }
        p->current = nullptr;
        std::memcpy(p->filename, b->name, sizeof p->filename);
        b->next = p->freeblocks;
        p->freeblocks = b;
    }
    int32_t handle = 0, offset = 0, size = 0, blocksize = 0;
    int opened;
    {
        FATALREPORTS quiet(0); // a missing file is the streamer's to report
        opened = openblockhandle(p->filename, &handle, &offset, &size, &blocksize);
    }
    p->failed.store(0);
    if (!opened) {
        damaged(p, "the file cannot be opened");
    } else if (!fitblocks(p, blocksize)) {
        closeblockhandle(handle);
        opened = 0;
    }
    if (opened) {
        p->file = handle;
        p->datastart = offset;
        p->filesize = size;
        p->fileend = offset + size;
        p->fileopen.store(1);
    }
    p->seektarget = p->datastart + p->argument;
    if (code == STREAM_OPEN || code == STREAM_PREP) {
        Locked held(p);
        resetring(p);
    }
    if (code == STREAM_PREP || code == STREAM_QUEUE)
        p->state.store(STREAM_IDLE);
    else if (code == STREAM_RESTART || code == STREAM_LOAD)
        p->state.store(STREAM_REWIND);
    else
        p->state.store(STREAM_CONTINUE);
}

void rewindstep(CDSTREAM *p) {
    {
        Locked held(p);
        for (CDSTREAM *r = p; r; r = r->next) emptyring(r);
    }
    p->state.store(p->command == STREAM_LOAD ? STREAM_IDLE : STREAM_SEEK);
    setevent(p->done);
}

// Starts reading at the seek target: a seek (code 2) resets the ring, the others read on
// into it as it stands. The file is read from the block holding the target.
void readstep(CDSTREAM *p, bool reset) {
    {
        Locked held(p);
        if (reset)
            resetring(p);
        else
            p->write = p->parse;
    }
    if (!p->file) {
        p->state.store(endofdata(p));
        return;
    }
    const int32_t target = std::clamp(p->seektarget, p->datastart, p->fileend);
    p->position = seekblockhandlea(p->file, target - target % p->blocksize);
    p->skip = std::max(target - p->position, 0);
    p->state.store(STREAM_PARSE);
}

void streamreaderthread() {
    CDSTREAM *p = primarycdstream.load();
    setevent(p->done); // started
    for (;;) {
        const int32_t command = p->pending.exchange(0);
        if (command == STREAM_STOP) break;
        if (command == STREAM_INTERRUPT) {
            dropcurrent(p);
            p->state.store(STREAM_IDLE);
        }
        switch (p->state.load()) {
            case STREAM_IDLE:
                if (!takecommand(p)) waitevent(p->wake);
                break;
            case STREAM_OPEN:
            case STREAM_RESTART:
            case STREAM_APPEND:
            case STREAM_PREP:
            case STREAM_QUEUE:
            case STREAM_LOAD: openstep(p); break;
            case STREAM_REWIND: rewindstep(p); break;
            case STREAM_SEEK: readstep(p, true); break;
            case STREAM_CONTINUE: readstep(p, false); break;
            case STREAM_PARSE: p->state.store(parsechunk(p)); break;
            default: p->state.store(STREAM_IDLE); break;
        }
    }
    closefile(p);
    p->state.store(STREAM_STOP);
    setevent(p->done);
}

// ---- commands (under the primary's lock)

STREAMBLOCK *getstreamblock(CDSTREAM *p) {
    STREAMBLOCK *b = p->freeblocks;
    if (b) {
        p->freeblocks = b->next;
        b->next = nullptr;
    }
    return b;
}

void queueblock(CDSTREAM *p, STREAMBLOCK *b, const char *name, int32_t code, int32_t argument) {
    std::memset(b->name, 0, sizeof b->name);
    if (name) std::strncpy(b->name, name, sizeof b->name - 1);
    b->code = code;
    b->argument = argument;
    b->next = nullptr;
    if (p->queuetail)
        p->queuetail->next = b;
    else
        p->queuehead = b;
    p->queuetail = b;
}

int dropqueue(CDSTREAM *p) {
    int dropped = 0;
    while (STREAMBLOCK *b = p->queuehead) {
        p->queuehead = b->next;
        b->next = p->freeblocks;
        p->freeblocks = b;
        dropped++;
    }
    p->queuetail = nullptr;
    return dropped;
}

void interrupt(CDSTREAM *p) {
    int32_t none = 0;
    p->pending.compare_exchange_strong(none, STREAM_INTERRUPT);
}

CDSTREAM *allocring(const char *recordname, size_t recordsize, int32_t buffersize,
                    uint32_t heapflags, int32_t *size) {
    const int64_t rounded =
        (static_cast<int64_t>(std::max(buffersize, 1)) + STREAM_BUFFERSTEP - 1) /
        STREAM_BUFFERSTEP * STREAM_BUFFERSTEP;
    void *buffer = rounded <= INT32_MAX
                       ? reservememadr("CDBUFFER", static_cast<int32_t>(rounded), heapflags)
                       : nullptr;
    void *record =
        buffer ? reservememadr(recordname, static_cast<int32_t>(recordsize), heapflags) : nullptr;
    if (!record) {
        if (buffer) releasememadr(buffer);
        FATALERROR("Memory allocation failure");
    }
    std::memset(buffer, 0, static_cast<size_t>(rounded));
    std::memset(record, 0, recordsize);
    // Clearing has made the pages resident already; touch them as well once the page
    // size is known.
    if (mempagesize.load()) {
        touchmempages(buffer, static_cast<size_t>(rounded));
        touchmempages(record, recordsize);
    }
    *size = static_cast<int32_t>(rounded);
    auto *s = static_cast<CDSTREAM *>(record);
    s->buffer = static_cast<uint8_t *>(buffer);
    return s;
}

void setring(CDSTREAM *s, uint8_t *buffer, int32_t size) {
    s->buffer = buffer;
    s->start = s->write = s->parse = s->read = s->reclaim = buffer;
    s->end = buffer + size;
    s->size = size;
}

void freestream(CDSTREAM *s) {
    uint8_t *buffer = s->buffer;
    s->~CDSTREAM();
    releasememadr(buffer);
    releasememadr(s);
}

} // namespace

// ---- making and deleting streams

void setstreamblocks(int n) {
    streamblockcount.store(n);
    if (n < 1) FATALERROR("setstreamblocks - ILLEGAL NUMBER OF BLOCKS SET (%d)\n", n);
}

size_t cdstreamrecordsize() {
    return sizeof(CDSTREAM) +
           static_cast<size_t>(std::max(streamblockcount.load(), 0)) * sizeof(STREAMBLOCK);
}

CDSTREAM *newcdstream(int32_t buffersize, int32_t readsize, uint32_t heapflags) {
    const int count = std::max(streamblockcount.load(), 0);
    int32_t size = 0;
    CDSTREAM *s = allocring("CDSTREAM", cdstreamrecordsize(), buffersize, heapflags, &size);
    s->blockcount = count;
    initcdstream(s, size, readsize, 1);
    return s;
}

int initcdstream(CDSTREAM *record, int32_t size, int32_t readsize, int report) {
    if (!record) return 0;
    if (primarycdstream.load()) {
        if (report) FATALERROR("initstream - STREAM HAS NOT BEEN DEINITIALIZED (delstream)\n");
        return 0;
    }
    uint8_t *buffer = record->buffer;
    const int32_t count = record->blockcount;
    auto *p = new (record) CDSTREAM{};
    setring(p, buffer, size);
    p->primary = p;
    p->readrequest = readsize;
    p->report = report;
    p->blockcount = count;
    p->blocks = reinterpret_cast<STREAMBLOCK *>(p + 1);
    for (int32_t i = count - 1; i >= 0; i--) {
        p->blocks[i].next = p->freeblocks;
        p->freeblocks = &p->blocks[i];
    }
    p->state.store(STREAM_IDLE);
    p->done = createevent();
    p->wake = createevent();
    p->lock = allocmutex();
    primarycdstream.store(p);
    if (!p->done || !p->wake || !p->lock || !createthread(streamreaderthread, 0, 1, &p->thread))
        FATALERROR("initcdstream - FAILED TO CREATE CDSTREAM STREAMREADER THREAD.\n");
    waitreader(p);
    return 1;
}

CDSTREAM *newseccdstream(uint32_t tagvalue, uint32_t tagmask, int32_t buffersize,
                         uint32_t heapflags) {
    CDSTREAM *p = primarycdstream.load();
    if (!p) FATALERROR("newseccdstream - STREAM HAS NOT BEEN INITIALIZED (initstream)\n");
    int32_t size = 0;
    CDSTREAM *record = allocring("SECCDSTREAM", sizeof(CDSTREAM), buffersize, heapflags, &size);
    uint8_t *buffer = record->buffer;
    auto *s = new (record) CDSTREAM{};
    setring(s, buffer, size);
    s->tagvalue = tagvalue;
    s->tagmask = tagmask;
    s->primary = p;
    s->lock = p->lock;
    s->state.store(STREAM_IDLE);
    Locked held(p);
    CDSTREAM *last = p;
    while (last->next) last = last->next;
    last->next = s;
    return s;
}

void delstream(CDSTREAM *stream) {
    CDSTREAM *p = primarycdstream.load();
    if (!p) FATALERROR("delstream - STREAM HAS NOT BEEN INITIALIZED (initstream)\n");
    if (stream == p) {
        p->pending.store(STREAM_STOP);
        setevent(p->wake);
        waitreader(p);
        jointhread(&p->thread);
        closeevent(p->done);
        closeevent(p->wake);
        freemutex(p->lock);
        primarycdstream.store(nullptr);
        for (CDSTREAM *s = p->next; s;) {
            CDSTREAM *next = s->next;
            freestream(s);
            s = next;
        }
        freestream(p);
        return;
    }
    bool found = false;
    {
        Locked held(p);
        for (CDSTREAM *s = p; s && !found; s = s->next) {
            if (s->next == stream) {
                s->next = stream->next;
                stream->unlinked = 1;
                found = true;
            }
        }
    }
    if (!found) FATALERROR("delstream - STREAM NOT FOUND\n");
    // The reader may be filling it: wait until it has let go.
    setevent(p->wake);
    for (;;) {
        {
            Locked held(p);
            if (p->copying != stream) break;
        }
        threadsleep(1);
    }
    freestream(stream);
}

// ---- commands

int startstream(CDSTREAM *, const char *name, int32_t code, int32_t argument, int report,
                int interrupting) {
    CDSTREAM *p = primarycdstream.load();
    if (!p) {
        if (report) FATALERROR("startstream - STREAM HAS NOT BEEN INITIALIZED (initstream)\n");
        return 0;
    }
    {
        Locked held(p);
        STREAMBLOCK *b = getstreamblock(p);
        if (!b) {
            if (report) FATALERROR("getstreamblock - NO STREAM BLOCKS LEFT\n");
            return 0;
        }
        queueblock(p, b, name, code, argument);
        if (interrupting) interrupt(p);
    }
    setevent(p->wake);
    return 1;
}

int purgestartstream(CDSTREAM *, const char *name, int32_t code, int32_t argument, int report) {
    CDSTREAM *p = primarycdstream.load();
    if (!p) {
        if (report) FATALERROR("purgestartstream - STREAM HAS NOT BEEN INITIALIZED (initstream)\n");
        return 0;
    }
    {
        Locked held(p);
        dropqueue(p);
        STREAMBLOCK *b = getstreamblock(p);
        if (!b) {
            if (report) FATALERROR("getstreamblock - NO STREAM BLOCKS LEFT\n");
            return 0;
        }
        queueblock(p, b, name, code, argument);
        // A busy reader drops its work (a reader writing end markers for a missing file
        // is busy too, without a file open).
        if (p->fileopen.load() || p->state.load() != STREAM_IDLE) interrupt(p);
    }
    setevent(p->wake);
    if (rewinding(code)) waitreader(p);
    return 1;
}

int purgestream(CDSTREAM *) {
    CDSTREAM *p = primarycdstream.load();
    if (!p) return 0;
    Locked held(p);
    return dropqueue(p);
}

int streamblocksfree(int n) {
    CDSTREAM *p = primarycdstream.load();
    if (!p) return 0;
    Locked held(p);
    int count = 0;
    for (STREAMBLOCK *b = p->freeblocks; b && count < n; b = b->next) count++;
    return count >= n ? 1 : 0;
}

namespace {

// The commands that wait their turn in the queue; the others replace the queue.
// seekstream's also interrupts the reader.
int command(CDSTREAM *s, const char *name, int32_t code, int32_t argument, int report) {
    if (code == STREAM_SEEK || code == STREAM_CONTINUE || code == STREAM_APPEND ||
        code == STREAM_QUEUE)
        return startstream(s, name, code, argument, report, code == STREAM_SEEK);
    return purgestartstream(s, name, code, argument, report);
}

} // namespace

int streamfile(CDSTREAM *s, const char *f) { return command(s, f, STREAM_OPEN, 0, 1); }
int seekstream(CDSTREAM *s, int32_t at) { return command(s, nullptr, STREAM_SEEK, at, 1); }
int rewindstream(CDSTREAM *s, int32_t at) { return command(s, nullptr, STREAM_REWIND, at, 1); }
int restartstreamfile(CDSTREAM *s, const char *f) { return command(s, f, STREAM_RESTART, 0, 1); }
int continuestream(CDSTREAM *s, int32_t at) { return command(s, nullptr, STREAM_CONTINUE, at, 1); }
int appendstreamfile(CDSTREAM *s, const char *f) { return command(s, f, STREAM_APPEND, 0, 1); }
int prepstreamfile(CDSTREAM *s, const char *f) { return command(s, f, STREAM_PREP, 0, 1); }
int queuestreamfile(CDSTREAM *s, const char *f) { return command(s, f, STREAM_QUEUE, 0, 1); }
int loadstreamfile(CDSTREAM *s, const char *f) { return command(s, f, STREAM_LOAD, 0, 1); }
int streamfilequiet(CDSTREAM *s, const char *f) { return command(s, f, STREAM_OPEN, 0, 0); }
int seekstreamquiet(CDSTREAM *s, int32_t at) { return command(s, nullptr, STREAM_SEEK, at, 0); }
int rewindstreamquiet(CDSTREAM *s, int32_t at) { return command(s, nullptr, STREAM_REWIND, at, 0); }
int restartstreamfilequiet(CDSTREAM *s, const char *f) {
    return command(s, f, STREAM_RESTART, 0, 0);
}
int continuestreamquiet(CDSTREAM *s, int32_t at) {
    return command(s, nullptr, STREAM_CONTINUE, at, 0);
}
int appendstreamfilequiet(CDSTREAM *s, const char *f) { return command(s, f, STREAM_APPEND, 0, 0); }
int prepstreamfilequiet(CDSTREAM *s, const char *f) { return command(s, f, STREAM_PREP, 0, 0); }
int queuestreamfilequiet(CDSTREAM *s, const char *f) { return command(s, f, STREAM_QUEUE, 0, 0); }
int loadstreamfilequiet(CDSTREAM *s, const char *f) { return command(s, f, STREAM_LOAD, 0, 0); }

// ---- the consumer

STREAMCHUNK *getstreamchunk(CDSTREAM *stream) {
    if (!stream) FATALERROR("getstreamchunk - STREAM POINTER IS NULL.\n");
    CDSTREAM *p = stream->primary;
    const int32_t state = p->state.load();
    if (state == STREAM_OPEN || state == STREAM_SEEK) return nullptr;
    Locked held(p);
    if (p->queuehead && rewinding(p->queuehead->code)) return nullptr;
    CDSTREAM *r = stream;
    if (r->read == r->parse) return nullptr;
    if (atwrap(r, r->read)) {
        r->read = r->start;
        p->waiting.store(0);
        setevent(p->wake); // the reader may be waiting for the wrap marker to come free
        if (r->read == r->parse) return nullptr;
    }
    uint8_t *at = r->read;
    const auto length = static_cast<int32_t>(chunklength(at));
    r->read += length;
    if (marker(at) == STREAM_EOF) {
        putmarker(at, STREAM_CONSUMED);
        setevent(p->wake);
        return STREAM_END;
    }
    r->buffered -= length - STREAMCHUNK_HEAD;
    r->taken += length - STREAMCHUNK_HEAD;
    return reinterpret_cast<STREAMCHUNK *>(at);
}

void releasestreamchunk(CDSTREAM *stream, STREAMCHUNK *chunk) {
    if (!stream || !chunk || chunk == STREAM_END) return;
    CDSTREAM *p = stream->primary;
    const auto *want = reinterpret_cast<const uint8_t *>(chunk);
    {
        Locked held(p);
        // Only a chunk taken and not yet released is marked.
        for (uint8_t *at = stream->reclaim; at != stream->read;) {
            if (atwrap(stream, at)) {
                at = stream->start;
                continue;
            }
            if (at == want) {
                putmarker(at, STREAM_CONSUMED);
                break;
            }
            at += chunklength(at);
        }
        const uint8_t *before = stream->reclaim;
        reclaimring(stream);
        // Room came free: the reader waits no longer once it has looked again.
        if (stream->reclaim != before) p->waiting.store(0);
    }
    setevent(p->wake);
}

int32_t streambuffered(CDSTREAM *stream) {
    if (!stream) return 0;
    Locked held(stream->primary);
    return stream->buffered;
}

int streamidle() {
    CDSTREAM *p = primarycdstream.load();
    if (!p) return 1;
    Locked held(p);
    return p->state.load() == STREAM_IDLE && !p->queuehead ? 1 : 0;
}

int streamwaiting(CDSTREAM *stream) { return stream ? stream->primary->waiting.load() : 0; }

int streamfailed(CDSTREAM *stream) { return stream ? stream->primary->failed.load() : 0; }

void streamsettle(CDSTREAM *stream) {
    if (!stream || !plat_clock()->manual) return;
    while (!streamidle() && !streamwaiting(stream)) std::this_thread::yield();
}

int streamfinished(CDSTREAM *stream, STREAMCHUNK *last) {
    if (last == STREAM_END) return 1;
    if (last || !streamidle()) return 0;
    if (!stream) return 1;
    // The reader makes a chunk whole before it goes idle: an idle reader has left whatever
    // it cut in the ring, and a chunk without data (an end chunk) counts no buffered bytes.
    Locked held(stream->primary);
    const bool waiting = stream->read != stream->parse &&
                         (!atwrap(stream, stream->read) || stream->start != stream->parse);
    return stream->buffered == 0 && !waiting ? 1 : 0;
}
