// Link packets and messages: sending and receiving through the session's connection and
// rings, the block transfer, the message decoders and the set-up exchange.
#include "linkmsg.h"

#include "link.h"
#include "linkint.h"
#include "loopback.h"

#include "crc.h"
#include "debugprint.h"
#include "systask.h"
#include "thread.h"
#include "timer.h"

#include <algorithm>
#include <cstring>

using namespace linkint;

namespace {

bool up() { return state.load(std::memory_order_acquire) == 8 && !LINK_session.failed.load(); }

void pollpeer() {
    if (LINK_session.type == LINK_PEER && peer && peer->poll) peer->poll();
}

int rate() { return timerrate() > 0 ? timerrate() : 100; }

// The data followed by its check; false when the data is too long.
bool frame(uint8_t type, const void *data, int length, uint8_t *out) {
    if (length < 0 || length > LINK_MAXDATA) return false;
    if (length) std::memcpy(out, data, size_t(length));
    const uint16_t check = LINK_MessageCheck(type, out, length);
    out[length] = uint8_t(check);
    out[length + 1] = uint8_t(check >> 8);
    return true;
}

// The data length of a packet's framed bytes, -1 when its check does not hold.
int unframe(uint8_t type, const uint8_t *bytes, int n) {
    if (n < LINK_CHECKBYTES) return -1;
    const int length = n - LINK_CHECKBYTES;
    const uint16_t check = uint16_t(bytes[length] | bytes[length + 1] << 8);
    return check == LINK_MessageCheck(type, bytes, length) ? length : -1;
}

// The oldest packet of a ring: its framed bytes (data and check) cut to maximum bytes,
// removed when asked.
template <int N> int take(LINK_Ring<N> &ring, void *buffer, int maximum, bool remove) {
    const uint32_t r = ring.readCount.load(std::memory_order_relaxed);
    const uint32_t w = ring.writeCount.load(std::memory_order_acquire);
    if (w == r) return 0;
    const uint8_t *slot = ring.slot[r % N];
    const int length = std::clamp(int(slot[1]) - 2, 0, int(LINK_MAXDATA + LINK_CHECKBYTES));
    const int n = std::clamp(maximum, 0, length);
    if (n > 0 && buffer) std::memcpy(buffer, slot + 2, size_t(n));
    if (remove) ring.readCount.store(r + 1, std::memory_order_release);
    return n;
}

// A packet whose check did not hold: the line damaged it, and a game cannot go on over
// such a line (LINK_ReportDamage gives the link up and tells the other machine).
void damaged(uint8_t type, const uint8_t *bytes, int n) {
    const int kind = type == LINK_PACKETDATA && n >= 2 ? bytes[0] | bytes[1] << 8 : -1;
    LINK_ReportDamage(type, kind, n);
}

// The framed bytes of the oldest packet of a type in the session's rings (the whole of it,
// taken or peeked): its size, 0 none, -1 down.
int oldest(uint8_t type, uint8_t *framed, bool remove) {
    constexpr int most = LINK_MAXDATA + LINK_CHECKBYTES;
    Call call;
    if (!call.open || !up()) return -1;
    return type == LINK_PACKETFRAMES ? take(LINK_session.inputRing, framed, most, true)
                                     : take(LINK_session.dataRing, framed, most, remove);
}

// The oldest packet's data cut to maximum bytes: bytes, 0 none, -1 down or damaged.
int received(uint8_t type, void *buffer, int maximum, bool remove) {
    uint8_t framed[LINK_MAXDATA + LINK_CHECKBYTES];
    const int n = oldest(type, framed, remove);
    if (n <= 0) return n;
    const int length = unframe(type, framed, n);
    if (length < 0) {
        damaged(type, framed, n);
        return -1;
    }
    const int copied = std::clamp(maximum, 0, length);
    if (copied > 0 && buffer) std::memcpy(buffer, framed, size_t(copied));
    return copied;
}

} // namespace

uint16_t LINK_MessageCheck(uint8_t type, const void *data, int length) {
    return crc16update(crc16update(CRC16_START, &type, 1), data, size_t(length));
}

int LINK_BuildPacket(uint8_t *packet, uint8_t type, const void *data, int length) {
    if (!frame(type, data, length, packet + 2)) return 0;
    packet[0] = type;
    packet[1] = uint8_t(length + 2 + LINK_CHECKBYTES);
    return 1;
}

int LINK_SendPacket(const void *packet, int length) {
    LINK_Session &s = LINK_session;
    switch (s.type) {
        case LINK_CABLE: return connectionsend(&s.cableConn, packet, length);
        case LINK_MODEM: return connectionsend(&s.modemConn, packet, length);
        case LINK_IPX:
        case LINK_TCP:
        case LINK_MASTERSERVER: return connectionsend(&s.netConn, packet, length);
        case LINK_PEER: {
            const uint8_t *p = static_cast<const uint8_t *>(packet);
            if (!peer || length < 2) return 0;
            if (p[0] == LINK_PACKETDATA) {
                // The peer is handed the message as it was sent, without its check.
                if (peer->sent) peer->sent(p + 2, std::max(0, length - 2 - int(LINK_CHECKBYTES)));
                return 1;
            }
            return p[0] == LINK_PACKETPING ? 1 : 0; // the peer takes no controller frames
        }
        default: return 0;
    }
}

int LINK_SendData(const void *data, int length) {
    if (LINK_Endpoint *e = attached.load()) return LINK_EndSendData(e, data, length);
    systemtasks(0);
    if (!up()) return -1;
    uint8_t packet[LINK_PACKETBYTES];
    if (!LINK_BuildPacket(packet, LINK_PACKETDATA, data, length)) return 0;
    for (int tries = 0; tries < 400; tries++) {
        {
            Call call;
            if (!call.open || !up()) return -1;
            if (LINK_SendPacket(packet, packet[1])) return length;
        }
        waitticks(5);
    }
    return 0;
}

int LINK_SendInputFrames(const void *data, int length) {
    if (LINK_Endpoint *e = attached.load()) return LINK_EndSendInputFrames(e, data, length);
    Call call;
    if (!call.open || !up()) return -1;
    uint8_t packet[LINK_PACKETBYTES];
    if (!LINK_BuildPacket(packet, LINK_PACKETFRAMES, data, length)) return 0;
    return LINK_SendPacket(packet, packet[1]) ? length : 0;
}

int LINK_SendPing() {
    Call call;
    if (!call.open || !up()) return -1;
    const uint8_t packet[2] = {LINK_PACKETPING, 2};
    return LINK_SendPacket(packet, 2) ? 1 : 0;
}

int LINK_ReceiveData(void *buffer, int maximum) {
    if (LINK_Endpoint *e = attached.load()) return LINK_EndReceiveData(e, buffer, maximum);
    systemtasks(0);
    pollpeer();
    return received(LINK_PACKETDATA, buffer, maximum, true);
}

int LINK_ReceiveInputFrames(void *buffer, int maximum) {
    if (LINK_Endpoint *e = attached.load()) return LINK_EndReceiveInputFrames(e, buffer, maximum);
    return received(LINK_PACKETFRAMES, buffer, maximum, true);
}

int LINK_PeekData(void *buffer, int maximum) {
    if (LINK_Endpoint *e = attached.load()) return LINK_EndPeekData(e, buffer, maximum);
    pollpeer();
    return std::max(0, received(LINK_PACKETDATA, buffer, maximum, false));
}

int LINK_PeekDataSize() {
    uint8_t framed[LINK_MAXDATA + LINK_CHECKBYTES];
    const int n = oldest(LINK_PACKETDATA, framed, false);
    return n <= 0 ? n : std::max(0, n - int(LINK_CHECKBYTES));
}

int LINK_DiscardData() {
    if (LINK_Endpoint *e = attached.load()) return LINK_EndDiscardData(e);
    systemtasks(0);
    pollpeer();
    Call call;
    if (!call.open || !up()) return -1;
    auto &ring = LINK_session.dataRing;
    const uint32_t r = ring.readCount.load(std::memory_order_relaxed);
    if (ring.writeCount.load(std::memory_order_acquire) == r) return 0;
    ring.readCount.store(r + 1, std::memory_order_release);
    return 1;
}

int LINK_SendBlock(const void *data, int length) {
    if (LINK_Endpoint *e = attached.load()) {
        LINK_EndSendBlock(e, data, length);
        return LINK_EndIsBroken(e) ? -1 : length;
    }
    if (!up() || length < 0) return -1;
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    for (int at = 0; at < length; at += LINK_MAXDATA) {
        const int n = std::min(int(LINK_MAXDATA), length - at);
        const int sent = LINK_SendData(bytes + at, n);
        systemtasks(0);
        if (sent < 0) return -1;
        if (sent != n) {
            debugprintf(nullptr, 0, "link: a block piece was not taken; link failed\n");
            LINK_session.failed.store(2);
            return -1;
        }
    }
    return length;
}

int LINK_ReceiveBlock(void *buffer, int length) {
    if (LINK_Endpoint *e = attached.load()) {
        LINK_EndReceiveBlock(e, buffer, length);
        return LINK_EndIsBroken(e) ? -1 : length;
    }
    if (!up() || length < 0) return -1;
    uint8_t *bytes = static_cast<uint8_t *>(buffer);
    int at = 0, limit = 60 * rate();
    uint32_t start = readticks();
    while (at < length) {
        const int n = LINK_ReceiveData(bytes + at, length - at);
        if (n < 0) return -1;
        if (n > 0) {
            at += n;
            start = readticks();
            limit = 10 * rate();
            continue;
        }
        if (int(ticksince(start)) >= limit) {
            debugprintf(nullptr, 0, "link: a block stopped arriving; link failed\n");
            LINK_session.failed.store(2);
            return -1;
        }
        tickpause();
    }
    return length;
}

// ---------------------------------------------------------------------------------------
// Messages

int LINKMSG_Size(uint16_t kind) {
    switch (kind) {
        case LINKMSG_CHAT: return sizeof(LINKMSG_Chat);
        case LINKMSG_CONTROLLERSETUP: return sizeof(LINKMSG_ControllerSetup);
        case LINKMSG_GAMESETUP: return sizeof(LINKMSG_GameSetup);
        case LINKMSG_MANAGERCHOICE: return sizeof(LINKMSG_ManagerChoice);
        case LINKMSG_STARTSYNC: return sizeof(LINKMSG_StartSync);
        case LINKMSG_READY: return sizeof(LINKMSG_Ready);
        case LINKMSG_PITCHSYNC: return sizeof(LINKMSG_PitchSync);
        case LINKMSG_DIGEST: return sizeof(LINKMSG_Digest);
        default: return 0;
    }
}

namespace {

// The bytes as a record of the kind, when the length is the kind's.
template <typename T> bool decode(const uint8_t *bytes, int length, uint16_t kind, T *out) {
    if (!bytes || length != int(sizeof(T))) {
        debugprintf(nullptr, 1, "link: message kind %u of %d bytes refused (%d expected)\n",
                    unsigned(kind), length, int(sizeof(T)));
        return false;
    }
    T m;
    std::memcpy(static_cast<void *>(&m), bytes, sizeof(T));
    if (m.kind != kind) return false;
    *out = m;
    return true;
}

bool inrange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

bool refuse(const char *what) {
    debugprintf(nullptr, 1, "link: %s message refused: a field is out of range\n", what);
    return false;
}

} // namespace

int LINKMSG_DecodeChat(const uint8_t *bytes, int length, LINKMSG_Chat *out) {
    LINKMSG_Chat m;
    if (!decode(bytes, length, LINKMSG_CHAT, &m)) return 0;
    m.line[sizeof m.line - 1] = 0;
    *out = m;
    return 1;
}

int LINKMSG_DecodeControllerSetup(const uint8_t *bytes, int length, LINKMSG_ControllerSetup *out) {
    LINKMSG_ControllerSetup m;
    if (!decode(bytes, length, LINKMSG_CONTROLLERSETUP, &m)) return 0;
    for (int k = 0; k < 2; k++)
        if (!inrange(m.side[k], 0, 2) || (m.mode[k] != 0 && m.mode[k] != 3) ||
            !inrange(m.devices[k], 0, 1) || !inrange(m.device[k], 0, 8))
            return refuse("controller set-up"), 0;
    if (!inrange(m.ready, 0, 1)) return refuse("controller set-up"), 0;
    *out = m;
    return 1;
}

int LINKMSG_DecodeGameSetup(const uint8_t *bytes, int length, int fromHost,
                            LINKMSG_GameSetup *out) {
    LINKMSG_GameSetup m;
    if (!decode(bytes, length, LINKMSG_GAMESETUP, &m)) return 0;
    if ((fromHost ? m.hostVersion : m.guestVersion) != LINKMSG_VERSION) {
        debugprintf(nullptr, 0, "link: game set-up of another version refused\n");
        return -1;
    }
    if (m.ready > 1 || !inrange(m.team, 0, 255) || !inrange(m.ranking, 0, 255))
        return refuse("game set-up"), 0;
    if (fromHost) {
        if (!inrange(m.stadium, 0, 255)) return refuse("game set-up"), 0;
        for (int32_t o : m.options)
            if (!inrange(o, 0, 15)) return refuse("game set-up"), 0;
    }
    *out = m;
    return 1;
}

int LINKMSG_DecodeManagerChoice(const uint8_t *bytes, int length, LINKMSG_ManagerChoice *out) {
    LINKMSG_ManagerChoice m;
    if (!decode(bytes, length, LINKMSG_MANAGERCHOICE, &m)) return 0;
    if (!inrange(m.swap, 0, 1) || !inrange(m.side, 0, 1) || !inrange(m.manager, 0, 1))
        return refuse("manager choice"), 0;
    *out = m;
    return 1;
}

int LINKMSG_DecodeStartSync(const uint8_t *bytes, int length, LINKMSG_StartSync *out) {
    LINKMSG_StartSync m;
    if (!decode(bytes, length, LINKMSG_STARTSYNC, &m)) return 0;
    for (int32_t s : m.sideSlots)
        if (!inrange(s, -1, 7)) return refuse("start"), 0;
    for (uint32_t f : m.slotFlags)
        if (f > 1) return refuse("start"), 0;
    *out = m;
    return 1;
}

int LINKMSG_DecodeReady(const uint8_t *bytes, int length) {
    LINKMSG_Ready m;
    return decode(bytes, length, LINKMSG_READY, &m) ? 1 : 0;
}

int LINKMSG_DecodePitchSync(const uint8_t *bytes, int length, LINKMSG_PitchSync *out) {
    LINKMSG_PitchSync m;
    if (!decode(bytes, length, LINKMSG_PITCHSYNC, &m)) return 0;
    *out = m;
    return 1;
}

int LINKMSG_DecodeDigest(const uint8_t *bytes, int length, LINKMSG_Digest *out) {
    LINKMSG_Digest m;
    if (!decode(bytes, length, LINKMSG_DIGEST, &m) || m.what > 1 ||
        (m.what == 0 ? m.check >= LINKMSG_DATAPARTS : m.check == 0))
        return 0;
    *out = m;
    return 1;
}

// ---------------------------------------------------------------------------------------
// The set-up exchange

void LINK_SetupStart(LINK_SetupExchange *x, uint16_t kind, int host) {
    x->kind = kind;
    x->host = host ? 1 : 0;
    x->sent = 0;
    x->peerReady = 0;
    x->replied = 0;
    x->sentReady = 0;
    x->received = 0;
    x->changes = 0;
    x->badVersion = 0;
}

namespace {

int messagesize(const LINK_SetupExchange &x) {
    return x.kind == LINKMSG_CONTROLLERSETUP ? int(sizeof(LINKMSG_ControllerSetup))
                                             : int(sizeof(LINKMSG_GameSetup));
}

// Stamps this machine's message and sends it: 1 sent, 0 not taken, -1 down.
int sendmine(LINK_SetupExchange &x, int ready) {
    if (x.kind == LINKMSG_CONTROLLERSETUP) {
        x.mine.controllers.kind = LINKMSG_CONTROLLERSETUP;
        x.mine.controllers.ready = ready;
    } else {
        x.mine.game.kind = LINKMSG_GAMESETUP;
        x.mine.game.ready = uint16_t(ready);
        x.mine.game.hostVersion = x.host ? LINKMSG_VERSION : 0;
        x.mine.game.guestVersion = x.host ? 0 : LINKMSG_VERSION;
    }
    const int n = messagesize(x);
    const int r = LINK_SendData(&x.mine, n);
    if (r == n && x.host) x.sentReady = ready;
    return r == n ? 1 : r < 0 ? -1 : 0;
}

int readyof(const LINK_SetupExchange &x) {
    return x.kind == LINKMSG_CONTROLLERSETUP ? x.theirs.controllers.ready : x.theirs.game.ready;
}

// A chat line the screens show with something in it to read (they show the characters 32
// to 126 of a line).
bool chatreadable(const char *line, size_t size) {
    for (size_t i = 0; i < size && line[i]; i++)
        if (line[i] > 32 && line[i] < 127) return true;
    return false;
}

// Whether the peer's message shows its player anything new on this machine's screen: a
// team, a ranking category (and so the rank bar), the host's options and park; on the
// controllers screen a controller of the peer's that comes or goes, or moves to another side.
// Its ready word and the bytes no screen shows are none of it.
bool shownchange(const LINK_SetupExchange &x, const decltype(x.theirs) &last) {
    if (x.kind == LINKMSG_CONTROLLERSETUP) {
        const LINKMSG_ControllerSetup &a = last.controllers, &b = x.theirs.controllers;
        for (int k = 0; k < 2; k++)
            if ((a.devices[k] != 0) != (b.devices[k] != 0) ||
                (b.devices[k] != 0 && a.side[k] != b.side[k]))
                return true;
        return false;
    }
    const LINKMSG_GameSetup &a = last.game, &b = x.theirs.game;
    if (a.team != b.team || a.ranking != b.ranking) return true;
    if (x.host) return false;
    return a.stadium != b.stadium || std::memcmp(a.options, b.options, sizeof a.options) != 0;
}

} // namespace

int linkint::givesup(const uint8_t *message, int length) {
    if (length != int(sizeof(LINKMSG_GameSetup)) || !message) return 0;
    LINKMSG_GameSetup m;
    std::memcpy(&m, message, sizeof m);
    if (m.kind != LINKMSG_GAMESETUP || m.hostVersion != LINKMSG_VERSION) return 0;
    return m.ready == LINKMSG_GIVENUP         ? LINK_GIVENUPSETUP
           : m.ready == LINKMSG_GIVENUPSILENT ? LINK_GIVENUPSILENT
                                              : 0;
}

int LINK_SetupGiveUp(int why) {
    LINKMSG_GameSetup m{};
    m.kind = LINKMSG_GAMESETUP;
    m.ready = why == LINK_GIVENUPSILENT ? LINKMSG_GIVENUPSILENT : LINKMSG_GIVENUP;
    m.hostVersion = LINKMSG_VERSION;
    // The line takes one message at a time: the last set-up message may still be going out.
    const uint32_t start = readticks();
    const uint32_t second = uint32_t(timerrate() > 0 ? timerrate() : 100);
    for (;;) {
        const int r = LINK_SendData(&m, int(sizeof m));
        if (r == int(sizeof m)) return 1;
        if (r < 0 || ticksince(start) >= second) return 0;
        sleepticks(1);
    }
}

int LINK_SetupStep(LINK_SetupExchange *x) {
    if (LINK_IsBroken()) return -1;
    if (x->host && !x->sent) {
        const int r = sendmine(*x, x->ownReady ? 1 : 0);
        if (r < 0) return -1;
        x->sent = r;
    }
    // Every message waiting, a bounded number a frame. Once the exchange is done the rest
    // waits for the next stage: the other machine may have sent its next message (the
    // game's start) right behind its last answer.
    for (int round = 0; round < 16; round++) {
        if (x->host ? x->peerReady == 1 : x->replied == 1) break;
        uint8_t head[2];
        const int n = LINK_PeekData(head, 2);
        if (LINK_IsBroken()) return -1;
        if (n <= 0) break;
        if (n < 2) {
            LINK_DiscardData();
            continue;
        }
        const uint16_t kind = uint16_t(head[0] | head[1] << 8);
        uint8_t bytes[LINK_MAXDATA];
        if (kind == LINKMSG_GAMESETUP && !x->host) {
            // The host's word that it gave this set-up up, on either screen: the close follows.
            if (const int why = givesup(bytes, LINK_PeekData(bytes, sizeof bytes))) {
                LINK_DiscardData();
                noticegivenup(why);
                return -1;
            }
        }
        if (kind == LINKMSG_CHAT) {
            const int got = LINK_ReceiveData(bytes, sizeof bytes);
            LINKMSG_Chat chat;
            if (LINKMSG_DecodeChat(bytes, got, &chat)) {
                if (chatreadable(chat.line, sizeof chat.line)) x->changes++;
                if (x->chat) x->chat(x->context, chat.line);
            }
        } else if (kind == x->kind) {
            const int got = LINK_ReceiveData(bytes, sizeof bytes);
            const auto last = x->theirs;
            int ok;
            if (kind == LINKMSG_CONTROLLERSETUP)
                ok = LINKMSG_DecodeControllerSetup(bytes, got, &x->theirs.controllers);
            else
                ok = LINKMSG_DecodeGameSetup(bytes, got, !x->host, &x->theirs.game);
            if (ok < 0) {
                x->badVersion = 1;
                return -2;
            }
            if (!ok) continue;
            if (x->received > 0 && shownchange(*x, last)) x->changes++;
            x->received++;
            // A guest answers "ready" only to a host's message that said so: a "ready" that
            // answers one of the host's while its player had not confirmed is a caller's that
            // does not keep the rule, and takes the host nowhere.
            x->peerReady = x->host && !x->sentReady ? 0 : readyof(*x);
            if (x->applied) x->applied(x->context, *x);
            if (x->host) {
                x->sent = 0;
            } else {
                const int ready = x->peerReady == 1 && x->ownReady ? 1 : 0;
                const int r = sendmine(*x, ready);
                if (r < 0) return -1;
                x->replied = r == 1 ? ready : 0;
            }
        } else if (kind == LINKMSG_MANAGERCHOICE && x->kind == LINKMSG_CONTROLLERSETUP &&
                   !x->host) {
            const int got = LINK_ReceiveData(bytes, sizeof bytes);
            LINKMSG_ManagerChoice m;
            if (LINKMSG_DecodeManagerChoice(bytes, got, &m) && x->manager)
                x->manager(x->context, m);
        } else {
            LINK_DiscardData();
        }
    }
    // The guest leaves only once its own ready answer went out, which releases the host too:
    // a host message it answered before its user confirmed does not count.
    return (x->host ? x->peerReady == 1 : x->replied == 1) ? 1 : 0;
}
