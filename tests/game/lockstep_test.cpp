// The lockstep exchange of link games: two machines in one process over the in-process
// link, on the manual clock, with the link's faults; and a whole link game whose peer
// stops delivering.
#include "emanager.h"
#include "gamefixture.h"
#include "gameloop.h"
#include "hud.h"

#include "link.h"
#include "lockstep.h"
#include "loopback.h"
#include "matchsetup.h"
#include "pause.h"
#include "pausechat.h"
#include "playerdb.h"
#include "playstate.h"
#include "stats.h"
#include "strategy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using gametest::GameFixture;

// The word a machine's pair entry k reads for its i-th built frame: never 0x0080, so a
// frame read before it arrived shows.
uint16_t scripted(int machine, int k, uint32_t i) {
    uint32_t v = (i + 1) * 2654435761u ^ uint32_t(machine * 7 + k) * 40503u;
    v ^= v >> 15;
    return uint16_t(v & 0x3F7F);
}

struct Machine {
    CONTROLLER_Lockstep ls;
    LINK_Endpoint *end = nullptr;
    int id = 0; // 0 host, 1 guest
    std::array<uint32_t, 2> built{};
    std::vector<std::array<uint16_t, 4>> reads; // the four controllers' words, tick by tick
    bool consuming = true;
};

int sendframes(void *m, const void *data, int length) {
    return LINK_EndSendInputFrames(static_cast<Machine *>(m)->end, data, length);
}
int receiveframes(void *m, void *buffer, int maximum) {
    return LINK_EndReceiveInputFrames(static_cast<Machine *>(m)->end, buffer, maximum);
}
int broken(void *m) { return LINK_EndIsBroken(static_cast<Machine *>(m)->end); }
int readpair(void *m, int k) {
    Machine *machine = static_cast<Machine *>(m);
    return scripted(machine->id, k, machine->built[size_t(k)]++);
}

void wire(Machine &m, LINK_Loopback *pair, int id) {
    m.id = id;
    m.end = LINK_LoopbackEnd(pair, id);
    m.ls.link = {&m, sendframes, receiveframes, broken};
    m.ls.readPair = readpair;
    m.ls.readContext = &m;
    LOCKSTEP_Reset(m.ls);
    m.ls.running.store(1);
}

// Up to two game ticks of one machine, each only when its frame is held by both.
void play(Machine &m) {
    for (int t = 0; t < 2 && m.consuming && LOCKSTEP_FrameReady(m.ls); t++) {
        const int mine = m.id == 0 ? 0 : 2; // globally the host's are 0, 1, the guest's 2, 3
        std::array<uint16_t, 4> w{};
        for (int k = 0; k < 2; k++) {
            w[size_t(mine + k)] = uint16_t(LOCKSTEP_Word(m.ls, 0, k));
            w[size_t(2 - mine + k)] = uint16_t(LOCKSTEP_Word(m.ls, 1, k));
        }
        m.reads.push_back(w);
        LOCKSTEP_Advance(m.ls);
    }
}

class Lockstep : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        timermanual(1);
        inittimer(100);
    }
    void open(int timeout) {
        pair = LINK_LoopbackCreate(timeout);
        wire(host, pair, 0);
        wire(guest, pair, 1);
    }
    void TearDown() override { LINK_LoopbackDestroy(pair); }

    // One beat: the clock, both machines' timer callbacks, both games. Checks the limits.
    void beat() {
        tickpause();
        LOCKSTEP_TimerTick(host.ls);
        LOCKSTEP_TimerTick(guest.ls);
        play(host);
        play(guest);
        for (const Machine *m : {&host, &guest}) {
            const uint32_t sent = m->ls.framesSent.load(), received = m->ls.framesReceived.load();
            const uint32_t pending = m->ls.pending.load();
            EXPECT_LE(int32_t(sent + pending - received), CONTROLLER_MAXAHEAD + aheadslack)
                << m->id;
            EXPECT_LE(received - m->ls.currentFrame.load(), uint32_t(CONTROLLER_RECEIVEROOM))
                << m->id;
        }
    }
    // Both machines read the same words at every tick, and those are the words built.
    void checkreads(size_t atleast) {
        const size_t n = std::min(host.reads.size(), guest.reads.size());
        ASSERT_GE(n, atleast);
        for (size_t t = 0; t < n; t++) {
            ASSERT_EQ(host.reads[t], guest.reads[t]) << "tick " << t;
            for (int k = 0; k < 2; k++) {
                ASSERT_EQ(host.reads[t][size_t(k)], scripted(0, k, uint32_t(t / 2))) << t;
                ASSERT_EQ(host.reads[t][size_t(2 + k)], scripted(1, k, uint32_t(t / 2))) << t;
            }
        }
    }

    LINK_Loopback *pair = nullptr;
    Machine host, guest;
    int aheadslack = 0;
};

TEST_F(Lockstep, BothMachinesReadTheSameWordsThroughTheLinksFaults) {
    struct Case {
        const char *what;
        LINK_Faults faults;
        int slack;
    };
    LINK_Faults jitter;
    jitter.jitter = 6;
    LINK_Faults mixed;
    mixed.jitter = 2;
    mixed.reorderWindow = 8;
    mixed.duplicatePercent = 20;
    mixed.lossPercent = 10;
    mixed.redeliverBeats = 9;
    LINK_Faults refusing = mixed;
    refusing.refuseSends = 40;
    for (const Case &c : {Case{"clean", LINK_Faults{}, 0}, Case{"jitter", jitter, 0},
                          Case{"reordered, repeated and redelivered", mixed, 0},
                          Case{"refused sends", refusing, 3}}) {
        SCOPED_TRACE(c.what);
        open(0);
        aheadslack = c.slack;
        for (int side = 0; side < 2; side++) {
            LINK_Faults f = c.faults;
            f.seed = 17u + uint32_t(side);
            LINK_LoopbackSetFaults(pair, side, f);
        }
        for (int i = 0; i < 15000; i++) beat();
        checkreads(8000);
        EXPECT_EQ(host.ls.refused.load() + guest.ls.refused.load() > 0,
                  c.faults.duplicatePercent > 0);
        LINK_LoopbackDestroy(pair);
        pair = nullptr;
        host.reads.clear();
        guest.reads.clear();
        host.built = guest.built = {};
    }
}

TEST_F(Lockstep, AStalledGameKeepsItsRingWithinTheWindow) {
    open(0);
    for (int i = 0; i < 300; i++) beat();
    guest.consuming = false;
    for (int i = 0; i < 3000; i++) beat(); // beat() checks the window every time
    EXPECT_GE(guest.ls.framesReceived.load() - guest.ls.currentFrame.load(),
              uint32_t(CONTROLLER_RECEIVEROOM - CONTROLLER_RECEIVEMARGIN));
    guest.consuming = true;
    for (int i = 0; i < 3000; i++) beat();
    checkreads(1500);
}

TEST_F(Lockstep, ASilentPeerStallsTheGameAndItResumes) {
    open(1000);
    for (int i = 0; i < 300; i++) beat();
    LINK_Faults silent;
    silent.silentFrom = readticks() + 1;
    silent.silentUntil = readticks() + 600;
    LINK_LoopbackSetFaults(pair, 1, silent);
    for (int i = 0; i < 100; i++) beat();
    const size_t stalled = guest.reads.size();
    for (int i = 0; i < 450; i++) beat();
    EXPECT_EQ(guest.reads.size(), stalled); // nothing came: no tick ran
    for (int i = 0; i < 600; i++) beat();
    EXPECT_GT(guest.reads.size(), stalled + 200);
    EXPECT_EQ(LINK_EndIsBroken(guest.end), 0);
    checkreads(500);
}

TEST_F(Lockstep, LossWithoutRedeliveryStallsUntilTheLinkBreaks) {
    open(500);
    for (int i = 0; i < 300; i++) beat();
    LINK_Faults lossy;
    lossy.seed = 5;
    lossy.lossPercent = 30;
    LINK_LoopbackSetFaults(pair, 1, lossy);
    int beats = 0;
    while (!LINK_EndIsBroken(guest.end) && beats < 5000) {
        beat();
        beats++;
    }
    EXPECT_TRUE(LINK_EndIsBroken(guest.end));
    EXPECT_GT(LINK_LoopbackCountsTo(pair, 1).lost, 0);
    checkreads(100); // up to the gap the words agree; no tick read past it
    const size_t before = guest.reads.size();
    for (int i = 0; i < 100; i++) beat();
    EXPECT_EQ(guest.reads.size(), before);
}

// A link whose receive answers come from a script.
struct Scripted {
    std::vector<std::vector<uint8_t>> packets;
    size_t next = 0;
};
int scriptreceive(void *c, void *buffer, int maximum) {
    Scripted *s = static_cast<Scripted *>(c);
    if (s->next == s->packets.size()) return 0;
    const std::vector<uint8_t> &p = s->packets[s->next++];
    const int n = std::min(maximum, int(p.size()));
    std::memcpy(buffer, p.data(), size_t(n));
    return n;
}
int scriptsend(void *, const void *, int length) { return length; }
int scriptbroken(void *) { return 0; }

std::vector<uint8_t> frames(std::initializer_list<uint32_t> numbers) {
    std::vector<uint8_t> out;
    for (uint32_t n : numbers) {
        const uint8_t f[8] = {uint8_t(n),       uint8_t(n >> 8),
                              uint8_t(n >> 16), uint8_t(n >> 24),
                              uint8_t(n + 1),   0,
                              uint8_t(n + 2),   0};
        out.insert(out.end(), f, f + 8);
    }
    return out;
}

TEST_F(Lockstep, FramesAreStoredByTheirNumbers) {
    Scripted script;
    CONTROLLER_Lockstep ls;
    ls.link = {&script, scriptsend, scriptreceive, scriptbroken};
    ls.readPair = nullptr;
    LOCKSTEP_Reset(ls);
    // Not running: the exchange keeps everything at 0.
    script.packets = {frames({0})};
    LOCKSTEP_Exchange(ls);
    EXPECT_EQ(ls.framesReceived.load(), 0u);
    EXPECT_EQ(script.next, 0u);
    ls.running.store(1);
    struct Step {
        std::vector<uint8_t> packet;
        uint32_t received, refused;
    };
    std::vector<uint8_t> bad = frames({1});
    bad.resize(12);
    const Step steps[] = {
        {frames({0}), 1, 0},
        {frames({0}), 1, 1},      // a repeat
        {bad, 1, 2},              // a length that is not whole frames
        {frames({2, 3}), 1, 2},   // ahead of a gap: held, not yet counted
        {frames({1}), 4, 2},      // the gap filled: the run reaches 4
        {frames({3, 250}), 4, 4}, // a repeat and a frame beyond the window
        {frames({248, 4}), 5, 4}, // 248 is the window's last frame
    };
    for (const Step &s : steps) {
        script.packets = {s.packet};
        script.next = 0;
        LOCKSTEP_Exchange(ls);
        EXPECT_EQ(ls.framesReceived.load(), s.received);
        EXPECT_EQ(ls.refused.load(), s.refused);
    }
    // Frames read by their numbers; the current frame advances every second tick.
    for (uint32_t f = 0; f < 5; f++) {
        for (int t = 0; t < 2; t++) {
            EXPECT_EQ(LOCKSTEP_Word(ls, 1, 0), int(f + 1));
            EXPECT_EQ(LOCKSTEP_Word(ls, 1, 1), int(f + 2));
            LOCKSTEP_Advance(ls);
        }
    }
    EXPECT_EQ(LOCKSTEP_Word(ls, 1, 0), CONTROLLER_NOFRAMEWORD);
    // The timer runs the exchange on every third call.
    LOCKSTEP_Reset(ls);
    ls.running.store(1);
    script.packets = {frames({0}), frames({1}), frames({2}), frames({3})};
    script.next = 0;
    // Each exchange takes every packet waiting, so count the calls through the sends.
    int sends = 0;
    ls.link.context = &sends;
    ls.link.receiveInputFrames = [](void *, void *, int) { return 0; };
    ls.link.sendInputFrames = [](void *c, const void *, int n) {
        ++*static_cast<int *>(c);
        return n;
    };
    for (int i = 0; i < 7; i++) LOCKSTEP_TimerTick(ls);
    EXPECT_EQ(sends, 3); // calls 0, 3 and 6
    EXPECT_EQ(ls.framesSent.load(), 3u);
    for (int i = 0; i < 30; i++) LOCKSTEP_TimerTick(ls);
    EXPECT_EQ(ls.framesSent.load(), 4u); // never more than 4 beyond the peer's frames
}

// The checkpoint runs as the current frame reaches each multiple of the check distance:
// on the tick that moves the frame on, never on the one between.
std::vector<uint32_t> checkpoints;
TEST_F(Lockstep, TheCheckpointRunsAtItsFrames) {
    CONTROLLER_Lockstep ls;
    LOCKSTEP_Reset(ls);
    checkpoints.clear();
    ls.checkpoint = [](uint32_t frame) { checkpoints.push_back(frame); };
    for (int t = 0; t < 4 * CONTROLLER_CHECKFRAMES - 1; t++) LOCKSTEP_Advance(ls);
    EXPECT_EQ(checkpoints, (std::vector<uint32_t>{CONTROLLER_CHECKFRAMES}));
    LOCKSTEP_Advance(ls);
    EXPECT_EQ(checkpoints,
              (std::vector<uint32_t>{CONTROLLER_CHECKFRAMES, 2 * CONTROLLER_CHECKFRAMES}));
}

// ---------------------------------------------------------------------------------------
// A whole link game on this machine, the host, against a scripted guest on the loopback.

LINK_Loopback *gamepair = nullptr;
Machine peer;
int gameticks = 0, lossat = 0;

void peerbeat() {
    LINK_Endpoint *e = peer.end;
    uint8_t p[LINK_MAXDATA];
    for (int n; (n = LINK_EndPeekData(e, p, sizeof p)) > 0;) {
        LINK_EndDiscardData(e);
        if (n == 2 && p[0] == 0x22) {
            LINK_EndSendData(e, p, 2); // the barrier
        } else if (n == GAME_STARTMESSAGEBYTES && p[0] == GAME_MSG_START) {
            GAME_StartMessage m{};
            m.sideSlots[0] = m.sideSlots[1] = -1;
            uint8_t bytes[GAME_STARTMESSAGEBYTES];
            GAME_PackStartMessage(m, bytes);
            LINK_EndSendData(e, bytes, GAME_STARTMESSAGEBYTES);
        }
    }
    LOCKSTEP_TimerTick(peer.ls);
    play(peer);
}

void countingstate() {
    if (++gameticks == lossat) {
        LINK_Faults lossy;
        lossy.lossPercent = 100;
        LINK_LoopbackSetFaults(gamepair, 0, lossy);
    }
}

class LinkGame : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        // A game's start loads the park and the motion bank, without which it is not played.
        if (!useinstall()) GTEST_SKIP() << "no test install tree";
    }
};

// The display's journal holds the line (the game's whole journal: it is kept per game).
bool journalsays(const std::string &text) {
    for (const std::string &line : HUD_journal)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(LinkGame, LossWithoutRedeliveryEndsTheGameAsAbandoned) {
    startgame(5, 6, 2, 9, 0);
    GAME_stateHandlers[0] = countingstate;
    gameticks = 0;
    lossat = 300;
    gamepair = LINK_LoopbackCreate(400);
    wire(peer, gamepair, 1);
    peer.reads.clear();
    LINK_Attach(LINK_LoopbackEnd(gamepair, 0));
    CONTROLLER_ResetLockstep();
    CONTROLLER_SetLinkRole(1);
    CONTROLLER_linkSlots[0] = 0;
    FE_linkOption = 1;
    const int opens = PAUSE_journal.opens;
    addtimer(peerbeat);
    GAME_RunGame(0);
    removetimer(peerbeat);
    EXPECT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_ABANDONED);
    EXPECT_GE(gameticks, lossat);
    EXPECT_LT(gameticks, lossat + 2 * (CONTROLLER_MAXAHEAD + 4)); // it stalled at the gap
    EXPECT_EQ(PAUSE_journal.opens, opens); // no tick read a missing frame as the pause button
    EXPECT_EQ(LINK_Attached(), nullptr);   // the game closed its link
    EXPECT_EQ(FE_linkOption, 0);
    LINK_LoopbackDestroy(gamepair);
    CONTROLLER_ResetLockstep();
}

// The other machine as the headless tool plays a link game: batches of four ticks, each
// once the two frames it reads are held from both machines, so that at a final in the middle
// of a batch it needs a frame more than this machine read. Its frames are built on every beat,
// so that this machine's are the ones the game waits for. It answers the start's mark, and
// sends its end mark once it has reached the final itself.
int finalat = 0, laterticks = 0, latermarks = 0;
bool laterdone = false, laterlost = false;
uint32_t laterdoneat = 0, laterclosedat = 0;

// The final's tick; the game runs out the frame it falls in.
void finishingstate() {
    if (++gameticks == finalat) GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
}

void laterbeat() {
    LINK_Endpoint *e = peer.end;
    uint8_t p[LINK_MAXDATA];
    for (int n; (n = LINK_EndPeekData(e, p, sizeof p)) > 0;) {
        LINK_EndDiscardData(e);
        if (n == 2 && p[0] == 0x22) {
            if (latermarks++ == 0) LINK_EndSendData(e, p, 2); // the start's
        } else if (n == GAME_STARTMESSAGEBYTES && p[0] == GAME_MSG_START) {
            GAME_StartMessage m{};
            m.sideSlots[0] = m.sideSlots[1] = -1;
            uint8_t bytes[GAME_STARTMESSAGEBYTES];
            GAME_PackStartMessage(m, bytes);
            LINK_EndSendData(e, bytes, GAME_STARTMESSAGEBYTES);
        }
    }
    if (laterclosedat || laterlost) return;
    if (LINK_EndIsBroken(e)) {
        if (laterdone)
            laterclosedat = readticks();
        else
            laterlost = true;
        return;
    }
    if (laterdone) return;
    LOCKSTEP_Exchange(peer.ls);
    while (!laterdone && peer.ls.agreed.load() >= peer.ls.currentFrame.load() + 2) {
        for (int t = 0; t < 4; t++) LOCKSTEP_Advance(peer.ls);
        laterticks += 4;
        if (laterticks >= finalat) {
            laterdone = true;
            laterdoneat = readticks();
            const uint8_t mark[2] = {0x22, 0};
            LINK_EndSendData(e, mark, 2);
        }
    }
}

TEST_F(LinkGame, TheFirstMachineAtTheFinalKeepsTheLinkUntilTheOtherHasReachedItToo) {
    // Finals at each place of the other machine's batch of four ticks.
    for (int at : {602, 603, 604, 605, 1198, 1202}) {
        SCOPED_TRACE(at);
        startgame(5, 6, 2, 9, 0);
        GAME_stateHandlers[0] = finishingstate;
        gameticks = laterticks = latermarks = 0;
        finalat = at;
        HUD_journal.clear();
        laterdone = laterlost = false;
        laterdoneat = laterclosedat = 0;
        gamepair = LINK_LoopbackCreate(400);
        wire(peer, gamepair, 1);
        LINK_Attach(LINK_LoopbackEnd(gamepair, 0));
        CONTROLLER_ResetLockstep();
        CONTROLLER_SetLinkRole(1);
        CONTROLLER_linkSlots[0] = 0;
        FE_linkOption = 1;
        addtimer(laterbeat);
        GAME_RunGame(0);
        removetimer(laterbeat);
        laterbeat(); // the close, seen
        EXPECT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_FINISHED);
        EXPECT_GE(gameticks, finalat);
        EXPECT_TRUE(laterdone) << "the other machine stood at tick " << laterticks
                               << (laterlost ? ", the link closed on it" : "");
        EXPECT_FALSE(laterlost);
        // This machine left as soon as the other's mark came.
        EXPECT_NE(laterclosedat, 0u);
        EXPECT_LE(int32_t(laterclosedat - laterdoneat), 10);
        EXPECT_EQ(LINK_Attached(), nullptr);
        // While it waited, its last frame said so.
        EXPECT_TRUE(journalsays("Show 13 0 \"Waiting for the other computer\""));
        LINK_LoopbackDestroy(gamepair);
        CONTROLLER_ResetLockstep();
    }
}

// The other machine gives the game up at tick quitat (its player left, its tick limit): it
// has played its batches of four ticks to there, sends its end mark and builds no frame after
// it; as a game given up does, it waits five seconds for this machine's mark, then closes.
int quitat = 0;
uint32_t quitmarkat = 0, answeredat = 0, endedat = 0;
bool quitclosed = false;

void quitterbeat() {
    LINK_Endpoint *e = peer.end;
    uint8_t p[LINK_MAXDATA];
    for (int n; (n = LINK_EndPeekData(e, p, sizeof p)) > 0;) {
        LINK_EndDiscardData(e);
        if (n == 2 && p[0] == 0x22) {
            if (latermarks++ == 0)
                LINK_EndSendData(e, p, 2); // the start's
            else if (!answeredat)
                answeredat = readticks();
        } else if (n == GAME_STARTMESSAGEBYTES && p[0] == GAME_MSG_START) {
            GAME_StartMessage m{};
            m.sideSlots[0] = m.sideSlots[1] = -1;
            uint8_t bytes[GAME_STARTMESSAGEBYTES];
            GAME_PackStartMessage(m, bytes);
            LINK_EndSendData(e, bytes, GAME_STARTMESSAGEBYTES);
        }
    }
    if (quitclosed) return;
    if (LINK_EndIsBroken(e)) { // this machine closed the link
        if (!endedat) endedat = readticks();
        return;
    }
    if (quitmarkat) {
        if (answeredat || ticksince(quitmarkat) >= uint32_t(5 * timerrate())) {
            LINK_EndClose(e);
            quitclosed = true;
        }
        return;
    }
    LOCKSTEP_Exchange(peer.ls);
    while (!quitmarkat && peer.ls.agreed.load() >= peer.ls.currentFrame.load() + 2) {
        for (int t = 0; t < 4; t++) LOCKSTEP_Advance(peer.ls);
        laterticks += 4;
        if (laterticks >= quitat) {
            quitmarkat = readticks();
            const uint8_t mark[2] = {0x22, 0};
            LINK_EndSendData(e, mark, 2);
        }
    }
}

TEST_F(LinkGame, AGameTheOtherMachineGaveUpEndsHereAtOnceSayingSo) {
    for (int at : {600, 1200}) {
        SCOPED_TRACE(at);
        startgame(5, 6, 2, 9, 0);
        GAME_stateHandlers[0] = countingstate;
        gameticks = laterticks = latermarks = 0;
        lossat = -1;
        quitat = at;
        HUD_journal.clear();
        quitmarkat = answeredat = endedat = 0;
        quitclosed = false;
        gamepair = LINK_LoopbackCreate(400);
        wire(peer, gamepair, 1);
        LINK_Attach(LINK_LoopbackEnd(gamepair, 0));
        CONTROLLER_ResetLockstep();
        CONTROLLER_SetLinkRole(1);
        CONTROLLER_linkSlots[0] = 0;
        FE_linkOption = 1;
        addtimer(quitterbeat);
        GAME_RunGame(0);
        removetimer(quitterbeat);
        quitterbeat(); // its mark or its close, seen
        EXPECT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_ABANDONED);
        // It played every tick the other machine did, and beyond it only the few frames the
        // other had built ahead and sent before its mark.
        EXPECT_GE(gameticks, at);
        EXPECT_LE(gameticks, at + 2 * (CONTROLLER_MAXAHEAD + CONTROLLER_MAXPENDING));
        EXPECT_EQ(GAME_linkPeerLeft, 1);
        // It answered the other's end (its mark, or its close) within moments, not after
        // the other's five seconds.
        ASSERT_NE(quitmarkat, 0u);
        const uint32_t heard = answeredat ? answeredat : endedat;
        EXPECT_NE(heard, 0u) << "this machine never answered the other's end";
        EXPECT_LT(int32_t(heard - quitmarkat), timerrate());
        const char *notice = GAME_LinkEndNotice();
        ASSERT_NE(notice, nullptr);
        EXPECT_NE(std::strstr(notice, "The other computer left the game."), nullptr) << notice;
        GAME_LinkForgetEndNotice();
        EXPECT_FALSE(journalsays("Waiting for the other computer"));
        EXPECT_EQ(LINK_Attached(), nullptr);
        LINK_LoopbackDestroy(gamepair);
        CONTROLLER_ResetLockstep();
    }
}

// A pause on either machine, with or without a display here. The player who pauses presses
// Start at frame PAUSEAT, Enter on Chat (the menu's first item before any play is recorded)
// at PAUSEAT + 40, and Start to leave the chat and again to leave the menu at
// RESUMEAT - 40 and RESUMEAT; each press lasts two frames.
constexpr uint32_t PAUSEAT = 100, RESUMEAT = 300, PAUSEENDFRAME = 500;
int pauseowner = 0; // 0 this machine's player pauses, 1 the other's
bool chatsent = false;
int chatbeats = 0;                // the beats the chat page has been open here
std::vector<uint32_t> liveframes; // the frame of each live tick

uint16_t pauseword(uint32_t frame) {
    for (const auto &[at, word] : std::initializer_list<std::pair<uint32_t, uint16_t>>{
             {PAUSEAT, 0x80}, {PAUSEAT + 40, 0x10}, {RESUMEAT - 40, 0x80}, {RESUMEAT, 0x80}})
        if (frame >= at && frame < at + 2) return word;
    return 0;
}
uint32_t ownbuilt = 0;
int ownpair(void *, int k) {
    const uint32_t frame = k == 1 ? ownbuilt++ : ownbuilt;
    return k == 0 && pauseowner == 0 ? pauseword(frame) : 0;
}
int peerpair(void *m, int k) {
    const uint32_t frame = static_cast<Machine *>(m)->built[size_t(k)]++;
    return k == 0 && pauseowner == 1 ? pauseword(frame) : 0;
}

void pausingstate() {
    liveframes.push_back(CONTROLLER_CurrentFrame());
    if (CONTROLLER_CurrentFrame() >= PAUSEENDFRAME) GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
}

// The other machine: answers the start and the barriers, says a line once the chat page is
// open here, and plays its frames.
void pausepeerbeat() {
    LINK_Endpoint *e = peer.end;
    uint8_t p[LINK_MAXDATA];
    for (int n; (n = LINK_EndPeekData(e, p, sizeof p)) > 0;) {
        LINK_EndDiscardData(e);
        if (n == 2 && p[0] == 0x22) {
            LINK_EndSendData(e, p, 2);
        } else if (n == GAME_STARTMESSAGEBYTES && p[0] == GAME_MSG_START) {
            GAME_StartMessage m{};
            m.sideSlots[0] = m.sideSlots[1] = -1;
            uint8_t bytes[GAME_STARTMESSAGEBYTES];
            GAME_PackStartMessage(m, bytes);
            LINK_EndSendData(e, bytes, GAME_STARTMESSAGEBYTES);
        }
    }
    if (PAUSE_GetCurrentPage() == &PAUSE_chatPage && ++chatbeats >= 10) {
        if (!chatsent) {
            uint8_t line[GAME_CHATBYTES] = {GAME_MSG_CHAT, 0};
            std::memcpy(line + 2, "from there", 10);
            LINK_EndSendData(e, line, GAME_CHATBYTES);
            chatsent = true;
        }
    }
    LOCKSTEP_TimerTick(peer.ls);
    play(peer);
}

// A headless game's frames as the headless tool plays a link game: each once the frames its
// ticks read are held from both machines.
void runheadlesslinkgame() {
    GAME_SetUpGame(0);
    CONTROLLER_StartLockstep();
    addtimer(CONTROLLER_LinkTimerTick);
    while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && !LINK_IsBroken()) {
        const uint32_t need =
            (CONTROLLER_lockstep.halfCounter.load() + uint32_t(GAME_headlessFrameTicks) - 1) / 2 +
            1;
        for (int k = 0; k < 6000 && CONTROLLER_lockstep.agreed.load() < need; k++) {
            GAME_LinkFrameExchange();
            tickpause();
        }
        ASSERT_GE(CONTROLLER_lockstep.agreed.load(), need);
        GAME_RunFrame();
    }
    removetimer(CONTROLLER_LinkTimerTick);
    GAME_TearDownGame();
}

// The game startgame set up, played as the host of a link game against the other machine
// (pausepeerbeat), each machine's controller words read by its own reader: `own` here,
// `other` there; headless as the headless tool plays it, or as the game loop does. The link
// stays for the checks after it: the caller destroys gamepair.
void playagainstpeer(int headless, int (*own)(void *, int), int (*other)(void *, int)) {
    gamepair = LINK_LoopbackCreate(400);
    peer.built = {};
    wire(peer, gamepair, 1);
    peer.ls.readPair = other;
    LINK_Attach(LINK_LoopbackEnd(gamepair, 0));
    CONTROLLER_ResetLockstep();
    const auto devices = CONTROLLER_lockstep.readPair;
    CONTROLLER_lockstep.readPair = own;
    CONTROLLER_SetLinkRole(1);
    CONTROLLER_linkSlots[0] = 0;
    FE_linkOption = 1;
    addtimer(pausepeerbeat);
    if (headless)
        runheadlesslinkgame();
    else
        GAME_RunGame(0);
    removetimer(pausepeerbeat);
    CONTROLLER_lockstep.readPair = devices;
}

TEST_F(LinkGame, APauseOnEitherMachineHoldsThisGameWithOrWithoutADisplayAndItsChatTalks) {
    for (int headless : {0, 1})
        for (int owner : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "headless " << headless << ", paused by "
                                              << (owner ? "the other machine" : "this one"));
            startgame(5, 6, 2, 9, headless);
            GAME_stateHandlers[0] = pausingstate;
            pauseowner = owner;
            chatsent = false;
            chatbeats = 0;
            liveframes.clear();
            ownbuilt = 0;
            playagainstpeer(headless, ownpair, peerpair);
            // The game played to its end; the player's Enter in the menu ended nothing.
            EXPECT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_FINISHED);
            // No live tick ran from the pause to the resume: the longest stretch of frames
            // without one is the pause's.
            uint32_t held = 0;
            for (size_t i = 1; i < liveframes.size(); i++)
                held = std::max(held, liveframes[i] - liveframes[i - 1]);
            EXPECT_GE(held, RESUMEAT - PAUSEAT - 1);
            EXPECT_LE(held, RESUMEAT - PAUSEAT + 1);
            EXPECT_EQ(PAUSE_IsMenuOpen(), 0);
            EXPECT_EQ(PAUSE_GetOwnerController(), owner ? 2 : 0);
            // The chat page was open and the other's line came in.
            EXPECT_GT(chatbeats, 0);
            char line[PAUSE_CHATBYTES + 16] = {};
            std::vector<std::string> lines;
            for (int k = 0; PAUSE_ChatLine(k, line, sizeof line); k++) lines.emplace_back(line);
            EXPECT_NE(std::find(lines.begin(), lines.end(), "REMOTE: from there"), lines.end())
                << ::testing::PrintToString(lines);
            LINK_LoopbackDestroy(gamepair);
            CONTROLLER_ResetLockstep();
        }
}

// The roster page a half-inning opens for a fielding side whose pitcher was batted for, on
// either machine, with or without a display here. The fielding side's one controller is
// this machine's or the other's; its player moves the cursor down a pitcher at frame
// DOWNAT and takes that one with Yellow at YELLOWAT, each press two frames long.
constexpr uint32_t DOWNAT = 60, YELLOWAT = 120;
int pageowner = 0;          // 0 this machine's player owns the page, 1 the other's
int relieffielding = -1;    // the fielding side of the half-inning
int reliefwanted = -1;      // the pitcher the owner's presses pick
uint32_t relievedframe = 0; // the frame of the first tick after the half-inning's set-up
int relievedslot = -1;      // the pitcher on the mound then

uint16_t reliefword(uint32_t frame) {
    if (frame >= DOWNAT && frame < DOWNAT + 2) return 0x02;
    if (frame >= YELLOWAT && frame < YELLOWAT + 2) return 0x800;
    return 0;
}
int ownreliefpair(void *, int k) {
    const uint32_t frame = k == 1 ? ownbuilt++ : ownbuilt;
    return k == 0 && pageowner == 0 ? reliefword(frame) : 0;
}
int peerreliefpair(void *m, int k) {
    const uint32_t frame = static_cast<Machine *>(m)->built[size_t(k)]++;
    return k == 0 && pageowner == 1 ? reliefword(frame) : 0;
}

bool pitcherat(int side, int slot) {
    return PLAYERDB_GetAttribute(&ROSTER_gamePlayers[size_t(side)][size_t(slot)], 9) == 1;
}

// In place of the game's opening: the fielding side's pitcher was batted for (a position
// player from its bench stands at the pitcher's place), its controller is the page owner's,
// and the half-inning's set-up follows.
void battedforstate() {
    const int side = (GAME_state[GAME_BATTINGSIDE] & 1) ^ 1;
    relieffielding = side;
    int fielder = -1;
    std::vector<int> pitchers;
    for (int slot = 0; slot < ROSTER_RosterCount(side); slot++) {
        if (STATS_HasAppeared(side, slot)) continue;
        if (pitcherat(side, slot))
            pitchers.push_back(slot);
        else if (fielder < 0)
            fielder = slot;
    }
    if (fielder < 0 || pitchers.size() < 2 || !MANAGE_MovePlayer(side, 1, fielder)) {
        ADD_FAILURE() << "no bench to play the half-inning from";
        GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
        return;
    }
    reliefwanted = pitchers[1]; // the substitute list's second row
    GAME_state[GAME_CONTROLLERSIDES + (pageowner ? 2 : 0)] = uint8_t(side);
    GAME_SetState(1);
}

// The first tick after the half-inning's set-up: what took the mound, and when.
void relievedstate() {
    relievedframe = CONTROLLER_CurrentFrame();
    relievedslot = ROSTER_ActorSlot(relieffielding * 10 + 1);
    GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
}

TEST_F(LinkGame, TheRosterPageOfAPitcherBattedForIsAnsweredOnEitherMachineWithOrWithoutADisplay) {
    struct Result {
        uint32_t frame;
        int slot;
    };
    std::vector<Result> results;
    for (int headless : {0, 1})
        for (int owner : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "headless " << headless << ", the page owned by "
                                              << (owner ? "the other machine" : "this one"));
            startgame(5, 6, 2, 9, headless);
            GAME_stateHandlers[0] = battedforstate;
            GAME_stateHandlers[2] = relievedstate;
            pageowner = owner;
            relieffielding = reliefwanted = relievedslot = -1;
            relievedframe = 0;
            ownbuilt = 0;
            chatbeats = 0;
            playagainstpeer(headless, ownreliefpair, peerreliefpair);
            EXPECT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_FINISHED);
            // The page held the half-inning until the owner's Yellow, and the pitcher he
            // chose took the mound: the computer chose none.
            EXPECT_GE(relievedframe, YELLOWAT);
            EXPECT_LE(relievedframe, YELLOWAT + 2);
            EXPECT_EQ(relievedslot, reliefwanted);
            EXPECT_EQ(PAUSE_IsMenuOpen(), 0);
            results.push_back({relievedframe, relievedslot});
            LINK_LoopbackDestroy(gamepair);
            CONTROLLER_ResetLockstep();
        }
    // Both machines, whichever has the display, take the same pitcher on the same tick.
    for (size_t i = 1; i < results.size(); i++) {
        EXPECT_EQ(results[i].frame, results[0].frame) << i;
        EXPECT_EQ(results[i].slot, results[0].slot) << i;
    }
}

// The start's barrier and the end's of a finished game wait sixty seconds; the end of a
// game given up five.
TEST_F(LinkGame, BarriersWaitSixtyAndFiveSeconds) {
    struct Case {
        int end, answer;
        int result, failed;
        uint32_t waited;
        uint8_t runstate = GAME_RUN_ABANDONED;
    };
    for (const Case &c : {Case{0, 1, 1, 0, 0}, Case{0, 0, 0, 1, 6000}, Case{1, 0, 0, 0, 500},
                          Case{1, 0, 0, 0, 6000, GAME_RUN_FINISHED}, Case{1, 1, 1, 0, 0}}) {
        GAME_state[GAME_RUNSTATE] = c.runstate;
        LINK_Loopback *p = LINK_LoopbackCreate(0);
        LINK_Attach(LINK_LoopbackEnd(p, 0));
        LINK_Endpoint *other = LINK_LoopbackEnd(p, 1);
        if (c.answer) {
            LINK_EndSendData(other, "xyz", 3); // discarded first
            const uint8_t mark[2] = {0x22, 0};
            LINK_EndSendData(other, mark, 2);
        }
        const uint32_t start = readticks();
        EXPECT_EQ(CONTROLLER_LinkBarrier(c.end), c.result) << c.end << c.answer;
        EXPECT_EQ(LINK_IsBroken(), c.failed) << c.end << c.answer;
        if (c.waited) {
            EXPECT_EQ(ticksince(start), c.waited) << c.end << c.answer;
        }
        uint8_t mark[4] = {};
        EXPECT_EQ(LINK_EndReceiveData(other, mark, 4), 2); // it sent its own mark
        EXPECT_EQ(mark[0], 0x22);
        LINK_Attach(nullptr);
        LINK_LoopbackDestroy(p);
    }
}

// The other machine of a managed game, which reaches its final only a minute and a half
// (9000 ticks of the clock) after this one: its mark goes once the clock has got there.
LINK_Endpoint *lateend = nullptr;
uint32_t latestart = 0;
void latemark() {
    if (!lateend || ticksince(latestart) < 9000) return;
    const uint8_t mark[2] = {0x22, 0};
    LINK_EndSendData(lateend, mark, 2);
    lateend = nullptr;
}

// A managed game's machines meet only at each pitch: after the last one the other machine
// may still play the last play, its fielders' leaving and its celebration at the game's own
// pace, over 80 seconds. The end of a finished managed game waits for it (five minutes at
// most); a game in lockstep still waits sixty seconds.
TEST_F(LinkGame, TheEndOfAFinishedManagedGameWaitsForTheOthersCelebration) {
    EMANAGER_TurnOn();
    EXPECT_EQ(CONTROLLER_EndSeconds(), int(CONTROLLER_MANAGEDENDSECONDS));
    for (int late : {1, 0}) {
        GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
        LINK_Loopback *p = LINK_LoopbackCreate(0);
        LINK_Attach(LINK_LoopbackEnd(p, 0));
        LINK_Endpoint *other = LINK_LoopbackEnd(p, 1);
        latestart = readticks();
        lateend = late ? other : nullptr;
        addtimer(latemark);
        const uint32_t start = readticks();
        EXPECT_EQ(CONTROLLER_LinkBarrier(1), late) << late;
        removetimer(latemark);
        lateend = nullptr;
        EXPECT_EQ(LINK_IsBroken(), 0) << late;
        if (late) {
            EXPECT_GE(ticksince(start), 9000u);
            EXPECT_LT(ticksince(start), 9100u);
        } else {
            EXPECT_EQ(ticksince(start), uint32_t(CONTROLLER_MANAGEDENDSECONDS) * 100);
        }
        LINK_Attach(nullptr);
        LINK_LoopbackDestroy(p);
    }
    EMANAGER_TurnOff();
    EXPECT_EQ(CONTROLLER_EndSeconds(), int(CONTROLLER_ENDSECONDS));
}

} // namespace
