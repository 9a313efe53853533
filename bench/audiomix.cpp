// Mixing cost of a full house of voices: 128 spatial mono sources into one 1024-frame stereo block.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "audio/ALCdevice.h"
#include "audio/ALu.h"
#include "audio/PTOpenAL.h"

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

} // namespace
