// The heads-up display's overlay list, notice queues and frame.
#include "hud.h"
#include "hudother.h"

#include "caption.h"
#include "control.h"
#include "display.h"
#include "fe.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamestate.h"
#include "pbp.h"
#include "hudhelp.h"
#include "hudnotice.h"
#include "hudpanels.h"
#include "hudstyle.h"
#include "r3dtext.h"
#include "strategy.h"

#include <cstdio>
#include <cstring>
#include <utility>

// Holds the on-screen overlays in a small list, with the substitution and injury notices in
// per-team queues behind two of them. Requests enter through show, which journals each one and its
// refusal; HUD_UpdateOverlays ages the entries a tick at a time and removes finished ones, and
// HUD_DrawFrame draws what is listed. An entry's state is its age in ticks until HUD_CLOSING or
// HUD_DONE ends it. HUD_Init must run before a game's updates and frames, since it empties the
// list and queues and loads resources that HUD_Shutdown releases.
HUD_Overlay HUD_overlays[HUD_MAXOVERLAYS];
int16_t HUD_overlayCount;
HUD_SubstitutionQueue HUD_substitutionQueue;
uint8_t HUD_substitutionTeam;
HUD_InjuryQueue HUD_injuryQueue;
uint8_t HUD_injuryTeam;
int16_t HUD_scoreBugLatch;
// A reference into the game-state block, so writing it changes that byte for everything that reads
// the block.
uint8_t &HUD_infoBoxFlag = GAME_block.state.bytes[HUD_GS_INFOBOX];
uint8_t HUD_captionPanelShown;
// Optional hooks: where one is set, the small readers below call it in place of the game state.
HUD_Live HUD_live;
std::deque<std::string> HUD_journal;
int32_t HUD_updateCount;
int32_t HUD_drawCount;
int32_t HUD_postGameTimer;
// Indexed by overlay type, so a type must be in range before drawoverlay counts it.
int32_t HUD_drawnOverlays[HUD_OVERLAYTYPES];

namespace {

// Game-state bytes the list reads.
constexpr int INNING = 5;
constexpr int DEMO = 196;
constexpr int SIDEATBAT = 224;
constexpr int RUNSTATE = 227;
constexpr int HEADLESS = 236;
constexpr int REPLAYPLAYBACK = 238;
constexpr int REPLAYVIEWER = 239;
constexpr int DERBY = 265;

// Each overlay advances by one game tick per update.
constexpr int STEP = 1;

// Keeps the newest 4096 lines by dropping the oldest, so a long game cannot grow the journal
// without end.
void note(std::string line) {
    if (HUD_journal.size() >= 4096) HUD_journal.pop_front();
    HUD_journal.push_back(std::move(line));
}

std::string describe(const char *call, int a) {
    return std::string(call) + " " + std::to_string(a);
}

int playRecorded() {
    return HUD_live.playRecorded ? HUD_live.playRecorded() : GAME_state[HUD_GS_PLAYRECORDED];
}
// Gives -1 without an actor, which matches no queued slot when injuryCommentary searches.
int actorSlot(int actor) {
    if (HUD_live.actorSlot) return HUD_live.actorSlot(actor);
    const GAME_Actor *a = GAME_ActorAt(actor);
    return a ? int(a->teamBits & GAME_TB_SLOT) : -1;
}
int batterActor() { return HUD_live.batterActor ? HUD_live.batterActor() : GAME_block.batter; }
// A pointer, because postgamestep writes the next phase back through it. A hook may supply null,
// which drawframe treats as no final score.
uint8_t *postGameFlag() {
    return HUD_live.postGameFlag ? HUD_live.postGameFlag() : &GAME_state[HUD_GS_POSTGAME];
}
int frameTicks() { return HUD_live.frameTicks ? HUD_live.frameTicks() : GAME_ticksPending; }
bool headless() { return GAME_state[HEADLESS] != 0; }
// A headless game keeps no overlays, so nothing in it waits on one. A link game keeps its
// list headless as well: the play waits on the overlays (the due-up card, the notices), and
// the other machine, which may draw them, waits on its own list tick for tick.
bool unlisted() { return headless() && !GAME_linkGame; }

// Adds a new entry, or explains in the journal why none was added.
void show(int type, int32_t argument, const char *text) {
    // The journal's line, built in place (a headless game asks for some overlays every tick).
    std::string line;
    line.reserve(48);
    line += "Show ";
    line += std::to_string(type);
    line += ' ';
    line += std::to_string(argument);
    if (text) {
        line += " \"";
        line += text;
        line += '"';
    }
    // The first reason that applies is journalled. HUD_IsShown passes over entries that are
    // closing, so a type can be added again while its old entry still waits to be removed.
    const char *refused = nullptr;
    if (type < 0 || type >= HUD_OVERLAYTYPES)
        refused = "unknown type";
    else if (unlisted())
        refused = "headless";
    else if (GAME_state[RUNSTATE] == 0)
        refused = "no game";
    else if (GAME_state[REPLAYPLAYBACK])
        refused = "replay";
    else if (HUD_IsShown(type))
        refused = "already shown";
    else if (HUD_overlayCount >= HUD_MAXOVERLAYS)
        refused = "list full";
    if (refused) {
        line += " (";
        line += refused;
        line += ')';
        note(std::move(line));
        return;
    }
    HUD_Overlay &entry = HUD_overlays[HUD_overlayCount++];
    // The place may still hold a removed overlay's text and state, so it is cleared before
    // filling.
    entry = {};
    entry.type = static_cast<int16_t>(type);
    entry.state = 0;
    entry.argument = argument;
    if (text) std::snprintf(entry.text, sizeof entry.text, "%s", text);
    note(std::move(line));
}

// The injury commentary about the first queued player of the presented team.
void injuryCommentary() {
    int team = HUD_injuryTeam;
    if (HUD_injuryQueue.count[team] == 0) return;
    int slot = HUD_injuryQueue.slot[team][0];
    int index = -1;
    // Looks for the injured roster slot among the team's ten actors; team 1 has actors 10 to 19.
    // If none holds it any more, nothing is said.
    for (int i = 0; i < 10 && index < 0; ++i)
        if (actorSlot(team * 10 + i) == slot) index = i;
    if (index < 0) return;
    // For the side at bat 2 is the current batter and 1 anyone else. For the side in the field
    // index 0 gives 3, index 1 gives 0 and the others 4.
    int code;
    if (team == GAME_state[SIDEATBAT])
        code = team * 10 + index == batterActor() ? 2 : 1;
    else
        code = index == 0 ? 3 : index == 1 ? 0 : 4;
    note("PBP_InjuryOnPlay " + std::to_string(team) + " " + std::to_string(slot) + " " +
         std::to_string(code));
    PBP_InjuryOnPlay(code);
}

// The booth announces the presented team's changes: the preamble before the first, then
// each change, notices whose slot holds no roster player left out.
void substitutionCommentary() {
    int team = HUD_substitutionTeam;
    const HUD_SubstitutionQueue &q = HUD_substitutionQueue;
    const int batting = team == (GAME_state[SIDEATBAT] & 1) ? 1 : 0;
    bool first = true;
    for (int i = 0; i < q.count[team]; ++i) {
        // A negative role leaves this change out of the announcement, and the preamble waits for
        // the first one that has a role.
        const int role = HUD_SubstitutionRole(team, i);
        if (role < 0) continue;
        const int slot = q.incoming[team][i];
        // Any negative roster id is passed on as plain -1.
        const int id = GAME_block.rosterIds[team][slot] >= 0 ? GAME_block.rosterIds[team][slot] : -1;
        if (first) {
            PBP_SetSituation(19);
            PBP_SetCaption("SubstitutionPreamble");
            note("SubstitutionPreamble " + std::to_string(role) + " " + std::to_string(id) + " " +
                 std::to_string(GAME_state[team]) + " " + std::to_string(batting));
            SubstitutionPreamble(role, id, GAME_state[team], batting);
            first = false;
        }
        PBP_SetSituation(20);
        PBP_SetCaption("Substitution");
        note("Substitution " + std::to_string(role) + " " + std::to_string(id) + " " +
             std::to_string(batting));
        Substitution(role, id);
    }
}

void tickInjury(HUD_Overlay &e) {
    // Held at 1 until the play is recorded, so the notice's time and the commentary at state 2
    // start only after that.
    if (!playRecorded()) {
        e.state = 1;
        return;
    }
    // Stands for 360 ticks, or until a dismiss press once 180 have passed.
    if (e.state > 360 || (e.state > 180 && HUD_DismissPressed())) {
        // The whole queue of the team goes at once; injuries have no pages as substitutions do.
        HUD_injuryQueue.count[HUD_injuryTeam] = 0;
        int other = 1 - HUD_injuryTeam;
        if (HUD_injuryQueue.count[other] == 0) {
            e.state = HUD_DONE;
            return;
        }
        HUD_injuryTeam = static_cast<uint8_t>(other);
        // Starts past state 2, so the second team's notice runs its full time without the
        // commentary call.
        e.state = 3;
    }
    if (e.state == 2) injuryCommentary();
    e.state = static_cast<int16_t>(e.state + STEP);
}

void tickSubstitution(HUD_Overlay &e) {
    // An injury notice goes first: the substitution waits at 1 and begins its own time when the
    // injury has left.
    if (HUD_IsShown(HUD_INJURY)) {
        e.state = 1;
        return;
    }
    HUD_SubstitutionQueue &q = HUD_substitutionQueue;
    if (e.state > 300 || (e.state > 180 && HUD_DismissPressed())) {
        int team = HUD_substitutionTeam;
        // Three changes or fewer fit the page just shown, so the team is finished and the other
        // team, if it has any, starts from 0 with its own announcement.
        if (q.count[team] < 4) {
            q.count[team] = 0;
            if (q.count[1 - team] == 0) {
                e.state = HUD_DONE;
                return;
            }
            HUD_substitutionTeam = static_cast<uint8_t>(1 - team);
            e.state = 0;
        } else {
            // The next page of up to three.
            int rest = q.count[team] - 3;
            // Moves the unread notices to the front of all three arrays, which must stay in step.
            // Five queued leave two, and the next time round the count is below 4 and the team is
            // finished.
            std::memmove(q.incoming[team], q.incoming[team] + 3, static_cast<size_t>(rest));
            std::memmove(q.outgoing[team], q.outgoing[team] + 3, static_cast<size_t>(rest));
            std::memmove(q.position[team], q.position[team] + 3, static_cast<size_t>(rest));
            q.count[team] = static_cast<uint8_t>(rest);
            // Past state 2, because substitutionCommentary has already gone through the whole
            // queue on the first page.
            e.state = 3;
        }
    }
    if (e.state == 2) substitutionCommentary();
    e.state = static_cast<int16_t>(e.state + STEP);
}

void tickDueUp(HUD_Overlay &e) {
    // The lead-in runs only before the game's first batter.
    if (GAME_state[INNING] == 1 && GAME_state[SIDEATBAT] == 1 && e.state < 40) {
        e.state = static_cast<int16_t>(e.state + STEP);
        return;
    }
    // Outside the lead-in the card starts at 40, as if the lead-in had run, so the limits below
    // count the same ticks in both cases.
    if (e.state < 40) e.state = 40;
    // Ends after 240, at a dismiss press, or in demo mode after 90. The lead-in returns earlier,
    // so a press has no effect during it.
    if (e.state > 240 || HUD_DismissPressed() || (GAME_state[DEMO] && e.state > 90))
        e.state = HUD_DONE;
    else
        e.state = static_cast<int16_t>(e.state + STEP);
}

// Counts entries in any state, unlike HUD_IsShown, so reshow does not add a second entry while one
// is still closing.
bool listed(int type) {
    for (int i = 0; i < HUD_overlayCount; ++i)
        if (HUD_overlays[i].type == type) return true;
    return false;
}

// Asks again on each update while notices wait and no entry stands for them.
void reshow(int type, const uint8_t count[2], uint8_t &team) {
    if ((count[0] == 0 && count[1] == 0) || listed(type)) return;
    // The presented team must be one with notices, or the overlay would open on an empty queue.
    if (count[team] == 0) team = static_cast<uint8_t>(1 - team);
    show(type, 0, nullptr);
}

void tick(HUD_Overlay &e) {
    switch (e.type) {
        case HUD_HOMERUNDISTANCE:
            e.state = static_cast<int16_t>(e.state + STEP);
            // A press does not remove it at once but jumps to 300, leaving the last 60 ticks to
            // run. Presses before 60 are ignored.
            if (e.state > 60 && e.state < 300 && HUD_DismissPressed()) e.state = 300;
            if (e.state >= 360) e.state = HUD_DONE;
            break;
        case HUD_HOMERUNSRBI:
            // The replay viewer holds the state at 1, so the count starts afresh when the viewer
            // closes.
            if (e.state > 460)
                e.state = HUD_DONE;
            else if (GAME_state[REPLAYVIEWER])
                e.state = 1;
            else
                e.state = static_cast<int16_t>(e.state + STEP);
            break;
        case HUD_PITCHSPEED:
            if (e.state > 90)
                e.state = HUD_DONE;
            else
                e.state = static_cast<int16_t>(e.state + STEP);
            break;
        case HUD_MESSAGE:
            e.state = static_cast<int16_t>(e.state + STEP);
            if (e.state > 60) e.state = HUD_DONE;
            break;
        case HUD_INJURY: tickInjury(e); break;
        case HUD_SUBSTITUTION: tickSubstitution(e); break;
        case HUD_DUEUP: tickDueUp(e); break;
        default: break; // closed by the game
    }
}

} // namespace

void HUD_Init() {
    // The help overlays follow the game's options from its first pitch (BEGINNER asks for
    // them); the pause menu's option pages change them during the game.
    HUD_overlayModeHelp = int32_t((FE_settings.word(FE_OPTIONSWORD) >> 9) & 1);
    HUD_overlayCount = 0;
    // Clearing the counts is enough, as entries at or beyond a count are not read.
    HUD_substitutionQueue.count[0] = HUD_substitutionQueue.count[1] = 0;
    HUD_injuryQueue.count[0] = HUD_injuryQueue.count[1] = 0;
    HUD_scoreBugLatch = 0;
    HUD_infoBoxFlag = 0;
    HUD_captionPanelShown = 0;
    HUD_updateCount = HUD_drawCount = 0;
    HUD_postGameTimer = 0;
    HUD_hitDistance = 0;
    HUD_matchupPhase = 0;
    for (int32_t &n : HUD_drawnOverlays) n = 0;
    // The captions' stream starts from the game's seed words.
    uint32_t words[6];
    // Six 32-bit words lying four bytes apart in the settings.
    for (int i = 0; i < 6; i++) words[i] = FE_settings.word(FE_SEEDWORDS + 4 * i);
    CAPTION_Seed(words);
    EMANAGER_Load();
    note("Init");
}

void HUD_Shutdown() {
    HUD_overlayCount = 0;
    HUD_FreeResources();
    EMANAGER_Unload();
    note("Shutdown");
}

void HUD_Show(int type, int32_t argument) { show(type, argument, nullptr); }

// Null becomes empty text, so this form always journals a quoted string, which tells it apart from
// the numeric one.
void HUD_Show(int type, const char *text) { show(type, 0, text ? text : ""); }

void HUD_Hide(int type) {
    note(describe("Hide", type));
    for (int i = 0; i < HUD_overlayCount; ++i)
        if (HUD_overlays[i].type == type) {
            // Only marks the entry; the next HUD_UpdateOverlays turns it into HUD_DONE and removes
            // it. One already done is left alone, so it cannot fall back to closing.
            if (HUD_overlays[i].state != HUD_DONE) HUD_overlays[i].state = HUD_CLOSING;
            return;
        }
}

int HUD_IsShown(int type) {
    // An entry on its way out no longer counts, although it still holds a place until the next
    // update.
    for (int i = 0; i < HUD_overlayCount; ++i)
        if (HUD_overlays[i].type == type && HUD_overlays[i].state >= 0) return 1;
    return 0;
}

void HUD_HideAllButMessage() {
    note("HideAllButMessage");
    for (int i = 0; i < HUD_overlayCount; ++i)
        if (HUD_overlays[i].type != HUD_MESSAGE && HUD_overlays[i].state != HUD_DONE)
            HUD_overlays[i].state = HUD_CLOSING;
}

// Returns 1 when the notice is refused, by range or by a full queue, and 0 otherwise, including
// when no list is kept.
int HUD_QueueSubstitution(int team, int incoming, int outgoing, int position) {
    note("QueueSubstitution " + std::to_string(team) + " " + std::to_string(incoming) + " " +
         std::to_string(outgoing) + " " + std::to_string(position));
    HUD_SubstitutionQueue &q = HUD_substitutionQueue;
    if (unlisted()) return 0; // nothing is shown, so nothing waits to be shown
    if (team < 0 || team > 1 || incoming < 0 || incoming > 31 || outgoing < 0 || outgoing > 31 ||
        position < 0 || position > 9) {
        note("QueueSubstitution refused: out of range");
        return 1;
    }
    if (q.count[team] >= HUD_QUEUESIZE) return 1;
    // Tested before the count goes up: only the first notice of either team picks the presented
    // team and opens the overlay. If the overlay is refused the notice still stays queued, and
    // reshow opens it later.
    if (q.count[0] == 0 && q.count[1] == 0) {
        HUD_substitutionTeam = static_cast<uint8_t>(team);
        HUD_Show(HUD_SUBSTITUTION, 0);
    }
    int n = q.count[team]++;
    q.incoming[team][n] = static_cast<uint8_t>(incoming);
    q.outgoing[team][n] = static_cast<uint8_t>(outgoing);
    q.position[team][n] = static_cast<uint8_t>(position);
    return 0;
}

// Takes the actor's number within the team, 0 to 9, and stores the roster slot, so the notice
// still names the player if another takes his place on the field.
int HUD_QueueInjury(int team, int actor) {
    note("QueueInjury " + std::to_string(team) + " " + std::to_string(actor));
    HUD_InjuryQueue &q = HUD_injuryQueue;
    if (unlisted()) return 0;
    if (team < 0 || team > 1 || actor < 0 || actor > 9) {
        note("QueueInjury refused: out of range");
        return 1;
    }
    uint8_t slot = static_cast<uint8_t>(actorSlot(team * 10 + actor) & 31);
    // The same player is queued once. This stands before the full test, so repeating a queued
    // injury reports success even with no room left.
    for (int i = 0; i < q.count[team]; ++i)
        if (q.slot[team][i] == slot) return 0;
    if (q.count[team] >= HUD_QUEUESIZE) return 1;
    if (q.count[0] == 0 && q.count[1] == 0) {
        HUD_injuryTeam = static_cast<uint8_t>(team);
        HUD_Show(HUD_INJURY, 0);
    }
    q.slot[team][q.count[team]++] = slot;
    return 0;
}

int HUD_DismissPressed() {
    if (HUD_live.dismissPressed) return HUD_live.dismissPressed();
    return CONTROL_AnySideTest(0, CONTROL_GENERAL, 50) || CONTROL_AnySideTest(1, CONTROL_GENERAL, 50)
               ? 1
               : 0;
}

void HUD_UpdateOverlays() {
    ++HUD_updateCount;
    for (int i = 0; i < HUD_overlayCount; ++i) {
        HUD_Overlay &e = HUD_overlays[i];
        // Closing becomes done in the same update, and the loop below then drops it.
        if (e.state == HUD_CLOSING)
            e.state = HUD_DONE;
        else if (e.state >= 0)
            tick(e);
    }
    // Each done entry is replaced by the last one, whose place is examined again.
    for (int i = 0; i < HUD_overlayCount;) {
        if (HUD_overlays[i].state != HUD_DONE) {
            ++i;
            continue;
        }
        note(describe("Removed", HUD_overlays[i].type));
        // Removal does not keep the list's order. With A, B done and C, C moves to B's place; a
        // done entry in last place is copied onto itself and the shorter count ends the loop.
        HUD_overlays[i] = HUD_overlays[--HUD_overlayCount];
    }
    // A notice whose overlay a full list dropped is shown again once there is room, so that
    // its queue never stands unshown (and full) for the rest of the game.
    reshow(HUD_SUBSTITUTION, HUD_substitutionQueue.count, HUD_substitutionTeam);
    reshow(HUD_INJURY, HUD_injuryQueue.count, HUD_injuryTeam);
}

namespace {

// The final score: a dismiss press once it has stood 240 ticks, or 600 ticks, ends it.
void postgamestep(uint8_t *flag) {
    // The flag is 1 when the final score has just been asked for, 2 while it stands and 0 when it
    // is over, so the timer restarts only on the first frame.
    if (*flag == 1) HUD_postGameTimer = 0;
    if (HUD_CanDraw()) HUD_DrawScoreBug();
    // Adds elapsed game ticks, not frames, so the time is the same at any frame rate, and it runs
    // even when the score cannot be drawn.
    HUD_postGameTimer += frameTicks();
    if ((HUD_postGameTimer >= 240 && HUD_DismissPressed()) || HUD_postGameTimer >= 600) {
        *flag = 0;
        note("PostGameDone");
    } else {
        *flag = 2;
    }
}

void drawoverlay(const HUD_Overlay &e) {
    // Indexes by type without a check; HUD_DrawOverlayList has already rejected types out of
    // range.
    HUD_drawnOverlays[e.type]++;
    switch (e.type) {
        case HUD_HOMERUNDISTANCE: HUD_DrawHrDistance(e.state); break;
        case HUD_HOMERUNSRBI: HUD_DrawHrRbi(e.state); break;
        case HUD_PLAYERBOXES: HUD_DrawPlayerBoxes(0, 1, 0); break;
        case HUD_HITDISTANCE: HUD_DrawHitDistance(); break;
        case HUD_PITCHSPEED: HUD_DrawPitchSpeed(e.argument, e.state); break;
        case HUD_MESSAGE: HUD_DrawMessage(e.text); break;
        case HUD_DERBYBOX: HUD_DrawDerbyBox(); break;
        case HUD_DERBYRESULTS: HUD_DrawDerbyResults(); break;
        case HUD_GROUNDMARKER: HUD_DrawGroundMarker(); break;
        case HUD_INJURY: HUD_DrawInjury(e.state); break;
        case HUD_PITCHSELECT: HUD_DrawPitchSelect(); break;
        case HUD_DEFENCEMENU: HUD_DrawDefenceMenu(); break;
        case HUD_OFFENCEMENU: HUD_DrawOffenceMenu(); break;
        case HUD_SUBSTITUTION: HUD_DrawSubstitution(e.state); break;
        case HUD_DUEUP: HUD_DrawDueUp(e.state); break;
        case HUD_MANAGERPANEL: HUD_DrawManagerPanel(); break;
        default: break;
    }
}

// "Demo Mode - Press Esc", blinking 32 ticks on and 32 off.
void demobanner() {
    static constexpr const char *text = "Demo Mode - Press Esc";
    const int w = HUD_TextWidth(text) + 20;
    const int line = HUD_LineBox();
    // Two units larger than the grey bar on every side, which leaves a black border. It has to be
    // drawn first.
    HUD_FillBox(screenwidth / 2 - w / 2 - 2, 58, w + 4, line + 4, 0xFF000000u);
    HUD_FillRect(screenwidth / 2 - w / 2, 60, w, line, 0xFFA6A6A6u);
    HUD_SetTextPalette(0);
    R3D_DrawShadowText(text, screenwidth / 2 - HUD_TextWidth(text) / 2, 60 + HUD_textPad);
}

} // namespace

namespace {

void drawframe() {
    // A replay shows its own panel and nothing else of this frame, and the final-score timer
    // stands still meanwhile.
    if (GAME_state[REPLAYPLAYBACK]) {
        HUD_DrawReplayPanel();
        return;
    }
    uint8_t *postGame = postGameFlag();
    if (postGame && *postGame) {
        // In the derby a set flag still keeps the rest of the HUD off, but neither score nor timer
        // runs here.
        if (!GAME_state[DERBY]) postgamestep(postGame);
        return;
    }
    if (!HUD_CanDraw()) return;
    HUD_DrawControls();
    const bool derby = GAME_state[DERBY] != 0;
    const uint8_t atbat = GAME_state[HUD_GS_ATBATVIEW];
    // The field map is left out only in the after-play view when the at-bat view is not 1 as well.
    if (!derby && !(GAME_state[HUD_GS_AFTERPLAYVIEW] == 1 && atbat != 1)) {
        HUD_DrawFieldMap();
        if (atbat == 1) {
            // The latch keeps the score bug up after the gate overlay has left, until the at-bat
            // view ends and clears it below.
            if (HUD_IsShown(HUD_SCOREBUGGATE)) HUD_scoreBugLatch = 1;
            if (HUD_scoreBugLatch) {
                HUD_DrawScoreBug();
                HUD_DrawOtherGames();
            }
        } else {
            HUD_scoreBugLatch = 0;
        }
    }
    // The caption panel is drawn after the overlays and so lies over them where they meet.
    HUD_DrawOverlayList();
    HUD_DrawCaptionPanel();
    if (GAME_state[DEMO] && (GAME_tickClock.load() & 32)) demobanner();
}

} // namespace

void HUD_DrawOverlayList() {
    // The manager's pages lie under the game's notices, whichever was listed first.
    const bool manager = HUD_IsShown(HUD_MANAGERPANEL) != 0;
    const auto notice = [](int type) { return type == HUD_SUBSTITUTION || type == HUD_INJURY; };
    // Without the manager's page one pass draws in list order. With it, the first pass draws
    // everything but the notices and the second the notices alone, so each entry is still drawn
    // once.
    for (int pass = 0; pass < (manager ? 2 : 1); pass++)
        for (int i = 0; i < HUD_overlayCount; ++i) {
            const HUD_Overlay &e = HUD_overlays[i];
            if (e.type < 0 || e.type >= HUD_OVERLAYTYPES) continue;
            // In Help mode only the derby box is left out; the rest of the frame is drawn.
            if (e.type == HUD_DERBYBOX && HUD_overlayModeHelp) continue;
            if (manager && notice(e.type) != (pass == 1)) continue;
            drawoverlay(e);
        }
}

void HUD_DrawFrame() {
    ++HUD_drawCount;
    // A function of its own because it returns early in several cases, and the counters below must
    // run after each of them.
    drawframe();
    // The caption's time runs on every frame, drawn or not: a caption left standing unseen
    // (in Help mode, after the game) would hold back what waits for it.
    HUD_CaptionCounters();
}

void HUD_ShowPlayerBoxes() {
    note("ShowPlayerBoxes");
    HUD_infoBoxFlag = 1;
}

void HUD_HidePlayerBoxes() {
    note("HidePlayerBoxes");
    HUD_infoBoxFlag = 0;
}

void HUD_ShowCaptionPanel() {
    note("ShowCaptionPanel");
    // Decided at the moment of the call: while EMANAGER is on the panel is turned off, and it does
    // not come back until this is called again.
    HUD_captionPanelShown = EMANAGER_IsOn() ? 0 : 1;
}

void HUD_HideCaptionPanel() {
    note("HideCaptionPanel");
    HUD_captionPanelShown = 0;
}

int HUD_IsCaptionPanelShown() { return HUD_captionPanelShown; }
