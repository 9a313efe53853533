/*
 * Builds struct and array values at run time, and gives a target methods bound to itself.
 */
#include "script/Literals.h"

#include "core/CompiledServices.h"
#include "script/SharedMethods.h"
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
    // Passed twice below: as the object that receives the members and as the self each method is
    // bound to.
    PTObjectBase* object = target.Object();
    detail::SetMethodMembers(object, table, count, object);
}

Value ArrayOf(int count, RValue** elements)
{
    return CallFunction(kNewArray, CurrentSelf, nullptr, count, elements);
}

} // namespace twl
