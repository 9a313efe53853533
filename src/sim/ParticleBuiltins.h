#pragma once
// RegisterParticleFunctions: the part_* built-ins over the particle types, systems, particles and
// emitters, and the three simple-effect built-ins, registered in their fixed order (each "color"
// name on the function of its "colour" twin). Each converts its arguments and calls one back end;
// where there is a result it is a real.

void RegisterParticleFunctions();
