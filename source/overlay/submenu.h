// The in-game roster menus' shared names: position abbreviations by position code, and the
// position label of a lineup slot as the HUD and the menus show it.
#pragma once

struct PLAYERDB_PlayerRatings;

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
