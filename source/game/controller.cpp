// Stand-in for the controller slots until gameplay's controllers exist.
#include "controller.h"

#include <array>
#include <cstdint>

static std::array<uint8_t, 8> controlmodes{};

void CONTROLLER_EnumJoysticks() {}

void CONTROLLER_SetAllModes(int mode) { controlmodes.fill(static_cast<uint8_t>(mode)); }
