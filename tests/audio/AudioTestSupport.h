#pragma once
// Test support for the device layer: a device pumped by hand, a current context for one test, buffers from sample tables.

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "../support/ScopedEnv.h"
#include "WaveBuilder.h"
#include "audio/ALCdevice.h"
#include "audio/ALu.h"
#include "audio/AudioMain.h"
#include "audio/PTOpenAL.h"
#include "platform/Clock.h"

// A device with no thread: the test asks for each block, so results depend on nothing but the
// calls made.
class PumpedDevice : public ALCdevice_struct {
public:
    explicit PumpedDevice(ALenum format = AL_FORMAT_STEREO_FLOAT32, uint32_t frequency = 48000)
    {
        m_format = uint32_t(format);
        m_frequency = frequency;
        aluInitPanning(this);
    }

    uint32_t Channels() const { return aluChannelsFromFormat(ALenum(m_format)); }

    // Mixes one block and advances the sources, as a device thread does.
    std::vector<float> PumpFloat(uint32_t frames)
    {
        std::vector<float> out(size_t(frames) * Channels(), -99.0f);
        aluMixData(this, out.data(), frames);
        aluPostMix(this, frames);
        return out;
    }
    std::vector<int16_t> Pump16(uint32_t frames)
    {
        std::vector<int16_t> out(size_t(frames) * Channels(), 12345);
        aluMixData(this, out.data(), frames);
        aluPostMix(this, frames);
        return out;
    }
};

// A context on a pumped device, current for the life of the test; the mixer's shared clocks
// start from nothing so no test sees another's timing.
class ALTestContext {
public:
    explicit ALTestContext(ALenum format = AL_FORMAT_STEREO_FLOAT32, uint32_t frequency = 48000)
        : device(format, frequency), context(alcCreateContext(&device))
    {
        // A game an earlier test loaded opened the process's default device, whose thread mixes
        // whatever context is current: it would play this test's sources in real time.
        CloseDefaultAudioDevice();
        alcMakeContextCurrent(context);
        alGetError();
        aluSetLastMixTime(0);
        Audio_SetTickTime(0);
    }
    ~ALTestContext()
    {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        aluSetLastMixTime(0);
        Audio_SetTickTime(0);
    }
    ALTestContext(const ALTestContext&) = delete;
    ALTestContext& operator=(const ALTestContext&) = delete;

    PumpedDevice device;
    ALCcontext* context;
};

// Holds its samples for as long as the buffers made from them live.
template <typename Sample>
struct SampleBlock {
    std::vector<Sample> samples;

    ALuint MakeBuffer(ALenum format, ALsizei frequency) const
    {
        ALuint id = 0;
        alGenBuffers(1, &id);
        alBufferData(id, format, samples.data(), ALsizei(samples.size() * sizeof(Sample)), frequency);
        return id;
    }
};

inline ALuint MakeSource()
{
    ALuint id = 0;
    alGenSources(1, &id);
    return id;
}

inline ALint SourceInt(ALuint source, ALenum param)
{
    ALint value = -1;
    alGetSourcei(source, param, &value);
    return value;
}

// A clock that moves only when the test moves it. A timer wait blocks until the test has moved
// time past its end, so a thread that paces itself on the clock runs in step with the test.
class SteppedClock final : public IClockSource {
public:
    int64_t NowMicroseconds() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_now;
    }

    void WaitMicroseconds(int64_t microseconds) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_waitUntil = m_now + microseconds;
        m_waiting = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_released || m_now >= m_waitUntil; });
        m_waiting = false;
    }

    // Moves time on, then returns once the waiting thread has done all that fell due and waits
    // for a later time.
    void AdvanceAndSettle(int64_t microseconds)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_now += microseconds;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_waiting && m_waitUntil > m_now; });
    }

    // How far past the current time the waiting thread's wait ends.
    int64_t PendingWait()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waitUntil - m_now;
    }

    // Lets every wait return at once, so a thread can be stopped and joined.
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int64_t m_now = 1'000'000;
    int64_t m_waitUntil = 0;
    bool m_waiting = false;
    bool m_released = false;
};
