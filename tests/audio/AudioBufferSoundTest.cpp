/*
 * Tests for sounds made at run time: from script buffers, through play queues that give their
 * buffers back, and from a file opened as a stream. A sound or queue entry holds a reference on
 * its script buffer until it is freed or played, so m_refCount is checked along with the return
 * values. Other results are read from the console text and from the posted audio events. The kinds
 * of sound are told apart by their id ranges: buffer sounds from 100000, queues from 200000,
 * streams from 300000 and voices from 400000.
 */
#include "audio/AudioBufferSound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AudioSystemTestSupport.h"
#include "OggClips.h"
#include "audio/OggAudio.h"
#include "core/Error.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "lib/LoadSave.h"

namespace {

namespace fs = std::filesystem;

// Plain numbers, as a script passes them. The values are not consecutive: formats 2 and 3 are used
// below as ones that raise an error.
constexpr int32_t kU8 = 1;
constexpr int32_t kS16 = 4;
constexpr int32_t kMono = 0;
constexpr int32_t kStereo = 1;

class BufferSounds : public AudioSystemTest {
protected:
    void TearDown() override
    {
        // The audio system goes down first because its sounds and queues refer to script buffers;
        // the table that owns those is emptied afterwards.
        AudioSystemTest::TearDown();
        BufferTable_Reset();
    }

    // A fixed buffer of that many bytes, all used, filled with a ramp.
    static int32_t ScriptBuffer(int32_t bytes, int32_t kind = BUFFER_FIXED)
    {
        const int32_t index = CreateBuffer(bytes, kind, 1);
        Buffer_Standard* buffer = GetIBuffer(index);
        for (int32_t i = 0; i < bytes; ++i) buffer->m_data[i] = uint8_t(i * 7);
        // The bytes are written straight into the data, which does not move the used size. Without
        // this line the buffer would count as empty and be refused.
        buffer->m_usedSize = bytes;
        return index;
    }

    static const cAudio_Sound* BufferSound(int32_t index) { return Audio_GetSound(index); }
};

TEST_F(BufferSounds, RatesAreClampedAndALengthIsItsBytesOverTheRate)
{
    // 176400 bytes: at 44100 Hz, 16-bit stereo takes 4 bytes a frame, which makes exactly one
    // second. Offset 0 with length 0 stands for the whole buffer.
    const int32_t second = ScriptBuffer(44100 * 4);
    const int32_t low = Audio_CreateBufferSound(second, kS16, 4000, 0, 0, kMono);
    ALint frequency = 0;
    alGetBufferi(ALuint(BufferSound(low)->deviceBuffer), AL_FREQUENCY, &frequency);
    // A rate below the limit is raised, not refused. The floors differ: 8000 for a buffer sound,
    // while the queue below goes from 500 to 1000.
    EXPECT_EQ(frequency, 8000);
    const int32_t stereo = Audio_CreateBufferSound(second, kS16, 44100, 0, 0, kStereo);
    EXPECT_EQ(stereo, low + 1);
    EXPECT_DOUBLE_EQ(Audio_SoundLength(stereo), 1.0);
    const int32_t queue = Audio_CreatePlayQueue(kS16, 500, kMono);
    EXPECT_EQ(queue, 200000);
    EXPECT_EQ(Audio_GetSound(queue)->sampleRate, 1000u);
    EXPECT_NE(console.GetText().find("create queue 200000\n"), std::string::npos);
    // One reference for each of the two sounds made from the buffer. The queue has been given no
    // data and so holds none.
    EXPECT_EQ(GetIBuffer(second)->m_refCount, 2);
}

TEST_F(BufferSounds, RefusalsGiveTheirMessages)
{
    const int32_t data = ScriptBuffer(100);
    const int32_t grow = ScriptBuffer(100, BUFFER_GROW);
    // Created third and never filled. The order of creation matters, as the expected message names
    // this buffer by its index, 2.
    const int32_t empty = CreateBuffer(16, BUFFER_FIXED, 1);
    struct Case {
        const char* name;
        int32_t buffer, format, offset, length;
        const char* message;
    } cases[] = {
        {"no buffer", 77, kU8, 0, 0, "audio_create_buffer_sound: Invalid buffer id: 77\n"},
        {"grow buffer", grow, kU8, 0, 0, "audio_create_buffer_sound: unsupported buffer type (buffer_grow)\n"},
        {"empty buffer", empty, kU8, 0, 0, "audio_create_buffer_sound: not queueing data, buffer 2 is empty\n"},
        {"past the data", data, kU8, 60, 41,
         "audio_create_buffer_sound: not enough data in buffer to create sound with offset 60 length 41"},
        {"odd 16-bit length", data, kS16, 0, 51,
         "audio_create_buffer_sound: can't create buffer from this data - please check the parameters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so a message left by an earlier refusal cannot satisfy the
        // search.
        console.Clear();
        EXPECT_EQ(Audio_CreateBufferSound(c.buffer, c.format, 8000, c.offset, c.length, kMono), -1);
        EXPECT_NE(console.GetText().find(c.message), std::string::npos) << console.GetText();
    }
    // An unknown format or channel layout raises a script error, unlike the bad buffers and ranges
    // above, which return -1 and print a message.
    EXPECT_THROW(Audio_CreateBufferSound(data, 2, 8000, 0, 0, kMono), RuntimeError);
    EXPECT_THROW(Audio_CreateBufferSound(data, kU8, 8000, 0, 0, 3), RuntimeError);
    EXPECT_THROW(Audio_CreatePlayQueue(kU8, 8000, -1), RuntimeError);
    EXPECT_THROW(Audio_CreatePlayQueue(3, 8000, kMono), RuntimeError);
    EXPECT_EQ(GetIBuffer(data)->m_refCount, 0) << "no refusal keeps a reference";
    EXPECT_EQ(Audio_BufferSounds().m_length, 0u);
}

TEST_F(BufferSounds, TheDeviceKeepsItsOwnSamplesAndASecondFreeGivesZero)
{
    const int32_t data = ScriptBuffer(64);
    const int32_t sound = Audio_CreateBufferSound(data, kU8, 8000, 16, 32, kMono);
    ASSERT_EQ(sound, 100000);
    const ALuint device = ALuint(BufferSound(sound)->deviceBuffer);
    // Copies the device buffer's bytes out while the context lock is held, so that the two
    // snapshots can be compared after the script buffer has changed.
    const auto bytes = [&] {
        ALContextLock lock;
        const ALbuffer* buffer = AL_FindBuffer(lock.Get(), device);
        return std::vector<uint8_t>(buffer->data, buffer->data + buffer->size);
    };
    const std::vector<uint8_t> before = bytes();
    ASSERT_EQ(before.size(), 32u);
    EXPECT_EQ(before[0], uint8_t(16 * 7));
    // A resize may move the data, so the pointer is fetched again for the memset. A device buffer
    // that merely pointed at the script's memory would show zeros or stale bytes afterwards.
    GetIBuffer(data)->Resize(4096);
    std::memset(GetIBuffer(data)->m_data, 0, 64);
    EXPECT_EQ(bytes(), before) << "resizing or rewriting the script buffer leaves the sound's samples";
    EXPECT_EQ(Audio_FreeBufferSound(sound), 1);
    EXPECT_EQ(GetIBuffer(data)->m_refCount, 0);
    EXPECT_FALSE(alIsBuffer(device));
    // Freeing an id twice, or one below the range, returns 0 and must not lower the reference
    // count again.
    EXPECT_EQ(Audio_FreeBufferSound(sound), 0);
    EXPECT_EQ(Audio_FreeBufferSound(99999), 0);
}

TEST_F(BufferSounds, PlayedQueueBuffersComeBackInOrderAndAFreedQueueHandsBackTheRest)
{
    const int32_t queue = Audio_CreatePlayQueue(kS16, 48000, kMono);
    const int32_t buffers[] = {ScriptBuffer(960), ScriptBuffer(960), ScriptBuffer(960)};
    int32_t voiceId = -1;
    for (int32_t buffer : buffers) voiceId = Audio_QueueBufferSound(queue, buffer, 0, 0);
    ASSERT_GE(voiceId, 400000);
    EXPECT_EQ(Audio_QueueBufferSound(200009, buffers[0], 0, 0), -1);
    EXPECT_NE(console.GetText().find("audio_queue_buffer_sound: Invalid queue id: 200009\n"), std::string::npos);
    ASSERT_GE(Play(queue), 400000);
    // Each buffer is 960 bytes, or 480 frames, so 2000 frames are more than enough for all three.
    // The tick comes after the pump, since the events are looked for only once the system has been
    // updated.
    al.device.PumpFloat(2000);
    Tick();
    ASSERT_EQ(PostedAudioEvents().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const int32_t map = PostedAudioEvents()[i].map;
        EXPECT_EQ(PostedAudioEvents()[i].event, AUDIO_QUEUE_EVENT);
        EXPECT_EQ(MapReal(map, "queue_id"), double(queue));
        EXPECT_EQ(MapReal(map, "buffer_id"), double(buffers[i]));
        EXPECT_EQ(MapReal(map, "queue_shutdown"), 0.0);
        EXPECT_EQ(GetIBuffer(buffers[i])->m_refCount, 0);
    }

    // This queue is never played. Freeing it must still return both buffers, in the order they
    // were queued, with queue_shutdown at 1 to tell them from buffers that were played.
    const int32_t second = Audio_CreatePlayQueue(kS16, 48000, kMono);
    Audio_QueueBufferSound(second, buffers[0], 0, 0);
    Audio_QueueBufferSound(second, buffers[1], 0, 0);
    PostedAudioEvents().clear();
    EXPECT_EQ(Audio_FreePlayQueue(second), 1);
    ASSERT_EQ(PostedAudioEvents().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(MapReal(PostedAudioEvents()[i].map, "buffer_id"), double(buffers[i]));
        EXPECT_EQ(MapReal(PostedAudioEvents()[i].map, "queue_shutdown"), 1.0);
    }
    EXPECT_EQ(Audio_FreePlayQueue(second), 0);
    for (const PostedAudioEvent& posted : PostedAudioEvents()) DsMapDestroyByIndex(posted.map);
    PostedAudioEvents().clear();
}

class Streams : public PolledOggTest {
protected:
    void SetUp() override
    {
        PolledOggTest::SetUp();
        fs::create_directories(m_folder);
        LoadSave_SetDirectories(m_folder.c_str(), (m_folder + "/save").c_str());
        const auto ogg = SineOgg(1, 22050, 1.0);
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk before a test opens it.
        std::ofstream(m_folder + "/music.ogg", std::ios::binary)
            .write(reinterpret_cast<const char*>(ogg.data()), std::streamsize(ogg.size()));
    }
    void TearDown() override
    {
        // The audio side closes down before the folder is removed, so no stream is still reading
        // the file when it is deleted.
        PolledOggTest::TearDown();
        LoadSave_SetDirectories("", "");
        fs::remove_all(m_folder);
    }

    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    std::string m_folder = (fs::temp_directory_path() / ("audio_streams_" + std::to_string(getpid()))).string();
};

TEST_F(Streams, ADestroyedStreamStopsItsVoicesAndKeepsItsSlot)
{
    EXPECT_EQ(Audio_CreateStream("missing.ogg"), -1);
    EXPECT_NE(console.GetText().find("audio_create_stream : could not file file 'missing.ogg'\n"), std::string::npos);
    const int32_t stream = Audio_CreateStream("music.ogg");
    ASSERT_EQ(stream, 300000);
    EXPECT_NEAR(Audio_SoundLength(stream), 1.0, 1e-3);
    const int32_t voice = Play(stream, 1.0f, true);
    ASSERT_GE(voice, 400000);
    Tick(16000);
    EXPECT_TRUE(Audio_IsPlaying(stream));

    EXPECT_EQ(Audio_DestroyStream(299999), -1);
    EXPECT_NE(console.GetText().find("audio_destroy_stream : Invalid stream id: 299999\n"), std::string::npos);
    // In the range of stream ids, but never created; the 299999 above lies just below the range.
    // Both return -1.
    EXPECT_EQ(Audio_DestroyStream(300001), -1);
    EXPECT_EQ(Audio_DestroyStream(stream), 1);
    // The sound is gone but its slot still counts as existing. Since the slot is not reused, a
    // script holding the old id cannot end up with a different stream, and the next one gets
    // 300001.
    EXPECT_EQ(Audio_GetSound(stream), nullptr);
    EXPECT_TRUE(Audio_SoundExists(stream));
    EXPECT_EQ(Audio_DestroyStream(stream), -1);
    EXPECT_EQ(Audio_CreateStream("music.ogg"), 300001) << "the slot is not handed out again";
    // The voice is checked after two more ticks, which leaves the system time to wind it down
    // after the destroy call.
    Tick(16000);
    Tick(16000);
    EXPECT_FALSE(Audio_IsPlaying(voice));
}

} // namespace
