// QUEUE: an intrusive singly linked list with its own recursive lock, used as a FIFO, a
// LIFO or a list kept in ascending priority order. Nodes are caller-owned records whose
// first member is a QNODE; a node is in at most one queue, and leaving one clears its
// link.
#pragma once

#include "mutex.h"

#include <atomic>
#include <cstdint>

struct QNODE {
    QNODE *next; // null at the tail
};

// A node's priority; the queue's user value is passed along.
using QPRIORITYFUNC = uint32_t (*)(QNODE *node, uintptr_t user);
// Tests and per-node functions: non-zero means "this one" (find, fetch) or "go on"
// (iterate).
using QNODEFUNC = int (*)(QNODE *node, void *argument);

constexpr uint32_t QUEUE_CHANGED = 0x1; // set by every insertion and removal

struct QUEUE {
    std::atomic<uint32_t> count{0};
    std::atomic<uint32_t> flags{0};
    QNODE *head = nullptr;
    QNODE *tail = nullptr;
    QPRIORITYFUNC priority = nullptr;
    uintptr_t user = 0;
    MUTEX *mutex = nullptr; // null: not initialised
};

// Empties the queue and gives it a lock and a priority function (null: the node's
// address). Every other operation but qlock and qunlock on a queue without its lock is a
// fatal report.
void qinit(QUEUE *q, QPRIORITYFUNC priority, uintptr_t user);
void qfree(QUEUE *q);                // frees the lock; the nodes are left alone
void qpush(QUEUE *q, QNODE *node);   // at the head
void qbottom(QUEUE *q, QNODE *node); // at the tail
QNODE *qpop(QUEUE *q);               // the head, or null
QNODE *qpoplast(QUEUE *q);           // the tail, or null
// Before the first node whose priority is >= the node's: among equals the newest first.
void qinsert(QUEUE *q, QNODE *node);
int qremove(QUEUE *q, QNODE *node); // 1 when it was in the queue
uint32_t qlength(QUEUE *q);
// Index of the node, or -1; the walk gives up at the first node of higher priority.
int32_t qposition(QUEUE *q, QNODE *node);
int64_t qlowpriority(QUEUE *q);                         // of the head; -1 when empty
int64_t qhighpriority(QUEUE *q);                        // of the tail; -1 when empty
QNODE *qfind(QUEUE *q, QNODEFUNC test, void *argument); // null test: the head
QNODE *qfindindex(QUEUE *q, int32_t index);
QNODE *qfindpriority(QUEUE *q, uint32_t priority);
// As the finds, and the node found leaves the queue.
QNODE *qfetch(QUEUE *q, QNODEFUNC test, void *argument);
QNODE *qfetchindex(QUEUE *q, int32_t index);
// The node n + 1 places after the given one (n = 0: its successor).
QNODE *qfetchnext(QUEUE *q, QNODE *node, int32_t n);
QNODE *qfetchpriority(QUEUE *q, uint32_t priority);
// Calls function(node, argument) from the head on, without the lock, until it answers 0
// or the queue changes. -1 when every node was visited and nothing changed, else the
// number of calls.
int32_t qiterate(QUEUE *q, QNODEFUNC function, void *argument);
// qiterate with the lock held throughout: for queues shared between threads.
int32_t qsafeiterate(QUEUE *q, QNODEFUNC function, void *argument);
int qlock(QUEUE *q); // 0
void qunlock(QUEUE *q);
