// Manager mode's link messages from the other machine, decoded and checked.
#include "emanagermsg.h"

#include "gameblock.h"

namespace {

// Turns raw link bytes into a checked message. The first two bytes give the kind, which picks the
// path: a chat line is filtered character by character, and any other kind has one fixed length,
// with its fields read first and then tested by kind. The result is built in a local and copied
// out only at the end, so a refusal leaves the caller's struct as it was. Only ranges are tested
// here; whether a move suits the roster is for EMANAGER_TakeMove.
int32_t get32(const uint8_t *p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}

bool side(int32_t v) { return v == 0 || v == 1; }
bool slot(int32_t v) { return v >= 0 && v < GAME_ROSTERSLOTS; }
bool position(int32_t v) { return v >= 0 && v <= 9; }
// A fielder's dragged spot stays on the field's grid.
constexpr int32_t FIELDREACH = 0x7FFFFF;
bool reach(int32_t v) { return v >= -FIELDREACH && v <= FIELDREACH; }

int refused(const char **why, const char *what) {
    if (why) *why = what;
    return 0;
}

} // namespace

int EMANAGER_DecodeLinkMessage(const uint8_t *message, int length, EMANAGER_PeerMessage *out,
                               const char **why) {
    if (!message || length < 2) return refused(why, "too short");
    EMANAGER_PeerMessage m;
    m.kind = message[0] | message[1] << 8;
    if (m.kind == EMANAGER_MSG_CHAT) {
        if (length != EMANAGER_CHATBYTES) return refused(why, "a chat line of the wrong length");
        // Up to the line's terminator (or the message's end), at most 79 characters shown,
        // and of those only the printable ones.
        int n = 0;
        // A skipped byte uses up no place in the output: 'A', 0x07, 'B' gives "AB". Stopping one
        // short of the array leaves room for the terminator.
        for (int i = 2; i < EMANAGER_CHATBYTES && message[i] && n < EMANAGER_CHATTEXT - 1; i++)
            if (message[i] >= 0x20 && message[i] < 0x7F) m.chat[n++] = char(message[i]);
        m.chat[n] = 0;
        *out = m;
        return 1;
    }
    if (length != EMANAGER_MSGBYTES) return refused(why, "the wrong length");
    m.tick = get32(message + 4);
    m.id = get32(message + 8);
    m.a = get32(message + 12);
    m.b = get32(message + 16);
    m.c = get32(message + 20);
    switch (m.kind) {
        case EMANAGER_MSG_READY:
        case EMANAGER_MSG_ASK:
        case EMANAGER_MSG_CHOOSING:
        case EMANAGER_MSG_NOTINMENU: break;
        case EMANAGER_MSG_COMMAND:
            if (m.id <= 0 || m.id > 4096 + 511) return refused(why, "a command out of range");
            break;
        case EMANAGER_MSG_SUBSTITUTE:
        case EMANAGER_MSG_PITCHCHANGE:
            // The fields are side, position and roster slot. A substitute may take position 9, the
            // designated hitter, while a pitching change must name position 1.
            if (!side(m.a) || !position(m.b) || !slot(m.c) ||
                (m.kind == EMANAGER_MSG_PITCHCHANGE && m.b != 1))
                return refused(why, "a move out of range");
            break;
        case EMANAGER_MSG_WARMUP:
            if (!side(m.a) || !slot(m.b) || (m.c != 0 && m.c != 1))
                return refused(why, "a warm-up out of range");
            break;
        case EMANAGER_MSG_DRAG:
            // Positions 0 and 1, the catcher and the pitcher, have no spot that can be dragged.
            if (m.a < 2 || m.a > 8 || !reach(m.b) || !reach(m.c))
                return refused(why, "a fielder's spot out of range");
            break;
        case EMANAGER_MSG_SWAP:
            if (!side(m.a) || !position(m.b) || !position(m.c))
                return refused(why, "a swap out of range");
            break;
        case EMANAGER_MSG_NEXTPITCHER:
            if (m.b != 0 || !slot(m.c)) return refused(why, "a pitcher choice out of range");
            break;
        default: return refused(why, "an unknown kind");
    }
    *out = m;
    return 1;
}
