// Archives: one file holding many named entries behind a directory, in two forms, both
// with big-endian numbers.
//
// Unit file: C0 FB, header length - 4 (2 bytes), entry count (2 bytes), then entries of
// offset (3 bytes), size (3 bytes) and a zero-terminated name.
// "BIGF": "BIGF", archive size (4, not read), entry count (4), header length (4), then
// entries of offset (4), size (4) and a zero-terminated name.
//
// Offsets count from the archive's start; no entry lies at offset 0, so 0 means not
// found. Names compare without regard to ASCII letter case; the first match in directory
// order wins.
//
// An archive is used whole in memory (bigentryadr and kin), as the current archive named
// with setbig (a name missing on disk then opens the archive's entry of that name, see
// fileio.h), or piecewise with scatterload. The current-archive state is guarded by a
// lock of its own: the async loader opens files from its thread.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t BIG_DIRBUFSIZE = 24000; // the directory buffer of the current archive
constexpr int32_t BIG_FIRSTREAD = 2704;   // what loadbigfileheader reads first
constexpr int BIG_NAMESIZE = 128;         // the current archive's name with its zero
constexpr int BIG_ENTRYNAMESIZE = 256;    // an entry name of a locatebigs list, with its zero

enum { BIG_UNIT = 1, BIG_BIGF = 2 };

// The size of the entry last located by bigentryoffset or bigentrynumadr on this thread.
extern thread_local int32_t bigentrysize;

// The functions below take only an address. For an archive in a heap block (mem.h), also
// one nested inside a larger block, they read no further than that block's end whatever
// the header claims, and the ...adr lookups refuse an entry that runs past it (logged).
// Memory no heap holds is taken at its header's word: its whole directory must be there.

// 1 unit file, 2 "BIGF", 0 otherwise (reported while fatalreports is set).
int typeofbigfile(const void *header);
// Header and directory length; 0 for an unknown header.
int32_t bigheadersize(const void *header);
int32_t bigentrycount(const void *header);
// By name when name is given, else the entry of that number (from 0): the address of
// the entry's name in the directory with its offset and size, or null with both 0.
const char *searchbigentry(const void *header, const char *name, int32_t number, int32_t *offset,
                           int32_t *size);
// searchbigentry that reports a miss.
const char *locatebigentry(const void *header, const char *name, int32_t number, int32_t *offset,
                           int32_t *size);
// The entry's offset, 0 when missing; its size goes to bigentrysize.
int32_t bigentryoffset(const void *header, const char *name);
// The entry's data in an archive held in memory, or null.
void *bigentryadr(const void *archive, const char *name);
// bigentryadr with fatalreports clear.
void *findbigentryadr(const void *archive, const char *name);
void *bigentrynumadr(const void *archive, int32_t number);
// Copies the name of entry number into buffer (size bytes) and returns buffer; an empty
// string and null when there is no such entry or its name does not fit.
char *bigentryname(const void *header, int32_t number, char *buffer, size_t size);
// For each comma-separated name of list, the entry's address into the next of the
// count slots of addresses (null when missing). The list is left as it was.
void locatebigs(const void *archive, const char *list, void **addresses, int count);

// Names the current archive (".viv" appended to a name without '.'), or with null ends
// the fallback. A name longer than BIG_NAMESIZE - 1 is refused with a log line and no
// archive is current. Returns the archive name.
const char *setbig(const char *name);
// The current archive's name, "" when none.
const char *getbig();
// A new heap block named after the archive holding its header and whole directory, or null.
void *loadbigfileheader(const char *name, uint32_t flags);
// Loads each named entry of the current archive into its own heap block (null for a
// missing one). 1 when all were loaded. Without a current archive: a fatal report.
int scatterload(int count, const char *const *names, void **blocks, uint32_t flags);
int scatterloadquiet(int count, const char *const *names, void **blocks, uint32_t flags);

// The handle layer's fallback. Opens the current archive, finds the entry name and
// gives a handle limited to the entry, positioned at its start: 1, or 0.
int bigopenentry(const char *name, int32_t *handle, int32_t *offset, int32_t *length);
// The same over the mapped archive: the entry's address, or null.
const void *bigmapentry(const char *name, int32_t *handle, int32_t *offset, int32_t *length);
