// Block I/O over the file layer.
#include "blockio.h"

#include "fatal.h"
#include "fileio.h"

int openblockhandle(const char *name, int32_t *handle, int32_t *offset, int32_t *size,
                    int32_t *blocksize) {
    // The outputs are cleared before any check, so each failure leaves zeros in those that were
    // passed.
    if (offset) *offset = 0;
    if (size) *size = 0;
    if (blocksize) *blocksize = 0;
    if (!handle) return 0;
    *handle = 0;
    int32_t h = 0;
    if (!name || !fileopen(name, FILE_OPENREAD, 0, &h)) {
        REPORTERROR("openblockhandle - OPEN FAILED ON '%s'\n", name ? name : "");
        return 0;
    }
    int32_t chunk = 0, length = 0;
    // The handle is handed out only once its length and block size are known; on failure it is
    // closed here, as the caller never sees it.
    if (!fileinfo(h, nullptr, &chunk, &length, nullptr)) {
        fileclose(h);
        REPORTERROR("openblockhandle - INFO FAILED ON '%s'\n", name);
        return 0;
    }
    *handle = h;
    if (size) *size = length;
    if (blocksize) *blocksize = chunk;
    return 1;
}

int32_t readblockhandlea(int32_t handle, void *buffer, int32_t blocks) {
    int32_t chunk = 0;
    if (!fileinfo(handle, nullptr, &chunk, nullptr, nullptr)) {
        REPORTERROR("readblockhandlea - INFO FAILED\n");
        return 0;
    }
    // Multiplied in 64 bits: 2000000 blocks of 2048 bytes make 4096000000, above INT32_MAX, and
    // are refused with 0.
    const int64_t bytes = static_cast<int64_t>(blocks) * chunk;
    if (!buffer || bytes <= 0 || bytes > INT32_MAX) return 0;
    return fileread(handle, buffer, static_cast<int32_t>(bytes));
}

// Answers the position the file reports after the seek, not the one asked for.
int32_t seekblockhandlea(int32_t handle, int32_t position) {
    if (!fileseek(handle, position)) FATALERROR("seekblockhandlea - SEEK FAILED\n");
    return filetell(handle);
}

void closeblockhandle(int32_t handle) { fileclose(handle); }

int32_t blockhandlefile(int32_t) {
    REPORTERROR("blockhandlefile - NOT CURRENTLY SUPPORTED\n");
    return 0;
}
