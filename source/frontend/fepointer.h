// Pointer input: the focus and hover model, the hit test, the per-frame poll and dispatch,
// button faces during interaction, text entry, dragging, the option group and flow tables.
#pragma once

#include "felayout.h"

#include <cstdint>

// Codes beyond a node's navigation flags.
enum : int32_t {
    FE_CODE_TEXTENTER = 0x8000,
    FE_CODE_TEXTESCAPE = 0x10000,
    FE_CODE_TEXTTAB = 0x20000,
    FE_CODE_LEFTMODE = 0x200000,
};

// A flow-table row: a button name and the next screen (1..65), FE_FLOW_NEXT for the next
// screen of the flow, FE_FLOW_LEAVE to report leaving, 0 to skip the row. A row without a
// name ends the table.
constexpr int32_t FE_FLOW_NEXT = 1000000;
constexpr int32_t FE_FLOW_LEAVE = 2000000;
struct FE_FlowEntry {
    const char *name;
    int32_t next;
};

extern FELAYOUTSTRUCT *FE_focus;
extern FELAYOUTSTRUCT *FE_prevFocus;
extern FELAYOUTSTRUCT *FE_hover;
extern FELAYOUTSTRUCT *FE_prevHover;
extern int32_t FE_focusChanged;
extern char FE_editBuffer[FE_TEXTSIZE];
extern int32_t FE_quitCheck; // 1 while a focused "SETUP" button may ask to leave the mode
// The manager overlay's chat line in a link game: while the line is open the overlay
// answers the names of its nodes that still take the pointer (its offence or defence list)
// and their count; null when the line is closed. The pointer then reaches only the
// LOCALCHATGRP group and those nodes, each without its following siblings.
extern const char *const *(*FE_managerChatNodes)(int *count);
// Where the click FE_PollInput took this frame was made; -1, -1 when there was none.
extern int32_t FE_frameClickX, FE_frameClickY;

using FE_DragCallback = void (*)(FELAYOUTSTRUCT *node, int released);

// Forgets the screen's focus, hover, edit and drag state (each layout load).
void FE_ResetPointerState();
// A node being hidden stops being the previous focus or hover.
void FE_ForgetHidden(const FELAYOUTSTRUCT *node);

void FE_SetInputRoot(FELAYOUTSTRUCT *node);
void FE_SetInputRootByName(const char *name);
void FE_ResetInputRoot();
FELAYOUTSTRUCT *FE_GetInputRoot();
const char *FE_GetInputRootName();

void FE_SetFocus(FELAYOUTSTRUCT *node);
void FE_SetFocusByName(const char *name);
FELAYOUTSTRUCT *FE_FocusFirst(FELAYOUTSTRUCT *start);

// The node under (x, y) from root (with its following siblings when asked), its code out;
// with select the hit takes the focus.
FELAYOUTSTRUCT *FE_HitTest(FELAYOUTSTRUCT *root, int x, int y, int32_t *code, int select,
                           int siblings);

int32_t FE_PollInput();
void FE_DispatchInput(int32_t code);
int FE_CheckFlowTable(const FE_FlowEntry *table);

void FE_BeginTextEdit(FELAYOUTSTRUCT *node);
void FE_EndTextEdit(int restore);
FELAYOUTSTRUCT *FE_GetEditNode();
void FE_SetTextEditMaxLen(int n);

void FE_BeginDrag(FELAYOUTSTRUCT *node, int left, int top, int right, int bottom,
                  FE_DragCallback move);
FELAYOUTSTRUCT *FE_GetDragNode();

int FE_IsNodePressed(const FELAYOUTSTRUCT *node);
// 1 when the button of that name has the focus and shows its pressed face (its second
// child shown): the way a screen tells that one of its own buttons fired this frame.
int FE_FocusPressed(const char *name);
int FE_IsNodePressedByName(const char *name);

// The option group ("OPTIONGROUP"): on shows its buttons normal, off disabled.
void FE_SwitchOptionGroup(int on);
