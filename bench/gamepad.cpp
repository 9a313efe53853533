// Gamepads: one frame's poll (Gamepad_Poll) with every slot filled by SDL virtual joysticks, four
// standard pads in slots 0-3 (read in the standard layout, motors sent) and eight raw joysticks
// of 16 buttons, 6 axes and a hat in slots 4-11, half of them through a hardware mapping.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../tests/support/VirtualPads.h"
#include "input/Gamepad.h"
#include "input/GamepadDevice.h"
#include "input/GamepadMapping.h"
#include "net/HttpRequestList.h"
#include "platform/GamepadHardware.h"

namespace {

void BM_GamepadPollTwelveDevices(benchmark::State& state)
{
    GamepadHardware_Set(GamepadHardware_Sdl());
    Gamepad_LoadBackEnd();
    Gamepad_AddMapping(Gamepad_ParseMapping("07000000000000000000504944564944,Bench,a:b0,b:b1,x:b2,y:b3,back:b4,"
                                            "start:b5,leftshoulder:b6,rightshoulder:b7,lefttrigger:a4,"
                                            "righttrigger:a5,leftx:a0,lefty:a1,rightx:a2,righty:a3,dpup:h0.1,"
                                            "dpdown:h0.4,dpleft:h0.8,dpright:h0.2,platform:Windows"));
    Gamepad_Start(true);
    std::vector<std::unique_ptr<VirtualPad>> pads;
    for (int i = 0; i < 4; ++i) pads.push_back(std::make_unique<VirtualPad>(0x1234, uint16_t(i)));
    for (int i = 0; i < 8; ++i)
        pads.push_back(std::make_unique<VirtualPad>(SDL_JOYSTICK_TYPE_ARCADE_STICK, 7,
                                                    uint16_t(i % 2 == 0 ? 0 : 100 + i), 16, 6, 1));
    Gamepad_ScanXInput();
    Gamepad_EnumerateDirectInput();
    Gamepad_Poll();
    for (int slot = 0; slot < 4; ++slot) Gamepad_Slot(slot)->SetVibration(0.25f, 0.75f);
    int frame = 0;
    for (auto _ : state) {
        // Something moves every frame, as under a player's hands.
        pads[size_t(frame % 12)]->SetAxis(0, int16_t(frame * 37));
        ++frame;
        Gamepad_Poll();
    }
    int connected = 0;
    for (int slot = 0; slot < Gamepad_SlotCount(); ++slot) connected += Gamepad_Slot(slot)->connected ? 1 : 0;
    state.counters["connected"] = connected;
    pads.clear();
    Gamepad_Shutdown();
    HttpRequestList_Free();
}
BENCHMARK(BM_GamepadPollTwelveDevices)->Unit(benchmark::kMicrosecond);

} // namespace
