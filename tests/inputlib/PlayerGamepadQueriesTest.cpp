// Which gamepad a player or a binding uses and its type: the index conversions and checks (3.7,
// -0.5, -0.000005, 3.999995), a binding naming pad 2 or a slot past the array, the multidevice
// mode ignoring the binding, a value that is no binding refused.

#include "PlayerTestSupport.h"
#include "inputlib/databases/InputDatabasesInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// The player's pad comes from its sources, a binding's from the index written into it, and the
// source mode decides whether the binding counts.
class PlayerGamepadQueries : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        UseGameProfiles();
    }
    // Places a gamepad struct of the given type in the slot; the tests connect pads separately.
    static void TypedPad(int slot, const char* type) { Set(PutGamepad(slot), n_simple_type, String(type)); }
    // A new button binding for each call, so writing the slot number into it affects no other row.
    Value Naming(double slot)
    {
        const Value binding = Run(twl_Script_input_binding_gamepad_button, Real(32769));
        Set(binding, n___gamepad_index, Real(slot));
        return binding;
    }
};

// Begins after the index, which the case supplies as it is printed: "(4" or "(4.00".
const std::string kTooLarge = " must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players";

TEST_F(PlayerGamepadQueries, ThePlayersOrTheBindingsGamepad)
{
    EXPECT_TRUE(Run(twl_Script_input_player_get_gamepad) == Real(-1)) << "no arguments, no pad";
    EXPECT_EQ(Run(twl_Script_input_player_get_gamepad_type).ToText(), "unknown");
    // Slot 0 alone is connected. Slot 2 gets a typed struct without a connection, enough for a
    // binding that names it to report "ps4".
    ConnectPads(1);
    TypedPad(0, "xbox one");
    TypedPad(2, "ps4");
    Do(Player(0), n___source_add, GamepadSource(0));
    // Players 0 and 3 share pad 0, so the first two rows can succeed while player 1 has none.
    Do(Player(3), n___source_add, GamepadSource(0));
    struct Case {
        const char* name;
        Value index;
        Value binding;
        int64_t mode;
        std::string gamepad;
        std::string type;
    };
    // 3.7 is cut to 3; rounded, it would be 4 and refused. Slot 99 is returned as named, while its
    // type, having no pad to read, is "unknown". In multidevice mode even the string "x" passes,
    // which hotswap refuses in the next test.
    const Case cases[] = {
        {"3.7 is player 3", Real(3.7), Undefined(), kSourceModeHotswap, "0", "xbox one"},
        {"-0.000005 is player 0", Real(-0.000005), Undefined(), kSourceModeHotswap, "0", "xbox one"},
        {"player 1 has no pad", Real(1), Undefined(), kSourceModeHotswap, "-1", "unknown"},
        {"a binding naming pad 2, not connected", Real(1), Naming(2), kSourceModeHotswap, "2", "ps4"},
        {"a binding naming a slot past the array", Real(0), Naming(99), kSourceModeHotswap, "99", "unknown"},
        {"a binding without a pad", Real(0), Run(twl_Script_input_binding_gamepad_button, Real(32769)),
         kSourceModeHotswap, "0", "xbox one"},
        {"multidevice ignores the binding", Real(0), Naming(2), kSourceModeMultidevice, "0", "xbox one"},
        {"multidevice ignores a value that is no binding", Real(0), "x"_s, kSourceModeMultidevice, "0", "xbox one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each row, since the mode is a global that outlives the row.
        SetGlobal(n___input_source_mode, Int64(c.mode));
        EXPECT_EQ(Run(twl_Script_input_player_get_gamepad, c.index, c.binding).ToText(), c.gamepad);
        EXPECT_EQ(Run(twl_Script_input_player_get_gamepad_type, c.index, c.binding).ToText(), c.type);
    }
}

TEST_F(PlayerGamepadQueries, RefusedIndicesAndValues)
{
    struct Case {
        const char* name;
        Value index;
        Value binding;
        std::string error;
    };
    // The limits allow for a tiny difference: -0.5 is refused although cutting it would give 0,
    // while -0.000005 passed above. 3.999995 counts as 4 and is printed as 4.00.
    const Case cases[] = {
        {"-0.5", Real(-0.5), Undefined(), "Invalid player index provided (-0.50)"},
        {"4", Real(4), Undefined(), "Player index too large (4" + kTooLarge},
        {"3.999995", Real(3.999995), Undefined(), "Player index too large (4.00" + kTooLarge},
        {"a number as the binding", Real(0), Real(5), "Parameter is not a binding (typeof=number)"},
        {"a string as the binding", Real(0), "x"_s, "Parameter is not a binding (typeof=string)"},
    };
    // The last two rows need a mode in which the binding is looked at; in multidevice mode they
    // would raise nothing.
    SetGlobal(n___input_source_mode, Int64(kSourceModeHotswap));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both queries have to refuse with the same text, so the checks must agree whether the
        // index or the type is asked for.
        for (CompiledFunction query : {twl_Script_input_player_get_gamepad, twl_Script_input_player_get_gamepad_type})
            EXPECT_EQ(ErrorOf([&] { Run(query, c.index, c.binding); }), InputError(c.error));
    }
}

} // namespace
