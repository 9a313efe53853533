/*
 * Writes small PNG files and a game.json into a temporary folder, then checks how the described
 * images are laid out on texture pages and which descriptions are refused. The tests go through
 * Load, which fills a PackGame or an error text. A loaded game then feeds Pack_Build for the image
 * in memory and Pack_WriteTexturePageFiles for the pages of external groups, which land under the
 * folder's "out" directory.
 */
#include "TextureWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GameDescription.h"
#include "Pack.h"
#include "sprite/WritePNG.h"

namespace {

class TextureFolder : public testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the path, so tests of this fixture that run at the same time
        // in separate processes do not share files.
        m_folder = std::filesystem::temp_directory_path() /
                   ("pack_textures_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was killed never reached TearDown, and its leftover page files could satisfy
        // the exists checks.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder / "out");
        WritePng("fallback.png", 6, 6);
        WritePng("big.png", 40, 10);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Writes an RGBA image of four bytes a pixel into the test's folder. A failed assertion
    // returns from this helper only, so SetUp carries on after it.
    void WritePng(const std::string& name, int width, int height)
    {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        // Every fourth byte is alpha and stays opaque; the others step by 7 and wrap at 256, so
        // byte 36 is 252 and byte 37 is 3.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 4 == 3 ? 255 : i * 7);
        std::vector<uint8_t> png;
        ASSERT_TRUE(WritePNG_ToMemory(pixels.data(), width, height, &png));
        std::ofstream(m_folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    // The keys are spliced in after "name" and a comma, so they must be at least one JSON member,
    // without the outer braces.
    bool Load(const std::string& keys, PackGame* game, std::string* error)
    {
        // The temporary stream closes at the end of this statement, which puts the whole file on
        // disk before the loader opens it.
        std::ofstream(m_folder / "game.json") << R"({"name": "textures", )" << keys << "}";
        return GameDescription_Load((m_folder / "game.json").string(), game, error);
    }

    std::filesystem::path m_folder;
};

TEST_F(TextureFolder, TheSameFolderAlwaysGivesTheSameBytesAndPageFiles)
{
    const std::string keys =
        R"("textureGroups": [{"name": "far", "external": true, "directory": "tex", "pageFormat": "2zoq"},
                                                  {"name": "default"}],
                                "embeddedImages": [{"name": "fallbacktexture", "file": "fallback.png"},
                                                   {"name": "banner", "file": "big.png", "textureGroup": "far"}])";
    std::vector<uint8_t> first;
    // Each run loads into a new PackGame, so equal bytes cannot come from reused state. The second
    // run writes its page files over those of the first.
    for (int run = 0; run < 2; ++run) {
        PackGame game;
        std::string error;
        ASSERT_TRUE(Load(keys, &game, &error)) << error;
        // One page for each group: the fallback image on "default", the banner on "far".
        ASSERT_EQ(game.textures.pages.size(), 2u);
        std::vector<uint8_t> image = Pack_Build(game, {});
        ASSERT_TRUE(Pack_WriteTexturePageFiles(game.textures, (m_folder / "out").string(), &error)) << error;
        EXPECT_TRUE(std::filesystem::exists(m_folder / "out" / "tex" / "far_0.2zoq"));
        if (run == 0)
            first = image;
        else
            EXPECT_EQ(image, first);
    }
}

TEST_F(TextureFolder, AnImageLargerThanItsPageOrOfNoGroupIsNamed)
{
    PackGame game;
    std::string error;
    // The banner is 40 pixels wide and the page only 32, so it cannot fit however it is placed.
    EXPECT_FALSE(Load(R"("textureGroups": [{"name": "default", "pageSize": 32}],
                         "embeddedImages": [{"name": "banner", "file": "big.png"}])",
                      &game, &error));
    EXPECT_NE(error.find("\"banner\""), std::string::npos) << error;
    EXPECT_FALSE(Load(R"("embeddedImages": [{"name": "lost", "file": "fallback.png", "textureGroup": "nowhere"}])",
                      &game, &error));
    EXPECT_NE(error.find("\"lost\""), std::string::npos) << error;
    EXPECT_FALSE(Load(R"("textureGroups": [{"name": "g", "pageFormat": "bmp"}])", &game, &error));
    EXPECT_NE(error.find("pageFormat"), std::string::npos) << error;
}

TEST_F(TextureFolder, TheFallbackImageHasAPageOfItsOwn)
{
    PackGame game;
    std::string error;
    ASSERT_TRUE(Load(R"("embeddedImages": [{"name": "banner", "file": "big.png"},
                                            {"name": "fallbacktexture", "file": "fallback.png"},
                                            {"name": "corner", "file": "fallback.png"}])",
                     &game, &error))
        << error;
    // Its page first, as large as the image with its bleed; the other two share the next.
    ASSERT_EQ(game.textures.pages.size(), 2u);
    // The 6 pixel image plus one pixel of bleed on each side: 6 + 2 = 8.
    EXPECT_EQ(game.textures.pages[0].width, 8);
    EXPECT_EQ(game.textures.pages[0].height, 8);
    // Entries keep the order of embeddedImages, so the fallback is entry 1 although its page comes
    // first. "corner" uses the same file yet shares the banner's page: the name earns the separate
    // page, not the pixels.
    EXPECT_EQ(game.textures.entries[1].page, 0);
    EXPECT_EQ(game.textures.entries[0].page, 1);
    EXPECT_EQ(game.textures.entries[2].page, 1);
}

TEST_F(TextureFolder, PageFilesStayInsideTheOutputFolder)
{
    const struct {
        const char* group;
        const char* refused; // what the message quotes; null: accepted
    } cases[] = {
        {R"({"name": "far", "external": true, "directory": "../up"})", "\"../up\""},
        {R"({"name": "far", "external": true, "directory": "/tmp/abs"})", "\"/tmp/abs\""},
        {R"({"name": "far", "external": true, "directory": "a\\..\\..\\up"})", "must stay inside"},
        {R"({"name": "far", "external": true, "extension": "/../x.png"})", "holds a separator"},
        {R"({"name": "far", "external": true, "directory": "a\\b"})", nullptr},
    };
    for (const auto& c : cases) {
        PackGame game;
        std::string error;
        const bool loaded = Load(
            std::string(R"("textureGroups": [)") + c.group +
                R"(], "embeddedImages": [{"name": "banner", "file": "big.png", "textureGroup": "far"}])",
            &game, &error);
        if (c.refused != nullptr) {
            EXPECT_FALSE(loaded) << c.group;
            EXPECT_NE(error.find(c.refused), std::string::npos) << error;
            EXPECT_NE(error.find("\"far\""), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(loaded) << error;
        ASSERT_TRUE(Pack_WriteTexturePageFiles(game.textures, (m_folder / "out").string(), &error)) << error;
        // With neither a pageFormat nor an extension given, the page file ends in .png.
        EXPECT_TRUE(std::filesystem::exists(m_folder / "out" / "a" / "b" / "far_0.png"));
    }
}

} // namespace
