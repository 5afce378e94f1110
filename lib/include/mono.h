// The monochrome debug console: an 80 x 25 text screen of cells kept in memory.
#pragma once

void monoprintf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
