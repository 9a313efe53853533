// The MSDF fixture (fixtures/msdf) packed against this program's code manifest, the packer's
// distance-field font's description beside the data file, and run by the runner's own start-up
// and frame functions on a fake clock, the window under SDL's offscreen driver and GL on
// llvmpipe: its lines equal the golden file and the screen of frame 2 the reference, and the word
// the MSDF font draws at scale 1 covers the pixels the standard font of the same pixel size
// covers, within two pixels at every glyph edge (msdf_runner.sh plays it in the runner program).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "MsdfNames.h"
#include "ScratchSaveArea.h"
#include "TypesetGlGame.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 2;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 360;
// The box each word is looked for in, from the word's position.
constexpr int kWordLeft = -4, kWordTop = -4, kWordWidth = 300, kWordHeight = 48;
// Covered: the red channel past halfway from the room's grey (64) to the text's white.
constexpr int kCovered = 160;
// How far a covered pixel of one word may lie from the other's: the standard font is hinted (its
// stems and x-height snapped to whole pixels, the MSDF font's not) and its baseline stands a
// pixel below the MSDF font's, so their edges meet within two pixels rather than one.
constexpr int kReach = 2;

struct Screen {
    int width = 0, height = 0;
    std::vector<Rgba> pixels;
};

// The covered pixels of the box at (x, y), row by row.
std::vector<bool> Coverage(const Screen& screen, int x, int y)
{
    std::vector<bool> mask(size_t(kWordWidth) * kWordHeight);
    for (int row = 0; row < kWordHeight; ++row)
        for (int column = 0; column < kWordWidth; ++column)
            mask[size_t(row) * kWordWidth + column] =
                screen.pixels[size_t(y + kWordTop + row) * screen.width + x + kWordLeft + column].r > kCovered;
    return mask;
}

// The covered pixels of one mask with no covered pixel of the other within kReach, as text.
std::string FarFrom(const std::vector<bool>& mask, const std::vector<bool>& other)
{
    std::string far;
    for (int row = 0; row < kWordHeight; ++row)
        for (int column = 0; column < kWordWidth; ++column) {
            if (!mask[size_t(row) * kWordWidth + column]) continue;
            bool near = false;
            for (int dy = -kReach; dy <= kReach && !near; ++dy)
                for (int dx = -kReach; dx <= kReach && !near; ++dx) {
                    const int r = row + dy, c = column + dx;
                    near = r >= 0 && r < kWordHeight && c >= 0 && c < kWordWidth && other[size_t(r) * kWordWidth + c];
                }
            if (!near) far += " (" + std::to_string(column) + ", " + std::to_string(row) + ")";
        }
    return far;
}

class MsdfGame : public TypesetGlGameTest {
protected:
    Screen Saved()
    {
        Screen screen;
        const std::string bytes = ReadWholeFile(m_scratch.SaveArea("typeset_msdf") / "frame_2.png", "");
        if (bytes.empty()) return screen;
        const uint8_t* pixels = ReadPNG_Decode(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()),
                                               &screen.width, &screen.height, false);
        if (!pixels) return Screen{};
        screen.pixels.resize(size_t(screen.width) * screen.height);
        std::memcpy(screen.pixels.data(), pixels, screen.pixels.size() * sizeof(Rgba));
        ReadPNG_FreeContext();
        return screen;
    }

    ScratchSaveArea m_scratch{"typeset_msdf"};
};

TEST_F(MsdfGame, DistanceFieldTextDrawsAsTheReferenceShowsAndOverlaysTheStandardFont)
{
    const fs::path fixture = fs::path(TYPESET_FIXTURES) / "msdf";
    ASSERT_NO_FATAL_FAILURE(TypesetGl_StartFixture(fixture, m_scratch.Root() / "game", &m_started)) << Errors();
    for (int frame = 1; frame <= kFrames && g_RunState == 1; ++frame) {
        m_clock.Set(kStart + frame * kFrameMicroseconds);
        RunFrame();
    }
    EXPECT_EQ(FixtureLines({"msdf: "}), ReadWholeFile(fixture / "expected.log"));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();

    const Screen screen = Saved();
    ASSERT_EQ(screen.width, kScreenWidth) << "the game saved no screen of the window";
    ASSERT_EQ(screen.height, kScreenHeight);
    // The reference stands beside the fixture, one folder over from the program's.
    EXPECT_TRUE(GfxTest_CompareReference("../msdf/frame_2", screen.pixels, kScreenWidth, kScreenHeight));

    const int y = int(msdf_fixture::kWordY);
    const std::vector<bool> msdf = Coverage(screen, int(msdf_fixture::kMsdfWordX), y);
    const std::vector<bool> standard = Coverage(screen, int(msdf_fixture::kStandardWordX), y);
    ASSERT_GT(std::count(msdf.begin(), msdf.end(), true), 500) << "the MSDF word shows";
    ASSERT_GT(std::count(standard.begin(), standard.end(), true), 500) << "the standard word shows";
    EXPECT_EQ(FarFrom(msdf, standard), "") << "MSDF pixels too far from the standard font's";
    EXPECT_EQ(FarFrom(standard, msdf), "") << "standard pixels too far from the MSDF font's";
}

} // namespace
