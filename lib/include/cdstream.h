// The CD streamer: a chunked stream file read on a reader thread of its own into a ring
// buffer, whole disk blocks at a time, and handed to the consumer a complete chunk at a
// time.
//
// Stream file: a sequence of chunks, each an 8-byte head (four tag characters in file
// order, then the chunk's length as a little-endian 32-bit word that counts the head too)
// followed by the data. A chunk tagged "SCEl" ends a piece of the stream: the reader goes
// idle after it. A chunk is at least 8 bytes and at most half the ring it lands in.
//
// One primary stream exists at a time. Secondary streams hang off it: each receives the
// chunks whose tag (read as a big-endian number) ANDed with its mask equals its value,
// into a ring of its own; the rest go to the primary. All share the primary's reader,
// lock and events.
//
// In the ring, three markers stand in place of a tag: STREAM_WRAP (the data goes on at
// the start of the buffer), STREAM_CONSUMED (released by the consumer) and STREAM_EOF (an
// 8-byte chunk written into every ring when the file has been read to its end, or could
// not be opened or read). Every pointer and count is changed under the primary's lock;
// the reader reads the disk and copies outside it, and the consumer reads its chunks
// outside it.
#pragma once

#include "mutex.h"
#include "thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// A chunk's head as it stands in the file and in the ring. Chunks lie at any byte
// offset, so the head is bytes only.
struct STREAMCHUNK {
    char tag[4];       // in file order; a marker replaces it in the ring
    uint8_t length[4]; // little-endian, the head included
};
static_assert(sizeof(STREAMCHUNK) == 8 && alignof(STREAMCHUNK) == 1);
static_assert(offsetof(STREAMCHUNK, length) == 4);

inline uint32_t streamchunklength(const STREAMCHUNK *c) {
    return static_cast<uint32_t>(c->length[0]) | static_cast<uint32_t>(c->length[1]) << 8 |
           static_cast<uint32_t>(c->length[2]) << 16 | static_cast<uint32_t>(c->length[3]) << 24;
}
// The chunk's data, streamchunklength - 8 bytes.
inline const uint8_t *streamchunkdata(const STREAMCHUNK *c) {
    return reinterpret_cast<const uint8_t *>(c + 1);
}

constexpr int32_t STREAMCHUNK_HEAD = 8;
constexpr int32_t STREAM_WRAP = -1;
constexpr int32_t STREAM_CONSUMED = -2;
constexpr int32_t STREAM_EOF = -3;
constexpr char STREAM_ENDTAG[4] = {'S', 'C', 'E', 'l'};
constexpr int32_t STREAM_BUFFERSTEP = 4096; // ring buffers are whole multiples of it
constexpr int STREAM_NAMESIZE = 143;        // a command's file name: 142 characters and the zero
constexpr int STREAM_DEFAULTBLOCKS = 8;

// getstreamchunk's answer at the end of the file.
inline STREAMCHUNK *const STREAM_END = reinterpret_cast<STREAMCHUNK *>(intptr_t{-1});

// Reader states and command codes.
enum : int32_t {
    STREAM_OPEN = 1,  // streamfile
    STREAM_SEEK = 2,  // seekstream
    STREAM_PARSE = 3, // reading and cutting chunks
    STREAM_IDLE = 7,
    STREAM_STOP = 8,
    STREAM_REWIND = 11,    // rewindstream
    STREAM_RESTART = 13,   // restartstreamfile
    STREAM_INTERRUPT = 15, // pending only: drop what is being done and go idle
    STREAM_CONTINUE = 16,  // continuestream
    STREAM_APPEND = 17,    // appendstreamfile
    STREAM_PREP = 18,      // prepstreamfile
    STREAM_QUEUE = 19,     // queuestreamfile
    STREAM_LOAD = 20,      // loadstreamfile
};

// A queued command.
struct STREAMBLOCK {
    STREAMBLOCK *next;
    char name[STREAM_NAMESIZE];
    int32_t argument;
    int32_t code;
};

// A stream: the primary (followed in its block by its command blocks) or a secondary.
struct CDSTREAM {
    // The ring. The bytes from reclaim to write are in use: chunks released or taken
    // (reclaim..read), complete chunks for the consumer (read..parse) and, in the primary,
    // raw file data not yet cut into chunks (parse..write).
    uint8_t *buffer; // the buffer block
    uint8_t *start, *end;
    int32_t size;
    uint8_t *write, *parse, *read, *reclaim;
    int32_t buffered;  // payload bytes of complete chunks not yet taken
    int32_t taken;     // payload bytes taken and not yet released
    uint32_t tagvalue; // secondary: the chunks it receives
    uint32_t tagmask;
    CDSTREAM *next;    // the chain of secondaries, from the primary
    CDSTREAM *primary; // the primary (itself for the primary)
    int32_t unlinked;  // secondary: taken out of the chain by delstream

    // The primary's file and reading (the reader thread's own).
    int32_t file; // block handle, 0 = none
    int32_t datastart, filesize, fileend;
    int32_t position; // where the next disk read starts
    int32_t command;  // the code of the command being carried out, and its argument
    int32_t argument;
    int32_t seektarget;
    int32_t skip;        // bytes to drop at the start of the next read
    int32_t readrequest; // bytes per read asked for
    int32_t readsize;    // bytes per read, whole blocks
    int32_t blocksperread;
    int32_t blocksize;
    char filename[STREAM_NAMESIZE];

    std::atomic<int32_t> state;
    std::atomic<int32_t> pending; // STREAM_STOP or STREAM_INTERRUPT, or 0
    std::atomic<int32_t> waiting; // 1 while the reader waits for the consumer
    std::atomic<int32_t> fileopen;
    // 1 when the data of the file last opened could not be read to its end (a chunk of a
    // length that cannot be, a file cut inside a chunk, a failed read, no such file).
    std::atomic<int32_t> failed;
    char reported[STREAM_NAMESIZE]; // the last file named on standard error as damaged
    int32_t report;                 // failures are fatal reports

    // The command queue, the command being carried out and the free blocks.
    STREAMBLOCK *queuehead, *queuetail, *current, *freeblocks;
    int32_t blockcount;
    STREAMBLOCK *blocks; // blockcount of them, right behind the record
    CDSTREAM *copying;   // the secondary the reader is filling (delstream waits for it)

    THREAD thread;
    EVENT done; // start and stop handshakes, the end of a rewind
    EVENT wake; // auto-reset: commands and releases wake the reader
    MUTEX *lock;
};

// The primary stream, or null.
extern std::atomic<CDSTREAM *> primarycdstream;

// Command blocks for streams made later (8 at first); below 1 is a fatal report (the
// number is kept all the same).
void setstreamblocks(int n);
// The bytes of a primary record with the command blocks setstreamblocks gives.
size_t cdstreamrecordsize();
// A primary stream with a ring of buffersize bytes (rounded up to 4096) reading
// readsize bytes at a time (rounded down to whole disk blocks, at least one); the record
// is a block named "CDSTREAM", the ring one named "CDBUFFER". Failures are fatal reports.
CDSTREAM *newcdstream(int32_t buffersize, int32_t readsize, uint32_t heapflags);
// Makes record the primary stream and starts its reader. The caller gives a record of
// cdstreamrecordsize() bytes whose buffer (size bytes) and blockcount are set. report:
// failures of this stream are fatal reports; without it a second primary answers 0. A
// damaged file is never a fatal report: a chunk whose length cannot be, a file cut inside
// a chunk or a read that fails ends the stream there (every ring gets its end-of-file
// marker), the file named on standard error, and streamfailed answers 1.
int initcdstream(CDSTREAM *record, int32_t size, int32_t readsize, int report);
// A secondary stream receiving the chunks whose masked tag equals tagvalue (record
// "SECCDSTREAM", ring "CDBUFFER").
CDSTREAM *newseccdstream(uint32_t tagvalue, uint32_t tagmask, int32_t buffersize,
                         uint32_t heapflags);
// The primary: stops the reader and frees every stream of the chain. A secondary: takes
// it out of the chain and frees it.
void delstream(CDSTREAM *stream);

// Queues a command; interrupt: the reader drops what it is doing (unless a stop or
// interrupt is pending). 1, or 0 without a primary or a free block (fatal reports with
// report).
int startstream(CDSTREAM *stream, const char *name, int32_t code, int32_t argument, int report,
                int interrupt);
// Drops every queued command and queues this one alone; interrupts the reader while a
// file is open. Rewinding commands (11, 13, 20) wait until the rings are empty.
int purgestartstream(CDSTREAM *stream, const char *name, int32_t code, int32_t argument,
                     int report);
// The number of queued commands dropped.
int purgestream(CDSTREAM *stream);
int streamblocksfree(int n);

// The commands. streamfile: open, reset the ring, read from the start. seekstream: reset
// the ring and read from the offset. rewindstream: empty every ring and read from the
// offset. restartstreamfile: open, empty every ring, read. continuestream: read on from
// the offset into the ring as it stands. appendstreamfile: open the next file and read on
// into the same ring. prepstreamfile: open and reset the ring, no reading.
// queuestreamfile: open, no reading. loadstreamfile: open, empty every ring, stay idle.
// The quiet twins answer 0 where the others make a fatal report.
int streamfile(CDSTREAM *stream, const char *name);
int seekstream(CDSTREAM *stream, int32_t offset);
int rewindstream(CDSTREAM *stream, int32_t offset);
int restartstreamfile(CDSTREAM *stream, const char *name);
int continuestream(CDSTREAM *stream, int32_t offset);
int appendstreamfile(CDSTREAM *stream, const char *name);
int prepstreamfile(CDSTREAM *stream, const char *name);
int queuestreamfile(CDSTREAM *stream, const char *name);
int loadstreamfile(CDSTREAM *stream, const char *name);
int streamfilequiet(CDSTREAM *stream, const char *name);
int seekstreamquiet(CDSTREAM *stream, int32_t offset);
int rewindstreamquiet(CDSTREAM *stream, int32_t offset);
int restartstreamfilequiet(CDSTREAM *stream, const char *name);
int continuestreamquiet(CDSTREAM *stream, int32_t offset);
int appendstreamfilequiet(CDSTREAM *stream, const char *name);
int prepstreamfilequiet(CDSTREAM *stream, const char *name);
int queuestreamfilequiet(CDSTREAM *stream, const char *name);
int loadstreamfilequiet(CDSTREAM *stream, const char *name);

// The next complete chunk of the stream's ring (it stays in place until released), null
// when none is complete yet, STREAM_END once at the end of the file. A null stream is a
// fatal report.
STREAMCHUNK *getstreamchunk(CDSTREAM *stream);
// Marks a chunk that getstreamchunk gave as consumed and wakes the reader. Space comes
// free only up to the oldest chunk not yet released. Anything else is ignored.
void releasestreamchunk(CDSTREAM *stream, STREAMCHUNK *chunk);
// Payload bytes of complete chunks not yet taken; 0 for a null stream.
int32_t streambuffered(CDSTREAM *stream);
// 1 without a primary, or when its reader is idle with nothing queued.
int streamidle();
// 1 while the reader waits for the consumer to free space: set when it finds no room, cleared
// by a release that frees some (until the reader has looked again).
int streamwaiting(CDSTREAM *stream);
// 1 when the reader ended the file last opened before its end because its data is damaged
// or unreadable (the file named on standard error); 0 for a null stream.
int streamfailed(CDSTREAM *stream);
// On the manual clock: returns once the reader has done all it can (idle, or waiting for
// room), so that what the consumer finds at a beat does not depend on the threads' timing.
// On the real clock it returns at once.
void streamsettle(CDSTREAM *stream);
// 1 when last (getstreamchunk's answer) was STREAM_END, or null while the streamer is
// idle with no chunk left in the stream (not even one without data, such as an end chunk).
int streamfinished(CDSTREAM *stream, STREAMCHUNK *last);
