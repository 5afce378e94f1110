// The tools' usage: every program in tools/ prints it on standard output and ends with status
// 0 when asked with --help, as the game itself does, and refuses an option it does not take.
#include "testutil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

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

// An option a tool does not take is refused as one, on standard error with the usage and
// status 2, wherever it stands: last, where an option's value would go, or where the tool
// reads a folder or a file. One row at least for every tool.
TEST(ToolHelp, AnUnknownOptionIsRefusedAsOne) {
    const struct {
        const char *tool;
        std::vector<std::string> arguments;
        const char *says;
    } cases[] = {
        {"camdump", {"--bogus"}, "unknown option --bogus"},
        {"linkpeer", {"host", "5000", "--bogus"}, "unknown option --bogus"},
        {"motioncheck", {"--bogus"}, "unknown option --bogus"},
        {"motionsheet", {"--bogus", "out"}, "unknown option --bogus"},
        {"motionsheet", {"data", "out", "--cell", "8"}, "missing value after --cell"},
        {"qvdata", {"--source", "data", "--bogus"}, "unknown option --bogus"},
        {"qvgame", {"0", "1", "--seed", "5", "--bogus"}, "unknown option --bogus"},
        {"qvlobby", {"--port", "--bogus"}, "unknown option --bogus"},
        {"qvlobby", {"--port", "--idle", "5"}, "missing value after --port"},
        // A value that begins with one dash is the value, whatever it looks like.
        {"qvdata", {"--source", "-data", "--bogus"}, "unknown option --bogus"},
        {"sceneshot", {"--out", "-shot.png", "--bogus"}, "unknown option --bogus"},
        {"qvmodem", {"cable", "a", "b", "--bogus"}, "unknown option --bogus"},
        {"qvseason", {"--seed", "3", "--bogus"}, "unknown option --bogus"},
        {"qvseason", {"--seed"}, "missing value after --seed"},
        {"qvsound", {"--bogus"}, "unknown option --bogus"},
        {"qvsound", {"list", "--bogus"}, "unknown option --bogus"},
        {"qvsound", {"say", "1", "--bogus"}, "unknown option --bogus"},
        {"roadshot", {"--bogus"}, "unknown option --bogus"},
        {"sceneshot", {"--out", "x.png", "--bogus"}, "unknown option --bogus"},
    };
    std::set<std::string> rowed;
    for (const auto &c : cases) {
        rowed.insert(c.tool);
        const fs::path program = qvtest::bindir() / c.tool;
        if (!fs::exists(program)) continue; // a tool this tree does not build
        std::string line = c.tool;
        for (const std::string &a : c.arguments) line += " " + a;
        SCOPED_TRACE(line);
        // Standard output is dropped: what is left came on standard error. A tool that took
        // the option for something else and ran on is stopped.
        std::vector<std::string> argv = {"/usr/bin/timeout", "-k", "5", "120", "/bin/sh", "-c",
                                         "exec \"$0\" \"$@\" 2>&1 >/dev/null", program.string()};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const auto r = qvtest::runprogram(argv, qvtest::bindir());
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("usage: " + std::string(c.tool)), std::string::npos) << r.output;
    }
    for (const auto &e : fs::directory_iterator(QV_SOURCE_DIR "/tools")) {
        if (fs::exists(e.path() / "main.cpp")) {
            EXPECT_TRUE(rowed.count(e.path().filename().string()))
                << "no row for " << e.path().filename();
        }
    }
}

// Every refusal of qvgame's arguments names what it refuses, on the line before the usage:
// an option its mode does not take (a joiner's seed is the host's), an option without its
// value or with a value out of its range, and a missing argument.
TEST(ToolHelp, QvgameNamesWhatItRefuses) {
    const fs::path program = qvtest::bindir() / "qvgame";
    if (!fs::exists(program)) GTEST_SKIP() << "qvgame is not built";
    const struct {
        std::vector<std::string> arguments;
        const char *says;
    } cases[] = {
        {{"--link", "tcp-join", "127.0.0.1", "5000", "--team", "VMB", "--seed", "3"},
         "--seed is not an option of --link tcp-join"},
        {{"--link", "tcp-join", "127.0.0.1", "5000", "--team", "VMB", "--innings", "3"},
         "--innings is not an option of --link tcp-join"},
        {{"--link", "tcp-host", "5000", "--team", "CPH", "--type", "3"},
         "--type is not an option of --link tcp-host"},
        {{"--link", "tcp-host", "5000", "--team", "CPH", "--rate"}, "missing value after --rate"},
        {{"--link", "tcp-host", "5000", "--team", "CPH", "--bogus"}, "unknown option --bogus"},
        {{"--link", "tcp-host", "5000", "--team", "CPH", "--innings", "4"}, "--innings is 1, 3"},
        {{"--link", "tcp-host", "5000", "--team", "CPH", "--give-up", "-1"}, "--give-up"},
        {{"--link", "tcp-host", "70000", "--team", "CPH"}, "70000 is outside 1..65535"},
        {{"--link", "tcp-host", "5000"}, "needs --team"},
        {{"--link", "tcp-join", "127.0.0.1"}, "--link tcp-join needs ADDRESS PORT"},
        // A value left out before the options: the refusal names it, not the option's value
        // that came to stand in its place.
        {{"--link", "tcp-join", "127.0.0.1", "--team", "VMB"},
         "--link tcp-join needs ADDRESS PORT: the port is missing"},
        {{"--link", "tcp-join", "--team", "VMB"},
         "--link tcp-join needs ADDRESS PORT: the host's address is missing"},
        {{"--link", "tcp-host", "--team", "CPH"},
         "--link tcp-host needs PORT: the port is missing"},
        {{"--link", "modem-dial", "COM1", "--team", "CPH"},
         "--link modem-dial needs COMn NUMBER: the number to dial is missing"},
        {{"--link", "cable", "--role", "1", "--team", "CPH"},
         "--link cable needs COMn: the serial port is missing"},
        {{"--link", "ipx-host", "--team", "CPH"},
         "--link ipx-host needs NAME: the game's name is missing"},
        {{"--link", "ms-join"}, "--link ms-join needs NAME: the game's name is missing"},
        {{"--link", "ipx-join", "--rate", "5", "--team", "VMB"},
         "--link ipx-join needs NAME: the game's name is missing"},
        // What stands where a name, an address, a number or a port belongs is taken for it,
        // a dash in front or not, unless it is one of qvgame's options: the refusal that
        // follows is of something else, or of an option qvgame does not know.
        {{"--link", "ipx-join", "-Name", "--team", "VMB", "--rate", "0"}, "--rate is 1..1000"},
        {{"--link", "ms-host", "-", "--team", "CPH"}, "needs --type 3, 4 or 5"},
        {{"--link", "tcp-join", "-host", "5000", "--team", "VMB", "--rate", "0"},
         "--rate is 1..1000"},
        {{"--link", "modem-dial", "COM1", "-5551234", "--team", "CPH", "--rate", "0"},
         "--rate is 1..1000"},
        {{"--link", "tcp-host", "-5", "--team", "CPH"}, "the port -5 is outside 1..65535"},
        {{"--link", "tcp-join", "127.0.0.1", "-1", "--team", "VMB"},
         "the port -1 is outside 1..65535"},
        {{"--link", "ipx-host", "--Name", "--team", "CPH"}, "unknown option --Name"},
        {{"--link", "cable", "COM1", "--team", "CPH"}, "needs --role 0 or 1"},
        {{"--link", "carrier-pigeon", "x"}, "unknown kind of link carrier-pigeon"},
        {{"--link", "ms-host", "Owls", "--team", "CPH"}, "needs --type 3, 4 or 5"},
        {{"CPH", "VMB"}, "needs --seed"},
        {{"CPH", "--seed", "1"}, "takes two teams, HOME VISITORS"},
        {{"--setup", "CPH", "VMB", "--dh", "2"}, "--dh does not take 2"},
        {{"--setup", "CPH", "--bogus"}, "unknown option --bogus"},
        {{"--stats", "--games", "0"}, "--games does not take 0"},
        {{"--atbat", "CPH", "VMB", "--pitches", "0"}, "--pitches is 1..1000000"},
        {{"--atbat", "CPH", "--seed"}, "missing value after --seed"},
        {{"--derby", "--length", "3"}, "--derby takes its batters"},
        {{"--pads", "--bogus"}, "unknown option --bogus"},
    };
    for (const auto &c : cases) {
        std::string line = "qvgame";
        for (const std::string &a : c.arguments) line += " " + a;
        SCOPED_TRACE(line);
        std::vector<std::string> argv = {"/usr/bin/timeout",
                                         "-k",
                                         "5",
                                         "120",
                                         "/bin/sh",
                                         "-c",
                                         "exec \"$0\" \"$@\" 2>&1 >/dev/null",
                                         program.string()};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const auto r = qvtest::runprogram(argv, qvtest::bindir());
        EXPECT_EQ(r.status, 2) << r.output;
        const size_t usage = r.output.find("usage: qvgame");
        EXPECT_NE(usage, std::string::npos) << r.output;
        EXPECT_LT(r.output.find(c.says), usage) << r.output;
    }
}
