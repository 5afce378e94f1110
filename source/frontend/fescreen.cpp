// The screen life cycle and the layout's resources.
#include "fescreen.h"

#include "audio.h"
#include "big.h"
#include "debugprint.h"
#include "display.h"
#include "draw.h"
#include "drawwindow.h"
#include "drv3d.h"
#include "fe.h"
#include "fedraw.h"
#include "feflow.h"
#include "femenu.h"
#include "fepointer.h"
#include "fewidget.h"
#include "font.h"
#include "gameblock.h"
#include "install.h"
#include "keyboard.h"
#include "lang.h"
#include "loadfile.h"
#include "mem.h"
#include "random.h"
#include "shape.h"
#include "systask.h"
#include "timer.h"
#include "vidwin.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Loads a screen's archive and layout, binds the pictures and fonts its nodes ask for, steps the
// frames and releases it all again. FE_OpenScreen runs FE_LoadLayout, which parses the layout into
// FE_root, then FE_BeginScreen, which binds resources and sets up drawing; FE_Frame follows for
// each frame, and FE_EndScreen and FE_UnloadLayout close the screen. Lookups read archiveData,
// which points either to FE_archive or to a caller's memory. The bank and font slots only borrow
// pointers into that archive or into the shared files, so they must be emptied whenever those are
// released.
FE_BankSlot FE_shapeBanks[FE_BANKSLOTS];
FE_FontSlot FE_fonts[FE_FONTSLOTS];
// Searched after the screen's own archive, by full file name and ignoring case, so an archive
// entry of the same name wins.
FE_SharedBank FE_sharedBanks[FE_SHAREDBANKS] = {
    {"bgtype.fsh", nullptr, 0, 0},   {"blogos.fsh", nullptr, 0, 0},
    {"common.fsh", nullptr, 0, 0},   {"llogos.fsh", nullptr, 0, 0},
    {"swapbuts.fsh", nullptr, 0, 0}, {"teamnamn.fsh", nullptr, 0, 0},
    {"teamnm#2.fsh", nullptr, 0, 0}, {"questbox.fsh", nullptr, 0, 0},
    {"sbgtype.fsh", nullptr, 0, 0},  {"hrdtitle.fsh", nullptr, 0, 0},
};
int32_t FE_firstFrame = 0;
void *FE_archive = nullptr;
void (*FE_frameHook)() = nullptr;

namespace {

debugchannel screenchannel = {0};
// Never released through this pointer: only FE_archive owns memory, and a caller's archive is
// simply forgotten.
const void *archiveData = nullptr; // the archive the lookups read (ours or the caller's)
int32_t archiveSize = 0;
// Negative means no schedule yet, and pace() then starts from the current tick.
int64_t frameDue = -1; // the tick (16.16) before which the next frame may not start

// A display to draw on: without one (the layout tool's tests, headless input tests) the
// frame runs its bookkeeping only.
bool displayUp() { return backpage.id == WINDOW_TAG && backpage.width > 0; }

// Bit 14 is a binding mark, so 0x4003 finds slot 3. A negative reference stays negative after the
// mask and yields null, as does a slot that has a name but no data.
const FE_BankSlot *bankSlot(int slot) {
    slot &= ~0x4000;
    return slot >= 0 && slot < FE_BANKSLOTS && FE_shapeBanks[slot].data ? &FE_shapeBanks[slot]
                                                                        : nullptr;
}

// The archive entry of that name, bounds-checked against the archive's bytes.
const void *archiveEntry(const char *name, int32_t *size) {
    // Refuses an archive under 16 bytes before the search reads its directory.
    if (!archiveData || archiveSize < 16) return nullptr;
    int32_t offset = 0, length = 0;
    if (!searchbigentry(archiveData, name, 0, &offset, &length)) return nullptr;
    // The end is tested by subtraction because offset + length could overflow. With 1000 bytes,
    // offset 900 and length 200, 200 exceeds the 100 bytes left and the entry is refused.
    if (offset <= 0 || length < 0 || offset > archiveSize || length > archiveSize - offset)
        return nullptr;
    if (size) *size = length;
    return static_cast<const uint8_t *>(archiveData) + offset;
}

// Forgets the pointers without releasing anything; the bytes belong to the archive or the shared
// tables.
void clearSlots() {
    std::memset(FE_shapeBanks, 0, sizeof FE_shapeBanks);
    std::memset(FE_fonts, 0, sizeof FE_fonts);
}

// Fonts that several layouts use live in the front-end folder, not in one screen's archive:
// each is read once while a screen needs it.
struct SharedFont {
    char name[FE_TOKENSIZE];
    void *data;
    int32_t size;
};
// An entry is in use while its data is not null; the name is compared only then.
SharedFont sharedFonts[FE_FONTSLOTS];

// Leaves bank and font slots pointing at released memory, so each caller also empties the slots,
// before or after. The loads counters survive, as they count disk reads over the whole run.
void freeShared() {
    for (FE_SharedBank &b : FE_sharedBanks) {
        if (b.data) releasememadr(b.data);
        b.data = nullptr;
        b.size = 0;
    }
    for (SharedFont &f : sharedFonts) {
        if (f.data) releasememadr(f.data);
        f = {};
    }
}

// Returns the font already in memory or reads it into the first free entry. The pointer stays
// owned by the table and lasts until freeShared.
const void *sharedFont(const char *file, int32_t *size) {
    // Five characters is the shortest name with something before ".ffn", and the test also keeps
    // the suffix pointer inside the string.
    if (std::strlen(file) < 5 || strcasecmp(file + std::strlen(file) - 4, ".ffn") != 0)
        return nullptr;
    SharedFont *free = nullptr;
    for (SharedFont &f : sharedFonts) {
        if (f.data && strcasecmp(f.name, file) == 0) {
            if (size) *size = f.size;
            return f.data;
        }
        // Only the first free entry is remembered; the loop goes on, since the font may still sit
        // in a later one.
        if (!f.data && !free) free = &f;
    }
    if (!free) return nullptr;
    void *data = loadfilequiet(INSTALL_FrontEndPath(file), 0);
    if (!data) return nullptr;
    std::snprintf(free->name, sizeof free->name, "%s", file);
    free->data = data;
    free->size = memblocksize(data);
    if (size) *size = free->size;
    return data;
}

// A link game, in play or still being set up, keeps its link served while files load.
void serveLink() {
    if (GAME_linkGame || FE_linkOption) systemtasks(0);
}

bool isContainer(const FELAYOUTSTRUCT *n) { return n->kind == FE_SCREEN || n->kind == FE_OVERLAY; }

// The containers whose resources are bound: the first Screen, then each Overlay after it.
std::vector<FELAYOUTSTRUCT *> containers(FELAYOUTSTRUCT *root) {
    std::vector<FELAYOUTSTRUCT *> out;
    FELAYOUTSTRUCT *screen = FE_FindNodeOfKind(root, FE_SCREEN, 0);
    if (!screen) return out;
    bool seen = false;
    // Kind -1 matches nodes of any kind, so this visits the whole tree by index until the lookup
    // returns null. A second Screen is passed over.
    for (int i = 0;; i++) {
        FELAYOUTSTRUCT *n = FE_FindNodeOfKind(root, -1, i);
        if (!n) break;
        if (n == screen) seen = true;
        if (seen && isContainer(n) && (n == screen || n->kind == FE_OVERLAY)) out.push_back(n);
    }
    return out;
}

// The nodes of a subtree in pre-order (the node's children only).
void subtree(FELAYOUTSTRUCT *n, std::vector<FELAYOUTSTRUCT *> &out) {
    // Following siblings are taken by the loop and children by recursion, so passing a first child
    // collects everything below its parent. A null node adds nothing.
    for (; n; n = n->sibling) {
        out.push_back(n);
        subtree(n->child, out);
    }
}

// Nodes after a line: its following siblings and their subtrees.
template <typename F> void after(FELAYOUTSTRUCT *line, F &&f) {
    // A load line therefore affects only nodes that come after it at its own level, and whatever
    // lies below them.
    std::vector<FELAYOUTSTRUCT *> nodes;
    subtree(line->sibling, nodes);
    for (FELAYOUTSTRUCT *n : nodes) f(n);
}

} // namespace

const FE_BankSlot *FE_BankSlotOf(int bank) { return bankSlot(bank); }

const FE_FontSlot *FE_FontSlotOf(int slot) {
    return slot >= 0 && slot < FE_FONTSLOTS && FE_fonts[slot].data ? &FE_fonts[slot] : nullptr;
}

int FE_FontSlotHeight(int slot) {
    const FE_FontSlot *f = FE_FontSlotOf(slot);
    // The header is read only when the slot's bytes can hold it.
    if (!f || f->size < int32_t(sizeof(FONTHEADER))) return 0;
    const auto *h = static_cast<const FONTHEADER *>(f->data);
    return h->linea + h->lineb;
}

// Both outputs need room for FE_TOKENSIZE * 2 characters. The base name is cut to 26 characters
// and then at its last dot, so any extension passed in is replaced; a null name leaves just the
// extension.
void FE_LayoutFileNames(const char *archive, const char *layout, int language, char *archiveOut,
                        char *layoutOut) {
    auto build = [](const char *name, const char *ext, char *out) {
        char base[28];
        std::snprintf(base, sizeof base, "%.26s", name ? name : "");
        if (char *dot = std::strrchr(base, '.')) *dot = 0;
        std::snprintf(out, FE_TOKENSIZE * 2, "%s%s", base, ext);
    };
    build(archive, ".big", archiveOut);
    build(layout, language == 1 ? ".fsl" : ".fel", layoutOut);
}

namespace {

void startLoad() {
    nullwindow();
    FE_PlaySound(FE_SND_LOAD);
    // Done before the callers release the old archive, so no slot outlives the bytes it points to.
    clearSlots();
    FE_root = nullptr;
    FE_ResetPointerState();
}

// Returns 1 with FE_root and FE_inputRoot set to the new tree. On failure FE_root keeps the null
// that startLoad gave it.
int parseEntry(const char *layoutName) {
    int32_t size = 0;
    const void *text = archiveEntry(layoutName, &size);
    FE_quitCheck = 1;
    // Shared files do not carry over from one layout to the next; a bank both use is read again on
    // demand.
    freeShared();
    if (!text) {
        debugprintf(&screenchannel, 0, "[FE] the layout %s is missing from the screen's archive\n",
                    layoutName);
        return 0;
    }
    FELAYOUTSTRUCT *root = nullptr;
    if (!FE_ParseLayout(static_cast<const char *>(text), size, &root, layoutName) || !root) {
        debugprintf(&screenchannel, 0, "[FE] the layout %s holds no screen\n", layoutName);
        return 0;
    }
    FE_root = root;
    FE_inputRoot = root;
    return 1;
}

} // namespace

int FE_LoadLayout(const char *archive, const char *layout) {
    startLoad();
    char archiveName[FE_TOKENSIZE * 2], layoutName[FE_TOKENSIZE * 2];
    FE_LayoutFileNames(archive, layout, LANG_GetLanguage(), archiveName, layoutName);
    serveLink();
    // The old archive goes before the new one is read, so two are never held at once.
    if (FE_archive) releasememadr(FE_archive);
    FE_archive = loadfilequiet(INSTALL_FrontEndPath(archiveName), 0);
    serveLink();
    // Set even when the read failed: a null archive makes archiveEntry return null instead of
    // reading the released one.
    archiveData = FE_archive;
    archiveSize = FE_archive ? memblocksize(FE_archive) : 0;
    if (!FE_archive) {
        debugprintf(&screenchannel, 0, "[FE] the screen archive %s is missing\n", archiveName);
        return 0;
    }
    return parseEntry(layoutName);
}

// The caller must keep the archive in memory while the screen is in use, because the slots point
// into it. The layout name is used exactly as given, with no extension or language applied.
int FE_LoadLayoutFrom(const void *archive, int32_t size, const char *layout) {
    startLoad();
    if (FE_archive) releasememadr(FE_archive);
    FE_archive = nullptr;
    archiveData = archive;
    archiveSize = size;
    return parseEntry(layout);
}

// Tries the archive, then the shared banks, then the shared fonts, and reports the file when all
// fail. The result is borrowed and must not be released by the caller.
const void *FE_LookupPictureFile(const char *name, const char *extension, int32_t *size) {
    char file[FE_TOKENSIZE];
    // A name too long for the buffer is refused, since its cut form could match a different file.
    if (std::snprintf(file, sizeof file, "%s%s", name, extension) >= int(sizeof file))
        return nullptr;
    if (const void *p = archiveEntry(file, size)) return p;
    for (FE_SharedBank &b : FE_sharedBanks) {
        if (strcasecmp(b.name, file) != 0) continue;
        if (!b.data) {
            b.data = loadfilequiet(INSTALL_FrontEndPath(b.name), 0);
            // A failed read leaves the bank empty, so a later lookup tries the disk again.
            if (!b.data) break;
            b.size = memblocksize(b.data);
            b.loads++;
        }
        if (size) *size = b.size;
        return b.data;
    }
    if (const void *font = sharedFont(file, size)) return font;
    debugprintf(&screenchannel, 0, "[FE] the picture file %s is missing\n", file);
    return nullptr;
}

// In the layout a node names its bank by the ordinal of a load line within its container. This
// turns ordinals into slot numbers, sharing one slot between lines with the same file, and then
// looks up each node's picture.
void FE_BindNodeShapes(FELAYOUTSTRUCT *root, int firstSlot) {
    for (FELAYOUTSTRUCT *c : containers(root)) {
        serveLink();
        std::vector<FELAYOUTSTRUCT *> nodes;
        subtree(c->child, nodes);
        int ordinal = 0;
        for (FELAYOUTSTRUCT *n : nodes)
            if (n->kind == FE_LOADSHAPE) n->count = int16_t(ordinal++);
        for (FELAYOUTSTRUCT *n : nodes) {
            if (n->kind != FE_LOADSHAPE || !n->file[0]) continue;
            int slot = -1;
            // Matches on the name alone, so a file that was missing before is found here too and
            // is not searched for and reported again.
            for (int s = firstSlot; s < FE_BANKSLOTS; s++)
                if (FE_shapeBanks[s].name[0] && std::strcmp(FE_shapeBanks[s].name, n->file) == 0)
                    slot = s;
            if (slot < 0) {
                int32_t size = 0;
                const void *bank = FE_LookupPictureFile(n->file, ".fsh", &size);
                // The slot < 0 condition stops the search at the first slot with neither name nor
                // data.
                for (int s = firstSlot; s < FE_BANKSLOTS && slot < 0; s++)
                    if (!FE_shapeBanks[s].data && !FE_shapeBanks[s].name[0]) slot = s;
                if (slot < 0) {
                    debugprintf(&screenchannel, 0, "[FE] more than %d shape banks; %s left out\n",
                                FE_BANKSLOTS, n->file);
                    continue;
                }
                std::memcpy(FE_shapeBanks[slot].name, n->file, FE_TOKENSIZE);
                FE_shapeBanks[slot].data = bank;
                FE_shapeBanks[slot].size = size;
            }
            // The references already equal the slot number, and no other line of this container
            // has that ordinal.
            if (slot == n->count) continue;
            const int old = n->count;
            after(n, [&](FELAYOUTSTRUCT *x) {
                // Bit 14 marks a reference as converted. Say ordinal 0 went to slot 3: its nodes
                // now hold 0x4003, so the line with ordinal 3 does not match them. A plain 3 would
                // be converted a second time.
                if ((x->kind == FE_SHAPE || x->kind == FE_SHAPELIST) && x->bank == old)
                    x->bank = int16_t(slot | 0x4000);
            });
        }
        // Runs after every line is converted, as the marks are needed until then. A named shape is
        // found by name, a shape list by its value; a shape without a name keeps the mark, which
        // bankSlot ignores.
        for (FELAYOUTSTRUCT *n : nodes) {
            if (n->bank < 0) continue;
            if (n->kind == FE_SHAPE && n->shapeName[0]) {
                n->bank = int16_t(n->bank & ~0x4000);
                n->shape = FE_BankPictureNamed(n->bank, n->shapeName);
            } else if (n->kind == FE_SHAPELIST) {
                n->bank = int16_t(n->bank & ~0x4000);
                n->shape = FE_BankPicture(n->bank, n->value);
            }
        }
    }
}

// The lookups are redirected only while binding and then restored. The slots go on pointing into
// the overlay's archive, so the caller must hold it until they are cleared.
void FE_BindOverlayLayout(FELAYOUTSTRUCT *root, const void *archive, int32_t size) {
    const void *savedData = archiveData;
    const int32_t savedSize = archiveSize;
    clearSlots();
    archiveData = archive;
    archiveSize = size;
    FE_BindNodeShapes(root, 0);
    FE_BindNodeFonts(root, 0);
    archiveData = savedData;
    archiveSize = savedSize;
}

void FE_ClearSlots() { clearSlots(); }

// Works like FE_BindNodeShapes, with fonts numbered by their own load lines in each container.
void FE_BindNodeFonts(FELAYOUTSTRUCT *root, int firstSlot) {
    for (FELAYOUTSTRUCT *c : containers(root)) {
        serveLink();
        std::vector<FELAYOUTSTRUCT *> nodes;
        subtree(c->child, nodes);
        std::vector<FELAYOUTSTRUCT *> done;
        int ordinal = 0;
        for (FELAYOUTSTRUCT *n : nodes)
            if (n->kind == FE_LOADFONT) n->count = int16_t(ordinal++);
        // A text's font is an int8_t with no room for the bit 14 mark, so converted nodes are
        // listed instead. If ordinal 0 went to slot 1, the line with ordinal 1 would otherwise
        // convert the same text again.
        auto isDone = [&](FELAYOUTSTRUCT *x) {
            for (FELAYOUTSTRUCT *d : done)
                if (d == x) return true;
            return false;
        };
        for (FELAYOUTSTRUCT *n : nodes) {
            if (n->kind != FE_LOADFONT || !n->file[0]) continue;
            int slot = -1;
            for (int s = firstSlot; s < FE_FONTSLOTS; s++)
                if (FE_fonts[s].name[0] && std::strcmp(FE_fonts[s].name, n->file) == 0) slot = s;
            if (slot < 0) {
                int32_t size = 0;
                // The font's name in the layout carries its own extension, so none is added.
                const void *font = FE_LookupPictureFile(n->file, "", &size);
                for (int s = firstSlot; s < FE_FONTSLOTS && slot < 0; s++)
                    if (!FE_fonts[s].data && !FE_fonts[s].name[0]) slot = s;
                if (slot < 0) {
                    debugprintf(&screenchannel, 0, "[FE] more than %d fonts; %s left out\n",
                                FE_FONTSLOTS, n->file);
                    continue;
                }
                std::memcpy(FE_fonts[slot].name, n->file, FE_TOKENSIZE);
                FE_fonts[slot].data = font;
                FE_fonts[slot].size = size;
                // Comes from the line that first filled the slot; later lines naming the same file
                // share it.
                FE_fonts[slot].argb = n->fontArgb;
            }
            const int old = n->count;
            after(n, [&](FELAYOUTSTRUCT *x) {
                if (isDone(x)) return;
                if (x->kind == FE_TEXT && x->font == old) {
                    x->font = int8_t(slot);
                    done.push_back(x);
                } else if (x->kind == FE_DATAGRID) {
                    bool hit = false;
                    if (x->headerFont == old) x->headerFont = slot | 0x4000, hit = true;
                    if (x->bodyFont == old) x->bodyFont = slot | 0x4000, hit = true;
                    if (hit) done.push_back(x);
                }
            });
        }
        for (FELAYOUTSTRUCT *n : nodes)
            if (n->kind == FE_DATAGRID) {
                // A negative font is left alone, because clearing bit 14 would change its value:
                // -1 would become -16385.
                if (n->headerFont >= 0) n->headerFont &= ~0x4000;
                if (n->bodyFont >= 0) n->bodyFont &= ~0x4000;
            }
    }
}

int FE_OpenScreen(const char *archive, const char *layout) {
    if (FE_LoadLayout(archive, layout)) {
        FE_BeginScreen();
        return 1;
    }
    // Needed after a failed load too, since the archive may have been read even though its layout
    // was missing.
    FE_UnloadLayout();
    const int running = FE_GetRunningScreen();
    // When screen 2 is itself the one that failed, going back to it would only fail again.
    if (running == 2 || !FE_ScreenAvailable(2)) {
        // No menu to go back to: the program ends, naming the archive's file.
        char archiveName[FE_TOKENSIZE * 2], layoutName[FE_TOKENSIZE * 2],
            message[INSTALL_RESULTSIZE + 160];
        FE_LayoutFileNames(archive, layout, LANG_GetLanguage(), archiveName, layoutName);
        std::snprintf(message, sizeof message,
                      "the main menu's layout %s cannot be loaded from the file\n%s:\nthe file "
                      "is damaged or missing.",
                      layoutName, INSTALL_FrontEndPath(archiveName));
        FE_EndProgram(message);
    }
    std::printf("Quorvane: the layout %s in %s cannot be loaded; back to the main menu\n", layout,
                archive);
    std::fflush(stdout);
    FE_SetFlow(1, 0);
    FE_GotoScreen(2);
    return 0;
}

// Needs a parsed layout in FE_root. Binding comes first so that the draw list and the zones work
// on nodes whose pictures and fonts are resolved.
void FE_BeginScreen() {
    FE_BindNodeShapes(FE_root, 0);
    FE_BindNodeFonts(FE_root, 0);
    FE_BuildDrawList(FE_root);
    FE_FocusFirst(FE_root);
    if (R3D_renderer == 0 && displayUp() && !FE_InGame()) {
        if (displaypage.bitmap) fillvideowindow(&displaypage, 0, 0, screenwidth, screenheight, 0);
        if (backpage.bitmap) fillvideowindow(&backpage, 0, 0, screenwidth, screenheight, 0);
    }
    if (displayUp() || FE_InGame()) FE_ZoneStart(FE_DrawPass, FE_ZONES);
    FE_MarkAllDirty();
    FE_firstFrame = 1;
    FE_SetUpSlideIns();
    FE_ResetMenuTiming(&FE_menuInput);
    // Keys still queued from before the screen opened are dropped, so they do not act on it.
    flushkeys();
    // Restarts the pacing, so time spent loading does not count as lateness.
    frameDue = -1;
}

namespace {

// Menus run at most FE_FRAMERATE frames a second: the frame waits on the library clock.
void pace() {
    const int rate = timerrate();
    if (rate <= 0) return;
    // The fraction is kept: at 100 ticks a second the period is 109226, about 1.67 ticks.
    const int64_t period = (int64_t(rate) << 16) / FE_FRAMERATE;
    const int64_t now = int64_t(readticks()) << 16;
    // After falling more than a second behind, the schedule restarts from now; otherwise the
    // frames would run unpaced until they caught up.
    if (frameDue < 0 || now - frameDue > (int64_t(rate) << 16)) frameDue = now;
    if (frameDue > now) {
        // Rounds up to whole ticks, so a frame never starts early.
        const int ticks = int((frameDue - now + 0xFFFF) >> 16);
        waitsystemticks(ticks);
    }
    // Counted from the due time and not from now, so the rounding does not add up. At 100 ticks a
    // second frames fall due at 1.67, 3.33 and 5 and start at ticks 2, 4 and 5, which keeps 60 a
    // second.
    frameDue += period;
}

} // namespace

void FE_FrameBody() {
    if (displayUp() && !FE_InGame()) backwindow();
    if (FE_pointerShape && displayUp()) {
        const auto *p = static_cast<const SHAPEHEADER *>(FE_pointerShape);
        const int x = FE_menuInput.mouseX + p->xcentre, y = FE_menuInput.mouseY + p->ycentre;
        // Drawn before the zones are flipped, so the pointer shows in this same frame.
        putshape(p, x, y);
        FE_AddDirtyRect(x - 1, y - 1, p->width + 1, p->height + 1);
    }
    FE_InvalidateMarkedNodes();
    if (displayUp() || FE_InGame()) FE_ZoneFlip();
    // Cleared after the flip, so the pressed state lasts through the frame being shown.
    if (FE_pressedNode) {
        FE_pressedNode->pressed = 0;
        FE_pressedNode = nullptr;
    }
    pace();
    if (FE_frameHook) FE_frameHook();
}

void FE_Frame() {
    randnext();
    FE_BuildDrawList(FE_root);
    if (FE_firstFrame) {
        // Cleared first, so the opening work runs once per FE_BeginScreen.
        FE_firstFrame = 0;
        if (displayUp() && !FE_InGame()) FE_OpeningFade();
        FE_RunSlideIns();
        // The list built above dates from before the slide-ins ran.
        FE_BuildDrawList(FE_root);
        if (!FE_InGame()) {
            // The fade and the slide-ins are over: from the next frame on the screen reads
            // the pointer, which the window runs wait for before they click.
            std::printf("[FE] ready %d\n", FE_screenLoop.running);
            std::fflush(stdout);
        }
    }
    FE_FrameBody();
}

// Shows one last frame before the zones are freed, which must come after the flip. The layout and
// its archive stay loaded until FE_UnloadLayout.
void FE_EndScreen() {
    FE_BuildDrawList(FE_root);
    if (displayUp() && !FE_InGame()) backwindow();
    FE_InvalidateMarkedNodes();
    if (displayUp() || FE_InGame()) FE_ZoneFlip();
    FE_ClearMenuCode(&FE_menuInput);
    FE_ResetMenuTiming(&FE_menuInput);
    FE_ZoneFree();
}

// Also runs after a load that failed halfway, so the tree and the archive may be null here. The
// font in use is forgotten and the tree freed before the bytes they refer to are released.
void FE_UnloadLayout() {
    FE_PlaySound(FE_SND_UNLOAD);
    FE_ForgetFont();
    FE_FreeLayout();
    FE_root = nullptr;
    FE_inputRoot = nullptr;
    FE_drawCount = 0;
    if (FE_archive) releasememadr(FE_archive);
    FE_archive = nullptr;
    // Cleared for a caller's archive as well, so later lookups find nothing until another layout
    // is loaded.
    archiveData = nullptr;
    archiveSize = 0;
    freeShared();
    clearSlots();
    FE_ResetPointerState();
    setbig(nullptr);
}
