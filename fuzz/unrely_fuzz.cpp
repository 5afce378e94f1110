// The unreliable packet layer's frame parsing against arbitrary bytes from the peer.
#include "fuzznet.h"
#include "unrely.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzznet::run(&unreliablelayer, data, size);
    return 0;
}
