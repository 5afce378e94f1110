/*
 * Keeps nodes, which it neither allocates nor frees, in a singly linked list with head, tail and
 * an atomic count, each queue under its own mutex. Insertion, removal and searches run under that
 * lock, often through helpers that expect it held already, while qiterate calls out with it
 * released. Nodes can go to either end or be placed by ascending priority; the priority searches
 * depend on that order, so a queue filled with qpush or qbottom may hide nodes from them. Adding
 * or removing a node sets QUEUE_CHANGED, the signal that makes a running qiterate stop.
 */
#include "queue.h"

#include "fatal.h"

namespace {

uint32_t addresspriority(QNODE *node, uintptr_t) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(node));
}

// qfree clears the mutex pointer, so a null mutex means a queue that was freed or whose qinit
// could not get a mutex, and either is reported here by operation.
void checkqueue(QUEUE *q, const char *operation) {
    if (!q || !q->mutex)
        FATALERROR("%s - UNINITIALIZED QUEUE %08x USED.\n", operation,
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(q)));
}

// Holds the queue's lock for a scope.
struct QHOLD {
    QUEUE *q;
    explicit QHOLD(QUEUE *queue) : q(queue) { lockmutex(q->mutex); }
    ~QHOLD() { unlockmutex(q->mutex); }
    QHOLD(const QHOLD &) = delete;
    QHOLD &operator=(const QHOLD &) = delete;
};

uint32_t priorityof(QUEUE *q, QNODE *node) { return q->priority(node, q->user); }

void changed(QUEUE *q) { q->flags.fetch_or(QUEUE_CHANGED); }

// Unlinks the node under the held lock; 0 when it is not in the queue.
int unlink(QUEUE *q, QNODE *node) {
    if (!node || !q->head) return 0;
    if (q->head == node) {
        q->head = node->next;
        if (!q->head) q->tail = nullptr;
    } else {
        // Links run only forward, so taking out a node, the tail included, walks from the head to
        // find the one before it.
        QNODE *before = q->head;
        while (before->next && before->next != node) before = before->next;
        if (before->next != node) return 0;
        before->next = node->next;
        if (q->tail == node) q->tail = before;
    }
    q->count.fetch_sub(1);
    node->next = nullptr;
    changed(q);
    return 1;
}

// Without a test the head matches, so qfind and qfetch with a null test give the first node.
QNODE *findlocked(QUEUE *q, QNODEFUNC test, void *argument) {
    QNODE *node = q->head;
    if (test)
        while (node && !test(node, argument)) node = node->next;
    return node;
}

QNODE *findindexlocked(QUEUE *q, int32_t index) {
    if (index < 0) return nullptr;
    QNODE *node = q->head;
    while (node && index-- > 0) node = node->next;
    return node;
}

// Stops at the first priority not below the wanted one, so the list must ascend: in 10, 20, 30 a
// search for 15 ends at 20 and gives null.
QNODE *findprioritylocked(QUEUE *q, uint32_t priority) {
    QNODE *node = q->head;
    while (node && priorityof(q, node) < priority) node = node->next;
    return node && priorityof(q, node) == priority ? node : nullptr;
}

// Takes the found node out of the queue; a node that cannot be unlinked is a fatal report.
QNODE *fetchfound(QUEUE *q, QNODE *node, const char *message) {
    if (node && !unlink(q, node)) {
        // The lock is released first so that the fatal report does not run with the queue held.
        unlockmutex(q->mutex);
        FATALERROR("%s", message);
    }
    return node;
}

} // namespace

void qinit(QUEUE *q, QPRIORITYFUNC priority, uintptr_t user) {
    q->count.store(0);
    q->flags.store(0);
    q->head = q->tail = nullptr;
    q->priority = priority ? priority : addresspriority;
    q->user = user;
    q->mutex = allocmutex();
    checkqueue(q, "qinit");
}

void qfree(QUEUE *q) {
    checkqueue(q, "qfree");
    freemutex(q->mutex);
    q->mutex = nullptr;
}

void qpush(QUEUE *q, QNODE *node) {
    checkqueue(q, "qpush");
    if (!node) return;
    QHOLD hold(q);
    node->next = q->head;
    q->head = node;
    if (!q->tail) q->tail = node;
    q->count.fetch_add(1);
    changed(q);
}

void qbottom(QUEUE *q, QNODE *node) {
    checkqueue(q, "qbottom");
    if (!node) return;
    QHOLD hold(q);
    node->next = nullptr;
    if (q->tail)
        q->tail->next = node;
    else
        q->head = node;
    q->tail = node;
    q->count.fetch_add(1);
    changed(q);
}

// Takes the head or the tail; marks the queue changed even when it was empty.
static QNODE *popend(QUEUE *q, bool tail, const char *operation) {
    checkqueue(q, operation);
    QHOLD hold(q);
    QNODE *node = tail ? q->tail : q->head;
    unlink(q, node);
    changed(q);
    return node;
}

QNODE *qpop(QUEUE *q) { return popend(q, false, "qpop"); }
QNODE *qpoplast(QUEUE *q) { return popend(q, true, "qpoplast"); }

// Goes in before the first node whose priority is not lower, so equal priorities come out newest
// first: a new 20 in 10, 20, 30 lands at index 1.
void qinsert(QUEUE *q, QNODE *node) {
    checkqueue(q, "qinsert");
    if (!node) return;
    QHOLD hold(q);
    const uint32_t p = priorityof(q, node);
    QNODE *before = nullptr;
    QNODE *at = q->head;
    while (at && priorityof(q, at) < p) {
        before = at;
        at = at->next;
    }
    node->next = at;
    if (before)
        before->next = node;
    else
        q->head = node;
    if (!at) q->tail = node;
    q->count.fetch_add(1);
    changed(q);
}

int qremove(QUEUE *q, QNODE *node) {
    checkqueue(q, "qremove");
    QHOLD hold(q);
    return unlink(q, node);
}

uint32_t qlength(QUEUE *q) {
    checkqueue(q, "qlength");
    return q->count.load();
}

int32_t qposition(QUEUE *q, QNODE *node) {
    checkqueue(q, "qposition");
    if (!node) return -1;
    QHOLD hold(q);
    const uint32_t p = priorityof(q, node);
    int32_t index = 0;
    for (QNODE *at = q->head; at; at = at->next, index++) {
        if (at == node) return index;
        if (priorityof(q, at) > p) break;
    }
    return -1;
}

// The wider result keeps -1 for an empty queue apart from the priority 0xFFFFFFFF.
int64_t qlowpriority(QUEUE *q) {
    checkqueue(q, "qlowpriority");
    QHOLD hold(q);
    return q->head ? static_cast<int64_t>(priorityof(q, q->head)) : -1;
}

int64_t qhighpriority(QUEUE *q) {
    checkqueue(q, "qhighpriority");
    QHOLD hold(q);
    return q->tail ? static_cast<int64_t>(priorityof(q, q->tail)) : -1;
}

QNODE *qfind(QUEUE *q, QNODEFUNC test, void *argument) {
    checkqueue(q, "qfind");
    QHOLD hold(q);
    return findlocked(q, test, argument);
}

QNODE *qfindindex(QUEUE *q, int32_t index) {
    checkqueue(q, "qfindindex");
    QHOLD hold(q);
    return findindexlocked(q, index);
}

QNODE *qfindpriority(QUEUE *q, uint32_t priority) {
    checkqueue(q, "qfindpriority");
    QHOLD hold(q);
    return findprioritylocked(q, priority);
}

QNODE *qfetch(QUEUE *q, QNODEFUNC test, void *argument) {
    checkqueue(q, "qfetch");
    QHOLD hold(q);
    return fetchfound(q, findlocked(q, test, argument),
                      "qfetch - FOUND ELEMENT THAT COULD NOT BE REMOVED!");
}

QNODE *qfetchindex(QUEUE *q, int32_t index) {
    checkqueue(q, "qfetchindex");
    QHOLD hold(q);
    return fetchfound(q, findindexlocked(q, index),
                      "qfetchindex - FOUND ELEMENT THAT COULD NOT BE REMOVED!");
}

QNODE *qfetchnext(QUEUE *q, QNODE *node, int32_t n) {
    checkqueue(q, "qfetchnext");
    if (!node || n < 0) return nullptr;
    QHOLD hold(q);
    QNODE *at = node->next;
    while (at && n-- > 0) at = at->next;
    return fetchfound(q, at, "qfetchnext - FOUND ELEMENT THAT COULD NOT BE REMOVED!");
}

QNODE *qfetchpriority(QUEUE *q, uint32_t priority) {
    checkqueue(q, "qfetchpriority");
    QHOLD hold(q);
    return fetchfound(q, findprioritylocked(q, priority),
                      "qfetchpriority - FOUND ELEMENT THAT COULD NOT BE REMOVED!");
}

// Calls function for node after node with the lock released, until it returns 0 or the queue
// changes. Gives -1 when the end was reached without a change, otherwise the number of calls: a
// function that returns 0 on the third node gives 3. Since node->next is read after the call,
// function must leave the node's memory valid.
int32_t qiterate(QUEUE *q, QNODEFUNC function, void *argument) {
    checkqueue(q, "qiterate");
    uint32_t before;
    QNODE *node;
    {
        QHOLD hold(q);
        before = q->flags.fetch_and(~QUEUE_CHANGED) & QUEUE_CHANGED;
        node = q->head;
    }
    int32_t calls = 0;
    while (node && !(q->flags.load() & QUEUE_CHANGED)) {
        const int goon = function(node, argument);
        calls++;
        if (!goon) changed(q);
        node = node->next;
    }
    QHOLD hold(q);
    const int32_t result = (q->flags.load() & QUEUE_CHANGED) ? calls : -1;
    // A change noted before this walk is put back, so an enclosing walk of the same queue still
    // sees it and stops.
    if (before) changed(q);
    return result;
}

int32_t qsafeiterate(QUEUE *q, QNODEFUNC function, void *argument) {
    checkqueue(q, "qsafeiterate");
    // qiterate locks the same mutex again on this thread, so the mutex must allow nested locking.
    QHOLD hold(q);
    return qiterate(q, function, argument);
}

int qlock(QUEUE *q) {
    if (q) lockmutex(q->mutex);
    return 0;
}

void qunlock(QUEUE *q) {
    if (q) unlockmutex(q->mutex);
}
