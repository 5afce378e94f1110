/*
 * Hands a graphics request to the window thread and blocks until it is answered. The waiting side
 * posts the message and polls grfop_pending: 1 is waiting, 0 answered, -1 postponed. The answering
 * side sets that flag through grfanswer or grfpostpone, and the text in grfop_result becomes the
 * return value, null meaning success.
 */
#include "grfrequest.h"

#include "fatal.h"
#include "platclock.h"
#include "systask.h"
#include "thread.h"
#include "window.h"

std::atomic<int> grfop_pending{0};
std::atomic<const char *> grfop_result{nullptr};

namespace {

constexpr int LOGNOTE = 2;

void pausems(int milliseconds) {
    const PLATCLOCK *clock = plat_clock();
    clock->waitfds(nullptr, 0, clock->now() + static_cast<uint64_t>(milliseconds) * PLAT_MS);
}

void postrequest(uint32_t message, intptr_t argument) {
    if (!sendwinrequest(message, 0, argument))
        FATALERROR("initgraphics - FAILED TO SEND MESSAGE TO WINDOW THREAD.\n");
}

} // namespace

const char *sendgrfrequest(uint32_t message, intptr_t argument) {
    grfop_result.store("SEND");
    // Set before the message goes out; set afterwards, it could overwrite a quick answer and the
    // wait would never end.
    grfop_pending.store(1);
    if (const auto select = windisplayhooks.nullwindow.load()) select();
    debugprintf(&windowchannel, LOGNOTE, "[INIT] send ddraw request %d %d\n",
                static_cast<int>(message), static_cast<int>(argument));
    postrequest(message, argument);
    debugprintf(&windowchannel, LOGNOTE, "[INIT] sent message\n");
    const bool mainthread = ismainthread(nullptr) != 0;
    while (grfop_pending.load() != 0) {
        pausems(1);
        if (mainthread) systemtasks(0);
        if (grfop_pending.load() == -1) {
            pausems(100);
            // While the program is inactive the flag stays -1, so this check repeats each round
            // until it is active and the request can be posted again.
            if (isappactive()) {
                debugprintf(&windowchannel, LOGNOTE, "[INIT] postponed, retrying\n");
                grfop_pending.store(1);
                bringtofront(&windisplay);
                postrequest(message, argument);
            } else {
                debugprintf(&windowchannel, LOGNOTE, "[INIT] postponed, waiting\n");
            }
        }
        debugprintf(&windowchannel, LOGNOTE + 3, "[INIT] grfop_pending = %d\n",
                    grfop_pending.load());
    }
    const char *result = grfop_result.load();
    debugprintf(&windowchannel, LOGNOTE, "[INIT] message processed (%s)\n",
                result ? result : "okay");
    return result;
}

void grfanswer(const char *result) {
    // The result goes in before the flag, since the waiter reads it as soon as it sees 0. Only the
    // pointer is kept, so the text must outlive the call.
    grfop_result.store(result);
    grfop_pending.store(0);
}

void grfpostpone(const char *result) {
    grfop_result.store(result);
    grfop_pending.store(-1);
}
