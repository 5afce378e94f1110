#include "thread.h"

#include "exitlist.h"
#include "platinstance.h"

#include <cstdio>
#include <fstream>
#include <string>

static std::string instancetitle;

// The first command-line word: the name a program without a title is known by.
static std::string programpath() {
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::string first;
    std::getline(cmdline, first, '\0');
    return first.empty() ? std::string("program") : first;
}

int singleinstance(const char *title) {
    // The title is kept from the first call; later calls reuse it.
    if (instancetitle.empty()) instancetitle = title && *title ? title : programpath();
    if (plat_singleinstance(instancetitle.c_str()) == 1) {
        // Said where it was started: the copy that runs may be on another display.
        std::fprintf(stderr, "%s is already running: it was brought forward.\n",
                     instancetitle.c_str());
        exitprogram();
    }
    return 0;
}

const char *instancename() { return instancetitle.empty() ? nullptr : instancetitle.c_str(); }
