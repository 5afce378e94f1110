// The frame renderer and the displayed part of a game's scene set-up.
#include "r3dframe.h"
#include "playstate.h"
#include "r3dball.h"

#include "anim.h"
#include "cpu.h"
#include "display.h"
#include "camera.h"
#include "draw.h"
#include "drawwindow.h"
#include "drv3d.h"
#include "fe.h"
#include "fixmath.h"
#include "framestats.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamestate.h"
#include "gzone.h"
#include "hud.h"
#include "hudstyle.h"
#include "keyboard.h"
#include "looks.h"
#include "mem.h"
#include "palette.h"
#include "pause.h"
#include "playerdb.h"
#include "r3dgame.h"
#include "r3dlayers.h"
#include "r3dmodes.h"
#include "r3dobject.h"
#include "r3dquality.h"
#include "r3dtext.h"
#include "r3dview.h"
#include "rowspace.h"
#include "shape.h"
#include "strategy.h"
#include "systask.h"
#include "timer.h"
#include "vidwin.h"
#include "vortik.h"
#include "zone.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Draws a frame of the game scene and sets up and frees the windows it needs. R3D_RenderFrame
// moves the camera, checks whether it stood still, prepares the target, runs pass() once or once
// per eye, and presents the result. A nonzero R3D_renderer sends the drawing through vortikdriver;
// otherwise it goes into R3D_sceneWindow, which is then copied to the display. R3D_stillFrames
// links the steps in software: it decides whether static layers are drawn, kept as the background
// or left alone, and how much of the page is flipped. In manager mode on the card, a 2D page and
// its translucent boxes are laid over the scene before the flip.
int32_t R3D_stillFrames = 0;
int32_t R3D_cameraCopy[7] = {};
// Set by pass() and cleared by R3D_LoadGameScene; until it is set, R3D_RenderFrame leaves the
// camera where it is.
int32_t R3D_frameDrawn = 0;
int32_t R3D_hudHidden = 0;
// At 1 the next software flip copies the whole scene window; at 0 it only flushes the recorded
// zones.
int32_t R3D_fullFlip = 1;
int32_t R3D_directionCode = 0;
uint8_t R3D_shotLetter = 'A';
int32_t R3D_shotNumber = 0;
int32_t R3D_shotKeyDown = 0;
char R3D_shotName[64] = "";
R3D_LightState R3D_lightNow{};
int32_t R3D_clockBlend = 0;
float DRV3D_eyeOriginY = 0, DRV3D_eyeShiftX = 0;
VIEW_Transform R3D_view{};

WINDOW *R3D_sceneWindow = nullptr;
WINDOW *R3D_backgroundWindow = nullptr;
WINDOW *R3D_workWindow = nullptr;
WINDOW *R3D_managerPanelWindow = nullptr;
uint32_t R3D_managerPanelTexture = 0;
uint32_t R3D_managerPalette[256] = {};

R3D_Object *R3D_fieldObject = nullptr;
R3D_Object *R3D_dirtObject = nullptr;
R3D_Object *R3D_moundObject = nullptr;
// The list ends at the first null. pass() counts at most 32 pieces, so the last slot can stay
// null.
R3D_Object *R3D_stadiumPieces[33] = {};

// Cuts the 640x480 manager page into six tiles for one 256x256 texture. A tile smaller than the
// texture uses part of it: 128 of 256 columns give u1 = 0.5, 224 of 256 rows give v1 = 0.875.
const R3D_ManagerTile R3D_managerTiles[6] = {
    {0, 0, 256, 256, 256, 256, 1.0f, 1.0f},       {256, 0, 512, 256, 256, 256, 1.0f, 1.0f},
    {512, 0, 640, 256, 128, 256, 0.5f, 1.0f},     {0, 256, 256, 480, 256, 224, 1.0f, 0.875f},
    {256, 256, 512, 480, 256, 224, 1.0f, 0.875f}, {512, 256, 640, 480, 128, 224, 0.5f, 0.875f},
};

namespace {

constexpr float TURN = 6.28318530718f / 65536.0f; // radians per 16-bit angle unit

bool card() { return R3D_renderer != 0; }

// The driver's entries may be null, so a call the driver does not offer is skipped here and in the
// two wrappers below.
void setstate(int32_t code, intptr_t value) {
    if (vortikdriver.setstate) vortikdriver.setstate(code, value);
}
void clearwindow() {
    if (vortikdriver.clearwindow) vortikdriver.clearwindow();
}
void clip(int l, int t, int r, int b) {
    if (vortikdriver.clip) vortikdriver.clip(l, t, r, b);
}

// R3D_TrackCameraStill compares seven 32-bit words from here on, so yaw and the camera fields
// after it must stay contiguous.
int32_t *camerawords() { return &CAMERA_live.yaw; }

// A memory window's picture copied onto the current window at (x, y).
void copywindow(const WINDOW *from, int x, int y) {
    // A window's bitmap begins with a shape header, which lets the whole window be drawn as a
    // shape.
    if (from && from->bitmap) putshape(reinterpret_cast<const SHAPEHEADER *>(from->bitmap), x, y);
}

// A window of the scene; none while no display has been set up (a drawn game then draws
// into nothing).
WINDOW *makewindow(int width, int height) {
    if (!rowspaceready() || width <= 0 || height <= 0) return nullptr;
    return createwindow(width, height, 8, defaultheapflags);
}

// Takes the pointer by reference and nulls it, so freeing the same window twice does nothing.
void freewindow(WINDOW *&w) {
    if (w) deletewindow(w);
    w = nullptr;
}

bool gameover() { return GAME_IsGameOver() != 0; }

// The pass of one eye (0 or 1), or the single pass (eye -1).
void pass(int eye) {
    // This must be a reference: the eye's shift of CAMERA_live below has to reach VIEW_SetCamera.
    const CAMERA_View &c = CAMERA_live;
    if (eye < 0) {
        DRV3D_eyeOriginY = DRV3D_eyeShiftX = 0;
        VIEW_SetCamera(&R3D_view, float(c.pitch) * TURN, float(c.yaw) * TURN, 0, float(c.x),
                       float(c.y), float(c.z), screenwidth, screenheight, 0, 0,
                       float(c.horizontalAngle) * TURN, float(c.verticalAngle) * TURN);
    } else {
        DRV3D_eye = eye;
        const int line = eye == 0 ? DRV3D_eyeLineOffset : 0;
        const float s = eye == 0 ? 1.0f : -1.0f;
        const int shift = int(s * DRV3D_eyeOffset * DRV3D_eyeShiftFactor);
        DRV3D_eyeShiftX = float(shift);
        DRV3D_eyeOriginY = float(line);
        // The steps add up over the two passes: eye 1 starts from where eye 0 left the camera and
        // moves back by the same amount. R3D_RenderFrame puts the exact coordinates back
        // afterwards.
        const int32_t step = int32_t(s * DRV3D_eyeOffset);
        CAMERA_live.x += fixmul(fixcos(c.yaw & 0xffff), step);
        CAMERA_live.z += fixmul(fixsin(c.yaw & 0xffff), step);
        VIEW_SetCamera(&R3D_view, float(c.pitch) * TURN, float(c.yaw) * TURN, 0, float(c.x),
                       float(c.y), float(c.z), screenwidth, 240, 0, float(line),
                       float(c.horizontalAngle) * TURN, float(c.verticalAngle) * TURN);
        R3D_view.centreX += float(shift);
        // Each eye draws 240 lines of the same page, starting at its own line, and the clip keeps
        // it inside them.
        clip(0, line, screenwidth, line + 240);
    }
    R3D_directionCode = R3D_DirectionSector(c.yaw, R3D_directionCode);

    // Clock blend and light: the end values once 98,304 game ticks have passed.
    int32_t t = int32_t(std::min<int64_t>(int64_t(GAME_tickClock.load()) * 2 / 3, 65536));
    if (t < 0) t = 0;
    // This is an integer division, so k stays 0 until t reaches 65536 and is then 1: the light
    // changes over in one step, while R3D_clockBlend below moves gradually.
    const float k = float(t / 65536);
    R3D_LightState &l = R3D_lightNow;
    l.angle = (1 - k) * l.startAngle + k * l.endAngle;
    l.slope = (1 - k) * l.startSlope + k * l.endSlope;
    // Dropping the low ten bits moves the blend in steps of 1024, so t = 5000 gives 4096 and the
    // chalk keeps its colours between steps.
    R3D_clockBlend = t & ~0x3ff;

    // Players on the field stand on the mound's slope for the drawing; their heights are
    // put back afterwards, so that drawing never changes the game.
    int32_t heights[GAME_ACTORS];
    for (int i = 0; i < GAME_ACTORS; i++) {
        GAME_Actor &a = GAME_actors[i];
        heights[i] = a.position[1];
        if (a.teamBits & GAME_TB_ONFIELD) a.position[1] = ANIM_MoundHeight(a.position);
    }

    const R3D_LayerFlags &f = R3D_layerFlags;
    if (f.models) R3D_BuildPlayerModels(&R3D_view);
    if (card()) {
        setstate(VORTIK_STATE_DEPTH, 1);
        // The card redraws everything each frame, so a still count must not survive from
        // elsewhere.
        R3D_stillFrames = 0;
    }
    // In software a count of 0 means the camera moved and 1 that it has just come to rest; both
    // draw the static layers. From 2 on they are left as they are in the scene window.
    const bool statics = R3D_stillFrames < 2;
    // A still camera's frame shows only what is drawn over the static layers: everything
    // drawn then records its zones. So does the frame that keeps the static layers as the
    // background, so that its players are cleaned away before the next frame draws them
    // where they have moved to.
    R3D_partialRedraw = !card() && R3D_stillFrames >= 1 ? 1 : 0;
    if (f.sky && statics) R3D_DrawSky(&R3D_view);
    if (f.field && statics) {
        if (card()) {
            // The bias steps down from the ground up: field 1700, dirt and mound 1600, then the
            // markings at 1500 and the bases at 1400. That separates surfaces lying in almost the
            // same plane. It goes back to 0 afterwards so that later models are not shifted.
            setstate(VORTIK_STATE_DEPTHBIAS, 1700);
            R3D_DrawModel(R3D_fieldObject, &R3D_view);
            setstate(VORTIK_STATE_DEPTHBIAS, 1600);
            R3D_DrawModel(R3D_dirtObject, &R3D_view);
            R3D_DrawModel(R3D_moundObject, &R3D_view);
            setstate(VORTIK_STATE_DEPTHBIAS, 0);
        } else {
            FIELDDRAW_DrawField(&R3D_view, R3D_stillFrames == 1 ? 0 : R3D_fieldDetail);
            R3D_DrawObjectSoft(R3D_moundObject, &R3D_view, 3.0f);
        }
    }
    if (f.stadium && statics) {
        int n = 0;
        while (n < 32 && R3D_stadiumPieces[n]) n++;
        for (int piece = 0; piece < n; piece++) {
            if (card()) {
                // Earlier pieces get the larger bias: of ten pieces, the first has 500 and the
                // last 50.
                setstate(VORTIK_STATE_DEPTHBIAS, 50 * (n - piece));
                R3D_DrawModel(R3D_stadiumPieces[piece], &R3D_view);
                setstate(VORTIK_STATE_DEPTHBIAS, 0);
            } else {
                R3D_DrawObjectSoft(R3D_stadiumPieces[piece], &R3D_view, 3.0f);
            }
            // The chalk goes on right after the third piece, so a park with fewer than three
            // pieces, or a hidden stadium layer, shows no markings.
            if (piece == 2 && f.markings && R3D_stillFrames < 2) R3D_DrawFieldMarkings(&R3D_view);
        }
    }
    // The background copy has to be taken here, before shadows, players and particles are drawn,
    // or they would be kept in it as part of the static scene.
    if (!card() && R3D_stillFrames == 1 && R3D_backgroundWindow && R3D_sceneWindow) {
        setwindow(R3D_backgroundWindow);
        copywindow(R3D_sceneWindow, 0, 0);
        setwindow(R3D_sceneWindow);
    }
    if (f.shadows) {
        // Shadows are drawn without the depth test, so the ground they lie on cannot hide them;
        // the players after them need it again.
        if (card()) setstate(VORTIK_STATE_DEPTH, 0);
        R3D_DrawShadows(&R3D_view, 0);
        if (card()) setstate(VORTIK_STATE_DEPTH, 1);
    }
    if (f.playersAndBall) {
        // Both CPU flags read 0 while the players, the ball and the markers are drawn. exchange()
        // returns the old values, which are stored back straight after.
        const int32_t p6 = cpup6.exchange(0), mmx = cpummx.exchange(0);
        R3D_DrawPlayersAndBall(&R3D_view, 0);
        R3D_DrawPlayerMarkers();
        cpup6.store(p6);
        cpummx.store(mmx);
    }
    FX_UpdateParticles(&R3D_view);
    FX_DrawParticles(&R3D_view);
    // The cursor, HUD, arrows and menu are overlays, so depth goes off before them. An open menu
    // suppresses all of them but itself.
    if (card()) setstate(VORTIK_STATE_DEPTH, 0);
    if (!PAUSE_IsMenuOpen()) {
        if (f.postGameEffect) FX_DrawFireworks(&R3D_view);
        if (f.playersAndBall) R3D_DrawBallCursor();
        if (!R3D_hudHidden) HUD_DrawFrame();
        if (f.playersAndBall) R3D_DrawOffscreenArrows();
    }
    PAUSE_DrawMenu();
    // Nothing between the saving of the heights and this line may return early, or the actors
    // would keep their drawing heights in play.
    for (int i = 0; i < GAME_ACTORS; i++) GAME_actors[i].position[1] = heights[i];
    R3D_frameDrawn = 1;
    // A frame that drew the static layers changed the whole picture, so flushing zones alone would
    // not show it.
    if (R3D_stillFrames < 2) R3D_fullFlip = 1;
    if (card()) {
        R3D_fullFlip = 1;
        R3D_stillFrames = 0;
    }
}

} // namespace

// Splits the turn into 32 steps of 2048 units: three steps for each of eight sectors, with one
// dead step between neighbours that returns the old sector. A yaw of 0x1800 falls in step 3 and
// gives 0, while 0x1000 falls in step 2 and keeps old. A camera wavering at a border thus does not
// flip between two codes.
int R3D_DirectionSector(int yaw, int old) {
    static constexpr int8_t codes[32] = {7, 7, -1, 0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3,
                                         3, 3, -1, 4, 4, 4, -1, 5, 5, 5, -1, 6, 6, 6, -1, 7};
    const int code = codes[(yaw & 0xffff) >> 11];
    return code < 0 ? old : code;
}

// Reports no key while text is being entered, so typed letters do not also act as shortcuts.
int R3D_KeyHeld(int scan) {
    if (EMANAGER_textEntry || PAUSE_IsTextEntryActive()) return 0;
    return keyheld(scan);
}

// Counts the frames in a row whose camera words match the last copy bit for bit; one changed word
// starts again at 0. Call it after the camera update and before pass(), which reads the count.
void R3D_TrackCameraStill() {
    const int32_t *live = camerawords();
    if (R3D_reuseStill && !card() &&
        std::memcmp(live, R3D_cameraCopy, sizeof R3D_cameraCopy) == 0) {
        R3D_stillFrames++;
    } else {
        std::memcpy(R3D_cameraCopy, live, sizeof R3D_cameraCopy);
        R3D_stillFrames = 0;
    }
}

void R3D_BeginFrame() {
    if (card()) {
        if (vortikdriver.window) vortikdriver.window(VORTIK_BACK);
        setstate(VORTIK_STATE_CLEARCOLOUR,
                 DRV3D_stereo ? intptr_t(0xff000000u) : intptr_t(0xff0000aau));
        clearwindow();
        // On the card this window holds only the 2D manager page, which R3D_DrawManagerPanel lays
        // over the scene; in software it takes the whole picture.
        if (EMANAGER_IsOn() && R3D_sceneWindow) setwindow(R3D_sceneWindow);
    } else if (R3D_sceneWindow) {
        setwindow(R3D_sceneWindow);
    }
}

void R3D_FlipSoftware() {
    if (!R3D_sceneWindow) return; // no display
    if (R3D_fullFlip) {
        backwindow();
        copywindow(R3D_sceneWindow, 0, 0);
        pageflip();
        // backwindow() changed the current window, so later drawing has to be pointed at the scene
        // again.
        if (R3D_sceneWindow) setwindow(R3D_sceneWindow);
        // A full flip of a still frame also has zones to clean, recorded by its players; after a
        // camera move they are simply reset.
        if (R3D_stillFrames)
            GZONE_Flush();
        else
            GZONE_Reset();
        R3D_fullFlip = 0;
    } else {
        GZONE_Flush();
    }
}

namespace {

// A translucent box of the manager page with exclusive right and bottom edges. It is blended into
// the page first and later drawn by the driver over the scene.
struct ManagerBox {
    int x0, y0, x1, y1;
    uint32_t argb;                 // the alpha byte is the level
    uint32_t over;                 // the index the box made of a clear pixel
    std::vector<uint8_t> wasclear; // per pixel of the box
};
std::vector<ManagerBox> managerBoxes;
constexpr uint32_t CLEARPIXEL = 255; // the manager page's keyed-out index

// Draws the boxes as untextured quads and empties the list, so a box is shown by one panel drawing
// only.
void drawmanagerboxes() {
    if (vortikdriver.settexture) vortikdriver.settexture(0);
    for (const ManagerBox &b : managerBoxes) {
        DRV3D_Vertex v[4];
        const float xs[4] = {float(b.x0), float(b.x0), float(b.x1), float(b.x1)};
        const float ys[4] = {float(b.y0), float(b.y1), float(b.y1), float(b.y0)};
        for (int k = 0; k < 4; k++)
            v[k] = DRV3D_Vertex{xs[k], ys[k], DRV3D_SCREENDEPTH, DRV3D_SCREENQ, b.argb, 0, 0, 0};
        if (vortikdriver.drawquad) vortikdriver.drawquad(&v[0], &v[1], &v[2], &v[3]);
    }
    managerBoxes.clear();
}

} // namespace

void R3D_BeginManagerBoxes() { managerBoxes.clear(); }

void R3D_ManagerBlendBox(int x, int y, int w, int h, uint32_t argb, int level) {
    const WINDOW &win = currentwindow;
    // The box is cut to the current window: x 600 and w 100 in a window ending at 640 leave
    // columns 600 to 639. An empty box or a level of 0 or less is dropped, and levels above 255
    // count as 255.
    ManagerBox b{std::max<int>(x, win.minx), std::max<int>(y, win.miny),
                 std::min<int>(x + w, win.maxx), std::min<int>(y + h, win.maxy), 0, 0, {}};
    if (b.x0 >= b.x1 || b.y0 >= b.y1 || level <= 0) return;
    b.argb = (argb & 0xffffffu) | uint32_t(std::min(level, 255)) << 24;
    // Blended into the page as in software, so that what is drawn over it (the text's
    // smoothed edges) is drawn over its colour; the pixels it took from clear are noted.
    b.wasclear.resize(size_t(b.x1 - b.x0) * size_t(b.y1 - b.y0));
    for (int row = b.y0; row < b.y1; row++)
        for (int at = b.x0; at < b.x1; at++)
            b.wasclear[size_t(row - b.y0) * size_t(b.x1 - b.x0) + size_t(at - b.x0)] =
                (readpixel(at, row) & 255) == CLEARPIXEL;
    fillrectalpha(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0, b.argb);
    // Finds the index that the blend made of a clear pixel, from the first such pixel whose index
    // changed; in a box 10 wide, i = 23 is column 3 of row 2. If none was clear, over stays at 255
    // and R3D_EndManagerBoxes has nothing to restore.
    b.over = CLEARPIXEL;
    for (size_t i = 0; i < b.wasclear.size() && b.over == CLEARPIXEL; i++)
        if (b.wasclear[i])
            b.over = readpixel(b.x0 + int(i % size_t(b.x1 - b.x0)), b.y0 + int(i / size_t(b.x1 - b.x0))) & 255;
    managerBoxes.push_back(std::move(b));
}

// Call this once the text over the boxes is drawn. A pixel that no longer holds the box's index
// has been drawn on and stays in the page.
void R3D_EndManagerBoxes() {
    // Where the box still shows over what was clear, the page is clear again: the driver
    // draws the box there, blended over the scene.
    resetcliprect();
    for (const ManagerBox &b : managerBoxes)
        for (int row = b.y0; row < b.y1; row++)
            for (int at = b.x0; at < b.x1; at++)
                if (b.wasclear[size_t(row - b.y0) * size_t(b.x1 - b.x0) + size_t(at - b.x0)] &&
                    (readpixel(at, row) & 255) == b.over)
                    fillrect(at, row, 1, 1, CLEARPIXEL);
}

// Cuts a rectangle out of the page and of the boxes noted so far. It belongs after
// R3D_EndManagerBoxes, because the remaining parts carry no wasclear, which that function indexes
// for every pixel.
void R3D_ManagerClearBox(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    resetcliprect();
    fillrect(x, y, w, h, CLEARPIXEL);
    // The translucent boxes keep only their parts around it: above, below, left and right.
    const int x1 = x + w, y1 = y + h;
    std::vector<ManagerBox> kept;
    for (ManagerBox &b : managerBoxes) {
        if (b.x1 <= x || x1 <= b.x0 || b.y1 <= y || y1 <= b.y0) {
            kept.push_back(std::move(b));
            continue;
        }
        const int top = std::max(b.y0, y), foot = std::min(b.y1, y1);
        // A box from 0 to 100 both ways, cut from 40 to 60, leaves full-width strips above and
        // below and two 40 by 20 pieces at the sides. Parts without area are dropped below.
        const ManagerBox parts[4] = {{b.x0, b.y0, b.x1, top, b.argb, b.over, {}},
                                     {b.x0, foot, b.x1, b.y1, b.argb, b.over, {}},
                                     {b.x0, top, std::max(b.x0, x), foot, b.argb, b.over, {}},
                                     {std::min(b.x1, x1), top, b.x1, foot, b.argb, b.over, {}}};
        for (const ManagerBox &p : parts)
            if (p.x0 < p.x1 && p.y0 < p.y1) kept.push_back(p);
    }
    managerBoxes = std::move(kept);
}

void R3D_DrawManagerPanel() {
    if (!R3D_managerPanelWindow || !R3D_sceneWindow) return;
    // The boxes go first, so that the page's text and pictures land on top of them.
    drawmanagerboxes();
    setstate(VORTIK_STATE_BLEND, 1);
    setwindow(R3D_managerPanelWindow);
    for (const R3D_ManagerTile &t : R3D_managerTiles) {
        setcliprect(0, 0, t.width, t.height);
        // The copy leaves clear pixels alone: the tile starts clear, not as the last one.
        fillwindow(255);
        // The negative offset brings the tile's corner to 0, 0: for the third tile, page column
        // 512 lands in column 0. All tiles share one texture, so each is uploaded and drawn before
        // the next is copied.
        copywindow(R3D_sceneWindow, -t.x0, -t.y0);
        if (R3D_managerPanelTexture) {
            if (vortikdriver.tupdate)
                vortikdriver.tupdate(R3D_managerPanelTexture,
                                     R3D_managerPanelWindow->bitmap + WINDOW_SHAPEHEADER,
                                     R3D_managerPalette);
            if (vortikdriver.settexture) vortikdriver.settexture(R3D_managerPanelTexture);
        }
        DRV3D_Vertex v[4];
        const float xs[4] = {float(t.x0), float(t.x0), float(t.x1), float(t.x1)};
        const float ys[4] = {float(t.y0), float(t.y1), float(t.y1), float(t.y0)};
        const float us[4] = {0, 0, t.u1, t.u1};
        const float vs[4] = {0, t.v1, t.v1, 0};
        for (int k = 0; k < 4; k++) {
            v[k].x = xs[k];
            v[k].y = ys[k];
            v[k].z = DRV3D_SCREENDEPTH;
            v[k].q = DRV3D_SCREENQ;
            v[k].colour = 0xffffffffu;
            v[k].reserved = 0;
            v[k].u = us[k];
            v[k].v = vs[k];
        }
        if (vortikdriver.drawquad) vortikdriver.drawquad(&v[0], &v[1], &v[2], &v[3]);
    }
    setwindow(R3D_sceneWindow);
    // The page is emptied for the next frame, or what is no longer drawn would stay visible.
    fillwindow(R3D_sceneWindow->bpp == 8 ? 255 : 0);
    setstate(VORTIK_STATE_BLEND, 0);
}

// Presents the frame. On the card the manager panel must be drawn before the flip, and the time is
// booked to the present stage, after which the former stage is put back.
void R3D_EndFrame() {
    if (!card()) {
        const int stage = GAME_FrameStatsStage(GAME_STAGEPRESENT);
        R3D_FlipSoftware();
        GAME_FrameStatsStage(stage);
        return;
    }
    if (EMANAGER_IsOn() && EMANAGER_IsMenuBusy()) R3D_DrawManagerPanel();
    const int stage = GAME_FrameStatsStage(GAME_STAGEPRESENT);
    if (vortikdriver.pageflip) vortikdriver.pageflip();
    GAME_FrameStatsStage(stage);
}

void R3D_RenderFrame() {
    R3D_ApplyQualitySettings();
    if (R3D_frameDrawn) {
        CAMERA_AutoDirect();
        CAMERA_Update(GAME_ticksPending);
    }
    R3D_TrackCameraStill();
    R3D_ScreenshotKey();
    // HUD key (O): flips on every frame it is held.
    if (!gameover() && !GAME_state[GAME_REPLAYVIEWER] && !EMANAGER_IsOn() && R3D_KeyHeld(0x18))
        R3D_hudHidden = R3D_hudHidden ? 0 : 1;
    // F9, or a screen too small for manager mode: back to 640x480.
    if (R3D_KeyHeld(0x43) || (screenwidth < 640 && EMANAGER_IsOn()))
        if (R3D_modeTable.index640 >= 0) R3D_SetGraphicsMode(R3D_modeTable.index640);
    // Saved after the camera has moved, since only the eyes' shifts in stereo are to be undone.
    int32_t saved[3] = {CAMERA_live.x, CAMERA_live.y, CAMERA_live.z};
    R3D_BeginFrame();
    if (card()) {
        setstate(VORTIK_STATE_DEPTH, 1);
        setstate(VORTIK_STATE_DITHER, 0);
        setstate(VORTIK_STATE_DEPTHLESSEQUAL, 1);
        setstate(VORTIK_STATE_WRAP, 1);
        setstate(VORTIK_STATE_NODEPTHWRITE, 0);
        setstate(VORTIK_STATE_ALPHATEST, 0);
        setstate(VORTIK_STATE_FOG, 0);
        clearwindow();
    }
    LOOKS_UpdatePlayerTextures();
    if (DRV3D_stereo) {
        pass(0);
        pass(1);
    } else {
        pass(-1);
    }
    R3D_EndFrame();
    LOOKS_LendUniforms(0);
    if (DRV3D_stereo) {
        // Each eye's pass left the clip at its own 240 lines, so it is opened again here.
        clip(0, 0, screenwidth, 502);
        CAMERA_live.x = saved[0];
        CAMERA_live.y = saved[1];
        CAMERA_live.z = saved[2];
    }
    R3D_WriteScreenshot(); // none in stereo
    // Showing a page waits for the display, as a retrace would, so that a drawn game does
    // not spin between timer ticks.
    const int stage = GAME_FrameStatsStage(GAME_STAGEWAIT);
    tickpause();
    GAME_FrameStatsStage(stage);
}

void R3D_ShowHud() { R3D_hudHidden = 0; }
void R3D_SetCelebrationEffect(int on) { R3D_layerFlags.postGameEffect = on; }

// Actors are numbered ten to a team, so team 1 and slot 3 give actor 13. An actor without a valid
// roster entry keeps its scales.
void R3D_SetPlayerBodyScale(int team, int slot) {
    const int index = slot + 10 * team;
    if (index < 0 || index >= GAME_ACTORS) return;
    GAME_Actor &a = GAME_actors[index];
    if (a.ratings < 0 || a.ratings >= 2 * GAME_ROSTERSLOTS) return;
    // ratings counts through both rosters in one run: the quotient picks the roster and the
    // remainder the player in it.
    const uint32_t word =
        GAME_block
            .gamePlayers[size_t(a.ratings / GAME_ROSTERSLOTS)][size_t(a.ratings % GAME_ROSTERSLOTS)]
            .w[0];
    // Bits 16 to 24 hold the height and the top seven the weight: 0x94480000 gives 72 and 74.
    const int height = int((word >> 16) & 0x1ff);
    const int weight = int(word >> 25);
    int32_t heightScale = 0x10000, widthScale = 0x10000;
    PLAYERDB_BodyScale(&heightScale, &widthScale, height, weight);
    a.anim.widthScale = widthScale;
    a.anim.bodyScale = heightScale;
    a.anim.strideScale = heightScale;
}

void R3D_MarkJerseysDirty() {
    for (GAME_Actor &a : GAME_actors) a.flagWord |= 1u << 24;
}

// ---------------------------------------------------------------------------------------
// The displayed part of the per-game set-up.

int R3D_LoadGameScene() {
    R3D_hudHidden = 0;
    const int work = card() ? 128 : 160;
    R3D_reuseStill = card() ? 0 : 1;
    // pass() blends between these start and end values; the current light begins at the start.
    R3D_lightNow.startAngle = R3D_light.startAngle;
    R3D_lightNow.endAngle = R3D_light.endAngle;
    R3D_lightNow.startSlope = R3D_light.startSlope;
    R3D_lightNow.endSlope = R3D_light.endSlope;
    R3D_lightNow.angle = R3D_light.startAngle;
    R3D_lightNow.slope = R3D_light.startSlope;
    R3D_directionCode = 0;
    R3D_frameDrawn = 0;
    R3D_shadowMode = 1;
    R3D_shadowScale = 2880;
    R3D_ResetSky();
    R3D_ResetBallTrail();
    FX_ResetFireworks();
    freewindow(R3D_workWindow);
    R3D_workWindow = makewindow(work, work);
    FX_CreateParticles();
    if (!card()) GZONE_Create(500);
    R3D_PrepareResolutionPage();
    if (!card()) {
        R3D_backgroundWindow = makewindow(screenwidth, screenheight);
        R3D_sceneWindow = makewindow(screenwidth, screenheight);
    } else if (EMANAGER_IsOn()) {
        R3D_sceneWindow = makewindow(screenwidth, screenheight);
    }
    R3D_BeginFrame();
    const int park = R3D_LoadStadium();
    R3D_SetGraphicsMode(R3D_modeTable.current);
    HUD_SetupForResolution(screenwidth, screenheight);
    if (card()) {
        DRV3D_FillRect(0, 0, screenwidth, screenheight, 0xff000000u);
    } else if (R3D_sceneWindow) {
        fillrect(0, 0, screenwidth, screenheight, 0);
    }
    // This undoes the black fill above for the manager page, which has to begin clear so the scene
    // shows through.
    if (EMANAGER_IsOn() && R3D_sceneWindow) {
        setwindow(R3D_sceneWindow);
        fillwindow(R3D_sceneWindow->bpp == 8 ? 255 : 0);
    }
    R3D_EndFrame();
    R3D_TrackCameraStill();
    // The camera copy is fresh, so the first frame counts as at most 1 and still draws the static
    // layers.
    R3D_stillFrames = 0;
    initreciprocals();
    static constexpr uint32_t backdrops[4] = {0xff141418u, 0xff23231eu, 0xff5a5a80u, 0xff828282u};
    // The mask keeps the setting inside the table of four.
    const uint32_t backdrop = backdrops[FE_settings.byte(FE_SKY) & 3];
    FIELDDRAW_SetBackdropColour(card() ? backdrop : argbtocolour(backdrop));
    R3D_InitMarkerColours();
    return park;
}

// Undoes R3D_LoadGameScene. R3D_renderer must still be what it was at loading, because it decides
// which windows are freed and whether the zones are.
void R3D_FreeGameScene() {
    if (!card()) {
        freewindow(R3D_sceneWindow);
        freewindow(R3D_backgroundWindow);
    } else {
        freewindow(R3D_sceneWindow);
        freewindow(R3D_managerPanelWindow);
    }
    freewindow(R3D_workWindow);
    R3D_FreeStadium();
    FX_FreeParticleSystem();
    if (!card()) GZONE_Free();
    R3D_partialRedraw = 0;
    // The current window may be one of those just freed, so it is let go last.
    nullwindow();
}
