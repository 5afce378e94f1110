// One running copy per user and name: the first copy holds an abstract-namespace unix
// socket; a later copy connects to it, asks it to come forward and is told to leave.
#pragma once

// 0 for the first copy (which then listens), 1 when another copy holds the name (it has
// been asked to come forward), -1 when the check itself failed (treated as the first copy).
int plat_singleinstance(const char *name);
// Called on the listener's thread when a later copy asks this one to come forward.
void plat_setforwardhandler(void (*handler)());
