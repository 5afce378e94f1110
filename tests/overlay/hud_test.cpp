// The overlay list: showing, hiding and the per-tick life of each overlay type, and the
// substitution and injury notices with the commentary they fire.
#include "hud.h"
#include "hudnotice.h"

#include "gameblock.h"
#include "gameloop.h"
#include "gamestate.h"
#include "matchsetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

int dismiss;
int recorded;
int batter;
int dismissPressed() { return dismiss; }
int playRecorded() { return recorded; }
int batterActor() { return batter; }
// Lineup slots: actor i of a side holds slot 20 - i, so that the slot and the index differ.
int actorSlot(int actor) { return 20 - actor % 10; }

class Hud : public ::testing::Test {
  protected:
    void SetUp() override {
        GAME_state = {};
        GAME_state[227] = 1; // a game under way
        GAME_state[5] = 3;   // third inning
        GAME_state[224] = 1; // visitors at bat
        // Full rosters of named players, database ids 100 + slot; nobody on base or at bat.
        for (int side = 0; side < 2; ++side) {
            GAME_state[ROSTER_GS_COUNT + side] = GAME_ROSTERSLOTS;
            for (int slot = 0; slot < GAME_ROSTERSLOTS; ++slot) {
                std::snprintf(GAME_block.names[side][slot], GAME_NAMEBYTES, "Player %d", slot);
                GAME_block.rosterIds[side][slot] = int16_t(100 + slot);
                GAME_block.gamePlayers[size_t(side)][size_t(slot)] = {};
            }
        }
        for (int32_t &r : GAME_block.runners) r = GAME_NONE;
        GAME_block.batter = GAME_NONE;
        dismiss = 0;
        recorded = 1;
        batter = -1;
        HUD_live = {};
        HUD_live.dismissPressed = dismissPressed;
        HUD_live.playRecorded = playRecorded;
        HUD_live.batterActor = batterActor;
        HUD_live.actorSlot = actorSlot;
        HUD_Init();
        HUD_journal.clear();
    }
    static std::vector<int> listed() {
        std::vector<int> types;
        for (int i = 0; i < HUD_overlayCount; ++i) types.push_back(HUD_overlays[i].type);
        return types;
    }
    static const HUD_Overlay *find(int type) {
        for (int i = 0; i < HUD_overlayCount; ++i)
            if (HUD_overlays[i].type == type) return &HUD_overlays[i];
        return nullptr;
    }
    // Ticks until no entry of the type is listed; answers the tick that removed it, or 0
    // when it still stands after `limit` ticks.
    static int ticksToRemoval(int type, int limit = 3000) {
        for (int t = 1; t <= limit; ++t) {
            HUD_UpdateOverlays();
            if (!find(type)) return t;
        }
        return 0;
    }
    static int journalCount(const std::string &prefix) {
        return static_cast<int>(
            std::count_if(HUD_journal.begin(), HUD_journal.end(),
                          [&](const std::string &line) { return line.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(Hud, ShowHideAndIsShown) {
    HUD_Show(HUD_PITCHSPEED, 92);
    HUD_Show(HUD_MESSAGE, "Strike");
    EXPECT_EQ(listed(), (std::vector<int>{12, 13}));
    EXPECT_EQ(HUD_IsShown(HUD_PITCHSPEED), 1);
    EXPECT_EQ(HUD_IsShown(HUD_DUEUP), 0);
    EXPECT_STREQ(find(HUD_MESSAGE)->text, "Strike");

    // Showing an active type neither adds an entry nor replaces its argument.
    HUD_Show(HUD_PITCHSPEED, 75);
    EXPECT_EQ(HUD_overlayCount, 2);
    EXPECT_EQ(find(HUD_PITCHSPEED)->argument, 92);

    // A closing entry is not shown, and showing its type again appends a second entry.
    HUD_Hide(HUD_PITCHSPEED);
    EXPECT_EQ(HUD_IsShown(HUD_PITCHSPEED), 0);
    HUD_Show(HUD_PITCHSPEED, 80);
    EXPECT_EQ(listed(), (std::vector<int>{12, 13, 12}));
    EXPECT_EQ(HUD_overlays[2].argument, 80);
    // Hiding again finds the first, already closing, entry: the later one stays active.
    HUD_Hide(HUD_PITCHSPEED);
    EXPECT_EQ(HUD_overlays[2].state, 0);
    EXPECT_EQ(HUD_IsShown(HUD_PITCHSPEED), 1);

    // The closing entry is gone after one tick; its place goes to the last entry.
    HUD_UpdateOverlays();
    EXPECT_EQ(listed(), (std::vector<int>{12, 13}));
    EXPECT_EQ(HUD_overlays[0].argument, 80);

    // Hiding or asking about a type that is not listed does nothing.
    HUD_Hide(HUD_DUEUP);
    EXPECT_EQ(HUD_overlayCount, 2);
}

TEST_F(Hud, NothingIsShownOutsideALiveDrawnGame) {
    struct Case {
        const char *what;
        int byte, value;
    } cases[] = {{"headless", 236, 1}, {"no game under way", 227, 0}, {"replay playback", 238, 1}};
    for (const Case &c : cases) {
        SetUp();
        GAME_state[c.byte] = static_cast<uint8_t>(c.value);
        HUD_Show(HUD_MESSAGE, "Out");
        HUD_Show(HUD_DUEUP);
        EXPECT_EQ(HUD_overlayCount, 0) << c.what;
        EXPECT_EQ(HUD_IsShown(HUD_MESSAGE), 0) << c.what;
        EXPECT_EQ(journalCount("Show 13 0 \"Out\" ("), 1) << c.what;
    }
    SetUp();
    HUD_Show(-1);
    HUD_Show(20);
    EXPECT_EQ(HUD_overlayCount, 0);
}

// The play waits on the overlays (the first batter comes up once the due-up card has gone),
// so a link game keeps its list alike whether this machine draws or not: the other machine
// may draw, and the two must wait the same ticks.
TEST_F(Hud, ALinkGameKeepsItsOverlaysHeadlessAsADrawnOneDoes) {
    struct Seen {
        int dueUpGoneAt, injuryListed, substitutionListed;
    };
    auto play = [&](int headless) {
        SetUp();
        GAME_linkGame = 1;
        GAME_state[236] = static_cast<uint8_t>(headless);
        GAME_state[5] = 1;   // before the game's first batter
        GAME_state[224] = 1; // the visitors at bat
        HUD_Show(HUD_DUEUP);
        Seen s{ticksToRemoval(HUD_DUEUP), 0, 0};
        HUD_QueueInjury(0, 3);
        HUD_QueueSubstitution(1, 12, 4, 2);
        s.injuryListed = HUD_IsShown(HUD_INJURY);
        s.substitutionListed = HUD_IsShown(HUD_SUBSTITUTION);
        GAME_linkGame = 0;
        return s;
    };
    const Seen drawn = play(0), headless = play(1);
    EXPECT_EQ(drawn.dueUpGoneAt, 242);
    EXPECT_EQ(headless.dueUpGoneAt, drawn.dueUpGoneAt);
    EXPECT_EQ(drawn.injuryListed, 1);
    EXPECT_EQ(headless.injuryListed, drawn.injuryListed);
    EXPECT_EQ(drawn.substitutionListed, 1);
    EXPECT_EQ(headless.substitutionListed, drawn.substitutionListed);
}

TEST_F(Hud, FullListDropsShowsUntilAnEntryIsDone) {
    HUD_Show(HUD_MESSAGE, "Ball");
    for (int type : {0, 1, 2, 5, 6, 7, 8, 10, 11}) HUD_Show(type);
    EXPECT_EQ(HUD_overlayCount, 10);
    HUD_Show(HUD_GROUNDMARKER);
    EXPECT_EQ(HUD_overlayCount, 10);
    EXPECT_EQ(HUD_IsShown(HUD_GROUNDMARKER), 0);
    EXPECT_EQ(HUD_journal.back(), "Show 16 0 (list full)");

    // The message banner is done after 61 ticks; the next show is accepted after that.
    for (int t = 0; t < 60; ++t) HUD_UpdateOverlays();
    HUD_Show(HUD_GROUNDMARKER);
    EXPECT_EQ(HUD_IsShown(HUD_GROUNDMARKER), 0);
    HUD_UpdateOverlays();
    EXPECT_EQ(HUD_IsShown(HUD_MESSAGE), 0);
    HUD_Show(HUD_GROUNDMARKER);
    EXPECT_EQ(HUD_IsShown(HUD_GROUNDMARKER), 1);
    EXPECT_EQ(HUD_overlayCount, 10);
    // The removed first entry took the last one's place.
    EXPECT_EQ(HUD_overlays[0].type, 11);
    EXPECT_EQ(HUD_overlays[9].type, HUD_GROUNDMARKER);
}

TEST_F(Hud, HideAllButMessage) {
    for (int type : {2, 12, 13, 5, 14}) HUD_Show(type);
    HUD_HideAllButMessage();
    EXPECT_EQ(HUD_IsShown(HUD_MESSAGE), 1);
    EXPECT_EQ(HUD_IsShown(HUD_HOMERUNSRBI), 0);
    HUD_UpdateOverlays();
    EXPECT_EQ(listed(), (std::vector<int>{13}));
    EXPECT_EQ(HUD_overlays[0].state, 1);
}

TEST_F(Hud, LifeOfEachTimedType) {
    struct Case {
        const char *what;
        int type, inning, side, demo, press, viewer;
        int removedAt; // tick that removes it; 0 still listed after 3000
    } cases[] = {
        {"message banner", 13, 3, 1, 0, 0, 0, 61},
        {"pitch speed", 12, 3, 1, 0, 0, 0, 92},
        {"HR and RBI box", 2, 3, 1, 0, 0, 0, 462},
        {"HR and RBI box under the replay viewer", 2, 3, 1, 0, 0, 1, 0},
        {"home-run distance", 0, 3, 1, 0, 0, 0, 360},
        {"home-run distance, dismissed", 0, 3, 1, 0, 1, 0, 121},
        {"DUE UP before the first batter", 14, 1, 1, 0, 0, 0, 242},
        {"DUE UP before the first batter, dismissed", 14, 1, 1, 0, 1, 0, 41},
        {"DUE UP later", 14, 1, 0, 0, 0, 0, 202},
        {"DUE UP later, dismissed", 14, 3, 1, 0, 1, 0, 1},
        {"DUE UP in a demo", 14, 3, 1, 1, 0, 0, 52},
        {"DUE UP in a demo, first batter", 14, 1, 1, 1, 0, 0, 92},
        {"score bug gate", 1, 3, 1, 0, 1, 0, 0},
        {"pitch select", 5, 3, 1, 0, 1, 0, 0},
        {"player boxes", 8, 3, 1, 0, 1, 0, 0},
        {"ground marker", 16, 3, 1, 0, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SetUp();
        GAME_state[5] = static_cast<uint8_t>(c.inning);
        GAME_state[224] = static_cast<uint8_t>(c.side);
        GAME_state[196] = static_cast<uint8_t>(c.demo);
        dismiss = c.press;
        HUD_Show(c.type, 0);
        GAME_state[239] = static_cast<uint8_t>(c.viewer);
        EXPECT_EQ(ticksToRemoval(c.type), c.removedAt) << c.what;
    }
}

TEST_F(Hud, SubstitutionNoticesPageThroughTheQueue) {
    for (int i = 0; i < 7; ++i) EXPECT_EQ(HUD_QueueSubstitution(0, 10 + i, i, i % 9), 0);
    EXPECT_EQ(listed(), (std::vector<int>{HUD_SUBSTITUTION}));
    EXPECT_EQ(HUD_substitutionTeam, 0);

    // Pages of 3, 3 and 1: each new page starts at step 3, so only the first fires
    // commentary, for all seven notices.
    std::vector<int> counts{HUD_substitutionQueue.count[0]};
    std::vector<int> pageStarts;
    for (int t = 0; t < 2000 && find(HUD_SUBSTITUTION); ++t) {
        HUD_UpdateOverlays();
        if (HUD_substitutionQueue.count[0] != counts.back()) {
            counts.push_back(HUD_substitutionQueue.count[0]);
            if (find(HUD_SUBSTITUTION)) pageStarts.push_back(find(HUD_SUBSTITUTION)->state);
        }
    }
    EXPECT_EQ(counts, (std::vector<int>{7, 4, 1, 0}));
    EXPECT_EQ(pageStarts, (std::vector<int>{4, 4}));
    // Team 0 fields: each change is spoken by its fielding slot (a pitcher in the 3rd, 0),
    // with the incoming player's id, the preamble with the team's id.
    EXPECT_EQ(journalCount("SubstitutionPreamble 1 110 0 0"), 1);
    std::vector<std::string> spoken;
    for (const std::string &line : HUD_journal)
        if (line.rfind("Substitution ", 0) == 0) spoken.push_back(line);
    EXPECT_EQ(spoken, (std::vector<std::string>{"Substitution 1 110 0", "Substitution 0 111 0",
                                                "Substitution 3 112 0", "Substitution 4 113 0",
                                                "Substitution 2 114 0", "Substitution 5 115 0",
                                                "Substitution 9 116 0"}));
    EXPECT_EQ(HUD_IsShown(HUD_SUBSTITUTION), 0);
}

TEST_F(Hud, SubstitutionNoticesOfBothTeams) {
    HUD_QueueSubstitution(1, 12, 3, 1);
    for (int i = 0; i < 9; ++i) HUD_QueueSubstitution(0, 14, 5, 2);
    EXPECT_EQ(HUD_QueueSubstitution(0, 14, 5, 2), 0);
    EXPECT_EQ(HUD_QueueSubstitution(0, 14, 5, 2), 1) << "an eleventh notice is dropped";
    EXPECT_EQ(HUD_QueueSubstitution(2, 14, 5, 2), 1);
    EXPECT_EQ(HUD_substitutionTeam, 1);

    // Held at step 1 while an injury notice is up.
    HUD_QueueInjury(0, 4);
    for (int t = 0; t < 50; ++t) HUD_UpdateOverlays();
    EXPECT_EQ(find(HUD_SUBSTITUTION)->state, 1);
    HUD_Hide(HUD_INJURY);
    HUD_injuryQueue.count[0] = 0;
    HUD_UpdateOverlays();

    // A dismiss press past step 180 ends team 1's only page; team 0's starts from 0 and
    // fires its own commentary.
    while (find(HUD_SUBSTITUTION)->state <= 181) HUD_UpdateOverlays();
    EXPECT_EQ(journalCount("SubstitutionPreamble 0 112 0 1"), 1);
    dismiss = 1;
    HUD_UpdateOverlays();
    dismiss = 0;
    EXPECT_EQ(HUD_substitutionTeam, 0);
    EXPECT_EQ(find(HUD_SUBSTITUTION)->state, 1);
    EXPECT_EQ(HUD_substitutionQueue.count[1], 0);
    HUD_UpdateOverlays();
    HUD_UpdateOverlays();
    EXPECT_EQ(journalCount("SubstitutionPreamble 3 114 0 0"), 1);
    EXPECT_EQ(journalCount("Substitution 3 114 0"), 10);
}

TEST_F(Hud, SubstitutionRoleCodes) {
    // Relief pitchers by inning and rating flag; the fielding slots' own codes; the batting
    // side's runner and pinch hitters; a notice whose slot holds no player is not spoken.
    GAME_state[GAME_BATTINGSIDE] = 1;
    GAME_block.gamePlayers[0][7].w[0] = 0x10u << 16; // the rating flag
    GAME_actors[12].teamBits = GAME_TB_SIDE | 20;    // side 1, slot 20 on second
    GAME_actors[12].flagWord = 0;
    GAME_block.runners[2] = 12;
    GAME_actors[15].teamBits = GAME_TB_SIDE | 21; // slot 21 bats
    GAME_actors[15].flagWord = 0;
    GAME_block.batter = 15;
    GAME_actors[16].teamBits = GAME_TB_SIDE | 22; // slot 22 on first, bit 0 set
    GAME_actors[16].flagWord = 1;
    GAME_block.runners[1] = 16;
    const struct {
        int team, incoming, position, inning, role;
    } cases[] = {
        {0, 6, 1, 6, 6},   {0, 7, 1, 6, 56}, {0, 6, 1, 5, 0},  {0, 7, 1, 5, 50},
        {0, 3, 0, 1, 1},   {0, 3, 4, 1, 2},  {0, 3, 6, 1, 9},  {0, 3, 8, 1, 7},
        {0, 3, 9, 1, 12},  {1, 20, 3, 1, 10}, {1, 21, 1, 1, 13}, {1, 21, 5, 1, 11},
        {1, 22, 5, 1, 5},  {1, 23, 0, 1, 1},
    };
    for (const auto &c : cases) {
        HUD_substitutionQueue.count[c.team] = 1;
        HUD_substitutionQueue.incoming[c.team][0] = uint8_t(c.incoming);
        HUD_substitutionQueue.position[c.team][0] = uint8_t(c.position);
        GAME_state[GAME_INNING] = uint8_t(c.inning);
        EXPECT_EQ(HUD_SubstitutionRole(c.team, 0), c.role)
            << c.team << " " << c.incoming << " " << c.position << " " << c.inning;
    }
    GAME_state[ROSTER_GS_COUNT + 0] = 5; // slots 5 and up hold nobody
    HUD_substitutionQueue.count[0] = 1;
    HUD_substitutionQueue.incoming[0][0] = 6;
    EXPECT_EQ(HUD_SubstitutionRole(0, 0), -1);
    GAME_block.names[0][2][0] = 0;
    EXPECT_EQ(HUD_RosterPlayer(0, 2), 0);
    EXPECT_EQ(HUD_RosterPlayer(0, 3), 1);
    EXPECT_EQ(HUD_RosterPlayer(0, 25), 0);
    HUD_substitutionQueue.count[0] = 0;
}

TEST_F(Hud, InjuryNotices) {
    // Team 1 bats; its actor 3 (slot 17) is the batter.
    batter = 13;
    EXPECT_EQ(HUD_QueueInjury(1, 3), 0);
    EXPECT_EQ(HUD_QueueInjury(1, 3), 0) << "already queued";
    EXPECT_EQ(HUD_injuryQueue.count[1], 1);
    EXPECT_EQ(HUD_injuryQueue.slot[1][0], 17);
    EXPECT_EQ(HUD_QueueInjury(0, 1), 0);
    EXPECT_EQ(HUD_injuryTeam, 1);
    EXPECT_EQ(listed(), (std::vector<int>{HUD_INJURY}));
    EXPECT_EQ(HUD_QueueInjury(0, 10), 1);

    // Held at step 1 until the play has been recorded.
    recorded = 0;
    for (int t = 0; t < 400; ++t) HUD_UpdateOverlays();
    EXPECT_EQ(find(HUD_INJURY)->state, 1);
    recorded = 1;
    HUD_UpdateOverlays();
    HUD_UpdateOverlays();
    EXPECT_EQ(HUD_journal.back(), "PBP_InjuryOnPlay 1 17 2");

    // After 360 steps the second team's notice starts at step 3, with no commentary.
    while (HUD_injuryTeam == 1) HUD_UpdateOverlays();
    EXPECT_EQ(find(HUD_INJURY)->state, 4);
    EXPECT_EQ(HUD_injuryQueue.count[1], 0);
    EXPECT_EQ(ticksToRemoval(HUD_INJURY), 358);
    EXPECT_EQ(journalCount("PBP_InjuryOnPlay"), 1);

    // A full queue refuses the eleventh player.
    for (int i = 0; i < 10; ++i) HUD_injuryQueue.slot[0][i] = static_cast<uint8_t>(i);
    HUD_injuryQueue.count[0] = 10;
    EXPECT_EQ(HUD_QueueInjury(0, 0), 1);
}

TEST_F(Hud, InjuryCommentaryCodes) {
    struct Case {
        int team, actor, batter;
        const char *fired; // nullptr: nothing
    } cases[] = {
        {1, 3, 13, "PBP_InjuryOnPlay 1 17 2"}, // the batter
        {1, 5, 13, "PBP_InjuryOnPlay 1 15 1"}, // another player of the batting team
        {0, 0, 13, "PBP_InjuryOnPlay 0 20 3"}, // the catcher
        {0, 1, 13, "PBP_InjuryOnPlay 0 19 0"}, // the pitcher
        {0, 7, 13, "PBP_InjuryOnPlay 0 13 4"}, // a fielder
        {0, 9, 13, "PBP_InjuryOnPlay 0 11 4"},
    };
    for (const Case &c : cases) {
        SetUp();
        batter = c.batter;
        HUD_QueueInjury(c.team, c.actor);
        HUD_UpdateOverlays();
        HUD_UpdateOverlays();
        HUD_UpdateOverlays();
        EXPECT_EQ(journalCount("PBP_InjuryOnPlay"), 1) << c.fired;
        EXPECT_EQ(journalCount(c.fired), 1) << c.fired;
    }
    // A queued player no actor holds any longer fires nothing.
    SetUp();
    HUD_QueueInjury(0, 2);
    HUD_injuryQueue.slot[0][0] = 30;
    for (int t = 0; t < 5; ++t) HUD_UpdateOverlays();
    EXPECT_EQ(journalCount("PBP_InjuryOnPlay"), 0);
}

// The final score holds the game-over states until it has been shown: 600 ticks, or a
// dismiss press once 240 have passed; never in a derby or during replay playback.
TEST_F(Hud, FinalScoreClearsThePostGameFlag) {
    static uint8_t flag;
    static int ticks;
    HUD_live.postGameFlag = [] { return &flag; };
    HUD_live.frameTicks = [] { return ticks; };
    struct Case {
        const char *what;
        int frameTicks, press, derby, replay;
        int clearedAt; // frame that clears the flag; 0 none within 1000
    } cases[] = {
        {"four ticks a frame", 4, 0, 0, 0, 150}, {"ten ticks a frame", 10, 0, 0, 0, 60},
        {"dismissed", 4, 1, 0, 0, 60},           {"derby", 4, 1, 1, 0, 0},
        {"replay playback", 4, 1, 0, 1, 0},
    };
    for (const Case &c : cases) {
        HUD_postGameTimer = 12345;
        flag = 1;
        ticks = c.frameTicks;
        dismiss = c.press;
        GAME_state[265] = static_cast<uint8_t>(c.derby);
        GAME_state[238] = static_cast<uint8_t>(c.replay);
        int cleared = 0;
        for (int frame = 1; frame <= 1000 && !cleared; ++frame) {
            HUD_DrawFrame();
            if (flag == 0)
                cleared = frame;
            else
                EXPECT_EQ(flag, c.derby || c.replay ? 1 : 2) << c.what;
        }
        EXPECT_EQ(cleared, c.clearedAt) << c.what;
    }
    // No flag to watch: drawing changes nothing.
    HUD_live.postGameFlag = nullptr;
    GAME_state[265] = GAME_state[238] = 0;
    flag = 1;
    HUD_DrawFrame();
    EXPECT_EQ(flag, 1);
}

// A notice whose overlay a full list dropped is shown once an entry leaves, so its queue
// is presented and emptied instead of standing full for the rest of the game.
TEST_F(Hud, NoticeDroppedByAFullListIsShownAgain) {
    for (int type : {0, 1, 2, 5, 6, 7, 8, 10, 11, 15}) HUD_Show(type);
    ASSERT_EQ(HUD_overlayCount, HUD_MAXOVERLAYS);
    EXPECT_EQ(HUD_QueueSubstitution(1, 3, 4, 5), 0);
    EXPECT_EQ(HUD_QueueInjury(0, 2), 0);
    EXPECT_EQ(HUD_IsShown(HUD_SUBSTITUTION), 0);
    EXPECT_EQ(HUD_IsShown(HUD_INJURY), 0);
    HUD_Hide(1);
    HUD_Hide(5);
    HUD_UpdateOverlays();
    EXPECT_EQ(HUD_IsShown(HUD_SUBSTITUTION), 1);
    EXPECT_EQ(HUD_IsShown(HUD_INJURY), 1);
    EXPECT_EQ(HUD_substitutionTeam, 1);
    // Both notices run their course and their queues empty.
    EXPECT_GT(ticksToRemoval(HUD_INJURY), 0);
    EXPECT_GT(ticksToRemoval(HUD_SUBSTITUTION), 0);
    EXPECT_EQ(HUD_substitutionQueue.count[1], 0);
    EXPECT_EQ(HUD_injuryQueue.count[0], 0);
    // Out-of-range requests are refused.
    EXPECT_EQ(HUD_QueueSubstitution(0, 40, 1, 2), 1);
    EXPECT_EQ(HUD_QueueSubstitution(0, 1, 1, 12), 1);
    EXPECT_EQ(HUD_QueueInjury(0, 10), 1);
    EXPECT_EQ(HUD_QueueInjury(-1, 0), 1);
}

TEST_F(Hud, InitEmptiesTheListAndQueues) {
    HUD_Show(HUD_MESSAGE, "Safe");
    HUD_QueueInjury(1, 2);
    HUD_QueueSubstitution(0, 1, 2, 3);
    HUD_ShowCaptionPanel();
    HUD_ShowPlayerBoxes();
    EXPECT_EQ(HUD_IsCaptionPanelShown(), 1);
    HUD_Init();
    EXPECT_EQ(HUD_overlayCount, 0);
    EXPECT_EQ(HUD_injuryQueue.count[1], 0);
    EXPECT_EQ(HUD_substitutionQueue.count[0], 0);
    EXPECT_EQ(HUD_IsCaptionPanelShown(), 0);
    EXPECT_EQ(HUD_infoBoxFlag, 0);
    // A headless game queues notices but lists nothing.
    GAME_state[236] = 1;
    EXPECT_EQ(HUD_QueueInjury(1, 2), 0);
    EXPECT_EQ(HUD_overlayCount, 0);
}

} // namespace
