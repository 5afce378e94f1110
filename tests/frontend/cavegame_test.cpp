// The cave game played by a scripted player that answers each prompt as it is printed:
// transcripts of a win, a pit, bats into a pit, an arrow bouncing back, a crooked path, a
// miss with the last arrow and the same set-up again; the console's lines and its picture.
#include "cavegame.h"
#include "golden.h"
#include "lib/displaytest.h"
#include "lib/vortikfixture.h"

#include "display.h"
#include "drv3d.h"
#include "fe.h"
#include "r3dgame.h"
#include "fileio.h"
#include "font.h"
#include "install.h"
#include "keyboard.h"
#include "random.h"
#include "timer.h"
#include "window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

enum : int { PLAYER, MORLUG, PIT1, PIT2, BATS1, BATS2 };

// The scripted player: the prompts it has seen, what was printed, and its answers.
std::string transcript;
std::function<void(const std::string &)> onprint;
int prompts = 0;
// When a text starting with the trigger is printed, the library's generator is seeded with
// the seed, so that the draw that follows it is the one the scenario needs.
std::string trigger;
uint32_t triggerseed = 0;

void echo(const char *text) {
    transcript += text;
    if (!trigger.empty() && std::string(text).rfind(trigger, 0) == 0) randseed(triggerseed);
    if (onprint) onprint(text);
}

void keys(const std::string &s) {
    for (char c : s) queuekey(c == '\n' ? 13 : c, 0, 0);
}
std::string room(int r) { return std::to_string(r + 1) + "\n"; }

bool adjacent(int a, int b) {
    for (uint8_t t : CAVEGAME_cave[a])
        if (t == b) return true;
    return false;
}
// A room neither b nor next to any of the given rooms.
int awayfrom(std::initializer_list<int> near) {
    for (int r = 0; r < CAVEGAME_ROOMS; r++) {
        bool ok = true;
        for (int n : near)
            if (r == n || adjacent(r, n)) ok = false;
        if (ok) return r;
    }
    return -1;
}
// A seed whose first draw, taken modulo m, is want.
uint32_t seedfor(uint32_t m, uint32_t want) {
    for (uint32_t i = 1;; i++) {
        const uint32_t s = i * 2654435761u;
        randseed(s);
        if (randnext() % m == want) return s;
    }
}

class CaveGame : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN |
                             DISPLAYSETUP_SOFTWARE);
        ASSERT_TRUE(initgraphics(640, 480, GetParam()));
        timermanual(1); // a wait for a key runs the ticks itself
        inittimer(100);
        initkey();
        setkeyfunc(keyhotfunc);
        const char *root = std::getenv("QV_INSTALL");
        if (!root || !std::filesystem::exists(std::filesystem::path(root) / "install.dat") ||
            chdir(root) != 0 || !INSTALL_ReadPaths("install.dat"))
            GTEST_SKIP() << "no install tree";
        setdirectory(INSTALL_paths.path[INSTALL_DATA]);
        transcript.clear();
        trigger.clear();
        prompts = 0;
        CAVEGAME_echo = echo;
        while (getkey()) {
        }
    }
    void TearDown() override {
        CAVEGAME_echo = nullptr;
        onprint = nullptr;
        displaytest::finish();
    }
    // Plays with the scenario answering every prompt; a script gone astray quits.
    static void play(uint32_t seed, const std::function<void(const std::string &)> &answer) {
        randseed(seed);
        onprint = [answer](const std::string &text) {
            const bool prompt = text.size() > 2 && text.substr(text.size() - 2) == "? ";
            if (!prompt) {
                answer(text);
                return;
            }
            if (++prompts > 60) {
                keys("Q\nQ");
                return;
            }
            answer(text);
        };
        CAVEGAME_Play();
    }
    static bool has(const std::string &s) { return transcript.find(s) != std::string::npos; }
    static void place(int player, int morlug, int pit1, int pit2, int bats1, int bats2) {
        const int r[6] = {player, morlug, pit1, pit2, bats1, bats2};
        std::memcpy(CAVEGAME_hunt.rooms, r, sizeof r);
    }
};

TEST_P(CaveGame, ArrowWinThenTheSameSetUpAgain) {
    int games = 0;
    std::vector<int> starts;
    play(7, [&](const std::string &t) {
        if (t == "Instructions (Y/N)? ") keys("Y");
        if (t.rfind("You are in Room", 0) == 0) starts.push_back(CAVEGAME_hunt.rooms[PLAYER]);
        if (t == "[Q]uit / [S]hoot / [M]ove? ") {
            if (games == 2) return keys("Q");
            // A shortest path to the Morlug, found breadth first.
            const int from = CAVEGAME_hunt.rooms[PLAYER], to = CAVEGAME_hunt.rooms[MORLUG];
            std::vector<int> back(CAVEGAME_ROOMS, -1);
            std::deque<int> q{from};
            back[size_t(from)] = from;
            while (!q.empty()) {
                const int r = q.front();
                q.pop_front();
                for (uint8_t n : CAVEGAME_cave[r])
                    if (back[n] < 0) back[n] = r, q.push_back(n);
            }
            std::vector<int> path;
            for (int r = to; r != from; r = back[size_t(r)]) path.insert(path.begin(), r);
            std::string k = "S" + std::to_string(path.size()) + "\n";
            for (int r : path) k += room(r);
            keys(k);
        }
        if (t == "\nSame setup (Y/N/Q)? ") keys(++games <= 2 ? "Y" : "Q");
    });
    EXPECT_TRUE(has("Yes\n\nWelcome to the hunt for the Morlug.\n")) << transcript;
    EXPECT_TRUE(has("Aha!  You got the Morlug!\nThe Morlug'll get you NEXT TIME!\n"));
    EXPECT_TRUE(has("\nSame setup (Y/N/Q)? Yes\n"));
    EXPECT_TRUE(has("[Q]uit / [S]hoot / [M]ove? Quit\n"));
    ASSERT_EQ(starts.size(), 3u) << transcript;
    EXPECT_EQ(starts[0], starts[1]) << "the same set-up starts in the same room";
    EXPECT_EQ(starts[0], starts[2]);
    for (int i = 0; i < 6; i++)
        for (int j = i + 1; j < 6; j++) EXPECT_NE(CAVEGAME_hunt.saved[i], CAVEGAME_hunt.saved[j]);
}

TEST_P(CaveGame, WalkingIntoAPit) {
    play(3, [&](const std::string &t) {
        if (t == "Instructions (Y/N)? ") keys("N");
        if (t == "[Q]uit / [S]hoot / [M]ove? ") {
            const int p = CAVEGAME_hunt.rooms[PLAYER], pit = CAVEGAME_cave[p][1];
            const int far = awayfrom({p, pit});
            place(p, far, pit, far, far, far); // every hazard far away but the one pit
            // A room out of the cave, an empty answer and a room out of reach ask again.
            keys("M25\n\n" + room(awayfrom({p})) + room(pit));
        }
        if (t == "\nSame setup (Y/N/Q)? ") keys("X"); // any other key leaves
    });
    EXPECT_TRUE(has("No\n"));
    EXPECT_TRUE(has("To Room #? 25\nTo Room #? \nTo Room #? "));
    EXPECT_TRUE(has("Not possible - Move To Room #? "));
    EXPECT_TRUE(has("YYYYIIIIEEEE...  You fell in a pit!\nYou lose!\n")) << transcript;
    EXPECT_FALSE(has("Quit\n"));
}

TEST_P(CaveGame, BatsDropThePlayerIntoAPit) {
    play(5, [&](const std::string &t) {
        if (t == "Instructions (Y/N)? ") keys("N");
        if (t == "[Q]uit / [S]hoot / [M]ove? ") {
            if (has("You lose!")) return keys("Q");
            const int p = CAVEGAME_hunt.rooms[PLAYER], bats = CAVEGAME_cave[p][0];
            // The bats drop him into the room the next draw names: a pit is there.
            uint32_t seed = 0;
            int landing = -1;
            for (uint32_t i = 1; landing < 0; i++) {
                const uint32_t s = i * 2654435761u;
                randseed(s);
                const int r = int(randnext() % 20);
                if (r != p && r != bats && !adjacent(r, p)) seed = s, landing = r;
            }
            const int far = awayfrom({p, bats, landing});
            place(p, far, landing, landing, bats, bats);
            trigger = "ZAP!";
            triggerseed = seed;
            keys("M" + room(bats));
        }
        if (t == "\nSame setup (Y/N/Q)? ") keys("Q");
    });
    EXPECT_TRUE(has("ZAP!  A super bat snatch!  Elsewhereville for you!\n"
                    "YYYYIIIIEEEE...  You fell in a pit!\nYou lose!\n"))
        << transcript;
}

TEST_P(CaveGame, AnArrowBouncesIntoThePlayer) {
    play(11, [&](const std::string &t) {
        if (t == "Instructions (Y/N)? ") keys("N");
        if (t == "[Q]uit / [S]hoot / [M]ove? ") {
            const int p = CAVEGAME_hunt.rooms[PLAYER], a = CAVEGAME_cave[p][2];
            const int far = awayfrom({p, a});
            place(p, far, far, far, far, far);
            int back = 0;
            while (CAVEGAME_cave[a][back] != p) back++;
            trigger = "The arrow bounced.";
            triggerseed = seedfor(3, uint32_t(back));
            // Room 99 is no room of the cave: the arrow bounces from it.
            keys("S2\n" + room(a) + "99\n");
        }
        if (t == "\nSame setup (Y/N/Q)? ") keys("Q");
    });
    EXPECT_TRUE(has("The arrow bounced.\nOuch!  The arrow got you!\nYou lose!\n")) << transcript;
}

TEST_P(CaveGame, ACrookedPathIsRefusedAndTheLastArrowsMissLoses) {
    play(13, [&](const std::string &t) {
        if (t == "Instructions (Y/N)? ") keys("N");
        if (t == "[Q]uit / [S]hoot / [M]ove? ") {
            const int p = CAVEGAME_hunt.rooms[PLAYER], a = CAVEGAME_cave[p][0];
            const int b = CAVEGAME_cave[a][0] == p ? CAVEGAME_cave[a][1] : CAVEGAME_cave[a][0];
            int c = 0;
            while (c == a || c == b || c == p || !adjacent(b, c)) c++;
            const int far = awayfrom({p, a, b, c});
            place(p, far, far, far, far, far);
            CAVEGAME_hunt.arrows = 1;
            // a, b, a is refused at the third room; a, b, c is flown.
            keys("S3\n" + room(a) + room(b) + room(a) + room(c));
        }
        if (t == "\nSame setup (Y/N/Q)? ") keys("Q");
    });
    EXPECT_TRUE(has("3rd room # on arrow's path? ")) << transcript;
    EXPECT_TRUE(has("Arrows aren't that crooked; try another room.\n3rd room # on arrow's path? "));
    EXPECT_TRUE(has("Missed.\nYou lose!\n")) << transcript;
    EXPECT_FALSE(has("Chomp!"));
}

TEST_P(CaveGame, ConsoleLinesAndPicture) {
    // Whatever font the game had is current again afterwards, and the console's own font
    // (freed on closing) is not.
    setfont(systemfont());
    const void *before = textstate.font;
    CAVEGAME_OpenConsole();
    EXPECT_NE(textstate.font, before) << "the console's own font";
    for (uint32_t c = 32; c <= 126; c++) EXPECT_NE(lookupglyph(c), nullptr) << c;
    EXPECT_GT(CAVEGAME_console.count, 10);
    EXPECT_LE(CAVEGAME_console.count, CAVEGAME_LINES);
    // A line is cut at column 96; characters outside 32..127 are skipped.
    CAVEGAME_Print(std::string(120, 'x').c_str());
    EXPECT_EQ(std::strlen(CAVEGAME_console.lines[0]), size_t(CAVEGAME_COLUMNS));
    CAVEGAME_Print("\n\ta\x01"
                   "b\n");
    EXPECT_STREQ(CAVEGAME_console.lines[1], "ab");
    // Printing past the last line moves every line up.
    const int count = CAVEGAME_console.count;
    for (int i = 0; i < count; i++) CAVEGAME_Print(("line " + std::to_string(i) + "\n").c_str());
    EXPECT_EQ(CAVEGAME_console.row, count - 1);
    EXPECT_STREQ(CAVEGAME_console.lines[count - 2], ("line " + std::to_string(count - 1)).c_str());
    // The picture: a page of the game with the cursor waiting.
    std::memset(CAVEGAME_console.lines, 0, sizeof CAVEGAME_console.lines);
    CAVEGAME_console.row = CAVEGAME_console.column = 0;
    CAVEGAME_Print("\nMORLUG HUNT - find the Morlug and shoot it before it finds you.\n\n"
                   "I SMELL A MORLUG.\nBATS NEARBY.\nYou are in Room 7\n"
                   "Tunnels lead to Rooms 6, 8, 17.\n[Q]uit / [S]hoot / [M]ove? ");
    CAVEGAME_console.cursor = 1;
    CAVEGAME_DrawConsole();
    const displaytest::Frame f = displaytest::lastframe();
    EXPECT_TRUE(qvtest::matchesgolden("cave_console" + std::to_string(GetParam()), f.pixels.data(),
                                      f.width, f.height, f.width * 4));
    CAVEGAME_CloseConsole();
    EXPECT_EQ(textstate.font, before);
}

TEST_P(CaveGame, NumbersTakeTwoDigits) {
    CAVEGAME_OpenConsole();
    struct Case {
        const char *keys;
        int number;
        const char *line;
    };
    const Case cases[] = {
        {"123\n", 12, "12"}, // a third digit is ignored
        {"5\b7\n", 7, "7"},  // backspace forgets the digits typed
        {"45\b\n", 0, ""},   // and both of them: nothing typed is 0
        {"x9y\n", 9, "9"},   // other keys are ignored
    };
    for (const Case &c : cases) {
        std::memset(CAVEGAME_console.lines, 0, sizeof CAVEGAME_console.lines);
        CAVEGAME_console.row = CAVEGAME_console.column = 0;
        for (const char *k = c.keys; *k; k++) queuekey(*k == '\n' ? 13 : *k, 0, 0);
        EXPECT_EQ(CAVEGAME_ReadNumber(), c.number) << c.keys;
        EXPECT_STREQ(CAVEGAME_console.lines[0], c.line) << c.keys;
        EXPECT_EQ(CAVEGAME_console.row, 1);
        EXPECT_EQ(CAVEGAME_console.cursor, 0);
    }
    CAVEGAME_CloseConsole();
}

INSTANTIATE_TEST_SUITE_P(Depths, CaveGame, ::testing::Values(8, 16));

// On the 3D card the console draws through the recording driver: its own page, the driver's
// font (the game's, left current), the cursor boxes and the driver's page flip.
class CaveGameOnTheCard : public ::testing::Test {
  protected:
    void SetUp() override {
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
        timermanual(1);
        inittimer(100);
        initkey();
        setkeyfunc(keyhotfunc);
        ASSERT_TRUE(mock.loaded());
        setenv("VORTIK_DRIVERNAME", vortiktest::mockpath().c_str(), 1);
        std::snprintf(INSTALL_paths.path[INSTALL_DATA], sizeof INSTALL_paths.path[0], "%s",
                      dir.path().c_str());
        FE_settings.byte(FE_USE3DCARD) = 1;
        FE_settings.byte(FE_STEREOREQUEST) = 0;
        ASSERT_EQ(DRV3D_OpenDriver(), 1);
        DRV3D_InitDisplay();
        initfontdraw();
        ASSERT_EQ(setfont(systemfont()), 1);
        while (getkey()) {
        }
    }
    void TearDown() override {
        if (R3D_renderer) DRV3D_CloseDriver();
        VORTIK_freedll();
        unsetenv("VORTIK_DRIVERNAME");
        INSTALL_paths.path[INSTALL_DATA][0] = 0;
        killtimer();
        displaytest::finish();
    }
    static int count(const std::string &log, const std::string &what) {
        int n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) n++;
        return n;
    }
    vortiktest::Mock mock;
    qvtest::TempDir dir;
};

TEST_F(CaveGameOnTheCard, TheConsoleDrawsThroughTheDriver) {
    const void *font = textstate.font;
    CAVEGAME_OpenConsole();
    EXPECT_EQ(textstate.font, font) << "the driver's font is the game's own";
    ASSERT_NE(DRV3D_FontTexture(), 0u);
    ASSERT_GT(screenheight, 0);
    EXPECT_EQ(CAVEGAME_console.count, std::min(CAVEGAME_LINES, screenheight / (getfontheight() + 2)));

    // Two letters: the black page, the two glyphs from the font texture, the flip.
    mock.clearlog();
    CAVEGAME_Print("AB");
    std::string log = mock.log();
    EXPECT_EQ(log.rfind("window 2\n", 0), 0u) << log;
    EXPECT_EQ(count(log, "drawquad"), 3) << log;
    EXPECT_NE(log.find("#ff000000"), std::string::npos) << "the page is filled with black";
    EXPECT_NE(log.find("settexture " + std::to_string(DRV3D_FontTexture())), std::string::npos);
    EXPECT_EQ(count(log, "pageflip"), 1);
    EXPECT_EQ(log.substr(log.size() - 9), "pageflip\n");

    // Waiting for a key shows the cursor's two boxes, then draws the page again without it.
    queuekey('x', 0, 0);
    mock.clearlog();
    EXPECT_EQ(CAVEGAME_WaitKey() & 0xFF, 'x');
    log = mock.log();
    EXPECT_EQ(count(log, "pageflip"), 2);
    EXPECT_EQ(count(log, "drawquad"), 5 + 3) << log;
    EXPECT_NE(log.find("#ff4e4e4e"), std::string::npos);
    EXPECT_NE(log.find("#ffa6a6a6"), std::string::npos);

    R3D_refreshScene = 0;
    CAVEGAME_CloseConsole();
    EXPECT_EQ(R3D_refreshScene, 1);
    EXPECT_EQ(textstate.font, font);
}

} // namespace
