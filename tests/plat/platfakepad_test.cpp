// Fake pads asked for through QV_FAKE_PADS are attached as the joysticks start, after any
// real device, and read back through the ordinary joystick calls: each button by its number,
// the triggers as buttons 7 and 8, the stick at its ends.
#include "platjoystick.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(FakePads, AreReadAsTheirButtonsAndStickWerePressed) {
    // Before anything starts the joysticks in this process.
    setenv("QV_FAKE_PADS", "2", 1);
    ASSERT_EQ(plat_joyfakecount(), 2);
    ASSERT_GE(plat_joycount(), 2);
    const int first = plat_joycount() - 2; // the fake pads follow the real devices
    PLATJOYINFO info;
    ASSERT_EQ(plat_joyinfo(first + 1, &info), 1);
    EXPECT_STREQ(info.name, "Quorvane Fake Pad 2");
    EXPECT_EQ(info.buttons, 10);

    PLATJOYSTATE s;
    for (int button = 1; button <= 10; button++) {
        ASSERT_EQ(plat_joyfakebutton(1, button, 1), 1) << button;
        ASSERT_EQ(plat_joyread(first + 1, &s), 1);
        EXPECT_EQ(s.buttons, 1u << (button - 1)) << button;
        // The other pad is untouched.
        ASSERT_EQ(plat_joyread(first, &s), 1);
        EXPECT_EQ(s.buttons, 0u) << button;
        ASSERT_EQ(plat_joyfakebutton(1, button, 0), 1) << button;
        ASSERT_EQ(plat_joyread(first + 1, &s), 1);
        EXPECT_EQ(s.buttons, 0u) << button;
    }

    struct Stick {
        int x, y;
        uint16_t ax, ay;
    };
    for (const Stick &c :
         {Stick{-32768, 0, 0, PLATJOY_CENTRE}, Stick{32767, 32767, 0xFFFF, 0xFFFF},
          Stick{0, -32768, PLATJOY_CENTRE, 0}, Stick{0, 0, PLATJOY_CENTRE, PLATJOY_CENTRE}}) {
        ASSERT_EQ(plat_joyfakestick(0, c.x, c.y), 1);
        ASSERT_EQ(plat_joyread(first, &s), 1);
        EXPECT_EQ(s.axis[0], c.ax) << c.x << "," << c.y;
        EXPECT_EQ(s.axis[1], c.ay) << c.x << "," << c.y;
    }

    // No such pad or button.
    for (const int bad : {-1, 2}) EXPECT_EQ(plat_joyfakebutton(bad, 1, 1), 0) << bad;
    EXPECT_EQ(plat_joyfakestick(2, 0, 0), 0);
    for (const int bad : {0, 11}) EXPECT_EQ(plat_joyfakebutton(0, bad, 1), 0) << bad;
}

} // namespace
