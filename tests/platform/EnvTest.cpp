/*
 * Sets variables in the process environment and checks that the lookup returns their UTF-8 bytes
 * unchanged, telling an empty variable from one that is not set.
 */
#include "platform/Env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

std::string Read(const char* name, bool* found)
{
    // The caller owns the returned string and releases it with free, not delete.
    std::unique_ptr<char, decltype(&std::free)> value(Env_GetVariableUTF8(name), &std::free);
    *found = value != nullptr;
    // Null and an empty value both come back as "", so only found tells them apart.
    return value ? value.get() : "";
}

} // namespace

TEST(Env, ReadsVariablesAsUTF8Copies)
{
    ASSERT_EQ(setenv("RUNNER_ENV_TEST", "caf\xc3\xa9 \xe2\x82\xac", 1), 0);
    ASSERT_EQ(setenv("RUNNER_ENV_EMPTY", "", 1), 0);
    // The name could be inherited from the shell that started the tests.
    unsetenv("RUNNER_ENV_MISSING");

    struct Case {
        const char* name;
        bool found;
        const char* value;
    } cases[] = {
        {"RUNNER_ENV_TEST", true, "caf\xc3\xa9 \xe2\x82\xac"},
        {"RUNNER_ENV_EMPTY", true, ""},
        {"RUNNER_ENV_MISSING", false, ""},
        {"runner_env_test", false, ""}, // names are case-sensitive here
        {nullptr, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        bool found = false;
        EXPECT_EQ(Read(c.name, &found), c.value);
        EXPECT_EQ(found, c.found);
    }
    unsetenv("RUNNER_ENV_TEST");
    unsetenv("RUNNER_ENV_EMPTY");
}
