#pragma once
// Audio groups: sounds whose data lie in "audiogroup%d.dat" until a script loads them. Group 0,
// the default group, is the data file's own AUDO and is always loaded.
//
// A load reads the group file on the game thread, prepares the group's sounds on the group's
// load thread (or at once when no thread can be made) and becomes "Loaded", with async event
// 72, at the first tick after that thread ended. An unload waits until none of the group's
// sounds is heard, then frees the device buffers and the file, clearing every pointer the
// sounds had into it first. Game thread, but for the preparation; the progress is guarded by
// the load thread's "TermMutex".

#include <cstdint>

class DataReader;

// The AGRP chunk: the group list with the groups' names, read while audio is enabled (the
// options chunk comes first). False, with nothing applied, when the chunk leaves the file.
bool AudioGroup_Load(DataReader& chunk);
// Groups of the AGRP chunk (0: the game has none).
int32_t AudioGroup_Count();
// True for group 0; a group in the list when loaded.
bool AudioGroup_IsLoaded(int32_t group);
// Audio_PrepareAll hands over the sound assets, which each group counts and lists.
void AudioGroup_AssignSounds();
// Tick step 3: finished loads and unloads.
void AudioGroup_Tick();

// A group file's bytes ("FORM", size, "AUDO", chunk size, the entries with offsets from the
// file's start): the group's sounds point at their entries. False, with nothing applied, for
// another chunk, an empty one, or a chunk or entry that leaves the file.
bool AudioGroup_ReadFile(uint8_t* bytes, int64_t size, int32_t group);

// The built-ins' operations.
bool AudioGroup_RequestLoad(int32_t group);
bool AudioGroup_Unload(int32_t group);
int32_t AudioGroup_LoadProgress(int32_t group);
// "<undefined>" for a group that does not exist.
const char* AudioGroup_GetName(int32_t group);

// Every group gone: load threads joined, files freed, the sounds' pointers into them cleared.
void AudioGroup_FreeAll();
