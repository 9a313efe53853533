// Single binding slots of a player's profiles: reading (checks in their order, the template
// player's copy, a player's live struct), the safe set (the displaced binding moved, the same slot,
// two collisions, and true only when the slot holds the binding, the verb consumed only then),
// removing, swapping (also in a profile that is not the current one), naming; a binding's own
// thresholds and gamepad.

#include "PlayerTestSupport.h"

using namespace twl;
using namespace inputlib;

namespace {

// Runs the scripts that read, set, remove, swap and name one binding slot and checks each result
// against the player's own data. Slot, Label and Consumed read the nested dictionaries of the
// player struct directly, so a script's answer is compared with what is stored rather than with
// another script's answer. Struct comparison with == tells the stored binding from a copy that
// merely looks the same. The fixture leaves player 0 on the keyboard_and_mouse profile with an
// empty trace log, and later steps of a test often build on the slots that earlier steps left.
constexpr double kFace1 = 32769;
constexpr double kFace2 = 32770;

class BindingSlots : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        UseGameProfiles();
        // An empty struct is enough here: the tests need "both" only as a name that is refused as
        // a chord verb.
        SetByName(GetGlobal(n___input_chord_verb_dict), "both"_s, Struct({}));
        Run(twl_Script_input_system_reset);
        // Only player 0 gets a current profile. Calls that leave out the profile depend on this,
        // and the cases for player 1 depend on that player having none.
        Do(Player(0), n___profile_set, "keyboard_and_mouse"_s);
        // Drops the traces of the preparation, so the first comparison in a test sees only the
        // lines of its own calls.
        NewLines();
    }
    static Value Slot(int player, const char* profile, const char* verb, double alternate)
    {
        // Goes from profile to verb to alternate and returns the stored struct itself, which lets
        // a test check identity with == as well as the label.
        return GetByName(GetByName(Get(Player(player), n___profiles_dict), String(profile)), String(verb))
            .At(Real(alternate));
    }
    static std::string Label(int player, const char* profile, const char* verb, double alternate)
    {
        return Get(Slot(player, profile, verb, alternate), n___label).ToText();
    }
    static bool Consumed(int player, const char* verb)
    {
        return bool(Get(GetByName(Get(Player(player), n___verb_state_dict), String(verb)), n___consumed));
    }
    // Clears the consumed flag before a call. The cases below reuse the verb "select", so a flag
    // left true by one case would hide that the next one did not set it.
    static void Fresh(int player, const char* verb)
    {
        Set(GetByName(Get(Player(player), n___verb_state_dict), String(verb)), n___consumed, Bool(false));
    }
    static Value Key(double code) { return Call(twl_Script_input_binding_key, nullptr, nullptr, Real(code)); }
    static Value Mouse(double button)
    {
        return Call(twl_Script_input_binding_mouse_button, nullptr, nullptr, Real(button));
    }
    static Value Button(double control)
    {
        return Call(twl_Script_input_binding_gamepad_button, nullptr, nullptr, Real(control));
    }
};

TEST_F(BindingSlots, GetChecksInOrderAndHandsOutTheStructOrACopy)
{
    struct Case {
        const char* name;
        Value verb, player, alternate, profile;
        const char* error;
    };
    // Several rows carry two faults at once, and the expected error shows which check comes first.
    // Alternate 2 with the chord verb "both" reports the alternate, while "both" with the missing
    // profile "custom" reports the chord verb. The order is therefore alternate, verb, profile.
    const Case cases[] = {
        {"alternate 2 before a chord verb", "both"_s, Undefined(), Real(2), Undefined(),
         "\"alternate\" argument too large (2 must be less than 2)\nIncrease INPUT_MAX_ALTERNATE_BINDINGS for more "
         "alternate binding slots"},
        {"alternate -1", "both"_s, Undefined(), Real(-1), Undefined(), "Invalid \"alternate\" argument (-1)"},
        {"a chord verb before a missing profile", "both"_s, Undefined(), Undefined(), "custom"_s,
         "\"both\" is a chord verb. Verbs passed to this function must be basic verb"},
        {"a missing profile", "select"_s, Undefined(), Undefined(), "custom"_s,
         "Profile name \"custom\" doesn't exist"},
        {"index 4, by the profile check", "select"_s, Real(4), Undefined(), Undefined(),
         "Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players"},
        {"default without a profile", "select"_s, "default"_s, Undefined(), Undefined(),
         "Source must be specified when getting a binding from the default player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_binding_get, c.verb, c.player, c.alternate, c.profile); }),
                  InputError(c.error));
    }
    const Value copy = Run(twl_Script_input_binding_get, "select"_s, "default"_s, Real(0), "keyboard_and_mouse"_s);
    // Slot reaches numbered players only, so the template player's dictionaries are walked by hand
    // here.
    const Value stored =
        GetByName(GetByName(Get(DefaultPlayer(), n___profiles_dict), "keyboard_and_mouse"_s), "select"_s).At(Real(0));
    EXPECT_FALSE(copy == stored);
    EXPECT_EQ(Get(copy, n___label).ToText(), "mouse button left");
    // Thresholds are written to the handed-out binding and then looked for in the stored one. If
    // the script returned the template's struct, this write would change the defaults.
    Run(twl_Script_input_binding_threshold_set, copy, Real(0.2), Real(0.8));
    EXPECT_TRUE(Get(stored, n___threshold_min).IsUndefined()) << "the copy changes no default";

    // With the player left out, the call reads player 0, and here it returns the struct in the
    // slot. The thresholds written through it are therefore found in the profile: the maximum
    // reads back as 0.8.
    const Value live = Run(twl_Script_input_binding_get, "select"_s);
    EXPECT_TRUE(live == Slot(0, "keyboard_and_mouse", "select", 0)) << "player 0's own struct";
    Run(twl_Script_input_binding_threshold_set, live, Real(0.2), Real(0.8));
    EXPECT_EQ(Get(Slot(0, "keyboard_and_mouse", "select", 0), n___threshold_max).ToReal(), 0.8);
    // The comparison is with the shared null binding itself, so an empty binding created for the
    // call would not pass.
    EXPECT_TRUE(Run(twl_Script_input_binding_get, "select"_s, Real(1)) == GetGlobal(n___input_null_binding))
        << "player 1 has no current profile";
}

TEST_F(BindingSlots, SetSafeMovesTheDisplacedBindingAndAnswersWhatTheSlotHolds)
{
    struct Case {
        const char* name;
        // Runs in the loop just before the case's call, not when the table is built, so it works
        // on the slots that the previous cases left.
        std::function<void()> arrange;
        const char* verb;
        Value binding, player, alternate, profile;
        // The answer and the consumed flag are separate expectations. Both are true even when the
        // input is already in the slot and nothing is written.
        bool result, consumed;
        Lines traces;
        const char* slots; // select 0, refund 0, refund 1, cancel 1 of the player's keyboard_and_mouse
    };
    const std::string kbm = "profile=keyboard_and_mouse, verb=";
    // The cases share one player and must stay in this order, since each slots text includes the
    // earlier changes. Select 0 starts as the left button and refund 0 as the right; the third
    // case exchanges them. The last two cases store nothing and so expect the slots of the fourth.
    const Case cases[] = {
        {"no binding",
         [] {},
         "select",
         Real(5),
         Undefined(),
         Undefined(),
         Undefined(),
         false,
         false,
         {InputTrace("Warning! Value isn't a binding, ignoring")},
         "mouse button left, mouse button right, empty binding, empty binding"},
        {"the input already in the slot",
         [] {},
         "select",
         Mouse(1),
         Undefined(),
         Undefined(),
         Undefined(),
         true,
         true,
         {InputTrace("New binding (mouse button left) is the same as existing binding for " + kbm +
                     "select, alternate=0")},
         "mouse button left, mouse button right, empty binding, empty binding"},
        {"refund slot 0 into select slot 0",
         [] {},
         "select",
         Mouse(2),
         Undefined(),
         Undefined(),
         Undefined(),
         true,
         true,
         {InputTrace("Collision found in " + kbm + "refund, alternate=0"),
          InputTrace("Binding for profile \"keyboard_and_mouse\" verb \"select\" alternate 0 set to \"mouse button "
                     "right\""),
          InputTrace("Binding for profile \"keyboard_and_mouse\" verb \"refund\" alternate 0 set to \"mouse button "
                     "left\""),
          InputTrace("Binding for profile \"keyboard_and_mouse\" verb \"select\" alternate 0 set to \"mouse button "
                     "right\"")},
         "mouse button right, mouse button left, empty binding, empty binding"},
        {"two collisions: the first resolved",
         [this] {
             // Puts key 65 in two slots, so setting it on select 0 collides twice. Only refund 1,
             // the first one found, is resolved: it receives the right button that select held,
             // while cancel 1 keeps its A.
             Run(twl_Script_input_binding_set, "refund"_s, Key(65), Real(0), Real(1));
             Run(twl_Script_input_binding_set, "cancel"_s, Key(65), Real(0), Real(1));
             NewLines();
         },
         "select",
         Key(65),
         Undefined(),
         Undefined(),
         Undefined(),
         true,
         true,
         {InputTrace("Warning! More than one binding collision found, resolution may not be desirable"),
          InputTrace("Collision found in " + kbm + "refund, alternate=1"),
          InputTrace("Binding for profile \"keyboard_and_mouse\" verb \"select\" alternate 0 set to \"A\""),
          InputTrace("Binding for profile \"keyboard_and_mouse\" verb \"refund\" alternate 1 set to \"mouse button "
                     "right\""),
          InputTrace("Binding for profile \"keyboard_and_mouse\" verb \"select\" alternate 0 set to \"A\"")},
         "A, mouse button left, mouse button right, A"},
        {"no profile resolves: nothing stored, false, not consumed",
         [] {},
         "select",
         Key(66),
         Real(1),
         Undefined(),
         Undefined(),
         false,
         false,
         {InputTrace("Warning! Cannot test binding collisions, profile was <undefined>"),
          InputTrace("Warning! Cannot set binding, profile was <undefined>")},
         "A, mouse button left, mouse button right, A"},
        {"the profile refuses the kind: nothing stored, false, not consumed",
         [] {},
         "cancel",
         Button(kFace1),
         Undefined(),
         Undefined(),
         Undefined(),
         false,
         false,
         {InputTrace("Warning! Gamepad binding \"gamepad face south\" not supported for profile "
                     "\"keyboard_and_mouse\"")},
         "A, mouse button left, mouse button right, A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // An undefined player stands for player 0 in the script, so the flag is cleared and read
        // on the same player that the call addresses.
        const int player = c.player.IsUndefined() ? 0 : c.player.ToInt32();
        Fresh(player, c.verb);
        const Value result = Run(twl_Script_input_binding_set_safe, String(c.verb), c.binding, c.player, c.alternate,
                                 c.profile);
        EXPECT_TRUE(result == Bool(c.result));
        EXPECT_EQ(Consumed(player, c.verb), c.consumed);
        // The lines are compared in order. In a resolved collision, select is traced twice: once
        // in the exchange with the colliding slot and again as the final set.
        EXPECT_EQ(InputLines(NewLines()), c.traces);
        // Reads player 0 even when the case addresses player 1, which also shows that the call for
        // player 1 left player 0 alone.
        EXPECT_EQ(Label(0, "keyboard_and_mouse", "select", 0) + ", " + Label(0, "keyboard_and_mouse", "refund", 0) +
                      ", " + Label(0, "keyboard_and_mouse", "refund", 1) + ", " +
                      Label(0, "keyboard_and_mouse", "cancel", 1),
                  c.slots);
    }
    // Every argument is wrong here: a chord verb, a number as binding, player 4 and alternate 2.
    // The verb is reported, unlike in the get script, where the alternate comes before the verb.
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_binding_set_safe, "both"_s, Real(5), Real(4), Real(2)); }),
              InputError("\"both\" is a chord verb. Verbs passed to this function must be basic verb"))
        << "the verb first";
    // With a usable verb, the player index is reported ahead of the bad alternate and the value
    // that is no binding.
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_binding_set_safe, "select"_s, Real(5), Real(4), Real(2)); }),
              InputError("Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more "
                         "players"));
}

TEST_F(BindingSlots, RemoveSwapAndNames)
{
    // Only the verb is given, so this clears alternate 0 in player 0's current profile.
    Run(twl_Script_input_binding_remove, "select"_s);
    EXPECT_EQ(Label(0, "keyboard_and_mouse", "select", 0), "empty binding");

    // Both structs are kept in variables so that the swap can be checked by identity: it moves the
    // bindings themselves and makes no copies with equal labels.
    const Value south = Button(kFace1);
    const Value east = Button(kFace2);
    // Writes through the player's own method into "gamepad", while keyboard_and_mouse stays the
    // current profile.
    Do(Player(0), n___binding_set, "gamepad"_s, "select"_s, Real(0), south);
    Do(Player(0), n___binding_set, "gamepad"_s, "refund"_s, Real(1), east);
    NewLines();
    Run(twl_Script_input_binding_swap, "select"_s, Real(0), "refund"_s, Real(1), Undefined(), "gamepad"_s);
    EXPECT_TRUE(Slot(0, "gamepad", "select", 0) == east);
    EXPECT_TRUE(Slot(0, "gamepad", "refund", 1) == south);
    EXPECT_EQ(Label(0, "keyboard_and_mouse", "refund", 0), "mouse button right") << "the current profile untouched";
    // Both ends name the same slot, so the binding has to survive being read and written as source
    // and target at once.
    Run(twl_Script_input_binding_swap, "select"_s, Real(0), "select"_s, Real(0), Undefined(), "gamepad"_s);
    EXPECT_TRUE(Slot(0, "gamepad", "select", 0) == east) << "a slot swapped with itself";
    EXPECT_EQ(ErrorOf([&] {
                  Run(twl_Script_input_binding_swap, "select"_s, Real(0), "refund"_s, Real(0), Real(0), "custom"_s);
              }),
              InputError("Profile name \"custom\" doesn't exist"));

    struct Name {
        const char* name;
        Value value;
        const char* label;
    };
    // A value that is no binding gets a text here instead of an error, whereas the threshold and
    // gamepad scripts raise an error for the same number and plain struct.
    const Name names[] = {
        {"a number", Real(5), "not a binding"},
        {"a plain struct", Struct({}), "not a binding"},
        {"an empty binding", Run(twl_Script_input_binding_empty), "empty binding"},
        {"mouse button 1", Mouse(1), "mouse button left"},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(Run(twl_Script_input_binding_get_name, n.value).ToText(), n.label);
    }
}

TEST_F(BindingSlots, ABindingsThresholdsAreSnapshotsAndItsGamepadMustBeConnected)
{
    const Value stick = Run(twl_Script_input_binding_gamepad_axis, Real(gp_axislh), Bool(true));
    // Fetches a new snapshot on each call, so it reports what the binding holds at that moment. A
    // bound that is not set reads "undefined".
    const auto thresholds = [&] {
        const Value got = Run(twl_Script_input_binding_threshold_get, stick);
        return Get(got, n_mini).ToText() + " " + Get(got, n_maxi).ToText();
    };
    EXPECT_EQ(thresholds(), "undefined undefined");
    struct Case {
        const char* name;
        Value min, max;
        const char* got;
    };
    // All rows act on one binding. After "both" has stored 0.90 as maximum, "the minimum alone"
    // expects undefined there, so a set replaces both bounds. The last row shows that a minimum
    // above the maximum is stored unsorted.
    const Case cases[] = {
        {"both", Real(0.3), Real(0.9), "0.30 0.90"},
        {"the minimum alone", Real(0.3), Undefined(), "0.30 undefined"},
        {"kept in their order", Real(0.9), Real(0.3), "0.90 0.30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Run(twl_Script_input_binding_threshold_set, stick, c.min, c.max).IsUndefined());
        EXPECT_EQ(thresholds(), c.got);
    }
    Set(Run(twl_Script_input_binding_threshold_get, stick), n_mini, Real(0));
    EXPECT_EQ(thresholds(), "0.90 0.30") << "the snapshot changed, not the binding";

    // The binding is checked first in all three scripts, so the missing further arguments do not
    // matter. The message names the type of the refused value.
    for (CompiledFunction script : {twl_Script_input_binding_threshold_get, twl_Script_input_binding_threshold_set,
                                    twl_Script_input_binding_gamepad_set}) {
        EXPECT_EQ(ErrorOf([&] { Run(script, Real(5)); }), InputError("Parameter is not a binding (typeof=number)"));
        EXPECT_EQ(ErrorOf([&] { Run(script, Struct({})); }), InputError("Parameter is not a binding (typeof=struct)"));
    }

    // Only slot 0 gets a gamepad, which leaves index 3 as an empty slot for the calls below.
    ConnectPads(1);
    PutGamepad(0);
    const Value button = Button(kFace1);
    Run(twl_Script_input_binding_gamepad_set, button, Real(3));
    EXPECT_TRUE(Get(button, n___gamepad_index).IsUndefined()) << "an empty slot: no override";
    Run(twl_Script_input_binding_gamepad_set, button, Real(0));
    EXPECT_EQ(Get(button, n___gamepad_index).ToText() + " " + Get(button, n___gamepad_description).ToText(),
              "0 XInput STANDARD GAMEPAD");
    // Naming an empty slot does not clear an override: index 0 from the previous call stays.
    Run(twl_Script_input_binding_gamepad_set, button, Real(3));
    EXPECT_EQ(Get(button, n___gamepad_index).ToReal(), 0) << "the earlier override kept";
}

} // namespace
