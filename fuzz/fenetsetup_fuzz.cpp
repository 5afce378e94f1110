// The game set-up message as the set-up screen applies it, on the host (a guest's message)
// and on the guest (a host's). Whatever arrives, the values keep inside the ranges the
// screen's spinners and browsers can show, or stay as they were.
#include "fenetrules.h"

#include <algorithm>
#include <cstring>

namespace {

bool inrange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

void check(const FENET_SetupValues &v) {
    for (int i = 0; i < FENET_OPTIONS; i++)
        if (!inrange(v.options[i], 0, FENET_optionMax[i])) __builtin_trap();
    if (!inrange(v.stadium, 0, FENET_STADIUMS - 1) || !inrange(v.homeTeam, 0, FENET_TEAMS - 1) ||
        !inrange(v.awayTeam, 0, FENET_TEAMS - 1) || !inrange(v.bottomCategory, 0, 6) ||
        !inrange(v.topCategory, 0, 6))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FENET_SetupValues fresh{};
    std::memcpy(fresh.options, FENET_optionInitial, sizeof fresh.options);
    fresh.stadium = 5;
    fresh.homeTeam = 5;
    fresh.awayTeam = 26;
    fresh.bottomCategory = 6;
    fresh.topCategory = 6;
    // The input is a run of messages; each is applied on both machines in turn.
    FENET_SetupValues side[2] = {fresh, fresh};
    for (size_t at = 0; at < size; at += sizeof(LINKMSG_GameSetup)) {
        LINKMSG_GameSetup m{};
        std::memcpy(&m, data + at, std::min(sizeof m, size - at));
        for (int host = 0; host < 2; host++) {
            const FENET_SetupValues before = side[host];
            const int r = FENET_ApplySetupMessage(&side[host], host, m, nullptr);
            if (r == FENET_BADVERSION && std::memcmp(&before, &side[host], sizeof before) != 0)
                __builtin_trap();
            check(side[host]);
            // What each side sends back is a message the other side takes.
            LINKMSG_GameSetup reply;
            FENET_BuildSetupMessage(side[host], host, &reply, r & 1);
            FENET_SetupValues other = side[!host];
            if (FENET_ApplySetupMessage(&other, !host, reply, nullptr) == FENET_BADVERSION)
                __builtin_trap();
        }
    }
    return 0;
}
