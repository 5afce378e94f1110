// For the programs that build the link session without the front end (the thread build's
// session and lockstep tests, the link message fuzz target): the camera defaults have no
// settings to go to there.
#include "link.h"

void LINK_SetLinkOptions() {}
