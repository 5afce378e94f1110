// The HUD's panels over both renderers.
#include "hudpanels.h"

#include "camera.h"
#include "controller.h"
#include "derby.h"
#include "display.h"
#include "draw.h"
#include "drawwindow.h"
#include "drv3d.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gamereset.h"
#include "gamestate.h"
#include "gzone.h"
#include "hud.h"
#include "hudstyle.h"
#include "linescore.h"
#include "fe.h"
#include "matchsetup.h"
#include "palette.h"
#include "playerdb.h"
#include "r3dgame.h"
#include "r3dtext.h"
#include "shape.h"
#include "stats.h"
#include "strategy.h"
#include "vidwin.h"
#include "vortik.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Lays out and draws the HUD's panels in screen pixels, reading game, ball, derby and statistics
// state afresh on each call. A typical panel returns early when its conditions fail, sizes itself
// from the font and scaled units, draws its box and pictures, sets the text palette and then
// places its text. Text goes through one helper, which also feeds the test logs. Three things
// outlive a call: the line score, which must be prepared before the matchup panel reads it, the
// matchup phase, which moves on with every draw of that panel, and the last hit distance. The
// field map ends by drawing the count box.
int32_t HUD_overlayModeHelp = 0;
int32_t HUD_landingMarkerOption = 1;
int32_t HUD_hitDistance = 0;
int32_t HUD_matchupPhase = 0;
HUD_LineScore HUD_lineScore{};
std::vector<std::string> *HUD_textLog = nullptr;
std::vector<HUD_TextSpan> *HUD_textSpans = nullptr;

// Text through the text layer, each string also kept in HUD_textLog while a test holds one.
void HUD_LogText(const char *t) {
    if (HUD_textLog && t && t[0]) HUD_textLog->emplace_back(t);
}
namespace {
// By this point x is the left edge whatever the alignment was, so a recorded span holds the real
// left edge. Null and empty strings are left out of both logs but are still handed to
// R3D_DrawText.
void place(const char *t, int x, int y) {
    HUD_LogText(t);
    if (HUD_textSpans && t && t[0]) HUD_textSpans->push_back({t, x, y, HUD_TextWidth(t)});
    R3D_DrawText(t, x, y);
}
} // namespace
void HUD_TextLeft(const char *t, int x, int y) { place(t, x, y); }
// Placed by the HUD font's own measure.
void HUD_TextCentred(const char *t, int x, int y) { place(t, x - HUD_TextWidth(t) / 2, y); }
void HUD_TextRight(const char *t, int x, int y) { place(t, x - HUD_TextWidth(t), y); }

namespace {

struct TeamName {
    int id;
    const char *abbreviation;
};
constexpr TeamName teamnames[] = {
#include "hudteams.inc"
};
static_assert(std::size(teamnames) == 36, "the league's team list names 36 teams");

// Alpha is the top byte and blue the lowest: BLUE is red 0x21, green 0x24, blue 0xD6. The software
// renderer needs argbtocolour before it can plot one of these.
constexpr uint32_t BLUE = 0xFF2124D6u, BLACK = 0xFF000000u, GREY = 0xFF4E4E4Eu,
                   WHITE = 0xFFFFFFFFu, DARKBLUE = 0xFF0000AAu;

bool card() { return R3D_renderer != 0; }
int sideByte() { return GAME_state[HUD_GS_SCOREBUGSIDE] ? 1 : 0; }
int L() { return HUD_LineBox(); }
int pad() { return HUD_textPad; }
bool derby() { return GAME_state[GAME_DERBY] != 0; }
int X(int v) { return HUD_ScaledX(v); }
int Y(int v) { return HUD_ScaledY(v); }
int width(const char *s) { return HUD_TextWidth(s); }

// Side and roster slot of an actor, false for none.
bool actorslot(int actor, int *side, int *slot) {
    const GAME_Actor *a = GAME_ActorAt(actor);
    if (!a) return false;
    *side = int(a->teamBits >> 5) & 1;
    *slot = int(a->teamBits & GAME_TB_SLOT);
    // The mask can give a slot beyond the roster, and this test keeps callers from indexing the
    // roster and name tables with it. side and slot have already been written by then, so they
    // mean something only when the result is true.
    return *slot < GAME_ROSTERSLOTS;
}

// Expects a side and slot that actorslot accepted, as nothing is checked here. The mask keeps the
// number within 0 to 127.
int uniformnumber(int side, int slot) {
    return PLAYERDB_GetAttribute(&ROSTER_gamePlayers[size_t(side)][size_t(slot)], 6) & 0x7f;
}

// Returns one static buffer that the next call overwrites, so the result has to be used or copied
// at once; the callers pass it straight to fitname. The extra byte ends a name that fills its
// whole field with no terminator.
const char *playername(int side, int slot) {
    static char name[GAME_NAMEBYTES + 1];
    std::memcpy(name, GAME_block.names[side][slot], GAME_NAMEBYTES);
    name[GAME_NAMEBYTES] = 0;
    return name;
}

void fitname(char *out, const char *name, int room) {
    // room is in pixels, because the fitting is measured with HUD_TextWidth, the same measure that
    // later places the text.
    R3D_FitName(out, name, HUD_TextWidth, room, 0);
}

// A strip of banner art: left cap, stretched middle, right cap.
void bannerstrip(int x, int y, int w, int h, int left, int middle, int right) {
    const int cl = HUD_PictureWidth(left), cr = HUD_PictureWidth(right);
    // Without the middle picture the strip becomes a plain black box, so the text over it stays
    // readable. Otherwise the caps keep their own widths and the middle takes what is left, which
    // means w must be at least the two caps together.
    if (HUD_PictureWidth(middle) <= 0) {
        HUD_FillRect(x, y, w, h, BLACK);
        return;
    }
    HUD_DrawPicture(left, x, y);
    HUD_DrawPictureStretched(middle, x + cl, y, w - cl - cr, h);
    HUD_DrawPicture(right, x + w - cr, y);
}

constexpr auto &textleft = HUD_TextLeft;
constexpr auto &textcentred = HUD_TextCentred;
constexpr auto &textright = HUD_TextRight;

// Text y of a line box at y.
int texty(int y) { return y + pad(); }

// Zero takes the suffix too: 0 gives "0 Balls", 1 gives "1 Ball".
const char *plural(int n, const char *suffix) { return n == 1 ? "" : suffix; }

void lower(char *s) {
    // The cast matters: tolower is undefined for negative values, which a plain char can hold.
    for (; *s; s++) *s = char(std::tolower(static_cast<unsigned char>(*s)));
}

} // namespace

const char *HUD_TeamAbbreviation(int team) {
    for (const TeamName &t : teamnames)
        if (t.id == team) return t.abbreviation;
    return "";
}

// ---- score bug, count box, field map -----------------------------------------------------

void HUD_DrawScoreBug() {
    // Either flag is enough, so the score stays up after the game even with the information boxes
    // switched off.
    if (!GAME_state[HUD_GS_INFOBOX] && !GAME_state[HUD_GS_POSTGAME]) return;
    const int line = L();
    // The width comes from a sample string and not from the current text, so the box keeps its
    // size as innings and scores change.
    const int W = width(" Bottom 20th ");
    const int x0 = sideByte() ? screenwidth - W - 10 : 10;
    HUD_FillBox(x0, 10, W, 3 * line, BLUE);
    HUD_FillRect(x0, 10, 2, 3 * line, BLACK);
    HUD_FillRect(x0 + W - 2, 10, 2, 3 * line, BLACK);
    HUD_FillRect(x0, 10, W, 2, BLACK);
    HUD_FillRect(x0, 10 + 3 * line - 2, W, 2, BLACK);
    HUD_SetTextPalette(0);
    char ordinal[16], text[48];
    HUD_Ordinal(ordinal, GAME_state[GAME_INNING]);
    lower(ordinal);
    std::snprintf(text, sizeof text, "%s %s", GAME_state[GAME_BATTINGSIDE] == 1 ? "Top" : "Bottom",
                  ordinal);
    textcentred(text, x0 + W / 2, texty(10));
    // Visitors (side 1) above the home team (side 0).
    for (int row = 0; row < 2; row++) {
        const int side = 1 - row;
        const int y = 10 + (row + 1) * line;
        std::snprintf(text, sizeof text, "%s", HUD_TeamAbbreviation(GAME_state[GAME_HOMETEAM + side]));
        textleft(text, x0 + X(11), texty(y));
        // GAME_score holds four entries a side with runs first, so the home score is at 0 and the
        // visitors' at 4. The trailing space counts in the measured width and moves the digits in
        // from the right edge.
        std::snprintf(text, sizeof text, "%d ", GAME_score[4 * side]);
        textright(text, x0 + W - X(6), texty(y));
    }
}

void HUD_DrawCountBox() {
    const int w = X(105);
    // Takes the corner opposite the score bug, so both must read the same side byte.
    const int x = sideByte() ? X(20) : screenwidth - X(20) - w;
    const int y = Y(10);
    const int h = HUD_PictureHeight(168) > 0 ? HUD_PictureHeight(168) : L();
    HUD_MarkZone(x, y, w, h);
    bannerstrip(x, y, w, h, 167, 168, 209);
    HUD_SetTextPalette(0);
    const int inner = HUD_PictureWidth(167) + X(4);
    char text[32];
    std::snprintf(text, sizeof text, "%d Out", GAME_state[GAME_OUTS]);
    const int ty = y + Y(2);
    // In play states 16 to 24 the balls and strikes are left out and the outs are centred alone.
    if (GAME_playState >= 16 && GAME_playState <= 24) {
        textcentred(text, x + w / 2, ty);
        return;
    }
    char count[32];
    std::snprintf(count, sizeof count, "%d - %d", GAME_state[GAME_BALLS], GAME_state[GAME_STRIKES]);
    textleft(count, x + inner, ty);
    textright(text, x + w - inner, ty);
}

void HUD_FieldMapPoint(const int32_t *world, int left, int top, int w, int h, int *x, int *y) {
    // Turned by 45 degrees: home plate at the bottom, second base at the top. Both maps
    // (the driver's and picture 173) draw the bases 31 of 129 units across from the box's
    // centre line, home plate 45 below its centre and second base 17 above it; a base
    // (1440 world units from the next) lands on its mark.
    constexpr int32_t ROOT = 46341; // 0.7071 in 16.16
    // The height, world[1], plays no part. The sums are 64-bit because a sum beyond about 46,340
    // world units times ROOT would overflow 32 bits.
    const int64_t px = int64_t(world[0]) + 1018, pz = int64_t(world[2]) - 1018;
    const int64_t across = ((px + pz) * ROOT) >> 16;             // first base at +1018
    const int64_t down = (((px - pz) * ROOT) >> 16) - 421;        // first and third at 0
    // The factor 1018 stays in until the final division, so no fraction of a map unit is lost
    // early. World x 0, z 0 gives across 0 and down 1439 - 421 = 1018, so mapy is (14 + 31) *
    // 1018: 45 units below the centre, home plate's mark. World x 0, z 1440 gives across 1018 and
    // down 0: 31 right and 14 below, first base.
    const int64_t mapx = across * 31, mapy = 14 * 1018 + down * 31; // map units x 1018
    *x = left + w / 2 + int(mapx * w / (1018 * 129));
    *y = top + h / 2 + int(mapy * h / (1018 * 129));
}

void HUD_DrawFieldMap() {
    // These early returns drop the count box as well, since it is drawn at the end of this
    // function.
    if (HUD_IsShown(HUD_SUBSTITUTION)) return;
    if (HUD_IsShown(HUD_INJURY) && GAME_state[HUD_GS_PLAYRECORDED]) return;
    const int side = sideByte();
    int left, top, w, h;
    if (card()) {
        if (side == 0)
            DRV3D_DrawFieldMapIcons();
        else
            DRV3D_BeginFieldMap();
        w = DRV3D_FieldMapWidth();
        h = DRV3D_FieldMapHeight();
        // The driver centres its map one pixel right of and below the box's middle, and
        // draws the mirrored map about x = 640 - centre.
        const int centre = screenwidth - X(5) - w + w / 2 + 1;
        // With a screen 640 wide, X(5) equal to 5 and a map 129 wide, centre is 640 - 5 - 129 + 64
        // + 1 = 571, so left is 507; mirrored, the centre is 69 and left is 5. The markers use
        // this same box, so it has to agree with where the driver puts its map.
        left = (side ? 640 - centre : centre) - w / 2;
        top = Y(5) + 1;
    } else {
        w = HUD_PictureWidth(173);
        h = HUD_PictureHeight(173);
        left = side ? X(7) : screenwidth - w - X(10);
        top = Y(11);
        HUD_MarkZone(left, top, w, h);
        HUD_DrawPicture(173, left, top);
    }
    for (int r = 0; r < 4; r++) {
        const GAME_Actor *a = GAME_ActorAt(GAME_block.runners[r]);
        // An entry with no actor is an empty place and gets no marker.
        if (!a) continue;
        bool onbase = false;
        for (int b = 1; b <= 3; b++) {
            const int64_t dx = a->position[0] - GAME_block.basePoints[b][0];
            const int64_t dz = a->position[2] - GAME_block.basePoints[b][2];
            // Comparing squares avoids a root, and 64 bits keep the squares from overflowing. A
            // runner counts as on base when strictly closer than 48 units, measured on the ground
            // without height. The loop starts at 1, so standing at base point 0 does not count.
            if (dx * dx + dz * dz < 48 * 48) onbase = true;
        }
        int layout = -1;
        if (a->controller >= 0 && a->controller < GAME_CONTROLLERS)
            layout = CONTROLLER_GetButtonLayout(a->controller);
        if (layout < 0 || layout > 4) layout = -1; // no controller, or a layout outside 0..4
        // Each state has six consecutive pictures, the first for layout -1: 142 to 147 off base,
        // 148 to 153 on base. A runner on base with layout 2 gets 151. The range test above keeps
        // the sum inside its own six.
        const int id = (onbase ? 149 : 143) + layout;
        int mx, my;
        HUD_FieldMapPoint(a->position, left, top, w, h, &mx, &my);
        HUD_DrawPicture(id, mx - HUD_PictureWidth(id) / 2, my - HUD_PictureHeight(id) / 2);
    }
    // Ends the card's map for both sides, after the runner markers and before the count box.
    if (card()) DRV3D_EndFieldMap();
    HUD_DrawCountBox();
}

// ---- pitch speed, distances, HR and RBI ------------------------------------------------

void HUD_DrawPitchSpeed(int speed, int state) {
    (void)state;
    char text[32];
    std::snprintf(text, sizeof text, "%d MPH", speed);
    const int w = X(105);
    // The same corner, top and width as the count box, so the speed appears in that box's place.
    const int x = sideByte() ? X(20) : screenwidth - X(20) - w;
    HUD_DrawBanner(x, Y(10), text, 0, 2, w);
}

void HUD_DrawHrDistance(int state) {
    (void)state;
    if (derby()) return;
    char text[32];
    // Measured from base point 0 to where the ball is now, and padded to three digits: 95 reads
    // "095 ft".
    std::snprintf(text, sizeof text, "%03d ft",
                  GAME_PointDistance(GAME_block.basePoints[0], BALL_state.position));
    HUD_DrawMessage(text);
}

void HUD_DrawHitDistance() {
    // The sign of HUD_hitDistance is a flag. In flight it is the live, positive distance; once a
    // derby ball is no longer in flight, the first call swaps in the recorded carry as a negative
    // number, and the > 0 test stops later calls from doing it again. A live 412 with a recorded
    // 415 becomes -415 and is shown as "415 FT". Outside the derby the last live value simply
    // stays.
    if (BALL_state.inFlight)
        HUD_hitDistance = GAME_PointDistance(GAME_block.basePoints[0], BALL_state.position);
    else if (derby() && HUD_hitDistance > 0)
        HUD_hitDistance = -std::abs(int(DERBY_state.distance)); // the recorded carry, once
    char text[32];
    std::snprintf(text, sizeof text, "%d FT", std::abs(HUD_hitDistance));
    HUD_DrawBanner(screenwidth / 2, screenheight / 3 - 25, text, 2, 2, 0);
}

void HUD_DrawHrRbi(int state) {
    (void)state;
    const GAME_Actor *batter = GAME_ActorAt(GAME_block.batter);
    // In Help mode with a human batting team, the HR and RBI panel and its own conditions are
    // skipped and control goes straight to HUD_DrawPlayerBoxes, which leaves out the batter's box
    // by the same test.
    const bool helpOnly = HUD_overlayModeHelp && batter && CONTROLLER_ActorTeamIsHuman(batter);
    if (!helpOnly) {
        if (HUD_IsCaptionPanelShown() || derby() || EMANAGER_IsOn()) return;
        int side, slot;
        if (!actorslot(GAME_block.batter, &side, &slot)) return;
        const int h = HUD_PictureHeight(208) > 0 ? HUD_PictureHeight(208) : L();
        const int c = HUD_PictureWidth(213);
        const int x = X(268), right = screenwidth - X(8);
        const int y = screenheight - h - X(8);
        HUD_MarkZone(x, y, right - x, h);
        const int team = side == 0 ? 32 : 73;
        // Black goes down first so that any part the pictures don't cover is not left showing the
        // scene.
        HUD_FillRect(x, y, right - x, h, BLACK);
        HUD_DrawPictureStretched(172, x, y, right - x - c, h);
        HUD_DrawPicture(213, right - c, y);
        HUD_DrawPicture(team, x, y);
        // Colour words go to the card's text; the software text takes the style's ramp.
        if (card()) R3D_SetTextColours(WHITE, GREY, GREY);
        HUD_SetTextPalette(0);
        char text[64];
        std::snprintf(text, sizeof text, "HR %d   RBI %d", STATS_GetPlayerStat(side, slot, 0, 5, 0),
                      STATS_GetPlayerStat(side, slot, 0, 11, 0));
        // Starts past the wider of the banner cap and the team picture, so the text clears either
        // one.
        const int tx = x + std::max(HUD_PictureWidth(167), HUD_PictureWidth(team)) + X(4);
        textleft(text, tx, y + 3);
        const char *gameline = GAME_state.text(GAME_GAMELINE);
        // The line is drawn only if its terminator lies inside the field; otherwise the text calls
        // would read on into the bytes after it.
        if (gameline[0] && std::memchr(gameline, 0, GAME_GAMELINEBYTES))
            textleft(gameline, tx, y + L() - 1);
    }
    // force is 1, so the batter's box appears even when the information-box flag is off. The
    // pitcher's strip still depends on that flag.
    HUD_DrawPlayerBoxes(1, 0, X(8));
}

// ---- player boxes, player line, title strip --------------------------------------------

void HUD_DrawTitleStrip(int x, int y, int innerWidth) {
    const int line = L();
    // x is the left edge of the stretched middle, not of the strip: the left cap ends at x and the
    // right one starts at x + innerWidth. A caller that wants the strip inside a box must
    // therefore add the left cap to x and take both caps off the width, as the derby panels do.
    HUD_MarkZone(x - HUD_PictureWidth(167), y, innerWidth + HUD_PictureWidth(167) +
                 HUD_PictureWidth(209), line);
    if (HUD_PictureWidth(168) <= 0) {
        HUD_FillRect(x, y, innerWidth, line, BLACK);
        return;
    }
    HUD_DrawPictureStretched(168, x, y, innerWidth, line);
    HUD_DrawPicture(167, x - HUD_PictureWidth(167), y);
    HUD_DrawPicture(209, x + innerWidth, y);
}

void HUD_DrawPlayerLine(const char *title, int actor, int x, int y, int w, int mode) {
    const int line = L();
    bannerstrip(x, y, w, line, 167, 168, mode ? 212 : 166);
    HUD_SetTextPalette(0);
    int side, slot;
    const bool player = actorslot(actor, &side, &slot);
    const int left = x + HUD_PictureWidth(167);
    // Measured with picture 166 in both modes, although mode 1 draws 212 as its right cap.
    const int right = x + w - HUD_PictureWidth(166);
    char text[64];
    if (player) {
        HUD_PositionLabel(text, side, slot);
        textleft(text, left, texty(y));
        std::snprintf(text, sizeof text, "%d", uniformnumber(side, slot));
        textright(text, x + X(60), texty(y));
    }
    const int namex = x + X(60) + X(8);
    // A title takes the name's place and needs no valid actor; position and number still appear if
    // there is one.
    if (title) {
        textleft(title, namex, texty(y));
        return;
    }
    if (!player) return;
    char name[GAME_NAMEBYTES + 3];
    // Room for the average is held back in both modes, so a name is cut at the same length with or
    // without it.
    fitname(name, playername(side, slot), right - namex - width(" .888"));
    textleft(name, namex, texty(y));
    // The average needs both the batter's mode and the actor now at bat. text is reused here,
    // which is fine because the number in it has already been drawn.
    if (mode && actor == GAME_block.batter) {
        STATS_FormatBattingAverage(side, slot, text, 0, 0);
        textright(text, right, texty(y));
    }
}

void HUD_DrawPlayerBoxes(int force, int automatic, int x) {
    if (EMANAGER_IsOn() || !GAME_state[HUD_GS_ATBATVIEW]) return;
    if (!GAME_state[HUD_GS_INFOBOX] && !force) return;
    const int line = L();
    const GAME_Actor *batter = GAME_ActorAt(GAME_block.batter);
    int side, slot;
    // The order of the tests matters: actorslot comes last and fills side and slot, which the body
    // uses.
    if (batter && !HUD_IsCaptionPanelShown() &&
        !(HUD_overlayModeHelp && CONTROLLER_ActorTeamIsHuman(batter)) &&
        actorslot(GAME_block.batter, &side, &slot)) {
        const int w = X(260), h = 2 * line + 4;
        // Automatic placement is the lower right, or the lower left when the sides are swapped.
        // X(268) is the box's X(260) plus the X(8) margin.
        const int bx = automatic ? (sideByte() ? X(8) : screenwidth - X(268)) : x;
        const int by = screenheight - X(8) - h;
        HUD_FillBox(bx, by, w, h, BLUE);
        HUD_FrameBox(bx, by, w, h, 2, BLACK);
        HUD_DrawPlayerLine(nullptr, GAME_block.batter, bx, by, w, 1);
        char text[48];
        std::snprintf(text, sizeof text, "Today %d - %d", STATS_GetPlayerStat(side, slot, 1, 21, 0),
                      STATS_GetPlayerStat(side, slot, 1, 1, 0));
        HUD_SetTextPalette(0);
        textcentred(text, bx + w / 2, texty(by + line + 2));
    }
    if (!GAME_state[HUD_GS_INFOBOX] || !actorslot(GAME_block.pitcher, &side, &slot)) return;
    // The pitcher: number, name and earned run average in three framed cells.
    const int cell = width("8.88") + X(8);
    const int namew = width("W. Wwwwwwwwwwww") + X(8);
    // Sums the two end caps and the two dividers. Picture 171's width stands for divider 210 as
    // well, so the strip fills exactly total pixels when those two are equally wide.
    const int caps = HUD_PictureWidth(207) + HUD_PictureWidth(211) + 2 * HUD_PictureWidth(171);
    const int total = 2 * cell + namew + caps;
    const int px = screenwidth / 2 - total / 2, py = Y(8);
    HUD_MarkZone(px, py, total, line);
    int at = px;
    // The rounded end caps keep the scene around their corners; the cells are opaque.
    auto piece = [&](int id, int w) {
        if (w > 0 && (id == 207 || id == 211))
            HUD_DrawPictureStretchedAlpha(id, at, py, w, line);
        else if (w > 0)
            HUD_DrawPictureStretched(id, at, py, w, line);
        // Moves on even when nothing was drawn. c1, c2 and c3 are read from at just before their
        // cells, so the order of the piece calls decides where the three texts are centred.
        at += w;
    };
    if (HUD_PictureWidth(169) <= 0) HUD_FillRect(px, py, total, line, BLACK);
    piece(207, HUD_PictureWidth(207));
    const int c1 = at;
    piece(169, cell);
    piece(171, HUD_PictureWidth(171));
    const int c2 = at;
    piece(170, namew);
    piece(210, HUD_PictureWidth(210));
    const int c3 = at;
    piece(169, cell);
    piece(211, HUD_PictureWidth(211));
    HUD_SetTextPalette(0);
    char text[48];
    std::snprintf(text, sizeof text, "%d", uniformnumber(side, slot));
    textcentred(text, c1 + cell / 2, texty(py));
    char name[GAME_NAMEBYTES + 3];
    fitname(name, playername(side, slot), namew - X(4));
    textcentred(name, c2 + namew / 2, texty(py));
    STATS_FormatEra(side, slot, text, 0, 14);
    textcentred(text, c3 + cell / 2, texty(py));
}

// ---- pause page panels -----------------------------------------------------------------

void HUD_PrepareLineScore() {
    HUD_LineScore &s = HUD_lineScore;
    const int inning = GAME_state[GAME_INNING];
    // Shifts the nine columns so that the current inning is the last once play goes past the
    // ninth. Inning 5 gives 0 and columns 1 to 9; inning 11 gives 2 and columns 3 to 11. The cap
    // of 16 stops the columns at 25.
    const int f = std::clamp(inning - 9, 0, 16);
    for (int k = 1; k <= 9; k++) {
        const int n = f + k;
        std::snprintf(s.headers[k - 1], sizeof s.headers[0], "%d", n);
        for (int row = 0; row < 2; row++) s.runs[row][k - 1] = -1;
        // Innings not yet reached keep the -1 set above and show as blanks, while a scoreless
        // inning shows 0. The visitors' cell opens with the inning, the home cell only when the
        // home side bats: in the top of the 11th the home cell for 11 is still blank.
        if (n - 1 < inning) {
            s.runs[0][k - 1] = int16_t(GAME_GetLineScore(1, n));
            const bool homeYet = !(n == inning && GAME_state[GAME_BATTINGSIDE] == 1);
            if (homeYet) s.runs[1][k - 1] = int16_t(GAME_GetLineScore(0, n));
        }
    }
    for (int row = 0; row < 2; row++) {
        const int side = 1 - row;
        for (int k = 0; k < 3; k++) s.totals[row][k] = GAME_score[4 * side + k];
    }
}

namespace {
// The batter the matchup panel shows: the one at the plate, or, while the half inning has not
// yet set its first batter (before the game's first pitch, or with the last batter of the
// half before still recorded), the batting side's batter due up.
int matchupbatter() {
    if (derby()) return GAME_block.batter;
    const int side = GAME_state[GAME_BATTINGSIDE] & 1;
    const GAME_Actor *a = GAME_ActorAt(GAME_block.batter);
    // After the sides change, the recorded batter can still belong to the other team; comparing
    // his side bit with the batting side catches that.
    if (a && ((a->teamBits & GAME_TB_SIDE) ? 1 : 0) == side) return GAME_block.batter;
    return GAME_BattingOrderActor(side, 0);
}
} // namespace

int HUD_MatchupPanelTop() { return Y(60); }
// The line score takes three lines, its headings and two teams, and the batter and pitcher two
// each: 7 in a game, 4 in the derby. HUD_DrawMatchupPanelAt must move down by the same counts.
int HUD_MatchupPanelLines() { return (derby() ? 0 : 3) + 4; }
// The 8 pixels are 4 above the first line and 4 below the last, so seven lines of 20 make 148.
int HUD_MatchupPanelHeight(int line) { return HUD_MatchupPanelLines() * line + 8; }

namespace {
// The width of the panel's rows of text.
int matchuprows() {
    // Sample strings stand for the widest rows, so the panel does not change width as the numbers
    // or the phase change. The 13 cells are the team's abbreviation, nine innings and three
    // totals.
    return std::max({width("AVG .888  88 HR  88 RBI"), width("33 Balls  33 Strikes  33 K"),
                     width("333 Pitches  333 Hits Allowed"), 13 * width(" 000 ")});
}
} // namespace

int HUD_MatchupPanelWidth() { return matchuprows() + X(16); }

void HUD_DrawMatchupPanel() { HUD_DrawMatchupPanelAt(HUD_MatchupPanelTop(), L()); }

void HUD_DrawMatchupPanelAt(int top, int line) {
    // Has to come before the lambda below, which copies line, and before the panel's height is
    // taken. std::clamp also requires that the text height is not above the line box.
    line = std::clamp(line, int(HUD_textHeight), L());
    // Each line's text stands in the middle of its line.
    auto middle = [line](int y) { return y + (line - HUD_textHeight) / 2; };
    const int cell = width(" 000 ");
    const int rowsw = matchuprows();
    const int w = HUD_MatchupPanelWidth();
    const int x = screenwidth / 2 - w / 2;
    int y = top;
    HUD_FillBox(x, y, w, HUD_MatchupPanelHeight(line), BLUE);
    HUD_FrameBox(x, y, w, HUD_MatchupPanelHeight(line), HUD_PANELFRAME, BLACK);
    HUD_SetTextPalette(0);
    y += 4;
    char text[80];
    if (!derby()) {
        const int gx = x + X(8);
        // Cell 0 belongs to the abbreviations, so innings fill cells 1 to 9 and the totals 10 to
        // 12.
        for (int k = 0; k < 9; k++)
            textcentred(HUD_lineScore.headers[k], gx + cell * (k + 1) + cell / 2, middle(y));
        static constexpr const char *totals[3] = {"R", "H", "E"};
        for (int k = 0; k < 3; k++) textcentred(totals[k], gx + cell * (k + 10) + cell / 2, middle(y));
        for (int row = 0; row < 2; row++) {
            const int ry = y + (row + 1) * line;
            textleft(HUD_TeamAbbreviation(GAME_state[GAME_HOMETEAM + 1 - row]), gx, middle(ry));
            for (int k = 0; k < 9; k++) {
                if (HUD_lineScore.runs[row][k] < 0) continue;
                std::snprintf(text, sizeof text, "%d", HUD_lineScore.runs[row][k]);
                textcentred(text, gx + cell * (k + 1) + cell / 2, middle(ry));
            }
            for (int k = 0; k < 3; k++) {
                std::snprintf(text, sizeof text, "%d", HUD_lineScore.totals[row][k]);
                textcentred(text, gx + cell * (k + 10) + cell / 2, middle(ry));
            }
        }
        y += 3 * line;
    }
    int side, slot;
    char name[GAME_NAMEBYTES + 3];
    if (actorslot(matchupbatter(), &side, &slot)) {
        fitname(name, playername(side, slot), rowsw);
        textleft(name, x + X(8), middle(y));
        char avg[16];
        STATS_FormatBattingAverage(side, slot, avg, 0, 0);
        std::snprintf(text, sizeof text, "AVG %s   %d HR   %d RBI", avg,
                      STATS_GetPlayerStat(side, slot, 0, 5, 0), STATS_GetPlayerStat(side, slot, 0, 11, 0));
        textleft(text, x + X(8), middle(y + line));
    }
    // Moves on whether or not a batter was found, which keeps the pitcher's lines in place.
    y += 2 * line;
    if (actorslot(GAME_block.pitcher, &side, &slot)) {
        char era[16];
        STATS_FormatEra(side, slot, era, 0, 14);
        fitname(name, playername(side, slot), rowsw - width(era) - X(8));
        textleft(name, x + X(8), middle(y));
        textright(era, x + w - X(8), middle(y));
        const int balls = STATS_GetPlayerStat(side, slot, 1, 61, 14);
        const int strikes = STATS_GetPlayerStat(side, slot, 1, 62, 14);
        // The pitcher's second line alternates: 27 draws of balls, strikes and K, then 28 of
        // pitches and hits allowed. The phase counts draws of the panel and not time, so drawing
        // it more often makes it alternate faster.
        if (HUD_matchupPhase < 27) {
            std::snprintf(text, sizeof text, "%d Ball%s   %d Strike%s   %d K", balls, plural(balls, "s"),
                          strikes, plural(strikes, "s"), STATS_GetPlayerStat(side, slot, 1, 17, 20));
        } else {
            const int pitches = balls + strikes;
            const int hits = GAME_state[GAME_HITSALLOWED + side];
            std::snprintf(text, sizeof text, "%d Pitch%s   %d Hit%s Allowed", pitches,
                          plural(pitches, "es"), hits, plural(hits, "s"));
        }
        textleft(text, x + X(8), middle(y + line));
    }
    HUD_matchupPhase = (HUD_matchupPhase + 1) % 55;
}

void HUD_DrawWindPanel() {
    if (!FE_settings.byte(FE_WINDBYTE) || WIND_speed == 0 || HUD_IsCaptionPanelShown()) return;
    // About 167,569 units of WIND_speed make one MPH, and the shift drops the fraction. A lighter
    // wind therefore shows "0 MPH" and stops below before the arrow. The product needs 64 bits,
    // since at one MPH it already reaches 2 to the 32nd.
    const int mph = int((int64_t(WIND_speed) * 25631 + 0x8000) >> 32);
    const int line = L();
    const int w = width("100 MPH ") + X(8);
    const int x = screenwidth - 20 - w;
    const int y = Y(60);
    const int arrow = HUD_PictureHeight(136) > 0 ? HUD_PictureHeight(136) : Y(32);
    const int h = 2 * line + arrow + 8;
    HUD_FillBox(x, y, w, h, BLUE);
    HUD_FrameBox(x, y, w, h, 2, BLACK);
    HUD_SetTextPalette(0);
    textcentred("Wind", x + w / 2, texty(y));
    char text[24];
    std::snprintf(text, sizeof text, "%d MPH", mph);
    textcentred(text, x + w / 2, texty(y + line));
    if (mph == 0) return;
    // The arrow turned by the wind's direction seen from the camera.
    const int32_t angle = (WIND_angle - CAMERA_live.yaw) & 0xffff;
    const int32_t s = fixsin(angle), c = fixcos(angle);
    const int cx = x + w / 2, cy = y + 2 * line + 4 + arrow / 2;
    const int pw = HUD_PictureWidth(136), ph = HUD_PictureHeight(136);
    if (pw <= 0 || ph <= 0) return;
    // The picture's corners about the centre, turned: top-left, top-right, bottom-right,
    // bottom-left.
    static constexpr int sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    int32_t corners[8];
    for (int k = 0; k < 4; k++) {
        // Multiplying by 0x8000 gives half the picture's size in 16.16. Times a 16.16 sine or
        // cosine that makes 32 fraction bits, which the shift by 32 removes after half a pixel is
        // added to round. A picture 32 wide at angle 0 has its corners 16 either side of the
        // centre.
        const int64_t dx = int64_t(sx[k]) * pw * 0x8000, dy = int64_t(sy[k]) * ph * 0x8000;
        corners[2 * k] = cx + int32_t((dx * c - dy * s + (int64_t(1) << 31)) >> 32);
        corners[2 * k + 1] = cy + int32_t((dx * s + dy * c + (int64_t(1) << 31)) >> 32);
    }
    HUD_DrawPictureQuad(136, corners);
}

// ---- the derby ---------------------------------------------------------------------------

void HUD_DrawDerbyBox() {
    if (HUD_IsShown(HUD_HOMERUNSRBI) || HUD_overlayModeHelp) return;
    const int line = L();
    const int w = X(270);
    const int homeRuns = DERBY_HitterHomeRuns();
    int longest = -1;
    const int total = DERBY_LongestHomeRun(&longest);
    // Four rows are always there: home runs, turns used, the hitter's name and his place in the
    // order. The average and best rows come with the first home run, so the height and the rows
    // drawn below must follow the same test.
    const int rows = homeRuns > 0 ? 6 : 4;
    const int h = rows * line + 4;
    const int x = sideByte() ? screenwidth - w - X(8) : X(8);
    const int y = Y(8);
    HUD_FillBox(x, y, w, h, BLUE);
    HUD_FrameBox(x, y, w, h, 2, BLACK);
    HUD_DrawTitleStrip(x + HUD_PictureWidth(167), y, w - HUD_PictureWidth(167) - HUD_PictureWidth(209));
    HUD_SetTextPalette(0);
    char text[80];
    int at = y;
    std::snprintf(text, sizeof text, "%d HR%s", homeRuns, plural(homeRuns, "s"));
    textcentred(text, x + w / 2, texty(at));
    at += line;
    const int used = DERBY_TurnCount();
    if (DERBY_LimitKind() == 1)
        std::snprintf(text, sizeof text, "%d Pitch%s", used, plural(used, "es"));
    else
        std::snprintf(text, sizeof text, "%d Out%s", used, plural(used, "s"));
    textcentred(text, x + w / 2, texty(at));
    at += line;
    // The test also protects the division by homeRuns.
    if (homeRuns > 0) {
        std::snprintf(text, sizeof text, "AVG:  %d ft", total / homeRuns);
        textcentred(text, x + w / 2, texty(at));
        at += line;
        std::snprintf(text, sizeof text, "Best:  %d ft", longest);
        textcentred(text, x + w / 2, texty(at));
        at += line;
    }
    int side, slot;
    if (actorslot(GAME_block.batter, &side, &slot)) {
        HUD_SetTextPalette(2);
        char name[GAME_NAMEBYTES + 3];
        fitname(name, playername(side, slot), w - X(40));
        std::snprintf(text, sizeof text, "%d  %s", uniformnumber(side, slot), name);
        textcentred(text, x + w / 2, texty(at));
    }
    // The row is counted even without a valid batter, so the last line keeps its place at the foot
    // of the box. Palette 2 is for the name alone and is put back to 0 next.
    at += line;
    HUD_SetTextPalette(0);
    std::snprintf(text, sizeof text, "Batter %d of %d", DERBY_CurrentHitter() + 1,
                  std::min<int>(ROSTER_derbyRecord.count, DERBY_HITTERS));
    textcentred(text, x + w / 2, texty(at));
}

void HUD_DrawDerbyResults() {
    const int line = L();
    const int w = X(312), h = 5 * line + 3;
    const int x = screenwidth / 2 - w / 2, y = screenheight / 2 - h / 2;
    // The black box reaches 2 pixels past the title line and the blue body on every side, which
    // leaves a rim. With a line of 20, h is 103: blue runs from 20 to 123 below y and black from
    // -2 to 125.
    HUD_FillBox(x - 2, y - 2, w + 4, h + line + 4, BLACK);
    HUD_FillRect(x, y + line, w, h, BLUE);
    HUD_DrawTitleStrip(x + HUD_PictureWidth(167), y, w - HUD_PictureWidth(167) - HUD_PictureWidth(209));
    HUD_SetTextPalette(0);
    char text[96];
    const int hitter = DERBY_CurrentHitter();
    std::snprintf(text, sizeof text, "Home Run Derby results for Player %d\n", hitter + 1);
    textcentred(text, x + w / 2, texty(y));
    int side, slot;
    if (actorslot(GAME_block.batter, &side, &slot)) {
        char name[GAME_NAMEBYTES + 3];
        fitname(name, playername(side, slot), w - X(80));
        char number[8];
        std::snprintf(number, sizeof number, "%d", uniformnumber(side, slot));
        if (DERBY_HitterIsHuman())
            std::snprintf(text, sizeof text, "%s  %s", number, name);
        else
            std::snprintf(text, sizeof text, "%s %s (CPU)", number, name);
        textcentred(text, x + w / 2, texty(y + line));
    }
    const int homeRuns = DERBY_HitterHomeRuns();
    int longest = -1;
    const int total = DERBY_LongestHomeRun(&longest);
    std::snprintf(text, sizeof text, "Home Runs: %d", homeRuns);
    textcentred(text, x + w / 2, texty(y + 2 * line));
    std::snprintf(text, sizeof text, "Streak: %d", DERBY_HitterStreak());
    textcentred(text, x + w / 2, texty(y + 3 * line));
    if (homeRuns > 0)
        std::snprintf(text, sizeof text, "Average: %d ft", total / homeRuns);
    else
        std::snprintf(text, sizeof text, "Average: -");
    textcentred(text, x + w / 2, texty(y + 4 * line));
    // longest starts at -1, and a value still below zero prints as a dash, as the average does
    // without home runs.
    if (longest >= 0)
        std::snprintf(text, sizeof text, "Longest: %d ft", longest);
    else
        std::snprintf(text, sizeof text, "Longest: -");
    textcentred(text, x + w / 2, texty(y + 5 * line));
}

void HUD_DrawGroundMarker() {
    // Needs the game's marker flag, a live ball and the player's option together.
    if (!GAME_state[HUD_GS_MARKER] || !BALL_state.live || !HUD_landingMarkerOption) return;
    const int32_t *t = BALL_state.targetPoint;
    // 1.414 feet is 23 world units (16 a foot); the square stands on its corners.
    constexpr int D = 23, H = 32;
    const int32_t world[4][3] = {{t[0] - D, t[1] + H, t[2] - D},
                                 {t[0] + D, t[1] + H, t[2] - D},
                                 {t[0] + D, t[1] - H, t[2] + D},
                                 {t[0] - D, t[1] - H, t[2] + D}};
    int32_t screen[4][2];
    HUD_ProjectPoints(4, world, screen);
    int minx = screen[0][0], maxx = minx, miny = screen[0][1], maxy = miny;
    for (int k = 0; k < 4; k++) {
        // The remainder joins the last corner to the first, closing the outline: 0-1, 1-2, 2-3,
        // 3-0. The corners must therefore stay listed in order around the square.
        const int32_t *a = screen[k], *b = screen[(k + 1) % 4];
        if (card())
            DRV3D_DrawLine(a[0], a[1], b[0], b[1], DARKBLUE);
        else if (currentwindow.bitmap)
            plotline(a[0], a[1], b[0], b[1], argbtocolour(DARKBLUE));
        minx = std::min(minx, a[0]);
        maxx = std::max(maxx, a[0]);
        miny = std::min(miny, a[1]);
        maxy = std::max(maxy, a[1]);
    }
    // The zone adds 3 pixels on each side, and the seventh covers the inclusive far edge: corners
    // from 100 to 120 mark 97 to 123, which is 27 wide.
    HUD_MarkZone(minx - 3, miny - 3, maxx - minx + 7, maxy - miny + 7);
}
