// The preview model's motion file.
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

// ---- The preview's figure ----

#include "install.h"
#include "loadfile.h"
#include "mem.h"
#include "playerdb.h"

#include <algorithm>

FEMDL_Def *FEMDL_def = nullptr;

namespace {

FEMDL_Def *&D = FEMDL_def;

constexpr int32_t fullBodyCamera[FEMDL_CAMERAVALUES] = {0, 288, 1120, 0, 32768, 0, 5461, 4095};
constexpr int32_t HALFTURN = 512, FACETURN = 100;

void release(void *block) {
    if (block) releasememadr(block);
}

int sequenceRate(int s) {
    uint16_t rate;
    std::memcpy(&rate, D->motion + FEMDL_SEQUENCERECORDS + 16 * s + 2, 2);
    return rate;
}

void startSequence(int s, int loops) {
    D->sequence = s;
    D->loops = loops;
    D->tick = 0;
    D->position16 = 0;
    D->length = D->seqTotals[s];
}

// The outfit: batting, or by position the catcher's (position 0) or the fielder's.
void applyOutfit(int pose) { D->pose = pose; }
int outfitByPosition() { return D->position == 0 ? FEMDL_POSECATCHER : FEMDL_POSEFIELDER; }

// A view change: the sequence from tick 0, the hand, and both glides from where they are.
void setView(int view, const int32_t *camera, int32_t spin, int sequence, int loops, int mirrored, int pose) {
    if (!D) return;
    if (D->view == view) {
        applyOutfit(pose);
        return;
    }
    D->view = view;
    startSequence(sequence, loops);
    D->mirrored = mirrored;
    std::copy(D->camera, D->camera + FEMDL_CAMERAVALUES, D->cameraFrom);
    std::copy(camera, camera + FEMDL_CAMERAVALUES, D->cameraTo);
    D->cameraProgress = 0;
    D->spinFrom = D->spin;
    D->spinTo = spin;
    D->spinProgress = 0;
    applyOutfit(pose);
}

void backCamera(int32_t *camera) {
    std::copy(fullBodyCamera, fullBodyCamera + FEMDL_CAMERAVALUES, camera);
    camera[1] = int32_t(int64_t{384} * D->heightScale / FEMDL_ONE);
    camera[2] = 512;
}

int32_t glide(int32_t e, int32_t from, int32_t to) {
    return int32_t((int64_t{e} * to + int64_t{FEMDL_ONE - e} * from + FEMDL_ONE / 2) >> 16);
}

} // namespace

int FEMDL_Init() {
    FEMDL_Free();
    D = static_cast<FEMDL_Def *>(reservememadr("MdlDef", int32_t(sizeof(FEMDL_Def)), defaultheapflags));
    if (!D) return 0;
    std::memset(D, 0, sizeof *D);
    const char *path = INSTALL_DataPath(FEMDL_MOTIONFILE);
    D->motionSize = fileexists(path) ? getfilesize(path) : 0;
    D->motion = D->motionSize > 0 ? static_cast<uint8_t *>(loadfilequiet(path, defaultheapflags)) : nullptr;
    D->seqTotals = static_cast<uint16_t *>(reservememadr("FESeqTotals", 2 * FEMDL_SEQUENCES, defaultheapflags));
    if (!D->motion || !D->seqTotals || !FEMDL_CheckMotion(D->motion, D->motionSize, D->seqTotals)) {
        std::fprintf(stderr, "[FEMDL] %s cannot be used: the preview stays empty\n", path);
        FEMDL_Free();
        return 0;
    }
    D->weight = 200;
    D->height = 72;
    PLAYERDB_BodyScale(&D->heightScale, &D->widthScale, D->height, D->weight);
    D->pose = FEMDL_POSEBATTING;
    startSequence(FEMDL_IDLE, 1);
    std::copy(fullBodyCamera, fullBodyCamera + FEMDL_CAMERAVALUES, D->camera);
    std::copy(fullBodyCamera, fullBodyCamera + FEMDL_CAMERAVALUES, D->cameraFrom);
    std::copy(fullBodyCamera, fullBodyCamera + FEMDL_CAMERAVALUES, D->cameraTo);
    D->cameraProgress = D->spinProgress = FEMDL_ONE;
    FEMDL_ViewFullBody();
    return 1;
}

void FEMDL_Free() {
    if (!D) return;
    release(D->motion);
    release(D->seqTotals);
    release(D);
    D = nullptr;
}

int32_t FEMDL_Ease(int32_t p) {
    const int64_t sq = int64_t{p} * p >> 16;
    return p < FEMDL_ONE / 2 ? int32_t(2 * sq) : int32_t(4 * int64_t{p} - 2 * sq - FEMDL_ONE);
}

void FEMDL_Advance(int ticks) {
    if (!D || ticks <= 0) return;
    const int64_t span = int64_t{D->length} * FEMDL_ONE;
    int64_t position = D->position16 + int64_t{ticks} * sequenceRate(D->sequence) * FEMDL_ONE / 1200;
    if ((position >> 16) != D->tick) {
        if (position >= span && D->loops) {
            // A switch hitter changes sides each time the stance comes round.
            if (D->view == FEMDL_VIEWBATTING && D->bats == 2) D->mirrored ^= 1;
            position %= span;
        } else if (position >= span) {
            position = span - 1;
        }
        D->tick = int32_t(position >> 16);
    }
    D->position16 = int32_t(position);
    const int32_t e = FEMDL_Ease(D->cameraProgress);
    for (int i = 0; i < FEMDL_CAMERAVALUES; i++) D->camera[i] = glide(e, D->cameraFrom[i], D->cameraTo[i]);
    D->cameraProgress = std::min(FEMDL_ONE, D->cameraProgress + FEMDL_GLIDESTEP * ticks);
    D->spin = glide(FEMDL_Ease(D->spinProgress), D->spinFrom, D->spinTo);
    D->spinProgress = std::min(FEMDL_ONE, D->spinProgress + FEMDL_GLIDESTEP * ticks);
}

void FEMDL_ViewFullBody() {
    if (D) setView(FEMDL_VIEWFULLBODY, fullBodyCamera, 0, FEMDL_IDLE, 1, D->throws, outfitByPosition());
}

void FEMDL_ViewBatting() {
    if (D) setView(FEMDL_VIEWBATTING, fullBodyCamera, 0, FEMDL_STANCE, 1, D->bats == 1, FEMDL_POSEBATTING);
}

void FEMDL_ViewBack() {
    if (!D) return;
    int32_t camera[FEMDL_CAMERAVALUES];
    backCamera(camera);
    setView(FEMDL_VIEWBACK, camera, HALFTURN, FEMDL_IDLE, 0, D->throws, outfitByPosition());
}

void FEMDL_ViewFace() {
    if (!D) return;
    int32_t camera[FEMDL_CAMERAVALUES];
    backCamera(camera);
    setView(FEMDL_VIEWFACE, camera, D->throws ? -FACETURN : FACETURN, FEMDL_IDLE, 0, D->throws,
            FEMDL_POSEFIELDER);
}

void FEMDL_SetPosition(int position) {
    if (!D || D->position == position) return;
    D->position = position;
    if (D->view == FEMDL_VIEWFULLBODY) applyOutfit(outfitByPosition());
}

void FEMDL_SetThrows(int throws) {
    if (!D || D->throws == throws) return;
    D->throws = throws;
    if (D->pose == FEMDL_POSECATCHER || D->pose == FEMDL_POSEFIELDER) D->mirrored = throws;
}

void FEMDL_SetBats(int bats) {
    if (!D || D->bats == bats) return;
    D->bats = bats;
    if (D->pose == FEMDL_POSEBATTING && bats != 2) D->mirrored = bats;
}

void FEMDL_SetBody(int weight, int heightInches) {
    if (!D || (D->weight == weight && D->height == heightInches)) return;
    D->weight = weight;
    D->height = heightInches;
    PLAYERDB_BodyScale(&D->heightScale, &D->widthScale, heightInches, weight);
}
