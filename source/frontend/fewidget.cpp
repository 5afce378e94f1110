// Widget operations on the layout tree.
#include "fewidget.h"

#include "audio.h"
#include "fe.h"
#include "fedraw.h"
#include "fegrid.h"
#include "fepointer.h"
#include "fescreen.h"
#include "platwindow.h"
#include "shape.h"
#include "timer.h"

#include <cstring>

// Finds, shows, moves and changes the nodes of the layout tree under FE_root. Searches share one
// pre-order walk, and changes are written into the nodes and flagged with redrawMark for a later
// draw. A node's value is the central state: below 0 it is hidden, otherwise it holds the face,
// frame or position. Spinners and radio groups must be bound once the layout is loaded; binding
// stores pointers to the caller's structures in the nodes, and the press hooks read them from
// there.
FE_FindJournal FE_findJournal;
const void *FE_pointerShape = nullptr;

void FE_PlaySound(int code) { AUDIO_Command(code, -1); }

namespace {

// Compares at most FE_TOKENSIZE characters; a null name matches nothing.
bool named(const FELAYOUTSTRUCT *n, const char *name) {
    return name && std::strncmp(n->name, name, FE_TOKENSIZE) == 0;
}

// Pre-order walk from start over its siblings; the visitor answers true to stop there.
template <typename F> FELAYOUTSTRUCT *walk(FELAYOUTSTRUCT *start, F &&visit) {
    // Holds the parents to climb back to, which spares recursion.
    FELAYOUTSTRUCT *stack[FE_MAXDEPTH + 2];
    int depth = 0;
    FELAYOUTSTRUCT *n = start;
    while (n) {
        if (visit(n)) return n;
        // Once the stack is full, deeper children are passed over instead of writing beyond the
        // array.
        if (n->child && depth < FE_MAXDEPTH + 1) {
            stack[depth++] = n;
            n = n->child;
            continue;
        }
        while (n && !n->sibling && depth > 0) n = stack[--depth];
        // After the climb the walk goes on with the next sibling. If A holds B and C and is
        // followed by D, the order is A, B, C, D; at depth 0 without a sibling it ends, so it does
        // not reach the siblings of start's parent.
        n = n ? n->sibling : nullptr;
    }
    return nullptr;
}

void mark(FELAYOUTSTRUCT *n) {
    if (n) n->redrawMark = 1;
}

// A node counts as inside itself. The search begins at the child because a walk from the ancestor
// would take in its siblings too.
bool inside(const FELAYOUTSTRUCT *ancestor, const FELAYOUTSTRUCT *node) {
    if (!ancestor) return false;
    return ancestor == node ||
           (ancestor->child && walk(ancestor->child, [&](FELAYOUTSTRUCT *x) { return x == node; }));
}

bool isBar(const FELAYOUTSTRUCT *n) { return n && (n->kind == FE_HORZSB || n->kind == FE_VERTSB); }

// Past the last child the result is null; a negative index gives the first child.
FELAYOUTSTRUCT *face(FELAYOUTSTRUCT *button, int i) {
    if (!button) return nullptr;
    FELAYOUTSTRUCT *c = button->child;
    for (; c && i > 0; i--) c = c->sibling;
    return c;
}

// Searching below the bar matters because the part names, such as SB_SLIDER, are the same in
// different bars.
FELAYOUTSTRUCT *barChild(FELAYOUTSTRUCT *bar, const char *name) {
    return bar && bar->child ? walk(bar->child, [&](FELAYOUTSTRUCT *x) { return named(x, name); })
                             : nullptr;
}

} // namespace

FELAYOUTSTRUCT *FE_FindNode(FELAYOUTSTRUCT *start, const char *name) {
    // The name is noted before the search, so the journal also holds names that are not found.
    if (FE_findJournal.on && name) FE_findJournal.names.emplace_back(name);
    if (!name) return nullptr;
    return walk(start, [&](FELAYOUTSTRUCT *n) { return named(n, name); });
}

FELAYOUTSTRUCT *FE_FindNodeNth(FELAYOUTSTRUCT *start, const char *name, int n) {
    const bool any = !name || !*name;
    // n drops only on a match, so 0 is the first match and 2 the third. A null or empty name
    // matches every node.
    return walk(start, [&](FELAYOUTSTRUCT *x) { return (any || named(x, name)) && n-- == 0; });
}

FELAYOUTSTRUCT *FE_FindNodeOfKind(FELAYOUTSTRUCT *start, int kind, int n) {
    // A kind below 0 matches every node.
    return walk(start,
                [&](FELAYOUTSTRUCT *x) { return (kind < 0 || x->kind == kind) && n-- == 0; });
}

// Counts through all levels below the node in walk order, not just its direct children.
FELAYOUTSTRUCT *FE_NthNodeInSubtree(FELAYOUTSTRUCT *node, int n) {
    return node && node->child ? FE_FindNodeNth(node->child, "", n) : nullptr;
}

// Searches the whole tree for the node whose child list holds this one; a top-level node has no
// parent and gives null.
FELAYOUTSTRUCT *FE_ParentOf(const FELAYOUTSTRUCT *node) {
    if (!node) return nullptr;
    return walk(FE_root, [&](FELAYOUTSTRUCT *x) {
        for (FELAYOUTSTRUCT *c = x->child; c; c = c->sibling)
            if (c == node) return true;
        return false;
    });
}

void FE_HideNode(FELAYOUTSTRUCT *node) {
    // A node already hidden is left alone, so hiding twice does no harm.
    if (!node || node->value < 0) return;
    // Invalidated while the node still counts as shown, before value turns negative.
    FE_InvalidateNode(node);
    node->value = -1;
    node->faceDuration = 0;
    FE_ForgetHidden(node);
}

void FE_HideNodeByName(FELAYOUTSTRUCT *root, const char *name) {
    FE_HideNode(FE_FindNode(root, name));
}

void FE_ShowNode(FELAYOUTSTRUCT *node) {
    // Hiding overwrote value with -1, so the earlier frame or position is lost and the node comes
    // back at 0.
    if (!node || node->value >= 0) return;
    if (node->kind == FE_BUTTON) {
        node->value = 0; // shown; then the normal face
        FE_SetButtonState(node, FE_FACE_NORMAL);
    } else {
        node->value = 0;
    }
    mark(node);
    FELAYOUTSTRUCT *group = FE_root ? FE_FindNode(FE_root, "OPTIONGROUP") : nullptr;
    // The group itself is ruled out first because inside() would count it as its own member.
    if (group && group != node && inside(group, node)) FE_SwitchOptionGroup(1);
}

void FE_ShowNodeByName(FELAYOUTSTRUCT *root, const char *name) {
    FE_ShowNode(FE_FindNode(root, name));
}

void FE_MoveNode(FELAYOUTSTRUCT *node, int dx, int dy) {
    if (!node) return;
    node->x = int16_t(node->x + dx);
    node->y = int16_t(node->y + dy);
    // Descendants hold screen positions of their own and have to shift by the same amount;
    // answering false keeps the walk going through all of them.
    if (node->child)
        walk(node->child, [&](FELAYOUTSTRUCT *x) {
            x->x = int16_t(x->x + dx);
            x->y = int16_t(x->y + dy);
            return false;
        });
}

void FE_SetPointerShape(const void *picture) {
    // The system cursor stays hidden while the front end draws its own pointer.
    static bool hidden = false;
    // The platform is called only on a change between picture and none, so setting one picture
    // after another hides the cursor once.
    if (picture && !hidden) {
        plat_showcursor(0);
        hidden = true;
    } else if (!picture && hidden) {
        plat_showcursor(1);
        hidden = false;
    }
    FE_pointerShape = picture;
}

int FE_GetNodeValue(const char *name) {
    const FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name);
    // The result -1 stands for a missing node as well as a hidden one.
    return n ? n->value : -1;
}

int FE_GetScrollBarCount(const char *name) {
    const FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name);
    return isBar(n) ? n->count : -1;
}

int FE_GetScrollBarValue(const char *name) {
    const FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name);
    return isBar(n) ? n->value : -1;
}

// ---- Buttons ----

void FE_SetButtonState(FELAYOUTSTRUCT *button, int state) {
    // Any state outside the four faces is ignored.
    if (!button || state < 0 || state > 3) return;
    button->faceDuration = 0;
    // All faces are hidden first so that at most one of the four shows. If the button lacks the
    // wanted face, none shows, though value still records the state.
    for (int i = 0; i < 4; i++) FE_HideNode(face(button, i));
    if (FELAYOUTSTRUCT *f = face(button, state)) {
        f->value = 0;
        mark(f);
    }
    button->value = int16_t(state);
    mark(button);
}

void FE_SetButtonStateByName(const char *name, int state) {
    FE_SetButtonState(FE_FindNode(FE_root, name), state);
}

int FE_GetButtonState(const FELAYOUTSTRUCT *button) {
    if (!button) return -1;
    const FELAYOUTSTRUCT *f = button->child;
    // Judges by the first visible face, not by the button's value.
    for (int i = 0; i < 4 && f; i++, f = f->sibling)
        if (f->value >= 0) return i;
    return -1;
}

void FE_SetButtonFace(FELAYOUTSTRUCT *button, int face_, int frame) {
    FELAYOUTSTRUCT *f = face(button, face_);
    // Only a face that already shows a picture from a bank can change its frame.
    if (!f || face_ < 0 || face_ > 3 || !f->shape || f->bank < 0) return;
    const void *picture = FE_BankPicture(f->bank, frame);
    if (!picture) return;
    f->shape = picture;
    mark(f);
}

void FE_SetButtonLabel(FELAYOUTSTRUCT *button, const char *text) {
    if (!button || !text) return;
    for (int i = 0; i < 4; i++) {
        FELAYOUTSTRUCT *f = face(button, i);
        if (!f) continue; // a button without all four faces labels the ones it has
        // The text goes to the face's first child if it has one, otherwise to the face itself.
        FELAYOUTSTRUCT *label = f->child ? f->child : f;
        std::strncpy(label->textBuf, text, FE_TEXTSIZE - 1);
        // strncpy writes no end mark when the text fills the space, so it is set by hand.
        label->textBuf[FE_TEXTSIZE - 1] = 0;
        label->text = label->textBuf;
        mark(label);
    }
}

void FE_SelectGroupChild(FELAYOUTSTRUCT *group, int n, int ticks) {
    // A radio button whose value is 1 keeps its face whatever is asked.
    if (!group || (group->radio && group->value == 1)) return;
    if (n != group->value) {
        mark(group);
        // Must run before value is replaced, as value still names the child on show.
        FE_HideNode(face(group, group->value));
        group->value = int16_t(n);
    }
    FELAYOUTSTRUCT *c = face(group, n);
    if (!c) return;
    c->value = 0;
    mark(c);
    if (ticks > 0) {
        // Only the start and the length are stored here; nothing in this function waits.
        c->faceShownAt = int32_t(readticks());
        c->faceDuration = ticks;
    }
}

// ---- Picture lists ----

void FE_SetShapeListFrame(FELAYOUTSTRUCT *node, int n) {
    if (!node || n < 0 || n >= node->count) return;
    node->value = int16_t(n);
    // A list without a bank keeps its picture but still takes the new number.
    if (node->bank >= 0) node->shape = FE_BankPicture(node->bank, n);
    mark(node);
}

void FE_SelectFrameByName(const char *name, int n) {
    FE_SetShapeListFrame(FE_FindNode(FE_root, name), n);
}

void FE_StepShapeListFrame(FELAYOUTSTRUCT *node, int step) {
    if (!node) return;
    // The range check in FE_SetShapeListFrame stops the step at both ends: with 5 frames, a step
    // up from 4 asks for 5 and changes nothing. A step of 0 counts as up.
    FE_SetShapeListFrame(node, node->value + (step < 0 ? -1 : 1));
}

// ---- Scroll bars ----

void FE_SetScrollBar(const char *name, int count, int value) {
    FELAYOUTSTRUCT *bar = FE_FindNode(FE_root, name);
    if (!isBar(bar)) return;
    // The count comes first because the position is checked against it; a negative count keeps the
    // old one.
    if (count >= 0) bar->count = int16_t(count);
    FE_SetScrollBarPos(bar, value, 0);
    mark(bar);
}

void FE_SetScrollBarRangeByName(const char *name, int count) {
    FELAYOUTSTRUCT *bar = FE_FindNode(FE_root, name);
    // Changes the range alone: the slider and value stay until the next position is set, and a
    // count of 0 is ignored.
    if (isBar(bar) && count > 0) bar->count = int16_t(count);
}

void FE_SetScrollBarPos(FELAYOUTSTRUCT *bar, int v, int notify) {
    if (!isBar(bar)) return;
    const bool vertical = bar->kind == FE_VERTSB;
    // Position 0 is accepted even when the bar is empty. Otherwise a value out of range is
    // dropped, or wraps: with a count of 10, -1 becomes 9 and 10 becomes 0.
    if ((v < 0 || v >= bar->count) && v != 0) {
        if (!bar->wrap) return;
        v = v < 0 ? bar->count - 1 : 0;
    }
    if (notify) {
        // Sound and the briefly pressed arrow belong to steps by the user; callers that set a
        // position from code pass 0.
        if (!FE_InGame()) FE_PlaySound(FE_SND_STEP);
        const bool forward = v - bar->value >= 0;
        const char *arrow =
            vertical ? (forward ? "SB_DOWN" : "SB_UP") : (forward ? "SB_RIGHT" : "SB_LEFT");
        FE_SelectGroupChild(barChild(bar, arrow), FE_FACE_PRESSED, 20);
        mark(bar);
    }
    FELAYOUTSTRUCT *track = barChild(bar, "SB_BAR");
    FELAYOUTSTRUCT *slider = barChild(bar, "SB_SLIDER");
    if (track && slider) {
        const int trackStart = vertical ? track->y : track->x;
        // The slider's own size is taken off, so its far edge meets the end of the track at the
        // last position.
        const int span = vertical ? track->h - slider->h : track->w - slider->w;
        const int n = bar->count - 1;
        int at;
        // The two ends are handled first, which also keeps n at 0 or below away from the division.
        // Between them the remainder is spread: with a span of 100 and a count of 8, n is 7, so
        // position 3 lies at 3 * 14 + (2 * 3) / 7 = 42 and position 6 at 84 + 1 = 85.
        if (v <= 0)
            at = trackStart;
        else if (v >= n)
            at = trackStart + span;
        else
            at = trackStart + v * (span / n) + ((span % n) * v) / n;
        const int old = vertical ? slider->y : slider->x;
        if (at != old) {
            // Invalidated at its old place before the move, so that the place it leaves is covered
            // too.
            FE_InvalidateNode(slider);
            FE_MoveNode(slider, vertical ? 0 : at - old, vertical ? at - old : 0);
            mark(slider);
        }
    }
    // The linked node follows the bar: a picture list shows frame v, a grid scrolls to v along the
    // bar's axis.
    if (bar->link[0]) {
        FELAYOUTSTRUCT *linked = FE_FindNode(FE_root, bar->link);
        if (linked && linked->kind == FE_SHAPELIST) FE_SetShapeListFrame(linked, v);
        if (linked && linked->kind == FE_DATAGRID) FE_GridScrollTo(linked, v, vertical ? 0 : 1);
    }
    bar->value = int16_t(v);
    mark(bar);
}

// A which of 0 means the left or down arrow, anything else right or up.
void FE_SetScrollArrowState(FELAYOUTSTRUCT *bar, int which, int state) {
    if (!isBar(bar)) return;
    const char *name =
        bar->kind == FE_HORZSB ? (which ? "SB_RIGHT" : "SB_LEFT") : (which ? "SB_UP" : "SB_DOWN");
    FE_SetButtonState(barChild(bar, name), state);
}

// ---- Spinners ----

namespace {

void showSpinnerText(FE_SpinnerDef *s) {
    if (!s->textNode) return;
    // Texts are counted from the minimum: with a minimum of 1, value 3 shows texts[2]. An index
    // without a text shows an empty one.
    const int i = s->value - s->minimum;
    const char *t = i >= 0 && i < FE_SPINNERTEXTS && s->texts[i] ? s->texts[i] : "";
    std::strncpy(s->textNode->textBuf, t, FE_TEXTSIZE - 1);
    s->textNode->textBuf[FE_TEXTSIZE - 1] = 0;
    s->textNode->text = s->textNode->textBuf;
    mark(s->textNode);
}

void spinStep(FELAYOUTSTRUCT *node, int step) {
    auto *s = static_cast<FE_SpinnerDef *>(node->userData);
    if (!s) return;
    int v = s->value + step;
    // Held at the ends without wrapping; a press at the limit leaves the value equal and returns
    // below without a sound.
    if (v < s->minimum) v = s->minimum;
    if (v > s->maximum) v = s->maximum;
    if (v == s->value) return;
    s->value = v;
    FE_PlaySound(FE_SND_SPIN);
    showSpinnerText(s);
}

void spinDown(FELAYOUTSTRUCT *node) { spinStep(node, -1); }
void spinUp(FELAYOUTSTRUCT *node) { spinStep(node, +1); }

void radioHook(FELAYOUTSTRUCT *node) {
    auto *g = static_cast<FE_RadioGroup *>(node->userData);
    if (!g) return;
    for (int i = 0; i < g->count; i++) {
        FELAYOUTSTRUCT *b = g->buttons[i];
        if (!b) continue;
        mark(b);
        // The pressed button takes the group's value and the others go back to normal, so pressing
        // the chosen one again does not switch it off.
        if (b == node) {
            g->value = g->ids[i];
            FE_PlaySound(FE_SND_ACCEPT);
            FE_SetButtonState(b, FE_FACE_PRESSED);
        } else {
            FE_SetButtonState(b, FE_FACE_NORMAL);
        }
    }
}

} // namespace

int FE_BindSpinners(FE_SpinnerDef *spinners, int count) {
    if (!spinners) return 0;
    // All ranges are checked before anything is bound, so one spinner with too many values leaves
    // the layout untouched.
    for (int i = 0; i < count; i++)
        if (spinners[i].maximum - spinners[i].minimum >= FE_SPINNERTEXTS) return 0;
    for (int i = 0; i < count; i++) {
        FE_SpinnerDef *s = &spinners[i];
        FELAYOUTSTRUCT *left = FE_FindNode(FE_root, s->leftName);
        FELAYOUTSTRUCT *right = FE_FindNode(FE_root, s->rightName);
        s->textNode = FE_FindNode(FE_root, s->textName);
        if (left) {
            left->onPress = spinDown;
            // The node keeps this pointer, so the spinner array must live as long as the layout is
            // in use.
            left->userData = s;
        }
        if (right) {
            right->onPress = spinUp;
            right->userData = s;
        }
        showSpinnerText(s);
    }
    return 1;
}

void FE_SetSpinnerValue(FE_SpinnerDef *spinner, int v) {
    // A value out of range is refused, not clamped as it is when stepping.
    if (!spinner || v < spinner->minimum || v > spinner->maximum) return;
    spinner->value = v;
    showSpinnerText(spinner);
}

int FE_BindRadioGroup(FE_RadioGroup *group) {
    if (!group || group->count < 0 || group->count > FE_RADIOMAX) return 0;
    for (int i = 0; i < group->count; i++) {
        FELAYOUTSTRUCT *b = FE_FindNode(FE_root, group->names[i]);
        // A name not found is stored as null, which the hook and the refresh skip.
        group->buttons[i] = b;
        if (!b) continue;
        // With radio set, FE_SelectGroupChild leaves the button alone while its value is 1.
        b->radio = 1;
        b->onPress = radioHook;
        b->userData = group;
    }
    FE_RefreshRadioGroup(group);
    return 1;
}

// Makes the buttons follow group->value after code has changed it, without a sound. It uses the
// pointers stored by FE_BindRadioGroup, so binding comes first; if no id equals the value, all
// buttons show the normal face.
void FE_RefreshRadioGroup(FE_RadioGroup *group) {
    if (!group) return;
    for (int i = 0; i < group->count && i < FE_RADIOMAX; i++) {
        FELAYOUTSTRUCT *b = group->buttons[i];
        if (!b) continue;
        mark(b);
        FE_SetButtonState(b, group->ids[i] == group->value ? FE_FACE_PRESSED : FE_FACE_NORMAL);
    }
}

// ---- Pictures of the loaded banks ----

const void *FE_BankPicture(int bank, int index) {
    const FE_BankSlot *slot = FE_BankSlotOf(bank);
    // An unknown bank or an index outside it gives null, which FE_SetButtonFace relies on to keep
    // the old picture.
    if (!slot || index < 0 || index >= getshapecountin(slot->data, slot->size)) return nullptr;
    return getshapeindexin(slot->data, slot->size, uint32_t(index));
}

const void *FE_BankPictureNamed(int bank, const char *name) {
    const FE_BankSlot *slot = FE_BankSlotOf(bank);
    return slot ? getshapenamein(slot->data, slot->size, name) : nullptr;
}

int FE_BankPictureCount(int bank) {
    const FE_BankSlot *slot = FE_BankSlotOf(bank);
    // An unknown bank counts as empty, so a loop over its pictures does not run.
    return slot ? getshapecountin(slot->data, slot->size) : 0;
}
