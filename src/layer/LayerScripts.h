#pragma once
// Layer scripts: a layer's begin or end script. A method value is called with the global self; a
// script index runs on the layer-script instance (made on first use, at (0, 0), of the runner's
// internal object), which stands on the layer while the script runs.

#include <cstdint>

#include "core/RValue.h"

// The method when it is one, else the script index; nothing for -1 (no script).
void Layer_RunScript(int32_t layerId, int32_t script, const RValue& method);
// The instance is let go (room end, a new run); the collector has it once nothing else does.
void LayerScripts_Release();
