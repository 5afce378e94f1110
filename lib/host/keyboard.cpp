// Stand-in for keyboard input until the window thread delivers keys.
#include "keyboard.h"

int userbreak = 1;
static KEYFUNC keyfunc = nullptr;

void initkey() {}
void closekey() {}
int initkeyboardtype() { return 0; }
void setkeyfunc(KEYFUNC func) { keyfunc = func; }
int keyhotfunc() { return 0; }
int getkey() { return keyfunc ? keyfunc() : 0; }
void numlockon() {}
void numlockoff() {}
