/*
 * Exercises the AL implementation through its public calls: sources, buffers, queues, listener,
 * errors and deletion. Tests that need a context make a fresh ALTestContext, so ids start again at
 * 1 and no state carries over from one test to the next. A setter's outcome is read with
 * alGetError, which also clears it, so it is asked right after the call it belongs to. Where
 * playback matters, the test pumps the device by hand to move the mixer on.
 */
#include "audio/PTOpenAL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "AudioTestSupport.h"
#include "core/MemoryManager.h"

namespace {

// Eight samples, 16 bytes. Each MakeBuffer call creates a separate buffer from them, so tests can
// share this block.
const SampleBlock<int16_t> kShortMono{{100, 200, 300, 400, 500, 600, 700, 800}};

TEST(PTOpenAL, DeletedSourceComesBackWithItsIdStateAndProperties)
{
    ALTestContext al;
    ALuint ids[2] = {};
    alGenSources(2, ids);
    EXPECT_EQ(ids[0], 1u);
    EXPECT_EQ(ids[1], 2u);
    alSourcef(ids[1], AL_PITCH, 2.0f);
    alSourcePause(ids[1]);
    alDeleteSources(1, &ids[1]);
    // While deleted, the id is refused like an unknown one: the query yields -1 and leaves
    // AL_INVALID_NAME.
    EXPECT_EQ(SourceInt(ids[1], AL_SOURCE_STATE), -1);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);

    ALuint again = MakeSource();
    EXPECT_EQ(again, ids[1]);
    // The record returns as it was left, paused and with pitch 2. Code that generates a source
    // must set every property it relies on instead of expecting defaults.
    EXPECT_EQ(SourceInt(again, AL_SOURCE_STATE), AL_PAUSED);
    float pitch = 0;
    alGetSourcef(again, AL_PITCH, &pitch);
    EXPECT_EQ(pitch, 2.0f);
    // A new record takes the next id; ids are never reused for another record.
    EXPECT_EQ(MakeSource(), 3u);
}

TEST(PTOpenAL, SourcefChecksEachProperty)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // For a refused value, readBack is the property's default, which shows that nothing was
    // stored. The byte offset is accepted but reads 0, as the source has no buffer to be at a
    // place in.
    struct Case {
        const char* name;
        ALenum param;
        float value;
        ALenum error;
        float readBack; // NaN: not read back
    } cases[] = {
        {"pitch 0 stores the floor", AL_PITCH, 0.0f, AL_NO_ERROR, 0.001f},
        {"negative pitch", AL_PITCH, -1.0f, AL_INVALID_VALUE, 1.0f},
        {"NaN pitch", AL_PITCH, nan, AL_INVALID_VALUE, 1.0f},
        {"inner angle 360", AL_CONE_INNER_ANGLE, 360.0f, AL_NO_ERROR, 360.0f},
        {"inner angle past 360", AL_CONE_INNER_ANGLE, 360.5f, AL_INVALID_VALUE, 360.0f},
        {"outer angle", AL_CONE_OUTER_ANGLE, 90.0f, AL_NO_ERROR, 90.0f},
        {"min gain above 1", AL_MIN_GAIN, 1.5f, AL_INVALID_VALUE, 0.0f},
        {"max gain", AL_MAX_GAIN, 0.5f, AL_NO_ERROR, 0.5f},
        {"cone outer gain", AL_CONE_OUTER_GAIN, 0.25f, AL_NO_ERROR, 0.25f},
        {"negative reference distance", AL_REFERENCE_DISTANCE, -1.0f, AL_INVALID_VALUE, 1.0f},
        {"rolloff", AL_ROLLOFF_FACTOR, 2.0f, AL_NO_ERROR, 2.0f},
        {"max distance", AL_MAX_DISTANCE, 50.0f, AL_NO_ERROR, 50.0f},
        {"doppler above 1", AL_DOPPLER_FACTOR, 1.5f, AL_INVALID_VALUE, 1.0f},
        {"doppler", AL_DOPPLER_FACTOR, 0.5f, AL_NO_ERROR, 0.5f},
        {"byte offset accepted", AL_BYTE_OFFSET, 3.0f, AL_NO_ERROR, 0.0f},
        {"negative sample offset", AL_SAMPLE_OFFSET, -1.0f, AL_INVALID_VALUE, nan},
        {"unknown property", AL_LOOPING, 1.0f, AL_INVALID_ENUM, nan},
    };
    ALTestContext al;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new source for each case, so a value stored by an earlier case cannot pass for a
        // default.
        ALuint source = MakeSource();
        alSourcef(source, c.param, c.value);
        EXPECT_EQ(alGetError(), c.error);
        // NaN never equals itself, so the marker has to be tested with isnan and not with a
        // comparison.
        if (std::isnan(c.readBack)) continue;
        // No case expects -1, so a query that wrote nothing would be noticed.
        float value = -1.0f;
        alGetSourcef(source, c.param, &value);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        EXPECT_FLOAT_EQ(value, c.readBack);
    }
}

TEST(PTOpenAL, SourceiChecksEachProperty)
{
    // Looping and relative take only 0 or 1, while the distance model and the non-spatial flag of
    // a source take any number without a check.
    struct Case {
        const char* name;
        ALenum param;
        ALint value;
        ALenum error;
    } cases[] = {
        {"looping on", AL_LOOPING, 1, AL_NO_ERROR},
        {"looping 2", AL_LOOPING, 2, AL_INVALID_VALUE},
        {"relative on", AL_SOURCE_RELATIVE, 1, AL_NO_ERROR},
        {"relative -1", AL_SOURCE_RELATIVE, -1, AL_INVALID_VALUE},
        {"any distance model", AL_DISTANCE_MODEL, 0x1234, AL_NO_ERROR},
        {"non-spatial", AL_SOURCE_NON_SPATIAL, 7, AL_NO_ERROR},
        {"unknown property", AL_PITCH, 1, AL_INVALID_ENUM},
    };
    ALTestContext al;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alSourcei(MakeSource(), c.param, c.value);
        EXPECT_EQ(alGetError(), c.error);
    }
}

TEST(PTOpenAL, GainReadsBackTheAppliedGainUntilTheNextMix)
{
    ALTestContext al;
    ALuint buffer = kShortMono.MakeBuffer(AL_FORMAT_MONO16, 48000);
    ALuint source = MakeSource();
    alSourcei(source, AL_BUFFER, ALint(buffer));
    alSourcei(source, AL_LOOPING, 1);
    alSourcePlay(source);
    alSourcef(source, AL_GAIN, 0.5f);
    float gain = 0;
    alGetSourcef(source, AL_GAIN, &gain);
    // The new gain is stored but not yet applied, so the query still answers the old 1.0. Code
    // that sets a gain and reads it back at once must expect this.
    EXPECT_EQ(gain, 1.0f);
    // The mix applies the pending gain. Four of the eight samples are enough for that.
    al.device.PumpFloat(4);
    alGetSourcef(source, AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.5f);
}

TEST(PTOpenAL, BufferCanBeSetOnlyOnInitialOrStoppedSources)
{
    ALTestContext al;
    ALuint buffer = kShortMono.MakeBuffer(AL_FORMAT_MONO16, 48000);
    ALuint source = MakeSource();
    alSourcei(source, AL_BUFFER, ALint(buffer));
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 1);

    alSourcePlay(source);
    // Moves off the start, so that the 0 read after the later stop and play shows a real reset.
    alSourcef(source, AL_SAMPLE_OFFSET, 5.0f);
    alSourcei(source, AL_BUFFER, ALint(buffer));
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    // Paused counts as in use: even detaching with buffer 0 is refused until the source is
    // stopped.
    alSourcePause(source);
    alSourcei(source, AL_BUFFER, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);

    alSourceStop(source);
    alSourcei(source, AL_BUFFER, ALint(buffer));
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    alSourcePlay(source);
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 0) << "the offset goes back to the loop start";

    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 0);
}

TEST(PTOpenAL, UnqueueTakesOnlyProcessedBuffers)
{
    ALTestContext al;
    ALuint buffers[3] = {kShortMono.MakeBuffer(AL_FORMAT_MONO16, 48000), kShortMono.MakeBuffer(AL_FORMAT_MONO16, 48000),
                         kShortMono.MakeBuffer(AL_FORMAT_MONO16, 48000)};
    ALuint source = MakeSource();
    alSourceQueueBuffers(source, 3, buffers);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 3);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 1) << "the queue head became current";

    ALuint out[3] = {};
    // The source has never played, so none of its three buffers is processed and the call must
    // leave the queue whole.
    alSourceUnqueueBuffers(source, 1, out);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 3);

    // Stopping marks the whole queue as processed, even buffers that were never heard; that is how
    // a queue can be emptied early.
    alSourceStop(source);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_PROCESSED), 3);
    alSourceUnqueueBuffers(source, 3, out);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    // Buffers come back in the order they were queued, and taking the last one also leaves the
    // source without a current buffer.
    EXPECT_EQ(out[0], buffers[0]);
    EXPECT_EQ(out[1], buffers[1]);
    EXPECT_EQ(out[2], buffers[2]);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 0);
    EXPECT_EQ(SourceInt(source, AL_BUFFER), 0);
}

TEST(PTOpenAL, BufferMayBeQueuedOnOneSourceOnce)
{
    ALTestContext al;
    ALuint buffer = kShortMono.MakeBuffer(AL_FORMAT_MONO16, 48000);
    ALuint other = kShortMono.MakeBuffer(AL_FORMAT_MONO16, 48000);
    ALuint first = MakeSource();
    ALuint second = MakeSource();
    // The same buffer twice in one call is refused as a whole, so not even its first mention is
    // queued.
    ALuint twice[2] = {other, other};
    alSourceQueueBuffers(first, 2, twice);
    EXPECT_EQ(alGetError(), AL_INVALID_OPERATION);
    EXPECT_EQ(SourceInt(first, AL_BUFFERS_QUEUED), 0);

    alSourceQueueBuffers(first, 1, &buffer);
    // The free buffer stands in front of the one in use, so a call that queued as it went along
    // would leave one buffer behind.
    ALuint both[2] = {other, buffer};
    alSourceQueueBuffers(second, 2, both);
    EXPECT_EQ(alGetError(), AL_INVALID_OPERATION);
    EXPECT_EQ(SourceInt(second, AL_BUFFERS_QUEUED), 0) << "nothing of a refused call is queued";

    // Zero and an unknown id are passed over without an error, unlike a buffer that is already
    // queued. A caller that needs to know must check the queued count.
    ALuint unknownAndZero[2] = {0, 999};
    alSourceQueueBuffers(second, 2, unknownAndZero);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(SourceInt(second, AL_BUFFERS_QUEUED), 0);
}

TEST(PTOpenAL, BufferDataChecksSizeFormatAndName)
{
    const int16_t samples[4] = {};
    // The size must be a whole number of frames and not zero: 6 bytes of 16-bit stereo are one and
    // a half 4-byte frames and are refused, while 8 bytes make four frames of 8-bit stereo or one
    // 64-bit mono sample.
    struct Case {
        const char* name;
        bool knownBuffer;
        ALenum format;
        const void* data;
        ALsizei size;
        ALenum error;
    } cases[] = {
        {"one byte of 16-bit mono", true, AL_FORMAT_MONO16, samples, 1, AL_INVALID_VALUE},
        {"quad is not a buffer format", true, AL_FORMAT_QUAD16, samples, 8, AL_INVALID_ENUM},
        {"empty", true, AL_FORMAT_MONO16, samples, 0, AL_INVALID_VALUE},
        {"no data", true, AL_FORMAT_MONO16, nullptr, 8, AL_INVALID_VALUE},
        {"partial stereo frame", true, AL_FORMAT_STEREO16, samples, 6, AL_INVALID_VALUE},
        {"unknown buffer", false, AL_FORMAT_MONO16, samples, 8, AL_INVALID_NAME},
        {"64-bit float is accepted", true, AL_FORMAT_MONO_DOUBLE, samples, 8, AL_NO_ERROR},
        {"8-bit stereo", true, AL_FORMAT_STEREO8, samples, 8, AL_NO_ERROR},
    };
    ALTestContext al;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No buffer has this id, so the case that skips alGenBuffers reaches alBufferData with an
        // unknown name.
        ALuint id = 999;
        if (c.knownBuffer) alGenBuffers(1, &id);
        alBufferData(id, c.format, c.data, c.size, 22050);
        EXPECT_EQ(alGetError(), c.error);
    }
}

TEST(PTOpenAL, BufferPropertiesReadBack)
{
    ALTestContext al;
    // Eight samples of two bytes give the AL_SIZE of 16 expected below.
    ALuint id = kShortMono.MakeBuffer(AL_FORMAT_MONO16, 22050);
    struct Case {
        ALenum param;
        ALint expected;
    } cases[] = {{AL_FREQUENCY, 22050}, {AL_BITS, 16}, {AL_CHANNELS, 1}, {AL_SIZE, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        ALint value = -1;
        alGetBufferi(id, c.param, &value);
        EXPECT_EQ(value, c.expected);
    }
    ALint value = 0;
    // Id 0 stands for no buffer: queries refuse it as a name and alIsBuffer answers false.
    alGetBufferi(0, AL_SIZE, &value);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
    alGetBufferi(id, AL_SIZE, nullptr);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alGetBufferi(id, AL_PITCH, &value);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    EXPECT_TRUE(alIsBuffer(id));
    EXPECT_FALSE(alIsBuffer(0));
    // Nothing is read back; the two calls exercise naming a buffer that already has a name.
    alBufferName(id, "step.wav");
    alBufferName(id, "step2.wav");
}

TEST(PTOpenAL, DistanceModelAcceptsTheKnownModels)
{
    // The context's model is checked against the known values, unlike a source's own
    // AL_DISTANCE_MODEL, which takes any number.
    struct Case {
        ALenum model;
        ALenum error;
    } cases[] = {{AL_NONE, AL_NO_ERROR},     {AL_INVERSE_DISTANCE, AL_NO_ERROR}, {0xD008, AL_NO_ERROR},
                 {0xD009, AL_INVALID_VALUE}, {0xD000, AL_INVALID_VALUE},         {-1, AL_INVALID_VALUE}};
    ALTestContext al;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        alDistanceModel(c.model);
        EXPECT_EQ(alGetError(), c.error);
    }
}

TEST(PTOpenAL, GetErrorAnswersTheLatestErrorOnceAndPerThread)
{
    ALTestContext al;
    ALuint source = MakeSource();
    alSourcef(source, AL_PITCH, -1.0f);
    // The second error replaces the first. Standard OpenAL keeps the first one until it is read,
    // so code used to that may blame the wrong call here.
    alSourcef(source, 0x9999, 1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    alSourcef(source, AL_PITCH, -1.0f);
    ALenum seenElsewhere = -1;
    // Each thread has its own error: the other thread sees none, and its reading does not clear
    // the one waiting here. A worker must therefore check its own calls.
    std::thread([&] { seenElsewhere = alGetError(); }).join();
    EXPECT_EQ(seenElsewhere, AL_NO_ERROR);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
}

TEST(PTOpenAL, QueriesCheckTheirOutputAndTheSource)
{
    ALTestContext al;
    ALuint source = MakeSource();
    alGetSourcef(source, AL_PITCH, nullptr);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    float value = 0;
    alGetSourcef(999, AL_PITCH, &value);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);
    ALint number = 0;
    // Gain can be read only as a float; the integer query does not know it.
    alGetSourcei(source, AL_GAIN, &number);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);

    // From here on the values are the defaults of a source nobody has changed.
    EXPECT_EQ(SourceInt(source, AL_SOURCE_TYPE), AL_UNDETERMINED);
    EXPECT_EQ(SourceInt(source, AL_DISTANCE_MODEL), AL_INVERSE_DISTANCE_CLAMPED);
    EXPECT_EQ(SourceInt(source, AL_CONE_OUTER_ANGLE), 360);
    // The default maximum distance, the largest float, saturates instead of overflowing.
    EXPECT_EQ(SourceInt(source, AL_MAX_DISTANCE), INT32_MAX);
}

TEST(PTOpenAL, SecondsOffsetWithoutABufferIsZeroAndCannotBeSet)
{
    ALTestContext al;
    ALuint source = MakeSource();
    alSourcePlay(source);
    float seconds = -1.0f;
    alGetSourcef(source, AL_SEC_OFFSET, &seconds);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(seconds, 0.0f);
    EXPECT_EQ(SourceInt(source, AL_SEC_OFFSET), 0);
    // Without a buffer there is no sample rate to turn seconds into a sample position, so the call
    // is refused rather than remembered.
    alSourcef(source, AL_SEC_OFFSET, 0.5f);
    EXPECT_EQ(alGetError(), AL_INVALID_OPERATION);

    // With a buffer the offset is measured by its rate, while playing or paused only.
    SampleBlock<int16_t> second{std::vector<int16_t>(8000)};
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, ALint(second.MakeBuffer(AL_FORMAT_MONO16, 8000)));
    // The offset is taken while stopped but reads 0 until the pause, after which it is 0.25 s at
    // 8,000 Hz = sample 2,000.
    alSourcef(source, AL_SEC_OFFSET, 0.25f);
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 0) << "stopped";
    alSourcePause(source);
    EXPECT_EQ(SourceInt(source, AL_SAMPLE_OFFSET), 2000);
    alGetSourcef(source, AL_SEC_OFFSET, &seconds);
    EXPECT_FLOAT_EQ(seconds, 0.25f);
}

TEST(PTOpenAL, DeletingABufferDetachesItFromEverySource)
{
    ALTestContext al;
    ALuint playing = kShortMono.MakeBuffer(AL_FORMAT_MONO16, 48000);
    ALuint queue[3] = {kShortMono.MakeBuffer(AL_FORMAT_MONO16, 48000), kShortMono.MakeBuffer(AL_FORMAT_MONO16, 48000),
                       kShortMono.MakeBuffer(AL_FORMAT_MONO16, 48000)};
    ALuint single = MakeSource();
    alSourcei(single, AL_BUFFER, ALint(playing));
    alSourcei(single, AL_LOOPING, 1);
    alSourcePlay(single);
    ALuint queued = MakeSource();
    alSourceQueueBuffers(queued, 3, queue);
    alSourcePlay(queued);
    // Half of the eight samples, so both sources are in the middle of a buffer when it is deleted.
    al.device.PumpFloat(4);

    // Deleting works even while a source plays the buffer. Its only buffer gone, the source stops
    // although it was set to loop.
    alDeleteBuffers(1, &playing);
    EXPECT_FALSE(alIsBuffer(playing));
    EXPECT_EQ(SourceInt(single, AL_BUFFER), 0);
    EXPECT_EQ(SourceInt(single, AL_SOURCE_STATE), AL_STOPPED) << "nothing left to play";

    // The playing head goes; the source moves on to the next buffer of its queue.
    alDeleteBuffers(1, &queue[0]);
    EXPECT_EQ(SourceInt(queued, AL_BUFFERS_QUEUED), 2);
    EXPECT_EQ(SourceInt(queued, AL_SOURCE_STATE), AL_PLAYING);
    // The current buffer is now the third one made in this test, yet the query answers 1: it tells
    // whether there is a current buffer, not which.
    EXPECT_EQ(SourceInt(queued, AL_BUFFER), 1);

    // The mixer reads only live buffers (the sanitizer would see anything else).
    al.device.PumpFloat(64);
    // The two buffers left hold 16 samples, fewer than the pump asked for, so the queue runs dry
    // and both count as processed.
    EXPECT_EQ(SourceInt(queued, AL_SOURCE_STATE), AL_STOPPED);
    EXPECT_EQ(SourceInt(queued, AL_BUFFERS_PROCESSED), 2);
    // Deleting processed buffers takes them out of the queue as well, and both counts go down with
    // them.
    alDeleteBuffers(2, &queue[1]);
    EXPECT_EQ(SourceInt(queued, AL_BUFFERS_QUEUED), 0);
    EXPECT_EQ(SourceInt(queued, AL_BUFFERS_PROCESSED), 0);
}

TEST(PTOpenAL, OwnedDataIsFreedWithTheBuffer)
{
    ALTestContext al;
    ALuint id = 0;
    alGenBuffers(1, &id);
    // Memory that a buffer is to own must come from the memory manager, because the buffer gives
    // it back there.
    void* owned = MemoryManager_Alloc(64);
    alBufferData(id, AL_FORMAT_STEREO16, owned, 64, 44100);
    // Ownership belongs to the data set just before, so this call has to follow alBufferData and
    // be repeated for any new block.
    alBufferOwnData(id);
    // Replacing owned data frees the old block; the caller's new block stays the caller's.
    const int16_t borrowed[4] = {};
    alBufferData(id, AL_FORMAT_MONO16, borrowed, sizeof borrowed, 44100);
    // Must not try to free the array on the stack: replacing the data ended the ownership.
    alDeleteBuffers(1, &id);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    ALuint kept = 0;
    alGenBuffers(1, &kept);
    alBufferData(kept, AL_FORMAT_MONO8, MemoryManager_Alloc(16), 16, 8000);
    alBufferOwnData(kept);
    // Freed with the context; the leak checker would report it otherwise.
}

TEST(PTOpenAL, CallsWithoutAContextDoNothing)
{
    // There is no ALTestContext in this test. The 5 must stay as it is, since without a context no
    // id is written.
    ALuint id = 5;
    alGenSources(1, &id);
    EXPECT_EQ(id, 5u);
    alSourcePlay(1);
    alListenerf(AL_GAIN, 2.0f);
    alContextListenerMask(2);
    EXPECT_FALSE(alIsBuffer(1));
    // Not even an error is recorded, so a caller cannot learn from alGetError that there was no
    // context.
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST(PTOpenAL, ListenerChecksItsProperties)
{
    ALTestContext al;
    alListenerf(AL_GAIN, -1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    alListenerf(AL_PITCH, 1.0f);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    // Direction is a property of sources; the listener's facing is set through AL_ORIENTATION.
    alListener3f(AL_DIRECTION, 0, 0, 0);
    EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
    // Orientation takes six floats, the forward vector and then the up vector. The position call
    // below reads only the first three of the same array.
    const float orientation[6] = {0, 0, 1, 0, 1, 0};
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerfv(AL_POSITION, orientation);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    alListenerfv(AL_GAIN, nullptr);
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
}

} // namespace
