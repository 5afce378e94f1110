// The abort report: the library's last-resort error box. Nothing in the game calls it;
// it stays for diagnostics.
#pragma once

using ABORTFUNC = void (*)();

// Releases the lock its installer may hold while the box is up (the 3D driver binding
// installs one). Null: none.
void setabortlockfunc(ABORTFUNC function);
// Dumps state after the message when the box is answered with OK (the start-up installs
// the default heap's dump). Null: none.
void setabortdumpfunc(ABORTFUNC function);

// Formats the message (up to 512 characters), releases the installed lock, clears the
// timers, shows the message under the caption "Abort message:", prints it and runs the
// dump function when there is one, and ends the program with status 0. A second call
// while one runs returns at once.
void fatalabort(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
