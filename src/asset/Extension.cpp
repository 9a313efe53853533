#include "asset/Extension.h"

#include "core/FunctionTable.h"

namespace {

int32_t s_highestIndex = -1;

} // namespace

int32_t Extension_GetHighestFunctionIndex()
{
    return s_highestIndex;
}

void Extension_SetHighestFunctionIndex(int32_t index)
{
    s_highestIndex = index < -1 ? -1 : index;
}

int32_t Extension_GetFunctionKind(int32_t index)
{
    const ExtensionTableHooks& hooks = Function_ExtensionHooks();
    return hooks.kind ? hooks.kind(index) : -1;
}
