// Threads and the single-instance check.
#pragma once

// Registers the main thread; once per process.
void initthreads();
int ismainthread();
// 0 for the first copy of the program. A second copy asks the first to come forward and
// ends through exitprogram.
int singleinstance(const char *title);
