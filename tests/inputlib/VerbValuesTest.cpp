// Verb values and the two-dimensional input of four verbs: keys held through the player tick,
// sticks as the readings an analogue binding leaves on the verb states, forced values through
// input_verb_set; the dead zone with equal thresholds, a player struct in place of the index, the
// shared result struct; the verb group lookup and the binding test.

#include "VerbsTestSupport.h"

#include <cmath>
#include <functional>
#include <iomanip>
#include <sstream>

#include "inputlib/verbs/InputVerbsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// A number to 4 places, without trailing zeros.
std::string Rounded(double number)
{
    // The result always has a decimal point until the end, so trimming zeros stops there and can't
    // eat into a whole number: "0.9500" becomes "0.95", and "10.0000" becomes "10." and then "10".
    std::ostringstream text;
    // A tiny negative such as -0.00001 rounds to minus zero; adding 0.0 turns that into plain
    // zero, so no sign is printed.
    text << std::fixed << std::setprecision(4) << (std::round(number * 10000) / 10000 + 0.0);
    std::string s = text.str();
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// The end of the message for a player index past the last one. The cases put "Player index too
// large (4" before it, so the number refused stands in the case itself.
const std::string kTooLarge = " must be less than 4)\nIncrease INPUT_MAX_PLAYERS to support more players";

// Turns the library's answers into text, so that one table of expected strings can hold numbers,
// booleans, undefined and error messages alike.
class VerbValues : public VerbsTest {
protected:
    // Runs a script and gives its result as text, or the error's message if it raised one.
    // Booleans are spelt out as "true" and "false", which keeps a script that returns false apart
    // from one that returns the number 0.
    template <class... A>
    std::string Ask(CompiledFunction check, const A&... args)
    {
        std::string answer;
        const std::string error = ErrorOf([&] {
            const Value value = Run(check, args...);
            answer = std::string(value.KindName()) == "bool" ? (bool(value) ? "true" : "false") : value.ToText();
        });
        // "(no error)" is ErrorOf's text for a run that went through; with any other text the
        // answer was never filled in, so the message is returned instead.
        return error == "(no error)" ? answer : error;
    }
    // input_xy of the four arrows as "x y", rounded to 4 places.
    template <class... A>
    std::string Xy(const A&... args)
    {
        // Both members are read and rounded at once, because a later input_xy call writes into the
        // same struct. The extra arguments follow the four verbs: first the player, then whether
        // the most recent of two opposing verbs wins.
        std::string answer;
        const std::string error = ErrorOf([&] {
            const Value xy = Run(twl_Script_input_xy, "left"_s, "right"_s, "up"_s, "down"_s, args...);
            const auto round = [](const Value& v) { return Rounded(v.ToReal()); };
            answer = round(Get(xy, n_x)) + " " + round(Get(xy, n_y));
        });
        return error == "(no error)" ? answer : error;
    }
    // A stick's reading on a verb state of player 0, as an analogue binding leaves it.
    static void Stick(const char* verb, double raw, double minimum = 0.3, double maximum = 0.95)
    {
        // Written straight to the state, so the reading counts in the next question without a
        // frame. The default thresholds, 0.3 and 0.95, are the ones behind the expected numbers of
        // the stick cases.
        const Value state = State(0, verb);
        Set(state, n_raw, Real(raw));
        Set(state, n_raw_analogue, Bool(true));
        Set(state, n_min_threshold, Real(minimum));
        Set(state, n_max_threshold, Real(maximum));
    }
};

TEST_F(VerbValues, AVerbsValueAndTheSumOfAnArray)
{
    // The chord is made before the frame that presses both its keys, so that frame's tick can
    // already find it held.
    Run(twl_Script_input_chord_create, "dash"_s, Undefined(), "jump"_s, "fire"_s);
    Frame({KeyDown(kKeyJump), KeyDown(kKeyFire)});
    struct Case {
        const char* name;
        std::function<std::string()> ask;
        std::string answer;
    };
    // The returned closure copies the verb and the player. It is called only after the table is
    // built, when the temporaries passed here are gone, so holding them by reference would leave
    // it dangling.
    const auto value = [this](const Value& verb, const Value& player) {
        return [=, this] { return Ask(twl_Script_input_value, verb, player); };
    };
    // An array adds up its verbs, going into nested arrays: [["jump"], "up"] is 1 + 0 = 1. One
    // unknown verb makes the whole question an error, even beside a held one.
    const Case before[] = {
        {"a held key", value("jump"_s, Undefined()), "1"},
        {"a key up", value("up"_s, Real(0)), "0"},
        {"two held", value(Array("jump"_s, "fire"_s), Real(0)), "2"},
        {"nested, one up", value(Array(Array("jump"_s), "up"_s), Real(0)), "1"},
        {"an empty array", value(Array(), Real(0)), "0"},
        {"a chord", value("dash"_s, Real(0)), "1"},
        {"player 1", value("jump"_s, Real(1)), "0"},
        {"player 4", value("jump"_s, Real(4)), InputError("Player index too large (4" + kTooLarge)},
        {"player -1", value("jump"_s, Real(-1)), InputError("Invalid player index provided (-1)")},
        {"unknown in an array", value(Array("jump"_s, "duck"_s), Real(0)), InputError("Verb not recognised (duck)")},
    };
    for (const Case& c : before) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.ask(), c.answer);
    }
    // Done after the loop, since consuming "jump" would change the answers expected above.
    Run(twl_Script_input_consume, "jump"_s);
    // A consumed verb asked for alone answers the boolean false, while a key that is simply up
    // gives the number 0.
    EXPECT_EQ(Ask(twl_Script_input_value, "jump"_s), "false") << "consumed, its key held";
    EXPECT_EQ(Ask(twl_Script_input_value, Array("jump"_s, "fire"_s)), "1") << "adds 0 in an array";
}

TEST_F(VerbValues, FourKeysAsOneVector)
{
    struct Step {
        const char* name;
        std::initializer_list<WindowMessage> messages;
        const char* xy;
        const char* recent;
    };
    // Each row lists only the keys that change; the others stay as the rows before left them, so
    // the order matters. Opposing keys cancel in xy, while in recent the later press wins. In the
    // last row right, down and up are held: down and up cancel to "1 0", but recent takes up, and
    // right with up, cut to length 1, is 0.7071 and -0.7071, y being negative upwards.
    const Step steps[] = {
        {"nothing", {}, "0 0", "0 0"},
        {"left and right in one frame", {KeyDown(kKeyLeft), KeyDown(kKeyRight)}, "0 0", "1 0"},
        {"right let go", {KeyUp(kKeyRight)}, "-1 0", "-1 0"},
        {"right again, pressed later", {KeyDown(kKeyRight)}, "0 0", "1 0"},
        {"left let go, down", {KeyUp(kKeyLeft), KeyDown(kKeyDown)}, "0.7071 0.7071", "0.7071 0.7071"},
        {"up too, pressed later", {KeyDown(kKeyUp)}, "1 0", "0.7071 -0.7071"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Frame(step.messages);
        EXPECT_EQ(Xy(), step.xy);
        EXPECT_EQ(Xy(Real(0), Bool(true)), step.recent);
    }
    // Right and down stay held, a diagonal of length 1 with 0.7071 on each axis.
    Frame({KeyUp(kKeyUp)});
    EXPECT_EQ(Rounded(Run(twl_Script_input_distance, "left"_s, "right"_s, "up"_s, "down"_s).ToReal()), "1");
    EXPECT_EQ(Rounded(Run(twl_Script_input_y, "left"_s, "right"_s, "up"_s, "down"_s).ToReal()), "0.7071");
    // Without down only right is left, so x grows back from 0.7071 to 1.
    Run(twl_Script_input_consume, "down"_s);
    EXPECT_EQ(Xy(), "1 0") << "a consumed verb gives nothing";
}

TEST_F(VerbValues, SticksAndTheirDeadZone)
{
    // The only frame of this test. The cases then write to the same states with no tick between,
    // so each reading lasts until a later case replaces it.
    Frame();
    struct Case {
        const char* name;
        std::function<void()> set;
        const char* xy;
    };
    // Between the thresholds the length is scaled by how far it has come from the lower to the
    // upper one: 0.6 gives 0.6 * (0.6 - 0.3) / 0.65 = 0.2769, and 0.8 gives 0.8 * 0.5 / 0.65 =
    // 0.6154. At 0.95 the factor reaches 1.
    const Case cases[] = {
        {"right at 0.2, inside the dead zone", [] { Stick("right", 0.2); }, "0 0"},
        {"right at 0.6", [] { Stick("right", 0.6); }, "0.2769 0"},
        {"right at 0.8", [] { Stick("right", 0.8); }, "0.6154 0"},
        {"right at 0.95", [] { Stick("right", 0.95); }, "0.95 0"},
        {"diagonal 0.9, 0.9: cut to length 1",
         [] {
             // The two readings make a length of about 1.27, which is cut to 1, leaving 0.7071 on
             // each axis.
             Stick("right", 0.9);
             Stick("down", 0.9);
         },
         "0.7071 0.7071"},
        {"a key on left overrides the stick",
         [] {
             // Right keeps its 0.9 from the case before, so the answer -1 shows that the key
             // replaces the stick and isn't added to it. The next case gets 0.9 * 0.6 / 0.65 =
             // 0.8308 from that same reading.
             Stick("down", 0);
             Set(State(0, "left"), n_raw, Real(1));
         },
         "-1 0"},
        {"the key's verb consumed: the stick again", [] { Set(State(0, "left"), n___inactive, Bool(true)); },
         "0.8308 0"},
        // Equal thresholds: no division by their difference, a step at the threshold.
        {"thresholds 0.5 and 0.5, stick at 0.4",
         [] {
             // Left's raw value is cleared so that only right's stick is measured from here on.
             Set(State(0, "left"), n_raw, Real(0));
             Stick("right", 0.4, 0.5, 0.5);
         },
         "0 0"},
        {"thresholds 0.5 and 0.5, stick at 0.5", [] { Stick("right", 0.5, 0.5, 0.5); }, "0.5 0"},
        {"thresholds 0.5 and 0.5, stick at 0.6", [] { Stick("right", 0.6, 0.5, 0.5); }, "0.6 0"},
        {"thresholds 0.6 and 0.4, stick at 0.5", [] { Stick("right", 0.5, 0.6, 0.4); }, "0.5 0"},
        {"thresholds 0.6 and 0.4, stick at 0.3", [] { Stick("right", 0.3, 0.6, 0.4); }, "0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        EXPECT_EQ(Xy(), c.xy);
    }
}

TEST_F(VerbValues, ThePlayerAndTheVerbsAreChecked)
{
    Frame({KeyDown(kKeyRight)});
    // A struct shaped like a player's, which is none: its text is short enough for the report.
    const Value plain = Struct({{n___verb_state_dict, Struct({})}});
    // The error quotes the refused struct as text, so the expected message needs the same text.
    const std::string plainText = Call(f_string, nullptr, nullptr, plain).ToText();
    struct Case {
        const char* name;
        std::function<std::string()> ask;
        std::string answer;
    };
    // Three of the unknown-verb cases hold a second unknown name, "dive", in a later place; the
    // message must name the earlier one, which pins the order of the checks.
    const Case cases[] = {
        {"player 0 by default", [&] { return Xy(); }, "1 0"},
        {"player 1", [&] { return Xy(Real(1)); }, "0 0"},
        {"player 0's struct", [&] { return Xy(Player(0)); }, "1 0"},
        {"another struct", [&] { return Xy(plain); }, InputError("Invalid player index provided (" + plainText + ")")},
        {"player 4", [&] { return Xy(Real(4)); }, InputError("Player index too large (4" + kTooLarge)},
        {"player -1", [&] { return Xy(Real(-1)); }, InputError("Invalid player index provided (-1)")},
        {"left unknown", [&] { return Ask(twl_Script_input_xy, "duck"_s, "right"_s, "up"_s, "dive"_s); },
         InputError("Left verb not recognised (duck)")},
        {"right unknown", [&] { return Ask(twl_Script_input_xy, "left"_s, "duck"_s, "dive"_s, "down"_s); },
         InputError("Right verb not recognised (duck)")},
        {"up unknown", [&] { return Ask(twl_Script_input_xy, "left"_s, "right"_s, "duck"_s, "dive"_s); },
         InputError("Up verb not recognised (duck)")},
        {"down unknown", [&] { return Ask(twl_Script_input_xy, "left"_s, "right"_s, "up"_s, "duck"_s); },
         InputError("Down verb not recognised (duck)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.ask(), c.answer);
    }
    const Value first = Run(twl_Script_input_xy, "left"_s, "right"_s, "up"_s, "down"_s);
    // Left and right are swapped, so the held right key now counts as left and x becomes -1; the
    // struct from the first call must show it.
    Run(twl_Script_input_xy, "right"_s, "left"_s, "up"_s, "down"_s);
    EXPECT_TRUE(Get(first, n_x) == Real(-1)) << "one result struct, overwritten by the next call";
}

TEST_F(VerbValues, TheXAndTheDirectionOfFourVerbs)
{
    struct Step {
        const char* name;
        std::initializer_list<WindowMessage> messages;
        const char* x;
        const char* direction;
    };
    // Keys carry over from row to row. The script's own number text has two places, hence 0.71 and
    // not 0.7071. Directions are degrees counted anticlockwise from right, so up is 90 and right
    // with down is 315; with no key there is no direction and the answer is undefined.
    const Step steps[] = {
        {"nothing", {}, "0", "undefined"},
        {"right", {KeyDown(kKeyRight)}, "1", "0"},
        {"right and down", {KeyDown(kKeyDown)}, "0.71", "315"},
        {"up alone", {KeyUp(kKeyRight), KeyUp(kKeyDown), KeyDown(kKeyUp)}, "0", "90"},
        {"left and up", {KeyDown(kKeyLeft)}, "-0.71", "135"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Frame(step.messages);
        EXPECT_EQ(Ask(twl_Script_input_x, "left"_s, "right"_s, "up"_s, "down"_s), step.x);
        EXPECT_EQ(Ask(twl_Script_input_direction, "left"_s, "right"_s, "up"_s, "down"_s), step.direction);
    }
    // Left and up are still held from the last row, so right now opposes left.
    Frame({KeyDown(kKeyRight)});
    EXPECT_EQ(Ask(twl_Script_input_x, "left"_s, "right"_s, "up"_s, "down"_s, Undefined(), Bool(true)), "0.71")
        << "most recent: right pressed last, up held";
    EXPECT_EQ(Ask(twl_Script_input_x, "left"_s, "right"_s, "up"_s, "down"_s, Real(4)),
              InputError("Player index too large (4" + kTooLarge));
}

TEST_F(VerbValues, ForcedValues)
{
    struct Step {
        const char* name;
        std::function<void()> act;
        const char* answers; // input_value, press, release of "jump" after the next frame
    };
    // All three questions read the state left by the same frame, so value, press and release must
    // fit together.
    const auto answers = [&] {
        return Ask(twl_Script_input_value, "jump"_s) + " " + Ask(twl_Script_input_check_pressed, "jump"_s) + " " +
               Ask(twl_Script_input_check_released, "jump"_s);
    };
    // A force lasts for one frame, and each row starts from the one before: the 1 of the first row
    // gives a release in the second, and 0.7 after that 0 is a new press. The cancelled force
    // gives a release because the row before had left 0.70.
    const Step steps[] = {
        {"forced to 1", [&] { Run(twl_Script_input_verb_set, "jump"_s, Real(1)); }, "1 true false"},
        {"not again: released", [] {}, "0 false true"},
        {"twice: the later wins",
         [&] {
             Run(twl_Script_input_verb_set, "jump"_s, Real(0.3));
             Run(twl_Script_input_verb_set, "jump"_s, Real(0.7), Real(0), Bool(false));
         },
         "0.70 true false"},
        {"undefined cancels a force of the frame",
         [&] {
             Run(twl_Script_input_verb_set, "jump"_s, Real(1));
             Run(twl_Script_input_verb_set, "jump"_s, Undefined());
         },
         "0 false true"},
        {"a verb the player lacks: nothing", [&] { Run(twl_Script_input_verb_set, "duck"_s, Real(1)); },
         "0 false false"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The force only waits on the verb's state until the next tick takes it up, so the act
        // must come before the frame.
        step.act();
        Frame();
        EXPECT_EQ(answers(), step.answers);
    }
    // No frame follows, so the forced value can still be read on player 1's state.
    Run(twl_Script_input_verb_set, "jump"_s, Real(1), Real(1));
    EXPECT_TRUE(Get(State(1, "jump"), n_force_value) == Real(1)) << "player 1's";
    EXPECT_TRUE(Get(State(0, "jump"), n_force_value).IsUndefined());
    EXPECT_EQ(Ask(twl_Script_input_verb_set, "jump"_s, Real(1), Real(4)),
              InputError("Player index too large (4" + kTooLarge));
    EXPECT_TRUE(Get(State(0, "jump"), n_force_value).IsUndefined()) << "nothing set";
}

TEST_F(VerbValues, GroupsAndBindings)
{
    // One chord and one combo are registered so that the group lookup has a verb of each kind to
    // refuse.
    Run(twl_Script_input_chord_create, "dash"_s, Undefined(), "jump"_s, "fire"_s);
    Run(twl_Script_input_combo_create, "spin"_s);
    struct Case {
        const char* name;
        std::function<std::string()> ask;
        std::string answer;
    };
    const auto group = [this](const char* verb) {
        return [=, this] { return Ask(twl_Script_input_verb_get_group, String(verb)); };
    };
    const auto isBinding = [this](const Value& value) {
        return [=, this] { return Ask(twl_Script_input_value_is_binding, value); };
    };
    const Value key = Run(twl_Script_input_binding_key, Real(kKeyJump));
    // The copy has every member of a real key binding with the same values, yet must be refused:
    // having the right members isn't enough to count as a binding.
    const Value lookAlike = Struct({});
    const Value names = Call(f_variable_struct_get_names, nullptr, nullptr, key);
    for (int32_t i = 0; i < Call(f_array_length, nullptr, nullptr, names).ToInt32(); ++i)
        SetByName(lookAlike, names.At(i), GetByName(key, names.At(i)));
    // The binding test answers with the numbers 1 and 0, not with booleans, which Ask would spell
    // out. An array holding a binding is not itself one.
    const Case cases[] = {
        {"a basic verb", group("jump"), "undefined"},
        {"a chord", group("dash"),
         InputError("\"dash\" is a chord verb. Verbs passed to this function must be basic verb")},
        {"a combo", group("spin"),
         InputError("\"spin\" is a combo verb. Verbs passed to this function must be basic verb")},
        {"no verb", group("duck"), InputError("Verb \"duck\" not recognised")},
        {"a key binding", isBinding(key), "1"},
        {"the empty binding", isBinding(Run(twl_Script_input_binding_empty)), "1"},
        {"a mouse button", isBinding(Run(twl_Script_input_binding_mouse_button, Real(1))), "1"},
        {"a gamepad axis", isBinding(Run(twl_Script_input_binding_gamepad_axis, Real(32769), Bool(false))), "1"},
        {"a look-alike struct", isBinding(lookAlike), "0"},
        {"a number", isBinding(Real(5)), "0"},
        {"a string", isBinding("key"_s), "0"},
        {"undefined", isBinding(Undefined()), "0"},
        {"an array", isBinding(Array(key)), "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.ask(), c.answer);
    }
}

} // namespace
