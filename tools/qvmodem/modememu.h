// Our Hayes-AT modem emulator. Modems sit on one telephone line and call each other by
// number; each talks to its DTE (the program under test) through a port: an end of an
// in-process virtual pair, or a pty in the qvmodem program. Time is the library clock's
// (milliseconds of plat_clock), so tests run it on the manual clock.
//
// Command mode: "AT" lines with echo (E), quiet (Q), verbose or numeric results (V),
// extended results (X), resets (Z, &F), S registers (S0 auto-answer after that many rings,
// S7 seconds to wait for a carrier, S8 comma pause, S11, S12 escape guard in 1/50 s), M, L,
// H, A, O, D with T or P, commas and prefixes, and the other letters and &, \, %, -, "
// commands of the usual init strings accepted. Online: bytes pass to the other modem's DTE;
// "+++" between guard times returns to command mode. The DTE dropping DTR (or closing its
// side) hangs the modem up; the other side then sees NO CARRIER and loses its carrier.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct PLATSERIAL;

struct EMUCONFIG {
    std::string number;        // this modem's number on the line ("" none)
    int rate = 9600;           // the rate of "CONNECT <rate>"
    int s0 = 0;                // S0 after a reset: answer after that many rings (0 never)
    int noecho = 0;            // never echoes, whatever E says
    int noise = 0;             // answers every command line with noise, no line end
    int nodialtone = 0;        // dialling gives NO DIALTONE (2: the "NO DIAL TONE" text)
    int busy = 0;              // calls to this modem get BUSY
    int noanswer = 0;          // calls to this modem ring and are never answered
    int noanswertext = 0;      // an unanswered call ends with NO ANSWER rather than NO CARRIER
    std::vector<std::string> refuse; // command lines holding one of these get ERROR
    int guardms = 0;           // the escape's guard time (0: S12 fiftieths of a second)
    int connectms = 500;       // from the answer to CONNECT
    int ringms = 6000;         // between rings
};

// How a modem reaches its DTE.
struct EMUPORT {
    void *context = nullptr;
    int (*read)(void *context, void *buffer, int length) = nullptr;
    int (*write)(void *context, const void *data, int length) = nullptr;
    int (*dtr)(void *context) = nullptr;               // 1 while the DTE holds DTR
    void (*carrier)(void *context, int on) = nullptr; // raises or drops the DTE's carrier
};

struct EMULINE;
struct EMUMODEM;

EMULINE *emu_newline();
void emu_freeline(EMULINE *line); // and its modems
EMUMODEM *emu_newmodem(EMULINE *line, const EMUCONFIG &config, const EMUPORT &port);
// Reads what the DTE sent and runs the modem's timers; then the same for the other modems
// of the line (a call or a hang-up reaches them at once).
void emu_service(EMUMODEM *modem);
// The command lines the modem got, and its own events ("hangup", "connect", "ring",
// "dtr-drop"), in order.
std::vector<std::string> emu_journal(EMUMODEM *modem);
int emu_online(EMUMODEM *modem);
int emu_register(EMUMODEM *modem, int r);

// Puts the modem on end 1 of the named virtual pair: the DTE opens the other end. Null
// when the end is taken. The port's device runs emu_service.
EMUMODEM *emu_newvirtualmodem(EMULINE *line, const char *pairname, const EMUCONFIG &config);
