// The default profiles: this game's finalisation (the profile and verb lists, the device flags,
// the template player's slots, the players' copies, no warning), the warnings of what a table
// lacks in their order, other tables
// (gamepad bindings, an unbound verb, a verb in two profiles), the five errors, the A/B swap of
// face buttons, a finalisation outside its phase, and the system reset.

#include "InputLibTestSupport.h"

#include <algorithm>
#include <map>
#include <set>

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(keyboard_and_mouse);
TWL_NAME(gamepad);
TWL_NAME(custom);
TWL_NAME(select);
TWL_NAME(refund);
TWL_NAME(cancel);
TWL_NAME(jump);

// The swap test expects each of these two values in the other's place.
constexpr double gp_face1 = 32769;
constexpr double gp_face2 = 32770;

// Keeps the order of the array, which the tests need when they build the expected log lines from
// it.
Lines Texts(const Value& array)
{
    Lines texts;
    for (int32_t i = 0; i < Call(f_array_length, nullptr, nullptr, array).ToInt32(); ++i)
        texts.push_back(array.At(i).ToText());
    return texts;
}

// Compares names without regard to their order, which the tests do not fix. A set also swallows
// duplicates, so a test that cares about them compares the sizes as well.
std::set<std::string> AsSet(const Lines& lines)
{
    return {lines.begin(), lines.end()};
}

// The binding scripts run with the caller's self, which a profile table receives as its first
// argument and passes on. Going by the labels checked below, button 1 is the left one and 2 the
// right one.
Value Mouse(PTObjectBase* self, double button)
{
    return Call(twl_Script_input_binding_mouse_button, self, nullptr, Real(button));
}

Value Key(PTObjectBase* self, double key)
{
    return Call(twl_Script_input_binding_key, self, nullptr, Real(key));
}

Value Pad(PTObjectBase* self, double button)
{
    return Call(twl_Script_input_binding_gamepad_button, self, nullptr, Real(button));
}

// A test installs its table with StartWith and then runs the start-up, which reads it. Template
// and Slot look at the two results: the template player's bindings and the copies the players
// hold.
class DefaultProfiles : public InputLibTest {
protected:
    void StartWith(InputConstantMaker profiles)
    {
        // Starts from a copy of the game's table, so the other settings stay as the game has them.
        // The function itself is handed over, not its result, since the table can be built only
        // with the self it is called with.
        InputConfigTable table = InputConfig_GameTable();
        table.INPUT_DEFAULT_PROFILES = InputConstant::Made(profiles);
        UseConfig(table);
    }
    // The template player's binding.
    static Value Template(const char* profile, const char* verb, int alternate)
    {
        return CallMember(GetGlobal(n___input_default_player), n___binding_get, nullptr, String(profile), String(verb),
                          Real(alternate));
    }
    static Value Slot(const Value& player, const char* profile, const char* verb, int alternate)
    {
        // Reads the player's own dictionary step by step (profile, verb, then the slot in the
        // verb's array) instead of calling __binding_get, so the checks see what is really stored.
        return GetByName(GetByName(Get(player, n___profiles_dict), String(profile)), String(verb)).At(alternate);
    }
    static Value Player(int index) { return GetGlobal(n___input_players).At(index); }
};

TEST_F(DefaultProfiles, ThisGamesFinalisation)
{
    UnsetInputEnvironment environment;
    Initialize();
    // Taken straight after the start-up, so the list holds what the start-up logged and nothing
    // from the checks below.
    const Lines lines = NewLines();
    const Lines verbs = Texts(GetGlobal(n___input_basic_verb_array));
    EXPECT_EQ(AsSet(verbs), (std::set<std::string>{"select", "refund", "cancel"}));
    // Compared as lists, so the order must agree too; this game has no verb beyond the basic ones.
    EXPECT_EQ(Texts(GetGlobal(n___input_all_verb_array)), verbs);
    EXPECT_EQ(AsSet(Texts(GetGlobal(n___input_profile_array))),
              (std::set<std::string>{"keyboard_and_mouse", "gamepad"}));
    EXPECT_TRUE(GetGlobal(n___input_any_keyboard_binding_defined) == Bool(true));
    EXPECT_TRUE(GetGlobal(n___input_any_mouse_binding_defined) == Bool(true));
    // The gamepad profile exists, but its slots are all empty bindings, and an empty binding does
    // not count as a gamepad binding.
    EXPECT_TRUE(GetGlobal(n___input_any_gamepad_binding_defined) == Bool(false));
    EXPECT_TRUE(GetGlobal(n___input_cursor_verbs_valid) == Bool(false));
    EXPECT_TRUE(GetGlobal(n___input_strict_binding_check) == Bool(false));
    const Value table = GetGlobal(n___input_default_profile_dict);
    EXPECT_TRUE(GetByName(GetGlobal(n___input_profile_dict), "gamepad"_s) == GetByName(table, "gamepad"_s))
        << "the table's own definition";
    // The template player's slots, and every player's copies of them.
    struct Case {
        const char* verb;
        const char* label;
    };
    const Case cases[] = {{"select", "mouse button left"}, {"refund", "mouse button right"}, {"cancel", "escape"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        EXPECT_EQ(Template("keyboard_and_mouse", c.verb, 0).ToText(), c.label);
        // A verb has two slots. The table fills the first at most, and the second must still hold
        // an empty binding rather than be missing.
        EXPECT_EQ(Template("keyboard_and_mouse", c.verb, 1).ToText(), "empty binding");
        EXPECT_EQ(Template("gamepad", c.verb, 0).ToText(), "empty binding");
        EXPECT_EQ(Template("gamepad", c.verb, 1).ToText(), "empty binding");
        for (int p = 0; p < 4; ++p) {
            const Value copy = Slot(Player(p), "keyboard_and_mouse", c.verb, 0);
            EXPECT_EQ(copy.ToText(), c.label) << p;
            // The label is the same but the struct must be another one; if it were shared, a
            // change to one player's binding would reach the template.
            EXPECT_FALSE(copy == Template("keyboard_and_mouse", c.verb, 0)) << "a copy: " << p;
            EXPECT_EQ(Slot(Player(p), "gamepad", c.verb, 1).ToText(), "empty binding") << p;
        }
    }
    // The traces after the start-up's two (the banner, no Steamworks), in order: each binding set,
    // profile by profile, and no warning.
    Lines expected;
    // Two profiles with three verbs each make six lines. Their order is taken from the library's
    // own arrays, because the log follows those.
    for (const std::string& profile : Texts(GetGlobal(n___input_profile_array)))
        for (const std::string& verb : verbs) {
            const auto label = std::find_if(std::begin(cases), std::end(cases),
                                            [&](const Case& c) { return verb == c.verb; });
            expected.push_back(InputTrace("Binding for profile \"" + profile + "\" verb \"" + verb +
                                          "\" alternate 0 set to \"" +
                                          (profile == "gamepad" ? std::string("empty binding") : label->label) + "\""));
        }
    // The first two lines are skipped below, and stepping past them in a shorter list would run
    // over its end, so the test must stop here if they are missing.
    ASSERT_GE(lines.size(), 2u);
    // The whole remainder is compared, so a single warning among the bindings would fail the test.
    EXPECT_EQ(Lines(lines.begin() + 2, lines.end()), expected);
}

// The lane game's profiles with its gamepad profile left empty.
Value EmptyGamepadProfile(PTObjectBase* self, PTObjectBase*)
{
    // The gamepad profile is present but has no verbs. That leads to a warning for each basic verb
    // it lacks, whereas a profile that is absent altogether gets a single warning of its own.
    return Struct({{n_keyboard_and_mouse,
                    Struct({{n_select, Mouse(self, 1)}, {n_refund, Mouse(self, 2)}, {n_cancel, Key(self, 27)}})},
                   {n_gamepad, Struct({})}});
}

// What a table lacks of what the configuration names is warned of, in order, after the bindings
// are set: the automatic profiles, the cursor verbs, then each profile's missing basic verbs.
TEST_F(DefaultProfiles, TheWarningsOfWhatTheTableLacksInTheirOrder)
{
    UnsetInputEnvironment environment;
    // This configuration names the profiles mixed and multidevice and the four aim verbs, none of
    // which the table below defines; that is what draws the first six warnings.
    InputConfigTable table = GameConfigWithAutomaticNames();
    table.INPUT_DEFAULT_PROFILES = InputConstant::Made(EmptyGamepadProfile);
    UseConfig(table);
    Initialize();
    const Lines lines = NewLines();
    const Lines verbs = Texts(GetGlobal(n___input_basic_verb_array));
    EXPECT_EQ(AsSet(verbs), (std::set<std::string>{"select", "refund", "cancel"}));
    EXPECT_TRUE(GetGlobal(n___input_cursor_verbs_valid) == Bool(false));
    const std::map<std::string, std::string> labels = {
        {"select", "mouse button left"}, {"refund", "mouse button right"}, {"cancel", "escape"}};
    // The list comes to 3 bindings, 2 profiles, 4 cursor verbs and 3 missing verbs, 12 lines in
    // all. The gamepad profile adds no binding lines, since a verb it lacks is warned of and not
    // set.
    Lines expected;
    for (const std::string& verb : verbs)
        expected.push_back(InputTrace("Binding for profile \"keyboard_and_mouse\" verb \"" + verb +
                                      "\" alternate 0 set to \"" + labels.at(verb) + "\""));
    for (const char* automatic : {"mixed", "multidevice"})
        expected.push_back(InputTrace(std::string("Warning! Default profile for ") + automatic + " \"" + automatic +
                                      "\" has not been defined in INPUT_DEFAULT_PROFILES"));
    for (const char* direction : {"up", "down", "left", "right"})
        expected.push_back(InputTrace(std::string("Warning! Default cursor ") + direction + " verb \"aim_" + direction +
                                      "\" has not been defined for any profile"));
    for (const std::string& verb : verbs)
        expected.push_back(InputTrace("Warning! Default profile \"gamepad\" does not include a definition for basic "
                                      "verb \"" +
                                      verb + "\""));
    // Only the tail of the log is compared, as other start-up lines come before it. The size is
    // asserted first because counting back from the end of a shorter list would run past its
    // start.
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(Lines(lines.end() - expected.size(), lines.end()), expected);
    // The warning does not leave a hole: the verb still gets an empty binding in every player's
    // profile, so a lookup finds a slot.
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(Slot(Player(p), "gamepad", "cancel", 0).ToText(), "empty binding") << "the missing verb: " << p;
}

// A gamepad button is the table's one binding, so the gamepad flag alone must be raised; the empty
// keyboard and mouse profile raises neither of its two.
Value GamepadTable(PTObjectBase* self, PTObjectBase*)
{
    return Struct({{n_gamepad, Struct({{n_select, Pad(self, gp_face1)}})}, {n_keyboard_and_mouse, Struct({})}});
}

// Naming the verb is enough to make it a basic verb, while its undefined binding raises no device
// flag.
Value UnboundVerb(PTObjectBase*, PTObjectBase*)
{
    return Struct({{n_keyboard_and_mouse, Struct({{n_select, Undefined()}})}});
}

// The verb select has a mouse button in one profile and a key in the other, so both flags are
// raised although the verb is listed once. The second slot of jump is undefined, to show that it
// becomes an empty binding.
Value VerbInTwoProfiles(PTObjectBase* self, PTObjectBase*)
{
    return Struct({{n_keyboard_and_mouse, Struct({{n_select, Mouse(self, 1)}})},
                   {n_custom, Struct({{n_select, Key(self, 65)}, {n_jump, Array(Key(self, 66), Undefined())}})}});
}

TEST_F(DefaultProfiles, OtherTablesTheirVerbsAndFlags)
{
    struct Case {
        const char* name;
        InputConstantMaker profiles;
        std::set<std::string> verbs;
        bool keys, mouse, gamepad;
    };
    const Case cases[] = {
        {"gamepad bindings", GamepadTable, {"select"}, false, false, true},
        {"an unbound verb", UnboundVerb, {"select"}, false, false, false},
        {"a verb in two profiles", VerbInTwoProfiles, {"select", "jump"}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases start the library several times in one test, so the globals of the case before
        // must go first, or its verbs and flags would be counted again.
        EmptyGlobals();
        StartWith(c.profiles);
        Initialize();
        const Lines verbs = Texts(GetGlobal(n___input_basic_verb_array));
        EXPECT_EQ(AsSet(verbs), c.verbs);
        // The set comparison above would hide a verb listed twice; the count does not.
        EXPECT_EQ(verbs.size(), c.verbs.size()) << "each verb once";
        EXPECT_TRUE(GetGlobal(n___input_any_keyboard_binding_defined) == Bool(c.keys));
        EXPECT_TRUE(GetGlobal(n___input_any_mouse_binding_defined) == Bool(c.mouse));
        EXPECT_TRUE(GetGlobal(n___input_any_gamepad_binding_defined) == Bool(c.gamepad));
    }
    // The last case's start-up still stands after the loop, so the checks from here on are about
    // VerbInTwoProfiles. Key 66 has the label B.
    EXPECT_EQ(Template("custom", "jump", 0).ToText(), "B");
    EXPECT_EQ(Template("custom", "jump", 1).ToText(), "empty binding") << "undefined is an empty binding";
    EXPECT_EQ(Template("keyboard_and_mouse", "jump", 0).ToText(), "empty binding") << "the profile that lacks it";
    // The lines of all three start-ups are collected here. The verb jump appears in the last table
    // alone, so its warning must be there exactly once.
    const Lines lines = NewLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         InputTrace("Warning! Default profile \"keyboard_and_mouse\" does not include a definition for "
                                    "basic verb \"jump\"")),
              1);
    // Key 65 from the custom profile has reached player 2, who was given no profile by the test.
    EXPECT_EQ(Slot(Player(2), "custom", "select", 0).ToText(), "A") << "every player knows every profile";
}

Value NotAStruct(PTObjectBase*, PTObjectBase*)
{
    return Real(5);
}

Value NoProfile(PTObjectBase*, PTObjectBase*)
{
    return Struct({});
}

Value ADefinitionOfNoStruct(PTObjectBase*, PTObjectBase*)
{
    return Struct({{n_keyboard_and_mouse, Real(5)}});
}

// One more than the two alternates allowed. All three are valid bindings, so the count alone is at
// fault.
Value ThreeAlternates(PTObjectBase* self, PTObjectBase*)
{
    return Struct(
        {{n_keyboard_and_mouse, Struct({{n_select, Array(Mouse(self, 1), Mouse(self, 2), Mouse(self, 3))}})}});
}

// A number where a binding should be, in a verb and profile that are otherwise well formed, so the
// check of the binding itself has to catch it.
Value NoBinding(PTObjectBase*, PTObjectBase*)
{
    return Struct({{n_keyboard_and_mouse, Struct({{n_select, Real(7)}})}});
}

TEST_F(DefaultProfiles, TheFiveErrorsEndTheStartUp)
{
    struct Case {
        const char* name;
        InputConstantMaker profiles;
        std::string error;
    };
    const Case cases[] = {
        {"not a struct", NotAStruct,
         "INPUT_DEFAULT_PROFILES must contain a struct (was number)\nDocumentation on INPUT_DEFAULT_PROFILES can be "
         "found offline in __input_config_profiles_and_default_bindings()\nOnline documentation can be found at "
         "docs/architecture.md#scriptsinputlib-the-input-library"},
        {"no profile", NoProfile, "INPUT_DEFAULT_PROFILES must contain at least one profile"},
        {"a definition of no struct", ADefinitionOfNoStruct,
         "Profile \"keyboard_and_mouse\" definition must be a struct (was number)"},
        {"three alternates", ThreeAlternates,
         "Verb \"select\" for default profile \"keyboard_and_mouse\" has too many alternate bindings (3 versus max "
         "2)\nPlease increase INPUT_MAX_ALTERNATE_BINDINGS if you'd like to use more alternate bindings"},
        {"no binding", NoBinding,
         "Binding for profile \"keyboard_and_mouse\", verb \"select\", alternate 0 is not a binding\nPlease use one "
         "of the input_binding_*() functions to create bindings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyGlobals();
        StartWith(c.profiles);
        // The start-up script is run directly so that the message it throws can be caught and
        // compared in full.
        EXPECT_EQ(ThrownMessageOf([&] { Run(twl_Script___input_initialize); }), InputError(c.error));
        const Lines lines = NewLines();
        // The check comes before the setter: even in the last case, where the table is sound down
        // to the single slot, no line may say that a binding was set.
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("Binding for profile"), std::string::npos) << "no binding handed to the setter";
        // The flag must read false although the start-up broke off by throwing.
        EXPECT_TRUE(GetGlobal(n___input_strict_binding_check) == Bool(false));
    }
}

// A face button's binding in two slots, the other face button, and an axis of the first's value,
// with the A/B swap on while the table is finalised.
TWL_NAME(inputlib_test_swapped);
Value SwappedTable(PTObjectBase* self, PTObjectBase*)
{
    SetGlobal(n___input_swap_ab, Bool(true));
    // This one struct goes into two slots, select's first and refund's. Swapping it once per slot
    // would take it from 32769 to 32770 and back again, so the swap has to remember which structs
    // it has done.
    const Value south = Pad(self, gp_face1);
    const Value east = Pad(self, gp_face2);
    // The axis has the same number as the south button, so the swap must go by the kind of binding
    // and not by the value alone.
    const Value axis = Call(twl_Script_input_binding_gamepad_axis, self, nullptr, Real(gp_face1), Bool(false));
    // The test keeps hold of the bindings themselves, so it can see later what the start-up did to
    // them. The fourth entry is the axis's label as it was before the swap.
    SetGlobal(n_inputlib_test_swapped, Array(south, east, axis, Get(axis, n___label)));
    return Struct({{n_gamepad, Struct({{n_select, Array(south, east)}, {n_refund, south}, {n_jump, axis}})}});
}

TEST_F(DefaultProfiles, TheSwapExchangesEachFaceButtonOnceAndRelabelsIt)
{
    StartWith(SwappedTable);
    Initialize();
    const Value made = GetGlobal(n_inputlib_test_swapped);
    struct Case {
        const char* name;
        int index;
        double value;
        const char* label;
    };
    // A null label means that the label must equal the one saved in the fourth entry, taken before
    // the swap.
    const Case cases[] = {
        {"the south button in two slots, swapped once", 0, gp_face2, "gamepad face east"},
        {"the east button", 1, gp_face1, "gamepad face south"},
        {"an axis of the south button's value, untouched", 2, gp_face1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Get(made.At(c.index), n_value) == Real(c.value));
        EXPECT_EQ(Get(made.At(c.index), n___label).ToText(), c.label ? c.label : made.At(3).ToText());
    }
    const Lines lines = NewLines();
    const auto swaps = [&](const char* from) {
        // Matches the start of a line, so a caller may stop before the parts it cannot know.
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.rfind(InputTrace(from), 0) == 0; });
    };
    // The text stops before the verb, because the shared button is logged under whichever of its
    // two verbs comes first. The count of 1 shows that its second slot was passed over.
    EXPECT_EQ(swaps("Swapping A/X -> B/O for profile \"gamepad\", verb \""), 1);
    EXPECT_EQ(swaps("Swapping B/O -> A/X for profile \"gamepad\", verb \"select\", alternate 1"), 1);
    EXPECT_TRUE(GetByName(GetByName(GetGlobal(n___input_default_profile_dict), "gamepad"_s), "refund"_s) == made.At(0))
        << "the table holds the swapped struct itself";
}

TEST_F(DefaultProfiles, OutsideItsPhaseTheFinalisationAndAConfigurationRunChangeNothing)
{
    Initialize();
    // Drops the start-up's lines, so the empty list expected below speaks for the three runs
    // alone.
    NewLines();
    const Value profiles = GetGlobal(n___input_profile_array);
    const Value table = GetGlobal(n___input_default_profile_dict);
    // Each script returns undefined and logs nothing when it is called after the start-up; the
    // profile list and the table are compared with those read before.
    EXPECT_TRUE(Run(twl_Script___input_finalize_default_profiles).IsUndefined());
    EXPECT_TRUE(Run(twl_Script___input_config_profiles_and_default_bindings).IsUndefined());
    EXPECT_TRUE(Run(twl_Script___input_config_verbs).IsUndefined());
    EXPECT_EQ(NewLines(), Lines{});
    EXPECT_TRUE(GetGlobal(n___input_profile_array) == profiles);
    EXPECT_TRUE(GetGlobal(n___input_default_profile_dict) == table);
}

TEST_F(DefaultProfiles, TheSystemResetPutsTheDefaultsBackAndKeepsTheRest)
{
    Initialize();
    // These three globals lie outside the players, and the reset must leave them as they are set
    // here.
    SetByName(GetGlobal(n___input_toggle_momentary_dict), "select"_s, Bool(true));
    SetGlobal(n___input_cooldown_state, Bool(true));
    SetGlobal(n___input_mouse_capture, Bool(true));
    for (int p = 0; p < 4; ++p) {
        CallMember(Player(p), n___profile_create, Caller(), "custom"_s);
        // The two strengths get values other than the defaults, to tell them apart afterwards: the
        // trigger effect keeps its 0.5, while the vibration goes from 0.25 back to 1.
        Set(Player(p), n___trigger_effect_strength, Real(0.5));
        Set(Player(p), n___vibration_strength, Real(0.25));
    }
    // Rebinds one slot of player 1 in place, in that player's own array. After the reset the slot
    // must read "mouse button left" again, as it does for the players whose slot was not touched.
    Call(f_array_set, nullptr, nullptr,
         GetByName(GetByName(Get(Player(1), n___profiles_dict), "keyboard_and_mouse"_s), "select"_s), Real(0),
         Key(Caller(), 70));
    Run(twl_Script_input_system_reset);
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(ExistsByName(Get(Player(p), n___profiles_dict), "custom"_s)) << "a profile of the run is gone";
        EXPECT_TRUE(Get(Player(p), n___trigger_effect_strength) == Real(0.5));
        EXPECT_TRUE(Get(Player(p), n___vibration_strength) == Real(1));
        EXPECT_EQ(Slot(Player(p), "keyboard_and_mouse", "select", 0).ToText(), "mouse button left");
    }
    EXPECT_TRUE(ExistsByName(GetGlobal(n___input_toggle_momentary_dict), "select"_s));
    EXPECT_TRUE(GetGlobal(n___input_cooldown_state) == Bool(true));
    EXPECT_TRUE(GetGlobal(n___input_mouse_capture) == Bool(true));
}

} // namespace
