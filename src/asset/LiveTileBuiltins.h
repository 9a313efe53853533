#pragma once
// The live-tile, app-bar, share, settings-charm and search built-ins of other Windows editions:
// stubs that print their edition's message and answer 0.

// Registers the 54 stubs in their fixed order (the platform group, before the layer built-ins).
void RegisterLiveTileFunctions();
