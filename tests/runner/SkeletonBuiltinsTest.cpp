// The skeleton built-ins through the function table: what they answer for an instance without
// skeleton state, animation positions that wrap, event frames that never come, the refusals of
// skins, attachments and sprite lists, and point attachments in the slot data.

#include <cmath>
#include <string>
#include <vector>

#include "../core/ValueTestSupport.h"
#include "CollisionTestSupport.h"
#include "core/Array.h"
#include "core/Console.h"
#include "core/Error.h"
#include "draw/DrawBuiltins.h"
#include "lib/DsTable.h"
#include "skeleton/SkeletonInstance.h"

namespace {

// Calls skeleton built-ins by name on instances the fixture places, and compares the text of each
// answer with what is expected. SetUp fills the function table, Place makes the calling instance,
// and Ask turns either a result or a raised error into a string, so one table of cases can hold
// both. Expected values go through DescribeValue too, so the tests do not depend on how a value is
// printed. The skeleton below is shared by several tests: one bone turning from 0 to 90 between
// times 0 and 1, one slot with nothing attached, and no events.
constexpr const char* kWalker = R"({"bones":[{"name":"root"}],"slots":[{"name":"body","bone":"root"}],
    "skins":[{"name":"default","attachments":{}}],
    "animations":{"walk":{"bones":{"root":{"rotate":[{"time":0,"value":0},{"time":1,"value":90}]}}}}})";

using V = TestValue;

// Googletest builds a new fixture object for each test, so the object indexes and instance ids
// handed out by Place start over every time.
class SkeletonBuiltins : public CollisionTest {
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        RegisterSkeletonFunctions();
        // The tests also make and read maps and lists by name, so the data structure functions
        // must be in the table as well.
        RegisterDsFunctions();
    }
    // Gives each instance an object of its own. Ids follow the order of the calls: the first
    // instance is 100001 on object 0, the second 100002 on object 1. A test that spells out an id
    // therefore depends on that order.
    CInstance* Place(int32_t sprite)
    {
        const int32_t index = m_count++;
        AddObject(index).m_spriteIndex = sprite;
        return MakeInstance(index, 100001 + index);
    }
    // The built-in's result, or the text of the error it raised.
    std::string Ask(const char* name, std::vector<V> args, CInstance* self)
    {
        try {
            // The temporary result lives until the end of this statement, long enough for its
            // description to be built as a separate string. The argument vector is a copy, so a
            // call cannot alter the table its case came from.
            return DescribeValue(CallBuiltinByName(name, args, self, self).get());
        } catch (const RuntimeError& error) {
            // The prefix marks a raised error apart from an ordinary answer. Only RuntimeError is
            // turned into text; any other exception leaves Ask and fails the test.
            return std::string("error: ") + error.what();
        }
    }
    int32_t m_count = 0;
};

// The value left behind without skeleton state belongs to each function and does not follow from
// its name: skeleton_animation_set answers 0, while skeleton_animation_set_ext answers -1.
TEST_F(SkeletonBuiltins, DefaultsWithoutSkeletonState)
{
    CInstance* plain = Place(Square16());
    const std::string none = DescribeValue(V::String("").get());
    const std::string zero = DescribeValue(V::Real(0).get());
    const std::string minusOne = DescribeValue(V::Real(-1).get());
    const std::string no = DescribeValue(V::Bool(0).get());
    const std::string undefined = DescribeValue(V::Undefined().get());
    std::vector<V> noArgs;
    // The map and the list really exist, so the answers expected below cannot come from a missing
    // data structure.
    const double map = CallBuiltinByName("ds_map_create", noArgs).get()->val;
    const double list = CallBuiltinByName("ds_list_create", noArgs).get()->val;
    const V walk = V::String("walk"), zeroArg = V::Real(0), slot = V::String("body");
    const struct {
        const char* name;
        std::vector<V> args;
        std::string expected;
    } cases[] = {
        {"skeleton_animation_set", {walk}, zero},
        {"skeleton_animation_set_ext", {walk, zeroArg}, minusOne},
        {"skeleton_animation_get", {}, none},
        {"skeleton_animation_get_ext", {V::Real(1)}, none},
        {"skeleton_animation_mix", {walk, walk, V::Real(0.5)}, minusOne},
        {"skeleton_animation_clear", {zeroArg}, zero},
        {"skeleton_animation_get_duration", {walk}, zero},
        {"skeleton_animation_get_frames", {walk}, zero},
        {"skeleton_animation_get_frame", {zeroArg}, minusOne},
        {"skeleton_animation_set_frame", {zeroArg, V::Real(3)}, zero},
        {"skeleton_animation_get_position", {zeroArg}, minusOne},
        {"skeleton_animation_set_position", {zeroArg, V::Real(0.5)}, zero},
        {"skeleton_animation_is_finished", {zeroArg}, no},
        {"skeleton_animation_is_looping", {zeroArg}, no},
        {"skeleton_skin_set", {V::String("default")}, minusOne},
        {"skeleton_skin_get", {}, none},
        // The argument is checked before self's state is looked at.
        {"skeleton_skin_create",
         {V::String("mix"), V::String("not an array")},
         "error: skeleton_skin_create argument 2 incorrect type"},
        {"skeleton_attachment_set", {slot, V::String("body")}, minusOne},
        {"skeleton_attachment_get", {slot}, none},
        {"skeleton_collision_draw_set", {V::Real(1)}, minusOne},
        {"skeleton_bone_data_get", {V::String("root"), V::Real(map)}, minusOne},
        {"skeleton_bone_data_set", {V::String("root"), V::Real(map)}, minusOne},
        {"skeleton_bone_state_get", {V::String("root"), V::Real(map)}, minusOne},
        {"skeleton_bone_state_set", {V::String("root"), V::Real(map)}, minusOne},
        {"skeleton_slot_colour_get", {slot}, minusOne},
        {"skeleton_slot_colour_set", {slot, V::Real(255), V::Real(1)}, minusOne},
        {"skeleton_slot_alpha_get", {slot}, minusOne},
        {"skeleton_slot_data_instance", {V::Real(list)}, minusOne},
        {"skeleton_get_num_bounds", {}, zero},
        {"skeleton_find_slot", {zeroArg, zeroArg, V::Real(list)}, undefined},
    };
    // Searching backwards from position 0 can only match at the start, so this is a prefix test: a
    // description may go on after the expected text and still pass.
    for (const auto& c : cases) EXPECT_EQ(Ask(c.name, c.args, plain).rfind(c.expected, 0), 0u) << c.name;
    std::vector<V> noIndex;
    V minmax = CallBuiltinByName("skeleton_get_minmax", noIndex, plain, plain);
    // The kind and the length are asserted first, because an ASSERT ends the test before an
    // element of something else would be read.
    ASSERT_EQ(minmax.get()->Kind(), VALUE_ARRAY);
    ASSERT_EQ(Array_Length(minmax.get()->AsArray()), 4);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(Array_Element(minmax.get()->AsArray(), i)->val, 0.0);
    std::vector<V> first{V::Real(0)};
    V bounds = CallBuiltinByName("skeleton_get_bounds", first, plain, plain);
    ASSERT_EQ(bounds.get()->Kind(), VALUE_ARRAY);
    ASSERT_EQ(Array_Length(bounds.get()->AsArray()), 2);
    EXPECT_EQ(Array_Element(bounds.get()->AsArray(), 0)->val, 0.0);
    EXPECT_STREQ(Array_Element(bounds.get()->AsArray(), 1)->AsString(), "");
}

// Positions are fractions of the animation. With n = 30, setting 1.25 wraps to 0.25, and
// trunc(7.5) / 30 gives 7/30; setting -0.25 wraps to 0.75, and trunc(22.5) / 30 gives 22/30.
TEST_F(SkeletonBuiltins, PositionsWrapIntoTheAnimation)
{
    CInstance* walker = Place(AddSkeleton(kWalker, SpriteBox{0, 0, 19, 19}, 10));
    // The position lands on the whole frame at or below it: frame trunc(n x wrapped) of n.
    std::vector<V> walk{V::String("walk")};
    const double n = CallBuiltinByName("skeleton_animation_get_frames", walk, walker, walker).get()->val;
    // The expected value divides by n, and with a single frame every wrapped position would
    // truncate to 0 and the cases could not be told apart.
    ASSERT_GT(n, 1);
    const struct {
        double set;
        double wrapped;
    } cases[] = {{1.25, 0.25},
                 {-0.25, 0.75},
                 {1.0, 0.0},
                 {0.5, 0.5},
                 // A script's NaN, or an infinity (whose fraction is NaN), lands on frame 0 (the test
                 // build traps a conversion of NaN).
                 {std::nan(""), 0.0},
                 {HUGE_VAL, 0.0},
                 {1e300, 0.0}};
    for (const auto& c : cases) {
        Ask("skeleton_animation_set_position", {V::Real(0), V::Real(c.set)}, walker);
        const double expected = std::trunc(n * c.wrapped) / n;
        EXPECT_EQ(Ask("skeleton_animation_get_position", {V::Real(0)}, walker), DescribeValue(V::Real(expected).get()))
            << c.set;
    }
    // The walk animation has no event named "jump". The answer is still an array, with -1 as its
    // one element, rather than an empty one.
    std::vector<V> args{V::String("walk"), V::String("jump")};
    V frames = CallBuiltinByName("skeleton_animation_get_event_frames", args, walker, walker);
    ASSERT_EQ(frames.get()->Kind(), VALUE_ARRAY);
    ASSERT_EQ(Array_Length(frames.get()->AsArray()), 1);
    EXPECT_EQ(Array_Element(frames.get()->AsArray(), 0)->val, -1.0);
}

// Two kinds of refusal appear here: some calls raise an error whose text names the function and
// the argument, while others just answer -1.
TEST_F(SkeletonBuiltins, RefusalsNameWhatWasWrong)
{
    CInstance* walker = Place(AddSkeleton(kWalker, SpriteBox{0, 0, 19, 19}, 10));
    const int32_t bitmap = Square16();
    // A sprite that is neither a bitmap nor a skeleton, for the attachment case: creating an
    // attachment from it answers -1 and raises nothing.
    auto* vector = new CSprite();
    vector->m_type = SPRITE_TYPE_VECTOR;
    vector->m_frameCount = 1;
    const int32_t vectorSprite = Sprite_Add(vector, "spr_shape");
    V array;
    RValue_MakeArray(array.get(), Array_Create());
    // The number is the odd one out among the strings. It sits at index 2 counted from 0, which is
    // the "array element 2" of the expected message, whereas "argument 2" in the same message
    // counts from 1.
    for (V element : {V::String("a"), V::String("b"), V::Real(3)}) ArrayValue_Push(array.get(), element.get());
    std::vector<V> noArgs;
    const double list = CallBuiltinByName("ds_list_create", noArgs).get()->val;
    const std::string minusOne = DescribeValue(V::Real(-1).get());
    const struct {
        const char* name;
        std::vector<V> args;
        std::string begins;
    } cases[] = {
        {"skeleton_skin_create", {V::String("x"), V::Real(5)}, "error: skeleton_skin_create argument 2 incorrect type"},
        {"skeleton_skin_create",
         {V::String("x"), array},
         "error: skeleton_skin_create argument 2 [array element 2] incorrect type"},
        {"skeleton_bone_list", {V::Real(bitmap), V::Real(list)}, "error: skeleton_bone_list: Sprite is not a Skeleton"},
        {"skeleton_attachment_create",
         {V::String("att"), V::Real(vectorSprite), V::Real(0), V::Real(0), V::Real(0), V::Real(1), V::Real(1),
          V::Real(0)},
         minusOne},
        {"draw_skeleton",
         {V::Real(bitmap), V::String("walk"), V::String("default"), V::Real(0), V::Real(0), V::Real(0), V::Real(1),
          V::Real(1), V::Real(0), V::Real(0xFFFFFF), V::Real(1)},
         minusOne},
    };
    // The text after << is evaluated only when the check fails, so the built-in then runs a second
    // time to show its answer.
    for (const auto& c : cases)
        EXPECT_EQ(Ask(c.name, c.args, walker).rfind(c.begins, 0), 0u) << c.name << ": " << Ask(c.name, c.args, walker);
}

// A list that does not exist is raised; while errors are suppressed the raise returns and the
// built-in ends at once with its preset, never answering as if the list had been filled.
TEST_F(SkeletonBuiltins, AMissingListIsRaisedAndAQuietCallKeepsThePreset)
{
    CInstance* walker = Place(AddSkeleton(kWalker, SpriteBox{0, 0, 19, 19}, 10));
    const double sprite = walker->m_spriteIndex;
    // This test creates no list, and the first check of each case confirms that the index names
    // none.
    const double missing = 77;
    const std::string minusOne = DescribeValue(V::Real(-1).get());
    const std::string undefined = DescribeValue(V::Undefined().get());
    const struct {
        const char* name;
        std::vector<V> args;
        std::string quiet;
    } cases[] = {
        {"skeleton_slot_data_instance", {V::Real(missing)}, minusOne},
        {"skeleton_slot_data", {V::Real(sprite), V::Real(missing)}, minusOne},
        {"skeleton_animation_list", {V::Real(sprite), V::Real(missing)}, minusOne},
        {"skeleton_bone_list", {V::Real(sprite), V::Real(missing)}, minusOne},
        {"skeleton_find_slot", {V::Real(0), V::Real(0), V::Real(missing)}, undefined},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ask(c.name, c.args, walker), "error: Data structure with index does not exist.");
        // The raising call has to come before this scope opens. The scope closes at the end of
        // each pass, so the next case starts with errors raised again.
        ErrorSuppressionScope quiet;
        EXPECT_EQ(Ask(c.name, c.args, walker), c.quiet);
        // Shows that the error did occur during the quiet call, so the preset is not mistaken for
        // an ordinary answer.
        EXPECT_TRUE(quiet.Seen());
    }
}

// Every case answers -1, even the one that finds a skeleton, so only the console text tells them
// apart.
TEST_F(SkeletonBuiltins, DrawingAnotherInstancesSkeletonReportsWhatIsMissing)
{
    CInstance* walker = Place(AddSkeleton(kWalker, SpriteBox{0, 0, 19, 19}, 10));
    // Placed second, which makes its id the 100002 written out in the expected line.
    CInstance* plain = Place(Square16());
    TErrStreamConsole console;
    tagIConsole* saved = g_DebugConsole;
    g_DebugConsole = &console;
    const struct {
        double id;
        const char* line;
    } cases[] = {
        {999999, "skeleton_draw_instance: could not find specified instance 999999\n"},
        {-5, "skeleton_draw_instance: could not find specified instance -5\n"},
        {double(plain->m_id), "skeleton_draw_instance: specified instance 100002 does not have skeleton data\n"},
        // Its four registered arguments are enough: the rest count as 0.
        {double(walker->m_id), ""},
    };
    for (const auto& c : cases) {
        // Without this, the text of earlier cases would still be there and the exact comparison
        // would fail.
        console.Clear();
        EXPECT_EQ(
            Ask("draw_skeleton_instance", {V::Real(c.id), V::String("walk"), V::String("default"), V::Real(0)}, walker),
            DescribeValue(V::Real(-1).get()));
        EXPECT_EQ(console.GetText(), c.line) << c.id;
    }
    // The global must stop pointing at the local console before that goes out of scope. The loop
    // uses EXPECT, which carries on after a failure; an ASSERT there would return without reaching
    // this line.
    g_DebugConsole = saved;
}

TEST_F(SkeletonBuiltins, PointAttachmentsReportWhereTheyLieInTheSlotData)
{
    // The muzzle point sits 3 along and 1 across the arm, which a transform constraint turns to
    // the aim bone's 30 degrees; the instance stands at (50, 40), y down.
    CInstance* gunner = Place(AddSkeleton(R"({"bones":[{"name":"root"},{"name":"aim","parent":"root","rotation":30},
        {"name":"arm","parent":"root","x":10}],
        "slots":[{"name":"muzzle","bone":"arm","attachment":"tip"},{"name":"empty","bone":"root"}],
        "skins":[{"name":"default","attachments":{"muzzle":{"tip":{"type":"point","x":3,"y":1,"rotation":45}}}}],
        "transform":[{"name":"aiming","bones":["arm"],"target":"aim","mixX":0,"mixScaleX":0,"mixShearY":0}]})",
                                          SpriteBox{0, 0, 19, 19}, 10));
    CSkeletonInstance* state = gunner->GetSkeletonInstance();
    ASSERT_NE(state, nullptr);
    // Poses the bones at (50, 40) with scale 1 and no rotation, before the slot data that reports
    // world positions is asked for.
    state->Update(0, 50, 40, 1, 1, 0, nullptr, nullptr);
    std::vector<V> noArgs;
    const double list = CallBuiltinByName("ds_list_create", noArgs).get()->val;
    EXPECT_EQ(Ask("skeleton_slot_data_instance", {V::Real(list)}, gunner), DescribeValue(V::Real(1).get()));
    // The list holds one map per slot in the order the skeleton declares them, so 0 is "muzzle"
    // and 1 is "empty". The value found in the list is passed on unchanged as the map to search.
    auto field = [&](int32_t slot, const char* key) {
        std::vector<V> at{V::Real(list), V::Real(slot)};
        V map = CallBuiltinByName("ds_list_find_value", at);
        std::vector<V> find{map, V::String(key)};
        return CallBuiltinByName("ds_map_find_value", find);
    };
    // The arm keeps its own x of 10, so the point is measured from (60, 40). With c about 0.866
    // and s = 0.5, worldX is 60 + 2.598 - 0.5 = 62.098 and worldY is 40 - (1.5 + 0.866) = 37.634.
    // The angle is the bone's 30 plus the point's 45, negated because y runs down.
    const float c = std::cos(30 * float(M_PI) / 180), s = std::sin(30 * float(M_PI) / 180);
    const struct {
        const char* key;
        double value;
    } rows[] = {{"worldX", 60 + 3 * c - 1 * s}, {"worldY", 40 - (3 * s + 1 * c)}, {"worldAngle", -75}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        const V value = field(0, row.key);
        ASSERT_EQ(value.get()->Kind(), VALUE_REAL);
        // The expected values are worked out partly in float, so they are compared within a
        // tolerance instead of exactly.
        EXPECT_NEAR(value.get()->val, row.value, 1e-3);
    }
    EXPECT_EQ(DescribeValue(field(0, "attachment").get()), DescribeValue(V::String("tip").get()));
    // A slot without a point has no position to give.
    EXPECT_EQ(field(1, "worldX").get()->Kind(), VALUE_UNDEFINED);
}

} // namespace
