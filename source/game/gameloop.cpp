// The in-game loop: set-up, the frame loop with its live ticks, tear-down, the pacing of
// game ticks and the game's random numbers.
#include "gameloop.h"

#include "atbat.h"
#include "audio.h"
#include "ball.h"
#include "batter.h"
#include "buttoncodes.h"
#include "camera.h"
#include "controller.h"
#include "crowd.h"
#include "derby.h"
#include "eventlog.h"
#include "fe.h"
#include "fielder.h"
#include "framestats.h"
#include "gameblock.h"
#include "gamereset.h"
#include "hud.h"
#include "link.h"
#include "pause.h"
#include "pbp.h"
#include "playstate.h"
#include "r3dgame.h"
#include "random.h"
#include "replay.h"
#include "runner.h"
#include "save.h"
#include "snapshot.h"
#include "stats.h"
#include "strategy.h"
#include "systask.h"
#include "thread.h"
#include "timer.h"
#include "userrec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

static_assert(sizeof(BATTER_Contact) == sizeof(GAME_Carried::batterContact));
static_assert(sizeof(RUNNER_Work) == sizeof(GAME_Carried::runnerWork));
static_assert(sizeof(FIELDER_Carried) <= REPLAY_PLAYCARRIEDBYTES);

std::atomic<int32_t> GAME_paceAccumulator{0};
std::atomic<int32_t> GAME_ticksProduced{0};
std::atomic<int32_t> GAME_ticksConsumed{0};
std::atomic<int32_t> GAME_tickClock{0};
int32_t GAME_ticksPending = 0;
int32_t GAME_replayTickCount = 0;
int32_t GAME_demoTicks = 0;
std::atomic<int32_t> GAME_pacePlayState{0};
std::atomic<int32_t> GAME_paceSpeedOption{2};
std::atomic<int32_t> GAME_paceFactor{1};
int GAME_tracePlay = 0;
static std::atomic<int32_t> paceguard{0};

// Non-zero from the start, so that no draw ever comes from six zero words.
uint32_t GAME_randomState[6] = {0xF22D0E56u, 0x883126E9u, 0xC624DD2Fu,
                                0x0702C49Cu, 0x9E353F7Du, 0x6FDF3B64u};
uint8_t GAME_chatBuffer[GAME_CHATBYTES] = {};
void (*GAME_timerCallback)() = nullptr;

// What the set-up found, for the frame loop and the tear-down.
static uint8_t *loadedreplay = nullptr;
static int viewerseen = 0;
static bool startfailed = false; // the last set-up stopped the game before its first tick
// The play state and pitch of the last "[PLAY]" line (-1: none yet in this game).
static int tracedstate = -1, tracedpitch = -1;

enum : int {
    GAME_MAXTICKS = 10,     // a frame's ticks outside link games
    GAME_MAXLINKTICKS = 60, // and inside them; the rest stays owed
    GAME_HEADLESSTICKS = 4,
    GAME_IDLELIMIT = 2400,
    GAME_DEMOLIMIT = 10800,
    GAME_RECORDTAIL = 90,
    GAME_FIELDINGTURN = 6,
};

int32_t GAME_headlessFrameTicks = GAME_HEADLESSTICKS;

static bool headless() { return GAME_state[GAME_HEADLESS] != 0; }
static bool derbygame() { return GAME_state[GAME_DERBY] != 0; }
static bool linkgame() { return GAME_linkGame != 0; }

// ---------------------------------------------------------------------------------------
// Random numbers

uint32_t GAME_Random() {
    uint32_t *s = GAME_randomState;
    uint32_t t = s[4] + s[5];
    uint32_t carry = t < s[5] || t < s[4] ? 1 : 0;
    s[4] = t;
    // Each further step keeps the carry rule of the generator as it stands: the carry is
    // taken when the sum is below the word added.
    for (int i = 3; i >= 1; i--) {
        const uint32_t old = s[i];
        t = t + old + carry;
        carry = t < old ? 1 : 0;
        s[i] = t;
    }
    t = t + s[0] + carry;
    s[0] = t;
    if (++s[5] == 0 && ++s[4] == 0 && ++s[3] == 0 && ++s[2] == 0 && ++s[1] == 0) {
        s[0]++;
        t++;
    }
    return t;
}

int GAME_Rand15() { return int(GAME_Random() & 0x7fff); }

void GAME_SeedRandom(const uint32_t *words) {
    std::memcpy(GAME_randomState, words, sizeof(GAME_randomState));
    randsetwords(words);
}

// ---------------------------------------------------------------------------------------
// Pacing

int GAME_PaceIncrement(int playState, int speedOption) {
    const bool pitchorplay = playState >= 10 && playState <= 24;
    switch (speedOption) {
        case 0: return pitchorplay ? 53 : 60;
        case 1: return pitchorplay ? 57 : 60;
        case 3: return 73;
        case 4: return 80;
        default: return 60;
    }
}

void GAME_PaceTimerTick() {
    if (paceguard.exchange(1)) return;
    if (CONTROLLER_LinkFrameReady()) {
        const int rate = timerrate() > 0 ? timerrate() : 100;
        int32_t acc = GAME_paceAccumulator.load() +
                      GAME_PaceIncrement(GAME_pacePlayState.load(), GAME_paceSpeedOption.load()) *
                          GAME_paceFactor.load();
        while (acc > rate) {
            acc -= rate;
            GAME_ticksProduced.fetch_add(1);
        }
        GAME_paceAccumulator.store(acc);
    }
    paceguard.store(0);
}

void GAME_FrameTiming() {
    int32_t n;
    if (headless()) {
        n = GAME_headlessFrameTicks;
        GAME_ticksProduced.fetch_add(n);
    } else {
        // No game tick since the last frame: the frame would show what is shown, so wait a
        // little for the next tick (each beat of the timer may bring one) instead of drawing
        // it again. The wait is bounded: a display that needs a frame (a resumed window, the
        // pause menu's pointer) still gets one at the timer's beat.
        if (!linkgame())
            for (int k = 0; k < 20 && GAME_ticksProduced.load() == GAME_ticksConsumed.load(); k++) {
                systemtasks(0);
                threadsleep(1);
            }
        const int32_t produced = GAME_ticksProduced.load();
        n = produced - GAME_ticksConsumed.load();
        if (n < 0) {
            // Produced was set below what was consumed: run nothing and count from here.
            n = 0;
            GAME_ticksConsumed.store(produced);
        } else if (!linkgame()) {
            GAME_ticksConsumed.store(produced);
            n = std::min<int32_t>(n, GAME_MAXTICKS);
        } else {
            n = std::min<int32_t>(n, GAME_MAXLINKTICKS);
            GAME_ticksConsumed.fetch_add(n);
        }
    }
    GAME_ticksPending = n;
    if (GAME_state[GAME_REPLAYPLAYING]) GAME_replayTickCount += n;
}

int GAME_TickGate() {
    if (EMANAGER_IsOn() && !EMANAGER_TickGate()) return 0;
    // The game clock counts the ticks run, never the timer's beats: whatever reads it inside
    // a tick (the pitch clock) sees the same value however the ticks fall into frames. A
    // tick in which the pause menu holds the game is no game time: a long pause must not run
    // a pitcher's clock out.
    if (!GAME_state[GAME_REPLAYVIEWER]) GAME_tickClock.fetch_add(1);
    return 1;
}

void GAME_CheckLinkLost() {
    if (!linkgame() || GAME_state[GAME_RUNSTATE] == GAME_RUN_FINISHED) return;
    if (LINK_IsBroken() || GAME_LinkPeerLeft()) {
        GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
        FE_RaiseLinkError();
    }
}

// ---------------------------------------------------------------------------------------
// The live tick's fixed steps

void GAME_BallTick() {
    if (GAME_state[GAME_BALLISPITCH])
        BALL_PitchedTick();
    else
        BALL_BattedTick();
    R3D_UpdateBallTrail();
    GAME_Actor *holder = GAME_ActorAt(GAME_block.ballHolder);
    // A loose ball (knocked from a glove) moves on its own even while someone is named.
    const bool loose = BALL_state.inFlight && BALL_state.flightKind == 0;
    if (!loose && holder) {
        BALL_state.position[0] = holder->position[0];
        BALL_state.position[1] = 48;
        BALL_state.position[2] = holder->position[2];
        std::memcpy(BALL_state.previous, BALL_state.position, sizeof(BALL_state.previous));
        BALL_state.velocity[0] = 0;
        BALL_state.velocity[2] = 0;
    }
}

void GAME_MoveActors() {
    for (GAME_Umpire &u : GAME_umpires)
        if (u.moving) ANIM_AdvanceFrame(&u.anim, u.position);
    for (GAME_Coach &c : GAME_coaches)
        if (c.active) ANIM_AdvanceFrame(&c.anim, c.position);
    for (int32_t team : {GAME_block.battingTeam, GAME_block.fieldingTeam}) {
        if (team != 0 && team != 10) continue;
        for (int i = 0; i < 10; i++) {
            GAME_Actor &a = GAME_actors[team + i];
            if (!(a.teamBits & GAME_TB_ONFIELD)) continue;
            RUNNER_Tick(&a);
            ANIM_AdvanceFrame(&a.anim, a.position);
        }
    }
}

void GAME_FieldingTick() {
    GAME_block.fieldingClock = uint16_t(GAME_block.fieldingClock + GAME_ticksPending);
    FIELDER_ComputerFielding();
    if (GAME_block.fieldingClock > GAME_FIELDINGTURN) {
        GAME_block.fieldingClock = uint16_t(GAME_block.fieldingClock - GAME_FIELDINGTURN);
        if (GAME_playState == 24) {
            FIELDER_RefreshChase();
            FIELDER_DecideThrow();
            GAME_state[GAME_RUNNEREVAL] = uint8_t(RUNNER_Evaluate());
            FIELDER_CheckCollision();
        } else if (GAME_playState == 17) {
            FIELDER_RefreshChase();
            FIELDER_CheckCollision();
        }
    }
}

// ---------------------------------------------------------------------------------------
// Set-up, frame loop and tear-down

static TIMERFUNC choosetimer() {
    if (EMANAGER_IsOn()) return EMANAGER_TimerTick;
    if (linkgame()) return CONTROLLER_LinkTimerTick;
    return GAME_PaceTimerTick;
}

int GAME_SetUpGame(int derby) {
    GAME_InstallLinks();
    startfailed = false;
    // A replay image or a suspended game that fails its checks is dropped and the game
    // starts fresh.
    loadedreplay = SAVE_GetLoadedReplay();
    if (loadedreplay && !REPLAY_LoadReplayImage(loadedreplay)) {
        SAVE_FreeLoadedReplay();
        loadedreplay = nullptr;
    }
    const uint8_t *suspended = SAVE_GetSuspendedGame();
    if (suspended && !REPLAY_RestoreSnapshot(suspended)) {
        SAVE_FreeSuspendedGame();
        suspended = nullptr;
    }

    FE_gameInProgress = 1;
    tracedstate = tracedpitch = -1;
    SAVE_ResetSilentClear();
    GAME_linkGame = FE_linkOption;

    uint32_t seeds[6];
    for (int i = 0; i < 6; i++) seeds[i] = FE_settings.word(FE_SEEDWORDS + 4 * i);
    GAME_SeedRandom(seeds);

    if (linkgame()) {
        GAME_LinkStartSync();
        std::memset(GAME_chatBuffer, 0, sizeof(GAME_chatBuffer));
        GAME_block.dayOfWeek = uint8_t(GAME_Rand15() % 7);
    }
    if (!loadedreplay && !suspended) GAME_state[GAME_DERBY] = uint8_t(derby);

    CPUMGR_LoadTables();
    // The fielders start every game alike, whatever an earlier game left.
    FIELDER_TakeCarried(FIELDER_StartCarried());
    const int loaded = GAME_ResetForGame();
    PAUSE_InitMenu();
    if (derbygame()) DERBY_Start();
    if (!loaded) {
        // A file the game cannot be played without failed (the reset has named it): the game
        // ends before its first tick, as a game left at once, and keeps nothing; a suspended
        // game that was to resume stays where it was, and the other machine of a link game
        // sees the link go.
        startfailed = true;
        GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
        if (linkgame()) LINK_MarkFailed();
        return 0;
    }

    CONTROLLER_ClearOtherSides(0);
    CONTROLLER_ClearOtherSides(1);
    if (!headless())
        for (CONTROLLER_Slot &slot : CONTROLLER_slots) slot.flag = 0;

    const bool dh = FE_settings.byte(FE_DHRULE) == 1;
    for (int i = 0; i < GAME_ACTORS; i++) {
        if (!dh && i % 10 == 9) continue;
        STATS_MarkAppeared(GAME_ActorBits(&GAME_actors[i]));
    }
    ATBAT_ResetPitchers();
    if (GAME_state[GAME_DEMO]) GAME_demoTicks = 0;
    if (linkgame()) CONTROLLER_LinkBarrier(0);

    GAME_pacePlayState.store(GAME_playState);
    GAME_paceSpeedOption.store(int32_t((FE_settings.word(FE_OPTIONSWORD) >> 6) & 7));
    GAME_timerCallback = nullptr;
    if (!headless()) {
        paceguard.store(0);
        GAME_timerCallback = choosetimer();
        addtimer(GAME_timerCallback);
    }

    GAMELOG_Append(GAMELOG_GAMESTART);
    CROWD_StartAmbience();

    if (suspended) {
        // A game saved before the carried words were kept goes on with what the reset gave.
        const ATBAT_Globals atbat = GAME_block.atbat;
        REPLAY_RestoreSnapshot(suspended);
        const uint8_t carried = GAME_block.carried.version;
        if (carried == GAME_CARRIEDVERSION || carried == GAME_CARRIEDNOSTRATEGY) {
            std::memcpy(GAME_randomState, GAME_block.carried.randomState, sizeof GAME_randomState);
            GAME_tickClock.store(GAME_block.carried.tickClock);
            randsetwords(GAME_block.carried.libraryState);
            STATS_situationValid = GAME_block.carried.situationValid;
            std::memcpy(STATS_situationFlags.data(), GAME_block.carried.situationFlags,
                        STATS_SPLITS);
            std::memcpy(&BATTER_contact, GAME_block.carried.batterContact, sizeof BATTER_contact);
            BATTER_lateralShift = GAME_block.carried.batterShifts[0];
            BATTER_depthShift = GAME_block.carried.batterShifts[1];
            BATTER_heightShift = GAME_block.carried.batterShifts[2];
            GAME_pitchSpeedFigure = GAME_block.carried.pitchSpeedFigure;
            GAME_battedBallZone = GAME_block.carried.battedBallZone;
            std::memcpy(&RUNNER_work, GAME_block.carried.runnerWork, sizeof RUNNER_work);
            if (carried == GAME_CARRIEDVERSION)
                std::memcpy(&STRATEGY_state, GAME_block.carried.strategy, sizeof STRATEGY_state);
            if (const uint8_t *play = REPLAY_PlayCarried(suspended)) {
                FIELDER_Carried fielding;
                std::memcpy(&fielding, play, sizeof fielding);
                FIELDER_TakeCarried(fielding);
            }
        } else {
            GAME_block.atbat = atbat;
        }
        GAME_block.carried = GAME_Carried{}; // kept only while the game is put away
        EMANAGER_RestoreState(suspended);
        SAVE_FreeSuspendedGame();
        CAMERA_SetSideView(0, FE_settings.byte(FE_VIEWSIDE0));
        CAMERA_SetSideView(1, FE_settings.byte(FE_VIEWSIDE1));
    } else {
        USERREC_FindUserController();
    }
    if (loadedreplay) {
        USERREC_VoidGame();
        REPLAY_LoadReplayImage(loadedreplay);
        GAME_state[GAME_REPLAYVIEWER] = 0;
        CONTROLLER_AssignDefaultDevices();
        REPLAY_StartPlayback();
    }
    USERREC_CheckGame(1);
    // The pitcher's swing flags hold his delivery phase. A resumed game goes on with the
    // delivery it was left in: his bank is the one his ratings name, as it was.
    GAME_Actor *pitcher = GAME_ActorAt(GAME_block.pitcher);
    const uint32_t delivery = pitcher ? pitcher->swingFlags : 0;
    const uint8_t fromtheset = GAME_state[GAME_FROMTHESET];
    if (pitcher) pitcher->swingFlags = 0;
    ANIM_LoadPitcherBank(loadedreplay ? 0 : 1);
    if (suspended && pitcher) {
        pitcher->swingFlags = delivery;
        GAME_state[GAME_FROMTHESET] = fromtheset;
    }
    viewerseen = 0;
    GAME_FrameStatsGameStart();
    return 1;
}

// Replay recording of one live tick. Answers whether the players' roles were brought up to
// date.
static bool recordtick() {
    if (PAUSE_IsMenuOpen()) return false;
    // The players' roles as this tick leaves them (the animation, which runs after the tick,
    // would bring them up to date only then): an image shows them as the frame does.
    for (GAME_Actor &a : GAME_actors)
        if (a.teamBits & GAME_TB_ONFIELD) ANIM_UpdateHandedness(&a.anim);
    if (derbygame()) {
        REPLAY_RecordTick(GAME_ticksPending);
        return true;
    }
    const int state = GAME_playState;
    if (state >= 11 && state <= 25) {
        REPLAY_RecordTick(GAME_ticksPending);
        if (state == 25 && GAME_block.recordMark) GAME_block.recordTail = GAME_RECORDTAIL;
        GAME_block.recordMark = 1;
    } else {
        GAME_block.recordMark = 0;
        if (GAME_block.recordTail > 0) {
            GAME_block.recordTail--;
            REPLAY_RecordTick(GAME_ticksPending);
        }
    }
    return true;
}

// One live tick; answers whether it left the players' roles up to date.
static bool livetick() {
    const bool managerwait = linkgame() && GAME_playState == GAME_STATE_MANAGERWAIT;
    if (!managerwait) {
        GAME_BallTick();
        GAME_MoveActors();
        if (!derbygame()) GAME_FieldingTick();
    }
    GAME_CallStateHandler();
    GAME_pacePlayState.store(GAME_playState);

    if (GAME_playState == 10) {
        if (++GAME_block.idleTicks > GAME_IDLELIMIT) {
            CROWD_ComputeExcitementTarget();
            GAME_block.idleTicks = 0;
        }
    } else {
        GAME_block.idleTicks = 0;
    }
    HUD_UpdateOverlays();
    if (!headless() && !derbygame()) {
        const int state = GAME_playState;
        if (state != 19 && state != 28 && state != 36) {
            CONTROLLER_SwitchFielders();
            if (!linkgame()) CONTROLLER_PickUpPlayers();
        }
    }
    return recordtick();
}

// The "[PLAY]" line of a frame that ends in another play state or pitch than the last
// line's: the state, the pitch (13 none chosen), the inning and its half (top: the visitors
// bat), the outs and the score, visitors first.
static void traceplay() {
    const int pitch = GAME_state[GAME_PITCHKIND];
    if (GAME_playState == tracedstate && pitch == tracedpitch) return;
    tracedstate = GAME_playState;
    tracedpitch = pitch;
    std::printf("[PLAY] state %d pitch %d inning %d %s outs %d score %d-%d\n", tracedstate,
                pitch, GAME_state[GAME_INNING], GAME_state[GAME_BATTINGSIDE] ? "top" : "bottom",
                GAME_state[GAME_OUTS], GAME_score[4], GAME_score[0]);
    std::fflush(stdout);
}

int GAME_RunFrame() {
    GAME_FrameStatsFrame();
    if (linkgame() && !EMANAGER_IsOn()) {
        CONTROLLER_StartLockstep();
        CONTROLLER_SyncGameTicks();
    }
    if (linkgame()) GAME_LinkFrameExchange();
    EMANAGER_Update();
    GAME_paceSpeedOption.store(int32_t((FE_settings.word(FE_OPTIONSWORD) >> 6) & 7));

    GAME_FrameStatsStage(GAME_STAGEWAIT);
    GAME_FrameTiming();
    GAME_FrameStatsStage(GAME_STAGESIMULATE);
    int n = GAME_ticksPending;
    GAME_ticksPending = 1;
    for (int i = 0; i < n; i++) {
        if (loadedreplay) PAUSE_SetRepeatMask(0x5f);
        CONTROLLER_UpdateAll();
        if (!GAME_TickGate()) {
            n = i;
            const int32_t clock = GAME_tickClock.load();
            GAME_ticksProduced.store(clock);
            GAME_ticksConsumed.store(clock);
            break;
        }
        GAME_ButtonCodes();
        // Headless, nothing runs between the live tick and the animation step: the roles
        // the tick left stand for the step.
        bool roleskept = false;
        if (GAME_state[GAME_REPLAYVIEWER])
            viewerseen = 1;
        else if (GAME_state[GAME_REPLAYPLAYING])
            REPLAY_PlaybackFrame();
        else
            roleskept = livetick() && headless();
        // A link game's menu holds both machines: one without a display keeps its state as
        // the other's does (the same words open, drive and close it), drawing nothing.
        if (!headless() || linkgame()) PAUSE_MenuFrame();
        if (GAME_state[GAME_DEMO]) {
            GAME_demoTicks++;
            if (GAME_demoTicks > GAME_DEMOLIMIT && GAME_playState == 25)
                GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
        }
        const bool managerwait = linkgame() && GAME_playState == GAME_STATE_MANAGERWAIT;
        if (!GAME_state[GAME_REPLAYVIEWER] && !managerwait) R3D_AnimateActors(roleskept);
        // A link game's frame ends at its final: the two machines' frames may part the ticks
        // differently at the end (the first at the final plays on while the other catches up),
        // and the ticks each counted past the final would differ.
        if (linkgame() && GAME_state[GAME_RUNSTATE] == GAME_RUN_FINISHED) {
            n = i + 1;
            break;
        }
    }
    if (viewerseen && !GAME_state[GAME_REPLAYVIEWER]) {
        USERREC_CheckGame(0);
        viewerseen = 0;
    }
    GAME_CheckLinkLost();
    GAME_ticksPending = n;
    GAME_FrameStatsTicks(n);
    if (GAME_tracePlay) traceplay();
    GAME_FrameStatsStage(GAME_STAGEOTHER);
    if (!headless()) {
        if (linkgame()) systemtasks(0);
        GAME_FrameStatsStage(GAME_STAGEDRAW);
        R3D_RenderFrame();
        GAME_FrameStatsStage(GAME_STAGEOTHER);
        if (linkgame()) systemtasks(0);
        PBP_Update(GAME_ticksPending);
        if (!GAME_state[GAME_REPLAYPLAYING] && !GAME_state[GAME_REPLAYVIEWER]) CROWD_FrameHook();
    } else if (PBP_GetTranscript()) {
        PBP_Update(GAME_ticksPending); // the transcript's speech, on the speech clock alone
    }
    return n;
}

static_assert(sizeof(GAME_Carried::strategy) == sizeof(STRATEGY_State));

// 1 when leaving the game now should keep it as a suspended game.
static bool keepsuspended() {
    return !startfailed && !derbygame() && !GAME_state[GAME_DEMO] && !linkgame() && !loadedreplay &&
           GAME_state[GAME_RUNSTATE] != GAME_RUN_FINISHED;
}

void GAME_TearDownGame() {
    GAME_FrameStatsGameEnd();
    if (keepsuspended()) {
        GAME_Carried &c = GAME_block.carried;
        c.version = GAME_CARRIEDVERSION;
        std::memcpy(c.randomState, GAME_randomState, sizeof c.randomState);
        c.tickClock = GAME_tickClock.load();
        randgetwords(c.libraryState);
        c.situationValid = STATS_situationValid;
        std::memcpy(c.situationFlags, STATS_situationFlags.data(), STATS_SPLITS);
        std::memcpy(c.batterContact, &BATTER_contact, sizeof BATTER_contact);
        c.batterShifts[0] = BATTER_lateralShift;
        c.batterShifts[1] = BATTER_depthShift;
        c.batterShifts[2] = BATTER_heightShift;
        c.pitchSpeedFigure = GAME_pitchSpeedFigure;
        c.battedBallZone = GAME_battedBallZone;
        std::memcpy(c.runnerWork, &RUNNER_work, sizeof RUNNER_work);
        std::memcpy(c.strategy, &STRATEGY_state, sizeof c.strategy);
        if (uint8_t *snapshot = REPLAY_SnapshotGame("etk")) {
            FIELDER_Carried fielding;
            FIELDER_KeepCarried(&fielding);
            std::memcpy(snapshot + REPLAY_SNAPSHOTBYTES + REPLAY_PLAYCARRIEDAT, &fielding,
                        sizeof fielding);
            SAVE_SetSuspendedGame(snapshot);
        }
    }
    // A finished game whose other machine has not reached its final yet waits for it below,
    // its last frame on the screen: the frame says so.
    const bool endwaits = GAME_LinkEndWaits();
    if (endwaits) {
        HUD_Hide(HUD_MESSAGE);
        HUD_Show(HUD_MESSAGE, GAME_LINKENDWAITTEXT);
    }
    if (!headless()) {
        if (GAME_timerCallback) removetimer(GAME_timerCallback);
        GAME_timerCallback = nullptr;
        settickmark(2);
        waittickmark();
        if (endwaits) {
            GAME_ticksPending = 0; // the same picture, the banner over it
            R3D_RenderFrame();
        }
        CAMERA_FreeDefinitions();
    }
    if (linkgame()) {
        // The lockstep still runs: the barrier answers the other machine's frames until it
        // has reached its final too.
        if (!LINK_IsBroken()) {
            LINK_MarkEnding();
            CONTROLLER_LinkBarrier(1);
        }
        CONTROLLER_StopLockstep();
        LINK_Close();
        GAME_linkGame = 0;
        FE_linkOption = 0;
    }
    if (derbygame()) DERBY_End();
    GAME_Shutdown();
    loadedreplay = nullptr;
}

void GAME_RunGame(int derby) {
    GAME_SetUpGame(derby);
    while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING) GAME_RunFrame();
    GAME_TearDownGame();
}
