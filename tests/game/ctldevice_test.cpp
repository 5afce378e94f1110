// Controller devices: the keyboard's tables through the key-state table, joysticks through
// SDL virtual devices, the button mappings and the keyboard-sharing rule.
#include "controller.h"
#include "fe.h"
#include "gameblock.h"
#include "keyboard.h"
#include "mem.h"
#include "pause.h"
#include "platjoystick.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

struct Pad {
    int axes, buttons;
};

class Devices : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!ramheapexists()) initram();
    }
    void SetUp() override {
        std::memset(&GAME_block, 0, sizeof GAME_block);
        FE_linkOption = 0;
        GAME_linkGame = 0;
        CONTROLLER_linkRole = -1;
        for (int c = 0; c < 8; c++) GAME_state[GAME_CONTROLLERSIDES + c] = 2;
        clearkeystate();
        CONTROLLER_EnableKeyboard();
        CONTROLLER_UseFullGameKeys();
        CONTROLLER_SetKeyboardArrows(1);
        CONTROLLER_ForgetJoysticks();
    }
    void TearDown() override {
        clearkeystate();
        for (SDL_Joystick *s : sticks) SDL_JoystickClose(s);
        // Indices close up behind a detached device: detach from the last.
        for (auto d = devices.rbegin(); d != devices.rend(); ++d) SDL_JoystickDetachVirtual(*d);
        CONTROLLER_ForgetJoysticks();
    }
    // Attaches virtual sticks (joysticks 0, 1, ... in that order) and enumerates them.
    void attach(std::initializer_list<Pad> pads) {
        plat_joycount(); // starts SDL's joysticks
        for (const Pad &p : pads) {
            SDL_VirtualJoystickDesc desc;
            SDL_zero(desc);
            desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            desc.type = SDL_JOYSTICK_TYPE_ARCADE_PAD;
            desc.naxes = uint16_t(p.axes);
            desc.nbuttons = uint16_t(p.buttons);
            desc.name = "Quorvane Test Stick";
            const int d = SDL_JoystickAttachVirtualEx(&desc);
            ASSERT_GE(d, 0) << SDL_GetError();
            devices.push_back(d);
            sticks.push_back(SDL_JoystickOpen(d));
            ASSERT_NE(sticks.back(), nullptr);
        }
        CONTROLLER_EnumJoysticks();
    }
    // Sets joystick j's stick (0..65535 as read) and buttons (1-based).
    void set(int j, int x, int y, std::vector<int> buttons = {}) {
        SDL_Joystick *s = sticks[size_t(j)];
        SDL_JoystickSetVirtualAxis(s, 0, Sint16(x - 32768));
        if (SDL_JoystickNumAxes(s) > 1) SDL_JoystickSetVirtualAxis(s, 1, Sint16(y - 32768));
        for (int b = 0; b < SDL_JoystickNumButtons(s); b++) SDL_JoystickSetVirtualButton(s, b, 0);
        for (int b : buttons) SDL_JoystickSetVirtualButton(s, b - 1, 1);
    }
    static void keys(std::initializer_list<int> scans) {
        clearkeystate();
        for (int s : scans) keystate[size_t(s)].store(1);
    }
    std::vector<int> devices;
    std::vector<SDL_Joystick *> sticks;
};

enum : int {
    ENTER = 0x1C,
    ESC = 0x01,
    UP = 0x48,
    LEFT = 0x4B,
    A = 0x1E,
    D = 0x20,
    S = 0x1F,
    DEL = 0x53,
    ALT = 0x38,
    CTRL = 0x1D,
    TAB = 0x0F,
    END = 0x4F,
    KEY1 = 0x02
};

TEST_F(Devices, KeyboardTables) {
    struct Case {
        std::vector<int> held;
        int game, shortkeys, buttons, want;
    };
    const Case cases[] = {
        {{ENTER, ESC}, 0, 0, 0, 0x80}, // menus: Enter is found first
        {{ESC}, 0, 0, 0, 0x100},
        {{ALT, LEFT}, 0, 0, 0, 0x08},
        {{ALT}, 0, 0, 0, 0x20},
        {{A}, 0, 0, 0, 0},
        {{A, D, UP}, 1, 0, 0, 0x51},
        {{ENTER, ESC, END, KEY1}, 1, 0, 0, 0x2B0},
        {{A, DEL}, 1, 1, 0, 0x100}, // the short table has no A
        {{TAB, CTRL}, 1, 1, 0, 0x820},
        // Shared with a pad of 1 to 3 buttons: 0x40 reads 0x20 and 0x800 reads 0x10.
        {{ALT}, 1, 0, 3, 0x20},
        {{S, UP}, 1, 0, 2, 0x11},
        {{ALT}, 1, 0, 4, 0x40},
    };
    for (const Case &c : cases) {
        clearkeystate();
        for (int s : c.held) keystate[size_t(s)].store(1);
        if (c.shortkeys)
            CONTROLLER_UseShortGameKeys();
        else
            CONTROLLER_UseFullGameKeys();
        EXPECT_EQ(CONTROLLER_ReadKeyboard(c.game, c.buttons), c.want)
            << c.held.size() << " keys, game " << c.game << " short " << c.shortkeys;
    }
    // Without the arrows switch a shared keyboard gives no directions.
    CONTROLLER_UseFullGameKeys();
    keys({UP, A});
    CONTROLLER_SetKeyboardArrows(0);
    EXPECT_EQ(CONTROLLER_ReadKeyboard(1, 4), 0x10);
    EXPECT_EQ(CONTROLLER_ReadKeyboard(1, 0), 0x11);
    // The keyboard switched off reads nothing, in both modes and through controller 0.
    CONTROLLER_SetKeyboardArrows(1);
    GAME_state[GAME_CONTROLLERSIDES + 0] = 0;
    EXPECT_EQ(CONTROLLER_ReadDevice(0, 1), 0x11);
    CONTROLLER_DisableKeyboard();
    EXPECT_EQ(CONTROLLER_ReadDevice(0, 1), 0);
    EXPECT_EQ(CONTROLLER_ReadDevice(0, 0), 0);
}

TEST_F(Devices, TheKeyboardIsSharedWhenControllerZeroHasNoSide) {
    attach({{2, 3}, {2, 6}});
    keys({ALT, A});
    // Controller 0 plays: nobody shares, the pads read their own buttons only.
    GAME_state[GAME_CONTROLLERSIDES + 0] = 0;
    GAME_state[GAME_CONTROLLERSIDES + 2] = 1;
    EXPECT_EQ(CONTROLLER_ReadDevice(0, 1), 0x50);
    EXPECT_EQ(CONTROLLER_ReadDevice(2, 1), 0);
    // Controller 0 off: controller 2 (a 6-button pad) gets the keyboard, 0 reads nothing.
    GAME_state[GAME_CONTROLLERSIDES + 0] = 2;
    EXPECT_EQ(CONTROLLER_ReadDevice(2, 1), 0x50);
    EXPECT_EQ(CONTROLLER_ReadDevice(0, 1), 0);
    EXPECT_EQ(CONTROLLER_ReadDevice(1, 1), 0);
    // Controller 1's 3-button pad shares it: Alt reads 0x20.
    GAME_state[GAME_CONTROLLERSIDES + 1] = 0;
    EXPECT_EQ(CONTROLLER_ReadDevice(1, 1), 0x30);
    // Nobody has a side: controller 1 shares.
    GAME_state[GAME_CONTROLLERSIDES + 1] = 2;
    GAME_state[GAME_CONTROLLERSIDES + 2] = 2;
    EXPECT_EQ(CONTROLLER_ReadDevice(1, 1), 0x30);
    // Without the arrows switch outside link games each device reads alone.
    CONTROLLER_SetKeyboardArrows(0);
    EXPECT_EQ(CONTROLLER_ReadDevice(0, 1), 0x50);
    EXPECT_EQ(CONTROLLER_ReadDevice(1, 1), 0);
    // Menus read the keyboard through controller 0 only.
    EXPECT_EQ(CONTROLLER_ReadDevice(0, 0), 0x20);
    EXPECT_EQ(CONTROLLER_ReadDevice(1, 0), 0);
    // Beyond controller 3, and beyond 1 with the link option, nothing.
    EXPECT_EQ(CONTROLLER_ReadDevice(4, 1), 0);
    FE_linkOption = 1;
    EXPECT_EQ(CONTROLLER_ReadDevice(2, 1), 0);
    EXPECT_EQ(CONTROLLER_DeviceIsPresent(2), 0);
    EXPECT_EQ(CONTROLLER_DeviceIsPresent(1), 1);
}

TEST_F(Devices, SticksAreUsableWithTwoAxesAndTwoButtons) {
    attach({{2, 1}, {1, 4}, {2, 10}});
    EXPECT_EQ(CONTROLLER_DeviceCount(), 2);
    for (int d : {1, 2}) {
        EXPECT_EQ(CONTROLLER_DeviceClass(d), 0) << d;
        EXPECT_EQ(CONTROLLER_DeviceIsPresent(d), 0) << d;
    }
    set(0, 0, 0, {1});
    set(1, 0, 0, {1, 2});
    EXPECT_EQ(CONTROLLER_ReadDevice(1, 1), 0);
    EXPECT_EQ(CONTROLLER_ReadDevice(2, 1), 0);
    // The usable one behind them is still joystick 2, controller 3.
    EXPECT_EQ(CONTROLLER_DeviceClass(3), 4);
    EXPECT_EQ(CONTROLLER_DeviceIsPresent(3), 1);
    set(2, 32768, 32768, {10});
    EXPECT_EQ(CONTROLLER_ReadDevice(3, 1), 0x80);
    const CONTROLLER_Joystick *r = CONTROLLER_JoystickRecord(2);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "Quorvane Test Stick");
    EXPECT_EQ(r->flags, 1 | 10 << 2);
}

TEST_F(Devices, TheStickReadsDirectionsAtItsThresholds) {
    attach({{2, 8}});
    EXPECT_EQ(CONTROLLER_DeviceClass(1), 1);
    struct Case {
        int x, y, want;
    };
    for (const Case &c :
         {Case{0, 32768, 0x8}, Case{16383, 32768, 0x8}, Case{16384, 32768, 0},
          Case{49150, 32768, 0}, Case{49151, 32768, 0x4}, Case{65535, 0, 0x5},
          Case{32768, 16383, 0x1}, Case{32768, 49151, 0x2}, Case{32768, 32768, 0}}) {
        set(0, c.x, c.y);
        EXPECT_EQ(CONTROLLER_ReadDevice(1, 1), c.want) << c.x << " " << c.y;
    }
    set(0, 32768, 32768, {2, 5});
    EXPECT_EQ(CONTROLLER_ReadDevice(1, 1), 0x240);
    EXPECT_EQ(CONTROLLER_ReadDevice(1, 0), 0x80);
}

TEST_F(Devices, ButtonMappingsByButtonCount) {
    struct Case {
        int buttons, pressed, game, want; // pressed: bit b for button b + 1
    };
    const Case cases[] = {
        {3, 0x1, 1, 0x10},     {3, 0x2, 1, 0x20},    {3, 0x3, 1, 0x40}, {2, 0x3, 0, 0x20},
        {3, 0x2, 0, 0x800},    {6, 0x4, 1, 0x800},   {6, 0x8, 1, 0x40}, {6, 0x9, 0, 0x180},
        {8, 0x2, 1, 0x40},     {9, 0x80, 1, 0x2000}, {8, 0x6, 0, 0xC0}, {10, 0x2, 1, 0x800},
        {10, 0x300, 1, 0x180}, {10, 0x5, 0, 0x180},  {10, 0x2, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CONTROLLER_MapJoystick(c.pressed << 4 | 0x5, c.buttons, c.game), c.want | 0x5)
            << c.buttons << " buttons, pressed " << c.pressed << " game " << c.game;
    EXPECT_EQ(CONTROLLER_MapJoystick(0x15, 1, 1), 0); // one button: not a controller
}

} // namespace
