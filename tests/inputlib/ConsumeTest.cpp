// input_consume: one verb, an array (nested arrays walked, a verb the player lacks ending the call
// after the verbs before it), all of a player's verbs; a combo verb's combo starts over; the
// player index checked first.

#include "PlayerTestSupport.h"

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Fixture that works on the verb state structs directly: Fresh writes a known starting point, the
// consume call changes it, and Marks reads it back as text. It relies on the profiles giving
// players 0 and 1 the verbs select, refund and cancel.
class Consume : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        UseGameProfiles();
        NewLines();
    }
    static Value State(int player, const char* verb)
    {
        return GetByName(Get(Player(player), n___verb_state_dict), String(verb));
    }
    // "<consumed><previous held><inactive><toggle>" of each of select, refund and cancel.
    static std::string Marks(int player)
    {
        // An untouched verb after Fresh reads "0001" and a consumed one "1110", so consuming
        // select alone gives "1110 0001 0001". A space goes in only once there is text before it.
        std::string marks;
        for (const char* verb : {"select", "refund", "cancel"}) {
            const Value state = State(player, verb);
            marks += marks.empty() ? "" : " ";
            for (const Name* field : {&n___consumed, &n_previous_held, &n___inactive, &n___toggle_state})
                marks += bool(Get(state, *field)) ? "1" : "0";
        }
        return marks;
    }
    // Every verb of the player active, with a latched toggle.
    static void Fresh(int player)
    {
        for (const char* verb : {"select", "refund", "cancel"}) {
            const Value state = State(player, verb);
            for (const Name* field : {&n___consumed, &n_previous_held, &n___inactive}) Set(state, *field, Bool(false));
            // The toggle starts latched so that consuming has something to clear; starting from
            // false, a consume that left it alone would look the same.
            Set(state, n___toggle_state, Bool(true));
        }
    }
};

TEST_F(Consume, VerbsArraysAndAll)
{
    struct Case {
        const char* name;
        Value verb, player;
        const char* error;
        const char* marks; // of the player consumed
    };
    // In the failing array, select is consumed before "jump" throws, and cancel, which comes after
    // it, keeps "0001". The verbs already done are not rolled back.
    const Case cases[] = {
        {"one verb", "refund"_s, Undefined(), nullptr, "0001 1110 0001"},
        {"nested arrays", Array("select"_s, Array("cancel"_s)), Undefined(), nullptr, "1110 0001 1110"},
        {"a verb the player lacks ends the call", Array("select"_s, "jump"_s, "cancel"_s), Undefined(),
         "Verb not recognised (jump)", "1110 0001 0001"},
        {"an empty array", Array(), Undefined(), nullptr, "0001 0001 0001"},
        {"all of player 1's", Real(kAll), Real(1), nullptr, "1110 1110 1110"},
        {"index 4 first", "jump"_s, Real(4),
         "Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players",
         "0001 0001 0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Marks needs a player that exists, so both the omitted index and the refused 4 are
        // checked on player 0. The check on 1 - player works only while the rows stay with players
        // 0 and 1.
        const int player = c.player.IsUndefined() || c.player == Real(4) ? 0 : c.player.ToInt32();
        Fresh(0);
        Fresh(1);
        EXPECT_EQ(ErrorOf([&] { Run(twl_Script_input_consume, c.verb, c.player); }),
                  c.error ? InputError(c.error) : "(no error)");
        EXPECT_EQ(Marks(player), c.marks);
        EXPECT_EQ(Marks(1 - player), "0001 0001 0001") << "the other player untouched";
    }
}

TEST_F(Consume, AComboVerbsComboStartsOver)
{
    const Value press = Struct({{n___type, Real(0)}, {n___timeout, Real(20)}, {n___verb, "select"_s}});
    SetByName(GetGlobal(n___input_combo_verb_dict), "spin"_s, Struct({{n___phase_array, Array(press)}}));
    Do(Player(0), n___add_combo, "spin"_s);
    const Value combo = GetByName(Get(Player(0), n___combo_state_dict), "spin"_s);
    // Set by hand to stand for a combo under way. Any value but 0 would do, since the check is
    // that consuming returns it to 0.
    Set(combo, n___phase, Real(2));
    Run(twl_Script_input_consume, "spin"_s);
    EXPECT_EQ(Get(combo, n___phase).ToReal(), 0);
    EXPECT_TRUE(bool(Get(State(0, "spin"), n___consumed)));
}

} // namespace
