#pragma once
// Gamepad database test support: the library set up with no included file and no mapping text in
// the environment, its start-up traces read, get_timer a fake clock that stands still (every
// "Loaded in" says 0ms); the runner's gamepad built-ins the identification reads (description,
// GUID, connection, axis values) answered from a table of fake slots; a script run with a gamepad
// struct as self; a row or an array of texts as strings; a struct's members in order.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "InputLibTestSupport.h"
#include "ScopedBuiltin.h"

// What the runner reports for a slot, while GamepadDatabaseTest::FakeSlots() is in use.
struct FakeSlot {
    std::string description;
    std::string guid = "";
    bool connected = true;
    std::vector<double> axes = {};
};

class GamepadDatabaseTest : public InputLibTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The library set up on the platform (the runner's own when none is given), its traces read.
    void Start();
    void Start(double osType);

    // The runner's gamepad_get_description, _get_guid, _is_connected and gamepad_axis_value
    // answered from the table from here on (a slot it lacks: "", "", false, 0).
    void FakeSlots(std::map<int, FakeSlot> slots);

    // script() with the gamepad as self.
    twl::Value RunOn(const twl::Value& gamepad, CompiledFunction script);

private:
    std::optional<UnsetInputEnvironment> m_environment;
    std::optional<ScopedBuiltin> m_timer;
    std::vector<std::unique_ptr<ScopedBuiltin>> m_slotBuiltins;
};

// The texts of an array of texts.
std::vector<std::string> Texts(const twl::Value& array);
// The names of a struct's members, sorted.
std::vector<std::string> SortedNames(const twl::Value& structure);
