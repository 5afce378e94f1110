// The in-game roster menus' shared names: position abbreviations by position code, and the
// position label of a lineup slot as the HUD and the menus show it.
#pragma once

// "C", "P", "1B", "2B", "SS", "3B", "LF", "CF", "RF", "DH", "PH", then "R", "L", "S" (bats
// right, left, switch); "-" for any other code. out holds at least 4 bytes.
void SUBMENU_PositionName(int code, char *out);
// The label of the player in lineup slot `slot` of `team` (0, 1): outside the derby the
// fielding position of the team's actor holding that slot ("PH" for a pitcher's place taken
// by a player who is not a pitcher), "-" when no actor holds it; in the derby the player's
// primary position.
void SUBMENU_FormatPosition(char *out, int team, int slot);
