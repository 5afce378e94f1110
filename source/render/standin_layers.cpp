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

namespace {
void note(const char *name) { R3D_NoteLayer(name); }
} // namespace

// Nothing to rebuild: every player's textures are up to date.
void LOOKS_UpdatePlayerTextures() {
    note("looks");
    for (GAME_Actor &a : GAME_actors) a.flagWord &= ~(1u << 24);
}
void R3D_BuildPlayerModels(const VIEW_Transform *) { note("models"); }
void R3D_DrawShadows(const VIEW_Transform *, int) { note("shadows"); }
void R3D_DrawPlayersAndBall(const VIEW_Transform *, int) { note("players"); }
void R3D_DrawPlayerMarkers() { note("markers"); }
void R3D_DrawOffscreenArrows() { note("arrows"); }
void R3D_InitMarkerColours() { note("markercolours"); }
void R3D_ResetBallTrail() {}
void FX_CreateParticles() { note("fxcreate"); }
void FX_FreeParticleSystem() { note("fxfree"); }
void FX_UpdateParticles(const VIEW_Transform *) { note("fxupdate"); }
void FX_DrawParticles(const VIEW_Transform *) { note("fxdraw"); }
void FX_DrawFireworks(const VIEW_Transform *) { note("fireworks"); }
void FX_ResetFireworks() {}
void FIELDDRAW_DrawField(const VIEW_Transform *, int detail) {
    note(detail == 0 ? "field0" : "field");
}
void FIELDDRAW_SetBackdropColour(uint32_t) { note("backdrop"); }
void R3D_DrawObjectSoft(const R3D_Object *, const VIEW_Transform *, float) { note("softobject"); }
// The play states keep the game-over flag; until they do, a game is never over here.
int R3D_GameOverFlag() { return 0; }
