#pragma once
// A packed game of the library's fixtures started by the runner's own start-up and frame functions
// in the test program: its scratch folder and save area, the fake clock the frames move by
// kFrameMicroseconds, and the runtime reset before the clock goes (the collector's thread reads it).

#include <gtest/gtest.h>

#include <cstdint>

#include "LoaderTestSupport.h"
#include "ScratchSaveArea.h"
#include "platform/FakeClock.h"
#include "runner/shell/RuntimeReset.h"

class InputLibGameTest : public LoaderTest {
protected:
    explicit InputLibGameTest(const char* game) : m_scratch(game) {}
    void TearDown() override
    {
        Runtime_Reset();
        LoaderTest::TearDown();
    }

    static constexpr int64_t kFrameMicroseconds = 16'667;

    ScratchSaveArea m_scratch;
    FakeClock m_clock{1'000'000, 0};
    ScopedClockSource m_clockSource{m_clock};
};
