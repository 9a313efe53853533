#pragma once
// The sprite element family of the layer built-ins: made, found, destroyed, read and changed.

void RegisterLayerSpriteFunctions();
