#include "script/Literals.h"

#include "core/CompiledServices.h"
#include "core/VariableMap.h"
#include "script/Variables.h"

namespace twl {

namespace {

const Function kNewArray("@@NewTWLArray@@");

} // namespace

Value Struct(std::initializer_list<Member> members)
{
    Value object = Undefined();
    MakeStructValue(object.Raw());
    for (const Member& member : members) Set(object, member.name, member.value);
    return object;
}

void SetMethodsOf(Target target, const MethodMember* table, int count)
{
    PTObjectBase* object = target.Object();
    if (!object) return;
    const int32_t present = object->m_variables ? int32_t(object->m_variables->count) : 0;
    ReserveMembers(object, present + count);
    for (int i = 0; i < count; ++i) Set(object, table[i].name, Method(table[i].function, object));
}

Value ArrayOf(int count, RValue** elements)
{
    return CallFunction(kNewArray, CurrentSelf, nullptr, count, elements);
}

} // namespace twl
