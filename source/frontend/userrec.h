// The user records: the mode operations that keep, across the screens and the game, whether
// the current game and season still count for the user's records.
#pragma once

#include <cstdint>

// The game's report at its start (1) and end (0); the records screen and file come later.
void USERREC_CheckGame(int flag);
// The side of the first controller on a side, kept as the user's side; -1 (and the game and
// season void) when no controller plays.
int USERREC_FindUserController();
// Mode 1 (Pro) or 2 (All-Star) switches the records on; any other value clears them.
void USERREC_SetMode(int mode);
void USERREC_ClearMode();
// With a mode set, the game and season count again.
void USERREC_Restore();
void USERREC_VoidGame();
void USERREC_VoidSeason();
int USERREC_IsGameCounted();
// Notes the user's team of the season.
void USERREC_NoteSeasonSetting();

struct USERREC_Journal {
    int32_t checks, finds, voided;
    int32_t lastFlag;
};
extern USERREC_Journal USERREC_journal;

// 0 off, 1 user records under the Pro preset, 2 under the All-Star preset; kept in the
// settings block too (FE_USERRECMODE), which USERREC_SetMode and USERREC_ClearMode write.
extern int32_t FE_userRecordMode;
// The other user-record fields of the settings block (32-bit words).
int32_t USERREC_Field(int offset);
void USERREC_SetField(int offset, int32_t value);
