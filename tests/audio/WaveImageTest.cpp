/*
 * Feeds small sound images, built in memory, to the wave reader, the playability check and the
 * buffer creation, and holds their answers against tables. An image that loads must give back the
 * channels, bits, rate and data size it was built with; a refused one gives buffer id 0. The last
 * test puts one set of images through both the check and the buffer creation, so that the two
 * can't come to disagree. Tests that create buffers declare an ALTestContext first.
 */
#include "audio/WaveImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/PTOpenALInternal.h"

namespace {

TEST(WaveImage, ReadsThePcmImagesItShouldAndRefusesTheRest)
{
    // The sizes are chosen so that a row fails for the reason in its name: "three channels" has 6
    // bytes, one whole frame of 3 x 2, so only the channel count can refuse it. "odd 16-bit data"
    // declares 3 bytes, and the pad byte after them doesn't count as a sample byte.
    struct Case {
        const char* name;
        // A copy of the builder's bytes: Bytes() returns a reference into a temporary that is gone
        // once the table is built.
        std::vector<uint8_t> image;
        bool loads;
        // Refused rows leave these at zero; the loop moves on before it would compare them.
        ALint channels = 0, bits = 0, frequency = 0, size = 0;
    } cases[] = {
        {"16-bit mono", WaveBuilder().Riff().Format(1, 1, 22050, 16).Chunk("data", 8).Bytes(), true, 1, 16, 22050, 8},
        {"8-bit stereo", WaveBuilder().Riff().Format(1, 2, 8000, 8).Chunk("data", 6).Bytes(), true, 2, 8, 8000, 6},
        {"LIST chunk before fmt",
         WaveBuilder().Riff().Chunk("LIST", 5).Format(1, 1, 44100, 16).Chunk("data", 4).Bytes(), true, 1, 16, 44100, 4},
        {"extended fmt chunk", WaveBuilder().Riff().Format(1, 2, 48000, 16, 18).Chunk("data", 4).Bytes(), true, 2, 16,
         48000, 4},
        {"float format tag", WaveBuilder().Riff().Format(3, 1, 48000, 16).Chunk("data", 8).Bytes(), false},
        {"data before fmt", WaveBuilder().Riff().Chunk("data", 8).Format(1, 1, 48000, 16).Bytes(), false},
        {"no fmt at all", WaveBuilder().Riff().Chunk("data", 8).Bytes(), false},
        {"short fmt chunk", WaveBuilder().Riff().Chunk("fmt ", 14).Chunk("data", 8).Bytes(), false},
        {"not RIFF", std::vector<uint8_t>{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false},
        {"not WAVE", WaveBuilder().Riff("AVI ").Format(1, 1, 8000, 8).Chunk("data", 2).Bytes(), false},
        {"under four bytes", std::vector<uint8_t>{'R', 'I', 'F'}, false},
        {"RIFF header cut short", std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0}, false},
        {"data past the end", WaveBuilder().Riff().Format(1, 1, 8000, 16).Header("data", 100).Bytes(), false},
        {"skipped chunk past the end", WaveBuilder().Riff().Header("LIST", 1000).Bytes(), false},
        {"three channels", WaveBuilder().Riff().Format(1, 3, 8000, 16).Chunk("data", 6).Bytes(), false},
        {"24-bit", WaveBuilder().Riff().Format(1, 1, 8000, 24).Chunk("data", 6).Bytes(), false},
        {"odd 16-bit data", WaveBuilder().Riff().Format(1, 1, 8000, 16).Chunk("data", 3).Bytes(), false},
        {"empty data", WaveBuilder().Riff().Format(1, 1, 8000, 16).Chunk("data", 0).Bytes(), false},
    };
    ALTestContext al;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ALuint id = alCreateBufferFromWave(c.image.data(), uint32_t(c.image.size()));
        EXPECT_EQ(id != 0, c.loads);
        if (!c.loads) continue;
        ALint channels = 0, bits = 0, frequency = 0, size = 0;
        alGetBufferi(id, AL_CHANNELS, &channels);
        alGetBufferi(id, AL_BITS, &bits);
        alGetBufferi(id, AL_FREQUENCY, &frequency);
        alGetBufferi(id, AL_SIZE, &size);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(frequency, c.frequency);
        EXPECT_EQ(size, c.size);
    }
}

TEST(WaveImage, SamplesStayInTheImage)
{
    // The odd "junk" chunk starts at byte 12 and its 3 bytes end at 23, where the pad byte lies. A
    // reader that didn't skip it would look for the next tag one byte early. With it skipped, "fmt
    // " starts at 24 and the samples at 56 of 60.
    std::vector<uint8_t> image = WaveBuilder().Riff().Chunk("junk", 3).Format(1, 1, 8000, 8).Chunk("data", 4).Bytes();
    WaveImageInfo info;
    ASSERT_TRUE(ReadWaveImage(image.data(), uint32_t(image.size()), &info));
    // The result points into the image and is no copy, so it is good only while the image's bytes
    // stay in place.
    EXPECT_EQ(info.data, image.data() + image.size() - 4) << "the odd chunk's pad byte was skipped";
    EXPECT_EQ(info.size, 4u);
    EXPECT_EQ(info.sampleRate, 8000);
    // The length is not zero here, so the null pointer itself must cause the refusal.
    EXPECT_FALSE(ReadWaveImage(nullptr, 100, &info));
}

TEST(WaveImage, RefusedPcmReportsTheBufferErrorAndLeavesNoBuffer)
{
    ALTestContext al;
    const uint8_t bytes[3] = {};
    // A frame of two 16-bit channels takes 4 bytes, so 3 bytes hold no whole frame.
    EXPECT_EQ(alCreateBufferFromPCM(bytes, 3, 2, 16, 8000), 0u);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    // Must come before the creation below, which succeeds and would give the context a buffer.
    EXPECT_EQ(al.context->bufferHead, nullptr);
    EXPECT_NE(alCreateBufferFromPCM(bytes, 2, 2, 8, 8000), 0u);
}

TEST(WaveImage, PlayableImagesAreThoseTheDeviceLayerMakesBuffersOf)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        const char* reason; // null: playable
    } cases[] = {
        {"16-bit stereo", WaveBuilder().Riff().Format(1, 2, 44100, 16).Chunk("data", 8).Bytes(), nullptr},
        {"not RIFF", std::vector<uint8_t>{'R', 'I', 'F', 'X'},
         "not a PCM RIFF/WAVE image whose chunks lie in the file"},
        {"three channels", WaveBuilder().Riff().Format(1, 3, 8000, 16).Chunk("data", 6).Bytes(), "not 1 or 2 channels"},
        {"24-bit", WaveBuilder().Riff().Format(1, 1, 8000, 24).Chunk("data", 6).Bytes(), "not 8 or 16 bits a sample"},
        {"no rate", WaveBuilder().Riff().Format(1, 1, 0, 16).Chunk("data", 2).Bytes(), "no sample rate"},
        {"empty data", WaveBuilder().Riff().Format(1, 1, 8000, 16).Chunk("data", 0).Bytes(), "no samples"},
        {"half a frame", WaveBuilder().Riff().Format(1, 2, 8000, 16).Chunk("data", 6).Bytes(),
         "a part of a sample frame at its end"},
    };
    ALTestContext al;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveImageInfo info;
        // Preset to a text no row expects, so a playable image passes only if the check sets the
        // reason to null itself.
        const char* reason = "unset";
        EXPECT_EQ(WaveImage_IsPlayable(c.image.data(), uint32_t(c.image.size()), &info, &reason), c.reason == nullptr);
        EXPECT_STREQ(reason, c.reason);
        // The same verdict is asked of the buffer creation: a rule added to one side alone fails
        // here. "half a frame", for one, has 6 bytes in frames of 4.
        EXPECT_EQ(alCreateBufferFromWave(c.image.data(), uint32_t(c.image.size())) != 0, c.reason == nullptr);
    }
}

} // namespace
