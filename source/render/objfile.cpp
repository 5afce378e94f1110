// Reading the layout of a model file image, every part checked against the bytes held.
#include "objfile.h"

#include <cstdarg>
#include <cstdio>

namespace {

int fail(char *why, size_t whySize, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
// Writes the reason only when the caller gave a buffer, cut to fit it, and returns 0 so that a
// check can refuse and answer in one statement.
int fail(char *why, size_t whySize, const char *fmt, ...) {
    if (why && whySize) {
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(why, whySize, fmt, ap);
        va_end(ap);
    }
    return 0;
}

} // namespace

int R3D_ReadObjectFile(const void *image, int32_t size, bool hardware, R3D_ObjectFileView *out,
                       char *why, size_t whySize) {
    // Must come before the count reads below, which reach byte 17 of the header; a null image is
    // reported as 0 bytes.
    if (!image || size < R3D_OBJHEADER)
        return fail(why, whySize, "holds %d bytes, less than the %d-byte header", image ? size : 0,
                    R3D_OBJHEADER);
    const auto *bytes = static_cast<const uint8_t *>(image);
    R3D_ObjectFileView m{};
    // The view borrows the image, so the caller must keep it alive as long as the view.
    m.bytes = bytes;
    m.size = size;
    m.vertexCount = R3D_ObjWord(bytes + R3D_OBJ_VERTEXCOUNT);
    m.faceCount = R3D_ObjWord(bytes + R3D_OBJ_FACECOUNT);
    m.extraCount = R3D_ObjWord(bytes + R3D_OBJ_EXTRACOUNT);
    m.uvCount = R3D_ObjWord(bytes + R3D_OBJ_UVCOUNT);
    // A word of 0x8000 or more reads as negative and would pull the later offsets backwards, past
    // the size check.
    if (m.vertexCount < 0 || m.faceCount < 0 || m.extraCount < 0 || m.uvCount < 0)
        return fail(why, whySize, "has a negative count (%d vertices, %d faces, %d extra, %d uv)",
                    m.vertexCount, m.faceCount, m.extraCount, m.uvCount);
    m.uvBytes = hardware ? 8 : 2;
    // Counts are at most 32767, so every offset below stays far inside 32 bits.
    m.vertexAt = R3D_OBJHEADER;
    m.uvAt = m.vertexAt + R3D_OBJVERTEX * m.vertexCount + R3D_OBJGAP;
    // With 4 vertices, 4 uv, no extras and 1 face, a software file has uvAt 82, faceAt 106 and end
    // 130; a 3D-card file has faceAt 130 and end 154.
    m.faceAt = m.uvAt + m.uvBytes * m.uvCount + R3D_OBJEXTRA * m.extraCount + R3D_OBJGAP;
    m.end = m.faceAt + R3D_OBJFACE * m.faceCount;
    // No count is negative, so end is the highest offset and this one test covers every part;
    // bytes left over after it are accepted.
    if (m.end > size)
        return fail(why, whySize, "needs %d bytes for %d vertices and %d faces but holds %d", m.end,
                    m.vertexCount, m.faceCount, size);
    // Left untouched on failure; a null out just checks the image.
    if (out) *out = m;
    return 1;
}
