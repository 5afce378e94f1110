// The pre-game options.
#include "fepreopt.h"

#include "fe.h"
#include "feflow.h"
#include "fepointer.h"
#include "feres.h"
#include "fescreen.h"
#include "fewidget.h"
#include "matchsetup.h"
#include "random.h"
#include "userrec.h"

namespace {

// Lets the player set the options of the next game through a table of spinners.
// FEMENU_PreGameOptionsScreen loads the settings bytes into plain values, copies them into the
// table and binds it, then repeats poll, dispatch, flow check and frame until a button leaves the
// screen. On the way out the spinner values go back into the settings, and the match and sky are
// prepared from them. Values and spinners are matched by index, so the rows here must stay in the
// order of the FEPREOPT enum, and each maximum must be the index of its last text.
FE_SpinnerDef spinners[FEPREOPT_COUNT] = {
    {"LINNINGS", "RINNINGS", "TEXTINNINGS", 0, 0, 4, nullptr,
     {"1 INNING", "3 INNINGS", "5 INNINGS", "7 INNINGS", "9 INNINGS"}},
    {"LFIELDAID", "RFIELDAID", "TEXTFIELDAID", 0, 0, 1, nullptr, {"OFF", "ON"}},
    {"LERRORS", "RERRORS", "TEXTERRORS", 0, 0, 1, nullptr, {"OFF", "ON"}},
    {"LRADAR", "RRADAR", "TEXTRADAR", 0, 0, 1, nullptr, {"OFF", "ON"}},
    {"LWIND", "RWIND", "TEXTWIND", 0, 0, 1, nullptr, {"OFF", "ON"}},
    {"LWEATHER", "RWEATHER", "TEXTWEATHER", 0, 0, 2, nullptr, {"CLEAR", "OVERCAST", "RANDOM"}},
    {"LTIME", "RTIME", "TEXTTIME", 0, 0, 2, nullptr, {"AFTERNOON", "NIGHT", "RANDOM"}},
    {"LDHRULE", "RDHRULE", "TEXTDHRULE", 0, 0, 2, nullptr,
     {"ALWAYS OFF", "ALWAYS ON", "LEAGUE RULES"}},
    {"LBASERUN", "RBASERUN", "TEXTBASERUN", 0, 0, 1, nullptr, {"OFF", "ON"}},
    {"LFIELDVIEW", "RFIELDVIEW", "TEXTFIELDVIEW", 0, 0, 6, nullptr,
     {"GROUND", "FIELD", "BOX", "PRESS", "AERIAL", "AUTO", "LOCKED"}},
    {"LBATVIEW", "RBATVIEW", "TEXTBATVIEW", 0, 0, 5, nullptr,
     {"GROUND", "FIELD", "BOX", "PRESS", "AERIAL", "HEAD"}},
};

// A value brought into its spinner's range: settings from an older or foreign league file
// may hold anything.
int32_t clampTo(int32_t v, int maximum) { return v < 0 ? 0 : v > maximum ? maximum : v; }

// A pressed SETUP goes to screen 2, unless FE_CheckFlowTable's own question for that name leaves
// the mode first.
const FE_FlowEntry flowTable[] = {{"SETUP", 2}, {nullptr, 0}};

} // namespace

int FEPREOPT_TitleFrame(int list) {
    switch (list) {
        case 1: case 2: return 0;
        case 20: return 1;
        case 23: case 24: return 12;
        case 13: case 14: return 6;
        case 15: case 16: case 17: return 7;
        case 18: case 19: return 2;
        default: return -1;
    }
}

void FEPREOPT_Load(int32_t v[FEPREOPT_COUNT]) {
    FE_Settings &s = FE_settings;
    v[FEPREOPT_INNINGS] = s.byte(FE_INNINGS);
    v[FEPREOPT_FIELDAID] = s.byte(FE_FIELDAIDBYTE);
    v[FEPREOPT_ERRORS] = s.byte(FE_ERRORSOPTION);
    v[FEPREOPT_RADAR] = s.byte(FE_RADARBYTE);
    v[FEPREOPT_WIND] = s.byte(FE_WINDBYTE);
    v[FEPREOPT_WEATHER] = s.byte(FE_OVERCAST);
    v[FEPREOPT_TIME] = s.byte(FE_TIMEOPTION);
    const int inforce = s.byte(FE_DHINFORCE), universal = s.byte(FE_DHUNIVERSAL);
    // Two flags make one choice: both 0 is ALWAYS OFF, both 1 is ALWAYS ON, and any other pair is
    // LEAGUE RULES.
    v[FEPREOPT_DHRULE] = inforce == 0 && universal == 0 ? 0 : inforce == 1 && universal == 1 ? 1 : 2;
    v[FEPREOPT_BASERUN] = s.byte(FE_INJURIES) != 0 ? 1 : 0;
    const int field = s.byte(FE_VIEWSIDE0);
    // The spinner has no entry for stored view 5, so it shows as 4, and 6 and 7 move down to 5 and
    // 6. FEPREOPT_Store reverses this, and a stored 5 therefore comes back as 4.
    v[FEPREOPT_FIELDVIEW] = field <= 4 ? field : field == 5 ? 4 : field - 1;
    v[FEPREOPT_BATVIEW] = s.byte(FE_VIEWSIDE1);
    // Comes last so that it covers the derived values too; an innings byte of 200 becomes 4.
    for (int i = 0; i < FEPREOPT_COUNT; i++) v[i] = clampTo(v[i], spinners[i].maximum);
}

void FEPREOPT_Store(const int32_t v[FEPREOPT_COUNT]) {
    FE_Settings &s = FE_settings;
    s.byte(FE_INNINGS) = uint8_t(v[FEPREOPT_INNINGS]);
    s.byte(FE_FIELDAIDBYTE) = uint8_t(v[FEPREOPT_FIELDAID]);
    s.byte(FE_ERRORSOPTION) = uint8_t(v[FEPREOPT_ERRORS]);
    s.byte(FE_RADARBYTE) = uint8_t(v[FEPREOPT_RADAR]);
    s.byte(FE_WINDBYTE) = uint8_t(v[FEPREOPT_WIND]);
    s.byte(FE_OVERCAST) = uint8_t(v[FEPREOPT_WEATHER]);
    s.byte(FE_TIMEOPTION) = uint8_t(v[FEPREOPT_TIME]);
    switch (v[FEPREOPT_DHRULE]) {
        case 0: s.byte(FE_DHINFORCE) = s.byte(FE_DHUNIVERSAL) = s.byte(FE_DHRULE) = 0; break;
        case 1: s.byte(FE_DHINFORCE) = s.byte(FE_DHUNIVERSAL) = s.byte(FE_DHRULE) = 1; break;
        default:
            s.byte(FE_DHINFORCE) = 1;
            s.byte(FE_DHUNIVERSAL) = 0;
            // Under league rules the rule in force depends on the league of setup team 0: league 0
            // gives 1, any other gives 0.
            s.byte(FE_DHRULE) = FERES_LeagueOfTeam(FERES_GetSetupTeam(0)) == 0 ? 1 : 0;
            break;
    }
    // Loading reduces any non-zero byte to ON, so a stored 2 is written back as 4.
    s.byte(FE_INJURIES) = v[FEPREOPT_BASERUN] ? 4 : 0;
    const int field = v[FEPREOPT_FIELDVIEW];
    s.byte(FE_VIEWSIDE0) = uint8_t(field <= 4 ? field : field + 1);
    s.byte(FE_VIEWSIDE1) = uint8_t(v[FEPREOPT_BATVIEW]);
}

int FEMENU_PreGameOptionsScreen(int) {
    if (!FE_OpenScreen("zpreopt", "preopt.fel")) return 0;
    const int returnFlow = FE_settings.byte(FE_RETURNFLOW);
    const int returnPos = FE_settings.byte(FE_RETURNFLOWPOS);
    const int frame = FEPREOPT_TitleFrame(returnFlow);
    if (frame >= 0) FE_SelectFrameByName("TREETITLE", frame);
    int32_t values[FEPREOPT_COUNT];
    FEPREOPT_Load(values);
    // Kept from before the edit, to tell afterwards whether the match must be set up again.
    const int oldInForce = FE_settings.byte(FE_DHINFORCE);
    const int oldUniversal = FE_settings.byte(FE_DHUNIVERSAL);
    for (int i = 0; i < FEPREOPT_COUNT; i++) spinners[i].value = values[i];
    FE_BindSpinners(spinners, FEPREOPT_COUNT);
    FE_HideNodeByName(FE_root, "BACK");

    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        // Forward resumes the flow at the list and position read when the screen opened.
        if (code == FE_NAV_FORWARD) {
            FE_SetFlow(returnFlow, returnPos);
            FE_GotoReturnScreen();
            break;
        }
        if (FE_CheckFlowTable(flowTable)) break;
        // Runs after the dispatch, so in this mode a click on the innings arrows is overridden
        // with entry 4, "9 INNINGS", before the frame is drawn.
        if (FE_userRecordMode != 0) FE_SetSpinnerValue(&spinners[FEPREOPT_INNINGS], 4);
        FE_Frame();
    }

    // Both ways out of the loop arrive here. The values must be stored before the steps below,
    // which read the settings again.
    for (int i = 0; i < FEPREOPT_COUNT; i++) values[i] = spinners[i].value;
    FEPREOPT_Store(values);
    // Setting up the match again is needed only when one of the two flags differs from its value
    // on opening.
    if (FE_settings.byte(FE_DHINFORCE) != oldInForce ||
        FE_settings.byte(FE_DHUNIVERSAL) != oldUniversal)
        ROSTER_SetupMatch(FERES_GetSetupTeam(0), FERES_GetSetupTeam(1));
    const int weather = FE_settings.byte(FE_OVERCAST);
    // RANDOM is settled here: when the low two bits of the random number are 0, one case in four,
    // the sky is 1 (OVERCAST), otherwise 0 (CLEAR).
    FE_PickSkyCondition(weather == 2 ? ((randnext() & 3) == 0 ? 1 : 0) : weather);
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
