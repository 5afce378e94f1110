// The reliable packet layer: packets of up to 250 bytes in order and without loss over a
// byte stream or datagram transport. A sliding window of 7-bit sequence numbers, with
// piggy-backed cumulative acknowledgements, negative acknowledgements for gaps, resends on
// a timer, a keep-alive, a close message and a CRC-16 on every frame.
//
// Frame: 0xFE, data length (0 in a control frame), sequence or control code, the
// acknowledgement, CRC-16 high byte, low byte, then the data. Control codes: 0..127 a
// negative acknowledgement of that sequence, 0xFB acknowledgement and keep-alive only,
// 0xFF close.
#pragma once

#include "connect.h"

#include <cstdint>

constexpr uint8_t PKT_MARKER = 0xFE;
constexpr uint8_t PKT_KEEPALIVE = 0xFB;
constexpr uint8_t PKT_CLOSE = 0xFF;
constexpr int PKT_HEADER = 6;

extern const PKTLAYER reliablelayer;

int openpacketconnection(PKTCONN *conn, const PKTTRANSPORT *transport, int packetsize,
                         int windowexp);
// 1 queued (and sent or scheduled), 0 when not connected or every send slot is in use.
int sendpacket(PKTCONN *conn, const void *data, int length);
int processpacketconnection(PKTCONN *conn);
int closepacketconnection(PKTCONN *conn);
// The receive notification handed to the transport.
void receivepacketframes(PKTCONN *conn);
// Append the connection's counters (at most 144 bytes) or the sequences of one of its
// lists (0 sent, 1 receive-wait, 2 received; 9 bytes a slot) to the text.
void dumppacketconnection(PKTCONN *conn, char *text);
void dumppacketqueue(PKTCONN *conn, int list, char *text);

// The 32-bit sequence at or above base whose low 7 bits are b.
uint32_t nearestsequence(uint32_t base, uint8_t b);

// The counters of a connection, for tests and tools.
struct PKTCOUNTERS {
    uint32_t nextsend, lastack, numfree, numsent, nextrecv, nextwait, numwait, numokay;
    int32_t framesreceived;
    uint8_t number;
};
int packetcounters(PKTCONN *conn, PKTCOUNTERS *out);
// Test seam: moves a fresh connection's window so that its next packet each way is base
// (nothing may be outstanding). 1 when moved.
int packetseekwindow(PKTCONN *conn, uint32_t base);
