// The software 3D driver fed streams of calls made from the input: vertices of any bit
// pattern (NaN, infinities, huge and tiny values), states, clip rectangles, textures of any
// format and size, strips, fans and meshes with indices in and out of range, rectangles
// read and written past the page, and flips. The driver is built into this program and
// drawn over the display stand-in with a host table of its own.
#include "ddx.h"
#include "vortik.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
VORTIK_initfn VORTIK_init;
VORTIK_setstatefn VORTIK_setstate;
VORTIK_setvideomodefn VORTIK_setvideomode;
VORTIK_clearwindowfn VORTIK_clearwindow;
VORTIK_clipfn VORTIK_clip;
VORTIK_drawtrifn VORTIK_drawtri;
VORTIK_drawquadfn VORTIK_drawquad;
VORTIK_drawtrifanfn VORTIK_drawtrifan;
VORTIK_drawtristripfn VORTIK_drawtristrip;
VORTIK_drawtrimeshfn VORTIK_drawtrimesh;
VORTIK_drawquadmeshfn VORTIK_drawquadmesh;
VORTIK_drawlinefn VORTIK_drawline;
VORTIK_drawlinestripfn VORTIK_drawlinestrip;
VORTIK_drawlinemeshfn VORTIK_drawlinemesh;
VORTIK_drawpointfn VORTIK_drawpoint;
VORTIK_drawpointmeshfn VORTIK_drawpointmesh;
VORTIK_tallocfn VORTIK_talloc;
VORTIK_tupdatefn VORTIK_tupdate;
VORTIK_settexturefn VORTIK_settexture;
VORTIK_tresetfn VORTIK_treset;
VORTIK_pageflipfn VORTIK_pageflip;
VORTIK_readrectfn VORTIK_readrect;
VORTIK_writerectfn VORTIK_writerect;
VORTIK_windowfn VORTIK_window;
}

namespace {

int32_t handover(DDXOBJECT *) { return DDX_OK; }
void displaylock(intptr_t) {}

const VORTIKDISPLAY display = {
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
const VORTIKHOST host = {nullptr,     nullptr, nullptr, nullptr, handover,
                         displaylock, nullptr, nullptr, &display};

bool opened() {
    static const bool ok = [] {
        ddx_setpresenter(&ddxnullpresenter);
        VORTIK_init();
        VORTIK_setstate(VORTIK_STATE_HOST, reinterpret_cast<intptr_t>(&host));
        VORTIK_setstate(VORTIK_STATE_WINDOW, 1);
        return VORTIK_setvideomode(VORTIK_MODE640, VORTIK_BACK, 1) == 1;
    }();
    return ok;
}

struct Reader {
    const uint8_t *p;
    size_t n;
    template <typename T> T get() {
        T v{};
        const size_t k = n < sizeof v ? n : sizeof v;
        std::memcpy(&v, p, k);
        p += k;
        n -= k;
        return v;
    }
};

constexpr uint32_t POOL = 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!opened()) return 0;
    VORTIK_init();
    VORTIK_treset();
    // Clip rectangles of at most 64 x 64 pixels, anywhere on or off the page, keep each run
    // short while every path of the rasteriser is still reached.
    VORTIK_clip(0, 0, 64, 48);
    Reader in{data, size};
    bool flipped = false;
    VORTIKVERTEX pool[POOL];
    for (VORTIKVERTEX &v : pool) v = in.get<VORTIKVERTEX>();
    // An index: mostly within the pool, sometimes past the largest mesh index.
    auto index = [&] {
        const uint32_t raw = in.get<uint32_t>();
        return raw & 0x80000000u ? raw : raw % POOL;
    };
    auto vertex = [&] { return &pool[in.get<uint8_t>() % POOL]; };
    std::vector<uint32_t> indices;
    std::vector<uint8_t> pixels;
    uint16_t rect[32 * 32] = {};
    for (int ops = 0; in.n > 0 && ops < 64; ops++) {
        switch (in.get<uint8_t>() % 16) {
            case 0: {
                const int32_t code = in.get<uint8_t>();
                const int32_t value = in.get<int32_t>();
                // The host table and the span level's answer are pointers.
                if (code != VORTIK_STATE_HOST && code != VORTIK_STATE_SPANSINUSE)
                    VORTIK_setstate(code, value);
                break;
            }
            case 1: {
                const int left = in.get<int16_t>(), top = in.get<int16_t>();
                VORTIK_clip(left, top, left + in.get<uint8_t>() % 65, top + in.get<uint8_t>() % 65);
                break;
            }
            case 2: VORTIK_drawtri(vertex(), vertex(), vertex()); break;
            case 3: VORTIK_drawquad(vertex(), vertex(), vertex(), vertex()); break;
            case 4: VORTIK_drawtrifan(in.get<uint8_t>() % (POOL - 1), pool); break;
            case 5: VORTIK_drawtristrip(in.get<uint8_t>() % (POOL - 1), pool); break;
            case 6:
            case 7: {
                const int count = in.get<uint8_t>() % 8;
                const int each = (in.get<uint8_t>() & 1) ? 3 : 4;
                indices.resize(static_cast<size_t>(count * each));
                for (uint32_t &i : indices) i = index();
                if (each == 3)
                    VORTIK_drawtrimesh(count, pool, indices.data());
                else
                    VORTIK_drawquadmesh(count, pool, indices.data());
                break;
            }
            case 8: VORTIK_drawline(vertex(), vertex()); break;
            case 9: VORTIK_drawlinestrip(in.get<uint8_t>() % POOL, pool); break;
            case 10: {
                const int count = in.get<uint8_t>() % 8;
                indices.resize(static_cast<size_t>(count * 2));
                for (uint32_t &i : indices) i = index();
                VORTIK_drawlinemesh(count, pool, indices.data());
                VORTIK_drawpointmesh(count, pool, indices.data());
                VORTIK_drawpoint(vertex());
                break;
            }
            case 11: {
                const int w = in.get<int8_t>(), h = in.get<int8_t>();
                const int32_t format = in.get<uint8_t>() % 10;
                const uint32_t t = VORTIK_talloc(w, h, format, 0, 0);
                if (t) {
                    pixels.assign(static_cast<size_t>(w) * h * 2, 0);
                    for (uint8_t &b : pixels) b = in.get<uint8_t>();
                    uint32_t palette[256];
                    for (uint32_t &c : palette) c = in.get<uint32_t>();
                    VORTIK_tupdate(t, pixels.data(), palette);
                }
                VORTIK_settexture(in.get<uint8_t>() % 4);
                break;
            }
            case 12: VORTIK_clearwindow(); break;
            case 13: {
                const int x = in.get<int16_t>(), y = in.get<int16_t>();
                const int w = in.get<uint8_t>() % 33, h = in.get<uint8_t>() % 33;
                if (in.get<uint8_t>() & 1)
                    VORTIK_writerect(x, y, w, h, rect);
                else
                    VORTIK_readrect(x, y, w, h, rect);
                break;
            }
            case 14: VORTIK_window(in.get<uint8_t>() & 1 ? VORTIK_FRONT : VORTIK_BACK); break;
            default:
                // The whole page is copied and shown: once a run at most, behind a key byte.
                if (!flipped && in.get<uint8_t>() == 0x5A) VORTIK_pageflip();
                flipped = true;
                break;
        }
    }
    return 0;
}
