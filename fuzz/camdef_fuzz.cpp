// The camera definitions (zgamecam.def, zderbcam.def), with the phase table and the fly-ins
// read from the same bytes: every definition taken is run for a few ticks from a cut and
// from where it was, its subjects looked up in a game block of players on the field; nothing
// is read or written outside what was taken.
#include "anim.h"
#include "ball.h"
#include "camera.h"
#include "gameblock.h"
#include "mem.h"

#include <cstring>

// The view, blending and tracking the definitions hand their result to, and the game.
GAME_Block GAME_block{};
GAME_State &GAME_state = GAME_block.state;
CAMERA_State CAMERA_state{};
CAMERA_View CAMERA_live{};
static CAMERA_View lastview{};
void CAMERA_SetView(const CAMERA_View *view) { lastview = *view; }
void CAMERA_SetLiveView(const CAMERA_View *view) { lastview = *view; }
int32_t CAMERA_BlendTo(const CAMERA_View *view, int) {
    lastview = *view;
    return 0;
}
void CAMERA_SetBlendMasks(const uint8_t *, const uint8_t *) {}
void CAMERA_SetTrackerSubjects(int, int) {}
void CAMERA_TrackSubjects(const int32_t *, int32_t *yaw, int32_t *pitch, int, int) {
    *yaw = 0x1000;
    *pitch = -0x400;
}
// No motion bank is loaded: no part has pose buffers.
uint8_t *ANIM_animAngles = nullptr;
const char *INSTALL_DataPath(const char *name) { return name; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool ready = [] {
        initram();
        for (int i = 0; i < GAME_ACTORS; i++) {
            GAME_actors[i].position[0] = 300 * i;
            GAME_actors[i].position[2] = 9000 - 200 * i;
        }
        GAME_block.pitcher = 1;
        GAME_block.batter = 12;
        GAME_block.ballHolder = GAME_NONE;
        return true;
    }();
    (void)ready;
    if (size < 1 || size > 1 << 18) return 0;
    const int ticks = data[0] & 15, stadium = data[0] >> 4;
    CAMERA_SetPhaseTable(data + 1, int32_t(size - 1));
    CAMERA_SetFlyIn(data + 1, int32_t(size - 1), stadium);
    if (!CAMERA_SetDefinitions(data + 1, int32_t(size - 1))) return 0;
    const int count = CAMERA_defCount;
    for (int i = 0; i < count && i < 12; i++) {
        CAMERA_state.dirty = 1;
        CAMERA_RunDefinition(i, ticks);
        CAMERA_RunDefinition(i, ticks + 1);
        if (CAMERA_FindDefinition(CAMERA_Definition(i)->name) < 0) __builtin_trap();
    }
    CAMERA_FreeDefinitions();
    return 0;
}
