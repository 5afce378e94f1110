// The main window thread.
#pragma once

using KEYHOOKFUNC = int (*)(int vk, int scan, int down);

// Installs the keyboard hook filter: the callback decides which trapped keys it takes.
void setkeyhook(int altchord, KEYHOOKFUNC callback);
