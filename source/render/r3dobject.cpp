// Scenery objects and body models through the 3D card's driver.
#include "r3dobject.h"

#include "anim.h"
#include "drv3d.h"
#include "mem.h"
#include "objfile.h"
#include "r3dmodel.h"
#include "r3dview.h"
#include "shape.h"
#include "shapedepth.h"
#include "vortik.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

// Holds the latest message only. Warnings land here as well, for an unknown kind or a missing
// shape name, so text in it does not mean that a load failed; the null result does.
char R3D_objectError[256];
R3D_ModelRend *R3D_modelRends = nullptr;
// Points into the tail of the block that R3D_modelRends starts, one byte for each record, and must
// not be released by itself.
uint8_t *R3D_modelRendInUse = nullptr;

namespace {

void objecterror(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void objecterror(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(R3D_objectError, sizeof R3D_objectError, fmt, ap);
    va_end(ap);
    std::fprintf(stderr, "[R3D] %s\n", R3D_objectError);
}

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8. It keeps the parts that follow each
// other in one block aligned.
size_t align4(size_t n) { return (n + 3) & ~size_t{3}; }

void settexture(uint32_t handle) {
    if (vortikdriver.settexture) vortikdriver.settexture(handle);
}
void setstate(int32_t code, intptr_t value) {
    if (vortikdriver.setstate) vortikdriver.setstate(code, value);
}

// Puts the value together byte by byte, low byte first, so p may be at an odd address. Callers
// cast to int16_t where the field is signed.
uint16_t u16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The shape's pixels as 16-bit 5:6:5 texels, rows packed.
std::vector<uint16_t> texels(const SHAPEHEADER *shape) {
    const int w = shape->width, h = shape->height;
    // The texels start at zero, and that is what stays when the depth is neither 8 nor 16 or a row
    // holds fewer bytes than the width needs.
    std::vector<uint16_t> out(size_t(w) * size_t(h), 0);
    const int depth = shapetypedepth(shape->type);
    const int32_t row = shaperowbytes(shape);
    const uint8_t *pixels = shapepixels(shape);
    if (depth == 16 && row >= 2 * w) {
        for (int y = 0; y < h; y++)
            std::memcpy(&out[size_t(y) * size_t(w)], pixels + size_t(y) * size_t(row),
                        2 * size_t(w));
    } else if (depth == 8 && row >= w) {
        uint32_t buffer[256];
        const uint32_t *clut = getclutptr(shape, buffer);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                // The palette colour is cut down to its top 5, 6 and 5 bits. For 0xff8040 the
                // three parts are 0xf800, 0x0400 and 0x0008, together 0xfc08.
                const uint32_t c = clut[pixels[size_t(y) * size_t(row) + size_t(x)]];
                out[size_t(y) * size_t(w) + size_t(x)] = static_cast<uint16_t>(
                    ((c >> 8) & 0xf800) | ((c >> 5) & 0x07e0) | ((c >> 3) & 0x001f));
            }
    }
    return out;
}

// The index of the last shape of that name in the bank, or -1.
int shapeindex(const void *bank, int32_t bankSize, const char name[5]) {
    const uint32_t word = shapenameword(name);
    for (int i = getshapecountin(bank, bankSize); i-- > 0;) {
        uint32_t entry = 0;
        getshapeentrynamein(bank, bankSize, uint32_t(i), &entry);
        if (entry == word) return i;
    }
    return -1;
}

// One face record unpacked from its bytes. For a triangle the fourth vertex and texture index are
// read too but mean nothing: the loader checks only the first n.
struct FaceView {
    int n;
    uint8_t flags;
    int slot;
    uint16_t vertex[4];
    uint16_t uv[4];
};
FaceView faceat(const uint8_t *faces, int f) {
    const uint8_t *p = faces + size_t(f) * R3D_OBJFACE;
    FaceView v{};
    // Read as signed, so that a damaged count such as 0xffff becomes -1 and fails the loader's
    // test for 3 or 4 corners.
    v.n = int16_t(u16(p + R3D_FACE_COUNT));
    v.flags = p[R3D_FACE_FLAGS];
    v.slot = int16_t(u16(p + R3D_FACE_SLOT));
    for (int k = 0; k < 4; k++) {
        v.vertex[k] = u16(p + R3D_FACE_INDEX + 2 * k);
        v.uv[k] = u16(p + R3D_FACE_UVINDEX + 2 * k);
    }
    return v;
}

// Expects that the caller has already dropped faces wholly outside one plane with andcodes; here
// only the choice between clipping and drawing directly is left.
void drawchecked(int n, const uint32_t *codes, const uint16_t *ix, const DRV3D_Vertex *v,
                 const VIEW_Transform *view) {
    uint32_t any = 0;
    for (int k = 0; k < n; k++) any |= codes[ix[k]];
    if (any)
        R3D_ClipDrawFace(n, codes, ix, v, view);
    else
        R3D_DrawFace(n, ix, v);
}

// Not zero when all n corners share an outcode bit, which means the face lies wholly beyond that
// plane and can be skipped.
uint32_t andcodes(int n, const uint32_t *codes, const uint16_t *ix) {
    uint32_t all = ~0u;
    for (int k = 0; k < n; k++) all &= codes[ix[k]];
    return all;
}

// The count is in the upper half of the first word. The unsigned cast keeps the shift from
// spreading a sign bit: 0x00740000 gives 116, and the result is never negative.
int bodyvertices(const ANIM_BodyModel *model) { return int(uint32_t(model->word[0]) >> 16); }

} // namespace

// Turns the triangles and then the quads of a model into one list of a common form. The model's
// words 6 and 8 are the counts, and words 7 and 9 the byte offsets of the records from the start
// of the motion bank. Without a bank the list is empty; the model itself must not be null.
std::vector<R3D_BodyFace> R3D_BodyFaces(const ANIM_BodyModel *model) {
    std::vector<R3D_BodyFace> out;
    const uint8_t *bank = ANIM_MotionBank;
    if (!bank) return out;
    const uint8_t *tri = bank + model->word[7];
    for (int t = 0; t < model->word[6]; t++, tri += ANIM_TRIANGLEBYTES) {
        R3D_BodyFace f{};
        f.n = 3;
        for (int k = 0; k < 3; k++) {
            // A triangle record has its three vertex numbers at bytes 0 to 5, the slot at 6 and
            // the u, v byte pairs from 8.
            f.vertex[k] = u16(tri + 2 * k);
            f.u[k] = tri[8 + 2 * k];
            f.v[k] = tri[9 + 2 * k];
        }
        f.slot = int16_t(u16(tri + 6));
        out.push_back(f);
    }
    const uint8_t *quad = bank + model->word[9];
    for (int q = 0; q < model->word[8]; q++, quad += ANIM_QUADBYTES) {
        R3D_BodyFace f{};
        f.n = 4;
        for (int k = 0; k < 4; k++) {
            // With a fourth vertex number in bytes 6 and 7, a quad has no room for the slot there;
            // it follows the four u, v pairs, at byte 16.
            f.vertex[k] = u16(quad + 2 * k);
            f.u[k] = quad[8 + 2 * k];
            f.v[k] = quad[9 + 2 * k];
        }
        f.slot = int16_t(u16(quad + 16));
        out.push_back(f);
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Texture lists.

R3D_TextureList *R3D_LoadTextureList(const void *image, int32_t size, const void *bank,
                                     int32_t bankSize, const char *name) {
    const auto *bytes = static_cast<const uint8_t *>(image);
    const char *what = name ? name : "texture list";
    if (!bytes || size < 2) {
        objecterror("%s: holds %d bytes, no count", what, bytes ? size : 0);
        return nullptr;
    }
    const int32_t count = int16_t(u16(bytes));
    // The image is a 16-bit count, then a 16-bit kind for each entry, then a 4-byte name for each
    // entry. Three entries therefore need 2 + 6 * 3 = 20 bytes.
    if (count < 0 || 2 + 6 * count > size) {
        objecterror("%s: %d entries need %d bytes but it holds %d", what, count, 2 + 6 * count,
                    size);
        return nullptr;
    }
    if (count > 0 && getshapecountin(bank, bankSize) < 1) {
        objecterror("%s: the art bank holds no shape", what);
        return nullptr;
    }
    // List, entries and handles share one block, in that order, so a single release frees them
    // together and none of the inner pointers may be released.
    const size_t bytesneeded = align4(sizeof(R3D_TextureList)) +
                               sizeof(R3D_TextureEntry) * size_t(count) + 4 * size_t(count);
    auto *block = static_cast<uint8_t *>(
        reservememadr("TEXTURE", static_cast<int32_t>(bytesneeded), defaultheapflags));
    if (!block) {
        objecterror("%s: no memory for its texture list", what);
        return nullptr;
    }
    auto *list = reinterpret_cast<R3D_TextureList *>(block);
    list->count = count;
    list->entries = reinterpret_cast<R3D_TextureEntry *>(block + align4(sizeof(R3D_TextureList)));
    list->handles = reinterpret_cast<uint32_t *>(list->entries + count);
    list->missing = 0;
    for (int32_t i = 0; i < count; i++) {
        int32_t kind = int16_t(u16(bytes + 2 + 2 * i));
        if (kind == R3D_TEXOPAQUE2) kind = R3D_TEXOPAQUE;
        if (kind < R3D_TEXNONE || kind > R3D_TEXOPAQUE2) {
            // An unknown kind is never drawn; the game carries on (nobody waits for a key).
            objecterror("%s: entry %d has the unknown kind %d and is not drawn", what, i, kind);
            kind = R3D_TEXUNKNOWN;
        }
        // The fifth byte stays zero and ends the name, since the file stores four characters
        // without a terminator.
        char shapename[5] = {};
        std::memcpy(shapename, bytes + 2 + 2 * count + 4 * i, 4);
        int index = shapeindex(bank, bankSize, shapename);
        if (index < 0) {
            // A missing name does not stop the load. The entry takes shape 0, which exists because
            // an empty bank was refused above, and the total is reported once after the loop.
            list->missing++;
            index = 0;
        }
        list->entries[i] = {kind, uint32_t(index)};
        list->handles[i] = 0;
        const SHAPEHEADER *shape = getshapeindexin(bank, bankSize, uint32_t(index));
        // In software no texture is made and the handle stays 0. On the card the handle is kept
        // even if the driver has no upload function.
        if (R3D_renderer && shape) {
            const uint32_t handle =
                DRV3D_TexAlloc(shape->width, shape->height, VORTIK_TEX_RGB565, 0, 0);
            if (handle && vortikdriver.tupdate) {
                const std::vector<uint16_t> pixels = texels(shape);
                vortikdriver.tupdate(handle, pixels.data(), nullptr);
            }
            list->handles[i] = handle;
        }
    }
    if (list->missing)
        objecterror("%s: %d shape names are not in the art bank; they take its first shape", what,
                    list->missing);
    return list;
}

uint32_t R3D_ShapeTexture(const SHAPEHEADER *shape) {
    if (!shape || shape->width < 1 || shape->height < 1) return 0;
    const uint32_t handle = DRV3D_TexAlloc(shape->width, shape->height, VORTIK_TEX_RGB565, 0, 0);
    // A handle of 0 from a failed allocation needs no test here, as the reload ignores it and the
    // 0 is then returned to the caller.
    R3D_ReloadShapeTexture(handle, shape);
    return handle;
}

void R3D_ReloadShapeTexture(uint32_t handle, const SHAPEHEADER *shape) {
    if (!handle || !shape || shape->width < 1 || shape->height < 1 || !vortikdriver.tupdate) return;
    // The upload passes no size, so the shape must have the same width and height as the one the
    // texture was allocated for.
    const std::vector<uint16_t> pixels = texels(shape);
    vortikdriver.tupdate(handle, pixels.data(), nullptr);
}

// Objects loaded with this list keep pointers to it and to its handles, so they must not be drawn
// after it has been released.
void R3D_FreeTextureList(R3D_TextureList *list) {
    if (list) releasememadr(list);
}

// ---------------------------------------------------------------------------------------
// Objects.

R3D_Object *R3D_LoadObject(const void *image, int32_t size, const R3D_TextureList *list,
                           const char *name) {
    const char *what = name ? name : "model";
    R3D_ObjectFileView m;
    char why[160];
    const bool hardware = R3D_renderer != 0;
    // The renderer decides which form the texture coordinates must have, floats on the card and
    // bytes in software, so an object loaded for one does not suit the other.
    if (!R3D_ReadObjectFile(image, size, hardware, &m, why, sizeof why)) {
        objecterror("%s: %s", what, why);
        return nullptr;
    }
    // R3D_DrawModel projects into stack arrays of this size, which makes the limit a hard one.
    if (m.vertexCount > R3D_MAXOBJECTVERTICES) {
        objecterror("%s: %d vertices, more than the %d a model may have", what, m.vertexCount,
                    R3D_MAXOBJECTVERTICES);
        return nullptr;
    }
    // Without a texture list there are no slots, so any face at all makes the load fail.
    const int32_t slots = list ? list->count : 0;
    // Corner counts, slots and indices are all checked here, once, because R3D_DrawModel uses them
    // as array indices without looking again.
    for (int32_t f = 0; f < m.faceCount; f++) {
        const FaceView face = faceat(m.bytes + m.faceAt, f);
        if (face.n != 3 && face.n != 4) {
            objecterror("%s: face %d has %d corners", what, f, face.n);
            return nullptr;
        }
        if (face.slot < 0 || face.slot >= slots) {
            objecterror("%s: face %d names texture slot %d of %d", what, f, face.slot, slots);
            return nullptr;
        }
        for (int k = 0; k < face.n; k++) {
            if (face.vertex[k] >= m.vertexCount) {
                objecterror("%s: face %d names vertex %d of %d", what, f, face.vertex[k],
                            m.vertexCount);
                return nullptr;
            }
            // Texture indices matter only for faces that carry the flag; the others get fixed
            // corners when drawn, and their index fields may hold anything.
            if ((face.flags & R3D_FACEOWNUV) && face.uv[k] >= m.uvCount) {
                objecterror("%s: face %d names texture coordinate %d of %d", what, f, face.uv[k],
                            m.uvCount);
                return nullptr;
            }
        }
    }
    const size_t v = size_t(m.vertexCount), u = size_t(m.uvCount), fc = size_t(m.faceCount);
    const size_t head = align4(sizeof(R3D_Object));
    // Rounded up so that the faces after the coordinates start at a multiple of 4: five pairs of 2
    // bytes take 12 bytes instead of 10.
    const size_t uvsize = align4(u * size_t(m.uvBytes));
    // Per vertex the block holds two points of 12 bytes, a screen point of 8 and a depth of 4, so
    // 36 bytes in all, or 360 for 10 vertices. The steps of at below must follow the same sizes
    // and order, or the parts would overlap.
    const size_t total = head + 12 * v + 12 * v + 8 * v + 4 * v + uvsize + R3D_OBJFACE * fc;
    auto *block = static_cast<uint8_t *>(
        reservememadr("R3D_Object", static_cast<int32_t>(total), defaultheapflags));
    if (!block) {
        objecterror("%s: no memory for its object", what);
        return nullptr;
    }
    auto *o = reinterpret_cast<R3D_Object *>(block);
    uint8_t *at = block + head;
    o->vertexCount = m.vertexCount;
    o->vertices = reinterpret_cast<VIEW_Point *>(at);
    at += 12 * v;
    // The work points, screen points and depths are only given their room here; their contents are
    // not set by the load.
    o->work = reinterpret_cast<VIEW_Point *>(at);
    at += 12 * v;
    o->screen = reinterpret_cast<VIEW_ScreenPoint *>(at);
    at += 8 * v;
    o->depths = reinterpret_cast<float *>(at);
    at += 4 * v;
    o->uvCount = m.uvCount;
    // Just one of the two coordinate pointers is set, and the drawing code tells the form by which
    // one is not null.
    o->uvBytes = hardware ? nullptr : at;
    o->uvFloats = hardware ? reinterpret_cast<float *>(at) : nullptr;
    std::memcpy(at, m.bytes + m.uvAt, u * size_t(m.uvBytes));
    at += uvsize;
    o->faceCount = m.faceCount;
    o->faces = at;
    std::memcpy(at, m.bytes + m.faceAt, R3D_OBJFACE * fc);
    for (int32_t i = 0; i < m.vertexCount; i++) {
        int32_t p[3];
        R3D_ObjVertex(m, i, p);
        o->vertices[i] = {float(p[0]), float(p[1]), float(p[2])};
    }
    // The list is borrowed, not copied: it has to outlive the object, and R3D_FreeObject leaves it
    // alone.
    o->textures = list;
    o->handles = list ? list->handles : nullptr;
    return o;
}

void R3D_FreeObject(R3D_Object *object) {
    if (object) releasememadr(object);
}

void R3D_DrawModel(const R3D_Object *o, const VIEW_Transform *view) {
    if (!o || !view || o->vertexCount > R3D_MAXOBJECTVERTICES || !o->textures) return;
    DRV3D_Vertex v[R3D_MAXOBJECTVERTICES];
    uint32_t codes[R3D_MAXOBJECTVERTICES];
    // All vertices are projected once, before the faces, since neighbouring faces share them; the
    // outcodes then serve every face test below.
    VIEW_ProjectVertexOutcodes(o->vertexCount, o->vertices, v, codes, view);
    for (int i = 0; i < o->vertexCount; i++) {
        v[i].colour = 0xffffffffu;
        v[i].reserved = 0;
    }
    setstate(VORTIK_STATE_CULL, 0);
    setstate(VORTIK_STATE_BLEND, 1);
    // Drawing goes slot by slot, not in face order, so that each texture is selected at most once.
    // Entries of a kind outside the drawn range leave their faces out.
    for (int32_t t = 0; t < o->textures->count; t++) {
        const int32_t kind = o->textures->entries[t].kind;
        if (kind < R3D_TEXOPAQUE || kind > R3D_TEXOPAQUE2) continue;
        bool selected = false;
        for (int32_t f = 0; f < o->faceCount; f++) {
            const FaceView face = faceat(o->faces, f);
            if (face.slot != t) continue;
            if (andcodes(face.n, codes, face.vertex)) continue;
            for (int k = 0; k < face.n; k++) {
                // The coordinates are written into the shared vertex, so a face has to be drawn
                // before the next one is prepared: a vertex used by two faces may need different
                // values in each.
                DRV3D_Vertex &p = v[face.vertex[k]];
                if (face.flags & R3D_FACEOWNUV) {
                    // Bytes count in 256ths of the texture: 128 becomes 0.5, and the largest, 255,
                    // just under 1.
                    p.u = o->uvFloats ? o->uvFloats[2 * face.uv[k]]
                                      : o->uvBytes[2 * face.uv[k]] / 256.0f;
                    p.v = o->uvFloats ? o->uvFloats[2 * face.uv[k] + 1]
                                      : o->uvBytes[2 * face.uv[k] + 1] / 256.0f;
                } else {
                    // Faces without coordinates of their own take the whole texture. The two bit
                    // tests give the corners k = 0 to 3 the values (0, 0), (1, 0), (1, 1) and (0,
                    // 1); a triangle uses the first three.
                    p.u = 0.5f * float((k + 1) & 2);
                    p.v = 0.5f * float(k & 2);
                }
            }
            // The texture is selected only when a face of the slot gets past the outcode test, so
            // a slot with no such face costs no driver call.
            if (!selected) {
                settexture(o->handles ? o->handles[t] : 0);
                selected = true;
            }
            drawchecked(face.n, codes, face.vertex, v, view);
        }
    }
    setstate(VORTIK_STATE_BLEND, 0);
}

// ---------------------------------------------------------------------------------------
// Body models.

namespace {
// Sizes the stack arrays of both body drawing functions, which turn away models with more
// vertices.
constexpr int MAXBODYVERTICES = 1024;
}

// The points must already be in place, one for each vertex of the model; this function only
// projects them. Each material slot is then a pass of its own over the face list.
void R3D_DrawBodyModel(const ANIM_BodyModel *model, const VIEW_Point *points,
                       const VIEW_Transform *view, const int32_t *materials) {
    if (!model || !points || !view || !materials || !ANIM_MotionBank) return;
    const int n = bodyvertices(model);
    if (n > MAXBODYVERTICES) return;
    DRV3D_Vertex v[MAXBODYVERTICES];
    uint32_t codes[MAXBODYVERTICES];
    VIEW_ProjectVertexOutcodes(n, points, v, codes, view);
    for (int i = 0; i < n; i++) v[i].u = v[i].v = 0;
    const std::vector<R3D_BodyFace> faces = R3D_BodyFaces(model);
    // The highest slot in use ends the passes early. A model without faces leaves it at -1, and no
    // pass runs.
    int top = -1;
    for (const R3D_BodyFace &f : faces) top = std::max(top, f.slot);
    for (int j = 0; j <= top; j++) {
        if (j >= R3D_MATERIALSLOTS) break;
        const int32_t index = materials[j];
        // An index outside the material table, such as -1, leaves that slot's faces undrawn.
        if (index < 0 || index >= LOOKS_MATERIALS) continue;
        const LOOKS_Material &mat = LOOKS_materials[index];
        float u0 = 0, v0 = 0;
        if (R3D_pictureTable && mat.picture >= 0 && mat.picture < R3D_PICTURES) {
            const R3D_Picture &pic = R3D_pictureTable[mat.picture];
            // A picture with this flag has its own origin in the texture, and the face coordinates
            // count from there: with an origin of 0.5, a byte of 64 gives 0.5 + 0.25 = 0.75.
            if (pic.flags & R3D_PICTUREORIGIN) {
                u0 = pic.uv[0];
                v0 = pic.uv[1];
            }
        }
        bool selected = false;
        for (const R3D_BodyFace &f : faces) {
            if (f.slot != j || andcodes(f.n, codes, f.vertex)) continue;
            for (int k = 0; k < f.n; k++) {
                DRV3D_Vertex &p = v[f.vertex[k]];
                p.u = u0 + f.u[k] / 256.0f;
                p.v = v0 + f.v[k] / 256.0f;
                // The colour is set for each face, not once for each vertex, because faces of
                // different materials can share a vertex.
                p.colour = mat.colour;
            }
            if (!selected) {
                settexture(mat.texture);
                selected = true;
            }
            drawchecked(f.n, codes, f.vertex, v, view);
        }
    }
}

void R3D_DrawRigidModel(const ANIM_BodyModel *model, uint32_t texture, const VIEW_Matrix *matrix,
                        const VIEW_Transform *view, uint32_t colour) {
    if (!model || !matrix || !view || !ANIM_MotionBank) return;
    const int n = bodyvertices(model);
    if (n <= 0 || n > MAXBODYVERTICES) return;
    VIEW_ShortPoint shorts[MAXBODYVERTICES];
    // Word 2 is the byte offset of the model's own vertices in the motion bank. Each takes 8
    // bytes, of which the first three signed 16-bit values are used.
    const uint8_t *raw = ANIM_MotionBank + model->word[2];
    for (int i = 0; i < n; i++)
        shorts[i] = {int16_t(u16(raw + 8 * i)), int16_t(u16(raw + 8 * i + 2)),
                     int16_t(u16(raw + 8 * i + 4))};
    VIEW_Point placed[MAXBODYVERTICES];
    // The whole model is placed by one matrix, unlike in R3D_DrawBodyModel, where the caller hands
    // in finished points.
    VIEW_RotateShortPoints(n, placed, shorts, matrix);
    DRV3D_Vertex v[MAXBODYVERTICES];
    uint32_t codes[MAXBODYVERTICES];
    VIEW_ProjectVertexOutcodes(n, placed, v, codes, view);
    for (int i = 0; i < n; i++) {
        v[i].colour = colour;
        v[i].reserved = 0;
    }
    // One texture serves the whole model, so it is set once and the slots of the faces are not
    // looked at.
    settexture(texture);
    for (const R3D_BodyFace &f : R3D_BodyFaces(model)) {
        if (andcodes(f.n, codes, f.vertex)) continue;
        for (int k = 0; k < f.n; k++) {
            v[f.vertex[k]].u = f.u[k] / 256.0f;
            v[f.vertex[k]].v = f.v[k] / 256.0f;
        }
        drawchecked(f.n, codes, f.vertex, v, view);
    }
}

// ---------------------------------------------------------------------------------------
// Model render records.

namespace {
// Four sizes of record, smallest first: 26 + 18 + 16 + 14 makes 74 records, and their vertices
// come to 3016 + 5508 + 6880 + 9828 = 25232. R3D_MODELRENDS and R3D_MODELRENDVERTICES size the two
// blocks and must cover these sums, so change them together.
constexpr struct {
    int records, vertices;
} rendclasses[4] = {{26, 116}, {18, 306}, {16, 430}, {14, 702}};
VIEW_Point *modelbuffer = nullptr;
} // namespace

int R3D_AllocModelRends() {
    // A repeated call keeps the existing records and their in-use marks.
    if (R3D_modelRends && modelbuffer) return 1;
    const size_t recordbytes = sizeof(R3D_ModelRend) * R3D_MODELRENDS;
    auto *block = static_cast<uint8_t *>(reservememadr(
        "ModelRends", static_cast<int32_t>(recordbytes + R3D_MODELRENDS), defaultheapflags));
    auto *buffer = static_cast<VIEW_Point *>(
        reservememadr("MdlBuf", static_cast<int32_t>(sizeof(VIEW_Point) * R3D_MODELRENDVERTICES),
                      defaultheapflags));
    // Both blocks are needed, so if either is missing the other is given back and the global
    // pointers stay as they were.
    if (!block || !buffer) {
        if (block) releasememadr(block);
        if (buffer) releasememadr(buffer);
        objecterror("no memory for the model render records");
        return 0;
    }
    R3D_modelRends = reinterpret_cast<R3D_ModelRend *>(block);
    R3D_modelRendInUse = block + recordbytes;
    modelbuffer = buffer;
    int r = 0;
    VIEW_Point *slice = buffer;
    for (const auto &c : rendclasses)
        for (int k = 0; k < c.records; k++, r++) {
            R3D_modelRends[r] = R3D_ModelRend{};
            R3D_modelRends[r].capacity = c.vertices;
            // Each record gets its own stretch of the common buffer, as long as its capacity:
            // records 0 to 25 start 116 points apart, and record 26 starts at point 3016. Writing
            // past the capacity would run into the next record's points.
            R3D_modelRends[r].vertices = slice;
            slice += c.vertices;
            R3D_modelRendInUse[r] = 0;
        }
    return 1;
}

void R3D_FreeModelRends() {
    // The in-use marks go with this block, so they need no release of their own. With the pointers
    // cleared, a second call does nothing and a later allocation starts afresh.
    if (R3D_modelRends) releasememadr(R3D_modelRends);
    if (modelbuffer) releasememadr(modelbuffer);
    R3D_modelRends = nullptr;
    R3D_modelRendInUse = nullptr;
    modelbuffer = nullptr;
}
