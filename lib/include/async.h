// The async loader: whole files, or pieces of one open file, read on a thread of its own
// while the game goes on.
//
// Requests are queued, served one at a time in the order they were made, and collected
// later by their id: by polling (getasyncreadblock, getasyncreadstatus) or through a
// completion callback that the system task asyncrequestdone runs on the pumping thread.
// Before each read the loader asks the audio stream to top up (iocoord.h).
//
// A request moves free -> pending -> current -> done or callback -> (callback run) ->
// done or free -> collected -> free. Every queueing and collecting call before initasync
// is a fatal report; a queueing call with no free request answers 0 and queues nothing.
#pragma once

#include "queue.h"
#include "thread.h"

#include <atomic>
#include <cstdint>

// Called on the pumping thread with the id of a finished request.
using ASYNCCALLBACK = void (*)(uint32_t id);

// Request kinds; a failed or cancelled request has kind ASYNC_FAILED.
enum : int32_t { ASYNC_FAILED = 0, ASYNC_WHOLEFILE = 1, ASYNC_SETFILE = 2, ASYNC_SEGMENT = 3 };

constexpr int ASYNC_NAMESIZE = 256; // names of up to 255 characters are served

struct ASYNCREQUEST {
    QNODE link;                // first: the record is a queue node
    uint32_t id;               // from a running counter; never 0
    void *destination;         // the caller's address, or the loaded block
    int32_t offset;            // segment: from the segment file's data offset
    int32_t size;              // segment: bytes to read; whole file: the file's length
    int32_t capacity;          // whole file to an address: bytes the destination holds
    uint32_t heapflags;        // of a block the loader allocates
    void *data;                // the loaded block, the reader's marker, or null
    char *name;                // a copy in a block named "asyncfile"; null once opened
    std::atomic<int32_t> kind; // ASYNC_...; the canceller may clear it while it is served
    ASYNCCALLBACK callback;    // or null
};

struct ASYNCREADER {
    std::atomic<EVENT> event{nullptr}; // the thread's wake event, null until it runs
    std::atomic<int32_t> stop{0};
    // The open file of segment loads (the loader thread's own).
    int32_t file = 0, fileoffset = 0, filesize = 0;
    std::atomic<ASYNCREQUEST *> current{nullptr}; // the request being served
    void *marker = nullptr; // stands in a request's data when the data went to the caller's address
    QUEUE freeq, doneq, callbackq, pendingq;
    int32_t count = 0; // requests that follow the record in its block
    ASYNCREQUEST *requests = nullptr;
};

// The loader's record (a block named "asyncreader"), null while it is stopped.
extern std::atomic<ASYNCREADER *> asyncreader;
extern THREAD asyncthread;

// Starts the loader with 2 x count requests (a running loader is stopped first) and waits
// until its thread runs. The buffer size is not used: reads go straight to their
// destination.
void initasync(int count, int32_t buffersize = 0);
// Stops the loader: waits for a read in progress (which then fails) and frees the blocks
// of every request not yet collected.
void delasync();

// The whole file into a new block named by the file, allocated with the heap flags.
uint32_t asyncloadfile(const char *name, uint32_t heapflags, ASYNCCALLBACK callback);
uint32_t asyncloadfilenocb(const char *name, uint32_t heapflags);
// The whole file to destination, which holds capacity bytes; a longer file fails.
uint32_t asyncloadfileadr(const char *name, void *destination, int32_t capacity,
                          ASYNCCALLBACK callback);
uint32_t asyncloadfileadrnocb(const char *name, void *destination, int32_t capacity);
// Closes the segment file and, with a name, opens that file for segment loads. Its id is
// never reported finished.
uint32_t setasyncfile(const char *name);
// size bytes at the segment file's data offset + offset into destination. A segment
// outside the file fails.
uint32_t asyncloadsegment(int32_t offset, void *destination, int32_t size, ASYNCCALLBACK callback);
uint32_t asyncloadsegmentnocb(int32_t offset, void *destination, int32_t size);
uint32_t asyncloadsegment0(void *destination, int32_t size, ASYNCCALLBACK callback);
uint32_t asyncloadsegment0nocb(void *destination, int32_t size);

// Chunked loads are not offered: both report "NOT YET IMPLEMENTED" (a fatal report while
// reports are on) and answer 0, queueing nothing.
uint32_t asyncloadchunk(int32_t offset, void *destination, int32_t size, ASYNCCALLBACK callback);
uint32_t asyncloadchunknocb(int32_t offset, void *destination, int32_t size);

// Drops the request: a pending one at once; the one being served fails and the call
// waits until the thread is done with it; a finished one loses its block.
void cancelasyncload(uint32_t id);
// A finished request is collected: its block (the caller owns it now; for a load to an
// address, that address), or null when it failed. Null too while it is not finished.
void *getasyncreadblock(uint32_t id);
// A finished request is collected: 1 and its block (as getasyncreadblock gives it), -1 when it
// failed; 0 while it is not finished or when the id is unknown. The block is null but for 1.
int getasyncreadresult(uint32_t id, void **block);
// A finished request is collected: 1 success, -1 failure (a loaded block is freed); 0 while
// it is not finished or when the id is unknown.
int getasyncreadstatus(uint32_t id);

// The system task (every 4 ticks): runs the callbacks of finished requests, oldest first.
// A request with a block to collect goes to the done queue first, others back to free.
int asyncrequestdone(int argument, int32_t late);
