// The game's event log: a byte-coded record of everything that happened in a game.
//
// A record is a code byte followed by 0 to 3 extra bytes whose count depends on the code
// alone (GAMELOG_ExtraBytes). The play states append records; the commentary, the captions
// and the managers read them back through one shared cursor and a few queries.
//
// Where the log lives. The log is one GAME_EventLog record inside the game block, so a
// snapshot, a save and a replay image carry it byte for byte. The record is packed (byte
// alignment), holds no pointers and ends with its length word, which is the last field the
// front end's zero fill covers. Every function here works on the record that the global
// pointer GAME_eventLog points at. At start-up it points at a record of this module's own;
// the game block's owner points it at the block's field once, before the first game, and
// tests may point it at a record of their own.
//
// Positions. A position is a byte index into `bytes`. The cursor and the two inning marks
// are stored as position + 1 so that the zero fill means "unset": 0 is no cursor and no
// mark. The accessors below hide that bias.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int GAMELOG_SIZE = 4096;

#pragma pack(push, 1)
struct GAME_EventLog {
    uint16_t cursor;         // position + 1 of the record the readers stand on; 0 unset
    uint16_t inningMarks[2]; // position + 1 of the half-end records closing innings 3 and 6
    uint8_t firstInning;     // first inning still held after a cut (0 while never cut)
    uint8_t after161;        // the last byte appended was the code 161
    uint8_t pending;         // extra bytes the last record still waits for
    uint8_t dropping;        // 1 while the rest of a record whose code a clear cut is dropped
    uint8_t bytes[GAMELOG_SIZE];
    uint16_t length; // bytes in use, 0..4096
};
#pragma pack(pop)

static_assert(sizeof(GAME_EventLog) == 4108);
static_assert(alignof(GAME_EventLog) == 1);
static_assert(offsetof(GAME_EventLog, cursor) == 0);
static_assert(offsetof(GAME_EventLog, inningMarks) == 2);
static_assert(offsetof(GAME_EventLog, firstInning) == 6);
static_assert(offsetof(GAME_EventLog, after161) == 7);
static_assert(offsetof(GAME_EventLog, pending) == 8);
static_assert(offsetof(GAME_EventLog, dropping) == 9);
static_assert(offsetof(GAME_EventLog, bytes) == 10);
static_assert(offsetof(GAME_EventLog, length) == 4106);

// The log every function below works on (see the top of this file).
extern GAME_EventLog *GAME_eventLog;

// Record codes the game writes, with the extra bytes that follow them.
constexpr int GAMELOG_BATTERUP = 0; // + batter byte (side x 128 + roster slot)
constexpr int GAMELOG_SINGLE = 1;   // 1..4 single, double, triple, home run
constexpr int GAMELOG_DOUBLE = 2;
constexpr int GAMELOG_TRIPLE = 3;
constexpr int GAMELOG_HOMERUN = 4;
constexpr int GAMELOG_WALK = 5;
constexpr int GAMELOG_HITBYPITCH = 6;
constexpr int GAMELOG_ERROR = 7;          // reached on an error
constexpr int GAMELOG_FIELDERSCHOICE = 8; // reached on a force-out of another runner
constexpr int GAMELOG_STRIKEOUT = 9;
constexpr int GAMELOG_STRIKEOUTBUNT = 10; // struck out bunting, or out on a foul
constexpr int GAMELOG_FLYOUT = 11;
constexpr int GAMELOG_GROUNDOUT = 13;
constexpr int GAMELOG_LINEOUT = 14;
constexpr int GAMELOG_RUN = 34;        // + runner byte
constexpr int GAMELOG_STOLETHIRD = 38; // 38, 39, 40 stole third, home, second; + runner byte
constexpr int GAMELOG_STOLEHOME = 39;
constexpr int GAMELOG_STOLESECOND = 40;
// 41, 42, 43 caught stealing off first, second, third; + runner byte
constexpr int GAMELOG_CAUGHTSTEALING = 41;
constexpr int GAMELOG_LEFTONBASE = 47; // 47..49 left on first, second, third; + runner byte
constexpr int GAMELOG_BALL = 128;
constexpr int GAMELOG_STRIKE = 129;
constexpr int GAMELOG_FOUL = 130;
constexpr int GAMELOG_PITCH = 144; // + kind (0..15); + speed figure, location cell
constexpr int GAMELOG_GAMESTART = 160;
constexpr int GAMELOG_HALFEND = 161; // + half number, runs of side 1, runs of side 0
constexpr int GAMELOG_GAMEEND = 162;
constexpr int GAMELOG_NONE = 255; // no record: the fill of an empty or cut log

// Extra bytes that follow a record of this code.
int GAMELOG_ExtraBytes(int code);
// 1 when the code ends an at bat (1..31).
inline bool GAMELOG_IsResult(int code) { return code >= 1 && code <= 31; }
// The batter or runner byte of a player: side x 128 + roster slot.
inline int GAMELOG_PlayerByte(int side, int slot) { return (side & 1) * 128 + (slot & 31); }

// Fills the log with 255: length 0, the cursor at the first byte, no inning marks.
void GAMELOG_Clear();
// Appends one byte: a writer appends a code and then its extra bytes one by one. A byte
// arriving at a full log first cuts the oldest innings.
void GAMELOG_Append(int byte);
// When set, sees every byte appended, before any cut (a tool that reads a run of games).
extern void (*GAMELOG_watcher)(int byte);

// Cursor moves. Each answers a code, 255 for none; `extras`, when given, receives the
// position of the record's extra bytes.
int GAMELOG_First(int *extras = nullptr);
int GAMELOG_Next(int *extras = nullptr);
int GAMELOG_Prev(int *extras = nullptr);
int GAMELOG_Last(int *extras = nullptr);
// 1 with the cursor on the first / next / nearest earlier record of the code, else 0 with
// the cursor unchanged.
int GAMELOG_Find(int code, int *extras = nullptr);
int GAMELOG_FindNext(int code, int *extras = nullptr);
int GAMELOG_FindPrev(int code, int *extras = nullptr);

// Queries: each leaves the cursor where it was unless it says otherwise.
int GAMELOG_InningAtCursor();
// Places the cursor for reading inning n (moves the cursor); 0 when the log lost it.
int GAMELOG_SeekInning(int n);
// The current pitcher's form 1..100 over the last w innings for pitch kind b, or 0.
int GAMELOG_PitcherForm(int w, int b);
// The share of strikes 0..100 over the last w innings; 1 when no pitch was recorded.
int GAMELOG_StrikePercent(int w);
// Field zone 0..4 of a pitch location cell (column x 16 + row).
int GAMELOG_PitchZone(int cell);
// Ratings 0..2 of the batter (his batter byte) for the five zones.
void GAMELOG_BatterSprayZones(int batter, uint8_t out[5]);
// The result code of the batter's latest at bat; 255, 0 or 161 when it has none yet.
int GAMELOG_PreviousResult(int batter);

// A log restored from a save: a log whose records do not end at its length, or whose
// marks or cursor lie outside it, is cleared. 1 when it was kept as it was.
int GAMELOG_CheckRestored();

// "st", "nd", "rd" or "th" for n.
const char *GAME_OrdinalSuffix(int n);

// The log as text, one record a line. `name`, when given, names the player of a batter or
// runner byte (side 0 home, 1 visitors); otherwise the side and roster slot are printed.
std::string GAMELOG_DecodeText(const GAME_EventLog &log,
                               std::string (*name)(int side, int slot) = nullptr);
