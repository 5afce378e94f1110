// The tools' --help: every program in tools/ prints its usage on standard output and ends
// with status 0, as the game itself does.
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(ToolHelp, PrintsTheUsageOnStandardOutputAndSucceeds) {
    int tools = 0;
    for (const auto &e : fs::directory_iterator(QV_SOURCE_DIR "/tools")) {
        if (!fs::exists(e.path() / "main.cpp")) continue;
        const std::string name = e.path().filename().string();
        const fs::path program = qvtest::bindir() / name;
        if (!fs::exists(program)) continue; // a tool this tree does not build
        tools++;
        SCOPED_TRACE(name);
        // Standard error is dropped: what is left came on standard output.
        const auto r = qvtest::runprogram(
            {"/bin/sh", "-c", "exec \"$0\" --help 2>/dev/null", program.string()}, qvtest::bindir());
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("usage: " + name), std::string::npos) << r.output;
    }
    EXPECT_GT(tools, 0) << "no tool found beside the tests";
}
