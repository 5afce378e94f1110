// The HUD's announcements: the substitution and injury notices (overlays 9 and 4), the DUE
// UP panel (overlay 14), the stat caption panel with its layout and timing, and the
// manager-mode panel (overlay 18).
#pragma once

#include <cstdint>

// The stat caption panel. HUD_SetCaptionText copies the headers (32, 16, 16 and 32
// characters at most) and the body (252) and lays the body out: characters 10 and 12 end a
// line (5 lines at most, later breaks are ignored), 9 starts a tab column (8 a line at most,
// later tabs are ignored), and lines without tab columns are word-wrapped to the panel.
constexpr int HUD_CAPTIONLINES = 5;
constexpr int HUD_CAPTIONTABS = 8;
constexpr int HUD_CAPTIONBODY = 252;
struct HUD_CaptionPanel {
    int32_t player; // the caption's actor, GAME_NONE none
    int32_t lead, hold, tail;
    char headers[4][33];
    char body[HUD_CAPTIONBODY + 1]; // the laid-out text: each line and cell terminated
    int32_t lines;
    int32_t cells[HUD_CAPTIONLINES];                  // cells (tab columns) of each line
    int16_t cellStart[HUD_CAPTIONLINES][HUD_CAPTIONTABS]; // offsets into body
    int32_t lineY[HUD_CAPTIONLINES];
    int32_t tabX[HUD_CAPTIONTABS];
    int32_t contentHeight, panelHeight;
};
extern HUD_CaptionPanel HUD_caption;

void HUD_SetCaptionText(const char *h1, const char *h2, const char *h3, const char *h4,
                        const char *body);
// What the caption builder does after HUD_SetCaptionText: the player, the counters (7
// frames in, 100 up, 6 out) and the panel shown.
void HUD_StartCaption(int actor);
// The text of cell `cell` of line `line` ("" outside the layout).
const char *HUD_CaptionCell(int line, int cell);
// The panel, unless it is hidden, the post-game flag stands or the overlays are in Help
// mode; HUD_CaptionCounters then times it (on every HUD frame, drawn or not).
void HUD_DrawCaptionPanel();
void HUD_CaptionCounters();

// The notices and the DUE UP panel (nothing at the waiting step 1).
void HUD_DrawSubstitution(int state);
// The top of a notice box `height` pixels high: centred on the screen, or ending above the
// DUE UP panel while that is shown.
int HUD_NoticeTop(int height);
// A notice box as it stands: its place, its size and the pitch of its line boxes.
struct HUD_NoticeFit {
    int32_t x, y, w, h, line;
};
// Places a notice box of `rows` line boxes, `width` wide (and no narrower than `least`):
// centred, its top from HUD_NoticeTop; while the manager's pages stand, clear of every part
// they show (open panels, the strips of those slid away, the start and page buttons), in
// the place nearest the centre, narrowed and its lines drawn closer where the whole box
// finds no room. A notice tells the manager what the game changed and is never left out:
// where even the tightest box finds no room it stands at its own place (centred, whole) over
// the page. 1 when the box stands clear (or no page is shown), 2 when it stands over the page,
// 0 for a box of no rows or width.
int HUD_FitNotice(int width, int least, int rows, HUD_NoticeFit *fit);
// The box notice overlay `type` (HUD_SUBSTITUTION or HUD_INJURY) would be drawn in now, as
// HUD_FitNotice answers for it; 0 (and a box of 0 x 0) for any other type.
int HUD_NoticeBox(int type, HUD_NoticeFit *fit);
void HUD_DrawInjury(int state);
void HUD_DrawDueUp(int state);
// The manager-mode panels.
void HUD_DrawManagerPanel();

// The booth's role code of notice i of the team's substitution queue: for the batting team
// 10 a runner, 13 a pinch hitter for the pitcher, 11 one for anyone else; otherwise by the
// fielding slot (a relief pitcher 0 through the 5th inning, 6 after, plus 50 with the
// pitcher's rating flag). -1 when the notice's slot holds no roster player.
int HUD_SubstitutionRole(int team, int i);
// 1 when lineup slot `slot` of `team` holds a roster player (notices of others are skipped).
int HUD_RosterPlayer(int team, int slot);
