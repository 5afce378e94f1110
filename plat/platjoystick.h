// Joysticks through SDL2: how many there are, what each has, and what each reads now.
// Axes read 0..65535 with the centre at 0x8000 and a small dead zone around it; the first
// hat reads as a point-of-view angle in hundredths of a degree.
#pragma once

#include <cstdint>

constexpr int PLATJOY_AXES = 6; // X, Y, Z, R, U, V
constexpr int PLATJOY_MAX = 16; // devices read at one time
constexpr uint16_t PLATJOY_CENTRE = 0x8000;
constexpr int PLATJOY_DEADZONE = 0x0800; // raw distance from the centre that reads as centred
constexpr uint16_t PLATJOY_POVCENTRED = 0xFFFF;

struct PLATJOYINFO {
    char name[128]; // the device's name
    int axes;       // 0..6 of X, Y, Z, R, U, V
    int buttons;    // 0..32
    int hats;
};

struct PLATJOYSTATE {
    uint16_t axis[PLATJOY_AXES]; // centred for axes the device lacks
    uint32_t buttons;            // bit n: button n + 1
    uint16_t pov;                // hundredths of a degree clockwise from up, or centred
};

// Devices attached now (at most PLATJOY_MAX).
int plat_joycount();
// 1 and the device's description, or 0 when n is not an attached device.
int plat_joyinfo(int n, PLATJOYINFO *info);
// 1 and the device's state, or 0 when it does not answer.
int plat_joyread(int n, PLATJOYSTATE *state);

// The conversions: a raw SDL axis value (-32768..32767) to 0..65535 with the dead zone,
// and an SDL hat value to a point-of-view angle.
uint16_t plat_joyaxis(int raw);
uint16_t plat_joypov(int hat);

// Fake pads, for runs driven by a script: QV_FAKE_PADS=N (1..PLATJOY_FAKEMAX) attaches N
// virtual game pads when the joysticks first start, after any real device, and the program
// finds and reads them as it would real ones. Pad k counts from 0.
constexpr int PLATJOY_FAKEMAX = 4;
// The fake pads attached.
int plat_joyfakecount();
// Button 1..10 of fake pad k (numbered as plat_joyread reports them) held or let go; 0 when
// there is no such pad or button.
int plat_joyfakebutton(int k, int button, int down);
// Fake pad k's stick at raw x, y (-32768..32767, 0 centred); 0 when there is no such pad.
int plat_joyfakestick(int k, int x, int y);
