#pragma once
// ALCdevice_sdl: the output device on SDL2's audio device; SDL's callback thread runs the mix.

#include <atomic>
#include <cstdint>

#include "audio/ALCdevice.h"

// The device asks SDL for exactly what the mixer produces (stereo 32-bit float at 48 kHz) and
// lets SDL convert to whatever the hardware takes. The callback is the device thread: it takes
// only the context's lock, inside the mixer, and never lets an exception into SDL.
class ALCdevice_sdl final : public ALCdevice_struct {
public:
    ALCdevice_sdl() = default;
    // Closes the SDL device (which waits for a running callback) and the audio subsystem.
    ~ALCdevice_sdl() override;

    void OpenPlayback(const char* name) override;
    void SuspendOutput() override;
    void ResumeOutput() override;
    void StartPlayback() override;
    void StopPlayback() override;

    // Fills one callback's worth of output; silence until playback starts and after it stops.
    void Render(uint8_t* stream, int length) noexcept;
    // Blocks mixed so far; shows that the callback runs.
    uint64_t BlocksMixed() const { return m_blocksMixed.load(); }

private:
    void ReportFailure(const char* what) noexcept;

    uint32_t m_deviceId = 0;
    bool m_subsystemStarted = false;
    uint32_t m_frameBytes = 0;
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_failureReported{false};
    std::atomic<uint64_t> m_blocksMixed{0};
};
