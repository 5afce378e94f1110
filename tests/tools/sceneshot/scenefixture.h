// The scene drawn through the real 3D driver over the built install tree: the fixture opens
// the scene on the manual clock from the install folder (skipping without one) and puts the
// folder, the timer, the driver's name and the front end's settings back afterwards.
#pragma once

#include "../../lib/vortikfixture.h"

#include "fe.h"
#include "install.h"
#include "scene.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class SceneFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        const char *install = std::getenv("QV_INSTALL");
        if (!install || !std::filesystem::exists(std::filesystem::path(install) / "install.dat"))
            GTEST_SKIP() << "no install tree (run qvdata)";
        here = std::filesystem::current_path();
        std::filesystem::current_path(install);
        ASSERT_TRUE(INSTALL_ReadPaths("install.dat"));
        setenv("VORTIK_DRIVERNAME", vortiktest::driverpath().c_str(), 1);
        timermanual(1);
        inittimer(100);
        std::string error;
        ASSERT_TRUE(SCENE_Open(error)) << error;
        opened = true;
        savedSettings = FE_settings;
    }
    void TearDown() override {
        if (!opened) return;
        SCENE_Close();
        killtimer();
        unsetenv("VORTIK_DRIVERNAME");
        FE_settings = savedSettings;
        std::filesystem::current_path(here);
    }
    // True once SetUp opened the scene: a derived SetUp goes on only then.
    bool ready() const { return opened && !HasFatalFailure(); }

    std::filesystem::path here;
    bool opened = false;
    FE_Settings savedSettings{};
};
