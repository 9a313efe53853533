/*
 * Sets bound and unbound method tables through one routine, and compares values without raising on
 * mismatched kinds.
 */
#include "script/SharedMethods.h"

#include "core/Compare.h"
#include "core/VariableMap.h"
#include "script/Calls.h"

namespace twl {

void detail::SetMethodMembers(PTObjectBase* object, const MethodMember* table, int count, PTObjectBase* boundSelf)
{
    if (!object) return;
    // With 3 members present and 5 in the table, room for 8 is reserved; an object without a map
    // counts as 0.
    const int32_t present = object->m_variables ? int32_t(object->m_variables->count) : 0;
    ReserveMembers(object, present + count);
    for (int i = 0; i < count; ++i) Set(object, table[i].name, Method(table[i].function, boundSelf));
}

void SetSharedMethodsOf(Target target, const MethodMember* table, int count)
{
    detail::SetMethodMembers(target.Object(), table, count, nullptr);
}

bool QuietEqual(const Value& a, const Value& b)
{
    // The false suppresses errors, so any result other than COMPARE_EQUAL reads as unequal.
    return PTCompareVal(a.Raw(), b.Raw(), Compare_GetEpsilon(), false) == COMPARE_EQUAL;
}

} // namespace twl
