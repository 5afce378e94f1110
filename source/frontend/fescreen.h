// The screen life cycle: loading a layout from its archive, beginning a screen (binding
// pictures and fonts), the frame step, ending the screen and unloading.
#pragma once

#include "felayout.h"

#include <cstdint>

constexpr int FE_BANKSLOTS = 50;
constexpr int FE_FONTSLOTS = 50;
constexpr int FE_SHAREDBANKS = 10;

struct FE_BankSlot {
    char name[FE_TOKENSIZE];
    const void *data;
    int32_t size;
};
struct FE_FontSlot {
    char name[FE_TOKENSIZE];
    const void *data;
    int32_t size;
    uint8_t argb;
};
struct FE_SharedBank {
    const char *name;
    void *data; // loaded on first use, kept until the screen is unloaded
    int32_t size;
    int32_t loads; // times read from disk
};

extern FE_BankSlot FE_shapeBanks[FE_BANKSLOTS];
extern FE_FontSlot FE_fonts[FE_FONTSLOTS];
extern FE_SharedBank FE_sharedBanks[FE_SHAREDBANKS];
extern int32_t FE_firstFrame;
extern void *FE_archive; // the current screen's archive, held whole

// The slot of a bank reference (bit 14 ignored), or null when empty.
const FE_BankSlot *FE_BankSlotOf(int bank);
const FE_FontSlot *FE_FontSlotOf(int slot);
// A font slot's line height; 0 for an empty slot.
int FE_FontSlotHeight(int slot);

// The archive and layout file names: "zsound", "sound.fel" -> "zsound.big", "sound.fel"
// (".fsl" with language 1).
void FE_LayoutFileNames(const char *archive, const char *layout, int language, char *archiveOut,
                        char *layoutOut);
// 1 when the layout was loaded; 0 (reported by file name) when the archive or the layout
// is missing or the layout cannot be parsed.
int FE_LoadLayout(const char *archive, const char *layout);
// The same over an archive already in memory (the layout tool, tests); the archive stays
// the caller's.
int FE_LoadLayoutFrom(const void *archive, int32_t size, const char *layout);
void FE_BeginScreen();
// A screen's opening: load the layout and begin the screen. When the archive or the layout
// is missing (already reported by file name) the front end goes back to the main menu and
// the screen returns at once (0); the main menu's own layout missing ends the program with a
// message.
int FE_OpenScreen(const char *archive, const char *layout);
void FE_Frame();
// Steps 4 on of the frame (everything but the first-frame work); the slide-ins run it.
void FE_FrameBody();
void FE_EndScreen();
void FE_UnloadLayout();
void FE_BindNodeShapes(FELAYOUTSTRUCT *root, int firstSlot);
// An in-game overlay's layout bound from its own archive (held by the caller): the bank and
// font slots are emptied first and then hold the overlay's pictures and fonts, until
// FE_ClearSlots (the overlay's unload) empties them again.
void FE_BindOverlayLayout(FELAYOUTSTRUCT *root, const void *archive, int32_t size);
void FE_ClearSlots();
void FE_BindNodeFonts(FELAYOUTSTRUCT *root, int firstSlot);
// The picture file of that name and extension: the archive's entry, else a shared bank.
const void *FE_LookupPictureFile(const char *name, const char *extension, int32_t *size);

// Called at the end of every frame when set: the scripted-input harness and tests feed
// their input from it.
extern void (*FE_frameHook)();

// Frame pacing: at most this many frames a second when the flip does not wait.
constexpr int FE_FRAMERATE = 60;
