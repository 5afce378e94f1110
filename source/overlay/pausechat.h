// The chat page of link games: lines typed here go to the other machine, lines from it
// come in, and the last ten of both show, oldest first. The history lasts while the page
// stays open.
#pragma once

#include <cstdint>

struct PAUSE_MenuPage;

constexpr int PAUSE_CHATLINES = 10, PAUSE_CHATBYTES = 64;
enum : int32_t { PAUSE_CHATEMPTY = 0, PAUSE_CHATREMOTE = 1, PAUSE_CHATLOCAL = 2 };

struct PAUSE_ChatState {
    char history[PAUSE_CHATLINES][PAUSE_CHATBYTES];
    int32_t tags[PAUSE_CHATLINES]; // PAUSE_CHATEMPTY ...
    int32_t write;                 // the slot the next line goes to
    int32_t oldest;                // the first line shown
    char typed[PAUSE_CHATBYTES];
    char received[PAUSE_CHATBYTES];
};
extern PAUSE_ChatState PAUSE_chat;
extern PAUSE_MenuPage PAUSE_chatPage;

void PAUSE_ChatFrame(int first);
// 0 on start (Escape), which takes the menu back to the pause page, else 1.
int PAUSE_ChatInput(int pressed);
void PAUSE_ChatDraw();
// The history's lines as drawn, oldest first: "LOCAL: text", "REMOTE: text".
int PAUSE_ChatLine(int k, char *out, int size);
