// The packed player and pitcher ratings: attribute access by id, packing from the player
// file, delivery motions and the body scale of a player's figure.
#include "playerdb.h"

#include <cstdint>

static bool isplayerid(int id) { return id >= 0 && id < PLAYERDB_RATINGATTRIBUTES; }
static bool ispitcherid(int id) {
    return id >= PLAYERDB_FIRSTPITCHERATTRIBUTE && id < PLAYERDB_PACKEDATTRIBUTES;
}

static int getfield(const uint32_t *words, int id) {
    const PLAYERDB_PackedDesc &d = PLAYERDB_packedFields[id];
    return static_cast<int>(PLAYERDB_GetBits(words[d.word], d.bit, d.width));
}

static void setfield(uint32_t *words, int id, uint32_t value) {
    const PLAYERDB_PackedDesc &d = PLAYERDB_packedFields[id];
    words[d.word] = PLAYERDB_SetBits(words[d.word], d.bit, d.width, value);
}

int PLAYERDB_GetAttribute(const PLAYERDB_PlayerRatings *ratings, int id) {
    return isplayerid(id) ? getfield(ratings->w, id) : 0;
}

int PLAYERDB_GetPitcherAttribute(const PLAYERDB_PitcherRatings *ratings, int id) {
    return ispitcherid(id) ? getfield(ratings->v, id) : 0;
}

void PLAYERDB_SetAttribute(PLAYERDB_PlayerRatings *ratings, int id, int value) {
    if (isplayerid(id)) setfield(ratings->w, id, static_cast<uint32_t>(value));
}

void PLAYERDB_SetPitcherAttribute(PLAYERDB_PitcherRatings *ratings, int id, int value) {
    if (ispitcherid(id)) setfield(ratings->v, id, static_cast<uint32_t>(value));
}

// Fills the fields of ids first..last - 1 from the record as their descriptors say.
static void pack(uint32_t *words, const PLAYERDB_FileRecord *record, int first, int last) {
    for (int id = first; id < last; id++) {
        const PLAYERDB_PackedDesc &d = PLAYERDB_packedFields[id];
        const uint32_t source =
            d.source >= 0 ? static_cast<uint32_t>(PLAYERDB_GetFileAttribute(record, d.source, 0))
                          : 0;
        switch (d.kind) {
            case PLAYERDB_PACKCOPY:
            case PLAYERDB_PACKTEAM: // the 6-bit club leaves bits 28-29 of the team field 0
                setfield(words, id, source);
                break;
            case PLAYERDB_PACKWEIGHT: // codes below 100 stand for 256 pounds and more
                setfield(words, id, source < 100 ? source + 256 : source);
                break;
            case PLAYERDB_PACKENERGY: // a stamina above 99 still gives at most a full byte
                setfield(words, id, source >= 99 ? 255 : source * 255 / 99);
                break;
            case PLAYERDB_PACKZERO: setfield(words, id, 0); break;
            default: // game state the packing keeps
                break;
        }
    }
}

PLAYERDB_PlayerRatings *PLAYERDB_PackRatings(PLAYERDB_PlayerRatings *destination,
                                             const PLAYERDB_FileRecord *record) {
    pack(destination->w, record, 0, PLAYERDB_RATINGATTRIBUTES);
    return destination;
}

void PLAYERDB_PackRatingsById(int id, PLAYERDB_PlayerRatings *destination) {
    if (!PLAYERDB_file.block || id < 0 || id >= PLAYERDB_FILEPLAYERS) return;
    PLAYERDB_PackRatings(destination, PLAYERDB_GetRecord(id));
}

PLAYERDB_PitcherRatings *PLAYERDB_PackPitcherRatings(PLAYERDB_PitcherRatings *destination,
                                                     const PLAYERDB_FileRecord *record) {
    pack(destination->v, record, PLAYERDB_FIRSTPITCHERATTRIBUTE, PLAYERDB_PACKEDATTRIBUTES);
    return destination;
}

void PLAYERDB_PackPitcherRatingsById(int id, PLAYERDB_PitcherRatings *destination) {
    if (!PLAYERDB_file.block || id < 0 || id >= PLAYERDB_file.pitcherCount) return;
    PLAYERDB_PackPitcherRatings(destination, PLAYERDB_GetRecord(id));
}

// Delivery style flags in motion number order: windup motions 0..7, then the set-position
// motions 8..12, which are also the stretch motions 0..4.
static constexpr int motionflags[13] = {69, 70, 71, 72, 73, 74, 75, 76, 64, 65, 66, 67, 68};

int PLAYERDB_MotionNumber(const PLAYERDB_PitcherRatings *ratings) {
    for (int m = 0; m < 13; m++)
        if (PLAYERDB_GetPitcherAttribute(ratings, motionflags[m])) return m;
    return 0;
}

int PLAYERDB_StretchMotionNumber(const PLAYERDB_PitcherRatings *ratings) {
    for (int m = 8; m < 13; m++)
        if (PLAYERDB_GetPitcherAttribute(ratings, motionflags[m])) return m - 8;
    return 0;
}

void PLAYERDB_SetAllStarPosition(int team, int slot, PLAYERDB_PlayerRatings *ratings) {
    const int position = PLAYERDB_AllStarPosition(team, slot);
    if (position >= 0) PLAYERDB_SetAttribute(ratings, 9, position);
}

// 16.16 product rounded by the first dropped bit, and 16.16 quotient truncated.
static int32_t fixmul(int64_t a, int64_t b) {
    const int64_t p = a * b;
    return static_cast<int32_t>((p >> 16) + ((p >> 15) & 1));
}
static int32_t fixdiv(int64_t a, int64_t b) { return static_cast<int32_t>(a * 65536 / b); }

void PLAYERDB_BodyScale(int32_t *heightScale, int32_t *widthScale, int height, int weight) {
    if (height <= 0) {
        *heightScale = *widthScale = 0;
        return;
    }
    constexpr int32_t ONE = 0x10000;
    const int32_t h = static_cast<int32_t>(int64_t(height) * ONE / 71);
    const int32_t w0 = static_cast<int32_t>(int64_t(weight) * 71 * ONE / (175 * int64_t(height)));
    const int32_t w1 = fixmul(w0 - ONE, 0xCCCC) + ONE;
    const int32_t d = fixdiv(w1, h) - ONE;
    int32_t factor;
    if (d <= 0)
        factor = 0xA000 - fixdiv(0x2400, d - 0x6000); // 0.625 - 0.140625 / (d - 0.375)
    else
        factor = 0x24000 -
                 fixdiv(0x19000, fixmul(0x12666, d) + 0x14000); // 2.25 - 1.5625 / (1.15 d + 1.25)
    *heightScale = h;
    *widthScale = fixmul(factor, h);
}
