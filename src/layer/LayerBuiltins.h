#pragma once
// RegisterLayerFunctions: the general layer built-ins and those that act on instances through
// layers (the element families join at their places later); the built-ins' target room.

void RegisterLayerFunctions();
// No target room.
void LayerBuiltins_Reset();
