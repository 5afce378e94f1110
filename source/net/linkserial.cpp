// The link session's serial kinds: a null-modem cable (with the role handshake that tells
// the two machines apart) and a modem call, dialled or answered.
#include "link.h"

#include "linkint.h"

#include "debugprint.h"
#include "keyboard.h"
#include "mem.h"
#include "modem.h"
#include "serial.h"
#include "serialconn.h"
#include "systask.h"
#include "timer.h"

#include <cstdio>
#include <cstring>

using namespace linkint;

namespace {

constexpr int CABLESPEED = 9;       // 9600 bits per second, both machines alike

// The modem's init string lives as long as the session may use it.
char modeminitstring[64];

int rate() { return timerrate() > 0 ? timerrate() : 100; }

void setstate(int32_t s) {
    LINK_session.state = s;
    state.store(s, std::memory_order_release);
}

void startsession() {
    LINK_Close();
    damage.store(0);
    openfailure.store(0);
    LINK_cancelled.store(0);
    flushkeys();
    LINK_SetLinkOptions();
}

// The serial part both kinds share: 8 data bits, no parity, one stop bit, and the four
// callbacks.
void setup(PKTCONN &c, int port, int speed) {
    c.serial.port = port;
    c.serial.speed = speed;
    c.serial.databits = 3;
    c.serial.parity = 0;
    c.serial.stopbits = 0;
    c.abortpoll = LINK_PollAbort;
    c.disconnect = LINK_OnDisconnect;
    c.timeout = LINK_OnTimeout;
    c.receive = LINK_OnPacket;
}

// The two-call open: the size, the "packetdata" buffer, the open.
int open(PKTCONN &c, int (*opener)(PKTCONN *, int, int), int deadlineseconds) {
    const int size = opener(nullptr, LINK_PACKETSIZE, LINK_WINDOW);
    if (size <= 0) return 0;
    if (deadlineseconds)
        LINK_session.deadline = int32_t(readticks() + uint32_t(deadlineseconds * rate()));
    c.buffer = reservememadr("packetdata", size, 0);
    if (!c.buffer) return 0;
    return opener(&c, LINK_PACKETSIZE, LINK_WINDOW);
}

// The end of an opening: 1 in state 8; otherwise the session is closed and failed.
int finish() {
    LINK_session.deadline = 0;
    LINK_session.connecting = 0;
    systemtasks(0);
    if (state.load() == 8 && !LINK_session.failed.load()) return 1;
    LINK_Close();
    LINK_session.failed.store(1);
    return 0;
}

} // namespace

int LINK_Handshake(int role) {
    for (int i = 0; i < 10; i++) {
        waitticks(10);
        systemtasks(0);
    }
    uint8_t mine[4];
    const int32_t r = role;
    for (int i = 0; i < 4; i++) mine[i] = uint8_t(uint32_t(r) >> (8 * i));
    if (LINK_SendData(mine, 4) != 4) return 0;
    if (LINK_EscPressed() || LINK_IsBroken()) return 0;
    // The other machine's role: the link's own time-out ends a silent peer.
    for (;;) {
        if (LINK_IsBroken()) return 0;
        if (LINK_PeekDataSize() > 0) break;
        waitticks(1);
    }
    uint8_t theirs[LINK_MAXDATA];
    if (LINK_ReceiveData(theirs, sizeof theirs) < 4) return 0;
    const int32_t other = int32_t(uint32_t(theirs[0]) | uint32_t(theirs[1]) << 8 |
                                  uint32_t(theirs[2]) << 16 | uint32_t(theirs[3]) << 24);
    if (other == r) {
        debugprintf(nullptr, 0, "link: both machines chose role %d\n", int(r));
        return 0;
    }
    return 1;
}

int LINK_OpenCable(int role, int port, int baudIndex) {
    (void)baudIndex; // the cable always runs at 9600, so that two machines agree unasked
    startsession();
    if (port < 0 || port >= SERIAL_PORTS) return 0;
    packetlayer_timeout.store(LINK_SERIALSILENCESECONDS * rate());
    initpacketlayer();
    LINK_session.type = LINK_CABLE;
    setstate(1);
    PKTCONN &c = LINK_session.cableConn;
    setup(c, port, CABLESPEED);
    LINK_session.connecting = 1;
    if (open(c, openserialpacketconnection, role == 0 ? 20 : 0)) {
        setstate(8);
        if (!LINK_Handshake(role)) {
            LINK_session.deadline = 0;
            LINK_session.connecting = 0;
            LINK_Close();
        }
    }
    return finish();
}

int LINK_OpenModem(int answer, int port, int baudIndex, const char *initString, const char *prefix,
                   const char *number, int tone) {
    startsession();
    if (port < 0 || port >= SERIAL_PORTS) return 0;
    packetlayer_timeout.store(LINK_SERIALSILENCESECONDS * rate());
    initpacketlayer();
    LINK_session.type = LINK_MODEM;
    setstate(1);
    PKTCONN &c = LINK_session.modemConn;
    // The modem's rate is this machine's own choice: the modems agree on the line's.
    setup(c, port, baudIndex >= 0 && baudIndex < 16 ? baudIndex : CABLESPEED);
    c.serial.tone = tone ? 1 : 0;
    std::snprintf(modeminitstring, sizeof modeminitstring, "%s", initString ? initString : "");
    c.serial.init1 = modeminitstring[0] ? modeminitstring : nullptr;
    // A prefix goes before the number, with a pause, on tone dialling only.
    const char *n = number ? number : "";
    const int len = tone && prefix && *prefix
                        ? std::snprintf(LINK_session.dialString, sizeof LINK_session.dialString,
                                        "%s,%s", prefix, n)
                        : std::snprintf(LINK_session.dialString, sizeof LINK_session.dialString,
                                        "%s", n);
    if (len < 0 || len >= int(sizeof LINK_session.dialString)) {
        debugprintf(nullptr, 0, "link: the number to dial is too long\n");
        return finish();
    }
    if (!answer) {
        c.serial.dialprefix = "ATD";
        c.serial.number = LINK_session.dialString;
    }
    LINK_session.connecting = 1;
    if (open(c, openmodempacketconnection, answer ? 0 : 60)) {
        waitticks(50);
        setstate(8);
    } else if (!answer && modemfailure.load() == 7) {
        debugprintf(nullptr, 0, "link: the number dialled is busy\n");
        openfailure.store(LINK_OPENBUSY);
    }
    return finish();
}

void LINK_ResetModemPort(int port) {
    serialopen(port);
    modeminit(port);
    serialclose(port);
}
