// The unreliable packet layer: packets of up to 250 bytes with a CRC check but without
// sequence numbers, acknowledgements or resends. A frame that is damaged, lost or finds no
// room on the line is gone. It shares the reliable layer's life cycle: open and wait for
// the peer's first frame, keep-alive, activity time-out and close message.
//
// Frame: 0xFE, data length (0 keep-alive, 0xFF close), CRC-16 high byte, low byte, data.
#pragma once

#include "connect.h"

extern const PKTLAYER unreliablelayer;

int unrelyopenpacketconnection(PKTCONN *conn, const PKTTRANSPORT *transport, int packetsize,
                               int windowexp);
// 0 when not connected, else 1 whether or not the frame went out.
int unrelysendpacket(PKTCONN *conn, const void *data, int length);
int unrelyprocessconnection(PKTCONN *conn);
int unrelyclosepacketconnection(PKTCONN *conn);
// The receive notification handed to the transport.
void unrelyreceiveframes(PKTCONN *conn);
