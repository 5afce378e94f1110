// Text drawing.
#pragma once

#include <cstdint>

void textcolour(uint32_t foreground, uint32_t background);
