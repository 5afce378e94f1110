// A park's archive on the 3D card: its art bank, texture list and scenery objects.
#include "r3dstadart.h"

#include "big.h"
#include "drv3d.h"
#include "fatal.h"
#include "mem.h"
#include "r3dframe.h"
#include "r3dobject.h"
#include "shape.h"
#include "stadinfo.h"
#include "unpack.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Loads one park's art from an archive in memory into pointers shared by the renderer. The art
// bank is unpacked into a block of its own, the texture list is built against that bank, and the
// objects are built against the list, so each stage needs the one before it. R3D_FreeParkArt takes
// them down in the reverse order. A load first frees the previous park, and a failed one frees
// what it had loaded and leaves its reason in R3D_artError.
R3D_TextureList *R3D_stadiumTextures = nullptr;
void *R3D_stadiumArt = nullptr;
int32_t R3D_artStadium = -1;
char R3D_artError[256] = "";

namespace {

int32_t stadiumArtSize = 0;

// The archive's directory lies within its bytes.
bool directoryheld(const uint8_t *archive, int32_t size) {
    if (size < 16) return false;
    const bool unit = archive[0] == 0xC0 && archive[1] == 0xFB;
    if (!unit && std::memcmp(archive, "BIGF", 4) != 0) return false;
    const int32_t header = bigheadersize(archive);
    return header > 0 && header <= size;
}

// An entry of the archive, null when missing or running past the archive's end.
const uint8_t *entry(const uint8_t *archive, int32_t archiveSize, const char *name,
                     int32_t *size) {
    int32_t offset = 0;
    FATALREPORTS quiet(0);
    if (!searchbigentry(archive, name, 0, &offset, size) || offset <= 0) return nullptr;
    // Written as a subtraction because offset + *size could overflow; offset is already known to
    // lie within the archive. With 1000 bytes and an offset of 900, a size of 100 passes and 101
    // does not.
    if (offset > archiveSize || *size < 0 || *size > archiveSize - offset) return nullptr;
    return archive + offset;
}

void freeobject(R3D_Object *&o) {
    R3D_FreeObject(o);
    o = nullptr;
}

} // namespace

// Each message replaces the last one and is cut to 255 characters and a terminator.
void R3D_ArtError(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(R3D_artError, sizeof R3D_artError, fmt, ap);
    va_end(ap);
    std::fprintf(stderr, "[R3D] %s\n", R3D_artError);
}

void R3D_FreeParkArt() {
    // Clearing every slot here is what lets a later load stop at the first missing piece and still
    // leave nulls after it.
    for (R3D_Object *&p : R3D_stadiumPieces) freeobject(p);
    freeobject(R3D_moundObject);
    freeobject(R3D_fieldObject);
    freeobject(R3D_dirtObject);
    R3D_FreeTextureList(R3D_stadiumTextures);
    R3D_stadiumTextures = nullptr;
    if (R3D_stadiumArt) releasememadr(R3D_stadiumArt);
    R3D_stadiumArt = nullptr;
    stadiumArtSize = 0;
    R3D_artStadium = -1;
}

int R3D_LoadStadiumArchive(const uint8_t *archive, int32_t size, int stadium, const char *path) {
    R3D_FreeParkArt();
    // The remainder of a negative number is negative in C++, hence the second step: with a count
    // of 30, -1 stays -1, then becomes 29.
    const int number = ((stadium % R3D_STADIUMCOUNT) + R3D_STADIUMCOUNT) % R3D_STADIUMCOUNT;
    const char *code = R3D_StadiumCodes[R3D_StadiumInfo[size_t(number)].code];
    auto fail = [&](const char *what) {
        R3D_ArtError("stadium %d: %s %s", number, path, what);
        R3D_FreeParkArt();
        return 0;
    };
    if (!archive || !directoryheld(archive, size))
        return fail("is not an archive or its directory is cut short");

    // The art bank, unpacked into its own block.
    char entryName[32];
    int32_t n = 0;
    std::snprintf(entryName, sizeof entryName, "%s1.qfs", code);
    const uint8_t *packed = entry(archive, size, entryName, &n);
    int32_t unpacked = 0;
    {
        FATALREPORTS quiet(0);
        // A missing entry counts as size 0, so a null pointer never reaches unpacksize.
        unpacked = packed ? unpacksize(packed, n) : 0;
    }
    if (!packed || unpacked <= 0) return fail("holds no art bank");
    // The size comes from the archive's own data, so it is capped at 64 << 20 = 67108864 bytes
    // before memory is reserved for it.
    if (unpacked > (64 << 20)) return fail("has an art bank of more than 64 MB");
    R3D_stadiumArt = reservememadr("stadArt", unpacked, defaultheapflags);
    if (!R3D_stadiumArt) return fail("leaves no memory for its art bank");
    {
        FATALREPORTS quiet(0);
        if (unpackstrict(packed, n, R3D_stadiumArt) != unpacked ||
            getshapecountin(R3D_stadiumArt, unpacked) < 1)
            return fail("has a damaged art bank");
    }
    stadiumArtSize = unpacked;

    std::snprintf(entryName, sizeof entryName, "%s.3tx", code);
    const uint8_t *list = entry(archive, size, entryName, &n);
    if (!list) return fail("holds no texture list");
    R3D_stadiumTextures = R3D_LoadTextureList(list, n, R3D_stadiumArt, stadiumArtSize, entryName);
    if (!R3D_stadiumTextures) return fail("has a texture list that cannot be used");
    // Not a failure: the load goes on, so R3D_artError can hold a message even when 1 is returned.
    if (R3D_stadiumTextures->missing)
        R3D_ArtError("stadium %d: %s: %d texture names of %s are not in its art; they take its first "
                 "texture",
                 number, path, R3D_stadiumTextures->missing, entryName);

    // Answers whether loading may go on. An absent optional object is fine and leaves out null;
    // one that is present but unusable answers false, needed or not.
    auto object = [&](const char *objectName, bool needed, R3D_Object *&out) {
        int32_t bytes = 0;
        const uint8_t *image = entry(archive, size, objectName, &bytes);
        if (!image) return !needed;
        out = R3D_LoadObject(image, bytes, R3D_stadiumTextures, objectName);
        if (!out && !needed)
            R3D_ArtError("stadium %d: %s: the piece %s cannot be used (%s)", number, path, objectName,
                     R3D_objectError);
        return out != nullptr;
    };
    if (!object("mound.3ob", true, R3D_moundObject)) return fail("holds no usable mound.3ob");
    // For renderer 0 the field and dirt pointers stay null from the freeing above.
    if (R3D_renderer != 0) {
        if (!object("field.3ob", true, R3D_fieldObject)) return fail("holds no usable field.3ob");
        if (!object("dirt.3ob", true, R3D_dirtObject)) return fail("holds no usable dirt.3ob");
    }
    // The pieces in order up to the first missing one; the rest of the list stays clear.
    for (int k = 0; k < 32; k++) {
        std::snprintf(entryName, sizeof entryName, "%s%02d.3ob", code, k);
        if (!object(entryName, false, R3D_stadiumPieces[k]) || !R3D_stadiumPieces[k]) break;
    }
    // When all 32 pieces load, this slot still ends the list.
    R3D_stadiumPieces[32] = nullptr;
    R3D_artStadium = number;
    return 1;
}

