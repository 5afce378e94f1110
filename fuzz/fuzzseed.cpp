// Writes the seed corpus of the decoder fuzz targets: small inputs of several kinds packed
// by the data builder's packers, one folder per target.
//   fuzzseed DIR
#include "font.h"
#include "mem.h"
#include "pack.h"
#include "shape.h"
#include "vortik.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<Bytes> samples() {
    std::vector<Bytes> s;
    s.push_back({});
    s.push_back({'a'});
    s.push_back(Bytes(300, 0));
    const std::string text =
        "The pitcher winds up and throws; the batter swings and misses. Strike three! "
        "The pitcher winds up again, and the runner on first takes a lead.";
    s.push_back(Bytes(text.begin(), text.end()));
    Bytes random(400), word(600), ramp(512), halves(200);
    uint32_t seed = 1;
    for (auto &v : random) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<uint8_t>(seed >> 24);
    }
    for (size_t i = 0; i < word.size(); i++) word[i] = "Word"[i % 4];
    for (size_t i = 0; i < ramp.size(); i++) ramp[i] = static_cast<uint8_t>(i);
    for (size_t i = 0; i < halves.size(); i++)
        halves[i] = static_cast<uint8_t>(0x40 | (i * 7 % 16));
    s.push_back(random);
    s.push_back(word);
    s.push_back(ramp);
    s.push_back(halves);
    return s;
}

bool write(const fs::path &file, const Bytes &b) {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(f.flush());
}

// The driver's calls: sixteen vertices round the page's centre, then a texture, states and
// one call of each kind.
Bytes driverseed() {
    Bytes b;
    auto put = [&](const void *p, size_t n) {
        const auto *c = static_cast<const uint8_t *>(p);
        b.insert(b.end(), c, c + n);
    };
    for (int k = 0; k < 16; k++) {
        const double a = k * 0.3926990816987241;
        const VORTIKVERTEX v = {static_cast<float>(320 + 200 * std::cos(a)),
                                static_cast<float>(240 + 200 * std::sin(a)),
                                0.25f + 0.03f * static_cast<float>(k),
                                1.0f / static_cast<float>(k + 1),
                                0x80FF8040u + 0x10203u * static_cast<uint32_t>(k),
                                0,
                                0.1f * static_cast<float>(k),
                                1.0f - 0.05f * static_cast<float>(k)};
        put(&v, sizeof v);
    }
    const uint8_t texture[] = {11, 4, 4, 4};
    put(texture, sizeof texture);
    for (int k = 0; k < 32 + 1024; k++) b.push_back(static_cast<uint8_t>(k * 37));
    b.push_back(1); // settexture(1)
    const uint8_t calls[] = {0, 10, 1, 0, 0, 0,  0,    4, 1, 0, 0,   0, 12, 2, 0, 5, 9, 3,  1,   2,
                             3, 4,  4, 9, 5, 12, 6,    3, 1, 0, 0,   0, 0,  1, 0, 0, 0, 2,  0,   0,
                             0, 8,  0, 9, 9, 15, 0x5A, 1, 0, 0, 200, 0, 0,  1, 0, 1, 3, 15, 0x5A};
    put(calls, sizeof calls);
    return b;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzzseed DIR\n");
        return 2;
    }
    const struct {
        const char *target;
        std::vector<PACKMETHOD> methods;
    } targets[] = {
        {"unpackref_fuzz", {PACKMETHOD_REF}},
        {"unpackrle_fuzz", {PACKMETHOD_RLE}},
        {"unpackhuff_fuzz", {PACKMETHOD_HUFF, PACKMETHOD_HUFFSUM1, PACKMETHOD_HUFFSUM2}},
        {"unpackbtree_fuzz", {PACKMETHOD_BTREE}},
        {"btreeunpack_fuzz", {PACKMETHOD_BTREE}},
    };
    initram(); // the byte-pair packer works in the main heap
    const std::vector<Bytes> inputs = samples();
    for (const auto &t : targets) {
        const fs::path dir = fs::path(argv[1]) / t.target;
        std::error_code ec;
        fs::create_directories(dir, ec);
        int n = 0;
        for (PACKMETHOD m : t.methods) {
            for (const Bytes &in : inputs) {
                Bytes packed;
                if (!packblock(m, in.data(), static_cast<int32_t>(in.size()), packed) ||
                    !write(dir / ("seed-" + std::to_string(n++)), packed)) {
                    std::fprintf(stderr, "fuzzseed: cannot write the seeds of %s in %s\n", t.target,
                                 dir.c_str());
                    return 1;
                }
            }
        }
    }
    // The parsers of fonts and banks: the built-in font, and a bank of an 8-bit picture with
    // a colour table and a 16-bit picture.
    const auto *font = static_cast<const uint8_t *>(systemfont());
    Bytes bank = {'S', 'H', 'P', 'I', 0,  0, 0, 0, 2,   0, 0, 0, 'Q', 'V', 'S', 'B',
                  'a', 0,   0,   0,   32, 0, 0, 0, 'b', 0, 0, 0, 80,  0,   0,   0};
    const Bytes indexed = {SHAPE_8BIT, 24, 0,   0, 2, 0, 2, 0, 0,          0, 0, 0, 0,   0, 0, 0,
                           1,          0,  255, 1, 0, 0, 0, 0, CLUT_RGB24, 0, 0, 0, 2,   0, 1, 0,
                           2,          0,  0,   0, 0, 0, 0, 0, 255,        0, 0, 0, 255, 0};
    const Bytes wide = {SHAPE_16BIT, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1F, 0xF8, 0, 0};
    bank.insert(bank.end(), indexed.begin(), indexed.end());
    bank.resize(80, 0);
    bank.insert(bank.end(), wide.begin(), wide.end());
    const struct {
        const char *target;
        Bytes seed;
    } parsers[] = {{"font_fuzz", Bytes(font, font + systemfontsize())},
                   {"shapebank_fuzz", bank},
                   {"vortik_fuzz", driverseed()}};
    for (const auto &p : parsers) {
        const fs::path dir = fs::path(argv[1]) / p.target;
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (!write(dir / "seed-0", p.seed)) {
            std::fprintf(stderr, "fuzzseed: cannot write the seed of %s in %s\n", p.target,
                         dir.c_str());
            return 1;
        }
    }
    return 0;
}
