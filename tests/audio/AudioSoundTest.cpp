/*
 * Checks that sounds packed into an image come back with the right flags, names and data, and that
 * damaged images are refused or leave a sound without data. Many tests pack a good image,
 * overwrite one 32-bit word of it with the helpers below, and load the result. The first fixture
 * runs without the audio system and frees the global sound table after each test. The later ones
 * run on the audio system, where lengths come from device buffers and unreadable sound data is
 * reported on the error console.
 */
#include "audio/AudioSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "AudioSystemTestSupport.h"
#include "GameDescription.h"
#include "OggClips.h"

namespace {

// The absolute offset of a chunk's data in the image.
uint32_t ChunkData(const std::vector<uint8_t>& image, const char (&tag)[5])
{
    // The container type wants a pointer that is not const; here the image is just listed.
    const DataImage data{const_cast<uint8_t*>(image.data()), image.size()};
    std::vector<ChunkHeader> chunks;
    std::string error;
    EXPECT_TRUE(Container_List(data, &chunks, &error)) << error;
    for (const ChunkHeader& header : chunks)
        if (header.tag == Chunk_Tag(tag)) return header.dataOffset;
    // ADD_FAILURE is used since an ASSERT cannot stand in a function that returns a value. The
    // test goes on with offset 0.
    ADD_FAILURE() << "no chunk " << tag;
    return 0;
}

// Copies the bytes because the offset need not be aligned. There is no bounds check, so the four
// bytes must lie inside the image.
uint32_t WordAt(const std::vector<uint8_t>& image, uint32_t at)
{
    uint32_t word = 0;
    std::memcpy(&word, image.data() + at, 4);
    return word;
}

// Overwrites in place, so the image keeps its size and the other offsets stay valid. The same
// bound holds as for WordAt.
void PutWord(std::vector<uint8_t>& image, uint32_t at, uint32_t word)
{
    std::memcpy(image.data() + at, &word, 4);
}

// Where word `word` of sound `index`'s SOND record lies.
uint32_t SoundWordAt(const std::vector<uint8_t>& image, uint32_t index, uint32_t word)
{
    // The chunk begins with a count, followed by one absolute offset per sound. For sound 1 and
    // word 5 this reads the offset 8 bytes into the chunk and adds 20 to it.
    return WordAt(image, ChunkData(image, "SOND") + 4 + 4 * index) + 4 * word;
}

// Seven bytes that start like an Ogg page but hold no stream. That is enough for tests that
// compare bytes, and it is unreadable for tests that decode.
PackSound OggSound(const std::string& name)
{
    PackSound sound;
    sound.name = name;
    // The folder is there to be dropped: the sound read back is expected to have the bare file
    // name.
    sound.file = "music/" + name + ".ogg";
    sound.bytes = {'O', 'g', 'g', 'S', 1, 2, 3};
    return sound;
}

// The sound table is global, so sounds left in it would be seen by the next test.
class SoundData : public testing::Test {
protected:
    void TearDown() override { Audio_FreeSounds(); }
};

TEST_F(SoundData, ThePackersChunksReadBackAsTheSoundsItWasGiven)
{
    // One sound for each way of storing: plain wave, kept compressed, decoded on load and
    // streamed.
    PackSound compressed = OggSound("snd_theme");
    PackSound decoded = OggSound("snd_voice");
    decoded.decompressOnLoad = true;
    PackSound streamed = OggSound("snd_stream");
    streamed.streamed = true;
    const PackSound wave = WaveSound("snd_click", {1, 2, 3}, 0.5f);
    std::vector<uint8_t> image = PackSounds({wave, compressed, decoded, streamed});
    ASSERT_TRUE(LoadSoundImage(image));

    // The audio index numbers the data entries in the image. The streamed sound has no entry, so
    // its index is -1 and its bytes are null.
    struct Expected {
        const char* name;
        const char* file;
        float gain;
        bool streamed, compressed, decompressOnLoad;
        int32_t audioIndex;
        const std::vector<uint8_t>* bytes;
    } expected[] = {
        {"snd_click", "snd_click.wav", 0.5f, false, false, false, 0, &wave.bytes},
        {"snd_theme", "snd_theme.ogg", 1.0f, false, true, false, 1, &compressed.bytes},
        {"snd_voice", "snd_voice.ogg", 1.0f, false, false, true, 2, &decoded.bytes},
        {"snd_stream", "snd_stream.ogg", 1.0f, true, true, false, -1, nullptr},
    };
    ASSERT_EQ(Audio_SoundAssets().m_length, 4u);
    for (int32_t i = 0; i < 4; ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        const cAudio_Sound* sound = Audio_GetSound(i);
        ASSERT_NE(sound, nullptr);
        EXPECT_STREQ(Audio_GetSoundName(i), e.name);
        EXPECT_EQ(sound->fileName, e.file);
        EXPECT_EQ(sound->gain, e.gain);
        EXPECT_EQ(sound->streamed, e.streamed);
        EXPECT_EQ(sound->compressed, e.compressed);
        EXPECT_EQ(sound->decompressOnLoad, e.decompressOnLoad);
        EXPECT_EQ(sound->audioIndex, e.audioIndex);
        EXPECT_EQ(sound->pitch, 1.0f);
        // A length of -1 means not known yet, and a device buffer of 0 is expected because the
        // sounds have been loaded but not prepared.
        EXPECT_EQ(sound->length, -1.0f);
        EXPECT_EQ(sound->deviceBuffer, 0);
        if (e.bytes == nullptr) {
            EXPECT_EQ(sound->data, nullptr);
            continue;
        }
        ASSERT_NE(sound->data, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(sound->data, sound->data + sound->dataSize), *e.bytes);
    }
}

TEST_F(SoundData, NullSlotsOfTheDescriptionReadBackEmptyAndLeaveTheOtherIndicesAlone)
{
    PackGame game;
    std::string error;
    // The two nulls in the list keep their places, so snd_c stays at index 2.
    ASSERT_TRUE(GameDescription_Parse(R"({"name": "slots", "sounds": [{"name": "snd_a", "file": "a.wav"}, null,
                                         {"name": "snd_c", "file": "c.wav"}, null]})",
                                      &game, &error))
        << error;
    ASSERT_EQ(game.sounds.size(), 4u);
    // The files named in the description are not read here, so the test supplies their bytes.
    game.sounds[0].bytes = WaveSound("snd_a", {1, 2}).bytes;
    game.sounds[2].bytes = WaveSound("snd_c", {3, 4, 5}).bytes;
    std::vector<uint8_t> image = PackSounds(game.sounds);
    // An empty slot is written as offset 0 in the table, here for the slots 1 and 3.
    EXPECT_EQ(WordAt(image, ChunkData(image, "SOND") + 4 + 4 * 1), 0u);
    EXPECT_EQ(WordAt(image, ChunkData(image, "SOND") + 4 + 4 * 3), 0u);
    ASSERT_TRUE(LoadSoundImage(image));

    ASSERT_EQ(Audio_SoundAssets().m_length, 4u);
    // Audio indices count the sounds that exist, not the slots, so snd_c in slot 2 has data entry
    // 1. For the rows without a name, the audio index and the bytes are not compared.
    const struct {
        int32_t index;
        const char* name;
        int32_t audioIndex;
        const std::vector<uint8_t>* bytes;
    } expected[] = {{0, "snd_a", 0, &game.sounds[0].bytes},
                    {1, nullptr, 0, nullptr},
                    {2, "snd_c", 1, &game.sounds[2].bytes},
                    {3, nullptr, 0, nullptr}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.index);
        const cAudio_Sound* sound = Audio_GetSound(e.index);
        if (e.name == nullptr) {
            EXPECT_EQ(sound, nullptr);
            EXPECT_EQ(Audio_GetSoundName(e.index), nullptr);
            continue;
        }
        ASSERT_NE(sound, nullptr);
        EXPECT_STREQ(Audio_GetSoundName(e.index), e.name);
        EXPECT_EQ(sound->audioIndex, e.audioIndex);
        ASSERT_NE(sound->data, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(sound->data, sound->data + sound->dataSize), *e.bytes);
    }
    // A search by name gives the slot, 2, and not the audio index, 1.
    EXPECT_EQ(Audio_FindSoundByName("snd_c"), 2);
}

TEST_F(SoundData, KindsGiveTheirStorageFlags)
{
    // Among the kinds tried, 5, 99, 100 and the negative -3 are streamed, and these also count as
    // compressed. Above 100, 102 stays compressed and 103 is decoded on load, while 0, 101 and 104
    // set no flag.
    struct Case {
        int32_t kind;
        bool streamed, compressed, decompressOnLoad;
    } cases[] = {
        {0, false, false, false},  {5, true, true, false},     {99, true, true, false},
        {100, true, true, false},  {101, false, false, false}, {102, false, true, false},
        {103, false, false, true}, {104, false, false, false}, {-3, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<uint8_t> image = PackSounds({WaveSound("snd", {1})});
        // The kind is word 1 of the record. Patching it in the image lets the test try numbers
        // without regard to what the packer would write.
        PutWord(image, SoundWordAt(image, 0, 1), uint32_t(c.kind));
        ASSERT_TRUE(LoadSoundImage(image));
        const cAudio_Sound* sound = Audio_GetSound(0);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->streamed, c.streamed);
        EXPECT_EQ(sound->compressed, c.compressed);
        EXPECT_EQ(sound->decompressOnLoad, c.decompressOnLoad);
        // The loop loads a new image in the next round, so the table is emptied here and not just
        // in TearDown.
        Audio_FreeSounds();
    }
}

TEST_F(SoundData, NamesAndNumbersResolveByTheirIndexSpaces)
{
    std::vector<uint8_t> image = PackSounds({WaveSound("dup", {1}), WaveSound("other", {1}), WaveSound("dup", {1})});
    // Slot 1 empty: its offset is 0.
    PutWord(image, ChunkData(image, "SOND") + 8, 0);
    ASSERT_TRUE(LoadSoundImage(image));
    // Of two sounds with the same name the later one is found, so the answer is 2 and not 0.
    EXPECT_EQ(Audio_FindSoundByName("dup"), 2);
    // Its slot was emptied, so the name is not found although the sound was packed.
    EXPECT_EQ(Audio_FindSoundByName("other"), -1);
    EXPECT_EQ(Audio_FindSoundByName("missing"), -1);
    EXPECT_EQ(Audio_GetSound(1), nullptr);
    EXPECT_EQ(Audio_GetSoundName(1), nullptr);

    // Puts one record into the separate table of buffer sounds, whose numbers start at 100000.
    cArray_Resize(Audio_BufferSounds(), 1);
    Audio_BufferSounds().m_pArray[0] = new cAudio_Sound();
    // Tries the edges of each number range: 3 is one past the last asset, 99999 lies just below
    // the buffer sounds and 100001 just past the single one. The higher ranges and -1 give no
    // sound.
    struct Case {
        int32_t index;
        const cAudio_Sound* sound;
    } cases[] = {
        {0, Audio_SoundAssets().m_pArray[0]},
        {3, nullptr},
        {99999, nullptr},
        {100000, Audio_BufferSounds().m_pArray[0]},
        {100001, nullptr},
        {200000, nullptr},
        {300000, nullptr},
        {400001, nullptr},
        {-1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Audio_GetSound(c.index), c.sound);
    }
}

TEST_F(SoundData, MalformedChunksFailTheLoadAndUnknownEntriesLeaveNoData)
{
    // Each case damages one word of a good image. Offsets, counts and lengths that leave the file
    // or their chunk make the load fail, and so does a NaN gain. An audio index without an entry
    // does not: the sound loads with null data.
    struct Case {
        const char* name;
        void (*damage)(std::vector<uint8_t>& image);
        bool loads;
    } cases[] = {
        {"an AUDO entry longer than the file",
         [](std::vector<uint8_t>& image) {
             // The word after the count is the offset of the first entry, and an entry begins with
             // its length. The new length is close to 2 GiB, in an image of a few samples.
             const uint32_t entry = WordAt(image, ChunkData(image, "AUDO") + 4);
             PutWord(image, entry, 0x7FFFFFF0u);
         },
         false},
        {"an AUDO entry offset past the file",
         [](std::vector<uint8_t>& image) { PutWord(image, ChunkData(image, "AUDO") + 4, uint32_t(image.size())); },
         false},
        {"an AUDO count its chunk cannot hold",
         [](std::vector<uint8_t>& image) { PutWord(image, ChunkData(image, "AUDO"), 0x40000000u); }, false},
        {"a SOND record past the file",
         [](std::vector<uint8_t>& image) { PutWord(image, ChunkData(image, "SOND") + 4, uint32_t(image.size()) - 8); },
         false},
        {"a SOND count its chunk cannot hold",
         [](std::vector<uint8_t>& image) { PutWord(image, ChunkData(image, "SOND"), 0xFFFFFFFFu); }, false},
        {"a name outside the file",
         [](std::vector<uint8_t>& image) { PutWord(image, SoundWordAt(image, 0, 0), 0xFFFFFF00u); }, false},
        {"a gain that is not a number",
         [](std::vector<uint8_t>& image) { PutWord(image, SoundWordAt(image, 0, 5), 0x7FC00000u); }, false},
        {"an audio index past the entries",
         [](std::vector<uint8_t>& image) { PutWord(image, SoundWordAt(image, 0, 8), 7); }, true},
        {"a negative audio index", [](std::vector<uint8_t>& image) { PutWord(image, SoundWordAt(image, 0, 8), ~0u); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Packed anew for each case, so the damage does not add up.
        std::vector<uint8_t> image = PackSounds({WaveSound("snd", {1, 2})});
        c.damage(image);
        EXPECT_EQ(LoadSoundImage(image), c.loads);
        // Index 7 is past the single entry, and ~0 reads as -1, the index that a streamed sound
        // has.
        if (c.loads) {
            ASSERT_NE(Audio_GetSound(0), nullptr);
            EXPECT_EQ(Audio_GetSound(0)->data, nullptr);
        }
        // Also runs after a failed load, so that records read before the failure cannot reach the
        // next case.
        Audio_FreeSounds();
    }
}

class SoundLength : public AudioSystemTest {};

TEST_F(SoundLength, ComesFromTheBufferOnceAndIsKept)
{
    // 24000 samples lasting 0.5 seconds, at a rate of 48000 Hz.
    LoadSounds({WaveSound("half", std::vector<int16_t>(24000, 1))});
    EXPECT_EQ(Audio_SoundLength(0), 0.5);
    Audio_GetSound(0)->deviceBuffer = -1; // no buffer to ask: only a kept length can answer
    EXPECT_EQ(Audio_SoundLength(0), 0.5);
    // Sound 1 does not exist, so both its length and its type are -1.
    EXPECT_EQ(Audio_SoundLength(1), -1.0);
    EXPECT_EQ(Audio_GetSoundType(0), 0);
    EXPECT_EQ(Audio_GetSoundType(1), -1);
}

TEST_F(SoundLength, ABufferWithoutARateHasNoLength)
{
    const int16_t samples[4] = {};
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // A rate of 0 leaves nothing to divide the four samples by. The check for an error below shows
    // that the device took the buffer, so the answer of -1 comes from the length code.
    alBufferData(buffer, AL_FORMAT_MONO16, samples, sizeof samples, 0);
    ASSERT_EQ(alGetError(), AL_NO_ERROR);
    cArray_Resize(Audio_BufferSounds(), 1);
    Audio_BufferSounds().m_pArray[0] = new cAudio_Sound();
    // The record gets the buffer's OpenAL name directly, without a load. It is entry 0, so the
    // base number itself refers to it.
    Audio_BufferSounds().m_pArray[0]->deviceBuffer = int32_t(buffer);
    EXPECT_EQ(Audio_SoundLength(AUDIO_BUFFER_SOUND_BASE), -1.0);
}

class SoundRefusal : public AudioSystemTest {};

TEST_F(SoundRefusal, GarbageWaveAndOggDataAreReportedOnceAtLoadAndPlayNothing)
{
    PackSound noise = WaveSound("snd_noise", {1});
    // Starts as RIFF, but has "junk" in the place where the form type WAVE belongs.
    noise.bytes = {'R', 'I', 'F', 'F', 9, 9, 9, 9, 'j', 'u', 'n', 'k'};
    PackSound oggJunk = OggSound("snd_theme");
    PackSound decodedJunk = OggSound("snd_voice");
    decodedJunk.decompressOnLoad = true;
    PackSound good = OggSound("snd_good");
    // A real stream of 2205 frames at 22050 Hz, a tenth of a second. It shows that readable Ogg
    // data is not refused along with the bad.
    good.bytes = EncodeOgg(1, 22050, 2205, [](long frame, int) { return float(frame % 50) / 100.0f; });
    TErrStreamConsole errors;
    {
        // The error console is redirected just for this inner scope, so the text holds what
        // loading reported and nothing from later steps.
        ConsoleRedirect redirect(g_ErrorConsole, &errors);
        LoadSounds({noise, oggJunk, decodedJunk, good, WaveSound("snd_click", {1, 2, 3})});
    }
    const std::string text = errors.GetText();
    // The Ogg lines stop before the error number, so the test does not depend on its value.
    const std::string lines[] = {
        "sound snd_noise: its WAVE data is refused: not a PCM RIFF/WAVE image whose chunks lie in the file; it plays "
        "nothing\n",
        "sound snd_theme: its Ogg Vorbis data cannot be read (error ",
        "sound snd_voice: its Ogg Vorbis data cannot be read (error ",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        // Finds the line once, then searches again from the next character to show that it does
        // not come a second time.
        const size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.find(line, at + 1), std::string::npos) << text; // once
    }
    // Three line ends in all, so the two good sounds reported nothing.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    const bool refused[] = {true, true, true, false, false};
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Audio_GetSound(i)->refused, refused[i]);
    }
    // Played, they play nothing and say nothing more.
    TErrStreamConsole later;
    // A second, empty console catches what the plays might report, and it must stay empty.
    ConsoleRedirect redirect(g_ErrorConsole, &later);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Play(i);
        EXPECT_FALSE(Audio_IsPlaying(i));
    }
    EXPECT_EQ(later.GetText(), "");
}

// A sound whose name offset is 0 has no name: its refusal names it by its index.
TEST_F(SoundRefusal, ASoundWithoutANameIsReportedByItsIndex)
{
    // The two cases cover both ways of storing Ogg data, since each has to report a sound that has
    // no name.
    PackSound decodedJunk = OggSound("snd_voice");
    decodedJunk.decompressOnLoad = true;
    struct Case {
        const char* what;
        PackSound sound;
    } cases[] = {{"compressed", OggSound("snd_theme")}, {"decoded on load", decodedJunk}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> image = PackSounds({WaveSound("snd_click", {1, 2, 3}), c.sound});
        // Word 0 of the record is the offset of the name. Sound 1 is patched, so the message must
        // say #1.
        PutWord(image, SoundWordAt(image, 1, 0), 0);
        TErrStreamConsole errors;
        {
            // Loading and preparing both run under the redirect, so a refusal reported by either
            // is caught.
            ConsoleRedirect redirect(g_ErrorConsole, &errors);
            ASSERT_TRUE(LoadSoundImage(image));
            Audio_PrepareAll();
        }
        EXPECT_EQ(Audio_GetSoundName(1), nullptr);
        // Searching backwards from position 0 can match at the very start only, so this also
        // checks that nothing was printed before the message.
        EXPECT_EQ(errors.GetText().rfind("sound #1: its Ogg Vorbis data cannot be read (error ", 0), 0u)
            << errors.GetText();
        EXPECT_TRUE(Audio_GetSound(1)->refused);
        Play(1);
        EXPECT_FALSE(Audio_IsPlaying(1));
        // Clears the table before the next case loads its own image.
        Audio_FreeSounds();
    }
}

} // namespace
