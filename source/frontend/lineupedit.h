// The editing model behind the team roster screen: a working copy of the shown team's
// lineup, its players by role, the click rules of the screen's grids, and the changes to
// the batting order, the bench, the fielding positions and the rotation. Every change goes
// at once into the game being set up (the side's actors and GAME_battingOrder); the lineup
// reaches the league's lineup card at a commit, the rotation at once.
#pragma once

#include <cstdint>

struct FEROSTER_Lineup {
    int32_t count;            // 10 with a designated hitter, else 9
    uint8_t position[10];     // fielding position of each batting entry
    int32_t id[10];           // player id of each entry (-1 none)
    uint8_t slot[10];         // roster slot of each entry's player
    char name[10][32];        // full name of each entry's player
    int32_t positionIds[10];  // player id by fielding position
};

// A list of roster slots with its scroll offset.
struct FEROSTER_List {
    uint8_t slots[25];
    int32_t count;
    int32_t top;
};

struct FEROSTER_State {
    int32_t team; // the shown team
    int32_t side; // the side of the game set-up it plays
    FEROSTER_Lineup lineup;
    FEROSTER_List hitters, pitchers, injured, bench, spare;
    int32_t rotationIds[4];
    int32_t rotationSlots[4]; // -1 when the pitcher is not on the roster
    int32_t rotationSize;
    // Selections, row indices into the lists (-1 none).
    int32_t firstBat, secondBat, benchSel;
    int32_t firstRot, secondRot, spareSel;
    int32_t firstDef, secondDef;
    int32_t redraws; // page redraws asked for
};
extern FEROSTER_State FEROSTER_state;
// The screen's redraw of the page after every operation; null while no screen runs.
extern void (*FEROSTER_redraw)();

// Grids of the roster screen.
enum : int {
    FEROSTER_GRIDBATTING = 3,
    FEROSTER_GRIDBENCH = 4,
    FEROSTER_GRIDROTATION = 5,
    FEROSTER_GRIDSPARE = 6,
    FEROSTER_GRIDDEFENSE = 7,
};

// Sets the shown team and its side, and builds the lineup and every list.
void FEROSTER_Begin(int team, int side);
void FEROSTER_BuildLineup();
void FEROSTER_ListHitters();
void FEROSTER_ListPitchers();
void FEROSTER_ListBench();
void FEROSTER_ListInjured();
void FEROSTER_LoadRotation();
void FEROSTER_ListSparePitchers();
void FEROSTER_GridCellClicked(int grid, int row);
void FEROSTER_ScrollButtonPressed(int arrow);
void FEROSTER_SubstituteFromBench(int entry, int bench);
void FEROSTER_SwapBattingOrder(int a, int b);
void FEROSTER_SwapPositions(int a, int b);
void FEROSTER_SwapRotation(int a, int b);
void FEROSTER_ReplaceRotationPitcher(int rotation, int spare);
void FEROSTER_SetStartingPitcher();
void FEROSTER_CommitLineup(int team);
