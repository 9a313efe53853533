// Fonts by name and the font directory: the directory fixed once (a configured one gets its
// separator and is looked for), a font name that no loader registered, and the Krutidev tag.

#include "TypesetTestSupport.h"

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

// Checks two lookups that keep state between calls, the font directory and the name-to-record map,
// and the tag test on assets. The directory is computed on the first call and kept in a static
// member of the library function, so a case that wants another one goes through Configure, which
// sets the test's global pointer and clears that member.
class Fonts : public TypesetTest {
protected:
    void TearDown() override
    {
        // The pointer is a global that outlives the fixture; left set, it would configure the
        // directory for tests that run later.
        g_TypesetTestFontDirectory = nullptr;
        TypesetTest::TearDown();
    }
    // The directory not yet fixed, configured as directory (as a test build allows).
    static void Configure(const char* directory)
    {
        g_TypesetTestFontDirectory = directory;
        // Setting the pointer alone has no effect once a directory is fixed. Clearing the static
        // member makes the next call work it out again.
        Set(Statics(twl_Script___typeset_get_font_directory), n__font_directory, Undefined());
    }
};

TEST_F(Fonts, TheEmptyConfiguredDirectoryIsReturnedWithoutALine)
{
    for (int call = 0; call < 2; ++call) {
        EXPECT_TRUE(Run(twl_Script___typeset_get_font_directory) == ""_s);
        EXPECT_EQ(NewLines(), Lines{});
    }
    // The directory may already have been asked for while the game loaded, so the lines from that
    // time are searched too.
    for (const std::string& line : m_loadLines) EXPECT_EQ(line.find("font directory"), std::string::npos) << line;
}

TEST_F(Fonts, AConfiguredDirectoryGetsOneSeparatorAndIsFixedOnce)
{
    const std::string saveArea = GetGlobal(n_game_save_id).ToText();
    struct Row {
        const char* configured;
        const char* fixed;
    };
    // A backslash is added only where no separator ends the name; a forward slash counts as one
    // and is kept as it is.
    const Row rows[] = {{"fonts", "fonts\\"}, {"fonts/", "fonts/"}, {"fonts\\", "fonts\\"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.configured);
        Configure(row.configured);
        const std::string fixed = row.fixed;
        EXPECT_EQ(Run(twl_Script___typeset_get_font_directory).ToText(), fixed);
        EXPECT_EQ(NewLines(), (Lines{TypesetTrace("Using font directory \"" + fixed + "\""),
                                     TypesetTrace("Warning! Font directory \"" + fixed + "\" could not be found in \"" +
                                                  saveArea + "\"!")}));
        // Changed without Configure, so the static member still holds the first result and must
        // win over the new setting.
        g_TypesetTestFontDirectory = "elsewhere";
        EXPECT_EQ(Run(twl_Script___typeset_get_font_directory).ToText(), fixed) << "fixed on the first call";
        EXPECT_EQ(NewLines(), Lines{}) << "the lines and the warning come once";
    }
}

TEST_F(Fonts, AFontNameNoLoaderRegisteredRaises)
{
    const Value fonts = Run(twl_Script___typeset_get_font_data_map);
    const Value body = Struct({});
    Run(f_ds_map_set, fonts, "Body"_s, body);
    // A key whose value is undefined counts as unregistered and must raise like a key that is
    // absent.
    Run(f_ds_map_set, fonts, "Nothing"_s, Undefined());
    EXPECT_TRUE(Run(twl_Script___typeset_get_font_data, "Body"_s) == body);
    Run(f_ds_map_set, fonts, "Later"_s, body);
    EXPECT_TRUE(Run(twl_Script___typeset_get_font_data, "Later"_s) == body) << "the map itself is shared";
    for (const char* name : {"Title", "Nothing", "body"}) {
        SCOPED_TRACE(name);
        const std::string text = std::string("Font \"") + name + "\" not recognised";
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script___typeset_get_font_data, String(name)); }), TypesetError(text));
        EXPECT_EQ(NewLines(), TypesetErrorLog(text));
    }
}

TEST_F(Fonts, OnlyTheThreeExactKrutidevTagsCount)
{
    struct Row {
        const char* name;
        double object;
        bool krutidev;
    };
    // Capitals and an underscore each make a different tag; the one row that counts also shows
    // that other tags on the same asset do no harm.
    const Row rows[] = {
        {"\"Typeset Krutidev\" among others", 0, true},
        {"in capitals", 1, false},
        {"with an underscore", 2, false},
        {"no tags", 3, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(Run(twl_Script___typeset_asset_is_krutidev, Real(row.object), Real(0)) == Bool(row.krutidev));
    }
}

} // namespace
