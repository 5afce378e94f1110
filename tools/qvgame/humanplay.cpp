// qvgame's games with a person playing.
#include "humanplay.h"

#include "wholegame.h"
#include "audio.h"
#include "control.h"
#include "controller.h"
#include "crowd.h"
#include "display.h"
#include "drv3d.h"
#include "gameblock.h"
#include "gameloop.h"
#include "joystick.h"
#include "keyboard.h"
#include "main.h"
#include "plathost.h"
#include "platwindow.h"
#include "thread.h"
#include "timer.h"
#include "window.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <utility>

namespace {

// A private message the window thread answers by counting it: once it has been counted,
// every event posted before it has been handled.
constexpr uint32_t SETTLEMARK = PLATMSG_USER + 0x3E1;
std::atomic<uint32_t> settleMarks{0};

int countMark(WINDISPLAY *, PLATWINDOW, uint32_t, uintptr_t, intptr_t, intptr_t *) {
    settleMarks.fetch_add(1);
    return 1;
}

// Waits, at most ten seconds of real time, for the window thread to reach the mark.
bool settle() {
    setwinhandler(SETTLEMARK, countMark);
    const uint32_t before = settleMarks.load();
    const auto giveup = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!sendwinmessage(SETTLEMARK, 0, 0, 0)) {
        if (std::chrono::steady_clock::now() > giveup) return false;
        threadsleep(0);
    }
    while (settleMarks.load() == before) {
        if (std::chrono::steady_clock::now() > giveup) return false;
        threadsleep(0);
    }
    return true;
}

std::vector<KEYSCRIPT_Event> script;
size_t scriptAt = 0;
std::set<std::pair<int, int>> held; // keys the script holds down: scan, extended

} // namespace

void QVGAME_UserSide(int side, int preset) {
    // Without a preset asked for, the first one, as a new player's front end starts:
    // fielding and baserunning Automatic, so that the person pitches and bats while the
    // computer fields and runs for him.
    CONTROL_SelectConfig(preset < 0 ? 0 : preset);
    for (int n = 0; n < GAME_CONTROLLERS; n++) {
        const bool ours = n == 0 || CONTROLLER_DeviceIsPresent(n);
        GAME_state[GAME_CONTROLLERSIDES + n] = uint8_t(ours ? side : CONTROLLER_SIDENONE);
        if (ours) CONTROLLER_SetMode(CONTROLLER_Record(n), 0);
    }
}

bool QVGAME_OpenWindow() {
    if (!plat_hasdisplay()) {
        std::fprintf(stderr, "qvgame: --play opens a window and there is no display here; "
                             "give --frame-ticks K (and --keys FILE) to play on the null "
                             "presenter\n");
        return false;
    }
    timermanual(0);
    MAIN_InitLibrary();
    if (!getmainhwnd()) {
        std::fprintf(stderr, "qvgame: the game's window could not be opened\n");
        return false;
    }
    MAIN_SetKeyHook();
    CONTROLLER_EnumJoysticks();
    initjoysticks();
    DRV3D_OpenDriver();
    DRV3D_InitDisplay();
    AUDIO_Command(AUDIO_START, 200000);
    AUDIO_Command(AUDIO_LOADSFX, 0);
    CROWD_Init();
    return true;
}

void QVGAME_CloseWindow() {
    AUDIO_Command(AUDIO_STOPALL, 0);
    AUDIO_Command(AUDIO_STOP, 0);
    DRV3D_CloseDriver();
    restoregraphics();
}

int QVGAME_PlayWindow(int limit) {
    GAME_state[GAME_HEADLESS] = 0;
    QVGAME_SetUpGame(0);
    int ticks = 0;
    while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && ticks < limit)
        ticks += GAME_RunFrame();
    return ticks;
}

void QVGAME_ScriptedKeyboard() { plat_windowchoose(PLATBACK_NULL); }

void QVGAME_KeysStart(const std::vector<KEYSCRIPT_Event> &events) {
    script = events;
    scriptAt = 0;
    held.clear();
    initkey();
}

bool QVGAME_KeysFrame(int ticks, std::string *error) {
    bool any = false;
    for (; scriptAt < script.size() && script[scriptAt].tick <= ticks; scriptAt++) {
        const KEYSCRIPT_Event &e = script[scriptAt];
        plat_eventkey(0, e.scan, e.extended, e.down, 0);
        if (e.down)
            held.insert({e.scan, e.extended});
        else
            held.erase({e.scan, e.extended});
        any = true;
    }
    if (any && !settle()) {
        *error = "the window thread did not take the script's keys";
        return false;
    }
    return true;
}

int QVGAME_KeysStop() {
    for (const auto &[scan, extended] : held) plat_eventkey(0, scan, extended, 0, 0);
    if (!held.empty()) settle();
    held.clear();
    const int left = int(script.size() - scriptAt);
    script.clear();
    scriptAt = 0;
    return left;
}
