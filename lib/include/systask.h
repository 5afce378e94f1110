// System tasks: functions the main thread runs every so many ticks from its waits.
#pragma once

// The pump: runs the tasks that are due.
void systemtasks(int flag);
