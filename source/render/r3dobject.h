// Scenery models in memory: the texture list of a park's art, the objects made from model
// files, and their drawing through the 3D card's driver; the card's drawers of the motion
// bank's body models (skinned bodies with per-slot materials, rigid models placed by a
// matrix) and the render records the player drawing claims for them.
#pragma once

#include <cstdint>
#include <vector>

struct VIEW_Transform;
struct VIEW_Matrix;
struct VIEW_Point;
struct VIEW_ScreenPoint;
struct ANIM_BodyModel;

// Texture kinds.
enum : int32_t {
    R3D_TEXNONE = 0,
    R3D_TEXOPAQUE = 1,
    R3D_TEXTRANSPARENT = 2,
    R3D_TEXOPAQUE2 = 3, // read as opaque
    R3D_TEXUNKNOWN = 4, // never drawn
};

struct R3D_TextureEntry {
    int32_t kind;
    uint32_t texture; // the shape's index in the art bank
};
// One heap block "TEXTURE": the header, count entries, count driver handles.
struct R3D_TextureList {
    int32_t count; // the texture slot count
    R3D_TextureEntry *entries;
    uint32_t *handles; // driver texture of each slot (3D card), else 0
    int32_t missing;   // names the bank did not hold
};

// One heap block "R3D_Object".
struct R3D_Object {
    int32_t vertexCount;
    VIEW_Point *vertices;
    VIEW_Point *work;         // per-vertex work arrays of the software drawing
    VIEW_ScreenPoint *screen; //
    float *depths;            //
    int32_t faceCount;
    uint8_t *faces; // 24 bytes each, as in the file
    const R3D_TextureList *textures;
    int32_t uvCount;
    uint8_t *uvBytes;  // software files
    float *uvFloats;   // 3D-card files
    uint32_t *handles; // the texture list's handle table
};

constexpr int R3D_MAXOBJECTVERTICES = 512; // the card's projection array

// The message of the last refused model file or texture list.
extern char R3D_objectError[256];

// Builds the texture list of a ".3tx" image (16-bit count N, N 16-bit kinds, N names of four
// characters) over the shapes of an art bank. On the 3D card each slot gets a driver texture
// of its shape's size loaded with its pixels. A name the bank lacks takes its first shape
// and is counted in missing and reported. Null, with a message naming the file, when the
// image is cut short or the bank holds no shape.
R3D_TextureList *R3D_LoadTextureList(const void *image, int32_t size, const void *bank,
                                     int32_t bankSize, const char *name);
void R3D_FreeTextureList(R3D_TextureList *list);
// A driver texture of the shape's size loaded with its pixels (8- or 16-bit shapes, as 5:6:5
// texels); 0 when the driver has no room or the shape is empty.
struct SHAPEHEADER;
uint32_t R3D_ShapeTexture(const SHAPEHEADER *shape);
// Sends the shape's pixels again to the texture made of it (after drawing into it).
void R3D_ReloadShapeTexture(uint32_t handle, const SHAPEHEADER *shape);

// An object from a model image of the renderer's variant. Null, with a message naming the
// file, when its counts, indices, face sizes or texture slots do not fit (a slot must be
// one of the list's), or when it has more than R3D_MAXOBJECTVERTICES vertices.
R3D_Object *R3D_LoadObject(const void *image, int32_t size, const R3D_TextureList *list,
                           const char *name);
void R3D_FreeObject(R3D_Object *object);

// The object through the driver: culled by outcodes, grouped by texture slot, clipped.
void R3D_DrawModel(const R3D_Object *object, const VIEW_Transform *view);

// A picture of the in-game table (the team art loader fills it).
struct R3D_Picture {
    int32_t bank;
    char name[8];
    float uv[8]; // top-left, top-right, bottom-right, bottom-left
    void *window;
    uint32_t texture;
    const void *bitmap;
    uint8_t flags; // R3D_PICTUREORIGIN, R3D_PICTUREOWNS
};
constexpr uint8_t R3D_PICTUREORIGIN = 0x01; // uv[0], uv[1]: the origin of a material
constexpr uint8_t R3D_PICTUREOWNS = 0x20;
constexpr int R3D_PICTURES = 227;
extern R3D_Picture *R3D_pictureTable; // null while no team art is loaded

// The 94 model materials of the player looks.
struct LOOKS_Material {
    int32_t picture = 0;           // entry of the picture table
    uint8_t width = 0, height = 0; // texels
    const void *shape = nullptr;   // the picture's shape
    uint32_t texture = 0;          // driver texture, 0 none
    uint32_t colour = 0xffffffffu; // ARGB; 0xffffffff none
};
constexpr int LOOKS_MATERIALS = 94;
constexpr int R3D_MATERIALSLOTS = 17;
extern LOOKS_Material LOOKS_materials[LOOKS_MATERIALS];

// The posed points of a body model through the driver, slot by slot with the material of
// each slot (materials: R3D_MATERIALSLOTS words, entries of LOOKS_materials).
void R3D_DrawBodyModel(const ANIM_BodyModel *model, const VIEW_Point *points,
                       const VIEW_Transform *view, const int32_t *materials);
// A body model's rigid vertices placed by matrix, drawn with one texture and colour.
void R3D_DrawRigidModel(const ANIM_BodyModel *model, uint32_t texture, const VIEW_Matrix *matrix,
                        const VIEW_Transform *view, uint32_t colour);

// A body model's faces of the loaded motion bank: triangles then quads, in one list, with
// their material slot and texture bytes (0..255 across the material's picture).
struct R3D_BodyFace {
    int n;
    int slot;
    uint16_t vertex[4];
    uint8_t u[4], v[4];
};
std::vector<R3D_BodyFace> R3D_BodyFaces(const ANIM_BodyModel *model);

// Model render records: four capacity classes of posed-vertex buffers.
struct R3D_ModelRend {
    const ANIM_BodyModel *model; // none while free
    int32_t capacity;            // vertices
    VIEW_Point *vertices;        // its slice of "MdlBuf"
    int32_t lodDistance;         // divided by 4, written when assigned
    int32_t materials[R3D_MATERIALSLOTS];
};
constexpr int R3D_MODELRENDS = 74;
constexpr int R3D_MODELRENDVERTICES = 25232;
extern R3D_ModelRend *R3D_modelRends; // block "ModelRends": the records, then the in-use bytes
extern uint8_t *R3D_modelRendInUse;
// 1 when both blocks were made (or already exist).
int R3D_AllocModelRends();
void R3D_FreeModelRends();
