// A gamepad mapping entry ticked against a fake device (slot 4's raw buttons, axes and hats; any
// other slot reads 0 as the runner's built-ins read a slot out of range): each mapping type and
// conversion flag in one tick, the ready flag, focus lost and regained, the edges and the delta
// tick by tick, and the value's range for every type and flag.

#include "InputLibTestSupport.h"

#include <algorithm>
#include <map>
#include <optional>

#include "ScopedBuiltin.h"
#include "core/FunctionTable.h"
#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Swaps the runner's button, axis and hat built-ins for fakes that read s_device, then ticks
// mapping entries and compares the members they leave behind. A test fills s_device, NewEntry
// builds the entry and keeps it in a global, and Tick runs the entry's own tick, which reaches the
// fakes through the built-in names. The device is shared by the whole file, so it has to be set
// before the tick that reads it. TickByTick keeps one entry across its steps, since edges and
// deltas come from the tick before; the other ticking tests take a new entry for each reading.
TWL_NAME(gamepad_mapping_test_entry);

constexpr int kSlot = 4;

// Keyed by raw control number. A number missing from its map reads 0, so a case lists only the
// controls that matter to it.
struct FakeDevice {
    std::map<int, double> buttons = {};
    std::map<int, double> axes = {};
    // A hat's state is a set of bits: 3 has both 1 and 2 set.
    std::map<int, double> hats = {};
};
// At file scope because the fake built-ins are plain functions with no access to the fixture.
FakeDevice s_device;

double Read(const std::map<int, double>& controls, int argc, RValue* args)
{
    // The count is checked first so that a short call reads no argument past the end. Slot 12
    // stops here and reads 0 even for a button that is down in the map.
    if (argc < 2 || args[0].AsReal() != kSlot) return 0;
    const auto found = controls.find(int(args[1].AsReal()));
    return found == controls.end() ? 0 : found->second;
}

TWL_BUILTIN(F_FakeButton)
{
    RValue_MakeReal(result, Read(s_device.buttons, argc, args));
}
TWL_BUILTIN(F_FakeAxis)
{
    RValue_MakeReal(result, Read(s_device.axes, argc, args));
}
TWL_BUILTIN(F_FakeHat)
{
    RValue_MakeReal(result, Read(s_device.hats, argc, args));
}

// A flag or member of the entry and the value it is given before the tick.
struct Field {
    const Name* name;
    // A flag is passed as the number 1, not as a boolean.
    double value;
};

class GamepadMapping : public InputLibTest {
protected:
    void SetUp() override
    {
        InputLibTest::SetUp();
        s_device = {};
        // The fakes go in after the base's set-up and out before its tear-down, the last one
        // first.
        m_button.emplace("gamepad_button_check", F_FakeButton);
        m_axis.emplace("gamepad_axis_value", F_FakeAxis);
        m_hat.emplace("gamepad_hat_value", F_FakeHat);
        // Without focus a tick gives value 0 and not held, whatever the device says.
        SetGlobal(n___input_window_focus, Bool(true));
    }
    void TearDown() override
    {
        m_hat.reset();
        m_axis.reset();
        m_button.reset();
        s_device = {};
        InputLibTest::TearDown();
    }
    // A new entry of that type and raw (a number, or undefined below 0), its fields set; held
    // where the collector sees it.
    Value NewEntry(const Value& type, double raw, const std::vector<Field>& fields = {})
    {
        // A pair has no single raw number: it reads raw_negative and raw_positive, so its cases
        // pass -1 here and get undefined.
        const Value entry = New(twl_Script___input_class_gamepad_mapping, Caller(), nullptr, Real(32769),
                                raw < 0 ? Undefined() : Real(raw), type, "a"_s);
        for (const Field& field : fields) Set(entry, *field.name, Real(field.value));
        // One global holds the entry, so a new entry lets go of the one before.
        SetGlobal(n_gamepad_mapping_test_entry, entry);
        return entry;
    }
    void Tick(const Value& entry, bool ready = true, int device = kSlot)
    {
        Do(entry, n_tick, Real(device), Bool(ready));
    }
    // "value held edges delta previous".
    static std::string State(const Value& entry)
    {
        std::string edges;
        if (bool(Get(entry, n_press))) edges += "press";
        if (bool(Get(entry, n_release))) edges += "release";
        // Fractions show two decimals, so 0.2 and 0.2001 print alike and only held, which needs
        // more than 0.2, tells them apart.
        return Get(entry, n_value).ToText() + " " + Get(entry, n_held).ToText() + " " + (edges.empty() ? "-" : edges) +
               " " + Get(entry, n___value_delta).ToText() + " " + Get(entry, n___value_previous).ToText();
    }

private:
    // Optional, so that SetUp and TearDown decide how long the fakes live, not the fixture's
    // constructor and destructor.
    std::optional<ScopedBuiltin> m_button;
    std::optional<ScopedBuiltin> m_axis;
    std::optional<ScopedBuiltin> m_hat;
};

TEST_F(GamepadMapping, TheConstructorSetsEveryMember)
{
    const Value entry = NewEntry(Real(kMappingAxis), 2);
    Lines expected = {"tw=32769",
                      "raw=2",
                      "type=1",
                      "sdl_name=a",
                      "invert=0",
                      "clamp_negative=0",
                      "clamp_positive=0",
                      "reverse=0",
                      "limited_range=0",
                      "extended_range=0",
                      "hat_mask=undefined",
                      "scale=256",
                      "raw_negative=undefined",
                      "raw_positive=undefined",
                      "hat_mask_negative=undefined",
                      "hat_mask_positive=undefined",
                      "positive_clamp_negative=0",
                      "positive_clamp_positive=0",
                      "negative_clamp_negative=0",
                      "negative_clamp_positive=0",
                      "held_previous=0",
                      "value=0",
                      "held=0",
                      "press=0",
                      "release=0",
                      "__value_previous=undefined",
                      "__value_delta=0"};
    const Value names = Call(f_variable_struct_get_names, nullptr, nullptr, entry);
    Lines members;
    for (int32_t i = 0; i < Call(f_array_length, nullptr, nullptr, names).ToInt32(); ++i) {
        const std::string name = names.At(i).ToText();
        // The method is left out because it has no plain value to compare. Any other member must
        // be listed, so a new one in the constructor fails the test until it is added here.
        if (name == "tick") continue;
        members.push_back(name + "=" + GetByName(entry, names.At(i)).ToText());
    }
    // The runtime walks a struct's members in no fixed order.
    std::sort(members.begin(), members.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(members, expected);
    // A missing argument is undefined.
    const Value bare = New(twl_Script___input_class_gamepad_mapping, Caller(), nullptr, Real(1));
    EXPECT_TRUE(Get(bare, n_sdl_name).IsUndefined());
    EXPECT_TRUE(Get(bare, n_type).IsUndefined());
}

TEST_F(GamepadMapping, OneReadyFocusedTickOfEachTypeAndFlag)
{
    struct Case {
        const char* name;
        Value type;
        double raw;
        std::vector<Field> fields;
        FakeDevice device;
        std::string result; // value held
        // Last and with a default, so that only the case for another slot has to name it.
        int slot = kSlot;
    };
    const Value button = Real(kMappingButton);
    const Value axis = Real(kMappingAxis);
    const Value hat = Real(kMappingHat);
    const Value hatPair = Real(kMappingHatPair);
    const Value buttonPair = Real(kMappingButtonPair);
    const Value axisPair = Real(kMappingAxisPair);
    const std::vector<Field> pair = {{&n_raw_negative, 1}, {&n_raw_positive, 2}};
    // Each half has its own hat and bit: hat 0 with bit 8 counts as -1, hat 1 with bit 2 as +1.
    const std::vector<Field> hats = {
        {&n_raw_negative, 0}, {&n_raw_positive, 1}, {&n_hat_mask_negative, 8}, {&n_hat_mask_positive, 2}};
    // A pair's value is the positive side less the negative, kept within -1 to 1: 0.75 - 0.25 =
    // 0.5, and 1 - (-1) = 2 gives 1. Limited range is 2v - 1 (0.75 to 0.5), extended range (v + 1)
    // / 2 (-1 to 0), invert 1 - v. Scale multiplies by 256 / scale: 0.125 * 256 / 63 = 0.508.
    // clamp_positive turns negative values into 0, clamp_negative positive ones. Order matters:
    // -0.5 reversed and then clamped gives 0.5, the other way round 0.
    const Case cases[] = {
        {"a button down", button, 3, {}, {.buttons = {{3, 1}}}, "1 1"},
        {"a button up", button, 3, {}, {.buttons = {{2, 1}}}, "0 0"},
        {"an axis at 0.2 is not held", axis, 1, {}, {.axes = {{1, 0.2}}}, "0.20 0"},
        {"an axis at 0.2001 is held", axis, 1, {}, {.axes = {{1, 0.2001}}}, "0.20 1"},
        {"an axis at -0.5", axis, 1, {}, {.axes = {{1, -0.5}}}, "-0.50 1"},
        {"hat mask 1, state 1", hat, 0, {{&n_hat_mask, 1}}, {.hats = {{0, 1}}}, "1 1"},
        {"hat mask 1, state 3", hat, 0, {{&n_hat_mask, 1}}, {.hats = {{0, 3}}}, "1 1"},
        {"hat mask 1, state 2", hat, 0, {{&n_hat_mask, 1}}, {.hats = {{0, 2}}}, "0 0"},
        {"hat mask 1, state 4", hat, 0, {{&n_hat_mask, 1}}, {.hats = {{0, 4}}}, "0 0"},
        {"a hat pair's positive half", hatPair, -1, hats, {.hats = {{1, 2}}}, "1 1"},
        {"a hat pair's negative half", hatPair, -1, hats, {.hats = {{0, 8}, {1, 8}}}, "-1 1"},
        {"a hat pair with both halves", hatPair, -1, hats, {.hats = {{0, 8}, {1, 2}}}, "0 0"},
        {"a button pair's negative half", buttonPair, -1, pair, {.buttons = {{1, 1}}}, "-1 1"},
        {"a button pair with both halves", buttonPair, -1, pair, {.buttons = {{1, 1}, {2, 1}}}, "0 0"},
        {"an axis pair of full axes", axisPair, -1, pair, {.axes = {{1, 0.25}, {2, 0.75}}}, "0.50 1"},
        {"an axis pair of opposite full deflections", axisPair, -1, pair, {.axes = {{1, -1}, {2, 1}}}, "1 1"},
        {"an axis pair's halves clamped",
         axisPair,
         -1,
         {{&n_raw_negative, 1}, {&n_raw_positive, 2}, {&n_positive_clamp_positive, 1}, {&n_negative_clamp_negative, 1}},
         {.axes = {{1, 0.5}, {2, -0.5}}},
         "0 0"},
        {"an axis pair's halves clamped the other way",
         axisPair,
         -1,
         {{&n_raw_negative, 1}, {&n_raw_positive, 2}, {&n_positive_clamp_negative, 1}, {&n_negative_clamp_positive, 1}},
         {.axes = {{1, 0.25}, {2, -0.5}}},
         "-0.75 1"},
        {"limited range", axis, 0, {{&n_limited_range, 1}}, {.axes = {{0, 0.75}}}, "0.50 1"},
        {"extended range", axis, 0, {{&n_extended_range, 1}}, {.axes = {{0, -1}}}, "0 0"},
        {"limited and extended range pass through",
         axis,
         0,
         {{&n_limited_range, 1}, {&n_extended_range, 1}},
         {.axes = {{0, 0.3}}},
         "0.30 1"},
        {"reverse", axis, 0, {{&n_reverse, 1}}, {.axes = {{0, 0.5}}}, "-0.50 1"},
        {"clamp negative", axis, 0, {{&n_clamp_negative, 1}}, {.axes = {{0, 0.5}}}, "0 0"},
        {"clamp positive", axis, 0, {{&n_clamp_positive, 1}}, {.axes = {{0, -0.5}}}, "0 0"},
        {"reverse before the clamp",
         axis,
         0,
         {{&n_reverse, 1}, {&n_clamp_positive, 1}},
         {.axes = {{0, -0.5}}},
         "0.50 1"},
        {"an inverted button at rest", button, 0, {{&n_invert, 1}}, {}, "1 1"},
        {"invert last", axis, 0, {{&n_extended_range, 1}, {&n_invert, 1}}, {.axes = {{0, 1}}}, "0 0"},
        {"a type outside 0 to 5 with limited range",
         Real(7),
         0,
         {{&n_limited_range, 1}},
         {.buttons = {{0, 1}}},
         "-1 1"},
        {"an undefined type", Undefined(), 0, {}, {.buttons = {{0, 1}}, .axes = {{0, 1}}}, "0 0"},
        {"scale 255 reads a full 8-bit pull as 1", axis, 10, {{&n_scale, 255}}, {.axes = {{10, 255.0 / 256}}}, "1 1"},
        {"scale 63", axis, 10, {{&n_scale, 63}}, {.axes = {{10, 0.125}}}, "0.51 1"},
        {"a slot out of range", button, 3, {}, {.buttons = {{3, 1}}}, "0 0", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaced whole, so no control of the last case stays down.
        s_device = c.device;
        const Value entry = NewEntry(c.type, c.raw, c.fields);
        Tick(entry, true, c.slot);
        EXPECT_EQ(Get(entry, n_value).ToText() + " " + Get(entry, n_held).ToText(), c.result);
    }
}

TEST_F(GamepadMapping, TickByTick)
{
    // One tick: the ready flag, the window's focus, the raw reading (button 0 and axis 0 alike).
    struct Step {
        bool ready;
        bool focus;
        double reading;
        std::string state; // value held edges delta previous
    };
    struct Case {
        const char* name;
        double type;
        std::vector<Step> steps;
    };
    // previous is the value before this tick, and delta is the new value less previous. With no
    // earlier computed value previous takes the current one, so 0.7 at once gives delta 0. A tick
    // that is not ready or has no focus zeroes the value but leaves delta alone: 0.25, 0.5, then
    // unfocused keeps delta 0.25 while previous goes to 0.50 and then 0, so the return to 0.75
    // gives delta 0.75.
    const Case cases[] = {
        {"not ready", kMappingButton, {{false, true, 1, "0 0 - 0 undefined"}, {false, true, 1, "0 0 - 0 undefined"}}},
        {"the first computing tick has no delta",
         kMappingAxis,
         {{false, true, 0.7, "0 0 - 0 undefined"}, {true, true, 0.7, "0.70 1 press 0 0.70"}}},
        {"a button held over frames",
         kMappingButton,
         {{true, true, 0, "0 0 - 0 0"},
          {true, true, 1, "1 1 press 1 0"},
          {true, true, 1, "1 1 - 0 1"},
          {true, true, 1, "1 1 - 0 1"},
          {true, true, 0, "0 0 release -1 1"},
          {true, true, 0, "0 0 - 0 0"}}},
        {"focus lost while held, then regained",
         kMappingButton,
         {{true, true, 1, "1 1 press 0 1"},
          {true, false, 1, "0 0 release 0 1"},
          {true, false, 1, "0 0 - 0 0"},
          {true, true, 1, "1 1 press 1 0"}}},
        {"the delta of a moving axis is kept while unfocused",
         kMappingAxis,
         {{true, true, 0.25, "0.25 1 press 0 0.25"},
          {true, true, 0.5, "0.50 1 - 0.25 0.25"},
          {true, false, 0.75, "0 0 release 0.25 0.50"},
          {true, false, 0.75, "0 0 - 0.25 0"},
          {true, true, 0.75, "0.75 1 press 0.75 0"}}},
        {"not ready after ready keeps the delta",
         kMappingAxis,
         {{true, true, 0.25, "0.25 1 press 0 0.25"},
          {true, true, 0.5, "0.50 1 - 0.25 0.25"},
          {false, true, 0.5, "0 0 - 0.25 0.50"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Value entry = NewEntry(Real(c.type), 0);
        int tick = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(++tick);
            // Both controls get the reading, so a case picks button or axis by its type alone.
            s_device = {.buttons = {{0, step.reading}}, .axes = {{0, step.reading}}};
            SetGlobal(n___input_window_focus, Bool(step.focus));
            Tick(entry, step.ready);
            EXPECT_EQ(State(entry), step.state);
        }
    }
}

TEST_F(GamepadMapping, TheValueStaysWithinOneForEveryTypeAndFlag)
{
    // Bit i of mask turns on flags[i]. All 64 combinations are run, contradictory ones such as
    // both clamps included.
    const Name* const flags[] = {&n_invert,  &n_clamp_negative, &n_clamp_positive,
                                 &n_reverse, &n_limited_range,  &n_extended_range};
    const double readings[] = {-1, -0.5, 0, 0.5, 1};
    // Type 6 is one past the last known type and has to stay in range too.
    for (double type = 0; type <= 6; ++type)
        for (int mask = 0; mask < 1 << 6; ++mask)
            for (double reading : readings) {
                SCOPED_TRACE(std::to_string(type) + " " + std::to_string(mask) + " " + std::to_string(reading));
                // Scale 128 doubles a single axis, so a reading of 1 becomes 2 and has to be cut
                // back to 1.
                std::vector<Field> fields = {{&n_raw_negative, 1},      {&n_raw_positive, 0},      {&n_hat_mask, 1},
                                             {&n_hat_mask_negative, 1}, {&n_hat_mask_positive, 1}, {&n_scale, 128}};
                for (int i = 0; i < 6; ++i)
                    if (mask & (1 << i)) fields.push_back({flags[i], 1});
                // Axis 1 holds the opposite of axis 0, so at full reading the axis pair comes to 1
                // - (-1) = 2, also beyond the range before it is limited.
                s_device = {.buttons = {{0, reading > 0}},
                            .axes = {{0, reading}, {1, -reading}},
                            .hats = {{0, reading > 0 ? 1 : 0}, {1, 0}}};
                const Value entry = NewEntry(Real(type), 0, fields);
                Tick(entry);
                const double value = Get(entry, n_value).ToReal();
                // A NaN fails both comparisons, so it can't slip through.
                EXPECT_TRUE(value >= -1 && value <= 1) << value;
            }
}

} // namespace
