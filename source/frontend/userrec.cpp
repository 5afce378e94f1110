// The user records' mode operations. The records screen and file are still to come: the
// game's start and end reports are noted for tests.
#include "userrec.h"

#include "fe.h"
#include "gameblock.h"
#include "gamestate.h"
#include "league.h"
#include "season.h"

USERREC_Journal USERREC_journal{};

int32_t FE_userRecordMode = 0;

int32_t USERREC_Field(int offset) { return int32_t(FE_settings.word(offset)); }
void USERREC_SetField(int offset, int32_t value) { FE_settings.setword(offset, uint32_t(value)); }

namespace {

void setMode(int32_t m) {
    FE_userRecordMode = m;
    USERREC_SetField(FE_USERRECMODE, m);
    USERREC_SetField(FE_USERRECSTARTMODE, m);
    USERREC_SetField(FE_USERRECSETMODE, m);
}

} // namespace

void USERREC_CheckGame(int flag) {
    USERREC_journal.checks++;
    USERREC_journal.lastFlag = flag;
}

int USERREC_FindUserController() {
    USERREC_journal.finds++;
    int side = -1;
    for (int c = 0; c < 8; c++)
        if (GAME_state[GAME_CONTROLLERSIDES + c] != 2) {
            side = GAME_state[GAME_CONTROLLERSIDES + c];
            break;
        }
    USERREC_SetField(FE_USERRECSIDE, side);
    if (side < 0) {
        USERREC_SetField(FE_USERRECGAMEVOID, 1);
        USERREC_SetField(FE_USERRECSEASONVOID, 1);
    }
    return side;
}

void USERREC_SetMode(int mode) {
    if (mode != 1 && mode != 2) {
        USERREC_ClearMode();
        return;
    }
    setMode(mode);
    USERREC_SetField(FE_USERRECGAMEVOID, 0);
    USERREC_SetField(FE_USERRECSEASONVOID, 0);
}

void USERREC_ClearMode() {
    setMode(0);
    USERREC_SetField(FE_USERRECGAMEVOID, 1);
    USERREC_SetField(FE_USERRECSEASONVOID, 1);
}

void USERREC_Restore() {
    if (FE_userRecordMode == 0) return;
    USERREC_SetField(FE_USERRECGAMEVOID, 0);
    USERREC_SetField(FE_USERRECSEASONVOID, 0);
}

void USERREC_VoidGame() {
    USERREC_journal.voided++;
    USERREC_SetField(FE_USERRECGAMEVOID, 1);
    USERREC_SetField(FE_USERRECSEASONVOID, 1);
}

void USERREC_VoidSeason() { USERREC_SetField(FE_USERRECSEASONVOID, 1); }

int USERREC_IsGameCounted() { return USERREC_Field(FE_USERRECGAMEVOID) == 0; }

void USERREC_NoteSeasonSetting() {
    USERREC_SetField(FE_USERRECSEASONTEAM, SEASON_GetUserTeam(0));
}
