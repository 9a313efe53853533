#pragma once
// The audio built-ins: the scripts' whole interface to sound.

// Registers the 96 audio built-ins in their fixed order (the "Sound.." group).
void RegisterAudioFunctions();
