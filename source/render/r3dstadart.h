// A park's art and the teams' art for one game on the 3D card: the park's archive with its
// texture list, scenery objects and art bank, the sky backdrop, the two uniform sets and the
// in-game set, the table of 227 in-game pictures made from them, the jersey digits and
// letters with mirrored copies, the infield arc, and their release.
#pragma once

#include <cstdint>

struct R3D_TextureList;
struct R3D_Picture;
struct WINDOW;

// The park's texture list and art bank (block "stadArt"), null when none is loaded.
extern R3D_TextureList *R3D_stadiumTextures;
extern void *R3D_stadiumArt;
// The picture banks: 0 the sky, 1 kept empty, 2 home uniform, 3 away uniform, 4 in-game.
extern void *R3D_pictureBanks[5];
// The two uniform sets in use: their team numbers and whether the alternate was worn.
extern int32_t R3D_uniformTeams[2];
extern uint8_t R3D_uniformAlternate[2];
// Jersey digits 0..9 and letters A..Z of each side, normal [0] and mirrored [1].
extern WINDOW *R3D_jerseyDigits[2][10][2];
extern WINDOW *R3D_jerseyLetters[2][26][2];
// The shadow texture of the work window (3D card).
extern uint32_t R3D_shadowTexture;
// The chalk-fade colour of the park (RGB) and the line colour of the stadium set-up.
extern uint32_t R3D_chalkFadeColour;
extern uint32_t R3D_lineColour;
// The infield arc: 26 records of four x, y, z points (block "circle"); null when the park
// has none.
extern float (*R3D_infieldArc)[12];
// The number of the park whose art is loaded (-1 none): the game's, or 0 when the game's
// park could not be loaded.
extern int32_t R3D_artStadium;
// Messages of the last load: problems reported and carried on from ("" none).
extern char R3D_artError[256];

// The whole load of a game's park and teams (called by the scene set-up). A park whose art
// cannot be used gives way to park 0's; 1 when a park can be drawn, 0 when neither can
// (R3D_artError then holds what was wrong with the game's own park; the rest, the teams' art
// and the colours, is loaded all the same).
int R3D_LoadStadium();
// Frees the park's objects, texture list and art bank.
void R3D_FreeParkArt();
// Sets R3D_artError and reports it.
void R3D_ArtError(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void R3D_FreeStadium();
// One park's archive: texture list, objects, art bank. 1 when it could be used; 0, with a
// message naming the archive, when it cannot be read or lacks its mound, field, dirt or
// texture list (nothing is left loaded then).
int R3D_LoadStadiumArt(int stadium);
// The same over an archive image held in memory (path names it in messages).
int R3D_LoadStadiumArchive(const uint8_t *archive, int32_t size, int stadium, const char *path);
void R3D_SetStadiumColours();
void R3D_LoadTeamArt();
void R3D_FreeTeamArt();
void R3D_BuildInfieldArc();
void R3D_FreeInfieldArc();
// Picture files by team: "%cytm%02d%c.qfs" with the side's letter ('h', 'a', 'i', 'b').
void R3D_UniformFileName(char *out, int size, int team, char letter);
// Picture table of the 3D card, in use while team art is loaded.
extern R3D_Picture R3D_cardPictureTable[];
