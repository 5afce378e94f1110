// The view angles and the viewport of the 3D helpers.
#pragma once

void setviewangles(int degrees, int width, int height);
void setviewport(int x, int y);
