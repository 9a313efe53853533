#pragma once
// A fixture game of the text library's tests (fixtures/<name>) packed against this program's code
// manifest and started by the runner's own start-up, headless, in a scratch save area, on a fake
// clock that the frames advance; and the lines the library and the fixture wrote.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>

#include "LoaderTestSupport.h"
#include "ScratchSaveArea.h"
#include "platform/FakeClock.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Startup.h"

class TypesetGameTest : public LoaderTest {
protected:
    static constexpr int64_t kFrameMicroseconds = 16'667;

    explicit TypesetGameTest(const char* scratch) : m_scratch(scratch) {}
    void TearDown() override
    {
        Runtime_Reset(); // before the clock goes: the collector's thread reads it
        LoaderTest::TearDown();
    }

    static std::filesystem::path Fixture(const char* name) { return std::filesystem::path(TYPESET_FIXTURES) / name; }
    // The fixture packed and loaded headless: Startup_LoadGame's exit code (0: ready to start).
    int LoadFixture(const char* name)
    {
        g_Switches.gamePath =
            PackFixtureGame(Fixture(name), TWL_CODE_MANIFEST_PATH, m_scratch.Root() / "game").string();
        g_Switches.headless = true;
        return Startup_LoadGame();
    }
    // Up to frames frames of the started game, the clock moving a frame before each; how many ran.
    int RunFrames(int frames)
    {
        return RunGameFrames(frames, [&] { m_clock.Advance(kFrameMicroseconds); });
    }
    // The debug console's lines that begin with one of the prefixes, each ended by a line break.
    std::string LinesStartingWith(std::initializer_list<const char*> prefixes) const
    {
        std::string log;
        std::istringstream debug(Debug());
        for (std::string line; std::getline(debug, line);)
            for (const char* prefix : prefixes)
                if (line.rfind(prefix, 0) == 0) {
                    log += line + "\n";
                    break;
                }
        return log;
    }

    ScratchSaveArea m_scratch;
    FakeClock m_clock{1'000'000, 0};
    ScopedClockSource m_clockSource{m_clock};
};
