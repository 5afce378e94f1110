// The 3D driver library binding: loading the driver, binding its entry points, the
// version check, opening and closing it around a game, and the host services it calls.
#include "vortik.h"

#include "ddlayer.h"
#include "display.h"
#include "exitlist.h"
#include "fatal.h"
#include "mono.h"
#include "platmodule.h"
#include "systask.h"
#include "thread.h"
#include "window.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

static_assert(std::is_same_v<VORTIKWINHANDLER, WINHANDLER>);

const char *const VORTIK_entrynames[VORTIK_ENTRIES] = {
    "VORTIK_about",         "VORTIK_clearwindow",   "VORTIK_clip",         "VORTIK_drawline",
    "VORTIK_drawlinemesh",  "VORTIK_drawlinestrip", "VORTIK_drawpoint",    "VORTIK_drawpointstrip",
    "VORTIK_drawpointmesh", "VORTIK_drawquad",      "VORTIK_drawquadmesh", "VORTIK_drawtri",
    "VORTIK_drawtrifan",    "VORTIK_drawtrimesh",   "VORTIK_drawtristrip", "VORTIK_flushwindow",
    "VORTIK_idle",          "VORTIK_init",          "VORTIK_is",           "VORTIK_lockwindow",
    "VORTIK_pageflip",      "VORTIK_readrect",      "VORTIK_restore",      "VORTIK_selectdisplay",
    "VORTIK_setstate",      "VORTIK_settexture",    "VORTIK_setvideomode", "VORTIK_sync",
    "VORTIK_talloc",        "VORTIK_treset",        "VORTIK_tupdate",      "VORTIK_unlockwindow",
    "VORTIK_window",        "VORTIK_writerect",
};

VORTIKDRIVER vortikdriver{};
void *vortiklibrary = nullptr;

namespace {

debugchannel vortikchannel{1};
#define VLOG(level, ...) debugprintf(&vortikchannel, level, __VA_ARGS__)

// The entry points the game and this binding call without asking first whether they exist.
// A driver without one of them is refused when it is loaded, not called through a null.
constexpr int requiredentries[] = {
    0,  // about: the version and the stereo field
    1,  // clearwindow
    2,  // clip
    3,  // drawline
    5,  // drawlinestrip
    9,  // drawquad
    10, // drawquadmesh
    11, // drawtri
    12, // drawtrifan
    13, // drawtrimesh
    17, // init
    18, // is
    20, // pageflip
    21, // readrect
    22, // restore
    24, // setstate
    25, // settexture
    26, // setvideomode
    28, // talloc
    29, // treset
    30, // tupdate
    32, // window
};

uint8_t driveropen = 0;         // main thread
uint8_t exithookregistered = 0; // main thread
void (*savedshutdownhook)() = nullptr;
std::atomic<DDXOBJECT *> handedobject{nullptr}; // the driver's object in the display record
std::atomic<int> displaylockdepth{0};

void **slots() { return reinterpret_cast<void **>(&vortikdriver); }

void unbind() { vortikdriver = VORTIKDRIVER{}; }

int idletask(int, int32_t) {
    if (vortikdriver.idle) vortikdriver.idle();
    return 0;
}

void exithook() { VORTIK_close(1); }

// The display-shutdown hook while the driver is open: a fatal report closes the driver and
// its window before it shows.
void closehook() { VORTIK_close(1); }

// ---- the host's services

int hostsystemtasks() { return systemtasks(0); }

int32_t hostdirectdraw(DDXOBJECT *object) {
    MUTEX *lock = liblock.load();
    lockmutex(lock);
    int32_t result = DDX_OK;
    DDXOBJECT *held = windisplay.ddraw.load();
    if (object) {
        if (held && held != object && held != handedobject.load()) {
            // The library's own display is still up: it is not dropped behind its back.
            VLOG(0, "[VORTIK] hostdirectdraw - THE LIBRARY DISPLAY IS STILL OPEN\n");
            result = DDXERR_GENERIC;
        } else {
            windisplay.ddraw.store(object);
            handedobject.store(object);
        }
    } else {
        DDXOBJECT *handed = handedobject.exchange(nullptr);
        if (handed && held == handed) windisplay.ddraw.store(nullptr);
    }
    if (result == DDX_OK) ddrawcount.fetch_add(1);
    unlockmutex(lock);
    return result;
}

void hostdisplaylock(intptr_t flag) {
    if (flag) {
        lockmutex(liblock.load());
        displaylockdepth.fetch_add(1);
        driverdisplaylock.store(1);
        return;
    }
    int depth = displaylockdepth.load();
    while (depth > 0 && !displaylockdepth.compare_exchange_weak(depth, depth - 1)) {
    }
    if (depth <= 0) return; // not held: nothing to give back
    if (depth == 1) driverdisplaylock.store(0);
    unlockmutex(liblock.load());
}

void hostreport(int kind, const char *text) {
    if (!text) text = "";
    switch (kind) {
        case 0: FATALERROR("%s", text);
        case 1: monoputs(text); break;
        case 2:
            std::fputs(text, stdout);
            std::fflush(stdout);
            break;
        case 3: std::fputs(text, stderr); break;
        default: break;
    }
}

void hostreporthook(int kind, intptr_t) {
    if (kind == 2) notifydisplaychange();
}

const VORTIKDISPLAY hostdisplay = {
    ddx_create,
    ddx_release,
    ddx_setcooperativelevel,
    ddx_setdisplaymode,
    ddx_restoredisplaymode,
    ddx_createsurface,
    ddx_releasesurface,
    ddx_getattachedsurface,
    ddx_getsurfacedesc,
    ddx_lock,
    ddx_unlock,
    ddx_islost,
    ddx_restore,
    ddx_flip,
    ddx_present,
};

} // namespace

VORTIKHOST vortikhost = {
    hostsystemtasks, getmainhwnd, setwinhandler,  getwinhandler, hostdirectdraw,
    hostdisplaylock, hostreport,  hostreporthook, &hostdisplay,
};

int VORTIK_loaddriver(const char *defaultname) {
    const char *name = std::getenv("VORTIK_DRIVERNAME");
    if (!name || !*name) name = defaultname;
    if (vortiklibrary) VORTIK_freedll();
    return VORTIK_opendll(name);
}

int VORTIK_opendll(const char *name) {
    if (vortiklibrary) VORTIK_freedll();
    if (!name || !*name) return 0;
    void *library = plat_loadmodule(name);
    if (!library) {
        VLOG(2, "[VORTIK] %s: %s\n", name, plat_moduleerror());
        library = plat_loadmodule((std::string(name) + "a").c_str());
    }
    if (!library) {
        VLOG(1, "[VORTIK] no driver library %s: %s\n", name, plat_moduleerror());
        return 0;
    }
    vortiklibrary = library;
    for (int k = 0; k < VORTIK_ENTRIES; k++)
        slots()[k] = plat_getsymbol(library, VORTIK_entrynames[k]);

    for (const int k : requiredentries) {
        if (slots()[k]) continue;
        std::printf("VORTIK_opendll - DRIVER LACKS %s.\n", VORTIK_entrynames[k]);
        std::fflush(stdout);
        unbind();
        return 0;
    }
    const VORTIKABOUT *about = vortikdriver.about();
    if (!about || about->version != VORTIK_VERSION) {
        std::printf("VORTIK_opendll - DRIVER VERSION MISMATCH.\n");
        std::fflush(stdout);
        unbind();
        return 0;
    }
    return 1;
}

void VORTIK_freedll() {
    if (driveropen) VORTIK_close(1);
    unbind();
    if (void *library = vortiklibrary) {
        vortiklibrary = nullptr;
        plat_freemodule(library);
    }
}

int VORTIK_open(int mode) {
    const int width = screenwidth ? screenwidth : 640;
    const int height = screenheight ? screenheight : 480;
    if (driveropen) return 1;
    if (!vortikdriver.init || !vortikdriver.setstate) return 0; // no driver bound
    if (!liblock.load()) initthreads();
    if (!openmainwindow(width, height, mode == 0 ? 1 : 0)) return 0;
    if (!vortikdriver.init()) {
        closemainwindow();
        return 0;
    }
    vortikdriver.setstate(VORTIK_STATE_MODE, mode);
    vortikdriver.setstate(VORTIK_STATE_WINDOW, static_cast<intptr_t>(getmainhwnd()));
    vortikdriver.setstate(VORTIK_STATE_HOST, reinterpret_cast<intptr_t>(&vortikhost));
    if (vortikdriver.idle) addsystemtask(idletask, 1, 1);
    if (!exithookregistered) {
        addexitfunc(exithook);
        exithookregistered = 1;
    }
    if (displayshutdownhook.load() != closehook)
        savedshutdownhook = displayshutdownhook.exchange(closehook);
    driveropen = 1;
    return 1;
}

int VORTIK_close(int closewindow) {
    if (driveropen) {
        driveropen = 0;
        removesystemtask(idletask);
        if (vortikdriver.restore) vortikdriver.restore();
        // The display record never keeps an object of a driver that has let go of it.
        if (handedobject.load()) hostdirectdraw(nullptr);
        if (closewindow) closemainwindow();
    }
    if (displayshutdownhook.load() == closehook) {
        displayshutdownhook.store(savedshutdownhook);
        savedshutdownhook = nullptr;
    }
    return 0;
}

int VORTIK_isopen() { return driveropen; }
