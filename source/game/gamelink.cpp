// The link exchanges of the in-game loop: the start message, chat lines, the per-frame
// receive step, the pitch sync and the digests by which two machines find that they play
// different games.
#include "controller.h"
#include "fe.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamestate.h"
#include "link.h"
#include "linkmsg.h"
#include "lockstep.h"
#include "strategy.h"
#include "timer.h"

#include <cstdio>
#include <cstring>

static void put16(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
static uint32_t get16(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

static_assert(int(GAME_DATAPARTS) == int(LINKMSG_DATAPARTS));

namespace {
// The sentence the player reads for the disagreement that ended the game, "" none.
char notice[80] = "";
// GAME_LinkPeerLeft's watch: the lockstep's timer count when this machine was first seen
// short of the other's frames with its end mark waiting; -1 not seen.
int64_t leftwatch = -1;
} // namespace

int32_t GAME_linkPeerLeft = 0;

// The other machine gave the game up (GAME_LinkPeerLeft): the game ends here too, saying so.
static int peerleft() {
    GAME_linkPeerLeft = 1;
    if (!notice[0])
        std::snprintf(notice, sizeof notice,
                      "The other computer left the game.\\nThe game was ended.");
    return 0;
}

void GAME_PackStartMessage(const GAME_StartMessage &m, uint8_t *out) {
    GAME_StartMessage r = m;
    r.kind = GAME_MSG_START;
    r.zero = 0;
    std::memset(r.zero2, 0, sizeof r.zero2);
    std::memcpy(out, &r, GAME_STARTMESSAGEBYTES);
}

int GAME_UnpackStartMessage(const uint8_t *in, GAME_StartMessage *m) {
    return LINKMSG_DecodeStartSync(in, GAME_STARTMESSAGEBYTES, m);
}

// The start exchange. Any failure marks the link failed, so that the loop ends the game
// in its first frame.
static int startfailed() {
    LINK_MarkFailed();
    return 0;
}

int GAME_LinkStartSync() {
    GAME_LinkDigestReset();
    if (LINK_IsBroken()) return 0;
    const bool host = CONTROLLER_linkRole == 1;
    GAME_StartMessage mine{};
    std::memcpy(mine.seeds, GAME_randomState, sizeof(mine.seeds));
    mine.sideSlots[0] = mine.sideSlots[1] = -1;
    if (host) {
        for (int k = 0; k < 2; k++) mine.sideSlots[k] = CONTROLLER_LinkSideSlot(k);
        for (int slot = 0; slot < 8; slot++)
            mine.slotFlags[slot] = GAME_state[GAME_CONTROLLERSIDES + slot] != 2 ? 1 : 0;
        CONTROLLER_SetLinkActive(mine.slotFlags);
    }
    uint8_t out[GAME_STARTMESSAGEBYTES];
    GAME_PackStartMessage(mine, out);
    if (LINK_SendData(out, GAME_STARTMESSAGEBYTES) != GAME_STARTMESSAGEBYTES) return startfailed();

    const int rate = timerrate() > 0 ? timerrate() : 100;
    const uint32_t start = readticks();
    for (;;) {
        if (LINK_IsBroken()) return 0;
        uint8_t type[2];
        const int n = LINK_PeekData(type, 2);
        if (n == 1 || (n == 2 && get16(type) != GAME_MSG_START)) {
            LINK_DiscardData(); // another message, or a packet too short to be one
            continue;
        }
        if (n == 2) {
            uint8_t in[GAME_STARTMESSAGEBYTES];
            GAME_StartMessage theirs;
            if (LINK_ReceiveData(in, GAME_STARTMESSAGEBYTES) != GAME_STARTMESSAGEBYTES ||
                !GAME_UnpackStartMessage(in, &theirs))
                return startfailed();
            if (!host) {
                // The library's generator takes the host's words too: the commentary's
                // answers that the play reads come from it. The settings keep them as
                // well, so that everything seeded from them later (the presentation's
                // generators, a box score's seed line) is the host's.
                GAME_SeedRandom(theirs.seeds);
                for (int i = 0; i < 6; i++)
                    FE_settings.setword(FE_SEEDWORDS + 4 * i, theirs.seeds[i]);
                CONTROLLER_RemapForGuest(theirs.sideSlots);
                CONTROLLER_SetLinkActive(theirs.slotFlags);
            }
            return 1;
        }
        if (int(ticksince(start)) >= 60 * rate) return startfailed();
        tickpause();
    }
}

int GAME_SendChatLine(const char *text) {
    if (LINK_IsBroken()) return 0;
    uint8_t message[GAME_CHATBYTES] = {};
    put16(message, GAME_MSG_CHAT);
    const size_t n = text ? strnlen(text, 99) : 0;
    std::memcpy(message + 2, text, n);
    for (int attempt = 0; attempt < 20; attempt++) {
        if (LINK_SendData(message, GAME_CHATBYTES) == GAME_CHATBYTES) return 1;
        waitticks(10);
    }
    return 0;
}

int GAME_TakeChatLine(char *dest) {
    const bool waiting = get16(GAME_chatBuffer) == GAME_MSG_CHAT;
    if (!waiting) {
        if (dest) dest[0] = 0;
        return 0;
    }
    if (dest) {
        std::memcpy(dest, GAME_chatBuffer + 2, GAME_CHATBYTES - 2);
        dest[GAME_CHATBYTES - 3] = 0;
    }
    std::memset(GAME_chatBuffer, 0, sizeof(GAME_chatBuffer));
    return 1;
}

int GAME_LinkFrameExchange() {
    if (LINK_IsBroken()) return 0;
    GAME_LinkSendDataDigest();
    uint8_t head[2];
    int n = LINK_PeekData(head, 2);
    // Digests are taken whatever holds the other messages.
    for (int i = 0; i < 8 && n == 2 && get16(head) == LINKMSG_DIGEST; i++) {
        GAME_LinkTakeDigest();
        n = LINK_PeekData(head, 2);
    }
    if (n == 1) LINK_DiscardData(); // too short to be any message
    if (n != 2) return 1;
    const uint32_t type = get16(head);
    // The pitch sync and the end of game's ready mark are left for the waits that take them.
    if (type == GAME_MSG_STRATEGY || type == LINKMSG_READY || EMANAGER_HoldsLinkMessages())
        return 1;
    if (type == GAME_MSG_CHAT && !EMANAGER_IsOn()) {
        uint8_t line[GAME_CHATBYTES];
        if (LINK_ReceiveData(line, GAME_CHATBYTES) != GAME_CHATBYTES) return 0;
        line[GAME_CHATBYTES - 1] = 0; // a received line always ends in a zero
        std::memcpy(GAME_chatBuffer, line, GAME_CHATBYTES);
        return 1;
    }
    uint8_t message[LINK_MAXDATA];
    const int length = LINK_PeekData(message, LINK_MAXDATA);
    if (!EMANAGER_ReceiveLinkMessage(message, length)) LINK_DiscardData();
    return 1;
}

int GAME_PitchSyncSum() {
    const int team = GAME_state[GAME_BATTINGSIDE] == 0 ? 1 : 0;
    uint32_t sum = 0; // wraps as the 32-bit word does
    for (int i = 0; i < 10; i++) {
        const GAME_Actor &a = GAME_actors[10 * team + i];
        sum += uint32_t(a.position[0]) + uint32_t(a.position[2]);
    }
    return int32_t(sum);
}

int32_t GAME_pitchSyncs = 0;
int32_t GAME_pitchDesyncs = 0;

// Both machines stop before the pitch until the other's sync arrives. The message carries
// the fielding side's positions and one draw of the game's generator: both sides draw
// once, so the generators stay in step, and a peer whose values differ from ours is
// playing another game; that is reported as a desync. A peer that stays on the line but
// sends no sync for a minute is given up: the link is marked failed, so that the game
// ends as any lost link ends it rather than waiting for ever.
int GAME_LinkPitchSync() {
    if (LINK_IsBroken()) return 0;
    LINKMSG_PitchSync mine{};
    mine.kind = GAME_MSG_STRATEGY;
    mine.teamSum = GAME_PitchSyncSum();
    mine.draw = GAME_Rand15();
    if (LINK_SendData(&mine, int(sizeof(mine))) != int(sizeof(mine))) {
        LINK_MarkFailed(); // the peer would wait for ours for ever
        return 0;
    }
    const uint32_t since = readticks();
    const int rate = timerrate() > 0 ? timerrate() : 100;
    for (;;) {
        if (LINK_IsBroken()) return 0;
        if (ticksince(since) >= uint32_t(GAME_PITCHSYNCSECONDS * rate)) {
            std::fprintf(stderr, "Link game: no word from the other machine before the pitch "
                                 "for %d seconds; the link is given up\n",
                         GAME_PITCHSYNCSECONDS);
            LINK_MarkFailed();
            return 0;
        }
        uint8_t in[sizeof(LINKMSG_PitchSync)];
        if (LINK_PeekData(in, 2) <= 0) {
            waitticks(5);
            continue;
        }
        if (get16(in) == LINKMSG_DIGEST) {
            GAME_LinkTakeDigest();
            continue;
        }
        // The other machine's end mark where its sync should be: it sends no sync after it.
        if (get16(in) == LINKMSG_READY) return peerleft();
        // Whatever else is waiting ahead of the sync is lost.
        const int n = LINK_ReceiveData(in, int(sizeof(in)));
        LINKMSG_PitchSync theirs;
        if (n != int(sizeof(in)) || !LINKMSG_DecodePitchSync(in, n, &theirs)) continue;
        GAME_pitchSyncs++;
        if (theirs.teamSum != mine.teamSum || theirs.draw != mine.draw) {
            GAME_pitchDesyncs++;
            char text[GAME_DESYNCTEXT];
            std::snprintf(text, sizeof text,
                          "Link game: the two machines disagree before the pitch at tick %d "
                          "(fielders %d here, %d there; draw %d here, %d there). The game is "
                          "ended on both machines.",
                          GAME_tickClock.load(), mine.teamSum, theirs.teamSum, mine.draw,
                          theirs.draw);
            std::snprintf(notice, sizeof notice,
                          "The two computers' games have parted.\\nThe game was ended.");
            GAME_EndOnDesync(GAME_tickClock.load(), text);
            return -1;
        }
        return 1;
    }
}

// ---------------------------------------------------------------------------------------
// Digests

int32_t GAME_desyncTick = -1;
char GAME_desyncText[GAME_DESYNCTEXT] = {};

namespace {

uint32_t fnv(uint32_t h, const void *data, size_t n) {
    const uint8_t *p = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 16777619u;
    return h;
}
constexpr uint32_t FNVSTART = 2166136261u;

// Each check's two digests, kept until both are in. The peer's may come first, and the
// lockstep lets the two machines be a few seconds apart: a few checks are enough.
struct Check {
    uint32_t check;
    int32_t have; // 1 mine, 2 theirs
    uint32_t tick[2];
    uint32_t digest[2];
};
Check book[8];
// The data set's parts, each its own check of the same kind.
Check databook[GAME_DATAPARTS];
bool datasent = false;

constexpr const char *partnames[GAME_DATAPARTS] = {
    "the players (their ratings, names or rosters)",
    "the line-ups, bullpens or park",
    "the computer manager's tables",
};
constexpr const char *partnotices[GAME_DATAPARTS] = {
    "the players' ratings or rosters.",
    "the line-ups or the park.",
    "the computer manager's tables.",
};

// A message of the other machine's that cannot be what it sent: the line damaged it, and a
// game cannot go on over such a line. The link is given up, saying so.
void unreadable(const char *what) {
    std::fprintf(stderr,
                 "Link game: a message from the other machine could not be read (%s); the "
                 "link is given up.\n",
                 what);
    LINK_MarkFailed();
}

void record(const LINKMSG_Digest &m, int side) {
    Check &c = m.what == 0 ? databook[m.check % GAME_DATAPARTS] : book[m.check % std::size(book)];
    if (c.have == 0 || c.check != m.check) c = Check{m.check, 0, {}, {}};
    c.have |= 1 << side;
    c.tick[side] = m.tick;
    c.digest[side] = m.digest;
    if (c.have != 3) return;
    c.have = 0;
    if (c.digest[0] == c.digest[1] && c.tick[0] == c.tick[1]) return;
    char text[GAME_DESYNCTEXT];
    if (m.what == 1 && c.digest[0] == c.digest[1]) {
        // The game's digest covers its tick: equal digests naming two ticks cannot both be
        // as their machines sent them.
        std::snprintf(text, sizeof text,
                      "its digest of the game at check %u is this machine's of tick %u, but "
                      "names tick %u",
                      c.check, c.tick[0], c.tick[1]);
        unreadable(text);
        return;
    }
    if (m.what == 0) {
        std::snprintf(text, sizeof text,
                      "Link game: the two machines disagree at tick %u, before the first pitch: "
                      "their data sets differ in %s (digest %08x here, %08x there). The game is "
                      "ended on both machines.",
                      c.tick[0], partnames[c.check % GAME_DATAPARTS], c.digest[0], c.digest[1]);
        std::snprintf(notice, sizeof notice,
                      "The two computers' data sets differ:\\n%s",
                      partnotices[c.check % GAME_DATAPARTS]);
    } else {
        std::snprintf(notice, sizeof notice,
                      "The two computers' games have parted.\\nThe game was ended.");
        std::snprintf(text, sizeof text,
                      "Link game: the two machines disagree at tick %u: their games have parted "
                      "(digest %08x here, %08x there at tick %u). The game is ended on both "
                      "machines.",
                      c.tick[0], c.digest[0], c.digest[1], c.tick[1]);
    }
    GAME_EndOnDesync(int32_t(c.tick[0]), text);
}

void senddigest(uint16_t what, uint32_t check, uint32_t digest) {
    LINKMSG_Digest m{LINKMSG_DIGEST, what, check, uint32_t(GAME_tickClock.load()), digest};
    if (LINK_SendData(&m, int(sizeof m)) == int(sizeof m)) record(m, 0);
}

} // namespace

uint32_t GAME_DataDigestPart(int part) {
    const GAME_Block &b = GAME_block;
    uint32_t h = FNVSTART;
    switch (part) {
    case 0: {
        // Both teams as the game took them: ratings, names, pictures, ids and rest.
        const auto *rosters = reinterpret_cast<const uint8_t *>(&b.gamePlayers);
        h = fnv(h, rosters, size_t(reinterpret_cast<const uint8_t *>(&b.pad23334) - rosters));
        break;
    }
    case 1: {
        // The line-ups, the bullpens, the park.
        const auto *orders = reinterpret_cast<const uint8_t *>(&b.battingOrder);
        h = fnv(h, orders, size_t(reinterpret_cast<const uint8_t *>(&b.customInfield) - orders));
        h = fnv(h, &b.stadium, 1);
        h = fnv(h, b.basePoints, sizeof b.basePoints);
        break;
    }
    case 2:
        // The computer manager's tables and the alignments it picks from.
        for (int t = 0; t < CPUMGR_TABLES; t++)
            if (CPUMGR_tables[t])
                h = fnv(h, CPUMGR_tables[t],
                        size_t(CPUMGR_tableInfo[t].rows) * size_t(CPUMGR_tableInfo[t].width));
        h = fnv(h, MANAGE_infieldPresets, sizeof MANAGE_infieldPresets);
        h = fnv(h, MANAGE_outfieldPresets, sizeof MANAGE_outfieldPresets);
        break;
    default: break;
    }
    return h;
}

uint32_t GAME_DataDigest() {
    uint32_t h = FNVSTART;
    for (int part = 0; part < GAME_DATAPARTS; part++) {
        const uint32_t d = GAME_DataDigestPart(part);
        h = fnv(h, &d, sizeof d);
    }
    return h;
}

uint32_t GAME_StateDigest() {
    const GAME_Block &b = GAME_block;
    // The tick the game stands at, so that a digest vouches for the tick sent beside it.
    const int32_t tick = GAME_tickClock.load();
    uint32_t h = fnv(FNVSTART, &tick, sizeof tick);
    h = fnv(h, GAME_randomState, sizeof GAME_randomState);
    h = fnv(h, b.ball.fine, sizeof b.ball.fine);
    h = fnv(h, b.ball.velocity, sizeof b.ball.velocity);
    for (const GAME_Actor &a : b.actors) h = fnv(h, a.position, sizeof a.position);
    for (int at : {int(GAME_INNING), int(GAME_BATTINGSIDE), int(GAME_STRIKES), int(GAME_BALLS),
                   int(GAME_OUTS)})
        h = fnv(h, &GAME_state[at], 1);
    h = fnv(h, &b.playState, 1);
    h = fnv(h, b.score, sizeof b.score);
    h = fnv(h, &b.statsBatting, sizeof b.statsBatting);
    h = fnv(h, &b.statsPitching, sizeof b.statsPitching);
    return h;
}

void GAME_LinkDigestReset() {
    GAME_linkPeerLeft = 0;
    leftwatch = -1;
    for (Check &c : book) c = Check{};
    for (Check &c : databook) c = Check{};
    datasent = false;
    notice[0] = 0;
    GAME_desyncTick = -1;
    GAME_desyncText[0] = 0;
    CONTROLLER_lockstep.checkpoint = GAME_LinkCheckpoint;
}

void GAME_LinkSendDataDigest() {
    if (datasent || !GAME_linkGame || LINK_IsBroken()) return;
    datasent = true;
    for (uint32_t part = 0; part < GAME_DATAPARTS; part++)
        senddigest(0, part, GAME_DataDigestPart(int(part)));
}

// ---------------------------------------------------------------------------------------
// The end of a link game (the rule is stated at GAME_LinkPeerLeft's declaration)

int GAME_LinkPeerEnded() {
    if (!GAME_linkGame || LINK_IsBroken()) return 0;
    uint8_t head[2];
    return LINK_PeekData(head, 2) == 2 && get16(head) == LINKMSG_READY ? 1 : 0;
}

int GAME_LinkPeerLeft() {
    if (GAME_linkPeerLeft) return 1;
    // A managed game exchanges no frames. Its manager quits at his menu (the pause menu offers
    // Quit there), where the other machine waits in its own: the other's end mark as the next
    // message there, with no ready from its manager ahead of it, was sent by a machine that
    // never closed its menu, so never reached a final. (At the pitch, GAME_LinkPitchSync.)
    if (EMANAGER_IsOn()) {
        if (!EMANAGER_AwaitsPeer() || !GAME_LinkPeerEnded()) return 0;
        peerleft();
        return 1;
    }
    const CONTROLLER_Lockstep &ls = CONTROLLER_lockstep;
    const uint32_t received = ls.framesReceived.load(std::memory_order_acquire);
    const bool shortof = ls.running.load() && received <= ls.currentFrame.load();
    if (!shortof || !GAME_LinkPeerEnded()) {
        leftwatch = -1;
        return 0;
    }
    // The mark is seen, so every frame sent ahead of it is in the session's ring, and an
    // exchange that begins after this moment takes them all. The exchange runs on every third
    // call of the timer's step, which counts its calls as they end: once the count has moved
    // on by seven, one has begun and ended since.
    const uint32_t beat = ls.timerTicks.load(std::memory_order_relaxed);
    if (leftwatch < 0) {
        leftwatch = beat;
        return 0;
    }
    if (beat - uint32_t(leftwatch) < 7) return 0;
    peerleft();
    return 1;
}

int GAME_LinkEndWaits() {
    return GAME_linkGame && GAME_state[GAME_RUNSTATE] == GAME_RUN_FINISHED && !LINK_IsBroken() &&
                   !GAME_LinkPeerEnded()
               ? 1
               : 0;
}

const char *GAME_LinkEndNotice() {
    if (notice[0]) return notice;
    switch (LINK_LastDamage()) {
    case LINK_DAMAGEDHERE:
        return "A message from the other computer\\narrived damaged. The game was ended.";
    case LINK_DAMAGEDTHERE:
        return "A message to the other computer\\narrived damaged. The game was ended.";
    default: return nullptr;
    }
}

void GAME_LinkForgetEndNotice() { notice[0] = 0; }

void GAME_LinkCheckpoint(uint32_t frame) {
    if (!GAME_linkGame || LINK_IsBroken() || GAME_desyncTick >= 0) return;
    senddigest(1, frame / CONTROLLER_CHECKFRAMES, GAME_StateDigest());
}

int GAME_LinkTakeDigest() {
    uint8_t in[sizeof(LINKMSG_Digest)];
    const int n = LINK_ReceiveData(in, int(sizeof in));
    LINKMSG_Digest m;
    if (n != int(sizeof in) || !LINKMSG_DecodeDigest(in, n, &m)) {
        unreadable("a digest of the game whose size or fields are out of range");
        return 0;
    }
    record(m, 1);
    return 1;
}

void GAME_EndOnDesync(int32_t tick, const char *text) {
    if (GAME_desyncTick >= 0) return; // the first disagreement is the one reported
    GAME_desyncTick = tick;
    std::snprintf(GAME_desyncText, sizeof GAME_desyncText, "%s", text);
    std::fprintf(stderr, "%s\n", text);
    if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING) {
        GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
        FE_RaiseLinkError();
    }
}
