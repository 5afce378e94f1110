// The stadium's wall: one closed outline of segments with a height at each end, built
// from the wall faces of the stadium's models when a park loads, and the tests that ball
// flight, fielders, runners and cameras make against it. World units are 1/16 foot, home
// plate at the origin, y up; the first-base line runs along +z, the third-base line along
// -x.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int FIELDDRAW_MAXSEGMENTS = 200;
constexpr int FIELDDRAW_LOOKOUTCOUNT = 7;
// Passes over the corners per lookout point before the clearing gives up on that point.
constexpr int FIELDDRAW_LOOKOUTPASSES = 64;
// The largest model the wall builder reads, in vertices.
constexpr int FIELDDRAW_MAXVERTICES = 512;
// A peer's outline is accepted only with every point within this reach of home plate in
// x and z, and every height in 0..FIELDDRAW_MAXHEIGHT.
constexpr int32_t FIELDDRAW_MAXREACH = 16000;
constexpr int32_t FIELDDRAW_MAXHEIGHT = 4000;

// One outline point: plan position, top height and a spare word.
struct FIELDDRAW_Point {
    int16_t x, z, top, spare;
};
static_assert(sizeof(FIELDDRAW_Point) == 8);

// The outline: a 32-bit count, then the points. While it is built the first count points
// are the corners; once built, segment i is points 2i (endpoint 0) and 2i + 1 (endpoint 1).
// A link game sends the whole block as it stands.
struct FIELDDRAW_Outline {
    int32_t count;
    FIELDDRAW_Point point[2 * FIELDDRAW_MAXSEGMENTS];
};
static_assert(sizeof(FIELDDRAW_Outline) == 3204);
static_assert(offsetof(FIELDDRAW_Outline, point) == 4);

extern FIELDDRAW_Outline FIELDDRAW_wallOutline;

// The seven points every corner must be visible from: behind home plate, the three bases
// and three points of the outfield (x, y, z).
extern const int32_t FIELDDRAW_lookoutPoints[FIELDDRAW_LOOKOUTCOUNT][3];

// A model file image handed to the wall builder: the bytes and how many there are.
struct FIELDDRAW_Model {
    const void *image;
    int32_t size;
};

// What the builder met, for the data build's checker.
struct FIELDDRAW_BuildReport {
    int models;           // models read
    int damagedModel;     // first model whose bytes could not be read, -1 none
    int damagedModels;    // models that built nothing because they could not be read
    int mostVertices;     // largest vertex count among the models read
    int wallFaces;        // wall faces met
    int skippedFaces;     // wall faces skipped: not four corners
    int pieces;           // pieces taken from the wall faces
    int truncated;        // 1: the chain stopped at the room of the outline
    int open;             // 1: the chain ran out of endpoints or left pieces unused
    int32_t widestJoin;   // largest plan distance between two endpoints made one corner
    int lookoutMoves;     // corner moves the lookout clearing made
    int movedCorner;      // the first corner it moved, -1 none
    int movedFrom;        // the lookout point that corner was hidden from, -1 none
    int lookoutUnsettled; // lookout points whose passes reached the limit
    int corners;          // corners of the chain
    FIELDDRAW_Point chain[FIELDDRAW_MAXSEGMENTS]; // the corners before the clearing
};

// Builds the outline from a list of models ended by an entry with a null image: pieces of
// the wall faces, chained into corners, cleared for the lookout points, made into
// segments. A model that cannot be read builds nothing. Answers the segment count.
int FIELDDRAW_BuildWalls(const FIELDDRAW_Model *models, FIELDDRAW_BuildReport *report = nullptr);
// Moves corners of the corner outline until each lookout point sees every corner. Answers
// the number of moves; unsettled (may be null) counts lookout points left at the pass limit;
// firstMoved (may be null) gets the first corner moved and the lookout point it was hidden
// from (-1, -1 when none).
int FIELDDRAW_ClearLookouts(int *unsettled = nullptr, int firstMoved[2] = nullptr);
// Turns the corner outline into segments, each end pushed 2 units outward.
void FIELDDRAW_MakeSegments();

// 0: the path a-b does not meet the wall; 1: it crosses below the top; 2: it crosses the
// wall's line at or above the top. normal (x, y, z, 16.16) and crossing (x, y, z) are
// filled when given and the path meets the wall.
int FIELDDRAW_WallHitTest(const int32_t *a, const int32_t *b, int32_t *normal, int32_t *crossing);
int FIELDDRAW_SegmentWallCrossing(const int32_t *a, const int32_t *b, int32_t *crossing,
                                  int32_t *normal);
int FIELDDRAW_SegmentHitsWall(const int32_t *a, const int32_t *b);
// 0: the segments (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4) do not meet; 1: they meet
// (touching counts); 2: collinear and overlapping.
int FIELDDRAW_IntersectSegments(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                int32_t y3, int32_t x4, int32_t y4);
// 1 when the segment from point to target (x, y, z; plan only) crosses an edge of the
// corner outline.
int FIELDDRAW_SegmentCrossesOutline(const int32_t *point, const int32_t *target);

// Checks an outline block received from a peer before it is used: exactly
// sizeof(FIELDDRAW_Outline) bytes, a count of 0..200 and every point of the counted
// segments within reach. Answers 1 when it may be used; else 0 with the reason in why
// (when given).
int FIELDDRAW_CheckOutline(const void *block, size_t size, char *why = nullptr, size_t whySize = 0);
