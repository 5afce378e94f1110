// The replay recorder, the player and the snapshot without the rest of the game: the game
// block, and the neighbours they call, answering as a game without devices, menus or sound
// would. Included by one source file of each program that uses it.
#pragma once

#include "anim.h"
#include "audio.h"
#include "camera.h"
#include "controller.h"
#include "fe.h"
#include "gameblock.h"
#include "gameloop.h"
#include "mem.h"
#include "pause.h"
#include "r3dgame.h"
#include "replay.h"
#include "save.h"
#include "snapshot.h"
#include "strategy.h"

#include <cstring>
#include <vector>

GAME_Block GAME_block{};
GAME_State &GAME_state = GAME_block.state;
int32_t GAME_replayTickCount = 0;
ANIM_GameLink ANIM_link{};
// No motion bank is loaded without the game: no part has pose buffers.
uint8_t *ANIM_animAngles = nullptr;
FE_Settings FE_settings{};
uint8_t FE_linkOption = 0;
EMANAGER_State EMANAGER_state{};

ANIM_Callback ANIM_CallbackOf(uint32_t) { return nullptr; }
void AUDIO_Command(int, int) {}
void CAMERA_CycleReplayCamera(int) {}
void CAMERA_LeaveReplayCamera() {}
CONTROLLER_Slot *CONTROLLER_Record(int n) {
    return n >= 0 && n < GAME_CONTROLLERS ? &CONTROLLER_slots[n] : nullptr;
}
void CONTROLLER_AssignDefaultDevices() {}
int CONTROLLER_DeviceIsPresent(int d) { return d == 0; }
void EMANAGER_TurnOn() { EMANAGER_state.on = 1; }
// No alignments are built without the game: nothing to take back.
int MANAGE_RestoreField() { return 1; }
int PAUSE_GetOwnerController() { return 0; }
static int fuzzpanelhelp = 0;
int PAUSE_ReplayPanelInput(int *command) {
    if (command) *command = 0;
    return 0;
}
void PAUSE_ReplayPanelHighlight(int) {}
int PAUSE_IsHelpShown() { return fuzzpanelhelp; }
void PAUSE_ToggleHelp() { fuzzpanelhelp ^= 1; }
void R3D_UpdateBallTrail() {}
uint8_t *SAVE_GetLoadedReplay() { return nullptr; }

namespace fuzzreplay {

// A short recording of players who walk and turn, as bytes of a replay image.
inline std::vector<uint8_t> recordedimage(int ticks, int seed) {
    if (!ramheapexists()) initram();
    REPLAY_Destroy();
    std::memset(&GAME_block, 0, sizeof GAME_block);
    for (int i = 0; i < GAME_ACTORS; i++) {
        GAME_actors[i].teamBits = uint32_t(i % 10) | (i >= 10 ? 32u : 0u) | 64u;
        GAME_actors[i].fieldingSlot = uint8_t(i % 10);
    }
    for (CONTROLLER_Slot &c : CONTROLLER_slots) c.actor = -1;
    CONTROLLER_slots[0].actor = seed % 20;
    REPLAY_Create();
    for (int t = 0; t < ticks; t++) {
        for (int i = 0; i < GAME_ACTORS; i++) {
            GAME_Actor &a = GAME_actors[i];
            a.position[0] += (i + seed) % 5 - 2;
            a.position[2] += (t * seed + i) % 3;
            a.anim.frame = t % 40;
            a.anim.facing = (a.anim.facing + seed) & 1023;
        }
        BALL_state.position[0] = t * seed;
        if (t % 17 == 0) REPLAY_NoteSound(121, t, 0, 0);
        REPLAY_RecordTick(1);
    }
    int32_t size = 0;
    uint8_t *image = REPLAY_BuildReplayImage("seed", &size);
    std::vector<uint8_t> out(image, image + size);
    releasememadr(image);
    REPLAY_Destroy();
    return out;
}

} // namespace fuzzreplay
