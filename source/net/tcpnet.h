// The direct TCP/IP net service: the host listens on a port, the joiner connects to the
// address and port its user typed, and the one connection carries the link's packets as
// messages on the stream: a 16-bit big-endian length N, then N bytes of packet. Length 0
// is a keep-alive, taken by the layer and never delivered.
//
// One endpoint listens at a time; its I/O thread accepts callers, finishes connects and
// moves every connection's bytes. The master-server service reuses the transport, the
// endpoint and the packet layer.
#pragma once

#include "connect.h"
#include "net.h"
#include "thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// The hello a caller sends as soon as its connect completes, ahead of every message: the
// four letters "QVLK", the application id of its service (16 bytes), the link version
// (16 bits, big-endian) and two zero bytes. A keep-alive follows it at once. An endpoint
// takes a caller as its pending peer only after a sound hello and the length of its first
// message: garbage, a hello of another program or version, or a caller that falls silent
// before its first message within TCP_HELLOSECONDS closes the caller with a log line, and
// the endpoint goes on waiting for its real peer. Up to TCP_HEARING callers are heard at
// once, so that a silent one delays nobody; they have places of their own, so that no
// flood of them takes the place of a caller that waits.
//
// A caller heard out takes one of TCP_GREETERS waiting places until an open waits for a
// caller: the host that is busy setting up a game with one caller keeps the others, and
// takes the next when that one fails. The line's rules:
// - The next is the one that called first, but that a call from an address the host has
//   given up (TCP_GIVENUPSECONDS before it called) waits behind every call from an address
//   it has not: a caller who waits is never passed by a later call of the same standing.
// - An address holds two waiting places at most: its earliest waiting call keeps its place,
//   and a newer call takes only the place of the address's later one (closed), behind
//   everyone who called before it. So a second machine behind a joiner's address, however
//   often it calls, never takes his place, and its calls stay behind him.
// - A caller heard out when every place is held is turned away, unless a place is held by
//   a call of an address given up and its own address was not: then the last such call in
//   the line is turned away instead. A caller turned away (or whose place its address's
//   newer call took) hears a keep-alive and the close, by which a joiner of this program
//   knows the host's line was full, and calls again.
// - An address is given up when the host closes its call for what the caller did (no
//   hello or another program's, junk, silence, a hang-up before it was taken) or when the
//   host took it and it did not finish the set-up (NETDRV_TcpGiveUp). The host remembers
//   the last TCP_GIVENUPADDRESSES of them.
// So the calls of addresses given up never keep a caller whose address was not out of the
// line, and each address ahead of him costs him one set-up at most, once: a joiner with K
// addresses ahead of him is taken after their K set-ups and the one the host is busy with,
// however often they call again. (Two players behind one address cannot be told apart:
// after one of them is given up, the other's next call waits as theirs do.)
//
// A waiting caller is read on as long as it sends keep-alives, each of which gives it
// TCP_PLACESECONDS more: a machine stalled a few seconds by its load (the caller's, or this
// one's) costs nobody his place, while a caller that is gone loses it in a while no player
// minds. One whose first message came is kept TCP_WAITSECONDS from then. It
// hears a keep-alive as soon as it has its place and one a second meanwhile, as from a live
// connection, so that it does not take the busy host for a silent one; and it allows the host
// a silence of TCP_PLACESECONDS, whatever the packet layers allow a link, until the host's
// first message. A caller closed for
// its time or its place says so in the log; but since the calls of a full line can come
// thousands a second, an address turned away is named once, and its later turn-aways are
// counted and told in one line every TCP_TURNAWAYSECONDS while they go on. The log counts
// TCP_TURNAWAYADDRESSES addresses apart; the turn-aways of any more are told together.
enum : int {
    TCP_HELLOBYTES = 24,
    TCP_HELLOSECONDS = 4,
    TCP_PLACESECONDS = 15, // a waiting caller's silence allowed, and a handed-over one's
    TCP_WAITSECONDS = 60,
    TCP_GREETERS = 8,           // callers heard out, waiting to be taken
    TCP_HEARING = 8,            // callers whose hello and first length are still coming
    TCP_GIVENUPSECONDS = 600,   // how long an address given up waits behind the others
    TCP_GIVENUPADDRESSES = 64,  // addresses given up that the host remembers
    TCP_TURNAWAYSECONDS = 10,   // how often the log tells an address's turn-aways
    TCP_TURNAWAYADDRESSES = 64, // addresses whose turn-aways the log counts apart
};

// The log's count of one address's turn-aways (the I/O thread's alone).
struct TCPTURNEDAWAY {
    uint8_t ip[4];
    uint32_t since; // tick of its last line
    int32_t more;   // turned away since that line, not yet told
    int32_t used;   // 0 for a free entry
};
// Raised whenever two builds can no longer play each other.
constexpr uint16_t TCP_LINKVERSION = 2;
void NETDRV_TcpMakeHello(const NETID *appid, uint16_t version, uint8_t out[TCP_HELLOBYTES]);

// A caller accepted and not yet taken (the I/O thread's alone).
struct TCPGREETER {
    int32_t socket; // -1 for a free slot
    uint32_t deadline;
    int32_t got;      // bytes received: the hello, then the length of the next message
    int32_t heard;    // 1 once both came and were sound: it waits to become the pending caller
    uint32_t order;   // the endpoint's count of callers when it called: the first goes first
    uint32_t lastout; // tick of the last keep-alive sent to it while it waits
    int32_t givenup;  // 1 when its address was given up before it called: it waits behind
    NETADDRESS address;
    uint8_t hello[TCP_HELLOBYTES + 2];
};

// One listening endpoint.
struct TCPSOCKET {
    uint32_t port;                                   // host order; the port the system chose for 0
    THREAD thread;                                   // the I/O thread
    int32_t listensocket;                            // -1 when it could not be made
    std::atomic<int32_t> pendingsocket;              // an accepted caller not yet taken; -1 none
    NETADDRESS pendingaddress;                       // that caller's address, family word 0
    uint8_t pendinghead[2];                          // what came of the length of its next message
    int32_t pendingheld;                             // how many of those bytes came (0..2)
    std::atomic<int32_t> pendingdeadline;            // tick after which an untaken caller is closed
    std::atomic<PKTCONN *> connecting;               // the connection whose connect is in progress
    NETSERVICE *service;                             // the context that opened the endpoint
    std::atomic<uint8_t> stop;                       // ends the I/O thread
    std::atomic<uint8_t> running;                    // 1 while the I/O thread runs
    std::atomic<int32_t> unanswered;                 // test seam: connects left without an answer
    std::atomic<int32_t> wanted;                     // 1 while an open waits for a caller
    uint32_t callers;                                // callers accepted so far
    TCPGREETER greeters[TCP_HEARING + TCP_GREETERS]; // callers being heard, and those waiting
    std::atomic<int32_t> refused;                    // callers closed before an open took them
    std::atomic<int32_t> placed;                     // callers heard out that took a waiting place
    std::atomic<int32_t> turnedaway;                 // callers closed for want of a place
    // The addresses given up, with the tick of each one's last give-up (0: a free entry);
    // under the layer's lock.
    struct {
        uint8_t ip[4];
        uint32_t tick;
    } givenup[TCP_GIVENUPADDRESSES];
    // The log's counts of turn-aways by address, and of those of the addresses beyond them.
    TCPTURNEDAWAY turnedlog[TCP_TURNAWAYADDRESSES];
    TCPTURNEDAWAY turnedothers;
};

// The TCP layer's working memory in a connection's buffer: the size query answers
// sizeof(TCPDATA) + 2 + maximum + packet size + 2. A message is read off the socket as its
// bytes come, into the input, so that a part of one leaves nothing readable behind and the
// I/O thread sleeps until the rest comes; a whole message refused by the receive callback
// stays there and is offered again on each pass.
struct TCPDATA {
    uint16_t allocated;  // 1 when the layer allocated the block
    uint16_t packetsize; // longest packet sent: the output's room
    uint16_t maximum;    // longest message accepted (TCP_MAXMESSAGE)
    uint16_t pending;    // output bytes not yet on the wire
    uint32_t next;       // offset in the output of the next byte to send
    uint32_t lastin;     // tick of the last message received
    uint32_t lastout;    // tick of the last output
    uint16_t held;       // input bytes of the message being read (its length, then its packet)
    uint16_t heard;      // 0 nothing came yet, 1 only keep-alives, 2 a packet too
    // From here: the input (2 + maximum bytes), then the output (the message as it goes on
    // the wire: length, packet).
    uint8_t bytes[4];
};
static_assert(sizeof(TCPDATA) == 28 && offsetof(TCPDATA, bytes) == 24);

constexpr int TCP_MAXMESSAGE = 1024;

extern const NETTRANSPORT NETDRV_tcptransport;
extern const NETSERVICEOPS NETDRV_tcpservice;
extern const PKTLAYER NETDRV_tcplayer;

// Registration: the service's id, or null when it cannot be registered or the dial-up
// library is missing. The name, when given, replaces the display name.
const NETID *NETDRV_RegisterTcp(const char *name);
// 1 when the dial-up library and both its functions are there; loaded once.
int NETDRV_LoadRas();

int NETDRV_TcpInitService(NETSERVICE *service, const NETID *appid, const NETID *serviceid, int port,
                          const char *gamename, const char *productid);
int NETDRV_TcpKillService(NETSERVICE *service);
int NETDRV_TcpOpenNetConnection(NETSERVICE *service, PKTCONN *conn, int packetsize, int windowexp);

int NETDRV_TcpStartup();
int NETDRV_TcpCleanup();
NETENDPOINT NETDRV_TcpListen(int port, NETSERVICE *service);
void NETDRV_TcpCloseEndpoint(NETENDPOINT endpoint);
int NETDRV_TcpParseAddress(NETENDPOINT endpoint, const char *text, int port, NETADDRESS *out);
int NETDRV_TcpFormatAddress(NETENDPOINT endpoint, const NETADDRESS *address, char *text, int *port);
int NETDRV_TcpSameAddress(NETENDPOINT endpoint, const NETADDRESS *a, const NETADDRESS *b);

int NETDRV_TcpOpenConnection(PKTCONN *conn, const PKTTRANSPORT *transport, int packetsize,
                             int windowexp);
int NETDRV_TcpSendPacket(PKTCONN *conn, const void *data, int length);
int NETDRV_TcpCloseConnection(PKTCONN *conn);
// The I/O thread's reading step: every whole message waiting on the connection's socket
// goes to its receive callback (a refused one stays for the next step); 0 when the
// connection failed (closed, a socket error or a message longer than its maximum).
int NETDRV_TcpReceive(PKTCONN *conn);
// The same step made now by another thread (under the layer's lock): what the other machine
// sent that the socket holds goes to the receive callback at once, not on the I/O thread's
// next pass (which a machine that stood still may not have made yet).
void NETDRV_TcpReadArrived(PKTCONN *conn);

// What came from the other machine on a connection: 0 nothing yet, 1 only keep-alives, 2 a
// packet too. A caller that a host of this program closed after keep-alives alone was
// never taken: its line was full, or the host's wait ended.
int NETDRV_TcpHeard(PKTCONN *conn);
// A host gives up the caller of that address that it took (it did not finish the set-up):
// the address's calls wait behind others' for TCP_GIVENUPSECONDS.
void NETDRV_TcpGiveUp(NETENDPOINT endpoint, const NETADDRESS *address);

// The current endpoint (null when none listens).
TCPSOCKET *NETDRV_TcpEndpoint();
// Test seams: the dial-up library's name ("rasapi32.dll" when null), forgetting the
// answer of NETDRV_LoadRas; and forgetting the registration so that it runs again.
void NETDRV_TcpSetRasName(const char *name);
void NETDRV_TcpForgetRegistration();
