// The two-line chat of the link screens: the own entry box (CHATGRPLOCAL with CHAT1LOCAL,
// CHAT2LOCAL, SENDLOCAL and CANCELLOCAL) opened by CHATBUTTON, and the peer's last two
// lines (CHATGRPREMOTE with CHAT1REMOTE and CHAT2REMOTE), shown for five seconds after a
// line arrives. Lines are sent as chat messages of the link.
#pragma once

#include "femanifest.h"

#include <cstdint>

struct FE_LinkChat {
    FELAYOUTSTRUCT *chatButton, *localGroup, *remoteGroup;
    FELAYOUTSTRUCT *chat1Local, *chat2Local, *chat1Remote, *chat2Remote;
    uint32_t remoteHideAt; // tick at which the peer's lines hide
    int32_t remoteShown;
    int32_t openCue, cancelCue; // the screen's cues for opening the box and cancelling it
};

// Finds the chat nodes of the current layout and hides both groups; with hooks, binds
// CHATBUTTON, SENDLOCAL and CANCELLOCAL to the chat (their user data is the record).
void FECHAT_Bind(FE_LinkChat *chat, int hooks);
// SENDLOCAL: a non-empty line is sent and the entry starts again, an empty one closes the
// box.
void FECHAT_Send(FE_LinkChat *chat);
int FECHAT_IsOpen(const FE_LinkChat *chat);
void FECHAT_Close(FE_LinkChat *chat);
// A line from the peer: only its printable characters are shown (as many as the text
// node holds).
void FECHAT_ShowRemote(FE_LinkChat *chat, const char *line);
// Hides the peer's lines once their time has passed.
void FECHAT_Tick(FE_LinkChat *chat);
// A chat line as it may be shown: printable characters only, at most size - 1.
void FECHAT_CleanLine(const char *line, char *out, int size);

inline constexpr FE_ManifestEntry FE_linkChatEntries[] = {
    {"CHATBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"CHATGRPLOCAL", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"CHATGRPREMOTE", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"CHAT%dLOCAL", FE_TEXT, 1, 2, -1, FE_PLAIN, {}, 0, "Shall we play nine innings at Mesa? OK!"},
    {"CHAT%dREMOTE", FE_TEXT, 1, 2, -1, FE_PLAIN, {}, 0, "Shall we play nine innings at Mesa? OK!"},
    {"SENDLOCAL", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"CANCELLOCAL", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestLinkChat = FE_MakeManifest("linkchat", FE_linkChatEntries);
inline constexpr FE_ManifestEntry FE_exitPromptEntries[] = {
    {"OVEXITPROMPT",
     FE_OVERLAY,
     0,
     0,
     -1,
     FE_DIALOG,
     {"EXITCLOSE", "EXITCANCEL", nullptr},
     0,
     nullptr},
    {"EXITCLOSE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"EXITCANCEL", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    // A direct host's question in the message's place: turn its caller away and host on.
    {"TURNAWAY", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestExitPrompt =
    FE_MakeManifest("OVEXITPROMPT", FE_exitPromptEntries);
