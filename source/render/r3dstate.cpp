// The renderer in use, which the loaders of models, motion and stadiums read.
#include "drv3d.h"

int R3D_renderer = 0;
