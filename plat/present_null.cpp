// The null presenter: nothing is shown; the display keeps the last frame, which can be
// read back or written as a PNG (ddx_lastframe, ddx_capturepng).
#include "ddx.h"

namespace {

int nullshow(PLATWINDOW, const uint32_t *, int, int, int) { return 1; }

} // namespace

const DDXPRESENTER ddxnullpresenter = {"null", nullshow};
