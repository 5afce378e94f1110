// The player file: loading and checking zplayers.att, and reading its records by id.
#include "playerdb.h"

#include "fatal.h"
#include "install.h"
#include "loadfile.h"
#include "mem.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

PLAYERDB_File PLAYERDB_file = {nullptr, nullptr, nullptr, 0, 0};

// Stands for every id outside the file and for all ids while no file is loaded.
static const PLAYERDB_FileRecord blankrecord{};

static uint32_t readword(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

static void writeword(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

static int32_t expectedsize(int32_t pitchers) {
    return 4 + pitchers * PLAYERDB_LONGRECORD +
           (PLAYERDB_FILEPLAYERS - pitchers) * PLAYERDB_SHORTRECORD;
}

static char lastloadfailure[320] = "";

// A load that failed: what was wrong is kept for the game's start and reported.
static void loadfailed(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
static void loadfailed(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(lastloadfailure, sizeof lastloadfailure, fmt, ap);
    va_end(ap);
    REPORTERROR("%s\n", lastloadfailure);
}

const char *PLAYERDB_LoadFailure() { return lastloadfailure[0] ? lastloadfailure : nullptr; }

// Reads a whole file into a new heap block named after the player file. A file that ends
// in a "CRCF" trailer must carry the right CRC-16; the trailer is then cut off. Failures
// are reported and give null.
// This is the module's only contact with the file system: it becomes a call of the
// library's whole-file loader (which checks the trailer itself) once that exists.
static uint8_t *readplayerfile(const char *name, int32_t *size) {
    if (!fileexists(name)) {
        loadfailed("%s: cannot open the player file", name);
        return nullptr;
    }
    if (getfilesize(name) <= 0) {
        loadfailed("%s: the player file is 0 bytes; a player file has %d to %d", name,
                   expectedsize(0), PLAYERDB_MAXFILESIZE);
        return nullptr;
    }
    auto *block = static_cast<uint8_t *>(loadfile(name, 0));
    if (!block) {
        loadfailed("%s: the player file cannot be read whole", name);
        return nullptr;
    }
    // The trailer is checked here too: start-ups without a display run no load hook.
    if (!checkcrctrailer(block)) {
        loadfailed("%s: the player file's CRC trailer does not match its bytes", name);
        releasememadr(block);
        return nullptr;
    }
    if (hascrctrailer(block)) resize(block, memblocksize(block) - CRCTRAILER_SIZE);
    *size = memblocksize(block);
    return block;
}

int PLAYERDB_CheckFile(const uint8_t *data, int32_t size, char *why, size_t whysize) {
    if (size < 4) {
        std::snprintf(why, whysize, "the file is %d bytes, too short for its pitcher count", size);
        return 0;
    }
    const int32_t pitchers = static_cast<int32_t>(readword(data));
    if (pitchers < 0 || pitchers > PLAYERDB_FILEPITCHERS) {
        std::snprintf(why, whysize, "the file counts %d pitcher records; 0 to %d are allowed",
                      pitchers, PLAYERDB_FILEPITCHERS);
        return 0;
    }
    if (size != expectedsize(pitchers)) {
        std::snprintf(why, whysize,
                      "the file is %d bytes; %d pitcher records and %d others take %d", size,
                      pitchers, PLAYERDB_FILEPLAYERS - pitchers, expectedsize(pitchers));
        return 0;
    }
    // The codes that pick a position, a side or a picture of the player's looks: attribute
    // id, the largest code, and what it is.
    static constexpr struct {
        int id;
        uint32_t largest;
        const char *what;
    } codes[] = {{2, 8, "position code"},
                 {12, 2, "skin tone"},
                 {5, 2, "batting side"},
                 {9, 5, "hair colour"},
                 {10, 4, "facial hair"}};
    for (int id = 0; id < PLAYERDB_FILEPLAYERS; id++) {
        const uint8_t *record = id < pitchers ? data + 4 + id * PLAYERDB_LONGRECORD
                                              : data + 4 + pitchers * PLAYERDB_LONGRECORD +
                                                    (id - pitchers) * PLAYERDB_SHORTRECORD;
        if (!std::memchr(record, 0, PLAYERDB_NAMESIZE)) {
            std::snprintf(why, whysize,
                          "player %d: the first name does not end within its %d bytes", id,
                          PLAYERDB_NAMESIZE);
            return 0;
        }
        if (!std::memchr(record + PLAYERDB_NAMESIZE, 0, PLAYERDB_NAMESIZE)) {
            std::snprintf(why, whysize, "player %d: the last name does not end within its %d bytes",
                          id, PLAYERDB_NAMESIZE);
            return 0;
        }
        for (const auto &c : codes) {
            const PLAYERDB_FieldDesc f = PLAYERDB_fileFields[c.id];
            const uint32_t code = PLAYERDB_GetBits(readword(record + f.offset), f.bit, f.width);
            if (code > c.largest) {
                std::snprintf(why, whysize, "player %d: %s %u; codes are 0 to %u", id, c.what, code,
                              c.largest);
                return 0;
            }
        }
    }
    return 1;
}

int PLAYERDB_Load() {
    const char *path = INSTALL_DataPath(PLAYERDB_FILENAME);
    int32_t size = 0;
    uint8_t *block = readplayerfile(path, &size);
    if (!block) return 0;
    char why[160];
    if (!PLAYERDB_CheckFile(block, size, why, sizeof why)) {
        releasememadr(block);
        loadfailed("%s: refused: %s", path, why);
        return 0;
    }
    lastloadfailure[0] = 0;
    PLAYERDB_Free();
    const int32_t pitchers = static_cast<int32_t>(readword(block));
    PLAYERDB_file.block = block;
    PLAYERDB_file.first800 = block + 4;
    PLAYERDB_file.first376 = block + 4 + pitchers * PLAYERDB_LONGRECORD;
    PLAYERDB_file.pitcherCount = pitchers;
    PLAYERDB_file.size = size;
    PLAYERDB_CopyAllStarPositions();
    return 1;
}

void PLAYERDB_Free() {
    if (!PLAYERDB_file.block) return;
    releasememadr(PLAYERDB_file.block);
    PLAYERDB_file = {nullptr, nullptr, nullptr, 0, 0};
}

const PLAYERDB_FileRecord *PLAYERDB_GetRecord(int id) {
    if (!PLAYERDB_file.block || id < 0 || id >= PLAYERDB_FILEPLAYERS) return &blankrecord;
    const uint8_t *p =
        id < PLAYERDB_file.pitcherCount
            ? PLAYERDB_file.first800 + id * PLAYERDB_LONGRECORD
            : PLAYERDB_file.first376 + (id - PLAYERDB_file.pitcherCount) * PLAYERDB_SHORTRECORD;
    return reinterpret_cast<const PLAYERDB_FileRecord *>(p);
}

// A record inside the short part of the loaded block has 376 bytes; any other (a long
// record, a copy, the builder's buffer) has 800.
static int recordsize(const PLAYERDB_FileRecord *record) {
    const auto p = reinterpret_cast<uintptr_t>(record);
    if (PLAYERDB_file.block && p >= reinterpret_cast<uintptr_t>(PLAYERDB_file.first376) &&
        p < reinterpret_cast<uintptr_t>(PLAYERDB_file.block + PLAYERDB_file.size))
        return PLAYERDB_SHORTRECORD;
    return PLAYERDB_LONGRECORD;
}

// Byte offset of a file attribute's word for the split, -1 when the split has no line.
static int wordoffset(const PLAYERDB_FieldDesc &field, int split) {
    switch (field.place) {
        case PLAYERDB_INBATLINE: {
            const int s = split & 0x7FFFFFFF;
            if (s >= 20 && s <= 33) return 520 + 20 * (s - 20) + field.offset;
            if (s <= 13) return 48 + 20 * s + field.offset;
            return -1;
        }
        case PLAYERDB_INPITCHLINE:
            if (split >= 14 && split <= 19)
                return PLAYERDB_SHORTRECORD + 16 * (split - 14) + field.offset;
            return -1;
        default: return field.offset;
    }
}

int PLAYERDB_GetFileAttribute(const PLAYERDB_FileRecord *record, int id, int split) {
    if (!record || id < 0 || id >= PLAYERDB_FILEATTRIBUTES) return 0;
    const PLAYERDB_FieldDesc &field = PLAYERDB_fileFields[id];
    const int offset = wordoffset(field, split);
    if (offset < 0 || offset + 4 > recordsize(record)) return 0;
    const auto *bytes = reinterpret_cast<const uint8_t *>(record);
    return static_cast<int>(PLAYERDB_GetBits(readword(bytes + offset), field.bit, field.width));
}

int PLAYERDB_SetFileAttribute(PLAYERDB_FileRecord *record, int id, int split, uint32_t value) {
    if (!record || id < 0 || id >= PLAYERDB_FILEATTRIBUTES) return 0;
    const PLAYERDB_FieldDesc &field = PLAYERDB_fileFields[id];
    const int offset = wordoffset(field, split);
    if (offset < 0 || offset + 4 > recordsize(record) || value > PLAYERDB_FieldMask(field.width))
        return 0;
    auto *bytes = reinterpret_cast<uint8_t *>(record);
    writeword(bytes + offset,
              PLAYERDB_SetBits(readword(bytes + offset), field.bit, field.width, value));
    return 1;
}

int PLAYERDB_CopyFileRecord(int id, void *destination) {
    if (!PLAYERDB_file.block || id < 0 || id >= PLAYERDB_FILEPLAYERS) return 0;
    const int size = id < PLAYERDB_file.pitcherCount ? PLAYERDB_LONGRECORD : PLAYERDB_SHORTRECORD;
    std::memcpy(destination, PLAYERDB_GetRecord(id), static_cast<size_t>(size));
    return size;
}

int PLAYERDB_GetPictureNumber(int id) {
    if (id >= PLAYERDB_FILEPLAYERS) return id;
    return PLAYERDB_GetFileAttribute(PLAYERDB_GetRecord(id), 21, 0);
}

int PLAYERDB_FindByPictureId(int picture) {
    if (!PLAYERDB_file.block) return -1;
    for (int id = 0; id < PLAYERDB_FILEPLAYERS; id++)
        if (PLAYERDB_GetFileAttribute(PLAYERDB_GetRecord(id), 21, 0) == picture) return id;
    return -1;
}

void PLAYERDB_GetFullName(int id, char *text) {
    text[0] = 0;
    if (!PLAYERDB_file.block || id < 0 || id >= PLAYERDB_FILEPLAYERS) return;
    const PLAYERDB_FileRecord *r = PLAYERDB_GetRecord(id);
    // The load made sure both names end within their 16 bytes.
    std::snprintf(text, PLAYERDB_FULLNAMESIZE, "%s %s", r->firstName, r->lastName);
}
