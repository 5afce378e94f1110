// fe99mot.mot, the create screen's preview model: a file taken has every offset turned into
// one inside the image, every key decoding to its sequence's values, every face's corners
// and texture slot in range and lengths that are the sums of the keys' durations; a refused
// one says why.
#include "femdl.h"

#include <cstring>
#include <vector>

// What the bank module asks of the program around it, which the check never reaches.
int R3D_renderer = 0;
int R3D_AllocModelRends() { return 1; }
void R3D_FreeModelRends() {}
const char *INSTALL_DataPath(const char *name) { return name; }
ANIM_GameLink ANIM_link{};

namespace {

int32_t word(const std::vector<uint8_t> &b, int32_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
int16_t half(const std::vector<uint8_t> &b, int32_t at) {
    int16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 18) return 0;
    std::vector<uint8_t> image(data, data + size);
    uint16_t totals[FEMDL_SEQUENCES];
    ANIM_bankError[0] = 0;
    if (!FEMDL_CheckMotion(image.data(), int32_t(size), totals)) {
        if (!ANIM_bankError[0]) __builtin_trap();
        return 0;
    }
    const int32_t n = int32_t(size);
    for (int s = 0; s < FEMDL_SEQUENCES; s++) {
        const int32_t h = FEMDL_SEQUENCERECORDS + 16 * s;
        const int joints = half(image, h), keys = half(image, h + 6);
        const int32_t table = word(image, h + 12);
        if (table < FEMDL_KEYLISTS || table + 4 * keys > FEMDL_KEYS) __builtin_trap();
        uint32_t total = 0;
        for (int k = 0; k < keys; k++) {
            const int32_t at = word(image, table + 4 * k);
            if (at < FEMDL_KEYS || at >= FEMDL_BODYRECORDS) __builtin_trap();
            int16_t values[3 * ANIM_MAXJOINTS + 4];
            if (ANIM_DecodeKeyframe(values, 3 * joints + 4, image.data() + at, FEMDL_BODYRECORDS - at) < 0)
                __builtin_trap();
            total += 1u << (values[3 * joints + 3] & 0xFF);
        }
        if (total != totals[s]) __builtin_trap();
    }
    for (int m = 0; m < FEMDL_BODYMODELS; m++) {
        const int32_t r = FEMDL_BODYRECORDS + 40 * m;
        const int vertices = uint32_t(word(image, r)) >> 16;
        const struct {
            int32_t count, at, stride, corners, slot;
        } faces[2] = {{word(image, r + 24), word(image, r + 28), ANIM_TRIANGLEBYTES, 3, 6},
                      {word(image, r + 32), word(image, r + 36), ANIM_QUADBYTES, 4, 16}};
        for (const auto &f : faces)
            for (int32_t i = 0; i < f.count; i++) {
                const int32_t at = f.at + f.stride * i;
                if (at < FEMDL_TRIANGLES || at + f.stride > n) __builtin_trap();
                for (int c = 0; c < f.corners; c++)
                    if (half(image, at + 2 * c) < 0 || half(image, at + 2 * c) >= vertices) __builtin_trap();
                if (half(image, at + f.slot) < 0 || half(image, at + f.slot) >= FEMDL_TEXTURESLOTS) __builtin_trap();
            }
    }
    return 0;
}
