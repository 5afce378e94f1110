// The manager journal: recording the mode's changes between ticks as link messages with
// their ticks, writing and reading the file, and handing the records out at their ticks.
#include "emanagerjournal.h"

#include "emanager.h"

#include "gameblock.h"

#include "gameloop.h"
#include "loadfile.h"

#include <cstring>

// Keeps one journal in memory in the same bytes its file has, an eight-byte head and then
// fixed-size records, and runs it as off, recording or replaying. While recording, a noted change
// is stamped with the game's tick and appended, and the buffer is written out as it stands. A
// replay takes a file in only once the parser has passed it, then moves a cursor over the buffer
// and hands each record out once, until the end or the first refusal. Mode, buffer, cursor and
// tally are shared by all of this, so starting either run wipes the other.
int32_t EMANAGER_tickCall = 0;

namespace {

enum Mode { OFF, RECORDING, REPLAYING };
Mode mode = OFF;
std::vector<uint8_t> records; // the head, then the records
// A byte offset into the buffer, not a record number: after a read it is 8, then 32, then 56.
size_t next = 0;              // the next record to hand out (replay)
EMANAGER_JournalCounts counts{};
std::string failure;
std::string source; // the file replayed, for messages

int32_t get32(const uint8_t *p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}

// FNV-1a of the game block chained onto the value so far.
uint32_t chain(uint32_t h) {
    const auto *p = reinterpret_cast<const uint8_t *>(&GAME_block);
    for (size_t i = 0; i < sizeof GAME_block; i++) h = (h ^ p[i]) * 16777619u;
    return h;
}

void reset() {
    records.assign(EMANAGER_journalMagic, EMANAGER_journalMagic + EMANAGER_JOURNALHEAD);
    next = 0;
    counts = {};
    failure.clear();
}

} // namespace

void EMANAGER_JournalRecord() {
    reset();
    source.clear();
    mode = RECORDING;
}

void EMANAGER_JournalStop() {
    mode = OFF;
    reset();
    source.clear();
}

int EMANAGER_JournalRecording() { return mode == RECORDING ? 1 : 0; }
int EMANAGER_JournalReplaying() { return mode == REPLAYING ? 1 : 0; }
int EMANAGER_JournalSkips() { return mode == REPLAYING && !EMANAGER_tickCall ? 1 : 0; }

const std::vector<uint8_t> &EMANAGER_JournalBytes() { return records; }

void EMANAGER_JournalNote(int kind, int32_t id, int a, int b, int c) {
    if (mode != RECORDING || EMANAGER_tickCall || !EMANAGER_JournalKind(kind)) return;
    // The cap is the one the reader enforces, so a recorded buffer always fits a replay. A change
    // past 1,048,576 records adds nothing, to the buffer or to the tally.
    if ((records.size() - EMANAGER_JOURNALHEAD) / EMANAGER_MSGBYTES >= EMANAGER_JOURNALMAXRECORDS)
        return;
    uint8_t m[EMANAGER_MSGBYTES];
    EMANAGER_BuildMessage(m, kind, GAME_tickClock.load(), id, a, b, c);
    m[2] = m[3] = 0; // a record keeps the word a link message counts the other's in unused
    records.insert(records.end(), m, m + EMANAGER_MSGBYTES);
    counts.records++;
    if (kind == EMANAGER_MSG_READY) EMANAGER_JournalChainBlock();
}

bool EMANAGER_JournalWrite(const std::string &path, std::string *error) {
    if (savefileadrquiet(path.c_str(), records.data(), int32_t(records.size())) !=
        int32_t(records.size())) {
        *error = "the journal " + path + " could not be written";
        return false;
    }
    return true;
}

bool EMANAGER_JournalRead(const std::string &path, std::string *error) {
    // Stopping first means that a read which fails leaves the mode off and the buffer at its bare
    // head, not an older journal still replaying.
    EMANAGER_JournalStop();
    const int32_t size = fileexists(path.c_str()) ? getfilesize(path.c_str()) : 0;
    constexpr int64_t most =
        EMANAGER_JOURNALHEAD + int64_t{EMANAGER_JOURNALMAXRECORDS} * EMANAGER_MSGBYTES;
    if (size <= 0 || size > most) {
        *error = "the journal " + path +
                 (size <= 0 ? " is missing or empty" : " is longer than any journal");
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!loadfileadrquiet(path.c_str(), bytes.data(), size)) {
        *error = "the journal " + path + " could not be read";
        return false;
    }
    std::string why;
    if (!EMANAGER_JournalParse(bytes.data(), bytes.size(), &why)) {
        *error = "the journal " + path + ": " + why;
        return false;
    }
    records = std::move(bytes);
    next = EMANAGER_JOURNALHEAD;
    counts = {};
    counts.records = int32_t((records.size() - EMANAGER_JOURNALHEAD) / EMANAGER_MSGBYTES);
    source = path;
    mode = REPLAYING;
    return true;
}

const uint8_t *EMANAGER_JournalDue(int32_t tick) {
    if (mode != REPLAYING || !failure.empty() || next >= records.size()) return nullptr;
    const uint8_t *m = records.data() + next;
    const int32_t at = get32(m + 4);
    // A record ahead of the tick stays under the cursor for a later call. At tick 100, with
    // records at 98, 100 and 103, two calls hand out the first two, the first of them counted
    // late, and the third call answers null.
    if (at > tick) return nullptr;
    if (at < tick) counts.late++;
    next += EMANAGER_MSGBYTES;
    counts.applied++;
    return m;
}

void EMANAGER_JournalRefused(const char *why) {
    // The first refusal is the one kept. The tally was raised when the record was handed out, so
    // it is already that record's number from 1.
    if (!failure.empty()) return;
    failure = "the journal " + source + ": record " + std::to_string(counts.applied) + " " +
              (why ? why : "was refused");
}

void EMANAGER_JournalChainBlock() {
    // Zero means that no block has been chained yet, so the first call starts from the FNV offset
    // basis and later ones carry on from the last value.
    counts.blocks = chain(counts.blocks ? counts.blocks : 2166136261u);
}

EMANAGER_JournalCounts EMANAGER_JournalTally() { return counts; }
const std::string &EMANAGER_JournalFailure() { return failure; }
