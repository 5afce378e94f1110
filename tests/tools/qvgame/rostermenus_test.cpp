// The roster screen on the exhibition road: from the controller set-up, ROSTER, a
// batting-order swap, a bench substitution and a rotation swap, then a game played by the
// computer with that lineup and starter (as qvgame reports them for the box score),
// against the same road without the edits.
#include "menurun.h"

#include <algorithm>
#include <sstream>

using namespace menutest;

namespace {

// "qvgame: side 0 lineup a b c ..., starter s" as nine slots and the starter.
bool lineup(const std::string &output, std::vector<int> &slots, int &starter) {
    const size_t at = output.find("qvgame: side 0 lineup");
    if (at == std::string::npos) return false;
    std::string text = output.substr(at + 21, output.find('\n', at) - at - 21);
    std::replace(text.begin(), text.end(), ',', ' ');
    std::istringstream line(text);
    slots.assign(9, -1);
    for (int &s : slots) line >> s;
    std::string word;
    line >> word >> starter; // "starter" then the slot
    return bool(line) && word == "starter";
}

// A row of a grid below its header, in the name column.
std::string row(const char *grid, int r) {
    return "click " + std::string(grid) + " 100 " + std::to_string(13 * (r + 1) + 6) + "\n";
}

std::string road(const std::string &edits) {
    return "wait screen 2\nclick EXHIBITION\nwait screen 3\nclick FORWARD\n"
           "wait screen 60\nclick FORWARD\nwait screen 6\nclick JOY1CPOS\n" +
           edits + "click FORWARD\nwait games 1 10\nwait screen 64\n";
}

} // namespace

TEST_F(Menus, RosterEditsFromTheControllerSetUpArePlayed) {
    qvtest::instancetag("roster-road");
    const MenuRun plain = menus(road(""), {"--ticks", "20000"});
    ASSERT_NE(plain.output.find("the script ran to its end"), std::string::npos) << plain.output;
    const std::string edits = "click ROSTER\nwait screen 30\nclick LINEUPCARD\n" +
                              row("STARTGRIDL", 0) + row("STARTGRIDL", 1) +
                              row("STARTGRIDL", 1) + row("BENCHGRIDL", 0) +
                              row("STARTGRIDL", 0) + row("STARTGRIDL", 0) +
                              "click ROSTERL\nclick PITROTATION\n" + row("ROTATIONGRIDP", 0) +
                              row("ROTATIONGRIDP", 2) + row("ROTATIONGRIDP", 2) +
                              "click FORWARD\nwait screen 6\n";
    const MenuRun edited = menus(road(edits), {"--ticks", "20000"});
    ASSERT_NE(edited.output.find("the script ran to its end"), std::string::npos)
        << edited.output;
    std::vector<int> before, after;
    int starterBefore = -1, starterAfter = -1;
    ASSERT_TRUE(lineup(plain.output, before, starterBefore)) << plain.output;
    ASSERT_TRUE(lineup(edited.output, after, starterAfter)) << edited.output;
    // The first two swapped, then the new first replaced from the bench.
    EXPECT_EQ(after[1], before[0]);
    EXPECT_EQ(std::count(before.begin(), before.end(), after[0]), 0) << "a bench player bats first";
    for (int k = 2; k < 9; k++) EXPECT_EQ(after[size_t(k)], before[size_t(k)]) << k;
    EXPECT_NE(starterAfter, starterBefore) << "the rotation's new first starts";
}
