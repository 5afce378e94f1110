// Whole-file loading, the CRC trailer check and saving through the library's file handles.
#include "loadfile.h"

#include "crc.h"
#include "debugprint.h"
#include "fatal.h"
#include "fileio.h"
#include "iocoord.h"
#include "mem.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <cstring>

std::atomic<LOADFILEHOOK> loadfilehook{nullptr};
std::atomic<int> crcrequired{0};
std::atomic<SAVEFILEFAULT> savefilefault{nullptr};

namespace {

debugchannel loadchannel{0};
std::atomic<uint32_t> tempcounter{0};
thread_local int savefailure = 0;

// The system's reason for the step of a save that just failed (EIO when it gave none, as
// for a fault the test seam made).
int stepfailure() { return errno ? errno : EIO; }

uint32_t storedcrc(const uint8_t *trailer) {
    return static_cast<uint32_t>(trailer[8]) | static_cast<uint32_t>(trailer[9]) << 8 |
           static_cast<uint32_t>(trailer[10]) << 16 | static_cast<uint32_t>(trailer[11]) << 24;
}

// Runs fn with reports switched off on this thread.
template <typename Fn> auto quietly(Fn fn) {
    FATALREPORTS quiet(0);
    return fn();
}

} // namespace

void *loadfile(const char *name, uint32_t flags) {
    int32_t handle = 0, length = 0;
    // The audio stream may top up before the open and again before the read.
    beginfileio(500);
    if (!openhandlea(name, &handle, nullptr, &length)) return nullptr;
    if (length == 0) {
        closehandle(handle);
        return nullptr;
    }
    beginfileio(length / 270 + 1000);
    fatalfile = {"cmn\\loadfile", __LINE__};
    void *block = reservememadr(name, length, flags);
    if (block && readhandle(handle, block, length) != length) {
        debugprintf(&loadchannel, 0, "[FILE] loadfile: '%s' could not be read whole\n", name);
        releasememadr(block);
        block = nullptr;
    }
    closehandle(handle);
    endfileio();
    if (!block) return nullptr;
    if (LOADFILEHOOK hook = loadfilehook.load()) return hook(block, name, flags);
    return block;
}

void *loadfilequiet(const char *name, uint32_t flags) {
    return quietly([&] { return loadfile(name, flags); });
}

void *loadfileadr(const char *name, void *buffer, int32_t capacity) {
    int32_t handle = 0, length = 0;
    if (!buffer) return nullptr;
    beginfileio(400);
    if (!openhandlea(name, &handle, nullptr, &length)) return nullptr;
    if (length == 0 || length > capacity) {
        closehandle(handle);
        if (length > capacity)
            REPORTERROR("loadfileadr - FILE '%s' OF %ld BYTES DOES NOT FIT A BUFFER OF %ld\n", name,
                        static_cast<long>(length), static_cast<long>(capacity));
        return nullptr;
    }
    beginfileio(length / 450 + 400);
    const int32_t got = readhandle(handle, buffer, length);
    closehandle(handle);
    endfileio();
    return got == length ? buffer : nullptr;
}

void *loadfileadrquiet(const char *name, void *buffer, int32_t capacity) {
    return quietly([&] { return loadfileadr(name, buffer, capacity); });
}

int32_t savefileadr(const char *name, const void *address, int32_t length) {
    // A write past the file-size limit fails with EFBIG, and the save with it, rather than
    // its signal ending the program: the signal is ignored from the first save on.
    static std::once_flag nolimitsignal;
    std::call_once(nolimitsignal, [] { std::signal(SIGXFSZ, SIG_IGN); });
    savefailure = 0;
    if (!name || length < 0 || (!address && length > 0)) {
        savefailure = EINVAL;
        return 0;
    }
    // The temporary file is renamed over the target, so a device or pipe of that name is
    // refused rather than replaced by a file, and a link leads the save to its file.
    char target[FILE_NAMESIZE], temp[FILE_NAMESIZE];
    const int n =
        savetargetname(name, target, sizeof target)
            ? std::snprintf(temp, sizeof temp, "%s.%u.tmp", target, tempcounter.fetch_add(1))
            : -1;
    int32_t handle = 0;
    errno = 0;
    if (n < 0 || n >= static_cast<int>(sizeof temp) ||
        !openhandlew(temp, &handle, nullptr, nullptr)) {
        savefailure = n < 0 || n >= static_cast<int>(sizeof temp) ? ENAMETOOLONG : stepfailure();
        REPORTERROR("savefileadr - OPEN FAILED FOR FILE '%s'\n", name);
        return 0;
    }
    const SAVEFILEFAULT fault = savefilefault.load();
    const bool opened = !fault || !fault(name, SAVEFILE_OPENED);
    errno = 0;
    const int32_t written = opened ? writehandle(handle, address, length) : -1;
    const bool whole = written == length && (!fault || !fault(name, SAVEFILE_WRITTEN));
    if (!whole) savefailure = stepfailure();
    errno = 0;
    const bool durable = whole && fileflush(handle) && (!fault || !fault(name, SAVEFILE_DURABLE));
    if (whole && !durable) savefailure = stepfailure();
    closehandle(handle);
    errno = 0;
    if (!durable || !renamefile(temp, target)) {
        if (durable) savefailure = stepfailure();
        deletefile(temp);
        REPORTERROR("savefileadr - WRITE FAILED FOR FILE '%s'\n", name);
        return 0;
    }
    if (written == 0) REPORTERROR("savefileadr - WRITE FAILED FOR FILE '%s'\n", name);
    return written;
}

int savefileerror() { return savefailure; }

int32_t savefileadrquiet(const char *name, const void *address, int32_t length) {
    return quietly([&] { return savefileadr(name, address, length); });
}

int fileexists(const char *name) { return openhandlequiet(name, nullptr, nullptr, nullptr, 0); }

int filestatus(const char *name) {
    if (openhandlequiet(name, nullptr, nullptr, nullptr, 0)) return FILE_READABLE;
    return name && fileopenfailure() == FILE_UNOPENABLE ? FILE_UNREADABLE : FILE_MISSING;
}

int32_t getfilesize(const char *name) {
    int32_t length = 0;
    return openhandlea(name, nullptr, nullptr, &length) ? length : 0;
}

int hascrctrailer(const void *block) {
    const int32_t size = checkedblocksize(block); // -1 for anything but a block in use
    if (size < CRCTRAILER_SIZE) return 0;
    return std::memcmp(static_cast<const uint8_t *>(block) + size - CRCTRAILER_SIZE, CRCTRAILER_TAG,
                       4) == 0;
}

int checkcrctrailer(const void *block) {
    if (!hascrctrailer(block)) return 1;
    const int32_t data = memblocksize(block) - CRCTRAILER_SIZE;
    const auto *bytes = static_cast<const uint8_t *>(block);
    return storedcrc(bytes + data) == crc16(bytes, static_cast<size_t>(data));
}

void *loadcallcrc(void *block, const char *name, uint32_t) {
    if (!block) return nullptr;
    const int32_t size = memblocksize(block);
    if (!hascrctrailer(block)) {
        if (!crcrequired.load()) return block;
        releasememadr(block);
        REPORTERROR("loadfile - REQUIRED CRC NOT FOUND FOR FILE '%s'. filelen %ld\n",
                    name ? name : "", static_cast<long>(size));
        return nullptr;
    }
    const int32_t data = size - CRCTRAILER_SIZE;
    const auto *bytes = static_cast<const uint8_t *>(block);
    const uint32_t stored = storedcrc(bytes + data);
    const uint32_t computed = crc16(bytes, static_cast<size_t>(data));
    if (stored != computed) {
        releasememadr(block);
        REPORTERROR(
            "loadfile - CRC FOR FILE '%s' DOES NOT MATCH CALCULATION.\nfilelen %ld, crcfile %lx,crccalc %lx\n",
            name ? name : "", static_cast<long>(size), static_cast<unsigned long>(stored),
            static_cast<unsigned long>(computed));
        return nullptr;
    }
    resize(block, data); // shrinking keeps the address
    return block;
}

void installcrchook() { loadfilehook.store(loadcallcrc); }
