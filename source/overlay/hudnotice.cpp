// The notices, the DUE UP panel, the stat caption panel and the manager panel.
#include "hudnotice.h"

#include "display.h"
#include "draw.h"
#include "drawwindow.h"
#include "drv3d.h"
#include "emanager.h"
#include "fe.h"
#include "fedraw.h"
#include "gameblock.h"
#include "gamestate.h"
#include "hud.h"
#include "hudpanels.h"
#include "hudstyle.h"
#include "matchsetup.h"
#include "playerdb.h"
#include "r3dframe.h"
#include "r3dtext.h"
#include "stats.h"
#include "strategy.h"
#include "submenu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

HUD_CaptionPanel HUD_caption{};

namespace {

constexpr uint32_t BLUE = 0xFF2124D6u, BLACK = 0xFF000000u;
constexpr int PITCHER = 1, PRIMARYPOSITION = 9, UNIFORM = 6;

int L() { return HUD_LineBox(); }
int X(int v) { return HUD_ScaledX(v); }
int Y(int v) { return HUD_ScaledY(v); }
int width(const char *s) { return HUD_TextWidth(s); }

constexpr auto &textleft = HUD_TextLeft;
constexpr auto &textcentred = HUD_TextCentred;
constexpr auto &textright = HUD_TextRight;

const PLAYERDB_PlayerRatings *ratings(int team, int slot) {
    return &ROSTER_gamePlayers[size_t(team)][size_t(slot)];
}
int uniformnumber(int team, int slot) { return PLAYERDB_GetAttribute(ratings(team, slot), UNIFORM) & 0x7f; }

void fittedname(char *out, int team, int slot, int room) {
    char name[GAME_NAMEBYTES + 1];
    std::memcpy(name, GAME_block.names[team][slot], GAME_NAMEBYTES);
    name[GAME_NAMEBYTES] = 0;
    R3D_FitName(out, name, HUD_TextWidth, room, 0);
}

// A notice's box as placed: `rows` blue line boxes in a black frame. The text of line r
// stands at the returned top + r x the line pitch.
int noticebox(const HUD_NoticeFit &f, int rows) {
    HUD_MarkZone(f.x, f.y, f.w, f.h);
    HUD_FillBox(f.x, f.y, f.w, f.h, BLACK);
    for (int r = 0; r < rows; r++)
        HUD_FillRect(f.x + 2, f.y + 1 + r * f.line, f.w - 4, f.line - 1, BLUE);
    HUD_SetTextPalette(0);
    return f.y + 1 + (f.line - HUD_textHeight) / 2;
}

// The room a manager's page leaves a notice: the place nearest the screen's centre that
// crosses none of the page's boxes (kept MARGIN clear), for the box at its size, or else
// narrowed (to `least`) and with its lines closer (to the text's height and 2), the widest
// lines first. Every largest free rectangle has its top at the screen's top or a box's
// foot, its foot at the screen's foot or a box's top, and its sides at the ends of a free
// span of that band: those rectangles are tried.
constexpr int MARGIN = 4, MOSTBOXES = 64;
int fitbeside(const int (*boxes)[4], int count, int width, int least, int rows,
              HUD_NoticeFit *fit) {
    const int sw = screenwidth, sh = screenheight, line = L(), tightest = HUD_textHeight + 2;
    struct Span {
        int a, b;
    };
    int tops[MOSTBOXES + 1], feet[MOSTBOXES + 1], nt = 0, nf = 0;
    tops[nt++] = 0;
    feet[nf++] = sh;
    for (int i = 0; i < count; i++) {
        tops[nt++] = boxes[i][1] + boxes[i][3] + MARGIN;
        feet[nf++] = boxes[i][1] - MARGIN;
    }
    bool found = false;
    int bestLine = 0, bestWidth = 0;
    long bestDistance = 0;
    for (int t = 0; t < nt; t++)
        for (int f = 0; f < nf; f++) {
            const int y0 = std::max(tops[t], 0), y1 = std::min(feet[f], sh);
            if (y1 - y0 < rows * tightest + 2) continue;
            // The spans of the band [y0, y1) that no box reaches into.
            Span taken[MOSTBOXES];
            int n = 0;
            for (int i = 0; i < count; i++)
                if (boxes[i][1] - MARGIN < y1 && boxes[i][1] + boxes[i][3] + MARGIN > y0)
                    taken[n++] = {boxes[i][0] - MARGIN, boxes[i][0] + boxes[i][2] + MARGIN};
            std::sort(taken, taken + n, [](const Span &p, const Span &q) { return p.a < q.a; });
            int from = 0;
            for (int i = 0; i <= n; i++) {
                const int to = i < n ? std::min(taken[i].a, sw) : sw;
                if (to > from) {
                    const int w = std::min(width, to - from);
                    const int pitch = std::min(line, (y1 - y0 - 2) / rows);
                    if (w >= least && pitch >= tightest) {
                        const int h = rows * pitch + 2;
                        const int wantX = sw / 2 - w / 2, wantY = sh / 2 - h / 2;
                        const int x = std::clamp(wantX, from, to - w);
                        const int y = std::clamp(wantY, y0, y1 - h);
                        const long distance =
                            long(x - wantX) * (x - wantX) + long(y - wantY) * (y - wantY);
                        // The widest line pitch first, then the widest box (the whole box
                        // wins wherever it fits), then the place nearest the centre.
                        bool better = !found;
                        if (!better && pitch != bestLine)
                            better = pitch > bestLine;
                        else if (!better && w != bestWidth)
                            better = w > bestWidth;
                        else if (!better)
                            better = distance < bestDistance;
                        if (better) {
                            found = true;
                            bestLine = pitch, bestWidth = w, bestDistance = distance;
                            *fit = {x, y, w, h, pitch};
                        }
                    }
                }
                if (i < n) from = std::max(from, taken[i].b);
            }
        }
    return found ? 1 : 0;
}

// ---- caption layout ------------------------------------------------------------------

int captionwrapwidth() {
    return 2 * screenwidth / 3 - HUD_ScaledX(HUD_PictureWidth(32)) - 80;
}

bool isbreak(char c) { return c == 10 || c == 12; }

} // namespace

int HUD_NoticeTop(int height) {
    const int centred = screenheight / 2 - height / 2;
    if (!HUD_IsShown(HUD_DUEUP)) return centred;
    // The DUE UP rows stand below 5/9 of the screen and would hide the notice's last lines:
    // the box rises to end above them.
    return std::max(0, std::min(centred, screenheight * 5 / 9 - height - 4));
}

int HUD_FitNotice(int width, int least, int rows, HUD_NoticeFit *fit) {
    if (rows < 1 || width < 1) return 0;
    least = std::min(least, width);
    const int h = rows * L() + 2;
    const HUD_NoticeFit own{screenwidth / 2 - width / 2, HUD_NoticeTop(h), width, h, L()};
    // Over the manager's pages every place holds a part of them: the box stands where none
    // is, fitted to the room left when it must. Where no room is left it still stands, in
    // its own place over the page: the manager must learn of the change.
    int boxes[MOSTBOXES][4];
    const int count = HUD_IsShown(HUD_MANAGERPANEL) ? EMANAGER_PageBoxes(boxes, MOSTBOXES) : 0;
    if (count > 0 && !fitbeside(boxes, count, width, least, rows, fit)) {
        *fit = own;
        return 2;
    }
    if (count <= 0) *fit = own;
    return 1;
}

int HUD_RosterPlayer(int team, int slot) {
    if (team < 0 || team > 1 || slot < 0 || slot >= GAME_ROSTERSLOTS) return 0;
    if (slot >= ROSTER_RosterCount(team)) return 0;
    return GAME_block.names[team][slot][0] != 0 ? 1 : 0;
}

int HUD_SubstitutionRole(int team, int i) {
    const HUD_SubstitutionQueue &q = HUD_substitutionQueue;
    if (team < 0 || team > 1 || i < 0 || i >= q.count[team]) return -1;
    const int incoming = q.incoming[team][i], position = q.position[team][i];
    if (!HUD_RosterPlayer(team, incoming)) return -1;
    if (team == (GAME_state[GAME_BATTINGSIDE] & 1)) {
        auto changed = [&](int32_t actor) {
            const GAME_Actor *a = GAME_ActorAt(actor);
            return a && int(a->teamBits & GAME_TB_SLOT) == incoming &&
                   int(a->teamBits >> 5 & 1) == team && !(a->flagWord & GAME_FW_ROLECHANGED);
        };
        for (int base = 1; base <= 3; base++)
            if (changed(GAME_block.runners[base])) return 10;
        if (changed(GAME_block.batter)) return position == PITCHER ? 13 : 11;
    }
    static constexpr int bySlot[10] = {1, 0, 3, 4, 2, 5, 9, 8, 7, 12};
    if (position < 0 || position > 9) return -1;
    if (position != PITCHER) return bySlot[position];
    int code = GAME_state[GAME_INNING] >= 6 ? 6 : 0;
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(ratings(team, incoming)->w);
    if (bytes[2] & 0x10) code += 50;
    return code;
}

// ---- notices ---------------------------------------------------------------------------

namespace {
// A notice's lines shown (the presented team's queue entries whose player is on the roster:
// the first three changes, every injured player) and its place, from one placement for
// both: as wide as its widest sample lines or, fitted beside the manager's pages, no
// narrower than its lines with a name of an initial and a surname of eight wide letters.
// -1 for an overlay that is no notice.
int noticelayout(int type, int shown[HUD_QUEUESIZE], HUD_NoticeFit *fit, int *placed = nullptr) {
    char line[96];
    int n = 0, inner = 0, least = 0;
    if (type == HUD_SUBSTITUTION) {
        const int team = HUD_substitutionTeam & 1;
        const HUD_SubstitutionQueue &q = HUD_substitutionQueue;
        for (int i = 0; i < q.count[team] && n < 3; i++)
            if (HUD_RosterPlayer(team, q.incoming[team][i])) shown[n++] = i;
        std::snprintf(line, sizeof line, "%d  %s  %s", 88, "PH", "Wwwwwwwww Wwwwwwwwwww");
        inner = std::max(width(line), width("For 88 Wwwwwwwww Wwwwwwwwwww")) + X(16);
        std::snprintf(line, sizeof line, "%d  %s  %s", 88, "PH", "W. Wwwwwwww");
        least = std::max(width(line), width("For 88 W. Wwwwwwww")) + X(16);
    } else if (type == HUD_INJURY) {
        const int team = HUD_injuryTeam & 1;
        const HUD_InjuryQueue &q = HUD_injuryQueue;
        for (int i = 0; i < q.count[team] && i < HUD_QUEUESIZE; i++)
            if (HUD_RosterPlayer(team, q.slot[team][i])) shown[n++] = i;
        inner = width("Ouch Ouch Ouch, That really hurts!  Stop it!") + X(8);
        // The title clear of the emblem at the box's left, a fitted name, and each injury
        // line whole (it is not fitted).
        const int emblem = HUD_PictureWidth(team == 0 ? 32 : 73) + X(4);
        std::snprintf(line, sizeof line, "%d  %s  %s", 88, "MM", "W. Wwwwwwww");
        least = std::max(width("Injured On The Play:") + 2 * emblem, width(line));
        for (int k = 0; k < n; k++) {
            SUBMENU_InjuryLine(line, sizeof line, ratings(team, q.slot[team][shown[k]]));
            least = std::max(least, width(line));
        }
        least += X(8);
    } else {
        *fit = {};
        if (placed) *placed = 0;
        return -1;
    }
    const int how = HUD_FitNotice(inner + 4, least + 4, 1 + 2 * n, fit);
    if (placed) *placed = how;
    return n;
}
} // namespace

int HUD_NoticeBox(int type, HUD_NoticeFit *fit) {
    int shown[HUD_QUEUESIZE], placed = 0;
    noticelayout(type, shown, fit, &placed);
    return placed;
}

void HUD_DrawSubstitution(int state) {
    if (state == 1) return;
    const int team = HUD_substitutionTeam & 1;
    const HUD_SubstitutionQueue &q = HUD_substitutionQueue;
    int shown[HUD_QUEUESIZE];
    HUD_NoticeFit fit;
    const int n = noticelayout(HUD_SUBSTITUTION, shown, &fit);
    char line[96];
    const int cx = fit.x + fit.w / 2, line0 = noticebox(fit, 1 + 2 * n), pitch = fit.line;
    textcentred("Substituted", cx, line0);
    const int room = fit.w - 4 - width("88  PH  ") - X(8);
    for (int k = 0; k < n; k++) {
        const int i = shown[k];
        const int in = q.incoming[team][i], out = q.outgoing[team][i], pos = q.position[team][i];
        char position[8], name[GAME_NAMEBYTES + 3];
        SUBMENU_PositionName(pos, position);
        if (pos == PITCHER && PLAYERDB_GetAttribute(ratings(team, in), PRIMARYPOSITION) != PITCHER)
            std::strcpy(position, "PH");
        fittedname(name, team, in, room);
        char number[8];
        std::snprintf(number, sizeof number, "%d", uniformnumber(team, in));
        std::snprintf(line, sizeof line, "%s  %s  %s", number, position, name);
        textcentred(line, cx, line0 + (1 + 2 * k) * pitch);
        if (HUD_RosterPlayer(team, out)) {
            fittedname(name, team, out, room);
            std::snprintf(number, sizeof number, "%d", uniformnumber(team, out));
            std::snprintf(line, sizeof line, "For %s %s", number, name);
            textcentred(line, cx, line0 + (2 + 2 * k) * pitch);
        }
    }
}

void HUD_DrawInjury(int state) {
    if (state == 1) return;
    const int team = HUD_injuryTeam & 1;
    const HUD_InjuryQueue &q = HUD_injuryQueue;
    int shown[HUD_QUEUESIZE];
    HUD_NoticeFit fit;
    const int n = noticelayout(HUD_INJURY, shown, &fit);
    const int emblem = team == 0 ? 32 : 73;
    const int line0 = noticebox(fit, 1 + 2 * n), pitch = fit.line, W = fit.w - 4;
    // The emblem at the title's left; where the lines are drawn closer, made as small as
    // the title's line box, so that it does not cover the next line's text.
    const int ew = HUD_PictureWidth(emblem), eh = HUD_PictureHeight(emblem);
    if (pitch < L() && eh > pitch - 1)
        HUD_DrawPictureStretchedAlpha(emblem, fit.x + 2, fit.y + 1, ew * (pitch - 1) / eh,
                                      pitch - 1);
    else
        HUD_DrawPicture(emblem, fit.x + 2, fit.y + 1);
    const int cx = fit.x + fit.w / 2;
    textcentred("Injured On The Play:", cx, line0);
    for (int k = 0; k < n; k++) {
        const int slot = q.slot[team][shown[k]];
        char position[8], name[GAME_NAMEBYTES + 3], line[96];
        HUD_PositionLabel(position, team, slot);
        fittedname(name, team, slot, std::min(W / 2, W - width("88  MM  ") - X(8)));
        std::snprintf(line, sizeof line, "%d  %s  %s", uniformnumber(team, slot), position, name);
        textcentred(line, cx, line0 + (1 + 2 * k) * pitch);
        SUBMENU_InjuryLine(line, sizeof line, ratings(team, slot));
        textcentred(line, cx, line0 + (2 + 2 * k) * pitch);
    }
}

// ---- DUE UP ----------------------------------------------------------------------------

void HUD_DrawDueUp(int) {
    const int side = GAME_state[GAME_BATTINGSIDE] & 1;
    const int gap = width(" ");
    const int cols[7] = {width("MM"),  width("888"),  width("Wwwwwwwww Wwwwwwwwwww"),
                         width(".888"), width("0-10"), width("20 HR"), width("20 RBI")};
    int total = 0;
    for (int c : cols) total += c + gap;
    const int top = screenheight * 5 / 9;
    const int left = screenwidth / 2 - total / 2;
    HUD_DrawTitleStrip(left, top, total);
    HUD_SetTextPalette(0);
    textright("DUE UP", left + total, top + 2);
    const int h = std::max(HUD_PictureHeight(167), L());
    const bool dh = FE_settings.byte(FE_DHRULE) == 1;
    const int p = GAME_state[GAME_ORDERINDEX + side];
    for (int k = 0; k < 3; k++) {
        int position = GAME_block.battingOrder[side][(p + k) % 9];
        if (dh && position == PITCHER) position = 9;
        if (position < 0 || position > 9) continue;
        const int slot = GAME_block.positionSlot[side][position];
        if (!HUD_RosterPlayer(side, slot)) continue;
        const int y = top + h + 20 + k * (h + 5);
        HUD_DrawTitleStrip(left, y, total);
        HUD_SetTextPalette(0);
        int x = left;
        char text[64];
        HUD_PositionLabel(text, side, slot);
        textright(text, x + cols[0], y + HUD_textPad);
        x += cols[0] + gap;
        std::snprintf(text, sizeof text, "%d", uniformnumber(side, slot));
        textright(text, x + cols[1], y + HUD_textPad);
        x += cols[1] + gap;
        char name[GAME_NAMEBYTES + 3];
        fittedname(name, side, slot, cols[2]);
        textleft(name, x, y + HUD_textPad);
        x += cols[2] + gap;
        STATS_FormatBattingAverage(side, slot, text, 0, 0);
        textright(text, x + cols[3], y + HUD_textPad);
        x += cols[3] + gap;
        std::snprintf(text, sizeof text, "%d-%d", STATS_GetPlayerStat(side, slot, 1, 21, 0),
                      STATS_GetPlayerStat(side, slot, 1, 1, 0));
        textright(text, x + cols[4], y + HUD_textPad);
        x += cols[4] + gap;
        std::snprintf(text, sizeof text, "%d HR", STATS_GetPlayerStat(side, slot, 1, 5, 0));
        textright(text, x + cols[5], y + HUD_textPad);
        x += cols[5] + gap;
        std::snprintf(text, sizeof text, "%d RBI", STATS_GetPlayerStat(side, slot, 1, 11, 0));
        textright(text, x + cols[6], y + HUD_textPad);
    }
}

// ---- manager panel ---------------------------------------------------------------------

void HUD_DrawManagerPanel() {
    HUD_DefaultTextPalette();
    // On the 3D card the page is drawn into the 8-bit scene window, which the frame's end
    // puts on the screen as the panel's tiles; in software the HUD's window is the scene's.
    if (R3D_renderer != 0 && R3D_sceneWindow) {
        alignas(WINDOW) unsigned char saved[WINDOWSTATE_BYTES];
        savewindowstate(saved);
        setwindow(R3D_sceneWindow);
        R3D_BeginManagerBoxes();
        FE_blendBoxHook = R3D_ManagerBlendBox;
        EMANAGER_Draw();
        FE_blendBoxHook = nullptr;
        R3D_EndManagerBoxes();
        // The page's tiles cover what the driver drew beneath them: where a notice of the
        // game's stands, the page and its translucent boxes are made clear so that the
        // notice shows whole.
        for (const HUD_Overlay *e = HUD_overlays; e < HUD_overlays + HUD_overlayCount; e++) {
            if (e->state < 0 || e->state == 1) continue;
            HUD_NoticeFit fit{};
            if (HUD_NoticeBox(e->type, &fit)) R3D_ManagerClearBox(fit.x, fit.y, fit.w, fit.h);
        }
        restorewindowstate(saved);
    } else {
        EMANAGER_Draw();
    }
    HUD_DefaultTextPalette();
    HUD_RestoreFont();
}

// ---- stat caption panel ----------------------------------------------------------------

void HUD_SetCaptionText(const char *h1, const char *h2, const char *h3, const char *h4,
                        const char *body) {
    HUD_CaptionPanel &c = HUD_caption;
    const char *headers[4] = {h1, h2, h3, h4};
    static constexpr int limits[4] = {32, 16, 16, 32};
    for (int i = 0; i < 4; i++)
        std::snprintf(c.headers[i], size_t(limits[i] + 1), "%s", headers[i] ? headers[i] : "");
    std::snprintf(c.body, sizeof c.body, "%s", body ? body : "");
    char *t = c.body;
    const int n = int(std::strlen(t));
    c.lines = 1;
    c.cells[0] = 1;
    c.cellStart[0][0] = 0;
    const int limit = captionwrapwidth();
    int lineStart = 0, lastSpace = -1;
    // Whether the text from `at` to the next line break holds a tab.
    auto tabbed = [&](int at) {
        for (; at < n && !isbreak(t[at]); at++)
            if (t[at] == 9) return true;
        return false;
    };
    bool tabs = tabbed(0);
    auto newline = [&](int at) { // the line breaks before offset at
        const int l = c.lines++;
        c.cells[l] = 1;
        c.cellStart[l][0] = int16_t(at);
        lineStart = at;
        lastSpace = -1;
        tabs = tabbed(at);
    };
    // The word ending at `end` makes the line too wide: the last space before it breaks.
    auto wrap = [&](int end) {
        if (tabs || lastSpace < 0 || c.lines >= HUD_CAPTIONLINES) return;
        char saved = t[end];
        t[end] = 0;
        const bool wide = HUD_TextWidth(t + lineStart) > limit;
        t[end] = saved;
        if (!wide) return;
        const int at = lastSpace;
        t[at] = 0;
        newline(at + 1);
    };
    for (int i = 0; i < n; i++) {
        const char ch = t[i];
        if (isbreak(ch)) {
            wrap(i);
            if (c.lines < HUD_CAPTIONLINES) {
                t[i] = 0;
                newline(i + 1);
            } else {
                t[i] = ' '; // a break past the last line is ignored
            }
        } else if (ch == 9) {
            const int l = c.lines - 1;
            if (c.cells[l] < HUD_CAPTIONTABS) {
                t[i] = 0;
                c.cellStart[l][c.cells[l]++] = int16_t(i + 1);
            } else {
                t[i] = ' '; // a tab past the last column starts none
            }
        } else if (ch == ' ') {
            wrap(i);
            if (t[i] == ' ') lastSpace = i;
        }
    }
    wrap(n);
    // Line places and tab columns.
    const int step = HUD_textHeight + HUD_textPad;
    for (int l = 0; l < c.lines; l++) c.lineY[l] = l * step;
    const int pad = width("222");
    c.tabX[0] = 0;
    for (int j = 1; j < HUD_CAPTIONTABS; j++) {
        int widest = 0;
        for (int l = 0; l < c.lines; l++)
            if (j - 1 < c.cells[l]) widest = std::max(widest, width(t + c.cellStart[l][j - 1]));
        c.tabX[j] = c.tabX[j - 1] + std::max(pad, widest) + pad;
    }
    c.contentHeight = std::max(c.lines * step, HUD_PictureHeight(32) + 30);
    c.panelHeight = c.contentHeight + 5 * HUD_textHeight;
}

const char *HUD_CaptionCell(int line, int cell) {
    const HUD_CaptionPanel &c = HUD_caption;
    if (line < 0 || line >= c.lines || cell < 0 || cell >= c.cells[line]) return "";
    return c.body + c.cellStart[line][cell];
}

void HUD_StartCaption(int actor) {
    HUD_caption.player = actor;
    HUD_caption.lead = 7;
    HUD_caption.hold = 100;
    HUD_caption.tail = 0;
    HUD_ShowCaptionPanel();
}

void HUD_DrawCaptionPanel() {
    const HUD_CaptionPanel &c = HUD_caption;
    if (!HUD_IsCaptionPanelShown() || GAME_state[HUD_GS_POSTGAME] || HUD_overlayModeHelp) return;
    const int w = 2 * screenwidth / 3, h = c.panelHeight, line = L();
    int x = screenwidth / 2 - w / 2;
    if (HUD_IsShown(HUD_PLAYERBOXES))
        x = GAME_state[HUD_GS_SCOREBUGSIDE] ? Y(8) : screenwidth - w - Y(8);
    const int y = screenheight - h - Y(8);
    HUD_MarkZone(x, y, w, h);
    HUD_FillBox(x, y, w, h, BLACK);
    if (HUD_PictureWidth(172) > 0) {
        HUD_DrawPictureStretched(172, x, y, w - HUD_PictureWidth(213), h);
        HUD_DrawPicture(213, x + w - HUD_PictureWidth(213), y);
    }
    // The header is the player's line: position, number, name and average.
    HUD_DrawPlayerLine(nullptr, -1, x, y, w, 0);
    HUD_SetTextPalette(0);
    const int hy = y + HUD_textPad;
    textleft(c.headers[0], x + HUD_PictureWidth(167), hy);
    textright(c.headers[1], x + X(60), hy);
    // The name header holds 16 characters; the player's own name, fitted to the room left of
    // the average, is shown whole where it fits.
    const int right = x + w - HUD_PictureWidth(166) - X(4);
    const GAME_Actor *a = GAME_ActorAt(c.player);
    const int team = a ? int(a->teamBits >> 5) & 1 : 0, slot = a ? int(a->teamBits & GAME_TB_SLOT) : 0;
    if (a && slot < GAME_ROSTERSLOTS) {
        char name[GAME_NAMEBYTES + 3];
        fittedname(name, team, slot, right - width(c.headers[3]) - X(8) - (x + X(68)));
        textleft(name, x + X(68), hy);
    } else {
        textleft(c.headers[2], x + X(68), hy);
    }
    textright(c.headers[3], right, hy);
    // The emblem of the caption player's team (the home team's when it names nobody).
    HUD_DrawPicture(a && team ? 73 : 32, x + X(4), y + line + 4);
    const int bx = x + HUD_ScaledX(HUD_PictureWidth(32)) + X(12), by = y + line + 4;
    for (int l = 0; l < c.lines; l++)
        for (int k = 0; k < c.cells[l]; k++)
            textleft(c.body + c.cellStart[l][k], bx + c.tabX[k], by + c.lineY[l]);
}

void HUD_CaptionCounters() {
    HUD_CaptionPanel &c = HUD_caption;
    if (!HUD_IsCaptionPanelShown()) return;
    if (c.lead > 0) {
        c.lead--;
    } else if (c.tail > 0) {
        if (--c.tail == 0) HUD_HideCaptionPanel();
    } else if (--c.hold <= 0) {
        c.tail = 6;
    }
}
