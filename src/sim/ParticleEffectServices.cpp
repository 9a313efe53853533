/*
 * Hands this subsystem's functions to the table returned by Particle_Services, so that drawing's
 * effects can make systems, types and particles by calling through its entries. Running it again
 * stores the same functions; it has to run before an effect calls through an entry set here.
 */
#include "sim/ParticleEffectServices.h"

#include "draw/ParticleService.h"
#include "sim/ParticleStep.h"
#include "sim/ParticleSystem.h"
#include "sim/ParticleType.h"

void Particle_WireEffectServices()
{
    ParticleServices& p = Particle_Services();
    p.systemCreate = ParticleSystem_Create;
    p.systemExists = ParticleSystem_Exists;
    p.systemSetDepth = ParticleSystem_SetDepth;
    p.systemClearParticles = ParticleSystem_ClearParticles;
    p.createParticlesColour = ParticleSystem_CreateParticlesColour;
    p.typeCreate = ParticleType_Create;
    p.typeShape = ParticleType_SetShape;
    p.typeSize = ParticleType_SetSize;
    p.typeScale = ParticleType_SetScale;
    p.typeOrientation = ParticleType_SetOrientation;
    p.typeSpeed = ParticleType_SetSpeed;
    p.typeDirection = ParticleType_SetDirection;
    p.typeGravity = ParticleType_SetGravity;
    p.typeAlpha2 = ParticleType_SetAlpha2;
    p.typeAlpha3 = ParticleType_SetAlpha3;
    p.typeLife = ParticleType_SetLife;
}
