// Writes the seed corpus of the decoder fuzz targets: small inputs of several kinds packed
// by the data builder's packers, one folder per target.
//   fuzzseed DIR
#include "font.h"
#include "mem.h"
#include "objfile.h"
#include "pack.h"
#include "shape.h"

#include <cstdio>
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

// The wall model target's input: one software model of four wall quads round home plate.
Bytes wallmodel() {
    const int16_t corners[4][2] = {{4000, -4000}, {4000, 6000}, {-6000, 6000}, {-6000, -4000}};
    Bytes m(R3D_OBJHEADER + 16 * 8 + R3D_OBJGAP + R3D_OBJGAP + 4 * R3D_OBJFACE, 0);
    auto put = [&](size_t at, int v) {
        m[at] = static_cast<uint8_t>(v & 0xff);
        m[at + 1] = static_cast<uint8_t>((v >> 8) & 0xff);
    };
    put(R3D_OBJ_VERTEXCOUNT, 16);
    put(R3D_OBJ_FACECOUNT, 4);
    const size_t faces = R3D_OBJHEADER + 16 * 8 + 2 * R3D_OBJGAP;
    for (int w = 0; w < 4; w++) {
        const int16_t *a = corners[w], *b = corners[(w + 1) % 4];
        const int16_t v[4][3] = {
            {a[0], 0, a[1]}, {b[0], 0, b[1]}, {b[0], 160, b[1]}, {a[0], 160, a[1]}};
        for (int k = 0; k < 4; k++)
            for (int c = 0; c < 3; c++) put(R3D_OBJHEADER + 8 * (4 * w + k) + 2 * c, v[k][c]);
        put(faces + R3D_OBJFACE * w, 4);
        m[faces + R3D_OBJFACE * w + R3D_FACE_FLAGS] = R3D_FACEWALL;
        for (int k = 0; k < 4; k++)
            put(faces + R3D_OBJFACE * w + R3D_FACE_INDEX + 2 * k, 4 * w + k);
    }
    Bytes input = {0, static_cast<uint8_t>(m.size() & 0xff), static_cast<uint8_t>(m.size() >> 8)};
    input.insert(input.end(), m.begin(), m.end());
    return input;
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
                   {"wallmodel_fuzz", wallmodel()}};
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
