// The pause menu's pages: the main page and its sub-pages, the camera hot keys, the rules
// that hide items for the kind of game, and the items' actions.
#pragma once

#include "pausepage.h"

#include <cstdint>

extern PAUSE_MenuPage PAUSE_mainPage;
extern PAUSE_MenuPage PAUSE_fieldingViewPage;
extern PAUSE_MenuPage PAUSE_battingViewPage;
extern PAUSE_MenuPage PAUSE_optionsPage;
extern PAUSE_MenuPage PAUSE_difficultyPage;
extern PAUSE_MenuPage PAUSE_quitPage;
extern PAUSE_MenuPage PAUSE_exitPage;
extern PAUSE_MenuPage PAUSE_controllersPage;
extern PAUSE_MenuPage PAUSE_userRecordPage;

// Main page items.
enum : int {
    PAUSE_MAININSTANTREPLAY,
    PAUSE_MAINSAVEREPLAY,
    PAUSE_MAINCHAT,
    PAUSE_MAINCONTROLLERS,
    PAUSE_MAINFIELDINGVIEW,
    PAUSE_MAINBATTINGVIEW,
    PAUSE_MAINOPTIONS,
    PAUSE_MAINRENDEROPTIONS,
    PAUSE_MAINROSTER,
    PAUSE_MAINQUIT,
    PAUSE_MAINEXIT,
    PAUSE_MAINITEMS
};
// Options page items.
enum : int {
    PAUSE_OPTDIFFICULTY,
    PAUSE_OPTRADARGUN,
    PAUSE_OPTBALLCURSOR,
    PAUSE_OPTTVCAMERA,
    PAUSE_OPTACTIONCAMERAS,
    PAUSE_OPTPITCHTYPE,
    PAUSE_OPTPITCHHAND,
    PAUSE_OPTSFXVOLUME,
    PAUSE_OPTANNOUNCERVOLUME,
    PAUSE_OPTCROWDVOLUME,
    PAUSE_OPTITEMS
};
// Difficulty page items.
enum : int {
    PAUSE_DIFFLEVEL,
    PAUSE_DIFFFIELDING,
    PAUSE_DIFFTHROW,
    PAUSE_DIFFPITCHING,
    PAUSE_DIFFBASERUNNING,
    PAUSE_DIFFSPEED,
    PAUSE_DIFFOVERLAY,
    PAUSE_DIFFPLAYERSKILL,
    PAUSE_DIFFCPUSKILL,
    PAUSE_DIFFFIELDINGAID,
    PAUSE_DIFFERRORS,
    PAUSE_DIFFITEMS
};

// The menu variables the options and difficulty pages edit, mirroring the settings.
struct PAUSE_OptionVariables {
    int32_t difficulty;
    int32_t fieldingMode, throwMode, pitchingMode, baserunningMode, gameSpeed, overlayMode,
        playerSkill, cpuSkill;
    int32_t radarGun, fieldingAid, errors, ballCursor, tvCamera, actionCameras, extra;
    int32_t pitchType, pitchHand;
};
extern PAUSE_OptionVariables PAUSE_options;

// Once per game: the menu variables from the settings, every page's items shown.
void PAUSE_PagesInit();
// Every item of the main, options and difficulty pages shown.
void PAUSE_ShowPageItems();
// The items this game cannot use hidden (as the menu opens).
void PAUSE_HideItemsForGame();
// The roster page of the in-game roster menu.
PAUSE_MenuPage *PAUSE_RosterPage();
// One of the three volume sliders of the options page.
int PAUSE_IsVolumeSlider(const PAUSE_Slider *slider);

// Item actions and page handlers.
void PAUSE_InstantReplay();
void PAUSE_QuitYes();
void PAUSE_ExitYes();
void PAUSE_UserRecordContinue();
void PAUSE_CameraPageFrame(int first);
void PAUSE_CameraHotKeys();
int PAUSE_OptionsLoad(int pressed);
void PAUSE_OptionsFrame(int first);

// The camera views of the camera pages' items, in item order (its own inverse).
extern const int8_t PAUSE_cameraViews[8];

// The controller page's handlers.
int PAUSE_ControllersInput(int pressed);
void PAUSE_ControllersFrame(int first);
void PAUSE_ControllersDraw();
