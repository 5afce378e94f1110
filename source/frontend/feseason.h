// The season's screens: the set-up (34) and the team pick (35) that create a season, the
// day hub (37) with its read-only twin (38), the simulated-games screen that plays a day's
// computer games, the wall calendar (36) and the division standings (39).
#pragma once

#include "femanifest.h"
#include "feres.h"
#include "fewidget.h"
#include "season.h"

#include <cstdint>

int FESEASON_SetupScreen(int index);
int FESEASON_TeamPickScreen(int index);
int FESEASON_DayScreen(int index);
int FESEASON_ViewDayScreen(int index);
int FESEASON_CalendarScreen(int index);
int FESEASON_StandingsScreen(int index);
// While the player file's last load failed, a league's screens would run on blank players
// and their changes would reach the league: entering a league mode (the season's set-up or
// a league's day hub) says so instead, naming the file (the overlay OVPLAYERFILE of the
// screen's layout), and goes back to the main menu, the league left as it was. 1 when it
// did; 0, doing nothing, while the player file is sound.
int FESEASON_RefusePlayerFile();
// Plays the season up to the target day: 1 when the days were finished without a user's
// game (or STOP was pressed), 0 when the user's game of the target day has been set up.
int FESEASON_SimGamesScreen(int targetDay);
// Plays the playoff round's current game number: 0 when a user's game has been set up, 1
// otherwise (the games were simulated, the round or the playoffs finished, or STOP).
int FEPLAYOFF_SimGamesScreen();

// ---- Set-up ----
enum : int {
    FESEASON_OPTMODE,
    FESEASON_OPTGAMES,
    FESEASON_OPTINNINGS,
    FESEASON_OPTDH,
    FESEASON_OPTINJURIES,
    FESEASON_OPTDRAFT,
    FESEASON_OPTUSER,
    FESEASON_OPTIONS
};
// The seven option spinners; they keep their values for the whole run of the program.
extern FE_SpinnerDef FESEASON_setupSpinners[FESEASON_OPTIONS];
// Mode, games index, innings index, DH rule, injuries, draft; the team pick sets the mode
// word to -1 once it has created the season.
extern int32_t FESEASON_setupChoices[6];
// While user records are on the innings are held at nine and, in a single season, the draft
// at OFF; the career mode and the draft are held at their first values while the screens
// they lead to are not built.
void FESEASON_HoldSetupOptions(FE_SpinnerDef spinners[FESEASON_OPTIONS]);
// What the set-up writes into the settings however it is left.
void FESEASON_StoreSetupOptions(const FE_SpinnerDef spinners[FESEASON_OPTIONS]);

// ---- Team pick ----
// The season's settings from the set-up choices: lengths, first day, innings, DH rule,
// injuries, the user-team list from the flags (teams 0..29), both best-record bytes
// undecided. The number of user teams.
int FESEASON_WriteSeasonSettings(const int32_t choices[6], const int32_t userFlags[35]);
// The places of the 30 clubs in each ranking category without gaps (the all-star squads'
// places taken out); -1 for a club without a place.
void FESEASON_ClubRanks(int32_t ranks[30][FERES_CATEGORIES]);
// Copies text into the team's manager name, at most 31 characters and always terminated.
void FESEASON_SetManagerName(int team, const char *text);

// Fixed-width rows of the team pick's history and ballpark panels, by team.
struct FESEASON_History {
    char name[30];
    char founded[5];
    char best[20];
    char last[8];
    char titles[4];
    char divisions[4];
    char lastTitle[65];
};
static_assert(sizeof(FESEASON_History) == 136);
struct FESEASON_Ballpark {
    char name[120];
    char capacity[7];
    char colour[12];
    char surface[10];
    char opened[8];
    char left[4];
    char centre[4];
    char right[4];
};
static_assert(sizeof(FESEASON_Ballpark) == 169);
extern const FESEASON_History FESEASON_teamHistory[30];
extern const FESEASON_Ballpark FESEASON_ballparkInfo[30];

// ---- Dates ----
extern const char *const FESEASON_monthNames[11];
// "st", "nd", "rd" or "th" for a day of the month 1..31.
const char *FESEASON_Ordinal(int dayOfMonth);
// Month 0..11 and day of the month 1..31 of a season day (the first day's day of the year
// added).
void FESEASON_DateOf(int seasonDay, int *month, int *dayOfMonth);
// The season day of a month's day (1-based, clamped to the month), at least 0.
int FESEASON_DayOfDate(int month, int dayOfMonth);

// ---- The day view ----
// A day the record's schedule holds (at or past the day count is none).
inline bool FESEASON_InSchedule(const SEASON_Record *r, int day) {
    return r && day >= 0 && day < SEASON_MAXDAYS && day < r->dayCount;
}
struct FESEASON_Box {
    int32_t first, second; // home and visitors; -1 an empty slot
    int32_t firstRuns, secondRuns;
    int32_t computer, played;
    int32_t firstWins, firstLosses, secondWins, secondLosses;
    int32_t pitchers[2]; // player ids; -1 none
    int32_t slot;        // the schedule slot
    int32_t allStar;
};
struct FESEASON_DayView {
    int32_t day;
    int32_t month, dayOfMonth; // dayOfMonth 0-based
    int32_t gameCount;
    int32_t firstShown;
    int32_t lastScroll;
    FESEASON_Box boxes[SEASON_SLOTS];
};
// The boxes of a season day; a day at or past the day count is empty.
void FESEASON_BuildDayView(int day, FESEASON_DayView *view);
// Hands a box's unplayed game to the computer (1) or the user (0) in the record the box came
// from: the season schedule, the playoff slot, or the series game of the day (series set).
// 1 when written, 0 when the game is played or the box names no game of its record.
int FESEASON_SetBoxComputer(const FESEASON_DayView *view, int index, int computer, bool series);
// The name of a pitcher by player id (an all-star squad's for teams 30 and 31); empty for -1.
void FESEASON_PitcherName(int team, int id, char *text, int size);
// The first day from `day` stepping by `step` (+1 or -1) that has games, stopping at the
// first or the last day.
int FESEASON_SkipEmptyDays(int day, int step);

// ---- Simulated games ----
// The first inning the score box shows for an inning (1-based): 0, then 3 from the tenth.
int FESEASON_InningWindow(int inning);
// The score box's progress callback.
void FESEASON_SimProgress(int code);
// Screens run while the simulation goes on: the day screen counts the games it simulated.
struct FESEASON_SimJournal {
    int32_t simulated, stopped, userGames;
    int32_t finalFrames; // frames a final score was drawn on
};
// Ticks a playoff or series game's final score stays on the screen.
constexpr int FESEASON_FINALTICKS = 60;
extern FESEASON_SimJournal FESEASON_simJournal;

// ---- Calendar ----
extern const int8_t FESEASON_weekRows[12];
// The season day of a cell of a month's page (week row 0..4, column 0..6).
int FESEASON_CalendarDay(int month, int row, int column);
// 1 when the cell shows nothing on that month's page.
int FESEASON_CalendarBlank(int month, int seasonDay);
// The day and team the calendar opens on.
void FESEASON_CalendarOpening(int *day, int *team);

// ---- Standings ----
struct FESEASON_StandingRow {
    SEASON_Standing standing;
    int32_t team; // -1 ends the division
    int32_t percent;
    int32_t behind; // games behind in half games
    int32_t rank;   // 1..
};
// The division's rows in rank order (fewest games behind, then the higher percentage).
int FESEASON_RankDivision(int league, int division, FESEASON_StandingRow rows[7]);
void FESEASON_GamesBehindText(int halfGames, char *text, int size);
void FESEASON_PercentText(int permille, char *text, int size);
// The 22 columns' texts of a team's row.
void FESEASON_StandingColumns(const FESEASON_StandingRow &row, char texts[22][16]);
extern const char *const FESEASON_standingHeaders[22];

// ---- Manifests ----
inline constexpr FE_ManifestEntry FE_seaSetupEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LEFTBUTMODE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTMODE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTMODE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "CAREER"},
    {"LEFTBUTNUMGAMES", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTNUMGAMES", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTNUMGAMES", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "162"},
    {"LEFTBUTINNINGS", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTINNINGS", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTINNINGS", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "9 INNINGS"},
    {"LEFTBUTDHRULE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTDHRULE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTDHRULE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "AURORA LEAGUE ONLY"},
    {"LEFTBUTINJURIES", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTINJURIES", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTINJURIES", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "OFF"},
    {"LEFTBUTDRAFT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTDRAFT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTDRAFT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "OFF"},
    {"LEFTBUTUSER", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTUSER", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTUSER", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "ALL-STAR"},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestSeaSetup = FE_MakeManifest("seasetup", FE_seaSetupEntries);

inline constexpr FE_ManifestEntry FE_seaTeamEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"HORZSB1", FE_HORZSB, 0, 0, 30, FE_SCROLLBAR, {}, 0, nullptr},
    {"HORZSB2", FE_HORZSB, 0, 0, 7, FE_SCROLLBAR, {}, 0, nullptr},
    {"LOGO", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"TEAMNAME", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"SHAPE1", FE_SHAPE, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"USERSTAMP", FE_SHAPE, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"USERRECT", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"NAMETEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"CATEGORYTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "ALPHABETICAL"},
    {"RANKTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "RANK 30th"},
    {"INFO%d", FE_TEXT, 1, 7, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEXTCAP", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEXTFIELD", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEXTFIELD2", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEXTBUILT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEXTLEFT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEXTCENTER", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEXTRIGHT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"STADPHOTO", FE_SHAPELIST, 0, 0, 30, FE_PLAIN, {}, 30, nullptr},
    {"NAMEBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RELEASEBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"STATS", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"MANAGER", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"NONAME", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"NONAMENO", "NONAMEYES", nullptr}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestSeaTeam = FE_MakeManifest("seateam", FE_seaTeamEntries);

inline constexpr FE_ManifestEntry FE_seaDaysEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"VERTSB1", FE_VERTSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"DAYGROUP%d", FE_GROUP, 1, 2, -1, FE_PLAIN, {}, 0, nullptr},
    {"HEAD%d", FE_TEXT, 1, 3, -1, FE_PLAIN, {}, 0, nullptr},
    {"SEASONDATEGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SEAMONTH", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "September"},
    {"SEADATE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "30th"},
    {"SEAYEAR", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "1998"},
    {"DATEBUTTONLEFT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"DATEBUTTONRIGT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"MNTHBUTTONLEFT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"MNTHBUTTONRIGT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SEASONSTANDING", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SEASONCALENDAR", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SEASONLOADSAVE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SEASONROSTER", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TOURNEYSTANDING", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TOURNEYLOADSAVE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"DATEBAR", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"MONTH", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "September"},
    {"DATE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "30th"},
    {"PLAYDATE", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"PLYTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "Championship Series"},
    {"PLAYOFFSCHEDULE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PLAYOFFLOADSAVE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"OVERLAY2", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"YESBUTTON", "NOBUTTON", nullptr}, 0, nullptr},
    {"OVUSERCPU", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"USERCPUYES", "USERCPUNO", nullptr}, 0,
     nullptr},
};
inline constexpr FE_Manifest FE_manifestSeaDays = FE_MakeManifest("seadays", FE_seaDaysEntries);

inline constexpr FE_ManifestEntry FE_simGameEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEXT%d", FE_TEXT, 1, 33, -1, FE_PLAIN, {}, 0, "99"},
    {"SCOREAWAY", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "99"},
    {"SCOREAWAY1", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "99"},
    {"HIGHLIGHTBOXL", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"HIGHLIGHTBOXR", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"RECT%d", FE_RECT, 1, 4, -1, FE_PLAIN, {}, 0, nullptr},
    {"RECT10", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"BOXNAME%d", FE_TEXT, 1, 2, -1, FE_PLAIN, {}, 0, "LAMPLIGHTERS"},
    {"MONTH", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "September"},
    {"DATE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "30th"},
    {"PAUSE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"STOP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestSimGame = FE_MakeManifest("simgame", FE_simGameEntries);

inline constexpr FE_ManifestEntry FE_seaCalEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"DAY%d", FE_GROUP, 1, 35, -1, FE_PLAIN, {}, 0, nullptr},
    {"CALENDARBOX", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"HOMECOLOR", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"AWAYCOLOR", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"PLAYEDCOLOR", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"OFFCOLOR", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEXT1", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "SEPTEMBER 1998"},
    {"HORZSB1", FE_HORZSB, 0, 0, 30, FE_SCROLLBAR, {}, 0, nullptr},
    {"LOGO2", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"TEAMNAME", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"DATEBUTLEFT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"DATEBUTRIGHT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"VIEWDAY", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"GOTOTODAY", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PLAYBALL", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestSeaCal = FE_MakeManifest("seacal", FE_seaCalEntries);

inline constexpr FE_ManifestEntry FE_seaStandEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"DATAGRID1", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"HORZSB1", FE_HORZSB, 0, 0, 16, FE_SCROLLBAR, {}, 0, nullptr},
    {"LEAGUELOGO", FE_SHAPE, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LEAGUE", FE_SHAPE, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"DIVISIONTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "CENTRAL"},
    {"BUTTONALWEST", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BUTTONALCNTRL", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BUTTONALEAST", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BUTTONNLWEST", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BUTTONNLCNTRL", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BUTTONNLEAST", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SEASONSTATS", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestSeaStand = FE_MakeManifest("seastand", FE_seaStandEntries);
