// The serial cable and modem transports and their openers.
#include "serialconn.h"

#include "capture.h"
#include "ddlayer.h"
#include "modem.h"
#include "packet.h"
#include "serial.h"
#include "systask.h"
#include "timer.h"
#include "unrely.h"

// Provides the cable and modem transports that the packet layers use over a serial port. The two
// openers fill in default timeouts and pass a function table to openconnection; the functions in
// it open and set up the port, move bytes through the serial module and report whether the line is
// up. lineup in the connection carries that state from open to close. Hanging up a modem is put
// off: modemclose sets the port's bit in this mask and adds modemhanguptask, which does the work
// later.
std::atomic<uint32_t> modemhangupmask{0};

namespace {

// The receive notification of the one cable and the one modem connection.
std::atomic<PKTNOTIFYFUNC> cablenotify{nullptr};
std::atomic<PKTNOTIFYFUNC> modemnotify{nullptr};

// Ticks per second, with 100 in place of a rate that isn't positive, so that the waits and
// timeouts derived from it are usable.
int rate() { return timerrate() > 0 ? timerrate() : 100; }

void record(const char *label, int port) {
    if (packetcapturelevel.load() >= 1) {
        const uint32_t value = uint32_t(port);
        capturepacket(label, &value, nullptr, 0, 1, 0);
    }
}

bool openport(PKTCONN *conn) {
    const PKTSERIAL &s = conn->serial;
    // The result is ignored because serialvalid decides: a port that was already open is as good
    // as one opened here.
    serialopen(s.port);
    if (!serialvalid(s.port)) {
        record("InvalidSerialPort", s.port);
        return false;
    }
    return true;
}

void setline(PKTCONN *conn) {
    const PKTSERIAL &s = conn->serial;
    serialset(s.port, s.speed, s.parity, s.stopbits, s.databits);
}

// The byte operations both transports share.
int room(PKTCONN *conn) { return serialroom(conn->serial.port); }
int available(PKTCONN *conn) { return serialincount(conn->serial.port); }
int readbytes(PKTCONN *conn, void *buffer, int maximum) {
    const int n = serialread(conn->serial.port, maximum, buffer);
    return n < 0 ? -n : n;
}
int writebytes(PKTCONN *conn, const void *data, int length) {
    return serialwrite(conn->serial.port, length, data);
}

int cableopen(PKTCONN *conn, PKTNOTIFYFUNC notify) {
    cablenotify.store(notify);
    conn->serial.lineup = 0;
    modemabort.store(0);
    if (!openport(conn)) return 0;
    setline(conn);
    // Both directions are emptied before the modem test, so that old bytes don't mix with its
    // exchange.
    serialpurgein(conn->serial.port);
    serialpurgeout(conn->serial.port);
    // A modem that answers is no cable.
    if (modemattention(conn->serial.port)) {
        serialclose(conn->serial.port);
        return 0;
    }
    conn->serial.lineup = 1;
    return 1;
}

int cableclose(PKTCONN *conn) {
    conn->serial.lineup = 0;
    return 1;
}

int cablealive(PKTCONN *conn) {
    PKTNOTIFYFUNC notify = cablenotify.load();
    // The receive callback runs from this poll, when bytes are waiting. lineup is read afterwards,
    // so a change the callback makes to it shows in the result.
    if (notify && serialincount(conn->serial.port) > 0) notify(conn);
    return conn->serial.lineup;
}

// Opens the port, finds the modem, sends the set-up strings, then dials or waits for a call.
// Returns 1 with the line up; each failure closes the port if it was opened. modemabort is cleared
// on every way out, so an old abort can't stop a later attempt.
int resetmodem(PKTCONN *conn, PKTNOTIFYFUNC notify) {
    PKTSERIAL &s = conn->serial;
    const int port = s.port;
    s.lineup = 0;
    modemnotify.store(notify);
    if (!openport(conn)) {
        modemabort.store(0);
        return 0;
    }
    setline(conn);
    modemabort.store(0);
    // A silent modem gets one more try on a freshly opened port after about a tenth of a second
    // (10 ticks at a rate of 100). The line settings are sent again because the reopened device
    // doesn't have them from setline above.
    if (!modemattention(port)) {
        serialclose(port);
        serialopen(port);
        waitsystemticks(rate() / 10);
        if (serialvalid(port)) setline(conn);
        if (modemabort.load() || !modemattention(port)) {
            serialclose(port);
            modemabort.store(0);
            return 0;
        }
    }
    // A null init1 becomes a plain "AT"; init2 and init3 are skipped when null or empty, or once a
    // step has failed or an abort is set.
    int r = modemsetup(port, s.init1 ? s.init1 : "AT");
    if (r == 0 && s.init2 && *s.init2 && !modemabort.load()) r = modemsetup(port, s.init2);
    if (r == 0 && s.init3 && *s.init3 && !modemabort.load()) r = modemsetup(port, s.init3);
    if (r != 0 || modemabort.load()) {
        record("resetmodem Failed", port);
        serialclose(port);
        modemabort.store(0);
        return 0;
    }
    if (s.speakeroff) modemspeakeroff(port);
    // With a number this side calls, using "ATD" unless another prefix is given; without one it
    // answers.
    if (s.number && *s.number)
        modemdial(port, s.number, s.dialprefix && *s.dialprefix ? s.dialprefix : "ATD", s.tone);
    else
        modemautoanswer(port);
    while (!modemabort.load() && !s.lineup && conn->abortpoll(conn) == 0 && systemtasks(0) >= 0) {
        const int w = modemwaitresult(port);
        // A result of 4 or below 0 gives up, 0 keeps waiting and any other value means connected.
        if (w == 4 || w < 0) break;
        if (w > 0) s.lineup = 1;
    }
    if (!s.lineup) {
        serialput(port, 1, "\r"); // ends a dial in progress
        modeminit(port);
        serialclose(port);
        modemabort.store(0);
        return 0;
    }
    modemabort.store(0);
    return 1;
}

int modemclose(PKTCONN *conn) {
    if (conn->serial.lineup) {
        // One bit per port: port 3 sets the value 8.
        modemhangupmask.fetch_or(1u << (conn->serial.port & 31));
        addsystemtask(modemhanguptask, 0, 0);
    }
    conn->serial.lineup = 0;
    return 1;
}

int modemalive(PKTCONN *conn) {
    PKTNOTIFYFUNC notify = modemnotify.load();
    if (notify && serialincount(conn->serial.port) > 0) notify(conn);
    // Unlike the cable, the modem must also show carrier, so a dropped call reads as not alive
    // even while lineup is set.
    return conn->serial.lineup && serialcarrier(conn->serial.port) ? 1 : 0;
}

int openon(PKTCONN *conn, const PKTTRANSPORT *transport, int packetsize, int windowexp, int t2,
           int32_t kind) {
    if (conn) {
        // Timeouts the caller has set are kept; just zeros are filled in. At a rate of 100,
        // timeout1 becomes 6 ticks and the other two 10 for a cable or 25 for a modem.
        if (conn->timeout1 == 0) conn->timeout1 = rate() / 16;
        if (conn->timeout2 == 0) conn->timeout2 = t2;
        if (conn->timeout3 == 0) conn->timeout3 = t2;
        conn->kind = kind;
    }
    const PKTLAYER *layer = windowexp == -1 ? &unreliablelayer : &reliablelayer;
    return openconnection(conn, layer, transport, packetsize, windowexp);
}

} // namespace

const PKTTRANSPORT cabletransport = {cableopen, cableclose, cablealive, room, available,
                                     readbytes, writebytes, 0,          0,    0};
const PKTTRANSPORT modemtransport = {resetmodem, modemclose, modemalive, room, available,
                                     readbytes,  writebytes, 0,          0,    0};

int openserialpacketconnection(PKTCONN *conn, int packetsize, int windowexp) {
    return openon(conn, &cabletransport, packetsize, windowexp, rate() / 10, PKTKIND_CABLE);
}

int openmodempacketconnection(PKTCONN *conn, int packetsize, int windowexp) {
    return openon(conn, &modemtransport, packetsize, windowexp, rate() / 4, PKTKIND_MODEM);
}

int modemhanguptask(int, int32_t) {
    // While the surface is locked nothing is done; the bits and the task stay for a later run.
    if (issurfacelocked()) return 0;
    modemabort.store(0);
    for (int port = 0; port < 32; port++) {
        const uint32_t bit = 1u << port;
        // The bit is cleared before the hang-up, so a request made during it sets the bit anew and
        // is not lost.
        if (!(modemhangupmask.fetch_and(~bit) & bit)) continue;
        modemattention(port);
        modemhangup(port);
        modeminit(port);
    }
    if (modemhangupmask.load() == 0) removesystemtask(modemhanguptask);
    return 0;
}
