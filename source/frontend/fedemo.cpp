// The demo game of the attract sequence: two different teams drawn at random, nine innings
// without injuries, the computer playing both sides.
#include "fe.h"
#include "feflow.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gamestate.h"

// Starts a computer-played game between two random teams and later puts the settings back.
// FE_StartDemoGame copies six setting bytes into FE_demoSave before FE_StartGame runs, and
// FE_RestoreDemoSettings writes them back once, guarded by the pending flag.
FE_DemoSave FE_demoSave{};

int FE_StartDemoGame() {
    const int first = int(randnext() % 30);
    // Starting equal to first forces at least one draw; the loop then repeats until the two
    // numbers differ.
    int second = first;
    while (second == first) second = int(randnext() % 30);
    FE_demoSave.dhInForce = FE_settings.byte(FE_DHINFORCE);
    FE_demoSave.dhUniversal = FE_settings.byte(FE_DHUNIVERSAL);
    FE_demoSave.innings = FE_settings.byte(FE_INNINGS);
    FE_demoSave.injuries = FE_settings.byte(FE_INJURIES);
    FE_demoSave.setupTeams[0] = FE_settings.byte(FE_SETUPTEAM0);
    FE_demoSave.setupTeams[1] = FE_settings.byte(FE_SETUPTEAM1);
    FE_demoSave.pending = 1;
    FE_StartGame(first, second, -1, -1, 9, 0, 0);
    for (int c = 0; c < GAME_CONTROLLERS; c++) GAME_state[GAME_CONTROLLERSIDES + c] = 2;
    GAME_state[GAME_DEMO] = 1;
    return 2;
}

void FE_RestoreDemoSettings() {
    if (!FE_demoSave.pending) return;
    FE_settings.byte(FE_DHINFORCE) = FE_demoSave.dhInForce;
    FE_settings.byte(FE_DHUNIVERSAL) = FE_demoSave.dhUniversal;
    FE_settings.byte(FE_INNINGS) = FE_demoSave.innings;
    // The kept innings have no saved copy of their own, so they take the saved innings too.
    FE_settings.byte(FE_INNINGSKEPT) = FE_demoSave.innings;
    FE_settings.byte(FE_INJURIES) = FE_demoSave.injuries;
    FE_settings.byte(FE_SETUPTEAM0) = FE_demoSave.setupTeams[0];
    FE_settings.byte(FE_SETUPTEAM1) = FE_demoSave.setupTeams[1];
    FE_demoSave.pending = 0;
}
