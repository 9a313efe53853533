// Collisions of a binding with a player's profile (records in verb then slot order, the verb
// tested among them; verb groups; gamepads in the multidevice mode; no profile to test) and the
// A/B swap of the default profiles (once per struct, relabelled, so the collision test sees the
// button a binding now stands for; back; no argument).

#include "PlayerTestSupport.h"

using namespace twl;
using namespace inputlib;

namespace {

// The two buttons that the A/B swap exchanges. Their labels in these tests are face south for the
// first and face east for the second.
constexpr double kFace1 = 32769;
constexpr double kFace2 = 32770;

// Fixture for tests that put bindings into profiles and read collisions back as text. Store goes
// through the player's own method and skips the public checks, so a test can lay out slots for
// whichever player it needs.
class BindingCollisions : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        UseGameProfiles();
        // The collision test looks the verb up here by name, so an empty struct is enough to make
        // "both" count as a chord verb.
        SetByName(GetGlobal(n___input_chord_verb_dict), "both"_s, Struct({}));
        // Gives a current profile to player 0 alone. Player 1 is left without one, which the test
        // of the missing profile depends on.
        Do(Player(0), n___profile_set, "keyboard_and_mouse"_s);
        // Discards the traces of the setup, so that a later NewLines returns what the test itself
        // caused.
        NewLines();
    }
    static Value Key(double code) { return Call(twl_Script_input_binding_key, nullptr, nullptr, Real(code)); }
    static Value Button(double control)
    {
        return Call(twl_Script_input_binding_gamepad_button, nullptr, nullptr, Real(control));
    }
    static void Store(int player, const char* profile, const char* verb, double alternate, const Value& binding)
    {
        CallMember(Player(player), n___binding_set, nullptr, String(profile), String(verb), Real(alternate), binding);
    }
    // The records of input_binding_test_collisions as "verb alternate, ...".
    std::string Collisions(const char* verb, const Value& binding, const Value& player = Undefined(),
                           const Value& profile = Undefined())
    {
        // Arguments left out arrive as undefined, which selects player 0 and that player's current
        // profile.
        const Value records = Run(twl_Script_input_binding_test_collisions, String(verb), binding, player, profile);
        std::string text;
        const int count = Call(f_array_length, nullptr, nullptr, records).ToInt32();
        // Two records become "select 0, refund 1" and an empty array becomes an empty text, so a
        // single comparison covers verbs, slots, count and order.
        for (int i = 0; i < count; ++i) {
            const Value record = records.At(Real(i));
            text += (i ? ", " : "") + Get(record, n_verb).ToText() + " " + Get(record, n_alternate).ToText();
        }
        return text;
    }
    // Reads from the default player's gamepad profile, the place the swap test writes to, and
    // returns the stored struct itself so that identity can be compared.
    static Value DefaultSlot(const char* verb, double alternate)
    {
        return GetByName(GetByName(Get(DefaultPlayer(), n___profiles_dict), "gamepad"_s), String(verb))
            .At(Real(alternate));
    }
};

TEST_F(BindingCollisions, RecordsComeInVerbThenSlotOrder)
{
    // Afterwards key 65 sits in select 0 and refund 1, and key 66 in select 1 and cancel 0. Refund
    // is stored before select on purpose: records that followed the order of storing would then
    // come out as "refund 1, select 0".
    Store(0, "keyboard_and_mouse", "refund", 1, Key(65));
    Store(0, "keyboard_and_mouse", "select", 0, Key(65));
    Store(0, "keyboard_and_mouse", "cancel", 0, Key(66));
    Store(0, "keyboard_and_mouse", "select", 1, Key(66));
    NewLines();
    // The rows share state and must stay in this order. The fourth puts select in "menu" and
    // refund in "play", and those groups still hold for the fifth and sixth. In the sixth, key 66
    // is in select 1 and cancel 0, but refund is now compared within "play", so cancel 0 alone
    // remains. The last row clears the groups, and cancel's slot 1 is the one slot that matches an
    // empty binding.
    struct Case {
        const char* name;
        const char* verb;
        Value binding;
        std::function<void()> arrange;
        const char* records;
    };
    const Case cases[] = {
        {"the verb itself first, then refund's slot 1", "cancel", Key(65), [] {}, "select 0, refund 1"},
        {"the verb's own slot 1", "select", Key(66), [] {}, "select 1, cancel 0"},
        {"no collision: an empty array", "select", Key(67), [] {}, ""},
        {"select in a group: refund in another is passed over, cancel of none is not", "select", Key(65),
         [] {
             SetByName(GetGlobal(n___input_verb_to_group_dict), "select"_s, "menu"_s);
             SetByName(GetGlobal(n___input_verb_to_group_dict), "refund"_s, "play"_s);
         },
         "select 0"},
        {"a verb of no group collides with every group", "cancel", Key(65), [] {}, "select 0, refund 1"},
        {"the same group collides, another does not", "refund", Key(66),
         [] { SetByName(GetGlobal(n___input_verb_to_group_dict), "cancel"_s, "play"_s); }, "cancel 0"},
        {"an empty binding meets the empty slot", "refund", Run(twl_Script_input_binding_empty),
         [] { SetGlobal(n___input_verb_to_group_dict, Struct({})); }, "cancel 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the call, since the groups are read when the collisions are tested. The
        // bindings were already built with the table and do not depend on it.
        c.arrange();
        EXPECT_EQ(Collisions(c.verb, c.binding), c.records);
    }
    // Covers every row at once: testing for collisions traces nothing, whether or not one is
    // found.
    EXPECT_EQ(NewLines(), Lines{});
}

TEST_F(BindingCollisions, GamepadsCountOnlyInTheMultideviceMode)
{
    // Two separate structs for the same button. They differ in the gamepad index alone, so that
    // index decides whether they collide.
    const Value first = Button(kFace1);
    const Value second = Button(kFace1);
    Set(first, n___gamepad_index, Real(0));
    Set(second, n___gamepad_index, Real(1));
    Store(0, "gamepad", "select", 0, first);
    struct Case {
        const char* name;
        int64_t mode;
        Value gamepad; // the stored binding's
        const char* records;
    };
    // The tested binding stays on pad 1 while the stored one moves. In the multidevice mode 0
    // against 1 is no collision, 1 against 1 is, and an undefined index matches any pad. In the
    // hot-swap mode the indices are ignored, so 0 against 1 collides.
    const Case cases[] = {
        {"multidevice, pads 0 and 1", kSourceModeMultidevice, Real(0), ""},
        {"multidevice, the same pad", kSourceModeMultidevice, Real(1), "select 0"},
        {"multidevice, the stored binding on no pad", kSourceModeMultidevice, Undefined(), "select 0"},
        {"hot-swap, pads 0 and 1", kSourceModeHotswap, Real(0), "select 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetGlobal(n___input_source_mode, Int64(c.mode));
        // Changes the binding already in the slot: the profile holds this struct itself, so it
        // need not be stored again for each row.
        Set(first, n___gamepad_index, c.gamepad);
        EXPECT_EQ(Collisions("refund", second, Real(0), "gamepad"_s), c.records);
    }
    // The mirror of the third row: the stored binding is now on pad 0 and the tested one on none.
    // An undefined index on either side lets the two collide.
    Set(second, n___gamepad_index, Undefined());
    Set(first, n___gamepad_index, Real(0));
    SetGlobal(n___input_source_mode, Int64(kSourceModeMultidevice));
    EXPECT_EQ(Collisions("refund", second, Real(0), "gamepad"_s), "select 0") << "the tested binding on no pad";
}

TEST_F(BindingCollisions, TheChecksAndAPlayerWithoutAProfile)
{
    struct Case {
        const char* name;
        const char* verb;
        Value binding, player, profile;
        const char* error;
    };
    // Some rows carry two faults, and the error tells which check comes first. "jump" with player
    // 4 reports the verb, so verbs are checked before the index; "custom" with the number 5
    // reports the profile, so profiles are checked before the binding.
    const Case cases[] = {
        {"a chord verb", "both", Key(65), Undefined(), Undefined(),
         "\"both\" is a chord verb. Verbs passed to this function must be basic verb"},
        {"no verb before the index", "jump", Key(65), Real(4), Undefined(), "Verb \"jump\" not recognised"},
        {"index 4", "select", Key(65), Real(4), Undefined(),
         "Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players"},
        {"a missing profile before the binding", "select", Real(5), Undefined(), "custom"_s,
         "Profile name \"custom\" doesn't exist"},
        {"no binding", "select", Real(5), Undefined(), Undefined(), "Value provided is not a binding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { Collisions(c.verb, c.binding, c.player, c.profile); }), InputError(c.error));
    }
    // A player without a current profile is no error: the call returns an empty array and warns.
    // As the traces are read just after, the check also shows that the refused calls above traced
    // nothing.
    EXPECT_EQ(Collisions("select", Key(65), Real(1)), "");
    EXPECT_EQ(NewLines(), Lines{InputTrace("Warning! Cannot test binding collisions, profile was <undefined>")});
    EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_verb_get_group, "jump"_s); }),
              InputError("Verb \"jump\" not recognised"));
    // A known verb without a group gives undefined, while an unknown one raises an error.
    EXPECT_TRUE(Run(twl_Script_input_verb_get_group, "select"_s).IsUndefined());
}

TEST_F(BindingCollisions, TheSwapExchangesEachFaceButtonOnceAndRelabelsIt)
{
    // This one struct goes into both select 0 and cancel 0. The swap has to change it once:
    // exchanging it again on reaching cancel 0 would turn face 2 back into face 1.
    const Value south = Button(kFace1);
    const Value east = Button(kFace2);
    // A stick binding beside the buttons. Its label must stay the same through every step, since
    // the swap concerns the two face buttons.
    const Value stick = Run(twl_Script_input_binding_gamepad_axis, Real(gp_axislh), Bool(true));
    const Value template_ = DefaultPlayer();
    Do(template_, n___binding_set, "gamepad"_s, "select"_s, Real(0), south);
    Do(template_, n___binding_set, "gamepad"_s, "refund"_s, Real(0), east);
    Do(template_, n___binding_set, "gamepad"_s, "cancel"_s, Real(0), south);
    Do(template_, n___binding_set, "gamepad"_s, "cancel"_s, Real(1), stick);
    NewLines();
    const std::string aToB = "Swapping A/X -> B/O for profile \"gamepad\", verb \"";
    const std::string bToA = "Swapping B/O -> A/X for profile \"gamepad\", verb \"";
    // Two traces for three button slots: cancel 0 holds the struct already exchanged under select
    // 0, so it produces no line of its own.
    const Lines exchanged = {InputTrace(aToB + "select\", alternate 0"), InputTrace(bToA + "refund\", alternate 0")};
    const Lines back = {InputTrace(bToA + "select\", alternate 0"), InputTrace(aToB + "refund\", alternate 0")};
    // Labels in the order select 0, refund 0, cancel 0, cancel 1. The first and third change
    // together because they are the same struct.
    const char* swappedLabels = "gamepad face east, gamepad face south, gamepad face east, gamepad thumbstick l left";
    const char* plainLabels = "gamepad face south, gamepad face east, gamepad face south, gamepad thumbstick l left";
    struct Step {
        const char* name;
        std::function<void()> act;
        Lines traces;
        const char* labels;
        const char* eastCollides; // where a new face2 binding collides in player 0's copy
    };
    // Each step starts from the state the one before it left. Repeating true changes nothing, and
    // false restores the buttons. Leaving the argument out then passes undefined, which differs
    // from the stored false and so triggers an exchange, not a reset.
    const Step steps[] = {
        {"true", [&] { Run(twl_Script_input_swap_gamepad_ab, Bool(true)); }, exchanged, swappedLabels,
         "select 0, cancel 0"},
        {"true again: nothing",
         [&] { Run(twl_Script_input_swap_gamepad_ab, Bool(true)); },
         {},
         swappedLabels,
         "select 0, cancel 0"},
        {"false: back", [&] { Run(twl_Script_input_swap_gamepad_ab, Bool(false)); }, back, plainLabels, "refund 0"},
        {"no argument: undefined differs from false", [&] { Run(twl_Script_input_swap_gamepad_ab); }, exchanged,
         swappedLabels, "select 0, cancel 0"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(InputLines(NewLines()), step.traces);
        std::string labels;
        for (const auto& [verb, alternate] : {std::pair{"select", 0}, {"refund", 0}, {"cancel", 0}, {"cancel", 1}})
            labels += (labels.empty() ? "" : ", ") + Get(DefaultSlot(verb, alternate), n___label).ToText();
        EXPECT_EQ(labels, step.labels);
        // The test wrote to the default player alone, yet player 0's collisions follow the swap.
        // Swapped, face 2 is found in select and cancel; swapped back, in refund. The comparison
        // therefore uses the button and not just the label.
        EXPECT_EQ(Collisions("refund", Button(kFace2), Real(0), "gamepad"_s), step.eastCollides);
    }
    // The setting keeps the argument as it was given, so the last call leaves undefined here and
    // not a boolean.
    EXPECT_TRUE(GetGlobal(n___input_swap_ab).IsUndefined());
    // The swap rewrites the button inside the binding and leaves the slot pointing to the same
    // struct, so code that holds the binding sees the change.
    EXPECT_TRUE(DefaultSlot("cancel", 0) == south) << "the struct itself changed";
}

} // namespace
