// Stands in for the scene layers until they are built: nothing is drawn, the calls are
// written to the layer journal (the built layers write their names too).
#include "r3dlayers.h"

#include "gameblock.h"

std::string R3D_layerJournal;

void R3D_NoteLayer(const char *name) {
    // Kept short: a long game writes a few names a frame.
    if (R3D_layerJournal.size() > 65536) R3D_layerJournal.clear();
    R3D_layerJournal += name;
    R3D_layerJournal += ';';
}
