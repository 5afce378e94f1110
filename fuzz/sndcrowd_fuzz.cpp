// Crowd ambience definitions: a definition is refused by its checks, or it plays with its
// cues, mix, fades and wander for a while; nothing is read outside the block.
#include "fuzzsnddriver.h"
#include "packbank.h"
#include "sndcrowd.h"

#include <vector>

namespace {

int32_t crowdbank() {
    // Kept for the life of the process: the sound system still holds it at exit.
    static auto &bank = *new std::vector<uint8_t>;
    BANKSPEC spec;
    BANKSAMPLE s;
    s.length = 64;
    s.loopstart = 0;
    s.loopend = 64;
    s.data.assign(128, 9);
    spec.samples.push_back(s);
    for (int i = 0; i < 12; i++) {
        BANKPATCH p;
        BANKSECTION sec;
        sec.sample = 0;
        p.sections.push_back(sec);
        spec.patches.push_back(p);
    }
    std::string error;
    bank = BANK_Write(spec, error);
    int32_t slot = -1;
    if (bank.empty() ||
        SNDbankaddsized(&slot, bank.data(), static_cast<int32_t>(bank.size()), nullptr, 0) < 0)
        return -1;
    return slot;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = fuzzdriver::startup();
    static const int32_t slot = ready ? crowdbank() : -1;
    if (slot < 0 || size > (1 << 16)) return 0;
    std::vector<uint8_t> block(data, data + size); // exactly the bytes: ASan sees any overread
    if (SNDcrowdsetsized(slot, reinterpret_cast<SNDCROWD *>(block.data()),
                         static_cast<int32_t>(size)) != 0)
        return 0;
    SNDcrowdstart(100);
    for (int t = 0; t < 20; t++) {
        SNDcrowdcue(t % 17);
        SNDcrowdmix((t * 97) % 600);
        if (t == 12) SNDcrowdfadeout(t % 3);
        if (t == 16) SNDcrowdfadein(2);
        plat_clockadvance(1);
    }
    SNDcrowdstop();
    return 0;
}
