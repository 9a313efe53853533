// Input sources: the globals the set-up makes, names and text forms, the refused kind, the
// connection and sameness answers, the scan handed to the source scan, and which bindings a
// source can produce (gamepad mappings with hats and XInput triggers, key ranges, mouse buttons
// and the wheel by platform, bindings of another device).

#include "PlayerTestSupport.h"

#include <functional>

using namespace twl;
using namespace inputlib;

namespace {

// Fixture for the source structs, which come from two places: the ones the set-up leaves in
// globals, and ones NewSource() builds for combinations the set-up does not make, such as a mouse
// source apart from the keyboard's or a gamepad source with no slot.
class Source : public PlayerTest {
protected:
    Value NewSource(const Value& kind, const Value& slot = Undefined())
    {
        // Runs the library's constructor, so a refused kind raises its error here. A slot left out
        // arrives as undefined.
        return New(twl_Script___input_class_source, Caller(), nullptr, kind, slot);
    }
    Value Validates(const Value& source, const Value& binding) { return Do(source, n___validate_binding, binding); }
    // A binding of a type and value as a record would leave it, without the makers' checks.
    Value RawBinding(const Value& type, double value)
    {
        // Starting from the empty binding keeps the members a binding normally has; just the type
        // and value are then written. This is how values out of range, such as key 7 or mouse
        // button 6, get as far as the validation.
        const Value binding = Run(twl_Script_input_binding_empty);
        Set(binding, n_type, type);
        Set(binding, n_value, Real(value));
        return binding;
    }
    static Value Mapping(std::initializer_list<std::pair<const char*, Value>> entries)
    {
        const Value mapping = Struct({});
        // Controls are member names, so the number is given as text, "32769" for example.
        for (const auto& [control, entry] : entries) SetByName(mapping, String(control), entry);
        return mapping;
    }
};

TEST_F(Source, TheSetUpMakesOneKeyboardAndMouseSourceAndOnePerGamepadSlot)
{
    // Two structs are equal only when they are the same one, so this shows sharing and not merely
    // equal contents.
    EXPECT_TRUE(GetGlobal(n___input_source_mouse) == KeyboardSource()) << "one struct for both";
    EXPECT_TRUE(Get(KeyboardSource(), n___source) == Int64(0));
    // The comparison above would also pass for a real 0, so the type is checked separately.
    EXPECT_EQ(Call(f_typeof, nullptr, nullptr, Get(KeyboardSource(), n___source)).ToText(), "int64");
    EXPECT_TRUE(Get(KeyboardSource(), n___gamepad).IsUndefined());
    EXPECT_EQ(KeyboardSource().ToText(), "keyboard and mouse") << "its text form is its toString";
    EXPECT_EQ(Call(f_instanceof, nullptr, nullptr, KeyboardSource()).ToText(), "__input_class_source");
    EXPECT_EQ(Call(f_variable_struct_names_count, nullptr, nullptr, KeyboardSource()).ToInt32(), 3)
        << "the methods are shared, not members";
    const Value gamepads = GetGlobal(n___input_source_gamepad);
    // An assertion and not an expectation, because the loop goes on to index all 12 slots.
    ASSERT_EQ(Call(f_array_length, nullptr, nullptr, gamepads).ToInt32(), 12);
    for (int slot = 0; slot < 12; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(Get(GamepadSource(slot), n___source) == Int64(2));
        EXPECT_TRUE(Get(GamepadSource(slot), n___gamepad) == Real(slot));
        EXPECT_EQ(GamepadSource(slot).ToText(), "gamepad " + std::to_string(slot));
    }
}

TEST_F(Source, NamesAndSameness)
{
    const Value keyboard = NewSource(Int64(0));
    const Value mouse = NewSource(Int64(1));
    const Value pad2 = NewSource(Int64(2), Real(2));
    // Gives the kind as a real 2.0 where pad2 has an integer 2, so the two sources differ in
    // number type but not in value.
    const Value otherPad2 = NewSource(Real(2.0), Real(2));
    const Value pad3 = NewSource(Int64(2), Real(3));
    EXPECT_EQ(keyboard.ToText(), "keyboard and mouse");
    EXPECT_EQ(mouse.ToText(), "keyboard and mouse");
    EXPECT_EQ(NewSource(Int64(2)).ToText(), "gamepad undefined");
    struct Case {
        const char* name;
        Value a;
        Value b;
        bool equal;
    };
    // Sameness goes by kind and, for gamepads, by slot, not by identity: two separate structs for
    // gamepad 2 are equal. Keyboard and mouse differ although they share one text form, so the
    // text cannot serve as a comparison. Unequal and mixed pairs are tried in both orders, since
    // the method belongs to the left one.
    const Case cases[] = {
        {"keyboard, mouse", keyboard, mouse, false},
        {"mouse, keyboard", mouse, keyboard, false},
        {"two keyboard structs", keyboard, KeyboardSource(), true},
        {"two mouse structs", mouse, NewSource(Int64(1)), true},
        {"gamepad 2, another gamepad 2 of kind 2.0", pad2, otherPad2, true},
        {"gamepad 2 of kind 2.0, gamepad 2", otherPad2, pad2, true},
        {"gamepad 2, gamepad 3", pad2, pad3, false},
        {"gamepad 2, keyboard", pad2, keyboard, false},
        {"keyboard, gamepad 2", keyboard, pad2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bool(Do(c.a, n___equal_to, c.b)), c.equal);
    }
    // The kind is overwritten after construction, because the constructor refuses 7.
    Set(pad3, n___source, Real(7));
    EXPECT_TRUE(Do(keyboard, n___equal_to, pad3) == Bool(false)) << "another kind is never equal";
}

TEST_F(Source, AKindOtherThanTheThreeIsRefused)
{
    const std::string refusal = InputError("Source \"7\" not recognised");
    EXPECT_EQ(ErrorOf([&] { NewSource(Real(7)); }), refusal);
    const Value source = NewSource(Int64(0));
    // Goes round the constructor's check to reach the methods with an unknown kind. They differ:
    // the connection query raises the same error as the constructor, while the scan quietly
    // returns undefined.
    Set(source, n___source, Real(7));
    EXPECT_EQ(ErrorOf([&] { Do(source, n___is_connected); }), refusal);
    EXPECT_TRUE(Do(source, n___scan_for_binding, Real(0), Bool(true), Real(0), Undefined()).IsUndefined())
        << "the scan finds nothing for it";
}

TEST_F(Source, TheKeyboardAndMouseAreConnectedAndAGamepadWhileTheRunnerReportsIt)
{
    EXPECT_TRUE(Do(KeyboardSource(), n___is_connected) == Bool(true));
    EXPECT_TRUE(Do(NewSource(Int64(1)), n___is_connected) == Bool(true));
    // Being connected takes two things, a pad reported by the runner and a gamepad struct in the
    // library's slot. Slot 0 first has the report alone and then both; slot 1 later has the struct
    // alone, as one connected pad covers slot 0 only.
    ConnectPads(1);
    EXPECT_FALSE(bool(Do(GamepadSource(0), n___is_connected))) << "no gamepad struct in the library's slot yet";
    PutGamepad(0);
    EXPECT_TRUE(bool(Do(GamepadSource(0), n___is_connected)));
    PutGamepad(1);
    EXPECT_FALSE(bool(Do(GamepadSource(1), n___is_connected))) << "a struct the runner does not report";
}

TEST_F(Source, TheScanAsksTheSourceScanWhichFindsNothingYet)
{
    // No key is down and no pad has been put into a slot, so undefined is the right answer for
    // both kinds of source.
    for (const Value& source : {KeyboardSource(), GamepadSource(0)}) {
        SCOPED_TRACE(source.ToText());
        EXPECT_TRUE(Do(source, n___scan_for_binding, Real(0), Bool(true), Real(0), Undefined()).IsUndefined());
        EXPECT_TRUE(Do(source, n___scan_for_binding).IsUndefined()) << "missing arguments pass on as undefined";
    }
}

TEST_F(Source, AGamepadBindingValidatesByTheGamepadsMapping)
{
    ConnectPads(2);
    // The counts come from the runner and not from fixed numbers, so the entries below sit exactly
    // on the limit and one below it whatever pad is simulated.
    const double buttons = Call(f_gamepad_button_count, nullptr, nullptr, Real(0)).ToReal();
    const double axes = Call(f_gamepad_axis_count, nullptr, nullptr, Real(0)).ToReal();
    // The negative raw case uses index 2, which is valid only with at least 3 buttons.
    ASSERT_GT(buttons, 2);
    ASSERT_GT(axes, 0);
    // 4106 has to lie beyond the ordinary axes. Otherwise it would pass on any pad and the XInput
    // cases would show nothing.
    ASSERT_LT(axes, 4106);
    // A mapping entry as the gamepad's mapping makes it: every member present, undefined where unused.
    const auto entry = [](const Value& raw, const Value& rawNegative, const Value& hat, const Value& hatNegative) {
        // Setting unused members to undefined matters, since the validation tells by them whether
        // an entry has a hat mask or a raw index at all.
        return Struct(
            {{n_raw, raw}, {n_raw_negative, rawNegative}, {n_hat_mask, hat}, {n_hat_mask_negative, hatNegative}});
    };
    const Value none = Undefined();
    const auto raw = [&](double r) { return entry(Real(r), none, none, none); };
    // A hat entry has raw 0 beside its mask, the same raw index as the plain entry for 32770, so
    // the mask is what sets the two apart.
    const auto hat = [&](const Value& mask, const Value& negativeMask) {
        return entry(Real(0), none, mask, negativeMask);
    };
    // The second argument marks the pad as XInput. Each control gets one kind of entry, so that a
    // failing case points to a single rule, and 32790 is left out on purpose.
    PutGamepad(0, true,
               Mapping({{"32769", hat(Real(3), none)},
                        {"32770", raw(0)},
                        {"32771", raw(buttons)},
                        {"32772", raw(buttons - 1)},
                        {"32773", entry(none, Real(2), none, none)},
                        {"32774", entry(none, none, none, none)},
                        {"32781", hat(Real(1), none)},
                        {"32782", hat(Real(2), none)},
                        {"32783", hat(Real(4), none)},
                        {"32784", hat(none, Real(8))},
                        {"32785", raw(4106)},
                        {"32786", raw(4107)},
                        {"32787", raw(axes)},
                        {"32788", raw(0)}}));
    // Raw 4106 is repeated on a pad that is not XInput, where it is an axis index past the count
    // and must be refused.
    PutGamepad(1, false, Mapping({{"32785", raw(4106)}, {"32786", raw(axes - 1)}}));
    const Value button = kTypeGamepadButton;
    const Value axis = kTypeGamepadAxis;
    struct Case {
        const char* name;
        int slot;
        Value type;
        double value;
        bool valid;
    };
    // Raw indices count from 0, so the count itself is refused and the count less one is the last
    // valid index. Hat masks 1, 2, 4 and 8 are single bits and pass; 3 combines two of them and
    // does not. An entry with neither raw index is refused, and a slot without a gamepad answers
    // false, not with an error.
    const Case cases[] = {
        {"hat mask 3", 0, button, 32769, false},
        {"raw 0 without a hat: the button count", 0, button, 32770, true},
        {"raw at the button count", 0, button, 32771, false},
        {"raw below the button count", 0, button, 32772, true},
        {"the negative raw", 0, button, 32773, true},
        {"no raw at all", 0, button, 32774, false},
        {"hat mask 1", 0, button, 32781, true},
        {"hat mask 2", 0, button, 32782, true},
        {"hat mask 4", 0, button, 32783, true},
        {"the negative hat mask 8", 0, button, 32784, true},
        {"a control the mapping lacks", 0, button, 32790, false},
        {"raw 4106 on an XInput pad", 0, axis, 32785, true},
        {"raw 4107 on an XInput pad", 0, axis, 32786, true},
        {"raw at the axis count", 0, axis, 32787, false},
        {"raw 0 axis without a hat: the axis count", 0, axis, 32788, true},
        {"raw 4106 on a pad that is not XInput", 1, axis, 32785, false},
        {"raw below the axis count on a pad that is not XInput", 1, axis, 32786, true},
        {"an empty slot", 5, button, 32769, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bool(Validates(GamepadSource(c.slot), RawBinding(c.type, c.value))), c.valid);
    }
    // Both bindings pass on gamepad source 0 in the cases above, so the kind of source alone
    // explains their refusal here.
    for (const Value& binding : {RawBinding(button, 32770), RawBinding(axis, 32785)}) {
        SCOPED_TRACE(Get(binding, n_type).ToText());
        EXPECT_FALSE(bool(Validates(KeyboardSource(), binding))) << "no gamepad binding on the keyboard source";
    }
    // Slots run from 0 to 11, so 12 is the first one outside. It raises the runtime's index error,
    // unlike the empty slot 5, which just fails validation.
    EXPECT_EQ(ErrorOf([&] { Validates(NewSource(Int64(2), Real(12)), RawBinding(button, 32770)); }),
              "index out of bounds request 12 maximum size is 12")
        << "a slot beyond the gamepad table";
}

TEST_F(Source, KeyMouseAndWheelBindingsValidateOnTheKeyboardAndMouseSource)
{
    // Key 9 lies within the accepted range, so its refusal below comes from the ignore list alone.
    Run(twl_Script_input_ignore_key_add, Real(9));
    const Value mouse = NewSource(Int64(1));
    struct Case {
        const char* name;
        Value binding;
        bool onKeyboard;
        bool onMouse;
    };
    // Both ends of both ranges are tried from inside and outside: keys 8 to 57343 and mouse
    // buttons 1 to 5. A keyboard source accepts mouse bindings and a mouse source accepts keys, so
    // the two columns agree throughout.
    const Case cases[] = {
        {"key 7", RawBinding(kTypeKey, 7), false, false},
        {"key 8", RawBinding(kTypeKey, 8), true, true},
        {"key 9, ignored", RawBinding(kTypeKey, 9), false, false},
        {"key 57343", RawBinding(kTypeKey, 57343), true, true},
        {"key 57344", RawBinding(kTypeKey, 57344), false, false},
        {"mouse button 0", RawBinding(kTypeMouseButton, 0), false, false},
        {"mouse button 1", RawBinding(kTypeMouseButton, 1), true, true},
        {"mouse button 5", RawBinding(kTypeMouseButton, 5), true, true},
        {"mouse button 6", RawBinding(kTypeMouseButton, 6), false, false},
        {"wheel up", Run(twl_Script_input_binding_mouse_wheel_up), true, true},
        {"wheel down", Run(twl_Script_input_binding_mouse_wheel_down), true, true},
        {"an empty binding", Run(twl_Script_input_binding_empty), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bool(Validates(KeyboardSource(), c.binding)), c.onKeyboard);
        EXPECT_EQ(bool(Validates(mouse, c.binding)), c.onMouse);
        EXPECT_FALSE(bool(Validates(GamepadSource(0), c.binding))) << "nor on a gamepad source";
    }
}

TEST_F(Source, ThePlatformDecidesMouseButtonsAndTheWheel)
{
    // Bindings are given as functions because each row empties the globals and sets the library up
    // again; a binding must be made after that, not while the table is built.
    const auto button = [this](double b) { return [this, b] { return RawBinding(kTypeMouseButton, b); }; };
    const auto wheel = [this] { return Run(twl_Script_input_binding_mouse_wheel_up); };
    struct Row {
        double os;
        const char* name;
        std::function<Value()> make;
        bool valid;
    };
    // On 24 the middle button and the wheel pass while buttons 4 and 5 do not, though button 4
    // passes on 1. On 22 and 20 even the left button and the wheel fail, as there is no mouse to
    // produce them.
    const Row rows[] = {
        {24, "middle button", button(3), true},
        {24, "back button", button(4), false},
        {24, "forward button", button(5), false},
        {24, "wheel", wheel, true},
        {1, "back button", button(4), true},
        {6, "wheel", wheel, true},
        {22, "left button, no mouse on the platform", button(1), false},
        {20, "wheel, no mouse on the platform", wheel, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(int(row.os)) + ": " + row.name);
        // The order matters: platform first, then empty globals, then the set-up, so that the
        // library starts on the row's platform with nothing left from the row before.
        UsePlatform(row.os);
        EmptyGlobals();
        Initialize();
        EXPECT_EQ(bool(Validates(KeyboardSource(), row.make())), row.valid);
    }
}

TEST_F(Source, OnAndroidKeysOutsideTheRangesValidateOrThroughTheirLowerCase)
{
    UsePlatform(kOsAndroid);
    // The game's table is copied and one entry changed to allow the keyboard on Android. It has to
    // be in use before Initialize() runs.
    InputConfigTable table = InputConfig_GameTable();
    table.INPUT_ANDROID_KEYBOARD_ALLOWED = InputConstant::Boolean(true);
    UseConfig(table);
    EmptyGlobals();
    Initialize();
    struct Case {
        double key;
        bool valid;
    };
    // 17, 97 and 122 lie between 8 and 57343 and would pass by the plain range test, but Android
    // accepts narrower ranges, which include 15 and 65.
    for (const Case& c : {Case{97, false}, Case{122, false}, Case{17, false}, Case{65, true}, Case{15, true}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(bool(Validates(KeyboardSource(), RawBinding(kTypeKey, c.key))), c.valid);
    }
    // Made by the library's own maker and not by RawBinding(), since the maker is what fills in
    // the lower case: 97 for key 65.
    const Value key = Run(twl_Script_input_binding_key, Real(65));
    EXPECT_TRUE(Get(key, n___android_lowercase) == Real(97));
    // Puts the value itself out of range, so that the lower case is the only thing left that can
    // make the binding valid.
    Set(key, n_value, Real(57344));
    EXPECT_TRUE(bool(Validates(KeyboardSource(), key))) << "its lower case 97 passes where 57344 would not";
    // The ignore list is applied to the lower case too. With 97 ignored, neither number passes and
    // the binding is refused.
    Run(twl_Script_input_ignore_key_add, Real(97));
    EXPECT_FALSE(bool(Validates(KeyboardSource(), key))) << "an ignored lower case does not";
}

} // namespace
