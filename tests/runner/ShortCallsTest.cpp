// Built-ins that take more arguments than the function table registers, called with exactly the
// registered count in a block of exactly that size on the heap, as the table passes a call that
// needs no padding: a read past the block is AddressSanitizer's error. Each gives what a short
// call is documented to give (the arguments it leaves out take their defaults) or the error a
// short call is documented to raise. Built-ins of any count, which the table never pads, are
// called so with no arguments (a null block, as the table passes none) and with one fewer than
// they need.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../core/ValueTestSupport.h"
#include "PhysicsTestSupport.h"
#include "RecordTestSupport.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "gfx/VertexBatch.h"
#include "gfx/GraphicsDevice.h"
#include "input/Dialogs.h"
#include "layer/CameraBuiltins.h"
#include "platform/DialogScripted.h"
#include "rollback/RollbackFrame.h"
#include "rollback/RollbackGlobals.h"
#include "runner/builtins/Builtins.h"
#include "runner/data/GeneralInfo.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"

namespace {

using V = TestValue;

constexpr const char* kWalker = R"({"bones":[{"name":"root"}],"slots":[{"name":"body","bone":"root"}],
    "skins":[{"name":"default","attachments":{}}],
    "animations":{"walk":{"bones":{"root":{"rotate":[{"time":0,"value":0},{"time":1,"value":90}]}}}}})";

// The world (a physics room, an instance with a skeleton), the recording graphics device, the
// scripted dialogs and every built-in start-up registers.
class ShortCalls : public PhysicsTest {
protected:
    void SetUp() override
    {
        g_GeneralInfo.majorVersion = GENERAL_CURRENT_RUNTIME_MAJOR;
        RegisterCameraFunctions();
        RegisterAllFunctions();
        PhysicsTest::SetUp();
        GfxTest_ResetGraphicsState(64, 48);
        g_GraphicsDevice.backEnd = "record";
        ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 48, 0));
        Dialogs_SetBackEnd(&m_dialogs);
        AddObject(0).m_spriteIndex = AddSkeleton(kWalker, SpriteBox{0, 0, 19, 19}, 10);
        m_walker = MakeInstance(0, 100001);
    }
    void TearDown() override
    {
        GR_VB_SetFlushRecorder(nullptr);
        Dialogs_SetBackEnd(nullptr);
        Rollback_FreeRun();
        g_FrameClock.resetCountdown = 0;
        GR_Shutdown();
        Gpu_TestHooks() = GpuTestHooks{};
        Gpu_Recording().Clear();
        PhysicsTest::TearDown();
    }

    // The built-in called as compiled code calls it through the table, self and other the
    // skeleton's instance: "value: <the result>", or "error: <the message>".
    std::string CallExactly(const char* name, std::vector<V>& args)
    {
        return CallInBlock(name, args, int32_t(args.size()));
    }
    // A built-in of any count called with just these.
    std::string CallAnyCount(const char* name, std::vector<V>& args) { return CallInBlock(name, args, -1); }
    std::string CallInBlock(const char* name, std::vector<V>& args, int32_t registered)
    {
        int32_t id = -1;
        FunctionEntry* entry = nullptr;
        BuiltinFunction function = nullptr;
        int32_t count = 0;
        if (!Code_Function_Find(name, &id) || !Code_Function_GetEntry(id, &entry, &function, &count))
            return "not registered";
        if (count != registered) return "the table registers " + std::to_string(count);
        const auto argc = int32_t(args.size());
        // The caller's values side by side, their bytes borrowed, as the table copies them; no
        // block at all for a call of none.
        std::unique_ptr<RValue[]> block(argc > 0 ? new RValue[size_t(argc)] : nullptr);
        for (int32_t i = 0; i < argc; ++i) std::memcpy(&block[size_t(i)], args[size_t(i)].get(), sizeof(RValue));
        V result = V::Undefined();
        try {
            CurrentBuiltinScope running(entry);
            function(result.get(), m_walker, m_walker, argc, block.get());
        } catch (const RuntimeError& error) {
            return std::string("error: ") + error.what();
        }
        m_result = result;
        return "value: " + DescribeValue(result.get());
    }

    // A built-in called with the values given (padded by the table as usual).
    V Call(const char* name, std::vector<V> args) { return CallBuiltinByName(name, args, m_walker, m_walker); }
    double Real(const char* name, std::vector<V> args) { return Call(name, std::move(args)).get()->val; }
    V Array(std::vector<double> values)
    {
        V array = Call("array_create", {V::Real(double(values.size())), V::Real(0)});
        for (size_t i = 0; i < values.size(); ++i) Call("array_set", {array, V::Real(double(i)), V::Real(values[i])});
        return array;
    }
    // A structure of the kind with one value, and its text.
    std::pair<double, V> Written(const char* kind, const char* add)
    {
        const double id = Real((std::string("ds_") + kind + "_create").c_str(), {});
        if (std::string(kind) == "priority")
            Call(add, {V::Real(id), V::Real(5), V::Real(1)});
        else
            Call(add, {V::Real(id), V::Real(5)});
        return {Real((std::string("ds_") + kind + "_create").c_str(), {}),
                Call((std::string("ds_") + kind + "_write").c_str(), {V::Real(id)})};
    }
    // The primitive of every batch a draw flushes.
    std::vector<int> Drawn(const std::function<void()>& draw)
    {
        std::vector<VertexBatchFlushRecord> records;
        GR_VB_Flush();
        GR_VB_SetFlushRecorder(&records);
        draw();
        GR_VB_Flush();
        GR_VB_SetFlushRecorder(nullptr);
        std::vector<int> primitives;
        for (const VertexBatchFlushRecord& record : records) primitives.push_back(record.primitive);
        return primitives;
    }
    static DialogAnswer Chosen(const char* path)
    {
        DialogAnswer answer;
        answer.ok = true;
        answer.text = path;
        return answer;
    }
    static std::string Value(V value) { return "value: " + DescribeValue(value.get()); }

    DialogScripted m_dialogs;
    CInstance* m_walker = nullptr;
    V m_result;
};

TEST_F(ShortCalls, EachBuiltinReadsOnlyWhatACallOfItsRegisteredCountPasses)
{
    const V undefined = V::Undefined();
    const std::string none = Value(undefined);
    struct Case {
        const char* name;
        // The arguments, exactly the registered count.
        std::function<std::vector<V>()> args;
        // "value: ..." or "error: ..."; empty where check judges the result.
        std::string expected;
        // What the call left behind, the arguments it was not given at their defaults.
        std::function<void()> check = [] {};
    };
    double buffer = 0;
    std::pair<double, V> text;
    const Case cases[] = {
        {"camera_create_view",
         [] {
             return std::vector<V>{V::Real(0), V::Real(0), V::Real(640), V::Real(360)};
         },
         "",
         [&] {
             const V camera = m_result;
             EXPECT_EQ(Real("camera_get_view_speed_x", {camera}), -1);
             EXPECT_EQ(Real("camera_get_view_speed_y", {camera}), -1);
             EXPECT_EQ(Real("camera_get_view_border_x", {camera}), 0);
             EXPECT_EQ(Real("camera_get_view_angle", {camera}), 0);
             EXPECT_EQ(Real("camera_get_view_target", {camera}), -1);
             EXPECT_EQ(Real("camera_get_view_width", {camera}), 640);
         }},
        {"array_get",
         [&] {
             return std::vector<V>{Array({10, 20, 30}), V::Real(1)};
         },
         Value(V::Real(20))},
        {"array_get_2D",
         [&] {
             return std::vector<V>{Array({10}), V::Real(0)};
         },
         "error: array_get_2D :: takes 3 arguments"},
        {"array_set_2D",
         [&] {
             return std::vector<V>{Array({10}), V::Real(0), V::Real(0)};
         },
         "error: array_set_2d :: takes 4 arguments"},
        {"array_set_2D_pre",
         [&] {
             return std::vector<V>{Array({10}), V::Real(0), V::Real(0)};
         },
         "error: array_set_2d_pre :: takes 4 arguments"},
        {"array_set_2D_post",
         [&] {
             return std::vector<V>{Array({10}), V::Real(0), V::Real(0)};
         },
         "error: array_set_2d_post :: takes 4 arguments"},
        // The second angle is 0: the first brought into [-180, 180).
        {"angle_difference", [] { return std::vector<V>{V::Real(350)}; }, Value(V::Real(-10))},
        {"display_reset", [] { return std::vector<V>{V::Real(0)}; }, none,
         [] { EXPECT_EQ(g_FrameClock.resetCountdown, 1); }},
        // The y radius 0 and a filled shape.
        {"draw_roundrect_ext",
         [] {
             return std::vector<V>{V::Real(0), V::Real(0), V::Real(20), V::Real(20), V::Real(4)};
         },
         none},
        {"draw_roundrect_colour_ext",
         [] {
             return std::vector<V>{V::Real(0), V::Real(0), V::Real(20), V::Real(20),
                                   V::Real(4), V::Real(4), V::Real(255)};
         },
         none},
        {"draw_roundrect_color_ext",
         [] {
             return std::vector<V>{V::Real(0), V::Real(0), V::Real(20), V::Real(20),
                                   V::Real(4), V::Real(4), V::Real(255)};
         },
         none},
        // A looping animation.
        {"skeleton_animation_set", [] { return std::vector<V>{V::String("walk")}; }, Value(V::Real(1)),
         [&] {
             EXPECT_EQ(DescribeValue(Call("skeleton_animation_get", {}).get()), DescribeValue(V::String("walk").get()));
             EXPECT_TRUE(RValue_ToBool(Call("skeleton_animation_is_looping", {V::Real(0)}).get()));
         }},
        {"skeleton_animation_set_ext",
         [] {
             return std::vector<V>{V::String("walk"), V::Real(1)};
         },
         Value(V::Real(1)),
         [&] {
             EXPECT_EQ(DescribeValue(Call("skeleton_animation_get_ext", {V::Real(1)}).get()),
                       DescribeValue(V::String("walk").get()));
             EXPECT_TRUE(RValue_ToBool(Call("skeleton_animation_is_looping", {V::Real(1)}).get()));
         }},
        // Track 0, after a set of it.
        {"skeleton_animation_get",
         [&] {
             Call("skeleton_animation_set", {V::String("walk"), V::Real(1)});
             return std::vector<V>{};
         },
         Value(V::String("walk"))},
        // The position, scale, angle, colour and alpha left out are 0.
        {"draw_skeleton_instance",
         [&] {
             return std::vector<V>{V::Real(100001), V::String("walk"), V::String("default"), V::Real(0)};
         },
         Value(V::Real(-1))},
        // No folder, no caption of its own.
        {"get_open_filename",
         [&] {
             m_dialogs.Queue(Chosen("/tmp/short-call-open.txt"));
             return std::vector<V>{V::String("Text|*.txt"), V::String("a.txt")};
         },
         Value(V::String("/tmp/short-call-open.txt")),
         [&] {
             ASSERT_FALSE(m_dialogs.Requests().empty());
             EXPECT_EQ(m_dialogs.Requests().back().directory, "");
             EXPECT_EQ(m_dialogs.Requests().back().kind, DialogKind::OpenFile);
         }},
        {"get_save_filename",
         [&] {
             m_dialogs.Queue(Chosen("/tmp/short-call-save.txt"));
             return std::vector<V>{V::String("Text|*.txt"), V::String("a.txt")};
         },
         Value(V::String("/tmp/short-call-save.txt")),
         [&] {
             ASSERT_FALSE(m_dialogs.Requests().empty());
             EXPECT_EQ(m_dialogs.Requests().back().directory, "");
             EXPECT_EQ(m_dialogs.Requests().back().kind, DialogKind::SaveFile);
         }},
        // A copy of the entry below.
        {"matrix_stack_push", [] { return std::vector<V>{}; }, none,
         [&] { EXPECT_FALSE(RValue_ToBool(Call("matrix_stack_is_empty", {}).get())); }},
        // Up to 100 frames.
        {"debug_get_callstack", [] { return std::vector<V>{}; }, "",
         [&] {
             ASSERT_EQ(m_result.get()->Kind(), VALUE_ARRAY);
             EXPECT_LE(Real("array_length", {m_result}), 100);
         }},
        // No offsets, sampling factor 2; no animation open.
        {"gif_add_surface",
         [] {
             return std::vector<V>{V::Real(-1), V::Real(-1), V::Real(10)};
         },
         Value(V::Real(-1))},
        // Not in the old format.
        {"ds_stack_read",
         [&] {
             text = Written("stack", "ds_stack_push");
             return std::vector<V>{V::Real(text.first), text.second};
         },
         none, [&] { EXPECT_EQ(Real("ds_stack_pop", {V::Real(text.first)}), 5); }},
        {"ds_queue_read",
         [&] {
             text = Written("queue", "ds_queue_enqueue");
             return std::vector<V>{V::Real(text.first), text.second};
         },
         none, [&] { EXPECT_EQ(Real("ds_queue_dequeue", {V::Real(text.first)}), 5); }},
        {"ds_list_read",
         [&] {
             text = Written("list", "ds_list_add");
             return std::vector<V>{V::Real(text.first), text.second};
         },
         none,
         [&] {
             EXPECT_EQ(Real("ds_list_find_value", {V::Real(text.first), V::Real(0)}), 5);
         }},
        {"ds_priority_read",
         [&] {
             text = Written("priority", "ds_priority_add");
             return std::vector<V>{V::Real(text.first), text.second};
         },
         none, [&] { EXPECT_EQ(Real("ds_priority_find_min", {V::Real(text.first)}), 5); }},
        {"ds_grid_read",
         [&] {
             const double grid = Real("ds_grid_create", {V::Real(2), V::Real(1)});
             Call("ds_grid_set", {V::Real(grid), V::Real(1), V::Real(0), V::Real(5)});
             text = {Real("ds_grid_create", {V::Real(1), V::Real(1)}), Call("ds_grid_write", {V::Real(grid)})};
             return std::vector<V>{V::Real(text.first), text.second};
         },
         none,
         [&] {
             EXPECT_EQ(Real("ds_grid_width", {V::Real(text.first)}), 2);
             EXPECT_EQ(Real("ds_grid_get", {V::Real(text.first), V::Real(1), V::Real(0)}), 5);
         }},
        // The default bucket count.
        {"ds_map_create", [] { return std::vector<V>{}; }, "",
         [&] {
             EXPECT_TRUE(RValue_ToBool(Call("ds_map_exists", {m_result, V::String("k")}).get()) == false);
         }},
        // Every field; an index past the particles writes nothing.
        {"physics_particle_get_data_particle",
         [&] {
             buffer = Real("buffer_create", {V::Real(16), V::Real(1), V::Real(1)});
             return std::vector<V>{V::Real(0), V::Real(buffer)};
         },
         Value(V::Real(-1)), [&] { EXPECT_EQ(Real("buffer_tell", {V::Real(buffer)}), 0); }},
        // No options; no such socket.
        {"network_send_raw",
         [&] {
             buffer = Real("buffer_create", {V::Real(16), V::Real(1), V::Real(1)});
             return std::vector<V>{V::Real(-1), V::Real(buffer), V::Real(4)};
         },
         Value(V::Real(-1))},
        // The whole buffer; no such socket.
        {"network_send_broadcast",
         [&] {
             buffer = Real("buffer_create", {V::Real(16), V::Real(1), V::Real(1)});
             return std::vector<V>{V::Real(-1), V::Real(6510), V::Real(buffer)};
         },
         Value(V::Real(-1))},
        // Attempt mode 1.
        {"os_is_network_connected", [] { return std::vector<V>{}; }, "",
         [&] { EXPECT_EQ(m_result.get()->Kind(), VALUE_BOOL); }},
        // No constructor: the reference error thrown where nothing catches it, then the refusal.
        {"@@NewTWLObject@@", [] { return std::vector<V>{}; },
         "error: Trying to construct something that isn't a function"},
        // Neither accessor.
        {"@@NewProperty@@", [] { return std::vector<V>{}; }, "",
         [&] { EXPECT_EQ(m_result.get()->Kind(), VALUE_OBJECT); }},
        // The layer stays as it was.
        {"rollback_define_player", [] { return std::vector<V>{V::Real(7)}; }, none,
         [] {
             EXPECT_EQ(Rollback_Globals().playerObject, 7);
             EXPECT_EQ(Rollback_Globals().playerLayer, RollbackGlobals{}.playerLayer);
         }},
        // No definition: nothing is defined.
        {"rollback_define_mock_input", [] { return std::vector<V>{V::Real(0)}; }, none},
        // A sync test.
        {"rollback_create_game", [] { return std::vector<V>{V::Real(1)}; }, none,
         [] { EXPECT_EQ(Rollback_Globals().sessionType, kRollbackSyncTest); }},
    };
    TErrStreamConsole debug;
    ConsoleRedirect quiet(g_DebugConsole, &debug);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<V> args = c.args();
        m_result = V::Undefined();
        std::vector<int> primitives;
        std::string got;
        primitives = Drawn([&] { got = CallExactly(c.name, args); });
        if (!c.expected.empty()) {
            EXPECT_EQ(got, c.expected);
        } else {
            EXPECT_EQ(got.rfind("value: ", 0), 0u) << got;
        }
        c.check();
        // The round rectangles are filled: a fan, not an outline's strip.
        if (std::string(c.name).starts_with("draw_roundrect")) {
            EXPECT_EQ(primitives, std::vector<int>{ePrimTriangleFan});
        }
    }
}

TEST_F(ShortCalls, BuiltinsOfAnyCountTestArgcBeforeTheArgumentsTheyNeed)
{
    const std::string none = Value(V::Undefined());
    const auto real = [](double value) { return V::Real(value); };
    const auto reals = [&](std::initializer_list<double> values) {
        std::vector<V> out;
        for (double value : values) out.push_back(real(value));
        return out;
    };
    struct Case {
        const char* name;
        // The arguments of a call of one fewer than the built-in needs (none: it needs one or none).
        std::vector<V> fewer;
        // What a call of none gives, and what the call of fewer gives.
        std::string ofNone;
        std::string ofFewer;
        std::function<void()> check = [] {};
    };
    const std::string placement = "() - wrong number of arguments";
    const std::string fog =
        "error: gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))";
    const std::string writeMask = "error: gpu_set_colourwriteenable() - should be passed four parameters";
    const std::string sepalpha = "error: gpu_set_blendmode_ext_sepalpha() - should be passed four parameters";
    const Case cases[] = {
        {"instance_create_depth", reals({0, 0, 0}), "error: instance_create_depth" + placement,
         "error: instance_create_depth" + placement},
        {"instance_create_layer", reals({0, 0, 0}), "error: instance_create_layer" + placement,
         "error: instance_create_layer" + placement},
        {"place_empty", reals({0}), "error: place_empty" + placement, "error: place_empty" + placement},
        {"time_source_create", reals({0, 1, 1}), "error: time_source_create: 4-7 arguments are required",
         "error: time_source_create: 4-7 arguments are required"},
        {"time_source_reconfigure", reals({0, 1, 1}), "error: time_source_reconfigure: 4-7 arguments are required",
         "error: time_source_reconfigure: 4-7 arguments are required"},
        {"time_source_destroy", {}, "error: time_source_destroy: 1-2 arguments are required", ""},
        {"call_later", reals({1, 1}), "error: call_later: 3-4 arguments are required",
         "error: call_later: 3-4 arguments are required"},
        {"gpu_set_fog", reals({1, 255, 0}), fog, fog},
        // One value that is no array is the array form gone wrong.
        {"gpu_set_blendmode_ext", reals({5}), "error: gpu_set_blendmode_ext() - should be passed two parameters",
         "error: gpu_set_blendmode_ext() - invalid array (must be 2 values)"},
        {"gpu_set_blendmode_ext_sepalpha", reals({5, 6, 2}), sepalpha, sepalpha},
        {"gpu_set_colorwriteenable", reals({1, 1, 1}), writeMask, writeMask},
        {"gpu_set_colourwriteenable", reals({1, 1, 1}), writeMask, writeMask},
        {"audio_play_sound", reals({0, 1}), "error: audio_play_sound requires at least 3 arguments",
         "error: audio_play_sound requires at least 3 arguments"},
        {"audio_play_sound_on", reals({0, 0, 0}), "error: audio_play_sound_on requires at least 4 arguments",
         "error: audio_play_sound_on requires at least 4 arguments"},
        {"audio_play_sound_at", reals({0, 0, 0, 0, 10, 100, 1, 0}),
         "error: audio_play_sound_at requires at least 9 arguments",
         "error: audio_play_sound_at requires at least 9 arguments"},
        {"ds_map_keys_to_array", {}, "error: ds_map_keys_to_array" + placement, ""},
        {"ds_map_values_to_array", {}, "error: ds_map_values_to_array" + placement, ""},
        {"script_execute_ext", reals({0}), "error: script_execute_ext : argument 2 is not an array",
         "error: script_execute_ext : argument 2 is not an array"},
        // No group name: the preset answer, nothing loaded.
        {"texturegroup_load", {}, Value(V::Real(-1)), ""},
        {"debug_event", {}, "error: debug_event" + placement, ""},
        {"analytics_event_ext", {}, "error: analytics_event_ext" + placement, ""},
        // Last: a call of none destroys self, the instance the others run on.
        {"instance_destroy", {}, none, "", [&] { EXPECT_NE(m_walker->m_instanceFlags & INSTANCE_DESTROYED, 0u); }},
    };
    TErrStreamConsole debug;
    ConsoleRedirect quiet(g_DebugConsole, &debug);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<V> noArguments;
        EXPECT_EQ(CallAnyCount(c.name, noArguments), c.ofNone);
        if (!c.fewer.empty()) {
            std::vector<V> fewer = c.fewer;
            EXPECT_EQ(CallAnyCount(c.name, fewer), c.ofFewer);
        }
        c.check();
    }
}

} // namespace
