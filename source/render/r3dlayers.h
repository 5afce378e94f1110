// The scene layers and neighbours the frame renderer calls: player models and ball,
// shadows, sky, markers, field markings, particles and fireworks, the player looks, the
// software scenery and the stadium art.
#pragma once

#include <cstdint>
#include <string>

struct VIEW_Transform;
struct R3D_Object;

void LOOKS_InitGame();
void LOOKS_UpdatePlayerTextures();
void R3D_BuildPlayerModels(const VIEW_Transform *view);
void R3D_DrawSky(const VIEW_Transform *view);
void R3D_DrawFieldMarkings(const VIEW_Transform *view);
void R3D_DrawShadows(const VIEW_Transform *view, int flags);
void R3D_DrawPlayersAndBall(const VIEW_Transform *view, int flags);
void R3D_DrawPlayerMarkers();
void R3D_DrawOffscreenArrows();
void R3D_InitMarkerColours();
void R3D_ResetSky();
void R3D_ResetBallTrail();
void FX_CreateParticles();
void FX_FreeParticleSystem();
void FX_UpdateParticles(const VIEW_Transform *view);
void FX_DrawParticles(const VIEW_Transform *view);
void FX_DrawFireworks(const VIEW_Transform *view);
void FX_ResetFireworks();
// Software scenery: the field with a detail (0 high) and objects painted far to near.
void FIELDDRAW_DrawField(const VIEW_Transform *view, int detail);
void FIELDDRAW_SetBackdropColour(uint32_t colour);
void R3D_DrawObjectSoft(const R3D_Object *object, const VIEW_Transform *view, float minimumDepth);
// The park's art: models, textures, the teams' pictures (also the wall outline).
int R3D_LoadStadium(); // 1 when a park can be drawn (r3dstadart.h)
void R3D_FreeStadium();

// The layer calls received, one name and a ';' each, for tests and the frame tools.
extern std::string R3D_layerJournal;
void R3D_NoteLayer(const char *name);
