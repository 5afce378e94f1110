// The playoff record's services that the season engine uses. The playoff data lies at the
// start of the season record; its settings word sits at byte 3,632 (bits 3-10: the playoff
// calendar day).
#pragma once

#include <cstdint>

struct SEASON_Record;

constexpr int PLAYOFF_SETTINGSWORD = 3632;

// The season record, which holds the playoff data.
SEASON_Record *PLAYOFF_GetRecord();
// Records the finished playoff game: 0 the round goes on, 1 the next round has been
// filled, 2 the final is over.
int PLAYOFF_RecordGameResult(SEASON_Record *record);

// Calls received while the playoff recording is a stand-in.
extern int32_t PLAYOFF_recordCalls;
