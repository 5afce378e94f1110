// Files, directories and file handles.
//
// Two levels. The file layer keeps a table of open files over POSIX: it opens with
// access, sharing and creation choices, optionally maps the whole file, and moves data in
// chunks so that a read can be stopped between chunks. The handle layer on top of it is
// what the rest of the library uses; its one design point is the archive fallback: a
// name missing on disk opens the current archive's entry of that name (see big.h).
//
// Names may use '\' or '/' as separators. When a name does not exist as spelt, every
// part of it is looked up again without regard to ASCII letter case, so "DATA\Zplayers.ATT"
// finds data/zplayers.att. All paths lie on one drive, 'C', whose root is "/".
//
// A handle is the complement of the record's index in the open-file table: valid handles
// are negative and 0 is never one. Every call with a bad handle returns 0 and touches
// nothing.
//
// Locks: the file table's lock guards taking and freeing records; one recursive lock per
// drive guards every operation on that drive's files for the whole call (a file whose
// path has no drive gets a lock of its own). The archive lock (big.h) may be held while
// these are taken, never the other way round.
#pragma once

#include <cstddef>
#include <cstdint>

// Bits of the fileopen flags word.
enum : int32_t {
    FILE_READ = 0x0001,         // read access
    FILE_WRITE = 0x0002,        // write access
    FILE_SHAREREAD = 0x0004,    // others may read the file meanwhile
    FILE_SHAREWRITE = 0x0008,   // others may write the file meanwhile
    FILE_CREATE = 0x0010,       // with FILE_TRUNCATE: create always; alone: create new
    FILE_TRUNCATE = 0x0020,     // alone: truncate an existing file
    FILE_UNBUFFERED = 0x0100,   // do not keep the file's pages cached
    FILE_SEQUENTIAL = 0x0200,   // sequential-scan hint
    FILE_WRITETHROUGH = 0x0400, // every write reaches the disk before it returns
    FILE_MAP = 0x0800,          // map the whole file into memory after opening
};

// The flag sets of the handle layer.
constexpr int32_t FILE_OPENREAD = 0x0205;  // read, shared read, open existing, sequential
constexpr int32_t FILE_OPENWRITE = 0x0232; // write, create always, sequential
constexpr int32_t FILE_OPENMAP = 0x0805;   // read, shared read, open existing, mapped

constexpr int FILE_DEFAULTRECS = 64;          // open files in the default table
constexpr int32_t FILE_DEFAULTCHUNK = 0x4000; // bytes per system call without a request
constexpr int FILE_MAXDRIVES = 32;
constexpr int FILE_MAXPATH = 260;   // bytes of a path that getpathroot considers
constexpr int FILE_NAMESIZE = 1024; // longest name (with its zero) the layer accepts
constexpr int FILE_DIRSIZE = 512;   // the buffer of getdirectory
constexpr int FILE_DRIVE = 2;       // the one drive: 'C', root "/"
constexpr int FILE_NODRIVE = 0xFF;  // drive byte of a file whose path has no drive

// ---- File layer ----

// Creates the table with that many records (0: 64) and its lock; an existing table is
// closed first. Must not race with other calls of the layer.
void initfiletable(int count);
void initfileio();
// Closes every open file and frees the table and its locks.
void closefiletable();
int filetableready();
// Index of the first free record, cleared and marked in use, or the table size when all
// are taken.
int allocfilerec();

// Opens name with the flags; chunkrequest 0 gives 16 KB calls. 1 with *handle set, or 0.
// Only a regular file opens: a folder, a pipe or a device of that name is refused at once
// (never waited on), with a line saying so.
int fileopen(const char *name, int32_t flags, int32_t chunkrequest, int32_t *handle);
// Why the calling thread's last fileopen failed.
enum : int {
    FILE_OPENED = 0,     // it worked
    FILE_NOTFOUND = 1,   // nothing of that name, or a folder on its way is missing
    FILE_UNOPENABLE = 2, // something of that name is there but cannot be opened: a folder,
                         // a pipe or a device, no access, or no free record
};
int fileopenfailure();
// A read handle over length bytes at address (no file behind it); the memory stays the
// caller's. drive picks the lock (FILE_NODRIVE or a bad index: a lock of its own).
int openmemfile(const void *address, int32_t chunkrequest, int32_t length, int drive,
                int32_t *handle);
// The open flags, chunk size, length and the free bytes of the file system holding it
// (each may be null; the free-space query is made only when asked). 1, or 0 for a bad
// handle or a failed free-space query.
int fileinfo(int32_t handle, int32_t *flags, int32_t *chunk, int32_t *length, uint64_t *freebytes);
// Bytes transferred. A read stops at the file's end (or the end of its window); a write
// to a mapped file cannot grow it.
int32_t fileread(int32_t handle, void *buffer, int32_t count);
int32_t filewrite(int32_t handle, const void *buffer, int32_t count);
// Clamps the position to 0..length (to the window when one is set); 1.
int fileseek(int32_t handle, int32_t position);
int32_t filetell(int32_t handle);
// Ends the file at the current position, then seeks to position; 1 when the file was
// ended. A mapped file cannot be ended.
int filetruncate(int32_t handle, int32_t position);
// Limits the handle to the bytes start..end of its file: seeks are clamped to that range
// and reads stop at end. The handle layer uses it for archive entries. 1, or 0 for a bad
// handle or a range outside the file.
int filewindow(int32_t handle, int32_t start, int32_t end);
// Makes the file's data durable on disk (fsync); 1 on success.
int fileflush(int32_t handle);
// Unmaps, closes and frees the record; 1.
int fileclose(int32_t handle);
// Enter and leave the drive lock of the handle (the async loader holds it around reads).
int filelock(int32_t handle);
int fileunlock(int32_t handle);
// Returns the reading flag and clears it: a read running on another thread stops after
// its current chunk.
int filecancelread(int32_t handle);
const void *filemapaddress(int32_t handle);
int filedrive(int32_t handle);

// 1 when the file was deleted.
int deletefile(const char *name);
// Renames a file, replacing a file of the new name (found without regard to case), and
// makes the rename durable; 1 on success.
int renamefile(const char *oldname, const char *newname);
// The name a save of name writes its temporary file beside and renames over: the file a
// link leads to, so that the link stays a link, else name itself (a new file too). 0, with a
// report, when name is there as something other than a file (a device, a pipe, a folder),
// which a rename would replace.
int savetargetname(const char *name, char *out, size_t size);
// Creates the folder name (its parent must exist); 1 when it was made or already is one.
int createfolder(const char *name);
// Deletes the temporary files that savefileadr leaves in folder when its writer dies
// before the rename ("NAME.<n>.tmp"); call it only while nothing writes there. Answers the
// number deleted.
int deletetemporaries(const char *folder);
// Makes path the current directory; a failure is always reported.
void setdirectory(const char *path);
// The current directory into a buffer of FILE_DIRSIZE bytes; a failure is always reported.
char *getdirectory(char *buffer);
int ispathsep(int c);
// The root of path ("C:\", "\\server\share\", "/") into root; at most FILE_MAXPATH bytes
// of the path are considered. 0 when it does not fit in size bytes (root is then empty).
int getpathroot(const char *path, char *root, size_t size);
// The canonical full path of name, with the spelling on disk of the parts that exist. 1,
// or 0 with the name as given (empty when that does not fit either).
int fullpathname(const char *name, char *buffer, size_t size);
// 'A' + the index of the drive whose root is the path's root (root gets that root), or 0.
int pathdrive(const char *path, char *root, size_t size);
uint32_t logicaldrives();
// Free bytes for the user on the file system holding root; 0 on failure.
uint64_t diskfreespace(const char *root);

// The host path that name stands for: separators made '/', and when it does not exist as
// spelt, each part matched without regard to case. With forcreate a missing last part is
// kept as given (its folder must exist). 1, or 0 when the result would not fit or a
// folder on the way is missing (out then holds the name with '/' separators).
int hostfilename(const char *name, char *out, size_t size, int forcreate);

// ---- Handle layer ----

// Opens name for reading: a file on disk, else the entry of that name in the current
// archive. 1 with the handle, the offset of the data (0 on disk, the entry's offset in
// the archive) and its length; 0 when not found (reported while fatalreports is set).
// Any out pointer may be null; without a handle pointer the file is closed again.
int openhandlea(const char *name, int32_t *handle, int32_t *offset, int32_t *length);
// openhandlea with fatalreports set to reports for the call.
int openhandlequiet(const char *name, int32_t *handle, int32_t *offset, int32_t *length,
                    int reports);
// Creates or truncates name for writing; never reports.
int openhandlew(const char *name, int32_t *handle, int32_t *offset, int32_t *length);
// The address of the file's data in memory (the mapped file, or the entry inside the
// mapped archive), or null (also for an empty file). closehandle of the handle unmaps
// it; without a handle pointer the mapping stays until closefiletable.
const void *openmaphandlea(const char *name, int32_t *handle, int32_t *offset, int32_t *length);
int32_t readhandle(int32_t handle, void *buffer, int32_t count);
int32_t writehandle(int32_t handle, const void *buffer, int32_t count);
// The new position (from the start of the file), 0 on failure.
int32_t seekhandle(int32_t handle, int32_t position);
void closehandle(int32_t handle);
int driveaccesstime();
