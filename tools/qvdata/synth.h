// The data builder's synthesiser: a sound is a recipe of layers (tones, noise, plucked
// strings, babbling voices, claps, formant bursts) rendered deterministically (every
// random layer has its own seed). The sound banks and the music scores share it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SYNTHLAYER {
    std::string kind; // sine, square, saw, noise, pluck, babble, clap, formant
    double hz = 0, to = 0, level = 0, attack = 0, decay = 0, cutoff = 0;
    uint32_t seed = 1;
    double vibrato = 0, depth = 0; // sine: vibrato rate (Hz) and depth (fraction of the pitch)
    int voices = 8;                // babble: voices
    double syllable = 0.18;        // babble: seconds a syllable (varied per syllable)
    double sync = 0;               // babble: beats a minute the voices chant together, 0 free
    double glide = 0;              // babble: pitch change across a syllable (fraction)
    double rate = 4;               // clap: claps a second
    double width = 150;            // formant and clap: bandwidth in Hz
};

struct SYNTHRECIPE {
    int32_t rate = 22050, channels = 1;
    double seconds = 0;
    bool loop = false;
    double fade = 0; // looped: seconds of the end cross-faded into the start
    std::string speech;
    std::vector<SYNTHLAYER> layers;
};

// The layer kinds a recipe line may start with.
bool SYNTH_IsLayer(const std::string &head);
// A layer from its line: the kind, its pitch word and its options; false with the reason.
bool SYNTH_Layer(const std::string &head, const std::vector<std::string> &words,
                 std::map<std::string, std::string> &options, SYNTHLAYER &layer,
                 std::string &error);
// One voice of the recipe, unscaled (1.0 full scale), with the loop cross-fade made.
std::vector<double> SYNTH_Mono(const SYNTHRECIPE &recipe);
// 16-bit samples (interleaved when stereo: the right channel runs a little behind for
// width); one-shots fade out over their last 5 ms. peak is the largest magnitude.
std::vector<int16_t> SYNTH_Render(const SYNTHRECIPE &recipe, double &peak);
