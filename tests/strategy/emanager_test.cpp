// Manager mode: the menu's sub-states, pacing and the tick gate, the snapshot restore, the
// palette, the pitch chart and the mode's link messages against a scripted peer.
#include "strategyfixture.h"

#include "controller.h"
#include "fe.h"
#include "gamestate.h"
#include "hud.h"
#include "link.h"
#include "playcheck.h"
#include "playstate.h"
#include "snapshot.h"
#include "timer.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using strategytest::StrategyFixture;

namespace {

// Shared by the whole test run, so SetUp empties it, and tests that check one particular answer
// clear it again just before provoking it.
std::vector<std::vector<uint8_t>> sent; // what this machine sent its peer
// The bytes are copied, so a test can still examine a message after the sender's buffer has been
// reused.
void peersent(const uint8_t *data, int length) { sent.emplace_back(data, data + length); }
// Nothing arrives by itself: the peer speaks only when a test hands over a message through
// deliver(), which keeps the order of events fixed.
void peerpoll() {}
const LINK_Peer peer = {peersent, peerpoll};

class Manager : public StrategyFixture {
  protected:
    void SetUp() override {
        StrategyFixture::SetUp();
        EMANAGER_Reset();
        // EMANAGER_Reset leaves the journal's counts standing, which the malformed-message test
        // relies on, so they have to be cleared separately here.
        EMANAGER_journal = {};
        sent.clear();
        // Controller slot 0 is the computer's and plays side 1, which bats.
        CONTROLLER_SetMode(&CONTROLLER_slots[0], 3);
        GAME_state[GAME_CONTROLLERSIDES + 0] = 1;
        GAME_tickClock.store(1000);
        // The pacing tests count exact ticks, and a remainder left by an earlier test would shift
        // them by one.
        GAME_paceAccumulator.store(0);
        GAME_ticksProduced.store(0);
    }
    void TearDown() override {
        // The link is closed while GAME_linkGame still says there is one; clearing the flag first
        // would skip the close and carry the connection into the next test.
        if (GAME_linkGame) LINK_Close();
        GAME_linkGame = 0;
        CONTROLLER_linkRole = -1;
        EMANAGER_Reset();
        StrategyFixture::TearDown();
    }
    // The order matters: the mode is switched on, the defaults are filled in, and one frame then
    // carries the record from set-up to idle, from where a menu can be opened.
    static void turnon() {
        EMANAGER_TurnOn();
        EMANAGER_SetDefaults();
        EMANAGER_Update(); // set-up -> idle
    }
    // Opens the menu the way state 9 does and steps frames until it is interactive.
    static void openmenu() {
        EMANAGER_OpenMenu();
        EMANAGER_Update();
        EMANAGER_Update();
        // A failed ASSERT leaves only this helper, not the test that called it, so later failures
        // in the same test may be mere consequences of this one.
        ASSERT_EQ(EMANAGER_state.subState, EMANAGER_SUB_MENU);
    }
    static void linkup(int role) {
        LINK_Connect(&peer);
        GAME_linkGame = 1;
        // Role 1 is the host and 0 the guest. The role decides which controller slot counts as
        // this machine's person.
        CONTROLLER_linkRole = role;
    }
    static std::vector<uint8_t> message(int kind, int32_t id = -1, int a = 0, int b = 0,
                                        int c = 0) {
        std::vector<uint8_t> m(EMANAGER_MSGBYTES);
        EMANAGER_BuildMessage(m.data(), kind, 5, id, a, b, c);
        return m;
    }
    // Delivers a message as the in-game exchange offers it; the receiver's answer.
    static int deliver(const std::vector<uint8_t> &m) {
        EXPECT_EQ(LINK_Deliver(m.data(), int(m.size())), 1);
        uint8_t buffer[LINK_MAXDATA];
        const int n = LINK_PeekData(buffer, LINK_MAXDATA);
        const int taken = EMANAGER_ReceiveLinkMessage(buffer, n);
        // A message the receiver did not take would stay at the head of the queue and be read
        // again in place of the next one.
        if (!taken) LINK_DiscardData();
        return taken;
    }
    static std::vector<int> sentkinds() {
        std::vector<int> kinds;
        // The kind is a 16-bit number with its low byte first.
        for (const auto &m : sent) kinds.push_back(m[0] | m[1] << 8);
        return kinds;
    }
};

TEST_F(Manager, TheMenuCycleOutsideLinkGames) {
    turnon();
    EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_IDLE);
    EXPECT_EQ(EMANAGER_MenuDone(), 0);
    EMANAGER_OpenMenu();
    std::vector<int> seen{EMANAGER_state.subState};
    for (int frame = 0; frame < 3; frame++) {
        EMANAGER_Update();
        seen.push_back(EMANAGER_state.subState);
    }
    // It waits in the open menu until the start button.
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 4}));
    EXPECT_EQ(EMANAGER_IsMenuOpen(), 1);
    EXPECT_EQ(EMANAGER_MenuDone(), 0);
    EXPECT_EQ(EMANAGER_state.managedBats, 1) << "slot 0's side bats: the offence page";
    EXPECT_EQ(EMANAGER_StartPitch(), 1);
    EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_CLOSING);
    EXPECT_EQ(EMANAGER_StartPitch(), 0) << "start is taken only in the open menu";
    EMANAGER_Update();
    EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_CLOSED);
    EXPECT_EQ(EMANAGER_MenuDone(), 1);
    EMANAGER_EndMenu();
    EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_ENDED);
    EXPECT_EQ(EMANAGER_journal.menusOpened, 1);
    EXPECT_EQ(EMANAGER_journal.menusClosed, 1);
    // Off, nothing opens and the play states never wait.
    EMANAGER_TurnOff();
    EMANAGER_OpenMenu();
    EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_ENDED);
    // With the mode on, sub-state 9 answers 0 here. The 1 comes from the mode being off, and it
    // keeps a play state from waiting for a menu that cannot open.
    EXPECT_EQ(EMANAGER_MenuDone(), 1);
}

TEST_F(Manager, StatesNineAndEightyThreeWaitForTheMenu) {
    turnon();
    GAME_StateManagerWait(); // idle: not closed, so the state waits
    EMANAGER_OpenMenu();
    GAME_playState = GAME_STATE_MANAGERWAIT;
    EMANAGER_Update();
    EMANAGER_Update();
    GAME_StateManagerWait();
    EXPECT_EQ(GAME_playState, GAME_STATE_MANAGERWAIT);
    EMANAGER_StartPitch();
    EMANAGER_Update();
    // This call does two things: it moves the play on to state 10 and it ends the menu itself, so
    // the test needs no EMANAGER_EndMenu.
    GAME_StateManagerWait();
    EXPECT_EQ(GAME_playState, 10);
    EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_ENDED);
}

TEST_F(Manager, QuestionsBySubState) {
    struct Case {
        int32_t sub;
        int open, busy, done, gate, linkgate;
    };
    // Outside link games the tick gate shuts only in sub-state 2, the moment a menu is asked for.
    // In a link game it stays shut from 2 to 7, the whole time from the request until the menu has
    // closed. Busy covers 4, 6 and 7, which is wider than open.
    const Case cases[] = {
        {0, 0, 0, 0, 1, 1}, {1, 0, 0, 0, 1, 1}, {2, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 1, 0},
        {4, 1, 1, 0, 1, 0}, {5, 0, 0, 0, 1, 0}, {6, 0, 1, 0, 1, 0}, {7, 0, 1, 0, 1, 0},
        {8, 0, 0, 1, 1, 1}, {9, 0, 0, 0, 1, 1},
    };
    turnon();
    for (const Case &c : cases) {
        EMANAGER_state.subState = c.sub;
        GAME_linkGame = 0;
        EXPECT_EQ(EMANAGER_IsMenuOpen(), c.open) << c.sub;
        EXPECT_EQ(EMANAGER_IsMenuBusy(), c.busy) << c.sub;
        EXPECT_EQ(EMANAGER_MenuDone(), c.done) << c.sub;
        EXPECT_EQ(EMANAGER_TickGate(), c.gate) << c.sub;
        GAME_linkGame = 1;
        EXPECT_EQ(EMANAGER_TickGate(), c.linkgate) << c.sub;
        // A replay viewed or played back always runs.
        GAME_state[GAME_REPLAYVIEWER] = 1;
        EXPECT_EQ(EMANAGER_TickGate(), 1) << c.sub;
        // The flag must go before the next round, or its gate answers would be the replay's and
        // not those of the sub-state.
        GAME_state[GAME_REPLAYVIEWER] = 0;
    }
}

TEST_F(Manager, WhichSideIsManaged) {
    struct Case {
        int link, role, mode0, side0, side1, side2, batting;
        int bats, offence, defence;
    };
    // The managed side is the side of the chosen controller slot, and bats tells whether that side
    // equals the batting one. For the guest, slot 2 plays side 1 while side 0 bats, so bats is 0,
    // yet a link game still manages both pages.
    const Case cases[] = {
        {0, -1, 3, 1, 0, 2, 1, 1, 1, 0}, // slot 0 is the computer's: its side
        {0, -1, 3, 1, 0, 2, 0, 0, 0, 1},
        {0, -1, 0, 1, 0, 2, 0, 1, 1, 0}, // else slot 1's side
        {1, 1, 0, 0, 2, 1, 0, 1, 1, 1},  // host: slot 0; a link game manages both
        {1, 0, 0, 0, 2, 1, 0, 0, 1, 1},  // guest: slot 2
    };
    for (const Case &c : cases) {
        EMANAGER_Reset();
        turnon();
        GAME_linkGame = uint8_t(c.link);
        CONTROLLER_linkRole = c.role;
        CONTROLLER_SetMode(&CONTROLLER_slots[0], c.mode0);
        GAME_state[GAME_CONTROLLERSIDES + 0] = uint8_t(c.side0);
        GAME_state[GAME_CONTROLLERSIDES + 1] = uint8_t(c.side1);
        GAME_state[GAME_CONTROLLERSIDES + 2] = uint8_t(c.side2);
        GAME_state[GAME_BATTINGSIDE] = uint8_t(c.batting);
        EXPECT_EQ(EMANAGER_ManagedSideBats(), c.bats) << &c - cases;
        // The offence and defence questions read the stored answer and do not work it out again,
        // so it has to be written into the record first.
        EMANAGER_state.managedBats = c.bats;
        EXPECT_EQ(EMANAGER_ManagesOffense(), c.offence) << &c - cases;
        EXPECT_EQ(EMANAGER_ManagesDefense(), c.defence) << &c - cases;
    }
    // No link was connected here, so the flag is cleared before TearDown would try to close one.
    GAME_linkGame = 0;
}

TEST_F(Manager, PacingMakesSixtyTicksOfAHundredBeats) {
    turnon();
    for (int i = 0; i < 100; i++) EMANAGER_TimerTick();
    // Think of a beat as adding 60 and a tick as costing 100, made only when the sum is above 100.
    // After 100 beats 6000 has come in and 59 ticks have used 5900; the 100 left is not enough.
    // The next beat brings 160 and the sixtieth tick, leaving 60.
    EXPECT_EQ(GAME_ticksProduced.load(), 59) << "the accumulator must exceed the rate";
    EMANAGER_TimerTick();
    EXPECT_EQ(GAME_ticksProduced.load(), 60);
    // A call that finds the previous one still running does nothing.
    EMANAGER_pacing.busy.store(1);
    EMANAGER_TimerTick();
    EXPECT_EQ(GAME_ticksProduced.load(), 60);
    EMANAGER_pacing.busy.store(0);
    // A link game with a menu open holds; outside link games the menu never stops pacing.
    GAME_linkGame = 1;
    openmenu();
    const int32_t acc = GAME_paceAccumulator.load();
    for (int i = 0; i < 50; i++) EMANAGER_TimerTick();
    EXPECT_EQ(GAME_ticksProduced.load(), 60);
    // The accumulator is frozen together with the ticks. If it went on filling during the hold,
    // the game would catch up in a burst when the menus close.
    EXPECT_EQ(GAME_paceAccumulator.load(), acc);
    GAME_linkGame = 0;
    EMANAGER_Update();
    for (int i = 0; i < 5; i++) EMANAGER_TimerTick();
    // The accumulator still holds 60 from before the hold. Five beats take it through 120, 80,
    // 140, 100 and 160, with a tick at 120, 140 and 160, so 60 becomes 63.
    EXPECT_EQ(GAME_ticksProduced.load(), 63);
}

TEST_F(Manager, TheHalfInningRefreshRunsOncePerHalf) {
    turnon();
    GAME_state[GAME_INNING] = 3;
    openmenu();
    EXPECT_EQ(EMANAGER_state.inningSeen[1], 3);
    EXPECT_EQ(EMANAGER_state.inningSeen[0], -1);
    // The draw counter serves as a witness: a repeated refresh would ask the computer manager
    // again and use up random draws.
    const int taken = strategytest::drawsTaken;
    EMANAGER_StartPitch();
    EMANAGER_Update();
    openmenu();
    EXPECT_EQ(strategytest::drawsTaken, taken) << "no second computer call in the same half";
    // Every opening puts the runners back on hold.
    EXPECT_EQ(EMANAGER_state.runner[0], 14);
    EXPECT_EQ(EMANAGER_state.runner[2], 20);
}

TEST_F(Manager, TheRestoredRecordKeepsThisRunsFlagsAndRefusesBadFields) {
    auto snapshot = std::make_unique<uint8_t[]>(REPLAY_SNAPSHOTBYTES);
    turnon();
    EMANAGER_State saved = EMANAGER_state;
    saved.swing = 5;
    saved.pitcherChoice = 12;
    saved.subState = EMANAGER_SUB_MENU;
    saved.timerBusy = 1;
    saved.loaded = 1;
    saved.peerReady = 1;
    // The record lies at a fixed offset inside the snapshot. The rest of the buffer is zero,
    // because make_unique clears an array.
    std::memcpy(snapshot.get() + REPLAY_SNAPMANAGER, &saved, sizeof saved);
    // The saved record says loaded and this run says not. The restore has to keep this run's
    // answer, or the mode would count on pictures that are not in memory.
    EMANAGER_state.loaded = 0;
    EMANAGER_RestoreState(snapshot.get());
    EXPECT_EQ(EMANAGER_state.swing, 5);
    EXPECT_EQ(EMANAGER_state.pitcherChoice, 12);
    EXPECT_EQ(EMANAGER_state.loaded, 0) << "this run's overlay is not loaded";
    EXPECT_EQ(EMANAGER_state.peerReady, 0);
    EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_OPEN) << "a menu caught open opens again";
    // A set busy flag from the file never stops pacing.
    for (int i = 0; i < 5; i++) EMANAGER_TimerTick();
    // From an empty accumulator five beats give 60, 120, 80, 140 and 100. Ticks come at 120 and
    // 140 only, since 100 does not exceed the limit.
    EXPECT_EQ(GAME_ticksProduced.load(), 2);

    struct Bad {
        const char *what;
        void (*spoil)(EMANAGER_State &);
    };
    const Bad bad[] = {
        {"sub-state", [](EMANAGER_State &r) { r.subState = 10; }},
        {"swing", [](EMANAGER_State &r) { r.swing = 99; }},
        {"chart count", [](EMANAGER_State &r) { r.chartCount = 10; }},
        {"pitcher choice", [](EMANAGER_State &r) { r.pitcherChoice = 25; }},
        {"location", [](EMANAGER_State &r) { r.location = 70; }},
        {"spray zone", [](EMANAGER_State &r) { r.sprayZones[3] = 3; }},
    };
    for (const Bad &b : bad) {
        // Starting again from the good record leaves exactly one bad field in each round, so a
        // check that is missing for one field cannot hide behind another.
        EMANAGER_State spoilt = saved;
        b.spoil(spoilt);
        std::memcpy(snapshot.get() + REPLAY_SNAPMANAGER, &spoilt, sizeof spoilt);
        EMANAGER_RestoreState(snapshot.get());
        EXPECT_EQ(EMANAGER_state.on, 1) << b.what;
        // One bad field rejects the whole record: the swing falls back to 2 although the saved 5
        // was valid. The mode itself stays on, and the sub-state returns to set-up so that the
        // next frame prepares the menu afresh.
        EXPECT_EQ(EMANAGER_state.swing, 2) << b.what << ": the defaults";
        EXPECT_EQ(EMANAGER_state.pitcherChoice, -1) << b.what;
        EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_SETUP) << b.what;
    }
}

// A game saved outside manager mode brings a cleared record: it is taken as it is, without a
// word about bad fields, and the mode stays off.
TEST_F(Manager, AnUnmanagedSnapshotRestoresQuietly) {
    auto snapshot = std::make_unique<uint8_t[]>(REPLAY_SNAPSHOTBYTES);
    EMANAGER_Reset();
    testing::internal::CaptureStdout();
    EMANAGER_RestoreState(snapshot.get());
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.find("out of range"), std::string::npos) << said;
    EXPECT_EQ(EMANAGER_state.on, 0);
    EXPECT_EQ(EMANAGER_IsOn(), 0);
}

// TurnOn, TurnOff and Reset keep the mode's byte in the front-end settings in step with the mode.
// A change to one of them that forgets the byte would make a restored game disagree with its own
// record.
TEST_F(Manager, ASuspendedManagedGameReadsAsManaged) {
    EXPECT_EQ(EMANAGER_IsOn(), 0);
    turnon();
    EXPECT_EQ(EMANAGER_IsOn(), 1);
    EXPECT_EQ(FE_settings.byte(FE_MANAGERMODE), 1) << "the settings a snapshot keeps say so";
    EMANAGER_TurnOff();
    EXPECT_EQ(EMANAGER_IsOn(), 0);
    EXPECT_EQ(FE_settings.byte(FE_MANAGERMODE), 0);
    turnon();
    EMANAGER_Reset();
    EXPECT_EQ(FE_settings.byte(FE_MANAGERMODE), 0) << "a mode left on the controller screen";
}

TEST_F(Manager, ThePaletteKeepsItsSize) {
    // The filler has a zero top byte, unlike the colours the mode writes, so an entry that was
    // left alone is easy to tell from a written one.
    std::vector<uint32_t> palette(256, 0x123456);
    EXPECT_EQ(EMANAGER_CopyPalette(palette.data()), 0) << "off";
    turnon();
    EXPECT_EQ(EMANAGER_CopyPalette(palette.data()), 1);
    // Without loaded pictures the colours below the text colours stay.
    EXPECT_EQ(palette[240], 0x123456u);
    EXPECT_EQ(palette[241], 0xFF010101u);
    EXPECT_EQ(palette[254], 0xFF8D908Du);
    EXPECT_EQ(palette[255], 0x123456u) << "nothing past the 256th colour";
}

TEST_F(Manager, TheChartKeepsTheLastNinePitches) {
    turnon();
    for (int p = 0; p < 10; p++) {
        // RecordPitch sets this latch, and it must be cleared before the next pitch is accepted.
        // After the loop it is left set, which is why the extra pitch at 50 further down changes
        // nothing.
        EMANAGER_state.charted = 0;
        EMANAGER_RecordPitch(p, 2 * p, -10, 11, 30, -5);
    }
    EXPECT_EQ(EMANAGER_state.chartCount, 9);
    // Ten pitches go into nine places: pitch 0 drops out, the others move down, and the newest is
    // always last.
    EXPECT_EQ(EMANAGER_state.chart[0].x, 1);
    EXPECT_EQ(EMANAGER_state.chart[8].x, 9);
    // Width and height are the differences of the edges, 11 - -10 and 30 - -5. The centre is half
    // their sum: 1 / 2 gives 0 and 25 / 2 gives 12.
    EXPECT_EQ(EMANAGER_state.chart[8].zoneW, 21);
    EXPECT_EQ(EMANAGER_state.chart[8].zoneH, 35);
    EXPECT_EQ(EMANAGER_state.chart[8].zoneX, 0) << "halved toward zero";
    EXPECT_EQ(EMANAGER_state.chart[8].zoneY, 12);
    // Once per pitch.
    EMANAGER_RecordPitch(50, 0, 0, 0, 0, 0);
    EXPECT_EQ(EMANAGER_state.chart[8].x, 9);
}

// ---------------------------------------------------------------------------------------
// Link games

TEST_F(Manager, BothHandshakeOrdersCloseBothMenus) {
    linkup(1);
    turnon();
    // The peer is ready first: our start closes at once.
    openmenu();
    EXPECT_EQ(deliver(message(EMANAGER_MSG_READY)), 1);
    EXPECT_EQ(EMANAGER_state.peerReady, 1);
    EXPECT_EQ(EMANAGER_StartPitch(), 1);
    // Two frames are needed here, where a game without a link closes after one. The peer's ready
    // is used up on the way, so it cannot close the following menu too.
    EMANAGER_Update();
    EMANAGER_Update();
    EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_CLOSED);
    EXPECT_EQ(EMANAGER_state.peerReady, 0);
    // We are ready first: we wait for the peer's ready.
    sent.clear();
    openmenu();
    EXPECT_EQ(EMANAGER_StartPitch(), 1);
    EXPECT_EQ(sentkinds(), (std::vector<int>{EMANAGER_MSG_READY}));
    EMANAGER_Update();
    EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_WAITPEER);
    // The tick gate stays shut while this side waits, so neither machine runs ahead. It opens
    // again when the menu has closed.
    EXPECT_EQ(EMANAGER_TickGate(), 0);
    deliver(message(EMANAGER_MSG_READY));
    EMANAGER_Update();
    EMANAGER_Update();
    EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_CLOSED);
    EXPECT_EQ(EMANAGER_TickGate(), 1);
}

TEST_F(Manager, AWithdrawnStartReturnsToTheMenu) {
    linkup(0);
    turnon();
    openmenu();
    EMANAGER_StartPitch();
    // Taking the start back is not settled on this side alone. The sub-state becomes ASKING, and
    // the peer's answer decides whether the menu returns or the wait goes on.
    EXPECT_EQ(EMANAGER_StopWaiting(), 1);
    EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_ASKING);
    // The peer still chooses: back to the menu.
    EXPECT_EQ(deliver(message(EMANAGER_MSG_CHOOSING)), 0);
    EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_MENU);
    // The peer is not in its menu: wait for its ready.
    EMANAGER_StartPitch();
    EMANAGER_StopWaiting();
    deliver(message(EMANAGER_MSG_NOTINMENU));
    EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_WAITPEER);
    // A peer asking while we choose clears its ready and hears that we still choose.
    EMANAGER_state.subState = EMANAGER_SUB_MENU;
    // Set by hand as if the peer had announced itself. Its question withdraws that ready; keeping
    // it would let our start close the menu while the peer is still choosing.
    EMANAGER_state.peerReady = 1;
    sent.clear();
    deliver(message(EMANAGER_MSG_ASK));
    EXPECT_EQ(EMANAGER_state.peerReady, 0);
    EXPECT_EQ(sentkinds(), (std::vector<int>{EMANAGER_MSG_CHOOSING}));
    EMANAGER_state.subState = EMANAGER_SUB_CLOSED;
    sent.clear();
    deliver(message(EMANAGER_MSG_ASK));
    EXPECT_EQ(sentkinds(), (std::vector<int>{EMANAGER_MSG_NOTINMENU}));
}

TEST_F(Manager, CommandsGoToThePeerAndComeBack) {
    linkup(1);
    turnon();
    EXPECT_EQ(EMANAGER_SendCommand(5), 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), size_t(EMANAGER_MSGBYTES));
    int32_t id;
    // The command id is the four bytes from offset 8. Copying them out avoids reading an int
    // through a byte pointer that may not be aligned.
    std::memcpy(&id, sent[0].data() + 8, 4);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(deliver(message(EMANAGER_MSG_COMMAND, 3)), 1);
    EXPECT_EQ(STRATEGY_ChosenCommand(1), 3);
    EXPECT_EQ(deliver(message(EMANAGER_MSG_NEXTPITCHER, -1, 0, 0, 17)), 1);
    EXPECT_EQ(EMANAGER_TakePitcherChoice(), 17);
    // Taking the choice also clears it to -1, so a single message cannot bring in the same pitcher
    // twice.
    EXPECT_EQ(EMANAGER_TakePitcherChoice(), -1);
}

TEST_F(Manager, ThePeersMessagesWaitUntilTheMenuHasOpened) {
    linkup(1);
    turnon();
    EXPECT_EQ(EMANAGER_HoldsLinkMessages(), 0);
    // The menu asked for runs its opening (the half-inning refresh) in our next frame; the
    // peer's commands, sent from its open menu, wait for it.
    EMANAGER_OpenMenu();
    EXPECT_EQ(EMANAGER_HoldsLinkMessages(), 1);
    // One frame is enough. The hold ends with the opening step, one frame before the menu accepts
    // the person's own input.
    EMANAGER_Update();
    EXPECT_EQ(EMANAGER_HoldsLinkMessages(), 0);
}

TEST_F(Manager, ThePeersChatLineIsCutToPrintableText) {
    linkup(1);
    turnon();
    const uint32_t shownAt = 3000;
    tickcount.store(shownAt);
    // Past the two kind bytes there is no zero in the whole message, so a copy that trusts the
    // sender to end the text would run on beyond it.
    std::vector<uint8_t> chat(EMANAGER_CHATBYTES, 'x');
    chat[0] = EMANAGER_MSG_CHAT, chat[1] = 0;
    chat[5] = 0x07; // a bell is dropped
    EXPECT_EQ(deliver(chat), 1) << "no terminator inside the message: cut, not overrun";
    EXPECT_EQ(std::strlen(EMANAGER_peerChat), 79u);
    EXPECT_EQ(std::string(EMANAGER_peerChat).find('\x07'), std::string::npos);
    // The deadline is kept in ticks of a hundredth of a second: 3000 + 500 is 3500. At exactly
    // 3500 the line is already hidden.
    EXPECT_EQ(EMANAGER_state.chatTimer, int32_t(shownAt + 5 * 100));
    tickcount.store(shownAt + 500);
    EMANAGER_Update();
    EXPECT_EQ(EMANAGER_peerChat[0], 0) << "it hides after five seconds";
}

TEST_F(Manager, MalformedMessagesAreRefusedAndFailTheLink) {
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
    };
    // One byte short of the fixed length, which shows that the size is compared exactly and not
    // just checked for room to hold the kind.
    std::vector<uint8_t> shortready = message(EMANAGER_MSG_READY);
    shortready.pop_back();
    std::vector<uint8_t> shortchat(50, 'a');
    shortchat[0] = EMANAGER_MSG_CHAT, shortchat[1] = 0;
    const Case cases[] = {
        {"a short ready", shortready},
        {"a short chat line", shortchat},
        {"an unknown kind", message(111)},
        {"a command id of zero", message(EMANAGER_MSG_COMMAND, 0)},
        {"a command id too high", message(EMANAGER_MSG_COMMAND, 5000)},
        {"a substitution's side", message(EMANAGER_MSG_SUBSTITUTE, -1, 2, 1, 3)},
        {"a substitution's position", message(EMANAGER_MSG_SUBSTITUTE, -1, 0, 10, 3)},
        {"a substitution's slot", message(EMANAGER_MSG_SUBSTITUTE, -1, 0, 1, 25)},
        {"a pitching change off the mound", message(EMANAGER_MSG_PITCHCHANGE, -1, 0, 4, 3)},
        {"a warm-up's switch", message(EMANAGER_MSG_WARMUP, -1, 0, 16, 2)},
        {"a dragged catcher", message(EMANAGER_MSG_DRAG, -1, 1, 0, 0)},
        {"a swap's position", message(EMANAGER_MSG_SWAP, -1, 1, 3, -1)},
        {"a next pitcher's slot", message(EMANAGER_MSG_NEXTPITCHER, -1, 0, 0, 99)},
        {"a next pitcher's b", message(EMANAGER_MSG_NEXTPITCHER, -1, 0, 1, 5)},
    };
    for (const Case &c : cases) {
        // A refused message breaks the link, and a broken link stops further traffic, so each case
        // gets a new connection and a newly switched-on mode.
        linkup(1);
        turnon();
        const EMANAGER_State before = EMANAGER_state;
        const STRATEGY_State strategy = STRATEGY_state;
        EXPECT_EQ(deliver(c.bytes), 0) << c.what;
        // Both records are compared as a whole: a message has to be checked completely before its
        // first field is stored, so that a refusal leaves no half-applied order behind.
        EXPECT_EQ(std::memcmp(&before, &EMANAGER_state, sizeof before), 0) << c.what;
        EXPECT_EQ(std::memcmp(&strategy, &STRATEGY_state, sizeof strategy), 0) << c.what;
        EXPECT_EQ(LINK_IsBroken(), 1) << c.what;
        LINK_Close();
        EMANAGER_Reset();
    }
    // The journal survives the resets in the loop, so the total shows that each case was counted
    // once.
    EXPECT_EQ(EMANAGER_journal.refused, int(std::size(cases)));
}

TEST_F(Manager, NothingIsTakenWhileOffOrWithTheLinkBroken) {
    linkup(1);
    EXPECT_EQ(deliver(message(EMANAGER_MSG_READY)), 0) << "off";
    turnon();
    LINK_MarkFailed();
    EXPECT_EQ(EMANAGER_SendSignal(EMANAGER_MSG_READY), 0);
    EXPECT_EQ(EMANAGER_SendCommand(3), 0);
    // The ready that came while the mode was off must not have been remembered; it would otherwise
    // close the first menu opened later.
    EXPECT_EQ(EMANAGER_state.peerReady, 0);
}

} // namespace

namespace {

TEST_F(Manager, TheWatchdogSparesAnOpenMenu) {
    turnon();
    openmenu();
    GAME_playState = GAME_STATE_MANAGERWAIT;
    PLAYCHECK_Begin("managed");
    // A single step goes past the time limit for a state, so the open menu is the one thing that
    // holds the watchdog back.
    PLAYCHECK_Frame(PLAYCHECK_STATETICKS + 1);
    EXPECT_EQ(PLAYCHECK_Failure(), "") << "the person still chooses";
    // Closed, a state 83 that never moves on is a stall.
    EMANAGER_StartPitch();
    EMANAGER_Update();
    // The play state is still 83, because nobody has called GAME_StateManagerWait since the menu
    // closed. The same step that was excused before now has to count as a stall.
    PLAYCHECK_Frame(PLAYCHECK_STATETICKS + 1);
    EXPECT_NE(PLAYCHECK_Failure(), "");
    PLAYCHECK_Stop();
}

} // namespace
