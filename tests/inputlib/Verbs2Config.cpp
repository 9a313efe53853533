// The second verbs fixture's configuration (fixtures/verbs2/Verbs2Config.h), shared by the test
// program's verb tests and game test and by the fixture's runner program.

#include "fixtures/verbs2/Verbs2Config.h"

#include "fixtures/verbs2/Verbs2Names.h"

using namespace twl;
using namespace inputlib;

namespace inputlib_verbs2 {

namespace {

Value SixVerbs(PTObjectBase* self, PTObjectBase* other)
{
    const auto key = [&](int code) { return Call(twl_Script_input_binding_key, self, other, Real(code)); };
    return Struct({{n_keyboard_and_mouse, Struct({{n_up, key(kKeyUp)},
                                                  {n_down, key(kKeyDown)},
                                                  {n_left, key(kKeyLeft)},
                                                  {n_right, key(kKeyRight)},
                                                  {n_jump, key(kKeyJump)},
                                                  {n_fire, key(kKeyFire)}})},
                   {n_gamepad, Struct({})}});
}

InputConfigTable MakeConfig()
{
    InputConfigTable table;
    table.INPUT_DEFAULT_PROFILES = InputConstant::Made(SixVerbs);
    return table;
}

} // namespace

const InputConfigTable& Verbs2Config()
{
    static const InputConfigTable kTable = MakeConfig();
    return kTable;
}

} // namespace inputlib_verbs2
