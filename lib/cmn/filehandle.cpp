// The handle layer: opening for reading, writing and mapping, with the fallback from a
// name missing on disk to the current archive's entry of that name.
#include "big.h"
#include "drawwindow.h"
#include "fatal.h"
#include "fileio.h"

namespace {

void putout(int32_t *handle, int32_t *offset, int32_t *length, int32_t h, int32_t o, int32_t l) {
    if (handle) *handle = h;
    if (offset) *offset = o;
    if (length) *length = l;
}

// Gives the handle to the caller, or closes it when the caller asked for none.
void handover(int32_t *handle, int32_t h) {
    if (handle)
        *handle = h;
    else
        fileclose(h);
}

} // namespace

int openhandlea(const char *name, int32_t *handle, int32_t *offset, int32_t *length) {
    putout(handle, offset, length, 0, 0, 0);
    if (!name || !checksurfaceunlocked("openhandlea")) return 0;
    int32_t h = 0, at = 0, len = 0;
    if (fileopen(name, FILE_OPENREAD, 0, &h)) {
        if (!fileinfo(h, nullptr, nullptr, &len, nullptr)) {
            fileclose(h);
            REPORTERROR("openhandlea - INFO FAILED ON `%s`\n", name);
            return 0;
        }
    } else if (fileopenfailure() != FILE_NOTFOUND) {
        // Something of that name is on disk and cannot be read: it is not stood in for by
        // the archive's entry.
        REPORTERROR("openhandlea - CANNOT READ `%s`\n", name);
        return 0;
    } else if (!bigopenentry(name, &h, &at, &len)) {
        REPORTERROR("openhandlea - OPEN FAILED ON `%s`\n", name);
        return 0;
    }
    putout(nullptr, offset, length, 0, at, len);
    handover(handle, h);
    return 1;
}

int openhandlequiet(const char *name, int32_t *handle, int32_t *offset, int32_t *length,
                    int reports) {
    FATALREPORTS scope(reports);
    return openhandlea(name, handle, offset, length);
}

int openhandlew(const char *name, int32_t *handle, int32_t *offset, int32_t *length) {
    putout(handle, offset, length, 0, 0, 0);
    int32_t h = 0, len = 0;
    if (!name || !checksurfaceunlocked("openhandlew") || !fileopen(name, FILE_OPENWRITE, 0, &h))
        return 0;
    if (!fileinfo(h, nullptr, nullptr, &len, nullptr)) {
        fileclose(h);
        return 0;
    }
    putout(nullptr, nullptr, length, 0, 0, len);
    handover(handle, h);
    return 1;
}

const void *openmaphandlea(const char *name, int32_t *handle, int32_t *offset, int32_t *length) {
    putout(handle, offset, length, 0, 0, 0);
    if (!name || !checksurfaceunlocked("openmaphandlea")) return nullptr;
    int32_t h = 0, at = 0, len = 0;
    const void *view = nullptr;
    if (fileopen(name, FILE_OPENMAP, 0, &h)) {
        if (!fileinfo(h, nullptr, nullptr, &len, nullptr)) {
            fileclose(h);
            REPORTERROR("openmaphandlea - INFO FAILED ON `%s`\n", name);
            return nullptr;
        }
        view = filemapaddress(h);
        if (!view) { // an empty file, or one that could not be mapped
            fileclose(h);
            return nullptr;
        }
    } else {
        view = bigmapentry(name, &h, &at, &len);
        if (!view) {
            REPORTERROR("openmaphandlea -- FAILED TO OPEN FILE `%s`\n", name);
            return nullptr;
        }
    }
    if (!handle) return view; // nobody could unmap it: keep the handle open
    putout(handle, offset, length, h, at, len);
    return view;
}

int32_t readhandle(int32_t handle, void *buffer, int32_t count) {
    return checksurfaceunlocked("readhandle") ? fileread(handle, buffer, count) : 0;
}

int32_t writehandle(int32_t handle, const void *buffer, int32_t count) {
    return checksurfaceunlocked("writehandle") ? filewrite(handle, buffer, count) : 0;
}

int32_t seekhandle(int32_t handle, int32_t position) {
    if (!checksurfaceunlocked("seekhandle") || !fileseek(handle, position)) return 0;
    return filetell(handle);
}

void closehandle(int32_t handle) {
    if (checksurfaceunlocked("closehandle")) fileclose(handle);
}

int driveaccesstime() { return 1000; }
