// Source polling: player 0's "select" read through a profile of the test's bindings from the
// keyboard source and a gamepad whose controls the test sets, each case one poll: keys and their
// alternates, axes mapped between their thresholds (the default ones, the binding's own, equal
// ones), the negative direction, buttons over axes, two axes, a pad gone, a forced value, the
// multidevice mode's gamepad rule, an unsupported binding by source mode, and Android's second
// key code.

#include "PlayerTestSupport.h"

#include "InputTestSupport.h"
#include "input/InputUpdate.h"

using namespace twl;
using namespace inputlib;

namespace {

// The pad's state lives in globals because the library calls the two scripts below as methods of
// the pad, where the test object is out of reach.
TWL_NAME(inputlib_test_pad_values);
TWL_NAME(inputlib_test_pad_held);

constexpr int kKeyA = 65;
constexpr double kStick = 32785; // gp_axislh, a directional axis: thresholds 0.3 and 0.95
constexpr double kStickV = 32786;
constexpr double kFace1 = 32769;

} // namespace

// The test pad's controls: values and held flags under the control's text.
TWL_SCRIPT(inputlib_test_pad_value)
{
    // The control's number is turned into text in the same way as when Pad stores it; a different
    // conversion would miss the entry. A control that was not stored reads 0, like a stick at
    // rest.
    const Value value = GetByName(GetGlobal(n_inputlib_test_pad_values), Call(f_string, self, other, frame.Arg(0)));
    return value.IsUndefined() ? Real(0) : value;
}

TWL_SCRIPT(inputlib_test_pad_check)
{
    // Being present in the struct is what makes a control held; the value stored under it is not
    // looked at.
    return Bool(ExistsByName(GetGlobal(n_inputlib_test_pad_held), Call(f_string, self, other, frame.Arg(0))));
}

namespace {

// What one poll leaves in the verb's state, in the order the cases list it: the value after the
// thresholds, the raw reading before them, whether each is analogue, and the thresholds reported.
// A poll that finds nothing leaves {0, 0, false, false, 0, 1}.
struct Result {
    double value, raw;
    bool analogue, rawAnalogue;
    double min, max;
};

class SourcePolling : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        IO_UpdateFrame();
        UseGameProfiles();
        // Slots 0 and 1 get a pad. Slot 5, used further down, stays without one.
        ConnectPads(2);
        for (int slot : {0, 1}) {
            const Value pad = PutGamepad(slot);
            // Replaces the pad's own readers, so that polling gets its axis values and held
            // buttons from the globals the test sets.
            Set(pad, n_get_value, Method(twl_Script_inputlib_test_pad_value));
            Set(pad, n_get_held, Method(twl_Script_inputlib_test_pad_check));
        }
        m_player = Player(0);
        Do(m_player, n___profile_create, "test"_s);
        // Creating the profile does not suffice for the polls below: bindings are read through the
        // profile named here, and with no name a poll does nothing.
        Set(m_player, n___profile_name, "test"_s);
        NewLines();
    }
    void Bind(const Value& alternate0, const Value& alternate1)
    {
        // Writes both alternates of "select" straight into the profile, so nothing from an earlier
        // case's bindings stays behind.
        SetByName(GetByName(Get(m_player, n___profiles_dict), "test"_s), "select"_s, Array(alternate0, alternate1));
    }
    void Sources(std::initializer_list<Value> sources)
    {
        const Value array = Array();
        for (const Value& s : sources) Call(f_array_push, nullptr, nullptr, array, s);
        // The list is stored directly on the player, without the library's claim checks. That also
        // allows a source whose pad is absent.
        Set(m_player, n___source_array, array);
    }
    // Replaces both the values and the held controls. A case that names no held control therefore
    // releases those of the case before.
    static void Pad(std::initializer_list<std::pair<double, double>> values, std::initializer_list<double> held = {})
    {
        const Value v = Struct({});
        for (const auto& [control, value] : values)
            SetByName(v, Call(f_string, nullptr, nullptr, Real(control)), Real(value));
        SetGlobal(n_inputlib_test_pad_values, v);
        const Value h = Struct({});
        for (double control : held) SetByName(h, Call(f_string, nullptr, nullptr, Real(control)), Bool(true));
        SetGlobal(n_inputlib_test_pad_held, h);
    }
    Value Key(double key) { return Run(twl_Script_input_binding_key, Real(key)); }
    Value Axis(double axis, bool negative = false)
    {
        return Run(twl_Script_input_binding_gamepad_axis, Real(axis), Bool(negative));
    }
    Value Button(double button) { return Run(twl_Script_input_binding_gamepad_button, Real(button)); }
    Value Empty() { return Run(twl_Script_input_binding_empty); }
    Value State() const { return GetByName(Get(m_player, n___verb_state_dict), "select"_s); }
    // Runs the tick with the player's struct as self. It does not update the window's input, so a
    // case that sends key messages must call IO_UpdateFrame first.
    void Poll() { Call(twl_Script___input_player_tick_sources, m_player.Raw()->AsObject(), nullptr); }
    void ExpectResult(const Result& r) const
    {
        const Value s = State();
        EXPECT_NEAR(Get(s, n_value).ToReal(), r.value, 1e-4);
        EXPECT_NEAR(Get(s, n_raw).ToReal(), r.raw, 1e-9);
        EXPECT_EQ(bool(Get(s, n_analogue)), r.analogue);
        EXPECT_EQ(bool(Get(s, n_raw_analogue)), r.rawAnalogue);
        EXPECT_NEAR(Get(s, n_min_threshold).ToReal(), r.min, 1e-9);
        EXPECT_NEAR(Get(s, n_max_threshold).ToReal(), r.max, 1e-9);
    }

    Value m_player;
};

TEST_F(SourcePolling, EachCaseOnePoll)
{
    const Value keyboard = KeyboardSource();
    const Value pad0 = GamepadSource(0);
    const Value pad1 = GamepadSource(1);
    const Value own = Axis(kStick);
    // Thresholds of its own in place of the defaults: below 0.5 the value is 0, and it reaches 1
    // at 1.0.
    Do(own, n___threshold_set, Real(0.5), Real(1.0));
    const Value low = Axis(kStickV);
    Do(low, n___threshold_set, Real(0.0), Real(0.5));
    const Value minOnly = Axis(kStick);
    // Sets the minimum and leaves the maximum undefined. The case that uses it expects the pair to
    // be ignored as incomplete.
    Set(minOnly, n___threshold_min, Real(0.1));
    const Value equal = Axis(kStick);
    Do(equal, n___threshold_set, Real(0.5), Real(0.5));
    const Value tied2 = Button(kFace1);
    // The sources in use are pads 0 and 1, so a binding tied to index 2 belongs to neither.
    Set(tied2, n___gamepad_index, Real(2)); // tied as a binding made on that pad is
    const Value tied1 = Axis(kStick);
    Set(tied1, n___gamepad_index, Real(1));
    const Value lowercase = Key(kKeyA);
    Set(lowercase, n___android_lowercase, Real(66));
    struct Case {
        const char* name;
        std::function<void()> arrange;
        Result result;
    };
    // The cases run in order and build on each other: bindings, sources, pad values, held keys,
    // the mode and the platform stay until a later case changes them. Moving or removing one can
    // alter the result of those after it.
    const Case cases[] = {
        {"a key held, bound in alternate 1",
         [&] {
             // Alternate 0 is empty, so the key is found only if polling goes on to the second
             // one. A key has no thresholds, hence the plain 0 and 1.
             Bind(Empty(), Key(kKeyA));
             Sources({keyboard});
             Send(KeyDown(kKeyA));
             IO_UpdateFrame();
         },
         {1, 1, false, false, 0, 1}},
        {"0.5 on 0.3 and 0.95: about 0.3077",
         [&] {
             // Lets go of the key held by the case before. The stick's 0.5 then maps to (0.5 -
             // 0.3) / (0.95 - 0.3) = 0.2 / 0.65, while the raw value stays 0.5.
             Send(KeyUp(kKeyA));
             IO_UpdateFrame();
             Bind(Axis(kStick), Empty());
             Sources({pad0});
             Pad({{kStick, 0.5}});
         },
         {0.2 / 0.65, 0.5, true, true, 0.3, 0.95}},
        {"0.1: raw only",
         [&] {
             // Still the stick on pad 0. 0.1 is below the minimum of 0.3, so the value is 0 and
             // not analogue, but the raw reading and the thresholds are kept.
             Pad({{kStick, 0.1}});
         },
         {0, 0.1, false, true, 0.3, 0.95}},
        {"the negative direction at -0.8 reads 0.8",
         [&] {
             // The reading is negated before the thresholds apply: -0.8 becomes 0.8, and (0.8 -
             // 0.3) / 0.65 gives 0.5 / 0.65, about 0.769.
             Bind(Axis(kStick, true), Empty());
             Pad({{kStick, -0.8}});
         },
         {0.5 / 0.65, 0.8, true, true, 0.3, 0.95}},
        {"and at +0.8 reads -0.8: nothing",
         [&] {
             // Pushed the other way the negated reading is below zero. Unlike a small positive one
             // it leaves no trace, not even raw, and the thresholds stay at 0 and 1.
             Pad({{kStick, 0.8}});
         },
         {0, 0, false, false, 0, 1}},
        {"a binding with its minimum alone takes both defaults",
         [&] {
             // If the lone minimum of 0.1 were used with the default maximum, the value would be
             // 0.4 / 0.85, about 0.47. The expected 0.2 / 0.65 shows 0.3 and 0.95 at work.
             Bind(minOnly, Empty());
             Pad({{kStick, 0.5}});
         },
         {0.2 / 0.65, 0.5, true, true, 0.3, 0.95}},
        {"a button over an axis: 1, the axis's thresholds kept",
         [&] {
             // The axis comes first and brings 0.3077 with its thresholds. The button then raises
             // value and raw to 1 and clears both analogue flags, but leaves the thresholds alone.
             Bind(Axis(kStick), Button(kFace1));
             Pad({{kStick, 0.5}}, {kFace1});
         },
         {1, 1, false, false, 0.3, 0.95}},
        {"two axes: raw from one, value from the other",
         [&] {
             // The first axis reads 0.6 on 0.5 to 1.0, a value of 0.2; the second reads 0.4 on 0
             // to 0.5, a value of 0.8. The larger value and the larger raw reading are kept
             // separately, so the result is 0.8 with raw 0.6 and the first axis's thresholds.
             Bind(own, low);
             Pad({{kStick, 0.6}, {kStickV, 0.4}});
         },
         {0.8, 0.6, true, true, 0.5, 1.0}},
        {"equal thresholds: at them 1",
         [&] {
             // With both thresholds at 0.5 the usual mapping would divide by zero. Reaching the
             // threshold gives 1 instead, and the next case, at 0.4, gives 0.
             Bind(equal, Empty());
             Pad({{kStick, 0.5}});
         },
         {1, 0.5, true, true, 0.5, 0.5}},
        {"equal thresholds: below them 0",
         [&] {
             Pad({{kStick, 0.4}});
         },
         {0, 0.4, false, true, 0.5, 0.5}},
        {"a pad gone contributes nothing",
         [&] {
             // The test's globals say the button is held, but the player's source is slot 5, which
             // has no pad, so the poll does not get as far as reading it.
             Bind(Button(kFace1), Empty());
             Pad({}, {kFace1});
             Sources({GamepadSource(5)});
         },
         {0, 0, false, false, 0, 1}},
        {"a forced value starts the poll",
         [&] {
             // Both alternates are empty, so whatever the poll finds comes from the forced value.
             // The next case arranges nothing and polls again, to see that the value was used up.
             Bind(Empty(), Empty());
             Sources({keyboard});
             Do(m_player, n___verb_set, "select"_s, Real(0.7), Bool(true));
         },
         {0.7, 0.7, true, true, 0, 1}},
        {"and lasts one poll", [] {}, {0, 0, false, false, 0, 1}},
        {"a forced value under a held key",
         [&] {
             // The poll starts from the forced 0.7 and the key's 1 then replaces it, which also
             // clears the analogue flags the forced value set.
             Bind(Key(kKeyA), Empty());
             Do(m_player, n___verb_set, "select"_s, Real(0.7), Bool(true));
             Send(KeyDown(kKeyA));
             IO_UpdateFrame();
         },
         {1, 1, false, false, 0, 1}},
        {"multidevice, player 0: a binding tied to another gamepad is skipped",
         [&] {
             Send(KeyUp(kKeyA));
             IO_UpdateFrame();
             SetGlobal(n___input_source_mode, Int64(kSourceModeMultidevice));
             // The source is pad 1. The held button is tied to index 2 and would give 1 if it were
             // read; the result of 0.2 / 0.65 comes from the stick tied to index 1. The next case
             // changes the mode alone, and there the button counts.
             Bind(tied2, tied1);
             Sources({pad1});
             Pad({{kStick, 0.5}}, {kFace1});
         },
         {0.2 / 0.65, 0.5, true, true, 0.3, 0.95}},
        {"hot-swap mode: both alternates polled",
         [&] { SetGlobal(n___input_source_mode, Int64(kSourceModeHotswap)); },
         {1, 1, false, false, 0, 1}},
        {"Android: the second key code counts too",
         [&] {
             // Key 66 is sent, not the binding's main key 65, so the match can come only from the
             // second key code. The case after it keeps 66 held and changes the platform, and the
             // same poll then finds nothing.
             UsePlatform(4);
             Bind(lowercase, Empty());
             Sources({keyboard});
             Send(KeyDown(66));
             IO_UpdateFrame();
         },
         {1, 1, false, false, 0, 1}},
        {"elsewhere only the first", [&] { UsePlatform(0); }, {0, 0, false, false, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        Poll();
        ExpectResult(c.result);
    }
    // The forced values of the cases above have been consumed by their polls and none is left
    // waiting in the state.
    EXPECT_TRUE(Get(State(), n_force_value).IsUndefined());
}

// A key or a button pressed and released between two frames is held in neither: it counts as down
// in the frame it happened in, and in no later one. Key bindings alone are read in place; a mouse
// binding beside one sends the key through the general path too.
TEST_F(SourcePolling, ATapShorterThanAFrameIsDownInItsFrameOnly)
{
    constexpr double kRightButton = 2;
    const Value mouse = GetGlobal(n___input_source_mouse);
    const Value right = Run(twl_Script_input_binding_mouse_button, Real(kRightButton));
    // The right button is tried on the keyboard source, which reads mouse bindings too, and on the
    // mouse source, so both ways to the button are covered.
    const struct {
        const char* name;
        std::function<void()> bind;
        WindowMessage down, up;
    } cases[] = {
        {"a key, polled in place", [&] { Bind(Key(kKeyA), Empty()); Sources({KeyboardSource()}); }, KeyDown(kKeyA),
         KeyUp(kKeyA)},
        {"a key beside a mouse binding", [&] { Bind(right, Key(kKeyA)); Sources({KeyboardSource()}); },
         KeyDown(kKeyA), KeyUp(kKeyA)},
        {"the right button on the keyboard source", [&] { Bind(Key(kKeyA), right); Sources({KeyboardSource()}); },
         ButtonDown(int(kRightButton), 5, 5), ButtonUp(int(kRightButton), 5, 5)},
        {"the right button on the mouse source", [&] { Bind(right, Empty()); Sources({mouse}); },
         ButtonDown(int(kRightButton), 5, 5), ButtonUp(int(kRightButton), 5, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.bind();
        // Both messages arrive before one frame update. At the update the key or button is up
        // again, so a poll that looked at the held state alone would miss the tap.
        Send(c.down);
        Send(c.up);
        IO_UpdateFrame();
        Poll();
        ExpectResult({1, 1, false, false, 0, 1});
        // A second frame without messages: the tap has to be gone by then, or it would count
        // twice.
        IO_UpdateFrame();
        Poll();
        ExpectResult({0, 0, false, false, 0, 1});
    }
}

TEST_F(SourcePolling, NothingWithoutAProfileAndAnUnsupportedBindingRaisesOutsideModesThreeAndFour)
{
    // 7 is a mark that a poll would overwrite with a result of its own, so finding it again shows
    // that the state was left alone.
    Set(State(), n_value, Real(7));
    Set(m_player, n___profile_name, Undefined());
    Poll();
    EXPECT_EQ(Get(State(), n_value).ToReal(), 7) << "no profile, no verb state touched";
    Set(m_player, n___profile_name, "test"_s);
    // A gamepad button on a player whose one source is the keyboard is the pairing that polling
    // cannot serve.
    const Value button = Button(kFace1);
    Bind(button, Empty());
    Sources({KeyboardSource()});
    for (int64_t mode : {kSourceModeHotswap, kSourceModeMixed, kSourceModeMultidevice}) {
        SCOPED_TRACE(mode);
        SetGlobal(n___input_source_mode, Int64(mode));
        // The poll is wrapped in all three modes, and "(no error)" is the text ErrorOf gives when
        // nothing was raised.
        const std::string error = ErrorOf([&] { Poll(); });
        // In hot swap the error names the source and, on a second line, the binding, both as the
        // library turns them into text. In mixed and multidevice one player may have bindings for
        // several kinds of source, so the pairing is passed over without an error.
        if (mode == kSourceModeHotswap)
            EXPECT_EQ(error, InputError("Binding unsupported for " +
                                        Call(f_string, nullptr, nullptr, KeyboardSource()).ToText() + "\n" +
                                        Call(f_string, nullptr, nullptr, button).ToText()));
        else
            EXPECT_EQ(error, "(no error)");
    }
}

} // namespace
