// A scene drawn without a game.
#include "scene.h"

#include "big.h"
#include "ddx.h"
#include "display.h"
#include "drv3d.h"
#include "fatal.h"
#include "font.h"
#include "install.h"
#include "loadfile.h"
#include "mem.h"
#include "r3dframe.h"
#include "r3dobject.h"
#include "r3dtext.h"
#include "stadinfo.h"
#include "stadium.h"
#include "text.h"
#include "vortik.h"
#include "windisplay.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int MAXPIECES = 33; // the mound and up to 32 pieces
struct Loaded {
    R3D_Object *object = nullptr;
    R3D_TextureEntry entry{R3D_TEXOPAQUE, 0};
    uint32_t handle = 0;
    R3D_TextureList list{};
};
Loaded loaded[MAXPIECES];

// A flat 8x8 5:6:5 texture of a grey shade.
uint32_t flattexture(int shade) {
    const uint32_t handle = DRV3D_TexAlloc(8, 8, VORTIK_TEX_RGB565, 0, 0);
    if (!handle || !vortikdriver.tupdate) return handle;
    const uint16_t c = uint16_t(((shade >> 3) << 11) | ((shade >> 2) << 5) | (shade >> 3));
    uint16_t texels[64];
    for (uint16_t &t : texels) t = c ? c : 1; // texel 0 is transparent
    vortikdriver.tupdate(handle, texels, nullptr);
    return handle;
}

bool loadobject(Loaded &l, const uint8_t *bytes, int32_t size, const char *name, int shade,
                std::string &error) {
    l.handle = flattexture(shade);
    l.list.count = 1;
    l.list.entries = &l.entry;
    l.list.handles = &l.handle;
    l.object = R3D_LoadObject(bytes, size, &l.list, name);
    if (!l.object) error = R3D_objectError;
    return l.object != nullptr;
}

} // namespace

bool SCENE_Open(std::string &error) {
    if (!ramheapexists()) initram();
    ddx_reset();
    ddx_setpresenter(&ddxnullpresenter);
    displaysetup.store(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN | DISPLAYSETUP_SOFTWARE);
    displaypages = 2;
    if (!initgraphics(640, 480, 16)) {
        error = "the display could not be set up";
        return false;
    }
    initfontdraw();
    setfont(systemfont());
    if (DRV3D_OpenDriver() == 0) {
        restoregraphics();
        error = "the 3D driver could not be opened";
        return false;
    }
    DRV3D_InitDisplay();
    DRV3D_BuildFont();
    R3D_ResetLayerFlags();
    return true;
}

void SCENE_Close() {
    SCENE_FreePark();
    DRV3D_FreeFont();
    DRV3D_CloseDriver();
    restoregraphics();
}

bool SCENE_LoadPark(int stadium, std::string &error) {
    SCENE_FreePark();
    const int number = R3D_StadiumNumber(stadium);
    const char *code = R3D_StadiumCodes[R3D_StadiumInfo[number].code];
    char name[32];
    std::snprintf(name, sizeof name, "x%s.viv", code);
    const char *path = INSTALL_HardwareStadPath(name);
    auto *archive = static_cast<uint8_t *>(loadfilequiet(path, defaultheapflags));
    if (!archive) {
        error = std::string(path) + " cannot be read";
        return false;
    }
    const int32_t size = memblocksize(archive);
    auto entry = [&](const char *entryName, int32_t *entrySize) -> const uint8_t * {
        int32_t offset = 0;
        FATALREPORTS quiet(0);
        if (!searchbigentry(archive, entryName, 0, &offset, entrySize) || offset <= 0 ||
            offset > size || *entrySize > size - offset)
            return nullptr;
        return archive + offset;
    };
    bool ok = true;
    int32_t n = 0;
    const uint8_t *bytes = entry("mound.3ob", &n);
    if (!bytes) {
        error = std::string(path) + " holds no mound.3ob";
        ok = false;
    } else {
        ok = loadobject(loaded[0], bytes, n, "mound.3ob", 150, error);
    }
    for (int k = 0; ok && k < 32; k++) {
        char piece[32];
        std::snprintf(piece, sizeof piece, "%s%02d.3ob", code, k);
        bytes = entry(piece, &n);
        if (!bytes) break;
        ok = loadobject(loaded[k + 1], bytes, n, piece, 90 + 40 * (k % 4), error);
    }
    releasememadr(archive);
    R3D_moundObject = loaded[0].object;
    for (int k = 0; k < 32; k++) R3D_stadiumPieces[k] = loaded[k + 1].object;
    R3D_stadiumPieces[32] = nullptr;
    if (!ok) SCENE_FreePark();
    return ok;
}

void SCENE_FreePark() {
    R3D_moundObject = nullptr;
    for (R3D_Object *&p : R3D_stadiumPieces) p = nullptr;
    for (Loaded &l : loaded) {
        R3D_FreeObject(l.object);
        l = Loaded{};
    }
}

bool SCENE_Draw(const SCENE_Options &options, std::vector<uint32_t> &pixels, int &width,
                int &height, std::string &error) {
    CAMERA_live = options.camera;
    R3D_RenderFrame();
    if (!ddx_lastframe(pixels, &width, &height)) {
        error = "no frame was shown";
        return false;
    }
    return true;
}
