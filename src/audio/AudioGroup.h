#pragma once
// Audio groups: sounds whose data lie in "audiogroup%d.dat" until a script loads them.
//
// Not built yet: the game has no audio groups, so every sound belongs to group 0, which is
// always loaded, and no other group resolves.

#include <cstdint>

// Groups of the AGRP chunk (0: the game has none).
int32_t AudioGroup_Count();
// True for group 0; any other group is not loaded.
bool AudioGroup_IsLoaded(int32_t group);
// Audio_PrepareAll hands over the sound assets, which each group counts and lists.
void AudioGroup_AssignSounds();
// Tick step 3: finished loads and unloads.
void AudioGroup_Tick();

// The built-ins' operations.
bool AudioGroup_RequestLoad(int32_t group);
bool AudioGroup_Unload(int32_t group);
int32_t AudioGroup_LoadProgress(int32_t group);
// "<undefined>" for a group that does not exist.
const char* AudioGroup_GetName(int32_t group);

void AudioGroup_FreeAll();
