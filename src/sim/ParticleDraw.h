#pragma once
// ParticleDraw: drawing the particles of a system, each as a frame of its type's sprite or as one
// of the fourteen particle shapes, and those shapes' textures: the runner's own (built-in images
// 1 to 14, made once the graphics device exists) and the game's replacements (embedded images
// whose names contain "pt_shape_<name>", looked up after each game-data load). Main thread only,
// inside the draw pass.

#include <cstdint>

struct ParticleSystem;
struct Texture;
struct TexturePageEntry;

constexpr int kParticleShapeCount = 14;
// What ParticleSystem_MaxDepth and ParticleSystem_NextDepthBelow give when no system is left.
constexpr float kParticleNoDepth = -1e9f;

// The fourteen built-in textures; a shape whose texture cannot be made is not drawn.
void Particle_CreateShapeTextures();
void Particle_FreeShapeTextures();
// The game's shape images of the embedded images just read (null where the game has none).
void Particle_BindShapeTextures();
Texture* Particle_ShapeTexture(int32_t shape);
TexturePageEntry* Particle_GameShapeImage(int32_t shape);

// The particles from first, adding step, until end (exclusive), starting from normal blending and
// leaving it normal. A particle of lifetime below 1, a sprite of no frames or a shape outside
// 0..13 ends the system's drawing; a particle of a destroyed type, or whose centre is not finite
// or lies beyond the 32-bit range, is passed over.
void ParticleSystem_Draw(const ParticleSystem& system, int32_t first, int32_t end, int32_t step);
// In the system's own order (oldest first when its old-to-new flag is set): DrawAuto only when
// its automatic draw is on, DrawIt whatever it is.
void ParticleSystem_DrawAuto(int32_t system);
void ParticleSystem_DrawIt(int32_t system);
// Every live system with automatic draw whose depth lies within 0.01 of depth, in index order.
void ParticleSystem_DrawAtDepth(float depth);
// The greatest depth of the systems with automatic draw, and the greatest below depth;
// kParticleNoDepth when there is none.
float ParticleSystem_MaxDepth();
float ParticleSystem_NextDepthBelow(float depth);
