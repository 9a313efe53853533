/*
 * Mixer tests that work on exact numbers: generated samples go into a buffer, a source plays it,
 * the device is pumped for a fixed number of frames, and the output is compared sample by sample.
 * Pumping is what moves a source on, so its state and offset are queried after a pump and describe
 * the position that pump reached. Output is interleaved, so in stereo frame k has its left sample
 * at 2k and its right at 2k + 1. The last tests skip playback and check the tables and the gain
 * calculation directly, using records filled in by hand.
 */
#include "audio/ALu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "AudioTestSupport.h"
#include "audio/PTOpenALInternal.h"
#include "core/Console.h"

namespace {

// One over the square root of two, the share of each of two speakers when a sound lies midway
// between them. The squares add up to 1 (0.5 + 0.5), so the power stays that of a single speaker
// at full gain.
constexpr float kInvSqrt2 = 0.70710677f;

// The factor is 1/32768, a power of two, so the conversion is exact in a float and results can be
// compared with EXPECT_EQ. For example, 16384 becomes 0.5 and -32768 becomes -1.
float FromS16(int16_t s)
{
    return float(s) * 3.0517578e-05f;
}

// A source on the buffer, set to play; non-spatial unless asked otherwise.
ALuint PlayBuffer(ALuint buffer, bool nonSpatial = true, bool looping = false)
{
    // All properties are set before the play call, so the first pumped block already mixes with
    // them.
    ALuint source = MakeSource();
    alSourcei(source, AL_BUFFER, ALint(buffer));
    alSourcei(source, AL_SOURCE_NON_SPATIAL, nonSpatial ? 1 : 0);
    alSourcei(source, AL_LOOPING, looping ? 1 : 0);
    alSourcePlay(source);
    return source;
}

// In stereo the right channel falls while the left rises, so swapped or mixed-up channels show.
// Products are narrowed to 16 bits, so callers keep (frames - 1) * step in range; the longest ramp
// here ends at 3999 * 7 = 27993.
SampleBlock<int16_t> Ramp16(size_t frames, int channels, int16_t stepLeft, int16_t stepRight = 0)
{
    SampleBlock<int16_t> block;
    for (size_t i = 0; i < frames; ++i) {
        block.samples.push_back(int16_t(int(i) * stepLeft));
        if (channels == 2) block.samples.push_back(int16_t(-int(i) * stepRight));
    }
    return block;
}

// A level signal makes the output a direct reading of the gain: with 16384, which is 0.5, an
// output of 0.25 means a gain of one half.
SampleBlock<int16_t> Constant16(size_t frames, int16_t value)
{
    return {std::vector<int16_t>(frames, value)};
}

TEST(ALu, EqualRatesCopyStereoSamplesOneForOneAndStopAtTheEnd)
{
    ALTestContext al(AL_FORMAT_STEREO16, 48000);
    SampleBlock<int16_t> block = Ramp16(16, 2, 1000, 500);
    ALuint source = PlayBuffer(block.MakeBuffer(AL_FORMAT_STEREO16, 48000));

    // Exactly as many frames are pumped as the buffer holds. The source must be stopped at the end
    // of this very block, not when a later block finds nothing left to read.
    std::vector<int16_t> out = al.device.Pump16(16);
    EXPECT_EQ(out, block.samples) << "left to left, right to right, sample for sample";
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
    alSourcePlay(source);
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 0) << "a source that ran out starts again at 0";
}

// The step is a whole number of 1/16384ths of a frame. The exact ratio would put the source on
// frame 1470 after 1600 output frames; the truncated step gives 1600 * 15052 / 16384 = 1469.9,
// hence 1469. A step that was rounded or kept as a float would fail here.
TEST(ALu, ResamplesFrom44100To48000WithAFixedStep)
{
    ALTestContext al(AL_FORMAT_STEREO_FLOAT32, 48000);
    SampleBlock<int16_t> block = Ramp16(4000, 1, 7);
    ALuint source = PlayBuffer(block.MakeBuffer(AL_FORMAT_MONO16, 44100));

    std::vector<float> out = al.device.PumpFloat(1600);
    // 44100 / 48000 × 16384 = 15052.8, truncated: 1600 steps land 1469 frames on.
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 1469);
    // How far the second output frame lies between input samples 0 and 1, about 0.919. With
    // samples 0 and 7 linear interpolation gives about 6.43 before scaling. That frame is out[2]
    // and out[3], equal because the mono source feeds both sides.
    const float f = 15052.0f / 16384.0f;
    EXPECT_EQ(out[0], FromS16(block.samples[0]));
    EXPECT_FLOAT_EQ(out[2], FromS16(block.samples[0]) * (1.0f - f) + FromS16(block.samples[1]) * f);
    EXPECT_EQ(out[2], out[3]);
}

TEST(ALu, MonoSourceAtTheListenerIsHeardEquallyOnBothSides)
{
    ALTestContext al(AL_FORMAT_STEREO_FLOAT32, 48000);
    SampleBlock<int16_t> block = Constant16(64, 16384);
    ALuint source = PlayBuffer(block.MakeBuffer(AL_FORMAT_MONO16, 48000), false);
    alSourcef(source, AL_GAIN, 0.5f);

    std::vector<float> out = al.device.PumpFloat(32);
    for (size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        // Sample 0.5 times the centre share 0.7071 times source gain 0.5, about 0.177. A position
        // equal to the listener's has no direction, and the result is the same as for a sound
        // straight ahead.
        EXPECT_FLOAT_EQ(out[i], 0.5f * kInvSqrt2 * 0.5f);
    }
}

TEST(ALu, SourceToTheRightIsHeardOnTheRight)
{
    ALTestContext al(AL_FORMAT_STEREO_FLOAT32, 48000);
    SampleBlock<int16_t> block = Constant16(64, 16384);
    ALuint source = PlayBuffer(block.MakeBuffer(AL_FORMAT_MONO16, 48000), false);
    // One unit along +x is directly to the right of a listener with the default orientation, so
    // the right speaker carries the whole gain and the left nothing.
    alSource3f(source, AL_POSITION, 1.0f, 0.0f, 0.0f);

    std::vector<float> out = al.device.PumpFloat(8);
    EXPECT_NEAR(out[0], 0.0f, 1e-6);
    EXPECT_NEAR(out[1], 0.5f, 1e-6);

    // Turned round, the listener hears it on the other side.
    const float facingBack[6] = {0, 0, 1, 0, 1, 0};
    alListenerfv(AL_ORIENTATION, facingBack);
    out = al.device.PumpFloat(8);
    // Eight stereo frames make 16 samples, so out[15] is the right side of the last frame, already
    // on its way down from 0.5. The target gains hold from the following block on, which is why
    // another pump comes before the exact comparison.
    EXPECT_LT(out[15], 0.5f) << "the change ramps over a block";
    out = al.device.PumpFloat(8);
    EXPECT_NEAR(out[0], 0.5f, 1e-6);
    EXPECT_NEAR(out[1], 0.0f, 1e-6);
}

TEST(ALu, JustStartedSourcesJumpToTheirGainsAndChangesRamp)
{
    ALTestContext al(AL_FORMAT_STEREO_FLOAT32, 48000);
    SampleBlock<int16_t> block = Constant16(64, 16384);
    // Looping keeps the 64-frame buffer sounding through the 300 frames pumped below, so a change
    // in level can come from the gain alone.
    ALuint source = PlayBuffer(block.MakeBuffer(AL_FORMAT_MONO16, 48000), true, true);

    std::vector<float> first = al.device.PumpFloat(100);
    for (float sample : first) ASSERT_EQ(sample, 0.5f) << "no ramp up from silence";

    alSourcef(source, AL_GAIN, 0.5f);
    std::vector<float> second = al.device.PumpFloat(100);
    EXPECT_EQ(second[0], 0.5f) << "the ramp starts at the old gain";
    // The gain falls by 0.5 / 100 = 0.005 a frame: at k = 50 it is 0.75 and the output 0.375. At k
    // = 99 it is still 0.505, so the new gain itself is first heard in the next block.
    for (int k = 1; k < 100; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(second[2 * k], (1.0f + float(k) * (-0.5f / 100.0f)) * 0.5f);
        EXPECT_LT(second[2 * k], second[2 * (k - 1)]);
    }

    std::vector<float> third = al.device.PumpFloat(100);
    for (float sample : third) ASSERT_EQ(sample, 0.25f);
}

TEST(ALu, SixteenBitOutputClipsAtFullScale)
{
    ALTestContext al(AL_FORMAT_STEREO16, 48000);
    // Scaling is by 32768, then clipping, then truncation towards zero. 1.0 would be 32768 and is
    // held at 32767, while -1.0 fits exactly. The last value gives -32767.67 and must become
    // -32767; rounding would give -32768.
    SampleBlock<float> block{{1.5f, -1.5f, 1.0f, -1.0f, 0.5f, -0.99999f}};
    PlayBuffer(block.MakeBuffer(AL_FORMAT_MONO_FLOAT32, 48000));

    std::vector<int16_t> out = al.device.Pump16(6);
    const int16_t expected[6] = {32767, -32768, 32767, -32768, 16384, -32767};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[2 * i], expected[i]);
        EXPECT_EQ(out[2 * i + 1], expected[i]);
    }
}

TEST(ALu, SourceStartsWhereItsFrameFellAfterTheLastMix)
{
    ALTestContext al(AL_FORMAT_STEREO_FLOAT32, 48000);
    SampleBlock<int16_t> block = Constant16(4000, 16384);
    // The clock stands 10,000 microseconds past the last mix when the source is played. At 48000
    // Hz that is 480 frames, so the block opens with 480 frames of silence instead of starting the
    // sound at its edge.
    aluSetLastMixTime(1'000'000);
    Audio_SetTickTime(1'010'000);
    ALuint source = PlayBuffer(block.MakeBuffer(AL_FORMAT_MONO16, 48000));

    std::vector<float> out = al.device.PumpFloat(1600);
    for (size_t k = 0; k < 1600; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(out[2 * k], k < 480 ? 0.0f : 0.5f);
    }
    // The silent lead-in uses up no source frames: 1120 are read in the first block, and the
    // second, which has no delay, reads all 1600 for a total of 2720. The buffer's 4000 frames
    // outlast both.
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 1600 - 480) << "only the frames played count";
    al.device.PumpFloat(1600);
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 2 * 1600 - 480);
}

TEST(ALu, SourcesMoveAlongQueuesAndLoops)
{
    ALTestContext al(AL_FORMAT_STEREO_FLOAT32, 48000);
    SampleBlock<int16_t> a = Ramp16(8, 1, 100);
    SampleBlock<int16_t> b = Ramp16(8, 1, -100);
    ALuint queue[2] = {a.MakeBuffer(AL_FORMAT_MONO16, 48000), b.MakeBuffer(AL_FORMAT_MONO16, 48000)};
    ALuint queued = MakeSource();
    alSourcei(queued, AL_SOURCE_NON_SPATIAL, 1);
    alSourceQueueBuffers(queued, 2, queue);
    alSourcePlay(queued);

    // Ten frames cross the seam in the middle of a block: eight come from the first buffer and two
    // from the second, with no gap. The second ramp is negative, so reading from the wrong buffer
    // cannot pass, apart from the shared zero at its start.
    std::vector<float> out = al.device.PumpFloat(10);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(out[2 * k], FromS16(k < 8 ? a.samples[k] : b.samples[k - 8]));
    }
    EXPECT_EQ(SourceInt(queued, AL_BUFFERS_PROCESSED), 1);
    // The offset counts from the start of the buffer being played, not of the queue: 10 - 8 = 2.
    EXPECT_EQ(SourceInt(queued, AL_SAMPLE_OFFSET), 2);
    out = al.device.PumpFloat(10);
    // Six frames of the second buffer were left, so output frame 6 is the first with nothing to
    // read. The rest of the block must be silent, and both buffers count as processed.
    EXPECT_EQ(out[2 * 6], 0.0f) << "silence once the queue has run out";
    EXPECT_EQ(SourceInt(queued, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(SourceInt(queued, AL_BUFFERS_PROCESSED), 2);

    alSourceStop(queued);
    ALuint taken[2];
    alSourceUnqueueBuffers(queued, 2, taken);
    ALuint looping = PlayBuffer(queue[0], true, true);
    out = al.device.PumpFloat(10);
    // The loop wraps inside the block: output frame 8 is input frame 0 again, and after ten frames
    // the offset is 10 - 8 = 2 with the source still playing.
    EXPECT_EQ(out[2 * 8], FromS16(a.samples[0]));
    EXPECT_EQ(out[2 * 9], FromS16(a.samples[1]));
    EXPECT_EQ(SourceInt(looping, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(SourceInt(looping, AL_SAMPLE_OFFSET), 2);
}

TEST(ALu, SourcesThatAreNotHeardStillAdvance)
{
    ALTestContext al(AL_FORMAT_STEREO_FLOAT32, 48000);
    SampleBlock<int16_t> block = Constant16(4000, 16384);
    SampleBlock<double> doubles{std::vector<double>(4000, 0.5)};

    // The first source is set up and played while the mask is 2, and the mask is then put back to
    // 1. The two share no bit, so the source is left out of the mix, yet its offset must move with
    // time.
    alContextListenerMask(2);
    ALuint otherListener = PlayBuffer(block.MakeBuffer(AL_FORMAT_MONO16, 48000));
    alContextListenerMask(1);
    ALuint unmixable = PlayBuffer(doubles.MakeBuffer(AL_FORMAT_MONO_DOUBLE, 48000));

    // The redirect has to be in place before the pump, since the mixer reports the unmixable
    // format while mixing. Eight source bytes is the size of a double.
    TErrStreamConsole console;
    ConsoleRedirect redirect(g_DebugConsole, &console);
    std::vector<float> out = al.device.PumpFloat(100);
    // Both signals are positive throughout, so nothing could cancel out: a sum of zero means that
    // neither source reached the output.
    EXPECT_EQ(std::accumulate(out.begin(), out.end(), 0.0f), 0.0f);
    EXPECT_EQ(SourceInt(otherListener, AL_SAMPLE_OFFSET), 100);
    EXPECT_EQ(SourceInt(unmixable, AL_SAMPLE_OFFSET), 100);
    EXPECT_EQ(console.GetText(), "no mixing function for 1 source channels 8 source bytes\n");
}

TEST(ALu, StereoSourceIsSilentOnASevenChannelDevice)
{
    ALTestContext al(AL_FORMAT_61CHN16, 48000);
    SampleBlock<int16_t> block = Constant16(64, 16384);
    // There are no weights for two channels into seven, as the coefficient test below also shows,
    // so the result is silence and not a partial mix.
    PlayBuffer(block.MakeBuffer(AL_FORMAT_STEREO16, 48000));
    std::vector<int16_t> out = al.device.Pump16(16);
    for (int16_t sample : out) ASSERT_EQ(sample, 0);
}

// Looping rescues a source only when there is data to loop over. An unfilled buffer stops the
// source either way, while an offset of 100 in eight frames ends a plain source and brings a
// looping one back into the buffer. The samples are all alike, so the 0.5 expected does not depend
// on where it lands.
TEST(ALu, PositionsWithNothingToReadEndTheSource)
{
    struct Case {
        const char* name;
        bool filled;
        bool looping;
        float offset;
        ALenum state;
    } cases[] = {
        {"never filled", false, false, 0, AL_STOPPED},
        {"never filled, looping", false, true, 0, AL_STOPPED},
        {"offset past the end", true, false, 100, AL_STOPPED},
        {"offset past the end, looping", true, true, 100, AL_PLAYING},
    };
    SampleBlock<int16_t> block = Constant16(8, 16384);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ALTestContext al(AL_FORMAT_STEREO_FLOAT32, 48000);
        ALuint buffer = 0;
        if (c.filled) {
            buffer = block.MakeBuffer(AL_FORMAT_MONO16, 48000);
        } else {
            alGenBuffers(1, &buffer);
        }
        ALuint source = MakeSource();
        alSourcei(source, AL_BUFFER, ALint(buffer));
        alSourcei(source, AL_LOOPING, c.looping ? 1 : 0);
        alSourcei(source, AL_SOURCE_NON_SPATIAL, 1);
        alSourcef(source, AL_SAMPLE_OFFSET, c.offset);
        alSourcePlay(source);
        std::vector<float> out = al.device.PumpFloat(4);
        EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), c.state);
        EXPECT_EQ(out[0], c.state == AL_PLAYING ? 0.5f : 0.0f);
    }
}

TEST(ALu, NothingIsMixedWithoutAContext)
{
    PumpedDevice device(AL_FORMAT_STEREO16, 48000);
    // The samples come back as 12345, not 0: without a context the output is left untouched
    // instead of being cleared to silence.
    std::vector<int16_t> out = device.Pump16(4);
    for (int16_t sample : out) EXPECT_EQ(sample, 12345);
}

TEST(ALu, ChannelCoefficients)
{
    // Mono goes at full weight to an output. Stereo into mono takes half of each side, so two
    // full-scale channels cannot exceed full scale. In quad, outputs 2 and 3 repeat left and
    // right, while in the six and eight channel rows outputs 2 and 3 take a half share. Pairs
    // without a rule, such as 2 into 7 or 3 into 2, weigh 0.
    struct Case {
        int sourceChannels, outputChannels, sourceChannel, outputChannel;
        float weight;
    } cases[] = {
        {1, 6, 0, 3, 1.0f}, {2, 1, 1, 0, 0.5f}, {2, 2, 0, 0, 1.0f}, {2, 2, 0, 1, 0.0f}, {2, 4, 1, 3, 1.0f},
        {2, 4, 0, 3, 0.0f}, {2, 4, 0, 2, 1.0f}, {2, 6, 0, 4, 1.0f}, {2, 6, 1, 3, 0.5f}, {2, 6, 0, 5, 0.0f},
        {2, 8, 1, 7, 1.0f}, {2, 8, 0, 6, 1.0f}, {2, 8, 0, 2, 0.5f}, {2, 7, 0, 0, 0.0f}, {3, 2, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sourceChannels << " into " << c.outputChannels << ": " << c.sourceChannel
                                          << " -> " << c.outputChannel);
        EXPECT_EQ(ChannelCoefficient(c.sourceChannels, c.outputChannels, c.sourceChannel, c.outputChannel), c.weight);
    }
}

TEST(ALu, Cart2LUTpos)
{
    // A full turn has 512 positions, so 45 degrees is 64 and 225 degrees is 320. Two edges matter:
    // (0, 0) has no angle and gives 0, and an angle a hair below a full turn would round to 512,
    // one past the last position, so it must wrap to 0.
    struct Case {
        float re, im;
        int position;
    } cases[] = {
        {1, 0, 0}, {0, 1, 128}, {-1, 0, 256}, {0, -1, 384}, {1, 1, 64}, {0, 0, 0}, {-1, -1, 320}, {1, -1e-9f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.re << ", " << c.im);
        EXPECT_EQ(aluCart2LUTpos(c.re, c.im), c.position);
    }
}

TEST(ALu, SpeakerLayouts)
{
    // The slots are listed in the order of the channels in the output frame. The rows use
    // different sample sizes on purpose of coverage: the layout follows the channel count.
    struct Case {
        ALenum format;
        int speakers;
        std::vector<int> slots;
    } cases[] = {
        {AL_FORMAT_MONO16, 1, {kFrontCenter}},
        {AL_FORMAT_STEREO_FLOAT32, 2, {kFrontLeft, kFrontRight}},
        {AL_FORMAT_QUAD16, 4, {kFrontLeft, kFrontRight, kBackLeft, kBackRight}},
        {AL_FORMAT_51CHN32, 6, {kFrontLeft, kFrontRight, kFrontCenter, kLowFrequency, kBackLeft, kBackRight}},
        {AL_FORMAT_71CHN8,
         8,
         {kFrontLeft, kFrontRight, kFrontCenter, kLowFrequency, kSideLeft, kSideRight, kBackLeft, kBackRight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        PumpedDevice device(c.format);
        EXPECT_EQ(device.m_speakerCount, c.speakers);
        EXPECT_EQ(std::vector<int>(device.m_speakerChannels, device.m_speakerChannels + c.speakers), c.slots);
    }
    PumpedDevice stereo(AL_FORMAT_STEREO16);
    // Rows of the panning table are the positions that aluCart2LUTpos gives: 0 is straight ahead
    // and 256 straight behind. Stereo has no speaker in front, so left and right share the sound,
    // whereas 5.1 gives it whole to the centre.
    EXPECT_NEAR(stereo.m_panningTable[0][kFrontLeft], kInvSqrt2, 1e-6);
    EXPECT_NEAR(stereo.m_panningTable[0][kFrontRight], kInvSqrt2, 1e-6);
    PumpedDevice surround(AL_FORMAT_51CHN16);
    EXPECT_FLOAT_EQ(surround.m_panningTable[0][kFrontCenter], 1.0f);
    EXPECT_NEAR(surround.m_panningTable[256][kBackLeft], kInvSqrt2, 1e-6) << "straight behind: between BL and BR";
    EXPECT_NEAR(surround.m_panningTable[256][kBackRight], kInvSqrt2, 1e-6);
    EXPECT_EQ(surround.m_panningTable[256][kLowFrequency], 0.0f) << "the low-frequency channel is never panned";
}

// Gains from the records directly, on a mono device, where the one slot carries the whole gain.
class SourceParams : public ::testing::Test {
protected:
    SourceParams() : device(AL_FORMAT_MONO_FLOAT32) {}

    // Puts the source straight ahead of the default listener, on -z, and runs the calculation on
    // the bare records. Element 0 of the result is the gain of the single mono slot and element 9
    // the pitch ratio, which is kept in pitchRatio; a test must therefore call this before it
    // reads that field.
    float GainAt(float distance)
    {
        source.position[2] = -distance;
        float out[10];
        CalcSourceParams(&source, &context, &device, source.gain, out);
        pitchRatio = out[9];
        return out[0];
    }

    PumpedDevice device;
    ALCcontext context;
    ALsource source;
    float pitchRatio = 0.0f;
};

// Worked rows: inverse is 1 / (1 + 1 * (2 - 1)) = 0.5, linear is 1 - (5 - 1) / (9 - 1) = 0.5, and
// exponent is 4 to the power -0.5 = 0.5. Clamping pulls the distance into range first, so 10 with
// a maximum of 4 gives 1 / 4. The faded models multiply by sqrt((10 - 5) / (10 - 1)) = 0.745,
// turning 0.2 into 0.149 and 0.04 into 0.0298.
TEST_F(SourceParams, DistanceModels)
{
    struct Case {
        const char* name;
        uint32_t model;
        float reference, maximum, rolloff, distance;
        float gain;
    } cases[] = {
        {"inverse", AL_INVERSE_DISTANCE, 1, 100, 1, 2, 0.5f},
        {"inverse clamped near", AL_INVERSE_DISTANCE_CLAMPED, 1, 100, 1, 0.5f, 1.0f},
        {"inverse clamped far", AL_INVERSE_DISTANCE_CLAMPED, 1, 4, 1, 10, 0.25f},
        {"inverse clamped, max below reference", AL_INVERSE_DISTANCE_CLAMPED, 2, 1, 1, 4, 1.0f},
        {"linear", AL_LINEAR_DISTANCE, 1, 9, 1, 5, 0.5f},
        {"linear clamped", AL_LINEAR_DISTANCE_CLAMPED, 1, 9, 1, 20, 0.0f},
        {"exponent", AL_EXPONENT_DISTANCE, 1, 100, 0.5f, 4, 0.5f},
        {"exponent clamped", AL_EXPONENT_DISTANCE_CLAMPED, 2, 8, 1, 16, 0.25f},
        {"inverse faded", AL_INVERSE_DISTANCE_FADED, 1, 10, 1, 5, 0.14907120f},
        {"exponent faded", AL_EXPONENT_DISTANCE_FADED, 1, 10, 2, 5, 0.029814240f},
        {"none", AL_NONE, 1, 10, 1, 5, 1.0f},
        {"unknown", 0x1234, 1, 10, 1, 5, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The source record is shared by all rows, so each row sets all four fields and nothing
        // carries over from the row before.
        source.distanceModel = c.model;
        source.referenceDistance = c.reference;
        source.maxDistance = c.maximum;
        source.rolloffFactor = c.rolloff;
        EXPECT_NEAR(GainAt(c.distance), c.gain, 1e-6);
    }
}

TEST_F(SourceParams, GainLimitsAndListenerGain)
{
    source.gain = 4.0f;
    source.maxGain = 0.5f;
    context.listenerGain = 0.5f;
    // The source's limits come before the listener's gain: 4 is cut to 0.5 and then halved to
    // 0.25. The other way round the result would be 0.5. Below, a gain of 0 is raised to 0.2 and
    // then halved.
    EXPECT_NEAR(GainAt(1), 0.25f, 1e-6);
    source.gain = 0.0f;
    source.minGain = 0.2f;
    EXPECT_NEAR(GainAt(1), 0.1f, 1e-6);
}

TEST_F(SourceParams, ConeAndDoppler)
{
    // Facing away from the listener, at the edge of the outer cone.
    source.direction[2] = -1.0f;
    source.coneInnerAngle = 90.0f;
    source.coneOuterAngle = 180.0f;
    source.coneOuterGain = 0.25f;
    EXPECT_NEAR(GainAt(1), 0.25f, 1e-5);
    EXPECT_EQ(pitchRatio, 1.0f);

    // A cone with no width between its edges gives a number, whatever the angle.
    source.direction[2] = 0.0f;
    source.direction[0] = 1.0f;
    // The listener is 90 degrees off the axis, the same figure as both edges. Interpolating across
    // a width of zero would be 0 / 0, and a NaN gain would spoil the whole mix.
    source.coneInnerAngle = source.coneOuterAngle = 90.0f;
    EXPECT_TRUE(std::isfinite(GainAt(1)));

    source.velocity[2] = 34.33f; // towards the listener, a tenth of the speed of sound
    GainAt(10);
    // 343.3 / 308.97 is about 1.111: an approaching source sounds higher. A Doppler factor of 0
    // switches the effect off even though the source still moves.
    EXPECT_NEAR(pitchRatio, 343.3f / (343.3f - 34.33f), 1e-5);
    source.dopplerFactor = 0.0f;
    GainAt(10);
    EXPECT_EQ(pitchRatio, 1.0f);
}

TEST_F(SourceParams, NonSpatialSourcesKeepDistanceButNotDoppler)
{
    source.nonSpatial = 1;
    source.velocity[2] = 100.0f;
    source.gain = 0.75f;
    // At half the reference distance the gain stays at 0.75; without clamping it would double to
    // 1.5. At distance 3 it drops to a third, so being non-spatial removes direction and Doppler
    // but not attenuation.
    EXPECT_EQ(GainAt(0.5f), 0.75f);
    EXPECT_EQ(pitchRatio, 1.0f);
    EXPECT_NEAR(GainAt(3), 0.75f / 3.0f, 1e-6);
}

} // namespace
