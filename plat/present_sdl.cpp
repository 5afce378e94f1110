// The SDL presenter: the frame goes to the window back end, which puts it, scaled to the
// window, into the window's surface on its host thread.
#include "ddx.h"

namespace {

int sdlshow(PLATWINDOW window, const uint32_t *pixels, int width, int height, int pitchbytes) {
    return plat_present(window, pixels, width, height, pitchbytes);
}

} // namespace

const DDXPRESENTER ddxsdlpresenter = {"sdl", sdlshow};
