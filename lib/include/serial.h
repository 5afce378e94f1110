// The serial port module: non-blocking byte queues on up to 16 serial ports (0 = COM1).
// One serial thread does all device input and output between the ports and a 512-byte
// input ring and a 512-byte output ring per port; callers on other threads only copy bytes
// into and out of the rings under the serial lock. The thread runs while a port is open.
//
// Every call on a port that is not open does nothing and answers 0.
#pragma once

#include <cstdint>

struct PLATSERIAL;

constexpr int SERIAL_PORTS = 16;
constexpr int SERIAL_RING = 512;
constexpr int SERIAL_READTIMEOUTMS = 25; // the longest the thread waits without a look

// The speed table of serialset (index 0..15); a larger speed is the rate itself.
extern const int serialspeeds[16];

// Opens the port's device (see platserial.h for how COMn finds one), exclusive; a failed
// open leaves the port closed, an open port is left as it is. A port outside 0..15 is a
// fatal report "serialopen - INVALID PORT %d" (0 when reports are off).
int serialopen(int port);
// Makes the port record for an open device and starts the service (the thread with the
// first port). Port -1 takes the highest free entry. The port, or -1 (the device is then
// the caller's to close).
int serialstart(int port, PLATSERIAL *device);
// Closes the port through the serial thread; returns once the thread is done with it.
void serialclose(int port);
void closeallserial();
int serialvalid(int port);
// Line parameters: speed (index or rate), parity code (1 odd, 3 even, other none), stop
// bits code (1 two, other one), data bits code (bits - 5). A closed port is a fatal report.
int serialset(int port, int speed, int parity, int stopbits, int databits);

int serialwrite(int port, int length, const void *data); // all or nothing
int serialput(int port, int length, const void *data);   // what fits
// Waits until the block fits or the task clock has moved on by ticks; then as serialwrite.
int serialwritewait(int port, int length, const void *data, int ticks);
int serialread(int port, int maximum, void *buffer);
int serialpeek(int port, int maximum, void *buffer);
int serialreadexact(int port, int n, void *buffer);
// Waits until n bytes are waiting and takes them. n above the ring's size is refused (0),
// and a port closed during the wait ends it with 0.
int serialreadwait(int port, int n, void *buffer);
// Waits until n bytes are waiting or the task clock has moved on by ticks, then takes up
// to n. n above 512 is a fatal report (0 when reports are off).
int waitserialin(int port, int n, void *buffer, int ticks);
int serialincount(int port);
int serialoutcount(int port);
int serialroom(int port);
void serialpurgein(int port);
void serialpurgeout(int port);
// 1 when the carrier is present (0 after a device error, until the port is closed).
int serialcarrier(int port);
void serialraisedtr(int port);
void serialdropdtr(int port);
// Fills the input ring with the test pattern.
void serialtestfill(int port, int n);
// Input start and count, whether the thread waits for input, output start and count,
// whether output waits for the device (zeros for a closed port). Null pointers are skipped.
void serialstate(int port, int32_t *instart, int32_t *incount, int32_t *readpending,
                 int32_t *outstart, int32_t *outcount, int32_t *writepending);

// For tests and tools: whether the serial thread runs, how many threads it has had, and
// the thread's one full round of the ports, asked for and waited on (nothing when no thread
// runs). On the manual clock every tick runs one such round.
int serialthreadrunning();
int serialthreadstarts();
void serialsync();
