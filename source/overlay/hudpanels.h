// The HUD's panels: the score bug, count box and field map with its runner markers, the
// short-lived numbers after a pitch or a hit, the HR and RBI box, the player boxes, the
// player line and title strip, the pause page's line score, matchup and wind panels, and
// the Home Run Derby's box, results and ground marker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Game-state bytes the HUD reads (and, for the post-game flag, writes). The score-bug side,
// the information-box flag and the ground-marker flag have places of their own among the
// record's unused bytes.
enum : int {
    HUD_GS_ATBATVIEW = 259,    // 1 between pitches while the batter is up
    HUD_GS_AFTERPLAYVIEW = 260,
    HUD_GS_PLAYRECORDED = 261, // the play under way has been recorded
    HUD_GS_POSTGAME = 266,     // 1 set by the game's end, 2 shown, 0 done
    HUD_GS_SCOREBUGSIDE = 267, // 0 score bug left and count box right; 1 swapped
    HUD_GS_INFOBOX = 268,      // the batter's and pitcher's boxes are wanted
    HUD_GS_MARKER = 286,       // the ground marker of the pitch may be shown
};

// Options of the overlays that the pause menu's option pages set (0 Stats, 1 Help; the
// landing marker off or on).
extern int32_t HUD_overlayModeHelp;
extern int32_t HUD_landingMarkerOption;

// The league's team abbreviations by team id (36 entries); "" out of range.
const char *HUD_TeamAbbreviation(int team);

// While set, every string the panels draw is added to it (for tests).
extern std::vector<std::string> *HUD_textLog;
// While set, every string placed by HUD_TextLeft, HUD_TextCentred or HUD_TextRight is added
// to it with where it went: its left edge, its top and its width by the HUD font (for tests).
struct HUD_TextSpan {
    std::string text;
    int x, y, width;
};
extern std::vector<HUD_TextSpan> *HUD_textSpans;
// Text through the text layer, left-aligned, centred or right-aligned on x by the HUD
// font's measure, each string also kept in HUD_textLog.
void HUD_LogText(const char *text);
void HUD_TextLeft(const char *text, int x, int y);
void HUD_TextCentred(const char *text, int x, int y);
void HUD_TextRight(const char *text, int x, int y);

extern int32_t HUD_hitDistance;
extern int32_t HUD_matchupPhase;

// The line score the pause menu shows, prepared when it opens.
struct HUD_LineScore {
    char headers[9][4];
    int16_t runs[2][9]; // [0] visitors, [1] home; -1 a blank cell
    int16_t totals[2][3]; // runs, hits, errors
};
extern HUD_LineScore HUD_lineScore;

void HUD_DrawScoreBug();
void HUD_DrawFieldMap(); // then the count box
void HUD_DrawCountBox();
// The centre of a world point on the field map's box (for the markers).
void HUD_FieldMapPoint(const int32_t *world, int left, int top, int width, int height, int *x,
                       int *y);
void HUD_DrawPitchSpeed(int speed, int state);
void HUD_DrawHitDistance();
void HUD_DrawHrDistance(int state);
void HUD_DrawHrRbi(int state);
void HUD_PrepareLineScore();
// The matchup panel at its own place with a line box to each line, or with its top at `top`
// and its lines `line` pixels apart (a line box or less, never less than the text's height,
// where the screen is short); its place, its count of lines and its height.
void HUD_DrawMatchupPanel();
void HUD_DrawMatchupPanelAt(int top, int line);
int HUD_MatchupPanelTop();
int HUD_MatchupPanelLines();
int HUD_MatchupPanelHeight(int line);
int HUD_MatchupPanelWidth(); // centred across the screen
constexpr int HUD_PANELFRAME = 2; // the black frame's thickness, outside the panel's box
void HUD_DrawWindPanel();

void HUD_DrawTitleStrip(int x, int y, int innerWidth);
void HUD_DrawPlayerBoxes(int force, int automatic, int x);
// mode: 0 a plain strip, 1 the batter's (with his average).
void HUD_DrawPlayerLine(const char *title, int actor, int x, int y, int width, int mode);

void HUD_DrawDerbyBox();
void HUD_DrawDerbyResults();
void HUD_DrawGroundMarker();
