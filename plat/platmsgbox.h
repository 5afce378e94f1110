// Message boxes. The text always goes to standard error; a window is shown as well only
// when a display exists and boxes are not switched off (QV_NO_MSGBOX, CI, or
// plat_setmessageboxes(0)). Never blocks without a display.
#pragma once

void plat_messagebox(const char *caption, const char *text);
void plat_setmessageboxes(int on);
