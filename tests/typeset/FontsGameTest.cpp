// The fonts fixture (fixtures/fonts, DejaVu Sans baked by the packer) packed against this
// program's code manifest and started by the runner's own start-up, headless: the log of its one
// instance equals the golden file (fonts_runner.sh plays the same game in the runner program).
// The second fixture (fixtures/fonts_msdf), whose MSDF tag stands on a font asset, stops the
// start-up's font sweep with the library's error.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "LoaderTestSupport.h"
#include "ScratchSaveArea.h"
#include "ScriptLibraryTestSupport.h"
#include "platform/FakeClock.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Startup.h"
#include "script/Value.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kFrameMicroseconds = 16'667;

class FontsGame : public LoaderTest {
protected:
    void TearDown() override
    {
        Runtime_Reset(); // before the clock goes: the collector's thread reads it
        LoaderTest::TearDown();
    }
    // The lines of the debug console the library and the fixture wrote.
    std::string Log()
    {
        std::string log;
        std::istringstream debug(Debug());
        for (std::string line; std::getline(debug, line);)
            if (line.rfind("fonts: ", 0) == 0 || line.rfind("Typeset", 0) == 0) log += line + "\n";
        return log;
    }

    ScratchSaveArea m_scratch{"typeset_fonts"};
    FakeClock m_clock{1'000'000, 0};
    ScopedClockSource m_clockSource{m_clock};
};

TEST_F(FontsGame, TheProjectsFontsLogTheGoldenLines)
{
    const fs::path fixture = fs::path(TYPESET_FIXTURES) / "fonts";
    g_Switches.gamePath = PackFixtureGame(fixture, TWL_CODE_MANIFEST_PATH, m_scratch.Root() / "game").string();
    g_Switches.headless = true;
    ASSERT_EQ(Startup_LoadGame(), 0) << Errors();
    Run_Start();
    EXPECT_EQ(RunGameFrames(5, [&] { m_clock.Advance(kFrameMicroseconds); }), 1) << "the first step ends the game";
    EXPECT_EQ(Log(), ReadWholeFile(fixture / "expected.log"));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

TEST_F(FontsGame, AnMsdfTagOnAFontAssetStopsTheSweep)
{
    const fs::path fixture = fs::path(TYPESET_FIXTURES) / "fonts_msdf";
    g_Switches.gamePath = PackFixtureGame(fixture, TWL_CODE_MANIFEST_PATH, m_scratch.Root() / "game").string();
    g_Switches.headless = true;
    const std::string text = "\"typeset msdf\" tag should only be applied to sprite assets (\"fnt_tagged\" had the tag)";
    std::string message = "(no error)";
    try {
        Startup_LoadGame();
    } catch (const PTTWLException& error) {
        message = twl::Value::CopyOf(&error.GetValue()).ToText();
    }
    EXPECT_NE(message.find("Typeset:\n" + text + "\n "), std::string::npos) << message;
    EXPECT_NE(Debug().find("Typeset 8.2.0: " + text + "\n"), std::string::npos) << Debug();
}

} // namespace
