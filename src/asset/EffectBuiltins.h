#pragma once
// The effect and layer-effect built-ins: filter and effect objects made by scripts, their
// parameters, and the effects the room layers carry; thin layers over the effects manager and
// the layers.

void RegisterEffectFunctions();
