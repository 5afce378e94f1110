// The HUD's set-up per display mode and its panels: fonts and metrics by mode, the pictures
// borrowed or scaled, ordinals, team abbreviations and position labels, the line score,
// and the score bug, count box, pitch speed and derby overlays drawn in software into an
// 8-bit memory window with the built fonts.
#include "hudfixture.h"
#include "testutil.h"

#include "derby.h"
#include "draw.h"
#include "drv3d.h"
#include "exitlist.h"
#include "font.h"
#include "gameblock.h"
#include "gamestate.h"
#include "hud.h"
#include "hudpanels.h"
#include "hudstyle.h"
#include "linescore.h"
#include "matchsetup.h"
#include "palette.h"
#include "r3dobject.h"
#include "r3dtext.h"
#include "shape.h"
#include "submenu.h"
#include "text.h"
#include "display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// ---- without a display ------------------------------------------------------------------

TEST(HudStyle, OrdinalsTeamsAndPositions) {
    struct Ordinal {
        int n;
        const char *text;
    } ordinals[] = {{1, "1ST"},   {21, "21ST"},   {101, "101ST"}, {2, "2ND"},   {22, "22ND"},
                    {3, "3RD"},   {23, "23RD"},   {4, "4th"},     {11, "11th"}, {12, "12th"},
                    {13, "13th"}, {111, "111th"}, {20, "20th"}};
    for (const Ordinal &o : ordinals) {
        char buffer[16];
        HUD_Ordinal(buffer, o.n);
        EXPECT_STREQ(buffer, o.text) << o.n;
    }
    // The league's 36 abbreviations, from its team list.
    EXPECT_STREQ(HUD_TeamAbbreviation(0), "CPH");
    EXPECT_STREQ(HUD_TeamAbbreviation(29), "CDH");
    EXPECT_STREQ(HUD_TeamAbbreviation(30), "AL");
    EXPECT_STREQ(HUD_TeamAbbreviation(35), "CUS");
    EXPECT_STREQ(HUD_TeamAbbreviation(36), "");
    EXPECT_STREQ(HUD_TeamAbbreviation(-1), "");

    const char *names[] = {"C",  "P",  "1B", "2B", "SS", "3B", "LF", "CF",
                           "RF", "DH", "PH", "R",  "L",  "S",  "-"};
    for (int code = 0; code < 15; code++) {
        char out[8];
        SUBMENU_PositionName(code, out);
        EXPECT_STREQ(out, names[code]) << code;
    }
}

TEST(HudStyle, PositionLabelsOfLineupSlots) {
    GAME_block = {};
    // Side 1's actor 3 holds roster slot 7 and plays second; actor 1 (the pitcher's place)
    // holds slot 4, a player whose primary position is not pitcher.
    for (int i = 0; i < GAME_ACTORS; i++) GAME_actors[i].ratings = GAME_NONE;
    GAME_actors[13].teamBits = GAME_TB_SIDE | 7;
    GAME_actors[13].ratings = 25 + 7;
    GAME_actors[13].fieldingSlot = 3;
    GAME_actors[11].teamBits = GAME_TB_SIDE | 4;
    GAME_actors[11].ratings = 25 + 4;
    GAME_actors[11].fieldingSlot = 1;
    PLAYERDB_SetAttribute(&ROSTER_gamePlayers[1][4], 9, 5);
    char out[8];
    HUD_PositionLabel(out, 1, 7);
    EXPECT_STREQ(out, "2B");
    HUD_PositionLabel(out, 1, 4);
    EXPECT_STREQ(out, "PH");
    HUD_PositionLabel(out, 1, 9); // nobody holds slot 9
    EXPECT_STREQ(out, "-");
    HUD_PositionLabel(out, 2, 7); // no such team
    EXPECT_STREQ(out, "-");
    // In the derby the player's primary position is shown.
    GAME_state[GAME_DERBY] = 1;
    HUD_PositionLabel(out, 1, 4);
    EXPECT_STREQ(out, "3B");
    GAME_block = {};
}

TEST(HudStyle, FontsAndMetricsByMode) {
    struct Case {
        int w, h, card;
        HUD_FontChoice font;
    } cases[] = {
        {320, 200, 0, {320, 6, 2}},      {320, 240, 0, {320, 6, 3}},
        {512, 384, 0, {512, 11, 5}},     {640, 400, 0, {512, 11, 5}},
        {640, 480, 0, {640, 14, 6}},     {640, 480, 1, {640, 12, 6}},
        {800, 600, 0, {640, 14, 6}},     {1024, 768, 1, {1024, 21, 9}},
        {1152, 864, 0, {1152, 25, 11}},  {1280, 1024, 0, {1280, 28, 12}},
        {1600, 1200, 1, {1280, 28, 12}},
    };
    for (const Case &c : cases) {
        const HUD_FontChoice f = HUD_ChooseFont(c.w, c.h, c.card);
        EXPECT_EQ(f.number, c.font.number) << c.w << "x" << c.h;
        EXPECT_EQ(f.height, c.font.height) << c.w << "x" << c.h;
        EXPECT_EQ(f.pad, c.font.pad) << c.w << "x" << c.h;
    }
}

TEST(HudStyle, LineScoreColumns) {
    struct Case {
        int inning, battingSide;
        int first;         // the first column's inning
        int blankHome;     // column whose home cell is blank though begun (-1 none)
        int firstUnplayed; // first column not yet begun (9 none)
    } cases[] = {
        {4, 1, 1, 3, 4}, // visitors bat in the 4th: home's 4th is blank
        {4, 0, 1, -1, 4}, {10, 1, 2, 8, 9}, {30, 0, 17, -1, 9}, {1, 1, 1, 0, 1},
    };
    for (const Case &c : cases) {
        GAME_block = {};
        GAME_state[GAME_INNING] = uint8_t(c.inning);
        GAME_state[GAME_BATTINGSIDE] = uint8_t(c.battingSide);
        GAME_score[0] = 5;     // home runs
        GAME_score[4 + 1] = 7; // visitors' hits
        HUD_PrepareLineScore();
        EXPECT_STREQ(HUD_lineScore.headers[0], std::to_string(c.first).c_str()) << c.inning;
        EXPECT_STREQ(HUD_lineScore.headers[8], std::to_string(c.first + 8).c_str()) << c.inning;
        for (int k = 0; k < 9; k++) {
            const bool begun = k < c.firstUnplayed;
            EXPECT_EQ(HUD_lineScore.runs[0][k] >= 0, begun) << c.inning << " column " << k;
            EXPECT_EQ(HUD_lineScore.runs[1][k] >= 0, begun && k != c.blankHome)
                << c.inning << " column " << k;
        }
        EXPECT_EQ(HUD_lineScore.totals[1][0], 5);
        EXPECT_EQ(HUD_lineScore.totals[0][1], 7);
    }
    GAME_block = {};
}

// ---- drawn in software -------------------------------------------------------------------

class HudDraw : public hudtest::HudDrawFixture {};

TEST_F(HudDraw, ScoreBugAndCountBoxBySide) {
    // Bottom of the 11th, 3-2, two out.
    GAME_state[GAME_HOMETEAM] = 0;
    GAME_state[GAME_HOMETEAM + 1] = 1;
    GAME_state[GAME_INNING] = 11;
    GAME_state[GAME_BATTINGSIDE] = 0;
    GAME_state[GAME_BALLS] = 3;
    GAME_state[GAME_STRIKES] = 2;
    GAME_state[GAME_OUTS] = 2;
    GAME_state[HUD_GS_INFOBOX] = 1;
    GAME_score[0] = 4;
    GAME_score[4] = 3;
    const uint32_t blue = argbtocolour(0xFF2124D6u), black = argbtocolour(0xFF000000u);
    const int L = HUD_LineBox();
    const int W = HUD_TextWidth(" Bottom 20th ");
    for (int side = 0; side < 2; side++) {
        fillwindow(7);
        GAME_state[HUD_GS_SCOREBUGSIDE] = uint8_t(side);
        log.clear();
        HUD_DrawScoreBug();
        HUD_DrawCountBox();
        const int x0 = side ? 640 - W - 10 : 10;
        // The blue box with its 2-pixel black border inside (x0, 10, W, 3L).
        EXPECT_EQ(pixel(x0, 11), black) << side;
        EXPECT_EQ(pixel(x0 + 1, 10 + L), black) << side;
        EXPECT_EQ(pixel(x0 + 2, 10 + L + L / 2), blue) << side;
        EXPECT_EQ(pixel(x0 + W - 1, 10 + L), black) << side;
        EXPECT_EQ(pixel(x0 + W - 3, 10 + 3 * L - 3), blue) << side;
        EXPECT_EQ(pixel(x0 + W / 2, 10 + 3 * L - 1), black) << side;
        EXPECT_EQ(pixel(x0 - 1, 20), 7u) << side;
        EXPECT_EQ(pixel(x0 + W, 20), 7u) << side;
        EXPECT_TRUE(logged("Bottom 11th")) << side;
        EXPECT_TRUE(logged("CPH"));
        EXPECT_TRUE(logged("VMB"));
        EXPECT_TRUE(logged("4 "));
        EXPECT_TRUE(logged("3 - 2"));
        EXPECT_TRUE(logged("2 Out"));
        // The count box sits on the side away from the score bug: without its banner art it
        // is a black strip 105 pixels wide, 20 pixels from the edge.
        const int cx = side ? 20 : 640 - 20 - 105;
        EXPECT_EQ(pixel(cx + 1, 12), black) << side;
        EXPECT_EQ(pixel(cx + 104, 12), black) << side;
        EXPECT_EQ(pixel(cx - 1, 12), 7u) << side;
    }
    // With a ball in play only the outs are shown; no score bug without the box flag.
    log.clear();
    GAME_playState = 17;
    GAME_state[HUD_GS_INFOBOX] = 0;
    HUD_DrawScoreBug();
    HUD_DrawCountBox();
    EXPECT_EQ(log, (std::vector<std::string>{"2 Out"}));
}

TEST_F(HudDraw, BannersAndNumbers) {
    // A pitch speed of 100 in a banner at least 105 pixels wide, where the count box is.
    fillwindow(7);
    HUD_DrawPitchSpeed(100, 0);
    EXPECT_TRUE(logged("100 MPH"));
    const uint32_t black = argbtocolour(0xFF000000u);
    EXPECT_EQ(pixel(640 - 20 - 105 + 1, 20), black);
    EXPECT_EQ(pixel(640 - 20 - 1, 20), black);
    EXPECT_EQ(pixel(640 - 20 - 105 - 1, 20), 7u);
    // A hit distance recorded as a negative number shows its absolute value.
    log.clear();
    HUD_hitDistance = -412;
    HUD_DrawHitDistance();
    EXPECT_EQ(log, (std::vector<std::string>{"412 FT"}));
    // A banner keeps the width its text needs over a smaller minimum.
    fillwindow(7);
    HUD_DrawBanner(100, 200, "A long banner text", 0, 2, 10);
    const int need = HUD_TextWidth("A long banner text") + 14;
    EXPECT_EQ(pixel(100 + need - 2, 205), black);
    EXPECT_EQ(pixel(100 + need + 1, 205), 7u);
}

TEST_F(HudDraw, DerbyBoxAndResultsTexts) {
    GAME_state[GAME_DERBY] = 1;
    GAME_state[HUD_GS_ATBATVIEW] = 1;
    ROSTER_derbyRecord.count = 4;
    ROSTER_derbyRecord.limitKind = 1;
    struct Case {
        int homeRuns, used, total, longest;
        std::vector<std::string> box, results;
    } cases[] = {
        {1,
         1,
         400,
         400,
         {"1 HR", "1 Pitch", "AVG:  400 ft", "Best:  400 ft", "Batter 3 of 4"},
         {"Home Runs: 1", "Average: 400 ft", "Longest: 400 ft"}},
        {2,
         2,
         810,
         420,
         {"2 HRs", "2 Pitches", "AVG:  405 ft", "Best:  420 ft"},
         {"Average: 405 ft"}},
        {0, 3, 0, 0, {"0 HRs", "3 Pitches"}, {"Home Runs: 0", "Average: -", "Longest: -"}},
    };
    for (const Case &c : cases) {
        DERBY_state = {};
        DERBY_state.hitter = 2;
        DERBY_state.homeRuns[2] = uint16_t(c.homeRuns);
        DERBY_state.count = uint16_t(c.used);
        DERBY_state.total[2] = uint32_t(c.total);
        DERBY_state.longest[2] = uint16_t(c.longest);
        log.clear();
        HUD_DrawDerbyBox();
        for (const std::string &t : c.box) EXPECT_TRUE(logged(t)) << t;
        if (c.homeRuns == 0) {
            EXPECT_FALSE(logged("AVG:  0 ft"));
        }
        log.clear();
        HUD_DrawDerbyResults();
        EXPECT_TRUE(logged("Home Run Derby results for Player 3\n"));
        for (const std::string &t : c.results) EXPECT_TRUE(logged(t)) << t;
    }
    // Turns limited by outs; and no box while the HR and RBI overlay is up.
    ROSTER_derbyRecord.limitKind = 0;
    DERBY_state.count = 1;
    log.clear();
    HUD_DrawDerbyBox();
    EXPECT_TRUE(logged("1 Out"));
    HUD_Show(HUD_HOMERUNSRBI);
    log.clear();
    HUD_DrawDerbyBox();
    EXPECT_TRUE(log.empty());
    ROSTER_derbyRecord = {};
    DERBY_state = {};
}

// Each style's text is drawn in its own colour by the blending font, plain or through the
// shadowed drawers: white for styles 0 and 2, dark blue for 1, whichever style was
// installed before.
TEST_F(HudDraw, TextTakesItsStylesColour) {
    ASSERT_TRUE(getfontblend());
    bool shadowed = false;
    auto inked = [&](int style) {
        fillwindow(argbtocolour(0xFF000000u));
        HUD_SetTextPalette(style);
        if (shadowed)
            R3D_DrawShadowText("MMMM", 10, 10);
        else
            R3D_DrawText("MMMM", 10, 10);
        std::vector<uint32_t> seen;
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 80; x++)
                if (pixel(x, y) != argbtocolour(0xFF000000u)) seen.push_back(pixel(x, y));
        return seen;
    };
    const uint32_t white = argbtocolour(0xFFFFFFFFu), navy = argbtocolour(0xFF04134Bu);
    for (bool s : {false, true}) {
        shadowed = s;
        for (int style : {0, 1, 2, 1, 0}) {
            const std::vector<uint32_t> seen = inked(style);
            ASSERT_FALSE(seen.empty()) << style << " " << s;
            const uint32_t ink = style == 1 ? navy : white;
            EXPECT_NE(std::find(seen.begin(), seen.end(), ink), seen.end()) << style << " " << s;
            if (style == 1) {
                EXPECT_EQ(std::find(seen.begin(), seen.end(), white), seen.end()) << s;
            }
        }
    }
}

// Pictures: borrowed at 640 x 480, scaled copies at 800 x 600 with the text-line pictures
// kept one text line high, an id outside the set answering id 136's handle.
TEST_F(HudDraw, PicturesPerMode) {
    // An 8-bit 20 x 26 shape for every picture of the table.
    std::vector<uint8_t> shape(sizeof(SHAPEHEADER) + 20 * 26, 3);
    auto *h = reinterpret_cast<SHAPEHEADER *>(shape.data());
    std::memset(h, 0, sizeof *h);
    h->type = SHAPE_8BIT;
    h->width = 20;
    h->height = 26;
    static R3D_Picture table[R3D_PICTURES];
    for (R3D_Picture &p : table) {
        p = {};
        p.bitmap = h;
    }
    table[150].bitmap = nullptr; // a missing picture is 0 x 0 and never drawn
    R3D_pictureTable = table;

    HUD_SetupForResolution(640, 480);
    int borrowed = 0;
    for (const HUD_PictureHandle &p : HUD_pictures) borrowed += p.mark == HUD_PICBORROWED;
    EXPECT_EQ(borrowed, HUD_PICTURES);
    EXPECT_EQ(HUD_Picture(32).shape, h);
    EXPECT_EQ(HUD_PictureWidth(150), 0);

    screenwidth = 800;
    screenheight = 600;
    HUD_SetupForResolution(800, 600);
    EXPECT_EQ(HUD_fontNumber, 640);
    int owned = 0;
    for (const HUD_PictureHandle &p : HUD_pictures) owned += p.mark == HUD_PICOWNED;
    EXPECT_EQ(owned, HUD_PICTURES - 1);
    EXPECT_EQ(HUD_PictureWidth(168), 25);
    EXPECT_EQ(HUD_PictureHeight(168), 26); // (2 x 6 + 14) / 26 = 1
    EXPECT_EQ(HUD_PictureHeight(135), 33); // 26 x 1.25 rounded
    EXPECT_EQ(shapepixels(HUD_Picture(135).shape)[0], 3);
    EXPECT_EQ(&HUD_Picture(0), &HUD_Picture(136));
    EXPECT_EQ(&HUD_Picture(137), &HUD_Picture(136));
    EXPECT_EQ(&HUD_Picture(226), &HUD_Picture(136));
    EXPECT_NE(&HUD_Picture(135), &HUD_Picture(136));
    // Forty set-ups register the exit routine once.
    const int before = HUD_exitRegistrations;
    for (int k = 0; k < 40; k++) HUD_SetupForResolution(800, 600);
    EXPECT_LE(HUD_exitRegistrations, 1);
    EXPECT_EQ(HUD_exitRegistrations, before);
    HUD_FreeResources();
    EXPECT_EQ(HUD_Picture(135).mark, HUD_PICNONE);
}

// A missing font is named and the next font that loads is used.
TEST_F(HudDraw, MissingFontFallsBack) {
    std::filesystem::rename("font1024.ffn", "gone.ffn");
    screenwidth = 1024;
    screenheight = 768;
    HUD_SetupForResolution(1024, 768);
    std::filesystem::rename("gone.ffn", "font1024.ffn");
    EXPECT_EQ(HUD_fontNumber, 1152);
    EXPECT_NE(std::string(HUD_fontError).find("font1024.ffn"), std::string::npos);
    EXPECT_EQ(HUD_textHeight, 21); // the mode's metrics stand
}

// A font cut to half is refused as a damaged one is, and the next font is used; with every
// font cut the HUD has no text to draw, and the mode's file is named for the game's start
// to refuse the game.
TEST_F(HudDraw, CutFontsFallBackAndNoneReadableIsNamed) {
    const int numbers[] = {320, 512, 640, 1024, 1152, 1280};
    std::map<int, std::string> kept;
    for (int n : numbers) {
        const std::string name = "font" + std::to_string(n) + ".ffn";
        std::ifstream in(name, std::ios::binary);
        kept[n].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto cut = [&](int n) {
        std::ofstream("font" + std::to_string(n) + ".ffn", std::ios::binary)
            << kept[n].substr(0, kept[n].size() / 2);
    };
    cut(640);
    HUD_SetupForResolution(640, 480);
    EXPECT_EQ(HUD_fontNumber, 1024);
    EXPECT_NE(std::string(HUD_fontError).find("font640.ffn"), std::string::npos);
    EXPECT_STREQ(HUD_fontMissing, "");
    for (int n : numbers) cut(n);
    HUD_SetupForResolution(640, 480);
    EXPECT_EQ(HUD_font, nullptr);
    EXPECT_STREQ(HUD_fontMissing, "font640.ffn");
    for (int n : numbers)
        std::ofstream("font" + std::to_string(n) + ".ffn", std::ios::binary) << kept[n];
    HUD_SetupForResolution(640, 480);
    EXPECT_EQ(HUD_fontNumber, 640);
    EXPECT_STREQ(HUD_fontMissing, "");
    HUD_FreeResources();
}

} // namespace
