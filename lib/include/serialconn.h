// The serial cable and modem transports: byte-stream lines under the packet layers on a
// serial port's rings. The cable's open checks that no modem answers on the port; the
// modem's open resets and initialises the modem and dials (or waits for a call) until it
// connects; its close leaves the hang-up to a system task, so that it returns at once.
// Cable and modem are not net services: the link session opens these connections itself.
#pragma once

#include "connect.h"

#include <atomic>
#include <cstdint>

extern const PKTTRANSPORT cabletransport;
extern const PKTTRANSPORT modemtransport;
// One bit per port whose modem the hang-up task must still hang up (bit n: port n).
extern std::atomic<uint32_t> modemhangupmask;

// Null conn: the buffer size. Otherwise the connection's zero time-outs get their defaults
// (cable R/16, R/10, R/10; modem R/16, R/4, R/4; R the timer rate), its kind is set and
// the reliable layer (window exponent -1: the unreliable one) opens on the transport.
int openserialpacketconnection(PKTCONN *conn, int packetsize, int windowexp);
int openmodempacketconnection(PKTCONN *conn, int packetsize, int windowexp);
// The system task of the deferred hang-up: attention, "ATH0" and the reset on each port of
// the mask; it removes itself once the mask is empty.
int modemhanguptask(int argument, int32_t late);
