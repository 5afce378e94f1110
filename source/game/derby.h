// The Home Run Derby: hitters of side 0 take turns against side 1's pitcher with nobody in
// the field. Its set-up is the match set-up's derby record (ROSTER_derbyRecord); its
// figures are DERBY_state, kept after the game for the front end to read.
#pragma once

#include <cstdint>

constexpr int DERBY_HITTERS = 8;
// The longest home run the game can measure, in feet: a ball's carry is a 16-bit count of
// sixteenths of a foot.
constexpr int DERBY_MAXFEET = INT16_MAX / 16;

struct DERBY_State {
    // Per hitter.
    uint16_t homeRuns[DERBY_HITTERS];
    uint16_t longest[DERBY_HITTERS]; // feet; his longest ball in play until his first homer
    uint16_t bestStreak[DERBY_HITTERS];
    uint32_t total[DERBY_HITTERS]; // feet of all his home runs
    // The current turn.
    int16_t hitter;
    uint16_t count;   // pitches or outs used
    uint16_t streak;  // home runs in a row
    int16_t distance; // feet of the ball in flight
    uint8_t homeRunMark;
    uint8_t remarkMarks[2];               // the ball in flight's commentary marks
    uint8_t countsMark;                   // the last pitch counts against the turn
    uint16_t remarkHomeRuns, remarkCount; // the figures the last remark on the turn spoke of
    int32_t landingTimer;                 // ticks since the ball's first bounce
    int32_t resultsTimer;                 // ticks of the results screen
    // The options saved at the start and put back at the end.
    uint8_t savedHand, savedPitch, savedSpare;
    uint8_t lastHand; // the pitcher's hand at the last pitch, 255 none yet
};
extern DERBY_State DERBY_state;

// The derby's options, as the settings screens leave them: the pitcher's hand (0 right, 1
// left, 2 a random hand each pitch), the pitch (15 the computer pitcher chooses, 14 a
// random type, other values that type) and one more byte the screens keep.
extern uint8_t DERBY_handOption, DERBY_pitchOption, DERBY_spareOption;

// Accessors of the overlays and the front end.
int DERBY_LimitKind(); // 1 by pitches, 0 by outs
int DERBY_CurrentHitter();
int DERBY_TurnCount();
int DERBY_HitterHomeRuns();
int DERBY_HitterStreak(); // the current hitter's best streak
int DERBY_HitterIsHuman();
// The current hitter's total home-run distance; his longest through the pointer (-1 when
// he has no home run).
int DERBY_LongestHomeRun(int *longest);

void DERBY_Start();
void DERBY_End();
void DERBY_SetPitcherHand();
int DERBY_BatterLeaves();
// A whole turn of a hitter without a controller, from his ratings.
void DERBY_SimulateTurn(int hitter);

void DERBY_StateSetup();
void DERBY_StateHitterUp();
void DERBY_StateSimulateTurn();
void DERBY_StateReady();
void DERBY_StateTurnStart();
void DERBY_StatePitch();
void DERBY_StatePitchFlight();
void DERBY_StateNoContact();
void DERBY_StateAfterPitch();
void DERBY_StateContact();
void DERBY_StateBallFlight();
void DERBY_StateResult();
void DERBY_StateResults();
void DERBY_StateFinish();
void DERBY_StateTurnEnd();
