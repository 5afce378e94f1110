// The playoffs: an eight-team knock-out of three rounds (four series, two, then the final)
// kept at the start of the league's season record. The record holds the 41 game slots, the
// seeds' team records, the user marks, the current game, the champion, the players' series
// records and the settings word at byte 3,632 (bits 3-10: the playoff calendar day).
#pragma once

#include <cstddef>
#include <cstdint>

struct SEASON_Record;

constexpr int PLAYOFF_SETTINGSWORD = 3632;
constexpr int PLAYOFF_SLOTS = 41;
constexpr int PLAYOFF_SEEDS = 8;
constexpr int PLAYOFF_TEAMS = 30;
constexpr int PLAYOFF_ROSTER = 25;

// Slot word 0.
enum : uint32_t {
    PLAYOFF_S_TEAMA = 0x3Fu,        // bits 0-5, signed (-1 none)
    PLAYOFF_S_TEAMBSHIFT = 6,       // bits 6-11, signed
    PLAYOFF_S_SIMULATE = 1u << 12,  // the computer plays the game
    PLAYOFF_S_PLAYED = 1u << 13,
    PLAYOFF_S_LEAGUE = 1u << 14,
    PLAYOFF_S_RUNSASHIFT = 15,      // bits 15-21
    PLAYOFF_S_RUNSBSHIFT = 22,      // bits 22-28
};

// Settings word.
enum : uint32_t {
    PLAYOFF_W_CREDITED = 1u << 0,  // the last game's MVP points are in the series records
    PLAYOFF_W_HOMECLINCH = 1u << 1, // a home win takes the series
    PLAYOFF_W_AWAYCLINCH = 1u << 2, // a visitors' win takes the series
    PLAYOFF_W_DAYSHIFT = 3,         // bits 3-10
    PLAYOFF_W_ROUNDSHIFT = 11,      // bits 11-12; 3 the playoffs are over
    PLAYOFF_W_GAMESHIFT = 13,       // bits 13-16
    PLAYOFF_W_FORMATSHIFT = 17,     // bits 17-19
    PLAYOFF_W_INJURYSHIFT = 20,     // bits 20-22
    PLAYOFF_W_INNINGSSHIFT = 23,    // bits 23-26: 2 x code + 1 innings
    PLAYOFF_W_DHSHIFT = 27,         // bits 27-29, signed
};

struct PLAYOFF_Slot {
    uint32_t word0;
    uint32_t word1; // bits 0-9 winning pitcher's id, 10-19 losing pitcher's id
};

struct PLAYOFF_TeamRecord {
    uint8_t wins, losses;
    uint16_t runsScored, runsAllowed;
    uint8_t games, unused;
};

// A player's series record: 16-bit points, a batting word, a pitching word and the earned
// runs; read and written through the accessors below.
struct PLAYOFF_PlayerRecord {
    uint8_t bytes[16];
};

struct PLAYOFF_Record {
    PLAYOFF_Slot slots[PLAYOFF_SLOTS];
    PLAYOFF_TeamRecord teams[PLAYOFF_SEEDS];
    int8_t seeds[PLAYOFF_SEEDS];
    int8_t user[PLAYOFF_TEAMS]; // 1 a user's team, 0 the computer's, -1 not in the playoffs
    int8_t currentSlot;
    uint8_t champion;
    PLAYOFF_PlayerRecord players[PLAYOFF_SEEDS * PLAYOFF_ROSTER];
    uint32_t settings;
};
static_assert(sizeof(PLAYOFF_Slot) == 8 && sizeof(PLAYOFF_TeamRecord) == 8);
static_assert(offsetof(PLAYOFF_Record, teams) == 328 && offsetof(PLAYOFF_Record, seeds) == 392 &&
              offsetof(PLAYOFF_Record, user) == 400 &&
              offsetof(PLAYOFF_Record, currentSlot) == 430 &&
              offsetof(PLAYOFF_Record, champion) == 431 &&
              offsetof(PLAYOFF_Record, players) == 432 &&
              offsetof(PLAYOFF_Record, settings) == PLAYOFF_SETTINGSWORD);

// Fields of a slot.
inline int PLAYOFF_TeamA(const PLAYOFF_Slot &s) { return int(int8_t(uint8_t(s.word0 << 2)) >> 2); }
inline int PLAYOFF_TeamB(const PLAYOFF_Slot &s) {
    return int(int8_t(uint8_t((s.word0 >> PLAYOFF_S_TEAMBSHIFT) << 2)) >> 2);
}
inline int PLAYOFF_RunsA(const PLAYOFF_Slot &s) { return int((s.word0 >> 15) & 0x7F); }
inline int PLAYOFF_RunsB(const PLAYOFF_Slot &s) { return int((s.word0 >> 22) & 0x7F); }
inline bool PLAYOFF_Played(const PLAYOFF_Slot &s) { return (s.word0 & PLAYOFF_S_PLAYED) != 0; }
void PLAYOFF_SetTeams(PLAYOFF_Slot &s, int a, int b);

// Fields of the settings word.
inline int PLAYOFF_Round(const PLAYOFF_Record *r) { return int((r->settings >> 11) & 3); }
inline int PLAYOFF_Day(const PLAYOFF_Record *r) { return int((r->settings >> 3) & 0xFF); }
inline int PLAYOFF_GameField(const PLAYOFF_Record *r) { return int((r->settings >> 13) & 15); }
inline int PLAYOFF_FormatField(const PLAYOFF_Record *r) { return int((r->settings >> 17) & 7); }
void PLAYOFF_SetField(PLAYOFF_Record *r, int shift, int bits, int value);

// Fields of a player's series record.
enum : int {
    PLAYOFF_P_POINTS,
    PLAYOFF_P_ATBATS,
    PLAYOFF_P_HITS,
    PLAYOFF_P_HOMERUNS,
    PLAYOFF_P_RBI,
    PLAYOFF_P_STOLENBASES,
    PLAYOFF_P_OUTS,
    PLAYOFF_P_WINS,
    PLAYOFF_P_LOSSES,
    PLAYOFF_P_SAVES,
    PLAYOFF_P_STRIKEOUTS,
    PLAYOFF_P_EARNEDRUNS,
    PLAYOFF_P_FIELDS
};
int PLAYOFF_GetPlayerField(const PLAYOFF_PlayerRecord &p, int field);
// Adds to a field; a sum that does not fit keeps the field's maximum.
void PLAYOFF_AddPlayerField(PLAYOFF_PlayerRecord &p, int field, int delta);

// The current series format, chosen from the settings word by PLAYOFF_SelectSeriesFormat.
extern int PLAYOFF_format;
// By format and round: games per series, wins needed and the round's first slot.
extern const int PLAYOFF_gamesPerSeries[4][3];
extern const int PLAYOFF_winsNeeded[4][3];
extern const int PLAYOFF_firstSlot[4][3];
extern const char *const PLAYOFF_formatLabels[4];
constexpr int PLAYOFF_seriesPerRound[3] = {4, 2, 1};

// The season record, which holds the playoff record at its start; null without a league.
PLAYOFF_Record *PLAYOFF_GetRecord();
// The designated-hitter rule the playoffs keep (settings bits 27-29: 0 never, 1 always, 2 by
// the home team's league) as the game start takes it: 0, 1 or -1; another value is 0.
int PLAYOFF_DHRule(const PLAYOFF_Record *r);
void PLAYOFF_SelectSeriesFormat(PLAYOFF_Record *record);
void PLAYOFF_ResetRecord(PLAYOFF_Record *record);
void PLAYOFF_ResetSeriesStats(PLAYOFF_Record *record);
// The lowest game number that some series of the current round still has to play; 0 when
// none.
int PLAYOFF_CurrentGameNumber(const PLAYOFF_Record *record);
// 1 when team B hosts the slot's game in the given round.
int PLAYOFF_IsHomeB(int round, int slot);
// Starts the slot's game, to be played or simulated: 1 when it was set up, 0 (with a
// message) when the slot is not a game of the current round between two teams.
int PLAYOFF_StartGame(PLAYOFF_Record *record, int slot);
// Records the finished game of the current slot: 0 the round goes on, 1 the round is over
// and the next round has been filled, 2 the final is over.
int PLAYOFF_RecordGameResult(PLAYOFF_Record *record);
// The most valuable player of the series just decided: 0 none, 1 a second-round series, 2
// the final; the outputs (any may be null) give his seed, position code, side and slot.
int PLAYOFF_SeriesMVP(int *seed, int *position, int *side, int *slot);
// Turns the finished season into its playoffs.
void PLAYOFF_StartFromSeason();

// The seed that a team holds, or -1.
int PLAYOFF_SeedOf(const PLAYOFF_Record *record, int team);
// A series' wins of its two teams over its played games (A's when A scored more, else B's).
void PLAYOFF_SeriesWins(const PLAYOFF_Record *record, int round, int series, int *winsA,
                        int *winsB);
