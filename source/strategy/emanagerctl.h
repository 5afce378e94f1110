// The manager overlay's controls: the table of named widgets (which is also the layout's
// manifest), the sliding panels, the button groups that turn clicks into strategy commands,
// and the text colours. Everything fixed is a constexpr table here; what changes while a
// game is played lives in EMANAGER_state and in the bound records of emanagerctl.cpp.
#pragma once

#include "emanager.h"
#include "femanifest.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

struct FELAYOUTSTRUCT;

// ---------------------------------------------------------------------------------------
// Widgets, in table order; a widget is known by its index here.

constexpr int EMANAGER_WIDGETS = 278;
inline constexpr const char *EMANAGER_widgetNames[EMANAGER_WIDGETS] = {
    "OFFENSE", "DEFENSE", "ZQLOGO", "OFFCONTROLGRP", "OFFBASERUNGRP", "OFFROSTGRP",
    "OFFROSTEXTGRP", "OFFDEFPITCHGRP", "OFFDEFPOSGRP", "OFFDEFROSTGRP", "OFFSTART", "OFFSTOP",
    "OFFAUTOBUTTON", "OFFSB", "OFFSBSMALL", "OFFSTATS", "OFFTODAY", "OFFSITUATION",
    "OFFEXTENDED", "OFFBATTING", "OFFDEFENSE", "OFFBULLPEN", "OFFDEFSB", "OFFDEFLINEUP",
    "OFFDEFBENCH", "OFFDEFPITCHER", "OFFSWINGGRP", "OFFBUNTGRP", "OFFRUNNERSGRP",
    "OFFSTRATEGYGRP", "OFFLEADOFFGRP", "OFFZONEGRP", "OFFSWING", "OFFBUNT", "OFFRUNNERS",
    "OFFSTRATEGY", "OFFSWINGCONTACT", "OFFSWINGNORMAL", "OFFSWINGPOWER", "OFFSWINGTAKE",
    "OFFBUNTSAC", "OFFBUNTFORHIT", "OFFBUNTSQ", "OFFBUNTSS", "OFFLOOKFORGRP", "OFFLOOKFOR1",
    "OFFLOOKFOR2", "OFFLOOKFOR3", "OFFLOOKFOR4", "OFFSTEAL2ND", "OFFSTEAL3RD", "OFFSTEALHOME",
    "OFFLEADOFF1A", "OFFLEADOFF1N", "OFFLEADOFF1C", "OFFLEADOFF2A", "OFFLEADOFF2N",
    "OFFLEADOFF2C", "OFFLEADOFF3A", "OFFLEADOFF3N", "OFFLEADOFF3C", "OFFRUN1A", "OFFRUN1N",
    "OFFRUN1C", "OFFRUN2A", "OFFRUN2N", "OFFRUN2C", "OFFRUN3A", "OFFRUN3N", "OFFRUN3C",
    "OFFSTRATSACFLY", "OFFSTRATHITRUN", "OFFSTRATMOVERUN", "OFFSTRATSWING", "OFFZONEK",
    "OFFZONEUR", "OFFZONEUL", "OFFZONELL", "OFFZONELR", "OFFHCHARTL", "OFFHCHARTC",
    "OFFHCHARTR", "OFFHZONEK", "OFFHZONEUL", "OFFHZONEUR", "OFFHZONELL", "OFFHZONELR",
    "OFFHFIELDL", "OFFHFIELDC", "OFFHFIELDR", "OFFDEFPITCH", "OFFDEFPITCHZONE", "OFFDEFFIELD",
    "OFFDEFFIELD1B", "OFFDEFFIELD2B", "OFFDEFFIELD3B", "OFFDEFFIELDSS", "OFFDEFFIELDLF",
    "OFFDEFFIELDCF", "OFFDEFFIELDRF", "OFFCONTROLREST", "OFFCONTROLMIN", "OFFCONTROLUP",
    "OFFCONTROLDOWN", "OFFBASERUNREST", "OFFBASERUNMIN", "OFFBASERUNUP", "OFFBASERUNDOWN",
    "OFFROSTREST", "OFFROSTMIN", "OFFROSTUP", "OFFROSTDOWN", "OFFDEFPITCHREST",
    "OFFDEFPITCHMIN", "OFFDEFPOSREST", "OFFDEFPOSMIN", "OFFDEFROSTREST", "OFFDEFROSTMIN",
    "OFFSCOREGRP", "OFFTEAMTOP", "OFFTEAMBOTTOM", "OFFSCORETOP", "OFFSCOREBOTTOM",
    "OFFINNINGTOP", "OFFINNINGBOTTOM", "OFFCOUNTTOP", "OFFCOUNTBOTTOM", "OFFREADYGRP",
    "DEFREADYGRP", "DEFCONTROLGRP", "DEFROSTGRP", "DEFALIGNGRP", "DEFOFFHCHARTGRP",
    "DEFOFFROSTGRP", "DEFSTART", "DEFSTOP", "DEFAUTOBUTTON", "DEFSB", "DEFLINEUP", "DEFDEFENSE",
    "DEFBULLPEN", "DEFOFFLINEUP", "DEFOFFBENCH", "DEFOFFPITCHER", "DEFPITCH1", "DEFPITCH2",
    "DEFPITCH3", "DEFPITCH4", "DEFSPDPITCH1", "DEFSPDPITCH2", "DEFSPDPITCH3", "DEFSPDPITCH4",
    "DEFPITCHOFFSPD", "DEFPITCHNORMAL", "DEFPITCHPOWER", "DEFPITCHOVTHROW", "DEFCONTROLREST",
    "DEFCONTROLMIN", "DEFCONTROLUP", "DEFCONTROLDOWN", "DEFROSTREST", "DEFROSTMIN", "DEFZONEK",
    "DEFZONEPO", "DEFZONET", "DEFZONETR", "DEFZONETL", "DEFZONEB", "DEFZONEBL", "DEFZONEBR",
    "DEFZONEL", "DEFZONER", "DEFBZONET", "DEFBZONETR", "DEFBZONETL", "DEFBZONEB", "DEFBZONEBL",
    "DEFBZONEBR", "DEFBZONEL", "DEFBZONER", "DEFALIGNREST", "DEFALIGNMIN", "DEFALIGNUP",
    "DEFALIGNDOWN", "DEFRUNNER1N", "DEFRUNNER1C", "DEFRUNNER1P", "DEFRUNNER2N", "DEFRUNNER2C",
    "DEFRUNNER2P", "DEFRUNNER3N", "DEFRUNNER3C", "DEFRUNNER3P", "DEFPITCH", "DEFPITCHZONE",
    "DEFFIELD", "DEFFIELD1B", "DEFFIELD2B", "DEFFIELD3B", "DEFFIELDSS", "DEFFIELDLF",
    "DEFFIELDCF", "DEFFIELDRF", "DEFIFFIELD", "DEFIFFIELD1B", "DEFIFFIELD2B", "DEFIFFIELD3B",
    "DEFIFFIELDSS", "DEFIFBUTTON", "DEFOFBUTTON", "DEFFIELDGRP", "DEFIFFIELDGRP",
    "DEFALIGNDEPIFN", "DEFALIGNDEPIFD", "DEFALIGNDEPIFS", "DEFALIGNPOSIFN", "DEFALIGNPOSIFDP",
    "DEFALIGNPOSIFGL", "DEFALIGNPOSIFB", "DEFALIGNPOSIFCR", "DEFALIGNPOSIFC", "DEFALIGNATTIFN",
    "DEFALIGNATTIFR", "DEFALIGNATTIFL", "DEFALIGNDEPOFN", "DEFALIGNDEPOFD", "DEFALIGNDEPOFS",
    "DEFALIGNPOSOFSU", "DEFALIGNPOSOFSR", "DEFALIGNPOSOFSL", "DEFALIGNPOSOFDR",
    "DEFALIGNPOSOFDL", "DEFALIGNPOSOFC", "DEFALIGNATTOFN", "DEFALIGNATTOFR", "DEFALIGNATTOFL",
    "DEFOFFEXP", "DEFOFFHCHARTL", "DEFOFFHCHARTC", "DEFOFFHCHARTR", "DEFOFFHFIELDL",
    "DEFOFFHFIELDC", "DEFOFFHFIELDR", "DEFOFFROSTREST", "DEFOFFROSTMIN", "DEFOFFSB",
    "DEFOFFHZONEK", "DEFOFFHZONEUL", "DEFOFFHZONEUR", "DEFOFFHZONELL", "DEFOFFHZONELR",
    "REMOTECHATGRP", "LOCALCHATGRP", "REMOTECHAT", "LOCALCHAT", "OFFCHATBUTTON",
    "DEFCHATBUTTON", "DEFSCOREGRP", "DEFTEAMTOP", "DEFTEAMBOTTOM", "DEFSCORETOP",
    "DEFSCOREBOTTOM", "DEFINNINGTOP", "DEFINNINGBOTTOM", "DEFCOUNTTOP", "DEFCOUNTBOTTOM",
    "PITCHTYPEGRP", "REMOTEPAUSEGRP", "MOUSE", "PINCHGRP", "ZONEGRP", "DEBUGGRP", "DEBUG1",
    "DEBUG2", "DEBUG3", "DEBUG4", "DEBUG5", "DEBUG6",
};

// The index of a widget by name; in a constant expression a name that is not in the table
// does not compile. EMANAGER_WIDGET forces that everywhere.
// (Compared a character at a time up to the first that differs: a constant expression that
// looks up hundreds of names stays well inside every compiler's limit of evaluation steps.)
constexpr int EMANAGER_W(std::string_view name) {
    for (int i = 0; i < EMANAGER_WIDGETS; i++) {
        const char *w = EMANAGER_widgetNames[i];
        size_t k = 0;
        while (k < name.size() && w[k] == name[k]) k++;
        if (k == name.size() && w[k] == '\0') return i;
    }
    throw "not a manager overlay widget";
}
#define EMANAGER_WIDGET(name) (std::integral_constant<int, EMANAGER_W(name)>::value)
constexpr int EMANAGER_NONE = -1;

// ---------------------------------------------------------------------------------------
// Panels: fixed part of each record, then the two fields that change.

struct EMANAGER_PanelDef {
    int32_t anchored;     // moved with the bottom of the screen
    int32_t page;         // 1 offence, 0 defence, 2 shown by a flag of its own
    int32_t widget;
    int32_t highest;      // the fully shown state
    int32_t offsets[3];   // vertical offset of states 0, 1, 2
    int32_t buttons[4];   // REST, MIN, UP, DOWN (-1 none)
};
struct EMANAGER_Panel {
    EMANAGER_PanelDef def;
    int32_t state;
    int32_t homeY;
};
constexpr int EMANAGER_PANELS = 14;
constexpr int EMANAGER_LAYOUTHEIGHT = 480; // the layout is drawn for a screen this high

namespace emanager_detail {
constexpr EMANAGER_PanelDef panel(int anchored, int page, std::string_view widget, int highest,
                                  std::array<int, 3> offsets, std::string_view buttons) {
    EMANAGER_PanelDef d{anchored, page, EMANAGER_W(widget), highest,
                        {offsets[0], offsets[1], offsets[2]}, {-1, -1, -1, -1}};
    if (buttons.empty()) return d;
    // The buttons are named after the panel's widget less its "GRP".
    const std::string_view stem = widget.substr(0, widget.size() - 3);
    constexpr std::string_view suffix[4] = {"REST", "MIN", "UP", "DOWN"};
    const int count = buttons == "all" ? 4 : 2;
    for (int k = 0; k < count; k++) {
        char name[32] = {};
        size_t n = 0;
        for (char c : stem) name[n++] = c;
        for (char c : suffix[k]) name[n++] = c;
        d.buttons[k] = EMANAGER_W(std::string_view(name, n));
    }
    return d;
}
} // namespace emanager_detail

inline constexpr EMANAGER_PanelDef EMANAGER_panelDefs[EMANAGER_PANELS] = {
    emanager_detail::panel(1, 1, "OFFENSE", 0, {0, 0, 0}, ""),
    emanager_detail::panel(1, 1, "OFFCONTROLGRP", 2, {176, 85, 0}, "all"),
    emanager_detail::panel(1, 1, "OFFBASERUNGRP", 2, {176, 85, 0}, "all"),
    emanager_detail::panel(1, 1, "OFFROSTGRP", 2, {176, 85, 0}, "all"),
    emanager_detail::panel(0, 1, "OFFDEFPITCHGRP", 1, {-144, 0, 0}, "two"),
    emanager_detail::panel(0, 1, "OFFDEFPOSGRP", 1, {-144, 0, 0}, "two"),
    emanager_detail::panel(0, 1, "OFFDEFROSTGRP", 1, {-144, 0, 0}, "two"),
    emanager_detail::panel(1, 2, "OFFROSTEXTGRP", 0, {0, 0, 0}, ""),
    emanager_detail::panel(1, 0, "DEFENSE", 0, {0, 0, 0}, ""),
    emanager_detail::panel(1, 0, "DEFCONTROLGRP", 2, {166, 105, 0}, "all"),
    emanager_detail::panel(1, 0, "DEFALIGNGRP", 2, {166, 105, 0}, "all"),
    emanager_detail::panel(1, 0, "DEFROSTGRP", 1, {166, 0, 0}, "two"),
    emanager_detail::panel(0, 0, "DEFOFFROSTGRP", 1, {-153, 0, 0}, "two"),
    emanager_detail::panel(0, 2, "DEFOFFHCHARTGRP", 0, {0, 0, 0}, ""),
};

// ---------------------------------------------------------------------------------------
// Button groups

enum EMANAGER_GroupMode : uint8_t {
    EMANAGER_RADIO,       // one choice; the chosen button ignores clicks
    EMANAGER_TOGGLERADIO, // one choice or none: the chosen button clicked again clears it
    EMANAGER_BITMASK,     // any set of the buttons' bits
    EMANAGER_CYCLE,       // one button shown; a click shows the next
    EMANAGER_PERBUTTON,   // each button flips its own variable
};
enum EMANAGER_Callback : uint8_t {
    EMANAGER_CB_NONE,
    EMANAGER_CB_PANELS,    // the data panels are refilled
    EMANAGER_CB_TAB,       // the control tab changed
    EMANAGER_CB_SWING,     // linked resets of the offensive calls
    EMANAGER_CB_BUNT,
    EMANAGER_CB_STRATEGY,
    EMANAGER_CB_RUNNERS,   // the runners' go flags kept consistent
    EMANAGER_CB_PITCHOUT,  // a pitch-out resets the pitch
    EMANAGER_CB_ALIGNMENT, // the field panel's alignment
    EMANAGER_CB_FIELDPAGE,
    EMANAGER_CB_HOLD,
};

struct EMANAGER_ButtonDef {
    int32_t base;  // the per-button toggle's own base id; else the group's
    int32_t value;
    int32_t widget;
    int32_t mask;  // the bits a bitmask button keeps (0: no exclusion)
};
constexpr int EMANAGER_GROUPBUTTONS = 32;
struct EMANAGER_GroupDef {
    EMANAGER_GroupMode mode;
    uint8_t send;        // the variable goes out as a strategy command after a click
    uint8_t exclusion;   // per-button exclusion masks
    uint8_t highlight;   // the chosen button is shown pressed
    int32_t variable;    // word index of the choice in EMANAGER_State
    EMANAGER_Callback afterClick;
    int32_t count;
    EMANAGER_ButtonDef buttons[EMANAGER_GROUPBUTTONS];
};
constexpr int EMANAGER_GROUPS = 32;

#define EMANAGER_WORD(field) int32_t(offsetof(EMANAGER_State, field) / 4)

namespace emanager_detail {
struct B {
    std::string_view name;
    int value;
    int mask = 0;
    int base = -2; // -2: the group's base
};
template <size_t N>
constexpr EMANAGER_GroupDef group(EMANAGER_GroupMode mode, int send, int base, int32_t variable,
                                  EMANAGER_Callback cb, const B (&b)[N], int exclusion = 0) {
    EMANAGER_GroupDef g{mode, uint8_t(send), uint8_t(exclusion), 1, variable, cb, int32_t(N), {}};
    for (size_t i = 0; i < N; i++)
        g.buttons[i] = {b[i].base == -2 ? base : b[i].base, b[i].value, EMANAGER_W(b[i].name),
                        b[i].mask};
    return g;
}
} // namespace emanager_detail

// Group indices the code names.
enum : int {
    EMANAGER_G_ROSTERPAGE,
    EMANAGER_G_STATSMODE,
    EMANAGER_G_EXTENDED,
    EMANAGER_G_OPPONENTS,
    EMANAGER_G_TAB,
    EMANAGER_G_SWING,
    EMANAGER_G_BUNT,
    EMANAGER_G_LOOKFOR,
    EMANAGER_G_RUNNERS,
    EMANAGER_G_LEADOFF1,
    EMANAGER_G_LEADOFF2,
    EMANAGER_G_LEADOFF3,
    EMANAGER_G_RUNNING1,
    EMANAGER_G_RUNNING2,
    EMANAGER_G_RUNNING3,
    EMANAGER_G_STRATEGY,
    EMANAGER_G_ZONE,
    EMANAGER_G_PITCH,
    EMANAGER_G_EFFORT,
    EMANAGER_G_LOCATION,
    EMANAGER_G_DEFROSTER,
    EMANAGER_G_BATTINGPAGE,
    EMANAGER_G_IFDEPTH,
    EMANAGER_G_IFPOSITION,
    EMANAGER_G_IFATTITUDE,
    EMANAGER_G_OFDEPTH,
    EMANAGER_G_OFPOSITION,
    EMANAGER_G_OFATTITUDE,
    EMANAGER_G_FIELDPAGE,
    EMANAGER_G_HOLD1,
    EMANAGER_G_HOLD2,
    EMANAGER_G_HOLD3,
};

namespace emanager_detail {
constexpr std::array<EMANAGER_GroupDef, EMANAGER_GROUPS> groups() {
    constexpr auto R = EMANAGER_RADIO;
    constexpr auto C = EMANAGER_CYCLE;
    return {
        group(R, 0, -1, EMANAGER_WORD(rosterPage), EMANAGER_CB_PANELS,
              {B{"OFFBATTING", 0}, B{"OFFDEFENSE", 4}, B{"OFFBULLPEN", 5}}),
        group(R, 0, -1, EMANAGER_WORD(statsMode), EMANAGER_CB_PANELS,
              {B{"OFFSTATS", 1}, B{"OFFSITUATION", 3}, B{"OFFTODAY", 2}}),
        group(EMANAGER_TOGGLERADIO, 0, 0, EMANAGER_WORD(extended), EMANAGER_CB_PANELS,
              {B{"OFFEXTENDED", 1}}),
        group(R, 0, -1, EMANAGER_WORD(opponentsPage), EMANAGER_CB_PANELS,
              {B{"OFFDEFLINEUP", 6}, B{"OFFDEFBENCH", 7}, B{"OFFDEFPITCHER", 8}}),
        group(R, 0, -1, EMANAGER_WORD(controlTab), EMANAGER_CB_TAB,
              {B{"OFFSWING", 0}, B{"OFFBUNT", 1}, B{"OFFRUNNERS", 2}, B{"OFFSTRATEGY", 3}}),
        group(R, 1, 2, EMANAGER_WORD(swing), EMANAGER_CB_SWING,
              {B{"OFFSWINGCONTACT", 3}, B{"OFFSWINGNORMAL", 4}, B{"OFFSWINGPOWER", 5},
               B{"OFFSWINGTAKE", 6}}),
        group(R, 1, 8, EMANAGER_WORD(bunt), EMANAGER_CB_BUNT,
              {B{"OFFBUNTSAC", 9}, B{"OFFBUNTFORHIT", 10}, B{"OFFBUNTSQ", 11}, B{"OFFBUNTSS", 12}}),
        group(EMANAGER_BITMASK, 1, 4096, EMANAGER_WORD(lookFor), EMANAGER_CB_NONE,
              {B{"OFFLOOKFOR1", 1}, B{"OFFLOOKFOR2", 2}, B{"OFFLOOKFOR3", 4}, B{"OFFLOOKFOR4", 8}}),
        group(EMANAGER_PERBUTTON, 1, 14, EMANAGER_WORD(runner), EMANAGER_CB_RUNNERS,
              {B{"OFFSTEAL2ND", 15, 0, 14}, B{"OFFSTEAL3RD", 18, 0, 17},
               B{"OFFSTEALHOME", 21, 0, 20}}),
        group(C, 1, 25, EMANAGER_WORD(leadOff[0]), EMANAGER_CB_NONE,
              {B{"OFFLEADOFF1N", 25}, B{"OFFLEADOFF1C", 26}, B{"OFFLEADOFF1A", 24}}),
        group(C, 1, 30, EMANAGER_WORD(leadOff[1]), EMANAGER_CB_NONE,
              {B{"OFFLEADOFF2N", 30}, B{"OFFLEADOFF2C", 31}, B{"OFFLEADOFF2A", 29}}),
        group(C, 1, 35, EMANAGER_WORD(leadOff[2]), EMANAGER_CB_NONE,
              {B{"OFFLEADOFF3N", 35}, B{"OFFLEADOFF3C", 36}, B{"OFFLEADOFF3A", 34}}),
        group(C, 1, 40, EMANAGER_WORD(running[0]), EMANAGER_CB_NONE,
              {B{"OFFRUN1N", 40}, B{"OFFRUN1C", 41}, B{"OFFRUN1A", 39}}),
        group(C, 1, 45, EMANAGER_WORD(running[1]), EMANAGER_CB_NONE,
              {B{"OFFRUN2N", 45}, B{"OFFRUN2C", 46}, B{"OFFRUN2A", 44}}),
        group(C, 1, 50, EMANAGER_WORD(running[2]), EMANAGER_CB_NONE,
              {B{"OFFRUN3N", 50}, B{"OFFRUN3C", 51}, B{"OFFRUN3A", 49}}),
        group(R, 1, 53, EMANAGER_WORD(strategy), EMANAGER_CB_STRATEGY,
              {B{"OFFSTRATSACFLY", 54}, B{"OFFSTRATHITRUN", 55}, B{"OFFSTRATMOVERUN", 56},
               B{"OFFSTRATSWING", 57}}),
        group(EMANAGER_BITMASK, 1, 768, EMANAGER_WORD(zone), EMANAGER_CB_NONE,
              {B{"OFFZONEK", 1, 1}, B{"OFFZONEUR", 2, 22}, B{"OFFZONEUL", 4, 14},
               B{"OFFZONELL", 8, 28}, B{"OFFZONELR", 16, 26}},
              1),
        group(R, 1, 60, EMANAGER_WORD(pitch), EMANAGER_CB_NONE,
              {B{"DEFPITCH1", 60}, B{"DEFPITCH2", 61}, B{"DEFPITCH3", 62}, B{"DEFPITCH4", 63}}),
        group(R, 1, 73, EMANAGER_WORD(effort), EMANAGER_CB_NONE,
              {B{"DEFPITCHOFFSPD", 72}, B{"DEFPITCHNORMAL", 73}, B{"DEFPITCHPOWER", 74},
               B{"DEFPITCHOVTHROW", 75}}),
        group(R, 1, 78, EMANAGER_WORD(location), EMANAGER_CB_PITCHOUT,
              {B{"DEFZONEK", 78},   B{"DEFZONEPO", 69},  B{"DEFZONET", 79},   B{"DEFZONETR", 80},
               B{"DEFZONETL", 81},  B{"DEFZONEB", 82},   B{"DEFZONEBL", 83},  B{"DEFZONEBR", 84},
               B{"DEFZONEL", 85},   B{"DEFZONER", 86},   B{"DEFBZONET", 87},  B{"DEFBZONETR", 88},
               B{"DEFBZONETL", 89}, B{"DEFBZONEB", 90},  B{"DEFBZONEBL", 91}, B{"DEFBZONEBR", 92},
               B{"DEFBZONEL", 93},  B{"DEFBZONER", 94}}),
        group(R, 0, -1, EMANAGER_WORD(defenceRosterPage), EMANAGER_CB_PANELS,
              {B{"DEFLINEUP", 9}, B{"DEFDEFENSE", 10}, B{"DEFBULLPEN", 11}}),
        group(R, 0, -1, EMANAGER_WORD(battingPage), EMANAGER_CB_PANELS,
              {B{"DEFOFFLINEUP", 12}, B{"DEFOFFBENCH", 13}, B{"DEFOFFPITCHER", 14}}),
        group(C, 0, 512, EMANAGER_WORD(ifDepth), EMANAGER_CB_ALIGNMENT,
              {B{"DEFALIGNDEPIFN", 512}, B{"DEFALIGNDEPIFD", 528}, B{"DEFALIGNDEPIFS", 544}}),
        group(C, 0, 0, EMANAGER_WORD(ifPosition), EMANAGER_CB_ALIGNMENT,
              {B{"DEFALIGNPOSIFN", 0}, B{"DEFALIGNPOSIFDP", 1}, B{"DEFALIGNPOSIFGL", 2},
               B{"DEFALIGNPOSIFB", 4}, B{"DEFALIGNPOSIFCR", 5}, B{"DEFALIGNPOSIFC", 6}}),
        group(C, 1, 108, EMANAGER_WORD(ifAttitude), EMANAGER_CB_NONE,
              {B{"DEFALIGNATTIFN", 108}, B{"DEFALIGNATTIFR", 109}, B{"DEFALIGNATTIFL", 110}}),
        group(C, 0, 640, EMANAGER_WORD(ofDepth), EMANAGER_CB_ALIGNMENT,
              {B{"DEFALIGNDEPOFN", 640}, B{"DEFALIGNDEPOFD", 656}, B{"DEFALIGNDEPOFS", 672}}),
        group(C, 0, 0, EMANAGER_WORD(ofPosition), EMANAGER_CB_ALIGNMENT,
              {B{"DEFALIGNPOSOFSU", 0}, B{"DEFALIGNPOSOFSR", 1}, B{"DEFALIGNPOSOFSL", 2},
               B{"DEFALIGNPOSOFDR", 3}, B{"DEFALIGNPOSOFDL", 4}, B{"DEFALIGNPOSOFC", 5}}),
        group(C, 1, 112, EMANAGER_WORD(ofAttitude), EMANAGER_CB_NONE,
              {B{"DEFALIGNATTOFN", 112}, B{"DEFALIGNATTOFR", 113}, B{"DEFALIGNATTOFL", 114}}),
        group(C, 0, 0, EMANAGER_WORD(fieldPage), EMANAGER_CB_FIELDPAGE,
              {B{"DEFOFBUTTON", 0}, B{"DEFIFBUTTON", 1}}),
        group(C, 1, 96, EMANAGER_WORD(hold[0]), EMANAGER_CB_HOLD,
              {B{"DEFRUNNER1N", 96}, B{"DEFRUNNER1C", 97}, B{"DEFRUNNER1P", 98}}),
        group(C, 1, 100, EMANAGER_WORD(hold[1]), EMANAGER_CB_HOLD,
              {B{"DEFRUNNER2N", 100}, B{"DEFRUNNER2C", 101}, B{"DEFRUNNER2P", 102}}),
        group(C, 1, 104, EMANAGER_WORD(hold[2]), EMANAGER_CB_HOLD,
              {B{"DEFRUNNER3N", 104}, B{"DEFRUNNER3C", 105}, B{"DEFRUNNER3P", 106}}),
    };
}
} // namespace emanager_detail

inline constexpr std::array<EMANAGER_GroupDef, EMANAGER_GROUPS> EMANAGER_groupDefs =
    emanager_detail::groups();
static_assert(EMANAGER_groupDefs[EMANAGER_G_HOLD3].buttons[2].value == 106);
static_assert(EMANAGER_groupDefs[EMANAGER_G_LOCATION].count == 18);

// ---------------------------------------------------------------------------------------
// Text colours: index 0..13, also appended to the game palette at 241..254.
inline constexpr uint32_t EMANAGER_textColours[14] = {
    0x010101, 0xDCDCDC, 0xFFFF00, 0xC00000, 0x00C000, 0x6065BF, 0x6064B9,
    0xE1ECE1, 0x8890B0, 0x8890B0, 0x8890B7, 0xFF8034, 0xFF0000, 0x8D908D};
constexpr int EMANAGER_FIRSTTEXTCOLOUR = 241;

// ---------------------------------------------------------------------------------------
// The layout's manifest: every widget of the table; the buttons the code presses (group
// buttons, panel buttons, start, stop, auto, chat, the hitting chart's) carry four faces. The
// fielders' markers that are dragged may be any node.

namespace emanager_detail {
constexpr std::array<FE_ManifestEntry, EMANAGER_WIDGETS> manifest() {
    bool button[EMANAGER_WIDGETS] = {};
    const auto mark = [&button](int w) {
        if (w >= 0 && w < EMANAGER_WIDGETS) button[w] = true;
    };
    for (const EMANAGER_GroupDef &g : EMANAGER_groupDefs)
        for (int i = 0; i < g.count; i++) mark(g.buttons[i].widget);
    for (const EMANAGER_PanelDef &p : EMANAGER_panelDefs)
        for (int b : p.buttons) mark(b);
    constexpr std::string_view others[] = {
        "OFFSTART",     "OFFSTOP",      "DEFSTART",     "DEFSTOP",       "OFFAUTOBUTTON",
        "DEFAUTOBUTTON", "OFFCHATBUTTON", "DEFCHATBUTTON", "DEFOFFEXP"};
    for (std::string_view o : others) mark(EMANAGER_W(o));
    std::array<FE_ManifestEntry, EMANAGER_WIDGETS> m{};
    for (int w = 0; w < EMANAGER_WIDGETS; w++)
        m[size_t(w)] = {EMANAGER_widgetNames[w], int8_t(button[w] ? FE_BUTTON : -1), 0, 0, -1,
                        button[w] ? FE_BUTTONFACES : FE_PLAIN, {}, 0, nullptr};
    return m;
}
} // namespace emanager_detail

inline constexpr std::array<FE_ManifestEntry, EMANAGER_WIDGETS> EMANAGER_manifestEntries =
    emanager_detail::manifest();
inline constexpr FE_Manifest EMANAGER_manifest = {"emanager.fel", EMANAGER_manifestEntries.data(),
                                                  EMANAGER_WIDGETS};

// The widgets a link game's pointer may still reach while the chat line is open, besides the
// chat group itself: the offence page's list while the managed team bats, else the defence
// page's. Each holds its page's chat, start, stop and suggestion buttons, every panel's
// buttons and the page's tabs (the control tabs and the opponents' pages; on defence also the
// chart's and the field's views). Each must be focusable.
inline constexpr const char *EMANAGER_chatOffenceNodes[] = {
    "OFFCHATBUTTON",   "OFFSTART",       "OFFSTOP",        "OFFAUTOBUTTON",  "OFFSWING",
    "OFFBUNT",         "OFFRUNNERS",     "OFFSTRATEGY",    "OFFCONTROLREST", "OFFCONTROLMIN",
    "OFFCONTROLUP",    "OFFCONTROLDOWN", "OFFBASERUNREST", "OFFBASERUNMIN",  "OFFBASERUNUP",
    "OFFBASERUNDOWN",  "OFFROSTREST",    "OFFROSTMIN",     "OFFROSTUP",      "OFFROSTDOWN",
    "OFFDEFPITCHREST", "OFFDEFPITCHMIN", "OFFDEFPOSREST",  "OFFDEFPOSMIN",   "OFFDEFROSTREST",
    "OFFDEFROSTMIN",   "OFFDEFPITCHER",  "OFFDEFLINEUP",   "OFFDEFBENCH"};
inline constexpr const char *EMANAGER_chatDefenceNodes[] = {
    "DEFCHATBUTTON",  "DEFSTART",       "DEFSTOP",         "DEFAUTOBUTTON", "DEFCONTROLREST",
    "DEFCONTROLMIN",  "DEFCONTROLUP",   "DEFCONTROLDOWN",  "DEFALIGNREST",  "DEFALIGNMIN",
    "DEFALIGNUP",     "DEFALIGNDOWN",   "DEFROSTREST",     "DEFROSTMIN",    "DEFOFFROSTREST",
    "DEFOFFROSTMIN",  "DEFOFFLINEUP",   "DEFOFFBENCH",     "DEFOFFPITCHER", "DEFOFFEXP",
    "DEFIFBUTTON",    "DEFOFBUTTON"};
static_assert(std::size(EMANAGER_chatOffenceNodes) == 29 &&
              std::size(EMANAGER_chatDefenceNodes) == 22);

namespace emanager_detail {
// Every name is a widget, and every panel button of a page is in that page's list.
template <size_t N>
constexpr bool chatlist(const char *const (&names)[N], int page) {
    int widgets[N] = {};
    for (size_t k = 0; k < N; k++) widgets[k] = EMANAGER_W(names[k]);
    for (const EMANAGER_PanelDef &p : EMANAGER_panelDefs)
        for (int b : p.buttons) {
            if (b < 0 || p.page != page) continue;
            bool listed = false;
            for (int w : widgets) listed = listed || w == b;
            if (!listed) return false;
        }
    return true;
}
} // namespace emanager_detail
static_assert(emanager_detail::chatlist(EMANAGER_chatOffenceNodes, 1) &&
              emanager_detail::chatlist(EMANAGER_chatDefenceNodes, 0));

// ---------------------------------------------------------------------------------------
// The controls at run time.

// The overlay's layout root and each widget's node, bound at load (null when unbound).
extern FELAYOUTSTRUCT *EMANAGER_root;
extern FELAYOUTSTRUCT *EMANAGER_nodes[EMANAGER_WIDGETS];
inline FELAYOUTSTRUCT *EMANAGER_Node(int widget) {
    return widget >= 0 && widget < EMANAGER_WIDGETS ? EMANAGER_nodes[widget] : nullptr;
}

// A group as bound: its fixed part, the counts and values the pitcher sets, the nodes.
struct EMANAGER_ButtonGroup {
    EMANAGER_GroupDef def;
    FELAYOUTSTRUCT *nodes[EMANAGER_GROUPBUTTONS];
};
extern EMANAGER_ButtonGroup EMANAGER_groups[EMANAGER_GROUPS];
extern EMANAGER_Panel EMANAGER_panels[EMANAGER_PANELS];

// Finds every widget under root and installs the press hooks; then binds the groups.
// Answers the index of the first widget missing, -1 when all were found.
int EMANAGER_BindControls(FELAYOUTSTRUCT *root);
void EMANAGER_UnbindControls();
void EMANAGER_BindGroups();

// Panels.
void EMANAGER_RecordPanelHomes();
void EMANAGER_AnchorPanels(int height);
void EMANAGER_SetPanelState(int panel, int state);
int EMANAGER_PanelState(int widget); // -1 for a widget that is no panel
void EMANAGER_PanelButton(FELAYOUTSTRUCT *node);

// Pages, tabs and groups.
void EMANAGER_ShowPage();
void EMANAGER_ShowControlTab();
void EMANAGER_GroupClick(FELAYOUTSTRUCT *node);
void EMANAGER_RefreshGroup(int group);
void EMANAGER_RefreshAllGroups();
void EMANAGER_EnableGroup(int group, int enable);
void EMANAGER_EnableChoice(int enable, int32_t *variable, int widget, int id, int fallback);
void EMANAGER_EnableByBases();
void EMANAGER_BuildLookForButtons();
void EMANAGER_BuildPitchButtons();
void EMANAGER_ResetPitchButtons();
// The computer-suggestion buttons, once per menu: 1 offence, 0 defence.
void EMANAGER_AutoButton(int offence);
void EMANAGER_Scoreboard();
// The inning's suffix: "st", "nd", "rd" or "th".
const char *EMANAGER_InningSuffix(int inning);
void EMANAGER_SetTextColours(int text, int background);
// The link game's chat line: the chat button opens and closes it; the entry key sends the
// line typed, shows it to its sender as the peer shows it, empties the entry and typing goes
// on (an empty line closes it; 1 when sent); the peer's line is shown for a while.
void EMANAGER_ChatButton();
int EMANAGER_SendChat();
// The peer's chat line (and the line this machine sent last) shows for five seconds of the
// clock, whatever the game does meanwhile (a link game's menu holds the game's ticks);
// HidePeerChat hides it once they have passed.
void EMANAGER_ShowPeerChat(const char *text);
void EMANAGER_HidePeerChat();
// The clock's time a notice shown now for the given seconds ends (never 0), and whether
// that time has come (0 for a time of 0: nothing shown).
int32_t EMANAGER_ShownUntil(int seconds);
int EMANAGER_ShownTimeOver(int32_t until);
// While the chat line is open, the names of the nodes the pointer still reaches (the page's
// list) and their count; null while it is closed. The pointer's hit test asks it.
const char *const *EMANAGER_ChatHitNodes(int *count);

// The data and field panels' entries, filled by the panels' own module; empty ones do
// nothing.
struct EMANAGER_PanelHooks {
    void (*refreshPanels)();
    void (*alignmentChosen)(FELAYOUTSTRUCT *node);
    void (*fieldPageChosen)(FELAYOUTSTRUCT *node);
    void (*holdChosen)(FELAYOUTSTRUCT *node);
    void (*startDrag)(FELAYOUTSTRUCT *node);
    void (*hittingChart)(FELAYOUTSTRUCT *node);
};
extern EMANAGER_PanelHooks EMANAGER_panelHooks;

// The scoreboard's widgets stand in the same order on both pages, as do the numbered ones.
static_assert(EMANAGER_W("DEFCOUNTBOTTOM") - EMANAGER_W("DEFTEAMTOP") ==
              EMANAGER_W("OFFCOUNTBOTTOM") - EMANAGER_W("OFFTEAMTOP"));
static_assert(EMANAGER_W("DEFSPDPITCH4") - EMANAGER_W("DEFSPDPITCH1") == 3);
static_assert(EMANAGER_W("OFFLOOKFOR4") - EMANAGER_W("OFFLOOKFOR1") == 3);
static_assert(EMANAGER_W("DEFPITCH4") - EMANAGER_W("DEFPITCH1") == 3);
