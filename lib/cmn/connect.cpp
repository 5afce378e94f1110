/*
 * Opens, sends on and closes packet connections through the function table of each connection's
 * layer, and gives the active ones a process step from a timer. openconnection sets up the lists
 * on first use. A count of connections whose layer has a process step puts the pump on the timer
 * at the first and takes it off after the last. The pkt functions check an open, ready the record
 * and move it on or off the active and closed lists. closepacketlayer closes what is left and
 * frees both lists.
 */
#include "connect.h"

#include "ddlayer.h"
#include "exitlist.h"
#include "fatal.h"
#include "mem.h"
#include "systask.h"
#include "thread.h"
#include "timer.h"

#include <cstdint>

std::atomic<int32_t> packetlayer_timeout{400};
std::atomic<int32_t> connectioncount{0};
// The lists link records by their link member, and a node is cast straight to PKTCONN, so link
// must stay the first member.
QUEUE pktactivelist;
QUEUE pktclosedlist;

namespace {

constexpr const char *CONNFILE = "cmn\\connect";

std::atomic<int> started{0};
std::atomic<int> pumpon{0};

void pumpadd() {
    pumpon.store(1);
    addsectimer(pumpconnections);
}

void pumpremove() {
    removesectimer(pumpconnections);
    pumpon.store(0);
}

// One fewer connection with a process step; the pump leaves the timer after the last.
void uncount() {
    int32_t n = connectioncount.load();
    // A failed exchange reloads n, so the loop retries with the present count and stops at 0.
    // Afterwards n is the count before the decrease, so 1 means the last one went.
    while (n > 0 && !connectioncount.compare_exchange_weak(n, n - 1)) {
    }
    if (n == 1) pumpremove();
}

bool pktlisted(QUEUE *list, PKTCONN *conn) {
    if (!started.load()) return false;
    qlock(list);
    bool found = false;
    for (QNODE *n = list->head; n && !found; n = n->next) found = n == &conn->link;
    qunlock(list);
    return found;
}

// Closes the first connection of a list; a close that leaves it listed is reported and
// the connection is taken off. False when the list is empty.
bool closefirst(QUEUE *list) {
    QNODE *first = qfind(list, nullptr, nullptr);
    if (!first) return false;
    PKTCONN *conn = reinterpret_cast<PKTCONN *>(first);
    closeconnection(conn);
    // A nonzero result means the close left the node listed; taking it off here lets the loops in
    // restorepacketlayer end.
    if (qremove(list, first))
        reporterror(CONNFILE, __LINE__,
                    "restorepacketlayer -- CONNECTION %08x NOT REMOVED FROM LIST BY CLOSE.\n",
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(conn)));
    return true;
}

} // namespace

int returnzero(PKTCONN *) { return 0; }
int returnzero(PKTCONN *, PKTCONN *) { return 0; }
int returnzero(PKTCONN *, const void *, int) { return 0; }

void initpacketlayer() {
    if (started.load()) return;
    qinit(&pktactivelist, nullptr, 0);
    qinit(&pktclosedlist, nullptr, 0);
    // Set after both queues are ready, since other functions take the flag as leave to use them.
    started.store(1);
    registerexit(closepacketlayer);
}

int openconnection(PKTCONN *conn, const PKTLAYER *layer, const PKTTRANSPORT *transport,
                   int packetsize, int windowexp) {
    if (!layer || !layer->open) return 0;
    initpacketlayer();
    if (conn) {
        // A record that its layer shut down and its owner never closed is closed first,
        // so that its old state is released and the closed list stays whole.
        if (conn->buffer && conn->layer && pktlisted(&pktclosedlist, conn)) closeconnection(conn);
        if (conn->timeout1 == 0) conn->timeout1 = 2;
        if (conn->timeout2 == 0) conn->timeout2 = 4;
        if (conn->timeout3 == 0) conn->timeout3 = 6;
        pktdefaults(conn);
        // The new layer goes in after the stale close above, which has to run through the old one.
        conn->layer = layer;
    }
    const bool counted = conn && layer->process;
    // Counted before the open, so the pump is already on the timer when the layer's open runs; a
    // failed open takes the count back.
    if (counted && connectioncount.fetch_add(1) == 0) pumpadd();
    const int result = layer->open(conn, transport, packetsize, windowexp);
    if (counted && !result) uncount();
    return result;
}

int connectionsend(PKTCONN *conn, const void *data, int length) {
    if (!conn || conn->activity.load() == 0 || !conn->layer || !conn->layer->send) return 0;
    return conn->layer->send(conn, data, length);
}

int closeconnection(PKTCONN *conn) {
    if (!conn || !conn->buffer || !conn->layer || !conn->layer->close) return 0;
    // Read before the close, after which the record may no longer hold it.
    const PKTLAYER *layer = conn->layer;
    const int result = layer->close(conn);
    if (result && layer->process && connectioncount.load() != 0) uncount();
    return result;
}

void restorepacketlayer() {
    if (!started.load()) return;
    // The layers' closes take their connections off the active list themselves.
    while (closefirst(&pktactivelist)) {
    }
    while (closefirst(&pktclosedlist)) {
    }
}

void pumpconnections() {
    if (!started.load()) return;
    // The walk holds the list's lock, so an owner's close (which unlists under it) never
    // frees a connection the walk is visiting; a shutdown may unlist the current one, so
    // the next is taken first.
    qlock(&pktactivelist);
    QNODE *node = pktactivelist.head;
    while (node) {
        QNODE *next = node->next;
        PKTCONN *conn = reinterpret_cast<PKTCONN *>(node);
        if (conn->layer && conn->layer->process) conn->layer->process(conn);
        node = next;
    }
    qunlock(&pktactivelist);
}

// The order matters: connections close while started is still set, because pktunlistactive and
// pktunlistclosed do nothing without it, and the pump leaves the timer before its list is freed.
void closepacketlayer() {
    if (!started.load()) return;
    restorepacketlayer();
    if (pumpon.load()) pumpremove();
    connectioncount.store(0);
    qfree(&pktactivelist);
    qfree(&pktclosedlist);
    started.store(0);
}

int pumprunning() { return pumpon.load(); }

// Returns the packet size to use, raised to at least 6, or 0 on refusal. The header counts against
// maxframe, where 0 sets no limit: size 500 with header 20 needs a frame of 520. With a null conn
// the checks on activity, thread and surface are skipped.
int pktcheckopen(const char *file, const PKTCONN *conn, const PKTTRANSPORT *transport,
                 int packetsize, int header) {
    if (packetsize < 6) packetsize = 6;
    if (packetsize > PKT_MAXPACKET) {
        reporterror(file, __LINE__, "openpacketconnaction - MAXIMUM SUPPORTED PACKET SIZE IS %d.\n",
                    PKT_MAXPACKET);
        return 0;
    }
    if (!transport) return 0;
    if (transport->maxframe && packetsize + header > transport->maxframe) {
        reporterror(
            file, __LINE__,
            "openpacketconnection - PACKETSIZE IS GREATER THAN TRANSPORT LAYER`S MAXIMUM\n");
        return 0;
    }
    if (conn) {
        if (conn->activity.load() != 0) {
            reporterror(file, __LINE__, "openpacketconnection - CALLED WITH AN ACTIVE PKTCONN.\n");
            return 0;
        }
        if (!ismainthread(nullptr)) {
            reporterror(file, __LINE__,
                        "openpacketconnection - MAY ONLY BE CALLED FROM MAIN THREAD.\n");
            return 0;
        }
        if (issurfacelocked()) {
            reporterror(
                file, __LINE__,
                "openpacketconnection - MAY NOT BE CALLED WHILE DDRAW SURFACE IS LOCKED.\n");
            return 0;
        }
    }
    return packetsize;
}

// A buffer already in the record is kept and not measured against need, so whoever supplied it
// must have made it large enough. allocated comes back true when the memory was reserved here.
int pktclaimbuffer(const char *file, PKTCONN *conn, size_t need, bool *allocated) {
    *allocated = false;
    if (packetlayer_timeout.load() == 0) {
        reporterror(file, __LINE__, "packetlayer_timeout - MUST BE NONZERO\n");
        return 0;
    }
    if (!conn->buffer) {
        conn->buffer = reservememadr("PKTBUF", static_cast<int32_t>(need), defaultheapflags.load());
        if (!conn->buffer) return 0;
        *allocated = true;
    }
    pktdefaults(conn);
    conn->link.next = nullptr;
    conn->activity.store(0);
    return 1;
}

void pktdefaults(PKTCONN *conn) {
    if (!conn->abortpoll) conn->abortpoll = returnzero;
    if (!conn->disconnect) conn->disconnect = returnzero;
    if (!conn->timeout) conn->timeout = returnzero;
    if (!conn->receive) conn->receive = returnzero;
}

void pktwaitticks(int n) {
    if (timerrate()) waitticks(n);
}

// Gives -1 without waiting when the timer has no rate.
int pktwaitsystemticks(int n) { return timerrate() ? waitsystemticks(n) : -1; }

int pktunlistactive(PKTCONN *conn) {
    return started.load() ? qremove(&pktactivelist, &conn->link) : 0;
}
int pktunlistclosed(PKTCONN *conn) {
    return started.load() ? qremove(&pktclosedlist, &conn->link) : 0;
}
// Unlike the unlist calls, these two don't test started, so initpacketlayer must have run.
void pktlistactive(PKTCONN *conn) { qbottom(&pktactivelist, &conn->link); }
void pktlistclosed(PKTCONN *conn) { qbottom(&pktclosedlist, &conn->link); }
