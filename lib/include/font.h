// Fonts.
#pragma once

void initfontdraw();
// The library's built-in font block.
const void *systemfont();
void setfont(const void *font);
