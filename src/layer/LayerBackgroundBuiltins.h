#pragma once
// The background element family of the layer built-ins: made, found, destroyed, read and changed.

void RegisterLayerBackgroundFunctions();
