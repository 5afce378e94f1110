// The sky on the 3D card: a cone of cloud tiles round the camera, seen tilted a little
// further up than the camera, drifting with the game's wind.
#include "r3dsky.h"

#include "camera.h"
#include "display.h"
#include "drv3d.h"
#include "fe.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gameloop.h"
#include "r3dframe.h"
#include "r3dlayers.h"
#include "r3dmodel.h"
#include "r3dobject.h"
#include "r3dskysoft.h"
#include "r3dview.h"
#include "vortik.h"

#include <cmath>

R3D_SkyState R3D_sky{};

namespace {

constexpr float TURN = 6.28318530718f / 65536.0f;
constexpr int32_t VRANGE = 7372800; // 28800 units of radial drift in 1/256

// [a x f]: the 16.16 product rounded to the nearest integer, halves upward.
int32_t rounded(int32_t a, int32_t f) { return int32_t((int64_t(a) * f + 32768) >> 16); }

void setstate(int32_t code, intptr_t value) {
    if (vortikdriver.setstate) vortikdriver.setstate(code, value);
}

// Under the cone's lowest ring the sky's colour hangs down far below the horizon. A camera
// high over the park (a fly-in) sees past the top of the stands below that ring, where the
// page's clear colour would otherwise show as a band.
void skirt(const VIEW_Point points[], int sky, const VIEW_Transform &view) {
    VIEW_Point hung[64];
    for (int k = 0; k < 32; k++) {
        const VIEW_Point &top = points[7 * k];
        hung[k] = top;
        hung[32 + k] = {top.x, top.y - 96000.0f, top.z};
    }
    DRV3D_Vertex vertices[64];
    uint32_t codes[64];
    VIEW_ProjectVertexOutcodes(64, hung, vertices, codes, &view);
    for (DRV3D_Vertex &v : vertices) {
        v.colour = R3D_SkyColour(sky);
        v.reserved = 0;
        v.u = v.v = 0;
    }
    for (int k = 0; k < 32; k++) {
        const int k1 = (k + 1) % 32;
        const uint16_t ix[4] = {uint16_t(k), uint16_t(k1), uint16_t(32 + k1), uint16_t(32 + k)};
        uint32_t all = ~0u;
        for (uint16_t i : ix) all &= codes[i];
        if (!all) R3D_DrawFaceChecked(4, codes, ix, vertices, &view);
    }
}

} // namespace

uint32_t R3D_SkyColour(int sky) { return (sky & 3) < 2 ? 0xFF000628u : 0xFF7BAED6u; }

void R3D_ResetSky() { R3D_sky = R3D_SkyState{}; }

void R3D_DriftSky(int ticks, int sky, int32_t windAngle, int32_t windSpeed, int32_t yaw) {
    if ((sky & 3) == 0 || ticks <= 0) return;
    const int32_t angle = (windAngle - yaw + 0x4000) & 0xffff;
    const int32_t du = fixmul(fixcos(angle), windSpeed / 50);
    const int32_t dv = fixmul(fixsin(angle), windSpeed >> 5);
    R3D_sky.u = int32_t((int64_t(R3D_sky.u) + int64_t(ticks) * 256 * du) & 0xffffff);
    int64_t v = (int64_t(R3D_sky.v) + int64_t(ticks) * 256 * dv) % VRANGE;
    if (v < 0) v += VRANGE;
    R3D_sky.v = int32_t(v);
}

int R3D_SkyHorizonRow(int32_t pitch, float scaleY, int height) {
    const int32_t p = pitch & 0xffff;
    if (p < 0x2000 || p > 0xE000) {
        const float s = float(fixsin(p)) / 65536.0f, c = float(fixcos(p)) / 65536.0f;
        const int row = int(s * scaleY / c + float(height / 2));
        return row < 0 ? 0 : row > height ? height : row;
    }
    return p < 0x8000 ? height : 0;
}

void R3D_SkyPoints(VIEW_Point points[R3D_SKYPOINTS]) {
    const int32_t q = (R3D_sky.v >> 8) / 7200;
    (void)q;
    const int32_t f = (R3D_sky.v >> 8) % 7200;
    for (int k = 0; k < 32; k++) {
        const int32_t a = ((R3D_sky.u >> 8) + 2048 * k) & 0xffff;
        const int32_t s = fixsin(a), c = fixcos(a);
        for (int i = 0; i < 7; i++) {
            const int32_t r = 48000 - 7200 * i + f;
            VIEW_Point &p = points[7 * k + i];
            p.x = float(rounded(r, c));
            p.y = float(7200 * i - f) * 0.5f;
            p.z = float(rounded(r, -s));
        }
    }
}

int R3D_SkyTile(int column, int band) {
    const int32_t q = (R3D_sky.v >> 8) / 7200;
    const int32_t n = q + band;
    return int((2 * n + (((n + 1) / 2 + column) % 2)) % 4);
}

void R3D_DrawSky(const VIEW_Transform *) {
    R3D_NoteLayer("sky");
    if (!R3D_renderer) {
        R3D_DrawSkySoft();
        return;
    }
    if (!R3D_sky.setUp) {
        setstate(VORTIK_STATE_CULL, 0);
        R3D_sky.setUp = 1;
    }
    const int sky = FE_settings.byte(FE_SKY) & 3;
    const CAMERA_View &cam = CAMERA_live;
    R3D_DriftSky(GAME_ticksPending, sky, WIND_angle, WIND_speed, cam.yaw);

    const int32_t p = (cam.pitch + 1456) & 0xffff;
    VIEW_Transform view{};
    VIEW_SetCamera(&view, float(p) * TURN, float(cam.yaw) * TURN, 0, 0, 0, 0, screenwidth,
                   screenheight, 0, DRV3D_eyeOriginY, float(cam.horizontalAngle) * TURN,
                   float(cam.verticalAngle) * TURN);
    view.centreX += DRV3D_eyeShiftX;
    if (R3D_SkyHorizonRow(p, view.scaleY, screenheight) == 0) return;
    if (!R3D_pictureTable) return;

    VIEW_Point points[R3D_SKYPOINTS];
    R3D_SkyPoints(points);
    // The tiles are pictures: whatever blending the last draw of the previous frame left
    // (driver text leaves 2, which would paint the white vertices over the texels) is set
    // back to the tiles' own.
    setstate(VORTIK_STATE_BLEND, 1);
    DRV3D_Vertex vertices[R3D_SKYPOINTS];
    uint32_t codes[R3D_SKYPOINTS];
    VIEW_ProjectVertexOutcodes(R3D_SKYPOINTS, points, vertices, codes, &view);
    for (DRV3D_Vertex &v : vertices) {
        v.colour = 0xffffffffu;
        v.reserved = 0;
    }
    uint32_t selected = 0;
    for (int k = 0; k < 32; k++) {
        const int k1 = (k + 1) % 32;
        for (int j = 0; j < 6; j++) {
            const R3D_Picture &pic = R3D_pictureTable[R3D_SkyTile(k, j)];
            if (!pic.texture) continue;
            const uint16_t ix[4] = {uint16_t(7 * k + j + 1), uint16_t(7 * k1 + j + 1),
                                    uint16_t(7 * k1 + j), uint16_t(7 * k + j)};
            uint32_t all = ~0u;
            for (uint16_t i : ix) all &= codes[i];
            if (all) continue;
            // Corners share points with the neighbouring tiles: each tile sets its own
            // texture coordinates just before it is drawn.
            for (int c = 0; c < 4; c++) {
                vertices[ix[c]].u = pic.uv[2 * c];
                vertices[ix[c]].v = pic.uv[2 * c + 1];
            }
            if (pic.texture != selected && vortikdriver.settexture) {
                vortikdriver.settexture(pic.texture);
                selected = pic.texture;
            }
            R3D_DrawFaceChecked(4, codes, ix, vertices, &view);
        }
    }
    if (vortikdriver.settexture) vortikdriver.settexture(0);
    skirt(points, sky, view);
    setstate(VORTIK_STATE_BLEND, 0);
}
