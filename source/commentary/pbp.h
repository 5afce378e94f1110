// The speech commentary as the game drives it.
#pragma once

#include <cstdint>

void PBP_Init();
void PBP_Reset();
void PBP_Shutdown();
void PBP_Update(int elapsedTicks);
void PBP_SetSituation(int situation);
void PBP_SetCaption(const char *caption);
void PBP_ClearRecentAfterInning();
int PBP_StadiumFactCount(int stadium);
int PBP_StadiumFactFirst(int stadium);
void PBP_FadeSpeech(int ticks, int volume);
extern int32_t PBP_queueBusy; // non-zero while a clip is pending

// The three answers the game reads from the commentary: 1, 2 or 3 by weights 45, 35, 20;
// 1, 2 or 3 by weights 60, 30, 10; 1 when the derby's figures were remarked on.
int PBP_CpuDecisionTalk();
int PBP_NoHomerunFielded();
int DerbyStats(int batter, int homers, int attempts, int lastHomers, int lastAttempts);

// Commentary entry points: each speaks about its event. Arguments are the event's own
// (actors by index, sides, counts); callers pass what their event names.
// clang-format off
#define PBP_ENTRYPOINTS(X) \
    X(StartGame) X(StartGameQuick) X(AnnounceBatter) X(SpecialPlayerComment) X(NicknameGame) \
    X(HistoricalFactComment) X(StadiumInfo) X(StadiumCrowdComment) X(WeatherComment) X(Sponsor) \
    X(GenericOffenseGood) X(GenericOffenseBad) X(HitSpecificPitch) X(PrePitchTakePitch) \
    X(PrePitchSacBunt) X(PrePitchSqueezeBunt) X(PrePitchBunt4Hit) X(PrePitchHitNRun) \
    X(PrePitchMoveRunner) X(PrePitchSacFly) X(PrePitchIntentionalWalk) X(PickoffAttemptComment) \
    X(AnnounceBunt) X(ActiveStealComment) X(NonhitPlay) X(PBP_HitSpecificPitchLive) X(FoulBall) \
    X(Longball) X(Homerun) X(PlayHomerComment) X(NoHomeRun) X(DropPlayByPlay) \
    X(CatchPlayByPlay) X(PlayOutfieldFlyRoutine) X(PlayGroundOut) \
    X(PlayOutfieldLineDriveDiving) X(PlayLineDriveOut) X(ThrowPlayByPlay) X(TagPlayByPlay) \
    X(SafeAtBase) X(PickoffSuccessfulComment) X(InARundownComment) X(PlayCollisionComment) \
    X(RunnerScores) X(PlayHitComment) X(PlaySingleOffensive) X(PlayDoubleComment) \
    X(PlayTripleComment) X(PlayBuntComment) X(PlayErrorComment) X(PlayDoublePlay) X(DoublePlay) \
    X(PBP_DoublePlayWithOuts) X(PBP_ThreeOutPlay) X(PlayOutsAndRunners) X(PlayLastOutComment) \
    X(GoodHittingComment) X(GoodPlayExecutionComment) X(StealColor) X(PostPlayHitNRun) \
    X(PostPlaySacBunt) X(PostPlayBunt4Hit) X(PostPlaySacFlyScore) X(PostPlaySacFlyNoScore) \
    X(RandomScoreComment) X(SuggestRelief) X(PlayAfterInningComment) X(PostGame) \
    X(HomeTeamWinTunes) X(PBP_TitleWinners) X(PBP_TitleWinnerPlayer) X(ByDev) X(DerbyIntroPlay) \
    X(AnnounceDerbyBatter) X(HomeRunDerbyComment) X(DerbyHitNothingSpecial)
// clang-format on
#define PBP_DECLARE(name) void name(int a = 0, int b = 0, int c = 0, int d = 0);
PBP_ENTRYPOINTS(PBP_DECLARE)
#undef PBP_DECLARE

struct PBP_Journal {
    int32_t inits, shutdowns, updates, spoken;
    int32_t lastSituation;
};
extern PBP_Journal PBP_journal;
