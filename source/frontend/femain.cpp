// Stand-in for the front end until its screens exist: with no menus to offer, it takes
// the quit choice.
#include "fe.h"

#include "exitlist.h"

#include <cstdio>

struct FE_MenuInput {
    int state;
};

FE_Settings FE_settings{};
uint8_t FE_gameInProgress = 0;
int32_t FE_gameTypeWord = -1;
FE_MenuInput FE_menuInput{};

int FE_Main(int) {
    std::puts("Quorvane: the menus are not built yet; leaving.");
    std::fflush(stdout);
    exitprogram();
}

void FE_InitMenuInput(FE_MenuInput *input) {
    if (input) *input = FE_MenuInput{};
}
