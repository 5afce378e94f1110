// Manager mode's link messages as they arrive from the other machine: each one is decoded and
// checked whole before anything of it is applied, so that a bad message changes nothing.
#pragma once

#include "emanager.h"

#include <cstdint>

struct EMANAGER_PeerMessage {
    int kind = 0;
    int32_t tick = 0, id = 0, a = 0, b = 0, c = 0;
    char chat[EMANAGER_CHATTEXT] = {}; // a chat line: its printable characters, terminated
};

// 1 and the message when the bytes are one whole message of a known kind with every field
// in range; else 0, and `*why` (when given) says what was wrong.
int EMANAGER_DecodeLinkMessage(const uint8_t *message, int length, EMANAGER_PeerMessage *out,
                               const char **why);
