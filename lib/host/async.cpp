// The async loader.
#include "async.h"

#include "fatal.h"
#include "fileio.h"
#include "iocoord.h"
#include "mem.h"
#include "systask.h"

#include <cstring>
#include <new>

// Null while the loader is not running. initasync sets it before the thread starts, and delasync
// clears it after the thread has been joined.
std::atomic<ASYNCREADER *> asyncreader{nullptr};
THREAD asyncthread;

namespace {

// The disk reads about 270 bytes a millisecond, plus the drive's access allowance.
constexpr int32_t ASYNC_BYTESPERMS = 270;

// Kept outside the reader record, so numbering goes on across delasync and initasync and an id
// from an earlier run is not handed out again at once.
std::atomic<uint32_t> requestcounter{0};

// Zero is the queueing calls' failure answer, so it is skipped. At 0xFFFFFFFF the sum wraps to 0
// and the loop runs once more, giving 1.
uint32_t nextid() {
    uint32_t id;
    do id = requestcounter.fetch_add(1) + 1;
    while (id == 0);
    return id;
}

// Fetches the reader for the public calls that cannot work without one; operation only names the
// caller in the message.
ASYNCREADER *started(const char *operation) {
    ASYNCREADER *r = asyncreader.load();
    if (!r) FATALERROR("%s - MUST CALL initasync FIRST\n", operation);
    return r;
}

// The queues link nodes, not requests. The cast holds only while link is the first member of
// ASYNCREQUEST; a null node stays a null request, which the callers test for.
ASYNCREQUEST *asrequest(QNODE *node) { return reinterpret_cast<ASYNCREQUEST *>(node); }

int hasid(QNODE *node, void *id) { return asrequest(node)->id == *static_cast<uint32_t *>(id); }

// Takes the request out of the queue as well as finding it, so the caller owns it and must put it
// on some queue again. Null when no request there has that id.
ASYNCREQUEST *fetchid(QUEUE *q, uint32_t id) { return asrequest(qfetch(q, hasid, &id)); }

// data has three states: null for nothing loaded, the marker for bytes lying in the caller's own
// memory, and otherwise a block reserved by the loader. Only the last may be released here.
void freedata(ASYNCREADER *r, ASYNCREQUEST *q) {
    if (q->data && q->data != r->marker) releasememadr(q->data);
    q->data = nullptr;
}

void freename(ASYNCREQUEST *q) {
    if (q->name) releasememadr(q->name);
    q->name = nullptr;
}

// Takes the request's name into out and frees its copy; false when it is missing or
// longer than 255 characters.
bool takename(ASYNCREQUEST *q, char (&out)[ASYNC_NAMESIZE]) {
    // A missing name is given the length ASYNC_NAMESIZE, so it fails the same test as one that is
    // too long. A name of 255 characters passes and copies 256 bytes with its terminator.
    const char *name = q->name;
    const size_t length = name ? std::strlen(name) : ASYNC_NAMESIZE;
    const bool fits = length < ASYNC_NAMESIZE;
    if (fits) std::memcpy(out, name, length + 1);
    freename(q);
    return fits;
}

// What a queueing call asks for.
struct ASK {
    int32_t kind;
    const char *name;
    void *destination;
    int32_t offset, size, capacity;
    uint32_t heapflags;
    ASYNCCALLBACK callback;
};

// Takes a request from the free queue, fills it in and hands it to the thread. Answers its id, or
// 0 when no request is free or the name cannot be copied; it does not wait for a free one.
uint32_t queuerequest(const char *operation, const ASK &ask) {
    ASYNCREADER *r = started(operation);
    ASYNCREQUEST *q = asrequest(qpop(&r->freeq));
    if (!q) return 0;
    q->name = nullptr;
    // The name is copied because the thread opens the file later, when the caller's string may be
    // gone.
    if (ask.name) {
        const size_t length = std::strlen(ask.name);
        q->name =
            static_cast<char *>(reservememadr("asyncfile", static_cast<int32_t>(length + 1), 0));
        if (!q->name) {
            // The request goes back to the free queue, or each failed copy would leave one fewer
            // to use.
            qbottom(&r->freeq, &q->link);
            return 0;
        }
        std::memcpy(q->name, ask.name, length + 1);
    }
    q->id = nextid();
    q->destination = ask.destination;
    q->offset = ask.offset;
    q->size = ask.size;
    q->capacity = ask.capacity;
    q->heapflags = ask.heapflags;
    q->data = nullptr;
    q->kind.store(ask.kind);
    q->callback = ask.callback;
    // The id is read before the request is queued: from then on the thread owns it, and it may be
    // served and reused before this call returns.
    const uint32_t id = q->id;
    qbottom(&r->pendingq, &q->link);
    // Set after queueing, so a thread woken by it finds the request.
    setevent(r->event.load());
    return id;
}

// The top-up the audio stream gets before a read of that many bytes.
void topup(int32_t bytes) {
    // A read of 27000 bytes asks for 100 ms plus the access time. The division drops the
    // remainder, so fewer than 270 bytes ask for the access time alone.
    requesttopup(bytes / ASYNC_BYTESPERMS + driveaccesstime());
    waittopupstream();
}

// Reads count bytes at position of the open file into destination, holding the drive's
// lock; true when all of them came.
bool readat(int32_t handle, int32_t position, void *destination, int32_t count) {
    filelock(handle);
    // A seek that lands elsewhere skips the read and counts as 0 bytes, which fails the comparison
    // below because the callers pass a positive count.
    const bool placed = seekhandle(handle, position) == position;
    const int32_t got = placed ? readhandle(handle, destination, count) : 0;
    fileunlock(handle);
    return got == count;
}

void closesegment(ASYNCREADER *r) {
    // A zero handle means no segment file is open, so closing twice does no harm.
    if (r->file) closehandle(r->file);
    r->file = r->fileoffset = r->filesize = 0;
}

// Opens, checks, reads and closes one file. Failure is reported through kind alone; finish then
// drops any block reserved here.
void servewholefile(ASYNCREADER *r, ASYNCREQUEST *q) {
    char name[ASYNC_NAMESIZE];
    int32_t handle = 0, offset = 0, length = 0;
    if (!takename(q, name) || !openhandlequiet(name, &handle, &offset, &length, 0)) {
        q->kind.store(ASYNC_FAILED);
        return;
    }
    q->size = length;
    // An empty file counts as a failure. The capacity is checked only for a caller's buffer, since
    // the loader's own block is reserved at the file's exact length.
    if (length <= 0 || (q->destination && length > q->capacity)) {
        closehandle(handle);
        q->kind.store(ASYNC_FAILED);
        return;
    }
    if (q->destination) {
        // The marker makes data non-null, which the status calls read as success, without making
        // the loader the owner of the buffer.
        q->data = r->marker;
    } else {
        q->data = reservememadr(name, length, q->heapflags);
        q->destination = q->data;
        if (!q->data) {
            closehandle(handle);
            q->kind.store(ASYNC_FAILED);
            return;
        }
    }
    topup(length);
    if (!readat(handle, offset, q->destination, length)) q->kind.store(ASYNC_FAILED);
    closehandle(handle);
}

// The old segment file is closed first, whatever follows, so a request without a name simply
// closes it. The file opened here serves the later segment requests until the next change.
void servesetfile(ASYNCREADER *r, ASYNCREQUEST *q) {
    closesegment(r);
    if (!q->name) return;
    char name[ASYNC_NAMESIZE];
    if (!takename(q, name)) return;
    requesttopup(driveaccesstime());
    waittopupstream();
    openhandlequiet(name, &r->file, &r->fileoffset, &r->filesize, 0);
}

void servesegment(ASYNCREADER *r, ASYNCREQUEST *q) {
    // Summed in 64 bits: an offset and a size of 2000000000 each give 4000000000, which is past
    // the file's end, where a 32-bit sum would overflow.
    const int64_t end = static_cast<int64_t>(q->offset) + q->size;
    if (!r->file || !q->destination || q->offset < 0 || q->size <= 0 || end > r->filesize) {
        q->kind.store(ASYNC_FAILED);
        return;
    }
    q->data = r->marker;
    topup(q->size);
    // The request's offset counts from the start of the file, which itself begins at fileoffset
    // within the handle.
    if (!readat(r->file, r->fileoffset + q->offset, q->destination, q->size))
        q->kind.store(ASYNC_FAILED);
}

// Files a served request: a failed one loses its block; it waits for its callback or for
// collection. Only then does it stop being the current request.
void finish(ASYNCREADER *r, ASYNCREQUEST *q, int32_t kind) {
    // Tests the kind read before serving, as q->kind may have become ASYNC_FAILED since. A file
    // change has no result to collect, so its request is free again at once.
    if (kind == ASYNC_SETFILE) {
        freename(q);
        qbottom(&r->freeq, &q->link);
    } else {
        if (q->kind.load() == ASYNC_FAILED) {
            freedata(r, q);
            q->destination = nullptr;
        }
        qbottom(q->callback ? &r->callbackq : &r->doneq, &q->link);
    }
    // Cleared last, because cancelasyncload waits for this change and then looks for the request
    // in the done and callback queues.
    r->current.store(nullptr);
}

void asyncthreadfunc() {
    ASYNCREADER *r = asyncreader.load();
    EVENT event = createevent();
    r->current.store(nullptr);
    r->event.store(event); // initasync goes on from here
    while (!r->stop.load()) {
        qlock(&r->pendingq);
        ASYNCREQUEST *q = asrequest(qpop(&r->pendingq));
        r->current.store(q); // under the pending queue's lock, so a canceller sees it somewhere
        qunlock(&r->pendingq);
        if (!q) {
            // Sleeps until queuerequest, cancelasyncload or delasync sets the event, then looks at
            // stop and the queue again.
            waitevent(event);
            continue;
        }
        // Read once and kept: a canceller may overwrite the field during the read, and finish must
        // still know what sort of request it was.
        const int32_t kind = q->kind.load();
        switch (kind) {
            case ASYNC_FAILED: // cancelled before it was served
                freename(q);
                break;
            case ASYNC_WHOLEFILE: servewholefile(r, q); break;
            case ASYNC_SETFILE: servesetfile(r, q); break;
            case ASYNC_SEGMENT: servesegment(r, q); break;
            default: FATALERROR("asyncthreadfunc - INVALID REQUEST IN QUEUE.\n");
        }
        finish(r, q, kind);
        threadsleep(1);
    }
    // Requests still pending when stop is seen are not served; delasync frees them after the join.
    closesegment(r);
    r->current.store(nullptr);
}

// Frees what the requests own and then the queue. The requests themselves lie in the reader's
// block and go with it.
void freequeue(ASYNCREADER *r, QUEUE *q) {
    while (ASYNCREQUEST *request = asrequest(qpop(q))) {
        freename(request);
        freedata(r, request);
    }
    qfree(q);
}

} // namespace

void initasync(int count, int32_t) {
    if (asyncreader.load()) delasync();
    if (count < 0) count = 0;
    // Twice the asked count is reserved, so a count of 10 allows 20 requests in flight or waiting
    // to be collected. With 0, each queueing call answers 0.
    const int32_t requests = 2 * count;
    const size_t bytes = sizeof(ASYNCREADER) + static_cast<size_t>(requests) * sizeof(ASYNCREQUEST);
    void *block = reservememadr("asyncreader", static_cast<int32_t>(bytes), 0);
    if (!block) FATALERROR("initasync - FAILED TO ALLOCATE %d REQUESTS.\n", requests);
    auto *r = new (block) ASYNCREADER{};
    // The record's own address serves as the marker, as no block reserved for a file can have it.
    r->marker = r;
    r->count = requests;
    // The requests lie directly behind the record in the same block, so a single release frees
    // both.
    r->requests = reinterpret_cast<ASYNCREQUEST *>(r + 1);
    for (QUEUE *q : {&r->freeq, &r->doneq, &r->callbackq, &r->pendingq}) qinit(q, nullptr, 0);
    for (int32_t i = 0; i < requests; i++)
        qbottom(&r->freeq, &(new (&r->requests[i]) ASYNCREQUEST{})->link);
    // Published before the thread is created, because asyncthreadfunc loads this pointer as its
    // first step.
    asyncreader.store(r);
    addsystemtask(asyncrequestdone, 4, 3);
    if (!createthread(asyncthreadfunc, 0, 1, &asyncthread))
        FATALERROR("initasync - FAILED TO START ASYNC I/O THREAD.\n");
    while (!r->event.load()) threadsleep(1);
}

void delasync() {
    ASYNCREADER *r = asyncreader.load();
    if (!r) return;
    // Stop is set before the event, so the woken thread sees it and leaves its loop. The read
    // under way is finished, not broken off.
    r->stop.store(1);
    qlock(&r->pendingq);
    // Marks the request being served as failed, so finish releases its block instead of keeping it
    // for collection.
    if (ASYNCREQUEST *q = r->current.load()) q->kind.store(ASYNC_FAILED);
    qunlock(&r->pendingq);
    setevent(r->event.load());
    // Nothing may be freed before the join, since until then the thread still uses the record and
    // its queues.
    jointhread(&asyncthread);
    closeevent(r->event.exchange(nullptr));
    removesystemtask(asyncrequestdone);
    // Cleared before the queues go, so the loop in asyncrequestdone stops when its callback has
    // called this function.
    asyncreader.store(nullptr);
    // Blocks loaded but not collected are released here. Those already handed out are left alone,
    // as their requests no longer point to them.
    for (QUEUE *q : {&r->pendingq, &r->doneq, &r->callbackq, &r->freeq}) freequeue(r, q);
    releasememadr(r);
}

// The null destination makes servewholefile reserve a block of the file's size with these heap
// flags.
uint32_t asyncloadfile(const char *name, uint32_t heapflags, ASYNCCALLBACK callback) {
    return queuerequest("asyncloadfile",
                        {ASYNC_WHOLEFILE, name, nullptr, 0, 0, 0, heapflags, callback});
}

// Without a callback the request stays in the done queue until it is collected or cancelled, and
// is not free for reuse before that.
uint32_t asyncloadfilenocb(const char *name, uint32_t heapflags) {
    return asyncloadfile(name, heapflags, nullptr);
}

// Loads into the caller's buffer, which must stay valid until the request is done. A file longer
// than capacity fails rather than being cut short.
uint32_t asyncloadfileadr(const char *name, void *destination, int32_t capacity,
                          ASYNCCALLBACK callback) {
    return queuerequest("asyncloadfile",
                        {ASYNC_WHOLEFILE, name, destination, 0, 0, capacity, 0, callback});
}

uint32_t asyncloadfileadrnocb(const char *name, void *destination, int32_t capacity) {
    return asyncloadfileadr(name, destination, capacity, nullptr);
}

// A null name closes the current segment file. The id can cancel the change, but a served change
// gives no status to poll.
uint32_t setasyncfile(const char *name) {
    return queuerequest("setasyncfile", {ASYNC_SETFILE, name, nullptr, 0, 0, 0, 0, nullptr});
}

// Reads from the file last opened through setasyncfile. The range is checked when the request is
// served, so a bad one still gets an id and fails later.
uint32_t asyncloadsegment(int32_t offset, void *destination, int32_t size, ASYNCCALLBACK callback) {
    return queuerequest("asyncloadsegment",
                        {ASYNC_SEGMENT, nullptr, destination, offset, size, 0, 0, callback});
}

uint32_t asyncloadsegmentnocb(int32_t offset, void *destination, int32_t size) {
    return asyncloadsegment(offset, destination, size, nullptr);
}

uint32_t asyncloadsegment0(void *destination, int32_t size, ASYNCCALLBACK callback) {
    return asyncloadsegment(0, destination, size, callback);
}

uint32_t asyncloadsegment0nocb(void *destination, int32_t size) {
    return asyncloadsegment(0, destination, size, nullptr);
}

uint32_t asyncloadchunk(int32_t, void *, int32_t, ASYNCCALLBACK) {
    REPORTERROR("asyncloadchunk - NOT YET IMPLEMENTED.\n");
    return 0;
}

uint32_t asyncloadchunknocb(int32_t offset, void *destination, int32_t size) {
    return asyncloadchunk(offset, destination, size, nullptr);
}

// Looks for the request where it can be in turn: pending, being served, done or awaiting its
// callback. An id found nowhere is ignored, so cancelling a collected request does nothing.
void cancelasyncload(uint32_t id) {
    ASYNCREADER *r = started("cancelasyncload");
    qlock(&r->pendingq);
    if (ASYNCREQUEST *q = fetchid(&r->pendingq, id)) {
        qunlock(&r->pendingq);
        freename(q);
        q->kind.store(ASYNC_FAILED);
        qbottom(&r->freeq, &q->link);
        return;
    }
    // Still under the pending queue's lock. The thread moves a request from the queue to current
    // under that lock, so it cannot slip between the two checks.
    ASYNCREQUEST *current = r->current.load();
    const bool serving = current && current->id == id;
    if (serving) current->kind.store(ASYNC_FAILED);
    qunlock(&r->pendingq);
    if (serving) {
        setevent(r->event.load());
        while (r->current.load() == current) threadsleep(1);
    }
    // After the wait finish has filed the request, so it is taken from its queue here and made
    // free.
    ASYNCREQUEST *q = fetchid(&r->doneq, id);
    if (!q) q = fetchid(&r->callbackq, id);
    if (q) {
        freedata(r, q);
        q->kind.store(ASYNC_FAILED);
        qbottom(&r->freeq, &q->link);
    }
}

// Null means either not finished or failed, and a failed request is used up by the call. A block
// reserved by the loader now belongs to the caller.
void *getasyncreadblock(uint32_t id) {
    ASYNCREADER *r = started("getasyncreadblock");
    ASYNCREQUEST *q = fetchid(&r->doneq, id);
    if (!q) return nullptr;
    void *block = q->data == r->marker ? q->destination : q->data;
    // Forgets the block, so that no later cleanup releases memory the caller holds.
    q->data = nullptr;
    qbottom(&r->freeq, &q->link);
    return block;
}

// Answers 1 with the block, -1 for a failed load and 0 while the id is not in the done queue. Both
// 1 and -1 use the request up, so asking again gives 0.
int getasyncreadresult(uint32_t id, void **block) {
    ASYNCREADER *r = started("getasyncreadresult");
    *block = nullptr;
    ASYNCREQUEST *q = fetchid(&r->doneq, id);
    if (!q) return 0;
    const int status = q->data ? 1 : -1;
    if (q->data) *block = q->data == r->marker ? q->destination : q->data;
    q->data = nullptr;
    qbottom(&r->freeq, &q->link);
    return status;
}

int getasyncreadstatus(uint32_t id) {
    ASYNCREADER *r = started("getasyncreadstatus");
    ASYNCREQUEST *q = fetchid(&r->doneq, id);
    if (!q) return 0;
    const int status = q->data ? 1 : -1;
    // Releases a block the loader reserved, so this call suits loads into the caller's own buffer.
    // To keep a reserved block, use one of the two calls above.
    freedata(r, q);
    qbottom(&r->freeq, &q->link);
    return status;
}

int asyncrequestdone(int, int32_t) {
    ASYNCREADER *r;
    ASYNCREQUEST *q;
    // The record is looked up again each time: a callback may stop the loader.
    while ((r = asyncreader.load()) && (q = asrequest(qpop(&r->callbackq)))) {
        // Copied out first, because once the request is queued again it may be reused before or
        // during the callback.
        const ASYNCCALLBACK callback = q->callback;
        const uint32_t id = q->id;
        // Filed before the callback runs, so the callback can collect a reserved block by its id.
        // A failed load, or one into the caller's buffer, has nothing to collect and is free at
        // once.
        if (!q->data || q->data == r->marker)
            qbottom(&r->freeq, &q->link);
        else
            qbottom(&r->doneq, &q->link);
        callback(id);
    }
    return 0;
}
