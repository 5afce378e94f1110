// Stands in for the team art and the player looks until they are built: no picture table is
// loaded and every model material is untextured and uncoloured.
#include "r3dlayers.h"
#include "r3dobject.h"

R3D_Picture *R3D_pictureTable = nullptr;
LOOKS_Material LOOKS_materials[LOOKS_MATERIALS];

// The player looks are prepared for the game with them.
void LOOKS_InitGame() {}
