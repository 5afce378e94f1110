// The speech codec: one-shot and streamed.
#include "fuzzsound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static int channels[] = {1, 1, 1, 1, 1, 1};
    return fuzzsound::run(data, size, 24, 6, channels);
}
