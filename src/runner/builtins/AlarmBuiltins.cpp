#include "runner/builtins/AlarmBuiltins.h"

#include "core/ArgumentGetters.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "runner/world/Instance.h"

namespace {

// An index outside 0 to 11 (or a self that is not an instance) is ignored.
TWL_BUILTIN(F_AlarmSet)
{
    const int32_t index = PTGetInt32(args, 0);
    const int32_t value = PTGetInt32(args, 1);
    if (CInstance* instance = Instance_Of(self)) instance->SetAlarm(uint32_t(index), value);
}

// -1 for an index outside 0 to 11.
TWL_BUILTIN(F_AlarmGet)
{
    const int32_t index = PTGetInt32(args, 0);
    const CInstance* instance = Instance_Of(self);
    RValue_MakeReal(result, instance != nullptr ? instance->GetAlarm(uint32_t(index)) : -1);
}

const BuiltinFunctionRow kAlarmFunctions[] = {
    {"alarm_set", F_AlarmSet, 2, 0},
    {"alarm_get", F_AlarmGet, 1, 0},
};

} // namespace

void RegisterAlarmFunctions()
{
    Function_AddTable(kAlarmFunctions);
}
