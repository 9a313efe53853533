#pragma once
// ALCdevice_struct: an output device of the device layer, what the mixer reads from it, and start-up.
//
// A device's thread (the null device's own, or SDL's callback thread) asks the mixer for blocks;
// the fields below are set while the device is opened and only read after that. The base class
// does nothing in every operation, which makes it the device that tests pump by hand.

#include <cstdint>

#include "audio/PTOpenAL.h"

constexpr int kPanningPositions = 512;
constexpr int kSpeakerChannels = 9;

class ALCdevice_struct {
public:
    ALCdevice_struct() = default;
    virtual ~ALCdevice_struct() = default;
    ALCdevice_struct(const ALCdevice_struct&) = delete;
    ALCdevice_struct& operator=(const ALCdevice_struct&) = delete;

    // Playback. A failure to open is reported as AL_INVALID_VALUE through alGetError.
    virtual void OpenPlayback(const char* /*name*/) {}
    virtual void SuspendOutput() {}
    virtual void ResumeOutput() {}
    virtual void StartPlayback() {}
    virtual void StopPlayback() {}

    // Capture, implemented by capture devices only.
    virtual void OpenCapture(uint32_t /*frequency*/, uint32_t /*bufferSize*/) {}
    virtual void CloseCapture() {}
    virtual void StartCapture() {}
    virtual void StopCapture() {}
    virtual void CaptureSamples(void* /*buffer*/, uint32_t /*samples*/) {}
    virtual uint32_t AvailableSamples() { return 0; }

    // What the mixer produces: one of the AL formats, and its rate in Hz.
    uint32_t m_format = AL_FORMAT_STEREO16;
    uint32_t m_frequency = 48000;
    // Frames per block of a device that mixes on a timer.
    uint32_t m_updateSize = 1600;
    // Sources whose listener mask shares a bit with this one are heard.
    uint32_t m_listenerMask = 1;
    // Set by aluInitPanning: the output channels gains are computed for, the speaker channel each
    // output slot carries, and the gain of each speaker channel for each panning position.
    int32_t m_speakerCount = 2;
    int32_t m_speakerChannels[kSpeakerChannels] = {};
    float m_panningTable[kPanningPositions][kSpeakerChannels] = {};
};

// Start-up: opens the default output device (the null device when no other opens), creates the
// one context on it and makes it current. False when it already succeeded once, when exactly one
// of its arguments is null (they are not otherwise used), or when no context could be made.
bool OpenDefaultAudioDevice(void* a, void* b);
// Closes what OpenDefaultAudioDevice opened: the device first, so nothing mixes any more, then
// the context. OpenDefaultAudioDevice still refuses to run again afterwards.
void CloseDefaultAudioDevice();
// Called before OpenDefaultAudioDevice; nothing needs setting up ahead of it.
void alcInitHook();
