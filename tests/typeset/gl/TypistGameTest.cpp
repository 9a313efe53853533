// The typist fixture (fixtures/typist) packed against this program's code manifest and run by the
// runner's own start-up and frame functions on a fake clock (16,666 µs a frame), the window under
// SDL's offscreen driver, GL on llvmpipe and sound on SDL's dummy driver: a line typed in by a
// typist through its pause, delay, speed change, typing sound and custom event, then skipped. The
// fixture's lines (the head each frame, the events as they happen) and the typing sounds (logged
// from the play calls themselves, with their frames and pitches, the library's generator seeded)
// equal the golden file; the screens of frames 10, 40 and 90 match their references
// (typist_runner.sh plays the fixture in the runner program).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "ScratchSaveArea.h"
#include "TypesetGlGame.h"
#include "TypistNames.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "platform/FakeClock.h"
#include "runner/shell/MainLoop.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kStart = 1'000'000;
constexpr int64_t kFrameMicroseconds = 16'666;
constexpr int kFrames = 160;
// The seed the library's generator is given once the game has started.
constexpr double kSeed = 20230113;

TWL_NAME(_lcg);

BuiltinFunction g_playSound = nullptr;
BuiltinFunction g_soundPitch = nullptr;

std::string Frame()
{
    return twl::GetGlobal(typist_fixture::n_typist_frames).ToText();
}

// The play calls, logged as they are made and then made.
TWL_BUILTIN(Logged_audio_play_sound)
{
    ShowDebugMessage_Fast(twl::String(("sound: frame " + Frame() + ": play " + twl::Value::CopyOf(&args[0]).ToText() +
                                       " priority " + twl::Value::CopyOf(&args[1]).ToText())
                                          .c_str()));
    g_playSound(result, self, other, argc, args);
}
TWL_BUILTIN(Logged_audio_sound_pitch)
{
    char pitch[32];
    std::snprintf(pitch, sizeof pitch, "%.6f", RValue_ToReal(&args[1]));
    ShowDebugMessage_Fast(twl::String(("sound: frame " + Frame() + ": pitch " + pitch).c_str()));
    g_soundPitch(result, self, other, argc, args);
}

BuiltinFunction Replace(const char* name, BuiltinFunction with)
{
    FunctionEntry* entry = nullptr;
    if (!Code_Function_GetEntry(Function_FindBuiltin(name), &entry)) {
        ADD_FAILURE() << name << " is no built-in";
        return nullptr;
    }
    const BuiltinFunction original = entry->function;
    Function_Replace(name, with);
    return original;
}

class TypistGame : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        GfxTest_Window();
    }
    void TearDown() override
    {
        if (g_playSound) Function_Replace("audio_play_sound", g_playSound);
        if (g_soundPitch) Function_Replace("audio_sound_pitch", g_soundPitch);
        g_playSound = g_soundPitch = nullptr;
        if (m_started) Runner_Shutdown();
        LoaderTest::TearDown();
    }
    // Once the runner has registered its built-ins, the play calls go through the logging ones.
    static void LogPlayCalls()
    {
        g_playSound = Replace("audio_play_sound", Logged_audio_play_sound);
        g_soundPitch = Replace("audio_sound_pitch", Logged_audio_sound_pitch);
    }

    // The debug lines of the fixture ("typist: ") and of the play calls ("sound: ").
    std::string FixtureLines() const
    {
        std::string lines;
        std::istringstream debug(Debug());
        for (std::string line; std::getline(debug, line);)
            if (line.rfind("typist: ", 0) == 0 || line.rfind("sound: ", 0) == 0) lines += line + "\n";
        return lines;
    }

    ::testing::AssertionResult Screen(int frame)
    {
        const std::string name = "frame_" + std::to_string(frame);
        return TypesetGl_CompareSavedScreen(m_scratch.SaveArea("typeset_typist") / (name + ".png"),
                                            "../typist/" + name);
    }

    ScratchSaveArea m_scratch{"typeset_typist"};
    FakeClock m_clock{kStart, 1};
    ScopedClockSource m_clockSource{m_clock};
    bool m_started = false;
};

TEST_F(TypistGame, TheLineIsTypedThroughItsEventsAndDrawsAsTheReferencesShow)
{
    const fs::path fixture = fs::path(TYPESET_FIXTURES) / "typist";
    ASSERT_NO_FATAL_FAILURE(TypesetGl_StartFixture(fixture, m_scratch.Root() / "game", &m_started)) << Errors();
    LogPlayCalls();
    ASSERT_TRUE(g_playSound && g_soundPitch);
    // The generator seeds itself from the wall clock on its first call; the pitches repeat from here.
    twl::Call(twl_Script___typeset_random, GlobalObject, GlobalObject);
    twl::Set(GetScriptStaticObject(twl::FunctionIdOf(twl_Script___typeset_random)), n__lcg, twl::Real(kSeed));
    for (int frame = 1; frame <= kFrames && g_RunState == 1; ++frame) {
        m_clock.Set(kStart + frame * kFrameMicroseconds);
        RunFrame();
    }
    EXPECT_EQ(FixtureLines(), ReadWholeFile(fixture / "expected.log"));
    for (int frame : {10, 40, 90}) EXPECT_TRUE(Screen(frame));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

} // namespace
