// The front end's settings block and its entry from the mode loop.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

// The 7,552-byte settings and mode block. The league database keeps a copy of it, and
// saves and game snapshots carry it, so its layout is fixed: fields are byte offsets.
struct FE_Settings {
    std::array<uint8_t, 7552> bytes;

    uint8_t &byte(int at) { return bytes[at]; }
    uint32_t word(int at) const {
        uint32_t v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    }
    void setword(int at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }
};
static_assert(sizeof(FE_Settings) == 7552);

// Byte offsets of the fields the shell uses.
enum : int {
    FE_LEAGUEMODE = 0,       // 0 single games, 1 season, 2 playoffs, 3 series
    FE_INNINGS = 1,          // a game has 2 x choice + 1 innings
    FE_INJURIES = 2,         // the injuries option
    FE_VIEWSIDE1 = 4,        // the camera view chosen by side 1
    FE_VIEWSIDE0 = 5,        // and by side 0
    FE_OPTIONSWORD = 32,     // 32-bit options word; bits 6-8 the game speed
    FE_DHINFORCE = 41,       // the designated-hitter rule is in force
    FE_DHUNIVERSAL = 42,     // every game uses the designated hitter
    FE_DHRULE = 43,          // designated-hitter rule, 1 on: this game uses it
    FE_ERRORSOPTION = 45,    // errors: 1 a failed catch or a wild throw is an error
    FE_GAMEMODE = 49,        // 0 exhibition, 1 season, 2 playoffs, 3 series, 4 all-star, 5 derby
    FE_SKY = 56,             // 0 clear night, 1 overcast night, 2 clear day, 3 overcast day
    FE_OVERCAST = 57,        // overcast option: 0 clear, 1 overcast, 2 random
    FE_TIMEOPTION = 58,      // time option: 0 day, 1 night, 2 random
    FE_GAMECOUNTER = 65,     // steps 0..4 after each game
    FE_SEEDWORDS = 72,       // six 32-bit seed words of the game's random numbers
    FE_DERBYDONE = 100,      // 1 after a Home Run Derby that was not quit
    FE_CONTROLPRESET = 104,  // the options preset 0..3, 4 the user's own word
    FE_ROSTERSCHANGED = 108, // the league's rosters were changed
    FE_CUSTOMOPTIONS = 120,  // 32-bit: the user's own options word
    FE_INNINGSKEPT = 112,    // the innings choice kept while the screens run
    FE_SETUPTEAM0 = 113,     // the team of side 0 (home) chosen for the next game
    FE_SETUPTEAM1 = 114,     // and of side 1 (visitors)
    FE_SEASONPHASE = 115,    // the season's phase
    FE_INGAME = 116,         // 1 while a game runs: front-end drawing goes to the game's zones
    FE_SCHEDULEBUILT = 51,   // set to 1 when a season schedule is built
    FE_BRACKETGAME = 52,     // set to 1 when a bracket game starts
    FE_ALLSTARFLAG = 105,    // 1 from the choice of the all-star squads to the next schedule
    FE_MANAGERMODE = 117,    // 1 while the game is played in manager mode
    // User records, 32-bit words.
    FE_USERRECMODE = 124,       // 0 off, 1 Pro, 2 All-Star
    FE_USERRECSTARTMODE = 128,  // the preset the game started under: 1 Pro, 2 All-Star, 0 neither
    FE_USERRECSETMODE = 132,    // the mode as last set
    FE_USERRECSEASONTEAM = 136, // the user's team of the season
    FE_USERRECSIDE = 140,       // the side of the user's controller, -1 none
    FE_USERRECDERBYVOID = 144,  // 1: the Home Run Derby game does not count
    FE_USERRECGAMEVOID = 148,   // 1: the game does not count
    FE_USERRECSEASONVOID = 152, // 1: the season does not count
    FE_MANAGERSIDE = 156,       // byte: 0 no manager mode, 1 the user manages home, 2 away
    FE_FIELDAIDBYTE = 44,       // byte: the fielding aid marker (the renderer reads it)
    FE_RADARBYTE = 46,          // byte: the radar gun (the pitch-speed display)
    FE_WINDBYTE = 159,          // byte: the wind option, 1 on (the park's wind blows)
    FE_RETURNFLOW = 160,        // byte: the flow a sub-screen returns to
    FE_RETURNFLOWPOS = 161,     // byte: and its position
    FE_BALLCURSOR = 162,        // byte: the ball cursor option
    FE_TVCAMERA = 163,          // byte: the TV camera option
    FE_ACTIONCAMERAS = 164,     // byte: the action cameras option
    FE_MENUEXTRA = 165,         // byte: kept with the pause menu's local options
    // The draft and the rosters.
    FE_DRAFTED = 168,        // byte: 1 once a draft has been committed
    FE_DRAFTORDERSET = 169,  // byte: 1 once a draft order has been committed
    FE_CARRIEDRATINGS = 170, // byte: 1 while last season's cached ratings blend into this one's
    FE_CAREERMODE = 171,     // byte: 1 in a CAREER league (trade points, the next season)
    FE_LONGDATE = 50,        // byte: 1 dates with month names, else month/day numbers
};
// The camera views of FE_VIEWSIDE0 (fielding) and FE_VIEWSIDE1 (batting).
enum : int { FE_VIEWGROUND = 0, FE_VIEWFIELD = 1, FE_VIEWBOX = 2, FE_VIEWPRESS = 3, FE_VIEWAERIAL = 4 };

// Every named field with its width in bytes, for the check that none overlaps another.
struct FE_SettingsField {
    int offset, width;
};
inline constexpr FE_SettingsField FE_settingsFields[] = {
    {FE_LEAGUEMODE, 1},    {FE_INNINGS, 1},       {FE_INJURIES, 1},      {FE_VIEWSIDE1, 1},
    {FE_VIEWSIDE0, 1},     {FE_OPTIONSWORD, 4},   {FE_DHINFORCE, 1},     {FE_DHUNIVERSAL, 1},
    {FE_DHRULE, 1},        {FE_ERRORSOPTION, 1},  {FE_GAMEMODE, 1},      {FE_SKY, 1},           {FE_OVERCAST, 1},
    {FE_TIMEOPTION, 1},    {FE_GAMECOUNTER, 1},   {FE_SEEDWORDS, 24},    {FE_DERBYDONE, 1},
    {FE_INNINGSKEPT, 1},   {FE_SETUPTEAM0, 1},    {FE_SETUPTEAM1, 1},    {FE_SEASONPHASE, 1},
    {FE_INGAME, 1},        {FE_CONTROLPRESET, 1}, {FE_CUSTOMOPTIONS, 4}, {FE_ROSTERSCHANGED, 1},
    {FE_SCHEDULEBUILT, 1}, {FE_BRACKETGAME, 1},   {FE_ALLSTARFLAG, 1},   {FE_MANAGERMODE, 1},
    {FE_USERRECMODE, 4},   {FE_USERRECSTARTMODE, 4}, {FE_USERRECSETMODE, 4}, {FE_USERRECSEASONTEAM, 4},
    {FE_USERRECSIDE, 4},   {FE_USERRECDERBYVOID, 4}, {FE_USERRECGAMEVOID, 4}, {FE_USERRECSEASONVOID, 4},
    {FE_MANAGERSIDE, 1},   {FE_FIELDAIDBYTE, 1},  {FE_RADARBYTE, 1},     {FE_WINDBYTE, 1},
    {FE_RETURNFLOW, 1},    {FE_RETURNFLOWPOS, 1}, {FE_BALLCURSOR, 1},     {FE_TVCAMERA, 1},
    {FE_ACTIONCAMERAS, 1}, {FE_MENUEXTRA, 1},
    {FE_DRAFTED, 1},       {FE_DRAFTORDERSET, 1}, {FE_CARRIEDRATINGS, 1}, {FE_CAREERMODE, 1},
    {FE_LONGDATE, 1},
};

extern FE_Settings FE_settings;
// The selection words one screen leaves for the next: a team, a roster slot or day, the
// calling screen, and one more.
extern int32_t FE_selTeam, FE_selOther, FE_selFrom, FE_selExtra;
// 1 while a game runs (the in-game flag of the settings).
inline int FE_InGame() { return FE_settings.bytes[FE_INGAME] != 0; }
// 1 in a CAREER league; the mode travels with the league's settings in a save.
inline int FE_CareerMode() { return FE_settings.bytes[FE_CAREERMODE] == 1; }

// A fixed text field of a built-in panel table filled from its text at compile time; a text
// too long for its field is no constant expression, so a source that outgrows its panel
// stops the build.
template <size_t N> constexpr void FE_PutField(char (&field)[N], const char *text) {
    size_t n = 0;
    while (text[n]) n++;
    if (n >= N) throw "a panel text is too long for its field";
    for (size_t i = 0; i < N; i++) field[i] = i < n ? text[i] : '\0';
}
extern uint8_t FE_gameInProgress;  // a game is under way
extern int32_t FE_gameTypeWord;    // -1 when no game type has been chosen
// 1 when the game just ended is recorded in the league and the front end answered a season
// stage; the mode loop's next call goes on after the recording.
extern int32_t FE_resultRecorded;
extern uint8_t FE_linkOption;      // the next game is a link game
extern uint8_t FE_linkErrorRaised; // the link-error notice waits to be shown

// Raises the front end's link-error notice.
void FE_RaiseLinkError();
// Sets up a game between two league teams (0..31, 30 and 31 the all-star squads): clears
// the game block, gives the controllers their default sides, picks the sky, the stadium
// and the designated-hitter flags (dhLeague negative: the home team's league), innings 1,
// 3, 5, 7 or 9 and the injuries option (negative keeps either), and sets both teams up.
void FE_StartGame(int home, int visitors, int dhLeague, int dh, int innings, int injuries,
                  int unused);
// Sets the sky from the time option and an overcast choice of 0 or 1.
void FE_PickSkyCondition(int overcast);
// The three designated-hitter flags from a rule: 0 off, 1 on, other values the home team's
// league alone (league 0) uses it.
void FE_SetDHRule(int league, int home, int rule);
// The controllers' sides as a game starts: controller 0 (or the first joystick present)
// on side 0, every other on no side; the sides are kept for FE_RestoreControllers.
void FE_DefaultControllers();
void FE_SaveControllers();
void FE_RestoreControllers();
// Which side controller index (0 the keyboard, 1.. the joysticks) plays for in the game set
// up: 0 home, 1 visitors, 2 none. Indices outside 0..7 are ignored.
void FERES_SetControllerSide(int controller, int side);
extern int32_t FE_savedSides[8];
// Which controller devices are present; tests may replace it.
extern int (*FE_devicePresent)(int device);

struct FE_MenuInput;

// Runs the front end for the mode state: 0 to be called again, 1 to play a game, 2 to run
// attract mode.
int FE_Main(int modeState);
void FE_InitMenuInput(FE_MenuInput *input);
extern FE_MenuInput FE_menuInput;

// Byte offsets of the display and graphics settings the renderer reads; the 32-bit words
// are little-endian.
enum : int {
    FE_USE3DCARD = 7424,     // byte: 1 draws games through the 3D card's driver (default)
    FE_STEREOREQUEST = 7425, // byte: non-zero asks for two-eye stereo on the card
    FE_RENDERERWORD = 7428,  // the renderer of the last display set-up
    FE_DISPLAYMODE = 7432,   // four words: chosen mode index, width, height, bits
    FE_PLAYERQUALITY = 7448, // 0 high, 1 medium, 2 low
    FE_SHADOWQUALITY = 7452, // 0 high, 1 medium, 2 low, 3 off
    FE_OBJECTDETAIL = 7456,  // the software object drawing's detail
    FE_FIELDQUALITY = 7460,  // 0 high, 1 low
    FE_BALLTRAIL = 7464,     // 0 off, 1 on
};

// The display and graphics fields with their widths, checked with the others.
inline constexpr FE_SettingsField FE_displaySettingsFields[] = {
    {FE_USE3DCARD, 1},    {FE_STEREOREQUEST, 1}, {FE_RENDERERWORD, 4},
    {FE_DISPLAYMODE, 16}, {FE_PLAYERQUALITY, 4}, {FE_SHADOWQUALITY, 4},
    {FE_OBJECTDETAIL, 4}, {FE_FIELDQUALITY, 4},  {FE_BALLTRAIL, 4},
};
