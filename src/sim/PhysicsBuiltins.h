#pragma once
// RegisterPhysicsFunctions: the 98 physics_* built-ins in their fixed order. Lengths are pixels
// on the script side, multiplied by the current room's world scale on the way in; every kit call
// passes the check layer first (PhysicsChecks.h). The physics_particle_* names answer their
// preset after the world check: no world here simulates particles.

void RegisterPhysicsFunctions();
