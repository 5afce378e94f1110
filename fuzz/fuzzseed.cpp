// Writes the seed corpus of the fuzz targets, one folder per target: small inputs of
// several kinds packed by the data builder's packers, hand-made archives, trailers, stream
// files and install files, and, given a data set the data builder made, its own files
// sorted to the targets that parse them (fonts, shape banks, archives, install.dat, files
// with a CRC trailer).
//   fuzzseed DIR [DATASET]
#include "crc.h"
#include "font.h"
#include "loadfile.h"
#include "mem.h"
#include "pack.h"
#include "shape.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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

Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

void be(Bytes &b, uint32_t v, int bytes) {
    for (int k = bytes - 1; k >= 0; k--) b.push_back(uint8_t(v >> (8 * k)));
}

void le32(Bytes &b, uint32_t v) {
    for (int k = 0; k < 4; k++) b.push_back(uint8_t(v >> (8 * k)));
}

// An archive of the entries in either form (1 unit file, 2 "BIGF").
Bytes archive(int form, const std::vector<std::pair<std::string, std::string>> &entries) {
    const size_t field = form == 1 ? 3 : 4;
    size_t head = form == 1 ? 6 : 16;
    for (const auto &e : entries) head += 2 * field + e.first.size() + 1;
    Bytes b;
    size_t total = head;
    for (const auto &e : entries) total += e.second.size();
    if (form == 1) {
        b = {0xC0, 0xFB};
        be(b, uint32_t(head - 4), 2);
        be(b, uint32_t(entries.size()), 2);
    } else {
        b = text("BIGF");
        be(b, uint32_t(total), 4);
        be(b, uint32_t(entries.size()), 4);
        be(b, uint32_t(head), 4);
    }
    size_t at = head;
    for (const auto &e : entries) {
        be(b, uint32_t(at), int(field));
        be(b, uint32_t(e.second.size()), int(field));
        b.insert(b.end(), e.first.begin(), e.first.end());
        b.push_back(0);
        at += e.second.size();
    }
    for (const auto &e : entries) b.insert(b.end(), e.second.begin(), e.second.end());
    return b;
}

// The bytes with a CRC trailer.
Bytes withcrc(const std::string &data) {
    Bytes b = text(data);
    const uint16_t crc = crc16(data.data(), data.size());
    b.insert(b.end(), CRCTRAILER_TAG, CRCTRAILER_TAG + 4);
    b.insert(b.end(), {0, 0, 0, 0, uint8_t(crc), uint8_t(crc >> 8), 0, 0});
    return b;
}

// A stream file of chunks (tag, data).
Bytes stream(const std::vector<std::pair<std::string, std::string>> &chunks) {
    Bytes b;
    for (const auto &c : chunks) {
        b.insert(b.end(), c.first.begin(), c.first.end());
        le32(b, uint32_t(8 + c.second.size()));
        b.insert(b.end(), c.second.begin(), c.second.end());
    }
    return b;
}

bool readall(const fs::path &file, Bytes &b) {
    std::ifstream f(file, std::ios::binary);
    b.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return static_cast<bool>(f) || f.eof();
}

// The target that parses a file of the data set, or null: by the file's own signature.
const char *targetfor(const fs::path &file, const Bytes &b) {
    if (file.filename() == "install.dat") return "install_fuzz";
    if (b.size() > 1 << 16) return nullptr; // large files make slow seeds
    if (b.size() >= 4 && std::memcmp(b.data(), "FNT", 3) == 0) return "font_fuzz";
    if (b.size() >= 4 && std::memcmp(b.data(), "SHPI", 4) == 0) return "shapebank_fuzz";
    if (b.size() >= 6 && ((b[0] == 0xC0 && b[1] == 0xFB) || std::memcmp(b.data(), "BIGF", 4) == 0))
        return "archive_fuzz";
    if (b.size() >= 12 && std::memcmp(b.data() + b.size() - 12, CRCTRAILER_TAG, 4) == 0)
        return "crctrailer_fuzz";
    return nullptr;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: fuzzseed DIR [DATASET]\n");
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
    } parsers[] = {
        {"font_fuzz", Bytes(font, font + systemfontsize())},
        {"shapebank_fuzz", bank},
        {"archive_fuzz", archive(1, {{"title.fsh", "TITLE"}, {"Menu.fel", "layout\n"}})},
        {"archive_fuzz", archive(2, {{"a", "xy"}, {"bc", "z"}, {"empty", ""}})},
        {"crctrailer_fuzz", withcrc("the pitcher's file")},
        {"crctrailer_fuzz", text("no trailer here")},
        {"install_fuzz", text("TARGETPATH: c:\\qv\r\nDATAPATH:\r\n  c:\\qv\\data\r\n"
                              "FRONTENDPATH: fe\nSFXPATH: sfx\nVORTIKTEAMPATH: vt\n")},
        {"streamfile_fuzz", stream({{"Ab00", "first"},
                                    {"sec1", "to the second ring"},
                                    {"Ab01", std::string(300, 'x')},
                                    {"SCEl", ""}})},
        {"streamfile_fuzz", stream({{"Ab00", "a"}, {"Ab01", std::string(5000, 'y')}})},
    };
    std::vector<std::pair<std::string, Bytes>> seeds;
    for (const auto &p : parsers) seeds.emplace_back(p.target, p.seed);
    // The data builder's own files, when a data set is given.
    if (argc == 3) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(argv[2], ec), end; !ec && it != end;
             it.increment(ec)) {
            if (!it->is_regular_file()) continue;
            Bytes b;
            if (!readall(it->path(), b)) continue;
            if (const char *target = targetfor(it->path(), b)) seeds.emplace_back(target, b);
        }
        if (ec) {
            std::fprintf(stderr, "fuzzseed: cannot read the data set %s: %s\n", argv[2],
                         ec.message().c_str());
            return 1;
        }
    }
    int n = 0;
    for (const auto &[target, seed] : seeds) {
        const fs::path dir = fs::path(argv[1]) / target;
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (!write(dir / ("seed-" + std::to_string(n++)), seed)) {
            std::fprintf(stderr, "fuzzseed: cannot write a seed of %s in %s\n", target.c_str(),
                         dir.c_str());
            return 1;
        }
    }
    return 0;
}
