// The layer journal: every scene layer writes its name here as it draws, so that tests can
// read which layers a frame drew and in what order.
#include "r3dlayers.h"

#include "gameblock.h"

std::string R3D_layerJournal;

void R3D_NoteLayer(const char *name) {
    // Kept short: a long game writes a few names a frame.
    if (R3D_layerJournal.size() > 65536) R3D_layerJournal.clear();
    R3D_layerJournal += name;
    R3D_layerJournal += ';';
}
