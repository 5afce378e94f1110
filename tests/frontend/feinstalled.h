// A front-end screen test over the test build's install tree: the display open in software
// at 640 x 480 on the null presenter for the suite, and the install tree's paths read.
#pragma once

#include "fefixture.h"
#include "install.h"
#include "lib/displaytest.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

class FeInstalled : public FeLayout {
  protected:
    static void SetUpTestSuite() {
        FeLayout::SetUpTestSuite();
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN | DISPLAYSETUP_SOFTWARE);
        ASSERT_TRUE(initgraphics(640, 480, 16));
    }
    static void TearDownTestSuite() { displaytest::finish(); }
    // The install tree named by QV_INSTALL made the current folder and its paths read;
    // false when there is none.
    static bool openinstall() {
        const char *root = std::getenv("QV_INSTALL");
        return root && std::filesystem::exists(std::filesystem::path(root) / "install.dat") && chdir(root) == 0 &&
               INSTALL_ReadPaths("install.dat");
    }
};
