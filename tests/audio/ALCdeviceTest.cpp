#include "audio/ALCdevice.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "AudioTestSupport.h"
#include "audio/CaptureDevice.h"
#include "audio/null/ALCdevice_null.h"
#include "audio/sdl/ALCdevice_sdl.h"
#include "core/Console.h"

namespace {

// One second of a quiet tone at the null device's rate.
SampleBlock<int16_t> OneSecond()
{
    return {std::vector<int16_t>(48000, 1000)};
}

// A context on a device that runs its own thread; the device is closed before the context goes.
class RunningDevice {
public:
    explicit RunningDevice(ALCdevice* opened) : device(opened), context(alcCreateContext(opened))
    {
        alcMakeContextCurrent(context);
        aluSetLastMixTime(0);
        Audio_SetTickTime(0);
    }
    ~RunningDevice()
    {
        alcCloseDevice(device);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    RunningDevice(const RunningDevice&) = delete;
    RunningDevice& operator=(const RunningDevice&) = delete;

    ALCdevice* device;
    ALCcontext* context;
};

// The null device, opened because SDL has no such driver, on a clock the test steps; the clock
// lets the device thread out of its waits before the device is closed, however the test ends.
class SteppedNullDevice {
public:
    SteppedNullDevice()
        : clockScope(clock), driver("SDL_AUDIODRIVER", "no-such-driver"), logRedirect(g_RunnerLogConsole, &log),
          debugRedirect(g_DebugConsole, &debug), running(alcOpenDevice())
    {}
    ~SteppedNullDevice() { clock.Release(); }
    SteppedNullDevice(const SteppedNullDevice&) = delete;
    SteppedNullDevice& operator=(const SteppedNullDevice&) = delete;

    SteppedClock clock;
    ScopedClockSource clockScope;
    ScopedEnv driver;
    TErrStreamConsole log;
    TErrStreamConsole debug;
    ConsoleRedirect logRedirect;
    ConsoleRedirect debugRedirect;
    RunningDevice running;
};

TEST(ALCdevice, WithoutAnOutputTheNullDeviceFinishesASoundOnItsOwnClock)
{
    SampleBlock<int16_t> sound = OneSecond();
    SteppedNullDevice null;
    ASSERT_NE(dynamic_cast<ALCdevice_null*>(null.running.device), nullptr);
    EXPECT_EQ(null.log.GetText(), "Could not initialize audio output device.  Falling back to use dummy output.\n");
    EXPECT_EQ(null.running.device->m_format, uint32_t(AL_FORMAT_STEREO16));
    EXPECT_EQ(null.running.device->m_speakerCount, 2);

    null.clock.AdvanceAndSettle(0);
    ALuint source = MakeSource();
    alSourcei(source, AL_BUFFER, ALint(sound.MakeBuffer(AL_FORMAT_MONO16, 48000)));
    alSourcePlay(source);

    // Blocks of 1600 frames fall due every 33,333 us; the 30th ends the 48,000 frames.
    int64_t stoppedAt = -1;
    for (int64_t now = 0; now <= 1'200'000 && stoppedAt < 0;) {
        null.clock.AdvanceAndSettle(10'000);
        now += 10'000;
        if (SourceInt(source, AL_SOURCE_STATE) == AL_STOPPED) stoppedAt = now;
    }
    EXPECT_EQ(stoppedAt, 1'000'000);
}

// Between blocks the null device sleeps until the next one is due (at most 10 ms at a time, so
// that a stop is seen soon), not a millisecond at a time.
TEST(ALCdevice, TheNullDeviceSleepsUntilItsNextBlockIsDue)
{
    SteppedNullDevice null;
    ASSERT_NE(dynamic_cast<ALCdevice_null*>(null.running.device), nullptr);

    struct Case {
        const char* name;
        int64_t advance;
        int64_t wait;
    } cases[] = {
        {"the first block is 33,333 us away: the longest sleep", 0, 10'000},
        {"3,333 us before it falls due", 30'000, 3'333},
        {"just past it, the block is mixed and the next is far", 3'400, 10'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        null.clock.AdvanceAndSettle(c.advance);
        EXPECT_EQ(null.clock.PendingWait(), c.wait);
    }
}

TEST(ALCdevice, SdlDeviceOpensAndPlaysOnTheDummyDriver)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    SampleBlock<int16_t> sound{std::vector<int16_t>(2400, 1000)};
    RunningDevice running(alcOpenDevice());
    auto* sdl = dynamic_cast<ALCdevice_sdl*>(running.device);
    ASSERT_NE(sdl, nullptr);
    EXPECT_EQ(running.device->m_format, uint32_t(AL_FORMAT_STEREO_FLOAT32));
    EXPECT_EQ(running.device->m_frequency, 48000u);
    EXPECT_STREQ(alcGetString(running.device, ALC_DEVICE_SPECIFIER), "PTOpenAL Device");

    ALuint source = MakeSource();
    alSourcei(source, AL_BUFFER, ALint(sound.MakeBuffer(AL_FORMAT_MONO16, 48000)));
    alSourcePlay(source);
    // The dummy driver consumes in real time; this only bounds a broken device.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (SourceInt(source, AL_SOURCE_STATE) == AL_PLAYING && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_GT(sdl->BlocksMixed(), 0u);
}

TEST(ALCdevice, SdlDeviceRendersSilenceUntilStarted)
{
    ALCdevice_sdl device;
    uint8_t stream[64];
    std::memset(stream, 0x55, sizeof stream);
    device.Render(stream, sizeof stream);
    for (uint8_t byte : stream) ASSERT_EQ(byte, 0);
    EXPECT_EQ(device.BlocksMixed(), 0u);
}

TEST(ALCdevice, StringAndIntegerQueries)
{
    TErrStreamConsole debug;
    ConsoleRedirect redirect(g_DebugConsole, &debug);
    PumpedDevice device;

    EXPECT_EQ(alcGetString(nullptr, ALC_DEVICE_SPECIFIER), nullptr);
    // The capture list starts SDL's audio on the default driver; left running, it would be the
    // driver of every device a later test opens, whatever driver that test asks for.
    struct StopCapture {
        ~StopCapture() { CaptureDevice_Shutdown(); }
    } stopCapture;
    const ALCchar* captureList = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    ASSERT_NE(captureList, nullptr);
    // SDL's capture devices, each name ending in a zero byte and the list in an empty name.
    size_t listed = 0;
    for (const ALCchar* name = captureList; *name != '\0'; name += std::strlen(name) + 1) ++listed;
    EXPECT_EQ(listed, size_t(SDL_GetNumAudioDevices(1)));
    EXPECT_EQ(alcGetString(&device, ALC_CAPTURE_DEVICE_SPECIFIER), nullptr);
    EXPECT_EQ(debug.GetText(), "PTOpenAl alcGetString currently does not support getting the name of a device\n");
    debug.Clear();

    ALCint samples = -1;
    alcGetIntegerv(&device, ALC_CAPTURE_SAMPLES, 1, &samples);
    EXPECT_EQ(samples, 0);
    samples = -1;
    alcGetIntegerv(&device, ALC_CAPTURE_SAMPLES, 0, &samples);
    EXPECT_EQ(samples, -1);
    alcGetIntegerv(&device, 0x1234, 1, &samples);
    EXPECT_EQ(debug.GetText(), "PTOpenAl alcGetIntegerv currently does not support parameter 4660\n");
}

TEST(ALCdevice, DefaultDeviceOpensOnce)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    int a = 0;
    EXPECT_FALSE(OpenDefaultAudioDevice(&a, nullptr));
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    ASSERT_TRUE(OpenDefaultAudioDevice(nullptr, nullptr));
    EXPECT_NE(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(OpenDefaultAudioDevice(nullptr, nullptr));
    CloseDefaultAudioDevice();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(OpenDefaultAudioDevice(&a, &a));
}

} // namespace
