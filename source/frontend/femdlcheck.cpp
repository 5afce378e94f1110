// The preview model's motion file: its check, which needs nothing of the figure's drawing
// (the fuzz target builds it alone).
#include "femdl.h"

#include <cstdio>
#include <cstring>

namespace {

int16_t rd16(const uint8_t *p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

bool refuse(const char *fmt, int a, int b) {
    std::snprintf(ANIM_bankError, sizeof ANIM_bankError, fmt, a, b);
    std::fprintf(stderr, "[FEMDL] %s\n", ANIM_bankError);
    return false;
}

// Every face of the body models names a texture slot of the preview, and the figure plays
// the sequences on the player skeleton.
bool checkpreview(const uint8_t *image) {
    const auto *skel = reinterpret_cast<const ANIM_Skeleton *>(image + FEMDL_SKELETONS);
    for (int s = 0; s < FEMDL_SEQUENCES; s++) {
        const auto *h = reinterpret_cast<const ANIM_SequenceHeader *>(image + FEMDL_SEQUENCERECORDS + 16 * s);
        if (h->joints != skel[1].joints) return refuse("fe99mot.mot: sequence %d has %d joints", s, h->joints);
    }
    for (int m = 0; m < FEMDL_BODYMODELS; m++) {
        const auto *b = reinterpret_cast<const ANIM_BodyModel *>(image + FEMDL_BODYRECORDS + 40 * m);
        const struct {
            int32_t count, at, stride, slot;
        } tables[2] = {{b->word[6], b->word[7], ANIM_TRIANGLEBYTES, 6}, {b->word[8], b->word[9], ANIM_QUADBYTES, 16}};
        for (const auto &t : tables)
            for (int32_t f = 0; f < t.count; f++) {
                const int16_t slot = rd16(image + t.at + t.stride * f + t.slot);
                if (slot < 0 || slot >= FEMDL_TEXTURESLOTS)
                    return refuse("fe99mot.mot: body model %d draws a face with texture slot %d", m, slot);
            }
    }
    return true;
}

} // namespace

int FEMDL_CheckMotion(uint8_t *image, int32_t size, uint16_t totals[FEMDL_SEQUENCES]) {
    if (!image || !totals) return refuse("fe99mot.mot: no file image (%d bytes)", size, 0);
    int16_t lengths[FEMDL_SEQUENCES];
    if (!ANIM_FixBank(image, size, &FEMDL_motionLayout, FEMDL_MOTIONFILE, lengths) || !checkpreview(image))
        return 0;
    for (int s = 0; s < FEMDL_SEQUENCES; s++) totals[s] = uint16_t(lengths[s]);
    return 1;
}
