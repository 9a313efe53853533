// The four trigger effect kinds on fake slots: their parameters in device steps, the statics their
// values share, the console call each makes with the player's strength, and the state each reads
// off the trigger's value (a pad's left trigger mapped to a half axis of the fake pad, read
// through input_gamepad_value); then the re-apply of a player's remembered effects and the stop
// of a gamepad's triggers, and the four public makers.

#include "GamepadDeviceTestSupport.h"

#include "inputlib/haptics/InputHapticsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Each fake console call as one line of text, in call order. It stands outside the fixture because
// the fakes are plain functions that cannot reach a fixture's members; SetUp empties it so that no
// call of an earlier test is seen.
Lines s_console;

// Formats the arguments with the runtime's own string function, so a number reads as a script
// would print it: a whole 5 gives "5" and a fraction would show its decimals. No arguments give an
// empty text.
std::string Joined(int argc, RValue* args)
{
    std::string text;
    for (int i = 0; i < argc; ++i)
        text += (i > 0 ? "," : "") + Call(f_string, nullptr, nullptr, Value::CopyOf(&args[i])).ToText();
    return text;
}

// The body uses argc, args and result, names that TWL_BUILTIN's parameter list supplies. The -1 it
// returns is what the strength test looks for as the result of the effect's own method.
#define CONSOLE_FAKE(Name, text)                                                                                       \
    TWL_BUILTIN(Name)                                                                                                  \
    {                                                                                                                  \
        s_console.push_back(std::string(text) + "(" + Joined(argc, args) + ")");                                       \
        RValue_MakeReal(result, -1);                                                                                   \
    }
CONSOLE_FAKE(F_Off, "off")
CONSOLE_FAKE(F_Feedback, "feedback")
CONSOLE_FAKE(F_Weapon, "weapon")
CONSOLE_FAKE(F_Vibration, "vibration")

std::string Text(const Value& value)
{
    return Call(f_string, nullptr, nullptr, value).ToText();
}

// "value, ..." of the effect's parameters, in their order.
std::string Params(const Value& effect)
{
    // The names are collected first so that a parameter the effect does not have is skipped rather
    // than read. An effect without parameters, such as off, gives an empty text.
    const Value params = Get(effect, n___params);
    const std::set<std::string> names = MemberNames(params);
    std::string text;
    for (const char* name : {"position", "start_position", "end_position", "strength", "amplitude", "frequency"}) {
        if (names.count(name) == 0) continue;
        text += (text.empty() ? "" : ", ") + Text(GetByName(params, String(name)));
    }
    // No kind has more than three parameters, so a fourth member adds a suffix that no expected
    // text contains, and the comparison fails.
    return text + (names.size() > 3 ? " and more" : "");
}

// Puts recording fakes in place of the four console functions for the length of a test, so an
// effect can be applied without a console and the call compared as text.
class TriggerEffects : public GamepadDeviceTest {
protected:
    void SetUp() override
    {
        GamepadDeviceTest::SetUp();
        s_console.clear();
        const std::pair<const char*, BuiltinFunction> fakes[] = {
            {"ps5_gamepad_set_trigger_effect_off", F_Off},
            {"ps5_gamepad_set_trigger_effect_feedback", F_Feedback},
            {"ps5_gamepad_set_trigger_effect_weapon", F_Weapon},
            {"ps5_gamepad_set_trigger_effect_vibration", F_Vibration},
        };
        // The fixture owns the replacements because they have to outlast SetUp and stay in force
        // while the test body runs.
        for (const auto& [name, fake] : fakes) m_console.push_back(std::make_unique<ScopedBuiltin>(name, fake));
    }
    void TearDown() override
    {
        // The fakes go before the base class tears down, the reverse of the order in SetUp, where
        // they were added on top of a finished base.
        m_console.clear();
        GamepadDeviceTest::TearDown();
    }
    // Picks the constructor call by the number of arguments: none for off, two for feedback, three
    // for weapon and vibration. Other sizes are not allowed, since the default branch reads three
    // entries.
    Value Make(CompiledFunction kind, const std::vector<Value>& args)
    {
        switch (args.size()) {
        case 0:
            return New(kind, Caller(), nullptr);
        case 2:
            return New(kind, Caller(), nullptr, args[0], args[1]);
        default:
            return New(kind, Caller(), nullptr, args[0], args[1], args[2]);
        }
    }
    // Hands over the recorded calls and leaves the list empty, so each case compares just the
    // calls made since the last take.
    static Lines TakeConsole() { return std::exchange(s_console, {}); }

private:
    std::vector<std::unique_ptr<ScopedBuiltin>> m_console;
};

constexpr CompiledFunction kOffKind = twl_Script___input_class_trigger_effect_off;
constexpr CompiledFunction kFeedbackKind = twl_Script___input_class_trigger_effect_feedback;
constexpr CompiledFunction kWeaponKind = twl_Script___input_class_trigger_effect_weapon;
constexpr CompiledFunction kVibrationKind = twl_Script___input_class_trigger_effect_vibration;

TEST_F(TriggerEffects, EachKindHoldsItsParametersInDeviceSteps)
{
    StartOn(kOsWindows);
    struct Case {
        const char* name;
        CompiledFunction kind;
        std::vector<Value> args;
        std::string params;
        const char* modeName;
        int64_t mode;
    };
    // Positions are scaled by 10 and strengths by 8, then clamped: a position of 1 becomes 10 and
    // ends at 9, an amplitude of 2 becomes 16 and ends at 8. Frequency is scaled by 255, so 0.5
    // gives 127.50. A weapon's end is held to the start as passed, not to the start after its
    // raise to 2: that is why 0 and 0 give "2, 0".
    const Case cases[] = {
        {"off", kOffKind, {}, "", "off", 0},
        {"feedback, unrounded", kFeedbackKind, {Real(0.55), Real(1)}, "5.50, 8", "feedback", 1},
        {"feedback at the end of travel", kFeedbackKind, {Real(1), Real(1)}, "9, 8", "feedback", 1},
        {"feedback below its ranges", kFeedbackKind, {Real(-1), Real(-1)}, "0, 0", "feedback", 1},
        {"weapon: the start raised to 2, the end below it",
         kWeaponKind,
         {Real(0), Real(0), Real(0.5)},
         "2, 0, 4",
         "weapon",
         2},
        {"weapon: the end raised to the start", kWeaponKind, {Real(0.5), Real(0.3), Real(1)}, "5, 5, 8", "weapon", 2},
        {"weapon: both at their ceilings", kWeaponKind, {Real(0.9), Real(1), Real(1)}, "7, 8, 8", "weapon", 2},
        {"vibration", kVibrationKind, {Real(-1), Real(2), Real(0.5)}, "0, 8, 127.50", "vibration", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value effect = Make(c.kind, c.args);
        EXPECT_EQ(Params(effect), c.params);
        EXPECT_EQ(Get(effect, n___mode_name).ToText(), c.modeName);
        const Value mode = Get(effect, n___mode);
        // The kind is checked apart from the number, because ToInt64 alone could not tell an int64
        // from a real of the same value.
        EXPECT_STREQ(mode.KindName(), "int64");
        EXPECT_EQ(mode.ToInt64(), c.mode);
        // A second effect from the same arguments separates what is shared from what is not.
        // Structs compare by identity here, so two parameter structs with equal contents still
        // count as different.
        const Value again = Make(c.kind, c.args);
        EXPECT_TRUE(Get(effect, n___apply_ps5) == Get(again, n___apply_ps5)) << "one shared method";
        EXPECT_TRUE(Get(effect, n___steam_get_state) == Get(again, n___steam_get_state));
        EXPECT_FALSE(Get(effect, n___params) == Get(again, n___params)) << "parameters of its own";
    }
    // Asks just for some error; the text is left open, as it belongs to the runtime's arithmetic
    // and not to the library.
    EXPECT_NE(ThrownMessageOf([&] {
                  Make(kFeedbackKind, {Undefined(), Real(1)});
              }),
              "(no error)")
        << "a missing argument raises the multiplication's error";
}

TEST_F(TriggerEffects, TheConsoleCallTakesTheStrengthScaledForTheCallOnly)
{
    StartOn(kOsWindows);
    struct Case {
        const char* name;
        CompiledFunction kind;
        std::vector<Value> args;
        double scale;
        std::string call;
    };
    // The scale multiplies the strength in device steps: feedback 8 * 0.5 = 4, weapon 8 * 0.25 =
    // 2. Positions are sent unscaled, and so is the vibration's frequency of 255.
    const Case cases[] = {
        {"off ignores the scale", kOffKind, {}, 0.5, "off(2,32775)"},
        {"feedback", kFeedbackKind, {Real(0.5), Real(1)}, 0.5, "feedback(2,32775,5,4)"},
        {"weapon", kWeaponKind, {Real(0.3), Real(0.6), Real(1)}, 0.25, "weapon(2,32775,3,6,2)"},
        {"vibration scales the amplitude",
         kVibrationKind,
         {Real(0.2), Real(1), Real(1)},
         0.5,
         "vibration(2,32775,2,4,255)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value effect = Make(c.kind, c.args);
        const std::string before = Params(effect);
        EXPECT_EQ(Do(effect, n___apply_ps5, Real(2), Real(gp_shoulderlb), Real(c.scale)).ToReal(), -1);
        // Comparing the whole list also proves that there was one call and that no other trigger
        // function was reached.
        EXPECT_EQ(TakeConsole(), Lines{c.call});
        // The stored strength must survive the call: were it overwritten, applying the same effect
        // again would scale a value already scaled.
        EXPECT_EQ(Params(effect), before);
    }
}

TEST_F(TriggerEffects, TheSteamStateFollowsTheTriggersValue)
{
    StartOn(kOsWindows);
    const Value pad = NewPad(4);
    // Maps the left trigger to the positive half of axis 2, the axis whose value each case sets
    // below.
    Build(pad, {"lefttrigger:+a2"});
    struct Case {
        const char* name;
        CompiledFunction kind;
        std::vector<Value> args;
        double trigger;
        int64_t state;
    };
    // Feedback at 0.5 counts 0.499995 as reached, being 0.000005 short, but not 0.4999. A weapon
    // with its end at 0.6 stays in state 4 up to 0.6 + 0.2 = 0.8 and is in state 5 at 0.81. With
    // the end at 0.8 the same sum would be 1, the full travel, and 0.99 still gives state 4.
    const Case cases[] = {
        {"off, whatever the trigger", kOffKind, {}, 1, 0},
        {"feedback within the epsilon of its position", kFeedbackKind, {Real(0.5), Real(1)}, 0.499995, 2},
        {"feedback short of its position", kFeedbackKind, {Real(0.5), Real(1)}, 0.4999, 1},
        {"weapon before its start", kWeaponKind, {Real(0.3), Real(0.6), Real(1)}, 0.2, 3},
        {"weapon at its start", kWeaponKind, {Real(0.3), Real(0.6), Real(1)}, 0.3, 4},
        {"weapon at its end plus two tenths", kWeaponKind, {Real(0.3), Real(0.6), Real(1)}, 0.8, 4},
        {"weapon past it", kWeaponKind, {Real(0.3), Real(0.6), Real(1)}, 0.81, 5},
        {"weapon ending at 8 needs more than 0.99", kWeaponKind, {Real(0.3), Real(0.8), Real(1)}, 0.99, 4},
        {"vibration short of its position", kVibrationKind, {Real(0.5), Real(1), Real(1)}, 0.4, 6},
        {"vibration at it", kVibrationKind, {Real(0.5), Real(1), Real(1)}, 0.5, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pad().axisValues = {{2, c.trigger}};
        // The new axis value has to go through a tick before the library is asked for it.
        TickReady(pad);
        // Stops the test if the trigger does not read exactly as set, since the states below would
        // then be judged against another value.
        ASSERT_EQ(Run(twl_Script_input_gamepad_value, Real(4), Real(gp_shoulderlb)).ToReal(), c.trigger);
        const Value state = Do(Make(c.kind, c.args), n___steam_get_state, Real(4), Real(gp_shoulderlb));
        EXPECT_STREQ(state.KindName(), "int64");
        EXPECT_EQ(state.ToInt64(), c.state);
    }
    // An empty slot and a bad index read as a released trigger.
    const Value feedback = Make(kFeedbackKind, {Real(0), Real(1)});
    // A released trigger reads 0, which has already reached a position of 0, hence state 2. The
    // next check uses a position of 0.1, which 0 has not reached, hence state 1.
    EXPECT_EQ(Do(feedback, n___steam_get_state, Real(3), Real(gp_shoulderlb)).ToInt64(), 2);
    EXPECT_EQ(
        Do(Make(kFeedbackKind, {Real(0.1), Real(1)}), n___steam_get_state, Real(-1), Real(gp_shoulderlb)).ToInt64(), 1);
}

} // namespace
