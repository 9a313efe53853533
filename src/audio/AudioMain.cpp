#include "audio/AudioMain.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "audio/ALCdevice.h"
#include "audio/ALu.h"
#include "audio/AudioBufferSound.h"
#include "audio/AudioEmitter.h"
#include "audio/AudioGain.h"
#include "audio/AudioGroup.h"
#include "audio/AudioRecording.h"
#include "audio/AudioSound.h"
#include "audio/AudioVoice.h"
#include "audio/OggAudio.h"
#include "core/Console.h"
#include "lib/DsMap.h"
#include "platform/Clock.h"
#include "runner/data/CommandLine.h"
#include "runner/data/Options.h"

// The front end keeps no lock of its own: only the game thread changes its tables. The device
// thread reads the device layer's records under the context lock that every al* call takes.

namespace {

constexpr int32_t kVoiceIdBase = 400000;
// With the pool made for the limit plus one, the first start-up makes 128 sources.
constexpr int32_t kInitialVoiceLimit = 127;
constexpr int32_t kOggWorkers = 4;

std::atomic<int64_t> s_tickTime{0};
bool s_enabled = false;
std::vector<ALuint> s_sources;
int32_t s_voiceLimit = kInitialVoiceLimit;
int32_t s_nextVoiceId = kVoiceIdBase + 1;

// Closes the device that SoundHardware_Init opened when the process ends, so its thread is
// joined before the mixer's buffers are destroyed.
struct DefaultDeviceCloser {
    ~DefaultDeviceCloser() { CloseDefaultAudioDevice(); }
};

// A deleted source comes back from the device layer as it was left, so each is stopped (a
// streamed voice's source may still play) and emptied first.
void DeleteSources()
{
    if (s_sources.empty()) return;
    for (ALuint source : s_sources) {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
    }
    alDeleteSources(ALsizei(s_sources.size()), s_sources.data());
    s_sources.clear();
}

} // namespace

int64_t Audio_GetTickTime()
{
    return s_tickTime.load(std::memory_order_relaxed);
}

void Audio_SetTickTime(int64_t microseconds)
{
    s_tickTime.store(microseconds, std::memory_order_relaxed);
}

bool Audio_IsEnabled()
{
    return s_enabled;
}

bool Audio_NoAudio()
{
    return !g_Switches.audio;
}

ALenum Audio_CheckError(const char* label)
{
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return error;
    if (label != nullptr)
        g_DebugConsole->Output("OpenAL error: %d (%s)\n", error, label);
    else
        g_DebugConsole->Output("OpenAL error: %d\n", error);
    return error;
}

void SoundHardware_Init()
{
    if (Audio_NoAudio()) return;
    alcInitHook();
    if (alcGetCurrentContext() == nullptr && OpenDefaultAudioDevice(nullptr, nullptr)) {
        static DefaultDeviceCloser s_closer;
    }
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) g_DebugConsole->Output("AL Error : %08x(%d)\n", unsigned(error), error);
}

void Audio_Init()
{
    SoundHardware_Init();
    s_enabled = g_Options.audioGroups && !Audio_NoAudio();
    if (!s_enabled) return;
    Audio_CreateListener();
    Audio_CreateSources(s_voiceLimit + 1);
    alDistanceModel(AL_INVERSE_DISTANCE);
    static const float kOrientation[6] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alListenerfv(AL_ORIENTATION, kOrientation);
    Audio_CheckError("Audio_Init");
}

void Audio_CreateSources(int32_t count)
{
    s_sources.assign(size_t(std::max(count, 0)), 0u);
    if (!s_sources.empty()) {
        alGenSources(ALsizei(s_sources.size()), s_sources.data());
        if (const ALenum error = alGetError(); error != AL_NO_ERROR)
            g_DebugConsole->Output("Error creating audio sources %d\n", error);
    }
    Audio_OggPlayer().Init(kOggWorkers, int32_t(s_sources.size()));
    s_voiceLimit = int32_t(s_sources.size());
    Audio_CheckError("Audio_CreateSources");
}

void Audio_Tick()
{
    if (!s_enabled) return;
    const int64_t now = Clock_Microseconds();
    if (aluGetLastMixTime() == 0) aluSetLastMixTime(now);
    Audio_SetTickTime(now);
    AudioGroup_Tick();
    Audio_TickListener();
    Audio_CheckError("Audio_Tick Start");
    Audio_OggPlayer().Update();
    Audio_TickSoundFades(now);
    Audio_TickVoices(now);
    Audio_TickEmitters();
    Audio_TickRecorders();
    Audio_TickPlayQueues();
    Audio_CheckError("Audio_Tick End");
}

void Audio_SetChannelCount(int32_t count)
{
    if (!s_enabled) return;
    const int64_t atLeastTwo = std::max<int64_t>(count, 2);
    int64_t sources = atLeastTwo + atLeastTwo % 4;
    if (sources > AUDIO_MAX_SOURCES) {
        g_DebugConsole->Output("audio_channel_num: %d channels asked for, using the most there can be (%d)\n", count,
                               AUDIO_MAX_SOURCES);
        sources = AUDIO_MAX_SOURCES;
    }
    if (sources == int64_t(s_sources.size())) return;
    g_DebugConsole->Output("Audio setting channel count to %d\n", int(sources));
    Audio_StopAll(true);
    Audio_OggPlayer().Shutdown();
    DeleteSources();
    Audio_FreeVoices();
    Audio_CreateSources(int32_t(sources));
}

void Audio_PollStreamsOnMainThread()
{
    Audio_OggPlayer().PollWorkers();
}

int32_t Audio_SourceCount()
{
    return int32_t(s_sources.size());
}

ALuint Audio_Source(int32_t index)
{
    return index >= 0 && size_t(index) < s_sources.size() ? s_sources[size_t(index)] : 0u;
}

int32_t Audio_VoiceLimit()
{
    return s_voiceLimit;
}

int32_t Audio_TakeVoiceId()
{
    return s_nextVoiceId++;
}

int32_t Audio_CreateStatusEventMap()
{
    return CreateDsMap(2, "event_type", 0.0, "audio_system_status", "status", 0.0, "available");
}

void Audio_Reset()
{
    // Silence first, so nothing mixes from a buffer that is about to go.
    Audio_StopAll(true);
    Audio_OggPlayer().Shutdown();
    DeleteSources();
    Audio_FreeVoices();
    Audio_FreeEmitters();
    Audio_FreeRecorders();
    AudioGroup_FreeAll();
    Audio_FreeSounds();
    alGetError();
    s_enabled = false;
    s_voiceLimit = kInitialVoiceLimit;
    s_nextVoiceId = kVoiceIdBase + 1;
    Audio_SetTickTime(0);
    aluSetLastMixTime(0);
}
