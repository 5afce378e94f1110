// Motion banks: reading, checking and fixing up the main bank and the pitcher's delivery
// bank, the per-sequence length tables, the keyframe decoder and the pose buffers.
#include "anim.h"

#include "drv3d.h"
#include "r3dobject.h"
#include "install.h"
#include "mem.h"

#include "fatal.h"
#include "loadfile.h"

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

// Loads motion banks from disk, checks them completely and rewrites their area-relative offsets in
// place as offsets from the start of the bank, so later lookups need only add the bank's address.
// A main bank comes first: pitcher banks are checked against its skeletons, and the pose buffers
// are sized from them. Checks run before anything global changes, so a refused file leaves the
// loaded bank in use. Keyframes stay packed; readers get their bytes together with the room left,
// and decode them with the same decoder the checks ran. Actor setup then shares one pose block
// among players and umpires.
static_assert(std::endian::native == std::endian::little, "the bank layouts are little-endian");

// Owned here: replaced only after a new bank has passed its checks, released in
// ANIM_FreeMotionBank. Pointers into the block die with it, which is what the generation counter
// tells their holders.
uint8_t *ANIM_MotionBank = nullptr;
int32_t ANIM_motionBankSize = 0;
uint8_t *ANIM_PitcherBank = nullptr;
// Bytes in use, not the block's capacity. Zero means that no pitcher bank is in place, even while
// the block itself stays reserved.
int32_t ANIM_pitcherBankSize = 0;
int32_t ANIM_pitcherBankId = -1;
// Length of each main-bank sequence in ticks, summed from its keyframes while the bank is checked.
// Reserved on the first load and reused by later ones.
int16_t *ANIM_seqTotals = nullptr;
int16_t *ANIM_pbankSeqTotals = nullptr;
uint8_t *ANIM_animAngles = nullptr;
// Text of the latest failure, cut to fit 256 bytes with its terminator. A successful load does not
// clear it, so read it only after a call has answered failure.
char ANIM_bankError[256] = "";
const ANIM_BankLayout ANIM_mainBankLayout = {
    ANIM_MAINSEQUENCES, ANIM_BODYMODELS, ANIM_AREAK, ANIM_AREAD, ANIM_BODYRECORDS,
    {ANIM_BODYAREA1, ANIM_BODYAREA2, ANIM_BODYAREA3, ANIM_BODYAREA4, ANIM_BODYAREA5, ANIM_BODYAREA6}};

namespace {

// The skeleton areas lie back to back, so each one's size is the distance to the start of the
// next.
constexpr int32_t AREAPSIZE = ANIM_AREAO - ANIM_AREAP;
constexpr int32_t AREAOSIZE = ANIM_HEADERS - ANIM_AREAO;
constexpr int MAXEXPONENT = 14; // a keyframe lasts at most 16384 ticks
// The totals tables hold int16, so a longer sequence could not be stored.
constexpr int32_t MAXLENGTH = 32767;

// The format attribute lets the compiler check the arguments against the format string, which a
// plain variadic function would not get.
void bankerror(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void bankerror(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(ANIM_bankError, sizeof ANIM_bankError, fmt, ap);
    va_end(ap);
    std::fprintf(stderr, "[ANIM] %s\n", ANIM_bankError);
}

// Reads a whole file through the library's file layer (quietly: a bank that cannot be
// read is answered with a failure, not a report). With a block the file must fit its
// capacity; without one a block named after the file is reserved. Answers the block (null
// on failure) and the bytes read.
uint8_t *readwholefile(const char *path, uint8_t *block, int32_t capacity, int32_t *size) {
    FATALREPORTS quiet(0);
    if (!path || !*path) {
        bankerror("no file name");
        return nullptr;
    }
    if (block) {
        // An empty file counts as unreadable, as does a negative size. The size is tested before
        // reading so that an oversized file is refused with both numbers in the message.
        const int32_t want = getfilesize(path);
        if (want <= 0) {
            bankerror("cannot read %s", path);
            return nullptr;
        }
        if (want > capacity) {
            bankerror("%s holds %d bytes; its block holds %d", path, want, capacity);
            return nullptr;
        }
        if (!loadfileadr(path, block, capacity)) {
            bankerror("cannot read %s", path);
            return nullptr;
        }
        *size = want;
        return block;
    }
    // The block now belongs to the caller, who has to give it back with releasememadr if the bank
    // is refused.
    auto *out = static_cast<uint8_t *>(loadfile(path, defaultheapflags));
    if (!out) {
        bankerror("cannot read %s", path);
        return nullptr;
    }
    *size = memblocksize(out);
    return out;
}

// Goes through memcpy, so the address needs no alignment and the bytes may belong to any type.
int32_t rd32(const uint8_t *p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void wr32(uint8_t *p, int32_t v) { std::memcpy(p, &v, 4); }

// Decodes one keyframe into values (or only walks it when out is null).
int decode(int16_t *out, int count, const uint8_t *p, int32_t available) {
    // A negative room is refused here, so callers may pass a plain difference of offsets without
    // testing it first.
    if (count <= 0 || available < 0) return -1;
    int32_t at = 0;
    int produced = 0;
    while (produced < count) {
        if (at >= available) return -1;
        // Each run starts with a control byte: the top two bits choose the packing, the low six
        // hold the number of values less one, so a run has 1 to 64 values. For example 0x82 is
        // packing 2 with 3 values.
        const int kind = p[at] >> 6;
        const int n = (p[at] & 63) + 1;
        at++;
        // A run may not go past the values asked for; this also keeps the writes below inside out.
        if (produced + n > count) return -1;
        // Payload size by packing: two bytes a value, one byte, half a byte rounded up, or nothing
        // for a run of zeros. Three values of packing 2 take 2 bytes and leave the last low nibble
        // unused.
        const int32_t bytes = kind == 0 ? 2 * n : kind == 1 ? n : kind == 2 ? (n + 1) / 2 : 0;
        if (bytes > available - at) return -1;
        if (out) {
            int16_t *o = out + produced;
            const uint8_t *q = p + at;
            switch (kind) {
                case 0:
                    // The wide values are stored high byte first, unlike the little-endian words
                    // in the rest of the bank, so they are put together by hand.
                    for (int i = 0; i < n; i++)
                        o[i] = static_cast<int16_t>((q[2 * i] << 8) | q[2 * i + 1]);
                    break;
                case 1:
                    for (int i = 0; i < n; i++) o[i] = static_cast<int8_t>(q[i]);
                    break;
                case 2:
                    for (int i = 0; i < n; i++) {
                        // Even values sit in the high nibble, odd ones in the low, and 8 to 15
                        // stand for -8 to -1. After control byte 0x82, the bytes 0x1F 0xE0 give 1,
                        // -1, -2.
                        const int nib = (i & 1) ? (q[i / 2] & 15) : (q[i / 2] >> 4);
                        o[i] = static_cast<int16_t>(nib >= 8 ? nib - 16 : nib);
                    }
                    break;
                default:
                    for (int i = 0; i < n; i++) o[i] = 0;
                    break;
            }
        }
        produced += n;
        at += bytes;
    }
    // Answers the packed bytes used, not the values produced. After a failure, out may already
    // hold the runs that came before the bad one.
    return at;
}

// Checks every keyframe of a header (whose table offset and pointers are file offsets
// already) and answers the sequence's length in ticks, or -1.
int32_t checkkeyframes(const uint8_t *bank, int32_t dataend, const ANIM_SequenceHeader *h,
                       const char *what, int id) {
    // Three values a joint and four more; a 20-joint sequence unpacks to 64. The array below is
    // sized for ANIM_MAXJOINTS, so the joint count must have passed checkheader before this runs.
    const int count = 3 * h->joints + 4;
    int16_t values[3 * ANIM_MAXJOINTS + 4];
    int32_t total = 0;
    for (int k = 0; k < h->keyframes; k++) {
        const int32_t at = rd32(bank + h->keytable + 4 * k);
        // The room runs to the end of the whole keyframe data, since the bank stores no length for
        // a single keyframe.
        if (decode(values, count, bank + at, dataend - at) < 0) {
            bankerror("%s: sequence %d keyframe %d: its runs overrun the keyframe or the bank",
                      what, id, k);
            return -1;
        }
        // The low byte of the last value is the exponent of the keyframe's duration: 3 means 8
        // ticks. The mask makes a negative byte large, so -1 becomes 255 and fails the range test
        // instead of reaching the shift.
        const int n = values[count - 1] & 0xFF;
        if (n > MAXEXPONENT) {
            bankerror("%s: sequence %d keyframe %d lasts 2^%d ticks", what, id, k, n);
            return -1;
        }
        total += 1 << n;
        // Tested after every keyframe, so the sum cannot overflow however many there are. Two
        // keyframes of 16384 ticks make 32768 and are already refused.
        if (total > MAXLENGTH) {
            bankerror("%s: sequence %d is longer than %d ticks", what, id, MAXLENGTH);
            return -1;
        }
    }
    return total;
}

// The header fields every bank shares; a sequence has 20 joints or those of skeleton 2.
bool checkheader(const ANIM_SequenceHeader *h, int jointsother, const char *what, int id) {
    if (h->joints != ANIM_MAXJOINTS && h->joints != jointsother) {
        bankerror("%s: sequence %d has %d joints; the skeletons have %d and %d", what, id,
                  h->joints, ANIM_MAXJOINTS, jointsother);
        return false;
    }
    if (h->rate == 0) {
        bankerror("%s: sequence %d has rate 0", what, id);
        return false;
    }
    if (h->keyframes == 0) {
        bankerror("%s: sequence %d has no keyframes", what, id);
        return false;
    }
    // Bits outside ANIM_HEADERFLAGS are refused, so a file cannot bring in state that belongs to a
    // running part.
    if (h->flags & ~ANIM_HEADERFLAGS) {
        bankerror("%s: sequence %d carries flags 0x%x that only a part may hold", what, id,
                  h->flags);
        return false;
    }
    return true;
}

// Checks each skeleton's parent and offset tables, then rebases both offsets. Runs before the
// sequences and body models, whose checks rely on the joint counts being in range.
bool checkskeletons(uint8_t *bank, const char *what) {
    auto *skel = reinterpret_cast<ANIM_Skeleton *>(bank + ANIM_SKELTABLE);
    for (int e = 0; e < ANIM_SKELETONS; e++) {
        ANIM_Skeleton &s = skel[e];
        // Skeleton 1 must have the full joint count, as the 20-joint sequences are made for it;
        // the others may have fewer, but at least one.
        if (s.joints < 1 || s.joints > ANIM_MAXJOINTS || (e == 1 && s.joints != ANIM_MAXJOINTS)) {
            bankerror("%s: skeleton %d has %d joints", what, e, s.joints);
            return false;
        }
        // Two bytes a joint for parents, six for offsets. The table size is subtracted from the
        // area size instead of being added to the offset, so a huge offset cannot overflow the
        // test.
        if (s.parents < 0 || (s.parents & 1) || s.parents > AREAPSIZE - 2 * s.joints ||
            s.offsets < 0 || (s.offsets & 1) || s.offsets > AREAOSIZE - 6 * s.joints) {
            bankerror("%s: skeleton %d's tables lie outside their areas", what, e);
            return false;
        }
        s.parents += ANIM_AREAP;
        s.offsets += ANIM_AREAO;
        int16_t parent[ANIM_MAXJOINTS];
        std::memcpy(parent, bank + s.parents, 2 * static_cast<size_t>(s.joints));
        // Every joint must be reachable from a root in passes, as the bones are computed.
        bool done[ANIM_MAXJOINTS] = {};
        int left = s.joints;
        // Each pass places the joints whose parent is already placed, so a parent may come later
        // in the table. With parents {1, -1} the first pass places joint 1 and the second joint 0.
        // A pass that places nothing ends the loop, and the joints left over depend on each other
        // in a circle.
        for (bool progress = true; left > 0 && progress;) {
            progress = false;
            for (int j = 0; j < s.joints; j++) {
                if (done[j]) continue;
                const int p = parent[j];
                // -1 marks a root. The range has to be tested before p is used as an index into
                // done.
                if (p < -1 || p >= s.joints || p == j) {
                    bankerror("%s: skeleton %d joint %d has parent %d", what, e, j, p);
                    return false;
                }
                if (p == -1 || done[p]) {
                    done[j] = true;
                    left--;
                    progress = true;
                }
            }
        }
        if (left > 0) {
            bankerror("%s: skeleton %d's parents form a loop", what, e);
            return false;
        }
    }
    return true;
}

// The sum of a table of int16 counts, each at least least; -1 (reported) otherwise.
int64_t sumcounts(const uint8_t *table, int32_t n, int least, const char *what, int m,
                  const char *kind) {
    int64_t sum = 0;
    for (int32_t i = 0; i < n; i++) {
        int16_t c;
        std::memcpy(&c, table + 2 * i, 2);
        // The minimum also rejects negative counts, which could otherwise cancel out in the sum
        // and hide a bad table. Joints may hold 0 vertices, a blended vertex needs at least 1
        // term.
        if (c < least) {
            bankerror("%s: body model %d %s %d has count %d", what, m, kind, i, c);
            return -1;
        }
        sum += c;
    }
    return sum;
}

// Every record of a table names vertices of its model only.
bool checkindices(const uint8_t *table, int64_t count, int stride, int corners, int vertices,
                  const char *what, int m, const char *kind) {
    for (int64_t r = 0; r < count; r++)
        for (int c = 0; c < corners; c++) {
            // The vertex numbers are the first int16 fields of each record; the remaining bytes up
            // to stride are not looked at here.
            int16_t v;
            std::memcpy(&v, table + stride * r + 2 * c, 2);
            if (v < 0 || v >= vertices) {
                bankerror("%s: body model %d %s %lld names vertex %d", what, m, kind,
                          static_cast<long long>(r), v);
                return false;
            }
        }
    return true;
}

// Checks each body model's tables from the outside in: first that they fit their areas, then that
// their counts agree, then that the indices name real vertices. Each step makes the reads of the
// next one possible. Needs the skeletons already checked.
bool checkbodymodels(uint8_t *bank, int32_t size, const ANIM_BankLayout &layout, const char *what) {
    struct Area {
        int32_t base, size;
    };
    // An area ends where the next begins, and the last ends with the file. The layout must
    // therefore list its areas in rising order.
    Area areas[6];
    for (int a = 0; a < 6; a++)
        areas[a] = {layout.bodyAreas[a], (a < 5 ? layout.bodyAreas[a + 1] : size) - layout.bodyAreas[a]};
    // Which of a record's ten words hold offsets, one for each area in turn. Words 3, 6 and 8 are
    // counts and word 0 packs two fields.
    const int offsetword[6] = {1, 2, 4, 5, 7, 9};
    const auto *skel = reinterpret_cast<const ANIM_Skeleton *>(bank + ANIM_SKELTABLE);
    for (int m = 0; m < layout.bodyModels; m++) {
        auto *b = reinterpret_cast<ANIM_BodyModel *>(bank + layout.bodyRecords + 40 * m);
        // Word 0 holds the skeleton number in its low half and the vertex count in its high half:
        // 0x01900001 is skeleton 1 with 400 vertices. The unsigned cast keeps counts above 32767
        // from turning negative.
        const int entry = b->word[0] & 0xFFFF;
        const int vertices = static_cast<uint32_t>(b->word[0]) >> 16;
        if (entry >= ANIM_SKELETONS) {
            bankerror("%s: body model %d names skeleton %d", what, m, entry);
            return false;
        }
        const int32_t blended = b->word[3], triangles = b->word[6], quads = b->word[8];
        if (blended < 0 || triangles < 0 || quads < 0) {
            bankerror("%s: body model %d has a negative count", what, m);
            return false;
        }
        // Extent of what each offset points at, in bytes; the term table's size follows from
        // the term counts, checked below.
        int64_t need[6] = {2LL * skel[entry].joints,
                           8LL * vertices,
                           2LL * blended,
                           0,
                           int64_t{ANIM_TRIANGLEBYTES} * triangles,
                           int64_t{ANIM_QUADBYTES} * quads};
        for (int a = 0; a < 6; a++) {
            const int32_t rel = b->word[offsetword[a]];
            if (a == 3) continue;
            // The extents are 64-bit, so the sum cannot wrap for a large offset or count.
            if (rel < 0 || (rel & 1) || rel + need[a] > areas[a].size) {
                bankerror("%s: body model %d's table %d lies outside its area", what, m, a + 1);
                return false;
            }
        }
        const int64_t sum =
            sumcounts(bank + areas[0].base + b->word[1], skel[entry].joints, 0, what, m, "joint");
        if (sum < 0) return false;
        // The joints share out the model's vertices among them, so their counts must add up
        // exactly: 399 against 400 vertices is refused.
        if (sum != vertices) {
            bankerror("%s: body model %d has %d vertices but its joints hold %lld", what, m,
                      vertices, static_cast<long long>(sum));
            return false;
        }
        const int64_t terms =
            sumcounts(bank + areas[2].base + b->word[4], blended, 1, what, m, "blended vertex");
        if (terms < 0) return false;
        const int32_t termrel = b->word[5];
        // Each blend term takes 4 bytes. The number of terms is known only now, from the sum of
        // the counts per blended vertex.
        if (termrel < 0 || (termrel & 1) || termrel + 4 * terms > areas[3].size) {
            bankerror("%s: body model %d's blend terms lie outside their area", what, m);
            return false;
        }
        if (!checkindices(bank + areas[3].base + termrel, terms, 4, 1, vertices, what, m,
                          "blend term") ||
            !checkindices(bank + areas[4].base + b->word[7], triangles, ANIM_TRIANGLEBYTES, 3,
                          vertices, what, m, "triangle") ||
            !checkindices(bank + areas[5].base + b->word[9], quads, ANIM_QUADBYTES, 4, vertices,
                          what, m, "quad"))
            return false;
        // Rebased last, since the checks above add the area base to the relative offsets
        // themselves. Doing it earlier would add the base twice.
        for (int a = 0; a < 6; a++) b->word[offsetword[a]] += areas[a].base;
    }
    return true;
}

// Moves on whenever bank bytes are checked or released: what was decoded from the bytes
// before is decoded again.
uint32_t bankgeneration = 1;

// Checks a freshly read bank of that layout and turns its offsets into file offsets;
// fills totals.
bool fixbank(uint8_t *bank, int32_t size, const ANIM_BankLayout &layout, const char *what, int16_t *totals) {
    // Raised even if the bank is then refused, which costs holders of decoded keyframes no more
    // than one needless decode.
    bankgeneration++;
    const int32_t tableBytes = layout.keyframes - layout.keyTables;
    const int32_t frameBytes = layout.bodyRecords - layout.keyframes;
    // The file must reach the start of the last area, which puts the fixed areas before it inside
    // the block and keeps that last area's size from being negative.
    if (size < layout.bodyAreas[5]) {
        bankerror("%s: %d bytes; the bank holds at least %d", what, size, layout.bodyAreas[5]);
        return false;
    }
    if (!checkskeletons(bank, what)) return false;
    const auto *skel = reinterpret_cast<const ANIM_Skeleton *>(bank + ANIM_SKELTABLE);
    // One flag for each 4-byte slot in the pointer area. Offsets are changed in place, so a bank
    // may go through this function only once, and one that fails halfway has to be thrown away.
    std::vector<bool> fixed(size_t(tableBytes / 4), false);
    for (int s = 0; s < layout.sequences; s++) {
        auto *h = reinterpret_cast<ANIM_SequenceHeader *>(bank + ANIM_HEADERS + 16 * s);
        if (!checkheader(h, skel[2].joints, what, s)) return false;
        // The offset must be a multiple of 4, as slots are numbered by dividing it by 4.
        if (h->keytable < 0 || (h->keytable & 3) || h->keytable > tableBytes - 4 * h->keyframes) {
            bankerror("%s: sequence %d's keyframe table lies outside its area", what, s);
            return false;
        }
        // Headers may share pointer tables; each pointer is fixed up once.
        const int32_t firstslot = h->keytable / 4;
        h->keytable += layout.keyTables;
        for (int k = 0; k < h->keyframes; k++) {
            int32_t at = rd32(bank + h->keytable + 4 * k);
            // Two headers with table offset 40 both start at slot 10. Without the flag the second
            // would add the keyframe base to pointers that already have it.
            if (!fixed[static_cast<size_t>(firstslot + k)]) {
                if (at < 0 || at >= frameBytes) {
                    bankerror("%s: sequence %d keyframe %d lies outside the keyframe area", what, s,
                              k);
                    return false;
                }
                at += layout.keyframes;
                wr32(bank + h->keytable + 4 * k, at);
                fixed[static_cast<size_t>(firstslot + k)] = true;
            }
        }
        // The body records follow the keyframes, so a run that would read into them is refused.
        const int32_t total = checkkeyframes(bank, layout.bodyRecords, h, what, s);
        if (total < 0) return false;
        totals[s] = static_cast<int16_t>(total);
    }
    return checkbodymodels(bank, size, layout, what);
}

// The same for a pitcher bank of size bytes.
bool fixpitcherbank(uint8_t *bank, int32_t size, const char *what, int16_t *totals) {
    bankgeneration++;
    if (size < 16) {
        bankerror("%s: %d bytes is too short for a pitcher bank", what, size);
        return false;
    }
    auto *head = reinterpret_cast<ANIM_PitcherBankHead *>(bank);
    if (head->count < 1) {
        bankerror("%s: holds %d sequences", what, head->count);
        return false;
    }
    // The file may hold more sequences than the game has room for; only the first
    // ANIM_PBANKSEQUENCES are checked and given lengths.
    const int used = head->count < ANIM_PBANKSEQUENCES ? head->count : ANIM_PBANKSEQUENCES;
    // The head itself takes the first 16 bytes, so the headers cannot start before that. Unlike
    // the main bank, this one carries its own area bases instead of following a fixed layout.
    if (head->headers < 16 || (head->headers & 3) || head->headers > size - 16 * used ||
        head->keytables < 0 || head->keytables > size || head->keyframes < 0 ||
        head->keyframes > size) {
        bankerror("%s: its tables lie outside the file", what);
        return false;
    }
    // Needs a loaded main bank; ANIM_LoadPitcherBankFile makes sure of that before coming here.
    const auto *skel = reinterpret_cast<const ANIM_Skeleton *>(ANIM_MotionBank + ANIM_SKELTABLE);
    std::vector<bool> fixed(static_cast<size_t>(size) / 4 + 1, false);
    for (int s = 0; s < used; s++) {
        auto *h = reinterpret_cast<ANIM_SequenceHeader *>(bank + head->headers + 16 * s);
        if (!checkheader(h, skel[2].joints, what, s)) return false;
        // checkheader also lets through the joint count of skeleton 2, which a pitcher's sequence
        // may not use.
        if (h->joints != ANIM_MAXJOINTS) {
            bankerror("%s: sequence %d is not for the player skeleton", what, s);
            return false;
        }
        // Added in 64 bits, since the base and the offset both come from the file and their sum
        // may not fit an int32.
        const int64_t table = int64_t{head->keytables} + h->keytable;
        if (h->keytable < 0 || (table & 3) || table > size - 4LL * h->keyframes) {
            bankerror("%s: sequence %d's keyframe table lies outside the file", what, s);
            return false;
        }
        h->keytable = static_cast<int32_t>(table);
        for (int k = 0; k < h->keyframes; k++) {
            const size_t slot = static_cast<size_t>(h->keytable / 4 + k);
            // Shared slots already hold a file offset and must not be rebased again. The flags are
            // numbered from the start of the file here, not from the start of a pointer area.
            if (fixed[slot]) continue;
            const int64_t at = int64_t{head->keyframes} + rd32(bank + h->keytable + 4 * k);
            if (rd32(bank + h->keytable + 4 * k) < 0 || at >= size) {
                bankerror("%s: sequence %d keyframe %d lies outside the file", what, s, k);
                return false;
            }
            wr32(bank + h->keytable + 4 * k, static_cast<int32_t>(at));
            fixed[slot] = true;
        }
        const int32_t total = checkkeyframes(bank, size, h, what, s);
        if (total < 0) return false;
        totals[s] = static_cast<int16_t>(total);
    }
    // Sequences the file does not hold get length 0, so no length from the previous pitcher's bank
    // survives.
    for (int s = used; s < ANIM_PBANKSEQUENCES; s++) totals[s] = 0;
    return true;
}

void releaseblock(void *&block) {
    if (block) releasememadr(block);
    block = nullptr;
}
// A typed pointer cannot bind to void *&, so the block is released through a local copy and the
// caller's pointer is cleared separately. Null is accepted.
template <typename T> void release(T *&block) {
    void *b = block;
    releaseblock(b);
    block = nullptr;
}

// Pitcher-bank reads go through one scratch block so that a failed load leaves the block
// the game plays from untouched.
uint8_t pbankscratch[ANIM_PBANKSIZE];

} // namespace

// Totals must have room for layout->sequences entries and may be partly filled when the answer is
// 0. A null argument answers 0 without setting ANIM_bankError.
int ANIM_FixBank(uint8_t *bank, int32_t size, const ANIM_BankLayout *layout, const char *what,
                 int16_t *totals) {
    if (!bank || !layout || !totals) return 0;
    return fixbank(bank, size, *layout, what, totals) ? 1 : 0;
}

int ANIM_DecodeKeyframe(int16_t *out, int count, const uint8_t *packed, int32_t available) {
    if (!out || !packed) return -1;
    return decode(out, count, packed, available);
}

// Builds everything beside the bank in use and swaps only at the end, so a failure at any step
// keeps the old bank and its lengths. For a moment both banks are in memory.
int ANIM_LoadMotionBankFile(const char *path) {
    int32_t size = 0;
    uint8_t *bank = readwholefile(path, nullptr, 0, &size);
    if (!bank) return 0;
    int16_t totals[ANIM_MAINSEQUENCES];
    if (!fixbank(bank, size, ANIM_mainBankLayout, path, totals)) {
        releasememadr(bank);
        return 0;
    }
    if (!ANIM_seqTotals) {
        ANIM_seqTotals = static_cast<int16_t *>(
            reservememadr("SeqTotals", 2 * ANIM_MAINSEQUENCES, defaultheapflags));
        if (!ANIM_seqTotals) {
            bankerror("no memory for SeqTotals");
            releasememadr(bank);
            return 0;
        }
    }
    // The lengths and the bank are replaced together, after the last step that can fail, so they
    // describe the same file.
    std::memcpy(ANIM_seqTotals, totals, sizeof totals);
    release(ANIM_MotionBank);
    ANIM_MotionBank = bank;
    ANIM_motionBankSize = size;
    // A pitcher bank was checked against the skeletons of the old main bank.
    ANIM_pitcherBankSize = 0;
    ANIM_pitcherBankId = -1;
    return 1;
}

// "PBankFile" and "PBankSeqTotals", reserved once.
static bool reservepitcherblocks() {
    if (!ANIM_PitcherBank)
        ANIM_PitcherBank =
            static_cast<uint8_t *>(reservememadr("PBankFile", ANIM_PBANKSIZE, defaultheapflags));
    if (!ANIM_pbankSeqTotals)
        ANIM_pbankSeqTotals = static_cast<int16_t *>(
            reservememadr("PBankSeqTotals", 2 * ANIM_PBANKSEQUENCES, defaultheapflags));
    if (ANIM_PitcherBank && ANIM_pbankSeqTotals) return true;
    bankerror("no memory for PBankFile");
    return false;
}

// The renderer decides which of the two bank files is loaded, so R3D_renderer must be set before
// the bank is read.
const char *ANIM_MotionBankName() { return R3D_renderer != 0 ? "bb99motx.mot" : "bb99mot.mot"; }

int ANIM_LoadMotionBank() {
    if (!ANIM_LoadMotionBankFile(INSTALL_DataPath(ANIM_MotionBankName()))) return 0;
    if (!reservepitcherblocks()) return 0;
    // Until a pitcher bank is loaded, its sequences have no length.
    ANIM_pbankSeqTotals[0] = ANIM_pbankSeqTotals[1] = 0;
    if (!R3D_AllocModelRends()) {
        bankerror("no memory to draw the body models of %s", ANIM_MotionBankName());
        return 0;
    }
    // Comes after the load because the pose block is sized from the new bank's skeletons.
    ANIM_InitActors();
    return 1;
}

int ANIM_LoadPitcherBankFile(const char *path, int32_t id) {
    if (!ANIM_MotionBank) {
        bankerror("%s: no main bank is loaded", path);
        return 0;
    }
    if (!reservepitcherblocks()) return 0;
    int32_t size = 0;
    if (!readwholefile(path, pbankscratch, ANIM_PBANKSIZE, &size)) return 0;
    int16_t totals[ANIM_PBANKSEQUENCES];
    if (!fixpitcherbank(pbankscratch, size, path, totals)) return 0;
    // The checked bank holds offsets and no addresses, so it stays valid when copied to another
    // block. From here on nothing can fail, and bytes, size, id and lengths change together.
    std::memcpy(ANIM_PitcherBank, pbankscratch, static_cast<size_t>(size));
    ANIM_pitcherBankSize = size;
    ANIM_pitcherBankId = id;
    std::memcpy(ANIM_pbankSeqTotals, totals, sizeof totals);
    return 1;
}

// Out needs room for 16 characters. Ratings 45 and 7 give id 4507 and "yp4507.mot"; the highest,
// 127 and 127, give 12827 and "yp127127.mot", which still fits, as the id does in the part's
// int16.
void ANIM_PitcherBankName(char *out, int *id) {
    if (ANIM_link.homeRunDerby && ANIM_link.homeRunDerby()) {
        std::strcpy(out, ANIM_DEFAULTPBANKNAME);
        *id = ANIM_DEFAULTPBANK;
        return;
    }
    int a = ANIM_link.pitcherRating ? ANIM_link.pitcherRating(77) : 0;
    int b = ANIM_link.pitcherRating ? ANIM_link.pitcherRating(78) : 0;
    // The ratings are 7-bit fields.
    a &= 127;
    b &= 127;
    *id = a * 100 + b;
    std::snprintf(out, 16, "yp%02d%02d.mot", a, b);
}

// Answers 1 once a usable bank is in place, even if it is the default one. The replay is reset
// only when a bank had to be changed, not on the early return.
int ANIM_LoadPitcherBank(int resetReplay) {
    const int pitcher = ANIM_link.currentPitcher ? ANIM_link.currentPitcher() : -1;
    if (pitcher < 0) return 0;
    char name[16];
    int id = 0;
    ANIM_PitcherBankName(name, &id);
    if (ANIM_link.pitcherBankLoading) ANIM_link.pitcherBankLoading(pitcher);
    ANIM_Part *part =
        ANIM_link.actorPart ? ANIM_link.actorPart(pitcher) : &ANIM_standInActors[pitcher].part;
    // The bank in the block, not only the one this pitcher last asked for, decides: both
    // sides' pitchers keep their own ids and take turns on the mound.
    if (id == ANIM_pitcherBankId && ANIM_pitcherBankSize > 0) {
        if (part) part->pitcherBankId = static_cast<int16_t>(id);
        return 1;
    }
    if (!ANIM_LoadPitcherBankFile(INSTALL_DataPath(name), id)) {
        // The loader has named the file it could not use. The pitcher takes the default
        // delivery bank (the derby pitcher's, which every data set builds), so that his
        // pitch can still be released; failing that the bank in place stays.
        std::fprintf(stderr, "[ANIM] %s: the pitcher takes the default delivery bank %s\n", name,
                     ANIM_DEFAULTPBANKNAME);
        id = ANIM_DEFAULTPBANK;
        // The default bank may already be in the block, for instance when the previous pitcher's
        // file failed too; then it is not read again.
        const bool inplace = ANIM_pitcherBankId == id && ANIM_pitcherBankSize > 0;
        if (!inplace && !ANIM_LoadPitcherBankFile(INSTALL_DataPath(ANIM_DEFAULTPBANKNAME), id))
            return 0;
    }
    if (part) part->pitcherBankId = static_cast<int16_t>(id);
    if (resetReplay && ANIM_link.replayReset) ANIM_link.replayReset();
    return 1;
}

// 0 means that there is no such sequence, since a bank with a rate of 0 does not pass its checks.
int ANIM_GetSequenceRate(int id) {
    const ANIM_SequenceHeader *h = ANIM_GetSequenceHeader(id);
    return h ? h->rate : 0;
}

// Answers a pointer into the bank itself, to be used only while ANIM_BankGeneration stays the
// same. The room reported is the distance to the end of the keyframe data, the same limit the
// checks used.
const uint8_t *ANIM_KeyframeBytes(int id, int k, int32_t *available) {
    const ANIM_SequenceHeader *h = ANIM_GetSequenceHeader(id);
    if (!h || k < 0 || k >= h->keyframes) return nullptr;
    const bool pitcher = id & ANIM_PITCHERBIT;
    const uint8_t *base = pitcher ? ANIM_PitcherBank : ANIM_MotionBank;
    const int32_t end = pitcher ? ANIM_pitcherBankSize : ANIM_BODYRECORDS;
    const int32_t at = rd32(base + h->keytable + 4 * k);
    if (available) *available = end - at;
    return base + at;
}

uint32_t ANIM_BankGeneration() { return bankgeneration; }

const ANIM_BodyModel *ANIM_GetBodyModel(int index) {
    if (!ANIM_MotionBank || index < 0 || index >= ANIM_BODYMODELS) return nullptr;
    // Steps by the size of ANIM_BodyModel, while checkbodymodels steps by 40 bytes, so the struct
    // has to stay at ten 32-bit words.
    return reinterpret_cast<const ANIM_BodyModel *>(ANIM_MotionBank + ANIM_BODYRECORDS) + index;
}

// Can be called with nothing loaded, or twice: release skips null pointers and clears each one it
// frees.
void ANIM_FreeMotionBank() {
    bankgeneration++;
    R3D_FreeModelRends();
    release(ANIM_animAngles);
    release(ANIM_MotionBank);
    ANIM_motionBankSize = 0;
    release(ANIM_seqTotals);
    release(ANIM_PitcherBank);
    ANIM_pitcherBankSize = 0;
    ANIM_pitcherBankId = -1;
    release(ANIM_pbankSeqTotals);
    for (ANIM_StandInActor &a : ANIM_standInActors) {
        // These handles are offsets into the pose block just released, so they go back to 0,
        // meaning none.
        a.part.jointAngles = a.part.jointPositions = a.part.boneMatrices = 0;
        a.part.poseJoints = 0;
    }
}

// ---------------------------------------------------------------------------------------
// Parts and pose buffers.

ANIM_StandInActor ANIM_standInActors[26];

static ANIM_Part *actorpart(int actor) {
    if (ANIM_link.actorPart) return ANIM_link.actorPart(actor);
    return &ANIM_standInActors[actor].part;
}

// A draw from 0 to 1023, or 0 when no random source is linked.
static int32_t low10() { return (ANIM_link.random15 ? ANIM_link.random15() : 0) & 1023; }

// Puts the 26 actors back to their starting state and deals out the pose block: 0 to 19 are
// players on skeleton 1, 20 to 23 umpires on skeleton 2, 24 and 25 coaches. Without a main bank
// the default joint counts are used.
void ANIM_InitActors() {
    release(ANIM_animAngles);
    const ANIM_Skeleton *s1 = ANIM_GetSkeleton(1), *s2 = ANIM_GetSkeleton(2);
    const int j1 = s1 ? s1->joints : ANIM_MAXJOINTS, j2 = s2 ? s2->joints : ANIM_UMPIREJOINTS;
    // Each joint takes 64 bytes: 8 for angles, 8 for positions, 48 for its matrix. With 20 and 15
    // joints the total is 460 and the block 29440 bytes.
    const int total = 20 * j1 + 4 * j2;
    ANIM_animAngles =
        static_cast<uint8_t *>(reservememadr("AnimAngles", 64 * total, defaultheapflags));
    // The heap hands back the last game's poses: a game starts from none, as the head turn
    // reads the pose before the first one is worked out.
    if (ANIM_animAngles) std::memset(ANIM_animAngles, 0, size_t(64) * size_t(total));
    int running = 0;
    for (int actor = 0; actor < 26; actor++) {
        ANIM_Part *part = actorpart(actor);
        if (!part) continue;
        // Clears everything first; the lines below set only the fields whose starting value is not
        // zero, along with a few zeros spelled out.
        std::memset(part, 0, sizeof *part);
        part->sequence = -1;
        part->facing = 640;
        part->speed = 0x10000;
        part->nextSequence = ANIM_NOSEQUENCE;
        part->nextFacing = 0;
        part->nextStride = 0x10000;
        part->callbackFrame = -1;
        part->lastSequence = -1;
        part->lastFrame = -1;
        part->bonesDirty = 1;
        part->bonesFacing = -1;
        // No keyframe index is negative, so -1 matches none of them.
        part->keyIndex = -1;
        part->decodedTicks = -1;
        part->pitcherBankId = -1;
        const int joints = actor < 20 ? j1 : j2;
        part->skeleton = actor < 20 ? 1 : 2;
        if (actor < 20) {
            // Owner numbers start at 1 within each group, so the 0 left by the memset in the other
            // owner fields means that the part is not of that kind.
            part->ownerPlayer = static_cast<uint32_t>(actor + 1);
            int32_t width = 0x10000, body = 0x10000;
            if (ANIM_link.playerScales) ANIM_link.playerScales(actor, &width, &body);
            part->widthScale = width;
            part->bodyScale = part->strideScale = body;
        } else if (actor < 24) {
            part->ownerUmpire = static_cast<uint32_t>(actor - 19);
            // Adding two draws and taking away two gives -2046 to 2046, most often near the
            // middle. The body scale thus varies by up to 16368 around 0x10000, the width below by
            // up to 8184 around 0x16666. Without a random source both stay at their centre.
            const int32_t r1 = low10(), r2 = low10(), r3 = low10(), r4 = low10();
            part->bodyScale = part->strideScale = 0x10000 + 8 * (r1 + r2 - r3 - r4);
            const int32_t r5 = low10(), r6 = low10(), r7 = low10(), r8 = low10();
            part->widthScale = 0x16666 + 4 * (r5 + r6 - r7 - r8);
        } else {
            part->ownerCoach = static_cast<uint32_t>(actor - 23);
            part->bodyScale = part->strideScale = part->widthScale = 0x10000;
        }
        part->nextStride = part->bodyScale;
        // Coaches stay inactive and own no pose buffers.
        if (actor < 24 && ANIM_animAngles) {
            part->poseJoints = static_cast<uint8_t>(joints);
            // The block holds all angles, then all positions, then all matrices. Handles are byte
            // offsets plus one, so that 0 can mean none. If players have 20 joints, actor 1 starts
            // at joint 20 and its angles get handle 161.
            part->jointAngles = static_cast<uint32_t>(8 * running + 1);
            part->jointPositions = static_cast<uint32_t>(8 * (total + running) + 1);
            part->boneMatrices = static_cast<uint32_t>(16 * total + 48 * running + 1);
            // Advances only for actors given buffers. An actor without a part leaves its share
            // unused, so the total still covers everyone.
            running += joints;
        }
    }
}
