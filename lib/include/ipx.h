// The IPX transport of the gathering service: IPX datagrams carried in UDP. An IPX address
// keeps its 12-byte layout (network, node, socket): the network number is 0 and never
// compared, the node is the machine's IPv4 address followed by two zero bytes, and the
// socket number is the UDP port in network order, so IPX socket 0x452 is UDP port 1106.
// A node of FF FF FF FF FF FF is the broadcast address of the chosen interface.
//
// Every datagram starts with a 32-bit big-endian tag. Received datagrams wait in a list of
// up to 256 per endpoint, from which readers take them selectively by tag and sender, so
// the gathering protocol and the gathering packet transport share one socket.
#pragma once

#include "net.h"
#include "queue.h"

#include <atomic>
#include <cstdint>

constexpr int IPX_MAXDATA = 280;      // data bytes a datagram carries after its tag
constexpr int IPX_RECORDDATA = 284;   // data bytes a receive record holds
constexpr int IPX_RECORDS = 256;      // receive records of an endpoint
constexpr int IPX_STALETICKS = 16;    // a record older than this is dropped unread
constexpr uint16_t IPX_SAPSOCKET = 0x452;
constexpr int IPX_STARTSIZE = 8192;   // ipxstartup's answer

// The tags of the gathering protocol: 0xC3 and three characters ("srv", ..., "no!").
constexpr uint32_t ipxtag(const char (&t)[4]) {
    return 0xC3000000u | uint32_t(uint8_t(t[0])) << 16 | uint32_t(uint8_t(t[1])) << 8 |
           uint32_t(uint8_t(t[2]));
}

// A NETADDRESS of this transport: the IPX address, then 8 zero bytes.
struct IPXADDRESS {
    uint8_t network[4];
    uint8_t node[6];
    uint8_t socket[2]; // network order
};
static_assert(sizeof(IPXADDRESS) == 12);

// One buffered datagram.
struct IPXPACKET {
    QNODE link;
    uint32_t time;    // taskclock when received
    int32_t flushed;  // 1: dropped by a flush, taken away by the next reader
    int32_t length;   // of the datagram, tag included
    NETADDRESS sender;
    uint32_t tag;
    uint8_t data[IPX_RECORDDATA];
};

// One endpoint.
struct IPXSOCKET {
    uint16_t socketnumber; // network order
    char filter[48];       // server name looked for; empty when none
    int32_t handle;        // the UDP socket
    NETADDRESS local;
    QUEUE freelist;
    QUEUE received;
    IPXPACKET records[IPX_RECORDS];
};

extern const NETTRANSPORT ipxtransport;

int ipxstartup();
int ipxcleanup();
IPXSOCKET *ipxopensocket(int socketnumber);
int ipxclosesocket(IPXSOCKET *endpoint);
uint32_t ipxlocalport(IPXSOCKET *endpoint);
int ipxfindservers(IPXSOCKET *endpoint, const char *name);
int ipxstopfinding(IPXSOCKET *endpoint);
int ipxsameaddress(const NETADDRESS *a, const NETADDRESS *b);
int ipxlocaladdress(IPXSOCKET *endpoint, NETADDRESS *out);
int ipxready(IPXSOCKET *endpoint);
// 1 when the whole datagram went out; a null address broadcasts to the endpoint's own
// socket number.
int WINIPXSend(IPXSOCKET *endpoint, const NETADDRESS *address, uint32_t tag, const void *data,
               int length);
// The first buffered datagram that is not of the tag, or of the tag and from the sender
// in address: its data bytes (cut to maximum), with its sender and tag written back; 0
// and tag 0 when none.
int WINIPXRecv(IPXSOCKET *endpoint, NETADDRESS *address, uint32_t *tag, void *buffer,
               int maximum);
// Marks every buffered datagram of the tag (and of the sender, when given) as dropped.
int WINIPXFlush(IPXSOCKET *endpoint, const NETADDRESS *address, uint32_t tag);

// Registers the gathering service on this transport; the transport's id, or null. The
// name, when given, replaces the display name "DOS IPX compatible".
const NETID *registeripxservice(const char *name);

// Addresses: an IPX address from an IPv4 address and a UDP port, and back.
void ipxmakeaddress(NETADDRESS *out, const uint8_t ip[4], uint16_t port);
void ipxsplitaddress(const NETADDRESS *in, uint8_t ip[4], uint16_t *port);
// The UDP port of an IPX socket number in host order (the identity, kept as a name).
inline uint16_t ipxport(uint16_t socketnumber) { return socketnumber; }

// Service advertising (ipxsap.cpp).
int ipxsapstart(IPXSOCKET *endpoint, const NETADDRESS *local, const char *name);
int ipxsapstop();
int ipxsapquery(int socket);
int ipxsapadvertise(const NETADDRESS *address);
int ipxsapresponse(IPXSOCKET *endpoint, const NETADDRESS *sender, const void *datagram,
                   int length);
// The UDP port advertising listens on: 1106 (IPX socket 0x452), or QV_IPXSAPPORT, or what
// a test sets (0: back to those).
uint16_t ipxsapport();
void ipxsetsapport(uint16_t port);
// For tests: 1 while the listener runs; the advertisements it has broadcast.
int ipxsaprunning();
int ipxsapbroadcasts();

// Test seams: forget the registration; the task-clock ticks after which a record is stale.
void ipxforgetregistration();
