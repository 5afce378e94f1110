// The reliable packet layer's frame parsing, acknowledgements and negative acknowledgements
// against arbitrary bytes from the peer, with the window at a chosen position.
#include "fuzznet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzznet::run(&reliablelayer, data, size);
    return 0;
}
