// The pause menu's pages and the work behind their items.
#include "pausemenu.h"
#include "pause.h"

#include "audio.h"
#include "atbat.h"
#include "camera.h"
#include "control.h"
#include "controller.h"
#include "derby.h"
#include "exitlist.h"
#include "fe.h"
#include "fesound.h"
#include "gameblock.h"
#include "gamestate.h"
#include "hudpanels.h"
#include "keyboard.h"
#include "pbp.h"
#include "r3dmodes.h"
#include "replay.h"
#include "strategy.h"
#include "pausechat.h"
#include "pausereplay.h"
#include "submenu.h"
#include "userrec.h"

#include <algorithm>

// Builds the tables that describe the pause menu's pages and holds the callbacks and item actions
// they point to. PAUSE_options is the working copy behind the option choices: PAUSE_OptionsLoad
// fills it from the stored settings, the choices point into it, and PAUSE_OptionsFrame writes it
// back. The volume sliders bypass it and point at the audio variables themselves. Items are hidden
// by their position in the tables; PAUSE_HideItemsForGame only takes items away, so
// PAUSE_ShowPageItems is needed to bring them back.
PAUSE_OptionVariables PAUSE_options{};
// Turns an item's position on a camera page into a view number. The first five run backwards: item
// 0, Aerial Cam, is view 4 and item 4, Ground Level Cam, is view 0. From item 5 on the two numbers
// agree.
const int8_t PAUSE_cameraViews[8] = {4, 3, 2, 1, 0, 5, 6, 7};
// When set, this is called in place of exitprogram by PAUSE_ExitYes.
void (*PAUSE_exitProgram)() = nullptr;

namespace {
// Legend rows: the key glyph, a second glyph, the pad's button, the action.
using Row = const char *const[4];
// The item is chosen by ENTER on the keyboard (Red on a pad), the key the strip below the page
// names for it, and Green (D) does the same.
constexpr const char *START = "\x84", *SELECTKEY = "\x85", *BLUE = "\x80", *UPDOWN = "\x89\x88",
                     *LEFTRIGHT = "\x86 \x87", *ENTER = "\x81";

const char *const mainRows[][4] = {{START, "", "Start", "Resume Game"},
                                   {UPDOWN, "", "", "Change Selection"},
                                   {ENTER, "", "Red", "Select Item"},
                                   {BLUE, "", "Blue", "Help"}};
const char *const cameraRows[][4] = {{START, "", "Start", "Back"},
                                     {SELECTKEY, "", "Select", "Exit Menu"},
                                     {UPDOWN, "", "", "Change Selection"},
                                     {BLUE, "", "Blue", "Help"}};
const char *const optionRows[][4] = {{START, "", "Start", "Back"},
                                     {SELECTKEY, "", "Select", "Exit Menu"},
                                     {UPDOWN, "", "", "Change Selection"},
                                     {LEFTRIGHT, "", "", "Change Option"},
                                     {BLUE, "", "Triangle", "Help"}};
const char *const quitRows[][4] = {{START, "", "Start", "Back"},
                                   {SELECTKEY, "", "Select", "Exit Menu"},
                                   {UPDOWN, "", "", "Change Selection"},
                                   {ENTER, "", "Red", "Select Item"}};
const char *const userRecordRows[][4] = {{START, "", "Start", "Continue"},
                                         {UPDOWN, "", "", "Change Selection"},
                                         {ENTER, "", "Red", "Select Item"},
                                         {BLUE, "", "Blue", "Help"}};
const PAUSE_ButtonLegend mainLegend = {4, mainRows};
const PAUSE_ButtonLegend cameraLegend = {4, cameraRows};
const PAUSE_ButtonLegend optionLegend = {5, optionRows};
const PAUSE_ButtonLegend quitLegend = {4, quitRows};
const PAUSE_ButtonLegend userRecordLegend = {4, userRecordRows};

const char *const OFFON[] = {"Off", "On"};
const char *const PITCHNAMES[] = {"Fastball", "Change Up", "Sinker", "Knuckler", "Slider",
                                  "Curve",    "Screwball", "Splitter", "Random", "Real"};
// Paired by position with PITCHNAMES, so both need the same order and length: "Change Up" at index
// 1 stands for 2, and "Random" at index 8 for 14. The gaps are why this choice needs a value table
// at all.
const int32_t PITCHVALUES[] = {0, 2, 3, 4, 5, 6, 7, 8, 14, 15};
const char *const HANDNAMES[] = {"Right", "Left", "Random"};
const char *const LEVELNAMES[] = {"Beginner", "Rookie", "Pro", "All-Star", "Custom"};
const char *const FIELDNAMES[] = {"Manual", "CPU Assist", "Automatic"};
const char *const THROWNAMES[] = {"Manual", "CPU Assist"};
const char *const AFTERTOUCH[] = {"Aftertouch Off", "Aftertouch On"};
const char *const RUNNAMES[] = {"Manual", "Automatic"};
const char *const SPEEDNAMES[] = {"Very Slow", "Slow", "Normal", "Fast", "Very Fast"};
const char *const OVERLAYNAMES[] = {"Stats", "Help"};
const char *const SKILLNAMES[] = {"Beginner", "Rookie", "Pro", "All-Star"};
const char *const CPUNAMES[] = {"Easy", "Normal", "Talented", "Legendary"};

PAUSE_OptionVariables &V = PAUSE_options;
PAUSE_Choice radarChoice = {2, 0, &V.radarGun, nullptr, OFFON};
PAUSE_Choice cursorChoice = {2, 0, &V.ballCursor, nullptr, OFFON};
PAUSE_Choice tvChoice = {2, 0, &V.tvCamera, nullptr, OFFON};
PAUSE_Choice actionChoice = {2, 0, &V.actionCameras, nullptr, OFFON};
PAUSE_Choice pitchTypeChoice = {10, 0, &V.pitchType, PITCHVALUES, PITCHNAMES};
PAUSE_Choice pitchHandChoice = {3, 0, &V.pitchHand, nullptr, HANDNAMES};
// The range is 0 to 0x10000, which is one in 16.16. The slider works on the audio variable
// directly, so a new volume does not pass through PAUSE_options, and keepvolumes has to watch the
// variables to notice it.
PAUSE_Slider sfxSlider = {0, 0x10000, 0x800, 0x2000, PAUSE_FORMAT1616, PAUSE_SLIDERBAR, &AUDIO_sfxVolume};
PAUSE_Slider announcerSlider = {0, 0x10000, 0x800, 0x2000, PAUSE_FORMAT1616, PAUSE_SLIDERBAR,
                                &AUDIO_announcerVolume};
PAUSE_Slider crowdSlider = {0, 0x10000, 0x800, 0x2000, PAUSE_FORMAT1616, PAUSE_SLIDERBAR, &AUDIO_crowdVolume};

PAUSE_Choice levelChoice = {5, 0, &V.difficulty, nullptr, LEVELNAMES};
PAUSE_Choice fieldChoice = {3, 0, &V.fieldingMode, nullptr, FIELDNAMES};
PAUSE_Choice throwChoice = {2, 0, &V.throwMode, nullptr, THROWNAMES};
PAUSE_Choice pitchingChoice = {2, 0, &V.pitchingMode, nullptr, AFTERTOUCH};
PAUSE_Choice runChoice = {2, 0, &V.baserunningMode, nullptr, RUNNAMES};
PAUSE_Choice speedChoice = {5, 0, &V.gameSpeed, nullptr, SPEEDNAMES};
PAUSE_Choice overlayChoice = {2, 0, &V.overlayMode, nullptr, OVERLAYNAMES};
PAUSE_Choice playerSkillChoice = {4, 0, &V.playerSkill, nullptr, SKILLNAMES};
PAUSE_Choice cpuSkillChoice = {4, 0, &V.cpuSkill, nullptr, CPUNAMES};
PAUSE_Choice aidChoice = {2, 0, &V.fieldingAid, nullptr, OFFON};
PAUSE_Choice errorsChoice = {2, 0, &V.errors, nullptr, OFFON};

void popview();
void popaction() { PAUSE_PopPage(); }

// PAUSE_HideItemsForGame addresses these rows by the PAUSE_MAIN indices, so a row that is moved or
// added needs its index changed too. Quit and Exit to Desktop must stay after Roster, because the
// replay file case disables everything up to and including Roster.
PAUSE_MenuItem mainItems[PAUSE_MAINITEMS] = {
    {"Instant Replay", PAUSE_ITEMACTION, nullptr, PAUSE_InstantReplay},
    {"Save Replay", PAUSE_ITEMLINK, &PAUSE_replaySavePage, nullptr},
    {"Chat", PAUSE_ITEMLINK, &PAUSE_chatPage, nullptr},
    {"Select Controllers", PAUSE_ITEMLINK, &PAUSE_controllersPage, nullptr},
    {"Fielding View", PAUSE_ITEMLINK, &PAUSE_fieldingViewPage, nullptr},
    {"Batting View", PAUSE_ITEMLINK, &PAUSE_battingViewPage, nullptr},
    {"Options", PAUSE_ITEMLINK, &PAUSE_optionsPage, nullptr},
    {"Render Options", PAUSE_ITEMLINK, &R3D_renderOptionsPage, nullptr},
    {"Roster", PAUSE_ITEMLINK, &SUBMENU_rosterPage, nullptr},
    {"Quit", PAUSE_ITEMLINK, &PAUSE_quitPage, nullptr},
    {"Exit to Desktop", PAUSE_ITEMLINK, &PAUSE_exitPage, nullptr},
};

// The row number is the index into PAUSE_cameraViews, so Head Cam is kept as a hidden row:
// removing it would shift Automatic and Locked onto the wrong views.
PAUSE_MenuItem fieldingItems[8] = {
    {"Aerial Cam", PAUSE_ITEMACTION, nullptr, popview},
    {"Press Level Cam", PAUSE_ITEMACTION, nullptr, popview},
    {"Box Seat Cam", PAUSE_ITEMACTION, nullptr, popview},
    {"Field Level Cam", PAUSE_ITEMACTION, nullptr, popview},
    {"Ground Level Cam", PAUSE_ITEMACTION, nullptr, popview},
    {"Head Cam", PAUSE_ITEMHIDDEN, nullptr, popview},
    {"Automatic", PAUSE_ITEMACTION, nullptr, popview},
    {"Locked", PAUSE_ITEMACTION, nullptr, popview},
};
// Uses the same index into PAUSE_cameraViews as the fielding table, but ends after Head Cam, so
// views 6 and 7 cannot be picked here.
PAUSE_MenuItem battingItems[6] = {
    {"Aerial Cam", PAUSE_ITEMACTION, nullptr, popview},
    {"Press Level Cam", PAUSE_ITEMACTION, nullptr, popview},
    {"Box Seat Cam", PAUSE_ITEMACTION, nullptr, popview},
    {"Field Level Cam", PAUSE_ITEMACTION, nullptr, popview},
    {"Ground Level Cam", PAUSE_ITEMACTION, nullptr, popview},
    {"Head Cam", PAUSE_ITEMACTION, nullptr, popview},
};

// Rows follow the PAUSE_OPT indices by which PAUSE_HideItemsForGame disables them.
PAUSE_MenuItem optionItems[PAUSE_OPTITEMS] = {
    {"Difficulty Settings", PAUSE_ITEMLINK, &PAUSE_difficultyPage, nullptr},
    {"Radar Gun", PAUSE_ITEMCHOICE, &radarChoice, nullptr},
    {"Ball Cursor", PAUSE_ITEMCHOICE, &cursorChoice, nullptr},
    {"TV Camera mode", PAUSE_ITEMCHOICE, &tvChoice, nullptr},
    {"Action Cameras", PAUSE_ITEMCHOICE, &actionChoice, nullptr},
    {"Pitch Type", PAUSE_ITEMCHOICE, &pitchTypeChoice, nullptr},
    {"Pitch Hand", PAUSE_ITEMCHOICE, &pitchHandChoice, nullptr},
    {"SFX Volume", PAUSE_ITEMSLIDER, &sfxSlider, nullptr},
    {"Announcer Volume", PAUSE_ITEMSLIDER, &announcerSlider, nullptr},
    {"Crowd Volume", PAUSE_ITEMSLIDER, &crowdSlider, nullptr},
};
// Rows follow the PAUSE_DIFF indices, on the same terms as the option rows.
PAUSE_MenuItem difficultyItems[PAUSE_DIFFITEMS] = {
    {"Difficulty Level", PAUSE_ITEMCHOICE, &levelChoice, nullptr},
    {"Fielding Mode", PAUSE_ITEMCHOICE, &fieldChoice, nullptr},
    {"Throw Mode", PAUSE_ITEMCHOICE, &throwChoice, nullptr},
    {"Pitching Mode", PAUSE_ITEMCHOICE, &pitchingChoice, nullptr},
    {"Baserunning Mode", PAUSE_ITEMCHOICE, &runChoice, nullptr},
    {"Game Speed", PAUSE_ITEMCHOICE, &speedChoice, nullptr},
    {"Overlay Mode", PAUSE_ITEMCHOICE, &overlayChoice, nullptr},
    {"Player Skill Level", PAUSE_ITEMCHOICE, &playerSkillChoice, nullptr},
    {"CPU Skill Level", PAUSE_ITEMCHOICE, &cpuSkillChoice, nullptr},
    {"Fielding Aid", PAUSE_ITEMCHOICE, &aidChoice, nullptr},
    {"Errors", PAUSE_ITEMCHOICE, &errorsChoice, nullptr},
};

PAUSE_MenuItem quitItems[3] = {
    {"Quit?", PAUSE_ITEMTEXT, nullptr, nullptr},
    {"No", PAUSE_ITEMACTION, nullptr, popaction},
    {"Yes", PAUSE_ITEMACTION, nullptr, PAUSE_QuitYes},
};
PAUSE_MenuItem exitItems[4] = {
    {"You will lose all unsaved stats and rosters.", PAUSE_ITEMTEXT, nullptr, nullptr},
    {"Do you really want to exit?", PAUSE_ITEMTEXT, nullptr, nullptr},
    {"No", PAUSE_ITEMACTION, nullptr, popaction},
    {"Yes", PAUSE_ITEMACTION, nullptr, PAUSE_ExitYes},
};
// Cancel has to stay at index 3, where the controllers page puts the cursor when it opens this
// confirmation.
PAUSE_MenuItem userRecordItems[5] = {
    {"USER RECORD CONFIRMATION", PAUSE_ITEMTEXT, nullptr, nullptr},
    {"Continuing will disable the", PAUSE_ITEMTEXT, nullptr, nullptr},
    {"recording of user records.", PAUSE_ITEMTEXT, nullptr, nullptr},
    {"Cancel", PAUSE_ITEMACTION, nullptr, popaction},
    {"Continue", PAUSE_ITEMACTION, nullptr, PAUSE_UserRecordContinue},
};

// Starts on No, the first item below the question, so that a stray confirm does not quit the game.
void quitframe(int first) {
    if (first) PAUSE_quitPage.currentItem = 1;
}
// The same for leaving the program, where two lines of text put No at index 2.
void exitframe(int first) {
    if (first) PAUSE_exitPage.currentItem = 2;
}
// Compares the whole mask, so start pressed together with another button gives 1, not 0.
int userrecordinput(int pressed) { return pressed == PAUSE_START ? 0 : 1; }

bool ownerlocal() { return PAUSE_IsOwnerLocal() != 0; }
int sideofpage(const PAUSE_MenuPage *page) { return page == &PAUSE_fieldingViewPage ? 1 : 0; }
// Changes the live camera and the stored setting together, so the two agree. An index outside the
// view table, or a menu whose owner is not on this machine, changes nothing. Item 1 on the
// fielding page, for example, sets view 3 for side 1.
void setview(int side, int item) {
    if (item < 0 || item >= 8 || !ownerlocal()) return;
    const int view = PAUSE_cameraViews[item];
    CAMERA_SetSideView(side, view);
    FE_settings.byte(side ? FE_VIEWSIDE1 : FE_VIEWSIDE0) = uint8_t(view);
}
// A chosen camera item takes its view (the pointer may choose an item on the tick it
// reached it) and the page pops.
void popview() {
    // The page is fetched before the pop, since afterwards the current page is no longer the one
    // whose item was chosen.
    PAUSE_MenuPage *page = PAUSE_CurrentPage();
    if (page == &PAUSE_fieldingViewPage || page == &PAUSE_battingViewPage)
        setview(sideofpage(page), page->currentItem);
    PAUSE_PopPage();
}

uint32_t controlword() { return FE_settings.word(FE_OPTIONSWORD); }
// Unpacks the low 14 bits of the options word: fielding in bits 0-1, throwing 2-3, pitching 4,
// baserunning 5, speed 6-8, overlay 9, player skill 10-11, CPU skill 12-13. A word of 0x481 gives
// fielding 1 (CPU Assist), speed 2 (Normal) and player skill 1 (Rookie). The difficulty level has
// a byte of its own. PAUSE_OptionsFrame packs the same layout, so the two must change together.
void loadwordfields() {
    const uint32_t w = controlword();
    V.difficulty = FE_settings.byte(FE_CONTROLPRESET);
    V.fieldingMode = int32_t(w & 3);
    V.throwMode = int32_t((w >> 2) & 3);
    V.pitchingMode = int32_t((w >> 4) & 1);
    V.baserunningMode = int32_t((w >> 5) & 1);
    V.gameSpeed = int32_t((w >> 6) & 7);
    V.overlayMode = int32_t((w >> 9) & 1);
    V.playerSkill = int32_t((w >> 10) & 3);
    V.cpuSkill = int32_t((w >> 12) & 3);
}
} // namespace

PAUSE_MenuPage PAUSE_mainPage = {PAUSE_MAINITEMS, 0, 0, nullptr, nullptr, nullptr, nullptr,
                                 &mainLegend, mainItems};
PAUSE_MenuPage PAUSE_fieldingViewPage = {8, 0, 1, nullptr, nullptr, PAUSE_CameraPageFrame, nullptr,
                                         &cameraLegend, fieldingItems};
PAUSE_MenuPage PAUSE_battingViewPage = {6, 0, 1, nullptr, nullptr, PAUSE_CameraPageFrame, nullptr,
                                        &cameraLegend, battingItems};
// This page and the difficulty page share one load callback and one frame callback, as both edit
// the same PAUSE_options. Each frame therefore stores the fields of both pages, whichever is open.
PAUSE_MenuPage PAUSE_optionsPage = {PAUSE_OPTITEMS, 0, 1, nullptr, PAUSE_OptionsLoad,
                                    PAUSE_OptionsFrame, nullptr, &optionLegend, optionItems};
PAUSE_MenuPage PAUSE_difficultyPage = {PAUSE_DIFFITEMS, 0, 1, nullptr, PAUSE_OptionsLoad,
                                       PAUSE_OptionsFrame, nullptr, &optionLegend, difficultyItems};
PAUSE_MenuPage PAUSE_quitPage = {3, 0, 1, nullptr, nullptr, quitframe, nullptr, &quitLegend, quitItems};
PAUSE_MenuPage PAUSE_exitPage = {4, 0, 1, nullptr, nullptr, exitframe, nullptr, &quitLegend, exitItems};
PAUSE_MenuPage PAUSE_userRecordPage = {5, 0, 1, nullptr, userrecordinput, nullptr, nullptr,
                                       &userRecordLegend, userRecordItems};

// ---------------------------------------------------------------------------------------
// Set-up and the items a game hides

void PAUSE_PagesInit() {
    V.radarGun = FE_settings.byte(FE_RADARBYTE);
    V.fieldingAid = FE_settings.byte(FE_FIELDAIDBYTE);
    V.errors = FE_settings.byte(FE_ERRORSOPTION);
    PAUSE_ShowPageItems();
}

// Passes -1 in place of an item index to enable the whole page. Without this, items disabled for
// one game would stay disabled in the next.
void PAUSE_ShowPageItems() {
    PAUSE_EnableItem(&PAUSE_mainPage, -1);
    PAUSE_EnableItem(&PAUSE_optionsPage, -1);
    PAUSE_EnableItem(&PAUSE_difficultyPage, -1);
}

PAUSE_MenuPage *PAUSE_RosterPage() { return &SUBMENU_rosterPage; }

// Recognises the sliders by address, so a copy of one does not count, and null gives 0.
int PAUSE_IsVolumeSlider(const PAUSE_Slider *s) {
    return s && (s == &sfxSlider || s == &announcerSlider || s == &crowdSlider) ? 1 : 0;
}

// Each rule only disables, so the rules add up, their order does not matter and an item stays only
// if no rule removes it. What was disabled by an earlier call stays so until PAUSE_ShowPageItems
// runs.
void PAUSE_HideItemsForGame() {
    PAUSE_MenuPage *main = &PAUSE_mainPage, *opt = &PAUSE_optionsPage, *diff = &PAUSE_difficultyPage;
    const bool link = GAME_linkGame != 0, manager = EMANAGER_IsOn() != 0;
    const bool userrec = FE_settings.word(FE_USERRECMODE) != 0;
    const bool between = PAUSE_BetweenPlays() != 0, file = PAUSE_ReplayFileShown() != 0;
    if (userrec) PAUSE_DisableItem(opt, PAUSE_OPTDIFFICULTY);
    // With the TV camera on, neither side's view is offered for choice.
    if (FE_settings.byte(FE_TVCAMERA)) {
        PAUSE_DisableItem(main, PAUSE_MAINFIELDINGVIEW);
        PAUSE_DisableItem(main, PAUSE_MAINBATTINGVIEW);
    }
    // A derby keeps the pitch type and hand options that other games lose, unless
    // DERBY_spareOption is set. In return it drops what needs two full teams, such as fielding,
    // throwing and baserunning. The between-plays tests apply only to the other games.
    if (GAME_state[GAME_DERBY]) {
        pitchTypeChoice.count = 10;
        for (int i : {PAUSE_MAINCONTROLLERS, PAUSE_MAINROSTER, PAUSE_MAINFIELDINGVIEW, PAUSE_MAINCHAT})
            PAUSE_DisableItem(main, i);
        PAUSE_DisableItem(opt, PAUSE_OPTTVCAMERA);
        PAUSE_DisableItem(opt, PAUSE_OPTACTIONCAMERAS);
        for (int i : {PAUSE_DIFFFIELDING, PAUSE_DIFFTHROW, PAUSE_DIFFBASERUNNING, PAUSE_DIFFCPUSKILL,
                      PAUSE_DIFFFIELDINGAID, PAUSE_DIFFERRORS})
            PAUSE_DisableItem(diff, i);
        if (DERBY_spareOption) {
            PAUSE_DisableItem(opt, PAUSE_OPTPITCHTYPE);
            PAUSE_DisableItem(opt, PAUSE_OPTPITCHHAND);
        }
    } else {
        if (link) {
            PAUSE_DisableItem(main, PAUSE_MAINEXIT);
            if (!between) PAUSE_DisableItem(main, PAUSE_MAINCONTROLLERS);
            if (manager) {
                PAUSE_DisableItem(main, PAUSE_MAINCHAT);
                PAUSE_DisableItem(opt, PAUSE_OPTDIFFICULTY);
                PAUSE_DisableItem(main, PAUSE_MAININSTANTREPLAY);
                PAUSE_DisableItem(main, PAUSE_MAINSAVEREPLAY);
            } else {
                // Without the manager mode the difficulty page stays reachable in a link game, so
                // game speed alone is taken off it. With the manager mode the link to the whole
                // page goes instead.
                PAUSE_DisableItem(diff, PAUSE_DIFFSPEED);
            }
        } else {
            PAUSE_DisableItem(main, PAUSE_MAINCHAT);
        }
        if (!between) {
            // Mid-play the replay would start from a play that has not ended.
            PAUSE_DisableItem(main, PAUSE_MAININSTANTREPLAY);
            PAUSE_DisableItem(main, PAUSE_MAINSAVEREPLAY);
            // Quit is kept while a replay file is shown, here and in the manager rule below,
            // because the last rule of this function then removes everything down to Roster.
            if (!file) PAUSE_DisableItem(main, PAUSE_MAINQUIT);
        }
        if (manager && !EMANAGER_IsMenuOpen() && !file) PAUSE_DisableItem(main, PAUSE_MAINQUIT);
        PAUSE_DisableItem(opt, PAUSE_OPTPITCHTYPE);
        PAUSE_DisableItem(opt, PAUSE_OPTPITCHHAND);
        // Roster needs both conditions: a pause between plays and a pitch kind of 13.
        if (!(between && GAME_state[GAME_PITCHKIND] == 13)) PAUSE_DisableItem(main, PAUSE_MAINROSTER);
        if (!manager) PAUSE_DisableItem(opt, PAUSE_OPTTVCAMERA);
    }
    // With no recorded frames there is nothing to play back or save, in a derby as in any other
    // game.
    if (REPLAY_FrameCount() == 0) {
        PAUSE_DisableItem(main, PAUSE_MAININSTANTREPLAY);
        PAUSE_DisableItem(main, PAUSE_MAINSAVEREPLAY);
    }
    if (manager) {
        PAUSE_DisableItem(main, PAUSE_MAINROSTER);
        PAUSE_DisableItem(opt, PAUSE_OPTDIFFICULTY);
        PAUSE_DisableItem(main, PAUSE_MAINCONTROLLERS);
    }
    if (file)
        for (int i = 0; i <= PAUSE_MAINROSTER; i++) PAUSE_DisableItem(main, i);
}

// ---------------------------------------------------------------------------------------
// Item actions

void PAUSE_InstantReplay() {
    PAUSE_MenuState &m = PAUSE_menu;
    // While this flag is set, PAUSE_CameraHotKeys ignores its keys and buttons.
    m.instantReplay = 1;
    PAUSE_ResetReplayPanel();
    PAUSE_SetRepeatMask(0x5F);
    // Taken before playback starts, so that it holds the camera mode of the game and not one set
    // for the replay.
    m.savedDirectorMode = CAMERA_state.mode;
    REPLAY_StartPlayback();
    // The replay comment is added only when little speech time is left, so that it does not pile
    // up behind a longer announcement.
    if (PBP_SpeechTime() < 5) {
        PBP_Hold();
        PBP_SetSituation(24);
        PBP_SetCaption("ReplayComment");
        ReplayComment();
        PBP_Hold();
    }
    PAUSE_CloseMenu();
}

// Only marks the game as abandoned and closes the menu; the game is not torn down here.
void PAUSE_QuitYes() {
    GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
    PAUSE_CloseMenu();
}

void PAUSE_ExitYes() {
    // Counted ahead of both ways out, so the count stands even if the exit call does not return.
    PAUSE_journal.exits++;
    if (PAUSE_exitProgram) {
        PAUSE_exitProgram();
        return;
    }
    exitprogram();
}

// The controllers page has handed the players over before it asks for confirmation, so all that
// remains is to end the user record mode and close the menu.
void PAUSE_UserRecordContinue() {
    USERREC_ClearMode();
    PAUSE_CloseMenu();
}

// ---------------------------------------------------------------------------------------
// Camera views

void PAUSE_CameraPageFrame(int first) {
    PAUSE_MenuPage *page = PAUSE_CurrentPage();
    if (page != &PAUSE_fieldingViewPage && page != &PAUSE_battingViewPage) return;
    const int side = sideofpage(page);
    if (first) {
        const int view = CAMERA_GetSideViewRaw(side);
        // Searches the view table backwards, from view to item: view 4 puts the cursor on item 0.
        // A hidden row is passed over, and when no row matches the cursor stays where it was.
        for (int i = 0; i < page->itemCount; i++)
            if (PAUSE_cameraViews[i] == view && !(page->items[i].kind & PAUSE_ITEMHIDDEN))
                page->currentItem = int8_t(i);
        // Leaving here keeps the act of opening the page from changing the view.
        return;
    }
    setview(side, page->currentItem);
}

// Steps the active side's view by a controller button, or picks one directly by key. Nothing
// happens during an instant replay, while a camera blend is running, or in a director phase other
// than 0 and 1.
void PAUSE_CameraHotKeys() {
    if (PAUSE_menu.instantReplay || CAMERA_GetBlendClock() != -1) return;
    const int phase = CAMERA_GetDirectorPhase();
    if (phase != 0 && phase != 1) return;
    const int batting = GAME_state[GAME_BATTINGSIDE];
    // Phase 0 belongs to the batting side and phase 1 to the other. With side 1 batting, phase 1
    // makes side 0 active.
    const int active = phase == 0 ? batting : 1 - batting;
    const bool derby = GAME_state[GAME_DERBY] != 0;
    const int batter = derby ? ATBAT_BatterController() : -1;
    for (int s = 0; s < 8; s++) {
        const int side = CONTROLLER_Side(s);
        // In a derby only the batter's controller counts; otherwise any controller on a team does.
        if (derby ? s != batter : side == CONTROLLER_SIDENONE) continue;
        if (!CONTROL_Test(CONTROLLER_Record(s), 1, 49)) continue;
        // A controller of the other side may change the view only when the active side has no
        // controller of its own.
        if (side != active && CONTROLLER_SideHasController(active)) continue;
        int view = CAMERA_GetSideViewRaw(active) + 1;
        // View 5, the Head Cam, is skipped in phase 1, as it is hidden on the fielding page. From
        // view 4 the step therefore gives 5, then 6, which wraps to 0; in phase 0 it stops at 5.
        if (phase == 1 && view == 5) view++;
        if (view >= 6) view = 0;
        CAMERA_SelectSideView(active, view);
    }
    // Holding this key turns off the direct view keys below, but not the controller button above.
    if (keyheld(0x1D)) return;
    // Six consecutive key codes stand for views 0 to 5, by view number and not by menu position:
    // 0x3B gives view 0, which is Ground Level Cam, the fifth item on the pages.
    for (int k = 0; k < 6; k++)
        if (keyheld(0x3B + k)) {
            if (k == 5 && phase == 1) continue;
            CAMERA_SelectSideView(active, k);
        }
}

// ---------------------------------------------------------------------------------------
// Options and difficulty

namespace {
// The three volumes are the sound screen's options, kept in its file: a volume changed here is
// written there at once, so that the next run (and its sound screen) starts with it.
int32_t keptVolumes[3];

// The first call after a page opens only records the volumes to compare with. Later calls save
// when one has moved: going from 0x8000 to 0x8800 writes the file once, and it is not written
// again until a volume changes.
void keepvolumes(bool opened) {
    const int32_t now[3] = {AUDIO_sfxVolume, AUDIO_announcerVolume, AUDIO_crowdVolume};
    // Compared before the copy below, which would otherwise make the two sets equal every time.
    const bool same = std::equal(now, now + 3, keptVolumes);
    std::copy(now, now + 3, keptVolumes);
    if (!opened && !same) FESOUND_SaveOptions();
}
} // namespace

// Refills the working copy and always returns 1; the argument is not used. Pitch type and hand
// come from the derby's variables, everything else from the stored settings.
int PAUSE_OptionsLoad(int) {
    loadwordfields();
    V.radarGun = FE_settings.byte(FE_RADARBYTE);
    V.fieldingAid = FE_settings.byte(FE_FIELDAIDBYTE);
    V.errors = FE_settings.byte(FE_ERRORSOPTION);
    V.ballCursor = FE_settings.byte(FE_BALLCURSOR);
    V.tvCamera = FE_settings.byte(FE_TVCAMERA);
    V.actionCameras = FE_settings.byte(FE_ACTIONCAMERAS);
    V.extra = FE_settings.byte(FE_MENUEXTRA);
    V.pitchType = DERBY_pitchOption;
    V.pitchHand = DERBY_handOption;
    return 1;
}

void PAUSE_OptionsFrame(int first) {
    // The first frame only loads and takes the volumes as a baseline, so old contents of
    // PAUSE_options are not written over the settings.
    if (first) {
        PAUSE_OptionsLoad(0);
        keepvolumes(true);
        return;
    }
    // Each value is masked to its width, so one out of range cannot spill into the next field.
    // Fielding 2, throwing 1 and speed 2, with the rest 0, give 2 + 4 + 128, or 0x86.
    const uint32_t fields = uint32_t(V.fieldingMode & 3) | uint32_t(V.throwMode & 3) << 2 |
                            uint32_t(V.pitchingMode & 1) << 4 | uint32_t(V.baserunningMode & 1) << 5 |
                            uint32_t(V.gameSpeed & 7) << 6 | uint32_t(V.overlayMode & 1) << 9 |
                            uint32_t(V.playerSkill & 3) << 10 | uint32_t(V.cpuSkill & 3) << 12;
    // The bits above the 14 packed here belong to other settings and are carried over.
    FE_settings.setword(FE_OPTIONSWORD, (controlword() & ~0x3FFFu) | fields);
    CONTROL_ApplyConfig(V.difficulty);
    // Read back after the configuration is applied, so that PAUSE_options follows any change that
    // call made to the word. Otherwise stale fields could be stored over it on the next frame.
    loadwordfields();
    HUD_overlayModeHelp = V.overlayMode;
    FE_settings.byte(FE_FIELDAIDBYTE) = uint8_t(V.fieldingAid);
    FE_settings.byte(FE_ERRORSOPTION) = uint8_t(V.errors);
    if (GAME_state[GAME_DERBY]) {
        DERBY_pitchOption = uint8_t(V.pitchType);
        DERBY_handOption = uint8_t(V.pitchHand);
    }
    // The settings below are personal to this machine's player, so they are stored only when the
    // menu's owner is local. The difficulty fields above are stored whoever owns the menu.
    if (!ownerlocal()) return;
    FE_settings.byte(FE_RADARBYTE) = uint8_t(V.radarGun);
    FE_settings.byte(FE_MENUEXTRA) = uint8_t(V.extra);
    FE_settings.byte(FE_BALLCURSOR) = uint8_t(V.ballCursor);
    FE_settings.byte(FE_TVCAMERA) = uint8_t(V.tvCamera);
    FE_settings.byte(FE_ACTIONCAMERAS) = uint8_t(V.actionCameras);
    AUDIO_Command(1019, 0);
    AUDIO_Command(1021, 0);
    AUDIO_Command(1020, 0);
    keepvolumes(false);
}

