// The software renderer's twins of the art: the same pictures as 8-bit shapes whose colours
// all lie in one range of the game palette (a park's art in the stadium range 0..69, the
// teams' and in-game art in theirs; 255 transparent), one colour table shared by every
// picture of a bank.
#pragma once

#include "shapewrite.h"

#include <string>
#include <vector>

// The 8-bit twins of the pictures: their colours reduced to the entries of a range of the
// game palette (R3D_RANGE_*; the stadium range unless named). The round shadow ("PSHD"),
// drawn in the shade mode, becomes 254 where it darkens and 255 elsewhere.
// weights, when given, holds a weight for each picture: its pixels count that many times
// when the range's colours are chosen (a picture drawn stretched counts for its drawn size).
// fixed, when given, holds colours the range must show within ten steps a channel: each one
// that the colours chosen from the pictures come no nearer to is held as it is.
std::vector<QVDATA_Picture> STADART_EightBit(const std::vector<QVDATA_Picture> &art,
                                             int range = 0,
                                             const std::vector<uint32_t> &weights = {},
                                             const std::vector<uint32_t> &fixed = {});
// Every picture 8-bit, every index in the range or 255 (the round shadow: 254 or 255), and
// the range's colours the same in every table. False with the fault in why.
bool STADART_CheckEightBit(const std::vector<QVDATA_Picture> &art, std::string &why,
                           int range = 0);
