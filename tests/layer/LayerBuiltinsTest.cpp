// The general layer built-ins as scripts call them: unnamed layers' names, the ids at a depth,
// names found whatever their letter case, the target room, the forced depth's limit, refused
// script values, methods as layer scripts.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CameraTestSupport.h"
#include "core/Array.h"
#include "core/Console.h"
#include "layer/FrameDraw.h"
#include "layer/Layer.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Event.h"
#include "runner/world/Object.h"

namespace {

// The fixture resets the layer state before and after each test and runs the built-ins by their
// script names through Call. The returned script value is then unwrapped by Number, Ids or Text,
// so a test compares plain C++ values.
class LayerBuiltins : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        Layers_Reset();
        g_GeneralInfo.majorVersion = GENERAL_CURRENT_RUNTIME_MAJOR;
    }
    // Undoes SetUp in reverse order, the base class last. The general info goes back to its
    // default values, so the runtime version set for these tests does not reach a later one.
    void TearDown() override
    {
        Layers_Reset();
        g_GeneralInfo = GeneralInfo{};
        CameraTest::TearDown();
    }

    // ASSERT macros need a void function, so a wrong kind is recorded with EXPECT and the helper
    // returns an empty list before AsArray is used on something that is not an array. Elements are
    // read through val, so they must be plain numbers.
    static std::vector<double> Ids(const TV& value)
    {
        std::vector<double> ids;
        EXPECT_EQ(value.get()->Kind(), VALUE_ARRAY);
        if (value.get()->Kind() != VALUE_ARRAY) return ids;
        RefDynamicArrayOfRValue* array = value.get()->AsArray();
        for (int32_t i = 0; i < Array_Length(array); ++i) ids.push_back(Array_Element(array, i)->val);
        return ids;
    }
    // Like Ids, it records a wrong kind as a failure and goes on, here with an empty text.
    static std::string Text(const TV& value)
    {
        EXPECT_EQ(value.get()->Kind(), VALUE_STRING);
        return value.get()->Kind() == VALUE_STRING ? value.get()->AsRefString()->m_text : "";
    }
};

TEST_F(LayerBuiltins, UnnamedLayersAreNamedByTheirIdInHexadecimal)
{
    // Ids are given out above the floor: with 25 the first layer is 26, hexadecimal 1a, and the
    // second 27, hexadecimal 1b.
    Layer_SetMinimumId(25);
    const double first = Number(Call("layer_create", {R(100)}));
    const double second = Number(Call("layer_create", {R(100)}));
    EXPECT_EQ(first, 26);
    EXPECT_EQ(Text(Call("layer_get_name", {R(first)})), "_layer_1a");
    EXPECT_EQ(Text(Call("layer_get_name", {R(second)})), "_layer_1b");
    EXPECT_EQ(Number(Call("layer_get_id", {TV::String("_LAYER_1B")})), second) << "names ignore letter case";
    EXPECT_EQ(Number(Call("layer_get_depth", {TV::String("_layer_1a")})), 100);
}

TEST_F(LayerBuiltins, TheIdsAtADepthAreTheNamedLayersOrAnArrayOfMinusOne)
{
    const double a = Number(Call("layer_create", {R(0), TV::String("a")}));
    const double b = Number(Call("layer_create", {R(0), TV::String("b")}));
    // The dynamic layer shares depth 0 with the two named ones, so its absence from the lists
    // comes from its being dynamic and not from its depth.
    Room_CreateDynamicLayer(Run_Room, 0);
    EXPECT_EQ(Ids(Call("layer_get_id_at_depth", {R(0)})), (std::vector<double>{a, b}));
    EXPECT_EQ(Ids(Call("layer_get_all")), (std::vector<double>{a, b})) << "the dynamic layer is left out";
    // A depth without layers gives an array of one -1, not an empty array, so a script has to look
    // at the first element and not at the length.
    EXPECT_EQ(Ids(Call("layer_get_id_at_depth", {R(5)})), (std::vector<double>{-1}));
}

TEST_F(LayerBuiltins, InstancesAreCreatedOnTheLayerNamedOrGivenByItsId)
{
    const int32_t object = Object_Add();
    const double front = Number(Call("layer_create", {R(40), TV::String("front")}));
    const double back = Number(Call("layer_create", {R(40), TV::String("back")}));
    const double sky = Number(Call("layer_create", {R(-10), TV::String("sky")}));
    struct Case {
        TV layer;
        double expected;
        float depth;
    };
    // Two layers share a depth: the instance must land on the one asked for, not the first.
    const Case cases[] = {{TV::String("BACK"), back, 40}, {R(front), front, 40}, {R(sky), sky, -10}};
    for (const Case& c : cases) {
        const TV made = Call("instance_create_layer", {R(3), R(4), c.layer, R(object)});
        ASSERT_EQ(made.get()->Kind(), VALUE_REF);
        // The reference's low 32 bits are the instance id. Going through uint32_t drops the upper
        // half before the sign is taken, which is what lets -4 come out below.
        const int32_t id = int32_t(uint32_t(made.get()->RawPayload()));
        CInstance* instance = FindInstanceById(id);
        ASSERT_NE(instance, nullptr) << c.expected;
        EXPECT_EQ(Room_GetInstanceLayerId(Run_Room, id), c.expected);
        // The call is given no depth, so the instance must have taken it from the layer: 40 for
        // front and back, -10 for sky.
        EXPECT_EQ(instance->m_depth, c.depth);
        EXPECT_EQ(instance->m_x, 3.0f);
        // The create step has to be over by the time the built-in returns, since the calling
        // script goes on with the instance at once.
        EXPECT_NE(instance->m_instanceFlags & INSTANCE_CREATE_DONE, 0u);
    }
    // One instance for each case above. The two failing calls that follow must leave this number
    // as it is.
    const int32_t count = Run_Room->m_activeCount;
    EXPECT_EQ(count, 3);

    // A missing id is only noted; a missing name is the script's error. Neither makes anything.
    TErrStreamConsole console;
    {
        // The redirect lasts for this block, so the text is compared after it has ended and the
        // raising call further down runs without it.
        ConsoleRedirect redirect(g_DebugConsole, &console);
        const TV none = Call("instance_create_layer", {R(0), R(0), R(9999), R(object)});
        EXPECT_EQ(none.get()->Kind(), VALUE_REF);
        // A missing layer id still returns a reference, with -4 as its id, so the kind alone does
        // not tell success from failure.
        EXPECT_EQ(int32_t(uint32_t(none.get()->RawPayload())), -4);
    }
    EXPECT_EQ(console.GetText(), "Specified layer does not exist\n");
    EXPECT_EQ(Raised("instance_create_layer", {R(0), R(0), TV::String("cellar"), R(object)}),
              "instance_create_layer :: specified layer \"cellar\" does not exist");
    EXPECT_EQ(Run_Room->m_activeCount, count);
}

TEST_F(LayerBuiltins, TheTargetRoomAndTheForcedDepth)
{
    EXPECT_EQ(Number(Call("layer_get_target_room")), -1);
    Call("layer_set_target_room", {R(7)});
    EXPECT_EQ(Number(Call("layer_get_target_room")), 7);
    Call("layer_reset_target_room");
    EXPECT_EQ(Number(Call("layer_get_target_room")), -1);
    // 20000 lies beyond the limit and reads back as 16000, while the forcing itself stays on.
    Call("layer_force_draw_depth", {TV::Bool(1), R(20000)});
    EXPECT_EQ(Number(Call("layer_is_draw_depth_forced")), 1);
    EXPECT_EQ(Number(Call("layer_get_forced_depth")), 16000);
}

TEST_F(LayerBuiltins, RefusedCallsRaiseTheirMessages)
{
    const double layer = Number(Call("layer_create", {R(0), TV::String("a")}));
    // The cases cover a value of the wrong type, a string where a script is expected, and calls
    // with too few arguments.
    const struct {
        const char* name;
        std::vector<TV> args;
        const char* message;
    } cases[] = {
        {"layer_script_begin", {R(layer), TV::String("script")}, "layer_script_begin :: invalid script reference"},
        {"layer_create", {}, "layer_create() - must have at least 1 argument"},
        {"layer_depth", {R(layer)}, "layer_depth() - wrong number of parameters"},
        {"layer_get_id_at_depth", {}, "layer_get_id_at_depth() - takes a single argument"},
    };
    for (const auto& c : cases) {
        // The case is const, so the call gets a copy of the arguments that it may change.
        std::vector<TV> args = c.args;
        // The message is searched for inside the raised text, so anything the error adds around it
        // does not matter.
        EXPECT_NE(RaisedText([&] { CallBuiltinByName(c.name, args); }).find(c.message), std::string::npos) << c.name;
    }
}

// CountingScript is a plain function that cannot capture anything, so what it sees is left in
// these two variables. Each test clears the count before it draws.
PTObjectBase* s_scriptSelf = nullptr;
int s_scriptCalls = 0;

RValue* CountingScript(PTObjectBase* self, PTObjectBase*, RValue* result, int, RValue**)
{
    s_scriptSelf = self;
    ++s_scriptCalls;
    return result;
}

// A method given as a layer's begin or end script: read back as itself, called by the layer walk
// with the global self, kept alive by the layer alone, and let go once a number replaces it.
TEST_F(LayerBuiltins, AMethodAsALayerScriptIsCalledAndHeldByTheLayer)
{
    const double layer = Number(Call("layer_create", {R(0)}));
    const float rect[4] = {0, 0, 100, 100};
    // Both script slots go through the same steps. One pass works with layer_script_begin and
    // layer_get_script_begin, the next with the end pair.
    for (const char* which : {"begin", "end"}) {
        SCOPED_TRACE(which);
        const std::string setter = std::string("layer_script_") + which,
                          getter = std::string("layer_get_script_") + which;
        s_scriptSelf = nullptr;
        s_scriptCalls = 0;
        // Declared outside the inner block so that it outlives the method value and can still tell
        // whether the object was collected.
        std::optional<Probe> probe;
        {
            // This value is the test's own hold on the method. It ends with the block, and from
            // then on the layer's script slot must keep the object alive through the collection.
            TV method = MethodOf(CountingScript);
            probe.emplace(method.get()->AsObject());
            Call(setter.c_str(), {R(layer), method});
            EXPECT_EQ(Call(getter.c_str(), {R(layer)}).get()->AsObject(), method.get()->AsObject());
        }
        GCCollect();
        EXPECT_EQ(HeapFault(), "");
        EXPECT_TRUE(probe->Alive());
        DrawLayers(Run_Room, rect);
        // Just one slot is filled in each pass, so one draw makes one call. The begin slot is
        // already back at -1 when the end slot is tested.
        EXPECT_EQ(s_scriptCalls, 1);
        EXPECT_EQ(s_scriptSelf, GlobalObject);

        Call(setter.c_str(), {R(layer), R(-1)});
        EXPECT_EQ(Number(Call(getter.c_str(), {R(layer)})), -1);
        GCCollect();
        EXPECT_FALSE(probe->Alive());
        // Drawing again after the object is gone shows that the slot no longer leads to it: the
        // count stays at 1.
        DrawLayers(Run_Room, rect);
        EXPECT_EQ(s_scriptCalls, 1);
    }
}

// A draw event that no object has still begins and ends every visible layer (its scripts run),
// though no instance element is looked at.
TEST_F(LayerBuiltins, ADrawEventNoObjectHasStillRunsTheLayersScripts)
{
    constexpr int32_t kDrawBegin = 72;
    const double layer = Number(Call("layer_create", {R(0)}));
    const float rect[4] = {0, 0, 100, 100};
    // The same method fills both slots, so a single layer accounts for two calls in one draw.
    TV method = MethodOf(CountingScript);
    Call("layer_script_begin", {R(layer), method});
    Call("layer_script_end", {R(layer), method});
    BuildObjectEventLists();
    // The precondition of the test: if an object had this event, the draw would take the ordinary
    // path and the count would prove nothing.
    ASSERT_FALSE(Event_AnyObjectMayHave(8, kDrawBegin));
    s_scriptCalls = 0;
    DrawInstancesEvent(rect, kDrawBegin);
    EXPECT_EQ(s_scriptCalls, 2);
    // Takes the method out of both slots before the layer is torn down.
    Call("layer_script_begin", {R(layer), R(-1)});
    Call("layer_script_end", {R(layer), R(-1)});
}

} // namespace
