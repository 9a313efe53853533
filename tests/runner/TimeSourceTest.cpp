/*
 * Drives the time-source and call_later built-ins and checks ids, firing steps, getters, console
 * text and raised errors. A callback ends in Record, which appends to s_fired and then runs
 * s_during, so a test can act on sources from inside a running callback. Step sets both clocks for
 * one frame and runs the update; StepsThatFire repeats it and reports the steps on which s_fired
 * grew. s_fired and s_during outlive the fixture object, so SetUp clears both, and TearDown drops
 * the sources while the collector world they depend on still stands.
 */
#include "runner/world/TimeSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "../core/GCTestSupport.h"
#include "../core/ValueTestSupport.h"
#include "core/Array.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "runner/shell/MainLoop.h"
#include "runner/world/TimeSourceConfigurable.h"

namespace {

using TV = TestValue;

// Must differ from any real answer a test expects, because Number folds undefined and real results
// into one double.
constexpr double kUndefined = -12345.0; // what Number answers for undefined

// What the callbacks saw, in calling order.
struct Fired {
    // A first argument that is not a real is recorded as -1 too, so argc is what tells the two
    // cases apart.
    double tag; // the first argument, or -1 without one
    int argc;
    PTObjectBase* self;
};
// Grows over a whole test; tests that step in phases clear it in between, so that Tags shows the
// later phase alone.
std::vector<Fired> s_fired;
// Runs inside every callback, after it was recorded.
std::function<void()> s_during;

// first may be null when argc is 0; with a positive argc its kind is read at once.
void Record(PTObjectBase* self, int argc, const RValue* first)
{
    // Recorded before the hook runs, so the hook can read s_fired.back() to learn whose callback
    // it is in, and the entry stays even if the hook raises.
    s_fired.push_back({argc > 0 && first->Kind() == VALUE_REAL ? first->val : -1.0, argc, self});
    // Calling an empty std::function throws, so the hook is tested first.
    if (s_during) s_during();
}

// A method gets an array of pointers to values, where the built-in below gets an array of values;
// hence args[0] here and &args[0] there.
RValue* RecordingMethod(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    Record(self, argc, argc > 0 ? args[0] : nullptr);
    return result;
}

void RecordingBuiltin(RValue* result, PTObjectBase* self, PTObjectBase*, int argc, RValue* args)
{
    // Set before Record, so the result is already a valid value if the hook raises.
    RValue_MakeUndefined(result);
    Record(self, argc, argc > 0 ? &args[0] : nullptr);
}

// Fixture that gives each test its own collector world and captured console. The helpers are
// static and work on the runtime's global state, so a source made by one helper is visible to all
// the others until TearDown.
class TimeSourceTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_collector.emplace();
        RegisterTimeSourceFunctions();
        // Gives the tests a function they can look up by name and pass as a callback by its index.
        Function_Add("test_recording_builtin", RecordingBuiltin, -1, 0);
        // From here until TearDown, text written to g_DebugConsole lands in m_console, where the
        // tests compare it whole.
        m_debug.emplace(g_DebugConsole, &m_console);
        s_fired.clear();
        s_during = nullptr;
    }

    // The sources hold values of the test's collector world: they go before the world does.
    void TearDown() override
    {
        // Goes first because hooks capture locals of the test body by reference, and those are
        // gone by now.
        s_during = nullptr;
        TimeSources_Reset();
        // The redirect stays up through the reset above, so the reset still prints into m_console,
        // if it prints at all.
        m_debug.reset();
        m_collector.reset();
    }

public:
    // Calls a built-in by name through the table, as compiled code does.
    static TV Call(const char* name, std::initializer_list<TV> args = {})
    {
        std::vector<TV> values(args);
        return CallBuiltinByName(name, values);
    }
    // Answers the text of the raised error, or "(no error)" when the call ended normally. The
    // call's own result is dropped.
    static std::string Raised(const char* name, std::initializer_list<TV> args)
    {
        return RaisedText([&] { Call(name, args); });
    }
    // A real (or bool) result as a number; undefined as kUndefined.
    static double Number(const TV& value)
    {
        if (value.get()->Kind() == VALUE_UNDEFINED) return kUndefined;
        // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void. A
        // wrong kind fails the test but still returns whatever val holds.
        EXPECT_TRUE(value.get()->Kind() == VALUE_REAL || value.get()->Kind() == VALUE_BOOL)
            << DescribeValue(value.get());
        return value.get()->val;
    }
    // For getters that take an id alone. kUndefined can mean a source that was not found or a
    // value the source does not have.
    static double Get(const char* getter, double id) { return Number(Call(getter, {R(id)})); }
    static TV R(double d) { return TV::Real(d); }
    // Makes a new method object on each call, so two sources of one test do not share a callback
    // object.
    static TV Method()
    {
        RValue method;
        RValue_MakeUndefined(&method);
        MakeMethodValue(&method, RecordingMethod, nullptr);
        return TV::Object(method.pObj);
    }
    static TV ArrayOf(std::initializer_list<double> elements)
    {
        TV array = TV::Make(VALUE_ARRAY, [](RValue& v) { v.pArray = Array_Create(); });
        for (double element : elements) {
            TV value = R(element);
            ArrayValue_Push(array.get(), value.get());
        }
        return array;
    }
    // A new source under parent whose callback gets the tag as its only argument.
    static double Create(double parent, double period, int units, double tag, double repetitions = 1)
    {
        // Units are 0 for seconds and 1 for frames; -1 repetitions means forever, and the default
        // of 1 fires once and stops. The new source still has to be started. The answer is -1 when
        // the built-in refuses the parent.
        return Number(
            Call("time_source_create", {R(parent), R(period), R(units), Method(), ArrayOf({tag}), R(repetitions)}));
    }
    static std::vector<double> Tags()
    {
        std::vector<double> tags;
        for (const Fired& fired : s_fired) tags.push_back(fired.tag);
        return tags;
    }
    // One game step's time-source stage after a frame of that many microseconds.
    static void Step(int64_t microseconds = 16667)
    {
        // Both clocks must be set before the update: sources below root 0 run on the added frame
        // time, those below root 1 on deltaTime. Here they get the same length; a test that needs
        // them apart sets them itself.
        TimeSources_AddFrameTime(microseconds);
        g_FrameClock.deltaTime = microseconds;
        TimeSources_Update();
    }
    // The step numbers (from 1) on which something fired.
    static std::vector<int> StepsThatFire(int steps, int64_t microseconds = 16667)
    {
        std::vector<int> firing;
        for (int step = 1; step <= steps; ++step) {
            // Comparing sizes reports a step once however many sources fired on it. Numbering
            // starts again at 1 with each call, so a second call counts from its own first step.
            const size_t before = s_fired.size();
            Step(microseconds);
            if (s_fired.size() > before) firing.push_back(step);
        }
        return firing;
    }
    std::string Console() const { return m_console.GetText(); }
    void ClearConsole() { m_console.Clear(); }

private:
    // Optional, so that SetUp and TearDown decide when the world begins and ends, rather than the
    // fixture's constructor and destructor.
    std::optional<CollectorTestScope> m_collector;
    // Declared before m_debug, which points at it, so it is destroyed after the redirect.
    TErrStreamConsole m_console;
    std::optional<ConsoleRedirect> m_debug;
};

TEST_F(TimeSourceTest, RootsTakeTheFirstIdsAndUserSourcesTheNext)
{
    EXPECT_EQ(TimeSource_Root(0)->Id(), 0u);
    EXPECT_EQ(TimeSource_Root(1)->Id(), 1u);
    EXPECT_EQ(TimeSource_Root(2)->Id(), 2u);
    // One counter serves both trees: the first source gets 3 under root 0, the next gets 4 under
    // root 1.
    EXPECT_EQ(Create(0, 1, 1, 0), 3.0);
    EXPECT_EQ(Create(1, 1, 1, 0), 4.0);
    // States as the getter answers them in these tests: 0 not started, 1 active, 2 paused, 3
    // stopped. Root 0 has no state, so it answers undefined.
    EXPECT_EQ(Get("time_source_get_state", 1), 1.0);
    EXPECT_EQ(Get("time_source_get_state", 0), kUndefined);
    EXPECT_EQ(Get("time_source_get_parent", 1), kUndefined);
    EXPECT_EQ(Get("time_source_get_period", 1), kUndefined);
    EXPECT_EQ(Get("time_source_exists", 2), 0.0) << "the call_later root is not searchable";
}

TEST_F(TimeSourceTest, FrameSourceFiresOnEveryThirdStepAfterItsStart)
{
    const double id = Create(1, 3, 1, 7, -1);
    EXPECT_EQ(Get("time_source_get_state", id), 0.0);
    // These three steps must not count towards the period: after the start the source still needs
    // three full steps, so it fires on 3, 6 and 9 of the next run.
    EXPECT_TRUE(StepsThatFire(3).empty()) << "a new source waits for its start";
    Call("time_source_start", {R(id)});
    EXPECT_EQ(StepsThatFire(9), (std::vector<int>{3, 6, 9}));
    // Fatal, because the lines below index s_fired[0].
    ASSERT_FALSE(s_fired.empty());
    EXPECT_EQ(s_fired[0].tag, 7.0);
    EXPECT_EQ(s_fired[0].argc, 1);
    EXPECT_EQ(s_fired[0].self, GlobalObject);
}

TEST_F(TimeSourceTest, SecondSourceFiresWhenElapsedReachesThePeriodAndCarriesTheExcess)
{
    const double id = Create(1, 0.5, 0, 1, -1);
    Call("time_source_start", {R(id)});
    // 30 x 16,667 = 500,010: the first firing; the next needs 30 more (10 + 500,010 >= 500,000).
    EXPECT_EQ(StepsThatFire(60), (std::vector<int>{30, 60}));
    // 60 x 16,667 = 1,000,020 microseconds; two periods of 500,000 leave an excess of 20, so
    // 499,980 remain, or 0.49998 seconds.
    EXPECT_DOUBLE_EQ(Get("time_source_get_time_remaining", id), (500000 - 20) / 1e6);
    EXPECT_EQ(Get("time_source_get_period", id), 0.5);
    EXPECT_EQ(Get("time_source_get_units", id), 0.0);
}

TEST_F(TimeSourceTest, RootOneRunsOnDeltaTimeAndRootZeroOnTheFrameTime)
{
    // Each tag equals the id of the root above the source, so Tags names the clock that moved.
    const double game = Create(1, 1, 0, 1, -1);
    const double frame = Create(0, 1, 0, 0, -1);
    Call("time_source_start", {R(game)});
    Call("time_source_start", {R(frame)});
    TimeSources_AddFrameTime(1000000);
    // One second on the frame clock with a delta time of 0 may fire the source of root 0 alone;
    // the second update swaps the two.
    g_FrameClock.deltaTime = 0;
    TimeSources_Update();
    EXPECT_EQ(Tags(), (std::vector<double>{0}));
    TimeSources_AddFrameTime(0);
    g_FrameClock.deltaTime = 1000000;
    TimeSources_Update();
    EXPECT_EQ(Tags(), (std::vector<double>{0, 1}));
}

TEST_F(TimeSourceTest, UpdateFiresRootZeroThenCallLaterThenRootOne)
{
    // Started in the reverse of the expected order, which shows that the order of firing comes
    // from the roots and not from the starts.
    Call("time_source_start", {R(Create(1, 1, 1, 1, -1))});
    Call("call_later", {R(1), R(1), Method()});
    Call("time_source_start", {R(Create(0, 1, 1, 0, -1))});
    Step();
    ASSERT_EQ(s_fired.size(), 3u);
    EXPECT_EQ(s_fired[0].tag, 0.0);
    EXPECT_EQ(s_fired[1].argc, 0) << "call_later passes no arguments";
    EXPECT_EQ(s_fired[2].tag, 1.0);
}

TEST_F(TimeSourceTest, PeriodsAreClippedAndTruncatedWithAWarning)
{
    struct Case {
        const char* name;
        int units;
        double period;
        double expected; // in the source's units as the getter answers
        const char* warning;
    };
    const char* tooLowSeconds =
        "Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n";
    const char* tooLowFrames = "Warning: Frame-based time source period was too low and will be clipped (min: 1).\n";
    const char* fraction =
        "Warning: Non-integral period for a frame-based time source will be converted to an integer.\n";
    // The warning is compared with the whole console text, so a second message would fail the
    // case: 0 frames prints the clipping warning alone. 2.5 frames is cut to 2, and NaN takes the
    // minimum. Infinity ends at 2^63 - 1024 microseconds, the largest double that still fits a
    // signed 64-bit count.
    const Case cases[] = {
        {"2.5 frames", 1, 2.5, 2, fraction},
        {"0 frames", 1, 0, 1, tooLowFrames},
        {"-4 frames", 1, -4, 1, tooLowFrames},
        {"0 seconds", 0, 0, 1e-6, tooLowSeconds},
        {"NaN seconds", 0, std::nan(""), 1e-6, tooLowSeconds},
        {"NaN frames", 1, std::nan(""), 1, tooLowFrames},
        {"whole frames", 1, 4, 4, ""},
        {"seconds", 0, 1.25, 1.25, ""},
        {"infinite seconds", 0, std::numeric_limits<double>::infinity(), double(0x7FFFFFFFFFFFFC00) / 1e6, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearConsole();
        const double id = Create(1, c.period, c.units, 0);
        // A clipped or truncated period still creates the source; -1 here would make the getter
        // below meaningless.
        ASSERT_GE(id, 3.0);
        EXPECT_EQ(Get("time_source_get_period", id), c.expected);
        EXPECT_EQ(Console(), c.warning);
    }
}

TEST_F(TimeSourceTest, CreateChecksItsArguments)
{
    TV f = Method();
    TV none = ArrayOf({});
    struct Case {
        const char* name;
        std::vector<TV> args;
        const char* raised;
        double result; // when nothing was raised
        const char* console;
    };
    std::vector<Case> cases;
    cases.push_back({"three arguments", {R(0), R(1), R(1)}, "time_source_create: 4-7 arguments are required", 0, ""});
    cases.push_back({"eight arguments",
                     {R(0), R(1), R(1), f, none, R(1), R(1), R(0)},
                     "time_source_create: 4-7 arguments are required",
                     0,
                     ""});
    cases.push_back({"units 2", {R(0), R(1), R(2), f}, "Illegal time source unit type: 2", 0, ""});
    cases.push_back({"units -1", {R(0), R(1), R(-1), f}, "Illegal time source unit type: -1", 0, ""});
    cases.push_back({"text callback",
                     {R(0), R(1), R(1), TV::String("f")},
                     "Time source callback must be a method or function",
                     0,
                     ""});
    cases.push_back({"unknown function index",
                     {R(0), R(1), R(1), R(99999)},
                     "Time source callback must be a method or function",
                     0,
                     ""});
    cases.push_back({"arguments not an array",
                     {R(0), R(1), R(1), f, R(-1)},
                     "Time source callback arguments must be an array",
                     0,
                     ""});
    // An undefined value is not taken as an omitted argument; leaving the array out takes a call
    // with four arguments.
    cases.push_back({"undefined arguments",
                     {R(0), R(1), R(1), f, TV::Undefined()},
                     "Time source callback arguments must be an array",
                     0,
                     ""});
    cases.push_back(
        {"repetitions 0", {R(0), R(1), R(1), f, none, R(0)}, "Illegal time source repetition value: 0", 0, ""});
    cases.push_back(
        {"repetitions -2", {R(0), R(1), R(1), f, none, R(-2)}, "Illegal time source repetition value: -2", 0, ""});
    cases.push_back(
        {"expiry type 2", {R(0), R(1), R(1), f, none, R(1), R(2)}, "Illegal time source expiry type: 2", 0, ""});
    // A bad parent does not raise: the built-in prints the message and answers -1. Root 2 is
    // reported just like an index that does not exist.
    cases.push_back({"parent is the call_later root",
                     {R(2), R(1), R(1), f},
                     nullptr,
                     -1,
                     "Error: Index 2 does not correspond to an existing time source\n"});
    cases.push_back({"unknown parent",
                     {R(99), R(1), R(1), f},
                     nullptr,
                     -1,
                     "Error: Index 99 does not correspond to an existing time source\n"});
    // Units 7 would raise by itself, so the console message and the absence of a raise show that
    // the parent is looked up before the configuration is checked.
    cases.push_back({"unknown parent beats bad values",
                     {R(99), R(1), R(7), f},
                     nullptr,
                     -1,
                     "Error: Index 99 does not correspond to an existing time source\n"});
    cases.push_back({"four arguments", {R(0), R(1), R(1), f}, nullptr, 3, ""});
    cases.push_back({"function index", {R(1), R(1), R(0), R(0)}, nullptr, 3, ""});
    cases.push_back({"seven arguments", {R(1), R(1), R(0), f, none, R(-1), R(0)}, nullptr, 3, ""});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the ids over, so every case that succeeds expects 3 whatever ran before it.
        TimeSources_Reset();
        ClearConsole();
        int32_t id = -1;
        // Called by index rather than through Call, so that the result and the raised text can
        // both be checked after one call.
        ASSERT_TRUE(Code_Function_Find("time_source_create", &id));
        std::vector<TV> values(c.args);
        std::vector<RValue*> pointers;
        // The pointers lead into values, which therefore must not grow or shrink before the call
        // is done.
        for (TV& value : values) pointers.push_back(value.get());
        TV result = TV::Undefined();
        const std::string raised = RaisedText(
            [&] { CallBuiltinByIndex(nullptr, nullptr, result.get(), int(pointers.size()), id, pointers.data()); });
        if (c.raised) {
            EXPECT_EQ(raised, c.raised);
            EXPECT_EQ(TimeSource_CountInUse(), 0) << "nothing is left behind by a raise";
        } else {
            EXPECT_EQ(raised, "(no error)");
            EXPECT_EQ(Number(result), c.result);
            EXPECT_EQ(TimeSource_CountInUse(), c.result >= 0 ? 1 : 0);
        }
        EXPECT_EQ(Console(), c.console);
    }
}

TEST_F(TimeSourceTest, WhileErrorsAreSuppressedABadConfigurationCreatesNothing)
{
    // Within this scope an error is noted instead of raised, so the built-in runs on past the bad
    // units, prints the line below and answers -1. Without a stop of its own it would leave a
    // half-configured source behind.
    ErrorSuppressionScope suppressed;
    EXPECT_EQ(Number(Call("time_source_create", {R(0), R(1), R(5), Method()})), -1.0);
    EXPECT_TRUE(suppressed.Seen());
    EXPECT_EQ(Console(), "Error: Time source units were invalid and so the period could not be validated.\n");
    EXPECT_EQ(Number(Call("time_source_create", {R(0), R(1), R(1), Method(), ArrayOf({}), R(0)})), -1.0);
    EXPECT_EQ(TimeSource_CountInUse(), 0);
}

TEST_F(TimeSourceTest, FiniteRepetitionsStopThenStartRunsThemAgain)
{
    const double id = Create(0, 2, 1, 0, 2);
    Call("time_source_start", {R(id)});
    EXPECT_EQ(StepsThatFire(8), (std::vector<int>{2, 4}));
    EXPECT_EQ(Get("time_source_get_state", id), 3.0);
    // A source that has used up its repetitions has 0 remaining, whereas one stopped by
    // time_source_stop answers its full period again.
    EXPECT_EQ(Get("time_source_get_time_remaining", id), 0.0);
    EXPECT_EQ(Get("time_source_get_reps_completed", id), 2.0);
    EXPECT_EQ(Get("time_source_get_reps_remaining", id), 0.0);
    // A new start refills the remaining repetitions to 2 but keeps the completed count, which
    // therefore reaches 4 after the second run.
    Call("time_source_start", {R(id)});
    EXPECT_EQ(Get("time_source_get_reps_remaining", id), 2.0);
    EXPECT_EQ(StepsThatFire(8), (std::vector<int>{2, 4}));
    EXPECT_EQ(Get("time_source_get_reps_completed", id), 4.0);
}

TEST_F(TimeSourceTest, ForeverRepeatsWithoutEndAndHasNoRemainingCount)
{
    const double id = Create(0, 1, 1, 0, -1);
    Call("time_source_start", {R(id)});
    EXPECT_EQ(StepsThatFire(5).size(), 5u);
    // A source that repeats forever has no remaining count, so the getter answers undefined rather
    // than -1.
    EXPECT_EQ(Get("time_source_get_reps_remaining", id), kUndefined);
    EXPECT_EQ(Get("time_source_get_reps_completed", id), 5.0);
    EXPECT_EQ(Get("time_source_get_state", id), 1.0);
}

TEST_F(TimeSourceTest, ChildrenHangBelowTheirParentAndFollowItsStateChanges)
{
    const double parent = Create(1, 2, 1, 1, -1);
    const double child = Create(parent, 1, 1, 2, -1);
    EXPECT_EQ(Get("time_source_get_parent", child), parent);
    EXPECT_EQ(Get("time_source_get_parent", parent), 1.0);
    TV children = Call("time_source_get_children", {R(parent)});
    ASSERT_EQ(children.get()->Kind(), VALUE_ARRAY);
    ASSERT_EQ(children.get()->pArray->m_length, 1);
    EXPECT_EQ(children.get()->pArray->m_items[0].val, child);
    EXPECT_EQ(TimeSource_CountInUse(), 2);

    Call("time_source_start", {R(parent)});
    EXPECT_EQ(Get("time_source_get_state", child), 1.0) << "starting a source starts its subtree";
    Step();
    Step();
    // On step 1 the child alone is due. On step 2 both are, and the parent fires before its child:
    // 2, then 1, 2.
    EXPECT_EQ(Tags(), (std::vector<double>{2, 1, 2}));

    Call("time_source_pause", {R(1)});
    EXPECT_EQ(Get("time_source_get_state", 1), 2.0);
    EXPECT_EQ(Get("time_source_get_state", parent), 2.0);
    EXPECT_EQ(Get("time_source_get_state", child), 2.0);
    s_fired.clear();
    EXPECT_TRUE(StepsThatFire(4).empty());
    Call("time_source_resume", {R(1)});
    EXPECT_EQ(Get("time_source_get_state", child), 1.0);
    // The child is due on both steps, so it makes both fire; the parent's period of 2 adds no step
    // of its own.
    EXPECT_EQ(StepsThatFire(2), (std::vector<int>{1, 2}));

    // A paused parent still hands its time to an active child.
    Call("time_source_pause", {R(parent)});
    Call("time_source_resume", {R(child)});
    s_fired.clear();
    Step();
    EXPECT_EQ(Tags(), (std::vector<double>{2}));
}

TEST_F(TimeSourceTest, StartingAParentRestartsAChildWhoseRepetitionsAreUsedUp)
{
    // The period of 10 keeps the parent from firing in this test, so all the tags come from the
    // child.
    const double parent = Create(1, 10, 1, 1, -1);
    const double child = Create(parent, 1, 1, 2, 1);
    Call("time_source_start", {R(child)});
    Step();
    EXPECT_EQ(Get("time_source_get_state", child), 3.0);
    // The child has expired with one repetition used. Starting its parent gives it back one
    // repetition and a full period, and the completed count goes on from 1 to 2.
    Call("time_source_start", {R(parent)});
    EXPECT_EQ(Get("time_source_get_reps_remaining", child), 1.0);
    EXPECT_EQ(Get("time_source_get_time_remaining", child), 1.0);
    s_fired.clear();
    Step();
    EXPECT_EQ(Tags(), (std::vector<double>{2}));
    EXPECT_EQ(Get("time_source_get_reps_completed", child), 2.0);
}

TEST_F(TimeSourceTest, StopResetAndReconfigure)
{
    const double id = Create(1, 3, 1, 1, 2);
    Call("time_source_start", {R(id)});
    Step();
    Step();
    // Stopped with two of three frames elapsed. If those were kept, the next start would fire on
    // step 1 instead of step 3.
    Call("time_source_stop", {R(id)});
    EXPECT_EQ(Get("time_source_get_state", id), 3.0);
    EXPECT_EQ(Get("time_source_get_time_remaining", id), 3.0) << "stopping clears the elapsed time";
    EXPECT_TRUE(StepsThatFire(5).empty());
    Call("time_source_start", {R(id)});
    EXPECT_EQ(StepsThatFire(3), (std::vector<int>{3}));

    // Unlike a new start, a reset also puts the completed count back to 0, and it leaves the
    // source waiting for a start.
    Call("time_source_reset", {R(id)});
    EXPECT_EQ(Get("time_source_get_state", id), 0.0);
    EXPECT_EQ(Get("time_source_get_reps_completed", id), 0.0);
    EXPECT_EQ(Get("time_source_get_reps_remaining", id), 2.0);

    Call("time_source_start", {R(id)});
    Call("time_source_reconfigure", {R(id), R(0.25), R(0), Method(), ArrayOf({9, 8}), R(-1)});
    EXPECT_EQ(Get("time_source_get_state", id), 0.0) << "reconfiguring leaves the source to be started";
    EXPECT_EQ(Get("time_source_get_units", id), 0.0);
    EXPECT_EQ(Get("time_source_get_period", id), 0.25);
    Call("time_source_start", {R(id)});
    s_fired.clear();
    // A step of 250,000 microseconds is exactly the new period of 0.25 seconds, and reaching the
    // period is enough, so both steps fire.
    EXPECT_EQ(StepsThatFire(2, 250000), (std::vector<int>{1, 2}));
    EXPECT_EQ(Tags(), (std::vector<double>{9, 9}));
    EXPECT_EQ(s_fired[0].argc, 2);

    EXPECT_EQ(Raised("time_source_reconfigure", {R(id), R(1)}), "time_source_reconfigure: 4-7 arguments are required");
    EXPECT_EQ(Raised("time_source_reconfigure", {R(id), R(1), R(1), Method(), ArrayOf({}), R(0)}),
              "Illegal time source repetition value: 0");
    EXPECT_EQ(Get("time_source_get_period", id), 0.25) << "a rejected configuration changes nothing";
}

TEST_F(TimeSourceTest, MisuseByIndexIsReportedOnTheConsole)
{
    struct Case {
        const char* name;
        const char* builtin;
        double id;
        const char* console;
    };
    const char* missing = "Error: Index 77 does not correspond to an existing time source\n";
    // Root 0 refuses start and resume because it has no state, whereas root 1 may be started but
    // not stopped. Getters stay silent about a missing source. All rows answer undefined.
    const Case cases[] = {
        {"start a missing source", "time_source_start", 77, missing},
        {"pause a missing source", "time_source_pause", 77, missing},
        {"children of a missing source", "time_source_get_children", 77, missing},
        {"start root 0", "time_source_start", 0,
         "Error: Cannot change the state of a stateless built-in time source\n"},
        {"resume root 0", "time_source_resume", 0,
         "Error: Cannot change the state of a stateless built-in time source\n"},
        {"stop root 1", "time_source_stop", 1, "Error: Cannot stop a built-in time source\n"},
        {"reset root 0", "time_source_reset", 0, "Error: Cannot reset a built-in time source\n"},
        {"destroy root 1", "time_source_destroy", 1, "Error: Cannot destroy a built-in time source\n"},
        {"cancel the call_later root", "call_cancel", 2, "Error: Cannot destroy a built-in time source\n"},
        {"cancel a missing call", "call_cancel", 77, missing},
        {"start root 1", "time_source_start", 1, ""},
        {"getter of a missing source", "time_source_get_period", 77, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearConsole();
        EXPECT_EQ(Call(c.builtin, {R(c.id)}).get()->Kind(), VALUE_UNDEFINED);
        EXPECT_EQ(Console(), c.console);
    }
    ClearConsole();
    // Reconfiguring a root is refused with the message for a reset.
    Call("time_source_reconfigure", {R(1), R(1), R(1), Method()});
    EXPECT_EQ(Console(), "Error: Cannot reset a built-in time source\n");
}

TEST_F(TimeSourceTest, DestroyNeedsTheChildrenGoneUnlessTheWholeTreeGoes)
{
    const double parent = Create(1, 1, 1, 1);
    const double child = Create(parent, 1, 1, 2);
    Create(child, 1, 1, 3);
    // Without the second argument a source that has children is refused, and all three sources
    // stay.
    Call("time_source_destroy", {R(parent)});
    EXPECT_EQ(Console(), "Error: Cannot destroy the time source (index " + std::to_string(int(parent)) +
                             ") until its children have been destroyed\n");
    EXPECT_EQ(TimeSource_CountInUse(), 3);
    Call("time_source_destroy", {R(parent), TV::Bool(1)});
    EXPECT_EQ(TimeSource_CountInUse(), 0);
    EXPECT_EQ(Get("time_source_exists", child), 0.0);

    const double lone = Create(1, 1, 1, 1);
    Call("time_source_destroy", {R(lone)});
    EXPECT_EQ(Get("time_source_exists", lone), 0.0);

    Create(1, 1, 1, 1);
    Create(1, 1, 1, 1);
    // Lies outside the tree emptied below, so it is the one left in the count.
    Create(0, 1, 1, 1);
    Call("time_source_destroy", {R(1), TV::Bool(1)});
    EXPECT_EQ(TimeSource_CountInUse(), 1) << "the tree of root 1 is emptied, root 0's stays";
    EXPECT_EQ(Get("time_source_get_state", 1), 1.0) << "the root itself stays";
    EXPECT_EQ(Raised("time_source_destroy", {}), "time_source_destroy: 1-2 arguments are required");
}

TEST_F(TimeSourceTest, DestroyFromTheOwnCallbackWaitsUntilTheCallbackHasReturned)
{
    const double id = Create(1, 1, 1, 5, -1);
    const double sibling = Create(1, 1, 1, 6, -1);
    Call("time_source_start", {R(id)});
    Call("time_source_start", {R(sibling)});
    bool existedAfterDestroy = true;
    s_during = [&] {
        // The hook runs in the sibling's callback too, so it must act on tag 5 alone.
        if (s_fired.back().tag != 5) return;
        Call("time_source_destroy", {R(id)});
        existedAfterDestroy = Number(Call("time_source_exists", {R(id)})) != 0;
    };
    Step();
    EXPECT_EQ(Tags(), (std::vector<double>{5, 6})) << "the sibling after it still runs";
    EXPECT_FALSE(existedAfterDestroy) << "a source marked for destruction is not found";
    EXPECT_EQ(TimeSource_CountInUse(), 1) << "the parent removed it after its callback returned";
    s_during = nullptr;
    Step();
    // The sibling adds one more firing; a destroyed source that still ran would add a 5 before it.
    EXPECT_EQ(Tags(), (std::vector<double>{5, 6, 6}));
}

TEST_F(TimeSourceTest, DestroyingATreeFromADescendantsCallbackWaitsForTheNextUpdate)
{
    // The parent is never started, so it cannot fire, yet it still hands time to its active child.
    const double parent = Create(1, 100, 1, 1, -1);
    const double child = Create(parent, 1, 1, 2, -1);
    Call("time_source_start", {R(child)});
    // Runs in the child's callback but names the parent, so the tree to be removed holds the
    // source that is being called. Both are gone by the end of that same Step.
    s_during = [&] { Call("time_source_destroy", {R(parent), TV::Bool(1)}); };
    Step();
    EXPECT_EQ(Tags(), (std::vector<double>{2}));
    EXPECT_EQ(TimeSource_CountInUse(), 0) << "the child went after its callback, the parent with it";
}

TEST_F(TimeSourceTest, ACallbackThatRaisesLeavesTheSourceUsable)
{
    const double id = Create(1, 1, 1, 1, -1);
    Call("time_source_start", {R(id)});
    s_during = [] { PTError("boom"); };
    EXPECT_EQ(RaisedText([] { Step(); }), "boom");
    s_during = nullptr;
    // If the raise had left the source marked as running its callback, this destroy would be put
    // off and the count would stay at 1.
    Call("time_source_destroy", {R(id)});
    EXPECT_EQ(TimeSource_CountInUse(), 0) << "no callback is running any more: destroyed at once";
}

TEST_F(TimeSourceTest, ReconfiguringFromTheOwnCallbackUsesTheNewCallbackNextTime)
{
    const double id = Create(1, 1, 1, 1, -1);
    Call("time_source_start", {R(id)});
    bool reconfigured = false;
    s_during = [&] {
        // The new callback runs the same hook, so without this guard it would reconfigure the
        // source again.
        if (reconfigured) return;
        reconfigured = true;
        Call("time_source_reconfigure", {R(id), R(1), R(1), Method(), ArrayOf({2, 3}), R(-1)});
    };
    Step();
    // Reconfiguring leaves the source unstarted even from inside its own callback, so the second
    // Step needs this start.
    Call("time_source_start", {R(id)});
    Step();
    EXPECT_EQ(Tags(), (std::vector<double>{1, 2}));
    EXPECT_EQ(s_fired[1].argc, 2);
}

TEST_F(TimeSourceTest, CallbacksGetAPrivateCopyOfTheirArguments)
{
    TV arguments = ArrayOf({4});
    const double id = Number(Call("time_source_create", {R(1), R(1), R(1), Method(), arguments}));
    // Changes the caller's array after the source was created: 4 becomes 40 and 41 is added. The
    // callback must still get a single 4.
    RValue* first = RValue_ArrayElementForWrite(arguments.get(), 0);
    RValue_MakeReal(first, 40);
    TV extra = R(41);
    ArrayValue_Push(arguments.get(), extra.get());
    Call("time_source_start", {R(id)});
    Step();
    ASSERT_EQ(s_fired.size(), 1u);
    EXPECT_EQ(s_fired[0].tag, 4.0);
    EXPECT_EQ(s_fired[0].argc, 1);
}

TEST_F(TimeSourceTest, AFunctionIndexIsCalledAsTheCallback)
{
    int32_t builtin = -1;
    ASSERT_TRUE(Code_Function_Find("test_recording_builtin", &builtin));
    const double id = Number(Call("time_source_create", {R(1), R(1), R(1), R(builtin), ArrayOf({3})}));
    Call("time_source_start", {R(id)});
    Step();
    EXPECT_EQ(Tags(), (std::vector<double>{3}));
}

TEST_F(TimeSourceTest, CallLaterLoopsUntilCancelledAndIsHiddenFromTheTimeSourceBuiltins)
{
    const double id = Number(Call("call_later", {R(2), R(1), Method(), TV::Bool(1)}));
    EXPECT_GE(id, 3.0);
    // Fires without time_source_start: call_later starts its source itself, and the true in its
    // fourth argument makes it loop.
    EXPECT_EQ(StepsThatFire(6), (std::vector<int>{2, 4, 6}));
    // The call is still live here, but these built-ins do not find it; call_cancel is the one that
    // accepts the id.
    Call("time_source_start", {R(id)});
    EXPECT_EQ(Console(),
              "Error: Index " + std::to_string(int(id)) + " does not correspond to an existing time source\n");
    EXPECT_EQ(Get("time_source_exists", id), 0.0);
    Call("call_cancel", {R(id)});
    EXPECT_EQ(TimeSource_CountInUse(), 0);
    EXPECT_TRUE(StepsThatFire(4).empty());
}

TEST_F(TimeSourceTest, OneShotCallLaterDisappearsAfterItsCall)
{
    Call("call_later", {R(0.5), R(0), Method()});
    // 30 x 16,667 = 500,010 microseconds reaches the half second on step 30. The ten steps after
    // it show that there is no second call.
    EXPECT_EQ(StepsThatFire(40, 16667), (std::vector<int>{30}));
    EXPECT_EQ(TimeSource_CountInUse(), 0);
}

TEST_F(TimeSourceTest, CallCancelFromTheOwnCallbackIsDeferred)
{
    double id = -1;
    // Captures id by reference because the id is not known yet. It is filled in before Step, where
    // the callback first runs.
    s_during = [&] { Call("call_cancel", {R(id)}); };
    id = Number(Call("call_later", {R(1), R(1), Method(), TV::Bool(1)}));
    Step();
    EXPECT_EQ(TimeSource_CountInUse(), 0);
    s_during = nullptr;
    EXPECT_TRUE(StepsThatFire(3).empty());
    EXPECT_EQ(Raised("call_later", {R(1), R(1)}), "call_later: 3-4 arguments are required");
    EXPECT_EQ(Raised("call_later", {R(1), R(3), Method()}), "Illegal time source unit type: 3");
    // The two rejected calls above must not have left a source behind.
    EXPECT_EQ(TimeSource_CountInUse(), 0);
}

TEST_F(TimeSourceTest, BeatsAndSecondsConvertBothWays)
{
    // Both directions compute 60 / x, so one table serves the two built-ins: 60 / 120 = 0.5 and 60
    // / 0.5 = 120. Zero and negative input gives infinity.
    const struct {
        double x;
        double expected;
    } cases[] = {{120, 0.5},
                 {60, 1},
                 {0.5, 120},
                 {0, std::numeric_limits<double>::infinity()},
                 {-3, std::numeric_limits<double>::infinity()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(Number(Call("time_bpm_to_seconds", {R(c.x)})), c.expected);
        EXPECT_EQ(Number(Call("time_seconds_to_bpm", {R(c.x)})), c.expected);
    }
}

TEST_F(TimeSourceTest, CountInUseCoversTheThreeTreesWithoutTheRoots)
{
    EXPECT_EQ(TimeSource_CountInUse(), 0);
    const double parent = Create(0, 1, 1, 0);
    Create(parent, 1, 1, 0);
    Create(1, 1, 1, 0);
    Call("call_later", {R(1), R(1), Method()});
    // Two sources below root 0, one below root 1 and one pending call make 4; the three roots are
    // left out.
    EXPECT_EQ(TimeSource_CountInUse(), 4);
}

TEST_F(TimeSourceTest, TheCallbackAndItsArgumentsLiveAsLongAsTheSource)
{
    // Built by hand rather than with Method, because the probe needs the object's address and no
    // TV of the test may keep the object alive.
    RValue method;
    RValue_MakeUndefined(&method);
    MakeMethodValue(&method, RecordingMethod, nullptr);
    Probe methodProbe(method.pObj);
    TV arguments = ArrayOf({6});
    const double id = Number(Call("time_source_create", {R(1), R(1), R(1), TV::Object(method.pObj), arguments}));
    const CConfigurableTimeSource* source = TimeSource_AsConfigurable(TimeSource_Find(int64_t(id)));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->ArgumentCount(), 1u);
    // Drops the test's own hold on the array, so the collection below leaves it to the source to
    // keep the method and the 6 alive.
    arguments = R(0);
    GCCollect();
    EXPECT_TRUE(methodProbe.Alive());
    Call("time_source_start", {R(id)});
    Step();
    // The tag 6 shows that the argument came through the collection as well as the method.
    EXPECT_EQ(Tags(), (std::vector<double>{6}));

    Call("time_source_destroy", {R(id)});
    // With the source gone nothing holds the method any more, so this collection must free it. The
    // source pointer above may no longer be used either.
    GCCollect();
    EXPECT_FALSE(methodProbe.Alive());
}

} // namespace
