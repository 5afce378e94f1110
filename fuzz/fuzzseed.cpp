// Writes the seed corpus of the fuzz targets, one folder per target: small inputs of
// several kinds packed by the data builder's packers, hand-made archives, trailers, stream
// files and install files, and, given a data set the data builder made, its own files
// sorted to the targets that parse them (fonts, shape banks, archives, install.dat, files
// with a CRC trailer, the movies cut into their frame chunks).
//   fuzzseed DIR [DATASET]
#include "btree.h"
#include "crc.h"
#include "fuzzreplay.h"
#include "font.h"
#include "lang.h"
#include "league.h"
#include "playerdb.h"
#include "loadfile.h"
#include "maddec.h"
#include "mem.h"
#include "objfile.h"
#include "pack.h"
#include "save.h"
#include "season.h"
#include "packbank.h"
#include "packstream.h"
#include "sndcrowd.h"
#include "shape.h"
#include "sndcodec.h"
#include "userrec.h"
#include "fecrelist.h"
#include "femdl.h"
#include "vortik.h"

#include <cmath>
#include <strings.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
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

// A frame of the reliable layer (header of 6) or the unreliable one (header of 4), CRC in.
Bytes frame(bool reliable, uint8_t code, uint8_t ack, const std::string &data) {
    Bytes f = reliable ? Bytes{0xFE, static_cast<uint8_t>(data.size()), code, ack, 0, 0}
                       : Bytes{0xFE, code, 0, 0};
    f.insert(f.end(), data.begin(), data.end());
    const uint16_t crc = crc16(f.data(), f.size());
    f[f.size() - data.size() - 2] = static_cast<uint8_t>(crc >> 8);
    f[f.size() - data.size() - 1] = static_cast<uint8_t>(crc);
    return f;
}

// An input of the packet layers' targets: flags, window start, sends, then chunks.
Bytes lineinput(uint8_t flags, uint32_t base, uint8_t sends, const std::vector<Bytes> &chunks) {
    Bytes in = {flags,
                static_cast<uint8_t>(base),
                static_cast<uint8_t>(base >> 8),
                static_cast<uint8_t>(base >> 16),
                static_cast<uint8_t>(base >> 24),
                sends};
    for (const Bytes &c : chunks) {
        in.push_back(static_cast<uint8_t>(c.size()));
        in.insert(in.end(), c.begin(), c.end());
    }
    return in;
}

bool write(const fs::path &file, const Bytes &b) {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(f.flush());
}

// A seed of the bytes of a text (NUL bytes included).
template <size_t N> Bytes text(const char (&t)[N]) { return Bytes(t, t + N - 1); }

// Two modems: the first dials the second, which answers; data, an escape and a hang-up.
Bytes calls() {
    Bytes b;
    auto add = [&b](int modem, const std::string &t) {
        for (char c : t) b.push_back(uint8_t(c) | uint8_t(modem << 7));
    };
    add(1, "ATS0=1\r");
    add(0, "ATDT2\r");
    add(1, "ATA\r");
    add(0, "hello+++");
    add(0, "ATH0\r");
    return b;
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

// The object target's input: the 3D card's variant, a texture list of two slots and the
// wall model above.
Bytes objectseed() {
    const Bytes list = {2, 0, 1, 0, 2, 0, 'w', 'a', 'l', 'l', 'f', 'n', 'c', 'e'};
    Bytes input = {1 | (3 << 1), static_cast<uint8_t>(list.size()), 0};
    input.insert(input.end(), list.begin(), list.end());
    const Bytes model = wallmodel();
    input.insert(input.end(), model.begin() + 3, model.end());
    return input;
}

Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

void be(Bytes &b, uint32_t v, int bytes) {
    for (int k = bytes - 1; k >= 0; k--) b.push_back(uint8_t(v >> (8 * k)));
}

void le32(Bytes &b, uint32_t v) {
    for (int k = 0; k < 4; k++) b.push_back(uint8_t(v >> (8 * k)));
}

// One of manager mode's 24-byte link messages.
Bytes managermessage(uint16_t kind, int32_t id, int32_t a, int32_t b, int32_t c) {
    Bytes m = {uint8_t(kind), uint8_t(kind >> 8), 0, 0};
    for (int32_t v : {int32_t(1000), id, a, b, c}) le32(m, uint32_t(v));
    return m;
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

// The stadium art target's input: park 0, then a small 3D-card park archive: an art bank of
// two 4x2 shapes packed whole, a texture list of them, the mound, field and dirt, and three
// pieces, all the wall model above.
Bytes stadartseed() {
    Bytes bank(16 + 2 * 8 + 2 * (16 + 16), 0);
    std::memcpy(bank.data(), "SHPI", 4);
    const uint32_t length = uint32_t(bank.size()), count = 2;
    std::memcpy(&bank[4], &length, 4);
    std::memcpy(&bank[8], &count, 4);
    std::memcpy(&bank[12], "QVSB", 4);
    const char *names[2] = {"wall", "fnce"};
    for (uint32_t i = 0; i < 2; i++) {
        const uint32_t offset = 32 + 32 * i;
        std::memcpy(&bank[16 + 8 * i], names[i], 4);
        std::memcpy(&bank[20 + 8 * i], &offset, 4);
        bank[offset] = 0x78; // 16-bit shape
        bank[offset + 4] = 4;
        bank[offset + 6] = 2;
        for (uint32_t k = 16; k < 32; k++) bank[offset + k] = uint8_t(0x11 * (k + i));
    }
    std::vector<uint8_t> packed;
    packref(bank.data(), int32_t(bank.size()), packed);
    const Bytes model = wallmodel();
    const std::string m(model.begin() + 3, model.end());
    const std::string list = {2, 0, 1, 0, 2, 0, 'w', 'a', 'l', 'l', 'f', 'n', 'c', 'e'};
    Bytes input = {0};
    const Bytes a = archive(2, {{"cald.3tx", list},
                                {"cald00.3ob", m},
                                {"cald01.3ob", m},
                                {"cald02.3ob", m},
                                {"cald1.qfs", std::string(packed.begin(), packed.end())},
                                {"dirt.3ob", m},
                                {"field.3ob", m},
                                {"mound.3ob", m}});
    input.insert(input.end(), a.begin(), a.end());
    return input;
}

// The bytes with a CRC trailer.
Bytes withcrc(const std::string &data) {
    Bytes b = text(data);
    const uint16_t crc = crc16(data.data(), data.size());
    b.insert(b.end(), CRCTRAILER_TAG, CRCTRAILER_TAG + 4);
    b.insert(b.end(), {0, 0, 0, 0, uint8_t(crc), uint8_t(crc >> 8), 0, 0});
    return b;
}

// A user-records file as the records screen saves it: the CRC word, then the byte-pair
// stream of the scrambled record, one record set.
// The preview's motion file at its smallest: the three skeletons as chains, four one-tick
// sequences of one key of zeros each, and four empty body models on the one-joint skeleton.
Bytes previewmotion() {
    Bytes b(size_t(FEMDL_QUADS), 0);
    auto put = [&](int32_t at, int32_t v, int bytes) {
        for (int i = 0; i < bytes; i++) b[size_t(at + i)] = uint8_t(uint32_t(v) >> (8 * i));
    };
    const int joints[3] = {1, ANIM_MAXJOINTS, ANIM_UMPIREJOINTS};
    int32_t parents = 0, offsets = 0;
    for (int e = 0; e < 3; e++) {
        put(FEMDL_SKELETONS + 12 * e, joints[e], 4);
        put(FEMDL_SKELETONS + 12 * e + 4, parents, 4);
        put(FEMDL_SKELETONS + 12 * e + 8, offsets, 4);
        for (int j = 0; j < joints[e]; j++) put(FEMDL_PARENTS + parents + 2 * j, j - 1, 2);
        parents += 2 * joints[e];
        offsets += 6 * joints[e];
    }
    for (int s = 0; s < FEMDL_SEQUENCES; s++) {
        const int32_t h = FEMDL_SEQUENCERECORDS + 16 * s;
        put(h, ANIM_MAXJOINTS, 2);
        put(h + 2, 600, 2);
        put(h + 4, s >= 2 ? 1 : 0, 2);
        put(h + 6, 1, 2);
        put(h + 12, 4 * s, 4);
        put(FEMDL_KEYLISTS + 4 * s, 2 * s, 4);
        b[size_t(FEMDL_KEYS + 2 * s)] = 0xC0 | 63; // 64 zeros: 3 x 20 joints + 4
        b[size_t(FEMDL_KEYS + 2 * s + 1)] = 0;
    }
    return b;
}

// players.bin with slot 0 a pitcher and slot 3 a shortstop, the others free.
Bytes playersfile() {
    FECREATE_PlayersFile f{};
    for (int k = 0; k < FECREATE_PLAYERS; k++) {
        f.states[k] = -1;
        f.ids[k] = -1;
    }
    for (const auto &[k, position, name] : {std::tuple{0, 1u, "Ace Ridley"}, std::tuple{3, 4u, "Sam Duro"}}) {
        f.states[k] = 0;
        f.ids[k] = FECREATE_FIRSTID + k;
        f.ratings[k].w[1] = position << 13;
        std::snprintf(f.names[k], sizeof f.names[k], "%s", name);
    }
    f.pitchers[0].v[1] = 85 | 99u << 7 | 60u << 14 | 40u << 24;
    const auto *p = reinterpret_cast<const uint8_t *>(&f);
    return Bytes(p, p + sizeof f);
}

Bytes userrecfile() {
    USERREC_File r{};
    r.version = USERREC_VERSION;
    std::snprintf(r.game[2].holder, sizeof r.game[2].holder, "Casey");
    r.game[2].value = 3;
    r.game[2].set = 1;
    auto *p = reinterpret_cast<uint8_t *>(&r);
    for (size_t i = 0; i < sizeof r; i++) {
        const uint8_t x = p[i] ^ 0x6D;
        p[i] = uint8_t(x << 4 | x >> 4);
    }
    Bytes out(4 + BTREE_PackBound(sizeof r));
    const int32_t n = BTREE_Pack(&r, int32_t(sizeof r), out.data() + 4, int32_t(out.size() - 4), 0);
    out.resize(4 + size_t(n > 0 ? n : 0));
    const uint16_t crc = crc16(out.data() + 4, out.size() - 4);
    out[0] = uint8_t(crc);
    out[1] = uint8_t(crc >> 8);
    return out;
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

// A derby top ten: the best six entries held by file players and a created player.
Bytes toptenfile() {
    Bytes b;
    for (int i = 0; i < LEAGUE_TOPTENSIZE; i++) {
        const int16_t id = int16_t(i < 4 ? -1 : i == 9 ? PLAYERDB_FIRSTCREATED + 2 : 40 * i);
        for (const uint16_t v :
             {uint16_t(id), uint16_t(380 + i), uint16_t(i), uint16_t(i / 2), uint16_t(390 * i)}) {
            b.push_back(uint8_t(v));
            b.push_back(uint8_t(v >> 8));
        }
    }
    return b;
}

// The 162-game schedule (the first byte: its index, 3) of one day: two games, the rest empty.
Bytes scheduleseed() {
    Bytes b = {3};
    for (int slot = 0; slot < SEASON_SLOTS; slot++) {
        const int32_t home = slot == 0 ? 3 : slot == 1 ? 20 : SEASON_EMPTYTEAM;
        const int32_t visitors = slot == 0 ? 17 : slot == 1 ? 8 : SEASON_EMPTYTEAM;
        for (const int32_t v : {home, visitors, 0, 0, slot == 1 ? 1 : 0, 0, 0, 0, 0})
            le32(b, uint32_t(v));
    }
    return b;
}

// The target that parses a file of the data set, or null: by its name, else by the file's
// own signature.
const char *targetfor(const fs::path &file, const Bytes &b) {
    if (file.filename() == "install.dat") return "install_fuzz";
    if (file.filename() == FEMDL_MOTIONFILE) return "femotion_fuzz";
    if (file.filename() == LEAGUE_CARDFILE) return "cardfile_fuzz";
    if (file.filename() == LEAGUE_TOPTENFILE) return "topten_fuzz";
    if (file.filename() == PLAYERDB_FILENAME) return "playerfile_fuzz";
    if (file.filename() == "zlang.dat") return "langsetting_fuzz";
    if (file.filename() == "bb99mot.mot" || file.filename() == "bb99motx.mot")
        return "motionbank_fuzz";
    if (file.filename() == "zbglogos.big") return "ctrlbackground_fuzz";
    if (b.size() > 1 << 16) return nullptr; // large files make slow seeds
    if (b.size() >= 4 && std::memcmp(b.data(), "FNT", 3) == 0) return "font_fuzz";
    if (b.size() >= 4 && std::memcmp(b.data(), "SHPI", 4) == 0) return "shapebank_fuzz";
    if (b.size() >= 6 && ((b[0] == 0xC0 && b[1] == 0xFB) || std::memcmp(b.data(), "BIGF", 4) == 0))
        return "archive_fuzz";
    if (b.size() >= 12 && std::memcmp(b.data() + b.size() - 12, CRCTRAILER_TAG, 4) == 0)
        return "crctrailer_fuzz";
    if (b.size() >= 4 && std::memcmp(b.data(), "CRDl", 4) == 0) return "sndcrowd_fuzz";
    if (b.size() >= 8 && std::memcmp(b.data(), "SCHl", 4) == 0) return "sndstream_fuzz";
    return nullptr;
}

// Audio streams from the audio stream writer: every codec, a loop and an end.
std::vector<Bytes> audiostreams() {
    std::vector<Bytes> out;
    std::vector<int16_t> tone;
    for (int i = 0; i < 2 * 1200; i++) tone.push_back(static_cast<int16_t>((i * 37) % 2000 - 1000));
    for (int32_t comp : {0, 2, 7, 8}) {
        ASTREAMFORMAT f;
        f.compression = comp;
        f.channels = comp == 8 ? 1 : 2;
        f.cps = 40;
        std::vector<STREAMWRITE_Chunk> chunks;
        std::string error;
        if (!ASTREAM_Chunks(f, tone, comp == 2, chunks, error)) continue;
        const std::string b = ASTREAM_Bytes(chunks);
        out.emplace_back(b.begin(), b.end());
    }
    return out;
}

// A crowd ambience definition with its sixteen curves and a few cues.
Bytes crowddefinition() {
    Bytes b(sizeof(SNDCROWD) + 16 * SNDCROWD_CURVE, 0);
    SNDCROWD &d = *reinterpret_cast<SNDCROWD *>(b.data());
    std::memcpy(d.tag, "CRDl", 4);
    d.version = 2;
    d.mix = 50;
    d.low = 100;
    d.lowspread = 20;
    d.fall = 50;
    d.high = 300;
    d.highspread = 30;
    d.rise = 40;
    for (int i = 0; i < SNDCROWD_LAYERS; i++) {
        d.layers[i] = static_cast<int8_t>(i < 4 ? i : -1);
        d.volcurves[i] = static_cast<int32_t>(sizeof(SNDCROWD) + i * SNDCROWD_CURVE) -
                         static_cast<int32_t>(offsetof(SNDCROWD, volcurves) + 4 * i);
        d.bendcurves[i] = static_cast<int32_t>(sizeof(SNDCROWD) + (8 + i) * SNDCROWD_CURVE) -
                          static_cast<int32_t>(offsetof(SNDCROWD, bendcurves) + 4 * i);
    }
    for (int c = 0; c < 9; c++)
        d.cues[c] = {1, static_cast<int8_t>(c % 5), 0, 60, 400, 65536, 20000};
    for (size_t i = sizeof(SNDCROWD); i < b.size(); i++) b[i] = static_cast<uint8_t>(i % 128);
    return b;
}

// Sound banks from the bank writer: each version, both patch kinds, a group, every codec.
std::vector<Bytes> banks() {
    std::vector<Bytes> out;
    BANKSAMPLE pcm16;
    pcm16.length = 64;
    pcm16.loopstart = 0;
    pcm16.loopend = 64;
    pcm16.data.assign(128, 7);
    BANKSAMPLE ima = pcm16;
    ima.compression = 2;
    ima.data.assign(40, 0x35);
    BANKSAMPLE xa = pcm16;
    xa.compression = 7;
    xa.loopend = -1;
    xa.loopstart = -1;
    xa.data.assign(48, 0x21);
    BANKSAMPLE speech = xa;
    speech.compression = 8;
    speech.data.assign(64, 0x5A);
    for (int version : {0, 1, 2}) {
        BANKSPEC spec;
        spec.version = version;
        spec.samples = {pcm16, ima, xa, speech};
        BANKPATCH tagged;
        BANKSECTION a, b;
        a.params = {{3, 0}, {4, 59}, {10, 2}};
        a.tables.envelope = {5, 127, -1, 100};
        a.tables.volcurve.assign(128, 100);
        a.tables.pitchmod = {60, 64, 68};
        b.sample = static_cast<int32_t>(1 + version);
        b.params = {{29, 0}, {31, 1}};
        b.tables.volmod = {100, 120};
        tagged.sections = {a, b};
        BANKPATCH classic;
        classic.tagged = false;
        BANKTIMBRE t;
        t.tables.envelope = {3, 127, 10, 0};
        t.tables.bendcurve.assign(128, 64);
        t.keyhi = 70;
        t.sample = 0;
        BANKTIMBRE u = t;
        u.keylo = 71;
        u.keyhi = 127;
        u.sample = 3;
        classic.timbres = {t, u};
        spec.patches = {tagged, classic};
        std::string error;
        const std::vector<uint8_t> bank = BANK_Write(spec, error);
        out.emplace_back(bank.begin(), bank.end());
    }
    return out;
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

// A saved game's file as the saves write it, less its season statistics: a league with every roster filled, lineup
// cards (the data set's own card file when given), a created player, a season with its
// bracket running, and either a suspended game's snapshot or the live game region.
Bytes savedgame(int kind, bool suspended, const Bytes &cardfile) {
    auto file = std::make_unique<SAVE_GameFile>();
    std::memset(file.get(), 0, sizeof *file);
    std::memcpy(file->signature, "QVRNPC GAME", 11);
    file->version = SAVE_GAMEVERSION;
    file->kind = kind;
    LEAGUE_Database &db = file->database;
    for (int team = 0; team < LEAGUE_TEAMS; team++)
        for (int slot = 0; slot < LEAGUE_SLOTS; slot++)
            db.roster(team).ids[slot] = int16_t(team < 30 ? (team * 25 + slot) % 825 : -1);
    for (int k = 0; k < LEAGUE_CREATED; k++)
        db.set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, k), k == 0 ? PLAYERDB_FIRSTCREATED : -1);
    std::snprintf(db.createdName(0), LEAGUE_NAMESIZE, "Made Up");
    db.roster(LEAGUE_CREATEDTEAM).ids[0] = PLAYERDB_FIRSTCREATED;
    for (int team = 0; team < LEAGUE_CARDTEAMS; team++) {
        LEAGUE_LineupCard c{};
        if (cardfile.size() == size_t(LEAGUE_CARDFILESIZE)) {
            std::memcpy(&c, cardfile.data() + size_t(team) * sizeof c, sizeof c);
        } else {
            for (int i = 0; i < 10; i++) c.fielders[i] = int16_t(i == 1 ? -1 : (team * 25 + i) % 825);
            const int16_t order[9] = {0, 2, 3, 4, 5, 6, 7, 8, 1};
            std::copy(order, order + 9, c.order);
            for (int i = 0; i < 4; i++) c.rotation[i] = int16_t((team * 25 + 15 + i) % 825);
            c.rotationSize = 4;
            c.nextStarter = -1;
        }
        db.card(team) = c;
        db.defaultCard(team) = c;
    }
    db.settings().byte(FE_LEAGUEMODE) = 1;
    db.settings().byte(FE_GAMEMODE) = uint8_t(kind == SAVE_DERBY ? 5 : 1);
    SEASON_Record r{};
    for (int d = 0; d < 18; d++)
        for (int slot = 0; slot < SEASON_SLOTS; slot++)
            r.schedule[d][slot] = {uint32_t(2 * slot) | uint32_t(2 * slot + 1) << 7, 0};
    std::memset(r.userTeams, 0xFF, sizeof r.userTeams);
    r.userTeams[0] = 3;
    r.bestRecord[0] = r.bestRecord[1] = 0xFF;
    r.dayCount = 18;
    r.gamesPerTeam = 15;
    r.today = 5;
    r.bracket.rounds[0][0].home = 2;
    r.bracket.rounds[0][0].visitors = 9;
    r.bracket.position = 2u << 10 | 1u << 5;
    r.flags = SEASON_F_BRACKET;
    std::memcpy(db.at(LEAGUE_Offset(LEAGUE_SEASON)), &r, sizeof r);
    if (suspended) {
        file->marker = SAVE_SNAPSHOTMARKER;
        uint8_t *snapshot = REPLAY_SnapshotGame("etk");
        std::memcpy(file->area, snapshot, SAVE_GAMEAREABYTES);
        releasememadr(snapshot);
    } else {
        std::memcpy(file->area + REPLAY_SNAPBLOCK, &GAME_block, sizeof GAME_block);
    }
    file->sum = SAVE_ByteSum(file.get(), offsetof(SAVE_GameFile, sum));
    // As the target takes it: without the season statistics.
    const auto *p = reinterpret_cast<const uint8_t *>(file.get());
    const size_t from = offsetof(SAVE_GameFile, database) + size_t(LEAGUE_Offset(LEAGUE_BATTING));
    const size_t to = offsetof(SAVE_GameFile, database) + size_t(LEAGUE_Offset(LEAGUE_CREATEDRATINGS));
    Bytes out(p, p + from);
    out.insert(out.end(), p + to, p + sizeof *file);
    return out;
}

} // namespace

// A 32 x 16 movie frame chunk: key frames code every block, predicted ones move, mask
// and code macroblocks.
static std::vector<uint8_t> madseed(char kind) {
    std::vector<uint8_t> bits(4096);
    MadBitWriter w{bits.data(), bits.size()};
    for (int mb = 0; mb < 2; ++mb) {
        int mask = 0;
        if (kind != 'k') {
            mask = mb == 0 ? 63 : 0b010101;
            w.put(mb == 0 ? 1 : 0b01, mb == 0 ? 1 : 2);
            if (mb) w.put(uint32_t(mask), 6);
            w.putsmall(-3);
            w.putsmall(2);
        }
        for (int b = 0; b < 6; ++b) {
            if (mask & (1 << b)) {
                w.putsmall(b - 2);
                continue;
            }
            w.put(uint32_t(b * 17 - 40) & 0xff, 8);
            w.putac(0, 3);
            w.putac(2, -1);
            w.putac(30, 100); // an escape
            w.puteob();
        }
    }
    const size_t n = w.finish();
    std::vector<uint8_t> chunk(MAD_HEADSIZE + n);
    std::memcpy(chunk.data(), "MAD", 3);
    chunk[3] = uint8_t(kind);
    const uint32_t len = uint32_t(chunk.size());
    for (int i = 0; i < 4; i++) chunk[size_t(4 + i)] = uint8_t(len >> (8 * i));
    chunk[14] = 66;
    chunk[16] = 32;
    chunk[18] = 16;
    chunk[21] = 5;
    std::memcpy(chunk.data() + MAD_HEADSIZE, bits.data(), n);
    return chunk;
}

// A "modem.bin" of the modem screen behind the port count byte: list top, chosen modem,
// the four choices, the number and the init string.
Bytes modemfile(uint8_t comMax, int32_t top, int32_t chosen, int32_t port, const char *number,
                const char *init) {
    Bytes b(185, 0);
    b[0] = comMax;
    const int32_t words[6] = {top, chosen, port, 1, 2, 0};
    for (int w = 0; w < 6; w++)
        for (int k = 0; k < 4; k++) b[size_t(1 + 4 * w + k)] = uint8_t(uint32_t(words[w]) >> (8 * k));
    std::memcpy(b.data() + 25, number, std::strlen(number));
    std::memcpy(b.data() + 105, init, std::strlen(init));
    return b;
}

// A game set-up message of 56 bytes: options, stadium, team, category, ready and the two
// version words.
Bytes setupmessage(bool host, int32_t team, int32_t category, int32_t stadium) {
    Bytes b(56, 0);
    auto put = [&b](size_t at, uint32_t v, int n) {
        for (int k = 0; k < n; k++) b[at + size_t(k)] = uint8_t(v >> (8 * k));
    };
    put(0, 4, 2);
    const int32_t options[8] = {0, 2, 1, 1, 2, 0, 1, 1};
    for (int i = 0; i < 8; i++) put(4 + 4 * size_t(i), uint32_t(options[i]), 4);
    put(36, uint32_t(stadium), 4);
    put(40, uint32_t(team), 4);
    put(44, uint32_t(category), 4);
    put(48, 1, 2);
    put(host ? 52 : 54, 0x1236, 2);
    return b;
}

// A manager journal: its head, then a 24-byte record per (kind, tick, value in the first
// word after the id).
struct JournalSeed {
    uint16_t kind;
    int32_t tick, value;
};
Bytes journal(const std::vector<JournalSeed> &records) {
    Bytes b = text("QVMJRNL1");
    for (const JournalSeed &r : records) {
        Bytes m(24, 0);
        auto put = [&m](size_t at, uint32_t v) {
            for (int k = 0; k < 4; k++) m[at + size_t(k)] = uint8_t(v >> (8 * k));
        };
        m[0] = uint8_t(r.kind), m[1] = uint8_t(r.kind >> 8);
        put(4, uint32_t(r.tick));
        put(8, r.kind == 105 ? uint32_t(r.value) : 0xFFFFFFFFu);
        put(12, r.kind == 105 ? 0 : uint32_t(r.value));
        b.insert(b.end(), m.begin(), m.end());
    }
    return b;
}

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
    // A layout of every kind of line, its whole length given (the first byte 255).
    const std::string layouttext =
        "\xff# seed\r\nScreen:MAIN,0,0,0,640,480,0\r\n LoadShape:common\r\n"
        " LoadFont:fe14.ffn,1\r\n Button:BACK,0,10,440,80,30,1\r\n"
        "  Shape:BTN_NORMAL,0,0,0,80,30,0,BTNN,1,0,0,256\r\n"
        "   Text:LABEL,0,0,0,80,30,0,0,0,Back\\, now,1,255,255,255\r\n"
        " VertSB:BAR,0,600,40,20,400,10,1,GRID\r\n"
        " DataGrid:GRID,0,20,40,560,400,0,1,1,1,0,0,80,0,12,4,1,20,20,20\r\n"
        " Overlay:QUITMODE,-1,170,140,300,200,0,0\r\n"
        "  Rect:BOX,0,0,0,300,200,1,300,0,0,1,2,2,255,255,255,0,0,256\r\n"
        "   FixedGrid:FG,0,0,0,10,10,2,2,0,0\r\n    Row:R,0,0,0,10,5,1,2,3\r\nEND\r\n";
    const Bytes layout(layouttext.begin(), layouttext.end());
    const struct {
        const char *target;
        Bytes seed;
    } parsers[] = {
        {"font_fuzz", Bytes(font, font + systemfontsize())},
        {"shapebank_fuzz", bank},
        {"wallmodel_fuzz", wallmodel()},
        {"object_fuzz", objectseed()},
        {"stadart_fuzz", stadartseed()},
        {"felayout_fuzz", layout},
        {"vortik_fuzz", driverseed()},
        {"archive_fuzz", archive(1, {{"title.fsh", "TITLE"}, {"Menu.fel", "layout\n"}})},
        {"archive_fuzz", archive(2, {{"a", "xy"}, {"bc", "z"}, {"empty", ""}})},
        {"crctrailer_fuzz", withcrc("the pitcher's file")},
        {"langtable_fuzz", Bytes{12, 0, 0, 0, 12, 0, 0, 0, 13, 0, 0, 0, 0, 'O', 'K', 0}},
        {"options_fuzz", Bytes{0, 0x80, 0, 0, 0, 0, 1, 0, 0x11, 0x11, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"credits_fuzz", text("6 0 Quorvane\r\n#\r\n\r\n7 1 free software\r\n4\r\nEND\r\n")},
        {"userrec_fuzz", userrecfile()},
        {"topten_fuzz", toptenfile()},
        {"hudfont_fuzz", Bytes(font, font + systemfontsize())},
        {"cardfile_fuzz", Bytes(size_t(LEAGUE_CARDFILESIZE), 0)},
        {"playerfile_fuzz", Bytes(size_t(4 + PLAYERDB_FILEPLAYERS * PLAYERDB_SHORTRECORD), 0)},
        {"schedule_fuzz", scheduleseed()},
        {"langsetting_fuzz", Bytes{uint8_t(LANG_SPANISH), 0, 0, 0}},
        {"langsetting_fuzz", Bytes{uint8_t(LANG_ENGLISH), 0, 0, 0}},
        {"lobbyfile_fuzz", text("lobby.example.org:28900\n")},
        {"lobbyfile_fuzz", text("127.0.0.1:7 \r\n")},
        {"pbptables_fuzz",
         Bytes{0, 5, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"playersbin_fuzz", playersfile()},
        {"femotion_fuzz", previewmotion()},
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
            if (it->path().extension() == ".MAD") {
                // A built movie: its first frame chunk of each kind.
                std::string kinds;
                for (size_t at = 0; at + 8 <= b.size();) {
                    const uint32_t len = uint32_t(b[at + 4]) | uint32_t(b[at + 5]) << 8 |
                                         uint32_t(b[at + 6]) << 16 | uint32_t(b[at + 7]) << 24;
                    if (len < 8 || len > b.size() - at) break;
                    if (std::memcmp(b.data() + at, "MAD", 3) == 0 &&
                        kinds.find(char(b[at + 3])) == std::string::npos) {
                        kinds += char(b[at + 3]);
                        seeds.emplace_back("maddec_fuzz", Bytes(b.begin() + static_cast<long>(at),
                                                                b.begin() + static_cast<long>(at + len)));
                    }
                    at += len;
                }
                continue;
            }
            // Files whose target takes a byte of settings first: a schedule file of league 0
            // (or both) after its index, a camera definition file after four ticks.
            static const struct {
                const char *file, *target;
                uint8_t first;
            } prefixed[] = {
                {"zsn15al.bin", "schedule_fuzz", 0}, {"zsn30al.bin", "schedule_fuzz", 1},
                {"zsn60al.bin", "schedule_fuzz", 2}, {"zssn162.bin", "schedule_fuzz", 3},
                {"zgamecam.def", "camdef_fuzz", 4},  {"zderbcam.def", "camdef_fuzz", 4}};
            for (const auto &p : prefixed)
                if (it->path().filename() == p.file) {
                    Bytes seed = {p.first};
                    seed.insert(seed.end(), b.begin(), b.end());
                    seeds.emplace_back(p.target, seed);
                }
            // The computer manager's tables, after their index in the manager's list.
            static const char *const aitables[] = {
                "ZPTCHOUT.AIT", "ZHITNRUN.AIT", "ZIBB.AIT",    "ZBUNT.AIT",
                "ZPINCHHT.AIT", "ZPHOOKST.AIT", "ZPHOOKMR.AIT", "ZPHOOKCL.AIT",
                "ZSTEALTT.AIT", "ZMOMOFF.AIT",  "ZMOMDEF.AIT",  "ZSTEAL.AIT"};
            for (size_t index = 0; index < std::size(aitables); index++)
                if (strcasecmp(it->path().filename().c_str(), aitables[index]) == 0) {
                    Bytes seed = {uint8_t(index)};
                    seed.insert(seed.end(), b.begin(), b.end());
                    seeds.emplace_back("aitable_fuzz", seed);
                }
            // The HUD's fonts, for the HUD's own target as well as the fonts'.
            const std::string name = it->path().filename().string();
            if (name.rfind("font", 0) == 0 && it->path().extension() == ".ffn")
                seeds.emplace_back("hudfont_fuzz", b);
            // The play-by-play's remark pairs, and its offset table after its bank's size.
            if (it->path().filename() == "zpbypstr.dat" ||
                it->path().filename() == "zpbypdat.off") {
                const bool offsets = it->path().filename() == "zpbypdat.off";
                Bytes seed = {uint8_t(offsets ? 1 : 0)};
                if (offsets) {
                    std::error_code sizeerror;
                    const auto bank =
                        fs::file_size(it->path().parent_path() / "zpbypdat.big", sizeerror);
                    le32(seed, sizeerror ? 0u : uint32_t(bank));
                }
                seed.insert(seed.end(), b.begin(), b.end());
                seeds.emplace_back("pbptables_fuzz", seed);
            }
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
    // The packet layers, stream and datagram, with the window just below a wrap of the
    // seven-bit numbers and a few packets outstanding.
    const uint32_t base = 0x17E;
    const uint8_t low = base & 0x7F;
    const std::vector<Bytes> reliable = {frame(true, low, 0x7F, "hello"),
                                         frame(true, (low + 2) & 0x7F, 0x7E, "skip"),
                                         frame(true, 0xFB, low, ""),
                                         frame(true, low, 0, ""),
                                         frame(true, (low + 1) & 0x7F, low, "x"),
                                         frame(true, 0xFF, 0, "")};
    const std::vector<Bytes> unreliable = {frame(false, 5, 0, "hello"), frame(false, 0, 0, ""),
                                           frame(false, 1, 0, "x"), frame(false, 0xFF, 0, "")};
    const struct {
        const char *target;
        std::vector<Bytes> seeds;
    } lines[] = {
        {"packet_fuzz",
         {lineinput(0, base, 3, reliable), lineinput(1, base, 3, reliable),
          lineinput(2, 1, 0, reliable)}},
        {"unrely_fuzz", {lineinput(0, 0, 2, unreliable), lineinput(1, 0, 0, unreliable)}},
        // The link session's script: packets (op 0, length, bytes), reads, decodes and
        // set-up steps.
        {"linkmsg_fuzz",
         {Bytes{0, 4, 1, 4, 'a', 'b', 1, 10, 2, 4, 2, 10, 1, 0, 0, 0, 5, 0, 6, 0, 3, 64},
          Bytes{0, 42, 1, 42, 3, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 7, 7},
          Bytes{5, 2, 34, 0, 0, 3, 1, 0, 4, 9, 2, 0, 0, 0}}},
        // Manager mode's messages: a command, a substitution, a dragged fielder and a chat
        // line with a control character.
        {"emanagermsg_fuzz",
         {managermessage(105, 3, 0, 0, 0), managermessage(106, -1, 0, 1, 3),
          managermessage(108, -1, 5, -2000, 90000), [] {
              Bytes b = {2, 0, 'P', 'l', 'a', 'y', 7, 'b', 'a', 'l', 'l'};
              b.resize(102, 0);
              return b;
          }()}},
        // The TCP layer's framing: the maximum and refusals, then pieces of the stream (a
        // message split across pieces, a keep-alive, one too long).
        {"tcpframe_fuzz",
         {Bytes{0x31, 3, 0, 3, 'a', 4, 'b', 'c', 0, 0, 2, 0, 1, 1, 'x'},
          Bytes{0x02, 1, 0, 1, 5, 2, 'h', 'e', 'l', 'l', 2, 'o', 0},
          Bytes{0x00, 4, 0, 1, 'y', 0x7F, 2, 0xFF}}},
        // Modem answers (first byte: numeric codes seen before) and modem command lines
        // (top bit: the second modem).
        {"modemresponse_fuzz",
         {text("\0\r\nOK\r\n"), text("\1\r0\r12\r7\r"), text("\0\r\nCONNECT 14400/ARQ\r\n"),
          text("\0\r\nNO DIAL TONE\r\nBUSY\r\nRING\r\n")}},
        {"modememu_fuzz",
         {text("ATE1Q0X4\rAT&F&K3&Q6S46=136\rATS0=1\r"), text("ATV0\rATS7?\rATDT9,2\r"),
          calls()}},
        // The gathering protocol's script: a tagged datagram read back, a service
        // response, a "get" to the host, a short "add" and a "dec" to a listing client.
        {"gather_fuzz",
         {Bytes{0, 6, 0, 0xC3, 'd', 'a', 't', 1, 2},
          Bytes{1, 68, 0, 0, 2, 0x08, 0xBE, 'V', 'X', 'G', 'A', 'M', 'E', '.', 'x', 0, 0, 0, 0,
                0,  0,  0, 0, 0, 0, 0,    0,    0,   0,   0,   0,   0,   0,   0,   0,   0,
                0,  0,  0, 0, 0, 0, 0,    0,    0,   0,   0,   0,   0,   0,   0,   0,   0,
                0,  0,  0, 0, 0, 0, 127,  0,    0,   1,   0,   0,   0x30, 0x39, 0, 1},
          Bytes{2, 32, 0, 0xC3, 'g', 'e', 't', 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                0, 0,  0, 0,    0,   0,   0,   0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
          Bytes{2, 8, 0, 0xC3, 'a', 'd', 'd', 0, 0, 0, 1},
          Bytes{3, 176, 0, 0xC3, 'd', 'e', 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                0, 0,   0, 0,    0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                'n', 'a', 'm', 'e'}}},
        // The modem screen's file (port count byte, then the file) and the set-up
        // screen's messages (a run of 56-byte messages, each applied on both sides).
        {"modemfile_fuzz",
         {modemfile(2, 0, 0, 0, "", ""), modemfile(3, 17, 21, 7, "5551234", "AT&F&C1"),
          modemfile(7, 22, 0, 0, "1", "")}},
        {"fenetsetup_fuzz",
         {setupmessage(true, 12, 3, 12), setupmessage(false, 26, 6, 0),
          [] {
              Bytes b = setupmessage(true, 5, 6, 5);
              const Bytes g = setupmessage(false, 31, 0, 0);
              b.insert(b.end(), g.begin(), g.end());
              return b;
          }()}},
        // The lobby's protocol: even inputs go to the lobby in pieces, odd ones to the
        // client as what the lobby sent unasked.
        // Manager journals: a menu's commands, a fielder's drag and its close; one record;
        // the head alone.
        {"emjournal_fuzz", {journal({{105, 40, 116}, {105, 40, 645}, {108, 52, 6}, {101, 60, 0}}),
                            journal({{106, 7, 0}}), journal({})}},
        {"lobby_fuzz",
         {Bytes{0, 0, 2, 1, 'k', 0, 1, 4, 0, 1, 6, 0, 1, 5},
          Bytes{1, 0, 77, 0x81, 2, 0, 0x12, 0x34, 127, 0, 0, 1}}},
    };
    for (const auto &l : lines) {
        const fs::path dir = fs::path(argv[1]) / l.target;
        std::error_code ec;
        fs::create_directories(dir, ec);
        int n = 0;
        for (const Bytes &seed : l.seeds)
            if (!write(dir / ("seed-" + std::to_string(n++)), seed)) {
                std::fprintf(stderr, "fuzzseed: cannot write the seeds of %s in %s\n", l.target,
                             dir.c_str());
                return 1;
            }
    }
    // The sample decoders: a short tone coded each way, as memory data (one-shot and looped
    // selectors) and as stream chunks (size byte, frames / 4 byte, bytes).
    std::vector<int16_t> tone(2 * 560);
    for (size_t i = 0; i < tone.size(); i++)
        tone[i] = static_cast<int16_t>(std::lround(8000 * std::sin(static_cast<double>(i) * 0.07)));
    IMACODER ic, icm;
    XACODER xc, xcm;
    const std::vector<uint8_t> ima1 = IMA_Encode(tone.data(), 560, 1, icm);
    const std::vector<uint8_t> ima2 = IMA_Encode(tone.data(), 560, 2, ic);
    const std::vector<uint8_t> xa1 = XA_Encode(tone.data(), 560, 1, xcm);
    const std::vector<uint8_t> xa2 = XA_Encode(tone.data(), 560, 2, xc);
    const std::vector<uint8_t> speech = SPEECH_Encode(tone.data(), 864, SPEECHOPTIONS{}).bytes;
    std::vector<int32_t> counts;
    const auto speechchunks = SPEECH_EncodeChunks(tone.data(), 1100, SPEECHOPTIONS{}, 1, counts);
    auto seed = [](int sel, const std::vector<uint8_t> &payload) {
        Bytes b = {static_cast<uint8_t>(sel), 9, 10, 30};
        b.insert(b.end(), payload.begin(), payload.end());
        return b;
    };
    auto stream = [](int sel, const std::vector<std::vector<uint8_t>> &chunks,
                     const std::vector<int32_t> &frames) {
        Bytes b = {static_cast<uint8_t>(sel), 0, 0, 0};
        for (size_t i = 0; i < chunks.size(); i++) {
            const size_t n = chunks[i].size() < 255 ? chunks[i].size() : 255;
            b.push_back(static_cast<uint8_t>(n));
            b.push_back(static_cast<uint8_t>(frames[i] / 4 > 255 ? 255 : frames[i] / 4));
            b.insert(b.end(), chunks[i].begin(), chunks[i].begin() + static_cast<long>(n));
        }
        return b;
    };
    std::vector<uint8_t> pcm(tone.size() * 2);
    std::memcpy(pcm.data(), tone.data(), pcm.size());
    IMACODER sc;
    XACODER sx;
    const std::vector<std::vector<uint8_t>> imachunks = {
        IMA_EncodeChunk(tone.data(), 200, 1, sc), IMA_EncodeChunk(tone.data() + 200, 200, 1, sc)};
    const std::vector<std::vector<uint8_t>> xachunks = {
        XA_EncodeChunk(tone.data(), 224, 1, sx), XA_EncodeChunk(tone.data() + 224, 100, 1, sx)};
    const std::vector<std::vector<uint8_t>> pcmchunks = {
        std::vector<uint8_t>(pcm.begin(), pcm.begin() + 200),
        {},
        std::vector<uint8_t>(pcm.begin() + 200, pcm.begin() + 400)};
    const struct {
        const char *target;
        std::vector<Bytes> seeds;
    } sounds[] = {
        {"sndpcm_fuzz",
         {seed(6, pcm), seed(7 + 64, pcm), seed(9, pcm), seed(1, pcm),
          stream(8, pcmchunks, {100, 4, 100})}},
        {"sndxa_fuzz",
         {seed(0, xa1), seed(1 + 64, xa1), seed(3, xa2), seed(4, xa2),
          stream(2, xachunks, {224, 100})}},
        {"sndima_fuzz",
         {seed(0, ima1), seed(1 + 64, ima1), seed(3, ima2), seed(4, ima2),
          stream(2, imachunks, {200, 200})}},
        {"sndspeech_fuzz",
         {seed(3, speech), seed(3 + 64, speech), stream(5, speechchunks, counts)}},
        {"sndbank_fuzz", banks()},
        {"sndstream_fuzz", audiostreams()},
        {"sndcrowd_fuzz", {crowddefinition()}},
        {"maddec_fuzz", {madseed('k'), madseed('m'), madseed('e')}},
    };
    for (const auto &t : sounds) {
        const fs::path dir = fs::path(argv[1]) / t.target;
        std::error_code ec;
        fs::create_directories(dir, ec);
        for (size_t i = 0; i < t.seeds.size(); i++) {
            if (!write(dir / ("seed-" + std::to_string(i)), t.seeds[i])) {
                std::fprintf(stderr, "fuzzseed: cannot write the seeds of %s in %s\n", t.target,
                             dir.c_str());
                return 1;
            }
        }
    }
    // Recorded replays: images, and the first bytes of their rings behind the
    // walk's eight bytes of bytes in use and write position.
    {
        const fs::path images = fs::path(argv[1]) / "replayimage_fuzz";
        const fs::path rings = fs::path(argv[1]) / "replayring_fuzz";
        std::error_code ec;
        fs::create_directories(images, ec);
        fs::create_directories(rings, ec);
        const struct { int ticks, seed; } recordings[] = {{3, 1}, {40, 3}, {150, 7}};
        int n = 0;
        for (const auto &r : recordings) {
            const Bytes image = fuzzreplay::recordedimage(r.ticks, r.seed);
            int32_t used = 0;
            std::memcpy(&used, image.data() + REPLAY_IMAGEHEADER + 924, 4);
            Bytes ring(8);
            std::memcpy(ring.data(), &used, 4);
            std::memcpy(ring.data() + 4, &used, 4);
            ring.insert(ring.end(), image.begin() + REPLAY_IMAGERING,
                        image.begin() + REPLAY_IMAGERING + used);
            // The image as its fuzz target takes it: without the snapshot's body.
            Bytes cut(image.begin(), image.begin() + REPLAY_IMAGESNAPSHOT + 20);
            cut.insert(cut.end(), image.begin() + REPLAY_IMAGERING,
                       image.begin() + REPLAY_IMAGERING + used);
            if (!write(images / ("seed-" + std::to_string(n)), cut) ||
                !write(rings / ("seed-" + std::to_string(n)), ring)) {
                std::fprintf(stderr, "fuzzseed: cannot write the replay seeds in %s\n", argv[1]);
                return 1;
            }
            n++;
        }
    }
    // Season records: a season in its sixth day with a played game, the season's own
    // bracket running, and a series bracket at the record's start.
    {
        const fs::path dir = fs::path(argv[1]) / "season_fuzz";
        std::error_code ec;
        fs::create_directories(dir, ec);
        for (int k = 0; k < 3; k++) {
            auto r = std::make_unique<SEASON_Record>();
            std::memset(r.get(), 0, sizeof *r);
            for (int d = 0; d < 18; d++)
                for (int slot = 0; slot < SEASON_SLOTS; slot++)
                    r->schedule[d][slot] = {uint32_t(2 * slot) | uint32_t(2 * slot + 1) << 7, 0};
            r->schedule[5][0].word0 |= SEASON_G_PLAYED | 5u << 18 | 4u << 25;
            r->standings[0] = {1, 0, 5, 4, 1, 1};
            std::memset(r->userTeams, 0xFF, sizeof r->userTeams);
            r->userTeams[0] = 3;
            r->bestRecord[0] = r->bestRecord[1] = 0xFF;
            r->dayCount = 18;
            r->gamesPerTeam = 15;
            r->today = uint8_t(k == 0 ? 17 : 5);
            r->date = 90u | 9u << 13 | 5u << 23;
            SEASON_Bracket &b = k == 2 ? *reinterpret_cast<SEASON_Bracket *>(r.get()) : r->bracket;
            if (k > 0) {
                b.rounds[0][0].home = 2;
                b.rounds[0][0].visitors = 9;
                b.rounds[0][1].home = 14;
                b.rounds[0][1].visitors = 20;
                b.settings = 3u << 10 | 9u << 21;
                b.position = 2u << 10 | 1u << 5;
            }
            if (k == 1) r->flags |= SEASON_F_BRACKET;
            Bytes in = {uint8_t(k == 2 ? 3 : 1), 1, 20, 60, 3, 2, 9, 5};
            const auto *bytes = reinterpret_cast<const uint8_t *>(r.get());
            in.insert(in.end(), bytes, bytes + sizeof *r);
            if (!write(dir / ("seed-" + std::to_string(k)), in)) {
                std::fprintf(stderr, "fuzzseed: cannot write the seeds of season_fuzz in %s\n",
                             dir.c_str());
                return 1;
            }
        }
    }
    // Saved games, lineup files, replay files and directories as the saves write them.
    {
        Bytes cardfile;
        if (argc == 3) {
            std::error_code ec;
            for (fs::recursive_directory_iterator it(argv[2], ec), end; !ec && it != end;
                 it.increment(ec))
                if (it->path().filename() == "zlc_vrhp.dat") readall(it->path(), cardfile);
        }
        fuzzreplay::recordedimage(40, 3); // a game block with players on the field
        GAME_block.battingTeam = 10;
        std::vector<std::pair<std::string, Bytes>> saves = {
            {"savegame_fuzz", savedgame(SAVE_SEASON, true, cardfile)},
            {"savegame_fuzz", savedgame(SAVE_DERBY, false, cardfile)},
            {"savegame_fuzz", savedgame(SAVE_EXHIBITION, false, cardfile)},
        };
        SAVE_LineupFile lineup{};
        std::memcpy(lineup.signature, "QVRNPC LINEUP", 13);
        lineup.version = SAVE_LINEUPVERSION;
        {
            const Bytes game = savedgame(SAVE_SEASON, false, cardfile);
            const size_t cut = size_t(LEAGUE_Offset(LEAGUE_CREATEDRATINGS) -
                                      LEAGUE_Offset(LEAGUE_BATTING));
            std::memcpy(lineup.cards, game.data() + offsetof(SAVE_GameFile, database) +
                                          size_t(LEAGUE_Offset(LEAGUE_CARDS)) - cut,
                        sizeof lineup.cards);
        }
        lineup.sum = SAVE_ByteSum(&lineup, offsetof(SAVE_LineupFile, sum));
        const auto *lp = reinterpret_cast<const uint8_t *>(&lineup);
        saves.emplace_back("savelineup_fuzz", Bytes(lp, lp + sizeof lineup));
        for (const auto &r : {std::pair{3, 1}, std::pair{150, 7}}) {
            Bytes image = fuzzreplay::recordedimage(r.first, r.second);
            const uint32_t version = SAVE_REPLAYVERSION;
            std::memcpy(image.data(), &version, 4);
            Bytes packed(size_t(BTREE_PackBound(int64_t(image.size()))));
            const int32_t n = BTREE_Pack(image.data(), int32_t(image.size()), packed.data(),
                                         int32_t(packed.size()), 0);
            packed.resize(size_t(n > 0 ? n : 0));
            saves.emplace_back("savereplay_fuzz", packed);
        }
        SAVE_Directory names{};
        std::snprintf(names.names[0], SAVE_NAMEBYTES, "First season");
        std::snprintf(names.names[39], SAVE_NAMEBYTES, "%.30s", "A name of thirty characters ..");
        const auto *np = reinterpret_cast<const uint8_t *>(&names);
        saves.emplace_back("savedir_fuzz", Bytes(np, np + sizeof names));
        int n = 0;
        for (const auto &[target, seed] : saves) {
            const fs::path dir = fs::path(argv[1]) / target;
            std::error_code ec;
            fs::create_directories(dir, ec);
            if (seed.empty() || !write(dir / ("seed-" + std::to_string(n++)), seed)) {
                std::fprintf(stderr, "fuzzseed: cannot write the seeds of %s in %s\n",
                             target.c_str(), dir.c_str());
                return 1;
            }
        }
    }
    return 0;
}
