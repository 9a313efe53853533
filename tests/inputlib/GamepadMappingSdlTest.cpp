// The mapping builder on SDL's virtual arcade stick in the runner's slot 4 (12 buttons, 4 axes, a
// hat): a definition's cells mapped onto the stick's raw numbering, read through
// input_gamepad_value after the runner's next update and a tick of the gamepad: a full axis on a
// trigger folds onto 0..1, a half axis reads its half, a stick passes through, an axis the stick lacks reads 0, the last
// cell of an untagged line counts, an unreadable number skips only its cell.

#include "GamepadSdlTestSupport.h"

#include "GamepadTestSupport.h"
#include "InputTestSupport.h"
#include "VirtualPads.h"
#include "gfx/GraphicsDevice.h"
#include "input/Gamepad.h"
#include "inputlib/gamepads/InputGamepadsInternal.h"
#include "runner/shell/GameWindow.h"

using namespace twl;
using namespace inputlib;

namespace {

using GamepadMappingSdl = GamepadSdlTest;

TEST_F(GamepadMappingSdl, TheStickReadsAsItsDefinitionSays)
{
    Start(kOsWindows);
    SetGlobal(n___input_window_focus, Bool(true));
    VirtualPad stick(SDL_JOYSTICK_TYPE_ARCADE_STICK, 0x0e8f, 0x0012, 12, 4, 1);
    ASSERT_TRUE(stick.Attached());
    ProcessMessages();
    Gamepad_Poll();
    ASSERT_EQ(TakeGamepadEvents(), (std::vector<std::pair<std::string, int>>{{"gamepad discovered", 4}}));
    const Value pad = New(twl_Script___input_class_gamepad, Caller(), nullptr, Real(4));
    Value gamepads = GetGlobal(n___input_gamepads);
    gamepads.SetAt(4, pad);
    SetGlobal(n___input_gamepads, gamepads);
    Value definition = Array("030000008f0e00001200000010010000"_s, "Arcade Stick"_s);
    const char* const cells[] = {"a:b", "lefttrigger:a2", "righttrigger:+a3", "leftx:a0", "misc1:a4", "dpup:h0.1",
                                 "b:b1"};
    for (const char* cell : cells) Call(f_array_push, nullptr, nullptr, definition, String(cell));
    Set(pad, n_blacklisted, Bool(false));
    Set(pad, n_sdl2_definition, definition);
    NewLines();
    RunOn(pad, twl_Script___input_gamepad_set_mapping);
    EXPECT_EQ(InputLines(NewLines()),
              (Lines{"Input: Warning! Mapping entry could not be parsed (full string was \"a:b\")",
                     "Input: Gamepad 4 has a custom mapping, clearing Tarnwick's native mapping string"}));
    Set(pad, n___scan_start_time, Real(-1));

    struct Step {
        const char* name;
        int16_t axes[4];
        uint8_t hat;
        bool b1;
        std::vector<std::pair<double, double>> values; // control, value
    };
    const Step steps[] = {
        {"at rest", {0, 0, -32768, 0}, 0, false, {{gp_shoulderlb, 0}, {gp_shoulderrb, 0}, {gp_axislh, 0}, {32890, 0}}},
        {"pulled and pushed",
         {32767, 0, 32767, 32767},
         1,
         true,
         {{gp_shoulderlb, 1}, {gp_shoulderrb, 1}, {gp_axislh, 1}, {gp_padu, 1}, {32770, 1}, {32890, 0}}},
        {"the stick the other way",
         {-32768, 0, 0, -32768},
         0,
         false,
         {{gp_axislh, -1}, {gp_shoulderrb, 0}, {gp_shoulderlb, 0.5}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        for (int axis = 0; axis < 4; ++axis) stick.SetAxis(axis, step.axes[axis]);
        stick.SetHat(0, step.hat);
        stick.SetButton(1, step.b1);
        Gamepad_Poll();
        Do(pad, n_tick);
        for (const auto& [gp, value] : step.values)
            EXPECT_NEAR(Run(twl_Script_input_gamepad_value, Real(4), Real(gp)).ToReal(), value, 1e-3) << gp;
    }
    stick.Detach();
    ProcessMessages();
    Gamepad_Poll();
    TakeGamepadEvents();
}

} // namespace
