// The software renderer's twin of a park's art bank: the same pictures as 8-bit shapes
// whose colours all lie in the stadium range of the game palette (entries 0..69, 255
// transparent), one colour table shared by every picture of the park.
#pragma once

#include "shapewrite.h"

#include <string>
#include <vector>

// The 8-bit twins of the pictures: their colours reduced to the range's 70 entries.
std::vector<QVDATA_Picture> STADART_EightBit(const std::vector<QVDATA_Picture> &art);
// Every picture 8-bit, every index in the range or 255, and the range's colours the same
// in every table. False with the fault in why.
bool STADART_CheckEightBit(const std::vector<QVDATA_Picture> &art, std::string &why);
