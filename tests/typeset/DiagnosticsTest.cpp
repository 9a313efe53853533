// The library's three reporters: a trace joins its pieces behind "Typeset: " (reals with four
// decimals), an error logs "Typeset 8.2.0: " with continuation lines indented by ten spaces and
// raises "Typeset:\n", the text and "\n "; a loud report logs and shows a message box, which a
// headless run answers through the dialogs' headless path.

#include "TypesetTestSupport.h"

#include <functional>
#include <memory>

#include "input/Dialogs.h"
#include "platform/Dialog.h"

using namespace twl;
using namespace typeset;
using namespace typeset_tests;

namespace {

using Diagnostics = TypesetTest;

// Each call is wrapped in a function so it runs inside the loop, where its log line can be matched
// to its own row.
TEST_F(Diagnostics, ATraceJoinsItsPiecesRealsWithFourDecimals)
{
    struct Row {
        const char* name;
        std::function<void()> trace;
        const char* line;
    };
    // The kind of number decides its form: Real(12) prints 12.0000, Int64(12) prints 12, and true
    // prints 1. Rounding goes to the nearest fourth decimal, so 1234.56789 ends in .5679.
    const Row rows[] = {
        {"no pieces", [] { Run(twl_Script___typeset_trace); }, "Typeset: "},
        {"a real", [] { Run(twl_Script___typeset_trace, "Loaded in "_s, Real(12), "ms"_s); },
         "Typeset: Loaded in 12.0000ms"},
        {"a 64-bit integer", [] { Run(twl_Script___typeset_trace, "Loaded in "_s, Int64(12), "ms"_s); },
         "Typeset: Loaded in 12ms"},
        {"no separator", [] { Run(twl_Script___typeset_trace, "a"_s, "b"_s); }, "Typeset: ab"},
        {"reals rounded to four places",
         [] { Run(twl_Script___typeset_trace, Real(3), " "_s, Real(-0.5), " "_s, Real(1234.56789)); },
         "Typeset: 3.0000 -0.5000 1234.5679"},
        {"a bool and undefined", [] { Run(twl_Script___typeset_trace, Bool(true), " "_s, Undefined()); },
         "Typeset: 1 undefined"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.trace();
        EXPECT_EQ(NewLines(), Lines{row.line});
    }
}

TEST_F(Diagnostics, AnErrorLogsIndentedLinesAndRaisesTheTextBetweenItsPrefixAndSuffix)
{
    // The log and the raised text are kept apart because only the log is split into lines, carries
    // the version and is indented.
    struct Row {
        const char* name;
        std::function<void()> error;
        Lines log;
        std::string raised;
    };
    // A line break at the end still starts another log line, made of the ten spaces alone, and
    // stays in the raised text before the closing line break and space. Numbers here follow
    // string(), so 0.5 is 0.50 and 12 has no decimals, unlike in a trace.
    const Row rows[] = {
        {"three pieces",
         [] { Run(twl_Script___typeset_error, "Font \""_s, "x"_s, "\" not recognised"_s); },
         {"Typeset 8.2.0: Font \"x\" not recognised"},
         "Typeset:\nFont \"x\" not recognised\n "},
        {"two lines",
         [] { Run(twl_Script___typeset_error, "line one\nline two"_s); },
         {"Typeset 8.2.0: line one", "          line two"},
         "Typeset:\nline one\nline two\n "},
        {"no pieces", [] { Run(twl_Script___typeset_error); }, {"Typeset 8.2.0: "}, "Typeset:\n\n "},
        {"a trailing line break",
         [] { Run(twl_Script___typeset_error, "end\n"_s); },
         {"Typeset 8.2.0: end", "          "},
         "Typeset:\nend\n\n "},
        {"numbers as string() gives them",
         [] { Run(twl_Script___typeset_error, Real(12), " "_s, Real(0.5)); },
         {"Typeset 8.2.0: 12 0.50"},
         "Typeset:\n12 0.50\n "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ErrorOf(row.error), row.raised);
        EXPECT_EQ(NewLines(), row.log);
    }
}

TEST_F(Diagnostics, AnErrorIsCaughtByTheCallersTryAfterItsLogLine)
{
    Value caught;
    // The handler copies the error out, so its message can be checked once Try has returned;
    // catching it doesn't remove the line already logged.
    Try([&] { Run(twl_Script___typeset_error, "late"_s); }, [&](const Value& error) { caught = error; });
    EXPECT_EQ(NewLines(), Lines{"Typeset 8.2.0: late"});
    EXPECT_EQ(Get(caught, n_message).ToText(), "Typeset:\nlate\n ");
}

TEST_F(Diagnostics, ALoudReportLogsAndShowsTheSameTextAnsweredHeadless)
{
    const std::unique_ptr<IDialogBackEnd> headless = Dialog_MakeHeadless();
    // The dialogs are given a raw pointer, so the back end must outlive its use; it is unset
    // below, before the unique_ptr destroys it.
    Dialogs_SetBackEnd(headless.get());
    Run(twl_Script___typeset_loud, "x"_s, Real(2));
    Dialogs_SetBackEnd(nullptr);
    // The report's line break splits it into two log lines without indentation, its real has four
    // decimals as in a trace, and the third line comes from the dialog.
    EXPECT_EQ(NewLines(), (Lines{"Typeset:", "x2.0000", "Headless message dialog answered OK"}));
}

} // namespace
