// Writing and reading the tree's files through the game's own file layer.
#include "qvdata.h"

#include "fileio.h"
#include "loadfile.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace fs = std::filesystem;

// Reports the tool's messages and moves whole files between memory and disk. Both failure
// reporters hand their arguments to one formatter and return false, so a failing step can report
// and return in one statement. Reading and writing compare the file layer's byte counts with the
// expected length and report a mismatch the same way.
static bool failv(const fs::path &file, int line, const char *fmt, va_list ap) {
    std::fprintf(stderr, "qvdata: %s", file.c_str());
    if (line > 0) std::fprintf(stderr, ":%d", line);
    std::fprintf(stderr, ": ");
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
    return false;
}

bool QVDATA_Fail(const fs::path &file, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    failv(file, 0, fmt, ap);
    va_end(ap);
    return false;
}

bool QVDATA_FailLine(const fs::path &file, int line, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    failv(file, line, fmt, ap);
    va_end(ap);
    return false;
}

void QVDATA_Made(const QVDATA_Context &ctx, const fs::path &file) {
    std::printf("qvdata: %s\n", file.lexically_relative(ctx.out).c_str());
    // Flushed at once so that progress is not held in a buffer while errors go out on stderr.
    std::fflush(stdout);
}

bool QVDATA_WriteFile(const fs::path &file, std::string_view bytes) {
    if (bytes.size() > static_cast<size_t>(INT32_MAX))
        return QVDATA_Fail(file, "%zu bytes is too large", bytes.size());
    const auto length = static_cast<int32_t>(bytes.size());
    const int32_t written = savefileadrquiet(file.c_str(), bytes.data(), length);
    // An empty file is saved with a result of 0; its size tells whether it was made.
    std::error_code ec;
    // When the file is missing, file_size with an error code answers the largest value, not 0, so
    // an empty file that was not made is reported too.
    if (written != length || (length == 0 && fs::file_size(file, ec) != 0))
        return QVDATA_Fail(file, "could not be written (%d of %d bytes)", written, length);
    return true;
}

bool QVDATA_ReadFile(const fs::path &file, std::string &bytes) {
    bytes.clear();
    int32_t handle = 0, length = 0;
    if (!openhandlequiet(file.c_str(), &handle, nullptr, &length, 0))
        return QVDATA_Fail(file, "cannot be opened");
    bytes.resize(static_cast<size_t>(length));
    const int32_t got = length ? readhandle(handle, bytes.data(), length) : 0;
    // Closed before the count is compared, so a short read does not leave the handle open.
    closehandle(handle);
    if (got != length) return QVDATA_Fail(file, "read %d of its %d bytes", got, length);
    return true;
}
