#pragma once
// The legacy tile element family of the layer built-ins: single tiles made, found, read, changed.

void RegisterLayerTileFunctions();
