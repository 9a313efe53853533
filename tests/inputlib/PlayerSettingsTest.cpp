// A player's settings records: the profile record's export (empty bindings, the text forms) and
// import (5 and "5", three entries for a verb, a bad binding at the last verb, extra members, a
// round trip into a new name), the player record's export forms, its import (missing members and
// their defaults, every corrupted member refused with nothing written, values no number or not
// finite), and verify (nothing of the player changes, the index checked first).

#include "PlayerTestSupport.h"
#include "inputlib/players/PlayerRecords.h"

#include <cmath>
#include <limits>

using namespace twl;
using namespace inputlib;

namespace {

// A struct of those members, in that order.
Value Fields(std::initializer_list<std::pair<const char*, Value>> members)
{
    // Members are added one at a time by their text names, since the records are keyed by text and
    // a threshold's key is a number written as text.
    const Value structure = Struct({});
    for (const auto& [name, value] : members) SetByName(structure, String(name), value);
    return structure;
}

const double kInf = std::numeric_limits<double>::infinity();

// Player 0 starts with two gamepad bindings and one axis threshold, so its record has something to
// lose, while player 1 stays at the defaults. The tests take records out as structs or text,
// change them and import them, then compare the pretty export from before and after. An import has
// to check the whole record before it writes, and verify runs the same checks but turns an error
// into false with a trace.
class PlayerSettings : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        UseGameProfiles();
        const Value gamepad = "gamepad"_s;
        Do(Player(0), n___binding_set, gamepad, "select"_s, Real(0),
           Run(twl_Script_input_binding_gamepad_button, Real(32769)));
        Do(Player(0), n___binding_set, gamepad, "cancel"_s, Real(1),
           Run(twl_Script_input_binding_gamepad_button, Real(32770)));
        // Axis 32785 gets the limits 0.2 and 0.9, the two numbers looked for later in the exported
        // text.
        Run(twl_Script_input_axis_threshold_set, Real(32785), Real(0.2), Real(0.9), Real(0));
        // Drops what the set-up traced, so the tests see their own lines alone.
        NewLines();
    }
    // The player's pretty export: every exported value, in one text.
    std::string Export(int player = 0)
    {
        return Run(twl_Script_input_player_export, Real(player), Bool(true), Bool(true)).ToText();
    }
    static Value Parse(const std::string& text) { return Call(f_json_parse, nullptr, nullptr, String(text.c_str())); }
    // The player's record as a struct, with one member of one of its parts replaced.
    Value RecordWith(const char* part, const char* member, const Value& value)
    {
        // Exporting anew for each call gives every case its own struct, so a damaged record does
        // not carry into the next case. Changes to it do not reach the player either.
        const Value record = Run(twl_Script_input_player_export, Real(0), Bool(false));
        // Without a member name the whole part is replaced, which is how a part becomes a number
        // or undefined.
        if (member)
            SetByName(GetByName(record, String(part)), String(member), value);
        else
            SetByName(record, String(part), value);
        return record;
    }
};

// The text is compared character by character, so the indent of four spaces, the space before each
// colon and the sorted verbs are all part of the format.
const char* const kEmptyProfilePretty = "{\n"
                                        "    \"cancel\" : [\n        {},\n        {}\n    ],\n"
                                        "    \"refund\" : [\n        {},\n        {}\n    ],\n"
                                        "    \"select\" : [\n        {},\n        {}\n    ]\n"
                                        "}";

TEST_F(PlayerSettings, ProfileRecordExport)
{
    // Player 1 has none of the bindings made in the set-up, so its gamepad profile is empty
    // throughout.
    const Value player = Player(1);
    EXPECT_EQ(Do(player, n___profile_export, "gamepad"_s, Bool(true), Bool(true)).ToText(), kEmptyProfilePretty)
        << "empty bindings: two empty objects a verb, the verbs sorted";
    const Value compact = Do(player, n___profile_export, "gamepad"_s, Bool(true), Bool(false));
    EXPECT_EQ(Do(player, n___profile_export, "gamepad"_s, Bool(true)).ToText(), compact.ToText());
    // The compact text need not have its verbs in sorted order, so it is parsed and written again
    // in the pretty, sorted form before the comparison.
    EXPECT_EQ(Run(twl_Script___input_snap_to_json, Parse(compact.ToText()), Bool(true), Bool(true)).ToText(),
              kEmptyProfilePretty)
        << "the compact text holds the same record";
    const Value record = Do(player, n___profile_export, "gamepad"_s, Bool(false), Bool(true));
    ASSERT_TRUE(Call(f_is_struct, nullptr, nullptr, record)) << "no text flag: the struct, the pretty flag ignored";
    // Overwriting a verb in the record and exporting again shows that the profile still has its
    // own.
    SetByName(record, "select"_s, Undefined());
    EXPECT_EQ(Do(player, n___profile_export, "gamepad"_s, Bool(true), Bool(true)).ToText(), kEmptyProfilePretty)
        << "the record shares nothing with the profile";
    EXPECT_EQ(ErrorOf([&] { Do(player, n___profile_export, "never"_s); }),
              InputError("Profile \"never\" doesn't exist for player 1"));
}

TEST_F(PlayerSettings, ProfileRecordImportChecksTheWholeRecordFirst)
{
    const Value player = Player(0);
    const std::string before = Export();
    const Value good = Do(player, n___profile_export, "gamepad"_s, Bool(false));
    // Each damaged record starts as an export of its own, and the damage sits at cancel, the last
    // verb. An import that wrote verb by verb would already have stored select and refund when it
    // met the fault.
    const Value three = Do(player, n___profile_export, "gamepad"_s, Bool(false));
    Call(f_array_push, nullptr, nullptr, GetByName(three, "cancel"_s), Struct({}));
    const Value missing = Do(player, n___profile_export, "gamepad"_s, Bool(false));
    // A value that is not an array counts as a missing verb, though the member is there.
    SetByName(missing, "cancel"_s, Real(1));
    const Value badBinding = Do(player, n___profile_export, "gamepad"_s, Bool(false));
    // Select is emptied on purpose: the player has button 32769 there, so an early write would
    // show as a lost binding. The fault itself is a binding in cancel that has a type but no
    // value.
    SetByName(badBinding, "select"_s, Array(Struct({}), Struct({})));
    GetByName(badBinding, "cancel"_s).SetAt(1, Fields({{"type", "key"_s}}));
    struct Case {
        const char* name;
        Value data;
        std::string error;
    };
    // The text "5" is valid JSON, but it does not parse to a record, and the message reports the
    // type of the argument as it was passed, a string. An empty array gets past that first check
    // and fails at select, the first verb looked up.
    const Case cases[] = {
        {"the number 5", Real(5), InputError("Input must be valid JSON (typeof=number)")},
        {"the text 5", "5"_s, InputError("Input must be valid JSON (typeof=string)")},
        {"three entries for the last verb", three,
         InputError("JSON malformed, player 0 verb \"cancel\" should have 2 alternate bindings, but it had 3")},
        {"the last verb missing", missing, InputError("Player 0 data is missing verb \"cancel\"")},
        {"a bad binding at the last verb", badBinding, InputError("Binding \"value\" not found; binding is corrupted")},
        {"an array", Array(), InputError("Player 0 data is missing verb \"select\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each bad record is tried on an existing profile and on a new name. For the new name the
        // unchanged export proves that no empty profile was made before the checks.
        for (const char* name : {"gamepad", "fresh"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(ErrorOf([&] { Do(player, n___profile_import, c.data, String(name)); }), c.error);
            EXPECT_EQ(Export(), before) << "no binding changed, no profile created";
        }
    }
    // An unknown member is no fault and leaves no mark: the copy exports exactly like the profile
    // it came from.
    SetByName(good, "extra"_s, "ignored"_s);
    Do(player, n___profile_import, good, "copy"_s);
    // The import takes the text form as well as the struct, and makes the profile when the name is
    // new.
    Do(player, n___profile_import, Do(player, n___profile_export, "gamepad"_s, Bool(true)), "text"_s);
    for (const char* name : {"copy", "text"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Do(player, n___profile_export, String(name), Bool(true), Bool(true)).ToText(),
                  Do(player, n___profile_export, "gamepad"_s, Bool(true), Bool(true)).ToText())
            << "a new profile with the same bindings, extra members ignored";
    }
    EXPECT_TRUE(Get(player, n___profile_name).IsUndefined()) << "the active profile is not changed";
}

TEST_F(PlayerSettings, PlayerRecordExportForms)
{
    const Value compact = Run(twl_Script_input_player_export);
    // Pins the defaults of the arguments: player 0, text, not pretty. The struct form turned into
    // text by the standard function must give the same result.
    EXPECT_EQ(
        compact.ToText(),
        Call(f_json_stringify, nullptr, nullptr, Run(twl_Script_input_player_export, Real(0), Bool(false))).ToText())
        << "no arguments: compact text";
    const std::string pretty = Export();
    size_t at = 0;
    for (const char* member :
         {"axis_thresholds", "gyro", "profiles", "trigger_effect_strength", "vibration_strength"}) {
        SCOPED_TRACE(member);
        // A line break and exactly four spaces before the quote find top-level members alone,
        // since nested ones are indented further. The first member follows the opening brace, so
        // it is found at 1, just past the starting value of 0, and each later one must lie beyond
        // the one before.
        const size_t found = pretty.find("\n    \"" + std::string(member) + "\" : ");
        ASSERT_NE(found, std::string::npos);
        EXPECT_GT(found, at);
        at = found;
    }
    EXPECT_NE(pretty.find("\"32785\" : {\n            \"maxi\" : 0.9,\n            \"mini\" : 0.2\n        }"),
              std::string::npos)
        << pretty;
    EXPECT_NE(pretty.find("\"gyro\" : {\n        \"axis_x\" : 1,\n        \"axis_y\" : 0,\n        \"sensitivity_x\" : "
                          "2,\n        \"sensitivity_y\" : -2\n    }"),
              std::string::npos)
        << pretty;
    // The player's own method returns a struct by default, while the script function defaults to
    // text.
    EXPECT_TRUE(Call(f_is_struct, nullptr, nullptr, Do(Player(0), n___export))) << "the method without arguments";
    EXPECT_TRUE(
        Call(f_is_struct, nullptr, nullptr, Run(twl_Script_input_player_export, Real(0), Bool(false), Bool(true))));
    const Value record = Run(twl_Script_input_player_export, Real(0), Bool(false));
    // The change is made two levels down, so the nested threshold struct must be fresh as well as
    // the outer record.
    SetByName(GetByName(GetByName(record, "axis_thresholds"_s), "32785"_s), "mini"_s, Real(0.5));
    EXPECT_EQ(Export(), pretty) << "fresh structs";
}

TEST_F(PlayerSettings, ImportRoundTripsAndDefaultsMissingMembers)
{
    const std::string before = Export();
    // The player's own record goes back in as text and then as a struct. Neither may change a
    // value or write a trace.
    Run(twl_Script_input_player_import, Run(twl_Script_input_player_export));
    Run(twl_Script_input_player_import, Run(twl_Script_input_player_export, Real(0), Bool(false)));
    EXPECT_EQ(Export(), before);
    EXPECT_EQ(NewLines(), Lines{});

    const Value player = Player(0);
    Set(player, n___gyro_axis_x, Real(2));
    Set(player, n___vibration_strength, Real(0.25));
    Set(player, n___trigger_effect_strength, Real(0.5));
    // The record is taken while the player has gyro axis 2, vibration 0.25 and trigger strength
    // 0.5, and then loses gyro and the trigger strength.
    const Value record = Run(twl_Script_input_player_export, Real(0), Bool(false));
    Call(f_variable_struct_remove, nullptr, nullptr, record, "gyro"_s);
    Call(f_variable_struct_remove, nullptr, nullptr, record, "trigger_effect_strength"_s);
    // Moved away from the recorded 0.25, so that finding 0.25 afterwards proves it came from the
    // record.
    Set(player, n___vibration_strength, Real(0.75));
    EXPECT_TRUE(Run(twl_Script_input_player_import, record).IsUndefined());
    EXPECT_EQ(NewLines(), (Lines{InputTrace("Warning! Player 0 gyro parameters not found, using defaults"),
                                 InputTrace("Warning! Player 0 trigger effect strength not found, defaulting to 1")}));
    // A missing part falls back to the default and not to what the player had: the axis goes from
    // 2 to 1 and the trigger strength from 0.5 to 1.
    EXPECT_TRUE(Get(player, n___gyro_axis_x) == Real(1));
    EXPECT_TRUE(Get(player, n___gyro_sensitivity_y) == Real(-2));
    EXPECT_TRUE(Get(player, n___vibration_strength) == Real(0.25)) << "the imported value";
    EXPECT_TRUE(Get(player, n___trigger_effect_strength) == Real(1));
}

TEST_F(PlayerSettings, ACorruptedRecordChangesNothing)
{
    Set(Player(0), n___vibration_strength, Real(0.5));
    const std::string before = Export();
    // This record is sound but differs from the player by one profile and one axis, so it can show
    // both that verify writes nothing and that an import does.
    const Value extraProfile = RecordWith("profiles", "extra", Do(Player(0), n___profile_export, "gamepad"_s));
    SetByName(GetByName(extraProfile, "axis_thresholds"_s), "32786"_s,
              Fields({{"mini", Real(0.1)}, {"maxi", Real(0.8)}}));
    const Value lateBadThreshold = RecordWith("axis_thresholds", "32999", Real(3));
    // The trigger strength is bad and all the other parts are valid and changed: other gyro
    // values, vibration 0.1 instead of 0.5 and one more profile. If any of them were stored before
    // the last check, the export would differ.
    const Value badTrigger = RecordWith("trigger_effect_strength", nullptr, "strong"_s);
    SetByName(
        badTrigger, "gyro"_s,
        Fields({{"axis_x", Real(0)}, {"axis_y", Real(2)}, {"sensitivity_x", Real(1)}, {"sensitivity_y", Real(1)}}));
    SetByName(badTrigger, "vibration_strength"_s, Real(0.1));
    SetByName(GetByName(badTrigger, "profiles"_s), "extra"_s, Do(Player(0), n___profile_export, "gamepad"_s));
    const std::string profiles = "Player 0 profiles are corrupted";
    const std::string thresholds = "Player 0 gamepad axis thresholds are corrupted";
    const std::string gyro = "Player 0 gyro parameters are corrupted";
    struct Case {
        const char* name;
        Value data;
        std::string error;
    };
    // Gyro axes have to be whole numbers from 0 to 2, so 3, 1.5 and -1 are refused, and the text
    // "1" is not converted. Strengths, limits and sensitivities have to be finite numbers. Missing
    // profiles or thresholds are corruption, unlike a missing gyro part or trigger strength, which
    // have defaults. An array passes as a record at first and then fails for want of profiles.
    const Case cases[] = {
        {"bad at trigger_effect_strength, after every other member", badTrigger,
         "Player 0 trigger effect strength is corrupted"},
        {"infinite trigger strength", RecordWith("trigger_effect_strength", nullptr, Real(kInf)),
         "Player 0 trigger effect strength is corrupted"},
        {"NaN vibration strength", RecordWith("vibration_strength", nullptr, Real(std::nan(""))),
         "Player 0 vibration strength is corrupted"},
        {"a threshold that is no struct", lateBadThreshold, thresholds},
        {"mini no number", RecordWith("axis_thresholds", "32785", Fields({{"mini", "x"_s}, {"maxi", Real(1)}})),
         thresholds},
        {"maxi missing", RecordWith("axis_thresholds", "32785", Fields({{"mini", Real(0.1)}})), thresholds},
        {"maxi infinite", RecordWith("axis_thresholds", "32785", Fields({{"mini", Real(0)}, {"maxi", Real(kInf)}})),
         thresholds},
        {"thresholds missing", RecordWith("axis_thresholds", nullptr, Undefined()), thresholds},
        {"gyro axis 3", RecordWith("gyro", "axis_x", Real(3)), gyro},
        {"gyro axis 1.5", RecordWith("gyro", "axis_y", Real(1.5)), gyro},
        {"gyro axis -1", RecordWith("gyro", "axis_y", Real(-1)), gyro},
        {"gyro axis a text", RecordWith("gyro", "axis_x", "1"_s), gyro},
        {"gyro sensitivity infinite", RecordWith("gyro", "sensitivity_x", Real(-kInf)), gyro},
        {"gyro no struct", RecordWith("gyro", nullptr, Real(1)), gyro},
        {"profiles missing", RecordWith("profiles", nullptr, Undefined()), profiles},
        {"an array as the record", Array(), profiles},
        {"a bad profile record", RecordWith("profiles", "gamepad", Struct({})),
         "Player 0 data is missing verb \"select\""},
        {"the number 5", Real(5), "Input must be valid JSON (typeof=number)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_player_import, c.data); }), InputError(c.error));
        EXPECT_EQ(Export(), before);
        // The same data makes the import raise and verify return false. The error is not lost: it
        // goes into exactly one traced line.
        EXPECT_TRUE(Run(twl_Script_input_player_verify, c.data) == Bool(false));
        const Lines traces = InputLines(NewLines());
        ASSERT_EQ(traces.size(), 1u);
        // Only the start of the line is compared, since the rest is the text form of the error
        // struct.
        EXPECT_EQ(traces[0].rfind(InputTrace("input_player_verify() failed with the following error: { "), 0), 0u)
            << "the caught error's struct";
    }
    // Text that cannot be parsed raises the parser's own error, without the library's prefix that
    // the other messages carry.
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_player_import, "{not json"_s); }).rfind("JSON parse error", 0), 0u);
    EXPECT_EQ(Export(), before);

    EXPECT_TRUE(Run(twl_Script_input_player_verify, extraProfile) == Bool(true));
    EXPECT_EQ(Export(), before) << "verify adds no profile and no axis entry";
    // The record is sound, so the index alone is at fault here. A bad index raises out of verify
    // and is not turned into false.
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_player_verify, extraProfile, Real(4)); }),
              InputError("Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more "
                         "players"));
    // The record verify accepted now adds its profile and axis, which proves that the unchanged
    // export above was not for lack of a difference.
    Run(twl_Script_input_player_import, extraProfile);
    EXPECT_NE(Export(), before) << "the record itself imports";
}

} // namespace
