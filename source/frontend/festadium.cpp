// The stadium pick.
#include "festadium.h"

#include "audio.h"
#include "fe.h"
#include "fechat.h"
#include "fedraw.h"
#include "feflow.h"
#include "fepointer.h"
#include "femenu.h"
#include "feres.h"
#include "fescreen.h"
#include "fewidget.h"
#include "link.h"
#include "linkmsg.h"
#include "strategy.h"
#include "systask.h"
#include "timer.h"
#include "userrec.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Builds the park tables at compile time from one list of texts and runs the screen on which a
// park is chosen. The screen shows nine parks in three columns, and its state lives in S, which is
// reset at each opening. Clicks change only the selection held there, and the setup receives it
// when the player goes forward. In link play FESTADIUM_chat holds the chat and the leaving state,
// which linkFrame advances once per pass of the screen's loop. The slots must be looked up before
// they are filled or slid, because a slide returns nodes to the positions recorded then.
struct Texts {
    const char *name, *city, *club, *capacity, *surface1, *surface2, *opened, *left, *centre,
        *right;
};

constexpr Texts texts[] = {
#include "stadiumfacts.inc"
};
static_assert(std::size(texts) == FESTADIUM_COUNT, "the parks' sources describe 33 parks");

// Runs at compile time, copying each text into its field of a record that starts out zeroed.
constexpr FESTADIUM_Info row(const Texts &t) {
    FESTADIUM_Info r{};
    FE_PutField(r.name, t.name);
    FE_PutField(r.city, t.city);
    FE_PutField(r.club, t.club);
    FE_PutField(r.capacity, t.capacity);
    FE_PutField(r.surface1, t.surface1);
    FE_PutField(r.surface2, t.surface2);
    FE_PutField(r.opened, t.opened);
    FE_PutField(r.left, t.left);
    FE_PutField(r.centre, t.centre);
    FE_PutField(r.right, t.right);
    return r;
}

// Expands the index pack into row(texts[0]), row(texts[1]) and so on, so the array has one record
// per index, in the order of the texts.
template <size_t... I> constexpr auto rows(std::index_sequence<I...>) {
    return std::array<FESTADIUM_Info, sizeof...(I)>{row(texts[I])...};
}

constexpr std::array<FESTADIUM_Info, FESTADIUM_COUNT> stadiumRows =
    rows(std::make_index_sequence<FESTADIUM_COUNT>{});

} // namespace

// A plain array cannot be initialised from a std::array, so the rows are listed one by one. If
// FESTADIUM_COUNT grows, this list and the one below need new entries: a row left out would be
// zeroed here and a null pointer in FESTADIUM_cityNames.
constexpr FESTADIUM_Info FESTADIUM_stadiumInfo[FESTADIUM_COUNT] = {
    stadiumRows[0],  stadiumRows[1],  stadiumRows[2],  stadiumRows[3],  stadiumRows[4],
    stadiumRows[5],  stadiumRows[6],  stadiumRows[7],  stadiumRows[8],  stadiumRows[9],
    stadiumRows[10], stadiumRows[11], stadiumRows[12], stadiumRows[13], stadiumRows[14],
    stadiumRows[15], stadiumRows[16], stadiumRows[17], stadiumRows[18], stadiumRows[19],
    stadiumRows[20], stadiumRows[21], stadiumRows[22], stadiumRows[23], stadiumRows[24],
    stadiumRows[25], stadiumRows[26], stadiumRows[27], stadiumRows[28], stadiumRows[29],
    stadiumRows[30], stadiumRows[31], stadiumRows[32]};
constexpr const char *FESTADIUM_cityNames[FESTADIUM_COUNT] = {
    texts[0].city,  texts[1].city,  texts[2].city,  texts[3].city,  texts[4].city,  texts[5].city,
    texts[6].city,  texts[7].city,  texts[8].city,  texts[9].city,  texts[10].city, texts[11].city,
    texts[12].city, texts[13].city, texts[14].city, texts[15].city, texts[16].city, texts[17].city,
    texts[18].city, texts[19].city, texts[20].city, texts[21].city, texts[22].city, texts[23].city,
    texts[24].city, texts[25].city, texts[26].city, texts[27].city, texts[28].city, texts[29].city,
    texts[30].city, texts[31].city, texts[32].city};

// The parks to pick, in this order, to unlock the end of the list. All lie in 0..8, so they are in
// view together when the list stands at its start.
constexpr int8_t FESTADIUM_hiddenSequence[6] = {2, 6, 1, 8, 0, 7};

FESTADIUM_ChatState FESTADIUM_chat;

// A number outside the list gives an empty string, and a long name is cut to fit the buffer with
// its terminator. A null buffer or a size of zero or less writes nothing.
void FESTADIUM_GetStadiumName(int stadium, char *buf, int size) {
    if (!buf || size <= 0) return;
    const bool ok = stadium >= 0 && stadium < FESTADIUM_COUNT;
    std::snprintf(buf, size_t(size), "%s", ok ? FESTADIUM_cityNames[stadium] : "");
}

void FESTADIUM_GetStadiumFullName(int stadium, char *buf, int size) {
    if (!buf || size <= 0) return;
    const bool ok = stadium >= 0 && stadium < FESTADIUM_COUNT;
    // The precision caps the name at 40 characters, whatever room the caller's buffer has.
    std::snprintf(buf, size_t(size), "%.40s", ok ? FESTADIUM_stadiumInfo[stadium].name : "");
}

// Returns how many picks of the sequence have been matched. At step 3 the park expected is 8,
// which gives 4. Picking 2 there gives 1, because it may begin a new try, and any other park gives
// 0.
int FESTADIUM_SequenceStep(int step, int stadium) {
    if (step >= 0 && step < 6 && stadium == FESTADIUM_hiddenSequence[step]) return step + 1;
    return stadium == FESTADIUM_hiddenSequence[0] ? 1 : 0;
}

// Returns the first park to show so that the given one is in view, always a multiple of 3 because
// the list moves by whole columns. Park 13 gives 13 / 3 * 3 - 3 = 9, which puts it in the middle
// column. Parks 27 to 29 are held at 21, since the plain formula would give 24 and bring 30 to 32
// into view. From 30 on the answer is 24, the last start that fills all nine groups.
int FESTADIUM_TopFor(int stadium) {
    if (stadium < 0 || stadium >= FESTADIUM_COUNT || stadium < 6) return 0;
    if (stadium >= 30) return 24;
    if (stadium >= 24) return 21;
    return stadium / 3 * 3 - 3;
}

namespace {

// Nine groups make three columns of three, numbered down each column. The three placeholders are
// the one extra column that enters during a slide, and SLIDESTEP is the pixels moved per frame.
constexpr int GROUPS = 9, PLACEHOLDERS = 3, CHILDREN = 6, SLIDESTEP = 40;
const char *const childNames[CHILDREN] = {"STADPHOTO",    "BAR",          "TEXT",
                                          "BLACKOUTLINE", "WHITEOUTLINE", "HIGHLIGHT"};
// These are indexes into childNames, so the two must be reordered together.
enum { PHOTO = 0, TEXT = 2, HIGHLIGHT = 5 };

// homeX keeps the x each child had when the slot was looked up. Slides move the children
// themselves and use it to put them back.
struct Slot {
    FELAYOUTSTRUCT *group = nullptr;
    FELAYOUTSTRUCT *child[CHILDREN] = {};
    int16_t homeX[CHILDREN] = {};
};

// top is the park in the first group and stays a multiple of 3. selected may lie outside the nine
// parks in view.
struct Screen {
    int selected = 0, top = 0, step = 0;
    bool unlocked = false, info = false, firstFrame = true, done = false;
    bool derby = false, link = false;
    int slideFrames = 0;
    Slot groups[GROUPS], holders[PLACEHOLDERS];
};
Screen S;

// The same child names are looked up in each slot, so the search starts at the group's own first
// child and not at the root.
FELAYOUTSTRUCT *child(FELAYOUTSTRUCT *group, const char *name) {
    return group && group->child ? FE_FindNode(group->child, name) : nullptr;
}

// Must run while the nodes are at rest, since their present x becomes their home. A missing child
// stays null with a home of 0, and the loops over a slot skip it.
void findSlot(Slot &s, const char *name) {
    s = Slot{};
    s.group = FE_FindNode(FE_root, name);
    for (int c = 0; c < CHILDREN; c++) {
        s.child[c] = child(s.group, childNames[c]);
        s.homeX[c] = s.child[c] ? s.child[c]->x : 0;
    }
}

// The text is copied into the node's own buffer, cut to its size, so the caller's string need not
// outlive the call.
void setText(FELAYOUTSTRUCT *n, const char *text) {
    if (!n) return;
    std::snprintf(n->textBuf, sizeof n->textBuf, "%s", text);
    n->text = n->textBuf;
    n->redrawMark = 1;
}

void setTextByName(const char *name, const char *text) {
    setText(FE_FindNode(FE_root, name), text);
}

// Shows a park in a slot (nothing for a number outside the list).
void fillSlot(Slot &s, int stadium) {
    const bool ok = stadium >= 0 && stadium < FESTADIUM_COUNT;
    setText(s.child[TEXT], ok ? FESTADIUM_cityNames[stadium] : "");
    // Outside the list the caption is emptied but the photo keeps its last frame.
    if (s.child[PHOTO] && ok) FE_SetShapeListFrame(s.child[PHOTO], stadium);
    for (FELAYOUTSTRUCT *c : s.child)
        if (c) c->redrawMark = 1;
}

void showHighlight(int i, bool on) {
    if (i < 0 || i >= GROUPS) return;
    FELAYOUTSTRUCT *h = S.groups[i].child[HIGHLIGHT];
    if (on)
        FE_ShowNode(h);
    else
        FE_HideNode(h);
}

// Shows the nine parks from top on. The highlight goes to the selected park if it is in view;
// otherwise no group has it, and the selection itself is kept.
void fillGroups() {
    for (int i = 0; i < GROUPS; i++) {
        fillSlot(S.groups[i], S.top + i);
        showHighlight(i, S.top + i == S.selected);
    }
    FE_MarkAllDirty();
}

// Slides the list one column: forward, the next parks enter from the right.
void slideList(bool forward) {
    const int dx = forward ? -SLIDESTEP : SLIDESTEP;
    // The whole distance of the slide. With five frames it is 200 pixels, the space between two
    // columns.
    const int shift = S.slideFrames * SLIDESTEP;
    for (int p = 0; p < PLACEHOLDERS; p++) {
        Slot &h = S.holders[p];
        FE_ShowNode(h.group);
        // Going forward the new column is modelled on the right one, groups 6 to 8; going back, on
        // the left one, groups 0 to 2.
        const Slot &beside = S.groups[forward ? 6 + p : p];
        for (int c = 0; c < CHILDREN; c++) {
            FELAYOUTSTRUCT *n = h.child[c];
            if (!n) continue;
            // The new column starts one slide length outside its model: 200 pixels to the right,
            // then five moves of -40, ends exactly on the model's home. FE_MoveNode is given a
            // distance, hence the subtraction of the present x.
            const int want = beside.homeX[c] + (forward ? shift : -shift);
            FE_MoveNode(n, want - n->x, 0);
        }
        // With top at 3, forward brings in parks 12 to 14 and back brings in 0 to 2. Their
        // highlight stays off during the slide, and fillGroups restores it afterwards if one of
        // them is selected.
        fillSlot(h, forward ? S.top + 9 + p : S.top - 3 + p);
        FE_HideNode(h.child[HIGHLIGHT]);
    }
    FE_BuildDrawList(FE_root);
    FE_MarkAllDirty();
    // Only the band from the top of the first group to the bottom of the third is redrawn while
    // sliding. The full 480 lines serve when either group is missing.
    int bandTop = 0, bandBottom = 480;
    if (S.groups[0].group && S.groups[2].group) {
        bandTop = S.groups[0].group->y;
        bandBottom = S.groups[2].group->y + S.groups[2].group->h;
    }
    FE_slidingIn = 1;
    // The slide runs to its end before the screen's loop continues. With slideFrames at 0 there is
    // no movement and the list simply steps.
    for (int f = 0; f < S.slideFrames; f++) {
        for (Slot *set : {S.groups, S.holders})
            for (int i = 0; i < (set == S.groups ? GROUPS : PLACEHOLDERS); i++)
                for (FELAYOUTSTRUCT *n : set[i].child)
                    if (n) FE_MoveNode(n, dx, 0);
        FE_AddDirtyRect(0, bandTop, 640, bandBottom - bandTop);
        FE_FrameBody();
        systemtasks(0);
    }
    FE_slidingIn = 0;
    // The nodes go home and their contents move on instead: top changes by 3 and fillGroups
    // redraws the parks where the slide left them. top must change before that call.
    for (Slot *set : {S.groups, S.holders})
        for (int i = 0; i < (set == S.groups ? GROUPS : PLACEHOLDERS); i++)
            for (int c = 0; c < CHILDREN; c++)
                if (FELAYOUTSTRUCT *n = set[i].child[c]) FE_MoveNode(n, set[i].homeX[c] - n->x, 0);
    for (Slot &h : S.holders) FE_HideNode(h.group);
    S.top += forward ? 3 : -3;
    fillGroups();
}

// A mouse click inside a group picks its park.
void pick(int i) {
    const int stadium = S.top + i;
    if (stadium < 0 || stadium >= FESTADIUM_COUNT) return;
    for (int g = 0; g < GROUPS; g++) showHighlight(g, false);
    // Clicking the park already selected makes no sound and does not count towards the sequence.
    // If park 2 is selected on opening, another park must be picked before 2 can count as the
    // first step.
    if (stadium != S.selected) {
        FE_PlaySound(FE_SND_ACCEPT);
        if (FE_userRecordMode == 0 && !S.unlocked) {
            S.step = FESTADIUM_SequenceStep(S.step, stadium);
            // Six matched picks unlock the list for as long as this screen is open. The slide
            // limit then rises from 21 to 24, which brings parks 30 to 32 into reach.
            if (S.step == 6) {
                S.unlocked = true;
                FE_PlaySound(1019);
            }
        }
    }
    S.selected = stadium;
    showHighlight(i, true);
}

// Swaps the list for the sheet of the selected park. S.info stops picks and slides while it is
// open, and closeInfo must undo each node hidden here.
void openInfo() {
    FE_PlaySound(FE_SND_UNLOAD);
    FE_HideNodeByName(FE_root, "STADIUMGROUP");
    FE_HideNodeByName(FE_root, "FORWARD");
    FE_HideNodeByName(FE_root, "BACK");
    FELAYOUTSTRUCT *button = FE_FindNode(FE_root, "STADINFO");
    FE_SetButtonState(button, FE_FACE_DISABLED);
    FE_HideNode(button);
    FELAYOUTSTRUCT *sheet = FE_FindNode(FE_root, "STADINFOGROUP");
    FE_ShowNode(sheet);
    FE_SelectFrameByName("STADINFOPHOTO", S.selected);
    const FESTADIUM_Info &r = FESTADIUM_stadiumInfo[S.selected];
    const struct {
        const char *node, *text;
    } fields[] = {{"TEXTSTADIUM", r.name}, {"TEXTCITY", r.city},      {"TEXTCLUB", r.club},
                  {"TEXTCAP", r.capacity}, {"TEXTFIELD", r.surface1}, {"TEXTFIELD2", r.surface2},
                  {"TEXTBUILT", r.opened}, {"TEXTLEFT", r.left},      {"TEXTCENTER", r.centre},
                  {"TEXTRIGHT", r.right}};
    for (const auto &f : fields) setTextByName(f.node, f.text);
    FE_MarkAllDirty();
    FE_SetInputRoot(sheet);
    S.info = true;
}

void closeInfo() {
    FE_PlaySound(FE_SND_ACCEPT);
    FE_ShowNodeByName(FE_root, "STADIUMGROUP");
    FELAYOUTSTRUCT *button = FE_FindNode(FE_root, "STADINFO");
    FE_ShowNode(button);
    FE_SetButtonState(button, FE_FACE_NORMAL);
    FE_ShowNodeByName(FE_root, "FORWARD");
    // BACK returns only in the derby flows, because the screen hides it for the others when it
    // opens.
    if (S.derby) FE_ShowNodeByName(FE_root, "BACK");
    FE_HideNodeByName(FE_root, "STADINFOGROUP");
    FE_MarkAllDirty();
    FE_SetInputRootByName("SCREEN1");
    S.info = false;
}

// ---- Link play: the chat and the link's loss ----

void showOverlay(FESTADIUM_ChatState &c, FELAYOUTSTRUCT *overlay) {
    if (c.overlay) {
        FE_HideNode(c.overlay);
        FE_ResetInputRoot();
        FE_MarkAllDirty();
    }
    c.overlay = overlay;
    if (overlay) {
        FE_ShowNode(overlay);
        FE_SetInputRoot(overlay);
    }
}

FESTADIUM_ChatState &stateOf(FELAYOUTSTRUCT *n) {
    return n && n->userData ? *static_cast<FESTADIUM_ChatState *>(n->userData) : FESTADIUM_chat;
}

// Serves both the exit prompt and the link error. It only sets state 3; linkFrame does the actual
// leaving in the same pass of the loop or the next.
void onLeave(FELAYOUTSTRUCT *n) {
    FESTADIUM_ChatState &c = stateOf(n);
    c.linkState = 3;
    FE_PlaySound(FE_SND_ACCEPT);
}

void onExitCancel(FELAYOUTSTRUCT *n) {
    FESTADIUM_ChatState &c = stateOf(n);
    if (c.overlay) {
        FE_HideNode(c.overlay);
        c.overlay = nullptr;
        FE_ResetInputRoot();
        FE_MarkAllDirty();
    }
    // Clearing both puts the screen back to ordinary play, so a later loss of the link is not
    // treated as an exit the player asked for.
    c.exitFlag = 0;
    c.linkState = 0;
    FE_PlaySound(FE_SND_CANCEL);
}

void hook(FESTADIUM_ChatState &c, const char *name, FE_NodeHook h) {
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name)) {
        n->onPress = h;
        n->userData = &c;
    }
}

// The chat lines waiting; every other message is not for this screen.
void pollChat(FESTADIUM_ChatState &c) {
    // At most 16 messages are handled per frame, so a steady stream of them cannot hold up the
    // screen.
    for (int round = 0; round < 16 && !LINK_IsBroken(); round++) {
        uint8_t bytes[LINK_MAXDATA];
        // The first two bytes, low byte first, give the kind without consuming the message. It
        // must then be either discarded or received, or the next round would peek at the same one.
        const int n = LINK_PeekData(bytes, 2);
        if (n <= 0) return;
        const uint16_t kind = n >= 2 ? uint16_t(bytes[0] | bytes[1] << 8) : 0;
        if (kind != LINKMSG_CHAT) {
            LINK_DiscardData();
            continue;
        }
        const int got = LINK_ReceiveData(bytes, sizeof bytes);
        LINKMSG_Chat m;
        if (LINKMSG_DecodeChat(bytes, got, &m)) FECHAT_ShowRemote(&c.chat, m.line);
    }
}

void openLinkScreen(FESTADIUM_ChatState &c) {
    // The state is cleared before binding, since clearing it afterwards would lose what
    // FECHAT_Bind and the hooks rely on. This also runs without a link, as the caller uses the
    // chat button to hide it.
    c = FESTADIUM_ChatState{};
    c.chat.openCue = FE_SND_UNLOAD;
    c.chat.cancelCue = FE_SND_CANCEL;
    FECHAT_Bind(&c.chat, S.link);
    c.exitPrompt = FE_FindNode(FE_root, "OVEXITPROMPT");
    c.linkError = FE_FindNode(FE_root, "OVLINKERROR");
    hook(c, "EXITCLOSE", onLeave);
    hook(c, "EXITCANCEL", onExitCancel);
    hook(c, "LINKERROROK", onLeave);
}

// One frame of the link: 1 when the screen is done.
bool linkFrame(FESTADIUM_ChatState &c) {
    switch (c.linkState) {
        // State 1 means the exit prompt is up. Chat and the check for a broken link go on behind
        // it just as in state 0.
        case 0:
        case 1:
            pollChat(c);
            if (LINK_IsBroken()) c.linkState = 2;
            FECHAT_Tick(&c.chat);
            return false;
        case 2:
            // The comparison opens the error overlay once, replacing an exit prompt if one is up.
            // The state then waits for the OK button, whose hook sets 3.
            if (c.overlay != c.linkError) {
                FECHAT_Close(&c.chat);
                showOverlay(c, c.linkError);
            }
            return false;
        default:
            FE_linkOption = 0;
            LINK_Close();
            EMANAGER_TurnOff();
            // exitFlag marks an exit through SETUP, whose destination is already chosen. Otherwise
            // the present flow is restarted from position 0.
            if (!c.exitFlag) {
                FE_SetFlow(FE_screenLoop.flowList, 0);
                FE_NextScreenInFlow();
            }
            return true;
    }
}

} // namespace

int FESTADIUM_StadiumPickScreen(int) {
    if (!FE_OpenScreen("zstadium", "stadpick.fel")) return 0;
    FE_ShowModeTitle("TREETITLE");
    S = Screen{};
    S.link = FE_linkOption != 0;
    S.derby = FE_screenLoop.flowList == 18 || FE_screenLoop.flowList == 19;
    const int32_t quitCheck = FE_quitCheck;
    if (S.link) FE_quitCheck = 0;

    S.selected = FERES_GetSetupStadium();
    if (S.selected < 0 || S.selected >= FESTADIUM_COUNT) S.selected = 0;
    S.top = FESTADIUM_TopFor(S.selected);
    S.unlocked = S.selected >= FESTADIUM_LEAGUE;

    for (int i = 0; i < GROUPS; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "GROUP%d", i + 1);
        findSlot(S.groups[i], name);
    }
    for (int p = 0; p < PLACEHOLDERS; p++) {
        char name[32];
        std::snprintf(name, sizeof name, "PLACEHOLDER%d", p + 1);
        findSlot(S.holders[p], name);
        FE_HideNode(S.holders[p].group);
    }
    const FELAYOUTSTRUCT *photo1 = S.groups[0].child[PHOTO], *photo4 = S.groups[3].child[PHOTO];
    // The first and fourth photos lie in neighbouring columns, so their distance gives the frames
    // per slide. A spacing of 210 would give 5, and the last 10 pixels are made up when the nodes
    // go home.
    S.slideFrames = photo1 && photo4 ? (photo4->x - photo1->x) / SLIDESTEP : 0;
    if (S.slideFrames < 0) S.slideFrames = 0;
    fillGroups();

    FESTADIUM_ChatState &chat = FESTADIUM_chat;
    openLinkScreen(chat);
    FE_SetTextEditMaxLen(39);
    if (S.link) {
        FE_HideNodeByName(FE_root, "STADINFO");
        FE_ShowNode(chat.chat.chatButton);
    } else {
        FE_ShowNodeByName(FE_root, "STADINFO");
        FE_HideNode(chat.chat.chatButton);
    }
    FELAYOUTSTRUCT *forward = FE_FindNode(FE_root, "FORWARD");
    FELAYOUTSTRUCT *forward1 = FE_FindNode(FE_root, "FORWARD1");
    if (S.derby) {
        // FORWARD takes FORWARD1's place and faces.
        if (forward && forward1) {
            FE_MoveNode(forward, forward1->x - forward->x, forward1->y - forward->y);
            forward->w = forward1->w;
            forward->h = forward1->h;
            FELAYOUTSTRUCT *to = forward->child, *from = forward1->child;
            // The two buttons' children are walked in pairs until either list ends, and a caption
            // is copied only where both have a child and the target's is a text node.
            for (; to && from; to = to->sibling, from = from->sibling) {
                to->w = from->w;
                to->h = from->h;
                to->shape = from->shape;
                to->bank = from->bank;
                std::memcpy(to->shapeName, from->shapeName, sizeof to->shapeName);
                if (to->child && from->child && to->child->kind == FE_TEXT) {
                    setText(to->child,
                            from->child->text ? from->child->text : from->child->textBuf);
                    to->child->w = from->child->w;
                }
            }
        }
        FE_HideNode(forward1);
    } else {
        FE_HideNodeByName(FE_root, "BACK");
        FE_HideNode(forward1);
    }
    FE_HideNodeByName(FE_root, "HELP");
    const FE_FlowEntry flowTable[] = {{"SETUP", 2}, {nullptr, 0}};

    while (!S.done) {
        if (chat.linkState != 3) {
            const int32_t code = FE_PollInput();
            // The enter key of the text field is kept from the ordinary dispatch and sends the
            // chat line below.
            if (code != FE_CODE_TEXTENTER) FE_DispatchInput(code);
            if (code == FE_NAV_BACK && S.derby) {
                FE_PrevScreenInFlow();
                S.done = true;
            } else if (code == FE_CODE_TEXTENTER) {
                if (S.link) FECHAT_Send(&chat.chat);
            } else if (code == FE_NAV_FORWARD) {
                if (S.derby) {
                    if (FE_GetReturnScreen() == 42)
                        FE_GotoScreen(42);
                    else
                        FE_NextScreenInFlow();
                } else {
                    FE_SetFlow(FE_settings.byte(FE_RETURNFLOW), FE_settings.byte(FE_RETURNFLOWPOS));
                    FE_PrevScreenInFlow();
                }
                // Only going forward stores the choice. Leaving by BACK or SETUP keeps the park
                // the setup had.
                FERES_SetSetupStadium(S.selected);
                S.done = true;
            }
            const bool chatOpen = S.link && FECHAT_IsOpen(&chat.chat);
            if (!S.done && !S.info && !chat.overlay && !chatOpen) {
                // A negative click x means no click this frame, which ends the loop at once. A
                // group's right and bottom edges are outside it, so touching groups cannot both
                // claim a click.
                for (int i = 0; i < GROUPS && FE_frameClickX >= 0; i++) {
                    const FELAYOUTSTRUCT *g = S.groups[i].group;
                    if (g && FE_frameClickX >= g->x && FE_frameClickX < g->x + g->w &&
                        FE_frameClickY >= g->y && FE_frameClickY < g->y + g->h) {
                        pick(i);
                        break;
                    }
                }
                const int mx = FE_menuInput.mouseX;
                // The list slides while the mouse is at the screen's left or right edge, again on
                // each pass. The first pass is skipped, so a mouse already resting there does not
                // slide the list at once.
                if (!S.firstFrame && mx >= 640 - 1 && S.top < (S.unlocked ? 24 : 21))
                    slideList(true);
                else if (!S.firstFrame && mx <= 0 && S.top > 0)
                    slideList(false);
            }
            if (!S.done) {
                if (!S.info && FE_FocusPressed("STADINFO"))
                    openInfo();
                else if (S.info && FE_FocusPressed("INFOBUTT"))
                    closeInfo();
            }
            if (!S.done && FE_CheckFlowTable(flowTable)) {
                // In link play SETUP does not leave at once: the prompt asks first, and the loop
                // goes on until linkFrame reports the end.
                if (S.link && FE_GetCurrentScreen() == 2) {
                    FE_PlaySound(FE_SND_UNLOAD);
                    chat.exitFlag = 1;
                    chat.linkState = 1;
                    showOverlay(chat, chat.exitPrompt);
                } else {
                    S.done = true;
                }
            }
        }
        if (S.link && linkFrame(chat)) S.done = true;
        S.firstFrame = false;
        FE_Frame();
    }

    if (S.link) FE_quitCheck = quitCheck;
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
