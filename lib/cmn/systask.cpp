// Stand-in for the system-task table until it exists: there are no tasks to run.
#include "systask.h"

void systemtasks(int) {}
