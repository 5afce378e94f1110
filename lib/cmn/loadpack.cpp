// Loading packed files: the unpacked size of a file, whole files unpacked into a new heap
// block or into a caller's buffer.
//
// Packed files are decoded from a block of their own, never in place, so a stream that
// grows while it is decoded cannot overwrite bytes not yet read; a plain file is copied as
// it is.
#include "unpack.h"

#include "fatal.h"
#include "mem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int32_t HEADREAD = 256; // bytes read to recognise a packed file

// Reads up to max bytes from the start of the named file into buf and gives the file's
// length; the number of bytes read, or -1 when the file cannot be opened or read or is
// not a regular file of less than 2 GB. '\' separates folders as '/' does.
// TODO(file layer): switch to the file layer's open/read and loadfile (with its CRC
// trailer check) once it is merged; this is the module's only file access besides
// filepackedsize.
int32_t readlocal(const char *name, void *buf, int32_t max, int32_t *filelen) {
    if (!name || !*name || max < 0 || (max && !buf)) return -1;
    char path[PATH_MAX];
    const size_t n = std::strlen(name);
    if (n >= sizeof path) return -1;
    for (size_t k = 0; k <= n; k++) path[k] = name[k] == '\\' ? '/' : name[k];
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT32_MAX) {
        close(fd);
        return -1;
    }
    *filelen = static_cast<int32_t>(st.st_size);
    const int32_t want = std::min(max, *filelen);
    int32_t got = 0;
    while (got < want) {
        const ssize_t r = read(fd, static_cast<char *>(buf) + got, static_cast<size_t>(want - got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<int32_t>(r);
    }
    close(fd);
    return got == want ? got : -1;
}

// The unpacked size a file's first bytes announce, or its length when they are not packed.
int32_t headsize(const uint8_t *head, int32_t n, int32_t length) {
    int32_t size = 0;
    return packheader(head, n, &size) ? size : length;
}

} // namespace

int32_t filepackedsize(int handle, int32_t position, int32_t length) {
    // TODO(file layer): take the file layer's handle once it is merged.
    uint8_t head[HEADREAD];
    const int32_t want = std::clamp(length - 8, 8, HEADREAD);
    if (position < 0) return length;
    ssize_t got;
    do {
        got = pread(handle, head, static_cast<size_t>(want),
                    position); // leaves the position as it was
    } while (got < 0 && errno == EINTR);
    return headsize(head, got < 0 ? 0 : static_cast<int32_t>(got), length);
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
    if (!packed) return file;
    void *block = reservememadr(name, size, flags);
    if (block && unpack(file, length, block, 1) != size) {
        releasememadr(block);
        block = nullptr;
    }
    releasememadr(file);
    return block;
}

void *loadpackfile(const char *name, uint32_t flags) {
    return loadpack(name, flags);
}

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
