// The gamepad's mapping builder on fake slots: the parse of an SDL2 definition cell by cell (the
// halves, the tilde, hats, redefinitions, unknown names, unreadable numbers, the cells that name
// no control, the range flags), the idle mapping of a blacklisted pad, the fallback without a
// definition, and what the parsed entries read through input_gamepad_value once ticked.

#include "GamepadDeviceTestSupport.h"

#include "inputlib/gamepads/InputGamepadsInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

// Feeds SDL2 definition cells to the mapping builder on fake pads and checks the result from two
// sides. One table compares the parsed entries, rendered as text with their flags, and the traces.
// The other sets raw inputs, ticks the pad and reads the values a game would get. Between them
// stands a test of the two pads whose cells are not parsed: a blacklisted one and one without a
// definition.
class GamepadSetMapping : public GamepadDeviceTest {};

// Lines are compared whole, prefix included, so each expected text passes through here.
std::string Trace(const std::string& text)
{
    return "Input: " + text;
}

TEST_F(GamepadSetMapping, EachCellOfADefinitionBecomesItsEntry)
{
    struct Case {
        const char* name;
        double osType;
        // The output name stands before the colon, the source after it: b for a button, a for an
        // axis, h for a hat with its mask. A sign before either side takes one half of it, and a
        // final tilde reverses or inverts.
        std::vector<std::string> cells;
        // Each text holds the name, the source and the flags that are on. "ap -0 +3" is a pair of
        // axes, 0 for the negative half and 3 for the positive; "undefined" marks a half that no
        // cell gave.
        std::vector<std::string> entries;
        Lines traces;
    };
    // Left open, so that a row adds its cell and the closing quote and bracket.
    const std::string unparsed = "Warning! Mapping entry could not be parsed (full string was \"";
    // The range flags depend on the platform, the output and the pad's axes. A whole axis on a
    // trigger is extended on Windows but not on Linux, where a stick is limited instead. The last
    // axis is 5, so a5 folds and a6 does not. An unknown type letter is traced twice, an
    // unreadable number once, and the cell after "a:b" is still parsed.
    const Case cases[] = {
        {"a button, a stick and a hat; the platform cell is no control",
         kOsWindows,
         {"a:b0", "leftx:a0", "dpup:h0.1", "platform:Windows"},
         {"a b0", "leftx a0", "dpup h0.1"},
         {}},
        {"a full axis on a trigger folds onto 0..1",
         kOsWindows,
         {"lefttrigger:a2"},
         {"lefttrigger a2 extended_range"},
         {}},
        {"on Linux a trigger keeps its range", kOsLinux, {"lefttrigger:a2"}, {"lefttrigger a2"}, {}},
        {"on Linux a stick spreads its range", kOsLinux, {"leftx:a0"}, {"leftx a0 limited_range"}, {}},
        {"two output halves make one pair", kOsWindows, {"-leftx:a0", "+leftx:a3"}, {"leftx ap -0 +3"}, {}},
        {"an output half from an input half; the tilde does nothing on a pair",
         kOsWindows,
         {"+rightx:-a3~"},
         {"rightx ap -undefined +3 positive_clamp_negative"},
         {}},
        {"a tilde reverses a stick and inverts a button",
         kOsWindows,
         {"righty:a3~", "a:b0~"},
         {"righty a3 reverse", "a b0 invert"},
         {}},
        {"a positive half on a trigger is clamped and not folded",
         kOsWindows,
         {"lefttrigger:+a2"},
         {"lefttrigger a2 clamp_positive"},
         {}},
        {"a negative half on a trigger reads its magnitude",
         kOsWindows,
         {"lefttrigger:-a2"},
         {"lefttrigger a2 reverse clamp_positive"},
         {}},
        {"a negative half on a stick keeps its sign", kOsWindows, {"leftx:-a0"}, {"leftx a0 clamp_negative"}, {}},
        {"two hat halves", kOsWindows, {"-lefty:h0.1", "+lefty:h0.4"}, {"lefty hp -0 +0 masks 1/4"}, {}},
        {"hat 1 with mask 2", kOsWindows, {"dpup:h1.2"}, {"dpup h1.2"}, {}},
        {"a hat whose point has no digit after it", kOsWindows, {"dpup:h0.e1"}, {"dpup h0.0"}, {}},
        {"a redefinition keeps the first",
         kOsWindows,
         {"a:b0", "a:b1"},
         {"a b0"},
         {Trace("Warning! Mapping for \"a:b1\" is a redefinition of entry name \"a\"")}},
        {"unknown names",
         kOsWindows,
         {"foo:b3", "-foo:a1"},
         {},
         {Trace("Warning! Entry name \"foo\" not recognised (full string was \"foo:b3\")"),
          Trace("Warning! Entry name \"foo\" not recognised (full string was \"-foo:a1\")")}},
        {"no type letter", kOsWindows, {"a:x5"}, {}, {Trace(unparsed + "a:x5\")"), Trace(unparsed + "a:x5\")")}},
        {"an untagged line keeps its last control", kOsWindows, {"a:b0", "b:b1"}, {"a b0", "b b1"}, {}},
        {"SDL's other cells name no control",
         kOsWindows,
         {"crc:1a2b", "a:b0", "hint:!SDL_GAMECONTROLLER_USE_BUTTON_LABELS:=1", "sdk>=:29", "sdk<=:33",
          "platform:Linux"},
         {"a b0"},
         {}},
        {"a trigger on the last axis folds", kOsWindows, {"lefttrigger:a5"}, {"lefttrigger a5 extended_range"}, {}},
        {"a trigger past the last axis does not", kOsWindows, {"lefttrigger:a6"}, {"lefttrigger a6"}, {}},
        {"a number that cannot be read", kOsWindows, {"a:b", "b:b1"}, {"b b1"}, {Trace(unparsed + "a:b\")")}},
        {"a hat index that cannot be read", kOsWindows, {"dpup:hx.1"}, {}, {Trace(unparsed + "dpup:hx.1\")")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOn(c.osType);
        const Value pad = NewPad(4);
        // Drops what the start and the new pad traced, so that only the lines of the build are
        // compared.
        NewLines();
        Build(pad, c.cells);
        EXPECT_EQ(Entries(pad), c.entries);
        Lines traces = InputLines(NewLines());
        // The first entry takes the pad off the runner's mapping.
        std::erase(traces, Trace("Gamepad 4 has a custom mapping, clearing Tarnwick's native mapping string"));
        EXPECT_EQ(traces, c.traces);
    }
}

TEST_F(GamepadSetMapping, ABlacklistedPadReadsIdleAndAPadWithoutDefinitionKeepsTheRunners)
{
    StartOn(kOsWindows);
    const Value pad = NewPad(4);
    // Must be set before the build. The cell is a valid one, so idle entries can come only from
    // this flag.
    Set(pad, n_blacklisted, Bool(true));
    Build(pad, {"a:b0"});
    const std::vector<std::string> entries = Entries(pad);
    // The idle mapping covers the whole set of controls, not just the one the definition names.
    EXPECT_EQ(entries.size(), 27u);
    for (const std::string& entry : entries) EXPECT_NE(entry.find(" none0"), std::string::npos) << entry;
    // Inputs are held under the raw number 0 and under the runner's own constants, so a leak
    // through the parsed cell or through the runner's mapping would read 1.
    Pad().buttonsDown = {{0, 1}, {32769, 1}};
    Pad().axisValues = {{0, 1}, {32785, 1}};
    TickReady(pad);
    for (double gp : {32769.0, 32785.0, 32889.0}) {
        EXPECT_EQ(Run(twl_Script_input_gamepad_value, Real(4), Real(gp)).ToReal(), 0) << gp;
        EXPECT_FALSE(bool(Run(twl_Script_input_gamepad_check, Real(4), Real(gp)))) << gp;
    }

    const Value other = NewPad(5);
    // Undefined, not an empty text, stands for a pad without a definition. The builder then traces
    // the fallback and leaves the custom mapping flag off.
    Set(other, n_sdl2_definition, Undefined());
    NewLines();
    RunOn(other, twl_Script___input_gamepad_set_mapping);
    EXPECT_EQ(InputLines(NewLines()),
              Lines{Trace("No SDL2 remapping available, falling back to Tarnwick's mapping (no mapping)")});
    EXPECT_FALSE(bool(Get(other, n_custom_mapping)));
}

TEST_F(GamepadSetMapping, ParsedEntriesReadAsSdlReadsThem)
{
    struct Case {
        const char* name;
        std::vector<std::string> cells;
        std::map<double, double> axes;
        std::map<double, double> buttons;
        double gp;
        double value;
        // Last and defaulted, as only the hat row needs it: hat 0 at 1 meets mask 1, and the
        // negative half of the pair reads -1.
        std::map<double, double> hats = {};
    };
    // Folding maps -1..1 onto 0..1, so a full axis at rest on -1 reads 0. A half axis rests on 0
    // and must not be folded. Nor may an axis the pad lacks: its 0 would come out as (0 + 1) / 2 =
    // 0.5, a trigger half pulled.
    const Case cases[] = {
        {"a trigger from a full axis at rest", {"lefttrigger:a2"}, {{2, -1}}, {}, gp_shoulderlb, 0},
        {"a trigger from a full axis pulled", {"lefttrigger:a2"}, {{2, 1}}, {}, gp_shoulderlb, 1},
        {"a trigger from a positive half at rest", {"lefttrigger:+a2"}, {{2, 0}}, {}, gp_shoulderlb, 0},
        {"a trigger from a positive half pulled", {"lefttrigger:+a2"}, {{2, 1}}, {}, gp_shoulderlb, 1},
        {"a trigger from a negative half at rest", {"lefttrigger:-a2"}, {{2, 0}}, {}, gp_shoulderlb, 0},
        {"a trigger from a negative half pulled", {"lefttrigger:-a2"}, {{2, -1}}, {}, gp_shoulderlb, 1},
        {"a trigger on an axis the pad lacks", {"lefttrigger:a6"}, {}, {}, gp_shoulderlb, 0},
        {"the last control of an untagged line", {"a:b0", "b:b1"}, {}, {{1, 1}}, 32770, 1},
        {"a stick passes through", {"leftx:a0"}, {{0, -0.5}}, {}, gp_axislh, -0.5},
        {"a reversed stick", {"lefty:a1~"}, {{1, -0.5}}, {}, gp_axislv, 0.5},
        {"a cell that cannot be read leaves the rest", {"a:b", "b:b1"}, {}, {{1, 1}}, 32770, 1},
        {"a hat pair given one half reads that half", {"-lefty:h0.1"}, {}, {}, gp_axislv, -1, {{0, 1}}},
        {"a button pair given one half reads that half", {"+leftx:b2"}, {}, {{2, 1}}, gp_axislh, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOn(kOsWindows);
        const Value pad = NewPad(4);
        Build(pad, c.cells);
        // The inputs must be in place before the tick, which reads them into the values asked for
        // below.
        Pad().axisValues = c.axes;
        Pad().buttonsDown = c.buttons;
        Pad().hatValues = c.hats;
        TickReady(pad);
        EXPECT_EQ(Run(twl_Script_input_gamepad_value, Real(4), Real(c.gp)).ToReal(), c.value);
        // A negative reading counts as held too: the stick at -0.5 must pass the check.
        EXPECT_EQ(bool(Run(twl_Script_input_gamepad_check, Real(4), Real(c.gp))), c.value != 0);
    }
}

} // namespace
