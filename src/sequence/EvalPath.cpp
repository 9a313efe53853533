/*
 * Keeps one stack of object pointers, created on first use.
 */
#include "sequence/EvalPath.h"

#include <vector>

namespace {

// One array reused for the whole run.
std::vector<PTObjectBase*>& Stack()
{
    static std::vector<PTObjectBase*> stack;
    return stack;
}

} // namespace

void EvalPath_Push(PTObjectBase* object)
{
    Stack().push_back(object);
}

void EvalPath_Pop()
{
    if (!Stack().empty()) Stack().pop_back();
}

int32_t EvalPath_Count()
{
    return int32_t(Stack().size());
}

PTObjectBase* const* EvalPath_Data()
{
    // A later push may reallocate the storage, so this pointer must not be kept across one.
    return Stack().data();
}
