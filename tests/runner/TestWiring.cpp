// Every runner test starts from a clean runtime (the one reset the shutdown uses) and from the
// runner program's own wiring, put back before each test, so a test overrides only the hooks it
// fakes and nothing it forgot to wire or clear passes unnoticed.

#include <gtest/gtest.h>

#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Wiring.h"

namespace {

class WiringListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        Runtime_Reset();
        Wiring_Install();
    }
};

class WiringEnvironment : public testing::Environment {
    void SetUp() override { testing::UnitTest::GetInstance()->listeners().Append(new WiringListener); }
    // The last test's world goes as the runner's shutdown lets it go, before the tables that
    // hold it are destroyed with the process.
    void TearDown() override { Runtime_Reset(); }
};

[[maybe_unused]] testing::Environment* const s_wiring = testing::AddGlobalTestEnvironment(new WiringEnvironment);

TEST(Wiring, TheRunnersWiringLeavesNoRequiredHookEmpty)
{
    for (const std::string& field : Wiring_MissingRequired()) ADD_FAILURE() << "empty after the wiring: " << field;
}

} // namespace
