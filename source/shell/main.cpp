/*
 * Starts the program, then alternates between the front end and games until the process ends.
 * MAIN_Main checks the arguments, display, install paths and memory in an order where later steps
 * rely on earlier ones, then repeats MAIN_ModeStep. Each step runs the front end, and its answer
 * leads to a game, to an attract clip that may be followed by a game, or to another step.
 * MAIN_modeState carries the outcome of one step into the next. MAIN_RunGameMode gives up the
 * menus' data and sound before a game and loads them again after it.
 */
#include "main.h"

#include "audio.h"
#include "controller.h"
#include "cpu.h"
#include "crowd.h"
#include "display.h"
#include "drv3d.h"
#include "fatal.h"
#include "fe.h"
#include "fesound.h"
#include "feres.h"
#include "festatsrating.h"
#include "fileio.h"
#include "font.h"
#include "framestats.h"
#include "eventlog.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamestate.h"
#include "install.h"
#include "joystick.h"
#include "keyboard.h"
#include "lang.h"
#include "league.h"
#include "loadfile.h"
#include "mem.h"
#include "mouse.h"
#include "movie.h"
#include "msgbox.h"
#include "palette.h"
#include "pause.h"
#include "plathost.h"
#include "platwindow.h"
#include "playerdb.h"
#include "save.h"
#include "random.h"
#include "sndstream.h"
#include "text.h"
#include "thread.h"
#include "timer.h"
#include "view.h"
#include "window.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

// 0 at start, 1 after a game that ran its course, 2 after an abandoned game or a clip that
// answered non-zero, 3 after an attract round that ended by itself.
int MAIN_modeState = 0;
// The front end, the clip player and the game are called only through this table, so replacing an
// entry redirects that stage without touching the mode logic.
MAIN_Hooks MAIN_hooks = {FE_Main, MOVIE_PlayClip, GAME_RunGame};

static int attractclip = 0;

constexpr uint64_t MAIN_DISKNEEDED = 20000000;
constexpr uint64_t MAIN_PHYSICALNEEDED = 16000000;
constexpr uint64_t MAIN_PAGEFILENEEDED = 16777216;

constexpr int MAIN_DISPLAYWIDTH = 640;
constexpr int MAIN_DISPLAYHEIGHT = 480;
constexpr int MAIN_DISPLAYDEPTH = 16;
constexpr unsigned MAIN_DISPLAYFLAGS = 0x15;

void MAIN_ResetControllerSlots() {
    for (int slot = 0; slot < 8; slot++) GAME_state[GAME_CONTROLLERSIDES + slot] = 2;
    CONTROLLER_SetAllModes(0);
}

namespace {

// What the program takes, for --help.
void usage(std::FILE *to) {
    std::fprintf(to,
                 "Usage: quorvane [--help]\n"
                 "Plays %s, the baseball game. Start it in the game folder, the one that holds\n"
                 "install.dat; it needs a desktop's display (X11 or Wayland) for its window.\n"
                 "It takes no other arguments. From the environment:\n"
                 "  VORTIK_DRIVERNAME=NAME  the 3D driver library to draw with\n"
                 "  QV_HEADLESS=1           run without a window (for testing)\n"
                 "  QV_FRAME_STATS=S        print each game's frame timing every S seconds and\n"
                 "                          at its end\n",
                 MAIN_TITLE);
}

// The arguments: -1 to start the game, else the status the program ends with.
int arguments(int argc, char **argv) {
    // The first argument decides and the loop never reaches a second: "foo --help" reports foo and
    // ends with status 2. With no arguments the answer is -1, which MAIN_Main takes as leave to go
    // on.
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i] ? argv[i] : "";
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return EXIT_SUCCESS;
        }
        std::fprintf(stderr, "quorvane: unknown argument '%s'\n", a.c_str());
        usage(stderr);
        return 2;
    }
    return -1;
}

} // namespace

int MAIN_Main(int argc, char **argv) {
    if (const int status = arguments(argc, argv); status >= 0) return status;
    // Without a display the game would run unseen until killed.
    if (!plat_hasdisplay() && !plat_headlessasked()) {
        std::fprintf(stderr,
                     "quorvane: no display found: DISPLAY and WAYLAND_DISPLAY are not set. Start "
                     "%s from a desktop session.\n",
                     MAIN_TITLE);
        return EXIT_FAILURE;
    }
    setfatalhook(MAIN_FatalErrorV);
    singleinstance(MAIN_TITLE);
    // The name is relative, so this must happen before setdirectory changes the current folder.
    if (!INSTALL_ReadPaths("install.dat")) {
        MSGBOX_NotInstalled();
        return EXIT_FAILURE;
    }
    setdirectory(INSTALL_paths.path[INSTALL_DATA]);
    SAVE_ClearTemporaries();
    initthreads();
    if (!ramheapexists()) initram();
    LANG_Load(LANG_ReadSetting());
    if (!MSGBOX_CheckDiskSpace(MAIN_DISKNEEDED, nullptr)) return EXIT_FAILURE;
    if (!MSGBOX_CheckColourDepth()) return EXIT_FAILURE;
    // A display that is named and does not answer: the window layer has said so, and the
    // game ends here rather than with the report of a window call that failed.
    if (!plat_windowstart()) return EXIT_FAILURE;

    MAIN_InitLibrary();
    MAIN_ResetGameType();
    userbreak = 0;

    uint64_t physical = 0, pagefile = 0;
    plat_memstatus(&physical, &pagefile);
    // Both memory tests come before the sound, player and league data are loaded, so a machine
    // that is too small ends with a message instead of failing midway.
    if (physical < MAIN_PHYSICALNEEDED) {
        MSGBOX_LowPhysicalMemory();
        return EXIT_FAILURE;
    }
    if (memoryreport() < MAIN_PAGEFILENEEDED) {
        MSGBOX_LowPageFile();
        return EXIT_FAILURE;
    }

    MAIN_modeState = 0;
    MAIN_SetKeyHook();
    CONTROLLER_EnumJoysticks();
    initjoysticks();
    MAIN_ResetControllerSlots();

    FERES_ShowLegalPicture();
    // At the default timer rate of 100 ticks a second this is five seconds; QV_TIMER_RATE changes
    // the real time of every such wait.
    waitticks(500);
    MOVIE_PlayIntro();
    FERES_ShowTitlePicture();
    waitticks(100);

    AUDIO_Command(AUDIO_START, 200000);
    AUDIO_Command(AUDIO_LOADSFX, 1);
    PLAYERDB_Load();
    LEAGUE_Init();
    LEAGUE_seasonRating = FESTATS_SeasonRating;
    FE_InitMenuInput(&FE_menuInput);
    MAIN_ResetControllerSlots();

    // There is no way out of this loop, so leaving the program has to happen inside a call made by
    // a step.
    for (;;) MAIN_ModeStep();
}

void MAIN_ModeStep() {
    // A finished demo game counts as an attract round: state 3 skips the reload of the common
    // resources, the mouse centring and the menu music.
    if (MAIN_modeState == 1 && GAME_state[GAME_DEMO]) {
        MAIN_modeState = 3;
    } else if (MAIN_modeState != 3) {
        FERES_LoadCommonResources();
        movemouse(screenwidth / 2, screenheight / 2);
        AUDIO_Command(AUDIO_MENUMUSIC, 3);
    }
    const int r = MAIN_RunFrontEnd(MAIN_modeState);
    if (r == 1 || r == 2) FERES_FreeCommonResources();
    if (r == 1) {
        MAIN_StirRandom();
        MAIN_modeState = MAIN_RunGameMode() ? 2 : 1;
    } else if (r == 2) {
        MAIN_StirRandom();
        // From state 3 the next clip in turn is played; from any other state the clips start again
        // at 0. An answer from the front end other than 1 or 2 leaves the state alone.
        MAIN_modeState = MAIN_RunAttract(MAIN_modeState == 3 ? 0 : 1) ? 2 : 3;
    }
}

void MAIN_InitLibrary() {
    setdisplayoptions(MAIN_DISPLAYWIDTH, MAIN_DISPLAYHEIGHT, MAIN_DISPLAYDEPTH, MAIN_DISPLAYFLAGS);
    // The last argument says whether a value already set is replaced: 0 keeps the user's own 24BPP
    // setting, while the 1 on the others forces them.
    setenv("VORTIK_VIDEO_24BPP", "", 0);
    setenv("VORTIK_SHOW_PLUG", "", 1);
    setenv("VORTIK_NO_SPLASH", "1", 1);
    for (const char *gamma : {"VORTIK_RGAMMA", "VORTIK_GGAMMA", "VORTIK_BGAMMA", "VORTIK_GAMMA"})
        setenv(gamma, "0.9", 1);

    // Only this block depends on the display being opened; the timer rate, pace, trace switches
    // and random seed below are set either way.
    if (initgraphics(MAIN_DISPLAYWIDTH, MAIN_DISPLAYHEIGHT, MAIN_DISPLAYDEPTH)) {
        setpalettergb(0, 256, defaultpalette.data());
        inittimer(0);
        detectcpu();
        getcpuspeed();
        initfontdraw();
        setfont(systemfont());
        if (R3D_renderer)
            DRV3D_SetTextColour(0xFFFFFFFFu);
        else
            textcolour(argbtocolour(0xFFFFFFFFu),
                       argbtocolour(0xFF000000u)); // pixel values of the display depth
        if (!nomouse) initmouse();
        numlockoff();
        initkey();
        initkeyboardtype();
        setkeyfunc(keyhotfunc);
        installcrchook();
        setviewangles(30, 20, screenwidth, screenheight);
        setviewport(0, 0);
    }
    fatalreports.store(0);
    makeinversepalette();
    inittimer(MAIN_TimerRate());
    GAME_paceFactor.store(MAIN_GamePace());
    if (const int seconds = MAIN_FrameStatsSeconds()) GAME_FrameStatsStart(stdout, seconds);
    // The pause menu repeats a held key by the real clock, not by game ticks.
    PAUSE_SetRepeatClock(PAUSE_RealSixtieths);
    PAUSE_traceRows = MAIN_TracePauseRows();
    GAME_tracePlay = MAIN_TracePlay();
    // Seeds from the running tick count, so start-ups differ. MAIN_StirRandom draws on this
    // generator unless a game seed is given.
    randseed(tickcount.load());
}

void MAIN_ResetGameType() {
    FE_settings.byte(FE_GAMEMODE) = 0;
    GAME_state[GAME_DEMO] = 0;
    FE_gameInProgress = 0;
    FE_settings.byte(FE_DHRULE) = 0;
    FE_gameTypeWord = -1;
}

int MAIN_RunFrontEnd(int modeState) {
    settickmark(100);
    waittickmark();
    readjoypad(0);
    return MAIN_hooks.frontEnd(modeState);
}

int MAIN_RunGameMode() {
    GAME_state[GAME_HEADLESS] = 0;
    FERES_ShowLoadingPicture();
    // The player database and the language texts are dropped for the length of the game and loaded
    // again after it; nothing between may use them.
    PLAYERDB_Free();
    LANG_Free();
    AUDIO_PlaySfx(5, 0x40);
    SNDstreamautovol(50, 0);
    waitticks(50);
    AUDIO_Command(AUDIO_STOPALL, 0);
    AUDIO_Command(AUDIO_STOP, 0);
    // The renderer is the person's choice on the sound options screen (kept in options.bin
    // with the machine, not in a league or a saved game's settings).
    FE_settings.byte(FE_USE3DCARD) = FE_accelOption != 0 ? 1 : 0;
    DRV3D_OpenDriver();
    DRV3D_InitDisplay();
    AUDIO_Command(AUDIO_START, 200000);
    AUDIO_Command(AUDIO_LOADSFX, 0);
    CROWD_Init();

    // Kept in a local so that the steps after the game follow the mode it was started in, even if
    // the settings change meanwhile.
    const bool derby = FE_settings.byte(FE_GAMEMODE) == 5;
    // While the game runs, front-end drawing (the manager overlay) goes to the game's zones.
    FE_settings.byte(FE_INGAME) = 1;
    MAIN_hooks.runGame(derby ? 1 : 0);
    MAIN_WriteEventLog();
    FE_settings.byte(FE_INGAME) = 0;
    if (derby) FE_settings.byte(FE_DERBYDONE) = 1;

    DRV3D_CloseDriver();
    AUDIO_Command(AUDIO_START, 200000);
    AUDIO_Command(AUDIO_LOADSFX, 1);
    const int quit = GAME_state[GAME_RUNSTATE] == GAME_RUN_ABANDONED ? 1 : 0;
    // Takes back the mark set above, so an abandoned derby does not count as done.
    if (quit && derby) FE_settings.byte(FE_DERBYDONE) = 0;

    PLAYERDB_Load();
    LANG_Load(LANG_GetLanguage());
    uint8_t &counter = FE_settings.byte(FE_GAMECOUNTER);
    // Runs 0 to 4 and round again: 3 gives 4, 4 gives 0, and a larger stored value also falls back
    // to 0. Abandoned and attract games count too.
    counter = counter >= 4 ? 0 : counter + 1;
    return quit;
}

namespace {

// A whole number lo..hi from the environment variable name; fallback when it is unset or
// empty, and also, with a message naming what was wrong, when it is anything else.
int envnumber(const char *name, int lo, int hi, int fallback, const char *what) {
    long n = fallback;
    if (plat_envnumber(name, lo, hi, &n) < 0)
        std::fprintf(stderr, "[INIT] %s=%s is not %s of %d..%d; %d is used\n", name,
                     std::getenv(name), what, lo, hi, fallback);
    return int(n);
}

} // namespace

int MAIN_TimerRate() {
    return envnumber("QV_TIMER_RATE", 1, 1000, 100, "a timer rate in ticks a second");
}

int MAIN_GamePace() { return envnumber("QV_GAME_PACE", 1, 10, 1, "a game pace"); }

int MAIN_FrameStatsSeconds() {
    return envnumber("QV_FRAME_STATS", 0, 3600, 0, "a number of seconds between frame timings");
}

int MAIN_TracePauseRows() { return envnumber("QV_TRACE_PAUSE_ROWS", 0, 1, 0, "0 or 1"); }

int MAIN_TracePlay() { return envnumber("QV_TRACE_PLAY", 0, 1, 0, "0 or 1"); }

// The fallback -1 lies outside the accepted range on purpose: it tells MAIN_StirRandom that no
// seed was given, which 0 could not.
int MAIN_GameSeed() { return envnumber("QV_GAME_SEED", 0, 2147483647, -1, "a seed"); }

bool MAIN_WriteEventLog() {
    // Numbers the files from game1-log.bin within one run. It advances even when a write fails, so
    // a number may have no complete file.
    static int games = 0;
    const char *dir = std::getenv("QV_EVENTLOG_DIR");
    if (!dir || !*dir) return true;
    const std::string path = std::string(dir) + "/game" + std::to_string(++games) + "-log.bin";
    const GAME_EventLog &log = GAME_block.eventLog;
    // Limits a length beyond the log's buffer, so the write never reads past it.
    const size_t length = log.length <= GAMELOG_SIZE ? log.length : GAMELOG_SIZE;
    bool written = false;
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        written = std::fwrite(log.bytes, 1, length, f) == length;
        // fclose stands on the left so that it runs even after a short write; buffered bytes may
        // fail only at the close, which then counts as not written.
        written = std::fclose(f) == 0 && written;
    }
    if (written) return true;
    std::fprintf(stderr, "[GAME] the event log could not be written to %s\n", path.c_str());
    return false;
}

int MAIN_AttractClip() { return attractclip; }

int MAIN_RunAttract(int fromMenus) {
    // From the menus the clip is 0; otherwise 0, 1, 2, 3 and back to 0.
    attractclip = fromMenus == 1 ? 0 : (attractclip + 1) % 4;
    AUDIO_PlaySfx(5, 0x40);
    SNDstreamautovol(300, 0);
    waitticks(300);
    AUDIO_Command(AUDIO_NEXTTRACK, 0);
    // A non-zero answer ends the round without a game, and MAIN_ModeStep then enters state 2.
    if (MAIN_hooks.playClip(attractclip)) return 1;
    return MAIN_RunGameMode();
}

void MAIN_StirRandom() {
    if (const int seed = MAIN_GameSeed(); seed >= 0) {
        static uint32_t seeded = 0; // the games seeded so far
        // Unsigned arithmetic wraps, which the mixing relies on. With seed 0 the first call starts
        // from 2654476272 and the second from 40503 more, so each game differs but a rerun repeats
        // them. An attract round uses up a number even if no game follows its clip.
        uint32_t v = uint32_t(seed) * 2654435761u + ++seeded * 40503u + 0x9e3779b9u;
        for (int i = 0; i < 6; i++) {
            // Each word is the previous state shifted and mixed once more, so the order of the
            // three shifts and of the six words fixes the result.
            v ^= v << 13;
            v ^= v >> 17;
            v ^= v << 5;
            FE_settings.setword(FE_SEEDWORDS + 4 * i, v);
        }
        return;
    }
    static constexpr std::array<uint32_t, 6> stir = {0xdeadf00du, 0x883126e9u, 0xc624dd2fu,
                                                     0x0702c49cu, 0x9e353f7du, 0x6fdf3b64u};
    for (int i = 0; i < 6; i++) FE_settings.setword(FE_SEEDWORDS + 4 * i, randnext() ^ stir[i]);
}

int MAIN_KeyHookAccept(int, int) { return 1; }

void MAIN_SetKeyHook() { setkeyhook(1, MAIN_KeyHookAccept); }
