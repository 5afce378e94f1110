// The file layer over POSIX: the table of open files, chunked reads and writes, whole-file
// mapping, and the path, directory and drive helpers.
#include "fileio.h"

#include "debugprint.h"
#include "fatal.h"
#include "plathost.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Level 0: the layer's log lines are silent unless a build raises it. Refusals of names
// that do not fit are printed at level 0 so that they are always seen.
debugchannel filechannel{0};

#define FILELOG(...) debugprintf(&filechannel, 1, __VA_ARGS__)
#define FILEREFUSE(...) debugprintf(&filechannel, 0, __VA_ARGS__)

constexpr int32_t FILE_SECTORFALLBACK = 2048;
constexpr const char *FILE_DRIVEROOT = "/";

struct FILEREC {
    std::atomic<uint8_t> inuse{0};
    uint8_t drive = FILE_NODRIVE;
    std::atomic<uint8_t> reading{0};
    int32_t flags = 0;       // the open flags (FILE_MAP cleared when mapping failed)
    int fd = -1;             // -1 for a memory file
    int32_t chunk = 0;       // bytes per system call
    uint8_t *view = nullptr; // the mapped view, or the memory of a memory file
    bool mapped = false;     // view came from mmap and is unmapped on close
    int32_t position = 0;
    int32_t length = 0;
    int32_t winstart = 0; // the window set by filewindow; winend < 0: none
    int32_t winend = -1;
    // What the sharing check compares; written and read under the table lock.
    bool shared = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::recursive_mutex ownlock; // the lock of a file whose path has no drive
    std::atomic<std::recursive_mutex *> lock{nullptr};
};

std::mutex tablelock;
std::atomic<FILEREC *> table{nullptr};
// Why the calling thread's last fileopen failed (FILE_OPENED after one that worked).
thread_local int openfailure = FILE_OPENED;
std::atomic<int> tablesize{0};
std::unique_ptr<std::recursive_mutex> drivelocks[FILE_MAXDRIVES];

bool equalnocase(const char *a, const char *b) {
    for (;; a++, b++) {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
        if (ca != cb) return false;
        if (!ca) return true;
    }
}

// Copies s into out when it fits with its zero; refuses (empty out) with a log line.
int putname(const std::string &s, char *out, size_t size, const char *what) {
    if (s.size() + 1 > size) {
        FILEREFUSE("[FILE] %s: '%.200s' is %zu characters; at most %zu fit\n", what, s.c_str(),
                   s.size(), size ? size - 1 : 0);
        if (size) out[0] = 0;
        return 0;
    }
    std::memcpy(out, s.c_str(), s.size() + 1);
    return 1;
}

std::string joinpath(const std::string &dir, const std::string &part) {
    if (dir.empty()) return part;
    if (dir.back() == '/') return dir + part;
    return dir + "/" + part;
}

// The first entry of dir (smallest in byte order, so the choice never depends on the
// directory's order) whose name equals part without regard to case; empty when none.
std::string findnocase(const std::string &dir, const std::string &part) {
    std::string best;
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return best;
    while (const dirent *e = readdir(d)) {
        if (equalnocase(e->d_name, part.c_str()) &&
            (best.empty() || std::strcmp(e->d_name, best.c_str()) < 0))
            best = e->d_name;
    }
    closedir(d);
    return best;
}

// Makes the table unless one exists.
void createtable(int count) {
    if (count <= 0) count = FILE_DEFAULTRECS;
    std::lock_guard<std::mutex> g(tablelock);
    if (table.load()) return;
    table.store(new FILEREC[static_cast<size_t>(count)]);
    tablesize.store(count);
}

// The record of a handle in use, or null.
FILEREC *getrec(int32_t handle) {
    if (handle >= 0) return nullptr;
    const int idx = ~handle;
    FILEREC *t = table.load();
    if (!t || idx >= tablesize.load()) return nullptr;
    FILEREC *r = &t[idx];
    return r->inuse.load() ? r : nullptr;
}

// The record of a handle with its lock held, or null.
FILEREC *lockrec(int32_t handle, std::unique_lock<std::recursive_mutex> &held) {
    FILEREC *r = getrec(handle);
    if (!r) return nullptr;
    std::recursive_mutex *m = r->lock.load();
    if (!m) return nullptr;
    held = std::unique_lock<std::recursive_mutex>(*m);
    if (!r->inuse.load() || r->lock.load() != m) {
        held.unlock();
        return nullptr;
    }
    return r;
}

std::recursive_mutex *drivelock(FILEREC &r, int drive) {
    if (drive < 0 || drive >= FILE_MAXDRIVES) return &r.ownlock;
    std::lock_guard<std::mutex> g(tablelock);
    if (!drivelocks[drive]) drivelocks[drive] = std::make_unique<std::recursive_mutex>();
    return drivelocks[drive].get();
}

void freerec(FILEREC &r) {
    std::lock_guard<std::mutex> g(tablelock);
    r.shared = false;
    r.fd = -1;
    r.view = nullptr;
    r.mapped = false;
    r.inuse.store(0);
}

// Closes what the record holds; the caller holds its lock.
void releaserec(FILEREC &r) {
    if (r.mapped && r.view) munmap(r.view, static_cast<size_t>(r.length));
    if (r.fd >= 0) {
        if (r.flags & FILE_UNBUFFERED) posix_fadvise(r.fd, 0, 0, POSIX_FADV_DONTNEED);
        close(r.fd);
    }
}

// Two opens of one file agree when each one's access is allowed by the other's sharing.
bool sharingallows(int32_t a, int32_t b) {
    if ((a & FILE_READ) && !(b & FILE_SHAREREAD)) return false;
    if ((a & FILE_WRITE) && !(b & FILE_SHAREWRITE)) return false;
    return true;
}

// Makes name absolute and removes "." and ".." without asking the disk. A name that
// starts with exactly two separators keeps them (a server path).
bool lexicalfull(const char *name, std::string &full) {
    std::string p(name);
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.empty()) return false;
    std::string lead = "/";
    if (p[0] != '/') {
        char *cwd = getcwd(nullptr, 0);
        if (!cwd) return false;
        p = std::string(cwd) + "/" + p;
        std::free(cwd);
    } else if (p.size() > 2 && p[1] == '/' && p[2] != '/') {
        lead = "//";
    }
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        const std::string part = p.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    full = lead;
    for (size_t k = 0; k < parts.size(); k++) full += (k ? "/" : "") + parts[k];
    return true;
}

} // namespace

// ---- Table ----

void initfiletable(int count) {
    closefiletable();
    createtable(count);
}

void initfileio() { initfiletable(0); }

void closefiletable() {
    std::lock_guard<std::mutex> g(tablelock);
    FILEREC *t = table.load();
    if (!t) return;
    const int n = tablesize.load();
    for (int i = 0; i < n; i++)
        if (t[i].inuse.load()) releaserec(t[i]);
    tablesize.store(0);
    table.store(nullptr);
    delete[] t;
    for (auto &l : drivelocks) l.reset();
}

int filetableready() { return table.load() ? 1 : 0; }

int allocfilerec() {
    createtable(0);
    std::lock_guard<std::mutex> g(tablelock);
    FILEREC *t = table.load();
    const int n = tablesize.load();
    for (int i = 0; i < n; i++) {
        FILEREC &r = t[i];
        if (r.inuse.load()) continue;
        r.drive = FILE_NODRIVE;
        r.reading.store(0);
        r.flags = 0;
        r.fd = -1;
        r.chunk = 0;
        r.view = nullptr;
        r.mapped = false;
        r.position = r.length = 0;
        r.winstart = 0;
        r.winend = -1;
        r.shared = false;
        r.lock.store(&r.ownlock);
        r.inuse.store(1);
        return i;
    }
    return n;
}

// ---- Opening ----

int fileopen(const char *name, int32_t flags, int32_t chunkrequest, int32_t *handle) {
    if (handle) *handle = 0;
    if (!name || !handle) return 0;
    const int idx = allocfilerec();
    if (idx >= tablesize.load()) {
        FILELOG("[FILE] no free file record for '%s'\n", name);
        openfailure = FILE_UNOPENABLE;
        return 0;
    }
    FILEREC &r = table.load()[idx];
    const bool create = flags & FILE_CREATE, truncate = flags & FILE_TRUNCATE;

    char host[FILE_NAMESIZE];
    if (!hostfilename(name, host, sizeof host, create ? 1 : 0)) {
        FILELOG("[FILE] CreateFile failed (%d)\n", ENOENT);
        openfailure = FILE_NOTFOUND;
        freerec(r);
        return 0;
    }
    char root[FILE_NAMESIZE];
    const int letter = pathdrive(host, root, sizeof root);
    const int drive = letter ? letter - 'A' : FILE_NODRIVE;
    std::recursive_mutex *m = drivelock(r, drive);
    std::unique_lock<std::recursive_mutex> held(*m);

    const bool rd = flags & FILE_READ, wr = flags & FILE_WRITE, map = flags & FILE_MAP;
    int oflags = O_CLOEXEC;
    oflags |= (wr && (rd || map)) ? O_RDWR : wr ? O_WRONLY : O_RDONLY;
    if (create) oflags |= O_CREAT | (truncate ? 0 : O_EXCL);
    if (flags & FILE_WRITETHROUGH) oflags |= O_DSYNC;
    // Opened without waiting: a pipe in the file's place would otherwise block the open until
    // something writes to it. Only a regular file is taken; it then reads and writes as usual.
    const int fd = open(host, oflags | O_NONBLOCK | O_NOCTTY, 0666);
    auto fail = [&](int err) {
        FILELOG("[FILE] CreateFile failed (%d)\n", err);
        openfailure = err == ENOENT ? FILE_NOTFOUND : FILE_UNOPENABLE;
        if (fd >= 0) close(fd);
        held.unlock();
        freerec(r);
        return 0;
    };
    if (fd < 0) return fail(errno);
    struct stat st {};
    if (fstat(fd, &st) != 0) return fail(errno);
    if (!S_ISREG(st.st_mode)) {
        FILEREFUSE("[FILE] '%.200s' is %s, not a file; it is not opened\n", host,
                   S_ISDIR(st.st_mode)    ? "a folder"
                   : S_ISFIFO(st.st_mode) ? "a pipe"
                                          : "a device");
        return fail(EISDIR);
    }
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) return fail(errno);
    bool refused = false;
    {
        // Sharing is checked before anything is truncated, so a refused open changes nothing.
        std::lock_guard<std::mutex> g(tablelock);
        FILEREC *t = table.load();
        const int n = tablesize.load();
        for (int i = 0; i < n && !refused; i++) {
            const FILEREC &o = t[i];
            if (i == idx || !o.inuse.load() || !o.shared || o.dev != st.st_dev ||
                o.ino != st.st_ino)
                continue;
            refused = !sharingallows(flags, o.flags) || !sharingallows(o.flags, flags);
        }
        if (!refused) {
            r.shared = true;
            r.dev = st.st_dev;
            r.ino = st.st_ino;
            r.flags = flags;
        }
    }
    if (refused) return fail(EBUSY);
    if (truncate && st.st_size != 0) {
        if (ftruncate(fd, 0) != 0) return fail(errno);
        st.st_size = 0;
    }
    if (st.st_size > INT32_MAX) return fail(EFBIG);
    r.fd = fd;
    if (flags & FILE_SEQUENTIAL) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (flags & FILE_UNBUFFERED) posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);

    struct statvfs vfs {};
    const int32_t sector =
        fstatvfs(fd, &vfs) == 0 ? static_cast<int32_t>(vfs.f_bsize) : FILE_SECTORFALLBACK;
    if (chunkrequest <= 0 || sector <= 0)
        r.chunk = FILE_DEFAULTCHUNK;
    else if (sector >= chunkrequest)
        r.chunk = sector;
    else
        r.chunk = static_cast<int32_t>((static_cast<int64_t>(chunkrequest) + sector - 1) / sector *
                                       sector);

    r.length = static_cast<int32_t>(st.st_size);
    r.position = 0;
    r.drive = static_cast<uint8_t>(drive);
    if (map) {
        void *v = r.length > 0 ? mmap(nullptr, static_cast<size_t>(r.length),
                                      wr ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0)
                               : MAP_FAILED;
        if (v == MAP_FAILED) {
            if (r.length > 0) FILELOG("[FILE] MapViewOfFile failed (%d)\n", errno);
            r.flags &= ~FILE_MAP;
        } else {
            r.view = static_cast<uint8_t *>(v);
            r.mapped = true;
        }
    }
    r.lock.store(m);
    *handle = ~idx;
    openfailure = FILE_OPENED;
    return 1;
}

int fileopenfailure() { return openfailure; }

int openmemfile(const void *address, int32_t chunkrequest, int32_t length, int drive,
                int32_t *handle) {
    if (handle) *handle = 0;
    if (!address || length < 0 || !handle) return 0;
    const int idx = allocfilerec();
    if (idx >= tablesize.load()) return 0;
    FILEREC &r = table.load()[idx];
    const bool lettered = drive >= 0 && drive < FILE_MAXDRIVES;
    std::recursive_mutex *m = drivelock(r, lettered ? drive : FILE_NODRIVE);
    std::lock_guard<std::recursive_mutex> held(*m);
    r.flags = FILE_READ | FILE_MAP;
    r.fd = -1;
    r.chunk = chunkrequest > 0 ? chunkrequest : FILE_DEFAULTCHUNK;
    r.view = static_cast<uint8_t *>(const_cast<void *>(address)); // never written: no write access
    r.mapped = false;
    r.length = length;
    r.position = 0;
    r.drive = static_cast<uint8_t>(lettered ? drive : FILE_NODRIVE);
    r.lock.store(m);
    *handle = ~idx;
    return 1;
}

// ---- Open files ----

int fileinfo(int32_t handle, int32_t *flags, int32_t *chunk, int32_t *length, uint64_t *freebytes) {
    std::unique_lock<std::recursive_mutex> held;
    FILEREC *r = lockrec(handle, held);
    if (!r) return 0;
    if (flags) *flags = r->flags;
    if (chunk) *chunk = r->chunk;
    if (length) *length = r->length;
    if (freebytes) {
        *freebytes = 0;
        struct statvfs vfs {};
        const int ok = r->fd >= 0 ? fstatvfs(r->fd, &vfs) : statvfs(FILE_DRIVEROOT, &vfs);
        if (ok != 0) {
            FILELOG("[FILE] GetDiskFreeSpace failed (%d)\n", errno);
            return 0;
        }
        *freebytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    }
    return 1;
}

namespace {

// Moves count bytes between buf and the file at its position, one chunk per call. A read
// stops between chunks when its reading flag is cleared. failed: a system call went wrong.
int32_t transfer(FILEREC &r, uint8_t *buf, int32_t count, bool write, bool &failed) {
    int32_t done = 0;
    failed = false;
    while (count > 0 && (write || r.reading.load())) {
        const int32_t want = std::min(count, r.chunk);
        int32_t got = want;
        if (r.view) {
            if (write)
                std::memcpy(r.view + r.position, buf, static_cast<size_t>(want));
            else
                std::memcpy(buf, r.view + r.position, static_cast<size_t>(want));
            std::this_thread::yield();
        } else {
            const ssize_t n = write ? pwrite(r.fd, buf, static_cast<size_t>(want), r.position)
                                    : pread(r.fd, buf, static_cast<size_t>(want), r.position);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                const int err = errno;
                FILELOG(write ? "[FILE] WriteFile failed (%d)\n" : "[FILE] ReadFile failed (%d)\n",
                        err);
                errno = err; // the caller may tell why
                failed = true;
                break;
            }
            got = static_cast<int32_t>(n);
        }
        r.position += got;
        if (r.position > r.length) r.length = r.position; // a write past the end
        buf += got;
        count -= got;
        done += got;
        // A short read is the file's end. A short write is tried again for the rest: the
        // system answers the next one with its reason (past a file-size limit, EFBIG).
        if (got < want && (!write || got == 0)) break;
    }
    return done;
}

} // namespace

int32_t fileread(int32_t handle, void *buffer, int32_t count) {
    std::unique_lock<std::recursive_mutex> held;
    FILEREC *r = lockrec(handle, held);
    if (!r || !buffer || count <= 0 || !(r->flags & FILE_READ)) return 0;
    const int32_t end = r->winend >= 0 ? r->winend : r->length;
    if (r->position > end) r->position = end;
    count = std::min(count, end - r->position);
    bool failed = false;
    r->reading.store(1);
    const int32_t done = transfer(*r, static_cast<uint8_t *>(buffer), count, false, failed);
    r->reading.store(0);
    return failed ? 0 : done;
}

int32_t filewrite(int32_t handle, const void *buffer, int32_t count) {
    std::unique_lock<std::recursive_mutex> held;
    FILEREC *r = lockrec(handle, held);
    if (!r || !buffer || count <= 0 || !(r->flags & FILE_WRITE)) return 0;
    int32_t end = INT32_MAX;
    if (r->view) end = r->length; // a mapped file cannot grow
    if (r->winend >= 0) end = std::min(end, r->winend);
    count = std::min(count, std::max(0, end - r->position));
    bool failed = false;
    const int32_t done =
        transfer(*r, static_cast<uint8_t *>(const_cast<void *>(buffer)), count, true, failed);
    return failed ? 0 : done;
}

int fileseek(int32_t handle, int32_t position) {
    std::unique_lock<std::recursive_mutex> held;
    FILEREC *r = lockrec(handle, held);
    if (!r) return 0;
    const int32_t lo = r->winend >= 0 ? r->winstart : 0;
    const int32_t hi = r->winend >= 0 ? r->winend : r->length;
    r->position = std::clamp(position, lo, hi);
    return 1;
}

int32_t filetell(int32_t handle) {
    std::unique_lock<std::recursive_mutex> held;
    FILEREC *r = lockrec(handle, held);
    return r ? r->position : 0;
}

int filetruncate(int32_t handle, int32_t position) {
    std::unique_lock<std::recursive_mutex> held;
    FILEREC *r = lockrec(handle, held);
    if (!r || r->view || r->fd < 0 || !(r->flags & FILE_WRITE)) return 0;
    if (ftruncate(r->fd, r->position) != 0) {
        FILELOG("[FILE] SetEndOfFile failed (%d)\n", errno);
        return 0;
    }
    r->length = r->position;
    if (r->winend > r->length) r->winend = r->length;
    r->position = std::clamp(position, r->winend >= 0 ? r->winstart : 0,
                             r->winend >= 0 ? r->winend : r->length);
    return 1;
}

int filewindow(int32_t handle, int32_t start, int32_t end) {
    std::unique_lock<std::recursive_mutex> held;
    FILEREC *r = lockrec(handle, held);
    if (!r || start < 0 || end < start || end > r->length) return 0;
    r->winstart = start;
    r->winend = end;
    r->position = start;
    return 1;
}

int fileflush(int32_t handle) {
    std::unique_lock<std::recursive_mutex> held;
    FILEREC *r = lockrec(handle, held);
    if (!r) return 0;
    if (r->fd < 0) return 1;
    if (r->mapped && (r->flags & FILE_WRITE) &&
        msync(r->view, static_cast<size_t>(r->length), MS_SYNC) != 0)
        return 0;
    if (fsync(r->fd) != 0) {
        FILELOG("[FILE] FlushFileBuffers failed (%d)\n", errno);
        return 0;
    }
    return 1;
}

int fileclose(int32_t handle) {
    std::unique_lock<std::recursive_mutex> held;
    FILEREC *r = lockrec(handle, held);
    if (!r) return 0;
    releaserec(*r);
    freerec(*r);
    return 1;
}

int filelock(int32_t handle) {
    FILEREC *r = getrec(handle);
    if (!r) return 0;
    r->lock.load()->lock();
    return 1;
}

int fileunlock(int32_t handle) {
    FILEREC *r = getrec(handle);
    if (!r) return 0;
    r->lock.load()->unlock();
    return 1;
}

int filecancelread(int32_t handle) {
    FILEREC *r = getrec(handle);
    return r ? r->reading.exchange(0) : 0;
}

const void *filemapaddress(int32_t handle) {
    std::unique_lock<std::recursive_mutex> held;
    FILEREC *r = lockrec(handle, held);
    return r ? r->view : nullptr;
}

int filedrive(int32_t handle) {
    std::unique_lock<std::recursive_mutex> held;
    FILEREC *r = lockrec(handle, held);
    return r ? r->drive : 0;
}

// ---- Names, directories and drives ----

int hostfilename(const char *name, char *out, size_t size, int forcreate) {
    if (!out || size == 0) return 0;
    out[0] = 0;
    if (!name || !name[0]) return 0;
    const size_t len = strnlen(name, FILE_NAMESIZE);
    if (len >= static_cast<size_t>(FILE_NAMESIZE)) {
        FILEREFUSE("[FILE] the name '%.200s...' is longer than %d characters\n", name,
                   FILE_NAMESIZE - 1);
        return 0;
    }
    std::string p(name, len);
    std::replace(p.begin(), p.end(), '\\', '/');
    struct stat st {};
    if (lstat(p.c_str(), &st) == 0) return putname(p, out, size, "file name");

    std::string done = p[0] == '/' ? "/" : "";
    size_t i = 0;
    while (i < p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        const std::string part = p.substr(i, j - i);
        const bool last = p.find_first_not_of('/', j) == std::string::npos;
        i = j + 1;
        if (part.empty()) continue;
        const std::string exact = joinpath(done, part);
        if (part == "." || part == ".." || lstat(exact.c_str(), &st) == 0) {
            done = exact;
            continue;
        }
        const std::string found = findnocase(done, part);
        if (!found.empty()) {
            done = joinpath(done, found);
        } else if (forcreate && last) {
            done = exact;
        } else {
            putname(p, out, size, "file name");
            return 0;
        }
    }
    return putname(done, out, size, "file name");
}

int deletefile(const char *name) {
    char host[FILE_NAMESIZE];
    if (!hostfilename(name, host, sizeof host, 0)) return 0;
    if (unlink(host) != 0) {
        FILELOG("[FILE] DeleteFile failed (%d)\n", errno);
        return 0;
    }
    return 1;
}

int renamefile(const char *oldname, const char *newname) {
    char from[FILE_NAMESIZE], to[FILE_NAMESIZE];
    if (!hostfilename(oldname, from, sizeof from, 0) || !hostfilename(newname, to, sizeof to, 1))
        return 0;
    if (rename(from, to) != 0) {
        FILELOG("[FILE] MoveFile failed (%d)\n", errno);
        return 0;
    }
    // The rename is durable only once its folder is written out.
    std::string dir(to);
    const size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return 1;
}

int savetargetname(const char *name, char *out, size_t size) {
    char host[FILE_NAMESIZE];
    struct stat st {};
    const char *target = name;
    char real[PATH_MAX];
    if (hostfilename(name, host, sizeof host, 1) && lstat(host, &st) == 0) {
        // A link that leads nowhere is replaced as a missing file would be made.
        if (S_ISLNK(st.st_mode) && realpath(host, real) && stat(real, &st) == 0) target = real;
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            FILEREFUSE("[FILE] '%.200s' is %s, not a file; nothing is saved over it\n", host,
                       S_ISDIR(st.st_mode)    ? "a folder"
                       : S_ISFIFO(st.st_mode) ? "a pipe"
                                              : "a device");
            return 0;
        }
    }
    const size_t n = std::strlen(target);
    if (n >= size) return 0;
    std::memcpy(out, target, n + 1);
    return 1;
}

int createfolder(const char *name) {
    char host[FILE_NAMESIZE];
    if (!hostfilename(name, host, sizeof host, 1)) return 0;
    struct stat st;
    if (stat(host, &st) == 0) return S_ISDIR(st.st_mode) ? 1 : 0;
    if (mkdir(host, 0777) != 0 && errno != EEXIST) {
        FILELOG("[FILE] CreateDirectory failed (%d)\n", errno);
        return 0;
    }
    return 1;
}

// "NAME.<digits>.tmp", with a name before the number.
static bool istemporary(const char *name) {
    const size_t n = std::strlen(name);
    if (n < 7 || std::strcmp(name + n - 4, ".tmp") != 0) return false;
    size_t at = n - 4;
    const size_t end = at;
    while (at > 0 && name[at - 1] >= '0' && name[at - 1] <= '9') at--;
    return at < end && at >= 2 && name[at - 1] == '.';
}

int deletetemporaries(const char *folder) {
    char host[FILE_NAMESIZE];
    if (!hostfilename(folder, host, sizeof host, 0)) return 0;
    DIR *d = opendir(host);
    if (!d) return 0;
    std::vector<std::string> stale;
    while (const dirent *e = readdir(d))
        if (istemporary(e->d_name)) stale.push_back(joinpath(host, e->d_name));
    closedir(d);
    int deleted = 0;
    for (const std::string &path : stale) {
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0)
            deleted++;
    }
    return deleted;
}

void setdirectory(const char *path) {
    char host[FILE_NAMESIZE];
    if (!hostfilename(path, host, sizeof host, 0) || chdir(host) != 0)
        FATALERROR("setdirectory - FAILED ON '%s'\n", path ? path : "");
}

char *getdirectory(char *buffer) {
    char *cwd = getcwd(nullptr, 0);
    const size_t len = cwd ? std::strlen(cwd) : 0;
    if (!cwd || len > static_cast<size_t>(FILE_DIRSIZE - 1)) {
        std::free(cwd);
        FATALERROR("getdirectory - FAILED TO FETCH, OR WAS TOO LONG (%d CHAR).\n",
                   static_cast<int>(len));
    }
    std::memcpy(buffer, cwd, len + 1);
    std::free(cwd);
    return buffer;
}

int ispathsep(int c) { return c == '\\' || c == '/'; }

int getpathroot(const char *path, char *root, size_t size) {
    if (!root || size == 0) return 0;
    root[0] = 0;
    if (!path) return 0;
    const std::string p(path, strnlen(path, FILE_MAXPATH));
    size_t start = 0, end = p.size();
    size_t twice = std::string::npos;
    for (size_t i = 0; i + 1 < p.size(); i++)
        if (ispathsep(p[i]) && ispathsep(p[i + 1])) {
            twice = i;
            break;
        }
    if (twice != std::string::npos) {
        // \\server\share\: over the server name and the share name, then their separator.
        start = twice;
        size_t k = twice + 2;
        for (int names = 0; names < 2 && k <= p.size(); names++) {
            while (k < p.size() && !ispathsep(p[k])) k++;
            k++;
        }
        end = std::min(k, p.size());
    } else {
        for (size_t i = 0; i < p.size(); i++)
            if (ispathsep(p[i])) {
                end = i + 1;
                break;
            }
    }
    return putname(p.substr(start, end - start), root, size, "path root");
}

int fullpathname(const char *name, char *buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    if (!name) return 0;
    std::string full;
    if (lexicalfull(name, full)) {
        char spelt[FILE_NAMESIZE];
        if (full.size() < sizeof spelt && hostfilename(full.c_str(), spelt, sizeof spelt, 0))
            full = spelt;
        if (full.size() + 1 <= size) return putname(full, buffer, size, "full path");
        FILEREFUSE("[FILE] the full path of '%.200s' does not fit in %zu bytes\n", name, size);
    }
    putname(std::string(name, strnlen(name, FILE_MAXPATH)), buffer, size, "file name");
    return 0;
}

int pathdrive(const char *path, char *root, size_t size) {
    std::string full;
    if (!path || !lexicalfull(path, full)) {
        char *cwd = getcwd(nullptr, 0);
        full = cwd ? cwd : "";
        std::free(cwd);
    }
    char r[FILE_MAXPATH + 1];
    getpathroot(full.c_str(), r, sizeof r);
    if (root && size) putname(r, root, size, "path root");
    // The one drive present: its root is the root of every absolute path.
    if (((logicaldrives() >> FILE_DRIVE) & 1) && equalnocase(r, FILE_DRIVEROOT))
        return 'A' + FILE_DRIVE;
    return 0;
}

uint32_t logicaldrives() { return 1u << FILE_DRIVE; }

uint64_t diskfreespace(const char *root) {
    if (!root) return 0;
    // "C:\" names the root of the one drive.
    const bool lettered = (root[0] | 0x20) == 'a' + FILE_DRIVE && root[1] == ':';
    char host[FILE_NAMESIZE];
    if (!lettered && !hostfilename(root, host, sizeof host, 0)) return 0;
    uint64_t bytes = 0;
    if (!plat_freedisk(lettered ? FILE_DRIVEROOT : host, &bytes)) {
        FILELOG("[FILE] GetDiskFreeSpace failed (%d)\n", errno);
        return 0;
    }
    return bytes;
}
