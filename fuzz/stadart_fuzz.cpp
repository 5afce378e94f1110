// Park archives of the 3D card: the stadium art loader reads the archive's directory, its
// packed art bank, its texture list and every model against the bytes held, refuses what
// it cannot use with a message and keeps nothing of it, and frees all it loaded.
#include "drv3d.h"
#include "fatal.h"
#include "mem.h"
#include "r3dframe.h"
#include "r3dobject.h"
#include "r3dstadart.h"

#include <vector>

// The target has no driver, no motion bank and no frame renderer: it holds the scenery.
uint32_t DRV3D_TexAlloc(int, int, int, int, int) { return 0; }
uint8_t *ANIM_MotionBank = nullptr;
R3D_Object *R3D_fieldObject = nullptr;
R3D_Object *R3D_dirtObject = nullptr;
R3D_Object *R3D_moundObject = nullptr;
R3D_Object *R3D_stadiumPieces[33] = {};

// Input: a park number byte, then the archive image.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FATALREPORTS quiet(0);
    if (size < 1 || size > 1 << 20) return 0;
    if (!ramheapexists()) initram();
    R3D_renderer = 1;
    // The archive in a block of its own, so that a read past it is caught.
    std::vector<uint8_t> archive(data + 1, data + size);
    const int loaded = R3D_LoadStadiumArchive(archive.data(), int32_t(archive.size()), data[0],
                                              "fuzz.viv");
    if (loaded) {
        if (!R3D_moundObject || !R3D_fieldObject || !R3D_dirtObject || !R3D_stadiumTextures)
            __builtin_trap();
        for (R3D_Object *p : R3D_stadiumPieces)
            if (p && p->vertexCount > R3D_MAXOBJECTVERTICES) __builtin_trap();
    } else if (R3D_moundObject || R3D_stadiumPieces[0] || R3D_stadiumTextures) {
        __builtin_trap(); // a refused archive keeps nothing
    }
    R3D_FreeParkArt();
    return 0;
}
