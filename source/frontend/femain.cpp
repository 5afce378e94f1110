// The front end's entry from the mode loop.
#include "fe.h"
#include "feflow.h"

#include "exitlist.h"

#include <cstdio>

FE_Settings FE_settings{};
uint8_t FE_gameInProgress = 0;
int32_t FE_gameTypeWord = -1;
int32_t FE_selTeam = 0, FE_selOther = 0, FE_selFrom = 0, FE_selExtra = 0;

int32_t FE_resultRecorded = 0;

namespace {

int modeStep(int mode) {
    switch (mode) {
        case 1: {
            // A season stage reached by the recording is answered at once, and the mode loop
            // calls again with the same mode state: that call goes on to the screens after the
            // game without recording it a second time.
            if (!FE_resultRecorded) {
                const int r = FE_AfterGameStep();
                const int records = FE_screenTable[26] ? FE_screenTable[26](26) : 1;
                if (records == 0) {
                    FE_StartFlow(1);
                    return FE_RunScreens();
                }
                if (r != 0) {
                    FE_resultRecorded = 1;
                    return r;
                }
            }
            FE_resultRecorded = 0;
            FE_StartFlow(0);
            return FE_RunScreens();
        }
        case 3: FE_resultRecorded = 0; return FE_StartDemoGame();
        default: FE_resultRecorded = 0; FE_StartFlow(1); return FE_RunScreens();
    }
}

} // namespace

int FE_Main(int modeState) {
    if (!FE_ScreenAvailable(2)) {
        // No main menu to offer: the quit choice.
        std::puts("Quorvane: the menus are not built yet; leaving.");
        std::fflush(stdout);
        exitprogram();
    }
    if (modeState == 0) {
        FE_settings.byte(FE_LEAGUEMODE) = 0;
        FE_settings.byte(FE_GAMEMODE) = 0;
        modeState = 2;
    }
    int r = 0;
    while (r == 0) r = modeStep(modeState);
    return r;
}
