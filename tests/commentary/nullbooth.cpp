// A booth that says nothing: every entry point the game calls, each silent, with only the
// answers the game keeps drawn as the commentary draws them (one draw of the game's generator
// each). Linked in place of the commentary's builders, it shows that what the booth says never
// moves the game.
#include "pbp.h"
#include "random.h"

#include <cstdint>
#include <cstdio>

// Nothing in this file writes it again, so it stays at zero unless other code sets it, which
// agrees with PBP_SpeechIdle always answering 1.
int32_t PBP_queueBusy = 0;
// Counts the generator draws made here: one for each weighted answer and one for each DerbyStats
// call that gets past its first check. It has external linkage because nullbooth_test declares it
// extern, clears it before the game and expects it above zero afterwards.
int nullbooth_decisions = 0;

namespace {

// Answers 1, 2 or 3 with the given percentages, the third taking what is left of 100. With 45 and
// 35, r from 0 to 44 gives 1, 45 to 79 gives 2 and 80 to 99 gives 3. Exactly one draw is made
// whatever the answer, so the generator moves equally far each time.
int weighted(int first, int second) {
    nullbooth_decisions++;
    const int r = int(randnext() % 100);
    return r < first ? 1 : r < first + second ? 2 : 3;
}

} // namespace

// pbp_test expects these shares, 45/35/20 here and 60/30/10 below. Other weights could also change
// the outcome that pbpgame_test compares byte for byte with the real booth's game.
int PBP_CpuDecisionTalk() { return weighted(45, 35); }
int PBP_NoHomerunFielded() { return weighted(60, 30); }

// The derby keeps whether its figures were remarked on: the same coin and counts decide.
int DerbyStats(int, int homers, int attempts, int lastHomers, int lastAttempts) {
    // This must return before the draw: no attempts, or figures equal to the last ones, leave both
    // generator and counter untouched.
    if (attempts == 0 || (homers == lastHomers && attempts == lastAttempts)) return 0;
    nullbooth_decisions++;
    // One draw serves two choices: bit 0 is the coin, and the bits above it settle the one-in-four
    // case below. A second draw would put the generator out of step.
    const uint32_t r = randnext();
    if (!(r & 1)) return 0;
    // Tested before the table limits, which would refuse these figures: 16 homers in 17 attempts
    // gives 1 here, but the last line would give 0 for more than 14.
    if ((homers >= 10 && attempts - homers < 2) || (homers > 25 && (r >> 1) % 4 == 0)) return 1;
    if (attempts < 3 && (homers == 1 || homers == 2)) return 1;
    // The remaining figures must fit a table of up to 14 homers and 14 attempts: 3 of 5 gives 1,
    // 12 of 20 gives 0.
    return homers > 14 || attempts > 14 || homers < 0 || homers > attempts ? 0 : 1;
}

// Nothing is ever queued: the booth is idle, has no speech time and no facts to tell.
int PBP_SpeechIdle() { return 1; }
int32_t PBP_SpeechTime() { return -10; }
FILE *PBP_GetTranscript() { return nullptr; }
int PBP_StadiumFactCount(int) { return 0; }
// No draw is made for a pick; -1 is no valid index, in keeping with the count of zero.
int PBP_StadiumFactPick(int) { return -1; }

// From here on the entry points ignore their arguments and touch neither generator nor counter.
// Parameter lists must match the declarations callers use, since C++ would otherwise define a
// separate overload and leave the call unresolved at link time.
int ActiveStealComment(int) { return 0; }
int PBP_InjuryOnPlay(int) { return 0; }
int AnnounceBatter(int, int, int) { return 0; }
int AnnounceBunt(int, int, int) { return 0; }
int AnnounceDerbyBatter(int, int, int) { return 0; }
int ByDev(int) { return 0; }
int CatchPlayByPlay(int, int, int) { return 0; }
int DerbyHitNothingSpecial(int, int, int, int, int, int) { return 0; }
int DerbyIntroPlay(int) { return 0; }
int DoublePlay() { return 0; }
int DropPlayByPlay(int, int, int) { return 0; }
int FoulBall(int) { return 0; }
int GenericOffenseBad(int) { return 0; }
int GenericOffenseGood(int) { return 0; }
int GoodHittingComment(int) { return 0; }
int GoodPlayExecutionComment(int) { return 0; }
int HistoricalFactComment() { return 0; }
int HitSpecificPitch(int) { return 0; }
int HitSpecificPitchImmediate(int, int, int, int) { return 0; }
int HomeRunDerbyComment(int, int, int) { return 0; }
int HomeTeamWinTunes() { return 0; }
int Homerun(int, int, int) { return 0; }
int InARundownComment() { return 0; }
int LeaderComment(int, int, int, int) { return 0; }
int Longball(int) { return 0; }
int NicknameGame() { return 0; }
int NoHomeRun(int) { return 0; }
int NonhitPlay(int, int, int, int, int, int, int, int, int, int) { return 0; }
void PBP_ClearRecentAfterInning() {}
int PBP_DoublePlayWithOuts(int, int, int, int, int, int, int) { return 0; }
void PBP_FadeSpeech(int, int) {}
int PBP_GetSituation() { return 0; }
int PBP_GetPlayingSituation() { return 0; }
int PBP_HitSpecificPitchLive(int, int, int, int) { return 0; }
// These calls keep no state, so their order and number make no difference here.
void PBP_Hold() {}
void PBP_Init() {}
void PBP_Reset() {}
void PBP_SetCaption(const char *) {}
void PBP_SetSituation(int) {}
void PBP_Shutdown() {}
int PBP_ThreeOutPlay() { return 0; }
int PBP_TitleWinnerPlayer(int) { return 0; }
int PBP_TitleWinners(int) { return 0; }
void PBP_Update(int) {}
int PickoffAttemptComment(int, int) { return 0; }
int PickoffSuccessfulComment(int) { return 0; }
int PlayAfterInningComment(int, int, int, int, int, int, int, int, int, int, int, int, int, int,
                           int, int) {
    return 0;
}
int PlayBuntComment(int) { return 0; }
int PlayCollisionComment(int) { return 0; }
int PlayDoubleComment(int, int, int) { return 0; }
int PlayDoublePlay(int) { return 0; }
int PlayErrorComment(int, int, int) { return 0; }
int PlayGroundOut(int) { return 0; }
int PlayHitComment(int, int, int, int, int, int, int) { return 0; }
int PlayHomerComment(int, int, int, int) { return 0; }
int PlayLastOutComment(int, int, int, int, int, int) { return 0; }
int PlayLineDriveOut() { return 0; }
int PlayOutfieldFlyRoutine() { return 0; }
int PlayOutfieldLineDriveDiving() { return 0; }
int PlayOutsAndRunners(int, int, int, int) { return 0; }
int PlaySingleOffensive(int, int) { return 0; }
int PlayTripleComment(int, int) { return 0; }
int PostGame(int, int, int, int, int, int, int) { return 0; }
int PostPlayBunt4Hit() { return 0; }
int PostPlayHitNRun(int, int) { return 0; }
int PostPlaySacBunt(int, int, int, int, int) { return 0; }
int PostPlaySacFlyNoScore(int) { return 0; }
int PostPlaySacFlyScore(int) { return 0; }
int PrePitchBunt4Hit() { return 0; }
int PrePitchHitNRun() { return 0; }
int PrePitchIntentionalWalk(int) { return 0; }
int PrePitchMoveRunner(int, int, int, int) { return 0; }
int PrePitchSacBunt() { return 0; }
int PrePitchSacFly(int) { return 0; }
int PrePitchSqueezeBunt() { return 0; }
int PrePitchTakePitch() { return 0; }
// Even this one draws nothing; a draw would shift every later result taken from the game's
// generator.
int RandomScoreComment(int, int) { return 0; }
int ReplayComment() { return 0; }
int RunnerScores(int) { return 0; }
int SafeAtBase(int) { return 0; }
int SpecialPlayerComment(int) { return 0; }
int Sponsor() { return 0; }
int StadiumCrowdComment(int, int) { return 0; }
// Returns without consulting PBP_StadiumFactCount or PBP_StadiumFactPick.
int StadiumInfo(int) { return 0; }
int StartGame(int, int, int, int, int, int, int, int, int, int) { return 0; }
int StartGameQuick() { return 0; }
int StealColor(int, int, int, int, int, int, int, int) { return 0; }
int Substitution(int, int) { return 0; }
int SubstitutionPreamble(int, int, int, int) { return 0; }
int SuggestRelief() { return 0; }
int TagPlayByPlay(int, int, int, int) { return 0; }
int ThrowPlayByPlay(int) { return 0; }
int WeatherComment(int, int) { return 0; }
