// The table of configuration constants in use and the platform accessor.

#include "inputlib/InputConfig.h"

#include "inputlib/InputInternal.h"

namespace inputlib {

namespace {

const InputConfigTable* s_table = &kInputConfig;
// The platform a test chose, when it chose one.
bool s_osOverridden = false;
double s_osType = 0;

} // namespace

const InputConfigTable& InputConfig_Table()
{
    return *s_table;
}

void InputConfig_Replace(const InputConfigTable* table)
{
    s_table = table ? table : &kInputConfig;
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
    case InputConstant::Kind::Undefined:
        break;
    }
    return twl::Undefined();
}

twl::Value InputConfig_OsType()
{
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
