/*
 * Declares the script entry points of the particle layer, so that the function table can refer to
 * them. They fall into calls on single particles, on regions, on groups and on the settings of the
 * whole layer, and all act on the current room's world.
 */
#pragma once
// The physics_particle_* built-ins (registered with the other physics built-ins).

#include "core/FunctionTable.h"

TWL_BUILTIN(F_PhysicsParticleCreate);
TWL_BUILTIN(F_PhysicsParticleDelete);
TWL_BUILTIN(F_PhysicsParticleDeleteRegionCircle);
TWL_BUILTIN(F_PhysicsParticleDeleteRegionBox);
TWL_BUILTIN(F_PhysicsParticleDeleteRegionPoly);
TWL_BUILTIN(F_PhysicsParticleSetFlags);
TWL_BUILTIN(F_PhysicsParticleSetCategoryFlags);
TWL_BUILTIN(F_PhysicsParticleDraw);
TWL_BUILTIN(F_PhysicsParticleDrawExt);
TWL_BUILTIN(F_PhysicsParticleCount);
TWL_BUILTIN(F_PhysicsParticleGetData);
TWL_BUILTIN(F_PhysicsParticleGetDataParticle);
// From here to GroupEnd the calls describe one group step by step: begin with its settings, choose
// a circle, box or polygon, add points for a polygon, then end to get the result.
TWL_BUILTIN(F_PhysicsParticleGroupBegin);
TWL_BUILTIN(F_PhysicsParticleGroupCircle);
TWL_BUILTIN(F_PhysicsParticleGroupBox);
TWL_BUILTIN(F_PhysicsParticleGroupPolygon);
TWL_BUILTIN(F_PhysicsParticleGroupAddPoint);
TWL_BUILTIN(F_PhysicsParticleGroupEnd);
TWL_BUILTIN(F_PhysicsParticleGroupJoin);
TWL_BUILTIN(F_PhysicsParticleGroupDelete);
TWL_BUILTIN(F_PhysicsParticleGroupCount);
TWL_BUILTIN(F_PhysicsParticleGroupGetData);
TWL_BUILTIN(F_PhysicsParticleGroupGetMass);
TWL_BUILTIN(F_PhysicsParticleGroupGetInertia);
TWL_BUILTIN(F_PhysicsParticleGroupGetCentreX);
TWL_BUILTIN(F_PhysicsParticleGroupGetCentreY);
TWL_BUILTIN(F_PhysicsParticleGroupGetVelX);
TWL_BUILTIN(F_PhysicsParticleGroupGetVelY);
TWL_BUILTIN(F_PhysicsParticleGroupGetAngVel);
TWL_BUILTIN(F_PhysicsParticleGroupGetX);
TWL_BUILTIN(F_PhysicsParticleGroupGetY);
TWL_BUILTIN(F_PhysicsParticleGroupGetAngle);
TWL_BUILTIN(F_PhysicsParticleSetGroupFlags);
TWL_BUILTIN(F_PhysicsParticleGetGroupFlags);
TWL_BUILTIN(F_PhysicsParticleGetMaxCount);
TWL_BUILTIN(F_PhysicsParticleGetRadius);
TWL_BUILTIN(F_PhysicsParticleGetDensity);
TWL_BUILTIN(F_PhysicsParticleGetDamping);
TWL_BUILTIN(F_PhysicsParticleGetGravityScale);
// Of these setters, the radius must be finite and above 0, and the last three must be finite.
TWL_BUILTIN(F_PhysicsParticleSetMaxCount);
TWL_BUILTIN(F_PhysicsParticleSetRadius);
TWL_BUILTIN(F_PhysicsParticleSetDensity);
TWL_BUILTIN(F_PhysicsParticleSetDamping);
TWL_BUILTIN(F_PhysicsParticleSetGravityScale);
