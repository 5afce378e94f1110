// System tasks: functions that run on whichever thread pumps them (in practice the main
// thread) while the program waits. Every waiting loop calls the pump, systemtasks, which
// runs the tasks that are due, at most once per tick of taskclock.
#pragma once

#include <cstdint>

// Called with the pump caller's argument and the lateness in ticks; the results of the
// tasks run by one pump are ORed together.
using SYSTASKFUNC = int (*)(int argument, int32_t late);

constexpr int SYSTASK_SLOTS = 16;

// Lists the function (a listed one is re-timed in its own slot): it runs every interval
// ticks, first after delay ticks. A full table is a fatal report.
void addsystemtask(SYSTASKFUNC function, int32_t interval, int32_t delay);
// Frees the function's slot; a task may remove itself while it runs.
void removesystemtask(SYSTASKFUNC function);
// The pump: runs each due task once, not again within the same tick, and never a task
// that is running already (a nested pump). 0 when none ran.
int systemtasks(int argument);
// Pumps until tickcount has advanced by n ticks or a pump answers non-zero; answers that
// result, or 0. n = 0 answers 0 without pumping.
int waitsystemticks(int n);
