#pragma once
// Gains, pitch and fades at the four levels: sound, voice, emitter and the listener's master gain.
//
// The first three multiply into a source's AL_GAIN and AL_PITCH; the master gain is the
// listener's AL_GAIN. No NaN or infinity reaches the device layer, whose mixer makes fixed-point
// steps of these values: a gain that is not finite counts as 0, a pitch as 1.

#include <cstdint>

// A script's gain or pitch as the front end keeps it.
float Audio_FiniteGain(double gain);
float Audio_FinitePitch(double pitch);

void Audio_SoundGain(int32_t index, double gain, int32_t milliseconds);
void Audio_SoundPitch(int32_t index, double pitch);
double Audio_SoundGetGain(int32_t index);
double Audio_SoundGetPitch(int32_t index);
void Audio_GroupSetGain(int32_t group, double gain, int32_t milliseconds);

void Audio_EmitterGain(int32_t emitter, double gain);
void Audio_EmitterPitch(int32_t emitter, double pitch);
double Audio_EmitterGetGain(int32_t emitter);
double Audio_EmitterGetPitch(int32_t emitter);

void Audio_SetMasterGain(int32_t listener, double gain);
double Audio_GetMasterGain(int32_t listener);

// Tick step 7: the fades of sound assets, buffer sounds and play queues advance.
void Audio_TickSoundFades(int64_t now);
