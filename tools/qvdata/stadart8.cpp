// Reducing a park's art to the stadium range of the software palette.
#include "stadart8.h"

#include "r3dpalette.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

constexpr uint8_t CLEAR = 255, SHADE = 254;

bool shadow(const QVDATA_Picture &p) { return p.name == "PSHD"; }

bool opaque(uint32_t argb) { return (argb >> 24) >= 0x80; }

int distance(uint32_t a, uint32_t b) {
    const int dr = int((a >> 16) & 255) - int((b >> 16) & 255);
    const int dg = int((a >> 8) & 255) - int((b >> 8) & 255);
    const int db = int(a & 255) - int(b & 255);
    return 2 * dr * dr + 3 * dg * dg + db * db;
}

} // namespace

std::vector<QVDATA_Picture> STADART_EightBit(const std::vector<QVDATA_Picture> &art, int range) {
    const R3D_PaletteRange &RANGE = R3D_paletteRanges[range];
    // The most used colours of 4-bit channels, each the mean of the colours it holds.
    struct Bucket {
        uint64_t count = 0, r = 0, g = 0, b = 0;
    };
    std::vector<Bucket> buckets(4096);
    for (const QVDATA_Picture &p : art)
        for (uint32_t c : p.argb) {
            if (!opaque(c) || shadow(p)) continue;
            Bucket &k = buckets[((c >> 12) & 0xf00) | ((c >> 8) & 0xf0) | ((c >> 4) & 0xf)];
            k.count++;
            k.r += (c >> 16) & 255;
            k.g += (c >> 8) & 255;
            k.b += c & 255;
        }
    std::vector<int> order(4096);
    for (int i = 0; i < 4096; i++) order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return buckets[size_t(a)].count > buckets[size_t(b)].count;
    });
    std::vector<uint32_t> palette(256, 0xff000000u);
    int used = 0;
    for (int i = 0; i < RANGE.count && buckets[size_t(order[size_t(i)])].count; i++, used++) {
        const Bucket &k = buckets[size_t(order[size_t(i)])];
        palette[size_t(RANGE.first + i)] = 0xff000000u | uint32_t(k.r / k.count) << 16 |
                                           uint32_t(k.g / k.count) << 8 | uint32_t(k.b / k.count);
    }
    if (used == 0) used = 1;
    palette[CLEAR] = 0x00000000u;
    std::map<uint32_t, uint8_t> nearest;
    auto pick = [&](uint32_t c) {
        const uint32_t key = c & 0xffffff;
        auto it = nearest.find(key);
        if (it != nearest.end()) return it->second;
        int best = RANGE.first, bestd = 1 << 30;
        for (int e = RANGE.first; e < RANGE.first + used; e++) {
            const int d = distance(c, palette[size_t(e)]);
            if (d < bestd) {
                bestd = d;
                best = e;
            }
        }
        nearest[key] = uint8_t(best);
        return uint8_t(best);
    };
    std::vector<QVDATA_Picture> out;
    for (const QVDATA_Picture &p : art) {
        QVDATA_Picture q;
        q.name = p.name;
        q.type = 0x7B;
        q.width = p.width;
        q.height = p.height;
        q.palette = palette;
        q.index.resize(p.argb.size());
        for (size_t i = 0; i < p.argb.size(); i++)
            q.index[i] = !opaque(p.argb[i]) ? CLEAR : shadow(p) ? SHADE : pick(p.argb[i]);
        out.push_back(std::move(q));
    }
    return out;
}

bool STADART_CheckEightBit(const std::vector<QVDATA_Picture> &art, std::string &why, int range) {
    const R3D_PaletteRange &RANGE = R3D_paletteRanges[range];
    char line[200];
    for (const QVDATA_Picture &p : art) {
        if (p.type != 0x7B || p.index.size() != size_t(p.width) * size_t(p.height) ||
            p.palette.size() < size_t(RANGE.first + RANGE.count)) {
            std::snprintf(line, sizeof line, "%s is not an 8-bit picture with a colour table",
                          p.name.c_str());
            why = line;
            return false;
        }
        for (size_t k = 0; k < p.index.size(); k++) {
            const int c = p.index[k];
            const bool inside = shadow(p) ? c == SHADE : c >= RANGE.first && c < RANGE.first + RANGE.count;
            if (c != CLEAR && !inside) {
                std::snprintf(line, sizeof line,
                              "%s uses colour %d at (%zu, %zu), outside the %s range %d..%d",
                              p.name.c_str(), c, k % size_t(p.width), k / size_t(p.width),
                              RANGE.what, RANGE.first, RANGE.first + RANGE.count - 1);
                why = line;
                return false;
            }
        }
        for (int e = RANGE.first; e < RANGE.first + RANGE.count; e++)
            if (p.palette[size_t(e)] != art.front().palette[size_t(e)]) {
                std::snprintf(line, sizeof line,
                              "colour %d of %s is not colour %d of %s, the first texture", e,
                              p.name.c_str(), e, art.front().name.c_str());
                why = line;
                return false;
            }
    }
    return true;
}
