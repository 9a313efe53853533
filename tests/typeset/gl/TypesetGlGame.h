#pragma once
// What the text library's GL game tests share: a fixture packed against the program's code
// manifest and started by the runner's own start-up, pacing off; and a screen the game saved
// compared with a reference beside the fixtures.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "GfxTestSupport.h"
#include "LoaderTestSupport.h"
#include "ScratchSaveArea.h"
#include "gfx/Frame.h"
#include "platform/FakeClock.h"
#include "runner/data/Session.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"
#include "sprite/ReadPNG.h"

// Packs the fixture into folder and starts it; started tells the caller to shut the runner down.
inline void TypesetGl_StartFixture(const std::filesystem::path& fixture, const std::filesystem::path& folder,
                                   bool* started)
{
    g_Switches.gamePath = PackFixtureGame(fixture, TWL_CODE_MANIFEST_PATH, folder).string();
    // Each test's fake clock counts from its own start, so an earlier test's last presentation
    // lies in this clock's future: the vsync wait would sleep the distance, the fake clock would
    // jump by it, and whatever the game stamps with the time in that frame would be off.
    g_FramePacing = FramePacingState{};
    ASSERT_TRUE(Runner_EarlyInit());
    *started = true;
    Runner_Init();
    ASSERT_EQ(g_ExitCode, 0);
    g_FrameClock.pacingOn = false;
}

// The PNG the game saved against the reference of that name (under GFX_REFERENCE_DIR).
inline ::testing::AssertionResult TypesetGl_CompareSavedScreen(const std::filesystem::path& png,
                                                               const std::string& reference)
{
    const std::string bytes = ReadWholeFile(png, "");
    if (bytes.empty()) return ::testing::AssertionFailure() << "the game saved no screen " << png;
    int width = 0, height = 0;
    const uint8_t* pixels = ReadPNG_Decode(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()),
                                           &width, &height, false);
    if (!pixels) return ::testing::AssertionFailure() << png << " is no PNG";
    std::vector<Rgba> picture(size_t(width) * height);
    std::memcpy(picture.data(), pixels, picture.size() * sizeof(Rgba));
    ReadPNG_FreeContext();
    return GfxTest_CompareReference(reference, picture, uint32_t(width), uint32_t(height));
}

// A GL game test's set-up: a window, a fake clock that reads move by a microsecond (so the
// present's precise wait for the next frame ends), and the runner shut down after a started game.
class TypesetGlGameTest : public LoaderTest {
protected:
    static constexpr int64_t kStart = 1'000'000;
    static constexpr int64_t kFrameMicroseconds = 16'667;

    void SetUp() override
    {
        LoaderTest::SetUp();
        GfxTest_Window();
    }
    void TearDown() override
    {
        if (m_started) Runner_Shutdown();
        LoaderTest::TearDown();
    }

    // The debug lines the fixture wrote, those that begin with one of the prefixes.
    std::string FixtureLines(std::initializer_list<const char*> prefixes) const
    {
        std::string lines;
        std::istringstream debug(Debug());
        for (std::string line; std::getline(debug, line);)
            for (const char* prefix : prefixes)
                if (line.rfind(prefix, 0) == 0) {
                    lines += line + "\n";
                    break;
                }
        return lines;
    }

    FakeClock m_clock{kStart, 1};
    ScopedClockSource m_clockSource{m_clock};
    bool m_started = false;
};
