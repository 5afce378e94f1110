// Model files and texture lists: the loaders read every count, index and slot against the
// bytes held and never past them; an object they accept draws through the card's path
// (culling and clipping) with any view without reading outside its arrays.
#include "drv3d.h"
#include "fatal.h"
#include "mem.h"
#include "r3dobject.h"
#include "r3dview.h"

#include <cstring>
#include <vector>

// The fuzz target has no driver and no motion bank.
uint32_t DRV3D_TexAlloc(int, int, int, int, int) { return 0; }
uint8_t *ANIM_MotionBank = nullptr;

namespace {

// A bank of two 16-bit shapes, "wall" and "fnce", 4x2 pixels each.
std::vector<uint8_t> bank() {
    std::vector<uint8_t> b(16 + 2 * 8 + 2 * (16 + 16), 0);
    std::memcpy(b.data(), "SHPI", 4);
    const uint32_t length = uint32_t(b.size()), count = 2;
    std::memcpy(&b[4], &length, 4);
    std::memcpy(&b[8], &count, 4);
    std::memcpy(&b[12], "QVSB", 4);
    const char *names[2] = {"wall", "fnce"};
    for (uint32_t i = 0; i < 2; i++) {
        const uint32_t offset = 32 + 32 * i;
        std::memcpy(&b[16 + 8 * i], names[i], 4);
        std::memcpy(&b[20 + 8 * i], &offset, 4);
        b[offset] = 0x78; // 16-bit shape
        b[offset + 4] = 4;
        b[offset + 6] = 2;
    }
    return b;
}

} // namespace

// Input: a flag byte (bit 0: the 3D card's variant; bits 1-3: the view's yaw in eighths),
// a 16-bit little-endian length and that many bytes of texture list, then the model file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FATALREPORTS quiet(0);
    if (size < 3 || size > 1 << 16) return 0;
    if (!ramheapexists()) initram();
    static const std::vector<uint8_t> shapes = bank();
    R3D_renderer = data[0] & 1;
    size_t listsize = size_t(data[1] | (data[2] << 8));
    if (listsize > size - 3) listsize = size - 3;
    // Each part in a block of its own, so that a read past it is caught.
    std::vector<uint8_t> list(data + 3, data + 3 + listsize);
    std::vector<uint8_t> model(data + 3 + listsize, data + size);
    R3D_TextureList *textures = R3D_LoadTextureList(
        list.data(), int32_t(list.size()), shapes.data(), int32_t(shapes.size()), "fuzz.3tx");
    R3D_Object *object = R3D_LoadObject(model.data(), int32_t(model.size()), textures, "fuzz.3ob");
    if (object) {
        if (object->vertexCount > R3D_MAXOBJECTVERTICES) __builtin_trap();
        VIEW_Transform view;
        VIEW_SetCamera(&view, -0.3f, float((data[0] >> 1) & 7) * 0.785398f, 0, 0, 200, 0, 640, 480,
                       0, 0, 0.6f, 0.47f);
        R3D_DrawModel(object, &view);
        R3D_FreeObject(object);
    }
    R3D_FreeTextureList(textures);
    return 0;
}
