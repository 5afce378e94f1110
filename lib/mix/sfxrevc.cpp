// The reverb: four delay-line all-pass stages, the second and fourth followed by a one-pole
// low-pass, over a mono block in place. Wet output only. Until it is initialised with a
// rate it gives silence.
#include "fatal.h"
#include "sndmix.h"

#include <cstring>

namespace {

// The four lines lie in here end to end. At 22050 their lengths are 2207, 1543, 1087 and 757, 5594
// in all; iSNDfxinitreverb checks the sum before it sets ready.
constexpr int MEMORY = 5699;
constexpr float GAIN[4] = {0.5f, 0.5f, 0.6f, 0.6f};
constexpr float DAMPING[4] = {0.0f, 0.75f, 0.0f, 0.75f};

struct LINE {
    int32_t first, last, write, read, length;
    float feedback;
};

float memory[MEMORY];
LINE lines[4];
float lowpass[4];
bool ready = false;

} // namespace

// Truncates the product and counts up until trial division finds no divisor up to the square root.
// 22050 * 0.1f truncates to 2205; 2205 and 2206 are composite, so the answer is 2207.
int32_t iSNDnextprime(int32_t n, float factor) {
    int64_t x = static_cast<int64_t>(static_cast<double>(n) * static_cast<double>(factor));
    if (x < 2) x = 2;
    for (;; x++) {
        int64_t d = 2;
        while (d * d <= x && x % d != 0) d++;
        if (d * d > x) return static_cast<int32_t>(x);
    }
}

int32_t iSNDfxinitreverb(int32_t rate) {
    if (rate > 22050) {
        fatalerror("mix\\sfxrevc", __LINE__,
                   "iSNDfxinitreverb - RATES HIGHER THAN 22050 NOT SUPPORTED YET.\n");
        return -1;
    }
    std::memset(memory, 0, sizeof memory);
    int32_t start = 0;
    float t = 0.1f;
    for (LINE &l : lines) {
        l.length = iSNDnextprime(rate, t);
        l.first = start;
        l.last = start + l.length - 1;
        l.read = l.first;
        l.write = l.last;
        l.feedback = 0.0f;
        start += l.length;
        t *= 0.7f;
    }
    ready = start <= MEMORY;
    return 0;
}

void iSNDfxreverb(int32_t count, float *samples) {
    if (!ready) {
        std::memset(samples, 0, sizeof(float) * static_cast<size_t>(count > 0 ? count : 0));
        return;
    }
    for (int32_t n = 0; n < count; n++) {
        float u = samples[n];
        for (int i = 0; i < 4; i++) {
            LINE &l = lines[i];
            if (++l.write >= l.last) l.write = l.first;
            if (++l.read >= l.last) l.read = l.first;
            // The feedback added here was left by the line's previous sample; the one set below
            // from d waits for the next. t must go into both the memory and the output of this
            // stage.
            const float t = u + l.feedback;
            const float d = memory[l.read];
            memory[l.write] = t;
            l.feedback = GAIN[i] * d;
            const float y = d - GAIN[i] * t;
            if (DAMPING[i] != 0.0f) {
                lowpass[i] = DAMPING[i] * lowpass[i] + (1.0f - DAMPING[i]) * y;
                u = lowpass[i];
            } else {
                u = y;
            }
        }
        samples[n] = u;
    }
}

int32_t iSNDfxlinelength(int line) {
    return ready && line >= 0 && line < 4 ? lines[line].length : 0;
}

// Clears the filter state, which iSNDfxinitreverb leaves alone, while that call clears the delay
// memory. It takes both to start from an empty reverb.
void iSNDfxresetreverb() {
    ready = false;
    std::memset(lowpass, 0, sizeof lowpass);
}
