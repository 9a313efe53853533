#include "platform/SharedLibraries.h"

#include <gtest/gtest.h>

namespace {

TEST(SharedLibraries, OpensBySystemNameAndFindsInEachInTurn)
{
    SharedLibraries libraries;
    ASSERT_TRUE(libraries.Open({"libm.so.6", "libc.so.6"})) << libraries.Error();
    // strlen lies in the second library only; cos in the first.
    using Length = size_t (*)(const char*);
    auto length = reinterpret_cast<Length>(libraries.Find("strlen"));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("four"), 4u);
    EXPECT_NE(libraries.Find("cos"), nullptr);
}

TEST(SharedLibraries, MissingLibrariesAndSymbolsAreReported)
{
    SharedLibraries missing;
    EXPECT_FALSE(missing.Open({"libc.so.6", "libtwl-no-such-library.so.1"}));
    EXPECT_NE(missing.Error().find("libtwl-no-such-library.so.1"), std::string::npos) << missing.Error();

    SharedLibraries libraries;
    ASSERT_TRUE(libraries.Open({"libc.so.6"}));
    EXPECT_EQ(libraries.Find("twl_no_such_symbol"), nullptr);
    EXPECT_NE(libraries.Error().find("twl_no_such_symbol"), std::string::npos) << libraries.Error();

    // A table filled from a list stops at the first missing function and says which.
    struct {
        size_t (*strlen)(const char*) = nullptr;
        int (*missing)() = nullptr;
    } table;
    EXPECT_TRUE(TWL_FIND_FUNCTION(table, libraries, strlen, "strlen"));
    EXPECT_FALSE(TWL_FIND_FUNCTION(table, libraries, missing, "twl_missing"));
    EXPECT_EQ(table.missing, nullptr);
    EXPECT_NE(libraries.Error().find("twl_missing"), std::string::npos);
}

} // namespace
