// Reducing a park's art to the stadium range of the software palette.
#include "stadart8.h"

#include "r3dpalette.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// The colours of 4-bit channel buckets: how many pixels fell in each and their sums.
struct Bucket {
    uint64_t count = 0, r = 0, g = 0, b = 0;
    uint32_t mean() const {
        return 0xff000000u | uint32_t(r / count) << 16 | uint32_t(g / count) << 8 | uint32_t(b / count);
    }
};

int channel(uint32_t c, int k) { return int((c >> (16 - 8 * k)) & 255); }

// Within ten steps on each channel.
bool near(uint32_t a, uint32_t b) {
    for (int k = 0; k < 3; k++)
        if (std::abs(channel(a, k) - channel(b, k)) > 10) return false;
    return true;
}

// A range's colours chosen by median cut over the buckets, refined by a few rounds of moving
// each colour to the mean of the buckets nearest to it: a gradient gets shades along its
// whole length instead of the most used few. Most used colours first. The colours the range
// holds besides (held) serve the buckets nearest to them: those near one are left out of the
// cut, and a bucket nearer to a held colour than to any chosen one pulls none of them.
std::vector<uint32_t> mediancut(const std::vector<Bucket> &buckets, int count,
                                const std::vector<uint32_t> &held) {
    struct Point {
        uint32_t colour;
        uint64_t weight;
    };
    std::vector<Point> points;
    for (const Bucket &k : buckets)
        if (k.count &&
            std::none_of(held.begin(), held.end(), [&](uint32_t c) { return near(c, k.mean()); }))
            points.push_back({k.mean(), k.count});
    if (points.empty()) return {};
    // Each box: its points, and the channel and spread of its widest weighted channel.
    using Box = std::vector<Point>;
    auto spread = [](const Box &box, int &widest) {
        double best = -1;
        for (int k = 0; k < 3; k++) {
            double sum = 0, sq = 0, w = 0;
            for (const Point &p : box) {
                const double v = channel(p.colour, k);
                sum += v * double(p.weight);
                sq += v * v * double(p.weight);
                w += double(p.weight);
            }
            const double scale = k == 1 ? 3.0 : k == 0 ? 2.0 : 1.0; // as the distance weighs them
            const double s = scale * (sq - sum * sum / w);
            if (s > best) {
                best = s;
                widest = k;
            }
        }
        return best;
    };
    std::vector<Box> boxes{points};
    while (int(boxes.size()) < count) {
        int pick = -1, axis = 0;
        double most = 0;
        for (size_t b = 0; b < boxes.size(); b++) {
            int k = 0;
            const double s = boxes[b].size() > 1 ? spread(boxes[b], k) : 0;
            if (s > most) {
                most = s;
                pick = int(b);
                axis = k;
            }
        }
        if (pick < 0) break; // every box is one colour
        Box &box = boxes[size_t(pick)];
        std::stable_sort(box.begin(), box.end(), [axis](const Point &a, const Point &b) {
            return channel(a.colour, axis) < channel(b.colour, axis);
        });
        uint64_t total = 0, run = 0;
        for (const Point &p : box) total += p.weight;
        size_t cut = 1;
        for (; cut < box.size() - 1; cut++) {
            run += box[cut - 1].weight;
            if (2 * run >= total) break;
        }
        Box upper(box.begin() + ptrdiff_t(cut), box.end());
        box.resize(cut);
        boxes.push_back(std::move(upper));
    }
    struct Sum {
        uint64_t w = 0, r = 0, g = 0, b = 0;
    };
    std::vector<uint32_t> colours;
    for (const Box &box : boxes) {
        Sum s;
        for (const Point &p : box) {
            s.w += p.weight;
            s.r += uint64_t(channel(p.colour, 0)) * p.weight;
            s.g += uint64_t(channel(p.colour, 1)) * p.weight;
            s.b += uint64_t(channel(p.colour, 2)) * p.weight;
        }
        colours.push_back(0xff000000u | uint32_t(s.r / s.w) << 16 | uint32_t(s.g / s.w) << 8 |
                          uint32_t(s.b / s.w));
    }
    std::vector<uint64_t> used(colours.size(), 0);
    for (int round = 0; round < 4; round++) {
        std::vector<Sum> sums(colours.size());
        for (const Point &p : points) {
            size_t best = 0;
            int bestd = 1 << 30;
            for (size_t c = 0; c < colours.size(); c++) {
                const int d = distance(p.colour, colours[c]);
                if (d < bestd) {
                    bestd = d;
                    best = c;
                }
            }
            if (std::any_of(held.begin(), held.end(),
                            [&](uint32_t c) { return distance(p.colour, c) < bestd; }))
                continue;
            Sum &s = sums[best];
            s.w += p.weight;
            s.r += uint64_t(channel(p.colour, 0)) * p.weight;
            s.g += uint64_t(channel(p.colour, 1)) * p.weight;
            s.b += uint64_t(channel(p.colour, 2)) * p.weight;
        }
        for (size_t c = 0; c < colours.size(); c++) {
            used[c] = sums[c].w;
            if (sums[c].w)
                colours[c] = 0xff000000u | uint32_t(sums[c].r / sums[c].w) << 16 |
                             uint32_t(sums[c].g / sums[c].w) << 8 | uint32_t(sums[c].b / sums[c].w);
        }
    }
    std::vector<size_t> order(colours.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return used[a] > used[b]; });
    std::vector<uint32_t> out;
    for (size_t i : order)
        if (used[i]) out.push_back(colours[i]);
    return out;
}

} // namespace

std::vector<QVDATA_Picture> STADART_EightBit(const std::vector<QVDATA_Picture> &art, int range,
                                             const std::vector<uint32_t> &weights,
                                             const std::vector<uint32_t> &fixed) {
    const R3D_PaletteRange &RANGE = R3D_paletteRanges[range];
    // The colours of 4-bit channels, each the mean of the colours it holds.
    std::vector<Bucket> buckets(4096);
    for (size_t n = 0; n < art.size(); n++) {
        const QVDATA_Picture &p = art[n];
        const uint64_t w = n < weights.size() ? weights[n] : 1;
        for (uint32_t c : p.argb) {
            if (!opaque(c) || shadow(p)) continue;
            Bucket &k = buckets[((c >> 12) & 0xf00) | ((c >> 8) & 0xf0) | ((c >> 4) & 0xf)];
            k.count += w;
            k.r += w * ((c >> 16) & 255);
            k.g += w * ((c >> 8) & 255);
            k.b += w * (c & 255);
        }
    }
    // The range's colours chosen from the pictures, n of them.
    auto choose = [&](int n, const std::vector<uint32_t> &held) {
        if (range == R3D_RANGE_INGAME)
            // The in-game set's thirty colours serve the HUD's shaded panels beside the
            // small bright pictures: chosen to cover the pictures all rather than by use,
            // around the colours held.
            return mediancut(buckets, n, held);
        // The most used buckets.
        std::vector<int> order(4096);
        for (int i = 0; i < 4096; i++) order[size_t(i)] = i;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return buckets[size_t(a)].count > buckets[size_t(b)].count;
        });
        std::vector<uint32_t> out;
        for (int i = 0; int(out.size()) < n && buckets[size_t(order[size_t(i)])].count; i++)
            out.push_back(buckets[size_t(order[size_t(i)])].mean());
        return out;
    };
    // The pause menu's own colours first, then each fixed colour the chosen ones come no
    // nearer than ten steps a channel to, held as it is (as few as may be: every colour held
    // is one the HUD's pictures cannot have), then the chosen.
    std::vector<uint32_t> held;
    if (range == R3D_RANGE_INGAME) held.assign(std::begin(R3D_inGameFixed), std::end(R3D_inGameFixed));
    std::vector<uint32_t> chosen;
    constexpr int tolerance = 10; // on each channel
    for (;;) {
        chosen = choose(RANGE.count - int(held.size()), held);
        bool more = false;
        for (uint32_t c : fixed) {
            c |= 0xff000000u;
            auto near = [c](uint32_t p) {
                for (int shift = 0; shift <= 16; shift += 8)
                    if (std::abs(int((c >> shift) & 255) - int((p >> shift) & 255)) > tolerance) return false;
                return true;
            };
            if (std::any_of(held.begin(), held.end(), near) || std::any_of(chosen.begin(), chosen.end(), near))
                continue;
            if (int(held.size()) < RANGE.count) held.push_back(c), more = true;
        }
        if (!more) break;
    }
    std::vector<uint32_t> palette(256, 0xff000000u);
    int used = 0;
    for (uint32_t c : held) palette[size_t(RANGE.first + used++)] = c;
    for (uint32_t c : chosen)
        if (used < RANGE.count) palette[size_t(RANGE.first + used++)] = c;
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
