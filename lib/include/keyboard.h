// Keyboard input.
#pragma once

using KEYFUNC = int (*)();

extern int userbreak; // 1 at load: Ctrl + Esc ends the program

void initkey();
void closekey();
int initkeyboardtype();
void setkeyfunc(KEYFUNC func);
int keyhotfunc();
int getkey();
void numlockon();
void numlockoff();
