// Scenery objects on the software renderer: faces sorted far to near by their mean depth
// and painted with the library's affine triangle mappers over the shapes of the park's
// art bank.
#pragma once

#include <cstdint>

struct R3D_Object;
struct VIEW_Transform;

// The object with its texture list's slots taken from the bank (shape index per slot).
// Faces with a vertex at or nearer than the minimum depth, or wholly beyond one screen
// edge, are left out; so are faces of a slot of kind 0 or 4, or whose shape the bank lacks.
void R3D_DrawObjectSoftIn(const R3D_Object *object, const VIEW_Transform *view, float minimumDepth,
                          const void *bank, int32_t bankSize);
// The same over the park's art bank.
void R3D_DrawObjectSoft(const R3D_Object *object, const VIEW_Transform *view, float minimumDepth);
