// The net game gathering protocol and the gathering net service over the IPX transport.
#include "netgathr.h"

#include "capture.h"
#include "debugprint.h"
#include "fatal.h"
#include "ipx.h"
#include "mem.h"
#include "packet.h"
#include "systask.h"
#include "thread.h"
#include "timer.h"
#include "unrely.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace {

// Falls back to 100 when the timer reports no rate, so the intervals derived from it do not become
// 0.
int rate() { return timerrate() > 0 ? timerrate() : 100; }
// The player time-out and the pulse interval in ticks of the running timer.
int32_t playertimeout() { return GATHER_PLAYERTIMEOUT * rate() / 100; }
// The constant counts hundredths of a second: a rate of 100 uses it unchanged, a rate of 50 halves
// it.
int32_t pulseinterval() { return GATHER_PULSEINTERVAL * rate() / 100; }

constexpr const char *GATHERFILE = "cmn\\netgathr";

const uint32_t TAG_SRV = ipxtag("srv"), TAG_REQ = ipxtag("req"), TAG_DEC = ipxtag("dec"),
               TAG_ADD = ipxtag("add"), TAG_RSP = ipxtag("rsp"), TAG_GET = ipxtag("get"),
               TAG_PLY = ipxtag("ply"), TAG_BAD = ipxtag("bad"), TAG_OLA = ipxtag("ola"),
               TAG_BYE = ipxtag("bye"), TAG_OUT = ipxtag("out"), TAG_OPN = ipxtag("opn"),
               TAG_NO = ipxtag("no!"), TAG_DAT = ipxtag("dat");

// Numbers start at 1 because 0 marks a game search, whose answers are matched by no number.
std::atomic<int32_t> requestcounter{1};
// The first open service starts IPX and the pulse timer, and the last one to close stops them.
std::atomic<int> services{0};
std::atomic<int> badmessages{0};
std::atomic<int> opnsent{0};
// One routine for the whole transport: gathropen stores the latest, and gathralive calls it when
// the socket has something to read.
std::atomic<PKTNOTIFYFUNC> notification{nullptr};

// The lock of the open-service list, held while the pulse walks it and while a service or
// request is installed or removed.
struct ListLock {
    ListLock() { qlock(&netservicelist); }
    ~ListLock() { qunlock(&netservicelist); }
    // A copy would unlock the list a second time, so copying is ruled out.
    ListLock(const ListLock &) = delete;
    ListLock &operator=(const ListLock &) = delete;
};

// Higher levels give more detail: 2 for departures, 3 for requests and answers, 4 for signs of
// life, 5 for each datagram received by the pulse.
void note(int level, const char *label, uint32_t value = 0) {
    if (netcapturelevel.load() >= level) capturepacket(label, &value, nullptr, 0, 0, 0);
}

// Numbers travel high byte first, written byte by byte so neither the machine's byte order nor
// alignment matters: 0x01020304 becomes 01 02 03 04.
void put32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
void put16(uint8_t *p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
uint32_t get32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t get16(const uint8_t *p) { return uint16_t(p[0] << 8 | p[1]); }

IPXSOCKET *endpointof(NETSERVICE *s) { return static_cast<IPXSOCKET *>(s->endpoint); }
// A context with a hosted game is the host; without one it acts as a client. netgamemessage and
// netgamepulse choose their path by this pointer.
NETSRVR *gameof(NETSERVICE *s) { return static_cast<NETSRVR *>(s->hostedgame); }
// The host takes one of the places, so a game for 8 has 7 slots, on mask bits 0 to 6.
int maxslots(const NETSRVR *g) { return g->desc.maxplayers - 1; }

bool same(const NETADDRESS *a, const NETADDRESS *b) { return ipxsameaddress(a, b) != 0; }

int sendto(NETSERVICE *s, const NETADDRESS *to, uint32_t tag, const void *body, int length) {
    IPXSOCKET *e = endpointof(s);
    // With the endpoint gone the send answers 0, the same as a failed send, so callers need no
    // check of their own.
    return e ? WINIPXSend(e, to, tag, body, length) : 0;
}

// A text field from the network: at most n characters, always terminated.
void copytext(char *out, const char *in, size_t n) {
    // The terminator goes after the n characters, so out needs n + 1 bytes. Callers pass the field
    // size less one.
    size_t i = 0;
    for (; i < n && in[i]; i++) out[i] = in[i];
    out[i] = 0;
}

void ownrecord(NETSERVICE *s, NETPLAYERINFO *out) {
    // The whole record is sent, so the bytes behind the short texts are cleared first.
    std::memset(out, 0, sizeof *out);
    out->address = s->ownaddress;
    copytext(out->name, s->name, sizeof out->name - 1);
    copytext(out->productid, s->productid, sizeof out->productid - 1);
}

// A player record from the network with its texts terminated within their fields.
NETPLAYERINFO checkedplayer(const NETPLAYERINFO &in) {
    NETPLAYERINFO p = in;
    // The last byte is overwritten even in a full field: one character is lost, but later reads of
    // the text stop inside it.
    p.name[sizeof p.name - 1] = 0;
    p.productid[sizeof p.productid - 1] = 0;
    return p;
}

// Fills only the description. The number, host, application id and mask of the message are left to
// sendgameinfo.
void encodedesc(GATHERDEC &m, const NETGAMEDESC &d) {
    std::memcpy(m.name, d.name, sizeof m.name);
    std::memcpy(m.value8, d.value8, 4);
    put16(m.value16[0], d.value16[0]);
    put16(m.value16[1], d.value16[1]);
    put32(m.value32[0], uint32_t(d.value32[0]));
    put32(m.value32[1], uint32_t(d.value32[1]));
    put32(m.maxplayers, uint32_t(d.maxplayers));
}

NETGAMEDESC decodedesc(const GATHERDEC &m) {
    NETGAMEDESC d{};
    std::memcpy(d.name, m.name, sizeof d.name);
    d.name[sizeof d.name - 1] = 0;
    std::memcpy(d.value8, m.value8, 4);
    d.value16[0] = get16(m.value16[0]);
    d.value16[1] = get16(m.value16[1]);
    d.value32[0] = int32_t(get32(m.value32[0]));
    d.value32[1] = int32_t(get32(m.value32[1]));
    d.maxplayers = int32_t(get32(m.maxplayers));
    return d;
}

void encodeappid(uint8_t out[16], const NETID &id) {
    // Stored little-endian in memory, big-endian on the wire.
    const uint8_t *b = id.bytes;
    // The first three groups, of 4, 2 and 2 bytes, are reversed and the last 8 bytes copied: 78 56
    // 34 12 in memory goes out as 12 34 56 78.
    out[0] = b[3], out[1] = b[2], out[2] = b[1], out[3] = b[0];
    out[4] = b[5], out[5] = b[4];
    out[6] = b[7], out[7] = b[6];
    std::memcpy(out + 8, b + 8, 8);
}

// Which of the message's body must be there for its kind; 0 for the empty ones.
int bodysize(uint32_t tag) {
    // These are minimum lengths, so a longer message passes. TAG_REQ must carry a whole GATHERDEC
    // although the host reads only the number at its front.
    if (tag == TAG_DEC || tag == TAG_REQ) return int(sizeof(GATHERDEC));
    if (tag == TAG_ADD) return int(sizeof(GATHERADD));
    if (tag == TAG_RSP) return int(sizeof(GATHERRSP));
    if (tag == TAG_GET || tag == TAG_BAD) return int(sizeof(GATHERGET));
    if (tag == TAG_PLY) return int(sizeof(GATHERPLY));
    if (tag == TAG_BYE) return int(sizeof(GATHERBYE));
    if (tag == TAG_SRV) return 1;
    return 0;
}

bool knowntag(uint32_t tag) {
    return tag == TAG_SRV || tag == TAG_REQ || tag == TAG_DEC || tag == TAG_ADD ||
           tag == TAG_RSP || tag == TAG_GET || tag == TAG_PLY || tag == TAG_BAD ||
           tag == TAG_OLA || tag == TAG_BYE || tag == TAG_OUT || tag == TAG_OPN ||
           tag == TAG_NO || tag == TAG_DAT;
}

// The mask bit alone says whether a slot is in use; the old player record stays behind until
// addnewplayer overwrites it.
void freeslot(NETSRVR *g, int slot) {
    g->mask &= ~(1u << slot);
    g->slots[slot].timeout = 0;
}

// Echoes the request's number so the client can match it. The answer is 1 for joined, -1 for a
// wrong password, -2 for a full game and -3 for a refusal by the accept routine; refusals carry
// slot -1.
int rsp(NETSERVICE *s, const NETADDRESS *to, const GATHERADD &add, int32_t answer, int32_t slot) {
    GATHERRSP r{};
    std::memcpy(r.number, add.number, 4);
    r.host = add.host;
    put32(r.answer, uint32_t(answer));
    put32(r.slot, uint32_t(slot));
    const int ok = sendto(s, to, TAG_RSP, &r, int(sizeof r));
    if (!ok) note(3, "SrvFailRsp");
    return ok;
}

void hostmessage(NETREQUEST *req, NETSRVR *g, const NETADDRESS *sender, uint32_t tag,
                 const uint8_t *body, int length) {
    NETSERVICE *s = req->service;
    if (tag == TAG_SRV) {
        char text[GATHER_IDSIZE + 1];
        // The id on the wire need not be terminated, so the copy is held to the bytes received and
        // text has one byte more for the terminator.
        copytext(text, reinterpret_cast<const char *>(body),
                 size_t(length < GATHER_IDSIZE ? length : GATHER_IDSIZE));
        // Number 0 marks this as an answer to a search, which sendgameinfo withholds while the
        // game is closed.
        if (std::strncmp(text, g->gameid, 32) == 0) sendgameinfo(g, sender, 0);
    } else if (tag == TAG_REQ) {
        // A numbered request is answered even when the game is closed, so players already in it
        // can still read it.
        sendgameinfo(g, sender, int32_t(get32(body)));
    } else if (tag == TAG_ADD) {
        // A closed game stays silent, and the client's request runs into its time-out.
        if (g->closed) return;
        GATHERADD add;
        std::memcpy(&add, body, sizeof add);
        // A client resends until it hears an answer, so a repeated join gets its existing slot
        // again. This stands before the full check, or the last player to join could be told that
        // the game is full.
        if (GATHERSLOT *old = findplayer(g, sender)) {
            note(3, "OldPlayr->");
            rsp(s, sender, add, 1, old->index);
            return;
        }
        // With maxplayers 4 there are 3 slots, so a mask of binary 111 counts 3 and the join is
        // refused.
        if (std::popcount(g->mask) >= maxslots(g)) {
            note(3, "GameFull->");
            rsp(s, sender, add, -2, -1);
            return;
        }
        // A game without a password skips the test. Passwords are stored without a terminator when
        // they fill their field, hence the bounded compare.
        if (g->password[0] && std::strncmp(add.password, g->password, 16) != 0) {
            note(3, "BadPsswd->");
            rsp(s, sender, add, -1, -1);
            return;
        }
        NETPLAYERINFO player = checkedplayer(add.player);
        const int slot = addnewplayer(g, &player);
        if (slot < 0) {
            rsp(s, sender, add, -2, -1);
            return;
        }
        if (g->accept) {
            // The accept routine sees a copy that carries the address the datagram came from; the
            // slot keeps the record as it was sent.
            NETPLAYERINFO actual = player;
            actual.address = *sender;
            // The slot is taken before the question is put and given back on a 0. Player numbers
            // are slot + 1, because 0 is the host.
            if (!g->accept(s, &actual, slot + 1, 0)) {
                freeslot(g, slot);
                note(3, "DenyJoin->");
                rsp(s, sender, add, -3, -1);
                return;
            }
        }
        note(3, "AddPlayr->");
        rsp(s, sender, add, 1, slot);
    } else if (tag == TAG_GET) {
        GATHERPLY ply{};
        std::memcpy(&ply.get, body, sizeof ply.get);
        const int32_t slot = int32_t(get32(ply.get.slot));
        // Slot -1 stands for the host, which has no slot in the table.
        if (slot == -1) {
            ownrecord(s, &ply.player);
        } else if (slot >= 0 && slot < maxslots(g) && (g->mask & (1u << slot))) {
            ply.player = g->slots[slot].player;
        } else {
            // The request is echoed so that its number still matches. The client takes this as an
            // answer without a player and goes on to the next.
            sendto(s, sender, TAG_BAD, &ply.get, int(sizeof ply.get));
            note(3, "PlyrInfo->");
            return;
        }
        sendto(s, sender, TAG_PLY, &ply, int(sizeof ply));
        note(3, "PlyrInfo->");
    } else if (tag == TAG_OLA) {
        if (findplayer(g, sender)) note(4, "ClientAlive!");
    } else if (tag == TAG_DAT) {
        // Called only for its side effect: data from a player renews its time-out just as a
        // TAG_OLA does.
        findplayer(g, sender);
    } else if (tag == TAG_BYE || tag == TAG_OUT) {
        if (GATHERSLOT *p = findplayer(g, sender)) {
            freeslot(g, p->index);
            note(2, "->Leave");
        }
    }
}

void clientmessage(NETREQUEST *req, const NETADDRESS *sender, uint32_t tag, const uint8_t *body,
                   int) {
    NETSERVICE *s = req->service;
    // Every message except a search answer counts only when it comes from the host this context is
    // set to.
    const bool fromhost = same(sender, &s->hostaddress);
    if (tag == TAG_DEC) {
        GATHERDEC dec;
        std::memcpy(&dec, body, sizeof dec);
        const int32_t number = int32_t(get32(dec.number));
        // Two kinds of game information are taken: an answer with number 0 from any sender while a
        // search is running, or the host's answer carrying the number of the waiting request.
        const bool listing = req->listing && req->number == 0 && !req->ended;
        if (!(listing && number == 0) &&
            !(!req->listing && req->number != 0 && number == req->number && fromhost))
            return;
        req->desc = decodedesc(dec);
        req->mask = get32(dec.mask);
        // The answer is stored after desc and mask because sendserverrequest stops waiting as soon
        // as it is nonzero, and its caller then reads them.
        req->answer.store(1);
        if (s->joinedcountdown && !listing) s->gamemark = pulseinterval();
        note(3, "->GameInfo");
        // The host has no mask bit, hence the + 1: a mask of binary 101 makes 3 players. A 0 from
        // the callback ends the search.
        if (listing && !req->listing(s, &req->desc, std::popcount(req->mask) + 1, sender))
            req->ended = 1;
    } else if (tag == TAG_RSP) {
        GATHERRSP r;
        std::memcpy(&r, body, sizeof r);
        if (!fromhost) return note(3, "BadSrvAddr");
        // A late answer to an earlier request has another number and is dropped here.
        if (req->number == 0 || int32_t(get32(r.number)) != req->number)
            return note(3, "BadSrvResp");
        const int32_t answer = int32_t(get32(r.answer));
        if (answer == 1) {
            // The host sends back the address the join was made out to, and later traffic goes
            // there.
            s->hostaddress = r.host;
            s->joinedcountdown = playertimeout();
            s->gamemark = pulseinterval();
        }
        // A 0 would read as no answer yet and keep the request waiting, so it is turned into a
        // refusal.
        req->answer.store(answer ? answer : -3);
        note(3, "->Response");
    } else if (tag == TAG_PLY || tag == TAG_BAD) {
        if (!fromhost) return note(3, "BadRspAddr");
        s->gamemark = pulseinterval();
        GATHERGET get;
        std::memcpy(&get, body, sizeof get);
        if (req->number == 0 || int32_t(get32(get.number)) != req->number || !req->players)
            return note(3, "BadPlyrReq");
        if (tag == TAG_PLY) {
            GATHERPLY ply;
            std::memcpy(&ply, body, sizeof ply);
            const int32_t slot = int32_t(get32(get.slot));
            const NETPLAYERINFO player = checkedplayer(ply.player);
            // A 0 from the callback clears it, which ends the loop in gathrgetnetplayers. The
            // answer is still stored below, so the current wait ends at once.
            if (!req->players(s, &player, slot + 1, slot == -1 ? 1 : 0)) req->players = nullptr;
        }
        req->answer.store(1);
        note(3, "->PlyrInfo");
    } else if (tag == TAG_OLA) {
        // The host's pulse is sent back, which renews this player's time-out there, while the
        // countdown here starts again.
        if (fromhost && s->joinedcountdown) {
            sendto(s, &s->hostaddress, TAG_OLA, nullptr, 0);
            s->joinedcountdown = playertimeout();
            note(4, "ClientPulse!");
        }
    } else if (tag == TAG_DAT) {
        if (fromhost && s->gamemark) s->gamemark = pulseinterval();
    } else if (tag == TAG_BYE || tag == TAG_OUT) {
        // Only the host may end this machine's membership.
        if (fromhost) {
            // A countdown of 0 means not joined. Nothing is sent back, since the host has already
            // dropped this player.
            s->joinedcountdown = 0;
            s->gamemark = 0;
            note(3, "->Leave");
        }
    }
}

// "add", "rsp", "get" and "ply" wait for their answer with the same resends.
int sendserverrequest(NETSERVICE *s, NETREQUEST *req, uint32_t tag, void *body, int length,
                      int ticks) {
    // Each call takes a fresh number, so a NETREQUEST can be used again. The body must begin with
    // the 4-byte number that is written into it here.
    req->number = requestcounter.fetch_add(1);
    req->service = s;
    req->answer.store(0);
    put32(static_cast<uint8_t *>(body), uint32_t(req->number));
    {
        // The request is made visible before the first send, so that even an immediate answer
        // finds it.
        ListLock hold;
        s->currentrequest = req;
    }
    NETADDRESS host;
    {
        ListLock hold;
        // The copy keeps every resend going to the same host, even if an incoming message changes
        // hostaddress meanwhile.
        host = s->hostaddress;
    }
    // At least 1: a gap of 0 would never advance the waiting time and the loop would not end.
    const int resend = requestresend.load() > 0 ? requestresend.load() : 1;
    int waited = 0;
    // With 200 ticks and a resend of 10 an unanswered request goes out 20 times. A send that
    // failed is tried again after a single tick.
    while (req->answer.load() == 0 && waited < ticks) {
        const bool sent = sendto(s, &host, tag, body, length) != 0;
        const int gap = sent ? resend : 1;
        int r = 0;
        for (int i = 0; i < gap && waited < ticks && req->answer.load() == 0 && r >= 0; i++) {
            // The answer is stored by clientmessage, reached from the timer's pulse or a
            // connection's read while this loop waits. A negative result abandons the wait.
            r = waitsystemticks(1);
            waited++;
        }
        if (r < 0) break;
    }
    {
        // The request lives on a caller's stack, so it must be unhooked under the lock before this
        // returns.
        ListLock hold;
        s->currentrequest = nullptr;
    }
    note(3, "SendSrvReq", uint32_t(req->number));
    // Still 0 when the time ran out or the wait was abandoned.
    return req->answer.load();
}

// The host a request goes to: the given one while not joined, the joined one for null.
bool choosehost(NETSERVICE *s, const NETADDRESS *address) {
    ListLock hold;
    // An address is accepted only while not joined and then becomes the host. Once joined the
    // caller must pass null; an address answers false, even the host's own.
    if (address && !s->joinedcountdown) {
        s->hostaddress = *address;
        return true;
    }
    return !address && s->joinedcountdown;
}

void freegame(NETSERVICE *s) {
    NETSRVR *g;
    {
        ListLock hold;
        g = gameof(s);
        // Detached under the lock, so the pulse has either finished with the game or no longer
        // finds it, and the memory can be released outside the lock.
        s->hostedgame = nullptr;
    }
    if (g) releasememadr(g);
}

} // namespace

void makegameid(const NETID *appid, char out[GATHER_IDSIZE]) {
    const uint8_t *b = appid ? appid->bytes : nullptr;
    uint8_t z[16] = {};
    // A null id is written as sixteen zero bytes.
    if (!b) b = z;
    // The first three groups are read low byte first, so 78 56 34 12 prints as 12345678; the last
    // eight bytes print in order.
    const uint32_t d1 = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                        uint32_t(b[3]) << 24;
    const unsigned d2 = unsigned(b[4] | b[5] << 8), d3 = unsigned(b[6] | b[7] << 8);
    std::snprintf(out, GATHER_IDSIZE, "VXGAME.%08x.%04x%04x.%02x%02x%02x%02x.%02x%02x%02x%02x",
                  unsigned(d1), d2, d3, b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

int sendgameinfo(NETSRVR *g, const NETADDRESS *address, int32_t number) {
    if (!g || (number == 0 && g->closed)) return 0;
    NETSERVICE *s = g->service;
    GATHERDEC dec{};
    put32(dec.number, uint32_t(number));
    dec.host = s->ownaddress;
    encodeappid(dec.appid, s->applicationid);
    encodedesc(dec, g->desc);
    put32(dec.mask, g->mask);
    return sendto(s, address, TAG_DEC, &dec, int(sizeof dec));
}

int addnewplayer(NETSRVR *g, const NETPLAYERINFO *player) {
    // The lowest free slot is used, so numbers of departed players come round again. Any negative
    // answer means none was free.
    for (int i = 0; i < maxslots(g); i++) {
        if (g->mask & (1u << i)) continue;
        g->slots[i].player = *player;
        g->slots[i].timeout = playertimeout();
        g->slots[i].index = i;
        g->mask |= 1u << i;
        return i;
    }
    debugprintf(nullptr, 0,
                "addnewplayer - FAILED TO FIND EMPTY PLAYER SLOT, SHOULD HAVE NEVER GOT THIS "
                "FAR.\n");
    return -2;
}

GATHERSLOT *findplayer(NETSRVR *g, const NETADDRESS *address) {
    for (int i = 0; i < maxslots(g); i++) {
        if (!(g->mask & (1u << i)) || !ipxsameaddress(&g->slots[i].player.address, address))
            continue;
        // Finding a player also renews its time-out, so this is to be called only for a message
        // that shows the player is alive.
        g->slots[i].timeout = playertimeout();
        return &g->slots[i];
    }
    return nullptr;
}

void netgamemessage(NETREQUEST *req, const NETADDRESS *sender, uint32_t tag, const void *body,
                    int length) {
    if (!req || !req->service || !sender) return;
    NETSERVICE *s = req->service;
    const uint8_t *b = static_cast<const uint8_t *>(body);
    // A length that contradicts the body counts as empty, and the size check below then drops the
    // kinds that need one.
    if (length < 0 || (length > 0 && !b)) length = 0;
    // A message shorter than its kind's body is dropped before anything reads it.
    if (!knowntag(tag) || length < bodysize(tag)) {
        badmessages.fetch_add(1);
        note(3, "BadMessage", tag);
        return;
    }
    // Connection requests are settled before the split into host and client because either side
    // may receive one. A 0 from the event callback is answered with a refusal; without a callback
    // the sender hears nothing.
    if (tag == TAG_OPN) {
        if (!s->eventcallback) return note(3, "CONNREQ");
        if (!s->eventcallback(s, sender)) sendto(s, sender, TAG_NO, nullptr, 0);
        return;
    }
    // Only noted here; gathrread does the work of ending the connection.
    if (tag == TAG_NO) return note(3, "PISSOFF");
    if (NETSRVR *g = gameof(s))
        hostmessage(req, g, sender, tag, b, length);
    else
        clientmessage(req, sender, tag, b, length);
}

void netgamereceive(NETSERVICE *s, NETREQUEST *req) {
    IPXSOCKET *e = endpointof(s);
    if (!e) return;
    uint8_t body[IPX_RECORDDATA];
    // The bound on rounds keeps a steady stream of datagrams from holding the timer routine. A tag
    // of 0 means there was nothing to read.
    for (int round = 0; round < IPX_RECORDS; round++) {
        NETADDRESS sender = s->ownaddress;
        uint32_t tag = TAG_DAT;
        const int n = WINIPXRecv(e, &sender, &tag, body, int(sizeof body));
        if (tag == 0) return;
        note(5, "->NtwkRecv", tag);
        netgamemessage(req, &sender, tag, body, n);
    }
}

void netgamepulse(NETSERVICE *s) {
    // The list can hold contexts of other services; those with nonzero flags are not pulsed here.
    if (!s || !s->ops || s->ops->flags != 0) return;
    // While packet connections are open gathrread empties the socket and handles game messages
    // too; reading here would take their data. A client's countdown also stands still for that
    // time.
    if (s->openconnections == 0 && s->endpoint) {
        // Stands in when no request is waiting: with number 0 and no callbacks, answers to
        // requests match nothing and are dropped.
        NETREQUEST zero{};
        zero.service = s;
        NETREQUEST *req = static_cast<NETREQUEST *>(s->currentrequest);
        netgamereceive(s, req ? req : &zero);
        if (!gameof(s) && s->joinedcountdown > 0) s->joinedcountdown--;
    }
    NETSRVR *g = gameof(s);
    // A closed game sends no pulses and times nobody out.
    if (!g || g->closed || g->mask == 0) return;
    bool pulse = false;
    // An interval of 3 counts 3, 2, 1 and pulses on the third call, so the period equals the
    // interval.
    if (s->gamemark >= 2) {
        s->gamemark--;
    } else {
        s->gamemark = pulseinterval();
        pulse = true;
        note(3, "ServerPulse!");
    }
    for (int i = 0; i < maxslots(g); i++) {
        if (!(g->mask & (1u << i))) continue;
        GATHERSLOT &p = g->slots[i];
        // Tested before the count goes down: a time-out of 2 survives two calls and the player is
        // dropped on the third, without a message to it.
        if (p.timeout == 0) {
            g->mask &= ~(1u << i);
            note(2, "PlayerTimeout", uint32_t(i));
            continue;
        }
        p.timeout--;
        if (pulse) sendto(s, &p.player.address, TAG_OLA, nullptr, 0);
    }
}

void netgamepulseall() {
    // Held for the whole walk, so the accept, listing, player and event callbacks reached from
    // here run with the list locked.
    ListLock hold;
    for (QNODE *n = netservicelist.head; n; n = n->next)
        netgamepulse(reinterpret_cast<NETSERVICE *>(n));
}

// ---------------------------------------------------------------------------------------
// The service

int gathrinitnetservice(NETSERVICE *s, const NETID *appid, const NETID *, int port,
                        const char *name, const char *productid) {
    if (!s) return 0;
    // fetch_add gives the count before the call, so 0 is the first service. Each failure below
    // takes its own count back.
    if (services.fetch_add(1) == 0) {
        if (!ipxstartup()) {
            services.fetch_sub(1);
            return 0;
        }
        addsectimer(netgamepulseall);
    }
    IPXSOCKET *e = ipxopensocket(port > 0 ? port : 0);
    if (!e) {
        // fetch_sub gives the old count: 1 means this was the only service, so the timer and IPX
        // go down again.
        if (services.fetch_sub(1) == 1) {
            removesectimer(netgamepulseall);
            ipxcleanup();
        }
        return 0;
    }
    s->endpoint = e;
    ipxlocaladdress(e, &s->ownaddress);
    s->open = 1;
    if (appid) s->applicationid = *appid;
    copytext(s->name, name ? name : "", 51);
    copytext(s->productid, productid ? productid : "", 19);
    return PKT_MAXPACKET;
}

int gathrkillnetservice(NETSERVICE *s) {
    if (!s || !s->endpoint) return 1;
    // The game ends while the endpoint is still there, since the farewell is sent through it.
    if (gameof(s) || s->joinedcountdown) gathrendnetgame(s);
    // From here gathralive reports this context's connections as dead, and the loop below gives
    // their owners time to close them.
    s->open = 0;
    // The packet connections close first; a second is the most they are given.
    for (int i = 0; i < 1000 && s->openconnections > 0; i++) {
        systemtasks(0);
        threadsleep(1);
    }
    if (s->openconnections > 0)
        debugprintf(nullptr, 1, "netgathr: closing with %d packet connections open\n",
                    s->openconnections);
    IPXSOCKET *e;
    {
        ListLock hold;
        e = endpointof(s);
        // Cleared under the lock before the socket is closed, so neither the pulse nor a read can
        // pick up a socket that is going away.
        s->endpoint = nullptr;
    }
    ipxclosesocket(e);
    int result = 1;
    if (services.fetch_sub(1) == 1) {
        removesectimer(netgamepulseall);
        result = ipxcleanup();
    }
    return result;
}

int gathrgetnetgames(NETSERVICE *s, NETLISTFUNC callback, int ticks, const void *user) {
    if (!s || !endpointof(s)) return 0;
    // The number stays 0, which together with the callback marks a search. Answers reach the
    // callback through clientmessage while the loop waits.
    NETREQUEST req{};
    req.service = s;
    req.listing = callback;
    req.user = user;
    {
        ListLock hold;
        s->currentrequest = &req;
    }
    char id[GATHER_IDSIZE];
    makegameid(&s->applicationid, id);
    // A query that cannot start yet is tried again each tick. The result says whether one was ever
    // started, not whether a game was found.
    bool queried = ipxfindservers(endpointof(s), id) != 0;
    for (int t = 0; t < ticks && !req.ended; t++) {
        if (waitsystemticks(1) < 0) break;
        if (!queried) queried = ipxfindservers(endpointof(s), id) != 0;
    }
    if (queried) ipxstopfinding(endpointof(s));
    {
        ListLock hold;
        s->currentrequest = nullptr;
    }
    return queried ? 1 : 0;
}

int gathrsetnetgame(NETSERVICE *s, const NETADDRESS *address, const char *password) {
    if (!s || !address || !endpointof(s)) return 0;
    bool joined, samehost;
    {
        ListLock hold;
        joined = s->joinedcountdown != 0;
        samehost = ipxsameaddress(&s->hostaddress, address);
    }
    // Already being with this host answers 1 with no traffic; any other game is left first.
    if (joined) {
        if (samehost) return 1;
        gathrendnetgame(s);
    }
    GATHERADD add{};
    add.host = *address;
    // A longer password is cut to the field, and one that fills it has no terminator.
    if (password) std::memcpy(add.password, password, strnlen(password, sizeof add.password));
    ownrecord(s, &add.player);
    {
        ListLock hold;
        // Set before the request goes out, because clientmessage ignores a join answer from any
        // address but this one.
        s->hostaddress = *address;
    }
    NETREQUEST req{};
    // Waits up to two seconds. The answer is 1 for joined, negative for a refusal and 0 for
    // silence.
    return sendserverrequest(s, &req, TAG_ADD, &add, int(sizeof add), 2 * rate());
}

int gathrreadnetgame(NETSERVICE *s, const NETADDRESS *address, NETGAMEDESC *out) {
    if (!s || !endpointof(s)) return 0;
    if (!choosehost(s, address)) return 0;
    // Sent empty apart from the number, but at full size, as the host drops a shorter TAG_REQ.
    GATHERDEC body{};
    NETREQUEST req{};
    if (sendserverrequest(s, &req, TAG_REQ, &body, int(sizeof body), 2 * rate()) != 1) return 0;
    if (out) *out = req.desc;
    return 1;
}

int gathrnewnetgame(NETSERVICE *s, const NETGAMEDESC *desc, const char *password,
                    NETACCEPTFUNC accept) {
    if (!s || !desc || !endpointof(s)) return 0;
    NETGAMEDESC d = *desc;
    // 0 asks for the largest game.
    if (d.maxplayers == 0) d.maxplayers = GATHER_MAXPLAYERS;
    // The old game ends before the new one is checked, so a bad player count leaves the context
    // with no game.
    if (s->joinedcountdown || gameof(s)) gathrendnetgame(s);
    if (d.maxplayers < 2) {
        reporterror(GATHERFILE, __LINE__, "newnetgame - MAXPLAYERS CANNOT BE LESS THAN 2.\n");
        return 0;
    }
    if (d.maxplayers > GATHER_MAXPLAYERS) {
        reporterror(GATHERFILE, __LINE__, "newnetgame - MAXPLAYERS CANNOT EXCEED %d.\n",
                    GATHER_MAXPLAYERS);
        return 0;
    }
    // The slots trail the structure, one for each player but the host: a game for 8 is allocated
    // with 7. The count must not change afterwards.
    const int size = int(offsetof(NETSRVR, slots) + sizeof(GATHERSLOT) * size_t(d.maxplayers - 1));
    NETSRVR *g = static_cast<NETSRVR *>(reservememadr("NETSRVR", size, defaultheapflags.load()));
    if (!g) return 0;
    std::memset(g, 0, size_t(size));
    g->service = s;
    g->desc = d;
    g->accept = accept;
    if (password) std::memcpy(g->password, password, strnlen(password, sizeof g->password));
    makegameid(&s->applicationid, g->gameid);
    {
        ListLock hold;
        // Nonzero marks the host as being in a game as well; the pulse does not count it down
        // while a game is hosted.
        s->joinedcountdown = playertimeout();
        s->gamemark = pulseinterval();
        s->hostaddress = s->ownaddress;
        // From this store on, incoming messages are handled as the host's, so the game has to be
        // complete before it.
        s->hostedgame = g;
    }
    // A game that cannot be announced is taken down again, leaving the context as not joined.
    if (!ipxsapstart(endpointof(s), &s->ownaddress, g->gameid)) {
        freegame(s);
        s->joinedcountdown = s->gamemark = 0;
        return 0;
    }
    return 1;
}

int gathrupdatenetgame(NETSERVICE *s, const NETGAMEDESC *desc) {
    if (!s || !desc) return 0;
    ListLock hold;
    NETSRVR *g = gameof(s);
    if (!g) return 0;
    const int32_t maximum = g->desc.maxplayers;
    g->desc = *desc;
    g->desc.maxplayers = maximum; // the slots were made for this many
    return 1;
}

int gathrshutnetgame(NETSERVICE *s, int free) {
    if (!s || !gameof(s)) return 0;
    NETSRVR *g = gameof(s);
    // Closing happens once, so a second call that asks for the release does not stop the
    // announcement again.
    if (!g->closed) {
        ipxsapstop();
        ListLock hold;
        std::memset(g->gameid, 0, sizeof g->gameid);
        g->closed = 1;
    }
    // Without free the players keep their slots and gathropennetgame can open the game again. The
    // release sends them no farewell.
    if (free) {
        freegame(s);
        s->joinedcountdown = s->gamemark = 0;
    }
    return 1;
}

int gathropennetgame(NETSERVICE *s) {
    if (!s || !gameof(s)) return 0;
    NETSRVR *g = gameof(s);
    if (!g->closed) return 0;
    char id[GATHER_IDSIZE];
    makegameid(&s->applicationid, id);
    if (!ipxsapstart(endpointof(s), &s->ownaddress, id)) return 0;
    ListLock hold;
    std::memcpy(g->gameid, id, sizeof id);
    g->closed = 0;
    // 1 makes the next pulse go out at once, so the players can answer before their time-outs run
    // down.
    s->gamemark = 1;
    // Time-outs are renewed in every slot, free ones too, as the mask still decides which of them
    // count.
    for (int i = 0; i < maxslots(g); i++) g->slots[i].timeout = playertimeout();
    return 1;
}

int gathrendnetgame(NETSERVICE *s) {
    if (!s) return 0;
    NETSRVR *g;
    GATHERBYE bye{};
    {
        ListLock hold;
        g = gameof(s);
        // In no game at all there is nothing to end, and that counts as success.
        if (!g && !s->joinedcountdown) return 1;
        bye.host = s->hostaddress;
    }
    put32(bye.number, uint32_t(requestcounter.fetch_add(1)));
    if (g) {
        // Only an open game says goodbye to its players; one that was shut first is freed without
        // a message.
        if (!g->closed) {
            ipxsapstop();
            ListLock hold;
            std::memset(g->gameid, 0, sizeof g->gameid);
            for (int i = 0; i < maxslots(g); i++) {
                if (!(g->mask & (1u << i))) continue;
                sendto(s, &g->slots[i].player.address, TAG_BYE, &bye, int(sizeof bye));
                freeslot(g, i);
            }
            note(3, "SrvLeave->");
        }
        // freegame takes the list lock itself, after the hold in the block above has ended.
        freegame(s);
    } else {
        // Sent once and not confirmed. If it is lost, the host drops this player by time-out.
        sendto(s, &bye.host, TAG_BYE, &bye, int(sizeof bye));
        note(3, "CliLeave->");
    }
    ListLock hold;
    s->joinedcountdown = 0;
    s->gamemark = 0;
    return 1;
}

int gathrgetnetplayers(NETSERVICE *s, const NETADDRESS *address, NETPLAYERFUNC callback) {
    if (!s || !endpointof(s)) return 0;
    NETSRVR *g = gameof(s);
    // The host answers about its own game from its table, with no traffic. A 0 from the callback
    // stops the list, and the call still answers 1.
    if (g && (!address || ipxsameaddress(address, &s->ownaddress))) {
        NETPLAYERINFO own;
        ownrecord(s, &own);
        if (callback && !callback(s, &own, 0, 1)) return 1;
        for (int i = 0; i < maxslots(g); i++) {
            if (!(g->mask & (1u << i))) continue;
            if (callback && !callback(s, &g->slots[i].player, i + 1, 0)) break;
        }
        return 1;
    }
    if (!choosehost(s, address)) return 0;
    GATHERDEC body{};
    NETREQUEST info{};
    // The first request fetches the mask, so that only slots in use are asked about afterwards.
    if (sendserverrequest(s, &info, TAG_REQ, &body, int(sizeof body), 2 * rate()) != 1) return 0;
    const uint32_t mask = info.mask;
    NETREQUEST req{};
    req.players = callback;
    int answered = 1;
    // Starts with -1, the host: a mask of binary 101 asks for -1, 0 and 2. A request that stays
    // unanswered ends the loop with 0.
    for (int slot = -1; slot <= 30 && answered == 1 && req.players; slot++) {
        if (slot >= 0 && !(mask & (1u << slot))) continue;
        GATHERGET get{};
        get.host = s->hostaddress;
        put32(get.slot, uint32_t(slot));
        answered = sendserverrequest(s, &req, TAG_GET, &get, int(sizeof get), 2 * rate());
    }
    return answered == 1 ? 1 : 0;
}

int gathrkillnetplayer(NETSERVICE *s, const NETADDRESS *address) {
    NETSRVR *g = s ? gameof(s) : nullptr;
    if (!g) {
        reporterror(GATHERFILE, __LINE__,
                    "killnetplayer - ONLY THE GAME SERVER MAY CALL killnetplayer.\n");
        return 0;
    }
    if (address && ipxsameaddress(address, &s->ownaddress)) {
        reporterror(GATHERFILE, __LINE__, "killnetplayer - CANNOT KILL SERVER'S PLAYER.\n");
        return 0;
    }
    // Every path answers 0, a removal too. The player is sent TAG_OUT, which a client treats like
    // the host's farewell.
    ListLock hold;
    for (int i = 0; address && i < maxslots(g); i++) {
        if (!(g->mask & (1u << i)) || !ipxsameaddress(&g->slots[i].player.address, address))
            continue;
        sendto(s, address, TAG_OUT, nullptr, 0);
        freeslot(g, i);
    }
    return 0;
}

int gathropennetconnection(NETSERVICE *, PKTCONN *conn, int packetsize, int windowexp) {
    // A windowexp of -1 selects the unreliable layer; any other value gets the reliable one.
    const PKTLAYER *layer = windowexp == -1 ? &unreliablelayer : &reliablelayer;
    if (conn) {
        const int r = rate();
        // Only time-outs left at 0 are filled in: a rate of 100 gives 3, 6 and 6 ticks, and a slow
        // timer still gets at least 1.
        if (!conn->timeout1) conn->timeout1 = r / 30 > 0 ? r / 30 : 1;
        if (!conn->timeout2) conn->timeout2 = r / 15 > 0 ? r / 15 : 1;
        if (!conn->timeout3) conn->timeout3 = r / 15 > 0 ? r / 15 : 1;
        conn->kind = PKTKIND_NETDGRAM;
    }
    return openconnection(conn, layer, &gathertransport, packetsize, windowexp);
}

int gathrsetnetfilter(NETSERVICE *, const void *) { return 0; }

// The leading 0 is the flags value netgamepulse requires. With no enumerate routine,
// initnetservice picks this service only by its id.
const NETSERVICEOPS gatherservice = {
    0,
    nullptr,
    gathrinitnetservice,
    gathrkillnetservice,
    gathrgetnetgames,
    gathrsetnetgame,
    gathrreadnetgame,
    gathrnewnetgame,
    gathrupdatenetgame,
    gathrshutnetgame,
    gathropennetgame,
    gathrendnetgame,
    gathrgetnetplayers,
    gathrkillnetplayer,
    gathropennetconnection,
    gathrsetnetfilter,
};

// ---------------------------------------------------------------------------------------
// The packet transport: the link's frames as "dat" datagrams to the one peer

namespace {

NETSERVICE *serviceof(PKTCONN *conn) { return conn ? conn->net.service : nullptr; }

// net.socket holds the connection's state: 0 is closed, -1 is open with nothing heard yet, lower
// values count writes made meanwhile, and 1 means data has arrived.
int gathropen(PKTCONN *conn, PKTNOTIFYFUNC notify) {
    NETSERVICE *s = serviceof(conn);
    if (!s || !endpointof(s)) {
        conn->net.socket = 0;
        return 0;
    }
    // Drops data left over from an earlier connection with this peer, before the new one could
    // read it.
    WINIPXFlush(endpointof(s), &conn->net.peer, TAG_DAT);
    note(3, "Flushed1");
    notification.store(notify);
    {
        ListLock hold;
        // A nonzero count hands the reading of the socket from the pulse to gathrread.
        s->openconnections++;
    }
    conn->net.socket = -1;
    return -1;
}

int gathrclose(PKTCONN *conn) {
    NETSERVICE *s = serviceof(conn);
    if (s && endpointof(s)) {
        ListLock hold;
        if (s->openconnections > 0) {
            s->openconnections--;
            WINIPXFlush(endpointof(s), &conn->net.peer, TAG_DAT);
            note(3, "Flushed2");
        }
    }
    conn->net.socket = 0;
    return 1;
}

int gathralive(PKTCONN *conn) {
    NETSERVICE *s = serviceof(conn);
    if (!s || !endpointof(s)) return 0;
    if (PKTNOTIFYFUNC n = notification.load(); n && ipxready(endpointof(s))) n(conn);
    // Negative states count as alive, so a connection still waiting for its peer is kept.
    return conn->net.socket != 0 && s->open ? 1 : 0;
}

int gathrread(PKTCONN *conn, void *buffer, int maximum) {
    NETSERVICE *s = serviceof(conn);
    // Held throughout the read, so a waiting request cannot be unhooked from its caller's stack
    // while a message is delivered to it.
    ListLock hold;
    IPXSOCKET *e = s ? endpointof(s) : nullptr;
    if (!e) return 0;
    uint8_t body[IPX_RECORDDATA];
    for (int round = 0; round < IPX_RECORDS; round++) {
        NETADDRESS sender = conn->net.peer;
        uint32_t tag = TAG_DAT;
        const int n = WINIPXRecv(e, &sender, &tag, body, int(sizeof body));
        if (tag == 0) {
            if (s->openconnections == 0) WINIPXFlush(e, nullptr, TAG_DAT);
            return 0;
        }
        NETREQUEST zero{};
        zero.service = s;
        NETREQUEST *req = static_cast<NETREQUEST *>(s->currentrequest);
        // Game messages share the socket with the data, so they are handled on the way to the next
        // data datagram.
        netgamemessage(req ? req : &zero, &sender, tag, body, n);
        if (tag == TAG_DAT) {
            // Data has come in, so gathrwrite stops sending connection requests.
            conn->net.socket = 1;
            // Data beyond maximum is cut off and not kept for the next read.
            const int length = n < maximum ? n : maximum;
            if (length > 0) std::memcpy(buffer, body, size_t(length));
            return length;
        }
        // Only the peer's own refusal clears the connection's activity.
        if (tag == TAG_NO && ipxsameaddress(&sender, &conn->net.peer)) conn->activity.store(0);
    }
    return 0;
}

int gathrwrite(PKTCONN *conn, const void *data, int length) {
    NETSERVICE *s = serviceof(conn);
    if (!s || !endpointof(s)) return 0;
    if (conn->net.socket < 0) {
        // Until data arrives every fourth write also sends a connection request: -1 goes to -2,
        // -3, -4, and -5 triggers it and resets the count. If that send fails, the next write
        // tries again.
        conn->net.socket--;
        if (conn->net.socket < -4) {
            if (sendto(s, &conn->net.peer, TAG_OPN, nullptr, 0)) {
                opnsent.fetch_add(1);
                conn->net.socket = -1;
            }
        }
    }
    // The data goes out even before the peer has answered. The result is the whole length or 0,
    // never a part.
    return sendto(s, &conn->net.peer, TAG_DAT, data, length) ? length : 0;
}

} // namespace

const PKTTRANSPORT gathertransport = {
    gathropen,
    gathrclose,
    gathralive,
    [](PKTCONN *) { return 258; },
    [](PKTCONN *conn) {
        NETSERVICE *s = serviceof(conn);
        return s && endpointof(s) ? ipxready(endpointof(s)) : 0;
    },
    gathrread,
    gathrwrite,
    258,
    176,
    1,
};

// Both counts run from program start and are not reset by closing a service.
void gathercounts(GATHERCOUNTS *out) {
    if (out) *out = {badmessages.load(), opnsent.load()};
}
