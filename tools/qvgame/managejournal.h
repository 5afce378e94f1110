// qvgame's manager journals: --journal-out FILE writes every change manager mode made to the
// game between ticks (emanagerjournal.h), --journal FILE replays one in place of a manager,
// and --turn-ticks K plays headless K ticks a turn, so that a journal written at one length
// of turn is replayed at another.
#pragma once

#include <string>

// Before the game: starts recording (out) or reads the journal to replay (in); false with
// the reason in error.
bool QVGAME_JournalStart(const std::string &out, const std::string &in, std::string *error);
// After the game: writes the journal recorded, or reports the replay; prints one line with
// the records and a digest of the game block. False with the reason in error (a write that
// failed, a record the replay refused, records left unreplayed).
bool QVGAME_JournalEnd(std::string *error);
