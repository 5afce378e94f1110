// Widget operations on the current layout's tree: finding nodes, showing, hiding and
// moving them, button faces, picture-list frames, scroll bars, spinners and radio groups.
// Screens change nodes only through these and let the frame step redraw what they marked.
#pragma once

#include "felayout.h"

#include <cstdint>
#include <string>
#include <vector>

// Face indices of a button, in the order of its children.
enum : int { FE_FACE_NORMAL = 0, FE_FACE_PRESSED = 1, FE_FACE_HIGHLIGHT = 2, FE_FACE_DISABLED = 3 };

// Front-end sounds: numbered audio commands.
enum : int {
    FE_SND_LOAD = 1000,
    FE_SND_UNLOAD = 1001,
    FE_SND_STEP = 1004,
    FE_SND_SPIN = 1006,
    FE_SND_ACCEPT = 1007,
    FE_SND_CANCEL = 1008,
};
void FE_PlaySound(int code);

// ---- Tree walks, pre-order: a node, its children, then its following siblings ----
FELAYOUTSTRUCT *FE_FindNode(FELAYOUTSTRUCT *start, const char *name);
// The n-th (from 0) node of that name; an empty name matches every node.
FELAYOUTSTRUCT *FE_FindNodeNth(FELAYOUTSTRUCT *start, const char *name, int n);
// The n-th node of that kind; kind -1 matches every node.
FELAYOUTSTRUCT *FE_FindNodeOfKind(FELAYOUTSTRUCT *start, int kind, int n);
// The n-th node of a node's child subtree (any name), or null.
FELAYOUTSTRUCT *FE_NthNodeInSubtree(FELAYOUTSTRUCT *node, int n);
// The node's parent in the current layout, or null.
FELAYOUTSTRUCT *FE_ParentOf(const FELAYOUTSTRUCT *node);

// The names FE_FindNode was asked for while the journal is on (a screen's tests compare
// them with its manifest).
struct FE_FindJournal {
    bool on = false;
    std::vector<std::string> names;
};
extern FE_FindJournal FE_findJournal;

// ---- Visibility and position ----
void FE_HideNode(FELAYOUTSTRUCT *node);
void FE_HideNodeByName(FELAYOUTSTRUCT *root, const char *name);
void FE_ShowNode(FELAYOUTSTRUCT *node);
void FE_ShowNodeByName(FELAYOUTSTRUCT *root, const char *name);
void FE_MoveNode(FELAYOUTSTRUCT *node, int dx, int dy);
// The picture drawn as the mouse pointer (null: none).
void FE_SetPointerShape(const void *picture);
extern const void *FE_pointerShape;
// value of the node of that name in the current layout, -1 when there is none.
int FE_GetNodeValue(const char *name);
int FE_GetScrollBarCount(const char *name);
int FE_GetScrollBarValue(const char *name);

// ---- Buttons ----
void FE_SetButtonState(FELAYOUTSTRUCT *button, int state);
void FE_SetButtonStateByName(const char *name, int state);
int FE_GetButtonState(const FELAYOUTSTRUCT *button);
void FE_SetButtonFace(FELAYOUTSTRUCT *button, int face, int frame);
void FE_SetButtonLabel(FELAYOUTSTRUCT *button, const char *text);
void FE_SelectGroupChild(FELAYOUTSTRUCT *group, int n, int ticks);

// ---- Picture lists ----
void FE_SetShapeListFrame(FELAYOUTSTRUCT *node, int n);
void FE_SelectFrameByName(const char *name, int n);
// Steps the frame by +1 or -1, stopping at the ends.
void FE_StepShapeListFrame(FELAYOUTSTRUCT *node, int step);

// ---- Scroll bars ----
void FE_SetScrollBar(const char *name, int count, int value);
void FE_SetScrollBarRangeByName(const char *name, int count);
void FE_SetScrollBarPos(FELAYOUTSTRUCT *bar, int v, int notify);
void FE_SetScrollArrowState(FELAYOUTSTRUCT *bar, int which, int state);

// ---- Spinners and radio groups ----
constexpr int FE_SPINNERTEXTS = 25;
constexpr int FE_RADIOMAX = 10;

struct FE_SpinnerDef {
    const char *leftName;
    const char *rightName;
    const char *textName;
    int32_t value;
    int32_t minimum;
    int32_t maximum;
    FELAYOUTSTRUCT *textNode;
    const char *texts[FE_SPINNERTEXTS]; // text i shows value minimum + i
};

struct FE_RadioGroup {
    int32_t count;
    int32_t value;
    int32_t ids[FE_RADIOMAX];
    const char *names[FE_RADIOMAX];
    FELAYOUTSTRUCT *buttons[FE_RADIOMAX];
};

// Spinners whose range needs more than 25 texts are refused (0, nothing bound); else 1.
int FE_BindSpinners(FE_SpinnerDef *spinners, int count);
void FE_SetSpinnerValue(FE_SpinnerDef *spinner, int v);
// A group of more than 10 buttons is refused (0); else 1.
int FE_BindRadioGroup(FE_RadioGroup *group);
void FE_RefreshRadioGroup(FE_RadioGroup *group);

// The picture of a loaded shape-bank slot (the slot number may carry bit 14), by index or
// by name; null when the slot or the picture is missing.
const void *FE_BankPicture(int bank, int index);
const void *FE_BankPictureNamed(int bank, const char *name);
int FE_BankPictureCount(int bank);
