// The HUD drawn in software at 640 x 480 over the fonts the data builder makes, once for the
// suite, into a temporary install tree; every string the panels draw is kept in `log`.
#pragma once

#include "../lib/drawfixture.h"
#include "testutil.h"

#include "display.h"
#include "draw.h"
#include "drv3d.h"
#include "font.h"
#include "gameblock.h"
#include "gamestate.h"
#include "hud.h"
#include "hudpanels.h"
#include "hudstyle.h"
#include "r3dobject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace hudtest {

class HudDrawFixture : public qvtest::DrawFixture {
  protected:
    static void SetUpTestSuite() {
        out = new qvtest::TempDir();
        built = qvtest::runprogram({(qvtest::bindir() / "qvdata").string(), "--source",
                                    std::string(QV_SOURCE_DIR) + "/data", "--out",
                                    out->path().string(), "--step", "install paths", "--step",
                                    "fonts"},
                                   out->path());
    }
    static void TearDownTestSuite() {
        delete out;
        out = nullptr;
    }
    void SetUp() override {
        qvtest::DrawFixture::SetUp();
        ASSERT_EQ(built.status, 0) << built.output;
        // The pool of the fixture is too small for a screen: rows of our own.
        closerow();
        rows.assign(200000, 0);
        ASSERT_EQ(initrowadr(rows.data(), int(rows.size())), 1);
        old = std::filesystem::current_path();
        std::filesystem::current_path(out->path() / "data");
        initfontdraw();
        R3D_renderer = 0;
        R3D_pictureTable = nullptr;
        GAME_block = {};
        GAME_state[GAME_RUNSTATE] = 1;
        prepareblock();
        screenwidth = 640;
        screenheight = 480;
        window(640, 480, 8, 7);
        HUD_SetupForResolution(640, 480);
        ASSERT_EQ(HUD_fontNumber, 640);
        HUD_Init();
        log.clear();
        HUD_textLog = &log;
    }
    void TearDown() override {
        HUD_textLog = nullptr;
        HUD_FreeResources();
        R3D_pictureTable = nullptr;
        if (!old.empty()) std::filesystem::current_path(old);
        GAME_block = {};
        qvtest::DrawFixture::TearDown();
    }
    // The game block's own set-up of a suite, before the HUD is set up over it.
    virtual void prepareblock() {}
    // The screen at another size: a window of it, cleared to entry 7, with the HUD set up
    // for it (for the goldens).
    void resize(int w, int h) {
        window(w, h, 8, 7);
        HUD_FreeResources();
        screenwidth = w;
        screenheight = h;
        HUD_SetupForResolution(w, h);
        HUD_Init();
    }
    void clear() {
        std::memset(currentwindow.bitmap + WINDOW_SHAPEHEADER, 7,
                    size_t(currentwindow.rowbytes) * size_t(currentwindow.height));
    }
    // The current window's pixels as 0x00RRGGBB through the palette.
    std::vector<uint32_t> rgb() const {
        const int w = currentwindow.width, h = currentwindow.height;
        std::vector<uint32_t> out(size_t(w) * size_t(h));
        uint32_t palette[256];
        getpalette(0, 256, palette);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) out[size_t(y * w + x)] = palette[pixel(x, y)] & 0xFFFFFFu;
        return out;
    }
    bool logged(const std::string &text) const {
        return std::find(log.begin(), log.end(), text) != log.end();
    }
    static inline qvtest::TempDir *out = nullptr;
    static inline qvtest::RunResult built;
    std::vector<int32_t> rows;
    std::filesystem::path old;
    std::vector<std::string> log;
};

} // namespace hudtest
