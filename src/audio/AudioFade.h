#pragma once
// AudioFade: a linear gain fade of a sound or a voice, advanced once per audio tick.
//
// A fade runs from its start to the first tick after its end; endTime 0 means none runs. Times
// are microseconds of the runner's clock, and the end is computed in 64 bits, so any fade time
// a script can give ends where it says.

#include <cstdint>

struct AudioFade {
    float startGain = 0.0f;
    float targetGain = 0.0f;
    int64_t startTime = 0;
    int64_t endTime = 0;

    bool Running() const { return endTime > 0; }
};

// Starts a fade of `milliseconds` (above 0) from the current gain to the target, beginning now.
void AudioFade_Start(AudioFade* fade, float current, float target, int64_t now, int32_t milliseconds);
// Moves the gain along a running fade to where it is at `now`; past the end it takes the target
// and the fade ends. A fade that is not running leaves the gain alone.
void AudioFade_Advance(AudioFade* fade, float* gain, int64_t now);
