// The manager overlay's field and alignment panel: the alignment choices and what a change
// of them sends, the field page, the outfield and infield views with a marker per fielder,
// and dragging a fielder to a spot of the custom alignment.
#pragma once

#include <cstdint>

struct FELAYOUTSTRUCT;

// Installs the panel's hooks into the overlay just bound (its load).
void EMANAGER_BindField();

// The after-click callbacks of the alignment groups (depth and position), of the field-page
// group and of the runner-hold groups; the hitting chart's toggle.
void EMANAGER_InfieldAlignmentChosen(FELAYOUTSTRUCT *clicked);
void EMANAGER_OutfieldAlignmentChosen(FELAYOUTSTRUCT *clicked);
void EMANAGER_AlignmentChosen(FELAYOUTSTRUCT *clicked); // either of the two by the group
void EMANAGER_FieldPageChosen(FELAYOUTSTRUCT *clicked);
void EMANAGER_HoldChosen(FELAYOUTSTRUCT *clicked);
void EMANAGER_HittingChartToggle(FELAYOUTSTRUCT *clicked);
// Shows the view of the field page and hides the other.
void EMANAGER_ShowFieldPage();

// "Normal", "Deep", "Shallow" for an alignment's depth (512/528/544, 640/656/672), else "?".
const char *EMANAGER_DepthLabel(int depth);
// Row 1 of the alignment grids ("DEFALIGNDG", "OFFDEFALIGNDG", when the layout has them):
// "If Algmnt" and the infield's depth label, "Of Algmnt" and the outfield's; refreshed with
// the field page and after every alignment choice.
void EMANAGER_AlignmentLabels();

// A field view as drawn: the picture's box, the two scale lengths (world units) and the
// pixels they span, and how far a marker stands above its spot.
struct EMANAGER_FieldView {
    int32_t x, y, w, h;
    int32_t sx, sz;
    int32_t spanW, spanH;
    int32_t lift;
};
// The view of a field picture (infield 1: the infield view from the base points; 0: the
// outfield view from the walls). 0 when the picture cannot hold the transform or a scale
// length is not positive: nothing is placed on it and nothing dropped.
int EMANAGER_FieldViewOf(const FELAYOUTSTRUCT *picture, int infield, EMANAGER_FieldView *view);
// A field spot (x, z) to the pixel it is drawn at, and back (the inverse of the drawing).
void EMANAGER_FieldToScreen(const EMANAGER_FieldView &view, int32_t x, int32_t z, int *px, int *py);
void EMANAGER_ScreenToField(const EMANAGER_FieldView &view, int px, int py, int32_t *x, int32_t *z);
// Places the markers of a field picture (DEFFIELD, OFFDEFFIELD or DEFIFFIELD) on the
// fielders' spots, all but the one being dragged; 1 when the view could be placed.
int EMANAGER_PlaceFieldMarkers(FELAYOUTSTRUCT *picture);

// Draw hooks: the two field pictures and every marker (drawn by its own hook only while
// dragged).
void EMANAGER_DrawOutfieldView(FELAYOUTSTRUCT *picture);
void EMANAGER_DrawInfieldView(FELAYOUTSTRUCT *picture);
void EMANAGER_DrawMarker(FELAYOUTSTRUCT *marker);

// Dragging: the press hook of the defence page's markers and the drag's callback.
void EMANAGER_BeginFielderDrag(FELAYOUTSTRUCT *marker);
void EMANAGER_DropFielder(FELAYOUTSTRUCT *marker, int released);
// The fielding position being dragged, -1 none.
int EMANAGER_DraggedFielder();

// Moves a fielder's spot in this half-inning's custom preset and tells the peer (message
// 108); 1 when sent or not a link game.
int EMANAGER_SendFielderSpot(int position, int32_t x, int32_t z);
