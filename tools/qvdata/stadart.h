// The look of each park: the art bank "%s1.qfs" of 16-bit textures drawn by code (grass,
// dirt, warning track, padding with the distances, seats with a crowd, the scoreboard with
// the club's names, poles, lights, roof), its texture list "%s.3tx", the visible pieces
// after the wall pieces (seating bowl, upper deck, poles, light towers, roof, bullpen
// benches), and the field and dirt models of the 3D card.
#pragma once

#include "objwrite.h"
#include "shapewrite.h"
#include "texwrite.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct STADIUM_Source;

// Texture slots of every park's list, then one slot per distance painted on the fence.
enum STADART_Slot : int16_t {
    STADART_GRASS,
    STADART_DIRT,
    STADART_TRACK,
    STADART_PADDING,
    STADART_SEATS,
    STADART_UPPERSEATS,
    STADART_FACADE,
    STADART_BOARD,
    STADART_BOARDBACK,
    STADART_POLE,
    STADART_LIGHTS,
    STADART_STEEL,
    STADART_ROOF,
    STADART_EYE,
    STADART_CONCRETE,
    STADART_DISTANCES, // the first distance slot
};

struct STADART_Club {
    int id = -1;
    std::string city, nickname, abbreviation;
    uint32_t primary = 0xff203040, secondary = 0xffd0d0d0;
};
// The clubs of teams.txt by id (30 entries); false with the fault printed.
bool STADART_ReadClubs(const std::filesystem::path &teams, std::vector<STADART_Club> &clubs);

// The club whose colours dress park n (its home club; the exhibition parks take fixed ones).
STADART_Club STADART_ParkClub(int park, const std::vector<STADART_Club> &clubs);

struct STADART_Park {
    std::vector<int> distances; // the fence distances painted, in slot order
    OBJWRITE_Model field, dirt;
    std::vector<OBJWRITE_Model> extra; // pieces after the wall pieces and the scoreboard:
                                       // the seating bowl, the upper decks, the fixtures
    // The fixtures (the last of extra) in two for the software renderer: the light towers
    // and a dome, standing behind the stands; the poles and the bullpen benches before them.
    OBJWRITE_Model farFixtures, nearFixtures;
};

// Gives the wall pieces, the scoreboard and the mound their texture slots and coordinates,
// and makes the park's field, dirt and visible pieces.
STADART_Park STADART_MakeLook(const STADIUM_Source &park, OBJWRITE_Model &mound,
                              std::vector<OBJWRITE_Model> &pieces);

// The texture list and the art bank's pictures of the park.
std::vector<TEXWRITE_Entry> STADART_TextureEntries(const STADART_Park &look);
std::vector<QVDATA_Picture> STADART_DrawArt(const STADIUM_Source &park, const STADART_Club &club,
                                            const STADART_Park &look);
// A bank packed whole with the window-copy packer (a ".qfs" image); false with why.
bool STADART_PackBank(const std::vector<QVDATA_Picture> &pictures, std::string &packed,
                      std::string &why);
