// bb99mot.mot and bb99motx.mot, the main motion banks: the check reads and fixes nothing
// outside the bank, gives every sequence of a bank it takes a length of 0 or more, and says
// why it refuses one.
#include "anim.h"

#include <cstdlib>
#include <cstring>

// What the bank module asks of the program around it, which the check never reaches.
int R3D_renderer = 0;
int R3D_AllocModelRends() { return 1; }
void R3D_FreeModelRends() {}
const char *INSTALL_DataPath(const char *name) { return name; }
ANIM_GameLink ANIM_link{};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 23) return 0;
    // A block of exactly the file's size, as the loader reads it.
    auto *bank = static_cast<uint8_t *>(std::malloc(size ? size : 1));
    if (size) std::memcpy(bank, data, size);
    int16_t totals[ANIM_MAINSEQUENCES];
    std::memset(totals, 0x5A, sizeof totals);
    ANIM_bankError[0] = 0;
    const int taken =
        ANIM_FixBank(bank, int32_t(size), &ANIM_mainBankLayout, "bb99mot.mot", totals);
    std::free(bank);
    if (!taken) {
        if (!ANIM_bankError[0]) __builtin_trap();
        return 0;
    }
    for (int16_t t : totals)
        if (t < 0) __builtin_trap();
    return 0;
}
