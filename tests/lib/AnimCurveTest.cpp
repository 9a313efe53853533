// Animation curves: baking (linear, bezier, centripetal Catmull-Rom) and evaluation, the change
// stamps that decide a rebake, the script properties and their errors, the curve table, and the
// collector's view of curves, channels and points.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../core/GCTestSupport.h"
#include "MathTestSupport.h"
#include "core/Console.h"
#include "core/Members.h"
#include "lib/AnimCurve.h"

namespace {

// Gives each test curve objects built directly in C++, script-style access to their properties,
// and a debug console whose text can be compared.
class AnimCurves : public LibFixture {
protected:
    void TearDown() override
    {
        // The curve table outlives a single test, so it is emptied here, before the base fixture
        // is taken down; otherwise slot numbers and counts would carry over into the next test.
        AnimCurve_FreeAll();
        LibFixture::TearDown();
    }

    // Handles are offsets from the point, not positions: a point at (0, 1) with out (0.2, 3) has
    // its control point at (0.2, 4).
    static CCurvePoint* Point(float x, float value, float inX = 0, float inY = 0, float outX = 0, float outY = 0)
    {
        auto* point = new CCurvePoint();
        point->m_posx = x;
        point->m_value = value;
        point->m_inX = inX;
        point->m_inY = inY;
        point->m_outX = outX;
        point->m_outY = outY;
        // The fields were written directly, past the script setters, so the change has to be
        // recorded by hand.
        point->MarkChanged();
        return point;
    }

    // With n iterations and two points, a bezier bakes 2n + 1 pairs and a smooth channel n + 1;
    // the default of 16 gives 33 and 17.
    static CAnimCurveChannel* Channel(uint32_t type, std::vector<CCurvePoint*> points, int32_t iterations = 16)
    {
        auto* channel = new CAnimCurveChannel();
        channel->m_type = type;
        channel->m_iterations = iterations;
        channel->SetPoints(std::move(points));
        channel->MarkChanged();
        return channel;
    }

    // A property read as scripts read it: through the accessor on the class's prototype.
    static TV Get(PTObjectBase* object, const char* name, int32_t index = ARRAY_INDEX_NONE)
    {
        // A fatal ASSERT needs a function that returns void, so a missing property is only
        // recorded here and the read below is skipped, leaving undefined as the result.
        RValue* slot = PTObjectBase_FindMember(object, name);
        EXPECT_NE(slot, nullptr) << name;
        TV result = TV::Undefined();
        if (slot != nullptr) RValue_GetElement(result.get(), slot, object, index, false, false);
        return result;
    }

    // Without an index the whole property is written; passing one exercises the setter's handling
    // of single elements.
    static void Set(PTObjectBase* object, const char* name, const TV& value, int32_t index = ARRAY_INDEX_NONE)
    {
        RValue* slot = PTObjectBase_FindMember(object, name);
        // This ends only Set, not the test that called it.
        ASSERT_NE(slot, nullptr) << name;
        RValue_ArraySet(slot, value.get(), object, index);
    }

    // Returns the text of the error raised by the write, so a test can compare the message word
    // for word.
    static std::string SetRaised(PTObjectBase* object, const char* name, const TV& value,
                                 int32_t index = ARRAY_INDEX_NONE)
    {
        return RaisedText([&] { Set(object, name, value, index); });
    }

    // Takes objects of any class on purpose: the misuse tests fill arrays with the wrong kind to
    // see them refused.
    static TV Objects(std::initializer_list<PTObjectBase*> objects)
    {
        TV array = TV::Make(VALUE_ARRAY, [](RValue& v) { v.pArray = Array_Create(); });
        for (PTObjectBase* object : objects) {
            TV element = TV::Object(object);
            ArrayValue_Push(array.get(), element.get());
        }
        return array;
    }

    TErrStreamConsole m_debug;
    // Must stay declared after m_debug: members are destroyed in reverse order, so the redirect
    // ends before the console it points to is gone.
    ConsoleRedirect m_debugRedirect{g_DebugConsole, &m_debug};
};

TEST_F(AnimCurves, LinearChannelInterpolatesAndClampsItsPosition)
{
    CAnimCurveChannel* channel = Channel(ANIMCURVE_LINEAR, {Point(0, 0), Point(1, 10)});
    struct Case {
        float x, expected;
    } cases[] = {{0.5f, 5}, {-3, 0}, {7, 10}, {0, 0}, {1, 10}, {0.25f, 2.5f}};
    // Exact comparison works because these positions and results are exact in binary, such as 0.25
    // * 10 = 2.5. Positions outside 0 to 1 take the value of the nearer end.
    for (const Case& c : cases) EXPECT_EQ(AnimCurveChannel_Evaluate(channel, c.x), c.expected) << c.x;
    // Any type other than smooth and bezier bakes as linear.
    channel->m_type = 7;
    // Assigning m_type directly records no change, so without this the evaluation would still use
    // the earlier bake.
    channel->ClearBake();
    EXPECT_EQ(AnimCurveChannel_Evaluate(channel, 0.5f), 5);
}

// The segment between the points has width 0, so interpolating across it would divide by zero; the
// first value, 2, is expected and not 8 or NaN.
TEST_F(AnimCurves, TwoPointsAtOnePositionGiveTheFirstValueThere)
{
    CAnimCurveChannel* channel = Channel(ANIMCURVE_LINEAR, {Point(0.5f, 2), Point(0.5f, 8)});
    EXPECT_EQ(AnimCurveChannel_Evaluate(channel, 0.5f), 2);
}

// A channel that bakes fewer than two pairs once read past its list: none now gives 0, one
// gives its value.
TEST_F(AnimCurves, ChannelsOfNoneOrOnePairEvaluateSafely)
{
    EXPECT_EQ(AnimCurveChannel_Evaluate(Channel(ANIMCURVE_LINEAR, {}), 0.5f), 0);
    EXPECT_EQ(AnimCurveChannel_Evaluate(Channel(ANIMCURVE_LINEAR, {Point(0.3f, 4)}), 0.9f), 4);
    // Unlike the linear channel above, which gives its only point's value, a bezier of one point
    // bakes nothing and evaluates to 0, not 6.
    CAnimCurveChannel* bezier = Channel(ANIMCURVE_BEZIER, {Point(0, 6)});
    EXPECT_EQ(AnimCurveChannel_Evaluate(bezier, 0.5f), 0);
    EXPECT_EQ(AnimCurveChannel_Evaluate(bezier, 0.5f), 0);
    EXPECT_EQ(bezier->m_bakeCount, 2) << "an empty bake is tried again at every evaluation";
    CAnimCurveChannel* smooth = Channel(ANIMCURVE_SMOOTH, {Point(0, 6)});
    EXPECT_EQ(AnimCurveChannel_Evaluate(smooth, 0.5f), 0);
    // One line for each attempted bake: two from the bezier, which was evaluated twice, and one
    // from the smooth channel.
    EXPECT_EQ(m_debug.GetText(), "Cannot evaluate bezier animation curve, a minimum of 2 points is required\n"
                                 "Cannot evaluate bezier animation curve, a minimum of 2 points is required\n"
                                 "Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required\n");
}

TEST_F(AnimCurves, BezierAndSmoothBakesRunFromTheFirstPointToTheLast)
{
    struct Case {
        uint32_t type;
        size_t pairs;
    } cases[] = {{ANIMCURVE_BEZIER, 33}, {ANIMCURVE_SMOOTH, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The handles put the inner control points at (0.2, 4) and (0.8, 4), within the span of
        // the two points, so x can only move forward along the curve.
        CAnimCurveChannel* channel = Channel(c.type, {Point(0, 1, 0, 0, 0.2f, 3), Point(1, 5, -0.2f, -1)});
        channel->Bake();
        const std::vector<AnimCurvePair>& baked = channel->Baked();
        ASSERT_EQ(baked.size(), c.pairs);
        EXPECT_EQ(baked.front().x, 0);
        EXPECT_EQ(baked.front().value, 1);
        EXPECT_EQ(baked.back().x, 1);
        EXPECT_EQ(baked.back().value, 5);
        // Positions may repeat but never step back, or one x would fall into more than one
        // segment.
        for (size_t i = 1; i < baked.size(); ++i) EXPECT_GE(baked[i].x, baked[i - 1].x) << i;
    }
    // The bezier's middle sample: the control points A, A + out, B + in, B at t = 0.5.
    CAnimCurveChannel* bezier = Channel(ANIMCURVE_BEZIER, {Point(0, 0, 0, 0, 0, 1), Point(1, 0, 0, 1)}, 1);
    bezier->Bake();
    ASSERT_EQ(bezier->Baked().size(), 3u);
    EXPECT_FLOAT_EQ(bezier->Baked()[1].x, 0.5f);
    // The control values are 0, 1, 1, 0, and at t = 0.5 they weigh 1/8, 3/8, 3/8, 1/8, giving 6/8
    // = 0.75. The control positions 0, 0, 1, 1 give 4/8 = 0.5 in the same way.
    EXPECT_FLOAT_EQ(bezier->Baked()[1].value, 0.75f);
}

// Normalising is internal to the bake: whatever offset or scale it applies must be undone, so that
// the baked curve passes through the values the points were given.
TEST_F(AnimCurves, SmoothChannelsNormaliseTheirValuesAndKeepTheKnots)
{
    struct Case {
        const char* name;
        std::vector<float> values;
    } cases[] = {{"within 0 to 0.5: offset, not scaled", {0.2f, 0.5f, 0.0f, 0.4f}},
                 {"spanning 0 to 100: scaled by 100", {0, 100, 30, 70}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CCurvePoint*> points;
        for (size_t i = 0; i < c.values.size(); ++i) points.push_back(Point(float(i) / 3, c.values[i]));
        CAnimCurveChannel* channel = Channel(ANIMCURVE_SMOOTH, points, 8);
        channel->Bake();
        const std::vector<AnimCurvePair>& baked = channel->Baked();
        // Four points make three segments of 8 samples each, and the last point adds one more
        // pair: 25.
        ASSERT_EQ(baked.size(), 3u * 8 + 1);
        for (size_t k = 0; k < c.values.size(); ++k) {
            // Knot k is the first sample of segment k, at index 0, 8, 16 or 24; the minimum keeps
            // the last one inside the list.
            const AnimCurvePair& knot = baked[std::min(k * 8, baked.size() - 1)];
            // The tolerance grows with the value, 0.01 at 100 but 1e-4 for values up to 1, since
            // float error grows with the scale.
            EXPECT_NEAR(knot.value, c.values[k], 1e-4 * std::max(1.0f, c.values[k])) << "knot " << k;
            EXPECT_NEAR(knot.x, float(k) / 3, 1e-6) << "knot " << k;
        }
        for (size_t i = 1; i < baked.size(); ++i) EXPECT_GE(baked[i].x, baked[i - 1].x) << i;
    }
}

// m_bakeCount goes up with each bake and is not reset by ClearBake, so it tells a reused bake from
// a redone one even where the values agree.
TEST_F(AnimCurves, ABakeIsRedoneOnlyAfterAChange)
{
    CCurvePoint* last = Point(1, 10);
    CAnimCurveChannel* channel = Channel(ANIMCURVE_SMOOTH, {Point(0, 0), last});
    AnimCurveChannel_Evaluate(channel, 0.5f);
    AnimCurveChannel_Evaluate(channel, 0.25f);
    EXPECT_EQ(channel->m_bakeCount, 1) << "two evaluations without a change";
    // Written through the property, this records the change itself, so no ClearBake is needed; 4
    // iterations over one segment give 4 + 1 = 5 pairs.
    Set(channel, "iterations", TV::Real(4));
    EXPECT_EQ(channel->m_iterations, 4);
    EXPECT_EQ(AnimCurveChannel_Evaluate(channel, 1), 10);
    EXPECT_EQ(channel->m_bakeCount, 2);
    EXPECT_EQ(channel->Baked().size(), 5u);
    // A point's value set from a script shows in the next evaluation.
    channel->m_type = ANIMCURVE_LINEAR;
    // Needed because the type was assigned directly; the evaluation below makes the third bake.
    channel->ClearBake();
    EXPECT_EQ(AnimCurveChannel_Evaluate(channel, 0.5f), 5);
    // Only the point is touched, not the channel, so the channel has to notice changes in its
    // points as well as its own. Halfway from 0 to 20 is then 10, from the fourth bake.
    Set(last, "value", TV::Real(20));
    EXPECT_EQ(AnimCurveChannel_Evaluate(channel, 0.5f), 10);
    EXPECT_EQ(channel->m_bakeCount, 4);
    EXPECT_EQ(AnimCurveChannel_Evaluate(channel, 0.5f), 10);
    EXPECT_EQ(channel->m_bakeCount, 4);
}

// Script numbers are doubles while the fields are floats. 1e300 lies far beyond the largest finite
// float, about 3.4e38, and becomes infinity of the same sign; 0.5 is exact in both types and reads
// back unchanged.
TEST_F(AnimCurves, APointWrittenFromAScriptIsHeldToTheFloatRange)
{
    CCurvePoint* point = Point(0, 0);
    Set(point, "posx", TV::Real(1e300));
    EXPECT_EQ(point->m_posx, std::numeric_limits<float>::infinity());
    Set(point, "value", TV::Real(-1e300));
    EXPECT_EQ(point->m_value, -std::numeric_limits<float>::infinity());
    Set(point, "value", TV::Real(0.5));
    EXPECT_EQ(Real(Get(point, "value")), 0.5);
}

TEST_F(AnimCurves, BakesTooLargeForMemoryAreRefused)
{
    // A bezier needs twice the iterations plus one pair, which for this count does not even fit in
    // 32 signed bits, so the size has to be checked before anything is reserved.
    CAnimCurveChannel* channel = Channel(ANIMCURVE_BEZIER, {Point(0, 0), Point(1, 1)}, 2147483647);
    EXPECT_EQ(AnimCurveChannel_Evaluate(channel, 0.5f), 0);
    EXPECT_TRUE(channel->Baked().empty());
    EXPECT_NE(m_debug.GetText().find("too many"), std::string::npos) << m_debug.GetText();
    // No ClearBake is needed after these direct writes: the refused bake left the list empty, and
    // an empty bake is tried again at the next evaluation.
    channel->m_iterations = -5;
    channel->m_type = ANIMCURVE_SMOOTH;
    // A negative count acts as zero samples, so the list holds just the last point, and a list of
    // one pair gives its value, 1, at every position.
    EXPECT_EQ(AnimCurveChannel_Evaluate(channel, 0.5f), 1) << "no samples between the points: only the last";
}

TEST_F(AnimCurves, PropertiesReadAndWriteTheirObjects)
{
    CAnimCurve* curve = AnimCurve_Create();
    CAnimCurveChannel* a = Channel(ANIMCURVE_LINEAR, {Point(0, 1), Point(1, 3)});
    CAnimCurveChannel* b = Channel(ANIMCURVE_BEZIER, {});
    // The order of the array is the order of the channels; an empty channel such as b is accepted.
    Set(curve, "channels", Objects({a, b}));
    ASSERT_EQ(curve->Channels(), (std::vector<CAnimCurveChannel*>{a, b}));
    Set(curve, "name", TV::String("walk"));
    EXPECT_EQ(Text(Get(curve, "name")), "walk");
    Set(a, "name", TV::String("speed"));
    EXPECT_EQ(Text(Get(a, "name")), "speed");
    // Scripts see the type as a plain number, and bezier is 2.
    EXPECT_EQ(Real(Get(b, "type")), 2);
    EXPECT_EQ(Real(Get(a, "iterations")), 16);
    Set(b, "type", TV::Real(1));
    EXPECT_EQ(b->m_type, 1u);

    // Read without an index the property gives an array of all the channels; read with one, as
    // below, it gives just that channel.
    const TV channels = Get(curve, "channels");
    ASSERT_EQ(channels.get()->Kind(), VALUE_ARRAY);
    ASSERT_EQ(channels.get()->AsArray()->m_length, 2);
    EXPECT_EQ(channels.get()->AsArray()->m_items[1].AsObject(), b);
    EXPECT_EQ(Get(curve, "channels", 1).get()->AsObject(), b);
    const TV points = Get(a, "points");
    ASSERT_EQ(points.get()->AsArray()->m_length, 2);
    // Goes from the channel to its second point and on to that point's position using script
    // access alone.
    EXPECT_EQ(Real(Get(Get(a, "points", 1).get()->AsObject(), "posx")), 1);
    EXPECT_STREQ(curve->m_className, "AnimationCurve");
    EXPECT_STREQ(a->m_className, "AnimationCurveChannel");
    EXPECT_STREQ(a->Points()[0]->m_className, "CurvePoint");
    EXPECT_STREQ(curve->m_prototype->m_className, "AnimationCurvePrototype");
}

// A refused write must leave the old list whole, so the entries have to be checked before the list
// is replaced: in the first case entry 0 is valid and only entry 1 is wrong.
TEST_F(AnimCurves, PropertyMisuseRaisesAndChangesNothing)
{
    CAnimCurve* curve = AnimCurve_Create();
    CCurvePoint* first = Point(0, 1);
    CAnimCurveChannel* channel = Channel(ANIMCURVE_LINEAR, {first, Point(1, 2)});
    CAnimCurveChannel* other = Channel(ANIMCURVE_LINEAR, {});
    curve->SetChannels({channel, other});

    EXPECT_EQ(SetRaised(channel, "points", Objects({first, curve})),
              "Entry 1 in array passed to points property is not a point");
    // The case above fails on an object of the wrong class; this one fails on a value that is no
    // object at all. Both give the same message.
    TV mixed = Objects({first});
    TV number = TV::Real(3);
    ArrayValue_Push(mixed.get(), number.get());
    EXPECT_EQ(SetRaised(channel, "points", mixed), "Entry 1 in array passed to points property is not a point");
    EXPECT_EQ(channel->Points().size(), 2u) << "unchanged";
    EXPECT_EQ(SetRaised(curve, "channels", Objects({first})),
              "Entry 0 in array passed to channels property is not an animation curve channel");
    EXPECT_EQ(curve->Channels().size(), 2u);

    EXPECT_EQ(RaisedText([&] { Get(curve, "channels", 5); }), "Trying to access entry 5 in an array with 2 elements");
    EXPECT_EQ(RaisedText([&] { Get(curve, "channels", -1); }), "Trying to access entry -1 in an array with 2 elements");
    EXPECT_EQ(SetRaised(curve, "channels", Objects({channel}), 0),
              "Can't currently set an individual element of the channels property");
    EXPECT_EQ(SetRaised(channel, "points", Objects({first}), 1),
              "Can't currently set an individual element of the points property");
    // Takes single-valued properties from all three classes, and index 0 is refused like any
    // other, for reading and for writing.
    for (auto [object, name] : {std::pair<PTObjectBase*, const char*>{curve, "name"},
                                {channel, "iterations"},
                                {channel, "type"},
                                {first, "posx"}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RaisedText([&] { Get(object, name, 0); }), "trying to index a property which is not an array");
        EXPECT_EQ(SetRaised(object, name, TV::Real(1), 0), "trying to index a property which is not an array");
    }
    // A value that is not an array with elements is ignored.
    Set(curve, "channels", TV::Real(4));
    // An empty array is ignored too, so a script cannot clear the channels by assigning one.
    Set(curve, "channels", Objects({}));
    EXPECT_EQ(curve->Channels().size(), 2u);
}

// A curve's slot index is its id: lookups by name return it, and it stays the same while other
// curves come and go.
TEST_F(AnimCurves, TheTableReusesFreedSlotsAndFindsNames)
{
    CAnimCurve* a = AnimCurve_Create();
    CAnimCurve* b = AnimCurve_Create();
    CAnimCurve* c = AnimCurve_Create();
    EXPECT_EQ(a->m_slotIndex, 0);
    EXPECT_EQ(c->m_slotIndex, 2);
    // The capacity goes 1, 2, 4 as three curves are added, so slot 3 exists but is unused.
    EXPECT_EQ(AnimCurve_Capacity(), 4) << "doubled from 1";
    b->m_name = "run";
    // The flag, not the text, decides whether a curve has a name; curve 0 never had it set, so its
    // name reads as null below.
    b->m_hasName = true;
    EXPECT_EQ(AnimCurve_FindByName("run"), 1);
    // Names are matched with case, and a miss gives -1 because 0 is a valid slot.
    EXPECT_EQ(AnimCurve_FindByName("Run"), -1);
    EXPECT_EQ(AnimCurve_FindByName("walk"), -1);
    EXPECT_STREQ(AnimCurve_GetName(1), "run");
    EXPECT_EQ(AnimCurve_GetName(0), nullptr);
    // Destroying takes the curve out of the table but leaves the object itself to the collector,
    // which is why the pointer can still be passed in below.
    AnimCurve_Destroy(a);
    EXPECT_FALSE(AnimCurve_Exists(0));
    EXPECT_FALSE(AnimCurve_IsValidObject(a));
    EXPECT_EQ(AnimCurve_Count(), 2);
    AnimCurve_Destroy(a); // no longer in the table: ignored
    EXPECT_EQ(AnimCurve_Count(), 2);
    CAnimCurve* d = AnimCurve_Create();
    // The freed slot 0 is taken before the untouched slot 3.
    EXPECT_EQ(d->m_slotIndex, 0);
    EXPECT_EQ(AnimCurve_Get(0), d);
    // Index 4 is the first past the capacity, the closest wrong value on that side, as -1 is on
    // the other.
    EXPECT_EQ(AnimCurve_Get(4), nullptr);
    EXPECT_EQ(AnimCurve_Get(-1), nullptr);
}

TEST_F(AnimCurves, AppendScaledChannelBuildsATracksList)
{
    CAnimCurve* curve = AnimCurve_Create();
    curve->SetChannels({Channel(ANIMCURVE_LINEAR, {Point(0, 1), Point(1, 3)})});
    std::vector<AnimCurvePair> list;
    AnimCurve_AppendScaledChannel(curve, 0, &list, 10, 2, 0.5f);
    AnimCurve_AppendScaledChannel(curve, 1, &list, 10, 2, 0.5f); // no such channel
    ASSERT_EQ(list.size(), 2u);
    // Each x becomes 10 + x * 2 and each value is halved: (0, 1) gives (10, 0.5) and (1, 3) gives
    // (12, 1.5).
    EXPECT_EQ(list[0].x, 10);
    EXPECT_EQ(list[0].value, 0.5f);
    EXPECT_EQ(list[1].x, 12);
    EXPECT_EQ(list[1].value, 1.5f);
}

// Children held by raw pointer reach the collector through their parents' Mark: a channel held
// only by a script variable survives every step (with the heap check after each), and once the
// script drops it the channel and its points are freed; a curve in the table keeps its whole tree.
TEST(AnimCurveCollection, ChildrenLiveExactlyAsLongAsSomethingHoldsThem)
{
    CollectorTestScope scope;
    Members_InstallHooks();
    auto* channel = new CAnimCurveChannel();
    auto* point = new CCurvePoint();
    // From here the point is reachable only through its channel.
    channel->SetPoints({point});
    {
        RValue held;
        RValue_MakeObject(&held, channel);
        // This member of the global object stands for the script variable and is the channel's
        // only holder.
        GlobalObject->AddValue("held", &held, 0);
    }
    CAnimCurve* curve = AnimCurve_Create();
    auto* kept = new CAnimCurveChannel();
    curve->SetChannels({kept});
    // Probes tell whether an object still exists without keeping it alive, so they can be asked
    // after it has been freed.
    const Probe channelProbe(channel), pointProbe(point), keptProbe(kept);

    // Several full collections let the survivors grow old, which the write barrier check below
    // depends on.
    for (int i = 0; i < 3; ++i) {
        GC_RequestCollect();
        StepUntilCollected();
    }
    EXPECT_TRUE(channelProbe.Alive());
    EXPECT_TRUE(pointProbe.Alive());
    EXPECT_TRUE(keptProbe.Alive());
    // Young children given to an old parent are found through the write barrier.
    auto* late = new CCurvePoint();
    const Probe lateProbe(late);
    // The old point stays in the list and the new one joins it. If SetPoints did not report the
    // new child, a collection that skips old objects would miss it and free it.
    channel->SetPoints({point, late});
    GC_RequestCollect();
    StepUntilCollected();
    EXPECT_TRUE(lateProbe.Alive());

    RValue* member = GlobalObject->FindValueByName("held");
    RValue_Free(member);
    // The member stays on the global object, so it must not go on naming the channel that was just
    // released.
    RValue_MakeUndefined(member);
    for (int i = 0; i < 3; ++i) {
        GC_RequestCollect();
        StepUntilCollected();
    }
    // The points were held by nothing but the channel, so they go with it.
    EXPECT_FALSE(channelProbe.Alive());
    EXPECT_FALSE(pointProbe.Alive());
    EXPECT_FALSE(lateProbe.Alive());
    EXPECT_TRUE(keptProbe.Alive()) << "the table's curve holds its channel";
    AnimCurve_Destroy(curve);
    GC_RequestCollect();
    StepUntilCollected();
    EXPECT_FALSE(keptProbe.Alive()) << "a destroyed curve is left to the collector";
    // This test does not use the fixture, whose teardown would otherwise empty the table.
    AnimCurve_FreeAll();
}

} // namespace
