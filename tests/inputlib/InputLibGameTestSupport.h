#pragma once
// A packed game of the library's fixtures started by the runner's own start-up and frame functions
// in the test program: its scratch folder and save area, the fake clock the frames move by
// kFrameMicroseconds, and the runtime reset before the clock goes (the collector's thread reads it).

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

#include "LoaderTestSupport.h"
#include "ScratchSaveArea.h"
#include "platform/FakeClock.h"
#include "runner/shell/GameWindow.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/world/FrameClock.h"

class InputLibGameTest : public LoaderTest {
protected:
    explicit InputLibGameTest(const char* game) : m_scratch(game) {}
    void TearDown() override
    {
        Runtime_Reset();
        LoaderTest::TearDown();
    }

    static constexpr int64_t kFrameMicroseconds = 16'667;

    // The started game's frames, unpaced, each a frame on the fake clock, until the game ends or
    // most have run: afterStep(n) once frame n has run and before the window's messages are read,
    // so that what it sends is the next frame's input. The number of frames run.
    int PlayFrames(int most, const std::function<void(int step)>& afterStep = {})
    {
        g_FrameClock.pacingOn = false;
        int frames = 0;
        for (; frames < most && g_RunState == 1; ++frames) {
            m_clock.Advance(kFrameMicroseconds);
            RunFrame();
            if (afterStep) afterStep(frames + 1);
            ProcessMessages();
        }
        return frames;
    }

    ScratchSaveArea m_scratch;
    FakeClock m_clock{1'000'000, 0};
    ScopedClockSource m_clockSource{m_clock};
};

// The game's lines (those beginning with prefix), and the library's once the game has logged ready.
inline std::string GameLinesOnceReady(const std::string& text, const std::string& prefix, const std::string& ready)
{
    std::string lines;
    bool isReady = false;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) {
            lines += line + "\n";
            isReady = isReady || line == ready;
        } else if (isReady && line.rfind("Input: ", 0) == 0) {
            lines += line + "\n";
        }
    }
    return lines;
}
