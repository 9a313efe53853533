// State names, the current state and the history's storage.

#include "StateKitTestSupport.h"

using namespace twl;
using namespace statekit;
using namespace statekit_tests;

namespace {

using StateNames = StateKitTest;

// Checks four low-level parts of the machine by calling its internal methods directly: the name
// check, the lookup of a defined state, the choice of the current state and the trimming of the
// history. Each test builds its machine with NewMachine, calls through Do, and reads fields with
// Member or overwrites them with Set to force a situation. The name and history tests also read
// back what the call left behind: logged lines or stored names.
TEST_F(StateNames, ANameIsANonEmptyStringThatIsNeitherSpecialName)
{
    NewMachine("idle"_s);
    struct Case {
        const char* name;
        Value value;
        std::string report; // empty: the name is valid
    };
    const Case cases[] = {
        {"a name", "idle"_s, ""},
        {"the empty string", ""_s, "State name should be a non-empty string."},
        {"a number", Real(3), "State name should be a non-empty string."},
        {"undefined", Undefined(), "State name should be a non-empty string."},
        {"the wildcard name", "*"_s, "State name can not be \"*\"."},
        {"the reflexive name", "="_s, "State name can not be \"=\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.report.empty()) {
            EXPECT_TRUE(Do(n___assert_state_name_valid, c.value) == Bool(true));
            EXPECT_TRUE(Do(n___assert_state_name_valid, c.value, Bool(false)) == Bool(true));
            EXPECT_EQ(NewLines(), Lines{});
            continue;
        }
        // Left at its default, the second argument makes a bad name raise an error; passing false
        // turns the same text into a trace and a false result. NewLines then holds the trace
        // alone, so the raised error wrote no line of its own.
        EXPECT_EQ(ErrorOf([&] { Do(n___assert_state_name_valid, c.value); }), StateKitError(c.report));
        EXPECT_TRUE(Do(n___assert_state_name_valid, c.value, Bool(false)) == Bool(false));
        EXPECT_EQ(NewLines(), Lines{StateKitTrace(c.report)}) << "as a trace when as_error is false";
    }
}

TEST_F(StateNames, AStateIsDefinedWhenItsNameIsAStringThatWasAdded)
{
    NewMachine("idle"_s);
    Do(n_add, "idle"_s);
    struct Case {
        const char* name;
        Value value;
        double defined;
    };
    const Case cases[] = {
        {"an added state", "idle"_s, 1},
        {"a name never added", "walk"_s, 0},
        {"undefined", Undefined(), 0},
        {"a number", Real(5), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value defined = Do(n___is_state_defined, c.value);
        // The kind is checked apart from the value, so a bool result fails here even if it would
        // compare equal to the number.
        EXPECT_STREQ(defined.KindName(), "number");
        EXPECT_TRUE(defined == Real(c.defined));
    }
}

TEST_F(StateNames, TheCurrentStateIsTheFirstOfTheQueueElseTheFirstOfTheHistory)
{
    NewMachine("A"_s);
    EXPECT_TRUE(Do(n___get_current_state) == "A"_s) << "before any state was added";
    // The history still starts with "A" here, so getting "walk" shows that the queue takes
    // precedence. Both arrays must be emptied before the result becomes undefined.
    Set(Machine(), n___childQueue, Array("walk"_s, "idle"_s));
    EXPECT_TRUE(Do(n___get_current_state) == "walk"_s);
    Set(Machine(), n___childQueue, Array());
    Set(Machine(), n___history, Array());
    EXPECT_TRUE(Do(n___get_current_state).IsUndefined());
}

TEST_F(StateNames, TheHistoryKeepsTwoNamesWhileDisabledAndAtMostItsSizeWhileEnabled)
{
    struct Case {
        const char* name;
        bool enabled;
        double maxSize;
        std::vector<Lines> after; // the history after each of B, C, D
    };
    // Sizes 0 and 1 behave like 2: after C the history is C, B, and adding D drops B. With size 3,
    // A survives until D pushes it out.
    const Case cases[] = {
        {"disabled", false, 5, {{"B", "A"}, {"C", "B"}, {"D", "C"}}},
        {"enabled, 3", true, 3, {{"B", "A"}, {"C", "B", "A"}, {"D", "C", "B"}}},
        {"enabled, 0", true, 0, {{"B", "A"}, {"C", "B"}, {"D", "C"}}},
        {"enabled, 1", true, 1, {{"B", "A"}, {"C", "B"}, {"D", "C"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMachine("A"_s);
        Set(Machine(), n___historyEnabled, Bool(c.enabled));
        Set(Machine(), n___historyMaxSize, Real(c.maxSize));
        const char* states[] = {"B", "C", "D"};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(Do(n___history_add, String(states[i])) == Machine());
            EXPECT_EQ(Texts(Member(n___history)), c.after[i]) << states[i];
        }
        // Every add has trimmed already, so a separate fit must change nothing, even with a
        // maximum of 0.
        Do(n___history_fit_contents);
        EXPECT_EQ(Texts(Member(n___history)), c.after[2]) << "the fit never leaves fewer than 2";
    }
}

} // namespace
