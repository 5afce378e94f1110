// Sound banks: a bank is refused whole by its checks, or every patch in it plays and is
// mixed for a few ticks; nothing is read outside the block. The sound system runs on the
// manual clock with an in-process driver whose serve entry mixes.
#include "fuzzsnddriver.h"
#include "snd.h"
#include "sndmix.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = fuzzdriver::startup();
    if (!ready || size > (1 << 20)) return 0;
    std::vector<uint8_t> bank(data, data + size); // exactly the bytes: ASan sees any overread
    int32_t slot = -1;
    if (SNDbankaddsized(&slot, bank.data(), static_cast<int32_t>(size), nullptr, 0) < 0) return 0;
    for (int32_t patch = 0; patch < 8; patch++) {
        for (int key : {-1, 30, 90}) {
            SNDPLAY p;
            SNDplaysetdef(&p);
            p.bank = static_cast<int8_t>(slot);
            p.patch = patch;
            p.key = static_cast<int8_t>(key);
            p.velocity = static_cast<int8_t>(key < 0 ? -1 : key);
            const SNDHANDLE h = SNDplay(&p);
            if (h >= 0) SNDpitchbend(h, 100);
        }
        plat_clockadvance(3);
    }
    SNDstopall();
    SNDbankremove(slot);
    return 0;
}
