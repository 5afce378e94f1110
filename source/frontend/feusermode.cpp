// The user mode screen and the play-option presets.
#include "feusermode.h"

#include "control.h"
#include "fe.h"
#include "fedialog.h"
#include "fedraw.h"
#include "feflow.h"
#include "fepointer.h"
#include "fescreen.h"
#include "fewidget.h"
#include "league.h"
#include "userrec.h"

#include <cstdio>

// Runs the screen on which one of four play presets is chosen and, in flow list 1 with both team
// numbers below 30, the user records are switched on or off. Applying a preset always takes two
// steps in this order: CONTROL_SelectConfig, then showOptions, which reads the options word from
// FE_settings and writes its eight texts to the layout. A nonzero FE_userRecordMode decides the
// preset itself, and FEEXHIB_userModeRefresh asks the screen loop to apply it.
const char *const FEEXHIB_presetTitles[4] = {"Beginner Mode", "Rookie Mode", "Pro Mode",
                                             "All-Star Mode"};
// Raised when the screen opens and when the records dialog is accepted; the loop lowers it before
// it reapplies the preset.
int32_t FEEXHIB_userModeRefresh = 0;

namespace {

// Each option: its shift, its mask and its value texts.
struct Option {
    int shift;
    uint32_t mask;
    // Slots left out are null, which FEEXHIB_OptionText turns into an empty text.
    const char *texts[5];
};
// The fields lie side by side in bits 0 to 13 of the options word, so widening a mask means moving
// every later shift.
constexpr Option options[8] = {
    {0, 3, {"MANUAL", "CPU ASSIST", "AUTOMATIC"}},
    {2, 3, {"MANUAL", "CPU ASSIST"}},
    {4, 1, {"AFTERTOUCH OFF", "AFTERTOUCH ON"}},
    {5, 1, {"MANUAL", "AUTOMATIC"}},
    {6, 7, {"VERY SLOW", "SLOW", "NORMAL", "FAST", "VERY FAST"}},
    {9, 1, {"STATS", "HELP"}},
    {10, 3, {"BEGINNER", "ROOKIE", "PRO", "ALL-STAR"}},
    {12, 3, {"EASY", "NORMAL", "TALENTED", "LEGENDARY"}},
};

// With the word 0x2890, option 4 is shifted by 6 to 162, and 162 & 7 gives 2, "NORMAL".
int optionValue(uint32_t word, int option) {
    return int((word >> options[option].shift) & options[option].mask);
}

// The position is the preset number, so this order must match FEEXHIB_presetTitles.
const char *const presetButtons[4] = {"EASYMODE", "ROOKIEMODE", "PROMODE", "ALLSTARMODE"};

// Kept at file scope because the bound buttons hold a pointer to it.
FE_RadioGroup presetGroup;

// Copies into the node's own buffer, cutting a text that is too long; a name not in the layout is
// skipped.
void setText(const char *name, const char *text) {
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name)) {
        std::snprintf(n->textBuf, sizeof n->textBuf, "%s", text);
        n->text = n->textBuf;
        n->redrawMark = 1;
    }
}

void showOptions(int preset) {
    const uint32_t word = FE_settings.word(FE_OPTIONSWORD);
    char name[32];
    for (int i = 0; i < 8; i++) {
        std::snprintf(name, sizeof name, "OPTIONTEXT%d", i + 1);
        setText(name, FEEXHIB_OptionText(word, i));
    }
    // The mask keeps the index within the four titles.
    setText("TITLETEXT", FEEXHIB_presetTitles[preset & 3]);
}

// The user-records choice: OFF or ON, under PRO or ALL-STAR.
FE_SpinnerDef userSpinners[2] = {
    {"LUSER", "RUSER", "USERTEXT", 0, 0, 1, nullptr, {"OFF", "ON"}},
    {"LDIFF", "RDIFF", "DIFFTEXT", 0, 0, 1, nullptr, {"PRO", "ALL-STAR"}},
};

// Both conditions must hold for the records button to stay on the screen.
bool exhibitionWithClubs() {
    return FE_screenLoop.flowList == 1 && FE_settings.byte(FE_SETUPTEAM0) < 30 &&
           FE_settings.byte(FE_SETUPTEAM1) < 30;
}

// The null name ends the table.
const FE_FlowEntry flowTable[] = {{"SETUP", 2}, {nullptr, 0}};

} // namespace

const char *FEEXHIB_OptionText(uint32_t word, int option) {
    if (option < 0 || option >= 8) return "";
    const int v = optionValue(word, option);
    // Option 4 has a three-bit mask, so 5 to 7 can be read from the word and must not reach the
    // five texts.
    const char *text = v < 5 ? options[option].texts[v] : nullptr;
    return text ? text : "";
}

// Options 0, 1, 3 and 5 must be 0 and option 2 must be 1 in every preset; options 4, 6 and 7 carry
// the preset number itself.
int FEEXHIB_OptionsMatchPreset(int preset) {
    const uint32_t word = FE_settings.word(FE_OPTIONSWORD);
    return optionValue(word, 0) == 0 && optionValue(word, 1) == 0 && optionValue(word, 3) == 0 &&
           optionValue(word, 2) == 1 && optionValue(word, 5) == 0 &&
           optionValue(word, 4) == preset && optionValue(word, 6) == preset &&
           optionValue(word, 7) == preset;
}
int FEEXHIB_OptionsArePro() { return FEEXHIB_OptionsMatchPreset(2); }
int FEEXHIB_OptionsAreAllStar() { return FEEXHIB_OptionsMatchPreset(3); }

void FECONTROL_ApplyControlPreset(int preset) { CONTROL_SelectConfig(preset); }

void FEEXHIB_OnUserRecordsButton(FELAYOUTSTRUCT *) {
    FE_PlaySound(FE_SND_ACCEPT);
    // Here the user gets a notice and the record mode stays as it is.
    if (LEAGUE_AnyCreatedOffList()) {
        FE_ModalDialog("OVNOCREATE", "NOCREATEOK", nullptr, nullptr);
        return;
    }
    // One mode number is split over two spinners: 0 is OFF, 1 is ON with PRO, 2 is ON with
    // ALL-STAR. The values are set before binding because binding writes their texts.
    userSpinners[0].value = FE_userRecordMode != 0 ? 1 : 0;
    userSpinners[1].value = FE_userRecordMode == 2 ? 1 : 0;
    FE_BindSpinners(userSpinners, 2);
    // On any other answer the spinner values are dropped; the next press loads them from the mode
    // again.
    if (FE_ModalDialog("OVUSER", "USEROK", "USERCANCEL", nullptr) != 1) return;
    FEEXHIB_userModeRefresh = 1;
    if (userSpinners[0].value == 0)
        USERREC_ClearMode();
    else
        USERREC_SetMode(userSpinners[1].value ? 2 : 1);
}

int FEEXHIB_UserModeScreen(int) {
    if (!FE_OpenScreen("zlosmode", "losrmode.fel")) return 0;
    FE_ShowModeTitle("TREEFLOW");
    FEEXHIB_userModeRefresh = 1;
    if (FELAYOUTSTRUCT *u = FE_FindNode(FE_root, "USEROPT")) {
        if (exhibitionWithClubs())
            u->onPress = FEEXHIB_OnUserRecordsButton;
        else
            FE_HideNode(u);
    }
    // A stored value above 3 has no button on this screen, so Rookie is marked in its place.
    int shown = FE_settings.byte(FE_CONTROLPRESET);
    if (shown <= 3)
        CONTROL_SelectConfig(shown);
    else
        shown = 1;
    showOptions(shown);
    FE_HideNodeByName(FE_root, "HELP");
    // Clears the button pointers left from an earlier visit, whose layout has been unloaded.
    presetGroup = {};
    presetGroup.count = 4;
    presetGroup.value = shown;
    for (int i = 0; i < 4; i++) {
        // Ids equal the preset numbers, so the group's value and shown can be assigned to each
        // other directly.
        presetGroup.ids[i] = i;
        presetGroup.names[i] = presetButtons[i];
    }
    FE_BindRadioGroup(&presetGroup);

    for (bool done = false; !done;) {
        if (FEEXHIB_userModeRefresh) {
            FEEXHIB_userModeRefresh = 0;
            // The record mode dictates the preset: 1 gives Pro (2), 2 gives All-Star (3). With
            // mode 0 the preset in force is kept.
            if (FE_userRecordMode == 1) shown = 2;
            if (FE_userRecordMode == 2) shown = 3;
            CONTROL_SelectConfig(shown);
            showOptions(shown);
            presetGroup.value = shown;
            FE_RefreshRadioGroup(&presetGroup);
        }
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD) {
            FE_NextScreenInFlow();
            break;
        }
        if (code == FE_NAV_BACK) {
            // Going back with user records on ends them, so it needs a yes. On a refusal the loop
            // draws a frame itself, since continue skips the call at the bottom.
            if (FE_userRecordMode != 0 && FE_screenLoop.flowList == 1) {
                if (FE_ModalDialog("OVUSERQUIT", "USERQUITYES", "USERQUITNO", nullptr) != 1) {
                    FE_Frame();
                    continue;
                }
                USERREC_ClearMode();
            }
            FE_PrevScreenInFlow();
            break;
        }
        if (FE_CheckFlowTable(flowTable)) break;
        for (int p = 0; p < 4; p++) {
            if (p == shown || !FE_FocusPressed(presetButtons[p])) continue;
            FE_PlaySound(FE_SND_ACCEPT);
            // Choosing another preset also ends the user records, hence the warning first.
            if (FE_userRecordMode != 0 &&
                FE_ModalDialog("OVUSERWARN", "USERWARNYES", "USERWARNNO", nullptr) != 1) {
                // The radio hook has already moved the highlight to the pressed button, so a
                // refusal puts it back on the preset in force.
                presetGroup.value = shown;
                FE_RefreshRadioGroup(&presetGroup);
                break;
            }
            // Cleared before the switch, as a mode still set would pull the preset back to Pro or
            // All-Star at the next refresh.
            USERREC_ClearMode();
            CONTROL_SelectConfig(p);
            shown = p;
            showOptions(shown);
            break;
        }
        FE_Frame();
    }
    USERREC_FindUserController();
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
