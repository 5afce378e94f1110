// The controls help, the pitch selection box and the strategy menus: the button labels by
// device class, which menu group a held-button word opens, and the panels drawn in
// software into an 8-bit memory window with the built fonts. Also the announcements: the
// notices, the DUE UP panel, the stat caption panel's layout and timing, and the injury
// line of the roster menus.
#include "hudfixture.h"
#include "testutil.h"

#include "atbat.h"
#include "controller.h"
#include "display.h"
#include "draw.h"
#include "drawwindow.h"
#include "drv3d.h"
#include "fe.h"
#include "font.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamestate.h"
#include "hud.h"
#include "hudhelp.h"
#include "hudnotice.h"
#include "hudpanels.h"
#include "hudstyle.h"
#include "matchsetup.h"
#include "palette.h"
#include "condition.h"
#include "submenu.h"
#include "r3dobject.h"
#include "strategy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

TEST(HudHelpLabels, LocationLinesAndGroupsByClassAndHeldButtons) {
    char line[64];
    const struct {
        int deviceClass, ball;
        const char *text;
    } lines[] = {
        {2, 0, "\x98+\x89\x88\x86 \x87 - Strike"}, {2, 1, "\x99+\x89\x88\x86 \x87 - Ball"},
        {0, 0, "S+\x89\x88\x86 \x87 - Strike"},    {0, 1, "D+\x89\x88\x86 \x87 - Ball"},
        {3, 1, "\x91+\x89\x88\x86 \x87 - Ball"},   {7, 0, "S+\x89\x88\x86 \x87 - Strike"},
        {-1, 1, "D+\x89\x88\x86 \x87 - Ball"},
    };
    for (const auto &l : lines) {
        HUD_LocationLine(line, l.deviceClass, l.ball);
        EXPECT_STREQ(line, l.text) << l.deviceClass << " " << l.ball;
    }
    // Offence: every bit of the mask held, first group first (0x0600 is the swing group
    // though 0x0400 and 0x0200 are held too).
    const struct {
        int held, group;
    } offence[] = {{0, -1},     {0x0600, 0}, {0x0400, 1}, {0x0200, 2}, {0x0E10, 0},
                   {0x0A00, 2}, {0x0100, -1}, {0x0800, -1}};
    for (const auto &o : offence) EXPECT_EQ(HUD_OffenceGroup(o.held), o.group) << o.held;
    // Defence: any bit held; the pickoff and pitch groups only for a computer-driven slot.
    const struct {
        int held, computer, group;
    } defence[] = {{0x1000, 0, 0}, {0x2000, 0, 1}, {0x3000, 0, 0}, {0x0200, 0, -1},
                   {0x0400, 0, -1}, {0x0200, 1, 2}, {0x0400, 1, 3}, {0x0600, 1, 2},
                   {0, 1, -1},      {0x2400, 1, 1}};
    for (const auto &d : defence)
        EXPECT_EQ(HUD_DefenceGroup(d.held, d.computer), d.group) << d.held << " " << d.computer;
    // Device classes above 4 and below 0 read as the keyboard's.
    EXPECT_EQ(HUD_LabelClass(4), 4);
    EXPECT_EQ(HUD_LabelClass(5), 0);
    EXPECT_EQ(HUD_LabelClass(-3), 0);
}

// ---- drawn in software -------------------------------------------------------------------

int pitches = 0; // the pitch list the test pitcher offers: types 0, 5, 6, 8 up to this many
int testpitches(int list[4]) {
    static constexpr int types[4] = {0, 5, 6, 8};
    for (int i = 0; i < pitches; i++) list[i] = types[i];
    return pitches;
}

class HudHelpDraw : public hudtest::HudDrawFixture {
  protected:
    void prepareblock() override {
        for (int i = 0; i < GAME_ACTORS; i++) {
            GAME_actors[i].controller = GAME_NONE;
            GAME_actors[i].teamBits = (i >= 10 ? uint32_t(GAME_TB_SIDE) : 0u) | uint32_t(i % 10);
        }
        for (int c = 0; c < GAME_CONTROLLERS; c++) {
            GAME_state[GAME_CONTROLLERSIDES + c] = CONTROLLER_SIDENONE;
            CONTROLLER_slots[c].mode = CONTROLLER_COMPUTER;
        }
        GAME_block.pitcher = 1; // home fields
        GAME_block.batter = 13; // visitors bat
        GAME_state[MANAGE_GS_OFFENSEMENU] = 8;
        GAME_state[MANAGE_GS_DEFENSEMENU] = 8;
    }
    void SetUp() override {
        HudDrawFixture::SetUp();
        if (HasFatalFailure()) return;
        HUD_pitchList = testpitches;
        HUD_overlayModeHelp = 0;
    }
    void TearDown() override {
        HUD_pitchList = ATBAT_ListPitchTypes;
        HUD_overlayModeHelp = 0;
        STRATEGY_state.defense() = 0;
        HudDrawFixture::TearDown();
    }
    // Controller c plays for side, the user driving it, with a device class; it drives actor.
    static void user(int c, int side, int deviceClass, int actor = -1) {
        GAME_state[GAME_CONTROLLERSIDES + c] = uint8_t(side);
        CONTROLLER_slots[c].mode = 0;
        CONTROLLER_slots[c].deviceClass = uint16_t(deviceClass);
        if (actor >= 0) GAME_actors[actor].controller = c;
    }
};

TEST_F(HudHelpDraw, PitchSelectShowsEachPitchInItsColumnWithItsButton) {
    const int L = HUD_LineBox(), b = HUD_ScaledX(2);
    const int W = 4 * HUD_TextWidth(" FAST ") + 2 * b;
    const int x = 320 - W / 2, y = L + HUD_ScaledY(8);
    // Four names side by side keep a gap between them.
    for (const char *name : {"FAST", "CHNG", "SLDR", "CURV"})
        EXPECT_GE((W - 2 * b) / 4 - HUD_TextWidth(name), 3) << name;
    const uint32_t grey = argbtocolour(0xFF4E4E4Eu), black = argbtocolour(0xFF000000u);
    const struct {
        int n, deviceClass;
        bool controller;
        Texts texts;
    } cases[] = {
        {1, 0, false, {"FAST"}},
        {2, 0, true, {"FAST", "S", "SLDR", "D"}},
        {3, 2, true, {"FAST", "\x98", "SLDR", "\x99", "CURV", "\x90"}},
        {4, 3, true, {"FAST", "\x89\x90", "SLDR", "\x86 \x90", "CURV", "\x88\x90", "SPLT", "\x87\x90"}},
        {4, 1, false, {"FAST", "SLDR", "CURV", "SPLT"}},
    };
    for (const auto &c : cases) {
        pitches = c.n;
        GAME_actors[1].controller = GAME_NONE;
        if (c.controller) user(0, 0, c.deviceClass, 1);
        fillwindow(7);
        log.clear();
        HUD_DrawPitchSelect();
        EXPECT_EQ(log, c.texts) << c.n;
        // One row, or two with the buttons: the black border closes the box below them.
        const int rows = c.controller ? 2 : 1;
        EXPECT_EQ(pixel(x, y + 1), black) << c.n;
        EXPECT_EQ(pixel(x + W - 1, y + 1), black) << c.n;
        EXPECT_EQ(pixel(x + b, y + rows * L - b - 1), grey) << c.n;
        EXPECT_EQ(pixel(x + b, y + rows * L - 1), black) << c.n;
        EXPECT_EQ(pixel(x + b, y + rows * L), 7u) << c.n;
        EXPECT_EQ(pixel(x - 1, y + 1), 7u) << c.n;
    }
    // The human manager picking for the computer's pitcher also gets the buttons.
    GAME_actors[1].controller = GAME_NONE;
    pitches = 1;
    STRATEGY_state.defense() = ATBAT_CALL_MANAGER;
    GAME_state[GAME_PITCHKIND] = ATBAT_NOPITCH;
    log.clear();
    HUD_DrawPitchSelect();
    EXPECT_EQ(log, (Texts{"FAST", "S"}));
    // No pitcher: the box alone.
    GAME_block.pitcher = GAME_NONE;
    fillwindow(7);
    log.clear();
    HUD_DrawPitchSelect();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(pixel(x + b + 1, y + b + 1), grey);
}

TEST_F(HudHelpDraw, StrategyMenusShowTheHeldGroupWithTheDevicesButtons) {
    const int L = HUD_LineBox();
    const uint32_t blue = argbtocolour(0xFF2124D6u), black = argbtocolour(0xFF000000u);
    // Offence, controller 2 of the batting side.
    user(2, 1, 0);
    GAME_state[MANAGE_GS_OFFENSEMENU] = 2;
    CONTROLLER_slots[2].heldButtons = 0;
    log.clear();
    HUD_DrawOffenceMenu();
    EXPECT_TRUE(log.empty()) << "no modifier held";
    CONTROLLER_slots[2].heldButtons = 0x0600;
    fillwindow(7);
    HUD_DrawOffenceMenu();
    EXPECT_EQ(log, (Texts{"\x87 Normal Swing", "\x89 Power Swing", "\x86 Grounder Swing",
                          "\x88 Sac Fly Swing", "S  Take Pitch", "A  Swing Through"}));
    const int W = HUD_TextWidth("    Aggressive Baserunning") + 10;
    const int x = HUD_ScaledX(5), top = 240 - 6 * L / 2;
    EXPECT_EQ(pixel(x - 2, top - 1), black);
    EXPECT_EQ(pixel(x + 1, top + 1), blue);
    EXPECT_EQ(pixel(x + W + 1, top + 6 * L), black);
    EXPECT_EQ(pixel(x + W + 2, top), 7u);
    EXPECT_EQ(pixel(x + 1, top + 6 * L + 1), 7u);
    log.clear();
    CONTROLLER_slots[2].heldButtons = 0x0200;
    CONTROLLER_slots[2].deviceClass = 2;
    HUD_DrawOffenceMenu();
    EXPECT_EQ(log, (Texts{"\x87 Drag Bunt", "\x89 Push Bunt", "\x86 Bunt for Hit", "\x88 Sac Bunt",
                          "\x98  Hit & Run"}));
    log.clear();
    CONTROLLER_slots[2].heldButtons = 0x0400;
    CONTROLLER_slots[2].deviceClass = 9; // read as the keyboard
    HUD_DrawOffenceMenu();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[4], "S  Aggressive Baserunning");
    EXPECT_EQ(log[5], "A  Cautious Baserunning");
    log.clear();
    GAME_state[MANAGE_GS_OFFENSEMENU] = 8;
    HUD_DrawOffenceMenu();
    EXPECT_TRUE(log.empty()) << "no controller owns the menu";

    // Defence, controller 1 of the fielding side, on the right edge.
    user(1, 0, 4);
    GAME_state[MANAGE_GS_DEFENSEMENU] = 1;
    CONTROLLER_slots[1].heldButtons = 0x2000;
    fillwindow(7);
    log.clear();
    HUD_DrawDefenceMenu();
    EXPECT_EQ(log, (Texts{"\x87 Infield Right", "\x89 Infield Out", "\x86 Infield Left",
                          "\x88 Infield In", "\x91  Infield Normal", "\x99  Double Play Depth",
                          "\x90  Guard Lines", "\x98  Prep for Bunt"}));
    const int DW = HUD_TextWidth("      Double Play Depth") + 10;
    const int dx = 640 - HUD_ScaledX(5) - DW - 2, dtop = 240 - 8 * L / 2;
    EXPECT_EQ(pixel(dx, dtop - 1), black);
    EXPECT_EQ(pixel(dx + 3, dtop + 1), blue);
    EXPECT_EQ(pixel(dx - 1, dtop), 7u);
    log.clear();
    CONTROLLER_slots[1].heldButtons = 0x1000;
    HUD_DrawDefenceMenu();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[4], "\x91  Outfield Normal");
    // The pitch group only for a computer-driven controller, and then without labels.
    log.clear();
    CONTROLLER_slots[1].heldButtons = 0x0400;
    HUD_DrawDefenceMenu();
    EXPECT_TRUE(log.empty());
    CONTROLLER_slots[1].mode = CONTROLLER_COMPUTER;
    HUD_DrawDefenceMenu();
    EXPECT_EQ(log, (Texts{"\x87 Pitch Around", "\x89 Int Walk", "\x86 Pitchout",
                          "\x88 Select Pitch"}));
}

TEST_F(HudHelpDraw, ControlsHelpOnlyInHelpModeForTheHumanSide) {
    user(0, 1, 2, 13); // the batter's side, a class-2 pad
    user(1, 0, 0, 1);  // the pitcher's side, the keyboard
    GAME_state[HUD_GS_ATBATVIEW] = 1;
    GAME_state[HUD_GS_INFOBOX] = 0;
    GAME_playState = 10;
    GAME_tickClock.store(200);
    ATBAT_clockShort = 100;
    ATBAT_clockLong = 300;
    // The batting controls' title strip is the batter's line: his position and number.
    const Texts bat = {"C", "0", "Batting Controls", "  \x90  Power   \x99  Bunt   \x98  Normal"};
    const Texts pitch = {"Pitch Location", "S+\x89\x88\x86 \x87 - Strike",
                         "D+\x89\x88\x86 \x87 - Ball"};
    Texts both = bat;
    both.insert(both.end(), pitch.begin(), pitch.end());
    HUD_DrawControls();
    EXPECT_TRUE(log.empty()) << "Stats mode";
    HUD_overlayModeHelp = 1;
    HUD_DrawControls();
    EXPECT_EQ(log, both);
    const struct {
        int state, atbatView, infoBox, clock;
        bool computerBatter, computerPitcher;
        Texts texts;
    } cases[] = {
        {5, 1, 0, 200, false, false, bat},   // before the pitch: batting only
        {11, 1, 0, 200, false, false, {}},   // the pitch is on its way
        {10, 0, 0, 200, false, false, {}},   // not the at-bat view
        {10, 1, 1, 200, false, false, bat},  // the player boxes are up
        {10, 1, 0, 50, false, false, bat},   // the pitch clock runs
        {10, 1, 0, 200, true, false, pitch}, // the computer bats
        {10, 1, 0, 200, false, true, bat},   // the computer pitches
    };
    for (const auto &c : cases) {
        GAME_playState = uint8_t(c.state);
        GAME_state[HUD_GS_ATBATVIEW] = uint8_t(c.atbatView);
        GAME_state[HUD_GS_INFOBOX] = uint8_t(c.infoBox);
        GAME_tickClock.store(c.clock);
        CONTROLLER_slots[0].mode = c.computerBatter ? CONTROLLER_COMPUTER : 0;
        CONTROLLER_slots[1].mode = c.computerPitcher ? CONTROLLER_COMPUTER : 0;
        log.clear();
        HUD_DrawControls();
        EXPECT_EQ(log, c.texts) << c.state << " " << c.atbatView << " " << c.infoBox << " "
                                << c.clock;
    }
    // The batting controls sit 8 pixels in from the lower right corner.
    CONTROLLER_slots[0].mode = 0;
    GAME_playState = 5;
    fillwindow(7);
    HUD_DrawControls();
    EXPECT_NE(pixel(640 - 9, 480 - 9), 7u);
    EXPECT_EQ(pixel(640 - 8, 480 - 9), 7u);
    EXPECT_EQ(pixel(640 - 9, 480 - 8), 7u);
    // In a derby the batting controls show outside the states between hitters.
    GAME_state[GAME_DERBY] = 1;
    for (int state : {40, 44, 48, 41, 49}) {
        GAME_playState = uint8_t(state);
        log.clear();
        HUD_DrawControls();
        EXPECT_EQ(log.empty(), state == 40 || (state >= 44 && state <= 48)) << state;
    }
    GAME_tickClock.store(0);
    ATBAT_clockShort = ATBAT_clockLong = 0;
}

TEST(RosterMenus, InjuryLinesAndStatusNames) {
    PLAYERDB_PlayerRatings r{};
    char line[64];
    const int today = ROSTER_today;
    ROSTER_today = 100;
    const struct {
        int code, endDay;
        const char *text;
    } cases[] = {
        {0, 0, "-"},          {3, 120, "Hot Streak"}, {8, 120, "Cold Streak"},
        {24, 103, "Sore Elbow (3 days)"}, {11, 101, "Charlie Horse (1 day)"},
        {44, 100, "Achilles Tendonitis (0 days)"}, {39, 90, "Seperated Shoulder (0 days)"},
        {42, 102, "Serious Laceration (2 days)"},  {43, 102, "Serious Laceration (2 days)"},
    };
    for (const auto &c : cases) {
        PLAYERDB_SetAttribute(&r, 25, c.code);
        PLAYERDB_SetAttribute(&r, 24, c.endDay);
        SUBMENU_InjuryLine(line, sizeof line, &r);
        EXPECT_STREQ(line, c.text) << c.code;
    }
    EXPECT_STREQ(SUBMENU_StatusName(45), "-");
    EXPECT_STREQ(SUBMENU_StatusName(-1), "-");
    // A short buffer is cut and terminated.
    PLAYERDB_SetAttribute(&r, 25, 38);
    char small[8];
    SUBMENU_InjuryLine(small, sizeof small, &r);
    EXPECT_STREQ(small, "Rotator");
    ROSTER_today = today;
}

TEST_F(HudHelpDraw, CaptionBodyLinesTabsAndWrapping) {
    // Tab columns line up over the lines: column 1 starts past the widest first cell.
    HUD_SetCaptionText("Header one", "H2", "H3", "Header four", "AB\t.333\tx\nLONGER NAME\t.250");
    EXPECT_EQ(HUD_caption.lines, 2);
    EXPECT_STREQ(HUD_CaptionCell(0, 0), "AB");
    EXPECT_STREQ(HUD_CaptionCell(0, 1), ".333");
    EXPECT_STREQ(HUD_CaptionCell(0, 2), "x");
    EXPECT_STREQ(HUD_CaptionCell(1, 0), "LONGER NAME");
    EXPECT_STREQ(HUD_CaptionCell(1, 1), ".250");
    EXPECT_STREQ(HUD_CaptionCell(1, 2), "");
    const int pad = HUD_TextWidth("222");
    EXPECT_EQ(HUD_caption.tabX[0], 0);
    EXPECT_EQ(HUD_caption.tabX[1], std::max(pad, HUD_TextWidth("LONGER NAME")) + pad);
    EXPECT_EQ(HUD_caption.tabX[2],
              HUD_caption.tabX[1] + std::max(pad, HUD_TextWidth(".333")) + pad);
    EXPECT_EQ(HUD_caption.lineY[1], HUD_textHeight + HUD_textPad);
    EXPECT_EQ(HUD_caption.contentHeight,
              std::max(2 * (HUD_textHeight + HUD_textPad), HUD_PictureHeight(32) + 30));
    EXPECT_EQ(HUD_caption.panelHeight, HUD_caption.contentHeight + 5 * HUD_textHeight);

    // Five lines at most (a sixth break is ignored), 8 columns a line at most, 10 and 12
    // both end a line.
    HUD_SetCaptionText("", "", "", "", "1\n2\f3\n4\n5\n6\n7");
    EXPECT_EQ(HUD_caption.lines, 5);
    EXPECT_STREQ(HUD_CaptionCell(4, 0), "5 6 7");
    HUD_SetCaptionText("", "", "", "", "a\tb\tc\td\te\tf\tg\th\ti\tj");
    EXPECT_EQ(HUD_caption.cells[0], 8);
    EXPECT_STREQ(HUD_CaptionCell(0, 7), "h i j");

    // Word wrap in lines without tabs: no line wider than the room, unless one word is.
    const int room = 2 * 640 / 3 - HUD_ScaledX(HUD_PictureWidth(32)) - 80;
    std::string words;
    for (int i = 0; i < 40; i++) words += "word" + std::to_string(i) + " ";
    HUD_SetCaptionText("", "", "", "", words.c_str());
    EXPECT_EQ(HUD_caption.lines, 5) << "wrapping stops at the fifth line";
    for (int l = 0; l < 4; l++) {
        EXPECT_LE(HUD_TextWidth(HUD_CaptionCell(l, 0)), room) << l;
        EXPECT_GT(HUD_TextWidth(HUD_CaptionCell(l, 0)), room / 2) << l;
    }
    HUD_SetCaptionText("", "", "", "", "short line\twith a tab that is never wrapped however long it may grow to be");
    EXPECT_EQ(HUD_caption.lines, 1);

    // Headers and body are cut to their sizes and terminated.
    const std::string big(400, 'x');
    HUD_SetCaptionText(big.c_str(), big.c_str(), big.c_str(), big.c_str(), big.c_str());
    EXPECT_EQ(std::strlen(HUD_caption.headers[0]), 32u);
    EXPECT_EQ(std::strlen(HUD_caption.headers[1]), 16u);
    EXPECT_EQ(std::strlen(HUD_caption.headers[2]), 16u);
    EXPECT_EQ(std::strlen(HUD_caption.headers[3]), 32u);
    EXPECT_EQ(std::strlen(HUD_caption.body), 252u);
    HUD_SetCaptionText(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(HUD_caption.lines, 1);
    EXPECT_STREQ(HUD_CaptionCell(0, 0), "");
}

TEST_F(HudHelpDraw, ACaptionStaysUpFor113FramesDrawnOrNot) {
    HUD_SetCaptionText("Hitting", "", "", "", "3 for 4 today");
    GAME_state[HUD_GS_ATBATVIEW] = 1;
    for (int mode : {0, 1}) { // Stats, then Help: in Help it is not drawn, but its time runs
        HUD_overlayModeHelp = mode;
        HUD_StartCaption(13);
        int frames = 0;
        while (HUD_IsCaptionPanelShown() && frames < 500) {
            log.clear();
            HUD_DrawFrame();
            frames++;
            if (frames == 1) {
                EXPECT_EQ(!log.empty() && log.back() == "3 for 4 today", mode == 0);
            }
        }
        EXPECT_EQ(frames, 113) << mode;
    }
    HUD_overlayModeHelp = 0;
    // After the game the frame shows the final score; the caption's time runs on.
    HUD_StartCaption(13);
    GAME_state[HUD_GS_POSTGAME] = 2;
    for (int f = 0; f < 113; f++) HUD_DrawFrame();
    EXPECT_EQ(HUD_IsCaptionPanelShown(), 0);
    GAME_state[HUD_GS_POSTGAME] = 0;
    // Hidden early, it stays hidden; in manager mode it is never shown.
    HUD_StartCaption(13);
    HUD_HideCaptionPanel();
    HUD_DrawFrame();
    EXPECT_EQ(HUD_IsCaptionPanelShown(), 0);
    EMANAGER_TurnOn();
    HUD_StartCaption(13);
    EXPECT_EQ(HUD_IsCaptionPanelShown(), 0);
    EMANAGER_Reset();
}

TEST_F(HudHelpDraw, ACaptionNamesItsPlayerWhole) {
    // The name header keeps 16 characters; the panel shows the player's own name, fitted.
    std::strcpy(GAME_block.names[1][3], "Doren Saskingmore");
    HUD_SetCaptionText("SS", "68", GAME_block.names[1][3], ".351", "vs Left");
    EXPECT_STREQ(HUD_caption.headers[2], "Doren Saskingmor");
    GAME_state[HUD_GS_ATBATVIEW] = 1;
    HUD_StartCaption(13);
    HUD_DrawFrame();
    EXPECT_TRUE(logged("Doren Saskingmore"));
    EXPECT_FALSE(logged("Doren Saskingmor"));
    // A caption of nobody on the field shows the header as it was given.
    HUD_StartCaption(GAME_NONE);
    log.clear();
    HUD_DrawFrame();
    EXPECT_TRUE(logged("Doren Saskingmor"));
}

TEST_F(HudHelpDraw, NoticesAndDueUp) {
    GAME_state[ROSTER_GS_COUNT + 0] = GAME_state[ROSTER_GS_COUNT + 1] = 20;
    for (int side = 0; side < 2; side++)
        for (int slot = 0; slot < 20; slot++) {
            std::snprintf(GAME_block.names[side][slot], GAME_NAMEBYTES, "Pat Slot%d", slot);
            PLAYERDB_SetAttribute(&ROSTER_gamePlayers[size_t(side)][size_t(slot)], 6, 10 + slot);
            PLAYERDB_SetAttribute(&ROSTER_gamePlayers[size_t(side)][size_t(slot)], 9, 6);
        }
    PLAYERDB_SetAttribute(&ROSTER_gamePlayers[0][14], 9, 1); // slot 14 pitches
    // Five changes of team 0: a page of three; a reliever who pitches keeps "P", anyone
    // else coming in for the pitcher is "PH"; a change whose slot holds nobody is skipped.
    HUD_substitutionTeam = 0;
    HUD_substitutionQueue.count[0] = 5;
    const int in[5] = {14, 15, 22, 16, 17}, out[5] = {1, 2, 3, 4, 5}, pos[5] = {1, 1, 2, 6, 9};
    for (int i = 0; i < 5; i++) {
        HUD_substitutionQueue.incoming[0][i] = uint8_t(in[i]);
        HUD_substitutionQueue.outgoing[0][i] = uint8_t(out[i]);
        HUD_substitutionQueue.position[0][i] = uint8_t(pos[i]);
    }
    HUD_DrawSubstitution(1);
    EXPECT_TRUE(log.empty()) << "the waiting step draws nothing";
    HUD_DrawSubstitution(5);
    EXPECT_EQ(log, (Texts{"Substituted", "24  P  Pat Slot14", "For 11 Pat Slot1",
                          "25  PH  Pat Slot15", "For 12 Pat Slot2", "26  LF  Pat Slot16",
                          "For 14 Pat Slot4"}));
    // The injury notice: the player and his injury line.
    ROSTER_today = 10;
    PLAYERDB_SetAttribute(&ROSTER_gamePlayers[1][3], 25, 24);
    PLAYERDB_SetAttribute(&ROSTER_gamePlayers[1][3], 24, 12);
    HUD_injuryTeam = 1;
    HUD_injuryQueue.count[1] = 2;
    HUD_injuryQueue.slot[1][0] = 3;
    HUD_injuryQueue.slot[1][1] = 21; // nobody
    log.clear();
    HUD_DrawInjury(4);
    EXPECT_EQ(log, (Texts{"Injured On The Play:", "13  C  Pat Slot3", "Sore Elbow (2 days)"}));
    ROSTER_today = 0;
    // DUE UP: order places 8, 0 and 1 of the batting side, the designated hitter's slot for
    // the pitcher's place.
    GAME_state[GAME_BATTINGSIDE] = 1;
    GAME_state[GAME_ORDERINDEX + 1] = 8;
    FE_settings.byte(FE_DHRULE) = 1;
    const uint8_t order[9] = {6, 1, 3, 0, 2, 4, 5, 7, 8};
    for (int k = 0; k < 9; k++) GAME_block.battingOrder[1][k] = order[k];
    for (int p = 0; p < 10; p++) GAME_block.positionSlot[1][p] = uint8_t(p + 2);
    log.clear();
    HUD_DrawDueUp(40);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "DUE UP");
    EXPECT_EQ(std::count(log.begin(), log.end(), "0 HR"), 3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "0 RBI"), 3);
    for (const char *name : {"Pat Slot10", "Pat Slot8", "Pat Slot11"})
        EXPECT_EQ(std::count(log.begin(), log.end(), name), 1) << name;
    FE_settings.byte(FE_DHRULE) = 0;
    // A notice is centred, but while DUE UP is shown (from 5/9 of the screen down) it ends
    // above it: a substitution of one (3 lines) and of three (7 lines).
    HUD_Hide(HUD_DUEUP);
    for (const int rows : {3, 7}) {
        const int h = rows * 24 + 2;
        EXPECT_EQ(HUD_NoticeTop(h), 240 - h / 2) << rows;
        HUD_Show(HUD_DUEUP, 0);
        EXPECT_LE(HUD_NoticeTop(h) + h, 480 * 5 / 9 - 4) << rows;
        EXPECT_GE(HUD_NoticeTop(h), 0) << rows;
        HUD_Hide(HUD_DUEUP);
    }
    // The manager panel is manager mode's to draw.
    const int before = EMANAGER_draws;
    HUD_DrawManagerPanel();
    EXPECT_EQ(EMANAGER_draws, before + 1);
}

} // namespace
