// Start-up: the global script of __typeset_system starts the library once, which writes the banner
// and the verbose line, starts one frame-unit time source of period 1 that drives the collector,
// and makes the singletons; later calls return at once. A runtime whose time sources raise ends
// start-up with the library's error. (A public function that starts the library before the system
// file's global script runs is played in the system fixture, SystemGameTest.cpp.)

#include "TypesetTestSupport.h"

#include "core/Error.h"
#include "core/FunctionTable.h"
#include "runner/world/TimeSource.h"

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

using Startup = TypesetTest;

const Lines kStartLines = {"Typeset: Welcome to Typeset! This is version 8.2.0, 2023-01-13",
                           "Typeset: Verbose mode is off, set TYPESET_VERBOSE to <true> to see more information"};

TWL_BUILTIN(F_TimeSourcesMissing)
{
    static_cast<void>(result);
    Error_RaiseMessage("time sources are not here");
}

TEST_F(Startup, TheLibraryStartsOnceWithItsBannerAndOneTimeSource)
{
    EXPECT_EQ(m_loadLines, kStartLines);
    EXPECT_EQ(TimeSource_CountInUse(), 1);
    EXPECT_TRUE(StateMember(n___frames) == Real(0)) << "no tick before the first time-source stage";
    const Value state = State();
    const Value colours = Run(twl_Script___typeset_config_colours);
    const Value buffer = Run(twl_Script___typeset_get_buffer_a);
    Run(twl_Script___typeset_initialize);
    Run(twl_Script___typeset_initialize);
    EXPECT_EQ(NewLines(), Lines{}) << "a second call logs nothing";
    EXPECT_EQ(TimeSource_CountInUse(), 1) << "and makes no second time source";
    EXPECT_TRUE(State() == state);
    EXPECT_TRUE(Run(twl_Script___typeset_config_colours) == colours);
    EXPECT_TRUE(Run(twl_Script___typeset_get_buffer_a) == buffer);
    // The time source fires once a game step and runs the collector.
    for (int step = 1; step <= 3; ++step) {
        TimeSources_Update();
        EXPECT_TRUE(StateMember(n___frames) == Real(step));
    }
}

TEST_F(Startup, StartUpMakesTheSingletonsAndFillsTheTables)
{
    EXPECT_EQ(Run(f_ds_map_size, Run(twl_Script___typeset_get_effects_map)).ToInt32(), 20);
    EXPECT_EQ(Run(f_ds_map_size, Run(twl_Script___typeset_get_typewriter_events_map)).ToInt32(), 4);
    EXPECT_EQ(Run(f_ds_map_size, Run(twl_Script___typeset_get_macros_map)).ToInt32(), 0);
    EXPECT_EQ(Length(Run(twl_Script___typeset_get_anim_properties)), 21);
    EXPECT_TRUE(Run(twl_Script___typeset_get_font_directory) == ""_s);
    // The global script bound the system file's fifteen functions and ran the project's fonts.
    EXPECT_TRUE(Run(f_is_method, GetGlobal(n___typeset_initialize)));
    EXPECT_TRUE(Run(f_is_method, GetGlobal(n___typeset_matrix_inverse)));
}

TEST_F(Startup, TimeSourcesThatRaiseEndStartUpWithTheLibrarysError)
{
    Function_Replace("time_source_create", F_TimeSourcesMissing);
    Set(Statics(twl_Script___typeset_initialize), n__initialized, Bool(false));
    const std::string text = "Versions earlier than Tarnwick 2022 LTS are not supported";
    EXPECT_EQ(ErrorOf([] { Run(twl_Script___typeset_initialize); }), TypesetError(text));
    // The start lines, the error's value traced (the exception struct, its long message over
    // several lines), then the library's error.
    const Lines lines = NewLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 2), kStartLines);
    std::string traced;
    for (size_t i = 2; i + 1 < lines.size(); ++i) traced += lines[i] + "\n";
    // The struct's members come in the order of its member table, which no one fixes.
    EXPECT_EQ(traced.rfind("Typeset: { ", 0), 0u) << traced;
    EXPECT_NE(traced.find("script : \"twl_Script___typeset_initialize\""), std::string::npos) << traced;
    EXPECT_NE(traced.find("message : \"time sources are not here\""), std::string::npos) << traced;
    EXPECT_EQ(Lines(lines.end() - 1, lines.end()), TypesetErrorLog(text));
    EXPECT_EQ(TimeSource_CountInUse(), 1) << "nothing more was made";
}

} // namespace
