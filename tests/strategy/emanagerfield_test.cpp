// The manager overlay's field and alignment panel on a layout holding every widget: the
// alignment groups and what they send, the field page, the two views' transforms, and
// dragging fielders into the custom alignment's spots.
#include "managerfixture.h"

#include "controller.h"
#include "emanagerctl.h"
#include "emanagerfield.h"
#include "emanagerjournal.h"
#include "felayout.h"
#include "fepointer.h"
#include "fewidget.h"
#include "fielder.h"
#include "gamestate.h"
#include "link.h"
#include "keyboard.h"
#include "mem.h"
#include "mouse.h"
#include "timer.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using strategytest::ManagerFixture;

namespace {

// The field pictures' boxes in the fixture's layout.
constexpr int OFX = 100, OFY = 100, OFW = 200, OFH = 150;
constexpr int IFX = 320, IFY = 100, IFW = 160, IFH = 120;

std::string layout(int infieldW = IFW, int infieldH = IFH) {
    std::vector<std::string> lines{"Screen:S,0,0,0,640,480,0"};
    auto shape = [&](const std::string &name, int x, int y, int w, int h) {
        lines.push_back(" Shape:" + name + ",0," + std::to_string(x) + "," + std::to_string(y) +
                        "," + std::to_string(w) + "," + std::to_string(h) + ",-1,FELD,1");
    };
    for (int w = 0; w < EMANAGER_WIDGETS; w++) {
        const std::string name = EMANAGER_widgetNames[w];
        if (name == "DEFFIELD" || name == "OFFDEFFIELD") {
            shape(name, OFX, OFY, OFW, OFH);
        } else if (name == "DEFIFFIELD") {
            shape(name, IFX, IFY, infieldW, infieldH);
        } else if (name.find("FIELD") != std::string::npos &&
                   name.find("GRP") == std::string::npos &&
                   name.find("HFIELD") == std::string::npos) {
            shape(name, 0, 0, 10, 10); // a marker
        } else if (name.ends_with("GRP") || name == "OFFENSE" || name == "DEFENSE") {
            lines.push_back(" Group:" + name + ",0,0,0,640,480,0");
        } else {
            const std::string box = "0,10,20,20";
            lines.push_back(" Button:" + name + ",0," + box + ",1");
            for (const char *face :
                 {"BTN_NORMAL,0", "BTN_PRESSED,-1", "BTN_HIGHLIGHT,-1", "BTN_DISABLE,-1"})
                lines.push_back(std::string("  Shape:") + face + "," + box + ",-1,BN,1");
        }
    }
    lines.push_back("END");
    std::string text;
    for (const std::string &l : lines) text += l + "\r\n";
    return text;
}

class Field : public ManagerFixture {
  protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        turnmanageron(0); // the managed side fields
        EMANAGER_state.managedBats = 0;
        // A diamond of 90 feet: first base on +z, third on -x.
        const int32_t bases[4][3] = {{0, 0, 0}, {0, 0, 1440}, {-1440, 0, 1440}, {-1440, 0, 0}};
        std::memcpy(GAME_block.basePoints, bases, sizeof bases);
        MANAGE_BuildAlignmentSpots();
        MANAGE_SetInfieldAlignment(0);
        MANAGE_SetOutfieldAlignment(0, 1, 1);
        bind(layout());
    }
    void TearDown() override {
        updatemouse(0, 0, 0, 0); // a test that stopped with the button held lets it go
        while (FE_GetDragNode()) FE_PollInput();
        EMANAGER_UnbindControls();
        FE_FreeLayout();
        EMANAGER_Reset();
        ManagerFixture::TearDown();
    }
    static void bind(const std::string &text) {
        EMANAGER_UnbindControls();
        FE_FreeLayout();
        FELAYOUTSTRUCT *root = nullptr;
        ASSERT_EQ(FE_ParseLayout(text.data(), int32_t(text.size()), &root, "emanager.fel"), 1);
        ASSERT_EQ(EMANAGER_BindControls(root), -1);
        EMANAGER_BindField();
        EMANAGER_RefreshAllGroups();
    }
    static FELAYOUTSTRUCT *at(std::string_view name) { return EMANAGER_Node(EMANAGER_W(name)); }
    static bool shown(std::string_view name) { return at(name)->value >= 0; }
    // Clicks the shown button of a cycle group until its variable holds the value.
    static void cycleto(int group, int32_t value) {
        const EMANAGER_ButtonGroup &g = EMANAGER_groups[group];
        const int32_t &var = reinterpret_cast<int32_t *>(&EMANAGER_state)[g.def.variable];
        for (int guard = 0; var != value && guard < 8; guard++)
            for (int i = 0; i < g.def.count; i++)
                if (g.nodes[i]->value >= 0) {
                    g.nodes[i]->onPress(g.nodes[i]);
                    break;
                }
        ASSERT_EQ(var, value);
    }
    static EMANAGER_FieldView view(std::string_view picture, int infield) {
        EMANAGER_FieldView v{};
        EXPECT_EQ(EMANAGER_FieldViewOf(at(picture), infield, &v), 1);
        return v;
    }
    // Presses a marker, moves its centre to (x, y) and lets the pointer's release drop it.
    static void drag(std::string_view marker, int x, int y) {
        FELAYOUTSTRUCT *m = at(marker);
        m->onPress(m);
        if (FE_GetDragNode() != m) return;
        FE_MoveNode(m, x - (m->x + m->w / 2), y - (m->y + m->h / 2));
        FE_PollInput(); // no button held: the drag ends here
        ASSERT_EQ(FE_GetDragNode(), nullptr);
    }
};

TEST_F(Field, TheSetPositionsTakeNormalDepthAndSendTheirIds) {
    struct Case {
        int depthGroup, positionGroup;
        int32_t depth, from, to; // a deep alignment at `from`, clicked on to `to`
        int32_t depthAfter, sent;
    };
    const Case cases[] = {
        {EMANAGER_G_IFDEPTH, EMANAGER_G_IFPOSITION, 528, 4, 5, 512, 517},
        {EMANAGER_G_IFDEPTH, EMANAGER_G_IFPOSITION, 528, 5, 6, 512, 518},
        {EMANAGER_G_IFDEPTH, EMANAGER_G_IFPOSITION, 528, 0, 1, 528, 529},
        {EMANAGER_G_OFDEPTH, EMANAGER_G_OFPOSITION, 656, 1, 2, 656, 658},
        {EMANAGER_G_OFDEPTH, EMANAGER_G_OFPOSITION, 672, 2, 3, 640, 643},
        {EMANAGER_G_OFDEPTH, EMANAGER_G_OFPOSITION, 656, 4, 5, 640, 645},
    };
    for (const Case &c : cases) {
        const bool infield = c.depthGroup == EMANAGER_G_IFDEPTH;
        (infield ? EMANAGER_state.ifDepth : EMANAGER_state.ofDepth) = c.depth;
        (infield ? EMANAGER_state.ifPosition : EMANAGER_state.ofPosition) = c.from;
        EMANAGER_RefreshAllGroups();
        cycleto(c.positionGroup, c.to);
        EXPECT_EQ(infield ? EMANAGER_state.ifDepth : EMANAGER_state.ofDepth, c.depthAfter);
        EXPECT_EQ(STRATEGY_ChosenCommand(infield ? 511 : 639), c.sent);
        // The depth group shows the depth in force.
        const EMANAGER_ButtonGroup &g = EMANAGER_groups[c.depthGroup];
        for (int i = 0; i < g.def.count; i++)
            EXPECT_EQ(g.nodes[i]->value >= 0, g.def.buttons[i].value == c.depthAfter)
                << c.sent << " button " << i;
    }
}

TEST_F(Field, CustomAlignmentsChooseTheFieldPage) {
    EXPECT_TRUE(shown("DEFFIELDGRP"));
    EXPECT_FALSE(shown("DEFIFFIELDGRP"));
    cycleto(EMANAGER_G_IFPOSITION, 6);
    EXPECT_EQ(EMANAGER_state.fieldPage, 1);
    EXPECT_TRUE(shown("DEFIFFIELDGRP"));
    EXPECT_FALSE(shown("DEFFIELDGRP"));
    EXPECT_TRUE(shown("DEFIFBUTTON")) << "the page's button follows";
    cycleto(EMANAGER_G_OFPOSITION, 5);
    EXPECT_EQ(EMANAGER_state.fieldPage, 0);
    EXPECT_TRUE(shown("DEFFIELDGRP"));
    EXPECT_TRUE(shown("DEFOFBUTTON"));
    // The page button itself turns the page; the infield cycled back to normal shows the
    // outfield again.
    at("DEFOFBUTTON")->onPress(at("DEFOFBUTTON"));
    EXPECT_EQ(EMANAGER_state.fieldPage, 1);
    EXPECT_TRUE(shown("DEFIFFIELDGRP"));
    cycleto(EMANAGER_G_IFPOSITION, 0);
    EXPECT_EQ(EMANAGER_state.fieldPage, 0);
    EXPECT_TRUE(shown("DEFFIELDGRP"));
}

TEST_F(Field, TheViewsDrawSpotsWhereTheirInverseFindsThem) {
    // Without walls every ray stops at 4800: sx spans both 4800 rays, sz one.
    const EMANAGER_FieldView out = view("DEFFIELD", 0);
    EXPECT_EQ(out.sx, 6788);
    EXPECT_EQ(out.sz, 4800);
    EXPECT_EQ(out.spanW, OFW - 8);
    // The infield view spans the diamond: first to third across, home to second up.
    const EMANAGER_FieldView in = view("DEFIFFIELD", 1);
    EXPECT_EQ(in.sx, 2036);
    EXPECT_EQ(in.sz, 2036);
    struct Case {
        int32_t x, z;
        int px, py; // where the infield view draws the spot
    };
    const int half = (IFW - 70) / 2, base = IFY + IFH;
    const Case cases[] = {
        {0, 0, IFX + IFW / 2, base},                             // home
        {0, 1440, IFX + IFW / 2 + half, base - (IFH - 42) / 2},  // first
        {-1440, 1440, IFX + IFW / 2, base - (IFH - 42)},         // second
        {-1440, 0, IFX + IFW / 2 - half, base - (IFH - 42) / 2}, // third
    };
    for (const Case &c : cases) {
        int px, py;
        EMANAGER_FieldToScreen(in, c.x, c.z, &px, &py);
        EXPECT_NEAR(px, c.px, 1) << c.x << "," << c.z;
        EXPECT_NEAR(py, c.py, 1) << c.x << "," << c.z;
    }
    // Back from the pixel to within a pixel's worth of field.
    auto roundtrip = [](const EMANAGER_FieldView &v, const MANAGE_Spot &spot) {
        int px, py;
        int32_t x, z;
        EMANAGER_FieldToScreen(v, spot.x, spot.z, &px, &py);
        EMANAGER_ScreenToField(v, px, py, &x, &z);
        const int unit = v.sx / v.spanW + v.sz / v.spanH + 2;
        EXPECT_NEAR(x, spot.x, unit);
        EXPECT_NEAR(z, spot.z, unit);
    };
    for (const MANAGE_Spot &s : MANAGE_outfieldPresets[0]) roundtrip(out, s);
    for (const MANAGE_Spot &s : MANAGE_infieldPresets[0]) roundtrip(in, s);
    // Markers stand with their centre `lift` pixels above the spot.
    ASSERT_EQ(EMANAGER_PlaceFieldMarkers(at("DEFIFFIELD")), 1);
    const MANAGE_Spot ss = MANAGE_FielderSpot(4);
    int px, py;
    EMANAGER_FieldToScreen(in, ss.x, ss.z, &px, &py);
    EXPECT_EQ(at("DEFIFFIELDSS")->x, px - 5);
    EXPECT_EQ(at("DEFIFFIELDSS")->y, py - 5 - 12);
}

TEST_F(Field, AnInfieldViewTooSmallForItsTransformPlacesNothing) {
    bind(layout(70, 60));
    EMANAGER_FieldView v;
    EXPECT_EQ(EMANAGER_FieldViewOf(at("DEFIFFIELD"), 1, &v), 0);
    EXPECT_EQ(EMANAGER_PlaceFieldMarkers(at("DEFIFFIELD")), 0);
    cycleto(EMANAGER_G_IFPOSITION, 6);
    at("DEFIFFIELD1B")->onPress(at("DEFIFFIELD1B"));
    EXPECT_EQ(FE_GetDragNode(), nullptr);
    // Bases never set (all at home) give no scale either.
    bind(layout());
    std::memset(GAME_block.basePoints, 0, sizeof GAME_block.basePoints);
    EXPECT_EQ(EMANAGER_FieldViewOf(at("DEFIFFIELD"), 1, &v), 0);
}

TEST_F(Field, ADraggedLeftFielderMovesOnlyHisSpotInThisHalfsCustomPreset) {
    cycleto(EMANAGER_G_OFPOSITION, 5);
    const int half = GAME_state[GAME_BATTINGSIDE] == 0 ? 18 : 17, other = 35 - half;
    MANAGE_Spot before[19][3];
    std::memcpy(before, MANAGE_outfieldPresets, sizeof before);
    const EMANAGER_FieldView v = view("DEFFIELD", 0);
    ASSERT_EQ(EMANAGER_PlaceFieldMarkers(at("DEFFIELD")), 1);
    // Toward the left-field line: left and down on the picture, marker centre lift above.
    const FELAYOUTSTRUCT *lf = at("DEFFIELDLF");
    const int tx = lf->x + lf->w / 2 - 20, ty = lf->y + lf->h / 2 + 10;
    drag("DEFFIELDLF", tx, ty);
    EXPECT_EQ(EMANAGER_DraggedFielder(), -1) << "cleared after the drop";
    int32_t x, z;
    EMANAGER_ScreenToField(v, tx, ty + v.lift, &x, &z);
    EXPECT_EQ(MANAGE_outfieldPresets[half][0].x, x);
    EXPECT_EQ(MANAGE_outfieldPresets[half][0].z, z);
    EXPECT_LT(MANAGE_outfieldPresets[half][0].z, before[half][0].z) << "nearer the line";
    for (int i = 1; i < 3; i++) {
        EXPECT_EQ(MANAGE_outfieldPresets[half][i].x, before[half][i].x);
        EXPECT_EQ(MANAGE_outfieldPresets[half][i].z, before[half][i].z);
    }
    for (int i = 0; i < 3; i++) EXPECT_EQ(MANAGE_outfieldPresets[other][i].x, before[other][i].x);
    EXPECT_EQ(MANAGE_FielderSpot(6).x, x) << "the custom preset is in force";
    EXPECT_EQ(EMANAGER_state.dragX, tx - lf->w / 2) << "where it was dropped";
    // The marker is drawn on the new spot.
    int px, py;
    EMANAGER_FieldToScreen(v, x, z, &px, &py);
    EXPECT_NEAR(lf->x + lf->w / 2, px, 1);
    EXPECT_NEAR(lf->y + lf->h / 2 + v.lift, py, 1);
}

TEST_F(Field, WhatDoesNotDrag) {
    // A preset in force: the marker does not move.
    EXPECT_EQ(EMANAGER_state.ofPosition, 0);
    at("DEFFIELDLF")->onPress(at("DEFFIELDLF"));
    EXPECT_EQ(FE_GetDragNode(), nullptr);
    EXPECT_EQ(EMANAGER_DraggedFielder(), -1);
    // The infield's custom alignment does not free the outfielders, nor the other way.
    cycleto(EMANAGER_G_IFPOSITION, 6);
    at("DEFFIELDCF")->onPress(at("DEFFIELDCF"));
    EXPECT_EQ(FE_GetDragNode(), nullptr);
    at("DEFIFFIELD2B")->onPress(at("DEFIFFIELD2B"));
    EXPECT_EQ(FE_GetDragNode(), at("DEFIFFIELD2B"));
    EXPECT_EQ(EMANAGER_DraggedFielder(), 3);
    // A second press while one drag is under way starts nothing.
    cycleto(EMANAGER_G_OFPOSITION, 5);
    at("DEFFIELDCF")->onPress(at("DEFFIELDCF"));
    EXPECT_EQ(FE_GetDragNode(), at("DEFIFFIELD2B"));
    FE_PollInput();
    // A drop outside a drag does nothing.
    const MANAGE_Spot cf = MANAGE_FielderSpot(7);
    EMANAGER_DropFielder(at("DEFFIELDCF"), 1);
    EXPECT_EQ(MANAGE_FielderSpot(7).x, cf.x);
    EXPECT_EQ(MANAGE_FielderSpot(7).z, cf.z);
}

TEST_F(Field, ADropOnTheFieldPageButtonsIsIgnored) {
    cycleto(EMANAGER_G_OFPOSITION, 5);
    const int half = GAME_state[GAME_BATTINGSIDE] == 0 ? 18 : 17;
    struct Case {
        int x, y; // the marker's centre at the drop
        bool moved;
    };
    const int right = OFX + OFW, bottom = OFY + OFH;
    const Case cases[] = {
        {right - 30, bottom - 30, false}, // the corner's edge
        {right - 5, bottom - 5, false},
        {right - 31, bottom - 5, true}, // left of the corner
        {right - 5, bottom - 31, true}, // above it
    };
    for (const Case &c : cases) {
        const MANAGE_Spot before = MANAGE_outfieldPresets[half][2];
        EMANAGER_PlaceFieldMarkers(at("DEFFIELD"));
        drag("DEFFIELDRF", c.x, c.y);
        const MANAGE_Spot after = MANAGE_outfieldPresets[half][2];
        EXPECT_EQ(after.x != before.x || after.z != before.z, c.moved) << c.x << "," << c.y;
    }
}

// The drag as a player makes it, through the overlay's own input path a frame at a time:
// the press on the marker begins it, the pointer carries the marker, the release drops it.
// After the drop the pointer has the whole display again, the marker stays where it was
// dropped and nothing begins a new drag.
TEST_F(Field, ADragMadeWithThePointerEndsAtTheRelease) {
    initmouse();
    initkey();
    FE_InitMenuInput(&FE_menuInput);
    FE_menuInput.mousePresent = 1;
    setmouselimits(0, 0, 639, 479);
    cycleto(EMANAGER_G_OFPOSITION, 5);
    ASSERT_EQ(EMANAGER_PlaceFieldMarkers(at("DEFFIELD")), 1);
    EMANAGER_state.subState = EMANAGER_SUB_MENU;
    const auto frames = [](int n) {
        for (int i = 0; i < n; i++) {
            EMANAGER_Update();
            tickcount.fetch_add(2);
        }
    };
    FELAYOUTSTRUCT *lf = at("DEFFIELDLF");
    lf->focusable = 1; // as the built overlay has its markers
    const int sx = lf->x + lf->w / 2, sy = lf->y + lf->h / 2;
    const int tx = sx - 20, ty = sy + 10;
    updatemouse(sx, sy, 0, 0);
    frames(2);
    updatemouse(sx, sy, 1, 1);
    frames(3);
    ASSERT_EQ(FE_GetDragNode(), lf) << "the press began the drag";
    updatemouse(OFX - 50, sy, 1, 1);
    int x = 0, y = 0;
    readmouse(nullptr, &x, &y);
    EXPECT_EQ(x, OFX) << "held in the picture during the drag";
    updatemouse(tx, ty, 1, 1);
    frames(3);
    updatemouse(tx, ty, 0, 1);
    frames(2);
    EXPECT_EQ(FE_GetDragNode(), nullptr);
    EXPECT_EQ(EMANAGER_DraggedFielder(), -1);
    const MANAGE_Spot dropped = MANAGE_FielderSpot(6);
    // Frames go on with the pointer resting where it let go, then leaving the picture.
    frames(30);
    EXPECT_EQ(FE_GetDragNode(), nullptr) << "no drag begins again";
    EXPECT_EQ(lf->pressed, 0);
    EXPECT_EQ(MANAGE_FielderSpot(6).x, dropped.x);
    EXPECT_EQ(MANAGE_FielderSpot(6).z, dropped.z);
    const EMANAGER_FieldView v = view("DEFFIELD", 0);
    int32_t fx, fz;
    EMANAGER_ScreenToField(v, tx, ty + v.lift, &fx, &fz);
    EXPECT_NEAR(dropped.x, fx, 16) << "where the pointer let go";
    EXPECT_NEAR(dropped.z, fz, 16);
    EXPECT_NEAR(lf->x + lf->w / 2, tx, 1);
    EXPECT_NEAR(lf->y + lf->h / 2, ty, 1);
    updatemouse(600, 470, 0, 0);
    frames(2);
    readmouse(nullptr, &x, &y);
    EXPECT_EQ(x, 600) << "the pointer leaves the picture";
    EXPECT_EQ(y, 470);
    EMANAGER_state.subState = EMANAGER_SUB_IDLE;
}

TEST_F(Field, DepthLabelsAndTheHittingChartToggle) {
    const std::pair<int, const char *> labels[] = {{512, "Normal"}, {528, "Deep"}, {544, "Shallow"},
                                                   {640, "Normal"}, {656, "Deep"}, {672, "Shallow"},
                                                   {0, "?"},        {513, "?"}};
    for (const auto &[depth, text] : labels) EXPECT_STREQ(EMANAGER_DepthLabel(depth), text);
    EXPECT_FALSE(shown("DEFOFFHCHARTGRP") && EMANAGER_state.hittingChart);
    at("DEFOFFEXP")->onPress(at("DEFOFFEXP"));
    EXPECT_EQ(EMANAGER_state.hittingChart, 1);
    EXPECT_TRUE(shown("DEFOFFHCHARTGRP"));
    at("DEFOFFEXP")->onPress(at("DEFOFFEXP"));
    EXPECT_EQ(EMANAGER_state.hittingChart, 0);
    EXPECT_FALSE(shown("DEFOFFHCHARTGRP"));
}

// The clicks of a custom alignment and a drag, and the same changes received as the peer's
// messages (those the journal recorded of the clicks), leave the same alignment in force and
// the same spots.
TEST_F(Field, ClickedAndReceivedAlignmentsAndDragsAgree) {
    struct State {
        MANAGE_Spot outfield[19][3], infield[22][4];
        int32_t spots[FIELDER_POINTS][3];
        uint16_t ifId, ofId;
    };
    auto take = [] {
        State st;
        std::memcpy(st.outfield, MANAGE_outfieldPresets, sizeof st.outfield);
        std::memcpy(st.infield, MANAGE_infieldPresets, sizeof st.infield);
        std::memcpy(st.spots, FIELDER_fieldPoints, sizeof st.spots);
        st.ifId = STRATEGY_state.infieldAlignment;
        st.ofId = STRATEGY_state.outfieldAlignment;
        return st;
    };
    const State before = take();
    EMANAGER_JournalRecord();
    cycleto(EMANAGER_G_OFPOSITION, 5);
    EMANAGER_PlaceFieldMarkers(at("DEFFIELD"));
    drag("DEFFIELDCF", OFX + 60, OFY + 40);
    cycleto(EMANAGER_G_IFPOSITION, 6);
    EMANAGER_PlaceFieldMarkers(at("DEFIFFIELD"));
    drag("DEFIFFIELD3B", IFX + 50, IFY + 80);
    const State clicked = take();
    const std::vector<uint8_t> messages = EMANAGER_JournalBytes();
    EMANAGER_JournalStop();
    ASSERT_GT(messages.size(), size_t(EMANAGER_JOURNALHEAD + 4 * EMANAGER_MSGBYTES));

    // The game as it was, the messages received.
    std::memcpy(MANAGE_outfieldPresets, before.outfield, sizeof before.outfield);
    std::memcpy(MANAGE_infieldPresets, before.infield, sizeof before.infield);
    std::memcpy(FIELDER_fieldPoints, before.spots, sizeof before.spots);
    STRATEGY_state.infieldAlignment = before.ifId;
    STRATEGY_state.outfieldAlignment = before.ofId;
    for (size_t m = EMANAGER_JOURNALHEAD; m < messages.size(); m += EMANAGER_MSGBYTES)
        EXPECT_EQ(EMANAGER_ReceiveLinkMessage(&messages[m], EMANAGER_MSGBYTES), 1);
    const State received = take();
    EXPECT_EQ(std::memcmp(&received, &clicked, sizeof received), 0);
    EXPECT_NE(std::memcmp(&received, &before, sizeof received), 0);
}

std::vector<std::vector<uint8_t>> sentToPeer;
void peersent(const uint8_t *data, int length) { sentToPeer.emplace_back(data, data + length); }
void peerpoll() {}

// In a link game a moved spot goes to the peer as message 108: position, x, z.
TEST_F(Field, AMovedSpotIsSentToThePeer) {
    static const LINK_Peer peer = {peersent, peerpoll};
    sentToPeer.clear();
    LINK_Connect(&peer);
    GAME_linkGame = 1;
    EXPECT_EQ(EMANAGER_SendFielderSpot(6, -2500, 3100), 1);
    // As this machine builds a message in the link game (it counts the peer's it has taken).
    uint8_t expect[EMANAGER_MSGBYTES];
    EMANAGER_BuildMessage(expect, EMANAGER_MSG_DRAG, GAME_tickClock.load(), -1, 6, -2500, 3100);
    GAME_linkGame = 0;
    LINK_Close();
    ASSERT_EQ(sentToPeer.size(), 1u);
    ASSERT_GE(sentToPeer[0].size(), size_t(EMANAGER_MSGBYTES));
    EXPECT_EQ(std::memcmp(sentToPeer[0].data() + sentToPeer[0].size() - EMANAGER_MSGBYTES, expect,
                          EMANAGER_MSGBYTES),
              0);
    const int half = GAME_state[GAME_BATTINGSIDE] == 0 ? 18 : 17;
    EXPECT_EQ(MANAGE_outfieldPresets[half][0].x, -2500);
    EXPECT_EQ(MANAGE_outfieldPresets[half][0].z, 3100);
}

} // namespace
