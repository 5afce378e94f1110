// The movie display: a YUY2 overlay or a YUY2 surface blitted onto the primary when the
// display hardware offers them, else conversion to RGB into the display window.
#include "ddlayer.h"
#include "display.h"
#include "draw.h"
#include "drawwindow.h"
#include "maddec.h"
#include "movie.h"
#include "mutex.h"
#include "thread.h"
#include "windisplay.h"

#include <cstdio>

// Carries decoded movie frames to the screen, with all state in the one moviedisplay.
// setupyuvdisplay must run first: it drops the previous surface and picks a method from what the
// hardware reports. showmovieframe then takes each frame through presentyuv, which makes its
// surface on first use and switches the method to software on an error it can't skip; that choice
// lasts until the next setup. Surface work is done under liblock, and freeyuvoverlay gives the
// surface up.
MOVIEDISPLAY moviedisplay;

namespace {

constexpr uint32_t KEYCOLOUR = 1; // the colour the overlay shows through

// The picture's rectangle on the primary surface: doubled unless shown 1:1, moved by the
// main window's place on the screen.
DDXRECT screenrect() {
    // Right and bottom are position plus size: x 10, width 320, scaling on and an origin of 100
    // give 110 to 750. An origin below -5000 counts as 0.
    const MOVIEDISPLAY &m = moviedisplay;
    const int f = m.scaling ? 2 : 1;
    int ox = windisplay.originx.load(), oy = windisplay.originy.load();
    if (ox < -5000) ox = 0;
    if (oy < -5000) oy = 0;
    return {m.x + ox, m.y + oy, m.x + ox + m.width * f, m.y + oy + m.height * f};
}

void fallback(const char *why, int32_t err) {
    std::fprintf(stderr, "[MOVIE] %s (%#x): frames drawn in software from now on\n", why,
                 static_cast<unsigned>(err));
    // Only the method changes here; a surface already made stays in moviedisplay until
    // freeyuvoverlay.
    moviedisplay.method = MOVIE_SOFTWARE;
}

// These two errors cost one frame and leave the method alone; a lost surface is restored when the
// next frame comes.
bool skipped(int32_t err) { return err == DDXERR_SURFACELOST || err == DDXERR_SURFACEBUSY; }

// The YUY2 path; leaves the method at 2 when the frame must be drawn in software.
void presentyuv(const uint32_t *frame) {
    MOVIEDISPLAY &m = moviedisplay;
    bool reshow = false;
    // A new serial means the key colour must be painted again, or the overlay would have nothing
    // to show through.
    if (m.method == MOVIE_OVERLAY && displayserial.load() != m.seenserial) {
        m.seenserial = displayserial.load();
        const int f = m.scaling ? 2 : 1;
        if (displaywindow()) {
            fillrect(m.x, m.y, m.width * f, m.height * f, KEYCOLOUR);
            nullwindow();
        }
        reshow = true;
    }
    lockmutex(liblock.load());
    DDXOBJECT *o = getdirectdraw();
    if (!o || !windisplay.primary) {
        unlockmutex(liblock.load());
        fallback("no display object", 0);
        return;
    }
    // The count tells whether the surface belongs to the present display object. A stale pointer
    // is dropped without a release.
    if (!m.surface || m.surfaceddraw != getddrawcount()) {
        // A surface of an earlier display object went with it.
        m.surface = nullptr;
        const uint32_t caps = m.method == MOVIE_OVERLAY
                                  ? uint32_t{DDXSURF_OVERLAY} | DDXSURF_VIDEOMEMORY
                                  : uint32_t{DDXSURF_OFFSCREEN} | DDXSURF_VIDEOMEMORY;
        DDXSURFACE *s = nullptr;
        const int32_t err =
            ddx_createfourccsurface(o, caps, m.width, m.height, DDXFOURCC_YUY2, &s);
        if (err != DDX_OK) {
            unlockmutex(liblock.load());
            fallback("no YUY2 surface", err);
            return;
        }
        m.surface = s;
        m.surfaceddraw = getddrawcount();
        m.fresh = true;
    }
    if (ddx_islost(m.surface) != DDX_OK) {
        const int32_t err = ddx_restore(m.surface);
        if (err == DDXERR_WRONGMODE) {
            unlockmutex(liblock.load());
            return; // another display mode: this frame is skipped
        }
        if (err != DDX_OK) {
            unlockmutex(liblock.load());
            fallback("the YUY2 surface cannot be restored", err);
            return;
        }
        // A restored surface has to be put on show again, just like a new one.
        m.fresh = true;
    }
    void *address = nullptr;
    int pitch = 0;
    int32_t err = ddx_lock(m.surface, nullptr, &address, &pitch);
    if (err != DDX_OK) {
        unlockmutex(liblock.load());
        if (!skipped(err)) fallback("the YUY2 surface cannot be locked", err);
        return;
    }
    // Each 32-bit word of the frame holds two pixels, so at width 320 row 2 starts at word 320.
    // The surface advances by its own pitch instead.
    for (int row = 0; row < m.height; row++)
        yuvtoyuy2row(frame + static_cast<size_t>(row) * static_cast<size_t>(m.width / 2),
                     static_cast<uint8_t *>(address) + static_cast<ptrdiff_t>(row) * pitch,
                     m.width);
    ddx_unlock(m.surface);
    const DDXRECT dest = screenrect();
    if (m.method == MOVIE_OVERLAY) {
        // An overlay stays up once shown, so later frames need only the copy above. The flag is
        // cleared only on success, which makes a skipped attempt repeat with the next frame.
        if (m.fresh || reshow) {
            err = ddx_setdestkey(windisplay.primary, KEYCOLOUR);
            if (err == DDX_OK)
                err = ddx_updateoverlay(m.surface, nullptr, windisplay.primary, &dest,
                                        DDXOVER_SHOW | DDXOVER_KEYDEST);
            if (err == DDX_OK) m.fresh = false;
        }
    } else {
        // The blit has no lasting effect on the primary, so it runs for every frame; the size of
        // dest does the doubling.
        err = ddx_blt(windisplay.primary, &dest, m.surface, nullptr, DDXBLT_WAIT, nullptr);
    }
    unlockmutex(liblock.load());
    if (err != DDX_OK && !skipped(err)) fallback("the YUY2 surface cannot be shown", err);
}

} // namespace

void setupyuvdisplay(int x, int y, int width, int height, int scaling, int softwareonly) {
    // Must come before the state is reset, as the reset would lose the surface pointer.
    freeyuvoverlay();
    MOVIEDISPLAY &m = moviedisplay;
    m = MOVIEDISPLAY{};
    m.x = x;
    m.y = y;
    m.width = width;
    m.height = height;
    m.scaling = scaling;
    m.method = MOVIE_SOFTWARE;
    m.seenserial = displayserial.load() - 1; // the first frame clears the key rectangle
    if (softwareonly) return;
    lockmutex(liblock.load());
    DDXOBJECT *o = getdirectdraw();
    DDXCAPS hw{};
    if (o && windisplay.primary && ddx_getcaps(o, &hw, nullptr) == DDX_OK) {
        constexpr uint32_t overlay = DDXCAPS_OVERLAYFOURCC | DDXCAPS_OVERLAYSTRETCH;
        constexpr uint32_t blit = DDXCAPS_BLTFOURCC | DDXCAPS_BLTSTRETCH;
        // Both bits of a pair are required, the format and the stretching; an overlay wins when
        // both pairs are there.
        if ((hw.caps & overlay) == overlay)
            m.method = MOVIE_OVERLAY;
        else if ((hw.caps & blit) == blit)
            m.method = MOVIE_BLIT;
    }
    unlockmutex(liblock.load());
}

void showmovieframe(const uint32_t *frame) {
    MOVIEDISPLAY &m = moviedisplay;
    if (m.method != MOVIE_SOFTWARE) presentyuv(frame);
    // Tested again, not as an else: when presentyuv has just fallen back, this same frame is still
    // drawn in software.
    if (m.method == MOVIE_SOFTWARE) {
        if (displaywindow()) {
            drawyuvframe(m.x, m.y, frame, m.width, m.height, m.scaling);
            nullwindow();
        }
    }
    lockmutex(liblock.load());
    showdisplay(0);
    unlockmutex(liblock.load());
}

void freeyuvoverlay() {
    MOVIEDISPLAY &m = moviedisplay;
    if (!m.surface) return;
    lockmutex(liblock.load());
    // Hides and releases only while the display object that made the surface is still current.
    if (m.surfaceddraw == getddrawcount() && getdirectdraw()) {
        ddx_updateoverlay(m.surface, nullptr, nullptr, nullptr, DDXOVER_HIDE);
        ddx_releasesurface(m.surface);
    }
    unlockmutex(liblock.load());
    m.surface = nullptr;
}

int getmoviedisplaymode() { return moviedisplay.method; }
