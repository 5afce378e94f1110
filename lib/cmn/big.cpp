// Archives: directory lookups, the current archive and piecewise loading.
#include "big.h"

#include "debugprint.h"
#include "fatal.h"
#include "fileio.h"
#include "loadfile.h"
#include "mem.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

// Finds entries by name or number in two archive layouts, gives their addresses inside an archive
// held in memory, and loads, opens or maps entries of one current archive on disk. Lookups end in
// walk, which yields offset and size as zero on a miss, so offset 0 means not found throughout.
// The size also travels through bigentrysize, which is per thread and is overwritten by the next
// lookup, so it must be read straight after the call. setbig names the current archive and comes
// before scatterload, bigopenentry and bigmapentry; these hold biglock while they use that name
// and the directory buffer.
thread_local int32_t bigentrysize = 0;

namespace {

debugchannel bigchannel{0};

// The current archive. Recursive: scatterload opens the archive through openhandlea,
// whose fallback takes the lock again on the same thread.
std::recursive_mutex biglock;
// An empty string here means that no archive is set; the loaders test the first character.
char bigname[BIG_NAMESIZE];
uint8_t *bigdir = nullptr; // heap block holding the archive's first bytes
int32_t bigdircap = 0;     // its size
// Zero beside a non-null bigdir is a normal state: setbig reserves the buffer without reading,
// filldirectory later fills it, and scatterload swaps it for a block of its own.
int32_t bigdirheld = 0;    // bytes of the archive it holds; 0 until filled

// The first byte ends up highest: 01 02 03 gives 0x010203. Four bytes are the most that fit the
// result.
uint32_t bigendian(const uint8_t *p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; i++) v = (v << 8) | p[i];
    return v;
}

// The minimum lengths, 6 and 16, are the fixed part in front of the first entry. headerlength and
// countof read inside that part without a check, so call them only once this has returned a form.
int formof(const uint8_t *h, size_t held) {
    if (held >= 6 && h[0] == 0xC0 && h[1] == 0xFB) return BIG_UNIT;
    if (held >= 16 && std::memcmp(h, "BIGF", 4) == 0) return BIG_BIGF;
    return 0;
}

// The BIG_UNIT field leaves out the first four bytes of the file, so a stored 32 means a directory
// ending at 36. The BIG_BIGF field is taken as the whole length.
size_t headerlength(const uint8_t *h, int form) {
    return form == BIG_UNIT ? bigendian(h + 2, 2) + 4u : bigendian(h + 12, 4);
}

uint32_t countof(const uint8_t *h, int form) {
    return form == BIG_UNIT ? bigendian(h + 4, 2) : bigendian(h + 8, 4);
}

// Ignores case for A to Z only. Both strings must end in a zero byte; walk makes sure of that for
// the directory's name before it calls this.
bool samename(const uint8_t *a, const char *b) {
    for (;; a++, b++) {
        unsigned char ca = *a, cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
        if (ca != cb) return false;
        if (!ca) return true;
    }
}

// Walks the directory of the archive at h, of which held bytes are in memory, never past
// them, the header length or the entry count. By name when name is given, else by number.
const char *walk(const uint8_t *h, size_t held, const char *name, int32_t number, int32_t *offset,
                 int32_t *size) {
    *offset = *size = 0;
    const int form = formof(h, held);
    if (!form || (!name && number < 0)) return nullptr;
    // An entry is an offset, a size and a zero-terminated name. The two numbers take 3 bytes each
    // in BIG_UNIT and 4 in BIG_BIGF, so the name starts 6 or 8 bytes into the entry.
    const size_t field = form == BIG_UNIT ? 3 : 4;
    // The header's own length is only a claim, so it is cut to the bytes held.
    const size_t end = std::min(headerlength(h, form), held);
    const uint32_t count = countof(h, form);
    size_t at = form == BIG_UNIT ? 6 : 16;
    // The strict comparison leaves at least one byte for the name, so the memchr below has a
    // non-empty range.
    for (uint32_t i = 0; i < count && at + 2 * field < end; i++) {
        const uint8_t *nm = h + at + 2 * field;
        const void *zero = std::memchr(nm, 0, end - (at + 2 * field));
        if (!zero) break; // a name that runs past the directory ends the walk
        // The first match wins, so a later entry with the same name can be reached only by its
        // number.
        if (name ? samename(nm, name) : static_cast<int32_t>(i) == number) {
            const uint32_t o = bigendian(h + at, static_cast<int>(field));
            const uint32_t s = bigendian(h + at + field, static_cast<int>(field));
            // The sum is formed in 64 bits, so 0x7FFFFFF0 plus 0x20 is refused instead of
            // wrapping. The entry then looks missing, with offset and size still zero, and callers
            // may add the two as int32_t.
            if (o > INT32_MAX || s > INT32_MAX || o + static_cast<uint64_t>(s) > INT32_MAX)
                return nullptr;
            *offset = static_cast<int32_t>(o);
            *size = static_cast<int32_t>(s);
            return reinterpret_cast<const char *>(nm);
        }
        // Entries are packed without padding: a BIG_UNIT entry at 6 named "ab" has its name at 12
        // and its zero at 14, so the next entry starts at 15.
        at = static_cast<size_t>(static_cast<const uint8_t *>(zero) - h) + 1;
    }
    return nullptr;
}

// The bytes of the archive at the address that are actually held: the rest of the heap
// block holding it; memory the heaps do not own is taken at its header's word.
size_t heldbytes(const void *archive) {
    const int64_t n = memheldbytes(archive);
    return n < 0 ? SIZE_MAX : static_cast<size_t>(n);
}

// The address of an entry found at offset with size in an archive held in memory, or null
// when the entry is missing or does not lie inside the bytes held.
void *entryaddress(const void *archive, int32_t offset, int32_t size, const char *name,
                   int32_t number) {
    if (!offset) return nullptr;
    const size_t held = heldbytes(archive);
    if (static_cast<uint64_t>(offset) + static_cast<uint64_t>(size) > held) {
        if (name)
            debugprintf(&bigchannel, 0,
                        "[FILE] archive entry '%s' (%d bytes at %d) lies past the %zu bytes held\n",
                        name, size, offset, held);
        else
            debugprintf(&bigchannel, 0,
                        "[FILE] archive entry #%d (%d bytes at %d) lies past the %zu bytes held\n",
                        number, size, offset, held);
        // Clears the size that the lookup has just published, so that a null address never comes
        // with a usable length.
        bigentrysize = 0;
        return nullptr;
    }
    // Nothing is copied: the address points into the archive's own block and lasts no longer than
    // that block.
    return const_cast<uint8_t *>(static_cast<const uint8_t *>(archive) + offset);
}

// A lookup in bytes held in memory; an unknown header is reported like typeofbigfile.
int32_t heldoffset(const uint8_t *h, size_t held, const char *name) {
    // The caller passes the held count because the bytes may be a partly filled buffer or a file
    // mapping, where the size of a heap block would be the wrong limit.
    int32_t offset = 0, size = 0;
    if (!formof(h, held)) {
        REPORTERROR("typeofbigfile - FILE IS NOT A UNIT FILE\n");
        bigentrysize = 0;
        return 0;
    }
    // The result can be ignored, since a miss leaves offset and size at zero.
    walk(h, held, name, 0, &offset, &size);
    bigentrysize = size;
    return offset;
}

// Fills the directory buffer from the archive's start unless it holds the archive already.
bool filldirectory(int32_t archive) {
    if (bigdirheld > 0) return true;
    if (!bigdir) {
        // The exclusive or flips MEM_TOP, so the buffer gets the opposite of the default setting,
        // whichever that is.
        bigdir = static_cast<uint8_t *>(
            reservememadr("bigfile buf", BIG_DIRBUFSIZE, defaultheapflags ^ MEM_TOP));
        bigdircap = bigdir ? BIG_DIRBUFSIZE : 0;
        if (!bigdir) return false;
    }
    fileseek(archive, 0);
    // A failed read counts as nothing held, so the next call tries again. A directory longer than
    // the buffer is searched only as far as the buffer reaches.
    bigdirheld = std::max(0, fileread(archive, bigdir, bigdircap));
    return bigdirheld > 0;
}

// Resets pointer, capacity and held count together, because a held count left behind would make
// filldirectory accept a buffer that is gone. The archive's name stays.
void releasedirectory() {
    if (bigdir) releasememadr(bigdir);
    bigdir = nullptr;
    bigdircap = bigdirheld = 0;
}

// Limits an opened archive to the entry; false when the entry lies outside the archive.
bool windowentry(int32_t archive, const char *name, int32_t offset, int32_t size) {
    int32_t length = 0;
    fileinfo(archive, nullptr, nullptr, &length, nullptr);
    // Added in 64 bits; once this passes, the int32_t sum given to filewindow is at most length
    // and cannot overflow. On false the archive is still open and the caller closes it.
    if (static_cast<int64_t>(offset) + size > length) {
        debugprintf(&bigchannel, 0, "[FILE] archive '%s': entry '%s' runs past the archive's end\n",
                    bigname, name);
        return false;
    }
    return filewindow(archive, offset, offset + size) == 1;
}

} // namespace

int typeofbigfile(const void *header) {
    if (!header) {
        REPORTERROR("typeofbigfile - NO BIG FILE SET (NULL POINTER)\n");
        return 0;
    }
    if (const int form = formof(static_cast<const uint8_t *>(header), heldbytes(header)))
        return form;
    REPORTERROR("typeofbigfile - FILE IS NOT A UNIT FILE\n");
    return 0;
}

int32_t bigheadersize(const void *header) {
    const int form = typeofbigfile(header);
    if (!form) return 0;
    const size_t len = headerlength(static_cast<const uint8_t *>(header), form);
    // The BIG_BIGF field is a full 32 bits, so 0x80000000 would turn negative without the cap.
    return len > INT32_MAX ? INT32_MAX : static_cast<int32_t>(len);
}

// This is the number stored in the header; walk may reach fewer entries if the directory ends
// early.
int32_t bigentrycount(const void *header) {
    const int form = typeofbigfile(header);
    if (!form) return 0;
    const uint32_t n = countof(static_cast<const uint8_t *>(header), form);
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

// A missing entry is silent here, while a null or unknown header is reported by typeofbigfile. The
// outputs may be null, are zero on a miss, and bigentrysize is left alone.
const char *searchbigentry(const void *header, const char *name, int32_t number, int32_t *offset,
                           int32_t *size) {
    int32_t o = 0, s = 0;
    const char *found = nullptr;
    if (typeofbigfile(header))
        found = walk(static_cast<const uint8_t *>(header), heldbytes(header), name, number, &o, &s);
    if (offset) *offset = o;
    if (size) *size = s;
    return found;
}

const char *locatebigentry(const void *header, const char *name, int32_t number, int32_t *offset,
                           int32_t *size) {
    const char *found = searchbigentry(header, name, number, offset, size);
    if (!found) {
        if (name)
            REPORTERROR("locatebigentry: ENTRY \"%s\" NOT FOUND\n", name);
        else
            REPORTERROR("locatebigentry: ENTRY #%d NOT FOUND\n", number);
    }
    return found;
}

int32_t bigentryoffset(const void *header, const char *name) {
    int32_t offset = 0, size = 0;
    searchbigentry(header, name, 0, &offset, &size);
    bigentrysize = size;
    return offset;
}

// Relies on bigentryoffset having just set bigentrysize, which serves as the size for the bounds
// check.
void *bigentryadr(const void *archive, const char *name) {
    const int32_t offset = bigentryoffset(archive, name);
    return entryaddress(archive, offset, bigentrysize, name, 0);
}

void *findbigentryadr(const void *archive, const char *name) {
    FATALREPORTS quiet(0);
    return bigentryadr(archive, name);
}

// Numbers count from 0 in directory order; the null name makes walk select by number, and a
// negative number finds nothing.
void *bigentrynumadr(const void *archive, int32_t number) {
    int32_t offset = 0, size = 0;
    searchbigentry(archive, nullptr, number, &offset, &size);
    bigentrysize = size;
    return entryaddress(archive, offset, size, nullptr, number);
}

char *bigentryname(const void *header, int32_t number, char *buffer, size_t size) {
    if (!buffer || size == 0) return nullptr;
    // Emptied first, so the buffer holds a valid string even when null is returned.
    buffer[0] = 0;
    const char *name = searchbigentry(header, nullptr, number, nullptr, nullptr);
    if (!name) return nullptr;
    const size_t len = std::strlen(name);
    // A name is never cut short: a buffer of 8 takes up to 7 characters and a longer name fails.
    if (len + 1 > size) {
        debugprintf(&bigchannel, 0,
                    "[FILE] bigentryname: the name of entry %d is %zu characters; %zu fit\n",
                    number, len, size - 1);
        return nullptr;
    }
    std::memcpy(buffer, name, len + 1);
    return buffer;
}

void locatebigs(const void *archive, const char *list, void **addresses, int count) {
    if (!list || !addresses) return;
    int slot = 0;
    const char *at = list;
    for (;;) {
        const char *comma = std::strchr(at, ',');
        const size_t len = comma ? static_cast<size_t>(comma - at) : std::strlen(at);
        // Tested before the slot is written, so three names with a count of 2 fill two slots and
        // stop.
        if (slot >= count) {
            debugprintf(&bigchannel, 0, "[FILE] locatebigs: more names than the %d slots given\n",
                        count);
            return;
        }
        char name[BIG_ENTRYNAMESIZE];
        void *found = nullptr;
        if (len < sizeof name) {
            std::memcpy(name, at, len);
            name[len] = 0;
            found = bigentryadr(archive, name);
            if (!found) REPORTERROR("locatebigs - FILE NOT FOUND '%s'\n", name);
        } else {
            debugprintf(&bigchannel, 0, "[FILE] locatebigs: a name of %zu characters is too long\n",
                        len);
        }
        // A missing or overlong name still uses up its slot, as null, so addresses stay in step
        // with the list. Slots after the last name are not touched.
        addresses[slot++] = found;
        if (!comma) return;
        at = comma + 1;
    }
}

const char *setbig(const char *name) {
    std::lock_guard<std::recursive_mutex> g(biglock);
    // The old directory goes first, so it cannot answer lookups for the new archive. With the name
    // cleared as well, a null or overlong name leaves no archive set.
    releasedirectory();
    bigname[0] = 0;
    if (!name) return bigname;
    const size_t len = std::strlen(name);
    const bool addext = !std::strchr(name, '.');
    // Counts 4 for ".viv" and 1 for the terminator. The extension is added only to a name without
    // a dot: "game" becomes "game.viv".
    if (len + (addext ? 4 : 0) + 1 > sizeof bigname) {
        debugprintf(&bigchannel, 0,
                    "[FILE] setbig: the archive name '%.200s' is longer than %d characters\n", name,
                    BIG_NAMESIZE - 1);
        return bigname;
    }
    // A failed reservation is tolerated here, because filldirectory tries again and scatterload
    // loads a directory block itself.
    bigdir = static_cast<uint8_t *>(
        reservememadr("bigfile buf", BIG_DIRBUFSIZE, defaultheapflags ^ MEM_TOP));
    bigdircap = bigdir ? BIG_DIRBUFSIZE : 0;
    std::memcpy(bigname, name, len + 1);
    if (addext) std::memcpy(bigname + len, ".viv", 5);
    return bigname;
}

// Returns the shared buffer itself, so the text changes with the next setbig.
const char *getbig() { return bigname; }

void *loadbigfileheader(const char *name, uint32_t flags) {
    int32_t handle = 0, length = 0;
    if (!openhandlea(name, &handle, nullptr, &length)) return nullptr;
    auto *block = static_cast<uint8_t *>(reservememadr(name, BIG_FIRSTREAD, flags));
    if (!block) {
        closehandle(handle);
        return nullptr;
    }
    const int32_t got = readhandle(handle, block, BIG_FIRSTREAD);
    // typeofbigfile judges by the size of the heap block, so formof is asked again with the bytes
    // really read.
    bool valid =
        got >= 4 && typeofbigfile(block) != 0 && formof(block, static_cast<size_t>(got)) != 0;
    const int32_t headsize = valid ? bigheadersize(block) : 0;
    if (valid && (headsize > length || (headsize > got && got < BIG_FIRSTREAD))) {
        valid = false; // the archive ends inside its own directory
    } else if (valid && headsize > BIG_FIRSTREAD) {
        auto *whole = static_cast<uint8_t *>(reservememadr(name, headsize, flags));
        if (!whole) {
            releasememadr(block);
            closehandle(handle);
            return nullptr;
        }
        // The first read was full here, since a short one with a longer directory was refused
        // above. The handle therefore stands right after these bytes and the next read continues
        // from there.
        std::memcpy(whole, block, BIG_FIRSTREAD);
        releasememadr(block);
        block = whole;
        valid = readhandle(handle, block + BIG_FIRSTREAD, headsize - BIG_FIRSTREAD) ==
                headsize - BIG_FIRSTREAD;
    }
    closehandle(handle);
    if (!valid) {
        releasememadr(block);
        REPORTERROR("loadbigfileheader - INVALID BIG FILE HEADER REQUESTED\n");
        return nullptr;
    }
    return block;
}

int scatterload(int count, const char *const *names, void **blocks, uint32_t flags) {
    std::lock_guard<std::recursive_mutex> g(biglock);
    if (!bigname[0]) FATALERROR("Scatterload - must call setbig first.\n");
    // Cleared before anything can fail, so an early return leaves no stray pointers. A result of 0
    // can still come with some blocks loaded, and those belong to the caller.
    for (int i = 0; i < count; i++) blocks[i] = nullptr;
    if (bigdirheld == 0) {
        releasedirectory();
        bigdir = static_cast<uint8_t *>(loadbigfileheader(bigname, MEM_TOP));
        if (!bigdir) return 0;
        // The block may be longer than what was read, but walk stops at the header length, which
        // loadbigfileheader made sure was read.
        bigdircap = bigdirheld = memblocksize(bigdir);
    }
    int32_t archive = 0, base = 0, length = 0;
    if (!openhandlea(bigname, &archive, &base, &length)) return 0;
    int result = 1;
    for (int i = 0; i < count; i++) {
        if (!names[i]) {
            result = 0;
            continue;
        }
        const int32_t offset = heldoffset(bigdir, static_cast<size_t>(bigdirheld), names[i]);
        // Saved at once, because the hook further down could run another lookup on this thread.
        const int32_t size = bigentrysize;
        if (!offset || static_cast<int64_t>(offset) + size > length) {
            result = 0;
            REPORTERROR("scatterload - FILE NOT FOUND '%s'\n", names[i]);
            continue;
        }
        // Directory offsets count from the archive's start, and base is where that start lies
        // within the opened handle.
        seekhandle(archive, base + offset);
        void *block = reservememadr(names[i], size, flags);
        if (!block) {
            result = 0;
            continue;
        }
        if (readhandle(archive, block, size) != size) {
            releasememadr(block);
            result = 0;
            continue;
        }
        // Loaded once into a local, so the pointer tested is the pointer called even if the hook
        // is changed meanwhile. The block it returns replaces the one read.
        if (LOADFILEHOOK hook = loadfilehook.load())
            block = hook(block, names[i], flags); // null: it released it
        if (!block) result = 0;
        blocks[i] = block;
    }
    closehandle(archive);
    return result;
}

int scatterloadquiet(int count, const char *const *names, void **blocks, uint32_t flags) {
    FATALREPORTS quiet(0);
    return scatterload(count, names, blocks, flags);
}

// On success the caller gets an open handle limited to the entry and must close it. On failure the
// outputs stay zero and the archive has been closed.
int bigopenentry(const char *name, int32_t *handle, int32_t *offset, int32_t *length) {
    *handle = *offset = *length = 0;
    std::lock_guard<std::recursive_mutex> g(biglock);
    if (!bigname[0] || !name) return 0;
    int32_t archive = 0;
    if (!fileopen(bigname, FILE_OPENREAD, 0, &archive)) return 0;
    int32_t at = 0, size = 0;
    if (filldirectory(archive)) {
        at = heldoffset(bigdir, static_cast<size_t>(bigdirheld), name);
        size = bigentrysize;
    }
    if (!at || !windowentry(archive, name, at, size)) {
        fileclose(archive);
        return 0;
    }
    *handle = archive;
    *offset = at;
    *length = size;
    return 1;
}

const void *bigmapentry(const char *name, int32_t *handle, int32_t *offset, int32_t *length) {
    *handle = *offset = *length = 0;
    std::lock_guard<std::recursive_mutex> g(biglock);
    if (!bigname[0] || !name) return nullptr;
    int32_t archive = 0, archivelength = 0;
    if (!fileopen(bigname, FILE_OPENMAP, 0, &archive)) return nullptr;
    fileinfo(archive, nullptr, nullptr, &archivelength, nullptr);
    const auto *view = static_cast<const uint8_t *>(filemapaddress(archive));
    // Searches the mapping itself rather than bigdir, so the directory buffer's size is no limit
    // here. A null view gives offset 0 and fails below, before the possibly stale bigentrysize
    // matters.
    const int32_t at = view ? heldoffset(view, static_cast<size_t>(archivelength), name) : 0;
    const int32_t size = bigentrysize;
    if (!at || !windowentry(archive, name, at, size)) {
        fileclose(archive);
        return nullptr;
    }
    *handle = archive;
    *offset = at;
    *length = size;
    // The address lies inside the file's mapping, so the handle has to stay open while it is used.
    return view + at;
}
