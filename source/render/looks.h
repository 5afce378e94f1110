// The players' looks: the 94 model materials, the material words a claimed body gets, the
// team tints, and the per-player head and jersey-back textures kept up to date.
#pragma once

#include <cstdint>

struct PLAYERDB_PlayerRatings;
struct SHAPEHEADER;

// Attributes of the player records the looks read.
enum : int {
    LOOKS_ATTRHAIR = 5,
    LOOKS_ATTRNUMBER = 6,
    LOOKS_ATTRSKIN = 10,
    LOOKS_ATTRFACIAL = 28,
    LOOKS_ATTRCAP = 34,
    LOOKS_ATTRBAT = 37,
    LOOKS_ATTRHELMET = 43,
};
constexpr uint32_t LOOKS_OUTOFDATE = 1u << 24; // flag word bits of a player
constexpr uint32_t LOOKS_UNIFORM = 1u << 25;

struct LOOKS_Colours {
    uint32_t skin[3];
    uint32_t umpire;
    uint32_t caps[3];
    uint32_t teamCap[2];
    uint32_t helmets[2]; // kinds 0 and 2
    uint32_t teamHelmet[2];
    int32_t nameTop, numberTop;
};
extern LOOKS_Colours LOOKS_materialColours;
extern const int16_t LOOKS_initialPictures[94];
// The colour a shared material of the hands, arms, caps and helmets (74..84) is always drawn
// in on the 3D card (its picture times the colour), -1 for the others; every player's hands
// and arms, the catcher's too, take the tint of his own skin tone.
uint32_t LOOKS_SharedMaterialColour(int material);

// The fielding bit is kept too: it chooses the cap or the batting helmet drawn on the head.
struct LOOKS_Look {
    int8_t skin, facial, hair, number, helmet, cap, mirrored, bat, fielding;
};
extern LOOKS_Look LOOKS_lookCache[2][10];

void LOOKS_InitGame();
// The uniform each player wears (1 the set of the uniform bit), chosen when the game's looks
// are prepared. The looks read it from the uniform bit of the flag word, which it is lent
// to while a frame draws (LOOKS_UpdatePlayerTextures lends it, the end of the frame takes
// it back): the game's records stay as a headless game keeps them.
extern uint8_t LOOKS_uniformWorn[20];
void LOOKS_LendUniforms(int on);
void LOOKS_FreeHeads();
struct SHAPEHEADER;
// The source's rows copied into the destination from row 15, column 28 on (the jersey
// front's patch), clipped to it; both of one depth, else nothing.
void LOOKS_PasteShape(SHAPEHEADER *dest, const SHAPEHEADER *source);
// The same from the corner.
void LOOKS_CopyShapeInto(SHAPEHEADER *dest, const SHAPEHEADER *source);
// 17 material words for an entry (0..19 a player, 20..23 an umpire) at a distance; umpire 0
// for a player, 1 an umpire, 2 the plate umpire.
void LOOKS_AssignMaterials(int32_t *out, int actor, int32_t lod, int umpire);
void LOOKS_UpdatePlayerTextures();
// 1 when the player's looks differ from the cache (the cache then takes them); sets the
// out-of-date bit.
int LOOKS_CheckLookChange(int actor);
// The team's cap and helmet tint from the brightest texel of its cap picture.
void LOOKS_TeamTint(int team);
// The player's ratings (null for none) and his bat kind 0..3.
const PLAYERDB_PlayerRatings *LOOKS_Ratings(int actor);
int LOOKS_BatKind(int actor);
// A 5:6:5 texel as opaque ARGB, each channel widened to 8 bits.
uint32_t LOOKS_Widen565(uint16_t texel);

// The heads file ("xhead.fsh" on the 3D card, "zhead.fsh" in software), null when it could
// not be read; its heads then stay those of the uniform sets.
extern void *LOOKS_heads;
// Both draw into the current window at the picture's corner, within its clip rectangle.
// The head: skin, hair, facial hair, then cap (a fielder) or helmet (a batter); 0 when the
// heads file or its skin is missing (nothing is drawn).
int LOOKS_ComposeHead(int actor, const void *heads, int left, int top);
// The jersey back: its base, the name laid on an arc and the number.
void LOOKS_ComposeJerseyBack(int actor, int left, int top, int width);

// The pieces a head and a jersey back are made of, shared with the create screen's preview.
// The face from a bank of head pictures: the skin copied whole, then the hair and the
// facial hair over it, each at (left, top) moved by the picture's own position. The facial
// hair takes the hair's colour (1..5), or for a bald player the skin's (3, 2 or 5). find is
// the bank's picture reader. 0 when the skin is missing (nothing is drawn).
using LOOKS_FindPicture = const SHAPEHEADER *(*)(const void *bank, const char *name);
int LOOKS_DrawFace(const void *bank, LOOKS_FindPicture find, int skin, int hair, int facial, int left,
                   int top);
// A jersey's lettering: letters A..Z and digits 0..9, each plain and mirrored (null: none).
struct LOOKS_Lettering {
    const SHAPEHEADER *letters[26][2];
    const SHAPEHEADER *digits[10][2];
    int spacing;           // pixels after each letter beyond its width
    int nameTop, numberTop; // rows of the name's middle and of the number under a name
};
// The name (upper case, already reversed on a mirrored back) laid on an arc whose half span
// `half` covers 25 degrees, centred on the back, and the number 0..99 below it (at row 7
// without a name): one digit 11 in, two 20 apart from 1 in, swapped when mirrored. A zero
// span has no arc: the name is left out.
void LOOKS_LetterBack(const LOOKS_Lettering &lettering, const char *name, float half, int number, int mirrored,
                      int left, int top, int width);
// Width in pixels with the letter set of the jersey being lettered: a space is 4, A..Z the
// letter's width, anything else 0.
int LOOKS_TextWidth(const char *text);
// Which uniform's letters LOOKS_TextWidth measures (0 or 1).
extern int LOOKS_letterSet;
void LOOKS_StrUpper(char *text);
void LOOKS_StrReverse(char *text);
