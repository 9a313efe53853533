// The vertex built-ins' registration: each checked and plain pair follows the release mode, so
// a writer given a buffer it cannot write raises in checked mode and returns quietly in release
// mode.
#include "runner/builtins/VertexBufferRegistration.h"

#include <gtest/gtest.h>

#include "../core/ValueTestSupport.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "draw/VertexBuffer.h"
#include "runner/builtins/PlatformBuiltins.h"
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

// The routine the function table holds for a name now.
BuiltinFunction Installed(const char* name)
{
    int32_t id = -1, argc = 0;
    FunctionEntry* entry = nullptr;
    BuiltinFunction function = nullptr;
    if (!Code_Function_Find(name, &id) || !Code_Function_GetEntry(id, &entry, &function, &argc)) return nullptr;
    return function;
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

// Scripts switch through the built-in: a flag of 0.5 or more installs every plain form, one below
// 0.5 every checked form again.
TEST(VertexBufferRegistration, TwlReleaseModeSwitchesEveryPair)
{
    Code_Function_Free();
    Function_Add("twl_release_mode", F_ReleaseMode, 1, 0);
    RegisterVertexBufferFunctions();
    size_t count = 0;
    const VertexBuiltinPair* pairs = VertexBuffer_ReleaseModePairs(&count);
    ASSERT_EQ(count, 14u);
    const auto expectEvery = [&](bool checked, const char* when) {
        for (size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(std::string(pairs[i].name) + " " + when);
            EXPECT_NE(pairs[i].checked, pairs[i].plain);
            EXPECT_EQ(Installed(pairs[i].name), checked ? pairs[i].checked : pairs[i].plain);
        }
    };
    expectEvery(true, "at start");
    for (const auto& [flag, checked] :
         {std::pair{1.0, false}, std::pair{0.4, true}, std::pair{0.5, false}, std::pair{0.0, true}}) {
        std::vector<TestValue> args{TestValue::Real(flag)};
        CallBuiltinByName("twl_release_mode", args);
        expectEvery(checked, ("after twl_release_mode(" + std::to_string(flag) + ")").c_str());
    }
    Runner_ResetReleaseMode();
    VertexBuffer_FreeAll();
    Code_Function_Free();
}
