// Queues and the mutex pool.
#include "mutex.h"
#include "queue.h"
#include "thread.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks an intrusive queue and a mutex pool, first from one thread and then from four at once.
// The fixture replays a table of operations on a small array of items and compares what each call
// returned, the order left in the list, the count and the tail. The links lie inside the items, so
// the list runs through the array itself and a cast leads from a node back to its item. The
// iteration callbacks share one visit counter, and the thread test shares a mutex, a counter and a
// queue that must be set up before the workers start.
struct Item {
    QNODE link; // first: the queue's link
    uint32_t priority;
    int id;
};

// The cast is right only while link is the first member of Item and the node really lies inside an
// Item; moving link would make the id and priority reads land on other bytes.
Item *item(QNODE *node) { return reinterpret_cast<Item *>(node); }
uint32_t itemPriority(QNODE *node, uintptr_t) { return item(node)->priority; }
int idIs(QNODE *node, void *id) { return item(node)->id == *static_cast<int *>(id) ? 1 : 0; }

// A queue of items 1..9 (priorities from the table) that reads back as a list of ids.
class Queue : public testing::Test {
  protected:
    void SetUp() override {
        qinit(&q, itemPriority, 0);
        // Clears links and priorities left by an earlier case. Each id equals its index, and item
        // 0 is spare because the tables use 0 for no item.
        for (int i = 0; i < 10; i++) items[i] = {{nullptr}, 0, i};
    }
    void TearDown() override { qfree(&q); }
    std::vector<int> order() {
        std::vector<int> ids;
        for (QNODE *n = q.head; n; n = n->next) ids.push_back(item(n)->id);
        return ids;
    }
    QNODE *node(int id) { return &items[id].link; }
    QUEUE q;
    std::array<Item, 10> items;
};

// One operation of the table: its name, the item it takes (0: none) and a number.
enum Op { PUSH, BOTTOM, INSERT, POP, POPLAST, REMOVE, FETCH, FETCHINDEX, FETCHNEXT, FETCHPRIORITY };
struct Step {
    Op op;
    int id = 0;
    int n = 0;
};
struct Case {
    const char *name;
    std::vector<uint32_t> priorities; // of items 1, 2, ...
    std::vector<Step> steps;
    std::vector<int> results; // per step: id returned, 0 for null, or qremove's answer
    std::vector<int> order;   // ids from head to tail at the end
};

TEST_F(Queue, OperationsKeepHeadTailAndCount) {
    const Case cases[] = {
        {"push makes a stack, bottom a line",
         {},
         {{PUSH, 1}, {PUSH, 2}, {BOTTOM, 3}},
         {0, 0, 0},
         {2, 1, 3}},
        {"bottom into an empty queue is also the head",
         {},
         {{BOTTOM, 1}, {PUSH, 2}, {POP}, {POP}, {POP}},
         {0, 0, 2, 1, 0},
         {}},
        {"pop last walks back to the new tail",
         {},
         {{BOTTOM, 1}, {BOTTOM, 2}, {BOTTOM, 3}, {POPLAST}, {BOTTOM, 4}},
         {0, 0, 0, 3, 0},
         {1, 2, 4}},
        {"equal priorities: the newest first",
         {5, 3, 5},
         {{INSERT, 1}, {INSERT, 2}, {INSERT, 3}},
         {0, 0, 0},
         {2, 3, 1}},
        {"insert at both ends",
         {5, 1, 9},
         {{INSERT, 1}, {INSERT, 2}, {INSERT, 3}, {BOTTOM, 4}},
         {0, 0, 0, 0},
         {2, 1, 3, 4}},
        {"removing the tail moves the tail",
         {},
         {{BOTTOM, 1}, {BOTTOM, 2}, {REMOVE, 2}, {BOTTOM, 3}},
         {0, 0, 1, 0},
         {1, 3}},
        {"removing the only node empties it",
         {},
         {{PUSH, 1}, {REMOVE, 1}, {REMOVE, 1}, {BOTTOM, 2}},
         {0, 1, 0, 0},
         {2}},
        {"a node not in the queue is not removed", {}, {{PUSH, 1}, {REMOVE, 2}}, {0, 0}, {1}},
        {"fetch by test",
         {},
         {{BOTTOM, 1}, {BOTTOM, 2}, {BOTTOM, 3}, {FETCH, 0, 2}, {FETCH, 0, 7}},
         {0, 0, 0, 2, 0},
         {1, 3}},
        {"fetch by index; the count is past the end",
         {},
         {{BOTTOM, 1},
          {BOTTOM, 2},
          {BOTTOM, 3},
          {FETCHINDEX, 0, 1},
          {FETCHINDEX, 0, 2},
          {FETCHINDEX, 0, -1}},
         {0, 0, 0, 2, 0, 0},
         {1, 3}},
        {"fetch next: n + 1 places on; none after the tail",
         {},
         {{BOTTOM, 1},
          {BOTTOM, 2},
          {BOTTOM, 3},
          {BOTTOM, 4},
          {FETCHNEXT, 1, 1},
          {FETCHNEXT, 4, 0},
          {FETCHNEXT, 1, 0}},
         {0, 0, 0, 0, 3, 0, 2},
         {1, 4}},
        {"fetch by priority: equal only",
         {2, 4, 6},
         {{INSERT, 1}, {INSERT, 2}, {INSERT, 3}, {FETCHPRIORITY, 0, 5}, {FETCHPRIORITY, 0, 4}},
         {0, 0, 0, 0, 2},
         {1, 3}},
        {"null nodes are left alone",
         {},
         {{PUSH, 0}, {BOTTOM, 0}, {INSERT, 0}, {REMOVE, 0}},
         {0, 0, 0, 0},
         {}},
    };
    for (const Case &c : cases) {
        // The framework has already run SetUp before the first case, so each round frees the queue
        // it finds before making a new one. The last queue is left for the final TearDown.
        TearDown();
        SetUp();
        for (size_t i = 0; i < c.priorities.size(); i++) items[i + 1].priority = c.priorities[i];
        std::vector<int> results;
        for (const Step &s : c.steps) {
            QNODE *n = s.id ? node(s.id) : nullptr;
            QNODE *got = nullptr;
            // Stays 0 for calls that return nothing and for those that return a null node, so the
            // table has one number per step whatever the operation.
            int r = 0;
            int id = s.n;
            switch (s.op) {
                case PUSH: qpush(&q, n); break;
                case BOTTOM: qbottom(&q, n); break;
                case INSERT: qinsert(&q, n); break;
                case POP: got = qpop(&q); break;
                case POPLAST: got = qpoplast(&q); break;
                case REMOVE: r = qremove(&q, n); break;
                case FETCH: got = qfetch(&q, idIs, &id); break;
                case FETCHINDEX: got = qfetchindex(&q, s.n); break;
                case FETCHNEXT: got = qfetchnext(&q, n, s.n); break;
                case FETCHPRIORITY: got = qfetchpriority(&q, static_cast<uint32_t>(s.n)); break;
            }
            if (got) {
                r = item(got)->id;
                EXPECT_EQ(got->next, nullptr) << c.name << ": a node that left keeps no link";
            }
            results.push_back(r);
        }
        EXPECT_EQ(results, c.results) << c.name;
        EXPECT_EQ(order(), c.order) << c.name;
        EXPECT_EQ(qlength(&q), c.order.size()) << c.name;
        // Finds the tail by walking the links, so a stale tail pointer shows even when the order
        // is right. An empty queue leaves this null, and then q.tail must be null too.
        const QNODE *last = nullptr;
        for (QNODE *n = q.head; n; n = n->next) last = n;
        EXPECT_EQ(q.tail, last) << c.name;
    }
}

TEST_F(Queue, Queries) {
    EXPECT_EQ(qlowpriority(&q), -1);
    EXPECT_EQ(qhighpriority(&q), -1);
    EXPECT_EQ(qfind(&q, nullptr, nullptr), nullptr);
    const uint32_t prios[] = {7, 3, 9, 3};
    // Lower priorities stand nearer the head and an equal one goes in front: 7 gives 1, then 3
    // gives 2, 1, then 9 gives 2, 1, 3, and the second 3 gives 4, 2, 1, 3.
    for (int i = 1; i <= 4; i++) {
        items[i].priority = prios[i - 1];
        qinsert(&q, node(i));
    }
    ASSERT_EQ(order(), (std::vector<int>{4, 2, 1, 3}));
    EXPECT_EQ(qlowpriority(&q), 3);
    EXPECT_EQ(qhighpriority(&q), 9);
    EXPECT_EQ(qposition(&q, node(3)), 3); // the tail: count - 1
    EXPECT_EQ(qposition(&q, node(2)), 1);
    items[5].priority = 8;
    EXPECT_EQ(qposition(&q, node(5)), -1); // not in it: gives up at priority 9
    EXPECT_EQ(qfindindex(&q, 4), nullptr); // the count
    EXPECT_EQ(qfindindex(&q, 0), node(4));
    EXPECT_EQ(qfindpriority(&q, 3), node(4));
    EXPECT_EQ(qfindpriority(&q, 8), nullptr);
    EXPECT_EQ(qfind(&q, nullptr, nullptr), node(4));
    int wanted = 1;
    EXPECT_EQ(qfind(&q, idIs, &wanted), node(1));
    EXPECT_EQ(qlength(&q), 4u);
}

TEST(QueueDefault, OrdersByNodeAddress) {
    QUEUE q;
    qinit(&q, nullptr, 0);
    std::array<QNODE, 3> nodes{};
    qinsert(&q, &nodes[2]);
    qinsert(&q, &nodes[0]);
    qinsert(&q, &nodes[1]);
    EXPECT_EQ(qpop(&q), &nodes[0]);
    EXPECT_EQ(qpop(&q), &nodes[1]);
    EXPECT_EQ(qpop(&q), &nodes[2]);
    qfree(&q);
    EXPECT_EQ(q.mutex, nullptr);
}

int visits = 0;
int stopAtSecond(QNODE *, void *) { return ++visits == 2 ? 0 : 1; }
int goOn(QNODE *, void *) {
    visits++;
    return 1;
}
// Returns 1 after a successful removal, which by itself asks to go on; the walk therefore ends
// because the queue changed and not because of the answer.
int removesCurrent(QNODE *node, void *q) {
    visits++;
    return qremove(static_cast<QUEUE *>(q), node);
}

// The cases run on one queue and their order matters: the removal case takes out item 1, so the
// locked walk sees two nodes, and the pops afterwards give items 2 and 3.
TEST_F(Queue, IterateStopsOnZeroOrAChange) {
    for (int i = 1; i <= 3; i++) qbottom(&q, node(i));
    struct IterCase {
        const char *name;
        QNODEFUNC function;
        bool safe;
        // The value is -1 after a full walk, otherwise the place, counted from 1, of the node
        // where it stopped.
        int32_t result;
        int visits;
    };
    const IterCase cases[] = {
        {"every node, nothing changed", goOn, false, -1, 3},
        {"zero at the second node", stopAtSecond, false, 2, 2},
        {"a removal ends the walk", removesCurrent, false, 1, 1},
        {"under the lock: same answers", goOn, true, -1, 2},
    };
    for (const IterCase &c : cases) {
        visits = 0;
        const int32_t r = c.safe ? qsafeiterate(&q, c.function, &q) : qiterate(&q, c.function, &q);
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(visits, c.visits) << c.name;
    }
    // The changed flag survives an iteration that did not change anything.
    EXPECT_EQ(qpop(&q), node(2));
    EXPECT_NE(q.flags.load() & QUEUE_CHANGED, 0u);
    qiterate(&q, goOn, nullptr);
    EXPECT_NE(q.flags.load() & QUEUE_CHANGED, 0u);
    // Popping from an empty queue marks it changed too.
    EXPECT_EQ(qpop(&q), node(3));
    // Cleared first, since the pop before this has set the flag and the check would pass whatever
    // the empty queue did.
    q.flags.store(0);
    EXPECT_EQ(qpop(&q), nullptr);
    EXPECT_NE(q.flags.load() & QUEUE_CHANGED, 0u);
    q.flags.store(0);
    EXPECT_EQ(qpoplast(&q), nullptr);
    EXPECT_NE(q.flags.load() & QUEUE_CHANGED, 0u);
}

void useUninitialised(const char *which) {
    QUEUE q{};
    QNODE n{nullptr};
    const std::string name = which;
    if (name == "qpush") qpush(&q, &n);
    if (name == "qlength") qlength(&q);
    if (name == "qiterate") qiterate(&q, goOn, nullptr);
    if (name == "qfree") qfree(&q);
}

TEST(QueueReports, UninitialisedQueueAndDoubleFree) {
    // The threadsafe style starts the test program again for each death test, and the statement
    // runs in that child, so the double free below does not touch this process's pool.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char *op : {"qpush", "qlength", "qiterate", "qfree"})
        EXPECT_DEATH(useUninitialised(op),
                     std::string(op) + " - UNINITIALIZED QUEUE [0-9a-f]{8} USED")
            << op;
    QUEUE q{};
    qlock(&q); // qlock and qunlock take no check
    qunlock(&q);
    EXPECT_DEATH(
        {
            MUTEX *m = allocmutex();
            freemutex(m);
            freemutex(m);
        },
        "freemutex - FREEING AN UNALLOCATED MUTEX \\([0-9a-f]{8}\\)");
}

// ---- mutexes

TEST(MutexPool, HandsOutFromTheTopAndReusesFreedRecords) {
    MUTEX *a = allocmutex();
    MUTEX *b = allocmutex();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Both records have to come from one block. As freed records go out first, earlier tests that
    // leave several of them waiting can change this order.
    EXPECT_EQ(b, a - 1); // the block is handed out from its highest address down
    EXPECT_EQ(a->tag, 0u);
    freemutex(b);
    EXPECT_EQ(b->tag, MUTEX_FREETAG);
    EXPECT_EQ(allocmutex(), b); // the last freed comes back first
    freemutex(nullptr);         // nothing
    // Growing: far more than one block, all distinct and usable.
    std::set<MUTEX *> seen = {a, b};
    std::vector<MUTEX *> many;
    for (int i = 0; i < 500; i++) {
        MUTEX *m = allocmutex();
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(seen.insert(m).second);
        lockmutex(m);
        unlockmutex(m);
        many.push_back(m);
    }
    for (MUTEX *m : many) freemutex(m);
    freemutex(a);
    freemutex(b);
}

std::atomic<int> inWorkers{0};
MUTEX *shared = nullptr;
// A plain long, so its final value is right only if the mutex keeps the workers apart: 4 workers x
// 1000 rounds = 4000.
long counter = 0;
QUEUE sharedQueue;
std::array<Item, 4000> queueItems;

void lockWorker() {
    // Gives each worker its own number from 0 to 3 and with it its own 1000 items: worker 2 links
    // items 2000 to 2999, so no node goes in twice.
    const int me = inWorkers.fetch_add(1);
    for (int i = 0; i < 1000; i++) {
        lockmutex(shared);
        lockmutex(shared); // recursive
        counter++;
        unlockmutex(shared);
        unlockmutex(shared);
        // The pool and a shared queue from several threads at once.
        MUTEX *m = allocmutex();
        freemutex(m);
        qbottom(&sharedQueue, &queueItems[me * 1000 + i].link);
        // A pop on each odd round makes 500 per worker. The queue cannot be empty here, since a
        // worker pushes before it pops and pushes twice as often, so exactly 4000 - 2000 = 2000
        // nodes remain. The popped node may be another worker's.
        if (i % 2) qpop(&sharedQueue);
    }
}

TEST(MutexPool, LocksExcludeAndPoolAndQueueAreThreadSafe) {
    shared = allocmutex();
    qinit(&sharedQueue, nullptr, 0);
    std::array<THREAD, 4> threads;
    for (THREAD &t : threads) ASSERT_EQ(createthread(lockWorker, 0, 0, &t), 1);
    // Joining comes first because the counter and the links are then read without a lock, and
    // because the queue and the mutex are freed at the end.
    for (THREAD &t : threads) jointhread(&t);
    EXPECT_EQ(counter, 4000);
    EXPECT_EQ(qlength(&sharedQueue), 2000u);
    uint32_t n = 0;
    for (QNODE *node = sharedQueue.head; node; node = node->next) n++;
    EXPECT_EQ(n, 2000u);
    qfree(&sharedQueue);
    freemutex(shared);
}

} // namespace
