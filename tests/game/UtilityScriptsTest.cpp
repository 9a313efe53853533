// The utility scripts: round_func's rounding and the _output it leaves on its caller, screenshake's
// members on every camera instance, the native_cursor constructor; each reached as a script and
// through the global its file's global script declared.

#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "ScriptError.h"
#include "runner/world/Instance.h"

namespace {

using namespace twl;
using namespace game;

// Each of these declares the f_ handle, such as f_is_method, that the tests pass to Call to run a
// built-in.
TWL_FUNCTION(variable_instance_exists);
TWL_FUNCTION(instanceof);
TWL_FUNCTION(is_method);

using UtilityScripts = GameTest;

TEST_F(UtilityScripts, RoundFuncRoundsHalvesUpByFracAndLeavesItsResultOnTheCaller)
{
    const Value caller = Create(kObjCamera, 0, 0);
    PTObjectBase* self = InstanceOf(caller);
    // Negative values with a fraction go down, not to the nearest whole: -2.4 gives -3 and even
    // -0.0000001 gives -1. 2.499995 still counts as a half, though it lies 0.000005 below one.
    const struct {
        double value, rounded;
    } cases[] = {{2.5, 3}, {2.4, 2}, {-2.5, -3}, {-2.4, -3}, {3, 3}, {2.499995, 3}, {-0.0000001, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Call(twl_Script_round_func, self, self, Real(c.value)).ToReal(), c.rounded);
        EXPECT_EQ(Number(caller, n__output), c.rounded);
    }
    // Through the global: an unbound method, so it runs on whoever calls it.
    const Value global = GetGlobal(n_round_func);
    // The calls below need a method, so a failure here ends the test.
    ASSERT_TRUE(Call(f_is_method, nullptr, nullptr, global));
    // The loop's last case left -1 on the caller, so the 8 read back next can only come from this
    // call.
    EXPECT_EQ(CallMethod(global, self, self, Real(7.5)).ToReal(), 8);
    EXPECT_EQ(Number(caller, n__output), 8);
    // The struct starts with x alone, so _output has to be created on it by the call; it also
    // shows that self need not be an instance.
    const Value record = Struct({{n_x, Real(1)}});
    EXPECT_EQ(CallMethod(global, record.Raw()->AsObject(), nullptr, Real(1.2)).ToReal(), 1);
    EXPECT_EQ(Number(record, n__output), 1);
}

TEST_F(UtilityScripts, ScreenshakeSetsItsMembersOnEveryCameraAndNothingElse)
{
    // No camera: nothing happens.
    EXPECT_EQ(ScriptErrorOf([] { Call(twl_Script_screenshake, nullptr, nullptr); }), "(no error)");
    // Two cameras, so that setting the members on just one of them fails.
    const Value cameras[] = {Create(kObjCamera, 0, 0), Create(kObjCamera, 10, 10)};
    const Value button = Create(kObjButton, 20, 20);
    const struct {
        const char* name;
        // Deferred until the loop runs it, because the cases share the cameras and each must be
        // checked before the next overwrites its values.
        std::function<void()> shake;
        Value time, magnitude, fade;
    } cases[] = {
        {"no arguments", [] { Call(twl_Script_screenshake, nullptr, nullptr); }, Undefined(), Undefined(), Undefined()},
        {"three arguments", [] { Call(twl_Script_screenshake, nullptr, nullptr, Real(30), Real(4), Real(0.9)); },
         Real(30), Real(4), Real(0.9)},
        {"through the global",
         [] { CallMethod(GetGlobal(n_screenshake), nullptr, nullptr, Real(5), Real(6), Real(7)); }, Real(5), Real(6),
         Real(7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.shake();
        for (const Value& camera : cameras) {
            EXPECT_TRUE(Get(camera, n_shake) == Bool(true));
            // Existence is checked by name as well as by value: with no arguments the members must
            // be there and hold undefined.
            for (const Name* member : {&n_shake_time, &n_shake_magnitude, &n_shake_fade})
                EXPECT_TRUE(Call(f_variable_instance_exists, nullptr, nullptr, camera, String(member->Text())));
            EXPECT_TRUE(Get(camera, n_shake_time) == c.time);
            EXPECT_TRUE(Get(camera, n_shake_magnitude) == c.magnitude);
            EXPECT_TRUE(Get(camera, n_shake_fade) == c.fade);
        }
        // The button is the control: an instance of another object must not gain the member.
        EXPECT_FALSE(Call(f_variable_instance_exists, nullptr, nullptr, button, String("shake")));
    }
}

TEST_F(UtilityScripts, NativeCursorMakesAHandleStructWhosePointerIsItsArgument)
{
    const struct {
        const char* name;
        // Made while the table is initialised, so all three constructor calls have run before the
        // first check.
        Value made;
        Value pointer;
    } cases[] = {
        {"no argument", New(twl_Script_native_cursor, nullptr, nullptr), Undefined()},
        {"a pointer", New(twl_Script_native_cursor, nullptr, nullptr, Real(12)), Real(12)},
        {"through the global", New(GetGlobal(n_native_cursor), nullptr, nullptr), Undefined()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The struct carries the constructor's name even when it is made through the global.
        EXPECT_EQ(Call(f_instanceof, nullptr, nullptr, c.made).ToText(), "native_cursor");
        EXPECT_TRUE(Get(c.made, n___ptr__) == c.pointer);
    }
}

} // namespace
