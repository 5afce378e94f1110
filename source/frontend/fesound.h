// The sound options: the four volumes and the acceleration option kept in "options.bin"
// (the main menu reads it as it opens), and the sound screen (screen 65) that sets them
// with four sliders and a spinner and writes the file as it closes.
#pragma once

#include "femanifest.h"

#include <cstddef>
#include <cstdint>

int FESOUND_SoundScreen(int index);

// "options.bin": five little-endian 32-bit values, music, effects, crowd and announcer
// volume (16.16 fractions 0..1) and the acceleration option, in this record's order.
constexpr int32_t FESOUND_FILESIZE = 20;
constexpr int32_t FESOUND_FULL = 0x10000;
struct FESOUND_Options {
    int32_t music, sfx, crowd, announcer, accel;
};
static_assert(sizeof(FESOUND_Options) == FESOUND_FILESIZE);
static_assert(offsetof(FESOUND_Options, music) == 0 && offsetof(FESOUND_Options, sfx) == 4 &&
              offsetof(FESOUND_Options, crowd) == 8 && offsetof(FESOUND_Options, announcer) == 12 &&
              offsetof(FESOUND_Options, accel) == 16);
// The acceleration option, and the flag kept beside it (cleared when the file is read). The
// option chooses the renderer of the games the program starts: 1 (the default) the 3D card,
// 0 the software renderer.
extern int32_t FE_accelOption, FE_accelFlag;

// The options from the file's bytes: 1 when they hold exactly 20 bytes, every volume in
// 0..1 and the acceleration option 0 or 1; else 0 and out is left alone.
int FESOUND_ParseOptions(const uint8_t *bytes, int32_t size, FESOUND_Options *out);
// The main menu's reading: a good file sets the volumes and the option, tells the audio
// front the music and crowd volumes and, unless a stream holds its own volume, sets the
// stream's volume from the announcer's. 1 when the file was applied.
int FESOUND_LoadOptions();
// Writes the current volumes and option; 1 when the 20 bytes were written.
int FESOUND_SaveOptions();

// A slider of 16 positions: position p is the volume p x 4369.
constexpr int32_t FESOUND_STEP = 0x1111;
constexpr int FESOUND_POSITIONS = 16;
int FESOUND_Position(int32_t volume);

inline constexpr FE_ManifestEntry FE_soundEntries[] = {
    {"SCREEN1", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"MUSIC", FE_HORZSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"SFX", FE_HORZSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"CROWD", FE_HORZSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"ANNOUNCER", FE_HORZSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"LFIELDAID", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RFIELDAID", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"ACCELOPTION", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "OFF"},
    {"HELP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"HELPOVERLAY", FE_OVERLAY, 0, 0, -1, FE_DIALOG, {"OKBUTTON", nullptr, nullptr}, 0, nullptr},
    {"OKBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestSound = FE_MakeManifest("sound", FE_soundEntries);
