// Particles and fireworks.
#include "r3dfx.h"

#include "audio.h"
#include "crowd.h"
#include "display.h"
#include "draw.h"
#include "drawwindow.h"
#include "drv3d.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamestate.h"
#include "gzone.h"
#include "mem.h"
#include "palette.h"
#include "presrand.h"
#include "r3dlayers.h"
#include "r3dview.h"
#include "timer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Runs two separate effects that share one rectangle routine and one projection helper: a pool of
// short-lived particles, and a looping show of five firework bursts with a coloured flash.
// Particles are linked by index through one array, and emitting moves them from the free list to
// the live list until stepping returns them once their life is spent. The pool has to be created
// before anything can be emitted, and without it the particle calls do nothing. The fireworks set
// themselves up on the first frame after a reset, then wait, fly, flash and relaunch slot by slot
// in game ticks, whereas particles age by the tick clock.
FX_ParticleSystem FX_particles{0, -1, nullptr, -1, -1, 0, {}, 1, 0};
FX_Burst FX_bursts[5];
int32_t FX_burstTimers[5];
int32_t FX_burstTypes[5];
uint32_t FX_burstColours[5][4];
float FX_flash[3];
int32_t FX_flashes = 0;

namespace {

constexpr int POOL = 1000;
// Cleared by FX_ResetFireworks, so that the next FX_FireworksFrame builds the colours, bursts and
// timers afresh.
bool fireworksStarted = false;
// The display palette as the fireworks found it (software), and whether a flash is on it.
uint32_t savedPalette[256];
bool flashShown = false;

// A square or a rectangle of a particle or a spark: a driver rectangle on the 3D card; in
// software a fill of the scene window with a dirty zone over it when zones are recorded.
void fxrect(int x, int y, int w, int h, uint32_t argb, uint32_t softpixel) {
    if (R3D_renderer) {
        DRV3D_FillRect(x, y, w, h, argb);
        return;
    }
    if (!currentwindow.bitmap) return;
    fillrect(x, y, w, h, softpixel);
    if (R3D_partialRedraw) GZONE_AddRect(x, y, w, h);
}

// The show has to repeat from its seed, so adding, dropping or reordering a random draw changes
// what follows it.
float uniform(float a, float b) { return PRES_Uniform(a, b); }

// Answers false for a point at depth 3 or less, which covers points behind the camera. Callers
// divide by the depth to size their squares, so they must skip the point when this is false.
bool project(const VIEW_Transform *view, const float *p, float &x, float &y, float &depth) {
    const VIEW_Point q{p[0], p[1], p[2]};
    VIEW_ScreenPoint s;
    float d;
    VIEW_ProjectPoints(1, &q, view, &s, &d);
    x = float(s.x);
    y = float(s.y);
    depth = d;
    return d > 3.0f;
}

} // namespace

// A kind outside 0 to 3 is ignored and the previous one stays, because the value is used unchecked
// as an index into the kinds.
void FX_SetEmitterKind(int kind) {
    if (kind >= 0 && kind < 4) FX_particles.kind = kind;
}

// Frees any earlier pool first, so calling it again does not leak one. The whole system is
// replaced, so an emitter kind chosen beforehand is lost. If the reservation fails, the pool stays
// null and both lists stay empty.
void FX_CreateParticles() {
    R3D_NoteLayer("fxcreate");
    FX_FreeParticleSystem();
    FX_ParticleSystem &s = FX_particles;
    s = FX_ParticleSystem{};
    s.pool = static_cast<FX_Particle *>(
        reservememadr("Particles", int32_t(sizeof(FX_Particle) * POOL), defaultheapflags));
    if (!s.pool) {
        FX_FreeParticleSystem();
        return;
    }
    s.poolSize = POOL;
    std::memset(static_cast<void *>(s.pool), 0, sizeof(FX_Particle) * POOL);
    // Chains every entry into the free list: 0 leads to 1 and so on up to 999, whose -1 ends it.
    for (int i = 0; i < POOL; i++) s.pool[i].next = i + 1 < POOL ? i + 1 : -1;
    s.free = 0;
    s.live = -1;
    for (FX_EmitterKind &k : s.kinds) {
        k = FX_EmitterKind{};
        k.lifeMin = 0.7f;
        k.lifeMax = 1.3f;
        k.bounce = 2;
        k.spread = 1;
        k.spacing = 4.0f;
        k.strength = 0.9f;
    }
    FX_EmitterKind &k1 = s.kinds[1];
    const float g1[6] = {5, 5, 15, 15, 5, 5}; // grid 1: x1, y1, z1 offsets (grid 0 stays 0)
    // Only the odd entries are set because FX_EmitAt reads entries g, 2+g and 4+g for grid g: 1, 3
    // and 5 for grid 1. Kind 1 thus has its second grid 5, 15 and 5 away from the emitter.
    for (int i = 0; i < 6; i++) k1.offsets[1][i] = (i & 1) ? g1[i] : 0;
    k1.attractor[0] = 10;
    k1.attractor[1] = 25;
    k1.attractor[2] = 10;
    // Starts the clock here, so the first update does not take in all the time before the pool
    // existed.
    s.last = float(tickcount.load()) * 0.001f;
}

void FX_FreeParticleSystem() {
    R3D_NoteLayer("fxfree");
    if (FX_particles.pool) releasememadr(FX_particles.pool);
    FX_particles = FX_ParticleSystem{};
    FX_particles.poolSize = -1;
    // An index of -1 ends a list, so walks over the live list stop at once and never touch the
    // null pool.
    FX_particles.live = FX_particles.free = -1;
}

int FX_LiveParticles() {
    int n = 0;
    // The bound stops the walk at 1001 if the links ever formed a loop, instead of hanging.
    for (int i = FX_particles.live; i >= 0 && n <= POOL; i = FX_particles.pool[i].next) n++;
    return n;
}

// Builds two 6 by 6 grids around the position and bends the second towards the attractor. Each
// particle starts near a node of the first grid, with a velocity along the line to the matching
// node of the second.
void FX_EmitAt(const int32_t *position) {
    FX_ParticleSystem &s = FX_particles;
    if (!s.pool) return;
    const FX_EmitterKind &k = s.kinds[s.kind];
    s.spread = k.spread;
    float grid[2][6][6][3];
    // Particles live at four times the scale of the incoming position.
    const float base[3] = {float(position[0]) * 4, float(position[1]) * 4, float(position[2]) * 4};
    for (int g = 0; g < 2; g++)
        for (int i = 0; i < 6; i++)
            for (int j = 0; j < 6; j++) {
                grid[g][i][j][0] = base[0] + k.offsets[g][g] + float(j) * k.spacing;
                grid[g][i][j][1] = base[1] + k.offsets[g][2 + g];
                grid[g][i][j][2] = base[2] + k.offsets[g][4 + g] + float(i) * k.spacing;
            }
    const float A[3] = {base[0] + k.attractor[0], base[1] + k.attractor[1],
                        base[2] + k.attractor[2]};
    for (auto &row : grid[1])
        for (auto &P : row) {
            const float d[3] = {A[0] - P[0], A[1] - P[1], A[2] - P[2]};
            const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            // A node exactly on the attractor has no direction to be pulled in, and the next line
            // would divide by zero.
            if (len == 0) continue;
            // The weight falls with the square of the distance and is then multiplied by the
            // offset itself, so the shift falls as one over the distance. The sideways shifts are
            // halved below.
            const float m = (0.9f / len) * (0.9f / len) * k.strength;
            P[1] += d[1] * m;
            P[0] += d[0] * m * 0.5f;
            P[2] += d[2] * m * 0.5f;
        }
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 6; j++) {
            // More particles come from the middle: node (3,3) gives 8, (0,3) gives 2, and (0,0)
            // works out at -4 and gives none. One call asks for 84 in all, so a full pool serves
            // eleven calls and runs dry during the twelfth.
            const int c = 8 - 2 * std::abs(3 - j) - 2 * std::abs(3 - i);
            const float *P0 = grid[0][i][j], *P1 = grid[1][i][j];
            for (int e = 0; e < c; e++) {
                // With the pool used up the rest of the emission is dropped; live particles are
                // not recycled early.
                if (s.free < 0) return;
                FX_Particle &p = s.pool[s.free];
                const int taken = s.free;
                s.free = p.next;
                p.p[0] = P0[0] + uniform(-k.spacing, k.spacing);
                p.p[1] = P0[1];
                p.p[2] = P0[2] + uniform(-k.spacing, k.spacing);
                // A zero spread reverses the x velocity only; z keeps its direction.
                p.v[0] = (P1[0] - P0[0]) * 3.5f * uniform(0.9f, 1.5f) * (k.spread ? 1.0f : -1.0f);
                p.v[1] = (P1[1] - P0[1]) * 1.6f * uniform(0.9f, 1.5f);
                p.v[2] = (P1[2] - P0[2]) * 3.4f * uniform(0.9f, 1.5f);
                p.a[0] = p.a[2] = 0;
                p.a[1] = -39.2f;
                p.r = p.g = p.b = uniform(0.1f, 0.7f);
                p.size = uniform(0.4f, 0.8f);
                p.life = uniform(k.lifeMin, k.lifeMax);
                p.next = s.live;
                s.live = taken;
            }
        }
}

void FX_EmitAtActor(int actor) {
    const GAME_Actor *a = GAME_ActorAt(actor);
    if (a) FX_EmitAt(a->position);
}

void FX_StepParticles(float dt) {
    FX_ParticleSystem &s = FX_particles;
    if (!s.pool) return;
    const int32_t bounce = s.kinds[s.kind].bounce;
    int prev = -1;
    for (int i = s.live; i >= 0;) {
        FX_Particle &p = s.pool[i];
        // Read before the particle can be retired, since retiring overwrites its link with the
        // free list's.
        const int next = p.next;
        p.life -= dt;
        if (p.life <= 0) {
            // Without a predecessor the particle is the head, so the list itself must be moved on.
            if (prev < 0) s.live = next;
            else s.pool[prev].next = next;
            p.next = s.free;
            s.free = i;
            // The first of the list ends this pass; the rest wait for the next one.
            if (prev < 0) break;
            i = next;
            continue;
        }
        for (int k = 0; k < 3; k++) p.v[k] += p.a[k] * dt;
        for (int k = 0; k < 3; k++) p.p[k] += p.v[k] * dt;
        if (p.p[1] <= 0) {
            p.p[1] = 0;
            p.v[1] = -p.v[1] * float(bounce);
        }
        prev = i;
        i = next;
    }
}

void FX_UpdateParticles(const VIEW_Transform *) {
    R3D_NoteLayer("fxupdate");
    FX_ParticleSystem &s = FX_particles;
    if (!s.pool) return;
    s.now = float(tickcount.load()) * 0.001f;
    // Particle time runs eight times as fast as the scaled clock: 16 counts give 0.128, and a life
    // of 0.7 is used up in about 88 counts.
    const float dt = (s.now - s.last) * 8;
    s.last = s.now;
    FX_StepParticles(dt);
}

void FX_DrawParticles(const VIEW_Transform *view) {
    R3D_NoteLayer("fxdraw");
    FX_ParticleSystem &s = FX_particles;
    if (!s.pool || !view) return;
    const bool eight = !R3D_renderer && currentwindow.bpp == 8;
    for (int i = s.live; i >= 0; i = s.pool[i].next) {
        const FX_Particle &p = s.pool[i];
        float x, y, d;
        if (!project(view, p.p, x, y, d)) continue;
        // Size shrinks with depth but never below one pixel, so distant particles stay visible.
        const int side = std::max(1, int(p.size * view->scaleX / d));
        const uint32_t r = uint32_t(p.r * 255), g = uint32_t(p.g * 255), b = uint32_t(p.b * 255);
        const uint32_t argb = 0xFF000000u | (r << 16) | (g << 8) | b;
        // Software: the grey ramp of the shared palette from index 70.
        fxrect(int(x), int(y), side, side, argb,
               eight ? uint32_t(70 + int(25 * p.r)) : (R3D_renderer ? 0 : argbtocolour(argb)));
    }
}

// ---------------------------------------------------------------------------------------
// Fireworks.

uint32_t FX_SparkColour(int type, int spark, int shade) {
    const int c = type == 4 ? spark % 4 : std::clamp(type, 0, 3);
    return FX_burstColours[std::clamp(shade, 0, 4)][c];
}

void FX_ResetFireworks() {
    fireworksStarted = false;
    flashShown = false;
    FX_flashes = 0;
    // Each game's show follows from its seed alone.
    for (int32_t &t : FX_burstTypes) t = 0;
    FX_flash[0] = FX_flash[1] = FX_flash[2] = 0;
}

void FX_LaunchBurst(FX_Burst *b, int) {
    CROWDEVENT_Firework();
    // Over the infield toward centre field, 56 to 72 feet up (the draws are unsigned: the
    // first is taken as a signed number before it is subtracted).
    const float centre[3] = {float(-1200 - int32_t(PRES_Random() & 1023)),
                             float(900 + int32_t(PRES_Random() & 255)),
                             float(1200 + int32_t(PRES_Random() & 1023))};
    const float base = uniform(14, 29);
    const int spread = int(uniform(4, 17));
    // An odd count from 33 to 97.
    b->n = int32_t(2 * (PRES_Random() % 33) + 33);
    // Fewer sparks are drawn larger: 33 sparks give 12 to 19, 97 give 4 to 11. The same value
    // later sets the strength of the flash.
    b->burstLife = 400 / b->n + int32_t(PRES_Random() & 7);
    b->gravity = uniform(0.07f, 0.13f);
    b->drag = uniform(0.005f, 0.017f);
    b->twinkle = (PRES_Random() & 3) ? 0.0f : uniform(0, 0.1f);
    // Gives 2 to 5; the cap matches the five position slots a burst keeps.
    b->trail = std::min(5, int32_t(PRES_Random() % 5) + 2);
    b->index = 0;
    for (int i = 0; i < b->n; i++) {
        const float phi = uniform(0, 6.28318530718f);
        // Taking the arc cosine of an even draw spreads directions evenly over the sphere; an even
        // angle would crowd them at the poles.
        const float theta = std::acos(uniform(-1, 1));
        const float speed = base + float(spread) * uniform(0, 1);
        b->vel[i][0] = speed * std::cos(theta);
        b->vel[i][1] = speed * std::sin(theta) * std::sin(phi);
        b->vel[i][2] = speed * std::sin(theta) * std::cos(phi);
        // Every slot starts at the centre, so a trail drawn before five steps have passed does not
        // show the previous burst's positions.
        for (auto &slot : b->pos)
            for (int k = 0; k < 3; k++) slot[i][k] = centre[k];
        b->life[i] = 64 + int32_t(PRES_Random() & 63);
    }
}

// Writes the new positions into the next of five ring slots, leaving the older ones as the trail.
// A slot is used per call, not per tick, so trail spacing follows the ticks in a frame. Answers 1
// once every spark is spent.
int FX_StepBurst(FX_Burst *b, int ticks) {
    const int from = b->index;
    b->index = (b->index + 1) % 5;
    bool out = true;
    for (int i = 0; i < b->n; i++) {
        float p[3] = {b->pos[from][i][0], b->pos[from][i][1], b->pos[from][i][2]};
        for (int t = 0; t < ticks && b->life[i] > 0; t++) {
            for (int k = 0; k < 3; k++) p[k] += b->vel[i][k];
            for (int k = 0; k < 3; k++) b->vel[i][k] -= b->drag * b->vel[i][k];
            b->vel[i][1] -= b->gravity;
            b->life[i]--;
        }
        for (int k = 0; k < 3; k++) b->pos[b->index][i][k] = p[k];
        if (b->life[i] > 0) out = false;
    }
    return out ? 1 : 0;
}

namespace {

int pickType(int slot) {
    const int avoid = FX_burstTypes[(slot + 1) % 5];
    int t;
    // Redraws until the type differs from the next slot's, slot 4 looking at slot 0, so the number
    // of draws varies.
    do t = int(PRES_Random() % 5);
    while (t == avoid);
    return t;
}

void drawburst(const VIEW_Transform *view, const FX_Burst &b, int type) {
    for (int t = 0; t < b.trail; t++) {
        // Step 0 is the newest slot; adding 5 keeps the index from going negative.
        const int slot = (b.index - t + 5) % 5;
        for (int i = 0; i < b.n; i++) {
            // The trail shortens as a spark dies: with 2 ticks left only steps 0 and 1 are drawn.
            if (b.life[i] <= t) continue;
            float x, y, d;
            if (!project(view, b.pos[slot][i], x, y, d)) continue;
            const float size = float(b.burstLife - 2 * t);
            // The size can go negative, as with burstLife 4 at step 4, which gives -4; the floor
            // of 2 pixels covers that.
            const int w = std::max(2, int(size * view->scaleX / d));
            const int h = std::max(2, int(size * view->scaleY / d));
            // On the 3D card a spark that crosses a screen edge is dropped whole, not cut.
            if (R3D_renderer &&
                (x < 0 || y < 0 || int(x) + w > screenwidth || int(y) + h > screenheight))
                continue;
            const uint32_t argb = FX_SparkColour(type, i, t);
            fxrect(int(x), int(y), w, h, argb, R3D_renderer ? 0 : argbtocolour(argb));
        }
    }
}

} // namespace

void FX_FireworksFrame(const VIEW_Transform *view, int ticks) {
    if (!fireworksStarted) {
        fireworksStarted = true;
        for (int s = 0; s < 5; s++) {
            const uint32_t tenths[4][3] = {{2400, 200, 200}, {200, 2400, 200}, {1000, 1000, 2550},
                                           {2400, 2400, 200}};
            for (int c = 0; c < 4; c++) {
                uint32_t rgb = 0;
                for (int k = 0; k < 3; k++) {
                    // Each shade takes off another tenth of the full colour: 2400 gives 240 at
                    // shade 0 and 144 at shade 4.
                    const uint32_t v = (tenths[c][k] - tenths[c][k] / 10 * uint32_t(s)) / 10;
                    rgb = (rgb << 8) | std::min(v, 255u);
                }
                FX_burstColours[s][c] = 0xFF000000u | rgb;
            }
        }
        for (int s = 0; s < 5; s++) {
            FX_burstTypes[s] = pickType(s);
            FX_LaunchBurst(&FX_bursts[s], s);
        }
        // Staggers the opening: slot 0 goes at once, 1 and 3 after 30 to 61 ticks, 2 and 4 after
        // 90 to 121.
        FX_burstTimers[0] = 0;
        FX_burstTimers[1] = 30 + int32_t(PRES_Random() & 31);
        FX_burstTimers[2] = 90 + int32_t(PRES_Random() & 31);
        FX_burstTimers[3] = 30 + int32_t(PRES_Random() & 31);
        FX_burstTimers[4] = 90 + int32_t(PRES_Random() & 31);
        FX_flash[0] = FX_flash[1] = FX_flash[2] = 0;
    }
    for (int s = 0; s < 5; s++) {
        FX_burstTimers[s] -= ticks;
        if (FX_burstTimers[s] > 0) continue;
        // The flash and its sound come once per burst, about six ticks after its start. Setting
        // -100 puts the timer below this range, and it only falls further until the relaunch.
        if (FX_burstTimers[s] <= -6 && FX_burstTimers[s] >= -99) {
            FX_burstTimers[s] = -100;
            const float life = float(FX_bursts[s].burstLife);
            const int type = FX_burstTypes[s];
            if (type == 0 || type == 3 || type == 4) FX_flash[0] += life;
            if (type == 1 || type == 3 || type == 4) FX_flash[1] += life;
            if (type == 2 || type == 4) FX_flash[2] += life;
            FX_flashes++;
            AUDIO_Command(137, 0);
        }
        // A burst that has just gone out is replaced at once and not drawn this frame; the new one
        // waits 0 to 31 ticks.
        if (FX_StepBurst(&FX_bursts[s], ticks)) {
            FX_burstTypes[s] = pickType(s);
            FX_LaunchBurst(&FX_bursts[s], s);
            FX_burstTimers[s] = int32_t(PRES_Random() & 31);
        } else if (view) {
            drawburst(view, FX_bursts[s], FX_burstTypes[s]);
        }
        // Each tick has its own chance of changing the type. Unlike pickType, this may match the
        // neighbouring slot.
        for (int t = 0; t < ticks; t++)
            if (uniform(0, 1) < FX_bursts[s].twinkle) FX_burstTypes[s] = int(PRES_Random() % 5);
    }
    FX_ShowFlash();
    // Fades after showing, so a new flash appears once at full strength. At half a unit a tick, a
    // strength of 12 lasts 24 ticks.
    for (float &f : FX_flash) f = std::max(0.0f, f - float(ticks) * 0.5f);
}

void FX_ShowFlash() {
    const bool lit = FX_flash[0] > 0 || FX_flash[1] > 0 || FX_flash[2] > 0;
    // An unlit call still goes on while a flash is showing, since that last pass puts the saved
    // palette back.
    if (!lit && !flashShown) return;
    if (!R3D_renderer) {
        // Software: every entry of the palette as the fireworks found it, brightened by the
        // accumulators (capped at 255); put back as it was once they have died away.
        if (!currentwindow.bitmap || currentwindow.bpp != 8) return;
        // Saved only as a flash begins; saving during one would take the brightened colours as the
        // base and build them up each frame.
        if (!flashShown) getpalette(0, 256, savedPalette);
        uint32_t shown[256];
        for (int i = 0; i < 256; i++) {
            uint32_t c = savedPalette[i] & 0xFF000000u;
            for (int k = 0; k < 3; k++) {
                const int channel = int((savedPalette[i] >> (16 - 8 * k)) & 255);
                c |= uint32_t(std::min(255, channel + int(FX_flash[k]))) << (16 - 8 * k);
            }
            shown[i] = c;
        }
        setpalette(0, 256, shown);
        flashShown = lit;
        return;
    }
    // The 3D card draws in 16 bits, without a palette: the flash is a veil of its colour
    // over the frame, as strong as the brightest accumulator.
    flashShown = false;
    if (!lit) return;
    const float top = std::max({FX_flash[0], FX_flash[1], FX_flash[2]});
    const uint32_t alpha = uint32_t(std::min(255.0f, top));
    uint32_t rgb = 0;
    // Scales the colour so its strongest channel is 255 and leaves the strength to alpha:
    // accumulators 12, 6, 0 give alpha 12 over 255, 127, 0. The check for an unlit flash above
    // keeps the divisor from being zero.
    for (int k = 0; k < 3; k++) rgb = rgb << 8 | uint32_t(std::min(255.0f, 255.0f * FX_flash[k] / top));
    DRV3D_FillRect(0, 0, screenwidth, screenheight, alpha << 24 | rgb);
}

// The show stands still during a replay, neither stepped nor drawn. With a null view it still
// advances, but no sparks are drawn.
void FX_DrawFireworks(const VIEW_Transform *view) {
    R3D_NoteLayer("fireworks");
    if (GAME_state[GAME_REPLAYPLAYING]) return;
    FX_FireworksFrame(view, std::max(0, GAME_ticksPending));
}
