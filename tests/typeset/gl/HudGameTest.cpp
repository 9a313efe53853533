// The HUD fixture (fixtures/hud) packed against this program's code manifest and run by the
// runner's own start-up and frame functions on a fake clock, the window under SDL's offscreen
// driver and GL on llvmpipe: the game's HUD and shop texts and then a paragraph of markup drawn
// with draw_text_typeset and the standard text shader. The fixture's lines (a new element or model
// only where the golden file says: one model per text, the score's element dropped after 11
// undrawn frames and made again on the same model) and the clock's readings equal the golden
// file; the screens of frames 1, 30 and 60 match their references (hud_runner.sh plays the first
// room in the runner program).

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "TypesetGlGame.h"
#include "ScratchSaveArea.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 60;

class HudGame : public TypesetGlGameTest {
protected:
    ::testing::AssertionResult Screen(int frame)
    {
        const std::string name = "frame_" + std::to_string(frame);
        // The references stand beside the fixture, one folder over from the program's.
        return TypesetGl_CompareSavedScreen(m_scratch.SaveArea("typeset_hud") / (name + ".png"), "../hud/" + name);
    }

    ScratchSaveArea m_scratch{"typeset_hud"};
};

TEST_F(HudGame, TextsKeepTheirElementsAndModelsAndDrawAsTheReferencesShow)
{
    const fs::path fixture = fs::path(TYPESET_FIXTURES) / "hud";
    ASSERT_NO_FATAL_FAILURE(TypesetGl_StartFixture(fixture, m_scratch.Root() / "game", &m_started)) << Errors();
    for (int frame = 1; frame <= kFrames && g_RunState == 1; ++frame) {
        // Each frame starts a whole frame after the last, whatever its reads took, so the game
        // reads delta_time as the frame's length.
        m_clock.Set(kStart + frame * kFrameMicroseconds);
        RunFrame();
    }
    EXPECT_EQ(FixtureLines({"hud: ", "clock: "}), ReadWholeFile(fixture / "expected.log"));
    for (int frame : {1, 30, 60}) EXPECT_TRUE(Screen(frame));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

} // namespace
