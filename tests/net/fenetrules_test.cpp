// The link-play screens' rules: name tables, icons, port fields, modem.bin, the game set-up
// message and the game lists.
#include "fenetrules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Places count from 0, so place 0 reads 1st and 39 reads 40th. The cases at 10 to 12 hold the
// exception that 11, 12 and 13 take "th", while 21, 22, 23 and 31 follow their last digit again.
// Anything outside 0 to 39 gives N/A.
TEST(FenetNames, RankAndCategoryTexts) {
    const struct {
        int place;
        const char *text;
    } cases[] = {{0, "RANK 1st"},   {1, "RANK 2nd"},   {2, "RANK 3rd"},   {3, "RANK 4th"},
                 {10, "RANK 11th"}, {11, "RANK 12th"}, {12, "RANK 13th"}, {20, "RANK 21st"},
                 {21, "RANK 22nd"}, {22, "RANK 23rd"}, {30, "RANK 31st"}, {32, "RANK 33rd"},
                 {39, "RANK 40th"}, {-1, "N/A"},       {40, "N/A"}};
    for (const auto &c : cases) EXPECT_STREQ(FENET_PlaceText(c.place), c.text) << c.place;
    EXPECT_EQ(FENET_GetRankNames(), FENET_rankNames);
    EXPECT_EQ(FENET_GetSortCount(), 7);
    EXPECT_STREQ(FENET_GetSortNames()[0], "PITCHING");
    EXPECT_STREQ(FENET_GetSortNames()[6], "ALPHABETICAL");
}

// Finds the row of a button in the real table, so the tests keep working when rows are reordered.
// An unknown name fails the test.
const FENET_IconRow &row(const char *button) {
    for (const FENET_IconRow &r : FENET_iconRows)
        if (std::strcmp(r.button, button) == 0) return r;
    // Static, because the function returns a reference that must outlive the call even on the
    // failing path.
    static FENET_IconRow none{};
    ADD_FAILURE() << button;
    return none;
}

// Runs the rows in table order, as the screen does each frame, for a set of buttons that are
// not in their normal state; answers the frame each icon ends with (starting from -1).
int iconAfter(const char *icon, const std::vector<std::string> &lit) {
    // Answers 1 for a button in its normal state and 0 for one named in lit, the form
    // FENET_IconFrame takes for both the button and its partner.
    auto normal = [&](const char *b) {
        for (const std::string &s : lit)
            if (s == b) return 0;
        return 1;
    };
    int frame = -1;
    for (const FENET_IconRow &r : FENET_iconRows) {
        if (std::strcmp(r.icon, icon) != 0) continue;
        const int f = FENET_IconFrame(r, normal(r.button), normal(r.partner));
        // A negative frame means the row leaves the icon alone, so the last row with an opinion
        // wins. With IPJOIN lit, the IPHOST row gives -1 and the IPJOIN row sets 4.
        if (f >= 0) frame = f;
    }
    return frame;
}

TEST(FenetIcons, PairsShareAnIconAndSportStandsAlone) {
    EXPECT_EQ(iconAfter("INTERNETICON", {"IPHOST"}), 4);
    EXPECT_EQ(iconAfter("INTERNETICON", {"IPJOIN"}), 4); // the pointer moved to the partner
    EXPECT_EQ(iconAfter("INTERNETICON", {}), 5);
    EXPECT_EQ(iconAfter("MODEMICON", {"MODEMWAIT"}), 0);
    EXPECT_EQ(iconAfter("LANICON", {"IPXJOIN"}), 6);
    // IPHOST belongs to another icon, so both LAN buttons count as normal and the icon gets its
    // unlit frame.
    EXPECT_EQ(iconAfter("LANICON", {"IPHOST"}), 7);
    EXPECT_EQ(iconAfter("SPORTICON", {"SPORTNET"}), 2);
    EXPECT_EQ(iconAfter("SPORTICON", {"IPHOST"}), 3);
    // A normal button whose partner is lit leaves the icon to the partner's row.
    EXPECT_EQ(FENET_IconFrame(row("IPHOST"), 1, 0), -1);
    // SPORTNET answers 3 even with its partner lit, where a paired button such as IPHOST would
    // answer -1. Nothing else would set its unlit frame.
    EXPECT_EQ(FENET_IconFrame(row("SPORTNET"), 1, 0), 3);
}

TEST(FenetAddress, PortTextMustBeAWholePortNumber) {
    const struct {
        const char *text;
        int ok;
        int32_t port;
    } cases[] = {{"10003", 1, 10003}, {"1", 1, 1},  {"65535", 1, 65535}, {"65536", 0, 0},
                 {"99999", 0, 0},     {"0", 0, 0},  {"", 0, 0},          {"12ab", 0, 0},
                 {"ab", 0, 0},        {"-5", 0, 0}, {" 80", 0, 0},       {"0080", 1, 80},
                 {"700000", 0, 0}};
    for (const auto &c : cases) {
        // The start value -7 is no port, so finding it afterwards proves that a refused text
        // leaves the caller's value alone. Leading zeros are accepted ("0080" gives 80), but a
        // leading space, a sign or trailing letters are not.
        int32_t port = -7;
        EXPECT_EQ(FENET_ParsePort(c.text, &port), c.ok) << c.text;
        EXPECT_EQ(port, c.ok ? c.port : -7) << c.text;
    }
    EXPECT_EQ(FENET_ParsePort(nullptr, nullptr), 0);
    EXPECT_EQ(FENET_AddressEditLimit(0, 1), 15);
    EXPECT_EQ(FENET_AddressEditLimit(0, 0), 5);
    EXPECT_EQ(FENET_AddressEditLimit(1, 1), 5);
}

// Builds the bytes of a modem.bin image: six 32-bit words at offsets 0 to 20, the number at 24 and
// the init string at 104, 184 bytes in all. The caller keeps both strings under 80 characters; the
// zero fill then supplies their terminators.
std::vector<uint8_t> modemFile(int32_t top, int32_t chosen, int32_t port, int32_t baud,
                               int32_t call, int32_t phone, const char *number, const char *init) {
    std::vector<uint8_t> b(FEMODEM_FILESIZE, 0);
    const int32_t words[6] = {top, chosen, port, baud, call, phone};
    // Words are stored low byte first. The cast to unsigned before the shift makes -1 come out as
    // four 0xFF bytes.
    for (int w = 0; w < 6; w++)
        for (int k = 0; k < 4; k++) b[size_t(4 * w + k)] = uint8_t(uint32_t(words[w]) >> (8 * k));
    std::memcpy(b.data() + 24, number, std::strlen(number));
    std::memcpy(b.data() + 104, init, std::strlen(init));
    return b;
}

// Decoding is all or nothing: one bad field refuses the whole file, and the target must then still
// equal its earlier contents byte for byte.
TEST(FenetModem, FileIsCheckedBeforeAnythingIsTaken) {
    const FEMODEM_File before = {3, 4, 1, 1, 1, 1, "555", "ATZ"};
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        int ok;
    };
    std::vector<uint8_t> shortFile = modemFile(0, 0, 0, 0, 0, 0, "", "");
    shortFile.pop_back();
    std::vector<uint8_t> longFile = modemFile(0, 0, 0, 0, 0, 0, "", "");
    longFile.push_back(0);
    std::vector<uint8_t> openNumber = modemFile(0, 0, 0, 0, 0, 0, "", "");
    // Eighty nines fill the number field from 24 up to the init string at 104, which leaves no
    // room for a terminator.
    std::memset(openNumber.data() + 24, '9', 80);
    std::vector<uint8_t> openInit = modemFile(0, 0, 0, 0, 0, 0, "", "");
    std::memset(openInit.data() + 104, 'A', 80);
    // Each refused case spoils one thing in an otherwise valid image. The last one takes the
    // highest accepted list top, modem, port, speed, call waiting and dialling values, so it
    // guards the limits from the other side.
    const Case cases[] = {
        {"183 bytes", shortFile, 0},
        {"185 bytes", longFile, 0},
        {"list top 22", modemFile(22, 0, 0, 0, 0, 0, "", ""), 0},
        {"list top -1", modemFile(-1, 0, 0, 0, 0, 0, "", ""), 0},
        {"modem 22", modemFile(0, 22, 0, 0, 0, 0, "", ""), 0},
        {"speed 3", modemFile(0, 0, 0, 3, 0, 0, "", ""), 0},
        {"call waiting 3", modemFile(0, 0, 0, 0, 3, 0, "", ""), 0},
        {"dialling 2", modemFile(0, 0, 0, 0, 0, 2, "", ""), 0},
        {"number unterminated", openNumber, 0},
        {"init unterminated", openInit, 0},
        {"whole", modemFile(21, 21, 2, 2, 2, 1, "5551234", "AT&F"), 1},
    };
    for (const Case &c : cases) {
        FEMODEM_File f = before;
        EXPECT_EQ(FEMODEM_DecodeFile(c.bytes.data(), c.bytes.size(), 2, &f), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(std::memcmp(&f, &before, sizeof f), 0) << c.what;
        }
    }
    FEMODEM_File f{};
    // List top and modem differ here, so a decoder that swapped these two words would be caught.
    const auto whole = modemFile(17, 19, 2, 2, 1, 1, "5551234", "AT&F");
    ASSERT_EQ(FEMODEM_DecodeFile(whole.data(), whole.size(), 2, &f), 1);
    EXPECT_EQ(f.listTop, 17);
    EXPECT_EQ(f.selectedModem, 19);
    EXPECT_EQ(f.port, 2);
    EXPECT_EQ(f.call, 1);
    EXPECT_STREQ(f.number, "5551234");
    EXPECT_STREQ(f.init, "AT&F");
}

TEST(FenetModem, MissingPortFallsBackToComOne) {
    // The third argument, 2, is the highest port available. A port outside 0 to 2 does not refuse
    // the file as other bad words do; it becomes 0, since the saved port may be absent on this
    // machine.
    for (int32_t port : {7, 3, -1}) {
        const auto b = modemFile(0, 0, port, 0, 0, 0, "", "");
        FEMODEM_File f{};
        ASSERT_EQ(FEMODEM_DecodeFile(b.data(), b.size(), 2, &f), 1);
        EXPECT_EQ(f.port, 0) << port;
    }
}

// Three ports mapped, numbered from 0 (COM1): the highest answering is 2 (COM3).
int threePorts(int port) { return port <= 2; }
int answersNone(int) { return 0; }

TEST(FenetModem, ChoicesProbeAndListWindow) {
    EXPECT_EQ(FEMODEM_BaudIndex(0), 9);
    EXPECT_EQ(FEMODEM_BaudIndex(1), 11);
    EXPECT_EQ(FEMODEM_BaudIndex(2), 13);
    EXPECT_STREQ(FEMODEM_CallPrefix(0), "");
    EXPECT_STREQ(FEMODEM_CallPrefix(1), "*70");
    EXPECT_STREQ(FEMODEM_CallPrefix(2), "#70");
    // The probe answers the highest port that responds. When none does, it hands back its second
    // argument, as the next two lines show with 1 and 5.
    EXPECT_EQ(FEMODEM_ProbePorts(threePorts, 1), 2); // the spinner offers COM1..COM3
    EXPECT_EQ(FEMODEM_ProbePorts(answersNone, 1), 1);
    EXPECT_EQ(FEMODEM_ProbePorts(answersNone, 5), 5);
    // A window of 6 rows at top 0: moving the bar to 9 makes 9 the last row shown.
    EXPECT_EQ(FEMODEM_FollowTop(0, 9, 6), 4);
    EXPECT_EQ(FEMODEM_FollowTop(4, 2, 6), 2);
    EXPECT_EQ(FEMODEM_FollowTop(4, 6, 6), 4);
}

// Both sides of a link start from these same values, so the change flags a message returns come
// only from what a test altered. The teams differ, which keeps a mix-up of the two sides visible.
FENET_SetupValues freshValues() {
    FENET_SetupValues v{};
    std::memcpy(v.options, FENET_optionInitial, sizeof v.options);
    v.stadium = 5;
    v.homeTeam = 5;
    v.awayTeam = 26;
    v.bottomCategory = 6;
    v.topCategory = 6;
    return v;
}

TEST(FenetSetup, HostAndGuestMessagesRoundTrip) {
    FENET_SetupValues host = freshValues(), guest = freshValues();
    host.options[0] = 0;
    host.stadium = 12;
    host.homeTeam = 12;
    host.bottomCategory = 2;
    LINKMSG_GameSetup m;
    FENET_BuildSetupMessage(host, 1, &m, 1);
    // The sender fills in just its own version word, and this tells the receiver which side's word
    // to judge.
    EXPECT_EQ(m.hostVersion, LINKMSG_VERSION);
    EXPECT_EQ(m.guestVersion, 0);
    EXPECT_EQ(m.ready, 1);
    // Four fields were changed on the host, one for each flag. Applying the same message again
    // must answer 0, because the flags report differences and not mere arrival.
    EXPECT_EQ(FENET_ApplySetupMessage(&guest, 0, m, nullptr),
              FENET_CHANGED_OPTIONS | FENET_CHANGED_STADIUM | FENET_CHANGED_TEAM |
                  FENET_CHANGED_CATEGORY);
    EXPECT_EQ(guest.options[0], 0);
    EXPECT_EQ(guest.homeTeam, 12);
    EXPECT_EQ(guest.awayTeam, 26); // the guest's own side is its own
    EXPECT_EQ(FENET_ApplySetupMessage(&guest, 0, m, nullptr), 0);

    guest.awayTeam = 3;
    guest.topCategory = 0;
    guest.options[1] = 0; // the guest's option values never travel
    // The message is reused on purpose: hostVersion still holds the host's word and must be
    // cleared by the build.
    FENET_BuildSetupMessage(guest, 0, &m, 0);
    EXPECT_EQ(m.guestVersion, LINKMSG_VERSION);
    EXPECT_EQ(m.hostVersion, 0);
    EXPECT_EQ(FENET_ApplySetupMessage(&host, 1, m, nullptr),
              FENET_CHANGED_TEAM | FENET_CHANGED_CATEGORY);
    EXPECT_EQ(host.awayTeam, 3);
    EXPECT_EQ(host.options[1], FENET_optionInitial[1]);
}

// A stadium check for the tests that accepts 0 to 29, so 31 is refused while the default 5 passes.
// The round trip above passes null in its place.
int stadiumBelowThirty(int s) { return s >= 0 && s < 30; }

// A wrong version and a value out of range get the same answer, FENET_BADVERSION, and neither may
// change the receiver's values in part.
TEST(FenetSetup, OutOfRangeMessageCountsAsAnotherVersion) {
    const FENET_SetupValues host = freshValues();
    struct Case {
        const char *what;
        void (*spoil)(LINKMSG_GameSetup &);
    };
    const Case cases[] = {
        {"version", [](LINKMSG_GameSetup &m) { m.hostVersion = 0x1235; }},
        {"guest's version word only",
         [](LINKMSG_GameSetup &m) { m.hostVersion = 0, m.guestVersion = LINKMSG_VERSION; }},
        {"team 32", [](LINKMSG_GameSetup &m) { m.team = 32; }},
        {"team -1", [](LINKMSG_GameSetup &m) { m.team = -1; }},
        {"category 7", [](LINKMSG_GameSetup &m) { m.ranking = 7; }},
        {"game length 5", [](LINKMSG_GameSetup &m) { m.options[0] = 5; }},
        {"DH rule 3", [](LINKMSG_GameSetup &m) { m.options[1] = 3; }},
        {"difficulty 4", [](LINKMSG_GameSetup &m) { m.options[4] = 4; }},
        {"injuries -1", [](LINKMSG_GameSetup &m) { m.options[7] = -1; }},
        {"unknown stadium", [](LINKMSG_GameSetup &m) { m.stadium = 31; }},
        {"ready 2", [](LINKMSG_GameSetup &m) { m.ready = 2; }},
    };
    for (const Case &c : cases) {
        // A fresh valid message for each case, so that only the one spoiled field can cause the
        // refusal.
        LINKMSG_GameSetup m;
        FENET_BuildSetupMessage(host, 1, &m, 0);
        c.spoil(m);
        FENET_SetupValues guest = freshValues();
        guest.awayTeam = 9;
        const FENET_SetupValues kept = guest;
        EXPECT_EQ(FENET_ApplySetupMessage(&guest, 0, m, stadiumBelowThirty), FENET_BADVERSION)
            << c.what;
        EXPECT_EQ(std::memcmp(&guest, &kept, sizeof guest), 0) << c.what;
    }
    // A guest's message is judged by the guest's word and its own fields only.
    FENET_SetupValues guest = freshValues();
    LINKMSG_GameSetup m;
    FENET_BuildSetupMessage(guest, 0, &m, 0);
    FENET_SetupValues h = freshValues();
    // The host's word is 0 in a guest's message and must not matter here. The result is 0 because
    // both sides hold the same values.
    EXPECT_EQ(FENET_ApplySetupMessage(&h, 1, m, stadiumBelowThirty), 0);
    m.team = 40;
    EXPECT_EQ(FENET_ApplySetupMessage(&h, 1, m, stadiumBelowThirty), FENET_BADVERSION);
}

TEST(FenetSetup, RankBarTeamsDhAndVolumes) {
    FENET_RankTable ranks;
    // Team t stands at place (t + c) % 32 in category c. In category 3 place 0 therefore belongs
    // to team 29, as 29 + 3 = 32.
    for (int t = 0; t < FENET_TEAMS; t++)
        for (int c = 0; c < FENET_SORTCOUNT; c++) ranks[t][c] = (t + c) % FENET_TEAMS;
    // Team 31 held place 31 in category 0. With its rank gone nobody stands there, and the search
    // must answer -1.
    ranks[31][0] = -1;
    EXPECT_EQ(FENET_TeamAtPlace(ranks, 0, 5), 5);
    EXPECT_EQ(FENET_TeamAtPlace(ranks, 3, 0), 29);
    EXPECT_EQ(FENET_TeamAtPlace(ranks, 0, 31), -1);
    EXPECT_EQ(FENET_TeamAtPlace(ranks, 7, 0), -1);

    // A bar dragged every tick at 100 ticks a second changes the team at most 4 times.
    int32_t next = 0;
    int reads = 0;
    for (int32_t tick = 0; tick < 100; tick++) reads += FENET_RankPollDue(tick, &next, 100);
    EXPECT_EQ(reads, 4);

    // Choices 0 and 1 set or clear all the flags. Choice 2 depends on the home team, and the pairs
    // 13 and 14, 30 and 31 lie on either side of a change, where an off-by-one would show.
    const struct {
        int choice, home;
        FENET_DhFlags f;
    } dh[] = {{0, 20, {1, 1, 1}}, {1, 3, {0, 0, 0}},  {2, 13, {1, 0, 1}},
              {2, 30, {1, 0, 1}}, {2, 14, {1, 0, 0}}, {2, 31, {1, 0, 0}}};
    for (const auto &c : dh) {
        const FENET_DhFlags f = FENET_DhRule(c.choice, c.home);
        EXPECT_EQ(f.inForce, c.f.inForce);
        EXPECT_EQ(f.universal, c.f.universal);
        EXPECT_EQ(f.thisGame, c.f.thisGame) << c.choice << " " << c.home;
    }
    EXPECT_EQ(FENET_CrowdEffectVolume(0), 0);
    // Fifteen steps give 111, so one step is worth 111 / 15 = 7.4 before rounding to the nearest
    // whole number.
    EXPECT_EQ(FENET_CrowdEffectVolume(15 * FENET_VOLUMESTEP), 111);
    EXPECT_EQ(FENET_CrowdEffectVolume(FENET_VOLUMESTEP), 7);      // 7.4 rounds down
    EXPECT_EQ(FENET_CrowdEffectVolume(2 * FENET_VOLUMESTEP), 15); // 14.8 rounds up
}

// The list is an array passed by reference, so sizeof covers the whole table. Rows not named are
// left empty, which is how the lists mark a free row.
void setNames(FENET_NameList &names, std::initializer_list<int> rows) {
    std::memset(names, 0, sizeof names);
    for (int r : rows) std::snprintf(names[r], FENET_NAMEBYTES, "game %d", r);
}

TEST(FenetLists, SelectionFollowsTheGames) {
    FENET_NameList names;
    setNames(names, {2, 5});
    // A selection stays while its row has a name; otherwise the first used row, here 2, takes
    // over. That covers -1 and 40 too, and an empty list gives -1.
    EXPECT_EQ(FENET_KeepSelection(names, 5), 5);
    EXPECT_EQ(FENET_KeepSelection(names, 3), 2); // the selected game went away
    EXPECT_EQ(FENET_KeepSelection(names, -1), 2);
    EXPECT_EQ(FENET_KeepSelection(names, 40), 2);
    setNames(names, {});
    EXPECT_EQ(FENET_KeepSelection(names, 2), -1);
}

TEST(FenetLists, LobbyRefreshPollAndFilter) {
    FENET_NameList names;
    setNames(names, {0, 1, 2, 3, 4, 5, 6, 7});
    FENET_LobbyList list{0, 6, 5};
    setNames(names, {0, 1, 2, 3});
    // The selection pointed past the four games now left, so it is dropped before the refresh, and
    // the step after it picks row 0.
    FENET_LobbyBeforeRefresh(names, &list);
    EXPECT_EQ(list.selected, -1);
    FENET_LobbyAfterRefresh(names, 3, &list);
    EXPECT_EQ(list.gameCount, 4);
    EXPECT_EQ(list.selected, 0);
    // Four games in a window of 3 rows allow a top of at most 4 - 3 = 1, so the old top is pulled
    // back.
    EXPECT_EQ(list.listTop, 1);
    int32_t count, position;
    FENET_LobbyBar(list, &count, &position);
    EXPECT_EQ(count, 4);
    setNames(names, {0});
    list = {0, -1, 0};
    FENET_LobbyAfterRefresh(names, 3, &list);
    FENET_LobbyBar(list, &count, &position);
    EXPECT_EQ(count, 0); // one game: the bar has no positions
    EXPECT_EQ(list.listTop, 0);

    int32_t countdown = 0;
    EXPECT_EQ(FENET_LobbySchedulePoll(&countdown), 1);
    // Ten ticks are too few for the delay to run out, so the second press finds the countdown
    // still running.
    for (int f = 0; f < 10; f++) FENET_LobbyPollTick(&countdown);
    EXPECT_EQ(FENET_LobbySchedulePoll(&countdown), 0); // the second press makes no second refresh
    int refreshes = 0;
    for (int f = 0; f < 200; f++) refreshes += FENET_LobbyPollTick(&countdown);
    // The poll fires once when the countdown ends and then stays idle for the rest of the 200
    // ticks.
    EXPECT_EQ(refreshes, 1);

    uint8_t filter[FENET_FILTERBYTES];
    // Filling with 0xEE first makes any byte the builder does not write show up as nonzero. The
    // count of exactly five below thus proves that it clears the whole filter.
    std::memset(filter, 0xEE, sizeof filter);
    FENET_BuildLobbyFilter(4, filter);
    EXPECT_EQ(filter[40], 4);
    EXPECT_EQ(filter[48], 2);
    EXPECT_EQ(filter[52], 1);
    EXPECT_EQ(filter[56], 32);
    EXPECT_EQ(filter[112], 1);
    int nonzero = 0;
    for (uint8_t b : filter) nonzero += b != 0;
    EXPECT_EQ(nonzero, 5);
}

} // namespace
