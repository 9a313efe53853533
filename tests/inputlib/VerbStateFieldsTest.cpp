// The verb state's native clear and tick against the script bodies: two states played through the
// same long run of readings, one whose members lie where its constructor put them (the native
// paths take it) and one with a member made again (so every step runs the script), must agree
// on every member's kind and value after every step, and so must their owners. And the cases
// the native steps leave to the method call.

#include "PlayerTestSupport.h"

#include "inputlib/verbs/InputVerbStateFields.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(verb_fields_test_owners);
TWL_NAME(verb_fields_test_states);

class VerbStateFields : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        SetGlobal(n___input_current_time, Real(5000));
        SetGlobal(n_verb_fields_test_owners, Array());
        SetGlobal(n_verb_fields_test_states, Array());
    }
    // A verb state of its own owner, held where the collector sees both.
    Value NewState()
    {
        const Value owner = Struct({{n___last_input_time, Real(-1)}});
        const Value state = New(twl_Script___input_class_verb_state, Caller(), nullptr);
        Set(state, n___player, owner);
        Set(state, n_name, "select"_s);
        Set(state, n_type, Int64(0));
        Call(f_array_push, nullptr, nullptr, GetGlobal(n_verb_fields_test_owners), owner);
        Call(f_array_push, nullptr, nullptr, GetGlobal(n_verb_fields_test_states), state);
        return state;
    }
    // Every member as scripts see it, and the owner's last input time.
    static std::string Members(const Value& state)
    {
        std::string text;
        for (const Name* name : kVerbStateSlotNames) {
            if (name == &n___player || name == &n___raw_history_array) continue;
            const Value member = Get(state, *name);
            text += std::string(name->Text()) + "=" + member.KindName() + ":" + member.ToText() + " ";
        }
        const Value owner = Get(state, n___player);
        const Value last = "__last_input_time"_s;
        return text + "owner=" + (ExistsByName(owner, last) ? GetByName(owner, last).ToText() : "-") +
               " history=" + Get(state, n___raw_history_array).ToText();
    }
};

TEST_F(VerbStateFields, TheNativeStepsAgreeWithTheScriptOverALongRunOfReadings)
{
    const Value native = NewState();
    const Value scripted = NewState();
    // press made again: its slot is dead, its member elsewhere, so both steps refuse the state.
    Call(f_variable_struct_remove, nullptr, nullptr, scripted, "press"_s);
    Set(scripted, n_press, Bool(false));
    ASSERT_TRUE(VerbStateView(native.Raw()->AsObject()).Member(kSlotPress));
    ASSERT_FALSE(VerbStateView(scripted.Raw()->AsObject()).Member(kSlotPress));

    // Readings: held for runs of 1 to 20 ticks (long presses, double presses), nothing, a value
    // within the comparison's epsilon of 0, a half press; now and then the verb consumed as
    // input_consume leaves it, its group made inactive or active, or a reading of another kind
    // that only the script may take.
    const Value readings[] = {Real(0), Real(1), Real(0.5), Real(0.000001), Real(0)};
    Draws draws(12345);
    int32_t runLeft = 0;
    Value reading = Real(0);
    int32_t nativeClears = 0;
    int32_t nativeTicks = 0;
    for (int32_t t = 1; t <= 600; ++t) {
        SCOPED_TRACE("tick " + std::to_string(t));
        SetGlobal(n___input_frame, Real(t));
        if (runLeft-- <= 0) {
            reading = readings[draws.Next(5)];
            runLeft = int32_t(draws.Next(20));
        }
        const uint32_t event = draws.Next(40);
        const bool groupInactive = draws.Next(2) == 0;
        for (const Value& state : {native, scripted}) {
            if (event == 0) {
                Set(state, n___consumed, Bool(true));
                Set(state, n_previous_held, Bool(true));
                Set(state, n___inactive, Bool(true));
                Set(state, n___toggle_state, Bool(false));
            } else if (event == 1) {
                Set(state, n___group_inactive, Bool(groupInactive));
            }
        }
        // The native state as the player's loops step it, the other through its methods.
        VerbStateSteps steps;
        if (steps.Clear(native))
            ++nativeClears;
        else
            Do(native, n___clear);
        Do(scripted, n___clear);
        ASSERT_EQ(Members(native), Members(scripted)) << "after the clear";
        for (const Value& state : {native, scripted}) {
            Value value = reading;
            if (event == 2) value = Int64(1);
            if (event == 3) value = Bool(true);
            Set(state, n_value, value);
            Set(state, n_raw, value);
            Set(state, n_analogue, Bool(false));
            Set(state, n_raw_analogue, Bool(false));
        }
        if (steps.Tick(native))
            ++nativeTicks;
        else
            Do(native, n_tick);
        Do(scripted, n_tick);
        ASSERT_EQ(Members(native), Members(scripted)) << "after the tick";
    }
    EXPECT_EQ(nativeClears, 600) << "the native state took the native clear every tick";
    EXPECT_GT(nativeTicks, 500) << "and the native tick but where only the script may run";
}

// The player's steps make the method call wherever it would run something else, or the native
// tick cannot: the caller then calls the method, and nothing has changed.
TEST_F(VerbStateFields, ThePlayersStepsLeaveToTheMethodCallWhatTheyCannotRun)
{
    struct Case {
        const char* what;
        void (*prepare)(const Value& state);
        bool clearNative;
        bool tickNative;
    };
    const Case cases[] = {
        {"a plain state", [](const Value&) {}, true, true},
        {"its own tick", [](const Value& state) { Set(state, n_tick, Method(twl_Script___input_get_time)); }, true,
         false},
        {"its own clear", [](const Value& state) { Set(state, n___clear, Method(twl_Script___input_get_time)); },
         false, true},
        {"the toggle option on",
         [](const Value&) { SetGlobal(n___input_toggle_momentary_state, Bool(true)); }, true, false},
        {"the cooldown option on", [](const Value&) { SetGlobal(n___input_cooldown_state, Real(1)); }, true, false},
        {"an analogue reading", [](const Value& state) { Set(state, n_raw_analogue, Bool(true)); }, true, false},
        {"a value of another kind", [](const Value& state) { Set(state, n_value, Int64(1)); }, true, false},
        {"a press time that is text, read at a press",
         [](const Value& state) {
             Set(state, n_press_time, "-1"_s);
             Set(state, n_value, Real(1));
         },
         true, false},
        // At rest the script reads no time: the native tick leaves the state as it is, as the script would.
        {"a press time that is text, at rest", [](const Value& state) { Set(state, n_press_time, "-1"_s); }, true,
         true},
        {"an owner with no last input time",
         [](const Value& state) {
             Set(state, n___player, Struct({}));
             Set(state, n_value, Real(1));
         },
         true, false},
        {"a verb just consumed, whose history is cleared",
         [](const Value& state) { Set(state, n___consumed, Bool(true)); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetGlobal(n___input_toggle_momentary_state, Bool(false));
        SetGlobal(n___input_cooldown_state, Bool(false));
        SetGlobal(n___input_frame, Real(50));
        const Value state = NewState();
        c.prepare(state);
        const std::string before = Members(state);
        VerbStateSteps tick;
        EXPECT_EQ(tick.Tick(state), c.tickNative);
        if (!c.tickNative) {
            EXPECT_EQ(Members(state), before) << "a refused tick changes nothing";
        }
        VerbStateSteps clear;
        EXPECT_EQ(clear.Clear(state), c.clearNative);
    }
}

} // namespace
