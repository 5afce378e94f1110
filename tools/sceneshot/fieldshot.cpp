// The manager overlay's field views with a marker being dragged, drawn as the manager shots
// are: the defence page with its panels shown, a custom alignment in force and one fielder's
// marker held away from his spot.
#include "scene.h"

#include "emanager.h"
#include "emanagerctl.h"
#include "emanagerfield.h"
#include "fepointer.h"
#include "fewidget.h"
#include "strategy.h"

const char *const SCENE_fieldShots[SCENE_FIELDSHOTS] = {"outfield_drag", "infield_drag"};

namespace {

int fieldShot = 0;

// Ends a drag left from the last shot, where it stands, without moving a spot.
void enddrag() {
    while (FE_GetDragNode()) FE_PollInput();
}

void prepare() {
    enddrag();
    MANAGE_BuildAlignmentSpots();
    EMANAGER_state.ifDepth = 512;
    EMANAGER_state.ofDepth = 640;
    const bool infield = fieldShot == 1;
    EMANAGER_state.ifPosition = infield ? 6 : 0;
    EMANAGER_state.ofPosition = infield ? 0 : 5;
    EMANAGER_state.fieldPage = infield ? 1 : 0;
    EMANAGER_SendCommand(512 + EMANAGER_state.ifPosition);
    EMANAGER_SendCommand(640 + EMANAGER_state.ofPosition);
    EMANAGER_RefreshAllGroups();
    FELAYOUTSTRUCT *picture =
        EMANAGER_Node(infield ? EMANAGER_W("DEFIFFIELD") : EMANAGER_W("DEFFIELD"));
    FELAYOUTSTRUCT *marker =
        EMANAGER_Node(infield ? EMANAGER_W("DEFIFFIELDSS") : EMANAGER_W("DEFFIELDLF"));
    if (!picture || !marker || !EMANAGER_PlaceFieldMarkers(picture)) return;
    marker->onPress(marker);
    // Held toward the left-field line, or in toward the mound.
    if (FE_GetDragNode() == marker) FE_MoveNode(marker, infield ? 14 : -22, infield ? 10 : 14);
}

} // namespace

bool SCENE_DrawManagerField(int shot, bool software, std::vector<uint32_t> &pixels, int &width,
                            int &height, std::string &error) {
    if (shot < 0 || shot >= SCENE_FIELDSHOTS) {
        error = "no such field shot";
        return false;
    }
    fieldShot = shot;
    SCENE_managerPrepare = prepare;
    // The defence page with its panels shown.
    const bool ok = software ? SCENE_DrawManagerSoftware(3, pixels, width, height, error)
                             : SCENE_DrawManager(3, pixels, width, height, error);
    SCENE_managerPrepare = nullptr;
    enddrag();
    return ok;
}
