#include "thread.h"

#include "exitlist.h"
#include "platinstance.h"

#include <string>

static std::string instancetitle;

int singleinstance(const char *title) {
    if (instancetitle.empty()) instancetitle = title && *title ? title : "program";
    if (plat_singleinstance(instancetitle.c_str()) == 1) exitprogram();
    return 0;
}
