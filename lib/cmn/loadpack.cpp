// Loading packed files: the unpacked size of a file, whole files unpacked into a new heap
// block or into a caller's buffer.
//
// Packed files are decoded from a block of their own, never in place, so a stream that
// grows while it is decoded cannot overwrite bytes not yet read; a plain file is copied as
// it is.
#include "unpack.h"

#include "fatal.h"
#include "loadfile.h"
#include "mem.h"

#include "fileio.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t HEADREAD = 256; // bytes read to recognise a packed file

// Reads up to max bytes from the start of the named file (on disk, else the entry of the
// current archive) into buf and gives its length; the number of bytes read, or -1 when it
// cannot be opened or read.
int32_t readlocal(const char *name, void *buf, int32_t max, int32_t *filelen) {
    if (!name || !*name || max < 0 || (max && !buf)) return -1;
    int32_t handle = 0, length = 0;
    if (!openhandlequiet(name, &handle, nullptr, &length, 0)) return -1;
    *filelen = length;
    const int32_t want = std::min(max, length);
    const int32_t got = want ? readhandle(handle, buf, want) : 0;
    closehandle(handle);
    return got == want ? got : -1;
}

// The unpacked size a file's first bytes announce, or its length when they are not packed.
int32_t headsize(const uint8_t *head, int32_t n, int32_t length) {
    int32_t size = 0;
    return packheader(head, n, &size) ? size : length;
}

} // namespace

int32_t filepackedsize(int32_t handle, int32_t position, int32_t length) {
    if (position < 0) return length;
    uint8_t head[HEADREAD];
    const int32_t want = std::clamp(length - 8, 8, HEADREAD);
    const int32_t was = filetell(handle);
    int32_t got = 0;
    if (fileseek(handle, position)) got = fileread(handle, head, want);
    fileseek(handle, was); // the file position stays where it was
    return headsize(head, std::max(got, 0), length);
}

int32_t unpackedfilesize(const char *name) {
    uint8_t head[HEADREAD];
    int32_t length = 0;
    const int32_t got = readlocal(name, head, HEADREAD, &length);
    if (got < 0) return 0;
    return headsize(head, std::min(got, std::clamp(length - 8, 8, HEADREAD)), length);
}

void *loadpack(const char *name, uint32_t flags) {
    uint8_t head[8];
    int32_t length = 0;
    const int32_t got = readlocal(name, head, sizeof head, &length);
    if (got < 0) return nullptr;
    int32_t size = 0;
    const bool packed = packheader(head, got, &size) != 0;
    // A packed file is read at the other end of the heap, so that the unpacked block that
    // stays takes the caller's place.
    void *file = reservememadr(name, length, packed ? flags ^ MEM_TOP : flags);
    if (!file) return nullptr;
    int32_t now = 0; // the length again: the file may have changed since the first look
    if (readlocal(name, file, length, &now) != length) {
        releasememadr(file);
        return nullptr;
    }
    // The loaded file goes through the load hook as every whole-file load does (the CRC
    // trailer is checked and cut off there); null means the hook has released it.
    if (LOADFILEHOOK hook = loadfilehook.load()) {
        file = hook(file, name, packed ? flags ^ MEM_TOP : flags);
        if (!file) return nullptr;
        length = memblocksize(file);
    }
    if (!packed) return file;
    void *block = reservememadr(name, size, flags);
    if (block && unpack(file, length, block, 1) != size) {
        releasememadr(block);
        block = nullptr;
    }
    releasememadr(file);
    return block;
}

void *loadpackfile(const char *name, uint32_t flags) { return loadpack(name, flags); }

void *loadunpackadr(const char *name, void *buffer, int32_t bufsize, int strict) {
    uint8_t head[HEADREAD];
    int32_t length = 0;
    const int32_t got = readlocal(name, head, HEADREAD, &length);
    if (got < 0 || length == 0 || !buffer || bufsize < 0) return nullptr;
    int32_t size = 0;
    if (!packheader(head, got, &size)) {
        if (length > bufsize) {
            if (strict)
                REPORTERROR("loadunpackadr - %s DOES NOT FIT (%d > %d)\n", name, length, bufsize);
            return nullptr;
        }
        int32_t now = 0;
        return readlocal(name, buffer, length, &now) == length ? buffer : nullptr;
    }
    if (size == 0) return nullptr;
    if (size > bufsize) {
        if (strict) REPORTERROR("loadunpackadr - %s DOES NOT FIT (%d > %d)\n", name, size, bufsize);
        return nullptr;
    }
    void *file = reservememadr("loadunpack", length, defaultheapflags ^ MEM_TOP);
    if (!file) return nullptr;
    int32_t now = 0;
    const bool ok = readlocal(name, file, length, &now) == length &&
                    unpack(file, length, buffer, strict) == size;
    releasememadr(file);
    return ok ? buffer : nullptr;
}

void *loadunpackfile(const char *name, void *buffer, int32_t bufsize) {
    return loadunpackadr(name, buffer, bufsize, 1);
}

void *loadunpackfilequiet(const char *name, void *buffer, int32_t bufsize) {
    FATALREPORTS quiet(0);
    return loadunpackadr(name, buffer, bufsize, 0);
}
