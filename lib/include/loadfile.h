// Whole-file loading, the CRC trailer and saving. Every operation opens through the
// handle layer (fileio.h), so a name missing on disk is served from the current archive.
#pragma once

#include <atomic>
#include <cstdint>

// The optional trailer at the very end of a data file: "CRCF", 4 bytes nobody reads, and
// the CRC-16 (crc.h) of every byte before the trailer as a little-endian 32-bit word.
constexpr int32_t CRCTRAILER_SIZE = 12;
constexpr char CRCTRAILER_TAG[4] = {'C', 'R', 'C', 'F'};

// Called on every block that loadfile or scatterload has just filled: returns the block
// to keep, or null after releasing the block itself.
using LOADFILEHOOK = void *(*)(void *block, const char *name, uint32_t flags);
extern std::atomic<LOADFILEHOOK> loadfilehook;
// When set, a loaded file without a trailer is refused. Nothing sets it in the game.
extern std::atomic<int> crcrequired;

// A new heap block (named with the file name, allocated with the flags) holding the
// whole file; null when the file is missing or empty, memory is short, the read falls
// short or the hook discards it.
void *loadfile(const char *name, uint32_t flags);
void *loadfilequiet(const char *name, uint32_t flags);
// Reads the whole file into buffer, which holds capacity bytes; returns buffer, or null
// when the file is missing, empty, longer than capacity or cannot be read whole. No hook
// runs and a trailer stays in the data.
void *loadfileadr(const char *name, void *buffer, int32_t capacity);
void *loadfileadrquiet(const char *name, void *buffer, int32_t capacity);
// Writes length bytes from address to a temporary file beside name, makes it durable and
// renames it over name. The bytes written, or 0 when anything failed; the previous file
// then stays as it was.
int32_t savefileadr(const char *name, const void *address, int32_t length);
int32_t savefileadrquiet(const char *name, const void *address, int32_t length);
// Why the calling thread's last savefileadr failed: the system's error number of the step
// that failed (EFBIG past the file-size limit, ENOSPC on a full disk, EACCES...), EIO when
// the system gave none; 0 when it wrote the file.
int savefileerror();
// A test seam on savefileadr: called with the name after each step of a save (the
// temporary file opened, the bytes written, the bytes made durable: the last step before
// the rename). A non-zero answer fails the save at that step, as a failing disk would.
enum { SAVEFILE_OPENED = 1, SAVEFILE_WRITTEN = 2, SAVEFILE_DURABLE = 3 };
using SAVEFILEFAULT = int (*)(const char *name, int step);
extern std::atomic<SAVEFILEFAULT> savefilefault;
// 1 when the name opens (on disk or in the current archive); never reports.
int fileexists(const char *name);
// What fileexists cannot tell apart: FILE_READABLE when the name opens, FILE_MISSING when
// nothing of that name is on disk or in the archive, FILE_UNREADABLE when something of that
// name is on disk but cannot be read (a folder, a pipe, a device, no access). Never reports.
enum : int { FILE_UNREADABLE = -1, FILE_MISSING = 0, FILE_READABLE = 1 };
int filestatus(const char *name);
// The length of the file (or archive entry); 0 when missing.
int32_t getfilesize(const char *name);

// On heap blocks (mem.h): 1 when the block is at least 12 bytes and its last 12 begin "CRCF";
// 0 for an address that is no block in use.
int hascrctrailer(const void *block);
// 1 when the block has no trailer or the stored CRC matches its data.
int checkcrctrailer(const void *block);
// The load hook: checks a trailer and strips it (the block shrinks by 12 bytes); a block
// whose CRC does not match is released and null returned.
void *loadcallcrc(void *block, const char *name, uint32_t flags);
// Makes every whole-file load check the CRC trailer.
void installcrchook();
