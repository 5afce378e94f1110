// The sound options and their screen.
#include "fesound.h"

#include "audio.h"
#include "debugprint.h"
#include "fe.h"
#include "feflow.h"
#include "fepointer.h"
#include "fescreen.h"
#include "fewidget.h"
#include "fedraw.h"
#include "install.h"
#include "loadfile.h"
#include "sndstream.h"

#include <cstdio>
#include <cstring>

// The acceleration option is the renderer a person chooses: on (the default) games are drawn
// through the 3D card's driver, off through the 8-bit software renderer.
int32_t FE_accelOption = 1, FE_accelFlag = 0;

namespace {

debugchannel soundchannel = {0};

constexpr const char *optionsFile = "options.bin";

const FE_FlowEntry flowTable[] = {{"SETUP", 2}, {nullptr, 0}};

// The labels stand in the order of the option's values, 0 for OFF and 1 for ON, because the
// spinner's value goes into FE_accelOption unchanged when the screen closes.
FE_SpinnerDef accelSpinner = {"LFIELDAID", "RFIELDAID", "ACCELOPTION", 0, 0, 1, nullptr, {"OFF", "ON"}};

struct Slider {
    const char *name;
    int32_t *volume;
};
// The screen walks this table both to set the bars and to read them back. sliderChanged compares
// the same names, so a renamed bar must change in both places.
const Slider sliders[] = {
    {"MUSIC", &AUDIO_musicVolume},
    {"SFX", &AUDIO_sfxVolume},
    {"CROWD", &AUDIO_crowdVolume},
    {"ANNOUNCER", &AUDIO_announcerVolume},
};

// A slider moved: its volume follows, and is heard at once.
void sliderChanged(FELAYOUTSTRUCT *bar) {
    auto *volume = static_cast<int32_t *>(bar->userData);
    // A bar still at the position its volume maps to changes nothing, so a full volume of 65536,
    // which maps to 15, is not rewritten here as 65535.
    if (!volume || bar->value == FESOUND_Position(*volume)) return;
    *volume = bar->value * FESOUND_STEP;
    if (std::strcmp(bar->name, "MUSIC") == 0) {
        AUDIO_Command(AUDIO_MUSICVOLUME, 0);
    } else if (std::strcmp(bar->name, "SFX") == 0) {
        FE_PlaySound(FE_SND_ACCEPT);
    } else if (std::strcmp(bar->name, "CROWD") == 0) {
        AUDIO_Command(AUDIO_CROWDVOLUME, 0);
        AUDIO_PlaySfxAtVolume(5, AUDIO_Level(AUDIO_crowdVolume, 111));
    } else if (std::strcmp(bar->name, "ANNOUNCER") == 0) {
        AUDIO_Command(AUDIO_GAMEVOLUMES, 0);
    }
}

} // namespace

int FESOUND_Position(int32_t volume) {
    // The division rounds down, so 5000 / 4369 is position 1. Full volume, 65536, gives 15, and
    // the clamp holds values outside the scale at the end positions.
    const int p = volume / FESOUND_STEP;
    return p < 0 ? 0 : p >= FESOUND_POSITIONS ? FESOUND_POSITIONS - 1 : p;
}

int FESOUND_LoadOptions() {
    char path[INSTALL_RESULTSIZE];
    std::snprintf(path, sizeof path, "%s", INSTALL_DataPath(optionsFile));
    if (!fileexists(path)) return 0;
    // The size is checked before the read because the buffer below holds exactly 20 bytes. A
    // missing file has already returned without a message.
    if (const int32_t size = getfilesize(path); size != FESOUND_FILESIZE) {
        debugprintf(&soundchannel, 0, "[FE] %s holds %d bytes, not %d; the defaults stay\n", path,
                    int(size), int(FESOUND_FILESIZE));
        return 0;
    }
    uint8_t bytes[FESOUND_FILESIZE];
    FESOUND_Options o;
    if (!loadfileadrquiet(path, bytes, FESOUND_FILESIZE) ||
        !FESOUND_ParseOptions(bytes, FESOUND_FILESIZE, &o)) {
        debugprintf(&soundchannel, 0, "[FE] %s holds values out of range; the defaults stay\n", path);
        return 0;
    }
    // Nothing is assigned until the whole file has parsed, so a bad file leaves all the settings
    // as they were. The commands below are given no volume, which is why the globals are set
    // first.
    AUDIO_musicVolume = o.music;
    AUDIO_sfxVolume = o.sfx;
    AUDIO_crowdVolume = o.crowd;
    AUDIO_announcerVolume = o.announcer;
    FE_accelOption = o.accel;
    FE_accelFlag = 0;
    AUDIO_Command(AUDIO_MUSICVOLUME, 0);
    AUDIO_Command(AUDIO_CROWDVOLUME, 0);
    // A stream that is playing keeps the volume it was started with.
    if (!AUDIO_streamBusy()) SNDstreamvol(AUDIO_Level(AUDIO_announcerVolume, 111));
    return 1;
}

int FESOUND_SaveOptions() {
    const int32_t values[5] = {AUDIO_musicVolume, AUDIO_sfxVolume, AUDIO_crowdVolume,
                               AUDIO_announcerVolume, FE_accelOption};
    uint8_t bytes[FESOUND_FILESIZE];
    // Each value is written low byte first, whatever the machine's own order: 4369 (0x1111)
    // becomes 11 11 00 00 and 65536 becomes 00 00 01 00. The order of the values must match
    // FESOUND_Options.
    for (int i = 0; i < 5; i++)
        for (int b = 0; b < 4; b++) bytes[4 * i + b] = uint8_t(uint32_t(values[i]) >> (8 * b));
    char path[INSTALL_RESULTSIZE];
    std::snprintf(path, sizeof path, "%s", INSTALL_DataPath(optionsFile));
    if (savefileadrquiet(path, bytes, FESOUND_FILESIZE) == FESOUND_FILESIZE) return 1;
    debugprintf(&soundchannel, 0, "[FE] the sound options could not be written to %s\n", path);
    return 0;
}

int FESOUND_SoundScreen(int) {
    if (!FE_OpenScreen("zsound", "sound.fel")) return 0;
    accelSpinner.value = FE_accelOption == 1 ? 1 : 0;
    FE_BindSpinners(&accelSpinner, 1);
    for (const Slider &s : sliders) {
        if (FELAYOUTSTRUCT *bar = FE_FindNode(FE_root, s.name)) {
            bar->userData = s.volume;
            bar->onChange = sliderChanged;
        }
        FE_SetScrollBar(s.name, FESOUND_POSITIONS, FESOUND_Position(*s.volume));
    }
    FE_HideNodeByName(FE_root, "HELP");
    FE_HideNodeByName(FE_root, "HELPOVERLAY");
    FE_quitCheck = 0;

    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        // Forward and back both lead to screen 2 and neither discards a change, since leaving the
        // loop by any break reaches the saving code below.
        if (code == FE_NAV_FORWARD || code == FE_NAV_BACK) {
            FE_GotoScreen(2);
            break;
        }
        if (FE_CheckFlowTable(flowTable)) break;
        // A negative value is taken to mean that the help overlay is hidden. Opening it moves the
        // input root to the overlay, so closing it must give the root back to SCREEN1.
        if (FE_GetNodeValue("HELPOVERLAY") < 0) {
            if (FE_FocusPressed("HELP")) {
                FE_ShowNodeByName(FE_root, "HELPOVERLAY");
                FE_SetInputRootByName("HELPOVERLAY");
                FE_MarkAllDirty();
            }
        } else if (FE_FocusPressed("OKBUTTON")) {
            FE_HideNodeByName(FE_root, "HELPOVERLAY");
            FE_SetInputRootByName("SCREEN1");
            FE_MarkAllDirty();
        }
        FE_Frame();
    }

    // The bars are read once more, which settles each volume on a whole step: 65536 leaves this
    // screen as 65535. A negative reading leaves the volume alone.
    for (const Slider &s : sliders) {
        const int p = FE_GetScrollBarValue(s.name);
        if (p >= 0) *s.volume = p * FESOUND_STEP;
    }
    FE_accelOption = accelSpinner.value;
    FESOUND_SaveOptions();
    FE_quitCheck = 1;
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
