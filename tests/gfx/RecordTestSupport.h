#pragma once
// RecordTestSupport: the graphics device started on the recording back end, without a window
// or a GL context, so tests can compare the exact calls, vertices and states it sends.

#include "GfxTestCommon.h"
#include "platform/GpuRecording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// GR_D3D_Init on the "record" back end at the start of each test, GR_Shutdown at its end; the
// log is cleared once start-up is done.
class RecordedDeviceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CGpuRecording& Log() { return Gpu_Recording(); }
    // The texts of the calls from the last one with this name onwards (every call when none has it).
    std::vector<std::string> TextsFromLast(const char* name) const;

    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;
};

// The calls' texts against the expected ones, one for one: an expected text ending in "..."
// matches every text that begins with the part before it. On failure both lists are shown.
::testing::AssertionResult GfxTest_CallsMatch(const std::vector<std::string>& actual,
                                              const std::vector<std::string>& expected);
