/*
 * Checks opening shared libraries by system name, finding functions in them and filling a struct
 * of function pointers. The first two tests drive SharedLibraries directly: Open takes a list of
 * names, Find looks a symbol up, and Error gives the reason after either fails. The last test
 * hands SharedLibraryTable a list and a fill function, then reads back the functions or the error
 * text.
 */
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
    // The first name opens and the second does not: one missing library fails the whole call, and
    // the error has to name that one.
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
    // The member and the symbol are given separately, so the symbol looked up may differ from the
    // member's name.
    EXPECT_TRUE(TWL_FIND_FUNCTION(table, libraries, strlen, "strlen"));
    EXPECT_FALSE(TWL_FIND_FUNCTION(table, libraries, missing, "twl_missing"));
    EXPECT_EQ(table.missing, nullptr);
    EXPECT_NE(libraries.Error().find("twl_missing"), std::string::npos);
}

struct LengthTable {
    size_t (*strlen)(const char*) = nullptr;
};

bool FillLength(SharedLibraries& libraries, LengthTable& table)
{
    return TWL_FIND_FUNCTION(table, libraries, strlen, "strlen");
}

TEST(SharedLibraryTable, GivesTheFunctionsOrWhyNot)
{
    const SharedLibraryTable<LengthTable> found({"libc.so.6"}, FillLength);
    // Set beforehand so that the check after Opened shows that success leaves the caller's text
    // alone.
    std::string error = "untouched";
    ASSERT_TRUE(found.Opened(&error));
    EXPECT_EQ(error, "untouched");
    EXPECT_EQ(found.Functions().strlen("abc"), 3u);

    const SharedLibraryTable<LengthTable> missing({"libtwl-no-such-library.so.1"}, FillLength);
    EXPECT_FALSE(missing.Opened(&error));
    EXPECT_NE(error.find("libtwl-no-such-library.so.1"), std::string::npos) << error;
    // The table can still be read after a failure; its pointers are null then, so test Opened
    // before calling through them.
    EXPECT_EQ(missing.Functions().strlen, nullptr);
    EXPECT_FALSE(missing.Opened(nullptr));

    // Here the library opens and the lookup fails, so the reason comes from the fill function and
    // must reach Opened too.
    const SharedLibraryTable<LengthTable> lacking({"libc.so.6"}, [](SharedLibraries& libraries, LengthTable& table) {
        return TWL_FIND_FUNCTION(table, libraries, strlen, "twl_no_such_function");
    });
    EXPECT_FALSE(lacking.Opened(&error));
    EXPECT_NE(error.find("twl_no_such_function"), std::string::npos) << error;
}

} // namespace
