/*
 * Writes small WAVE and Ogg files and a game.json into a temporary folder, loads them through
 * GameDescription_Load, and checks the sounds that come out or the message that refuses them.
 * Loaded sounds then go on to the packing functions, which derive a kind, a file name, the copies
 * of streamed files and an audio group's file. A sound file has to be written before the load that
 * names it, since loading reads its bytes.
 */
#include "SoundWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "../audio/WaveBuilder.h"
#include "GameDescription.h"

namespace {

// A PCM image of that layout with dataBytes bytes of samples.
std::vector<uint8_t> Wave(uint16_t channels, uint16_t bits, uint32_t rate, uint32_t dataBytes)
{
    // The data size is passed on as given, even when it is no whole number of sample frames; the
    // odd.wav case below relies on that.
    return WaveBuilder().Riff().Format(1, channels, rate, bits).Chunk("data", dataBytes).Bytes();
}

// Gives each test a folder of its own, named after the test, so that tests running at the same
// time do not overwrite each other's game.json.
class SoundFiles : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() /
                   ("pack_sounds_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an earlier run may have left if it ended before TearDown; a stale file could
        // make a missing one seem present.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder / "sfx");
        std::filesystem::create_directories(m_folder / "out");
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream file(m_folder / name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    bool Load(const std::string& sounds, PackGame* game, std::string* error)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the load opens the same file.
        std::ofstream(m_folder / "game.json") << R"({"name": "sounds", "sounds": )" << sounds << "}";
        return GameDescription_Load((m_folder / "game.json").string(), game, error);
    }

    std::filesystem::path m_folder;
};

TEST_F(SoundFiles, TheDescriptionsSoundsAreReadWithTheirFilesAndKinds)
{
    Write("sfx/click.wav", Wave(1, 16, 22050, 8));
    // The four letters that open an Ogg page and one more byte: enough for the loader, which takes
    // these files without decoding any audio.
    const std::vector<uint8_t> ogg = {'O', 'g', 'g', 'S', 0};
    Write("sfx/theme.ogg", ogg);
    Write("voice.ogg", ogg);
    Write("stream.ogg", ogg);
    PackGame game;
    std::string error;
    ASSERT_TRUE(Load(R"([{"name": "snd_click", "file": "sfx/click.wav", "gain": 0.5},
                        {"name": "snd_theme", "file": "sfx/theme.ogg"},
                        {"name": "snd_voice", "file": "voice.ogg", "decompressOnLoad": true},
                        {"name": "snd_stream", "file": "stream.ogg", "streamed": true, "group": 0}])",
                     &game, &error))
        << error;
    ASSERT_EQ(game.sounds.size(), 4u);
    // In the order of the list: a .wav is 101, a plain .ogg 102, one decompressed on load 103 and
    // a streamed one 100.
    const int32_t kinds[] = {101, 102, 103, 100};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(Pack_SoundKind(game.sounds[i]), kinds[i]) << game.sounds[i].name;
    EXPECT_EQ(game.sounds[0].gain, 0.5f);
    EXPECT_EQ(game.sounds[0].bytes, Wave(1, 16, 22050, 8));
    // The folder is dropped from the name, so sfx/theme.ogg is known as theme.ogg.
    EXPECT_EQ(Pack_SoundFileName(game.sounds[1]), "theme.ogg");
    ASSERT_TRUE(Pack_CopyStreamedSounds(m_folder.string(), game.sounds, (m_folder / "out").string(), &error)) << error;
    EXPECT_TRUE(std::filesystem::exists(m_folder / "out" / "stream.ogg"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "out" / "theme.ogg"));
}

TEST_F(SoundFiles, ANullIsAnEmptySlotWithNoFileNoGroupAndNoData)
{
    Write("mono.wav", Wave(1, 16, 22050, 8));
    PackGame game;
    std::string error;
    ASSERT_TRUE(Load(R"([null, {"name": "snd_a", "file": "mono.wav", "streamed": false}, null])", &game, &error))
        << error;
    // A null keeps its place in the list, so snd_a stays at index 1 and references by index remain
    // right.
    ASSERT_EQ(game.sounds.size(), 3u);
    EXPECT_FALSE(game.sounds[0].present);
    EXPECT_TRUE(game.sounds[1].present);
    EXPECT_FALSE(game.sounds[2].present);
    EXPECT_TRUE(game.sounds[0].bytes.empty());
    EXPECT_EQ(game.sounds[1].bytes, Wave(1, 16, 22050, 8));
    // The empty slots have no file to copy, and that must not count as a failure.
    ASSERT_TRUE(Pack_CopyStreamedSounds(m_folder.string(), game.sounds, (m_folder / "out").string(), &error)) << error;
    // No audio group file holds an entry for a slot.
    EXPECT_EQ(Pack_AudioGroupFile(game.sounds, 0), Pack_AudioGroupFile({game.sounds[1]}, 0));
}

TEST_F(SoundFiles, SoundsTheRunnerCouldNotPlayFailThePack)
{
    Write("mono.wav", Wave(1, 16, 22050, 8));
    // Three channels of 16 bits make a 6-byte frame, so 12 bytes are two whole frames and the
    // channel count is the one thing wrong.
    Write("three.wav", Wave(3, 16, 22050, 12));
    // A mono 16-bit frame takes 2 bytes, so 3 bytes leave half a frame over.
    Write("odd.wav", Wave(1, 16, 22050, 3));
    Write("fake.ogg", {'R', 'I', 'F', 'F'});
    Write("theme.ogg", {'O', 'g', 'g', 'S'});
    // Same file name as the one above in another folder: streamed sounds are told apart by file
    // name alone, so the pair collides.
    Write("sfx/theme.ogg", {'O', 'g', 'g', 'S'});
    const struct {
        const char* sounds;
        const char* message;
    } cases[] = {
        {R"([{"name": "a", "file": "three.wav"}])",
         "sounds[0].file: three.wav is a WAVE image the runner cannot play (not 1 or 2 channels)"},
        {R"([{"name": "a", "file": "odd.wav"}])",
         "sounds[0].file: odd.wav is a WAVE image the runner cannot play (a part of a sample frame at its end)"},
        {R"([{"name": "a", "file": "fake.ogg"}])", "sounds[0].file: fake.ogg is not Ogg data"},
        {R"([{"name": "a", "file": "gone.wav"}])", "sounds[0].file: cannot read "},
        {R"([{"name": "a", "file": "theme.ogg", "streamed": true},
             {"name": "b", "file": "sfx/theme.ogg", "streamed": true}])",
         "sounds[1].file: another streamed sound's file has the name theme.ogg"},
        {R"([{"name": "a", "file": "mono.wav", "group": 1}])",
         "sounds[0].group: 1 names no group of audioGroupNames (the groups are 0 to 0)"},
        {R"([{"name": "a", "file": "mono.mp3"}])", "sounds[0].file: must be a .wav or an .ogg file"},
        {R"([{"name": "a", "file": "mono.wav", "streamed": true}])",
         "sounds[0]: a .wav file is neither streamed nor decompressed"},
        {R"([{"name": "a", "file": "theme.ogg", "streamed": true, "decompressOnLoad": true}])",
         "sounds[0]: a streamed sound is not decompressed on load"},
        {R"([{"file": "mono.wav"}])", "sounds[0].name: is required"},
        {R"([{"name": "a", "file": "mono.wav", "pitch": 2}])", "sounds[0].pitch: is not a key of the description"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sounds);
        PackGame game;
        std::string error;
        EXPECT_FALSE(Load(c.sounds, &game, &error));
        // rfind from position 0 tests for a prefix. The message must start with the expected text
        // but may go on, as "cannot read " does with what could not be read.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

} // namespace
