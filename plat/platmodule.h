// Run-time loaded libraries. A name ending in ".dll" resolves to our shared object of the
// same base name ("vortika.dll" -> "vortika.so"); backslashes are path separators.
#pragma once

void *plat_loadmodule(const char *name);
void *plat_getsymbol(void *module, const char *symbol);
void plat_freemodule(void *module);
// The last loader error as text, for log lines.
const char *plat_moduleerror();
