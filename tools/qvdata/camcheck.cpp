// The camera checker: the names the director asks for, the phase table's words, and every
// definition run over a synthetic play in a park, and the park's fly-in.
#include "camsource.h"

#include "fielddraw.h"
#include "fixmath.h"
#include "gameblock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace {

// The name field is 32 bytes and need not end in a zero, so the length is capped at 32.
std::string defname(const CAMERA_Def &d) { return std::string(d.name, strnlen(d.name, 32)); }

// The infield's middle: the point a camera's wall test starts from.
constexpr int32_t MIDDLE[2] = {-720, 720};
constexpr int32_t LOWEST = 24; // a camera stands at least 1.5 ft above the ground
// The stands rise behind the wall: a camera beyond the wall's line keeps this much above its
// top (50 ft).
constexpr int32_t OVERSTANDS = 800;

// A camera spot beyond the wall must be well above it there (the stands stand behind it).
bool inwall(int32_t x, int32_t y, int32_t z) {
    // Without a loaded outline no spot counts as inside the wall, so the wall part of the check
    // passes.
    if (FIELDDRAW_wallOutline.count <= 0) return false;
    // Both ends of the segment lie 800 units below the camera, so the wall is tested on a level
    // line at that height. A camera at y 1000 is tested at 200: it passes if the wall does not
    // reach up into the line there.
    const int32_t a[3] = {MIDDLE[0], y - OVERSTANDS, MIDDLE[1]}, b[3] = {x, y - OVERSTANDS, z};
    return FIELDDRAW_SegmentHitsWall(a, b) == 1;
}

// The distance from home plate to the wall along a direction (degrees from the third-base
// line toward the first-base line), found by walking out until a path crosses the wall.
int32_t fencedistance(double degrees) {
    // At 0 degrees the direction is -x, at 90 degrees it is +z. At 45 degrees and r 1600 the end
    // point is (-1131, 0, 1131).
    const double a = degrees * M_PI / 180.0;
    const int32_t from[3] = {-160, 0, 160};
    // Starts 100 ft out and goes on in steps of one foot (16 units), so the result can lie up to a
    // step past the wall.
    for (int32_t r = 1600; r < 12000; r += 16) {
        const int32_t to[3] = {int32_t(std::lround(-r * std::cos(a))), 0,
                               int32_t(std::lround(r * std::sin(a)))};
        if (FIELDDRAW_SegmentHitsWall(from, to)) return r;
    }
    // No crossing found before 750 ft: 400 ft stands in, so that the fly balls still get a place.
    return 6400;
}

void place(GAME_Actor &a, int32_t x, int32_t z) {
    a.position[0] = x, a.position[1] = 0, a.position[2] = z;
}

// One moment of play: where the ball is (x, height, z, 16 units to the foot) and who is to field
// it. The name goes into the error text.
struct Play {
    const char *name;
    int32_t ball[3];
    int32_t receiver; // actor, GAME_NONE none
};

// The field of the synthetic play: the fielding side 0..9, the batter and runner of side 1.
void setfield() {
    GAME_Block &g = GAME_block;
    // The clearing has to come first, as the lines below fill in parts of the same block.
    std::memset(&g, 0, sizeof g);
    // The row number is the actor number: 0 the catcher behind home plate, 1 the pitcher, 2 to 8
    // the fielders. The field opens toward -x and +z.
    const int32_t spots[10][2] = {{64, -64},     {-684, 684},   {-250, 1560}, {-1050, 1700},
                                  {-1700, 1050}, {-1560, 250},  {-4000, 1900}, {-3300, 3300},
                                  {-1900, 4000}, {-40, -40}};
    for (int i = 0; i < GAME_ACTORS; i++) {
        // Actors from 10 up carry the side bit and so belong to the batting team; all of them are
        // marked as on the field.
        GAME_actors[i].teamBits = (i < 10 ? 0u : uint32_t(GAME_TB_SIDE)) | GAME_TB_ONFIELD;
        // Whoever gets no spot below stays at home plate.
        place(GAME_actors[i], 0, 0);
    }
    for (int i = 0; i < 9; i++) place(GAME_actors[i], spots[i][0], spots[i][1]);
    place(GAME_actors[10], -40, -40); // the batter
    place(GAME_actors[11], -200, 1300); // a runner off first
    g.fieldingTeam = 0, g.battingTeam = 10;
    g.catcher = 0, g.pitcher = 1, g.batter = 10;
    // Slots 0 to 6 hold actors 2 to 8; the receivers in plays() are numbered to match.
    for (int i = 0; i < 7; i++) g.fielderSlots[i] = 2 + i;
    g.ballHolder = GAME_NONE;
    g.ballReceiver = GAME_NONE;
    for (int32_t &a : g.playActors) a = GAME_NONE;
    g.featuredActor = 10;
    g.controllers[0].actor = 10;
    GAME_state[GAME_BATTINGSIDE] = 1;
}

// Builds the list from the actors' positions and the loaded wall outline, so setfield() must have
// run and the park's walls must be in place. The fly balls therefore lie differently in different
// parks.
std::vector<Play> plays() {
    std::vector<Play> p;
    // Halfway between home plate and the pitcher's spot (-684, 684), at a height of 4.5 ft.
    p.push_back({"a pitch", {-342, 72, 342}, 0});
    const char *infield[4] = {"a grounder to first", "a grounder to second", "a grounder to short",
                              "a grounder to third"};
    for (int i = 0; i < 4; i++) {
        const int32_t *at = GAME_actors[2 + i].position;
        // The ball lies 40 units nearer home on both axes and half a foot up: for the fielder at
        // (-250, 1560) that is (-210, 8, 1520).
        p.push_back({infield[i], {at[0] + 40, 8, at[2] - 40}, 2 + i});
    }
    const double gaps[2] = {22.5, 67.5};
    for (double g : gaps) {
        // The gap balls come down at 85% of the way to the wall: a fence at 6400 gives 5440, or
        // 340 ft.
        const int32_t r = fencedistance(g) * 85 / 100;
        const double a = g * M_PI / 180.0;
        p.push_back({g < 45 ? "a fly to the left-centre gap" : "a fly to the right-centre gap",
                     {int32_t(-r * std::cos(a)), 480, int32_t(r * std::sin(a))},
                     g < 45 ? 6 : 8});
    }
    const double walls[3] = {2.0, 45.0, 88.0};
    const char *wallnames[3] = {"a fly to the left-field wall", "a fly to the centre-field wall",
                                "a fly to the right-field wall"};
    for (int i = 0; i < 3; i++) {
        // Three feet short of the measured distance, to offset the step with which fencedistance()
        // may overshoot the wall.
        const int32_t r = fencedistance(walls[i]) - 48;
        const double a = walls[i] * M_PI / 180.0;
        p.push_back({wallnames[i], {int32_t(-r * std::cos(a)), 160, int32_t(r * std::sin(a))},
                     6 + i});
    }
    p.push_back({"a pop-up", {-400, 1600, 400}, 1});
    {
        // 25 ft past the wall and 60 ft up, with nobody to receive it.
        const int32_t r = fencedistance(40.0) + 400;
        const double a = 40.0 * M_PI / 180.0;
        p.push_back({"a home run", {int32_t(-r * std::cos(a)), 960, int32_t(r * std::sin(a))},
                     GAME_NONE});
    }
    return p;
}

// Puts the ball at the play's point, with target and landing on the ground right below it and the
// launch at home plate. The 12 bytes are three 32-bit coordinates.
void setball(const Play &play) {
    BALL_State &b = BALL_state;
    std::memcpy(b.position, play.ball, 12);
    std::memcpy(b.targetPoint, play.ball, 12);
    b.targetPoint[1] = 0;
    std::memcpy(b.landingPoint, b.targetPoint, 12);
    std::memset(b.launchPoint, 0, 12);
    GAME_block.ballReceiver = play.receiver;
}

// Whether a point shows on the live view's screen (inside 95% of the view angles).
bool onscreen(const int32_t *p) {
    const CAMERA_View &v = CAMERA_live;
    const double turn = 2 * M_PI / 65536.0;
    // A full turn is 65536. The pitch is taken as a signed 16-bit number, so 65000 means -536,
    // about 3 degrees downward, and not almost a full turn.
    const double yaw = (v.yaw & 0xffff) * turn, pitch = int16_t(v.pitch & 0xffff) * turn;
    const double dx = p[0] - v.x, dy = p[1] - v.y, dz = p[2] - v.z;
    // The view's forward, right and up directions, at right angles to each other. Yaw 0 looks
    // along +z, and yaw 8192 (45 degrees) looks from home toward the middle of the field.
    const double f[3] = {-std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                         std::cos(yaw) * std::cos(pitch)};
    const double r[3] = {std::cos(yaw), 0, std::sin(yaw)};
    const double u[3] = {std::sin(yaw) * std::sin(pitch), std::cos(pitch),
                         -std::cos(yaw) * std::sin(pitch)};
    const double depth = dx * f[0] + dy * f[1] + dz * f[2];
    // A point behind the camera or right at it has no place on the screen, and the divisions below
    // need a depth above zero.
    if (depth <= 1) return false;
    const double across = std::fabs(dx * r[0] + dy * r[1] + dz * r[2]) / depth;
    const double up = std::fabs(dx * u[0] + dy * u[1] + dz * u[2]) / depth;
    // The view angles count from the screen's middle to its edge, so their tangents bound the
    // sideways and upward offsets per unit of depth.
    return across <= 0.95 * std::tan(v.horizontalAngle * turn) &&
           up <= 0.95 * std::tan(v.verticalAngle * turn);
}

// The point a definition means to show: its look subject, or its look point.
bool subjectpoint(const CAMERA_Def &d, int32_t *out) {
    // The yaw mode alone decides. Modes without a point to show give false, as does a subject that
    // has no position now, and CAMCHECK_Play then skips the screen test.
    switch (d.yawMode) {
    case 1: std::memcpy(out, d.lookPoint, 12); return true;
    case 2: case 4: case 5: case 6: case 7: case 9: case 10: case 8: case 3:
        return CAMERA_GetSubjectPosition(d.lookSubject, out) != 0;
    default: return false;
    }
}

} // namespace

// Gathers the set's names, then looks up the ones the game or the derby needs; the first one
// missing becomes the error. The batter cameras are needed in both.
bool CAMCHECK_Names(const CAMSRC_Set &set, int derby, std::string &error) {
    std::set<std::string> names;
    for (const CAMERA_Def &d : set.defs) names.insert(defname(d));
    std::vector<std::string> wanted;
    if (derby) {
        // The derby needs three of the numbered shots, the game all of 1 to 33.
        for (int s = 28; s <= 30; s++) wanted.push_back(CAMERA_shotNames[s]);
        wanted.insert(wanted.end(), {"BatterWatch", "StatsCam", "RevSpec1"});
    } else {
        for (int s = 1; s <= 33; s++) wanted.push_back(CAMERA_shotNames[s]);
        for (const char *z : CAMERA_zoneNames) wanted.push_back(z);
        wanted.insert(wanted.end(), {"StatsCam", "NewCam0", "NewCam1", "WSTeamCam", "WSPlayerCam",
                                     "RevSpec1", "Batter1stL", "BatterWatch"});
    }
    for (const char *b : CAMERA_batterNames) wanted.push_back(b);
    for (const std::string &w : wanted)
        if (!names.count(w)) return error = "no camera named \"" + w + "\"", false;
    return true;
}

bool CAMCHECK_Phase(const CAMSRC_Set &set, std::string &error) {
    const int n = int(set.defs.size());
    // Tests one word of the table and names its index in the error, which helps to find the bad
    // entry.
    auto check = [&](int word) {
        const int32_t v = set.phase.word[word];
        if (v < 0 || v >= n) {
            error = "phase-table word " + std::to_string(word) + " is " + std::to_string(v) +
                    ", not a camera of the set";
            return false;
        }
        return true;
    };
    for (int w = 0; w < CAMERA_PHASE_CUTCOUNT; w++)
        if (!check(w)) return false;
    // The count is tested before it is used, since a wrong one would send the loop below past the
    // cut list.
    const int cuts = set.phase.word[CAMERA_PHASE_CUTCOUNT];
    if (cuts < 1 || cuts > CAMERA_PHASE_ROWCOUNT - CAMERA_PHASE_CUTS)
        return error = "the cut list holds 1 to 32 cameras", false;
    for (int i = 0; i < cuts; i++)
        if (!check(CAMERA_PHASE_CUTS + i)) return false;
    // Unlike the cuts, the rows may be empty.
    const int rows = set.phase.word[CAMERA_PHASE_ROWCOUNT];
    if (rows < 0 || rows > CAMERA_PHASEWORDS - CAMERA_PHASE_ROWS)
        return error = "the row list holds at most 31 cameras", false;
    for (int i = 0; i < rows; i++)
        if (!check(CAMERA_PHASE_ROWS + i)) return false;
    return true;
}

bool CAMCHECK_Play(const CAMSRC_Set &set, int park, std::string &error) {
    // The set goes through its file form and the game's loader, so the views below come from the
    // definitions as the game takes them in.
    const std::string bytes = CAMSRC_DefFile(set);
    if (!CAMERA_SetDefinitions(bytes.data(), int32_t(bytes.size())))
        return error = CAMERA_loadError, false;
    // Must come before plays(), which reads the fielders' positions.
    setfield();
    const std::vector<Play> list = plays();
    bool ok = true;
    for (int n = 0; ok && n < CAMERA_defCount; n++) {
        for (const Play &play : list) {
            setball(play);
            CAMERA_ResetView();
            // Every pair of camera and play starts from this same view and state, so a result does
            // not depend on the pair tested before it.
            CAMERA_View start{8192, -1000, 480, 160, -480, CAMERA_HANGLE, CAMERA_VANGLE};
            CAMERA_SetView(&start);
            CAMERA_state.lastDef = -1;
            CAMERA_state.dirty = 1;
            CAMERA_state.forcedCut = 1;
            CAMERA_state.blendSpeed = 0x10000;
            CAMERA_SetTrackerSubjects(0, 0);
            // Sixty runs let a camera with speed limits travel toward its place before it is
            // judged; the loop after them finishes a blend still going on.
            for (int t = 0; t < 60; t++) {
                CAMERA_RunDefinition(n, 1);
                // The whole part of the 16.16 speed, at least 1, times four: 4 << 16 advances the
                // blend by 16, and a speed below 1.0 by 4.
                if (CAMERA_IsBlending()) CAMERA_AdvanceBlend(std::max(1, CAMERA_state.blendSpeed >> 16) * 4);
            }
            while (CAMERA_IsBlending()) CAMERA_AdvanceBlend(256);
            const CAMERA_View &v = CAMERA_live;
            const CAMERA_Def &d = *CAMERA_defTable[n];
            char where[200];
            std::snprintf(where, sizeof where, "camera \"%s\" in park %d on %s: ",
                          defname(d).c_str(), park, play.name);
            int32_t p[3];
            // The tests go from height to wall to subject, and the first that fails gives the
            // error and ends both loops.
            if (v.y < LOWEST) {
                error = std::string(where) + "the camera is " + std::to_string(v.y) +
                        " units above the ground";
                ok = false;
            } else if (inwall(v.x, v.y, v.z)) {
                error = std::string(where) + "the camera stands in the wall or the stands at (" +
                        std::to_string(v.x) + ", " + std::to_string(v.y) + ", " +
                        std::to_string(v.z) + ")";
                ok = false;
            } else if (subjectpoint(d, p) && !onscreen(p)) {
                error = std::string(where) + "its subject is off the screen";
                ok = false;
            }
            if (!ok) break;
        }
    }
    // Passed or failed, the loaded definitions and the made-up field are removed, so the next park
    // begins afresh.
    CAMERA_FreeDefinitions();
    std::memset(&GAME_block, 0, sizeof GAME_block);
    return ok;
}

// Tests the views one by one, and from the second on also the straight way from the view before.
// That way is tested at its true height, so a flight may pass over the wall.
bool CAMCHECK_FlyIn(const CAMERA_FlyIn &f, int park, std::string &error) {
    for (int i = 0; i < f.count; i++) {
        const CAMERA_View &v = f.view[i];
        const std::string where =
            "the fly-in of park " + std::to_string(park) + ", view " + std::to_string(i) + ": ";
        if (v.y < LOWEST) return error = where + "below the ground", false;
        if (inwall(v.x, v.y, v.z)) return error = where + "in the wall or beyond it", false;
        if (i > 0) {
            const CAMERA_View &u = f.view[i - 1];
            const int32_t a[3] = {u.x, u.y, u.z}, b[3] = {v.x, v.y, v.z};
            if (FIELDDRAW_wallOutline.count > 0 && FIELDDRAW_SegmentHitsWall(a, b) == 1)
                return error = where + "the way there passes through the wall", false;
        }
    }
    return true;
}
