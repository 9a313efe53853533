#include "script/Literals.h"

#include <vector>

#include "core/CompiledServices.h"
#include "script/Calls.h"
#include "script/Variables.h"

namespace twl {

namespace {

const Function kNewArray("@@NewTWLArray@@");

} // namespace

Value Struct(std::initializer_list<Member> members)
{
    Value object = Undefined();
    MakeStructValue(object.raw());
    for (const Member& member : members) set(object, member.name, member.value);
    return object;
}

Value Array(std::initializer_list<Value> elements)
{
    std::vector<RValue*> pointers;
    pointers.reserve(elements.size());
    for (const Value& element : elements) pointers.push_back(const_cast<RValue*>(element.raw()));
    return CallFunction(kNewArray, CurrentSelf, nullptr, int(pointers.size()), pointers.data());
}

} // namespace twl
