#include "thread.h"

#include "exitlist.h"
#include "platinstance.h"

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
    if (plat_singleinstance(instancetitle.c_str()) == 1) exitprogram();
    return 0;
}

const char *instancename() { return instancetitle.empty() ? nullptr : instancetitle.c_str(); }
