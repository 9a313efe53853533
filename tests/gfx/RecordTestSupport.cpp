/*
 * Runs the graphics device on a back end that logs its calls, and turns that log into strings a
 * test can compare. The log and the test hooks are global, so both are emptied between tests. A
 * test makes its calls, takes the texts from the log and hands them to the matcher with the
 * expected list.
 */
#include "RecordTestSupport.h"

#include "gfx/GraphicsDevice.h"
#include "platform/Gpu.h"

void RecordedDeviceFixture::SetUp()
{
    GfxTest_ResetGraphicsState(kWidth, kHeight);
    g_GraphicsDevice.backEnd = "record";
    ASSERT_TRUE(GR_D3D_Init(nullptr, kWidth, kHeight, 0));
    Gpu_Recording().Clear();
}

void RecordedDeviceFixture::TearDown()
{
    GR_Shutdown();
    // Hooks and log are reset after the shutdown, so nothing that GR_Shutdown logs reaches the
    // next test.
    Gpu_TestHooks() = GpuTestHooks{};
    Gpu_Recording().Clear();
}

std::vector<std::string> RecordedDeviceFixture::TextsFromLast(const char* name) const
{
    const std::vector<GpuRecordedCall>& calls = Gpu_Recording().Calls();
    size_t start = 0;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].Name() == name) start = i;
    std::vector<std::string> texts;
    for (size_t i = start; i < calls.size(); ++i) texts.push_back(calls[i].text);
    return texts;
}

::testing::AssertionResult GfxTest_CallsMatch(const std::vector<std::string>& actual,
                                              const std::vector<std::string>& expected)
{
    bool same = actual.size() == expected.size();
    // A difference in size skips the loop, which keeps expected[i] in range.
    for (size_t i = 0; same && i < actual.size(); ++i) {
        const std::string& want = expected[i];
        bool prefix = want.size() >= 3 && want.compare(want.size() - 3, 3, "...") == 0;
        // For "srv#..." only the first 4 characters count, so "srv#7)" matches and a text shorter
        // than the prefix does not.
        same = prefix ? actual[i].compare(0, want.size() - 3, want, 0, want.size() - 3) == 0 : actual[i] == want;
    }
    if (same) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "calls differ\n  actual:\n";
    for (const std::string& text : actual) failure << "    " << text << "\n";
    failure << "  expected:\n";
    for (const std::string& text : expected) failure << "    " << text << "\n";
    return failure;
}
