// The manager journal: its reader's checks, the file's round trip, what a recording holds
// (the mode's changes between ticks, not those of the game's calls inside a tick) and a
// replay that hands each record to the receiver at its tick and closes the menu on a 101.
#include "strategyfixture.h"

#include "controller.h"
#include "emanagerjournal.h"
#include "gamestate.h"
#include "link.h"
#include "testutil.h"

#include <cstring>
#include <string>
#include <vector>

using strategytest::StrategyFixture;

namespace {

// The fields stand in the order EMANAGER_BuildMessage takes them, so a braced list such as {108,
// 5, -1, 6, -900, 3000} reads as that call's arguments after the buffer.
struct Rec {
    int kind;
    int32_t tick, id, a, b, c;
};

// Lays the records end to end after the head, so record n, counted from 1, starts at
// EMANAGER_JOURNALHEAD + (n - 1) * EMANAGER_MSGBYTES. Nothing is checked here: kinds and tick
// order go in as given, which lets the tests build journals the reader must refuse.
std::vector<uint8_t> journal(const std::vector<Rec> &records) {
    std::vector<uint8_t> bytes(EMANAGER_journalMagic, EMANAGER_journalMagic + EMANAGER_JOURNALHEAD);
    for (const Rec &r : records) {
        uint8_t m[EMANAGER_MSGBYTES];
        EMANAGER_BuildMessage(m, r.kind, r.tick, r.id, r.a, r.b, r.c);
        bytes.insert(bytes.end(), m, m + EMANAGER_MSGBYTES);
    }
    return bytes;
}

// The journal, the overlay's state and the tick clock are globals that outlive a test, so both
// ends of the fixture reset the journal and the overlay. Tests start idle at tick 1000, the tick
// their first records carry.
class Journal : public StrategyFixture {
  protected:
    void SetUp() override {
        StrategyFixture::SetUp();
        EMANAGER_Reset();
        EMANAGER_journal = {};
        CONTROLLER_SetMode(&CONTROLLER_slots[0], 3);
        GAME_state[GAME_CONTROLLERSIDES + 0] = 1; // the managed side bats
        GAME_tickClock.store(1000);
        EMANAGER_TurnOn();
        EMANAGER_SetDefaults();
        EMANAGER_Update(); // set-up -> idle
    }
    void TearDown() override {
        EMANAGER_JournalStop();
        EMANAGER_Reset();
        StrategyFixture::TearDown();
    }
    // The records held, as (kind, tick, id) triples.
    static std::vector<std::vector<int32_t>> held() {
        const std::vector<uint8_t> &b = EMANAGER_JournalBytes();
        std::vector<std::vector<int32_t>> out;
        for (size_t at = EMANAGER_JOURNALHEAD; at + EMANAGER_MSGBYTES <= b.size();
             at += EMANAGER_MSGBYTES) {
            int32_t tick, id;
            std::memcpy(&tick, &b[at + 4], 4);
            std::memcpy(&id, &b[at + 8], 4);
            out.push_back({b[at] | b[at + 1] << 8, tick, id});
        }
        return out;
    }
    // Goes through a real file, so a replay begins as EMANAGER_JournalRead starts it. A failed
    // assertion here returns from this helper only; the calling test runs on.
    static void replay(const std::vector<Rec> &records) {
        qvtest::TempDir dir;
        const std::string file = (dir.path() / "j.bin").string();
        const std::vector<uint8_t> bytes = journal(records);
        qvtest::writefile(file, std::string(bytes.begin(), bytes.end()));
        std::string error;
        ASSERT_TRUE(EMANAGER_JournalRead(file, &error)) << error;
    }
};

TEST_F(Journal, TheReaderNamesWhatItRefuses) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char *says; // "" passes
    };
    std::vector<uint8_t> cut = journal({{105, 5, 3, 0, 0, 0}});
    cut.pop_back();
    std::vector<uint8_t> unused = journal({{105, 5, 3, 0, 0, 0}, {101, 6, -1, 0, 0, 0}});
    // Byte 2 of the second record, between the kind and the tick: one whole record is skipped
    // after the head.
    unused[size_t(EMANAGER_JOURNALHEAD) + size_t(EMANAGER_MSGBYTES) + 2] = 1;
    std::vector<uint8_t> head = journal({});
    head[3] = 'X';
    // Records are counted from 1 in the messages. Two records may share a tick, as the pair at 5
    // does; only a step back, 50 to 49, is refused.
    const Case cases[] = {
        {journal({}), ""},
        {journal({{105, 5, 3, 0, 0, 0}, {108, 5, -1, 6, -900, 3000}, {101, 9, -1, 0, 0, 0}}), ""},
        {head, "no QVMJRNL1 head"},
        {{'Q', 'V'}, "no QVMJRNL1 head"},
        {cut, "record 1 is cut short"},
        {journal({{105, 5, 3, 0, 0, 0}, {103, 6, -1, 0, 0, 0}}), "record 2 is of kind 103"},
        {journal({{2, 5, 0, 0, 0, 0}}), "record 1 is of kind 2"},
        {unused, "record 2 has its unused bytes set"},
        {journal({{105, 50, 3, 0, 0, 0}, {105, 49, 4, 0, 0, 0}}),
         "record 2 goes back to tick 49 after tick 50"},
    };
    for (const Case &c : cases) {
        std::string error;
        EXPECT_EQ(EMANAGER_JournalParse(c.bytes.data(), c.bytes.size(), &error), !*c.says)
            << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // A file names itself in its error.
    std::string error;
    EXPECT_FALSE(EMANAGER_JournalRead("/nonexistent/j.bin", &error));
    EXPECT_NE(error.find("/nonexistent/j.bin is missing"), std::string::npos) << error;
    EXPECT_EQ(EMANAGER_JournalReplaying(), 0);
}

TEST_F(Journal, ARecordingHoldsTheChangesBetweenTicksAndRoundTrips) {
    // Recording starts before the menu opens, so the commands sent by the opening itself are held
    // too.
    EMANAGER_JournalRecord();
    EMANAGER_OpenMenu();
    EMANAGER_Update(); // the opening: the half-inning refresh and the runners' reset
    GAME_tickClock.store(1010);
    EMANAGER_SendCommand(4); // a click
    EMANAGER_SendLinkMessage(EMANAGER_MSG_DRAG, 6, -2000, 3000);
    EMANAGER_SendSignal(EMANAGER_MSG_ASK); // a link handshake: no change of the game
    EMANAGER_RefreshStrategy();            // the game's call inside a tick
    EMANAGER_Update();
    // The press comes while the clock still reads 1010, yet the closing record carries 1012: it is
    // written by the update that closes the menu, not by this call.
    EXPECT_EQ(EMANAGER_StartPitch(), 1);
    GAME_tickClock.store(1012);
    EMANAGER_Update(); // closes on the start button
    // Five records from the opening, the click and the drag at 1010, then the close. The handshake
    // and the refresh leave none. A drag has -1 as its id, since its position travels in the next
    // field.
    const std::vector<std::vector<int32_t>> expect = {
        {105, 1000, 116}, {105, 1000, 115}, {105, 1000, 14}, {105, 1000, 17},
        {105, 1000, 20},  {105, 1010, 4},   {108, 1010, -1}, {101, 1012, -1}};
    EXPECT_EQ(held(), expect);
    EXPECT_NE(EMANAGER_JournalTally().blocks, 0u) << "the block chained at the close";

    qvtest::TempDir dir;
    const std::string file = (dir.path() / "j.bin").string();
    std::string error;
    ASSERT_TRUE(EMANAGER_JournalWrite(file, &error)) << error;
    // Copied before the read, so that the comparison below does not hold the journal against
    // itself.
    const std::vector<uint8_t> written = EMANAGER_JournalBytes();
    ASSERT_TRUE(EMANAGER_JournalRead(file, &error)) << error;
    EXPECT_EQ(EMANAGER_JournalBytes(), written);
    EXPECT_EQ(EMANAGER_JournalTally().records, 8);
}

TEST_F(Journal, AReplayAppliesEachRecordAtItsTickAndClosesTheMenu) {
    // The last two records share tick 1003, so one call of the gate has to apply both.
    replay({{105, 1000, 5, 0, 0, 0}, {105, 1003, 6, 0, 0, 0}, {101, 1003, -1, 0, 0, 0}});
    EMANAGER_OpenMenu();
    EXPECT_EQ(EMANAGER_TickGate(), 0) << "an opening menu holds the ticks";
    EMANAGER_Update();
    EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_MENU) << "no menu work: the journal has it";
    // The overlay's own sending changes nothing while the journal is replayed.
    EMANAGER_SendCommand(3);
    EXPECT_NE(STRATEGY_ChosenCommand(1), 3);
    std::vector<int> swings;
    // The clock is set before each gate call, since the gate applies what is due by then. Tick
    // 1000 brings 5, 1001 and 1002 bring nothing, 1003 brings 6 and the close, and 1004 finds the
    // journal spent. The menu must therefore still be open up to 1002.
    for (int32_t tick = 1000; tick <= 1004; tick++) {
        GAME_tickClock.store(tick);
        EXPECT_EQ(EMANAGER_TickGate(), 1);
        swings.push_back(STRATEGY_ChosenCommand(1));
        if (tick < 1003) {
            EXPECT_EQ(EMANAGER_MenuDone(), 0);
        }
    }
    EXPECT_EQ(swings, (std::vector<int>{5, 5, 5, 6, 6}));
    EXPECT_EQ(EMANAGER_MenuDone(), 1) << "closed by its record";
    EXPECT_EQ(EMANAGER_JournalTally().applied, 3);
    EXPECT_EQ(EMANAGER_JournalTally().late, 0);
    EXPECT_TRUE(EMANAGER_JournalFailure().empty());
    // The game's call inside a tick still acts in a replay.
    EXPECT_EQ(EMANAGER_JournalSkips(), 1);
    // Raising the counter stands for being inside a tick's call. It is global, so it is put back
    // afterwards.
    EMANAGER_tickCall++;
    EXPECT_EQ(EMANAGER_JournalSkips(), 0);
    EMANAGER_tickCall--;
}

TEST_F(Journal, ARecordTheReplayCannotTakeStopsItNamed) {
    struct Case {
        Rec record;
        const char *says;
    };
    const Case cases[] = {
        {{101, 1000, -1, 0, 0, 0}, "record 1 closes a menu that is not open"},
        {{106, 1000, -1, 0, 4, 30}, "record 1 was refused by the receiver"},
    };
    for (const Case &c : cases) {
        // The second record is due at 1001 as well, so only the stop can keep it from being
        // applied. The expected count of 1 is the refused record itself.
        replay({c.record, {105, 1001, 5, 0, 0, 0}});
        // The close must find no menu open, while the other record needs one so that the refusal
        // comes from the receiver.
        if (c.record.kind != 101) {
            EMANAGER_OpenMenu();
            EMANAGER_Update();
        }
        GAME_tickClock.store(1001);
        EMANAGER_TickGate();
        EXPECT_NE(EMANAGER_JournalFailure().find(c.says), std::string::npos)
            << EMANAGER_JournalFailure();
        EXPECT_EQ(EMANAGER_JournalTally().applied, 1) << "nothing after the refusal";
        // Both cases run within one SetUp, so the replay, the open menu and the link's failed flag
        // are cleared by hand before the next.
        EMANAGER_JournalStop();
        EMANAGER_state.subState = EMANAGER_SUB_IDLE;
        LINK_session.failed.store(0);
    }
}

} // namespace
