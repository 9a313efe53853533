#pragma once
// Test support for the audio system: a running system on a device pumped by hand, on a clock that
// moves only when the test moves it, with sound assets loaded from a packed image.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "DataFileWriter.h"
#include "SoundWriter.h"
#include "audio/AudioEmitter.h"
#include "audio/AudioMain.h"
#include "audio/AudioServices.h"
#include "audio/AudioSound.h"
#include "audio/AudioVoice.h"
#include "audio/OggAudio.h"
#include "audio/PTOpenALInternal.h"
#include "core/Console.h"
#include "core/OwnedValue.h"
#include "lib/DsMap.h"
#include "platform/FakeClock.h"
#include "runner/data/CommandLine.h"
#include "runner/data/Container.h"
#include "runner/data/Options.h"

// A mono 16-bit WAVE sound of the given samples at 48 kHz.
inline PackSound WaveSound(const std::string& name, const std::vector<int16_t>& samples, float gain = 1.0f)
{
    PackSound sound;
    sound.name = name;
    sound.file = name + ".wav";
    sound.gain = gain;
    sound.bytes = WaveBuilder().Riff().Format(1, 1, 48000, 16).Samples(samples).Bytes();
    return sound;
}

// One second of a steady level.
inline PackSound SecondOfSound(const std::string& name, float gain = 1.0f)
{
    return WaveSound(name, std::vector<int16_t>(48000, 8000), gain);
}

// The packed image of SOND and AUDO (and their string table).
inline std::vector<uint8_t> PackSounds(const std::vector<PackSound>& sounds)
{
    DataFileWriter file;
    Pack_WriteSounds(file, sounds);
    return file.Finish();
}

// Hands each chunk of the image with that tag to the reader; false when one refuses.
template <typename Reader>
bool ReadChunks(std::vector<uint8_t>& image, const char (&tag)[5], Reader read)
{
    const DataImage data{image.data(), image.size()};
    std::vector<ChunkHeader> chunks;
    std::string error;
    EXPECT_TRUE(Container_List(data, &chunks, &error)) << error;
    bool read_all = true;
    for (const ChunkHeader& header : chunks) {
        if (header.tag != Chunk_Tag(tag)) continue;
        DataReader chunk = Container_ChunkReader(data, header);
        read_all = read(chunk) && read_all;
    }
    return read_all;
}

// The SOND and AUDO readers over an image, as the loader runs them.
inline bool LoadSoundImage(std::vector<uint8_t>& image)
{
    return ReadChunks(image, "SOND", [](DataReader& chunk) { return Audio_Load(chunk); }) &&
           ReadChunks(image, "AUDO", [](DataReader& chunk) { return Audio_WAVs(chunk, 0); });
}

// An async event the audio system posted: its map (kept until the test ends), the carried
// buffer (-1 for none) and the event number.
struct PostedAudioEvent {
    int32_t map;
    int32_t buffer;
    int32_t event;
};
inline std::vector<PostedAudioEvent>& PostedAudioEvents()
{
    static std::vector<PostedAudioEvent> s_events;
    return s_events;
}

// The audio system running with audio enabled on a pumped device; everything it made goes at the
// end of the test, before the device.
class AudioSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_Options.audioGroups = true;
        g_Switches.audio = true;
        PostedAudioEvents().clear();
        Audio_Services().postEvent = [](int32_t map, int32_t event) {
            PostedAudioEvents().push_back({map, -1, event});
        };
        Audio_Services().postEventWithBuffer = [](int32_t map, int32_t buffer, int32_t event) {
            PostedAudioEvents().push_back({map, buffer, event});
        };
        Audio_Init();
    }
    void TearDown() override
    {
        Audio_Reset();
        for (const PostedAudioEvent& posted : PostedAudioEvents()) DsMapDestroyByIndex(posted.map);
        PostedAudioEvents().clear();
        Audio_Services() = {};
        g_Options = GameOptions{};
        g_Switches = RunnerSwitches{};
    }

    // A number or text of a posted event's map.
    static double MapReal(int32_t map, const char* key);
    static std::string MapText(int32_t map, const char* key);

    // Loads and prepares the sounds as start-up does.
    void LoadSounds(const std::vector<PackSound>& sounds)
    {
        m_image = PackSounds(sounds);
        ASSERT_TRUE(LoadSoundImage(m_image));
        Audio_PrepareAll();
    }

    // A plain play of an asset.
    static int32_t Play(int32_t sound, float priority = 1.0f, bool loop = false)
    {
        SoundPlayRequest request;
        request.sound = sound;
        request.soundRecord = Audio_GetSound(sound);
        request.priority = priority;
        request.loop = loop;
        return Audio_PlaySound(request);
    }

    void Tick(int64_t microseconds = 0)
    {
        clock.Advance(microseconds);
        Audio_Tick();
    }

    // What read takes from the device source's record, under the context's lock.
    template <typename Read>
    static auto FromSource(ALuint source, Read read)
    {
        ALContextLock lock;
        const ALsource* record = AL_FindSource(lock.Get(), source);
        EXPECT_NE(record, nullptr) << "source " << source;
        static const ALsource kNone;
        return read(record ? *record : kNone);
    }
    template <typename Field>
    static Field SourceField(ALuint source, Field ALsource::*field)
    {
        return FromSource(source, [field](const ALsource& record) { return record.*field; });
    }
    static ALuint VoiceSource(int32_t voiceId)
    {
        const CNoise* voice = Audio_FindVoice(voiceId);
        EXPECT_NE(voice, nullptr) << "voice " << voiceId;
        return voice ? Voice_Source(voice) : 0u;
    }

    // Reads do not move time: every step is the test's.
    FakeClock clock{1'000'000, 0};
    ScopedClockSource clockScope{clock};
    ALTestContext al;
    TErrStreamConsole console;
    ConsoleRedirect debugRedirect{g_DebugConsole, &console};

private:
    std::vector<uint8_t> m_image;
};

// What a key of a map holds: the value, or null when the map or the key is not there.
inline const RValue* AudioMapValue(int32_t map, const char* key)
{
    CDS_Map* record = GetDsMapByIndex(map);
    if (record == nullptr) return nullptr;
    OwnedValue name;
    RValue_MakeString(name.get(), key);
    return record->Find(name.get());
}

inline double AudioSystemTest::MapReal(int32_t map, const char* key)
{
    const RValue* value = AudioMapValue(map, key);
    return value != nullptr ? value->AsReal() : -999.0;
}

inline std::string AudioSystemTest::MapText(int32_t map, const char* key)
{
    const RValue* value = AudioMapValue(map, key);
    return value != nullptr ? value->AsString() : "<none>";
}

// An Ogg sound asset of the given bytes, kept compressed ("<name>.ogg").
inline PackSound OggAsset(const std::string& name, std::vector<uint8_t> bytes, bool decodeOnLoad = false)
{
    PackSound sound;
    sound.name = name;
    sound.file = name + ".ogg";
    sound.bytes = std::move(bytes);
    sound.decompressOnLoad = decodeOnLoad;
    return sound;
}

// The audio system with the Ogg player's workers and sync groups polled from the tick (no
// threads), so each 16 ms tick runs their update once.
class PolledOggTest : public AudioSystemTest {
protected:
    void SetUp() override
    {
        Audio_OggPlayer().SetThreadCreation(false);
        AudioSystemTest::SetUp();
    }
    void TearDown() override
    {
        AudioSystemTest::TearDown();
        Audio_OggPlayer().SetThreadCreation(true);
    }
};
