// The rules of the link-play screens that need no screen: the name tables of the team
// browsers, the play-type icons, the port and address fields, the modem screen's list and
// its "modem.bin", the game set-up message each side builds and applies, and the game
// lists of the IPX and lobby screens. Everything here works on plain records, so that the
// screens, the tests and the fuzz targets share one copy.
#pragma once

#include "linkmsg.h"

#include <cstddef>
#include <cstdint>

// ---- Team browser names ----
constexpr int FENET_RANKCOUNT = 40;
constexpr int FENET_SORTCOUNT = 7;
constexpr int FENET_TEAMS = 32;
extern const char *const FENET_rankNames[FENET_RANKCOUNT]; // "RANK 1st" .. "RANK 40th"
extern const char *const FENET_sortNames[FENET_SORTCOUNT]; // "PITCHING" .. "ALPHABETICAL"
const char *const *FENET_GetRankNames();
const char *const *FENET_GetSortNames();
int FENET_GetSortCount();
// The place text of a browser: the rank name, "N/A" for an unranked team (below 0) or a
// place past the table.
const char *FENET_PlaceText(int place);

// ---- Play-type icons ----
struct FENET_IconRow {
    const char *button;
    const char *icon;
    int32_t activeFrame;
    int32_t idleFrame;
    const char *partner;
};
constexpr int FENET_ICONROWS = 7;
extern const FENET_IconRow FENET_iconRows[FENET_ICONROWS];
// The frame a row asks its icon for, from whether the button's and its partner's normal
// faces are shown: the active frame while the button is not normal, the idle frame when
// both are normal (or the row is its own partner), -1 when the partner's row decides.
int FENET_IconFrame(const FENET_IconRow &row, int normalShown, int partnerNormalShown);

// ---- TCP/IP address fields ----
constexpr int FENET_DEFAULTPORT = 10003;
constexpr int FENET_ADDRESSCHARS = 15;
constexpr int FENET_PORTCHARS = 5;
// The port of a port field: 1 and the number when the text is a whole decimal number
// 1..65535 (no sign, no blanks, nothing after it), else 0.
int FENET_ParsePort(const char *text, int32_t *port);
// The text-entry limit while a field is edited: the joiner's address takes 15 characters,
// a port 5.
int FENET_AddressEditLimit(int host, int editingAddress);

// ---- Modem screen ----
constexpr int FEMODEM_FILESIZE = 184;
constexpr int FEMODEM_TEXTBYTES = 80;
struct FEMODEM_File {
    int32_t listTop;
    int32_t selectedModem;
    int32_t port;  // COM spinner value, 0 = COM1
    int32_t baud;  // 0..2
    int32_t call;  // 0..2
    int32_t phone; // 0 tone, 1 pulse
    char number[FEMODEM_TEXTBYTES];
    char init[FEMODEM_TEXTBYTES];
};
static_assert(sizeof(FEMODEM_File) == FEMODEM_FILESIZE);
static_assert(offsetof(FEMODEM_File, port) == 8 && offsetof(FEMODEM_File, phone) == 20 &&
              offsetof(FEMODEM_File, number) == 24 && offsetof(FEMODEM_File, init) == 104);
// A "modem.bin" read back: 1 and the choices when the bytes are a whole file of this
// screen (184 bytes, list words 0..21, each choice inside its spinner, both texts
// terminated within their 80 bytes); a port above comMax becomes 0 (COM1). 0 otherwise,
// and out is left as it was.
int FEMODEM_DecodeFile(const uint8_t *bytes, size_t size, int comMax, FEMODEM_File *out);
// The line-speed choice as the serial baud-table index: 9, 11 or 13.
int FEMODEM_BaudIndex(int choice);
// The call-waiting prefix a choice dials ("", "*70", "#70"); the session adds the pause.
const char *FEMODEM_CallPrefix(int choice);
// The highest port that answers a probe of ports 7 down to 1, or previousMax when none.
int FEMODEM_ProbePorts(int (*portAnswers)(int port), int previousMax);
// The list window follows a scroll-bar position p over `rows` visible rows.
int32_t FEMODEM_FollowTop(int32_t top, int32_t p, int32_t rows);

// ---- Game set-up ----
constexpr int FENET_OPTIONS = 8;
// The highest value of each option spinner: game length, DH rule, errors, fielding aid,
// difficulty, wind, radar gun, injuries.
extern const int32_t FENET_optionMax[FENET_OPTIONS];
extern const int32_t FENET_optionInitial[FENET_OPTIONS];
constexpr int FENET_STADIUMS = 33; // the clubs' parks and the three extra ones

// The values the two machines keep in step.
struct FENET_SetupValues {
    int32_t options[FENET_OPTIONS];
    int32_t stadium;
    int32_t homeTeam;
    int32_t awayTeam;
    int32_t bottomCategory; // the home team's browser (the host's)
    int32_t topCategory;    // the visiting team's browser (the guest's)
};
// Fills the message this machine sends: the host its options, stadium, home team and
// category, the guest its away team and category; each stamps the version in its own word.
void FENET_BuildSetupMessage(const FENET_SetupValues &values, int host, LINKMSG_GameSetup *m,
                             int ready);
// What applying a received message changed.
enum : int {
    FENET_CHANGED_OPTIONS = 1,
    FENET_CHANGED_STADIUM = 2,
    FENET_CHANGED_TEAM = 4,
    FENET_CHANGED_CATEGORY = 8,
    FENET_BADVERSION = 0x100,
};
// Applies the other machine's message (host: a guest's, guest: a host's). A wrong version
// word, or a team outside 0..31, a category outside 0..6, an option outside its spinner or
// a stadium that stadiumKnown refuses (null: any 0..31), counts as another version: the
// answer is FENET_BADVERSION and nothing changes. Else the FENET_CHANGED flags.
int FENET_ApplySetupMessage(FENET_SetupValues *values, int host, const LINKMSG_GameSetup &m,
                            int (*stadiumKnown)(int stadium));

// The places of the 32 teams in the 7 categories (0-based, -1 unranked).
using FENET_RankTable = int32_t[FENET_TEAMS][FENET_SORTCOUNT];
// The team at a place of a category, -1 when no team holds it.
int FENET_TeamAtPlace(const FENET_RankTable &ranks, int category, int place);
// The rank bar is read at most four times a second: 1 when it may be read now (and the
// next time is set), else 0.
int FENET_RankPollDue(int32_t now, int32_t *nextPoll, int32_t tickRate);
// The DH flags of the game from the DH choice (0 always on, 1 always off, 2 the league's
// rules): rule in force, universal, DH in this game. League 0 is teams 0..13 and 30.
struct FENET_DhFlags {
    int32_t inForce, universal, thisGame;
};
FENET_DhFlags FENET_DhRule(int choice, int homeTeam);
// The rule FE_StartGame takes for the DH choice: 1 always on, 0 always off, 2 the league's.
int FENET_DhRuleOfChoice(int choice);
constexpr int32_t FENET_VOLUMESTEP = 0x1111;
// The crowd effect's volume for a crowd volume word: (volume x 111) / 65536, rounded.
int32_t FENET_CrowdEffectVolume(int32_t crowdVolume);

// ---- Game lists (IPX and the lobby) ----
constexpr int FENET_LISTNAMES = 40;
constexpr int FENET_NAMEBYTES = 32;
using FENET_NameList = char[FENET_LISTNAMES][FENET_NAMEBYTES];
// After a refresh of the IPX list: a selected row that still has a name stays, else the
// first row with a name, or -1.
int32_t FENET_KeepSelection(const FENET_NameList &names, int32_t selected);

struct FENET_LobbyList {
    int32_t gameCount; // names before the first empty one
    int32_t selected;  // -1 none
    int32_t listTop;
};
// Before the lobby's list is refreshed: a selection whose name went empty is dropped.
void FENET_LobbyBeforeRefresh(const FENET_NameList &names, FENET_LobbyList *list);
// After it: the count, a selection when there was none, and the window kept inside the list.
void FENET_LobbyAfterRefresh(const FENET_NameList &names, int32_t rows, FENET_LobbyList *list);
// The scroll bar of the lobby's list: count and position (fewer than two games: none).
void FENET_LobbyBar(const FENET_LobbyList &list, int32_t *count, int32_t *position);
// "POLLBUTTON": schedules a refresh 60 frames on unless one is pending; 1 when scheduled.
int FENET_LobbySchedulePoll(int32_t *countdown);
// The frame count down: 1 when the refresh is due on this frame.
int FENET_LobbyPollTick(int32_t *countdown);
// The master server's search filter for a skill level (232 bytes).
constexpr int FENET_FILTERBYTES = 232;
void FENET_BuildLobbyFilter(int32_t gameType, uint8_t *filter);
