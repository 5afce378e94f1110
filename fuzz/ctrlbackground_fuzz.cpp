// zbglogos.big, the controller screen's team backgrounds: the archive made current as the
// screen makes it, each team's bank ("<team>.fsh") loaded from it by name, and the bank's
// "shap" picture drawn; nothing outside what the archive and each bank hold is read.
#include "big.h"
#include "draw.h"
#include "fuzzfolder.h"
#include "fuzzdraw.h"
#include "loadfile.h"
#include "mem.h"
#include "shape.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 20) return 0;
    fuzzwindow(16);
    FATALREPORTS quiet(0); // refused inputs are the common case: no log lines
    setbig(fuzzwrite("zbglogos.big", data, size).c_str());
    // Teams of both leagues, an all-star squad and one past the clubs.
    for (int team : {0, 13, 29, 30, 35}) {
        char name[16];
        std::snprintf(name, sizeof name, "%d.fsh", team);
        void *bank = loadfilequiet(name, 0);
        if (!bank) continue;
        if (const SHAPEHEADER *picture = getshapename(bank, "shap")) {
            copyshape(picture, 0, 0);
            putshape(picture, -3, 2);
        }
        releasememadr(bank);
    }
    setbig(nullptr);
    return 0;
}
