/*
 * Checks the path of recorded sound from the byte ring, through conversion of device packets to 16
 * kHz mono, up to the async event that carries a filled buffer. The lower tests hand packets to a
 * capture device that has no endpoint, so their results depend on no thread. The recording test
 * runs the whole path on SDL's disk driver, with a generated waveform as its input file. Both
 * levels compare against the same formula, which predicts a 16 kHz sample from the 48 kHz stereo
 * wave.
 */
#include "audio/CaptureDevice.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "AudioSystemTestSupport.h"
#include "audio/AudioRecording.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"

namespace {

namespace fs = std::filesystem;

// Frames of interleaved float samples.
std::vector<uint8_t> FloatFrames(uint32_t frames, uint32_t channels, float (*sample)(uint32_t, uint32_t))
{
    std::vector<uint8_t> bytes(size_t(frames) * channels * 4);
    for (uint32_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c) {
            const float value = sample(i, c);
            // Sample c of frame i starts at byte (i * channels + c) * 4: frame 2, channel 1 of a
            // stereo packet is at byte 20.
            std::memcpy(bytes.data() + (size_t(i) * channels + c) * 4, &value, 4);
        }
    return bytes;
}

// The channels have different offsets, so taking one channel instead of the mean would show.
// Values stay between -0.9 and 0.85, so nothing clips.
float Wave(uint32_t frame, uint32_t channel)
{
    return 0.8f * std::sin(float(frame) * 0.01f) + (channel == 0 ? 0.05f : -0.1f);
}

// What the step gives at 48 kHz stereo: every third frame, the mean of its channels.
int16_t Expected48k(uint32_t sample)
{
    const uint32_t frame = sample * 3;
    // Truncation is toward zero: frame 0 gives (1638.35 - 3276.7) * 0.5 = -819.175, hence -819,
    // where rounding down would give -820.
    return int16_t(std::trunc((Wave(frame, 0) * 32767.0f + Wave(frame, 1) * 32767.0f) * 0.5f));
}

// Empties the device, so a later call sees only what was delivered in between.
std::vector<int16_t> ReadAll(ALCdevice_capture& device)
{
    std::vector<int16_t> out(device.AvailableSamples());
    device.CaptureSamples(out.data(), uint32_t(out.size()));
    return out;
}

TEST(CaptureRing, SixtyFourThousandBytesHoldOneSampleLessThanHalfOfThem)
{
    PTRingBuffer ring(64000);
    std::vector<uint8_t> bytes(70000, 1);
    // One byte of the 64000 stays unused, and a write that is too long is cut to what fits instead
    // of being refused.
    EXPECT_EQ(ring.Write(bytes.data(), 70000), 63999u);
    EXPECT_EQ(ring.Available() / 2, 31999u);
    EXPECT_EQ(ring.Write(bytes.data(), 2), 0u) << "a full ring drops";
    std::vector<uint8_t> out(100);
    EXPECT_EQ(ring.Read(out.data(), 100), 100u);
    // The write wraps at the end of the block and reads back in order.
    for (uint8_t i = 0; i < 100; ++i) bytes[i] = i;
    EXPECT_EQ(ring.Write(bytes.data(), 100), 100u);
    std::vector<uint8_t> rest(63999);
    // What comes out is the 63899 old bytes left after the first read, then the 100 new ones,
    // whose values 0 to 99 show their order.
    EXPECT_EQ(ring.Read(rest.data(), 63999), 63999u);
    EXPECT_EQ(std::vector<uint8_t>(rest.end() - 100, rest.end()),
              std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100));
    EXPECT_EQ(ring.Read(out.data(), 1), 0u);
}

TEST(CaptureDevice, PacketsAreConvertedToSixteenKilohertzMono)
{
    ALCdevice_capture device("test");
    device.OpenWithoutEndpoint(48000, 2, 32, 32000);
    device.StartCapture();
    const auto packet = FloatFrames(480, 2, Wave);
    device.DeliverPacket(packet.data(), uint32_t(packet.size()));
    // 480 frames at 48 kHz last 10 ms, which is 160 samples at 16 kHz.
    ASSERT_EQ(device.AvailableSamples(), 160u);
    const auto samples = ReadAll(device);
    for (uint32_t k = 0; k < 160; ++k) ASSERT_EQ(samples[k], Expected48k(k)) << k;

    device.StopCapture();
    device.DeliverPacket(packet.data(), uint32_t(packet.size()));
    // A stopped device still turns a packet into its full 160 samples, all zero, so the stream
    // keeps its length.
    EXPECT_EQ(ReadAll(device), std::vector<int16_t>(160, 0)) << "silence flows while capture is stopped";
}

TEST(CaptureDevice, LargePacketsAreConvertedInPieces)
{
    struct Case {
        const char* name;
        uint32_t rate, channels, frames, samples;
    } cases[] = {
        {"48 kHz stereo past the scratch area", 48000, 2, 4800, 1600},
        {"8 kHz mono past the output area", 8000, 1, 4096, 8192},
        {"16 kHz mono", 16000, 1, 3000, 3000},
    };
    // The rate sets the count: 4800 / 3 = 1600, 4096 * 2 = 8192, and 3000 unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ALCdevice_capture device("test");
        device.OpenWithoutEndpoint(c.rate, c.channels, 32, 32000);
        device.StartCapture();
        const auto packet = FloatFrames(c.frames, c.channels, [](uint32_t, uint32_t) { return 0.25f; });
        device.DeliverPacket(packet.data(), uint32_t(packet.size()));
        const auto samples = ReadAll(device);
        EXPECT_EQ(samples.size(), c.samples);
        // 0.25 * 32767 = 8191.75 truncates to 8191. Counting that value over the whole output
        // shows no gap or stray sample where two pieces meet.
        EXPECT_EQ(std::count(samples.begin(), samples.end(), int16_t(8191)), std::ptrdiff_t(c.samples));
    }
    int16_t out[4];
    const auto packet = FloatFrames(8, 1, [](uint32_t, uint32_t) { return 0.5f; });
    // Eight frames at 8 kHz would make 16 samples for a room of 4; the result is 0, not a partial
    // conversion.
    EXPECT_EQ(Capture_ConvertPacket(packet.data(), 8, 1, 32, 8000, out, 4), 0u) << "more than the output holds";
    EXPECT_EQ(Capture_ConvertPacket(packet.data(), 2, 3, 32, 48000, out, 4), 0u) << "three channels";
}

// Recording through SDL's disk driver, which reads the captured samples from a file.
class Recording : public AudioSystemTest {
protected:
    // SDL chooses its audio driver when the audio subsystem starts and counts the starts, so it is
    // shut down until none is left. The next start then reads the variables set by the members
    // below.
    void SetUp() override
    {
        AudioSystemTest::SetUp();
        while (SDL_WasInit(SDL_INIT_AUDIO) != 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        const auto wave = FloatFrames(48000, 2, Wave);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // SDL opens it.
        std::ofstream(m_file, std::ios::binary)
            .write(reinterpret_cast<const char*>(wave.data()), std::streamsize(wave.size()));
    }
    void TearDown() override
    {
        // The audio system goes first, while the buffers and the input file it was using still
        // exist; the test ends with a recorder running.
        AudioSystemTest::TearDown();
        BufferTable_Reset();
        fs::remove(m_file);
    }

    // Must stay declared before m_input, whose initializer reads it. The process id keeps test
    // processes running side by side from sharing a file.
    std::string m_file = (fs::temp_directory_path() / ("capture_in_" + std::to_string(getpid()) + ".raw")).string();
    ScopedEnv m_driver{"SDL_AUDIODRIVER", "disk"};
    ScopedEnv m_input{"SDL_DISKAUDIOFILEIN", m_file.c_str()};
};

TEST_F(Recording, ARecorderDeliversTheCapturedWaveformInEvents)
{
    EXPECT_EQ(Audio_StartRecording(1), -1);
    EXPECT_NE(console.GetText().find("audio_start_recording: device 1 out of range\n"), std::string::npos);
    ASSERT_EQ(Audio_EnumerateRecorders(), 1);
    const int32_t info = Audio_GetRecorderInfo(0);
    ASSERT_GE(info, 0);
    EXPECT_EQ(MapReal(info, "sample_rate"), 16000.0);
    EXPECT_EQ(MapReal(info, "data_format"), 4.0);
    // The info map belongs to the caller, unlike the maps of posted events, which TearDown
    // destroys.
    DsMapDestroyByIndex(info);
    EXPECT_EQ(Audio_GetRecorderInfo(1), -1);
    EXPECT_EQ(Audio_GetRecorderInfo(2), -1);
    EXPECT_NE(console.GetText().find("audio_get_recorder_info: device 1 no longer attached\n"), std::string::npos);
    EXPECT_NE(console.GetText().find("audio_get_recorder_info: device 2 not available\n"), std::string::npos);

    ASSERT_EQ(Audio_StartRecording(0), 0);
    EXPECT_EQ(Audio_StartRecording(0), -1);
    EXPECT_NE(console.GetText().find("audio_start_recording: device 0 already recording\n"), std::string::npos);
    // However long the capture thread takes to deliver more than a tenth of a second.
    for (int i = 0; i < 3000 && PostedAudioEvents().empty(); ++i) {
        // The capture thread runs in real time while the system's clock moves only through Tick,
        // so the loop has to do both. It gives up after 3000 passes, at least six seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Tick(16000);
    }
    ASSERT_FALSE(PostedAudioEvents().empty());
    const PostedAudioEvent& posted = PostedAudioEvents().front();
    EXPECT_EQ(posted.event, AUDIO_RECORDING_EVENT);
    EXPECT_EQ(MapReal(posted.map, "buffer_id"), double(posted.buffer));
    EXPECT_EQ(MapReal(posted.map, "channel_index"), 0.0);
    const Buffer_Standard* buffer = GetIBuffer(posted.buffer);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(MapReal(posted.map, "data_len"), double(buffer->m_usedSize));
    // 3200 bytes are 1600 samples, a tenth of a second at 16 kHz; an event comes only once more
    // than that is held.
    EXPECT_GT(buffer->m_usedSize, 3200);
    // The first packet may start before capture was switched on: compare from the first sound.
    std::vector<int16_t> samples(size_t(buffer->m_usedSize) / 2);
    std::memcpy(samples.data(), buffer->m_data, samples.size() * 2);
    // A nonzero test can find the wave because its opening sample is -819.
    const auto first = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
    ASSERT_NE(first, samples.end());
    const size_t start = size_t(first - samples.begin());
    // A 480-frame packet becomes 160 samples, so silence in whole packets ends on a multiple of
    // 160.
    EXPECT_EQ(start % 160, 0u) << "whole packets of silence";
    for (size_t k = start; k < samples.size(); ++k) ASSERT_EQ(samples[k], Expected48k(uint32_t(k - start))) << k;

    EXPECT_EQ(Audio_StopRecording(0), 0);
    EXPECT_EQ(Audio_StopRecording(0), -1);
    EXPECT_NE(console.GetText().find("audio_stop_recording : recorder 0 is not currently recording\n"),
              std::string::npos);
    EXPECT_EQ(Audio_StartRecording(0), 0) << "stop then start opens it again under the same number";
}

} // namespace
