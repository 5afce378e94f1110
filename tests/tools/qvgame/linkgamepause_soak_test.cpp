// A whole one-inning game between two qvgame processes over TCP/IP on loopback, neither with
// a display, in which each machine's player pauses the game in turn and chats while it is
// held: both machines hold it at the same tick and resume it there, the lines said on either
// arrive, and it is the same game on both to its final (trace, event log and box score).
#include "wholelinkgame.h"

#include <algorithm>
#include <fstream>
#include <regex>

namespace {

using namespace wholelink;

// The players' scripts: lines "FRAME WORD0 WORD1" (the pad's words held from that frame on)
// and "FRAME chat TEXT" (typed on the chat page once it is open). Each pauses the game in
// turn (Esc), goes down the menu's items to Chat (down twice from Instant Replay, the first
// item once a pitch has been played) and chooses it (Enter), says a line, and leaves the
// chat and then the menu (Esc twice); the other says a line back meanwhile. The frames are
// the lockstep's, the same on both machines.
std::string pausescript(int pauseat, int otherpause) {
    std::string s;
    const auto press = [&](int frame, const char *word) {
        s += std::to_string(frame) + " " + word + " 0\n" + std::to_string(frame + 3) + " 0 0\n";
    };
    const auto chat = [&](int frame, const std::string &text) {
        s += std::to_string(frame) + " chat " + text + "\n";
    };
    for (int at : {std::min(pauseat, otherpause), std::max(pauseat, otherpause)}) {
        if (at == pauseat) {
            press(at, "0x80");
            press(at + 100, "0x02");
            press(at + 130, "0x02");
            press(at + 160, "0x10");
            chat(at + 200, "a line from the one who paused at " + std::to_string(at));
            press(at + 400, "0x80");
            press(at + 450, "0x80");
        } else {
            chat(at + 250, "a line back at " + std::to_string(at));
        }
    }
    return s;
}
constexpr int HOSTPAUSE = 3000, JOINERPAUSE = 7000;

// The pause menu's lines of a machine's output, in order (its openings and closings with
// their game ticks, and the chat lines), the chat's LOCAL and REMOTE told as who said it.
std::vector<std::string> pauselines(const std::string &out, bool host) {
    static const std::regex line("qvgame: (the pause menu [^\n]*|chat [^\n]*)");
    std::vector<std::string> found;
    for (auto m = std::sregex_iterator(out.begin(), out.end(), line); m != std::sregex_iterator();
         ++m) {
        std::string l = (*m)[1];
        if (l.rfind("chat ", 0) == 0) {
            const bool local = l.rfind("chat LOCAL: ", 0) == 0;
            l = (local == host ? "host says: " : "joiner says: ") + l.substr(l.find(": ") + 2);
        }
        found.push_back(l);
    }
    return found;
}

TEST_F(WholeLinkGame, EachPlayerPausesInTurnAndChats) {
    const std::string port = std::to_string(freeport(false));
    std::ofstream(dir + "/host.script") << pausescript(HOSTPAUSE, JOINERPAUSE);
    std::ofstream(dir + "/guest.script") << pausescript(JOINERPAUSE, HOSTPAUSE);
    // The host's seed: with these players the game is decided in the second inning.
    start({{"tcp-host", port}, {"--seed", "3", "--script", dir + "/host.script"}, {}},
          {{"tcp-join", "127.0.0.1", port}, {"--script", dir + "/guest.script"}, {}}, 1);
    expectsamegame(1500);
    const std::vector<std::string> h = pauselines(slurp(dir + "/host.out"), true);
    EXPECT_EQ(h, pauselines(slurp(dir + "/guest.out"), false));
    for (const std::string &said :
         {"host says: a line from the one who paused at " + std::to_string(HOSTPAUSE),
          "joiner says: a line back at " + std::to_string(HOSTPAUSE),
          "joiner says: a line from the one who paused at " + std::to_string(JOINERPAUSE),
          "host says: a line back at " + std::to_string(JOINERPAUSE)})
        EXPECT_NE(std::find(h.begin(), h.end(), said), h.end())
            << said << " in " << ::testing::PrintToString(h);
    // Two pauses, the first owned by the host's controller (slot 0) and the second by the
    // joiner's (slot 2); each resumed at the tick it held.
    std::vector<std::string> opened, closed;
    for (const std::string &l : h) {
        if (l.rfind("the pause menu opened at game tick ", 0) == 0) opened.push_back(l);
        if (l.rfind("the pause menu closed;", 0) == 0) closed.push_back(l);
    }
    ASSERT_EQ(opened.size(), 2u) << ::testing::PrintToString(h);
    ASSERT_EQ(closed.size(), 2u) << ::testing::PrintToString(h);
    for (size_t k = 0; k < 2; k++) {
        int at = -1, controller = -1, resumed = -2;
        ASSERT_EQ(std::sscanf(opened[k].c_str(),
                              "the pause menu opened at game tick %d (controller %d)", &at,
                              &controller),
                  2);
        ASSERT_EQ(std::sscanf(closed[k].c_str(),
                              "the pause menu closed; the game resumed at game tick %d", &resumed),
                  1);
        EXPECT_EQ(controller, k == 0 ? 0 : 2);
        EXPECT_EQ(resumed, at);
    }
}

} // namespace
