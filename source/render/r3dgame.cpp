// The renderer's part of a game without a display: the stadium record, the light and
// uniform draws, the wall outline, the wind, the animation step and the text measure.
// Drawing the frame waits for the renderer; a game without a display draws nothing.
#include "r3dgame.h"

#include "anim.h"
#include "camera.h"
#include "gamestate.h"
#include "r3dframe.h"
#include "fe.h"
#include "fixmath.h"
#include "font.h"
#include "gameblock.h"
#include "gameloop.h"
#include "hud.h"
#include "loadfile.h"
#include "mem.h"
#include "presrand.h"
#include "r3dstadart.h"
#include "r3dtext.h"
#include "stadinfo.h"
#include "stadium.h"
#include "timer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

int32_t R3D_fieldingAidMarker = 0;
R3D_Light R3D_light{};
const R3D_StadiumRecord *R3D_stadiumRecord = nullptr;
uint8_t R3D_alternateUniforms = 0;

static uint8_t *gamefont = nullptr;
static bool scenemade = false; // the displayed scene was set up for this game
static int32_t gamefontsize = 0;

// R(f) of the light rules: a draw of 0..65534 scaled by f.
static int32_t drawscaled(int32_t f) { return fixmul(2 * GAME_Rand15(), f); }

void R3D_DrawLight(const R3D_StadiumRecord &record, int sky) {
    R3D_Light &l = R3D_light;
    l.a = drawscaled(0x10000);
    const bool night = sky == 0 || sky == 1;
    if (record.fixedLight || night) {
        l.rule = 'B';
        l.b = l.a;
        l.c = l.d = drawscaled(0x9999) + 0x4ccc;
    } else {
        l.b = l.a + drawscaled(0x4ccc);
        bool ruleD = record.varyingLight == 0;
        l.rule = ruleD ? 'D' : 'E';
        if (!ruleD) ruleD = GAME_Rand15() % 3 == 0;
        if (ruleD) {
            l.c = drawscaled(0x3333) + 0x4ccc;
            l.d = l.c + 13107 + drawscaled(0x4ccc);
        } else {
            l.c = l.d = drawscaled(0x9999) + 0x4ccc;
        }
    }
    constexpr float turn = 6.28318530718f / 65536.0f;
    l.startAngle = float(l.a & 0x3fff) * turn;
    l.endAngle = float(l.b & 0x3fff) * turn;
    l.startSlope = float(l.c) / 65536.0f;
    l.endSlope = float(l.d) / 65536.0f;
}

uint8_t R3D_DrawAlternateUniforms(int homeTeam, int awayTeam, int uniformByte, int derby) {
    static constexpr int homes[] = {0,  1,  2,  4,  5,  7,  8,  9,  10, 12,
                                    13, 14, 17, 19, 21, 22, 23, 26, 28, 32};
    static constexpr int aways[] = {1, 5, 8, 13, 14, 32};
    if (derby) return 0;
    bool home = false, away = false;
    if (uniformByte == 0 || uniformByte == 4) {
        home = away = true;
    } else if (uniformByte == 7) {
        home = GAME_Rand15() % 5 == 0;
        away = GAME_Rand15() % 5 == 0;
    } else {
        home = true;
    }
    uint8_t worn = 0;
    if (home && std::find(std::begin(homes), std::end(homes), homeTeam) != std::end(homes))
        worn |= 1;
    if (away && std::find(std::begin(aways), std::end(aways), awayTeam) != std::end(aways))
        worn |= 2;
    return worn;
}

int R3D_InitGame() {
    R3D_ResetLayerFlags();
    R3D_ForgetTextColours();
    const int stadium = R3D_StadiumNumber(GAME_block.stadium);
    GAME_block.stadium = uint8_t(stadium);
    R3D_stadiumRecord = &R3D_StadiumInfo[size_t(stadium)];
    if (stadium == 31) FE_settings.byte(FE_SKY) = 0;
    const bool drawn = !GAME_state[GAME_HEADLESS];
    if (drawn) CAMERA_ResetView();
    HUD_Init();
    if (drawn) CAMERA_StartForGame();
    PRES_SeedForGame();
    // The game's random draws, in their order: the light, then the uniforms.
    R3D_DrawLight(*R3D_stadiumRecord, FE_settings.byte(FE_SKY));
    int walls = R3D_LoadStadiumWalls(stadium);
    const bool derby = GAME_state[GAME_DERBY] != 0;
    R3D_alternateUniforms = R3D_DrawAlternateUniforms(derby ? 30 : GAME_state[GAME_HOMETEAM],
                                                      derby ? 31 : GAME_state[GAME_HOMETEAM + 1],
                                                      GAME_block.uniformByte, derby);
    if (drawn) {
        scenemade = true;
        // A park that cannot be drawn (its art and park 0's both damaged) keeps the game from
        // starting as its walls would: the failure told is the first.
        if (!R3D_LoadGameScene() && walls) {
            std::snprintf(R3D_stadiumError, sizeof R3D_stadiumError, "%s", R3D_artError);
            walls = 0;
        }
    }
    return walls;
}

void R3D_ShutdownGame() {
    HUD_Shutdown();
    ANIM_FreeMotionBank();
    if (scenemade) R3D_FreeGameScene();
    scenemade = false;
    if (gamefont) releasememadr(gamefont);
    gamefont = nullptr;
    gamefontsize = 0;
    R3D_stadiumRecord = nullptr;
}

// The marker is drawn with the field; the game only says whether it shows.
void R3D_SetFieldingAidMarker(int on) {
    R3D_fieldingAidMarker = on ? 1 : 0;
    R3D_layerFlags.fieldingAid = on;
}

void R3D_ChooseWind() {
    WIND_angle = 0;
    WIND_speed = 0;
    const R3D_StadiumRecord *r = R3D_stadiumRecord;
    if (!FE_settings.byte(FE_WINDBYTE) || !r) return;
    const int sky = FE_settings.byte(FE_SKY);
    const bool day = sky == 2 || sky == 3;
    const int32_t a = day ? r->dayWindA : r->nightWindA;
    const int32_t b = day ? r->dayWindB : r->nightWindB;
    auto fourdraws = [] {
        int32_t s = 0;
        for (int i = 0; i < 4; i++) s += GAME_Rand15() & 0x3fff;
        return s;
    };
    WIND_speed = R3D_WindSpeed(a, b, fourdraws());
    if (r->windRule == R3D_WINDANYDIRECTION)
        WIND_angle = GAME_Rand15() & 0xffff;
    else
        WIND_angle = ((6 - r->windRule) * 8192 + fourdraws()) & 0xffff;
}

void R3D_AnimateActors(bool rolesKept) {
    const uint32_t tags = ANIM_tagsDispatched;
    for (GAME_Umpire &u : GAME_umpires)
        if (u.moving) ANIM_UpdateActor(&u.anim, u.position);
    for (GAME_Coach &c : GAME_coaches)
        if (c.active) ANIM_UpdateActor(&c.anim, c.position);
    for (GAME_Actor &a : GAME_actors)
        if (a.teamBits & GAME_TB_ONFIELD) {
            // A tag's handler (a pitch released, a ball let go) may have changed a role.
            if (rolesKept && ANIM_tagsDispatched == tags)
                ANIM_UpdateActorRolesKept(&a.anim, a.position);
            else
                ANIM_UpdateActor(&a.anim, a.position);
        }
}

// The font's glyph of a code, checked against the bytes held; null when none.
static const FONTGLYPH *fontglyph(uint32_t code) {
    if (!gamefont || gamefontsize < int32_t(sizeof(FONTHEADER))) return nullptr;
    FONTHEADER h;
    std::memcpy(&h, gamefont, sizeof(h));
    if (std::memcmp(h.signature, "FNT", 3) != 0) return nullptr;
    if (h.glyphs > uint32_t(gamefontsize) ||
        uint64_t{h.count} * sizeof(FONTGLYPH) > uint64_t(gamefontsize) - h.glyphs)
        return nullptr;
    const auto *glyphs = reinterpret_cast<const FONTGLYPH *>(gamefont + h.glyphs);
    int lo = 0, hi = h.count - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (glyphs[mid].code == code) return &glyphs[mid];
        if (glyphs[mid].code < code)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

int R3D_TextWidth(const char *text) {
    if (!text) return 0;
    // The library's measure in the font the text is drawn with, at most 256 characters.
    if (textstate.version == FONT_VERSIONMARK && textstate.font) return textnpixels(text, 256);
    // No font is current (a game without a display): the in-game font of the data set.
    if (!gamefont) {
        gamefont = static_cast<uint8_t *>(loadfilequiet("font640.ffn", defaultheapflags));
        gamefontsize = gamefont ? memblocksize(gamefont) : 0;
    }
    int width = 0;
    for (const uint8_t *p = reinterpret_cast<const uint8_t *>(text); *p; p++)
        if (const FONTGLYPH *g = fontglyph(*p)) width += g->advance;
    return width;
}


uint8_t R3D_refreshScene = 0;
