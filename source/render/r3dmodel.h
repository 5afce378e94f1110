// Drawing faces of models through the 3D card's driver: outcode culling and a six-plane
// polygon clipper in front of the driver's triangles and quads.
#pragma once

#include <cstdint>

struct VORTIKVERTEX;
using DRV3D_Vertex = VORTIKVERTEX;
struct VIEW_Transform;

// n = 3 a triangle, n = 4 a quad of the indexed vertices; other counts draw nothing.
void R3D_DrawFace(int n, const uint16_t *indices, const DRV3D_Vertex *vertices);
// Clips the face against the planes whose bits its outcodes' OR holds, in the order near,
// far, left, right, top, bottom, and draws what is left as a fan of quads and a triangle.
void R3D_ClipDrawFace(int n, const uint32_t *outcodes, const uint16_t *indices,
                      const DRV3D_Vertex *vertices, const VIEW_Transform *view);
// Nothing when the face lies wholly outside one plane, clipped when it crosses one, else
// drawn as it stands.
void R3D_DrawFaceChecked(int n, const uint32_t *outcodes, const uint16_t *indices,
                         const DRV3D_Vertex *vertices, const VIEW_Transform *view);
