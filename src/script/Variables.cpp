#include "script/Variables.h"

#include "core/Array.h"
#include "core/VariableAccess.h"

namespace twl {

namespace {

Value Read(Target target, const Name& name, int32_t index)
{
    RValue scratch;
    Value result;
    Variable_GetValue(target.AsValue(&scratch), name.id(), index, result.raw());
    return result;
}

void Write(Target target, const Name& name, int32_t index, const Value& value)
{
    RValue scratch;
    Variable_SetValue(target.AsValue(&scratch), name.id(), index, value.raw());
}

} // namespace

PTObjectBase* Target::Object() const
{
    if (m_object) return m_object;
    return m_value->Kind() == VALUE_OBJECT ? m_value->pObj : nullptr;
}

const RValue* Target::AsValue(RValue* scratch) const
{
    if (m_value) return m_value;
    // Object values carry no count, so a plain value stands for the object for the call.
    scratch->pObj = m_object;
    scratch->flags = 0;
    scratch->kind = VALUE_OBJECT;
    return scratch;
}

Value get(Target target, const Name& name)
{
    return Read(target, name, ARRAY_INDEX_NONE);
}

Value get(Target target, const Name& name, const Value& index)
{
    return Read(target, name, index.ToInt32());
}

void set(Target target, const Name& name, const Value& value)
{
    Write(target, name, ARRAY_INDEX_NONE, value);
}

void set(Target target, const Name& name, const Value& index, const Value& value)
{
    Write(target, name, index.ToInt32(), value);
}

Value getGlobal(const Name& name)
{
    return get(Target(GlobalObject), name);
}

void setGlobal(const Name& name, const Value& value)
{
    set(Target(GlobalObject), name, value);
}

} // namespace twl
