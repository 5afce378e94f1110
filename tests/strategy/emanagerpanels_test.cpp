// The manager overlay's data panels on a layout holding every widget and the sixteen grids:
// the hitting chart's shares and frames, the situation columns, the pitch chart and its
// marks from the event log, the roster click rules (pinch hitters, the pitcher's place,
// swaps, appeared players), the bullpen rules, and every move clicked on one machine and
// received as the peer's message on another leaving the same game.
#include "managerfixture.h"

#include "atbat.h"
#include "bullpen.h"
#include "controller.h"
#include "emanagerctl.h"
#include "emanagerfield.h"
#include "emanagerpanels.h"
#include "eventlog.h"
#include "fe.h"
#include "fegrid.h"
#include "felayout.h"
#include "femenu.h"
#include "fewidget.h"
#include "gameloop.h"
#include "gamestate.h"
#include "link.h"
#include "mem.h"
#include "stats.h"
#include "timer.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using strategytest::ManagerFixture;

namespace {

bool chartlist(std::string_view name) {
    for (const EMANAGER_ChartList &l : EMANAGER_chartLists)
        if (name == l.name) return true;
    return false;
}

// Every widget of the table (the hitting chart's lists as picture lists, its shares as
// texts, the rest as buttons), then the grids, each 400 pixels high at the top left.
std::string layout() {
    std::vector<std::string> lines{"Screen:S,0,0,0,640,480,0"};
    for (int w = 0; w < EMANAGER_WIDGETS; w++) {
        const std::string name = EMANAGER_widgetNames[w];
        if (chartlist(name)) {
            lines.push_back(" ShapeList:" + name + ",0,0,0,40,40,-1,26,1,0,0,256");
        } else if (name.find("HCHART") != std::string::npos &&
                   name.find("GRP") == std::string::npos) {
            lines.push_back(" Text:" + name + ",0,0,0,26,14,0,0,0,,1,255,255,255,0,0,0,0,0,0,0");
        } else {
            const std::string box = "0,450,20,20";
            lines.push_back(" Button:" + name + ",0," + box + ",1");
            for (const char *face : {"NORMAL", "PRESSED", "HIGHLIGHT", "DISABLE"})
                lines.push_back(std::string("  Shape:BTN_") + face + "," +
                                (std::string_view(face) == "NORMAL" ? "0," : "-1,") + box +
                                ",-1,BN,1");
        }
    }
    for (const EMANAGER_GridDef &d : EMANAGER_gridDefs)
        lines.push_back(std::string(" DataGrid:") + d.name +
                        ",0,0,0,300,400,0,1,0,1,30,60,110,0,40,9,1,24,40,64,1,32,52,80,1,140,160,"
                        "190,230,190,60,240,150,30,1,0,256");
    lines.push_back("END");
    std::string text;
    for (const std::string &l : lines) text += l + "\r\n";
    return text;
}

std::vector<std::vector<uint8_t>> sent; // what this machine sent its peer
void peersent(const uint8_t *data, int length) { sent.emplace_back(data, data + length); }
void peerpoll() {}
const LINK_Peer peer = {peersent, peerpoll};

class Panels : public ManagerFixture {
  protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        // Controller slot 0 is the computer's and plays side 1, which bats.
        turnmanageron(1);
        EMANAGER_panelJournal = {};
        std::memset(ATBAT_bullpen, 255, sizeof ATBAT_bullpen);
        FE_settings.byte(FE_DHRULE) = 0;
        GAME_tickClock.store(1000);
        for (int side = 0; side < 2; side++) {
            for (int k = 0; k < 9; k++) GAME_block.battingOrder[side][k] = uint8_t(k);
            for (int slot = 0; slot < GAME_ROSTERSLOTS; slot++) STATS_ClearAppeared(side, slot);
        }
        const std::string text = layout();
        FELAYOUTSTRUCT *root = nullptr;
        ASSERT_EQ(FE_ParseLayout(text.data(), int32_t(text.size()), &root, "emanager.fel"), 1);
        ASSERT_EQ(EMANAGER_BindControls(root), -1);
        ASSERT_EQ(EMANAGER_BindPanels(root), -1);
        sent.clear();
    }
    void TearDown() override {
        if (GAME_linkGame) LINK_Close();
        GAME_linkGame = 0;
        CONTROLLER_linkRole = -1;
        EMANAGER_UnbindPanels();
        EMANAGER_UnbindControls();
        FE_FreeLayout();
        EMANAGER_Reset();
        ManagerFixture::TearDown();
    }
    static FELAYOUTSTRUCT *grid(int id) { return EMANAGER_GridNode(id); }
    // The row on which a grid shows a slot, -1 when it does not.
    static int rowof(int id, int slot) {
        const FE_DataGridBlock *b = grid(id)->grid;
        for (int r = 1; r < b->rows; r++)
            if (b->rowData[r] == slot) return r;
        return -1;
    }
    static std::string cell(int id, int row, int column) {
        const FE_GridCell *c = FE_GridCellAt(grid(id), row, column);
        return c ? c->text : "";
    }
    // A click on a row of a grid, the pointer held on it as a person's click leaves it.
    static void click(int id, int row) {
        FELAYOUTSTRUCT *g = grid(id);
        const FE_DataGridBlock *b = g->grid;
        ASSERT_GE(row, b->firstRow) << "the row is in view";
        FE_menuInput.mouseX = g->x + 20;
        FE_menuInput.mouseY = g->y + (1 + row - b->firstRow) * b->rowHeight + 1;
        ASSERT_NE(g->onPress, nullptr);
        g->onPress(g);
    }
    static void clickslot(int id, int slot) {
        const int row = rowof(id, slot);
        ASSERT_GT(row, 0) << "slot " << slot << " is listed";
        click(id, row);
    }
    static void offence(int page) {
        GAME_state[GAME_CONTROLLERSIDES + 0] = 1; // the managed side bats
        EMANAGER_state.managedBats = 1;
        EMANAGER_state.rosterPage = page;
        EMANAGER_RefreshPanels();
    }
    static void defence(int page) {
        GAME_state[GAME_CONTROLLERSIDES + 0] = 0; // the managed side fields
        EMANAGER_state.managedBats = 0;
        EMANAGER_state.defenceRosterPage = page;
        EMANAGER_RefreshPanels();
    }
    static int slotat(int side, int position) {
        return int(GAME_actors[10 * side + position].teamBits & GAME_TB_SLOT);
    }
    static void appeared(int side, int slot) { STATS_MarkAppeared(side * 32 + slot); }
    // The game block's bytes that a link game's two machines hold alike.
    static std::vector<uint8_t> blockbytes() {
        const auto *block = reinterpret_cast<const uint8_t *>(&GAME_block);
        return std::vector<uint8_t>(block, block + GAME_CLEARBYTES);
    }
    // Side 0's starter (slot 1) throws four kinds of pitch, its reliever (slot 16) two.
    static void starterandreliever() {
        auto record = [](int slot) {
            return &GAME_block.gamePitchers[0][GAME_state[STATS_GS_PITCHERINDEX + slot]];
        };
        for (int type = 0; type < 9; type++) {
            ATBAT_SetTypeFields(record(1), type, type < 4 ? 60 : 0, 70, 80);
            ATBAT_SetTypeFields(record(16), type, type < 2 ? 60 : 0, 70, 80);
        }
    }
    // The other machine's word that it is ready for the pitch, taken here.
    static void peerready() {
        uint8_t ready[EMANAGER_MSGBYTES];
        EMANAGER_BuildMessage(ready, EMANAGER_MSG_READY, 1000, -1, 0, 0, 0);
        ASSERT_EQ(LINK_Deliver(ready, EMANAGER_MSGBYTES), 1);
        uint8_t buffer[LINK_MAXDATA];
        EMANAGER_ReceiveLinkMessage(buffer, LINK_PeekData(buffer, LINK_MAXDATA));
    }
    static void linkup() {
        LINK_Connect(&peer);
        GAME_linkGame = 1;
        CONTROLLER_linkRole = 1;
    }
};

// The alignment grids under their headers "If Algmnt" and "Of Algmnt": the infield's depth,
// then the outfield's, on both pages.
TEST_F(Panels, TheAlignmentGridsShowBothDepthsUnderTheirHeaders) {
    EMANAGER_state.ifDepth = 528;
    EMANAGER_state.ofDepth = 672;
    for (int id : {EMANAGER_DEFALIGNDG, EMANAGER_OFFDEFALIGNDG}) {
        if (id == EMANAGER_OFFDEFALIGNDG)
            offence(0);
        else
            defence(9); // the panels' refresh writes the depths
        EXPECT_EQ(cell(id, 0, 0), "If Algmnt") << id;
        EXPECT_EQ(cell(id, 0, 1), "Of Algmnt") << id;
        EXPECT_EQ(cell(id, 1, 0), "Deep") << id;
        EXPECT_EQ(cell(id, 1, 1), "Shallow") << id;
    }
}

TEST_F(Panels, TheHittingChartSharesAndTheirFrames) {
    struct Case {
        int balls[9];
        EMANAGER_Shares shares;
    };
    const Case cases[] = {
        {{1, 1, 2, 1, 1, 1, 1, 1, 1}, {30, 30, 40}}, {{1, 1, 1, 0, 0, 0, 0, 0, 0}, {34, 33, 33}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0}},    {{0, 2, 1, 0, 0, 0, 0, 0, 0}, {0, 67, 33}},
        {{0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 0, 100}},
    };
    for (const Case &c : cases) {
        const EMANAGER_Shares s = EMANAGER_FieldShares(c.balls);
        EXPECT_EQ(s.left, c.shares.left) << c.balls[0];
        EXPECT_EQ(s.centre, c.shares.centre);
        EXPECT_EQ(s.right, c.shares.right);
    }
    // The batter (side 1, slot 3) with 3, 3 and 4 balls in play: 30 % picks the middle shade,
    // 40 % too; 46 % and more the hot one, below 21 % the cold one.
    static constexpr int balls[9] = {1, 1, 2, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 9; i++)
        STATS_SetBatterField(STATS_gameBatting[1][3].period[STATS_SEASON], 32 + i, balls[i], 0);
    EMANAGER_HittingChart();
    auto value = [](const char *name) { return FE_FindNode(EMANAGER_root, name)->value; };
    auto text = [](const char *name) {
        return std::string(FE_FindNode(EMANAGER_root, name)->text);
    };
    EXPECT_EQ(text("OFFHCHARTL"), "30%");
    EXPECT_EQ(text("OFFHCHARTR"), "40%");
    EXPECT_EQ(text("DEFOFFHCHARTC"), "30%");
    EXPECT_EQ(value("OFFHFIELDL"), 8 + 1);
    EXPECT_EQ(value("OFFHFIELDC"), 5 + 1);
    EXPECT_EQ(value("OFFHFIELDR"), 2 + 1);
    STATS_SetBatterField(STATS_gameBatting[1][3].period[STATS_SEASON], 34, 12, 0);
    EMANAGER_HittingChart();
    EXPECT_EQ(value("OFFHFIELDR"), 2) << "hot: 14 of 22";
    EXPECT_EQ(value("OFFHFIELDL"), 8 + 2) << "cold: 3 of 22";
    // The zones are the record's, taken from the log when the menu opened: a redraw shows
    // them as they stand (a resumed game, the chart button) and leaves them as they are.
    const uint8_t zones[5] = {2, 0, 1, 0, 1};
    std::memcpy(EMANAGER_state.sprayZones, zones, sizeof zones);
    EMANAGER_HittingChart();
    EXPECT_EQ(value("OFFHZONEUL"), 23);
    EXPECT_EQ(value("DEFOFFHZONEUR"), 14 + 2);
    EXPECT_EQ(value("OFFHZONELL"), 20 + 1);
    EXPECT_EQ(value("OFFHZONEK"), 11 + 1);
    EXPECT_EQ(std::memcmp(EMANAGER_state.sprayZones, zones, sizeof zones), 0);
}

TEST_F(Panels, SituationColumnsTakeTheFirstRuleThatApplies) {
    struct Case {
        int bases, outs, balls, strikes, lefty;
        const char *first, *last;
        uint32_t split;
    };
    const Case cases[] = {
        {5, 1, 0, 0, 0, "AVG SP", "SacFlys", 2},
        {5, 2, 0, 0, 0, "AVG S2", "RBI", 4},
        {0, 0, 0, 0, 0, "AVG 1P", "OB%", 10},
        {0, 1, 1, 2, 0, "AVG 2K", "SO", 11},
        {0, 1, 1, 1, 0, "AVGRHP", "OB%", 0x80000001u},
        {0, 1, 1, 1, 1, "AVGLHP", "OB%", 1},
        {7, 0, 0, 0, 0, "AVGRHP", "RBI", 7},
        {3, 0, 0, 0, 0, "AVG RO", "RBI", 0x80000005u},
        {4, 0, 0, 0, 0, "AVGRHP", "SacFs", 0x80000001u},
        {4, 2, 0, 0, 0, "AVG SP", "RBI", 2},
        {6, 1, 0, 0, 0, "AVGRHP", "SacFs", 0x80000001u},
        {1, 0, 0, 0, 1, "AVGLHP", "SacBs", 1},
        {2, 0, 0, 0, 0, "AVG SP", "RBI", 2},
    };
    for (int b = 1; b <= 3; b++) GAME_actors[14 + b].teamBits |= GAME_TB_ONFIELD;
    for (const Case &c : cases) {
        bases(c.bases);
        count(c.balls, c.strikes, c.outs);
        setrating(0, 1, 11, c.lefty); // the fielding side's pitcher's throwing hand
        const EMANAGER_Situation s = EMANAGER_SituationColumns();
        EXPECT_STREQ(s.first, c.first) << c.bases << " " << c.outs;
        EXPECT_STREQ(s.last, c.last) << c.bases << " " << c.outs;
        EXPECT_EQ(s.split, c.split) << c.bases << " " << c.outs;
    }
    // The situation mode writes them over the roster's last two columns.
    bases(5);
    count(0, 0, 1);
    EMANAGER_state.statsMode = 3;
    offence(0);
    EXPECT_EQ(cell(EMANAGER_OFFDG, 0, 4), "AVG SP");
    EXPECT_EQ(cell(EMANAGER_OFFDG, 0, 5), "SacFlys");
}

TEST_F(Panels, ThePitchChartKeepsTheLastNineAndMarksThemFromTheLog) {
    for (int i = 0; i < 10; i++) {
        EMANAGER_state.charted = 0;
        EMANAGER_RecordPitch(i, 100 + i, -20, 20, 30, -30);
    }
    ASSERT_EQ(EMANAGER_state.chartCount, 9);
    EXPECT_EQ(EMANAGER_state.chart[0].x, 1) << "the first pitch was dropped";
    EXPECT_EQ(EMANAGER_state.chart[8].x, 9);
    EXPECT_EQ(EMANAGER_state.chart[8].zoneW, 40);
    EXPECT_EQ(EMANAGER_state.chart[8].zoneH, 60);
    // Once per pitch: a second crossing of the same pitch is not charted.
    EMANAGER_RecordPitch(50, 50, -20, 20, 30, -30);
    EXPECT_EQ(EMANAGER_state.chart[8].x, 9);

    GAME_EventLog log{};
    GAME_EventLog *const before = GAME_eventLog;
    GAME_eventLog = &log;
    GAMELOG_Clear();
    for (int b : {GAMELOG_PITCH + 5, 88, 17, GAMELOG_BALL}) GAMELOG_Append(b);
    EMANAGER_NotePlayResult();
    EXPECT_EQ(EMANAGER_state.chart[8].kind, 5);
    EXPECT_EQ(EMANAGER_state.chart[8].speed, 88);
    EXPECT_EQ(EMANAGER_state.chart[8].result, 3);
    EXPECT_EQ(EMANAGER_state.lastKind, 5);
    // A foul, and a pitch with no call after it (a ball hit before the plate).
    for (int b : {GAMELOG_PITCH + 6, 91, 3, GAMELOG_FOUL}) GAMELOG_Append(b);
    EMANAGER_NotePlayResult();
    EXPECT_EQ(EMANAGER_state.chart[8].result, 4);
    EXPECT_EQ(EMANAGER_state.chart[8].kind, 6);
    for (int b : {GAMELOG_PITCH + 1, 80, 3}) GAMELOG_Append(b);
    EMANAGER_NotePlayResult();
    EXPECT_EQ(EMANAGER_state.chart[8].result, 0);
    // A pitch never charted (the chart reset for a new batter, or a ball hit before the
    // plate) marks nothing: no record is its.
    EMANAGER_ResetPitchChart();
    EMANAGER_state.charted = 0;
    EMANAGER_NotePlayResult();
    EXPECT_EQ(EMANAGER_state.chartCount, 0);
    EXPECT_EQ(EMANAGER_state.chart[0].result, 0);
    EMANAGER_state.chartCount = 2;
    EMANAGER_state.charted = 0;
    const EMANAGER_ChartPitch kept = EMANAGER_state.chart[1];
    EMANAGER_NotePlayResult();
    EXPECT_EQ(std::memcmp(&kept, &EMANAGER_state.chart[1], sizeof kept), 0);
    // A pitch's code as the log's last byte: its speed is not in the log, so none is read.
    EMANAGER_state.charted = 1;
    GAMELOG_Clear();
    GAMELOG_Append(GAMELOG_PITCH + 2);
    log.length = 1;
    log.pending = 0;
    log.bytes[1] = 99;
    EMANAGER_NotePlayResult();
    EXPECT_EQ(EMANAGER_state.chart[1].kind, 2);
    EXPECT_EQ(EMANAGER_state.chart[1].speed, 0);
    GAME_eventLog = before;

    // The lists: labels by kind and result, "????" and "?" beyond them.
    EXPECT_STREQ(EMANAGER_PitchLabel(5), "SLDR");
    EXPECT_STREQ(EMANAGER_PitchLabel(14), "-");
    EXPECT_STREQ(EMANAGER_PitchLabel(15), "????");
    EXPECT_STREQ(EMANAGER_PitchLabel(-1), "????");
    EXPECT_STREQ(EMANAGER_ResultLetter(3), "B");
    EXPECT_STREQ(EMANAGER_ResultLetter(5), "K");
    EXPECT_STREQ(EMANAGER_ResultLetter(6), "?");
    EXPECT_STREQ(EMANAGER_ResultLetter(-3), "?");
    EMANAGER_state.chartCount = 2;
    EMANAGER_state.chart[0] = {0, 0, 10, 10, 0, 0, 6, 84, 2};
    EMANAGER_state.chart[1] = {0, 0, 10, 10, 0, 0, 40, 77, 9};
    offence(0);
    EXPECT_EQ(cell(EMANAGER_OFFDEFPITCHDG, 1, 0), "CURV");
    EXPECT_EQ(cell(EMANAGER_OFFDEFPITCHDG, 1, 1), "84");
    EXPECT_EQ(cell(EMANAGER_OFFDEFPITCHDG, 1, 2), "S");
    EXPECT_EQ(cell(EMANAGER_OFFDEFPITCHDG, 2, 0), "????");
    EXPECT_EQ(cell(EMANAGER_OFFDEFPITCHDG, 2, 2), "?");
    EXPECT_EQ(cell(EMANAGER_OFFDEFPITCHDG, 3, 0), "") << "rows past the count stay empty";
}

TEST_F(Panels, PinchHittingForThePitcher) {
    // The batting side (1) bats its pitcher's place; a bench player (slot 9, not a pitcher).
    setrating(1, 9, 9, 7);
    offence(0);
    const int pitcher = slotat(1, 1);
    // None warming: refused with the notice for five seconds of ticks.
    FE_HideNode(EMANAGER_Node(EMANAGER_W("PINCHGRP")));
    clickslot(EMANAGER_OFFDG, pitcher);
    EXPECT_EQ(EMANAGER_state.selection, pitcher);
    clickslot(EMANAGER_OFFDG, 9);
    EXPECT_EQ(slotat(1, 1), pitcher) << "nobody warms up: no pinch hitter";
    EXPECT_GE(EMANAGER_Node(EMANAGER_W("PINCHGRP"))->value, 0);
    EXPECT_EQ(EMANAGER_state.noticeTimer,
              int32_t(readticks() + 5 * (timerrate() > 0 ? timerrate() : 100)));
    EXPECT_EQ(EMANAGER_panelJournal.pinchNotices, 1);
    // A reliever warming in the second place (the first empty): he is the next half's
    // pitcher, the place empties, the pinch hitter bats at the pitcher's place as "PH".
    ATBAT_bullpen[1][1] = 17;
    clickslot(EMANAGER_OFFDG, 9);
    EXPECT_EQ(slotat(1, 1), 9);
    EXPECT_EQ(EMANAGER_state.pitcherChoice, 17);
    EXPECT_EQ(ATBAT_bullpen[1][1], 255);
    EXPECT_EQ(EMANAGER_state.selection, -1);
    char label[8];
    EMANAGER_PositionLabel(label, 1, 1);
    EXPECT_STREQ(label, "PH");
    EXPECT_EQ(cell(EMANAGER_OFFDG, rowof(EMANAGER_OFFDG, 9), 2), "PH");
    EXPECT_EQ(EMANAGER_TakePitcherChoice(), 17);
    EMANAGER_PositionLabel(label, 1, 1);
    EXPECT_STREQ(label, "P");
    // With the designated hitter the pinch hitter takes the designated hitter's place.
    FE_settings.byte(FE_DHRULE) = 1;
    GAME_actors[19].teamBits = GAME_TB_SIDE | 8u; // the DH actor holds slot 8
    GAME_actors[18].teamBits = GAME_TB_SIDE | 12u;
    GAME_actors[18].ratings = GAME_ROSTERSLOTS + 12;
    setrating(1, 10, 9, 7);
    EXPECT_EQ(EMANAGER_TakeMove(EMANAGER_MSG_SUBSTITUTE, 1, 1, 10), 1);
    EXPECT_EQ(slotat(1, 9), 10);
    EXPECT_EQ(slotat(1, 1), 9) << "the man at the pitcher's place stays";
    EXPECT_EQ(EMANAGER_state.pitcherChoice, -1);
}

TEST_F(Panels, TheLineupPagesSelectSubstituteAndShadeTheUsed) {
    setrating(1, 9, 9, 7);
    setrating(1, 10, 9, 3);
    appeared(1, 10);
    offence(0);
    // The used bench player is shaded and cannot be chosen.
    const int used = rowof(EMANAGER_OFFDG, 10);
    ASSERT_GT(used, 13);
    EXPECT_EQ(FE_GridCellAt(grid(EMANAGER_OFFDG), used, 3)->fill,
              grid(EMANAGER_OFFDG)->highlightColour2 | 0xFF000000u);
    clickslot(EMANAGER_OFFDG, 9); // a bench player first: nothing
    EXPECT_EQ(EMANAGER_state.selection, -1);
    clickslot(EMANAGER_OFFDG, 4);
    EXPECT_EQ(EMANAGER_state.selection, 4);
    EXPECT_EQ(FE_GridCellAt(grid(EMANAGER_OFFDG), rowof(EMANAGER_OFFDG, 4), 3)->fill, 0xFFFFFF00u);
    clickslot(EMANAGER_OFFDG, 10);
    EXPECT_EQ(slotat(1, 4), 4) << "the used player is not taken";
    EXPECT_EQ(EMANAGER_state.selection, 4);
    clickslot(EMANAGER_OFFDG, 4);
    EXPECT_EQ(EMANAGER_state.selection, -1) << "clicking the selected man deselects him";
    clickslot(EMANAGER_OFFDG, 4);
    clickslot(EMANAGER_OFFDG, 9);
    EXPECT_EQ(slotat(1, 4), 9);
    EXPECT_EQ(EMANAGER_panelJournal.substitutions, 1);
    // A label row changes nothing.
    click(EMANAGER_OFFDG, 13);
    EXPECT_EQ(EMANAGER_state.selection, -1);
    // The extended grid's rows are the roster's.
    EMANAGER_state.extended = 1;
    offence(0);
    click(EMANAGER_OFFEXTDG, rowof(EMANAGER_OFFDG, 6));
    EXPECT_EQ(EMANAGER_state.selection, 6);
    click(EMANAGER_OFFEXTDG, rowof(EMANAGER_OFFDG, 6));
    EXPECT_EQ(EMANAGER_state.selection, -1);
    // The defence page's lineup selects one man after another and takes no substitute.
    setrating(0, 11, 9, 5);
    defence(9);
    clickslot(EMANAGER_DEFDG, 4);
    clickslot(EMANAGER_DEFDG, 3);
    EXPECT_EQ(EMANAGER_state.defenceSpare[2], 3 + 1);
    clickslot(EMANAGER_DEFDG, 11);
    EXPECT_EQ(slotat(0, 3), 3);
    EXPECT_EQ(EMANAGER_panelJournal.substitutions, 1);
    // The batting order: the batter, on deck and in the hole on rows 2, 4, 6.
    GAME_state[GAME_ORDERINDEX + 1] = 7;
    offence(0);
    EXPECT_EQ(grid(EMANAGER_OFFDG)->grid->rowData[2], 7);
    EXPECT_EQ(grid(EMANAGER_OFFDG)->grid->rowData[4], 8);
    EXPECT_EQ(grid(EMANAGER_OFFDG)->grid->rowData[6], 0);
    EXPECT_EQ(cell(EMANAGER_OFFDG, 2, 0), "8");
    EXPECT_EQ(grid(EMANAGER_OFFDG)->grid->rowData[3], -1) << "a label row";
}

TEST_F(Panels, DefensiveSwapsRefuseThePitcherAndTheDesignatedHitter) {
    defence(10);
    // The fielding side is 0: swap the shortstop (4) and the second baseman (3).
    clickslot(EMANAGER_DEFDG, 4);
    clickslot(EMANAGER_DEFDG, 3);
    EXPECT_EQ(slotat(0, 4), 3);
    EXPECT_EQ(slotat(0, 3), 4);
    EXPECT_EQ(EMANAGER_panelJournal.swaps, 1);
    const int refusedBefore = EMANAGER_panelJournal.refusedMoves;
    clickslot(EMANAGER_DEFDG, 1); // the pitcher
    clickslot(EMANAGER_DEFDG, 5);
    EXPECT_EQ(slotat(0, 1), 1);
    EXPECT_EQ(slotat(0, 5), 5);
    EXPECT_EQ(EMANAGER_panelJournal.refusedMoves, refusedBefore + 1);
    EXPECT_EQ(EMANAGER_TakeMove(EMANAGER_MSG_SWAP, 0, 9, 5), 0) << "the designated hitter";
    EXPECT_EQ(EMANAGER_TakeMove(EMANAGER_MSG_SWAP, 0, 5, 1), 0) << "the pitcher";
    EXPECT_EQ(EMANAGER_panelJournal.swaps, 1);
}

TEST_F(Panels, BullpenRules) {
    // Side 1 bats: its bullpen on the offence page. Pitchers are slots 1 and 15..24.
    offence(5);
    const int row2 = 2;
    EXPECT_EQ(grid(EMANAGER_OFFDG)->grid->rowData[row2], 1) << "the mound";
    // Rule 1: a candidate, then an empty warm-up row: he warms up.
    clickslot(EMANAGER_OFFDG, 16);
    EXPECT_EQ(EMANAGER_state.defenceSpare[0], 16 + 1);
    click(EMANAGER_OFFDG, 4);
    EXPECT_EQ(ATBAT_bullpen[1][0], 16);
    EXPECT_EQ(ATBAT_IsWarming(1, 16), 1);
    EXPECT_EQ(EMANAGER_state.defenceSpare[0], 0);
    EXPECT_EQ(rowof(EMANAGER_OFFDG, 16), 4);
    // A warming man is no candidate.
    clickslot(EMANAGER_OFFDG, 17);
    click(EMANAGER_OFFDG, 5);
    EXPECT_EQ(ATBAT_bullpen[1][1], 17);
    clickslot(EMANAGER_OFFDG, 17);
    EXPECT_EQ(EMANAGER_state.defenceSpare[0], 0);
    // Rule 2: the mound row toggles its selection and drops the candidate.
    clickslot(EMANAGER_OFFDG, 18);
    click(EMANAGER_OFFDG, row2);
    EXPECT_EQ(EMANAGER_state.defenceSpare[1], 1);
    EXPECT_EQ(EMANAGER_state.defenceSpare[0], 0);
    click(EMANAGER_OFFDG, row2);
    EXPECT_EQ(EMANAGER_state.defenceSpare[1], 0);
    // Rule 3: with the mound selected, the warming man stops warming and comes in.
    click(EMANAGER_OFFDG, row2);
    click(EMANAGER_OFFDG, 4);
    EXPECT_EQ(slotat(1, 1), 16);
    EXPECT_EQ(ATBAT_IsWarming(1, 16), 0);
    EXPECT_EQ(EMANAGER_panelJournal.pitchingChanges, 1);
    EXPECT_EQ(EMANAGER_state.defenceSpare[1], 0);
    // Rule 4: the mound selected and another pitcher: at once with no choice pending...
    click(EMANAGER_OFFDG, row2);
    clickslot(EMANAGER_OFFDG, 19);
    EXPECT_EQ(slotat(1, 1), 19);
    EXPECT_EQ(EMANAGER_panelJournal.pitchingChanges, 2);
    // ...for the next half-inning while one is pending; a used pitcher is not taken.
    EMANAGER_state.pitcherChoice = 20;
    appeared(1, 21);
    offence(5);
    click(EMANAGER_OFFDG, row2);
    EXPECT_EQ(grid(EMANAGER_OFFDG)->grid->rowData[row2], 20)
        << "the pending choice stands on the mound row";
    clickslot(EMANAGER_OFFDG, 21);
    EXPECT_EQ(EMANAGER_state.pitcherChoice, 20);
    EXPECT_EQ(FE_GridCellAt(grid(EMANAGER_OFFDG), rowof(EMANAGER_OFFDG, 21), 3)->fill, 0xFFC00000u);
    clickslot(EMANAGER_OFFDG, 22);
    EXPECT_EQ(EMANAGER_state.pitcherChoice, 22);
    EXPECT_EQ(slotat(1, 1), 19);
    EXPECT_EQ(EMANAGER_panelJournal.nextPitchers, 1);
}

// Each move clicked on this machine, then the same game received as the peer's message on a
// fresh machine: the game blocks, the warm-up places and the pitcher choices agree (the
// batting side has a reliever warming throughout, which a substitution at the fielding
// side's pitcher's place must leave alone).
TEST_F(Panels, AClickAndThePeersMessageLeaveTheSameGame) {
    struct Move {
        const char *what;
        int32_t choice; // the pitcher choice pending before the move
        void (*clicks)();
    };
    setrating(1, 9, 9, 7);
    setrating(0, 11, 9, 5);
    const std::vector<uint8_t> start = blockbytes();
    const Move moves[] = {
        {"a pinch hitter for the pitcher", -1,
         [] {
             offence(0);
             clickslot(EMANAGER_OFFDG, 1);
             clickslot(EMANAGER_OFFDG, 9);
         }},
        {"a reliever warms up and comes in", -1,
         [] {
             offence(5);
             clickslot(EMANAGER_OFFDG, 17);
             click(EMANAGER_OFFDG, 5);
             click(EMANAGER_OFFDG, 2);
             click(EMANAGER_OFFDG, 5);
         }},
        {"a defensive swap and a substitution", 21,
         [] {
             defence(10);
             clickslot(EMANAGER_DEFDG, 4);
             clickslot(EMANAGER_DEFDG, 3);
             clickslot(EMANAGER_DEFDG, 5);
             clickslot(EMANAGER_DEFDG, 11);
         }},
        {"the defence's pitching change", -1,
         [] {
             defence(11);
             click(EMANAGER_DEFDG, 2);
             clickslot(EMANAGER_DEFDG, 18);
         }},
        {"the next half's pitcher", 20,
         [] {
             offence(5);
             click(EMANAGER_OFFDG, 2);
             clickslot(EMANAGER_OFFDG, 22);
         }},
    };
    auto prepare = [&](const Move &m) {
        std::memcpy(&GAME_block, start.data(), start.size());
        std::memset(ATBAT_bullpen, 255, sizeof ATBAT_bullpen);
        ATBAT_bullpen[1][0] = 16;
        EMANAGER_state.pitcherChoice = m.choice;
    };
    for (const Move &m : moves) {
        // This machine clicks.
        prepare(m);
        linkup();
        sent.clear();
        m.clicks();
        ASSERT_FALSE(sent.empty()) << m.what;
        LINK_Close();
        GAME_linkGame = 0;
        const std::vector<uint8_t> clicked = blockbytes();
        uint8_t places[2][2];
        std::memcpy(places, ATBAT_bullpen, sizeof places);
        const int32_t choice = EMANAGER_state.pitcherChoice;
        const uint8_t page = GAME_state[GAME_CONTROLLERSIDES]; // which page this machine showed
        const std::vector<std::vector<uint8_t>> messages = sent;
        // The peer's machine, from the same game, takes the messages.
        prepare(m);
        GAME_state[GAME_CONTROLLERSIDES] = page;
        linkup();
        for (const std::vector<uint8_t> &bytes : messages) {
            ASSERT_EQ(LINK_Deliver(bytes.data(), int(bytes.size())), 1);
            uint8_t buffer[LINK_MAXDATA];
            const int n = LINK_PeekData(buffer, LINK_MAXDATA);
            EXPECT_EQ(EMANAGER_ReceiveLinkMessage(buffer, n), 1) << m.what;
        }
        LINK_Close();
        GAME_linkGame = 0;
        const auto *now = reinterpret_cast<const uint8_t *>(&GAME_block);
        size_t differs = 0;
        while (differs < clicked.size() && clicked[differs] == now[differs]) differs++;
        EXPECT_EQ(differs, clicked.size()) << m.what << ": the blocks part at this byte";
        EXPECT_EQ(std::memcmp(places, ATBAT_bullpen, sizeof places), 0) << m.what;
        EXPECT_EQ(EMANAGER_state.pitcherChoice, choice) << m.what;
    }
}

// The batting side's look-for and the fielding side's pitching change, made in one menu on
// the two machines, reach each machine in the other order: the batting machine takes its
// look-for against the old pitcher and the change after it, the fielding machine the change
// first. Once both are ready the two games guess alike, from the kinds the new pitcher
// throws.
TEST_F(Panels, ALookForAndThePeersPitchingChangeCloseTheMenuAlikeInEitherOrder) {
    // Side 1 bats against side 0's starter (four kinds) and its reliever (two).
    starterandreliever();
    const std::vector<uint8_t> start = blockbytes();
    const int lookfor = 4096 | 1 | 2; // the fastball and kind 1
    auto deliver = [](int kind, int32_t id, int a, int b, int c) {
        uint8_t m[EMANAGER_MSGBYTES];
        EMANAGER_BuildMessage(m, kind, 1000, id, a, b, c);
        ASSERT_EQ(LINK_Deliver(m, EMANAGER_MSGBYTES), 1);
        uint8_t buffer[LINK_MAXDATA];
        const int n = LINK_PeekData(buffer, LINK_MAXDATA);
        if (!EMANAGER_ReceiveLinkMessage(buffer, n)) LINK_DiscardData();
    };
    struct Machine {
        const char *what;
        bool bats; // this machine's own move is the look-for, the peer's the change
    };
    const Machine machines[] = {{"the batting machine", true}, {"the fielding machine", false}};
    for (const Machine &m : machines) {
        std::memcpy(&GAME_block, start.data(), start.size());
        STRATEGY_state = {};
        linkup();
        GAME_state[GAME_CONTROLLERSIDES + 0] = m.bats ? 1 : 0;
        EMANAGER_state.managedBats = m.bats ? 1 : 0;
        EMANAGER_state.subState = EMANAGER_SUB_MENU;
        if (m.bats) {
            EMANAGER_SendCommand(lookfor);
            deliver(EMANAGER_MSG_SUBSTITUTE, -1, 0, 1, 16);
        } else {
            ASSERT_EQ(EMANAGER_TakeMove(EMANAGER_MSG_SUBSTITUTE, 0, 1, 16), 1);
            deliver(EMANAGER_MSG_COMMAND, lookfor, 0, 0, 0);
        }
        ASSERT_EQ(slotat(0, 1), 16) << m.what;
        ASSERT_EQ(EMANAGER_StartPitch(), 1) << m.what;
        deliver(EMANAGER_MSG_READY, -1, 0, 0, 0);
        for (int frame = 0; frame < 3 && EMANAGER_state.subState != EMANAGER_SUB_CLOSED; frame++)
            EMANAGER_Update();
        EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_CLOSED) << m.what;
        LINK_Close();
        GAME_linkGame = 0;
        EXPECT_EQ(STRATEGY_state.lookForCommand, uint32_t(lookfor)) << m.what;
        EXPECT_EQ(STRATEGY_state.guessLevels() >> 4, 2) << m.what << ": the reliever's kinds";
        EXPECT_EQ(STRATEGY_state.guessLevels() & 15, 2) << m.what << ": the kinds looked for";
    }
}

// A look-for keeps the count of the kinds its pitcher throws as it was taken when it was
// applied, whatever pitching change follows, on both machines alike. Only where the menu's
// last look-for and the other machine's pitching change crossed (each sent before the other
// had arrived, so each machine took them in the other order) do both count the kinds of the
// pitcher who throws next. Each message says how many of the other machine's messages of
// the menu its sender had taken; a copy whose messages say nothing gets its own order.
TEST_F(Panels, ALookForCountsThePitcherItWasTakenWithUnlessItCrossedThePeersPitchingChange) {
    // Side 1 bats against side 0's starter (four kinds) and its reliever (two).
    starterandreliever();
    const std::vector<uint8_t> start = blockbytes();
    const int first = 4096 | 1 | 2, second = 4096 | 1; // the fastball and kind 1; the fastball
    // A call of this machine's, or the peer's: sent after all of ours had arrived there, or
    // before our last call had, or by a copy whose messages say nothing of it.
    enum What { MINE, SEEN, UNSEEN, OLDCOPY };
    struct Case {
        const char *what;
        bool bats;               // this machine's calls are the look-fors, the peer's the change
        std::vector<What> calls; // the look-fors come in order: first, second
        int kinds;               // the count the look-for in force holds after the menu
        bool check = true;       // this machine's crossing check
        bool earlier = false;    // the first look-for applied before the menu opened
    };
    const Case cases[] = {
        {"batting: the change sent after our look-for arrived", true, {MINE, SEEN}, 4},
        {"batting: the change arrived before our look-for", true, {UNSEEN, MINE}, 2},
        {"batting: the look-for and the change crossed", true, {MINE, UNSEEN}, 2},
        {"batting: the second of two look-fors crossed the change", true, {MINE, MINE, UNSEEN}, 2},
        {"batting: an older copy's change after our look-for", true, {MINE, OLDCOPY}, 4},
        {"batting: crossed, no check here", true, {MINE, UNSEEN}, 4, false},
        {"batting: a look-for of an earlier menu", true, {UNSEEN}, 4, true, true},
        {"fielding: the look-for arrived before our change", false, {SEEN, MINE}, 4},
        {"fielding: the look-for sent after our change arrived", false, {MINE, SEEN}, 2},
        {"fielding: our change and the look-for crossed", false, {MINE, UNSEEN}, 2},
        {"fielding: the second look-for crossed our change", false, {SEEN, MINE, UNSEEN}, 2},
    };
    for (const Case &c : cases) {
        std::memcpy(&GAME_block, start.data(), start.size());
        STRATEGY_state = {};
        GAME_state[GAME_BATTINGSIDE] = 1;
        if (c.earlier) STRATEGY_ApplyCommand(first);
        EMANAGER_crossingCheck = c.check ? 1 : 0;
        linkup();
        GAME_state[GAME_CONTROLLERSIDES + 0] = c.bats ? 1 : 0;
        const int base = EMANAGER_journal.sent;
        EMANAGER_state.subState = EMANAGER_SUB_OPEN;
        for (int frame = 0; frame < 3 && EMANAGER_state.subState != EMANAGER_SUB_MENU; frame++)
            EMANAGER_Update();
        ASSERT_EQ(EMANAGER_state.subState, EMANAGER_SUB_MENU) << c.what;
        ASSERT_EQ(EMANAGER_state.managedBats, c.bats ? 1 : 0) << c.what;
        int beforemine = EMANAGER_journal.sent - base, lookfors = c.earlier ? 1 : 0;
        sent.clear();
        for (What w : c.calls) {
            const bool lookfor = (w == MINE) == c.bats;
            const int id = lookfors++ == 0 ? first : second;
            if (w == MINE) {
                beforemine = EMANAGER_journal.sent - base;
                if (lookfor)
                    ASSERT_EQ(EMANAGER_SendCommand(id), 1) << c.what;
                else
                    ASSERT_EQ(EMANAGER_MakeMove(EMANAGER_MSG_SUBSTITUTE, 0, 1, 16), 1) << c.what;
                continue;
            }
            uint8_t m[EMANAGER_MSGBYTES];
            if (lookfor)
                EMANAGER_BuildMessage(m, EMANAGER_MSG_COMMAND, 1000, id, 0, 0, 0);
            else
                EMANAGER_BuildMessage(m, EMANAGER_MSG_SUBSTITUTE, 1000, -1, 0, 1, 16);
            const int stamp = w == OLDCOPY ? 0
                              : w == SEEN  ? 1 + EMANAGER_journal.sent - base
                                           : 1 + beforemine;
            m[2] = uint8_t(stamp), m[3] = uint8_t(stamp >> 8);
            ASSERT_EQ(LINK_Deliver(m, EMANAGER_MSGBYTES), 1);
            uint8_t buffer[LINK_MAXDATA];
            const int n = LINK_PeekData(buffer, LINK_MAXDATA);
            ASSERT_EQ(EMANAGER_ReceiveLinkMessage(buffer, n), 1) << c.what;
        }
        ASSERT_EQ(slotat(0, 1), 16) << c.what;
        if (!c.check) {
            for (const std::vector<uint8_t> &m : sent)
                EXPECT_EQ(m[2] | m[3] << 8, 0) << c.what << ": its messages say nothing";
        }
        ASSERT_EQ(EMANAGER_StartPitch(), 1) << c.what;
        ASSERT_NO_FATAL_FAILURE(peerready());
        for (int frame = 0; frame < 3 && EMANAGER_state.subState != EMANAGER_SUB_CLOSED; frame++)
            EMANAGER_Update();
        EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_CLOSED) << c.what;
        LINK_Close();
        GAME_linkGame = 0;
        EMANAGER_crossingCheck = 1;
        EXPECT_EQ(STRATEGY_state.guessLevels() >> 4, c.kinds) << c.what;
    }
}

// The batting side's AUTO button (the computer's call) and the fielding side's change to a
// pitcher of the other hand, made in one menu of a link game. The batting machine hosts, the
// fielding machine joins; each plays the menu with its own call and the other's messages as
// they reach it, and both close it. The computer's call reads the switch hitter's box, so
// the order matters: where the two calls crossed (each sent before the other's arrived),
// both machines make the computer's call again at the close, against the pitcher who throws
// next, and the batter's calls made after it over it again. Where they did not cross, the
// call stands as it was made, on both alike; a copy whose messages say nothing of their
// order has its call stand as before.
TEST_F(Panels, TheComputersCallAndThePeersPitchingChangeCloseTheMenuAlikeOnBothMachines) {
    // Side 1's switch hitter bats with two strikes and a runner on first against side 0's
    // right-handed starter; the reliever (slot 16) throws left. Every draw falls between the
    // two marks of the contact call: the computer calls a power swing (1, full swing) against
    // the right-hander and a contact swing (2, normal swing) against the left-hander.
    CPUMGR_draw = [] { return 20000; };
    setrating(1, 3, 7, 2);
    setrating(0, 16, 11, 1);
    GAME_state[GAME_STRIKES] = 2;
    GAME_block.runners[1] = 15;
    GAME_actors[15].teamBits |= GAME_TB_ONFIELD;
    GAME_state[GAME_CONTROLLERSIDES + 0] = 1; // the host's side bats
    GAME_state[GAME_CONTROLLERSIDES + 2] = 0; // the guest's fields
    STRATEGY_state.infieldAlignment = 512, STRATEGY_state.outfieldAlignment = 640;
    const std::vector<uint8_t> start = blockbytes();
    const STRATEGY_State strategy = STRATEGY_state;
    const EMANAGER_State manager = EMANAGER_state;
    using Messages = std::vector<std::vector<uint8_t>>;
    struct Case {
        const char *what;
        bool autoFirst;   // the batting machine sends its call before the change reaches it
        bool changeFirst; // the fielding machine its change before the call reaches it
        bool bunt;        // the batting side bunts for a hit after the computer's call
        bool copy;        // the fielding machine is a copy whose messages say nothing
        int call, swingKind;
    };
    const Case cases[] = {
        {"crossed", true, true, false, false, 2, 1},
        {"crossed, a bunt after the call", true, true, true, false, 7, 1},
        {"the change reached the batting machine first", false, true, false, false, 2, 1},
        {"the call reached the fielding machine first", true, false, false, false, 1, 2},
        {"crossed, against a copy that says nothing", true, true, false, true, 1, 2},
    };
    // One machine's menu: its own calls and the other's messages in the order the case
    // gives. Without `close` it stops once its own calls are sent (a machine sending first
    // sends the same whatever it takes later). The messages it sent.
    const auto play = [&](const Case &c, bool bats, const Messages &theirs, bool close) {
        std::memcpy(&GAME_block, start.data(), start.size());
        STRATEGY_state = strategy;
        EMANAGER_state = manager;
        EMANAGER_crossingCheck = c.copy && !bats ? 0 : 1;
        linkup();
        CONTROLLER_linkRole = bats ? 1 : 0;
        sent.clear();
        EMANAGER_state.subState = EMANAGER_SUB_OPEN;
        for (int frame = 0; frame < 3 && EMANAGER_state.subState != EMANAGER_SUB_MENU; frame++)
            EMANAGER_Update();
        EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_MENU);
        EXPECT_EQ(EMANAGER_state.managedBats, bats ? 1 : 0);
        const auto mine = [&] {
            if (!bats) {
                EXPECT_EQ(EMANAGER_MakeMove(EMANAGER_MSG_SUBSTITUTE, 0, 1, 16), 1);
                return;
            }
            for (const char *button : {"OFFAUTOBUTTON", c.bunt ? "OFFBUNTFORHIT" : nullptr})
                if (FELAYOUTSTRUCT *n = button ? EMANAGER_Node(EMANAGER_W(button)) : nullptr)
                    n->onPress(n);
        };
        const auto take = [&] {
            for (const std::vector<uint8_t> &bytes : theirs) {
                ASSERT_EQ(LINK_Deliver(bytes.data(), int(bytes.size())), 1);
                uint8_t buffer[LINK_MAXDATA];
                EXPECT_EQ(EMANAGER_ReceiveLinkMessage(buffer, LINK_PeekData(buffer, LINK_MAXDATA)),
                          1);
            }
        };
        if (bats ? c.autoFirst : c.changeFirst) {
            mine();
            if (close) take();
        } else {
            take();
            mine();
        }
        const Messages out = sent;
        if (close) {
            EXPECT_EQ(slotat(0, 1), 16);
            EXPECT_EQ(EMANAGER_StartPitch(), 1);
            peerready();
            for (int frame = 0; frame < 3 && EMANAGER_state.subState != EMANAGER_SUB_CLOSED;
                 frame++)
                EMANAGER_Update();
            EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_CLOSED);
        }
        LINK_Close();
        GAME_linkGame = 0;
        EMANAGER_crossingCheck = 1;
        return out;
    };
    struct After {
        std::vector<uint8_t> block;
        STRATEGY_State strategy;
    };
    const auto after = [] { return After{blockbytes(), STRATEGY_state}; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Messages batting, fielding;
        After atbat, infield;
        // Who sends first sends without the other's messages; the other answers after them.
        if (c.autoFirst) batting = play(c, true, {}, false);
        if (c.changeFirst) fielding = play(c, false, {}, false);
        if (!c.changeFirst) {
            fielding = play(c, false, batting, true);
            infield = after();
        }
        if (!c.autoFirst) {
            batting = play(c, true, fielding, true);
            atbat = after();
        }
        if (c.autoFirst) {
            play(c, true, fielding, true);
            atbat = after();
        }
        if (c.changeFirst) {
            play(c, false, batting, true);
            infield = after();
        }
        EXPECT_EQ(atbat.strategy.STRATEGY_offense, c.call);
        EXPECT_EQ(atbat.strategy.swingKind, c.swingKind);
        if (c.copy) continue; // the copy keeps its own order, which parts the two as before
        size_t differs = 0;
        while (differs < atbat.block.size() && atbat.block[differs] == infield.block[differs])
            differs++;
        EXPECT_EQ(differs, atbat.block.size()) << "the game blocks part at this byte";
        EXPECT_EQ(std::memcmp(&atbat.strategy, &infield.strategy, sizeof(STRATEGY_State)), 0)
            << "the strategy records differ: calls " << int(atbat.strategy.STRATEGY_offense)
            << " and " << int(infield.strategy.STRATEGY_offense) << ", swing kinds "
            << int(atbat.strategy.swingKind) << " and " << int(infield.strategy.swingKind);
    }
}

// The batting side's pinch hitter and the fielding side's pitching change, made in one menu
// of a link game, reach the two machines in either order. A batter sent into the other box
// draws from the game's generator: with a switch hitter coming in against a left-hander who
// replaces a right-hander, one order moved him twice and the other never. The batter enters
// his box once, as the menu closes, from where the moves have left him: the two orders leave
// the same game.
TEST_F(Panels, APinchHitterAndThePeersPitchingChangeLeaveTheSameGameInEitherOrder) {
    struct Case {
        const char *what;
        int batter, pinch, reliever; // bats (0 right, 1 left, 2 both), throws (1 left)
    };
    const Case cases[] = {
        {"a switch hitter against a left-hander", 0, 2, 1},
        {"a left-handed batter for a switch hitter, a left-hander comes in", 2, 1, 1},
        {"a right-handed batter for a left-handed one, a right-hander comes in", 1, 0, 0},
    };
    const std::vector<uint8_t> fresh = blockbytes();
    for (const Case &c : cases) {
        std::vector<uint8_t> after[2];
        for (int order = 0; order < 2; order++) {
            std::memcpy(&GAME_block, fresh.data(), fresh.size());
            setrating(1, 3, 7, c.batter);
            setrating(1, 11, 7, c.pinch);
            setrating(0, 16, 11, c.reliever);
            std::memset(ATBAT_bullpen, 255, sizeof ATBAT_bullpen);
            GAME_state[GAME_BATTINGSIDE] = 1;
            linkup();
            GAME_state[GAME_CONTROLLERSIDES + 0] = 1;
            EMANAGER_state.subState = EMANAGER_SUB_OPEN;
            for (int frame = 0; frame < 3 && EMANAGER_state.subState != EMANAGER_SUB_MENU; frame++)
                EMANAGER_Update();
            ASSERT_EQ(EMANAGER_state.subState, EMANAGER_SUB_MENU) << c.what;
            for (int k = 0; k < 2; k++) {
                if ((k == 0) == (order == 0))
                    ASSERT_EQ(EMANAGER_TakeMove(EMANAGER_MSG_SUBSTITUTE, 1, 3, 11), 1) << c.what;
                else
                    ASSERT_EQ(EMANAGER_TakeMove(EMANAGER_MSG_PITCHCHANGE, 0, 1, 16), 1) << c.what;
            }
            ASSERT_EQ(EMANAGER_StartPitch(), 1) << c.what;
            ASSERT_NO_FATAL_FAILURE(peerready());
            for (int frame = 0; frame < 3 && EMANAGER_state.subState != EMANAGER_SUB_CLOSED;
                 frame++)
                EMANAGER_Update();
            EXPECT_EQ(EMANAGER_state.subState, EMANAGER_SUB_CLOSED) << c.what;
            LINK_Close();
            GAME_linkGame = 0;
            after[order] = blockbytes();
        }
        size_t differs = 0;
        while (differs < after[0].size() && after[0][differs] == after[1][differs]) differs++;
        EXPECT_EQ(differs, after[0].size()) << c.what << ": the two orders part at this byte";
        EXPECT_EQ(slotat(1, 3), 11) << c.what;
        EXPECT_EQ(slotat(0, 1), 16) << c.what;
    }
}

} // namespace
