// Writing the motion banks: the main bank (the 3D card's copy differs only in its body
// models' texture bytes, which address the card's texture sheets) and one
// delivery bank per pitcher pair of data/pitcherbanks.txt; then each bank is read back
// through the game's loader and stepper, and the contract checker runs over them.
#include "motionbuild.h"

#include "anim.h"
#include "femdl.h"
#include "qvdata.h"
#include "r3dpictures.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace motion {

namespace {

// Stores the low 16 bits, low byte first, so a parent of -1 becomes FF FF. The buffer must already
// reach at + 1, because nothing here grows it or checks the offset.
void put16(std::vector<uint8_t> &a, size_t at, int v) {
    a[at] = static_cast<uint8_t>(v & 0xFF);
    a[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
// Works through an unsigned copy so that the shifts are on plain bits for negative values too:
// 0x12345678 is laid down as 78 56 34 12. The four bytes must already exist in the buffer.
void put32(std::vector<uint8_t> &a, size_t at, int32_t v) {
    for (int i = 0; i < 4; i++)
        a[at + static_cast<size_t>(i)] =
            static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

// Set at the start of QVDATA_BuildMotionBanks and borrowed from its caller, not owned. While it is
// null, writefile still writes but reports nothing.
const QVDATA_Context *context = nullptr;

// The 3D card's copy of a main bank: every body model's texture bytes converted from the
// picture (0..255 across it) to the card's sheets (R3D_CardTextureByte); all else the same.
std::vector<uint8_t> cardbank(const std::vector<uint8_t> &bank) {
    // Original bytes are read from bank and results go to card, so a converted byte is never taken
    // as input again.
    std::vector<uint8_t> card = bank;
    // Word w of body model m's record, which is ten 32-bit words (40 bytes). The copy through
    // memcpy avoids any alignment demand on the byte buffer.
    auto word = [&](int m, int w) {
        int32_t v;
        std::memcpy(&v, bank.data() + ANIM_BODYRECORDS + 40 * m + 4 * w, 4);
        return v;
    };
    std::set<size_t> done; // faces already converted (models share geometry)
    for (int m = 0; m < ANIM_BODYMODELS; m++) {
        // buildbodies packs word 0 as the skeleton entry in the low half and the vertex total in
        // the high half. Entry 0 is the one-joint skeleton, so a low half of 0 marks a rigid
        // model.
        const bool rigid = (word(m, 0) & 0xffff) == 0;
        // Converts the u,v pairs of one face; at is the offset of the first pair, and axis 1 is v.
        auto convert = [&](size_t at, int slot, int corners) {
            // A rigid model finds its picture by its own number, a jointed one by the slot stored
            // in the face.
            const int picture = rigid ? R3D_RigidPicture(m) : R3D_SlotPicture(slot);
            for (int k = 0; k < corners; k++)
                for (int axis = 0; axis < 2; axis++) {
                    uint8_t &b = card[at + size_t(2 * k + axis)];
                    b = R3D_CardTextureByte(bank[at + size_t(2 * k + axis)], picture, axis == 1,
                                            rigid);
                }
        };
        for (int t = 0; t < word(m, 6); t++) {
            // Words 6 and 7 are the triangle count and the byte offset of the first triangle
            // within area 5. A triangle holds three corner indexes (bytes 0-5), its slot (6-7),
            // then three u,v pairs from byte 8.
            const size_t at = size_t(ANIM_BODYAREA5 + word(m, 7) + ANIM_TRIANGLEBYTES * t);
            if (at + ANIM_TRIANGLEBYTES > bank.size()) break;
            // The insert fails for a face that an earlier model already reached. For geometry
            // shared by rigid models, whose picture depends on the model number, the
            // lowest-numbered model therefore decides the conversion.
            if (done.insert(at).second)
                convert(at + 8, int16_t(bank[at + 6] | (bank[at + 7] << 8)), 3);
        }
        for (int q = 0; q < word(m, 8); q++) {
            // Quads order their fields differently from triangles: four corner indexes (bytes
            // 0-7), four u,v pairs (8-15), and the slot last at 16.
            const size_t at = size_t(ANIM_BODYAREA6 + word(m, 9) + ANIM_QUADBYTES * q);
            if (at + ANIM_QUADBYTES > bank.size()) break;
            if (done.insert(at).second)
                convert(at + 8, int16_t(bank[at + 16] | (bank[at + 17] << 8)), 4);
        }
    }
    return card;
}

// Writes the whole buffer in one go and reports the file as made only after the write succeeded.
bool writefile(const fs::path &file, const std::vector<uint8_t> &bytes) {
    if (!QVDATA_WriteFile(
            file, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size())))
        return false;
    if (context) QVDATA_Made(*context, file);
    return true;
}

// One sequence on its way into a bank: enc is what gets written, and track is the tick-by-tick
// motion kept for readback to compare against. def points into Sources::sequences, so the sources
// must outlive it and that list must not be changed meanwhile.
struct Built {
    const SeqDef *def = nullptr;
    Encoded enc;
    Track track;
    int joints = 20;
};

// Samples the definition into ticks, then encodes them into keyframes. On false, b may be partly
// filled and must not be used.
bool buildone(const Sources &src, const SeqDef &def, Built &b) {
    b.def = &def;
    const Skeleton &skel = def.umpire ? src.umpire : src.player;
    b.joints = static_cast<int>(skel.joints.size());
    if (!sampletrack(src, def, b.track)) return false;
    // The game keeps a fixed root over the actor; the whole body moves with it.
    if (def.flags & ANIM_ROOTFIXED)
        for (Pose &p : b.track.ticks) p.root[0] = p.root[2] = 0;
    // The loop above clears the root's x and z in b.track itself and leaves its height, so the
    // encoder and the later readback work from the same motion.
    std::string err;
    if (!encode(skel, def, b.track, b.enc, err)) {
        std::fprintf(stderr, "qvdata: %s:%d: sequence %s: %s\n", def.file.c_str(), def.line,
                     def.name.c_str(), err.c_str());
        return false;
    }
    return true;
}

// The bank stores parents and offsets by joint index, without names, so the order in the source
// skeletons has to match this list exactly. The umpire's joints must be the same names from the
// start of the list, up to its own count.
bool checkskeletons(const Sources &src) {
    static const char *names[ANIM_PLAYERJOINTS] = {
        "pelvis",   "abdomen", "chest",     "neck",      "head",     "lclavicle", "lupperarm",
        "lforearm", "lhand",   "rclavicle", "rupperarm", "rforearm", "rhand",     "lthigh",
        "lshin",    "lfoot",   "rthigh",    "rshin",     "rfoot",    "bat"};
    // The counts are settled first because the loop below indexes both joint lists without further
    // checks.
    if (src.player.joints.size() != ANIM_PLAYERJOINTS ||
        src.umpire.joints.size() != ANIM_UMPIREJOINTS) {
        std::fprintf(stderr, "qvdata: the player skeleton needs %d joints and the umpire's %d\n",
                     ANIM_PLAYERJOINTS, ANIM_UMPIREJOINTS);
        return false;
    }
    for (int j = 0; j < ANIM_PLAYERJOINTS; j++) {
        if (src.player.joints[static_cast<size_t>(j)].name != names[j] ||
            (j < ANIM_UMPIREJOINTS && src.umpire.joints[static_cast<size_t>(j)].name != names[j])) {
            std::fprintf(stderr, "qvdata: skeleton joint %d must be %s\n", j, names[j]);
            return false;
        }
    }
    return true;
}

// The 16-byte sequence header shared by the main, preview and pitcher banks. table is the byte
// offset of the sequence's first keyframe pointer, counted from the start of the pointer tables
// and not from the start of the file.
std::vector<uint8_t> headerbytes(const Built &b, uint16_t flags, int32_t table) {
    std::vector<uint8_t> h(16);
    put16(h, 0, b.joints);
    put16(h, 2, b.def->rate);
    put16(h, 4, flags);
    put16(h, 6, static_cast<int>(b.enc.keyframes.size()));
    put16(h, 8, b.enc.travelx);
    put16(h, 10, b.enc.travelz);
    put32(h, 12, table);
    return h;
}

// A bank of the main bank's form in that layout: the skeletons, the sequences (a sequence
// whose shared entry is not -1 points at that one's keyframes) and the body models.
bool buildbank(const Sources &src, const std::vector<Built> &built, const std::vector<int> &shared,
               const ANIM_BankLayout &layout, bool preview, const char *name,
               std::vector<uint8_t> &bank) {
    const BankSkeleton player = bankskeleton(src.player), umpire = bankskeleton(src.umpire);
    BodyModels bodies;
    std::string err;
    if (!buildbodies(src, bodies, err, preview)) {
        std::fprintf(stderr, "qvdata: %s\n", err.c_str());
        return false;
    }
    // Start offsets of the six body-model areas. The bank is first sized to end where the sixth
    // begins, with every gap zero; that last area is appended further down once its size is known.
    const int32_t(&bases)[6] = layout.bodyAreas;
    bank.assign(static_cast<size_t>(bases[5]), 0);
    char magic[16] = {};
    // "QVMOTION main" takes 13 characters; the zeroed array fills the remaining three bytes of the
    // 16 copied.
    std::snprintf(magic, sizeof magic, "QVMOTION %s", preview ? "view" : "main");
    std::memcpy(bank.data(), magic, 16);
    // Skeletons: entry 0 the one joint of the ball and the bat, 1 the player, 2 the umpire.
    int32_t prel = 0, orel = 0;
    const BankSkeleton single{{-1}, {{0, 0, 0}}};
    const BankSkeleton *skels[3] = {&single, &player, &umpire};
    for (int e = 0; e < 3; e++) {
        const BankSkeleton &s = *skels[e];
        const int n = static_cast<int>(s.parents.size());
        // Each 12-byte entry holds the joint count and the offsets of its parents and of its bone
        // offsets within their areas. Parents take 2 bytes a joint and offsets 6, so after the
        // single joint the player starts at 2 and 6, and with 20 player joints the umpire starts
        // at 42 and 126.
        put32(bank, static_cast<size_t>(ANIM_SKELTABLE + 12 * e), n);
        put32(bank, static_cast<size_t>(ANIM_SKELTABLE + 12 * e + 4), prel);
        put32(bank, static_cast<size_t>(ANIM_SKELTABLE + 12 * e + 8), orel);
        for (int j = 0; j < n; j++) {
            put16(bank, static_cast<size_t>(ANIM_AREAP + prel + 2 * j),
                  s.parents[static_cast<size_t>(j)]);
            for (int i = 0; i < 3; i++)
                put16(bank, static_cast<size_t>(ANIM_AREAO + orel + 6 * j + 2 * i),
                      s.offsets[static_cast<size_t>(j)][static_cast<size_t>(i)]);
        }
        prel += 2 * n;
        orel += 6 * n;
    }
    if (prel > ANIM_AREAO - ANIM_AREAP || orel > ANIM_HEADERS - ANIM_AREAO) {
        std::fprintf(stderr, "qvdata: %s: the skeletons do not fit their areas\n", name);
        return false;
    }
    // Keyframe bytes and pointer tables are written once; a sequence that shares another's
    // keyframes points its header at the same table (the loader fixes each pointer once).
    int32_t krel = 0, drel = 0;
    std::vector<int32_t> table(static_cast<size_t>(layout.sequences), -1);
    for (int id = 0; id < layout.sequences; id++) {
        // Sharers keep -1 in table. The header pass looks up the sequence they share, so shared
        // must name one that has keyframes of its own, not another sharer.
        if (shared[static_cast<size_t>(id)] >= 0) continue;
        const Built &b = built[static_cast<size_t>(id)];
        // Room for the whole pointer table is checked before any of it is written; the keyframe
        // bytes are checked one frame at a time below.
        if (layout.keyTables + krel + 4 * static_cast<int32_t>(b.enc.keyframes.size()) > layout.keyframes) {
            std::fprintf(stderr, "qvdata: %s: the keyframe tables do not fit (at sequence %d)\n",
                         name, id);
            return false;
        }
        table[static_cast<size_t>(id)] = krel;
        for (const auto &kf : b.enc.keyframes) {
            if (layout.keyframes + drel + static_cast<int32_t>(kf.size()) > layout.bodyRecords) {
                std::fprintf(stderr, "qvdata: %s: the keyframes do not fit (at sequence %d)\n", name,
                             id);
                return false;
            }
            // Written before drel advances, so the pointer is the start of this very keyframe,
            // relative to the keyframe area.
            put32(bank, static_cast<size_t>(layout.keyTables + krel), drel);
            std::memcpy(bank.data() + layout.keyframes + drel, kf.data(), kf.size());
            krel += 4;
            drel += static_cast<int32_t>(kf.size());
        }
    }
    // Headers need a second pass: a sharer may name a sequence with a higher number, whose table
    // offset is not yet known during the first.
    for (int id = 0; id < layout.sequences; id++) {
        const int from =
            shared[static_cast<size_t>(id)] >= 0 ? shared[static_cast<size_t>(id)] : id;
        const Built &b = built[static_cast<size_t>(from)];
        const SeqDef *def = built[static_cast<size_t>(id)].def;
        // A sharer without flags of its own takes the shared sequence's.
        const uint16_t flags = def->hasflags || from == id ? def->flags : b.def->flags;
        // Joints, keyframe count, travel and table come from the sequence that owns the keyframes.
        // The rate is then overwritten with the sharer's own, so the same keyframes can be played
        // at another speed.
        std::vector<uint8_t> h = headerbytes(b, flags, table[static_cast<size_t>(from)]);
        put16(h, 2, def->rate);
        std::memcpy(bank.data() + ANIM_HEADERS + 16 * id, h.data(), 16);
    }
    for (int a = 0; a < 6; a++) {
        // The first five areas must end before the next one begins, while the last has nothing
        // behind it and may be any size.
        const size_t room = a < 5 ? static_cast<size_t>(bases[a + 1] - bases[a]) : SIZE_MAX;
        if (bodies.areas[static_cast<size_t>(a)].size() > room) {
            std::fprintf(stderr,
                         "qvdata: %s: body-model area %d holds %zu bytes; it has room for %zu\n",
                         name, a + 1, bodies.areas[static_cast<size_t>(a)].size(), room);
            return false;
        }
        // The bank ends at bases[5] until now, so it has to grow before the copy into the sixth
        // area.
        if (a == 5) bank.resize(static_cast<size_t>(bases[5]) + bodies.areas[5].size());
        const std::vector<uint8_t> &area = bodies.areas[static_cast<size_t>(a)];
        if (!area.empty()) std::memcpy(bank.data() + bases[a], area.data(), area.size());
    }
    // The offsets inside these records count from the start of each area, so they are copied
    // unchanged whatever the layout's bases are.
    for (int m = 0; m < layout.bodyModels; m++)
        for (int w = 0; w < 10; w++)
            put32(bank, static_cast<size_t>(layout.bodyRecords + 40 * m + 4 * w),
                  bodies.records[static_cast<size_t>(m)][static_cast<size_t>(w)]);
    std::printf(
        "qvdata: %s: %d keyframes (%d of %d pointer bytes), %d of %d keyframe bytes, %zu bytes\n",
        name, krel / 4, krel, layout.keyframes - layout.keyTables, drel,
        layout.bodyRecords - layout.keyframes, bank.size());
    return true;
}

bool writemainbank(const Sources &src, const std::vector<Built> &built,
                   const std::vector<int> &shared, const fs::path &dir) {
    std::vector<uint8_t> bank;
    // The && chain stops at the first failure, so the card's copy is made only after the main file
    // is written, and from the same bytes.
    return buildbank(src, built, shared, ANIM_mainBankLayout, false, "motion bank", bank) &&
           writefile(dir / "bb99mot.mot", bank) && writefile(dir / "bb99motx.mot", cardbank(bank));
}

// The create screen's preview file, read back through the preview's own check: the four
// sequences' lengths as they were built.
bool writepreview(const Sources &src, const std::vector<const SeqDef *> &defs, const fs::path &dir) {
    std::vector<Built> built(FEMDL_SEQUENCES);
    for (int s = 0; s < FEMDL_SEQUENCES; s++) {
        const SeqDef *d = defs[static_cast<size_t>(s)];
        // An entry is null when no source sequence claimed that preview number. All of them must
        // be present, since buildbank walks every sequence of the layout.
        if (!d || d->umpire) {
            std::fprintf(stderr, "qvdata: the preview's sequence %d is not defined for a player\n", s);
            return false;
        }
        if (!buildone(src, *d, built[static_cast<size_t>(s)])) return false;
    }
    std::vector<uint8_t> bank;
    // All -1: each preview sequence carries its own keyframes and none is shared.
    if (!buildbank(src, built, std::vector<int>(FEMDL_SEQUENCES, -1), FEMDL_motionLayout, true,
                   FEMDL_MOTIONFILE, bank) ||
        !writefile(dir / FEMDL_MOTIONFILE, bank))
        return false;
    // The check takes a non-const pointer, so it gets a copy of its own.
    std::vector<uint8_t> image = bank;
    uint16_t totals[FEMDL_SEQUENCES];
    if (!FEMDL_CheckMotion(image.data(), static_cast<int32_t>(image.size()), totals)) return false;
    for (int s = 0; s < FEMDL_SEQUENCES; s++)
        if (totals[s] != built[static_cast<size_t>(s)].enc.length) {
            std::fprintf(stderr, "qvdata: read back: the preview's sequence %d lasts %d ticks, not %d\n", s,
                         totals[s], built[static_cast<size_t>(s)].enc.length);
            return false;
        }
    return true;
}

// Packs two sequences into a small file: four 32-bit words (sequence count, then the offsets of
// headers, pointer tables and keyframes), two 16-byte headers, the pointers, and the keyframes.
// Both must already be built.
bool writepitcherbank(const Built &windup, const Built &stretch, const fs::path &file) {
    std::vector<uint8_t> bank(16 + 32, 0);
    const Built *seqs[2] = {&windup, &stretch};
    // 16 bytes of opening words plus two headers of 16. With 10 and 8 keyframes the tables take 72
    // bytes and the keyframes start at 120.
    const int32_t tables = 48;
    int32_t tablesize = 0;
    for (const Built *b : seqs) tablesize += 4 * static_cast<int32_t>(b->enc.keyframes.size());
    const int32_t frames = tables + tablesize;
    bank.resize(static_cast<size_t>(frames), 0);
    put32(bank, 0, 2);
    put32(bank, 4, 16);
    put32(bank, 8, tables);
    put32(bank, 12, frames);
    int32_t trel = 0, drel = 0;
    for (int s = 0; s < 2; s++) {
        const Built &b = *seqs[s];
        // trel now stands at this sequence's first pointer: 0 for the windup, and four bytes per
        // windup keyframe for the stretch.
        std::vector<uint8_t> h = headerbytes(b, b.def->flags, trel);
        std::memcpy(bank.data() + 16 + 16 * s, h.data(), 16);
        for (const auto &kf : b.enc.keyframes) {
            put32(bank, static_cast<size_t>(tables + trel), drel);
            // The bank was sized to end exactly at frames, so appending keeps drel equal to the
            // distance from there. Writing anything else at the end before this loop would shift
            // every pointer.
            bank.insert(bank.end(), kf.begin(), kf.end());
            trel += 4;
            drel += static_cast<int32_t>(kf.size());
        }
    }
    if (bank.size() > static_cast<size_t>(ANIM_PBANKSIZE)) {
        std::fprintf(stderr, "qvdata: %s would be %zu bytes; the game's block holds %d\n",
                     file.c_str(), bank.size(), ANIM_PBANKSIZE);
        return false;
    }
    return writefile(file, bank);
}

// Plays a sequence through the game's stepper and compares its joints with the motion:
// exactly (but for rounding) at the keyframes, roughly between them.
bool readback(const Sources &src, int id, const Built &b) {
    // The joint count tells the skeletons apart, and with it which actor slot is used. These
    // actors are global and reused from call to call, so flags, facing and scales are set afresh
    // before each sequence starts.
    const bool umpire = b.joints != ANIM_MAXJOINTS;
    ANIM_Part *part = &ANIM_standInActors[umpire ? 20 : 0].part;
    part->flags = 0;
    part->facing = 0;
    part->widthScale = part->bodyScale = part->strideScale = 0x10000;
    ANIM_StartSequence(part, id, 0, 0);
    // The sequence number left in the part is the sign that the start took effect.
    if (part->sequence != id) {
        std::fprintf(stderr, "qvdata: read back: sequence %s does not start\n",
                     b.def->name.c_str());
        return false;
    }
    const Skeleton &skel = umpire ? src.umpire : src.player;
    int32_t position[3] = {0, 0, 0};
    for (int f = 0; f < b.enc.length; f++) {
        part->frame = f;
        ANIM_UpdateActor(part, position);
        ANIM_ComputeBones(part, position, 0);
        // Frames before the first encoded one are still stepped, in order, but not compared.
        if (f < b.enc.first) continue;
        const bool key = std::find(b.enc.ticks.begin(), b.enc.ticks.end(), f) != b.enc.ticks.end();
        const Posed want = fk(skel, b.track.ticks[static_cast<size_t>(f)]);
        const int16_t *got = ANIM_JointPositions(part);
        for (size_t j = 0; j < skel.joints.size(); j++) {
            // Each joint takes four 16-bit values in the game's array, of which the first three
            // are its position.
            const Vec g{static_cast<double>(got[4 * j]), static_cast<double>(got[4 * j + 1]),
                        static_cast<double>(got[4 * j + 2])};
            // fk gives inches; UNITS brings them to the quarter units the game's joints are in.
            const double d = length(want.pos[j] * UNITS - g);
            // Bone offsets are whole quarter units; an absolute root moves the actor by whole
            // world units (4 quarter units).
            const double allowed =
                key ? ((ANIM_GetSequenceHeader(id)->flags & ANIM_ABSROOT) ? 7.0 : 5.0) : 40.0;
            // A joint 6 units off at a keyframe fails, unless the sequence has an absolute root,
            // where 7 is allowed. Between keyframes up to 40 passes, because the game fills those
            // frames in from the keyframes around them.
            if (d > allowed) {
                std::fprintf(
                    stderr,
                    "qvdata: read back: sequence %d (%s): joint %zu is %.1f quarter units off at frame %d\n",
                    id, b.def->name.c_str(), j, d, f);
                return false;
            }
        }
    }
    return true;
}

// Looks for motioncheck beside the running executable, so neither the working directory nor PATH
// matters. It relies on /proc, as on Linux.
bool runchecker(const fs::path &data) {
    char self[4096];
    // readlink adds no terminating zero, so one byte of the buffer is held back for the one stored
    // below.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        std::fprintf(stderr, "qvdata: cannot find the contract checker\n");
        return false;
    }
    self[n] = 0;
    const fs::path checker = fs::path(self).parent_path() / "motioncheck";
    if (!fs::exists(checker)) {
        std::fprintf(stderr, "qvdata: the contract checker %s is not built\n", checker.c_str());
        return false;
    }
    // If the exec fails, the child leaves with 127 and the parent sees a failed check. _exit keeps
    // the child from flushing output buffers it inherited, which would print pending text twice.
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::execl(checker.c_str(), checker.c_str(), data.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Death by a signal counts as failure as well as any non-zero exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "qvdata: the motion banks break their contracts\n");
        return false;
    }
    return true;
}

// Appends one pair per line, windup number first, to whatever pairs already holds: "12 7 # note"
// gives (12, 7).
bool readpairs(const fs::path &file, std::vector<std::pair<int, int>> &pairs) {
    std::ifstream f(file);
    if (!f) {
        std::fprintf(stderr, "qvdata: cannot read %s\n", file.c_str());
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(f, line)) {
        number++;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream w(line);
        int a, b;
        // Blank lines and lines that held just a comment end here, as no number can be read from
        // them.
        if (!(w >> a)) continue;
        // The second number is read before the ranges are tested. The limit of 63 also keeps each
        // number within the two digits the bank file names give it.
        if (!(w >> b) || a < 0 || a > 63 || b < 0 || b > 63) {
            std::fprintf(stderr, "qvdata: %s:%d: two bank numbers 0..63\n", file.c_str(), number);
            return false;
        }
        pairs.emplace_back(a, b);
    }
    return true;
}

} // namespace

} // namespace motion

// Runs the whole build and stops with false at the first failure; files written before that are
// left in place. The main bank goes out first, then the pitcher banks, the readback, the preview
// and at last the checker.
bool QVDATA_BuildMotionBanks(const QVDATA_Context &ctx) {
    using namespace motion;
    // Has to be set before the first writefile, or the files made would go unreported.
    context = &ctx;
    const fs::path source = ctx.source;
    const fs::path data = ctx.folder[INSTALL_DATA];
    Sources src;
    if (!readsources((source / "motion").string(), src) || !checkskeletons(src)) return false;
    // A name that matches no pose prints nothing, and the build goes on as usual in either case.
    if (const char *which = std::getenv("QVDATA_POSE")) {
        // Prints a pose's joints (inches), for people writing poses.
        auto it = src.poses.find(which);
        if (it != src.poses.end()) {
            const KeyPose kp = resolve(src.player, it->second.dirs, which);
            const Posed f = fk(src.player, kp.pose);
            for (size_t j = 0; j < f.pos.size(); j++)
                std::printf("%-10s %7.1f %7.1f %7.1f\n", src.player.joints[j].name.c_str(),
                            f.pos[j][0], f.pos[j][1], f.pos[j][2]);
        }
    }
    std::vector<const SeqDef *> byid(ANIM_MAINSEQUENCES, nullptr);
    std::map<std::string, const SeqDef *> deliveries;
    std::vector<const SeqDef *> previews(FEMDL_SEQUENCES, nullptr);
    // Sorts each definition into one of three destinations, tested in this order: a preview number
    // wins over a delivery style, and either keeps the sequence out of the main bank. The tables
    // hold pointers into src.sequences.
    for (const SeqDef &s : src.sequences) {
        if (s.preview >= 0) {
            if (s.preview >= FEMDL_SEQUENCES || previews[static_cast<size_t>(s.preview)]) {
                std::fprintf(stderr, "qvdata: %s:%d: preview sequence %d is out of range or defined twice\n",
                             s.file.c_str(), s.line, s.preview);
                return false;
            }
            previews[static_cast<size_t>(s.preview)] = &s;
            continue;
        }
        if (!s.bankstyle.empty()) {
            // The key is text such as "12 windup" and has to match, character for character, the
            // key put together from the pair list further down.
            if (deliveries.count(s.bankstyle)) {
                std::fprintf(stderr, "qvdata: %s:%d: delivery %s is defined twice\n",
                             s.file.c_str(), s.line, s.bankstyle.c_str());
                return false;
            }
            deliveries[s.bankstyle] = &s;
            continue;
        }
        if (s.id < 0 || s.id >= ANIM_MAINSEQUENCES || byid[static_cast<size_t>(s.id)]) {
            std::fprintf(stderr, "qvdata: %s:%d: sequence %d is out of range or defined twice\n",
                         s.file.c_str(), s.line, s.id);
            return false;
        }
        byid[static_cast<size_t>(s.id)] = &s;
    }
    std::vector<Built> built(ANIM_MAINSEQUENCES);
    // For each sequence, the number of the one whose keyframes it uses, or -1 when it has its own.
    std::vector<int> shared(ANIM_MAINSEQUENCES, -1);
    for (int id = 0; id < ANIM_MAINSEQUENCES; id++) {
        const SeqDef *d = byid[static_cast<size_t>(id)];
        if (!d) {
            std::fprintf(stderr, "qvdata: motion sequence %d is not defined\n", id);
            return false;
        }
        if (d->sameas >= 0) {
            // Follow a chain of sharers to the sequence that has the keyframes.
            int root = d->sameas;
            const SeqDef *o = nullptr;
            // With 30 sharing 12 and 12 sharing 7, the first hop moves root to 7 and the second
            // finds that 7 has its own keyframes, so 30 gets 7. The limit on hops ends a ring such
            // as 5 to 6 to 5.
            for (int hops = 0; hops < 16; hops++) {
                o = root >= 0 && root < ANIM_MAINSEQUENCES ? byid[static_cast<size_t>(root)]
                                                           : nullptr;
                if (!o || o->sameas < 0) break;
                root = o->sameas;
            }
            // Refuses a chain that reaches an undefined or out-of-range number, or that was still
            // on a sharer when the hops ran out.
            if (!o || o->sameas >= 0 || root == id) {
                std::fprintf(
                    stderr,
                    "qvdata: %s:%d: sequence %d shares %d, which leads to no sequence of its own\n",
                    d->file.c_str(), d->line, id, d->sameas);
                return false;
            }
            shared[static_cast<size_t>(id)] = root;
            // Just the definition for now: the sequence it shares may have a higher number and not
            // be built yet.
            built[static_cast<size_t>(id)].def = d;
            continue;
        }
        if (!buildone(src, *d, built[static_cast<size_t>(id)])) return false;
        if (std::getenv("QVDATA_MOTIONREPORT"))
            std::printf("qvdata: sequence %3d %-22s %3d ticks %3zu keyframes, %.1f off\n", id,
                        d->name.c_str(), built[static_cast<size_t>(id)].enc.length,
                        built[static_cast<size_t>(id)].enc.keyframes.size(),
                        built[static_cast<size_t>(id)].enc.worst);
    }
    for (int id = 0; id < ANIM_MAINSEQUENCES; id++) {
        const int from = shared[static_cast<size_t>(id)];
        if (from < 0) continue;
        // Saved first, because the copy below replaces the whole entry, definition included. Every
        // shared number was resolved to a sequence with its own keyframes, so the order of this
        // loop does not matter.
        const SeqDef *d = built[static_cast<size_t>(id)].def;
        // A sharer plays the other's keyframes on the other's skeleton.
        built[static_cast<size_t>(id)] = built[static_cast<size_t>(from)];
        built[static_cast<size_t>(id)].def = d;
    }
    if (!writemainbank(src, built, shared, data)) return false;

    // Delivery banks for the pairs the data set names.
    std::vector<std::pair<int, int>> pairs;
    if (!readpairs(source / "pitcherbanks.txt", pairs)) return false;
    // Deliveries built so far, by key, so one that appears in several pairs is sampled and encoded
    // once. The readback below takes its motion from here too.
    std::map<std::string, Built> styles;
    for (const auto &[a, b] : pairs) {
        const std::string keys[2] = {std::to_string(a) + " windup", std::to_string(b) + " stretch"};
        for (const std::string &k : keys) {
            if (styles.count(k)) continue;
            auto it = deliveries.find(k);
            if (it == deliveries.end()) {
                std::fprintf(stderr, "qvdata: no delivery %s for the pitcher banks\n", k.c_str());
                return false;
            }
            if (!buildone(src, *it->second, styles[k])) return false;
            if (styles[k].joints != ANIM_MAXJOINTS) {
                std::fprintf(stderr, "qvdata: delivery %s must use the player skeleton\n",
                             k.c_str());
                return false;
            }
        }
        // Pair 3 and 12 gives yp0312.mot; the readback forms the same name again.
        char name[32];
        std::snprintf(name, sizeof name, "yp%02d%02d.mot", a, b);
        if (!writepitcherbank(styles[keys[0]], styles[keys[1]], data / name)) return false;
    }
    std::printf("qvdata: %zu pitcher banks\n", pairs.size());

    // Read everything back through the game's own code.
    if (!ANIM_LoadMotionBankFile((data / "bb99mot.mot").c_str())) return false;
    ANIM_InitActors();
    for (int id = 0; id < ANIM_MAINSEQUENCES; id++)
        if (!readback(src, id, built[static_cast<size_t>(id)])) return false;
    for (const auto &[a, b] : pairs) {
        char name[32];
        std::snprintf(name, sizeof name, "yp%02d%02d.mot", a, b);
        // The number passed has the same digits as the file name: 3 and 12 make 312. Every pair
        // plays under the same two sequence numbers, so each bank must be loaded and compared
        // before the next one.
        if (!ANIM_LoadPitcherBankFile((data / name).c_str(), a * 100 + b)) return false;
        if (!readback(src, ANIM_PITCHERBIT, styles[std::to_string(a) + " windup"]) ||
            !readback(src, ANIM_PITCHERBIT + 1, styles[std::to_string(b) + " stretch"]))
            return false;
    }
    // The bank stays loaded until the last delivery has been compared.
    ANIM_FreeMotionBank();
    // The checker is handed the whole data folder, so it runs last, after the preview file is in
    // place, and is skipped if the preview fails.
    return writepreview(src, previews, data) && runchecker(data);
}
