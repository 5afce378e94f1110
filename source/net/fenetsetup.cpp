// The network game set-up (screens 23, 24 and 25): the two players pick their teams, the
// host the options and the stadium, they chat and both confirm. The game set-up message
// keeps the two machines in step, one message of the host's in flight at a time.
#include "fenet.h"

#include "audio.h"
#include "condition.h"
#include "controller.h"
#include "debugprint.h"
#include "fe.h"
#include "fechat.h"
#include "fedialog.h"
#include "fedraw.h"
#include "feflow.h"
#include "femenu.h"
#include "fepointer.h"
#include "feres.h"
#include "fescreen.h"
#include "festadium.h"
#include "fewidget.h"
#include "feusermode.h"
#include "keyboard.h"
#include "league.h"
#include "link.h"
#include "linkmsg.h"
#include "timer.h"

#include <cstdio>
#include <cstring>

int32_t FENET_bottomCategory = FERES_ALPHABETICAL, FENET_topCategory = FERES_ALPHABETICAL;
int32_t FENET_setupSent = 0;
int32_t FENET_teamRanks[FENET_TEAMS][FENET_SORTCOUNT];

namespace {

FENET_SetupState S;
LINK_SetupExchange X;
int host = 0;
bool inLine = false; // a joiner the host has not spoken to: it waits in the host's line

// The options, kept for the run of the program; only the host changes them.
FE_SpinnerDef spinners[FENET_OPTIONS] = {
    {"GAMELENDOWN",
     "GAMELENUP",
     "GAMELENTEXT",
     4,
     0,
     4,
     nullptr,
     {"1 INNING", "3 INNINGS", "5 INNINGS", "7 INNINGS", "9 INNINGS"}},
    {"DHRULEDOWN",
     "DHRULEUP",
     "DHRULETEXT",
     2,
     0,
     2,
     nullptr,
     {"ALWAYS ON", "ALWAYS OFF", "LEAGUE RULES"}},
    {"ERRORSDOWN", "ERRORSUP", "ERRORSTEXT", 1, 0, 1, nullptr, {"OFF", "ON"}},
    {"FIELDAIDDOWN", "FIELDAIDUP", "FIELDAIDTEXT", 1, 0, 1, nullptr, {"OFF", "ON"}},
    {"DIFFICULTYDOWN",
     "DIFFICULTYUP",
     "DIFFICULTYTEXT",
     1,
     0,
     3,
     nullptr,
     {"BEGINNER", "ROOKIE", "PRO", "ALLSTAR"}},
    {"WINDDOWN", "WINDUP", "WINDTEXT", 1, 0, 1, nullptr, {"OFF", "ON"}},
    {"RADARDOWN", "RADARUP", "RADARTEXT", 1, 0, 1, nullptr, {"OFF", "ON"}},
    {"INJURYDOWN", "INJURYUP", "INJURYTEXT", 1, 0, 1, nullptr, {"OFF", "ON"}},
};

const FE_FlowEntry flowTable[] = {{"STADIUMBUTTON", 4}, {"SETUP", 2}, {nullptr, 0}};

FELAYOUTSTRUCT *node(const char *name) { return FE_FindNode(FE_root, name); }

void setText(const char *name, const char *text) { FENET_SetNodeText(node(name), text); }

bool shown(const char *name) { return FE_GetNodeValue(name) >= 0; }

int32_t now() { return int32_t(readticks()); }

int placeOf(int team, int category) {
    return team >= 0 && team < FENET_TEAMS && category >= 0 && category < FENET_SORTCOUNT
               ? FENET_teamRanks[team][category]
               : -1;
}

// One side's browser: place text, bar positions, category text and the team's pictures.
void showSide(bool bottom) {
    const int team = bottom ? S.homeTeam : S.awayTeam;
    const int category = bottom ? FENET_bottomCategory : FENET_topCategory;
    const char *side = bottom ? "BOTTOM" : "TOP";
    char name[32];
    const int place = placeOf(team, category);
    std::snprintf(name, sizeof name, "TEXTRANK%s", side);
    setText(name, FENET_PlaceText(place));
    std::snprintf(name, sizeof name, "SBRANK%s", side);
    FE_SetScrollBar(name, FENET_TEAMS, place < 0 ? 0 : place);
    std::snprintf(name, sizeof name, "TEXTSORT%s", side);
    setText(name, FENET_sortNames[category]);
    std::snprintf(name, sizeof name, "SBSORT%s", side);
    FE_SetScrollBar(name, FENET_SORTCOUNT, category);
    std::snprintf(name, sizeof name, "LOGO%s", side);
    FE_SelectFrameByName(name, team);
    std::snprintf(name, sizeof name, "TEAMNAME%s", side);
    FE_SelectFrameByName(name, team);
}

void showStadium() {
    char text[64];
    FESTADIUM_GetStadiumName(S.stadium, text, sizeof text);
    setText("STADIUM", text);
}

void openOverlay(FELAYOUTSTRUCT *overlay) {
    if (S.openOverlay) {
        FE_HideNode(S.openOverlay);
        FE_ResetInputRoot();
    }
    S.openOverlay = overlay;
    if (overlay) {
        FE_ShowNode(overlay);
        FE_SetInputRoot(overlay);
    }
    FE_MarkAllDirty();
}
void closeOverlay() { openOverlay(nullptr); }

// ---- Chat ----

const char *ownSide() { return host ? "BOTTOM" : "TOP"; }
const char *otherSide() { return host ? "TOP" : "BOTTOM"; }

FELAYOUTSTRUCT *sideNode(const char *prefix, bool own) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%s", prefix, own ? ownSide() : otherSide());
    return node(name);
}

// The own browser's bars take input again (or not) with their parts shown (or hidden).
void setOwnBars(bool active) {
    for (const char *prefix : {"SBRANK", "SBSORT"})
        if (FELAYOUTSTRUCT *bar = sideNode(prefix, true)) {
            bar->focusable = active ? 1 : 0;
            for (FELAYOUTSTRUCT *c = bar->child; c; c = c->sibling)
                active ? FE_ShowNode(c) : FE_HideNode(c);
        }
}

void closeChat() {
    FE_HideNode(sideNode("CHATGRP", true));
    setOwnBars(true);
    FE_MarkAllDirty();
}

void onChatButton(FELAYOUTSTRUCT *) {
    if (inLine) return; // the host has not taken this call: nobody to chat with yet
    FE_PlaySound(FE_SND_UNLOAD);
    FELAYOUTSTRUCT *group = sideNode("CHATGRP", true);
    if (!group) return;
    if (group->value >= 0) {
        FE_EndTextEdit(1);
        closeChat();
        return;
    }
    flushkeys();
    FELAYOUTSTRUCT *line1 = sideNode("CHAT1", true);
    setText(line1 ? line1->name : "", "");
    if (FELAYOUTSTRUCT *line2 = sideNode("CHAT2", true)) setText(line2->name, "");
    FE_ShowNode(group);
    FE_BeginTextEdit(line1);
    setOwnBars(false);
}

void onSend(FELAYOUTSTRUCT *) {
    FE_EndTextEdit(0);
    FELAYOUTSTRUCT *line1 = sideNode("CHAT1", true);
    if (!line1 || !line1->text || !*line1->text) {
        closeChat();
        return;
    }
    FE_PlaySound(FE_SND_ACCEPT);
    LINKMSG_Chat chat{};
    chat.kind = LINKMSG_CHAT;
    std::snprintf(chat.line, sizeof chat.line, "%s", line1->text);
    LINK_SendData(&chat, sizeof chat);
    setText(line1->name, "");
    FE_BeginTextEdit(line1);
}

void onCancel(FELAYOUTSTRUCT *) {
    FE_EndTextEdit(1);
    closeChat();
    FE_PlaySound(FE_SND_CANCEL);
}

// A line from the other player, shown in its side's group for five seconds.
void onChatLine(void *, const char *line) {
    FELAYOUTSTRUCT *first = sideNode("CHAT1", false), *second = sideNode("CHAT2", false);
    if (!first || !second) return;
    char text[100];
    FECHAT_CleanLine(line, text, sizeof text);
    std::printf("[FE] chat heard \"%s\"\n", text);
    std::fflush(stdout);
    setText(first->name, second->text ? second->text : "");
    setText(second->name, text);
    FE_ShowNode(sideNode("CHATGRP", false));
    S.chatHideAt = now() + 5 * int32_t((timerrate() > 0 ? timerrate() : 100));
}

void chatTimer() {
    FELAYOUTSTRUCT *group = sideNode("CHATGRP", false);
    if (group && group->value >= 0 && int32_t(now() - S.chatHideAt) > 0) {
        FE_HideNode(group);
        FE_MarkAllDirty();
    }
}

// ---- Hooks ----

void onExitClose(FELAYOUTSTRUCT *) {
    S.state = 4;
    FE_PlaySound(FE_SND_ACCEPT);
}

void onExitCancel(FELAYOUTSTRUCT *) {
    closeOverlay();
    S.exitToMenu = 0;
    FE_PlaySound(FE_SND_CANCEL);
}

// Withdraws this machine's confirmation. A host with a message in flight waits for its
// answer: a ready answer still starts the game.
void onWaitingCancel(FELAYOUTSTRUCT *) {
    FE_PlaySound(FE_SND_CANCEL);
    if (host && FENET_setupSent) {
        S.cancelPending = 1;
        return;
    }
    S.state = 0;
    closeOverlay();
}

void onCategory(FELAYOUTSTRUCT *bar) {
    const bool bottom = std::strcmp(bar->name, "SBSORTBOTTOM") == 0;
    int32_t &category = bottom ? FENET_bottomCategory : FENET_topCategory;
    if (bar->value == category || bar->value < 0 || bar->value >= FENET_SORTCOUNT) return;
    category = bar->value;
    showSide(bottom);
    FE_PlaySound(FE_SND_SPIN);
}

void onVolume(FELAYOUTSTRUCT *bar) {
    int32_t *volume = static_cast<int32_t *>(bar->userData);
    if (!volume || bar->value == *volume / FENET_VOLUMESTEP) return;
    *volume = bar->value * FENET_VOLUMESTEP;
    if (volume == &AUDIO_sfxVolume) {
        AUDIO_Command(1020, 0);
    } else if (volume == &AUDIO_crowdVolume) {
        AUDIO_Command(1021, 0);
        AUDIO_PlaySfxAtVolume(5, FENET_CrowdEffectVolume(AUDIO_crowdVolume));
    } else {
        AUDIO_Command(1019, 0);
    }
    FE_PlaySound(FE_SND_SPIN);
}

// The own rank bar, read at most four times a second.
void readRankBar() {
    if (!FENET_RankPollDue(now(), &S.nextRankPoll, int32_t((timerrate() > 0 ? timerrate() : 100))))
        return;
    const bool bottom = host != 0;
    int32_t &team = bottom ? S.homeTeam : S.awayTeam;
    const int category = bottom ? FENET_bottomCategory : FENET_topCategory;
    const int p = FE_GetScrollBarValue(bottom ? "SBRANKBOTTOM" : "SBRANKTOP");
    if (p == placeOf(team, category)) return;
    const int t = FENET_TeamAtPlace(FENET_teamRanks, category, p);
    if (t < 0) return;
    team = t;
    if (bottom) {
        S.stadium = FERES_StadiumOfTeam(team);
        showStadium();
    }
    showSide(bottom);
}

// ---- The exchange ----

FENET_SetupValues values() {
    FENET_SetupValues v{};
    for (int i = 0; i < FENET_OPTIONS; i++) v.options[i] = spinners[i].value;
    v.stadium = S.stadium;
    v.homeTeam = S.homeTeam;
    v.awayTeam = S.awayTeam;
    v.bottomCategory = FENET_bottomCategory;
    v.topCategory = FENET_topCategory;
    return v;
}

int stadiumKnown(int stadium) { return stadium >= 0 && stadium < FESTADIUM_COUNT; }

void onApplied(void *, const LINK_SetupExchange &x) {
    FENET_SetupValues v = values();
    const int changed = FENET_ApplySetupMessage(&v, host, x.theirs.game, stadiumKnown);
    if (changed == FENET_BADVERSION) {
        S.badVersion = 1;
        return;
    }
    if (host) FENET_setupSent = 0;
    if (changed & FENET_CHANGED_OPTIONS)
        for (int i = 0; i < FENET_OPTIONS; i++)
            if (spinners[i].value != v.options[i]) FE_SetSpinnerValue(&spinners[i], v.options[i]);
    if (changed & FENET_CHANGED_STADIUM) {
        S.stadium = v.stadium;
        showStadium();
    }
    S.homeTeam = v.homeTeam;
    S.awayTeam = v.awayTeam;
    FENET_bottomCategory = v.bottomCategory;
    FENET_topCategory = v.topCategory;
    if (changed & (FENET_CHANGED_TEAM | FENET_CHANGED_CATEGORY)) showSide(!host);
}

// One step of the exchange: 1 both confirmed, 0 not yet.
int exchange() {
    if (host && S.cancelPending && !X.sent) {
        // The answer to the last message came without the guest's ready word.
        S.cancelPending = 0;
        S.state = 0;
        closeOverlay();
    }
    X.ownReady = S.state == 1 && !S.cancelPending;
    FENET_BuildSetupMessage(values(), host, &X.mine.game, X.ownReady);
    const int r = LINK_SetupStep(&X);
    FENET_setupSent = host ? X.sent : 0;
    if (r == -2) S.badVersion = 1;
    return r == 1 && !S.badVersion ? 1 : 0;
}

// ---- Entry and leaving ----

void bindHooks() {
    const struct {
        const char *name;
        FE_NodeHook press;
    } presses[] = {{"EXITCLOSE", onExitClose},
                   {"LINKERROROK", onExitClose},
                   {"EXITCANCEL", onExitCancel},
                   {"WAITINGCANCEL", onWaitingCancel},
                   {"CHATBUTTON", onChatButton}};
    for (const auto &p : presses)
        if (FELAYOUTSTRUCT *n = node(p.name)) n->onPress = p.press;
    const struct {
        const char *name;
        int32_t *volume;
    } volumes[] = {{"SFX", &AUDIO_sfxVolume},
                   {"CROWD", &AUDIO_crowdVolume},
                   {"ANNOUNCER", &AUDIO_announcerVolume}};
    for (const auto &v : volumes)
        if (FELAYOUTSTRUCT *n = node(v.name)) {
            n->userData = v.volume;
            n->onChange = onVolume;
            FE_SetScrollBar(v.name, 16, *v.volume / FENET_VOLUMESTEP);
            n->userData = v.volume; // the bar keeps its volume word
        }
    for (const char *name : {"SBSORTBOTTOM", "SBSORTTOP"})
        if (FELAYOUTSTRUCT *n = node(name)) n->onChange = onCategory;
    if (FELAYOUTSTRUCT *n = sideNode("SEND", true)) n->onPress = onSend;
    if (FELAYOUTSTRUCT *n = sideNode("CANCEL", true)) n->onPress = onCancel;
}

// The other side's browser follows the messages only; the guest's spinners follow the host.
void makeReadOnly() {
    for (const char *prefix : {"SBRANK", "SBSORT"})
        if (FELAYOUTSTRUCT *bar = sideNode(prefix, false)) {
            bar->focusable = 0;
            FE_HideNodeByName(bar, "SB_LEFT");
            FE_HideNodeByName(bar, "SB_RIGHT");
            if (FELAYOUTSTRUCT *thumb = FE_FindNode(bar->child, "SB_SLIDER")) thumb->focusable = 0;
        }
    if (!host)
        for (const FE_SpinnerDef &s : spinners) {
            FE_HideNodeByName(FE_root, s.leftName);
            FE_HideNodeByName(FE_root, s.rightName);
        }
}

void writeSettings() {
    int32_t options[FENET_OPTIONS];
    for (int i = 0; i < FENET_OPTIONS; i++) options[i] = spinners[i].value;
    FENET_WriteGameOptions(options, S.homeTeam);
    FERES_SetSetupTeam(0, S.homeTeam);
    FERES_SetSetupTeam(1, S.awayTeam);
    const struct {
        const char *name;
        int32_t *volume;
    } volumes[] = {{"SFX", &AUDIO_sfxVolume},
                   {"CROWD", &AUDIO_crowdVolume},
                   {"ANNOUNCER", &AUDIO_announcerVolume}};
    for (const auto &v : volumes) {
        const int p = FE_GetScrollBarValue(v.name);
        if (p >= 0) *v.volume = p * FENET_VOLUMESTEP;
    }
    AUDIO_Command(1021, 0);
    AUDIO_Command(1020, 0);
    FE_PickSkyCondition(0);
    LEAGUE_LoadDefaultLineupCards();
    LEAGUE_ResetRosters();
    FE_settings.byte(FE_GAMEMODE) = 0;
    FE_StartGame(S.homeTeam, S.awayTeam, -1, FENET_DhRuleOfChoice(spinners[1].value), -1, -1, 0);
    ROSTER_ClearGameInjuries();
    FERES_SetSetupStadium(S.stadium);
}

// Back to the play-type screen, the link closed.
void backToPlayType() {
    FE_linkOption = 0;
    FENET_link.close();
    FE_SetFlow(FE_screenLoop.flowList, 2);
    FE_PrevScreenInFlow();
}

} // namespace

void FENET_WriteGameOptions(const int32_t options[FENET_OPTIONS], int homeTeam) {
    FE_Settings &f = FE_settings;
    f.byte(FE_INNINGS) = uint8_t(options[0]);
    const FENET_DhFlags dh = FENET_DhRule(options[1], homeTeam);
    f.byte(FE_DHINFORCE) = uint8_t(dh.inForce);
    f.byte(FE_DHUNIVERSAL) = uint8_t(dh.universal);
    f.byte(FE_DHRULE) = uint8_t(dh.thisGame);
    f.byte(FE_ERRORSOPTION) = uint8_t(options[2]);
    f.byte(FE_FIELDAIDBYTE) = uint8_t(options[3]);
    f.byte(FE_CONTROLPRESET) = uint8_t(options[4]);
    f.byte(FE_WINDBYTE) = uint8_t(options[5]);
    f.byte(FE_RADARBYTE) = uint8_t(options[6]);
    f.byte(FE_INJURIES) = options[7] ? 4 : 0;
    // Fixed for link games.
    f.byte(FE_OVERCAST) = 0;
    f.byte(FE_TIMEOPTION) = 0;
    f.byte(FE_VIEWSIDE1) = FE_VIEWBOX;
    f.byte(FE_VIEWSIDE0) = FE_VIEWPRESS;
    f.byte(FE_TVCAMERA) = 0;
    f.byte(FE_BALLCURSOR) = 0;
    FECONTROL_ApplyControlPreset(options[4]);
}

int FENET_GameSetupScreen(int) {
    S = {};
    inLine = false;
    host = CONTROLLER_GetLinkRole() == 1 ? 1 : 0;
    if (!FE_OpenScreen("znetwork", "network.fel")) return 0;
    FE_quitCheck = 0;
    FE_BindSpinners(spinners, FENET_OPTIONS);
    if (FE_GetReturnScreen() == 4) {
        S.homeTeam = FERES_GetSetupTeam(0);
        S.awayTeam = FERES_GetSetupTeam(1);
        S.stadium = FERES_GetSetupStadium();
    } else {
        S.homeTeam = 5;
        S.awayTeam = 26;
        S.stadium = FERES_StadiumOfTeam(5);
        FERES_SetSetupTeam(0, S.homeTeam);
        FERES_SetSetupTeam(1, S.awayTeam);
        FERES_SetSetupStadium(S.stadium);
        FENET_bottomCategory = FENET_topCategory = FERES_ALPHABETICAL;
        FERES_ComputeTeamRankings(FENET_teamRanks);
    }
    bindHooks();
    FE_SetTextEditMaxLen(39);
    if (host) {
        FE_HideNodeByName(FE_root, "SENDTOP");
        FE_HideNodeByName(FE_root, "CANCELTOP");
        FE_HideNodeByName(FE_root, "BOXTOP");
        FE_ShowNodeByName(FE_root, "STADIUMBUTTON");
        if (FELAYOUTSTRUCT *n = node("LOGOBOXTOP")) n->colour = 0xF0F0F0;
        if (FELAYOUTSTRUCT *n = node("LOGOBOXBOTTOM")) n->colour = 0xF8D200;
    } else {
        FE_HideNodeByName(FE_root, "SENDBOTTOM");
        FE_HideNodeByName(FE_root, "CANCELBOTTOM");
        FE_HideNodeByName(FE_root, "STADIUMBUTTON");
        FE_HideNodeByName(FE_root, "BOXBOTTOM");
        if (FELAYOUTSTRUCT *n = node("LOGOBOXTOP")) n->colour = 0xF8D200;
        if (FELAYOUTSTRUCT *n = node("LOGOBOXBOTTOM")) n->colour = 0xF0F0F0;
        FE_MoveNode(node("CHATBUTTON"), 90, 0);
    }
    showStadium();
    showSide(true);
    showSide(false);
    makeReadOnly();
    FENET_setupSent = 0;
    std::memset(static_cast<void *>(&X), 0, sizeof X);
    LINK_SetupStart(&X, LINKMSG_GAMESETUP, host);
    X.chat = onChatLine;
    X.applied = onApplied;
    // Anyone may call a waiting TCP/IP host, or choose a lobby host's game: a caller that
    // does not finish the set-up (LINK_CallerFailed) sends the host back to waiting for the
    // next one (a lobby host's game listed again), whose screen says a caller came and went.
    const bool tcpHost =
        host && (LINK_session.type == LINK_TCP || LINK_session.type == LINK_MASTERSERVER);
    LINK_CallerWatch watch;
    LINK_WatchCaller(&watch);

    const uint32_t entered = readticks();
    for (bool done = false; !done;) {
        // A joiner that the host has not spoken to waits in the host's line, behind the
        // caller the host is busy with: the set-up is not its own yet. Its player's own
        // choices (his team, its ranking, the volumes) take effect as ever and go with his
        // first answer; what would reach the host, his confirmation and the chat, does
        // nothing until the host takes his call. Esc leaves the line. The box saying so
        // shows once the wait is longer than a take's moment.
        inLine = !host && X.received == 0 && S.state != 4 && LINK_InHostsLine();
        if (inLine != shown("INLINEBOX") &&
            (!inLine || ticksince(entered) >= uint32_t(timerrate() > 0 ? timerrate() : 100))) {
            inLine ? FE_ShowNodeByName(FE_root, "INLINEBOX")
                   : FE_HideNodeByName(FE_root, "INLINEBOX");
            FE_MarkAllDirty();
        }
        if (inLine && keyheld(FENET_SCANESC)) {
            debugprintf(nullptr, 0, "link: the player stopped waiting in the host's line\n");
            flushkeys();
            S.state = 4;
        }
        if (S.state != 4) {
            const int32_t code = FE_PollInput();
            if (code != FE_CODE_TEXTENTER) FE_DispatchInput(code);
            if (code == FE_CODE_TEXTENTER) {
                onSend(nullptr);
            } else if (code == FE_NAV_BACK && S.state != 3) {
                FE_PlaySound(FE_SND_UNLOAD);
                S.state = 2;
                openOverlay(node("OVEXITPROMPT"));
                // A direct host's Yes turns its caller away and hosts on (below).
                FENET_SayExitPrompt(S.openOverlay, tcpHost && LINK_session.type == LINK_TCP);
            } else if (code == FE_NAV_FORWARD && S.state != 3 && !inLine) {
                FE_PlaySound(FE_SND_UNLOAD);
                S.state = 1;
                openOverlay(node("OVWAITING"));
            }
        }
        if (S.state == 3 && !shown("OVLINKERROR")) {
            openOverlay(node("OVLINKERROR"));
            FENET_SayLinkEnd(S.openOverlay);
        }
        if (S.state == 4 && tcpHost && LINK_session.type == LINK_TCP && !S.exitToMenu &&
            S.openOverlay == node("OVEXITPROMPT")) {
            // A direct host's player leaves this caller's game and goes on hosting: the caller
            // is told the host stopped waiting for its set-up, its address waits behind every
            // other caller of the line, and the host waits for the next (Esc ends hosting).
            debugprintf(nullptr, 0,
                        "link: the host's player turned the caller away; waiting for another\n");
            FENET_waitNextCaller = LINK_IsBroken() ? FENET_CALLERWENT : FENET_CALLERTURNEDAWAY;
            FE_PrevScreenInFlow();
            break;
        }
        if (S.state == 4) {
            FE_linkOption = 0;
            FENET_link.close();
            if (S.exitToMenu)
                FE_GotoScreen(2);
            else
                backToPlayType();
            break;
        }
        if (S.badVersion && tcpHost) {
            // A caller of another version is given up as one that does not finish the set-up:
            // the host waits for the next, its waiting box saying who came and went.
            debugprintf(nullptr, 0,
                        "link: the caller's set-up is another version's; waiting for another\n");
            FENET_waitNextCaller = FENET_CALLEROTHERVERSION;
            FE_PrevScreenInFlow();
            break;
        }
        if (S.badVersion) {
            backToPlayType();
            FE_ModalDialog("OVBADVERSION", "BADVERSIONOK", nullptr, nullptr);
            break;
        }
        if (exchange()) {
            FE_SetFlow(12, 1);
            FE_NextScreenInFlow();
            break;
        }
        if (S.badVersion) continue;
        // Asked every frame, whether or not this host's player has confirmed, so that the
        // answers during the host's own exit prompt count. The player answers an open exit
        // prompt first.
        const bool callerFailed = tcpHost && LINK_CallerFailed(&watch, &X);
        if (callerFailed && S.openOverlay != node("OVEXITPROMPT")) {
            debugprintf(nullptr, 0,
                        "link: the caller did not finish the set-up; waiting for another\n");
            FENET_waitNextCaller = FENET_CALLERWENT;
            FE_PrevScreenInFlow();
            break;
        }
        if (!host && LINK_IsBroken() && S.state != 4 && LINK_TurnedAway()) {
            // The host closed this call before it spoke (it turned it away, or stopped
            // hosting): the join screen calls it again and says which it was.
            debugprintf(nullptr, 0,
                        "link: the host closed this call before it took it; calling again\n");
            LINK_CallAgain();
            FENET_callAgain = 1;
            FE_PrevScreenInFlow();
            break;
        }
        if (LINK_IsBroken() && S.state != 4) S.state = 3;
        chatTimer();
        const int32_t before = FE_screenLoop.chosen;
        if (FE_CheckFlowTable(flowTable)) {
            const int32_t chosen = FE_screenLoop.chosen;
            FE_screenLoop.chosen = before;
            FE_screenLoop.next = nullptr;
            if (chosen == 2) {
                S.exitToMenu = 1;
                S.state = 2;
                openOverlay(node("OVEXITPROMPT"));
                FENET_SayExitPrompt(S.openOverlay, false);
            } else if (chosen == 4 && host) {
                FE_settings.byte(FE_RETURNFLOW) = uint8_t(FE_screenLoop.flowList);
                FE_settings.byte(FE_RETURNFLOWPOS) = uint8_t(FE_screenLoop.flowPos + 1);
                FE_GotoScreen(4);
                break;
            }
        }
        if (S.state != 3) readRankBar();
        FE_Frame();
    }
    writeSettings();
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
