// The renderer's part of a game: its set-up and release, the wind, the per-tick animation
// step, text widths, and the frame the loop draws.
#pragma once

#include <cstdint>

struct R3D_StadiumRecord;

// The game's wind, chosen once a game, is WIND_angle and WIND_speed in the game block.

// The light of the game, drawn at set-up.
struct R3D_Light {
    int32_t a, b, c, d;         // the four drawn values
    int rule;                   // 'B', 'D' or 'E'
    float startAngle, endAngle; // radians
    float startSlope, endSlope;
};
extern R3D_Light R3D_light;
extern const R3D_StadiumRecord *R3D_stadiumRecord; // the game's stadium, null before a game
// Which side wears its alternate uniform: bit 0 home, bit 1 away.
extern uint8_t R3D_alternateUniforms;

// The per-game set-up: everything of it that affects the game (the stadium record, the
// light and uniform draws, the wall outline), and the scene of a drawn game. 1 when the
// stadium's walls were loaded and, in a drawn game, a park can be drawn; 0 with
// R3D_stadiumError saying what was wrong.
int R3D_InitGame();
void R3D_ShutdownGame();
void R3D_ChooseWind();
// One animation step of every present umpire, coach and player on the field. With rolesKept
// the players' handedness was brought up to date since anything could change it, and is not
// worked out again while no event tag has been dispatched since the step began.
void R3D_AnimateActors(bool rolesKept = false);
// Pixel width of a text (at most 256 characters) in the current font; with none current, in
// the data set's in-game font (font640.ffn); 0 when neither is there.
int R3D_TextWidth(const char *text);
void R3D_RenderFrame();
void R3D_UpdateBallTrail();

// The light draws for a stadium record and a sky, in the game's order (exposed for tests).
void R3D_DrawLight(const R3D_StadiumRecord &record, int sky);
// The alternate-uniform draws for the two teams and the uniform byte.
uint8_t R3D_DrawAlternateUniforms(int homeTeam, int awayTeam, int uniformByte, int derby);

// Shows (1) or hides (0) the ground marker at a batted ball's predicted landing point.
void R3D_SetFieldingAidMarker(int on);
extern int32_t R3D_fieldingAidMarker; // the marker's state: 1 shown

// Set when something else has drawn over the screen: the next frame redraws the whole scene.
extern uint8_t R3D_refreshScene;
