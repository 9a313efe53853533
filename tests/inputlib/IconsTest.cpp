// Icons: a category's table (an overwritten label, a chain of adds, -3 stored as "-3", undefined
// icons, one table per category); input_icons making a category once; the lookup of every kind of
// value, binding and pad type with its traces; the configuration's 16 categories and their entries
// and oddities; a standard virtual pad in slot 0 giving the "xbox one" marks.

#include "VerbsTestSupport.h"

#include <map>

#include "inputlib/bindings/InputIconsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// The control whose label is "gamepad face south" in the lookups below.
constexpr double kFace1 = 32769;
TWL_NAME(simple_type);

// Fixture that loads the configured icon categories and looks bindings up in them. Category() goes
// through input_icons and may create a category, while Dictionary() reads the stored table
// directly and creates nothing; Icon() runs the full lookup and gives the icon as text.
class Icons : public VerbsTest {
protected:
    void SetUp() override
    {
        VerbsTest::SetUp();
        // Fills the categories after the base set-up; the traces so far are then dropped, so each
        // test compares its own.
        RunGlobalScript(twl_GlobalScript___input_config_icons);
        NewLines();
    }
    Value Category(const char* name) { return Run(twl_Script_input_icons, String(name)); }
    static Value Dictionary(const char* category)
    {
        return Get(GetByName(GetGlobal(n___input_icons), String(category)), n___dictionary);
    }
    static int32_t Count(const Value& structure)
    {
        return Call(f_variable_struct_names_count, nullptr, nullptr, structure).ToInt32();
    }
    Value Button(double control, const Value& slot = Undefined())
    {
        const Value binding = Run(twl_Script_input_binding_gamepad_button, Real(control));
        // With a slot the binding is tied to that pad and the lookup uses the pad's type. Without
        // one the type comes from the player's gamepad.
        if (!slot.IsUndefined()) Set(binding, n___gamepad_index, slot);
        return binding;
    }
    // A stand-in gamepad of that type in a slot of the DirectInput range.
    static void Pad(int slot, const char* type) { Set(PutGamepad(slot, false), n_simple_type, String(type)); }
    std::string Icon(const Value& binding, const Value& player = Undefined())
    {
        return Run(twl_Script_input_binding_get_icon, binding, player).ToText();
    }
};

TEST_F(Icons, ACategorysTable)
{
    // "ps5" comes from the configuration and "test" is new, so the two can show later that their
    // tables are separate.
    const Value ps5 = Category("ps5");
    const Value test = Category("test");
    EXPECT_TRUE(Category("test") == test) << "made once";
    // The calls can be chained because add returns the category. The second add has the same label
    // and replaces "A", so the count stays at 1.
    Do(Do(test, n_add, "gamepad face south"_s, "A"_s), n_add, "gamepad face south"_s, "B"_s);
    EXPECT_EQ(Count(Dictionary("test")), 1);
    EXPECT_EQ(GetByName(Dictionary("test"), "gamepad face south"_s).ToText(), "B") << "the latest add";
    EXPECT_TRUE(Do(Do(Do(test, n_add, "a"_s, "1"_s), n_add, "b"_s, "2"_s), n_add, Real(-3), "three"_s) == test);
    // One label from before plus "a", "b" and "-3" makes 4.
    EXPECT_EQ(Count(Dictionary("test")), 4);
    EXPECT_EQ(GetByName(Dictionary("test"), "-3"_s).ToText(), "three") << "-3 stored as \"-3\"";
    // An undefined icon is still stored. The label has to exist and its value be undefined, which
    // reading the value alone could not tell from a missing label.
    Do(test, n_add, "nothing"_s, Undefined());
    EXPECT_TRUE(ExistsByName(Dictionary("test"), "nothing"_s));
    EXPECT_TRUE(GetByName(Dictionary("test"), "nothing"_s).IsUndefined());
    EXPECT_FALSE(ExistsByName(Dictionary("ps5"), "a"_s)) << "another category's table";
    // Two categories built directly, one with a name and one without, have to get a table each;
    // with a shared one, an add to either would show up in both.
    const Value fresh = New(twl_Script___input_class_icon_category, Caller(), nullptr, "fresh"_s);
    EXPECT_FALSE(Get(fresh, n___dictionary) ==
                 Get(New(twl_Script___input_class_icon_category, Caller(), nullptr), n___dictionary));
    // This text comes without the library's own error wrapping, unlike the InputError checks
    // further down.
    EXPECT_EQ(ErrorOf([&] { Do(test, n_add, "@@x"_s, "1"_s); }),
              "illegal to use internal names (names that start with @@)");
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_icons); }).empty(), false);
}

TEST_F(Icons, TheLookupAndItsTraces)
{
    // Three pads of different types in three slots, so a binding tied to slot 5, 6 or 7 picks the
    // table it is looked up in.
    Pad(5, "ps5");
    Pad(6, "xbox one");
    Pad(7, "gamecube");
    const Value guide = Button(32889, Real(6));
    const Value unknownLabel = Button(kFace1, Real(6));
    // A label that neither the "xbox one" table nor the fallback has, put on an otherwise ordinary
    // button, takes the lookup through to its last resort.
    Do(unknownLabel, n___set_label, "gamepad input unknown"_s);
    const Value oddType = Run(twl_Script_input_binding_key, Real(32));
    // A valid key binding with its type overwritten, to reach the branch for types the lookup does
    // not know.
    Set(oddType, n_type, "joystick"_s);
    // The expected text is read from a binding and not spelled out, so the test holds whatever the
    // key's label is.
    const std::string space = Get(Run(twl_Script_input_binding_key, Real(32)), n___label).ToText();
    struct Case {
        const char* name;
        Value binding, player;
        std::string icon;
        Lines traces;
    };
    // A gamepad label is sought in the table of the pad's type, then in "gamepad fallback", and at
    // last returned as it is, with a trace for each table that lacks it. Face south on "ps5" is
    // found at once, with no trace; the guide button on "xbox one" gets "guide" from the fallback
    // after one; the unknown label comes back itself after two. A key gives its label without a
    // trace.
    const Case cases[] = {
        {"a number", Real(5), Undefined(), "not a binding", {}},
        {"a string", "A"_s, Undefined(), "not a binding", {}},
        {"undefined", Undefined(), Undefined(), "not a binding", {}},
        {"an empty binding", Run(twl_Script_input_binding_empty), Undefined(), "unknown", {}},
        {"a key: its label", Run(twl_Script_input_binding_key, Real(32)), Undefined(), space, {}},
        {"the wheel: its label", Run(twl_Script_input_binding_mouse_wheel_up), Undefined(), "mouse wheel up", {}},
        {"\"ps5\" face south", Button(kFace1, Real(5)), Undefined(), "cross", {}},
        {"\"gamecube\" face east", Button(32770, Real(7)), Undefined(), "X", {}},
        {"\"gamepad guide\" on \"xbox one\" from the fallback",
         guide,
         Undefined(),
         "guide",
         {InputTrace("Warning! Could not find valid icon for \"gamepad guide\" using gamepad type \"xbox one\"")}},
        {"no recognised pad: the player's tail",
         Button(kFace1),
         Real(2),
         "A",
         {InputTrace("Warning! Could not find valid icon for \"gamepad face south\" using gamepad type \"unknown\" "
                     "(player 2 may not have a recognised gamepad assigned)")}},
        {"\"gamepad input unknown\": both traces",
         unknownLabel,
         Undefined(),
         "gamepad input unknown",
         {InputTrace(
              "Warning! Could not find valid icon for \"gamepad input unknown\" using gamepad type \"xbox one\""),
          InputTrace("Warning! Could not find valid icon for \"gamepad input unknown\" using \"gamepad fallback\"")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Icon(c.binding, c.player), c.icon);
        // Reading the new lines also consumes them, so each row sees the traces of its own lookup.
        EXPECT_EQ(InputLines(NewLines()), c.traces);
    }
    EXPECT_EQ(ErrorOf([&] { Icon(oddType); }), InputError("\"joystick\" unsupported"));
    EXPECT_EQ(ErrorOf([&] { Icon(Button(kFace1), Real(4)); }),
              InputError("Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more "
                         "players"))
        << "a gamepad binding's player checked";
    // Index 4 is refused for a gamepad binding but does no harm here, since a key needs no player
    // to find its icon.
    EXPECT_EQ(Icon(Run(twl_Script_input_binding_key, Real(32)), Real(4)), space) << "a key's player not looked at";
}

TEST_F(Icons, MissingCategories)
{
    const Value key = Run(twl_Script_input_binding_key, Real(32));
    const std::string label = Get(key, n___label).ToText();
    // Takes out the special categories after the configuration has made them; the lookups then
    // have to do with built-in texts and the binding's own label.
    for (const char* name : {"not a binding", "unknown", "gamepad fallback", "keyboard and mouse"})
        Call(f_variable_struct_remove, nullptr, nullptr, GetGlobal(n___input_icons), String(name));
    EXPECT_EQ(Icon(Real(1)), "not a binding");
    EXPECT_EQ(Icon(Run(twl_Script_input_binding_empty)), "unknown");
    // One line for the two lookups above together.
    EXPECT_EQ(InputLines(NewLines()), Lines{InputTrace("Warning! \"gamepad fallback\" icon data not found")});
    EXPECT_EQ(Icon(key), label);
    // The key's lookup reports both missing tables, the fallback first, and still returns the
    // label.
    EXPECT_EQ(InputLines(NewLines()), (Lines{InputTrace("Warning! \"gamepad fallback\" icon data not found"),
                                             InputTrace("Warning! \"keyboard and mouse\" icon data not found")}));
}

TEST_F(Icons, TheConfigurationsCategoriesAndEntries)
{
    // "keyboard and mouse" exists but is empty, which is why keys and the wheel show their labels
    // in the lookup test.
    const std::map<std::string, int> counts = {
        {"not a binding", 1},
        {"unknown", 1},
        {"gamepad fallback", 31},
        {"keyboard and mouse", 0},
        {"xbox one", 29},
        {"ps5", 26},
        {"switch", 26},
        {"switch joycon left", 13},
        {"switch joycon right", 13},
        {"xbox 360", 24},
        {"ps4", 25},
        {"psx", 24},
        {"gamecube", 24},
        {"n64", 18},
        {"saturn", 14},
        {"snes", 12},
    };
    // Together with the loop, which looks up 16 names, this rules out a category that the list
    // does not mention.
    EXPECT_EQ(Count(GetGlobal(n___input_icons)), 16);
    int total = 0;
    for (const auto& [name, count] : counts) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Count(Dictionary(name.c_str())), count);
        total += count;
    }
    EXPECT_EQ(total, 281);
    // These two categories hold a single entry each, stored under "-3" and not under a binding's
    // label.
    EXPECT_EQ(GetByName(Dictionary("not a binding"), "-3"_s).ToText(), "not a binding");
    EXPECT_EQ(GetByName(Dictionary("unknown"), "-3"_s).ToText(), "unknown");
    struct Entry {
        const char* category;
        const char* label;
        const char* icon; // null: no entry
    };
    // Entries that are easy to get wrong: paddles 2 and 3 give P3 and P2, crossed over; "switch"
    // has B south and A east; "gamecube" has Z on the right shoulder and nothing on the left;
    // "saturn" puts R on the left trigger and C on the right. The two joycons differ in start and
    // select.
    const Entry entries[] = {
        {"xbox one", "gamepad paddle 1", "P1"},
        {"xbox one", "gamepad paddle 2", "P3"},
        {"xbox one", "gamepad paddle 3", "P2"},
        {"xbox one", "gamepad paddle 4", "P4"},
        {"switch", "gamepad face south", "B"},
        {"switch", "gamepad face east", "A"},
        {"switch", "gamepad face west", "Y"},
        {"switch", "gamepad face north", "X"},
        {"snes", "gamepad face south", "B"},
        {"snes", "gamepad face north", "X"},
        {"gamecube", "gamepad face east", "X"},
        {"gamecube", "gamepad face west", "B"},
        {"gamecube", "gamepad shoulder r", "Z"},
        {"gamecube", "gamepad shoulder l", nullptr},
        {"gamecube", "gamepad trigger l", "L"},
        {"saturn", "gamepad shoulder r", "Z"},
        {"saturn", "gamepad trigger l", "R"},
        {"saturn", "gamepad trigger r", "C"},
        {"saturn", "gamepad select", "mode"},
        {"saturn", "gamepad thumbstick l left", nullptr},
        {"n64", "gamepad thumbstick r up", "C up"},
        {"n64", "gamepad thumbstick l left", "thumbstick left"},
        {"n64", "gamepad trigger l", "Z"},
        {"switch joycon left", "gamepad start", "minus"},
        {"switch joycon right", "gamepad start", "plus"},
        {"switch joycon left", "gamepad select", "capture"},
        {"switch joycon right", "gamepad select", "home"},
        {"switch joycon left", "gamepad shoulder l", "SL"},
        {"switch joycon right", "gamepad dpad up", nullptr},
        {"xbox 360", "gamepad select", "back"},
        {"ps4", "gamepad select", "share"},
        {"ps5", "gamepad select", "create"},
        {"ps5", "gamepad misc 1", "mic"},
        {"ps4", "gamepad misc 1", nullptr},
        {"gamepad fallback", "gamepad misc 1", "misc"},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(std::string(e.category) + " " + e.label);
        const Value icon = GetByName(Dictionary(e.category), String(e.label));
        // Where no entry is expected, the left side is "(none)" and the right side turns into "?"
        // if an icon is found after all, so the check fails. Otherwise the icon's text is compared
        // with the expected one.
        EXPECT_EQ(e.icon ? icon.ToText() : "(none)", e.icon ? e.icon : (icon.IsUndefined() ? "(none)" : "?"));
    }
}

TEST_F(Icons, AStandardPadInSlot0HasTheXboxOneMarks)
{
    ConnectPads(1);
    Frames(12); // the slots are read from the library's eleventh tick
    // Added once the slots have been read, so player 0 gets a pad whose type is known.
    Do(Player(0), n___source_add, GamepadSource(0));
    EXPECT_EQ(Run(twl_Script_input_player_get_gamepad_type).ToText(), "xbox one");
    // These bindings have no slot and Icon() gets no player, so the type is that of player 0's
    // pad. "A" is also what the fallback gives for this button, so the type check above is what
    // ties it to "xbox one".
    EXPECT_EQ(Icon(Button(kFace1)), "A");
    EXPECT_EQ(Icon(Button(32777)), "view");
    EXPECT_EQ(Icon(Button(32892)), "P1");
    DisconnectPads();
}

} // namespace
