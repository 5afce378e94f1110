// The link session: its receive callback and rings, the messages, and one contract run
// against both the in-process double and a real TCP/IP link to the test peer program
// (loopback only, every process and wait bounded).
#include "link.h"
#include "linkmsg.h"
#include "linkpeer.h"
#include "loopback.h"
#include "tcpnet.h"

#include "fatal.h"
#include "fe.h"
#include "mem.h"
#include "heldport.h"
#include "platclock.h"
#include "platsock.h"
#include "systask.h"
#include "thread.h"
#include "timer.h"
#include "window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

std::vector<std::vector<uint8_t>> sent;
void peersent(const uint8_t *data, int length) { sent.emplace_back(data, data + length); }
const LINK_Peer recorder = {peersent, nullptr};

// A packet as the other machine sends it: type, length and data (the length counting the
// two before it, as on the wire without the check), here with its check added; the answer
// counts the packet without the check, as it is written.
int packet(std::initializer_list<int> bytes) {
    std::vector<uint8_t> p;
    for (int b : bytes) p.push_back(uint8_t(b));
    uint8_t whole[LINK_PACKETBYTES];
    if (p.size() < 2 || p[0] < 1 || p[0] > 2 ||
        !LINK_BuildPacket(whole, p[0], p.data() + 2, int(p.size()) - 2))
        return LINK_OnPacket(nullptr, p.data(), int(p.size()));
    const int r = LINK_OnPacket(nullptr, whole, whole[1]);
    return r > 0 ? r - LINK_CHECKBYTES : r;
}

class LinkSession : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        initthreads();
        initram();
        fatalreports.store(0);
        timermanual(0);
        inittimer(1000);
    }
    static void TearDownTestSuite() { killtimer(); }
    void SetUp() override {
        sent.clear();
        LINK_Connect(&recorder);
    }
    void TearDown() override { LINK_Close(); }
};

TEST_F(LinkSession, ThePacketCallbackSortsChecksAndRefuses) {
    // Data and frames go to their rings; a ping is taken and ignored.
    EXPECT_EQ(packet({1, 4, 'a', 'b'}), 4);
    EXPECT_EQ(packet({2, 10, 1, 0, 0, 0, 5, 0, 6, 0}), 10);
    EXPECT_EQ(packet({3, 2}), 2);
    uint8_t b[128];
    EXPECT_EQ(LINK_PeekDataSize(), 2);
    EXPECT_EQ(LINK_ReceiveData(b, 1), 1); // cut: the rest of the packet is lost
    EXPECT_EQ(b[0], 'a');
    EXPECT_EQ(LINK_ReceiveData(b, sizeof b), 0);
    EXPECT_EQ(LINK_ReceiveInputFrames(b, sizeof b), 8);
    EXPECT_EQ(b[4], 5);

    // A full data ring refuses the 64th packet, which is offered again later.
    for (int i = 0; i < 63; i++) EXPECT_EQ(packet({1, 3, i}), 3) << i;
    EXPECT_EQ(packet({1, 3, 99}), 0);
    EXPECT_EQ(LINK_DiscardData(), 1);
    EXPECT_EQ(packet({1, 3, 99}), 3);
    for (int i = 1; i < 63; i++) {
        ASSERT_EQ(LINK_ReceiveData(b, 1), 1);
        EXPECT_EQ(b[0], i);
    }
    ASSERT_EQ(LINK_ReceiveData(b, 1), 1);
    EXPECT_EQ(b[0], 99);
    EXPECT_FALSE(LINK_IsBroken());

    // Bad packets: taken, dropped, and the session fails with them.
    struct Case {
        std::vector<uint8_t> bytes;
        const char *what;
    };
    const Case bad[] = {{{1}, "shorter than 2"},
                        {{1, 1}, "length byte below 2"},
                        {{1, 5, 0}, "shorter than its length byte"},
                        {{1, 2, 0}, "longer than its length byte"},
                        {{9, 2}, "unknown type"}};
    for (const Case &c : bad) {
        LINK_Connect(&recorder);
        EXPECT_EQ(LINK_OnPacket(nullptr, c.bytes.data(), int(c.bytes.size())), int(c.bytes.size()))
            << c.what;
        EXPECT_TRUE(LINK_IsBroken()) << c.what;
        // A failed session answers down: peeks 0, everything else -1.
        EXPECT_EQ(LINK_PeekData(b, 4), 0);
        EXPECT_EQ(LINK_ReceiveData(b, 4), -1);
        EXPECT_EQ(LINK_DiscardData(), -1);
        EXPECT_EQ(LINK_SendData("x", 1), -1);
        EXPECT_EQ(LINK_SendInputFrames("x", 1), -1);
    }
    // A packet the line damaged: its check does not hold (a data byte, the check, the type
    // turned into the other's), or the other machine says one of ours was. The session
    // fails, naming which; nothing of the packet is handed on.
    struct Damage {
        const char *what;
        uint8_t type;
        int flip; // the byte of the whole packet flipped, -1 none
        int32_t named;
    };
    const Damage damages[] = {
        {"a digest's byte", LINK_PACKETDATA, 9, LINK_DAMAGEDHERE},
        {"a frame's input word", LINK_PACKETFRAMES, 7, LINK_DAMAGEDHERE},
        {"the check", LINK_PACKETFRAMES, 11, LINK_DAMAGEDHERE},
        {"frames turned into data", LINK_PACKETFRAMES, -2, LINK_DAMAGEDHERE},
        {"the type byte", LINK_PACKETFRAMES, 0, LINK_DAMAGEDHERE},
        {"the other machine's word of it", LINK_PACKETDAMAGED, -1, LINK_DAMAGEDTHERE},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        LINK_Connect(&recorder);
        uint8_t whole[LINK_PACKETBYTES] = {LINK_PACKETDAMAGED, 2};
        const uint8_t digest[16] = {35, 0, 1, 0, 4, 0, 0, 0, 7, 1, 0, 0, 1, 2, 3, 4};
        if (d.type != LINK_PACKETDAMAGED) {
            ASSERT_TRUE(
                LINK_BuildPacket(whole, d.type, digest, d.type == LINK_PACKETDATA ? 16 : 8));
        }
        if (d.flip >= 0) whole[d.flip] ^= 0x5A;
        if (d.flip == -2) whole[0] = LINK_PACKETDATA;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        LINK_OnPacket(nullptr, whole, whole[1]);
        // Whichever ring took it, nothing comes out of either.
        EXPECT_LE(LINK_ReceiveData(b, sizeof b), 0);
        EXPECT_EQ(LINK_ReceiveInputFrames(b, sizeof b), -1);
        const std::string said =
            testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_TRUE(LINK_IsBroken());
        EXPECT_EQ(LINK_LastDamage(), d.named);
        EXPECT_NE(said.find(d.named == LINK_DAMAGEDHERE
                                ? "a message from the other machine arrived damaged"
                                : "says a message from this machine arrived damaged"),
                  std::string::npos)
            << said;
    }
    // Without a session every packet is dropped, and nothing is connected.
    LINK_Close();
    EXPECT_EQ(packet({1, 3, 1}), 0);
    EXPECT_EQ(LINK_ReceiveData(b, 4), -1);
    LINK_Close(); // twice is fine
}

TEST_F(LinkSession, SendsBlocksAndLimits) {
    std::vector<uint8_t> m(127, 'm');
    EXPECT_EQ(LINK_SendData(m.data(), 126), 126);
    EXPECT_EQ(LINK_SendData(m.data(), 127), 0);
    EXPECT_EQ(LINK_SendPing(), 1);
    std::vector<uint8_t> block(3204);
    for (size_t i = 0; i < block.size(); i++) block[i] = uint8_t(i * 7);
    sent.clear();
    EXPECT_EQ(LINK_SendBlock(block.data(), int(block.size())), 3204);
    ASSERT_EQ(sent.size(), 26u);
    for (size_t i = 0; i < 25; i++) EXPECT_EQ(sent[i].size(), 126u);
    EXPECT_EQ(sent[25].size(), 54u);
    // The same pieces arriving make the block again.
    for (const auto &piece : sent) ASSERT_EQ(LINK_Deliver(piece.data(), int(piece.size())), 1);
    std::vector<uint8_t> back(3204);
    EXPECT_EQ(LINK_ReceiveBlock(back.data(), 3204), 3204);
    EXPECT_EQ(back, block);
    EXPECT_EQ(LINK_Checksum16("\x01\x02\xff", 3), uint16_t(0x02 << 8 | (1 ^ 2 ^ 0xff)));
}

TEST_F(LinkSession, MessagesDecodeOnlyWhenWholeAndInRange) {
    LINKMSG_Chat chat{};
    chat.kind = LINKMSG_CHAT;
    std::memset(chat.line, 'c', sizeof chat.line);
    LINKMSG_Chat out;
    ASSERT_EQ(LINKMSG_DecodeChat(reinterpret_cast<uint8_t *>(&chat), 102, &out), 1);
    EXPECT_EQ(std::string(out.line), std::string(99, 'c')); // the 100th becomes the end
    EXPECT_EQ(LINKMSG_DecodeChat(reinterpret_cast<uint8_t *>(&chat), 101, &out), 0);

    LINKMSG_GameSetup guest{};
    guest.kind = LINKMSG_GAMESETUP;
    guest.hostVersion = LINKMSG_VERSION; // at 52, but not at 54
    LINKMSG_GameSetup g;
    EXPECT_EQ(LINKMSG_DecodeGameSetup(reinterpret_cast<uint8_t *>(&guest), 56, 0, &g), -1);
    guest.guestVersion = LINKMSG_VERSION;
    EXPECT_EQ(LINKMSG_DecodeGameSetup(reinterpret_cast<uint8_t *>(&guest), 56, 0, &g), 1);
    guest.team = -4;
    EXPECT_EQ(LINKMSG_DecodeGameSetup(reinterpret_cast<uint8_t *>(&guest), 56, 0, &g), 0);

    LINKMSG_ControllerSetup c{};
    c.kind = LINKMSG_CONTROLLERSETUP;
    c.side[0] = 2;
    LINKMSG_ControllerSetup co;
    EXPECT_EQ(LINKMSG_DecodeControllerSetup(reinterpret_cast<uint8_t *>(&c), 40, &co), 1);
    c.mode[1] = 2;
    EXPECT_EQ(LINKMSG_DecodeControllerSetup(reinterpret_cast<uint8_t *>(&c), 40, &co), 0);
    const uint8_t ready[2] = {34, 0};
    EXPECT_EQ(LINKMSG_DecodeReady(ready, 2), 1);
    EXPECT_EQ(LINKMSG_DecodeReady(ready, 1), 0);
    for (uint16_t k : {2, 3, 4, 5, 33, 34, 111}) EXPECT_GT(LINKMSG_Size(k), 0) << k;
}

// A set-up exchange between two machines over the in-process double: the host sends, the
// guest answers, and both leave once both users confirmed.
TEST_F(LinkSession, TheSetUpExchangeEndsWhenBothUsersConfirm) {
    LINK_Close();
    LINK_Loopback *pair = LINK_LoopbackCreate(0);
    LINK_SetupExchange x[2];
    for (int side = 0; side < 2; side++) {
        LINK_SetupStart(&x[side], LINKMSG_GAMESETUP, side == 0);
        x[side].mine.game = {};
        x[side].mine.game.team = 10 + side;
        x[side].ownReady = 0;
        x[side].chat = nullptr;
        x[side].manager = nullptr;
        x[side].applied = nullptr;
    }
    int left[2] = {0, 0};
    for (int frame = 0; frame < 400 && !(left[0] && left[1]); frame++) {
        if (frame == 20) x[1].ownReady = 1;
        if (frame == 40) x[0].ownReady = 1;
        for (int side = 0; side < 2; side++) {
            if (left[side]) continue;
            LINK_Attach(LINK_LoopbackEnd(pair, side));
            const int r = LINK_SetupStep(&x[side]);
            ASSERT_GE(r, 0);
            if (r == 1) left[side] = frame + 1;
        }
        LINK_Attach(nullptr);
        threadsleep(1);
    }
    LINK_Attach(nullptr);
    EXPECT_TRUE(left[0] && left[1]);
    EXPECT_GT(left[0], 40);
    EXPECT_EQ(x[0].theirs.game.team, 11);
    EXPECT_EQ(x[1].theirs.game.team, 10);
    LINK_LoopbackDestroy(pair);
}

// A caller that answers every set-up message "ready" whatever the host said (as no joiner of
// this program does: it answers "ready" only to a host's "ready") does not take the host on
// while the host's player has not confirmed, on either screen; once he confirms, its next
// "ready" answer ends the exchange.
TEST_F(LinkSession, AReadyAnswerToAHostThatIsNotReadyDoesNotEndItsSetUp) {
    for (uint16_t kind : {uint16_t(LINKMSG_GAMESETUP), uint16_t(LINKMSG_CONTROLLERSETUP)}) {
        SCOPED_TRACE(kind);
        LINK_Close();
        LINK_Loopback *pair = LINK_LoopbackCreate(0);
        LINK_SetupExchange host;
        LINK_SetupStart(&host, kind, 1);
        host.mine = {};
        host.ownReady = 0;
        host.chat = nullptr;
        host.manager = nullptr;
        host.applied = nullptr;
        int left = 0, answers = 0;
        for (int frame = 0; frame < 400 && !left; frame++) {
            if (frame == 200) host.ownReady = 1;
            LINK_Attach(LINK_LoopbackEnd(pair, 0));
            const int r = LINK_SetupStep(&host);
            ASSERT_GE(r, 0);
            if (r == 1) left = frame;
            // The stranger: every message the host sends is answered "ready".
            LINK_Attach(LINK_LoopbackEnd(pair, 1));
            uint8_t got[LINK_MAXDATA];
            if (LINK_PeekData(got, 2) > 0) {
                LINK_DiscardData();
                LINKMSG_GameSetup game{};
                game.kind = LINKMSG_GAMESETUP;
                game.ready = 1;
                game.guestVersion = LINKMSG_VERSION;
                LINKMSG_ControllerSetup controllers{};
                controllers.kind = LINKMSG_CONTROLLERSETUP;
                controllers.ready = 1;
                const int sent = kind == LINKMSG_GAMESETUP
                                     ? LINK_SendData(&game, int(sizeof game))
                                     : LINK_SendData(&controllers, int(sizeof controllers));
                if (sent > 0) answers++;
            }
            LINK_Attach(nullptr);
            threadsleep(1);
        }
        LINK_Attach(nullptr);
        EXPECT_GT(answers, 2); // the host went on asking while its player had not confirmed
        EXPECT_GE(left, 200);  // and left only after he did
        LINK_LoopbackDestroy(pair);
    }
}

// A direct TCP/IP host's watch over its caller through its two set-up screens (the game's,
// then the controllers'), on the manual clock over the in-process double, the host stepping
// its exchange and asking the watch each frame as its screens do. Each screen starts the
// caller's clock afresh, and the bound counts only while the host's own player has confirmed
// and waits on the caller: people who touch nothing but their confirmations, on either side,
// reading each screen minutes, play; a host's player who never confirms keeps a ready friend
// until the ceiling, which then gives him up without telling him it was his set-up. Only what
// the host's player is shown is a sign of a player: a caller changing a byte nobody sees, or
// its controllers' modes, or sending blank chat lines, is given up at the bound as one that
// repeats the same "not ready"; one that changes its team at every answer, or chats, at the
// ceiling. One that answered once and then holds the line is given up by the answer rule,
// one whose link goes at once. A caller given up at a host that waited on it hears why.
TEST_F(LinkSession, AHostGivesUpACallerThatShowsNoSignOfAPlayerOrStopsAnswering) {
    LINK_Close();
    timermanual(1);
    struct RealClockAfter {
        ~RealClockAfter() {
            LINK_Attach(nullptr);
            plat_clocklate(0);
            timermanual(0);
        }
    } realClockAfter;
    const auto ms = [] { return plat_clock()->now() / PLAT_MS; };
    const uint64_t bound = uint64_t(LINK_CALLERSETUPSECONDS) * 1000;
    const uint64_t most = uint64_t(LINK_CALLERSETUPMOSTSECONDS) * 1000;
    const uint64_t answer = uint64_t(LINK_CALLERSILENCESECONDS) * 1000;
    constexpr uint64_t NEVER = ~0ull, EVERY = 1;
    // A stranger's answer to the host's n-th message of a screen (kind 4 or 3), written from
    // the wire format; none: the guest is this program's exchange, its player confirming at
    // his times.
    using Answer = void (*)(int n, LINKMSG_GameSetup *game, LINKMSG_ControllerSetup *controllers);
    const Answer notReady = [](int, LINKMSG_GameSetup *, LINKMSG_ControllerSetup *) {};
    const Answer unseenByte = [](int n, LINKMSG_GameSetup *g, LINKMSG_ControllerSetup *c) {
        // The options and park of a guest's message, its spare words: no screen shows them.
        g->options[n % 8] = n % 3;
        g->stadium = n % 5;
        g->guestVersion = LINKMSG_VERSION;
        c->unused = uint16_t(n);
    };
    const Answer alternatingReady = [](int n, LINKMSG_GameSetup *g, LINKMSG_ControllerSetup *c) {
        g->ready = uint16_t(n % 2);
        c->ready = n % 2;
    };
    const Answer readyThenModes = [](int n, LINKMSG_GameSetup *g, LINKMSG_ControllerSetup *c) {
        // Through the game set-up as one that confirmed, then its controllers' modes (which
        // the host's screen does not show) at every answer.
        g->ready = 1;
        c->side[0] = 1;
        c->devices[0] = 1;
        c->mode[0] = n % 2 ? 3 : 0;
    };
    const Answer teamEvery = [](int n, LINKMSG_GameSetup *g, LINKMSG_ControllerSetup *) {
        g->team = n % 2;
    };
    struct Case {
        const char *what;
        uint64_t confirmAt[2];  // ms from each screen's start when the guest's user confirms
        uint64_t hostAt[2];     // the same for the host's own player
        Answer stranger;        // a stranger's answers in place of the guest's exchange
        int answers;            // answers the guest gives at most (0: every one)
        bool linkGoes;          // the guest's link fails once it answered
        int lateBeats;          // of every ten beats, this many come late (the ticks fall behind)
        uint64_t hostWithdraws; // ms into the set-up screen when the host's player withdraws
        std::vector<uint64_t> teamAt; // ms into the set-up screen of the guest's team changes
        std::vector<uint64_t> chatAt; // ... and of its chat lines (EVERY: one at every answer)
        const char *chatLine;
        int givenUpOn;      // the screen (0 set-up, 1 controllers) it is given up on, -1 never
        uint64_t givenUpAt; // ms from that screen's start, or from the take, or the answer
        enum From { SCREEN, TAKE, ANSWER } from;
        int verdict; // LINK_CallerFailed's answer then
    };
    const char *const reading = "a moment, I am reading";
    // clang-format off
    const Case cases[] = {
        {"a joiner's player who confirms after 150 s, then 40 s on the controllers",
         {150000, 40000}, {0, 0}, nullptr, 0, false, 0, NEVER, {}, {}, reading, -1, 0,
         Case::SCREEN, 0},
        {"a joiner's player who confirms 3 minutes less 3 s, then 40 s on the controllers",
         {bound - 3000, 40000}, {0, 0}, nullptr, 0, false, 0, NEVER, {}, {}, reading, -1, 0,
         Case::SCREEN, 0},
        {"the host's player who confirms after 150 s and 40 s, his friend at once", {0, 0},
         {150000, 40000}, nullptr, 0, false, 0, NEVER, {}, {}, reading, -1, 0, Case::SCREEN, 0},
        {"both players reading each screen nearly 3 minutes", {bound - 5000, bound - 5000},
         {bound - 10000, bound - 2000}, nullptr, 0, false, 0, NEVER, {}, {}, reading, -1, 0,
         Case::SCREEN, 0},
        {"a joiner who reads, changes his team, chats and confirms long after the bound",
         {bound + 150000, 0}, {0, 0}, nullptr, 0, false, 0, NEVER, {bound - 20000},
         {bound + 100000}, reading, -1, 0, Case::SCREEN, 0},
        {"a ready friend of a host's player who never confirms", {0, 0}, {NEVER, 0}, nullptr, 0,
         false, 0, NEVER, {}, {}, reading, 0, most, Case::TAKE, LINK_CALLERCEILING},
        {"a caller answering every message not ready", {0, 0}, {0, 0}, notReady, 0, false, 0,
         NEVER, {}, {}, reading, 0, bound, Case::SCREEN, LINK_CALLERGIVENUP},
        {"the same while the timer's ticks fall behind", {0, 0}, {0, 0}, notReady, 0, false, 5,
         NEVER, {}, {}, reading, 0, bound, Case::SCREEN, LINK_CALLERGIVENUP},
        {"the same at a host whose player confirms after 60 s", {0, 0}, {60000, 0}, notReady, 0,
         false, 0, NEVER, {}, {}, reading, 0, 60000 + bound, Case::SCREEN, LINK_CALLERGIVENUP},
        {"the same at a host whose player confirms, withdraws at 100 s and confirms at 250 s",
         {0, 0}, {0, 0}, notReady, 0, false, 0, 100000, {}, {}, reading, 0, 250000 + bound,
         Case::SCREEN, LINK_CALLERGIVENUP},
        {"the same at a host whose player never confirms", {0, 0}, {NEVER, 0}, notReady, 0,
         false, 0, NEVER, {}, {}, reading, 0, most, Case::TAKE, LINK_CALLERCEILING},
        {"a caller changing a byte nobody sees at every answer", {0, 0}, {0, 0}, unseenByte, 0,
         false, 0, NEVER, {}, {}, reading, 0, bound, Case::SCREEN, LINK_CALLERGIVENUP},
        {"a caller alternating its ready word at a host whose player never confirms", {0, 0},
         {NEVER, 0}, alternatingReady, 0, false, 0, NEVER, {}, {}, reading, 0, most, Case::TAKE,
         LINK_CALLERCEILING},
        {"a caller ready in the set-up that changes its modes at every answer", {0, 0}, {0, 0},
         readyThenModes, 0, false, 0, NEVER, {}, {}, reading, 1, bound, Case::SCREEN,
         LINK_CALLERGIVENUP},
        {"a caller sending a blank chat line at every answer", {0, 0}, {0, 0}, notReady, 0,
         false, 0, NEVER, {}, {EVERY}, "   ", 0, bound, Case::SCREEN, LINK_CALLERGIVENUP},
        {"a caller whose team changes once, then nothing", {NEVER, NEVER}, {0, 0}, nullptr, 0,
         false, 0,
         NEVER, {60000}, {}, reading, 0, 60000 + bound, Case::SCREEN, LINK_CALLERGIVENUP},
        {"a caller whose team changes at every answer", {0, 0}, {0, 0}, teamEvery, 0, false, 0,
         NEVER, {}, {}, reading, 0, most, Case::TAKE, LINK_CALLERGIVENUP},
        {"a caller chatting a line a minute", {0, 0}, {0, 0}, notReady, 0, false, 0, NEVER, {},
         {60000,  120000, 180000, 240000, 300000, 360000, 420000, 480000, 540000, 600000,
          660000, 720000, 780000, 840000, 900000, 960000, 1020000, 1080000, 1140000, 1200000},
         reading, 0, most, Case::TAKE, LINK_CALLERGIVENUP},
        {"a caller that answers once, then holds the line", {NEVER, NEVER}, {0, 0}, nullptr, 1,
         false, 0, NEVER, {}, {}, reading, 0, answer, Case::ANSWER, LINK_CALLERSILENT},
        {"a caller whose link goes after its answer", {NEVER, NEVER}, {0, 0}, nullptr, 1, true, 0,
         NEVER, {}, {}, reading, 0, 0, Case::ANSWER, LINK_CALLERSILENT},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LINK_Loopback *pair = LINK_LoopbackCreate(0);
        LINK_CallerTaken();
        const uint64_t taken = ms();
        const uint32_t ticksAtTake = readticks();
        uint64_t answered = 0, failedAt = 0, screenAt = taken;
        int verdict = 0, failedOn = -1, strangerAnswers = 0;
        size_t teams = 0, chats = 0;
        LINK_SetupExchange x[2];
        for (int screen = 0; screen < 2 && !failedAt; screen++) {
            const uint16_t kind = screen ? LINKMSG_CONTROLLERSETUP : LINKMSG_GAMESETUP;
            for (int side = 0; side < 2; side++) {
                std::memset(static_cast<void *>(&x[side]), 0, sizeof x[side]);
                LINK_SetupStart(&x[side], kind, side == 0);
                x[side].mine.controllers.side[0] = side;
                x[side].mine.controllers.devices[0] = 1;
            }
            screenAt = ms();
            LINK_CallerWatch watch;
            LINK_WatchCaller(&watch);
            bool done = false;
            while (!done && !failedAt && ms() - taken < most + 20000) {
                const uint64_t now = ms() - screenAt;
                x[0].ownReady = now >= c.hostAt[screen] &&
                                !(screen == 0 && now >= c.hostWithdraws && now < 250000);
                x[1].ownReady = now >= c.confirmAt[screen];
                for (; screen == 0 && teams < c.teamAt.size() && now >= c.teamAt[teams]; teams++)
                    x[1].mine.game.team = int32_t(teams + 1);
                if (!c.answers || (c.stranger ? strangerAnswers : x[1].received) < c.answers) {
                    LINK_Attach(LINK_LoopbackEnd(pair, 1));
                    const bool every = !c.chatAt.empty() && c.chatAt[0] == EVERY;
                    for (;
                         screen == 0 && !every && chats < c.chatAt.size() && now >= c.chatAt[chats];
                         chats++) {
                        LINKMSG_Chat chat{};
                        chat.kind = LINKMSG_CHAT;
                        std::snprintf(chat.line, sizeof chat.line, "%s", c.chatLine);
                        ASSERT_EQ(LINK_SendData(&chat, sizeof chat), int(sizeof chat));
                    }
                    if (!c.stranger) {
                        ASSERT_GE(LINK_SetupStep(&x[1]), 0);
                    } else {
                        uint8_t head[2];
                        if (LINK_PeekData(head, 2) == 2 && (head[0] | head[1] << 8) == kind) {
                            LINK_DiscardData();
                            LINKMSG_GameSetup game{};
                            game.guestVersion = LINKMSG_VERSION;
                            LINKMSG_ControllerSetup controllers{};
                            c.stranger(strangerAnswers, &game, &controllers);
                            game.kind = LINKMSG_GAMESETUP;
                            controllers.kind = LINKMSG_CONTROLLERSETUP;
                            if (every) {
                                LINKMSG_Chat chat{};
                                chat.kind = LINKMSG_CHAT;
                                std::snprintf(chat.line, sizeof chat.line, "%s", c.chatLine);
                                ASSERT_EQ(LINK_SendData(&chat, sizeof chat), int(sizeof chat));
                            }
                            const int sent = screen
                                                 ? LINK_SendData(&controllers, sizeof controllers)
                                                 : LINK_SendData(&game, sizeof game);
                            ASSERT_GT(sent, 0);
                            strangerAnswers++;
                        } else if (LINK_PeekData(head, 2) > 0) {
                            LINK_DiscardData();
                        }
                    }
                    LINK_Attach(nullptr);
                }
                if (c.linkGoes && x[0].received) LINK_EndMarkFailed(LINK_LoopbackEnd(pair, 0));
                LINK_Attach(LINK_LoopbackEnd(pair, 0));
                // As the screens do: a screen whose exchange is done leaves in that frame.
                done = LINK_SetupStep(&x[0]) == 1;
                if (!answered && x[0].received) answered = ms();
                if (!done && (verdict = LINK_CallerFailed(&watch, &x[0])) != 0) {
                    failedAt = ms();
                    failedOn = screen;
                    if (!c.linkGoes && verdict == LINK_CALLERGIVENUP) {
                        EXPECT_EQ(LINK_SetupGiveUp(verdict == LINK_CALLERSILENT
                                                       ? LINK_GIVENUPSILENT
                                                       : LINK_GIVENUPSETUP),
                                  1);
                    }
                }
                LINK_Attach(nullptr);
                plat_clocklate(c.lateBeats);
                plat_clockadvance(10);
            }
            if (!failedAt) {
                ASSERT_TRUE(done) << "screen " << screen;
                EXPECT_GE(ms() - screenAt, std::max(c.confirmAt[screen], c.hostAt[screen]))
                    << "screen " << screen;
            }
        }
        if (c.givenUpOn < 0) {
            LINK_LoopbackDestroy(pair);
            EXPECT_EQ(failedAt, 0u) << "given up on screen " << failedOn << " "
                                    << (failedAt - screenAt) << " ms into it";
            continue;
        }
        ASSERT_NE(failedAt, 0u);
        ASSERT_NE(answered, 0u);
        EXPECT_EQ(failedOn, c.givenUpOn);
        const uint64_t from = c.from == Case::ANSWER ? answered
                              : c.from == Case::TAKE ? taken
                                                     : screenAt;
        const uint64_t after = failedAt - from;
        // A change reaches the host with the guest's next answer, a step or two after it; a
        // silence is judged a look after what arrived was read.
        EXPECT_TRUE(after >= c.givenUpAt && after <= c.givenUpAt + 40) << after;
        EXPECT_EQ(verdict, c.verdict);
        if (c.from != Case::ANSWER) {
            EXPECT_GE(x[0].received, int(std::min(c.givenUpAt, bound) / 1000)) << "it answered";
        }
        if (c.lateBeats) {
            EXPECT_LT(readticks() - ticksAtTake, uint32_t(bound * timerrate() / 1000 * 3 / 4))
                << "the ticks did not fall behind";
        }
        if (!c.stranger && !c.linkGoes && !c.answers) {
            // The caller's next step hears only what the host said: that it stopped waiting
            // for its set-up when it did, else nothing yet (the close follows).
            LINK_Attach(LINK_LoopbackEnd(pair, 1));
            if (verdict == LINK_CALLERGIVENUP) {
                EXPECT_EQ(LINK_SetupStep(&x[1]), -1);
                EXPECT_EQ(LINK_SetupGivenUp(), 1);
                EXPECT_STREQ(LINK_GivenUpText(), "The host stopped waiting for your set-up.");
            } else {
                EXPECT_EQ(LINK_SetupGivenUp(), 0);
            }
            LINK_Attach(nullptr);
        }
        LINK_LoopbackDestroy(pair);
    }
}

// A machine that stands still (its system stopped it, or a load held it up) at any moment of
// the set-up, on either screen, confirmed or not, costs neither side the game: over the
// in-process double on the manual clock, the host's standstill is a jump of the clock
// between two of its steps, its message to the caller in flight and the caller's answer
// taken only after the host's first look on waking; the caller's is a stretch of the host's
// steps with no answer. Up to LINK_STANDSTILLSECONDS either way the two confirm and play; a
// caller silent longer is given up as a silent one and reads so.
TEST_F(LinkSession, AHostKeepsItsCallerThroughAStandstillOfEitherMachine) {
    LINK_Close();
    timermanual(1);
    struct RealClockAfter {
        ~RealClockAfter() {
            LINK_Attach(nullptr);
            timermanual(0);
        }
    } realClockAfter;
    const auto ms = [] { return plat_clock()->now() / PLAT_MS; };
    const uint64_t still = uint64_t(LINK_STANDSTILLSECONDS) * 1000;
    struct Case {
        const char *what;
        int screen;           // 0 the game set-up, 1 the controllers
        bool hostStands;      // the host stands still, else the caller
        uint64_t at, seconds; // ms into the screen when it stops, and for how long
        bool hostConfirmed;   // the host's player confirmed before it (else after)
        bool givenUp;         // the caller is given up as silent
    };
    const Case cases[] = {
        {"the host stopped 12 s, 25 s into the set-up", 0, true, 25000, 12000, false, false},
        {"the host stopped 20 s, 25 s into the set-up", 0, true, 25000, still, false, false},
        {"the host stopped 20 s, confirmed, on the set-up", 0, true, 5000, still, true, false},
        {"the host stopped 12 s on the controllers screen", 1, true, 3000, 12000, false, false},
        {"the host stopped 20 s, confirmed, on the controllers", 1, true, 3000, still, true, false},
        {"the caller stopped 12 s on the set-up", 0, false, 25000, 12000, false, false},
        {"the caller stopped 20 s on the set-up", 0, false, 25000, still, true, false},
        {"the caller stopped 20 s on the controllers screen", 1, false, 3000, still, false, false},
        {"the host stopped 5 minutes, 25 s into the set-up", 0, true, 25000, 300000, false, false},
        {"the caller stopped 35 s on the set-up", 0, false, 25000, 35000, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LINK_Loopback *pair = LINK_LoopbackCreate(0);
        LINK_CallerTaken();
        LINK_SetupExchange x[2];
        int played = 0, verdict = 0;
        uint64_t stopAt = 0, failedAt = 0;
        for (int screen = 0; screen < 2 && !verdict; screen++) {
            for (int side = 0; side < 2; side++) {
                std::memset(static_cast<void *>(&x[side]), 0, sizeof x[side]);
                LINK_SetupStart(&x[side], screen ? LINKMSG_CONTROLLERSETUP : LINKMSG_GAMESETUP,
                                side == 0);
                x[side].mine.controllers.side[0] = side;
                x[side].mine.controllers.devices[0] = 1;
            }
            const uint64_t screenAt = ms();
            const bool stops = screen == c.screen;
            LINK_CallerWatch watch;
            LINK_WatchCaller(&watch);
            bool done = false, stood = false;
            while (!done && !verdict && ms() - screenAt < 600000) {
                const uint64_t now = ms() - screenAt, over = c.at + c.seconds + 2000;
                // Both confirm only after the standstill (the host's player before it when
                // the case says so), so that the screen is still open when it comes.
                x[0].ownReady = !stops || now >= over || (c.hostConfirmed && now >= 1000);
                x[1].ownReady = !stops || now >= over;
                const bool callerStill =
                    stops && !c.hostStands && now >= c.at && now < c.at + c.seconds;
                if (!callerStill) {
                    LINK_Attach(LINK_LoopbackEnd(pair, 1));
                    ASSERT_GE(LINK_SetupStep(&x[1]), 0);
                    LINK_Attach(nullptr);
                }
                LINK_Attach(LINK_LoopbackEnd(pair, 0));
                done = LINK_SetupStep(&x[0]) == 1;
                if (!done && stops && c.hostStands && !stood && now >= c.at) {
                    // The host stops right after its step: its message is out, and the
                    // caller's answer comes after the host's first look on waking.
                    stood = true;
                    stopAt = ms();
                    plat_clockadvance(c.seconds);
                    done = LINK_SetupStep(&x[0]) == 1;
                }
                if (!done && (verdict = LINK_CallerFailed(&watch, &x[0])) != 0) failedAt = ms();
                if (!stopAt && callerStill) stopAt = ms();
                LINK_Attach(nullptr);
                plat_clockadvance(10);
            }
            played += done ? 1 : 0;
        }
        if (!c.givenUp) {
            EXPECT_EQ(verdict, 0) << "given up " << (failedAt - stopAt) << " ms after the stop";
            EXPECT_EQ(played, 2);
        } else {
            EXPECT_EQ(verdict, LINK_CALLERSILENT);
            const uint64_t silent = uint64_t(LINK_CALLERSILENCESECONDS) * 1000;
            EXPECT_TRUE(failedAt - stopAt >= silent - 1000 && failedAt - stopAt <= silent + 100)
                << failedAt - stopAt;
            // The host says why before its close, and the caller, on waking, reads it.
            LINK_Attach(LINK_LoopbackEnd(pair, 0));
            EXPECT_EQ(LINK_SetupGiveUp(LINK_GIVENUPSILENT), 1);
            plat_clockadvance(10); // its way on the line
            LINK_Attach(LINK_LoopbackEnd(pair, 1));
            EXPECT_EQ(LINK_SetupStep(&x[1]), -1);
            EXPECT_EQ(LINK_SetupGivenUp(), LINK_GIVENUPSILENT);
            EXPECT_STREQ(LINK_GivenUpText(),
                         "The link to the host went silent; the host gave it up.");
            LINK_Attach(nullptr);
        }
        LINK_LoopbackDestroy(pair);
    }
}

// A lobby host's tries to list its game again, on the manual clock: the first at once when
// the listing is lost, then one every LINK_LOBBYTRYSECONDS; a second word of the same loss
// keeps its moment; given up LINK_LOBBYRETRYSECONDS after the loss and not a tick before. A
// listing again ends the loss, and the next loss has a while of its own.
TEST_F(LinkSession, ALobbyHostTriesItsLobbyAgainForItsWhileAndNoLonger) {
    LINK_Close();
    timermanual(1);
    struct RealClockAfter {
        ~RealClockAfter() { timermanual(0); }
    } realClockAfter;
    const uint32_t rate = uint32_t(timerrate());
    const uint32_t step = rate / 10, every = LINK_LOBBYTRYSECONDS * rate,
                   gives = LINK_LOBBYRETRYSECONDS * rate;
    LINK_LobbyWatch watch{};
    EXPECT_EQ(LINK_LobbyTry(&watch), 0) << "nothing is lost yet";
    plat_clockadvance(7 * rate);
    LINK_LobbyLost(&watch);
    const uint32_t lost = readticks();
    std::vector<uint32_t> tries;
    uint32_t gaveUp = 0;
    while (!gaveUp && ticksince(lost) < gives + 10 * rate) {
        const int due = LINK_LobbyTry(&watch);
        if (due > 0) tries.push_back(ticksince(lost));
        if (due < 0) gaveUp = ticksince(lost);
        if (ticksince(lost) == 30 * rate) LINK_LobbyLost(&watch); // the same loss, heard again
        plat_clockadvance(step);
    }
    EXPECT_EQ(gaveUp, gives);
    ASSERT_EQ(tries.size(), size_t(gives / every));
    for (size_t i = 0; i < tries.size(); i++) EXPECT_EQ(tries[i], uint32_t(i) * every) << i;
    EXPECT_EQ(LINK_LobbyTry(&watch), -1) << "once given up, it stays given up";

    LINK_LobbyListed(&watch);
    EXPECT_EQ(LINK_LobbyTry(&watch), 0);
    plat_clockadvance(3 * rate);
    LINK_LobbyLost(&watch);
    EXPECT_EQ(LINK_LobbyTry(&watch), 1);
    EXPECT_EQ(LINK_LobbyTry(&watch), 0);
    plat_clockadvance(gives - 1);
    EXPECT_EQ(LINK_LobbyTry(&watch), 1);
    plat_clockadvance(1);
    EXPECT_EQ(LINK_LobbyTry(&watch), -1);
}

// A byte the line flips in the fifth packet of a game in play, a controller frame or a
// digest, over the in-process double: the four before it come through whole, the machine
// that receives the fifth finds it as it takes it and gives the link up, naming it, and
// the sending machine's link is given up at once too, saying that the other machine got a
// damaged message of its.
TEST_F(LinkSession, AMessageTheLineDamagedEndsTheLinkOnBothMachinesAtOnce) {
    LINK_Close();
    for (const uint8_t type : {LINK_PACKETFRAMES, LINK_PACKETDATA}) {
        SCOPED_TRACE(type == LINK_PACKETFRAMES ? "frames" : "a digest");
        LINK_Loopback *pair = LINK_LoopbackCreate(0);
        LINK_Faults f;
        f.flipPacket = 5;
        f.flipByte = 5;
        LINK_LoopbackSetFaults(pair, 1, f);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int took = 0, broken = -1, sent = 0;
        for (int frame = 0; frame < 2000 && broken < 0; frame++) {
            LINK_Attach(LINK_LoopbackEnd(pair, 0));
            if (sent < 8) {
                const uint8_t bytes[16] = {uint8_t(type == LINK_PACKETDATA ? 35 : sent),
                                           0,
                                           1,
                                           0,
                                           0x34,
                                           0x12,
                                           0,
                                           0,
                                           9,
                                           9,
                                           9,
                                           9,
                                           9,
                                           9,
                                           9,
                                           9};
                const int n = type == LINK_PACKETFRAMES ? LINK_SendInputFrames(bytes, 8)
                                                        : LINK_SendData(bytes, 16);
                ASSERT_EQ(n, type == LINK_PACKETFRAMES ? 8 : 16);
                sent++;
            }
            LINK_Attach(LINK_LoopbackEnd(pair, 1));
            uint8_t in[64];
            for (int n; (n = type == LINK_PACKETFRAMES ? LINK_ReceiveInputFrames(in, sizeof in)
                                                       : LINK_ReceiveData(in, sizeof in)) > 0;) {
                EXPECT_EQ(in[4], 0x34);
                EXPECT_EQ(in[5], 0x12);
                took++;
            }
            if (LINK_IsBroken()) broken = took;
            LINK_Attach(nullptr);
            threadsleep(1);
        }
        const std::string said =
            testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(broken, 4) << said;
        EXPECT_EQ(LINK_LastDamage(), LINK_DAMAGEDHERE);
        EXPECT_NE(said.find("a message from the other machine arrived damaged"), std::string::npos)
            << said;
        LINK_Attach(LINK_LoopbackEnd(pair, 0));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(LINK_IsBroken());
        const std::string told =
            testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(LINK_LastDamage(), LINK_DAMAGEDTHERE);
        EXPECT_STREQ(LINK_DamageText(), "A message to the other computer arrived damaged.");
        EXPECT_NE(told.find("says a message from this machine arrived damaged"), std::string::npos)
            << told;
        LINK_Attach(nullptr);
        LINK_LoopbackDestroy(pair);
    }
}

// ---------------------------------------------------------------------------------------
// The gathering paths over a test service listed as "IPX": a scripted listing, a joiner
// that arrives through the system tasks, and a packet layer that keeps what it is given.

struct FakeGame {
    std::string name;
    uint8_t address;
};
std::vector<FakeGame> fakegames;
NETACCEPTFUNC fakeaccept = nullptr;
NETSERVICE *fakeservice = nullptr;
int fakejoinafter = -1; // system-task rounds until a joiner arrives; -1 never

int fakelayeropen(PKTCONN *conn, const PKTTRANSPORT *, int, int) {
    if (!conn) return 64;
    conn->activity.store(1);
    pktlistactive(conn);
    return 1;
}
int fakelayersend(PKTCONN *, const void *, int) { return 1; }
int fakelayerclose(PKTCONN *conn) {
    const int listed = pktunlistactive(conn) | pktunlistclosed(conn);
    conn->activity.store(0);
    return listed;
}
const PKTLAYER fakelayer = {9, fakelayeropen, fakelayersend, nullptr, fakelayerclose};

NETADDRESS fakeaddress(uint8_t b) {
    NETADDRESS a{};
    a.bytes[0] = b;
    return a;
}

// clang-format off
const NETTRANSPORT faketransport = {
    "IPX", NETID_IPX, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr,
    [](NETENDPOINT, const NETADDRESS *a, const NETADDRESS *b) {
        return std::memcmp(a, b, sizeof *a) == 0 ? 1 : 0;
    },
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
// clang-format on

int fakejointask(int, int32_t) {
    if (fakeaccept && fakejoinafter > 0 && --fakejoinafter == 0) {
        NETPLAYERINFO player{};
        player.address = fakeaddress(77);
        fakeaccept(fakeservice, &player, 1, 0);
    }
    return 0;
}

const NETSERVICEOPS fakeops = {
    0,
    nullptr,
    [](NETSERVICE *s, const NETID *, const NETID *id, int, const char *, const char *) {
        fakeservice = s;
        return id && std::memcmp(id, &NETID_IPX, sizeof *id) == 0 ? 128 : 0;
    },
    [](NETSERVICE *) { return 1; },
    [](NETSERVICE *s, NETLISTFUNC callback, int, const void *) {
        for (const FakeGame &g : fakegames) {
            NETGAMEDESC d{};
            std::strncpy(d.name, g.name.c_str(), sizeof d.name - 1);
            const NETADDRESS a = fakeaddress(g.address);
            callback(s, &d, 1, &a);
        }
        return 1;
    },
    [](NETSERVICE *, const NETADDRESS *, const char *) { return 1; },
    nullptr,
    [](NETSERVICE *, const NETGAMEDESC *, const char *, NETACCEPTFUNC accept) {
        fakeaccept = accept;
        return 1;
    },
    nullptr,
    nullptr,
    nullptr,
    [](NETSERVICE *) { return 1; },
    nullptr,
    nullptr,
    [](NETSERVICE *, PKTCONN *conn, int size, int window) {
        return openconnection(conn, &fakelayer, nullptr, size, window);
    },
    nullptr};

TEST_F(LinkSession, TheGatheringPathsHostListAndJoin) {
    LINK_Close();
    static bool registered = false;
    if (!registered) {
        ASSERT_EQ(registernetservice(&fakeops, &faketransport), 1);
    }
    registered = true;
    addsystemtask(fakejointask, 1, 0);

    // A host waits for its joiner, one round of the system tasks a tick.
    NETGAMEDESC desc{};
    std::strcpy(desc.name, "Quorvane game");
    desc.maxplayers = 2;
    fakejoinafter = 5;
    fakeaccept = nullptr; // counted from the game's posting
    ASSERT_EQ(LINK_HostGame(LINK_IPX, &desc, nullptr), 1);
    EXPECT_EQ(LINK_session.state, 8);
    EXPECT_EQ(LINK_session.peerAddress.bytes[0], 77);
    // The host's allowance for a silent joiner is 30 s at this rate too.
    EXPECT_EQ(packetlayer_timeout.load(), LINK_HOSTSILENCESECONDS * timerrate());
    EXPECT_EQ(LINK_SendData("hi", 2), 2);
    LINK_Close();
    // Esc while the host waits.
    fakejoinafter = -1;
    std::thread esc([] {
        threadsleep(100);
        queuekey(27, 1, 0);
    });
    EXPECT_EQ(LINK_HostGame(LINK_IPX, &desc, nullptr), 0);
    esc.join();
    EXPECT_EQ(LINK_WasCancelled(), 1);
    LINK_Close();

    // Browsing: rows stay put while their games stay listed.
    ASSERT_EQ(LINK_StartBrowsing(LINK_IPX, nullptr), 1);
    EXPECT_EQ(packetlayer_timeout.load(), LINK_NETSILENCESECONDS * timerrate());
    char names[40][32];
    fakegames = {{"first", 1}, {std::string(40, 'L'), 2}, {"th\x01ird\x7f", 3}};
    ASSERT_EQ(LINK_RefreshGameList(names, 10), 1);
    EXPECT_STREQ(names[0], "first");
    EXPECT_EQ(std::string(names[1]), std::string(31, 'L'));
    EXPECT_STREQ(names[2], "third");
    fakegames = {{"third\x01", 3}, {"first", 1}, {"fourth", 4}};
    ASSERT_EQ(LINK_RefreshGameList(names, 10), 1);
    EXPECT_STREQ(names[0], "first");
    EXPECT_STREQ(names[1], "fourth"); // the row that was freed
    EXPECT_STREQ(names[2], "third");
    // 56 games are listed at most, 40 shown.
    fakegames.clear();
    for (int i = 0; i < 60; i++) fakegames.push_back({"g" + std::to_string(i), uint8_t(10 + i)});
    ASSERT_EQ(LINK_RefreshGameList(names, 10), 1);
    EXPECT_EQ(LINK_session.listCount, 56);
    int shown = 0;
    for (auto &n : names) shown += n[0] ? 1 : 0;
    EXPECT_EQ(shown, 40);
    EXPECT_EQ(LINK_RefreshGameList(nullptr, 10), -1);
    // A row that is empty cannot be joined; a listed one can.
    fakegames = {{"first", 1}};
    ASSERT_EQ(LINK_RefreshGameList(names, 10), 1);
    EXPECT_EQ(LINK_JoinListedGame(5), 0);
    EXPECT_EQ(LINK_JoinListedGame(40), 0);
    int row = -1;
    for (int i = 0; i < 40; i++)
        if (std::strcmp(names[i], "first") == 0) row = i;
    ASSERT_GE(row, 0);
    EXPECT_EQ(LINK_JoinListedGame(row), 1);
    EXPECT_EQ(LINK_session.state, 8);
    EXPECT_EQ(LINK_JoinListedGame(row), -1); // no longer listing
    LINK_Close();
    removesystemtask(fakejointask);

    // The modem list's ends.
    EXPECT_EQ(LINK_GetModemCount(), 22);
    EXPECT_STREQ(LINK_GetModemEntry(22).name, "Null modem");
    EXPECT_STREQ(LINK_GetModemEntry(-1).name, "Null modem");
    EXPECT_STREQ(LINK_GetModemEntry(11).name, "Hayes Accura ");
}

// ---------------------------------------------------------------------------------------
// The contract both links keep, against an echoing peer.

void contract(const char *what) {
    SCOPED_TRACE(what);
    uint8_t b[128];
    // Messages come back whole, in order; the longest fits, a longer one is refused.
    for (int i = 0; i < 20; i++) {
        std::vector<uint8_t> m(size_t(1 + i * 6), uint8_t(i));
        m[0] = 'E';
        ASSERT_EQ(LINK_SendData(m.data(), int(m.size())), int(m.size()));
    }
    std::vector<uint8_t> longest(126, 'E');
    ASSERT_EQ(LINK_SendData(longest.data(), 126), 126);
    EXPECT_EQ(LINK_SendData(longest.data(), 127), 0);
    for (int i = 0; i <= 20; i++) {
        int n = 0;
        for (int wait = 0; wait < 5000 && (n = LINK_ReceiveData(b, sizeof b)) == 0; wait++)
            sleepticks(1);
        const size_t want = i < 20 ? size_t(1 + i * 6) : 126;
        ASSERT_EQ(n, int(want)) << i;
        if (i < 20) {
            EXPECT_EQ(b[n - 1], i ? uint8_t(i) : uint8_t('E'));
        }
    }
    // A stadium's wall block goes there and back.
    std::vector<uint8_t> block(3204), back(3204);
    for (size_t i = 0; i < block.size(); i++) block[i] = uint8_t(i * 13 + 1);
    const uint8_t head[3] = {'B', uint8_t(3204 & 0xFF), uint8_t(3204 >> 8)};
    ASSERT_EQ(LINK_SendData(head, 3), 3);
    ASSERT_EQ(LINK_SendBlock(block.data(), 3204), 3204);
    ASSERT_EQ(LINK_ReceiveBlock(back.data(), 3204), 3204);
    EXPECT_EQ(back, block);
    EXPECT_FALSE(LINK_IsBroken());
}

// The in-process double's other machine: the peer's answers on a thread of its own.
void serveloopback(LINK_Endpoint *e, std::atomic<int> *stop) {
    while (!stop->load()) {
        uint8_t m[LINK_MAXDATA];
        const int n = LINK_EndReceiveData(e, m, sizeof m);
        if (n <= 0) {
            threadsleep(1);
            continue;
        }
        if (m[0] == 'E') LINK_EndSendData(e, m, n);
        if (m[0] == 'B') {
            std::vector<uint8_t> block(size_t(m[1] | m[2] << 8));
            LINK_EndReceiveBlock(e, block.data(), int(block.size()));
            LINK_EndSendBlock(e, block.data(), int(block.size()));
        }
    }
}

TEST_F(LinkSession, ContractOfTheInProcessDouble) {
    LINK_Close();
    LINK_Loopback *pair = LINK_LoopbackCreate(0);
    std::atomic<int> stop{0};
    std::thread peer(serveloopback, LINK_LoopbackEnd(pair, 1), &stop);
    LINK_Attach(LINK_LoopbackEnd(pair, 0));
    contract("in-process double");
    stop = 1;
    peer.join();
    LINK_Attach(nullptr);
    LINK_LoopbackDestroy(pair);
}

pid_t spawnpeer(std::vector<std::string> args) {
    const std::string bin =
        std::string(std::getenv("QV_BIN") ? std::getenv("QV_BIN") : ".") + "/linkpeer";
    args.insert(args.begin(), bin);
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, bin.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Waits for the process at most seconds; kills it after that. Its exit code, or -1.
int reap(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 100; i++) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// Joins the peer host as soon as it listens: a refused join fails at once and is tried
// again, a bounded number of times.
int jointhepeer(int port) {
    for (int tries = 0; tries < 100; tries++) {
        const int r = LINK_JoinTcp("127.0.0.1", port);
        if (r == 1) return 1;
        LINK_Close();
        threadsleep(50);
    }
    return 0;
}

TEST_F(LinkSession, ContractOfTheTcpLinkAndTheLockstepAcrossProcesses) {
    LINK_Close();
    const int port = qvtest::heldport();
    const pid_t pid = spawnpeer({"host", std::to_string(port), "--seconds", "20"});
    ASSERT_GT(pid, 0);
    ASSERT_EQ(jointhepeer(port), 1);
    EXPECT_EQ(LINK_IsInternetLink(), 1);
    contract("direct TCP/IP");

    // The lockstep: both machines consume the same frames in the same order.
    const uint32_t seed = 1234, frames = 300;
    uint8_t m[10] = {'L'};
    std::memcpy(m + 1, &seed, 4);
    std::memcpy(m + 5, &frames, 4);
    m[9] = 1; // the peer hosts
    ASSERT_EQ(LINK_SendData(m, 10), 10);
    uint64_t mine = 0;
    ASSERT_EQ(LINKPEER_Lockstep(seed, frames, 0, 15000, &mine), 1);
    uint8_t answer[10] = {};
    int n = 0;
    for (int wait = 0; wait < 5000 && (n = LINK_ReceiveData(answer, 10)) == 0; wait++)
        sleepticks(1);
    ASSERT_EQ(n, 10);
    EXPECT_EQ(answer[0], 'H');
    EXPECT_EQ(answer[1], 1);
    uint64_t theirs = 0;
    std::memcpy(&theirs, answer + 2, 8);
    EXPECT_EQ(theirs, mine);

    ASSERT_EQ(LINK_SendData("Q", 1), 1);
    EXPECT_EQ(reap(pid, 10), 0);
    // The peer closed: the link is lost.
    for (int wait = 0; wait < 3000 && !LINK_IsBroken(); wait++) sleepticks(1);
    EXPECT_TRUE(LINK_IsBroken());
    EXPECT_EQ(LINK_ReceiveData(answer, 10), -1);
}

TEST_F(LinkSession, AJoinerThatStopsAnsweringTimesOutAndEscCancelsAHost) {
    LINK_Close();
    const int port = qvtest::heldport();
    const pid_t pid = spawnpeer({"join", "127.0.0.1", std::to_string(port), "--seconds", "20"});
    ASSERT_GT(pid, 0);
    ASSERT_EQ(LINK_HostTcp(port), 1);
    // The joiner is stopped: it sends nothing, not even its keep-alive.
    kill(pid, SIGSTOP);
    packetlayer_timeout.store(1500);
    const uint32_t start = readticks();
    for (int wait = 0; wait < 5000 && !LINK_IsBroken(); wait++) sleepticks(1);
    EXPECT_TRUE(LINK_IsBroken());
    // The host's connection has no time-out callback: the silent link is dropped and the
    // drop reports the loss.
    EXPECT_EQ(LINK_session.failed.load(), 1);
    EXPECT_LT(ticksince(start), 4000u);
    kill(pid, SIGKILL);
    reap(pid, 5);
    LINK_Close();

    // Nobody joins; Esc gives up the wait (the opening discards keys queued before it).
    std::thread esc([] {
        threadsleep(200);
        queuekey(27, 1, 0);
    });
    EXPECT_EQ(LINK_HostTcp(port), 0);
    esc.join();
    EXPECT_EQ(LINK_WasCancelled(), 1);
    EXPECT_TRUE(LINK_IsBroken());
    LINK_Close();
    // A port outside 1..65535 fails at once; no sockets at all is -2; no dial-up library -1.
    EXPECT_EQ(LINK_HostTcp(70000), 0);
    plat_sockrefuse(1);
    EXPECT_EQ(LINK_JoinTcp("127.0.0.1", port), -2);
    plat_sockrefuse(0);
    NETDRV_TcpSetRasName("norasapi.dll");
    EXPECT_EQ(LINK_HostTcp(port), -1);
    NETDRV_TcpSetRasName(nullptr);
    LINK_Close();
}

// Every opening hands the packet layers the other machine's silence allowance of its kind
// in ticks of the running timer (1000 a second here), so that it lasts as long as at the
// game's own rate: 60 s on direct TCP/IP, 20 s on a cable or a modem. A failed opening sets
// it too. (The IPX host's and the browser's are in the gathering paths' test.)
TEST_F(LinkSession, EveryOpeningAllowsTheOtherMachinesSilenceInSeconds) {
    struct Case {
        const char *name;
        int (*open)();
        int seconds;
    };
    const Case cases[] = {
        {"TCP join refused", [] { return LINK_JoinTcp("127.0.0.1", qvtest::heldport()); },
         LINK_NETSILENCESECONDS},
        {"cable on a port without a device", [] { return LINK_OpenCable(1, 15, 9); },
         LINK_SERIALSILENCESECONDS},
        {"modem on a port without a device",
         [] { return LINK_OpenModem(0, 15, 9, "AT&F", "", "5551001", 1); },
         LINK_SERIALSILENCESECONDS},
    };
    ASSERT_EQ(timerrate(), 1000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        packetlayer_timeout.store(7);
        EXPECT_NE(c.open(), 1);
        EXPECT_EQ(packetlayer_timeout.load(), c.seconds * 1000);
        LINK_Close();
    }
}

// Every opening sets the link game's camera defaults, whatever it then does: the press box
// for fielding, the field view for batting, the TV camera off; other settings stay.
TEST_F(LinkSession, EveryOpeningSetsTheLinkCameras) {
    auto scramble = [] {
        FE_settings.byte(FE_VIEWSIDE0) = 6;
        FE_settings.byte(FE_VIEWSIDE1) = 5;
        FE_settings.byte(FE_TVCAMERA) = 1;
        FE_settings.byte(FE_OVERCAST) = 2;
    };
    auto cameras = [] {
        return FE_settings.byte(FE_VIEWSIDE0) == 3 && FE_settings.byte(FE_VIEWSIDE1) == 1 &&
               FE_settings.byte(FE_TVCAMERA) == 0 && FE_settings.byte(FE_OVERCAST) == 2;
    };
    struct Case {
        const char *name;
        int (*open)();
    };
    const Case cases[] = {
        {"TCP host on a bad port", [] { return LINK_HostTcp(70000); }},
        {"TCP join refused", [] { return LINK_JoinTcp("127.0.0.1", qvtest::heldport()); }},
        {"cable on a port without a device", [] { return LINK_OpenCable(1, 15, 9); }},
        {"modem on a port without a device",
         [] { return LINK_OpenModem(0, 15, 9, "AT&F", "", "5551001", 1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scramble();
        EXPECT_NE(c.open(), 1);
        EXPECT_TRUE(cameras());
        LINK_Close();
    }
}

} // namespace
