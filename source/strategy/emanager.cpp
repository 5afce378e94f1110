// Manager mode: the record, the overlay's sub-states, pacing, the tick gate, the snapshot
// restore and the mode's link messages.
#include "emanager.h"
#include "emanagerctl.h"
#include "emanagerfield.h"
#include "emanagerjournal.h"
#include "emanagerpanels.h"
#include "emanagermsg.h"

#include "strategy.h"

#include "controller.h"
#include "debugprint.h"
#include "fe.h"
#include "big.h"
#include "display.h"
#include "fedraw.h"
#include "fepointer.h"
#include "fescreen.h"
#include "fewidget.h"
#include "pause.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamestate.h"
#include "atbat.h"
#include "bullpen.h"
#include "hud.h"
#include "install.h"
#include "feres.h"
#include "link.h"
#include "mem.h"
#include "runner.h"
#include "save.h"
#include "snapshot.h"
#include "systask.h"
#include "timer.h"

#include "drawwindow.h"
#include "femenu.h"
#include "mouse.h"
#include "palette.h"
#include "shape.h"
#include "shapedepth.h"
#include "text.h"
#include "font.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

EMANAGER_State EMANAGER_state{};
EMANAGER_Pacing EMANAGER_pacing;
EMANAGER_Journal EMANAGER_journal{};
int32_t EMANAGER_crossingCheck = 1;
uint8_t EMANAGER_textEntry = 0;
int32_t EMANAGER_draws = 0;
int32_t EMANAGER_pointerDraws = 0;
int32_t EMANAGER_recordedPitches = 0;
char EMANAGER_peerChat[EMANAGER_CHATTEXT] = {};

namespace {

debugchannel channel{1};
EMANAGER_State &S = EMANAGER_state;

bool linkgame() { return GAME_linkGame != 0; }

void setsub(int32_t sub) {
    S.subState = sub;
    EMANAGER_pacing.subState.store(sub);
}

bool holdsub(int32_t sub) {
    return sub != EMANAGER_SUB_SETUP && sub != EMANAGER_SUB_IDLE && sub != EMANAGER_SUB_CLOSED &&
           sub != EMANAGER_SUB_ENDED;
}

// The overlay's archive while the overlay is loaded.
void *archive = nullptr;

int32_t gametick() { return GAME_tickClock.load(); }

int rate() { return timerrate() > 0 ? timerrate() : 100; }

int32_t get32(const uint8_t *p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}
void put32(uint8_t *p, int32_t v) {
    for (int i = 0; i < 4; i++) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}

// The side the user manages outside link games: controller slot 0's when that slot is the
// computer's, else slot 1's. In a link game the host manages slot 0's, the guest slot 2's.
int managedside() {
    const uint8_t *sides = &GAME_state[GAME_CONTROLLERSIDES];
    if (linkgame()) return sides[CONTROLLER_linkRole ? 0 : 2];
    return CONTROLLER_GetMode(&CONTROLLER_slots[0]) == 3 ? sides[0] : sides[1];
}

// The calls of one menu that read what the other side's calls change: the batting side's
// look-for counts the kinds of the pitcher on the mound, and its computer's call (the AUTO
// button, 116) reads his hand, which the fielding side's pitching change replaces. Each
// machine applies its own calls at once and the other's on arrival; where such a call and
// a pitching change were each sent before the other machine's had arrived, the two
// machines applied them in opposite orders (they crossed). Every 24-byte message of a menu
// carries, in its word at offset 2, one more than the number of the other machine's
// messages its sender had taken in this menu (0: a copy that does not say), so each machine
// knows both orders.
enum CallKind { OTHER, LOOKFOR, PITCHER, AUTO, BATTERCALL };
struct Crossing {
    bool own;      // sent by this machine, or taken from the other
    CallKind kind; // a look-for, a pitching change or the computer's call
    int32_t n;     // its place among its sender's messages of this menu, from 1
    int32_t taken; // the other machine's messages its sender had taken when it sent it
};
struct MenuOrder {
    int32_t sent, taken;    // this menu's messages sent and taken
    bool unstamped;         // the other machine's messages say nothing of its order
    bool full;              // more calls than the book holds
    int count;
    Crossing calls[64];
    // The menu's last computer's call, by this machine or the other, and the batter's calls
    // its sender made after it: each once, in the order of its last making (a batter's call
    // sets fields to values of its own, so only its last making counts).
    bool autoMade, autoOwn;
    int afterAuto;
    int32_t callsAfterAuto[16];
};
MenuOrder order{};

// What a menu's message is to the crossing rule: a look-for or the computer's call (their
// commands), a change of the fielding side's pitcher (a move to the mound), a batter's call
// (swing, bunt or strategy).
CallKind crossingkind(const uint8_t *m) {
    const int kind = m[0] | m[1] << 8;
    if (kind == EMANAGER_MSG_COMMAND) {
        const int32_t id = get32(m + 8);
        if (id >= 4096 && id <= 4607) return LOOKFOR;
        if (id == 116) return AUTO;
        return STRATEGY_IsBatterCall(id) ? BATTERCALL : OTHER;
    }
    if (kind == EMANAGER_MSG_SUBSTITUTE || kind == EMANAGER_MSG_PITCHCHANGE)
        return get32(m + 16) == 1 && get32(m + 12) != (GAME_state[GAME_BATTINGSIDE] & 1) ? PITCHER
                                                                                         : OTHER;
    return OTHER;
}

void notebattercall(int32_t id) {
    int &n = order.afterAuto;
    int32_t *calls = order.callsAfterAuto;
    n = int(std::remove(calls, calls + n, id) - calls);
    if (n < int(std::size(order.callsAfterAuto))) calls[n++] = id;
}

void notecall(const uint8_t *m, bool own, int32_t n, int32_t taken) {
    const CallKind kind = crossingkind(m);
    if (kind == OTHER) return;
    if (kind == BATTERCALL) {
        if (order.autoMade && own == order.autoOwn) notebattercall(get32(m + 8));
        return;
    }
    if (kind == AUTO) order.autoMade = true, order.autoOwn = own, order.afterAuto = 0;
    if (order.count == int(std::size(order.calls))) {
        order.full = true;
        return;
    }
    order.calls[order.count++] = {own, kind, n, taken};
}

bool sendbytes(const uint8_t *bytes, int length) {
    if (!linkgame()) return true;
    if (LINK_IsBroken()) return false;
    if (LINK_SendData(bytes, length) != length) return false;
    EMANAGER_journal.sent++;
    if (length == EMANAGER_MSGBYTES) {
        order.sent++;
        notecall(bytes, true, order.sent, order.taken);
    }
    return true;
}

void refuse(const char *why, int kind) {
    debugprintf(&channel, 1, "manager mode: the peer's message %d refused: %s\n", kind, why);
    EMANAGER_journal.refused++;
    LINK_MarkFailed();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Switch and questions

void EMANAGER_ClearState() {
    std::memset(&S, 0, sizeof S);
    order = MenuOrder{};
    EMANAGER_pacing.subState.store(0);
    EMANAGER_pacing.link.store(0);
}

void EMANAGER_Reset() {
    EMANAGER_ClearState();
    FE_settings.byte(FE_MANAGERMODE) = 0;
    EMANAGER_textEntry = 0;
    EMANAGER_peerChat[0] = 0;
}

void EMANAGER_TurnOn() {
    S.on = 1;
    setsub(EMANAGER_SUB_SETUP);
    // The settings a snapshot keeps say the game is managed, so that it resumes managed.
    FE_settings.byte(FE_MANAGERMODE) = 1;
}

void EMANAGER_TurnOff() {
    S.on = 0;
    FE_settings.byte(FE_MANAGERMODE) = 0;
    EMANAGER_pacing.link.store(0);
    STRATEGY_journal.turnedOff++;
}

int EMANAGER_IsOn() {
    if (S.on) return 1;
    // A suspended game saved in manager mode resumes in it.
    if (SAVE_GetLoadedReplay()) return 0;
    const uint8_t *suspended = SAVE_GetSuspendedGame();
    return suspended && get32(suspended + REPLAY_SNAPMANAGER) ? 1 : 0;
}

int EMANAGER_IsLinkGame() { return S.on && linkgame() ? 1 : 0; }
int EMANAGER_IsMenuOpen() { return S.subState == EMANAGER_SUB_MENU ? 1 : 0; }
int EMANAGER_IsMenuBusy() {
    return S.subState == EMANAGER_SUB_MENU || S.subState == EMANAGER_SUB_CLOSING ||
                   S.subState == EMANAGER_SUB_WAITPEER
               ? 1
               : 0;
}

void EMANAGER_OpenMenu() {
    if (!S.on) return;
    setsub(EMANAGER_SUB_OPEN);
    EMANAGER_journal.menusOpened++;
}

void EMANAGER_EndMenu() {
    if (S.on) setsub(EMANAGER_SUB_ENDED);
}

int EMANAGER_MenuDone() { return !S.on || S.subState == EMANAGER_SUB_CLOSED ? 1 : 0; }

int EMANAGER_ManagedSideBats() {
    return managedside() == (GAME_state[GAME_BATTINGSIDE] & 1) ? 1 : 0;
}

int EMANAGER_ManagesOffense() { return S.on && (S.managedBats || linkgame()) ? 1 : 0; }
int EMANAGER_ManagesDefense() { return S.on && (!S.managedBats || linkgame()) ? 1 : 0; }

int EMANAGER_TakePitcherChoice() {
    const int slot = S.pitcherChoice;
    S.pitcherChoice = -1;
    return slot;
}

void EMANAGER_SetDefaults() {
    S.inningSeen[0] = S.inningSeen[1] = -1;
    S.pitcherChoice = -1;
    S.lastKind = -1;
    S.selection = -1;
    S.swing = 2;
    S.bunt = 8;
    S.runner[0] = 14, S.runner[1] = 17, S.runner[2] = 20;
    S.strategy = 53;
    S.running[0] = 40, S.running[1] = 45, S.running[2] = 50;
    S.leadOff[0] = 25, S.leadOff[1] = 30, S.leadOff[2] = 35;
    S.lookFor = 4096;
    S.zone = 768;
    S.effort = 73;
    S.location = 78;
    S.pitch = 60;
    S.hold[0] = 96, S.hold[1] = 100, S.hold[2] = 104;
    S.defenceRosterPage = 9;
    S.opponentsPage = 6;
    S.battingPage = 12;
    S.ifDepth = 512, S.ifPosition = 0, S.ifAttitude = 108;
    S.ofDepth = 640, S.ofPosition = 0, S.ofAttitude = 112;
}

// ---------------------------------------------------------------------------------------
// Loading

namespace {

// The overlay's layout: its nodes and the code held for the next frame.
FELAYOUTSTRUCT *layoutNodes = nullptr;
int32_t heldCode = 0;

// The overlay's pictures are 8-bit in one palette (its first picture's colour table). They
// are drawn remapped to the palette in use: the overlay's own on the 3D card, the game's in
// software. The archive's bytes as loaded are kept so that every remap starts from them.
uint32_t picturePalette[256] = {};
bool havePicturePalette = false;
std::vector<uint8_t> pristine;
uint32_t remappedFor[256] = {};
bool remapped = false;

bool inarchive(const void *p) {
    const auto *b = static_cast<const uint8_t *>(archive), *q = static_cast<const uint8_t *>(p);
    return archive && q >= b && q < b + memblocksize(archive);
}

// The 8-bit pictures of the overlay's own banks (those in its archive), each with its pixel
// bytes' offset in the archive.
template <typename F> void eachpicture(F f) {
    for (const FE_BankSlot &slot : FE_shapeBanks) {
        if (!slot.data || !inarchive(slot.data)) continue;
        const int count = getshapecountin(slot.data, slot.size);
        for (int i = 0; i < count; i++) {
            const SHAPEHEADER *s = getshapeindexin(slot.data, slot.size, uint32_t(i));
            if (!s || shapetypedepth(s->type) != 8 || !inarchive(s)) continue;
            const size_t bytes = size_t(shaperowbytes(s)) * size_t(s->height);
            const size_t at = size_t(shapepixels(s) - static_cast<const uint8_t *>(archive));
            if (at + bytes > pristine.size()) continue;
            f(const_cast<SHAPEHEADER *>(s), at, bytes);
        }
    }
}

// The entry of the palette nearest to the colour among 0..254 (255 stays clear).
int nearestopaque(const uint32_t *palette, uint32_t colour) {
    auto channel = [](uint32_t c, int shift) { return int(c >> shift & 255); };
    int best = 0, bestDistance = INT32_MAX;
    for (int i = 0; i < 255; i++) {
        const int dr = channel(colour, 16) - channel(palette[i], 16);
        const int dg = channel(colour, 8) - channel(palette[i], 8);
        const int db = channel(colour, 0) - channel(palette[i], 0);
        const int d = 2 * dr * dr + 3 * dg * dg + db * db;
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

// Remaps the pictures from their own palette to the one in use, when that one changed.
void remappictures() {
    if (!havePicturePalette) return;
    uint32_t now[256];
    getpalette(0, 256, now);
    if (remapped && std::memcmp(now, remappedFor, sizeof now) == 0) return;
    std::memcpy(remappedFor, now, sizeof now);
    remapped = true;
    uint8_t table[256];
    for (int i = 0; i < 255; i++) table[i] = uint8_t(nearestopaque(now, picturePalette[i]));
    table[255] = 255;
    eachpicture([&](SHAPEHEADER *s, size_t at, size_t bytes) {
        uint8_t *pixels = shapepixels(s);
        for (size_t k = 0; k < bytes; k++) pixels[k] = table[pristine[at + k]];
    });
}

// Binds the overlay's pictures and fonts, takes the pictures' palette from the first one
// and keeps the archive's bytes for remapping.
void bindpictures(FELAYOUTSTRUCT *root) {
    const int32_t size = memblocksize(archive);
    FE_BindOverlayLayout(root, archive, size);
    pristine.assign(static_cast<const uint8_t *>(archive), static_cast<const uint8_t *>(archive) + size);
    havePicturePalette = false;
    remapped = false;
    eachpicture([&](SHAPEHEADER *s, size_t, size_t) {
        if (havePicturePalette) return;
        uint32_t buffer[256];
        if (!getshapeclut(s)) return;
        std::memcpy(picturePalette, getclutptr(s, buffer), sizeof picturePalette);
        havePicturePalette = true;
    });
}

const char *loadlayout(const char *path) {
    if (!archive) archive = FERES_LoadArchive(path);
    if (!archive) return "is missing";
    const int32_t offset = bigentryoffset(archive, "emanager.fel");
    const int32_t size = bigentrysize;
    if (offset <= 0 || size <= 0 || offset + int64_t{size} > memblocksize(archive))
        return "has no emanager.fel";
    // The overlay's nodes are a block of their own beside the front end's current layout.
    FELAYOUTSTRUCT *const previous = FE_layoutNodes;
    FELAYOUTSTRUCT *root = nullptr;
    const int parsed = FE_ParseLayout(static_cast<const char *>(archive) + offset, size, &root,
                                      "emanager.fel");
    layoutNodes = parsed ? FE_layoutNodes : nullptr;
    FE_layoutNodes = previous;
    if (!root) return "holds no layout in emanager.fel";
    bindpictures(root);
    const int missing = EMANAGER_BindControls(root);
    if (missing >= 0) {
        static char why[64];
        std::snprintf(why, sizeof why, "has no widget %s", EMANAGER_widgetNames[missing]);
        return why;
    }
    if (const int grid = EMANAGER_BindPanels(root); grid >= 0) {
        static char why[64];
        std::snprintf(why, sizeof why, "has no data grid %s", EMANAGER_gridDefs[grid].name);
        return why;
    }
    return nullptr;
}

void freelayout() {
    EMANAGER_UnbindPanels();
    EMANAGER_UnbindControls();
    if (archive) FE_ClearSlots();
    // The draw list may hold the overlay's nodes: nothing marks or draws them once freed.
    if (layoutNodes) FE_drawCount = 0;
    pristine.clear();
    havePicturePalette = false;
    remapped = false;
    if (layoutNodes) FE_FreeLayoutNodes(layoutNodes);
    layoutNodes = nullptr;
    if (archive) releasememadr(archive);
    archive = nullptr;
    heldCode = 0;
}

} // namespace

int EMANAGER_Load() {
    if (!S.on) return 0;
    // A second load (a HUD set up again) starts from a freed layout, not beside the first.
    if (S.loaded) {
        S.loaded = 0;
        freelayout();
    }
    EMANAGER_SetDefaults();
    // Without its layout no menu could ever close: the mode is off for this game and the
    // computer manages the user's team.
    const char *path = INSTALL_FrontEndPath("zemanage.big");
    if (const char *why = loadlayout(path)) {
        debugprintf(&channel, 1, "manager mode: %s %s; the computer manages this game\n", path,
                    why);
        freelayout();
        EMANAGER_journal.loadFailures++;
        EMANAGER_TurnOff();
        return 0;
    }
    FE_SetTextEditMaxLen(64);
    // The hidden groups, and the count displays 20 pixels right.
    for (int w : {EMANAGER_WIDGET("OFFREADYGRP"), EMANAGER_WIDGET("DEFREADYGRP"),
                  EMANAGER_WIDGET("REMOTEPAUSEGRP"), EMANAGER_WIDGET("PINCHGRP"),
                  EMANAGER_WIDGET("REMOTECHATGRP"), EMANAGER_WIDGET("LOCALCHATGRP")})
        FE_HideNode(EMANAGER_Node(w));
    if (!linkgame())
        for (int w : {EMANAGER_WIDGET("OFFCHATBUTTON"), EMANAGER_WIDGET("DEFCHATBUTTON")})
            FE_HideNode(EMANAGER_Node(w));
    for (int w : {EMANAGER_WIDGET("OFFCOUNTTOP"), EMANAGER_WIDGET("OFFCOUNTBOTTOM"),
                  EMANAGER_WIDGET("DEFCOUNTTOP"), EMANAGER_WIDGET("DEFCOUNTBOTTOM")})
        FE_MoveNode(EMANAGER_Node(w), 20, 0);
    EMANAGER_BindField();
    if (FELAYOUTSTRUCT *c = EMANAGER_Node(EMANAGER_WIDGET("OFFCONTROLGRP")))
        if (FELAYOUTSTRUCT *rect = FE_FindNode(c->child, "RECT1")) {
            FE_MoveNode(rect, 0, -2);
            rect->h = int16_t(rect->h + 2);
        }
    EMANAGER_RefreshAllGroups();
    S.loaded = 1;
    return 1;
}

void EMANAGER_Unload() {
    if (!S.loaded) return;
    S.loaded = 0;
    freelayout();
    FE_RestoreControllers();
}

// ---------------------------------------------------------------------------------------
// Snapshot

namespace {

bool within(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }
bool flag(int32_t v) { return v == 0 || v == 1; }

// Every word a snapshot may bring, checked against what this mode can hold.
const char *checkrecord(const EMANAGER_State &r) {
    if (!flag(r.on)) return "on";
    if (!within(r.subState, 0, 9)) return "sub-state";
    if (!flag(r.managedBats) || !flag(r.autoUsed)) return "page flags";
    if (!within(r.pitcherChoice, -1, 24)) return "pitcher choice";
    if (!within(r.controlTab, 0, 3)) return "control tab";
    if (!within(r.swing, 2, 6) || !within(r.bunt, 8, 12) || !within(r.strategy, 53, 57))
        return "offensive call";
    for (int b = 0; b < 3; b++) {
        if (r.runner[b] != 14 + 3 * b && r.runner[b] != 15 + 3 * b) return "runner choice";
        if (!within(r.running[b], 39 + 5 * b, 41 + 5 * b)) return "running choice";
        if (!within(r.leadOff[b], 24 + 5 * b, 26 + 5 * b)) return "lead-off choice";
        if (!within(r.hold[b], 96 + 4 * b, 98 + 4 * b)) return "hold choice";
    }
    if (!within(r.lookFor, 4096, 4096 + 511) || !within(r.zone, 768, 798)) return "zone";
    if (!within(r.lookForCount, 0, 4) || !within(r.pitchButtons, 0, 4)) return "buttons";
    if (!within(r.chartCount, 0, 9) || !flag(r.charted)) return "pitch chart";
    if (!within(r.effort, 71, 75) || !within(r.pitch, 60, 69)) return "pitch";
    if (r.location != 69 && !within(r.location, 77, 94)) return "location";
    if (!within(r.fieldPage, 0, 1)) return "field page";
    for (uint8_t z : r.sprayZones)
        if (z > 2) return "spray zones";
    return nullptr;
}

} // namespace

void EMANAGER_RestoreState(const uint8_t *snapshot) {
    if (snapshot) {
        // This run's own flags stay: whether the overlay is loaded, the pacing guard and
        // the link handshake belong to this process, not to the file.
        const EMANAGER_State kept = S;
        EMANAGER_State loaded;
        std::memcpy(&loaded, snapshot + REPLAY_SNAPMANAGER, sizeof loaded);
        // A game saved outside manager mode carries a record the mode never reads (a cleared
        // one, as a rule): it is taken as it is, with no word about its fields. Turning the
        // mode on later loads the overlay, which sets the defaults.
        const bool unused = !loaded.on && !kept.on;
        if (const char *bad = unused ? nullptr : checkrecord(loaded)) {
            debugprintf(&channel, 1,
                        "manager mode: the saved state's %s is out of range; defaults used\n",
                        bad);
            loaded = {};
            loaded.on = kept.on || get32(snapshot + REPLAY_SNAPMANAGER) ? 1 : 0;
            S = loaded;
            EMANAGER_SetDefaults();
            loaded = S;
        }
        S = loaded;
        S.loaded = kept.loaded;
        S.timerBusy = 0;
        S.peerReady = 0;
        S.chatOpen = 0;
        S.pauseServed = 0;
        // The notices on show are this run's, timed by its clock.
        S.chatTimer = kept.chatTimer;
        S.noticeTimer = kept.noticeTimer;
        // A menu caught between pitches opens again from the start.
        if (holdsub(S.subState) && S.subState != EMANAGER_SUB_OPEN) S.subState = EMANAGER_SUB_OPEN;
        setsub(S.subState);
    }
    if (S.on) HUD_Show(HUD_MANAGERPANEL, 0);
}

int EMANAGER_CopyPalette(uint32_t *buffer) {
    if (!S.on || !buffer) return 0;
    // The pictures' colours below the text colours (the game's stay when no picture is
    // loaded), the text colours at 241..254 (not past the 256th entry) and 255 the clear
    // colour: opaque entries carry a full alpha and the clear one none, which the 3D card's
    // panel texture keys out (its red and blue keep it apart from black).
    if (havePicturePalette) {
        for (int i = 0; i < EMANAGER_FIRSTTEXTCOLOUR; i++) buffer[i] = picturePalette[i] | 0xFF000000u;
        buffer[255] = EMANAGER_CLEARCOLOUR;
    }
    for (int i = 0; i < 14; i++)
        buffer[EMANAGER_FIRSTTEXTCOLOUR + i] = EMANAGER_textColours[i] | 0xFF000000u;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Pacing

void EMANAGER_TimerTick() {
    if (EMANAGER_pacing.busy.exchange(1)) return;
    const int32_t sub = EMANAGER_pacing.subState.load();
    if (!(EMANAGER_pacing.link.load() && holdsub(sub))) {
        const int r = rate();
        int32_t acc = GAME_paceAccumulator.load() + 60;
        while (acc > r) {
            acc -= r;
            GAME_ticksProduced.fetch_add(1);
        }
        GAME_paceAccumulator.store(acc);
    }
    EMANAGER_pacing.busy.store(0);
}

namespace {

// The journal's records due before the next tick, each as the peer's message would act; a
// 101 closes the menu where its start button closed it.
void replaydue() {
    while (const uint8_t *m = EMANAGER_JournalDue(gametick())) {
        if ((m[0] | m[1] << 8) == EMANAGER_MSG_READY) {
            if (S.subState != EMANAGER_SUB_MENU) {
                EMANAGER_JournalRefused("closes a menu that is not open");
                return;
            }
            setsub(EMANAGER_SUB_CLOSED);
            EMANAGER_journal.menusClosed++;
            EMANAGER_JournalChainBlock();
        } else if (!EMANAGER_ReceiveLinkMessage(m, EMANAGER_MSGBYTES)) {
            EMANAGER_JournalRefused("was refused by the receiver");
            return;
        }
    }
}

} // namespace

int EMANAGER_TickGate() {
    systemtasks(0);
    if (GAME_state[GAME_REPLAYVIEWER] || GAME_state[GAME_REPLAYPLAYING]) return 1;
    // An opening menu holds every game: the half-inning refresh of the next frame draws the
    // game's generator, and it must do so at the same tick whatever the frame's length.
    if (S.subState == EMANAGER_SUB_OPEN) return 0;
    if (linkgame() && holdsub(S.subState)) return 0;
    if (EMANAGER_JournalReplaying()) replaydue();
    return 1;
}

// ---------------------------------------------------------------------------------------
// The choices read back from the strategy record

void EMANAGER_RefreshOffenseChoices() {
    S.swing = STRATEGY_ChosenCommand(1);
    S.bunt = STRATEGY_ChosenCommand(7);
    for (int b = 0; b < 3; b++) {
        S.runner[b] = STRATEGY_ChosenCommand(13 + 3 * b);
        S.leadOff[b] = STRATEGY_ChosenCommand(22 + 5 * b);
        S.running[b] = STRATEGY_ChosenCommand(37 + 5 * b);
    }
    S.strategy = STRATEGY_ChosenCommand(52);
    // A record that never had a zone or a look-for command answers 0: the defaults stand.
    if (const int zone = STRATEGY_ChosenCommand(768); zone >= 768) S.zone = zone;
    if (const int look = STRATEGY_ChosenCommand(4096); look >= 4096) S.lookFor = look;
}

void EMANAGER_RefreshDefenseChoices() {
    S.pitch = STRATEGY_ChosenCommand(58);
    S.effort = STRATEGY_ChosenCommand(70);
    S.location = STRATEGY_ChosenCommand(76);
    for (int b = 0; b < 3; b++) S.hold[b] = STRATEGY_ChosenCommand(95 + 4 * b);
    S.ifAttitude = STRATEGY_ChosenCommand(107);
    S.ofAttitude = STRATEGY_ChosenCommand(111);
    const int in = STRATEGY_ChosenCommand(511), out = STRATEGY_ChosenCommand(639);
    S.ifDepth = in & 0xFFF0, S.ifPosition = in & 0xF;
    S.ofDepth = out & 0xFFF0, S.ofPosition = out & 0xF;
}

void EMANAGER_RefreshStrategy() {
    if (!S.on) return;
    // Called inside a tick: what it sends repeats in a replay by itself.
    EMANAGER_tickCall++;
    // The go orders left standing on the runners stranded by the third out: a single game
    // clears them by the fallback of the runner choice the empty bases no longer allow,
    // which a link game takes only in the next menu. There both machines clear them here,
    // at this tick, as the next menu's opening does.
    if (linkgame())
        for (int b = 0; b < 3; b++) {
            S.runner[b] = 14 + 3 * b;
            EMANAGER_ApplyOwnCommand(S.runner[b]);
        }
    EMANAGER_RefreshOffenseChoices();
    EMANAGER_RefreshDefenseChoices();
    if (EMANAGER_root) EMANAGER_RefreshAllGroups();
    EMANAGER_tickCall--;
}

void EMANAGER_HalfInningRefresh() {
    const int half = GAME_state[GAME_BATTINGSIDE] & 1; // 0 bottom, 1 top
    const int inning = GAME_state[GAME_INNING];
    if (S.inningSeen[half] == inning) return;
    EMANAGER_ApplyOwnCommand(116);
    EMANAGER_ApplyOwnCommand(115);
    if (S.managedBats)
        EMANAGER_RefreshOffenseChoices();
    else
        EMANAGER_RefreshDefenseChoices();
    S.inningSeen[half] = inning;
}

void EMANAGER_ResetHoldChoices() {
    if (!S.on) return;
    S.hold[0] = 96, S.hold[1] = 100, S.hold[2] = 104;
    for (int b = 0; b < 3; b++) STRATEGY_ApplyCommand(S.hold[b]);
}

void EMANAGER_ResetPitchChart() {
    if (!S.on) return;
    S.chartCount = 0;
    S.lastKind = -1;
    S.hold[0] = 96, S.hold[1] = 100, S.hold[2] = 104;
    S.running[0] = 40, S.running[1] = 45, S.running[2] = 50;
    S.leadOff[0] = 25, S.leadOff[1] = 30, S.leadOff[2] = 35;
    S.runner[0] = 14, S.runner[1] = 17, S.runner[2] = 20;
}

void EMANAGER_RecordPitch(int across, int height, int left, int right, int bottom, int top) {
    EMANAGER_recordedPitches++;
    if (!S.on || S.charted) return;
    if (S.chartCount >= 9) {
        std::memmove(&S.chart[0], &S.chart[1], sizeof S.chart[0] * 8);
        S.chartCount = 8;
    }
    S.chart[S.chartCount++] = {across,     height, right - left, bottom - top, (left + right) / 2,
                               (top + bottom) / 2, 0, 0, 0};
    S.charted = 1;
}

// ---------------------------------------------------------------------------------------
// Per frame

namespace {

// In a link game each machine applies its own commands at once and the peer's on arrival,
// so the two apply them in different orders. A command that draws (the computer's calls)
// therefore draws from words fixed when the menu opened, mixed with the command, and leaves
// the game's generator as it was: every order ends the menu with the same game.
uint32_t menuWords[6] = {};

int applycommand(int id) {
    if (!linkgame()) return STRATEGY_ApplyCommand(id);
    uint32_t kept[6];
    std::memcpy(kept, GAME_randomState, sizeof kept);
    std::memcpy(GAME_randomState, menuWords, sizeof kept);
    GAME_randomState[5] ^= uint32_t(id) * 0x9E3779B9u;
    const int r = STRATEGY_ApplyCommand(id);
    std::memcpy(GAME_randomState, kept, sizeof kept);
    return r;
}

void openmenu() {
    std::memcpy(menuWords, GAME_randomState, sizeof menuWords);
    order = MenuOrder{};
    S.autoUsed = 0;
    for (int w : {EMANAGER_WIDGET("OFFAUTOBUTTON"), EMANAGER_WIDGET("DEFAUTOBUTTON")})
        if (FELAYOUTSTRUCT *n = EMANAGER_Node(w); n && n->value >= 0)
            FE_SetButtonState(n, FE_FACE_NORMAL);
    S.managedBats = EMANAGER_ManagedSideBats();
    EMANAGER_RefreshSprayZones();
    if (!linkgame() && S.managedBats) {
        const int in = STRATEGY_ChosenCommand(511), out = STRATEGY_ChosenCommand(639);
        S.ifDepth = in & 0xFFF0, S.ifPosition = in & 0xF;
        S.ofDepth = out & 0xFFF0, S.ofPosition = out & 0xF;
    }
    EMANAGER_HalfInningRefresh();
    EMANAGER_Scoreboard();
    S.charted = 0;
    for (int b = 0; b < 3; b++) {
        S.runner[b] = 14 + 3 * b;
        EMANAGER_ApplyOwnCommand(S.runner[b]);
    }
    EMANAGER_RefreshAllGroups();
    if (!S.managedBats) {
        EMANAGER_SendCommand(S.ifDepth | S.ifPosition);
        EMANAGER_SendCommand(S.ofDepth | S.ofPosition);
    }
    setsub(EMANAGER_SUB_CAPTION);
}

void showmenu() {
    EMANAGER_ShowPage();
    if (S.managedBats) EMANAGER_ShowControlTab();
    if (EMANAGER_panelHooks.refreshPanels) EMANAGER_panelHooks.refreshPanels();
    FE_MarkAllDirty();
    HUD_Show(HUD_MANAGERPANEL, 0);
    setsub(EMANAGER_SUB_MENU);
    // A game in a window says when the menu waits for the user, and which page it shows.
    if (!GAME_state[GAME_HEADLESS]) {
        std::printf("[EMANAGER] menu %d %s\n", EMANAGER_journal.menusOpened,
                    S.managedBats ? "offence" : "defence");
        std::fflush(stdout);
    }
}

// The look-for in force holds the count of the pitch kinds its pitcher throws, which the
// batter's guess reads; the count is the one taken when the look-for was applied, also when
// the pitcher changes later. The computer's call, likewise, is made against the pitcher on
// the mound when it is applied (a switch hitter's box). Only where the menu's last such call
// and a pitching change of the other machine crossed (each machine applied them in another
// order, so each read another pitcher) is it taken again once both are ready, against the
// pitcher who throws next: the same on both machines. Both machines hold every call of the
// menu by then and decide alike.
bool crossed(const Crossing &mine, const Crossing &theirs) {
    return mine.taken < theirs.n && theirs.taken < mine.n;
}

// Whether the menu's last call of a kind crossed a pitching change of the other machine; a
// book too full to tell says it did, on both machines alike.
bool crossedpitchingchange(CallKind kind) {
    if (!EMANAGER_crossingCheck || order.unstamped) return false;
    if (order.full) return true;
    const Crossing *last = nullptr;
    for (int i = 0; i < order.count; i++)
        if (order.calls[i].kind == kind) last = &order.calls[i];
    for (int i = 0; i < order.count && last; i++) {
        const Crossing &c = order.calls[i];
        if (c.kind == PITCHER && c.own != last->own &&
            (last->own ? crossed(*last, c) : crossed(c, *last)))
            return true;
    }
    return false;
}

void retakelookfor() {
    if (!crossedpitchingchange(LOOKFOR)) return;
    const STRATEGY_State &s = STRATEGY_state;
    if (s.lookForCommand < 4096 || s.lookForCommand > 4607) return;
    int kinds[ATBAT_LISTLENGTH];
    const int count = std::clamp(ATBAT_ListPitchTypes(kinds), 0, 4);
    if (int((s.lookForBits >> 4) & 15) != count) {
        EMANAGER_ApplyOwnCommand(int(s.lookForCommand));
        EMANAGER_journal.lookForsRetaken++;
    }
}

// The computer's call made again, with the draws the click took, and the batter's calls its
// sender made after it over it again.
void retakeauto() {
    if (!order.autoMade || !crossedpitchingchange(AUTO) || EMANAGER_JournalSkips()) return;
    for (int i = -1; i < order.afterAuto; i++) {
        const int id = i < 0 ? 116 : order.callsAfterAuto[i];
        applycommand(id);
        EMANAGER_JournalNote(EMANAGER_MSG_COMMAND, id, 0, 0, 0);
    }
    EMANAGER_journal.autosRetaken++;
}

void closemenu() {
    if (linkgame()) {
        retakelookfor();
        retakeauto();
    }
    MANAGE_TakeHeldBoxEntry();
    S.peerReady = 0;
    for (int w : {EMANAGER_WIDGET("OFFSTART"), EMANAGER_WIDGET("DEFSTART")})
        if (FELAYOUTSTRUCT *n = EMANAGER_Node(w); n && n->value >= 0)
            FE_SetButtonState(n, FE_FACE_NORMAL);
    if (linkgame()) {
        FE_HideNode(EMANAGER_Node(EMANAGER_WIDGET("LOCALCHATGRP")));
        if (EMANAGER_textEntry) FE_EndTextEdit(0);
        EMANAGER_textEntry = 0;
        S.chatOpen = 0;
    }
    FE_HideNode(EMANAGER_Node(S.managedBats ? EMANAGER_WIDGET("OFFREADYGRP")
                                            : EMANAGER_WIDGET("DEFREADYGRP")));
    HUD_Hide(HUD_MANAGERPANEL);
    FE_MarkAllDirty();
    heldCode = 0;
    setsub(EMANAGER_SUB_CLOSED);
    EMANAGER_journal.menusClosed++;
    EMANAGER_JournalNote(EMANAGER_MSG_READY, -1, 0, 0, 0);
}

// The menu's input: a code read in one frame is acted on at the start of the next. Clicks
// made while the pause menu is open were meant for it, not for the overlay under it.
// The clicks made while the pause menu (or the replay view) holds the screen are its own:
// the overlay's reading of the mouse moves past them, so the first poll after the menu
// closes does not take the click that closed it for a click on the widget under it.
void leaveclickstopause() {
    heldCode = 0;
    FE_menuInput.presses = readmousepresses(nullptr, nullptr);
}

void interact() {
    if (!EMANAGER_root || PAUSE_IsMenuOpen()) {
        leaveclickstopause();
        return;
    }
    FELAYOUTSTRUCT *const previous = FE_inputRoot;
    FE_inputRoot = EMANAGER_root;
    const int32_t code = heldCode;
    heldCode = 0;
    // The code read last frame, or a click on a widget (which reads no code: the widget is
    // left pressed), is dispatched now.
    if (code == FE_CODE_TEXTENTER && EMANAGER_textEntry)
        EMANAGER_SendChat();
    else if (code || (FE_focus && FE_focus->pressed))
        FE_DispatchInput(code);
    heldCode = FE_PollInput();
    FE_inputRoot = previous;
}

// While the pause menu or the replay view holds a link game, the controllers are read here
// (no game tick runs to read them) and the pause menu is served, with a display or without
// one alike: both machines keep the menu's state.
void servepause() {
    CONTROLLER_UpdateAll();
    PAUSE_MenuFrame();
}

// The chat line being typed waits while the game is held, and takes the keys again after.
void holdchat() {
    if (!EMANAGER_textEntry) return;
    FELAYOUTSTRUCT *line = EMANAGER_Node(EMANAGER_WIDGET("LOCALCHAT"));
    if (line && FE_GetEditNode() == line) FE_EndTextEdit(0);
    EMANAGER_textEntry = 0;
}

void resumechat() {
    FELAYOUTSTRUCT *line = EMANAGER_Node(EMANAGER_WIDGET("LOCALCHAT"));
    if (!S.chatOpen || !line || EMANAGER_textEntry) return;
    if (!line->text) line->text = line->textBuf;
    FE_BeginTextEdit(line);
    EMANAGER_textEntry = 1;
}

} // namespace

void EMANAGER_Update() {
    STRATEGY_journal.updates++;
    if (!S.on) return;
    EMANAGER_pacing.link.store(linkgame() ? 1 : 0);
    // The notices time out on the clock in every state: a link game's menu holds the game's
    // ticks, and a line or notice timed by them stayed up through the whole menu, to come
    // back at the next one.
    if (EMANAGER_ShownTimeOver(S.noticeTimer)) {
        S.noticeTimer = 0;
        FE_HideNode(EMANAGER_Node(EMANAGER_WIDGET("PINCHGRP")));
    }
    EMANAGER_HidePeerChat();
    if (linkgame() && (GAME_state[GAME_REPLAYVIEWER] || PAUSE_IsMenuOpen())) {
        servepause();
        if (!GAME_state[GAME_REPLAYVIEWER] && !PAUSE_IsMenuOpen()) FE_MarkAllDirty();
        holdchat();
        S.pauseServed = 1;
        leaveclickstopause();
        return;
    }
    if (S.pauseServed) {
        S.pauseServed = 0;
        resumechat();
    }
    // A replayed journal makes every change: the menu opens and waits for its record.
    if (EMANAGER_JournalReplaying()) {
        if (S.subState == EMANAGER_SUB_SETUP) setsub(EMANAGER_SUB_IDLE);
        if (S.subState == EMANAGER_SUB_OPEN) {
            S.managedBats = EMANAGER_ManagedSideBats();
            setsub(EMANAGER_SUB_MENU);
        }
        return;
    }
    bool interactive = false;
    switch (S.subState) {
        case EMANAGER_SUB_SETUP:
            EMANAGER_RecordPanelHomes();
            EMANAGER_AnchorPanels(screenheight > 0 ? screenheight : EMANAGER_LAYOUTHEIGHT);
            setsub(EMANAGER_SUB_IDLE);
            break;
        case EMANAGER_SUB_OPEN: openmenu(); break;
        case EMANAGER_SUB_CAPTION:
            if (HUD_IsCaptionPanelShown()) break;
            showmenu();
            interactive = true;
            break;
        case EMANAGER_SUB_MENU:
        case EMANAGER_SUB_ASKING:
            // The open menu holds a link game: no game tick runs to read the controllers, so
            // the menu reads them (its pause button opens the pause menu over it).
            if (linkgame()) servepause();
            interactive = true;
            break;
        case EMANAGER_SUB_CLOSING: closemenu(); return;
        case EMANAGER_SUB_WAITPEER:
            if (S.peerReady) setsub(EMANAGER_SUB_CLOSING);
            interactive = true;
            break;
        default: break;
    }
    if (interactive) interact();
}

void EMANAGER_Draw() {
    EMANAGER_draws++;
    if (HUD_IsCaptionPanelShown() || !EMANAGER_root) return;
    EMANAGER_AnchorPanels(screenheight > 0 ? screenheight : EMANAGER_LAYOUTHEIGHT);
    if (!EMANAGER_IsMenuBusy() || currentwindow.id != WINDOW_TAG || !currentwindow.bitmap) return;
    remappictures();
    // The colours are set for this window before the font too: a font change rebuilds the
    // drawing ramp from the colours last set, which may be another depth's pixel values.
    const uint32_t text = argbtocolour(EMANAGER_textColours[1] | 0xFF000000u);
    const uint32_t back = argbtocolour(EMANAGER_textColours[0] | 0xFF000000u);
    textcolour(text, back);
    if (const FE_FontSlot *f = FE_FontSlotOf(0)) setfontin(f->data, f->size);
    textcolour(text, back);
    // The pointer is drawn last, where the mouse is.
    FELAYOUTSTRUCT *mouse = EMANAGER_Node(EMANAGER_WIDGET("MOUSE"));
    if (mouse) {
        mouse->x = int16_t(std::clamp(FE_menuInput.mouseX, 0, 4095));
        mouse->y = int16_t(std::clamp(FE_menuInput.mouseY, 0, 4095));
        mouse->value = -1;
    }
    // The whole page every busy frame: each node's box goes to the game's dirty zones.
    FE_BuildDrawList(EMANAGER_root);
    FE_MarkAllDirty();
    FE_InvalidateMarkedNodes();
    FE_DrawPass();
    if (mouse) {
        mouse->value = 0;
        FE_DrawNode(mouse);
        FE_AddDirtyRect(mouse->x - 2, mouse->y - 2, mouse->w + 4, mouse->h + 4);
        EMANAGER_pointerDraws++;
    }
}

// ---------------------------------------------------------------------------------------
// Actions

namespace {

// The page's start button shown and its stop button hidden, or the other way round.
void showstart(bool start) {
    const bool offence = S.managedBats != 0;
    FELAYOUTSTRUCT *go = EMANAGER_Node(offence ? EMANAGER_WIDGET("OFFSTART") : EMANAGER_WIDGET("DEFSTART"));
    FELAYOUTSTRUCT *stop = EMANAGER_Node(offence ? EMANAGER_WIDGET("OFFSTOP") : EMANAGER_WIDGET("DEFSTOP"));
    if (start) {
        FE_ShowNode(go);
        FE_HideNode(stop);
    } else {
        FE_HideNode(go);
        FE_ShowNode(stop);
    }
}

} // namespace

int EMANAGER_StartPitch() {
    if (!S.on || S.subState != EMANAGER_SUB_MENU) return 0;
    EMANAGER_journal.starts++;
    if (!linkgame()) {
        setsub(EMANAGER_SUB_CLOSING);
        return 1;
    }
    if (!EMANAGER_SendSignal(EMANAGER_MSG_READY)) return 0;
    if (!S.peerReady) showstart(false);
    setsub(S.peerReady ? EMANAGER_SUB_CLOSING : EMANAGER_SUB_WAITPEER);
    return 1;
}

int EMANAGER_StopWaiting() {
    if (!S.on || !linkgame() || S.subState != EMANAGER_SUB_WAITPEER) return 0;
    if (!EMANAGER_SendSignal(EMANAGER_MSG_ASK)) return 0;
    setsub(EMANAGER_SUB_ASKING);
    return 1;
}

int EMANAGER_ApplyOwnCommand(int id) {
    if (EMANAGER_JournalSkips()) return 0;
    const int r = STRATEGY_ApplyCommand(id);
    EMANAGER_JournalNote(EMANAGER_MSG_COMMAND, id, 0, 0, 0);
    return r;
}

int EMANAGER_SendCommand(int id) {
    // A replayed journal holds the mode's own commands: the overlay's work sends none.
    if (EMANAGER_JournalSkips()) return 1;
    applycommand(id);
    EMANAGER_JournalNote(EMANAGER_MSG_COMMAND, id, 0, 0, 0);
    if (!linkgame()) return 1;
    uint8_t m[EMANAGER_MSGBYTES];
    EMANAGER_BuildMessage(m, EMANAGER_MSG_COMMAND, gametick(), id, 0, 0, 0);
    return sendbytes(m, sizeof m) ? 1 : 0;
}

void EMANAGER_BuildMessage(uint8_t *out, int kind, int32_t tick, int32_t id, int a, int b,
                           int c) {
    std::memset(out, 0, EMANAGER_MSGBYTES);
    out[0] = uint8_t(kind), out[1] = uint8_t(kind >> 8);
    if (EMANAGER_crossingCheck && linkgame()) {
        const int32_t stamp = std::min<int32_t>(order.taken + 1, 0xFFFF);
        out[2] = uint8_t(stamp), out[3] = uint8_t(stamp >> 8);
    }
    put32(out + 4, tick);
    put32(out + 8, id);
    put32(out + 12, a);
    put32(out + 16, b);
    put32(out + 20, c);
}

int EMANAGER_SendLinkMessage(int kind, int a, int b, int c) {
    if (kind >= EMANAGER_MSG_SUBSTITUTE) EMANAGER_JournalNote(kind, -1, a, b, c);
    uint8_t m[EMANAGER_MSGBYTES];
    EMANAGER_BuildMessage(m, kind, gametick(), -1, a, b, c);
    return sendbytes(m, sizeof m) ? 1 : 0;
}

int EMANAGER_SendSignal(int kind) { return EMANAGER_SendLinkMessage(kind, 0, 0, 0); }

// ---------------------------------------------------------------------------------------
// The peer's messages

int EMANAGER_CommandsInStep() {
    if (!linkgame()) return 1;
    return S.on && (S.subState == EMANAGER_SUB_OPEN || S.subState == EMANAGER_SUB_CAPTION ||
                    S.subState == EMANAGER_SUB_MENU)
               ? 1
               : 0;
}

int EMANAGER_HoldsBoxEntry() {
    return S.on && linkgame() && S.subState >= EMANAGER_SUB_OPEN &&
                   S.subState <= EMANAGER_SUB_WAITPEER
               ? 1
               : 0;
}

int EMANAGER_AwaitsPeer() {
    if (!S.on || !linkgame() || S.peerReady) return 0;
    switch (S.subState) {
        case EMANAGER_SUB_OPEN:
        case EMANAGER_SUB_CAPTION:
        case EMANAGER_SUB_MENU:
        case EMANAGER_SUB_ASKING:
        case EMANAGER_SUB_WAITPEER: return 1;
        default: return 0;
    }
}

int EMANAGER_HoldsLinkMessages() { return S.on && S.subState == EMANAGER_SUB_OPEN ? 1 : 0; }

// The message is decoded and checked whole (emanagermsg.cpp) before any of it is applied.
int EMANAGER_ReceiveLinkMessage(const uint8_t *message, int length) {
    if (!S.on || !message || LINK_IsBroken()) return 0;
    EMANAGER_PeerMessage m;
    const char *why = "";
    if (!EMANAGER_DecodeLinkMessage(message, length, &m, &why)) {
        refuse(why, length < 2 ? -1 : message[0] | message[1] << 8);
        return 0;
    }
    if (m.kind != EMANAGER_MSG_CHAT) {
        order.taken++;
        const int32_t stamp = message[2] | message[3] << 8;
        if (stamp == 0) order.unstamped = true;
        notecall(message, false, order.taken, stamp - 1);
    }
    switch (m.kind) {
        case EMANAGER_MSG_CHAT:
            std::memcpy(EMANAGER_peerChat, m.chat, sizeof EMANAGER_peerChat);
            EMANAGER_ShowPeerChat(EMANAGER_peerChat);
            break;
        case EMANAGER_MSG_READY:
            S.peerReady = 1;
            FE_ShowNode(EMANAGER_Node(S.managedBats ? EMANAGER_WIDGET("OFFREADYGRP")
                                                    : EMANAGER_WIDGET("DEFREADYGRP")));
            break;
        case EMANAGER_MSG_ASK:
            if (S.subState == EMANAGER_SUB_MENU) {
                S.peerReady = 0;
                FE_HideNode(EMANAGER_Node(S.managedBats ? EMANAGER_WIDGET("OFFREADYGRP")
                                                        : EMANAGER_WIDGET("DEFREADYGRP")));
                EMANAGER_SendSignal(EMANAGER_MSG_CHOOSING);
            } else {
                EMANAGER_SendSignal(EMANAGER_MSG_NOTINMENU);
            }
            break;
        case EMANAGER_MSG_CHOOSING:
        case EMANAGER_MSG_NOTINMENU:
            // Answers act and are then left to the exchange to discard.
            if (S.subState == EMANAGER_SUB_ASKING) {
                if (m.kind == EMANAGER_MSG_CHOOSING) showstart(true);
                setsub(m.kind == EMANAGER_MSG_CHOOSING ? EMANAGER_SUB_MENU
                                                       : EMANAGER_SUB_WAITPEER);
            }
            EMANAGER_journal.received++;
            return 0;
        case EMANAGER_MSG_COMMAND:
            applycommand(m.id);
            EMANAGER_RefreshPanels();
            break;
        case EMANAGER_MSG_SUBSTITUTE:
        case EMANAGER_MSG_PITCHCHANGE:
        case EMANAGER_MSG_WARMUP:
            // The move the peer's click made, taken as the click took it.
            if (!EMANAGER_TakeMove(m.kind, m.a, m.b, m.c)) {
                refuse("a move this game cannot take", m.kind);
                return 0;
            }
            EMANAGER_RefreshPanels();
            break;
        case EMANAGER_MSG_DRAG: {
            const int32_t point[3] = {m.b, 0, m.c};
            MANAGE_SetCustomSpot(m.a, point);
            break;
        }
        case EMANAGER_MSG_SWAP:
        case EMANAGER_MSG_NEXTPITCHER:
            if (!EMANAGER_TakeMove(m.kind, m.a, m.b, m.c)) {
                refuse("a move this game cannot take", m.kind);
                return 0;
            }
            EMANAGER_RefreshPanels();
            break;
        default: return 0;
    }
    LINK_DiscardData();
    EMANAGER_journal.received++;
    return 1;
}
