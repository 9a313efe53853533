#pragma once
// Particle_WireEffectServices: fills the particle service table that the ready-made effects of
// drawing call with this subsystem's systems and types.

void Particle_WireEffectServices();
