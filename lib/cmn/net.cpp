/*
 * Routes net game calls to the service a NETSERVICE context is bound to. Operations and transports
 * are registered as pairs; initnetservice tries them in order, keeps the first that answers
 * nonzero and links the context into netservicelist. Calls that go through the operations table
 * pass validtocallfunc first, while the address helpers go straight to the transport.
 * closenetservices, registered as an exit routine on first use, kills whatever is still linked.
 */
#include "net.h"

#include "capture.h"
#include "connect.h"
#include "ddlayer.h"
#include "exitlist.h"
#include "fatal.h"
#include "memfill.h"
#include "thread.h"
#include "timer.h"

#include <cstring>

namespace {

constexpr const char *NETFILE = "cmn\\net";

// Parallel arrays: index i in both makes one service, and the entries below servicecount are
// filled.
const NETSERVICEOPS *serviceops[NETSERVICE_SLOTS];
const NETTRANSPORT *servicetransports[NETSERVICE_SLOTS];
int servicecount = 0;

// Set once netservicelist has been through qinit, so islisted does not lock a queue that is not
// set up.
std::atomic<int> listexists{0};

// Whether the context is in the open list.
bool islisted(NETSERVICE *service) {
    if (!listexists.load() || !service) return false;
    qlock(&netservicelist);
    bool found = false;
    // Only the link's address is compared. The context itself is not read, so initnetservice can
    // ask about memory it has not cleared yet.
    for (QNODE *n = netservicelist.head; n; n = n->next)
        if (n == &service->link) found = true;
    qunlock(&netservicelist);
    return found;
}

} // namespace

QUEUE netservicelist;
std::atomic<int32_t> requestresend{0};

// Registering the same pair again answers 1 and takes no second slot. Null arguments or a full
// table answer 0.
int registernetservice(const NETSERVICEOPS *ops, const NETTRANSPORT *transport) {
    if (!ops || !transport) return 0;
    for (int i = 0; i < servicecount; i++)
        if (serviceops[i] == ops && servicetransports[i] == transport) return 1;
    if (servicecount >= NETSERVICE_SLOTS) return 0;
    serviceops[servicecount] = ops;
    servicetransports[servicecount] = transport;
    servicecount++;
    return 1;
}

int countnetservices() { return servicecount; }

void clearnetservices() {
    for (int i = 0; i < NETSERVICE_SLOTS; i++) {
        serviceops[i] = nullptr;
        servicetransports[i] = nullptr;
    }
    servicecount = 0;
}

// Answers 1 when the call may go ahead. Refused calls are reported but not captured.
int validtocallfunc(const char *name) {
    if (!ismainthread(nullptr)) {
        reporterror(NETFILE, 68, "validtocallfunc - %s MAY ONLY BE CALLED FROM MAIN THREAD\n",
                    name);
        return 0;
    }
    if (issurfacelocked()) {
        reporterror(NETFILE, 70,
                    "validtocallfunc - %s CANNOT CALL WHILE SURFACE LOCKED (CALL nullwindow)\n",
                    name);
        return 0;
    }
    if (netcapturelevel.load() >= 1) {
        const uint32_t zero = 0;
        capturepacket(name, &zero, nullptr, 0, 0, 0);
    }
    return 1;
}

int getnetservices(NETSERVICEFUNC callback, int value1, int value2, uint32_t count) {
    if (!validtocallfunc("getnetservices")) return 0;
    int result = 1;
    // A 0 from a service or the callback stops the walk and becomes the result; with nothing
    // registered the result is 1.
    for (int i = 0; i < servicecount && result; i++) {
        if (serviceops[i]->enumerate)
            result = serviceops[i]->enumerate(callback, value1, value2, count);
        else if (count <= 32 && callback)
            result = callback(&servicetransports[i]->id, servicetransports[i]->name,
                              NETSERVICE_MAXPACKET, 0);
    }
    return result;
}

int initnetservice(NETSERVICE *service, NETEVENTFUNC callback, const NETID *appid,
                   const NETID *serviceid, int port, const char *gamename, const char *productid) {
    if (!validtocallfunc("initnetservice")) return 0;
    if (!service) return 0;
    // The queue must exist before a service's init runs, since the gathering service starts a
    // timer routine that walks it.
    if (!listexists.load()) {
        qinit(&netservicelist, nullptr, 0);
        listexists.store(1);
        registerexit(closenetservices);
        // A tenth of the timer rate, rounded up: 100 gives 10 and 18 gives 2. A value set
        // beforehand is kept.
        if (requestresend.load() == 0) requestresend.store((timerrate() + 9) / 10);
    }
    // A context in use has to be unlinked before the memset, which would wipe its link and break
    // the list.
    if (islisted(service)) killnetservice(service);
    std::memset(static_cast<void *>(service), 0, sizeof(NETSERVICE));
    int result = 0;
    for (int i = 0; i < servicecount && result == 0; i++) {
        service->transport = servicetransports[i];
        service->ops = serviceops[i];
        service->eventcallback = callback;
        // A service that can enumerate is tried whatever the id; one that cannot is tried only
        // when its transport's id matches.
        if (serviceops[i]->init && (serviceops[i]->enumerate ||
                                    (serviceid && sameguid(&servicetransports[i]->id, serviceid))))
            result = serviceops[i]->init(service, appid, serviceid, port, gamename, productid);
    }
    // Linked only after success, so walkers of the list do not meet a half-made context.
    if (result) qpush(&netservicelist, &service->link);
    return result;
}

int killnetservice(NETSERVICE *service) {
    if (!validtocallfunc("killnetservice")) return 0;
    if (!islisted(service)) return 0;
    // The service's kill runs while the context is still linked; whatever it answers, the context
    // is then unlinked.
    const int result = service->ops->kill ? service->ops->kill(service) : 0;
    qremove(&netservicelist, &service->link);
    return result;
}

// The forwarding operations: the slot of the same name, its arguments unchanged. A
// missing slot answers 0.
#define NETFORWARD(slot, ...)                                                                      \
    if (!validtocallfunc(#slot)) return 0;                                                         \
    if (!service || !service->ops || !service->ops->slot) return 0;                                \
    return service->ops->slot(service, __VA_ARGS__)

int getnetgames(NETSERVICE *service, NETLISTFUNC callback, int ticks, const void *user) {
    NETFORWARD(getnetgames, callback, ticks, user);
}
int setnetgame(NETSERVICE *service, const NETADDRESS *address, const char *password) {
    NETFORWARD(setnetgame, address, password);
}
int readnetgame(NETSERVICE *service, const NETADDRESS *address, NETGAMEDESC *desc) {
    NETFORWARD(readnetgame, address, desc);
}
int newnetgame(NETSERVICE *service, const NETGAMEDESC *desc, const char *password,
               NETACCEPTFUNC accept) {
    NETFORWARD(newnetgame, desc, password, accept);
}
int updatenetgame(NETSERVICE *service, const NETGAMEDESC *desc) { NETFORWARD(updatenetgame, desc); }
int shutnetgame(NETSERVICE *service, int value) { NETFORWARD(shutnetgame, value); }
int getnetplayers(NETSERVICE *service, const NETADDRESS *address, NETPLAYERFUNC callback) {
    NETFORWARD(getnetplayers, address, callback);
}
int killnetplayer(NETSERVICE *service, const NETADDRESS *address) {
    NETFORWARD(killnetplayer, address);
}
int setnetfilter(NETSERVICE *service, const void *filter) { NETFORWARD(setnetfilter, filter); }

// Written out because this slot takes the context alone, and the macro puts a comma and further
// arguments after it.
int opennetgame(NETSERVICE *service) {
    if (!validtocallfunc("opennetgame")) return 0;
    if (!service || !service->ops || !service->ops->opennetgame) return 0;
    return service->ops->opennetgame(service);
}

int endnetgame(NETSERVICE *service) {
    if (!validtocallfunc("endnetgame")) return 0;
    // A context that is not open has no game to end, which counts as success.
    if (!islisted(service)) return 1;
    return service->ops->endnetgame ? service->ops->endnetgame(service) : 0;
}

int opennetconnection(PKTCONN *conn, int packetsize, int windowexp, NETSERVICE *service) {
    if (!validtocallfunc("opennetconnection")) return 0;
    // The binding comes before the slot is called because the packet transport finds its service
    // through conn->net.service.
    if (conn) {
        conn->net.socket = 0;
        conn->net.service = service;
    }
    if (!service || !service->ops || !service->ops->opennetconnection) return 0;
    return service->ops->opennetconnection(service, conn, packetsize, windowexp);
}

// This and the next three helpers need only the transport and endpoint, and answer 0 when either
// the context or the transport routine is missing.
int netcompareaddress(NETSERVICE *service, const NETADDRESS *a, const NETADDRESS *b) {
    if (!service || !service->transport || !service->transport->sameaddress) return 0;
    return service->transport->sameaddress(service->endpoint, a, b);
}

int netaddressfromtext(NETSERVICE *service, const char *text, int port, NETADDRESS *out) {
    if (!service || !service->transport || !service->transport->addressfromtext) return 0;
    return service->transport->addressfromtext(service->endpoint, text, port, out);
}

int nettextfromaddress(NETSERVICE *service, const NETADDRESS *address, char *text, int *port) {
    if (!service || !service->transport || !service->transport->textfromaddress) return 0;
    return service->transport->textfromaddress(service->endpoint, address, text, port);
}

uint32_t netaddresskey(NETSERVICE *service) {
    if (!service || !service->transport || !service->transport->localport) return 0;
    return service->transport->localport(service->endpoint);
}

void closenetservices() {
    if (!listexists.load()) return;
    while (QNODE *first = qfind(&netservicelist, nullptr, nullptr)) {
        // The cast relies on the link being the first member of NETSERVICE.
        NETSERVICE *service = reinterpret_cast<NETSERVICE *>(first);
        // A 0 can mean the kill was refused and the context is still linked; removing it here
        // keeps the loop moving.
        if (!killnetservice(service)) qremove(&netservicelist, first);
    }
    qfree(&netservicelist);
    listexists.store(0);
}
