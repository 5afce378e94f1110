// The modem command engine: drives a Hayes-compatible modem on a serial port. It gets the
// modem's attention from data mode, sends AT commands and checks their echo, and reads the
// modem's response lines, matched against a table of result texts and numeric codes. Every
// wait pumps the system tasks; a task that answers negative aborts the exchange, and every
// command then fails at once until modemabort is cleared.
//
// Response results: a code of the table (0 and up); -1 nothing recognised in time; -2 the
// command was not echoed; -3 aborted. R below is the timer rate (ticks a second).
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> modemabort;
extern std::atomic<int32_t> modemdebuglevel; // 1 or more: debug lines
// The response that ended the last wait for a call's result as failed (3 NO CARRIER, 6 NO
// DIALTONE, 7 BUSY, 8 NO ANSWER, 4 ERROR), so that the caller can say why; 0 while none.
// A dial clears it.
extern std::atomic<int32_t> modemfailure;

struct MODEMRESPONSE {
    const char *text;
    const char *numeric; // the code between two line ends, each line end as "_"
    int32_t code;
};
constexpr int MODEM_RESPONSES = 20;
extern const MODEMRESPONSE modemresponses[MODEM_RESPONSES];
constexpr int MODEM_MAXCOMMAND = 49;
constexpr int MODEM_LINECHARS = 41; // a response read gives up after this many characters

// Sends the command and a carriage return and waits R/5 ticks for its echo. 1 echoed.
int modemcommand(int port, const char *command, int purge);
// Reads one response line within ticks: a code, -1 or -3.
int modemmatchresponse(int port, int ticks);
// "+++" between two silences, then "AT": 1 when the modem answers "OK".
int modemattention(int port);
// "ATZS7=60S11=55" through modemsetup.
int modeminit(int port);
// The command; after "OK" also "ATE1Q0X4". The last response, or -2 for a missing echo.
int modemsetup(int port, const char *command);
int modemhangup(int port); // "ATH0": response, or -2
// Hangs up, then dials prefix, "T" or "P" and the number: 1 when the dial was echoed.
int modemdial(int port, const char *number, const char *prefix, int tone);
int modemdialnumber(int port, const char *number); // "ATD" and the number
int modemoriginate(int port);                      // "ATD" alone: response, or -2
int modemautoanswer(int port);                     // "ATS0=1": echo result
int modemanswer(int port);                         // queues "ATA": bytes queued
int modemspeakeroff(int port);                     // "ATM0": response, or -2
// One response within R/4: 0 keep waiting, the code when connected, 4 failed.
int modemwaitresult(int port);

// The response matcher one character at a time (modemmatchresponse feeds it): the code
// of a response recognised once this character is in, -1 none yet, -4 the line is full
// (41 characters without a response). Numeric codes seen set the module's flag.
struct MODEMMATCH {
    char line[MODEM_LINECHARS + 1];
    int held;
    int firstdigit;
};
void modemmatchstart(MODEMMATCH *m);
int modemmatchchar(MODEMMATCH *m, char c);

// For tests: whether numeric result codes have been seen (cleared with 0).
int modemnumeric();
void modemresetnumeric();
