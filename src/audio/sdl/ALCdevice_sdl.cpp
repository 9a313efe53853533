/*
 * Plays the mixer's output through SDL, whose callback asks Render for each block. OpenPlayback
 * starts the audio subsystem, opens the device and records the obtained layout; SDL opens a device
 * paused, so no callback comes before ResumeOutput. Sound needs both that and StartPlayback, which
 * sets an atomic flag tested by Render: StopPlayback leaves the callback running on silence, while
 * SuspendOutput pauses it.
 */
#include "audio/sdl/ALCdevice_sdl.h"

#include <SDL.h>

#include <cstring>
#include <exception>

#include "audio/ALu.h"
#include "audio/PTOpenALInternal.h"
#include "core/Console.h"

namespace {

constexpr int kOutputFrequency = 48000;
constexpr int kOutputChannels = 2;
// About 10 ms at 48 kHz: latency near a shared-mode device period.
constexpr Uint16 kCallbackFrames = 512;

void SDLCALL RenderCallback(void* userdata, Uint8* stream, int length)
{
    static_cast<ALCdevice_sdl*>(userdata)->Render(stream, length);
}

} // namespace

ALCdevice_sdl::~ALCdevice_sdl()
{
    // Undoes only what OpenPlayback achieved, and closes the device before its subsystem goes.
    m_playing = false;
    if (m_deviceId != 0) SDL_CloseAudioDevice(m_deviceId);
    if (m_subsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void ALCdevice_sdl::OpenPlayback(const char*)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        g_DebugConsole->Output("SDL_InitSubSystem(SDL_INIT_AUDIO) failed: %s\n", SDL_GetError());
        return AL_SetError(AL_INVALID_VALUE);
    }
    // Noted before the device is opened, so the destructor still quits the subsystem when opening
    // fails.
    m_subsystemStarted = true;

    SDL_AudioSpec wanted{};
    wanted.freq = kOutputFrequency;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = kOutputChannels;
    wanted.samples = kCallbackFrames;
    wanted.callback = RenderCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts from what the mixer writes to what the hardware takes.
    m_deviceId = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_deviceId == 0) {
        g_DebugConsole->Output("SDL_OpenAudioDevice failed: %s\n", SDL_GetError());
        return AL_SetError(AL_INVALID_VALUE);
    }
    m_format = AL_FORMAT_STEREO_FLOAT32;
    m_frequency = uint32_t(obtained.freq);
    m_speakerCount = obtained.channels;
    // Two channels of 4-byte floats make 8 bytes, so a 4096-byte callback is 512 frames. It stays
    // 0 until a device opens, and Render tests for that before dividing.
    m_frameBytes = uint32_t(obtained.channels) * sizeof(float);
}

void ALCdevice_sdl::SuspendOutput()
{
    if (m_deviceId != 0) SDL_PauseAudioDevice(m_deviceId, 1);
}

void ALCdevice_sdl::ResumeOutput()
{
    if (m_deviceId != 0) SDL_PauseAudioDevice(m_deviceId, 0);
}

void ALCdevice_sdl::StartPlayback()
{
    m_playing = true;
}

void ALCdevice_sdl::StopPlayback()
{
    m_playing = false;
}

void ALCdevice_sdl::Render(uint8_t* stream, int length) noexcept
{
    // SDL does not promise a cleared stream, and silence is what any early exit must leave.
    std::memset(stream, 0, size_t(length));
    if (!m_playing.load() || m_frameBytes == 0) return;
    const uint32_t frames = uint32_t(length) / m_frameBytes;
    try {
        aluMixData(this, stream, frames);
        aluPostMix(this, frames);
        ++m_blocksMixed;
        return;
    } catch (const std::exception& e) {
        ReportFailure(e.what());
    } catch (...) {
        ReportFailure("unknown exception");
    }
    // A mix that threw may have written part of the block.
    std::memset(stream, 0, size_t(length));
}

void ALCdevice_sdl::ReportFailure(const char* what) noexcept
{
    // Once is enough: a failing mix fails again on every callback.
    if (m_failureReported.exchange(true)) return;
    // An exception leaving a noexcept function ends the program, so one thrown by the report
    // itself is dropped.
    try {
        g_DebugConsole->Output("Audio mix failed: %s\n", what);
    } catch (...) {}
}
