// Packet connections: the record through which a link game sends packets to its peer and
// receives them, whatever carries them. A packet layer (reliable, unreliable, TCP stream)
// runs over a transport and is described by a PKTLAYER table; a byte-stream or datagram
// line is described by a PKTTRANSPORT table. Connections that a layer has opened sit in
// the active list, which the pump walks once a tick on the secondary timer; connections
// that a layer shut down by itself wait in the closed list until their owner closes them.
#pragma once

#include "net.h"
#include "queue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

struct PKTCONN;

// Callbacks of a connection. Null ones become returnzero when the connection opens.
using PKTPOLLFUNC = int (*)(PKTCONN *conn);                // abort poll; nonzero abandons
using PKTDISCFUNC = int (*)(PKTCONN *conn, PKTCONN *same); // after a shutdown by the layer
using PKTTIMEOUTFUNC = int (*)(PKTCONN *conn); // activity ran out: new countdown, 0 ends
using PKTRECVFUNC = int (*)(PKTCONN *conn, const void *data, int length); // nonzero: taken
// A layer's receive notification, which the transport calls when input is waiting.
using PKTNOTIFYFUNC = void (*)(PKTCONN *conn);

// Transport kinds of a connection.
enum : int32_t {
    PKTKIND_NETDGRAM = 0, // net-service datagrams (gathering)
    PKTKIND_TCP = 1,
    PKTKIND_CABLE = 3,
    PKTKIND_MODEM = 4,
};

// The serial part of a connection (cable and modem).
struct PKTSERIAL {
    int32_t lineup;     // set by the transport's open when the line is usable
    int32_t port;       // 0 = COM1
    int32_t speed;      // 0..15 an index into the speed table, larger: bits per second
    int32_t parity;     // 0 none, 1 odd, 3 even
    int32_t stopbits;   // 1: two stop bits
    int32_t databits;   // data bits minus 5
    int32_t speakeroff; // modem: nonzero sends "ATM0"
    int32_t tone;       // modem: nonzero dials with "T"
    const char *init1;  // modem: initialisation commands (init1 null: "AT")
    const char *init2;
    const char *init3;
    const char *dialprefix; // modem: null or empty: "ATD"
    const char *number;     // modem: null or empty: wait for a call
};

// The net part of a connection (gathering, TCP, master server).
struct PKTNET {
    NETADDRESS peer;
    int32_t socket;      // the TCP layer's socket; opennetconnection sets it to 0
    NETSERVICE *service; // set by opennetconnection
};

struct PKTLAYER;
struct PKTTRANSPORT;

// One connection; the caller owns the record. Words the pump thread changes while the
// main thread reads them are atomic.
struct PKTCONN {
    QNODE link;                    // in the active or the closed list
    std::atomic<int32_t> activity; // ticks left; 0 not connected; 1e9 while opening
    int32_t kind;                  // PKTKIND_*
    const PKTLAYER *layer;         // set by openconnection
    void *buffer;                  // the layer's working memory (caller's or "PKTBUF")
    PKTPOLLFUNC abortpoll;
    PKTDISCFUNC disconnect;
    PKTTIMEOUTFUNC timeout;
    PKTRECVFUNC receive;
    int32_t timeout1; // acknowledgement and keep-alive delay, ticks
    int32_t timeout2; // negative-acknowledgement delay
    int32_t timeout3; // resend delay
    union {
        PKTSERIAL serial;
        PKTNET net;
    };
};

constexpr int32_t PKTCONN_OPENING = 1000000000; // activity while an open waits
constexpr int PKT_MAXPACKET = 250;              // largest packet a layer carries

// A packet layer's operations.
struct PKTLAYER {
    int32_t kind; // PKTLAYER_*
    int (*open)(PKTCONN *conn, const PKTTRANSPORT *transport, int packetsize, int windowexp);
    int (*send)(PKTCONN *conn, const void *data, int length);
    int (*process)(PKTCONN *conn); // null: no per-tick work
    int (*close)(PKTCONN *conn);
};

enum : int32_t { PKTLAYER_RELIABLE = 0, PKTLAYER_TCP = 1, PKTLAYER_UNRELIABLE = 5 };

// A byte-stream or datagram line under a layer.
struct PKTTRANSPORT {
    int (*open)(PKTCONN *conn, PKTNOTIFYFUNC notify); // 1 success
    int (*close)(PKTCONN *conn);                      // 1
    int (*alive)(PKTCONN *conn);                      // line usable; may run the notification
    int (*room)(PKTCONN *conn);                       // free output room in bytes
    int (*available)(PKTCONN *conn);
    int (*read)(PKTCONN *conn, void *buffer, int maximum);     // one datagram on a datagram line
    int (*write)(PKTCONN *conn, const void *data, int length); // bytes queued
    uint16_t maxframe;                                         // largest frame carried; 0 no limit
    uint8_t minpacket; // smallest packet size a layer may use on it
    uint8_t datagram;  // 1: each read returns one datagram
};

extern std::atomic<int32_t> packetlayer_timeout; // activity time-out in ticks (400)
extern std::atomic<int32_t> connectioncount;     // open connections with a process step
extern QUEUE pktactivelist;                      // connections a layer opened
extern QUEUE pktclosedlist;                      // connections a layer shut down, not yet closed

// The stand-in for every callback the owner left null: answers 0.
int returnzero(PKTCONN *conn);
int returnzero(PKTCONN *conn, PKTCONN *same);
int returnzero(PKTCONN *conn, const void *data, int length);

// Makes the two lists and registers closepacketlayer at exit; once.
void initpacketlayer();
// Null conn: the buffer size the layer needs for these arguments. Otherwise 1 up, 0
// failed.
int openconnection(PKTCONN *conn, const PKTLAYER *layer, const PKTTRANSPORT *transport,
                   int packetsize, int windowexp);
// 0 when conn is null or not connected; otherwise the layer's answer.
int connectionsend(PKTCONN *conn, const void *data, int length);
// 0 when conn is null or has no buffer; otherwise the layer's answer.
int closeconnection(PKTCONN *conn);
// Closes every connection of both lists.
void restorepacketlayer();
// The secondary-timer callback: every active connection's per-tick processing.
void pumpconnections();
// The exit function: restorepacketlayer, then the lists go.
void closepacketlayer();

// For the layers: whether the pump is on the secondary timer now.
int pumprunning();

// Shared by the layers. The waits of an open and a close: with no timer running no tick
// would ever come, so they answer at once (an open's wait then ends as aborted).
void pktwaitticks(int n);
int pktwaitsystemticks(int n);
// Null callbacks of a record become returnzero.
void pktdefaults(PKTCONN *conn);
// The checks both packet layers make as a connection opens, reported under the layer's
// module name: the packet size (raised to 6) against the layers' and the transport's
// maximum with a frame header of header bytes, and, for a record, that it is not active and
// that the call comes from the main thread with the display surface unlocked. Answers the
// packet size, or 0 when the open is refused.
int pktcheckopen(const char *file, const PKTCONN *conn, const PKTTRANSPORT *transport,
                 int packetsize, int header);
// The second half of both layers' open, once the buffer size is known: refuses the open
// (reported under the layer's module name) while the packet time-out is 0, reserves the
// record's buffer of need bytes when the caller gave none (allocated tells which), fills
// its null callbacks and leaves it unlinked and idle. Answers 0 when the open is refused.
int pktclaimbuffer(const char *file, PKTCONN *conn, size_t need, bool *allocated);
// List helpers that report whether the connection was listed.
int pktunlistactive(PKTCONN *conn);
int pktunlistclosed(PKTCONN *conn);
void pktlistactive(PKTCONN *conn);
void pktlistclosed(PKTCONN *conn);
