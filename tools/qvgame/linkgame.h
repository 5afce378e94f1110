// qvgame --link: one game between two qvgame processes over a direct TCP/IP link.
#pragma once

#include "fenetrules.h"
#include "linkmsg.h"

#include <cstdint>
#include <cstdio>
#include <string>

// What the link mode uses of the rest of qvgame.
struct QVGAME_LinkHooks {
    int (*loadinstall)();                      // 0 when the install tree is loaded
    int (*findteam)(const std::string &name);  // the team's id, -1 when unknown
    void (*seedwords)(uint32_t seed);          // the game's seed words from a seed
    bool (*seedofwords)(uint32_t *seed);       // the seed whose words the settings hold
    void (*printgame)(uint32_t seed, int innings, int ticks, int limit);
};

// The game set-up message this machine sends, as the network set-up screen builds it: the
// host its options, its home team and that team's park, the guest its team, each in the
// screen's first browser order.
LINKMSG_GameSetup QVGAME_LinkSetupMessage(bool host, int team,
                                          const int32_t options[FENET_OPTIONS]);
// The match both machines set up from the two set-up messages, as the network set-up
// screen takes the other machine's: the host's options, park and home team, the guest's
// team. False (and the match untouched) when the other machine's message is not one this
// machine can play: another version, or a team, option or park out of range.
bool QVGAME_LinkSetupMatch(bool host, const LINKMSG_GameSetup &mine,
                           const LINKMSG_GameSetup &theirs, FENET_SetupValues *match);

// The other machine's link controllers, from its controller set-up message, on this
// machine's slots 2 and 3 as the controller screen places them: their sides and the control
// modes its person chose.
void QVGAME_TakePeerControllers(const LINKMSG_ControllerSetup &theirs);

// argv[1] is "--link". Exit 0 finished, 3 the link was lost (or never opened), 4 the two
// machines disagreed (their data sets or their games), 2 usage, 1 no install tree.
int QVGAME_LinkMain(int argc, char **argv, const QVGAME_LinkHooks &hooks);

// Plays the link game that GAME_SetUpGame has set up headless, in lockstep on the timer:
// each frame runs once the frames its ticks read are held from both machines, and a
// machine that hears nothing for a minute fails the link. Stops when the game ends, after
// limit game ticks or when the link breaks; with a trace, a line every 100 game ticks (tick,
// frame, inning and a hash of the simulation). Returns the game ticks run.
// beforeframe, when given, runs before each frame; false stops the game with its message.
using QVGAME_FrameHook = bool (*)(int ticks, std::string *error);
int QVGAME_RunLinkFrames(int limit, FILE *trace, QVGAME_FrameHook beforeframe = nullptr);

// This machine's own link controllers played from presses drawn from the seed (as --script
// SEED plays them): the lockstep's pair reader from now on. Returns the reader it replaced.
using QVGAME_PairReader = int (*)(void *context, int k);
QVGAME_PairReader QVGAME_UseSeededPresses(uint32_t seed);
