// The settings document: the export's forms and the round trip (created profiles, thresholds,
// gyro, both strengths, accessibility and capture changed; tree and text, pretty and compact);
// what an import applies (the verb lists, defaults of missing members, the binding reader's
// cases); and documents refused whole, by the import and by verify, with nothing changed: not the
// exported settings, a created current profile, the capture frame or a binding's gamepad index.

#include "PlayerTestSupport.h"
#include "inputlib/profiles/SettingsDocument.h"

using namespace twl;
using namespace inputlib;
using namespace inputlib::document;

namespace {

// Verb names declared as members, so that set-up can build the two verb dictionaries with n_select
// and n_cancel.
TWL_NAME(select);
TWL_NAME(cancel);

// Fixture that moves the settings away from their starting values, spread over several players,
// and offers two ways to compare: Pretty() for what the export holds and Untouched() for that plus
// state the export would not show. A setting lost, reset or given to the wrong player then changes
// the text.
class SystemSettings : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        UseGameProfiles();
        // Player 1 plays on its own created profile, its select on a pad's described button.
        PutGamepad(2);
        // The profile must exist before it can be made current. Only player 1 has it, so the
        // import has a profile to create again and a current one it could disturb.
        Run(twl_Script_input_profile_create, "custom"_s, Real(1));
        Run(twl_Script_input_profile_set, "custom"_s, Real(1));
        const Value button = Run(twl_Script_input_binding_gamepad_button, Real(32770));
        // The description ties the binding to a pad by its text, without a slot number.
        Set(button, n___gamepad_description, "Test Pad"_s);
        Do(Player(1), n___binding_set, "custom"_s, "select"_s, Real(0), button);
        // Cleared on the stored binding, after it was set, so that Untouched() starts from an
        // undefined index and shows it if a refused import or a verify fills it in.
        Set(Profile(1, "custom", "select"), n___gamepad_index, Undefined());
        Run(twl_Script_input_axis_threshold_set, Real(32785), Real(0.25), Real(0.75), Real(2));
        // Gyro values go to player 0, strengths to player 3 and the threshold to player 2, so a
        // record read into the wrong player cannot pass unnoticed.
        Set(Player(0), n___gyro_axis_x, Int64(2));
        Set(Player(0), n___gyro_sensitivity_y, Real(-1.5));
        Set(Player(3), n___vibration_strength, Real(0.5));
        Set(Player(3), n___trigger_effect_strength, Real(0.25));
        SetGlobal(n___input_toggle_momentary_state, Bool(true));
        // The two dictionaries hold different verbs, so exchanging them on the way out or in would
        // be seen.
        SetGlobal(n___input_toggle_momentary_dict, Struct({{n_select, Bool(true)}}));
        SetGlobal(n___input_cooldown_dict, Struct({{n_cancel, Bool(true)}}));
        Run(twl_Script_input_mouse_capture_set, Bool(true), Real(2.5));
        // Moves the frame counter on from the frame in which capture was set. A verify that set
        // capture again would now store another number, which Untouched() compares.
        SetGlobal(n___input_frame, GetGlobal(n___input_frame) + Real(7));
        // Discards the traces of the set-up, because the tests compare the lines that follow
        // exactly.
        NewLines();
    }
    static Value Profile(int player, const char* profile, const char* verb)
    {
        // Gives the player's own binding and not a copy, the first one of the verb; the set-up
        // writes its gamepad index through this.
        return GetByName(GetByName(Get(Player(player), n___profiles_dict), String(profile)), String(verb)).At(0);
    }
    // The first argument asks for text and the second for the indented form. With false first the
    // export returns the tree, and with no arguments compact text.
    std::string Pretty() { return Run(twl_Script_input_system_export, Bool(true), Bool(true)).ToText(); }
    std::string Sorted(const Value& tree)
    {
        // Writes a tree in the same layout as the pretty export, so trees from different origins
        // can be compared as text.
        return Run(twl_Script___input_snap_to_json, tree, Bool(true), Bool(true)).ToText();
    }
    // The state a refused or verified document must leave as it was, beside the export.
    std::string Untouched()
    {
        return Pretty() + "|" + Run(twl_Script_input_profile_get, Real(1)).ToText() + "|" +
               GetGlobal(n___input_mouse_capture_frame).ToText() + "|" +
               Get(Profile(1, "custom", "select"), n___gamepad_index).ToText();
    }
    // Each call exports a new tree, which a test may edit freely without touching the settings or
    // another case's document.
    Value Document() { return Run(twl_Script_input_system_export, Bool(false)); }
    static Value PlayerRecord(const Value& document, int p) { return Get(document, n_players).At(p); }
};

TEST_F(SystemSettings, ExportFormsAndTheRoundTrip)
{
    const Value tree = Document();
    EXPECT_EQ(Call(f_array_length, nullptr, nullptr, Get(tree, n_players)).ToReal(), 4);
    const std::string compact = Run(twl_Script_input_system_export).ToText();
    EXPECT_EQ(compact, Call(f_json_stringify, nullptr, nullptr, tree).ToText()) << "no arguments: compact text";
    const std::string pretty = Pretty();
    EXPECT_EQ(pretty, Sorted(tree));
    // The 25 characters are the brace and line break (2), four spaces, the quoted name (15) and
    // the space, colon, space and brace (4). They fix both the indent and the accessibility
    // section coming first.
    EXPECT_EQ(pretty.substr(0, 25), "{\n    \"accessibility\" : {") << pretty;
    // The runtime's parser reads true as 1: the two texts parse to one tree, which imports back to
    // these settings (below).
    EXPECT_EQ(Sorted(Call(f_json_parse, nullptr, nullptr, String(compact.c_str()))),
              Sorted(Call(f_json_parse, nullptr, nullptr, String(pretty.c_str()))));
    // Written into the tree after it was exported: if the mouse record were shared, the next
    // export would show 9 in place of 2.5.
    SetByName(Get(tree, n_mouse), "sensitivity"_s, Real(9));
    EXPECT_EQ(Pretty(), pretty) << "the tree shares nothing with the settings";

    struct Case {
        const char* name;
        Value document;
    };
    // Document() is called again because the first tree now carries the sensitivity of 9.
    const Case cases[] = {
        {"tree", Document()},
        {"compact text", String(compact.c_str())},
        {"pretty text", String(pretty.c_str())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each import works on what the previous one left, so a small change made by one form
        // would also surface in the cases after it.
        Run(twl_Script_input_system_import, c.document);
        EXPECT_EQ(Pretty(), pretty);
        EXPECT_EQ(Run(twl_Script_input_system_export).ToText(), compact);
    }
}

// A game that never set the capture's sensitivity exports the boolean false, which the text's
// parser reads back as 0: the import keeps it false, so the text comes back byte for byte; a 0 in
// the document, which scales the movement the same way, imports as false too.
TEST_F(SystemSettings, AnUnsetSensitivityComesBackAsWritten)
{
    // Replaces the 2.5 from the set-up with the value of a game that never chose one.
    SetGlobal(n___input_mouse_capture_sensitivity, Bool(false));
    const std::string pretty = Pretty();
    // The round trip below has a meaning only if the export really writes false, so the test stops
    // here when it does not.
    ASSERT_NE(pretty.find("\"sensitivity\" : false"), std::string::npos) << pretty;
    Run(twl_Script_input_system_import, String(pretty.c_str()));
    EXPECT_EQ(Pretty(), pretty);
    const Value document = Document();
    // A tree can hold a numeric 0 directly, without passing through the parser, and must end as
    // false in the same way.
    SetByName(Get(document, n_mouse), "sensitivity"_s, Real(0));
    Run(twl_Script_input_system_import, document);
    EXPECT_EQ(Pretty(), pretty);
    const Value scaled = Document();
    // Any conversion to false has to stop at 0: a small but real sensitivity of 0.5 is kept as the
    // number it is.
    SetByName(Get(scaled, n_mouse), "sensitivity"_s, Real(0.5));
    Run(twl_Script_input_system_import, scaled);
    EXPECT_TRUE(GetGlobal(n___input_mouse_capture_sensitivity) == Real(0.5));
}

TEST_F(SystemSettings, ImportAppliesTheDocument)
{
    const Value document = Document();
    // The verbs become members of a struct, so naming cancel twice leaves one entry. The select
    // that was there before must go, as the import replaces the dictionary and does not add to it.
    SetByName(Get(document, n_accessibility), "momentary_verbs"_s, Array("cancel"_s, "cancel"_s));
    // An empty array is valid and empties the cooldown dictionary, which held cancel until now.
    SetByName(Get(document, n_accessibility), "cooldown_verbs"_s, Array());
    // The members removed from here on are ones the import can do without, each with its own
    // default. Other members are required, and the refused cases below remove some of those.
    Call(f_variable_struct_remove, nullptr, nullptr, Get(document, n_accessibility), "momentary_state"_s);
    Call(f_variable_struct_remove, nullptr, nullptr, Get(document, n_mouse), "sensitivity"_s);
    const Value two = PlayerRecord(document, 2);
    // Player 2 gets a strength of 0.5 while player 3 loses its own, so taking the document's value
    // and falling back to 1 are seen side by side.
    SetByName(two, "trigger_effect_strength"_s, Real(0.5));
    const Value three = PlayerRecord(document, 3);
    Call(f_variable_struct_remove, nullptr, nullptr, three, "trigger_effect_strength"_s);
    Call(f_variable_struct_remove, nullptr, nullptr, three, "gyro"_s);
    const Value gamepad = GetByName(Get(PlayerRecord(document, 0), n_profiles), "gamepad"_s);
    // Three forms the binding reader must take: an empty record, which becomes an empty binding;
    // the old constant 32790, which becomes 32890; and a wheel binding, which has a type and no
    // value.
    GetByName(gamepad, "select"_s).SetAt(0, Struct({}));
    GetByName(gamepad, "refund"_s).SetAt(0, Struct({{n_type, "gamepad button"_s}, {n_value, Real(32790)}}));
    GetByName(gamepad, "cancel"_s).SetAt(0, Struct({{n_type, "mouse wheel up"_s}}));

    Run(twl_Script_input_system_import, document);
    // The exact list also shows what stays silent: the missing momentary state and sensitivity get
    // their defaults without a warning. The order follows the players, from player 0's binding to
    // player 3's two missing members.
    EXPECT_EQ(InputLines(NewLines()),
              (Lines{InputTrace("Warning! Legacy gamepad constant found, updating value (= 32890)"),
                     InputTrace("Warning! Failed to set profile for player 1 (was undefined)"),
                     InputTrace("Warning! Player 3 gyro parameters not found, using defaults"),
                     InputTrace("Warning! Player 3 trigger effect strength not found, defaulting to 1")}));
    EXPECT_EQ(MemberNames(GetGlobal(n___input_toggle_momentary_dict)), std::set<std::string>{"cancel"});
    EXPECT_EQ(MemberNames(GetGlobal(n___input_cooldown_dict)), std::set<std::string>{});
    EXPECT_TRUE(GetGlobal(n___input_toggle_momentary_state).IsUndefined()) << "absent: reads as off";
    EXPECT_TRUE(GetGlobal(n___input_mouse_capture_sensitivity) == Real(1)) << "absent: 1";
    EXPECT_TRUE(Get(Player(2), n___trigger_effect_strength) == Real(0.5));
    EXPECT_TRUE(Get(Player(3), n___trigger_effect_strength) == Real(1));
    EXPECT_TRUE(Get(Player(3), n___vibration_strength) == Real(0.5)) << "the document's";
    EXPECT_TRUE(Get(Player(3), n___gyro_sensitivity_y) == Real(-2));
    // Exporting the binding must give a record without members again, matching the empty one that
    // was read.
    EXPECT_EQ(MemberNames(Do(Profile(0, "gamepad", "select"), n___export)), std::set<std::string>{});
    EXPECT_TRUE(Get(Profile(0, "gamepad", "refund"), n_value) == Real(32890));
    EXPECT_TRUE(Get(Profile(0, "gamepad", "cancel"), n_type) == "mouse wheel up"_s);
    EXPECT_TRUE(Run(twl_Script_input_profile_exists, "custom"_s, Real(1)) == Bool(true)) << "made again";
    EXPECT_TRUE(Run(twl_Script_input_profile_get, Real(1)) != "custom"_s) << "the import makes no profile current";
}

TEST_F(SystemSettings, ARefusedDocumentChangesNothing)
{
    // Starts from a good export and applies one edit, so the error expected for a case can come
    // only from that edit. Each call has its own tree, and the edits do not add up.
    const auto changed = [&](auto change) {
        const Value document = Document();
        change(document);
        return document;
    };
    const auto remove = [](const Value& record, const char* name) {
        Call(f_variable_struct_remove, nullptr, nullptr, record, String(name));
    };
    struct Case {
        const char* name;
        Value document;
        std::string error; // empty: the runtime's parser's
    };
    // For a document that is no struct at the top, the message names the type of the argument as
    // passed: "[1]" parses well but is reported as string. The three cases on the verb lists cover
    // a missing list, text in place of an array and an array holding a number.
    const Case cases[] = {
        {"a number", Real(5), "Input must be valid JSON (typeof=number)"},
        {"the text of an array", "[1]"_s, "Input must be valid JSON (typeof=string)"},
        {"nothing", Undefined(), "Input must be valid JSON (typeof=undefined)"},
        {"no JSON", "{"_s, ""},
        {"no accessibility", changed([&](const Value& d) { remove(d, "accessibility"); }),
         "Accessibility settings are missing from JSON"},
        {"momentary verbs no array",
         changed([&](const Value& d) { SetByName(Get(d, n_accessibility), "momentary_verbs"_s, "select"_s); }),
         "Momentary toggle verbs are corrupted"},
        {"a momentary verb no name",
         changed([&](const Value& d) { SetByName(Get(d, n_accessibility), "momentary_verbs"_s, Array(Real(1))); }),
         "Momentary toggle verbs are corrupted"},
        {"cooldown verbs missing", changed([&](const Value& d) { remove(Get(d, n_accessibility), "cooldown_verbs"); }),
         "Cooldown verbs are corrupted"},
        {"a switch that is text",
         changed([&](const Value& d) { SetByName(Get(d, n_accessibility), "cooldown_state"_s, "on"_s); }),
         "Accessibility settings are corrupted"},
        {"no mouse", changed([&](const Value& d) { SetByName(d, "mouse"_s, Real(1)); }),
         "Mouse settings are missing from JSON"},
        {"a sensitivity that is no number",
         changed([&](const Value& d) { SetByName(Get(d, n_mouse), "sensitivity"_s, Struct({})); }),
         "Mouse settings are corrupted"},
        {"no players", changed([&](const Value& d) { remove(d, "players"); }), "Player settings are missing from JSON"},
        {"3 players",
         changed([&](const Value& d) { Call(f_array_resize, nullptr, nullptr, Get(d, n_players), Real(3)); }),
         "Player settings length mismatch\nFound 3 players in JSON but we are expecting 4 players"},
        {"a binding lacking its type", changed([&](const Value& d) {
             // The damage sits deep in player 2's profiles, past two sound players. A binding
             // without a type is refused unless its record is empty, which the import accepts.
             const Value profile = GetByName(Get(PlayerRecord(d, 2), n_profiles), "keyboard_and_mouse"_s);
             remove(GetByName(profile, "cancel"_s).At(0), "type");
         }),
         "Binding \"type\" not found; binding is corrupted"},
        {"the last player's gyro a number", changed([&](const Value& d) {
             // The same document carries a valid change for player 0 and the fault in player 3. An
             // import that applied players one by one would have set the strength to 0.1 before
             // reaching the error, and Untouched() would differ.
             SetByName(PlayerRecord(d, 0), "vibration_strength"_s, Real(0.1));
             SetByName(PlayerRecord(d, 3), "gyro"_s, Real(1));
         }),
         "Player 3 gyro parameters are corrupted"},
    };
    // Taken once before the loop, so a change that slips through in one case also fails the cases
    // after it.
    const std::string before = Untouched();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = ErrorOf([&] { Run(twl_Script_input_system_import, c.document); });
        if (c.error.empty()) {
            // The parser's own wording is not fixed here; it is enough that some error was raised.
            EXPECT_NE(error, "");
        } else {
            EXPECT_EQ(error, InputError(c.error));
        }
        EXPECT_EQ(Untouched(), before);
        // Clears what the import wrote, so the single line counted below belongs to the verify.
        NewLines();
        // Where the import raises an error, verify catches the same fault, returns 0 and puts the
        // reason into one trace.
        EXPECT_TRUE(Run(twl_Script_input_system_verify, c.document) == Real(0));
        const Lines traces = InputLines(NewLines());
        // The next line reads the first trace, so the test must stop here if there is none.
        ASSERT_EQ(traces.size(), 1u);
        // Finding the text at position 0 means the trace starts with it; the reason that follows
        // is not compared.
        EXPECT_EQ(traces[0].rfind(InputTrace("input_system_verify() failed with the following error: "), 0), 0u);
        EXPECT_EQ(Untouched(), before);
    }
}

TEST_F(SystemSettings, VerifyingASoundDocumentAppliesNothing)
{
    const std::string before = Untouched();
    // Differs from the live settings in two places, so applying it would show in the export. The
    // other two documents match the settings, and there only the current profile, the capture
    // frame or the gamepad index could give an import away.
    const Value released = Document();
    SetByName(Get(released, n_mouse), "capture"_s, Bool(false));
    SetByName(PlayerRecord(released, 0), "vibration_strength"_s, Real(0.1));
    struct Case {
        const char* name;
        Value document;
    };
    const Case cases[] = {
        {"the current export", Document()},
        {"its text", Run(twl_Script_input_system_export)},
        {"capture off and another strength", released},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Run(twl_Script_input_system_verify, c.document) == Real(1));
        // A sound document leaves no trace, so a line in the log always goes with a failed verify
        // in these tests.
        EXPECT_EQ(InputLines(NewLines()), Lines{});
        EXPECT_EQ(Untouched(), before) << "current profiles, the capture frame and gamepad indices as they were";
        EXPECT_TRUE(GetGlobal(n___input_mouse_capture) == Bool(true));
    }
}

} // namespace
