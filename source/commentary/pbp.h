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

// Commentary entry points: each speaks about its event. Arguments are the event's own.
#define PBP_ENTRYPOINTS(X)                                                                         \
    X(StartGame)                                                                                   \
    X(StartGameQuick) X(AnnounceBatter) X(SpecialPlayerComment) X(NicknameGame)                    \
        X(HistoricalFactComment) X(StadiumInfo) X(StadiumCrowdComment) X(WeatherComment)           \
            X(Sponsor) X(PitchComment) X(BallComment) X(StrikeComment) X(FoulComment)              \
                X(HitComment) X(OutComment) X(RunScores) X(HomeRunCall) X(InningEnd) X(PostGame)   \
                    X(HomeTeamWinTunes) X(AnnounceDerbyBatter) X(DerbyIntroPlay) X(PitchingChange) \
                        X(Substitution)
#define PBP_DECLARE(name) void name(int a = 0, int b = 0, int c = 0, int d = 0);
PBP_ENTRYPOINTS(PBP_DECLARE)
#undef PBP_DECLARE

struct PBP_Journal {
    int32_t inits, shutdowns, updates, spoken;
    int32_t lastSituation;
};
extern PBP_Journal PBP_journal;
