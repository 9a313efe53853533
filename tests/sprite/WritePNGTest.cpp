/*
 * Writes small pictures with write_png_file and checks them two ways: the file must decode back to
 * the same pixels, and the in-memory encoder must give the same bytes. A table of bad names and
 * sizes then has to be refused, each with its exact console text. Both tests hold a TempFolder,
 * which points the save area at its own path, so it must be built before the first write.
 */
#include "sprite/WritePNG.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ImageTestSupport.h"
#include "core/Console.h"
#include "lib/LoadSave.h"
#include "sprite/ReadPNG.h"

namespace {

// A file that cannot be opened reads as empty, because the iterator is at its end from the start.
Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A folder that is the save area while it lives: the picture is written under its write rule.
struct TempFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("writepng_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                  "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempFolder() { LoadSave_SetDirectories(nullptr, path.c_str()); }
    ~TempFolder()
    {
        LoadSave_SetDirectories(nullptr, "");
        std::filesystem::remove_all(path);
    }
};

TEST(WritePNG, FileRoundTripsThroughTheDecoder)
{
    TempFolder folder;
    // Unequal odd sides make a swapped width and height, or rows padded to an even length, show
    // up.
    const Bytes pixels = TestImage_Pattern(13, 7, 21);
    // Missing parent folders are made.
    const std::filesystem::path file = folder.path / "a" / "b" / "shot.png";
    ASSERT_TRUE(write_png_file(file.c_str(), pixels.data(), 13, 7));

    const Bytes png = ReadFile(file);
    int width = 0;
    int height = 0;
    const uint8_t* decoded = ReadPNG_Decode(png.data(), uint32_t(png.size()), &width, &height, false);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(width, 13);
    EXPECT_EQ(height, 7);
    EXPECT_EQ(Bytes(decoded, decoded + pixels.size()), pixels);
    ReadPNG_FreeContext();

    Bytes memory;
    ASSERT_TRUE(WritePNG_ToMemory(pixels.data(), 13, 7, &memory));
    EXPECT_EQ(memory, png);
}

TEST(WritePNG, FailuresAreReported)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.path / "taken");
    // Enough for 2 x 2 pixels of four bytes, the largest size in the table.
    const Bytes pixels(16, 0xFF);
    struct Case {
        const char* name;
        std::string file;
        int width, height;
        const char* message;
    };
    const Case cases[] = {
        {"no name", "", 2, 2, ""},
        {"a folder stands there", (folder.path / "taken").string(), 2, 2, ""},
        {"zero size refused at the header", (folder.path / "empty.png").string(), 0, 2,
         "[write_png_file] Error during writing header\n"},
        {"outside the save area", "/dev/full", 2, 2, "Error! not allowing file operation with filename '/dev/full'.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TErrStreamConsole console;
        // A fresh console for each case, so the text compared below holds nothing from the case
        // before.
        ConsoleRedirect redirect(g_DebugConsole, &console);
        EXPECT_FALSE(write_png_file(c.file.c_str(), pixels.data(), c.width, c.height));
        EXPECT_EQ(console.GetText(), c.message);
    }
}

} // namespace
