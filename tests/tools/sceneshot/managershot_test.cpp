// The manager overlay drawn over the built install tree: both pages with their panels slid
// away and fully shown, each roster page and mode with two full rosters, nine charted pitches
// and a hitting chart, through the real 3D driver at 640 x 480 and in software at 800 x 600
// against their goldens; nothing drawn while the menu is closed; the software page's boxes
// in the game's dirty zones; the pictures remapped to the game's palette.
#include "scenefixture.h"

#include "ddx.h"
#include "drv3d.h"
#include "emanager.h"
#include "emanagerctl.h"
#include "fedraw.h"
#include "felayout.h"
#include "golden.h"
#include "gzone.h"
#include "hud.h"
#include "hudnotice.h"
#include "hudstyle.h"
#include "r3dframe.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

class ManagerShot : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (!ready()) return;
        std::string error;
        ASSERT_TRUE(SCENE_ManagerOpen(error)) << error;
        managerOpened = true;
    }
    void TearDown() override {
        SCENE_managerChat.clear();
        SCENE_managerNotice = 0;
        SCENE_managerInjured = 0;
        SCENE_managerPrepare = nullptr;
        if (managerOpened) SCENE_ManagerClose();
        SceneFixture::TearDown();
    }
    bool managerOpened = false;
    int w = 0, h = 0;
};

TEST_F(ManagerShot, EveryPageAndModeMatchesItsGolden) {
    std::vector<uint32_t> pixels;
    std::string error;
    for (int shot = 0; shot < SCENE_MANAGERSHOTS; shot++) {
        ASSERT_TRUE(SCENE_DrawManager(shot, pixels, w, h, error)) << error;
        ASSERT_EQ(w, 640);
        ASSERT_EQ(h, 480);
        EXPECT_TRUE(qvtest::matchesgolden(std::string("manager_") + SCENE_managerShots[shot],
                                          pixels.data(), w, h, w * 4))
            << SCENE_managerShots[shot];
        ASSERT_TRUE(SCENE_DrawManagerSoftware(shot, pixels, w, h, error)) << error;
        ASSERT_EQ(w, 800);
        ASSERT_EQ(h, 600);
        EXPECT_TRUE(qvtest::matchesgolden(std::string("manager800_") + SCENE_managerShots[shot],
                                          pixels.data(), w, h, w * 4))
            << SCENE_managerShots[shot];
    }
}

TEST_F(ManagerShot, TheCentralPanelIsSeeThroughDarkBlueOnTheCard) {
    // The band between the panels is the layout's panel colour (20, 40, 70) at translucency
    // 230, blended over what lies beneath as in software: here the shot's plain backdrop
    // (0x4a6a4a). Three places of its bottom row that hold no text.
    std::vector<uint32_t> open;
    std::string error;
    ASSERT_TRUE(SCENE_DrawManager(1, open, w, h, error)) << error;
    const int panel[3] = {20, 40, 70}, backdrop[3] = {0x4a, 0x6a, 0x4a};
    for (const auto &[x, y] : {std::pair{230, 238}, std::pair{300, 240}, std::pair{340, 236}}) {
        const uint32_t c = open[size_t(y * w + x)];
        for (int k = 0; k < 3; k++) {
            const int want = (panel[k] * 230 + backdrop[k] * 25 + 127) / 255;
            EXPECT_NEAR(int((c >> (16 - 8 * k)) & 255), want, 10)
                << "(" << x << ", " << y << ") channel " << k << " of " << std::hex << c;
        }
    }
}

TEST_F(ManagerShot, TheCardShowsThePageOnlyWhileTheMenuIsBusyAndKeysOutTheRest) {
    std::vector<uint32_t> open, closed;
    std::string error;
    ASSERT_TRUE(SCENE_DrawManager(1, open, w, h, error)) << error;
    // Closed: the frame is the backdrop alone.
    EMANAGER_EndMenu();
    EMANAGER_state.subState = EMANAGER_SUB_CLOSED;
    R3D_BeginFrame();
    DRV3D_FillRect(0, 0, 640, 480, 0xff4a6a4a);
    HUD_DrawManagerPanel();
    R3D_EndFrame();
    ASSERT_TRUE(ddx_lastframe(closed, &w, &h));
    const uint32_t backdrop = closed[size_t(240 * 640 + 320)] & 0xffffff;
    std::set<uint32_t> colours;
    for (uint32_t p : closed) colours.insert(p & 0xffffff);
    EXPECT_EQ(colours.size(), 1u) << "nothing of the page while the menu is closed";
    // Open: the gap between the panels stays the backdrop (the clear colour keyed out),
    // the panels and the start button cover it.
    auto at = [&](int x, int y) { return open[size_t(y * 640 + x)] & 0xffffff; };
    EXPECT_EQ(at(500, 245), backdrop);
    EXPECT_NE(at(100, 80), backdrop) << "the pitches panel";
    FELAYOUTSTRUCT *start = EMANAGER_Node(EMANAGER_W("OFFSTART"));
    ASSERT_NE(start, nullptr);
    EXPECT_NE(at(start->x + start->w / 2, start->y + 3), backdrop);
}

TEST_F(ManagerShot, SoftwareDrawsTheWholePageIntoTheDirtyZonesInTheGamePalette) {
    std::vector<uint32_t> pixels;
    std::string error;
    R3D_partialRedraw = 1;
    const GZONE_Journal before = GZONE_journal;
    const int32_t pages = EMANAGER_pointerDraws;
    ASSERT_TRUE(SCENE_DrawManagerSoftware(1, pixels, w, h, error)) << error;
    R3D_partialRedraw = 0;
    EXPECT_EQ(EMANAGER_pointerDraws, pages + 1);
    // Every node of the page, and the pointer, reaches the zones.
    FE_BuildDrawList(EMANAGER_root);
    const int nodes = FE_drawCount;
    EXPECT_GE(GZONE_journal.rects - before.rects, nodes);
    // The pictures are remapped to the game's palette: the fielders panel's field keeps its
    // green (the overlay's own indices read through the game's palette would not).
    FELAYOUTSTRUCT *field = EMANAGER_Node(EMANAGER_W("OFFDEFFIELD"));
    ASSERT_NE(field, nullptr);
    const uint32_t grass = pixels[size_t((field->y + 4) * 800 + field->x + 4)];
    const int r = int(grass >> 16 & 255), g = int(grass >> 8 & 255), b = int(grass & 255);
    EXPECT_GT(g, r + 40) << std::hex << grass;
    EXPECT_GT(g, b + 40) << std::hex << grass;
}

// A charted pitch without a zone (a damaged snapshot's) leaves no mark on the chart: the
// chart picture as with the record left out.
TEST_F(ManagerShot, AChartRecordWithoutAZoneLeavesNoMark) {
    std::vector<uint32_t> marked, zoneless, without;
    std::string error;
    EMANAGER_State &m = EMANAGER_state;
    ASSERT_EQ(m.chartCount, 9);
    ASSERT_TRUE(SCENE_DrawManagerSoftware(1, marked, w, h, error)) << error;
    const EMANAGER_ChartPitch ninth = m.chart[8];
    m.chart[8].zoneW = 0;
    ASSERT_TRUE(SCENE_DrawManagerSoftware(1, zoneless, w, h, error)) << error;
    m.chart[8] = ninth;
    m.chart[8].zoneH = 0;
    std::vector<uint32_t> flat;
    ASSERT_TRUE(SCENE_DrawManagerSoftware(1, flat, w, h, error)) << error;
    m.chartCount = 8;
    ASSERT_TRUE(SCENE_DrawManagerSoftware(1, without, w, h, error)) << error;
    m.chart[8] = ninth;
    m.chartCount = 9;
    const FELAYOUTSTRUCT *chart = EMANAGER_Node(EMANAGER_W("OFFDEFPITCH"));
    ASSERT_NE(chart, nullptr);
    auto same = [&](const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
        for (int y = chart->y; y < chart->y + chart->h; y++)
            for (int x = chart->x; x < chart->x + chart->w; x++)
                if (a[size_t(y * 800 + x)] != b[size_t(y * 800 + x)]) return false;
        return true;
    };
    EXPECT_FALSE(same(marked, without)) << "the ninth pitch's mark is on the chart";
    EXPECT_TRUE(same(zoneless, without));
    EXPECT_TRUE(same(flat, without));
}

TEST_F(ManagerShot, TheBottomPanelsFollowTheScreenBottomAndComeBack) {
    std::vector<uint32_t> first, software, again;
    std::string error;
    FELAYOUTSTRUCT *calls = EMANAGER_Node(EMANAGER_W("OFFCONTROLGRP"));
    FELAYOUTSTRUCT *pitches = EMANAGER_Node(EMANAGER_W("OFFDEFPITCHGRP"));
    ASSERT_NE(calls, nullptr);
    ASSERT_NE(pitches, nullptr);
    ASSERT_TRUE(SCENE_DrawManager(1, first, w, h, error)) << error;
    const int callsY = calls->y, pitchesY = pitches->y;
    ASSERT_TRUE(SCENE_DrawManagerSoftware(1, software, w, h, error)) << error;
    EXPECT_EQ(calls->y, callsY + 120) << "anchored to the bottom of a 600-high screen";
    EXPECT_EQ(pitches->y, pitchesY) << "a top panel stays";
    ASSERT_TRUE(SCENE_DrawManager(1, again, w, h, error)) << error;
    EXPECT_EQ(calls->y, callsY);
    EXPECT_TRUE(again == first) << "the same page at 480 after 600";
}

// The figures a page shows: its grids and the texts the overlay fills in (its bound text
// widgets), in every group that is shown.
void shownfigures(FELAYOUTSTRUCT *n, const std::set<const FELAYOUTSTRUCT *> &bound,
                  std::vector<const FELAYOUTSTRUCT *> &out) {
    for (; n; n = n->sibling) {
        if (n->value < 0) continue;
        if (n->kind == FE_DATAGRID || n->kind == FE_FIXEDGRID ||
            (n->kind == FE_TEXT && bound.count(n)))
            out.push_back(n);
        if (n->child) shownfigures(n->child, bound, out);
    }
}

// The peer's chat line, just received, stands clear of every figure of either page, with the
// panels slid away and open, on the 480-high screen and the 600-high one.
TEST_F(ManagerShot, ThePeersChatLineCrossesNoFigureOfEitherPage) {
    const std::string line =
        "Nice pitch! Let's see you throw that again to the next batter, friend.";
    SCENE_managerChat = line;
    FELAYOUTSTRUCT *chat = EMANAGER_Node(EMANAGER_W("REMOTECHATGRP"));
    FELAYOUTSTRUCT *text = EMANAGER_Node(EMANAGER_W("REMOTECHAT"));
    ASSERT_NE(chat, nullptr);
    ASSERT_NE(text, nullptr);
    std::set<const FELAYOUTSTRUCT *> bound;
    for (int w = 0; w < EMANAGER_WIDGETS; w++)
        if (EMANAGER_nodes[w] && EMANAGER_nodes[w] != text) bound.insert(EMANAGER_nodes[w]);
    std::vector<uint32_t> pixels;
    std::string error;
    for (const char *name : {"offence_closed", "offence_open", "defence_closed", "defence_open"}) {
        int shot = 0;
        while (shot < SCENE_MANAGERSHOTS && std::string(SCENE_managerShots[shot]) != name) shot++;
        ASSERT_LT(shot, SCENE_MANAGERSHOTS) << name;
        for (const bool software : {false, true}) {
            const bool drawn = software ? SCENE_DrawManagerSoftware(shot, pixels, w, h, error)
                                        : SCENE_DrawManager(shot, pixels, w, h, error);
            ASSERT_TRUE(drawn) << error;
            const std::string where =
                std::string(name) + (software ? " at 800 x 600" : " at 640 x 480");
            ASSERT_GE(chat->value, 0) << where << ": the line is shown";
            ASSERT_EQ(std::string(text->text ? text->text : text->textBuf), line) << where;
            std::vector<const FELAYOUTSTRUCT *> figures;
            shownfigures(EMANAGER_root, bound, figures);
            ASSERT_FALSE(figures.empty()) << where;
            for (const FELAYOUTSTRUCT *f : figures) {
                const bool crosses = chat->x < f->x + f->w && f->x < chat->x + chat->w &&
                                     chat->y < f->y + f->h && f->y < chat->y + chat->h;
                EXPECT_FALSE(crosses)
                    << where << ": the chat line (" << chat->x << ", " << chat->y << ", " << chat->w
                    << " x " << chat->h << ") crosses " << f->name << " (" << f->x << ", " << f->y
                    << ", " << f->w << " x " << f->h << ")";
            }
        }
    }
    SCENE_managerChat.clear();
}

// The game's "Substituted" notice over the manager's pages. With the panels slid away it
// crosses no figure of either page, on the card at 640 x 480 and in software at 800 x 600.
TEST_F(ManagerShot, TheSubstitutedNoticeCrossesNoFigureOfEitherPage) {
    SCENE_managerNotice = 2;
    static int box[4];
    SCENE_managerPrepare = [] {
        HUD_NoticeFit fit{};
        HUD_NoticeBox(HUD_SUBSTITUTION, &fit);
        box[0] = fit.x, box[1] = fit.y, box[2] = fit.w, box[3] = fit.h;
    };
    std::set<const FELAYOUTSTRUCT *> bound;
    for (int w = 0; w < EMANAGER_WIDGETS; w++)
        if (EMANAGER_nodes[w]) bound.insert(EMANAGER_nodes[w]);
    const auto shotof = [](const char *name) {
        int shot = 0;
        while (shot < SCENE_MANAGERSHOTS && std::string(SCENE_managerShots[shot]) != name) shot++;
        return shot;
    };
    std::vector<uint32_t> pixels;
    std::string error;
    for (const char *page : {"offence", "defence"}) {
        for (const bool software : {false, true}) {
            const std::string name = std::string(page) + "_closed";
            const bool drawn =
                software ? SCENE_DrawManagerSoftware(shotof(name.c_str()), pixels, w, h, error)
                         : SCENE_DrawManager(shotof(name.c_str()), pixels, w, h, error);
            ASSERT_TRUE(drawn) << error;
            const std::string where = name + (software ? " at 800 x 600" : " at 640 x 480");
            const int x = box[0], y = box[1], bw = box[2], bh = box[3];
            ASSERT_GT(bh, 0) << where;
            EXPECT_GE(y, 0) << where;
            std::vector<const FELAYOUTSTRUCT *> figures;
            shownfigures(EMANAGER_root, bound, figures);
            ASSERT_FALSE(figures.empty()) << where;
            for (const FELAYOUTSTRUCT *f : figures) {
                const bool crosses =
                    x < f->x + f->w && f->x < x + bw && y < f->y + f->h && f->y < y + bh;
                EXPECT_FALSE(crosses) << where << ": the notice (" << x << ", " << y << ", " << bw
                                      << " x " << bh << ") crosses " << f->name << " (" << f->x
                                      << ", " << f->y << ", " << f->w << " x " << f->h << ")";
            }
        }
    }
}

// Every shown part of the manager's screen, down the tree, but the screen, the pages' roots
// (each spans the layout) and the pointer.
void shownparts(const FELAYOUTSTRUCT *n, std::vector<const FELAYOUTSTRUCT *> &out) {
    for (; n; n = n->sibling) {
        if (n->value < 0) continue;
        const bool whole = n == EMANAGER_root || n == EMANAGER_Node(EMANAGER_W("OFFENSE")) ||
                           n == EMANAGER_Node(EMANAGER_W("DEFENSE"));
        if (n == EMANAGER_Node(EMANAGER_W("MOUSE"))) continue;
        if (!whole) out.push_back(n);
        if (n->child) shownparts(n->child, out);
    }
}

// The colours of a notice: its black frame, and the deep blue of its line boxes (the card's
// 0x2124d6, or the software palette's nearest).
bool black(uint32_t pixel) {
    return (pixel >> 16 & 255) < 0x20 && (pixel >> 8 & 255) < 0x20 && (pixel & 255) < 0x20;
}
bool blue(uint32_t pixel) {
    return (pixel >> 16 & 255) < 0x40 && (pixel >> 8 & 255) < 0x40 && (pixel & 255) >= 0xa0;
}

// Each notice (the "Substituted" notice of one, two and three changes, the injury notice of
// one and of three players) over each page with each of its sliding panels open alone and
// with all of them open, on the card at 640 x 480 and in software at 640 x 480, 800 x 600 and
// 1024 x 768. The notice is always drawn, and drawn whole: its black frame and the blue of
// every line box show (on the card neither the page's tiles nor its translucent boxes cover
// it), and nothing outside its box changes. Where the page leaves room it crosses nothing
// the page shows (the open panels, the strips of those slid away) nor the row of the start
// and page buttons; where it leaves none (the offence page with every panel open at
// 640 x 480: its mound and last-pitch grids fill the left of the middle, its hitting chart
// the rest) it stands at its own place over the page, as it stands with no page shown.
TEST_F(ManagerShot, TheNoticeStandsClearOfEveryOpenPanel) {
    struct Display {
        const char *name;
        bool software;
        int w, h;
    };
    static constexpr Display displays[] = {{"the card at 640 x 480", false, 640, 480},
                                           {"software at 640 x 480", true, 640, 480},
                                           {"software at 800 x 600", true, 800, 600},
                                           {"software at 1024 x 768", true, 1024, 768}};
    struct Notice {
        int type, count; // HUD_SUBSTITUTION: changes, HUD_INJURY: players hurt
    };
    static constexpr Notice notices[] = {{HUD_SUBSTITUTION, 1},
                                         {HUD_SUBSTITUTION, 2},
                                         {HUD_SUBSTITUTION, 3},
                                         {HUD_INJURY, 1},
                                         {HUD_INJURY, 3}};
    // The panels opened: one panel (its index), or -1 for every sliding panel of the page.
    static int opened = -1, type = HUD_SUBSTITUTION, placed = 0;
    static bool offence = true, waiting = false;
    static HUD_NoticeFit fit, own;
    SCENE_managerPrepare = [] {
        for (int p = 0; p < EMANAGER_PANELS; p++) {
            const EMANAGER_Panel &panel = EMANAGER_panels[p];
            if (!panel.def.offsets[0] || panel.def.page != (offence ? 1 : 0)) continue;
            if (opened < 0 || opened == p) EMANAGER_SetPanelState(p, panel.def.highest);
        }
        // The page alone: the notice listed but at its waiting step, which draws nothing.
        for (int i = 0; i < HUD_overlayCount; i++)
            if (waiting && HUD_overlays[i].type == type) HUD_overlays[i].state = 1;
        fit = {}, own = {};
        placed = HUD_NoticeBox(type, &fit);
        // Where the notice stands with no page shown.
        for (int i = 0; i < HUD_overlayCount; i++)
            if (HUD_overlays[i].type == HUD_MANAGERPANEL) {
                HUD_overlays[i].type = HUD_SCOREBUGGATE; // a type the notices do not read
                HUD_NoticeBox(type, &own);
                HUD_overlays[i].type = HUD_MANAGERPANEL;
            }
    };
    const auto shotof = [](const char *name) {
        int shot = 0;
        while (shot < SCENE_MANAGERSHOTS && std::string(SCENE_managerShots[shot]) != name) shot++;
        return shot;
    };
    const auto draw = [&](const Display &d, int shot, std::vector<uint32_t> &pixels) {
        std::string error;
        const bool drawn = d.software
                               ? SCENE_DrawManagerSoftware(shot, pixels, w, h, error, d.w, d.h)
                               : SCENE_DrawManager(shot, pixels, w, h, error);
        EXPECT_TRUE(drawn) << error;
        EXPECT_EQ(w, d.w);
        EXPECT_EQ(h, d.h);
        return drawn && w == d.w && h == d.h;
    };
    std::vector<uint32_t> shown;
    for (const bool bats : {true, false}) {
        offence = bats;
        const int shot = shotof(bats ? "offence_closed" : "defence_closed");
        std::vector<int> sets;
        for (int p = 0; p < EMANAGER_PANELS; p++)
            if (EMANAGER_panels[p].def.offsets[0] && EMANAGER_panels[p].def.page == (bats ? 1 : 0))
                sets.push_back(p);
        sets.push_back(-1);
        for (const int set : sets) {
            opened = set;
            for (const Display &d : displays) {
                // The page alone, once with the changes and once with each set of players
                // hurt (the page's grids may show what they are hurt with).
                std::vector<uint32_t> pages[4];
                for (const Notice &notice : notices) {
                    type = notice.type;
                    const bool injury = type == HUD_INJURY;
                    SCENE_managerNotice = injury ? 0 : notice.count;
                    SCENE_managerInjured = injury ? notice.count : 0;
                    std::vector<uint32_t> &page = pages[SCENE_managerInjured];
                    waiting = true;
                    if (page.empty() && !draw(d, shot, page)) return;
                    waiting = false;
                    if (!draw(d, shot, shown)) return;
                    const std::string where =
                        std::string(injury ? "the injury notice of " : "the notice of ") +
                        std::to_string(notice.count) + " over " + (bats ? "offence" : "defence") +
                        " with " +
                        (set < 0
                             ? std::string("every panel")
                             : std::string(EMANAGER_Node(EMANAGER_panels[set].def.widget)->name)) +
                        " open, " + d.name;
                    const int x = fit.x, y = fit.y, bw = fit.w, bh = fit.h;
                    const std::string box = " (" + std::to_string(x) + ", " + std::to_string(y) +
                                            ", " + std::to_string(bw) + " x " + std::to_string(bh) +
                                            ")";
                    if (bh <= 0 || fit.line <= 0 || x < 0 || y < 0 || x + bw > w || y + bh > h) {
                        ADD_FAILURE() << where << ": the notice" << box << " is not drawn";
                        continue;
                    }
                    const bool room = !(set < 0 && d.w == 640 && bats);
                    if (room) {
                        EXPECT_EQ(placed, 1) << where << ": no place was found";
                        std::vector<const FELAYOUTSTRUCT *> parts;
                        shownparts(EMANAGER_root, parts);
                        for (const FELAYOUTSTRUCT *f : parts) {
                            const int fx = std::max(int(f->x), 0), fy = std::max(int(f->y), 0);
                            const int fr = std::min(f->x + f->w, w), fb = std::min(f->y + f->h, h);
                            if (fr <= fx || fb <= fy) continue; // out of view
                            EXPECT_FALSE(x < fr && fx < x + bw && y < fb && fy < y + bh)
                                << where << ": the notice" << box << " crosses " << f->name << " ("
                                << f->x << ", " << f->y << ", " << f->w << " x " << f->h << ")";
                        }
                        // Nor the band of the start button's row across the layout, the gaps
                        // between its buttons included.
                        const FELAYOUTSTRUCT *start =
                            EMANAGER_Node(EMANAGER_W(bats ? "OFFSTART" : "DEFSTART"));
                        const FELAYOUTSTRUCT *batting = EMANAGER_Node(EMANAGER_W("OFFBATTING"));
                        ASSERT_NE(start, nullptr);
                        ASSERT_NE(batting, nullptr);
                        const int rowFoot =
                            bats ? std::max(start->y + start->h, batting->y + batting->h)
                                 : start->y + start->h;
                        EXPECT_FALSE(x < EMANAGER_root->w && y < rowFoot && start->y < y + bh)
                            << where << ": the notice" << box
                            << " stands in the start button's row";
                    } else {
                        EXPECT_EQ(placed, 2) << where;
                        EXPECT_TRUE(x == own.x && y == own.y && bw == own.w && bh == own.h &&
                                    fit.line == own.line)
                            << where << ": the notice" << box << " is not at its own place ("
                            << own.x << ", " << own.y << ", " << own.w << " x " << own.h << ")";
                    }
                    // Drawn whole: the frame's top and foot black, and each line box's top
                    // row blue (above its text; the injury's emblem stands at the title's
                    // left).
                    auto at = [&](int col, int row) { return shown[size_t(row * w + col)]; };
                    int wrong = 0;
                    std::string first;
                    const auto check = [&](int col, int row, bool (*colour)(uint32_t)) {
                        if (colour(at(col, row))) return;
                        if (!wrong++) {
                            char text[64];
                            std::snprintf(text, sizeof text, " (%06x at %d, %d)", at(col, row), col,
                                          row);
                            first = text;
                        }
                    };
                    for (int col = x; col < x + bw; col++) {
                        check(col, y, black);
                        check(col, y + bh - 1, black);
                    }
                    // The emblem may reach down past the title's line box when the lines
                    // stand a whole line box apart.
                    const int emblem = injury ? x + 2 + HUD_PictureWidth(32) : x + 2;
                    for (int r = 0; r < (bh - 2) / fit.line; r++)
                        for (int col = r == 0   ? x + bw / 2
                                       : r == 1 ? emblem
                                                : x + 2;
                             col < x + bw - 2; col++)
                            check(col, y + 1 + r * fit.line, blue);
                    EXPECT_EQ(wrong, 0)
                        << where << ": the notice" << box << " is not whole" << first;
                    // Outside the box the frame is the page's: the page with the box's pixels
                    // taken from the frame is the frame.
                    std::vector<uint32_t> pasted = page;
                    for (int row = y; row < y + bh; row++)
                        for (int col = x; col < x + bw; col++)
                            pasted[size_t(row * w + col)] = shown[size_t(row * w + col)];
                    EXPECT_TRUE(pasted == shown)
                        << where << ": the page changed outside the notice";
                }
            }
        }
    }
    SCENE_managerNotice = 0;
    SCENE_managerInjured = 0;
}

} // namespace
