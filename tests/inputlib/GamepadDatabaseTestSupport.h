#pragma once
// Gamepad database test support: the library set up with no included file and no mapping text in
// the environment, its start-up traces read, get_timer a fake clock that stands still (every
// "Loaded in" says 0ms); a row or an array of texts as strings; a struct's members in order.

#include <optional>
#include <string>
#include <vector>

#include "InputLibTestSupport.h"
#include "ScopedBuiltin.h"

class GamepadDatabaseTest : public InputLibTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The library set up on the platform (the runner's own when none is given), its traces read.
    void Start();
    void Start(double osType);

private:
    std::optional<UnsetInputEnvironment> m_environment;
    std::optional<ScopedBuiltin> m_timer;
};

// The texts of an array of texts.
std::vector<std::string> Texts(const twl::Value& array);
// The names of a struct's members, sorted.
std::vector<std::string> SortedNames(const twl::Value& structure);
