// Bits per pixel of a picture, from the low 7 bits of its first byte (0 for unknown codes).
#pragma once

int shapebitdepth(const void *picture);
