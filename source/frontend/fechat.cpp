// The link screens' chat.
#include "fechat.h"

#include "fedraw.h"
#include "femenu.h"
#include "fepointer.h"
#include "fewidget.h"
#include "link.h"
#include "linkmsg.h"
#include "timer.h"

#include <cstdio>

namespace {

// The text is copied into the node's own buffer, cut to fit, so a caller may pass a local array.
// It must not pass the node's own text, as source and target would overlap.
void setText(FELAYOUTSTRUCT *n, const char *text) {
    if (!n) return;
    std::snprintf(n->textBuf, sizeof n->textBuf, "%.*s", int(sizeof n->textBuf) - 1, text);
    n->text = n->textBuf;
    n->redrawMark = 1;
}

const char *textOf(const FELAYOUTSTRUCT *n) { return !n ? "" : n->text ? n->text : n->textBuf; }

FE_LinkChat *chatOf(FELAYOUTSTRUCT *n) {
    return n ? static_cast<FE_LinkChat *>(n->userData) : nullptr;
}

// The limit of 39 characters matches the cut FECHAT_Send makes, so a typed line goes out whole.
void startEntry(FE_LinkChat *c) {
    setText(c->chat1Local, "");
    setText(c->chat2Local, "");
    FE_SetTextEditMaxLen(39);
    FE_BeginTextEdit(c->chat1Local);
}

void onChatButton(FELAYOUTSTRUCT *n) {
    FE_LinkChat *c = chatOf(n);
    if (!c) return;
    FE_PlaySound(c->openCue);
    if (!FECHAT_IsOpen(c)) {
        FE_ClearMenuCode(&FE_menuInput);
        FE_ShowNode(c->localGroup);
        startEntry(c);
        FE_MarkAllDirty();
    } else {
        FECHAT_Close(c);
    }
}

void onSendLocal(FELAYOUTSTRUCT *n) {
    if (FE_LinkChat *c = chatOf(n)) FECHAT_Send(c);
}

void onCancelLocal(FELAYOUTSTRUCT *n) {
    FE_LinkChat *c = chatOf(n);
    if (!c) return;
    FECHAT_Close(c);
    FE_PlaySound(c->cancelCue);
}

} // namespace

// Keeps codes 32 to 126. Dropped characters use no room: with size 4, "a", a tab and "bcd" give
// "abc". A null line gives an empty string.
void FECHAT_CleanLine(const char *line, char *out, int size) {
    if (!out || size <= 0) return;
    int n = 0;
    for (const char *c = line; c && *c && n < size - 1; c++)
        if (*c >= 32 && *c < 127) out[n++] = *c;
    out[n] = '\0';
}

void FECHAT_Bind(FE_LinkChat *c, int hooks) {
    // The cues are read before the record is reset, so a screen sets them before binding; a zero
    // cue becomes FE_SND_ACCEPT.
    const int32_t openCue = c->openCue ? c->openCue : FE_SND_ACCEPT;
    const int32_t cancelCue = c->cancelCue ? c->cancelCue : FE_SND_ACCEPT;
    *c = FE_LinkChat{};
    c->openCue = openCue;
    c->cancelCue = cancelCue;
    c->chatButton = FE_FindNode(FE_root, "CHATBUTTON");
    c->localGroup = FE_FindNode(FE_root, "CHATGRPLOCAL");
    c->remoteGroup = FE_FindNode(FE_root, "CHATGRPREMOTE");
    c->chat1Local = FE_FindNode(FE_root, "CHAT1LOCAL");
    c->chat2Local = FE_FindNode(FE_root, "CHAT2LOCAL");
    c->chat1Remote = FE_FindNode(FE_root, "CHAT1REMOTE");
    c->chat2Remote = FE_FindNode(FE_root, "CHAT2REMOTE");
    FE_HideNode(c->localGroup);
    FE_HideNode(c->remoteGroup);
    if (!hooks) return;
    const struct {
        const char *name;
        FE_NodeHook hook;
    } bound[] = {
        {"CHATBUTTON", onChatButton}, {"SENDLOCAL", onSendLocal}, {"CANCELLOCAL", onCancelLocal}};
    for (const auto &b : bound)
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, b.name)) {
            n->onPress = b.hook;
            // The node keeps a pointer to the record, so the record must outlive the layout's use
            // of these buttons.
            n->userData = c;
        }
}

// The group node itself holds the open state: a negative value means hidden.
int FECHAT_IsOpen(const FE_LinkChat *c) { return c && c->localGroup && c->localGroup->value >= 0; }

void FECHAT_Close(FE_LinkChat *c) {
    if (!c) return;
    if (FE_GetEditNode() == c->chat1Local) FE_EndTextEdit(1);
    FE_HideNode(c->localGroup);
    FE_MarkAllDirty();
}

void FECHAT_Send(FE_LinkChat *c) {
    if (!c) return;
    if (FE_GetEditNode()) FE_EndTextEdit(0);
    const char *line = textOf(c->chat1Local);
    // After a send the entry is empty again, so a second send with nothing typed closes the box.
    if (!line[0]) {
        FECHAT_Close(c);
        return;
    }
    FE_PlaySound(FE_SND_ACCEPT);
    // The whole struct is sent, so it is zeroed first to leave no stray bytes after a short line.
    LINKMSG_Chat m{};
    m.kind = LINKMSG_CHAT;
    std::snprintf(m.line, sizeof m.line, "%.39s", line);
    LINK_SendData(&m, int(sizeof m));
    startEntry(c);
}

void FECHAT_ShowRemote(FE_LinkChat *c, const char *line) {
    if (!c) return;
    char clean[sizeof(LINKMSG_Chat::line)];
    FECHAT_CleanLine(line, clean, int(sizeof clean));
    // The older line moves up before the new one replaces it: "A", "B" and an arriving "C" show
    // "B", "C". Hiding clears neither text, so an earlier line can return above a new one.
    setText(c->chat1Remote, textOf(c->chat2Remote));
    setText(c->chat2Remote, clean);
    FE_ShowNode(c->remoteGroup);
    FE_MarkAllDirty();
    const int rate = timerrate() > 0 ? timerrate() : 100;
    // Each new line restarts the five seconds; at 100 ticks a second that is 500 ticks.
    c->remoteHideAt = readticks() + uint32_t(5 * rate);
    c->remoteShown = 1;
}

void FECHAT_Tick(FE_LinkChat *c) {
    // The signed difference stays right when the tick counter wraps: at 0xFFFFFFF0 with a hide
    // time of 0x10 it is -32, so the lines stay.
    if (!c || !c->remoteShown || int32_t(readticks() - c->remoteHideAt) < 0) return;
    FE_HideNode(c->remoteGroup);
    FE_MarkAllDirty();
    c->remoteShown = 0;
}
