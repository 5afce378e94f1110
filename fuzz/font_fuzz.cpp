// Font blocks: setfont checks the records and the sheet against the block; a font it takes
// is looked up, measured and drawn with each glyph drawer into small windows.
#include "font.h"
#include "fuzzdraw.h"
#include "text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzwindow(8);
    FATALREPORTS quiet(0); // refused inputs are the common case: no log lines
    initfontdraw();
    if (size > 1 << 20 || !setfontin(data, int32_t(size))) return 0;
    static const char sample[] = "Ab 9\n\x88\x9F~\x7F";
    for (uint32_t code : {0u, 31u, 32u, 65u, 126u, 255u, 0x8260u, 0xFFFFu, 0x10000u})
        lookupglyph(code);
    textpixels(sample);
    for (int bpp : {8, 16, 32}) {
        fuzzwindow(bpp);
        textcolour(bpp == 8 ? 7 : 0xFFFF, 0);
        for (int blend : {0, 1}) {
            setfontblend(blend);
            fortextat(sample, -3, 2);
        }
    }
    setfont(systemfont());
    return 0;
}
