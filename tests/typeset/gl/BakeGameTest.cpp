// The bake fixture (fixtures/bake) packed against this program's code manifest and run by the
// runner's own start-up and frame functions on a fake clock, the window under SDL's offscreen
// driver and GL on llvmpipe: fnt_regular baked with the four outline and shadow bakes, a line
// drawn in each baked font and the two-pixel outline's sprite at 1:1 (frame 2); the
// four-direction font deleted and its line drawn again through its element, which draws nothing
// and raises nothing (frame 4). Its lines equal the golden file, its screens' lines the references
// (bake_runner.sh plays it in the runner program).

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "ScratchSaveArea.h"
#include "TypesetGlGame.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 4;
// The window's width, and the lines' part of it, left of the baked sprite.
constexpr int kScreenWidth = 500;
constexpr int kLinesWidth = 236;

class BakeGame : public TypesetGlGameTest {
protected:
    // The lines' part of the screen, left of the baked sprite: where the glyphs lie on the sprite
    // follows the order the font's glyphs were loaded in, which is the order of a struct's members
    // and differs between programs (and with the names a program knows).
    ::testing::AssertionResult Screen(int frame)
    {
        const std::string name = "frame_" + std::to_string(frame);
        const std::string bytes = ReadWholeFile(m_scratch.SaveArea("typeset_bake") / (name + ".png"), "");
        if (bytes.empty()) return ::testing::AssertionFailure() << "the game saved no screen " << name;
        int width = 0, height = 0;
        const uint8_t* pixels = ReadPNG_Decode(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()),
                                               &width, &height, false);
        if (!pixels || width != kScreenWidth)
            return ::testing::AssertionFailure() << name << " is no PNG of the window";
        std::vector<Rgba> lines;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < kLinesWidth; ++x) {
                Rgba pixel;
                std::memcpy(&pixel, pixels + (size_t(y) * width + x) * sizeof(Rgba), sizeof(Rgba));
                lines.push_back(pixel);
            }
        ReadPNG_FreeContext();
        // The references stand beside the fixture, one folder over from the program's.
        return GfxTest_CompareReference("../bake/" + name, lines, kLinesWidth, uint32_t(height));
    }

    ScratchSaveArea m_scratch{"typeset_bake"};
};

TEST_F(BakeGame, BakedFontsDrawAsTheReferencesShowAndADeletedOneDrawsNothing)
{
    const fs::path fixture = fs::path(TYPESET_FIXTURES) / "bake";
    ASSERT_NO_FATAL_FAILURE(TypesetGl_StartFixture(fixture, m_scratch.Root() / "game", &m_started)) << Errors();
    for (int frame = 1; frame <= kFrames && g_RunState == 1; ++frame) {
        m_clock.Set(kStart + frame * kFrameMicroseconds);
        RunFrame();
    }
    EXPECT_EQ(FixtureLines({"bake: "}), ReadWholeFile(fixture / "expected.log"));
    for (int frame : {2, 4}) EXPECT_TRUE(Screen(frame));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

} // namespace
