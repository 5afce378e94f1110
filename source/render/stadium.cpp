// The headless part of the stadium load: the park's archive, its mound and the wall.
#include "stadium.h"

#include "big.h"
#include "drv3d.h"
#include "fatal.h"
#include "fielddraw.h"
#include "install.h"
#include "loadfile.h"
#include "mem.h"
#include "stadinfo.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

char R3D_stadiumError[256];

namespace {

// The format attribute has the compiler check the arguments against the text as for printf. Text
// past 255 characters is cut in the buffer and in the printed line alike.
void stadiumerror(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void stadiumerror(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(R3D_stadiumError, sizeof R3D_stadiumError, fmt, ap);
    va_end(ap);
    std::fprintf(stderr, "[R3D] %s\n", R3D_stadiumError);
}

// The archive's directory lies within its bytes; the library's lookups may then be used.
bool directoryheld(const uint8_t *archive, int32_t size) {
    // Comes first so that the signature bytes below are read only from an archive long enough to
    // hold them.
    if (size < 16) return false;
    const bool unit = archive[0] == 0xC0 && archive[1] == 0xFB;
    if (!unit && std::memcmp(archive, "BIGF", 4) != 0) return false;
    const int32_t header = bigheadersize(archive);
    return header > 0 && header <= size;
}

// Entry name of the archive: its bytes, or null when missing. An entry that runs past the
// archive's end is damaged: its size is -1.
const uint8_t *entry(const uint8_t *archive, int32_t archiveSize, const char *name, int32_t *size) {
    int32_t offset = 0;
    FATALREPORTS quiet(0);
    if (!searchbigentry(archive, name, 0, &offset, size) || offset <= 0) return nullptr;
    // Subtracting from the archive size avoids the overflow that offset + size could give. With
    // 1000 bytes, offset 900 and size 200, 200 > 100 marks the entry damaged. The pointer is still
    // returned, so callers must test the size before reading.
    if (offset > archiveSize || *size > archiveSize - offset) *size = -1;
    return archive + offset;
}

} // namespace

int R3D_StadiumNumber(int stadium) {
    // The remainder takes the sign of the dividend: 35 gives 2, but -1 gives -1 and needs 33 added
    // to become 32.
    const int n = stadium % R3D_STADIUMCOUNT;
    return n < 0 ? n + R3D_STADIUMCOUNT : n;
}

void R3D_StadiumArchiveName(int stadium, char *out, int size) {
    const char *code = R3D_StadiumCodes[R3D_StadiumInfo[R3D_StadiumNumber(stadium)].code];
    std::snprintf(out, size_t(size), "%c%s.viv", R3D_renderer ? 'x' : 'z', code);
}

int R3D_LoadStadiumWalls(int stadium) {
    R3D_stadiumError[0] = 0;
    const int number = R3D_StadiumNumber(stadium);
    const char *code = R3D_StadiumCodes[R3D_StadiumInfo[number].code];
    char name[32];
    R3D_StadiumArchiveName(number, name, sizeof name);
    // Points into the shared result buffer of the install builders, so no other builder may be
    // called while the messages below still use it.
    const char *path =
        R3D_renderer ? INSTALL_HardwareStadPath(name) : INSTALL_SoftwareStadPath(name);
    // Emptied before anything can fail, so the early return leaves no outline of the previous
    // park.
    std::memset(&FIELDDRAW_wallOutline, 0, sizeof FIELDDRAW_wallOutline);

    auto *archive = static_cast<uint8_t *>(loadfilequiet(path, defaultheapflags));
    if (!archive) {
        stadiumerror("stadium %d: the archive %s cannot be read", number, path);
        return 0;
    }
    const int32_t size = memblocksize(archive);
    int result = 0;
    int32_t moundSize = 0;
    if (!directoryheld(archive, size)) {
        stadiumerror("stadium %d: %s is not an archive or its directory is cut short", number,
                     path);
    } else if (!entry(archive, size, "mound.3ob", &moundSize) || moundSize < 0) {
        stadiumerror("stadium %d: %s holds no readable mound.3ob", number, path);
    } else {
        // One more than the loop can fill: the builder gets no count, and the last model stays
        // zeroed even with 32 pieces.
        FIELDDRAW_Model models[33] = {};
        int count = 0;
        char damaged[128] = "";
        for (; count < 32; count++) {
            char piece[32];
            std::snprintf(piece, sizeof piece, "%s%02d.3ob", code, count);
            int32_t pieceSize = 0;
            const uint8_t *bytes = entry(archive, size, piece, &pieceSize);
            if (!bytes) break;
            // A piece that runs past the archive is handed over empty: it builds nothing.
            models[count] = FIELDDRAW_Model{bytes, pieceSize < 0 ? 0 : pieceSize};
        }
        FIELDDRAW_BuildReport report;
        const int segments = FIELDDRAW_BuildWalls(models, &report);
        // Damage alone is no failure: the message stays set, yet the answer is 1 if enough
        // segments remain.
        if (report.damagedModels) {
            std::snprintf(damaged, sizeof damaged, "%s%02d.3ob", code, report.damagedModel);
            stadiumerror("stadium %d: %s has %d damaged wall piece(s), the first %s", number, path,
                         report.damagedModels, damaged);
        }
        // Fewer than three segments cannot enclose a field. This message replaces one about
        // damaged pieces in the buffer.
        if (segments < 3) {
            stadiumerror("stadium %d: %s holds no wall (%d pieces, %d segments)", number, path,
                         count, segments);
            std::memset(&FIELDDRAW_wallOutline, 0, sizeof FIELDDRAW_wallOutline);
        } else {
            result = 1;
        }
    }
    // Released only now because the models point into the archive's bytes.
    releasememadr(archive);
    return result;
}
