// A player's gyro settings from the game's side: switching gyro aiming (the extent measured only
// when it goes on), the parameters' one shared record, and setting any subset of them for one
// player or for all, with the index checks of all four functions.

#include "PlayerTestSupport.h"

#include <functional>

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Fixture that turns a player's settings into one line of text, so that a whole record can be
// compared in a single check. ParamsOf has the getter fill the record and Params joins its five
// members in a fixed order: "1 0 2 -2 undefined" is axis x 1, axis y 0, sensitivities 2 and -2, no
// gamepad.
class GyroSettings : public PlayerTest {
protected:
    static std::string Params(const Value& params)
    {
        std::string text;
        for (const Name* member : {&n_axis_x, &n_axis_y, &n_sensitivity_x, &n_sensitivity_y, &n_gamepad})
            text += (text.empty() ? "" : " ") + Call(f_string, nullptr, nullptr, Get(params, *member)).ToText();
        return text;
    }
    // The record becomes text at once, because the next call of the getter refills the same one.
    std::string ParamsOf(int player) { return Params(Run(twl_Script_input_gyro_params_get, Real(player))); }
};

const std::string kTooLarge =
    "Player index too large (4 must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players";

TEST_F(GyroSettings, SwitchingTheGyroMeasuresOnlyWhenItGoesOn)
{
    // An undefined index means player 0 and 2.5 lands on player 2; the player member names the one
    // whose fields are then checked.
    struct Case {
        const char* name;
        Value state, index;
        int player;
        bool measured;
    };
    const Case cases[] = {
        {"on", Bool(true), Undefined(), 0, true},
        {"off keeps the extent", Bool(false), Real(0), 0, false},
        {"a true state stored as given", Real(1), Real(2.5), 2, true},
        {"no state: undefined, not measured", Undefined(), Real(3), 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value player = Player(c.player);
        // Both extents start at -7 in each row, so any other number afterwards shows a
        // measurement. Without this the "off" row would still see what the "on" row had measured
        // for the same player 0.
        Set(player, n___gyro_screen_width, Real(-7));
        Set(player, n___gyro_screen_height, Real(-7));
        EXPECT_TRUE(Run(twl_Script_input_gyro_enabled_set, c.state, c.index).IsUndefined());
        // Type names are compared, since Real(1) has to come back as a number and not as a Bool.
        EXPECT_EQ(Call(f_typeof, nullptr, nullptr, Run(twl_Script_input_gyro_enabled_get, Real(c.player))).ToText(),
                  Call(f_typeof, nullptr, nullptr, c.state).ToText());
        EXPECT_EQ(Get(player, n___gyro_screen_width) != Real(-7), c.measured);
        EXPECT_EQ(Get(player, n___gyro_screen_height) != Real(-7), c.measured);
    }
    // Player 1 is the one no row above touches.
    EXPECT_TRUE(Run(twl_Script_input_gyro_enabled_get, Real(1)) == Bool(false)) << "a fresh player's";
}

TEST_F(GyroSettings, AnyOfTheParametersChangeForOnePlayerOrAll)
{
    EXPECT_EQ(ParamsOf(0), "1 0 2 -2 undefined") << "a fresh player's";
    struct Case {
        const char* name;
        std::function<Value()> set;
        const char* players[4];
    };
    // Builds a call for the loop to run later. The arguments are copied into the closure, as they
    // are gone once this lambda returns. Their order is axis x, axis y, sensitivity x, sensitivity
    // y, player index, gamepad; an undefined one leaves its member alone.
    const auto set = [&](auto... args) { return [=, this] { return Run(twl_Script_input_gyro_params_set, args...); }; };
    const Value u = Undefined();
    const char* fresh = "1 0 2 -2 undefined";
    // The rows build on one another, so their order matters. The row for every player takes player
    // 1 from "1 0 0.50 -2 2" to "1 7 0.50 -2 1": axis y and gamepad are replaced, the sensitivity
    // set one row earlier stays.
    const Case cases[] = {
        {"nothing given, nothing changed", set(), {fresh, fresh, fresh, fresh}},
        {"the axes of player 0", set(Real(2), Real(1.0)), {"2 1 2 -2 undefined", fresh, fresh, fresh}},
        {"a sensitivity of player 3",
         set(u, u, u, Real(4), Real(3)),
         {"2 1 2 -2 undefined", fresh, fresh, "1 0 2 4 undefined"}},
        {"the gamepad comes after the player index",
         set(u, u, Real(0.5), u, Real(1), Real(2)),
         {"2 1 2 -2 undefined", "1 0 0.50 -2 2", fresh, "1 0 2 4 undefined"}},
        {"every player",
         set(u, Real(7), u, u, Real(kAll), Real(1)),
         {"2 7 2 -2 1", "1 7 0.50 -2 1", "1 7 2 -2 1", "1 7 2 4 1"}},
        {"stored as given", set("x"_s, u, u, u, Real(2.9)), {"2 7 2 -2 1", "1 7 0.50 -2 1", "x 7 2 -2 1", "1 7 2 4 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.set().IsUndefined());
        // All four players are read after each row, which catches a change that spills over to
        // another player.
        for (int p = 0; p < 4; ++p) EXPECT_EQ(ParamsOf(p), c.players[p]) << p;
    }
    const Value record = Run(twl_Script_input_gyro_params_get);
    EXPECT_TRUE(Run(twl_Script_input_gyro_params_get, Real(1)) == record) << "one record, filled again";
    // The record was fetched before player 1 was asked for, yet it now reads as player 1's.
    EXPECT_EQ(Params(record), "1 7 0.50 -2 1");
    EXPECT_EQ(MemberNames(record),
              (std::set<std::string>{"axis_x", "axis_y", "sensitivity_x", "sensitivity_y", "gamepad"}));
}

TEST_F(GyroSettings, EachFunctionChecksItsPlayerIndex)
{
    struct Call_ {
        const char* name;
        std::function<Value(const Value&)> call;
        bool all; // -3 means every player
    };
    const Call_ calls[] = {
        {"enabled get", [&](const Value& i) { return Run(twl_Script_input_gyro_enabled_get, i); }, false},
        {"enabled set", [&](const Value& i) { return Run(twl_Script_input_gyro_enabled_set, Bool(true), i); }, false},
        {"params get", [&](const Value& i) { return Run(twl_Script_input_gyro_params_get, i); }, false},
        {"params set",
         [&](const Value& i) {
             // The index is the fifth argument here; the 9 on axis x marks each player the call
             // reaches.
             return Run(twl_Script_input_gyro_params_set, Real(9), Undefined(), Undefined(), Undefined(), i);
         },
         true},
    };
    for (const Call_& c : calls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { c.call(Real(-1)); }), InputError("Invalid player index provided (-1)"));
        EXPECT_EQ(ErrorOf([&] { c.call(Real(4)); }), InputError(kTooLarge));
        EXPECT_EQ(ErrorOf([&] { c.call(Real(kAll)); }),
                  c.all ? "(no error)" : InputError("Invalid player index provided (-3)"));
    }
    // This 9 comes from the -3 call, the one call in the table that is accepted.
    EXPECT_EQ(ParamsOf(3), "9 0 2 -2 undefined");
    EXPECT_TRUE(Run(twl_Script_input_gyro_enabled_get, Real(0)) == Bool(false)) << "refused calls changed nothing";
}

} // namespace
