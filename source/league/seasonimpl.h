// What the season engine's modules share among themselves.
#pragma once

#include "season.h"

// Formats a message of refused record contents and hands it to SEASON_report.
void SEASON_Report(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// A day of the schedule in use: 0..dayCount-1 and inside the record.
bool SEASON_ValidDay(const SEASON_Record *r, int day);
