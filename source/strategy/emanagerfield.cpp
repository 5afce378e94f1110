// The manager overlay's field and alignment panel: alignment choices, the field page, the
// outfield view scaled by the walls and the infield view scaled by the bases, and dragging a
// fielder into a spot of the custom alignment.
#include "emanagerfield.h"

#include "emanagerctl.h"
#include "strategy.h"

#include "fedraw.h"
#include "fegrid.h"
#include "fepointer.h"
#include "fewidget.h"
#include "fixmath.h"
#include "gameblock.h"
#include "view.h"

#include <climits>
#include <cstdio>

// The constexpr tables below store W's result, so the names must resolve to constants at compile
// time. A table entry holds a widget number, and the node itself is looked up when needed.
#define W(name) EMANAGER_WIDGET(name)

namespace {

EMANAGER_State &S = EMANAGER_state;

FELAYOUTSTRUCT *node(int widget) { return EMANAGER_Node(widget); }

// A marker and the fielding position whose spot it shows.
struct Marker {
    // This is a widget number to pass to node(), which may return null, so users of the tables
    // check the node first.
    int widget;
    int position;
};
constexpr Marker defenceMarkers[7] = {
    {W("DEFFIELD1B"), 2}, {W("DEFFIELD2B"), 3}, {W("DEFFIELDSS"), 4}, {W("DEFFIELD3B"), 5},
    {W("DEFFIELDLF"), 6}, {W("DEFFIELDCF"), 7}, {W("DEFFIELDRF"), 8}};
constexpr Marker offenceMarkers[7] = {{W("OFFDEFFIELD1B"), 2}, {W("OFFDEFFIELD2B"), 3},
                                      {W("OFFDEFFIELDSS"), 4}, {W("OFFDEFFIELD3B"), 5},
                                      {W("OFFDEFFIELDLF"), 6}, {W("OFFDEFFIELDCF"), 7},
                                      {W("OFFDEFFIELDRF"), 8}};
constexpr Marker infieldMarkers[4] = {
    {W("DEFIFFIELD1B"), 2}, {W("DEFIFFIELD2B"), 3}, {W("DEFIFFIELDSS"), 4}, {W("DEFIFFIELD3B"), 5}};

// The markers drawn on a picture, and whether it is the infield view.
struct Picture {
    int widget;
    const Marker *markers;
    int count;
    int infield;
};
// The order matters because EMANAGER_BeginFielderDrag picks entries 0 and 2 by index. Those are
// the pictures whose markers can be dragged.
constexpr Picture pictures[3] = {{W("DEFFIELD"), defenceMarkers, 7, 0},
                                 {W("OFFDEFFIELD"), offenceMarkers, 7, 0},
                                 {W("DEFIFFIELD"), infieldMarkers, 4, 1}};

// Compares resolved nodes, so a null picture or one outside the table gives null, and callers then
// leave it alone.
const Picture *pictureof(const FELAYOUTSTRUCT *n) {
    for (const Picture &p : pictures)
        if (n && node(p.widget) == n) return &p;
    return nullptr;
}

// The drag under way: the fielding position and whether its marker is on the infield view.
int dragPosition = -1;
// Means something only while dragPosition is 0 or more. Both are set together when a drag begins.
int dragInfield = 0;

// The drop corner: a marker whose centre lies this close to the picture's right and bottom
// edges was dropped on the field page's buttons, which sit there.
constexpr int DROPCORNER = 30;

// floor(sqrt(a² + b²)), the sum held to 32 bits.
int32_t hypotenuse(int64_t a, int64_t b) {
    // The squares are summed in 64 bits and held at UINT32_MAX before the cast. Without that a
    // large sum would wrap and give a far too short length. The result therefore tops out at
    // 65535.
    const int64_t sum = a * a + b * b;
    return int32_t(fixsqrt(uint32_t(sum > int64_t{UINT32_MAX} ? int64_t{UINT32_MAX} : sum)));
}

// Rotates (x, z) by steps of 1024 a turn.
void rotate(int32_t x, int32_t z, int steps, int32_t *rx, int32_t *rz) {
    ROTATION m;
    setrotation(&m, steps);
    const int32_t p[2] = {x, z};
    int32_t out[2];
    rotatepoint(p, &m, out);
    *rx = out[0];
    *rz = out[1];
}

bool pageshown(const Picture &p) {
    // The offence page's view shows the fielding side while the managed team bats.
    const bool offence = p.widget == W("OFFDEFFIELD");
    // With managedBats zero, DEFFIELD and DEFIFFIELD pass and OFFDEFFIELD does not; with it set,
    // the reverse holds.
    return offence == (S.managedBats != 0);
}

void placemarker(FELAYOUTSTRUCT *m, const EMANAGER_FieldView &v, int position) {
    const MANAGE_Spot spot = MANAGE_FielderSpot(position);
    int px, py;
    EMANAGER_FieldToScreen(v, spot.x, spot.z, &px, &py);
    // A node's x and y are its top left corner, so half its size is taken off to centre it on the
    // spot. It is then raised by lift, which EMANAGER_DropFielder adds back.
    m->x = int16_t(px - m->w / 2);
    m->y = int16_t(py - m->h / 2 - v.lift);
}

void drawview(FELAYOUTSTRUCT *picture) {
    const Picture *p = pictureof(picture);
    if (!p || !pageshown(*p)) return;
    // The picture is drawn first so that the markers land on top of it. If the view cannot be
    // scaled, the picture stays without markers.
    FE_DrawNode(picture);
    if (!EMANAGER_PlaceFieldMarkers(picture)) return;
    for (int i = 0; i < p->count; i++) {
        FELAYOUTSTRUCT *m = node(p->markers[i].widget);
        // A marker with a negative value is not drawn. The dragged one is left to its own hook,
        // EMANAGER_DrawMarker, so it is not drawn twice.
        if (m && m->value >= 0 && m != FE_GetDragNode()) FE_DrawNode(m);
    }
}

bool ingroup(int group, const FELAYOUTSTRUCT *n) {
    const EMANAGER_ButtonGroup &g = EMANAGER_groups[group];
    for (int i = 0; i < g.def.count; i++)
        if (n && g.nodes[i] == n) return true;
    return false;
}

// The field page follows the position button the click left shown: the infield's custom
// alignment shows the infield view, the outfield's custom and the infield's normal set the
// outfield view.
void followfieldpage(const FELAYOUTSTRUCT *clicked) {
    // Only a position button can turn the page; after a depth button, or an infield position other
    // than 0 and 6, the page stays as it was. The refreshes below run in every case.
    const bool in = ingroup(EMANAGER_G_IFPOSITION, clicked);
    if (in && S.ifPosition == 6)
        S.fieldPage = 1;
    else if ((ingroup(EMANAGER_G_OFPOSITION, clicked) && S.ofPosition == 5) ||
             (in && S.ifPosition == 0))
        S.fieldPage = 0;
    EMANAGER_ShowFieldPage();
    EMANAGER_RefreshGroup(EMANAGER_G_FIELDPAGE);
    EMANAGER_AlignmentLabels();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Binding

void EMANAGER_BindField() {
    EMANAGER_panelHooks.alignmentChosen = EMANAGER_AlignmentChosen;
    EMANAGER_panelHooks.fieldPageChosen = EMANAGER_FieldPageChosen;
    EMANAGER_panelHooks.holdChosen = EMANAGER_HoldChosen;
    EMANAGER_panelHooks.startDrag = EMANAGER_BeginFielderDrag;
    EMANAGER_panelHooks.hittingChart = EMANAGER_HittingChartToggle;
    if (FELAYOUTSTRUCT *n = node(W("DEFFIELD"))) n->drawHook = EMANAGER_DrawOutfieldView;
    if (FELAYOUTSTRUCT *n = node(W("OFFDEFFIELD"))) n->drawHook = EMANAGER_DrawOutfieldView;
    if (FELAYOUTSTRUCT *n = node(W("DEFIFFIELD"))) n->drawHook = EMANAGER_DrawInfieldView;
    for (const Picture &p : pictures)
        for (int i = 0; i < p.count; i++)
            if (FELAYOUTSTRUCT *m = node(p.markers[i].widget)) m->drawHook = EMANAGER_DrawMarker;
    // A position left over from an earlier overlay would make EMANAGER_BeginFielderDrag refuse
    // every new drag.
    dragPosition = -1;
}

// ---------------------------------------------------------------------------------------
// Alignment choices

void EMANAGER_InfieldAlignmentChosen(FELAYOUTSTRUCT *clicked) {
    // The two set positions stand at normal depth only.
    if ((S.ifPosition == 5 || S.ifPosition == 6) && S.ifDepth != 512) {
        S.ifDepth = 512;
        EMANAGER_RefreshGroup(EMANAGER_G_IFDEPTH);
    }
    // The command is the depth base plus the position, so the depth must be corrected first.
    // Position 6 chosen at depth 528 is sent as 512 + 6 = 518, not 534.
    EMANAGER_SendCommand(S.ifDepth + S.ifPosition);
    followfieldpage(clicked);
}

void EMANAGER_OutfieldAlignmentChosen(FELAYOUTSTRUCT *clicked) {
    // Outfield positions 3 to 5 are held to depth 640, so position 5 is sent as 645.
    if (S.ofPosition >= 3 && S.ofPosition <= 5 && S.ofDepth != 640) {
        S.ofDepth = 640;
        EMANAGER_RefreshGroup(EMANAGER_G_OFDEPTH);
    }
    EMANAGER_SendCommand(S.ofDepth + S.ofPosition);
    followfieldpage(clicked);
}

void EMANAGER_AlignmentChosen(FELAYOUTSTRUCT *clicked) {
    if (ingroup(EMANAGER_G_IFDEPTH, clicked) || ingroup(EMANAGER_G_IFPOSITION, clicked))
        EMANAGER_InfieldAlignmentChosen(clicked);
    else if (ingroup(EMANAGER_G_OFDEPTH, clicked) || ingroup(EMANAGER_G_OFPOSITION, clicked))
        EMANAGER_OutfieldAlignmentChosen(clicked);
}

void EMANAGER_ShowFieldPage() {
    FELAYOUTSTRUCT *out = node(W("DEFFIELDGRP")), *in = node(W("DEFIFFIELDGRP"));
    FE_HideNode(S.fieldPage ? out : in);
    FE_ShowNode(S.fieldPage ? in : out);
    if (out) FE_InvalidateNode(out);
    if (in) FE_InvalidateNode(in);
}

// Reads S.fieldPage without changing it, so the click must have stored the new page before this
// runs.
void EMANAGER_FieldPageChosen(FELAYOUTSTRUCT *) {
    EMANAGER_ShowFieldPage();
    EMANAGER_AlignmentLabels();
}

void EMANAGER_HoldChosen(FELAYOUTSTRUCT *clicked) {
    // Relies on the hold groups having consecutive numbers. The clicked group is passed over and
    // the other groups are refreshed.
    for (int g = EMANAGER_G_HOLD1; g <= EMANAGER_G_HOLD3; g++)
        if (!ingroup(g, clicked)) EMANAGER_RefreshGroup(g);
}

void EMANAGER_HittingChartToggle(FELAYOUTSTRUCT *) {
    // The flag flips even while the managed team bats, but the chart is shown only when that team
    // is not batting.
    S.hittingChart = S.hittingChart ? 0 : 1;
    FELAYOUTSTRUCT *chart = node(W("DEFOFFHCHARTGRP"));
    if (S.hittingChart && !S.managedBats)
        FE_ShowNode(chart);
    else
        FE_HideNode(chart);
    if (chart) FE_InvalidateNode(chart);
}

const char *EMANAGER_DepthLabel(int depth) {
    switch (depth) {
        case 512:
        case 640: return "Normal";
        case 528:
        case 656: return "Deep";
        case 544:
        case 672: return "Shallow";
        default: return "?";
    }
}

void EMANAGER_AlignmentLabels() {
    // Row 1, under the headers "If Algmnt" and "Of Algmnt": the infield's and the
    // outfield's depth.
    for (const char *name : {"DEFALIGNDG", "OFFDEFALIGNDG"}) {
        // These grids are looked up by name under the root, and one that is absent or has no grid
        // data is skipped.
        FELAYOUTSTRUCT *grid = EMANAGER_root ? FE_FindNode(EMANAGER_root, name) : nullptr;
        if (!grid || !grid->grid) continue;
        FE_GridSetCellText(grid, 1, 0, EMANAGER_DepthLabel(S.ifDepth));
        FE_GridSetCellText(grid, 1, 1, EMANAGER_DepthLabel(S.ofDepth));
        FE_InvalidateNode(grid);
    }
}

// ---------------------------------------------------------------------------------------
// The views

int EMANAGER_FieldViewOf(const FELAYOUTSTRUCT *picture, int infield, EMANAGER_FieldView *v) {
    // A null argument leaves the view untouched. Later failures return 0 with the view already
    // partly filled, so callers must not use it then.
    if (!picture || !v) return 0;
    *v = {picture->x, picture->y, picture->w, picture->h, 0, 0, 0, 0, infield ? 12 : 8};
    if (infield) {
        // Squaring drops the signs of the two coordinates. If both are 1000 long, sx is 1414, and
        // a basePoints[2] z of 1000 also gives sz 1414, since 1414/1000 stands for the square root
        // of two. A square diamond thus gets equal lengths both ways.
        const int64_t z1 = GAME_block.basePoints[1][2], x3 = GAME_block.basePoints[3][0];
        v->sx = hypotenuse(z1, x3);
        v->sz = int32_t(int64_t{1414} * GAME_block.basePoints[2][2] / 1000);
        v->spanW = picture->w - 70;
        v->spanH = picture->h - 42;
    } else {
        const int64_t right = MANAGE_WallDistance(0), wide = MANAGE_WallDistance(4096);
        v->sx = hypotenuse(right, wide);
        v->sz = MANAGE_WallDistance(2048);
        v->spanW = picture->w - 8;
        v->spanH = picture->h - 16;
    }
    // Stored before the check, so these hold the lengths of the last view computed, even a refused
    // one.
    S.scaleA = v->sx;
    S.scaleB = v->sz;
    // Both conversions divide by these values: sx and sz going to the screen, spanW and spanH
    // coming back. An infield picture 70 pixels wide has a span of 0 and is refused.
    return v->sx > 0 && v->sz > 0 && v->spanW > 0 && v->spanH > 0 ? 1 : 0;
}

void EMANAGER_FieldToScreen(const EMANAGER_FieldView &v, int32_t x, int32_t z, int *px, int *py) {
    int32_t rx, rz;
    // After the turn, the field's origin sits at the middle of the picture's bottom edge and rz
    // grows upward, hence the subtraction for py. With x 10, w 200, spanW 192 and sx 1000, an rx
    // of 500 gives 10 + 100 + 96 = 206. The products are 64-bit to avoid overflow.
    rotate(x, z, -128, &rx, &rz);
    *px = v.x + v.w / 2 + int(int64_t{v.spanW} * rx / v.sx);
    *py = v.y + v.h - int(int64_t{v.spanH} * rz / v.sz);
}

void EMANAGER_ScreenToField(const EMANAGER_FieldView &v, int px, int py, int32_t *x, int32_t *z) {
    // Undoes the scaling before the rotation, the reverse of EMANAGER_FieldToScreen: pixel 206 in
    // the same example gives 1000 * 96 / 192 = 500. The divisions truncate, so a spot returns only
    // to about a pixel's precision.
    const int32_t fx = int32_t(int64_t{v.sx} * (px - (v.x + v.w / 2)) / v.spanW);
    const int32_t fz = int32_t(-int64_t{v.sz} * (py - (v.y + v.h)) / v.spanH);
    rotate(fx, fz, 128, x, z);
}

int EMANAGER_PlaceFieldMarkers(FELAYOUTSTRUCT *picture) {
    const Picture *p = pictureof(picture);
    EMANAGER_FieldView v;
    if (!p || !EMANAGER_FieldViewOf(picture, p->infield, &v)) return 0;
    for (int i = 0; i < p->count; i++) {
        FELAYOUTSTRUCT *m = node(p->markers[i].widget);
        // Moving the dragged marker here would pull it back to its stored spot during the drag.
        if (m && m != FE_GetDragNode()) placemarker(m, v, p->markers[i].position);
    }
    return 1;
}

void EMANAGER_DrawOutfieldView(FELAYOUTSTRUCT *picture) { drawview(picture); }
void EMANAGER_DrawInfieldView(FELAYOUTSTRUCT *picture) { drawview(picture); }

void EMANAGER_DrawMarker(FELAYOUTSTRUCT *marker) {
    if (marker && marker == FE_GetDragNode()) FE_DrawNode(marker);
}

// ---------------------------------------------------------------------------------------
// Dragging

void EMANAGER_BeginFielderDrag(FELAYOUTSTRUCT *marker) {
    // One drag at a time: a second press must not overwrite the position that the drop will read.
    if (dragPosition >= 0 || FE_GetDragNode() || !marker) return;
    const Picture *p = nullptr;
    int position = -1;
    for (const Picture *pic : {&pictures[0], &pictures[2]})
        for (int i = 0; i < pic->count; i++)
            if (node(pic->markers[i].widget) == marker)
                p = pic, position = pic->markers[i].position;
    if (!p || S.managedBats) return;
    // Only the custom alignment takes dragged spots.
    if (p->infield ? S.ifPosition != 6 : S.ofPosition != 5) return;
    FELAYOUTSTRUCT *picture = node(p->widget);
    EMANAGER_FieldView v;
    if (!EMANAGER_FieldViewOf(picture, p->infield, &v)) return;
    // Set only after every refusal above has passed, and before the drag starts, because
    // EMANAGER_DropFielder depends on both values.
    dragPosition = position;
    dragInfield = p->infield;
    FE_BeginDrag(marker, v.x, v.y, v.x + v.w - 1, v.y + v.h - 1, EMANAGER_DropFielder);
}

void EMANAGER_DropFielder(FELAYOUTSTRUCT *marker, int released) {
    // A call without a release changes nothing, so the drag stays under way.
    if (!released || !marker) return;
    S.dragX = marker->x;
    S.dragY = marker->y;
    if (dragPosition < 0) return;
    const int position = dragPosition;
    // Cleared before the exits below, so a drop that is refused or discarded still ends the drag
    // and a new one can begin.
    dragPosition = -1;
    FELAYOUTSTRUCT *picture = node(dragInfield ? W("DEFIFFIELD") : W("DEFFIELD"));
    EMANAGER_FieldView v;
    if (!EMANAGER_FieldViewOf(picture, dragInfield, &v)) return;
    const int cx = marker->x + marker->w / 2, cy = marker->y + marker->h / 2;
    // Both edges must be near. In a 200 by 150 picture at the origin, a centre at (170, 120) is
    // discarded, while (170, 119) is a valid drop. A discarded drop sends nothing.
    if (cx >= v.x + v.w - DROPCORNER && cy >= v.y + v.h - DROPCORNER) {
        EMANAGER_PlaceFieldMarkers(picture);
        return;
    }
    int32_t x, z;
    // Adding lift turns the marker's centre back into its spot. With lift 8, a marker 10 high at y
    // 50 has its centre at 55 and its spot at 63.
    EMANAGER_ScreenToField(v, cx, cy + v.lift, &x, &z);
    EMANAGER_SendFielderSpot(position, x, z);
    // Runs after the spot is sent, so the markers are placed from the spots as they stand after
    // the drop.
    EMANAGER_PlaceFieldMarkers(picture);
}

int EMANAGER_DraggedFielder() { return dragPosition; }

int EMANAGER_SendFielderSpot(int position, int32_t x, int32_t z) {
    // The middle coordinate is the height, kept at 0. The local spot is set before the peer is
    // told, and the return value reports only the message.
    const int32_t point[3] = {x, 0, z};
    MANAGE_SetCustomSpot(position, point);
    return EMANAGER_SendLinkMessage(EMANAGER_MSG_DRAG, position, x, z);
}
