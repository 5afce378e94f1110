#include "platmodule.h"

#include <dlfcn.h>
#include <string>
#include <strings.h>

void *plat_loadmodule(const char *name) {
    if (!name || !*name) return nullptr;
    std::string path(name);
    for (char &c : path)
        if (c == '\\') c = '/';
    if (path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".dll") == 0) {
        std::string so = path.substr(0, path.size() - 4) + ".so";
        if (void *m = dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL)) return m;
    }
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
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
