// The committed pictures and sounds are what gameart makes: a fresh run into a folder of its own
// decodes to the same pixels (the PNG encoder's bytes may differ between library versions) and
// writes the same sounds byte for byte, and makes no file more or fewer; and the game uses each.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "GameDescription.h"
#include "SpriteWriter.h"

namespace {

namespace fs = std::filesystem;

// Runs the art generator once into a temporary folder and compares its output with the committed
// folders, pictures by decoded pixels and sounds by raw bytes. The fixture keeps the folder and
// the exit status in static members, which the suite's set-up fills before the test reads them and
// whose folder the tear-down deletes. A separate test needs no generator run: it matches the files
// on disk with those named by the game's description.
std::set<std::string> FilesIn(const fs::path& folder)
{
    // Directory iteration has no fixed order; the sorted set makes two listings comparable.
    // Subfolders are not entered.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

std::vector<uint8_t> Bytes(const fs::path& path)
{
    // Binary mode keeps the bytes unchanged. A file that cannot be opened yields an empty vector,
    // not an error.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class Regenerated : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test programs running at the same time out of each other's folders.
        s_folder = fs::temp_directory_path() / ("gameart_regenerated_" + std::to_string(::getpid()));
        // A leftover folder with a reused process id could hold old files, which would show up as
        // extra output.
        fs::remove_all(s_folder);
        // The quotes let both paths contain spaces. Only standard output is discarded, so the
        // generator's error output still appears.
        const std::string command = std::string("\"") + GAMEART_PROGRAM + "\" \"" + s_folder.string() +
                                    "\" > /dev/null";
        s_status = std::system(command.c_str());
    }
    static void TearDownTestSuite() { fs::remove_all(s_folder); }

    static fs::path s_folder;
    static int s_status;
    const fs::path m_game = GAME_FOLDER;
};

fs::path Regenerated::s_folder;
// Starts as a failure, so the status reads as success only after the generator has really returned
// 0.
int Regenerated::s_status = -1;

TEST_F(Regenerated, PicturesDecodeToTheCommittedPixelsAndSoundsAreTheCommittedBytes)
{
    ASSERT_EQ(s_status, 0);
    const std::set<std::string> pictures = FilesIn(m_game / "sprites");
    // Not fatal, so the pixel comparison still runs. A picture that was not generated then stops
    // the test at the second read below.
    EXPECT_EQ(FilesIn(s_folder / "sprites"), pictures);
    for (const std::string& name : pictures) {
        SCOPED_TRACE(name);
        int32_t width[2] = {0, 0}, height[2] = {0, 0};
        std::vector<uint8_t> pixels[2];
        std::string error;
        ASSERT_TRUE(Pack_ReadPNGFile((m_game / "sprites").string(), name, &width[0], &height[0], &pixels[0], &error))
            << error;
        ASSERT_TRUE(Pack_ReadPNGFile((s_folder / "sprites").string(), name, &width[1], &height[1], &pixels[1], &error))
            << error;
        EXPECT_EQ(width[1], width[0]);
        EXPECT_EQ(height[1], height[0]);
        // Compared as a plain truth value, so a mismatch prints the message and not two whole
        // pixel arrays.
        EXPECT_TRUE(pixels[1] == pixels[0]) << "the pixels differ: run gameart and commit its output";
    }
    const std::set<std::string> sounds = FilesIn(m_game / "sounds");
    EXPECT_EQ(FilesIn(s_folder / "sounds"), sounds);
    for (const std::string& name : sounds) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Bytes(s_folder / "sounds" / name) == Bytes(m_game / "sounds" / name))
            << "the samples differ: run gameart and commit its output";
    }
}

// Every picture and sound in the game's folder is one the game uses.
TEST(GameFolder, EveryPictureAndSoundIsAnAssetOfTheGame)
{
    const fs::path folder = GAME_FOLDER;
    const std::vector<uint8_t> text = Bytes(folder / "game.json");
    PackGame game;
    std::string error;
    ASSERT_TRUE(GameDescription_Parse(std::string(text.begin(), text.end()), &game, &error)) << error;
    std::set<std::string> used;
    // Empty slots name no file and are skipped.
    for (const PackSprite& sprite : game.sprites)
        if (sprite.present) used.insert(sprite.stripFile);
    for (const PackSound& sound : game.sounds)
        if (sound.present) used.insert(sound.file);
    for (const char* sub : {"sprites", "sounds"})
        for (const std::string& name : FilesIn(folder / sub)) {
            SCOPED_TRACE(name);
            // The description names files relative to the game's folder, so the subfolder is put
            // in front of the bare name.
            EXPECT_EQ(used.count(std::string(sub) + "/" + name), 1u);
        }
    // The loop shows that every file is used; equal counts then show that every used name has a
    // file. One name without a file would make the set larger by one.
    EXPECT_EQ(used.size(), FilesIn(folder / "sprites").size() + FilesIn(folder / "sounds").size());
}

} // namespace
