// Particles and the post-game fireworks, drawn as small squares on the 3D card. Every
// random draw here is the presentation's own (presrand.h), never the game's.
#pragma once

#include <cstdint>

struct VIEW_Transform;

struct FX_Particle {
    float p[3], v[3], a[3];
    float life;
    float r, g, b;
    int32_t next; // index of the next particle, -1 none
    float size;
};
struct FX_EmitterKind {
    float lifeMin, lifeMax;
    int32_t bounce;
    int32_t spread;
    float offsets[2][6]; // per grid: x0, x1, y0, y1, z0, z1
    float spacing;
    float attractor[3];
    float strength;
};
struct FX_ParticleSystem {
    float last;
    int32_t poolSize; // -1 after a release
    FX_Particle *pool;
    int32_t live, free;
    int32_t kind;
    FX_EmitterKind kinds[4];
    int32_t spread;
    float now;
};
extern FX_ParticleSystem FX_particles;

void FX_CreateParticles();
void FX_FreeParticleSystem();
void FX_SetEmitterKind(int kind);
// Emits from the two grids at a world position (the emitter kind's particles).
void FX_EmitAt(const int32_t *position);
void FX_EmitAtActor(int actor);
// One update over dt seconds of the particles' time (the frame's elapsed time x 8).
void FX_StepParticles(float dt);
void FX_UpdateParticles(const VIEW_Transform *view);
void FX_DrawParticles(const VIEW_Transform *view);
int FX_LiveParticles();

struct FX_Burst {
    int32_t n;
    int32_t index;
    float pos[5][100][3];
    float vel[100][3];
    int32_t life[100];
    float gravity, drag, twinkle;
    int32_t burstLife;
    int32_t trail;
};
extern FX_Burst FX_bursts[5];
extern int32_t FX_burstTimers[5];
extern int32_t FX_burstTypes[5];
extern uint32_t FX_burstColours[5][4]; // shade 0 newest .. 4, by colour 0 red .. 3 yellow
extern float FX_flash[3];
// Shows the flash of the accumulators: on the display palette in software (put back once
// they are spent), as a veil over the frame on the 3D card.
void FX_ShowFlash();
extern int32_t FX_flashes; // flashes fired (crowd cue 137 each)

void FX_ResetFireworks();
void FX_LaunchBurst(FX_Burst *burst, int slot);
// 1 when every spark is out.
int FX_StepBurst(FX_Burst *burst, int ticks);
// One frame of the fireworks over that many ticks (without drawing when view is null).
void FX_FireworksFrame(const VIEW_Transform *view, int ticks);
void FX_DrawFireworks(const VIEW_Transform *view);
// The colour of spark i of a burst of a colour type (4 cycles the four) at shade s.
uint32_t FX_SparkColour(int type, int spark, int shade);
