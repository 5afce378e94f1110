// The crowd ambience: the endless stadium bed of up to eight looping layer patches from one
// bank, whose volumes and pitch bends follow one crowd level 0..511. The level mixes an
// intensity that wanders between a low and a high band, swells on cues and decays again,
// with a mix level the game's crowd model sets. A definition block ("CRDl", version 2)
// gives the layers, the wander, the cues and a volume and a bend curve per layer; the
// ambience runs as the sound server's crowd hook.
#pragma once

#include "snd.h"

#include <cstddef>
#include <cstdint>

struct SNDCROWDCUE {
    uint8_t present; // 0: no cue
    int8_t patch;    // one-shot patch in the crowd bank, negative: none
    uint16_t reserved;
    int16_t amount;  // swell amount, level units
    int16_t ceiling; // swell ceiling, level units
    int32_t step;    // swell step per tick, 16.16 level units
    int32_t decay;   // the decay lasts (decay x 33) >> 16 ticks, at least 1
};
static_assert(sizeof(SNDCROWDCUE) == 16);

constexpr int SNDCROWD_LAYERS = 8;
constexpr int SNDCROWD_CUES = 16;
constexpr int SNDCROWD_CURVE = 512; // signed bytes, indexed by the crowd level
constexpr int SNDCROWD_MAXLEVEL = 511;

struct SNDCROWD {
    char tag[4];     // "CRDl"
    uint8_t version; // 2
    uint8_t fixedup; // 0 in the file; 1 once set
    uint8_t firstcue;
    uint8_t mix; // 0..100: the weight of the game's mix level against the intensity
    int16_t low, lowspread;
    int32_t fall, fallspread; // ticks
    int16_t high, highspread;
    int32_t rise, risespread;       // ticks
    int8_t layers[SNDCROWD_LAYERS]; // patch numbers in the crowd bank, negative: none
    SNDCROWDCUE cues[SNDCROWD_CUES];
    int32_t volcurves[SNDCROWD_LAYERS];  // offsets, each from its own field
    int32_t bendcurves[SNDCROWD_LAYERS]; // offsets, each from its own field
};
static_assert(sizeof(SNDCROWD) == 360);
static_assert(offsetof(SNDCROWD, low) == 8 && offsetof(SNDCROWD, fall) == 12);
static_assert(offsetof(SNDCROWD, high) == 20 && offsetof(SNDCROWD, rise) == 24);
static_assert(offsetof(SNDCROWD, layers) == 32 && offsetof(SNDCROWD, cues) == 40);
static_assert(offsetof(SNDCROWD, volcurves) == 296 && offsetof(SNDCROWD, bendcurves) == 328);

// Ambience states.
enum : uint8_t {
    SNDCROWD_NONE = 0,
    SNDCROWD_SET = 1,
    SNDCROWD_PLAYING = 2,
    SNDCROWD_FADED = 3, // layers stopped
    SNDCROWD_FADING = 4,
};

// Sets a definition held in the library's memory (its size is the block's); -1 when one is
// set, -7 without "CRDl" or with curves outside the block, -11 for another version.
int32_t SNDcrowdset(int32_t slot, SNDCROWD *definition);
// The same for a definition of the given bytes.
int32_t SNDcrowdsetsized(int32_t slot, SNDCROWD *definition, int32_t bytes);
int32_t SNDcrowdstart(int32_t volume);
int32_t SNDcrowdcue(int32_t cue);
// Sets the mix target (0..511); one atomic word, no lock.
int32_t SNDcrowdmix(int32_t level);
// Sets the master volume (0..127); atomic words, no lock, whether or not sound is started.
int32_t SNDcrowdvol(int32_t volume);
// Fades the crowd ambience out over the ticks.
int32_t SNDcrowdfadeout(int32_t ticks);
int32_t SNDcrowdfadein(int32_t ticks);
int32_t SNDcrowdstop();

// The ambience tick (the sound server's crowd hook).
void iSNDcrowdtick();

// What tests and tools read back.
struct SNDCROWDINFO {
    int32_t state;
    int32_t master;    // 16.16
    int32_t intensity; // 16.16
    int32_t target;    // 16.16
    int32_t phase;
    int32_t mix;   // current mix level
    int32_t level; // crowd level
    int32_t weighta, weightb;
    int32_t layercount;
    SNDHANDLE layers[SNDCROWD_LAYERS];
    int32_t sentvolume[SNDCROWD_LAYERS]; // 255: none yet
    int32_t sentbend[SNDCROWD_LAYERS];
    int32_t sends; // volume and bend changes sent to the layers since the start
};
SNDCROWDINFO iSNDcrowdinfo();
