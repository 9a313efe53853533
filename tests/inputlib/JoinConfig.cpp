// The join fixture's configuration (fixtures/join/JoinConfig.h), shared by the test program's game
// test and by the fixture's runner program.

#include "fixtures/join/JoinConfig.h"

#include "inputlib/InputInternal.h"

using namespace twl;
using namespace inputlib;

namespace {

TWL_NAME(gamepad);
TWL_NAME(select);
TWL_NAME(cancel);

constexpr double gp_face1 = 32769;
constexpr double gp_face2 = 32770;

} // namespace

// The join fixture's abort callback.
TWL_SCRIPT(inputlib_test_join_abort_callback)
{
    ShowDebugMessage_Fast("join: the abort callback ran"_s);
    return Undefined();
}

namespace inputlib_join {

namespace {

// The lane game's profiles (scripts/game/InputConfiguration.cpp), with the gamepad profile's
// face buttons bound.
Value FaceButtonProfiles(PTObjectBase* self, PTObjectBase* other)
{
    const Value profiles = Call(twl_Script_INPUT_DEFAULT_PROFILES, self, other);
    const auto button = [&](double gp) { return Call(twl_Script_input_binding_gamepad_button, self, other, Real(gp)); };
    Set(profiles, n_gamepad, Struct({{n_select, button(gp_face1)}, {n_cancel, button(gp_face2)}}));
    return profiles;
}

Value AbortCallback(PTObjectBase*, PTObjectBase*)
{
    return Method(twl_Script_inputlib_test_join_abort_callback);
}

InputConfigTable MakeConfig()
{
    InputConfigTable table;
    table.INPUT_DEFAULT_PROFILES = InputConstant::Made(FaceButtonProfiles);
    table.INPUT_MULTIPLAYER_ABORT_CALLBACK = InputConstant::Made(AbortCallback);
    return table;
}

} // namespace

const InputConfigTable& JoinConfig()
{
    static const InputConfigTable kTable = MakeConfig();
    return kTable;
}

} // namespace inputlib_join
