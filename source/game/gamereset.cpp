// Game reset, shut-down, batting order and field references.
#include "gamereset.h"

#include "anim.h"
#include "audio.h"
#include "batter.h"
#include "ball.h"
#include "controller.h"
#include "crowd.h"
#include "fe.h"
#include "fielddraw.h"
#include "fielder.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gameloop.h"
#include "hud.h"
#include "hudscale.h"
#include "hudstyle.h"
#include "linescore.h"
#include "link.h"
#include "pbp.h"
#include "playerdb.h"
#include "playstate.h"
#include "r3dgame.h"
#include "replay.h"
#include "runner.h"
#include "sndcrowd.h"
#include "stadium.h"
#include "stats.h"
#include "strategy.h"
#include "timer.h"

#include <cstdio>
#include <cstring>

constexpr int32_t ONE = 0x10000; // 1.0 in 16.16

enum : int {
    GAME_SEQ_RUNTRAVEL = 114, // the two sequences whose root travel the runners read
    GAME_SEQ_SHORTTRAVEL = 112,
};

// Every actor reference of the block: the zero fill would name actor 0, so the reset
// makes them all "none" and the play states fill them.
static void clearreferences() {
    GAME_Block &b = GAME_block;
    for (int32_t *r : {&b.fieldingTeam, &b.battingTeam, &b.ballHolder, &b.pitcher, &b.batter,
                       &b.catcher, &b.ballReceiver, &b.runnerOnDeck, &b.featuredActor,
                       &b.onDeckBatter, &b.ballWork.lastThrower, &b.ballWork.thrower})
        *r = GAME_NONE;
    for (int32_t &r : b.fielderSlots) r = GAME_NONE;
    for (int32_t &r : b.playActors) r = GAME_NONE;
    for (int32_t &r : b.playRefs) r = GAME_NONE;
    for (int32_t &r : b.runners) r = GAME_NONE;
    GAME_state.seti32(GAME_PREVBATTER, GAME_NONE);
}

GAME_StartFailure GAME_startFailure = {};
static char startnotice[160] = "";

// A file the game needs failed at its start: the first one is kept and reported.
static void startfailed(const char *file, const char *why) {
    if (GAME_startFailure.file[0]) return;
    std::snprintf(GAME_startFailure.file, sizeof GAME_startFailure.file, "%s", file);
    std::snprintf(GAME_startFailure.why, sizeof GAME_startFailure.why, "%s",
                  why && *why ? why : file);
    std::snprintf(startnotice, sizeof startnotice,
                  "The game cannot start: the data file\\n%s is damaged or missing.",
                  GAME_startFailure.file);
    std::fprintf(stderr, "[GAME] the game cannot start: %s\n", GAME_startFailure.why);
}

int GAME_CheckPlayerFile() {
    const char *why = PLAYERDB_LoadFailure();
    if (!why) return 1;
    GAME_startFailure = GAME_StartFailure{};
    startfailed(PLAYERDB_FILENAME, why);
    return 0;
}

const char *GAME_StartNotice() { return startnotice[0] ? startnotice : nullptr; }
void GAME_ForgetStartNotice() { startnotice[0] = 0; }

int GAME_ResetForGame() {
    GAME_startFailure = GAME_StartFailure{};
    GAME_InstallLinks();
    GAME_paceAccumulator.store(0);
    GAME_ticksProduced.store(0);
    GAME_ticksConsumed.store(0);
    GAME_tickClock.store(0);
    GAME_ticksPending = 0;
    // The situation of the statistics is worked out afresh from this game's first figure.
    STATS_situationValid = 0;
    GAME_replayTickCount = 0;
    GAME_state.setu16(GAME_PITCHCOUNT, 0);
    GAME_state.setu16(GAME_PITCHCOUNT + 2, 0);
    std::memset(GAME_score, 0, sizeof(GAME_score));
    GAME_state[GAME_HALFRUNS] = 0;
    GAME_state[GAME_HALFRUNS + 1] = 0;
    GAME_state[GAME_HITSALLOWED] = 0;
    GAME_state[GAME_HITSALLOWED + 1] = 0;
    GAME_state[GAME_PITCHKIND] = 0;
    GAME_state[GAME_RELIEFSUGGESTED] = 0;
    std::memset(GAME_block.playWords, 0, sizeof(GAME_block.playWords));
    clearreferences();
    GAME_block.scoreHistory[0] = GAME_block.scoreHistory[1] = 0;
    GAME_block.gameStartTicks = 0;
    GAME_block.gameStartFlag = 0;

    GAME_state[GAME_RANDOM194] = uint8_t(GAME_Random() & 1);
    GAME_state[GAME_RANDOM195] = uint8_t((GAME_Random() & 1) + 1);

    for (GAME_Actor &a : GAME_actors) {
        std::memset(a.choices, 255, sizeof(a.choices));
        std::memset(a.mentionHistory, 0xff, sizeof(a.mentionHistory));
        std::memset(a.leaderHistory, 0xff, sizeof(a.leaderHistory));
    }

    GAME_SetState(0);
    GAME_state[GAME_RUNPHASE] = 4;
    GAME_state[GAME_ORDERINDEX] = 0;
    GAME_state[GAME_ORDERINDEX + 1] = 0;
    GAME_state[GAME_STRIKES] = 0;
    GAME_state[GAME_BALLS] = 0;
    GAME_state[GAME_OUTS] = 0;
    GAME_state[GAME_HITKIND] = 0;
    GAME_state[GAME_RUNNING] = 0;

    GAME_state[GAME_INNING] = 1;
    GAME_state[GAME_BATTINGSIDE] = 1;
    GAME_state[GAME_REGULATION] = uint8_t(2 * FE_settings.byte(FE_INNINGS) + 1);

    // What a game keeps outside its block (a suspended game carries it beside the block)
    // starts alike for every game, whatever the game before it in this process left: the
    // strategy records' calls, alignments, holds and look-fors, the batter's contact and the
    // last pitch's figures. A link game's two machines come to it from different games (one
    // may have played its attract games meanwhile), and a leftover call played the same
    // commands into two different games.
    STRATEGY_state = STRATEGY_State{};
    STRATEGY_storedState = STRATEGY_State{};
    STRATEGY_ResetTargetBox(STRATEGY_state);
    STRATEGY_ResetTargetBox(STRATEGY_storedState);
    BATTER_contact = BATTER_Contact{};
    GAME_pitchSpeedFigure = GAME_STARTPITCHSPEEDFIGURE;
    GAME_battedBallZone = 0;

    static constexpr struct {
        int at;
        uint8_t value;
    } starting[] = {{218, 5}, {211, 0}, {275, 0}, {273, 0}, {274, 0}, {255, 1},
                    {238, 0}, {227, 1}, {260, 1}, {261, 0}, {281, 1}, {266, 0},
                    {240, 8}, {241, 8}, {278, 0}, {239, 0}, {259, 0}};
    for (const auto &s : starting) GAME_state[s.at] = s.value;

    // The strike zone's depth is the plate's own: from its back point to its front edge, 17
    // inches and the ball on it (0 to 24 units). Reaching three feet out in front of the
    // plate (48) and one behind it (-16), it called a breaking ball that was at the knees a
    // yard out and under them over the plate a strike.
    static constexpr int8_t zone[7] = {88, 69, 32, -16, 16, 24, 0};
    for (int i = 0; i < 7; i++) GAME_state[GAME_ZONE + i] = uint8_t(zone[i]);
    GAME_block.codeUsed = 0;
    // Nobody warms up until the pitchers' reset; the overlays' first fill reads the places.
    std::memset(GAME_block.bullpen, 255, sizeof GAME_block.bullpen);

    BATTER_SetHittingBox();
    BATTER_ClearShifts();
    // The line score, all twenty-five innings of each side (the per-slot tables share it).
    std::memset(&GAME_state[GAME_LINESCORE_HOME + 1], 0, GAME_LINESCORE_INNINGS);
    std::memset(&GAME_state[GAME_LINESCORE_VISITORS + 1], 0, GAME_LINESCORE_INNINGS);

    PBP_Init();
    PBP_ClearRecentAfterInning();
    AUDIO_Command(AUDIO_GAMEVOLUMES, 0);

    FIELDER_InitFieldPoints();
    RUNNER_ClearWork();
    // The players' names, looks and ratings are the player file's, read into the match set-up
    // before the game: while its last load failed, they are blanks and the game is not played.
    if (const char *why = PLAYERDB_LoadFailure()) startfailed(PLAYERDB_FILENAME, why);
    if (!R3D_InitGame()) {
        char name[32];
        R3D_StadiumArchiveName(GAME_block.stadium, name, sizeof name);
        startfailed(name, R3D_stadiumError);
    }
    // The HUD's text (the count, the outs, the calls) needs one of the game's fonts.
    if (HUD_fontMissing[0]) startfailed(HUD_fontMissing, HUD_fontError);
    if (GAME_linkGame) GAME_ShareWallBlock();

    R3D_ChooseWind();
    BALL_LoadSurface();
    BALL_Stop();
    HUD_HideCaptionPanel();
    for (GAME_Coach &c : GAME_coaches) c.active = 0;
    MANAGE_BuildAlignmentSpots();
    RUNNER_ResetAll();
    if (ANIM_MotionBank)
        ANIM_InitActors(); // the parts lost their pose buffers to the front end's clear
    else if (!ANIM_LoadMotionBank())
        startfailed(ANIM_MotionBankName(), ANIM_bankError);
    CONTROLLER_ResetForGame();
    REPLAY_Create();

    int32_t x = 0, z = 0;
    ANIM_GetRootTravel(GAME_SEQ_RUNTRAVEL, &x, &z);
    GAME_block.travel[0] = fixhypot(x, z);
    ANIM_GetRootTravel(GAME_SEQ_SHORTTRAVEL, &x, &z);
    GAME_block.travel[1] = fixhypot(x, z);
    return GAME_startFailure.file[0] ? 0 : 1;
}

void GAME_Shutdown() {
    SNDcrowdfadeout(100);
    waitticks(100);
    CROWD_Shutdown();
    R3D_ShutdownGame();
    AUDIO_Command(AUDIO_STOPALL, 0);
    AUDIO_Command(AUDIO_STOP, 0);
    PBP_Shutdown();
    REPLAY_Destroy();
    EMANAGER_TurnOff();
    FE_gameInProgress = 0;
}

int GAME_NextBatter() {
    uint8_t &index = GAME_state[GAME_ORDERINDEX + (GAME_state[GAME_BATTINGSIDE] & 1)];
    index = uint8_t((index + 1) % 9);
    return index == 0 ? 1 : 0;
}

int32_t GAME_BattingOrderActor(int side, int k) {
    side &= 1;
    const int index = GAME_state[GAME_ORDERINDEX + side] % 9;
    int slot = GAME_block.battingOrder[side][(index + k) % 9];
    if (FE_settings.byte(FE_DHRULE) == 1 && slot == 1) slot = 9;
    if (slot < 0 || slot > 9) return GAME_NONE;
    const int32_t team = side == (GAME_state[GAME_BATTINGSIDE] & 1) ? GAME_block.battingTeam
                                                                    : GAME_block.fieldingTeam;
    // Before the field references are set, the side's own ten actors.
    const int32_t first = team == 0 || team == 10 ? team : 10 * side;
    return first + slot;
}

void GAME_SetBatter() {
    const int side = GAME_state[GAME_BATTINGSIDE] & 1;
    GAME_state.seti32(GAME_PREVBATTER, GAME_state[GAME_BATTERSUP] ? GAME_block.batter : GAME_NONE);
    GAME_block.batter = GAME_BattingOrderActor(side, 0);
    GAME_block.onDeckBatter = GAME_BattingOrderActor(side, 1);
    char *line = GAME_state.text(GAME_GAMELINE);
    std::memset(line, 0, GAME_GAMELINEBYTES);
    const GAME_Actor *batter = GAME_ActorAt(GAME_block.batter);
    if (!batter) return;
    const int slot = int(batter->teamBits & GAME_TB_SLOT);
    const int bside = (batter->teamBits & GAME_TB_SIDE) ? 1 : 0;
    const int width = int(int64_t{260} * HUD_scaleX / ONE) - 50;
    std::span<char> text(line, GAME_GAMELINEBYTES);
    const int length = STATS_FormatGameLine(bside, slot, text, GAME_GAMELINEBYTES, width, 0);
    if (length > 12) STATS_FormatGameLine(bside, slot, text, GAME_GAMELINEBYTES, width, 1);
    line[GAME_GAMELINEBYTES - 1] = 0;
}

void GAME_SetFieldPointers() {
    const int side = GAME_state[GAME_BATTINGSIDE] & 1;
    GAME_Block &b = GAME_block;
    b.battingTeam = 10 * side;
    b.fieldingTeam = 10 * (side ^ 1);
    GAME_state[GAME_BATTERSUP] = 0;
    b.catcher = b.fieldingTeam + 0;
    b.pitcher = b.fieldingTeam + 1;
    static constexpr int order[7] = {2, 3, 5, 4, 6, 7, 8};
    for (int i = 0; i < 7; i++) b.fielderSlots[i] = b.fieldingTeam + order[i];
    b.umpireBlock = 0;
    std::memset(STRATEGY_state.leadOff, 1, sizeof(STRATEGY_state.leadOff));
    std::memset(STRATEGY_state.baseRunning, 1, sizeof(STRATEGY_state.baseRunning));
    GAME_state[GAME_CATCHERSIGN] = 0;
    STRATEGY_state.infieldAttitude = STRATEGY_state.outfieldAttitude = 0;
}

int GAME_PointDistance(const int32_t *a, const int32_t *b) {
    const int64_t dx = (a[0] >> 4) - (b[0] >> 4);
    const int64_t dz = (a[2] >> 4) - (b[2] >> 4);
    const uint64_t squares = uint64_t(dx * dx + dz * dz);
    return int(fixsqrt(squares > 0xffffffffu ? 0xffffffffu : uint32_t(squares)));
}

int GAME_ShareWallBlock() {
    FIELDDRAW_Outline &walls = FIELDDRAW_wallOutline;
    if (CONTROLLER_linkRole == 1) {
        LINK_SendBlock(&walls, int(sizeof(walls)));
        return LINK_IsBroken() ? 0 : 1;
    }
    FIELDDRAW_Outline received{};
    LINK_ReceiveBlock(&received, int(sizeof(received)));
    if (LINK_IsBroken()) return 0;
    char why[128];
    if (!FIELDDRAW_CheckOutline(&received, sizeof(received), why, sizeof(why))) {
        std::fprintf(stderr, "Link game: the host's wall outline was refused: %s\n", why);
        LINK_MarkFailed();
        return 0;
    }
    walls = received;
    return 1;
}
