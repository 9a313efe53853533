/*
 * Checks audio groups: the default group is usable at once, while group 1 has to be read from its
 * own file by a thread before its sounds can play. The fixture packs three sounds into an image in
 * memory and writes the group file into a temporary folder. A request starts the load, and ticks
 * on the test's thread complete it and post the event. An unload likewise needs ticks, because
 * voices that still sound have to stop first.
 */
#include "audio/AudioGroup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "AudioSystemTestSupport.h"
#include "lib/LoadSave.h"

namespace {

namespace fs = std::filesystem;

// Takes the sound by value and returns it, so a sound can be put in a group inside an initialiser
// list.
PackSound InGroup(PackSound sound, int32_t group)
{
    sound.group = group;
    return sound;
}

class AudioGroups : public AudioSystemTest {
protected:
    // The folder must exist and be set as the load path before a group is requested. The image and
    // the group file are packed from the same list, so sound numbers agree between them. Group 2
    // is named but gets no sound.
    void SetUp() override
    {
        AudioSystemTest::SetUp();
        fs::create_directories(m_folder);
        LoadSave_SetDirectories(m_folder.c_str(), m_folder.c_str());
        m_sounds = {SecondOfSound("snd_click"), InGroup(SecondOfSound("snd_theme"), 1),
                    InGroup(WaveSound("snd_bell", {1, 2, 3, 4}), 1)};
        DataFileWriter file;
        Pack_WriteSounds(file, m_sounds, {"audiogroup_default", "music", "empty"});
        m_image = file.Finish();
        const auto read = [&](const char(&tag)[5], auto reader) {
            // A failed assertion leaves this lambda and not SetUp, so the chunks after it are
            // still read.
            ASSERT_TRUE(ReadChunks(m_image, tag, reader)) << tag;
        };
        read("SOND", [](DataReader& chunk) { return Audio_Load(chunk); });
        read("AGRP", [](DataReader& chunk) { return AudioGroup_Load(chunk); });
        read("AUDO", [](DataReader& chunk) { return Audio_WAVs(chunk, 0); });
        Audio_PrepareAll();
        WriteGroupFile(Pack_AudioGroupFile(m_sounds, 1));
    }
    // The base class tears down first, while the folder and the load paths are still in place.
    void TearDown() override
    {
        AudioSystemTest::TearDown();
        LoadSave_SetDirectories("", "");
        fs::remove_all(m_folder);
    }

    void WriteGroupFile(const std::vector<uint8_t>& bytes)
    {
        // Truncating replaces an earlier group file completely, even when the new bytes are fewer.
        std::ofstream out(m_folder + "/audiogroup1.dat", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Ticks until the group is loaded, however long the load thread takes; the ticks it took.
    int TickUntilLoaded(int32_t group)
    {
        // The limit of 5000 ticks ends the wait if a load never finishes. No failure is raised
        // then, so a caller that depends on the load checks it itself.
        int ticks = 0;
        for (; ticks < 5000 && !AudioGroup_IsLoaded(group); ++ticks) {
            Tick(16000);
            if (!AudioGroup_IsLoaded(group)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return ticks;
    }

    size_t LoadEvents() const
    {
        size_t n = 0;
        // The comparison counts as 1 or 0, so n is the number of load events posted since the
        // start of the test.
        for (const PostedAudioEvent& posted : PostedAudioEvents()) n += posted.event == AUDIO_GROUP_LOAD_EVENT;
        return n;
    }

    // The process id keeps test processes that run at the same time out of each other's folder.
    std::string m_folder = (fs::temp_directory_path() / ("audio_groups_" + std::to_string(getpid()))).string();
    std::vector<PackSound> m_sounds;
    std::vector<uint8_t> m_image;
};

TEST_F(AudioGroups, TheDefaultGroupIsAlwaysLoadedAndTheOthersWaitForTheirFiles)
{
    EXPECT_EQ(AudioGroup_Count(), 3);
    EXPECT_FALSE(AudioGroup_RequestLoad(0));
    EXPECT_TRUE(AudioGroup_IsLoaded(0));
    EXPECT_EQ(AudioGroup_LoadProgress(0), 100);
    EXPECT_STREQ(AudioGroup_GetName(1), "music");
    EXPECT_STREQ(AudioGroup_GetName(3), "<undefined>");
    EXPECT_FALSE(AudioGroup_IsLoaded(1));
    // The sound's record comes from the image, but its data stays null until the group's file is
    // read.
    EXPECT_EQ(Audio_GetSound(1)->data, nullptr);
    EXPECT_EQ(Play(1), -1);
    EXPECT_NE(console.GetText().find("Error: Audio group for snd_theme (1) is not loaded"), std::string::npos);
    EXPECT_FALSE(AudioGroup_RequestLoad(2)) << "a group without sounds never loads";
    EXPECT_GE(Play(0), 400000);
}

TEST_F(AudioGroups, ALoadReadsTheFileAndPostsItsEventAtTheTickAfterTheThreadEnded)
{
    ASSERT_TRUE(AudioGroup_RequestLoad(1));
    EXPECT_NE(console.GetText().find("Audio group 1 -> Loading...\n"), std::string::npos);
    // No tick has run since the request, so the group still counts as loading, however soon the
    // thread ends.
    EXPECT_FALSE(AudioGroup_RequestLoad(1)) << "a second load while loading";
    EXPECT_FALSE(AudioGroup_Unload(1)) << "an unload while loading";
    TickUntilLoaded(1);
    ASSERT_TRUE(AudioGroup_IsLoaded(1));
    EXPECT_EQ(AudioGroup_LoadProgress(1), 100);
    ASSERT_EQ(LoadEvents(), 1u);
    // The count just asserted guarantees that the list is not empty.
    const PostedAudioEvent& posted = PostedAudioEvents().back();
    EXPECT_EQ(MapText(posted.map, "type"), "audiogroup_load");
    EXPECT_EQ(MapReal(posted.map, "group_id"), 1.0);
    EXPECT_NE(Audio_GetSound(2)->data, nullptr);
    EXPECT_GT(Audio_GetSound(2)->deviceBuffer, 0);
    EXPECT_GE(Play(2), 400000);
    Tick(16000);
    EXPECT_EQ(LoadEvents(), 1u) << "one event per load";
}

TEST_F(AudioGroups, AnUnloadWaitsForTheSoftStopsAndAReloadReadsTheFileAgain)
{
    ASSERT_TRUE(AudioGroup_RequestLoad(1));
    TickUntilLoaded(1);
    // Gives the unload a voice that is still sounding and has to be stopped.
    const int32_t id = Play(1, 1.0f, true);
    ASSERT_GE(id, 400000);
    ASSERT_TRUE(AudioGroup_Unload(1));
    // The group stops counting as loaded at once, though its data is released later.
    EXPECT_FALSE(AudioGroup_IsLoaded(1));
    const std::string unloaded = "Audio group 1 -> Unloaded\n";
    // After two ticks the message must still be absent, and the third tick brings it.
    Tick(16000);
    Tick(16000);
    EXPECT_EQ(console.GetText().find(unloaded), std::string::npos) << "still heard for two ticks";
    Tick(16000);
    EXPECT_NE(console.GetText().find(unloaded), std::string::npos);
    for (int32_t sound : {1, 2}) {
        // The sound's record outlives the unload; its data and its device buffer are what go.
        EXPECT_EQ(Audio_GetSound(sound)->data, nullptr);
        EXPECT_EQ(Audio_GetSound(sound)->deviceBuffer, -1);
    }
    ASSERT_TRUE(AudioGroup_RequestLoad(1));
    TickUntilLoaded(1);
    // The event list is not cleared in between, so it holds one event for each of the two loads.
    EXPECT_EQ(LoadEvents(), 2u);
    EXPECT_GE(Play(1), 400000);
}

TEST_F(AudioGroups, FilesThatAreMissingOrWrongGiveTheirMessages)
{
    const std::vector<uint8_t> good = Pack_AudioGroupFile(m_sounds, 1);
    // The group file has its chunk tag at byte 8, the chunk's length at 12 and the first entry's
    // offset at 20. Each copy below spoils one of these fields or what it points to.
    std::vector<uint8_t> wrongTag = good;
    std::memcpy(wrongTag.data() + 8, "SOND", 4);
    std::vector<uint8_t> emptyChunk = good;
    std::memset(emptyChunk.data() + 12, 0, 4);
    std::vector<uint8_t> longChunk = good;
    // Byte 13 is the second lowest of the little-endian length, and raising it makes the chunk
    // reach beyond the end of the file.
    longChunk[13] = 0x7F;
    // The first entry's length reaches past the file.
    std::vector<uint8_t> longEntry = good;
    uint32_t entry = 0;
    std::memcpy(&entry, good.data() + 20, 4);
    // Sets the highest byte of the entry's length, which makes it at least 0x40000000 bytes, far
    // more than the file has.
    longEntry[entry + 3] = 0x40;
    struct Case {
        const char* name;
        const std::vector<uint8_t>* bytes; // null: no file
        const char* message;
    } cases[] = {
        {"missing", nullptr, "Failed to load audiogroup1.dat\n"},
        {"wrong tag", &wrongTag, "Format error loading audiogroup1.dat\n"},
        {"empty chunk", &emptyChunk, "Format error loading audiogroup1.dat\n"},
        {"chunk past the file", &longChunk, "Format error loading audiogroup1.dat\n"},
        {"entry past the file", &longEntry, "Format error loading audiogroup1.dat\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file of the previous case, and the case without bytes then finds none.
        fs::remove(m_folder + "/audiogroup1.dat");
        if (c.bytes != nullptr) WriteGroupFile(*c.bytes);
        console.Clear();
        // These errors are found during the request itself, so the message can be checked without
        // a tick.
        EXPECT_FALSE(AudioGroup_RequestLoad(1));
        EXPECT_EQ(console.GetText(), c.message);
        EXPECT_EQ(Audio_GetSound(1)->data, nullptr);
    }
    WriteGroupFile(good);
    EXPECT_TRUE(AudioGroup_RequestLoad(1)) << "the state stayed unloaded";
    // Lets the load finish before TearDown removes the folder.
    TickUntilLoaded(1);
}

} // namespace
