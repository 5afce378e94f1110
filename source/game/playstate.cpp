// The play-state table and the states from the start of the game to the delivery: the
// opening, the half-inning set-up, the batter coming up, the waits before the pitch, the
// computer's pre-pitch calls, the reset before every pitch and the pickoff.
#include "playstate.h"
#include "playstate_int.h"

#include "action.h"
#include "atbat.h"
#include "audio.h"
#include "ball.h"
#include "batter.h"
#include "bullpen.h"
#include "camera.h"
#include "control.h"
#include "controller.h"
#include "crowd.h"
#include "derby.h"
#include "eventlog.h"
#include "fe.h"
#include "fielder.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamereset.h"
#include "gamestate.h"
#include "hud.h"
#include "pause.h"
#include "pbp.h"
#include "playoff.h"
#include "replay.h"
#include "runner.h"
#include "stats.h"
#include "strategy.h"
#include "umpire.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cstdio>

GAME_StateHandler GAME_stateHandlers[GAME_STATES] = {
    GAME_StateStart, GAME_StateHalfInning, GAME_StateWaitIntro, GAME_StateNewBatter,
    GAME_StateBatterWait, GAME_StateBatterUp, GAME_StateSettle, GAME_StatePrePitch,
    GAME_StateBuntComment, GAME_StateStrategy, GAME_StatePitch, GAME_StatePickoff,
    GAME_StatePitchFlight, GAME_StateStrike, GAME_StateBall, GAME_StateAfterPitch,
    GAME_StateBallInPlay, GAME_StatePlay, GAME_StateHomeRun, GAME_StateHomeRunTrot,
    GAME_StateAwardBases, GAME_StateAdvance, GAME_StateWalk, GAME_StateTakeFirst,
    GAME_StateFielding, GAME_StatePlayComment, GAME_StatePostPlay, GAME_StateRecordPlay,
    GAME_StateStep28, GAME_StateWaitNotice, GAME_StateNextPitch, GAME_StateHalfEnd,
    GAME_StateBetweenHalves, GAME_StateSeventhInning, GAME_StateGameOver, GAME_StateGameOverWait,
    GAME_StateCelebration, GAME_StateFinish, DERBY_StateSetup, DERBY_StateHitterUp,
    DERBY_StateSimulateTurn, DERBY_StateReady, DERBY_StateTurnStart, DERBY_StatePitch,
    DERBY_StatePitchFlight, DERBY_StateNoContact, DERBY_StateAfterPitch, DERBY_StateContact,
    DERBY_StateBallFlight, DERBY_StateResult, DERBY_StateResults, DERBY_StateFinish,
    DERBY_StateTurnEnd,
    // 53..82: none
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    GAME_StateManagerWait};
static_assert(sizeof(GAME_stateHandlers) / sizeof(GAME_stateHandlers[0]) == GAME_STATES);

void (*GAME_progressHook)(int stage) = nullptr;

void GAME_SetState(int state) {
    GAME_block.stateHandler = state;
    GAME_block.playState = uint8_t(state);
}

void GAME_CallStateHandler() {
    const int32_t state = GAME_block.stateHandler;
    if (state < 0 || state >= GAME_STATES) return;
    if (GAME_StateHandler handler = GAME_stateHandlers[state]) handler();
}

void GAME_CallProgressHook(int stage) {
    if (GAME_progressHook) GAME_progressHook(stage);
}

namespace psi {

void say(int situation, const char *caption) {
    PBP_SetSituation(situation);
    PBP_SetCaption(caption);
}

int playerid(const GAME_Actor *a) {
    if (!a) return 0;
    const int side = (a->teamBits & GAME_TB_SIDE) ? 1 : 0;
    return GAME_block.rosterIds[side][a->teamBits & GAME_TB_SLOT];
}

int teamof(const GAME_Actor *a) {
    return a ? GAME_state[GAME_HOMETEAM + ((a->teamBits & GAME_TB_SIDE) ? 1 : 0)] : 0;
}

bool onpoint(const GAME_Actor *a, int point) {
    return a && a->position[0] == FIELDER_fieldPoints[point][0] &&
           a->position[2] == FIELDER_fieldPoints[point][2];
}

bool animended(const GAME_Actor *a) { return !a || (a->anim.flags & ANIM_ENDED); }

GAME_Actor *runnerat(int k) {
    GAME_Actor *r = RUNNER_Slot(k);
    return r && !(r->playFlags & RUNNER_PF_OUT) ? r : nullptr;
}

void placefield() {
    GAME_SetFieldPointers();
    BALL_GiveTo(GAME_block.pitcher);
    GAME_block.ballReceiver = GAME_block.pitcher;
    FIELDER_TakeField();
}

// Innings of the pitcher's recent form: the last inning - 1, at most 5.
int recentinnings() { return std::clamp(GAME_state[GAME_INNING] - 1, 0, 5); }

int betweenpitches() {
    const int ready = ATBAT_ReturnBall();
    if (ready) ATBAT_StartSetup();
    return ready;
}

} // namespace psi

using namespace psi;

// ---------------------------------------------------------------------------------------
// State 0: the opening.

void GAME_StateStart() {
    if (GAME_state[GAME_DERBY] || GAME_state[GAME_DEMO]) {
        GAME_SetState(1);
        return;
    }
    int32_t &ticks = GAME_stateTicks;
    if (ticks < 65520) ticks++;
    if (GAME_linkGame) {
        if (ticks == 60) {
            ticks = 0;
            GAME_SetState(1);
            placefield();
        }
        return;
    }
    uint8_t &skip = GAME_skipCountdown;
    if (ticks == 30) {
        AUDIO_Command(1019, 0);
        AUDIO_Command(1021, 0);
        AUDIO_Command(1020, 0);
        GAME_SetFieldPointers();
        CONTROLLER_ResetForGame();
        say(25, "StartGame");
        const GAME_Actor *pitcher = GAME_ActorAt(GAME_block.pitcher);
        // The opening tells the playoff round (0 to 2) and whether the game is played at
        // night (skies 0 and 1).
        const int mode = FE_settings.byte(FE_GAMEMODE);
        const PLAYOFF_Record *playoffs = mode == 2 ? PLAYOFF_GetRecord() : nullptr;
        const int round = playoffs ? std::min(PLAYOFF_Round(playoffs), 2) : 0;
        const int night = FE_settings.byte(FE_SKY) < 2 ? 1 : 0;
        StartGame(mode, round, night, 0, 0, GAME_state[GAME_HOMETEAM],
                  GAME_state[GAME_HOMETEAM + 1], playerid(pitcher), GAME_PitcherThrowsLeft(), 1);
    }
    if (!skip && ticks > 800) {
        const bool commentary = FE_settings.word(FE_COMMENTARYWORD) != 0;
        if (!AUDIO_streamsEnabled || (commentary && AUDIO_StreamIdle())) {
            CROWDEVENT_GameStartRepeat();
            ticks = 0;
            GAME_SetState(1);
            return;
        }
    }
    if (!skip && ticks > 60) {
        const bool pressed = CONTROL_AnySideTest(0, CONTROL_GENERAL, 50) ||
                             CONTROL_AnySideTest(1, CONTROL_GENERAL, 50);
        const bool commentary = FE_settings.word(FE_COMMENTARYWORD) != 0;
        if (pressed || (!commentary && ticks >= 1200)) {
            PBP_FadeSpeech(30, 0);
            skip = 20;
            CROWDEVENT_StartGame();
        }
    }
    if (skip) {
        if (--skip == 0) {
            PBP_Reset();
            ticks = 0;
            GAME_SetState(1);
            say(25, "StartGameQuick");
            StartGameQuick();
        }
        return;
    }
    if (ticks == 60) placefield();
}

// ---------------------------------------------------------------------------------------
// State 1: the half-inning set-up.

void GAME_StateHalfInning() {
    GAME_state[261] = 1;
    const int fielding = (GAME_state[GAME_BATTINGSIDE] & 1) ^ 1;
    bool reliever = false;
    if (CONTROLLER_SideHasController(fielding) && !MANAGE_PitcherIsPitcher(fielding)) {
        if (!EMANAGER_IsOn()) {
            // The player picks the reliever on the roster page; when it cannot open (no
            // display outside a link game, a demo, no pitcher left) the side goes on as the
            // computer's would.
            if (PAUSE_IsMenuOpen() || PAUSE_OpenRosterMenu(fielding)) return;
            reliever = true;
        } else if (const int slot = EMANAGER_TakePitcherChoice(); slot >= 0) {
            // The pitcher the manager chose for this half-inning takes the mound.
            MANAGE_MovePlayerWithNotice(fielding, 1, slot);
        }
    }
    GAME_state[206] = GAME_state[207] = GAME_state[208] = 0;
    GAME_SetFieldPointers();
    GAME_SetBatter();
    CONTROLLER_ResetForGame();
    BALL_GiveTo(GAME_block.pitcher);
    const bool first = GAME_state[GAME_INNING] == 1 && GAME_state[GAME_BATTINGSIDE] == 1 &&
                       !GAME_state[GAME_DEMO];
    if (!first) FIELDER_TakeField();
    UMPIRE_Reset();
    if (!MANAGE_PitcherIsPitcher(fielding)) MANAGE_CpuReliefChoice();
    if (reliever && !MANAGE_PitcherIsPitcher(fielding)) {
        const int pick = MANAGE_FindReliever(fielding, -1, nullptr);
        if (pick >= 0) MANAGE_MovePlayerWithNotice(fielding, 1, pick);
    }
    RUNNER_RebuildSlots();
    MANAGE_SetInfieldAlignment(-1);
    MANAGE_SetOutfieldAlignment(-1, 1, 1);
    if (EMANAGER_IsOn()) STRATEGY_AlignmentIds();
    if (!GAME_state[GAME_DEMO]) {
        CONTROLLER_ResetForGame();
        CONTROLLER_AssignFreeControllers();
    }
    GAME_state[GAME_BATTERUPMARK] = 0;
    GAME_state[GAME_OUTS] = 0;
    GAME_SetState(2);
}

// ---------------------------------------------------------------------------------------
// States 2 to 4: the waits for the overlays between batters.

void GAME_StateWaitIntro() {
    if (HUD_IsShown(3)) return;
    GAME_state[GAME_CATCHERSIGN] = 0;
    HUD_Show(14);
    GAME_SetState(3);
}

void GAME_StateNewBatter() {
    if (HUD_IsShown(14)) return;
    GAME_state[GAME_BATTERUPMARK] = 0;
    std::memset(STRATEGY_state.leadOff, 1, sizeof STRATEGY_state.leadOff);
    std::memset(STRATEGY_state.baseRunning, 1, sizeof STRATEGY_state.baseRunning);
    EMANAGER_ResetPitchChart();
    GAME_SetState(4);
    // The pitcher's delivery bank: reloading it marks him loading until the batter settles.
    ANIM_LoadPitcherBank(1);
}

void GAME_StateBatterWait() {
    if (HUD_IsShown(3)) return;
    BATTER_ClearShifts();
    GAME_SetState(5);
}

// ---------------------------------------------------------------------------------------
// State 5: the batter comes up.

namespace {

void batterupcommentary(const GAME_Actor *b) {
    const int side = GAME_state[GAME_BATTINGSIDE] & 1;
    const int inning = GAME_state[GAME_INNING];
    const int first = GAME_state[GAME_BATTERSUP] & 0x7f;
    const bool demo = GAME_state[GAME_DEMO] != 0;
    const int id = playerid(b);
    const int32_t prev = GAME_state.i32(GAME_PREVBATTER);
    int result = 0;
    if (const GAME_Actor *p = GAME_ActorAt(prev))
        result = GAMELOG_PreviousResult(GAMELOG_PlayerByte((p->teamBits & GAME_TB_SIDE) ? 1 : 0,
                                                           int(p->teamBits & GAME_TB_SLOT)));
    const int lead = GAME_score[4 * side] - GAME_score[4 * (side ^ 1)];
    const bool hit = result >= 1 && result <= 3;
    const bool late = inning >= GAME_state[GAME_REGULATION] / 2 && first >= 1;
    // Which fact is said is the commentary's choice, drawn from its own generator, so the
    // game's numbers never depend on a park's facts.
    if (!demo && (inning == 2 || inning == 8) && side == 1 && first == GAME_state[194] + 1) {
        if (PBP_StadiumFactCount(GAME_block.stadium) > 0) {
            say(24, "StadiumInfo");
            StadiumInfo(PBP_StadiumFactPick(GAME_block.stadium));
        }
        return;
    }
    if (!demo && inning == 1 && side == 0 && first == GAME_state[195]) {
        say(23, "WeatherComment");
        WeatherComment(WIND_speed > 1225627 ? 1 : 0, FE_settings.byte(FE_SKY));
        return;
    }
    if (first >= 1 && hit &&
        GAMELOG_PitcherForm(recentinnings(), GAME_state[GAME_PITCHKIND]) < 65) {
        say(23, "HitSpecificPitch");
        HitSpecificPitch(GAME_state[GAME_PITCHKIND]);
        return;
    }
    if (late && hit && lead >= 2 && (GAME_Random() & 7) == 0 && GAME_momentum > 0) {
        say(23, "GenericOffenseGood");
        GenericOffenseGood(lead >= 4 ? 1 : 0);
        return;
    }
    if (late && result >= 9 && result <= 14 && lead <= -2 && (GAME_Random() & 7) == 0 &&
        GAME_momentum < 0) {
        say(23, "GenericOffenseBad");
        GenericOffenseBad(lead <= -4 ? 1 : 0);
        return;
    }
    if (inning > 1 && std::abs(lead) > 4 && (GAME_Random() & 7) == 0) {
        say(23, "HistoricalFactComment");
        if (GAME_Random() & 1)
            NicknameGame();
        else
            HistoricalFactComment();
        return;
    }
    if (AUDIO_streamsEnabled && PBP_SpeechTime() < 50) {
        // A created or particular player (an id above 800) is introduced at the higher
        // priority of 27, so that his introduction, which his own remark follows, is not
        // dropped behind a colour remark still waiting; every other batter at 15.
        say(id > 800 ? 27 : 15, "AnnounceBatter");
        AnnounceBatter(id, teamof(b), first == 0 ? 1 : 0);
    }
}

} // namespace

void GAME_StateBatterUp() {
    GAME_SetBatter();
    betweenpitches();
    MANAGE_CpuPinchHitter();
    GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    if (!b) {
        GAME_SetState(6);
        return;
    }
    batterupcommentary(b);
    GAME_state[GAME_BATTERSUP] = uint8_t((GAME_state[GAME_BATTERSUP] & 0x80) |
                                         ((GAME_state[GAME_BATTERSUP] + 1) & 0x7f));
    const int side = (b->teamBits & GAME_TB_SIDE) ? 1 : 0;
    const int slot = int(b->teamBits & GAME_TB_SLOT);
    const int id = playerid(b);
    if (id > 800) {
        const int s = STATS_GetPlayerStat(side, slot, 0, 20, 0);
        if (s == 1 || s == 3) {
            say(28, "SpecialPlayerComment");
            SpecialPlayerComment(id);
        }
    }
    GAMELOG_Append(GAMELOG_BATTERUP);
    GAMELOG_Append(GAMELOG_PlayerByte(side, slot));
    CROWDEVENT_BatterUp();
    RUNNER_RebuildSlots();
    STRATEGY_state.defense() = 0;
    GAME_state[284] = 0;
    GAME_state[GAME_BALLS] = GAME_state[GAME_STRIKES] = 0;
    GAME_state[GAME_STRIKETHREE] = 0;
    b->runningFlags &= uint16_t(~4u);
    b->playFlags &= ~RUNNER_PF_OUT;
    // He comes up unforced: a forced bit left from his last time on the bases (stranded at the
    // end of a half) let the first baseman, sent to his spot holding the ball, put him out.
    b->teamBits &= ~GAME_TB_FORCED;
    // The batter takes his place in the box: on the field, at home, seated on his side of
    // the plate by the box entry.
    if (!(b->teamBits & GAME_TB_ONFIELD) || b->base != 0 || b->targetBase != 0) {
        b->teamBits |= GAME_TB_ONFIELD;
        b->base = b->targetBase = 0;
        b->actionWord = 0;
        b->runTimeLeft = 0;
        GAME_state[BATTER_OTHERSIDE] = 2;
    }
    BATTER_EnterBox();
    MANAGE_CpuOutfieldAlignment(1);
    MANAGE_CpuInfieldAlignment(1);
    if (EMANAGER_IsOn()) STRATEGY_AlignmentIds();
    GAME_Actor *c = GAME_ActorAt(GAME_block.catcher);
    if (c && c->actionWord == 0 && !onpoint(c, FIELDER_PT_STANDARD))
        RUNNER_SendFielderTo(c, c->position, FIELDER_fieldPoints[FIELDER_PT_STANDARD], 7);
    FIELDER_HoldRunnerPositions(1);
    HUD_Show(2, GAME_block.batter);
    CONTROLLER_BindPrimary(b);
    CONTROLLER_GiveBatterController(b);
    GAME_CallProgressHook(4);
    GAME_state[259] = 1;
    GAME_stateTicks = 0;
    GAME_SetState(6);
}

// ---------------------------------------------------------------------------------------
// States 6 to 9: the waits before the pitch.

void GAME_StateSettle() {
    betweenpitches();
    GAME_state[GAME_BATTERUPMARK] = 0;
    GAME_SetState(7);
}

void GAME_StatePrePitch() {
    betweenpitches();
    MANAGE_CpuOutfieldAlignment(0);
    MANAGE_CpuInfieldAlignment(0);
    BATTER_MaybeLookAround();
    if (!BATTER_IsSettled()) {
        // A batter whose motion ended with nothing following takes his stance; the wait
        // is bounded so that a lost motion never holds the game.
        if (++GAME_stateTicks > GAME_SETTLELIMIT) {
            BATTER_SetAction(0, 0);
            GAME_stateTicks = 0;
        }
        return;
    }
    BATTER_Update();
    if (HUD_IsShown(2)) return;
    GAME_stateTicks = 0;
    FIELDER_HoldRunnerPositions(1);
    GAME_SetState(8);
    GAME_state[259] = 1;
    MANAGE_CpuReliefChoice();
    MANAGE_CpuSubstitutions();
}

void GAME_StateBuntComment() {
    betweenpitches();
    BATTER_Update();
    GAME_block.ballReceiver = GAME_NONE;
    const GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher);
    GAME_Actor *c = GAME_ActorAt(GAME_block.catcher);
    const bool placed = onpoint(p, FIELDER_PT_STANDARD + 1) && onpoint(c, FIELDER_PT_STANDARD);
    if (!placed || HUD_IsShown(3) || HUD_IsShown(9)) {
        FIELDER_HoldRunnerPositions(1);
        // Fielders sent to their points arrive by running; a pitcher or catcher who stands
        // still off his point is put on it after a bounded wait.
        if (++GAME_stateTicks > GAME_PLACELIMIT) {
            for (int k : {0, 1}) {
                GAME_Actor *a = GAME_ActorAt(GAME_block.fieldingTeam + k);
                if (a && !a->actionWord && !(a->runTimeLeft >> 16)) {
                    std::memcpy(a->position, FIELDER_fieldPoints[FIELDER_PT_STANDARD + k],
                                sizeof a->position);
                    std::memcpy(a->finePosition, a->position, sizeof a->position);
                    for (int32_t &v : a->finePosition) v = int32_t(uint32_t(v) << 16);
                }
            }
            GAME_stateTicks = 0;
        }
        return;
    }
    GAME_stateTicks = 0;
    if (GAME_state[GAME_CATCHERSIGN]) {
        GAME_state[GAME_RUNPHASE] = 0;
        FIELDER_InitCovers();
        GAME_SetState(9);
        CAMERA_RequestShot(0, 0);
        CAMERA_SetCueFlag(9, 1);
        return;
    }
    if (c && (c->anim.flags & ANIM_LOCKED) && !(c->anim.flags & ANIM_ENDED)) return;
    if (c) ANIM_StartSequenceSpeed(&c->anim, 98, c->anim.facing, 0, 128 << 16 >> 8);
    GAME_state[GAME_CATCHERSIGN] = 1;
    if (CPUMGR_DecideBunt() && GAME_state[GAME_BALLS] == 0 && GAME_state[GAME_STRIKES] == 0) {
        const GAME_Actor *r1 = runnerat(1), *r2 = runnerat(2), *r3 = runnerat(3);
        if (r1 && !r2) {
            say(16, "PrePitchSacBunt");
            PrePitchSacBunt();
        } else if (r3) {
            say(16, "PrePitchSqueezeBunt");
            PrePitchSqueezeBunt();
        } else {
            say(16, "PrePitchBunt4Hit");
            PrePitchBunt4Hit();
        }
    }
}

// The manager's menu opens on the computer's pitch: the at-bat's choice (type, location,
// effort) becomes the strategy record's suggestion and the pitch in force, a choice of none
// keeping the pitch there was; the record also takes the computer's pitch-out and walk calls.
void GAME_ProposePitch() {
    STRATEGY_State &s = STRATEGY_state;
    const uint8_t kept = GAME_state[GAME_PITCHKIND];
    ATBAT_ComputerPitchChoice();
    if (GAME_state[GAME_PITCHKIND] == ATBAT_NOPITCH) GAME_state[GAME_PITCHKIND] = kept;
    const int pitch = GAME_state[GAME_PITCHKIND];
    s.suggestedPitch = uint8_t(pitch <= ATBAT_PITCHOUT ? pitch : ATBAT_FASTBALL);
    s.suggestedLocation = ATBAT_pitchZone;
    s.suggestedEffort = ATBAT_speedFraction;
    s.suggestPitchOut = CPUMGR_DecidePitchOut();
    s.suggestWalk = CPUMGR_DecideIntentionalWalk(GAME_block.onDeckBatter);
}

void GAME_StateStrategy() {
    BATTER_Update();
    RUNNER_Control();
    const int ready = betweenpitches();
    const GAME_Actor *c = GAME_ActorAt(GAME_block.catcher);
    const bool catcherbusy = c && (c->anim.flags & ANIM_LOCKED) && !(c->anim.flags & ANIM_ENDED);
    if (!ready || !FIELDER_AllSettled() || catcherbusy) {
        if (++GAME_stateTicks < GAME_SETTLELIMIT * 4) return;
    }
    GAME_stateTicks = 0;
    const int balls = GAME_state[GAME_BALLS], strikes = GAME_state[GAME_STRIKES];
    const int side = GAME_state[GAME_BATTINGSIDE] & 1;
    if (CPUMGR_DecideHitAndRun() && balls + strikes == 1) {
        say(16, "PrePitchHitNRun");
        PrePitchHitNRun();
    } else if (CPUMGR_DecideSacFly() && balls == 0 && strikes == 0) {
        const bool late = GAME_state[GAME_INNING] >= GAME_state[GAME_REGULATION] / 2 &&
                          GAME_score[4 * side] + 1 == GAME_score[4 * (side ^ 1)];
        say(16, "PrePitchSacFly");
        PrePitchSacFly(late ? 1 : 0);
    } else if ((balls == 3 && strikes == 0 && !(GAME_Rand15() & 1) && (GAME_Rand15() & 1)) ||
               (balls == 2 && strikes == 0 && !(GAME_Rand15() & 3) &&
                GAMELOG_StrikePercent(recentinnings()) < 65 && (GAME_Rand15() & 1))) {
        say(16, "PrePitchTakePitch");
        PrePitchTakePitch();
    } else if (balls == 2 && CPUMGR_DecideIntentionalWalk(GAME_block.onDeckBatter)) {
        const GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
        char text[16];
        int average = 0;
        if (b)
            average = STATS_FormatBattingAverage((b->teamBits & GAME_TB_SIDE) ? 1 : 0,
                                                 int(b->teamBits & GAME_TB_SLOT), text, 0, 0);
        say(16, "PrePitchIntentionalWalk");
        PrePitchIntentionalWalk(average >= 300 ? 1 : 0);
        GAME_state[284] = 1;
    } else if ((GAME_Random() & 1) && runnerat(1) && !runnerat(2) && !runnerat(3) && balls == 0 &&
               strikes == 0 && GAME_state[GAME_OUTS] < 2) {
        say(16, "PrePitchMoveRunner");
        // the runs of the side at bat first: the late remark is for a side that trails
        PrePitchMoveRunner(GAME_state[GAME_INNING], GAME_state[GAME_REGULATION],
                           GAME_score[4 * side], GAME_score[4 * (side ^ 1)]);
    }
    GAME_PrePitchReset();
    if (GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher)) p->runSequence = RUNNER_NOCLOCK;
    if (!EMANAGER_IsOn()) {
        GAME_SetState(10);
        return;
    }
    // Manager mode: the menu before the pitch; state 83 waits for it to close. No pickoff
    // carries over from the last pitch, whichever side the manager runs: a base left chosen
    // would throw over again before every pitch.
    GAME_SetState(GAME_STATE_MANAGERWAIT);
    GAME_state[204] = 15;
    GAME_state[205] = 0;
    if (EMANAGER_ManagesDefense())
        GAME_ProposePitch();
    else
        ATBAT_ResetPitchChoice();
    // Both machines meet here before every menu.
    if (GAME_linkGame) GAME_LinkPitchSync();
    EMANAGER_OpenMenu();
}

void GAME_StateManagerWait() {
    if (EMANAGER_MenuDone()) {
        GAME_SetState(10);
        EMANAGER_EndMenu();
        return;
    }
    if (!GAME_linkGame) {
        ATBAT_StartSetup();
        ATBAT_IdleTick();
        RUNNER_Control();
    }
}

// ---------------------------------------------------------------------------------------
// The reset before every pitch.

void GAME_PrePitchReset() {
    static constexpr int cleared[] = {226, 197, 199, 202, 200, 201, 203, 211, 212, 215, 245, 209,
                                      210, 242, 198, 216, 256, 263, 244, 243, 231, 235, 253, 264,
                                      225, 262, 276, 277, 285};
    for (int at : cleared) GAME_state[at] = 0;
    GAME_state.seti32(GAME_RUNNERWORD, 0);
    for (int w = 0; w < GAME_PLAYWORDS_CLEARED; w++) GAME_block.playWords[w] = 0;
    if (GAME_Actor *b = GAME_ActorAt(GAME_block.batter)) {
        b->playFlags &= ~(RUNNER_PF_OUT | RUNNER_PF_OUTSIGNALLED);
        b->previousTarget = 0;
    }
    BALL_state.longBall = 0;
    BALL_state.foulDecided = 0;
    // A pitcher back on the rubber with the ball after his last delivery starts the next
    // one from idle.
    if (GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher);
        p && GAME_block.ballHolder == GAME_block.pitcher &&
        p->swingFlags != ATBAT_PHASE_IDLE && p->swingFlags != ATBAT_PHASE_LOADING)
        ATBAT_ResetPitcher(p);
    GAME_thrower = GAME_NONE;
    if (!EMANAGER_IsOn()) {
        STRATEGY_state.STRATEGY_offense = 0;
        GAME_state[205] = 0;
        GAME_state[204] = 15;
    } else {
        STRATEGY_state.pickoffTried = 0;
    }
    GAME_state[283] = uint8_t(PBP_CpuDecisionTalk());
    GAME_state[GAME_BATTERUPMARK] = 1;
    BATTER_ResetSwingBytes();
    RUNNER_RebuildSlots();
    // Nobody is forced before the pitch: the force comes with a ball in play or ball four. A
    // forced bit left over from an earlier play (a runner stranded at the end of a half
    // keeps it until he bats again) made a pickoff caught at first put the batter out.
    for (int k = 0; k < 4; k++)
        if (GAME_Actor *r = RUNNER_Slot(k)) r->teamBits &= ~GAME_TB_FORCED;
    RUNNER_ClearPlayList();
    RUNNER_PitcherBaseTimes();
    RUNNER_SetStartDelays();
    GAME_CpuDefenseCall();
    for (CONTROLLER_Slot &slot : CONTROLLER_slots) slot.flag = 0;
    HUD_Show(1);
    HUD_Show(8);
    HUD_Show(15);
    ATBAT_ResetPitchChoice();
    ATBAT_SetPitchTiming(1);
}

// ---------------------------------------------------------------------------------------
// State 10: the pitcher decides.

namespace {

void startdelivery(int kind) {
    if (!GAME_state[GAME_DERBY]) {
        GAME_state[GAME_RUNPHASE] = 1;
        GAME_state[GAME_RUNNING] = 1;
        RUNNER_DeliveryGo();
        ATBAT_BullpenTick();
    }
    GAME_state[223] = uint8_t(kind);
    GAME_state[261] = 0;
    MANAGE_HideStrategyOverlays();
    HUD_Hide(5);
    HUD_HidePlayerBoxes();
    GAME_state[BATTER_THROUGHZONE] = 0;
    if (GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher)) {
        ANIM_StartSequence(&p->anim,
                           GAME_state[GAME_FROMTHESET] ? ANIM_PITCHERBIT + 1 : ANIM_PITCHERBIT, 640,
                           0);
        p->runSequence = 210;
    }
}

} // namespace

void GAME_StatePitch() {
    // A set-up motion that another motion replaced (a catch, a stance) starts again.
    if (GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher);
        p && p->swingFlags == ATBAT_PHASE_SETUP && p->anim.sequence == RUNNER_SEQ_STANCE)
        p->swingFlags = ATBAT_PHASE_IDLE;
    ATBAT_StartSetup();
    ATBAT_IdleTick();
    RUNNER_Control();
    GAME_Pickoff();
    MANAGE_DefenseMenuInput();
    MANAGE_OffenseMenuInput();
    BATTER_Update();
    const int d = ATBAT_PitcherDecision();
    GAME_state[260] = 0;
    if (GAME_state[205] == 1) {
        GAME_state[261] = GAME_state[259] = 0;
        MANAGE_HideStrategyOverlays();
        HUD_HideAllButMessage();
        FIELDER_HoldRunnerPositions(2);
        HUD_Show(16);
        REPLAY_Reset();
        GAME_stateTicks = 0;
        GAME_SetState(11);
        return;
    }
    if (d != 1) {
        // A pitcher who cannot come to a pitch (a motion that never ends) is not waited on
        // for ever: the watchdog of the tools reports it.
        return;
    }
    const PLAYERDB_PitcherRatings *rec = ATBAT_PitcherRecord();
    const int kind = rec ? PLAYERDB_GetPitcherAttribute(rec, 54) & 7 : 0;
    startdelivery(kind);
    FIELDER_PrePitchCrouch();
    UMPIRE_Crouch();
    if (!EMANAGER_ManagesOffense()) CPUMGR_ChooseOffense();
    CPUMGR_ChooseBatterApproach();
    FIELDER_HoldRunnerPositions(0);
    HUD_Show(16);
    REPLAY_Reset();
    HUD_Hide(1);
    HUD_Hide(8);
    const int side = (GAME_state[GAME_BATTINGSIDE] & 1) ^ 1;
    GAME_state.setu16(GAME_PITCHCOUNT + 2 * side,
                      uint16_t(GAME_state.u16(GAME_PITCHCOUNT + 2 * side) + 1));
    GAME_stateTicks = 0;
    GAME_SetState(12);
}

// ---------------------------------------------------------------------------------------
// The pickoff.

void GAME_CpuPickoffChoice() {
    if (EMANAGER_IsOn() || GAME_state[204] != 15) return;
    int32_t best = 0;
    for (int k = 1; k <= 3; k++) {
        const GAME_Actor *r = runnerat(k);
        if (!r || !(r->teamBits & GAME_TB_ONFIELD)) continue;
        // A runner who always leads off too far would draw throws for ever, and the pitch
        // would never come: after three throws to his base in the half inning the pitcher
        // pitches.
        if (GAME_state[205 + k] >= GAME_PICKOFFTRIES) continue;
        const int steps = int((r->teamBits & RUNNER_TB_LEADSTEPS) >> RUNNER_TB_LEADSHIFT);
        if (steps == 0) continue;
        const int32_t *base = RUNNER_BasePoint(k);
        const int32_t lead = BALL_Planar(int64_t(r->position[0]) - base[0],
                                         int64_t(r->position[2]) - base[2]);
        // The safe distance: the runner gets back before a throw from the rubber does.
        const int32_t safe = GAME_PICKOFFSAFE;
        if (lead > safe && lead > best) {
            best = lead;
            GAME_state[204] = uint8_t(k);
        }
    }
}

void GAME_Pickoff() {
    if (!ATBAT_PitchClockExpired()) return;
    GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher);
    if (!p || GAME_block.ballHolder != GAME_block.pitcher) return;
    if (EMANAGER_IsOn() && GAME_state[204] == 15 && !STRATEGY_state.pickoffTried) {
        STRATEGY_state.pickoffTried = 1;
        for (int base = 3; base >= 1 && GAME_state[204] == 15; base--) {
            const GAME_Actor *r = runnerat(base);
            if (!r || !(r->teamBits & RUNNER_TB_LEADSTEPS)) continue;
            const uint32_t draw = GAME_Random();
            const int kind = STRATEGY_state.holdRunner[base - 1];
            const uint32_t mask = kind == 0 ? 7 : kind == 2 ? 31 : 15;
            if ((draw & mask) == 0) GAME_state[204] = uint8_t(base);
        }
        if (GAME_state[204] >= 1 && GAME_state[204] <= 3) EMANAGER_ResetHoldChoices();
    } else if (!CONTROLLER_ActorSideHasController(p)) {
        GAME_CpuPickoffChoice();
    }
    const int base = GAME_state[204];
    if (base < 1 || base > 3 || GAME_state[205]) return;
    GAME_state[205] = 1;
    static constexpr int targets[4] = {0, 2, 3, 5};
    GAME_Actor *target = GAME_ActorAt(GAME_block.fieldingTeam + targets[base]);
    GAME_block.ballReceiver = GAME_ActorIndex(target);
    GAME_state[228] = 1;
    if (GAME_Rand15() > 31782) {
        GAME_state[277] = 2;
        GAME_state[229] = 1;
        GAME_state[280] = uint8_t(p->teamBits & GAME_TB_SLOT);
    } else {
        GAME_state[229] = 0;
    }
    if (target) {
        // From the set he throws at once, turning with the motion of the base's side; from
        // the windup he squares up to the base first and throws straight ahead. The ball
        // leaves his hand at the motion's release frame.
        const int32_t to[3] = {FIELDER_fieldPoints[FIELDER_PT_BASE + base][0], 48,
                               FIELDER_fieldPoints[FIELDER_PT_BASE + base][2]};
        // The throw's speed is 0.575 of his arm's.
        const int32_t speed = std::max<int32_t>(ATBAT_Mul(FIELDER_ThrowSpeed(p), 37683), 8);
        if (!GAME_state[GAME_FROMTHESET])
            p->anim.facing = FIELDER_AngleTo(p->position, to) & 1023;
        GAME_state[GAME_FROMTHESET] = 0;
        if (!FIELDER_StandingThrow(p, target, to, speed)) {
            const int32_t from[3] = {p->position[0], 64, p->position[2]};
            BALL_ThrowTo(from, to, speed, 0);
            GAME_thrower = GAME_block.pitcher;
            GAME_block.ballHolder = GAME_NONE;
            CROWDEVENT_Throw();
        }
    }
    if (runnerat(base)) {
        CROWD_ComputeExcitementTarget();
        GAME_state[205 + base]++;
        say(16, "PickoffAttemptComment");
        PickoffAttemptComment(base, GAME_state[205 + base]);
    }
}
