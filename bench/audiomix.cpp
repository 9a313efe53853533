// The audio hot paths: mixing a full house of voices (128 spatial mono sources into one 1024-frame
// stereo block), the front end's per-frame tick over 128 voices with moving emitters and running
// fades, a play and a stop through the built-in table, a whole Ogg decode beside a plain read
// loop of the decoder over the same data, and the blocks of an eight-member sync group.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "audio/ALCdevice.h"
#include "audio/ALu.h"
#include "audio/AudioBuiltins.h"
#include "audio/AudioEmitter.h"
#include "audio/AudioGain.h"
#include "audio/AudioMain.h"
#include "audio/AudioSound.h"
#include "audio/AudioVoice.h"
#include "audio/OggAudio.h"
#include "audio/OggSyncGroup.h"
#include "audio/PTOpenAL.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "platform/Clock.h"
#include "platform/FakeClock.h"
#include "runner/data/Options.h"
#include "../tests/audio/OggClips.h"

namespace {

constexpr int kSources = 128;
constexpr uint32_t kBlockFrames = 1024;
constexpr double kDeviceRate = 48000.0;

void BM_MixBlock(benchmark::State& state)
{
    ALCdevice_struct device;
    device.m_format = AL_FORMAT_STEREO16;
    device.m_frequency = uint32_t(kDeviceRate);
    aluInitPanning(&device);
    ALCcontext* context = alcCreateContext(&device);
    alcMakeContextCurrent(context);

    // A second of noise-like samples at 44.1 kHz, so every source resamples.
    std::vector<int16_t> samples(44100);
    uint32_t seed = 12345;
    for (int16_t& s : samples) {
        seed = seed * 1664525u + 1013904223u;
        s = int16_t(seed >> 16);
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), ALsizei(samples.size() * sizeof(int16_t)), 44100);

    ALuint sources[kSources];
    alGenSources(kSources, sources);
    for (int i = 0; i < kSources; ++i) {
        const float angle = float(i) * 0.049f;
        alSourcei(sources[i], AL_BUFFER, ALint(buffer));
        alSourcei(sources[i], AL_LOOPING, 1);
        alSource3f(sources[i], AL_POSITION, 5.0f * std::cos(angle), 0.0f, 5.0f * std::sin(angle));
        alSourcef(sources[i], AL_GAIN, 0.01f);
        alSourcef(sources[i], AL_SAMPLE_OFFSET, float(i * 97));
        alSourcePlay(sources[i]);
    }

    std::vector<int16_t> out(kBlockFrames * 2);
    for (auto _ : state) {
        aluMixData(&device, out.data(), kBlockFrames);
        aluPostMix(&device, kBlockFrames);
        benchmark::DoNotOptimize(out.data());
    }
    // The block's duration when played, beside the time column: the mix must take well under it.
    state.counters["block_realtime_us"] = double(kBlockFrames) * 1e6 / kDeviceRate;

    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
}
BENCHMARK(BM_MixBlock)->Unit(benchmark::kMicrosecond);

constexpr int kEmitters = 32;
constexpr int kVoicesPerEmitter = 2;
constexpr int kFades = 64;
constexpr int64_t kFrameMicroseconds = 16'667;

// The audio system running on a device that mixes nothing (nothing advances the sources, so
// every voice stays playing), with one looping second of sound as asset 0.
class RunningAudio {
public:
    RunningAudio() : m_clockScope(m_clock), m_context(alcCreateContext(&m_device)), m_samples(48000, 1000)
    {
        alcMakeContextCurrent(m_context);
        g_Options.audioGroups = true;
        Audio_Init();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, m_samples.data(), ALsizei(m_samples.size() * sizeof(int16_t)), 48000);
        cArray_Resize(Audio_SoundAssets(), 1);
        Audio_SoundAssets().m_pArray[0] = new cAudio_Sound();
        Audio_SoundAssets().m_pArray[0]->deviceBuffer = int32_t(buffer);
    }
    ~RunningAudio()
    {
        Audio_Reset();
        g_Options = GameOptions{};
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
    }
    RunningAudio(const RunningAudio&) = delete;
    RunningAudio& operator=(const RunningAudio&) = delete;

    FakeClock& Clock() { return m_clock; }

private:
    FakeClock m_clock{1'000'000, 0};
    ScopedClockSource m_clockScope;
    ALCdevice_struct m_device;
    ALCcontext* m_context;
    std::vector<int16_t> m_samples;
};

SoundPlayRequest LoopingPlay()
{
    SoundPlayRequest request;
    request.sound = 0;
    request.soundRecord = Audio_GetSound(0);
    request.loop = true;
    return request;
}

// Audio_Tick with 128 active voices, 64 of them on 32 emitters that move every frame, and 64
// voices fading.
void BM_AudioTick(benchmark::State& state)
{
    RunningAudio audio;
    std::vector<int32_t> emitters;
    for (int e = 0; e < kEmitters; ++e) {
        emitters.push_back(Audio_CreateEmitter());
        SoundPlayRequest request = LoopingPlay();
        request.kind = PlayKind::OnEmitter;
        request.emitter = emitters.back();
        request.emitterRecord = Audio_GetEmitter(request.emitter);
        for (int v = 0; v < kVoicesPerEmitter; ++v) Audio_PlaySound(request);
    }
    for (int v = 0; v < kFades; ++v) {
        const int32_t id = Audio_PlaySound(LoopingPlay());
        // Long enough to run through every iteration.
        Audio_SoundGain(id, 0.0, 1'000'000'000);
    }
    double step = 0.0;
    for (auto _ : state) {
        step += 1.0;
        for (int e = 0; e < kEmitters; ++e) Audio_EmitterPosition(emitters[size_t(e)], step, double(e), 0.0);
        audio.Clock().Advance(kFrameMicroseconds);
        Audio_Tick();
    }
    int64_t active = 0;
    for (uint64_t i = 0; i < Audio_Voices().m_length; ++i) active += Audio_Voices().m_pArray[i]->active ? 1 : 0;
    state.counters["active_voices"] = double(active);
}
BENCHMARK(BM_AudioTick)->Unit(benchmark::kMicrosecond);

// audio_play_sound(snd, 1, false) and audio_stop_sound(voice) as compiled code calls them,
// through the built-in table, with the frame's tick after every 16 pairs.
void BM_PlayAndStopThroughTheTable(benchmark::State& state)
{
    RunningAudio audio;
    RegisterAudioFunctions();
    const int32_t play = Function_FindBuiltin("audio_play_sound");
    const int32_t stop = Function_FindBuiltin("audio_stop_sound");
    RValue args[3];
    RValue_MakeReal(&args[0], 0.0);
    RValue_MakeReal(&args[1], 1.0);
    RValue_MakeReal(&args[2], 0.0);
    RValue* playArgs[3] = {&args[0], &args[1], &args[2]};
    RValue voice;
    RValue_MakeUndefined(&voice);
    RValue* stopArgs[1] = {&voice};
    RValue ignored;
    RValue_MakeUndefined(&ignored);
    int64_t pairs = 0;
    for (auto _ : state) {
        CallBuiltinByIndex(nullptr, nullptr, &voice, 3, play, playArgs);
        CallBuiltinByIndex(nullptr, nullptr, &ignored, 1, stop, stopArgs);
        if ((++pairs & 15) == 0) {
            audio.Clock().Advance(kFrameMicroseconds);
            Audio_Tick();
        }
    }
    Code_Function_Free();
}
BENCHMARK(BM_PlayAndStopThroughTheTable);

// Five seconds of stereo at 44.1 kHz, encoded once.
const std::vector<uint8_t>& Clip()
{
    static const std::vector<uint8_t> clip = SineOgg(2, 44100, 5.0, 330.0);
    return clip;
}

// A current context on a device that mixes nothing, and the clip as a compressed sound.
struct OggBench {
    OggBench() : context(alcCreateContext(&device))
    {
        alcMakeContextCurrent(context);
        sound.compressed = true;
        sound.compressedData = Clip().data();
        sound.compressedLength = uint32_t(Clip().size());
    }
    ~OggBench()
    {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }

    ALCdevice_struct device;
    ALCcontext* context;
    cAudio_Sound sound;
};

// The Ogg player's whole decode into one device buffer.
void BM_OggWholeDecode(benchmark::State& state)
{
    OggBench bench;
    cAudio_Sound& sound = bench.sound;
    for (auto _ : state) {
        const ALuint buffer = Audio_OggPlayer().DecodeWholeSound(&sound);
        benchmark::DoNotOptimize(buffer);
        alDeleteBuffers(1, &buffer);
    }
}
BENCHMARK(BM_OggWholeDecode)->Unit(benchmark::kMillisecond);

// The same data through a plain ov_read loop into a block made once.
void BM_OggPlainReadLoop(benchmark::State& state)
{
    std::vector<char> block(size_t(5 * 44100 + 4096) * 4);
    for (auto _ : state) {
        OggVorbisFile decoder;
        OggMemorySource memory{Clip().data(), Clip().size(), 0};
        decoder.OpenMemory(&memory);
        size_t at = 0;
        int bitstream = 0;
        for (long got; (got = decoder.Read(block.data() + at, int(block.size() - at), &bitstream)) > 0;)
            at += size_t(got);
        benchmark::DoNotOptimize(at);
    }
}
BENCHMARK(BM_OggPlainReadLoop)->Unit(benchmark::kMillisecond);

// An eight-member looping sync group: each iteration stops its source, so the next turn decodes
// and mixes both 16,384-byte blocks again; the time per block is half an iteration's.
void BM_SyncGroupBlocks(benchmark::State& state)
{
    OggBench bench;
    bench.sound.gain = 0.125f;
    OggSyncGroup group(0, true, 8);
    group.Start(false);
    for (int i = 0; i < 8; ++i) group.Add(&bench.sound);
    group.RequestPlay();
    group.Turn();
    for (auto _ : state) {
        alSourceStop(group.Source());
        group.Turn();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
}
BENCHMARK(BM_SyncGroupBlocks)->Unit(benchmark::kMicrosecond);

} // namespace
