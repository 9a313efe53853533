/*
 * Accepts numbers and bools by kind alone, without looking up a script, and objects only when they
 * are non-null methods; other values reach the error call.
 */
#include "layer/ScriptReference.h"

#include "core/Error.h"
#include "core/Members.h"

bool CheckScriptReference(const RValue& value, const char* name)
{
    switch (value.Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        return true;
    case VALUE_OBJECT:
        if (value.AsObject() != nullptr && Object_IsMethod(value.AsObject())) return true;
        break;
    default:
        break;
    }
    PTError("%s :: invalid script reference", name);
    return false;
}
