// The tracer check that decides whether an error breaks into a debugger.

#include <gtest/gtest.h>

#include "platform/Debugger.h"

namespace {

TEST(Debugger, ATracerIsNamedByANonZeroTracerPid)
{
    const struct {
        const char* name;
        const char* status;
        bool attached;
    } cases[] = {
        {"traced", "Name:\tgame\nState:\tR\nTracerPid:\t4711\nUid:\t1000\n", true},
        {"not traced", "Name:\tgame\nTracerPid:\t0\n", false},
        {"no tracer line", "Name:\tgame\nPid:\t12\n", false},
        {"a look-alike inside a line", "Name:\tTracerPid: 9\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Debugger_StatusNamesTracer(c.status), c.attached);
    }
    // The tests run untraced, so nothing that asks breaks into a debugger.
    EXPECT_FALSE(Debugger_IsAttached());
}

} // namespace
