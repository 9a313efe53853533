/*
 * Runs Path_GetDirectory over a table of names, with and without the closing separator.
 */
#include "core/Path.h"

#include <gtest/gtest.h>

TEST(Path, GetDirectory)
{
    // The cut is at the last slash or backslash, whichever comes later; "/c.txt" without its
    // separator therefore gives an empty text, the same as a name without a directory.
    struct Case {
        const char* name;
        const char* fileName;
        bool withSeparator;
        const char* expected;
    } cases[] = {
        {"no separator", "save.ini", true, ""},
        {"no separator, without", "save.ini", false, ""},
        {"slash then backslash, with", "a/b\\c.txt", true, "a/b\\"},
        {"slash then backslash, without", "a/b\\c.txt", false, "a/b"},
        {"leading slash only, with", "/c.txt", true, "/"},
        {"leading slash only, without", "/c.txt", false, ""},
        {"trailing separator", "dir/", false, "dir"},
        {"empty", "", true, ""},
        {"UTF-8 names", "caf\xc3\xa9/\xe2\x82\xac.txt", true, "caf\xc3\xa9/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Path_GetDirectory(c.fileName, c.withSeparator), c.expected);
    }
}
