// Serial devices: what the serial port module needs of a serial interface, over POSIX.
//
// COM1..COM16 (ports 0..15) name devices: QV_COMn in the environment gives a path (a tty, a
// pty's slave or a symlink to one) or "virtual:NAME"; without it COMn is /dev/ttyS(n-1)
// when the system knows a UART there, else no device. Three back ends:
// - tty: raw termios, exclusive open, the carrier from the modem lines, DTR set and cleared;
//   hardware flow control is left as the system has it.
// - pty: termios without modem lines: the carrier is present while the far end holds its
//   side and lost after a hang-up.
// - virtual: an in-process null modem. A name is one pair of ends joined back to back; each
//   end's DTR is the other's carrier; each direction has its own seeded line faults on the
//   library's clock. A device (a modem emulator) can take end 1 in place of a peer.
//
// A device error (a far end gone, an adapter pulled) is reported once by read or write as
// -1; from then on the handle moves no bytes and shows no carrier until it is closed.
#pragma once

#include <cstdint>

struct PLATSERIAL;

enum : int { PLATSERIAL_TTY = 1, PLATSERIAL_PTY = 2, PLATSERIAL_VIRTUAL = 3 };

// The device path of port 0..15 (empty when the port has none). 1 when there is one.
int plat_serialpath(int port, char *out, int size);
// Opens the port's device (see above), or a path of that form directly. Null when there is
// no device, it is in use, or it cannot be opened.
PLATSERIAL *plat_serialopen(int port);
PLATSERIAL *plat_serialopenpath(const char *path);
// Closes the handle (an end of a virtual pair drops its DTR).
void plat_serialclose(PLATSERIAL *s);
int plat_serialkind(const PLATSERIAL *s);

// A descriptor that polls readable when input may be waiting (the device itself, or an
// event of the virtual line), and whether writes wait for the device to take bytes (then
// the descriptor is also polled for writing).
int plat_serialfd(const PLATSERIAL *s);
int plat_serialwritepoll(const PLATSERIAL *s);
// Milliseconds until the virtual line has bytes due (-1 none or not virtual).
int plat_serialdue(PLATSERIAL *s);

// Bytes moved: 0 when none can be moved now, -1 on a device error (once; the handle then
// stays dead).
int plat_serialread(PLATSERIAL *s, void *buffer, int length);
int plat_serialwrite(PLATSERIAL *s, const void *data, int length);
// Discards what the device holds in either direction.
void plat_serialpurge(PLATSERIAL *s, int input, int output);

// Line parameters: bits per second (any rate), data bits 5..8, parity 0 none, 1 odd,
// 2 even, stop bits 1 or 2. 1 when set.
int plat_serialset(PLATSERIAL *s, int baud, int databits, int parity, int stopbits);
// The rate the device reads back (0 when it has none, as a virtual end).
int plat_serialspeed(PLATSERIAL *s);
// 1 when the carrier is present.
int plat_serialcarrier(PLATSERIAL *s);
// Raises (1) or drops (0) DTR. 1 when done.
int plat_serialdtr(PLATSERIAL *s, int on);

// Faults of one direction of a virtual pair, drawn from the seed. Rates are per mille of
// bytes; time is the library clock's, with 10 ms to a slot.
struct PLATSERIALFAULTS {
    uint32_t seed;
    int loss;       // bytes dropped
    int biterror;   // bytes with one bit flipped
    int burst;      // bytes that start a burst of burstlength bytes lost
    int burstlength;
    int delayms;      // every byte arrives this late
    int bytesperslot; // the line carries this many bytes per 10 ms (0 no limit); the
                      // sender keeps what the wire cannot take yet
    int cut;          // 1: nothing passes and the receiving end sees no carrier
    int hold;         // 1: the line takes no bytes from the sender (flow control held)
};
// Sets the faults of the direction from end `from` (0 or 1) of the named pair (made when
// missing). Null clears them. The pair keeps them until it is removed.
void plat_serialfaults(const char *name, int from, const PLATSERIALFAULTS *faults);
// Parses "seed,loss,biterror,burst,burstlength,delayms,bytesperslot,cut,hold" (trailing fields
// may be left out). 1 when the text is one.
int plat_serialparsefaults(const char *text, PLATSERIALFAULTS *faults);

// A device on end 1 of a virtual pair: its service runs whenever the end 0 side reads,
// writes, polls its carrier or closes, on that caller's thread. The device talks through
// its own end (read what the DTE sent, write answers; its DTR is the DTE's carrier and its
// carrier the DTE's DTR).
struct PLATSERIALDEVICE {
    void *context;
    void (*service)(void *context, PLATSERIAL *end);
};
// Opens end 1 of the named pair for the device. Null when the end is taken.
PLATSERIAL *plat_serialattach(const char *name, const PLATSERIALDEVICE *device);
// Forgets every virtual pair that has no open end (tests).
void plat_serialvirtualreset();
