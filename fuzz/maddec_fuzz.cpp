// Movie frame chunks: the head is checked, then the frame decodes as a key frame and as a
// predicted one against the last picture, and is drawn at each scaling type.
#include "fuzzdraw.h"
#include "maddec.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    MadFrameHead head;
    if (size > 1 << 20 || !madreadhead(data, size, head)) return 0;
    if (head.width > 320 || head.height > 240) return 0;
    const size_t words = size_t(head.width / 2) * size_t(head.height);
    std::vector<uint32_t> ref(words, 0x40404040u), out(words);
    // As whatever the tag says, then as the other kinds.
    std::vector<uint8_t> chunk(data, data + size);
    for (const char kind : {head.kind, 'k', 'm'}) {
        chunk[3] = uint8_t(kind);
        if (maddecodeframe(chunk.data(), chunk.size(), ref.data(), out.data(), head.width,
                           head.height) == 0)
            ref.swap(out);
    }
    for (int bpp : {16, 15}) {
        fuzzwindow(bpp);
        for (int scaling = 0; scaling < 4; ++scaling)
            drawyuvframe(-head.width / 4, 1, ref.data(), head.width, head.height, scaling);
    }
    std::vector<uint8_t> yuy2(size_t(head.width) * 2);
    yuvtoyuy2row(ref.data(), yuy2.data(), head.width);
    return 0;
}
