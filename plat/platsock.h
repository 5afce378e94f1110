// Sockets: what the TCP/IP services need of a socket interface, over POSIX. Every socket
// is IPv4. An address is four bytes in network order and a port in host order; errors are
// our own codes (PLATSOCK_*), read with plat_sockerror on the thread that made the call.
//
// Test seams, off unless set (by a call or the QV_SOCKFAULTS and QV_DGRAMFAULTS variables):
// socket creation refused, seeded sending faults on streams (writes split into pieces,
// bytes held back, stalls) and on datagrams (loss, duplication, reordering, delay).
#pragma once

#include <cstdint>

enum : int {
    PLATSOCK_OK = 0,
    PLATSOCK_WOULDBLOCK, // nothing can be done now; try again (also a connect in progress)
    PLATSOCK_NOBUFS,
    PLATSOCK_FAULT,
    PLATSOCK_INVAL,
    PLATSOCK_AFNOSUPPORT,
    PLATSOCK_ADDRINUSE,
    PLATSOCK_ADDRNOTAVAIL,
    PLATSOCK_NETDOWN,
    PLATSOCK_NETUNREACH,
    PLATSOCK_ISCONN,
    PLATSOCK_CONNREFUSED,
    PLATSOCK_HOSTDOWN,
    PLATSOCK_HOSTUNREACH,
    PLATSOCK_CONNRESET, // the peer reset or closed the connection
    PLATSOCK_TIMEDOUT,
    PLATSOCK_NOTSOCK,
    PLATSOCK_OTHER,
};

// The error of the calling thread's last failed socket call.
int plat_sockerror();
// The code for an errno value.
int plat_sockmaperrno(int e);
// The code's name, for log lines.
const char *plat_sockerrorname(int code);

// 1 when an IPv4 interface is up (loopback counts).
int plat_socknetwork();

// A new socket (stream or datagram), or -1.
int plat_sockstream();
int plat_sockdatagram();
int plat_sockclose(int s); // 0 or -1
// Non-blocking; on stream sockets also keep-alive and no send delay. 0 or -1.
int plat_sockoptions(int s);
// Address reuse for a listener. 0 or -1.
int plat_sockreuse(int s);
int plat_sockbind(int s, const uint8_t address[4], uint16_t port); // 0 or -1
int plat_socklisten(int s, int backlog);                            // 0 or -1
// A caller, or -1 (WOULDBLOCK when none waits); its address and port.
int plat_sockaccept(int s, uint8_t address[4], uint16_t *port);
// 0 connected, -1 with the error (WOULDBLOCK while the connect goes on).
int plat_sockconnect(int s, const uint8_t address[4], uint16_t port);
// The result of a finished non-blocking connect: PLATSOCK_OK or the error.
int plat_sockconnectresult(int s);
// Bytes sent or received (0 from receive: the peer closed), or -1 with the error.
// peek 1 leaves the bytes in the socket.
int plat_socksend(int s, const void *data, int length);
int plat_sockrecv(int s, void *buffer, int length, int peek);
int plat_sockshutdown(int s); // both directions
// The socket's own address and port. 0 or -1.
int plat_sockname(int s, uint8_t address[4], uint16_t *port);

// Datagrams. Broadcast sending and address reuse on a datagram socket, so that several
// endpoints of one machine may share a port and all of them hear its broadcasts. 0 or -1.
int plat_sockbroadcast(int s);
// One datagram to address and port: the bytes sent, or -1 with the error.
int plat_socksendto(int s, const void *data, int length, const uint8_t address[4],
                    uint16_t port);
// The next datagram, cut to length, and its sender: the datagram's bytes (up to length),
// or -1 (WOULDBLOCK when none waits).
int plat_sockrecvfrom(int s, void *buffer, int length, uint8_t address[4], uint16_t *port);
// The interface datagram games use: its IPv4 address and its broadcast address. The
// QV_IPXNET variable ("ADDRESS" or "ADDRESS,BROADCAST") chooses it; otherwise the first
// non-loopback IPv4 interface that is up, else loopback (127.0.0.1, 127.255.255.255).
void plat_sockinterface(uint8_t address[4], uint8_t broadcast[4]);
// A wake pair for a thread waiting in plat_sockpoll: fds[0] is polled for reading,
// plat_sockwake(fds[1]) makes it readable. Both close with plat_sockclose. 0 or -1.
int plat_sockwakepair(int fds[2]);
void plat_sockwake(int fd);
void plat_sockwaketake(int fd); // takes the wakes waiting on fds[0]

// Readiness: events are PLATSOCK_READ, _WRITE; revents adds PLATSOCK_EXCEPT for an error
// or a hang-up. Waits at most ms milliseconds; the count of ready sockets, 0, or -1.
enum : int { PLATSOCK_READ = 1, PLATSOCK_WRITE = 2, PLATSOCK_EXCEPT = 4 };
struct PLATSOCKPOLL {
    int socket;
    int events;
    int revents;
};
int plat_sockpoll(PLATSOCKPOLL *sockets, int count, int ms);

// A dotted address ("127.0.0.1"): 1 and the bytes, 0 when the text is not one.
int plat_sockparse(const char *text, uint8_t address[4]);
// A host name's first IPv4 address: 1, or 0 when there is none.
int plat_socklookup(const char *name, uint8_t address[4]);
// The dotted text of an address (at least 16 bytes).
void plat_sockformat(const uint8_t address[4], char *text);

// Test seams.
// 1: every socket creation fails (as when the system has no socket interface).
void plat_sockrefuse(int on);
// Sending faults from a seed: each send passes at most 1..split bytes (0 off); with
// holdms > 0 a send may find the socket busy for 0..holdms ms; stallpercent of the sends
// find it busy for a whole holdms. Null turns them off. QV_SOCKFAULTS="seed,split,holdms,
// stallpercent" sets them at start.
struct PLATSOCKFAULTS {
    uint32_t seed;
    int split;
    int holdms;
    int stallpercent;
};
void plat_sockfaults(const PLATSOCKFAULTS *faults);

// Datagram faults from a seed: each datagram sent is lost with losspercent, sent twice with
// duppercent, held back (so later ones overtake it) with reorderpercent, and delayed by
// 0..delayms ms. Held datagrams go out on the next datagram call of any socket once due.
// Null turns them off. QV_DGRAMFAULTS="seed,loss,dup,reorder,delayms" sets them at start.
struct PLATDGRAMFAULTS {
    uint32_t seed;
    int losspercent;
    int duppercent;
    int reorderpercent;
    int delayms;
};
void plat_sockdgramfaults(const PLATDGRAMFAULTS *faults);
// Counts of what the datagram faults did since they were set: lost, duplicated, held.
struct PLATDGRAMCOUNTS {
    int lost;
    int duplicated;
    int held;
};
void plat_sockdgramcounts(PLATDGRAMCOUNTS *out);
