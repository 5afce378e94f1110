// The link-play screens under the scripted-input harness, over the built layouts, with a
// scripted double of the link session's opening calls: the play type's icons and choices,
// and the TCP/IP address screens' fields, checks, answers and ways out.
#include "fenet.h"
#include "screenfixture.h"

#include <algorithm>
#include <string>
#include <vector>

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

class LinkScreens : public savescreens::SaveScreens {
  protected:
    void SetUp() override {
        SaveScreens::SetUp();
        link = {};
        FENET_link = {fakeReset, fakeHostTcp, fakeJoinTcp, fakeClose, fakeCancelled};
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
            if (c.rfind("host", 0) == 0 || c.rfind("join", 0) == 0) return true;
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
                clearPort +
                "click IPADDRESS\n" +
                clearAddress +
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
        run(18, std::string("wait node HOSTPORT\n"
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
                          "wait node " + c.overlay + "\n"
                          "click " + c.ok + "\n"
                          "idle 2\n"
                          "expect value " + c.overlay + " -1\n"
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
    EXPECT_NE(std::find(link.calls.begin(), link.calls.end(), "join 10.1.2.3 10003"), link.calls.end());
}

} // namespace
