// The binding makers: each sets the library up and hands one setter a new binding; the touchpad
// of the platforms whose select it is; mb_none refused; and the retired default helpers, which
// only say they are gone.

#include "InputLibTestSupport.h"

using namespace twl;
using namespace inputlib;

namespace {

using Makers = InputLibTest;

// Joins type, value, direction and label with spaces, so that one comparison covers the whole
// binding. A bool prints as 1 or 0 and an unset field as undefined: the left stick pushed left
// reads "gamepad axis 32785 1 gamepad thumbstick l left".
std::string Shape(const Value& binding)
{
    return Get(binding, n_type).ToText() + " " + Get(binding, n_value).ToText() + " " +
           Get(binding, n_axis_negative).ToText() + " " + Get(binding, n___label).ToText();
}

TEST_F(Makers, EachMakerSetsTheLibraryUpAndReturnsANewBindingOfItsType)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table may not capture anything; what
        // they need comes in as the calling object.
        Value (*make)(PTObjectBase*);
        const char* shape;
    };
    // The shapes show what is stored as against what is labelled. The key "a" is stored as its
    // code 65. Mouse button -1 is kept as given although its label is unknown. The axis without a
    // direction keeps undefined in the binding, while its label reads as the right side, the same
    // as for false.
    const Case cases[] = {
        {"input_binding_key(27)",
         [](PTObjectBase* s) { return Call(twl_Script_input_binding_key, s, nullptr, Real(27)); },
         "key 27 undefined escape"},
        {"input_binding_key(\"a\")",
         [](PTObjectBase* s) { return Call(twl_Script_input_binding_key, s, nullptr, "a"_s); }, "key 65 undefined A"},
        {"input_binding_mouse_button(1)",
         [](PTObjectBase* s) { return Call(twl_Script_input_binding_mouse_button, s, nullptr, Real(1)); },
         "mouse button 1 undefined mouse button left"},
        {"input_binding_mouse_button(2)",
         [](PTObjectBase* s) { return Call(twl_Script_input_binding_mouse_button, s, nullptr, Real(2)); },
         "mouse button 2 undefined mouse button right"},
        {"input_binding_mouse_button(-1)",
         [](PTObjectBase* s) { return Call(twl_Script_input_binding_mouse_button, s, nullptr, Real(-1)); },
         "mouse button -1 undefined mouse button unknown"},
        {"input_binding_mouse_button()",
         [](PTObjectBase* s) { return Call(twl_Script_input_binding_mouse_button, s, nullptr); },
         "mouse button undefined undefined mouse button unknown"},
        {"input_binding_mouse_wheel_up()",
         [](PTObjectBase* s) { return Call(twl_Script_input_binding_mouse_wheel_up, s, nullptr); },
         "mouse wheel up undefined undefined mouse wheel up"},
        {"input_binding_mouse_wheel_down()",
         [](PTObjectBase* s) { return Call(twl_Script_input_binding_mouse_wheel_down, s, nullptr); },
         "mouse wheel down undefined undefined mouse wheel down"},
        {"input_binding_gamepad_button(gp_face1)",
         [](PTObjectBase* s) { return Call(twl_Script_input_binding_gamepad_button, s, nullptr, Real(32769)); },
         "gamepad button 32769 undefined gamepad face south"},
        {"input_binding_gamepad_axis(gp_axislh, true)",
         [](PTObjectBase* s) {
             // Direction true is stored as a bool, which the shape prints as 1 and the label reads
             // as left.
             return Call(twl_Script_input_binding_gamepad_axis, s, nullptr, Real(32785), Bool(true));
         },
         "gamepad axis 32785 1 gamepad thumbstick l left"},
        {"input_binding_gamepad_axis(gp_axislh, false)",
         [](PTObjectBase* s) {
             // The opposite direction differs in the stored bool and in the label only; the axis
             // number stays 32785.
             return Call(twl_Script_input_binding_gamepad_axis, s, nullptr, Real(32785), Bool(false));
         },
         "gamepad axis 32785 0 gamepad thumbstick l right"},
        {"input_binding_gamepad_axis(gp_axislv, true)",
         [](PTObjectBase* s) {
             // On the vertical axis the same true means up, so the label depends on the axis and
             // the direction together.
             return Call(twl_Script_input_binding_gamepad_axis, s, nullptr, Real(32786), Bool(true));
         },
         "gamepad axis 32786 1 gamepad thumbstick l up"},
        {"input_binding_gamepad_axis(gp_axislh)",
         [](PTObjectBase* s) { return Call(twl_Script_input_binding_gamepad_axis, s, nullptr, Real(32785)); },
         "gamepad axis 32785 undefined gamepad thumbstick l right"},
        {"input_binding_empty()", [](PTObjectBase* s) { return Call(twl_Script_input_binding_empty, s, nullptr); },
         "undefined undefined undefined empty binding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts without the library's globals. Otherwise the first row's set-up would
        // remain, and the phase check below would pass for a maker that sets nothing up.
        EmptyGlobals();
        const Value first = c.make(Caller());
        EXPECT_TRUE(GetGlobal(n___input_initialization_phase) == kPhaseComplete) << "the maker set the library up";
        EXPECT_EQ(Shape(first), c.shape);
        // The second call meets a library that is already set up, so both the first and a later
        // call of the maker are covered.
        const Value second = c.make(Caller());
        EXPECT_FALSE(first == second) << "two calls, two bindings";
        // Inequality alone would not show that the two are independent. Changing the second and
        // reading the first again proves that they share no label.
        Set(second, n___label, "changed"_s);
        EXPECT_EQ(Shape(first), c.shape);
    }
}

TEST_F(Makers, AKeyWithoutAnArgumentReachesTheSetterAsUndefined)
{
    // The expected text is the runner's own and is not wrapped by InputError: the maker passes the
    // missing argument on, and the error comes up while the label is looked up.
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_binding_key); }),
              "variable_instance_get argument 2 incorrect type (undefined) expecting a String (PTGS)")
        << "the label looks a key up by name, and undefined names no member";
}

TEST_F(Makers, TheTouchpadIsBoundAsSelectWhereItIsSelect)
{
    // The button is what the caller passes and the value is what the binding must hold; they
    // differ only where the touchpad is replaced.
    struct Case {
        double os;
        double button;
        double value;
    };
    // Only 32891 on 14 and 22 is rewritten, to 32777. Elsewhere it is kept, and 32777 and 32769
    // pass unchanged even on those two platforms. This agrees with the label rule there, which
    // names button 32777 the touchpad click.
    const Case cases[] = {{14, 32891, 32777}, {22, 32891, 32777}, {0, 32891, 32891},  {4, 32891, 32891},
                          {21, 32891, 32891}, {14, 32777, 32777}, {22, 32769, 32769}, {0, 32777, 32777}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.os)) + ": " + std::to_string(int(c.button)));
        UsePlatform(c.os);
        const Value binding = Run(twl_Script_input_binding_gamepad_button, Real(c.button));
        EXPECT_TRUE(Get(binding, n_value) == Real(c.value));
    }
}

TEST_F(Makers, NoMouseButtonIsRefused)
{
    // The refusal is one of the library's own errors, so the expected text goes through
    // InputError, and the same text serves both refused values.
    const std::string refusal = InputError(
        "Cannot use mb_none as a mouse button binding\nInstead please use mb_any and then invert the result");
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_binding_mouse_button, Real(0)); }), refusal);
    // Zero is recognised by the runner's tolerant comparison: 0.000001 still counts as 0, but
    // 0.001 is far enough away to become a binding. ErrorOf answers "(no error)" when nothing was
    // raised.
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_binding_mouse_button, Real(0.000001)); }), refusal)
        << "within the epsilon of 0";
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_binding_mouse_button, Real(0.001)); }), "(no error)");
}

TEST_F(Makers, TheRetiredHelpersRaiseWithoutSettingTheLibraryUp)
{
    // The helpers share one signature, so the table can hold them directly and one loop can call
    // them.
    struct Case {
        const char* name;
        CompiledFunction helper;
    };
    const Case cases[] = {
        {"input_default_key", twl_Script_input_default_key},
        {"input_default_gamepad_button", twl_Script_input_default_gamepad_button},
        {"input_default_mouse_button", twl_Script_input_default_mouse_button},
        {"input_default_mouse_wheel_up", twl_Script_input_default_mouse_wheel_up},
        {"input_default_mouse_wheel_down", twl_Script_input_default_mouse_wheel_down},
        {"input_default_gamepad_axis", twl_Script_input_default_gamepad_axis},
        {"input_default_joycon_button", twl_Script_input_default_joycon_button},
        {"input_default_joycon_axis", twl_Script_input_default_joycon_axis},
    };
    const std::string removal = InputError("This function has been removed\nPlease use "
                                           "__input_config_profiles_and_default_bindings() to set up default bindings");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { Run(c.helper); }), removal);
        EXPECT_EQ(ErrorOf([&] { Run(c.helper, Real(27), Real(1)); }), removal) << "whatever the arguments";
        // The globals are not emptied between rows, so a helper that began the set-up before
        // raising would fail its own row here.
        EXPECT_FALSE(GlobalExists("__input_initialization_phase"));
    }
}

TEST_F(Makers, TheLibraryIsSetUpOnceEveryLaterCallReturningFalse)
{
    // The return value tells whether this call did the work: true for the first, false once the
    // library stands.
    EXPECT_TRUE(Run(twl_Script___input_initialize) == Bool(true));
    // Keeps the struct itself. Structs compare by identity, so the equality at the end fails if
    // any call in between builds a new dictionary, even one with the same names.
    const Value dict = GetGlobal(n___input_key_name_dict);
    // A maker runs the set-up on its own account, so this call also has to find the library ready
    // and leave it alone.
    Run(twl_Script_input_binding_key, Real(27));
    EXPECT_TRUE(Run(twl_Script___input_initialize) == Bool(false));
    EXPECT_TRUE(GetGlobal(n___input_key_name_dict) == dict) << "a later call changes no global";
}

} // namespace
