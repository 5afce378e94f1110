// The sky on the software renderer: the same cone of cloud tiles painted with the affine
// triangle mapper, and the band above the cone filled with the sky colour.
#include "r3dskysoft.h"

#include "camera.h"
#include "display.h"
#include "drawwindow.h"
#include "drv3d.h"
#include "fe.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gzone.h"
#include "palette.h"
#include "r3dframe.h"
#include "r3dobject.h"
#include "r3dsky.h"
#include "r3dview.h"
#include "scaleshp.h"
#include "shape.h"

#include <algorithm>
#include <cstring>

// Draws the sky into the current 8-bit window without a 3D card. One call moves the clouds, builds
// a view at the cone's centre, projects the shared cone points, paints each tile as two triangles
// and finally fills whole rows above the top ring. The drift offsets and the set-up flag live in
// R3D_sky, and the cone's geometry and tile choice come from the same functions as the card's sky.
uint32_t R3D_skyPixels[4] = {};

namespace {
constexpr float TURN = 6.28318530718f / 65536.0f;
} // namespace

void R3D_DrawSkySoftFor(const CAMERA_View &cam, int sky, int ticks, int32_t windAngle,
                        int32_t windSpeed) {
    const WINDOW &w = currentwindow;
    if (!w.bitmap || w.bpp != 8) return;
    const int W = w.width, H = w.height;
    // Colours become palette pixels once, until R3D_ResetSky clears the flag and the next draw
    // converts them again.
    if (!R3D_sky.setUp) {
        for (int s = 0; s < 4; s++) R3D_skyPixels[s] = argbtocolour(R3D_SkyColour(s));
        R3D_sky.setUp = 1;
    }
    // Drift comes before the early return below, so the clouds keep moving while no sky is in
    // view.
    R3D_DriftSky(ticks, sky, windAngle, windSpeed, cam.yaw);

    const int32_t p = (cam.pitch + 1456) & 0xffff;
    VIEW_Transform view{};
    VIEW_SetCamera(&view, float(p) * TURN, float(cam.yaw) * TURN, 0, 0, 0, 0, W, H, 0,
                   DRV3D_eyeOriginY, float(cam.horizontalAngle) * TURN,
                   float(cam.verticalAngle) * TURN);
    view.centreX += DRV3D_eyeShiftX;
    if (R3D_SkyHorizonRow(p, view.scaleY, H) == 0) return;

    VIEW_Point points[R3D_SKYPOINTS];
    R3D_SkyPoints(points);
    VIEW_ScreenPoint screen[R3D_SKYPOINTS];
    float depth[R3D_SKYPOINTS];
    VIEW_ProjectPoints(R3D_SKYPOINTS, points, &view, screen, depth);
    const uint32_t colour = R3D_skyPixels[sky & 3];
    for (int k = 0; k < 32; k++) {
        const int k1 = (k + 1) % 32;
        for (int j = 0; j < 6; j++) {
            // Upper edge first, then the lower edge backwards, with column 31 joining column 0: k
            // = 31, j = 5 gives 223, 6, 5, 222.
            const int ix[4] = {7 * k + j + 1, 7 * k1 + j + 1, 7 * k1 + j, 7 * k + j};
            bool front = true;
            int below = 0, above = 0, right = 0, left = 0;
            for (int i : ix) {
                // Nothing clips a tile at the eye, so one corner nearer than 3.0 drops it whole.
                front = front && depth[i] >= 3.0f;
                below += screen[i].y >= 0;
                above += screen[i].y < H;
                right += screen[i].x >= 0;
                left += screen[i].x < W;
            }
            // A tile is skipped when all four corners lie off the same side; one that spans the
            // window with every corner outside is still drawn.
            if (!front || !below || !above || !right || !left) continue;
            POLYVERTEX s[4];
            for (int c = 0; c < 4; c++) s[c] = {screen[ix[c]].x, screen[ix[c]].y};
            const SHAPEHEADER *shape = nullptr;
            if (R3D_pictureTable)
                shape =
                    static_cast<const SHAPEHEADER *>(R3D_pictureTable[R3D_SkyTile(k, j)].bitmap);
            // The corners below reach texel (123, 62), so a smaller picture counts as missing.
            if (shape && shape->width >= 124 && shape->height >= 63) {
                static constexpr POLYVERTEX t[4] = {{0, 0}, {123, 0}, {123, 62}, {0, 62}};
                const POLYVERTEX a[3] = {t[0], t[1], t[2]}, sa[3] = {s[0], s[1], s[2]};
                const POLYVERTEX b[3] = {t[0], t[2], t[3]}, sb[3] = {s[0], s[2], s[3]};
                mapshapetri(shape, a, sa);
                mapshapetri(shape, b, sb);
            } else {
                // Without its picture the tile is the sky's colour, so that nothing of an
                // earlier frame stays in the sky.
                const POLYVERTEX ta[3] = {s[0], s[1], s[2]}, tb[3] = {s[0], s[2], s[3]};
                fillpoly(colour, 3, ta, 0, 0);
                fillpoly(colour, 3, tb, 0, 0);
            }
        }
    }
    // The band above the cone's top ring.
    int lowest = -1;
    // Finds the lowest row the top ring reaches on screen; with no usable point it stays -1 and no
    // band is filled.
    for (int k = 0; k < 32; k++) {
        const int i = 7 * k + 6;
        if (depth[i] > 0 && screen[i].x >= 0 && screen[i].x < W)
            lowest = std::max(lowest, screen[i].y);
    }
    if (lowest > 0) {
        const int rows = std::min(lowest, H);
        for (int y = std::max(w.miny, 0); y < std::min(rows, w.maxy); y++)
            std::memset(w.bitmap + w.rowtable[y], int(colour & 0xff), size_t(W));
    }
}

// Each call adds the pending ticks to the drift, so a second call with the same ticks moves the
// clouds again.
void R3D_DrawSkySoft() {
    R3D_DrawSkySoftFor(CAMERA_live, FE_settings.byte(FE_SKY) & 3, GAME_ticksPending, WIND_angle,
                       WIND_speed);
}
