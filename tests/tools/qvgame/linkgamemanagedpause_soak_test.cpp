// A managed one-inning game between two qvgame processes over TCP/IP on loopback, neither with
// a display, in which each machine's person opens the pause menu from one of his manager's
// menus (Esc), keeps it open a while, closes it (Esc) and says a chat line on the menu's
// chat line: each pause holds both games, each line arrives, and it is the same game on both
// to its final (trace, event log and box score).
#include "wholelinkgame.h"

#include <algorithm>
#include <regex>

namespace {

using namespace wholelink;

// A machine's lines "the pause menu opened/closed ..." and "manager chat ...", in order.
std::vector<std::string> pauselines(const std::string &out) {
    static const std::regex line("qvgame: (the pause menu [^\n]*|manager chat [^\n]*)");
    std::vector<std::string> found;
    for (auto m = std::sregex_iterator(out.begin(), out.end(), line); m != std::sregex_iterator();
         ++m)
        found.push_back((*m)[1]);
    return found;
}

TEST_F(WholeLinkGame, EachManagerPausesFromHisMenuAndChats) {
    const std::string port = std::to_string(freeport(false));
    const std::string hostline = "Hold on, 1 sec: a pitching change?";
    const std::string joinerline = "Take your time (3 balls, 2 outs)!";
    start({{"tcp-host", port},
           {"--manage", "CPH", "--bot", "5", "--hold-menu", "2", "300", "--menu-chat", hostline},
           {}},
          {{"tcp-join", "127.0.0.1", port},
           {"--manage", "VMB", "--bot", "6", "--hold-menu", "5", "300", "--menu-chat", joinerline},
           {}},
          1);
    expectsamegame(1500);
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "the host" : "the joiner");
        const std::string out = slurp(dir + (host ? "/host.out" : "/guest.out"));
        const std::vector<std::string> lines = pauselines(out);
        // One pause, opened and closed at the tick the manager's menu holds; the line said
        // here, and the other's line heard.
        std::vector<std::string> opened, closed;
        for (const std::string &l : lines) {
            if (l.rfind("the pause menu opened at game tick ", 0) == 0) opened.push_back(l);
            if (l.rfind("the pause menu closed;", 0) == 0) closed.push_back(l);
        }
        ASSERT_EQ(opened.size(), 1u) << out;
        ASSERT_EQ(closed.size(), 1u) << out;
        int at = -1, resumed = -2;
        EXPECT_EQ(std::sscanf(opened[0].c_str(), "the pause menu opened at game tick %d", &at), 1);
        EXPECT_EQ(std::sscanf(closed[0].c_str(),
                              "the pause menu closed; the game resumed at game tick %d", &resumed),
                  1);
        EXPECT_EQ(at, resumed);
        const std::string mine = host ? hostline : joinerline, theirs = host ? joinerline : hostline;
        EXPECT_NE(std::find(lines.begin(), lines.end(), "manager chat LOCAL: " + mine), lines.end())
            << ::testing::PrintToString(lines);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "manager chat REMOTE: " + theirs),
                  lines.end())
            << ::testing::PrintToString(lines);
        // Held 300 frames of the menu, the clock standing; in no menu did it move.
        const std::string menu = host ? "2" : "5";
        const size_t held = out.find("; menu " + menu + " held by the pause for 300 frames, the "
                                     "game clock stood at ");
        EXPECT_NE(held, std::string::npos) << out;
        EXPECT_NE(out.find("the game clock moved in 0 of "), std::string::npos) << out;
    }
}

} // namespace
