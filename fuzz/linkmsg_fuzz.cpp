// The link session's receive side against arbitrary packets from the peer: the packet
// callback, the ring readers, every message decoder and the set-up exchange, driven by a
// script of operations read from the input.
#include "link.h"
#include "linkmsg.h"

#include "fatal.h"
#include "mem.h"
#include "thread.h"

#include <cstring>

namespace {

// Drops whatever it is handed, so nothing passed to the peer comes back as input.
void ignore(const uint8_t *, int) {}
const LINK_Peer peer = {ignore, nullptr};

// Gives the same bytes to every decoder whatever message they hold, so each also meets messages
// meant for the others. What a decoder accepts must still be in bounds: a chat line ended inside
// its array, side slots of -1 to 7.
void decodeall(const uint8_t *p, int n) {
    LINKMSG_Chat chat;
    LINKMSG_ControllerSetup controllers;
    LINKMSG_GameSetup game;
    LINKMSG_ManagerChoice manager;
    LINKMSG_StartSync start;
    LINKMSG_PitchSync pitch;
    if (LINKMSG_DecodeChat(p, n, &chat) == 1 && std::strlen(chat.line) >= sizeof chat.line)
        __builtin_trap();
    LINKMSG_DecodeControllerSetup(p, n, &controllers);
    LINKMSG_DecodeGameSetup(p, n, 0, &game);
    LINKMSG_DecodeGameSetup(p, n, 1, &game);
    LINKMSG_DecodeManagerChoice(p, n, &manager);
    if (LINKMSG_DecodeStartSync(p, n, &start) == 1)
        for (int32_t s : start.sideSlots)
            if (s < -1 || s > 7) __builtin_trap();
    LINKMSG_DecodeReady(p, n);
    LINKMSG_DecodePitchSync(p, n, &pitch);
}

void chatline(void *, const char *line) {
    if (std::strlen(line) >= 100) __builtin_trap();
}
int managerchoice(void *, const LINKMSG_ManagerChoice &) { return 1; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Threads and heap are set up once per process; the connection and the exchange start anew for
    // each input.
    static bool started = false;
    if (!started) {
        initthreads();
        initram();
        fatalreports.store(0);
        started = true;
    }
    LINK_Connect(&peer);
    LINK_SetupExchange x;
    std::memset(static_cast<void *>(&x), 0, sizeof x);
    LINK_SetupStart(&x, LINKMSG_CONTROLLERSETUP, 0);
    x.chat = chatline;
    x.manager = managerchoice;
    size_t at = 0;
    uint8_t buffer[256];
    while (at < size) {
        const uint8_t op = data[at++];
        // The argument is only peeked at. Operations that use it step over it; 4 and 7 do not, so
        // there the same byte is the next operation.
        const int arg = at < size ? data[at] : 0;
        switch (op % 8) {
        case 0: { // a packet of arg bytes as it arrives (the layer never sends more than 128)
            at++;
            // An operation in the last byte leaves at one past size, and the inner min keeps the
            // subtraction from wrapping. With arg 200 and 50 bytes left, 200 % 130 = 70 is cut to
            // 50.
            const int n = int(std::min<size_t>(size_t(arg) % 130, size - std::min(at, size)));
            std::memcpy(buffer, data + at, size_t(n));
            const int taken = LINK_OnPacket(nullptr, buffer, n);
            // An empty packet may still report 1 taken.
            if (taken < 0 || taken > (n > 0 ? n : 1)) __builtin_trap();
            at += size_t(n);
            break;
        }
        case 1: at++, LINK_ReceiveData(buffer, arg % 140); break;
        case 2: at++, LINK_PeekData(buffer, arg % 140); break;
        case 3: at++, LINK_ReceiveInputFrames(buffer, arg % 140); break;
        case 4: LINK_DiscardData(); break;
        case 5: {
            at++;
            const int n = int(std::min<size_t>(size_t(arg) % 130, size - std::min(at, size)));
            decodeall(data + at, n);
            at += size_t(n);
            break;
        }
        case 6:
            at++;
            // May restart an exchange already under way; arg 3 gives a game set-up with 2 as the
            // last argument.
            LINK_SetupStart(&x, (arg & 1) ? LINKMSG_GAMESETUP : LINKMSG_CONTROLLERSETUP, arg & 2);
            break;
        case 7: LINK_SetupStep(&x); break;
        }
        // Checked after every operation, so a trap points at the one that overfilled the queue.
        if (LINK_PeekDataSize() > LINK_MAXDATA) __builtin_trap();
    }
    LINK_Close();
    return 0;
}
