// The link-play screens under the scripted-input harness, over the built layouts, with a
// scripted double of the link session's opening calls: the play type's icons and choices,
// and the TCP/IP address screens' fields, checks, answers and ways out.
#include "fenet.h"
#include "font.h"
#include "install.h"
#include "link.h"
#include "loadfile.h"
#include "mem.h"
#include "screenfixture.h"
#include "spawnfixture.h"

#include "timer.h"
#include "window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The double: what each opening call answers, and the calls made.
struct Double {
    int answer = 1;
    int cancelled = 0;
    std::vector<std::string> calls;
} link;

int fakeReset() {
    link.calls.push_back("reset");
    return 1;
}
int fakeHostTcp(int port) {
    link.calls.push_back("host " + std::to_string(port));
    return link.answer;
}
int fakeJoinTcp(const char *address, int port) {
    link.calls.push_back(std::string("join ") + address + " " + std::to_string(port));
    return link.answer;
}
void fakeClose() { link.calls.push_back("close"); }
int fakeCancelled() { return link.cancelled; }
int fakeCable(int role, int port, int baud) {
    link.calls.push_back("cable " + std::to_string(role) + " " + std::to_string(port) + " " +
                         std::to_string(baud));
    return link.answer;
}
int fakeModem(int answer, int port, int baud, const char *init, const char *prefix,
              const char *number, int tone) {
    link.calls.push_back("modem " + std::to_string(answer) + " " + std::to_string(port) + " " +
                         std::to_string(baud) + " [" + init + "] [" + prefix + "] [" + number +
                         "] " + std::to_string(tone));
    return link.answer;
}
// The games the network announces, by row, for each listing in turn (the last repeats).
std::vector<std::vector<std::pair<int, std::string>>> listings;
size_t listed = 0;
int fakeHostIpx(const char *name) {
    link.calls.push_back(std::string("ipxhost ") + name);
    return link.answer;
}
int fakeBrowseIpx() {
    link.calls.push_back("browse");
    return 1;
}
int fakeRefresh(char (*names)[32], int) {
    if (listings.empty()) return 1;
    for (const auto &[row, name] : listings[std::min(listed, listings.size() - 1)])
        std::snprintf(names[row], 32, "%s", name.c_str());
    listed++;
    return 1;
}
int fakeJoinListed(int row) {
    link.calls.push_back("join row " + std::to_string(row));
    return link.answer;
}
int refreshes = 0;
int fakeRefreshCounted(char (*names)[32], int ticks) {
    refreshes++;
    return fakeRefresh(names, ticks);
}
int fakeHostMs(const char *name, int32_t type, const void *) {
    link.calls.push_back(std::string("lobbyhost ") + name + " " + std::to_string(type));
    return link.answer;
}
int fakeBrowseMs(const void *filter) {
    link.calls.push_back("lobby " + std::to_string(static_cast<const uint8_t *>(filter)[40]));
    return 1;
}
// Three serial ports mapped: COM1 to COM3.
int threePorts(int port) { return port <= 2; }

class LinkScreens : public savescreens::SaveScreens {
  protected:
    void SetUp() override {
        SaveScreens::SetUp();
        link = {};
        FENET_link = {fakeReset,     fakeHostTcp,        fakeJoinTcp,
                      fakeClose,     fakeCancelled,      fakeCable,
                      fakeModem,     threePorts,         fakeHostIpx,
                      fakeBrowseIpx, fakeRefreshCounted, fakeJoinListed,
                      fakeHostMs,    fakeBrowseMs,       nullptr,
                      nullptr,       nullptr,            nullptr,
                      nullptr};
        refreshes = 0;
        listings.clear();
        listed = 0;
        FEMODEM_listTop = FEMODEM_selectedModem = 0;
        for (FE_SpinnerDef &s : FEMODEM_spinners) s.value = 0;
        FEMODEM_spinners[0].maximum = 1;
        FE_linkOption = 0;
        // Every kind of link offered, whether or not its screen is built.
        for (int i = 16; i <= 22; i++) {
            kept[i - 16] = FE_screenTable[i];
            if (!FE_screenTable[i]) FE_screenTable[i] = [](int) { return 0; };
        }
    }
    void TearDown() override {
        for (int i = 16; i <= 22; i++) FE_screenTable[i] = kept[i - 16];
        FENET_link = FENET_sessionOps;
        FE_linkOption = 0;
        SaveScreens::TearDown();
    }
    FE_ScreenHandler kept[7] = {};
    bool opened() const {
        for (const std::string &c : link.calls)
            if (c.rfind("host", 0) == 0 || c.rfind("join", 0) == 0 || c.rfind("cable", 0) == 0 ||
                c.rfind("modem", 0) == 0 || c.rfind("ipxhost", 0) == 0 ||
                c.rfind("lobbyhost", 0) == 0)
                return true;
        return false;
    }
};

// Button centres of the play-type layout.
constexpr const char *atIpHost = "point 222 245\n";
constexpr const char *atIpJoin = "point 382 245\n";
constexpr const char *atSport = "point 540 315\n";
constexpr const char *away = "point 320 30\n";

TEST_F(LinkScreens, PlayTypeIconsFollowThePointerOverEachPair) {
    run(15, std::string("wait node IPHOST\n") + atIpHost +
                "idle 2\n"
                "expect frame INTERNETICON 4\n" +
                atIpJoin +
                "idle 1\n"
                "expect frame INTERNETICON 4\n"
                "idle 1\n"
                "expect frame INTERNETICON 4\n"
                "expect frame SPORTICON 3\n" +
                atSport +
                "idle 2\n"
                "expect frame SPORTICON 2\n"
                "expect frame INTERNETICON 5\n"
                "expect frame LANICON 7\n" +
                away +
                "idle 2\n"
                "expect frame SPORTICON 3\n"
                "click BACK\n");
    EXPECT_EQ(FE_screenLoop.chosen, 2);
    EXPECT_EQ(FE_screenLoop.flowList, 3);
    EXPECT_EQ(FE_screenLoop.flowPos, 0);
}

TEST_F(LinkScreens, PlayTypeChoicesLeadToTheirScreens) {
    const struct {
        const char *button;
        int next;
    } cases[] = {{"SETUP", 2}, {"IPHOST", 18}, {"IPJOIN", 19}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        run(15, std::string("wait node IPHOST\nclick ") + c.button + "\n");
        EXPECT_EQ(FE_screenLoop.chosen, c.next);
    }
}

TEST_F(LinkScreens, JoinFieldsLimitTheirLengthAndAskForTheAddressFirst) {
    std::string clearPort, clearAddress;
    for (int i = 0; i < 5; i++) clearPort += "key BACKSPACE\n";
    for (int i = 0; i < 15; i++) clearAddress += "key BACKSPACE\n";
    run(19, "wait node IPADDRESS\n"
            "type 1234567890123456789\n"
            "expect text IPADDRESS 123456789012345_\n"
            "click JOINPORT\n" +
                clearPort +
                "type 1234567\n"
                "expect text JOINPORT 12345_\n" +
                clearPort + "click IPADDRESS\n" + clearAddress +
                "click FORWARD\n"
                "wait node OVNOADDRESS\n"
                "expect value OVNOPORT -1\n"
                "click NOADDRESSOK\n"
                "idle 2\n"
                "click BACK\n");
    EXPECT_FALSE(opened());
    EXPECT_EQ(FE_screenLoop.chosen, 15);
    ASSERT_FALSE(link.calls.empty());
    EXPECT_EQ(link.calls.back(), "close");
}

TEST_F(LinkScreens, PortMustBeAWholePortNumber) {
    for (const char *port : {"70000", "0"}) {
        SCOPED_TRACE(port);
        link = {};
        run(18, std::string(
                    "wait node HOSTPORT\n"
                    "click HOSTPORT\n"
                    "key BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\n"
                    "type ") +
                    port +
                    "\n"
                    "click FORWARD\n"
                    "wait node OVNOPORT\n"
                    "click NOPORTOK\n"
                    "idle 2\n"
                    "click BACK\n");
        EXPECT_FALSE(opened());
    }
}

TEST_F(LinkScreens, RefusedAttemptsShowTheirOverlayAndEscShowsNone) {
    const struct {
        int screen, answer, cancelled;
        const char *overlay, *ok;
    } cases[] = {
        {19, -1, 0, "OVNORAS", "NORASOK"},
        {18, -1, 0, "OVNORAS", "NORASOK"},
        {19, -2, 0, "OVCONNERRHOST", "ERRCONNHOSTOK"},
        {19, 0, 0, "OVCONNERRJOIN", "ERRCONNJOINOK"},
        {18, 0, 0, "OVCONNERRHOST", "ERRCONNHOSTOK"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.overlay);
        link = {};
        link.answer = c.answer;
        run(c.screen, std::string(c.screen == 19 ? "wait node IPADDRESS\ntype 127.0.0.1\n"
                                                 : "wait node HOSTPORT\n") +
                          "click FORWARD\n"
                          "wait node " +
                          c.overlay +
                          "\n"
                          "click " +
                          c.ok +
                          "\n"
                          "idle 2\n"
                          "expect value " +
                          c.overlay +
                          " -1\n"
                          "click BACK\n");
        EXPECT_TRUE(opened());
        EXPECT_EQ(FE_screenLoop.chosen, 15);
        EXPECT_EQ(FE_linkOption, 0);
    }
    // Esc during the attempt: back to idle without an error.
    link = {};
    link.answer = 0;
    link.cancelled = 1;
    run(19, "wait node IPADDRESS\n"
            "type 127.0.0.1\n"
            "click FORWARD\n"
            "idle 6\n"
            "expect value OVCONNERRJOIN -1\n"
            "expect value OVCONNECTING -1\n"
            "click BACK\n");
    EXPECT_TRUE(opened());
}

TEST_F(LinkScreens, ConnectedHostAndJoinGoOnToTheGameSetUp) {
    run(18, "wait node HOSTPORT\nclick FORWARD\nidle 6\n");
    EXPECT_EQ(FE_screenLoop.chosen, 23);
    EXPECT_EQ(FE_linkOption, 1);
    EXPECT_NE(std::find(link.calls.begin(), link.calls.end(), "host 10003"), link.calls.end());
    link = {};
    run(19, "wait node IPADDRESS\ntype 10.1.2.3\nclick FORWARD\nidle 6\n");
    EXPECT_EQ(FE_screenLoop.chosen, 23);
    EXPECT_NE(std::find(link.calls.begin(), link.calls.end(), "join 10.1.2.3 10003"),
              link.calls.end());
}

// A joiner whose calls the host turns away, its line of callers being full, is told so on
// the connecting overlay and calls again, on until the host takes the call; Esc stops it.
TEST_F(LinkScreens, AJoinerTurnedAwayByAFullLineIsToldSoAndCallsAgain) {
    static int turnedAway;
    FENET_link.joinTcp = [](const char *address, int port) {
        fakeJoinTcp(address, port);
        return turnedAway-- > 0 ? int(LINK_LINEFULL) : link.answer;
    };
    const auto joins = [] {
        return std::count(link.calls.begin(), link.calls.end(), "join 10.1.2.3 10003");
    };
    turnedAway = 2;
    run(19, "wait node IPADDRESS\ntype 10.1.2.3\nclick FORWARD\nwait node LINEFULL\n"
            "expect value OVCONNERRJOIN -1\nidle 200\n");
    EXPECT_EQ(joins(), 3);
    EXPECT_EQ(FE_screenLoop.chosen, 23);
    EXPECT_EQ(FE_linkOption, 1);
    // Turned away for good: the player stops calling with Esc, back to the address, and no
    // error shows.
    link = {};
    turnedAway = 1000;
    run(19, "wait node IPADDRESS\ntype 10.1.2.3\nclick FORWARD\nwait node LINEFULL\nidle 150\n"
            "type \x1b\nidle 6\nexpect value OVCONNECTING -1\nexpect value OVCONNERRJOIN -1\n"
            "click BACK\n");
    EXPECT_GE(joins(), 2);
    const auto stopped = joins();
    EXPECT_EQ(FE_screenLoop.chosen, 15);
    EXPECT_EQ(FE_linkOption, 0);
    EXPECT_EQ(joins(), stopped);
}

// A joiner whose place in the host's line went before the host spoke (its set-up screen
// sends it back): the join screen calls the same address and port again at once, with no
// reset of the session (which would drop the keys pressed since) and its box's own text.
TEST_F(LinkScreens, AJoinerWhosePlaceWentCallsTheSameHostAgainAtOnce) {
    std::string clearPort;
    for (int i = 0; i < 5; i++) clearPort += "key BACKSPACE\n";
    run(19, "wait node IPADDRESS\ntype 10.1.2.9\nclick JOINPORT\n" + clearPort +
                "type 10777\nclick FORWARD\nidle 6\n");
    ASSERT_EQ(FE_screenLoop.chosen, 23);
    link = {};
    FENET_callAgain = 1;
    run(19, "idle 6\n");
    EXPECT_EQ(FENET_callAgain, 0);
    EXPECT_EQ(FE_screenLoop.chosen, 23);
    EXPECT_EQ(link.calls, (std::vector<std::string>{"join 10.1.2.9 10777"}));
}

// What the connecting box shows while an attempt runs: its own text, or what an earlier wait
// came to.
std::string boxShows() {
    const FELAYOUTSTRUCT *c = FE_FindNode(FE_root, "OVCONNECTING");
    std::string out;
    for (const char *text : {"DLGTEXT", "CALLERWENT", "LINEFULL"})
        if (c && FENET_NodeShown(FE_FindNode(c->child, text))) out += std::string(text) + " ";
    return out;
}
std::vector<std::string> boxAtEachCall;

// An attempt the player starts anew on the same screen says it is connecting, whatever the
// wait before it came to: a host sent back to wait for the next caller (told that a caller
// came and went) who stops with Esc and hosts again, and a joiner told the host's line was
// full whose next call was refused and who calls again.
TEST_F(LinkScreens, AnAttemptStartedAnewShowsTheConnectingText) {
    // A host that waited on its port: the port the screen waits on again.
    run(18, "wait node HOSTPORT\nclick FORWARD\nidle 6\n");
    ASSERT_EQ(FE_screenLoop.chosen, 23);

    link = {};
    boxAtEachCall.clear();
    FENET_link.hostTcpNext = [] {
        boxAtEachCall.push_back(boxShows());
        link.calls.push_back("next");
        link.cancelled = 1; // the player stops waiting with Esc
        return 0;
    };
    FENET_link.hostTcp = [](int port) {
        boxAtEachCall.push_back(boxShows());
        link.cancelled = 0;
        return fakeHostTcp(port);
    };
    FENET_waitNextCaller = 1;
    run(18, "wait node HOSTPORT\nidle 6\nexpect value OVCONNECTING -1\nclick FORWARD\nidle 6\n");
    EXPECT_EQ(FE_screenLoop.chosen, 23);
    EXPECT_EQ(boxAtEachCall, (std::vector<std::string>{"CALLERWENT ", "DLGTEXT "}));

    link = {};
    boxAtEachCall.clear();
    static int joins;
    joins = 0;
    FENET_link.joinTcp = [](const char *address, int port) {
        boxAtEachCall.push_back(boxShows());
        fakeJoinTcp(address, port);
        const int answers[] = {LINK_LINEFULL, 0, 1};
        return answers[std::min(joins++, 2)];
    };
    run(19, "wait node IPADDRESS\ntype 10.1.2.3\nclick FORWARD\nwait node OVCONNERRJOIN\n"
            "click ERRCONNJOINOK\nidle 2\nclick FORWARD\nidle 6\n");
    EXPECT_EQ(FE_screenLoop.chosen, 23);
    EXPECT_EQ(boxAtEachCall, (std::vector<std::string>{"DLGTEXT ", "LINEFULL ", "DLGTEXT "}));
}

std::vector<uint8_t> modemFile(size_t size, int32_t port, int32_t speed) {
    std::vector<uint8_t> b(size, 0);
    const int32_t words[6] = {2, 9, port, speed, 1, 0};
    for (int w = 0; w < 6; w++)
        for (int k = 0; k < 4; k++) b[size_t(4 * w + k)] = uint8_t(uint32_t(words[w]) >> (8 * k));
    if (size > 30) std::memcpy(b.data() + 24, "5551234", 7);
    if (size > 110) std::memcpy(b.data() + 104, "AT&F", 4);
    return b;
}

void writeFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST_F(LinkScreens, ModemPortsProbedAndNullModemOpensACableAsGuest) {
    run(16, "wait node COMTEXT\n"
            "click COMUP\nidle 1\nclick COMUP\nidle 1\nclick COMUP\nidle 1\nclick COMUP\nidle 1\n"
            "expect text COMTEXT COM3\n"
            "click FORWARD\n"
            "idle 6\n");
    EXPECT_EQ(FEMODEM_spinners[0].maximum, 2);
    ASSERT_NE(std::find(link.calls.begin(), link.calls.end(), "cable 0 2 9"), link.calls.end());
    EXPECT_EQ(FE_screenLoop.chosen, 25);
    EXPECT_EQ(FE_linkOption, 1);
}

TEST_F(LinkScreens, ModemNeedsANumberAndDialsWhatItShows) {
    std::string down;
    for (int i = 0; i < 3; i++) down += "click MODEMLISTSB/SB_DOWN\nidle 1\n";
    run(16, "wait node MODEMLIST\n" + down +
                "click FORWARD\n"
                "wait node OVNOPHONE\n"
                "click NOPHONEOK\n"
                "idle 2\n"
                "click PHONENUMBER\n"
                "type 5551234\n"
                "click CALLUP\n"
                "idle 1\n"
                "click FORWARD\n"
                "idle 6\n");
    ASSERT_FALSE(link.calls.empty());
    const std::string dialled = link.calls.back();
    EXPECT_NE(dialled.find("modem 0 0 9 ["), std::string::npos) << dialled;
    EXPECT_NE(dialled.find("[*70] [5551234] 1"), std::string::npos) << dialled;
    EXPECT_EQ(FEMODEM_selectedModem, 3);
}

TEST_F(LinkScreens, ModemListScrollsWithTheBar) {
    std::string down;
    for (int i = 0; i < 9; i++) down += "click MODEMLISTSB/SB_DOWN\nidle 1\n";
    run(17, "wait node MODEMLIST\n" + down + "expect value MODEMLISTSB 9\nclick BACK\n");
    EXPECT_EQ(FEMODEM_selectedModem, 9);
    EXPECT_EQ(FEMODEM_listTop, 2) << "the chosen modem is the last of the eight rows shown";
    EXPECT_EQ(FE_screenLoop.chosen, 15);
}

TEST_F(LinkScreens, ModemFileIsRefusedUnlessWholeAndInRange) {
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
        const char *overlay, *ok;
    } cases[] = {
        {"183 bytes", modemFile(183, 0, 0), "OVLOADFAIL", "LOADFAILOK"},
        {"185 bytes", modemFile(185, 0, 0), "OVLOADFAIL", "LOADFAILOK"},
        {"speed 3", modemFile(184, 0, 3), "OVLOADFAIL", "LOADFAILOK"},
        {"none", {}, "OVNOFILE", "NOFILEOK"},
    };
    const std::string file = (dir / "user" / FEMODEM_FILENAME).string();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(file.c_str());
        if (!c.bytes.empty()) writeFile(file, c.bytes);
        run(17, std::string("wait node LOADBUTTON\nclick LOADBUTTON\nwait node ") + c.overlay +
                    "\nclick " + c.ok + "\nidle 2\nexpect text COMTEXT COM1\nclick BACK\n");
        EXPECT_EQ(FEMODEM_selectedModem, 0);
        EXPECT_EQ(FEMODEM_spinners[1].value, 0);
    }
    // A whole file from a machine with more ports: COM8 becomes COM1.
    writeFile(file, modemFile(184, 7, 2));
    run(16, "wait node LOADBUTTON\nclick LOADBUTTON\nidle 2\n"
            "expect text COMTEXT COM1\nexpect text BAUDTEXT 57600\nexpect text CALLTEXT *70\n"
            "expect text PHONENUMBER 5551234\nexpect text INITSTRING AT&F\n"
            "click SAVEBUTTON\nidle 1\nclick BACK\n");
    EXPECT_EQ(FEMODEM_selectedModem, 9);
    EXPECT_EQ(FEMODEM_listTop, 2);
    // What was saved reads back the same.
    FILE *f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    uint8_t saved[FEMODEM_FILESIZE + 1];
    const size_t n = std::fread(saved, 1, sizeof saved, f);
    std::fclose(f);
    ASSERT_EQ(n, size_t(FEMODEM_FILESIZE));
    FEMODEM_File back{};
    ASSERT_EQ(FEMODEM_DecodeFile(saved, n, 2, &back), 1);
    EXPECT_EQ(back.baud, 2);
    EXPECT_EQ(back.port, 0);
    EXPECT_STREQ(back.number, "5551234");
}

TEST_F(LinkScreens, IpxJoinKeepsOrMovesTheSelectionAndJoinsIt) {
    // Games at rows 2 and 5; then row 2's game is gone.
    listings = {{{2, "Kestrel"}, {5, "Osprey"}}, {{5, "Osprey"}}};
    run(21, "wait node GAMELIST\n"
            "click FORWARD\n"
            "wait node OVCONNECTING\n"
            "idle 4\n");
    EXPECT_EQ(link.calls.front(), "reset");
    EXPECT_EQ(link.calls[1], "browse");
    EXPECT_EQ(link.calls.back(), "join row 2");
    EXPECT_EQ(FE_screenLoop.chosen, 24);

    link = {};
    link.answer = 0;
    listed = 0;
    run(21, "wait node GAMELIST\n"
            "click POLLSERVER\n"
            "idle 2\n"
            "click FORWARD\n"
            "wait node OVCONNERRJOIN\n"
            "click ERRCONNJOINOK\n"
            "idle 2\n"
            "click SETUP\n");
    const std::vector<std::string> expected = {"reset", "browse", "join row 5",
                                               "close", "browse", "close"};
    EXPECT_EQ(link.calls, expected) << "a failed join browses again; leaving closes the browse";
    EXPECT_EQ(FE_screenLoop.chosen, 2);
}

TEST_F(LinkScreens, IpxJoinWithNoGamesAsksForOne) {
    run(21, "wait node GAMELIST\n"
            "expect cue 1000\n"
            "click GAMELIST\n"
            "idle 1\n"
            "expect cue none\n"
            "click FORWARD\n"
            "wait node OVINVALID\n"
            "click INVALIDOK\n"
            "idle 2\n"
            "click BACK\n");
    EXPECT_FALSE(opened());
    EXPECT_EQ(FE_screenLoop.chosen, 15);
}

TEST_F(LinkScreens, IpxHostNamesTheGameInThirtyOneCharacters) {
    run(20, "wait node GAMENAME\n"
            "type Friday night at the ballpark 31XYZ\n"
            "expect text GAMENAME Friday night at the ballpark 31_\n"
            "click FORWARD\n"
            "idle 6\n");
    ASSERT_FALSE(link.calls.empty());
    EXPECT_EQ(link.calls.back(), "ipxhost Friday night at the ballpark 31");
    EXPECT_EQ(FE_screenLoop.chosen, 24);
}

// The lists of modems and games are grids of the body font's rows (nine tenths of its line),
// so that their names show and a click picks the row under the pointer: here the third.
TEST_F(LinkScreens, ListRowsTakeTheirFontsHeightAndAClickPicksTheRowUnderThePointer) {
    void *font = loadfilequiet(INSTALL_FrontEndPath("fe12.ffn"), 0);
    ASSERT_NE(font, nullptr);
    ASSERT_GE(memblocksize(font), int32_t(sizeof(FONTHEADER)));
    FONTHEADER header;
    std::memcpy(&header, font, sizeof header);
    releasememadr(font);
    const int rowHeight = (header.linea + header.lineb) * 9 / 10;
    ASSERT_GT(rowHeight, 4);
    const std::string third = std::to_string(2 * rowHeight + rowHeight / 2);
    const struct {
        int screen;
        std::string script;
    } cases[] = {
        {16, "wait node MODEMLIST\nclick MODEMLIST 20 " + third + "\nidle 2\nclick BACK\n"},
        {21, "wait node GAMELIST\nidle 2\nclick GAMELIST 20 " + third +
                 "\nidle 2\nclick FORWARD\nwait node OVCONNECTING\nidle 4\n"},
        {22, "wait node GAMELIST\nidle 4\nclick GAMELIST 20 " + third +
                 "\nidle 2\nclick FORWARD\nwait node OVCONNECTING\nidle 4\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.screen);
        link = {};
        listings = {{{0, "Kestrel"}, {1, "Osprey"}, {2, "Heron"}}};
        listed = 0;
        FEMODEM_selectedModem = 0;
        run(c.screen, c.script);
        if (c.screen == 16) {
            EXPECT_EQ(FEMODEM_selectedModem, 2);
        } else {
            ASSERT_FALSE(link.calls.empty());
            EXPECT_EQ(link.calls.back(), "join row 2");
        }
    }
}

std::vector<std::string> lobbyCalls() {
    std::vector<std::string> out;
    for (const std::string &c : link.calls)
        if (c.rfind("lobby", 0) == 0) out.push_back(c);
    return out;
}

TEST_F(LinkScreens, LobbySkillLevelRestartsTheBrowseAndPollsAreNotDoubled) {
    listings = {{{0, "Kestrel"}, {1, "Osprey"}}};
    run(22, "wait node GAMELIST\n"
            "idle 4\n"
            "click JOINPRO\n"
            "idle 4\n"
            "click POLLBUTTON\n"
            "idle 5\n"
            "click POLLBUTTON\n"
            "idle 80\n"
            "click BACK\n");
    const std::vector<std::string> expected = {"lobby 3", "lobby 4"};
    EXPECT_EQ(lobbyCalls(), expected);
    // Each browse start lists the games, the first once more two frames on, and the two
    // presses within 60 frames make one refresh.
    EXPECT_EQ(refreshes, 4);
    EXPECT_EQ(FE_screenLoop.chosen, 15);
}

// More games than the list's rows: the list says which it shows of how many, and Look
// again shows the next ones (after the last, the first again), its first game selected;
// a game of a later page is joined by its row there.
int listFirst = 0;
std::vector<int> pages;
TEST_F(LinkScreens, LobbyShowsGamesBeyondItsRowsAPageAtATime) {
    listFirst = 0;
    pages.clear();
    link.answer = 0;
    FENET_link.listFrom = [](int first) { listFirst = first; };
    // The lobby lists 90: each page shows the 40 from its first.
    FENET_link.refreshGameList = [](char (*names)[32], int) {
        pages.push_back(listFirst);
        std::memset(names, 0, 40 * 32);
        const int shown = std::min(40, 90 - listFirst);
        for (int i = 0; i < shown; i++) std::snprintf(names[i], 32, "Game %d", listFirst + i + 1);
        return 1;
    };
    FENET_link.listedBeyond = [] { return std::max(0, 90 - listFirst - 40); };
    const std::string page1 = "expect text MOREGAMES Games 1 to 40 of 90.\\nLook again for more.\n",
                      page2 = "expect text MOREGAMES Games 41 to 80 of 90.\\nLook again for more.\n",
                      page3 = "expect text MOREGAMES Games 81 to 90 of 90.\\nLook again for more.\n",
                      again = "click POLLBUTTON\nidle 70\n";
    run(22, "wait node GAMELIST\nidle 4\n" + page1 + again + page2 + again + page3 + again +
                page1 + again + page2 +
                "click FORWARD\nwait node OVCONNERRJOIN\nclick ERRCONNJOINOK\nidle 4\n" + page1 +
                "click BACK\n");
    const std::vector<int> shown = {0, 0, 40, 80, 0, 40};
    ASSERT_GE(pages.size(), shown.size());
    EXPECT_EQ(std::vector<int>(pages.begin(), pages.begin() + 6), shown);
    EXPECT_NE(std::find(link.calls.begin(), link.calls.end(), "join row 0"), link.calls.end());
    EXPECT_EQ(listFirst, 0) << "a new browse starts from the first game";
    EXPECT_EQ(FE_screenLoop.chosen, 15);
}

// A lobby host whose chooser did not finish the set-up comes back to the lobby, which lists
// its game again at once through the session (no new session, no browse) and goes on to
// the set-up when the next player has come; the name it hosted under is in its field.
TEST_F(LinkScreens, LobbyHostSentBackByTheSetUpWaitsAgainAtOnce) {
    run(22, "wait node GAMELIST\nidle 4\nclick HOSTBUTTON\nwait node GAMENAME\n"
            "click GAMENAME\ntype Owls\nclick FORWARD\n");
    ASSERT_EQ(lobbyCalls().back(), "lobbyhost Owls 3");
    link = {};
    FENET_link.hostTcpNext = [] {
        link.calls.push_back("next");
        return 1;
    };
    FENET_waitNextCaller = 1;
    EXPECT_EQ(run(22, "expect text GAMENAME Owls\n"), 23);
    EXPECT_EQ(link.calls, std::vector<std::string>{"next"});
    EXPECT_EQ(FENET_waitNextCaller, 0);
}

// A lobby host whose lobby goes away while it waits is told so on its screen, in a frame
// drawn while the session waits on, and told again when the lobby lists its game again; it
// goes on to the set-up when a player comes. The session tells the screen only while it
// hosts.
void (*lobbyNews)(int) = nullptr;
std::vector<std::string> newsShown;
std::string connectingShows() {
    const FELAYOUTSTRUCT *c = FE_FindNode(FE_root, "OVCONNECTING");
    if (!c || !FENET_NodeShown(c)) return "not connecting";
    std::string out;
    if (FENET_NodeShown(FE_FindNode(c->child, "DLGTEXT"))) out += "connecting ";
    if (FENET_NodeShown(FE_FindNode(c->child, "LOBBYLOST"))) out += "lobby lost ";
    return out;
}
TEST_F(LinkScreens, ALobbyHostIsToldOnItsScreenWhileItsLobbyIsAway) {
    lobbyNews = nullptr;
    newsShown.clear();
    FENET_link.setLobbyNews = [](void (*news)(int)) { lobbyNews = news; };
    FENET_link.hostMasterServer = [](const char *name, int32_t, const void *) {
        link.calls.push_back(std::string("lobbyhost ") + name);
        newsShown.push_back(connectingShows());
        if (!lobbyNews) return 0;
        lobbyNews(LINK_LOBBYLOST);
        newsShown.push_back(connectingShows());
        lobbyNews(LINK_LOBBYBACK);
        newsShown.push_back(connectingShows());
        return 1;
    };
    EXPECT_EQ(run(22, "wait node GAMELIST\nidle 4\nclick HOSTBUTTON\nwait node GAMENAME\n"
                      "click GAMENAME\ntype Owls\nclick FORWARD\n"
                      "wait text LOBBYLOST The lobby cannot be reached.\\nTrying it again..."
                      "\\nPress Esc to stop.\n"),
              23);
    EXPECT_EQ(lobbyCalls(), (std::vector<std::string>{"lobby 3", "lobbyhost Owls"}));
    EXPECT_EQ(newsShown,
              (std::vector<std::string>{"connecting ", "lobby lost ", "connecting "}));
    EXPECT_EQ(lobbyNews, nullptr) << "the session keeps telling a screen that no longer waits";
}

// A failed hosting shows its overlay and returns to hosting: the service missing, and a
// listing the lobby closed while the game waited (said as such, not as a lobby out of
// reach), and a lobby that went away (said as a lobby out of reach).
TEST_F(LinkScreens, LobbyOffersHostingAndItsFailureReturnsToHosting) {
    const struct {
        int answer;
        const char *overlay, *ok;
    } cases[] = {
        {-1, "OVNORAS", "NORASOK"},
        {LINK_NAMETAKEN, "OVNAMETAKEN", "NAMETAKENOK"},
        {LINK_ADDRESSLISTINGS, "OVMANYGAMES", "MANYGAMESOK"},
        {LINK_LISTINGCLOSED, "OVLISTINGCLOSED", "LISTINGCLOSEDOK"},
        {LINK_LOBBYGONE, "OVCONNERRHOST", "ERRCONNHOSTOK"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.overlay);
        link = {};
        link.answer = c.answer;
        run(22, std::string("wait node GAMELIST\n"
                            "idle 4\n"
                            "click HOSTBUTTON\n"
                            "wait node GAMENAME\n"
                            "click HOSTALLSTAR\n"
                            "click GAMENAME\n"
                            "type Owls\n"
                            "click FORWARD\n"
                            "wait node ") +
                    c.overlay +
                    (c.answer == LINK_LOBBYGONE ? "" : "\nexpect value OVCONNERRHOST -1") +
                    "\nclick " + c.ok +
                    "\nidle 3\nexpect value " + c.overlay + " -1\nclick SETUP\n");
        const std::vector<std::string> calls = lobbyCalls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0], "lobby 3");
        EXPECT_EQ(calls[1], "lobbyhost Owls 5");
        EXPECT_EQ(FE_screenLoop.chosen, 2);
    }
}

// What the process holds: its open files (sockets and ports among them) and its threads.
size_t entries(const char *folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(folder)) n++;
    return n;
}
bool listeningOn(int port) {
    char local[16];
    std::snprintf(local, sizeof local, ":%04X", port);
    std::ifstream table("/proc/net/tcp");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string slot, here, there, state;
        if (fields >> slot >> here >> there >> state && here.ends_with(local) && state == "0A")
            return true;
    }
    return false;
}
// The process's TCP or UDP sockets (the link's; other files, such as the joysticks' hot-plug
// watch the platform opens at its first use, are not the link's).
size_t sockets(std::initializer_list<const char *> tables = {"tcp", "udp", "tcp6", "udp6"}) {
    std::vector<std::string> inodes;
    for (const char *name : tables) {
        std::ifstream table(std::string("/proc/net/") + name);
        for (std::string line; std::getline(table, line);) {
            std::istringstream fields(line);
            std::string field;
            for (int i = 0; i < 10 && fields >> field; i++) {
            }
            if (fields) inodes.push_back("socket:[" + field + "]");
        }
    }
    size_t n = 0;
    for (const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
        if (std::find(inodes.begin(), inodes.end(), target) != inodes.end()) n++;
    }
    return n;
}
bool holdsUdpSocket() { return sockets({"udp"}) > 0; }
// The process's files open on the path.
size_t filesOn(const std::string &path) {
    size_t n = 0;
    for (const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        n += std::filesystem::read_symlink(e.path(), ec).string() == path;
    }
    return n;
}
// A loopback TCP port nobody uses: the socket that found it, listening when asked.
int loopbackSocket(bool listens, int *port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr *>(&a), &n) != 0 || (listens && listen(s, 4) != 0))
        return -1;
    *port = ntohs(a.sin_port);
    return s;
}

// Each way of opening a link, left again: an attempt that waits for a joiner is given up by Esc
// once it is under way and BACK leaves the screen; a joiner connected to a host that never
// speaks leaves the network game set-up by BACK; a browse is left by BACK; a null-modem cable
// on a line with nobody at its end fails and is left by BACK; the online lobby's list is left
// by BACK, and so is a game hosted from it once Esc has given up waiting for a joiner (the
// lobby is our own, qvlobby, on loopback). The process then
// holds the sockets and threads it held before, and no port listens. The clock runs while the
// screens do (the link's waits count its ticks).
TEST_F(LinkScreens, LeavingEachLinkScreenLeavesNoSocketPortOrThread) {
    FENET_link = FENET_sessionOps;
    int silentPort = 0, freePort = 0;
    // A host that takes the joiner's call and never answers it.
    const int silent = loopbackSocket(true, &silentPort);
    ASSERT_GE(silent, 0);
    const int spare = loopbackSocket(false, &freePort);
    ASSERT_GE(spare, 0);
    close(spare);
    // COM1 a pseudo-terminal with nobody at its other end.
    const int line = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(line, 0);
    ASSERT_EQ(grantpt(line), 0);
    ASSERT_EQ(unlockpt(line), 0);
    const std::string com1 = ptsname(line);
    setenv("QV_COM1", com1.c_str(), 1);
    setenv("QV_IPXNET", "127.0.0.1", 1);
    setenv("QV_IPXSAPPORT", std::to_string(freePort).c_str(), 1);
    // The lobby, on a port of the system's choice; no settings file of the user's overrides
    // the address.
    char scratch[] = "/tmp/qvlinkscreensXXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    const std::string lobbyOut = std::string(scratch) + "/qvlobby.out";
    pid_t lobby = spawntest::spawn("qvlobby", {"--port", "0"}, lobbyOut);
    ASSERT_GT(lobby, 0);
    int lobbyPort = 0;
    for (int i = 0; i < 3000 && lobbyPort == 0; i++) {
        const std::string text = spawntest::slurp(lobbyOut);
        const size_t at = text.find("port ");
        if (at != std::string::npos && text.find('\n', at) != std::string::npos)
            lobbyPort = std::atoi(text.c_str() + at + 5);
        else
            usleep(10000);
    }
    ASSERT_GT(lobbyPort, 0) << spawntest::slurp(lobbyOut);
    setenv("QV_LOBBY", ("127.0.0.1:" + std::to_string(lobbyPort)).c_str(), 1);
    const char *keptConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string keptConfigText = keptConfig ? keptConfig : "";
    setenv("XDG_CONFIG_HOME", scratch, 1);
    // A game the lobby lists now: posted and not yet given up.
    const auto lobbyHosting = [&] {
        const std::string text = spawntest::slurp(lobbyOut);
        const size_t hosts = text.rfind(" hosts \""), closed = text.rfind(" closed (");
        return hosts != std::string::npos && (closed == std::string::npos || closed < hosts);
    };
    std::string clear;
    for (int i = 0; i < 5; i++) clear += "key BACKSPACE\n";
    const struct {
        const char *what;
        std::vector<std::pair<int, std::string>> runs; // screen and script, in turn
        std::function<bool()> waiting; // the attempt is under way (null: none blocks)
    } cases[] = {
        {"TCP/IP host",
         {{18, "wait node HOSTPORT\nclick HOSTPORT\n" + clear + "type " + std::to_string(freePort) +
                   "\nexpect text HOSTPORT " + std::to_string(freePort) +
                   "_\nclick FORWARD\nidle 4\nexpect value OVCONNECTING -1\nclick BACK\n"}},
         [&] { return listeningOn(freePort); }},
        {"TCP/IP join and the set-up",
         {{19, "wait node IPADDRESS\ntype 127.0.0.1\nclick JOINPORT\n" + clear + "type " +
                   std::to_string(silentPort) + "\nexpect text IPADDRESS 127.0.0.1\n" +
                   "expect text JOINPORT " + std::to_string(silentPort) + "_\nclick FORWARD\n"},
          {23, "wait node FORWARD\nidle 10\nclick BACK\nwait node OVEXITPROMPT\n"
               "click EXITCLOSE\n"}},
         nullptr},
        {"IPX host",
         {{20, "wait node GAMENAME\ntype Leftovers\nclick FORWARD\nidle 4\nclick BACK\n"}},
         holdsUdpSocket},
        {"IPX join", {{21, "wait node GAMELIST\nclick POLLSERVER\nidle 4\nclick BACK\n"}}, nullptr},
        {"Null modem cable",
         {{17,
           "wait node COMTEXT\nexpect text COMTEXT COM1\nclick FORWARD\nwait node OVCONNERR 3000\n"
           "click OK\nidle 2\nclick BACK\n"}},
         nullptr},
        {"Online lobby", {{22, "wait node GAMELIST\nidle 20\nclick BACK\n"}}, nullptr},
        {"Online lobby host",
         {{22, "wait node GAMELIST\nidle 20\nclick HOSTBUTTON\nwait node GAMENAME\n"
               "click GAMENAME\ntype Leftovers\nclick FORWARD\nidle 4\nclick BACK\n"}},
         lobbyHosting},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const size_t held = sockets(), threads = entries("/proc/self/task");
        ASSERT_EQ(filesOn(com1), 0u);
        std::atomic<bool> done{false};
        std::thread clock([&] {
            while (!done.load()) {
                tickcount.fetch_add(1);
                taskclock.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        std::thread giveUp;
        std::atomic<bool> underWay{false};
        if (c.waiting)
            giveUp = std::thread([&] {
                // The attempt gets under way once the screen has run its script up to it,
                // which a loaded machine may take minutes to do: the bound only ends a case
                // whose attempt never comes.
                const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(5);
                while (!done.load() && !underWay.load() &&
                       std::chrono::steady_clock::now() < bound) {
                    underWay.store(c.waiting());
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                // Esc, again while the attempt holds on (a wait that pumps the system tasks
                // may take a key before the attempt's own check reads it); past the bound,
                // Esc all the same, so that an attempt made elsewhere than the case looks
                // gives up and the case fails rather than waits for ever.
                for (int i = 0; i < 100 && !done.load() && (c.waiting() || !underWay.load()); i++) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    if (c.waiting() || !underWay.load()) queuekey(27, 0x01, 0);
                }
            });
        for (const auto &[screen, script] : c.runs) {
            run(screen, script);
            // A link left open for the next screen holds its socket.
            if (&script != &c.runs.back().second) {
                EXPECT_GT(sockets(), held);
            }
        }
        done.store(true);
        clock.join();
        if (giveUp.joinable()) giveUp.join();
        if (c.waiting) {
            EXPECT_TRUE(underWay.load()) << "the attempt never got under way";
        }
        EXPECT_EQ(FE_screenLoop.chosen, 15);
        EXPECT_EQ(FE_linkOption, 0);
        EXPECT_EQ(sockets(), held);
        EXPECT_EQ(entries("/proc/self/task"), threads);
        EXPECT_FALSE(listeningOn(freePort));
        EXPECT_EQ(filesOn(com1), 0u);
    }
    close(silent);
    close(line);
    unsetenv("QV_COM1");
    unsetenv("QV_IPXNET");
    unsetenv("QV_IPXSAPPORT");
    unsetenv("QV_LOBBY");
    if (keptConfig)
        setenv("XDG_CONFIG_HOME", keptConfigText.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    // Both lobby cases reached the lobby: the list was asked for and the game posted.
    const std::string lobbyLog = spawntest::slurp(lobbyOut);
    EXPECT_NE(lobbyLog.find(" looks for games"), std::string::npos) << lobbyLog;
    EXPECT_NE(lobbyLog.find(" hosts \"Leftovers\""), std::string::npos) << lobbyLog;
    kill(lobby, SIGTERM);
    spawntest::reap(lobby, 10);
    std::filesystem::remove_all(scratch);
}

} // namespace
