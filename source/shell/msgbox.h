// Start-up checks, their message boxes, and the fatal-error routine.
#pragma once

#include <cstdarg>
#include <cstdint>

constexpr const char *MAIN_TITLE = "Quorvane";

void MSGBOX_NotInstalled();
// 1 when the drive of path (null: the current drive) has at least bytes free.
int MSGBOX_CheckDiskSpace(uint64_t bytes, const char *path);
// 1 when the desktop shows at least 8 bits a pixel, or when there is no display to ask.
int MSGBOX_CheckColourDepth();
void MSGBOX_LowPhysicalMemory();
void MSGBOX_LowPageFile();

// Reports a library failure and ends the program with a non-zero status.
[[noreturn]] void MAIN_FatalError(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void MAIN_FatalErrorV(const char *fmt, va_list ap);

// The start-up checks' verdict on a measured figure, kept apart so tests can give figures.
int MSGBOX_DiskSpaceEnough(uint64_t freebytes, uint64_t wanted);
int MSGBOX_ColourDepthEnough(int bitsperpixel);
