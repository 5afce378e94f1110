// The replay save pages: the list of the replay slots (reached from the main page's "Save
// Replay") and the page on which the chosen slot's name is typed and the replay written.
#pragma once

#include "save.h"

#include <cstdint>

struct PAUSE_MenuPage;

constexpr int PAUSE_REPLAYROWS = 10;

extern PAUSE_MenuPage PAUSE_replaySavePage;
extern PAUSE_MenuPage PAUSE_replayEditPage;

// The slot names as read from the replay directory, the ten rows both pages show, the
// slot in the first row (0..30, cleared as the menu opens), the slot being edited (0..39),
// and the title lines of the two pages.
extern char PAUSE_replayDirectory[SAVE_DIRECTORYBYTES];
extern char PAUSE_replayRows[PAUSE_REPLAYROWS][SAVE_NAMEBYTES];
extern int32_t PAUSE_replayOffset;
extern int32_t PAUSE_replaySlot;
extern char PAUSE_replayTitle[40];
extern char PAUSE_replayEditTitle[40];

// The rows from the directory: each slot's name, or "\tEmpty Slot\t".
void PAUSE_RefreshReplayRows();
void PAUSE_ReplayListFrame(int first);
int PAUSE_ReplayListInput(int pressed);
void PAUSE_ReplayEditFrame(int first);
int PAUSE_ReplayEditInput(int pressed);
