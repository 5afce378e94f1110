// Manager mode's messages from the other machine: the decoding and checking that the
// receiver runs before it applies anything. A message taken is whole and of a known kind,
// every field the receiver uses is in range, and a chat line is terminated, printable text.
#include "emanagermsg.h"

#include "gameblock.h"

#include <cstring>

namespace {

[[noreturn]] void fail() { __builtin_trap(); }
bool in(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const int length = size > 4096 ? 4096 : int(size);
    EMANAGER_PeerMessage m;
    const char *why = nullptr;
    if (!EMANAGER_DecodeLinkMessage(data, length, &m, &why)) {
        if (!why || !*why) fail(); // a refusal says why
        return 0;
    }
    const int kind = data[0] | data[1] << 8;
    if (m.kind != kind) fail();
    if (kind == EMANAGER_MSG_CHAT) {
        if (length != EMANAGER_CHATBYTES) fail();
        const size_t n = strnlen(m.chat, sizeof m.chat);
        if (n >= sizeof m.chat) fail();
        for (size_t i = 0; i < n; i++)
            if (m.chat[i] < 0x20 || m.chat[i] >= 0x7F) fail();
        return 0;
    }
    if (length != EMANAGER_MSGBYTES) fail();
    switch (kind) {
        case EMANAGER_MSG_COMMAND:
            if (!in(m.id, 1, 4096 + 511)) fail();
            break;
        case EMANAGER_MSG_SUBSTITUTE:
        case EMANAGER_MSG_PITCHCHANGE:
        case EMANAGER_MSG_SWAP:
            if (!in(m.a, 0, 1) || !in(m.b, 0, 9)) fail();
            if (kind == EMANAGER_MSG_SWAP ? !in(m.c, 0, 9) : !in(m.c, 0, GAME_ROSTERSLOTS - 1))
                fail();
            break;
        case EMANAGER_MSG_WARMUP:
            if (!in(m.a, 0, 1) || !in(m.b, 0, GAME_ROSTERSLOTS - 1) || !in(m.c, 0, 1)) fail();
            break;
        case EMANAGER_MSG_DRAG:
            if (!in(m.a, 2, 8)) fail();
            break;
        case EMANAGER_MSG_NEXTPITCHER:
            if (!in(m.c, 0, GAME_ROSTERSLOTS - 1)) fail();
            break;
        case EMANAGER_MSG_READY:
        case EMANAGER_MSG_ASK:
        case EMANAGER_MSG_CHOOSING:
        case EMANAGER_MSG_NOTINMENU: break;
        default: fail(); // an unknown kind is never taken
    }
    return 0;
}
