// A front-end screen test over the test build's install tree: the display open in software
// at 640 x 480 on the null presenter for the suite, and the install tree's paths read.
#pragma once

#include "fefixture.h"
#include "femenu.h"
#include "fescreen.h"
#include "fileio.h"
#include "install.h"
#include "league.h"
#include "lib/displaytest.h"
#include "playerdb.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

class FeInstalled : public FeLayout {
  protected:
    static void SetUpTestSuite() {
        FeLayout::SetUpTestSuite();
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN |
                             DISPLAYSETUP_SOFTWARE);
        ASSERT_TRUE(initgraphics(640, 480, 16));
    }
    static void TearDownTestSuite() { displaytest::finish(); }
    // The install tree named by QV_INSTALL made the current folder and its paths read;
    // false when there is none.
    static bool openinstall() {
        const char *root = std::getenv("QV_INSTALL");
        return root && std::filesystem::exists(std::filesystem::path(root) / "install.dat") &&
               chdir(root) == 0 && INSTALL_ReadPaths("install.dat");
    }
    // A screen over the built league: the install tree's data folder made the current one,
    // the player file and the league read, the menu input reset, and the screen's layout
    // loaded and begun; false when the layout does not load. endscreen undoes the layout.
    static bool beginleaguescreen(const char *bank, const char *layout) {
        setdirectory(INSTALL_paths.path[INSTALL_DATA]);
        if (!PLAYERDB_file.block) PLAYERDB_Load();
        if (!LEAGUE_db) LEAGUE_Init();
        FE_InitMenuInput(&FE_menuInput);
        if (FE_LoadLayout(bank, layout) != 1) return false;
        FE_BeginScreen();
        return true;
    }
    static void endscreen() {
        FE_EndScreen();
        FE_UnloadLayout();
    }
};
