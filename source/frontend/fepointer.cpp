// Pointer input, focus and dispatch.
#include "fepointer.h"

#include "debugprint.h"
#include "display.h"
#include "fe.h"
#include "fedialog.h"
#include "fedraw.h"
#include "feflow.h"
#include "femenu.h"
#include "fewidget.h"
#include "keyboard.h"
#include "mouse.h"
#include "timer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Each frame FE_PollInput turns the mouse and typed keys into a focus node, a hover node and a
// navigation code, and FE_DispatchInput then acts on that code and runs the onPress and onChange
// handlers. FE_CheckFlowTable comes after them, reading the focused button's pressed face to
// decide on a change of screen. They share the node pointers declared here and FE_menuInput, so
// the poll has to run before the other two in a frame. A drag takes over the whole poll, and text
// entry takes the typed keys first. The pointers refer into the loaded layout tree and are dropped
// together by FE_ResetPointerState.
FELAYOUTSTRUCT *FE_focus = nullptr;
FELAYOUTSTRUCT *FE_prevFocus = nullptr;
FELAYOUTSTRUCT *FE_hover = nullptr;
FELAYOUTSTRUCT *FE_prevHover = nullptr;
int32_t FE_focusChanged = 0;
char FE_editBuffer[FE_TEXTSIZE];
int32_t FE_quitCheck = 1;
int32_t FE_frameClickX = -1, FE_frameClickY = -1;
const char *const *(*FE_managerChatNodes)(int *count) = nullptr;

namespace {

FELAYOUTSTRUCT *dragNode = nullptr;
// Distance from the pointer to the node's corner when the drag began. A node at x 100 grabbed at x
// 130 gives -30, so a pointer at 150 later puts the node at 120.
int dragDx = 0, dragDy = 0;
FE_DragCallback dragMove = nullptr;

constexpr int FE_OPTIONLEFT = 71, FE_OPTIONRIGHT = 573, FE_OPTIONTOP = 435, FE_OPTIONBOTTOM = 471;

bool isBar(const FELAYOUTSTRUCT *n) { return n && (n->kind == FE_HORZSB || n->kind == FE_VERTSB); }
// value is the index of the child shown, so a chosen radio button shows child 1. The hit test and
// both face helpers pass over it, which keeps its chosen look under the pointer.
bool chosenRadio(const FELAYOUTSTRUCT *n) { return n->radio && n->value == 1; }
bool disabledButton(const FELAYOUTSTRUCT *n) { return n->kind == FE_BUTTON && n->value == 3; }
// The right and bottom edges are outside: x 10 with w 20 covers 10 to 29, so adjoining nodes never
// both match.
bool under(const FELAYOUTSTRUCT *n, int x, int y) {
    return x >= n->x && x < n->x + n->w && y >= n->y && y < n->y + n->h;
}

FELAYOUTSTRUCT *secondChild(FELAYOUTSTRUCT *n) {
    return n && n->child ? n->child->sibling : nullptr;
}

// Returns a button to its normal face unless it is disabled or a chosen radio button.
void normalFace(FELAYOUTSTRUCT *n) {
    // A negative value marks a hidden node, whose face is left alone.
    if (!n || n->kind != FE_BUTTON || n->value < 0 || disabledButton(n) || chosenRadio(n)) return;
    if (FE_GetButtonState(n) != FE_FACE_NORMAL) FE_SetButtonState(n, FE_FACE_NORMAL);
}

// A pressed face is kept, so a pointer resting on a button just clicked does not replace it with
// the highlight.
void highlight(FELAYOUTSTRUCT *n) {
    if (!n || n->kind != FE_BUTTON || disabledButton(n) || chosenRadio(n)) return;
    const int face = FE_GetButtonState(n);
    if (face == FE_FACE_PRESSED || face == FE_FACE_HIGHLIGHT) return;
    FE_SetButtonState(n, FE_FACE_HIGHLIGHT);
}

// The first visible, focusable node from n (its siblings too), skipping hidden subtrees
// and the children of focusable nodes.
FELAYOUTSTRUCT *firstFocusable(FELAYOUTSTRUCT *n) {
    for (; n; n = n->sibling) {
        if (n->value < 0) continue;
        if (n->focusable) return n;
        if (FELAYOUTSTRUCT *c = firstFocusable(n->child)) return c;
    }
    return nullptr;
}

// Depth first, and the first match in sibling order wins. A focusable node hides its children from
// the search whether or not it is hit, and a plain container's own rectangle is not tested, so its
// children may lie outside it. Without siblings only the starting node is left out of the sibling
// walk; its descendants are still searched in full.
FELAYOUTSTRUCT *findHit(FELAYOUTSTRUCT *n, int x, int y, bool siblings) {
    for (; n; n = siblings ? n->sibling : nullptr) {
        if (n->value >= 0 && !chosenRadio(n)) {
            if (n->focusable && under(n, x, y)) return n;
            if (!n->focusable)
                if (FELAYOUTSTRUCT *c = findHit(n->child, x, y, true)) return c;
        }
        if (!siblings) break;
    }
    return nullptr;
}

// A bar's visible, focusable child under the point, among its first 100 nodes.
FELAYOUTSTRUCT *barChildAt(FELAYOUTSTRUCT *bar, int x, int y) {
    for (int i = 0; i < 100; i++) {
        FELAYOUTSTRUCT *c = FE_NthNodeInSubtree(bar, i);
        if (!c) break;
        if (c->value >= 0 && c->focusable && under(c, x, y)) return c;
    }
    return nullptr;
}

// A face shown with a duration goes back to normal once its time has passed. Only buttons in the
// draw list are looked at.
void expireFaces() {
    const uint32_t t = readticks();
    for (int i = 0; i < FE_drawCount; i++) {
        FELAYOUTSTRUCT *b = FE_drawList[i];
        if (b->kind != FE_BUTTON || b->value < 0) continue;
        FELAYOUTSTRUCT *f = b->child;
        // Walks to the face on show: value 2 ends on the third child.
        for (int k = 0; f && k < b->value; k++) f = f->sibling;
        if (!f || f->value < 0 || f->faceDuration == 0) continue;
        // The signed difference survives the tick counter wrapping. A face shown at 0xFFFFFFF0 for
        // 0x20 ticks ends at 0x10: at 0xFFFFFFF8 the difference is -24 and it stays, at 0x11 it is
        // 1 and it expires.
        if (int32_t(t - uint32_t(f->faceShownAt + f->faceDuration)) <= 0) continue;
        f->faceDuration = 0;
        f->faceShownAt = 0;
        FE_SetButtonState(b, FE_FACE_NORMAL);
        b->redrawMark = 1;
    }
}

// One typed key of text entry: the code that ends editing, else 0.
int32_t typeKey() {
    // Needs an edit in progress. Between frames the text carries a trailing '_' as its cursor,
    // which is taken off before the key is applied and put back unless the key ends the edit.
    FELAYOUTSTRUCT *n = FE_editNode;
    const int key = getkeycode();
    if (!key) return 0;
    // The key clears this frame's code and click, but not the keys typed after it: a typist
    // puts several keys in one frame, and each is taken on a frame of its own.
    FE_SetMenuInputCode(&FE_menuInput, 0);
    FE_ClearMenuClick(&FE_menuInput);
    char *text = n->text ? n->text : n->textBuf;
    size_t len = strnlen(text, FE_TEXTSIZE - 1);
    if (len > 0 && text[len - 1] == '_') text[--len] = 0; // the cursor
    const int c = key & 0xFF;
    int32_t result = 0;
    if (c == 8) {
        if (len > 0) text[--len] = 0;
    } else if (c == 13 || c == 9) {
        if (!FE_InGame()) FE_PlaySound(FE_SND_ACCEPT);
        result = c == 13 ? FE_CODE_TEXTENTER : FE_CODE_TEXTTAB;
    } else if (c == 27) {
        if (!FE_InGame()) FE_PlaySound(FE_SND_CANCEL);
        // FE_editBuffer was filled before the cursor was added, so the old text comes back without
        // one. The whole FE_TEXTSIZE is copied, so an external text buffer must be at least that
        // long.
        std::memcpy(text, FE_editBuffer, FE_TEXTSIZE);
        result = FE_CODE_TEXTESCAPE;
    } else if (c >= 0x20 && c <= 0x7A) {
        if (n->font >= 0) FE_SelectFont(n->font);
        char one[2] = {char(c), 0};
        text[len] = '_';
        text[len + 1] = 0;
        // Measured with the cursor in place, so the text, the new character and the '_' must
        // together fit the node's width.
        const int width = FE_TextWidth(text, FE_TEXTSIZE) + FE_TextWidth(one, 1);
        text[len] = 0;
        // At most FE_TEXTSIZE - 2 characters are kept, which leaves the last two bytes for the
        // cursor and the terminator.
        if (width < n->w && len < FE_TEXTSIZE - 2 && int(len) < FE_textEntryLimit) {
            text[len++] = char(c);
            text[len] = 0;
        }
    }
    if (result) {
        // The text as typed, for whoever drives the menus from outside (the window runs wait
        // for it before they go on).
        if (result != FE_CODE_TEXTESCAPE) {
            std::printf("[FE] typed \"%s\"\n", text);
            std::fflush(stdout);
        }
        // Ending the edit must not look like a press to the FE_DispatchInput that follows.
        if (FE_focus) FE_focus->pressed = 0;
        FE_editNode = nullptr;
    } else {
        text[len] = '_';
        text[len + 1] = 0;
    }
    n->redrawMark = 1;
    return result;
}

// A pressed node left from the last frame loses its pressed flag.
void releasePressed() {
    if (!FE_pressedNode) return;
    FE_pressedNode->pressed = 0;
    FE_pressedNode = nullptr;
}

// The group is live only while the pointer is inside the strip, edges included, and no overlay has
// taken the input root.
void optionGroup(int x, int y) {
    FELAYOUTSTRUCT *g = FE_root ? FE_FindNode(FE_root, "OPTIONGROUP") : nullptr;
    if (!g) return;
    const bool overlay = FE_inputRoot && FE_inputRoot != FE_root;
    const bool on = !overlay && x >= FE_OPTIONLEFT && x <= FE_OPTIONRIGHT && y >= FE_OPTIONTOP &&
                    y <= FE_OPTIONBOTTOM;
    FE_SwitchOptionGroup(on ? 1 : 0);
}

} // namespace

void FE_ResetPointerState() {
    FE_focus = FE_prevFocus = FE_hover = FE_prevHover = nullptr;
    FE_focusChanged = 0;
    dragNode = nullptr;
    dragMove = nullptr;
    FE_editNode = nullptr;
    FE_pressedNode = nullptr;
    FE_quitCheck = 1;
}

void FE_ForgetHidden(const FELAYOUTSTRUCT *node) {
    if (FE_prevFocus == node) FE_prevFocus = nullptr;
    if (FE_prevHover == node) FE_prevHover = nullptr;
}

void FE_SetInputRoot(FELAYOUTSTRUCT *node) {
    // Null is ignored, so a name that finds no node leaves the current input root in place.
    if (node) FE_inputRoot = node;
}
void FE_SetInputRootByName(const char *name) { FE_SetInputRoot(FE_FindNode(FE_root, name)); }
void FE_ResetInputRoot() { FE_inputRoot = FE_root; }
FELAYOUTSTRUCT *FE_GetInputRoot() { return FE_inputRoot; }
const char *FE_GetInputRootName() { return FE_inputRoot ? FE_inputRoot->name : ""; }

void FE_SetFocus(FELAYOUTSTRUCT *node) {
    // Focusing the same node again keeps the hover and the previous focus, and does not mark a
    // change.
    if (node && node == FE_focus) {
        FE_menuInput.repeat = node->repeatClicks;
        return;
    }
    FE_prevFocus = FE_focus;
    FE_focus = node;
    FE_focusChanged = 1;
    FE_prevHover = FE_hover;
    // The hover follows the focus. For a bar, FE_HitTest replaces it afterwards with the child
    // under the pointer.
    FE_hover = node;
    FE_menuInput.repeat = node ? node->repeatClicks : 0;
}

void FE_SetFocusByName(const char *name) { FE_SetFocus(FE_FindNode(FE_root, name)); }

FELAYOUTSTRUCT *FE_FocusFirst(FELAYOUTSTRUCT *start) {
    FELAYOUTSTRUCT *n = firstFocusable(start);
    if (n) FE_SetFocus(n);
    return n;
}

FELAYOUTSTRUCT *FE_HitTest(FELAYOUTSTRUCT *root, int x, int y, int32_t *code, int select,
                           int siblings) {
    if (code) *code = 0;
    FELAYOUTSTRUCT *hit = findHit(root, x, y, siblings != 0);
    if (!hit) return nullptr;
    // Without select this is a pure query: focus, hover and disabled buttons play no part.
    if (!select) {
        if (code) *code = int32_t(hit->navFlags);
        return hit;
    }
    // A bar takes the focus as a whole while FE_hover names the part under the pointer. A gap or a
    // disabled part counts as a miss.
    if (isBar(hit)) {
        FELAYOUTSTRUCT *child = barChildAt(hit, x, y);
        if (!child || disabledButton(child)) return nullptr;
        const bool sameFocus = hit == FE_focus;
        FE_SetFocus(hit);
        if (FE_hover != child) {
            // FE_SetFocus returned early for a bar already in focus, so moving between its parts
            // has to be marked here.
            if (sameFocus) FE_focusChanged = 1;
            FE_prevHover = FE_hover;
            FE_hover = child;
        }
        int32_t c = int32_t(child->navFlags);
        // On the track the code depends on the side of the slider. With a vertical slider at y 80
        // and h 20, y 50 gives 0x10, y 100 gives 0x20, and 80 to 99 gives 0.
        if (std::strcmp(child->name, "SB_BAR") == 0) {
            c = 0;
            const FELAYOUTSTRUCT *s = FE_FindNode(hit->child, "SB_SLIDER");
            if (s && hit->kind == FE_VERTSB)
                c = y < s->y ? 0x10 : y >= s->y + s->h ? 0x20 : 0;
            else if (s)
                c = x < s->x ? 0x40 : x >= s->x + s->w ? 0x80 : 0;
        }
        if (code) *code = c;
        return FE_focus;
    }
    if (disabledButton(hit)) return nullptr;
    FE_SetFocus(hit);
    if (code) *code = int32_t(hit->navFlags);
    return FE_focus;
}

int32_t FE_PollInput() {
    FE_frameClickX = FE_frameClickY = -1;
    // 1. Dragging. The press that began the drag was served last frame: left standing, the
    // overlay would dispatch it again each frame and begin the drag anew after the release.
    if (dragNode) {
        FE_PollMenuInput(&FE_menuInput);
        releasePressed();
        // Either source reporting the button down keeps the drag going.
        if (FE_menuInput.buttonState || (mousebuttons.load() & 1)) {
            const int nx = FE_menuInput.mouseX + dragDx, ny = FE_menuInput.mouseY + dragDy;
            if (nx != dragNode->x || ny != dragNode->y) {
                FE_InvalidateNode(dragNode);
                FE_MoveNode(dragNode, nx - dragNode->x, ny - dragNode->y);
                dragNode->redrawMark = 1;
                if (dragMove) dragMove(dragNode, 0);
            }
            return 0;
        }
        FELAYOUTSTRUCT *n = dragNode;
        // Cleared before the callback, so FE_GetDragNode already answers null while the release is
        // handled.
        dragNode = nullptr;
        if (dragMove) dragMove(n, 1);
        // Undoes any limits set by FE_BeginDrag; with no screen size known the range is 0 to 639
        // by 0 to 479.
        setmouselimits(0, 0, (screenwidth > 0 ? screenwidth : 640) - 1,
                       (screenheight > 0 ? screenheight : 480) - 1);
        return 0;
    }
    // 2. Timed faces.
    expireFaces();
    // 3. The devices; text entry.
    FE_PollMenuInput(&FE_menuInput);
    releasePressed();
    if (FE_editNode) {
        // A code that ends the edit skips the click and hit test for this frame. Otherwise the
        // pointer goes on working while text is being typed.
        const int32_t r = typeKey();
        if (r) return r;
    }
    // 4. The click, or the pointer.
    int px, py;
    const bool clicked = FE_TakeClick(&FE_menuInput, &px, &py) != 0;
    if (clicked) {
        FE_frameClickX = px;
        FE_frameClickY = py;
    } else {
        px = FE_menuInput.mouseX;
        py = FE_menuInput.mouseY;
    }
    // 5. A click away from the edited text ends editing.
    if (FE_editNode && clicked) {
        if (under(FE_editNode, px, py)) return 0;
        FELAYOUTSTRUCT *e = FE_editNode;
        // The typed text is kept and no text code is returned. The same click then goes on to the
        // hit test and can press another widget.
        FE_EndTextEdit(0);
        e->pressed = 0;
    }
    // 6. The hit test; a new focus returns the other buttons to normal.
    FELAYOUTSTRUCT *before = FE_focus;
    int32_t code = 0;
    int chatCount = 0;
    const char *const *chatNodes =
        FE_linkOption && FE_managerChatNodes ? FE_managerChatNodes(&chatCount) : nullptr;
    FELAYOUTSTRUCT *hit = nullptr;
    if (chatNodes) {
        // The overlay's nodes, in the tree the pointer reaches (the overlay's own while it
        // reads the input).
        FELAYOUTSTRUCT *const tree = FE_inputRoot ? FE_inputRoot : FE_root;
        hit = tree ? FE_HitTest(FE_FindNode(tree, "LOCALCHATGRP"), px, py, &code, 1, 0) : nullptr;
        for (int i = 0; !hit && tree && i < chatCount; i++)
            if (FELAYOUTSTRUCT *n = chatNodes[i] ? FE_FindNode(tree, chatNodes[i]) : nullptr)
                hit = FE_HitTest(n, px, py, &code, 1, 0);
    } else {
        hit = FE_HitTest(FE_inputRoot, px, py, &code, 1, FE_inputRoot == FE_root);
    }
    // The hit test has already moved the focus, so it is compared with the one saved before. The
    // new focus and hover keep their faces.
    if (FE_focus != before && before)
        for (int i = 0; i < FE_drawCount; i++)
            if (FE_drawList[i] != FE_focus && FE_drawList[i] != FE_hover)
                normalFace(FE_drawList[i]);
    if (clicked && hit) {
        // 7. The click presses the widget under the pointer.
        FELAYOUTSTRUCT *widget = isBar(hit) ? FE_hover : hit;
        if (widget && widget->kind == FE_BUTTON) FE_SelectGroupChild(widget, FE_FACE_PRESSED, 20);
        if (isBar(hit) && FE_hover && std::strcmp(FE_hover->name, "SB_BAR") == 0 && code) {
            const bool vertical = hit->kind == FE_VERTSB;
            const int length = std::max(1, int(vertical ? FE_hover->h : FE_hover->w));
            const int p = vertical ? py - FE_hover->y : px - FE_hover->x;
            // Rounds the click to the nearest of count positions along the track: count 5, length
            // 100 and p 30 give (240 + 100) / 200 = 1, while p 40 gives 2.
            const int v = (p * 2 * (hit->count - 1) + length) / (2 * length);
            if (v == hit->value)
                code = 0;
            else
                FE_SetScrollBarPos(hit, (code == 0x40 || code == 0x10) ? v + 1 : v - 1, 0);
        }
        // The press lasts until the next poll, where releasePressed clears it, so one click
        // reaches onPress through one frame's dispatch.
        FE_pressedNode = FE_focus;
        FE_focus->pressed = 1;
        if (FE_focus->editable && FE_focus->kind == FE_TEXT) FE_BeginTextEdit(FE_focus);
    } else if (hit) {
        // 8. Hovering lights the widget and gives no code.
        if (isBar(hit)) {
            if (FE_hover && FE_hover->kind == FE_BUTTON) highlight(FE_hover);
        } else {
            highlight(hit);
        }
        code = 0;
    } else {
        // The focus and hover stay set when nothing is hit; just their faces return to normal.
        normalFace(FE_prevFocus);
        normalFace(FE_prevHover);
        normalFace(FE_focus);
        normalFace(FE_hover);
        code = 0;
    }
    // 9. The option group.
    optionGroup(FE_menuInput.mouseX, FE_menuInput.mouseY);
    return code;
}

void FE_DispatchInput(int32_t code) {
    FELAYOUTSTRUCT *f = FE_focus;
    if (!f) return;
    // While text is edited, codes neither step bars nor move the focus, but the press and change
    // handlers below still run.
    if (!FE_editNode) {
        const bool vertical = f->kind == FE_VERTSB, horizontal = f->kind == FE_HORZSB;
        int step = 0;
        if (vertical && code == 0x10) step = -1;
        if (vertical && code == 0x20) step = 1;
        if (horizontal && code == 0x40) step = -1;
        if (horizontal && code == 0x80) step = 1;
        if (step) {
            const int16_t old = f->value;
            FE_SetScrollBarPos(f, f->value + step, 1);
            // A step that leaves the value as it was, as at the end of a bar, raises no change.
            if (f->value != old) f->changed = 1;
        }
        // Moves to the next focusable node among the following siblings, or wraps round to the
        // first one in the whole tree.
        if (code == 8) {
            FELAYOUTSTRUCT *next = firstFocusable(f->sibling);
            if (!next) next = firstFocusable(FE_root);
            if (next) FE_SetFocus(next);
            f = FE_focus;
        }
    }
    if (f->pressed) {
        // The focused node's own handler wins. A bar without one passes the event to its part in
        // FE_hover.
        if (f->onPress)
            f->onPress(f);
        else if (FE_hover && FE_hover->onPress)
            FE_hover->onPress(FE_hover);
    }
    if (f->changed) {
        // Cleared before the call, so a change marked inside the handler lasts until the next
        // dispatch.
        f->changed = 0;
        if (f->onChange)
            f->onChange(f);
        else if (FE_hover && FE_hover->onChange)
            FE_hover->onChange(FE_hover);
    }
}

int FE_CheckFlowTable(const FE_FlowEntry *table) {
    FELAYOUTSTRUCT *f = FE_focus;
    if (f && FE_quitCheck && std::strcmp(f->name, "SETUP") == 0) {
        FELAYOUTSTRUCT *pressedFace = secondChild(f);
        if (pressedFace && pressedFace->value >= 0) {
            FE_PlaySound(FE_SND_ACCEPT);
            // Off while the question is open, so a nested check cannot ask it a second time. If
            // the mode is not left, the table below is still tried.
            FE_quitCheck = 0;
            const int left = FE_QuitModeToMainMenu();
            FE_quitCheck = 1;
            if (left) return FE_CODE_LEFTMODE;
        }
    }
    if (!table || !f) return 0;
    for (const FE_FlowEntry *row = table; row->name; row++) {
        if (row->next == 0 || std::strcmp(f->name, row->name) != 0) continue;
        FELAYOUTSTRUCT *pressedFace = secondChild(f);
        // Focus alone is not enough: a row fires when the button's second child, its pressed face,
        // is visible.
        if (!pressedFace || pressedFace->value < 0) continue;
        // FE_FLOW_LEAVE picks no screen and simply returns 1, leaving the caller to end its loop.
        if (row->next == FE_FLOW_NEXT)
            FE_NextScreenInFlow();
        else if (row->next != FE_FLOW_LEAVE)
            FE_GotoScreen(row->next);
        return 1;
    }
    return 0;
}

void FE_BeginTextEdit(FELAYOUTSTRUCT *node) {
    if (!node) return;
    char *text = node->text ? node->text : node->textBuf;
    text[FE_TEXTSIZE - 1] = 0;
    if (std::strlen(text) > FE_TEXTSIZE - 2) text[FE_TEXTSIZE - 2] = 0; // room for the cursor
    std::memcpy(FE_editBuffer, text, FE_TEXTSIZE);
    FE_editNode = node;
    // Keys typed before the edit began must not end up in the text.
    flushkeys();
    const size_t len = std::strlen(text);
    text[len] = '_';
    text[len + 1] = 0;
    node->redrawMark = 1;
    FE_PlaySound(FE_SND_ACCEPT);
}

void FE_EndTextEdit(int restore) {
    FELAYOUTSTRUCT *n = FE_editNode;
    if (!n) return;
    char *text = n->text ? n->text : n->textBuf;
    if (restore) {
        std::memcpy(text, FE_editBuffer, FE_TEXTSIZE);
    } else {
        const size_t len = strnlen(text, FE_TEXTSIZE - 1);
        if (len > 0 && text[len - 1] == '_') text[len - 1] = 0;
    }
    n->redrawMark = 1;
    FE_editNode = nullptr;
}

FELAYOUTSTRUCT *FE_GetEditNode() { return FE_editNode; }

// The limit is a count of characters, capped at 78; zero or less lets nothing be typed.
void FE_SetTextEditMaxLen(int n) { FE_textEntryLimit = n >= 79 ? 78 : n; }

void FE_BeginDrag(FELAYOUTSTRUCT *node, int left, int top, int right, int bottom,
                  FE_DragCallback move) {
    if (!node) return;
    dragNode = node;
    dragMove = move;
    dragDx = node->x - FE_menuInput.mouseX;
    dragDy = node->y - FE_menuInput.mouseY;
    // A left of -1 leaves the mouse limits as they are.
    if (left != -1) setmouselimits(left, top, right, bottom);
}

FELAYOUTSTRUCT *FE_GetDragNode() { return dragNode; }

int FE_FocusPressed(const char *name) {
    if (!FE_focus || std::strcmp(FE_focus->name, name) != 0) return 0;
    const FELAYOUTSTRUCT *face = secondChild(FE_focus);
    return face && face->value >= 0;
}

int FE_IsNodePressed(const FELAYOUTSTRUCT *node) { return node ? node->pressed : 0; }
int FE_IsNodePressedByName(const char *name) {
    return FE_IsNodePressed(FE_FindNode(FE_root, name));
}

void FE_SwitchOptionGroup(int on) {
    FELAYOUTSTRUCT *g = FE_root ? FE_FindNode(FE_root, "OPTIONGROUP") : nullptr;
    if (!g) return;
    const int16_t want = on ? 2 : 3;
    // The poll calls this each frame outside a drag, after hover highlighting. Without this return
    // the buttons would be set back to normal every time and lose their highlight.
    if (g->value == want) return;
    g->value = want;
    g->redrawMark = 1;
    for (FELAYOUTSTRUCT *c = g->child; c; c = c->sibling)
        if (c->kind == FE_BUTTON && c->value >= 0)
            FE_SetButtonState(c, on ? FE_FACE_NORMAL : FE_FACE_DISABLED);
}
