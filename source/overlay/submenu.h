// The in-game roster menu: one pause-menu page that shows either team's lineup and roster
// with their statistics and ratings, swaps two fielders, brings in a substitute, sends a
// pitcher to warm up, and takes the forced pitching change when a pinch hitter batted for
// the pitcher. Also the position and status names the HUD shares with it.
#pragma once

#include <cstdint>

struct PLAYERDB_PlayerRatings;
struct PAUSE_MenuPage;
struct PAUSE_ButtonLegend;

// "C", "P", "1B", "2B", "SS", "3B", "LF", "CF", "RF", "DH", "PH", then "R", "L", "S" (bats
// right, left, switch); "-" for any other code. out holds at least 4 bytes.
void SUBMENU_PositionName(int code, char *out);
// The label of the player in lineup slot `slot` of `team` (0, 1): outside the derby the
// fielding position of the team's actor holding that slot ("PH" for a pitcher's place taken
// by a player who is not a pitcher), "-" when no actor holds it; in the derby the player's
// primary position.
void SUBMENU_FormatPosition(char *out, int team, int slot);

// The status texts by a player's 6-bit condition code: 0 "-", 1-5 "Hot Streak", 6-10 "Cold
// Streak", 11-44 the injuries. Codes past the table read as "-".
constexpr int SUBMENU_STATUSCODES = 45;
extern const char *const SUBMENU_statusNames[SUBMENU_STATUSCODES];
const char *SUBMENU_StatusName(int code);
// A player's injury as the roster menus show it: "Sore Elbow (3 days)", "... (1 day)", with
// the days left until its end day (none past it); the status name alone when he is not
// injured. Always terminated within size bytes.
void SUBMENU_InjuryLine(char *out, int size, const PLAYERDB_PlayerRatings *ratings);

// ---------------------------------------------------------------------------------------
// The roster page

extern PAUSE_MenuPage SUBMENU_rosterPage;

// The four lists of the page.
enum : uint8_t { SUBMENU_LINEUP = 0, SUBMENU_SWAP = 1, SUBMENU_SUBSTITUTE = 2, SUBMENU_ROSTER = 3 };
// The notices that replace the rows for a while.
enum : uint8_t { SUBMENU_NONOTICE = 0, SUBMENU_NOPITCHERS = 1, SUBMENU_NOFIELDERS = 2, SUBMENU_NOSWAP = 3 };
enum : int { SUBMENU_NOTICETICKS = 120, SUBMENU_VISIBLEROWS = 10 };

struct SUBMENU_State {
    uint8_t list;         // SUBMENU_LINEUP ...
    uint8_t team;         // the game side shown
    uint8_t byOrder;      // 1 lineup rows follow the batting order, 0 the positions
    uint8_t openedByGame; // the game asked for a pitching change
    uint8_t pinch;        // the pitcher's row of a batting team also lists position players
    int32_t cursor;       // lineup row, or roster slot in the substitute and roster lists
    int32_t firstRow;     // the first roster slot shown in those two lists
    int32_t selected;     // the lineup row being swapped or replaced
    int32_t firstColumn;  // index into SUBMENU_columns: four columns from it are shown
    int32_t keptColumn = -1; // the first column before a pitcher list showed his ratings
    int32_t period;       // 0 this season, 1 today, 2 playoffs
    int32_t situation[6]; // the situation chosen on each column page
    uint8_t blink;        // 0..31, every tick
    uint8_t phase;        // flips each time the blink counter wraps
    uint8_t notice;       // SUBMENU_NONOTICE ...
    int32_t noticeTimer;  // ticks the notice still shows
};
extern SUBMENU_State SUBMENU_state;

// A cell's text for a team's roster slot, in the period and the situation of its page.
using SUBMENU_Formatter = void (*)(char *out, int size, int team, int slot, int period,
                                   uint32_t split, int stat);
struct SUBMENU_Column {
    const char *label;        // null: a blank column
    SUBMENU_Formatter format; // null: the statistic itself
    int8_t page;              // 0 Batting ... 5 Pitcher Ratings
    int8_t stat;              // the statistic or rating the cell shows
};
constexpr int SUBMENU_COLUMNS = 60, SUBMENU_COLUMNPAGES = 6, SUBMENU_SITUATIONNAMES = 21;
extern const SUBMENU_Column SUBMENU_columns[SUBMENU_COLUMNS];
extern const char *const SUBMENU_pageNames[SUBMENU_COLUMNPAGES];
extern const char *const SUBMENU_situationNames[SUBMENU_SITUATIONNAMES];
// The situations each column page steps through (0 for the ratings pages).
int SUBMENU_SituationCount(int page);
// The statistics store's split of a page's situation: its line, STATS_NOT for the second
// half of a pair; pitching lines counted from the pitcher's, opponents' from theirs.
uint32_t SUBMENU_Split(int page, int situation);

// Per game (from PAUSE_InitMenu).
void SUBMENU_ResetState();
// The page's frame handler: on its first frame the owner's team (the batting team when the
// owner plays neither), its lineup by batting order while it bats with the cursor on its
// batter, else by position.
void SUBMENU_Open(int first);
// The game asks for a relief pitcher: the substitute list for the pitcher's row, which
// neither Select leaves nor anything but a pick closes. 0 when the team has no pitcher left
// to bring in (nothing changes then).
int SUBMENU_StartForcedChange(int team);
// Once per tick; -1 (consumed) or 0 (pop the page).
int SUBMENU_Input(int pressed);
void SUBMENU_Draw();

// What the page shows, for its drawing and its tests.
int SUBMENU_LineupRows();           // 9, or 10 with a designated hitter
int SUBMENU_RowPosition(int row);   // the fielding position of a lineup row
int SUBMENU_RowSlot(int row);       // the roster slot that holds it
int SUBMENU_Listable(int slot);     // a slot the substitute list offers
int SUBMENU_ColumnShowable(int c);  // four labelled columns of one page start at c
int SUBMENU_OwnerTeam();            // the team shown is the menu owner's
const PAUSE_ButtonLegend *SUBMENU_Legend();
const char *SUBMENU_ListTitle();
const char *SUBMENU_NoticeText();
// The period's and the block's titles ("This Season", "Batting (vs. Left)").
const char *SUBMENU_PeriodName();
void SUBMENU_BlockTitle(char *out, int size);
// One cell of column c for a team's slot.
void SUBMENU_FormatCell(char *out, int size, int c, int team, int slot);
// The position of a roster row: a lineup player's place, else his primary position, with
// pitchers named by role ("SP", "RP", "CP").
void SUBMENU_RosterPosition(char *out, int team, int slot);
// The formatters with texts of their own.
void SUBMENU_InningsText(char *out, int size, int outs);
void SUBMENU_PitcherStatus(char *out, int size, int team, int slot);
void SUBMENU_EnergyText(char *out, int size, int team, int slot);
void SUBMENU_BestPitchText(char *out, int size, int team, int slot, int rank);

// The front end's choice of season statistics: 1 the league's own season, anything else
// the players' real-life season (the period then reads "'97 Season").
extern uint8_t SUBMENU_seasonStatistics;

// The page's geometry on the screen: the panel, a row's height and the first row's top.
void SUBMENU_Panel(int *x, int *y, int *w, int *h);
int SUBMENU_LineHeight();
int SUBMENU_RowsTop();
