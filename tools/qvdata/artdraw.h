// Picture recipes: small drawing programs (data/frontend/art/*.art) drawn with cairo into
// shape banks. A recipe names its bank, then its pictures, each with the drawing lines
// indented below it:
//   bank common.fsh
//   picture NAME width height [depth=32|16|8] [x=N] [y=N]   x, y: the picture's own position
//     fill COLOUR                              the whole canvas
//     vgradient x y w h COLOUR COLOUR          top to bottom (hgradient: left to right)
//     box x y w h [fill=C] [line=C] [width=N]
//     roundbox x y w h radius [fill=C] [line=C] [width=N]
//     bevel x y w h size fill=C                light top and left, dark bottom and right
//     circle cx cy r [fill=C] [line=C] [width=N]
//     polygon x,y x,y x,y ... [fill=C] [line=C] [width=N]
//     text x y w h "words" [face=DejaVuSans.ttf] [size=12] [colour=C] [align=left|centre|right]
//          [fit=N]                             fit: a smaller size for words wider than N
//     park N x y w h                            park N of data/stadiums.txt from above, to scale
// In place of the bank line, archive NAME.big PICTURE makes an archive in the front-end
// folder of one bank per picture, each named after its picture (NAME.fsh) and holding it
// under the name PICTURE.
// Beside the picture lines, mirror NAME SOURCE adds a picture drawn above, reversed left to
// right, at the same position. And, anywhere: set NAME = value; for NAME = first .. last;
// for NAME in word word ... (a word a:b:c also sets NAME1, NAME2 and NAME3 to its parts);
// for clubs (the clubs of data/teams.txt: ID, CITY, NICK, ABBR, CODE, PRIMARY, SECONDARY);
// for parks (the parks of data/stadiums.txt: PARK, PARKCODE, PARKNAME);
// for players COUNT (the first COUNT players of the player file: FIRST, LAST, NUMBER).
// $NAME and {expression} work as in the layouts. Colours: a name of palette.txt, RRGGBB in
// hex, or r,g,b or r,g,b,a.
#pragma once

#include "qvdata.h"
#include "shapewrite.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

struct ART_Recipe {
    std::string bank; // the file it writes, "name.fsh"
    // Or an archive of one-picture banks: each picture becomes the bank "NAME.fsh" after its
    // own name, holding it under the one picture name given.
    std::string archive, archivePicture;
    std::vector<QVDATA_Picture> pictures;
};

// 8-bit pictures share one palette: a 6 x 6 x 6 colour cube and 25 greys at 0..240, black
// at 241..254 (the game puts its text colours there) and 255 clear. A pixel less than half
// opaque is clear; any other takes the nearest of the first 241 colours.
constexpr int ART_PICTURECOLOURS = 241;
const std::array<uint32_t, 256> &ART_OverlayPalette();
void ART_Quantise(QVDATA_Picture &picture);

// Draws a recipe's pictures. source is the data folder (for palette.txt, teams.txt and the
// player file's sources); players may be empty when no recipe loops over them. False with
// the fault (file:line: what) in error.
bool ART_Draw(const std::filesystem::path &source, const std::string &name, const std::string &text,
              const std::vector<std::pair<std::string, std::string>> &players, ART_Recipe &recipe,
              std::string &error);

// An archive recipe's archive: each picture in a bank of its own, checked as it is made and
// read back through the archive readers. Prints the reason of a failure.
bool ART_WriteArchive(const std::filesystem::path &archive, const ART_Recipe &recipe);

// Every recipe of data/frontend/art: the shared banks and the archive recipes' archives into
// the front-end folder, the other banks into the front-end work folder, where the layouts
// step takes them into archives.
bool QVDATA_BuildArt(const QVDATA_Context &ctx);
