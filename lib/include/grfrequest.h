// Display requests: the main thread asks the window thread for display work by posting a
// request message, then waits for the answer while it keeps running the system tasks. The
// handler (installed with setwinhandler by the display set-up) answers with grfanswer, or
// postpones the request with grfpostpone while the application is inactive; the main
// thread sends it again once the application is active.
#pragma once

#include <atomic>
#include <cstdint>

constexpr uint32_t GRFOP_INITGRAPHICS = 0x464;   // create DirectDraw
constexpr uint32_t GRFOP_SETDISPLAYMODE = 0x465; // argument: mode index, -1 default, -2 remove

// 1 while a request is in flight, 0 once answered, -1 while postponed.
extern std::atomic<int> grfop_pending;
// Null for success, else a failure text.
extern std::atomic<const char *> grfop_result;

// Sends the request (the argument travels as the message's second parameter) and waits
// for the answer: null or a failure text. A request that cannot be posted is a fatal report.
const char *sendgrfrequest(uint32_t message, intptr_t argument);

// Answers a request from its handler: the result first, then the pending word.
void grfanswer(const char *result);
void grfpostpone(const char *result);
