// The data builder's synthesiser (see synth.h).
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Builds sound effects from layers of simple sources. A recipe line's words become a layer with
// its options checked, the layers are summed into one floating-point buffer, and rendering turns
// that buffer into interleaved 16-bit samples. Babble and claps fill the buffer in functions of
// their own, while the other kinds share a per-sample loop with a filter and an envelope.
// Randomness comes from each layer's seed, so the same recipe gives the same sound again.
struct RANDOM {
    uint32_t state;
    explicit RANDOM(uint32_t seed) : state(seed * 2654435761u + 1) {}
    uint32_t next() { return state = state * 1664525u + 1013904223u; }
    // Uses the upper 24 bits, as the low bits of such a generator repeat quickly; dividing by 2^24
    // means 1 itself is not reached.
    double unit() { return static_cast<double>(next() >> 8) / 16777216.0; } // 0..1
    double signedunit() { return 2 * unit() - 1; }
};

// A two-pole resonator: a band around hz, width wide.
struct RESONATOR {
    // The last two outputs, y1 and y2, survive a new tuning, so a voice can change vowel without
    // its sound restarting.
    double a1 = 0, a2 = 0, gain = 0, y1 = 0, y2 = 0;
    // A positive width keeps r below 1, which makes the ringing die away; a narrower band rings
    // longer. A width of 90 at a rate of 22,050 gives r of about 0.987 and a gain of about 0.013.
    void tune(double hz, double width, double rate) {
        const double r = std::exp(-M_PI * width / rate);
        a1 = 2 * r * std::cos(2 * M_PI * hz / rate);
        a2 = -r * r;
        gain = 1 - r;
    }
    double step(double x) {
        const double y = gain * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Vowel formant pairs (Hz).
constexpr double VOWELS[][2] = {{730, 1090}, {530, 1840}, {270, 2290}, {570, 840},
                                {440, 1020}, {300, 870},  {660, 1720}, {490, 1350}};

// Many voices at once, each a pulse train through two formants that change every
// syllable, with syllables voiced or not at random (or on the beat when they chant).
void babble(const SYNTHLAYER &l, int32_t rate, std::vector<double> &out) {
    RANDOM rnd(l.seed);
    const auto frames = static_cast<int32_t>(out.size());
    // Unrelated voices add in power rather than amplitude, so dividing by the square root keeps
    // the loudness about even: 16 voices are scaled by 0.25 each.
    const double scale = 1.0 / std::sqrt(std::max(1, l.voices));
    for (int v = 0; v < l.voices; v++) {
        // Spreads the voices from 0.75 to 1.35 times the layer's pitch, so 100 Hz gives 75 to 135.
        const double pitch = l.hz * (0.75 + 0.6 * rnd.unit());
        RESONATOR f1, f2;
        double phase = rnd.unit(), env = 0;
        int32_t next = 0, length = 1;
        double from = 0, gain = 0;
        // Frames per beat, with sync in beats per minute: 120 at a rate of 22,050 gives 11,025.
        // Zero means free, random syllables.
        const double beat = l.sync > 0 ? 60.0 / l.sync * rate : 0;
        int32_t at = static_cast<int32_t>(rnd.unit() * rate * l.syllable);
        for (int32_t i = 0; i < frames; i++) {
            if (i >= next) {
                const auto *vowel = VOWELS[rnd.next() % 8];
                f1.tune(vowel[0] * (0.9 + 0.2 * rnd.unit()), 90, rate);
                f2.tune(vowel[1] * (0.9 + 0.2 * rnd.unit()), 140, rate);
                length =
                    beat > 0
                        ? static_cast<int32_t>(beat)
                        : std::max(1, static_cast<int32_t>(rate * l.syllable * (0.5 + rnd.unit())));
                // Without a beat about three syllables in ten are silent, which breaks the voices
                // up into something like speech.
                gain = beat > 0 ? 1.0 : (rnd.unit() < 0.7 ? 0.6 + 0.4 * rnd.unit() : 0.0);
                from = i;
                // The first syllable lasts a random at + 1 frames, so the voices change at
                // different moments. With at of 500 the second syllable starts at frame 501, and
                // from there the full length applies.
                next = i + (i == 0 ? at + 1 : length);
                at = 0;
            }
            const double t = (i - from) / length; // 0..1 through the syllable
            // The limit on t matters when the first syllable outlasts its length: the shape then
            // stays at about zero instead of turning negative.
            const double shape = std::sin(M_PI * std::min(t, 1.0));
            // Moves one hundredth of the way to the target each frame, which smooths the jump in
            // gain between syllables into no click.
            env += (gain * shape - env) * 0.01;
            const double hz = pitch * (1 + l.glide * t);
            phase += hz / rate;
            phase -= std::floor(phase);
            // The pulse falls from 1 to 0 over the first tenth of each cycle, so its mean is 0.05;
            // taking that off below leaves no constant offset to drive the formants.
            const double pulse = phase < 0.1 ? 1.0 - phase * 10 : 0.0;
            const double x = pulse - 0.05;
            out[static_cast<size_t>(i)] +=
                (f1.step(x) * 3 + f2.step(x) * 2) * env * scale * l.level;
        }
    }
}

// Hand claps at random, each a short noise burst through a resonance of its own.
void claps(const SYNTHLAYER &l, int32_t rate, std::vector<double> &out) {
    RANDOM rnd(l.seed);
    const auto frames = static_cast<int32_t>(out.size());
    // The average number of frames between claps; the floor of 0.1 prevents a division by zero.
    const double per = rate / std::max(l.rate, 0.1);
    double t = rnd.unit() * per;
    while (t < frames) {
        RESONATOR r;
        r.tune(l.hz * (0.7 + 0.6 * rnd.unit()), l.width, rate);
        const double amp = l.level * (0.5 + 0.5 * rnd.unit());
        const auto start = static_cast<int32_t>(t);
        // A clap lasts a fortieth of a second, ten times the decay constant below, so it has faded
        // to almost nothing when it is cut.
        const int32_t len = rate / 40;
        for (int32_t i = 0; i < len && start + i < frames; i++) {
            const double e = std::exp(-static_cast<double>(i) / (rate / 400.0));
            out[static_cast<size_t>(start + i)] += r.step(rnd.signedunit()) * e * amp * 6;
        }
        // The gap runs from 0.3 to 1.7 times the average, which keeps the mean at the layer's
        // rate.
        t += per * (0.3 + 1.4 * rnd.unit());
    }
}

} // namespace

// A new kind must be added both here and in SYNTH_Mono, where a name it does not know adds
// silence.
bool SYNTH_IsLayer(const std::string &h) {
    return h == "sine" || h == "square" || h == "saw" || h == "noise" || h == "pluck" ||
           h == "babble" || h == "clap" || h == "formant";
}

// Takes the pitch from the first word and the rest from the key and value pairs. The level
// defaults to 0, so a layer that gives none is silent, and text that is not a number reads as 0.
bool SYNTH_Layer(const std::string &head, const std::vector<std::string> &words,
                 std::map<std::string, std::string> &kv, SYNTHLAYER &l, std::string &error) {
    if (words.empty()) return error = "a layer needs its pitch: LAYER HZ", false;
    const auto num = [&kv](const char *k, double def) {
        // The key is looked for first because indexing a map with a missing key would insert it.
        return kv.count(k) ? std::atof(kv[k].c_str()) : def;
    };
    l = SYNTHLAYER{};
    l.kind = head;
    l.hz = std::atof(words[0].c_str());
    l.to = num("to", 0);
    l.level = num("level", 0);
    l.attack = num("attack", 0);
    l.decay = num("decay", 0);
    l.cutoff = num("cutoff", 0);
    l.seed = static_cast<uint32_t>(num("seed", 1));
    l.vibrato = num("vibrato", 0);
    l.depth = num("depth", 0);
    l.voices = static_cast<int>(num("voices", 8));
    l.syllable = num("syllable", 0.18);
    l.sync = num("sync", 0);
    l.glide = num("glide", 0);
    l.rate = num("rate", 4);
    l.width = num("width", 150);
    // These kinds cannot work without a positive pitch: a pluck divides by it to size its string,
    // and the others tune resonators or voices from it.
    if ((head == "pluck" || head == "babble" || head == "clap" || head == "formant") && l.hz <= 0)
        return error = head + " needs its pitch", false;
    if (l.voices < 1 || l.voices > 64) return error = "1..64 voices", false;
    if (l.syllable <= 0.01) return error = "syllables of more than 10 ms", false;
    return true;
}

std::vector<double> SYNTH_Mono(const SYNTHRECIPE &r) {
    const auto body = static_cast<int32_t>(std::lround(r.seconds * r.rate));
    // A looped sound is made longer by the fade, at most by its own length, so the blend at the
    // end stays inside the buffer. Two seconds at 22,050 with a fade of 0.5 give a body of 44,100
    // and 11,025 extra frames.
    const int32_t extra =
        r.loop && r.fade > 0 ? std::min(body, static_cast<int32_t>(r.fade * r.rate)) : 0;
    const int32_t frames = body + extra;
    std::vector<double> mono(static_cast<size_t>(frames), 0.0);
    const double seconds = static_cast<double>(frames) / r.rate;
    for (const SYNTHLAYER &l : r.layers) {
        if (l.kind == "babble") {
            babble(l, r.rate, mono);
            continue;
        }
        if (l.kind == "clap") {
            claps(l, r.rate, mono);
            continue;
        }
        RANDOM rnd(l.seed);
        uint32_t noise = l.seed * 2654435761u + 1;
        double phase = 0, low = 0;
        RESONATOR band;
        if (l.kind == "formant") band.tune(l.hz, l.width, r.rate);
        std::vector<double> string;
        // A plucked string starts as one period of noise that is read round and round. At a rate
        // of 22,050 a pitch of 220 gives 100 samples, so the pitch is rounded to a whole period;
        // slides and vibrato do not reach this kind.
        if (l.kind == "pluck") {
            const auto period = static_cast<size_t>(std::max(2.0, r.rate / l.hz));
            string.resize(period);
            for (double &s : string) {
                noise = noise * 1664525u + 1013904223u;
                s = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
            }
        }
        // The smoothing factor of a one-pole low-pass filter; without a cutoff it is 1 and the
        // samples pass unchanged.
        const double alpha = l.cutoff > 0 ? 1.0 - std::exp(-2.0 * M_PI * l.cutoff / r.rate) : 1.0;
        // The layer's kind, named once rather than at every sample.
        enum { SINE, SQUARE, SAW, NOISE, FORMANT, PLUCK, QUIET } kind = QUIET;
        if (l.kind == "sine")
            kind = SINE;
        else if (l.kind == "square")
            kind = SQUARE;
        else if (l.kind == "saw")
            kind = SAW;
        else if (l.kind == "noise")
            kind = NOISE;
        else if (l.kind == "formant")
            kind = FORMANT;
        else if (l.kind == "pluck")
            kind = PLUCK;
        for (int32_t i = 0; i < frames; i++) {
            const double t = static_cast<double>(i) / r.rate;
            // The slide is linear over the whole buffer, a loop's extra end included: from 400 to
            // 200 it stands at 300 halfway.
            double hz = l.to > 0 ? l.hz + (l.to - l.hz) * t / seconds : l.hz;
            if (l.vibrato > 0) hz *= 1 + l.depth * std::sin(2 * M_PI * l.vibrato * t);
            double v = 0;
            if (kind == SINE) {
                v = std::sin(2 * M_PI * phase);
            } else if (kind == SQUARE) {
                v = phase < 0.5 ? 0.8 : -0.8;
            } else if (kind == SAW) {
                v = 2 * phase - 1;
            } else if (kind == NOISE) {
                noise = noise * 1664525u + 1013904223u;
                v = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
            } else if (kind == FORMANT) {
                v = band.step(rnd.signedunit()) * 4;
            } else if (kind == PLUCK) {
                const size_t at = static_cast<size_t>(i) % string.size();
                const double next = string[(at + 1) % string.size()];
                v = string[at];
                // Averaging with the next sample dulls the high tones first, and the factor, just
                // under one half, makes the whole string die away.
                string[at] = 0.498 * (string[at] + next);
            }
            // Adding up the phase, rather than computing it from the time, keeps the wave unbroken
            // while the pitch changes.
            phase += hz / r.rate;
            phase -= std::floor(phase);
            low += alpha * (v - low);
            // The level rises in a straight line over the attack and then decays exponentially
            // from its end, down to about 37 percent after one decay time.
            double env = l.attack > 0 && t < l.attack ? t / l.attack : 1.0;
            if (l.decay > 0) env *= std::exp(-std::max(0.0, t - l.attack) / l.decay);
            mono[static_cast<size_t>(i)] += low * l.level * env;
        }
    }
    // A loop's extra end fades into its start, so the loop joins where the sound goes on.
    for (int32_t i = 0; i < extra; i++) {
        // At i = 0 the weight is 0, so the loop opens with the sample that naturally follows its
        // last one; the original start takes over as the weight rises.
        const double w = static_cast<double>(i) / extra;
        mono[static_cast<size_t>(i)] =
            mono[static_cast<size_t>(i)] * w + mono[static_cast<size_t>(body + i)] * (1 - w);
    }
    // The extra end has been blended in by now, so it is dropped and the loop has its asked
    // length.
    mono.resize(static_cast<size_t>(body));
    return mono;
}

// The peak is measured before clamping, so a value above 1 tells the caller that samples were
// clipped.
std::vector<int16_t> SYNTH_Render(const SYNTHRECIPE &r, double &peak) {
    std::vector<double> mono = SYNTH_Mono(r);
    const auto frames = static_cast<int32_t>(mono.size());
    if (!r.loop) {
        // A sound that does not loop gets a fade of a 200th of a second down to zero at its last
        // sample, to end without a click. A loop is left alone, since the fade would make a dip at
        // the join.
        const int32_t fade = std::min(frames, r.rate / 200);
        for (int32_t i = 0; i < fade; i++)
            mono[static_cast<size_t>(frames - 1 - i)] *= static_cast<double>(i) / fade;
    }
    peak = 0;
    std::vector<int16_t> out(static_cast<size_t>(frames) * static_cast<size_t>(r.channels));
    for (int32_t i = 0; i < frames; i++) {
        for (int32_t c = 0; c < r.channels; c++) {
            // Channels after the first lag by a thousandth of a second, 22 frames at 22,050, which
            // gives some width; the first frames repeat sample 0 rather than reading before the
            // buffer.
            const int32_t from = c == 0 ? i : std::max(0, i - r.rate / 1000);
            const double v = mono[static_cast<size_t>(from)];
            peak = std::max(peak, std::fabs(v));
            // Clamping comes before the conversion so that loud samples flatten instead of
            // overflowing 16 bits; 0.5 becomes 16,384.
            out[static_cast<size_t>(i * r.channels + c)] =
                static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        }
    }
    return out;
}
