// Stand-in for the demo game until game launch is built: the attract sequence is asked for.
#include "feflow.h"

int FE_StartDemoGame() { return 2; }
