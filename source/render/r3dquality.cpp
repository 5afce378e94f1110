// Per-frame effect of the quality settings.
#include "r3dquality.h"

#include "drv3d.h"
#include "fe.h"
#include "r3dtext.h"

// Turns the player, shadow and field quality settings into the shared values that the drawing code
// reads. The detail distances and shadow values start at what setting 0 gives.
int32_t R3D_lodDistances[3] = {20, 40, 110};
int32_t R3D_shadowMode = 1;
int32_t R3D_shadowScale = 2880;
int32_t R3D_fieldDetail = 1;
int32_t R3D_reuseStill = 0;

void R3D_ApplyQualitySettings() {
    static constexpr int32_t lod[3][3] = {{20, 40, 110}, {10, 25, 80}, {1, 20, 50}};
    // Any value past the table's last setting takes that setting.
    const uint32_t player = FE_settings.word(FE_PLAYERQUALITY);
    const int32_t *d = lod[player == 0 ? 0 : player == 1 ? 1 : 2];
    for (int i = 0; i < 3; i++) R3D_lodDistances[i] = d[i];

    const uint32_t shadows = FE_settings.word(FE_SHADOWQUALITY);
    if (shadows == 0) {
        R3D_shadowMode = 1;
        R3D_shadowScale = 2880;
    } else if (shadows == 1) {
        R3D_shadowMode = 1;
        R3D_shadowScale = 960;
    } else if (shadows == 2) {
        // Here and below R3D_shadowScale keeps its last value; the projected shadows of mode 1 are
        // what read it.
        R3D_shadowMode = 0;
    } else {
        R3D_shadowMode = -1;
    }
    R3D_fieldDetail = int32_t(FE_settings.word(FE_FIELDQUALITY));
    R3D_layerFlags.shadows = 1;
    if (R3D_renderer == 0) R3D_reuseStill = 1;
}
