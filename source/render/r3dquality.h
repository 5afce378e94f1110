// The graphics quality settings' per-frame effect on the layers.
#pragma once

#include <cstdint>

extern int32_t R3D_lodDistances[3]; // player model detail distances, nearest first
extern int32_t R3D_shadowMode;      // 1 full shadows, 0 simple, -1 none
extern int32_t R3D_shadowScale;     // the full shadows' scale
extern int32_t R3D_fieldDetail;     // the software field's detail, 0 high
extern int32_t R3D_reuseStill;      // a still camera may reuse the static layers

// Called first in every frame: the settings' words to the layers' values.
void R3D_ApplyQualitySettings();
