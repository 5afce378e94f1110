// The play states from the end of a play to the end of the game: the commentary on the
// play, the players' return, the statistics and the log of the play, the next pitch or
// batter, the end of the half inning, the change of sides, the end of the game and the
// closing celebration.
#include "playstate.h"
#include "playstate_int.h"

#include "ball.h"
#include "batter.h"
#include "bullpen.h"
#include "camera.h"
#include "control.h"
#include "controller.h"
#include "crowd.h"
#include "eventlog.h"
#include "fe.h"
#include "fielder.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamereset.h"
#include "hud.h"
#include "linescore.h"
#include "pause.h"
#include "pbp.h"
#include "playoff.h"
#include "r3dframe.h"
#include "r3dgame.h"
#include "runner.h"
#include "stadinfo.h"
#include "stats.h"
#include "strategy.h"
#include "umpire.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace psi;

void (*GAME_playCheckHook)() = nullptr;

namespace {

int32_t &playword(int w) { return GAME_block.playWords[w]; }
int batting() { return GAME_state[GAME_BATTINGSIDE] & 1; }
int runsof(int side) { return GAME_score[4 * side]; }
// 5 when this game wins the title: a playoff game of the final round whose winner takes the
// series with it (the clinch bits the playoffs set as the game starts), else 0.
int titleflag(int winner) {
    if (FE_settings.byte(FE_GAMEMODE) != 2) return 0;
    const PLAYOFF_Record *r = PLAYOFF_GetRecord();
    if (!r || PLAYOFF_Round(r) != 2) return 0;
    return r->settings & (winner == 0 ? PLAYOFF_W_HOMECLINCH : PLAYOFF_W_AWAYCLINCH) ? 5 : 0;
}
// How the game ended, for the closing remark: the title flag when it wins the title, else 2
// when it went to extra innings, 1 when the winner took the lead for good in its last turn at
// bat in the last inning, 3 for a shutout, 4 for a comeback from three runs down or more, 0
// for none of them. The turns at bat are read back from the line score (a game within its
// regulation innings is wholly in it); the last inning's home half was played when the game
// ends at it (homebatted).
int endingkind(int winner, int inning, bool homebatted) {
    if (const int title = titleflag(winner)) return title;
    if (inning > GAME_state[GAME_REGULATION]) return 2;
    int runs[2] = {}, deficit = 0;
    bool ledbefore = false;
    for (int i = 1; i <= inning; i++)
        for (int side : {1, 0}) {
            if (side == 0 && i == inning && !homebatted) break;
            if (side == winner) ledbefore = runs[winner] > runs[winner ^ 1];
            runs[side] += GAME_GetLineScore(side, i);
            deficit = std::max(deficit, runs[winner ^ 1] - runs[winner]);
        }
    // The home side's last turn was in the last inning only when it batted there.
    if (!ledbefore && (winner == 1 || homebatted)) return 1;
    if (runsof(winner ^ 1) == 0) return 3;
    return deficit >= 3 ? 4 : 0;
}
bool isout(const GAME_Actor *a) { return a && (a->playFlags & RUNNER_PF_OUT); }
int32_t bitsof(const GAME_Actor *a) { return GAME_ActorBits(a); }
int runnerbyte(const GAME_Actor *a) {
    return GAMELOG_PlayerByte((a->teamBits & GAME_TB_SIDE) ? 1 : 0, int(a->teamBits & GAME_TB_SLOT));
}
void logrunner(int code, const GAME_Actor *a) {
    GAMELOG_Append(code);
    GAMELOG_Append(runnerbyte(a));
}
// Read for the commentary's remarks: a runner not out on base b, the runners home on the
// play, a runner's figure of this game.
bool onbase(int b) {
    for (int k = 0; k < 4; k++)
        if (const GAME_Actor *r = RUNNER_Slot(k); r && !isout(r) && r->base == b) return true;
    return false;
}
// The runner of slot k on this play, whether still on the field or already gone to the
// dugout after scoring (a runner who has left the field has no slot of the bases any more).
const GAME_Actor *playrunner(int k) { return GAME_ActorAt(GAME_block.runners[k]); }
// The runner crossed the plate on this play and is not out.
bool scored(const GAME_Actor *r) {
    return r && !isout(r) && (r->base == 4 || r->base == RUNNER_DUGOUT);
}
int runshome() {
    int n = 0;
    for (int k = 0; k < 4; k++) n += scored(playrunner(k)) ? 1 : 0;
    return n;
}
int gamestat(const GAME_Actor *a, int stat) {
    return STATS_GetPlayerStat((a->teamBits & GAME_TB_SIDE) ? 1 : 0, int(a->teamBits & GAME_TB_SLOT),
                               STATS_THISGAME, stat, 0);
}
// The steal remark: kind 0 a stolen base, 1 caught stealing; the runner's steals and times
// caught this game; the inning, how close the game is (4 for a tie, less as the margin
// grows), the base reached, and 1 when the out ended the inning.
void stealremark(const GAME_Actor *r, int kind, int base, int ended) {
    const int lead = std::abs(runsof(0) - runsof(1));
    StealColor(kind, playerid(r), gamestat(r, 13), gamestat(r, 14), GAME_state[GAME_INNING],
               std::max(0, 4 - lead), base, ended);
}

// The actor of the fielding side whose roster slot is given, or null.
GAME_Actor *fielderofslot(int slot) {
    const int32_t team = GAME_block.fieldingTeam;
    if (team != 0 && team != 10) return nullptr;
    for (int i = 0; i < 10; i++)
        if (int(GAME_actors[team + i].teamBits & GAME_TB_SLOT) == slot) return &GAME_actors[team + i];
    return nullptr;
}

// The term favours the side at bat by more than `by`.
bool favoursbatting(int by) {
    return batting() == 0 ? GAME_lastMomentumTerm > by : GAME_lastMomentumTerm < -by;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The rules of the end of a game.

int GAME_IsGameOver() {
    const int inning = GAME_state[GAME_INNING];
    const int regulation = GAME_state[GAME_REGULATION], limit = GAME_state[GAME_TIEDLIMIT];
    if (inning < regulation && inning < limit) return 0;
    const int home = runsof(0), visitors = runsof(1);
    const int outs = GAME_state[GAME_OUTS];
    if (batting() == 0) {
        if (home > visitors) return 1;
        if (outs < 3) return 0;
        if (visitors > home) return 1;
        return inning >= limit ? 1 : 0;
    }
    if (outs < 3) return 0;
    return home > visitors ? 1 : 0;
}

int GAME_WinningSide() { return runsof(0) > runsof(1) ? 0 : 1; }

void GAME_UserCrowdCalls(int side) {
    for (int n = 0; n < GAME_CONTROLLERS; n++) {
        const int s = CONTROLLER_Side(n);
        if (s == CONTROLLER_SIDENONE || (side != 2 && s != side)) continue;
        const CONTROLLER_Slot *slot = CONTROLLER_Record(n);
        if (CONTROL_Test(slot, CONTROL_GENERAL, 44))
            CROWDEVENT_UserCallLoud();
        else if (CONTROL_Test(slot, CONTROL_GENERAL, 45))
            CROWDEVENT_UserCall();
        else if (CONTROL_Test(slot, CONTROL_GENERAL, 46))
            CROWDEVENT_UserChant();
    }
}

void GAME_MomentumStep() {
    const int term = int8_t(CPUMGR_MomentumTerm());
    GAME_lastMomentumTerm = int8_t(term);
    if (term)
        GAME_momentum = int16_t(std::clamp(GAME_momentum + term, -32768, 32767));
    else if (GAME_momentum > 0)
        GAME_momentum--;
    else if (GAME_momentum < 0)
        GAME_momentum++;
}

// ---------------------------------------------------------------------------------------
// State 25: the commentary on the play.

namespace {

void bunthitremarks() {
    if (!GAME_state[GAME_HITKIND] || GAME_state[202]) return;
    GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    const bool thirdscored = scored(playrunner(3));
    if (GAME_state[BATTER_KINDBYTE] == BATTER_BUNT && !GAME_state[212]) {
        int advanced = 0;
        for (int k = 1; k < 4; k++)
            if (const GAME_Actor *r = RUNNER_Slot(k); r && !isout(r) && r->base > k) advanced++;
        if (isout(b) && advanced) {
            say(12, "PlayBuntComment");
            PlayBuntComment(thirdscored ? 2 : 0);
        } else if (!isout(b)) {
            say(12, "PlayBuntComment");
            PlayBuntComment(thirdscored ? 2 : 1);
        }
        return;
    }
    if (!b || isout(b) || GAME_state[GAME_OUTS] >= 3 || GAME_state[212]) return;
    if (GAME_state[277]) {
        const GAME_Actor *f = fielderofslot(GAME_state[280]);
        if (!f) return;
        say(12, "PlayErrorComment");
        // his errors of this game so far, this one not yet counted
        const int errors = STATS_GetPlayerStat((f->teamBits & GAME_TB_SIDE) ? 1 : 0,
                                               int(f->teamBits & GAME_TB_SLOT), STATS_THISGAME,
                                               45, 0);
        PlayErrorComment(errors + 1, playerid(f), GAME_state[277] == 2 ? 1 : 0);
        return;
    }
    const int side = batting();
    const int lead = runsof(side) - runsof(side ^ 1);
    const int inning = GAME_state[GAME_INNING];
    if (GAME_state[283] & 1) {
        say(12, "PlayHitComment");
        PlayHitComment(GAME_state[199] || GAME_state[200] ? 0 : 1, playerid(b),
                       GAME_state[GAME_PITCHKIND], GAME_state[GAME_HOMETEAM + side], b->base,
                       runshome(), inning);
    }
    if (!(GAME_state[283] & 2)) return;
    const GAME_Actor *first = RUNNER_Slot(1);
    const int kind = GAME_state[GAME_HITKIND];
    // The draw is taken whatever was called, so that the game's numbers do not depend on it.
    const bool draw = (GAME_Random() & 3) == 0;
    if (draw && STRATEGY_state.STRATEGY_offense == 8 &&
        (kind == BATTER_FLY || kind == BATTER_LINER) && first && !isout(first) &&
        first->base >= 2) {
        say(18, "PostPlayHitNRun");
        PostPlayHitNRun(1, GAME_state[GAME_OUTS]);
        return;
    }
    if (b->base == 1) {
        say(18, "PlaySingleOffensive");
        if (inning > 3 && favoursbatting(5) && lead < 0) {
            GoodHittingComment(1);
            return;
        }
        int remark = 0;
        const bool onlyfirst = first && !RUNNER_Slot(2) && !RUNNER_Slot(3);
        if (onlyfirst && !isout(first) && first->base == 2) {
            const int regulation = GAME_state[GAME_REGULATION];
            if (inning >= regulation - 2)
                remark = lead == -1 ? 2 : lead == 0 ? 4 : 0;
            else if (inning < regulation / 2)
                remark = 1;
            else
                remark = lead == -1 ? 3 : 1;
        }
        PlaySingleOffensive(kind, remark);
    } else if (b->base == 2) {
        say(18, "PlayDoubleComment");
        if (inning > 3 && favoursbatting(10) && lead < 0)
            GoodHittingComment(1);
        else
            PlayDoubleComment(1, 0, kind == BATTER_LINER ? 1 : 0);
    } else if (b->base == 3) {
        say(18, "PlayTripleComment");
        PlayTripleComment(0, 0);
    } else if (GAME_state[199]) {
        say(18, "GoodHittingComment");
        GoodHittingComment(lead < 0 ? 1 : 0);
    }
}

} // namespace

void GAME_StatePlayComment() {
    CAMERA_RequestShot(0, 60);
    GAME_state[GAME_RUNPHASE] = 4;
    // A strikeout is settled once the batter is out; his motion's end puts him out, and a
    // motion that never ends does not hold the game.
    GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    if (GAME_state[GAME_STRIKETHREE] && b && !isout(b) && ++GAME_stateTicks > GAME_SETTLELIMIT)
        RUNNER_Out(b);
    if (!RUNNER_SettleAfterPlay()) {
        if (++playword(GAME_PW_SETTLE) > 2400) {
            // Runners who cannot reach their bases are put on them.
            for (int k = 0; k < 4; k++)
                if (GAME_Actor *r = runnerat(k); r && r->base <= 4 && r->targetBase != r->base)
                    RUNNER_SendOn(r, std::min<int>(r->base, 4), 1);
            playword(GAME_PW_SETTLE) = 0;
        }
        return;
    }
    GAME_stateTicks = 0;
    playword(GAME_PW_SETTLE) = 0;
    if (GAME_state[GAME_STRIKES] < 3) GAME_MomentumStep();
    int outs = 0, scored = 0;
    for (int k = 0; k < 4; k++) {
        const GAME_Actor *r = RUNNER_Slot(k);
        if (!r) continue;
        if (isout(r)) outs++;
        else if (r->base >= 4) scored++;
    }
    const int side = batting();
    const int lead = runsof(side) - runsof(side ^ 1);
    bool remarks = true;
    if (outs == 1 && scored == 0 && GAME_Random() % 6 == 0) {
        if (std::abs(lead) < 3 && GAME_state[GAME_INNING] > 3) {
            say(19, "GoodPlayExecutionComment");
            GoodPlayExecutionComment(favoursbatting(0) && lead == 2 ? 1 : 0);
        }
    } else if (outs == 2) {
        remarks = false;
        const bool strong = favoursbatting(15) && GAME_state[GAME_INNING] > 3;
        if (GAME_state[283] & 1) {
            say(12, "PlayDoublePlay");
            PlayDoublePlay(strong ? 1 : 0);
        }
        // The double play is credited to its fielders whatever the commentary chose.
        int found[2] = {11, 11}, parts[2] = {0, 0}, n = 0;
        for (int e = 0; e < RUNNER_PLAYENTRIES && n < 2; e++) {
            const uint16_t entry = GAME_state.u16(RUNNER_PLAYLIST + 2 * e);
            if (entry == 0xFFFF) break;
            if (!((entry >> 8) & 7)) continue;
            found[n] = entry & 0xff;
            parts[n++] = entry >> 8;
            const int fside = side ^ 1;
            STATS_AddBatterStat(fside << 5 | (entry & 31), nullptr, 29);
        }
        if (GAME_state[283] & 2) {
            say(18, "DoublePlay");
            if (strong) {
                DoublePlay();
            } else {
                int code = 15;
                for (int bit = 3; bit <= 6; bit++)
                    if (parts[1] & (1 << bit)) {
                        code = bit == 6 ? 0 : bit - 2;
                        break;
                    }
                const GAME_Actor *third = RUNNER_Slot(3);
                PBP_DoublePlayWithOuts(GAME_state[GAME_OUTS],
                                       GAME_state[GAME_HITKIND] == BATTER_GROUNDER ? 1 : 0, code,
                                       found[0], found[1], isout(third) ? 1 : 0, 0);
            }
        }
    } else if (outs >= 3) {
        remarks = false;
        say(12, "PBP_ThreeOutPlay");
        PBP_ThreeOutPlay();
    }
    if (remarks) bunthitremarks();
    if (b && !isout(b) && b->base == 0 && GAME_state[GAME_OUTS] < 3 && !GAME_IsGameOver()) {
        if ((GAME_Random() & 7) == 0)
            CAPTION_PitcherCaption(GAME_block.pitcher);
        else
            CAPTION_BatterCaption(GAME_block.batter);
    }
    GAME_CallProgressHook(5);
    UMPIRE_Rise();
    GAME_state[261] = 1;
    playword(GAME_PW_POSTPLAY) = 0;
    GAME_SetState(26);
}

// ---------------------------------------------------------------------------------------
// State 26: the players return.

void GAME_StatePostPlay() {
    bool ready = !HUD_IsShown(4);
    GAME_state[GAME_RUNNING] = GAME_state[235] = 0;
    if (RUNNER_ClearOuts(1) && GAME_state[GAME_OUTS] < 3) ready = false;
    int32_t &counter = playword(GAME_PW_POSTPLAY);
    counter += GAME_ticksPending;
    if (GAME_state[GAME_OUTS] >= 3) {
        if (counter < 60) ready = false;
        else GAME_state[260] = 1;
        GAME_state[259] = 0;
    } else {
        FIELDER_HoldRunnerPositions(1);
    }
    if (GAME_state[212]) {
        if (counter < 60 && !GAME_state[262]) GAME_state[262] = 1;
        if (!RUNNER_ReturnAfterPlay() && counter < 1200) return;
    }
    // The dugout walk of out runners is not waited on for ever.
    if (!ready && counter > 1200) ready = true;
    const GAME_Coach &coach = GAME_coaches[0];
    if (ready && (!coach.active || (coach.anim.flags & ANIM_ENDED))) GAME_SetState(27);
}

// ---------------------------------------------------------------------------------------
// State 27: the statistics and the log of the play.

namespace {

// The batter's figure and the same figure in the line of the pitcher he faced.
void both(int32_t batter, int32_t pitcher, int id) {
    STATS_AddBatterStat(batter, nullptr, id);
    STATS_AddPitcherStat(pitcher, nullptr, id);
}

void counthit(int side) {
    const int fielding = side ^ 1;
    GAME_state[GAME_HITSALLOWED + fielding]++;
    GAME_state[GAME_HALFRUNS + 1]++;
    if (GAME_score[4 * side + 1] < 255) GAME_score[4 * side + 1]++;
}

int outcode(int kind) {
    if (kind == BATTER_FLY || kind == BATTER_POPUP) return GAMELOG_FLYOUT;
    if (kind == BATTER_LINER) return GAMELOG_LINEOUT;
    return GAMELOG_GROUNDOUT;
}

// The result of the pitch; 1 when the at bat is over.
int recordpitch(GAME_Actor *b) {
    const int32_t bb = bitsof(b), pb = bitsof(GAME_ActorAt(GAME_block.pitcher));
    const int side = batting();
    const bool bunted = GAME_state[BATTER_KINDBYTE] == BATTER_BUNT;
    if (GAME_state[212]) {
        BATTER_ClearShifts();
        GAMELOG_Append(GAMELOG_FOUL);
        if (!isout(b)) return 0;
        both(bb, pb, 1);
        both(bb, pb, 17);
        GAMELOG_Append(GAMELOG_STRIKEOUTBUNT);
        return 1;
    }
    if (GAME_state[GAME_STRIKETHREE]) {
        both(bb, pb, 1); // the strikeout itself was charged to the pitcher at the call
        STATS_AddBatterStat(bb, nullptr, 17);
        GAMELOG_Append(bunted ? GAMELOG_STRIKEOUTBUNT : GAMELOG_STRIKEOUT);
        return 1;
    }
    if (GAME_state[209]) {
        GAMELOG_Append(GAMELOG_STRIKE);
        return 0;
    }
    if (GAME_state[210]) {
        GAMELOG_Append(GAMELOG_BALL);
        if (GAME_state[GAME_BALLS] < 4) return 0;
        if (GAME_state[GAME_STRIKES] == 0) both(bb, pb, 7);
        both(bb, pb, 6);
        GAMELOG_Append(GAMELOG_WALK);
        return 1;
    }
    if (GAME_state[BATTER_WASHIT]) {
        both(bb, pb, 8);
        GAMELOG_Append(GAMELOG_HITBYPITCH);
        return 1;
    }
    if (!b) return 1;
    const int kind = GAME_state[GAME_HITKIND];
    const int outs = GAME_state[GAME_OUTS];
    if (!isout(b)) {
        GAME_state[GAME_BATTERSUP] |= 0x80;
        both(bb, pb, 1);
        if (GAME_state[202]) {
            GAMELOG_Append(GAMELOG_FIELDERSCHOICE);
            return 1;
        }
        if (GAME_state[277]) {
            GAMELOG_Append(GAMELOG_ERROR);
            return 1;
        }
        const int base = b->base;
        if (base == 0) return 1;
        const int reached = std::min(base, 4);
        GAMELOG_Append(reached);
        both(bb, pb, reached + 1);
        if (reached == 4 && GAME_score[4 * side + 3] < 255) GAME_score[4 * side + 3]++;
        counthit(side);
        return 1;
    }
    const bool advanced = GAME_state[276] != 0;
    if (GAME_state[203]) {
        both(bb, pb, advanced && outs < 3 ? 10 : 1);
        GAMELOG_Append(outcode(kind));
    } else if (GAME_state[277] || GAME_state[202]) {
        both(bb, pb, advanced && outs < 3 && bunted ? 9 : 1);
        GAMELOG_Append(outcode(kind));
    } else if (b->base >= 1 && b->base <= 3) {
        GAMELOG_Append(b->base);
        both(bb, pb, b->base + 1);
        both(bb, pb, 1);
        counthit(side);
    } else {
        both(bb, pb, advanced && outs < 3 && bunted ? 9 : 1);
        GAMELOG_Append(outcode(kind));
    }
    return 1;
}

} // namespace

void GAME_StateRecordPlay() {
    STATS_ComputeSituationFlags();
    GAME_state[252] = 0;
    GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    const int side = batting(), fielding = side ^ 1;
    const bool pickoff = GAME_state[205] != 0;
    int over = 0;
    if (pickoff) {
        if (GAME_state[277] == 2) {
            bool advanced = false;
            for (int k = 1; k < 4; k++)
                if (const GAME_Actor *r = RUNNER_Slot(k); r && r->base > k && !isout(r))
                    advanced = true;
            if (advanced) {
                if (const GAME_Actor *f = fielderofslot(GAME_state[280])) {
                    say(12, "PlayErrorComment (Pickoff)");
                    PlayErrorComment(
                        STATS_GetPlayerStat(fielding, GAME_state[280], STATS_THISGAME, 45, 0) + 1,
                        playerid(f), 1);
                }
            } else {
                GAME_state[277] = 0;
            }
        }
    } else {
        over = recordpitch(b);
    }
    GAME_state[252] = uint8_t(over);
    RUNNER_ScoreRuns();
    if (over && GAME_state[263] < 2)
        for (int n = 0; n < GAME_state[264]; n++) STATS_AddBatterStat(bitsof(b), nullptr, 11);
    GAME_block.scoreHistory[0] =
        uint8_t(GAME_block.scoreHistory[0] << 1 | (runsof(1) >= runsof(0) ? 1 : 0));
    GAME_block.scoreHistory[1] =
        uint8_t(GAME_block.scoreHistory[1] << 1 | (runsof(0) >= runsof(1) ? 1 : 0));
    const int32_t pb = bitsof(GAME_ActorAt(GAME_block.pitcher));
    for (int n = 0; n < GAME_state[263]; n++) STATS_AddPitcherStat(pb, nullptr, 54);
    const int outs = GAME_state[GAME_OUTS];
    if (!GAME_state[212] && (!over || GAME_state[GAME_STRIKETHREE])) {
        const int32_t cb = bitsof(GAME_ActorAt(GAME_block.catcher));
        static constexpr int stole[4] = {0, GAMELOG_STOLESECOND, GAMELOG_STOLETHIRD,
                                         GAMELOG_STOLEHOME};
        for (int k = 1; k <= 3; k++) {
            const GAME_Actor *r = RUNNER_Slot(k);
            if (!r) continue;
            if (isout(r)) {
                if (!pickoff) {
                    say(18, "StealColor");
                    stealremark(r, 1, r->base, outs >= 3 ? 1 : 0);
                }
                logrunner(GAMELOG_CAUGHTSTEALING + k - 1, r);
                STATS_AddBatterStat(bitsof(r), nullptr, 14);
                STATS_AddBatterStat(cb, nullptr, 31);
                continue;
            }
            if (r->base == k || r->base < k || outs >= 3) continue;
            for (int base = k; base < std::min<int>(r->base, 4); base++) {
                if (!pickoff) {
                    say(18, "StealColor");
                    stealremark(r, 0, base + 1, 0);
                }
                logrunner(stole[base], r);
                STATS_AddBatterStat(bitsof(r), nullptr, 13);
                STATS_AddBatterStat(cb, nullptr, 30);
            }
        }
    }
    if (GAME_state[277] && b && b->base != 0) {
        if (GAME_score[4 * fielding + 2] < 255) GAME_score[4 * fielding + 2]++;
        STATS_AddBatterStat(fielding << 5 | (GAME_state[280] & 31), nullptr, 24);
    }
    HUD_HideAllButMessage();
    GAME_coaches[0].active = 0;
    if (outs < 3 && GAME_state[GAME_HITKIND] && !GAME_state[202] && !GAME_state[212] && b) {
        const GAME_Actor *r1 = RUNNER_Slot(1), *r2 = RUNNER_Slot(2), *r3 = RUNNER_Slot(3);
        if (GAME_state[BATTER_KINDBYTE] == BATTER_BUNT) {
            if (isout(b) && r1 && !r2 && !r3) {
                int outrunners = 0;
                for (int k = 0; k < 4; k++) outrunners += isout(RUNNER_Slot(k)) ? 1 : 0;
                say(18, "PostPlaySacBunt");
                PostPlaySacBunt(r1->base > 1 ? 1 : 0, isout(r1) ? 1 : 0, 0,
                                outrunners == 2 ? 1 : 0, GAME_state[203]);
            } else if (!isout(b) && b->base == 1) {
                say(18, "PostPlayBunt4Hit");
                PostPlayBunt4Hit();
            }
        } else if (GAME_state[GAME_HITKIND] == BATTER_FLY && playrunner(3)) {
            // The runner who stood on third: he held on a caught fly, or he scored (tagging
            // up when it was caught) and was the only one to score. A runner out on the play
            // did neither, and a batter out some other way made no sacrifice.
            const GAME_Actor *third = playrunner(3);
            const bool caught = GAME_state[FIELDER_GS_CAUGHTFLY] != 0;
            if (caught && !isout(third) && third->base == 3) {
                say(18, "PostPlaySacFlyNoScore");
                PostPlaySacFlyNoScore(1 + (playrunner(1) ? 1 : 0) + (playrunner(2) ? 1 : 0));
            } else if (scored(third) && !scored(playrunner(2)) && !scored(playrunner(1)) &&
                       (caught || !isout(b))) {
                say(18, "PostPlaySacFlyScore");
                PostPlaySacFlyScore(caught ? 1 : 0);
            }
        }
    }
    if (outs >= 3) {
        const int32_t team = GAME_block.battingTeam;
        if (team == 0 || team == 10)
            for (int i = 0; i < 10; i++) {
                const GAME_Actor &a = GAME_actors[team + i];
                if (!(a.teamBits & GAME_TB_ONFIELD) || isout(&a) || a.base < 1 || a.base > 3)
                    continue;
                if (GAME_ActorIndex(&a) == GAME_block.batter && !over) continue;
                logrunner(GAMELOG_LEFTONBASE + a.base - 1, &a);
            }
        say(13, "PlayLastOutComment");
        // the runners left on, a strikeout, a fly ball, the game over
        PlayLastOutComment(onbase(1), onbase(2), onbase(3), GAME_state[GAME_STRIKETHREE] ? 1 : 0,
                           GAME_state[GAME_HITKIND] == BATTER_FLY ? 1 : 0, GAME_IsGameOver() ? 1 : 0);
    }
    const bool inplay = GAME_state[GAME_HITKIND] != 0;
    const bool gameover = GAME_IsGameOver() != 0;
    if (!GAME_state[GAME_RELIEFSUGGESTED] && inplay && outs < 3 && !gameover &&
        CONTROLLER_SideHasController(fielding) && CPUMGR_DecidePitcherHook()) {
        say(19, "SuggestRelief");
        SuggestRelief();
        GAME_state[GAME_RELIEFSUGGESTED] = 1;
    }
    if (inplay && outs < 3 && !gameover) {
        if (GAME_state[212]) {
            GAME_PitchResultReaction(nullptr);
        } else {
            RUNNER_RebuildSlots();
            say(13, "PlayOutsAndRunners");
            PlayOutsAndRunners(outs, onbase(1), onbase(2), onbase(3));
            if (GAME_state[GAME_BATTERUPMARK]) {
                say(14, "RandomScoreComment");
                RandomScoreComment(runsof(1), runsof(0));
            }
        }
    }
    if (outs < 3) GAME_state[259] = GAME_state[260] = 1;
    if (over && !GAME_state[GAME_STRIKETHREE]) {
        const bool alt = GAME_Rand15() & 0x100;
        CAMERA_RequestShot(side == 0 ? (alt ? 25 : 24) : (alt ? 27 : 26), 0);
        if (!gameover) {
            CAPTION_PlayerCaption(GAME_block.batter);
            CAMERA_RequestShot(0, 150);
        }
    }
    EMANAGER_NotePlayResult();
    GAME_state[GAME_HITKIND] = 0;
    GAME_SetState(28);
}

void GAME_StateStep28() { GAME_SetState(29); }

void GAME_StateWaitNotice() {
    if (HUD_IsShown(9)) return;
    GAME_SetState(30);
}

// ---------------------------------------------------------------------------------------
// State 30: the next pitch, the next batter or the end of the half.

void GAME_StateNextPitch() {
    if (GAME_state[252]) {
        GAME_state[GAME_STRIKES] = GAME_state[GAME_BALLS] = 0;
        GAME_NextBatter();
        RUNNER_ClearPlayFlags();
        GAME_SetState(3);
    } else {
        GAME_SetState(7);
    }
    if (GAME_state[GAME_OUTS] >= 3 || GAME_IsGameOver()) GAME_SetState(31);
    if (GAME_playCheckHook) GAME_playCheckHook();
}

// ---------------------------------------------------------------------------------------
// States 31 to 33: the end of the half inning and the change of sides.

void GAME_StateHalfEnd() {
    if (GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher)) p->swingFlags = 0;
    for (GAME_Actor &a : GAME_actors)
        if (a.teamBits & GAME_TB_ONFIELD) CONTROLLER_ReleaseActor(&a);
    GAME_coaches[0].active = 0;
    HUD_HideAllButMessage();
    const bool over = GAME_IsGameOver() != 0;
    const int side = batting();
    const int inning = GAME_state[GAME_INNING];
    const int mode = FE_settings.byte(FE_GAMEMODE);
    if (!over) {
        CROWDEVENT_HalfInningEnd();
        say(21, "PlayAfterInningComment");
        // each side's flag: 1 for the side that scored in this half, -1 for the side scored on
        const int scored = GAME_state[GAME_HALFRUNS] > 0 ? 1 : 0;
        const int flags[2] = {side == 0 ? scored : -scored, side == 1 ? scored : -scored};
        const int regulation = GAME_state[GAME_REGULATION];
        PlayAfterInningComment(inning, regulation, side == 0 ? 1 : 0, GAME_state[GAME_HOMETEAM],
                               GAME_state[GAME_HOMETEAM + 1], flags[0], flags[1], runsof(0),
                               runsof(1), side == 0 && inning == 1 ? 1 : 0, mode == 6 ? 6 : 0,
                               3 * inning >= 2 * regulation ? 1 : 0, 0,
                               WIND_speed > 1225627 ? 1 : 0, FE_settings.byte(FE_SKY),
                               R3D_stadiumRecord && R3D_stadiumRecord->weather ? 1 : 0);
    }
    GAMELOG_Append(GAMELOG_HALFEND);
    GAMELOG_Append(2 * (inning - 1) + (side == 0 ? 1 : 0));
    GAMELOG_Append(runsof(1));
    GAMELOG_Append(runsof(0));
    if (GAME_momentum > 50) GAME_momentum = 25;
    if (GAME_momentum < -50) GAME_momentum = -25;
    if (over) {
        GAMELOG_Append(GAMELOG_GAMEEND);
        const int w = GAME_WinningSide(), l = w ^ 1;
        const int W = runsof(w), wh = GAME_score[4 * w + 1], L = runsof(l), lh = GAME_score[4 * l + 1];
        int kind;
        if (W <= 3)
            kind = 2;
        else if (W > 7 || (W > 4 && wh > 11))
            kind = 3;
        else if (L > 4 && lh > 8 && W - L <= 2)
            kind = 1;
        else if (L > 4 && lh > 8)
            kind = 0;
        else
            kind = 4;
        playword(GAME_PW_TITLE) = titleflag(w);
        say(26, "PostGame");
        PostGame(GAME_state[GAME_HOMETEAM], GAME_state[GAME_HOMETEAM + 1], runsof(0), runsof(1),
                 endingkind(w, inning, side == 0), kind, GAME_state[GAME_REGULATION]);
        if (w == 0) { // the home side's victory song, only when it won
            say(27, "HomeTeamWinTunes");
            HomeTeamWinTunes();
        }
    }
    GAME_state[GAME_BATTERUPMARK] = 1;
    BALL_Stop();
    GAME_state[GAME_HALFRUNS] = GAME_state[GAME_HALFRUNS + 1] = 0;
    GAME_stateTicks = 0;
    GAME_SetState(32);
}

void GAME_StateBetweenHalves() {
    if (GAME_IsGameOver()) {
        for (GAME_Umpire &u : GAME_umpires) u.moving = 0;
        FIELDER_LeaveField(2);
        GAME_state[GAME_CELEBRATION] = 1;
        GAME_state[260] = 1;
        GAME_state[259] = 0;
        CONTROLLER_ResetForGame();
        ATBAT_GameDecisions(GAME_WinningSide());
        GAME_CallProgressHook(2);
        GAME_stateTicks = 0;
        GAME_SetState(34);
        R3D_ShowHud();
        return;
    }
    // The players leave by running; the wait for them is bounded.
    const bool bounded = ++GAME_stateTicks > GAME_FINISHLIMIT;
    if (!FIELDER_LeaveField(2) && !bounded) return;
    GAME_state[GAME_CAMERASIDE] = 1;
    const GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    if (b && (b->teamBits & GAME_TB_ONFIELD) && b->actionWord && !bounded) return;
    GAME_stateTicks = 0;
    GAME_CallProgressHook(1);
    STRATEGY_SwapHalves();
    if (batting() == 1) {
        GAME_state[GAME_BATTINGSIDE] = 0;
        GAME_SetState(GAME_state[GAME_INNING] == 7 ? 33 : 1);
    } else {
        GAME_state[GAME_BATTINGSIDE] = 1;
        GAME_state[GAME_INNING]++;
        GAME_CallProgressHook(0);
        GAME_SetState(1);
    }
    EMANAGER_RefreshStrategy();
}

void GAME_StateSeventhInning() { GAME_SetState(1); }

// ---------------------------------------------------------------------------------------
// States 34 to 37: the end of the game.

void GAME_StateGameOver() {
    CAMERA_RequestNewCut();
    const int w = GAME_WinningSide();
    const int mode = FE_settings.byte(FE_GAMEMODE);
    GAME_state[258] = (mode == 0 || mode == 4 || mode == 6) ? 0 : 1;
    const bool bounded = ++GAME_stateTicks > GAME_FINISHLIMIT;
    if (w == batting()) {
        if (FIELDER_LeaveField(batting() ^ 1) && !bounded) return;
        std::copy(RUNNER_BasePoint(0), RUNNER_BasePoint(0) + 3, FIELDER_celebrationPoint);
        FIELDER_GatherToCelebrate(batting());
    } else {
        if (FIELDER_LeaveField(batting()) && !bounded) return;
        std::copy(FIELDER_fieldPoints[FIELDER_PT_STANDARD + 1],
                  FIELDER_fieldPoints[FIELDER_PT_STANDARD + 1] + 3, FIELDER_celebrationPoint);
        FIELDER_GatherToCelebrate(batting() ^ 1);
    }
    if (mode == 2 || mode == 3 || mode == 4 || w == 0) R3D_SetCelebrationEffect(1);
    GAME_stateTicks = 0;
    GAME_SetState(35);
}

void GAME_StateGameOverWait() {
    playword(GAME_PW_CELEBRATION) = 0;
    GAME_SetState(36);
}

void GAME_StateCelebration() {
    int32_t &counter = playword(GAME_PW_CELEBRATION);
    counter += GAME_ticksPending;
    const int w = GAME_WinningSide();
    GAME_UserCrowdCalls(w);
    FIELDER_Celebrate(w);
    bool end = counter > GAME_CELEBRATIONMAX;
    if (CONTROL_AnySideTest(w, CONTROL_GENERAL, 50)) end = true;
    if (!CONTROLLER_SideHasController(w) && (CONTROL_AnySideTest(w ^ 1, CONTROL_GENERAL, 50)))
        end = true;
    if (!end) return;
    counter = 1;
    if (playword(GAME_PW_TITLE)) {
        PBP_Reset();
        RUNNER_CelebrationStart(w);
        counter = 0;
    }
    GAME_stateTicks = 0;
    GAME_SetState(37);
}

void GAME_StateFinish() {
    int32_t &counter = playword(GAME_PW_CELEBRATION);
    if (counter == 0) counter = RUNNER_CelebrationStep();
    if (counter == 0) return;
    FIELDER_LeaveField(2);
    // The presentation clears byte 266 when its celebration ends; it is waited on for at most
    // ten seconds.
    if (!GAME_state[GAME_CELEBRATION] || GAME_state[GAME_HEADLESS] ||
        ++GAME_stateTicks > GAME_FINISHLIMIT)
        GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
}
