// Block I/O: a file read in whole blocks of the file layer's chunk size (the CD streamer
// reads its stream files this way).
#pragma once

#include <cstdint>

// Opens the file for block reads (no archive fallback). 1 with the handle, the data
// offset (0), the size and the block size; 0 with handle 0 when it cannot be opened or
// described (reported while fatalreports is set). Out pointers may be null but handle.
int openblockhandle(const char *name, int32_t *handle, int32_t *offset, int32_t *size,
                    int32_t *blocksize);
// Reads blocks x block size bytes at the current position: the bytes read (fewer at the
// end of the file), 0 for a bad handle or a count that does not fit 32 bits.
int32_t readblockhandlea(int32_t handle, void *buffer, int32_t blocks);
// Seeks (clamped to the file) and answers the position the file then reports; a failed
// seek is a fatal report.
int32_t seekblockhandlea(int32_t handle, int32_t position);
void closeblockhandle(int32_t handle);
// The file layer's handle behind a block handle is not offered: a report "NOT CURRENTLY
// SUPPORTED" (fatal while reports are on) and 0.
int32_t blockhandlefile(int32_t handle);
