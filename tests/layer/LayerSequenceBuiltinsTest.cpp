// The sequence-element built-ins as scripts call them: the presets of a missing element, the head
// limited to the sequence's length, the direction kept for 0, a finished instance restarted at
// either end, the transform flags, the debug line of another kind's id, the three ways to name a
// sequence, and the room's list of playing sequences.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "CameraTestSupport.h"
#include "core/Console.h"
#include "layer/Layer.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceInstance.h"
#include "sequence/SequenceManager.h"

namespace {

// Stands for a script's number that is not a number. The head position turns it into 0 and the
// head direction ignores it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The sequence's destroy event: counts its calls and whether its instance still had its element.
int32_t g_destroyCalls = 0;
// Written by the destroy event while it runs, since the element can no longer be asked about
// afterwards.
bool g_elementThere = false;
// The event is a lambda without captures, so the test leaves it the id to look for here before
// destroying the element.
int32_t g_elementId = -1;

// Each test starts with one named sequence of length 60 placed on the layer "Play". The element
// refers to a sequence instance by index, and the instance holds the playing state, so tests read
// positions both through the built-ins and from the instance.
class LayerSequences : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        Layers_Reset();
        // The sequence must exist before the element, which is created from its index.
        m_sequence = Sequence_Create();
        m_sequence->m_name = "seq_walk";
        m_sequence->m_hasName = true;
        m_sequence->m_length = 60.0f;
        m_layer = Number(Call("layer_create", {R(0), TV::String("Play")}));
        m_element = Number(Call("layer_sequence_create", {R(m_layer), R(10), R(20), R(m_sequence->m_index)}));
    }
    void TearDown() override
    {
        // Cleared from the users down to what they use: the layers with their elements, then the
        // instances those elements refer to, then the sequences the instances play.
        Layers_Reset();
        SequenceInstance_FreeAll();
        Sequence_FreeAll();
        CameraTest::TearDown();
    }

    // Looks the instance up afresh through the element on each call and gives null once the
    // element is gone.
    CSequenceInstance* Instance() const
    {
        const CLayerElement* element = Room_FindElement(Run_Room, int32_t(m_element));
        return element ? SequenceInstance_Get(element->sequence.sequenceInstance) : nullptr;
    }
    // Needs the element to be there: the lookup's result is used without a check.
    uint32_t Flags() const { return Room_FindElement(Run_Room, int32_t(m_element))->sequence.transformFlags; }

    CSequence* m_sequence = nullptr;
    double m_layer = -1;
    double m_element = -1;
};

TEST_F(LayerSequences, AMissingElementGivesThePresets)
{
    // The head direction is the exception with 1. The others give -1, which a script cannot tell
    // from a real x or scale of -1.
    const struct {
        const char* name;
        double expected;
    } cases[] = {
        {"layer_sequence_get_headdir", 1},   {"layer_sequence_get_headpos", -1},  {"layer_sequence_get_x", -1},
        {"layer_sequence_get_xscale", -1},   {"layer_sequence_is_paused", -1},    {"layer_sequence_get_length", -1},
        {"layer_sequence_get_sequence", -1}, {"layer_sequence_get_instance", -1}, {"layer_sequence_play", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Number(Call(c.name, {R(999)})), c.expected);
    }
    // The element itself exists. The unknown layer name alone makes the answer 0.
    EXPECT_EQ(Number(Call("layer_sequence_exists", {TV::String("nowhere"), R(m_element)})), 0);
    EXPECT_EQ(Raised("layer_sequence_pause", {}), "layer_sequence_pause() - wrong number of arguments");
}

TEST_F(LayerSequences, TheHeadStaysInsideTheSequence)
{
    ASSERT_NE(Instance(), nullptr);
    // The range is 0 to 60 with both ends allowed, so 100 becomes 60 and 60 stays. Not-a-number
    // becomes 0.
    const struct {
        double given, expected;
    } positions[] = {{-5, 0}, {100, 60}, {60, 60}, {12.5, 12.5}, {kNaN, 0}};
    for (const auto& c : positions) {
        SCOPED_TRACE(c.given);
        Call("layer_sequence_headpos", {R(m_element), R(c.given)});
        EXPECT_EQ(Number(Call("layer_sequence_get_headpos", {R(m_element)})), c.expected);
        // Setting the head moves the previous position with it, so no stretch lies between the two
        // after a jump.
        EXPECT_EQ(Instance()->m_previousHeadPosition, float(c.expected));
    }
    // The order matters, since each case builds on the one before. -3 sets -1, then 0 and
    // not-a-number keep it. 0.1 turns it to 1, and the last 0 keeps that.
    const struct {
        double given, expected;
    } directions[] = {{-3, -1}, {0, -1}, {kNaN, -1}, {0.1, 1}, {0, 1}};
    for (const auto& c : directions) {
        SCOPED_TRACE(c.given);
        Call("layer_sequence_headdir", {R(m_element), R(c.given)});
        EXPECT_EQ(Number(Call("layer_sequence_get_headdir", {R(m_element)})), c.expected);
    }
}

TEST_F(LayerSequences, PlayRestartsAFinishedInstanceAtItsStartingEnd)
{
    // A finished instance starts again at 0 when it runs forwards and at 60 - 1 = 59 when it runs
    // backwards. One that was just paused stays at 30.
    const struct {
        const char* name;
        float direction;
        bool finished;
        float expected;
    } cases[] = {
        {"forwards", 1.0f, true, 0.0f},
        {"backwards", -1.0f, true, 59.0f},
        {"paused, not finished", 1.0f, false, 30.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSequenceInstance* instance = Instance();
        ASSERT_NE(instance, nullptr);
        // Both positions start in the middle, away from either end, so a restart can be told from
        // a head left alone.
        instance->m_headPosition = instance->m_previousHeadPosition = 30.0f;
        instance->m_headDirection = c.direction;
        instance->m_finished = c.finished;
        // Pausing first gives play something to undo. The finished mark must be cleared by the
        // same call.
        Call("layer_sequence_pause", {R(m_element)});
        EXPECT_EQ(Number(Call("layer_sequence_is_paused", {R(m_element)})), 1);
        Call("layer_sequence_play", {R(m_element)});
        EXPECT_EQ(Number(Call("layer_sequence_is_paused", {R(m_element)})), 0);
        EXPECT_EQ(Number(Call("layer_sequence_is_finished", {R(m_element)})), 0);
        EXPECT_EQ(instance->m_headPosition, c.expected);
        EXPECT_EQ(instance->m_previousHeadPosition, c.expected);
    }
}

TEST_F(LayerSequences, TransformsSetTheirFlagsAndAnotherKindIsTold)
{
    const struct {
        const char* setter;
        const char* getter;
        double value;
        // The flag expected after one setter call. x and y share one flag and the two scales share
        // another.
        uint32_t flag;
    } cases[] = {
        {"layer_sequence_x", "layer_sequence_get_x", 10, 0x4000}, // its own value still flags
        {"layer_sequence_y", "layer_sequence_get_y", -7.5, 0x4000},
        {"layer_sequence_angle", "layer_sequence_get_angle", 90, 0x100},
        {"layer_sequence_xscale", "layer_sequence_get_xscale", 2, 0x8000},
        {"layer_sequence_yscale", "layer_sequence_get_yscale", -1, 0x8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setter);
        // Cleared before each setter, because the comparison below is for the exact value and an
        // earlier flag would break it.
        Room_FindElement(Run_Room, int32_t(m_element))->sequence.transformFlags = 0;
        Call(c.setter, {R(m_element), R(c.value)});
        EXPECT_EQ(Number(Call(c.getter, {R(m_element)})), c.value);
        EXPECT_EQ(Flags(), c.flag);
    }
    // A tile map on the same layer supplies a valid element id of the wrong kind.
    const double map = Number(Call("layer_tilemap_create", {R(m_layer), R(0), R(0), R(-1), R(1), R(1)}));
    TErrStreamConsole console;
    {
        ConsoleRedirect redirect(g_DebugConsole, &console);
        // The setter writes the debug line and the getter stays silent with -1, so the console
        // holds exactly one line at the end.
        Call("layer_sequence_x", {R(map), R(5)});
        EXPECT_EQ(Number(Call("layer_sequence_get_x", {R(map)})), -1);
    }
    EXPECT_EQ(console.GetText(), "layer_sequence_x() - invalid sequence element specified\n");
}

TEST_F(LayerSequences, CreateFindsItsSequenceThreeWaysAndTheRoomListsThePlaying)
{
    const TV asStruct = Call("layer_sequence_get_sequence", {R(m_element)});
    ASSERT_EQ(asStruct.get()->Kind(), VALUE_OBJECT);
    // The script gets the sequence object itself and not a copy, so changes made through it reach
    // the running sequence.
    EXPECT_EQ(asStruct.get()->AsObject(), m_sequence);
    const TV instance = Call("layer_sequence_get_instance", {R(m_element)});
    ASSERT_EQ(instance.get()->Kind(), VALUE_OBJECT);
    EXPECT_EQ(instance.get()->AsObject(), Instance());
    EXPECT_EQ(Number(Call("layer_sequence_get_length", {R(m_element)})), 60);
    const double other = Number(Call("layer_create", {R(5), TV::String("Other")}));
    // SetUp already placed the sequence by its index. These two passes use its name and its
    // struct, on a layer whose name is given in another letter case.
    for (const TV& named : {TV::String("seq_walk"), asStruct}) {
        const double id = Number(Call("layer_sequence_create", {TV::String("other"), R(0), R(0), named}));
        EXPECT_EQ(Number(Call("layer_sequence_exists", {R(other), R(id)})), 1);
        EXPECT_EQ(Number(Call("layer_sequence_exists", {R(m_layer), R(id)})), 0) << "another layer's element";
    }
    EXPECT_EQ(Raised("layer_sequence_create", {TV::String("nowhere"), R(0), R(0), R(0)}),
              "layer_sequence_create() - could not find specified layer in current room");
    // Unlike layer names, sequence names are compared with their letter case, so "SEQ_WALK" does
    // not find "seq_walk".
    EXPECT_EQ(Raised("layer_sequence_create", {R(m_layer), R(0), R(0), TV::String("SEQ_WALK")}),
              "layer_sequence_create() - couldn't find specified sequence\n");

    // This sequence is never placed on a layer, so it has no instance, while the fixture's
    // sequence has three by now.
    CSequence* idle = Sequence_Create();
    EXPECT_TRUE(Call("sequence_instance_exists", {R(m_sequence->m_index)}).get()->AsBool());
    EXPECT_FALSE(Call("sequence_instance_exists", {R(idle->m_index)}).get()->AsBool());
    // Noted before the destroy, since Instance() finds nothing once the element is gone.
    const int32_t instanceIndex = Instance()->m_index;
    g_destroyCalls = 0;
    g_elementId = int32_t(m_element);
    RValue method = *MethodOf([](PTObjectBase*, PTObjectBase*, RValue* result, int, RValue**) {
                         ++g_destroyCalls;
                         g_elementThere = Room_FindElement(Run_Room, g_elementId) != nullptr;
                         return result;
                     }).get();
    // The event is attached to the sequence as a named value, and the destroy below has to find it
    // there and call it once.
    m_sequence->AddValue("event_destroy", &method, 0);
    Call("layer_sequence_destroy", {R(m_element)});
    EXPECT_EQ(g_destroyCalls, 1);
    EXPECT_TRUE(g_elementThere) << "the destroy event runs before the deletion";
    EXPECT_EQ(Room_FindElement(Run_Room, int32_t(m_element)), nullptr);
    EXPECT_EQ(SequenceInstance_Get(instanceIndex), nullptr) << "the element's instance goes with it";
}

} // namespace
