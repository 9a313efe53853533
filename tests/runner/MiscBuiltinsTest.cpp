// The miscellaneous group's own built-ins: alarms, events run by hand, native-call argument
// checks, the game speed, the collector's switches, debug output and the debug command channel.

#include "runner/builtins/MiscBuiltins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "../core/ValueTestSupport.h"
#include "WorldTestSupport.h"
#include "core/Array.h"
#include "core/Console.h"
#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/ObjectBase.h"
#include "core/ObjectContainer.h"
#include "core/ScriptFrame.h"
#include "core/VariableAccess.h"
#include "net/HttpRequestList.h"
#include "runner/builtins/DebugOutputBuiltins.h"
#include "runner/data/CommandLine.h"
#include "runner/world/FrameClock.h"

namespace {

using TV = TestValue;

// Runs the built-ins by their registered names, so a test covers the table entry as well as the
// function behind it. The fixture also points the debug console at a buffer of its own, which lets
// a test read what was printed and also see that nothing was. Game speed, collector and overlay
// settings are global and this class does not put them back, so a test that changes them has to
// leave them in a usable state.
class MiscBuiltins : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // These tests run without a root container, so the reset before each could not tell the
        // shared struct prototype that it freed it.
        RootHeldObjects_Forget();
        RegisterMiscFunctions();
    }

    // Self and other are null by default, which is how a test runs a built-in without a calling
    // instance.
    static TV Call(const char* name, std::vector<TV> args, PTObjectBase* self = nullptr, PTObjectBase* other = nullptr)
    {
        return CallBuiltinByName(name, args, self, other);
    }

    static std::string Raised(const char* name, std::vector<TV> args)
    {
        return RaisedText([&] { Call(name, std::move(args)); });
    }

    // Gives NaN for a value that is not a real. NaN equals nothing, so an EXPECT_EQ on the result
    // fails instead of comparing a number read out of another kind of value.
    static double Real(const TV& value) { return value.get()->Kind() == VALUE_REAL ? value.get()->val : NAN; }

    static std::vector<TV> Reals(std::initializer_list<double> values)
    {
        std::vector<TV> out;
        for (double v : values) out.push_back(TV::Real(v));
        return out;
    }

    // The value must already hold an object, as its kind is not checked here. The result points
    // into that object, so the TV has to stay alive while the member is read; tests take null to
    // mean that the name is missing.
    static RValue* Member(const TV& value, const char* name)
    {
        return PTObjectBase_FindMember(value.get()->AsObject(), name);
    }

    // Declared before the redirect, which takes its address. Members are built in this order and
    // destroyed in reverse, so the redirect never outlives the console it points to.
    TErrStreamConsole m_debug;
    ConsoleRedirect m_debugRedirect{g_DebugConsole, &m_debug};
};

TEST_F(MiscBuiltins, TheGroupRegistersItsNamesInOrder)
{
    // The GIF recorder is not built: the names around its place.
    const char* const expected[] = {"event_inherited", "event_perform",         "event_perform_async",
                                    "event_user",      "event_perform_object",  "external_define",
                                    "external_call",   "external_free",         "window_handle",
                                    "window_device",   "show_debug_message",    "show_debug_overlay",
                                    "debug_event",     "debug_get_callstack",   "alarm_set",
                                    "alarm_get",       "variable_global_exists"};
    // The index is part of the contract: these 17 names must fill slots 0 to 16, so the table has
    // to be empty when the group registers.
    for (size_t i = 0; i < std::size(expected); ++i) {
        FunctionEntry* entry = nullptr;
        ASSERT_TRUE(Code_Function_GetEntry(int32_t(i), &entry)) << i;
        EXPECT_STREQ(Function_EntryName(entry), expected[i]);
    }
    int32_t gcCollect = -1, dates = -1, setSpeed = -1, last = -1;
    ASSERT_TRUE(Code_Function_Find("gc_collect", &gcCollect));
    ASSERT_TRUE(Code_Function_Find("date_current_datetime", &dates));
    ASSERT_TRUE(Code_Function_Find("game_set_speed", &setSpeed));
    ASSERT_TRUE(Code_Function_Find("extension_get_option_value", &last));
    EXPECT_LT(gcCollect, dates);
    // Pins the stretch between the two names: an entry added or dropped there moves game_set_speed
    // away from its 43 slots after date_current_datetime.
    EXPECT_EQ(setSpeed, dates + 43);
    EXPECT_EQ(last, Function_Count() - 1);
    EXPECT_EQ(Function_Count(), 95 - 4) << "95 less the four GIF names";
}

TEST_F(MiscBuiltins, AlarmsOfTheCallingInstance)
{
    AddObject(0);
    CInstance* instance = MakeInstance(0, 100001);
    Call("alarm_set", Reals({3, 40}), instance);
    // Indexes 12 and -1 lie outside the alarms, so these two writes must be dropped without an
    // error.
    Call("alarm_set", Reals({12, 5}), instance);
    Call("alarm_set", Reals({-1, 5}), instance);
    // A stored out-of-range write would read back as 5 instead of -1. Index 0 was never set and
    // gives -1 too, and index 11 shows that the write to 12 did not land on its neighbour.
    struct Case {
        double index, expected;
    } cases[] = {{3, 40}, {0, -1}, {12, -1}, {-1, -1}, {11, -1}};
    for (const Case& c : cases) EXPECT_EQ(Real(Call("alarm_get", Reals({c.index}), instance)), c.expected) << c.index;
    // Alarm 3 still holds 40 on the instance, but without a self there is nothing to read it from.
    EXPECT_EQ(Real(Call("alarm_get", Reals({3}))), -1) << "no instance";
}

TEST_F(MiscBuiltins, EventsRunByHand)
{
    std::vector<std::string> ran;
    CObject& parent = AddObject(0, -1, "obj_parent");
    CObject& child = AddObject(1, 0, "obj_child");
    // User events are numbered from 10 within type 7, so event_user(3) looks for number 13.
    AddEvent(parent, 7, 13, [&](PTObjectBase*, PTObjectBase*) { ran.push_back("parent user 3"); });
    // The child's handler passes its own self and other on, so the parent's step runs for the same
    // instance.
    AddEvent(child, 3, 0, [&](PTObjectBase* self, PTObjectBase* other) {
        ran.push_back("child step");
        Call("event_inherited", {}, self, other);
    });
    AddEvent(parent, 3, 0, [&](PTObjectBase*, PTObjectBase*) { ran.push_back("parent step"); });
    // Has to follow the AddEvent calls: the child has no user event of its own and gets the
    // parent's through this step.
    Object_ResolveInheritance();
    CInstance* instance = MakeInstance(1, 100001);
    Call("event_user", Reals({3}), instance, instance);
    Call("event_perform", Reals({3, 0}), instance, instance);
    // Names object 0 directly, so the parent's step runs without the child's, although the
    // instance is of object 1. That accounts for the second "parent step" in the expected list.
    Call("event_perform_object", Reals({0, 3, 0}), instance, instance);
    Call("event_inherited", {}, instance, instance); // no event is running: nothing
    EXPECT_EQ(ran, (std::vector<std::string>{"parent user 3", "child step", "parent step", "parent step"}));

    // The event is not run on the spot but queued as a request at the head of the HTTP list. Its
    // result function returns the event number, 62, and hands over the map id, 5, through the last
    // parameter.
    Call("event_perform_async", Reals({62, 5}));
    ASSERT_NE(g_pHttpHead, nullptr);
    int32_t map = -1;
    EXPECT_EQ(g_pHttpHead->m_resultFunction(g_pHttpHead, nullptr, &map), 62);
    EXPECT_EQ(map, 5);
}

TEST_F(MiscBuiltins, NativeCallArgumentsAreCheckedBeforeAnythingLoads)
{
    // The fifth argument is the number of parameters, and one type must follow for each. Here it
    // says 2 but a single type follows, so the call has 6 arguments where 7 are needed.
    std::vector<TV> twoOfSix = {TV::String("lib.so"), TV::String("f"), TV::Real(0),
                                TV::Real(0),          TV::Real(2),     TV::Real(0)};
    // The count of 5 matches the five types added below, so the total is right and the one text
    // type among them is the reason for the refusal.
    std::vector<TV> fiveWithText = {TV::String("lib.so"), TV::String("f"), TV::Real(0), TV::Real(0), TV::Real(5)};
    for (double type : {0, 1, 0, 0, 0}) fiveWithText.push_back(TV::Real(type));
    // All 17 types are present and none is text, which leaves the limit of 16 as the reason for
    // the refusal.
    std::vector<TV> seventeen = {TV::String("lib.so"), TV::String("f"), TV::Real(0), TV::Real(0), TV::Real(17)};
    for (int i = 0; i < 17; ++i) seventeen.push_back(TV::Real(0));
    struct Case {
        std::vector<TV> args;
        const char* error;
    } cases[] = {
        {Reals({1, 2, 3, 4}), "Wrong number of arguments to external_define()"},
        {twoOfSix, "Wrong number of arguments to external_define()"},
        {fiveWithText, "DLL functions with more than 4 arguments cannot have string arguments"},
        {seventeen, "DLL functions can have at most 16 arguments"},
    };
    for (Case& c : cases) EXPECT_EQ(Raised("external_define", c.args), c.error);
    // An id that was never defined gives -1 as the result and raises nothing.
    EXPECT_EQ(Real(Call("external_call", Reals({-1, 4}))), -1);
    EXPECT_EQ(Raised("extension_get_option_value", {TV::String("x")}),
              "extension_get_option_value() - requires two arguments to be passed in");
    EXPECT_EQ(Raised("extension_get_option_count", {}),
              "extension_get_option_count() - requires one argument to be passed in");
    // An unknown extension is an ordinary answer, 0 or undefined, while a wrong number of
    // arguments raises an error.
    EXPECT_EQ(Real(Call("extension_exists", {TV::String("none")})), 0);
    EXPECT_EQ(Call("extension_get_options", {TV::String("none")}).get()->Kind(), VALUE_UNDEFINED);
}

TEST_F(MiscBuiltins, GameSpeedInEitherUnit)
{
    g_GameSpeed.Set(60);
    // Kind 0 is frames per second and kind 1 is microseconds per frame. A speed of 30 therefore
    // reads back as 1000000 / 30, about 33333.3, and setting 16666 microseconds gives about 60.002
    // frames per second.
    Call("game_set_speed", Reals({30, 0}));
    EXPECT_DOUBLE_EQ(Real(Call("game_get_speed", Reals({1}))), 1000000.0 / 30);
    Call("game_set_speed", Reals({16666, 1}));
    EXPECT_DOUBLE_EQ(g_GameSpeed.fps, 1000000.0 / 16666);
    Call("game_set_speed", Reals({50, 2}));
    EXPECT_DOUBLE_EQ(g_GameSpeed.fps, 1000000.0 / 16666) << "an unknown kind changes nothing";
    Call("game_set_speed", Reals({INFINITY, 0}));
    Call("game_set_speed", Reals({NAN, 1}));
    EXPECT_DOUBLE_EQ(g_GameSpeed.fps, 1000000.0 / 16666) << "nor does a value that is no finite number";
    // A speed of 0 is taken even with the unknown kind 5, unlike the 50 with kind 2 above: zero
    // means the same in either unit.
    Call("game_set_speed", Reals({0, 5}));
    EXPECT_EQ(Real(Call("game_get_speed", Reals({0}))), 0);
    EXPECT_EQ(Raised("game_set_speed", Reals({-1, 0})), "game_set_speed() - game time can't run backwards");
    // The speed is global and was just set to 0, so it must not be left that way for the next
    // test.
    g_GameSpeed.Set(60);
}

TEST_F(MiscBuiltins, CollectorSwitchesAndStatistics)
{
    // A negative target is raised to 0, and the getter returns it as a 64-bit integer rather than
    // a real, hence the check of the kind.
    Call("gc_target_frame_time", Reals({-5}));
    const TV target = Call("gc_get_target_frame_time", Reals({0}));
    EXPECT_EQ(target.get()->Kind(), VALUE_INT64);
    EXPECT_EQ(target.get()->AsInt64(), 0);
    Call("gc_target_frame_time", Reals({100}));
    // Remembered so that the switch can be put back below, whichever way it stood before.
    const bool wasEnabled = GC_Enabled();
    Call("gc_enable", {TV::Real(0)});
    EXPECT_EQ(Real(Call("gc_is_enabled", {})), 0);
    Call("gc_enable", {TV::Real(1)});
    EXPECT_EQ(Real(Call("gc_is_enabled", {})), 1);
    GC_SetEnabled(wasEnabled);
    const TV stats = Call("gc_get_stats", {});
    // An assertion rather than an expectation, because Member reads the value as an object without
    // checking.
    ASSERT_EQ(stats.get()->Kind(), VALUE_OBJECT);
    for (const char* name : {"objects_touched", "objects_collected", "traversal_time", "collection_time", "gc_frame",
                             "generation_collected", "num_generations", "num_objects_in_generation"})
        EXPECT_NE(Member(stats, name), nullptr) << name;
    EXPECT_EQ(Member(stats, "num_generations")->AsReal(), 5);
    // One element for each of the five generations.
    EXPECT_EQ(Member(stats, "num_objects_in_generation")->AsArray()->m_length, 5);
}

TEST_F(MiscBuiltins, LongDebugMessagesGoOutInPieces)
{
    // A text longer than 1024 bytes loses 1023 bytes per call until the rest fits, and the last
    // call adds the line feed. So 2046 goes out as 1023 and 1023 + 1, 1025 as 1023 and 2 + 1,
    // while 1024 fits at once and makes 1025. An empty text still sends its line feed.
    struct Case {
        size_t length;
        std::vector<size_t> pieces; // the bytes of each console call, the line feed counted
    } cases[] = {{2046, {1023, 1024}}, {1024, {1025}}, {1025, {1023, 3}}, {0, {1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<size_t> calls;
        struct Recorder : tagIConsole {
            std::vector<size_t>* calls;
            std::string text;
            bool IsReady() override { return true; }
            // The attribute counts the hidden this pointer as parameter 1, so the format is 2 and
            // the variable arguments start at 3.
            void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)))
            {
                va_list list;
                va_start(list, format);
                // Well above the longest expected piece of 1025 bytes, so nothing is cut and the
                // returned length equals the bytes stored.
                char buffer[8192];
                const int n = vsnprintf(buffer, sizeof(buffer), format, list);
                va_end(list);
                calls->push_back(size_t(n));
                text += buffer;
            }
        } recorder;
        recorder.calls = &calls;
        // Takes the place of the fixture's redirect for this case. It is declared after the
        // recorder and so goes away first; by the end of the loop the output reaches m_debug
        // again, as the check after it relies on.
        ConsoleRedirect redirect(g_DebugConsole, &recorder);
        std::string text(c.length, 'a');
        if (!text.empty()) text.back() = '%'; // written as data, never read as a format
        Call("show_debug_message", {TV::String(text.c_str())});
        EXPECT_EQ(calls, c.pieces);
        EXPECT_EQ(recorder.text, text + "\n");
    }
    Call("show_debug_message", {TV::Real(1.5)});
    EXPECT_EQ(m_debug.GetText(), "1.50\n");
}

TEST_F(MiscBuiltins, TheCallstackListsTheFramesNewestFirstWithTheirLinesFromOne)
{
    // Flattens the returned array for comparison. A real is listed as "0" whatever its value, and
    // any other kind but a string as "?". The end is found by the null element pointer, not by a
    // length.
    const auto texts = [](const TV& value) {
        std::vector<std::string> out;
        const RValue* array = value.get();
        for (int32_t i = 0;; ++i) {
            const RValue* element = RValue_ArrayElementPtr(const_cast<RValue*>(array), i);
            if (element == nullptr) break;
            out.push_back(element->Kind() == VALUE_STRING ? element->AsRefString()->m_text
                          : element->Kind() == VALUE_REAL ? "0"
                                                          : "?");
        }
        return out;
    };
    EXPECT_EQ(texts(Call("debug_get_callstack", {})), (std::vector<std::string>{"0"})) << "no frames";
    ScriptFrameScope event("twl_Object_obj_a_Step_0");
    // Lines are stored from 0 and reported from 1, so 2 here appears as ":3" and the script's 4 as
    // ":5".
    event.SetLine(2);
    ScriptFrameScope script("twl_Script_walk");
    script.SetLine(4);
    // The depth limits the frames but not the closing 0, which is there even for a depth of 0.
    struct Case {
        const char* name;
        std::vector<TV> args;
        std::vector<std::string> expected;
    } cases[] = {
        {"both frames", {}, {"twl_Script_walk:5", "twl_Object_obj_a_Step_0:3", "0"}},
        {"a depth of 1", {TV::Real(1)}, {"twl_Script_walk:5", "0"}},
        {"a depth of 0", {TV::Real(0)}, {"0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(Call("debug_get_callstack", c.args)), c.expected);
    }
    ScriptFrameScope builtin("keyboard_check");
    // With -1 the name stands alone; adding one as for other lines would give ":0".
    builtin.SetLine(-1);
    EXPECT_EQ(texts(Call("debug_get_callstack", {TV::Real(1)})), (std::vector<std::string>{"keyboard_check", "0"}))
        << "a frame without a line";
}

TEST_F(MiscBuiltins, TheDebugCommandChannel)
{
    // The second argument of 1 keeps the command quiet: the struct is returned but nothing is
    // printed. The console is checked for that further down.
    const TV quiet = Call("debug_event", {TV::String("DumpMemory"), TV::Real(1)});
    EXPECT_NE(Member(quiet, "totalUsed"), nullptr);
    // An unknown command still returns a struct, one without members, so callers need not test for
    // another kind.
    const TV empty = Call("debug_event", {TV::String("NoSuchCommand")});
    EXPECT_EQ(Real(Call("variable_struct_names_count", {empty})), 0);
    const TV used = Call("debug_event", {TV::String("GetUsedMem")});
    ASSERT_NE(Member(used, "usedMem"), nullptr);
    EXPECT_GT(Member(used, "usedMem")->AsInt64(), 0);
    const TV counts = Call("debug_event", {TV::String("ResourceCounts"), TV::Real(1)});
    for (const char* name : {"listCount",
                             "mapMaxIndex",
                             "queueArrayAllocatedSize",
                             "gridCount",
                             "priorityCount",
                             "stackCount",
                             "mpGridCount",
                             "mpGridMaxIndex",
                             "mpGridArrayAllocatedSize",
                             "bufferCount",
                             "partSystemCount",
                             "partSystemMaxIndex",
                             "partSystemArrayAllocatedSize",
                             "partEmitterCount",
                             "partTypeCount",
                             "partTypeMaxIndex",
                             "partTypeArrayAllocatedSize",
                             "timeSourceCount",
                             "pathCount",
                             "roomCount",
                             "timelineCount"})
        EXPECT_NE(Member(counts, name), nullptr) << name;
    EXPECT_NE(Member(counts, "instanceCount"), nullptr) << "a room is current";
    EXPECT_EQ(m_debug.GetText(), "") << "quiet";
    Call("debug_event", {TV::String("ResourceCounts")});
    // rfind with position 0 matches at the very start only, so this is a prefix test. The checks
    // after it leave out the buffer and room numbers, which are not fixed here.
    EXPECT_EQ(m_debug.GetText().rfind("Resource Counts\nDS Lists: 0\nDS Maps: 0\n", 0), 0u) << m_debug.GetText();
    EXPECT_NE(m_debug.GetText().find("DS Stacks: 0\nMP Grids: 0\nBuffers: "), std::string::npos);
    EXPECT_NE(m_debug.GetText().find("\nPaths: 0\nRooms: "), std::string::npos);

    // Off comes before On, so the collector's thread mode is left on; the bad-reference pair below
    // likewise ends with references not ignored.
    Call("debug_event", {TV::String("MultithreadGCOff")});
    EXPECT_FALSE(GC_ThreadMode());
    Call("debug_event", {TV::String("MultithreadGCOn")});
    EXPECT_TRUE(GC_ThreadMode());

    Call("debug_event", {TV::String("VMBadRefsIgnore")});
    EXPECT_TRUE(BadRefs_Ignored());
    Call("debug_event", {TV::String("VMBadRefsCrash")});
    EXPECT_FALSE(BadRefs_Ignored());

    Call("show_debug_overlay", {TV::Real(1)});
    // The flags hold more than one setting in a word, so the test masks out the one bit.
    EXPECT_TRUE(g_Switches.debugOverlayFlags & DEBUG_OVERLAY_ON);
    Call("show_debug_overlay", {TV::Real(0)});
    EXPECT_FALSE(g_Switches.debugOverlayFlags & DEBUG_OVERLAY_ON);
}

} // namespace
