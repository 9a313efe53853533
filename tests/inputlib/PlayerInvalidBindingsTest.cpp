// The bindings of a profile a player's gamepads cannot produce: one pass per gamepad source
// against that pad's map (keyboard sources make none, a binding missing from two pads is listed
// per pad), empty and other-kind bindings listed, no active profile traced, a missing profile
// refused.

#include "PlayerTestSupport.h"
#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// The tests bind buttons in player 0's "gamepad" profile, give the player sources and join the
// entries that input_player_get_invalid_gamepad_bindings returns into one text. What a pad can
// produce is set by a faked library mapping in its slot, so the expected list follows from the
// controls named in each test. A binding counts as valid for a pad when its control is in that
// mapping, and each gamepad source is checked on its own.
class PlayerInvalidBindings : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        UseGameProfiles();
    }
    // A pad in the slot whose library mapping offers only those controls.
    static void PadOffering(int slot, std::initializer_list<double> controls)
    {
        // The flag and the array go together: the slot is marked as having a custom mapping, and
        // the array then lists the controls it offers. Each entry carries just the control number,
        // the one member these tests need.
        const Value gamepad = PutGamepad(slot);
        const Value entries = Array();
        for (double control : controls) Call(f_array_push, nullptr, nullptr, entries, Struct({{n_tw, Real(control)}}));
        Set(gamepad, n_custom_mapping, Bool(true));
        Set(gamepad, n_mapping_array, entries);
    }
    void Bind(const char* verb, int alternate, const Value& binding)
    {
        // The profile is named outright, so bindings can be written before any profile is active.
        Do(Player(0), n___binding_set, "gamepad"_s, String(verb), Real(alternate), binding);
    }
    Value Button(double control) { return Run(twl_Script_input_binding_gamepad_button, Real(control)); }
    static std::string Listed(const Value& entries)
    {
        // An entry reads verb/alternate/control with a trailing space, so "refund/1/32771 " is the
        // second binding of refund on control 32771. The order of the array is kept, and so a test
        // also fixes the order of the passes.
        std::string text;
        for (int32_t i = 0; i < Call(f_array_length, nullptr, nullptr, entries).ToInt32(); ++i) {
            const Value entry = entries.At(i);
            text += Get(entry, n_verb).ToText() + "/" + Get(entry, n_alternate).ToText() + "/" +
                    Get(entry, n_tw).ToText() + " ";
        }
        return text;
    }
};

TEST_F(PlayerInvalidBindings, EachGamepadSourceMakesOnePassAgainstItsPadsMap)
{
    // Pad 0 covers all three controls used below and pad 1 lacks 32771, so the second binding of
    // refund is the one that tells the two apart.
    PadOffering(0, {32769, 32770, 32771});
    PadOffering(1, {32769, 32770});
    Bind("select", 0, Button(32769));
    Bind("select", 1, Button(32770));
    Bind("refund", 0, Button(32770));
    Bind("refund", 1, Button(32771));
    Bind("cancel", 0, Button(32769));
    Bind("cancel", 1, Button(32770));
    const Value player = Player(0);
    Do(player, n___profile_set, "gamepad"_s);
    struct Case {
        const char* name;
        std::vector<Value> sources;
        std::string listed;
    };
    // With pads 0 and 1 as sources, the pass for pad 0 adds nothing and the pass for pad 1 adds
    // refund/1/32771. Slot 2 holds no pad, so its map offers nothing and all six bindings are
    // listed.
    const Case cases[] = {
        {"no sources", {}, ""},
        {"the keyboard alone", {KeyboardSource()}, ""},
        {"a pad with every control", {GamepadSource(0)}, ""},
        {"a pad lacking one", {GamepadSource(1)}, "refund/1/32771 "},
        {"both pads and the keyboard", {KeyboardSource(), GamepadSource(1), GamepadSource(0)}, "refund/1/32771 "},
        {"a slot without a pad: an empty map",
         {GamepadSource(2)},
         "select/0/32769 select/1/32770 refund/0/32770 refund/1/32771 cancel/0/32769 cancel/1/32770 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Do(player, n___sources_clear);
        for (const Value& source : c.sources) Do(player, n___source_add, source);
        // The call below names no profile, so it reads the active one.
        Do(player, n___profile_set, "gamepad"_s);
        EXPECT_EQ(Listed(Run(twl_Script_input_player_get_invalid_gamepad_bindings)), c.listed);
    }
    Do(player, n___sources_clear);
    // Pad 1 misses one control and slot 2 misses all of them, so 32771 must turn up in both
    // passes. The expected text is the three entries of the first pass followed by the six of the
    // second.
    Do(player, n___source_add, GamepadSource(1));
    Do(player, n___source_add, GamepadSource(2));
    Bind("select", 1, Run(twl_Script_input_binding_empty));
    // A key binding the profile holds all the same (binding_set would refuse it for the profile).
    const Value cancel = GetByName(GetByName(Get(player, n___profiles_dict), "gamepad"_s), "cancel"_s);
    // The key goes straight into the array of alternates that the profile holds. Key 65 then
    // appears as the control of cancel's first binding, in both passes.
    Call(f_array_set, nullptr, nullptr, cancel, Real(0), Run(twl_Script_input_binding_key, Real(65)));
    Do(player, n___profile_set, "gamepad"_s);
    EXPECT_EQ(Listed(Run(twl_Script_input_player_get_invalid_gamepad_bindings, Real(0), "gamepad"_s)),
              "select/1/undefined refund/1/32771 cancel/0/65 "
              "select/0/32769 select/1/undefined refund/0/32770 refund/1/32771 cancel/0/65 cancel/1/32770 ")
        << "an empty and a key binding listed; a binding missing from two pads once per pad";
}

TEST_F(PlayerInvalidBindings, NoActiveProfileAndMissingProfiles)
{
    const Value player = Player(1);
    Do(player, n___source_add, GamepadSource(0));
    // The name is cleared after the source is added, so the player has a gamepad to check but no
    // profile to check it against.
    Set(player, n___profile_name, Undefined());
    EXPECT_EQ(Listed(Run(twl_Script_input_player_get_invalid_gamepad_bindings, Real(1))), "");
    EXPECT_EQ(NewLines(), Lines{InputTrace("Warning! Cannot get invaliid bindings, profile was <undefined>")});
    // A profile asked for by name must exist, or the call raises. Having none active is milder: a
    // trace and an empty list.
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_player_get_invalid_gamepad_bindings, Real(1), "never"_s); }),
              InputError("Profile name \"never\" doesn't exist"));
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_player_get_invalid_gamepad_bindings, Real(4)); }),
              InputError("Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more "
                         "players"));
}

} // namespace
