// One profile of a player saved and loaded: the export's forms, the import into a new name and over
// an existing one, and verify, which changes nothing (not a binding's gamepad index either), checks
// the index and the profile first, and traces a refusal.

#include "PlayerTestSupport.h"
#include "inputlib/players/PlayerRecords.h"

using namespace twl;
using namespace inputlib;

namespace {

class ProfileRecordsApi : public PlayerTest {
protected:
    // Player 0's gamepad profile gets a binding set by hand, so the exports below carry a player's
    // edit and not just what the game defines. The log is emptied last, because the verify test
    // counts lines.
    void SetUp() override
    {
        PlayerTest::SetUp();
        UseGameProfiles();
        Do(Player(0), n___binding_set, "gamepad"_s, "select"_s, Real(0),
           Run(twl_Script_input_binding_gamepad_button, Real(32769)));
        NewLines();
    }
    // Stands in for comparing the bindings one by one. The text leaves out the profile's name and
    // the player, so a profile imported under another name can be compared with the one it came
    // from.
    std::string Pretty(int player, const char* profile)
    {
        return Run(twl_Script_input_profile_export, String(profile), Real(player), Bool(true), Bool(true)).ToText();
    }
};

TEST_F(ProfileRecordsApi, ExportAndImport)
{
    // With only a name given, the public function must match the player's own export as text.
    EXPECT_EQ(Run(twl_Script_input_profile_export, "gamepad"_s).ToText(),
              Do(Player(0), n___profile_export, "gamepad"_s, Bool(true)).ToText())
        << "player 0, compact text";
    // The undefined index holds the place of player 0 so that the last argument can ask for a
    // struct in place of text.
    const Value record = Run(twl_Script_input_profile_export, "gamepad"_s, Undefined(), Bool(false));
    // The verbs are the top-level members and the profile's name is not among them, so one record
    // can be imported under any name.
    EXPECT_EQ(MemberNames(record), (std::set<std::string>{"cancel", "refund", "select"}));
    // Written straight to the field, so the test needs no switch through the public function to
    // give player 1 a current profile.
    Set(Player(1), n___profile_name, "keyboard_and_mouse"_s);
    Run(twl_Script_input_profile_import, Run(twl_Script_input_profile_export, "gamepad"_s), "saved"_s, Real(1));
    EXPECT_EQ(Pretty(1, "saved"), Pretty(0, "gamepad"));
    EXPECT_TRUE(Get(Player(1), n___profile_name) == "keyboard_and_mouse"_s) << "the current profile stays";
    // The first import took text; this one takes the struct form. It also replaces the bindings of
    // the profile that is current for player 1.
    Run(twl_Script_input_profile_import, record, "keyboard_and_mouse"_s, Real(1));
    EXPECT_EQ(Pretty(1, "keyboard_and_mouse"), Pretty(0, "gamepad")) << "an existing profile overwritten";
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_profile_import, record, ""_s); }),
              InputError("Profile name cannot be an empty string"));
}

TEST_F(ProfileRecordsApi, VerifyChangesNothing)
{
    // The pad must be connected before the cases run: the second one names its description, and
    // without a match there would be no gamepad index for the trial load to leave behind.
    PutGamepad(2);
    const std::string before = Pretty(0, "gamepad");
    // Each case has its own export, because two of the structs are edited below and a shared one
    // would spoil the sound case.
    const Value sound = Run(twl_Script_input_profile_export, "gamepad"_s, Real(0), Bool(false));
    const Value onThePad = Run(twl_Script_input_profile_export, "gamepad"_s, Real(0), Bool(false));
    SetByName(GetByName(onThePad, "refund"_s).At(0), "type"_s, "gamepad button"_s);
    SetByName(GetByName(onThePad, "refund"_s).At(0), "value"_s, Real(32770));
    SetByName(GetByName(onThePad, "refund"_s).At(0), "gamepad_description"_s, "Test Pad"_s);
    const Value missing = Run(twl_Script_input_profile_export, "gamepad"_s, Real(0), Bool(false));
    // A record must hold every verb of the game; leaving out one of the three is enough for a
    // refusal.
    Call(f_variable_struct_remove, nullptr, nullptr, missing, "cancel"_s);
    // The binding in player 0's real profile at the slot the second case rewrites. It is looked at
    // directly, besides the text comparison, to catch an index written by the trial.
    const Value refund = GetByName(GetByName(Get(Player(0), n___profiles_dict), "gamepad"_s), "refund"_s).At(0);
    struct Case {
        const char* name;
        Value data;
        double result;
    };
    const Case cases[] = {
        {"sound", sound, 1},
        {"a binding on a connected pad's description", onThePad, 1},
        {"a verb missing", missing, 0},
        {"not JSON", "{"_s, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Run(twl_Script_input_profile_verify, c.data, "gamepad"_s) == Real(c.result));
        const Lines traces = InputLines(NewLines());
        // A refusal returns 0 and logs exactly one line, while success logs nothing.
        EXPECT_EQ(traces.size(), c.result ? 0u : 1u);
        // A failed EXPECT does not end the test, so the guard keeps traces[0] from reading an
        // empty list.
        if (!traces.empty()) {
            // rfind with position 0 tests for a prefix only, so the wording of the underlying
            // error after it stays open.
            EXPECT_EQ(traces[0].rfind(InputTrace("input_profile_verify() failed with the following error: "), 0), 0u);
        }
        EXPECT_EQ(Pretty(0, "gamepad"), before);
        EXPECT_TRUE(Get(refund, n___gamepad_index).IsUndefined()) << "no gamepad index from the trial";
    }
    // The data is sound here, so the error comes from the index alone. A wrong index or profile
    // name is raised as an error, whereas bad data only gives 0.
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_profile_verify, sound, "gamepad"_s, Real(4)); }),
              InputError("Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more "
                         "players"));
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_profile_verify, sound, "never"_s); }),
              InputError("Profile \"never\" doesn't exist for player 0"));
}

} // namespace
