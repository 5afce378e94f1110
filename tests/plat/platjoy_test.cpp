// A pad that SDL knows as a game controller reads its buttons in a fixed order: A, B, X, Y,
// the shoulders, the triggers, Back and Start as buttons 1..10; its direction pad steers.
#include "platjoystick.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

namespace {

TEST(GamePad, ButtonsAreNumberedByTheirRole) {
    plat_joycount();
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Quorvane Test Gamepad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick *stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr);
    ASSERT_TRUE(SDL_IsGameController(device));
    SDL_GameController *pad = SDL_GameControllerOpen(device);
    ASSERT_NE(pad, nullptr);

    PLATJOYINFO info;
    ASSERT_EQ(plat_joyinfo(device, &info), 1);
    EXPECT_EQ(info.buttons, 10);
    EXPECT_EQ(info.axes, PLATJOY_AXES);

    // Each role pressed alone, through the raw input the mapping reads it from.
    auto press = [&](SDL_GameControllerButton role) {
        SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForButton(pad, role);
        EXPECT_EQ(bind.bindType, SDL_CONTROLLER_BINDTYPE_BUTTON) << role;
        SDL_JoystickSetVirtualButton(stick, bind.value.button, 1);
        PLATJOYSTATE s;
        EXPECT_EQ(plat_joyread(device, &s), 1);
        SDL_JoystickSetVirtualButton(stick, bind.value.button, 0);
        return s;
    };
    struct Case {
        SDL_GameControllerButton role;
        uint32_t bit;
    };
    for (const Case &c :
         {Case{SDL_CONTROLLER_BUTTON_A, 0x1}, Case{SDL_CONTROLLER_BUTTON_B, 0x2},
          Case{SDL_CONTROLLER_BUTTON_X, 0x4}, Case{SDL_CONTROLLER_BUTTON_Y, 0x8},
          Case{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x10},
          Case{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x20}, Case{SDL_CONTROLLER_BUTTON_BACK, 0x100},
          Case{SDL_CONTROLLER_BUTTON_START, 0x200}, Case{SDL_CONTROLLER_BUTTON_GUIDE, 0}})
        EXPECT_EQ(press(c.role).buttons, c.bit) << c.role;
    // The direction pad moves a centred stick to its ends.
    const PLATJOYSTATE left = press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(left.axis[0], 0);
    EXPECT_EQ(left.axis[1], PLATJOY_CENTRE);
    EXPECT_EQ(left.pov, 27000);
    // Triggers pressed past half way are buttons 7 and 8.
    SDL_GameControllerButtonBind lt =
        SDL_GameControllerGetBindForAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    ASSERT_EQ(lt.bindType, SDL_CONTROLLER_BINDTYPE_AXIS);
    SDL_JoystickSetVirtualAxis(stick, lt.value.axis, 32767);
    PLATJOYSTATE s;
    ASSERT_EQ(plat_joyread(device, &s), 1);
    EXPECT_EQ(s.buttons, 0x40u);

    SDL_GameControllerClose(pad);
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(device);
}

} // namespace
