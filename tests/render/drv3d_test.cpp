// The 3D driver glue through the recording driver: opening for a game, the display set-up
// and grmodes.bin, closing, texture refusal, the 2D primitives, the font texture and text,
// and the HUD's field map.
#include "../lib/displaytest.h"
#include "../lib/vortikfixture.h"

#include "drv3d.h"
#include "fe.h"
#include "font.h"
#include "install.h"
#include "mouse.h"
#include "platclock.h"
#include "platwindow.h"
#include "r3dobject.h"
#include "shape.h"
#include "timer.h"
#include "window.h"
#include "../lib/wintest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

using vortiktest::Mock;

namespace {

class Glue : public ::testing::Test {
  protected:
    void SetUp() override {
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
        timermanual(1);
        inittimer(100);
        ASSERT_TRUE(mock.loaded());
        setenv("VORTIK_DRIVERNAME", vortiktest::mockpath().c_str(), 1);
        std::snprintf(INSTALL_paths.path[INSTALL_DATA], sizeof INSTALL_paths.path[0], "%s",
                      dir.path().c_str());
        FE_settings.byte(FE_USE3DCARD) = 1;
        FE_settings.byte(FE_STEREOREQUEST) = 0;
    }
    void TearDown() override {
        if (R3D_renderer) DRV3D_CloseDriver();
        VORTIK_freedll();
        unsetenv("VORTIK_DRIVERNAME");
        INSTALL_paths.path[INSTALL_DATA][0] = 0;
        killtimer();
        displaytest::finish();
    }
    // Opens the recording driver and sets the display; the log is cleared after.
    void opencard() {
        ASSERT_EQ(DRV3D_OpenDriver(), 1);
        DRV3D_InitDisplay();
        mock.clearlog();
    }
    void writemodes(const R3D_ModeTable &t, size_t size = sizeof(R3D_ModeTable)) {
        FILE *f = std::fopen((dir / "grmodes.bin").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(&t, 1, size, f);
        std::fclose(f);
    }
    static R3D_ModeTable table(std::initializer_list<std::pair<int, int>> sizes, int current) {
        R3D_ModeTable t{};
        for (auto [w, h] : sizes) {
            R3D_ModeEntry &e = t.entries[t.count++];
            e = {w, h, 8, {}};
            std::snprintf(e.label, sizeof e.label, "%4ix%4i", w, h);
        }
        t.current = current;
        t.index640 = -1;
        return t;
    }
    Mock mock;
    qvtest::TempDir dir;
};

TEST_F(Glue, TheRendererFollowsTheSettingAndTheDriver) {
    struct Case {
        int use3d, is, failinit, stereo;
        int renderer;
    } cases[] = {
        {1, 1, 0, 0, 1}, {1, 1, 0, 1, 2}, {0, 1, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 1, 1, 0, 0},
    };
    for (const Case &c : cases) {
        FE_settings.byte(FE_USE3DCARD) = uint8_t(c.use3d);
        mock.control().is = c.is;
        mock.control().failinit = c.failinit;
        mock.control().stereo = c.stereo;
        mock.clearlog();
        EXPECT_EQ(DRV3D_OpenDriver(), c.renderer) << c.use3d << c.is << c.failinit << c.stereo;
        EXPECT_EQ(R3D_renderer, c.renderer);
        if (!c.use3d) {
            EXPECT_EQ(mock.log(), ""); // no driver is even asked
        }
        EXPECT_EQ(DRV3D_textureMemory, 0u);
        if (R3D_renderer) DRV3D_CloseDriver();
        VORTIK_freedll();
    }
}

TEST_F(Glue, CardDisplayAndStereo) {
    opencard();
    EXPECT_EQ(DRV3D_stereo, 0);
    EXPECT_EQ(screenwidth, 640);
    EXPECT_EQ(screenheight, 480);
    EXPECT_EQ(R3D_modeTable.count, 1);
    EXPECT_STREQ(R3D_modeTable.entries[0].label, "640x480");
    EXPECT_EQ(R3D_modeTable.entries[0].bits, 16);
    DRV3D_CloseDriver();
    VORTIK_freedll();

    // Stereo asked for: 640x502 on the card, drawn in halves of 640x240.
    for (int cardstereo : {0, 1}) {
        mock.control().stereo = cardstereo;
        FE_settings.byte(FE_STEREOREQUEST) = 1;
        ASSERT_NE(DRV3D_OpenDriver(), 0);
        mock.clearlog();
        DRV3D_InitDisplay();
        EXPECT_EQ(mock.log(), "about\nsetvideomode 0x11 2 1\ntreset\n");
        EXPECT_EQ(DRV3D_stereo, 1);
        EXPECT_EQ(DRV3D_eyeLineOffset, cardstereo ? 240 : 263);
        EXPECT_EQ(screenwidth, 640);
        EXPECT_EQ(screenheight, 240);
        DRV3D_CloseDriver();
        VORTIK_freedll();
    }
}

// The game's display set up on either renderer, at the card's 640x480 and software's larger
// modes, with the screen's pictures shown scaled onto a full screen of another size: the
// mouse is at the centre of the game's screen, and a click made where the pointer was put
// (without moving it) is read where the game draws its cursor, also after the window has
// changed size under it.
TEST_F(Glue, AClickLandsWhereTheGameDrawsItsCursor) {
    struct Case {
        int card, width, height, resizew, resizeh;
    } cases[] = {
        {1, 640, 480, 0, 0},       {1, 640, 480, 1280, 1024}, {0, 1024, 768, 0, 0},
        {0, 800, 600, 1280, 1024}, {0, 640, 480, 0, 0},
    };
    initmouse();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.card ? "card " : "software ") << c.width << "x"
                                        << c.height << " resized to " << c.resizew);
        // The menus left the pointer off the centre, in their own 640x480.
        setmouselimits(0, 0, 640, 480);
        movemouse(600, 20);
        FE_settings.byte(FE_USE3DCARD) = uint8_t(c.card);
        if (!c.card) writemodes(table({{640, 480}, {c.width, c.height}}, 1));
        ASSERT_EQ(DRV3D_OpenDriver(), c.card);
        DRV3D_InitDisplay();
        const PLATWINDOW window = windisplay.mainhwnd.load();
        ASSERT_NE(window, 0u);
        // The first picture of the game's screen, and the window's new size.
        std::vector<uint32_t> picture(size_t(c.width) * c.height, 0);
        ASSERT_EQ(plat_present(window, picture.data(), c.width, c.height, c.width * 4), 1);
        if (c.resizew) plat_eventresized(window, c.resizew, c.resizeh);
        ASSERT_TRUE(wintest::settled());
        callmousefunc();
        EXPECT_EQ(mousex.load(), c.width / 2);
        EXPECT_EQ(mousey.load(), c.height / 2);

        int rx = 0, ry = 0, px = -1, py = -1;
        plat_lastwarpreal(&rx, &ry);
        const int presses = readmousepresses(nullptr, nullptr);
        plat_eventmousebutton(window, rx, ry, 0, 1, 0);
        plat_eventmousebutton(window, rx, ry, 0, 0, 0);
        ASSERT_TRUE(wintest::settled());
        EXPECT_EQ(readmousepresses(&px, &py), presses + 1);
        EXPECT_EQ(px, c.width / 2);
        EXPECT_EQ(py, c.height / 2);
        callmousefunc();
        EXPECT_EQ(mousex.load(), px);
        EXPECT_EQ(mousey.load(), py);
        if (R3D_renderer) DRV3D_CloseDriver();
        VORTIK_freedll();
        std::remove((dir / "grmodes.bin").c_str());
    }
}

TEST_F(Glue, ModesFileOnTheCard) {
    // A table saved in software is cut to its first entry on the card; when that entry is
    // not 640x480 the single default entry is used.
    writemodes(table({{640, 480}, {800, 600}}, 1));
    opencard();
    EXPECT_EQ(R3D_modeTable.count, 1);
    EXPECT_EQ(R3D_modeTable.current, 0);
    EXPECT_EQ(R3D_modeTable.index640, 0);
    EXPECT_EQ(R3D_modeTable.renderer, 1);
    EXPECT_EQ(FE_settings.word(FE_RENDERERWORD), 1u);
    DRV3D_CloseDriver();
    VORTIK_freedll();

    writemodes(table({{800, 600}, {640, 480}}, 0));
    opencard();
    EXPECT_EQ(R3D_modeTable.count, 1);
    EXPECT_EQ(R3D_modeTable.entries[0].width, 640);
    EXPECT_EQ(R3D_modeTable.entries[0].bits, 16);
    EXPECT_EQ(FE_settings.word(FE_DISPLAYMODE), 0u);
}

TEST_F(Glue, BadModesFilesAreIgnored) {
    R3D_ModeTable good = table({{640, 480}, {320, 200}}, 0);
    ASSERT_EQ(R3D_CheckModeTable(&good, sizeof good), 1);
    R3D_ModeTable none = good, many = good, current = good, current2 = good, index = good,
                  label = good;
    none.count = 0;
    many.count = 16;
    current.current = 2;
    current2.current = -1;
    index.index640 = 5;
    std::memset(label.entries[1].label, 'x', sizeof label.entries[1].label);
    for (const R3D_ModeTable *t : {&none, &many, &current, &current2, &index, &label})
        EXPECT_EQ(R3D_CheckModeTable(t, sizeof *t), 0);
    EXPECT_EQ(R3D_CheckModeTable(&good, sizeof good - 1), 0);
    // An unused entry's label is not looked at.
    std::memset(good.entries[5].label, 'x', sizeof good.entries[5].label);
    EXPECT_EQ(R3D_CheckModeTable(&good, sizeof good), 1);

    // A short file on disk gives the default entry and a message.
    writemodes(table({{800, 600}}, 0), 200);
    testing::internal::CaptureStderr();
    opencard();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("grmodes.bin"), std::string::npos);
    EXPECT_EQ(R3D_modeTable.count, 1);
    EXPECT_EQ(R3D_modeTable.entries[0].width, 640);
}

TEST_F(Glue, ClosingClearsTheCardAndGivesBackTheDisplay) {
    opencard();
    DRV3D_CloseDriver();
    EXPECT_EQ(mock.log(), "window 2\nsetstate 3 #ff000000\nclearwindow\npageflip\nrestore\n");
    EXPECT_EQ(R3D_renderer, 0);
    EXPECT_EQ(DRV3D_stereo, 0);
    EXPECT_FALSE(VORTIK_isopen());
    EXPECT_EQ(screenwidth, 640);
    EXPECT_EQ(screenheight, 480);
}

TEST_F(Glue, ARefusedTextureIsReportedOnceAndNothingWaits) {
    opencard();
    EXPECT_NE(DRV3D_TexAlloc(64, 32, 4, 0, 0), 0u);
    EXPECT_EQ(DRV3D_textureMemory, 64u * 32u);
    mock.control().refusetalloc = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(DRV3D_TexAlloc(128, 128, 4, 0, 0), 0u);
    EXPECT_EQ(DRV3D_TexAlloc(128, 128, 4, 0, 0), 0u);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("128x128"), std::string::npos);
    EXPECT_EQ(out.find("128x128"), out.rfind("128x128")); // once
    EXPECT_EQ(DRV3D_textureMemory, 64u * 32u);
}

TEST_F(Glue, ScreenPrimitives) {
    opencard();
    DRV3D_FillRect(10, 20, 30, 40, 0x80ff0000);
    DRV3D_DrawLine(1, 2, 3, 4, 0xff00ff00);
    VORTIKVERTEX strip[3] = {};
    strip[0].x = 5;
    strip[1].x = 6;
    strip[2].x = 7;
    DRV3D_DrawLineStrip(2, strip, 0xff0000ff);
    VORTIKVERTEX marker[4] = {};
    for (int i = 0; i < 4; i++) marker[i].x = float(100 + i);
    DRV3D_DrawMarkerQuad(marker);
    const std::string d = ",0.999985,1.5259e-05,";
    EXPECT_EQ(mock.log(), "settexture 0\n"
                          "drawquad (10,20" +
                              d + "#80ff0000,0,0) (40,20" + d + "#80ff0000,0,0) (40,60" + d +
                              "#80ff0000,0,0) (10,60" + d +
                              "#80ff0000,0,0)\n"
                              "drawline (1,2" +
                              d + "#ff00ff00,0,0) (3,4" + d +
                              "#ff00ff00,0,0)\n"
                              "settexture 0\n"
                              "drawlinestrip 2 (5,0,0,0,#ff0000ff,0,0) (6,0,0,0,#ff0000ff,0,0) "
                              "(7,0,0,0,#ff0000ff,0,0)\n"
                              "settexture 0\n"
                              "settexture 0\nsetstate 10 1\n"
                              "drawquad (100,0" +
                              d + "#ffffffff,0,0) (101,0" + d + "#ffffffff,1,0) (102,0" + d +
                              "#ffffffff,1,1) (103,0" + d +
                              "#ffffffff,0,1)\n"
                              "setstate 10 0\n");
}

// The picture calls: each sets the blend state its form gives around one white quad of the
// picture's texture, sized from its sheet and texture coordinates, or over given corners;
// a picture without a texture draws nothing.
TEST_F(Glue, Pictures) {
    opencard();
    SHAPEHEADER sheet{};
    sheet.width = 512;
    sheet.height = 256;
    R3D_Picture table[R3D_PICTURES] = {};
    // 48 x 16 texels at (64, 32) of the sheet; picture 6 has no texture.
    const float u0 = 64 / 512.0f, v0 = 32 / 256.0f, u1 = 112 / 512.0f, v1 = 48 / 256.0f;
    for (int e : {5, 6}) {
        const float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
        std::memcpy(table[e].uv, uv, sizeof uv);
        table[e].bitmap = &sheet;
    }
    table[5].texture = 7;
    R3D_pictureTable = table;
    EXPECT_EQ(DRV3D_PictureWidth(5), 48);
    EXPECT_EQ(DRV3D_PictureHeight(5), 16);
    EXPECT_EQ(DRV3D_PictureWidth(6), 0);
    const std::string d = ",0.999985,1.5259e-05,#ffffffff,";
    auto quad = [&](int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3) {
        char text[400];
        std::snprintf(text, sizeof text,
                      "settexture 7\ndrawquad (%d,%d%s0.125,0.125) (%d,%d%s0.21875,0.125) "
                      "(%d,%d%s0.21875,0.1875) (%d,%d%s0.125,0.1875)\nsettexture 0\n",
                      x0, y0, d.c_str(), x1, y1, d.c_str(), x2, y2, d.c_str(), x3, y3, d.c_str());
        return std::string(text);
    };
    struct Case {
        std::function<void(int)> draw;
        std::string before, after;
        int x0, y0, x2, y2;
    } cases[] = {
        {[](int e) { DRV3D_DrawPicture(e, 10, 20); }, "", "", 10, 20, 58, 36},
        {[](int e) { DRV3D_DrawPictureAlpha(e, 10, 20); }, "setstate 10 1\n", "setstate 10 0\n", 10,
         20, 58, 36},
        {[](int e) { DRV3D_DrawPictureStretched(e, 10, 20, 100, 30); }, "setstate 10 0\n", "", 10,
         20, 110, 50},
        {[](int e) { DRV3D_DrawPictureStretchedAlpha(e, 10, 20, 100, 30); }, "setstate 10 1\n",
         "setstate 10 0\n", 10, 20, 110, 50},
    };
    for (const Case &c : cases) {
        mock.clearlog();
        c.draw(5);
        EXPECT_EQ(mock.log(),
                  c.before + quad(c.x0, c.y0, c.x2, c.y0, c.x2, c.y2, c.x0, c.y2) + c.after);
        mock.clearlog();
        c.draw(6);
        EXPECT_EQ(mock.log(), c.before + c.after);
    }
    mock.clearlog();
    const int32_t corners[8] = {1, 2, 30, 4, 28, 40, 3, 38};
    DRV3D_DrawPictureQuad(5, corners);
    EXPECT_EQ(mock.log(), "setstate 10 1\n" + quad(1, 2, 30, 4, 28, 40, 3, 38) + "setstate 10 0\n");
    R3D_pictureTable = nullptr;
}

TEST_F(Glue, FontTextureAndText) {
    opencard();
    initfontdraw();
    ASSERT_EQ(setfont(systemfont()), 1);
    ASSERT_EQ(DRV3D_BuildFont(), 1);
    const int side = DRV3D_FontTextureSide();
    const int sheet = std::max<int>(textstate.sheet->width, textstate.sheet->height);
    EXPECT_GE(side, sheet);
    EXPECT_LT(side / 2, sheet);
    EXPECT_EQ(mock.log(), "talloc " + std::to_string(side) + " " + std::to_string(side) +
                              " 8 0 0 = " + std::to_string(DRV3D_FontTexture()) + "\ntupdate " +
                              std::to_string(DRV3D_FontTexture()) + " pixels null\n");

    // A string without glyphs draws nothing; one with a glyph draws it from the texture.
    DRV3D_SetTextColour(0xff123456);
    mock.clearlog();
    DRV3D_DrawText(10, 10, "\x01\x02");
    const std::string nothing =
        "settexture " + std::to_string(DRV3D_FontTexture()) + "\nsetstate 10 2\nsettexture 0\n";
    EXPECT_EQ(mock.log(), nothing);

    const FONTGLYPH *a = nullptr;
    for (int i = 0; i < textstate.count; i++)
        if (textstate.glyphs[i].code == 'A') a = &textstate.glyphs[i];
    ASSERT_NE(a, nullptr);
    mock.clearlog();
    DRV3D_DrawText(10, 10,
                   "\x01"
                   "AA");
    const std::string log = mock.log();
    // Two quads; the second starts one advance to the right of the first.
    size_t first = log.find("drawquad (");
    ASSERT_NE(first, std::string::npos);
    size_t second = log.find("drawquad (", first + 1);
    ASSERT_NE(second, std::string::npos);
    const float x0 = std::stof(log.substr(first + 10));
    const float x1 = std::stof(log.substr(second + 10));
    EXPECT_FLOAT_EQ(x0, float(10 + textstate.xorigin + a->xoffset));
    EXPECT_FLOAT_EQ(x1 - x0, float(a->advance));
    EXPECT_NE(log.find("#ff123456"), std::string::npos);
    // The first corner's texture coordinates are the glyph's sheet position over the side.
    char corner[96];
    std::snprintf(corner, sizeof corner, "#ff123456,%g,%g)", double(float(a->sheetx) / float(side)),
                  double(float(a->sheety) / float(side)));
    EXPECT_NE(log.find(corner), std::string::npos) << log;
    closefontdraw();
}

TEST_F(Glue, FieldMap) {
    opencard();
    DRV3D_InitFieldMapIcons(630, 10, 1.0f, 1.0f);
    EXPECT_EQ(DRV3D_FieldMapWidth(), 129);
    EXPECT_EQ(DRV3D_FieldMapHeight(), 129);
    // Centre: 129 / 2 + (630 - 129) + 1 = 566, 64 + 10 + 1 = 75.
    DRV3D_DrawFieldMapIcons();
    const std::string log = mock.log();
    const std::string d = ",0.999985,1.5259e-05,";
    EXPECT_EQ(log.rfind("settexture 0\ndrawquad (509,75" + d + "#6f00aa00,0,0) (566,18", 0), 0u)
        << log.substr(0, 200);
    EXPECT_NE(log.find("drawtrifan 6 (565,120" + d + "#7fcc6010"), std::string::npos);
    // The rings are quad meshes of inner/outer pairs closed back to the start; the arc is a
    // triangle mesh around vertex 0 and then vertex 17.
    EXPECT_NE(
        log.find("drawquadmesh 8 [0 2 3 1 2 4 5 3 4 6 7 5 6 8 9 7 8 10 11 9 10 12 13 11 12 14 15 "
                 "13 14 0 1 15]\n"),
        std::string::npos);
    EXPECT_NE(
        log.find(
            "drawtrimesh 16 [0 1 2 0 2 3 0 3 4 0 4 5 0 5 6 0 6 7 0 7 8 0 8 9 0 9 17 17 9 10 17 10 11 "
            "17 11 12 17 12 13 17 13 14 17 14 15 17 15 16]\n"),
        std::string::npos);
    EXPECT_NE(log.find("drawquadmesh 18 [0 2 3 1 "), std::string::npos);
    EXPECT_NE(log.find(" 32 34 35 33 34 0 1 35]"), std::string::npos);
    EXPECT_NE(log.find("drawtrifan 8 (566,83" + d + "#7fff6f2f"), std::string::npos);
    int lines = 0;
    for (char c : log) lines += c == '\n';
    EXPECT_EQ(lines, 9); // no texture, then eight icons

    // Opened, the map is mirrored about the screen's middle; the frame is drawn eight
    // times, each one pixel further in.
    mock.clearlog();
    DRV3D_BeginFieldMap();
    DRV3D_DrawFieldMapIcons();
    EXPECT_NE(mock.log().find("drawquad (17,75"), std::string::npos); // 640 - 566 - 57
    mock.clearlog();
    DRV3D_EndFieldMap();
    const std::string frame = mock.log();
    const char *expect[] = {
        "drawlinestrip 4 (10,75", "(11,75", "(12,75", "(13,75", "(14,75", "(15,75", "(16,75",
        "drawlinestrip 4 (17,75"};
    size_t at = 0;
    for (const char *e : expect) {
        at = frame.find(e, at);
        ASSERT_NE(at, std::string::npos) << e << "\n" << frame;
    }
    const char *colours[] = {"#ff000000", "#ff0020aa", "#ff4545aa", "#ff8080aa",
                             "#ff4545aa", "#ff0020aa", "#ff0000aa", "#ff000000"};
    size_t line = 0;
    for (const char *c : colours) {
        const size_t next = frame.find("drawlinestrip", line);
        ASSERT_NE(next, std::string::npos);
        EXPECT_NE(frame.find(c, next), std::string::npos);
        EXPECT_LT(frame.find(c, next), frame.find('\n', next)) << c;
        line = next + 1;
    }
    // Closed again after the frame: the next draw is not mirrored.
    mock.clearlog();
    DRV3D_DrawFieldMapIcons();
    EXPECT_NE(mock.log().find("drawquad (509,75"), std::string::npos);
}

} // namespace
