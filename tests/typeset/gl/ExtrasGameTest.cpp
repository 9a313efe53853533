// The extras fixture (fixtures/extras) packed against this program's code manifest and run by the
// runner's own start-up and frame functions on a fake clock, the window under SDL's offscreen
// driver and GL on llvmpipe: elements rotated, scaled, skewed, on a curve, justified with padding,
// fitted and scaled into boxes, with their debug outlines, some under a world matrix changed every
// 30 frames; a pointer swept over three regions, the region under it highlighted. The fixture's
// lines (the pointer, the region hit and every element's box each frame) equal the golden file and
// the screens of frames 1, 30 and 60 match their references (extras_runner.sh plays the same game
// in the runner program against the same golden file).

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "TypesetGlGame.h"
#include "ScratchSaveArea.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 60;

class ExtrasGame : public TypesetGlGameTest {
protected:
    ::testing::AssertionResult Screen(int frame)
    {
        const std::string name = "frame_" + std::to_string(frame);
        return TypesetGl_CompareSavedScreen(m_scratch.SaveArea("typeset_extras") / (name + ".png"),
                                            "../extras/" + name);
    }

    ScratchSaveArea m_scratch{"typeset_extras"};
};

TEST_F(ExtrasGame, TransformedTextsDrawAsTheReferencesShowAndThePointerFindsItsRegions)
{
    const fs::path fixture = fs::path(TYPESET_FIXTURES) / "extras";
    ASSERT_NO_FATAL_FAILURE(TypesetGl_StartFixture(fixture, m_scratch.Root() / "game", &m_started)) << Errors();
    for (int frame = 1; frame <= kFrames && g_RunState == 1; ++frame) {
        m_clock.Set(kStart + frame * kFrameMicroseconds);
        RunFrame();
    }
    EXPECT_EQ(FixtureLines({"extras: "}), ReadWholeFile(fixture / "expected.log"));
    for (int frame : {1, 30, 60}) EXPECT_TRUE(Screen(frame));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

} // namespace
