// The link exchanges of the in-game loop against a scripted peer: the start message, chat
// lines, the per-frame receive step and the wall block.
#include "gamefixture.h"
#include "fe.h"

#include "condition.h"
#include "fielddraw.h"
#include "gamereset.h"
#include "link.h"
#include "linkmsg.h"
#include "lockstep.h"
#include "random.h"
#include "strategy.h"

#include <cstring>
#include <string>
#include <vector>

using gametest::GameFixture;

namespace {

// The peer: what we sent, and what it answers with.
std::vector<std::vector<uint8_t>> sent;
std::vector<std::vector<uint8_t>> replies; // delivered one per poll
int refusals = 0;
int hangup = -1; // when 0 or more: the peer drops the link after as many idle polls

void peersent(const uint8_t *data, int length) { sent.emplace_back(data, data + length); }
void peerpoll() {
    if (replies.empty()) {
        if (hangup == 0) LINK_MarkFailed();
        if (hangup > 0) hangup--;
        return;
    }
    LINK_Deliver(replies.front().data(), int(replies.front().size()));
    replies.erase(replies.begin());
}
const LINK_Peer peer = {peersent, peerpoll};

std::vector<uint8_t> startmessage(const GAME_StartMessage &m) {
    std::vector<uint8_t> bytes(GAME_STARTMESSAGEBYTES);
    GAME_PackStartMessage(m, bytes.data());
    return bytes;
}

class GameLink : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        sent.clear();
        replies.clear();
        refusals = 0;
        hangup = -1;
        LINK_Connect(&peer);
        for (uint32_t i = 0; i < 6; i++) GAME_randomState[i] = 100 + i;
        for (int slot = 0; slot < 8; slot++) GAME_state[GAME_CONTROLLERSIDES + slot] = 2;
    }
    void TearDown() override {
        LINK_Close();
        CONTROLLER_linkRole = -1;
        GameFixture::TearDown();
    }
};

TEST_F(GameLink, TheStartMessageLayout) {
    GAME_StartMessage m{};
    for (uint32_t i = 0; i < 6; i++) m.seeds[i] = 0x11111111u * (i + 1);
    m.sideSlots[0] = 1;
    m.sideSlots[1] = -1;
    m.slotFlags[0] = m.slotFlags[7] = 1;
    const std::vector<uint8_t> b = startmessage(m);
    ASSERT_EQ(b.size(), 84u);
    EXPECT_EQ(b[0], 33);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], 0);
    EXPECT_EQ(b[4], 0x11);
    EXPECT_EQ(b[27], 0x66);
    for (size_t i = 28; i < 44; i++) EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(b[44], 1);
    EXPECT_EQ(b[48], 0xff); // -1
    EXPECT_EQ(b[52], 1);
    EXPECT_EQ(b[52 + 28], 1);
    GAME_StartMessage back{};
    ASSERT_EQ(GAME_UnpackStartMessage(b.data(), &back), 1);
    m.kind = 33;
    EXPECT_EQ(std::memcmp(&back, &m, sizeof(m)), 0);
}

TEST_F(GameLink, APeersStartMessageOutOfRangeIsRefused) {
    struct Case {
        int32_t slot;
        uint32_t flag;
        int accepted;
    };
    for (const Case c :
         {Case{-1, 0, 1}, Case{7, 1, 1}, Case{8, 0, 0}, Case{-2, 0, 0}, Case{0, 2, 0}}) {
        GAME_StartMessage m{};
        m.sideSlots[0] = c.slot;
        m.slotFlags[3] = c.flag;
        const std::vector<uint8_t> b = startmessage(m);
        GAME_StartMessage out{};
        EXPECT_EQ(GAME_UnpackStartMessage(b.data(), &out), c.accepted) << c.slot << " " << c.flag;
    }
}

TEST_F(GameLink, TheGuestTakesTheHostsSeeds) {
    CONTROLLER_linkRole = 0;
    GAME_StartMessage host{};
    for (uint32_t i = 0; i < 6; i++) host.seeds[i] = 7000 + i;
    host.sideSlots[0] = 0;
    host.sideSlots[1] = 1;
    host.slotFlags[0] = host.slotFlags[1] = 1;
    // Another message and a one-byte packet first: both discarded.
    replies = {{2, 0, 'h', 'i'}, {33}, startmessage(host)};
    ASSERT_EQ(GAME_LinkStartSync(), 1);
    for (uint32_t i = 0; i < 6; i++) {
        EXPECT_EQ(GAME_randomState[i], 7000 + i);
        // The settings keep them for what is seeded later (presentation, the box score).
        EXPECT_EQ(FE_settings.word(FE_SEEDWORDS + 4 * int(i)), 7000 + i);
    }
    EXPECT_EQ(randnext(), GAME_Random()); // the library's generator took them too
    // The host's pair was mapped onto the guest's controllers.
    EXPECT_EQ(CONTROLLER_pairIndex[0], 0);
    EXPECT_EQ(CONTROLLER_pairIndex[1], 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 84u);
    EXPECT_FALSE(LINK_IsBroken());
}

TEST_F(GameLink, TheHostSendsItsSeedsSlotsAndFlagsAndKeepsItsSeeds) {
    CONTROLLER_linkRole = 1;
    GAME_state[GAME_CONTROLLERSIDES + 0] = 0;
    GAME_state[GAME_CONTROLLERSIDES + 3] = 1;
    GAME_StartMessage guest{};
    for (uint32_t i = 0; i < 6; i++) guest.seeds[i] = 1;
    guest.sideSlots[0] = guest.sideSlots[1] = -1;
    replies = {startmessage(guest)};
    uint32_t kept[6];
    for (int i = 0; i < 6; i++) kept[i] = FE_settings.word(FE_SEEDWORDS + 4 * i);
    ASSERT_EQ(GAME_LinkStartSync(), 1);
    for (uint32_t i = 0; i < 6; i++) {
        EXPECT_EQ(GAME_randomState[i], 100 + i);
        EXPECT_EQ(FE_settings.word(FE_SEEDWORDS + 4 * int(i)), kept[i]); // the host keeps its own
    }
    ASSERT_EQ(sent.size(), 1u);
    GAME_StartMessage out{};
    ASSERT_EQ(GAME_UnpackStartMessage(sent[0].data(), &out), 1);
    EXPECT_EQ(out.seeds[5], 105u);
    const uint32_t flags[8] = {1, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(out.slotFlags, flags, sizeof(flags)), 0);
}

TEST_F(GameLink, TheStartExchangeFailsCleanly) {
    struct Case {
        const char *what;
        std::vector<std::vector<uint8_t>> replies;
    };
    std::vector<uint8_t> shortmessage = {33, 0, 1, 2, 3};
    GAME_StartMessage bad{};
    bad.sideSlots[0] = 9;
    const Case cases[] = {
        {"silence: the 60-second time-out", {}},
        {"a start message cut short", {shortmessage}},
        {"a start message out of range", {startmessage(bad)}},
    };
    for (const Case &c : cases) {
        LINK_Connect(&peer);
        replies = c.replies;
        const uint32_t start = readticks();
        EXPECT_EQ(GAME_LinkStartSync(), 0) << c.what;
        EXPECT_TRUE(LINK_IsBroken()) << c.what;
        if (c.replies.empty()) {
            EXPECT_GE(ticksince(start), 6000u) << c.what;
        }
    }
    // Without a session the send fails at once.
    LINK_Close();
    EXPECT_EQ(GAME_LinkStartSync(), 0);
}

TEST_F(GameLink, ChatLinesGoOutCutAndComeInWithTheirZero) {
    const std::string longline(150, 'x');
    ASSERT_EQ(GAME_SendChatLine(longline.c_str()), 1);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 102u);
    EXPECT_EQ(sent[0][0], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&sent[0][2])), std::string(99, 'x'));

    // A line from the peer without a terminating zero.
    std::vector<uint8_t> line(102, 'y');
    line[0] = 2;
    line[1] = 0;
    replies = {line};
    EXPECT_EQ(GAME_LinkFrameExchange(), 1);
    char text[100];
    ASSERT_EQ(GAME_TakeChatLine(text), 1);
    EXPECT_EQ(std::string(text), std::string(99, 'y'));
    EXPECT_EQ(GAME_TakeChatLine(text), 0);
    EXPECT_EQ(text[0], 0);

    // A chat line cut short, a pitch sync and the end's ready mark left waiting, anything
    // else dropped.
    replies = {{2, 0, 'a'}};
    EXPECT_EQ(GAME_LinkFrameExchange(), 0);
    uint8_t peek[4];
    for (const std::vector<uint8_t> &waiting : {std::vector<uint8_t>{111, 0, 5}, {34, 0}}) {
        replies = {waiting};
        EXPECT_EQ(GAME_LinkFrameExchange(), 1);
        EXPECT_EQ(LINK_PeekData(peek, 4), int(waiting.size()));
        LINK_DiscardData();
    }
    replies = {{77, 0, 5}};
    EXPECT_EQ(GAME_LinkFrameExchange(), 1);
    EXPECT_EQ(LINK_PeekData(peek, 4), 0);
    replies = {{2}};
    EXPECT_EQ(GAME_LinkFrameExchange(), 1);
    EXPECT_EQ(LINK_PeekData(peek, 4), 0);

    LINK_MarkFailed();
    EXPECT_EQ(GAME_SendChatLine("hello"), 0);
    EXPECT_EQ(GAME_LinkFrameExchange(), 0);
}

TEST_F(GameLink, TheGuestChecksTheHostsWallBlock) {
    CONTROLLER_linkRole = 0;
    FIELDDRAW_Outline good{};
    good.count = 1;
    good.point[0] = {100, 200, 0, 0};
    good.point[1] = {300, 400, 0, 0};
    FIELDDRAW_Outline bad = good;
    bad.count = 201;
    for (const auto &c : {std::pair{good, 1}, std::pair{bad, 0}}) {
        LINK_Connect(&peer);
        FIELDDRAW_wallOutline = FIELDDRAW_Outline{};
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&c.first);
        replies.clear();
        for (size_t at = 0; at < sizeof(FIELDDRAW_Outline); at += LINK_MAXDATA) {
            const size_t n = std::min<size_t>(LINK_MAXDATA, sizeof(FIELDDRAW_Outline) - at);
            replies.emplace_back(bytes + at, bytes + at + n);
        }
        EXPECT_EQ(GAME_ShareWallBlock(), c.second);
        EXPECT_EQ(LINK_IsBroken(), c.second ? 0 : 1);
        EXPECT_EQ(FIELDDRAW_wallOutline.count, c.second ? 1 : 0);
    }
    // A host that sends nothing: the guest gives up after 60 seconds.
    LINK_Connect(&peer);
    replies.clear();
    const uint32_t start = readticks();
    EXPECT_EQ(GAME_ShareWallBlock(), 0);
    EXPECT_TRUE(LINK_IsBroken());
    EXPECT_GE(ticksince(start), 6000u);
    // The host sends its own in pieces.
    CONTROLLER_linkRole = 1;
    LINK_Connect(&peer);
    sent.clear();
    FIELDDRAW_wallOutline = good;
    EXPECT_EQ(GAME_ShareWallBlock(), 1);
    size_t total = 0;
    for (const auto &piece : sent) total += piece.size();
    EXPECT_EQ(total, sizeof(FIELDDRAW_Outline));
}

std::vector<uint8_t> pitchsync(int32_t sum, int32_t draw) {
    LINKMSG_PitchSync m{};
    m.kind = 111;
    m.teamSum = sum;
    m.draw = draw;
    const uint8_t *b = reinterpret_cast<const uint8_t *>(&m);
    return {b, b + sizeof(m)};
}

TEST_F(GameLink, ThePitchSyncComparesBothMachinesValues) {
    // The visitors bat: the fielding home side's ten men (actors 0-9) are summed.
    GAME_state[GAME_BATTINGSIDE] = 1;
    int32_t sum = 0;
    for (int i = 0; i < 20; i++) {
        GAME_actors[i].position[0] = 100 * i - 700;
        GAME_actors[i].position[1] = 5000; // height is not summed
        GAME_actors[i].position[2] = 30 * i;
        if (i < 10) sum += 100 * i - 700 + 30 * i;
    }
    ASSERT_EQ(GAME_PitchSyncSum(), sum);
    GAME_state[GAME_BATTINGSIDE] = 0;
    ASSERT_NE(GAME_PitchSyncSum(), sum);
    GAME_state[GAME_BATTINGSIDE] = 1;
    uint32_t words[6];
    std::memcpy(words, GAME_randomState, sizeof(words));
    const int draw = GAME_Rand15();
    const uint32_t next = GAME_Random();

    struct Case {
        const char *what;
        std::vector<std::vector<uint8_t>> replies;
        int answer, desyncs;
        int left = 0;
    };
    const Case cases[] = {
        // A chat line, a short packet and a longer one ahead of the sync are lost.
        {"in step",
         {{2, 0, 'h', 'i'}, {111, 0, 1}, std::vector<uint8_t>(30, 111), pitchsync(sum, draw)},
         1,
         0},
        {"other fielders", {pitchsync(sum + 1, draw)}, -1, 1},
        {"another draw", {pitchsync(sum, draw ^ 1)}, -1, 1},
        {"the link drops while waiting", {{2, 0, 'h', 'i'}}, 0, 0},
        // A managed game's other machine gave the game up: its end mark, and no sync after
        // it. Known at once, with the link still up.
        {"the other machine gave up", {{2, 0, 'h', 'i'}, {34, 0}}, 0, 0, 1},
    };
    for (const Case &c : cases) {
        LINK_Connect(&peer);
        GAME_SeedRandom(words);
        sent.clear();
        replies = c.replies;
        hangup = 4; // long after what it sent has been read
        GAME_pitchDesyncs = 0;
        GAME_LinkDigestReset();
        GAME_state[GAME_RUNSTATE] = GAME_RUN_RUNNING;
        GAME_tickClock.store(777);
        EXPECT_EQ(GAME_LinkPitchSync(), c.answer) << c.what;
        EXPECT_EQ(GAME_pitchDesyncs, c.desyncs) << c.what;
        EXPECT_EQ(GAME_linkPeerLeft, c.left) << c.what;
        if (c.left) {
            EXPECT_FALSE(LINK_IsBroken()) << c.what;
            const char *notice = GAME_LinkEndNotice();
            EXPECT_NE(notice ? std::string(notice).find("left the game") : std::string::npos,
                      std::string::npos);
        }
        // A desync ends the game, naming the tick.
        EXPECT_EQ(GAME_state[GAME_RUNSTATE], c.desyncs ? GAME_RUN_ABANDONED : GAME_RUN_RUNNING)
            << c.what;
        EXPECT_EQ(GAME_desyncTick, c.desyncs ? 777 : -1) << c.what;
        if (c.desyncs) {
            EXPECT_NE(std::string(GAME_desyncText).find("at tick 777"), std::string::npos);
        }
        GAME_LinkDigestReset();
        GAME_tickClock.store(0);
        EXPECT_TRUE(replies.empty()) << c.what;
        EXPECT_EQ(GAME_Random(), next) << c.what; // one draw, whatever the outcome
        ASSERT_EQ(sent.size(), 1u) << c.what;
        LINKMSG_PitchSync out{};
        ASSERT_EQ(LINKMSG_DecodePitchSync(sent[0].data(), int(sent[0].size()), &out), 1);
        EXPECT_EQ(out.teamSum, sum);
        EXPECT_EQ(out.draw, draw);
    }
    // A broken link sends nothing and draws nothing.
    LINK_MarkFailed();
    GAME_SeedRandom(words);
    sent.clear();
    EXPECT_EQ(GAME_LinkPitchSync(), 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(GAME_Rand15(), draw);
}

// A managed game's manager quits at his menu, where the other machine waits in its own: that
// machine finds the end mark next and ends its game as one given up (its player told that the
// other left, the link still up), not as a lost link once the quitter hangs up. A mark after
// the other manager's ready may come from a machine that went on to its final, and one behind
// another message is not yet known: neither ends the game.
TEST_F(GameLink, AManagedGameEndsWhenTheOtherManagerQuitsAtHisMenu) {
    const std::vector<uint8_t> mark = {34, 0}, chat = {2, 0, 'h', 'i'};
    struct Case {
        const char *what;
        int32_t subState, peerReady;
        std::vector<std::vector<uint8_t>> replies;
        bool left;
    };
    const Case cases[] = {
        {"the menu open", EMANAGER_SUB_MENU, 0, {mark}, true},
        {"the menu opening", EMANAGER_SUB_OPEN, 0, {mark}, true},
        {"waiting for the other's ready", EMANAGER_SUB_WAITPEER, 0, {mark}, true},
        {"the other's ready taken", EMANAGER_SUB_MENU, 1, {mark}, false},
        {"between pitches", EMANAGER_SUB_IDLE, 0, {mark}, false},
        {"the menu closed", EMANAGER_SUB_CLOSED, 0, {mark}, false},
        {"a chat line ahead of the mark", EMANAGER_SUB_MENU, 0, {chat, mark}, false},
    };
    GAME_linkGame = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LINK_Connect(&peer);
        replies = c.replies;
        GAME_LinkDigestReset();
        FE_linkErrorRaised = 0;
        EMANAGER_ClearState();
        EMANAGER_state.on = 1;
        EMANAGER_state.subState = c.subState;
        EMANAGER_state.peerReady = c.peerReady;
        GAME_state[GAME_RUNSTATE] = GAME_RUN_RUNNING;
        for (int frame = 0; frame < 4; frame++) GAME_CheckLinkLost();
        EXPECT_EQ(GAME_linkPeerLeft, c.left ? 1 : 0);
        EXPECT_EQ(GAME_state[GAME_RUNSTATE], c.left ? GAME_RUN_ABANDONED : GAME_RUN_RUNNING);
        EXPECT_EQ(FE_linkErrorRaised, c.left ? 1 : 0);
        EXPECT_FALSE(LINK_IsBroken());
        const char *notice = GAME_LinkEndNotice();
        EXPECT_EQ(notice && std::string(notice).find("left the game") != std::string::npos, c.left);
    }
    EMANAGER_ClearState();
    GAME_LinkDigestReset();
    FE_linkErrorRaised = 0;
    GAME_linkGame = 0;
}

// What each digest sees: the data set's digest the teams and tables the game took, the
// game's its state; neither sees what is this machine's own (its controllers, its
// display), and neither draws from the generator.
TEST_F(GameLink, EachDigestSeesItsOwnPartOfTheGame) {
    for (uint32_t i = 0; i < 6; i++) GAME_randomState[i] = 0x1000 + i;
    struct Case {
        const char *what;
        void (*change)();
        bool data, state;
    };
    const Case cases[] = {
        {"a rating", [] { reinterpret_cast<uint8_t *>(&GAME_block.gamePlayers[1][3])[5] ^= 4; },
         true, false},
        {"a line-up", [] { GAME_block.battingOrder[0][2] ^= 1; }, true, false},
        {"a computer manager's table", [] { CPUMGR_tables[0][0] ^= 1; }, true, false},
        {"the generator", [] { GAME_randomState[5] ^= 1; }, false, true},
        {"a fielder's place", [] { GAME_actors[14].position[2] += 1; }, false, true},
        {"the count", [] { GAME_state[GAME_BALLS] ^= 1; }, false, true},
        {"a batter's statistics", [] { reinterpret_cast<uint8_t *>(&GAME_block.statsBatting[1][4])[0] ^= 1; },
         false, true},
        {"the tick", [] { GAME_tickClock.store(GAME_tickClock.load() ^ 1); }, false, true},
        {"this machine's controllers", [] { GAME_block.controllers[2].heldButtons ^= 0x40; },
         false, false},
        {"the display alone", [] { GAME_state[GAME_HEADLESS] ^= 1; }, false, false},
    };
    for (const Case &c : cases) {
        const GAME_Block before = GAME_block;
        uint32_t words[6];
        std::memcpy(words, GAME_randomState, sizeof words);
        const uint32_t data = GAME_DataDigest(), state = GAME_StateDigest();
        EXPECT_EQ(std::memcmp(words, GAME_randomState, sizeof words), 0) << "nothing drawn";
        c.change();
        EXPECT_EQ(GAME_DataDigest() != data, c.data) << c.what;
        EXPECT_EQ(GAME_StateDigest() != state, c.state) << c.what;
        c.change(); // each change undoes itself but the two that add
        GAME_block = before;
        std::memcpy(GAME_randomState, words, sizeof words);
    }
}

// The two machines' digests of each check are compared whichever comes first; the first
// that differs ends the game with the tick, and equal ones let it go on.
class GameDigests : public GameLink {
  protected:
    void SetUp() override {
        GameLink::SetUp();
        GAME_linkGame = 1;
        GAME_LinkDigestReset();
        GAME_state[GAME_RUNSTATE] = GAME_RUN_RUNNING;
        GAME_tickClock.store(0);
    }
    void TearDown() override {
        GAME_linkGame = 0;
        GAME_LinkDigestReset();
        GameLink::TearDown();
    }
    static void deliver(uint16_t what, uint32_t check, uint32_t tick, uint32_t value) {
        const LINKMSG_Digest m{LINKMSG_DIGEST, what, check, tick, value};
        ASSERT_EQ(LINK_Deliver(&m, int(sizeof m)), 1);
    }
    // This machine's digest sent last.
    static LINKMSG_Digest lastsent() {
        LINKMSG_Digest m{};
        EXPECT_FALSE(sent.empty());
        if (!sent.empty()) LINKMSG_DecodeDigest(sent.back().data(), int(sent.back().size()), &m);
        return m;
    }
    static void expectgoingon() {
        EXPECT_EQ(GAME_desyncTick, -1) << GAME_desyncText;
        EXPECT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_RUNNING);
    }
    static void expectended(int32_t tick, const char *why) {
        EXPECT_EQ(GAME_desyncTick, tick);
        EXPECT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_ABANDONED);
        const std::string text = GAME_desyncText;
        EXPECT_NE(text.find("disagree at tick " + std::to_string(tick)), std::string::npos) << text;
        EXPECT_NE(text.find(why), std::string::npos) << text;
    }
};

TEST_F(GameDigests, InStepUntilTheGamesPart) {
    EXPECT_EQ(CONTROLLER_lockstep.checkpoint, &GAME_LinkCheckpoint);
    // The data sets: ours goes with the first frame, once, a message a part.
    for (uint32_t part = 0; part < GAME_DATAPARTS; part++)
        deliver(0, part, 0, GAME_DataDigestPart(int(part)));
    GAME_LinkFrameExchange();
    GAME_LinkFrameExchange();
    ASSERT_EQ(sent.size(), size_t(GAME_DATAPARTS));
    for (uint32_t part = 0; part < GAME_DATAPARTS; part++) {
        LINKMSG_Digest m{};
        ASSERT_EQ(LINKMSG_DecodeDigest(sent[part].data(), int(sent[part].size()), &m), 1);
        EXPECT_EQ(m.what, 0u);
        EXPECT_EQ(m.check, part);
        EXPECT_EQ(m.digest, GAME_DataDigestPart(int(part)));
    }
    expectgoingon();
    // The first check: ours first, then theirs alike.
    GAME_tickClock.store(300);
    GAME_LinkCheckpoint(CONTROLLER_CHECKFRAMES);
    EXPECT_EQ(lastsent().check, 1u);
    EXPECT_EQ(lastsent().tick, 300u);
    EXPECT_EQ(lastsent().digest, GAME_StateDigest());
    deliver(1, 1, 300, GAME_StateDigest());
    GAME_LinkFrameExchange();
    expectgoingon();
    // The second: theirs first, and another game's.
    deliver(1, 2, 600, GAME_StateDigest() ^ 1);
    GAME_LinkFrameExchange();
    expectgoingon();
    GAME_tickClock.store(600);
    GAME_LinkCheckpoint(2 * CONTROLLER_CHECKFRAMES);
    expectended(600, "games have parted");
}

// Another data set ends the game before its first tick, and says where the two differ:
// in the log and on the screen.
TEST_F(GameDigests, AnotherDataSetEndsTheGameBeforeItsFirstTickNamingThePart) {
    struct Case {
        uint32_t part;
        const char *logged, *shown;
    };
    const Case cases[] = {
        {0, "differ in the players (their ratings, names or rosters)", "the players' ratings or rosters."},
        {1, "differ in the line-ups, bullpens or park", "the line-ups or the park."},
        {2, "differ in the computer manager's tables", "the computer manager's tables."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.part);
        GameDigests::SetUp();
        for (uint32_t part = 0; part < GAME_DATAPARTS; part++)
            deliver(0, part, 0, GAME_DataDigestPart(int(part)) ^ (part == c.part ? 0x100 : 0));
        GAME_LinkFrameExchange();
        expectended(0, c.logged);
        ASSERT_NE(GAME_LinkEndNotice(), nullptr);
        EXPECT_EQ(std::string(GAME_LinkEndNotice()),
                  std::string("The two computers' data sets differ:\\n") + c.shown);
    }
}

TEST_F(GameDigests, TheSameGameAtAnotherTickIsADesync) {
    GAME_tickClock.store(302);
    const uint32_t theirs = GAME_StateDigest(); // the other machine's, two ticks on
    GAME_tickClock.store(300);
    GAME_LinkCheckpoint(CONTROLLER_CHECKFRAMES);
    deliver(1, 1, 302, theirs);
    GAME_LinkFrameExchange();
    expectended(300, "games have parted");
}

// A digest the line damaged is reported as a message that could not be read, not as a
// disagreement: one equal to this machine's that names another tick (its tick bytes hit),
// and one that cannot be decoded. The link is given up; the game is not ended as a desync.
TEST_F(GameDigests, ADamagedDigestIsAMessageThatCouldNotBeRead) {
    GAME_tickClock.store(1799);
    GAME_LinkCheckpoint(12 * CONTROLLER_CHECKFRAMES);
    const uint32_t mine = GAME_StateDigest();
    struct Case {
        const char *what;
        LINKMSG_Digest m;
    };
    const Case cases[] = {
        {"the tick's second byte hit", {LINKMSG_DIGEST, 1, 12, 1799 ^ 0x5A00, mine}},
        {"the kind of digest hit", {LINKMSG_DIGEST, 0x4001, 12, 1799, mine}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LINK_Connect(&peer);
        testing::internal::CaptureStderr();
        ASSERT_EQ(LINK_Deliver(&c.m, int(sizeof c.m)), 1);
        GAME_LinkFrameExchange();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(LINK_IsBroken());
        EXPECT_NE(said.find("a message from the other machine could not be read"),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.find("disagree"), std::string::npos) << said;
        EXPECT_EQ(GAME_desyncTick, -1) << GAME_desyncText;
    }
}

// A peer that stays on the line but never sends its sync is given up after a minute: the
// link is marked failed and the game goes on as a lost link.
// A minute whatever the timer's rate.
TEST_F(GameLink, ThePitchSyncGivesUpASilentPeerAfterAMinute) {
    for (int rate : {100, 1000}) {
        SCOPED_TRACE(rate);
        killtimer();
        inittimer(rate);
        LINK_Connect(&peer);
        sent.clear();
        replies = {{2, 0, 'h', 'i'}}; // a chat line, then nothing
        hangup = -1;                  // and it never hangs up
        const uint32_t from = readticks();
        EXPECT_EQ(GAME_LinkPitchSync(), 0);
        EXPECT_TRUE(LINK_IsBroken());
        EXPECT_GE(ticksince(from), uint32_t(60 * rate));
        EXPECT_LT(ticksince(from), uint32_t(61 * rate));
        EXPECT_EQ(sent.size(), 1u);
    }
    killtimer();
    inittimer(100);
}

// Two machines set a link game's match up each on its own, from seed words of their own (a
// copy that played a game before stirred its words; qvgame's come from its seed): the
// start message makes the generators one only later. So the set-up draws nothing that
// reaches the data set's digest: two set-ups of the same link match from different words,
// with injuries on, hash the same. Outside a link game the set-up rolls its streaks, and
// the same two set-ups differ.
TEST_F(GameFixture, ALinkMatchSetUpFromAnotherMachinesWordsHashesTheSameDataSet) {
    if (!useinstall()) GTEST_SKIP() << "no install tree";
    const uint8_t linkoption = FE_linkOption;
    const auto setup = [](uint32_t seed, int link) {
        gametest::seedgame(seed, 1);
        FE_settings.byte(FE_INJURIES) = 4;
        FE_linkOption = uint8_t(link);
        FE_StartGame(5, 26, -1, 2, 1, -1, 0);
        ROSTER_ClearGameInjuries();
        return GAME_DataDigest();
    };
    for (const uint32_t seed : {2u, 11u, 40u}) {
        SCOPED_TRACE(seed);
        EXPECT_EQ(setup(1, 1), setup(seed, 1)) << "a link match";
    }
    int differ = 0;
    for (const uint32_t seed : {2u, 11u, 40u}) differ += setup(1, 0) != setup(seed, 0) ? 1 : 0;
    EXPECT_GT(differ, 0) << "outside a link game the set-up rolls streaks";
    FE_linkOption = linkoption;
}

} // namespace
