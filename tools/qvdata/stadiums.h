// The parks: their sources (data/stadiums.txt), the models made from them (the wall pieces
// and the mound), the two archives of each park, and the checker that every park passes
// before its archives are written.
#pragma once

#include "bigwrite.h"
#include "objwrite.h"
#include "stadart.h"

#include <filesystem>
#include <string>
#include <vector>

// Ranges every park keeps (feet).
constexpr int STADIUM_LINEMIN = 315, STADIUM_LINEMAX = 345;
constexpr int STADIUM_CENTREMIN = 395, STADIUM_CENTREMAX = 420;
constexpr int STADIUM_FENCEMIN = 8, STADIUM_FENCEMAX = 14, STADIUM_TALLMAX = 40;
constexpr int STADIUM_TALLWALLS = 2;
constexpr int STADIUM_BACKSTOPMIN = 50, STADIUM_BACKSTOPMAX = 65;
// The strongest push the wind may give the ball, in miles per hour.
constexpr double STADIUM_WINDMPHMAX = 25.0;

enum STADIUM_Surface { STADIUM_GRASS, STADIUM_TURF, STADIUM_HARDPAN };

// One point of the outfield fence: its angle from the left-field line (0) toward the
// right-field line (90) in degrees, its distance from home plate and the height of the
// fence from it to the next point (feet; none for the last).
struct STADIUM_FencePoint {
    int angle, distance, height;
};

// The scoreboard beyond centre field, in feet: its face stands this far behind the
// centre-field fence on the centre line, this deep, this far to each side of the line.
constexpr double STADIUM_BOARDOUT = 60, STADIUM_BOARDDEPTH = 8, STADIUM_BOARDHALF = 30;

struct STADIUM_Source {
    int number = -1;
    std::string code, name;
    STADIUM_Surface surface = STADIUM_GRASS;
    bool roof = false;
    int backstop = 0;       // feet from home plate to the backstop, straight back
    int backstopHeight = 0; // feet
    int foulRoom = 0;       // feet from each foul line to the stand wall beside it
    int standHeight = 0;    // feet
    std::vector<STADIUM_FencePoint> fence;
    // The look: decks of seats (1..3), light towers (0..8), roof (0 none, 1 a canopy over
    // the top deck, 2 a dome) and the depth of the outfield bleachers in feet (0 none).
    int tiers = 1, lights = 0, roofStyle = 0, bleachers = 0;
    int line = 0;      // the park line of the source
    int fenceLine = 0; // the fence line of the source
    // The fact sheet: seats and year opened, and for a park no club plays at its city and
    // who plays there (empty for a club's park).
    int capacity = 0, opened = 0;
    std::string city, club;
    int factsLine = 0;
    int leftLine() const { return fence.front().distance; }
    int rightLine() const { return fence.back().distance; }
    int centre() const; // the distance of the point at 45 degrees
};

// Reads and checks the sources: stadiums.txt for the parks, teams.txt for the codes the
// clubs name. Prints the file, the line and the fault of a failure.
bool STADIUM_ReadSources(const std::filesystem::path &folder, std::vector<STADIUM_Source> &parks);

struct STADIUM_Models {
    OBJWRITE_Model mound;
    std::vector<OBJWRITE_Model> pieces; // "%s%02d.3ob" in order
    STADART_Park look;                  // the field, the dirt and the distances painted
    std::string art, textures;          // "%s1.qfs" and "%s.3tx" of the 3D card, when drawn
    std::string softArt;                // "%s1.qfs" of the software renderer: the 8-bit twins
};
// The park's mound and pieces: the stand walls and the backstop, the fence, and the
// scoreboard (no wall faces), then the seating bowl, the upper decks and the poles, towers
// and roof, all with texture slots of the park's list.
STADIUM_Models STADIUM_MakeModels(const STADIUM_Source &park);
// The pieces of one variant's archive in order: the card's as above; the software
// renderer's the same but for the fixtures (in two), all far to near.
std::vector<const OBJWRITE_Model *> STADIUM_Pieces(const STADIUM_Models &models, bool hardware);
// The entries of the park's archive in one variant (the 3D card's also hold the field, the
// dirt, and the art and texture list when they were drawn).
bool STADIUM_ArchiveEntries(const STADIUM_Source &park, const STADIUM_Models &models, bool hardware,
                            std::vector<BIGWRITE_Entry> &entries, std::string &error);

// The checker: builds the outline of each archive through the game's wall builder and
// answers false with the fault in error when a wall face is not a quad, a model passes 512
// vertices, the outline passes 200 segments, is open or crosses itself, home plate, a base
// or a lookout point lies outside, the lookout clearing moves a corner, a fair ray runs
// 9,600 units without meeting a wall, a line or the centre lies more than a foot from the
// source, the two archives give different outlines, or the park's wind can push the ball
// harder than 25 mph. Leaves the outline of the last archive checked in place.
bool STADIUM_Check(const STADIUM_Source &park, const std::string &xArchive,
                   const std::string &zArchive, std::string &error);
// The strongest push in miles per hour that the wind range (A, B) can give the ball.
double STADIUM_WindMph(int a, int b);
