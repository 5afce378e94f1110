// The HUD's fonts (font320.ffn .. font1280.ffn), set as the HUD sets them for a display
// mode: the file whole in a heap block of its size, setfont over the block, then each of the
// HUD's text styles made a colour ramp and a line with the button glyphs measured and drawn
// at every depth; nothing outside the block is read.
#include "font.h"
#include "fuzzdraw.h"
#include "mem.h"
#include "text.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzwindow(8);
    FATALREPORTS quiet(0); // refused inputs are the common case: no log lines
    initfontdraw();
    if (size == 0 || size > 1 << 20) return 0;
    void *block = reservememadr("font640.ffn", int32_t(size), defaultheapflags);
    if (!block) return 0;
    std::memcpy(block, data, size);
    if (setfont(block)) {
        // A line of the HUD: text, the keys' and the pads' button glyphs, a number.
        static const char line[] = "PITCH \x80 \x81 \x86\x87\x88\x89 \x90\x91 99";
        textpixels(line);
        // The HUD's three styles: white, yellow and grey text on a dark ground.
        for (const uint32_t colour : {0xFFFFFFFFu, 0xFFFFD040u, 0xFFA0A0A0u})
            for (int bpp : {8, 16, 32}) {
                fuzzwindow(bpp);
                textcolour(bpp == 8 ? colour & 0xFF : colour, bpp == 8 ? 0 : 0xFF101010u);
                fortextat(line, 1, 0);
            }
    }
    setfont(systemfont());
    releasememadr(block);
    return 0;
}
