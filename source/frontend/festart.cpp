// Starting a game from the front end: the game block cleared, the controllers' default
// sides, the sky, the stadium and the designated-hitter flags, the innings and injuries
// options, then both teams set up. Also the link-error notice.
#include "fe.h"

#include "controller.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gameloop.h"
#include "matchsetup.h"
#include "feseries.h"
#include "playoff.h"
#include "season.h"

#include <cstring>

uint8_t FE_linkOption = 0;
uint8_t FE_linkErrorRaised = 0;
int32_t FE_savedSides[8] = {0, 2, 2, 2, 2, 2, 2, 2};
int (*FE_devicePresent)(int device) = CONTROLLER_DeviceIsPresent;

void FE_RaiseLinkError() { FE_linkErrorRaised = 1; }

namespace {

int leagueofteam(int team) { return team <= 13 || team == 30 ? 0 : 1; }

// In a season, the playoffs and a series a game takes the rule kept with the league's
// record: true with it in *rule. Exhibition, all-star and derby games take the caller's.
bool recordrule(int *rule) {
    const int mode = FE_settings.byte(FE_GAMEMODE);
    if (mode != 1 && mode != 2 && mode != 3) return false;
    switch (FE_settings.byte(FE_LEAGUEMODE)) {
        case 1:
            if (const SEASON_Record *r = SEASON_GetRecord()) {
                *rule = r->flags & SEASON_F_BRACKET ? SEASON_BracketDHRule(&r->bracket)
                                                    : SEASON_DHRule(r);
                return true;
            }
            return false;
        case 2:
            if (const PLAYOFF_Record *r = PLAYOFF_GetRecord()) {
                *rule = PLAYOFF_DHRule(r);
                return true;
            }
            return false;
        case 3:
            if (const SEASON_Bracket *b = FESERIES_Bracket()) {
                *rule = SEASON_BracketDHRule(b);
                return true;
            }
            return false;
        default: return false;
    }
}

} // namespace

void FE_SaveControllers() {
    for (int k = 0; k < 8; k++) FE_savedSides[k] = GAME_state[GAME_CONTROLLERSIDES + k];
}

void FE_RestoreControllers() {
    for (int k = 0; k < 8; k++) GAME_state[GAME_CONTROLLERSIDES + k] = uint8_t(FE_savedSides[k]);
}

void FERES_SetControllerSide(int controller, int side) {
    if (controller >= 0 && controller < 8)
        GAME_state[GAME_CONTROLLERSIDES + controller] = uint8_t(side);
}

void FE_DefaultControllers() {
    for (int k = 0; k < 8; k++) GAME_state[GAME_CONTROLLERSIDES + k] = 2;
    int first = 0;
    for (int device = 1; device < 8; device++)
        if (FE_devicePresent && FE_devicePresent(device)) {
            first = device;
            break;
        }
    GAME_state[GAME_CONTROLLERSIDES + first] = 0;
    FE_SaveControllers();
}

void FE_PickSkyCondition(int overcast) {
    uint8_t &sky = FE_settings.byte(FE_SKY);
    if (overcast != 0 && overcast != 1) {
        sky = 2;
        return;
    }
    switch (FE_settings.byte(FE_TIMEOPTION)) {
        case 0: sky = overcast ? 3 : 2; break;
        case 1: sky = overcast ? 1 : 0; break;
        case 2:
            if (overcast)
                sky = randnext() % 3 != 0 ? 3 : 1;
            else
                sky = (randnext() & 3) != 0 ? 2 : 0;
            break;
        default: break;
    }
}

void FE_SetDHRule(int league, int, int rule) {
    recordrule(&rule);
    uint8_t &inforce = FE_settings.byte(FE_DHINFORCE),
            &universal = FE_settings.byte(FE_DHUNIVERSAL), &thisgame = FE_settings.byte(FE_DHRULE);
    if (rule == 0 || rule == 1) {
        inforce = universal = thisgame = uint8_t(rule);
        return;
    }
    inforce = 1;
    universal = 0;
    thisgame = league == 0 ? 1 : 0;
}

void FE_StartGame(int home, int visitors, int dhLeague, int dh, int innings, int injuries, int) {
    std::memset(&GAME_block, 0, GAME_CLEARBYTES);
    FE_DefaultControllers();

    const int overcastoption = FE_settings.byte(FE_OVERCAST);
    int overcast = overcastoption;
    if (overcastoption == 2) overcast = (randnext() & 3) == 0 ? 1 : 0;
    FE_PickSkyCondition(overcast);

    GAME_state[GAME_DEMO] = 0;
    GAME_state[GAME_RUNSTATE] = 0;
    GAME_state[GAME_TIEDLIMIT] = 255; // a tied game goes on into extra innings
    FE_SetDHRule(dhLeague < 0 ? leagueofteam(home) : dhLeague, home, dh);
    if (innings >= 0) FE_settings.byte(FE_INNINGS) = uint8_t((innings - 1) / 2);
    if (injuries >= 0) FE_settings.byte(FE_INJURIES) = uint8_t(injuries);

    // The set-up rolls streaks on the game's generator: it starts from the game's seed
    // words, so a set-up is the same wherever the same game is set up.
    uint32_t seeds[6];
    for (int i = 0; i < 6; i++) seeds[i] = FE_settings.word(FE_SEEDWORDS + 4 * i);
    GAME_SeedRandom(seeds);
    ROSTER_SetupMatch(home, visitors);

    const int mode = FE_settings.byte(FE_GAMEMODE);
    GAME_block.stadium = uint8_t(mode <= 3 && home >= 0 && home < 30 ? home : 5);
    GAME_block.dayOfWeek = uint8_t(mode == 1 ? (SEASON_GetToday() + 4) % 7 : 7);
}
