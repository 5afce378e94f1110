// The frame renderer: one picture of the game a frame, the scene layers in their fixed order
// with the driver states around them, the still-camera reuse of the software renderer, the
// renderer's in-game keys (screenshot, HUD, back to 640x480), the two-eye stereo passes,
// and the per-game scene set-up and release.
#pragma once

#include <cstdint>

struct R3D_Object;
struct WINDOW;
struct VIEW_Transform;

// Frames drawn in a row from an unchanged camera; 0 redraws everything. Any part may set
// it to 0 to force a full redraw.
extern int32_t R3D_stillFrames;
extern int32_t R3D_cameraCopy[7]; // the live camera's seven words at the last frame
extern int32_t R3D_frameDrawn;    // a pass has been drawn since the scene was set up
extern int32_t R3D_hudHidden;
extern int32_t R3D_fullFlip;      // the whole scene window goes to the display
extern int32_t R3D_directionCode; // the camera's direction sector, kept frame to frame
extern uint8_t R3D_shotLetter;    // screenshots: "A" onward, kept from game to game
extern int32_t R3D_shotNumber;
extern int32_t R3D_shotKeyDown;
extern char R3D_shotName[64]; // the picture the current frame writes, "" none
// The light the shadows read: current, start and end values.
struct R3D_LightState {
    float angle, slope;
    float startAngle, endAngle, startSlope, endSlope;
};
extern R3D_LightState R3D_lightNow;
extern int32_t R3D_clockBlend;
extern float DRV3D_eyeOriginY, DRV3D_eyeShiftX;
extern VIEW_Transform R3D_view; // the view of the current pass

extern WINDOW *R3D_sceneWindow;
extern WINDOW *R3D_backgroundWindow;
extern WINDOW *R3D_workWindow;
extern WINDOW *R3D_managerPanelWindow;
extern uint32_t R3D_managerPanelTexture;
extern uint32_t R3D_managerPalette[256];

// The park's scenery: on the 3D card the field and dirt, the mound, and the stadium pieces
// in a list ended by a null entry (the stadium loader fills them).
extern R3D_Object *R3D_fieldObject;
extern R3D_Object *R3D_dirtObject;
extern R3D_Object *R3D_moundObject;
extern R3D_Object *R3D_stadiumPieces[33];

void R3D_RenderFrame();
void R3D_BeginFrame();
void R3D_EndFrame();
void R3D_FlipSoftware();
void R3D_TrackCameraStill();
void R3D_DrawManagerPanel();
// The manager page's translucent boxes on the 3D card. The page is drawn into the 8-bit
// scene window, whose clear pixels the card keys out, so a box blended there over clear
// pixels would come out solid: each box is blended into the page as in software, and once
// the page is drawn (R3D_EndManagerBoxes), the pixels it took from clear that still show it
// are clear again and the driver draws the box beneath the page's tiles, blended over the
// scene. R3D_BeginManagerBoxes forgets the last frame's boxes.
void R3D_BeginManagerBoxes();
void R3D_ManagerBlendBox(int x, int y, int w, int h, uint32_t argb, int level);
void R3D_EndManagerBoxes();
// After R3D_EndManagerBoxes: the page made clear over a box of the screen, and the
// translucent boxes kept off it, so that what the driver drew there shows whole.
void R3D_ManagerClearBox(int x, int y, int w, int h);
// The displayed part of the per-game set-up and its release. The set-up answers 0 when no
// park can be drawn (R3D_artError says why); the release frees what was made all the same.
int R3D_LoadGameScene();
void R3D_FreeGameScene();
void R3D_ShowHud();
void R3D_SetCelebrationEffect(int on);
// 1 while the key of that scan code is held and no text field takes the keys.
int R3D_KeyHeld(int scan);
void R3D_SetPlayerBodyScale(int team, int slot);
void R3D_MarkJerseysDirty();
// 1 when the mode was switched.
int R3D_SetGraphicsMode(int index);

// The six tiles of the manager panel on the 3D card.
struct R3D_ManagerTile {
    int x0, y0, x1, y1;
    int width, height;
    float u1, v1;
};
extern const R3D_ManagerTile R3D_managerTiles[6];

// The view-direction sector of a camera yaw (16-bit), kept steady near a sector's edge by
// the old code.
int R3D_DirectionSector(int yaw, int old);
