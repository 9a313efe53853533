#pragma once
// Gamepad device test support: the library set up on a chosen platform with the runner's gamepad
// built-ins faked (counts, readings by raw control, the runner's mapping text, and the output
// calls logged as "name(arguments)"); a gamepad struct made in a slot and kept in the library's
// gamepad array; the mapping builder run on a definition; a mapping entry described in one line.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GamepadDatabaseTestSupport.h"
#include "platform/Clock.h"
#include "platform/FakeClock.h"

// What the faked built-ins answer, for every slot.
struct FakePad {
    double buttons = 15;
    double axes = 6;
    double hats = 1;
    std::string mapping = "no mapping";
    std::map<double, double> buttonsDown; // gamepad_button_check by raw button or constant
    std::map<double, double> axisValues;  // gamepad_axis_value by raw axis or constant
    std::map<double, double> hatValues;   // gamepad_hat_value by hat
};

class GamepadDeviceTest : public GamepadDatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The library set up on the platform, the window focused, slot 0 an XInput pad and slot 4 a
    // DirectInput stick (no database holds either).
    void StartOn(double osType);
    // A new gamepad struct of the slot, stored in the library's gamepad array there.
    twl::Value NewPad(int slot);
    // The pad's mapping emptied, then built from a definition of these cells after a GUID and a name.
    void Build(const twl::Value& pad, const std::vector<std::string>& cells);
    // The pad's entries, in the order they were made, each described by Describe.
    std::vector<std::string> Entries(const twl::Value& pad);
    // The pad ticked once past its scan delay.
    void TickReady(const twl::Value& pad);
    // The runner calls logged since the last time they were taken.
    Lines TakeCalls();

    FakePad& Pad();

    FakeClock m_clock{5'000'000, 0};
    ScopedClockSource m_clockSource{m_clock};

private:
    std::vector<std::unique_ptr<ScopedBuiltin>> m_fakes;
};

// "<sdl name> <type><raw>" with a pair's raws, the hat masks, every flag set and a scale other
// than 256: "a b0 invert", "leftx ap -0 +3 positive_clamp_negative", "dpup h0.1", "a none0".
std::string Describe(const twl::Value& entry);
