#pragma once
// ALu: the mixer: speaker layouts and panning, per-source gains, the sample mixers and the block mix.
//
// aluMixData and aluPostMix run on the device thread and each hold the context's critical section
// for their whole run; a block is mixed first, then its sources are advanced. Play positions are
// fixed point with 14 fraction bits. All sample arithmetic is single-precision float.

#include <cstdint>

class ALCdevice_struct;
struct ALCcontext;
struct ALsource;
struct ALbuffer;

// Speaker channels, the index of a panning-table column.
enum ALuChannel : int {
    kFrontLeft = 0,
    kFrontRight = 1,
    kFrontCenter = 2,
    kLowFrequency = 3,
    kBackLeft = 4,
    kBackRight = 5,
    kBackCenter = 6,
    kSideLeft = 7,
    kSideRight = 8,
};

// Fills the device's speaker count, slot channels and panning table from its format; formats
// without a layout leave them as they were.
void aluInitPanning(ALCdevice_struct* device);

// Writes frames × output channels samples of the device's format to out: 16-bit or 32-bit float
// (other sample sizes are left unwritten). Nothing at all happens without a current context.
void aluMixData(ALCdevice_struct* device, void* out, uint32_t frames);
// Advances every playing source by the frames it played in the block just mixed.
void aluPostMix(ALCdevice_struct* device, uint32_t frames);

// out[0..8]: the gain of each output slot; out[9]: the doppler pitch ratio.
void CalcSourceParams(const ALsource* source, const ALCcontext* context, const ALCdevice_struct* device, float gain,
                      float out[10]);

// The sample mixers: resample the source's buffer (and its queue successors) from the source's
// position into scratch, interleaved by source channel; answer the frames produced, fewer than
// asked when play ends inside the block.
using ALuSampleMixer = uint32_t (*)(float* scratch, uint32_t frames, const ALbuffer* buffer, const ALsource* source,
                                    const ALCdevice_struct* device);
uint32_t Mix_Mono8(float* scratch, uint32_t frames, const ALbuffer* buffer, const ALsource* source,
                   const ALCdevice_struct* device);
uint32_t Mix_Mono16(float* scratch, uint32_t frames, const ALbuffer* buffer, const ALsource* source,
                    const ALCdevice_struct* device);
uint32_t Mix_MonoFloat(float* scratch, uint32_t frames, const ALbuffer* buffer, const ALsource* source,
                       const ALCdevice_struct* device);
uint32_t Mix_Stereo8(float* scratch, uint32_t frames, const ALbuffer* buffer, const ALsource* source,
                     const ALCdevice_struct* device);
uint32_t Mix_Stereo16(float* scratch, uint32_t frames, const ALbuffer* buffer, const ALsource* source,
                      const ALCdevice_struct* device);
uint32_t Mix_StereoFloat(float* scratch, uint32_t frames, const ALbuffer* buffer, const ALsource* source,
                         const ALCdevice_struct* device);

// Adds scratch into out from frame `first` on, ramping each output's gain linearly from current
// to target over `ramp` frames (no ramp when ramp is 0); current takes the gain reached.
void MixWithGains(int sourceChannels, const float* scratch, int outputChannels, float* out, float* currentGains,
                  const float* targetGains, uint32_t ramp, uint32_t first, uint32_t frames);
// The weight of a source channel in an output slot.
float ChannelCoefficient(int sourceChannels, int outputChannels, int sourceChannel, int outputChannel);

// The panning position 0..511 of a direction given as (front, right) components.
int aluCart2LUTpos(float re, float im);
// Scales to unit length; a zero vector stays zero.
void aluNormalize(float vector[3]);

// Clock_Microseconds of the end of the last mix, 0 before the first. The audio tick sets it when
// it is still 0, so that sources started before the first mix are placed in time too.
int64_t aluGetLastMixTime();
void aluSetLastMixTime(int64_t microseconds);
