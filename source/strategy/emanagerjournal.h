// The manager journal: every change manager mode makes to the game between ticks, written as
// the 24-byte message that tells a link peer of it (the sender's game tick at offset 4), so
// that a managed game is a function of its seed words and its journal however its frames
// fall. Recorded: commands (105, the clicks' and the mode's own: the half-inning refresh, the
// runners reset when a menu opens, fallbacks, re-sent alignments, suggestions), the moves
// 106 to 112, and 101 where a menu closed on its start button. Replayed: each record is
// handed to the peer's receiver at its tick, before that tick runs, and a 101 closes the
// menu; the overlay's own work between ticks then changes nothing.
//
// The file: the eight bytes "QVMJRNL1", then the records, each 24 bytes little-endian,
// their ticks never decreasing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum : int { EMANAGER_JOURNALHEAD = 8, EMANAGER_JOURNALMAXRECORDS = 1 << 20 };
inline constexpr char EMANAGER_journalMagic[EMANAGER_JOURNALHEAD + 1] = "QVMJRNL1";

// Records the mode's changes from now on (a recording started afresh).
void EMANAGER_JournalRecord();
// Stops recording or replaying and forgets the records.
void EMANAGER_JournalStop();
int EMANAGER_JournalRecording();
// The records held: those recorded, or those read for replay.
const std::vector<uint8_t> &EMANAGER_JournalBytes();

// Notes a change made between ticks (ignored unless recording, or inside a tick call).
void EMANAGER_JournalNote(int kind, int32_t id, int a, int b, int c);
// The game's calls into the mode that run inside a tick (their changes repeat in a replay by
// themselves): counted in and out around them.
extern int32_t EMANAGER_tickCall;
// 1 while the mode's own changes between ticks must be left to the journal being replayed.
int EMANAGER_JournalSkips();

// Writes the records to a file (through a temporary file); false with the reason.
bool EMANAGER_JournalWrite(const std::string &path, std::string *error);
// 1 for the message kinds a journal holds.
int EMANAGER_JournalKind(int kind);
// Checks a journal's bytes: the head, whole records, kinds the journal holds and ticks that
// never decrease. False with "record N: why" (or the head's fault) in error.
bool EMANAGER_JournalParse(const uint8_t *data, size_t size, std::string *error);
// Reads a journal for replay (at most EMANAGER_JOURNALMAXRECORDS records); false with the
// file and the reason in error.
bool EMANAGER_JournalRead(const std::string &path, std::string *error);

// Replay.
int EMANAGER_JournalReplaying();
// The next record due at or before the tick, or null; each is handed out once. Its number
// (from 1) is kept for a refusal's message.
const uint8_t *EMANAGER_JournalDue(int32_t tick);
// A record the receiver refused: the replay stops with the record named.
void EMANAGER_JournalRefused(const char *why);
struct EMANAGER_JournalCounts {
    int32_t records; // held
    int32_t applied; // handed out
    int32_t late;    // handed out after their tick had passed
    uint32_t blocks; // the game block at every menu's close, chained (FNV-1a)
};
// Chains the game block as it stands onto the tally's digest: at every menu's close, when it
// is recorded and when it is replayed, so that two runs compare pitch by pitch.
void EMANAGER_JournalChainBlock();
EMANAGER_JournalCounts EMANAGER_JournalTally();
// The replay's failure, "" none: the record that was refused.
const std::string &EMANAGER_JournalFailure();
