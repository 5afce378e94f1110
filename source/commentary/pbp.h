// The speech commentary as the game drives it: the clip queue and its feeder, the speech
// clock, variant picking, the commentary's own random numbers and the event entry points.
#pragma once

#include <cstdint>
#include <cstdio>

// ---- The clip queue and the feeder ---------------------------------------------------

constexpr int PBP_QUEUESLOTS = 32;
constexpr int PBP_CAPTIONSIZE = 25;        // 24 characters and the zero
constexpr int32_t PBP_LASTCLIP = 13466;    // clips 0..13466 have an offset
constexpr int32_t PBP_OFFSETBYTES = 40401; // three bytes a clip
constexpr int32_t PBP_SENTENCEEND = -1;
constexpr int32_t PBP_SILENCETICKS = 1800; // 30 seconds of quiet bring clip 0
constexpr int PBP_TOPSITUATION = 29;       // set after every sentence end

// The engine's one record.
struct PBP_ClipQueue {
    int32_t value[PBP_QUEUESLOTS];     // byte offset in the speech bank, or -1 (sentence end)
    int32_t situation[PBP_QUEUESLOTS]; // the current situation when the slot was written
    int32_t clip[PBP_QUEUESLOTS];      // the clip number (for the speech clock and the transcript)
    char caption[PBP_QUEUESLOTS][PBP_CAPTIONSIZE];
    char currentCaption[PBP_CAPTIONSIZE];
    char playingCaption[PBP_CAPTIONSIZE];
    int32_t playingSituation;
    int32_t currentSituation;
    int32_t readIndex, writeIndex;
    int32_t handedOver;     // clips given to the stream and not yet counted off
    int32_t silence;        // game ticks of idle stream
    const uint8_t *offsets; // the offset table, null while not loaded
    int32_t refusing;       // 1 while the ring refused a clip of the sentence being built
    int32_t clock;          // game ticks of speech handed over and not yet played
    int32_t ticks;          // game ticks the feeder has run since the game's reset
    int32_t partial;        // 1 when the stream refused a clip inside the sentence handed over
};
extern PBP_ClipQueue PBP_queue;
// Game ticks of each clip, from its span in the speech bank (loaded with the table).
extern int16_t PBP_clipTicks[PBP_LASTCLIP + 1];

void PBP_Init();
void PBP_Reset();
void PBP_Shutdown();
// Once a frame with the frame's game ticks: the audio front's service, then the feeder and
// the speech clock step once per tick.
void PBP_Update(int elapsedTicks);
void PBP_QueueClip(int32_t clip);
void PBP_SetSituation(int situation);
void PBP_SetCaption(const char *caption);
int PBP_GetSituation();
int PBP_GetPlayingSituation(); // the situation of the clip last handed to the stream
const char *PBP_GetCaption();
const char *PBP_GetPlayingCaption();
int32_t PBP_ClipOffset(int32_t clip);
void PBP_Hold();
void PBP_FadeSpeech(int ticks, int volume);

// What the game reads of the speech, answered from the speech clock so that it never
// depends on the audio device. Without presentation the game hears nothing: idle, -10.
int PBP_SpeechIdle();
// The speech clock alone: 1 when every clip handed over has played.
int PBP_SpeechIdleClock();
// In the streamer's units (15 a second): speech still to play, 0 when drained.
int32_t PBP_SpeechTime();
extern int32_t PBP_queueBusy; // non-zero while speech is queued or playing

// The game ticks a clip of so many bytes in the speech bank lasts (the data builder and the
// engine share it).
int32_t PBP_TicksForSpan(int32_t bytes);

// The transcript: each sentence handed over is printed to the sink (tick, situation,
// caption, then each clip's voice and text from the bank's list). With a sink a game
// without presentation runs the queue and the feeder on the speech clock alone; the game
// still reads no speech. Null turns it off.
void PBP_SetTranscript(FILE *sink);
FILE *PBP_GetTranscript();

// ---- Variant picking -------------------------------------------------------------------

struct PBP_ChoiceRecord {
    int8_t first, last, weight;
};
static_assert(sizeof(PBP_ChoiceRecord) == 3);
struct PBP_WideChoiceRecord {
    int16_t first, last, weight;
};
static_assert(sizeof(PBP_WideChoiceRecord) == 6);

int32_t PBP_PickVariant(const PBP_ChoiceRecord *set, uint8_t *history, int32_t total, int32_t n);
// The wide picker keeps a history of 16-bit entries: entry 0 the write slot, 1..N picks.
int32_t PBP_PickVariantWide(const PBP_WideChoiceRecord *set, uint16_t *history, int32_t total,
                            int32_t n);
void PBP_ClearHistory(uint8_t *history, int32_t n);
void PBP_ClearHistoryWide(uint16_t *history, int32_t n);

// The commentary's own generator: every variant, gate and coin draws it. Seeded at each
// game's reset from the game's seed words, which it reads and never draws.
uint32_t PBP_Random();
void PBP_SeedRandom(const uint32_t words[6]);
// The one draw of the game's generator for a decision whose result the game keeps.
uint32_t PBP_DecisionDraw();

// ---- Game services -----------------------------------------------------------------

void PBP_ClearRecentAfterInning();
int PBP_StadiumFactCount(int stadium);
int PBP_StadiumFactFirst(int stadium);
// A fact of the stadium drawn from the commentary's own generator (the first fact plus a draw
// modulo the count), -1 for a stadium without facts; the game's numbers never depend on it.
int PBP_StadiumFactPick(int stadium);

// The three answers the game reads from the commentary: 1, 2 or 3 by weights 45, 35, 20;
// 1, 2 or 3 by weights 60, 30, 10; 1 when the derby's figures were remarked on. The first
// takes exactly one draw of the game's generator, before anything else, in every mode.
int PBP_CpuDecisionTalk();
int PBP_NoHomerunFielded();
int DerbyStats(int batter, int homers, int attempts, int lastHomers, int lastAttempts);

// ---- Phrase builders' shared operations -----------------------------------------------------

struct PBP_Phrase;
// Draws the phrase's variant (its history remembers it) and answers the value.
int32_t PBP_PickPhrase(const PBP_Phrase &phrase);
// The clip of a variant of the phrase.
int32_t PBP_PhraseClip(const PBP_Phrase &phrase, int32_t value);
// Draws and queues the phrase: answers the clip queued.
int32_t PBP_SayPhrase(const PBP_Phrase &phrase);
// A uniform value 0..n - 1 and a coin, without a history.
int32_t PBP_Uniform(int32_t n);
int32_t PBP_Coin();
void PBP_QueueName(int id);
void PBP_QueueNameAlt(int id);
void PBP_QueueNameOrRole(int id, int variant);
void PBP_QueuePlayName(int id, int form, int variant);
int32_t PBP_StarterRemark(int id, int attribute, int kind);
// An entry point's close: the sentence end (counted in the journal), then its result.
int32_t PBP_EndSentence(int32_t result);
// Table places: hits for at-bats (1..14 at-bats), a score (high above low, 1..10), the
// call list entry of a pitch kind (from 1) and zone (-1 none), a fair ball's contact clip.
int32_t PBP_HitsForAtBatsIndex(int atBats, int hits);
int32_t PBP_ScoreIndex(int high, int low);
int32_t PBP_PitchCallClip(int kind, int zone);
int32_t PBP_ContactClip(int contactClass, int zone, int fast, int gameValue);
// The particular starters' remark table (speech/zpbypstr.dat): pairs {id, count} ended by
// {0, 0}. Loaded at each game's start; a missing or bad file leaves only the terminator.
struct PBP_StarterPair {
    int32_t id, count;
};
constexpr int PBP_STARTERPAIRS = 88;
extern PBP_StarterPair PBP_starterRemarks[PBP_STARTERPAIRS + 1];
// 1 when the file was read and checked (0 and a message on standard error otherwise).
int PBP_LoadStarterRemarks();
// The pairs of a remark table of size bytes into pairs (ended by {0, 0}): null when taken,
// else what is wrong, with *pair the pair where it was found (pairs then all {0, 0}). A
// table is refused when it has no terminating pair, more than 88 pitchers, or a pair of a
// negative id, of no clips or of more clips than the remarks have left.
const char *PBP_ReadStarterPairs(const uint8_t *bytes, int32_t size,
                                 PBP_StarterPair pairs[PBP_STARTERPAIRS + 1], int32_t *pair);
// The clip offset table (speech/zpbypdat.off): three big-endian bytes a clip, the offset in
// the bank divided by 256. PBP_TableOffset reads clip's offset of a table of at least
// PBP_OFFSETBYTES; PBP_CheckOffsetTable answers null for a table that long whose every
// offset lies inside a bank of banksize bytes, else what is wrong (*clip the clip, or -1).
int32_t PBP_TableOffset(const uint8_t *table, int32_t clip);
const char *PBP_CheckOffsetTable(const uint8_t *table, int32_t size, int32_t banksize,
                                 int32_t *clip);

// ---- Phrase conditions --------------------------------------------------------------------

int PBP_BatterAtBats();
int PBP_BatterHits();
int PBP_BatterRuns();
int PBP_BatterSteals();
int PBP_BatterHomeRuns();
int PBP_BatterRbi();
int PBP_BatterWalks();
int PBP_PitcherWalks();
int PBP_PitcherStrikeouts();
int PBP_SideOfTeam(int team);
int PBP_TeamHomeRunsToday(int team);
int PBP_TeamHits(int team);
int PBP_TeamOrderA(int team);
int PBP_TeamOrderB(int team);
int PBP_PersonRole(int id);
int PBP_PlayerTrend(int side, int slot);
int PBP_TeamTrend(int side);
int PBP_RandomMarkedPlayer(int side);
int PBP_PitchCallClass();
int PBP_PitcherForm();
int PBP_IntentionalWalkOrdered();
int PBP_InningHits();
int PBP_InningHomeRuns();
int PBP_InningCode56();
int PBP_ThreeCodeInning(int current);
int PBP_AfterInningRemark();
// The earned-run average x 100 of counts 54 and 55 (27 x 55 / 54 as an average), 0 with
// no outs recorded.
int32_t PBP_EarnedRunAverage100(int32_t outs54, int32_t runs55);

// ---- Batter, pitch and pre-pitch events -----------------------------------------------------
// Each runs its builder and closes the sentence (the entry points below).

int AnnounceBatter(int batter, int team, int first);
int GenericOffenseGood(int flag);
int GenericOffenseBad(int flag);
int HitSpecificPitch(int pitchKind);
int HitSpecificPitchImmediate(int zero, int pitchKind, int inning = 0, int stat = 0);
int PrePitchBunt4Hit();
int PrePitchSqueezeBunt();
int PrePitchSacBunt();
int PrePitchHitNRun();
int PrePitchTakePitch();
int PrePitchSacFly(int flag);
int PrePitchIntentionalWalk(int flag);
int PrePitchMoveRunner(int inning, int innings, int runs, int otherRuns);
int AnnounceBunt(int flag, int kind, int person);
int PickoffAttemptComment(int base, int attempt);
int ActiveStealComment(int kind);
// The call of a pitch not put in play, with the count after it. Pitch kinds count from 1
// (the game's pitch byte + 1; 0 none); zone = height row x 4 + place across (0..11).
// Outcome kinds: 0 none, 1 hit by pitch, 2 ball four, 3 struck out swinging, 4 struck out
// looking, 5 struck out bunting, 6 a foul, 7 a foul tip; x1: -1 a wild swing, 1 a late
// swing; x2: 1 when the bases were full; x3: the pitcher's strike share 0..100.
int NonhitPlay(int batter, int pitcher, int pitchKind, int zone, int balls, int strikes,
               int outcome, int x1 = 0, int x2 = 0, int x3 = 0);
int RandomScoreComment(int runsX, int runsY);
int PBP_HitSpecificPitchLive(int contactClass, int zone, int fast, int gameValue = 0);
int Longball(int derby);
int ByDev(int code);

// ---- The ball in play and after the play -----------------------------------------------------

int FoulBall(int kind);
int NoHomeRun(int kind);
int DropPlayByPlay(int flag, int person, int value = 0);
// flag: a catch at the wall (the fielder named for sure); kind: 1 a fly ball, 0 a line
// drive, -1 a pop-up in the infield, -2 a running catch.
int CatchPlayByPlay(int flag, int kind, int person);
int PlayOutfieldFlyRoutine();
int PlayOutfieldLineDriveDiving();
int PlayLineDriveOut();
int PlayGroundOut(int kind);
int PBP_GroundOutKind(int kind);
// base: 0 the cut-off man, 1 to 3 the bases, 4 the plate.
int ThrowPlayByPlay(int base);
// kind: 0 a force out, 1 a tag (code 1 on a runner going for the base, others on one caught
// off it), 2 a tag at the plate, others any tag; person: the fielder.
int TagPlayByPlay(int kind, int unused, int person, int code);
int SafeAtBase(int base);
int InARundownComment();
int PickoffSuccessfulComment(int base);
int PlayCollisionComment(int kind);
int RunnerScores(int runs);
int Homerun(int slam, int team, int flag);
int PlayHomerComment(int kind, int flagA, int value, int flagB);
int PlayBuntComment(int kind);
int PlayErrorComment(int errors, int person, int flag);
int PlayDoublePlay(int flag);
int PBP_ThreeOutPlay();
int PBP_DoublePlayWithOuts(int outs, int flag, int kind, int unused1, int unused2, int flag2,
                           int flag3);
int DoublePlay();
int PlayHitComment(int flagA, int batter, int unused1, int team, int hitKind, int runsHome,
                   int unused2);
int PlaySingleOffensive(int value, int kind);
int PlayDoubleComment(int flag1, int flag2, int flag3);
int PlayTripleComment(int flag1, int flag2);
int GoodHittingComment(int flag);
int GoodPlayExecutionComment(int flag);
int PostPlayHitNRun(int a, int b);
int PostPlaySacFlyNoScore(int a);
int PostPlaySacFlyScore(int flag);
int PostPlayBunt4Hit();
int PostPlaySacBunt(int a, int b, int kind, int c, int d);
int StealColor(int kind, int runner, int countA, int countB, int v5, int v6, int v7, int v8);
int PlayOutsAndRunners(int outs, int first, int second, int third);
int PlayLastOutComment(int a, int b, int c, int d, int e, int f);
int SuggestRelief();
// who: 0..4, 2 the batter.
int PBP_InjuryOnPlay(int who);
int PBP_GameTilt();
// The person id of a side's roster slot (0 when there is none).
int PBP_SlotPlayer(int side, int slot);

// ---- The opening and the final --------------------------------------------------------------

// mode: the front end's game mode (0 exhibition, 1 season, 2 playoffs, 3 series, 4 all-star);
// round: the playoff round; flag: bit 0 a night game; team0 at home, team1 the visitors;
// last: 1 to let the opening tell the matchup in place of the pitcher.
int StartGame(int mode, int round, int flag, int season1, int season2, int team0, int team1,
              int pitcherId, int attribute, int last);
int StartGameQuick();
// ending: 1..4 how it ended, 5 and 6 a title won; remark: 1..4 a remark on the game, said
// when count (the regulation innings) is 5 or more.
int PostGame(int team0, int team1, int runs0, int runs1, int ending, int remark, int count);
int HomeTeamWinTunes();
int PBP_PlayerTrendRemark(int side, int slot);

// ---- The derby, the weather and the crowd ----------------------------------------------------

// weather: bit 1 a day game, bit 0 an overcast sky.
int WeatherComment(int windy, int weather);
void PBP_WeatherRemark(int windy, int weather);
// index: a team (-1 none); kind 1, 3 or 7.
int StadiumCrowdComment(int index, int kind);
// kind: 1 the regular format, 2 a tournament.
int DerbyIntroPlay(int kind);
// flag: the first hitter; other: the hitter on deck (0 none).
int AnnounceDerbyBatter(int batter, int flag, int other);
// kind: 0 a ground ball, 1 a pop-up, 2 a foul, others any drive that stayed in.
int DerbyHitNothingSpecial(int unused, int kind, int windy, int weather, int crowd, int flag);
int HomeRunDerbyComment(int person, int distance, int best);

// ---- Titles ------------------------------------------------------------------------------------

int PBP_TitleWinnerPlayer(int person);
int PBP_TitleWinners(int team);

// ---- The end of each half inning --------------------------------------------------------------

// inning from 1, innings the regulation count; full: the home side (side 0) has just batted;
// flag0, flag1: 1 for the side that scored in the half, -1 for the side scored on, else 0;
// firstEnd: the first inning's end; late: the score remark's flag; stopWeather: 1 under a roof.
int PlayAfterInningComment(int inning, int innings, int full, int team0, int team1, int flag0,
                           int flag1, int runs0, int runs1, int firstEnd, int value, int late,
                           int unused, int windy, int weather, int stopWeather);
// team, value, flag, side flag: the remark on how the chosen side stands.
int PBP_ScoreRemark(int team, int value, int flag, int sideFlag);
int Sponsor();
// fact: the fact's number from the park's pick (0..767); -1 (a park without facts) or any
// other number says nothing.
int StadiumInfo(int fact);
// A remark of the player's own for the league's particular players (ids 801..824 but 811
// and 822); any other id a pause.
int SpecialPlayerComment(int id);
// A nickname of one of the league's players, with a lead-in.
int NicknameGame();
// A fact from the league's history (one of 310, none of the last twenty said again), mostly
// with a lead-in and a tail.
int HistoricalFactComment();
// The two remarks without their sentence end, for the booth between innings.
void PBP_NicknameRemark();
void PBP_HistoricalFactRemark();
int PBP_TeamFormRemark(int side);

// ---- The league leaders, the replay and the substitutions ---------------------------------------

// person: the caption's player (-1 none); scope: 1 both leagues, 2 and 3 the player's own
// league (0 and 1); place: 1 first, 2 the top ten, 3 the top twenty; category: the caption's
// leader category (0 home runs .. 10).
int LeaderComment(int person, int scope, int place, int category);
int ReplayComment();
// kind: the first notice's role code; team: the team's id; batting: 1 when it bats.
int SubstitutionPreamble(int kind, int person, int team, int batting);
// code: the notice's role code (0 and 6 a pitcher, 50 added for the bullpen's flag, 1..5 and
// 7..9 the fielders, 10 a runner, 11 a hitter, 12 the designated hitter, 13 a hitter for
// the pitcher).
int Substitution(int code, int person);

struct PBP_Journal {
    int32_t inits, shutdowns, updates, spoken;
    int32_t lastSituation;
};
extern PBP_Journal PBP_journal;
