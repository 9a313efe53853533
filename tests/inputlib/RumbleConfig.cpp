// The rumble fixture's configuration (fixtures/rumble/RumbleConfig.h), shared by the test program's
// game test and by the fixture's runner program.

#include "fixtures/rumble/RumbleConfig.h"

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(gamepad);
TWL_NAME(select);

constexpr double gp_face1 = 32769;

} // namespace

namespace inputlib_rumble {

namespace {

// The lane game's profiles (scripts/game/InputConfiguration.cpp), with the gamepad profile's
// south face button bound.
Value SouthButtonProfiles(PTObjectBase* self, PTObjectBase* other)
{
    const Value profiles = Call(twl_Script_INPUT_DEFAULT_PROFILES, self, other);
    Set(profiles, n_gamepad,
        Struct({{n_select, Call(twl_Script_input_binding_gamepad_button, self, other, Real(gp_face1))}}));
    return profiles;
}

InputConfigTable MakeConfig()
{
    InputConfigTable table;
    table.INPUT_DEFAULT_PROFILES = InputConstant::Made(SouthButtonProfiles);
    return table;
}

} // namespace

const InputConfigTable& RumbleConfig()
{
    static const InputConfigTable kTable = MakeConfig();
    return kTable;
}

} // namespace inputlib_rumble
