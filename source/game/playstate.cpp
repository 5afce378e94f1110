// The play-state table, and the states of a game. The states themselves are not built
// yet: each handler is an empty entry point, so a game that starts stays in state 0 until
// they exist.
#include "playstate.h"

#include "derby.h"
#include "gameblock.h"

void GAME_StateStart() {}
void GAME_StateHalfInning() {}
void GAME_StateWaitIntro() {}
void GAME_StateNewBatter() {}
void GAME_StateBatterWait() {}
void GAME_StateBatterUp() {}
void GAME_StateSettle() {}
void GAME_StatePrePitch() {}
void GAME_StateBuntComment() {}
void GAME_StateStrategy() {}
void GAME_StatePitch() {}
void GAME_StatePickoff() {}
void GAME_StatePitchFlight() {}
void GAME_StateStrike() {}
void GAME_StateBall() {}
void GAME_StateAfterPitch() {}
void GAME_StateBallInPlay() {}
void GAME_StatePlay() {}
void GAME_StateHomeRun() {}
void GAME_StateHomeRunTrot() {}
void GAME_StateAwardBases() {}
void GAME_StateAdvance() {}
void GAME_StateWalk() {}
void GAME_StateTakeFirst() {}
void GAME_StateFielding() {}
void GAME_StatePlayComment() {}
void GAME_StatePostPlay() {}
void GAME_StateRecordPlay() {}
void GAME_StateStep28() {}
void GAME_StateWaitNotice() {}
void GAME_StateNextPitch() {}
void GAME_StateHalfEnd() {}
void GAME_StateBetweenHalves() {}
void GAME_StateSeventhInning() {}
void GAME_StateGameOver() {}
void GAME_StateGameOverWait() {}
void GAME_StateCelebration() {}
void GAME_StateFinish() {}
void GAME_StateManagerWait() {}

GAME_StateHandler GAME_stateHandlers[GAME_STATES] = {
    GAME_StateStart, GAME_StateHalfInning, GAME_StateWaitIntro, GAME_StateNewBatter,
    GAME_StateBatterWait, GAME_StateBatterUp, GAME_StateSettle, GAME_StatePrePitch,
    GAME_StateBuntComment, GAME_StateStrategy, GAME_StatePitch, GAME_StatePickoff,
    GAME_StatePitchFlight, GAME_StateStrike, GAME_StateBall, GAME_StateAfterPitch,
    GAME_StateBallInPlay, GAME_StatePlay, GAME_StateHomeRun, GAME_StateHomeRunTrot,
    GAME_StateAwardBases, GAME_StateAdvance, GAME_StateWalk, GAME_StateTakeFirst,
    GAME_StateFielding, GAME_StatePlayComment, GAME_StatePostPlay, GAME_StateRecordPlay,
    GAME_StateStep28, GAME_StateWaitNotice, GAME_StateNextPitch, GAME_StateHalfEnd,
    GAME_StateBetweenHalves, GAME_StateSeventhInning, GAME_StateGameOver, GAME_StateGameOverWait,
    GAME_StateCelebration, GAME_StateFinish, DERBY_StateSetup, DERBY_StateHitterUp,
    DERBY_StateSimulateTurn, DERBY_StateReady, DERBY_StateTurnStart, DERBY_StatePitch,
    DERBY_StatePitchFlight, DERBY_StateNoContact, DERBY_StateAfterPitch, DERBY_StateContact,
    DERBY_StateBallFlight, DERBY_StateResult, DERBY_StateResults, DERBY_StateFinish,
    DERBY_StateTurnEnd,
    // 53..82: none
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    GAME_StateManagerWait};
static_assert(sizeof(GAME_stateHandlers) / sizeof(GAME_stateHandlers[0]) == GAME_STATES);

int16_t GAME_momentum = 0;

void GAME_SetState(int state) {
    GAME_block.stateHandler = state;
    GAME_block.playState = uint8_t(state);
}

void GAME_CallStateHandler() {
    const int32_t state = GAME_block.stateHandler;
    if (state < 0 || state >= GAME_STATES) return;
    if (GAME_StateHandler handler = GAME_stateHandlers[state]) handler();
}

// Filled by the play states' work.
int32_t GAME_battedBallZone = 0;
int GAME_BattedBallZone(int32_t, int32_t, int) { return GAME_battedBallZone; }
