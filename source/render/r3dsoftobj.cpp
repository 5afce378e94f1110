// Painter's-order drawing of scenery objects on the software renderer.
#include "r3dsoftobj.h"

#include "bldtbl.h"
#include "drawwindow.h"
#include "fatal.h"
#include "fe.h"
#include "mem.h"
#include "objfile.h"
#include "r3dframe.h"
#include "r3dlayers.h"
#include "r3dobject.h"
#include "r3dstadart.h"
#include "r3dview.h"
#include "scaleshp.h"
#include "shape.h"
#include "view.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Copies the two bytes out because a face field may sit at an odd address; the signed result lets
// a negative slot reach the range check below.
int16_t word(const uint8_t *p, int at) {
    int16_t v;
    std::memcpy(&v, p + at, 2);
    return v;
}

} // namespace

// Projects all vertices once into the object's own screen and depth buffers, which each call
// overwrites, then sorts the faces and paints them from those buffers.
void R3D_DrawObjectSoftIn(const R3D_Object *o, const VIEW_Transform *view, float minimumDepth,
                          const void *bank, int32_t bankSize) {
    if (!o || !view || !bank || o->vertexCount <= 0 || o->faceCount <= 0 || !o->textures) return;
    const WINDOW &w = currentwindow;
    if (!w.bitmap || w.bpp != 8) return;
    VIEW_ProjectPoints(o->vertexCount, o->vertices, view, o->screen, o->depths);

    // Far to near by the mean depth.
    std::vector<int32_t> keys(static_cast<size_t>(o->faceCount));
    std::vector<int32_t> faces(static_cast<size_t>(o->faceCount));
    for (int f = 0; f < o->faceCount; f++) {
        const uint8_t *face = o->faces + size_t(f) * R3D_OBJFACE;
        // Any count other than 4 is read as a triangle, so the four-element arrays below cannot
        // overflow.
        const int n = word(face, R3D_FACE_COUNT) == 4 ? 4 : 3;
        float sum = 0;
        for (int k = 0; k < n; k++) sum += o->depths[word(face, R3D_FACE_INDEX + 2 * k)];
        const float mean = n == 3 ? sum * 0.3333333432674408f : sum * 0.25f;
        // The clamp keeps the conversion within int32_t. Fractions are cut, so means of 100.2 and
        // 100.9 give equal keys.
        keys[size_t(f)] = int32_t(std::fmax(std::fmin(mean, 2.0e9f), -2.0e9f));
        faces[size_t(f)] = f;
    }
    shellsortpairs(o->faceCount, keys.data(), faces.data());

    const bool stretch = FE_settings.word(FE_OBJECTDETAIL) == 0 && R3D_stillFrames != 0;
    for (int i = 0; i < o->faceCount; i++) {
        const uint8_t *face = o->faces + size_t(faces[size_t(i)]) * R3D_OBJFACE;
        const int n = word(face, R3D_FACE_COUNT) == 4 ? 4 : 3;
        int index[4];
        bool near = false;
        int left = 0, right = 0, above = 0, below = 0;
        for (int k = 0; k < n; k++) {
            index[k] = word(face, R3D_FACE_INDEX + 2 * k);
            const VIEW_ScreenPoint &s = o->screen[index[k]];
            // Written as a negated test so that a NaN depth also counts as near. One near vertex
            // drops the whole face, as nothing is clipped here.
            near = near || !(o->depths[index[k]] > minimumDepth);
            left += s.x < 0;
            right += s.x >= w.width;
            above += s.y < 0;
            below += s.y >= w.height;
        }
        // All vertices must lie beyond the same edge: a quad with two vertices off the left and
        // two off the top is still painted.
        if (near || left == n || right == n || above == n || below == n) continue;
        const int slot = word(face, R3D_FACE_SLOT);
        if (slot < 0 || slot >= o->textures->count) continue;
        const R3D_TextureEntry &entry = o->textures->entries[slot];
        if (entry.kind != R3D_TEXOPAQUE && entry.kind != R3D_TEXOPAQUE2 &&
            entry.kind != R3D_TEXTRANSPARENT)
            continue;
        const SHAPEHEADER *shape = nullptr;
        {
            FATALREPORTS quiet(0);
            shape = getshapeindexin(bank, bankSize, entry.texture);
        }
        if (!shape) continue;
        const int tw = shape->width, th = shape->height;
        POLYVERTEX screen[4], texel[4];
        for (int k = 0; k < n; k++) {
            screen[k] = {o->screen[index[k]].x, o->screen[index[k]].y};
            if (face[R3D_FACE_FLAGS] & 0x10) {
                const int uv = word(face, R3D_FACE_UVINDEX + 2 * k);
                // Coordinates are in 256ths of the shape: 128 on a width of 64 gives 8192 >> 8 =
                // 32.
                texel[k] = {(o->uvBytes[2 * uv] * tw) >> 8, (o->uvBytes[2 * uv + 1] * th) >> 8};
            } else {
                static constexpr int corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                // Without stored coordinates the vertices take the shape's corners in order, a
                // triangle the first three; the - 1 stays on the last texel.
                texel[k] = {corner[k][0] * (tw - 1), corner[k][1] * (th - 1)};
            }
        }
        const bool transparent = entry.kind == R3D_TEXTRANSPARENT;
        if (n == 4 && stretch && !transparent) {
            POLYVERTEX fixed[4];
            // The quad stretcher gets its texels in 16.16 fixed point, unlike the triangle
            // mappers, which get whole texels.
            for (int k = 0; k < 4; k++) fixed[k] = {texel[k].x << 16, texel[k].y << 16};
            stretchshape(shape, screen, fixed);
            continue;
        }
        auto triangle = [&](int a, int b, int c) {
            const POLYVERTEX t[3] = {texel[a], texel[b], texel[c]};
            const POLYVERTEX s[3] = {screen[a], screen[b], screen[c]};
            if (transparent)
                mapshapetritrans(shape, t, s);
            else
                mapshapetri(shape, t, s);
        };
        // A quad is split along its 0-2 diagonal, which both triangles share.
        triangle(0, 1, 2);
        if (n == 4) triangle(0, 2, 3);
    }
}

void R3D_DrawObjectSoft(const R3D_Object *object, const VIEW_Transform *view, float minimumDepth) {
    // Noted before the art check, so the layer is recorded even when nothing is drawn.
    R3D_NoteLayer("softobject");
    if (!R3D_stadiumArt) return;
    R3D_DrawObjectSoftIn(object, view, minimumDepth, R3D_stadiumArt, memblocksize(R3D_stadiumArt));
}
