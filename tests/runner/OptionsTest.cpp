/*
 * Checks how the game's options reach the runner's global state, from the packed options chunk and
 * from options.ini. The chunk tests write general info and options into an image, run the whole
 * loader on it and compare g_Options and the sleep margin with what was packed; the ini tests pass
 * text straight to Options_ReadIni. All of this state is global, so tests first set values that
 * differ from the expected ones, and those that load repeatedly call FreeGameData between loads.
 * Bad values follow one rule in both sources: report, skip and carry on.
 */
#include "runner/data/Options.h"

#include <gtest/gtest.h>

#include "LoaderTestSupport.h"
#include "core/Array.h"
#include "core/ErrorReport.h"
#include "lib/IniFile.h"
#include "runner/shell/WindowServices.h"

namespace {

class Options : public LoaderTest {
protected:
    // The format goes only into the general info, and Pack_WriteOptions is not told about it. Two
    // calls with different formats therefore load the same options data, and any difference comes
    // from how the loader reads it.
    bool LoadOptions(const PackOptions& options, uint8_t format = PACK_FORMAT_VERSION)
    {
        DataFileWriter file;
        PackGeneral general = TestGeneral();
        general.formatVersion = format;
        Pack_WriteGeneralInfo(file, general);
        Pack_WriteOptions(file, options);
        return Load(file.Finish());
    }
};

TEST_F(Options, CurrentLayoutRoundTrips)
{
    PackOptions input;
    input.fullscreen = true;
    // The booleans are a mix of true and false so that two flags swapped by the reader have a good
    // chance of showing up.
    input.audioGroups = true;
    input.showCursor = false;
    input.altEnterFullscreen = false;
    input.freezeWhenInactive = true;
    input.errorsFatal = true;
    input.collisionCompatibility = true;
    input.fileSandboxOff = true;
    input.copyOnWriteArrays = true;
    input.windowColour = 0x123456;
    // The version constants have a double role: they set the version numbers and also stay in the
    // list as ordinary constants. A constant with an empty name is kept with its value, so names
    // and values stay in step by index.
    input.constants = {{"difficulty", "hard"}, {"VersionMajor", "3"}, {"VersionMinor", "14"}, {"", "no name"}};
    ASSERT_TRUE(LoadOptions(input));

    const GameOptions& o = g_Options;
    EXPECT_TRUE(o.fullscreen);
    EXPECT_TRUE(o.audioGroups);
    EXPECT_FALSE(o.showCursor);
    EXPECT_FALSE(o.altEnterFullscreen);
    EXPECT_TRUE(o.freezeWhenInactive);
    EXPECT_TRUE(o.errorsFatal);
    EXPECT_TRUE(o.collisionCompatibility);
    EXPECT_TRUE(o.fileSandboxOff);
    EXPECT_TRUE(o.copyOnWriteArrays);
    // Loading also hands this option to the array code, which keeps its own setting; the field in
    // g_Options alone would not change how arrays behave.
    EXPECT_TRUE(Array_CopyOnWrite());
    EXPECT_EQ(o.windowColour, 0x123456u);
    EXPECT_EQ(Window_GetColour(), 0x123456u); // the getter gives the colour without alpha
    EXPECT_EQ(o.versionMajor, 3);
    EXPECT_EQ(o.versionMinor, 14);
    EXPECT_EQ(o.constantNames, (std::vector<std::string>{"difficulty", "VersionMajor", "VersionMinor", ""}));
    EXPECT_EQ(o.constantValues, (std::vector<std::string>{"hard", "3", "14", "no name"}));
    EXPECT_EQ(o.recorded.flags, 0x57C00u);
    EXPECT_EQ(o.recorded.value16, 100u);
    EXPECT_EQ(o.recorded.value56, 1u);
}

TEST_F(Options, OlderLayoutRoundTrips)
{
    PackOptions input;
    // Selects the other layout in the writer. The load call is the same, so the loader must
    // recognise the layout from the data.
    input.olderLayout = true;
    input.fullscreen = true;
    input.showCursor = false;
    input.freezeWhenInactive = true;
    input.errorsFatal = true;
    input.windowColour = 0x00FF00;
    input.constants = {{"lives", "3"}};
    g_Options.collisionCompatibility = true; // the older layout leaves it as it was
    ASSERT_TRUE(LoadOptions(input));
    EXPECT_TRUE(g_Options.fullscreen);
    EXPECT_FALSE(g_Options.showCursor);
    EXPECT_TRUE(g_Options.freezeWhenInactive);
    EXPECT_TRUE(g_Options.errorsFatal);
    EXPECT_EQ(g_Options.windowColour, 0x00FF00u);
    EXPECT_TRUE(g_Options.collisionCompatibility);
    EXPECT_EQ(g_Options.constantNames, std::vector<std::string>{"lives"});
}

TEST_F(Options, SpecialConstantsSetTheirOptionsAndLeaveTheList)
{
    // Names that start with "@@" are settings, not constants of the game, so kept counts only the
    // others. The colour follows C number notation: "0xFF0000" is 16711680, "255" is decimal, and
    // the leading zero makes "010" octal, which is 8.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> constants;
        uint32_t drawColour;
        int sleepMargin;
        size_t kept;
    } cases[] = {
        {"hexadecimal colour", {{"@@DrawColour", "0xFF0000"}}, 16711680u, 10, 0},
        {"decimal colour", {{"@@DrawColour", "255"}}, 255u, 10, 0},
        {"octal colour", {{"@@DrawColour", "010"}}, 8u, 10, 0},
        {"later sleep margin wins", {{"@@SleepMargin", "3"}, {"a", "b"}, {"@@SleepMargin", "7"}}, 0u, 7, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No row packs a margin of 10, so a 10 afterwards means that the load did not touch it. In
        // the last row both margins are applied in order, 3 and then 7, and only "a" remains in
        // the list.
        Clock_SetSleepMargin(10);
        g_Options.drawColour = g_Options.defaultDrawColour = 0;
        PackOptions input;
        input.constants = c.constants;
        ASSERT_TRUE(LoadOptions(input));
        EXPECT_EQ(g_Options.drawColour, c.drawColour);
        // The default colour must follow the current one, since both were set to 0 before the
        // load.
        EXPECT_EQ(g_Options.defaultDrawColour, c.drawColour);
        EXPECT_EQ(Clock_GetSleepMargin(), c.sleepMargin);
        EXPECT_EQ(g_Options.constantNames.size(), c.kept);
        FreeGameData();
    }
}

// One special constant that does not read is reported and left out; the chunk's other options,
// the other special constant and the constants list still apply.
TEST_F(Options, ABadSpecialConstantIsReportedAndSkipped)
{
    // Each row spoils one constant, and the fields say what must be left afterwards: the packed
    // value for the good constants and the value from before the load for the bad one.
    struct Case {
        const char* bad;
        int sleepMargin;      // what the good "@@SleepMargin" or the bad one leaves
        uint32_t drawColour;  // what the good "@@DrawColour" or the bad one leaves
        int32_t versionMajor; // 0: not set
    };
    // The values fail in different ways: a word, a negative colour, a colour wider than 32 bits,
    // an empty text, and a number followed by other characters. A partly numeric value such as
    // "5ms" is refused as a whole and not read as 5.
    const Case cases[] = {
        {"@@DrawColour=red", 2, 0x00FF00, 0},         {"@@DrawColour=-1", 2, 0x00FF00, 0},
        {"@@DrawColour=0x1FFFFFFFF", 2, 0x00FF00, 0}, {"@@SleepMargin=", 10, 0xFF0000, 0},
        {"@@SleepMargin=5ms", 10, 0xFF0000, 0},       {"VersionMajor=one", 2, 0xFF0000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad);
        const std::string text = c.bad;
        // The text is split at the first "=", so an entry that ends there gives an empty value.
        const std::string name = text.substr(0, text.find('='));
        const std::string value = text.substr(text.find('=') + 1);
        PackOptions input;
        input.showCursor = false;
        input.constants = {{"difficulty", "hard"}, {name, value}};
        // The good constants are added only where the row does not spoil the same name, otherwise
        // the good value would hide what the bad one leaves. For "@@DrawColour=red" the margin
        // becomes 2 and the colour stays 0x00FF00.
        if (name != "@@SleepMargin") input.constants.insert(input.constants.begin(), {"@@SleepMargin", "2"});
        if (name != "@@DrawColour") input.constants.insert(input.constants.begin(), {"@@DrawColour", "0xFF0000"});
        Clock_SetSleepMargin(10);
        g_Options.drawColour = g_Options.defaultDrawColour = 0x00FF00;
        g_Options.versionMajor = 0;
        // The error text grows over all rows. Searching from its present length keeps a message of
        // an earlier row from satisfying this one.
        const size_t reported = Errors().size();
        ASSERT_TRUE(LoadOptions(input));
        EXPECT_NE(Errors().find("\"" + name + "\" is not a number (\"" + value + "\"); it is skipped", reported),
                  std::string::npos)
            << Errors();
        EXPECT_FALSE(g_Options.showCursor); // the rest of the chunk applied
        EXPECT_EQ(Clock_GetSleepMargin(), c.sleepMargin);
        EXPECT_EQ(g_Options.drawColour, c.drawColour);
        EXPECT_EQ(g_Options.versionMajor, c.versionMajor);
        // A bad version is still a constant of the game; a special constant never is.
        EXPECT_EQ(g_Options.constantNames.front(), "difficulty");
        // With the bad VersionMajor the list holds it and "difficulty", so 2. In the other rows
        // every special constant is taken out and only "difficulty" is left.
        EXPECT_EQ(g_Options.constantNames.size(), name == "VersionMajor" ? 2u : 1u);
        FreeGameData();
    }
}

TEST_F(Options, AnotherLayoutVersionIsIgnoredWithoutFailing)
{
    PackOptions input;
    // The loader does not know this layout version and leaves the whole chunk unread, yet the load
    // succeeds. The cursor option keeps its default of true although false was packed, and no
    // constant arrives.
    input.layoutVersion = 1;
    input.showCursor = false;
    input.constants = {{"x", "y"}};
    ASSERT_TRUE(LoadOptions(input));
    EXPECT_TRUE(g_Options.showCursor);
    EXPECT_TRUE(g_Options.constantNames.empty());
}

TEST_F(Options, TheResetUndoesNoErrorsAndInAWindowKeepsFullscreenOff)
{
    // Two things are set up here that loading treats in opposite ways. The window switch outlasts
    // the load and overrules the packed fullscreen, while the error dialog option, turned off
    // below, is set back to true.
    g_Switches.inAWindow = true;
    ErrorReport_SetErrorDialogs(false);
    g_Options.showErrorDialog = false;
    PackOptions input;
    input.fullscreen = true;
    ASSERT_TRUE(LoadOptions(input));
    EXPECT_TRUE(g_Options.showErrorDialog);
    EXPECT_FALSE(g_Options.fullscreen);
}

TEST_F(Options, RecordedBit23NeedsFormatFive)
{
    PackOptions input;
    input.recordedFlags = OPTION_RECORDED_BIT23;
    // Formats 4 and 5 are the two sides of the boundary. The packed flag is the same both times,
    // but with format 4 it is dropped without failing the load.
    ASSERT_TRUE(LoadOptions(input, 4));
    EXPECT_EQ(g_Options.recorded.flags & OPTION_RECORDED_BIT23, 0u);
    FreeGameData();
    ASSERT_TRUE(LoadOptions(input, 5));
    EXPECT_EQ(g_Options.recorded.flags & OPTION_RECORDED_BIT23, OPTION_RECORDED_BIT23);
}

TEST_F(Options, IniKeysApply)
{
    // Debug mode starts on so that the Debug=0 key has something to turn off. The overlay flags
    // are a separate switch and must not be cleared along with it.
    g_Switches.debugMode = true;
    g_Switches.debugOverlayFlags = DEBUG_OVERLAY_ON;
    // The text mixes the forms the reader must accept: a comment line, spaces around "=", the word
    // True, both kinds of line ending, and 7 as a number other than 0 that counts as true.
    const auto ini = IniFile::FromText("; the runner's settings\n"
                                       "[DEFAULT]\n"
                                       "OrientLandscape = True\n"
                                       "OrientPortrait=0\n"
                                       "OrientPortraitFlipped=7\n"
                                       "Debug=0\n"
                                       "Trace=1\n"
                                       "[Windows]\r\n"
                                       "SleepMargin=4\r\n"
                                       "VertexBufferMethod=2\n");
    std::vector<std::string> skipped;
    Options_ReadIni(*ini, &skipped);
    EXPECT_TRUE(skipped.empty());
    EXPECT_TRUE(g_IniSettings.orientLandscape);
    // This key does not appear in the text, so the setting keeps its value of false and nothing is
    // reported.
    EXPECT_FALSE(g_IniSettings.orientLandscapeFlipped);
    EXPECT_FALSE(g_IniSettings.orientPortrait);
    EXPECT_TRUE(g_IniSettings.orientPortraitFlipped);
    EXPECT_EQ(g_IniSettings.vertexBufferMethod, 2);
    EXPECT_FALSE(g_Switches.debugMode);
    EXPECT_EQ(g_Switches.debugOverlayFlags, DEBUG_OVERLAY_ON); // the overlay -debug turned on stays
    EXPECT_TRUE(g_Switches.scriptTrace);
    EXPECT_EQ(Clock_GetSleepMargin(), 4);
}

TEST_F(Options, TheCommandLineWinsOverIniWindowsKeys)
{
    // These two switches record that the command line chose the values, so the matching ini keys
    // are passed over. The margin stays at 6, and the vertex buffer setting stays at 0 instead of
    // becoming 2.
    g_Switches.sleepMarginGiven = true;
    g_Switches.vertexBuffer = VertexBufferChoice::Multi;
    Clock_SetSleepMargin(6);
    const auto ini = IniFile::FromText("[Windows]\nSleepMargin=4\nVertexBufferMethod=2\n");
    std::vector<std::string> skipped;
    Options_ReadIni(*ini, &skipped);
    // A key that is overruled is not a bad key, so it must not be reported as skipped.
    EXPECT_TRUE(skipped.empty());
    EXPECT_EQ(Clock_GetSleepMargin(), 6);
    EXPECT_EQ(g_IniSettings.vertexBufferMethod, 0);
}

// Each value that is not of its kind is reported and skipped; every other key of the file applies.
TEST_F(Options, ABadIniValueIsReportedAndSkipped)
{
    const auto ini = IniFile::FromText("[DEFAULT]\nTrace=1\nDebug=yes\nOrientPortrait=sideways\n"
                                       "OrientLandscape=True\n[Windows]\nSleepMargin=4\nVertexBufferMethod=two\n");
    Clock_SetSleepMargin(10);
    std::vector<std::string> skipped;
    Options_ReadIni(*ini, &skipped);
    // The messages come in the order in which the reader asks for the keys, not in the order of
    // the file, where Debug stands first. Changing the order of the lookups changes this list.
    EXPECT_EQ(skipped, (std::vector<std::string>{
                           "options.ini: the value of Windows/VertexBufferMethod (\"two\") is not of its kind; it is "
                           "skipped",
                           "options.ini: the value of DEFAULT/OrientPortrait (\"sideways\") is not of its kind; it is "
                           "skipped",
                           "options.ini: the value of DEFAULT/Debug (\"yes\") is not of its kind; it is skipped"}));
    EXPECT_TRUE(g_Switches.scriptTrace);
    // A skipped value leaves the setting as it was, here false; "yes" does not count as true.
    EXPECT_FALSE(g_Switches.debugMode);
    EXPECT_TRUE(g_IniSettings.orientLandscape);
    EXPECT_FALSE(g_IniSettings.orientPortrait);
    EXPECT_EQ(g_IniSettings.vertexBufferMethod, 0);
    EXPECT_EQ(Clock_GetSleepMargin(), 4);
    // A sleep margin that does not read is skipped and named too.
    skipped.clear();
    Options_ReadIni(*IniFile::FromText("[Windows]\nSleepMargin=soon\n"), &skipped);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_NE(skipped[0].find("Windows/SleepMargin (\"soon\")"), std::string::npos);
    // The 4 comes from the first text. The failed second read neither changes it nor sets it back
    // to the 10 from the start.
    EXPECT_EQ(Clock_GetSleepMargin(), 4);
}

TEST_F(Options, ANegativeIniSleepMarginBecomesZero)
{
    // Starting from 10 makes sure that the 0 below comes from the ini value. "-5" is a proper
    // number, so it is raised to 0 without a report, unlike the text "soon", which is skipped.
    Clock_SetSleepMargin(10);
    const auto ini = IniFile::FromText("[Windows]\nSleepMargin=-5\n");
    std::vector<std::string> skipped;
    Options_ReadIni(*ini, &skipped);
    EXPECT_TRUE(skipped.empty());
    EXPECT_EQ(Clock_GetSleepMargin(), 0);
}

} // namespace
