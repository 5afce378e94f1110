// The software renderer's ground pictures: "field01.qfs" to "field0c.qfs", each holding
// "infl", the 1024 x 1024 picture of the diamond in the field frame (home plate at texel
// (512, 896), 3.2 world units a texel), and "outf", the 128 x 128 grass tile that repeats
// around it, both in the field range of the game palette.
#pragma once

#include "qvdata.h"
#include "shapewrite.h"

#include <string>
#include <vector>

constexpr int FIELDPICS_SETS = 12;
// The set of the park on hard ground: its field is bare, dry earth where the others grow
// grass; every other set is grass (the turf parks' too).
constexpr int FIELDPICS_HARDPANSET = 12;

// The two pictures of a set (1..12): infl first, then outf.
std::vector<QVDATA_Picture> FIELDPICS_Draw(int set);
// A set's pictures as the game needs them: infl 1024 x 1024 and outf 128 x 128, 8-bit,
// every index inside the field range, and the range's colours the same in both tables.
// False with the fault in why.
bool FIELDPICS_Check(const std::vector<QVDATA_Picture> &pictures, std::string &why);

// Draws, checks and writes the twelve sets into the software stadium folder, and loads
// each back through the game's loader.
bool QVDATA_BuildFieldPictures(const QVDATA_Context &ctx);
