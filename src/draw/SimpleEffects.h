#pragma once
// SimpleEffects: the twelve ready-made particle effects of effect_create_above/below, made
// through the particle service: two systems (above and below everything), particle types made
// once, and a fixed recipe per kind and size with speeds and lives corrected for the frame rate.
// Main thread only.

#include <cstdint>

// aboveFlag 0 uses the above system, 1 the below one; kinds 0 to 11 (any other does nothing);
// size 0 small, 2 large, anything else medium; colour a runner colour.
void Effect_Create(int32_t aboveFlag, int32_t kind, float x, float y, int32_t size, uint32_t colour);
// Removes every particle of both systems (room start, effect_clear).
void Effect_Clear();
// The systems made when missing, the types once per run.
void Effect_Init();
// 30 / the game speed, or 30 / the measured rate when the game runs 20% or more slower than its
// speed; 1 at 30 frames per second or less.
float Effect_GetSpeedFactor();
// The run's systems and types forgotten.
void Effect_Reset();
// Every particle type is gone: the effects' types are made again on the next effect.
void Effect_ForgetTypes();
