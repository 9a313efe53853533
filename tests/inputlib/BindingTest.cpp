// The binding: its members and text form, its setters and the key corrections of each platform,
// its source answers, its export record and the import of one, with the records it refuses and
// the binding it leaves as it was, and its copy.

#include "InputLibTestSupport.h"

using namespace twl;
using namespace inputlib;

namespace {

// Checks the binding struct through its own methods: setters fill it, export turns it into a plain
// record, and import validates such a record before taking it over. Most checks compare a text
// snapshot of the members, so a change to a member that the call had no business with shows up
// too. Tests of a refusal fill the binding first and compare it before and after the error. The
// platform number and the global gamepad array are state outside the binding that key setting and
// import depend on, so tests arrange them before the call.
TWL_FUNCTION(json_stringify);
TWL_FUNCTION(json_parse);
TWL_FUNCTION(instanceof);

// The tests pick single entries out of Members by position: 0 type, 1 value, 2 axis direction, 3
// label, 4 gamepad index, 5 gamepad description, 6 Android lower case, 7 and 8 the thresholds. A
// change in the order of kBindingMembers would shift all of these.
class Binding : public InputLibTest {
protected:
    void SetUp() override
    {
        InputLibTest::SetUp();
        Initialize();
        NewLines(); // the start-up's traces
    }
    Value NewBinding() { return New(twl_Script___input_class_binding, Caller(), nullptr); }
    // The binding's nine members, each as "name=text", in the constructor's order.
    static Lines Members(const Value& binding)
    {
        Lines members;
        for (const Name* name : kBindingMembers)
            members.push_back(std::string(name->Text()) + "=" + Get(binding, *name).ToText());
        return members;
    }
    // An export record's members, each as "name=text", in the record's order, and how many it has.
    static Lines RecordMembers(const Value& record)
    {
        Lines members;
        for (const Value* name : {&kRecordType, &kRecordValue, &kRecordAxisNegative, &kRecordGamepadDescription,
                                  &kRecordThresholdMin, &kRecordThresholdMax})
            if (ExistsByName(record, *name))
                members.push_back(name->ToText() + "=" + GetByName(record, *name).ToText());
        // The loop collects only the members it knows. Comparing with the record's own count makes
        // a test fail when an export carries a further one.
        EXPECT_EQ(Call(f_variable_struct_names_count, nullptr, nullptr, record).ToInt32(), int32_t(members.size()));
        return members;
    }
    // A record's text as JSON.
    static std::string Json(const Value& record) { return Call(f_json_stringify, nullptr, nullptr, record).ToText(); }
    // Goes through JSON text, so the values arrive with the types that a parsed record has.
    // Booleans come out as numbers this way, which is why one test builds its structs directly.
    Value Record(const char* json) { return Call(f_json_parse, Caller(), nullptr, String(json)); }
};

TEST_F(Binding, ANewBindingIsEmpty)
{
    const Value binding = NewBinding();
    EXPECT_EQ(Members(binding),
              (Lines{"type=undefined", "value=undefined", "axis_negative=undefined", "__label=empty binding",
                     "__gamepad_index=undefined", "__gamepad_description=undefined", "__android_lowercase=undefined",
                     "__threshold_min=undefined", "__threshold_max=undefined"}));
    EXPECT_EQ(Call(f_variable_struct_names_count, nullptr, nullptr, binding).ToInt32(), 9)
        << "the methods are shared, not members";
    EXPECT_EQ(binding.ToText(), "empty binding") << "its text form is its toString";
    // Members that are undefined are left out of the record, so an empty binding exports an empty
    // struct.
    EXPECT_EQ(RecordMembers(Do(binding, n___export)), Lines{});
    // Both source questions answer undefined for a binding without a type, and together they trace
    // exactly one warning. A type that is set but unknown raises an error instead.
    EXPECT_TRUE(Do(binding, n___get_source_type).IsUndefined());
    EXPECT_TRUE(Do(binding, n___source_type_get).IsUndefined());
    EXPECT_EQ(NewLines(), Lines{InputTrace("Warning! Binding type has not been defined")});
    EXPECT_EQ(Call(f_instanceof, nullptr, nullptr, binding).ToText(), "__input_class_binding");
}

TEST_F(Binding, TheTextFormAddsTheGamepadAndTheThresholdsThatAreSet)
{
    struct Case {
        const char* name;
        Value index;
        Value description;
        Value lower;
        Value upper;
        const char* text;
    };
    // A part appears when its member is not undefined, so zero counts as set: index 0 and lower
    // bound 0 both show in "everything". One bound is enough for the threshold part, and the
    // missing one is written as undefined, as in "threshold=undefined->1".
    const Case cases[] = {
        {"nothing", Undefined(), Undefined(), Undefined(), Undefined(), "gamepad face south"},
        {"index and description", Real(2), "XInput Pad"_s, Undefined(), Undefined(),
         "gamepad face south, gamepad=2 \"XInput Pad\""},
        {"index", Real(2), Undefined(), Undefined(), Undefined(), "gamepad face south, gamepad=2"},
        {"description", Undefined(), "XInput Pad"_s, Undefined(), Undefined(),
         "gamepad face south, gamepad=\"XInput Pad\""},
        {"both bounds", Undefined(), Undefined(), Real(0.25), Real(0.9), "gamepad face south, threshold=0.25->0.90"},
        {"the upper bound", Undefined(), Undefined(), Undefined(), Real(1),
         "gamepad face south, threshold=undefined->1"},
        {"everything", Real(0), "Pad"_s, Real(0), Real(1), "gamepad face south, gamepad=0 \"Pad\", threshold=0->1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value binding = Do(NewBinding(), n___set_gamepad_button, Real(32769));
        // The gamepad members are written directly, since the setter takes only a connected
        // gamepad and no pad is connected in this test.
        Set(binding, n___gamepad_index, c.index);
        Set(binding, n___gamepad_description, c.description);
        Do(binding, n___threshold_set, c.lower, c.upper);
        EXPECT_EQ(Do(binding, n_toString).ToText(), c.text);
    }
}

TEST_F(Binding, SettersChangeOnlyTheirMembersAndTheLabel)
{
    const Value binding = NewBinding();
    // The setter returns the binding itself, which lets other tests chain calls. The text "a" is
    // stored as key code 65 with the label A.
    EXPECT_TRUE(Do(binding, n___set_key, "a"_s, Bool(false)) == binding);
    EXPECT_EQ(Members(binding)[0] + " " + Members(binding)[1] + " " + Members(binding)[3],
              "type=key value=65 __label=A");
    Do(binding, n___set_mouse_button, Real(5));
    // The wheel setter writes type and label only, so the 5 of the mouse button call before it is
    // still the value.
    Do(binding, n___set_mouse_wheel_up);
    EXPECT_EQ(Members(binding)[0] + " " + Members(binding)[1] + " " + Members(binding)[3],
              "type=mouse wheel up value=5 __label=mouse wheel up")
        << "the wheel keeps an earlier value";
    Do(binding, n___set_mouse_wheel_down);
    EXPECT_EQ(Get(binding, n___label).ToText(), "mouse wheel down");
    Do(binding, n___set_gamepad_axis, Real(32785), Bool(true));
    EXPECT_EQ(Get(binding, n___label).ToText(), "gamepad thumbstick l left");
    // Thresholds and a gamepad index are filled in so that the button setter below has something
    // to lose. The axis direction is already set by the axis call.
    Do(binding, n___threshold_set, Real(0.1), Real(0.8));
    Set(binding, n___gamepad_index, Real(1));
    Do(binding, n___set_gamepad_button, Real(32770));
    // Only type, value and label come from the button call. The direction 1, the gamepad index 1
    // and the thresholds 0.10 and 0.80 are left from the steps before.
    EXPECT_EQ(Members(binding),
              (Lines{"type=gamepad button", "value=32770", "axis_negative=1", "__label=gamepad face east",
                     "__gamepad_index=1", "__gamepad_description=undefined", "__android_lowercase=undefined",
                     "__threshold_min=0.10", "__threshold_max=0.80"}))
        << "a button keeps the axis direction, the gamepad and the thresholds";
    const Value threshold = Do(binding, n___threshold_get);
    EXPECT_EQ(Call(f_variable_struct_names_count, nullptr, nullptr, threshold).ToInt32(), 2);
    EXPECT_TRUE(Get(threshold, n_mini) == Real(0.1) && Get(threshold, n_maxi) == Real(0.8));
    EXPECT_TRUE(Do(binding, n___gamepad_get) == Real(1));
    EXPECT_TRUE(Do(binding, n___set_label, "Fire!"_s) == binding);
    EXPECT_EQ(Get(binding, n___label).ToText(), "Fire!");
    // The custom label is not kept as a fallback: the text is derived again from the current type
    // and value, here button 32770.
    Do(binding, n___set_label, Undefined());
    EXPECT_EQ(Get(binding, n___label).ToText(), "gamepad face east") << "undefined computes the label again";
}

TEST_F(Binding, MbNoneIsRefusedAndTheBindingStaysAsItWas)
{
    // Starts from a filled key binding, so a setter that changed the type before it refused the
    // button would be noticed.
    const Value binding = Do(NewBinding(), n___set_key, Real(27), Bool(false));
    const Lines before = Members(binding);
    EXPECT_EQ(
        ErrorOf([&] { Do(binding, n___set_mouse_button, Real(0)); }),
        InputError(
            "Cannot use mb_none as a mouse button binding\nInstead please use mb_any and then invert the result"));
    EXPECT_EQ(Members(binding), before);
    // The same binding takes the next valid button, so the refusal leaves nothing behind that
    // blocks later calls.
    Do(binding, n___set_mouse_button, Real(1));
    EXPECT_EQ(Members(binding)[0] + " " + Members(binding)[1], "type=mouse button value=1");
}

TEST_F(Binding, TheSourceAnswersFollowTheType)
{
    const Value keyboard = GetGlobal(n___input_source_keyboard);
    struct Case {
        const char* type;
        Value source;
        int64_t kind;
    };
    // The two answers differ in detail. The source is the same keyboard value for keys, mouse
    // buttons and the wheel, while the kind tells keys (0) from mouse input (1) and gamepad input
    // (2).
    const Case cases[] = {
        {"key", keyboard, 0},
        {"mouse button", keyboard, 1},
        {"mouse wheel up", keyboard, 1},
        {"mouse wheel down", keyboard, 1},
        {"gamepad button", GetGlobal(n___input_source_gamepad), 2},
        {"gamepad axis", GetGlobal(n___input_source_gamepad), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const Value binding = NewBinding();
        // The type is written without a setter and the value stays undefined, which shows that
        // both answers depend on the type alone.
        Set(binding, n_type, String(c.type));
        EXPECT_TRUE(Do(binding, n___source_type_get) == c.source);
        const Value kind = Do(binding, n___get_source_type);
        // The kind must be an int64 and not a real of the same number, so the stored type is
        // checked before the value.
        EXPECT_STREQ(kind.KindName(), "int64");
        EXPECT_EQ(kind.ToInt64(), c.kind);
    }
    EXPECT_TRUE(GetGlobal(n___input_source_mouse) == keyboard) << "the keyboard and the mouse are one source";
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, GetGlobal(n___input_source_gamepad)).ToInt32(), 12);
    // An unknown type raises an error in both methods, each with its own wording.
    const Value touch = NewBinding();
    Set(touch, n_type, "touch"_s);
    EXPECT_EQ(ErrorOf([&] { Do(touch, n___source_type_get); }), InputError("Unhandled binding type \"touch\""));
    EXPECT_EQ(ErrorOf([&] { Do(touch, n___get_source_type); }), InputError("Binding type \"touch\" not recognised"));
}

TEST_F(Binding, KeyCorrectionsApplyOnTheirPlatformsUnlessThePlayerSetTheKey)
{
    struct Case {
        double key;
        bool playerSet;
        // The value on os_type 0, 1, 6, 21, 24, 3, 14.
        double values[7];
    };
    // The order must match the values array of each case, because the index p selects from both.
    const double platforms[] = {0, 1, 6, 21, 24, 3, 14};
    // Key 188 becomes 44 on os_type 3 and 14, and 192 becomes 96 there. Key 122 becomes 128 and
    // 123 becomes 129 on os_type 1, 6 and 21. The rows marked true keep their key on all seven,
    // since a key set by the player is taken as it is. Key 65 is never corrected.
    const Case cases[] = {
        {188, false, {188, 188, 188, 188, 188, 44, 44}},   {188, true, {188, 188, 188, 188, 188, 188, 188}},
        {192, false, {192, 192, 192, 192, 192, 96, 96}},   {122, false, {122, 128, 128, 128, 122, 122, 122}},
        {123, false, {123, 129, 129, 129, 123, 123, 123}}, {122, true, {122, 122, 122, 122, 122, 122, 122}},
        {65, false, {65, 65, 65, 65, 65, 65, 65}},
    };
    for (size_t p = 0; p < std::size(platforms); ++p) {
        // The platform has to be chosen before the key is set, because the correction is made in
        // the setter and the corrected value is what the binding stores.
        UsePlatform(platforms[p]);
        for (const Case& c : cases) {
            SCOPED_TRACE("os_type " + std::to_string(int(platforms[p])) + ", key " + std::to_string(int(c.key)) +
                         (c.playerSet ? ", set by the player" : ""));
            const Value binding = Do(NewBinding(), n___set_key, Real(c.key), Bool(c.playerSet));
            EXPECT_TRUE(Get(binding, n_value) == Real(c.values[p]));
            // The lower case member is filled for Android only, and none of these platforms is
            // Android.
            EXPECT_TRUE(Get(binding, n___android_lowercase).IsUndefined());
        }
    }
}

TEST_F(Binding, AndroidKeysAnswerToTheirLowerCaseAndEnterToBothLineEnds)
{
    UsePlatform(4);
    struct Case {
        double key;
        double value;
        Value lowercase;
    };
    // Either form of a key leads to the same pair. Both 97 and 65 are stored as 65 with lower case
    // 97, and both 13 and 10 as 10 with 13 beside it. Key 49 has no second form, so its member
    // stays undefined.
    const Case cases[] = {
        {97, 65, Real(97)}, {65, 65, Real(97)}, {13, 10, Real(13)}, {10, 10, Real(13)}, {49, 49, Undefined()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const Value binding = Do(NewBinding(), n___set_key, Real(c.key), Bool(false));
        EXPECT_TRUE(Get(binding, n_value) == Real(c.value));
        // Compared as text, so the undefined of the digit row is checked in the same way as the
        // numbers.
        EXPECT_EQ(Get(binding, n___android_lowercase).ToText(), c.lowercase.ToText());
    }
    // A gamepad button with the number of a lower case letter keeps it, so the correction belongs
    // to setting a key and not to the value.
    const Value button = Do(NewBinding(), n___set_gamepad_button, Real(97));
    EXPECT_TRUE(Get(button, n_value) == Real(97) && Get(button, n___android_lowercase).IsUndefined()) << "only keys";
}

TEST_F(Binding, ARecordWithoutWhatItsTypeNeedsIsRefusedAndChangesNothing)
{
    // Fills type, value, direction and both thresholds, so an import that wrote or cleared
    // anything before its error would change the snapshot.
    const Value binding = Do(Do(NewBinding(), n___set_gamepad_axis, Real(32786), Bool(true)), n___threshold_set,
                             Real(0.2), Real(0.7));
    const Lines before = Members(binding);
    struct Case {
        const char* json;
        const char* member;
    };
    // Each row lacks one member that its type depends on. A key or mouse button needs a value, and
    // an axis also needs its direction to be present, although a null direction is accepted. The
    // wheel types need no value.
    const Case cases[] = {
        {R"({"value": 1})", "type"},
        {R"({"type": "mouse button"})", "value"},
        {R"({"type": "key", "axis_negative": false})", "value"},
        {R"({"type": "gamepad axis", "value": 32785})", "axis_negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ErrorOf([&] { Do(binding, n___import, Record(c.json)); }),
                  InputError(std::string("Binding \"") + c.member + "\" not found; binding is corrupted"));
        EXPECT_EQ(Members(binding), before);
    }
    EXPECT_EQ(NewLines(), Lines{});
}

TEST_F(Binding, ARecordMemberABindingCannotHoldIsRefusedAndChangesNothing)
{
    const Value binding = Do(Do(NewBinding(), n___set_key, Real(27), Bool(false)), n___threshold_set, Real(0.2),
                             Real(0.7));
    const Lines before = Members(binding);
    struct Case {
        const char* json;
        const char* member;
    };
    // The optional members are checked as well when they are present: null is refused for the
    // description and the minimum threshold. The direction is checked even for a key, which does
    // not use it, so an empty array there refuses the whole record.
    const Case cases[] = {
        {R"({"type": "touch", "value": 1})", "type"},
        {R"({"type": 3, "value": 1})", "type"},
        {R"({"type": null, "value": 1})", "type"},
        {R"({"type": "key", "value": "A"})", "value"},
        {R"({"type": "mouse button", "value": null})", "value"},
        {R"({"type": "gamepad button", "value": [32769]})", "value"},
        {R"({"type": "gamepad axis", "value": {"axis": 32785}, "axis_negative": true})", "value"},
        {R"({"type": "gamepad axis", "value": 32785, "axis_negative": "left"})", "axis_negative"},
        {R"({"type": "gamepad axis", "value": 32785, "axis_negative": [true]})", "axis_negative"},
        {R"({"type": "key", "value": 65, "axis_negative": []})", "axis_negative"},
        {R"({"type": "gamepad button", "value": 32769, "gamepad_description": 7})", "gamepad_description"},
        {R"({"type": "gamepad button", "value": 32769, "gamepad_description": ["Pad"]})", "gamepad_description"},
        {R"({"type": "gamepad button", "value": 32769, "gamepad_description": null})", "gamepad_description"},
        {R"({"type": "gamepad axis", "value": 32785, "axis_negative": false, "threshold_min": null})", "threshold_min"},
        {R"({"type": "gamepad axis", "value": 32785, "axis_negative": false, "threshold_min": "0.2"})",
         "threshold_min"},
        {R"({"type": "gamepad axis", "value": 32785, "axis_negative": false, "threshold_max": {}})", "threshold_max"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ErrorOf([&] { Do(binding, n___import, Record(c.json)); }),
                  InputError(std::string("Binding \"") + c.member + "\" is invalid; binding is corrupted"));
        EXPECT_EQ(Members(binding), before);
    }
    // Booleans, which JSON text reads as numbers.
    const Value booleans[][2] = {
        {Struct({{n_type, "key"_s}, {n_value, Bool(true)}}), "value"_s},
        {Struct({{n_type, kTypeGamepadAxis},
                 {n_value, Real(32785)},
                 {n_axis_negative, Bool(true)},
                 {n_threshold_max, Bool(true)}}),
         "threshold_max"_s},
    };
    // A true value is refused where a number is needed, although it would convert to 1. The
    // direction of the second record is a real boolean and passes, so the error names the
    // threshold.
    for (const auto& [record, member] : booleans) {
        SCOPED_TRACE(member.ToText());
        EXPECT_EQ(ErrorOf([&] { Do(binding, n___import, record); }),
                  InputError("Binding \"" + member.ToText() + "\" is invalid; binding is corrupted"));
        EXPECT_EQ(Members(binding), before);
    }
    EXPECT_EQ(NewLines(), Lines{}) << "nothing traced before the refusal";
}

TEST_F(Binding, RecordsOfEveryUsableShapeAreTaken)
{
    struct Case {
        const char* json;
        const char* label;
        const char* value;
    };
    // These rows mark the edge of what is taken. A wheel record keeps even the text "anything" as
    // value. For the direction, null and 0 mean not negative, and the text "true" means negative,
    // while "left" is refused in the test above. Axis 32786 reads "up" when negative and "down"
    // otherwise.
    const Case cases[] = {
        {R"({"type": "mouse wheel up"})", "mouse wheel up", "undefined"},
        {R"({"type": "mouse wheel down", "value": "anything"})", "mouse wheel down", "anything"},
        {R"({"type": "key", "value": 65.0})", "A", "65"},
        {R"({"type": "gamepad axis", "value": 32786, "axis_negative": true, "threshold_min": 0})",
         "gamepad thumbstick l up", "32786"},
        {R"({"type": "gamepad axis", "value": 32786, "axis_negative": null})", "gamepad thumbstick l down", "32786"},
        {R"({"type": "gamepad axis", "value": 32786, "axis_negative": 0})", "gamepad thumbstick l down", "32786"},
        {R"({"type": "gamepad axis", "value": 32786, "axis_negative": "true"})", "gamepad thumbstick l up", "32786"},
        {R"({"type": "gamepad button", "value": 32769, "gamepad_description": "Pad"})", "gamepad face south", "32769"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const Value binding = NewBinding();
        // ErrorOf answers "(no error)" when the call raises nothing, so a failing row shows the
        // message of the refusal.
        EXPECT_EQ(ErrorOf([&] { Do(binding, n___import, Record(c.json)); }), "(no error)");
        EXPECT_EQ(Get(binding, n___label).ToText(), c.label);
        EXPECT_EQ(Get(binding, n_value).ToText(), c.value);
    }
}

TEST_F(Binding, LegacyGamepadConstantsAreUpdatedForGamepadTypesOnly)
{
    const Value button = NewBinding();
    // The constant is updated before the label is made: 32791 is stored as 32891, and the label is
    // that of the new value.
    Do(button, n___import, Record(R"({"type": "gamepad button", "value": 32791})"));
    EXPECT_TRUE(Get(button, n_value) == Real(32891));
    EXPECT_EQ(Get(button, n___label).ToText(), "gamepad touchpad click");
    EXPECT_EQ(NewLines(), Lines{InputTrace("Warning! Legacy gamepad constant found, updating value (= 32891)")});
    const Value key = NewBinding();
    // The same number in a key record is left alone and traces nothing, so the update depends on
    // the type and not just on the value.
    Do(key, n___import, Record(R"({"type": "key", "value": 32791})"));
    EXPECT_TRUE(Get(key, n_value) == Real(32791));
    EXPECT_EQ(NewLines(), Lines{});
}

TEST_F(Binding, ARecordThatIsNoStructOrHasNoMembersEmptiesTheBinding)
{
    struct Case {
        const char* name;
        Value data;
        Lines lines;
    };
    // Data that is no struct traces a warning with its type, while an empty struct clears the
    // binding silently. A struct that has members but no type raises an error instead and clears
    // nothing.
    const Case cases[] = {
        {"a text", "key"_s, {InputTrace("Warning! Could not import binding, clearing this binding (typeof=string)")}},
        {"a number", Real(5), {InputTrace("Warning! Could not import binding, clearing this binding (typeof=number)")}},
        {"undefined",
         Undefined(),
         {InputTrace("Warning! Could not import binding, clearing this binding (typeof=undefined)")}},
        {"an empty struct", Struct({}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value binding = Do(NewBinding(), n___set_key, Real(65), Bool(false));
        // A gamepad index is set besides the key, so the comparison with a new binding shows that
        // all members are emptied and not only the key's.
        Set(binding, n___gamepad_index, Real(3));
        EXPECT_TRUE(Do(binding, n___import, c.data).IsUndefined());
        EXPECT_EQ(Members(binding), Members(NewBinding()));
        EXPECT_EQ(NewLines(), c.lines);
    }
}

TEST_F(Binding, AnExportImportedFindsTheGamepadAgainByItsDescription)
{
    Value gamepads = GetGlobal(n___input_gamepads);
    // Slots 3 and 5 hold the same description and slot 1 another one, so the search has to pass
    // over a gamepad that does not match and then choose between two that do.
    gamepads.SetAt(1, Struct({{n_description, "Arcade Stick"_s}}));
    gamepads.SetAt(3, Struct({{n_description, "XInput Pad"_s}}));
    gamepads.SetAt(5, Struct({{n_description, "XInput Pad"_s}}));
    // Writes the array back, so the test does not depend on whether SetAt changed the global array
    // or a copy of it.
    SetGlobal(n___input_gamepads, gamepads);
    const Value binding = Do(NewBinding(), n___set_gamepad_axis, Real(32787), Bool(false));
    Do(binding, n___threshold_set, Real(0.3), Real(0.95));
    Set(binding, n___gamepad_description, "XInput Pad"_s);
    const Value record = Do(binding, n___export);
    // The record names the gamepad by its description only. Neither the index nor the label is
    // exported; the import finds the one again and computes the other.
    EXPECT_EQ(RecordMembers(record),
              (Lines{"type=gamepad axis", "value=32787", "axis_negative=0", "gamepad_description=XInput Pad",
                     "threshold_min=0.30", "threshold_max=0.95"}));
    const Value copy = NewBinding();
    Set(copy, n___android_lowercase, Real(97));
    // The record passes through JSON text and back, so the import sees parsed data and not the
    // exported struct itself.
    Do(copy, n___import, Record(Json(record).c_str()));
    Lines expected = Members(binding);
    expected[4] = "__gamepad_index=3";      // the first slot whose gamepad has the description
    expected[6] = "__android_lowercase=97"; // kept, since the record is no Android key
    EXPECT_EQ(Members(copy), expected);

    // Starts with index 7, which shows that a description without a match neither clears the index
    // nor raises an error.
    const Value elsewhere = NewBinding();
    Set(elsewhere, n___gamepad_index, Real(7));
    Do(elsewhere, n___import, Record(R"({"type": "gamepad button", "value": 32769, "gamepad_description": "Wheel"})"));
    EXPECT_TRUE(Get(elsewhere, n___gamepad_index) == Real(7)) << "no gamepad has the description: the index stays";
}

TEST_F(Binding, AGamepadThatIsNotConnectedIsNotSet)
{
    Value gamepads = GetGlobal(n___input_gamepads);
    // A struct in the array alone does not make a gamepad usable: slot 2 has a description, and
    // the setter still refuses it because the runner does not report it connected.
    gamepads.SetAt(2, Struct({{n_description, "XInput Pad"_s}}));
    SetGlobal(n___input_gamepads, gamepads);
    const Value binding = Do(NewBinding(), n___set_gamepad_button, Real(32769));
    // A slot with a gamepad struct the runner does not report connected, an empty slot, slots
    // outside the array and no slot.
    const Value slots[] = {Real(2), Real(0), Real(12), Real(-1), Undefined()};
    for (const Value& slot : slots) {
        SCOPED_TRACE(slot.ToText());
        // The setter returns the binding even when it sets nothing, so a chain of calls goes on
        // and the caller gets no sign of the refusal.
        EXPECT_TRUE(Do(binding, n___gamepad_set, slot) == binding);
        EXPECT_TRUE(Get(binding, n___gamepad_index).IsUndefined());
        EXPECT_TRUE(Get(binding, n___gamepad_description).IsUndefined());
    }
}

TEST_F(Binding, ACopyKeepsAnExplicitLabelAndChangesApart)
{
    // The label differs from the one computed for this button, "gamepad face south", so a copy
    // that derived its label again would fail the comparison.
    const Value binding = Do(Do(NewBinding(), n___set_gamepad_button, Real(32769)), n___set_label, "Jump"_s);
    Set(binding, n___gamepad_index, Real(0));
    const Value copy = Do(binding, n___duplicate);
    EXPECT_FALSE(copy == binding);
    EXPECT_EQ(Members(copy), Members(binding));
    // Changes the copy's value, label and gamepad index. The original must still show 32769, Jump
    // and 0, which proves that the two share no members.
    Do(copy, n___set_gamepad_button, Real(32770));
    Set(copy, n___gamepad_index, Real(1));
    EXPECT_EQ(Members(binding)[1] + " " + Members(binding)[3] + " " + Members(binding)[4],
              "value=32769 __label=Jump __gamepad_index=0");
}

} // namespace
