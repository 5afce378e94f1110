#include "platmodule.h"

#include "platwindow.h"

#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <strings.h>
#include <unistd.h>

namespace {

// A bare module name is looked up beside the executable first, then the usual way.
void *openmodule(const std::string &path) {
    if (path.find('/') == std::string::npos) {
        char exe[4096];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) {
            std::string dir(exe, static_cast<size_t>(n));
            dir.resize(dir.rfind('/') + 1);
            if (void *m = dlopen((dir + path).c_str(), RTLD_NOW | RTLD_LOCAL)) return m;
        }
    }
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

} // namespace

void *plat_loadmodule(const char *name) {
    if (!name || !*name) return nullptr;
    std::string path(name);
    for (char &c : path)
        if (c == '\\') c = '/';
    void *m = nullptr;
    if (path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".dll") == 0)
        m = openmodule(path.substr(0, path.size() - 4) + ".so");
    if (!m) m = openmodule(path);
    // A module's static objects are torn down at exit before whatever was registered ahead of
    // its load: the display thread's exit check is registered again, to run before them.
    if (m) std::atexit(plat_exitfromwindowhost);
    return m;
}

void *plat_getsymbol(void *module, const char *symbol) {
    return module && symbol ? dlsym(module, symbol) : nullptr;
}

void plat_freemodule(void *module) {
    if (module) dlclose(module);
}

const char *plat_moduleerror() {
    const char *e = dlerror();
    return e ? e : "";
}
