// Timelines: the timelines chunk through the packer and back, refused chunks, the moment
// operations, the table, and the timeline built-ins as scripts call them.

#include "runner/world/Timeline.h"

#include <optional>
#include <string>
#include <vector>

#include "MiniProgramSupport.h"
#include "TimelineWriter.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"

namespace {

std::vector<int32_t> TimesOf(const CTimeLine& timeline)
{
    std::vector<int32_t> times;
    for (const TimelineMoment& moment : timeline.moments) times.push_back(moment.time);
    return times;
}

const CEvent* EventOf(const TimelineMoment& moment)
{
    return (moment.entry & 1) == 0 ? reinterpret_cast<const CEvent*>(moment.entry) : nullptr;
}

// A timeline with script moments at the times given (script i at the i-th time).
void AddScriptMoments(CTimeLine& timeline, const std::vector<int32_t>& times)
{
    for (size_t i = 0; i < times.size(); ++i) timeline.AddMoment(times[i], int32_t(i));
}

TEST(TimelineMoments, AddingKeepsStepOrderAndNeverDoublesAStep)
{
    CTimeLine timeline;
    AddScriptMoments(timeline, {0, 10});
    timeline.AddMoment(5, 7);
    EXPECT_EQ(TimesOf(timeline), (std::vector<int32_t>{0, 5, 10}));
    EXPECT_EQ(timeline.GetMomentEvent(1), TimelineMoment_ScriptEntry(7));
    timeline.AddMoment(5, 8); // the step has a moment: adding changes nothing
    EXPECT_EQ(timeline.GetMomentCount(), 3);
    EXPECT_EQ(timeline.GetMomentEvent(1), TimelineMoment_ScriptEntry(7));
    timeline.SetMomentScript(5, 8);
    EXPECT_EQ(timeline.GetMomentEvent(1), TimelineMoment_ScriptEntry(8));
    timeline.SetMomentScript(6, 9); // no moment at 6
    EXPECT_EQ(timeline.GetMomentCount(), 3);
    timeline.AddMoment(-4, 1);
    EXPECT_EQ(TimesOf(timeline), (std::vector<int32_t>{-4, 0, 5, 10}));
    // A script entry carries the index, with or without the script-value offset.
    EXPECT_EQ(TimelineMoment_ScriptEntry(100003) >> 1, 100003u);
    EXPECT_EQ(int32_t(TimelineMoment_ScriptEntry(-1) >> 1), -1);
}

TEST(TimelineMoments, SearchesByStep)
{
    CTimeLine timeline;
    AddScriptMoments(timeline, {0, 10, 20});
    const struct {
        double t;
        int32_t atOrAfter, atOrBefore, exact;
    } cases[] = {{-1, 0, -1, -1},   {0, 0, 0, 0},  {9.5, 1, 0, -1}, {10, 1, 1, 1},
                 {10.25, 2, 1, -1}, {20, 2, 2, 2}, {25, 3, 2, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(timeline.FirstMomentAtOrAfter(c.t), c.atOrAfter);
        EXPECT_EQ(timeline.LastMomentAtOrBefore(c.t), c.atOrBefore);
        if (c.t == int32_t(c.t)) {
            EXPECT_EQ(timeline.FindMoment(int32_t(c.t)), c.exact);
        }
    }
    for (int32_t i : {-1, 3}) {
        EXPECT_EQ(timeline.GetMomentTime(i), 0);
        EXPECT_EQ(timeline.GetMomentEvent(i), 0u);
    }
    const CTimeLine empty;
    EXPECT_EQ(empty.FirstMomentAtOrAfter(5), 0);
    EXPECT_EQ(empty.LastMomentAtOrBefore(5), -1);
    EXPECT_EQ(empty.FindMoment(5), -1);
}

// Deleting a moment keeps the moment count: the later moments move down and the timeline ends
// with an empty moment that keeps the former last time.
TEST(TimelineMoments, DeletingEmptiesTheLastMomentAndKeepsTheCount)
{
    const struct {
        int32_t step;
        std::vector<int32_t> times;
        std::vector<int32_t> scripts; // the script of each moment, -1 for an empty one
    } cases[] = {
        {0, {10, 20, 20}, {1, 2, -1}}, {10, {0, 20, 20}, {0, 2, -1}}, {20, {0, 10, 20}, {0, 1, -1}},
        {15, {0, 10, 20}, {0, 1, 2}},  {-5, {0, 10, 20}, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        CTimeLine timeline;
        AddScriptMoments(timeline, {0, 10, 20});
        timeline.DeleteMoment(c.step);
        EXPECT_EQ(TimesOf(timeline), c.times);
        ASSERT_EQ(timeline.GetMomentCount(), 3);
        for (int32_t i = 0; i < 3; ++i) {
            const int32_t script = c.scripts[size_t(i)];
            EXPECT_EQ(timeline.GetMomentEvent(i), script < 0 ? 0u : TimelineMoment_ScriptEntry(script)) << i;
        }
        EXPECT_EQ(timeline.LastMomentAtOrBefore(100), 2);
    }
    // A second delete walks into the empty moments as well.
    CTimeLine twice;
    AddScriptMoments(twice, {0, 10, 20});
    twice.DeleteMoment(0);
    twice.DeleteMoment(20);
    EXPECT_EQ(TimesOf(twice), (std::vector<int32_t>{10, 20, 20}));
    EXPECT_EQ(twice.GetMomentEvent(1), 0u);
    CTimeLine timeline;
    timeline.DeleteMoment(0); // empty: nothing
    AddScriptMoments(timeline, {0, 10});
    timeline.Clear();
    EXPECT_EQ(timeline.GetMomentCount(), 0);
}

// The miniature program's compiled code: code index 2 is an object event, script 0 is alpha.
constexpr uint32_t kEventCode = 2;

class Timelines : public MiniProgramTest {
protected:
    static std::vector<uint8_t> ImageWith(const std::vector<PackTimeline>& timelines)
    {
        DataFileWriter file;
        Pack_WriteGeneralInfo(file, TestGeneral());
        WriteScripts(file);
        if (!timelines.empty()) Pack_WriteTimelines(file, timelines);
        return file.Finish();
    }

    // Calls a registered built-in by its script name, as compiled code does through the table;
    // the result is the caller's to free.
    static RValue Call(const char* name, std::vector<RValue> args)
    {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
        std::vector<RValue*> pointers;
        for (RValue& arg : args) pointers.push_back(&arg);
        RValue result;
        RValue_MakeUndefined(&result);
        CallBuiltinByIndex(nullptr, nullptr, &result, int(args.size()), id, pointers.data());
        return result;
    }

    static double CallReal(const char* name, std::vector<RValue> args)
    {
        RValue result = Call(name, std::move(args));
        const double value = result.Kind() == VALUE_REAL ? result.val : -999.0;
        RValue_Free(&result);
        return value;
    }

    static std::string CallText(const char* name, std::vector<RValue> args)
    {
        RValue result = Call(name, std::move(args));
        const std::string text = result.Kind() == VALUE_STRING ? Convert_StringText(&result) : "(not a string)";
        RValue_Free(&result);
        return text;
    }

    static RValue Real(double value)
    {
        RValue v;
        RValue_MakeReal(&v, value);
        return v;
    }
};

TEST_F(Timelines, ChunkRoundTripsThroughThePackerWithMomentsInStepOrder)
{
    const PackTimeline waves{true, "tl_waves", {{30, kEventCode}, {0, kEventCode}, {10, std::nullopt}}};
    const PackTimeline absent{false, "", {}};
    const PackTimeline empty{true, "tl_empty", {}};
    ASSERT_TRUE(Load(ImageWith({waves, absent, empty}))) << Errors();

    ASSERT_EQ(TimeLine_GetCount(), 3);
    EXPECT_STREQ(TimeLine_GetName(0), "tl_waves");
    EXPECT_FALSE(TimeLine_Exists(1));
    EXPECT_STREQ(TimeLine_GetName(1), "<undefined>");
    EXPECT_EQ(TimeLine_FindByName("tl_empty"), 2);
    EXPECT_EQ(TimeLine_FindByName("nothing"), -1);
    EXPECT_EQ(TimeLine_GetByIndex(2)->GetMomentCount(), 0);

    const CTimeLine& loaded = *TimeLine_GetByIndex(0);
    ASSERT_EQ(TimesOf(loaded), (std::vector<int32_t>{0, 10, 30}));
    for (int32_t i : {0, 2}) {
        const CEvent* event = EventOf(loaded.moments[size_t(i)]);
        ASSERT_NE(event, nullptr);
        ASSERT_NE(event->Code(), nullptr);
        EXPECT_EQ(event->Code()->m_index, int32_t(kEventCode));
    }
    ASSERT_NE(EventOf(loaded.moments[1]), nullptr);
    EXPECT_EQ(EventOf(loaded.moments[1])->Code(), nullptr); // a body without actions

    ASSERT_TRUE(PrepareGame());
    PerformTimelineMoment(nullptr, nullptr, 0, 2);
    PerformTimelineMoment(nullptr, nullptr, 0, 1);
    EXPECT_EQ(g_calls.event, 1);

    // The next load without the chunk starts from an empty table.
    StartAnotherPass();
    ASSERT_TRUE(Load(ImageWith({})));
    EXPECT_EQ(TimeLine_GetCount(), 0);
}

TEST_F(Timelines, FileEventsDieWithTheirMoments)
{
    ASSERT_TRUE(Load(ImageWith({{true, "tl", {{0, kEventCode}, {5, kEventCode}, {9, kEventCode}}}})));
    CTimeLine& timeline = *TimeLine_GetByIndex(0);
    timeline.DeleteMoment(0);
    timeline.SetMomentScript(5, 0);
    EXPECT_EQ(TimesOf(timeline), (std::vector<int32_t>{5, 9, 9}));
    EXPECT_EQ(timeline.GetMomentEvent(0), TimelineMoment_ScriptEntry(0));
    EXPECT_EQ(timeline.GetMomentEvent(2), 0u);
    EXPECT_NE(EventOf(timeline.moments[1]), nullptr);
    // The sanitizer reports an event freed twice or never.
}

constexpr uint32_t kBeyond = 0xFFFFFF00u; // an offset past the end of any test image

// A chunk of one record named "tl": its moment count, then {step, event body offset} pairs.
void WriteOneRecord(ChunkWriter& chunk, int32_t count, std::initializer_list<std::pair<int32_t, uint32_t>> moments)
{
    chunk.U32(1);
    chunk.OffsetOfHere(8);
    chunk.String("tl");
    chunk.I32(count);
    for (const auto& [step, body] : moments) {
        chunk.I32(step);
        chunk.U32(body);
    }
}

TEST_F(Timelines, MalformedChunksAreRefusedWhole)
{
    using Body = void (*)(ChunkWriter&);
    const struct {
        const char* name;
        const char* error;
        Body body;
    } cases[] = {
        {"more timelines than the chunk holds", "a count of 1000 at", [](ChunkWriter& c) { c.U32(1000); }},
        {"a record outside the image", "past the end of the data file",
         [](ChunkWriter& c) {
             c.U32(1);
             c.U32(kBeyond);
         }},
        {"a negative moment count", "bad moment count -1", [](ChunkWriter& c) { WriteOneRecord(c, -1, {}); }},
        {"more moments than the image holds", "a count of 1000000 at",
         [](ChunkWriter& c) { WriteOneRecord(c, 1000000, {}); }},
        {"steps out of order", "moment 1 at step 5 does not follow step 10",
         [](ChunkWriter& c) {
             WriteOneRecord(c, 2, {{10, 0}, {5, 0}});
         }},
        {"two moments at one step", "moment 1 at step 5 does not follow step 5",
         [](ChunkWriter& c) {
             WriteOneRecord(c, 2, {{5, 0}, {5, 0}});
         }},
        {"an event body outside the image", "past the end of the data file",
         [](ChunkWriter& c) {
             WriteOneRecord(c, 1, {{5, kBeyond}});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A sound timeline first: nothing of it may stay behind.
        DataFileWriter file;
        Pack_WriteGeneralInfo(file, TestGeneral());
        Pack_WriteTimelines(file, {{true, "tl_sound", {{0, kEventCode}}}});
        c.body(file.Chunk("TMLN"));
        const size_t before = Errors().size();
        EXPECT_FALSE(Load(file.Finish()));
        const std::string error = Errors().substr(before);
        EXPECT_EQ(error.rfind("Data file chunk TMLN is malformed: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(TimeLine_GetCount(), 0);
        StartAnotherPass();
    }
}

TEST_F(Timelines, AMomentWithoutAnEventBodyIsEmpty)
{
    DataFileWriter file;
    Pack_WriteGeneralInfo(file, TestGeneral());
    WriteOneRecord(file.Chunk("TMLN"), 1, {{3, 0}});
    ASSERT_TRUE(Load(file.Finish())) << Errors();
    EXPECT_STREQ(TimeLine_GetName(0), "tl");
    EXPECT_EQ(TimesOf(*TimeLine_GetByIndex(0)), (std::vector<int32_t>{3}));
    EXPECT_EQ(TimeLine_GetByIndex(0)->GetMomentEvent(0), 0u);
    PerformTimelineMoment(nullptr, nullptr, 0, 0); // does nothing
}

TEST_F(Timelines, DeletingLeavesTheSlotEmptyAndEveryOtherIndexInPlace)
{
    ASSERT_TRUE(Load(ImageWith({{true, "A", {}}, {true, "B", {{10, kEventCode}}}, {true, "C", {}}})));
    EXPECT_EQ(CallReal("timeline_add", {}), 3);
    EXPECT_STREQ(TimeLine_GetName(3), "__newtimeline3");
    EXPECT_EQ(TimeLine_FindByName("__newtimeline3"), 3);

    EXPECT_TRUE(TimeLine_Delete(0));
    EXPECT_FALSE(TimeLine_Delete(0));
    EXPECT_FALSE(TimeLine_Delete(4));
    EXPECT_EQ(TimeLine_GetCount(), 4);
    EXPECT_FALSE(TimeLine_Exists(0));
    EXPECT_STREQ(TimeLine_GetName(0), "<undefined>");
    EXPECT_STREQ(TimeLine_GetName(1), "B");
    EXPECT_EQ(TimeLine_GetByIndex(1)->GetMomentTime(0), 10);
    EXPECT_STREQ(TimeLine_GetName(2), "C");
    EXPECT_EQ(TimeLine_FindByName("A"), -1);
    EXPECT_EQ(CallReal("timeline_add", {}), 4); // an emptied slot is never reused
}

// The names go first when only they are freed: a timeline still standing reads as unnamed and
// is found by no name. The shutdown takes the timelines with the events they own.
TEST_F(Timelines, TheShutdownFreesTimelinesAndNames)
{
    ASSERT_TRUE(Load(ImageWith({{true, "A", {{0, kEventCode}, {5, kEventCode}, {9, kEventCode}}}, {true, "B", {}}})));
    TimeLineNames_Free();
    EXPECT_TRUE(TimeLine_Exists(1));
    EXPECT_STREQ(TimeLine_GetName(1), "");
    EXPECT_EQ(TimeLine_FindByName("B"), -1);
    TimeLine_Shutdown();
    EXPECT_EQ(TimeLine_GetCount(), 0);
    EXPECT_FALSE(TimeLine_Exists(0));
    // The sanitizer reports an event freed twice or never.
}

TEST_F(Timelines, BuiltInsEditMomentsInStepOrder)
{
    ASSERT_TRUE(Load(ImageWith({})));
    ASSERT_TRUE(PrepareGame()); // binds the scripts, so a method names its script
    const double t = CallReal("timeline_add", {});
    EXPECT_EQ(t, 0);
    EXPECT_EQ(CallText("timeline_get_name", {Real(t)}), "__newtimeline0");
    EXPECT_EQ(CallReal("timeline_exists", {Real(t)}), 1);
    EXPECT_EQ(CallReal("timeline_size", {Real(t)}), 0);
    EXPECT_EQ(CallReal("timeline_max_moment", {Real(t)}), 0);

    RValue alpha;
    MakeMethodValue(&alpha, &ScriptAlpha, nullptr);
    for (double step : {30.0, 10.0}) CallReal("timeline_moment_add_script", {Real(t), Real(step), Real(2)});
    RValue addAlpha = Call("timeline_moment_add_script", {Real(t), Real(20.4), alpha});
    RValue_Free(&addAlpha);
    RValue_Free(&alpha);
    const CTimeLine& timeline = *TimeLine_GetByIndex(int32_t(t));
    EXPECT_EQ(TimesOf(timeline), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_EQ(CallReal("timeline_size", {Real(t)}), 3);
    EXPECT_EQ(CallReal("timeline_max_moment", {Real(t)}), 30);
    EXPECT_EQ(timeline.GetMomentEvent(1), TimelineMoment_ScriptEntry(100000)); // the method's script value

    // A moment runs scripts only: a method of a built-in is refused and changes nothing.
    RValue builtin;
    Method_FromFunctionId(&builtin, nullptr, Function_FindBuiltin("timeline_size"));
    try {
        Call("timeline_moment_add_script", {Real(t), Real(40), builtin});
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& error) {
        EXPECT_NE(std::string(error.what()).find("is not a script function"), std::string::npos);
    }
    RValue_Free(&builtin);
    EXPECT_EQ(TimesOf(timeline), (std::vector<int32_t>{10, 20, 30}));

    // A step that has a moment gets the new script in place.
    CallReal("timeline_moment_add_script", {Real(t), Real(10), Real(0)});
    EXPECT_EQ(CallReal("timeline_size", {Real(t)}), 3);
    EXPECT_EQ(timeline.GetMomentEvent(0), TimelineMoment_ScriptEntry(0));

    // A script moment runs its script without arguments.
    PerformTimelineMoment(nullptr, nullptr, int32_t(t), 1);
    EXPECT_EQ(g_calls.alpha, 1);
    EXPECT_EQ(g_calls.lastArgc, 0);

    CallReal("timeline_moment_clear", {Real(t), Real(15)});
    EXPECT_EQ(CallReal("timeline_size", {Real(t)}), 3);
    // Clearing a moment keeps the count: the timeline ends with an empty moment at the last time.
    CallReal("timeline_moment_clear", {Real(t), Real(20)});
    EXPECT_EQ(TimesOf(timeline), (std::vector<int32_t>{10, 30, 30}));
    EXPECT_EQ(CallReal("timeline_size", {Real(t)}), 3);
    EXPECT_EQ(CallReal("timeline_max_moment", {Real(t)}), 30);

    CallReal("timeline_clear", {Real(t)});
    EXPECT_EQ(CallReal("timeline_size", {Real(t)}), 0);
    EXPECT_EQ(CallReal("timeline_max_moment", {Real(t)}), 0);
    EXPECT_EQ(CallReal("timeline_delete", {Real(t)}), 1);
    EXPECT_EQ(CallReal("timeline_exists", {Real(t)}), 0);
}

TEST_F(Timelines, BuiltInsOnIndicesWithoutATimeline)
{
    ASSERT_TRUE(Load(ImageWith({{true, "tl", {{4, kEventCode}}}, {false, "", {}}})));
    for (double index : {-1.0, 1.0, 2.0}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(CallReal("timeline_exists", {Real(index)}), 0);
        EXPECT_EQ(CallText("timeline_get_name", {Real(index)}), "<undefined>");
        EXPECT_EQ(CallReal("timeline_size", {Real(index)}), -1);
        EXPECT_EQ(CallReal("timeline_max_moment", {Real(index)}), -1);
        CallReal("timeline_clear", {Real(index)});
        CallReal("timeline_moment_clear", {Real(index), Real(4)});
        CallReal("timeline_moment_add_script", {Real(index), Real(4), Real(0)});
        try {
            CallReal("timeline_delete", {Real(index)});
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& error) {
            EXPECT_NE(std::string(error.what()).find("Trying to delete non-existing timeline."), std::string::npos);
        }
        const ErrorSuppressionScope suppressed;
        EXPECT_EQ(CallReal("timeline_delete", {Real(index)}), 0);
        EXPECT_TRUE(suppressed.Seen());
    }
    EXPECT_EQ(TimeLine_GetCount(), 2);
    EXPECT_EQ(TimesOf(*TimeLine_GetByIndex(0)), (std::vector<int32_t>{4}));

    // The deprecated built-in only says so.
    EXPECT_EQ(Call("timeline_moment_add", {Real(0), Real(8), Real(0)}).Kind(), VALUE_UNDEFINED);
    EXPECT_NE(Debug().find("timeline_moment_add :: deprecated function\n"), std::string::npos);
    EXPECT_EQ(TimesOf(*TimeLine_GetByIndex(0)), (std::vector<int32_t>{4}));

    // An index that is not a number names the built-in in its error.
    RValue text;
    RValue_MakeString(&text, "tl");
    try {
        CallReal("timeline_size", {text});
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& error) {
        EXPECT_NE(std::string(error.what()).find("timeline_size"), std::string::npos) << error.what();
    }
    RValue_Free(&text);
}

} // namespace
