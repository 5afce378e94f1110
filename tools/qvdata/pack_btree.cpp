// Byte pairs: the codec's own packer writes the whole block.
#include "pack.h"

#include "btree.h"

#include <cstddef>

int packbtree(const uint8_t *in, int32_t n, std::vector<uint8_t> &out) {
    if (n < 0 || n > BTREE_MAXINPUT) return 0;
    out.resize(static_cast<size_t>(BTREE_PackBound(n)));
    const int32_t packed = BTREE_Pack(in, n, out.data(), static_cast<int32_t>(out.size()), 0);
    out.resize(static_cast<size_t>(packed));
    return packed > 0;
}
