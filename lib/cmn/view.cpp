// Stand-in for the view set-up until the drawing services exist.
#include "view.h"

void setviewangles(int, int, int) {}
void setviewport(int, int) {}
