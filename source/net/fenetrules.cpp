// The link-play screens' rules over plain records.
#include "fenetrules.h"

#include "link.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cstring>

namespace {

// "RANK 1st" .. "RANK 40th": "st", "nd", "rd" after a last digit 1, 2, 3 except in 11..13.
struct RankTexts {
    // Twelve bytes hold the longest text, such as "RANK 40th": nine characters and the terminator.
    std::array<std::array<char, 12>, FENET_RANKCOUNT> text{};
    constexpr RankTexts() {
        for (int i = 0; i < FENET_RANKCOUNT; i++) {
            const int n = i + 1;
            const char *suffix = "th";
            // The teens are tested first: 11 keeps "th" although its last digit is 1, while 21
            // gets "st".
            if (n % 100 < 11 || n % 100 > 13) {
                if (n % 10 == 1) suffix = "st";
                if (n % 10 == 2) suffix = "nd";
                if (n % 10 == 3) suffix = "rd";
            }
            auto &t = text[size_t(i)];
            const char head[] = "RANK ";
            int at = 0;
            for (int k = 0; head[k]; k++) t[size_t(at++)] = head[k];
            // The tens digit is left out below 10, so 7 gives "RANK 7th" and not "RANK 07th". Two
            // digits are enough for a count of 40.
            if (n >= 10) t[size_t(at++)] = char('0' + n / 10);
            t[size_t(at++)] = char('0' + n % 10);
            t[size_t(at++)] = suffix[0];
            t[size_t(at++)] = suffix[1];
            t[size_t(at)] = 0;
        }
    }
};
constexpr RankTexts rankTexts;

template <size_t... I>
constexpr std::array<const char *, sizeof...(I)> rankPointers(std::index_sequence<I...>) {
    // The pointers lead into rankTexts, which lasts for the whole program, so they can be handed
    // out freely.
    return {rankTexts.text[I].data()...};
}
constexpr auto rankList = rankPointers(std::make_index_sequence<FENET_RANKCOUNT>{});

// Reads the low byte first whatever the machine's own order: 16, 39, 0, 0 gives 10000. Each byte
// is widened to unsigned before the shift, so a top byte of 128 or more does not overflow a signed
// value.
int32_t get32(const uint8_t *p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}
void put32(uint8_t *p, int32_t v) {
    for (int k = 0; k < 4; k++) p[k] = uint8_t(uint32_t(v) >> (8 * k));
}

bool inrange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

// The search stops at the field's size, so a text without a terminator is found out without
// reading past it.
bool terminated(const char *text, size_t bytes) { return std::memchr(text, 0, bytes) != nullptr; }

} // namespace

const char *const FENET_rankNames[FENET_RANKCOUNT] = {
    rankList[0],  rankList[1],  rankList[2],  rankList[3],  rankList[4],  rankList[5],
    rankList[6],  rankList[7],  rankList[8],  rankList[9],  rankList[10], rankList[11],
    rankList[12], rankList[13], rankList[14], rankList[15], rankList[16], rankList[17],
    rankList[18], rankList[19], rankList[20], rankList[21], rankList[22], rankList[23],
    rankList[24], rankList[25], rankList[26], rankList[27], rankList[28], rankList[29],
    rankList[30], rankList[31], rankList[32], rankList[33], rankList[34], rankList[35],
    rankList[36], rankList[37], rankList[38], rankList[39]};
const char *const FENET_sortNames[FENET_SORTCOUNT] = {
    "PITCHING", "BATTING", "POWER", "FIELDING", "RUNNING", "OVERALL", "ALPHABETICAL"};

const char *const *FENET_GetRankNames() { return FENET_rankNames; }
const char *const *FENET_GetSortNames() { return FENET_sortNames; }
int FENET_GetSortCount() { return FENET_SORTCOUNT; }

const char *FENET_PlaceText(int place) {
    return place >= 0 && place < FENET_RANKCOUNT ? FENET_rankNames[place] : "N/A";
}

// Rows that share an icon name each other as partner and carry the same two frames, so it does not
// matter which of them sets the idle frame.
const FENET_IconRow FENET_iconRows[FENET_ICONROWS] = {
    {"MODEMDIAL", "MODEMICON", 0, 1, "MODEMWAIT"}, {"MODEMWAIT", "MODEMICON", 0, 1, "MODEMDIAL"},
    {"SPORTNET", "SPORTICON", 2, 3, "SPORTNET"},   {"IPHOST", "INTERNETICON", 4, 5, "IPJOIN"},
    {"IPJOIN", "INTERNETICON", 4, 5, "IPHOST"},    {"IPXHOST", "LANICON", 6, 7, "IPXJOIN"},
    {"IPXJOIN", "LANICON", 6, 7, "IPXHOST"},
};

int FENET_IconFrame(const FENET_IconRow &row, int normalShown, int partnerNormalShown) {
    if (!normalShown) return row.activeFrame;
    if (std::strcmp(row.button, row.partner) == 0 || partnerNormalShown) return row.idleFrame;
    return -1;
}

int FENET_ParsePort(const char *text, int32_t *port) {
    if (!text || !*text) return 0;
    int32_t v = 0;
    for (const char *c = text; *c; c++) {
        if (*c < '0' || *c > '9') return 0;
        v = v * 10 + (*c - '0');
        // Testing inside the loop keeps v at 655359 at most before a refusal, so a long run of
        // digits cannot overflow. Leading zeros are accepted: "00080" gives 80.
        if (v > 65535) return 0;
    }
    // Catches "0" and "000"; the caller's port is left untouched, as on the other refusals.
    if (v < 1) return 0;
    *port = v;
    return 1;
}

int FENET_AddressEditLimit(int host, int editingAddress) {
    return !host && editingAddress ? FENET_ADDRESSCHARS : FENET_PORTCHARS;
}

int FEMODEM_DecodeFile(const uint8_t *bytes, size_t size, int comMax, FEMODEM_File *out) {
    if (!bytes || size != size_t(FEMODEM_FILESIZE)) return 0;
    // Filled field by field at the fixed file offsets and copied to the caller after the checks,
    // so a refused file changes nothing.
    FEMODEM_File f;
    f.listTop = get32(bytes);
    f.selectedModem = get32(bytes + 4);
    f.port = get32(bytes + 8);
    f.baud = get32(bytes + 12);
    f.call = get32(bytes + 16);
    f.phone = get32(bytes + 20);
    std::memcpy(f.number, bytes + 24, sizeof f.number);
    std::memcpy(f.init, bytes + 104, sizeof f.init);
    if (!inrange(f.listTop, 0, LINK_MODEMS - 1) || !inrange(f.selectedModem, 0, LINK_MODEMS - 1) ||
        !inrange(f.baud, 0, 2) || !inrange(f.call, 0, 2) || !inrange(f.phone, 0, 1) ||
        !terminated(f.number, sizeof f.number) || !terminated(f.init, sizeof f.init))
        return 0;
    // A port this machine does not have (or no port at all) falls back to COM1.
    if (f.port < 0 || f.port > comMax) f.port = 0;
    *out = f;
    return 1;
}

// A choice other than 1 or 2 gives the lowest speed, index 9.
int FEMODEM_BaudIndex(int choice) { return choice == 1 ? 11 : choice == 2 ? 13 : 9; }

const char *FEMODEM_CallPrefix(int choice) {
    return choice == 1 ? "*70" : choice == 2 ? "#70" : "";
}

int FEMODEM_ProbePorts(int (*portAnswers)(int port), int previousMax) {
    // Counting down makes the first answer the highest port. If ports 1 and 3 answer the result is
    // 3, so the spinner offers COM1 to COM4. Port 0 is not probed, as it is offered in any case.
    for (int n = 7; n >= 1; n--)
        if (portAnswers(n)) return n;
    return previousMax;
}

// Moves the window no further than needed to show p. With 8 rows and top 0, position 10 gives top
// 3, so rows 3 to 10 are visible; with top 5, position 2 gives top 2.
int32_t FEMODEM_FollowTop(int32_t top, int32_t p, int32_t rows) {
    if (p < top) top = p;
    if (rows > 0 && p >= top + rows) top = p + 1 - rows;
    return top;
}

const int32_t FENET_optionMax[FENET_OPTIONS] = {4, 2, 1, 1, 3, 1, 1, 1};
const int32_t FENET_optionInitial[FENET_OPTIONS] = {4, 2, 1, 1, 1, 1, 1, 1};

void FENET_BuildSetupMessage(const FENET_SetupValues &values, int host, LINKMSG_GameSetup *m,
                             int ready) {
    *m = {};
    // The message was cleared first, so the fields that belong to the other role go out as zero.
    // Team and ranking have one slot each, and the sender's role tells whose they are.
    m->kind = LINKMSG_GAMESETUP;
    m->ready = ready ? 1 : 0;
    if (host) {
        std::copy(values.options, values.options + FENET_OPTIONS, m->options);
        m->stadium = values.stadium;
        m->team = values.homeTeam;
        m->ranking = values.bottomCategory;
        m->hostVersion = LINKMSG_VERSION;
    } else {
        m->team = values.awayTeam;
        m->ranking = values.topCategory;
        m->guestVersion = LINKMSG_VERSION;
    }
}

int FENET_ApplySetupMessage(FENET_SetupValues *values, int host, const LINKMSG_GameSetup &m,
                            int (*stadiumKnown)(int stadium)) {
    // The message came from the other role: a host reads a guest's message and the other way.
    const uint16_t version = host ? m.guestVersion : m.hostVersion;
    // All checks come before the first assignment, so a refused message cannot leave the values
    // half changed.
    if (m.kind != LINKMSG_GAMESETUP || version != LINKMSG_VERSION || m.ready > 1 ||
        !inrange(m.team, 0, FENET_TEAMS - 1) || !inrange(m.ranking, 0, FENET_SORTCOUNT - 1))
        return FENET_BADVERSION;
    // Options and stadium are the host's to set. A guest sends zeros there, so a host neither
    // checks nor applies them.
    if (!host) {
        for (int i = 0; i < FENET_OPTIONS; i++)
            if (!inrange(m.options[i], 0, FENET_optionMax[i])) return FENET_BADVERSION;
        const bool known =
            stadiumKnown ? stadiumKnown(m.stadium) != 0 : inrange(m.stadium, 0, FENET_STADIUMS - 1);
        if (!known) return FENET_BADVERSION;
    }
    // Equal values set no flag, so a repeated message returns 0 and the caller can tell that
    // nothing changed.
    int changed = 0;
    if (host) {
        if (m.ranking != values->topCategory)
            values->topCategory = m.ranking, changed |= FENET_CHANGED_CATEGORY;
        if (m.team != values->awayTeam) values->awayTeam = m.team, changed |= FENET_CHANGED_TEAM;
        return changed;
    }
    for (int i = 0; i < FENET_OPTIONS; i++)
        if (m.options[i] != values->options[i])
            values->options[i] = m.options[i], changed |= FENET_CHANGED_OPTIONS;
    if (m.stadium != values->stadium) values->stadium = m.stadium, changed |= FENET_CHANGED_STADIUM;
    if (m.ranking != values->bottomCategory)
        values->bottomCategory = m.ranking, changed |= FENET_CHANGED_CATEGORY;
    if (m.team != values->homeTeam) values->homeTeam = m.team, changed |= FENET_CHANGED_TEAM;
    return changed;
}

int FENET_TeamAtPlace(const FENET_RankTable &ranks, int category, int place) {
    if (!inrange(category, 0, FENET_SORTCOUNT - 1)) return -1;
    // If two teams hold the same place, the lower team number is returned.
    for (int t = 0; t < FENET_TEAMS; t++)
        if (ranks[t][category] == place) return t;
    return -1;
}

int FENET_RankPollDue(int32_t now, int32_t *nextPoll, int32_t tickRate) {
    // The next time counts from now, not from the missed one, so a late call is not followed by a
    // burst. At 60 ticks a second the gap is 15 ticks.
    if (int32_t(now - *nextPoll) < 0) return 0;
    *nextPoll = now + tickRate / 4;
    return 1;
}

FENET_DhFlags FENET_DhRule(int choice, int homeTeam) {
    if (choice == 0) return {1, 1, 1};
    if (choice == 1) return {0, 0, 0};
    // With the league's rules the home team decides: team 5 gives 1, 0, 1 and team 20 gives 1, 0,
    // 0.
    const bool league0 = (homeTeam >= 0 && homeTeam <= 13) || homeTeam == 30;
    return {1, 0, league0 ? 1 : 0};
}

int FENET_DhRuleOfChoice(int choice) { return choice == 0 ? 1 : choice == 1 ? 0 : 2; }

int32_t FENET_CrowdEffectVolume(int32_t crowdVolume) {
    // The product is taken in 64 bits because a large volume word would overflow 32. Adding 32768
    // rounds to nearest: volume 32768 is 55.5 and gives 56.
    return int32_t((int64_t(crowdVolume) * 111 + 32768) >> 16);
}

int32_t FENET_KeepSelection(const FENET_NameList &names, int32_t selected) {
    if (inrange(selected, 0, FENET_LISTNAMES - 1) && names[selected][0]) return selected;
    for (int32_t i = 0; i < FENET_LISTNAMES; i++)
        if (names[i][0]) return i;
    return -1;
}

void FENET_LobbyBeforeRefresh(const FENET_NameList &names, FENET_LobbyList *list) {
    if (inrange(list->selected, 0, FENET_LISTNAMES - 1) && !names[list->selected][0])
        list->selected = -1;
    // An index outside the table is dropped too, so later code can use any selection other than -1
    // as a row.
    if (!inrange(list->selected, -1, FENET_LISTNAMES - 1)) list->selected = -1;
}

void FENET_LobbyAfterRefresh(const FENET_NameList &names, int32_t rows, FENET_LobbyList *list) {
    int32_t count = 0;
    while (count < FENET_LISTNAMES && names[count][0]) count++;
    list->gameCount = count;
    // Looked up again just when nothing is selected, so a refresh does not move the player's
    // choice.
    if (list->selected == -1) list->selected = FENET_KeepSelection(names, -1);
    // Pulls the window back when the list has shrunk: 12 games, 10 rows and top 5 give top 2, and
    // 4 games give top 0.
    if (list->listTop + rows > count) list->listTop = std::max(0, count - rows);
}

void FENET_LobbyBar(const FENET_LobbyList &list, int32_t *count, int32_t *position) {
    if (list.gameCount >= 2) {
        *count = list.gameCount;
        *position = list.selected;
    } else {
        *count = 0;
        *position = 0;
    }
}

int FENET_LobbySchedulePoll(int32_t *countdown) {
    // A press while a refresh is pending does not restart the count, so repeated presses cannot
    // put it off.
    if (*countdown != 0) return 0;
    *countdown = 60;
    return 1;
}

int FENET_LobbyPollTick(int32_t *countdown) {
    // Zero means nothing is pending. The step from 1 to 0 reports the refresh as due and frees the
    // countdown for the next request.
    if (*countdown == 0) return 0;
    return --*countdown == 0 ? 1 : 0;
}

void FENET_BuildLobbyFilter(int32_t gameType, uint8_t *filter) {
    // The caller's buffer must hold all FENET_FILTERBYTES bytes. They are cleared first, so the
    // words not set below are zero.
    std::memset(filter, 0, FENET_FILTERBYTES);
    put32(filter + 40, gameType);
    put32(filter + 48, 2);
    put32(filter + 52, 1);
    put32(filter + 56, 32);
    put32(filter + 112, 1);
}
