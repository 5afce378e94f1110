// Finding the nodes a manifest names.
#include "femanifest.h"

#include <cstdio>
#include <cstring>

// Turns a manifest entry and a number into a node name, then searches the layout tree for it depth
// first: a node, its children, then its next sibling, so the first match wins.
const char *FE_ManifestName(const FE_ManifestEntry &e, int n, char *buf, int size) {
    if (!buf || size <= 0) return "";
    if (!e.name) {
        buf[0] = '\0';
    } else if (std::strstr(e.name, "%d")) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::snprintf(buf, size_t(size), e.name, n);
#pragma GCC diagnostic pop
    } else {
        std::snprintf(buf, size_t(size), "%s", e.name);
    }
    return buf;
}

static FELAYOUTSTRUCT *findnamed(FELAYOUTSTRUCT *n, const char *name, int depth) {
    // Only the step to a child adds depth, so a long row of siblings cannot reach the limit.
    for (; n && depth < FE_MAXDEPTH; n = n->sibling) {
        if (std::strcmp(n->name, name) == 0) return n;
        if (FELAYOUTSTRUCT *f = findnamed(n->child, name, depth + 1)) return f;
    }
    return nullptr;
}

FELAYOUTSTRUCT *FE_FindManifestNode(FELAYOUTSTRUCT *root, const FE_ManifestEntry &e, int n) {
    char name[FE_TOKENSIZE + 16];
    return findnamed(root, FE_ManifestName(e, n, name, int(sizeof name)), 0);
}
