// Wall models and a peer's wall block: the builder reads every model through the layout
// checks and never past its bytes; whatever it builds stays within the outline's room and
// answers the wall tests. A block that the peer check accepts answers them too.
#include "drv3d.h"
#include "fatal.h"
#include "fielddraw.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each path of the wall tests: from home plate and from deep centre field, low and high.
void paths() {
    static const int32_t ends[][3] = {{0, 0, 9600},       {-9600, 0, 0},
                                      {-6788, 200, 6788}, {3000, 50, -3000},
                                      {-100, 0, 100},     {2000000000, 9, -2000000000}};
    const int32_t starts[][3] = {{0, 0, 0}, {-3680, 300, 3680}};
    for (const auto &a : starts)
        for (const auto &b : ends) {
            int32_t crossing[3], normal[3];
            const int r = FIELDDRAW_WallHitTest(a, b, normal, crossing);
            if (r < 0 || r > 2) __builtin_trap();
            if (FIELDDRAW_SegmentHitsWall(a, b) != r) __builtin_trap();
        }
}

} // namespace

// Input: a flag byte (bit 0: the 3D card's variant; bits 1-2: 1..3 models), then per model a
// 16-bit little-endian length and that many bytes (cut at the input's end).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FATALREPORTS quiet(0);
    if (size < 1 || size > 1 << 16) return 0;
    R3D_renderer = data[0] & 1;
    const int count = ((data[0] >> 1) & 3) % 3 + 1;
    // Each model in a block of its own, so that a read past it is caught.
    std::vector<std::vector<uint8_t>> held;
    size_t at = 1;
    for (int k = 0; k < count && at + 2 <= size; k++) {
        size_t len = data[at] | (data[at + 1] << 8);
        at += 2;
        len = std::min(len, size - at);
        held.emplace_back(data + at, data + at + len);
        at += len;
    }
    std::vector<FIELDDRAW_Model> models;
    for (const auto &m : held)
        models.push_back({m.empty() ? reinterpret_cast<const void *>("") : m.data(),
                          static_cast<int32_t>(m.size())});
    models.push_back({nullptr, 0});
    FIELDDRAW_BuildReport report;
    const int segments = FIELDDRAW_BuildWalls(models.data(), &report);
    if (segments < 0 || segments > FIELDDRAW_MAXSEGMENTS || report.corners != segments)
        __builtin_trap();
    paths();

    // The input as a peer's block.
    FIELDDRAW_Outline block{};
    std::memcpy(&block, data, std::min(size, sizeof block));
    if (FIELDDRAW_CheckOutline(&block, sizeof block)) {
        FIELDDRAW_wallOutline = block;
        paths();
    }
    return 0;
}
