// The two tables the model drawing reads, for the targets that build the object loader and
// the card's drawing without the player looks: no picture table is loaded and every model
// material is untextured and uncoloured.
#include "looks.h"
#include "r3dlayers.h"
#include "r3dobject.h"

R3D_Picture *R3D_pictureTable = nullptr;
LOOKS_Material LOOKS_materials[LOOKS_MATERIALS];
