// qvgame's manager journals: recording, writing and replaying them around a game.
#include "managejournal.h"

#include "emanager.h"
#include "emanagerjournal.h"
#include "gameloop.h"
#include "wholegame.h"

#include <cstdio>

namespace {

std::string writeTo;  // --journal-out
std::string readFrom; // --journal

} // namespace

// A replay whose record was refused, or that has run out of records while a menu is open,
// stops the game: no menu would close again.
static bool replayframe(int, std::string *error) {
    if (!EMANAGER_JournalFailure().empty()) {
        *error = EMANAGER_JournalFailure();
        return false;
    }
    // A menu open with every record replayed would never close.
    const EMANAGER_JournalCounts c = EMANAGER_JournalTally();
    if (EMANAGER_IsMenuOpen() && c.applied == c.records) {
        *error = "the journal " + readFrom + " ends before the game: a menu is left open at tick " +
                 std::to_string(GAME_tickClock.load());
        return false;
    }
    return true;
}

bool QVGAME_JournalStart(const std::string &out, const std::string &in, std::string *error) {
    writeTo = out;
    readFrom = in;
    if (!in.empty()) {
        if (!EMANAGER_JournalRead(in, error)) return false;
        WHOLEGAME_beforeFrame = replayframe;
        return true;
    }
    if (!out.empty()) EMANAGER_JournalRecord();
    return true;
}

bool QVGAME_JournalEnd(std::string *error) {
    if (writeTo.empty() && readFrom.empty()) return true;
    const EMANAGER_JournalCounts c = EMANAGER_JournalTally();
    bool ok = true;
    if (!writeTo.empty()) {
        ok = EMANAGER_JournalWrite(writeTo, error);
        std::printf("Journal: %d records written to %s; game blocks at the menus' closes %08x\n",
                    c.records, writeTo.c_str(), c.blocks);
    } else {
        std::printf("Journal: %d of %d records replayed (%d late); game blocks at the menus' "
                    "closes %08x\n",
                    c.applied, c.records, c.late, c.blocks);
        if (!EMANAGER_JournalFailure().empty()) {
            *error = EMANAGER_JournalFailure();
            ok = false;
        } else if (c.applied < c.records) {
            *error = "the journal " + readFrom + ": the game ended with " +
                     std::to_string(c.records - c.applied) + " records not replayed";
            ok = false;
        }
    }
    EMANAGER_JournalStop();
    if (WHOLEGAME_beforeFrame == replayframe) WHOLEGAME_beforeFrame = nullptr;
    writeTo.clear();
    readFrom.clear();
    return ok;
}
