// The network game set-up under the scripted-input harness, against an in-process other
// machine that plays its half of the set-up exchange: a fresh entry, the host's options
// reaching the guest, both confirm orders, a withdrawal, chat lines and a peer of another
// version.
#include "control.h"
#include "controller.h"
#include "fenet.h"
#include "festadium.h"
#include "link.h"
#include "linkgame.h"
#include "linkmsg.h"
#include "screenfixture.h"
#include "timer.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

namespace {

// The other machine. As guest it answers every host message at once (ready when the host
// is ready and it has confirmed); as host it keeps one message in flight.
struct Peer {
    bool host = false;
    int ready = 0;
    bool badVersion = false;
    FENET_SetupValues values{};
    std::vector<LINKMSG_GameSetup> heard;
    std::vector<std::string> chats;
    std::deque<std::vector<uint8_t>> says;
    bool inFlight = false;
    int confirmAfter = 0; // as guest: confirms after this many ready host messages
    int holdReady = 0;    // as guest: holds its answer to the first ready message this many polls
    int hold = 0;
    int giveUpAfter = 0; // as host: after this many answers it says it gave the set-up up, and
                         // closes
    uint16_t giveUpWord = LINKMSG_GIVENUP; // the ready word it says it with
} peer;

std::vector<uint8_t> bytesOf(const void *p, size_t n) {
    const uint8_t *b = static_cast<const uint8_t *>(p);
    return std::vector<uint8_t>(b, b + n);
}

std::vector<uint8_t> peerMessage(int ready) {
    LINKMSG_GameSetup m;
    FENET_BuildSetupMessage(peer.values, peer.host, &m, ready);
    if (peer.badVersion) (peer.host ? m.hostVersion : m.guestVersion) = 0x1235;
    return bytesOf(&m, sizeof m);
}

void peerSent(const uint8_t *data, int length) {
    if (length >= 2 && data[0] == LINKMSG_CHAT) {
        peer.chats.emplace_back(reinterpret_cast<const char *>(data + 2));
        return;
    }
    if (length != int(sizeof(LINKMSG_GameSetup)) || data[0] != LINKMSG_GAMESETUP) return;
    LINKMSG_GameSetup m;
    std::memcpy(&m, data, sizeof m);
    peer.heard.push_back(m);
    if (!peer.host && m.ready && peer.holdReady) {
        peer.hold = peer.holdReady;
        peer.holdReady = 0;
    }
    if (!peer.host && m.ready && peer.confirmAfter > 0 && --peer.confirmAfter == 0) peer.ready = 1;
    if (peer.host)
        peer.inFlight = false;
    else
        peer.says.push_back(peerMessage(m.ready && peer.ready));
}

void peerPoll() {
    if (peer.hold > 0) {
        peer.hold--;
        return;
    }
    if (peer.host && peer.giveUpAfter > 0 && int(peer.heard.size()) >= peer.giveUpAfter) {
        LINKMSG_GameSetup m{};
        m.kind = LINKMSG_GAMESETUP;
        m.ready = peer.giveUpWord;
        m.hostVersion = LINKMSG_VERSION;
        LINK_Deliver(&m, int(sizeof m));
        peer.giveUpAfter = -1;
        return;
    }
    if (peer.giveUpAfter < 0) {
        LINK_MarkFailed(); // the close behind it
        return;
    }
    if (peer.host && !peer.inFlight) {
        peer.says.push_back(peerMessage(peer.ready));
        peer.inFlight = true;
    }
    if (peer.says.empty()) return;
    LINK_Deliver(peer.says.front().data(), int(peer.says.front().size()));
    peer.says.pop_front();
}

const LINK_Peer linkPeer = {peerSent, peerPoll};

std::vector<uint8_t> chatMessage(const char *text) {
    LINKMSG_Chat c{};
    c.kind = LINKMSG_CHAT;
    std::snprintf(c.line, sizeof c.line, "%s", text);
    return bytesOf(&c, sizeof c);
}

void closeLink() {}

class NetSetup : public savescreens::SaveScreens {
  protected:
    void SetUp() override {
        SaveScreens::SetUp();
        if (IsSkipped()) return;
        peer = {};
        peer.values.stadium = 5;
        peer.values.homeTeam = 5;
        peer.values.awayTeam = 26;
        peer.values.bottomCategory = peer.values.topCategory = 6;
        std::memcpy(peer.values.options, FENET_optionInitial, sizeof peer.values.options);
        LINK_Connect(&linkPeer);
        FENET_link = FENET_sessionOps;
        FENET_link.close = closeLink; // the link stays for the test to read
        FE_linkOption = 1;
        FE_SetFlow(7, 3);
        FE_screenLoop.returnScreen = 18;
    }
    void TearDown() override {
        FENET_link = FENET_sessionOps;
        LINK_Close();
        FE_linkOption = 0;
        CONTROLLER_SetLinkRole(0);
        SaveScreens::TearDown();
    }
    void as(int role) {
        CONTROLLER_SetLinkRole(role);
        peer.host = role == 0;
    }
};

TEST_F(NetSetup, FreshHostChangesOptionsAndBothConfirmInEitherOrder) {
    for (int guestFirst = 0; guestFirst < 2; guestFirst++) {
        SCOPED_TRACE(guestFirst ? "the guest confirmed first" : "the host confirmed first");
        const FENET_SetupValues fresh = peer.values;
        peer = {};
        peer.values = fresh;
        peer.ready = guestFirst;
        peer.confirmAfter = guestFirst ? 0 : 30; // the guest confirms while the host waits
        as(1);
        FE_SetFlow(7, 3);
        std::string script = "wait node GAMELENDOWN\n"
                             "expect frame LOGOBOTTOM 5\n"
                             "expect frame LOGOTOP 26\n"
                             "expect text TEXTSORTBOTTOM ALPHABETICAL\n"
                             "expect text TEXTSORTTOP ALPHABETICAL\n";
        for (int i = 0; i < 4; i++) script += "click GAMELENDOWN\nidle 1\n";
        script += "expect text GAMELENTEXT 1 INNING\n"
                  "click FORWARD\n";
        run(23, script + (guestFirst ? "" : "wait node OVWAITING\nidle 200\n"));
        EXPECT_EQ(FE_screenLoop.chosen, 6);
        ASSERT_FALSE(peer.heard.empty());
        EXPECT_EQ(peer.heard.back().options[0], 0);
        EXPECT_EQ(peer.heard.back().ready, 1);
        EXPECT_EQ(FE_settings.byte(FE_INNINGS), 0);
        EXPECT_EQ(FE_settings.byte(FE_SETUPTEAM0), 5);
        EXPECT_EQ(FE_settings.byte(FE_SETUPTEAM1), 26);
    }
}

TEST_F(NetSetup, GuestFollowsTheHostAndCannotChangeOptions) {
    as(0);
    peer.values.options[0] = 0;
    peer.values.homeTeam = 12;
    peer.values.stadium = 12;
    run(25, "wait node FORWARD\n"
            "idle 4\n"
            "expect value GAMELENDOWN -1\n"
            "expect value GAMELENUP -1\n"
            "expect text GAMELENTEXT 1 INNING\n"
            "expect frame LOGOBOTTOM 12\n"
            "click BACK\n"
            "wait node OVEXITPROMPT\n"
            "click EXITCLOSE\n");
    EXPECT_EQ(FE_screenLoop.chosen, 15);
    EXPECT_EQ(FE_linkOption, 0);
    for (const LINKMSG_GameSetup &m : peer.heard) {
        EXPECT_EQ(m.guestVersion, LINKMSG_VERSION);
        EXPECT_EQ(m.team, 26);
    }
}

TEST_F(NetSetup, PeerOfAnotherVersionOrWithValuesOutOfRangeIsRefused) {
    const FENET_SetupValues fresh = peer.values;
    // This machine the guest, hearing a host of another version or naming team 40; then
    // the host, hearing a guest of another version or naming team 40.
    for (int c = 0; c < 4; c++) {
        SCOPED_TRACE(c);
        peer = {};
        peer.values = fresh;
        as(c < 2 ? 0 : 1);
        peer.badVersion = c % 2 == 0;
        if (c == 1) peer.values.homeTeam = 40;
        if (c == 3) peer.values.awayTeam = 40;
        FE_SetFlow(7, 3);
        run(23, "wait node OVBADVERSION\n"
                "click BADVERSIONOK\n");
        EXPECT_EQ(FE_screenLoop.chosen, 15);
        EXPECT_EQ(FE_linkOption, 0);
        // The host spoke first; the guest's answer was refused.
        if (c >= 2) {
            EXPECT_FALSE(peer.heard.empty());
        }
    }
}

// The other machine's line shows for five seconds after it came (the clock moved on one
// tick a frame, 100 ticks a second), then hides; the own line's group is not touched.
TEST_F(NetSetup, ARemoteChatLineHidesAfterFiveSeconds) {
    as(1);
    savescreens::afterFrame = [] { tickcount.fetch_add(1); };
    peer.says.push_back(chatMessage("five seconds"));
    run(23, "wait node CHATGRPTOP\n"
            "expect text CHAT2TOP five seconds\n"
            "idle 480\n"
            "expect value CHATGRPTOP 0\n"
            "idle 40\n"
            "expect value CHATGRPTOP -1\n"
            "expect value CHATGRPBOTTOM -1\n"
            "click SETUP\n"
            "wait node OVEXITPROMPT\n"
            "click EXITCLOSE\n");
    savescreens::afterFrame = nullptr;
    EXPECT_EQ(FE_screenLoop.chosen, 2);
}

// The chat boxes cross no part of either team's browser (its name, logo, rank and category
// bars and their texts) nor each other, on either machine: the other player's line shows
// and the own box is opened over it.
TEST_F(NetSetup, TheChatBoxesCrossNoTeamBrowser) {
    struct Seen {
        std::set<std::string> groups;
        std::set<std::string> faults;
    };
    static Seen seen;
    for (int role : {0, 1}) {
        SCOPED_TRACE(role ? "host" : "guest");
        seen = {};
        as(role);
        FE_SetFlow(7, 3);
        savescreens::afterFrame = [] {
            auto shown = [](const char *name) {
                FELAYOUTSTRUCT *n = FE_root ? FE_FindNode(FE_root, name) : nullptr;
                return n && n->value >= 0 ? n : nullptr;
            };
            auto cross = [](const FELAYOUTSTRUCT *a, const FELAYOUTSTRUCT *b) {
                return a->x < b->x + b->w && b->x < a->x + a->w && a->y < b->y + b->h &&
                       b->y < a->y + a->h;
            };
            const char *browser[] = {"TEAMNAME", "LOGOBOX", "SBRANK",
                                     "TEXTRANK", "SBSORT",  "TEXTSORT"};
            for (const char *side : {"TOP", "BOTTOM"}) {
                const FELAYOUTSTRUCT *group = shown((std::string("CHATGRP") + side).c_str());
                if (!group) continue;
                seen.groups.insert(group->name);
                for (const char *other : {"TOP", "BOTTOM"})
                    for (const char *part : browser) {
                        const std::string name = std::string(part) + other;
                        const FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name.c_str());
                        if (n && cross(group, n))
                            seen.faults.insert(std::string(group->name) + " crosses " + name);
                    }
            }
            const FELAYOUTSTRUCT *top = shown("CHATGRPTOP"), *bottom = shown("CHATGRPBOTTOM");
            if (top && bottom && cross(top, bottom)) seen.faults.insert("the two chat boxes cross");
        };
        peer.says.push_back(chatMessage("over the bars"));
        const std::string other = role ? "CHATGRPTOP" : "CHATGRPBOTTOM";
        run(23, "wait node " + other +
                    "\n"
                    "idle 2\n"
                    "click CHATBUTTON\n"
                    "idle 2\n"
                    "type a line\n"
                    "idle 2\n"
                    "click " +
                    std::string(role ? "CANCELBOTTOM" : "CANCELTOP") +
                    "\n"
                    "idle 2\n"
                    "click SETUP\n"
                    "wait node OVEXITPROMPT\n"
                    "click EXITCLOSE\n");
        savescreens::afterFrame = nullptr;
        EXPECT_EQ(seen.groups.size(), 2u) << "both boxes were seen";
        for (const std::string &f : seen.faults) ADD_FAILURE() << f;
    }
}

TEST_F(NetSetup, ChatLinesGoBothWays) {
    as(1);
    peer.says.push_back(chatMessage("hello\x07 there"));
    run(23, "wait node CHATGRPTOP\n"
            "expect text CHAT2TOP hello there\n"
            "click CHATBUTTON\n"
            "type good game\n"
            "click SENDBOTTOM\n"
            "idle 2\n"
            // An empty line closes the chat without sending.
            "click SENDBOTTOM\n"
            "idle 2\n"
            "expect value CHATGRPBOTTOM -1\n"
            "click SETUP\n"
            "wait node OVEXITPROMPT\n"
            "click EXITCLOSE\n");
    ASSERT_EQ(peer.chats.size(), 1u);
    EXPECT_EQ(peer.chats[0], "good game");
    EXPECT_EQ(FE_screenLoop.chosen, 2);
}

TEST_F(NetSetup, HostWithdrawsItsConfirmationUnlessTheGuestAlreadyAnsweredReady) {
    const FENET_SetupValues fresh = peer.values;
    // The guest has not confirmed: the withdrawal waits for the answer, then the screen idles.
    as(1);
    run(23, "wait node FORWARD\n"
            "idle 4\n"
            "click FORWARD\n"
            "wait node OVWAITING\n"
            "click WAITINGCANCEL\n"
            "idle 10\n"
            "expect value OVWAITING -1\n"
            "click BACK\n"
            "wait node OVEXITPROMPT\n"
            "click EXITCLOSE\n");
    ASSERT_FALSE(peer.heard.empty());
    EXPECT_EQ(peer.heard.back().ready, 0);
    EXPECT_EQ(FE_screenLoop.chosen, 15);

    // The guest's ready answer is on its way when the host withdraws: the game goes on.
    peer = {};
    peer.values = fresh;
    peer.ready = 1;
    peer.holdReady = 40;
    as(1);
    FE_SetFlow(7, 3);
    run(23, "wait node FORWARD\n"
            "idle 4\n"
            "click FORWARD\n"
            "wait node OVWAITING\n"
            "click WAITINGCANCEL\n"
            "idle 200\n");
    EXPECT_EQ(FE_screenLoop.chosen, 6);
}

TEST_F(NetSetup, GuestConfirmingLateLeavesOnlyWithItsReadyAnswer) {
    // The host confirmed long before: the guest answered its messages not ready, and must
    // answer ready once more as it confirms, or the host would wait for ever.
    as(0);
    peer.ready = 1;
    run(24, "wait node FORWARD\n"
            "idle 10\n"
            "click FORWARD\n");
    EXPECT_EQ(FE_screenLoop.chosen, 6);
    ASSERT_GE(peer.heard.size(), 2u);
    EXPECT_EQ(peer.heard.front().ready, 0);
    EXPECT_EQ(peer.heard.back().ready, 1);
}

// A host that gave this guest's set-up up says why before it closes: it stopped waiting for
// the set-up, or the guest's link went silent. The guest's screen tells its player that, in
// the layout's words, not that the link was lost.
TEST_F(NetSetup, AGuestGivenUpIsToldWhyTheHostGaveItUp) {
    const struct {
        uint16_t word;
        int why;
        const char *text;
    } cases[] = {
        {LINKMSG_GIVENUP, LINK_GIVENUPSETUP, "The host stopped waiting for your set-up."},
        {LINKMSG_GIVENUPSILENT, LINK_GIVENUPSILENT,
         "The link to the host went silent,\\nand the host gave it up."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        LINK_Close();
        LINK_Connect(&linkPeer);
        const FENET_SetupValues values = peer.values;
        peer = {};
        peer.values = values;
        as(0);
        peer.giveUpAfter = 5;
        peer.giveUpWord = c.word;
        run(24, std::string("wait node OVLINKERROR\n"
                            "expect text OVLINKERROR/DLGTEXT ") +
                    c.text +
                    "\n"
                    "click LINKERROROK\n");
        EXPECT_EQ(FE_screenLoop.chosen, 15);
        EXPECT_EQ(LINK_SetupGivenUp(), c.why);
    }
}

// qvgame's link games are set up as these screens set them up. Its host sends what the
// host's screen sends for the same home team and options, the team's park among them (the
// fresh screen's home team, then the next ones in its browser); its guest sends what the
// guest's screen sends.
TEST_F(NetSetup, QvgameSendsTheMessagesTheScreensSend) {
    const FENET_SetupValues fresh = peer.values;
    for (int role : {1, 0}) {
        SCOPED_TRACE(role ? "host" : "guest");
        peer = {};
        peer.values = fresh;
        as(role);
        FE_SetFlow(7, 3);
        std::string script = "wait node FORWARD\nidle 30\n";
        if (role)
            for (int i = 0; i < 3; i++) script += "click SBRANKBOTTOM/SB_RIGHT\nidle 30\n";
        // The clock moves a tick a frame: the screen reads its rank bar four times a second.
        savescreens::afterFrame = [] { tickcount.fetch_add(1); };
        run(23, script + "click BACK\n"
                         "wait node OVEXITPROMPT\n"
                         "click EXITCLOSE\n");
        savescreens::afterFrame = nullptr;
        ASSERT_FALSE(peer.heard.empty());
        // Each team's message once (the screen sends one message after another).
        std::set<int> teams, parks;
        for (const LINKMSG_GameSetup &screen : peer.heard) {
            if (!teams.insert(screen.team).second) continue;
            parks.insert(screen.stadium);
            LINKMSG_GameSetup qv = QVGAME_LinkSetupMessage(role == 1, screen.team, screen.options);
            qv.ready = screen.ready;
            EXPECT_EQ(qv.stadium, screen.stadium) << "team " << screen.team;
            EXPECT_EQ(qv.ranking, screen.ranking) << "team " << screen.team;
            EXPECT_EQ(std::memcmp(&qv, &screen, sizeof qv), 0) << "team " << screen.team;
        }
        EXPECT_EQ(teams.count(role ? 5 : 26), 1u);
        if (role) {
            EXPECT_EQ(teams.size(), 4u);
            EXPECT_EQ(parks.size(), 4u);
        }
    }
    // Brisco Junction's own park, whatever the options.
    const int32_t options[FENET_OPTIONS] = {0, 1};
    char park[64];
    FESTADIUM_GetStadiumName(QVGAME_LinkSetupMessage(true, 5, options).stadium, park, sizeof park);
    EXPECT_STREQ(park, "Brisco Junction");
}

// qvgame's guest plays the match the host's screen set up (its options, its home team and the
// park it chose, which need not be that team's), and its host the guest's team; a message
// either could not play is refused, and the match is left as it was.
TEST_F(NetSetup, QvgameTakesTheMatchAsTheScreensTakeIt) {
    const int32_t options[FENET_OPTIONS] = {2, 1, 0, 1, 3, 0, 1, 0};
    FENET_SetupValues chosen{};
    std::copy(options, options + FENET_OPTIONS, chosen.options);
    chosen.homeTeam = 5;
    chosen.stadium = 31; // an extra park, picked on the stadium screen
    chosen.awayTeam = 26;
    chosen.bottomCategory = chosen.topCategory = 6;
    LINKMSG_GameSetup hostMessage, guestMessage;
    FENET_BuildSetupMessage(chosen, 1, &hostMessage, 1);
    FENET_BuildSetupMessage(chosen, 0, &guestMessage, 1);
    for (bool host : {false, true}) {
        SCOPED_TRACE(host ? "qvgame hosts" : "qvgame joins");
        const LINKMSG_GameSetup mine =
            host ? hostMessage : QVGAME_LinkSetupMessage(false, 26, options);
        FENET_SetupValues match{};
        ASSERT_TRUE(QVGAME_LinkSetupMatch(host, mine, host ? guestMessage : hostMessage, &match));
        EXPECT_EQ(match.homeTeam, 5);
        EXPECT_EQ(match.awayTeam, 26);
        EXPECT_EQ(match.stadium, 31);
        for (int i = 0; i < FENET_OPTIONS; i++) EXPECT_EQ(match.options[i], options[i]) << i;
    }
    const struct {
        const char *what;
        bool fromHost;
        void (*spoil)(LINKMSG_GameSetup &);
    } refused[] = {
        {"a host of another version", true, [](LINKMSG_GameSetup &m) { m.hostVersion++; }},
        {"a home team past the list", true, [](LINKMSG_GameSetup &m) { m.team = 40; }},
        {"a park past the list", true, [](LINKMSG_GameSetup &m) { m.stadium = 33; }},
        {"an option past its spinner", true, [](LINKMSG_GameSetup &m) { m.options[4] = 4; }},
        {"a guest of another version", false, [](LINKMSG_GameSetup &m) { m.guestVersion++; }},
        {"a visiting team past the list", false, [](LINKMSG_GameSetup &m) { m.team = 32; }},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        LINKMSG_GameSetup theirs = c.fromHost ? hostMessage : guestMessage;
        c.spoil(theirs);
        FENET_SetupValues match{};
        match.stadium = -7;
        EXPECT_FALSE(QVGAME_LinkSetupMatch(!c.fromHost, c.fromHost ? guestMessage : hostMessage,
                                           theirs, &match));
        EXPECT_EQ(match.stadium, -7);
    }
}

// qvgame takes the other machine's link controllers as the controller screen takes them:
// their sides and the modes its person chose. Whether a person plays sets the grades and the
// paces of the game, so a program's person on the other machine makes it a person's game
// here too, as it is there.
TEST(QvgameLinkControllers, TheOtherMachinesControllersKeepTheirSidesAndModes) {
    struct Case {
        const char *what;
        int32_t side[2], mode[2];
        int personPlays;
    } cases[] = {
        {"a person on the visitors", {1, 2}, {0, 0}, 1},
        {"the computer on the visitors", {1, 2}, {3, 0}, 0},
        {"the computer and a person on the home team", {0, 0}, {3, 0}, 1},
        {"no controller", {2, 2}, {0, 0}, 0},
    };
    for (const Case &c : cases) {
        for (int slot = 0; slot < 8; slot++) {
            GAME_state[GAME_CONTROLLERSIDES + slot] = CONTROLLER_SIDENONE;
            CONTROLLER_slots[slot].mode = CONTROLLER_COMPUTER;
        }
        LINKMSG_ControllerSetup theirs{};
        theirs.kind = LINKMSG_CONTROLLERSETUP;
        for (int k = 0; k < 2; k++) {
            theirs.side[k] = c.side[k];
            theirs.mode[k] = c.mode[k];
        }
        QVGAME_TakePeerControllers(theirs);
        for (int k = 0; k < 2; k++) {
            EXPECT_EQ(CONTROLLER_Side(2 + k), c.side[k] == 2 ? int(CONTROLLER_SIDENONE) : c.side[k])
                << c.what;
            if (c.side[k] != 2) {
                EXPECT_EQ(CONTROLLER_slots[2 + k].mode, c.mode[k]) << c.what;
            }
        }
        EXPECT_EQ(CONTROL_PersonPlays(), c.personPlays) << c.what;
    }
    for (int slot = 0; slot < 8; slot++) GAME_state[GAME_CONTROLLERSIDES + slot] = 2;
}

} // namespace
