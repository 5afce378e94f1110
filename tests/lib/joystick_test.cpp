// Joystick services read through an SDL virtual joystick.
#include "joystick.h"
#include "platjoystick.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <cstring>
#include <vector>

namespace {

// Checks the axis and hat conversions on plain numbers, then the joystick services against a
// virtual SDL device. The fixture attaches that device, opens it and only then calls
// initjoysticks; the tests set raw values through the open stick and read them back through the
// device index. The two members must therefore refer to the same device until a test unplugs it.
TEST(JoystickConversions, AxesHaveADeadZoneAndHatsBecomeAngles) {
    struct Axis {
        int raw;
        uint16_t read;
    };
    // Raw values move up by 0x8000, so -32768 reads 0 and 32767 reads 0xFFFF. Anything nearer to
    // zero than PLATJOY_DEADZONE reads as the centre, while the limit itself passes through
    // unscaled.
    for (const Axis &a :
         {Axis{-32768, 0}, Axis{32767, 0xFFFF}, Axis{0, 0x8000}, Axis{PLATJOY_DEADZONE - 1, 0x8000},
          Axis{-(PLATJOY_DEADZONE - 1), 0x8000}, Axis{PLATJOY_DEADZONE, 0x8000 + PLATJOY_DEADZONE},
          Axis{-PLATJOY_DEADZONE, 0x8000 - PLATJOY_DEADZONE}})
        EXPECT_EQ(plat_joyaxis(a.raw), a.read) << a.raw;
    EXPECT_EQ(plat_joypov(SDL_HAT_CENTERED), PLATJOY_POVCENTRED);
    EXPECT_EQ(plat_joypov(SDL_HAT_UP), 0);
    // Angles are hundredths of a degree clockwise from up, so right and down together is 135
    // degrees.
    EXPECT_EQ(plat_joypov(SDL_HAT_RIGHTDOWN), 13500);
    EXPECT_EQ(plat_joypov(SDL_HAT_LEFTUP), 31500);
}

class Joystick : public testing::Test {
  protected:
    void SetUp() override {
        plat_joycount(); // starts SDL's joysticks
        SDL_VirtualJoystickDesc desc;
        // Fields not set below, the callbacks among them, must be null and not stack garbage.
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        // A stick SDL has no game-controller layout for: its buttons keep their own order.
        desc.type = SDL_JOYSTICK_TYPE_ARCADE_PAD;
        desc.naxes = 6;
        desc.nbuttons = 10;
        desc.nhats = 1;
        desc.name = "Quorvane Test Pad";
        device = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device, 0) << SDL_GetError();
        stick = SDL_JoystickOpen(device);
        ASSERT_NE(stick, nullptr);
        // A count greater than the index means the services can see the new device.
        ASSERT_GT(initjoysticks(), device);
    }
    void TearDown() override {
        SDL_JoystickClose(stick);
        SDL_JoystickDetachVirtual(device);
    }
    // Sets the stick and buttons (1-based numbers) and answers the pad word.
    int pad(int x, int y, std::vector<int> buttons = {}) {
        SDL_JoystickSetVirtualAxis(stick, 0, static_cast<Sint16>(x));
        SDL_JoystickSetVirtualAxis(stick, 1, static_cast<Sint16>(y));
        // Buttons keep their state between calls, so all ten are let go before this case's are
        // pressed.
        for (int b = 0; b < 10; b++) SDL_JoystickSetVirtualButton(stick, b, 0);
        for (int b : buttons) SDL_JoystickSetVirtualButton(stick, b - 1, 1);
        // SDL applies virtual values at its next joystick update, which readjoypad has to bring
        // about since nothing here does.
        return readjoypad(device);
    }
    int device = -1;
    SDL_Joystick *stick = nullptr;
};

TEST_F(Joystick, InfoNamesTheDeviceAndItsCapabilities) {
    char name[JOYNAME_SIZE];
    // Filled without a terminator, so the string comparison holds only if the call writes its own.
    std::memset(name, 'x', sizeof name);
    int buttons = 0;
    uint32_t caps = 0;
    ASSERT_EQ(getjoystickinfo(device, name, &buttons, &caps), 1);
    EXPECT_STREQ(name, "Quorvane Test Pad");
    EXPECT_EQ(buttons, 10);
    EXPECT_EQ(caps,
              JOYCAPS_X | JOYCAPS_Y | JOYCAPS_Z | JOYCAPS_R | JOYCAPS_U | JOYCAPS_V | JOYCAPS_POV);
    EXPECT_EQ(getjoystickinfo(device, nullptr, nullptr, nullptr), 1);
    const int count = countjoysticks();
    // Valid indexes end at the count less one, so the count itself is the first to be refused.
    EXPECT_EQ(getjoystickinfo(count, name, &buttons, &caps), 0);
    uint32_t x = 0;
    EXPECT_EQ(
        readjoystick(count, nullptr, &x, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(readjoystick(-1, nullptr, &x, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
}

TEST_F(Joystick, ReadsAxesButtonsAndTheHat) {
    SDL_JoystickSetVirtualAxis(stick, 2, 32767);
    SDL_JoystickSetVirtualAxis(stick, 5, -32768);
    SDL_JoystickSetVirtualButton(stick, 0, 1);
    SDL_JoystickSetVirtualButton(stick, 9, 1);
    SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_RIGHT);
    // x and v start at 1, which is neither expected result, so a value left unwritten shows up.
    uint32_t buttons = 0, x = 1, z = 0, v = 1, pov = 0;
    ASSERT_EQ(readjoystick(device, &buttons, &x, nullptr, &z, nullptr, nullptr, &v, &pov), 1);
    // Button n sets bit n - 1: the first gives 1 and the tenth 0x200.
    EXPECT_EQ(buttons, 0x201u);
    EXPECT_EQ(x, 0x8000u);
    EXPECT_EQ(z, 0xFFFFu);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(pov, 9000u);
}

TEST_F(Joystick, PadWordsFromStickAndButtons) {
    struct Case {
        int x, y;
        std::vector<int> buttons;
        int pad;
    };
    // The thresholds are strict: a raw -8192 reads 0x6000 and gives nothing, -8193 reads 0x5FFF
    // and gives left. Buttons 5 and 8 share one bit, so holding both gives the same word as
    // either.
    const Case cases[] = {
        {0, 0, {}, 0},
        {-32768, -32768, {}, JOYPAD_LEFT | JOYPAD_UP},
        {32767, 32767, {}, JOYPAD_RIGHT | JOYPAD_DOWN},
        {0x6000 - 0x8000, 0xA000 - 0x8000, {}, 0}, // on the thresholds: nothing
        {0x6000 - 0x8000 - 1, 0xA000 - 0x8000 + 1, {}, JOYPAD_LEFT | JOYPAD_DOWN},
        {0, 0, {1}, 0x10},
        {0, 0, {2, 3, 4}, 0x40 | 0x20 | 0x80},
        {0, 0, {5}, 0x100},
        {0, 0, {8}, 0x100},
        {0, 0, {5, 8}, 0x100},
        {0, 0, {6, 7, 9, 10}, 0x200 | 0x400 | 0x8000 | 0x10000},
    };
    for (const Case &c : cases) EXPECT_EQ(pad(c.x, c.y, c.buttons), c.pad) << c.x << "," << c.y;
}

TEST_F(Joystick, AnUnpluggedDeviceDoesNotAnswer) {
    pad(0, 0, {1});
    // readjoyportxy has room for two devices only, and other sticks on the machine may push this
    // one to a higher index.
    if (device <= 1) {
        uint32_t word = 0, pos[4] = {};
        readjoyportxy(&word, pos);
        // Each device has a pair of bits here; for device 1 the mask is 0xC and button 1 alone
        // gives 0x4.
        EXPECT_EQ(word & (0x3u << (2 * device)), 0x1u << (2 * device));
        EXPECT_EQ(word & (0x3u << (8 + 2 * device)), 0x3u << (8 + 2 * device));
        EXPECT_EQ(pos[2 * device], 0x8000u);
    }
    SDL_JoystickClose(stick);
    // Cleared so that TearDown does not close the same stick twice.
    stick = nullptr;
    SDL_JoystickDetachVirtual(device);
    EXPECT_EQ(readjoypad(device), 0);
    EXPECT_EQ(getjoystickinfo(device, nullptr, nullptr, nullptr), 0);
    device = SDL_NumJoysticks() + 100; // nothing left to detach
}

} // namespace
