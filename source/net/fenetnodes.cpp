// Node helpers the link-play screens share.
#include "fenet.h"

#include "fedraw.h"
#include "fepointer.h"
#include "fewidget.h"
#include "link.h"

#include <cstdio>

// Small helpers that read and write node texts and show or hide overlays for the link-play
// screens. They accept a null node, so a screen can run with a layout that lacks one. Showing an
// overlay also gives it the input, and hiding it gives the input back, so the two calls belong in
// pairs.
const char *FENET_NodeText(const FELAYOUTSTRUCT *node) {
    return node && node->text ? node->text : "";
}

// The text is copied into the node's own buffer and cut to fit, so a caller may pass a local.
void FENET_SetNodeText(FELAYOUTSTRUCT *node, const char *text) {
    if (!node) return;
    std::snprintf(node->textBuf, sizeof node->textBuf, "%s", text);
    node->text = node->textBuf;
    node->redrawMark = 1;
}

bool FENET_NodeShown(const FELAYOUTSTRUCT *node) { return node && node->value >= 0; }

void FENET_ShowOverlay(FELAYOUTSTRUCT *overlay) {
    if (!overlay) return;
    FE_ShowNode(overlay);
    FE_SetInputRoot(overlay);
    FE_InvalidateNode(overlay);
}

void FENET_SwapOverlayText(FELAYOUTSTRUCT *overlay, const char *shown, const char *hidden) {
    if (!overlay) return;
    FELAYOUTSTRUCT *on = FE_FindNode(overlay->child, shown);
    FELAYOUTSTRUCT *off = FE_FindNode(overlay->child, hidden);
    // Both nodes are needed before either changes; otherwise the swap could leave the overlay with
    // no sentence.
    if (!on || !off) return;
    FE_HideNode(off);
    FE_ShowNode(on);
}

void FENET_SayLinkEnd(FELAYOUTSTRUCT *overlay) {
    const char *why = LINK_GivenUpText();
    if (!overlay || !why) return;
    // The layout's sentence in the player's language, when the layout has it.
    const FELAYOUTSTRUCT *own = FE_FindNode(
        overlay->child, LINK_SetupGivenUp() == LINK_GIVENUPSILENT ? "GIVENUPSILENT" : "GIVENUP");
    if (own && *FENET_NodeText(own)) why = FENET_NodeText(own);
    FENET_SetNodeText(FE_FindNode(overlay->child, "DLGTEXT"), why);
}

void FENET_SayExitPrompt(FELAYOUTSTRUCT *overlay, bool turnAway) {
    if (turnAway)
        FENET_SwapOverlayText(overlay, "TURNAWAY", "DLGTEXT");
    else
        FENET_SwapOverlayText(overlay, "DLGTEXT", "TURNAWAY");
}

void FENET_HideOverlay(FELAYOUTSTRUCT *overlay) {
    if (!overlay) return;
    FE_HideNode(overlay);
    FE_ResetInputRoot();
    // The area the overlay covered has to be drawn again.
    FE_MarkAllDirty();
}
