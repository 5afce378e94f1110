// IMA ADPCM: mono and stereo, one-shot, looped and streamed.
#include "fuzzsound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static int channels[] = {1, 1, 1, 2, 2, 2};
    return fuzzsound::run(data, size, 18, 6, channels);
}
