// The game's table of configuration constants, the table in use and the platform accessor.

#include "inputlib/InputConfig.h"

#include "inputlib/InputInternal.h"

namespace inputlib {

namespace {

// Ties a constant's name as text to the member it fills, so one loop can look up a script by name
// and store it in the right field.
struct NamedConstant {
    const char* name;
    InputConstant InputConfigTable::*member;
};

#define TWL_INPUT_NAMED_CONSTANT_(NAME) {#NAME, &InputConfigTable::NAME},
const NamedConstant kNamedConstants[] = {TWL_INPUT_CONSTANTS(TWL_INPUT_NAMED_CONSTANT_)};
#undef TWL_INPUT_NAMED_CONSTANT_
// Holds only while the table has nothing but InputConstant members; one added there but not to
// TWL_INPUT_CONSTANTS stops the build.
static_assert(std::size(kNamedConstants) * sizeof(InputConstant) == sizeof(InputConfigTable),
              "every constant of the table is named once");

InputConfigTable MakeGameTable()
{
    InputConfigTable table;
    for (const NamedConstant& constant : kNamedConstants) {
        // Only the script's pointer is stored here; nothing runs until InputConfig_Value reads the
        // constant.
        if (const CompiledFunction script = twl::CompiledScriptNamed(constant.name))
            table.*constant.member = InputConstant::Script(script);
    }
    return table;
}

// Null: the game's.
const InputConfigTable* s_table = nullptr;
// The platform a test chose, when it chose one.
bool s_osOverridden = false;
double s_osType = 0;

} // namespace

const InputConfigTable& InputConfig_GameTable()
{
    // Built on the first call, so the script lookup does not run during static initialisation.
    static const InputConfigTable table = MakeGameTable();
    return table;
}

const InputConfigTable& InputConfig_Table()
{
    return s_table ? *s_table : InputConfig_GameTable();
}

void InputConfig_Replace(const InputConfigTable* table)
{
    // Keeps the pointer, not a copy: the caller's table must outlive its use here.
    s_table = table;
}

twl::Value InputConfig_Value(const InputConstant& constant, PTObjectBase* self, PTObjectBase* other)
{
    switch (constant.kind) {
    case InputConstant::Kind::Boolean:
        return twl::Bool(constant.number != 0);
    case InputConstant::Kind::Number:
        return twl::Real(constant.number);
    case InputConstant::Kind::Text:
        return twl::String(constant.text);
    case InputConstant::Kind::Made:
        return constant.make(self, other);
    case InputConstant::Kind::Script:
        // Only a script falls back to the global object; a maker above gets a null self unchanged.
        return twl::Call(constant.script, self ? self : GlobalObject, other);
    case InputConstant::Kind::Undefined:
        break;
    }
    return twl::Undefined();
}

twl::Value InputConfig_OsType()
{
    // The flag decides, not the number, since 0 is itself a platform (kOsWindows).
    return s_osOverridden ? twl::Real(s_osType) : twl::GetGlobal(n_os_type);
}

void InputConfig_OverrideOsType(double osType)
{
    s_osOverridden = true;
    s_osType = osType;
}

void InputConfig_ClearOsType()
{
    s_osOverridden = false;
}

bool InputConfig_OsTypeOverridden()
{
    return s_osOverridden;
}

} // namespace inputlib
