// Stand-in for the file layer until it exists: only the current directory.
#include "fileio.h"

#include "fatal.h"

#include <string>
#include <unistd.h>

void setdirectory(const char *path) {
    std::string p(path ? path : "");
    for (char &c : p)
        if (c == '\\') c = '/';
    if (p.empty() || chdir(p.c_str()) != 0) FATALERROR("setdirectory - FAILED ON '%s'\n", path ? path : "");
}
