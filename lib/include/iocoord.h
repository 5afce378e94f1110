// Stream top-up coordination: before a long file read the audio stream may fill its
// buffers, so that music goes on while the disk is busy.
//
// The audio stream installs a top-up function. A reader asks for a top-up with an
// estimate of its read's duration in milliseconds (requesttopup), the function fills the
// stream and answers with signaltopup, and the reader waits for that answer
// (waittopupstream) before it reads. Without a function every request is answered at
// once.
#pragma once

#include <cstdint>

using TOPUPFUNC = void (*)(int32_t estimate);

// Installs the top-up function (null removes it; a wait for an answer then ends).
void settopuphook(TOPUPFUNC function);
// With a function: clears the topped-up flag and calls it with the estimate, under
// liblock when called off the main thread. Without one: sets the flag and signals.
void requesttopup(int32_t estimate);
// The audio stream's answer: sets the flag and signals the waiters (nothing before the
// first request).
void signaltopup();
// The topped-up flag.
int toppedup();
// Before a synchronous read: requesttopup when a function is installed and the timer
// runs; does not wait.
void beginfileio(int32_t estimate);
// After the read: nothing to do.
void endfileio();
// Waits until the last request has been answered: on the main thread by 1 ms pauses that
// pump the system tasks, elsewhere on the answer's event. Returns at once when no request
// was ever made.
void waittopupstream();
