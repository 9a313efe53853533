// The vertex built-ins' registration: each checked and plain pair follows the release mode, so
// a writer given a buffer it cannot write raises in checked mode and returns quietly in release
// mode.
#include "runner/builtins/VertexBufferRegistration.h"

#include <gtest/gtest.h>

#include "../core/ValueTestSupport.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "draw/VertexBuffer.h"
#include "runner/builtins/ReleaseMode.h"

namespace {

std::string Raised(const char* name, std::vector<TestValue> args)
{
    try {
        CallBuiltinByName(name, args);
    } catch (const RuntimeError& error) {
        return error.what();
    }
    return "";
}

} // namespace

TEST(VertexBufferRegistration, TheWritersFollowTheReleaseMode)
{
    Code_Function_Free();
    RegisterVertexBufferFunctions();
    const auto write = [] {
        return Raised("vertex_position", {TestValue::Real(7), TestValue::Real(1), TestValue::Real(2)});
    };
    EXPECT_EQ(write(), "VERTEX BUILDER: Illegal vertex buffer specified.");
    Runner_SetReleaseMode(false);
    EXPECT_EQ(write(), "");
    EXPECT_EQ(Raised("vertex_submit", {TestValue::Real(7), TestValue::Real(4), TestValue::Real(-1)}), "");
    Runner_SetReleaseMode(true);
    EXPECT_EQ(Raised("vertex_submit", {TestValue::Real(7), TestValue::Real(4), TestValue::Real(-1)}),
              "vertex_submit: Illegal vertex buffer specified.");
    Runner_ResetReleaseMode();
    VertexBuffer_FreeAll();
    Code_Function_Free();
}
